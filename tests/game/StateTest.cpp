// The top-level state table and loop: next modes by (mode, exit request, mode type, pending mode), the
// resets that replace passes that would repeat forever, the end after Quit, the end-of-hole movie
// queue and the per-hole buffers.
#include "career/PasswordManager.h"
#include "game/CourseTable.h"
#include "game/GameState.h"
#include "game/GolferStats.h"
#include "game/Main.h"
#include "graphics/PostFx.h"
#include "tests/game/GameFixture.h"
#include "tests/support/DiagCapture.h"

namespace {

// Drives the handlers of sGameState singly and through MA_vMain, and checks which mode they leave
// in gg.mode. A handler takes its inputs from globals (gg, the mode type, the hole loader's flag),
// so a test sets these first, fetches the handler by mode number and calls it with &sGameState.
// The calls made on the way show up as text in the fixture's log, and a hook in log.run can change
// gg.mode at a chosen step, as a main loop that ended would. The later tests call the movie queue
// and per-hole buffer functions directly.
struct NextCase {
    int32_t mode;
    // Goes into gg.resetRequest; the rows use 0 for no request and 2 for a quit to the console
    // menu.
    int32_t exitRequest;
    int32_t modeType;
    // Goes into gg.modeAfterClubHouse, where 9 means that nothing is pending.
    int32_t pending;
    uint8_t nextHoleQueued;
    int32_t next;
    // Differs from pending only in the row where mode 18 uses up a pending 4 and puts 9 back.
    int32_t pendingAfter;
};

class NextMode : public GameTest, public ::testing::WithParamInterface<NextCase> {};

TEST_P(NextMode, HandlerStoresTheNextMode) {
    const NextCase& c = GetParam();
    gg.mode = c.mode;
    gg.resetRequest = c.exitRequest;
    gg.modeAfterClubHouse = c.pending;
    SetModeType(c.modeType);
    // Written for every row, although it decides only modes 7 and 17, so that a value left by an
    // earlier row cannot leak in.
    HoleLoader_sHoleLoaderMgr_g.bLoadNextHole = c.nextHoleQueued;
    GameState::Handler h = sGameState.GetHandler(c.mode);
    // The next line calls through h, so a null handler has to end the test here.
    ASSERT_NE(h, nullptr);
    h(&sGameState);
    EXPECT_EQ(gg.mode, c.next);
    EXPECT_EQ(gg.modeAfterClubHouse, c.pendingAfter);
}

// The rows follow two chains. A normal round runs 4, 5, 6, 7, then back to 5 while a further hole
// is queued, or on to 8 and 10. The star challenge (mode type 28) runs 14, 16, 15, 17, then back
// to 16 or on to 18. Where the exit request counts, it wins: mode 7 with a queued hole gives 5 for
// request 0 but 8 for request 2, and 8 then gives 12 instead of 10.
INSTANTIATE_TEST_SUITE_P(
    Table, NextMode,
    ::testing::Values(
        NextCase{0, 0, 0, 9, 0, 10, 9},    // start-up streams the globals, then the front end
        NextCase{10, 0, 0, 9, 0, 3, 9},    // front-end streaming runs the front end
        NextCase{3, 0, 0, 9, 0, 4, 9},     // a round
        NextCase{3, 2, 0, 9, 0, 12, 9},    // quit to the console menu
        NextCase{3, 0, 28, 9, 0, 14, 9},   // the star challenge opens the club house
        NextCase{3, 2, 28, 9, 0, 14, 9},   // ... whatever the exit request
        NextCase{4, 0, 0, 9, 0, 5, 9},
        NextCase{5, 0, 0, 9, 0, 6, 9},
        NextCase{6, 0, 0, 9, 0, 7, 9},
        NextCase{7, 0, 0, 9, 1, 5, 9},     // a further hole
        NextCase{7, 0, 0, 9, 0, 8, 9},     // the last hole
        NextCase{7, 2, 0, 9, 1, 8, 9},     // quitting skips the queued hole
        NextCase{8, 0, 0, 9, 0, 10, 9},
        NextCase{8, 2, 0, 9, 0, 12, 9},
        NextCase{14, 0, 28, 9, 0, 16, 9},
        NextCase{16, 0, 28, 9, 0, 15, 9},
        NextCase{15, 0, 28, 9, 0, 17, 9},
        NextCase{17, 0, 28, 9, 1, 16, 9},
        NextCase{17, 0, 28, 9, 0, 18, 9},
        NextCase{18, 0, 28, 9, 0, 10, 9},
        NextCase{18, 0, 28, 4, 0, 4, 9},   // the club house's event launcher left IGSetup pending
        NextCase{13, 0, 0, 9, 0, 13, 9}));  // Quit does nothing

// The handlers of 9 and 19 have no successor to store, so they answer with 12, the mode that a
// quit to the console menu also leads to.
TEST_F(GameTest, ModesThatWouldStoreNothingResetWithADiagnostic) {
    for (int32_t mode : {9, 19}) {
        DiagCapture diag;
        gg.mode = mode;
        sGameState.GetHandler(mode)(&sGameState);
        EXPECT_EQ(gg.mode, 12) << mode;
        EXPECT_FALSE(diag.lines().empty()) << mode;
    }
    // One comparison covers both outcomes: mode 1 must have a handler, while 2, 11 and the numbers
    // outside the table, -1 and 20, must give null.
    for (int32_t mode : {-1, 1, 2, 11, 20}) EXPECT_EQ(sGameState.GetHandler(mode) == nullptr, mode != 1) << mode;
}

TEST_F(GameTest, StartupInitMarksStartUpSetsTheUnlockDefaultsAndMakesTheQuickPlayDriver) {
    // A first start: the global unlock set as the process starts it (all locked), a roster whose golfers
    // 0 and 7 are available from the start.
    int8_t saved[kNumGolfers];
    for (int g = 0; g < kNumGolfers; ++g) saved[g] = GolferStats::sRoster[g].availableFromStart;
    // The roster and this set are globals that outlive the test, so both are copied here and put
    // back at the end.
    const UnlockInfo savedUnlocks = PasswordManager::mPasswordUnlockInfo;
    for (GolferData_t& g : GolferStats::sRoster) g.availableFromStart = 0;
    GolferStats::sRoster[0].availableFromStart = 1;
    GolferStats::sRoster[7].availableFromStart = 1;
    PasswordManager::mPasswordUnlockInfo = UnlockInfo{};
    // The unlock checks below need the real effect of this step; the other steps are only looked
    // for in the log.
    RunOnly({"PasswordManager::SetDefaults()"});
    gg.mode = 0;
    gg.gameFlags = 0;
    sGameState.GetHandler(0)(&sGameState);
    EXPECT_EQ(gg.gameFlags & kGameFlagStartupDone, kGameFlagStartupDone);
    // Comparing the whole list fixes the order too: the globals are loaded before the defaults are
    // set, and the driver is made before GameMgr()->Init().
    EXPECT_EQ(log.steps, (std::vector<std::string>{"GO_vLoadGlobals()", "PasswordManager::SetDefaults()",
                                                   "UserManager_SetAllUserInfoDefaults()",
                                                   "GameModeDriverManager_CreateGameModeDriver(3)",
                                                   "GameMgr()->Init()"}));
    // The defaults the profiles then copy: the roster's starting golfers open, the others locked, every
    // course the course table does not lock open.
    const UnlockInfo& global = PasswordManager::mPasswordUnlockInfo;
    EXPECT_TRUE(global.IsGolferUnlocked(0));
    EXPECT_TRUE(global.IsGolferUnlocked(7));
    EXPECT_FALSE(global.IsGolferUnlocked(1));
    // Precondition of the loop below: only with no course locked by the table must all 34 be open.
    ASSERT_EQ(CourseTable::numLockedCourses(), 0);
    for (int c = 0; c < 34; ++c) EXPECT_TRUE(global.IsCourseUnlocked(c)) << c;
    for (int g = 0; g < kNumGolfers; ++g) GolferStats::sRoster[g].availableFromStart = saved[g];
    PasswordManager::mPasswordUnlockInfo = savedUnlocks;
}

// With exit request 0 mode 3 would store 4, but a 13 stored during the main loop has to win. The
// front end is still closed on this way out, while the streaming stop is left out.
TEST_F(GameTest, FERunEndingInQuitClosesTheFrontEndAndKeepsQuit) {
    gg.mode = 3;
    gg.resetRequest = 0;
    log.run = [](const std::string& s) {
        if (s == "GO_vRunMainLoop()") gg.mode = 13;
        return false;
    };
    sGameState.GetHandler(3)(&sGameState);
    EXPECT_EQ(gg.mode, 13);
    EXPECT_TRUE(log.Has("GO_vCloseFE()"));
    EXPECT_FALSE(log.Has("FE_StreamStopAllStreaming()"));
}

TEST_F(GameTest, IGSetupCountsTheRound) {
    gg.mode = 4;
    gg.roundWord = 6;
    sGameState.GetHandler(4)(&sGameState);
    EXPECT_EQ(gg.roundWord, 7);
}

// An after of 6 leaves the mode as it was, so the handler moves on to 7; an after of 13 is kept.
// The flag is set to 1 before each run, so the 0 must come from the handler.
TEST_F(GameTest, PlayHoleClearsTheBlurAntialiasingEvenWhenQuitting) {
    for (int32_t after : {6, 13}) {
        gg.mode = 6;
        gAntialiasBlurTexture = 1;
        log.run = [after](const std::string& s) {
            if (s == "GO_vRunMainLoop()") gg.mode = after;
            return false;
        };
        sGameState.GetHandler(6)(&sGameState);
        EXPECT_EQ(gAntialiasBlurTexture, 0);
        EXPECT_EQ(gg.mode, after == 13 ? 13 : 7);
    }
}

TEST_F(GameTest, LoadingAHoleLoadsNewAnimationsOnlyAfterTheRoundsFirstSelectedHole) {
    SetModeType(0);
    IGameData* game = GameMgr()->GetGameData();
    // Selecting holes 3 to 8 makes the round's first hole differ from index 0, so a handler that
    // merely tested for index 0 would fail on hole 3.
    for (int32_t i = 0; i < kRoundHoles; ++i) game->SetHoleAsSelected(i, i >= 3 && i <= 8);
    struct Case {
        int32_t holeIndex;
        bool loads;
    };
    for (const Case c : {Case{3, false}, Case{4, true}, Case{8, true}}) {
        // Without this, the load logged for hole 4 would also satisfy the check for hole 8.
        log.steps.clear();
        game->currentHoleIndex = c.holeIndex;
        gg.mode = GS_IG_LOAD_HOLE;
        sGameState.GetHandler(GS_IG_LOAD_HOLE)(&sGameState);
        EXPECT_EQ(log.Has("Character_LoadNewAnimations()"), c.loads) << c.holeIndex;
        EXPECT_TRUE(log.Has("Aud_InitSession(course + 1, 1, 1, 0)"));
    }
}

// ---- the top-level loop ---------------------------------------------------------------------------------

std::vector<int32_t> gPasses;
void NotePass(int32_t mode) { gPasses.push_back(mode); }

// Mode 8 stores 10, 10 stores 3, and the hook makes 3 end with 13. The loop stops there, so the
// observer gets no pass for 13.
TEST_F(GameTest, LoopEndsAfterThePassThatStoresQuitWithOneDrawWait) {
    gPasses.clear();
    gMA_PassObserver = NotePass;
    gg.mode = 8;
    gg.resetRequest = 0;
    log.run = [](const std::string& s) {
        if (s == "GO_vRunMainLoop()") gg.mode = 13;
        return false;
    };
    MA_vMain(0, nullptr);
    // Removed before the checks, because a failed ASSERT leaves the test early and would keep the
    // global observer set.
    gMA_PassObserver = nullptr;
    EXPECT_EQ(gPasses, (std::vector<int32_t>{8, 10, 3}));
    const int loop = log.Find("GO_vRunMainLoop()");
    // The index is used as an iterator offset next, so a step that was not found has to stop the
    // test.
    ASSERT_GE(loop, 0);
    const std::vector<std::string> tail(log.steps.begin() + loop + 1, log.steps.end());
    // Each handler is followed by the mode-switch darkening (here from the front end to Quit: no frame).
    EXPECT_EQ(tail, (std::vector<std::string>{"GO_vCloseFE()", "MA_vDarkenOnModeChange(mode, gg.mode)",
                                              "DL_vWaitForEndOfDrawing()", "GO_vCloseONCE()"}));
    EXPECT_EQ(log.Count("MA_vDarkenOnModeChange(mode, gg.mode)"), 3);
    EXPECT_EQ(log.steps.front(), "GO_vOpenONCE()");
    EXPECT_EQ(log.steps[1], "startStrapThread()");
}

TEST_F(GameTest, LoopTurnsAModeWithoutAHandlerIntoReset) {
    for (int32_t mode : {2, 11, 20, -3}) {
        DiagCapture diag;
        log.steps.clear();
        gg.mode = mode;
        gg.resetRequest = 2;
        // The reset never returns; here it ends the run instead.
        log.run = [](const std::string& s) {
            // The log holds the call as source text, not its argument values, so this string must
            // match that text character for character.
            if (s == "Displ_PerformReset(gg.resetRequest == kExitRequestConsoleMenu ? 2 : 1, 0, 0, 1)") gg.mode = 13;
            return false;
        };
        MA_vMain(0, nullptr);
        EXPECT_TRUE(diag.contains("no handler")) << mode;
        // The loop's normal end accounts for one wait; the pass without a handler adds the other.
        EXPECT_EQ(log.Count("DL_vWaitForEndOfDrawing()"), 2) << mode;
        EXPECT_TRUE(log.Has("Displ_PerformReset(gg.resetRequest == kExitRequestConsoleMenu ? 2 : 1, 0, 0, 1)"));
    }
}

// ---- end-of-hole movies -----------------------------------------------------------------------------------

std::vector<std::string> PlayedMovies(const StepLog& log) {
    std::vector<std::string> out;
    const std::string prefix = "VI_vFadeToBlackAndStreamFullScreenVideoSequence(";
    // rfind limited to position 0 is a prefix test. The substr then drops the prefix and the
    // closing parenthesis, which leaves just the movie's path.
    for (const auto& s : log.steps)
        if (s.rfind(prefix, 0) == 0) out.push_back(s.substr(prefix.size(), s.size() - prefix.size() - 1));
    return out;
}

// Only the count is reset, so older entries stay in the array behind it. Nothing checks the bound
// here: a list must not exceed kMaxQueuedMovies.
void Queue(std::initializer_list<int32_t> movies) {
    movieQued = 0;
    for (int32_t m : movies) movieQue[movieQued++] = MovieQueueEntry{m, {0, 0}};
}

// From the end, 11 plays tblose, 12 plays nothing and 9 plays tbfirst. The audio is set up once,
// ahead of the first movie.
TEST_F(GameTest, MoviesPlayNewestFirstAndTheQueueEmpties) {
    Queue({9, 12, 11});
    GS_PlayQueuedEndOfHoleMovies();
    EXPECT_EQ(PlayedMovies(log), (std::vector<std::string>{"data/moviesp/tblose.NGC", "data/moviesp/tbfirst.NGC"}));
    EXPECT_EQ(log.Count("Gaud_InitInGameVideo()"), 1);
    EXPECT_EQ(log.Find("Gaud_InitInGameVideo()"), 0);
    EXPECT_EQ(movieQued, 0);
}

TEST_F(GameTest, EmptyQueuePlaysNothingAndLeavesTheAudioAlone) {
    Queue({});
    GS_PlayQueuedEndOfHoleMovies();
    EXPECT_TRUE(log.steps.empty());
    // Entries of 12 are used up silently, and a queue holding nothing else does not even set up
    // the audio.
    Queue({12, 12});
    GS_PlayQueuedEndOfHoleMovies();
    EXPECT_TRUE(log.steps.empty());
    EXPECT_EQ(movieQued, 0);
}

TEST_F(GameTest, BadMovieNumbersAreSkippedWithADiagnostic) {
    DiagCapture diag;
    // Read from the end: 6 plays, 13 and -1 are reported and skipped, and 0 still plays, so a bad
    // entry does not stop the rest.
    Queue({0, -1, 13, 6});
    GS_PlayQueuedEndOfHoleMovies();
    EXPECT_EQ(PlayedMovies(log), (std::vector<std::string>{"data/moviesp/kcintro.NGC", "data/moviesp/VKA_GS.NGC"}));
    EXPECT_TRUE(diag.contains("-1"));
    EXPECT_TRUE(diag.contains("13"));
    EXPECT_EQ(movieQued, 0);
}

TEST_F(GameTest, ACountBeyondTheQueueCountsAsTen) {
    DiagCapture diag;
    for (int32_t i = 0; i < kMaxQueuedMovies; ++i) movieQue[i] = MovieQueueEntry{i % 12, {0, 0}};
    // With the count cut to 10, playing starts at index 9, whose movie 9 is tbfirst, instead of at
    // index 24.
    movieQued = 25;
    GS_PlayQueuedEndOfHoleMovies();
    EXPECT_EQ(PlayedMovies(log).size(), 10u);
    EXPECT_EQ(PlayedMovies(log).front(), "data/moviesp/tbfirst.NGC");
    EXPECT_EQ(movieQued, 0);
}

// ---- per-hole buffers -------------------------------------------------------------------------------------

TEST_F(GameTest, GrassTextureOnlyWithAtMostThreePlayersAndFreedExactlyWhenMade) {
    GS_FreePerHoleBuffers();  // an exit without a load frees nothing
    EXPECT_EQ(sTempRenderBuffer, nullptr);

    // Four is the first player count without the grass texture and three, used below, the last one
    // with it.
    gg.numberOfPlayers = 4;
    GS_AllocPerHoleBuffers();
    EXPECT_NE(sTempRenderBuffer, nullptr);
    EXPECT_EQ(sMaxRenderBufferSize, 389120u);
    EXPECT_EQ(gGameCubeGrassTexture, nullptr);
    GS_FreePerHoleBuffers();
    EXPECT_EQ(sTempRenderBuffer, nullptr);

    gg.numberOfPlayers = 3;
    GS_AllocPerHoleBuffers();
    EXPECT_NE(gGameCubeGrassTexture, nullptr);
    // GX needs texture data to start on a 32-byte boundary.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(gGameCubeGrassTexture) % 32, 0u);
    gg.numberOfPlayers = 4;  // the count changed since the load: the texture is still freed
    GS_FreePerHoleBuffers();
    EXPECT_EQ(gGameCubeGrassTexture, nullptr);
    EXPECT_EQ(sTempRenderBuffer, nullptr);
}

}  // namespace
