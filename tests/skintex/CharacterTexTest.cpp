// Character textures over a writer-made texture-info block and ".fxg" data file: the block checks, the
// records kept for a golfer, the state cycle of a load (buffers 3 to 0), the shared groups of three and
// four players, the front end's swap, user logos and face-texture chunks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "character/CharacterTex.h"
#include "createplayer/CrAPVitals.h"
#include "createplayer/FECharRenderMgr.h"
#include "createplayer/LogoDesign.h"
#include "createplayer/Preset.h"
#include "character/SkinPart.h"
#include "core/GLOBALS.h"
#include "core/UStream.h"
#include "createplayer/CrAPInfo.h"
#include "game/GOentry.h"
#include "game/GamePlayer.h"
#include "game/GamePlayerManager.h"
#include "graphics/DynTex.h"
#include "tests/skin/SkinFixture.h"
#include "tests/texcomp/TexCompFixture.h"

namespace {

using namespace texcomp_test;

constexpr int8_t kCMPR = 14, kI4 = 0, kC8 = 9;

// The golfer's textures: an 8 x 8 CMPR texture per name, "hair" with its paired alpha map, "stripe" with
// a CLUT index past the CLUT records, and one texture no state names. Level offsets are positions in the
// data file, 32 bytes apart.
struct Textures {
    std::vector<txgw::Texture> records;
    std::vector<txgw::Clut> cluts;
    std::vector<uint8_t> block;  // the texture-info block (little-endian)
    std::vector<uint8_t> file;   // the ".fxg" data

    Textures() {
        uint32_t at = 0;
        auto add = [&](const char* id, int8_t format, uint8_t flags = 0, int16_t clut = -1) {
            records.push_back(Tex(id, format, 8, 8, {at}, clut, flags));
            at += 32;
        };
        add("skin", kCMPR);
        add("shirt", kCMPR, 0, 7);
        add("stripe", kCMPR);
        add("hair", kCMPR, kTXFlagPaired);
        add("hair", kI4);
        add("unused", kCMPR);
        add("glove", kCMPR, kTXFlagPaired);  // the last record: its follow-on bit has nothing to take
        block = txgw::WriteFxgTable(records, cluts);
        // The file is read in whole sectors.
        file.resize(2048);
        for (uint32_t i = 0; i < at; ++i) file[i] = uint8_t(i / 32 + 1);
    }
};

void WriteDataFile(const char* relative, const std::vector<uint8_t>& bytes) {
    const fs::path p = DiscRoot() / relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    DVDHostSetRoot(DiscRoot().c_str());
}

struct HostCharacter {
    TCharacter* c;
    HostCharacter() {
        c = static_cast<TCharacter*>(std::aligned_alloc(64, (sizeof(TCharacter) + 63) / 64 * 64));
        std::memset(static_cast<void*>(c), 0, sizeof(TCharacter));
        Character_InitRecord(c);
        c->textures.numDynGroups = 1;
    }
    ~HostCharacter() {
        CharacterTex_FreeTextureInfo(c, 0);
        std::free(c);
    }
    TCharacter* operator->() const { return c; }
};

class CharacterTexTest : public TexCompTest {
protected:
    void SetUp() override {
        TexCompTest::SetUp();
        AnimSetUpOnce();
        savedMode = gg.mode;
        savedPlayers = gg.numberOfPlayers;
        gg.mode = 6;  // in play
        gg.numberOfPlayers = 1;
        gCharDynTex = new DynTex(Allocator::currentAlloc, 4096);
        CharacterTex_Init(1 << 14);
        static GamePlayerManager* own = GamePlayerMgr() ? nullptr : new GamePlayerManager();
        (void)own;
        FE_CharRenderMgr_Create();
        WriteDataFile("data/Char/CharStrm/CharTex/01alltex.fxg", textures.file);
    }
    void TearDown() override {
        for (PlayerNumber_t p = 0; p < 4; ++p) GetGamePlayer(p)->character = nullptr;
        gCharDynTex->WaitEndOfTextureLoad();
        CharacterTex_Close();
        delete gCharDynTex;
        gCharDynTex = nullptr;
        gg.mode = savedMode;
        gg.numberOfPlayers = savedPlayers;
        FE_CharRenderMgr_Delete();
        TexCompTest::TearDown();
    }
    // A golfer of model 0 with its own copy of the block as its body set's texture information.
    void Dress(TCharacter* c, LoadedSkin& skin, std::vector<uint8_t>& block, PlayerNumber_t player) {
        block = textures.block;
        c->skins[0] = skin.skin;
        c->textureData[0] = block.data();
        c->textures.infoSize[0] = uint32_t(block.size());
        c->model = 0;
        c->playerNumber = player;
        GetGamePlayer(player)->character = c;
        CharacterTex_LoadTextureInfo(c, c->skins, 1, 0, 0, nullptr, 1);
    }
    static std::vector<std::string> Names(const TX_STextureGroup& g) {
        std::vector<std::string> out;
        for (int32_t i = 0; i < g.textureCount; ++i) {
            char n[17];
            g.textures[i].id.ToString(n, 17);
            out.push_back(n);
        }
        return out;
    }
    static bool Holds(TCharacter* c, const char* name) {
        DynTexGroupT* g = CharacterTex_CurrentGroup(c);
        return g && gCharDynTex->Has(g, Id(name));
    }
    void Drain() { TexCompTest::Drain(*gCharDynTex); }

    Textures textures;
    int32_t savedMode = 0, savedPlayers = 0;
};

TEST(CharacterTexBlock, TheTwoSizesAreCheckedAgainstTheBlock) {
    struct Case {
        uint32_t size, t, c;
        bool ok;
    } cases[] = {
        {0, 88, 12, true},          // the size unknown: the block's own sizes stand
        {8 + 88 + 12, 88, 12, true},
        {8 + 88 + 11, 88, 12, false},
        {7, 0, 0, false},
        {8, 0xFFFFFFF8u, 16, false},  // the sum would wrap in 32 bits
        {0, 0x7FFFu * 88 + 88, 0, false},
    };
    for (const Case& k : cases) {
        std::vector<uint8_t> b(8, 0);
        for (int i = 0; i < 4; ++i) {
            b[i] = uint8_t(k.t >> (8 * i));
            b[4 + i] = uint8_t(k.c >> (8 * i));
        }
        uint32_t t = 0, c = 0;
        DiagCapture diag;
        EXPECT_EQ(CharacterTex_CheckTextureInfo(b.data(), k.size, &t, &c), k.ok) << k.size << " " << k.t;
        if (k.ok) {
            EXPECT_EQ(t, k.t);
            EXPECT_EQ(c, k.c);
        } else {
            EXPECT_FALSE(diag.lines().empty());
        }
    }
}

TEST_F(CharacterTexTest, InPlayOnlyTheTexturesTheStatesNameAreKeptWithTheirPairs) {
    LoadedSkin skin(skinw::GolferSkin());
    HostCharacter ch;
    std::vector<uint8_t> block;
    Dress(ch.c, skin, block, 0);
    const TX_STextureGroup& g = ch->textures.groups[0];
    const std::vector<std::string> names = Names(g);
    auto count = [&](const char* n) { return std::count(names.begin(), names.end(), std::string(n)); };
    // Texture names resolve through the shown texture states: the plain shirt, not the striped one.
    EXPECT_EQ(count("shirt"), 1);
    EXPECT_EQ(count("stripe"), 0);
    EXPECT_EQ(count("hair"), 2);  // with its alpha map
    EXPECT_EQ(count("glove"), 1);
    EXPECT_EQ(count("unused"), 0);
    // "trousers" has no record: a cleared one takes its place.
    EXPECT_EQ(count(""), 1);
    for (int32_t i = 0; i < g.textureCount; ++i) {
        const int16_t ci = int16_t(g.textures[i].clutIndex);
        EXPECT_EQ(ci, -1) << names[size_t(i)];  // the block has no CLUT records: "shirt"'s 7 gives none
    }
    EXPECT_TRUE(diag.contains("\"shirt\" names CLUT 7 of 0"));
    EXPECT_GE(ch->textures.sets[0].load.file, 0);
    EXPECT_EQ(ch->textures.sets[0].load.source, &ch->textures.groups[0]);

    // A second build over the same (already converted) block gives the same records.
    CharacterTex_LoadTextureInfo(ch.c, ch->skins, 1, 0, 0, nullptr, 0);
    EXPECT_EQ(Names(ch->textures.groups[0]), names);
}

// Golfers of one body share its texture-information block: each load converts it from the file's order,
// and the second golfer's must not turn the CLUT records (which carry no mark) back.
TEST_F(CharacterTexTest, TwoGolfersSharingABlockBothReadItsCLUTInHostOrder) {
    std::vector<txgw::Texture> records = textures.records;
    records[1].clutIndex = 0;  // "shirt" takes the one CLUT
    txgw::Clut clut;
    clut.offset = 0x1234;
    clut.entryCount = 16;
    clut.format = 1;
    std::vector<uint8_t> shared = txgw::WriteFxgTable(records, {clut});
    LoadedSkin s0(skinw::GolferSkin()), s1(skinw::GolferSkin());
    HostCharacter a, b;
    for (auto [c, skin] : {std::pair{a.c, &s0}, std::pair{b.c, &s1}}) {
        c->skins[0] = skin->skin;
        c->textureData[0] = shared.data();
        c->textures.infoSize[0] = uint32_t(shared.size());
        CharacterTex_LoadTextureInfo(c, c->skins, 1, 0, 0, nullptr, 1);
    }
    for (TCharacter* c : {a.c, b.c}) {
        const TX_STextureGroup& g = c->textures.groups[0];
        const std::vector<std::string> names = Names(g);
        const auto shirt = std::find(names.begin(), names.end(), std::string("shirt"));
        ASSERT_NE(shirt, names.end());
        const int16_t ci = int16_t(g.textures[shirt - names.begin()].clutIndex);
        ASSERT_GE(ci, 0);
        EXPECT_EQ(uint32_t(g.cluts[ci].offset), 0x1234u);
        EXPECT_EQ(uint32_t(g.cluts[ci].entryCount), 16u);
        EXPECT_EQ(int32_t(g.cluts[ci].format), 1);
        EXPECT_EQ(uint32_t(g.textures[ci].width), 8u);  // the texture records too
    }
}

TEST_F(CharacterTexTest, ALoadMovesTheRequestedSelectionThroughEveryBufferIntoForce) {
    LoadedSkin skin(skinw::GolferSkin());
    HostCharacter ch;
    std::vector<uint8_t> block;
    // The striped shirt is the golfer's texture state (every buffer) when its records are built.
    const int32_t shirt = SkinPart_GetTextureByHash(skin.skin, Hash("Shirt"));
    SkinPart_SetTextureState(skin.skin, shirt, 2, 0);
    Dress(ch.c, skin, block, 0);
    CharacterTex_GiveFreeSlots(ch.c);
    ASSERT_NE(CharacterTex_CurrentGroup(ch.c), nullptr);
    // The cap is requested (buffer 3 only).
    SkinPart_EnableApplyStateChanges(0);
    const int32_t hat = SkinPart_GetPartByHash(skin.skin, Hash("hat"));
    SkinPart_SetPartState(skin.skin, hat, 1);
    SkinPart_EnableApplyStateChanges(1);
    EXPECT_EQ(skin->partStates[0][hat].state, 0);
    skin->flags &= ~kSkinRebuildUsed;

    Character_AddTextureLoadRequest(ch.c, &Character_BeginLoadTexturesCallbackIG, &Character_EndLoadTexturesCallbackIG);
    EXPECT_EQ(gCharTexLoader.character, ch.c);
    Drain();
    for (int b = 0; b < 4; ++b) EXPECT_EQ(skin->partStates[b][hat].state, 1) << b;
    EXPECT_TRUE(skin->flags & kSkinRebuildUsed);
    EXPECT_EQ(ch->textures.ready, 1);
    EXPECT_EQ(gCharTexLoader.character, nullptr);
    EXPECT_TRUE(Holds(ch.c, "stripe"));
    EXPECT_TRUE(Holds(ch.c, "hair"));
    EXPECT_FALSE(Holds(ch.c, "shirt"));
    EXPECT_FALSE(Holds(ch.c, "unused"));
    // The data came from the file: "skin" (no tint) is the first 32-byte piece.
    auto* data = static_cast<uint8_t*>(DynTexGroup_GetTextureData(CharacterTex_CurrentGroup(ch.c), Id("skin"), 0));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data[0], 1);
}

TEST_F(CharacterTexTest, ThreeOrMorePlayersShareTwoGroupsAndTwoDoNot) {
    LoadedSkin s0(skinw::GolferSkin()), s1(skinw::GolferSkin()), s2(skinw::GolferSkin());
    HostCharacter a, b, c;
    std::vector<uint8_t> ba, bb, bc;
    Dress(a.c, s0, ba, 0);
    Dress(b.c, s1, bb, 1);
    Dress(c.c, s2, bc, 2);

    // Two players: nothing is taken or loaded.
    gg.numberOfPlayers = 2;
    CharacterTex_GiveFreeSlots(a.c);
    a->textures.ready = 1;
    CharacterTex_PrepareForRendering(1);
    EXPECT_GE(a->textures.sharedSlots[0], 0);
    EXPECT_LT(b->textures.sharedSlots[0], 0);
    CharacterTex_TextureLoader();
    EXPECT_EQ(gCharDynTex->State(), kDynTexIdle);

    // Three players: the golfer about to be drawn takes the slot back from the one that held it.
    gg.numberOfPlayers = 3;
    CharacterTex_PrepareForRendering(1);
    EXPECT_LT(a->textures.sharedSlots[0], 0);
    EXPECT_TRUE(a->flags & kCharacterTexturesMissing);
    EXPECT_EQ(a->textures.ready, 0);
    EXPECT_GE(b->textures.sharedSlots[0], 0);
    EXPECT_EQ(b->textures.ready, 1);
    EXPECT_TRUE(Holds(b.c, "skin"));
    EXPECT_FALSE(b->flags & kCharacterTexturesMissing);
    // The third golfer takes the other group; the second keeps its own until it is someone else's turn.
    CharacterTex_PrepareForRendering(2);
    EXPECT_GE(c->textures.sharedSlots[0], 0);
    EXPECT_LT(b->textures.sharedSlots[0], 0);
    EXPECT_TRUE(b->flags & kCharacterTexturesMissing);
    int32_t busy = 0;
    for (int32_t k = 0; k < gCharTexLoader.numSlots; ++k) busy += gCharTexLoader.slots[k].busy;
    EXPECT_EQ(busy, 1);
}

// A golfer who plays soon loads its textures ahead of its turn into a free shared group, only with three
// or more players and only when they are not loaded and not already loading.
TEST_F(CharacterTexTest, AGolferWhoPlaysSoonLoadsAheadIntoAFreeGroup) {
    LoadedSkin s0(skinw::GolferSkin()), s1(skinw::GolferSkin());
    HostCharacter a, b;
    std::vector<uint8_t> ba, bb;
    Dress(a.c, s0, ba, 0);
    Dress(b.c, s1, bb, 1);

    gg.numberOfPlayers = 2;
    CharacterTex_LoadAhead(b.c);
    EXPECT_LT(b->textures.sharedSlots[0], 0) << "two players keep their own groups";
    EXPECT_EQ(gCharTexLoader.character, nullptr);

    gg.numberOfPlayers = 3;
    CharacterTex_LoadAhead(b.c);
    EXPECT_GE(b->textures.sharedSlots[0], 0);
    EXPECT_EQ(gCharTexLoader.character, b.c);
    CharacterTex_LoadAhead(b.c);  // already loading: no second request
    Drain();
    EXPECT_EQ(b->textures.ready, 1);
    EXPECT_TRUE(Holds(b.c, "skin"));
    const int8_t slot = b->textures.sharedSlots[0];
    CharacterTex_LoadAhead(b.c);  // loaded: nothing more
    EXPECT_EQ(b->textures.sharedSlots[0], slot);
    EXPECT_EQ(gCharTexLoader.character, nullptr);
    CharacterTex_TakeSlotsBack(b.c);
}

TEST_F(CharacterTexTest, AFrontEndSwapReloadsOnlyThePartThatChanged) {
    gg.mode = 3;
    LoadedSkin skin(skinw::GolferSkin());
    HostCharacter ch;
    std::vector<uint8_t> block;
    ch->textures.numDynGroups = 2;
    DynTexGroupT* g0 = gCharDynTex->Create(32, 1 << 14, 0, 64, 4);
    DynTexGroupT* g1 = gCharDynTex->Create(32, 1 << 14, 0, 64, 4);
    ch->textures.dynGroups[0] = g0;
    ch->textures.dynGroups[1] = g1;
    Dress(ch.c, skin, block, 0);
    Character_AddTextureLoadRequest(ch.c, &Character_BeginLoadTexturesCallbackFE, &Character_EndLoadTexturesCallbackFE);
    Drain();
    EXPECT_TRUE(FE_gCharRenderMgr->appearanceChanged);
    EXPECT_TRUE(gCharDynTex->Has(g0, Id("shirt")));
    EXPECT_TRUE(gCharDynTex->Has(g0, Id("hair")));

    SkinPart_EnableApplyStateChanges(0);
    const int32_t shirt = SkinPart_GetTextureByHash(skin.skin, Hash("Shirt"));
    SkinPart_SetTextureState(skin.skin, shirt, 2, 0);
    SkinPart_EnableApplyStateChanges(1);
    Character_AddTextureLoadRequest(ch.c, &Character_BeginSwapTexturesCallbackFE, &Character_EndSwapTexturesCallbackFE);
    Drain();
    // Only the new shirt was read; the hair came across with the copy.
    EXPECT_EQ(gCharDynTex->LoadListCount(), 1);
    EXPECT_EQ(ch->textures.currentGroup, 1);
    EXPECT_TRUE(gCharDynTex->Has(g1, Id("stripe")));
    EXPECT_TRUE(gCharDynTex->Has(g1, Id("hair")));
    EXPECT_FALSE(gCharDynTex->Has(g1, Id("shirt")));
    EXPECT_EQ(skin->textureStates[0][shirt].state, 2);
    EXPECT_EQ(skin->refresh[0], 1);
    EXPECT_EQ(skin->refresh[1], 1);
    EXPECT_EQ(FE_gCharRenderMgr->textureSwapState, 0);
    EXPECT_FALSE(FE_gCharRenderMgr->texturesAvailable);
    CharacterTex_FreeTextureInfo(ch.c, 0);
    gCharDynTex->Free(g0);
    gCharDynTex->Free(g1);
}

TEST_F(CharacterTexTest, AFrontEndSwapTheViewerDelaysWaitsForItsExecution) {
    gg.mode = 3;
    LoadedSkin skin(skinw::GolferSkin());
    HostCharacter ch;
    std::vector<uint8_t> block;
    ch->textures.numDynGroups = 2;
    DynTexGroupT* g0 = gCharDynTex->Create(32, 1 << 14, 0, 64, 4);
    DynTexGroupT* g1 = gCharDynTex->Create(32, 1 << 14, 0, 64, 4);
    ch->textures.dynGroups[0] = g0;
    ch->textures.dynGroups[1] = g1;
    Dress(ch.c, skin, block, 0);
    FE_gCharRenderMgr->showFade = 1;
    Character_AddTextureLoadRequest(ch.c, &Character_BeginSwapTexturesCallbackFE, &Character_EndSwapTexturesCallbackFE);
    Drain();
    EXPECT_EQ(ch->textures.currentGroup, 0);
    EXPECT_EQ(FE_gCharRenderMgr->textureSwapState, 2);
    EXPECT_TRUE(FE_gCharRenderMgr->texturesAvailable);
    Character_ExecuteTextureSwapFE(ch.c);
    EXPECT_EQ(ch->textures.currentGroup, 1);
    EXPECT_EQ(FE_gCharRenderMgr->textureSwapState, 0);
    Character_ExecuteTextureSwapFE(ch.c);  // nothing available: nothing flips
    EXPECT_EQ(ch->textures.currentGroup, 1);
    CharacterTex_FreeTextureInfo(ch.c, 0);
    gCharDynTex->Free(g0);
    gCharDynTex->Free(g1);
}

TEST_F(CharacterTexTest, OnlyTheLogoTheProfileHoldsIsPatchedIn) {
    DynTexGroupT* g = gCharDynTex->Create(8, 1 << 16, 0, 256, 4);
    Source src;
    src.Add(Tex("_usrtextr0", kC8, 64, 64, {0}, 0));
    src.Add(Tex("_usrtextr3", kC8, 64, 64, {0}, 0));
    src.Add(Tex("_usrtextr", kC8, 64, 64, {0}, 0));
    src.Add(Tex("_usrtextr01", kC8, 128, 128, {0}, 0));  // logo 1 past the one held
    txgw::Clut clut;
    clut.entryCount = 256;
    clut.format = 2;
    src.AddClut(clut);
    for (int i = 0; i < 4; ++i) ASSERT_GE(gCharDynTex->AddTexture(g, &src.textures[size_t(i)], &src.cluts[0], nullptr, nullptr, nullptr, 0), 0);
    auto crap = std::make_unique<CrAPInfo_t>();
    // The profile's logo block lives in game memory (the record holds its 32-bit address).
    auto* logo = static_cast<CrAPLogoBlock_t*>(Anim_Alloc(sizeof(CrAPLogoBlock_t)));
    for (int i = 0; i < CrAPLogoBlock_t::kPixels; ++i) logo->pixels[i] = uint8_t(i * 7);
    logo->shape = 0;
    crap->logo = logo;
    // The texture takes the logo in the 8-bit texel tiles.
    std::vector<char> tiled(CrAPLogoBlock_t::kPixels);
    FE_LogoCopyTex8(tiled.data(), reinterpret_cast<char*>(logo->pixels), 1, 64, 64);
    sApplyUserLogos(nullptr, g, crap.get());
    auto* p0 = static_cast<uint8_t*>(DynTexGroup_GetTextureData(g, Id("_usrtextr0"), 0));
    auto* p3 = static_cast<uint8_t*>(DynTexGroup_GetTextureData(g, Id("_usrtextr3"), 0));
    ASSERT_NE(p0, nullptr);
    ASSERT_NE(p3, nullptr);
    EXPECT_EQ(std::memcmp(p0, tiled.data(), CrAPLogoBlock_t::kPixels), 0);
    EXPECT_NE(std::memcmp(p3, logo->pixels, 64), 0);
    EXPECT_TRUE(diag.contains("\"_usrtextr3\" names logo 3"));
    EXPECT_TRUE(diag.contains("\"_usrtextr\" names no logo number"));
    EXPECT_TRUE(diag.contains("\"_usrtextr01\" names logo 1"));
    gCharDynTex->Free(g);
    Anim_Free(logo);
}

TEST_F(CharacterTexTest, ASecondFaceChunkForAnOccupiedSlotIsReleased) {
    auto chunk = [](uint32_t subId) {
        auto* r = static_cast<TStreamData*>(Anim_Alloc(sizeof(TStreamData)));
        std::memset(static_cast<void*>(r), 0, sizeof *r);
        r->subId = subId;
        return r;
    };
    TStreamData* first = chunk(24);
    TStreamData* other = chunk(23);
    CharacterTex_vFaceCallback(first);
    CharacterTex_vFaceCallback(other);
    EXPECT_EQ(gCharacterFaceTextures[0], first);
    EXPECT_EQ(gCharacterFaceTextures[1], other);
    CharacterTex_vFaceCallback(chunk(24));  // released: the sanitizers see it freed
    EXPECT_EQ(gCharacterFaceTextures[0], first);
    TStreamData* kept = chunk(24);
    CharacterTex_SetCharacterFaceTexture(kept);  // fills only an empty slot; the caller keeps it
    EXPECT_EQ(gCharacterFaceTextures[0], first);
    Anim_Free(kept);
    Anim_Free(first);
    Anim_Free(other);
    gCharacterFaceTextures[0] = gCharacterFaceTextures[1] = nullptr;
}

}  // namespace
