// The fly-by and special states: the opening fly-by's skip, its run in the self-running demo and its end
// with fly-bys off, the hole-history marks, Inactivity leaving the state below it running, the practice
// player's ball placement and the orbit view.
#include <gtest/gtest.h>

#include <vector>

#include "ai/Event.h"
#include "ai/SitDev.h"
#include "core/Locale.h"
#include "golferstate/GolferStatesFlyBy.h"
#include "hud/UICommentaryPopup.h"
#include "shot/Physics.h"
#include "shot/PlaceBall.h"
#include "tests/golferstate/ShotRoadFixture.h"
#include "tests/support/TerrainFixture.h"
#include "tools/writers/TerrainWriter.h"

namespace {

class FlyByStatesTest : public ShotRoadTest {
protected:
    void SetUp() override {
        ShotRoadTest::SetUp();
        sFlybySkippedOnInit = 0;
        gg.options.optionFlags &= ~2u;
        GOLFERSTATE_Set(GSTATE_WAIT, 0);
    }
    // Keeps the view's fly-by camera on a route with a further segment.
    void FlyingRoute() {
        CameraScriptSettings_t& s = gViewControllers[0].sCameraController.m_Settings;
        s.m_pCurLink = &links_[0];
        s.m_pNextLink = &links_[1];
    }
    int Count(int id) const {
        int n = 0;
        for (const auto& e : gFlowRecord.events) n += e.event == id;
        return n;
    }
    CameraChainLink links_[2] = {};
};

TEST_F(FlyByStatesTest, ASkipPressCountsFromTheTwelfthFrameOfTheHolesMainLoop) {
    gg.mainLoopStartFrame = GM_FrameCounter();
    GOLFERSTATE_Push(GSTATE_INITIAL_FLY_BY, 0);
    FlyingRoute();
    gFlowRecord.events.clear();
    Buttons({0}, {0});
    Frame(12);  // frames 0 to 11: the press is ignored
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), GSTATE_INITIAL_FLY_BY);
    EXPECT_EQ(sFlybySkippedOnInit, 0);
    Frame();  // frame 12: the fly-by ends
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), GSTATE_WAIT);
    EXPECT_EQ(sFlybySkippedOnInit, 1);
    EXPECT_EQ(Count(EVENTID_FlyByEventDone), 1);
    EXPECT_EQ(road_.log.back(), "InitialFlyByDone 0");

    // A fly-by that starts when the loop has already run 12 frames is skipped by its first press.
    GOLFERSTATE_Set(GSTATE_WAIT, 0);
    gg.mainLoopStartFrame = GM_FrameCounter() - 12;
    sFlybySkippedOnInit = 0;
    GOLFERSTATE_Push(GSTATE_INITIAL_FLY_BY, 0);
    FlyingRoute();
    Frame();
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), GSTATE_WAIT);
    EXPECT_EQ(sFlybySkippedOnInit, 1);
}

TEST_F(FlyByStatesTest, TheDemoFliesTheWholeRouteAndLeavesItsPressesToTheDemo) {
    gg.demo = 1;
    GOLFERSTATE_Push(GSTATE_INITIAL_FLY_BY, 0);
    FlyingRoute();
    gFlowRecord.events.clear();
    // A press in the demo belongs to the demo: even after the twelfth frame it neither skips nor ends the
    // fly-by, nor does the fly-by end while its route has a further segment.
    Buttons({0}, {0});
    Frame(30);
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), GSTATE_INITIAL_FLY_BY);
    EXPECT_EQ(sFlybySkippedOnInit, 0);
    Buttons({});
    Frame(30);
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), GSTATE_INITIAL_FLY_BY);
    EXPECT_EQ(Count(EVENTID_FlyByEventDone), 0);
    // The last segment flown: the fly-by ends by itself.
    gViewControllers[0].sCameraController.m_Settings.m_pNextLink = nullptr;
    Frame();
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), GSTATE_WAIT);
    EXPECT_EQ(Count(EVENTID_FlyByEventDone), 1);
    EXPECT_EQ(road_.log.back(), "InitialFlyByDone 0");
    gg.demo = 0;
}

TEST_F(FlyByStatesTest, TheOpeningFlyByTurnsTheOtherViewOffAndGivesItTheFlyBysFadeBack) {
    ASSERT_EQ(P(0).viewIndex, 0);
    xViewControllerData& mine = gViewControllers[0];
    xViewControllerData& other = gViewControllers[1];
    const uint8_t wasOn[2] = {mine.bActive, other.bActive};
    mine.bActive = other.bActive = 1;
    other.sCameraController.m_Settings.m_FadeColour[0] = 0.75f;
    other.eActivePlayer = 1;
    GOLFERSTATE_Push(GSTATE_INITIAL_FLY_BY, 0);
    EXPECT_EQ(other.bActive, 0);
    EXPECT_EQ(mine.bActive, 1);
    FlyingRoute();
    Frame(3);
    mine.sCameraController.m_Settings.m_pNextLink = nullptr;
    Frame();
    ASSERT_EQ(GOLFERSTATE_GetCurrentState(0), GSTATE_WAIT);
    EXPECT_EQ(other.bActive, 1);
    EXPECT_EQ(other.sCameraController.m_Settings.m_FadeColour[0], mine.sCameraController.m_Settings.m_FadeColour[0]);
    mine.bActive = wasOn[0];
    other.bActive = wasOn[1];
    other.eActivePlayer = 0;
}

// In language 1 both fly-bys wait for their written commentary through the view camera's popup byte (which
// also holds the route): the byte stays while the popup is up and clears when it closes, and the fly-by
// flies on.
TEST_F(FlyByStatesTest, InLanguageOneTheFlyBysWaitForTheirPopupThroughTheViewCamerasByte) {
    const int32_t savedLanguage = currentLanguage;
    currentLanguage = 1;
    CameraController_t& cc = gViewControllers[0].sCameraController;
    UICommentaryPopup& popup = UICommentaryPopup::Inst();

    // The opening fly-by: its camera opened the popup and holds the route.
    GOLFERSTATE_Push(GSTATE_INITIAL_FLY_BY, 0);
    FlyingRoute();
    popup.active = 1;
    cc.m_bFlyByHeld = 1;
    Frame(3);
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), GSTATE_INITIAL_FLY_BY);
    EXPECT_EQ(cc.m_bFlyByHeld, 1) << "held while the popup is up";
    popup.active = 0;
    Frame();
    EXPECT_EQ(cc.m_bFlyByHeld, 0) << "the route goes on once the popup has closed";
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), GSTATE_INITIAL_FLY_BY);

    // The mid-hole fly-by opens the popup itself, marking the camera's byte.
    GOLFERSTATE_Set(GSTATE_WAIT, 0);
    GOLFERSTATE_Push(GSTATE_MID_HOLE_FLY_BY, 0);
    FlyingRoute();
    cc.m_bFlyByHeld = 0;
    showLOCpopup = 1;
    sNumDelayedFlyBys = 1;
    Frame();
    EXPECT_TRUE(popup.IsPopupActive());
    EXPECT_EQ(cc.m_bFlyByHeld, 1);
    EXPECT_EQ(showLOCpopup, 0) << "shown once";
    Frame(2);
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), GSTATE_MID_HOLE_FLY_BY);
    // The popup's close button closes it here too (nothing else reads the popup's buttons); the fly-by
    // goes on.
    gInput.channels[0].padWord = Input_uiMap(static_cast<PadButtons_e>(45), 0);
    Frame();
    gInput.channels[0].padWord = 0;
    EXPECT_FALSE(popup.IsPopupActive());
    EXPECT_EQ(cc.m_bFlyByHeld, 0);
    Frame();
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), GSTATE_MID_HOLE_FLY_BY);

    UICommentaryPopup::Inst() = UICommentaryPopup{};
    sNumDelayedFlyBys = 0;
    currentLanguage = savedLanguage;
}

// In language 1 the fly-by camera holds its route while the written commentary is up; once the popup has
// closed, the fly-by lets the camera go on and plays the comment held back for it.
TEST_F(FlyByStatesTest, InLanguage1TheHeldFlyByPlaysItsDelayedCommentWhenThePopupHasClosed) {
    const int32_t language = currentLanguage;
    currentLanguage = LOCALE_LANGUAGE_1;
    GOLFERSTATE_Push(GSTATE_INITIAL_FLY_BY, 0);
    FlyingRoute();
    CameraController_t& cc = gViewControllers[0].sCameraController;
    cc.m_bFlyByHeld = 1;  // the camera opened the popup, which has since closed
    sDelayedFlyBy[0] = {nullptr, nullptr, 30, 40, 19};
    sNumDelayedFlyBys = 1;
    Frame();
    EXPECT_EQ(cc.m_bFlyByHeld, 0);
    EXPECT_EQ(SitDev_GetNumDelayedFlyBys(), 0) << "the held comment was played";
    EXPECT_EQ(sDelayedFlyBy[0].id, -1);
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), GSTATE_INITIAL_FLY_BY) << "the fly-by goes on";
    currentLanguage = language;
}

TEST_F(FlyByStatesTest, WithFlyBysOffBothFlyBysPopOnTheirFirstUpdate) {
    gg.options.optionFlags |= 2u;
    for (int state : {GSTATE_INITIAL_FLY_BY, GSTATE_MID_HOLE_FLY_BY}) {
        GOLFERSTATE_Push(static_cast<signed char>(state), 0);
        FlyingRoute();
        Frame();
        EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), GSTATE_WAIT) << state;
    }
}

TEST_F(FlyByStatesTest, InactivityEndsOnAPressOrAStickAndLeavesTheStateBelowRunning) {
    Controller_StickInfo* stick = Input_sGetStickInfo(P(0).shot.controller);
    ASSERT_NE(stick, nullptr);
    stick->mainX = stick->mainY = stick->subX = stick->subY = 128;
    GOLFERSTATE_Set(GSTATE_SWING, 0);
    GOLFERSTATE_Push(GSTATE_INACTIVITY, 0);
    stick->mainX = 160;  // inside the dead band
    Frame(3);
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), GSTATE_INACTIVITY);
    // A press and a stick movement in one frame pop Inactivity alone.
    stick->mainY = 20;
    Buttons({5});
    Frame();
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), GSTATE_SWING);
    EXPECT_EQ(GolferStateMachine[0].top, 0);
    EXPECT_EQ(GSI_CamMode(0), CAMMODE_SWING);  // the swing below gets its camera back
    stick->mainX = stick->mainY = 128;
}

TEST_F(FlyByStatesTest, TheOrbitViewChangesClubsAndGivesTheSwingBelowItsCameraBack) {
    GOLFERSTATE_Set(GSTATE_SWING, 0);
    GOLFERSTATE_Push(GSTATE_ELLIPSE_ORBIT, 0);
    EXPECT_EQ(GSI_CamMode(0), CAMMODE_ELLIPSEORBIT);
    gFlowRecord.events.clear();
    Buttons({9});
    Frame();
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), GSTATE_ELLIPSE_ORBIT);
    EXPECT_EQ(Count(13), 1);  // NextClub
    // Its own button has no pad bit in the control set, so it is left the way every overlay is.
    GOLFERSTATE_Pop(0);
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), GSTATE_SWING);
    EXPECT_EQ(GSI_CamMode(0), CAMMODE_SWING);
}

// Ball placement on a flat tee box of 100 x 100 yards round the origin.
class PlaceBallTest : public FlyByStatesTest {
protected:
    void SetUp() override {
        FlyByStatesTest::SetUp();
        terrain_fixture::SetMaterials(materials_, {{kMatClassTeebox, 1, 0.5f}});
        ASSERT_NE(terrain_fixture::Install(writers::WriteTgd(writers::MakeTgdGrid(
                      10, 10, -50.0f, -50.0f, 10.0f, std::vector<float>(121, 0.0f), std::vector<uint8_t>(100, 0)))),
                  nullptr);
        const float at[4] = {5.0f, 0.0f, 5.0f, 1.0f};
        ASSERT_EQ(Physics_InitBall(&P(0).shot.ball, at, 0, 0), 0);
        PlaceBall_ClearMomentums(0);
        GetGamePlayer(0)->validDrop = 0;
        PlaceBall_ResetPBNetwork();
        gg.pauseWord = 0;
    }
    void TearDown() override {
        gg.pauseWord = 0;
        PlaceBall_ClearMomentums(0);
        GetGamePlayer(0)->validDrop = 0;
        terrain_fixture::Release();
        terrain_fixture::ClearMaterials();
        FlyByStatesTest::TearDown();
    }
    std::vector<TGD_MaterialInfo> materials_;
};

TEST_F(PlaceBallTest, ADropOnlyWhereTheTargetIsLegalAndThenThePreShot) {
    // The target starts far outside the ground: the drop bit comes from where it was, so the first
    // request is refused and the player stays.
    P(0).bpTarget[0] = 900.0f;
    P(0).bpTarget[2] = 900.0f;
    GOLFERSTATE_Set(GSTATE_PLACE_BALL, 0);
    EXPECT_EQ(GSI_CamMode(0), CAMMODE_PLACEBALL);
    EXPECT_FLOAT_EQ(P(0).bpTarget[0], 5.0f);  // the target moved onto the ball
    EXPECT_FLOAT_EQ(P(0).bpTarget[2], 5.0f);
    EXPECT_EQ(GetGamePlayer(0)->validDrop, 0);
    Buttons({42});
    Frame();
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), GSTATE_PLACE_BALL);
    // That frame's steering found the target on the tee box; while the game is paused a request still
    // does nothing, and then it drops the ball there.
    EXPECT_EQ(GetGamePlayer(0)->validDrop, 1);
    gg.pauseWord = 1;
    Buttons({42});
    Frame();
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), GSTATE_PLACE_BALL);
    gg.pauseWord = 0;
    Buttons({42});
    Frame();
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), GSTATE_PRE_SHOT);
    EXPECT_NEAR(P(0).shot.ball.position[0], P(0).bpTarget[0], 1e-4f);
    EXPECT_NEAR(P(0).shot.startPosition[2], P(0).bpTarget[2], 1e-4f);
}

TEST(HoleHistoryMarks, MarksRiseInTensAndTheLastStopsAtNinety) {
    struct Case {
        int n;
        int totals[5];
        int marks[5];
    } cases[] = {
        {3, {100, 200, 300}, {30, 60, 90}},
        {5, {250, 260, 270, 280, 300}, {50, 60, 70, 80, 90}},
        {2, {0, 0}, {0, 10}},  // no distance yet: 0 % without dividing by zero
        {1, {150}, {90}},
    };
    for (const Case& c : cases) {
        int marks[5] = {};
        HoleHistory_ComputeMarks(c.n, c.totals, marks);
        for (int k = 0; k < c.n; ++k) EXPECT_EQ(marks[k], c.marks[k]) << c.n << " shot " << k;
    }
}

}  // namespace
