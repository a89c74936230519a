// The movie registry and the container loader: entries, names and states; chunks, rendering units,
// texture ids and alpha values; and the refusal of malformed containers.
#include <gtest/gtest.h>

#include <string>

#include "graphics/TextureGroup.h"
#include "tests/uiruntime/ZifMovieFixture.h"
#include "tools/writers/TextureGroupWriter.h"
#include "uiruntime/ZifStreamSupport.h"

namespace {

using namespace zfxw;

// Writes each word high byte first, the order container words are read in: 0x7A667866 becomes 7A
// 66 78 66. The shift counter is signed because the loop ends when it drops below 0.
std::vector<uint8_t> Bytes(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> out;
    for (uint32_t w : words)
        for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(w >> s));
    return out;
}

// A query both searches and grows the registry. The third query marks nothing as used, yet the
// count is 3 afterwards, so asking for a free index is what appends the entry.
TEST_F(ZifMovieTest, FreeEntriesAreReusedBeforeNewOnesAreAppended) {
    ZifAnimations* r = Registry();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetIndexFirstNotUsed(), 0);
    r->GetZifInfo(0)->SetIsUsed(kZifInfoAvailable);
    EXPECT_EQ(r->GetIndexFirstNotUsed(), 1);
    r->GetZifInfo(1)->SetIsUsed(kZifInfoInUse);
    EXPECT_EQ(r->GetIndexFirstNotUsed(), 2);
    EXPECT_EQ(r->GetNbrAnimations(), 3);
    // Entry 2 is free as well at this point, so the 0 that follows shows that the lowest free
    // index wins.
    r->GetZifInfo(0)->Reset();
    EXPECT_EQ(r->GetIndexFirstNotUsed(), 0);
    // Entry 2 was appended by a query and not touched since, so it shows the values a new entry
    // starts with.
    const ZifInfo_t* fresh = r->GetZifInfo(2);
    EXPECT_EQ(fresh->slotIndex, -1);
    EXPECT_EQ(fresh->level, -1);
    EXPECT_EQ(fresh->textureGroupId, -1);
    EXPECT_EQ(fresh->streamed, -1);
    EXPECT_STREQ(fresh->GetZifFileName(), "");
}

TEST_F(ZifMovieTest, ReservedNamesAreCutTo31CharactersAndFoundWithoutRegardToCase) {
    const std::string longName(40, 'm');
    ZifInfo_t* e = ReserveZifSpot(longName.c_str());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(std::string(e->GetZifFileName()), std::string(31, 'm'));
    EXPECT_EQ(e->GetIsUsed(), kZifInfoReserved);
    EXPECT_EQ(e->streamed, 0);
    EXPECT_EQ(e->preloaded, 1);
    // The long name took entry 0, so this one lands in entry 1. The same name in other case is
    // then refused with null instead of getting a second entry.
    EXPECT_NE(ReserveZifSpot("FrontEnd"), nullptr);
    EXPECT_EQ(ReserveZifSpot("FRONTEND"), nullptr);
    EXPECT_EQ(Registry()->GetAnimationIndex("frontend"), 1);
    // A free entry's name is the empty string too, so a lookup of "" has to miss instead of
    // matching by name.
    EXPECT_EQ(Registry()->GetAnimationIndex(""), -1);
    EXPECT_EQ(Registry()->GetAnimationIndex(nullptr), -1);
    EXPECT_EQ(Registry()->GetAnimationIndex("other"), -1);
}

// A single null gives 1 on whichever side it stands. The result therefore tells equal from
// different, but it gives no consistent order for sorting when nulls can occur.
TEST(ZifRegistry, Stricmp2TreatsNullsAndSamePointers) {
    const char* a = "Abc";
    EXPECT_EQ(stricmp2(nullptr, nullptr), 0);
    EXPECT_EQ(stricmp2(a, a), 0);
    EXPECT_EQ(stricmp2(a, nullptr), 1);
    EXPECT_EQ(stricmp2(nullptr, a), 1);
    EXPECT_EQ(stricmp2("ABC", "abc"), 0);
    EXPECT_LT(stricmp2("abc", "abd"), 0);
}

TEST_F(ZifMovieTest, AMovieIsRegisteredUnderItsLowerCasedTitleWithPointersIntoTheBlock) {
    GameBlock b(WriteMovieContainer("Menu_EN", EmptyMovie()));
    const int32_t slot = Load(b);
    ASSERT_GE(slot, 0);
    const ZifInfo_t* e = Registry()->GetZifInfo(slot);
    EXPECT_EQ(e->GetIsUsed(), kZifInfoAvailable);
    EXPECT_EQ(e->slotIndex, slot);
    EXPECT_STREQ(e->GetZifFileName(), "menu_en");
    // Offset 16 is the 8-byte head plus the 8-byte header of the title chunk. The entry holds a
    // pointer and not a copy, so the block must outlive the entry, and loading changes the block's
    // own bytes.
    EXPECT_EQ(e->GetZifFileName(), reinterpret_cast<char*>(b.data()) + 16);  // lower-cased in place
    EXPECT_EQ(e->movieData.get(), b.data() + b.payload("zifi"));
    EXPECT_EQ(e->constFile.get(), b.data() + b.payload("cons"));
    EXPECT_EQ(e->level, 0);
    EXPECT_EQ(Registry()->GetAnimationIndex("MENU_EN"), slot);

    GameBlock second(WriteMovieContainer("hud", EmptyMovie()));
    const int32_t slot2 = Load(second);
    ASSERT_GE(slot2, 0);
    EXPECT_EQ(Registry()->GetZifInfo(slot2)->level, 1);
}

// A chunk's length counts its own 8-byte header: 12 means one word of payload and 8 means none.
// The head's 20 is its own 8 bytes plus the title chunk of 12.
TEST_F(ZifMovieTest, HandMadeContainersFromTheChunkTable) {
    // Head with title "t", then "vers", an unknown chunk, "alig", and "zfxl" alone: available.
    std::vector<uint8_t> toc = Bytes({0x7A667866, 20, 0x7469746C, 12, 0x74000000,  // zfxf, titl "t"
                                      0x76657273, 12, 3,                              // vers 3
                                      0x61626364, 8,                                  // "abcd", empty
                                      0x616C6967, 12, 0,                              // alig
                                      0x7A66786C, 12, 0x41420000});                   // zfxl "AB"
    GameBlock b(toc);
    const int32_t slot = Load(b);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(Registry()->GetZifInfo(slot)->GetIsUsed(), kZifInfoAvailable);
    EXPECT_EQ(Registry()->GetZifInfo(slot)->movieData.raw(), 0u);
    ASSERT_NE(ZIF::gZifStreamSupport, nullptr);
    // The last chunk's payload is the block's final word. Its size is 12 - 8 = 4, which counts the
    // two zero bytes after "AB" and is not the length of the text.
    EXPECT_EQ(ZIF::gZifStreamSupport->mToc.mText.get(), b.data() + b.size() - 4);
    EXPECT_EQ(ZIF::gZifStreamSupport->mToc.mSize, 4u);
    EXPECT_EQ(Registry()->GetZifInfo(slot)->level, -1) << "a table of contents alone is never played";

    // A container with movie data but no constant file parses and is not made available.
    GameBlock noCons(Bytes({0x7A667866, 20, 0x7469746C, 12, 0x78000000, 0x7A696669, 12, 0}));
    DiagCapture diag;
    EXPECT_EQ(Load(noCons), -1);
    EXPECT_TRUE(diag.contains("\"x\""));
}

// A group of textures named by id; every other record may be the companion of the one before.
txgw::Group Textures(const std::vector<std::string>& ids, int companionOf = -1) {
    // Only the ids and the order of the records matter to these tests; the 4x4 pixels are filler.
    txgw::Group g;
    for (const auto& id : ids)
        txgw::AddTexture(g, id, gxtex::kRGB565, 4, 4, {std::vector<gxtex::Rgba>(16, gxtex::Rgba{1, 2, 3, 255})});
    // The flag goes on the owner, and the record after it becomes the companion: with companionOf
    // 1 in the list "0x10", "5", "99", "017", record "5" is flagged and "99" is hidden.
    if (companionOf >= 0) g.textures[static_cast<size_t>(companionOf)].flags |= kTXFlagPaired;
    return g;
}

// One id table serves both kinds of id: a shape's id leads to the index of its unit file, and a
// texture's id to its ordinal. An id with neither holds -1.
TEST_F(ZifMovieTest, RenderingUnitsTextureIdsAndAlphaValues) {
    // Shapes 1 and 2 (2 twice: the later file wins); textures "0x10" (16), "5" with its companion "99",
    // "017" (octal 15).
    zfxw::Movie m = EmptyMovie();
    std::vector<Unit> units{{1, {{16, 0}, {0, 8}}}, {2, {{-3, 0}}}, {2, {{5, 0}, {15, 0}, {42, 0}}}};
    const auto group = Textures({"0x10", "5", "99", "017"}, 1);
    GameBlock b(WriteMovieContainer("tex", m,
                                    {{"rubi", UnitsPayload(units)},
                                     {"txf_", txgw::WriteBlock(group)},
                                     {"alph", AlphaPayload({{5, 40}, {99, 7}, {1, 9}, {-1, 3}, {500, 2}, {15, 60}})}}));
    const int32_t slot = Load(b);
    ASSERT_GE(slot, 0);
    const ZifInfo_t* e = Registry()->GetZifInfo(slot);
    ASSERT_NE(e->textureGroup.raw(), 0u);
    ASSERT_EQ(e->ruFiles.count, 3);
    // Guards the reads below, which go up to index 16. The exact count checked later is the
    // highest id in use, 16, plus one.
    ASSERT_GE(e->idTable.count, 17);
    EXPECT_EQ(e->idTable[0], -1);
    EXPECT_EQ(e->idTable[1], 0);
    EXPECT_EQ(e->idTable[2], 2);
    // Texture ordinals: 16 -> 0, 5 -> 1 (its companion 99 gets none), 15 -> 2.
    EXPECT_EQ(e->idTable[16], 0);
    EXPECT_EQ(e->idTable[5], 1);
    EXPECT_EQ(e->idTable[15], 2);
    EXPECT_EQ(e->idTable.count, 17);
    // The size leaves out the file's 8-byte header: unit file 1 has a single record of 44 bytes.
    EXPECT_EQ(e->ruFiles[1].size, 44u);
    // The argument is a character id, not a file index; id 2 goes through the id table to file 2.
    // Id 0 finds -1 there, and 1000 lies past the table's 17 entries, so both give null.
    EXPECT_EQ(zifLoadRenderingUnit(const_cast<ZifInfo_t*>(e), 2), &e->ruFiles[2]);
    EXPECT_EQ(zifLoadRenderingUnit(const_cast<ZifInfo_t*>(e), 0), nullptr);
    EXPECT_EQ(zifLoadRenderingUnit(const_cast<ZifInfo_t*>(e), 1000), nullptr);

    TX_STextureGroup* g = e->textureGroup;
    // Records have no index, so the walk adds up their lengths, each stored in the record's first
    // word. The word at offset 40 is where loading leaves the texture's address. For record 1 of
    // file 2 that means skipping 44 bytes and reading at 84.
    auto ref = [&](int file, uint32_t record) {
        const uint8_t* d = e->ruFiles[file].data.get();
        uint32_t at = 0;
        for (uint32_t r = 0; r < record; ++r) at += LoadBig<uint32_t>(d + at);
        return LoadBig<uint32_t>(d + at + 40);
    };
    EXPECT_EQ(ref(0, 0), AddrOf(&g->textures[0]));
    EXPECT_EQ(ref(0, 1), 0u);  // id 0: no texture
    EXPECT_EQ(ref(1, 0), 0u);  // negative id
    EXPECT_EQ(ref(2, 0), AddrOf(&g->textures[1]));
    // Ordinals and record positions part after a companion: id 15 has ordinal 2, but its texture
    // is record 3 of the group because "99" sits between.
    EXPECT_EQ(ref(2, 1), AddrOf(&g->textures[3]));
    EXPECT_EQ(ref(2, 2), 0u);  // no texture of id 42

    // Pairs on a shape's id (1), a missing id (99 hidden, -1, 500) are skipped.
    ASSERT_EQ(e->alphaTable.count, 3);
    // The table is indexed by texture ordinal. Texture 16 has no pair and keeps the default 1. Had
    // the pair {1, 9} been applied through shape 1's table value 0, this slot would read 9.
    EXPECT_EQ(e->alphaTable[0], 1);
    EXPECT_EQ(e->alphaTable[1], 40);
    EXPECT_EQ(e->alphaTable[2], 60);
}

// The texture "-4" still takes ordinal 0, so "2" gets ordinal 1. The alpha table has a slot for
// both textures even though the container has no "alph" chunk.
TEST_F(ZifMovieTest, ANegativeTextureIdGetsNoIdTableEntry) {
    GameBlock b(WriteMovieContainer("neg", EmptyMovie(),
                                    {{"rubi", UnitsPayload({{0, {{-4, 0}}}})}, {"txf_", txgw::WriteBlock(Textures({"-4", "2"}))}}));
    const int32_t slot = Load(b);
    ASSERT_GE(slot, 0);
    const ZifInfo_t* e = Registry()->GetZifInfo(slot);
    ASSERT_EQ(e->idTable.count, 3);
    EXPECT_EQ(e->idTable[0], 0);  // the unit, untouched
    EXPECT_EQ(e->idTable[2], 1);
    EXPECT_EQ(e->alphaTable.count, 2);
}

// The texture chunk is named "txx_" here and is accepted like "txf_". The id and alpha tables stay
// empty when there are no rendering units.
TEST_F(ZifMovieTest, TexturesWithoutUnitsGetAGroupButNoRebinding) {
    GameBlock b(WriteMovieContainer("t2", EmptyMovie(), {{"txx_", txgw::WriteBlock(Textures({"3"}))}}));
    const int32_t slot = Load(b);
    ASSERT_GE(slot, 0);
    const ZifInfo_t* e = Registry()->GetZifInfo(slot);
    EXPECT_NE(e->textureGroup.raw(), 0u);
    EXPECT_GE(e->textureGroupId, 0);
    EXPECT_EQ(e->idTable.count, 0);
    EXPECT_EQ(e->alphaTable.count, 0);
}

// Patches one big-endian word of a container.
std::vector<uint8_t> Patched(std::vector<uint8_t> c, uint32_t at, uint32_t value) {
    // The container is taken by value, so one sound original can serve many cases. All four bytes
    // from the given offset must lie inside it.
    for (int k = 0; k < 4; ++k) c[at + k] = static_cast<uint8_t>(value >> (24 - 8 * k));
    return c;
}

// The diagnostic is a fragment that some captured line must contain, so a case passes only when it
// is refused for the expected reason.
struct RefusalCase {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* diagnostic;
};

TEST_F(ZifMovieTest, MalformedContainersAreRefusedWithTheirTextureGroupAndStayFree) {
    // The texture chunk is sound, so a refusal also has to give back any group already made from
    // it.
    const std::vector<uint8_t> good = WriteMovieContainer("bad", EmptyMovie(), {{"txf_", txgw::WriteBlock(Textures({"1"}))}});
    const uint32_t afterHead = 20;  // head 8 + title chunk of 12 ("bad" and its zero)
    // Byte 24 is the length word of the first chunk after the head: 4 is less than a chunk's own
    // header, and 65536 runs past the block. A head length of 12 leaves 4 bytes after the head's
    // 8, too few for the title chunk of 12.
    std::vector<RefusalCase> cases = {
        {"chunk shorter than 8 bytes", Patched(good, afterHead + 4, 4), "length 4"},
        {"chunk past the end", Patched(good, afterHead + 4, 0x10000), "length 65536"},
        {"title without terminator", Patched(good, 16, 0x62616441), "without a terminated title"},
        {"title outside the head", Patched(good, 4, 12), "without a terminated title"},
        {"not a container", Patched(good, 0, 0x7A667867), "not a movie container"},
    };
    // Movie data faults, each from a writer-made movie with one word changed.
    {
        Movie m = EmptyMovie();
        // The pushed integer gives the constant file an item 0, whose type word one of the cases
        // below changes.
        m.root[0].push_back(Action({Push({Int(1)}), Op(0x17)}));
        const MovieBytes mb = WriteMovie(m);
        // The fault goes into the movie data before the container is written around it, so the
        // chunk lengths stay right and the refusal must come from the check of the data itself.
        auto with = [&](uint32_t dataOffset, uint32_t value) {
            MovieBytes copy = mb;
            copy.data = Patched(copy.data, dataOffset, value);
            return WriteContainer("bad", {{"zifi", copy.data}, {"cons", copy.cons}, {"txf_", txgw::WriteBlock(Textures({"1"}))}});
        };
        auto withCons = [&](uint32_t consOffset, uint32_t value) {
            MovieBytes copy = mb;
            copy.cons = Patched(copy.cons, consOffset, value);
            return WriteContainer("bad", {{"zifi", copy.data}, {"cons", copy.cons}});
        };
        const uint32_t root = mb.root;
        // In the movie data the root record starts with its type, 9, and holds its frame array at
        // +12 and its character table at +24. In the constant file, the word at 20 locates the
        // root and the word at 28 the item table, whose first word is item 0's type.
        cases.push_back({"root of the wrong type", with(root, 5), "type 5, not 9"});
        cases.push_back({"character table past the data", with(root + 24, 0xFFFF0), "character table"});
        cases.push_back({"frames past the data", with(root + 12, 0xFFFF0), "frames at"});
        cases.push_back({"constant item of type 2", withCons(LoadBig<uint32_t>(mb.cons.data() + 28), 2), "type 2"});
        cases.push_back({"root offset outside", withCons(20, 0x7FFFFFF0), "root record"});
        cases.push_back({"item table outside", withCons(28, 0x7FFFFFF0), "item table"});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new capture for each round keeps a line from an earlier case from satisfying this one.
        DiagCapture diag;
        GameBlock b(c.bytes);
        int32_t slot = -1;
        // Called directly because the loader reports the entry it tried even when it refuses, and
        // the checks below need that entry.
        EXPECT_FALSE(LoadZFXFromBinary(b.data(), b.size(), slot, true));
        ASSERT_GE(slot, 0);
        const ZifInfo_t* e = Registry()->GetZifInfo(slot);
        EXPECT_EQ(e->GetIsUsed(), kZifInfoFree);
        EXPECT_EQ(e->textureGroup.raw(), 0u);
        // A loaded entry's name points into its block, and this block goes out of scope at the end
        // of the round, so a refused entry must not keep the pointer.
        EXPECT_STREQ(e->GetZifFileName(), "");
        EXPECT_EQ(ZIF::gZifTxtManager->mEntries.count, 0);
        EXPECT_TRUE(diag.contains(c.diagnostic)) << (diag.lines().empty() ? "(none)" : diag.lines().back());
    }
}

TEST_F(ZifMovieTest, UnitFilesAndRecordsMustLieInsideTheirChunk) {
    auto unitsWith = [](std::vector<uint8_t> payload) {
        return WriteMovieContainer("units", EmptyMovie(), {{"rubi", std::move(payload)}});
    };
    // The payload is 52 bytes: the unit's id at 0, the file's length at 4, counting its 8-byte
    // header, then one record of 44 bytes whose length is at 8. Hence 48 overruns the file, 60
    // overruns the chunk, and a record length of 0 would stop a walk by lengths from advancing.
    const std::vector<uint8_t> one = UnitsPayload({{3, {{0, 0}}}});
    struct Case {
        const char* what;
        std::vector<uint8_t> payload;
        const char* diagnostic;
    } cases[] = {
        {"record length 0", Patched(one, 8, 0), "has length 0"},
        {"record shorter than 44", Patched(one, 8, 40), "has length 40"},
        {"record past its file", Patched(one, 8, 48), "has length 48"},
        {"file past the chunk", Patched(one, 4, 60), "has length 60"},
        {"file shorter than its header", Patched(one, 4, 4), "has length 4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DiagCapture diag;
        GameBlock b(unitsWith(c.payload));
        EXPECT_EQ(Load(b), -1);
        EXPECT_TRUE(diag.contains(c.diagnostic)) << (diag.lines().empty() ? "(none)" : diag.lines().back());
    }
}

}  // namespace
