// The tour hub and the screens it leads to (objectives, tour wins, player and category statistics, the
// leaderboard) against a recording front-end movie, over a small tour whose events sit at all three tour
// levels.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

#include "career/UserManager.h"
#include "createplayer/CrAPDB.h"
#include "createplayer/FECharRenderMgr.h"
#include "customise/UIFMLoading.h"
#include "customise/UIFaceMold.h"
#include "core/Misc.h"
#include "frontend/FrontEndMovie.h"
#include "frontend/StatsRows.h"
#include "frontend/UIBracketedTier.h"
#include "frontend/UIVkaTourApartment.h"
#include "frontend/UIVkaTourLeaderboard.h"
#include "frontend/UIVkaTourObjectives.h"
#include "frontend/UIVkaTourStats.h"
#include "savegame/MemCardDialogs.h"
#include "tests/career/TourFixture.h"
#include "tests/display/DisplayFixture.h"
#include "tests/fescreens/ScreenMovieFixture.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/FrontEndMovieLog.h"
#include "tests/ui/StringTables.h"
#include "tools/writers/FEViewerWriter.h"
#include "ui/UIHelpers.h"
#include "uiruntime/ZIF.h"

namespace {

// Checks the tour hub and its screens in two ways. The first fixture installs a small tour, sets
// season and screen fields directly, sends button codes, and compares the text lines recorded from
// front-end calls. The second loads the real movies and reads their variables after the screens
// open or their functions are called. The screens, the season and several delays are globals, so
// tests clear what they read beforehand, and tear-down closes the screens for the next test.
constexpr int32_t kLeft = 1, kRight = 2, kTriangle = 16, kCross = 256, kSquare = 512;

class TourHubScreens : public TourTest {
protected:
    void SetUp() override {
        // The display first: its set-up initialises the arenas, which the tour set-up then uses.
        DisplaySetUpOnce();
        // String tables other suites kept are released before the arenas are counted.
        Locale_Reset();
        // The tour set-up provides the season that the later lines and the tests work on, so it
        // runs before a user is made current and before the hub's tour is installed.
        TourTest::SetUp();
        ZIF_vInitModule();
        USERMgr()->GetUserInfo(0)->mValid = 1;
        USERMgr()->SetCurrentPlayer(0);
        // Only these texts are defined. A key without an entry comes back as the key itself, which
        // lets the television test recognise a chosen variant by its name.
        uitest::KeepStringTable(0, {{"UI_TvTextChampionBegan", "<name> starts the season"},
                                    {"UI_TvTextVantuChampion", "<name> wins <event>, place <rank>"},
                                    {"UI_VkaObjective1", "Win %d events (100%%)"},
                                    {"UI_VkaObjective2", "Beat %s by %d"},
                                    {"UI_VkaObjective4", "Plain goal"},
                                    {"UI_VkaObjective8", "Earn %d points"},
                                    {"UI_VkaObjective9", "Reach the playoffs"},
                                    {"UI_VkaObjective10", "Win the cup"}});
        Install(HubTour());
        // Tests read this message to learn whether the confirm popup was asked for, so a text left
        // by an earlier test would give a false match.
        UIMemCardConfirmPopup::sMessage[0] = 0;
    }
    void TearDown() override {
        // The screens are globals. Their queued steps are dropped before they are marked closed,
        // so a half-finished opening does not carry on in the next test.
        for (ZifScreenSubscriber* s : std::initializer_list<ZifScreenSubscriber*>{
                 &gUIVkaTourApartment, &gUIVkaTourObjectives, &gUIVkaTournament_TourWins,
                 &gUIVkaTourStats_Player, &gUIVkaTourStats_Category, &gUIVkaTourLeaderboard,
                 &gUIBracketedTier, &gUIMemCardConfirmPopup, &gUIFMLoading, &gUIFMGolfer}) {
            s->mSequence.ClearSequence();
            s->mState = ZifScreenSubscriber::kClosed;
        }
        for (UIMenuBase* m :
             std::initializer_list<UIMenuBase*>{&gUIVkaTournament_TourWins, &gUIVkaTourStats_Player,
                                                &gUIVkaTourStats_Category, &gUIVkaTourLeaderboard})
            m->mDepth = 0;
        // The statistics test counts how often the top text is shown, so the flag that remembers
        // it has to start at 0.
        gUIVkaTourStats_Player.mTopTextShown = 0;
        gUIFMLoading.mShown = 0;
        ZIF_vCloseModule();
        USERMgr()->GetUserInfo(0)->mValid = 0;
        // The points-race test switches this mode on, and the mode selects which season is read.
        // Left on, it would change what later tests see.
        vkaModeDriver.SetFantasyVantuMode(0);
        TourTest::TearDown();
    }
    // Events 0 and 2 of level 0, 3 and 4 of level 1, 1, 5 and 50 of level 2; event 5 has no champion
    // name of its own in the season yet, only its initial one.
    static tour::TourData HubTour() {
        tour::TourData d = SmallTour(4);
        // Levels run from 0 to 2, so 9 matches none of them and the events SmallTour brings along
        // stay out of every list.
        for (tour::Event& e : d.events) e.level = 9;  // listed at no level unless set below
        const struct {
            int slot, level;
            const char* name;
        } events[] = {{0, 0, "Am Zero"},     {2, 0, "Am Two"},     {3, 1, "Rookie Three"},
                      {4, 1, "Rookie Four"}, {1, 2, "First Open"}, {5, 2, "Champ Five"},
                      {50, 2, "Final Cup"}};
        for (const auto& e : events) {
            tour::Event& x = d.events[e.slot];
            x.tournament = 1, x.level = e.level, x.purse = 1000000, x.firstPrize = 180000,
            x.devFirstPrize = 10;
            x.name = {e.name, e.name, e.name, e.name};
            // The remainder keeps the day between 1 and 28. Event 3 starts on 4 March, event 5 on
            // 6 March and event 50 on 23 March, with the year rising by one per season from 2008.
            // The tour wins test needs events 3 and 5 to have different dates.
            for (int s = 0; s < 30; ++s) x.startDay[s] = tour::CalDay(2008 + s, 3, 1 + e.slot % 28);
        }
        return d;
    }
    // Marks an event of the season played with the player's finishing place.
    void Played(int32_t event, int32_t finish) {
        VKATourSeason_EventData* d = VkaTour_EventData(season, event);
        // State 2 is what makes the hub's search for the last event count this one as completed.
        d->resultState = 2;
        d->userFinish = finish;
    }
    // Records front-end calls as lines of text: the function, the movie, then the arguments. Clear
    // it before an action when a line from an earlier action could satisfy the check.
    FrontEndMovieLog movie;
};

// ---- the hub --------------------------------------------------------------------------------------------

TEST_F(TourHubScreens, TheSelectorWrapsByLevelAndABadLevelOrIndexCountsAsTheCalendar) {
    UIVkaTourApartment& h = gUIVkaTourApartment;
    // Level 0 has three entries, so RIGHT from 2 wraps to 0, while the other levels have four and
    // wrap from 3. The same index also means different things by level: index 0 is the calendar at
    // levels 0 and 1 but the leaderboard at level 2.
    const struct {
        int32_t level, from, button, to;
        const char* label;
    } cases[] = {
        {0, 0, kLeft, 2, "UI_tponsorships"},  {0, 2, kRight, 0, "UI_Calndr_trnk"},
        {0, 1, kRight, 2, "UI_tponsorships"}, {1, 0, kLeft, 3, "UI_tponsorships"},
        {1, 3, kRight, 0, "UI_Calndr_trnk"},  {1, 1, kRight, 2, "UI_TournLeaderboard"},
        {2, 0, kRight, 1, "UI_Calndr_trnk"},  {2, 3, kRight, 0, "UI_TournLeaderboard"},
        {2, 2, kLeft, 1, "UI_Calndr_trnk"},
    };
    for (const auto& c : cases) {
        h.mLevel = c.level;
        h.mMenuIndex = c.from;
        // Several cases expect the same label, so the log is emptied to make sure the line found
        // comes from this press.
        movie.Clear();
        EXPECT_EQ(h.HandleInput(c.button), 0);
        EXPECT_EQ(h.mMenuIndex, c.to) << c.level << " " << c.from << " " << c.button;
        EXPECT_TRUE(movie.Has(std::string("setSelectionText ivkaa ") + c.label)) << c.level << " " << c.from;
        EXPECT_TRUE(movie.Has("updateMenuItems ivkaa"));
    }
    // A level a profile can hold outside 0-2, or an index the movie wrote outside 0-3, has no entry.
    DiagCapture diag;
    EXPECT_EQ(UIVkaTourApartment::EntryKind(3, 0), UIVkaTourApartment::kCalendar);
    EXPECT_EQ(UIVkaTourApartment::EntryKind(-1, 2), UIVkaTourApartment::kCalendar);
    EXPECT_EQ(UIVkaTourApartment::EntryKind(1, 4), UIVkaTourApartment::kCalendar);
    EXPECT_EQ(UIVkaTourApartment::EntryKind(2, -1), UIVkaTourApartment::kCalendar);
    EXPECT_TRUE(diag.contains("tour hub"));
    // The same fallback is now reached through a button press, with a level that the direct calls
    // above did not use.
    h.mLevel = 7;
    h.mMenuIndex = 1;
    movie.Clear();
    h.HandleInput(kRight);
    EXPECT_TRUE(movie.Has("setSelectionText ivkaa UI_Calndr_trnk"));
}

TEST_F(TourHubScreens, TheTelevisionTellsOfTheLastEventOfTheLevel) {
    UIVkaTourApartment& h = gUIVkaTourApartment;
    UserInfo* u = USERMgr()->GetCurrentUserInfo();
    const std::string user = u->GetUserName();
    // The first event of the champion level: the "Began" text with the player's name.
    season->SetCurrentVKALevel(2);
    season->SetEventID(1);
    // 0 stands for nothing completed here. Slot 0 is also a real event, but of level 0, so it
    // cannot be an answer for this level.
    EXPECT_EQ(h.GetLastEventId(), 0) << "nothing played yet";
    h.UpdateTvText();
    EXPECT_EQ(std::string(h.mTvText.c_str()), user + " starts the season");

    // Later: the last completed event of the level, not one of another level or one not played.
    Played(1, 4);
    Played(3, 1);  // level 1
    Played(50, 1);
    // The search looks only below the current event, so 51 is needed for event 50 to count.
    season->SetEventID(51);
    EXPECT_EQ(h.GetLastEventId(), 50);
    h.UpdateTvText();
    EXPECT_EQ(std::string(h.mTvText.c_str()), user + " wins Final Cup, place 1");
    season->SetEventID(50);
    // With 50 as the current event, 50 itself drops out, 3 belongs to another level, and 1
    // remains. The player finished fourth there, so the text below is a loss.
    EXPECT_EQ(h.GetLastEventId(), 1) << "only events before the current one";
    h.UpdateTvText();
    const std::string loss = h.mTvText.c_str();
    EXPECT_EQ(loss.rfind("UI_TvTextChampionLoss_", 0), 0u) << loss;

    // The win and loss texts have three variants each.
    std::set<std::string> seen;
    Misc_InitModule(7);
    season->SetCurrentVKALevel(0);
    season->SetEventID(3);
    Played(2, 1);
    // If the three variants are equally likely, the chance of missing a particular one in sixty
    // draws is (2/3)^60, about 3 in 100 billion.
    for (int i = 0; i < 60; ++i) {
        h.UpdateTvText();
        seen.insert(h.mTvText.c_str());
    }
    // These are bare keys because the string table set up for the fixture has no texts for them.
    EXPECT_EQ(seen, (std::set<std::string>{"UI_TvTextAmateurWin_0", "UI_TvTextAmateurWin_1",
                                           "UI_TvTextAmateurWin_2"}));
    // A level outside 0-2 leaves the television as it was.
    season->SetCurrentVKALevel(5);
    const std::string before = h.mTvText.c_str();
    h.UpdateTvText();
    EXPECT_EQ(std::string(h.mTvText.c_str()), before);
}

TEST_F(TourHubScreens, TheClipPlaysAfterNinetyFramesThenTheGolferReactsUntilTheHubCloses) {
    UIVkaTourApartment& h = gUIVkaTourApartment;
    IZifSubscriberBase* handle = h.Handle();
    // A delay of 2 means two calls that only wait, each returning 2, and a third that plays the
    // clip and returns 1 to end the thread.
    UIVkaTourApartment::sTvClipDelay = 2;
    EXPECT_EQ(UIVkaTourApartment::PlayTvClipThread_func(handle), 2);
    EXPECT_EQ(UIVkaTourApartment::PlayTvClipThread_func(handle), 2);
    EXPECT_FALSE(movie.Has("playTvClip ivkaa"));
    // Set beforehand so that the 0 checked below shows the clip thread clearing it. It would
    // otherwise still hold the stop left by an earlier closing.
    h.mStopAnimations = 1;
    EXPECT_EQ(UIVkaTourApartment::PlayTvClipThread_func(handle), 1) << "the clip thread ends";
    EXPECT_EQ(movie.Count("playTvClip ivkaa"), 1);
    EXPECT_EQ(UIVkaTourApartment::sTvClipDelay, 90) << "90 frames before the next opening's clip";
    EXPECT_EQ(h.mStopAnimations, 0);

    h.mState = ZifScreenSubscriber::kOpen;
    // One waiting call, then the reaction. Unlike the clip thread this one returns 0 afterwards
    // and starts a new count of 15000.
    UIVkaTourApartment::sReactionDelay = 1;
    EXPECT_EQ(UIVkaTourApartment::PlayAnimationThread_func(handle), 2);
    EXPECT_EQ(UIVkaTourApartment::PlayAnimationThread_func(handle), 0)
        << "a reaction, and the thread goes on";
    EXPECT_EQ(UIVkaTourApartment::sReactionDelay, 15000);
    // Closing is what ends the reaction thread: it returns 1 and raises the stop flag instead of
    // counting further.
    h.mState = ZifScreenSubscriber::kClosing;
    EXPECT_EQ(UIVkaTourApartment::PlayAnimationThread_func(handle), 1);
    EXPECT_EQ(h.mStopAnimations, 1);
    // Both delays are static and outlast the test, so they are set to fixed values here rather
    // than left wherever the counting stopped.
    UIVkaTourApartment::sTvClipDelay = 90;
    UIVkaTourApartment::sReactionDelay = 1500;
}

TEST_F(TourHubScreens, EachReactionCellHasItsOwnClip) {
    std::set<std::string> clips;
    for (int32_t gender = 0; gender < 2; ++gender)
        for (bool win : {false, true})
            for (int32_t k = 0; k < 3; ++k) {
                const std::string c = UIVkaTourApartment::ReactionClip(k, win, gender);
                // A bank stores a clip name in 16 bytes, so 15 characters leave room for the
                // terminator.
                EXPECT_LE(c.size(), 15u) << c;
                EXPECT_NE(c.find(win ? "PLrx+" : "PLrx-"), std::string::npos) << c;
                clips.insert(c);
            }
    // Two genders, two results and three variants make 12 names. A name used for two cells would
    // make the set smaller.
    EXPECT_EQ(clips.size(), 12u);
}

// The sample disc's banks hold every clip the hub can ask for, each cell's in the bank of its gender and
// with a movement of its own, and the greeting in both.
TEST_F(TourHubScreens, TheSampleBanksHoldEveryReactionAndTheLevelStartClip) {
    // Splits a bank into clip names and their bytes. The clip count is a little-endian word at
    // byte 8, the names lie 16 bytes apart from the name table's start, and the offsets begin at
    // byte 32 and are relative to that table.
    auto clipsOf = [](const fev::Bytes& bank) {
        std::map<std::string, fev::Bytes> out;
        const uint32_t n = uint32_t(bank[8]) | uint32_t(bank[9]) << 8 | uint32_t(bank[10]) << 16 | uint32_t(bank[11]) << 24;
        const uint32_t names = fev::BankNameTableStart(n);
        auto word = [&](uint32_t at) {
            return uint32_t(bank[at]) | uint32_t(bank[at + 1]) << 8 | uint32_t(bank[at + 2]) << 16 | uint32_t(bank[at + 3]) << 24;
        };
        for (uint32_t i = 0; i < n; ++i) {
            const char* name = reinterpret_cast<const char*>(bank.data() + names + 16 * i);
            // A clip ends where the next offset begins, so n clips need n + 1 offsets. Clip 0 runs
            // from word(32) to word(36), both counted from the name table.
            const uint32_t from = names + word(32 + 4 * i), to = names + word(32 + 4 * (i + 1));
            // A name that fills all 16 bytes has no terminator, so the length is limited to 16.
            out[std::string(name, strnlen(name, 16))] = fev::Bytes(bank.begin() + from, bank.begin() + to);
        }
        return out;
    };
    // The array index is the gender used in the loop below, so the order of the two banks matters.
    const std::map<std::string, fev::Bytes> banks[2] = {clipsOf(fev::SampleBank(false)), clipsOf(fev::SampleBank(true))};
    std::set<std::string> movements[2];  // each clip's bytes
    for (int32_t gender = 0; gender < 2; ++gender) {
        for (bool win : {false, true})
            for (int32_t k = 0; k < 3; ++k) {
                const std::string c = UIVkaTourApartment::ReactionClip(k, win, gender);
                const auto it = banks[gender].find(c);
                // This has to stop the test, because the next line reads through the iterator.
                ASSERT_NE(it, banks[gender].end()) << c << " is missing from bank " << gender;
                movements[gender].insert(std::string(it->second.begin(), it->second.end()));
            }
        // Two results times three variants. Two clips with identical bytes would collapse into one
        // entry and leave 5.
        EXPECT_EQ(movements[gender].size(), 6u) << "bank " << gender;
        EXPECT_TRUE(banks[gender].count(UIVkaTourApartment::kLevelStartClip)) << "bank " << gender;
    }
}

TEST_F(TourHubScreens, TheHubOpensAtOnceWithoutACreatedGolferToWaitFor) {
    UIVkaTourApartment& h = gUIVkaTourApartment;
    season->SetCurrentVKALevel(1);
    season->SetEventID(3);
    h.Show();
    EXPECT_EQ(h.mLevel, 1);
    EXPECT_EQ(h.mState & ZifScreenSubscriber::kClosed, 0u);
    EXPECT_TRUE(movie.Has("game_StreamSlot SlotCS"));
    movie.Clear();
    h.HandleInput(kTriangle);
    EXPECT_TRUE(movie.Has("game_ReleaseSlot SlotCS"));
    EXPECT_TRUE(movie.Has("gotoAndPlay iMainMenu show"));
    // The hub raises the stop flag as it is left, which is how its animation threads learn to
    // finish.
    EXPECT_EQ(h.mStopAnimations, 1);
}

// The course card shows the last event's course: the driver's course code is looked up in the course
// table, and the card's picture is the course picture with "_credits" before its extension. A course the
// table does not hold leaves the card empty (the slot is still streamed) with a diagnostic.
TEST_F(TourHubScreens, TheCourseCardShowsTheLastEventsCoursePicture) {
    UIVkaTourApartment& h = gUIVkaTourApartment;
    season->SetCurrentVKALevel(1);
    season->SetEventID(3);
    course::CourseRecord other = Course("ASHB", "Other Course"), played = Course("C000", "Course Zero");
    other.shot = "shot_ashb.tga";
    played.shot = "shot_c000.tga";
    // The wanted course is loaded second on purpose. An index of 1 can only come from matching the
    // code, whereas 0 could also be a default.
    LoadCourses({other, played}, {});
    h.Show();
    EXPECT_EQ(h.mCourse, 1);
    EXPECT_TRUE(movie.Has("game_AddToSlot SlotCS,shot_c000_credits.tga"));
    EXPECT_TRUE(movie.Has("game_loadMovie /MMnu/MMnu/courseBack/courseStub,shot_c000_credits.tga"));
    h.HandleInput(kTriangle);

    // Without the played course the lookup has nothing to match, and mCourse becomes -1 instead of
    // falling back to the first course.
    LoadCourses({other}, {});
    movie.Clear();
    diag_.clear();
    h.Show();
    EXPECT_EQ(h.mCourse, -1);
    EXPECT_TRUE(movie.Has("game_StreamSlot SlotCS"));
    // Has looks for a given line, but here no line of either kind may exist, whatever its
    // arguments. Each recorded line is therefore checked for not starting with the call's name.
    for (const std::string& line : movie.lines) {
        EXPECT_EQ(line.rfind("game_AddToSlot", 0), std::string::npos) << line;
        EXPECT_EQ(line.rfind("game_loadMovie", 0), std::string::npos) << line;
    }
    EXPECT_TRUE(diag_.contains("has no picture")) << ::testing::PrintToString(diag_.lines());
    h.HandleInput(kTriangle);

    // The suffix goes in front of the last dot, so "a.b.tga" becomes "a.b_credits.tga", and a name
    // without a dot gets it at the end. An empty or null name is refused and leaves an empty
    // string in the output.
    const struct {
        const char* shot;
        const char* picture;  // nullptr: refused
    } cases[] = {{"shot_ashb.tga", "shot_ashb_credits.tga"},
                 {"shot_ashb", "shot_ashb_credits"},
                 {"a.b.tga", "a.b_credits.tga"},
                 {"", nullptr},
                 {nullptr, nullptr}};
    for (const auto& c : cases) {
        char out[64];
        const bool made = UIVkaTourApartment::CreditsPicture(c.shot, out);
        EXPECT_EQ(made, c.picture != nullptr) << (c.shot ? c.shot : "(none)");
        EXPECT_STREQ(out, c.picture != nullptr ? c.picture : "") << (c.shot ? c.shot : "(none)");
    }
    // The longest picture name that fits (63 characters), and one character more.
    const std::string fits = "shot_" + std::string(46, 'x');
    char out[64];
    EXPECT_TRUE(UIVkaTourApartment::CreditsPicture((fits + ".tga").c_str(), out));
    EXPECT_EQ(std::string(out), fits + "_credits.tga");
    EXPECT_FALSE(UIVkaTourApartment::CreditsPicture((fits + "x.tga").c_str(), out));
    EXPECT_STREQ(out, "");
}

TEST_F(TourHubScreens, TheHubWaitsForTheCreatedGolferThenItsClubsOnlyOncePerStreamedGolfer) {
    UIVkaTourApartment& h = gUIVkaTourApartment;
    FE_sCharRenderMgr* viewer = FE_CharRenderMgr_Create();
    ASSERT_NE(viewer, nullptr);
    // A requested model that is not ready is what gives the hub something to wait for. The test
    // then plays the loader's part by changing the ready flag and mClubsLoaded itself.
    viewer->slot.requestedModel = 23;
    viewer->slot.ready = 0;
    viewer->currentSlot = &viewer->slot;
    auto loadingShown = [] { return gUIFMLoading.mShown != 0; };
    auto hubOpened = [] { return (gUIVkaTourApartment.mState & ZifScreenSubscriber::kClosed) == 0; };
    // The grouping flag is global and the hub switches it off while waiting, so its earlier value
    // is kept for the end of the test.
    const uint8_t grouping = sbGroupingEnabled;
    sbGroupingEnabled = 1;
    h.mClubsLoaded = 0;
    // The golfer still loading: the loading screen, grouping off until the wait ends.
    h.Show();
    EXPECT_TRUE(loadingShown());
    EXPECT_FALSE(hubOpened());
    EXPECT_EQ(sbGroupingEnabled, 0);
    EXPECT_EQ(bSaveGroupingState, 1);
    // A return of 0 keeps the wait thread going. No load has been requested either, since the
    // clubs come only after the golfer.
    EXPECT_EQ(h.FrontLoadCharacterWaitThreadVKA(), 0) << "waits while the golfer loads";
    EXPECT_EQ(h.mLoadRequested, 0);
    // The loading screen is fully put away between the steps. Otherwise the next check of mShown
    // could pass on what the previous Show left behind.
    gUIFMLoading.Hide();
    gUIFMLoading.mSequence.ClearSequence();
    gUIFMLoading.mState = ZifScreenSubscriber::kClosed;
    // The golfer in, its clubs not yet: the loading screen again, for the clubs.
    viewer->slot.ready = 1;
    h.Show();
    EXPECT_TRUE(loadingShown());
    EXPECT_FALSE(hubOpened());
    gUIFMLoading.Hide();
    gUIFMLoading.mSequence.ClearSequence();
    gUIFMLoading.mState = ZifScreenSubscriber::kClosed;
    // Both in: the hub opens at once, the golfer placed for the room.
    h.mClubsLoaded = 1;
    h.Show();
    EXPECT_FALSE(loadingShown());
    EXPECT_TRUE(hubOpened());
    EXPECT_FLOAT_EQ(FE_golferPosition[0], -1.2f);
    // Streaming another golfer asks for the clubs again, in the hub and in the golfer editor.
    gUIFaceMold.mEquippedClubsLoaded = 1;
    // Both club flags were set to 1 beforehand, so the zeros below can only come from this call. A
    // flag left at 1 would let the hub open without waiting for the new golfer's clubs.
    FE_ClearGolferLoadingBytes();
    EXPECT_EQ(h.mClubsLoaded, 0);
    EXPECT_EQ(gUIFaceMold.mEquippedClubsLoaded, 0);
    sbGroupingEnabled = grouping;
    // The hub moved the golfer to suit its room. The position is global, so it is cleared before
    // the viewer is deleted.
    FE_golferPosition[0] = FE_golferPosition[1] = FE_golferPosition[2] = 0.0f;
    FE_CharRenderMgr_Delete();
}

// ---- objectives and tour wins -----------------------------------------------------------------------------

TEST_F(TourHubScreens, ObjectiveRowsByLevelWithTheirProgressAndCompletion) {
    UIVkaTourObjectives& o = gUIVkaTourObjectives;
    season->SetCurrentVKALevel(0);
    // Objective 1 holds the number 3, which fills the %d of its text. Its "%%" also comes out as a
    // single percent sign, so the text really passes through formatting.
    season->SetDataForVKAObjective(1, 3);
    season->SetDataForVKAObjective(2, 9);
    season->CompleteVKAObjective(2);
    o.mLevel = 0;
    DiagCapture diag;
    EXPECT_EQ(o.UpdateObjectives(1, nullptr), 2);
    EXPECT_TRUE(movie.Has("setObjectiveText ivkao 0 Win 3 events (100%)"));
    // A text asking for more than the one number is shown as it stands.
    EXPECT_TRUE(movie.Has("setObjectiveText ivkao 1 Beat %s by %d"));
    // Only the number is available as an argument. Formatting the %s would treat 9 as a string
    // pointer, so the text is left alone and its key reported.
    EXPECT_TRUE(diag.contains("UI_VkaObjective2"));
    EXPECT_TRUE(movie.Has("setObjectiveText ivkao 2 Plain goal"));
    EXPECT_TRUE(movie.Has("setObjectiveComplete ivkao 0 1")) << "1: not complete";
    EXPECT_TRUE(movie.Has("setObjectiveComplete ivkao 1 0")) << "0: complete";
    EXPECT_TRUE(movie.Has("setObjectiveComplete ivkao 2 1"));

    // Champion level without the points race: the movie keeps its last two texts.
    movie.Clear();
    season->SetCurrentVKALevel(2);
    season->SetVantuCupEnabled(0);
    // The objective's number and its text key do not match here: the value stored for 256 appears
    // in the text UI_VkaObjective8.
    season->SetDataForVKAObjective(256, 40);
    o.mLevel = 2;
    o.UpdateObjectives(1, nullptr);
    EXPECT_TRUE(movie.Has("setObjectiveText ivkao 0 Earn 40 points"));
    // The count proves what a search for single lines cannot: nothing was sent for the other two
    // texts, although their completions were.
    EXPECT_EQ(movie.lines.size(), 4u) << "one text, three completions";
    movie.Clear();
    season->SetVantuCupEnabled(1);
    o.UpdateObjectives(1, nullptr);
    EXPECT_TRUE(movie.Has("setObjectiveText ivkao 1 Reach the playoffs"));
    EXPECT_TRUE(movie.Has("setObjectiveText ivkao 2 Win the cup"));
}

TEST_F(TourHubScreens, StatisticsAndLeaderboardAreReachedOnlyFromLevelOneAndAfterAnEvent) {
    UIVkaTourObjectives& o = gUIVkaTourObjectives;
    UIVkaTournament_TourWins& w = gUIVkaTournament_TourWins;
    // Level 0: SQUARE on the objectives and CROSS on the tour wins do nothing.
    o.mLevel = 0;
    // HandleInput is called without opening the screen, so the state is set by hand. Finding it
    // still open afterwards shows that the button led nowhere.
    o.mState = ZifScreenSubscriber::kOpen;
    o.HandleInput(kSquare);
    EXPECT_EQ(o.mState, ZifScreenSubscriber::kOpen);
    w.mLevel = 0;
    w.mState = ZifScreenSubscriber::kOpen;
    w.HandleInput(kCross);
    EXPECT_EQ(w.mState, ZifScreenSubscriber::kOpen);
    // Level 1 before any event: the confirm popup instead.
    o.mLevel = 1;
    o.HandleInput(kSquare);
    EXPECT_STREQ(UIMemCardConfirmPopup::sMessage, Locale_GetString("UI_VKASChk"));
    // A screen's depth rises when it opens, and tear-down sets it to 0, so 0 here means the
    // statistics were never shown.
    EXPECT_EQ(gUIVkaTourStats_Player.mDepth, 0);
    UIMemCardConfirmPopup::sMessage[0] = 0;
    w.mLevel = 1;
    w.mState = ZifScreenSubscriber::kOpen;
    w.HandleInput(kCross);
    EXPECT_STREQ(UIMemCardConfirmPopup::sMessage, Locale_GetString("UI_VKALdChk"));
    EXPECT_EQ(gUIVkaTourLeaderboard.mDepth, 0);
}

TEST_F(TourHubScreens, TourWinsListTheLevelsEventsWithTheLevelOneEventsAtTheChampionLevel) {
    EXPECT_EQ(UIVkaTournament_TourWins::ListedEventCount(0), 2);
    EXPECT_EQ(UIVkaTournament_TourWins::ListedEventCount(1), 2);
    ASSERT_EQ(UIVkaTournament_TourWins::ListedEventCount(2), 5);
    // The champion level lists its own events 1, 5 and 50 together with 3 and 4 of level 1, merged
    // by event number and not appended.
    const int32_t expected[] = {1, 3, 4, 5, 50};
    for (int32_t row = 0; row < 5; ++row)
        EXPECT_EQ(UIVkaTournament_TourWins::ListedEvent(2, row), expected[row]);
    // Five rows are numbered 0 to 4, so row 5 is the first past the end and gives -1 instead of an
    // event.
    EXPECT_EQ(UIVkaTournament_TourWins::ListedEvent(2, 5), -1);

    UIVkaTournament_TourWins& w = gUIVkaTournament_TourWins;
    w.mLevel = 2;
    std::strcpy(VkaTour_EventData(season, 3)->champName, "Season Champ");
    UIVkaTournament_TourWins::DstMenuItem_vktw item{};
    // The row writer fills a local item, so no list has to be open. Row 1 of the champion level is
    // event 3, and the last argument is kept as the state label.
    w.UpdateItemAndLabel(reinterpret_cast<UIMenuItemBaseDst*>(&item), nullptr, 1, "a");
    EXPECT_STREQ(item.stateLabel, "a");
    EXPECT_STREQ(item.name, "Rookie Three");
    EXPECT_STREQ(item.champion, "Season Champ");
    EXPECT_NE(std::string(item.dates).find(" - "), std::string::npos) << item.dates;
    // Copied into a string because the next call writes into the same item.
    const std::string dates = item.dates;
    // No champion yet: the event's initial champion.
    w.UpdateItemAndLabel(reinterpret_cast<UIMenuItemBaseDst*>(&item), nullptr, 3, "ia");
    EXPECT_STREQ(item.name, "Champ Five");
    EXPECT_STREQ(item.champion, vkaModeDriver.GetInitialChampName(5));
    EXPECT_NE(std::string(item.dates), dates) << "each event its own dates";
}

// ---- statistics -------------------------------------------------------------------------------------------

TEST_F(TourHubScreens, ThePlayerListOpensOnRowFiveAndTheRankingReturnsToTheRankedRow) {
    UIVkaTourStats_Player& p = gUIVkaTourStats_Player;
    UIVkaTourStats_Category& c = gUIVkaTourStats_Category;
    p.Show();
    // The statistic index and the highlighted row are separate values: statistic 4 is ranked by
    // default while the list opens on row 5.
    EXPECT_EQ(gStatIndex, 4);
    EXPECT_EQ(gActiveGolferID, 174);
    EXPECT_EQ(p.mInitialItem, 5) << "row 5, not the statistic index";
    EXPECT_EQ(p.mLevels[0].rememberedSelection, 5);
    EXPECT_EQ(movie.Count("ShowTopText iTbox UI_VKATrStat"), 1);

    // Choosing row 7 ranks statistic row 7.
    p.mState = ZifScreenSubscriber::kOpen;
    // No list movie is loaded, so the cursor gets its row and its items by hand. Thirty elements
    // keep row 7 within the list.
    p.mCursor.mActiveIndex = 7;
    p.mCursor.mItems = &p.mItems;
    p.mItems.vSetNbrElems(30);
    p.HandleInput(kCross);
    EXPECT_EQ(gStatIndex, 7);
    EXPECT_EQ(c.mDepth, 1);
    EXPECT_STREQ(c.mColumnHeaders[0], "Rank");
    EXPECT_STREQ(c.mColumnHeaders[1], "Player Name");
    EXPECT_STREQ(c.mValueHeader, Locale_GetString("UI_CrsDs"));
    EXPECT_STREQ(c.mCountHeader, Locale_GetString("UI_Rnds"));
    EXPECT_EQ(c.mInitialItem, 5);

    // Every ranked golfer has a filled row, the 175th included.
    c.SetMenuItems(gVkaRowSources, UIVkaTourStats_Category::kRows);
    ASSERT_EQ(c.mItems.vGetElemCount(), 175);
    auto* last = reinterpret_cast<UIVkaTourStats_Category::VkaFlashItem*>(c.mItems.GetItem(174));
    // The pointer is read on the following lines, so a missing last row has to stop the test here.
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->row, 174);
    EXPECT_STRNE(last->rank, "");
    EXPECT_STRNE(last->name, "");

    // Back: the player list on the ranked row; the top text is not shown again.
    p.mDepth = 0;
    c.mState = ZifScreenSubscriber::kOpen;
    // The first Show already recorded the top text once. Clearing the log makes the count of 0
    // below refer to the way back alone.
    movie.Clear();
    c.HandleInput(kTriangle);
    EXPECT_EQ(p.mInitialItem, 7);
    EXPECT_EQ(p.mLevels[0].rememberedSelection, 7);
    EXPECT_EQ(movie.Count("ShowTopText iTbox UI_VKATrStat"), 0);
    EXPECT_TRUE(movie.Has("ShowControllerHelpText _root.iTbox vtsp"));
}

// ---- leaderboard ------------------------------------------------------------------------------------------

TEST_F(TourHubScreens, LeaderboardRowsPastTheFieldAreEmpty) {
    VkaTourSim_CurrentTournament_t* t = VkaTour_CurrentTournament(season);
    std::memset(static_cast<void*>(t), 0, sizeof *t);
    t->entrantCount = 3;
    // -1 means that no entrant has won yet. 0 would name the first entrant, and that is what the
    // memset left.
    t->winningEntrant = -1;
    for (int e = 0; e < kVkaMaxEntrants; ++e) t->entrants[e].SetGolferID(e < 3 ? e : kVkaUnusedGolfer);
    UIVkaTourLeaderboard& l = gUIVkaTourLeaderboard;
    UIVkaTourLeaderboard::DstMenuItem_vtlb item{};
    // With three entrants the rows in use are 0 to 2. Row 3 is the first past them, 100 lies well
    // inside the unused part, and 177 is the last of the 178 places.
    for (int32_t row : {3, 100, 177}) {
        item = {};
        // A non-zero value is planted so that the 0 expected below shows the row writer clearing
        // it. An untouched item would already hold 0.
        item.rounds[2] = 9;
        l.UpdateItemAndLabel(reinterpret_cast<UIMenuItemBaseDst*>(&item), nullptr, row, "ia");
        EXPECT_EQ(item.position, 0u) << row;
        EXPECT_STREQ(item.name, "-") << row;
        EXPECT_STREQ(item.winnings, "-") << row;
        EXPECT_EQ(item.rounds[2], 0) << row;
    }
    l.UpdateItemAndLabel(reinterpret_cast<UIMenuItemBaseDst*>(&item), nullptr, 0, "a");
    EXPECT_GE(item.position, 1u);
    EXPECT_STRNE(item.name, "-");
}

TEST_F(TourHubScreens, TheFantasyStandingKeepsTheExchangeSortsOrderOfTiesAndEndsAtTheField) {
    // Equal points: the exchange sort leaves entrants 4 and 2 in that order, a stable sort would not.
    UIVkaTourLeaderboard::FantasyPlace p[] = {{0, 1.0f}, {1, 3.0f}, {2, 1.0f},
                                              {3, 2.0f}, {4, 1.0f}, {5, 2.0f}};
    // Entrants are swapped whenever a later one has more points. From 0 1 2 3 4 5 the first pass
    // gives 1 0 2 3 4 5, the second 1 3 2 0 4 5, and the third 1 3 5 0 4 2. That last swap carries
    // entrant 2 behind 4, while a stable sort would end in 0 2 4.
    VTLB_ExchangeSortByPoints(p, 6);
    const int32_t order[] = {1, 3, 5, 0, 4, 2};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(p[i].entrant, order[i]) << i;

    // The screen: the standing of the field's entrants, one sort for every row of a pass.
    // The points race reads the fantasy season (the first temporary profile's record).
    vkaModeDriver.SetFantasyVantuMode(1);
    ASSERT_TRUE(GMDriverMgr()->IsInFantasyVantuMode());
    VkaTourSim_CurrentTournament_t* t = VkaTour_CurrentTournament(season);
    ASSERT_NE(t, nullptr);
    std::memset(static_cast<void*>(t), 0, sizeof *t);
    t->entrantCount = 178;
    // The 178 entrants share 174 golfers, so entrants 174 to 177 repeat golfers 0 to 3. That fills
    // the field without needing golfer numbers beyond the ranking.
    for (int e = 0; e < kVkaMaxEntrants; ++e) t->entrants[e].SetGolferID(e % 174);
    VkaTourRankingInfo_t* r = VkaTour_RankingInfo(season);
    // Points run from 0 to 6, so the first row must show 6 and the last 0, however the many ties
    // are ordered.
    for (int g = 0; g < 174; ++g) r->points[g] = static_cast<float>(g % 7);
    UIVkaTourLeaderboard& l = gUIVkaTourLeaderboard;
    // The rows read the standing built here, so it has to come after the entrants and points are
    // set. Changing either later needs another call.
    l.BuildFantasyStanding();
    UIVkaTourLeaderboard::DstMenuItem_vtlb item{};
    l.UpdateItemAndLabel(reinterpret_cast<UIMenuItemBaseDst*>(&item), nullptr, 0, "a");
    EXPECT_EQ(item.position, 1u);
    EXPECT_EQ(item.score, 6u);
    EXPECT_STREQ(item.winnings, "-");
    l.UpdateItemAndLabel(reinterpret_cast<UIMenuItemBaseDst*>(&item), nullptr, 177, "ia");
    EXPECT_EQ(item.position, 178u);
    EXPECT_EQ(item.score, 0u);
    // Rows at or past the 178 entrants are empty.
    DiagCapture diag;
    l.UpdateItemAndLabel(reinterpret_cast<UIMenuItemBaseDst*>(&item), nullptr, 178, "ia");
    EXPECT_EQ(item.position, 0u);
    EXPECT_STREQ(item.name, "-");
    EXPECT_TRUE(diag.contains("leaderboard"));
    // CROSS does nothing in the points race.
    l.mLevel = 2;
    l.mState = ZifScreenSubscriber::kOpen;
    l.HandleInput(kCross);
    EXPECT_EQ(l.mState, ZifScreenSubscriber::kOpen);
}

// ---- the hub's movie
// ----------------------------------------------------------------------------------------

class TourHubMovie : public ScreenMovieTest {
protected:
    // These tests load the hub's own movie over the front end's root movie. They read what the
    // movie holds, where the earlier fixture reads recorded calls.
    void SetUp() override {
        ScreenMovieTest::SetUp();
        gUIVkaTourApartment.Init();
        LoadMovies({"ui/fe_root.zfx", "movies/ivkaa.zfx"});
    }
    void TearDown() override {
        gUIVkaTourApartment.Close();
        gUIVkaTourApartment.mState = ZifScreenSubscriber::kClosed;
        ScreenMovieTest::TearDown();
    }
};

TEST_F(TourHubMovie, TheSelectorShowsThreeOrFourEntriesAndThePointerTakesOnlyANearOne) {
    UIVkaTourApartment& h = gUIVkaTourApartment;
    EXPECT_EQ(Number("ivkaa.menu.m3._x"), 0) << "not loaded before the hub opens";
    Open("vkaa");
    // A variable of something not loaded reads as 0, which some checks below also expect. Stopping
    // here unless the entry exists keeps those from passing by accident.
    ASSERT_GT(Number("ivkaa.menu.m3._x"), 0);
    h.mLevel = 0;
    h.mMenuIndex = 2;
    std::strcpy(h.mTvText.GetBuffer(), "News");
    // The screen's fields were written directly, so the movie has to be told to read them again:
    // one call for the room and the number of entries, the other for the lit entry.
    ZifCallFunction("updateApartmentState", nullptr, "ivkaa", 0);
    ZifCallFunction("updateMenuItems", nullptr, "ivkaa", 0);
    ZIF_vUpdate(20);  // the entries' frame actions run
    EXPECT_EQ(Number("ivkaa.menu.m3._visible"), 0) << "three entries at level 0";
    EXPECT_EQ(Number("ivkaa.menu.m2.lit"), 1) << "the chosen entry lit";
    EXPECT_EQ(Number("ivkaa.menu.m0.lit"), 0);
    EXPECT_EQ(Text("ivkaa.room.tv"), "News");
    h.mLevel = 1;
    ZifCallFunction("updateApartmentState", nullptr, "ivkaa", 0);
    EXPECT_EQ(Number("ivkaa.menu.m3._visible"), 1);

    // The pointer on an entry's place takes it; 250 or more from every entry takes nothing; at level 0
    // the fourth entry is never taken.
    float x = 0, y = 0, w = 0, hgt = 0;
    UIGetXYWidthHeight("ivkaa.menu.m1", &x, &y, &w, &hgt, 1);
    ASSERT_GT(w, 0.0f);
    // The selection starts away from the target, so a result of 1 can only come from the pointer.
    h.mMenuIndex = 0;
    h.HandleMouseInput(x, y);
    EXPECT_EQ(h.mMenuIndex, 1);
    h.HandleMouseInput(x, y - 250.0f);
    EXPECT_EQ(h.mMenuIndex, 1) << "250 above the nearest entry";
    h.HandleMouseInput(x, y - 249.0f);
    EXPECT_EQ(h.mMenuIndex, 1) << "still nearest to the same entry";
    UIGetXYWidthHeight("ivkaa.menu.m3", &x, &y, &w, &hgt, 1);
    h.mLevel = 0;
    // The pointer is exactly on the fourth entry's place, but level 0 has only three entries, so
    // the third wins as the nearest. At level 1 the same point takes the fourth.
    h.HandleMouseInput(x, y);
    EXPECT_EQ(h.mMenuIndex, 2) << "the third entry is the nearest of three";
    h.mLevel = 1;
    h.HandleMouseInput(x, y);
    EXPECT_EQ(h.mMenuIndex, 3);
}

TEST_F(TourHubMovie, TheObjectivesMovieShowsEachRowsTextAndTickFromTheScreensCalls) {
    gUIVkaTourObjectives.Init();
    LoadMovies({"movies/ivkao.zfx"});
    Open("vkao");
    ASSERT_GT(Number("ivkao.r2._y"), 0);
    FrontEndMovie* movie = FrontEndMovie_Default();
    // Arguments go to the movie as strings, the row first. Here row 1 gets the text.
    const char* text[2] = {"1", "Win 3 events"};
    movie->CallN("setObjectiveText", "ivkao", 2, text);
    // The flag is inverted: "0" means complete and shows the tick, while "1" hides it. A caller
    // passing a plain completed value would get the opposite picture.
    const char* done[2] = {"1", "0"};
    movie->CallN("setObjectiveComplete", "ivkao", 2, done);
    const char* open[2] = {"2", "1"};
    movie->CallN("setObjectiveComplete", "ivkao", 2, open);
    EXPECT_EQ(Text("ivkao.r1.t"), "Win 3 events");
    EXPECT_EQ(Number("ivkao.r1.done._visible"), 1) << "\"0\" is complete";
    EXPECT_EQ(Number("ivkao.r2.done._visible"), 0);
    // The fixture closes only the hub, so a test that initialises another screen has to close it
    // and mark it closed itself.
    gUIVkaTourObjectives.Close();
    gUIVkaTourObjectives.mState = ZifScreenSubscriber::kClosed;
}

TEST_F(TourHubMovie, TheListScreensLoadTheirRowsWhenTheyOpen) {
    const std::initializer_list<UIMenuBase*> screens = {&gUIVkaTournament_TourWins, &gUIVkaTourLeaderboard,
                                                        &gUIVkaTourStats_Player, &gUIVkaTourStats_Category};
    for (UIMenuBase* s : screens) s->Init();
    LoadMovies({"movies/ivktw.zfx", "movies/ivtlb.zfx", "movies/ivtsp.zfx", "movies/ivtsc.zfx"});
    for (const char* sig : {"vktw", "vtlb", "vtsp", "vtsc"}) {
        SCOPED_TRACE(sig);
        // Builds names such as "ivktw.menu.m7._y". The row's position reads 0 until the screen
        // opens, so the same variable serves for the check before and after.
        const std::string last = std::string("i") + sig + ".menu.m7._y";
        EXPECT_EQ(Number(last), 0) << "not loaded before the screen opens";
        Open(sig);
        EXPECT_GT(Number(last), 0);
    }
    for (UIMenuBase* s : screens) {
        s->Close();
        s->mState = ZifScreenSubscriber::kClosed;
    }
}

}  // namespace
