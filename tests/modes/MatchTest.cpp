// Match play, elimination and battle golf: hole winners and the finished-hole rule with the dormie end,
// playoffs, the wager and winnings, high-pressure moments, the elimination lineups and the club exchange.
#include <cstring>

#include "game/GameFlowNeighbours.h"
#include "hud/GUI.h"
#include "tests/support/GuiQueue.h"
#include "modes/MatchRules.h"
#include "tests/modes/ModesFixture.h"
#include "tests/support/DiagCapture.h"

namespace {

// Fixture shared by the match, elimination and battle tests. The lineup manager, the tie notice
// and the effect settings are globals that outlive a test, so they are put back before each one.
class MatchTest : public ModesTest {
protected:
    void SetUp() override {
        ModesTest::SetUp();
        s_ElimLineupManager.ResetLineup();
        tiedQue = 0;
        gGameEffectSettings = GameEffectSettings_t{};
    }
    void TearDown() override {
        s_ElimLineupManager.ResetLineup();
        ModesTest::TearDown();
    }
    // Sets the running count of holes won and leaves the per-hole points alone. A test that
    // depends on who won a given hole must set hole.points itself.
    void Won(PlayerNumber_t p, int32_t holes) { P(p).hole.gameScore = holes; }
    // A scripted moment in force with these trigger bits.
    static void SetMoment(uint32_t bits) {
        // Zero bits switch the moment off, while the kind stays scripted.
        gGameEffectSettings.momentActive = bits != 0;
        gGameEffectSettings.momentKind = kTorrexScripted;
        gGameEffectSettings.triggerBits = bits;
    }
};

// In these rows lie 12 is a holed ball, 9 is one still in play, and winner 4 means no player. The
// third row is the one left open: player 1 lies 3, so holing his next gives 4 and a half.
TEST_F(MatchTest, HoledAgainstTheGreenWithAndWithoutKeepScores) {
    Use(1, 2);
    SelectFirst(18);
    game().currentHoleIndex = 3;
    struct Case {
        int32_t s0, s1, lie0, lie1;
        uint8_t keep;
        bool finished;
        int32_t after1;  // player 1's strokes afterwards
        int32_t winner;
    } cases[] = {
        {4, 4, 12, 9, 0, true, 5, 0},   // holed in 4, the other lies 4: scored as 5
        {4, 4, 12, 9, 1, true, 4, 0},   // keepScores leaves the strokes alone
        {4, 3, 12, 9, 0, false, 3, 4},  // the other can still halve
        {4, 4, 12, 12, 0, true, 4, 4},  // both holed level: halved
        {3, 4, 12, 12, 0, true, 4, 0},
    };
    for (const Case& c : cases) {
        // Written again for each row because HoleFinished with keep 0 may add a stroke to the
        // player still out, as in the first row where 4 becomes 5.
        Strokes(3, {c.s0, c.s1});
        Lies({c.lie0, c.lie1});
        EXPECT_EQ(matchmode.HoleFinished(0, c.keep), c.finished) << c.s0 << c.s1 << int(c.keep);
        EXPECT_EQ(P(1).hole.strokes[3], c.after1);
        // The winner depends on the lies as well as the strokes. In the keepScores row both
        // players have 4, yet player 0 wins because his ball alone is holed.
        EXPECT_EQ(matchmode.GetHoleWinner(), c.winner);
    }
    // Every hole is played out with the specials option.
    game().specials = 1;
    // The same position as the first row above, which ended the hole, so the specials option alone
    // accounts for the different answer.
    Strokes(3, {4, 4});
    Lies({12, 9});
    EXPECT_FALSE(matchmode.HoleFinished(0, 0));
}

TEST_F(MatchTest, DormieEndsTheHoleExceptInAStarMatch) {
    Use(1, 2);
    SelectFirst(18);
    game().currentHoleIndex = 16;  // two holes left, the current included
    // A lead of 5 to 3 equals the two holes left. Even if player 1 halves this hole he stays two
    // down with one to play, so his putt cannot save the match.
    Won(0, 5);
    Won(1, 3);
    Strokes(16, {4, 3});  // player 1 must hole his next to halve
    Lies({12, 9});
    // The keepScores call comes first because the next one alters the strokes: player 1 goes from
    // 3 to 4, charged for the stroke he did not play.
    EXPECT_TRUE(matchmode.HoleFinished(0, 1));
    EXPECT_TRUE(matchmode.HoleFinished(0, 0));
    EXPECT_EQ(P(1).hole.strokes[16], 4);
    // Under the star-challenge driver with an event that is not a standard match it is played out.
    GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_CHALLENGE);
    // Puts back the stroke added above. With 4 already played, player 1 could no longer halve and
    // the hole would be finished without the dormie rule.
    Strokes(16, {4, 3});
    EXPECT_FALSE(matchmode.HoleFinished(0, 0));
    GMDriverMgr()->GetGameModeDriver()->SelectEvent(6);  // a boss event: a standard match
    EXPECT_TRUE(matchmode.HoleFinished(0, 1));
}

TEST_F(MatchTest, EndHoleMarksTheWinnerAndQueuesTheMessage) {
    Use(1, 2);
    SelectFirst(18);
    game().currentHoleIndex = 2;
    // Starting from one hole won makes the two results distinguishable: gameScore moves on to 2
    // while scoreAfterHole keeps the 1 from before.
    Won(0, 1);
    Strokes(2, {3, 4});
    Lies({12, 12});
    // Empties the queue so that the comparison below sees just what EndHole adds.
    TakeQueuedUIMessages();
    matchmode.EndHole();
    EXPECT_EQ(P(0).hole.points[2], 1);
    EXPECT_EQ(P(0).hole.gameScore, 2);
    EXPECT_EQ(P(0).hole.scoreAfterHole[2], 1) << "the standing before the hole's result";
    EXPECT_EQ(TakeQueuedUIMessages(), (std::vector<QueuedUIMessage>{{22, 0, 0, 0}}));
    // The same hole ended again, now level at 4, which queues message 23 in place of the winner's
    // 22.
    Strokes(2, {4, 4});
    matchmode.EndHole();
    EXPECT_EQ(TakeLastQueuedUIMessage().message, 23);
    // Tee honours go to the last hole's winner; player 0 on a first or halved hole.
    game().currentHoleIndex = 3;
    Lies({0, 0});
    EXPECT_EQ(matchmode.GetTeeHonors(4), 0);
    // The points of hole 2, the one before the current hole, are reversed by hand, so honours must
    // pass to player 1.
    P(0).hole.points[2] = 0;
    P(1).hole.points[2] = 1;
    EXPECT_EQ(matchmode.GetHonors(4, 0), 1);
    EXPECT_EQ(matchmode.GetTeeHonors(1), 0);
}

TEST_F(MatchTest, LevelAfterTheLastHoleGoesToPlayoffsUntilTheCountsDiffer) {
    Use(1, 2);
    SelectFirst(3);
    game().currentHoleIndex = 2;
    Won(0, 1);
    Won(1, 1);
    // A leftover stroke count on an earlier hole, there to show that starting a playoff clears the
    // per-hole arrays.
    P(0).hole.strokes[1] = 5;
    // With argument 1 GameFinished merely answers. With 0 it may also act on a tie, setting
    // playoff mode, counting the hole and posting the notice, so the order of these two calls
    // matters.
    EXPECT_FALSE(matchmode.GameFinished(1));
    EXPECT_EQ(game().playoffMode, 0) << "a query changes nothing";
    EXPECT_FALSE(matchmode.GameFinished(0));
    EXPECT_EQ(game().playoffMode, 1);
    EXPECT_EQ(game().playoffHoleCount, 1);
    EXPECT_EQ(tiedQue, 14);
    EXPECT_EQ(P(0).hole.strokes[1], 0) << "per-hole arrays cleared";
    EXPECT_EQ(P(0).hole.gameScore, 1) << "holes won kept";
    // A halved playoff hole starts another.
    tiedQue = 0;
    // The score is still 1 to 1, so this call counts as the end of a halved playoff hole.
    EXPECT_FALSE(matchmode.GameFinished(0));
    EXPECT_EQ(game().playoffHoleCount, 2);
    EXPECT_EQ(tiedQue, 14);
    // Player 1 now leads 2 to 1, and in a playoff any difference ends the match.
    Won(1, 2);
    EXPECT_TRUE(matchmode.GameFinished(0));
    // With holes left the match ends once a lead is larger than them.
    game().playoffMode = 0;
    SelectFirst(18);
    // Index 14 is the fifteenth hole, leaving 15, 16 and 17. A lead of 5 to 1 is four and ends the
    // match; 5 to 2 is three, which can still be levelled.
    game().currentHoleIndex = 14;  // three holes after
    Won(0, 5);
    Won(1, 1);
    EXPECT_TRUE(matchmode.GameFinished(1));
    Won(1, 2);
    EXPECT_FALSE(matchmode.GameFinished(1));
}

TEST_F(MatchTest, WagerAndWinningsOfTheMatchModes) {
    GetUserInfo(0)->mValid = 1;
    Computer(1, 4);
    // The row belongs to level 4, the computer opponent's level set just above. It pays 1000 plus
    // 100 for each hole of the margin, and the margin counts for at most 5, hence 1500 in the
    // first case.
    WinningsRow(4, 1000, 100);
    // In paid, -1 means that no winnings entry may be logged at all, which differs from an entry
    // of 0.
    struct Case {
        int32_t type, selected;
        uint8_t playoff;
        int32_t won0, won1;
        bool settled;
        int32_t paid;
    } cases[] = {
        {1, 18, 0, 9, 2, true, 1500},  // margin 7 paid as 5
        {1, 5, 0, 3, 1, false, -1},
        {1, 6, 0, 3, 1, true, -1},     // settled, but not a full round: no winnings
        {1, 5, 1, 3, 1, true, -1},     // a playoff after a short round settles, the flag unset pays nothing
        {1, 18, 0, 4, 4, true, -1},    // level: player 1 takes place 1
    };
    for (const Case& c : cases) {
        EarningsLog_Reset();
        Use(c.type, 2);
        matchmode.SetWager(100);
        matchmode.SetPlayerWagered(0, 1);
        SelectFirst(c.selected);
        game().playoffMode = c.playoff;
        // Cleared so that the playoff row stands for a playoff that did not follow a full round.
        // Such a game settles its wager but pays no winnings.
        game().fullRoundBeforePlayoff = 0;
        Won(0, c.won0);
        Won(1, c.won1);
        // Read after the wager is entered, so a rise of 100 across EndGame is the stake being
        // handed back.
        const uint32_t before = GetUserInfo(0)->GetUserMoney();
        matchmode.EndGame();
        if (c.settled) {
            ASSERT_EQ(gEarningsLog.wagers.size(), 1u);
            // Places are indexed by player and hold 1 for the winner. Anything but a lead for
            // player 0 puts player 1 first, so the level row expects places 2 and 1.
            EXPECT_EQ(gEarningsLog.wagers[0].places[0], c.won0 > c.won1 ? 1 : 2);
            EXPECT_EQ(gEarningsLog.wagers[0].places[1], c.won0 > c.won1 ? 2 : 1);
        } else {
            EXPECT_TRUE(gEarningsLog.wagers.empty());
            EXPECT_EQ(GetUserInfo(0)->GetUserMoney(), before + 100);
        }
        if (c.paid >= 0) {
            ASSERT_EQ(gEarningsLog.winnings.size(), 1u);
            EXPECT_EQ(gEarningsLog.winnings[0].amount, c.paid);
        } else {
            EXPECT_TRUE(gEarningsLog.winnings.empty());
        }
    }
}

TEST_F(MatchTest, OutOfRangeLevelsAndNoDriverPayNothing) {
    Use(1, 2);
    GetUserInfo(0)->mValid = 1;
    SelectFirst(18);
    // A clear win over a full round, so winnings would be due if the opponent's level had a row.
    Won(0, 3);
    // One level below the range and two above it. Each must produce the diagnostic and no payment.
    for (int8_t level : {int8_t{-1}, int8_t{37}, int8_t{100}}) {
        EarningsLog_Reset();
        Computer(1, level);
        DiagCapture diag;
        matchmode.EndGame();
        EXPECT_TRUE(gEarningsLog.winnings.empty()) << int(level);
        EXPECT_TRUE(diag.contains("no stroke-winnings row"));
    }
    // Without a driver: no winnings and no winner message; the wager is still settled.
    GMDriverMgr()->SetGameModeDriverForTest(nullptr);
    EarningsLog_Reset();
    // A valid level with a matching row, so that the lack of winnings can come from the missing
    // driver alone.
    Computer(1, 3);
    WinningsRow(3, 500, 50);
    TakeQueuedUIMessages();
    matchmode.EndGame();
    EXPECT_EQ(gEarningsLog.wagers.size(), 1u);
    EXPECT_TRUE(gEarningsLog.winnings.empty());
    EXPECT_TRUE(TakeQueuedUIMessages().empty());
}

TEST_F(MatchTest, HighPressureKindsAndWhetherTheMomentSucceeded) {
    Use(1, 2);
    SelectFirst(18);
    game().currentHoleIndex = 16;
    // Bit 21 of the option flags enables these moments. The flags are global, so the bit is
    // cleared again once the trigger checks are done.
    gg.options.optionFlags |= 1u << 21;
    // Putting to stay alive: the opponent holed in 4, two strokes ahead of the player's 2, and dormie.
    Won(1, 2);
    Strokes(16, {2, 4});
    Lies({9, 12});
    P(0).shot.shotType = 0;
    matchmode.TriggerHighPressureMoment(0);
    EXPECT_EQ(matchmode.IsHighPressureMoment(), 1);
    EXPECT_EQ(GameEffects_TorrexTriggerMask(), 1u << 25);
    // Not for a computer golfer, with mulligans or without the option or the camera.
    GameEffects_ResetGameEffectSettings();
    game().mulliganType = 1;
    matchmode.TriggerHighPressureMoment(0);
    // The flag was 1 from the trigger above, so a refused trigger with mulligans on also withdraws
    // the moment in force.
    EXPECT_EQ(matchmode.IsHighPressureMoment(), 0);
    game().mulliganType = 0;
    gg.options.specialCameraMask = 1u << 21;  // the special camera of the moment is switched off
    // Set by hand so that a trigger which does nothing, leaving 1, can be told from one that
    // withdraws the moment, leaving 0.
    matchmode.SetHighPressureMoment(1);
    matchmode.TriggerHighPressureMoment(0);
    EXPECT_EQ(matchmode.IsHighPressureMoment(), 1) << "nothing happens without the camera";
    gg.options.specialCameraMask = 0;
    gg.options.optionFlags &= ~(1u << 21);

    // Judging: the lowest set bit of 0-27 is the kind.
    PhysicsBall_t ball{};
    // The row with bits 26 and 27 shows the order of choice. Bit 26 is judged and succeeds with
    // lie 12, whereas bit 27 alone would fail because drove300 is false. Bit 28 and an empty mask
    // name no kind, so they fail even with the ball holed.
    struct Case {
        uint32_t mask;
        int32_t lie;
        bool drove300;
        bool success;
    } cases[] = {
        {1u << 1, 12, false, true},  {1u << 2, 9, false, false},  {1u << 24, 12, false, true},
        {1u << 25, 9, false, false}, {1u << 26, 9, false, true},   {1u << 26, 3, false, false},
        {1u << 27, 1, true, true},   {1u << 27, 1, false, false},  {(1u << 26) | (1u << 27), 12, false, true},
        {1u << 28, 12, false, false}, {0, 12, false, false},
    };
    // Stays set for the whole loop, because the judgement needs this flag as well as the trigger
    // bits.
    matchmode.SetHighPressureMoment(1);
    for (const Case& c : cases) {
        SetMoment(c.mask);
        ball.lie = c.lie;
        // The drive flag is stored per hole, and 16 matches the current hole index set above.
        P(0).hole.holeFlags[1][16] = c.drove300;
        EXPECT_EQ(matchmode.HighPressureMomentDidIt(&ball, 0), c.success) << std::hex << c.mask;
    }
    matchmode.SetHighPressureMoment(0);
    // The same bit and lie as the first row, which succeeded, so the cleared flag alone turns the
    // answer to false.
    SetMoment(1u << 1);
    ball.lie = 12;
    EXPECT_FALSE(matchmode.HighPressureMomentDidIt(&ball, 0)) << "no moment in force";
}

// ---- elimination --------------------------------------------------------------------------------------

class EliminationTest : public MatchTest {
protected:
    // Adds the golfers in list order, so a golfer's place in the list is his entry index. A failed
    // ASSERT leaves just this helper, and the calling test carries on with a shorter lineup.
    void Lineup(PlayerNumber_t team, std::initializer_list<Golfer_t> golfers) {
        for (Golfer_t g : golfers)
            ASSERT_TRUE(s_ElimLineupManager.AddGolferToLineup(team, g, 0, kCtrlComputer, nullptr, 1, 1));
    }
};

TEST_F(EliminationTest, AddingGolfersToTheLineups) {
    ElimLineupManager& m = s_ElimLineupManager;
    EXPECT_TRUE(m.AddGolferToLineup(0, 5, 0, 0, nullptr, 2, 3));
    // The duplicate is refused within a team even when another variant is asked for.
    EXPECT_FALSE(m.AddGolferToLineup(0, 5, 1, 0, nullptr, 2, 3)) << "the same professional twice";
    // Variant 0 of golfer 5 is already taken by team 0, so the same request for team 1 is accepted
    // but stored as variant 1.
    EXPECT_TRUE(m.AddGolferToLineup(1, 5, 0, 9, nullptr, 1, 1));
    EXPECT_EQ(m.m_Lineup[1][0].variant, 1) << "the other team gets the other outfit";
    EXPECT_EQ(m.m_Lineup[0][0].knockedOutHole, -1);
    EXPECT_EQ(m.m_Lineup[0][0].swingStyle, 2);
    // Refusals, each with a diagnostic.
    DiagCapture diag;
    // Index 4 would give 61 + 4 = 65, the number that marks an empty entry, so this descriptor has
    // to be refused.
    CrapGolferDescriptor bad{"nobody", 4};
    EXPECT_FALSE(m.AddGolferToLineup(2, 6, 0, 0, nullptr, 1, 1));
    EXPECT_FALSE(m.AddGolferToLineup(-1, 6, 0, 0, nullptr, 1, 1));
    EXPECT_FALSE(m.AddGolferToLineup(0, 69, 0, 0, nullptr, 1, 1));
    EXPECT_FALSE(m.AddGolferToLineup(0, -3, 0, 0, nullptr, 1, 1));
    EXPECT_FALSE(m.AddGolferToLineup(0, 6, 0, 0, &bad, 1, 1));
    EXPECT_TRUE(diag.contains("elimination lineup"));
    // A created golfer plays as 61 + its index.
    CrapGolferDescriptor made{"someone", 2};
    EXPECT_TRUE(m.AddGolferToLineup(0, 0, 0, 0, &made, 1, 1));
    // Entry 1 directly follows the first golfer, which shows that the refused calls used up no
    // entries.
    EXPECT_EQ(m.m_Lineup[0][1].golfer, 63);
    // A full lineup refuses.
    for (Golfer_t g = 10; g < 16; ++g) EXPECT_TRUE(m.AddGolferToLineup(0, g, 0, 0, nullptr, 1, 1));
    // Golfers 10 to 15 fill six entries after the first two, which makes the limit of eight.
    EXPECT_FALSE(m.AddGolferToLineup(0, 20, 0, 0, nullptr, 1, 1));
    EXPECT_EQ(m.GetLineupSize(0), 8);
    EXPECT_EQ(m.GetLineupSize(1), 1);
    // Size and teammates-left queries answer 0 for a team outside 0 and 1.
    EXPECT_EQ(m.GetLineupSize(5), 0);
    EXPECT_EQ(m.GetTeammatesLeft(7), 0);
}

TEST_F(EliminationTest, StatusAndHoleResultQueries) {
    ElimLineupManager& m = s_ElimLineupManager;
    Lineup(0, {3, 4});
    m.m_Lineup[0][0].knockedOutHole = 2;
    // Entry 0 played holes 0 and 2 and was knocked out on 2. GetHoleResult therefore finds him on
    // both holes but reports him out on the second alone.
    m.m_Lineup[0][0].playedHoles[0] = m.m_Lineup[0][0].playedHoles[2] = 1;
    std::strcpy(m.m_Lineup[0][0].displayName, "Alphabetical");
    // Six bytes hold five letters and the terminator, so the longer name must be cut.
    char name[6] = "-----";
    int32_t hole = -5;
    EXPECT_TRUE(m.GetLineupGolferStatus(0, 0, name, sizeof name, &hole));
    EXPECT_EQ(hole, 2);
    EXPECT_STREQ(name, "Alpha") << "copied within the size, terminated";
    EXPECT_FALSE(m.GetLineupGolferStatus(0, 2, name, sizeof name, &hole));
    // An unused entry returns false but still writes the hole, as 99. The value is compared here
    // before the out-of-range calls reuse the variable.
    EXPECT_EQ(hole, 99);
    EXPECT_FALSE(m.GetLineupGolferStatus(0, 8, name, sizeof name, &hole));
    EXPECT_FALSE(m.GetLineupGolferStatus(3, 0, name, sizeof name, &hole));
    bool out = false;
    EXPECT_TRUE(m.GetHoleResult(0, 2, name, sizeof name, &out));
    EXPECT_TRUE(out);
    EXPECT_TRUE(m.GetHoleResult(0, 0, name, sizeof name, &out));
    EXPECT_FALSE(out);
    EXPECT_FALSE(m.GetHoleResult(0, 5, name, sizeof name, &out));
    EXPECT_FALSE(m.GetHoleResult(0, 18, name, sizeof name, &out));
    EXPECT_FALSE(m.GetHoleResult(1, 0, name, sizeof name, &out)) << "an empty entry comes first";
    Golfer_t golfer = 0;
    int32_t index = -1;
    // The current golfer is the first one not knocked out. Entry 0 is out, so entry 1 with golfer
    // 4 is returned, and the null outputs are skipped.
    EXPECT_TRUE(m.GetCurrentLineupGolfer(0, &golfer, nullptr, nullptr, nullptr, &index));
    EXPECT_EQ(golfer, 4);
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(m.GetCurrentLineupGolfer(1, &golfer, nullptr, nullptr, nullptr, &index));
    // With no golfer left to play, the call fails but still writes 65, the empty-entry number.
    EXPECT_EQ(golfer, 65);
}

TEST_F(EliminationTest, ThreeLossesEndALineupOfThree) {
    Lineup(0, {1, 2, 3});
    Lineup(1, {4, 5, 6, 7});
    Use(12, 2);
    SelectFirst(18);
    TakeQueuedUIMessages();
    for (int32_t hole = 0; hole < 3; ++hole) {
        game().currentHoleIndex = hole;
        // Asked before each loss: after two defeats the third golfer is still standing, so the
        // match goes on.
        EXPECT_FALSE(elimination.GameFinished(1)) << hole;
        Strokes(hole, {5, 4});
        Lies({9, 12});
        elimination.EndHole();
        // Each lost hole removes the golfer then playing, so entry 0 falls on hole 0, entry 1 on
        // hole 1 and entry 2 on hole 2.
        EXPECT_EQ(s_ElimLineupManager.m_Lineup[0][hole].knockedOutHole, hole);
        // The winner stays on, so entry 0 of team 1 plays all three holes.
        EXPECT_EQ(s_ElimLineupManager.m_Lineup[1][0].playedHoles[hole], 1);
    }
    const std::vector<QueuedUIMessage> won = TakeQueuedUIMessages();
    ASSERT_FALSE(won.empty());
    for (const QueuedUIMessage& m : won) EXPECT_EQ(m.message, 22);
    EXPECT_EQ(s_ElimLineupManager.GetTeammatesLeft(0), 0);
    EXPECT_EQ(s_ElimLineupManager.GetTeammatesLeft(1), 4);
    EXPECT_TRUE(elimination.GameFinished(1));
    EXPECT_EQ(P(1).hole.gameScore, 3);
}

TEST_F(EliminationTest, HolesRunOutIntoAPlayoffAndTwoAgainstEightPaysTheSurvivors) {
    Lineup(0, {1, 2});
    Lineup(1, {3, 4, 5, 6, 7, 8, 9, 10});
    Use(12, 2);
    SelectFirst(9);
    game().currentHoleIndex = 8;
    EXPECT_FALSE(elimination.GameFinished(0)) << "holes used up with both lineups: a playoff hole";
    EXPECT_EQ(game().playoffMode, 1);
    EXPECT_EQ(tiedQue, 0) << "no tie notice in elimination";
    // Team 0 won seven holes and lost both golfers: team 1 still has golfers and wins.
    for (auto& e : s_ElimLineupManager.m_Lineup[0]) e.knockedOutHole = e.golfer == 65 ? 0 : 3;
    Won(0, 7);
    Won(1, 2);
    ASSERT_TRUE(elimination.GameFinished(1));
    GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_ELIMINATION);
    // The roles are swapped from the wager test: player 1 is the one with a valid user record and
    // player 0 the computer, because team 1 wins here.
    GetUserInfo(1)->mValid = 1;
    P(0).shot.controller = kCtrlComputer;
    WinningsRow(0, 700, 10);
    EarningsLog_Reset();
    // The match is in a playoff by now, and a playoff without this flag pays no winnings.
    game().fullRoundBeforePlayoff = 1;
    elimination.EndGame();
    ASSERT_EQ(gEarningsLog.wagers.size(), 1u);
    EXPECT_EQ(gEarningsLog.wagers[0].places[0], 2);
    EXPECT_EQ(gEarningsLog.wagers[0].places[1], 1);
    const QueuedUIMessage last = TakeLastQueuedUIMessage();
    EXPECT_EQ(last.message, 18);
    EXPECT_EQ(last.a, 1);
    ASSERT_EQ(gEarningsLog.winnings.size(), 1u);
    EXPECT_EQ(gEarningsLog.winnings[0].player, 1);
    // Team 1 won 2 holes against 7, a margin of -5. It counts as 0, so the base of 700 is paid
    // with nothing taken off.
    EXPECT_EQ(gEarningsLog.winnings[0].amount, 700) << "the margin is not below 0";
}

// ---- battle golf --------------------------------------------------------------------------------------

class BattleTest : public MatchTest {
protected:
    void SetUp() override {
        MatchTest::SetUp();
        Use(25, 2);
        SelectFirst(18);
        // Sets bits 0 to 25, one for each of the 26 clubs.
        P(0).shot.clubBag = (1u << 26) - 1;     // every club
        // Clubs 13, 21 and 25 are required and cannot be taken away, which leaves club 4 as the
        // one that can be lost.
        P(1).shot.clubBag = (1u << 13) | (1u << 21) | (1u << 25) | (1u << 4);  // one removable
        // Has to follow the bag assignments, because the start bags recorded here decide what
        // CanAddClub allows and what Shutdown gives back.
        battle.StartGamePostData();
    }
};

TEST_F(BattleTest, ClubOperations) {
    for (Club_t c : {13, 21, 25}) {
        EXPECT_TRUE(GameModeBattle::ClubIsRequired(c));
        EXPECT_FALSE(battle.RemoveClub(0, c));
        EXPECT_TRUE(battle.HasClub(0, c));
    }
    // The 26 clubs less the three required ones.
    EXPECT_EQ(battle.NumRemovableClubsLeft(0), 23);
    EXPECT_EQ(battle.NumRemovableClubsLeft(1), 1);
    EXPECT_TRUE(battle.RemoveClub(0, 3));
    EXPECT_EQ(battle.GetClubLostOnLastHole(0), 3);
    EXPECT_FALSE(battle.RemoveClub(0, 3)) << "no longer carried";
    EXPECT_TRUE(battle.CanAddClub(0, 3));
    EXPECT_FALSE(battle.CanAddClub(1, 3)) << "only a club of the start bag";
    // Just the club removed above: a club can be added if it was in the start bag and is not
    // carried now.
    EXPECT_EQ(battle.NumAddableClubsLeft(0), 1);
    EXPECT_TRUE(battle.AddClub(0, 3));
    EXPECT_FALSE(battle.CanAddClub(0, 3));
    DiagCapture diag;
    // Clubs 26 and -1 lie just outside 0 to 25, and players 4 and -1 just outside the player
    // range.
    for (auto [player, club] : {std::pair{0, 26}, std::pair{0, -1}, std::pair{4, 3}, std::pair{-1, 3}}) {
        EXPECT_FALSE(battle.RemoveClub(player, club));
        EXPECT_FALSE(battle.AddClub(player, club));
        EXPECT_FALSE(battle.HasClub(player, club));
        EXPECT_FALSE(battle.CanAddClub(player, club));
    }
    // For a player out of range the answer is 26, one past the last club, meaning no club.
    EXPECT_EQ(battle.GetClubLostOnLastHole(7), 26);
    EXPECT_TRUE(diag.contains("battle golf"));
}

TEST_F(BattleTest, TheExchangeFollowsAHoleWonByHolingOut) {
    game().currentHoleIndex = 0;
    P(1).shot.clubBag |= 1u << 5;  // two removable clubs: a lost hole does not end the game
    // The third row is the telling one: player 0 has fewer strokes, but neither ball is holed, so
    // there is no winner and no exchange.
    struct Case {
        int32_t s0, s1, lie0, lie1;
        uint8_t due;
        int32_t winner;
    } cases[] = {{3, 4, 12, 9, 1, 0}, {4, 4, 12, 12, 0, 4}, {3, 4, 9, 9, 0, 4}, {5, 3, 12, 12, 1, 1}};
    for (const Case& c : cases) {
        // Clears the results of the row before, so that wins do not add up over the loop.
        P(0).hole.gameScore = P(1).hole.gameScore = 0;
        P(0).hole.points[0] = P(1).hole.points[0] = 0;
        // Starts at 1 to show that EndHole resets it when an exchange falls due and leaves it
        // alone otherwise.
        battle.m_ExchangeDone = 1;
        Strokes(0, {c.s0, c.s1});
        Lies({c.lie0, c.lie1});
        battle.EndHole();
        EXPECT_EQ(battle.m_ExchangeDue, c.due);
        EXPECT_EQ(battle.GetHoleWinner(), c.winner);
        EXPECT_EQ(battle.m_ExchangeDone, c.due ? 0 : 1);
    }
    // Player 1 at his last removable club loses a hole: the game is over at once, with no exchange.
    P(1).shot.clubBag &= ~(1u << 5);
    P(0).hole.points[0] = P(1).hole.points[0] = 0;
    Strokes(0, {3, 4});
    Lies({12, 9});
    battle.EndHole();
    EXPECT_EQ(battle.m_ExchangeDue, 0);
    EXPECT_TRUE(battle.GameFinished(1));
    // Preset to 4, which is no player, so the 1 checked below must have been written by GetLoser.
    PlayerNumber_t loser = 4;
    EXPECT_TRUE(battle.GetLoser(&loser));
    EXPECT_EQ(loser, 1);
    // No exchange after the last hole either.
    game().currentHoleIndex = 17;
    // Gives player 1 a second removable club again, so that losing this hole does not end the game
    // by itself and the last-hole rule is what gets tested.
    P(1).shot.clubBag |= 1u << 5;
    Won(0, 0);
    Won(1, 0);
    Strokes(17, {3, 4});
    battle.EndHole();
    EXPECT_EQ(battle.m_ExchangeDue, 0);
}

TEST_F(BattleTest, ShutdownRestoresOnlyRecordedBags) {
    battle.RemoveClub(0, 3);
    battle.Shutdown();
    EXPECT_TRUE(PLR_HasClub(0, 3));
    battle.Init();  // a new game: nothing recorded yet
    // Unlike any recorded start bag. If Shutdown still used the record from before Init, the full
    // bag would come back.
    P(0).shot.clubBag = 1u << 25;
    battle.Shutdown();
    EXPECT_EQ(P(0).shot.clubBag, 1u << 25);
    void* out = nullptr;
    // The mode answers to its own number, the 25 passed to Use in SetUp, and refuses that of match
    // play.
    EXPECT_TRUE(battle.QueryInterface(25, out));
    EXPECT_EQ(out, &battle);
    EXPECT_FALSE(battle.QueryInterface(1, out));
}

}  // namespace
