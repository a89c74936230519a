// The main and golfer state engines: call orders of the stack operations, the frame update with its
// menus, the argument guards, and leaving the tutorial.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "career/UserManager.h"
#include "core/GLOBALS.h"
#include "core/HomeButton.h"
#include "game/GameManager.h"
#include "golferstate/GolferState.h"
#include "golferstate/GolferStates.h"
#include "hud/GUI.h"
#include "tests/core/CoreSetup.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/ProfileSetup.h"

namespace {

// Puts recording functions into some rows of the golfer state table, drives the players' state
// stacks and compares the logged callbacks with the expected order. The recorders append to the
// shared gCalls, so a test clears it after its preparing calls and compares just what follows. The
// table is global too, so the fixture restores it afterwards. Later tests reach the golfer update
// through the main engine and check what leaving the tutorial resets.
std::vector<std::string> gCalls;

template <int S>
void Init(PlayerNumber_t p) {
    // The top state is read while Init runs, so "I4:0 top 4" also proves that state 4 was on
    // player 0's stack before its Init was called.
    gCalls.push_back(std::string("I").append(std::to_string(S)).append(":").append(std::to_string(p)).append(" top ")
                         .append(std::to_string(GOLFERSTATE_GetCurrentState(p))));
}
template <int S>
void Update(PlayerNumber_t p) {
    gCalls.push_back(std::string("U").append(std::to_string(S)).append(":").append(std::to_string(p)));
}
template <int S>
void Exit(PlayerNumber_t p) {
    gCalls.push_back(std::string("E").append(std::to_string(S)).append(":").append(std::to_string(p)));
}
// The table holds plain function pointers that are given just the player, so the state number has
// to be a template argument for the log to name the state.
template <int S>
void Row() {
    sGolferStateEngineTable[S] = {Init<S>, Update<S>, Exit<S>};
}

class GolferStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        CoreSetUpOnce();
        OpenProfilesOnce();
        // The copy must come before the Row calls, or TearDown would put the recorders back as if
        // they were the game's functions.
        saved_ = std::vector<GolferStateEngineRow>(sGolferStateEngineTable,
                                                   sGolferStateEngineTable + GSTATE_COUNT);
        Row<1>();
        Row<4>();
        Row<5>();
        Row<11>();
        Row<20>();
        Row<21>();
        GOLFERSTATE_OpenONCE();
        GolferStates_Reset();
        gHomeButton = HomeButtonState{};
        gCalls.clear();
    }
    void TearDown() override {
        GOLFERSTATE_OpenONCE();
        for (int i = 0; i < GSTATE_COUNT; ++i) sGolferStateEngineTable[i] = saved_[i];
        gHomeButton = HomeButtonState{};
    }
    std::vector<GolferStateEngineRow> saved_;
    DiagCapture diag_;
};

TEST_F(GolferStateTest, OperationsRunExitsAndInitsInTheirOrder) {
    GOLFERSTATE_Set(1, 0);
    GOLFERSTATE_Push(4, 0);
    GOLFERSTATE_Push(5, 0);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"I1:0 top 1", "I4:0 top 4", "I5:0 top 5"}));
    gCalls.clear();
    GOLFERSTATE_Set(11, 0);  // three exits from the top down, then the one Init
    EXPECT_EQ(gCalls, (std::vector<std::string>{"E5:0", "E4:0", "E1:0", "I11:0 top 11"}));
    // top is an index, not a count: 0 means one state on the stack, and an empty stack has -1.
    EXPECT_EQ(GolferStateMachine[0].top, 0);

    GOLFERSTATE_Push(1, 0);
    gCalls.clear();
    GOLFERSTATE_Switch(20, 0);  // the covered state keeps its slot
    EXPECT_EQ(gCalls, (std::vector<std::string>{"E1:0", "I20:0 top 20"}));
    EXPECT_EQ(GolferStateMachine[0].slots[0], 11);

    gCalls.clear();
    GOLFERSTATE_Pop(0);  // the uncovered state gets neither Init nor Exit
    GOLFERSTATE_Update();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"E20:0", "U11:0"}));

    GOLFERSTATE_Push(21, 0);
    gCalls.clear();
    GOLFERSTATE_Kill(0);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"E21:0", "E11:0"}));
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), -1);
}

TEST_F(GolferStateTest, EmptyRowsAreSkippedAndTheStackHoldsFive) {
    GOLFERSTATE_Set(0, 2);  // an empty row can be set and does nothing
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(2), 0);
    // The Set filled slot 0, so four pushes bring top to 4 and the stack to its five states. The
    // same state may lie on the stack more than once.
    for (int i = 0; i < 4; ++i) GOLFERSTATE_Push(33, 2);
    EXPECT_EQ(GolferStateMachine[2].top, 4);
    EXPECT_TRUE(gCalls.empty());
    diag_.clear();
    GOLFERSTATE_Push(5, 2);  // a sixth state is refused
    EXPECT_EQ(GolferStateMachine[2].top, 4);
    EXPECT_TRUE(gCalls.empty());
    EXPECT_TRUE(diag_.contains("full"));
}

TEST_F(GolferStateTest, BadArgumentsAreRefusedWithADiagnostic) {
    GOLFERSTATE_Set(1, 0);
    gCalls.clear();
    struct Case {
        const char* what;
        void (*call)();
    } cases[] = {
        {"Set of player 4", [] { GOLFERSTATE_Set(1, 4); }},
        {"Set of player -1", [] { GOLFERSTATE_Set(1, -1); }},
        {"Set of state 34", [] { GOLFERSTATE_Set(34, 0); }},
        {"Set of state -1", [] { GOLFERSTATE_Set(-1, 0); }},
        {"Switch to state 40", [] { GOLFERSTATE_Switch(40, 0); }},
        {"Push of player 7", [] { GOLFERSTATE_Push(4, 7); }},
        {"Switch on an empty stack", [] { GOLFERSTATE_Switch(4, 1); }},
        {"Pop of an empty stack", [] { GOLFERSTATE_Pop(1); }},
        {"Kill of player 9", [] { GOLFERSTATE_Kill(9); }},
    };
    for (const Case& c : cases) {
        diag_.clear();
        c.call();
        EXPECT_FALSE(diag_.lines().empty()) << c.what;
        EXPECT_TRUE(gCalls.empty()) << c.what;
        // After each refusal player 0 is still in state 1 and player 1's stack is still empty, so
        // the cases can run one after another from the same start.
        EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), 1) << c.what;
        EXPECT_EQ(GolferStateMachine[1].top, -1) << c.what;
    }
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(4), -1);
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(-3), -1);
    EXPECT_FALSE(GOLFERSTATE_IsFlybyState(-1));
    for (int s = 0; s < GSTATE_COUNT; ++s)
        EXPECT_EQ(GOLFERSTATE_IsFlybyState(static_cast<GolferState>(s)), s >= 21 && s <= 23);
}

TEST_F(GolferStateTest, UpdateRunsPlayersInOrderAndNothingWhileAMenuIsOpen) {
    // Set in the order 3, 0, 1 to show that the update goes by player number; player 2 has no
    // state and adds no call.
    GOLFERSTATE_Set(20, 3);
    GOLFERSTATE_Set(1, 0);
    GOLFERSTATE_Set(11, 1);
    gCalls.clear();
    GOLFERSTATE_Update();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"U1:0", "U11:1", "U20:3"}));

    gCalls.clear();
    GUI_GamePaused = 1;
    // Held frames are not made up later: after the six updates under a menu, the next one logs
    // three calls, one for each player with a state.
    for (int i = 0; i < 5; ++i) GOLFERSTATE_Update();
    GUI_GamePaused = 0;
    gHomeButton.inMenu = 1;
    GOLFERSTATE_Update();
    EXPECT_TRUE(gCalls.empty());
    gHomeButton.inMenu = 0;
    GOLFERSTATE_Update();
    EXPECT_EQ(gCalls.size(), 3u);
}

TEST_F(GolferStateTest, AStateChangingAnotherPlayersStackIsSeenInTheSameFrame) {
    // Player 0's turn comes first and moves player 1 from 11 to 1, so player 1's turn in the same
    // update finds state 1 and logs U1, not U11. This replacement logs nothing itself.
    sGolferStateEngineTable[20].update = [](PlayerNumber_t) { GOLFERSTATE_Switch(1, 1); };
    GOLFERSTATE_Set(20, 0);
    GOLFERSTATE_Set(11, 1);
    gCalls.clear();
    GOLFERSTATE_Update();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"E11:1", "I1:1 top 1", "U1:1"}));
}

TEST_F(GolferStateTest, MainEngineRunsGolferStatesOnlyInStateOne) {
    STATEMAIN_OpenONCE();
    GOLFERSTATE_Set(1, 0);
    gCalls.clear();
    STATEMAIN_Update();  // no main state
    STATEMAIN_Set(0);
    STATEMAIN_Update();
    EXPECT_TRUE(gCalls.empty());
    STATEMAIN_Set(1);
    STATEMAIN_Update();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"U1:0"}));
    diag_.clear();
    STATEMAIN_Set(2);
    // A refused main state leaves the running one in place; -1 stands for no main state.
    EXPECT_EQ(StateMachine, 1);
    EXPECT_TRUE(diag_.contains("main state 2"));
    STATEMAIN_CloseONCE();
    EXPECT_EQ(StateMachine, -1);
    GOLFERSTATE_CloseONCE();
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), -1);
}

TEST_F(GolferStateTest, EndTutorialModeLeavesTheTutorial) {
    playWiiTutorial = 1;
    const SWING_STYLE_e before = GLOBALS_GetGlobalSwingStyle();
    // The global style and the players' styles start out different, 3 against 1, so the 3 read
    // back from each player must have been copied by EndTutorialMode.
    GLOBALS_SetGlobalSwingStyle(3);
    for (PlayerNumber_t p = 0; p < 4; ++p) GLOBALS_SetSwingStyleOfPlayer(1, p);
    GameMgr()->GetGameData()->SetMulliganType(2);
    EndTutorialMode();
    EXPECT_EQ(GameMgr()->GetGameData()->GetMulliganType(), 0);
    EXPECT_EQ(playWiiTutorial, 0);
    for (PlayerNumber_t p = 0; p < 4; ++p) EXPECT_EQ(GLOBALS_GetSwingStyleOfPlayer(p), 3);
    GLOBALS_SetGlobalSwingStyle(before);
    for (PlayerNumber_t p = 0; p < 4; ++p) GLOBALS_SetSwingStyleOfPlayer(0, p);
}

}  // namespace
