// Stroke play, three-hole stroke and the online tour: score strings, tee order and the away player,
// hole winners, the end of the game with its wager and computer-beating winnings, the star-challenge
// trophy, and the three-hole draw.
#include <string>

#include "core/Misc.h"
#include "course/TerrainGameData.h"
#include "tests/modes/ModesFixture.h"
#include "tests/support/TerrainFixture.h"
#include "tools/writers/TerrainWriter.h"

namespace {

using StrokeTest = ModesTest;

// Type 0 is stroke play and 3 the online tour. Each field is first set to a value that Init should
// change or should leave alone, so both outcomes can be seen. The online tour lets one golfer into
// the game while its own m_maxGolfers stays at 4, so the two limits must not be taken for one
// another.
TEST_F(StrokeTest, InitWritesTheSettingsOfEachVariant) {
    LoadPlainCourses(1);
    game().SetCurrentCourse(0);
    game().teamPlay = 1;
    game().currentHoleIndex = 5;
    strokemode.m_scorecardAtEnd = 0;
    Use(0, 1);
    EXPECT_EQ(game().maxGolfers, 4);
    EXPECT_EQ(game().minGolfers, 1);
    EXPECT_EQ(game().currentHoleIndex, 0);
    EXPECT_EQ(game().teamPlay, 0);
    EXPECT_EQ(strokemode.m_scorecardAtEnd, 1);

    game().teamPlay = 1;
    onlineTour.m_scorecardAtEnd = 0;
    Use(3, 1);
    EXPECT_EQ(game().maxGolfers, 1);
    EXPECT_EQ(game().minGolfers, 1);
    EXPECT_EQ(game().teamPlay, 1) << "the online tour leaves team play alone";
    EXPECT_EQ(onlineTour.m_scorecardAtEnd, 0);
    EXPECT_EQ(onlineTour.m_specialMeterMoments, 0);
    EXPECT_EQ(onlineTour.m_maxGolfers, 4) << "the mode keeps its own limits";

    void* out = nullptr;
    // Code that asks for stroke play by type 0 also gets the online tour object, so a change to
    // stroke play's interface reaches this variant too.
    EXPECT_TRUE(onlineTour.QueryInterface(0, out)) << "the variants answer stroke play's type";
    EXPECT_EQ(out, &onlineTour);
    // A non-null marker: if a refused query cleared the pointer, the check two lines down would
    // see it.
    out = &out;
    EXPECT_FALSE(strokemode.QueryInterface(27, out));
    EXPECT_EQ(out, &out) << "a type not answered leaves the out pointer alone";
    EXPECT_EQ(strokemode.GetScoreDisplayMode(0), 1);
    EXPECT_EQ(strokemode.GetScoreDisplayMode(1), 0);
}

// The total runs over the selected holes before the current one. With par 4 + 4 = 8, strokes of 5
// and 5 give "+2", 4 and 3 give "-1", and level par is written "E".
TEST_F(StrokeTest, ScoreStringIsTheTotalAgainstParOfTheCompletedHoles) {
    LoadPlainCourses(1);  // holes 0 and 1 are par 4
    game().SetCurrentCourse(0);
    Use(0, 2);
    std::memset(game().holeSelected, 1, 18);
    game().currentHoleIndex = 2;
    // The string is for the current golfer, here player 1, so player 0's zero strokes must not
    // enter into it.
    game().currentGolfer = 1;
    struct Case {
        int32_t first, second;
        const char* text;
    } cases[] = {{5, 5, "+2"}, {4, 3, "-1"}, {4, 4, "E"}, {9, 9, "+10"}};
    for (const Case& c : cases) {
        Strokes(0, {0, c.first});
        Strokes(1, {0, c.second});
        P(1).hole.strokes[2] = 7;  // the current hole does not count
        char text[8] = "xxxxxxx";
        strokemode.GetCurrentScoreString(text, sizeof text);
        EXPECT_STREQ(text, c.text);
    }
    // Within the given size, and nothing at all for no room.
    char small[4] = {'z', 'z', 'z', 'z'};
    // Size 2 leaves room for the sign and the terminator, so the "+10" of the last case is cut to
    // "+" and the third byte stays as it was.
    strokemode.GetCurrentScoreString(small, 2);
    EXPECT_STREQ(small, "+");
    EXPECT_EQ(small[2], 'z');
    strokemode.GetCurrentScoreString(small, 0);
    // The "+" is left over from the call before: with size 0 not even a terminator is written.
    EXPECT_EQ(small[0], '+');
}

// The lowest score on the last hole goes first. In the second case player 2 leads with 3, players
// 0 and 1 tie on 4, and the hole before decides for player 1 with 4 against 5.
TEST_F(StrokeTest, TeeOrderFollowsTheLastHoleThenEarlierHolesThenPlayerNumber) {
    Use(0, 3);
    std::memset(game().holeSelected, 1, 18);
    game().currentHoleIndex = 2;
    struct Case {
        int32_t hole0[3], hole1[3];
        PlayerNumber_t order[3];
    } cases[] = {
        {{5, 5, 6}, {4, 4, 3}, {2, 0, 1}},  // 0 and 1 tied all along: player number
        {{5, 4, 6}, {4, 4, 3}, {2, 1, 0}},  // a tie on the last hole goes back a hole
        {{3, 4, 5}, {6, 6, 6}, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        for (int p = 0; p < 3; ++p) {
            P(p).hole.strokes[0] = c.hole0[p];
            P(p).hole.strokes[1] = c.hole1[p];
            // Lie 0 means not yet teed off. It is set again for each case because the loop below
            // moves the players on to lie 1.
            P(p).shot.ball.lie = 0;
        }
        // GetHonors names one player at a time, so the whole order is found by teeing off each
        // answer and asking again.
        for (PlayerNumber_t expected : c.order) {
            EXPECT_EQ(strokemode.GetHonors(4, 0), expected);
            P(expected).shot.ball.lie = 1;  // has teed off
        }
    }
    // The player left out is passed over; an unselected earlier hole does not count.
    Lies({0, 0, 0});
    Strokes(0, {5, 5, 6});
    Strokes(1, {4, 4, 3});
    EXPECT_EQ(strokemode.GetHonors(2, 0), 0);
    // With hole 1 unselected, the 3 that put player 2 first no longer counts. Hole 0 then decides:
    // 5, 5, 6 is a tie, which goes to player 0.
    game().holeSelected[1] = 0;
    EXPECT_EQ(strokemode.GetHonors(4, 0), 0);
    // A player out of play does not tee off.
    game().holeSelected[1] = 1;
    P(2).flagBytes[kFlagTournament] = 1;
    EXPECT_EQ(strokemode.GetHonors(4, 0), 0);
}

// With everyone off the tee, GetHonors looks for the greatest distance to the pin, first among
// balls off the green and then among those on it. In the first case player 2 at 20 plays before
// player 1, who is on the green at 30. In the third, (12, 16) is 20 from the origin and ties with
// (20, 0). When no ball qualifies the answer is 4.
TEST_F(StrokeTest, AwayPlayerIsFarthestFromThePinWithBallsOffTheGreenFirst) {
    Use(0, 3);
    // Without terrain data the pin stands at the origin.
    struct Ball {
        int32_t lie;
        float x, z;
    };
    struct Case {
        Ball balls[3];
        PlayerNumber_t skip, away;
    } cases[] = {
        {{{1, 10, 0}, {9, 30, 0}, {1, 0, 20}}, 4, 2},   // off the green first, though 1 is farther
        {{{9, 10, 0}, {9, 30, 0}, {12, 0, 90}}, 4, 1},  // all on the green; a holed ball never plays
        {{{1, 12, 16}, {1, 20, 0}, {1, 0, 5}}, 4, 0},   // a tie goes to the lower number
        {{{1, 10, 0}, {9, 30, 0}, {1, 0, 20}}, 2, 0},   // the player left out
        {{{1, 0, 0}, {12, 3, 0}, {12, 0, 4}}, 4, 4},    // a distance of 0 never counts
        {{{12, 1, 0}, {12, 3, 0}, {12, 0, 4}}, 4, 4},   // everybody holed
    };
    for (const Case& c : cases) {
        for (int p = 0; p < 3; ++p) {
            P(p).shot.ball.lie = c.balls[p].lie;
            BallAt(p, c.balls[p].x, c.balls[p].z);
        }
        EXPECT_EQ(strokemode.GetHonors(c.skip, 0), c.away) << c.balls[0].x << " " << c.skip;
    }
    // A player out of play is never away.
    Lies({1, 9, 1});
    BallAt(0, 10, 0);
    BallAt(2, 0, 20);
    // Without this flag player 2 at 20 would be away; with it player 0 at 10 is the only one left
    // off the green.
    P(2).flagBytes[kFlagTournament] = 1;
    EXPECT_EQ(strokemode.GetHonors(4, 0), 0);
}

TEST_F(StrokeTest, AwayIsMeasuredToThePinOfTheRoundHolesFlagPosition) {
    std::vector<TGD_MaterialInfo> materials;
    terrain_fixture::SetMaterials(materials, {{2, 1, 0.5f}});
    // A fatal check, since without terrain both flag positions would be measured from the same
    // point and the rest would mean nothing.
    ASSERT_NE(terrain_fixture::Install(
                  writers::WriteTgd(writers::MakeTgdGrid(1, 1, 0, 0, 100, std::vector<float>(4, 0.0f), {0}))),
              nullptr);
    auto cup = [](float x, float z, uint8_t placement) {
        Ter_ParseCupActor(terrain_fixture::MakeChunk(
            FourCC("Cact"), writers::WriteActorChunkData(3, 6, x, 0, z, placement), 3));
    };
    // One cup for placement 0 and one for placement 2, far enough apart for the away player to
    // change with the flag.
    cup(10, 10, 0);
    cup(80, 80, 2);
    Use(0, 2);
    game().currentHoleIndex = 5;
    Lies({1, 1});
    BallAt(0, 20, 20);  // near the first pin, far from the third
    BallAt(1, 60, 60);
    // From the pin at (10, 10) the balls are about 14 and 71 away, so player 1 plays. From the pin
    // at (80, 80) they are about 85 and 28 away, so player 0 does. The flag position is looked up
    // by hole, here index 5.
    for (int32_t flag : {0, 2}) {
        game().flagPosition[5] = flag;
        EXPECT_EQ(strokemode.GetHonors(4, 0), flag == 0 ? 1 : 0) << flag;
    }
    // The terrain is shared state. Left installed, it would move the pin for tests that count on
    // it standing at the origin.
    terrain_fixture::Release();
    terrain_fixture::ClearMaterials();
}

TEST_F(StrokeTest, SetupNextGolferGivesTheHonoursPreShotOrEveryoneInSplitScreen) {
    Use(0, 3);
    // Player 2 has not teed off, so he goes before both players already in play. He gets state 1
    // and the others wait in state 20.
    Lies({1, 1, 0});
    strokemode.SetupNextGolfer();
    EXPECT_EQ(game().currentGolfer, 2);
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), 20);
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(1), 20);
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(2), 1);
    game().currentGolfer = 0;
    // In split screen there is no single golfer to pick: currentGolfer is left as it was and all
    // three players go to state 1.
    game().usingSplitScreen = 1;
    strokemode.SetupNextGolfer();
    EXPECT_EQ(game().currentGolfer, 0);
    for (int p = 0; p < 3; ++p) EXPECT_EQ(GOLFERSTATE_GetCurrentState(p), 1);
}

// A tie for the lowest score gives 4, and so does a lone lowest of 11 or more: 10, 11, 12 goes to
// player 0, but 11, 12, 13 to nobody.
TEST_F(StrokeTest, HoleWinnerNeedsTheLoneLowestScoreUnderEleven) {
    Use(0, 3);
    game().currentHoleIndex = 4;
    struct Case {
        int32_t a, b, c;
        int32_t winner;
    } cases[] = {{4, 4, 3, 2}, {4, 4, 5, 4}, {3, 4, 3, 4}, {5, 3, 4, 1}, {11, 12, 13, 4}, {10, 11, 12, 0}};
    for (const Case& c : cases) {
        Strokes(4, {c.a, c.b, c.c});
        EXPECT_EQ(strokemode.GetHoleWinner(), c.winner) << c.a << " " << c.b << " " << c.c;
    }
    // The hole is finished once everybody is holed or out of play.
    Lies({12, 12, 9});
    EXPECT_FALSE(strokemode.HoleFinished(0, 0));
    P(2).flagBytes[kFlagTournament] = 1;
    EXPECT_TRUE(strokemode.HoleFinished(0, 0));
}

// Stroke play ends when no selected hole follows the current one; three-hole stroke also ends once
// three holes are played. At index 2 of six holes the first goes on and the second is over, while
// at index 1 both go on.
TEST_F(StrokeTest, GameFinishedLooksAtEveryHoleInStrokeAndAtThreeInThreeHoleStroke) {
    Use(0, 1);
    struct Case {
        int32_t selected, current;
        bool stroke, threeHole;
    } cases[] = {{6, 2, false, true}, {6, 1, false, false}, {6, 5, true, true}, {3, 2, true, true}};
    for (const Case& c : cases) {
        SelectFirst(c.selected);
        game().currentHoleIndex = c.current;
        EXPECT_EQ(strokemode.GameFinished(0), c.stroke) << c.selected << " " << c.current;
        // The running mode is stroke play, so threeHoleStroke has to be given the game data before
        // it can be asked.
        threeHoleStroke.SetGameData(&game());
        EXPECT_EQ(threeHoleStroke.GameFinished(0), c.threeHole) << c.selected << " " << c.current;
    }
    // Only selected holes after the current one count.
    SelectFirst(3);
    // A gap in the selection does not end the round: holes 3 to 16 are unselected, but hole 17 is
    // still to come.
    game().holeSelected[17] = 1;
    game().currentHoleIndex = 2;
    EXPECT_FALSE(strokemode.GameFinished(0));
}

TEST_F(StrokeTest, EndHoleCommitsTheCreatedGolfersStrokesToConfidence) {
    Use(0, 2);
    game().currentHoleIndex = 3;
    game().currentCourse = 6;
    // Golfer 62 is a created golfer and 12 a roster one; only the first has his strokes committed.
    gg.golfer[0] = 62;
    gg.golfer[1] = 12;
    Strokes(3, {5, 4});
    Confidence* c0 = GetUserConfidence(0);
    Confidence* c1 = GetUserConfidence(1);
    // Both records start empty, so an attempt count of 1 or 0 comes from this EndHole alone.
    c0->Init();
    c1->Init();
    // A value that would turn up in scoreAfterHole if the mode also ran the base's copy.
    P(0).hole.gameScore = 9;
    strokemode.EndHole();
    EXPECT_EQ(c0->holes[6][3].attempts, 1) << "course 6, hole 3";
    EXPECT_EQ(ConfHoleWordStrokes(c0->bufferWord), 5);
    EXPECT_EQ(c1->holes[6][3].attempts, 0) << "a roster golfer commits nothing";
    EXPECT_EQ(P(0).hole.scoreAfterHole[3], 0) << "the base's hole-score copy is not made";
}

// Below six holes and without a playoff, the 250 goes back to players 0 and 2, who staked it, and
// player 1 gets nothing. Otherwise the wager is settled by places: 70, 68, 70 gives 2, 1, 2.
// EndGame leaves the wager and its flags set, which is why the last case returns the stakes a
// second time.
TEST_F(StrokeTest, ShortGamesReturnStakesAndLongerOrPlayoffGamesSettleByDensePlaces) {
    Use(0, 3);
    strokemode.SetWager(250);
    strokemode.SetPlayerWagered(0, 1);
    strokemode.SetPlayerWagered(2, 1);
    Strokes(0, {70, 68, 70});
    struct Case {
        int32_t selected;
        uint8_t playoff;
        bool settled;
    } cases[] = {{5, 0, false}, {6, 0, true}, {5, 1, true}, {0, 0, false}};
    for (const Case& c : cases) {
        EarningsLog_Reset();
        SelectFirst(c.selected);
        game().playoffMode = c.playoff;
        uint32_t before[3];
        // Read anew for each case, because returned stakes stay in the balances from one case to
        // the next.
        for (uint8_t p = 0; p < 3; ++p) before[p] = GetUserInfo(p)->GetUserMoney();
        strokemode.EndGame();
        if (c.settled) {
            ASSERT_EQ(gEarningsLog.wagers.size(), 1u) << c.selected;
            const auto& w = gEarningsLog.wagers[0];
            EXPECT_EQ(w.winnerTakesAll, 0);
            EXPECT_EQ(w.places[0], 2);
            EXPECT_EQ(w.places[1], 1);
            EXPECT_EQ(w.places[2], 2);
            EXPECT_EQ(w.places[3], 0) << "an absent player has no place";
            // A settled game adds no stake back. The places are handed to the wager settlement,
            // which here shows up in the log and not in the balances.
            for (uint8_t p = 0; p < 3; ++p) EXPECT_EQ(GetUserInfo(p)->GetUserMoney(), before[p]);
        } else {
            EXPECT_TRUE(gEarningsLog.wagers.empty()) << c.selected;
            EXPECT_EQ(GetUserInfo(0)->GetUserMoney(), before[0] + 250);
            EXPECT_EQ(GetUserInfo(1)->GetUserMoney(), before[1]);
            EXPECT_EQ(GetUserInfo(2)->GetUserMoney(), before[2] + 250);
        }
    }
    // Dense places: equal scores share a place and the next score takes the next one.
    EarningsLog_Reset();
    game().playoffMode = 0;
    SelectFirst(6);
    gg.numberOfPlayers = 4;
    // The two 70s share first place, 72 takes second and 75 third, so the last of four players is
    // placed 3 and not 4.
    Strokes(0, {72, 70, 70, 75});
    strokemode.EndGame();
    ASSERT_EQ(gEarningsLog.wagers.size(), 1u);
    EXPECT_EQ(gEarningsLog.wagers[0].places[0], 2);
    EXPECT_EQ(gEarningsLog.wagers[0].places[1], 1);
    EXPECT_EQ(gEarningsLog.wagers[0].places[2], 1);
    EXPECT_EQ(gEarningsLog.wagers[0].places[3], 3);
}

// A human is paid for one beaten computer golfer, the one of the highest level: the first word of
// that level's row plus the second for each stroke of the margin, up to five. Against level 5 the
// margin is 76 - 70 = 6, held to 5, so 2000 + 5 * 300 = 3500. The level 3 golfer, though beaten
// too, adds nothing.
TEST_F(StrokeTest, WinningsForBeatingTheStrongestBeatenComputerGolferOnAFullRound) {
    Use(0, 4);
    GetUserInfo(0)->mValid = 1;
    Computer(1, 3);
    Computer(2, 5);
    WinningsRow(3, 1000, 100);
    WinningsRow(5, 2000, 300);
    // Player 0 beats 1 by 2 and the stronger 2 by 6 (paid as 5); player 3 (no valid profile) beats 2.
    Strokes(0, {70, 72, 76, 74});
    struct Case {
        int32_t selected;
        uint8_t playoff, fullRoundBeforePlayoff;
        // In a playoff fullRoundBeforePlayoff decides, and the number of selected holes does not:
        // nine holes with it set are paid, eighteen without it are not.
        bool paid;
    } cases[] = {{9, 0, 0, false}, {18, 0, 0, true}, {9, 1, 1, true}, {18, 1, 0, false}};
    for (const Case& c : cases) {
        EarningsLog_Reset();
        SelectFirst(c.selected);
        game().playoffMode = c.playoff;
        game().fullRoundBeforePlayoff = c.fullRoundBeforePlayoff;
        strokemode.EndGame();
        if (c.paid) {
            ASSERT_EQ(gEarningsLog.winnings.size(), 1u) << c.selected;
            EXPECT_EQ(gEarningsLog.winnings[0].player, 0);
            EXPECT_EQ(gEarningsLog.winnings[0].amount, 2000 + 5 * 300);
            ASSERT_EQ(gEarningsLog.bonusWinnings.size(), 1u);
            EXPECT_EQ(gEarningsLog.bonusWinnings[0].amount, 3500);
        } else {
            EXPECT_TRUE(gEarningsLog.winnings.empty()) << c.selected;
        }
    }
    // Equal levels: the first computer golfer in player order.
    EarningsLog_Reset();
    Computer(1, 5);
    // Both computer golfers are now level 5. The first of them lost by 72 - 70 = 2, which pays
    // 2600; choosing the second would have paid 3500.
    strokemode.AwardWinnings();
    ASSERT_EQ(gEarningsLog.winnings.size(), 1u);
    EXPECT_EQ(gEarningsLog.winnings[0].amount, 2000 + 2 * 300);
    // Only under the quick-play driver.
    EarningsLog_Reset();
    GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_NONE);
    strokemode.AwardWinnings();
    EXPECT_TRUE(gEarningsLog.winnings.empty());
}

// The level picks the row, so it has to be checked against 0 to 36 before anything is read. Either
// side of that range the payment is dropped and a message is logged.
TEST_F(StrokeTest, AComputerLevelOutsideTheWinningsRowsPaysNothing) {
    Use(0, 2);
    GetUserInfo(0)->mValid = 1;
    Strokes(0, {70, 74});
    for (int8_t level : {int8_t{37}, int8_t{-1}, int8_t{127}}) {
        EarningsLog_Reset();
        Computer(1, level);
        // Cleared for each level, so a message left by the level before cannot satisfy the check.
        diag_.clear();
        strokemode.AwardWinnings();
        EXPECT_TRUE(gEarningsLog.winnings.empty()) << int(level);
        EXPECT_TRUE(diag_.contains("has no stroke-winnings row")) << int(level);
    }
    // The last row is still read.
    Computer(1, 36);
    WinningsRow(36, 40, 1);
    strokemode.AwardWinnings();
    ASSERT_EQ(gEarningsLog.winnings.size(), 1u);
    // The margin is 74 - 70 = 4, so the row pays 40 + 4 * 1 = 44.
    EXPECT_EQ(gEarningsLog.winnings[0].amount, 44);
    // Words that would overflow are held to the 32-bit range.
    EarningsLog_Reset();
    WinningsRow(36, INT32_MAX, INT32_MAX);
    // INT32_MAX + 4 * INT32_MAX does not fit in 32 bits. The payment stops at INT32_MAX, where a
    // wrapped sum could have come out negative.
    strokemode.AwardWinnings();
    ASSERT_EQ(gEarningsLog.winnings.size(), 1u);
    EXPECT_EQ(gEarningsLog.winnings[0].amount, INT32_MAX);
}

// The trophy is the highest index whose threshold the strokes under par reach. Par for the three
// holes is 11, so 9 is two under and gives 2, 10 gives 1, level par gives 0, and 12 gives -1 for
// none.
TEST_F(StrokeTest, StarChallengeTrophyByStrokesUnderParAndTheTwoPlayerRule) {
    LoadPlainCourses(1);  // holes 0-2: par 4, 4, 3
    game().SetCurrentCourse(0);
    Use(0, 1);
    SelectFirst(3);
    Dimple::Data event;
    event.m_medalThreshold[0] = 0;
    event.m_medalThreshold[1] = 1;
    event.m_medalThreshold[2] = 2;
    struct Case {
        int32_t score, trophy;
    } cases[] = {{8, 2}, {9, 2}, {10, 1}, {11, 0}, {12, -1}};
    for (const Case& c : cases) {
        // The whole round is entered on hole 0; the total is what counts, not how it is spread
        // over the holes.
        Strokes(0, {c.score});
        EXPECT_EQ(strokemode.GetKorvoChallengeTrophy(0, event), c.trophy) << c.score;
    }
    // Two players: no trophy for a round worse than player 1's.
    gg.numberOfPlayers = 2;
    // Alone, a 9 would earn trophy 2, but player 1's 8 is better and takes it away. An equal
    // round, as in the next case, keeps it.
    Strokes(0, {9, 8});
    EXPECT_EQ(strokemode.GetKorvoChallengeTrophy(0, event), -1);
    Strokes(0, {9, 9});
    EXPECT_EQ(strokemode.GetKorvoChallengeTrophy(0, event), 2);
}

// Each of the three picks takes one draw for the course and one for the hole. The course draw is
// reduced modulo the number of eligible rows, here 0, 2 and 5, so a remainder of 1 means row 2 and
// not row 1.
TEST_F(StrokeTest, ThreeHoleDrawTakesOnlyEligibleRowsAndAdvancesStreamOneSixTimes) {
    LoadCourses({Course("AAAA", "a"), Course("COM1", "c"), Course("BBBB", "b"), Course("PUTT", "p"),
                 Course("ZOZI", "z"), Course("CCCC", "c")},
                {});
    const int32_t eligible[3] = {0, 2, 5};
    for (int32_t seed : {1, 77, 4242}) {
        Misc_SetSeedFunc(RANDOM_CORE, seed);
        uint32_t draws[7];
        // Reads ahead what the stream will give. Seeding it again with the same value below lets
        // the mode meet the same numbers.
        for (uint32_t& d : draws) d = Misc_RandFunc(RANDOM_CORE);
        Misc_SetSeedFunc(RANDOM_CORE, seed);
        // A hole left over from an earlier selection, which must not add to the three holes of the
        // round.
        game().holeSelected[9] = 1;
        Use(27, 1);
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(game().roundCourse[i], eligible[draws[2 * i] % 3]) << seed << " " << i;
            EXPECT_EQ(game().roundHole[i], static_cast<int32_t>(draws[2 * i + 1] % 18));
        }
        // The next number is the seventh, so the draw used exactly six. One more or one less would
        // shift everything that later reads this stream.
        EXPECT_EQ(Misc_RandFunc(RANDOM_CORE), draws[6]);
        EXPECT_EQ(mode().NumHolesInRound(), 3);
        EXPECT_TRUE(mode().OnFirstSelectedHole());
        EXPECT_EQ(game().customCourse, 1);
        EXPECT_EQ(game().currentCourse, game().roundCourse[0]);
        EXPECT_EQ(game().currentHole, game().roundHole[0]);
        EXPECT_EQ(game().scoreType, 2);
    }
}

TEST_F(StrokeTest, ThreeHoleDrawWithoutEligibleRowsStaysOnTheCurrentCourse) {
    LoadCourses({Course("PUTT", "p"), Course("COM3", "c")}, {});
    // The current course is row 1, which is not eligible itself; with nothing to choose from, all
    // three picks stay on it.
    game().currentCourse = 1;
    Misc_SetSeedFunc(RANDOM_CORE, 99);
    uint32_t draws[7];
    for (uint32_t& d : draws) d = Misc_RandFunc(RANDOM_CORE);
    Misc_SetSeedFunc(RANDOM_CORE, 99);
    diag_.clear();
    Use(27, 1);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(game().roundCourse[i], 1);
        // The holes still come from the second draw of each pair, so the course draw is used up
        // even when there is no course to pick.
        EXPECT_EQ(game().roundHole[i], static_cast<int32_t>(draws[2 * i + 1] % 18));
    }
    EXPECT_EQ(Misc_RandFunc(RANDOM_CORE), draws[6]);
    EXPECT_TRUE(diag_.contains("no eligible course"));
}

}  // namespace
