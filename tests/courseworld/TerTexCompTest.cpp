// Terrain texture compositing over writer-made chunks: a course texture file on the test disc, target
// textures in the registry, rules at three levels, states asked for by the initial-state callback.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/threads.h"
#include "course/TerTexComp.h"
#include "graphics/DynTex.h"
#include "graphics/TXRFile.h"
#include "graphics/TexComp.h"
#include "graphics/TextureGroup.h"
#include "graphics/TextureGroupManager.h"
#include "platform/base/FourCC.h"
#include "platform/dvd/DVD.h"
#include "platform/gx/GX.h"
#include "platform/host/Clock.h"
#include "platform/gx/TexCodec.h"
#include "tests/support/ArenaWatch.h"
#include "tests/support/TerrainFixture.h"
#include "tests/texcomp/TexCompFixture.h"
#include "tools/writers/TerTexCompWriter.h"

namespace {

using texcomp_test::DiscRoot;
using gxtex::Rgba;

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kGreen{0, 255, 0, 255};

std::vector<std::vector<Rgba>> Solid(Rgba c, uint32_t w, uint32_t h) { return {std::vector<Rgba>(w * h, c)}; }

// A rule "ground" whose variable picks srcA in "summer" and srcB in "fall", blended whole into the
// workspace.
txrw::File GroundRule(const char* name = "ground", const char* summer = "srcA", const char* fall = "srcB") {
    txrw::File f;
    f.name = name;
    txrw::TexRule v;
    v.name = "var";
    v.choices = {{"summer", summer}, {"fall", fall}};
    txrw::BlendRule b;
    b.name = "blend";
    b.layers = {txrw::Layer{1, 0, 0, 1, 1, "var"}};
    f.records = {v, b};
    return f;
}

std::vector<uint8_t> TargetGroupBlock(int8_t firstFormat = gxtex::kCMPR) {
    txgw::Group g;
    txgw::AddTexture(g, "fair", uint32_t(firstFormat), 8, 8, Solid(kGreen, 8, 8));
    txgw::AddTexture(g, "rgb", gxtex::kRGB5A3, 8, 8, Solid(kGreen, 8, 8));
    txgw::AddTexture(g, "copy", gxtex::kCMPR, 8, 8, Solid(kGreen, 8, 8));
    return txgw::WriteBlock(g);
}

class TerTexCompTest : public texcomp_test::TexCompTest {
protected:
    void SetUp() override {
        TexCompTest::SetUp();
        txgw::Group sources;
        txgw::AddTexture(sources, "srcA", gxtex::kCMPR, 8, 8, Solid(kRed, 8, 8));
        txgw::AddTexture(sources, "srcB", gxtex::kCMPR, 8, 8, Solid(kBlue, 8, 8));
        course_ = ttcw::BuildCourseTextures(sources);
        WriteCourseFile(course_.file);
        WarmUpFileReads();
        before_ = arena_watch::BytesInUse();
        block_ = TargetGroupBlock();
        group_ = TX_spDownloadDirectData(Allocator::currentAlloc, block_.data(), uint32_t(block_.size()), nullptr, 0);
        ASSERT_NE(group_, nullptr);
        slot_ = TG_iAddTextureGroup(group_);
        ASSERT_GE(slot_, 0);
        states_.clear();
    }
    void TearDown() override {
        TerTexComp_vDeInitForHole();
        GoTerrainTexComp_SetInitTextureStateCallback(nullptr, nullptr);
        TG_vFreeTextureGroupID(slot_);
        EXPECT_EQ(arena_watch::BytesInUse(), before_) << "a block was not freed";
        TexCompTest::TearDown();
    }
    // The file layer takes its pending-read records from a pool that grows on its first read; one read
    // before the arena is measured keeps that growth out of the tests' balance.
    static void WarmUpFileReads() {
        static bool done = [] {
            char name[64];
            TerTexComp_CourseFileName(0, name);
            const int32_t f = File_Open(name, 0);
            static uint8_t buffer[2048] __attribute__((aligned(32)));
            static volatile int finished = 0;
            if (f >= 0 && File_ReadAsync(f, buffer, 2048, 0, [](uint32_t, uint32_t) { finished = 1; }) == 0)
                for (int i = 0; i < 100000 && !finished; ++i) {
                    File_Update();
                    THREAD_yield(0);
                }
            if (f >= 0) File_Close(f);
            return true;
        }();
        (void)done;
    }
    static void WriteCourseFile(const std::vector<uint8_t>& bytes) {
        namespace fs = std::filesystem;
        char name[64];
        TerTexComp_CourseFileName(0, name);
        std::string rel(name);
        for (char& c : rel)
            if (c == '\\') c = '/';
        const fs::path p = DiscRoot() / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        DVDHostSetRoot(DiscRoot().c_str());  // the disc lists its files when its root is set
    }
    // Runs one composition: the header, then the rules, with the states asked for on the way.
    void Compose(const std::vector<ttcw::Level>& levels, std::vector<std::pair<std::string, int>> states) {
        states_ = std::move(states);
        GoTerrainTexComp_SetInitTextureStateCallback(
            [](void* self) {
                for (const auto& [s, mark] : static_cast<TerTexCompTest*>(self)->states_)
                    GoTerrainTexComp_SetTexState(s.c_str(), uint8_t(mark));
            },
            this);
        TerTexComp_vLoad_FHF_fromStream(terrain_fixture::MakeChunk(FourCC("fhfh"), ttcw::FhfhChunk(course_.textures, course_.cluts)));
        TerTexComp_vLoadDatafromStream(terrain_fixture::MakeChunk(FourCC("txrh"), ttcw::TxrhChunk(levels)));
        EXPECT_EQ(gTerTexComp, nullptr) << "the compositor lives only inside the rules' callback";
    }
    // The decoded first pixel of a target texture.
    Rgba Pixel(const char* id) {
        TX_STextureGroup* g = nullptr;
        TX_STextureGroupTexture* t = nullptr;
        HashString h;
        h.Set(id);
        EXPECT_NE(TG_iFindTextureGroupAndTexture(h, &g, &t, 0, 0), int32_t(kTXNotFound));
        if (!t) return {};
        std::vector<Rgba> px(64);
        gxtex::DecodeLevel(uint32_t(t->format), g->texelData + uint32_t(t->mips[0].offset), 8, 8, nullptr, px.data());
        return px[0];
    }

    ttcw::CourseTextures course_;
    std::vector<uint8_t> block_;
    TX_STextureGroup* group_ = nullptr;
    int32_t slot_ = -1;
    int64_t before_ = 0;
    std::vector<std::pair<std::string, int>> states_;
};

TEST_F(TerTexCompTest, AMarkedStateComposesItsTargetsAtEveryLevelAndInEveryFormat) {
    ttcw::Level l0, l2;
    l0.targets = {{"t0", {{"fair", "ground"}}}};
    l0.rules = {GroundRule()};
    // Level 2 names the rule defined only at level 0, and an RGB5A3 target.
    l2.targets = {{"t2", {{"rgb", "GROUND"}}}};
    Compose({l0, {}, l2}, {{"fall", 1}});
    EXPECT_EQ(Pixel("fair"), kBlue);
    EXPECT_EQ(Pixel("rgb"), kBlue);
    EXPECT_EQ(Pixel("copy"), kGreen) << "a target no list names is left alone";
}

TEST_F(TerTexCompTest, UnmarkedOrUnknownStatesComposeNothing) {
    ttcw::Level l0;
    l0.targets = {{"t0", {{"fair", "ground"}}}};
    l0.rules = {GroundRule()};
    Compose({l0}, {{"winter", 1}, {"fall", 0}});
    EXPECT_EQ(Pixel("fair"), kGreen);
}

TEST_F(TerTexCompTest, ARuleWithoutAProgramCopiesItsFirstActiveTexture) {
    txrw::File plain;
    plain.name = "plain";
    txrw::TexRule v;
    v.name = "var";
    v.choices = {{"summer", "srcA"}, {"fall", "srcB"}};
    plain.records = {v};
    // A file whose only records are variables has no program: its chosen texture is copied as it is.
    ttcw::Level l0;
    l0.targets = {{"t0", {{"copy", "plain"}}}};
    l0.rules = {plain};
    Compose({l0}, {{"fall", 1}});
    EXPECT_EQ(Pixel("copy"), kBlue);
}

TEST_F(TerTexCompTest, TheUpdateStepsThroughLoadingAndClearsChangesAfterTheRun) {
    ttcw::Level l0;
    l0.targets = {{"t0", {{"fair", "ground"}}}};
    txrw::File empty = GroundRule("blank", "EMPTY", "EMPTY");
    l0.rules = {GroundRule(), empty};
    // Build the compositor by hand to watch its steps.
    auto* t = new (QV::golf) TerTexComp(256, 256, nullptr);
    ASSERT_TRUE(t && t->Valid());
    gTerTexComp = t;
    t->txrhChunk = terrain_fixture::MakeChunk(FourCC("txrh"), ttcw::TxrhChunk({l0}));
    t->fhfhChunk = terrain_fixture::MakeChunk(FourCC("fhfh"), ttcw::FhfhChunk(course_.textures, course_.cluts));
    ASSERT_TRUE(t->TerTexComp_LoadTextureInfo());
    ASSERT_TRUE(t->ReadStreamData());
    EXPECT_GE(t->File(), 0);

    GoTerrainTexComp_SetTexState("nothing", 1);
    EXPECT_EQ(GoTerrainTexComp_StateChanged(nullptr), 0) << "a state no rule knows changes nothing";
    GoTerrainTexComp_SetTexState("fall", 1);
    EXPECT_EQ(GoTerrainTexComp_StateChanged(nullptr), 1);
    EXPECT_EQ(t->RuleChanged(2, 0, 0), 1);

    EXPECT_EQ(GoTerrainTexComp_Update(nullptr), 0);
    EXPECT_EQ(t->LoadState(), TerTexComp::kLoading);
    EXPECT_EQ(t->Changed(), 0);
    EXPECT_EQ(t->RuleChanged(2, 0, 0), 0) << "the request moved to copy 1";
    EXPECT_EQ(t->RuleChanged(1, 0, 0), 1);
    int steps = 0;
    while (t->LoadState() == TerTexComp::kLoading && steps++ < 100000) {
        EXPECT_EQ(GoTerrainTexComp_Update(nullptr), 0);
        File_Update();
        THREAD_yield(0);
    }
    ASSERT_EQ(t->LoadState(), TerTexComp::kLoaded);
    EXPECT_EQ(GoTerrainTexComp_Update(nullptr), 1);
    EXPECT_EQ(t->LoadState(), TerTexComp::kIdle);
    EXPECT_EQ(t->RuleChanged(0, 0, 0), 0) << "changes are cleared once composed";
    EXPECT_EQ(Pixel("fair"), kBlue);
}

TEST_F(TerTexCompTest, AMissingTargetStopsTheRunWithItsChangesKept) {
    ttcw::Level l0;
    l0.targets = {{"t0", {{"nosuch", "ground"}, {"fair", "ground"}}}};
    l0.rules = {GroundRule()};
    Compose({l0}, {{"fall", 1}});
    EXPECT_EQ(Pixel("fair"), kGreen) << "the run stopped at the missing target";
    EXPECT_TRUE(diag.contains("\"nosuch\" not found"));
}

TEST_F(TerTexCompTest, BrokenChunksAreRefusedAndTheLoaderResumes) {
    struct Case {
        const char* what;
        std::vector<uint8_t> fhfh;  // empty: none sent
        std::vector<uint8_t> txrh;
        const char* diagnostic;
    };
    ttcw::Level l0;
    l0.targets = {{"t0", {{"fair", "ground"}}}};
    l0.rules = {GroundRule()};
    const auto goodHeader = ttcw::FhfhChunk(course_.textures, course_.cluts);
    const auto goodRules = ttcw::TxrhChunk({l0});
    auto shortHeader = goodHeader;
    shortHeader.resize(16 + 40);
    auto negative = goodRules;
    negative[0] = 0xFF;  // level 0's target count below 0
    auto truncated = goodRules;
    truncated.resize(goodRules.size() - 30);
    const Case cases[] = {
        {"rules without a header", {}, goodRules, "no 'fhfh'"},
        {"records past the header's chunk", shortHeader, goodRules, "'fhfh' refused"},
        {"a negative count", goodHeader, negative, "announces"},
        {"rules past the chunk", goodHeader, truncated, "runs past the chunk"},
        {"a header shorter than its own fields", {1, 2, 3}, goodRules, "'fhfh' of 3 bytes refused"},
    };
    for (const Case& c : cases) {
        diag.clear();
        if (!c.fhfh.empty()) TerTexComp_vLoad_FHF_fromStream(terrain_fixture::MakeChunk(FourCC("fhfh"), c.fhfh));
        GoTerrainTexComp_SetInitTextureStateCallback([](void*) { GoTerrainTexComp_SetTexState("fall", 1); }, nullptr);
        TerTexComp_vLoadDatafromStream(terrain_fixture::MakeChunk(FourCC("txrh"), c.txrh));
        EXPECT_EQ(gTerTexComp, nullptr) << c.what;
        EXPECT_TRUE(diag.contains(c.diagnostic)) << c.what;
        EXPECT_EQ(Pixel("fair"), kGreen) << c.what;
    }
}

TEST_F(TerTexCompTest, WithoutTheCourseTextureFileTheLoadEndsAndTargetsKeepTheirTexels) {
    namespace fs = std::filesystem;
    char name[64];
    TerTexComp_CourseFileName(0, name);
    std::string rel(name);
    for (char& c : rel)
        if (c == '\\') c = '/';
    fs::remove(DiscRoot() / rel);
    DVDHostSetRoot(DiscRoot().c_str());
    ttcw::Level l0;
    l0.targets = {{"t0", {{"fair", "ground"}}}};
    l0.rules = {GroundRule()};
    Compose({l0}, {{"fall", 1}});
    EXPECT_EQ(Pixel("fair"), kGreen);
    EXPECT_TRUE(diag.contains("course.fxg\" could not be opened"));
}

TEST_F(TerTexCompTest, ASyncChunkPausesOnlyWhileAHeaderWaitsForItsRules) {
    // With no header kept the check does not pause (nothing would resume it) and always skips.
    EXPECT_FALSE(TerTexComp_vSyncStreamCheck(nullptr));
    TerTexComp_vLoad_FHF_fromStream(terrain_fixture::MakeChunk(FourCC("fhfh"), ttcw::FhfhChunk(course_.textures, course_.cluts)));
    EXPECT_FALSE(TerTexComp_vSyncStreamCheck(nullptr));
    // A hole closing with the header still kept releases it (the arena check in TearDown).
}

// Set while a test wants each source read of a composition ended before the composition looks at it
// again, as when the file layer's worker outruns the main thread.
bool sEndReadsAtOnce = false;

// A task of the file layer's update, which the composition runs between its steps: with the flag set,
// spins until the compositor's read has ended (a spin keeps virtual time still).
void EndTheReadInFlight(void*, int) {
    if (!sEndReadsAtOnce || !gTerTexComp) return;
    DynTex* b = gTerTexComp->Compositor()->Buffer();
    while (b && b->ReadInFlight()) THREAD_yield(0);
}

TEST_F(TerTexCompTest, TheCompositionTakesTheSameVirtualTimeHoweverSoonItsReadsEnd) {
    // A headless run repeats itself only if the composition's waits do not follow the race between the
    // host's threads: once with every read ended before the composition looks, once with every read
    // still in flight then (a drive latency shorter than a wait), the composition takes the same
    // virtual time.
    static const bool added = [] {
        SYNCTASK_add(&EndTheReadInFlight, -1, 0, nullptr);
        return true;
    }();
    (void)added;
    // Each time "fall" picks another source, so that both compositions show in the target.
    struct Case {
        bool readsEndAtOnce;
        const char* fallSource;
        Rgba composed;
    } cases[] = {{true, "srcB", kBlue}, {false, "srcA", kRed}};
    OSTime took[2] = {};
    for (int i = 0; i < 2; ++i) {
        ttcw::Level l0;
        l0.targets = {{"t0", {{"fair", "ground"}}}};
        l0.rules = {GroundRule("ground", "srcA", cases[i].fallSource)};
        sEndReadsAtOnce = cases[i].readsEndAtOnce;
        DVDHostSetLatency(cases[i].readsEndAtOnce ? 0 : OSMillisecondsToTicks(1) / 2);
        const OSTime start = Clock_Now();
        Compose({l0}, {{"fall", 1}});
        took[i] = Clock_Now() - start;
        sEndReadsAtOnce = false;
        DVDHostSetLatency(0);
        EXPECT_EQ(Pixel("fair"), cases[i].composed) << "reads ended at once: " << cases[i].readsEndAtOnce;
    }
    EXPECT_EQ(took[0], took[1]) << "virtual time followed how soon the reads ended";
}

}  // namespace
