// The main loop's frame arithmetic, its leave test, pause and resume.
#include <memory>

#include "ai/Event.h"
#include "camera/GolfCamera.h"
#include "core/Timer.h"
#include "game/GOentry.h"
#include "game/GameManager.h"
#include "game/GameState.h"
#include "hud/GameEffects.h"
#include "platform/os/OS.h"
#include "tests/game/GameFixture.h"

namespace {

// These tests drive the main loop's timing, leave decision and pause handling through the global
// gg and read the results back from it. Step feeds GO_vAdvanceFrameTime a made-up timer
// difference, so a test picks the length of a frame exactly instead of waiting for a clock.
// Settings that belong to a frame are reset in SetUp, and what builds up over several steps lives
// in the globals, not in the fixture. The two tables cover single decisions, and the plain tests
// run sequences in which one call's state feeds the next.
class Frame : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        gg.framesPerSec = 60.0f;
        gg.mode = GS_IG_PLAY_HOLE;
        gg.sixteenthFrames[0] = gg.sixteenthFrames[1] = 0;
        gg.idleAccumulator = 0.0f;
        gGameEffectSettings = GameEffectSettings_t{};
    }
    // One frame whose timer moved by `ticks` (negative: the counter went back by that much).
    void Step(int64_t ticks) {
        // The base is far above zero so that a negative tick count still gives a valid earlier
        // reading: -1000 becomes a huge unsigned value, and the sum wraps round to 999999000.
        const uint64_t previousReading = 1000000000ull;
        uint64_t previous = previousReading;
        GO_vAdvanceFrameTime(previousReading + static_cast<uint64_t>(ticks), &previous);
    }
};

// One row gives a timer difference with its modifiers and the four results expected. frameTime is
// the scaled time rounded to whole frames, while rawFrameTime is neither scaled nor rounded,
// though it is still capped at four frames.
struct FrameCase {
    const char* what;
    int64_t ticks;
    float timeRate;
    uint8_t freeze;
    float frameTime;
    float rawFrameTime;
    int32_t wholeFrames;
    int32_t sixteenths;
};

class FrameTimes : public Frame, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(FrameTimes, FromTheTimerDifference) {
    const FrameCase& c = GetParam();
    gGameEffectSettings = GameEffectSettings_t{};
    // Slow motion is switched on just for rows whose rate differs from 1, so the ordinary rows
    // take the path without it.
    gGameEffectSettings.slowMoOn = c.timeRate != 1.0f;
    gGameEffectSettings.slowMoRate = c.timeRate;
    // A freeze-time camera link stops game time.
    auto director = std::make_unique<GolfCamManager_t>();
    GolfCamManager_t* const savedDirector = gGolfCamManager;
    director->m_bFreezeTimeLink = c.freeze;
    gGolfCamManager = director.get();
    Step(c.ticks);
    EXPECT_NEAR(gg.frameTime, c.frameTime, 1e-6f) << c.what;
    EXPECT_NEAR(gg.rawFrameTime, c.rawFrameTime, 1e-6f) << c.what;
    EXPECT_EQ(gg.frameFlags, c.wholeFrames) << c.what;
    // The counters start at zero in SetUp, so after one step they hold that step's amount: two
    // whole frames give 32 in the first and 32 >> 4 = 2 in the second.
    EXPECT_EQ(gg.sixteenthFrames[0], c.sixteenths) << c.what;
    EXPECT_EQ(gg.sixteenthFrames[1], c.sixteenths >> 4) << c.what;
    // The director is freed when the test returns, so the global must stop pointing at it first.
    // The checks above are EXPECTs, which carry on after a failure and let this line run.
    gGolfCamManager = savedDirector;
}

constexpr int64_t kTicksPerSecond = OS_TIMER_CLOCK;

// In the slow-motion row 1/30 s is two raw frames, and half of that is one frame or 16 sixteenths.
// The fractional rows multiply before dividing to keep the integer ticks exact enough: 16/600 s is
// 1.6 frames, which rounds to two.
INSTANTIATE_TEST_SUITE_P(
    Table, FrameTimes,
    ::testing::Values(FrameCase{"one frame", kTicksPerSecond / 60, 1.0f, 0, 1.0f / 60, 1.0f / 60, 1, 16},
                      FrameCase{"0.2 s clamps to four frames", kTicksPerSecond / 5, 1.0f, 0, 4.0f / 60, 4.0f / 60, 4, 64},
                      FrameCase{"a reversed counter gives four frames", -1000, 1.0f, 0, 4.0f / 60, 4.0f / 60, 4, 64},
                      FrameCase{"a camera freeze", kTicksPerSecond / 60, 1.0f, 1, 0.0f, 1.0f / 60, 0, 0},
                      FrameCase{"slow motion", kTicksPerSecond / 30, 0.5f, 0, 1.0f / 60, 2.0f / 60, 1, 16},
                      FrameCase{"0.4 of a frame is no frame", kTicksPerSecond / 150, 1.0f, 0, 0.0f, 0.4f / 60, 0, 0},
                      FrameCase{"1.6 frames are two", kTicksPerSecond * 16 / 600, 1.0f, 0, 2.0f / 60, 1.6f / 60, 2, 32},
                      FrameCase{"3.7 frames are four", kTicksPerSecond * 37 / 600, 1.0f, 0, 4.0f / 60, 3.7f / 60, 4, 64},
                      FrameCase{"no time", 0, 1.0f, 0, 0.0f, 0.0f, 0, 0}));

TEST_F(Frame, IdleEventOncePerSecondNeverTwiceAFrameNeverInTheClubHouse) {
    EVENT_InitForGame();
    for (int i = 0; i < 59; ++i) Step(kTicksPerSecond / 60);
    EXPECT_EQ(EVENT_GetIdleSeconds(), 0);
    // Sixty float additions of 1/60 need not reach a full second, so a 61st step gives the sum
    // some margin before the count is checked.
    Step(kTicksPerSecond / 60);
    Step(kTicksPerSecond / 60);
    EXPECT_EQ(EVENT_GetIdleSeconds(), 1);

    // The event is the current golfer's.
    static PlayerNumber_t raisedFor;
    // No golfer has number -1, so a watcher that is never called cannot pass for one. The variable
    // is static because the lambda below captures nothing.
    raisedFor = -1;
    const EventWatcher_t savedWatcher = gEventWatcher;
    gEventWatcher = [](PlayerNumber_t player, EVENTID_e id, const float*, EVENTVALUE_e) {
        if (id == EVENTID_Idle) raisedFor = player;
    };
    GameMgr()->GetGameData()->currentGolfer = 2;
    for (int i = 0; i < 61; ++i) Step(kTicksPerSecond / 60);
    GameMgr()->GetGameData()->currentGolfer = 0;
    gEventWatcher = savedWatcher;
    EXPECT_EQ(raisedFor, 2);

    // A stall worth many seconds of scaled time still raises one event, and the excess is dropped.
    EVENT_InitForGame();
    gGameEffectSettings.slowMoOn = 1;
    gGameEffectSettings.slowMoRate = 100.0f;
    // The raw time is capped at 4/60 s before the rate applies, so this step is worth 4/60 * 100,
    // or about 6.7 s. One event is still expected, not six.
    Step(kTicksPerSecond * 5);
    EXPECT_EQ(EVENT_GetIdleSeconds(), 1);
    EXPECT_EQ(gg.idleAccumulator, 0.0f);

    EVENT_InitForGame();
    gg.mode = GS_CLUBHOUSE;
    // The rate of 100 is still in force, so outside the club house each of these steps would be
    // long enough to raise an event.
    for (int i = 0; i < 10; ++i) Step(kTicksPerSecond / 5);
    EXPECT_EQ(EVENT_GetIdleSeconds(), 0);
    EXPECT_EQ(gg.idleAccumulator, 0.0f);
}

// One row sets the inputs of the leave decision. For pause, 0 is running, 1 the home button and 2
// a removed controller.
struct LeaveCase {
    int32_t mode;
    int32_t exitRequest;
    uint8_t leaveRequest;
    uint8_t nextHole;
    int32_t pause;
    uint8_t modalQuit;
    bool leaves;
};

class LeaveTest : public Frame, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeaveTest, DecidesWhetherToLeave) {
    const LeaveCase& c = GetParam();
    gg.mode = c.mode;
    gg.resetRequest = c.exitRequest;
    GO_LeaveLoopRequest() = c.leaveRequest;
    HoleLoader_sHoleLoaderMgr_g.bLoadNextHole = c.nextHole;
    interfaceModalHasQuit = c.modalQuit;
    gg.pauseWord = c.pause;
    gg.demo = 0;
    EXPECT_EQ(GO_vSwitchGameMode(), c.leaves);
    // In modes 6 and 15 acting on the request also consumes it; otherwise the next pass round the
    // loop would leave again.
    if (c.leaveRequest && c.leaves && (c.mode == 6 || c.mode == 15)) {
        EXPECT_EQ(GO_LeaveLoopRequest(), 0);
    }
    // Cleared whatever the row did with it, so that the next row does not start with a request
    // pending.
    GO_LeaveLoopRequest() = 0;
}

// A queued hole leaves the loop at pause 0 or 1 but is held back at 2 and 3. An exit request of 2
// leaves in the front end as well as in a round.
INSTANTIATE_TEST_SUITE_P(Table, LeaveTest,
                         ::testing::Values(LeaveCase{6, 0, 0, 0, 0, 0, false},
                                           LeaveCase{6, 0, 1, 0, 0, 0, true},   // the leave-loop request
                                           LeaveCase{15, 2, 0, 0, 0, 0, true},  // quit to the console menu
                                           LeaveCase{6, 0, 0, 1, 0, 0, true},   // a next hole is queued
                                           LeaveCase{6, 0, 0, 1, 1, 0, true},   // paused by the home button
                                           LeaveCase{6, 0, 0, 1, 2, 0, false},  // a removed controller
                                           LeaveCase{6, 0, 0, 1, 3, 0, false},
                                           LeaveCase{3, 0, 0, 0, 0, 0, false},
                                           LeaveCase{3, 2, 0, 0, 0, 0, true},
                                           LeaveCase{3, 0, 0, 0, 0, 1, true},   // a modal quit of the interface
                                           LeaveCase{3, 0, 1, 1, 0, 0, false}));  // the front end ignores both

TEST_F(Frame, PauseStopsTheGameClockAndResumeRestartsIt) {
    TI_vInitModule();
    TI_vResetCounter(kTimerGame);
    TI_vStartCounter(kTimerGame);
    Go_vPauseGame(GLO_PAUSE_CONTROLLER_REMOVED);
    EXPECT_EQ(gg.pauseWord, 2);
    EXPECT_FALSE(TI_bCounterIsRunning(kTimerGame));
    const uint64_t stopped = TI_sReadCounter(kTimerGame);
    // The sleep gives a running counter time to move, so equal readings before and after show that
    // the pause really stopped it.
    OSSleepTicks(OSMillisecondsToTicks(50));
    EXPECT_EQ(TI_sReadCounter(kTimerGame), stopped);
    GO_vUnPauseGame();
    EXPECT_EQ(gg.pauseWord, 0);
    EXPECT_TRUE(TI_bCounterIsRunning(kTimerGame));
    TI_sStopCounter(kTimerGame);
}

TEST_F(Frame, MainLoopLeavesWhenAFrameEndsInQuit) {
    gg.mode = GS_FE_RUN;
    gg.resetRequest = 0;
    int frames = 0;
    // Returning false records each step without running it, so the loop spins on its own logic
    // alone. The step name is tested first, so frames counts frame ends and nothing else.
    log.run = [&frames](const std::string& s) {
        if (s == "Displ_FrameEnd()" && ++frames == 3) gg.mode = GS_QUIT;
        return false;
    };
    GO_vRunMainLoop();
    // Exactly three means that the loop tests the mode again after a frame ends and starts no
    // fourth frame.
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(gg.mode, GS_QUIT);
}

}  // namespace
