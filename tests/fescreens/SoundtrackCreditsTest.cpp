// The soundtrack, credits and pointer cursor screens: playlists in the options block, the save and music
// rules on leaving, credit pages from the text table with their tags and styles, page timing on the
// virtual clock and the legal pages; movie calls are recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/GLOBALS.h"
#include "core/Timer.h"
#include "createplayer/FETextureMgr.h"
#include "frontend/FrontEndMovie.h"
#include "frontend/UICredits.h"
#include "frontend/UICursor.h"
#include "frontend/UIMainMenu.h"
#include "frontend/UIQVSportsTunz.h"
#include "platform/host/Clock.h"
#include "platform/os/OS.h"
#include "savegame/SavedGameTask.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/GaudLog.h"
#include "tests/ui/StringTables.h"
#include "tests/uiruntime/UiRuntimeFixture.h"

namespace {

// Calls the handlers of the soundtrack, credits and cursor screens directly and checks what they
// leave in their fields, in gg.options and in the recorded movie lines. The recorder does not act
// on calls, so a credits page never turns by itself here: tests look for the AdvancePage line,
// then write mPage or mLegalShown and call the page-change callback as the movie would. The
// screens are globals, so they are initialised before each fixture test and closed after it. The
// last test needs no screen and reads the sample text files.
class RecordingMovie : public FrontEndMovie {
public:
    // Joins the call into one line, with "-" for a null target and nothing for a null argument, so
    // AdvancePage on icred is kept as "AdvancePage icred".
    void Call(const char* function, const char* target, const char* argument) override {
        lines.push_back(std::string(function) + " " + (target ? target : "-") + (argument ? std::string(" ") + argument : ""));
    }
    void SetFloat(const char*, float) override {}
    void PlayVideo(const char*, uint8_t) override {}
    // Counts whole-line matches since the test began, so the expected counts add up from one step
    // to the next.
    int Count(const std::string& line) const { return static_cast<int>(std::count(lines.begin(), lines.end(), line)); }
    bool Has(const std::string& line) const { return Count(line) > 0; }
    std::vector<std::string> lines;
};

// The movie and the storage record belong to the fixture, while the screens reach them through
// global pointers; TearDown must put the old pointers back before these members are destroyed.
class SmallScreens : public ZifRuntimeTest {
protected:
    void SetUp() override {
        ZifRuntimeTest::SetUp();
        saved_ = gFrontEndMovie;
        gFrontEndMovie = &movie;
        savedMemCardMgr_ = gMemCardMgr;
        MemCardMgr_Reset(&record_, "test");
        gMemCardMgr = &record_;
        // The tests switch tracks in the shared options block, so each starts again from the
        // defaults.
        GLOBALS_SetDefaultOptions(&gg.options);
        std::string longLine(300, 'x');
        // A page's first character is its style, "\n" separates its lines and a leading tag such
        // as <T> picks a line's label. Pages 17 and 18 are plain titles without a style character.
        // Page 5 has no key at all, which the missing key test needs.
        uitest::KeepStringTable(0, {{"UI_Credits_0", "2<T>Producer\n<X>Someone Else\n<S>Studio\nThe last line"},
                                    {"UI_Credits_1", "xIntro\n" + longLine + "\nend"},
                                    {"UI_Credits_16", "0Legal"},
                                    {"UI_Credits_17", "Licences"},
                                    {"UI_Credits_18", "Fonts"}});
        uitest::UseLanguage(0);
        gUICredits.Init();
        gUIQVSportsTunz.Init();
        TI_vInitModule();
        TI_vStartCounter(0);
    }
    void TearDown() override {
        gUICredits.Close();
        gUIQVSportsTunz.Close();
        SavedGameTask::ResetMachine();
        gMemCardMgr = savedMemCardMgr_;
        gFrontEndMovie = saved_;
        ZifRuntimeTest::TearDown();
    }
    // Fetches one credit line as the movie would get it. The "unchanged" texts and the index of -1
    // show afterwards which fields the screen wrote and which it left alone.
    static UICredits::DstMenuItem_cred Line(int32_t page, int32_t index) {
        gUICredits.mPage = page;
        UICredits::DstMenuItem_cred line{"unchanged", -1, "unchanged", };
        gUICredits.UpdateItemAndLabel(reinterpret_cast<UIMenuItemBaseDst*>(&line), nullptr, index, "pl");
        return line;
    }

    RecordingMovie movie;
    FrontEndMovie* saved_ = nullptr;
    MemCardMgr record_;
    MemCardMgr* savedMemCardMgr_ = nullptr;
};

// ---- credits ----

TEST_F(SmallScreens, CreditLinesTakeTheirTagsAndThePagesStyle) {
    struct Case {
        int32_t page, index;
        const char* label;
        const char* text;
    };
    // A label is a letter and a style. Page 0 starts with '2', so its <T> line gets T2 and lines
    // without a known tag get L2, while the <S> line gets S1 in spite of the page's style. A line
    // past the end still gets a label, with empty text.
    const Case cases[] = {
        {0, 0, "T2", "Producer"},       // a title tag on a style-2 page
        {0, 1, "L2", "Someone Else"},   // an unknown tag: hidden, the page's label
        {0, 2, "S1", "Studio"},
        {0, 3, "L2", "The last line"},  // no separator after it: whole
        {0, 4, "L2", ""},               // past the last line
        {1, 0, "L1", "Intro"},          // style character 'x' is style 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.page) + "/" + std::to_string(c.index));
        const UICredits::DstMenuItem_cred line = Line(c.page, c.index);
        EXPECT_EQ(line.index, c.index);
        EXPECT_STREQ(line.label, c.label);
        EXPECT_STREQ(line.text, c.text);
    }
    // The last case was on page 1, whose 'x' is no digit and counts as style 1.
    EXPECT_EQ(gUICredits.mStyle, 1);
    // A line longer than the shared buffer shows its first 255 characters.
    EXPECT_EQ(std::strlen(Line(1, 1).text), 255u);
    // The long line is cut for display alone: the next line is still found after all 300
    // characters.
    EXPECT_STREQ(Line(1, 2).text, "end");
}

TEST_F(SmallScreens, AMissingCreditKeyAndTheTitlePagesFillNoLine) {
    // Page 5 has no key, while 17 and 18 have one but hold just a title. In each case there is no
    // page text and the line keeps what it held.
    for (int32_t page : {5, 17, 18}) {
        SCOPED_TRACE(page);
        const UICredits::DstMenuItem_cred line = Line(page, 0);
        EXPECT_EQ(gUICredits.mPageText, nullptr);
        EXPECT_STREQ(line.text, "unchanged");
        EXPECT_STREQ(line.label, "unchanged");
    }
}

TEST_F(SmallScreens, CreditPagesTurnAfterFiveSecondsOnlyWhenTheMovieIsReady) {
    // Must come before Show, which takes the page's start time from this clock.
    Clock_Set(0);
    gUICredits.Show();
    EXPECT_EQ(gUICredits.mPage, 0);
    EXPECT_EQ(gUICredits.mPageReady, 1);
    const OSTime second = OS_TIMER_CLOCK;
    Clock_Step(4 * second);
    gUICredits.TimerUpdate();
    EXPECT_FALSE(movie.Has("AdvancePage icred"));
    // Brings the page to exactly five seconds, which is enough to turn it.
    Clock_Step(second);
    gUICredits.TimerUpdate();
    EXPECT_EQ(movie.Count("AdvancePage icred"), 1);
    // Not ready ("fd" 0): the page stays and the five seconds start again.
    gUICredits.mPageReady = 0;
    // Long enough for a turn, so the ready flag alone holds the page back.
    Clock_Step(5 * second);
    const uint64_t before = gUICredits.mPageStart;
    gUICredits.TimerUpdate();
    EXPECT_EQ(movie.Count("AdvancePage icred"), 1);
    EXPECT_GT(gUICredits.mPageStart, before);
    // Left on page 0 does nothing, not even restart the time.
    gUICredits.mPageReady = 1;
    // Moves the clock on, so that a restart of the time by the left button would show as a changed
    // start.
    Clock_Step(second);
    const uint64_t kept = gUICredits.mPageStart;
    gUICredits.HandleInput(1);
    EXPECT_FALSE(movie.Has("RetractPage icred"));
    EXPECT_EQ(gUICredits.mPageStart, kept);
    // Down holds the page; 0x200 jumps to the legal pages.
    gUICredits.HandleInput(4);
    EXPECT_GT(gUICredits.mPageStart, kept);
    gUICredits.HandleInput(0x200);
    // The jump sets page 16 and asks the movie for a turn, so the movie's next page is 17, the
    // first one with the legal panel.
    EXPECT_EQ(gUICredits.mPage, 16);
    // One turn came from the timer and one from the jump.
    EXPECT_EQ(movie.Count("AdvancePage icred"), 2);
}

TEST_F(SmallScreens, TheLegalPagesAndTheLastPage) {
    gUICredits.mReturnToMainMenu = 1;
    // Zeroed so that the 1 found at the end can come only from this run of the credits.
    gUIMainMenu.mRestart = 0;
    gUICredits.Show();
    // The recorder reports nothing back, so the test sets by hand whether the panel is up.
    gUICredits.mLegalShown = 1;
    gUICredits.mPage = 16;
    UICredits::NotifyChangePage_func(&gUICredits);
    EXPECT_TRUE(movie.Has("HideLegalStuff icred"));
    gUICredits.mLegalShown = 0;
    gUICredits.mPage = 17;
    UICredits::NotifyChangePage_func(&gUICredits);
    EXPECT_TRUE(movie.Has("ShowLegalStuff icred"));
    EXPECT_STREQ(gUICredits.mPageTitle, "Licences");
    gUICredits.mLegalShown = 1;
    gUICredits.mPage = 18;
    UICredits::NotifyChangePage_func(&gUICredits);
    // The panel is already up on page 18, so the count stays at one and the title alone changes.
    EXPECT_EQ(movie.Count("ShowLegalStuff icred"), 1);
    EXPECT_STREQ(gUICredits.mPageTitle, "Fonts");
    // Page 30 ends the credits and, opened from the main menu, restarts its menus.
    gUICredits.mPage = 30;
    UICredits::NotifyChangePage_func(&gUICredits);
    EXPECT_EQ(gUICredits.mDepth, 0);
    EXPECT_EQ(gUIMainMenu.mRestart, 1);
    EXPECT_TRUE(movie.Has("StartMenus /mmnu/mmnu"));
    // The request to return is used once, so a later opening from elsewhere does not restart the
    // main menu.
    EXPECT_EQ(gUICredits.mReturnToMainMenu, 0);
}

// ---- the cursor ----

TEST_F(SmallScreens, TheCursorScreenPassesEveryButtonOn) {
    for (int32_t button : {1, 2, 4, 8, 0x10, 0x100, 0x200, 0x800, 0x1000}) EXPECT_EQ(gUICursor.HandleInput(button), 1);
}

// ---- soundtrack ----

TEST_F(SmallScreens, PlaylistsWrapBothWays) {
    gUIQVSportsTunz.Show();
    // Left and right change the playlist on this row and switch a track on the others, so the
    // steps below depend on it.
    ASSERT_EQ(gUIQVSportsTunz.mPlaylistRowSelected, 1);
    struct Step {
        int32_t button, playlist;
    };
    // Right goes 0, 1, 2 and back to 0; left goes from 0 to 2, 1 and 0.
    for (const Step& s : {Step{2, 1}, Step{2, 2}, Step{2, 0}, Step{1, 2}, Step{1, 1}, Step{1, 0}})
        EXPECT_EQ((gUIQVSportsTunz.HandleInput(s.button), gUIQVSportsTunz.mPlaylist), s.playlist);
    EXPECT_EQ(movie.Count("UpdateModeText itunz"), 6);
}

TEST_F(SmallScreens, LeavingSavesOnlyAfterASwitchAndTheLastSwitchDecidesTheMusic) {
    struct Case {
        int32_t playlist;  // where the last switch is made
        bool restarts;
    };
    // Switching a track in playlist 0 restarts the music on leaving; the same switch in playlist 1
    // or 2 does not, though each of them is saved.
    for (const Case& c : {Case{1, false}, Case{2, false}, Case{0, true}}) {
        SCOPED_TRACE(c.playlist);
        // The track must be on, so that the one switch below turns it off.
        gg.options.soundtrack[c.playlist][0] = 1;
        gUIQVSportsTunz.Show();
        // Show starts at playlist 0, so this many presses of right reach the wanted one.
        for (int32_t p = 0; p < c.playlist; ++p) gUIQVSportsTunz.HandleInput(2);
        gUIQVSportsTunz.HandleInput(4);  // down to the track rows
        EXPECT_EQ(gUIQVSportsTunz.mPlaylistRowSelected, 0);
        // Cleared so that the action found below was started by leaving the screen.
        gMemCardMgr->m_eAction = 0;
        GaudLog gaud;
        gUIQVSportsTunz.HandleInput(2);  // track 0 off
        EXPECT_EQ(gg.options.soundtrack[c.playlist][0], 0);
        gUIQVSportsTunz.HandleInput(0x10);
        EXPECT_EQ(gMemCardMgr->m_eAction, UIQVSportsTunz::kSaveOptionsAction);
        EXPECT_EQ(gaud.Count("Gaud_RestartMusic"), c.restarts ? 1 : 0);
        gg.options.soundtrack[c.playlist][0] = 1;
        SavedGameTask::ResetMachine();
        MemCardMgr_Reset(&record_, "test");
        // The last press left the cursor on the track rows, where the next case's right presses
        // would switch tracks.
        gUIQVSportsTunz.mPlaylistRowSelected = 1;
    }
    // Nothing switched, a track previewed: no save, the music restarts.
    gUIQVSportsTunz.Show();
    gMemCardMgr->m_eAction = 0;
    GaudLog gaud;
    // Previewing a track does not count as a change to the options, but it does disturb the music,
    // so leaving restarts it.
    gUIQVSportsTunz.HandleInput(0x400);
    gUIQVSportsTunz.HandleInput(0x10);
    EXPECT_EQ(gMemCardMgr->m_eAction, 0);
    EXPECT_EQ(gaud.Count("Gaud_RestartMusic"), 1);
}

TEST_F(SmallScreens, ThePointerAboveTheListPicksThePlaylistRowAndTheTickButtonFocusesIt) {
    gUIQVSportsTunz.Show();
    gUIQVSportsTunz.HandleInput(4);
    ASSERT_EQ(gUIQVSportsTunz.mPlaylistRowSelected, 0);
    // At y 100 the pointer is above the track list and picks the playlist row; at y 200 below it
    // is on the list.
    gUIQVSportsTunz.HandleMouseInput(200.0f, 100.0f);
    EXPECT_EQ(gUIQVSportsTunz.mPlaylistRowSelected, 1);
    EXPECT_TRUE(movie.Has("HighlightMode itunz"));
    gUIQVSportsTunz.HandleInput(0x800);
    EXPECT_TRUE(gUIQVSportsTunz.CurrentMenuItemHasAllFocus());
    gUIQVSportsTunz.SetCurrentMenuItemGetsAllFocus(false);
    gUIQVSportsTunz.HandleMouseInput(200.0f, 200.0f);
    EXPECT_EQ(gUIQVSportsTunz.mPlaylistRowSelected, 0);
    EXPECT_TRUE(movie.Has("UnHighlightMode itunz"));
    // Off the playlist row the tick button switches the track like right.
    const uint8_t before = gg.options.soundtrack[0][0];
    gUIQVSportsTunz.HandleInput(0x800);
    EXPECT_NE(gg.options.soundtrack[0][0], before);
    EXPECT_EQ(gUIQVSportsTunz.mChanged, 1);
}

TEST_F(SmallScreens, AFailedOptionsSaveReopensTheScreenWithTheChangePending) {
    UIQVSportsTunz::QVSportsTunzMemcardCB(0);
    EXPECT_EQ(gUIQVSportsTunz.mDepth, 0);
    UIQVSportsTunz::QVSportsTunzMemcardCB(-1);
    EXPECT_EQ(gUIQVSportsTunz.mDepth, 1);
    // The change is marked as pending again, so leaving the reopened screen tries the save once
    // more. A result of 0 leaves the screen closed.
    EXPECT_EQ(gUIQVSportsTunz.mChanged, 1);
    EXPECT_EQ(gUIQVSportsTunz.mPlaylist, 0);
}

TEST_F(SmallScreens, TrackRowsPastTheLoadedTracksAreEmptyAndNamesStayInTheirRecords) {
    // The track table and its count are globals, so both are kept here and put back at the end.
    const int32_t keptCount = QVTunzMgr.trackCount;
    uint8_t kept[sizeof QVTunzInfo];
    std::memcpy(kept, QVTunzInfo, sizeof kept);
    std::memset(QVTunzInfo, 0, sizeof QVTunzInfo);
    // Copies the 11 letters without an end; the zeros written above end the name. Each record is
    // 32 bytes, so track 1 starts at byte 32 and track 2 at 64.
    std::memcpy(QVTunzInfo, "First Track", 11);
    std::memset(QVTunzInfo + 32, 'n', 32);  // no end inside its 32 bytes
    // Follows the name that has no end, so a read running past its 32 bytes would pick up z's and
    // fail the comparison below.
    std::memset(QVTunzInfo + 64, 'z', 32);
    QVTunzMgr.trackCount = 2;
    gUIQVSportsTunz.mPlaylistRowSelected = 0;
    // Track 0 stays on and track 1 goes off, so the two rows must show different states.
    gg.options.soundtrack[0][1] = 0;
    DiagCapture diag;
    UIQVSportsTunz::DstMenuItem_tunz row{};
    auto load = [&](int32_t index) {
        gUIQVSportsTunz.UpdateItemAndLabel(reinterpret_cast<UIMenuItemBaseDst*>(&row), nullptr, index, "a");
    };
    load(0);
    EXPECT_STREQ(row.name, "First Track");
    EXPECT_STREQ(row.label, "a");
    EXPECT_EQ(row.on, 1);
    load(1);
    EXPECT_EQ(std::string(row.name), std::string(32, 'n'));
    EXPECT_EQ(row.on, 0);
    EXPECT_TRUE(diag.contains("inside its 32 bytes"));
    load(22);
    EXPECT_STREQ(row.name, "");
    // While the playlist row holds the highlight, a track row asked for with "a" is given "ia"
    // instead.
    gUIQVSportsTunz.mPlaylistRowSelected = 1;
    load(0);
    EXPECT_STREQ(row.label, "ia");
    // The EXPECT checks do not end the test on a failure, so these two lines are reached and later
    // tests find the table as it was.
    std::memcpy(QVTunzInfo, kept, sizeof kept);
    QVTunzMgr.trackCount = keptCount;
}

}  // namespace

namespace {

// The sample disc's credits: thirty pages in each language, and the legal page names the libraries the
// program is built with.
TEST(SampleCredits, EveryLanguageHasThirtyPagesAndTheLegalPageNamesTheLibraries) {
    for (const char* file : {"en.txt", "fr.txt", "de.txt", "es.txt"}) {
        SCOPED_TRACE(file);
        const std::vector<text::StringEntry> entries = uitest::SampleStrings(file);
        auto text = [&](const std::string& key) -> std::string {
            for (const text::StringEntry& e : entries)
                if (e.key == key) return e.text;
            // A missing key gives an empty text, so the checks below catch a missing entry as well
            // as an empty one.
            return "";
        };
        // Pages 0 to 29 must have text, since reaching page 30 ends the credits.
        for (int page = 0; page < 30; ++page) EXPECT_FALSE(text("UI_Credits_" + std::to_string(page)).empty()) << page;
        const std::string legal = text("UI_Credits_16");
        for (const char* library : {"zlib", "FreeType", "FFmpeg", "LGPL", "SDL2", "libpng", "DejaVu", "GoogleTest"})
            EXPECT_NE(legal.find(library), std::string::npos) << library;
        // The screen splits a page at line breaks and shows at most 255 characters of a line, so a
        // legal page without breaks would be cut short.
        EXPECT_NE(legal.find('\n'), std::string::npos) << "lines, not one text";
        for (const char* key : {"LOC_HELP_hole", "LOC_HELP_crac", "LOC_HELP_tnzPLst", "UI_Hole18", "UI_Rndm18"})
            EXPECT_FALSE(text(key).empty()) << key;
    }
}

}  // namespace
