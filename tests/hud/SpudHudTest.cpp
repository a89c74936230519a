// The special-statistic strip: which statistics a mode may show, their values over the holes played, the
// choice, and the strip's timing.
#include <gtest/gtest.h>

#include <cstring>

#include "career/GameModeDriver.h"
#include "game/CourseTable.h"
#include "game/GameModeBase.h"
#include "hud/GUI.h"
#include "hud/UISpudHud.h"
#include "tests/hud/HudFixture.h"
#include "tests/support/DiagCapture.h"

namespace {

// The fixture installs its own GameModeBase, with special moments enabled, in place of the game's
// current mode, and starts two players with cleared hole data on a round where every hole is
// selected. Tests write strokes by hand, move the current hole with AtHole, and query the GUI
// functions for usability, values or permission to show. The table of kinds already shown is
// global, so it is cleared on both sides of a test.
class SpudTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        mode_.SetGameData(GameMgr()->GetGameData());
        mode_.ResetVars();
        mode_.m_specialMeterMoments = 1;
        // Saved before the swap so TearDown can hand it back; otherwise the manager would keep
        // pointing at mode_, which is destroyed with the fixture.
        savedMode_ = GameMgr()->GetGameMode();
        GameMgr()->SetGameModeForTest(&mode_);
        std::memset(spudstatusedthishole, 0, sizeof spudstatusedthishole);
        GamePlayerMgr()->mNumPlayers = 2;
        IGameData* d = GameMgr()->GetGameData();
        for (int32_t i = 0; i < kRoundHoles; ++i) d->SetHoleAsSelected(i, 1);
        for (PlayerNumber_t p = 0; p < 2; ++p) GetGamePlayer(p)->ClearHoleData();
    }
    void TearDown() override {
        GameMgr()->SetGameModeForTest(savedMode_);
        std::memset(spudstatusedthishole, 0, sizeof spudstatusedthishole);
        HudTest::TearDown();
    }
    static void AtHole(int32_t index) { GameMgr()->GetGameData()->currentHoleIndex = index; }
    GameModeBase mode_;
    GameModeBase* savedMode_ = nullptr;
};

TEST_F(SpudTest, TheUsabilityTableByMode) {
    // Outside the tour: stroke play every kind but 11-13; the skills course adds 13; other modes none.
    for (int32_t s = 0; s < 15; ++s) {
        // Of the 15 kinds, mode 0 therefore allows 0 to 10 and 14, while mode 13 allows those and
        // 13.
        EXPECT_EQ(GUI_SPUDStatUsableByGameMode(0, s), s != 11 && s != 12 && s != 13) << s;
        EXPECT_EQ(GUI_SPUDStatUsableByGameMode(13, s), s != 11 && s != 12) << s;
        EXPECT_FALSE(GUI_SPUDStatUsableByGameMode(5, s)) << s;
    }
}

TEST_F(SpudTest, HoleCountsAndPercentagesOverTheHolesPlayed) {
    GamePlayer* gp = GetGamePlayer(0);
    AtHole(0);
    // Only holes before the current one count, so at index 0 there is nothing to divide by and the
    // result must be exactly zero.
    EXPECT_EQ(GUI_GetSPUDStat(0, 1), 0.0f) << "no hole played: no percentage";
    EXPECT_EQ(GUI_GetSPUDStat(0, 4), 0.0f);
    // Three holes played: a bogey, a double bogey and a par (pars from the course table).
    IGameData* d = GameMgr()->GetGameData();
    // Strokes are set relative to the table's pars, so the expected counts hold whatever course is
    // loaded.
    int32_t par[3];
    for (int32_t i = 0; i < 3; ++i) par[i] = GM_GetHolePar(d->roundCourse[i], d->roundHole[i]);
    gp->hole.strokes[0] = par[0] + 1;
    gp->hole.strokes[1] = par[1] + 2;
    gp->hole.strokes[2] = par[2];
    gp->holeFairwayHit[0] = 1;
    gp->hole.strokes[3] = par[2] + 1;  // the current hole does not count
    AtHole(3);
    // The hole at two over counts under kind 11 alone, so kind 10 means exactly one over par.
    EXPECT_EQ(GUI_GetSPUDStat(0, 10), 1.0f) << "bogeys";
    EXPECT_EQ(GUI_GetSPUDStat(0, 11), 1.0f) << "double bogeys or worse";
    EXPECT_EQ(GUI_GetSPUDStat(0, 6), 1.0f) << "pars";
    // One fairway hit in three finished holes gives 33.3; counting the current hole too would give
    // 25.
    EXPECT_NEAR(GUI_GetSPUDStat(0, 1), 100.0f / 3.0f, 1e-4f);
    // The strokes stay recorded, yet deselecting the hole alone takes the double bogey count from
    // 1 to 0.
    d->SetHoleAsSelected(1, 0);
    EXPECT_EQ(GUI_GetSPUDStat(0, 11), 0.0f) << "an unselected hole was not played";
}

TEST_F(SpudTest, ShownOnlyOncePerHoleAndKindFifteenMarksNothing) {
    DiagCapture diag;
    GUI_RegisterSpecialHUDStat(10);
    EXPECT_EQ(spudstatusedthishole[10], 1);
    GUI_RegisterSpecialHUDStat(12);
    EXPECT_EQ(spudstatusedthishole[12], 0) << "the leaderboard may come again";
    uint8_t guard[16] = {};
    // The copy is taken after kinds 10 and 12 were registered, so the comparison catches a mark
    // being cleared as well as one being added.
    std::memcpy(guard, spudstatusedthishole, 15);
    GUI_RegisterSpecialHUDStat(15);
    GUI_RegisterSpecialHUDStat(19);
    EXPECT_EQ(std::memcmp(guard, spudstatusedthishole, 15), 0);
    GUI_Init();
    EXPECT_EQ(spudstatusedthishole[10], 0) << "a new hole";
}

TEST_F(SpudTest, APlayoffShowsNoStatisticButABanner) {
    IGameData* d = GameMgr()->GetGameData();
    const uint8_t saved = d->playoffMode;
    d->playoffMode = 1;
    EXPECT_FALSE(GUI_CanTriggerSpecialHUD(10));
    EXPECT_TRUE(GUI_CanTriggerSpecialHUD(19));
    d->playoffMode = saved;
    // The playoff flag is restored first, so this refusal can only come from the mode's own
    // switch, which blocks even the banner kind that a playoff lets through.
    mode_.m_specialMeterMoments = 0;
    EXPECT_FALSE(GUI_CanTriggerSpecialHUD(19)) << "a mode without moments shows nothing";
}

}  // namespace
