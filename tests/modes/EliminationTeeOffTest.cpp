// The elimination tee-off: each team's current golfer reaches the game's records (the outfit number, the
// profile's golfer-changed byte that makes the per-hole reload swap the model, a created golfer's model
// bytes), and the profile's option bit 0x200 clears the team's byte.
#include <gtest/gtest.h>

#include "career/UserInfo.h"
#include "createplayer/CrAPInfo.h"
#include "game/GolferStats.h"
#include "modes/ElimLineupManager.h"
#include "character/Character.h"
#include "tests/anim/AnimFixture.h"
#include "tools/writers/CharacterWriter.h"
#include "tests/modes/ModesFixture.h"

namespace {

class EliminationTeeOff : public ModesTest {
protected:
    void SetUp() override {
        ModesTest::SetUp();
        Use(12, 2);
        s_ElimLineupManager.ResetLineup();
        for (PlayerNumber_t t = 0; t < 2; ++t) {
            s_ElimLineupManager.m_TeamBytes[t] = 1;
            gg.outfitNumber[t] = 0;
        }
    }
    void TearDown() override {
        s_ElimLineupManager.ResetLineup();
        for (PlayerNumber_t t = 0; t < 2; ++t) gg.outfitNumber[t] = 0;
        ModesTest::TearDown();
    }
    static void Entry(int team, int slot, Golfer_t golfer, int8_t variant) {
        ElimLineupEntry& e = s_ElimLineupManager.m_Lineup[team][slot];
        e.golfer = golfer;
        e.variant = variant;
        e.knockedOutHole = ElimLineupManager::kStillIn;
    }
    static uint8_t Changed(PlayerNumber_t t) {
        return GetUserInfo(static_cast<unsigned char>(t))->characterChanged;
    }
    static void ClearChanged() {
        for (unsigned char t = 0; t < 2; ++t) GetUserInfo(t)->characterChanged = 0;
    }
};

TEST_F(EliminationTeeOff, ANewGolferForATeamMarksItsProfileChangedAndWearsItsVariant) {
    Entry(0, 0, 3, 1);
    Entry(0, 1, 4, 0);
    Entry(1, 0, 5, 0);
    ClearChanged();
    s_ElimLineupManager.PrepareForTeeOff(1);
    EXPECT_EQ(Changed(0), 1) << "the first tee-off after a reset is a change";
    EXPECT_EQ(Changed(1), 1);
    EXPECT_EQ(gg.outfitNumber[0], 1);
    EXPECT_EQ(gg.outfitNumber[1], 0);

    ClearChanged();
    s_ElimLineupManager.PrepareForTeeOff(0);
    EXPECT_EQ(Changed(0), 0) << "the same golfers: no reload";
    EXPECT_EQ(Changed(1), 0);

    // Team 0's golfer is knocked out: the next one steps up, in his own variant.
    s_ElimLineupManager.m_Lineup[0][0].knockedOutHole = 0;
    s_ElimLineupManager.PrepareForTeeOff(0);
    EXPECT_EQ(Changed(0), 1);
    EXPECT_EQ(Changed(1), 0);
    EXPECT_EQ(gg.outfitNumber[0], 0);
}

// A created golfer plays as the round player's own created golfer, the model of its create-a-player
// gender: the roster record the players are built from carries it, after the players' creation too.
TEST_F(EliminationTeeOff, ACreatedGolferTakesTheModelOfItsGender) {
    GolferData_t* stats = GolferStats::GetGolferStats(61);
    ASSERT_NE(stats, nullptr);
    const GolferData_t savedStats = *stats;
    Entry(0, 0, 61, 0);
    Entry(1, 0, 5, 0);
    s_ElimLineupManager.PrepareForTeeOff(1);
    UserInfo* user = GetUserInfo(0);  // the round's profile of player 0
    CrAPInfo_t* crap = user->GetCrAPInfo();
    ASSERT_NE(crap, nullptr);
    const uint8_t savedGender = crap->gender;
    for (uint8_t gender : {1, 0}) {
        crap->gender = gender;
        s_ElimLineupManager.PrepareForTeeOff(0);
        const uint8_t model = gender == 0 ? 23 : 24;
        EXPECT_EQ(user->mGolferData.modelId, model) << int(gender);
        EXPECT_EQ(stats->modelId, model) << int(gender);
        EXPECT_EQ(GetGamePlayer(0)->golfer.modelId, model) << int(gender) << ": the player is built as it";
    }
    crap->gender = savedGender;
    *stats = savedStats;
}

TEST_F(EliminationTeeOff, TheProfilesNoCaddieTipsFlagClearsItsTeamsByte) {
    Entry(0, 0, 3, 0);
    Entry(1, 0, 5, 0);
    GetUserInfo(1)->SetUserFlag(USERFLAG_NO_CADDIE_TIPS, 1);
    s_ElimLineupManager.PrepareForTeeOff(0);
    EXPECT_EQ(s_ElimLineupManager.m_TeamBytes[0], 1);
    EXPECT_EQ(s_ElimLineupManager.m_TeamBytes[1], 0);
    GetUserInfo(1)->SetUserFlag(USERFLAG_NO_CADDIE_TIPS, 0);
}

// The animation pools are made once, before the fixture measures the arenas.
class EliminationReload : public EliminationTeeOff {
protected:
    void SetUp() override {
        AnimSetUpOnce();
        EliminationTeeOff::SetUp();
    }
};

// A knocked-out golfer's successor reaches the screen: closing the hole frees the team's loaded golfer
// (and only that team's), and the next hole builds the player as the new golfer.
TEST_F(EliminationReload, TheNextHoleLoadsTheSuccessorOfAKnockedOutGolfer) {
    Entry(0, 0, 3, 0);
    Entry(0, 1, 4, 0);
    Entry(1, 0, 5, 0);
    gg.mode = 6;
    s_ElimLineupManager.PrepareForTeeOff(1);
    ASSERT_EQ(GetGamePlayer(0)->golfer.golferIndex, 3);
    ASSERT_EQ(GetGamePlayer(1)->golfer.golferIndex, 5);
    // Both golfers loaded and baked, as the first hole's loading leaves them.
    GamePlayerManager::mLoadPlayersPerHole = 1;
    TStreamData* body = MakeChunk(FourCC("CHR "), charw::WriteCharacter(charw::Golfer(0)));
    body->subId = 23;
    for (PlayerNumber_t p = 0; p < 2; ++p) {
        GamePlayer& player = *GetGamePlayer(p);
        gsiNumCharacters = p + 1;
        player.character = Character_LoadFromStream(nullptr, body, p);
        ASSERT_NE(player.character, nullptr);
        player.newPlayer = 1;
        GamePlayerMgr()->BurnACharacter(p);
        player.newPlayer = 0;
    }
    gGolfAllocator.Free(body, 0);
    ClearChanged();

    // Team 1 wins the hole: team 0's golfer is knocked out and the next one tees off.
    s_ElimLineupManager.m_Lineup[0][0].knockedOutHole = 0;
    s_ElimLineupManager.PrepareForTeeOff(0);
    GamePlayerMgr()->UnloadHoleCharacters();
    EXPECT_EQ(GetGamePlayer(0)->character, nullptr) << "the old golfer's model goes with the hole";
    EXPECT_NE(GetGamePlayer(1)->character, nullptr) << "the other team's golfer stays";
    GamePlayerMgr()->CreateAll();
    EXPECT_EQ(GetGamePlayer(0)->golfer.golferIndex, 4) << "the next hole builds the successor";
    EXPECT_EQ(GetGamePlayer(1)->golfer.golferIndex, 5);

    GamePlayerManager::mLoadPlayersPerHole = 0;
    GamePlayerMgr()->DeleteAll();
    gsiNumCharacters = 0;
    gg.mode = 0;
}

}  // namespace
