// The star-challenge board against a board movie of 86 nodes on the hexagonal layout and a recording
// front-end movie: D-pad bumps, the pointer (box, panning, hold-off), the medal popup, launching (the last
// boss's first-attempt movie), leaving with and without a save, focus, icons and texts, and a stored
// current event that is no event.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <sstream>
#include <cstdio>
#include <string>
#include <vector>

#include "career/GameEarnings.h"
#include "career/GameModeDriver.h"
#include "career/MetaGameKorvoChallenge.h"
#include "career/MidRoundSave.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "core/GLOBALS.h"
#include "core/Input.h"
#include "core/Locale.h"
#include "createplayer/FEManager.h"
#include "frontend/UIKorvoChallenge.h"
#include "frontend/UIMainMenu.h"
#include "game/GameState.h"
#include "game/GolferStats.h"
#include "game/GameStep.h"
#include "savegame/SavedGameTask.h"
#include "tests/career/ChallengeBoard.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/FrontEndMovieLog.h"
#include "tests/support/ProfileSetup.h"
#include "tests/ui/StringTables.h"
#include "tests/uiruntime/ZifScriptFixture.h"
#include "tools/writers/ZfxCompiler.h"
#include "uiruntime/ZifAPI.h"

namespace {

using Map = MetaGame_KorvoChallenge_Data_base;

// A global environment is set up before the first test of the program, so the display is ready
// whichever test or filter runs first. The test framework takes ownership of the registered
// object, so it must not be deleted here.
class DisplayFirst : public ::testing::Environment {
public:
    void SetUp() override { DisplaySetUpOnce(); }
};
::testing::Environment* const kDisplayFirst = ::testing::AddGlobalTestEnvironment(new DisplayFirst);

// The recorder hook takes a plain function pointer, so the steps go into a global list instead of
// a fixture member. SetUp empties it, and tests that start twice empty it again in between.
std::vector<std::string> gSteps;
bool RecordStep(const char* step) {
    gSteps.emplace_back(step);
    return false;
}

// The four helpers send the pad's direction buttons through the game's own mapping, so the tests
// use the masks the screen really receives. held 0 gives the mask of a fresh press, held 1 that of
// a button kept down; combining two results gives a diagonal.
int32_t Up(uint8_t held = 0) { return static_cast<int32_t>(Input_uiMap(static_cast<PadButtons_e>(48), held)); }
int32_t Down(uint8_t held = 0) { return static_cast<int32_t>(Input_uiMap(static_cast<PadButtons_e>(49), held)); }
int32_t Left(uint8_t held = 0) { return static_cast<int32_t>(Input_uiMap(static_cast<PadButtons_e>(46), held)); }
int32_t Right(uint8_t held = 0) { return static_cast<int32_t>(Input_uiMap(static_cast<PadButtons_e>(47), held)); }

class KorvoChallenge : public ZifScriptTest {
protected:
    // Most of what the board uses is global or static and outlives a test, so it is brought to a
    // known state here: profile, map, board movie, save manager, screen flags and D-pad counters.
    // The globals that are replaced outright are saved for TearDown.
    void SetUp() override {
        ZifScriptTest::SetUp();
        ResetProfile(0);
        profile_ = USERMgr()->GetCurrentUserInfo();
        ASSERT_NE(profile_, nullptr);
        map_ = MG_KorvoChallengeDB();
        map_->InitOnce();
        map_->Reset();
        challenge_board::ClipPosition at[kNumDimples];
        // The node positions are computed first and then compiled into the board's movie.
        // EachDirectionMovesTheCursorThatWayOnTheScreen measures with the same layout.
        challenge_board::HexBoard(at);
        const challenge_board::Source board = challenge_board::BoardSource(at);
        ASSERT_NE(Script("", board.definitions, board.rootItems), nullptr);
        savedMemCard_ = gMemCardMgr;
        // Save requests land in the fixture's own manager, where a test can read the requested
        // action from m_eAction.
        MemCardMgr_Reset(&record_, "test");
        gMemCardMgr = &record_;
        savedGG_ = gg;
        UIKorvoChallenge& b = gUIKorvoChallenge;
        b.mMedalPopupOpen = b.mProgressChanged = b.mPointerActive = b.mReturnToMainMenu = 0;
        b.mPointerHoldOff = 0;
        b.mFadeIn = 0;
        b.mCursor.mPanelOffsetX = b.mCursor.mPanelOffsetY = 0.0f;
        // These are static counters of the D-pad handling. A value left by an earlier test would
        // shift the event at which the cursor moves.
        UIKorvoChallenge::countdown = UIKorvoChallenge::complete = 0;
        UIKorvoChallenge::centerEastWest = UIKorvoChallenge::centerUpDown = 0;
        // 5 is the centre of the direction layout and means no direction.
        animationDirection = 5;
        // Hole 0, mode -1 and store 0 together describe no round waiting to be stored, so by
        // default leaving the board is free to ask for a save.
        MIDROUND_SAVE_t* s = USERMgr()->GetMidRoundSave();
        s->hole = 0;
        s->gameModeId = -1;
        s->store = 0;
        // -1 is a marker: a launch writes 52 here, so an unchanged -1 shows that nothing was
        // launched.
        FE_GlobalData.returnTarget = -1;
        gSteps.clear();
        gGameStepRecorder = &RecordStep;
    }
    // The step recorder is removed first, so nothing done during the cleanup is recorded. The
    // screen is closed by hand and its update callback dropped, because a test may end with the
    // board half open.
    void TearDown() override {
        gGameStepRecorder = nullptr;
        movieQued = 0;
        SavedGameTask::ResetMachine();
        gMemCardMgr = savedMemCard_;
        gg = savedGG_;
        gUIKorvoChallenge.mSequence.ClearSequence();
        gUIKorvoChallenge.mState = ZifScreenSubscriber::kClosed;
        gUIKorvoChallenge.mScreenUpdate = nullptr;
        map_->InitOnce();
        map_->Reset();
        // Resetting the map does not replace emptying the grid: each cell is set to -1 so no event
        // of this test's board is left in it.
        for (auto& column : map_->m_grid)
            for (int32_t& cell : column) cell = -1;
        ZifScriptTest::TearDown();
    }
    // The grid built with the cursor on an event; every event unlocked unless told.
    void Board(int32_t current) {
        *profile_->GetKorvoChallengeData() = current;
        // The events are unlocked after the grid is built, so locks left by the build cannot stop
        // the cursor. Clearing the movie last drops the drawing calls of the build, and a test
        // then sees just its own.
        gUIKorvoChallenge.BuildGrid(1, nullptr);
        for (Dimple::Data& d : map_->m_dimples) d.m_locked = 0;
        movie.Clear();
    }
    int32_t Current() const { return *profile_->GetKorvoChallengeData(); }
    // Looks at the cell next to the map's cursor without moving it. It expects a grid direction,
    // so a direction seen on the screen goes through GridDirection first.
    int32_t Neighbour(int32_t direction) { return map_->Query(static_cast<OctDirection>(direction)).m_id; }

    UserInfo* profile_ = nullptr;
    Map* map_ = nullptr;
    FrontEndMovieLog movie;
    MemCardMgr record_;
    MemCardMgr* savedMemCard_ = nullptr;
    GLOBALS_t savedGG_;
};

// ---- D-pad ----------------------------------------------------------------------------------------------

TEST_F(KorvoChallenge, DirectionsFromTheButtonMaskUpAndLeftWin) {
    // Directions are numbered like a numeric keypad: 8 up, 2 down, 4 left, 6 right, the corners
    // for diagonals and 5 for none. Where opposite buttons are down together, up beats down and
    // left beats right, so Up with Down gives 8.
    const struct {
        int32_t buttons;
        int32_t direction;
    } cases[] = {
        {0, 5},
        {Up(), 8},
        {Up(1), 8},
        {Down(), 2},
        {Left(1), 4},
        {Right(), 6},
        {Up() | Left(), 7},
        {Up(1) | Right(), 9},
        {Down() | Left(1), 1},
        {Down() | Right(), 3},
        {Up() | Down(), 8},
        {Left() | Right(), 4},
        {UIKorvoChallenge::kCross, 5},
    };
    for (const auto& c : cases) EXPECT_EQ(UIKorvoChallenge::InputDirection(c.buttons), c.direction) << c.buttons;
}

// Each case feeds button events one at a time from event 40 (mid-board) and names the event index at which
// the cursor first moves and the direction it moves in (-1: no move within the events).
TEST_F(KorvoChallenge, DPadBumpsMoveAtTheReleaseOrEveryThirteenthHeldEvent) {
    struct Case {
        const char* name;
        std::vector<int32_t> events;
        int32_t moveAt;
        int32_t direction;
    };
    std::vector<int32_t> held(30, Up(1));
    // In the first case Up and Right are pressed in separate events. The screen collects both and
    // makes one diagonal move, direction 9, when the release arrives at index 2.
    const Case cases[] = {
        {"up then right, released", {Up(), Right(), 0}, 2, 9},
        {"single up released before the 9th event", {Up(), Up(1), Up(1), 0}, 3, 8},
        {"held up: moves at the 9th event", held, 8, 8},
        {"down-left in one press", {Down() | Left(), 0}, 1, 1},
        {"a release alone does nothing", {0, 0}, -1, 5},
        {"another button acts as a release", {Right(), UIKorvoChallenge::kTriangle}, 1, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case can end in the middle of a count, so the counters start from zero for each one.
        UIKorvoChallenge::countdown = UIKorvoChallenge::complete = 0;
        UIKorvoChallenge::centerEastWest = UIKorvoChallenge::centerUpDown = 0;
        animationDirection = 5;
        Board(40);
        const int32_t start = Current();
        // The expected cell is looked up before any event is fed, while the map's cursor is still
        // on event 40. Cases with moveAt -1 expect the cursor to stay on it.
        const int32_t expected = c.moveAt >= 0 ? Neighbour(UIKorvoChallenge::GridDirection(c.direction)) : start;
        ASSERT_GE(expected, 0);
        int32_t movedAt = -1;
        // The loop ends at the first move, so the held case stops at index 8 and its remaining
        // events are not fed.
        for (size_t i = 0; i < c.events.size() && movedAt < 0; ++i) {
            gUIKorvoChallenge.DetectDPadBumps(c.events[i]);
            if (Current() != start) movedAt = static_cast<int32_t>(i);
        }
        EXPECT_EQ(movedAt, c.moveAt);
        EXPECT_EQ(Current(), expected);
        EXPECT_EQ(animationDirection, c.direction);
    }
}

// The board's movie draws y downwards (event k of a column 40 units below event k - 1, odd columns 20 lower):
// each D-pad direction moves the cursor to the node that lies that way on the screen, from a cell of an
// even column (40) and of an odd column (49).
TEST_F(KorvoChallenge, EachDirectionMovesTheCursorThatWayOnTheScreen) {
    struct Case {
        const char* name;
        int32_t buttons;
        float dx, dy;
    };
    // Neighbouring columns are 40 apart and shifted by half a step, so a diagonal is 40 across and
    // 20 up or down. Upward is negative.
    const Case cases[] = {
        {"up", Up(), 0, -40},           {"down", Down(), 0, 40},          {"up-right", Up() | Right(), 40, -20},
        {"down-right", Down() | Right(), 40, 20}, {"up-left", Up() | Left(), -40, -20}, {"down-left", Down() | Left(), -40, 20},
    };
    // Columns alternate in height, so the same diagonal needs a different step in the grid from an
    // even and an odd column. Testing one start cell would miss a mistake in the other kind.
    for (int32_t from : {40, 49}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " from " + std::to_string(from));
            UIKorvoChallenge::countdown = UIKorvoChallenge::complete = 0;
            UIKorvoChallenge::centerEastWest = UIKorvoChallenge::centerUpDown = 0;
            Board(from);
            // A press followed by a release makes exactly one move, which lets the distance be
            // compared with a single step.
            gUIKorvoChallenge.DetectDPadBumps(c.buttons);
            gUIKorvoChallenge.DetectDPadBumps(0);
            ASSERT_NE(Current(), from) << "the cursor did not move";
            const challenge_board::ClipPosition a = challenge_board::HexPosition(from), b = challenge_board::HexPosition(Current());
            EXPECT_EQ(b.x - a.x, c.dx) << "to event " << Current();
            EXPECT_EQ(b.y - a.y, c.dy) << "to event " << Current();
        }
    }
}

TEST_F(KorvoChallenge, AHeldDirectionRepeatsEveryThirteenthEvent) {
    Board(40);
    std::vector<int32_t> moves;
    int32_t last = Current();
    // Indexes 0 to 8 are the nine counted events before the first move. After it 9 to 12 are
    // skipped and 13 to 21 counted, giving the next move at 21, then 34. The one after would be
    // 47, past the 40 events fed.
    for (int32_t i = 0; i < 40; ++i) {
        gUIKorvoChallenge.DetectDPadBumps(Down(1));
        if (Current() != last) {
            moves.push_back(i);
            last = Current();
        }
    }
    EXPECT_EQ(moves, (std::vector<int32_t>{8, 21, 34})) << "4 skipped, 9 counted after each move";
}

TEST_F(KorvoChallenge, CrossAfterADirectionMovesFirstThenLaunchesTheNewCell) {
    Board(40);
    const int32_t target = Neighbour(6);
    gUIKorvoChallenge.HandleInput(Right());
    // A press alone is just remembered, so the cursor has not moved yet.
    EXPECT_EQ(Current(), 40);
    // CROSS counts as the release of the waiting direction, so the move is carried out before the
    // launch. In the other order the round would start on event 40 instead of the cell the player
    // steered to.
    gUIKorvoChallenge.HandleInput(UIKorvoChallenge::kCross);
    EXPECT_EQ(Current(), target);
    EXPECT_EQ(gUIKorvoChallenge.mProgressChanged, 1);
    EXPECT_EQ(FE_GlobalData.returnTarget, 52) << "launched: the front end comes back to the board";
    EXPECT_EQ(gg.modeAfterClubHouse, 4);
}

// ---- pointer --------------------------------------------------------------------------------------------

TEST_F(KorvoChallenge, PointerSelectsInsideTheBoxPansOutsideAndIgnoresTheFirstFive) {
    Board(0);
    UIKorvoChallenge& b = gUIKorvoChallenge;
    // Event 19 (column 2, step 1) sits at (180, 140) in the board, inside the pointer box.
    b.mPointerHoldOff = UIKorvoChallenge::kPointerHoldOff;
    // The sixth event below uses the same position and does select, so it is the hold-off and not
    // the place that makes these five do nothing.
    for (int i = 0; i < 5; ++i) b.HandleMouseInput(180.0f, 140.0f);
    EXPECT_EQ(Current(), 0) << "the first five pointer events after opening are ignored";
    EXPECT_EQ(b.mPointerActive, 0);
    b.HandleMouseInput(180.0f, 140.0f);
    EXPECT_EQ(Current(), 19);
    EXPECT_EQ(b.mPointerActive, 1);
    EXPECT_EQ(b.mProgressChanged, 1);
    // The map has a cursor of its own beside the event stored in the profile. Both must move
    // together, because Neighbour and the D-pad start from the map's.
    EXPECT_EQ(map_->GridInfo(kOctStay).m_id, 19) << "the map's cursor follows";

    // Outside the box, 300 right and 400 below the centre: 4.5 units away, split 3:4.
    b.HandleMouseInput(UIKorvoChallenge::GRID_CENTER_X + 300.0f, UIKorvoChallenge::GRID_CENTER_Y + 400.0f);
    // The pointer is 500 from the centre, so the 4.5 units split into 300/500 of 4.5, which is
    // 2.7, and 400/500 of 4.5, which is 3.6. The signs are negative because the panel slides away
    // from the pointer's side.
    EXPECT_NEAR(b.mCursor.mPanelOffsetX, -2.7f, 1e-4f);
    EXPECT_NEAR(b.mCursor.mPanelOffsetY, -3.6f, 1e-4f);
    EXPECT_EQ(Current(), 19);
    // On the centre's row the pointer pans nothing.
    b.HandleMouseInput(UIKorvoChallenge::GRID_CENTER_X + 300.0f, UIKorvoChallenge::GRID_CENTER_Y);
    // The offset is still the one from the previous event: nothing was added, and it was not put
    // back to zero either.
    EXPECT_NEAR(b.mCursor.mPanelOffsetX, -2.7f, 1e-4f);

    // With the medal popup open the pointer moves nothing.
    b.mMedalPopupOpen = 1;
    b.HandleMouseInput(100.0f, 100.0f);
    EXPECT_EQ(Current(), 19);
}

// ---- medal popup ----------------------------------------------------------------------------------------

TEST_F(KorvoChallenge, SquareShowsMedalRequirementsExceptOnABoss) {
    Board(6);
    // The test depends on event 6 being a boss, so that is checked before its missing popup is
    // taken as proof.
    ASSERT_EQ(map_->GridInfo(kOctStay).m_isBoss, 1);
    gUIKorvoChallenge.HandleInput(UIKorvoChallenge::kSquare);
    EXPECT_EQ(gUIKorvoChallenge.mMedalPopupOpen, 0);
    EXPECT_FALSE(movie.Has("gotoAndPlay /mgkv/mgkv/medalPopup pShow"));

    Board(1);
    gUIKorvoChallenge.HandleInput(UIKorvoChallenge::kSquare);
    EXPECT_EQ(gUIKorvoChallenge.mMedalPopupOpen, 1);
    EXPECT_TRUE(movie.Has("gotoAndPlay /mgkv/mgkv/medalPopup pShow"));
    EXPECT_EQ(movie.Value("/mgkv/mgkv/medalPopup/medalPopupContent/buttons/selectButton/_visible"), "1");
    // "<unset>" is what the log answers for a path that was never written, so this checks that
    // some text arrived without fixing its wording.
    EXPECT_NE(movie.Value("/mgkv/mgkv/medalPopup/medalPopupContent/goldDesc"), "<unset>");
    // While open, the D-pad does nothing and TRIANGLE closes it.
    gUIKorvoChallenge.HandleInput(Up());
    // The direction press is completed by its release, since a press alone would not move the
    // cursor even without the popup.
    gUIKorvoChallenge.HandleInput(0);
    EXPECT_EQ(Current(), 1);
    gUIKorvoChallenge.HandleInput(UIKorvoChallenge::kTriangle);
    EXPECT_EQ(gUIKorvoChallenge.mMedalPopupOpen, 0);
    EXPECT_TRUE(movie.Has("gotoAndPlay /mgkv/mgkv/medalPopup pHide"));
}

// The requirement values go into the English texts gold first; an empty text stops the popup unplayed
// with its flag set, so CROSS and TRIANGLE still act.
TEST_F(KorvoChallenge, MedalRequirementsInTheSampleTextsAndAnEmptyTextStops) {
    // The wording is compared exactly below, so the table comes from the English sample texts and
    // language 0 is selected to use it.
    uitest::KeepStringTable(0, uitest::SampleStrings("en.txt"));
    uitest::UseLanguage(0);
    Board(1);  // putting on hole 2: bronze 1, silver 2, gold 3
    gUIKorvoChallenge.ShowMedalRequirements(1);
    const std::string content = "/mgkv/mgkv/medalPopup/medalPopupContent/";
    EXPECT_EQ(movie.Value(content + "eventTitle"), "Putting - Hole 2");
    EXPECT_EQ(movie.Value(content + "goldDesc"), "Hole 3 putts.");
    EXPECT_EQ(movie.Value(content + "silverDesc"), "Hole 2 putts.");
    EXPECT_EQ(movie.Value(content + "bronzeDesc"), "Hole 1 putt.");
    EXPECT_TRUE(movie.Has("gotoAndPlay /mgkv/mgkv/medalPopup pShow"));

    // The first popup already wrote all three texts and played pShow. Without clearing, those old
    // entries would hide the missing ones.
    movie.Clear();
    gUIKorvoChallenge.mMedalPopupOpen = 0;
    // Index 1 is the silver text, the middle one in the gold, silver, bronze order. Gold is
    // therefore written before the stop, and silver and the pShow call are missing.
    std::snprintf(map_->GetDimple(1)->m_medalText[1], Dimple::kTextSize, "%s", "LOC_EMPTY");
    gUIKorvoChallenge.ShowMedalRequirements(1);
    EXPECT_EQ(gUIKorvoChallenge.mMedalPopupOpen, 1);
    EXPECT_EQ(movie.Value(content + "goldDesc"), "Hole 3 putts.");
    EXPECT_EQ(movie.Value(content + "silverDesc"), "<unset>");
    EXPECT_FALSE(movie.Has("gotoAndPlay /mgkv/mgkv/medalPopup pShow"));
    // The flag is set although the popup never appeared, so TRIANGLE is taken as closing it and
    // the board is not stuck.
    gUIKorvoChallenge.HandleInput(UIKorvoChallenge::kTriangle);
    EXPECT_EQ(gUIKorvoChallenge.mMedalPopupOpen, 0);
}

// ---- launching ------------------------------------------------------------------------------------------

TEST_F(KorvoChallenge, TheLastBossPlaysItsFirstMovieOnlyOnTheFirstAttempt) {
    const std::string tbfirst = "VI_vFadeToBlackAndStreamFullScreenVideoSequence(data/moviesp/tbfirst.NGC)";
    // Counts exact matches, adding 1 for each step equal to the movie's full command. Counting
    // also catches a movie that plays twice.
    auto played = [&] {
        int n = 0;
        for (const std::string& s : gSteps) n += s == tbfirst;
        return n;
    };
    // -1 stands for an event never attempted. A 0 is already a recorded result, so the second
    // launch below skips the movie.
    profile_->mKorvoTrophies[85] = -1;
    gUIKorvoChallenge.LaunchEvent(85);
    EXPECT_EQ(played(), 1);
    EXPECT_EQ(FE_GlobalData.returnTarget, 52);
    gSteps.clear();
    profile_->mKorvoTrophies[85] = 0;
    gUIKorvoChallenge.LaunchEvent(85);
    EXPECT_EQ(played(), 0);
    // Event 84 shows that the movie belongs to event 85 and not to launches in general.
    gUIKorvoChallenge.LaunchEvent(84);
    EXPECT_EQ(played(), 0);
}

TEST_F(KorvoChallenge, TheIntroMoviePlaysOnlyBeforeTheFirstVisitToTheBoard) {
    const std::string kcintro = "VI_vFadeToBlackAndStreamFullScreenVideoSequence(data/moviesp/kcintro.NGC)";
    auto played = [&] {
        int n = 0;
        for (const std::string& s : gSteps) n += s == kcintro;
        return n;
    };
    UIKorvoChallenge& b = gUIKorvoChallenge;
    *profile_->GetKorvoChallengeData() = -1;
    // The stored event is -1 at this point, the value of a profile that has not been on the board.
    // The start plays the intro and still goes on to open the board.
    StartKorvoChallengeMode();
    EXPECT_EQ(played(), 1);
    EXPECT_EQ(movieQued, 0) << "the queue is played out";
    EXPECT_EQ(GMDriverMgr()->GetGameModeDriverType(), GM_DRIVER_CHALLENGE);
    // The state is a set of bits, so just the opening bit is compared.
    EXPECT_EQ(b.mState & ZifScreenSubscriber::kOpening, ZifScreenSubscriber::kOpening);

    // Once the board has stored a current event the profile has been there: no intro.
    b.mSequence.ClearSequence();
    // The board is closed by hand, so the second start opens it from the beginning instead of
    // finding it already opening.
    b.mState = ZifScreenSubscriber::kClosed;
    ResetProfile(0);  // the first opening's sponsorship offer is not this test's
    *profile_->GetKorvoChallengeData() = 0;
    // Without this the intro recorded by the first start would be counted again.
    gSteps.clear();
    StartKorvoChallengeMode();
    EXPECT_EQ(played(), 0);
    EXPECT_EQ(b.mState & ZifScreenSubscriber::kOpening, ZifScreenSubscriber::kOpening);
}

// ---- leaving --------------------------------------------------------------------------------------------

TEST_F(KorvoChallenge, LeavingSavesOnlyAfterAMoveAndNeverWithARoundWaiting) {
    // Two conditions decide whether leaving asks for a save: the cursor has moved, and no round is
    // waiting to be stored. The third case shows that a waiting round wins over a move.
    const struct {
        const char* name;
        uint8_t moved;
        bool roundWaiting;
        bool asks;
    } cases[] = {
        {"moved", 1, false, true},
        {"not moved", 0, false, false},
        {"moved, a round waiting to be stored", 1, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case leaves a save question open, so the task machine and the manager are
        // reset for each one.
        SavedGameTask::ResetMachine();
        MemCardMgr_Reset(&record_, "test");
        MIDROUND_SAVE_t* s = USERMgr()->GetMidRoundSave();
        // A waiting round is described by all three fields together: a hole reached, a valid mode
        // and the store mark. The other branch writes the same empty values as SetUp.
        s->hole = c.roundWaiting ? 3 : 0;
        s->gameModeId = c.roundWaiting ? 0 : -1;
        s->store = c.roundWaiting ? 1 : 0;
        movie.Clear();
        // Leaving turns both flags round, so they start opposite to what is expected: the return
        // request is used up and the main menu is told to restart.
        gUIKorvoChallenge.mReturnToMainMenu = 1;
        gUIMainMenu.mRestart = 0;
        gUIKorvoChallenge.mProgressChanged = c.moved;
        gUIKorvoChallenge.HandleInput(UIKorvoChallenge::kTriangle);
        EXPECT_EQ(gMemCardMgr->m_eAction == 0x10001, c.asks);
        EXPECT_EQ(movie.Has("StartMenus /mmnu/mmnu"), !c.asks) << "left at once unless it asks";
        if (!c.asks) {
            EXPECT_EQ(gUIKorvoChallenge.mReturnToMainMenu, 0);
            EXPECT_EQ(gUIMainMenu.mRestart, 1);
            continue;
        }
        // A cancelled save keeps the board and its progress; any other answer leaves.
        UIKorvoChallenge::DoneWithKorvoChallengeSaveQuery(-1);
        // After a cancel the move still counts as unsaved progress. The answer 1 clears it and
        // opens the menus.
        EXPECT_EQ(gUIKorvoChallenge.mProgressChanged, 1);
        EXPECT_FALSE(movie.Has("StartMenus /mmnu/mmnu"));
        UIKorvoChallenge::DoneWithKorvoChallengeSaveQuery(1);
        EXPECT_EQ(gUIKorvoChallenge.mProgressChanged, 0);
        EXPECT_TRUE(movie.Has("StartMenus /mmnu/mmnu"));
    }
}

TEST_F(KorvoChallenge, FocusWaitsForTheSaveTaskToBeIdle) {
    // busy lives on the stack, so the real pointer is saved and put back before the test ends;
    // left in place it would dangle.
    SavedGameTask busy{};
    SavedGameTask* idle = SavedGameTask::s_pActiveTask;
    SavedGameTask::s_pActiveTask = &busy;
    gUIKorvoChallenge.RegainFocus(0);
    EXPECT_EQ(gUIKorvoChallenge.mScreenUpdate, &UIKorvoChallenge_WatchForSavedGameIdle);
    // While the task is busy the watcher must leave itself installed, because it is the callback
    // that will look again on the next frame.
    gUIKorvoChallenge.mScreenUpdate();
    EXPECT_EQ(gUIKorvoChallenge.mScreenUpdate, &UIKorvoChallenge_WatchForSavedGameIdle);
    SavedGameTask::s_pActiveTask = idle;
    // Once the active task is the idle one, the watcher puts the board's normal frame callback in
    // its own place.
    gUIKorvoChallenge.mScreenUpdate();
    EXPECT_EQ(gUIKorvoChallenge.mScreenUpdate, &KorvoChallengeScreenUpdateCallback);
}

// Back from a challenge round (return target 28) with the board's skip-save byte set, the main menu's save
// check offers no save and clears the byte.
TEST_F(KorvoChallenge, TheSkipSaveByteStopsTheMainMenusSaveOnce) {
    profile_->mPresent = 1;
    FE_GlobalData.returnTarget = 28;
    FE_GlobalData.noSave = 0;
    // The sponsor's save is made pending on purpose, to show that the skip applies to this one
    // check and does not use up the other request.
    gUIMainMenu.mSponsorSavePending = 1;
    gUIMainMenu.mPlayersSaved = 0;
    gUIKorvoChallenge.mSkipSave = 1;
    gUIMainMenu.CheckToSeeIfGameSaveNeeded();
    EXPECT_EQ(gUIKorvoChallenge.mSkipSave, 0);
    EXPECT_EQ(gUIMainMenu.mPlayersSaved, 1) << "nothing to save";
    EXPECT_EQ(gUIMainMenu.mSponsorSavePending, 1) << "the sponsor's pending save is left for later";
    EXPECT_NE(gMemCardMgr->m_eAction, 0x10001);
    // TearDown does not reset the main menu's flag or the profile's mPresent, so the test puts
    // both back itself.
    gUIMainMenu.mSponsorSavePending = 0;
    profile_->mPresent = 0;
}

// ---- drawing, icons and texts ---------------------------------------------------------------------------

TEST_F(KorvoChallenge, TheFrameRedrawsOnlyTheCellsThatChangedAndFadesIn) {
    Board(40);
    UIKorvoChallenge& b = gUIKorvoChallenge;
    // The frame compares the last cell it drew with the stored event. Making them 40 and 41 gives
    // one change: 40 is drawn inactive with "ia" and 41 active with "a".
    b.mLastShownCell = 40;
    *profile_->GetKorvoChallengeData() = 41;
    b.UpdateFrame();
    EXPECT_TRUE(movie.Has("gotoAndPlay /mgkv.mgkv.menu.m40 ia"));
    EXPECT_TRUE(movie.Has("gotoAndPlay /mgkv.mgkv.menu.m41 a"));
    EXPECT_TRUE(movie.Has("gotoAndPlay /mgkv.mgkv.mini_map.markerClip.mr41 active"));
    EXPECT_EQ(b.mLastShownCell, 41);
    // The first frame is drawn fully transparent, and the 20 that follow bring the factor to 1.
    EXPECT_FLOAT_EQ(b.mCursor.mAlphaFactor, 0.0f);
    for (int i = 1; i < 21; ++i) b.UpdateFrame();
    EXPECT_FLOAT_EQ(b.mCursor.mAlphaFactor, 1.0f) << "21 frames from 0 to 1";
    movie.Clear();
    b.UpdateFrame();
    EXPECT_FALSE(movie.Has("gotoAndPlay /mgkv.mgkv.menu.m41 a")) << "an unchanged cell is not redrawn";
    // The event's details are not written again either while the current event stays the same.
    EXPECT_EQ(movie.Value("/mgkv/mgkv/eventClip/txtCourse"), "<unset>");
}

TEST_F(KorvoChallenge, IconsByBossParTypeAndModeWithFallbacks) {
    Dimple::Data d;
    const struct {
        int32_t id;
        uint8_t boss;
        int32_t holes;
        int32_t mode;
        const char* movie;
    } cases[] = {
        {85, 1, 1, 1, "i_kcb_brell"},
        {6, 1, 1, 1, "i_kcb_marsh"},
        {7, 1, 6, 1, "i_kc_par4"},        // a boss missing from the boss table: the par icon
        {7, 1, 1, 18, "i_kgm_stableford"},  // or the mode's icon
        {3, 0, 5, 0, "i_kc_par5"},
        {3, 0, 7, 40, "i_kc_par3"},
        {3, 0, 1, 39, "i_kc_closetopin"},
        {3, 0, 1, 99, "i_fm_myappearance"},
    };
    // The icon is chosen in a fixed order: the boss's own picture if the table has one, then the
    // par icon for hole choices 5, 6 and 7, then the mode's icon. So choice 7 gives par 3 even
    // with mode 40, and the unknown mode 99 ends at a default picture.
    for (const auto& c : cases) {
        d.m_id = c.id;
        d.m_isBoss = c.boss;
        d.m_holeSelect = c.holes;
        d.m_gameMode = c.mode;
        EXPECT_STREQ(UIKorvoChallenge::KC_GetMovie(d), c.movie) << c.id << " " << c.mode;
    }
}

TEST_F(KorvoChallenge, HoleTextsByTypeAndLowestHoleOfTheMask) {
    Board(0);
    Dimple::Data* d = map_->GetDimple(3);
    // Small values name a kind of course, while larger ones are a mask in which hole n is bit n +
    // 3: bit 6 is hole 3 and bit 21 is hole 18. With bits 6 and 9 set the lower hole is named.
    // Bits 3 and 22 lie just outside the holes and give an empty text.
    const struct {
        int32_t holes;
        const char* key;
    } cases[] = {
        {1, "UI_Fl18s"}, {7, "UI_TeamSelect_Par3"}, {(1 << 6) | (1 << 9), "UI_Hole3"},
        {1 << 21, "UI_Hole18"}, {1 << 22, nullptr}, {(1 << 3) | (1 << 22), nullptr},
    };
    for (const auto& c : cases) {
        d->m_holeSelect = c.holes;
        const std::string expected = c.key == nullptr ? "" : Locale_GetString(c.key);
        EXPECT_EQ(std::string(gUIKorvoChallenge.GetGameHoleString(3)), expected) << c.holes;
    }
}

// The opponents' names: nickname only when valid, longer than one character and not golfer 14; golfers
// from 61 are the profile's own created golfer; slots past the event's opponents are empty.
TEST_F(KorvoChallenge, OpponentNamesWithAndWithoutNicknames) {
    Board(0);
    struct Saved {
        int32_t id;
        GolferData_t record;
    };
    // The test overwrites shared golfer records that the fixture does not restore, so whole copies
    // are kept and written back at the end.
    std::vector<Saved> saved;
    auto name = [&](GolferData_t* g, const char* first, const char* nick, const char* last) {
        std::snprintf(g->firstName, sizeof g->firstName, "%s", first);
        std::snprintf(g->nickname, sizeof g->nickname, "%s", nick);
        std::snprintf(g->lastName, sizeof g->lastName, "%s", last);
    };
    for (int32_t id : {3, 4, 14}) saved.push_back({id, *GolferStats::GetGolferStats(id)});
    // Each name tries one rule: "Steady" is shown, "NA" counts as no nickname, golfer 14's "Dart"
    // is dropped although it is a good one, and the created golfer's "R" is too short.
    name(GolferStats::GetGolferStats(3), "Ada", "Steady", "Marsh");
    name(GolferStats::GetGolferStats(4), "Bram", "NA", "Holt");
    name(GolferStats::GetGolferStats(14), "Cleo", "Dart", "Vance");
    name(&profile_->mGolferData, "Rowan", "R", "Pike");
    const struct {
        int32_t golfer;
        const char* text;
    } cases[] = {
        {3, "Ada \"Steady\" Marsh"}, {4, "Bram Holt"}, {14, "Cleo Vance"}, {61, "Rowan Pike"},
    };
    Dimple::Data* d = map_->GetDimple(5);
    for (const auto& c : cases) {
        // Two opponents are set and the second is the same each time, so slot 0 carries the case
        // and slot 2 is the first one that must come out empty.
        d->m_numOpponents = 2;
        d->m_opponents[0] = c.golfer;
        d->m_opponents[1] = 3;
        movie.Clear();
        gUIKorvoChallenge.RefreshEventDetails(5);
        EXPECT_EQ(movie.Value("/mgkv/mgkv/eventClip/txtOpponent0"), c.text) << c.golfer;
        EXPECT_EQ(movie.Value("/mgkv/mgkv/eventClip/txtOpponent2"), "") << "past the event's two opponents";
    }
    for (const Saved& s : saved) *GolferStats::GetGolferStats(s.id) = s.record;
}

// Opening switches to the challenge driver, streams the course logos, restores the map's events and resets
// the per-show state; closing puts the panel back and releases the logos.
TEST_F(KorvoChallenge, OpeningAndClosing) {
    UIKorvoChallenge& b = gUIKorvoChallenge;
    // These are leftovers of an earlier visit, set to values that opening must replace. Event 30
    // is unlocked for the same reason, to see its lock return.
    b.mLastShownCell = 12;
    b.mFadeIn = 105;
    b.mMedalPopupOpen = 1;
    map_->GetDimple(30)->m_locked = 0;
    b.Show();
    EXPECT_EQ(GMDriverMgr()->GetGameModeDriverType(), GM_DRIVER_CHALLENGE);
    EXPECT_EQ(b.mPointerHoldOff, UIKorvoChallenge::kPointerHoldOff);
    EXPECT_EQ(b.mLastShownCell, -1);
    EXPECT_EQ(b.mFadeIn, 0);
    EXPECT_EQ(b.mMedalPopupOpen, 0);
    EXPECT_EQ(map_->GetDimple(30)->m_locked, 1) << "the events come back from their pristine copy";
    EXPECT_EQ(b.mScreenUpdate, &KorvoChallengeScreenUpdateCallback);
    EXPECT_TRUE(movie.Has("game_StreamSlot SlotCS"));
    EXPECT_TRUE(movie.Has("ShowControllerHelpText _root.iTbox MMnu_m"));
    // The cell is drawn as locked, so the events are restored before the grid is drawn.
    EXPECT_TRUE(movie.Has("gotoAndPlay /mgkv.mgkv.menu.m30.hexBack locked"));
    EXPECT_EQ(b.mState & ZifScreenSubscriber::kOpening, ZifScreenSubscriber::kOpening);

    // The opening is not played through here, so the state is set to open by hand before hiding.
    b.mState = ZifScreenSubscriber::kOpen;
    movie.Clear();
    // The panel is moved away first, otherwise offsets of 0 after Hide would prove nothing.
    b.mCursor.SetPanelPosition(-20.0f, -20.0f);
    b.Hide();
    EXPECT_FLOAT_EQ(b.mCursor.mPanelOffsetX, 0.0f);
    EXPECT_FLOAT_EQ(b.mCursor.mPanelOffsetY, 0.0f);
    EXPECT_TRUE(movie.Has("game_ReleaseSlot SlotCS"));
    EXPECT_TRUE(movie.Has("ClearHelpText _root.iTbox "));
}

// ---- a stored current event that is no event ------------------------------------------------------------

TEST_F(KorvoChallenge, AStoredEventOutsideTheBoardIsReplacedOrNeverUsedAsAnIndex) {
    // Replaced by the first unlocked event.
    *profile_->GetKorvoChallengeData() = 200;
    // 200 is past the last event, 85. The build looks for an unlocked event to replace it, finds
    // event 0, and draws that one as current.
    gUIKorvoChallenge.BuildGrid(1, nullptr);
    EXPECT_EQ(Current(), 0);
    EXPECT_TRUE(movie.Has("gotoAndPlay /mgkv.mgkv.menu.m0 a"));

    // Every event locked: the value stays, no cell is current, no details, CROSS launches nothing.
    for (int32_t stored : {200, -3}) {
        SCOPED_TRACE(stored);
        DiagCapture diag;
        movie.Clear();
        map_->Reset();
        for (Dimple::Data& e : map_->m_dimples) e.m_locked = 1;
        // The pristine copy is locked as well, so restoring the events from it cannot unlock one
        // and provide a replacement.
        for (int32_t i = 0; i < kNumDimples; ++i) map_->m_pristine[i].m_locked = 1;
        *profile_->GetKorvoChallengeData() = stored;
        gUIKorvoChallenge.BuildGrid(1, nullptr);
        EXPECT_EQ(Current(), stored);
        EXPECT_TRUE(diag.contains("no cell is current"));
        for (const std::string& line : movie.lines) {
            // A line ending in " a" is the call that draws a cell as current. The length is
            // checked first, because size() - 2 would wrap around for a shorter line.
            EXPECT_FALSE(line.size() >= 2 && line.compare(line.size() - 2, 2, " a") == 0) << "a cell made current: " << line;
            EXPECT_EQ(line.find("eventClip"), std::string::npos) << line;
            // The small map's marker for the current event plays "active", so it must not appear
            // for any cell.
            EXPECT_EQ(line.find("active"), std::string::npos) << line;
        }
        EXPECT_EQ(map_->GridInfo(kOctStay).m_valid, 0);
        FE_GlobalData.returnTarget = -1;
        // CROSS, SQUARE and the frame each read the current event, so all three are tried with the
        // value that is no index.
        gUIKorvoChallenge.HandleInput(UIKorvoChallenge::kCross);
        gUIKorvoChallenge.HandleInput(UIKorvoChallenge::kSquare);
        gUIKorvoChallenge.UpdateFrame();
        EXPECT_EQ(FE_GlobalData.returnTarget, -1) << "nothing launched";
        EXPECT_EQ(gUIKorvoChallenge.mMedalPopupOpen, 0);
        EXPECT_TRUE(diag.contains("nothing to launch"));
        EXPECT_FALSE(movie.Has("gotoAndPlay /mgkv/mgkv/eventClip/medal hide"));
    }
}

// ---- the sample disc's board movie ----------------------------------------------------------------------

class KorvoChallengeMovie : public ZifMovieTest {
protected:
    // Unlike the fixture above, this one runs the real movie sources: both are compiled from their
    // text, loaded with the root movie first, and the board is then opened through the root's
    // OpenScreen function. The updates afterwards give the screen time to be built before a test
    // reads it.
    void SetUp() override {
        // The board's movie comes through the front end's own command handling, so commands are not captured.
        ZifMovieTest::SetUp();
        for (const char* path : {"data/ui/fe_root.zfx", "data/movies/kcboard.zfx"}) {
            std::ifstream in(std::string(KORVO_SOURCE_DIR) + "/" + path);
            std::stringstream text;
            text << in.rdbuf();
            std::vector<uint8_t> bytes;
            std::string error;
            // Just the file name after the last slash is passed on, "kcboard.zfx" for the second
            // movie.
            const std::string name = std::string(path).substr(std::string(path).rfind('/') + 1);
            ASSERT_TRUE(zfxw::CompileMovie(text.str(), name, bytes, error)) << path << ": " << error;
            // The loop's byte buffer ends with each round, so it goes through Keep before it is
            // loaded.
            ASSERT_GE(Load(Keep(bytes)), 0) << path;
        }
        ZifUpdate(20);
        ZifCallFunction("OpenScreen", nullptr, nullptr, 1, "mgkv");
        for (int i = 0; i < 6; ++i) ZIF_vUpdate(20);
    }
    // The value starts at -1, so a path that sets nothing does not look like the 0, 1 or 2000 the
    // tests expect.
    static float Number(const char* path) {
        float v = -1;
        ZifGetInternalVariable(path, &v);
        return v;
    }
    // The value is held while its text is taken and released afterwards, so it cannot go away in
    // between. The result is a copy and does not depend on the value any more.
    static std::string Text(const char* path) {
        ZifValue* v = ZifActionInterpreter::getVariable(Level(0), nullptr, path, true, true);
        ZifHold(v);
        ZifUtf8String s;
        v->toString(s);
        ZifRelease(v);
        return s.c_str();
    }
};

// The board writes the medal texts before it plays "pShow": the content must already be there to keep them.
TEST_F(KorvoChallengeMovie, MedalTextsWrittenBeforeTheShowAreKeptAndThePopupShowsAndHides) {
    // This is the real movie interface and not the log, so the calls below reach the compiled
    // clips.
    FrontEndMovie& m = *FrontEndMovie_Default();
    EXPECT_EQ(Number("mgkv.mgkv.medalPopup.medalPopupContent._y"), 2000) << "off the screen until shown";
    m.SetText("/mgkv/mgkv/medalPopup/medalPopupContent/goldDesc", "Hole 3 putts.");
    // The board itself sends 1 for this button when the popup opens. Writing 0 here makes a lost
    // value noticeable after the show.
    m.SetInt("/mgkv/mgkv/medalPopup/medalPopupContent/buttons/selectButton/_visible", 0);
    m.Call("gotoAndPlay", "/mgkv/mgkv/medalPopup", "pShow");
    // The jump to pShow takes effect with the next update, which moves the content from 2000 to 0.
    // The same holds for pHide on the way back.
    ZIF_vUpdate(20);
    EXPECT_EQ(Number("mgkv.mgkv.medalPopup.medalPopupContent._y"), 0);
    EXPECT_EQ(Text("mgkv.mgkv.medalPopup.medalPopupContent.goldDesc"), "Hole 3 putts.");
    EXPECT_EQ(Number("mgkv.mgkv.medalPopup.medalPopupContent.buttons.selectButton._visible"), 0);
    m.Call("gotoAndPlay", "/mgkv/mgkv/medalPopup", "pHide");
    ZIF_vUpdate(20);
    EXPECT_EQ(Number("mgkv.mgkv.medalPopup.medalPopupContent._y"), 2000);
    // Every event clip and marker the board draws is there.
    for (int32_t id : {0, 42, 85}) {
        // The first, a middle and the last event stand for the whole board. Reading _visible also
        // proves that the clip exists, since a missing one would give -1 and not 1.
        const std::string node = "mgkv.mgkv.menu.m" + std::to_string(id);
        EXPECT_EQ(Number((node + ".hexBack._visible").c_str()), 1) << id;
        EXPECT_EQ(Number((node + ".mIcon._visible").c_str()), 1) << id;
        EXPECT_EQ(Number(("mgkv.mgkv.mini_map.markerClip.mr" + std::to_string(id) + "._visible").c_str()), 1) << id;
    }
    EXPECT_EQ(Number("mgkv.mgkv.eventClip.courseIcon._visible"), 1);
    EXPECT_EQ(Number("mgkv.mgkv.eventClip.medal._visible"), 1);
}

}  // namespace
