// The in-round message queues: queuing, the three pickers, the groups, the drain and the scorecard waits.
#include <gtest/gtest.h>

#include <vector>

#include "career/GameModeDriver.h"
#include "career/GolferBonus.h"
#include "frontend/GameExits.h"
#include "game/GameState.h"
#include "hud/GUI.h"
#include "hud/UIHighImpactMessages.h"
#include "tests/hud/HudFixture.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/GuiQueue.h"

namespace {

// Draining comes first because GUI_Init keeps the proofing and skills-summary entries, so calling
// it alone would carry those into the next test. For the award lists only the counts are zeroed;
// old values stay in the arrays beyond the count.
void ClearAll() {
    TakeQueuedUIMessages();
    GUI_Init();
    for (PlayerNumber_t p = 0; p < 4; ++p) {
        GolferBonus_t* g = GM_GetGolferBonus(p);
        g->awards0Count = g->awards2Count = g->awards3Count = 0;
    }
}

// One message as a picker writes it: the kind and its three values. Equality and the stream
// operator let gtest compare whole messages and print them when they differ.
struct Taken {
    int32_t kind;
    long a, b, c;
    bool operator==(const Taken& o) const { return kind == o.kind && a == o.a && b == o.b && c == o.c; }
};
std::ostream& operator<<(std::ostream& os, const Taken& t) {
    return os << "{" << t.kind << ", " << t.a << ", " << t.b << ", " << t.c << "}";
}
// The outputs are preset to -1 and -7, values that no expectation here uses, so a picker that
// leaves one unwritten is caught even where zeros are expected. The three pickers share one
// signature, which lets a function pointer choose between them.
Taken Next(void (*pick)(int32_t*, long*, long*, long*)) {
    Taken t{-1, -7, -7, -7};
    pick(&t.kind, &t.a, &t.b, &t.c);
    return t;
}

// The queues are globals, so they are emptied on both sides of a test; a test may then compare the
// complete drained list without finding leftovers.
class GuiQueue : public ::testing::Test {
protected:
    void SetUp() override {
        GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_NONE);
        ClearAll();
    }
    void TearDown() override { ClearAll(); }
};

TEST_F(GuiQueue, EachKindGoesToItsQueueUpToItsCapacity) {
    struct Row {
        int32_t kind, capacity;
    };
    // Twelve messages each: kinds of capacity 10 keep ten, the small queues two; a full queue drops the new one.
    for (const Row r : {Row{0, 10}, Row{3, 10}, Row{13, 10}, Row{15, 2}, Row{16, 2}, Row{26, 2}, Row{27, 2},
                        Row{28, 10}, Row{30, 10}, Row{22, 10}, Row{18, 10}}) {
        SCOPED_TRACE(r.kind);
        DiagCapture diag;
        // The index goes into the first two values so that each message can be told apart. With
        // capacity 2 the survivors are {0, 100} and {1, 101}, which shows that the oldest are
        // kept. Draining inside the loop also empties the queue for the next row.
        for (int32_t i = 0; i < 12; ++i) GUI_QueUIMessageMessage(r.kind, i, 100 + i, 1);
        const std::vector<QueuedUIMessage> got = TakeQueuedUIMessages();
        ASSERT_EQ(got.size(), static_cast<size_t>(r.capacity));
        EXPECT_EQ(got.front(), (QueuedUIMessage{r.kind, 0, 100, 1}));
        EXPECT_EQ(got.back(), (QueuedUIMessage{r.kind, r.capacity - 1, 100 + r.capacity - 1, 1}));
        EXPECT_NE(diag.contains("full"), false);
    }
}

TEST_F(GuiQueue, SpecialKindsStoreWhatTheirRowsSay) {
    GUI_QueUIMessageMessage(17, 5, 6, 7);  // the tied flag, nothing stored
    // One tie message leaves 14 here, so this is a flag and not a count of messages. On draining
    // it comes back as kind 17 with zeros; the values passed in are lost.
    EXPECT_EQ(tiedQue, 14);
    GUI_QueUIMessageMessage(24, 5, 6, 7);  // ignored
    GUI_QueUIMessageMessage(-1, 5, 6, 7);
    GUI_QueUIMessageMessage(31, 5, 6, 7);
    GUI_QueUIMessageMessage(29, 2, 6, 7);  // only the player
    GUI_QueUIMessageMessage(7, 3, 0, 0);
    // Only the first value decides whether a kind 7 message is a repeat, and the earlier entry
    // stays as it was: the drained list has {7, 3, 0, 0}, not the 1, 1 passed here.
    GUI_QueUIMessageMessage(7, 3, 1, 1);  // the same movie again: one entry
    GUI_QueUIMessageMessage(7, 4, 0, 0);
    // The drained list does not follow the order of queuing: the tie was queued first but comes
    // after both kind 7 entries.
    EXPECT_EQ(TakeQueuedUIMessages(), (std::vector<QueuedUIMessage>{
                                          {7, 3, 0, 0}, {7, 4, 0, 0}, {17, 0, 0, 0}, {29, 2, 0, 0}}));
}

TEST_F(GuiQueue, GroupsAndPickersTakeTheNewestOfTheFirstQueueInTheirOrder) {
    // The trophies are queued before the record, yet the record must come out first: the picker
    // goes by its own order of queues, and age matters only inside one queue.
    for (int32_t t : {11, 12, 13}) GUI_QueUIMessageMessage(kGuiMsgTrophy, t, 0, 0);
    GUI_QueUIMessageMessage(kGuiMsgRecord, 2, 1, 0);
    GUI_QueUIMessageMessage(kGuiMsgMiniGameWon, 0, 1, 0);
    EXPECT_TRUE(GUI_IsAwardMessageQueued());
    EXPECT_FALSE(GUI_IsLowImpactMessageQueued());
    // Records before trophies; trophies newest first; the mini-game win last.
    const std::vector<Taken> want = {{3, 2, 1, 0}, {4, 13, 0, 0}, {4, 12, 0, 0}, {4, 11, 0, 0}, {26, 0, 1, 0}};
    for (const Taken& w : want) EXPECT_EQ(Next(GUI_GetNextAwardMessage), w);
    EXPECT_FALSE(GUI_IsAwardMessageQueued());
    EXPECT_EQ(Next(GUI_GetNextAwardMessage), (Taken{9, 0, 0, 0})) << "empty: the default kind with zeros";
    EXPECT_EQ(Next(GUI_GetNextLowImpactMessage), (Taken{0, 0, 0, 0}));
    EXPECT_EQ(Next(GUI_GetNextEndTurnMessage), (Taken{17, 0, 0, 0}));

    // A special counts in both groups; the low-impact picker takes it, the award picker never does.
    GUI_QueUIMessageMessage(kGuiMsgSpecialCustom, 3, 300, 1);
    EXPECT_TRUE(GUI_IsLowImpactMessageQueued());
    EXPECT_TRUE(GUI_IsAwardMessageQueued());
    // A true answer from GUI_IsAwardMessageQueued does not promise that the award picker has
    // something to give. Code that calls this picker until the group reads empty would never
    // finish while a special is queued; the low-impact picker has to take it.
    EXPECT_EQ(Next(GUI_GetNextAwardMessage), (Taken{9, 0, 0, 0}));
    EXPECT_EQ(Next(GUI_GetNextLowImpactMessage), (Taken{14, 3, 300, 1}));

    // End of turn: the skills summary, then the tie, then the hole queue, then the game queue.
    GUI_QueUIMessageMessage(kGuiMsgGameWon, 1, 0, 0);
    GUI_QueUIMessageMessage(kGuiMsgHoleWon, 2, 0, 0);
    GUI_QueUIMessageMessage(kGuiMsgTied, 0, 0, 0);
    GUI_QueUIMessageMessage(kGuiMsgSkillsSummary, 0, 0, 3);
    EXPECT_TRUE(GUI_IsEndTurnMessageQueued());
    for (const Taken& w : {Taken{16, 0, 0, 3}, Taken{17, 0, 0, 0}, Taken{22, 2, 0, 0}, Taken{18, 1, 0, 0}})
        EXPECT_EQ(Next(GUI_GetNextEndTurnMessage), w);
    EXPECT_FALSE(GUI_IsEndTurnMessageQueued());
}

TEST_F(GuiQueue, AScenarioWithoutAnImageIsDroppedAndTheNextEntryIsTaken) {
    GUI_QueUIMessageMessage(kGuiMsgTeamMemberUnlock, 61, 0, 2);
    GUI_QueUIMessageMessage(kGuiMsgScenario, 4, 0, 1);
    // The entry with -1 is the newest, so the picker meets it first, reports it, discards it and
    // goes on to the entry with 4 in the same call. The queued team member stays behind for the
    // next step.
    GUI_QueUIMessageMessage(kGuiMsgScenario, -1, 0, 1);
    DiagCapture diag;
    EXPECT_EQ(Next(GUI_GetNextAwardMessage), (Taken{9, 4, 0, 1}));
    EXPECT_NE(diag.contains("scenario"), false);
    GUI_QueUIMessageMessage(kGuiMsgScenario, -1, 0, 1);
    EXPECT_EQ(Next(GUI_GetNextAwardMessage), (Taken{28, 61, 0, 2})) << "on to the next queue of the group";
    // Now the imageless scenario is the only award left. The picker must fall back to its default
    // kind with zeros, and the dropped entry must no longer keep the group reading as queued.
    GUI_QueUIMessageMessage(kGuiMsgScenario, -1, 0, 1);
    EXPECT_EQ(Next(GUI_GetNextAwardMessage), (Taken{9, 0, 0, 0})) << "none left: every output written";
    EXPECT_FALSE(GUI_IsAwardMessageQueued());
}

TEST_F(GuiQueue, GolferBonusListsFillToTheirSizesWhileTheMessagesStillQueue) {
    for (int32_t i = 0; i < 22; ++i) {
        // The last value is the player whose wrap-up list receives the award. Of these 22 trophies
        // the list keeps the first 20, numbers 0 to 19, and the rest are not stored in it.
        GUI_QueUIMessageMessage(kGuiMsgTrophy, i, 0, 1);
        TakeQueuedUIMessages();  // keep the queue from filling
    }
    GUI_QueUIMessageMessage(kGuiMsgTrackingTrophy, 2, 0, 2);
    for (int32_t i = 0; i < 6; ++i) GUI_QueUIMessageMessage(kGuiMsgUnlockCourse, i, 0, 1);
    for (int32_t i = 0; i < 6; ++i) GUI_QueUIMessageMessage(kGuiMsgUnlockGolfer, 60 + i, 0, 1);
    // The lists are the golfer-bonus record's wrap-up lists: what the end-of-round screen shows.
    const GolferBonus_t& one = *GM_GetGolferBonus(1);
    EXPECT_EQ(one.awards0Count, 20);
    EXPECT_EQ(one.awards0[19], 19);
    EXPECT_EQ(GM_GetGolferBonus(2)->awards0Count, 1);
    EXPECT_EQ(GM_GetGolferBonus(2)->awards0[0], 25) << "a star-tracking trophy is kept as a + 23";
    EXPECT_EQ(one.awards3Count, 5) << "unlocked courses";
    EXPECT_EQ(one.awards3[4], 4);
    EXPECT_EQ(one.awards2Count, 5) << "unlocked golfers";
    EXPECT_EQ(one.awards2[0], 60);
    // The arguments are the player, an index and a selector. Selector 0 gives the trophy count and
    // 1 the trophy at the index, while 4 and 6 give the counts of unlocked golfers and courses.
    EXPECT_EQ(GM_vGetWrapupAwardData(1, 0, 0), 20) << "the wrap-up's trophy count";
    EXPECT_EQ(GM_vGetWrapupAwardData(1, 19, 1), 19);
    EXPECT_EQ(GM_vGetWrapupAwardData(1, 0, 4), 5) << "the wrap-up's unlocked golfers";
    EXPECT_EQ(GM_vGetWrapupAwardData(1, 0, 6), 5) << "the wrap-up's unlocked courses";
    // Six of each were sent while the lists stopped at five, so a full wrap-up list does not keep
    // the message itself from being queued.
    EXPECT_EQ(unlockQued, 6);
    EXPECT_EQ(golferQued, 6);
}

TEST_F(GuiQueue, FantasyPointsRaceLetsOnlyTheCupKindsThrough) {
    // The loop runs past both ends of the kinds, so out-of-range numbers must be refused as well.
    // Kind 21 is refused between allowed neighbours, and 24 passes this filter although queuing
    // ignores it.
    for (int32_t k = -2; k <= 32; ++k) {
        const bool allowed = k == 0 || k == 1 || k == 2 || k == 7 || k == 17 || (k >= 18 && k <= 20) ||
                             k == 22 || k == 23 || k == 24 || k == 25;
        EXPECT_EQ(GUI_IsAllowedVantuCupMessage(k), allowed) << k;
    }
}

TEST_F(GuiQueue, InitKeepsTheProofingAndSkillsSummaryEntries) {
    GUI_QueUIMessageMessage(kGuiMsgReactiveProofing, 1, 3, 0);
    GUI_QueUIMessageMessage(kGuiMsgSkillsSummary, 0, 0, 1);
    GUI_QueUIMessageMessage(kGuiMsgBonusShot, 0, 100, 0);
    GUI_QueUIMessageMessage(kGuiMsgHoleHalved, 0, 0, 0);
    GUI_QueUIMessageMessage(kGuiMsgTied, 0, 0, 0);
    // These three are set by hand so that their state after GUI_Init means something: the first
    // two must be cleared and the proofing flag must survive.
    spudstatusedthishole[14] = 1;
    queScorecard = 1;
    gIsReactiveKorvoProofingMessageUp = 1;
    GUI_Init();
    EXPECT_EQ(TakeQueuedUIMessages(), (std::vector<QueuedUIMessage>{{15, 1, 3, 0}, {16, 0, 0, 1}}));
    EXPECT_EQ(spudstatusedthishole[14], 0);
    EXPECT_EQ(queScorecard, 0);
    EXPECT_EQ(gIsReactiveKorvoProofingMessageUp, 1) << "the proofing popup's flag is its own";
    // GUI_Init leaves this flag alone, so the ClearAll in TearDown would not lower it for the next
    // test.
    gIsReactiveKorvoProofingMessageUp = 0;
}

TEST_F(GuiQueue, TheReplayKeepsTheCountsOfItsKindsOnly) {
    GUI_QueUIMessageMessage(kGuiMsgBonusShot, 0, 100, 0);
    GUI_QueUIMessageMessage(kGuiMsgTrophy, 4, 0, 0);
    GUI_QueUIMessageMessage(kGuiMsgMiniGamePrompt, 0, 0, 0);
    GUI_QueUIMessageMessage(kGuiMsgBetrayal, 1, 0, 0);
    GUI_QueueCounts_t saved;
    GUI_SaveQueueCounts(&saved);
    // One more message of a saved kind and one more of an unsaved kind arrive after the save.
    // Restoring takes the bonus count from 2 back to 1, while the betrayal count stays at 2.
    GUI_QueUIMessageMessage(kGuiMsgBonusShot, 1, 100, 0);
    GUI_QueUIMessageMessage(kGuiMsgBetrayal, 2, 0, 0);
    GUI_RestoreQueueCounts(saved);
    EXPECT_EQ(bonusShotQued, 1);
    EXPECT_EQ(trophyQued, 1);
    EXPECT_EQ(miniGamePromptQued, 1);
    EXPECT_EQ(playerInBetrayalQued, 2) << "kind 29 is not a replay count";
}

// ---- the drain ----------------------------------------------------------------------------------------

class GuiDrain : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_NONE);
        ClearAll();
    }
    void TearDown() override {
        // The queues are emptied before the HUD fixture is taken down, the reverse of the order in
        // SetUp.
        ClearAll();
        HudTest::TearDown();
    }
};

// The drain is a sequence spread over several calls: it requests the post-shot UI, holds the
// awards while that UI is requested or showing, and opens the message screen once it has finished.
// A false result therefore does not mean that the queues are empty.
TEST_F(GuiDrain, LowImpactFirstThenTheAwardsOnceThePostShotUiHasFinished) {
    GUI_QueUIMessageMessage(kGuiMsgBonusShot, 0, 100, 0);
    GUI_QueUIMessageMessage(kGuiMsgTrophy, 5, 0, 0);
    EXPECT_TRUE(GUI_GetUIMessageQued());
    EXPECT_FALSE(GUI_CheckMessageQue()) << "the post-shot UI is asked for";
    EXPECT_EQ(g_GuiIsPostShotUiRequested, 1);
    EXPECT_TRUE(GUI_IsPostShotUIAnimating(0));
    // While it is asked for, the drain only reports whether a UI is busy.
    EXPECT_FALSE(GUI_CheckMessageQue());
    // The HUD starts the post-shot UI; the strip takes the bonus.
    GUI_PostShotUIStart();
    int32_t kind;
    long a, b, c;
    // The test takes the bonus itself, in the place of the HUD strip. The low-impact group is then
    // empty, so only the unfinished post-shot UI still holds the trophy back.
    GUI_GetNextLowImpactMessage(&kind, &a, &b, &c);
    EXPECT_FALSE(GUI_CheckMessageQue());
    EXPECT_EQ(trophyQued, 1) << "the award waits for the post-shot UI to finish";
    GUI_PostShotUIFinished();
    EXPECT_TRUE(GUI_CheckMessageQue()) << "hint 379: the award messages";
    FramesOf(gUIHighImpactMessages, 3);
    EXPECT_EQ(trophyQued, 0) << "the HUD's answer opened the message screen, which took the award";
    // The screen has its own numbering, apart from the queue's kinds: a trophy is kind 4 in the
    // queue and 0 here, and a hole won is 22 there and 16 here.
    EXPECT_EQ(gUIHighImpactMessages.mMt, 0) << "a trophy";
    EXPECT_EQ(g_GuiIsAwardsShowing, 1);
}

TEST_F(GuiDrain, EndOfTurnMessagesThenTheNextHoleAndTheWaitingScorecard) {
    GUI_QueUIMessageMessage(kGuiMsgHoleWon, 1, 0, 0);
    g_GuiIsHoleLoadNeededAfterEndTurnUi = 1;
    // With an end-of-turn message pending, this call only notes the scorecard in queScorecard. The
    // first drain opens the message screen; the second, after that screen has hidden, starts the
    // next hole and shows the scorecard.
    GUI_BetweenHolesScorecard(false);
    EXPECT_EQ(queScorecard, 1) << "a message is pending: the scorecard waits";
    EXPECT_EQ(g_GuiIsHoleLoadingUiShowing, 0);
    EXPECT_TRUE(GUI_CheckMessageQue());
    FramesOf(gUIHighImpactMessages, 3);
    EXPECT_EQ(gUIHighImpactMessages.mMode, 1) << "the message screen in end-of-turn mode";
    EXPECT_EQ(gUIHighImpactMessages.mMt, 16) << "hole won";
    EXPECT_FALSE(GUI_IsEndTurnMessageQueued());
    EXPECT_EQ(g_GuiIsEndTurnUiShowing, 1);
    // Five seconds at 50 frames a second is 250 frames, with 10 more for the screen to hide.
    FramesOf(gUIHighImpactMessages, 5 * 50 + 10);
    EXPECT_EQ(g_GuiIsEndTurnUiShowing, 0) << "the message timed out after 5 s and the screen hid";
    EXPECT_TRUE(GUI_CheckMessageQue()) << "the next hole is started and the scorecard shown";
    EXPECT_EQ(g_GuiIsHoleLoadNeededAfterEndTurnUi, 0);
    EXPECT_EQ(queScorecard, 0);
    EXPECT_EQ(g_GuiIsHoleLoadingUiShowing, 1);
    EXPECT_FALSE(GUI_GetUIMessageQued());
}

TEST_F(GuiDrain, TheEndOfGameUiWaitsForEveryGroupAndThenShows) {
    GUI_QueUIMessageMessage(kGuiMsgSpecial, 1, 200, 0);
    g_GuiQueueEndGameUI = 1;
    // Two things hold the end-of-game UI back here, the queued special and the post-shot UI. Both
    // are removed by hand below, and the request flag must still be 1 after the refused drain.
    g_GuiIsPostShotUiShowing = 1;
    EXPECT_FALSE(GUI_CheckMessageQue());
    EXPECT_EQ(g_GuiQueueEndGameUI, 1);
    g_GuiIsPostShotUiShowing = 0;
    specialsQued = 0;
    GUI_EndOfGameScorecard(1);
    EXPECT_EQ(g_GuiIsEndGameUiShowing, 1) << "nothing pending: the leaderboard shows at once";
    // The flag is lowered again so that the next 1 can only come from the drain, which answers the
    // request and clears g_GuiQueueEndGameUI.
    g_GuiIsEndGameUiShowing = 0;
    EXPECT_TRUE(GUI_CheckMessageQue());
    EXPECT_EQ(g_GuiQueueEndGameUI, 0);
    EXPECT_EQ(g_GuiIsEndGameUiShowing, 1);
}

}  // namespace
