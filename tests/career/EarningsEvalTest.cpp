// Bonus rule evaluation: the shot, hole and game rules of the earnings table turned into money, trophy
// balls, development points and hole specials for one player, with selection by group, query mode and
// the round preparation, over a plain course and two players with loaded profiles.
#include <gtest/gtest.h>

#include <cmath>

#include <cstring>
#include <utility>

#include "career/EarningsInfo.h"
#include "career/EarningsManager.h"
#include "career/GameEarnings.h"
#include "career/GameModeDriver.h"
#include "career/HighScoreRecords.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "core/GLOBALS.h"
#include "game/GameFlow.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "game/GamePlayerManager.h"
#include "tests/gamecore/GameCoreFixture.h"
#include "tests/support/ProfileSetup.h"
#include "savegame/SaveImages.h"

namespace {

// Each test writes one or a few rules into the shared earnings table, puts players and game data
// into a chosen state, calls one of the manager's end-of-shot, end-of-hole or end-of-game
// evaluations and reads the outcome from the manager's live lists. The fixture first makes
// everything neutral, so a rule written by its helpers fires until a test narrows one field.
// Table, manager, game data and players are globals: rules and player state carry over between
// evaluations inside a test, and whatever a case needs has to be set before the evaluation call.
// An empty mode object stands in as the current game mode, while the numeric mode type is chosen
// separately.
class PlainMode : public GameModeBase {};

// As an unsigned 32-bit mask, -1 becomes 0xFFFFFFFF, so one constant opens all mode bits and all
// club bits.
constexpr int32_t kAllBits = -1;

// Holds the neutral starting state and the rule builders that the tests share. Rules are built in
// numbered table slots, and building a slot again wipes what an earlier case left there.
class EarningsEvalTest : public GameCoreTest {
protected:
    void SetUp() override {
        GameCoreTest::SetUp();
        EarningsInfo::ResetForTests();
        // Modifiers are percentages, so 100 leaves an amount as it is. A test that raises one
        // entry sees the effect of that entry alone.
        for (int i = 0; i < 38; ++i) EarningsInfo::mEarnings.modifiers[i] = 100;
        LoadPlainCourses(1);
        IGameData& d = game();
        // The reference points at the shared game data, so this assignment clears it in place. It
        // has to precede the hole, course and player settings below, which would otherwise be
        // lost.
        d = IGameData{};
        // All 18 holes are selected and played in course order, so a position in the round and a
        // hole number on the course are the same index throughout these tests.
        for (int i = 0; i < 18; ++i) {
            d.holeSelected[i] = 1;
            d.roundHole[i] = i;
        }
        d.currentCourse = 0;
        Hole(0);
        for (uint8_t slot = 0; slot < 4; ++slot) {
            ResetProfile(slot);
            // Evaluation pays nothing to a player whose profile is not loaded, so all four slots
            // are marked valid before players are tied to them.
            USERMgr()->GetUserInfo(slot)->mValid = 1;
        }
        for (PlayerNumber_t p = 0; p < 4; ++p) {
            GamePlayer* gp = GetGamePlayer(p);
            // The three blocks are cleared as raw bytes, and the cast to void* tells the compiler
            // that this is intended for a class type. Distances, spin and stroke counts therefore
            // start from zero in each test.
            std::memset(static_cast<void*>(&gp->hole), 0, sizeof gp->hole);
            std::memset(static_cast<void*>(&gp->shot), 0, sizeof gp->shot);
            std::memset(static_cast<void*>(&gp->swing), 0, sizeof gp->swing);
            std::memset(GM_GetGolferBonus(p), 0, sizeof(GolferBonus_t));
            // Player p is driven by controller p, which pairs the player with the profile slot of
            // the same number made valid above. A controller such as 9 counts as a computer player
            // and earns nothing.
            gp->shot.controller = p;
            gp->shot.shotType = 1;
            gp->golfer.golferIndex = 61;  // a created golfer
            gg.teeColour[p] = 0;
        }
        Players(2);
        gg.expertMode = 0;
        gg.bonusModifierSwitch = 0;
        mode_.SetGameData(&d);
        // The manager keeps a pointer to a member of this fixture, which is why TearDown has to
        // take it out again before the fixture is destroyed.
        GameMgr()->SetGameModeForTest(&mode_);
        GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_QUICKPLAY);
        // The live lists belong to the one shared manager, so entries from an earlier test would
        // still be there. Level and percentage are set after the clearing because zero is not
        // their neutral value: at 100 percent a rule's 5 points arrive as 5.
        std::memset(static_cast<void*>(&m().live), 0, sizeof m().live);
        m().live.devLevel = 1;
        m().live.devPercent = 100;
    }
    // Undoes the global state in roughly the reverse order of SetUp. The mode pointer is dropped
    // while the mode object still exists, and mode type 0 is restored for tests that follow one
    // that changed it.
    void TearDown() override {
        GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_NONE);
        GameMgr()->SetGameModeForTest(nullptr);
        GameMgr()->CreateGameMode(0);
        for (uint8_t slot = 0; slot < 4; ++slot) USERMgr()->GetUserInfo(slot)->mValid = 0;
        EarningsInfo::ResetForTests();
        GameCoreTest::TearDown();
    }

    static EarningsManager& m() { return *EarningsMgr(); }
    static EarningsLists_t& L() { return EarningsMgr()->live; }
    // The player count is kept in two places, and both have to agree. The tie and comeback rules
    // need more than one player, so a test can switch them off by passing 1.
    void Players(int n) {
        GamePlayerMgr()->mNumPlayers = static_cast<uint8_t>(n);
        gg.numberOfPlayers = n;
    }
    // Sets the position in the round and the course hole together. They may share a value because
    // SetUp lays the round out in course order.
    void Hole(int32_t i) {
        game().currentHoleIndex = i;
        game().currentHole = i;
    }
    // Makes a mode type current (the plain mode object stays installed).
    void ModeType(int32_t type) {
        // A failed assertion in a helper leaves just the helper: the test is marked as failed, but
        // the calling case carries on.
        ASSERT_TRUE(GameMgr()->CreateGameMode(type)) << type;
        // Creating a mode type brings in its own mode object, so the plain one is put back while
        // the chosen type remains in force.
        GameMgr()->SetGameModeForTest(&mode_);
    }
    // Writes the total strokes and the putts contained in them. The default of one putt matters to
    // rules with a putt limit, so tests of such rules set the putts themselves.
    static void Strokes(PlayerNumber_t p, int32_t hole, int32_t strokes, int32_t putts = 1) {
        GetGamePlayer(p)->hole.strokes[hole] = strokes;
        GM_Putts(GetGamePlayer(p), hole) = putts;
    }
    // Every round hole at par for the player.
    static void ParRound(PlayerNumber_t p) {
        for (int h = 0; h < 18; ++h) Strokes(p, h, kPlainPars[h], 2);
    }

    // Rules that allow everything: only the fields a test sets decide.
    static BonusShotRule& Shot(int i, int32_t amount, int32_t group = 0) {
        // Clearing the slot turns off the minimums and conditions, for which zero means no demand.
        // Masks work the other way, as a zero mask never matches, so they must be opened
        // explicitly. The trophy ball also needs its own "none" value, because 0 is a real ball
        // number. The returned reference points into the live table, so later changes through it
        // take effect at the next evaluation.
        BonusShotRule& r = EarningsInfo::mEarnings.shot[i];
        std::memset(&r, 0, sizeof r);
        r.group = group;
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
    static BonusHoleRule& HoleRule(int i, int32_t amount, int32_t group = 0) {
        BonusHoleRule& r = EarningsInfo::mEarnings.hole[i];
        std::memset(&r, 0, sizeof r);
        r.group = group;
        r.modeMask = static_cast<uint32_t>(kAllBits);
        r.parMask = 7;
        r.shotTypeMask = 0xFF;
        r.startLieMask = 0xFF;
        r.clubMask = static_cast<uint32_t>(kAllBits);
        r.amount = amount;
        r.trophyBall = kTrophyBallNone;
        return r;
    }
    // A round rule of 0 is evaluated once, at the end of the game, while 1 makes it a rule for
    // rounds and hole ends. Partial rounds are allowed by default so that this test does not block
    // a rule unless a case wants it to.
    static BonusGameRule& GameRule(int i, int32_t amount, int8_t roundRule = 0) {
        BonusGameRule& r = EarningsInfo::mEarnings.game[i];
        std::memset(&r, 0, sizeof r);
        r.modeMask = static_cast<uint32_t>(kAllBits);
        r.roundRule = roundRule;
        r.partialAllowed = 1;
        r.amount = amount;
        r.trophyBall = kTrophyBallNone;
        return r;
    }

    PlainMode mode_;
};

// ---- shot rules -------------------------------------------------------------------------------------

TEST_F(EarningsEvalTest, ShotRulesOfOneGroupKeepTheLargestAmountOnce) {
    // The last three columns are the expected number of entries, then the base amount and the rule
    // slot of entry 0. The rule slot tells a replaced entry from a kept one when the count is 1 in
    // both cases.
    const struct {
        int32_t first, second, group1, group2;
        int32_t count, base0, rule0;
    } kCases[] = {
        {100, 250, 7, 7, 1, 250, 1},  // the larger one replaces the entry in place
        {250, 100, 7, 7, 1, 250, 0},  // the smaller one is dropped
        {150, 150, 7, 7, 1, 150, 0},  // equal: only the first counts
        {100, 250, 7, 8, 2, 100, 0},  // different groups both count
        {100, 250, 0, 0, 2, 100, 0},  // group 0 is no group
    };
    for (const auto& c : kCases) {
        Shot(0, c.first, c.group1);
        Shot(1, c.second, c.group2);
        m().GetEndOfShotBonus(0, nullptr, 0);
        EXPECT_EQ(L().moneyCount, c.count) << c.first << " " << c.second;
        EXPECT_EQ(L().baseAmount[kEarnKindShot][0], c.base0) << c.first << " " << c.second;
        EXPECT_EQ(L().ruleIndex[kEarnKindShot][0], c.rule0) << c.first << " " << c.second;
        // The paid amount is compared through the rounding function, since payment is rounded even
        // when the modifiers are neutral.
        EXPECT_EQ(L().paidAmount[kEarnKindShot][0], GM_Earnings_RoundToFives(c.base0));
    }
}

TEST_F(EarningsEvalTest, ShotPaymentGoesThroughTheModifiers) {
    EarningsInfo::mEarnings.modifiers[22] = 150;  // tee 0
    EarningsInfo::mEarnings.modifiers[28] = 200;  // tour card 0 and 1
    BonusShotRule& r = Shot(0, 100);
    // The two modifiers compound instead of adding up. 100 at 150 percent gives 150, a tee share
    // of 50; 150 at 200 percent gives 300, a tour card share of 150. Base and shares sum to the
    // 300 paid, whereas adding the percentages would have given 250.
    r.modifierFlags = kBonusModTee | kBonusModTourCard;
    m().GetEndOfShotBonus(0, nullptr, 0);
    ASSERT_EQ(L().moneyCount, 1);
    EXPECT_EQ(L().baseAmount[kEarnKindShot][0], 100);
    EXPECT_EQ(L().paidAmount[kEarnKindShot][0], 300);
    EXPECT_EQ(L().tracking[0].c[kMoneyTee], 50);
    EXPECT_EQ(L().tracking[0].c[kMoneyTourCard], 150);
}

TEST_F(EarningsEvalTest, DevelopmentPointsOfShotRules) {
    // A rule without money or trophy ball still brings its points.
    BonusShotRule& r = Shot(0, 0);
    r.devPoints[3] = 5;
    m().GetEndOfShotBonus(0, nullptr, 0);
    EXPECT_EQ(L().moneyCount, 0);
    ASSERT_EQ(L().devAwardCount, 1);
    EXPECT_EQ(L().devPoints[3][0], 5);
    EXPECT_EQ(L().devPoints[0][0], 0);

    // One over par on the hole, or a golfer that is not a created one: no points, the money stays.
    r.amount = 50;
    Strokes(0, 0, kPlainPars[0] + 1);
    m().GetEndOfShotBonus(0, nullptr, 0);
    EXPECT_EQ(L().devAwardCount, 0);
    EXPECT_EQ(L().moneyCount, 1);
    // Back at par, so the golfer index is the one thing left that can withhold the points.
    Strokes(0, 0, kPlainPars[0]);
    GetGamePlayer(0)->golfer.golferIndex = 60;
    m().GetEndOfShotBonus(0, nullptr, 0);
    EXPECT_EQ(L().devAwardCount, 0);
}

TEST_F(EarningsEvalTest, SpinRulePointsNeedSixteenAndAHoledSpinShotRaisesTheLevel) {
    BonusShotRule& r = Shot(0, 0);
    // Condition bits are read per rule kind: 0x400 asks for spin in a shot rule, but in a hole
    // rule it asks about the lies seen on the hole.
    r.conditionFlags = 0x400;
    r.devPoints[1] = 4;
    r.devPoints[5] = 9;
    const struct {
        int32_t spin, lie;
        // Expected points of type 5, which arrive only from a spin count of 16 upward: 15 gives 0
        // and 16 gives the full 9. Type 1 is paid either way. The level rises to 2 when the same
        // spin also ends in lie 12, the cup.
        int16_t type5;
        int32_t level;
    } kCases[] = {{15, 9, 0, 1}, {15, 12, 0, 1}, {16, 9, 9, 1}, {16, 12, 9, 2}, {20, 12, 9, 2}};
    for (const auto& c : kCases) {
        // Put back for each case, because a level raised by one case could otherwise make the next
        // one pass.
        L().devLevel = 1;
        GetGamePlayer(0)->swing.spinCount = c.spin;
        GetGamePlayer(0)->shot.ball.lie = c.lie;
        m().GetEndOfShotBonus(0, nullptr, 0);
        ASSERT_EQ(L().devAwardCount, 1) << c.spin;
        EXPECT_EQ(L().devPoints[1][0], 4) << c.spin;
        EXPECT_EQ(L().devPoints[5][0], c.type5) << c.spin << " " << c.lie;
        EXPECT_EQ(L().devLevel, c.level) << c.spin << " " << c.lie;
    }
    GetGamePlayer(0)->swing.spinCount = 0;  // no spin: the rule does not fire
    m().GetEndOfShotBonus(0, nullptr, 0);
    EXPECT_EQ(L().devAwardCount, 0);
}

TEST_F(EarningsEvalTest, QueriesSkipOrApplyTheOutcomeTests) {
    // The rule wants a 100-yard shot that ends in the cup (bonus lie kind 6).
    BonusShotRule& r = Shot(0, 200);
    r.minFlightDistance = 100.0f;
    r.endLieMask = 1u << 6;
    CoreShotInfo_t& shot = GetGamePlayer(0)->shot;
    shot.ball.lie = 1;
    // A copy by value, which serves both as the base of the predicted ball and as the reference
    // for checking that the player's ball is unchanged afterwards.
    const PhysicsBall_t real = shot.ball;

    m().GetEndOfShotBonus(0, nullptr, 0);
    EXPECT_EQ(L().moneyCount, 0) << "the real ball did not fly";
    m().GetEndOfShotBonus(0, nullptr, 1);
    EXPECT_EQ(L().moneyCount, 1) << "a query without a ball skips the outcome";

    PhysicsBall_t predicted = real;
    predicted.position[0] = 150.0f;
    predicted.lie = 12;
    // Asking for trophy balls runs the whole shot evaluation and returns the number of trophies,
    // so the money list is filled as well. The ball starts at 0, so position 150 clears the
    // 100-yard minimum and lie 12 matches lie kind 6.
    EXPECT_EQ(m().GetEndOfShotTrophyBall(0, &predicted, 1), 0);
    EXPECT_EQ(L().moneyCount, 1) << "the predicted ball flies 150 yards into the cup";
    predicted.position[0] = 50.0f;
    m().GetEndOfShotBonus(0, &predicted, 1);
    EXPECT_EQ(L().moneyCount, 0) << "50 yards is short";
    EXPECT_EQ(shot.ball.position[0], real.position[0]) << "the player's ball is put back";
    EXPECT_EQ(shot.ball.lie, real.lie);
}

TEST_F(EarningsEvalTest, ZeroMasksAndSpecialsMultipliersNeverFire) {
    const struct {
        const char* what;
        void (*change)(BonusShotRule&);
    } kCases[] = {
        {"start-lie mask 0", [](BonusShotRule& r) { r.startLieMask = 0; }},
        {"end-lie mask 0", [](BonusShotRule& r) { r.endLieMask = 0; }},
        {"shot-type mask 0", [](BonusShotRule& r) { r.shotTypeMask = 0; }},
        {"club mask 0", [](BonusShotRule& r) { r.clubMask = 0u; }},
        {"mode mask 0", [](BonusShotRule& r) { r.modeMask = 0u; }},
        {"specials multiplier", [](BonusShotRule& r) { r.specialsMultiplier = 1; }},
        {"trophy 22: disabled", [](BonusShotRule& r) { r.trophyBall = kTrophyBallDisabled; }},
        {"power above 80 at 50", [](BonusShotRule& r) { r.powerAbove = 80; }},
        {"power below 30 at 50", [](BonusShotRule& r) { r.powerBelow = 30; }},
        {"hook 10, none played", [](BonusShotRule& r) { r.minHook = 10; }},
    };
    GetGamePlayer(0)->swing.swingPower = 0.5f;
    for (const auto& c : kCases) {
        BonusShotRule& r = Shot(0, 100);
        // With money and points on the same rule, a rule that fires in part still shows up. None
        // of the three counts can be negative, so a sum of 0 means that all three lists are empty.
        r.devPoints[0] = 3;
        c.change(r);
        m().GetEndOfShotBonus(0, nullptr, 0);
        EXPECT_EQ(L().moneyCount + L().devAwardCount + L().trophyCount, 0) << c.what;
    }
    // The counterpart to the two power cases above: the same swing of 0.5, read as 50, does pass
    // when the limits enclose it, so those cases failed on their limits.
    BonusShotRule& r = Shot(0, 100);
    r.powerAbove = 40;
    r.powerBelow = 60;
    m().GetEndOfShotBonus(0, nullptr, 0);
    EXPECT_EQ(L().moneyCount, 1) << "power 50 lies between 40 and 60";
}

TEST_F(EarningsEvalTest, AShapedShotMeetsARuleOfBothMinimumsThroughItsCurve) {
    // The curve is the sideways part of the stroke direction, in hundredths either way; it counts against
    // the hook minimum of a rule that sets both minimums. The swing's own hook (its stroke angle) is the
    // other way to meet it.
    const struct {
        const char* what;
        int8_t minHook, minSlice;
        float strokeSide, strokeAngle;
        bool fires;
    } kCases[] = {
        {"a shaped shot, curve 12 of 10", 10, 40, 0.12f, 0.0f, true},
        {"shaped the other way", 10, 40, -0.12f, 0.0f, true},
        {"curve 9 of 10", 10, 40, 0.09f, 0.0f, false},
        {"straight, no hook", 10, 40, 0.0f, 0.0f, false},
        {"only a hook minimum: the curve does not count", 10, 0, 0.5f, 0.0f, false},
        {"only a slice minimum: the curve does not count", 0, 10, 0.5f, 0.0f, false},
    };
    for (const auto& c : kCases) {
        // In the cases that fire, the slice minimum of 40 is not reached by a curve of 12. It has
        // to be set for the curve to count at all, but the curve is measured against the hook
        // minimum of 10.
        BonusShotRule& r = Shot(0, 100);
        r.minHook = c.minHook;
        r.minSlice = c.minSlice;
        CoreShotInfo_t& shot = GetGamePlayer(0)->shot;
        shot.strokeDirection[0] = c.strokeSide;
        // What the sideways part takes is removed from the other component, so a side of 0.12
        // leaves 0.88. The absolute value treats both directions alike.
        shot.strokeDirection[2] = 1.0f - std::fabs(c.strokeSide);
        GetGamePlayer(0)->swing.strokeAngle = c.strokeAngle;
        m().GetEndOfShotBonus(0, nullptr, 0);
        EXPECT_EQ(L().moneyCount, c.fires ? 1 : 0) << c.what;
    }
    GetGamePlayer(0)->shot.strokeDirection[0] = 0.0f;
}

TEST_F(EarningsEvalTest, TrophyBallsTakeTheirOwnPath) {
    // For trophy rules the amount is the priority inside a group and not money. Here 300 beats
    // 100, so ball 6 is kept, and the money list stays empty.
    BonusShotRule& a = Shot(0, 100, 4);
    a.trophyBall = 5;
    BonusShotRule& b = Shot(1, 300, 4);
    b.trophyBall = 6;
    b.devPoints[0] = 2;
    Shot(2, 0).trophyBall = 23;  // a tracked star trophy
    m().GetEndOfShotBonus(0, nullptr, 1);
    ASSERT_EQ(L().trophyCount, 1) << "one group, and no star trophy in a query";
    EXPECT_EQ(L().trophyBall[kEarnKindShot][0], 6);
    EXPECT_EQ(L().trophyPriority[kEarnKindShot][0], 300);
    EXPECT_EQ(L().moneyCount, 0);
    EXPECT_EQ(L().devAwardCount, 0) << "a trophy rule brings no points of its own";

    // A ball the profile holds, and a ball byte outside the profile's records, are never won.
    USERMgr()->GetUserInfo(0)->GetTrophyBallAwardInfo(6)->bytes[0] = 1;
    a.trophyBall = 40;
    // Ball 6 is held by now and 40 has no record, so neither rule can win. The rule with ball 23
    // is still in the table, so the count of 0 covers it in a real evaluation too.
    m().GetEndOfShotBonus(0, nullptr, 0);
    EXPECT_EQ(L().trophyCount, 0);
}

TEST_F(EarningsEvalTest, ModeMaskBits) {
    // For types below 32, bit n stands for mode type n. Bit 23 is the exception tried here: it
    // follows the driver and not the type, which is how type 36 can still match although it has no
    // bit of its own.
    const struct {
        int32_t mode;
        uint32_t mask;
        GM_DriverType_t driver;
        bool fires;
    } kCases[] = {
        {0, 1u << 0, GM_DRIVER_QUICKPLAY, true},
        {0, 1u << 1, GM_DRIVER_QUICKPLAY, false},
        {0, 1u << 23, GM_DRIVER_TOUR, true},  // any mode under the tour-season driver
        {0, 1u << 23, GM_DRIVER_QUICKPLAY, false},
        {2, 1u << 2, GM_DRIVER_QUICKPLAY, true},
        {2, 1u << 15 | 1u << 16, GM_DRIVER_QUICKPLAY, false},  // those bits add only types 31 and 30
        {36, ~(1u << 23), GM_DRIVER_QUICKPLAY, false},         // no bit for a type of 32 or more
        {36, 1u << 23, GM_DRIVER_TOUR, true},
    };
    for (const auto& c : kCases) {
        ModeType(c.mode);
        // The driver is chosen after the mode type and again in every case, so that a tour driver
        // from one row does not make bit 23 match in the next.
        GMDriverMgr()->CreateGameModeDriver(c.driver);
        Shot(0, 100).modeMask = c.mask;
        m().GetEndOfShotBonus(0, nullptr, 0);
        EXPECT_EQ(L().moneyCount, c.fires ? 1 : 0) << c.mode << " " << std::hex << c.mask;
    }
}

TEST_F(EarningsEvalTest, GuardsLeaveEmptyLists) {
    const struct {
        const char* what;
        void (*set)();
        void (*undo)();
    } kCases[] = {
        {"computer player", [] { GetGamePlayer(0)->shot.controller = 9; },
         [] { GetGamePlayer(0)->shot.controller = 0; }},
        {"mulligans", [] { GameMgr()->GetGameData()->mulliganType = 1; },
         [] { GameMgr()->GetGameData()->mulliganType = 0; }},
        {"handicap", [] { GameMgr()->GetGameData()->handicapped = 1; },
         [] { GameMgr()->GetGameData()->handicapped = 0; }},
        {"profile not loaded", [] { USERMgr()->GetUserInfo(0)->mValid = 0; },
         [] { USERMgr()->GetUserInfo(0)->mValid = 1; }},
    };
    Shot(0, 100);
    HoleRule(0, 100);
    GameRule(0, 100);
    for (const auto& c : kCases) {
        // The rule must pay before each guard is set. This shows that the previous guard was
        // undone, and it leaves one entry in the list, so the following 0 also shows that a
        // refused evaluation empties the list.
        m().GetEndOfShotBonus(0, nullptr, 0);
        ASSERT_EQ(L().moneyCount, 1) << c.what;
        c.set();
        m().GetEndOfShotBonus(0, nullptr, 0);
        EXPECT_EQ(L().moneyCount, 0) << c.what;
        m().GetEndOfHoleBonus(0, 0);
        EXPECT_EQ(L().moneyCount, 0) << c.what;
        m().GetEndOfGameBonus(0, 0, 1, 0);
        EXPECT_EQ(L().moneyCount, 0) << c.what;
        c.undo();
    }
    // Comes last because it has no undo step; TearDown returns to mode type 0.
    ModeType(35);
    m().GetEndOfShotBonus(0, nullptr, 0);
    EXPECT_EQ(L().moneyCount, 0) << "mode type 35";
}

TEST_F(EarningsEvalTest, TheTwentyFirstEntryOfAListIsDropped) {
    for (int i = 0; i < 22; ++i) {
        // Amounts rise with the slot, so the rules that find the list full are worth more than
        // those already in it. They are dropped all the same: entry 19 is still rule 19, and the
        // rules worth 30 and 31 are lost.
        BonusShotRule& r = Shot(i, 10 + i);
        r.devPoints[0] = 1;
    }
    // Ball numbers run from 0 to 21 and stop just before 22, which would mark the rule as disabled
    // instead of adding a trophy.
    for (int i = 22; i < 44; ++i) Shot(i, 10).trophyBall = static_cast<uint8_t>(i - 22);
    m().GetEndOfShotBonus(0, nullptr, 0);
    EXPECT_EQ(L().moneyCount, 20);
    EXPECT_EQ(L().devAwardCount, 20);
    EXPECT_EQ(L().trophyCount, 20);
    EXPECT_EQ(L().ruleIndex[kEarnKindShot][19], 19);
    EXPECT_TRUE(diag_.contains("21st"));
}

// ---- hole rules -------------------------------------------------------------------------------------

TEST_F(EarningsEvalTest, HoleScoreKinds) {
    const struct {
        int32_t hole, strokes;
        uint8_t kind;
        bool fires;
    } kCases[] = {
        {0, 1, 9, true},  {0, 1, 7, false}, {0, 1, 8, false},  // an ace on a par 4 is no albatross
        {0, 2, 7, true},  {3, 2, 8, true},  {3, 1, 8, false}, {0, 3, 6, true},  {0, 4, 5, true},
        {0, 5, 5, false}, {0, 5, 4, true},  {0, 6, 3, true},  {0, 7, 2, true},  {0, 8, 2, false},
        {0, 6, 10, true}, {0, 5, 10, false}, {0, 2, 11, true}, {0, 3, 11, false}, {0, 9, 1, true},
    };
    for (const auto& c : kCases) {
        Hole(c.hole);
        Strokes(0, c.hole, c.strokes);
        // In these rows kinds 2 to 8 match one exact score, with kind = 5 - (strokes - par). Three
        // strokes on a par 4 give 5 + 1 = 6, and seven give 5 - 3 = 2. An ace is kept apart as
        // kind 9, even where the formula would give 8.
        HoleRule(0, 100).scoreKind = c.kind;
        m().GetEndOfHoleBonus(0, 0);
        EXPECT_EQ(L().moneyCount, c.fires ? 1 : 0) << "par " << kPlainPars[c.hole] << " in " << c.strokes
                                                   << ", kind " << int(c.kind);
    }
}

TEST_F(EarningsEvalTest, HoleConditionFlags) {
    HoleRule(0, 100).conditionFlags = 0x040;  // a second ace in the round
    // The first ace is on hole index 2 alone. Adding one on index 0 makes two in the round, and
    // the same hole then pays.
    Hole(2);
    Strokes(0, 2, 1);
    m().GetEndOfHoleBonus(0, 0);
    EXPECT_EQ(L().moneyCount, 0) << "the first ace";
    Strokes(0, 0, 1);
    m().GetEndOfHoleBonus(0, 0);
    EXPECT_EQ(L().moneyCount, 1) << "the second ace";

    // A tied best birdie: the other player must have finished the hole with the same score.
    HoleRule(0, 100).conditionFlags = 0x080;
    Hole(0);
    Strokes(0, 0, 3);
    const struct {
        int32_t other;
        uint8_t recorded;
        bool fires;
    } kTies[] = {{3, 1, true}, {2, 1, false}, {3, 0, false}, {4, 1, false}};
    // Equal scores are not enough: the row {3, 0} has the same 3 strokes but the other player's
    // hole is not recorded yet. A better score of 2 or a worse one of 4 is no tie either.
    for (const auto& c : kTies) {
        Strokes(1, 0, c.other);
        GetGamePlayer(1)->holeRecorded[0] = c.recorded;
        m().GetEndOfHoleBonus(0, 0);
        EXPECT_EQ(L().moneyCount, c.fires ? 1 : 0) << c.other << " " << int(c.recorded);
    }
    Players(1);
    // The other slot again holds a recorded 3, the state that paid in the first row, so the player
    // count alone prevents the payment.
    Strokes(1, 0, 3);
    m().GetEndOfHoleBonus(0, 0);
    EXPECT_EQ(L().moneyCount, 0) << "one player";
}

TEST_F(EarningsEvalTest, ScrambleNeedsParWithoutTheGreenInRegulation) {
    HoleRule(0, 100).scramble = 1;
    const struct {
        int32_t strokes;
        uint8_t gir;
        bool fires;
    } kCases[] = {{4, 0, true}, {5, 0, false}, {4, 1, false}, {3, 0, true}};
    // On this par 4, a score of 4 without the green in regulation counts, and so does 3, as par is
    // the upper limit and not the exact score. Reaching the green in regulation rules it out even
    // at par.
    for (const auto& c : kCases) {
        Strokes(0, 0, c.strokes);
        GetGamePlayer(0)->holeGreenInReg[0] = c.gir;
        m().GetEndOfHoleBonus(0, 0);
        EXPECT_EQ(L().moneyCount, c.fires ? 1 : 0) << c.strokes << " " << int(c.gir);
    }
}

TEST_F(EarningsEvalTest, HoleCountsFromTheGolferBonusRecord) {
    // The record is cleared in SetUp and reached through a pointer, so changes made here are seen
    // by the next evaluation without another call.
    GolferBonus_t* b = GM_GetGolferBonus(0);
    Strokes(0, 0, 4);
    BonusHoleRule& r = HoleRule(0, 100);
    r.minSand = 2;
    b->sandLandings = 1;
    m().GetEndOfHoleBonus(0, 0);
    EXPECT_EQ(L().moneyCount, 0);
    b->sandLandings = 2;
    m().GetEndOfHoleBonus(0, 0);
    EXPECT_EQ(L().moneyCount, 1);

    // The sand minimum is taken away again so that the lie condition decides alone.
    r.minSand = 0;
    r.conditionFlags = 0x400;  // stayed out of rough, sand and the rest
    b->lieKindsSeen = 1u << 1;
    m().GetEndOfHoleBonus(0, 0);
    EXPECT_EQ(L().moneyCount, 1);
    // Lie kinds are gathered as bits, one per kind. Bit 1 is harmless to the 0x400 condition,
    // while bit 4 breaks it. For 0x200 below, bits 1 and 4 are not enough and bit 3 satisfies it.
    b->lieKindsSeen |= 1u << 4;
    m().GetEndOfHoleBonus(0, 0);
    EXPECT_EQ(L().moneyCount, 0);
    r.conditionFlags = 0x200;  // saw heavy rough or the green's edge kinds
    m().GetEndOfHoleBonus(0, 0);
    EXPECT_EQ(L().moneyCount, 0);
    b->lieKindsSeen |= 1u << 3;
    m().GetEndOfHoleBonus(0, 0);
    EXPECT_EQ(L().moneyCount, 1);

    r.conditionFlags = 0;
    // A limit of 0 means no limit: the earlier steps paid with one putt on the hole and this field
    // at 0. Set to 1, it refuses two putts.
    r.maxPutts = 1;
    GM_Putts(GetGamePlayer(0), 0) = 2;
    m().GetEndOfHoleBonus(0, 0);
    EXPECT_EQ(L().moneyCount, 0) << "two putts";
}

TEST_F(EarningsEvalTest, QueryingAHoleCountsTheStrokeBeingPlayedAndPutsTheRoundBack) {
    HoleRule(0, 100).scoreKind = 6;  // a birdie
    Hole(4);
    Strokes(0, 4, 2, 0);  // on the green in two of a par 4
    Strokes(0, 9, 5, 2);  // a later hole (a playoff hole drawn from earlier in the round)
    m().GetEndOfHoleBonus(0, 0);
    EXPECT_EQ(L().moneyCount, 0);
    // A query adds the stroke being played: 2 + 1 = 3 on a par 4, the birdie that the rule wants.
    // The real evaluation above sees 2 strokes, which is no birdie. The added stroke and putt are
    // temporary, so the checks below expect 2 strokes and 0 putts again.
    m().GetEndOfHoleBonus(0, 1);
    EXPECT_EQ(L().moneyCount, 1) << "a putt for birdie is evaluated as a birdie";
    EXPECT_EQ(GetGamePlayer(0)->hole.strokes[4], 2);
    EXPECT_EQ(GM_Putts(GetGamePlayer(0), 4), 0);
    EXPECT_EQ(GetGamePlayer(0)->hole.strokes[9], 5) << "later scores are put back, not cleared";
    EXPECT_EQ(GM_Putts(GetGamePlayer(0), 9), 2);
    EXPECT_EQ(GetGamePlayer(0)->hole.strokes[10], 0);
}

TEST_F(EarningsEvalTest, HoleSpecialsDevelopmentLevelAndTrophies) {
    game().specials = 1;
    game().specialsValue = 50;
    Strokes(0, 0, 4);
    BonusHoleRule& a = HoleRule(0, 0, 3);
    a.specialsMultiplier = 2;
    a.devLevel = 3;
    a.devPoints[2] = 6;
    BonusHoleRule& b = HoleRule(1, 0, 3);
    // Specials are worth multiplier times the game's value: 5 x 50 = 250 beats 2 x 50 = 100 within
    // the group. The group decides only the special, so the losing rule's level 3 and its 6 points
    // still count.
    b.specialsMultiplier = 5;
    m().GetEndOfHoleBonus(0, 0);
    ASSERT_EQ(L().holeSpecialCount, 1) << "one group: the larger special replaces the first";
    EXPECT_EQ(L().holeSpecialRule[0], 1);
    EXPECT_EQ(L().holeSpecialAmount[0], 250);
    EXPECT_EQ(L().moneyCount, 0);
    EXPECT_EQ(L().devLevel, 3);
    ASSERT_EQ(L().devAwardCount, 1);
    EXPECT_EQ(L().devPoints[2][0], 6);

    game().specials = 0;
    m().GetEndOfHoleBonus(0, 0);
    EXPECT_EQ(L().holeSpecialCount + L().devAwardCount, 0) << "specials off: the rules are skipped";

    // The first rule yields a trophy and no money, so the single money entry comes from slot 1.
    HoleRule(0, 100).trophyBall = 9;
    HoleRule(1, 100);
    m().GetEndOfHoleBonus(0, 0);
    EXPECT_EQ(L().trophyCount, 1);
    EXPECT_EQ(L().trophyBall[kEarnKindHole][0], 9);
    EXPECT_EQ(L().moneyCount, 1);
    EXPECT_EQ(L().ruleIndex[kEarnKindHole][0], 1);
    // Evaluates the hole again and returns the number of trophies won.
    EXPECT_EQ(m().GetEndOfHoleTrophyBall(0, nullptr, 0), 1);
}

// ---- game rules -------------------------------------------------------------------------------------

TEST_F(EarningsEvalTest, FairwayCountsAndPercentages) {
    // Six par 3s leave 12 par-4 and par-5 holes.
    CourseTable::Reset();
    const int32_t pars[18] = {3, 4, 3, 5, 4, 3, 4, 4, 3, 4, 5, 3, 4, 4, 5, 3, 4, 4};
    LoadCourses({Course("C000", "Course C000")}, {InfoWithPars(pars)});
    ASSERT_EQ(GM_CurrentCourseTotalPar4andPar5Holes(), 12);
    Hole(17);
    for (int h = 0; h < 18; ++h) Strokes(0, h, pars[h]);
    const struct {
        int8_t rule;
        int32_t hit;
        bool fires;
    } kCases[] = {{14, 12, true}, {14, 11, false}, {75, 9, true}, {75, 8, false}, {5, 5, true}, {5, 4, false}};
    // One field holds either a count or a percentage. On 12 fairways, 75 asks for 9 hits, as 9 /
    // 12 is 75 percent and 8 / 12 is about 67. A demand of 14 is met by all 12, and 5 is a plain
    // count. The flags are set from the first hole on, par 3s included, and each flag counts.
    for (const auto& c : kCases) {
        for (int h = 0; h < 18; ++h) GetGamePlayer(0)->holeFairwayHit[h] = h < c.hit;
        GameRule(0, 100).fairways = c.rule;
        m().GetEndOfGameBonus(0, 0, 1, 0);
        EXPECT_EQ(L().moneyCount, c.fires ? 1 : 0) << int(c.rule) << " with " << c.hit;
    }
    CourseTable::Reset();
    LoadPlainCourses(1);
    GameRule(0, 100).fairways = 1;
    for (int h = 0; h < 18; ++h) GetGamePlayer(0)->holeFairwayHit[h] = 1;
    for (int h = 0; h < 18; ++h) Strokes(0, h, 4);
    m().GetEndOfGameBonus(0, 0, 1, 0);
    EXPECT_EQ(L().moneyCount, 1) << "14 par-4 and par-5 holes";
}

TEST_F(EarningsEvalTest, ComebackScalesTheDevelopmentPoints) {
    // Player 0 falls four behind by hole 4 and draws level on hole 12.
    for (int h = 0; h < 18; ++h) {
        // Player 0 takes 5 on the first four holes (four behind), 4 on the next five, then 3 on
        // indices 9 to 12, which wins the four strokes back. The opponent plays 4 throughout.
        Strokes(0, h, h < 4 ? 5 : h >= 9 && h < 13 ? 3 : 4);
        Strokes(1, h, 4);
    }
    Hole(17);
    const struct {
        int8_t divisor;
        int16_t points;
    } kCases[] = {{8, 5}, {4, 10}, {2, 10}, {0, 10}};
    // Points are scaled by the largest deficit over the divisor: 10 x 4 / 8 = 5. With divisor 4
    // the share is full, with 2 it stays capped at 10, and a divisor of 0 pays the full points
    // without scaling.
    for (const auto& c : kCases) {
        BonusGameRule& r = GameRule(0, 0);
        r.specialKind = 8;
        r.comebackDivisor = c.divisor;
        r.devPoints[0] = 10;
        m().GetEndOfGameBonus(0, 0, 1, 0);
        ASSERT_EQ(L().devAwardCount, 1) << int(c.divisor);
        EXPECT_EQ(L().devPoints[0][0], c.points) << int(c.divisor);
    }
    // Still behind at the end: no comeback.
    Strokes(0, 12, 4);
    m().GetEndOfGameBonus(0, 0, 1, 0);
    EXPECT_EQ(L().devAwardCount, 0);
    // A deficit opened by unplayed holes is never erased.
    Strokes(0, 12, 3);
    Hole(11);
    m().GetEndOfGameBonus(0, 0, 1, 0);
    EXPECT_EQ(L().devAwardCount, 0);
    Players(1);
    // Scores and final hole are again those that paid in the loop, so the missing opponent is the
    // only reason left for no points.
    Hole(17);
    m().GetEndOfGameBonus(0, 0, 1, 0);
    EXPECT_EQ(L().devAwardCount, 0) << "one player";
}

TEST_F(EarningsEvalTest, RoundRulesAndPartialRounds) {
    ParRound(0);
    const struct {
        uint8_t endOfGame, atHoleEnd;
        int32_t hole;
        int8_t roundRule;
        uint8_t partial;
        bool fires;
    } kCases[] = {
        {1, 0, 17, 0, 0, true},   // once-a-game rule at the game's end
        {1, 0, 17, 1, 1, false},  // a round rule is not evaluated at the game's end
        {0, 1, 8, 1, 1, true},    // after a hole: partial, allowed
        {0, 1, 8, 1, 0, false},   // after a hole: partial, not allowed
        {0, 1, 8, 0, 1, false},   // once-a-game rules wait for the game's end
        {0, 0, 17, 1, 0, true},   // the end of a full round is not partial
        {0, 1, 17, 1, 0, false},  // after hole 18 but at the hole's end: partial
    };
    for (const auto& c : kCases) {
        Hole(c.hole);
        BonusGameRule& r = GameRule(0, 100, c.roundRule);
        r.partialAllowed = c.partial;
        m().GetEndOfGameBonus(0, 0, c.endOfGame, c.atHoleEnd);
        EXPECT_EQ(L().moneyCount, c.fires ? 1 : 0)
            << int(c.endOfGame) << int(c.atHoleEnd) << " hole " << c.hole << " rule " << int(c.roundRule)
            << int(c.partial);
    }
    // A partial round of 18 holes: unfinished holes count as 999 strokes.
    Hole(8);
    // Partial rounds are allowed here, so the hole count decides. After index 8 nine holes stand
    // at par, one short of ten; at index 17 all 18 count.
    BonusGameRule& r = GameRule(0, 100, 1);
    r.minHoles[0] = 10;  // ten holes at par or better
    m().GetEndOfGameBonus(0, 0, 0, 1);
    EXPECT_EQ(L().moneyCount, 0);
    Hole(17);
    m().GetEndOfGameBonus(0, 0, 0, 0);
    EXPECT_EQ(L().moneyCount, 1);
}

TEST_F(EarningsEvalTest, GameSpecialKinds) {
    ParRound(0);
    Hole(17);
    const struct {
        int8_t kind;
        bool fires;
    } kCases[] = {{0, true}, {3, false}, {5, true}, {6, false}};
    for (const auto& c : kCases) {
        GameRule(0, 100).specialKind = c.kind;
        m().GetEndOfGameBonus(0, 0, 1, 0);
        EXPECT_EQ(L().moneyCount, c.fires ? 1 : 0) << int(c.kind);
    }
    Strokes(0, 3, 4);  // a birdie: one under the course's par
    GameRule(0, 100).specialKind = 6;
    m().GetEndOfGameBonus(0, 0, 1, 0);
    EXPECT_EQ(L().moneyCount, 1);
    Strokes(0, 4, 5);  // and a bogey
    // Birdie and bogey cancel out, so the total is at par just as in the first pass, where kind 5
    // paid. It fails now because the kind looks at single holes and not at the total.
    GameRule(0, 100).specialKind = 5;
    m().GetEndOfGameBonus(0, 0, 1, 0);
    EXPECT_EQ(L().moneyCount, 0);
    // Kind 7: the round's longest drive reaches the course's best longest drive in the record book.
    HSR_Entry_t& best = HSR_Book()->courses[GameMgr()->GetGameData()->GetCurrentCourse()][1][0];
    best.value = 300;
    GameRule(0, 100).specialKind = 7;
    // Equalling the record of 300 is enough; 299 is not.
    for (const auto& [drive, fires] : {std::pair<int32_t, bool>{299, false}, {300, true}, {320, true}}) {
        GetGamePlayer(0)->roundLongestDrive = drive;
        m().GetEndOfGameBonus(0, 0, 1, 0);
        EXPECT_EQ(L().moneyCount, fires ? 1 : 0) << drive;
    }
    GetGamePlayer(0)->roundLongestDrive = 0;
    // The entry is a reference into the shared record book, so the test clears what it wrote
    // there.
    best.value = 0;
}

TEST_F(EarningsEvalTest, KindsDoNotShareGroupsOrLists) {
    ParRound(0);
    Hole(17);
    // Both rules use group 5 on purpose. If groups were shared between kinds, one of the two would
    // be weighed against the other.
    Shot(0, 100, 5);
    HoleRule(0, 300, 5);
    m().GetEndOfShotBonus(0, nullptr, 0);
    EXPECT_EQ(L().moneyCount, 1);
    m().GetEndOfHoleBonus(0, 0);
    ASSERT_EQ(L().moneyCount, 1) << "each evaluation starts its lists again";
    EXPECT_EQ(L().baseAmount[kEarnKindHole][0], 300);
    // A new evaluation resets the counts but does not wipe the rows of other kinds. Entries have
    // to be read by the kind just evaluated and up to its count, as older amounts remain in the
    // other rows.
    EXPECT_EQ(L().baseAmount[kEarnKindShot][0], 100) << "the shot row keeps its entry";
}

}  // namespace
