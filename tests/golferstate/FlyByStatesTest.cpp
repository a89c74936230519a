// The fly-by and special states: the opening fly-by's skip and its end with fly-bys off, the hole-history
// marks, Inactivity leaving the state below it running, and the panel's first texts.
#include <gtest/gtest.h>

#include "ai/Event.h"
#include "golferstate/GolferStatesFlyBy.h"
#include "tests/golferstate/ShotRoadFixture.h"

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
        for (const auto& e : gFlowInterim.events) n += e.event == id;
        return n;
    }
    CameraChainLink links_[2] = {};
};

TEST_F(FlyByStatesTest, ASkipPressCountsFromTheTwelfthFrameOfTheFlyBy) {
    GOLFERSTATE_Push(GSTATE_INITIAL_FLY_BY, 0);
    FlyingRoute();
    gFlowInterim.events.clear();
    Buttons({0}, {0});
    Frame(12);  // frames 0 to 11: the press is ignored
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), GSTATE_INITIAL_FLY_BY);
    EXPECT_EQ(sFlybySkippedOnInit, 0);
    Frame();  // frame 12: the fly-by ends
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), GSTATE_WAIT);
    EXPECT_EQ(sFlybySkippedOnInit, 1);
    EXPECT_EQ(Count(EVENTID_FlyByEventDone), 1);
    EXPECT_EQ(road_.log.back(), "InitialFlyByDone 0");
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
    stick->mainX = stick->mainY = 128;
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
