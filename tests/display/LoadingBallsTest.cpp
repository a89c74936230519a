// The loading balls: the estimate that paces them, the first ball at once, the missing ones filled in
// one a frame at the end of a load, and their places on a widescreen display.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "core/HomeButton.h"
#include "core/LLQuibFileIO.h"
#include "core/Resources.h"
#include "core/UStream.h"
#include "createplayer/FEManager.h"
#include "game/GamePlayerManager.h"
#include "game/GameState.h"
#include "game/StreamManager.h"
#include "hud/UILoadingScreen.h"
#include "platform/dvd/DVD.h"
#include "tests/display/DisplayFixture.h"
#include "tests/support/ScratchDir.h"
#include "tools/writers/CourseWriter.h"
#include "tools/writers/GcbWriter.h"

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

// The golfers' files stream through the hole list behind the ball loading screen: its frames are shown
// while the loader works, and a home-button press made during the load is answered at a frame's end
// (here with the not-allowed icon, as the menu is switched off while loading).
TEST_F(LoadingBalls, GolfersStreamBehindBallFramesAndAHomePressIsAnswered) {
    namespace fs = std::filesystem;
    static const ScratchDir root("korvo_golferstream_");
    fs::create_directories(root.path() / "data/StmFiles");
    gcb::GcbWriter w;
    for (int i = 0; i < 6; ++i) w.AddChunk(course::Chunk("ZZZZ", std::vector<uint8_t>(48 * 1024, uint8_t(i))));
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(w.Write(&bytes, &error)) << error;
    std::ofstream(root.path() / "data/StmFiles/GlbChar.gcb", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(DVDHostSetRoot(root.path().c_str()));
    static bool filesUp = [] {
        File_InitOnce();
        return true;
    }();
    (void)filesUp;
    Stream_InitOnce();
    Stream_InitModule();
    Resources_InitModule();
    StreamManager::InitOnce();

    gg.mode = GS_IG_SETUP;
    gg.gameFlags = 0;
    const uint8_t savedFe = FE_GlobalData.feFlags[0];
    FE_GlobalData.feFlags[0] = 0;  // the round's loads show their screen
    const HomeButtonState savedHome = gHomeButton;
    gHomeButton.disabled = 1;
    gHomeButton.inMenu = gHomeButton.opening = gHomeButton.iconShowing = 0;
    gHomeButton.iconFadeIn = 1.0f, gHomeButton.iconHold = 1000.0f, gHomeButton.iconFadeOut = 250.0f;
    gHomeButton.lastClose = OSGetTime() - OSMillisecondsToTicks(1000);
    const Displ_FrameEndCallback savedEnd = Displ_SetFrameEndCallback(HOMEBUTTON_CheckToActivate);
    HOMEBUTTON_HomeButtonPressed(0);

    const uint32_t framesBefore = gFrameIndex;
    GamePlayerMgr()->StreamClubs();
    const uint32_t shown = gFrameIndex - framesBefore;

    EXPECT_GT(shown, 0u) << "no loading-screen frame ran while the golfers streamed";
    EXPECT_EQ(Balls(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7})) << "the row is completed at the end";
    EXPECT_EQ(gHomeButtonPressedThisFrame, -1) << "the press was not taken";
    EXPECT_EQ(gHomeButton.iconShowing, 1) << "the press was not answered";
    EXPECT_EQ(UILoadingScreen::GetHandle(), nullptr) << "the loading screen is closed afterwards";

    Displ_SetFrameEndCallback(savedEnd);
    gHomeButton = savedHome;
    FE_GlobalData.feFlags[0] = savedFe;
    gHomeButtonPressedThisFrame = -1;
    StreamManager::CloseOnce();
    Stream_CloseModule();
    Resources_CloseModule();
    Stream_CloseOnce();
}

}  // namespace
