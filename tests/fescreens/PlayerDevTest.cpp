// Player development: buying one level from the skill's pool with the general pool covering a shortfall,
// the refusals (level 10, a damaged level, too few points), the rows the movie reads and the buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "career/EarningsInfo.h"
#include "career/UserInfo.h"
#include "frontend/FrontEndMovie.h"
#include "frontend/UIPlayerDev.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/ProfileSetup.h"
#include "tests/ui/StringTables.h"
#include "tests/uiruntime/UiRuntimeFixture.h"

namespace {

// Stands in for the front-end movie and keeps every Call as one string, function then target, so a
// test can count requests without a loaded movie. A null target is stored as "-", and the third
// argument is dropped.
class RecordingMovie : public FrontEndMovie {
public:
    void Call(const char* function, const char* target, const char*) override {
        lines.push_back(std::string(function) + " " + (target ? target : "-"));
    }
    // Floats and videos are swallowed, so lines holds nothing but Call requests and an empty
    // vector means that no Call was made.
    void SetFloat(const char*, float) override {}
    void PlayVideo(const char*, uint8_t) override {}
    // Matches the whole string, so the target has to be given along with the function name.
    int Count(const std::string& line) const { return static_cast<int>(std::count(lines.begin(), lines.end(), line)); }
    std::vector<std::string> lines;
};

class PlayerDev : public ZifRuntimeTest {
protected:
    void SetUp() override {
        ZifRuntimeTest::SetUp();
        ResetProfile(0);
        // The old pointer must be kept before the swap: movie is a member of the fixture, and the
        // global would dangle once the test object is destroyed.
        saved_ = gFrontEndMovie;
        gFrontEndMovie = &movie;
        // Level L costs 10 x (L + 1) points: 30 from level 2.
        for (int l = 0; l < 23; ++l) EarningsInfo::mEarnings.attributeLevel[l].cost = 10 * (l + 1);
        uitest::KeepStringTable(0, {{"Spin", "Spin"}, {"prim sk F", "Backspin"}, {"sec sk F", "Sidespin"}});
        uitest::UseLanguage(0);
        gUIPlayerDev.Init();
    }
    void TearDown() override {
        // Closing comes first, while the recorder is still installed as the movie.
        gUIPlayerDev.Close();
        // The prices are static data and would otherwise carry over into later tests.
        EarningsInfo::ResetForTests();
        gFrontEndMovie = saved_;
        ZifRuntimeTest::TearDown();
    }
    static UserInfo& Profile() { return *GetUserInfo(0); }
    // Makes the screen read as open with row `item` highlighted, without the movie.
    static void Highlight(int32_t item) {
        gUIPlayerDev.mDepth = 1;
        gUIPlayerDev.mCursor.mNoActivation = 0;
        gUIPlayerDev.mCursor.mActiveIndex = item;
    }
    RecordingMovie movie;
    FrontEndMovie* saved_ = nullptr;
};

TEST_F(PlayerDev, BuyingTakesTheSkillsPoolFirstAndTheGeneralPoolForTheRest) {
    struct Case {
        const char* what;
        int8_t level;
        uint16_t own, general;  // counters in fives
        bool bought;
        uint16_t ownAfter, generalAfter;
    };
    // At level 2 the price is 30 points, which is 6 counters of five. With 2 in the own pool and
    // 10 in the general one, the own pool empties and the general pool pays the other 4, leaving
    // 6. With 2 and 3 the sum is 5, so neither pool may change.
    const Case cases[] = {
        {"exactly enough in the own pool", 2, 6, 4, true, 0, 4},
        {"more than enough in the own pool", 2, 9, 4, true, 3, 4},
        {"shortfall covered by the general pool", 2, 2, 10, true, 0, 6},
        {"shortfall exactly covered", 2, 2, 4, true, 0, 0},
        {"both pools short", 2, 2, 3, false, 2, 3},
        {"level 9 buys the last level", 9, 20, 0, true, 0, 0},
        {"level 10 is the top", 10, 100, 100, false, 100, 100},
        {"a damaged level below 0", -1, 100, 100, false, 100, 100},
        {"a damaged level above 10", 12, 100, 100, false, 100, 100},
    };
    constexpr int32_t kSpin = 10;  // pool 5
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UserInfo& u = Profile();
        u.mStatDisplay[kSpin] = c.level;
        // 7 is no multiple of ten, so a refused purchase that still wrote the attribute would
        // show. A purchase from level 2 writes 30.
        u.mGolferData.displayAttr[kSpin] = 7;
        u.mDevPoints[5] = c.own;
        u.mDevPoints[0] = c.general;
        u.mDevPoints[1] = 33;
        EXPECT_EQ(PlayerDev_BuyLevel(&u, kSpin), c.bought);
        EXPECT_EQ(u.mDevPoints[5], c.ownAfter);
        EXPECT_EQ(u.mDevPoints[0], c.generalAfter);
        EXPECT_EQ(u.mDevPoints[1], 33) << "another skill's pool is never touched";
        EXPECT_EQ(u.mStatDisplay[kSpin], c.bought ? c.level + 1 : c.level);
        EXPECT_EQ(u.mGolferData.displayAttr[kSpin], c.bought ? 10 * (c.level + 1) : 7);
    }
}

TEST_F(PlayerDev, ADamagedLevelShowsCostZeroAndIsRefusedWithADiagnostic) {
    EXPECT_EQ(PlayerDev_LevelCost(0), 10);
    EXPECT_EQ(PlayerDev_LevelCost(10), 110);
    EXPECT_EQ(PlayerDev_LevelCost(-1), 0);
    EXPECT_EQ(PlayerDev_LevelCost(11), 0);
    Profile().mStatDisplay[10] = -3;
    // 100 counters are worth 500 points, so a shortage of points cannot be the cause of the
    // refusal.
    Profile().mDevPoints[5] = 100;
    for (int8_t level : {-3, 11}) {
        Profile().mStatDisplay[10] = level;
        // A fresh capture for each level makes each refusal produce its own message.
        DiagCapture diag;
        EXPECT_FALSE(PlayerDev_BuyLevel(&Profile(), 10));
        EXPECT_TRUE(diag.contains("outside 0-10")) << "a refusal says why: level " << int{level};
    }
    // The loop ended on 11; the row check below needs the negative level again.
    Profile().mStatDisplay[10] = -3;

    UIPlayerDev::UIPlayerDevItem row{};
    gUIPlayerDev.UpdateItemAndLabel(reinterpret_cast<UIMenuItemBaseDst*>(&row), nullptr, 5, "on");
    EXPECT_EQ(row.level, -3);
    EXPECT_EQ(row.cost, 0);
}

TEST_F(PlayerDev, RowsMapSkillsToStatisticsAndShowTheNextLevelsCost) {
    Profile().mStatDisplay[10] = 4;  // row 5 is spin, statistic 10
    UIPlayerDev::UIPlayerDevItem row{};
    // Preset to a nonzero value so the check for 0 proves that the update writes this field.
    row.rm = 9;
    gUIPlayerDev.UpdateItemAndLabel(reinterpret_cast<UIMenuItemBaseDst*>(&row), nullptr, 5, "on");
    EXPECT_STREQ(row.name, "Spin");
    EXPECT_STREQ(row.primary, "Backspin");
    EXPECT_STREQ(row.secondary, "Sidespin");
    EXPECT_STREQ(row.label, "on");
    EXPECT_EQ(row.level, 4);
    EXPECT_EQ(row.cost, 50);
    EXPECT_EQ(row.rm, 0);
    // Every skill's statistic draws on the pool the profile associates with it.
    const int pools[9] = {1, 1, 2, 2, 3, 5, 4, 3, 3};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(UserInfo::GetAssociatedDevPtType(sStatIndexTable[i]), pools[i]) << i;
}

TEST_F(PlayerDev, ButtonsBuyOrRefreshOnlyOnceAnItemIsActive) {
    UserInfo& u = Profile();
    // Level 0 costs 10 points, or 2 counters, so pool 1 drops from 4 to 2 and its total reads 10
    // points.
    u.mStatDisplay[0] = 0;  // row 0: power, pool 1
    u.mDevPoints[0] = 0;
    u.mDevPoints[1] = 4;
    u.mDevPoints[3] = 7;

    gUIPlayerDev.mDepth = 1;  // open on a fresh list: no item activated yet
    gUIPlayerDev.mCursor.ListReset();
    gUIPlayerDev.HandleInput(2);
    gUIPlayerDev.HandleInput(256);
    EXPECT_EQ(u.mStatDisplay[0], 0);
    // Without an active item the buttons do not even request a refresh.
    EXPECT_TRUE(movie.lines.empty());

    Highlight(9);  // the active index wraps onto the nine rows: row 0
    gUIPlayerDev.HandleInput(2);
    EXPECT_EQ(u.mStatDisplay[0], 1);
    EXPECT_EQ(u.mDevPoints[1], 2);
    EXPECT_EQ(gUIPlayerDev.mTotals[1], 10);
    // Pool 3 took no part in the purchase, yet its total is refreshed too: 7 counters make 35
    // points.
    EXPECT_EQ(gUIPlayerDev.mTotals[3], 35);
    EXPECT_EQ(movie.Count("RefreshPDevItems iPlayerDev"), 1);

    // The next level costs 20 points, and the general pool is empty as well.
    u.mDevPoints[1] = 0;  // too few: nothing bought, the totals still refresh
    gUIPlayerDev.HandleInput(2);
    EXPECT_EQ(u.mStatDisplay[0], 1);
    EXPECT_EQ(movie.Count("RefreshPDevItems iPlayerDev"), 2);

    // Each of these three buttons asks for one refresh, taking the count from 2 to 5.
    for (int32_t button : {1, 256, 4096}) gUIPlayerDev.HandleInput(button);
    EXPECT_EQ(movie.Count("RefreshPDevItems iPlayerDev"), 5);

    u.mStatDisplay[0] = 10;  // at the top RIGHT does not even refresh
    gUIPlayerDev.HandleInput(2);
    EXPECT_EQ(movie.Count("RefreshPDevItems iPlayerDev"), 5);
}

}  // namespace
