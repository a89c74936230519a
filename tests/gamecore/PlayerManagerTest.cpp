// The player manager: the fixed character blocks and their allocation overrides, creating players,
// the animation file names and the chunk check of the in-game stream.
#include "career/UserInfo.h"
#include "character/Character.h"
#include "core/CircularBuffer.h"
#include "tests/anim/AnimFixture.h"
#include "character/CharacterTex.h"
#include "tools/writers/CharacterWriter.h"
#include "tools/writers/SkinWriter.h"
#include "tests/gamecore/GameCoreFixture.h"
#include "tests/support/DiagCapture.h"

namespace {

using PlayerManagerTest = GameCoreTest;

TEST_F(PlayerManagerTest, BumpAllocationStaysInsideTheCurrentBlock) {
    EXPECT_EQ(GamePlayerManager::mCurLoadCharIndex, -1);
    EXPECT_EQ(GamePlayerManager::Character_MemAlloc_Fixed(16, 0), nullptr);  // no current block
    GamePlayerManager::ResetFixedCharMem(1);
    uint8_t* start = GamePlayerManager::mMemBlocks[1];
    ASSERT_NE(start, nullptr);
    auto* a = static_cast<uint8_t*>(GamePlayerManager::Character_MemAlloc_Fixed(3, 0));
    auto* b = static_cast<uint8_t*>(GamePlayerManager::Character_MemAlloc_Fixed(8, 64));
    EXPECT_EQ(a, start);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 64, 0u);
    EXPECT_GT(b, a);
    EXPECT_EQ(GamePlayerManager::Character_MemAlloc_Fixed(kPlayerBlockSize, 16), nullptr);
    EXPECT_TRUE(GamePlayerManager::IsFixedCharMem(start + kPlayerBlockSize));  // the end address counts
    EXPECT_FALSE(GamePlayerManager::IsFixedCharMem(start + kPlayerBlockSize + 1));

    // A duplicate copies the source's whole allocation into the block.
    auto* source = static_cast<uint8_t*>(gGolfAllocator.Alloc(40, QV::TagValuePair(QV::kTagAlignment, 16)));
    for (int i = 0; i < 40; ++i) source[i] = static_cast<uint8_t>(i);
    auto* copy = static_cast<uint8_t*>(Character_DuplicateMemory(source, 0));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(GamePlayerManager::IsFixedCharMem(copy));
    EXPECT_EQ(std::memcmp(copy, source, 40), 0);
    EXPECT_EQ(Character_DuplicateMemory(nullptr, 0), nullptr);
    // With the block full there is no room for it.
    GamePlayerManager::mMemPtrs[1] = start + kPlayerBlockSize - 8;
    EXPECT_EQ(Character_DuplicateMemory(source, 0), nullptr);
    gGolfAllocator.Free(source, 0);
    GamePlayerManager::ResetFixedCharMem(-1);
}

TEST_F(PlayerManagerTest, AFullPlayerBlockSpillsIntoTheClubsBlockOnlyInTempMode) {
    GamePlayerManager::ResetFixedCharMem(0);
    GamePlayerManager::mMemPtrs[0] = GamePlayerManager::mMemBlocks[0] + kPlayerBlockSize - 32;
    EXPECT_EQ(GamePlayerManager::AllocFromCharFixedMem(64, 0, 1, 16), nullptr);  // spilling not allowed

    AllocOverrideFunc previous = GamePlayerManager::BeginTempBlockAllocMode(2, 0);
    GamePlayerManager::ResetFixedCharMem(kClubsBlock);
    GamePlayerManager::SetCurFixedCharIndex(2);
    GamePlayerManager::mMemPtrs[2] = GamePlayerManager::mMemBlocks[2] + kPlayerBlockSize - 32;
    void* spilled = GamePlayerManager::AllocFromCharFixedMem(64, 0, 1, 16);
    ASSERT_NE(spilled, nullptr);
    EXPECT_EQ(spilled, GamePlayerManager::mMemBlocks[kClubsBlock]);
    EXPECT_EQ(GamePlayerManager::mCurMemChar, 2);  // the current block is restored
    // A full clubs block gives null.
    GamePlayerManager::mMemPtrs[kClubsBlock] =
        GamePlayerManager::mMemBlocks[kClubsBlock] + kClubsBlockSize - 16;
    EXPECT_EQ(GamePlayerManager::AllocFromCharFixedMem(64, 0, 1, 16), nullptr);
    GamePlayerManager::EndTempBlockAllocMode(previous);
    EXPECT_EQ(GamePlayerManager::mCurMemChar, -1);
    EXPECT_EQ(GamePlayerManager::mCanUseClubBlockMem, 0);

    // The temporary load pool takes from the clubs block through the allocator.
    GamePlayerManager::ResetFixedCharMem(kClubsBlock);
    void* pooled = GamePlayerManager::AllocateFromTempLoadPool(100, 32);
    EXPECT_TRUE(GamePlayerManager::IsFixedCharMem(pooled));
    EXPECT_EQ(GamePlayerManager::mCurMemChar, -1);
}

TEST_F(PlayerManagerTest, CreateAllBuildsCreatedGolfersFromTheProfiles) {
    gg.numberOfPlayers = 2;
    gg.golfer[0] = 61;
    gg.golfer[1] = 5;
    gg.controller[1] = kCtrlComputer;
    UserInfo* user = GetUserInfo(0);
    roster::Golfer created;
    created.model = 23;
    created.display[0] = 120;  // clamped to 100
    created.playing[1] = -5;   // clamped to 0
    const std::vector<uint8_t> record = roster::BuildGolferRecord(created);
    std::memcpy(static_cast<void*>(&user->mGolferData), record.data(), record.size());
    std::memset(user->GetCrAPInfo()->name, 'Z', 32);  // its 32nd byte is cleared first
    user->mSwitchSticksChoice1 = 0;
    const bool wasVerbose = Diag_IsVerbose();
    Diag_SetVerbose(true);
    DiagCapture diag;
    // A round creates its players at its opening and again as the first hole loads them (no character
    // yet): the created golfer's round line is written once.
    GamePlayerMgr()->CreateAll();
    GamePlayerMgr()->CreateAll();
    auto roundLines = [&diag] {
        int n = 0;
        for (const std::string& line : diag.lines()) n += line.rfind("round player 0 golfer 61 ", 0) == 0;
        return n;
    };
    EXPECT_EQ(roundLines(), 1);
    EXPECT_EQ(GamePlayerMgr()->GetNumPlayers(), 2);
    EXPECT_EQ(std::string(GolferStats::sRoster[61].lastName), std::string(31, 'Z'));
    EXPECT_EQ(GetGamePlayer(0)->shot.displayAttr[0], 100);
    EXPECT_EQ(GetGamePlayer(0)->shot.playingAttr[1], 0);
    EXPECT_EQ(GetGamePlayer(0)->createdThisGame, 1);
    EXPECT_EQ(GetGamePlayer(1)->shot.leftSwingStick, 1);  // computer players get 1 and 1
    EXPECT_EQ(GamePlayerMgr()->GetHumanPlayerCount(), 1);

    GamePlayerMgr()->DeleteAll();
    EXPECT_EQ(GamePlayerMgr()->GetNumPlayers(), 0);
    EXPECT_EQ(GamePlayerManager::mMemBlocks[0], nullptr);
    // The next round writes it again.
    GamePlayerMgr()->CreateAll();
    EXPECT_EQ(roundLines(), 2);
    GamePlayerMgr()->DeleteAll();
    Diag_SetVerbose(wasVerbose);
    ResetProfile(0);
    GolferStats::sRoster[61] = GolferData_t{};
}

TEST_F(PlayerManagerTest, AnimationFilesAndTheInGameChunkCheck) {
    gg.golfer[0] = 45;
    gg.golfer[1] = 12;
    GetGamePlayer(1)->golfer.modelId = 8;
    char name[64];
    GamePlayerMgr()->GetSALFileNameFromPlayerNum(0, name, sizeof name);
    EXPECT_STREQ(name, "data/Char/FanSal/06sal.gcb");
    GamePlayerMgr()->GetSALFileNameFromPlayerNum(1, name, sizeof name);
    EXPECT_STREQ(name, "data/Char/ChrSal/09sal.gcb");
    GamePlayerManager::GetModelFileName(23, name, sizeof name);
    EXPECT_STREQ(name, "data/Char/Chars/24char.gcb");

    Kesto3DChunkHdrS header{};
    struct Case {
        const char* id;
        int32_t mode;
        bool loaded;
    } cases[] = {{"CRPS", 10, true},  {"BLNF", 4, true},   {"CR_V", 4, true},
                 {"CR_V", 10, false}, {"CRAB", 10, false}, {"TXGR", 4, false}};
    for (const Case& c : cases) {
        gg.mode = c.mode;
        header.chunkId = UIDConvertFromString(c.id);
        EXPECT_EQ(GamePlayerManager::CheckStreamCallback(&header), c.loaded) << c.id << " " << c.mode;
    }
    gg.mode = 0;
}

TEST_F(PlayerManagerTest, PerHoleLoadingOffDoesNothing) {
    GamePlayerManager::mLoadPlayersPerHole = 0;
    GamePlayerMgr()->LoadHolePlayers();
    GamePlayerMgr()->UnloadHoleCharacters();
    for (uint8_t* block : GamePlayerManager::mMemBlocks) EXPECT_EQ(block, nullptr);
}

// The animation pools are made once, before the fixture measures the arenas.
class PlayerManagerGolferTest : public GameCoreTest {
protected:
    void SetUp() override {
        AnimSetUpOnce();
        GameCoreTest::SetUp();
    }
};

TEST_F(PlayerManagerGolferTest, BurnedCharactersStayUntilTheirProfileChanges) {
    gg.numberOfPlayers = 2;
    gg.mode = 6;
    GamePlayerMgr()->CreateAll();
    GamePlayerManager::mLoadPlayersPerHole = 1;
    // The body model: a writer-made golfer, as the stream loader hands it over.
    TStreamData* body = MakeChunk(FourCC("CHR "), charw::WriteCharacter(charw::Golfer(0)));
    body->subId = 23;
    for (int p = 0; p < 2; ++p) {
        GamePlayer& player = *GetGamePlayer(p);
        gsiNumCharacters = p + 1;
        player.character = Character_LoadFromStream(nullptr, body, p);
        ASSERT_NE(player.character, nullptr);
        EXPECT_EQ(gspCharacter[p + 1], player.character);
        EXPECT_NE(player.character->flags & kCharacterAsleep, 0u);  // golfers sleep until prepared
        player.character->leftHanded = static_cast<uint8_t>(p + 1);
        player.newPlayer = 1;
        GamePlayerMgr()->BurnACharacter(p);
        EXPECT_TRUE(GamePlayerManager::IsFixedCharMem(player.character)) << p;
        EXPECT_EQ(player.GetIsLeftHanded(), p + 1);
        EXPECT_EQ(gspCharacter[p + 1], player.character);
        EXPECT_EQ(gsCharacterSelection[p].character, player.character);
    }
    EXPECT_EQ(GamePlayerManager::mCurMemChar, -1);
    EXPECT_NE(GetGamePlayer(0)->character->skeleton, nullptr);
    EXPECT_TRUE(GamePlayerManager::IsFixedCharMem(GetGamePlayer(0)->character->skeleton));
    // The baked golfer's texture sets are its own skins (the loaded golfer's are gone).
    EXPECT_EQ(GetGamePlayer(0)->character->textures.textureSets[0], GetGamePlayer(0)->character->skins[0]);
    gGolfAllocator.Free(body, 0);
    EXPECT_EQ(gsiNumCharacters, 3);

    // Profile 1's character changed: only that character goes when the hole closes.
    GetUserInfo(1)->characterChanged = 1;
    GamePlayerMgr()->UnloadHoleCharacters();
    EXPECT_NE(GetGamePlayer(0)->character, nullptr);
    EXPECT_EQ(GetGamePlayer(1)->character, nullptr);
    EXPECT_EQ(gspCharacter[2], nullptr);
    EXPECT_EQ(gsiNumCharacters, 2);
    EXPECT_EQ(GetUserInfo(1)->characterChanged, 0);

    GamePlayerManager::mLoadPlayersPerHole = 0;
    GamePlayerMgr()->DeleteAll();
    EXPECT_EQ(GetGamePlayer(0)->character, nullptr);
    EXPECT_EQ(gspCharacter[1], nullptr);
    gsiNumCharacters = 0;
    gg.mode = 0;
}

// A baked golfer's texture sets are its own: records copied into its block and its own group headers as
// their load sources. The loaded golfer's records lie in the clubs block, which the hole's loading resets
// and fills with clubs, and its group headers are freed with it; a set still reading them loaded garbage.
TEST_F(PlayerManagerGolferTest, ABakedGolfersTextureSetsAreItsOwn) {
    gg.numberOfPlayers = 1;
    gg.mode = 6;
    GamePlayerMgr()->CreateAll();
    GamePlayerManager::mLoadPlayersPerHole = 1;
    charw::Character golfer = charw::Golfer(0);
    const std::vector<uint8_t> info = skinw::GolferTextures().info;
    const uint32_t t = uint32_t(info[0]) | uint32_t(info[1]) << 8 | uint32_t(info[2]) << 16 | uint32_t(info[3]) << 24;
    golfer.texture.assign(info.begin() + 8, info.begin() + 8 + t);
    golfer.palette.assign(info.begin() + 8 + t, info.end());
    TStreamData* body = MakeChunk(FourCC("CHR "), charw::WriteCharacter(golfer));
    body->subId = 23;
    GamePlayerManager::ResetFixedCharMem(kClubsBlock);  // as the hole's loading does before the golfers
    GamePlayer& player = *GetGamePlayer(0);
    gsiNumCharacters = 1;
    player.character = Character_LoadFromStream(nullptr, body, 0);
    ASSERT_NE(player.character, nullptr);
    // The writer's golfer is a body without a head: its body set's information loads here as a head's
    // does while a golfer with a head model loads.
    CharacterTex_LoadTextureInfo(player.character, player.character->skins, kCharacterSkins, 0, 1, nullptr, 1);
    // The sets whose texture information loaded, with their texture names.
    std::vector<std::pair<int, std::vector<std::string>>> loaded;
    for (int s = 0; s < kCharTexSets; ++s) {
        const TCharacterTexSet& set = player.character->textures.sets[s];
        if (!set.load.source) continue;
        std::vector<std::string> names;
        for (int i = 0; i < set.load.source->textureCount; ++i) {
            char n[17];
            set.load.source->textures[i].id.ToString(n, 17);
            names.push_back(n);
        }
        loaded.push_back({s, names});
    }
    ASSERT_FALSE(loaded.empty()) << "the writer's golfer has no texture records";
    player.newPlayer = 1;
    GamePlayerMgr()->BurnACharacter(0);
    TCharacter* baked = player.character;
    ASSERT_TRUE(GamePlayerManager::IsFixedCharMem(baked));
    // The clubs block is reset and filled, as the clubs stream does next.
    std::memset(GamePlayerManager::mMemBlocks[kClubsBlock], 0x11, kClubsBlockSize);
    const uint8_t* own = GamePlayerManager::mMemBlocks[0];
    for (const auto& [s, names] : loaded) {
        const TCharacterTexSet& set = baked->textures.sets[s];
        ASSERT_EQ(set.load.source, &baked->textures.groups[s]) << s;
        ASSERT_EQ(set.load.source->textureCount, int(names.size())) << s;
        const auto* rec = reinterpret_cast<const uint8_t*>(set.load.source->textures);
        EXPECT_TRUE(rec >= own && rec < own + kPlayerBlockSize) << "set " << s << "'s records are not in the golfer's block";
        for (size_t i = 0; i < names.size(); ++i) {
            char n[17];
            set.load.source->textures[i].id.ToString(n, 17);
            EXPECT_EQ(n, names[i]) << s;
        }
    }
    gGolfAllocator.Free(body, 0);
    CharacterTex_FreeTextureInfo(baked, 0);
    GamePlayerManager::mLoadPlayersPerHole = 0;
    GamePlayerMgr()->DeleteAll();
    gsiNumCharacters = 0;
    gg.mode = 0;
}

}  // namespace
