// Statistics recording and the golfer bonus record's clears: the hole's score kinds and the par-5 eagle
// tables, holing by distance, drives and the long-drive flag, statistics off with mulligans, the previous
// shot copies, the lie kinds per hole, round statistics for full rounds, and the profile's bests.
#include "tests/career/AwardsFixture.h"

#include "frontend/FE_Date.h"
#include "platform/os/OS.h"

namespace {

using StatsRecordTest = AwardsTest;

// Reads user 0's record array by raw slot number. The tests record for player 0 and expect the
// results here, so a change to the slot order has to be carried through to the literal indices
// below.
int32_t Rec(int i) {
    return USERMgr()->GetUserInfo(0)->mUserRecordStats[i];
}

TEST_F(StatsRecordTest, HoleScoresCountByKindAndAParFiveInThreeMarksTheEagleTables) {
    int32_t pars[18];
    for (int i = 0; i < 18; ++i) pars[i] = kPlainPars[i];
    pars[1] = 5;  // hole 1 of this course is a par 5 of the eagle table (index 0)
    LoadCourses({Course("ASHB", "Ash")}, {InfoWithPars(pars)});
    Hole(1);
    // For this par 5 the kind is strokes minus 1, held at 6: an ace is kind 0, 3 strokes is kind
    // 2, and both 7 and 9 strokes land in kind 6. The eagle tables take three strokes or fewer, so
    // better scores than an eagle mark them too.
    struct Case {
        int32_t strokes, kind;
        bool eagle;
    } cases[] = {{1, 0, true}, {2, 1, true}, {3, 2, true}, {4, 3, false}, {5, 4, false},
                 {6, 5, false}, {7, 6, false}, {9, 6, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strokes);
        // Each case starts from a reset profile, so the counts checked below are 0 or 1 and not
        // running totals.
        ResetProfile(0);
        USERMgr()->GetUserInfo(0)->mValid = 1;
        GetGamePlayer(0)->hole.strokes[1] = c.strokes;
        GM_RecordIndividualHoleStats(0);
        for (int k = 0; k < 7; ++k) EXPECT_EQ(USERMgr()->GetUserInfo(0)->mShotTypeTotals[k], k == c.kind) << k;
        // The first argument picks the table, 0 for the count and 1 for the date; the second is
        // the hole's index in the eagle table, not its number on the course.
        EXPECT_EQ(USERMgr()->GetUserInfo(0)->GetPar5EagleStat(0, 0), c.eagle ? 1 : 0);
        if (c.eagle) {
            OSCalendarTime now;
            OSTicksToCalendarTime(OSGetTime(), &now);
            // OSCalendarTime counts months from 0, hence the + 1 before the date is packed.
            EXPECT_EQ(USERMgr()->GetUserInfo(0)->GetPar5EagleStat(1, 0), FE_DateToInt(now.mon + 1, now.mday, now.year));
        }
        EXPECT_EQ(Rec(7), 1);  // a par 5 is a fairway opportunity
        EXPECT_EQ(Rec(9), 1);
    }
}

TEST_F(StatsRecordTest, APickedUpHoleIsRecordedWithoutItsPutts) {
    GetGamePlayer(0)->hole.strokes[0] = 11;
    // The 999 must not leak into the statistics: slots 3 and 4 stay 0, while the hole is still
    // marked as recorded and its 11 strokes count in the last score kind.
    GM_Putts(GetGamePlayer(0), 0) = 999;
    GM_RecordIndividualHoleStats(0);
    EXPECT_EQ(GetGamePlayer(0)->holeRecorded[0], 1);
    EXPECT_EQ(Rec(3), 0);
    EXPECT_EQ(Rec(4), 0);
    EXPECT_EQ(USERMgr()->GetUserInfo(0)->mShotTypeTotals[6], 1);
}

TEST_F(StatsRecordTest, APuttFromUnderHalfAYardIsHoledWithoutCupGeometry) {
    // The cup is at x = 125, so 125.4 leaves 0.4 yards and 125.6 leaves 0.6. Only the first is
    // under half a yard, and it is holed only when the course has no cup geometry. The putt of 0.4
    // yards is 1.2 feet, recorded as 1.
    struct Case {
        bool cupGeometry;
        float x;
        int32_t lie, feet;
    } cases[] = {{false, 125.4f, kLieInCup, 1}, {false, 125.6f, kLieGreen, 0}, {true, 125.4f, kLieGreen, 0}};
    // The flag is a global that outlives the test, so its value is put back after the loop.
    const bool saved = Ter_bFoundCupGeometry;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        Ter_bFoundCupGeometry = c.cupGeometry;
        GetGamePlayer(0)->ClearHoleData();
        // Clearing the hole data resets the player but not the profile, so slot 12 is zeroed by
        // hand; otherwise the 1 from the first case would show in the later ones.
        USERMgr()->GetUserInfo(0)->mUserRecordStats[12] = 0;
        GetGamePlayer(0)->shot.club = 25;
        GetGamePlayer(0)->shot.puttDistance = 0.4f;
        Stroke(0, 124.0f, c.x, kLieGreen, kLieGreen);
        GM_RecordIndividualShotStats(0);
        EXPECT_EQ(GetGamePlayer(0)->shot.ball.lie, c.lie);
        EXPECT_EQ(GetGamePlayer(0)->roundLongestPutt, c.feet);
        EXPECT_EQ(GetGamePlayer(0)->holedPuttLength[0], c.feet);
        EXPECT_EQ(Rec(12), c.feet);
    }
    Ter_bFoundCupGeometry = saved;
}

TEST_F(StatsRecordTest, DrivesFromTheTeeAndTheLongDriveFlag) {
    // A long drive needs both the fairway and at least 300 yards: 300 in the rough fails on the
    // lie, 299 on the fairway fails on the length. The fairway flag depends on the lie alone.
    struct Case {
        int32_t lie;
        float z;
        uint8_t longDrive, fairway;
    } cases[] = {{kLieFairway, 300.0f, 1, 1}, {kLieRoughGood, 300.0f, 0, 0}, {kLieFairway, 299.0f, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lie);
        GetGamePlayer(0)->ClearHoleData();
        // The x coordinate does not change, so the length of the stroke is c.z alone.
        Stroke(0, 10.0f, 10.0f, c.lie, kLieNone, c.z);
        GM_RecordIndividualShotStats(0);
        EXPECT_EQ(GetGamePlayer(0)->lastStrokeLongDrive, c.longDrive);
        EXPECT_EQ(GetGamePlayer(0)->holeFairwayHit[0], c.fairway);
        EXPECT_EQ(GetGamePlayer(0)->roundLongestDrive, static_cast<int32_t>(c.z));
        EXPECT_FLOAT_EQ(GetGamePlayer(0)->firstStrokeDistance, c.z);
    }
    // These slots are not reset between the cases, so they add up: three drives, and 300 + 300 +
    // 299 = 899 yards. The last drive of 299 leaves the longest at 300.
    EXPECT_EQ(Rec(5), 3);
    EXPECT_EQ(Rec(6), 899);
    EXPECT_EQ(Rec(11), 300) << "the longest drive is only raised";
}

TEST_F(StatsRecordTest, MulligansStopTheStatisticsOutsideTheFirstSkillZoneMode) {
    for (int32_t type : {0, 14}) {
        SCOPED_TRACE(type);
        ASSERT_TRUE(GameMgr()->CreateGameMode(type));
        // CreateGameMode sets the type under test; the fixture's own mode object is put in place
        // after it, so the order of the two calls matters.
        GameMgr()->SetGameModeForTest(&mode_);
        game().mulliganType = 1;
        USERMgr()->GetUserInfo(0)->mUserRecordStats[5] = 0;
        GetGamePlayer(0)->ClearHoleData();
        Stroke(0, 10.0f, 10.0f, kLieFairway, kLieNone, 200.0f);
        GM_RecordIndividualShotStats(0);
        GM_RecordBonusShotStats(0);
        EXPECT_EQ(Rec(5), type == 14 ? 1 : 0);
        EXPECT_EQ(Bonus(0).fairwayFlag, type == 14 ? 1 : 0);
    }
}

TEST_F(StatsRecordTest, TheShotClearKeepsThePreviousShotsFlags) {
    GolferBonus_t& b = Bonus(0);
    b.landedInWater = b.hitTree = b.outOfBounds = b.hitPin = b.hitObject = b.landedInSand = b.hitPath = 1;
    // The bonuses array is viewed as GolferBonus_t records. One shot clear must cover these as
    // well as the player's own record.
    GolferBonus_t& team = *reinterpret_cast<GolferBonus_t*>(GetGamePlayer(0)->bonuses[2]);
    team.hitTree = 1;
    GM_ClearShotBonusStats(0);
    EXPECT_EQ(b.prevLandedInWater + b.prevHitTree + b.prevOutOfBounds, 3);
    EXPECT_EQ(b.landedInWater + b.hitTree + b.outOfBounds + b.hitPin + b.hitObject + b.landedInSand + b.hitPath, 0);
    EXPECT_EQ(team.prevHitTree, 1);
    EXPECT_EQ(team.hitTree, 0);
    // A second clear copies flags that are already 0, so the previous-shot flags last for one shot
    // only.
    GM_ClearShotBonusStats(0);
    EXPECT_EQ(b.prevLandedInWater + b.prevHitTree + b.prevOutOfBounds, 0);
}

TEST_F(StatsRecordTest, TheHoleCountsAndLieKindsBelongToOneHole) {
    GolferBonus_t& b = Bonus(0);
    Hole(0);  // par 4
    b.landedInSand = 1;
    b.landedInWater = 1;
    Stroke(0, 10.0f, 120.0f, kLieGreen, kLieNone);
    GM_RecordBonusShotStats(0);
    EXPECT_EQ(b.sandLandings, 1);
    EXPECT_EQ(b.waterLandings, 1);
    EXPECT_EQ(b.greenArrivals, 1);
    EXPECT_EQ(b.lieKindBit, 1 << 5);
    EXPECT_EQ(GetGamePlayer(0)->bonusFlagWord, 3u) << "a par-4 tee shot on the green, a water landing";
    // Without this clear the sand flag would still be set at the next recording. With it,
    // sandLandings stays at 1 while the lie kinds gather over the hole: bit 5 for the green, then
    // bit 3 for the heavy rough.
    GM_ClearShotBonusStats(0);
    Stroke(0, 120.0f, 90.0f, kLieHeavyRough, kLieGreen);
    GM_RecordBonusShotStats(0);
    EXPECT_EQ(b.lieKindsSeen, (1 << 5) | (1 << 3));
    EXPECT_EQ(b.sandLandings, 1);

    GolferBonus_t& team = *reinterpret_cast<GolferBonus_t*>(GetGamePlayer(0)->bonuses[0]);
    team.lieKindsSeen = 0xFF;
    team.treeHits = 2;
    // Both clears run before the checks: together they must empty the player's own hole counts and
    // those of the team record.
    GM_ClearTeamHoleBonusStats(0);
    GM_ClearHoleBonusFlags(0);
    EXPECT_EQ(b.lieKindsSeen, 0);
    EXPECT_EQ(b.sandLandings + b.waterLandings + b.greenArrivals, 0);
    EXPECT_EQ(team.lieKindsSeen, 0);
    EXPECT_EQ(team.treeHits, 0);
}

TEST_F(StatsRecordTest, RoundStatisticsCountOnlyAFullRound) {
    // Outside a playoff the selected holes decide and fullRoundFlag is ignored, as the second case
    // shows. In a playoff it is the reverse: the flag decides, even with all 18 holes selected.
    struct Case {
        const char* name;
        uint8_t playoff, fullRoundFlag, allSelected;
        int32_t rounds;
    } cases[] = {
        {"full round", 0, 0, 1, 1},
        {"part of a round", 0, 1, 0, 0},
        {"playoff after a full round", 1, 1, 0, 1},
        {"playoff of a short game", 1, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProfile(0);
        USERMgr()->GetUserInfo(0)->mValid = 1;
        game().playoffMode = c.playoff;
        game().fullRoundBeforePlayoff = c.fullRoundFlag;
        for (int h = 0; h < 18; ++h) {
            game().holeSelected[h] = c.allSelected || h < 9;
            GetGamePlayer(0)->hole.strokes[h] = 4;
        }
        GM_RecordIndividualRoundStats(0);
        EXPECT_EQ(Rec(2), c.rounds);
        EXPECT_EQ(Rec(0), c.rounds);
        EXPECT_EQ(Rec(1), 72 * c.rounds);
        EXPECT_EQ(Rec(13), 72 * c.rounds);
    }
    // The lowest round is kept; a match-play round counts as played but not in the stroke records.
    ResetProfile(0);
    USERMgr()->GetUserInfo(0)->mValid = 1;
    game().playoffMode = 0;
    for (int h = 0; h < 18; ++h) game().holeSelected[h] = 1;
    GM_RecordIndividualRoundStats(0);
    // The second round is 7 + 17 * 4 = 75, so the lowest stays at 72 and the total becomes 147.
    GetGamePlayer(0)->hole.strokes[0] = 7;
    GM_RecordIndividualRoundStats(0);
    EXPECT_EQ(Rec(13), 72);
    EXPECT_EQ(Rec(1), 72 + 75);
    game().scoreType = 1;
    GM_RecordIndividualRoundStats(0);
    EXPECT_EQ(Rec(2), 3);
    EXPECT_EQ(Rec(0), 2);
}

TEST_F(StatsRecordTest, TheGameClearZeroesTheGameFieldsAndSetsTheMultiplier) {
    Bonus(0).money[kMoneySpecials] = 5;
    Bonus(0).recordCount = 3;
    Bonus(0).devPoints[2] = 9;
    Bonus(0).hitPin = 1;
    // Set to 0 first, so that the -1 written by the clear can be seen.
    gDesignSecretUnlocked = 0;
    GM_ClearGameBonusStats(0);
    EXPECT_EQ(Bonus(0).money[kMoneySpecials], 0);
    EXPECT_EQ(Bonus(0).recordCount, 0);
    EXPECT_EQ(Bonus(0).devPoints[2], 0);
    EXPECT_EQ(Bonus(0).upTheAnteMultiplier, 1);
    EXPECT_EQ(Bonus(0).hitPin, 1) << "shot fields are not the game's";
    EXPECT_EQ(gDesignSecretUnlocked, -1);
}

}  // namespace
