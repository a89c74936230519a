// Mini golf on the putting course, and the star-challenge and points-race modes.
#include "tests/modes/ModesFixture.h"

namespace {

using MiniGolfTest = ModesTest;

TEST_F(MiniGolfTest, AllEighteenPuttingHolesWithoutComputersSavesOrPay) {
    // The putting course is third in the list, so ending on index 2 below shows that it is looked
    // up by "PUTT" and not taken because it is first or already current.
    LoadCourses({Course("AAAA", "a"), Course("BBBB", "b"), Course("PUTT", "putting")},
                {InfoWithPars(kPlainPars), InfoWithPars(kPlainPars), InfoWithPars(kPlainPars)});
    game().SetCurrentCourse(0);
    // Both fields are non-zero before the mode is made current, so the zeros checked below must
    // come from the set-up that Use runs.
    game().specials = 1;
    miniGolf.m_tapIns = 1;
    GameModeBase& m = Use(36, 3);
    EXPECT_EQ(&m, &miniGolf);
    EXPECT_EQ(m.NumHolesInRound(), 18);
    EXPECT_EQ(game().specials, 0);
    EXPECT_EQ(game().maxGolfers, 4);
    EXPECT_EQ(m.m_tapIns, 0);
    EXPECT_EQ(m.m_specialMeterMoments, 0);
    EXPECT_EQ(m.m_roundStats, 0);
    EXPECT_EQ(m.GetPreShotAnimationsMode(), 0);
    EXPECT_TRUE(m.IsCPUPlayerDisabled());
    EXPECT_TRUE(m.IsArcadeMode());
    EXPECT_FALSE(m.AllowsMidRoundSave());
    EXPECT_FALSE(m.IsMidRoundSaveAllowedNow(0));
    EXPECT_FALSE(m.AllowConcedeOption());
    EXPECT_FALSE(m.UsesConfidence());
    void* out = nullptr;
    EXPECT_TRUE(m.QueryInterface(36, out));
    EXPECT_EQ(out, &miniGolf);

    m.StartGamePreData();
    EXPECT_EQ(game().currentCourse, 2);

    // Holes in order to the 18th.
    for (int32_t i = 0; i < 18; ++i) {
        game().SetCurrentHole(static_cast<uint32_t>(i));
        EXPECT_EQ(m.GameFinished(0), i == 17) << i;
    }

    // Nothing is paid at the end, even beating a computer golfer over 18 holes with stakes down.
    GetUserInfo(0)->mValid = 1;
    // The computer golfer's rating of 3 matches the level of the winnings row, and player 0's 30
    // strokes beat its 40. Together with the wager this leaves nothing but the mode itself to hold
    // back a payment.
    Computer(1, 3);
    WinningsRow(3, 500, 50);
    Strokes(0, {30, 40, 35});
    m.SetWager(100);
    m.SetPlayerWagered(0, 1);
    const uint32_t before = GetUserInfo(0)->GetUserMoney();
    m.EndGame();
    m.AwardWinnings();
    EXPECT_TRUE(gEarningsLog.wagers.empty());
    EXPECT_TRUE(gEarningsLog.winnings.empty());
    EXPECT_EQ(GetUserInfo(0)->GetUserMoney(), before);
}

TEST_F(MiniGolfTest, WithoutAPuttingCourseTheCourseStays) {
    LoadPlainCourses(3);
    game().SetCurrentCourse(1);
    Use(36, 1);
    // Emptied after the mode is created, so the message found below can only come from
    // StartGamePreData.
    diag_.clear();
    miniGolf.StartGamePreData();
    EXPECT_EQ(game().currentCourse, 1);
    EXPECT_TRUE(diag_.contains("no course \"PUTT\""));
}

TEST_F(MiniGolfTest, StarChallengeAndPointsRaceSetTheirFlagsAndAnswerNoType) {
    struct Case {
        int32_t type;
        GameModeBase* mode;
        uint8_t flyBy;
    } cases[] = {{28, &korvoChallenge, 1}, {34, &korvoChallenge, 1}, {37, &vantuCup, 0}};
    for (const Case& c : cases) {
        // Starts the flag at the opposite of the expected value: a case expecting 1 begins at 0.
        // Types 28 and 34 share one mode object, so otherwise the second could pass on what the
        // first left behind.
        c.mode->m_initialFlyBy = c.flyBy ? 0 : 1;
        // Creating the mode must bring the hole index and score type back to 0 but leave the limit
        // of 2 golfers alone, whereas mini golf writes its own limit of 4.
        game().currentHoleIndex = 6;
        game().scoreType = 3;
        game().maxGolfers = 2;
        Use(c.type, 1);
        EXPECT_EQ(GameMgr()->GetGameMode(), c.mode);
        EXPECT_EQ(c.mode->m_strokeLimit, 0) << c.type;
        EXPECT_EQ(c.mode->m_tapIns, 0);
        EXPECT_EQ(c.mode->m_scorecardAtEnd, 0);
        EXPECT_EQ(c.mode->m_specialMeterMoments, 0);
        EXPECT_EQ(c.mode->m_roundStats, 0);
        EXPECT_EQ(c.mode->m_initialFlyBy, c.flyBy) << c.type;
        EXPECT_EQ(c.mode->GetPostShotAnimationMode(), 0);
        EXPECT_EQ(game().currentHoleIndex, 0);
        EXPECT_EQ(game().scoreType, 0);
        EXPECT_EQ(game().maxGolfers, 2) << "the golfer limits are not written";
        // Any non-null value will do, so the pointer's own address serves. Finding nullptr
        // afterwards proves that a refused query clears the pointer.
        void* out = &out;
        EXPECT_FALSE(c.mode->QueryInterface(c.type, out)) << c.type;
        EXPECT_EQ(out, nullptr) << "the base's answer";
        EXPECT_FALSE(c.mode->UsesConfidence());
        EXPECT_EQ(c.mode->GetScoreDisplayMode(0), 0);
    }
}

TEST_F(MiniGolfTest, StandInModesAnswerNothingAndStartOnTheFirstRoundHole) {
    LoadPlainCourses(1);
    game().SetCurrentCourse(0);
    for (int32_t type : {9}) {
        game().currentHoleIndex = 5;
        GameModeBase& m = Use(type, 1);
        EXPECT_EQ(game().currentHoleIndex, 0) << type;
        void* out = &out;
        EXPECT_FALSE(m.QueryInterface(type, out)) << type;
        EXPECT_EQ(out, nullptr);
    }
}

}  // namespace
