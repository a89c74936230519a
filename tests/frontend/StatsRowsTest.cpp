// The tour statistics rows: the player's own entry, the "--" rank, units on each screen, rows outside
// the table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "career/VkaTourSim.h"
#include "core/GLOBALS.h"
#include "frontend/StatsRows.h"
#include "tests/career/TourFixture.h"

namespace {

// Every test starts on an installed small tour with course 0 current, statistic 0 selected, the
// player as active golfer and non-metric units. The row calls take the statistic and the player's
// golfer ID from globals, not arguments, so both are reset before and after each test.
class StatsRowsTest : public TourTest {
protected:
    void SetUp() override {
        TourTest::SetUp();
        LoadPlainCourses(1);
        game().SetCurrentCourse(0);
        Install(SmallTour(4));
        gStatIndex = 0;
        gActiveGolferID = kStatsUserGolferID;
        gg.options.metric = 0;
    }
    void TearDown() override {
        gStatIndex = 0;
        gActiveGolferID = kStatsUserGolferID;
        TourTest::TearDown();
    }
    // The "x" shows that a call really wrote an empty text rather than leaving the buffer alone.
    char rank[16] = "x", count[16] = "x", value[32] = "x";
    const char* name = nullptr;
    const char* label = nullptr;
};

TEST_F(StatsRowsTest, TheCategoryRowOfThePlayerIsGolfer174) {
    EXPECT_EQ(gActiveGolferID, 174);
    VkaTour_StatCounts(season, 174)->rounds = 1;
    VkaTour_StatCounts(season, 174)->strokes = 69;
    // The counts above are written straight into the season, so the derived statistics are marked
    // stale before a row is read. One round of 69 strokes averages 69 / 1, shown as "69.00".
    GM_VkaTourSim_SetStatsDirty(1);
    gStatIndex = 5;  // scoring average
    // Row -1 asks for the active golfer's own entry instead of a ranked position.
    UIStatsRankings_GetIndStatsRow(-1, rank, sizeof rank, &name, count, sizeof count, value, sizeof value);
    EXPECT_STREQ(value, "69.00");
    EXPECT_STREQ(rank, "1");
    EXPECT_STREQ(name, GM_VkaTourSim_GetNameFromGolferID(0, 174));
    EXPECT_STREQ(count, GM_VkaTourSim_GetStatView(kStat_ScoringAvg) == 0 ? "0" : "1");
    // Statistic row 1 shows no count.
    gStatIndex = 1;
    UIStatsRankings_GetIndStatsRow(-1, rank, sizeof rank, &name, count, sizeof count, value, sizeof value);
    EXPECT_STREQ(count, "");
}

TEST_F(StatsRowsTest, PointsWithNoValueAtRankOneShowNoRank) {
    GM_VkaTourSim_SetStatsDirty(1);
    // The condition below queries statistic 28 directly while the row call takes table row 3, so
    // the two must name the same statistic.
    ASSERT_EQ(gStatMapping[3], 28);
    // The "--" rank needs a zero value and rank 1 together; a season that gives anything else
    // cannot exercise it.
    if (GM_VkaTourSim_GetStatValueFromGolferID(0, 174, 28) != 0.0f ||
        GM_VkaTourSim_GetStatRankFromGolferID(0, 174, 28) != 1)
        GTEST_SKIP() << "the empty season does not rank the player first on points";
    UIStatsRankings_GetRow(3, &label, value, sizeof value, rank, sizeof rank);
    EXPECT_STREQ(rank, "--");
    UIStatsRankings_GetRow(5, &label, value, sizeof value, rank, sizeof rank);
    EXPECT_STRNE(rank, "--");
}

TEST_F(StatsRowsTest, UnitsAndThePercentSignOnlyOnThePlayerScreen) {
    struct Case {
        StatsUnits_t units;
        uint8_t metric;
        const char* out;
    };
    // The metric option changes only the suffix: 12.5 stays 12.5 in yards or metres. A unit value
    // of 4 writes nothing, so the buffer keeps its text.
    for (const Case& c : {Case{STATS_UNITS_PLAIN, 0, "12.5"}, Case{STATS_UNITS_DISTANCE, 0, "12.5 yds"},
                          Case{STATS_UNITS_DISTANCE, 1, "12.5 m"}, Case{STATS_UNITS_PERCENT, 1, "12.5%"},
                          Case{static_cast<StatsUnits_t>(4), 0, "kept"}}) {
        gg.options.metric = c.metric;
        char out[32] = "kept";
        PrintStatsWithUnits("12.5", c.units, out, sizeof out);
        EXPECT_STREQ(out, c.out) << c.units;
    }
    char out[32];
    PrintStatsWithUnits("1234", STATS_UNITS_MONEY, out, sizeof out);
    EXPECT_NE(std::string(out).find("1"), std::string::npos);
    EXPECT_STRNE(out, "1234%");

    ASSERT_EQ(VKATourStatsUnits[9], STATS_UNITS_PERCENT);
    UIStatsRankings_GetRow(9, &label, value, sizeof value, rank, sizeof rank);
    EXPECT_NE(std::strchr(value, '%'), nullptr);
    gStatIndex = 9;
    // The same percentage statistic loses its sign here, both in the player's entry and in ranked
    // rows.
    for (int32_t row : {-1, 0, 1}) {
        UIStatsRankings_GetIndStatsRow(row, rank, sizeof rank, &name, count, sizeof count, value, sizeof value);
        EXPECT_EQ(std::strchr(value, '%'), nullptr) << row;
    }
}

TEST_F(StatsRowsTest, RowsAndStatisticsOutsideTheTableGiveEmptyTexts) {
    for (int32_t row : {30, -1, 1000}) {
        UIStatsRankings_GetRow(row, &label, value, sizeof value, rank, sizeof rank);
        EXPECT_STREQ(label, "");
        EXPECT_STREQ(value, "");
        EXPECT_STREQ(rank, "");
    }
    // A valid row does not help when the selected statistic is past the table.
    gStatIndex = 30;
    UIStatsRankings_GetIndStatsRow(0, rank, sizeof rank, &name, count, sizeof count, value, sizeof value);
    EXPECT_STREQ(rank, "");
    EXPECT_STREQ(name, "");
    EXPECT_STREQ(value, "");
    gStatIndex = 0;
    // Row 174 is the last ranked one and -1 is the player's entry, so 175 and -2 are the nearest
    // refused rows.
    for (int32_t row : {175, -2}) {
        UIStatsRankings_GetIndStatsRow(row, rank, sizeof rank, &name, count, sizeof count, value, sizeof value);
        EXPECT_STREQ(rank, "") << row;
    }
    // Every ranked golfer has its row, not only the first 30.
    for (int32_t row : {30, 174}) {
        UIStatsRankings_GetIndStatsRow(row, rank, sizeof rank, &name, count, sizeof count, value, sizeof value);
        EXPECT_STRNE(rank, "") << row;
        EXPECT_STRNE(name, "") << row;
    }
}

TEST_F(StatsRowsTest, GolferRecordsAndTheUserId) {
    EXPECT_EQ(FE_GetCurrUserID(), 0);
    EXPECT_EQ(FE_spGetGolfer(3), GolferStats::GetGolferStats(3));
    // The created golfer resolves to the current profile's own record, compared by address, so a
    // copy would fail.
    EXPECT_EQ(FE_spGetGolfer(61), &USERMgr()->GetCurrentUserInfo()->mGolferData);
}

}  // namespace
