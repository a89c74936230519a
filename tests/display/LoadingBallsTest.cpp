// The loading balls: the estimate that paces them, the first ball at once, the missing ones filled in
// one a frame at the end of a load, and their places on a widescreen display.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "game/GamePlayerManager.h"
#include "game/GameState.h"
#include "hud/UILoadingScreen.h"
#include "tests/display/DisplayFixture.h"

namespace {

struct Drawn {
    int32_t ball;
    uint32_t frame;
    float left, right;
};
std::vector<Drawn> sDrawn;
void Record(int32_t ball, const float (*corners)[4]) {
    sDrawn.push_back({ball, gFrameIndex, corners[0][0], corners[1][0]});
}

class LoadingBalls : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        LS_InitBallTable();
        LS_LoadingBarMgr = {};
        sDrawn.clear();
        LS_gBallAddedHook = &Record;
        savedMode_ = gg.mode;
    }
    void TearDown() override {
        LS_gBallAddedHook = nullptr;
        gg.mode = savedMode_;
        GLOBALS_SetWidescreen(0);
        DisplayTest::TearDown();
    }
    static std::vector<int32_t> Balls() {
        std::vector<int32_t> out;
        for (const Drawn& d : sDrawn) out.push_back(d.ball);
        return out;
    }
    int32_t savedMode_ = 0;
};

TEST_F(LoadingBalls, TheEstimateGivesEachOfTheEightBallsAnEqualShareAndASecondStartChangesNothing) {
    gg.mode = GS_IG_SETUP;
    const int32_t players = GetGamePlayerCount();
    LS_InitLoadingBar(0.0f);
    EXPECT_FLOAT_EQ(LS_LoadingBarMgr.step, (3.1f + 4.83f * static_cast<float>(players)) * 0.125f);
    EXPECT_EQ(LS_LoadingBarMgr.threshold, LS_LoadingBarMgr.step);
    if (players == 1) {
        EXPECT_FLOAT_EQ(LS_LoadingBarMgr.step, 0.99125f);
    }
    LS_LoadingBarMgr.progress = 0.5f;
    LS_InitLoadingBar(4.0f);
    EXPECT_EQ(LS_LoadingBarMgr.progress, 0.5f) << "the bar is active: nothing restarts";
    // Outside a round the players do not count.
    LS_LoadingBarMgr = {};
    gg.mode = GS_FE_RUN;
    LS_InitLoadingBar(0.0f);
    EXPECT_FLOAT_EQ(LS_LoadingBarMgr.step, 3.1f * 0.125f);
}

TEST_F(LoadingBalls, TheFirstBallShowsAtOnceAndAFinishingCallFillsTheRestOneAFrame) {
    gg.mode = GS_FE_RUN;
    LS_InitLoadingBar(0.0f);
    UI_DrawLoadingBalls(0, false);
    EXPECT_EQ(Balls(), std::vector<int32_t>{0});
    // Well inside the first step nothing new is drawn.
    sDrawn.clear();
    UI_DrawLoadingBalls(0, false);
    EXPECT_TRUE(Balls().empty());
    // Three balls shown; the finish draws 3 to 7, each in a frame of its own.
    LS_LoadingBarMgr.lastBall = 2;
    sDrawn.clear();
    UI_DrawLoadingBalls(1, false);
    EXPECT_EQ(Balls(), (std::vector<int32_t>{3, 4, 5, 6, 7}));
    for (size_t i = 1; i < sDrawn.size(); ++i) EXPECT_NE(sDrawn[i].frame, sDrawn[i - 1].frame) << i;
    EXPECT_EQ(LS_LoadingBarMgr.active, 0) << "only a finishing call ends the bar";
}

TEST_F(LoadingBalls, InTheCallersFrameTheShownBallsAreRedrawnWithTheNewOne) {
    gg.mode = GS_FE_RUN;
    LS_InitLoadingBar(0.0f);
    LS_LoadingBarMgr.lastBall = 1;
    LS_LoadingBarMgr.progress = LS_LoadingBarMgr.threshold + 0.01f;
    Displ_FrameStart();
    UI_DrawLoadingBalls(0, true);
    Displ_FrameEnd();
    EXPECT_EQ(Balls(), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(LS_LoadingBarMgr.lastBall, 2);
}

TEST_F(LoadingBalls, AWidescreenDisplayNarrowsAndShiftsTheRow) {
    for (uint8_t wide : {0, 1}) {
        GLOBALS_SetWidescreen(wide);
        sDrawn.clear();
        Displ_FrameStart();
        UI_AddLoadingBallToDisplayList(0);
        Displ_FrameEnd();
        ASSERT_EQ(sDrawn.size(), 1u);
        EXPECT_FLOAT_EQ(sDrawn[0].left, wide ? 0.575f : 0.6f);
        EXPECT_FLOAT_EQ(sDrawn[0].right - sDrawn[0].left, wide ? 0.046875f : 0.0625f);
    }
}

}  // namespace
