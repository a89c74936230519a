// The trophy room: the category ring, the trophy-ball list that walks over its two empty rows, the room
// opening on the trophy balls in the trophy-ball mode, the pointer's divide line, the list's ends, the rows'
// won flags and texts, and the highlighted trophy's icon.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "career/UserInfo.h"
#include "frontend/FrontEndMovie.h"
#include "frontend/UITrophyList.h"
#include "game/GameManager.h"
#include "tests/support/GaudLog.h"
#include "tests/support/ProfileSetup.h"
#include "tests/ui/StringTables.h"
#include "tests/uiruntime/UiRuntimeFixture.h"

namespace {

// Stands in for the front-end movie and keeps every Call as one line of text, so a test can count
// what the room sent. SetFloat and PlayVideo leave no trace in the lines.
class RecordingMovie : public FrontEndMovie {
public:
    void Call(const char* function, const char* target, const char* argument) override {
        // A null target is written as "-" and a null argument adds nothing, so a full call reads
        // like "gotoAndPlay _root.iTrophy.stuff.selectButton on".
        lines.push_back(std::string(function) + " " + (target ? target : "-") + (argument ? std::string(" ") + argument : ""));
    }
    void SetFloat(const char*, float) override {}
    void PlayVideo(const char*, uint8_t) override {}
    // Counts whole-line matches only; a target or argument that differs by one character is not
    // counted.
    int Count(const std::string& line) const { return static_cast<int>(std::count(lines.begin(), lines.end(), line)); }
    std::vector<std::string> lines;
};

// The trophy list and the movie pointer are globals shared by all tests, so SetUp puts them in a
// known state and TearDown undoes it.
class TrophyList : public ZifRuntimeTest {
protected:
    void SetUp() override {
        ZifRuntimeTest::SetUp();
        ResetProfile(0);
        USERMgr()->SetCurrentPlayer(0);
        // The recording movie dies with the fixture, so the old pointer is kept for TearDown to
        // put back.
        saved_ = gFrontEndMovie;
        gFrontEndMovie = &movie;
        // Ball names are keyed by row, not by id: row 13 reads TROPHYBALL_NAME_13 although its id
        // is 12.
        uitest::KeepStringTable(0, {{"TROPHYBALL_NAME_0", "Ball A"},
                                    {"TROPHYBALL_NAME_11", "Ball L"},
                                    {"TROPHYBALL_NAME_13", "Ball N"},
                                    {"TROPHYBALL_NAME_14", "Ball O"},
                                    {"UI_KC_TROPHY_0", "Boss"},
                                    {"UI_RivalsTrophy_TrophyBallHeader", "Trophy balls"}});
        uitest::UseLanguage(0);
        ASSERT_TRUE(GameMgr()->CreateGameMode(0));
        gUITrophyList.Init();
        gUITrophyList.mCategory = 0;
    }
    void TearDown() override {
        gUITrophyList.Close();
        gUITrophyList.mCategory = 0;
        gFrontEndMovie = saved_;
        ZifRuntimeTest::TearDown();
    }
    // Opens the room and runs the open steps the movie would run.
    static UITrophyList& Open() {
        UITrophyList& t = gUITrophyList;
        t.Show();
        t.SetLevelItems();
        t.InitMenuParams();
        t.mCursor.ActivateItem(0, 1);
        return t;
    }
    // Loads row i of the category current at the time of the call, so a test sets mCategory first.
    static const UITrophyList::UITrophyItem& Row(int32_t i) {
        return *reinterpret_cast<const UITrophyList::UITrophyItem*>(gUITrophyList.UpdateElementAndLabel(i, "ia"));
    }
    RecordingMovie movie;
    FrontEndMovie* saved_ = nullptr;
};

TEST_F(TrophyList, CategoryButtonWalksTheRingBothWays) {
    UITrophyList& t = Open();
    EXPECT_EQ(t.mFocus, UITrophyList::kFocusCategory) << "the room opens on the category button";
    const int32_t right[] = {1, 2, 3, 4, 0};
    const int32_t counts[] = {20, 15, 14, 18, 78};
    for (int32_t k = 0; k < 5; ++k) {
        // A non-zero position is set before each press, so the zero expected below shows a reset
        // and not a leftover.
        t.mPosition = 3;
        t.HandleInput(2);
        EXPECT_EQ(t.mCategory, right[k]);
        EXPECT_EQ(t.mDisplayed, counts[k]);
        EXPECT_EQ(t.mPosition, 0) << "a category change starts the list again";
    }
    // Five presses to the right have come back to category 0, so one press left has to wrap to 4.
    t.HandleInput(1);
    EXPECT_EQ(t.mCategory, 4) << "left from the tour awards wraps to the par-5 eagles";
}

TEST_F(TrophyList, TrophyBallsWalkOverTheirEmptyRows) {
    UITrophyList& t = Open();
    t.HandleInput(2);  // trophy balls
    ASSERT_EQ(t.mCategory, 1);
    EXPECT_EQ(t.mDisplayed, 20);
    t.HandleInput(4);  // to the list
    struct Step {
        int32_t from, button, to;
    };
    // Rows 12 and 15 are empty: right from 11 lands on 13 and left from 16 on 14. Rows 0 and 21
    // are the ends and stay put. Those 22 rows less the two empty ones give the 20 displayed.
    const Step steps[] = {{11, 2, 13}, {14, 2, 16}, {13, 1, 11}, {16, 1, 14}, {0, 1, 0}, {21, 2, 21}};
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.from << " button " << s.button);
        t.mCursor.ActivateItem(s.from, 1);
        t.mPosition = s.from;
        t.HandleInput(s.button);
        EXPECT_EQ(t.mCursor.mActiveIndex, s.to);
    }
    // Ids skip the empty rows: row 13 has one before it and gets 12, row 16 has two and gets 14.
    EXPECT_EQ(Row(13).id, 12);
    EXPECT_EQ(Row(16).id, 14);
    EXPECT_STREQ(Row(13).name, "Ball N");
    EXPECT_EQ(Row(13).icon, gIconName);
    EXPECT_STREQ(gIconName, "ball01");
    // The rows without a ball carry no texts of the row loaded before them.
    for (int32_t empty : {12, 15}) {
        SCOPED_TRACE(empty);
        // Loads the filled row just before the empty one, so there is a text that could be left
        // behind.
        ASSERT_STREQ(Row(empty - 1).name, empty == 12 ? "Ball L" : "Ball O");
        const UITrophyList::UITrophyItem& r = Row(empty);
        EXPECT_STREQ(r.name, "");
        EXPECT_STREQ(r.description, "");
        EXPECT_EQ(r.won, 0);
    }
}

TEST_F(TrophyList, TheLastTourAwardEndsTheList) {
    UITrophyList& t = Open();
    t.HandleInput(4);
    // Row 77 is the last of the 78 tour awards.
    t.mCursor.ActivateItem(77, 1);
    t.mPosition = 10;  // walked in from elsewhere: the row, not the position, ends the list
    t.HandleInput(2);
    EXPECT_EQ(t.mCursor.mActiveIndex, 77);
    EXPECT_EQ(t.mPosition, 10);
}

TEST_F(TrophyList, TheTrophyBallModeOpensOnTheTrophyBalls) {
    // Replaces the mode made in SetUp, and must come before Open, which picks the starting
    // category.
    ASSERT_TRUE(GameMgr()->CreateGameMode(UITrophyList::kTrophyBallMode));
    UITrophyList& t = Open();
    EXPECT_EQ(t.mCategory, 1);
    EXPECT_EQ(t.mDisplayed, 20);
    EXPECT_EQ(Row(0).name, std::string("Ball A"));
    EXPECT_STREQ(t.mHeader, "Trophy balls");
}

TEST_F(TrophyList, PointerHeightPicksTheFocusAtTheDivide) {
    UITrophyList& t = Open();
    // Drops the calls made while opening, so the counts below cover the pointer moves alone.
    movie.lines.clear();
    GaudLog gaud;
    // The divide belongs to the list: 130.0 focuses it, 129.9 the category button.
    t.HandleMouseInput(10.0f, 130.0f);
    EXPECT_EQ(t.mFocus, UITrophyList::kFocusList);
    t.HandleMouseInput(10.0f, 130.0f);  // already there: no second sound
    t.HandleMouseInput(10.0f, 129.9f);
    EXPECT_EQ(t.mFocus, UITrophyList::kFocusCategory);
    // Three moves but two focus changes, hence two sounds.
    EXPECT_EQ(gaud.Count("Gaud_PlayUISound 0"), 2);
    EXPECT_EQ(movie.Count("gotoAndPlay _root.iTrophy.stuff.categoryButton off"), 1);
    EXPECT_EQ(movie.Count("gotoAndPlay _root.iTrophy.stuff.selectButton on"), 1);
    EXPECT_EQ(movie.Count("gotoAndPlay _root.iTrophy.stuff.selectButton off"), 1);
}

TEST_F(TrophyList, RowsReadTheProfilesAwards) {
    UserInfo& u = *GetUserInfo(0);
    u.GetTrophyBallAwardInfo(13)->bytes[0] = 1;
    u.GetVKAMajorAwardInfo(4)->bytes[0] = 1;  // the first major row lists major 4
    // The first index is the boss's row, read back below as row 2 of category 3.
    u.mBossTrophies[2][0] = 1;
    UITrophyList& t = Open();
    EXPECT_EQ(Row(61).won, 1);
    EXPECT_EQ(Row(62).won, 0);
    t.mCategory = 1;
    EXPECT_EQ(Row(13).won, 1);
    EXPECT_EQ(Row(11).won, 0);
    t.mCategory = 3;
    EXPECT_EQ(Row(2).won, 1);
    EXPECT_STREQ(Row(0).name, "Boss");
}

TEST_F(TrophyList, TheHighlightedTrophysIcon) {
    UITrophyList& t = Open();
    struct Case {
        int32_t category, row;
        const char* icon;
    };
    const Case cases[] = {
        {0, 0, "plaque_2006_01"}, {0, 8, "plaque_club_09"}, {0, 31, "plaque_qv_09"}, {0, 45, "plaque_2006_01"},
        {0, 61, "vantutrophy"},   {0, 62, "trophy01"},      {0, 77, "trophy01"},     {2, 5, "ball03"},
        {3, 13, "trophy_kc_13"},  {4, 0, "ball02"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.category << "/" << c.row);
        t.mCategory = c.category;
        t.mCursor.mActiveIndex = c.row;
        t.DisplayTrophyIcon();
        EXPECT_STREQ(gIconName, c.icon);
    }
    // This part relies on the last case above having left "ball02"; category 3 has 14 rows, so 13
    // is its last.
    t.mCategory = 3;
    t.mCursor.mActiveIndex = 14;  // past the bosses: the icon stays
    t.DisplayTrophyIcon();
    EXPECT_STREQ(gIconName, "ball02");
}

TEST_F(TrophyList, TriangleLeavesAndStartsTheListAgain) {
    UITrophyList& t = Open();
    t.mPosition = 4;
    // Created after Open, so only sounds from the button press are counted.
    GaudLog gaud;
    t.HandleInput(16);
    EXPECT_EQ(t.mPosition, 0);
    EXPECT_EQ(gaud.Count("Gaud_PlayUISound 1"), 1);
    EXPECT_EQ(t.mDepth, 0);
}

}  // namespace
