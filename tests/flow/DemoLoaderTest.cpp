// The attract demo's set-up, abort and restore, and the hole loader's load, set-up and close orders.
#include <functional>

#include "core/Input.h"
#include "frontend/UIOptions.h"
#include "frontend/UITitleScreen.h"
#include "game/Demo.h"
#include "game/GameStep.h"
#include "graphics/GoShaderObject.h"
#include "graphics/GoShaderObjectTypes.h"
#include "tests/flow/FlowFixture.h"
#include "ui/UIModule.h"
#include "ui/UI_ComponentManager.h"
#include "ui/UI_Manager.h"
#include "ui/ZifControllerListener.h"

namespace {

// ---- the step recorder ------------------------------------------------------------------------------

std::vector<std::string>* gSteps = nullptr;
// Decides whether a recorded step is carried out. When it is empty, Record answers true, so every
// step runs.
std::function<bool(const std::string&)> gRun;
// Installed as the game's step recorder. The step is logged before gRun is asked, so a step that
// gets skipped still appears in the log and can be checked for order.
bool Record(const char* step) {
    if (gSteps) gSteps->push_back(step);
    return gRun ? gRun(step) : true;
}

// Records steps for as long as it lives. The hook, list and filter are globals, so only one log
// can be active: a second one alive at the same time would take over the recording, and its
// destructor would switch recording off for both. Tests therefore close one log's scope before
// opening the next.
class StepLog {
public:
    explicit StepLog(std::function<bool(const std::string&)> run) {
        gSteps = &steps;
        gRun = std::move(run);
        gGameStepRecorder = &Record;
    }
    ~StepLog() {
        gGameStepRecorder = nullptr;
        gSteps = nullptr;
        gRun = nullptr;
    }
    // Gives the index of the first occurrence, or -1 when the step was never reached. The order
    // check depends on that -1.
    int Find(const std::string& s) const {
        for (size_t i = 0; i < steps.size(); ++i)
            if (steps[i] == s) return static_cast<int>(i);
        return -1;
    }
    bool Has(const std::string& s) const { return Find(s) >= 0; }
    std::vector<std::string> steps;
};

// Everything except the stream loading, the loading screen and the characters (not what these tests are
// about) runs.
bool LoaderRuns(const std::string& s) {
    // rfind with position 0 can match only at the start, so each test here is a prefix test.
    // "StreamManager::StreamFiles(kStreamHole)" gives 0, so the step is logged but not carried
    // out.
    return s.rfind("StreamManager::", 0) != 0 && s.rfind("GamePlayerMgr()", 0) != 0 &&
           s.rfind("UILoadingScreen", 0) != 0;
}

// ---- the attract demo -----------------------------------------------------------------------------------

class DemoTest : public FlowTest {
protected:
    // Ashbury becomes course 0 and Kestrel course 1. demoCount and pSavedGG are globals, so both
    // are cleared to make each test begin at demo 0 with no copy held.
    void SetUp() override {
        FlowTest::SetUp();
        GameMgr()->SetGameModeForTest(nullptr);
        GameMgr()->CreateGameMode(0);
        std::vector<course::CourseRecord> courses = {Course("ASHB", "Ashbury"), Course("KEST", "Kestrel")};
        LoadCourses(courses, {InfoWithPars(kPlainPars), InfoWithPars(kPlainPars)});
        demoCount = 0;
        pSavedGG = nullptr;
    }
    void TearDown() override {
        FreeCopy();
        gg.demo = 0;
        FlowTest::TearDown();
    }
    // Drops the copy that DEMO_Start took without restoring it, so gg keeps the demo's values for
    // the checks and the next DEMO_Start can take a fresh copy.
    void FreeCopy() {
        if (pSavedGG) gGolfAllocator.Free(pSavedGG, 0);
        pSavedGG = nullptr;
    }
};

TEST_F(DemoTest, DemosAlternateBetweenTheTwoIndicesOfTheInsertedDisc) {
    // The game never runs from disc two, so the demos are 0, 1, 0 with their pin settings 0, 1, 0.
    demoCount = 0;
    std::vector<int32_t> pins;
    for (int run = 0; run < 3; ++run) {
        DEMO_Start();
        FreeCopy();
        pins.push_back(gg.pin);
    }
    EXPECT_EQ(pins, std::vector<int32_t>({0, 1, 0}));
    // The count goes 0, 1, 0 and then 1 after the third start, so it wraps after two demos.
    EXPECT_EQ(demoCount, 1);
}

TEST_F(DemoTest, EveryProfileInUseGivesOneComputerPlayerWithTheFirstCreatedGolferOnTheDemoCourse) {
    for (uint8_t slot = 0; slot < 4; ++slot) USERMgr()->GetUserInfoSlot(slot, 0)->mPresent = 1;
    // Starts on the other course, so the 0 expected below can only come from DEMO_Start.
    game().currentCourse = 1;
    DEMO_Start();
    // Player 0's slot holds a profile: it is the one the front end gives player 0 back.
    EXPECT_EQ(USERMgr()->mDemoRestore, 1);
    EXPECT_EQ(USERMgr()->mSlotBeforeNewUser, 0);
    EXPECT_EQ(gg.numberOfPlayers, 1);
    // 61 lies just past the 0 to 60 range that the empty-slot test accepts.
    EXPECT_EQ(gg.golfer[0], 61);
    EXPECT_EQ(gg.controller[0], kCtrlComputer);
    EXPECT_LE(gg.teeColour[0], 2);
    EXPECT_EQ(game().currentCourse, 0);  // Ashbury
    int selected = 0;
    // Adding up the flags proves that exactly one hole is selected. The check after it proves that
    // it is the current one.
    for (int i = 0; i < 18; ++i) selected += game().holeSelected[i];
    EXPECT_EQ(selected, 1);
    EXPECT_TRUE(game().holeSelected[game().currentHoleIndex]);
    EXPECT_EQ(gg.demo, 1);
}

TEST_F(DemoTest, EmptyProfileSlotsGiveOneOrTwoComputerPlayersNeverABadGolfer) {
    // The player count and golfers may differ from one start to the next, so one start would prove
    // little. The copy is freed each time round to keep the starts independent.
    for (int run = 0; run < 20; ++run) {
        DEMO_Start();
        FreeCopy();
        ASSERT_GE(gg.numberOfPlayers, 1);
        ASSERT_LE(gg.numberOfPlayers, 2);
        for (int p = 0; p < gg.numberOfPlayers; ++p) {
            const Golfer_t g = gg.golfer[p];
            // Golfers 8, 15 and 34 to 39 must not be picked, which leaves 53 of the 61 numbers
            // from 0 to 60.
            EXPECT_TRUE(g >= 0 && g <= 60 && g != 8 && g != 15 && !(g >= 34 && g <= 39)) << g;
            EXPECT_EQ(gg.controller[p], kCtrlComputer);
        }
        if (gg.numberOfPlayers == 2) {
            EXPECT_NE(gg.golfer[0], gg.golfer[1]);
        }
    }
}

TEST_F(DemoTest, RoundCloseRestoresEveryOptionButTheRoundCounter) {
    gg.demo = 1;  // the trigger set it before the copy is taken
    gg.numberOfPlayers = 3;
    gg.options.greenSpeed = 0.75f;
    gg.options.weather = 4;
    gg.pin = -1;
    gg.roundWord = 7;
    GLOBALS_SetOptionFlag(OPTION_CUSTOM_COURSE, 1);
    DEMO_Start();
    ASSERT_NE(pSavedGG, nullptr);
    // The demo has overwritten the option, so finding 0.75 again after the close shows that it
    // came from the copy.
    EXPECT_EQ(gg.options.greenSpeed, 0.0f);
    // The copy holds 7. A restore that copied everything back would return the counter to 7, so
    // the 8 expected below shows that it is left out.
    gg.roundWord = 8;  // the demo round
    {
        // Only the restore is let through. The other recorded steps of the close are logged and
        // skipped, as no round was set up for them to take down.
        StepLog log([](const std::string& s) { return s == "RestoreDemoGlobals()"; });
        GO_vCloseIG();
        ASSERT_TRUE(log.Has("RestoreDemoGlobals()"));
    }
    EXPECT_EQ(pSavedGG, nullptr);
    EXPECT_EQ(gg.numberOfPlayers, 3);
    EXPECT_EQ(gg.options.greenSpeed, 0.75f);
    EXPECT_EQ(gg.options.weather, 4);
    EXPECT_EQ(gg.pin, -1);
    EXPECT_TRUE(GLOBALS_GetOptionFlag(OPTION_CUSTOM_COURSE));
    EXPECT_EQ(gg.roundWord, 8);
    EXPECT_EQ(gg.demo, 1);
}

TEST_F(DemoTest, WithoutMemoryForTheCopyTheDemoChangesNothingAndLeavesAtOnce) {
    std::vector<void*> blocks;
    const QV::TagValuePair cls(QV::kTagMemoryClass, 1);
    // Uses up the allocator from large blocks to small: each size is taken until Alloc returns
    // null, ending at 256 bytes, so the copy finds no room.
    for (uint32_t size : {1u << 20, 1u << 16, 1u << 12, 1u << 8})
        while (void* b = gGolfAllocator.Alloc(size, cls)) blocks.push_back(b);
    gg.numberOfPlayers = 3;
    gg.mode = 4;  // the demo starts as the round is set up
    // Queued so that the check below can show the failed start cancelling it.
    HoleLoader_QueueNextHole();
    DEMO_Start();
    gg.mode = 0;
    // The memory goes back before the checks and the teardown, which may need it.
    for (void* b : blocks) gGolfAllocator.Free(b, 0);
    EXPECT_EQ(pSavedGG, nullptr);
    EXPECT_EQ(gg.numberOfPlayers, 3);
    EXPECT_FALSE(HoleLoader_IsNextHoleQueued());
    EXPECT_TRUE(UI_ComponentManager::LoadingScreenIsVisible()) << "the game is left";
    EXPECT_TRUE(diag_.contains("DEMO_Start"));
}

TEST_F(DemoTest, AButtonPressEndsTheDemoOnlyAfterTwoSeconds) {
    gg.demo = 1;
    gg.mode = 6;
    sfDemoAbortElapsedTime = 0.0f;
    gg.frameTime = 0.5f;
    // The button stays down through all four calls, so only the elapsed time decides when the demo
    // ends.
    gInput.channels[0].padWord = 0x0100;
    for (int f = 0; f < 3; ++f) EXPECT_FALSE(GO_vSwitchGameMode());  // 0.5, 1.0, 1.5 s: held, not ended
    EXPECT_EQ(GO_LeaveLoopRequest(), 0);
    // Even the call that accepts the press returns false, because leaving the loop waits for the
    // fade.
    EXPECT_FALSE(GO_vSwitchGameMode());  // 2.0 s: the press ends the game
    EXPECT_TRUE(UI_ComponentManager::LoadingScreenIsVisible());
    EXPECT_EQ(sfDemoAbortElapsedTime, 0.0f);
    gInput.channels[0].padWord = 0;
    // The round's movie answers the loading picture with the exit fade; the play loop leaves when the
    // fade is black, on its 20th frame.
    gUIManager.exitWithFade = 1;
    gUIManager.fadeLevel = 0.0f;
    for (int f = 1; f < 20; ++f) {
        UI_ExitFade();
        EXPECT_FALSE(GO_vSwitchGameMode()) << f;
    }
    UI_ExitFade();
    EXPECT_TRUE(GO_vSwitchGameMode());
    gUIManager.exitWithFade = 0;
}

TEST_F(DemoTest, TheIdleTimerIsArmedOnlyOnTheTitleScreen) {
    // The screen on top of the listener stack decides: nothing, the options screen, then the title.
    ZifControllerListener::ClearStack();
    // A non-zero start makes the reset visible: the timer is cleared even when it is not armed.
    demoElapsedTime = 30.0f;
    DEMO_FrontendDemoMainMenu(1);
    EXPECT_EQ(FrontEndDemoTimer, 0);
    EXPECT_EQ(demoElapsedTime, 0.0f);
    gUIOptions.ControllerListen();
    DEMO_FrontendDemoMainMenu(1);
    EXPECT_EQ(FrontEndDemoTimer, 0);
    gUIOptions.ControllerRelease();
    gUITitleScreen.ControllerListen();
    DEMO_FrontendDemoMainMenu(1);
    EXPECT_EQ(FrontEndDemoTimer, 1);
    // An argument of 0 disarms the timer although the title screen is still on top.
    DEMO_FrontendDemoMainMenu(0);
    EXPECT_EQ(FrontEndDemoTimer, 0);
    gUITitleScreen.ControllerRelease();
    ZifControllerListener::ClearStack();
}

// ---- the hole loader
// ---------------------------------------------------------------------------------------

class LoaderTest : public FlowTest {
protected:
    void TearDown() override {
        CloseIfLoaded();
        FlowTest::TearDown();
    }
    // Closes whatever the test left loaded. The log is here for its filter, not its list. The mode
    // is set because a test may leave another behind, such as the club house's 17, which closes
    // less.
    void CloseIfLoaded() {
        StepLog log(&LoaderRuns);
        gg.mode = 7;
        HoleLoader_CloseCurrentHole();
    }
};

TEST_F(LoaderTest, NothingQueuedLoadsNothing) {
    StepLog log(&LoaderRuns);
    HoleLoader_vLoadQueuedHole();
    // An empty log shows that the queue is checked before the first recorded step.
    EXPECT_TRUE(log.steps.empty());
    EXPECT_FALSE(HoleLoader_IsHoleLoaded());
}

TEST_F(LoaderTest, LoadRunsInOrderAndEndsWithTheHoleStartEvent) {
    mode_.m_initialFlyBy = 1;
    mode_.honours = 1;
    Players(2);
    gg.mode = 5;
    HoleLoader_QueueNextHole();
    StepLog log(&LoaderRuns);
    HoleLoader_vLoadQueuedHole();
    EXPECT_TRUE(HoleLoader_IsHoleLoaded());
    EXPECT_FALSE(HoleLoader_IsNextHoleQueued());
    const char* order[] = {"GTU_OpenCache()",
                           "OpenTraceLine()",
                           "CrACDBManager_InitForHole()",
                           "TG_vSetCurrentTextureGroupClass(TG_CLASS_HOLE)",
                           "StreamManager::StreamFiles(kStreamHole)",
                           "HoleLoader_PostHoleInit()",
                           "Kernel_SetCurrentActorPool(1)",
                           "BreakLine_InitForHole()",
                           "GM_InitForHole()",
                           "Character_PreHoleInit()",
                           "PsBallFx_InitForHole()",
                           "Shadow_InitForHole()",
                           "GOLFERSTATE_Push(GSTATE_INITIAL_FLY_BY, honour)",
                           "EVENT_Trigger(golfer, EVENTID_BeginHole, nullptr, -1)",
                           "StaticCam_ParseStaticCameras()"};
    int last = -1;
    for (const char* step : order) {
        const int at = log.Find(step);
        // Each step must come later than the one before it. A missing step gives -1, which also
        // fails, since last is never below -1. Other steps may lie in between.
        EXPECT_GT(at, last) << step;
        last = at;
    }
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(1), 21);  // the fly-by goes to the player with the honour
    EXPECT_EQ(gViewControllers[0].eActivePlayer, 1);
    ASSERT_NE(BallTraceLine::ms_Singleton, nullptr);
    EXPECT_EQ(BallTraceLine::ms_Singleton->allocated, 1);
    EXPECT_NE(BallTraceLine::ms_Singleton->blocks[0], nullptr);
    EXPECT_NE(sGTU_cache[0].get(), nullptr);
}

TEST_F(LoaderTest, ClubHouseSetsUpAndClosesLessAndKeepsOverflowBlocksForItsNextHole) {
    gg.mode = 16;
    // The fly-by is asked for, so its absence from the log below is due to the mode.
    mode_.m_initialFlyBy = 1;
    HoleLoader_QueueNextHole();
    {
        StepLog log(&LoaderRuns);
        HoleLoader_vLoadQueuedHole();
        for (const char* absent :
             {"CrACDBManager_InitForHole()", "BreakLine_InitForHole()", "DynObj_InitForHole()",
              "Character_PreHoleInit()", "PsBallFx_InitForHole()", "Shadow_InitForHole()",
              "CrACSliderMgr_InitForHole()", "GR_vInitForHole()", "Gaud_InitHole()",
              "GOLFERSTATE_Push(GSTATE_INITIAL_FLY_BY, honour)", "EVENT_Trigger(golfer, EVENTID_BeginHole, nullptr, -1)"})
            EXPECT_FALSE(log.Has(absent)) << absent;
    }
    // A real block with a count of 1 stands for overflow memory in use. With the next club house
    // hole queued, the close must leave both alone.
    void* block = SD_Alloc(64);
    ASSERT_NE(block, nullptr);
    sOverFlowBuffer[0] = block;
    sCurrentBuffer = 1;
    gg.mode = 17;
    HoleLoader_QueueNextHole();
    {
        StepLog log(&LoaderRuns);
        HoleLoader_CloseCurrentHole();
        EXPECT_FALSE(log.Has("BreakLine_CloseAfterHole()"));
        EXPECT_FALSE(log.Has("PsBallFx_DeInitForHole()"));
        EXPECT_FALSE(log.Has("SW_vDeInitForHole()"));
    }
    EXPECT_EQ(sOverFlowBuffer[0], block);
    EXPECT_EQ(sCurrentBuffer, 1);
    // The close kept the block, so the test takes the hole off the queue and frees the block
    // itself.
    HoleLoader_ResetQueueNextHole();
    SD_vFreeOverflowBuffers();
}

TEST_F(LoaderTest, CloseWithNothingLoadedTouchesNoHoleData) {
    // Any state other than 20 would do: the close must put the player back to 20 even when no hole
    // is loaded.
    GOLFERSTATE_Set(11, 0);
    StepLog log(&LoaderRuns);
    gg.mode = 7;
    HoleLoader_CloseCurrentHole();
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), 20);
    EXPECT_TRUE(log.Has("CloseTraceLine()"));
    EXPECT_TRUE(log.Has("GTU_CloseCache()"));
    EXPECT_FALSE(log.Has("Ter_Close()"));
    EXPECT_FALSE(log.Has("Resources_DelAllClassResources(kResourceClassHole)"));
}

TEST_F(LoaderTest, CloseAfterALoadResetsTheTerrainLevelsOfDetail) {
    gg.mode = 5;
    HoleLoader_QueueNextHole();
    {
        StepLog log(&LoaderRuns);
        HoleLoader_vLoadQueuedHole();
    }
    // Values unlike the expected 4 and -1, so the checks after the close prove a reset.
    Ter_gNumLOD0Bins = 9;
    Ter_gPerHoleSettingsLOD0End = 3;
    StepLog log(&LoaderRuns);
    gg.mode = 7;
    HoleLoader_CloseCurrentHole();
    EXPECT_FALSE(HoleLoader_IsHoleLoaded());
    EXPECT_TRUE(log.Has("Ter_Close()"));
    EXPECT_EQ(Ter_gNumLOD0Bins, 4);
    EXPECT_EQ(Ter_gNumLOD1Bins, 40);
    EXPECT_EQ(Ter_gPerHoleSettingsLOD0End, -1);
    EXPECT_EQ(BallTraceLine::ms_Singleton->allocated, 0);
    EXPECT_EQ(sGTU_cache[0].get(), nullptr);
}

TEST_F(LoaderTest, AnOverflowCountAbove16CountsAs16) {
    // No hole is loaded or queued, yet the overflow buffers are still handled: 40 is reported,
    // taken as 16, and the count ends at 0.
    sCurrentBuffer = 40;
    StepLog log(&LoaderRuns);
    gg.mode = 7;
    HoleLoader_CloseCurrentHole();
    EXPECT_EQ(sCurrentBuffer, 0);
    EXPECT_TRUE(diag_.contains("overflow"));
}

}  // namespace
