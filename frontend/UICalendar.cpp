/*
 * Runs the event calendar: a month grid with a cursor day, a panel about that day's event, and the
 * event's launch. Show picks the calendar kind from the active game mode driver, and that kind
 * with m_cursorDate steers the look-ups that follow. Refresh draws the whole screen; MoveDate
 * changes the day and calls OnDateChange, which ends in UpdateCriteriaStatus and so sets
 * m_canPlay, the condition for a launch. Tour days pass through the questions of VKATourLaunchDay
 * before LaunchIntoGame. Popup answers and the season-advance thread are static functions that
 * reach the screen through gUICalendar.
 */
#include "frontend/UICalendar.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "audio/Gaud.h"
#include "career/GameModeDriver.h"
#include "career/GameModeDriverRTE.h"
#include "career/GameModeDriverVKATour.h"
#include "career/SeasonInfo.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "career/VkaTourFlat.h"
#include "career/VkaTourSim.h"
#include "core/GLOBALS.h"
#include "core/Locale.h"
#include "core/sfstring.h"
#include "createplayer/FEManager.h"
#include "customise/UIFMLoading.h"
#include "createplayer/FEManager.h"
#include "hud/GUI.h"
#include "frontend/UIVkaTourApartment.h"
#include "frontend/UIVkaTourLeaderboard.h"
#include "frontend/FrontEndMovie.h"
#include "frontend/UIBracketedTier.h"
#include "frontend/UIMainMenu.h"
#include "game/CourseTable.h"
#include "platform/base/Diag.h"
#include "savegame/MemCardDialogs.h"
#include "ui/UIHelpers.h"
#include "ui/UIModule.h"
#include "ui/UIPopupDef.h"
#include "ui/UI_ComponentManager.h"
#include "ui/UI_Manager.h"

// The last day MoveDate accepts; zero until the calendar's constructor sets it.
CalDate gLastAvailableDate = 0;

namespace {

constexpr int32_t kUp = 8, kDown = 4, kLeft = 1, kRight = 2, kTriangle = 16, kCross = 256, kSquare = 512,
                  kStart = 4096;
constexpr const char* kGrid = "iCalendar.clipCalendar";
// The movie's arrow labels, lost first and gained second, and the arrows' clips by pointer target.
constexpr const char* highlight_cmd2[2] = {"arrowOn", "arrowOff"};
// Indexed by m_pointerTarget: 0 is the next-month arrow, 1 the previous-month arrow. The value 2
// means no arrow and must be ruled out before indexing.
constexpr const char* flash_cmd[2] = {"_root.iCalendar.clipCalendar.rightArrow", "_root.iCalendar.clipCalendar.leftArrow"};

FrontEndMovie& Movie() { return *gFrontEndMovie; }

// A CalDate is a running day count, so dates are compared as plain numbers and their difference is
// a number of days.
CalDate Date(uint32_t month, uint32_t day, uint32_t year) {
    CalDate d = 0;
    CalDate_SetMDY(&d, month, day, year);
    return d;
}
// Works on its own copy, so the caller's date stays as it was.
CalDate AddDays(CalDate d, int32_t days) { return *CalDate_AddDays(&d, days); }
int32_t Weekday(CalDate d) { return CalDate_GetDayOfWeek(&d); }

// The column comes before the row: column 2, row 1 with "txtDay" gives
// "iCalendar.clipCalendar.cell_2_1.txtDay".
void CellPath(char* out, size_t size, int32_t column, int32_t row, const char* member = nullptr) {
    if (member != nullptr)
        std::snprintf(out, size, "%s.cell_%d_%d.%s", kGrid, static_cast<int>(column), static_cast<int>(row), member);
    else
        std::snprintf(out, size, "%s.cell_%d_%d", kGrid, static_cast<int>(column), static_cast<int>(row));
}

// Makes the holder visible as well as loading into it, because RefreshGrid hides all holders of a
// cell first. Icon 49 loads "icon_rte049.swf".
void LoadIcon(int32_t column, int32_t row, const char* holder, int32_t icon) {
    char path[96];
    CellPath(path, sizeof path, column, row, holder);
    char visible[112];
    std::snprintf(visible, sizeof visible, "%s._visible", path);
    Movie().SetInt(visible, 1);
    char argument[160];
    std::snprintf(argument, sizeof argument, "%s,icon_rte%03d.swf", path, static_cast<int>(icon));
    Movie().Command("game_loadMovie", argument);
}
void LoadLogo(int32_t column, int32_t row, const char* logo) {
    char path[96];
    CellPath(path, sizeof path, column, row, "iconHolderSmall");
    char visible[112];
    std::snprintf(visible, sizeof visible, "%s._visible", path);
    Movie().SetInt(visible, 1);
    char argument[160];
    std::snprintf(argument, sizeof argument, "%s,%s", path, logo != nullptr ? logo : "");
    Movie().Command("game_loadMovie", argument);
}

// The answer of the level-advance popup: the calendar's help line again.
void RedisplayCalendarButtonCallouts() { Movie().Call("ShowControllerHelpText", "_root.iTbox", "vtsp"); }

SeasonInfo* Season0() { return VkaTour_Season(0); }
// Without a season this answers 0, the same as the first season; the round and event look-ups
// below fall back to 0 too.
int32_t SeasonNumber() {
    SeasonInfo* s = Season0();
    return s != nullptr ? s->GetSeason() : 0;
}
int32_t SeasonRound() {
    SeasonInfo* s = Season0();
    return s != nullptr ? s->GetRound() : 0;
}
int32_t SeasonEvent() {
    SeasonInfo* s = Season0();
    return s != nullptr ? s->GetEventID() : 0;
}
// The current day of the tour: the season's current event's start plus its round.
CalDate TourCurrentDay() { return AddDays(vkaModeDriver.GetStartDate(SeasonEvent(), SeasonNumber()), SeasonRound()); }

}  // namespace

UICalendar::UICalendar() {
    gLastAvailableDate = 50406;
    gCalendarVariables[0] = ValueType{"rf", &m_refresh, kZifVarInt32, &UICalendar::NotifyRefresh_func, {}, 1};
    gCalendarVariables[1] = ValueType{"fvantu", &m_vantuFantasy, kZifVarBool, {}, {}, 1};
}

void UICalendar::Init() {
    mStaticTable = gCalendarVariables;
    // Must match the number of entries the constructor filled in.
    mStaticCount = 2;
    ZifScreenSubscriber::Init();
    m_launching = 0;
    m_openedFromMainMenu = 0;
    m_pointerTarget = 2;
}

// ---- look-ups -------------------------------------------------------------------------------------------

void UICalendar::ChooseKind() {
    // The real-time interface is asked for first, so it wins if a driver should answer to both.
    // The real-time and tour kinds are set here only with a driver present, which later code
    // relies on when it uses m_driver without a check.
    m_driver = GMDriverMgr()->GetGameModeDriver();
    void* out = nullptr;
    if (m_driver != nullptr && m_driver->QueryInterface(GM_DRIVER_RTE, out)) m_calendarKind = kRealTime;
    else if (m_driver != nullptr && m_driver->QueryInterface(GM_DRIVER_TOUR, out)) m_calendarKind = kTour;
    else m_calendarKind = kNone;
}

bool UICalendar::EventOn(CalDate date, int32_t* event, int32_t* day) const {
    *event = -1;
    *day = 0;
    // `day` is the day within the event, counted from 0; it doubles as the round when the course
    // is looked up.
    if (m_calendarKind == kTour) return vkaModeDriver.GetEventByDate(date, event, day);
    if (m_calendarKind == kRealTime) return GM_RealtimeMode_GetEventByDate(date, event, day);
    return false;
}

// The drivers may name a course by table index or by id. A value inside the index range is taken
// as an index, anything else is looked up as an id. An unknown id gives a negative result, which
// callers must test before using it.
int32_t UICalendar::ResolveCourse(int32_t value) {
    if (value >= 0 && value < CourseTable::numCourses()) return value;
    const int32_t index = CourseTable::getCourseIndex(static_cast<uint32_t>(value));
    if (index < 0) Diag_Printf("calendar: course value %d is neither an index nor a known id\n", static_cast<int>(value));
    return index;
}

int32_t UICalendar::CourseOfEventDay(int32_t event, int32_t day) const {
    int32_t value = 0;
    if (m_calendarKind == kTour) {
        value = static_cast<int32_t>(
            vkaModeDriver.GetCourseByEventSeasonRound(vkaModeDriver.GetEventInfo(event), SeasonNumber(), day));
    } else if (m_calendarKind == kRealTime) {
        // The real-time mode answers for its selected event, so asking for a course changes that
        // selection even though this method is const.
        GM_RealtimeMode_SelectEvent(event);
        value = GM_RealtimeMode_GetCurrentCourse();
    }
    return ResolveCourse(value);
}

CalDate UICalendar::FantasyClamp(CalDate date) const {
    if (m_vantuFantasy == 0) return date;
    // Both ends belong to the allowed range. A date outside it on either side, even one before
    // August, becomes 30 September 2008.
    if (date < Date(8, 1, 2008) || date > Date(9, 30, 2008)) return Date(9, 30, 2008);
    return date;
}

// Weekdays count from 1, so the grid starts Weekday(first) - 1 days before the first of the month.
// If the first has weekday 6, cell (0, 0) lies five days earlier and the first itself lands in
// column 5 of row 0. Cells before and after the month get dates of its neighbours.
CalDate UICalendar::CellDate(uint32_t month, uint32_t year, int32_t column, int32_t row) {
    const CalDate first = Date(month, 1, year);
    return AddDays(first, -(Weekday(first) - 1) + row * 7 + column);
}

// The inverse of CellDate for days of the date's own month. If the first has weekday 6, the 10th
// has weekday 1: column 0, row (6 + 10 - 2) / 7 = 2.
void UICalendar::CellOf(CalDate date, int32_t* column, int32_t* row) {
    const CalDate first = Date(CalDate_GetMonth(date), 1, CalDate_GetYear(date));
    *column = Weekday(date) - 1;
    *row = (Weekday(first) + static_cast<int32_t>(CalDate_GetDay(date)) - 2) / 7;
}

// ---- opening and closing --------------------------------------------------------------------------------

void UICalendar::Show() {
    // Read before anything else because FantasyClamp depends on it further down.
    m_vantuFantasy = GMDriverMgr()->IsInFantasyVantuMode() ? 1 : 0;
    ZifScreenSubscriber::Show();
    Movie().Call("ShowTopText", "_root.iTbox", "UI_Calndr");
    ChooseKind();
    if (m_calendarKind == kTour && vkaModeDriver.m_levelAdvanceShown != 0) {
        // Cleared at once so the level message appears a single time.
        vkaModeDriver.m_levelAdvanceShown = 0;
        SeasonInfo* season = USERMgr()->GetCurrentUserInfo() != nullptr
                                 ? USERMgr()->GetCurrentUserInfo()->GetSeasonInfo()
                                 : nullptr;
        const int32_t level = season != nullptr ? season->GetCurrentVKALevel() : 0;
        // Levels 1 and 2 have a message; for any other level no popup opens.
        const char* key = level == 1 ? "UI_VKALevelAdvanceRookie" : level == 2 ? "UI_VKALevelAdvanceChampion" : nullptr;
        if (key != nullptr) {
            gUIMemCardConfirmPopup.ShowConfirmPopup(key, &RedisplayCalendarButtonCallouts, 1, 0);
        }
    }
    // "Today" is the driver's own calendar day, held inside the fantasy range where that applies;
    // the system date is used only when there is no usable driver.
    m_todayDate = m_driver != nullptr && m_calendarKind != kNone ? FantasyClamp(m_driver->UI_GetCalendarInitialDate())
                                                                  : CalDate_GetToday();
    // Queues the event icons and the logos of the real courses in one slot and then streams that
    // slot as a whole. Hide releases it by the same name, so the two must agree.
    char text[64];
    for (int32_t icon = 1; icon <= 48; ++icon) {
        std::snprintf(text, sizeof text, "SlotCS,icon_rte%03d.swf", static_cast<int>(icon));
        Movie().Command("game_AddToSlot", text);
    }
    for (int32_t icon = 100; icon <= 105; ++icon) {
        std::snprintf(text, sizeof text, "SlotCS,icon_rte%03d.swf", static_cast<int>(icon));
        Movie().Command("game_AddToSlot", text);
    }
    for (int32_t course = 0; course < CourseTable::numRealCourses(); ++course) {
        const char* logo = CourseTable::getCourseLogo(course);
        std::snprintf(text, sizeof text, "SlotCS,%s", logo != nullptr ? logo : "");
        Movie().Command("game_AddToSlot", text);
    }
    Movie().Command("game_StreamSlot", "SlotCS");
    m_launching = 0;
    m_pointerTarget = 2;
}

void UICalendar::BuildCustomOpenScreenSequence() {
    mSequence.AddToSequence(Handle(), &UICalendar::ShowVantu_func, nullptr);
}

// Runs as a step of the opening sequence and finishes immediately, so it does not hold the
// sequence up.
TZifSequenceStatus UICalendar::ShowVantu_func(IZifSubscriberBase*, bool, void*) {
    if (gUICalendar.m_calendarKind == kTour) Movie().Call("show_vantu", "_root.iCalendar");
    return kZifSequenceAtOnce;
}

void UICalendar::Hide() {
    Movie().Command("game_ReleaseSlot", "SlotCS");
    ZifScreenSubscriber::Hide();
    Movie().Call("HideTopText", "iTbox");
    // The help line is cleared here for the normal tour only; the fantasy mode and the real-time
    // calendar leave it as it is.
    if (m_vantuFantasy == 0 && m_calendarKind == kTour) Movie().Call("ClearHelpText", "_root.iTbox", "");
}

void UICalendar::LooseFocus(uint32_t) { GhostScreen(); }
void UICalendar::RegainFocus(uint32_t) {
    UnGhostScreen();
    // Lets the player launch again after a question popup was answered without starting the event.
    m_launching = 0;
}

// ---- the display ----------------------------------------------------------------------------------------

void UICalendar::NotifyRefresh_func(IZifSubscriber*) { gUICalendar.Refresh(); }

void UICalendar::MonthTexts() {
    const uint32_t month = CalDate_GetMonth(m_cursorDate), year = CalDate_GetYear(m_cursorDate);
    // Months count from 1 and the indexed strings from 0, so January asks for index 0.
    const char* name = Locale_GetStringIndexed("UI_Month0", static_cast<int32_t>(month) - 1);
    Movie().SetText("iCalendar.txtCurMonth", name);
    Movie().SetText("iCalendar.clipCalendar.txtMonth", name);
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(year));
    Movie().SetText("iCalendar.txtCurYear", text);
    Movie().SetText("iCalendar.clipCalendar.txtYear", text);
}

void UICalendar::SeasonLine() {
    const CalDate initial = m_driver != nullptr && m_calendarKind != kNone ? m_driver->UI_GetCalendarInitialDate()
                                                                            : CalDate_GetToday();
    char* line = gTemporaryStringBuffer_UIHelpers;
    // The string is copied into the shared temporary buffer because the substitutions edit it in
    // place. The buffer belongs to all UI helpers, so the line must be handed to the movie before
    // anything else writes there.
    _sfstrcpy(nullptr, 0, line, Locale_GetString("UI_VkaYearOfYear"), kUITemporaryStringBufferSize);
    // Calendar year 2008 is year 1 of 30.
    Locale_SubstToken(line, kUITemporaryStringBufferSize, "<y1>", "%d",
                      static_cast<int>(CalDate_GetYear(initial)) - 2007);
    Locale_SubstToken(line, kUITemporaryStringBufferSize, "<y2>", "%d", 30);
    Movie().Call("UpdateCalYearOfYearDate", "_root.iCalendar", line);
}

void UICalendar::Refresh() {
    // The cursor has to be set before the grid is drawn, since RefreshGrid compares each cell with
    // it.
    m_cursorDate = m_driver != nullptr && m_calendarKind != kNone ? FantasyClamp(m_driver->UI_GetCalendarInitialDate())
                                                                   : CalDate_GetToday();
    MonthTexts();
    char path[64];
    for (int32_t i = 0; i < 7; ++i) {
        std::snprintf(path, sizeof path, "%s.txtDay%d", kGrid, static_cast<int>(i + 1));
        Movie().SetText(path, Locale_GetStringIndexed("UI_DayOfWeek0", i));
    }
    if (m_calendarKind != kNone) RefreshGrid(CalDate_GetMonth(m_cursorDate), CalDate_GetYear(m_cursorDate));
    OnDateChange();
    // Repeats the mark RefreshGrid has set, and is what sets it when there is no calendar kind and
    // the grid was skipped.
    PlayCell(m_cursorDate, "on");
    SeasonLine();
}

// Tour days before the start of the current event are greyed, and all days once the season is
// finished. The days already played of the current event are not.
bool UICalendar::TourGhost(CalDate date) const {
    if (m_calendarKind != kTour) return false;
    if (vkaModeDriver.IsFinishedCurrentSeason()) return true;
    return date < vkaModeDriver.GetStartDate(SeasonEvent(), SeasonNumber());
}

void UICalendar::RefreshGrid(uint32_t month, uint32_t year) {
    // Both dates stay 0 outside the tour; the tour branch below is the one place that uses them.
    const CalDate currentDay = m_calendarKind == kTour ? TourCurrentDay() : 0;
    const CalDate currentStart =
        m_calendarKind == kTour ? vkaModeDriver.GetStartDate(SeasonEvent(), SeasonNumber()) : 0;
    char path[96], text[16];
    // Six rows are needed because a month of 31 days starting in the last column takes 6 + 31 = 37
    // cells, more than five rows hold.
    for (int32_t row = 0; row < 6; ++row) {
        for (int32_t column = 0; column < 7; ++column) {
            const CalDate date = CellDate(month, year, column, row);
            // Clears what the previously shown month left in the cell; the branches below show
            // again what this date needs.
            for (const char* member : {"statIcon", "iconHolder", "iconHolderSmall"}) {
                char visible[112];
                CellPath(path, sizeof path, column, row, member);
                std::snprintf(visible, sizeof visible, "%s._visible", path);
                Movie().SetInt(visible, 0);
            }
            CellPath(path, sizeof path, column, row, "txtDay");
            std::snprintf(text, sizeof text, "%d", static_cast<int>(CalDate_GetDay(date)));
            Movie().SetText(path, text);
            CellPath(path, sizeof path, column, row);
            // The order matters: a day of a neighbouring month is greyed even if it is the cursor
            // date, and the cursor beats the tour's own greying.
            const bool inMonth = CalDate_GetMonth(date) == month;
            if (!inMonth) Movie().Call("gotoAndPlay", path, "ghost");
            else if (date == m_cursorDate) Movie().Call("gotoAndPlay", path, "on");
            else Movie().Call("gotoAndPlay", path, TourGhost(date) ? "ghost" : "off");
            // The movie places the today mark shown in every cell: it is hidden here, after the cell's
            // frame is set, and the real-time calendar, the only one with a today, shows it again on that
            // day below.
            CellPath(path, sizeof path, column, row, "curDay._visible");
            Movie().SetInt(path, 0);
            // Days of neighbouring months get their number and nothing else.
            if (!inMonth || m_calendarKind == kOnline) continue;

            int32_t event = -1, within = 0;
            const bool found = EventOn(date, &event, &within);
            if (m_calendarKind == kRealTime) {
                if (found) {
                    const int32_t icon = m_driver->UI_GetEventIconIndexOnCal(event);
                    // Icon 0 means the event has none.
                    if (icon != 0) LoadIcon(column, row, "iconHolder", icon);
                }
                CellPath(path, sizeof path, column, row, "curDay._visible");
                Movie().SetInt(path, date == m_todayDate ? 1 : 0);
                // A completed event takes precedence over the mark for days after today, as both
                // use the same holder.
                if (found && rteModeDriver.IsEventComplete(0, event)) LoadIcon(column, row, "statIcon", 49);
                else if (date > m_todayDate) LoadIcon(column, row, "statIcon", 29);
            } else if (m_calendarKind == kTour && found) {
                const int32_t course = CourseOfEventDay(event, within);
                if (course >= 0) LoadLogo(column, row, CourseTable::getCourseLogo(course));
                const int32_t eventYear = static_cast<int32_t>(CalDate_GetYear(date));
                const VKATourSeason_EventData* record = VkaTour_EventData(Season0(), event);
                // One mark per day, tested in this order. The last day of an event the user
                // finished first gets 101. Days of the current event before the current day get
                // 49: with two rounds played these are its first two days. From the current day
                // on, days that cannot be played get 29. The season number is the year less 2008,
                // so 2009 is season 1.
                if (date == vkaModeDriver.GetEndDate(event, eventYear - 2008) && record != nullptr &&
                    record->userFinish.get() == 1)
                    LoadIcon(column, row, "statIcon", 101);
                else if (date >= currentStart && date < currentDay)
                    LoadIcon(column, row, "statIcon", 49);
                else if (date >= currentDay && !m_driver->UI_CanPlayEventOnDate(date))
                    LoadIcon(column, row, "statIcon", 29);
            }
        }
    }
}

void UICalendar::PlayCell(CalDate date, const char* label) {
    // The cell is worked out from the date's own month, so the date must belong to the month on
    // display.
    int32_t column = 0, row = 0;
    CellOf(date, &column, &row);
    char path[64];
    CellPath(path, sizeof path, column, row);
    Movie().Call("gotoAndPlay", path, label);
}

void UICalendar::CursorOffLabel(CalDate date) { PlayCell(date, TourGhost(date) ? "ghost" : "off"); }

void UICalendar::OnDateChange() {
    char text[64];
    CalDate_ToString(m_cursorDate, text, sizeof text);
    Movie().SetText("iCalendar.txtCurDate", text);
    int32_t event = -1, within = 0;
    const bool fantasy = m_vantuFantasy != 0;
    Movie().Call("ClearHelpText", "_root.iTbox", "");
    // The panel's fields keep their content in the movie, so this branch has to blank each of them
    // or the last event's data would stay visible.
    if (!EventOn(m_cursorDate, &event, &within)) {
        Movie().Call("ShowControllerHelpText", "_root.iTbox", fantasy ? "tBck_vantu" : "tBck");
        Movie().SetText("iCalendar.clipCalendar.txtBlurb", " ");
        Movie().SetText("iCalendar.clipCalendar.txtCurEventName", " ");
        Movie().SetText("iCalendar.clipCalendar.txtCurPurse", " ");
        Movie().SetText("iCalendar.clipCalendar.txtCrseNameBot", " ");
        Movie().SetInt("iCalendar.clipCalendar.crseIcon._visible", 0);
    } else {
        Movie().Call("ShowControllerHelpText", "_root.iTbox", fantasy ? "vtsp_vantu" : "vtsp");
        // Past this point an event was found, so the kind is either tour or real-time and a
        // two-way choice is enough.
        const char* name = m_calendarKind == kTour ? vkaModeDriver.GetName(event) : GM_RealtimeMode_GetName(event);
        Movie().SetText("iCalendar.clipCalendar.txtCurEventName", name != nullptr ? name : "");
        const char* entry = m_calendarKind == kTour ? vkaModeDriver.GetEntryString(event)
                                                    : GM_RealtimeMode_GetHandicapEntryString(event);
        // A missing text and an empty one both show the fallback line.
        Movie().SetText("iCalendar.clipCalendar.txtBlurb",
                        entry != nullptr && entry[0] != 0 ? entry : "No entry requirements");
        int32_t purse = 0;
        // The tour purse depends on the bracket player 0 is in, the real-time purse on the event
        // alone.
        if (m_calendarKind == kTour) purse = vkaModeDriver.GetPurseForBracket(event, vkaModeDriver.GetCurrentBracket(0));
        else if (m_calendarKind == kRealTime) purse = GM_RealtimeMode_GetPurse(event);
        char money[64];
        UI_GetMoneyString(purse, money, sizeof money, '$');
        Movie().SetText("iCalendar.clipCalendar.txtCurPurse", money);
        const int32_t course = CourseOfEventDay(event, within);
        if (course >= 0) {
            const char* longName = CourseTable::getCourseLongName(course);
            Movie().SetText("iCalendar.clipCalendar.txtCrseNameBot", longName != nullptr ? longName : "");
            Movie().SetInt("iCalendar.clipCalendar.crseIcon._visible", 1);
            const char* logo = CourseTable::getCourseLogo(course);
            char argument[96];
            std::snprintf(argument, sizeof argument, "iCalendar.clipCalendar.crseIcon,%s", logo != nullptr ? logo : "");
            Movie().Command("game_loadMovie", argument);
        } else {
            // Reached when the driver's course value was neither an index nor a known id; the icon
            // is hidden so the previous course's logo does not remain.
            Movie().SetText("iCalendar.clipCalendar.txtCrseNameBot", "BAD CRS");
            Movie().SetInt("iCalendar.clipCalendar.crseIcon._visible", 0);
        }
    }
    // Comes last because on a day without an event it replaces the date text written at the top of
    // this method.
    UpdateCriteriaStatus();
}

void UICalendar::ClearPanel() {
    for (int32_t line = 0; line < 13; ++line) SetEventInfoPopupText(line, "", "");
}

void UICalendar::UpdateCriteriaStatus() {
    int32_t event = -1, within = 0;
    const bool found = EventOn(m_cursorDate, &event, &within);
    if (!found) {
        Movie().SetText("iCalendar.txtCurDate", Locale_GetString("UI_NoEvt"));
        // Blocks the launch button on days without an event; the driver may still fill the panel
        // for them.
        m_canPlay = 0;
        ClearPanel();
        if (m_driver != nullptr && m_calendarKind != kNone) m_driver->UI_SetEventInfoText(m_cursorDate);
        return;
    }
    Gaud_PlayUISound(1);
    m_canPlay = m_driver->UI_CanPlayEventOnDate(m_cursorDate) ? 1 : 0;
    // Cleared before the driver writes, so lines it does not fill are left blank instead of
    // keeping the last day's text.
    ClearPanel();
    m_driver->UI_SetEventInfoText(m_cursorDate);
    if (m_calendarKind != kTour) return;
    // Rounds finished in the form the bracket screen expects, with -1 for none. In the current
    // event a season round of 2 gives 1, meaning two rounds are done. Earlier events and earlier
    // years give 4, a complete bracket. Later events stay at -1 and open no bracket.
    int32_t round = -1;
    const int32_t cursorYear = static_cast<int32_t>(CalDate_GetYear(m_cursorDate));
    const int32_t startYear =
        static_cast<int32_t>(CalDate_GetYear(GM_VkaTour_GetStartDate(event, GM_VkaTourMode_GetCurrentSeason())));
    if (cursorYear == startYear) {
        if (event == SeasonEvent()) round = SeasonRound() - 1;
        else if (event < SeasonEvent()) round = 4;
    } else if (cursorYear < startYear) {
        round = 4;
    }
    if (round >= 0 && GM_VkaTourMode_GetEventGameMode(event) == 1) {
        // All four fields are set before Show, which chooses its help text from the last two.
        gUIBracketedTier.m_event = event;
        gUIBracketedTier.m_roundsPlayed = round;
        gUIBracketedTier.m_canPlay = m_canPlay;
        gUIBracketedTier.m_fromTourWins = 0;
        gUIBracketedTier.Show();
    } else {
        Movie().Call("show_vantu", "_root.iCalendar");
    }
}

void UICalendar::SetEventInfoPopupText(int32_t line, const char* label, const char* text) {
    char path[64];
    if (line == 6) {
        gFrontEndMovie->SetText("/cldr/cldr/clipCalendar.txtEIline6", text);
        return;
    }
    std::snprintf(path, sizeof path, "/cldr/cldr/clipCalendar.txtAIline%d", static_cast<int>(line));
    gFrontEndMovie->SetText(path, label);
    std::snprintf(path, sizeof path, "/cldr/cldr/clipCalendar.txtEIline%d", static_cast<int>(line));
    gFrontEndMovie->SetText(path, text);
}

void UICalendar::SetEventInfoPopupText(int32_t line, const char* label, int32_t number) {
    char path[64], value[16];
    std::snprintf(path, sizeof path, "/cldr/cldr/clipCalendar.txtAIline%d", static_cast<int>(line));
    gFrontEndMovie->SetText(path, label);
    std::snprintf(path, sizeof path, "/cldr/cldr/clipCalendar.txtEIline%d", static_cast<int>(line));
    std::snprintf(value, sizeof value, "%d", static_cast<int>(number));
    gFrontEndMovie->SetText(path, value);
}

// ---- moving ---------------------------------------------------------------------------------------------

void UICalendar::MoveDate(int32_t days) {
    CalDate next = AddDays(m_cursorDate, days);
    // A move of zero days ends here too, so callers need not filter it out.
    if (next == m_cursorDate || next > gLastAvailableDate) return;
    // Leaving the fantasy range is refused outright, unlike FantasyClamp, which pulls the date
    // back in.
    if (m_vantuFantasy != 0 && (next < Date(8, 1, 2008) || next > Date(9, 30, 2008))) return;
    // The old cell must be released while m_cursorDate and the displayed month still belong
    // together.
    CursorOffLabel(m_cursorDate);
    const uint32_t oldMonth = CalDate_GetMonth(m_cursorDate), oldYear = CalDate_GetYear(m_cursorDate);
    if (m_calendarKind == kRealTime && days != 0) {
        // The real-time calendar covers September 2006 to September 2007. A move before it stops
        // on its first day, and a move beyond it lands on 1 September 2007.
        if (next < Date(9, 1, 2006)) next = Date(9, 1, 2006);
        else if (next > Date(9, 30, 2007)) next = Date(9, 1, 2007);
    }
    m_cursorDate = next;
    OnDateChange();
    // A new month needs the whole grid, which also marks the cursor cell; within the month
    // changing two cells is enough.
    if (CalDate_GetMonth(m_cursorDate) != oldMonth || CalDate_GetYear(m_cursorDate) != oldYear) {
        Gaud_PlayUISound(4);
        MonthTexts();
        if (m_calendarKind != kNone) RefreshGrid(CalDate_GetMonth(m_cursorDate), CalDate_GetYear(m_cursorDate));
    } else {
        Gaud_PlayUISound(0);
        ZifControllerListener::DoRollOverRumble();
        PlayCell(m_cursorDate, "on");
    }
}

// ---- input ----------------------------------------------------------------------------------------------

void UICalendar::HandleBack() {
    Gaud_PlayUISound(1);
    Hide();
    if (m_vantuFantasy != 0) {
        // Ends the fantasy mode by calling the profile's temporary-data routine first and then
        // switching the mode off in the driver.
        if (UserInfo* user = USERMgr()->GetCurrentUserInfo()) user->StoreVantuFantasyDataFromTempUserInfoOne();
        vkaModeDriver.SetFantasyVantuMode(0);
        if (m_openedFromMainMenu != 0) {
            gUIMainMenu.mWm = 1;
            Movie().Call("StartMenus", "/mmnu/mmnu");
            m_openedFromMainMenu = 0;
        }
    } else if (m_calendarKind == kTour) {
        // Set by LaunchIntoGame, so the toggle runs once on the first way back after an event was
        // launched.
        if (m_returnToHub != 0) {
            FE_ToggleCrapPlayer();
            m_returnToHub = 0;
        }
        gUIVkaTourApartment.Show();
    }
}

int32_t UICalendar::HandleInput(int32_t button) {
    int32_t move = 0;
    // With the pointer on an arrow, the confirm button turns the month instead of launching. The
    // month step is converted into days so it can share the checks below: 10 August to 10
    // September is a move of 31.
    if ((button == kCross || button == kStart) && m_pointerTarget != 2) {
        CalDate target = m_cursorDate;
        CalDate_AddMonths(&target, m_pointerTarget == 0 ? 1 : -1);
        move = static_cast<int32_t>(target) - static_cast<int32_t>(m_cursorDate);
    } else {
        switch (button) {
            case kUp: move = -7; break;
            case kDown: move = 7; break;
            case kLeft: move = -1; break;
            case kRight: move = 1; break;
            case kCross:
            case kStart:
                // m_launching swallows repeated presses while a launch or its question is under
                // way.
                if (m_launching == 0 && m_canPlay != 0) {
                    m_launching = 1;
                    Gaud_PlayUISound(1);
                    if (m_calendarKind == kTour) VKATourLaunchDay();
                    else LaunchIntoGame();
                }
                return 0;
            case kSquare:
                if (m_vantuFantasy != 0) {
                    SeasonInfo* s = Season0();
                    // At round 0 of event 44 a message takes the place of the leaderboard.
                    if (s != nullptr && s->GetEventID() == 44 && s->GetRound() == 0) {
                        gUIPopup.mMode = UIPopupDef::kModeNormal;
                        gUIPopup.mKindName = POPUP_Normal;
                        gUIPopup.mHandler = nullptr;
                        gUIPopup.mMessage.Set(Locale_GetString("UI_VKALdRndCom"));
                        gUIPopup.Show();
                    } else {
                        gUIVkaTourLeaderboard.Show();
                    }
                }
                return 0;
            case kTriangle: HandleBack(); return 0;
            default: return 0;
        }
    }
    // The tour runs from 2008 to 2037, and the cursor cannot go back to a year before the current
    // season's.
    if (m_calendarKind == kTour && move != 0) {
        const int32_t y = static_cast<int32_t>(CalDate_GetYear(AddDays(m_cursorDate, move)));
        const int32_t s = 2008 + SeasonNumber();
        if (y < 2008 || y > 2037 || y < s) {
            Gaud_PlayUISound(2);
            return 0;
        }
        // Stepping into the next year means advancing the season, so the move is stored and the
        // player asked first. In season 1 (2009), a move of 7 from 28 December reaches 2010 and
        // opens the question; on Yes, the thread carries out the stored move.
        if (move > 0 && y > s) {
            m_pendingMove = move;
            gUIMemCardMenuPopup.ShowQueryPopup(Locale_GetString("UI_TrnSeasonAdvance"), "UI_No", nullptr, "UI_Yes",
                                               &UICalendar::sSeasonAdvance, nullptr, nullptr, nullptr, nullptr, 0);
            return 0;
        }
    }
    if (move != 0) MoveDate(move);
    return 0;
}

int32_t UICalendar::HandleMouseInput(float x, float y) {
    int32_t target = 2;
    if (NEXT_MONTH_RECT.Contains(x, y)) target = 0;
    else if (PREV_MONTH_RECT.Contains(x, y)) target = 1;
    // Acts on a change of target only, so the highlight, sound and rumble do not repeat while the
    // pointer rests on an arrow.
    if (target != m_pointerTarget) {
        if (m_pointerTarget != 2) Movie().Call("gotoAndPlay", flash_cmd[m_pointerTarget], highlight_cmd2[0]);
        if (target != 2) {
            Movie().Call("gotoAndPlay", flash_cmd[target], highlight_cmd2[1]);
            Gaud_PlayUISound(0);
            ZifControllerListener::DoRollOverRumble();
        }
        m_pointerTarget = target;
    }
    if (target == 2 && GRID_RECT.Contains(x, y)) {
        // The grid starts at (185, 105) and measures 300 by 240 for 7 columns and 6 rows. The
        // point (250, 200) gives column 1 (1.52 cut) and row 2 (2.38 cut).
        const int32_t column = static_cast<int32_t>(7.0f * (x - 185.0f) / 300.0f);
        const int32_t row = static_cast<int32_t>(6.0f * (y - 105.0f) / 240.0f);
        int32_t cursorColumn = 0, cursorRow = 0;
        CellOf(m_cursorDate, &cursorColumn, &cursorRow);
        const int32_t move = (column - cursorColumn) + 7 * (row - cursorRow);
        const CalDate to = AddDays(m_cursorDate, move);
        // Hovering over a day of a neighbouring month does nothing, so the page cannot turn under
        // the pointer. Resting on the cursor's own cell gives a move of 0, which MoveDate ignores.
        if (CalDate_GetMonth(to) == CalDate_GetMonth(m_cursorDate) && CalDate_GetYear(to) == CalDate_GetYear(m_cursorDate))
            MoveDate(move);
    }
    return 0;
}

// Sends a far-off point through the normal path, so an arrow's highlight is dropped just as when
// the pointer leaves it.
int32_t UICalendar::HandleMouseOffScreen() { return HandleMouseInput(-10000.0f, -10000.0f); }

// ---- launching ------------------------------------------------------------------------------------------

void UICalendar::LaunchIntoGame() {
    // Reset first, so a launch that ends early below does not lock the button.
    m_launching = 0;
    if (m_driver == nullptr || m_calendarKind == kNone) {
        Diag_Printf("calendar: no calendar driver; nothing to launch\n");
        return;
    }
    // The driver needs the date before StartEvent. The online kind stops after handing over the
    // date and keeps the calendar open.
    m_driver->SetEventDate(m_cursorDate);
    if (m_calendarKind == kOnline) return;
    m_driver->StartEvent();
    Hide();
    gUIVkaTourApartment.Hide();
    m_openedFromMainMenu = 0;
    m_returnToHub = 1;
    UI_ComponentManager::ShowLoadingScreen(-1);
}

// Plain static functions, because the popups take their answers as function pointers without an
// object.
void UICalendar::ExternLaunchGame() { gUICalendar.LaunchIntoGame(); }
void UICalendar::LaunchCachedSetup() {
    // The cached guests must be in place before the event starts.
    vkaModeDriver.SetUpCachedGuests();
    gUICalendar.LaunchIntoGame();
}

void UICalendar::VKATourLaunchDay() {
    int32_t event = -1, day = 0;
    // The result is not checked: callers come here with m_canPlay set, and that happens only on a
    // day with an event.
    EventOn(m_cursorDate, &event, &day);
    GM_VkaTourSim_ChangeGuests(nullptr, 0, 0, 0);
    const int32_t active = ZifControllerListener::GetActiveController();
    // Controllers 0 to 8 are recorded in both globals and marked as in use. No active controller
    // (-1) is treated like 9, which goes into gg alone.
    if (active == -1 || active == 9) {
        gg.controller[0] = 9;
    } else {
        FE_GlobalData.controller[0] = static_cast<int8_t>(active);
        gg.controller[0] = active;
        if (active >= 0 && active < 9) gUIManager.controllerInUse[active] = 1;
    }
    SeasonInfo* season = Season0();
    const int32_t guests = season != nullptr ? season->GetNumGuests() : 0;
    const bool bracket = GM_VkaTourMode_GetEventGameMode(event) == 1;
    // The first matching case wins. A later day without guests starts at once. A later day with
    // cached guests, outside a bracket event, asks whether to keep them. The first day of an event
    // while another round is under way warns about quitting. All remaining cases check for skipped
    // days.
    if (day != 0 && guests == 0) {
        LaunchIntoGame();
    } else if (day != 0 && vkaModeDriver.AreGuestsCached() && !bracket) {
        gUIMemCardMenuPopup.ShowQueryPopup(Locale_GetString("UI_TrnCntNoChange"), "UI_Yes", &LaunchCachedSetup, "UI_No",
                                           &ExternLaunchGame, nullptr, nullptr, nullptr, nullptr, 0);
    } else if (day == 0 && SeasonRound() > 0) {
        gUIMemCardMenuPopup.ShowQueryPopup(Locale_GetString("UI_TrnQuittingEvent"), "UI_Yes", &ExternLaunchGame,
                                           "UI_No", nullptr, nullptr, nullptr, nullptr, nullptr, 0);
    } else {
        CalDate from = vkaModeDriver.IsFinishedCurrentSeason()
                           ? vkaModeDriver.GetStartDate(vkaModeDriver.GetFinalEventOfSeason(), SeasonNumber())
                           : TourCurrentDay();
        bool skipping = false;
        // Stops at the first playable day between the current tour day and the cursor; one is
        // enough to ask. If the cursor is on the current day the loop does not run and the event
        // starts without a question.
        for (CalDate d = from; d < m_cursorDate && !skipping; d = AddDays(d, 1))
            skipping = m_driver->UI_CanPlayEventOnDate(d);
        if (skipping)
            gUIMemCardMenuPopup.ShowQueryPopup(Locale_GetString("UI_TrnSkippingEvent"), "UI_Yes", &ExternLaunchGame,
                                               "UI_No", nullptr, nullptr, nullptr, nullptr, nullptr, 0);
        else
            ExternLaunchGame();
    }
}

// ---- the season advance ---------------------------------------------------------------------------------

void UICalendar::sSeasonAdvance() {
    // The popup's answer only starts a thread; the advance itself waits there until the popup has
    // closed.
    ZifSubscriberVariable::AddThread(gUICalendar.Handle(), &UICalendar::AdvanceCalendarThread_func, true);
}

int32_t UICalendar::AdvanceCalendarThread_func(IZifSubscriberBase*) {
    gUIFMLoading.Show();
    // Returning 0 leaves the work for a later pass while the popup is still closing; 1 reports
    // that it is finished.
    if ((gUIMemCardMenuPopup.mState & ZifScreenSubscriber::kClosed) == 0) return 0;
    // The season must advance before the date moves, because the redraw that follows greys and
    // marks days by the current season. MoveDate is called directly, past the year check in
    // HandleInput, so the question does not come up again.
    GM_VkaTourMode_AdvanceSeason();
    gUICalendar.MoveDate(gUICalendar.m_pendingMove);
    gUICalendar.SeasonLine();
    gUIFMLoading.Hide();
    return 1;
}
