// The tour-rank condition: the player's place in a tour season's simulated field, in four bands; any
// other game counts as first place.
#include <cstring>

#include "ai/SitDev.h"
#include "tests/career/TourFixture.h"

class SitDevRank : public TourTest {
protected:
    void SetUp() override {
        TourTest::SetUp();
        LoadPlainCourses(1);
        game().SetCurrentCourse(0);
        Install(SmallTour(4));
        season->SetEventID(1);
        // A field of 30 after two rounds; entrant e finishes at place rank[e] (no ties): players 0-3 at
        // 3, 10, 11 and 26, the band edges.
        VkaTourSim_CurrentTournament_t* t = VkaTour_CurrentTournament(season);
        ASSERT_NE(t, nullptr);
        std::memset(static_cast<void*>(t), 0, sizeof *t);
        t->entrantCount = 30;
        t->winningEntrant = -1;
        int rank[30] = {3, 10, 11, 26};
        for (int e = 4, next = 1; e < 30; ++e, ++next) {
            while (next == 3 || next == 10 || next == 11 || next == 26) ++next;
            rank[e] = next;
        }
        for (int e = 0; e < kVkaMaxEntrants; ++e) t->entrants[e].SetGolferID(e < 30 ? e : kVkaUnusedGolfer);
        for (int e = 0; e < 30; ++e) {
            t->entrants[e].SetRoundScore(0, static_cast<uint8_t>(60 + rank[e]));
            t->entrants[e].SetRoundScore(1, 70);
        }
        std::memset(gVKA_Simulation->mHoleCards, 0, sizeof gVKA_Simulation->mHoleCards);
        gVKA_Simulation->mRankingsDirty = 1;
        season->SetRound(2);
    }
};

TEST_F(SitDevRank, ATourSeasonBandsThePlayersPlaceAndOtherGamesCountAsFirst) {
    const int32_t places[4] = {3, 10, 11, 26}, bands[4] = {0, 1, 2, 3};
    for (PlayerNumber_t p = 0; p < 4; ++p) {
        ASSERT_EQ(GM_VkaTourSim_GetScoreRankFromEntrantID(0, p), places[p]) << p;
        EXPECT_EQ(SitDev_GetVKARank(p), bands[p]) << p;
    }
    GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_QUICKPLAY);
    for (PlayerNumber_t p = 0; p < 4; ++p) EXPECT_EQ(SitDev_GetVKARank(p), 0) << p;
}

// The game-mode condition counts a tour season as mode 23, and as 0 while the season is at tour level 0.
TEST_F(SitDevRank, ATourSeasonIsModeTwentyThreeAboveTourLevelZero) {
    struct Case {
        int32_t level;
        int32_t value;
    } cases[] = {{2, 23}, {1, 23}, {0, 0}};
    for (const Case& k : cases) {
        season->SetCurrentVKALevel(k.level);
        SitDev_FillState(0, 1);
        EXPECT_EQ(SitDev_gScriptMgr.state[1], k.value) << "level " << k.level;
        EXPECT_EQ(SitDev_gScriptMgr.gameModeBit, SitDev_ModeBit(k.value)) << "level " << k.level;
    }
    GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_QUICKPLAY);
    season->SetCurrentVKALevel(2);
    SitDev_FillState(0, 1);
    EXPECT_EQ(SitDev_gScriptMgr.state[1], GameMgr()->DEPRECATED_GetGameModeID()) << "other games: the mode id";
}
