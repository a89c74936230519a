// The tracked star trophies read from the tour season: the season statistics record's counters and the
// merged counts (the round in progress added to the star golfer's season counts), and trophy 37 outside
// the tour-season driver.
#include <gtest/gtest.h>

#include "career/EarningsManager.h"
#include "career/UserManager.h"
#include "platform/base/Endian.h"
#include "tests/career/TourFixture.h"

namespace {

class TrackedTrophyTest : public TourTest {
protected:
    void SetUp() override {
        TourTest::SetUp();
        USERMgr()->GetUserInfo(0)->mValid = 1;
        USERMgr()->SetCurrentPlayer(0);
        vkaModeDriver.m_userRoundCounts = GM_Vka_StatCounts{};
    }
    void TearDown() override {
        vkaModeDriver.m_userRoundCounts = GM_Vka_StatCounts{};
        USERMgr()->GetUserInfo(0)->mValid = 0;
        TourTest::TearDown();
    }
    void UserStat(int offset, uint16_t v) { StoreBig<uint16_t>(season->GetUserStats() + offset, v); }
    GM_Vka_StatCounts& Star() { return *VkaTour_StatCounts(season, 174); }
    static bool Earned(TrophyBall_t t) { return EarningsManager::CheckTrackingKorvoStats(0, t); }
};

TEST_F(TrackedTrophyTest, SeasonCountersAndMergedCounts) {
    struct Case {
        TrophyBall_t t;
        int offset;
        uint16_t below, above;
    } counters[] = {{31, 4, 11, 12}, {35, 6, 66, 67}, {36, 8, 18, 19}};
    for (const Case& c : counters) {
        SCOPED_TRACE(c.t);
        UserStat(c.offset, c.below);
        EXPECT_FALSE(Earned(c.t));
        UserStat(c.offset, c.above);
        EXPECT_TRUE(Earned(c.t));
    }

    // Career wins over events entered above 0.28, with more than 30 events.
    UserStat(0, 31);
    Star().careerWins = 8;  // 0.258
    EXPECT_FALSE(Earned(34));
    Star().careerWins = 9;  // 0.290
    EXPECT_TRUE(Earned(34));
    UserStat(0, 30);
    EXPECT_FALSE(Earned(34));

    // Season wins: the season's 8 and the round in progress's 2 make 10.
    Star().wins = 8;
    EXPECT_FALSE(Earned(37));
    vkaModeDriver.m_userRoundCounts.wins = 2;
    EXPECT_TRUE(Earned(37));

    // Outside the tour season none of these holds, whatever an earlier refresh merged.
    GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_GRUDGE);
    for (TrophyBall_t t : {31, 34, 35, 36, 37}) EXPECT_FALSE(Earned(t)) << t;
}

}  // namespace
