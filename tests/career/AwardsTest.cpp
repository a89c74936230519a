// Shot, hole and game awards: development points with level, streak percent, star-challenge factor,
// usefulness and the pool; the driver gate; trophy balls and their money; the record-book list; the tour
// card; once per stroke; and the tracked star trophies.
#include "tests/career/AwardsFixture.h"

#include "career/GameModeDriverVKATour.h"
#include "career/SeasonInfo.h"
#include "career/VkaTourSim.h"
#include "platform/base/Diag.h"

namespace {

// Checks what a stroke, a hole or a game earns by writing single rules into the global earnings
// table and running the award checks on a staged position. The rule builders make entries that
// match as widely as possible, so each test narrows or fills only the field it is about. Results
// are read from the player's bonus record, the profile's money, the queued messages and the
// recorded icons. Tests that loop over cases reset these between rounds, since points add up and
// shot awards are locked after one run.
constexpr int32_t kAllBits = -1;
// A hole index counted from zero, not a par: the fourth hole, whose par is 5.
constexpr int32_t kPar5 = 3;

// Builds a shot rule that places no limit on mode, par, shot type, lie or club. The entry is
// cleared first, so development points and distances start at zero, and the returned reference
// points into the live table so that a caller can go on changing it.
BonusShotRule& Shot(int i, int32_t amount) {
    BonusShotRule& r = EarningsInfo::mEarnings.shot[i];
    std::memset(&r, 0, sizeof r);
    r.modeMask = static_cast<uint32_t>(kAllBits);
    r.parMask = 7;
    r.shotTypeMask = 0xFF;
    r.startLieMask = 0xFF;
    r.endLieMask = 0xFF;
    r.clubMask = static_cast<uint32_t>(kAllBits);
    r.amount = amount;
    r.trophyBall = kTrophyBallNone;
    return r;
}
// The same for a rule checked at the end of a hole, which has no end lie to match.
BonusHoleRule& HoleRule(int i, int32_t amount) {
    BonusHoleRule& r = EarningsInfo::mEarnings.hole[i];
    std::memset(&r, 0, sizeof r);
    r.modeMask = static_cast<uint32_t>(kAllBits);
    r.parMask = 7;
    r.shotTypeMask = 0xFF;
    r.startLieMask = 0xFF;
    r.clubMask = static_cast<uint32_t>(kAllBits);
    r.amount = amount;
    r.trophyBall = kTrophyBallNone;
    return r;
}
// Here the caller picks the round rule: the tests pass 1 for a rule paid after a hole and 0 for
// one paid at the end of the game.
BonusGameRule& GameRule(int i, int32_t amount, int8_t roundRule) {
    BonusGameRule& r = EarningsInfo::mEarnings.game[i];
    std::memset(&r, 0, sizeof r);
    r.modeMask = static_cast<uint32_t>(kAllBits);
    r.roundRule = roundRule;
    r.partialAllowed = 1;
    r.amount = amount;
    r.trophyBall = kTrophyBallNone;
    return r;
}
// Fills the points from index 0 on. Index 0 is the pool and the higher ones are the separate
// development types; entries beyond the list keep the zeros left by the rule builder.
void Dev(bes16* points, std::initializer_list<int16_t> v) {
    int i = 0;
    for (int16_t x : v) points[i++] = x;
}
// Swapping hands over the icons and empties the recorder, so each case of a loop sees only its
// own.
std::vector<std::pair<int32_t, int32_t>> Icons() {
    std::vector<std::pair<int32_t, int32_t>> out;
    out.swap(gDevIcons.icons);
    return out;
}

class ShotAwardsTest : public AwardsTest {
protected:
    // A birdie streak of four ending with the holing stroke on the par-5 hole 3.
    void HoleOutForAFourthBirdie() {
        // One under par on holes 0 to 2 gives three birdies. The fourth hole starts with 3
        // strokes, and Stroke adds the holing one: 4 on a par 5.
        for (int h = 0; h < 3; ++h) GetGamePlayer(0)->hole.strokes[h] = kPlainPars[h] - 1;
        Hole(kPar5);
        GetGamePlayer(0)->hole.strokes[kPar5] = 3;
        Stroke(0, 110.0f, 125.0f, kLieInCup, kLieGreen);
    }
};

TEST_F(ShotAwardsTest, HoledShotPointsScaleByLevelStreakAndStarChallengeUnderTheDriverGate) {
    struct Case {
        GM_DriverType_t driver;
        int16_t type1;
        std::vector<std::pair<int32_t, int32_t>> icons;
    } cases[] = {
        {GM_DRIVER_GRUDGE, 18, {{1, 3}}},     // 3 × 2 × 300 / 100
        {GM_DRIVER_CHALLENGE, 54, {{1, 3}}},  // and × 3 in the star challenge
        {GM_DRIVER_QUICKPLAY, 0, {}},         // no development under quick play
    };
    // The fourth birdie in a row uses index 3, so the streak percentage is 300.
    EarningsInfo::mEarnings.streakPercent[3] = 300;
    HoleRule(0, 0).devLevel = 3;
    Dev(Shot(0, 0).devPoints, {0, 2});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driver);
        GMDriverMgr()->CreateGameModeDriver(c.driver);
        // Points add up in the bonus record, so without this the second case would start from the
        // 18 of the first.
        std::memset(Bonus(0).devPoints, 0, sizeof Bonus(0).devPoints);
        std::memset(static_cast<void*>(&GetGamePlayer(0)->hole), 0, sizeof GetGamePlayer(0)->hole);
        // Without clearing this mark the later cases would earn nothing, whatever their driver.
        m().shotAwardsDone = 0;
        HoleOutForAFourthBirdie();
        m().CheckShotAwards(0);
        EXPECT_EQ(Bonus(0).devPoints[1], c.type1);
        EXPECT_EQ(Icons(), c.icons);
    }
}

TEST_F(ShotAwardsTest, TypesTheProfileCannotRaiseGoUnscaledToThePoolWithoutAnIcon) {
    for (int8_t& s : Profile(0)->mStatDisplay) s = 10;  // every statistic at its top
    // Type 2 cannot rise any further, so its 5 points join the rule's own 4 in the pool. Only the
    // pool's icon, type 0 at level 1, is shown.
    Dev(Shot(0, 0).devPoints, {4, 0, 5});
    Stroke(0, 10.0f, 60.0f, kLieFairway, kLieNone);
    m().CheckShotAwards(0);
    EXPECT_EQ(Bonus(0).devPoints[2], 0);
    EXPECT_EQ(Bonus(0).devPoints[0], 5 + 4);
    EXPECT_EQ(Icons(), (std::vector<std::pair<int32_t, int32_t>>{{0, 1}}));
}

TEST_F(ShotAwardsTest, ThreeUsefulTypesSuppressTheShotsPoolPoints) {
    // Types 1, 2 and 3 can each still rise, which makes three useful types, and the 4 pool points
    // are dropped.
    Dev(Shot(0, 0).devPoints, {4, 1, 1, 1});
    Stroke(0, 10.0f, 60.0f, kLieFairway, kLieNone);
    m().CheckShotAwards(0);
    EXPECT_EQ(Bonus(0).devPoints[0], 0);
    EXPECT_EQ(m().usefulDevTypes, 3);
    EXPECT_EQ(Icons(), (std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {2, 1}, {3, 1}}));
}

TEST_F(ShotAwardsTest, TheShotAwardsOfOneStrokeRunOnce) {
    // With modifiers at 100 the first check pays 100 and the second pays nothing, so there is one
    // message and a balance of 1100.
    Shot(0, 100);
    Stroke(0, 10.0f, 60.0f, kLieFairway, kLieNone);
    m().CheckShotAwards(0);
    m().CheckShotAwards(0);
    EXPECT_EQ(Messages(), (std::vector<QueuedMessage>{{0, 0, 100, 0}}));
    EXPECT_EQ(Money(0), 1100u);
    m().shotAwardsDone = 0;  // the swing set-up of the next stroke
    m().CheckShotAwards(0);
    EXPECT_EQ(Money(0), 1200u);
}

TEST_F(ShotAwardsTest, ATrophyBallPaysItsAmountWithoutModifiersAndAddsTheTrophyMoney) {
    // Doubled modifiers would turn 500 into 1000 and the balance into 2000; the expected 1500
    // shows that they are not applied.
    for (int i = 0; i < 38; ++i) EarningsInfo::mEarnings.modifiers[i] = 200;
    Shot(0, 500).trophyBall = 5;
    Stroke(0, 10.0f, 60.0f, kLieFairway, kLieNone);
    m().CheckShotAwards(0);
    EXPECT_EQ(Messages(), (std::vector<QueuedMessage>{{4, 5, 500, 0}}));
    EXPECT_EQ(Money(0), 1500u);
    EXPECT_EQ(Bonus(0).money[kMoneyTrophyBall], 500);
}

// Only new bests of a table are announced: a holed putt that beats the empty book's all-course best is
// queued with code 4; one that only enters the course table below a longer putt (code 1) is not.
TEST_F(ShotAwardsTest, RecordBookBestsAreQueuedAndEntriesBelowTheBestAreNot) {
    struct Case {
        int32_t allCourseBest;  // feet, in every entry of the all-course table
        std::vector<QueuedMessage> want;
    };
    for (const Case& c : {Case{0, {{3, 2, 4, 0}}}, Case{500, {}}}) {
        SCOPED_TRACE(c.allCourseBest);
        std::memset(gg.records, 0, sizeof gg.records);
        // Filling the whole putt table with one value fixes the best to beat: 0 lets 60 feet take
        // first place, 500 keeps it below.
        for (HSR_Entry_t& e : HSR_Book()->courses[kHSRAllCourseTable][2]) e.value = c.allCourseBest;
        HSR_Book()->courses[GameMgr()->GetGameData()->GetCurrentCourse()][2][0].value = 500;
        TakeQueuedUIMessages();
        // The putter has to be chosen before Stroke, which looks at the club to count the putt.
        GetGamePlayer(0)->shot.club = 25;
        GetGamePlayer(0)->shot.ball.terrain = Ter_gTerrainGameDataMgr.GetTGD();
        Stroke(0, 10.0f, 30.0f, kLieInCup, kLieGreen);  // 20 yards: 60 feet
        m().CheckEndOfHoleAwards(0);
        std::vector<QueuedMessage> records;
        // The end of a hole can queue other messages too, so only the record kind is compared.
        for (const QueuedMessage& q : Messages())
            if (q.kind == 3) records.push_back(q);
        EXPECT_EQ(records, c.want);
        EXPECT_EQ(HSR_Book()->courses[kHSRAllCourseTable][2][0].value, c.allCourseBest == 0 ? 60 : 500);
    }
}

// The game's bests join the bonus record's list, which keeps eight (the ninth is dropped with a
// diagnostic).
TEST_F(ShotAwardsTest, TheGamesRecordListKeepsEight) {
    for (int i = 0; i < 18; ++i) {
        game().holeSelected[i] = 1;
        GetGamePlayer(0)->hole.strokes[i] = 4;  // a round of 72 beats no lowest round of 1
    }
    // A round of 72 cannot beat a lowest round of 1 in either table, so that category adds no
    // result to the count.
    for (HSR_Entry_t& e : HSR_Book()->courses[kHSRAllCourseTable][0]) e.value = 1;
    for (HSR_Entry_t& e : HSR_Book()->courses[GameMgr()->GetGameData()->GetCurrentCourse()][0]) e.value = 1;
    // Seven entries leave one free place, index 7, so the first result is stored and the next ones
    // overflow.
    Bonus(0).recordCount = 7;
    std::vector<std::string> diag;
    // The callback captures nothing and reaches the list through the context pointer.
    Diag_SetCapture([](const char* line, void* ctx) { static_cast<std::vector<std::string>*>(ctx)->push_back(line); },
                    &diag);
    m().CheckEndOfGameAwards(0, 0);
    // Capturing ends before the assertion below, which can leave the test early and would
    // otherwise leave a pointer to a dead local list.
    Diag_SetCapture(nullptr, nullptr);
    ASSERT_GE(HSRMgr()->mNumResults, 2);
    EXPECT_EQ(Bonus(0).recordCount, 8);
    EXPECT_EQ(Bonus(0).recordIds[7], 3) << "greens in regulation are checked first after the round";
    // One result takes the last place and each of the others gives one diagnostic: three results
    // would give two lines.
    EXPECT_EQ(diag.size(), static_cast<size_t>(HSRMgr()->mNumResults - 1));
}

// ---- hole and game awards ---------------------------------------------------------------------------

TEST_F(AwardsTest, GamePointsAfterAHoleAreUnscaledAndNoGameBonusFollowsAPlayoffHole) {
    struct Case {
        uint8_t playoff;
        int16_t type1;
        size_t messages;
    };
    for (const Case& c : {Case{0, 7, 1}, Case{1, 0, 0}}) {
        SCOPED_TRACE(int(c.playoff));
        game().playoffMode = c.playoff;
        std::memset(Bonus(0).devPoints, 0, sizeof Bonus(0).devPoints);
        // The level of 3 and the 300 percent set below would make 63 of the 7 points if they
        // applied to game rules. The expected 7 shows that they do not.
        HoleRule(0, 0).devLevel = 3;
        Dev(GameRule(0, 50, 1).devPoints, {0, 7});
        GetGamePlayer(0)->hole.strokes[0] = 4;
        m().live.devPercent = 300;
        m().CheckEndOfHoleAwards(0);
        EXPECT_EQ(Bonus(0).devPoints[1], c.type1);
        EXPECT_EQ(Messages().size(), c.messages);
    }
}

TEST_F(AwardsTest, HoleSpecialsAreQueuedAndSettledBetweenThePlayers) {
    // Twice the stake of 100 is 200, which moves from the second player to the first: 1200 against
    // 800.
    HoleRule(4, 0).specialsMultiplier = 2;
    GetGamePlayer(0)->hole.strokes[0] = 4;
    m().CheckEndOfHoleAwards(0);
    EXPECT_EQ(Messages(), (std::vector<QueuedMessage>{{13, 4, 200, 0}}));
    EXPECT_EQ(Money(0), 1200u);
    EXPECT_EQ(Money(1), 800u);
}

TEST_F(AwardsTest, TheTourCardRisesWithTheGameProgress) {
    // Thirteen tracked star trophies held: about 45 % of the game.
    for (int ball = 23; ball < 36; ++ball) Profile(0)->GetTrophyBallAwardInfo(ball)->bytes[0] = 1;
    const float progress = GM_GetGameProgress(Profile(0));
    // The two bounds guard the set-up: the case below expects card 4 from a progress in this
    // range.
    ASSERT_GE(progress, 40.0f);
    ASSERT_LT(progress, 80.0f);
    struct Case {
        int32_t before, after;
        uint8_t levelledUp;
    };
    for (const Case& c : {Case{3, 4, 1}, Case{5, 5, 0}}) {
        SCOPED_TRACE(c.before);
        Profile(0)->GetExtended()->mTourCardLevel = c.before;
        Bonus(0).tourCardAwarded = 0;
        // 9 is neither expected result, so the check proves that the flag is written even when the
        // card does not rise.
        mode_.m_userLevelledUp = 9;
        m().CheckEndOfGameAwards(0, 1);
        EXPECT_EQ(Profile(0)->GetExtended()->mTourCardLevel, c.after);
        EXPECT_EQ(mode_.m_userLevelledUp, c.levelledUp);
        EXPECT_EQ(Bonus(0).tourCardAwarded, c.levelledUp);
    }
}

TEST_F(AwardsTest, DevelopmentSumsStopAtTheSixteenBitRange) {
    // 32760 + 100 would be 32860, past the largest signed 16-bit value, so the sum has to stay at
    // 32767 instead of turning negative.
    Bonus(0).devPoints[1] = 32760;
    Dev(GameRule(0, 0, 0).devPoints, {0, 100});
    m().CheckEndOfGameAwards(0, 1);
    EXPECT_EQ(Bonus(0).devPoints[1], 32767);
}

// ---- tracked star trophies --------------------------------------------------------------------------

TEST_F(AwardsTest, TrackedStarTrophiesOutsideTheTourSeason) {
    Profile(0)->mShotTypeTotals[0] = 19;
    // Four holes of 4 and fourteen of 3 make 16 + 42 = 58.
    for (int h = 0; h < 18; ++h) GetGamePlayer(0)->hole.strokes[h] = h < 4 ? 4 : 3;  // 58
    struct Case {
        TrophyBall_t t;
        bool earned;
    } cases[] = {
        {23, true},  {32, true},  {31, false}, {34, false}, {35, false},
        {36, false}, {37, false}, {24, false}, {38, false},
    };
    for (const Case& c : cases) EXPECT_EQ(EarningsManager::CheckTrackingKorvoStats(0, c.t), c.earned) << c.t;
    // One stroke more on the first hole is enough to lose trophy 32. In the same way, a total of
    // 18 instead of 19 loses trophy 23 below.
    GetGamePlayer(0)->hole.strokes[0] = 5;  // 59
    EXPECT_FALSE(EarningsManager::CheckTrackingKorvoStats(0, 32));
    Profile(0)->mShotTypeTotals[0] = 18;
    EXPECT_FALSE(EarningsManager::CheckTrackingKorvoStats(0, 23));
    Profile(0)->mValid = 0;
    // The total goes back to 19, which earned the trophy above, so the invalid profile is the only
    // reason left for the refusal.
    Profile(0)->mShotTypeTotals[0] = 19;
    EXPECT_FALSE(EarningsManager::CheckTrackingKorvoStats(0, 23)) << "no loaded profile";
}

}  // namespace
