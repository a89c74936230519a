#include "tests/texcomp/TexCompFixture.h"

using namespace texcomp_test;

namespace {

struct Loader {
    DynTex* dyn;
    DynTexLoadInfoT* info;
    std::vector<const char*> ids;
    int ends = 0;
};

void StartLoad(void* p) {
    auto* l = static_cast<Loader*>(p);
    l->dyn->SetTexLoadInfo(l->info);
    l->dyn->ResetAsyncLoader();
    for (const char* id : l->ids) l->dyn->AddTextureToAsyncLoadList(Id(id));
    l->dyn->BeginAsyncLoading();
}
void EndLoad(void* p) { ++static_cast<Loader*>(p)->ends; }

void Queue(DynTex& d, Loader& l) {
    DynTexLoadRequestT* r = d.GetFreeLoadRequest();
    ASSERT_NE(r, nullptr);
    r->loadInfo = l.info;
    r->start = StartLoad;
    r->argument = &l;
    r->end = EndLoad;
    d.AddLoadRequestToQueue(r);
}

std::vector<uint8_t> Pattern(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 13 + (i >> 8) + 1);
    return v;
}

using DynTexGroups = TexCompTest;

TEST_F(DynTexGroups, LevelsAndClutsAreReservedInWholeMultiplesOf32) {
    Source src;
    src.Add(Tex("cmpr", 14, 64, 64, {0, 2048, 2560}));
    src.Add(Tex("c4", 8, 8, 8, {0}, 0));
    src.AddClut({0, 0, 0, 16, 2});
    DynTex dyn(Allocator::currentAlloc, 4096);
    DynTexGroupT* g = dyn.Create(4, 8192, 0, 32, 4);
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->inRegistry);
    EXPECT_EQ(TG_spGetTextureGroup(g->registrySlot), g->group);

    EXPECT_EQ(dyn.AddTexture(g, &src.textures[0], nullptr, nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(g->entries[0].levelSize[0], 2048u);
    EXPECT_EQ(g->entries[0].levelSize[1], 512u);
    EXPECT_EQ(g->entries[0].levelSize[2], 128u);
    EXPECT_EQ(DynTex::GetMemorySize(&src.group, 0), 2048u + 512 + 128);
    EXPECT_EQ(uint32_t(g->group->textures[0].mips[2].offset), 2560u);
    // A 16-entry RGB5A3 CLUT takes 32 bytes in the group; a streamed read counts 64.
    EXPECT_EQ(dyn.AddTexture(g, &src.textures[1], &src.cluts[0], nullptr, nullptr, nullptr, 0), 1);
    EXPECT_EQ(g->entries[1].clutSize, 32u);
    EXPECT_EQ(DynTex::GetMemorySize(&src.group, 1), 32u + 64);
    EXPECT_EQ(g->group->textures[1].clutIndex, 1);
    EXPECT_EQ(g->used, 2688u + 32 + 32);
    EXPECT_EQ(dyn.GetTexIDByIndex(g, 2).IsEmpty(), true);
    dyn.Free(g);
}

TEST_F(DynTexGroups, AddTextureRefusesWithMinusOneAndWritesNothing) {
    Source src;
    src.Add(Tex("a", 14, 8, 8, {0}));
    src.Add(Tex("big", 14, 64, 64, {0}));
    std::vector<uint8_t> texels = Pattern(2048);
    DynTex dyn(Allocator::currentAlloc, 4096);
    DynTexGroupT* g = dyn.Create(2, 128, uint32_t(-1), 0, 0);
    ASSERT_NE(g, nullptr);
    std::memset(g->dataBuffer, 0xAB, 128);
    // No room for the data.
    EXPECT_EQ(dyn.AddTexture(g, &src.textures[1], nullptr, texels.data(), nullptr, nullptr, 0), -1);
    EXPECT_TRUE(diag.contains("not added"));
    EXPECT_EQ(g->textureCount, 0);
    EXPECT_EQ(g->used, 0u);
    EXPECT_EQ(g->dataBuffer[0], 0xAB);
    // Slot capacity.
    EXPECT_EQ(dyn.AddTexture(g, &src.textures[0], nullptr, texels.data(), nullptr, nullptr, 0), 0);
    EXPECT_EQ(dyn.AddTexture(g, &src.textures[0], nullptr, texels.data(), nullptr, nullptr, 0), 1);
    diag.clear();
    EXPECT_EQ(dyn.AddTexture(g, &src.textures[0], nullptr, texels.data(), nullptr, nullptr, 0), -1);
    EXPECT_TRUE(diag.contains("slots are taken"));
    EXPECT_EQ(g->textureCount, 2);
    EXPECT_EQ(g->used, 64u);
    EXPECT_EQ(g->dataBuffer[64], 0xAB);
    dyn.Free(g);
}

TEST_F(DynTexGroups, CompactClosesTheGapOfARemovedTexture) {
    Source src;
    src.Add(Tex("one", 14, 8, 8, {0}));
    src.Add(Tex("two", 9, 8, 8, {0}, 0));
    src.Add(Tex("three", 14, 16, 16, {0}));
    src.AddClut({0, 0, 0, 256, 2});
    std::vector<uint8_t> a(32, 0x11), b = Pattern(64), clut = Pattern(512), c = Pattern(128);
    DynTex dyn(Allocator::currentAlloc, 4096);
    DynTexGroupT* g = dyn.Create(3, 4096, 0, 0, 0);
    ASSERT_EQ(dyn.AddTexture(g, &src.textures[0], nullptr, a.data(), nullptr, nullptr, 0), 0);
    ASSERT_EQ(dyn.AddTexture(g, &src.textures[1], &src.cluts[0], b.data(), clut.data(), nullptr, 0), 1);
    ASSERT_EQ(dyn.AddTexture(g, &src.textures[2], nullptr, c.data(), nullptr, nullptr, 0), 2);
    dyn.Remove(g, Id("ONE"));
    EXPECT_FALSE(dyn.Has(g, Id("one")));
    dyn.Compact(g);
    ASSERT_EQ(dyn.GetNumTextures(g), 2);
    EXPECT_TRUE(dyn.GetTexIDByIndex(g, 0).IsEquals(Id("two")));
    EXPECT_TRUE(dyn.GetTexIDByIndex(g, 1).IsEquals(Id("three")));
    EXPECT_EQ(uint32_t(g->group->textures[0].mips[0].offset), 0u);
    EXPECT_EQ(g->group->textures[0].clutIndex, 0);
    EXPECT_EQ(uint32_t(g->group->cluts[0].offset), 64u);
    EXPECT_EQ(uint32_t(g->group->textures[1].mips[0].offset), 64u + 512);
    EXPECT_EQ(g->used, 64u + 512 + 128);
    EXPECT_EQ(std::memcmp(DynTexGroup_GetTextureData(g, Id("two"), 0), b.data(), 64), 0);
    EXPECT_EQ(std::memcmp(DynTexGroup_GetCLUTData(g, Id("two")), clut.data(), 512), 0);
    EXPECT_EQ(std::memcmp(DynTexGroup_GetTextureData(g, Id("three"), 0), c.data(), 128), 0);
    EXPECT_EQ(DynTexGroup_GetTextureData(g, Id("one"), 0), nullptr);
    dyn.Free(g);
}

// ---- Streaming ----------------------------------------------------------------------------------------

class DynTexStreaming : public TexCompTest {
protected:
    void SetUp() override {
        TexCompTest::SetUp();
        file = Pattern(16384);
        WriteDiscFile("tex.fxg", file);
        slot = File_Open("data/tex.fxg", 0);
        ASSERT_GE(slot, 0);
    }
    void TearDown() override {
        File_Close(slot);
        TexCompTest::TearDown();
    }
    std::vector<uint8_t> file;
    int32_t slot = -1;
};

TEST_F(DynTexStreaming, ATextureInsideASectorIsReadFromTheSectorStartAndOnlyItsBytesCopied) {
    Source src;
    src.Add(Tex("late", 14, 16, 16, {4096 + 2048 + 100}));  // 128 bytes
    src.Add(Tex("early", 14, 8, 8, {2048 + 100}));         // 32 bytes
    src.Add(Tex("pal", 9, 8, 8, {8192 + 16}, 0));
    src.AddClut({64, 0, 0, 200, 2});  // 200 entries: loaded as 256
    DynTex dyn(Allocator::currentAlloc, 2048);
    DynTexGroupT* g = dyn.Create(4, 4096, 0, 0, 0);
    std::memset(g->dataBuffer, 0xAB, 4096);
    DynTexLoadInfoT info{&src.group, slot, 0, 0, g};
    Loader l{&dyn, &info, {"late", "early", "pal"}};
    Queue(dyn, l);
    Drain(dyn);
    EXPECT_EQ(l.ends, 1);
    EXPECT_TRUE(dyn.IsAsyncLoadingDone());
    // Read in file order.
    ASSERT_EQ(g->textureCount, 3);
    EXPECT_TRUE(g->entries[0].id.IsEquals(Id("early")));
    EXPECT_EQ(std::memcmp(DynTexGroup_GetTextureData(g, Id("early"), 0), &file[2148], 32), 0);
    EXPECT_EQ(std::memcmp(DynTexGroup_GetTextureData(g, Id("late"), 0), &file[6244], 128), 0);
    // The C8 texture and its 256-entry CLUT (512 bytes) were read as one run after the texels.
    EXPECT_EQ(g->entries[2].clutSize, 512u);
    EXPECT_EQ(std::memcmp(DynTexGroup_GetTextureData(g, Id("pal"), 0), &file[8208], 64), 0);
    EXPECT_EQ(g->used, 32u + 128 + 64 + 512);
    EXPECT_EQ(g->dataBuffer[g->used], 0xAB);
    dyn.Free(g);
}

TEST_F(DynTexStreaming, ATextureThatDoesNotFitKeepsSlotMinusOneAndNoneOfItsBytesAreCopied) {
    Source src;
    src.Add(Tex("fits", 14, 8, 8, {0}));
    src.Add(Tex("huge", 14, 64, 64, {4096}));
    src.Add(Tex("after", 14, 8, 8, {12288}));
    DynTex dyn(Allocator::currentAlloc, 4096);
    DynTexGroupT* g = dyn.Create(4, 256, 0, 0, 0);
    std::memset(g->dataBuffer, 0xAB, 256);
    DynTexLoadInfoT info{&src.group, slot, 0, 0, g};
    Loader l{&dyn, &info, {"fits", "huge", "after"}};
    Queue(dyn, l);
    Drain(dyn);
    EXPECT_EQ(l.ends, 1);
    EXPECT_TRUE(diag.contains("\"huge\" not added"));
    ASSERT_EQ(dyn.LoadListCount(), 3);
    EXPECT_EQ(dyn.LoadListEntry(1).slot, -1);
    EXPECT_EQ(dyn.LoadListEntry(2).slot, 1);
    ASSERT_EQ(g->textureCount, 2);
    EXPECT_EQ(std::memcmp(g->dataBuffer, &file[0], 32), 0);
    EXPECT_EQ(std::memcmp(g->dataBuffer + 32, &file[12288], 32), 0);
    for (int i = 64; i < 256; ++i) ASSERT_EQ(g->dataBuffer[i], 0xAB) << i;
    dyn.Free(g);
}

// The file holds 16384 bytes: a texture that starts past its end, or runs over it, is refused when its
// read comes back short, and the load goes on with the next texture instead of reading again for ever.
TEST_F(DynTexStreaming, ATextureBeyondTheEndOfTheFileIsRefusedAndTheLoadEnds) {
    Source src;
    src.Add(Tex("before", 14, 8, 8, {0}));
    src.Add(Tex("past", 14, 8, 8, {20000}));
    src.Add(Tex("across", 14, 64, 64, {16384 - 1024}));  // 2048 bytes, half of them missing
    src.Add(Tex("after", 14, 8, 8, {64}));
    DynTex dyn(Allocator::currentAlloc, 2048);
    DynTexGroupT* g = dyn.Create(4, 4096, 0, 0, 0);
    DynTexLoadInfoT info{&src.group, slot, 0, 0, g};
    Loader l{&dyn, &info, {"before", "past", "across", "after"}};
    Queue(dyn, l);
    Drain(dyn);
    EXPECT_EQ(l.ends, 1);
    EXPECT_TRUE(dyn.IsAsyncLoadingDone());
    EXPECT_TRUE(diag.contains("\"past\" refused: its bytes at file position"));
    EXPECT_TRUE(diag.contains("\"across\" refused"));
    EXPECT_TRUE(dyn.Has(g, Id("before")));
    EXPECT_TRUE(dyn.Has(g, Id("after")));
    EXPECT_FALSE(dyn.Has(g, Id("past")));
    EXPECT_FALSE(dyn.Has(g, Id("across")));
    dyn.Free(g);
}

TEST_F(DynTexStreaming, CancellingDuringAReadLetsItFinishThenIdles) {
    Source src;
    src.Add(Tex("t", 14, 8, 8, {0}));
    DynTex dyn(Allocator::currentAlloc, 2048);
    DynTexGroupT* g = dyn.Create(2, 1024, 0, 0, 0);
    DynTexLoadInfoT info{&src.group, slot, 0, 0, g};
    Loader l{&dyn, &info, {"t"}};
    Queue(dyn, l);
    DVDHostHoldDrive(true);
    EXPECT_EQ(dyn.ProgressAsyncLoading(), 1);
    EXPECT_TRUE(dyn.ReadInFlight());
    dyn.RemoveAllLoadRequests();
    EXPECT_EQ(dyn.State(), kDynTexHalting);
    EXPECT_EQ(dyn.ProgressAsyncLoading(), 1);
    DVDHostHoldDrive(false);
    Drain(dyn);
    EXPECT_EQ(dyn.State(), kDynTexIdle);
    EXPECT_EQ(l.ends, 0);
    EXPECT_NE(dyn.GetFreeLoadRequest(), nullptr);
    dyn.Free(g);
}

TEST_F(DynTexStreaming, OnlyOneLoaderReadsAtATime) {
    Source src;
    src.Add(Tex("t", 14, 8, 8, {0}));
    DynTex a(Allocator::currentAlloc, 2048), b(Allocator::currentAlloc, 2048);
    DynTexGroupT* ga = a.Create(2, 1024, 0, 0, 0);
    DynTexGroupT* gb = b.Create(2, 1024, 0, 0, 0);
    DynTexLoadInfoT ia{&src.group, slot, 0, 0, ga}, ib{&src.group, slot, 0, 0, gb};
    Loader la{&a, &ia, {"t"}}, lb{&b, &ib, {"t"}};
    Queue(a, la);
    Queue(b, lb);
    DVDHostHoldDrive(true);
    EXPECT_EQ(a.ProgressAsyncLoading(), 1);
    EXPECT_EQ(b.ProgressAsyncLoading(), 1);
    EXPECT_TRUE(a.ReadInFlight());
    EXPECT_FALSE(b.ReadInFlight());
    EXPECT_TRUE(diag.contains("another loader's read is in flight"));
    DVDHostHoldDrive(false);
    Drain(a);
    Drain(b);
    EXPECT_EQ(la.ends, 1);
    EXPECT_EQ(lb.ends, 1);
    EXPECT_EQ(std::memcmp(gb->dataBuffer, &file[0], 32), 0);
    a.Free(ga);
    b.Free(gb);
}

TEST_F(DynTexStreaming, FileMinusOneRunsStartAndEndInOneCall) {
    Source src;
    src.Add(Tex("t", 14, 8, 8, {0}));
    DynTex dyn(Allocator::currentAlloc, 2048);
    DynTexGroupT* g = dyn.Create(2, 1024, 0, 0, 0);
    DynTexLoadInfoT info{&src.group, -1, 0, 0, g};
    Loader l{&dyn, &info, {"t"}};
    Queue(dyn, l);
    EXPECT_EQ(dyn.ProgressAsyncLoading(), 0);
    EXPECT_EQ(l.ends, 1);
    dyn.Free(g);
}

TEST_F(DynTexGroups, LoadListPairsAndItsLimit) {
    Source src;
    src.Add(Tex("pair", 14, 8, 8, {0}, -1, kTXFlagPaired));
    src.Add(Tex("pair", 0, 8, 8, {32}));
    src.Add(Tex("lone", 14, 8, 8, {64}, -1, kTXFlagPaired));
    src.Add(Tex("other", 0, 8, 8, {96}));
    DynTex dyn(Allocator::currentAlloc, 2048);
    DynTexLoadInfoT info{&src.group, -1, 0, 0, nullptr};
    dyn.SetTexLoadInfo(&info);
    dyn.AddTextureToAsyncLoadList(Id("pair"));
    dyn.AddTextureToAsyncLoadList(Id("pair"));
    dyn.AddTextureToAsyncLoadList(Id("lone"));
    dyn.AddTextureToAsyncLoadList(Id("missing"));
    EXPECT_EQ(dyn.LoadListCount(), 3);
    EXPECT_TRUE(diag.contains("\"missing\" is not in the source group"));

    Source many;
    for (int i = 0; i < 270; ++i) many.Add(Tex(std::string("t").append(std::to_string(i)).c_str(), 14, 8, 8, {uint32_t(32 * i)}));
    DynTexLoadInfoT info2{&many.group, -1, 0, 0, nullptr};
    dyn.SetTexLoadInfo(&info2);
    dyn.ResetAsyncLoader();
    for (int i = 0; i < 270; ++i) dyn.AddTextureToAsyncLoadList(Id(std::string("t").append(std::to_string(i)).c_str()));
    EXPECT_EQ(dyn.LoadListCount(), kDynTexLoadListSize);
    EXPECT_TRUE(diag.contains("the load list holds 262"));
}

}  // namespace
