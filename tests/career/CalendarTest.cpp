// The calendar: the query back-ends by kind, the calendar screen's grid, windows, moves, pointer, launch and
// season advance, the bracket screen and the music banner, against a recording front-end movie.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "career/GameModeDriverRTE.h"
#include "frontend/Calendar.h"
#include "frontend/UIBracketedTier.h"
#include "frontend/UICalendar.h"
#include "frontend/UIChiron.h"
#include "frontend/UIVkaTourApartment.h"
#include "frontend/UIVkaTourObjectives.h"
#include "core/GLOBALS.h"
#include "game/GolferStats.h"
#include "platform/os/OS.h"
#include "savegame/MemCardDialogs.h"
#include "tests/career/TourFixture.h"
#include "tests/display/DisplayFixture.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/FrontEndMovieLog.h"
#include "ui/UI_ComponentManager.h"
#include "uiruntime/ZIF.h"

namespace {

// Takes year, month, day, unlike CalDate_SetMDY, which starts with the month.
CalDate Day(int year, int month, int day) { return tour::CalDay(year, month, day); }
// Builds the clip path of a grid cell, column before row and both from 0: Cell(4, 2) is
// iCalendar.clipCalendar.cell_4_2.
std::string Cell(int column, int row) {
    return "iCalendar.clipCalendar.cell_" + std::to_string(column) + "_" + std::to_string(row);
}

// The screens, the user manager and gCalendarState are globals that outlive a test, so this
// fixture sets the fields its tests depend on beforehand and forces the screens shut afterwards.
// The movie log is a member, so every test starts with a new one.
class Calendar : public TourTest {
protected:
    void SetUp() override {
        TourTest::SetUp();
        DisplaySetUpOnce();
        ZIF_vInitModule();
        USERMgr()->GetUserInfo(0)->mValid = 1;
        USERMgr()->SetCurrentPlayer(0);
        gCalendarState = {};
        UICalendar& c = gUICalendar;
        c.m_vantuFantasy = 0;
        c.m_launching = 0;
        c.m_canPlay = 0;
        // 2 means the pointer is on no arrow; 0 is the right arrow. With 2, CROSS acts on the day
        // under the cursor instead of changing the month.
        c.m_pointerTarget = 2;
        c.m_openedFromMainMenu = 0;
        c.m_returnToHub = 0;
    }
    void TearDown() override {
        // These tests run no frames to finish an opening or closing, so the pending sequence is
        // dropped and the state forced to closed; otherwise the next test would begin with a
        // half-open screen. The casts give the braced list one element type.
        for (ZifScreenSubscriber* s : {static_cast<ZifScreenSubscriber*>(&gUICalendar),
                                       static_cast<ZifScreenSubscriber*>(&gUIBracketedTier),
                                       static_cast<ZifScreenSubscriber*>(&gUIMemCardMenuPopup)}) {
            s->mSequence.ClearSequence();
            s->mState = ZifScreenSubscriber::kClosed;
        }
        ZIF_vCloseModule();
        USERMgr()->GetUserInfo(0)->mValid = 0;
        // The entry pointer and its count are cleared together, so the count cannot outlast the
        // table it describes.
        GameModeDriverRTE::m_RTEs.calendar = nullptr;
        GameModeDriverRTE::m_RTEs.m_numCalendarEntries = 0;
        TourTest::TearDown();
    }
    // The tour calendar on the small tour (event 1: 10-13 March of every season), season 0.
    void TourCalendar() {
        // Sets the driver and kind directly instead of calling Show, so a test can go straight to
        // Refresh, MoveDate or HandleInput with no opening sequence. Today is the first day of
        // event 1. gCalendarState is left alone; tests of the back-ends fill it themselves.
        Install(SmallTour(4));
        season->SetEventID(1);
        UICalendar& c = gUICalendar;
        c.m_driver = &vkaModeDriver;
        c.m_calendarKind = UICalendar::kTour;
        c.m_todayDate = Day(2008, 3, 10);
    }
    FrontEndMovieLog movie;
};

// ---- the back-ends -------------------------------------------------------------------------------------

TEST_F(Calendar, PlacesTakeTheirOrdinalSuffix) {
    // The last digit picks the suffix unless the last two are 11, 12 or 13: 21 gives 21st but 111
    // gives 111th. Place 0 must write an empty text, which the "x" put in the buffer beforehand
    // makes visible.
    const struct {
        int32_t place;
        const char* text;
    } rows[] = {{0, ""},    {1, "1st"},   {2, "2nd"},   {3, "3rd"},   {4, "4th"},     {11, "11th"},
                {12, "12th"}, {13, "13th"}, {21, "21st"}, {22, "22nd"}, {111, "111th"}, {102, "102nd"}};
    for (const auto& r : rows) {
        char text[16] = "x";
        Calendar_FormatPlace(r.place, text, sizeof text);
        EXPECT_STREQ(text, r.text) << r.place;
    }
}

TEST_F(Calendar, AZeroStateHasNoMonthBoundsAndOnlyOtherMonthOrSeasonPopups) {
    TourCalendar();
    gCalendarState = {};
    for (int32_t kind = 0; kind < kCalendarKinds; ++kind) {
        EXPECT_FALSE(Calendar_CallAtEarliest(kind)) << kind;
        EXPECT_FALSE(Calendar_CallAtLatest(kind)) << kind;
    }
    for (CalDate d : {CalDate(0), Day(2008, 3, 10), Day(2009, 3, 10)}) {
        // Either answer will do for each date; what counts is that a state with no shown month or
        // season yields no event popup.
        const int32_t type = Calendar_CallGetPopupType(kCalendarTour, d);
        EXPECT_TRUE(type == kCalPopupOtherMonth || type == kCalPopupOtherSeason) << d << " " << type;
    }
}

TEST_F(Calendar, AKindOutsideTheTablesAndTheMissingOnlineEventInfoAnswerDefaults) {
    DiagCapture diag;
    // The marker values show whether a refused call writes to its outputs: the text must still be
    // "keep" and the state 7 after all the kinds have been tried.
    char text[16] = "keep";
    int32_t state = 7, mark = 7;
    for (int32_t kind : {-1, 3, 99}) {
        EXPECT_FALSE(Calendar_CallAtEarliest(kind));
        EXPECT_FALSE(Calendar_CallIsSimulationNecessary(kind));
        EXPECT_EQ(Calendar_CallFillCell(kind, text, sizeof text, Day(2008, 3, 10), &state, &mark), -1);
        EXPECT_EQ(Calendar_CallGetVal(kind, 0), -1);
        EXPECT_EQ(Calendar_CallGetPopupType(kind, 1), -1);
        EXPECT_STREQ(Calendar_CallGetEventName(kind, 1), "");
        EXPECT_EQ(Calendar_CallGetEventInfo(kind, 1), nullptr);
        Calendar_CallPlay(kind);
    }
    EXPECT_STREQ(text, "keep");
    EXPECT_EQ(state, 7);
    EXPECT_TRUE(diag.contains("kind 99"));
    // Emptied so that the next message can come from the online kind alone. That kind is inside
    // the tables, yet it has no event information and answers -1 for the popup type.
    diag.clear();
    EXPECT_EQ(Calendar_CallGetEventInfo(kCalendarOnline, 1), nullptr);
    EXPECT_TRUE(diag.contains("no event information"));
    EXPECT_EQ(Calendar_CallGetPopupType(kCalendarOnline, 1), -1);
}

TEST_F(Calendar, TourCellsMarkTodayAndTheEventsLastDayCarriesItsIcon) {
    TourCalendar();
    // The back-ends read today and the shown month from gCalendarState, not from the screen, so
    // both are filled in by hand here.
    gCalendarState.kind = kCalendarTour;
    gCalendarState.today = Day(2008, 3, 10);
    gCalendarState.shownMonth = 3;
    gCalendarState.shownYear = 2008;
    char text[32];
    // Neither -9 is a value the calls below should give, so a mark of 0 proves that it was written
    // for an empty day as well.
    int32_t state = -9, mark = -9;
    // No event, another season, another month.
    for (CalDate d : {Day(2008, 3, 20), Day(2009, 3, 10)}) {
        EXPECT_EQ(Calendar_CallFillCell(kCalendarTour, text, sizeof text, d, &state, &mark), -1);
        EXPECT_EQ(mark, 0);
        EXPECT_STREQ(text, "");
    }
    // Today is the selected event's first day: "start", mark 1, state 4 (a day of the selected event).
    EXPECT_EQ(Calendar_CallFillCell(kCalendarTour, text, sizeof text, Day(2008, 3, 10), &state, &mark), -1);
    EXPECT_EQ(mark, 1);
    EXPECT_EQ(state, 4);
    EXPECT_STREQ(text, "LOC_CAL_START");
    // The last day returns the event's icon.
    EXPECT_EQ(Calendar_CallFillCell(kCalendarTour, text, sizeof text, Day(2008, 3, 13), &state, &mark),
              GM_VkaTour_GetTextureID(1));
    // The event runs from 10 to 13 March: its first day, being today, has mark 1 and no icon, and
    // its last has mark 4 and the icon.
    EXPECT_EQ(mark, 4);
    // Line 1 names today's event; with the season complete it says so.
    Calendar_CallGetLine(kCalendarTour, 1, text, sizeof text);
    EXPECT_STRNE(text, "LOC_CAL_NOEVENT");
    // The event of 10 March is still there, but a finished season takes precedence over its name.
    gCalendarState.seasonComplete = 1;
    Calendar_CallGetLine(kCalendarTour, 1, text, sizeof text);
    EXPECT_STREQ(text, "LOC_CAL_SEASONCOMP");
}

// ---- the screen: grid and windows ------------------------------------------------------------------------

TEST_F(Calendar, GridCellsFollowTheWeekdaysAndOtherMonthsDaysAreGhosts) {
    const struct {
        CalDate date;
        int column, row;
    } rows[] = {
        {Day(2008, 6, 1), 0, 0},    // a 1st on a Sunday
        {Day(2008, 8, 31), 0, 5},   // 31 days from a Friday reach row 5
        {Day(2009, 5, 31), 0, 5},   // likewise
        {Day(2008, 3, 10), 1, 2},
        {Day(1981, 11, 30), 1, 4},
    };
    // The column is the weekday with Sunday as 0, and the row is (day - 1 + weekday of the 1st) /
    // 7. For 31 August 2008 the 1st is a Friday, 5, so 30 + 5 = 35 gives row 5, column 0. CellDate
    // must lead back from the cell to the same date.
    for (const auto& r : rows) {
        int32_t column = -1, row = -1;
        UICalendar::CellOf(r.date, &column, &row);
        EXPECT_EQ(column, r.column) << r.date;
        EXPECT_EQ(row, r.row) << r.date;
        EXPECT_EQ(UICalendar::CellDate(CalDate_GetMonth(r.date), CalDate_GetYear(r.date), r.column, r.row), r.date);
    }
    // The online kind lays the grid out and marks nothing: November 1981 (the base driver's initial day,
    // the 30th; the 1st is a Sunday).
    static GameModeDriver plain;
    UICalendar& c = gUICalendar;
    // The driver is static because the global screen keeps its address after the test has
    // returned.
    c.m_driver = &plain;
    c.m_calendarKind = UICalendar::kOnline;
    c.Refresh();
    EXPECT_EQ(c.m_cursorDate, Day(1981, 11, 30));
    // A day of the shown month plays "off", the cursor's day "on", and a day of another month
    // "ghost". The grid runs on to its last cell, (6, 5), which is place 42 counted from 1
    // November and so 12 December.
    EXPECT_TRUE(movie.Has("gotoAndPlay " + Cell(0, 0) + " off"));
    EXPECT_TRUE(movie.Has("gotoAndPlay " + Cell(1, 4) + " on"));
    EXPECT_TRUE(movie.Has("gotoAndPlay " + Cell(2, 4) + " ghost")) << "1 December";
    EXPECT_TRUE(movie.Has("gotoAndPlay " + Cell(6, 5) + " ghost"));
    EXPECT_EQ(movie.Value(Cell(2, 4) + ".txtDay"), "1");
    // The search text also matches game_loadMovie, so this rules out an icon in any cell.
    for (const std::string& l : movie.lines) EXPECT_EQ(l.find("loadMovie"), std::string::npos) << l;
    // Month keys count from 0, so November is UI_Month10. The day fields count from 1 but their
    // keys from 0, which pairs txtDay7 with UI_DayOfWeek6.
    EXPECT_EQ(movie.Value("iCalendar.txtCurMonth"), "UI_Month10");
    EXPECT_EQ(movie.Value("iCalendar.clipCalendar.txtDay7"), "UI_DayOfWeek6");
    EXPECT_EQ(movie.Value("iCalendar.txtCurDate"), "UI_NoEvt") << "no event: the date gives way";
    EXPECT_EQ(c.m_canPlay, 0);
}

TEST_F(Calendar, TheFantasySeasonKeepsToAugustAndSeptember2008) {
    TourCalendar();
    UICalendar& c = gUICalendar;
    c.m_vantuFantasy = 1;
    // Refresh brings a cursor outside the window to its last day, even though August is nearer to
    // 10 March. MoveDate behaves differently: a step that would leave the window is refused and
    // the cursor stays where it was.
    c.Refresh();
    EXPECT_EQ(c.m_cursorDate, Day(2008, 9, 30)) << "10 March lies outside";
    c.MoveDate(1);
    EXPECT_EQ(c.m_cursorDate, Day(2008, 9, 30));
    // 31 days back from 30 September is 30 August, still inside. Another 30 would reach 31 July.
    c.MoveDate(-31);
    EXPECT_EQ(c.m_cursorDate, Day(2008, 8, 30));
    c.MoveDate(-30);
    EXPECT_EQ(c.m_cursorDate, Day(2008, 8, 30)) << "31 July is outside";
}

TEST_F(Calendar, TheRealTimeCursorIsClampedToItsWindow) {
    GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_RTE);
    UICalendar& c = gUICalendar;
    c.m_driver = GMDriverMgr()->GetGameModeDriver();
    c.m_calendarKind = UICalendar::kRealTime;
    const struct {
        CalDate from;
        int32_t move;
        CalDate to;
    } rows[] = {{Day(2006, 9, 3), -7, Day(2006, 9, 1)},
                {Day(2007, 9, 28), 7, Day(2007, 9, 1)},
                {Day(2007, 1, 10), 1, Day(2007, 1, 11)}};
    // The real-time kind moves a date that falls outside to a limit instead of refusing the step.
    // 3 September 2006 less 7 days is 27 August, which becomes 1 September 2006; 28 September 2007
    // plus 7 is 5 October, which comes back to 1 September 2007.
    for (const auto& r : rows) {
        c.m_cursorDate = r.from;
        c.MoveDate(r.move);
        EXPECT_EQ(c.m_cursorDate, r.to) << r.from;
    }
    // With no kind there is no season window, but the end of 2037 still holds: two days on would
    // be in 2038, so the cursor stays.
    c.m_cursorDate = Day(2037, 12, 31);
    c.m_calendarKind = UICalendar::kNone;
    c.MoveDate(2);
    EXPECT_EQ(c.m_cursorDate, Day(2037, 12, 31)) << "past the last available day";
}

TEST_F(Calendar, TheTourYearWindowAsksBeforeTheNextSeasonAndAdvancesOnYes) {
    TourCalendar();
    UICalendar& c = gUICalendar;
    c.m_cursorDate = Day(2008, 1, 1);
    c.HandleInput(1);
    EXPECT_EQ(c.m_cursorDate, Day(2008, 1, 1)) << "2007 is before the season";
    c.m_cursorDate = Day(2008, 12, 31);
    // Blanked so that the text found below must come from this key press.
    gUIMemCardMenuPopup.mQuestion = "";
    c.HandleInput(2);
    EXPECT_EQ(c.m_cursorDate, Day(2008, 12, 31)) << "no move while the question is open";
    EXPECT_STREQ(gUIMemCardMenuPopup.mQuestion, "UI_TrnSeasonAdvance");
    // The refused step of one day is kept here and applied after the season has advanced: 31
    // December 2008 plus 1 gives 1 January 2009.
    EXPECT_EQ(c.m_pendingMove, 1);
    EXPECT_EQ(gUIMemCardMenuPopup.mCallbacks[1], &UICalendar::sSeasonAdvance) << "the second choice is yes";
    // The advance waits for the question to close.
    gUIMemCardMenuPopup.mState = ZifScreenSubscriber::kOpen;
    // The thread function is called by hand in place of the sequence. It returns 0 while the popup
    // is open and has changed nothing; once the popup is closed it advances the season, makes the
    // pending move and returns 1.
    EXPECT_EQ(UICalendar::AdvanceCalendarThread_func(c.Handle()), 0);
    EXPECT_EQ(season->GetSeason(), 0);
    gUIMemCardMenuPopup.mState = ZifScreenSubscriber::kClosed;
    EXPECT_EQ(UICalendar::AdvanceCalendarThread_func(c.Handle()), 1);
    EXPECT_EQ(season->GetSeason(), 1);
    EXPECT_EQ(c.m_cursorDate, Day(2009, 1, 1));
    // Any move into 2038 is refused.
    c.m_cursorDate = Day(2037, 12, 28);
    // Season 0 is 2008, so season 29 is 2037, the cursor's own year.
    season->SetSeason(29);
    c.HandleInput(4);
    EXPECT_EQ(c.m_cursorDate, Day(2037, 12, 28));
}

TEST_F(Calendar, ThePointerAtTheGridsRightEdgeTakesTheNextRowsFirstDayInTheSameMonthOnly) {
    // Static for the same reason as above: the screen's pointer to it outlives the test.
    static GameModeDriver plain;
    UICalendar& c = gUICalendar;
    c.m_driver = &plain;
    c.m_calendarKind = UICalendar::kOnline;
    const struct {
        CalDate from;
        CalDate to;
    } rows[] = {{Day(1981, 11, 28), Day(1981, 11, 29)},   // Saturday, row 3: Sunday of row 4
                {Day(1981, 11, 30), Day(1981, 11, 30)}};  // row 4: Sunday 6 December is another month
    for (const auto& r : rows) {
        c.m_cursorDate = r.from;
        c.m_pointerTarget = 2;
        int32_t column = 0, row = 0;
        UICalendar::CellOf(r.from, &column, &row);
        // The grid starts at y 105 with rows 40 high, and the extra 20 aims at the middle of a
        // row: row 3 is y 245 and row 4 is y 285. At x 485 the pointer is at the right edge, past
        // Saturday's cell.
        EXPECT_EQ(c.HandleMouseInput(485.0f, 105.0f + 40.0f * row + 20.0f), 0);
        EXPECT_EQ(c.m_cursorDate, r.to) << r.from;
    }
    // Over the arrows: the target changes and CROSS moves a month.
    c.m_cursorDate = Day(1981, 11, 15);
    // At y 80 the pointer is above the grid, on the right arrow. The labels run against
    // expectation: arrowOff plays while the pointer is on the arrow and arrowOn when it leaves.
    c.HandleMouseInput(470.0f, 80.0f);
    EXPECT_EQ(c.m_pointerTarget, 0);
    EXPECT_TRUE(movie.Has("gotoAndPlay _root.iCalendar.clipCalendar.rightArrow arrowOff"));
    c.HandleInput(256);
    EXPECT_EQ(c.m_cursorDate, Day(1981, 12, 15));
    c.HandleMouseOffScreen();
    EXPECT_EQ(c.m_pointerTarget, 2);
    EXPECT_TRUE(movie.Has("gotoAndPlay _root.iCalendar.clipCalendar.rightArrow arrowOn"));
}

TEST_F(Calendar, CrossTwiceLaunchesOnceUntilTheFocusComesBack) {
    TourCalendar();
    season->SetRound(2);
    UICalendar& c = gUICalendar;
    c.m_cursorDate = Day(2008, 3, 10);  // day 0 while round 2 is under way: the quitting question
    // Refresh would normally work this out; it is set by hand because the cursor was placed
    // without one.
    c.m_canPlay = 1;
    gUIMemCardMenuPopup.mQuestion = "";
    c.HandleInput(256);
    EXPECT_STREQ(gUIMemCardMenuPopup.mQuestion, "UI_TrnQuittingEvent");
    // Asking the question sets m_launching, and while it is set a further press is dropped. 4096
    // is tried as the second press because it launches just as 256 does. RegainFocus, called when
    // the popup hands control back, clears the flag.
    EXPECT_EQ(c.m_launching, 1);
    gUIMemCardMenuPopup.mQuestion = "";
    c.HandleInput(4096);
    EXPECT_STREQ(gUIMemCardMenuPopup.mQuestion, "") << "the second press is ignored";
    c.RegainFocus(ZifSignature("mcmu"));
    EXPECT_EQ(c.m_launching, 0);
    c.m_canPlay = 0;
    c.HandleInput(256);
    EXPECT_EQ(c.m_launching, 0) << "a day that cannot be played does not launch";
}

TEST_F(Calendar, TheWonMarkSitsOnTheLastDayOfAWonEventOnly) {
    TourCalendar();
    // A finish of 1 is a win. The cursor is put on 1 March, outside the event, so the mark cannot
    // depend on where the cursor stands.
    VkaTour_EventData(season, 1)->userFinish = 1;
    UICalendar& c = gUICalendar;
    c.m_cursorDate = Day(2008, 3, 1);
    c.Refresh();
    int won = 0;
    // Counts the icon in the whole log without naming a cell, so a second mark on another day of
    // the event would also be found. The line after it then fixes the place: the 1st is a
    // Saturday, so 12 + 6 = 18 is row 2, column 4.
    for (const std::string& l : movie.lines)
        if (l.find("statIcon,icon_rte101.swf") != std::string::npos) ++won;
    EXPECT_EQ(won, 1);
    EXPECT_TRUE(movie.Has("game_loadMovie " + Cell(4, 2) + ".statIcon,icon_rte101.swf")) << "Thursday 13 March";
}

TEST_F(Calendar, TheLevelPopupShowsOnceAfterTheTourLevelRose) {
    TourCalendar();
    season->SetCurrentVKALevel(1);
    // Despite its name, a value of 1 means that the popup is still due; Show puts it up and sets
    // the field to 0.
    vkaModeDriver.m_levelAdvanceShown = 1;
    UIMemCardConfirmPopup::sMessage[0] = 0;
    gUICalendar.Show();
    EXPECT_STREQ(UIMemCardConfirmPopup::sMessage, "UI_VKALevelAdvanceRookie");
    EXPECT_EQ(vkaModeDriver.m_levelAdvanceShown, 0);
    EXPECT_EQ(gUICalendar.m_calendarKind, UICalendar::kTour);
    EXPECT_TRUE(movie.Has("game_AddToSlot SlotCS,icon_rte048.swf"));
    EXPECT_TRUE(movie.Has("game_AddToSlot SlotCS,icon_rte105.swf"));
    EXPECT_FALSE(movie.Has("game_AddToSlot SlotCS,icon_rte049.swf"));
    EXPECT_TRUE(movie.Has("game_StreamSlot SlotCS"));
    // The screen is forced shut so that the second Show is a full opening, and the message is
    // blanked so that an old one cannot pass for a new one.
    gUICalendar.mSequence.ClearSequence();
    gUICalendar.mState = ZifScreenSubscriber::kClosed;
    UIMemCardConfirmPopup::sMessage[0] = 0;
    gUICalendar.Show();
    EXPECT_STREQ(UIMemCardConfirmPopup::sMessage, "") << "shown once";
}

TEST_F(Calendar, BackGoesToTheHubOrOutOfThePointsRace) {
    TourCalendar();
    UICalendar& c = gUICalendar;
    // The tour calendar after a launch: the created golfer comes back, then the hub.
    c.m_returnToHub = 1;
    c.mState = ZifScreenSubscriber::kOpen;
    // The hub counts as opened once its closed bit is off. No frames run here, so it would not get
    // as far as kOpen.
    auto hubOpened = [] { return (gUIVkaTourApartment.mState & ZifScreenSubscriber::kClosed) == 0; };
    ASSERT_FALSE(hubOpened());
    gg.golfer[0] = 3;
    c.HandleInput(16);
    EXPECT_EQ(gg.golfer[0], 61) << "the created golfer is player 0 again";
    EXPECT_EQ(c.m_returnToHub, 0);
    EXPECT_TRUE(hubOpened());
    EXPECT_TRUE(movie.Has("ReleaseSlot SlotCS") || movie.Has("game_ReleaseSlot SlotCS"));
    // The hub is shut again so that the last check of this test speaks for the points race alone.
    gUIVkaTourApartment.mSequence.ClearSequence();
    gUIVkaTourApartment.mState = ZifScreenSubscriber::kClosed;
    // The points race opened from the main menu: the fantasy mode ends and the menus restart.
    c.mSequence.ClearSequence();
    c.mState = ZifScreenSubscriber::kOpen;
    c.m_vantuFantasy = 1;
    c.m_openedFromMainMenu = 1;
    // The fantasy mode is held both on the screen and in the driver, so both are set; leaving must
    // end it in the driver.
    vkaModeDriver.SetFantasyVantuMode(1);
    c.HandleInput(16);
    EXPECT_EQ(vkaModeDriver.m_fantasyPointsRace, 0);
    EXPECT_EQ(c.m_openedFromMainMenu, 0);
    EXPECT_TRUE(movie.Has("StartMenus /mmnu/mmnu"));
    EXPECT_FALSE(hubOpened()) << "not the hub";
}

TEST_F(Calendar, TheTourPopupRowsArePackedInLanguageTwo) {
    TourCalendar();
    gCalendarState.kind = kCalendarTour;
    gCalendarState.selectedDay = Day(2008, 3, 10);
    gCalendarState.popupType = kCalPopupTourUpcoming;
    char label[96], value[96];
    // A null value means that the value text is not checked. In language 0 a label such as winning
    // score is spread over rows 5 and 6; in language 2 both words share row 4, which frees rows 5
    // and 6 for the purse and the course.
    const struct {
        int32_t language, row;
        const char* label;
        const char* value;
    } rows[] = {
        {0, 1, "", ""},
        {0, 3, "LOC_CALPOP_DEFENDING", ""},
        {0, 5, "LOC_CALPOP_WINNING", ""},
        {0, 6, "LOC_CALPOP_SCORE", "LOC_CAL_NA"},
        {2, 3, "LOC_CALPOP_DEFENDING LOC_CALPOP_CHAMP", nullptr},
        {2, 4, "LOC_CALPOP_WINNING LOC_CALPOP_SCORE", "LOC_CAL_NA"},
        {2, 5, "LOC_CAL_PURSE", nullptr},
        {2, 6, "LOC_CAL_COURSE", nullptr},
    };
    for (const auto& r : rows) {
        currentLanguage = r.language;
        // The marker tells a row that writes an empty text, like row 1, from one that writes
        // nothing, like row 9.
        std::strcpy(label, "untouched");
        std::strcpy(value, "untouched");
        Calendar_CallGetPopupRow(kCalendarTour, r.row, label, sizeof label, value, sizeof value);
        EXPECT_STREQ(label, r.label) << r.language << " " << r.row;
        if (r.value != nullptr) {
            EXPECT_STREQ(value, r.value) << r.language << " " << r.row;
        }
    }
    // The language is global, so it goes back to 0 before the remaining rows are tried.
    currentLanguage = 0;
    Calendar_CallGetPopupRow(kCalendarTour, 2, label, sizeof label, value, sizeof value);
    EXPECT_STREQ(label, "LOC_CAL_DATES");
    EXPECT_NE(std::string(value).find(" - "), std::string::npos) << value;
    std::strcpy(label, "untouched");
    Calendar_CallGetPopupRow(kCalendarTour, 9, label, sizeof label, value, sizeof value);
    EXPECT_STREQ(label, "untouched") << "rows not listed are left alone";
}

TEST_F(Calendar, ALaunchStartsTheEventAndShowsTheLoadingPicture) {
    GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_RTE);
    UICalendar& c = gUICalendar;
    c.m_driver = GMDriverMgr()->GetGameModeDriver();
    c.m_calendarKind = UICalendar::kRealTime;
    c.m_cursorDate = Day(2007, 2, 2);
    c.m_canPlay = 1;
    c.m_openedFromMainMenu = 1;
    c.mState = ZifScreenSubscriber::kOpen;
    // With no question to ask, one press does the whole launch: the cursor's date becomes the
    // driver's selected event and m_launching is already clear again afterwards. m_returnToHub is
    // set and m_openedFromMainMenu cleared, which decides where a later step back leads.
    c.HandleInput(256);
    EXPECT_EQ(c.m_driver->GetSelectedEventDate(), Day(2007, 2, 2));
    EXPECT_EQ(c.m_launching, 0);
    EXPECT_EQ(c.m_returnToHub, 1);
    EXPECT_EQ(c.m_openedFromMainMenu, 0);
    EXPECT_NE(c.mState & ZifScreenSubscriber::kClosing, 0u);
    EXPECT_TRUE(UI_ComponentManager::LoadingScreenIsVisible());
}

// ---- mends ---------------------------------------------------------------------------------------------

TEST_F(Calendar, WithoutADriverNothingIsAskedAndNothingLaunches) {
    GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_NONE);
    CalDate (*saved)() = gCalDateTodayHook;
    // With no driver to give a first day, the cursor has to come from this hook, so a date unlike
    // those of the other tests is used.
    gCalDateTodayHook = [] { return tour::CalDay(2010, 5, 5); };
    UICalendar& c = gUICalendar;
    c.Show();
    EXPECT_EQ(c.m_calendarKind, UICalendar::kNone);
    EXPECT_EQ(c.m_driver, nullptr);
    c.Refresh();
    EXPECT_EQ(c.m_cursorDate, Day(2010, 5, 5));
    EXPECT_EQ(c.m_canPlay, 0);
    DiagCapture diag;
    // Refresh has just cleared this; it is set again so that the press gets as far as looking for
    // a driver.
    c.m_canPlay = 1;
    c.HandleInput(256);
    EXPECT_TRUE(diag.contains("nothing to launch"));
    // Moving still works without a driver, since it needs no more than the cursor's date.
    c.HandleInput(2);
    EXPECT_EQ(c.m_cursorDate, Day(2010, 5, 6));
    gCalDateTodayHook = saved;
}

TEST_F(Calendar, AnEventWhoseCourseCannotBeResolvedShowsBadCourse) {
    TourCalendar();
    UICalendar& c = gUICalendar;
    DiagCapture diag;
    // Starts one day early so that the move lands on the event and refreshes its panel.
    c.m_cursorDate = Day(2008, 3, 9);
    c.MoveDate(1);  // onto 10 March: course "C000" is not in the (empty) course table
    EXPECT_EQ(movie.Value("iCalendar.clipCalendar.txtCrseNameBot"), "BAD CRS");
    EXPECT_EQ(movie.Value("iCalendar.clipCalendar.crseIcon._visible"), "0");
    EXPECT_TRUE(diag.contains("neither an index nor a known id"));
    LoadPlainCourses(1);
    // Goes on to 11 March, which is still in the event, so the same course id is looked up again,
    // this time with a table that holds it.
    c.MoveDate(1);
    EXPECT_EQ(movie.Value("iCalendar.clipCalendar.txtCrseNameBot"), "Course C000");
    EXPECT_EQ(movie.Value("iCalendar.clipCalendar.crseIcon._visible"), "1");
    EXPECT_EQ(movie.Value("iCalendar.clipCalendar.txtCurEventName"), "First Open");
}

// ---- the bracket ----------------------------------------------------------------------------------------

class Bracket : public Calendar {
protected:
    // Fills event 1 and works out the bracket's texts and colours without opening the screen.
    // Rounds is -1 before the first round and 4 when the event is over. Golfer i goes into slot i,
    // so a slot number is also a roster index.
    void SetUpBracket(int32_t rounds, uint16_t bits) {
        Install(SmallTour(4));
        for (int i = 0; i < 16; ++i) {
            saved_[i] = GolferStats::sRoster[i];
            std::snprintf(GolferStats::sRoster[i].lastName, sizeof GolferStats::sRoster[i].lastName, "G%03d", i);
        }
        std::strcpy(GolferStats::sRoster[1].lastName, "Bartholomew Longname");
        VKATourSeason_EventData* e = VkaTour_EventData(season, 1);
        for (int i = 0; i < 16; ++i) e->bracketGolfers[i] = static_cast<int8_t>(i);
        e->bracketBits = bits;
        gUIBracketedTier.m_event = 1;
        gUIBracketedTier.m_roundsPlayed = rounds;
        gUIBracketedTier.UpdateZifTextStrings();
    }
    void TearDown() override {
        // saved_ holds the real roster only once SetUpBracket has run, and it is copied back
        // regardless, so a Bracket test has to call SetUpBracket first.
        for (int i = 0; i < 16; ++i) GolferStats::sRoster[i] = saved_[i];
        Calendar::TearDown();
    }
    GolferData_t saved_[16] = {};
    std::string Colour(int position) const {
        // Positions count from 0 here and from 1 in the movie. The space at the end of the prefix
        // keeps position 0, sent as "1 ", from matching "10 ". If no call was made for the
        // position, the result is "?".
        const std::string prefix = "SetTierPositionColor _root.ibrak " + std::to_string(position + 1) + " ";
        for (const std::string& l : movie.lines)
            if (l.compare(0, prefix.size(), prefix) == 0) return l.substr(prefix.size());
        return "?";
    }
};

TEST_F(Bracket, BeforeTheFirstRoundOnlyTheSixteenNamesShowAllUnplayed) {
    SetUpBracket(-1, 0x8000);
    const UIBracketedTier& b = gUIBracketedTier;
    // The places are 16 + 8 + 4 + 2 = 30 for the four rounds, then the champion at 30 and the
    // event's name at 31.
    for (int p = 0; p < 30; ++p) EXPECT_EQ(Colour(p), "b") << p;
    for (int p = 0; p < 16; ++p) EXPECT_NE(std::string(b.m_positionText[p]), "") << p;
    for (int p = 16; p < 31; ++p) EXPECT_STREQ(b.m_positionText[p], "") << p;
    EXPECT_STREQ(b.m_positionText[31], "First Open");
    EXPECT_EQ(Colour(30), "?") << "the champion gets no colour call";
}

TEST_F(Bracket, AFinishedEventShowsTheChampionAndColoursTheFinalists) {
    SetUpBracket(4, 0xFFFF);
    const UIBracketedTier& b = gUIBracketedTier;
    for (int p = 0; p < 31; ++p) EXPECT_NE(std::string(b.m_positionText[p]), "") << p;
    const std::string finalists = Colour(28) + Colour(29);
    // Which finalist wins is left open; one must be coloured as the winner and the other as the
    // loser.
    EXPECT_TRUE(finalists == "wl" || finalists == "lw") << finalists;
    const int winner = Colour(28) == "w" ? 28 : 29;
    // This compares pointers, not characters: the champion shares the winner's text, seed
    // included.
    EXPECT_EQ(b.m_positionText[30], b.m_positionText[winner]) << "the champion keeps the finalist's text";
}

TEST_F(Bracket, ALongNameKeepsItsSeedWholeInFifteenCharacters) {
    SetUpBracket(-1, 0x8000);
    // Slot 1 holds seed 16.
    EXPECT_STREQ(gUIBracketedTier.m_name_with_seed16[1], "Bartholome (16)");
    EXPECT_STREQ(gUIBracketedTier.m_name_with_seed16[0], "G000 (1)");
}

TEST_F(Bracket, CrossOnADayThatCannotBePlayedDoesNothing) {
    SetUpBracket(0, 0x8000);
    UIBracketedTier& b = gUIBracketedTier;
    b.m_canPlay = 0;
    b.m_fromTourWins = 0;
    b.mState = ZifScreenSubscriber::kOpen;
    // The length of the log is noted so that any call to the movie during the press would show up.
    const size_t before = movie.lines.size();
    EXPECT_EQ(b.HandleInput(256), 0);
    EXPECT_EQ(b.mState, ZifScreenSubscriber::kOpen);
    EXPECT_EQ(movie.lines.size(), before);
    EXPECT_EQ(b.HandleInput(16), 0);
    EXPECT_NE(b.mState & ZifScreenSubscriber::kClosing, 0u) << "TRIANGLE closes";
}

TEST_F(Bracket, CrossFromTheTourWinsGoesBackToThem) {
    SetUpBracket(4, 0xFFFF);
    UIBracketedTier& b = gUIBracketedTier;
    b.m_fromTourWins = 1;
    b.mState = ZifScreenSubscriber::kOpen;
    // The depth must start at 0, or the 1 found below would not prove that this press opened the
    // screen.
    ASSERT_EQ(gUIVkaTournament_TourWins.mDepth, 0);
    b.HandleInput(4096);
    EXPECT_EQ(gUIVkaTournament_TourWins.mDepth, 1) << "the tour wins open";
    EXPECT_NE(b.mState & ZifScreenSubscriber::kClosing, 0u);
    // TearDown does not reach the tour wins screen, so it is put back here.
    gUIVkaTournament_TourWins.mSequence.ClearSequence();
    gUIVkaTournament_TourWins.mState = ZifScreenSubscriber::kClosed;
    gUIVkaTournament_TourWins.mDepth = 0;
    b.m_fromTourWins = 0;
}

// ---- the banner -----------------------------------------------------------------------------------------

TEST_F(Calendar, TheBannerFramesItsLinesAndANewTrackDoesNotRestartItsTimer) {
    UIChiron& ch = gUIChiron;
    const std::string longArtist(200, 'a');
    ch.setStrings(longArtist.c_str(), "Song", "Album");
    // The 200 letters are cut to 127 characters for the line.
    EXPECT_EQ(std::strlen(ch.m_artistLine), 127u);
    EXPECT_STREQ(ch.m_titleLine, " \"Song\"");
    EXPECT_STREQ(ch.m_albumLine, " Album");
    ch.mState = ZifScreenSubscriber::kOpen;
    // An arbitrary marker: Show on an open banner must send the new lines and leave this value as
    // it is.
    ch.m_hideTime = 12345;
    ch.setStrings("B", "Next", "C");
    ch.Show();
    EXPECT_EQ(ch.m_hideTime, 12345u);
    // The double spaces come from the separator plus the space with which each stored line begins.
    EXPECT_TRUE(movie.Has("newSongInfo _root.ichry  B  \"Next\"  C"));
    // The timer: set on the first call, closes once the time base is past it.
    EXPECT_EQ(UIChiron::HideAfterFiveSec_func(ch.Handle(), true, nullptr), kZifSequenceNotFinished);
    // The clock is read again here, after the time was set, so the check allows one second of
    // slack.
    EXPECT_GE(ch.m_hideTime, static_cast<uint64_t>(OSGetTime()) + 5ull * OS_TIMER_CLOCK - OS_TIMER_CLOCK);
    EXPECT_EQ(UIChiron::HideAfterFiveSec_func(ch.Handle(), false, nullptr), kZifSequenceNotFinished);
    // A hide time of 0 is already past, so the banner closes without stepping the clock.
    ch.m_hideTime = 0;
    EXPECT_EQ(UIChiron::HideAfterFiveSec_func(ch.Handle(), false, nullptr), kZifSequenceAtOnce);
    EXPECT_NE(ch.mState & ZifScreenSubscriber::kClosing, 0u);
    ch.mSequence.ClearSequence();
    ch.mState = ZifScreenSubscriber::kClosed;
    EXPECT_EQ(ch.mPriority, 0) << "bound with priority 0";
}

}  // namespace
