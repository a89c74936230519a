// The speed-golf switches of the cut-away manager.
#include "tests/gamecore/GameCoreFixture.h"
#include "game/GameFlow.h"

namespace {

// Makes player 0 able to tap in (tap-in option and mode rule on, the putter, no terrain data) or not.
void SetTapIn(bool on) {
    GLOBALS_SetOptionFlag(OPTION_TAPINS, on ? 1 : 0);
    if (GameModeBase* mode = GameMgr()->GetGameMode()) mode->m_tapIns = 1;
    GetGamePlayer(0)->shot.club = 25;
    GetGamePlayer(0)->replayWord = 0;
}

TEST(Cutaway, SpeedPlayAndCancellingTheBallFlight) {
    if (!GameMgr()->GetGameMode()) GameMgr()->CreateGameMode(0);
    CutawayMgr& c = *Singleton<CutawayMgr>::GetSingletonPtr();
    EXPECT_EQ(c.UseSpecialCameras(), 1);
    EXPECT_EQ(c.GetFastballRate(), 3.0f);
    SetTapIn(false);
    GetGamePlayer(0)->presentationFlags = 0;

    c.CancelBallFlight(1, 0);  // not in speed play
    EXPECT_EQ(c.SkipAfterShot(), 0);

    c.SpeedPlay(1);
    EXPECT_EQ(c.SkipAfterShot(), 1);
    EXPECT_EQ(c.UseSpecialCameras(), 0);
    EXPECT_EQ(c.GetFastballRate(), 6.0f);
    SetTapIn(true);
    c.CancelBallFlight(1, 0);
    SetTapIn(false);
    GetGamePlayer(0)->presentationFlags = 8;
    c.CancelBallFlight(1, 0);
    GetGamePlayer(0)->presentationFlags = 0;
    c.SpeedPlay(0);
    EXPECT_EQ(c.SkipPreShot(), 0);  // neither request was taken

    c.SpeedPlay(1);
    c.CancelBallFlight(1, 0);
    c.SpeedPlay(0);  // clears the cut
    EXPECT_EQ(c.SkipFancyAnimations(), 0);
    EXPECT_EQ(c.UseSpecialCameras(), 1);

    c.SpeedPlay(1);
    c.CancelBallFlight(1, 0);
    c.SpeedPlay(1);  // does not clear it
    EXPECT_EQ(c.UseSpecialCameras(), 0);
    c.CancelBallFlight(0, 0);
    c.SpeedPlay(0);
    EXPECT_EQ(c.SkipAfterShot(), 0);
}

}  // namespace
