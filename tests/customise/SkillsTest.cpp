// The skill-point screen on a profile: points taken from a skill's pool and the general pool and given
// back where they came from, levels held at the visit's start, the level-10 text, pointer rows and
// drags, the movie's refresh, worn bonus tokens, and a resumed visit keeping its records.
#include <gtest/gtest.h>

#include <string>

#include "career/EarningsInfo.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "createplayer/CrAPInfo.h"
#include "customise/UIFaceMold.h"
#include "customise/UISkills.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/FrontEndMovieLog.h"
#include "tests/support/GaudLog.h"
#include "tests/support/ProfileSetup.h"
#include "tests/ui/StringTables.h"
#include "tests/uiruntime/UiRuntimeFixture.h"
#include "ui/ZifControllerListener.h"

namespace {

// Row 2 shows attribute 3 (ball striking), whose pool is 2 (accuracy).
constexpr int32_t kRow = 2, kAttribute = 3, kPool = 2;

class Skills : public ZifRuntimeTest {
protected:
    void SetUp() override {
        ZifRuntimeTest::SetUp();
        ResetProfile(0);
        USERMgr()->SetCurrentPlayer(0);
        profile = GetUserInfo(0);
        ASSERT_EQ(profile, USERMgr()->GetCurrentUserInfo());
        for (int l = 0; l < 10; ++l) EarningsInfo::mEarnings.attributeLevel[l].cost = 40;
        uitest::KeepStringTable(0, {{"UI_SklMax", "Max"},
                                    {"UI_STAT_BALLSTR", "Ball striking"},
                                    {"UI_endg_General", "General"},
                                    {"UI_Stat3Effect", "Cleaner contact"},
                                    {"UI_StatEquipAdd0", "No bonus"},
                                    {"UI_StatEquipAdd2", "Two bonuses"},
                                    {"UI_StatEquipAdd4", "Four bonuses"}});
        uitest::UseLanguage(0);
        s.mState = 0;
        s.Init();
        s.mResume = 0;
        gUIFaceMold.mNewUser = 0;
        Show();
    }
    void TearDown() override {
        s.Close();
        ZifControllerListener::ClearStack();
        for (auto& row : EarningsInfo::mEarnings.attributeLevel) row.cost = 0;
        ZifRuntimeTest::TearDown();
    }
    void Show() {
        s.Show();
        s.mRow = kRow;
    }
    void SetPoints(int pool, int points) { profile->mDevPoints[pool] = static_cast<uint16_t>(points / 5); }
    int Points(int pool) const { return 5 * profile->mDevPoints[pool]; }
    int Level() const { return profile->mStatDisplay[kAttribute]; }
    void SetLevel(int level) { profile->mStatDisplay[kAttribute] = static_cast<int8_t>(level); }
    std::string Bar(int row, int bar) const {
        return movie.LastCall("gotoAndStop /skls/skls/fullclip/m" + std::to_string(row) + "/points/b" +
                              std::to_string(bar) + " ");
    }

    struct Movie : FrontEndMovieLog {
        // The label of the last gotoAndStop whose line starts with the prefix.
        std::string LastCall(const std::string& prefix) const {
            for (auto it = lines.rbegin(); it != lines.rend(); ++it)
                if (it->rfind(prefix, 0) == 0) return it->substr(prefix.size());
            return "<none>";
        }
    };

    UISkills& s = gUISkills;
    UserInfo* profile = nullptr;
    Movie movie;
};

TEST_F(Skills, RaisingTakesFromThePoolThenTheGeneralPoolAndLoweringGivesBackWhereItCameFrom) {
    struct Case {
        const char* what;
        int pool, general;            // points before
        int poolAfter, generalAfter;  // after one level bought at a cost of 40
    };
    const Case cases[] = {
        {"30 in the pool and 20 general", 30, 20, 0, 10},
        {"enough in the pool: general untouched", 50, 20, 10, 20},
        {"nothing in the pool", 0, 45, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetLevel(0);
        Show();
        SetPoints(kPool, c.pool);
        SetPoints(0, c.general);
        GaudLog sounds;
        s.mChanged = 0;
        s.PointAlloc(+1);
        EXPECT_EQ(Level(), 1);
        EXPECT_EQ(Points(kPool), c.poolAfter);
        EXPECT_EQ(Points(0), c.generalAfter);
        EXPECT_EQ(profile->mGolferData.displayAttr[kAttribute], 10);
        EXPECT_EQ(profile->mGolferData.playingAttr[kAttribute], 10);
        EXPECT_EQ(s.mChanged, 1);
        EXPECT_EQ(sounds.Count("Gaud_PlayUISound 4"), 1);
        EXPECT_EQ(movie.Value("/skls/skls/fullclip/txtPtTot"), std::to_string(c.poolAfter + c.generalAfter));

        s.PointAlloc(-1);
        EXPECT_EQ(Level(), 0);
        EXPECT_EQ(Points(kPool), c.pool);
        EXPECT_EQ(Points(0), c.general);
        EXPECT_EQ(profile->mGolferData.displayAttr[kAttribute], 0);
    }
}

TEST_F(Skills, TooFewPointsAndLevelsOfTheVisitsStartAreRefusedWithSoundTwo) {
    SetLevel(3);
    Show();
    SetPoints(kPool, 35);
    SetPoints(0, 0);
    GaudLog sounds;
    s.PointAlloc(+1);
    EXPECT_EQ(Level(), 3) << "35 points do not buy a level of 40";
    EXPECT_EQ(Points(kPool), 35);
    EXPECT_EQ(s.mChanged, 0);
    s.PointAlloc(-1);
    EXPECT_EQ(Level(), 3) << "a level held at the start cannot be lowered";
    EXPECT_EQ(Points(kPool), 35);
    EXPECT_EQ(sounds.Count("Gaud_PlayUISound 2"), 2);
    for (int b = 0; b < 10; ++b) EXPECT_EQ(Bar(kRow, b), b < 3 ? "locked" : "off") << "bar " << b;

    SetPoints(kPool, 40);
    EXPECT_EQ(s.HandleInput(2), 0);  // RIGHT
    EXPECT_EQ(Level(), 4);
    EXPECT_EQ(Bar(kRow, 3), "on") << "a level bought in this visit";
    EXPECT_EQ(Bar(kRow, 2), "locked");
    EXPECT_EQ(s.HandleInput(1), 0);  // LEFT: the bought level goes back
    EXPECT_EQ(Level(), 3);
    EXPECT_EQ(Points(kPool), 40);
    EXPECT_EQ(s.HandleInput(1), 0);
    EXPECT_EQ(Level(), 3);
    EXPECT_EQ(s.HandleInput(32), 1) << "other buttons pass on";
}

// A stored level outside 0-10 (a damaged profile) changes no points in either direction: -1 would pass the
// range test of a raise and read the cost and the visit's records before their rows.
TEST_F(Skills, AStoredLevelOutsideTheRangeIsRefusedWithADiagnostic) {
    for (int stored : {-1, 11, 100}) {
        SCOPED_TRACE(stored);
        SetLevel(0);
        Show();
        SetLevel(stored);
        SetPoints(kPool, 500);
        SetPoints(0, 500);
        DiagCapture diag;
        GaudLog sounds(&diag);
        s.PointAlloc(+1);
        s.PointAlloc(-1);
        EXPECT_EQ(Level(), stored);
        EXPECT_EQ(Points(kPool), 500);
        EXPECT_EQ(Points(0), 500);
        EXPECT_EQ(sounds.Count("Gaud_PlayUISound 2"), 2);
        EXPECT_TRUE(diag.contains("outside 0-10")) << stored;
    }
}

TEST_F(Skills, LevelTenShowsTheMaximumTextAndGoesNoFurther) {
    SetLevel(10);
    Show();
    SetPoints(kPool, 500);
    GaudLog sounds;
    s.SetData();
    EXPECT_EQ(movie.Value("/skls/skls/fullclip/txtPtNext"), "Max");
    s.HandleInput(2);
    EXPECT_EQ(Level(), 10);
    EXPECT_EQ(Points(kPool), 500);
    EXPECT_EQ(sounds.Calls(), std::vector<std::string>{"Gaud_PlayUISound 2"});
    SetLevel(9);
    s.SetData();
    EXPECT_EQ(movie.Value("/skls/skls/fullclip/txtPtNext"), "40");
    // Shown totals are the stored fives times five.
    profile->mDevPoints[0] = 3;
    s.SetData();
    EXPECT_EQ(movie.Value("/skls/skls/fullclip/n5/num"), "15");
}

TEST_F(Skills, PointerDragsStepEveryFiftyPixelsAndAPassPastLevelTenChangesNothing) {
    SetLevel(9);
    Show();
    SetPoints(kPool, 500);
    GaudLog sounds;
    EXPECT_EQ(s.HandleInput(2048), 0);  // the row takes the pointer
    EXPECT_TRUE(s.CurrentMenuItemHasAllFocus());
    s.LocalCurrentMenuItemHandleMouseInput(100.0f, 150.0f);  // the first position is only remembered
    s.LocalCurrentMenuItemHandleMouseInput(150.0f, 150.0f);  // 50 pixels: not more than a step
    EXPECT_EQ(Level(), 9);
    EXPECT_TRUE(sounds.Calls().empty());
    s.LocalCurrentMenuItemHandleMouseInput(251.0f, 150.0f);  // 151 pixels: three steps at once
    EXPECT_EQ(Level(), 9) << "three steps would pass level 10";
    EXPECT_EQ(Points(kPool), 500);
    EXPECT_EQ(sounds.Calls(), std::vector<std::string>{"Gaud_PlayUISound 2"});
    s.LocalCurrentMenuItemHandleMouseInput(302.0f, 150.0f);  // 51 pixels from the new anchor: one step
    EXPECT_EQ(Level(), 10);
    s.LocalCurrentMenuItemHandleMouseInput(240.0f, 150.0f);  // 62 back: one step down
    EXPECT_EQ(Level(), 9);
    EXPECT_EQ(Points(kPool), 500);
}

TEST_F(Skills, PointerRowsComeFromTheGridAndTheLowerEdgeIsClamped) {
    struct Case {
        float x, y;
        int row;
        const char* sound;  // "" none
    };
    const Case cases[] = {
        {300.0f, 82.0f, 0, "Gaud_PlayUISound 0"},
        {300.0f, 109.5f, 1, "Gaud_PlayUISound 0"},
        {300.0f, 302.0f, 7, "Gaud_PlayUISound 2"},  // asks for row 8
        {486.0f, 150.0f, 2, ""},                    // right of the grid: nothing
        {300.0f, 81.0f, 2, ""},                     // above it
        {300.0f, 140.0f, 2, ""},                    // the current row: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        s.mRow = kRow;
        GaudLog sounds;
        EXPECT_EQ(s.HandleMouseInput(c.x, c.y), 0);
        EXPECT_EQ(s.mRow, c.row);
        if (*c.sound == 0)
            EXPECT_TRUE(sounds.Calls().empty());
        else
            EXPECT_EQ(sounds.Calls(), std::vector<std::string>{c.sound});
    }
    // UP from row 0 stays there with sound 2.
    s.mRow = 0;
    GaudLog sounds;
    s.HandleInput(8);
    EXPECT_EQ(s.mRow, 0);
    EXPECT_EQ(sounds.Calls(), std::vector<std::string>{"Gaud_PlayUISound 2"});
}

TEST_F(Skills, RefreshFillsRowsPoolsAndHelpAndCountsTokensOnWornItems) {
    CrAPInfo_t* info = profile->GetCrAPInfo();
    ASSERT_NE(info, nullptr);
    info->equipped[0] = 7;
    info->equipped[3] = 9;
    profile->AddNewToken(kAttribute, 7);
    profile->AddNewToken(kAttribute, 9);
    profile->AddNewToken(0, 9);           // another attribute
    profile->AddNewToken(kAttribute, 8);  // an item not worn
    s.FSCommand("refresh", "");
    EXPECT_EQ(movie.Value("/skls/skls/fullclip/m2/txt"), "Ball striking");
    EXPECT_TRUE(movie.Has("game_loadMovie /skls/skls/fullclip/m2/icon,si_03"));
    EXPECT_TRUE(movie.Has("game_loadMovie /skls/skls/fullclip/m7/icon,si_11"));
    EXPECT_EQ(movie.Value("/skls/skls/fullclip/n5/txt"), "General");
    EXPECT_TRUE(movie.Has("ShowControllerHelpText _root.iTbox adj_bck"));
    // Row 2 is highlighted: its pool (accuracy, column 1) and the general column are lit.
    EXPECT_EQ(movie.LastCall("gotoAndStop /skls/skls/fullclip/n1 "), "a");
    EXPECT_EQ(movie.LastCall("gotoAndStop /skls/skls/fullclip/n5 "), "a");
    EXPECT_EQ(movie.LastCall("gotoAndStop /skls/skls/fullclip/n0 "), "ia");
    EXPECT_EQ(movie.Value("/skls/skls/fullclip/txtEffect"), "Cleaner contact");
    EXPECT_EQ(movie.Value("/skls/skls/fullclip/txtEqpAdd"), "Two bonuses");
    EXPECT_TRUE(movie.Has("game_loadMovie /skls/skls/fullclip/i2,bi_03"));
    EXPECT_TRUE(movie.Has("game_loadMovie /skls/skls/fullclip/i3,bi_none"));

    // More than four tokens show as four; a new golfer's help names the next step.
    for (int i = 0; i < 3; ++i) profile->AddNewToken(kAttribute, 7);
    gUIFaceMold.mNewUser = 1;
    movie.Clear();
    s.FSCommand("refresh", "");
    EXPECT_EQ(movie.Value("/skls/skls/fullclip/txtEqpAdd"), "Four bonuses");
    EXPECT_TRUE(movie.Has("game_loadMovie /skls/skls/fullclip/i4,bi_03"));
    EXPECT_TRUE(movie.Has("ShowControllerHelpText _root.iTbox next_adj_bck"));
}

TEST_F(Skills, AResumedVisitKeepsItsRecordsAndAFreshOneStartsOver) {
    SetLevel(2);
    Show();
    SetPoints(kPool, 10);
    SetPoints(0, 100);
    s.PointAlloc(+1);  // 10 from the pool, 30 general
    ASSERT_EQ(Level(), 3);
    ASSERT_EQ(Points(0), 70);

    // The save question was cancelled: the visit goes on.
    s.mResume = 1;
    movie.Clear();
    Show();
    EXPECT_EQ(s.mResume, 0);
    EXPECT_EQ(s.mChanged, 1);
    EXPECT_TRUE(movie.Has("ClearHelpText _root.iTbox "));
    EXPECT_EQ(s.mStartLevel[kRow], 2);
    s.PointAlloc(-1);
    EXPECT_EQ(Level(), 2);
    EXPECT_EQ(Points(0), 100);
    EXPECT_EQ(Points(kPool), 10);

    // A new visit starts from the levels it finds.
    s.PointAlloc(+1);
    Show();
    EXPECT_EQ(s.mChanged, 0);
    EXPECT_EQ(s.mStartLevel[kRow], 3);
    EXPECT_EQ(s.mGeneralSpent[kRow][2], -1);
    s.PointAlloc(-1);
    EXPECT_EQ(Level(), 3);
}

}  // namespace
