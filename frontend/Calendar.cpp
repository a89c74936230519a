/*
 * Provides the cell texts, marks, headline lines and popup rows of a calendar that comes in three
 * kinds: online, tour season and real-time events. Each kind has its own functions of the same
 * shape, gathered in tables indexed by kind, and the Calendar_Call functions check the kind before
 * they index a table. The functions share gCalendarState: the shown month limits what is drawn,
 * the selected day names the event for popups and play, and popupType must be set before popup
 * rows are asked for. Results go into buffers of the caller, and several functions leave a buffer
 * untouched for a row or line they do not know.
 */
#include "frontend/Calendar.h"

#include <cstdio>
#include <cstring>

#include "career/GameModeDriver.h"
#include "career/GameModeDriverRTE.h"
#include "career/VkaTourFlat.h"
#include "career/VkaTourSim.h"
#include "core/GLOBALS.h"
#include "core/Locale.h"
#include "core/RTClock.h"
#include "core/sfstring.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "createplayer/CrAPDB.h"
#include "game/CourseTable.h"
#include "game/GameFlow.h"
#include "game/GameManager.h"
#include "game/GameModeBase.h"
#include "platform/base/Diag.h"
#include "ui/UICheckedFormat.h"
#include "ui/UIModule.h"

// Shared by all three kinds. The functions here only read it, so whoever drives the calendar must
// keep the shown month, the selected day and today up to date.
CalendarState gCalendarState = {};

namespace {

// A null source is copied as an empty string; a null or zero-sized destination is skipped.
void Copy(char* dst, const char* src, uint32_t size) {
    if (dst == nullptr || size == 0) return;
    _sfstrcpy(nullptr, 0, dst, src != nullptr ? src : "", size);
}
void CopyKey(char* dst, const char* key, uint32_t size) { Copy(dst, Locale_GetString(key), size); }
void Empty(char* dst, uint32_t size) {
    if (dst != nullptr && size > 0) dst[0] = 0;
}
// Fills one popup row. A null labelKey empties the label, which is how rows without a caption
// clear what the buffer held.
void Both(char* label, uint32_t labelSize, const char* labelKey, char* value, uint32_t valueSize, const char* text) {
    if (labelKey != nullptr) CopyKey(label, labelKey, labelSize);
    else Empty(label, labelSize);
    Copy(value, text, valueSize);
}

// The day kept in the calendar state, not a fresh reading of the clock.
CalDate Today() { return gCalendarState.today; }
uint32_t MonthOf(CalDate d) { return CalDate_GetMonth(d); }
uint32_t YearOf(CalDate d) { return CalDate_GetYear(d); }

// The purse of a tour event as a localised money text.
void TourPurse(int32_t event, char* out, uint32_t size) {
    // The event's purse arrives as digits and is then formatted for the current language.
    char digits[64] = {};
    GM_VkaTour_GetPurseString(event, digits, sizeof digits);
    Locale_SetMoneyString(out, size, digits);
}

// The long name of the course the event plays on a day within it (the first course outside the list).
void TourCourse(int32_t event, int32_t day, char* out, uint32_t size) {
    GM_CourseType_t courses[8] = {};
    const int32_t n = GM_VkaTour_GetCourses(GM_VkaTourMode_GetEventInfo(event), courses);
    // The day < 8 test keeps the index inside the array even if the returned count is larger.
    const GM_CourseType_t course = day >= 0 && day < n && day < 8 ? courses[day] : courses[0];
    const char* name = CourseTable::getCourseLongName(course);
    Copy(out, name, size);
}

// Writes a score the way golf shows it: 3 as "+3", -2 with its own sign, and 0 as the localised
// word for even.
void SignedScore(int32_t score, char* out, uint32_t size) {
    if (score == 0) CopyKey(out, "LOC_CALPOP_EVEN_ABBR", size);
    else if (score > 0) sfsnprintf(out, size, "+%d", score);
    else sfsnprintf(out, size, "%d", score);
}

// The line of an event running on a day: "name, round n" under the key given; an empty name gives
// "LOC_CAL_NOEVENT".
void EventLine(const char* name, const char* key, int32_t day, bool withRound, char* out, uint32_t size) {
    if (name == nullptr || name[0] == 0) {
        CopyKey(out, "LOC_CAL_NOEVENT", size);
        return;
    }
    // The day within an event counts from 0 and rounds from 1, so day 0 is shown as round 1. The
    // "si" and "s" strings describe the arguments and must match what is passed.
    if (withRound) UICheckedFormatLocalised(out, static_cast<int32_t>(size), key, "si", name, day + 1);
    else UICheckedFormatLocalised(out, static_cast<int32_t>(size), key, "s", name);
}

// The rewards of a real-time event: the first three create-a-player items locked by its trophy.
struct Rewards {
    // The size of 36 is repeated as a literal in the call that fills these buffers, so both must
    // change together.
    char names[3][36] = {};
    int32_t count = 0;
    int32_t trophy = -1;
};
Rewards RealTimeRewards() {
    Rewards r;
    r.trophy = GM_RealtimeMode_GetTrophyID();
    // The count returned says how many names may be shown; the row functions test it before they
    // use one.
    r.count = FE_CrAP_GetFirstThreeItemsWithLockModeAndVal(17, r.trophy, r.names[0], 36, r.names[1], 36, r.names[2], 36);
    return r;
}
void RealTimePurse(int32_t event, char* out, uint32_t size) {
    char digits[32] = {};
    UI_GetMoneyString(GM_RealtimeMode_GetPurse(event), digits, sizeof digits, 0);
    char money[32] = {};
    Locale_SetMoneyString(money, sizeof money, digits);
    Copy(out, money, size);
}
// Gives -1 when no event falls on the day, whatever the lookup left in its output variables.
int32_t RealTimeEventOf(CalDate day) {
    int32_t event = -1, within = 0;
    return GM_RealtimeMode_GetEventByDate(day, &event, &within) ? event : -1;
}

// Guards the tables below against an index outside them and logs the refused operation by name.
bool KindOk(int32_t kind, const char* operation) {
    if (kind >= 0 && kind < kCalendarKinds) return true;
    Diag_Printf("calendar: %s refused for kind %d (kinds are 0-2)\n", operation, static_cast<int>(kind));
    return false;
}

}  // namespace

// Writes an English ordinal such as "1st" or "22nd". Place 0 stands for no place and empties the
// text.
void Calendar_FormatPlace(int32_t place, char* text, uint32_t size) {
    if (place == 0) {
        Empty(text, size);
        return;
    }
    // The sign is dropped only for choosing the suffix; the number printed keeps it.
    const int32_t last = (place < 0 ? -place : place) % 10;
    const int32_t tens = (place < 0 ? -place : place) % 100;
    const char* format = "%dth";
    // Numbers ending in 11, 12 or 13 keep "th" in spite of their last digit: 12 gives "12th" and
    // 111 gives "111th", while 21 gives "21st".
    if (tens < 11 || tens > 13) {
        if (last == 1) format = "%dst";
        else if (last == 2) format = "%dnd";
        else if (last == 3) format = "%drd";
    }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // The format is picked at run time, which is why the warning is switched off around this line.
    // Each of the four candidates takes exactly one int.
    if (text != nullptr && size > 0) std::snprintf(text, size, format, static_cast<int>(place));
#pragma GCC diagnostic pop
}

// ---- online: stubs --------------------------------------------------------------------------------------

bool Online_AtEarliest() { return false; }
// With both limit tests false, this kind reports no first or last month.
bool Online_AtLatest() { return false; }
// Writes neither the text nor the state and mark, so the caller's initial values stand; -1 is also
// what the other kinds return for a cell without a texture.
int32_t Online_FillCell(char*, uint32_t, CalDate, int32_t*, int32_t*) { return -1; }
void Online_GetLine(int32_t, char*, uint32_t) {}
int32_t Online_GetVal(int32_t) { return -1; }
void Online_GetBottomLine(CalDate, int32_t, char*, uint32_t) {}
int32_t Online_GetPopupType(CalDate) { return kCalPopupOnline; }
void Online_GetPopupRow(int32_t, char*, uint32_t, char*, uint32_t) {}
CalDate Online_GetCurrentDay() { return CalDate_GetToday(); }
void Online_Init() {}
const char* Online_GetEventName(CalDate) { return ""; }
void Online_Play() {}
bool Online_IsSimulationNecessary() { return false; }

// ---- tour season ------------------------------------------------------------------------------------------

bool VKATour_AtEarliest() {
    // The tour calendar covers January to December of the year of today's date, and this is its
    // lower end.
    return gCalendarState.shownMonth == 1 && gCalendarState.shownYear == YearOf(Today());
}
bool VKATour_AtLatest() {
    return gCalendarState.shownMonth == 12 && gCalendarState.shownYear == YearOf(Today());
}

// Fills one day cell: the text, a mark, a state and, as return value, the texture of the event.
// The texture is returned only on the event's last day; the other days give -1.
int32_t VKATour_FillCell(char* text, uint32_t size, CalDate day, int32_t* state, int32_t* mark) {
    int32_t event = -1, within = 0;
    const bool found = GM_VkaTourMode_GetEventByDate(day, &event, &within);
    const int32_t season = GM_VkaTourMode_GetCurrentSeason();
    // Seasons count from 0 for 2008, so a day in 2009 belongs to season 1. A day without an event,
    // of another season or outside the shown month gets an empty text and mark 0, and its state is
    // not written.
    if (!found || static_cast<int32_t>(YearOf(day)) - 2008 != season || MonthOf(day) != gCalendarState.shownMonth) {
        if (mark != nullptr) *mark = 0;
        Empty(text, size);
        return -1;
    }
    int32_t selectedDay = 0;
    const int32_t selected = GM_VkaTourMode_GetSelectedEvent(&selectedDay);
    const CalDate today = Today();
    const bool complete = gCalendarState.seasonComplete != 0;
    // Marks: 1 is today with the selected event not yet begun, 2 is today with it under way, 3 is
    // the first day of a later event that is not the selected one, and 4 is any other event day.
    int32_t m = 4;
    if (day == today) {
        // Once the season is complete nothing is left to start or continue, so today gets no
        // prompt.
        if (complete) {
            Empty(text, size);
            m = 4;
        } else if (selectedDay == 0) {
            CopyKey(text, "LOC_CAL_START", size);
            m = 1;
        } else {
            CopyKey(text, "LOC_CAL_CONTINUE", size);
            m = 2;
        }
    } else {
        Empty(text, size);
        m = within == 0 && event != selected && day > today ? 3 : 4;
    }
    if (mark != nullptr) *mark = m;
    // If the selected event was also running yesterday, that cell shows the user's place. It
    // replaces the text emptied above, and a rank of 0 leaves the cell empty.
    if (event == selected && static_cast<CalDate>(today - 1) == day)
        Calendar_FormatPlace(GM_VkaTourSim_GetScoreRankFromEntrantID(0, 0), text, size);

    // Today counts as past only when the season is complete.
    const bool past = day < today || (day == today && complete);
    // States: 4 is the selected event, 5 a past event with an award recorded, 2 a past event
    // without one, and 3 the rest. The selected event is tested first, so its days already played
    // stay at 4.
    int32_t s = 3;
    if (event == selected) {
        s = 4;
    } else if (past) {
        UserInfo* user = USERMgr()->GetUserInfo(0);
        // Awards are looked up per event for user 0. No user or no record counts as no award.
        const VKAEventAwardInfo_t* award =
            user != nullptr ? user->GetVKAEventAwardInfo(static_cast<unsigned long>(event)) : nullptr;
        s = award != nullptr && award->bytes[0] != 0 ? 5 : 2;
    }
    if (state != nullptr) *state = s;
    // The day within the event counts from 0, so an event of four rounds returns its texture on
    // day 3.
    return within == GM_VkaTourMode_GetRounds(event) - 1 ? GM_VkaTour_GetTextureID(event) : -1;
}

// The lookup is needed only for the round number. On a day without an event the name is empty, and
// EventLine writes the no-event text instead of a round.
void VKATour_GetBottomLine(CalDate day, int32_t, char* text, uint32_t size) {
    int32_t event = -1, within = 0;
    GM_VkaTourMode_GetEventByDate(day, &event, &within);
    EventLine(Calendar_CallGetEventName(gCalendarState.kind, day), "LOC_CAL_EVENTROUND", within, true, text, size);
}

void VKATour_GetLine(int32_t line, char* text, uint32_t size) {
    if (line == 1) {
        if (gCalendarState.seasonComplete != 0) {
            CopyKey(text, "LOC_CAL_SEASONCOMP", size);
            return;
        }
        int32_t event = -1, within = 0;
        GM_VkaTourMode_GetEventByDate(Today(), &event, &within);
        // The active-event wording is used while the state shows the tour; under another kind the
        // plain event and round wording is used.
        const bool active = gCalendarState.kind == kCalendarTour;
        EventLine(Calendar_CallGetEventName(gCalendarState.kind, Today()),
                  active ? "LOC_CAL_ACTIVEEVENT" : "LOC_CAL_EVENTROUND", within, true, text, size);
    } else if (line == 2) {
        Empty(text, size);
    }
}

int32_t VKATour_GetVal(int32_t) { return -1; }

// The order of the tests matters: a day of another season or month is answered before any event is
// looked up, and the date comparison runs only while the user has a current event.
int32_t VKATour_GetPopupType(CalDate day) {
    if (static_cast<int32_t>(YearOf(day)) - 2008 != GM_VkaTourMode_GetCurrentSeason()) return kCalPopupOtherSeason;
    if (MonthOf(day) != gCalendarState.shownMonth) return kCalPopupOtherMonth;
    // With no current event for the user, each day that gets this far shows results.
    if (GM_VkaTour_GetUsersCurrentEventID(0) == -1) return kCalPopupTourResults;
    const int32_t season = GM_VkaTourMode_GetCurrentSeason();
    int32_t event = -1, within = 0, todays = -1, todayWithin = 0;
    GM_VkaTourMode_GetEventByDate(day, &event, &within);
    GM_VkaTourMode_GetEventByDate(Today(), &todays, &todayWithin);
    // Compares start dates rather than the days themselves, so all days of one event get the same
    // popup. If today's event began on the 10th, an event that began on the 3rd gives results and
    // one starting on the 17th is upcoming.
    const CalDate start = GM_VkaTour_GetStartDate(event, season);
    const CalDate todayStart = GM_VkaTour_GetStartDate(todays, season);
    if (start < todayStart) return kCalPopupTourResults;
    if (start > todayStart) return kCalPopupTourUpcoming;
    // Both days belong to events with the same start: on the start day itself the event starts
    // today, later it is in progress.
    return Today() > start ? kCalPopupTourInProgress : kCalPopupTourStartsToday;
}

// Rows for an event that has not been played yet. Rows outside the cases below leave label and
// value untouched.
void VKATourPopup_GetRow_EventUpcoming(int32_t row, char* label, uint32_t labelSize, char* value, uint32_t valueSize) {
    int32_t event = -1, within = 0;
    GM_VkaTourMode_GetEventByDate(gCalendarState.selectedDay, &event, &within);
    char champ[128] = {};
    char score[32] = {};
    const int32_t champScore = GM_VkaTour_GetChampScore(event);
    // A champion's score of 0 or less is shown as not available.
    if (champScore > 0) sfsnprintf(score, sizeof score, "%d", champScore);
    else Copy(score, Locale_GetString("LOC_CAL_NA"), sizeof score);
    char purse[64] = {};
    char course[128] = {};
    // In this language the two-part captions are joined on one row, so the content takes rows 3-6
    // instead of 3-8.
    const bool packed = currentLanguage == 2;
    // Row 100 is not a line of the table: it carries the entry text, written to both buffers
    // whatever the language.
    if (row == 100) {
        const char* entry = GM_VkaTourMode_GetEntryString(event);
        Copy(label, entry, labelSize);
        Copy(value, entry, valueSize);
        return;
    }
    if (packed) {
        char joined[256];
        switch (row) {
            case 3:
                GM_VkaTour_GetChamp(event, champ, sizeof champ);
                // Joins the two words that the other layout puts on rows 3 and 4, so the purse
                // moves up from row 7 to row 5 and the course from row 8 to row 6.
                sfsnprintf(joined, sizeof joined, "%s %s", Locale_GetString("LOC_CALPOP_DEFENDING"),
                           Locale_GetString("LOC_CALPOP_CHAMP"));
                Copy(label, joined, labelSize);
                Copy(value, champ, valueSize);
                break;
            case 4:
                sfsnprintf(joined, sizeof joined, "%s %s", Locale_GetString("LOC_CALPOP_WINNING"),
                           Locale_GetString("LOC_CALPOP_SCORE"));
                Copy(label, joined, labelSize);
                Copy(value, score, valueSize);
                break;
            case 5:
                TourPurse(event, purse, sizeof purse);
                Both(label, labelSize, "LOC_CAL_PURSE", value, valueSize, purse);
                break;
            case 6:
                TourCourse(event, within, course, sizeof course);
                Both(label, labelSize, "LOC_CAL_COURSE", value, valueSize, course);
                break;
            default: break;
        }
        return;
    }
    switch (row) {
        // The caption is split over two rows: this one has the first word and no value, and the
        // next has the second word with the champion's name. Rows 5 and 6 do the same for the
        // winning score.
        case 3: Both(label, labelSize, "LOC_CALPOP_DEFENDING", value, valueSize, ""); break;
        case 4:
            GM_VkaTour_GetChamp(event, champ, sizeof champ);
            Both(label, labelSize, "LOC_CALPOP_CHAMP", value, valueSize, champ);
            break;
        case 5: Both(label, labelSize, "LOC_CALPOP_WINNING", value, valueSize, ""); break;
        case 6: Both(label, labelSize, "LOC_CALPOP_SCORE", value, valueSize, score); break;
        case 7:
            TourPurse(event, purse, sizeof purse);
            Both(label, labelSize, "LOC_CAL_PURSE", value, valueSize, purse);
            break;
        case 8:
            TourCourse(event, within, course, sizeof course);
            Both(label, labelSize, "LOC_CAL_COURSE", value, valueSize, course);
            break;
        default: break;
    }
}

// Rows for a finished event. Rows 3 and 8 are written as blanks so that they clear older text.
void VKATourPopup_GetRow_EventResults(int32_t row, char* label, uint32_t labelSize, char* value, uint32_t valueSize) {
    int32_t event = -1, within = 0;
    GM_VkaTourMode_GetEventByDate(gCalendarState.selectedDay, &event, &within);
    char text[128] = {};
    switch (row) {
        case 3:
        case 8: Both(label, labelSize, nullptr, value, valueSize, ""); break;
        case 4:
            GM_VkaTour_GetChamp(event, text, sizeof text);
            Both(label, labelSize, "LOC_CAL_WINNER", value, valueSize, text);
            break;
        case 5:
            sfsnprintf(text, sizeof text, "%d", GM_VkaTour_GetChampScore(event));
            Both(label, labelSize, "LOC_CALPOP_SCORE", value, valueSize, text);
            break;
        case 6: {
            // The winner's earnings come as digits and go through the same money formatting as a
            // purse.
            char digits[64] = {};
            GM_VkaTour_GetWinnerEarningsString(event, digits, sizeof digits);
            Locale_SetMoneyString(text, sizeof text, digits);
            Both(label, labelSize, "LOC_CALPOP_EARNINGS", value, valueSize, text);
            break;
        }
        case 7:
            GM_VkaTour_GetUserFinishString(event, text, sizeof text);
            Both(label, labelSize, "LOC_CAL_YOURFINISH", value, valueSize, text);
            break;
        default: break;
    }
}

// Rows for an event under way. Round and course follow the selected day, not today, so selecting
// the second day shows round 2.
void VKATourPopup_GetRow_EventInProgress(int32_t row, char* label, uint32_t labelSize, char* value,
                                         uint32_t valueSize) {
    int32_t event = -1, within = 0;
    GM_VkaTourMode_GetEventByDate(gCalendarState.selectedDay, &event, &within);
    char text[128] = {};
    switch (row) {
        case 3:
            TourPurse(event, text, sizeof text);
            Both(label, labelSize, "LOC_CAL_PURSE", value, valueSize, text);
            break;
        case 4:
            sfsnprintf(text, sizeof text, "%d", within + 1);
            Both(label, labelSize, "LOC_CALPOP_ROUND", value, valueSize, text);
            break;
        case 5:
            TourCourse(event, within, text, sizeof text);
            Both(label, labelSize, "LOC_CAL_COURSE", value, valueSize, text);
            break;
        case 6:
            // The leader and the leader's score are asked for without an event, whereas the user's
            // score below is taken for the event of the selected day.
            GM_VkaTour_GetCurrentEventLeader(text, sizeof text);
            Both(label, labelSize, "LOC_CALPOP_LEADER", value, valueSize, text);
            break;
        case 7:
            SignedScore(GM_VkaTour_GetCurrentLeaderScore(), text, sizeof text);
            Both(label, labelSize, "LOC_CALPOP_SCORE", value, valueSize, text);
            break;
        case 8:
            SignedScore(GM_VkaTour_GetUserScore(event), text, sizeof text);
            Both(label, labelSize, "LOC_CAL_YOURSCORE", value, valueSize, text);
            break;
        default: break;
    }
}

// Rows 1 and 2 are the same for each tour popup: a blank line and the event's dates. The remaining
// rows depend on gCalendarState.popupType, and types without a case leave the buffers unchanged.
void VKATour_GetPopupRow(int32_t row, char* label, uint32_t labelSize, char* value, uint32_t valueSize) {
    if (row == 1) {
        Both(label, labelSize, nullptr, value, valueSize, "");
        return;
    }
    if (row == 2) {
        int32_t event = -1, within = 0;
        GM_VkaTourMode_GetEventByDate(gCalendarState.selectedDay, &event, &within);
        const int32_t season = GM_VkaTourMode_GetCurrentSeason();
        // Each date has room for ten characters and the terminator. Two of them with " - " between
        // make 23 characters, which fits the 32 bytes of the joined text.
        char a[11] = {}, b[11] = {}, both[32] = {};
        CalDate_ToString(GM_VkaTour_GetStartDate(event, season), a, sizeof a);
        CalDate_ToString(GM_VkaTour_GetEndDate(event, season), b, sizeof b);
        sfsnprintf(both, sizeof both, "%s - %s", a, b);
        Both(label, labelSize, "LOC_CAL_DATES", value, valueSize, both);
        return;
    }
    switch (gCalendarState.popupType) {
        case kCalPopupTourInProgress:
            VKATourPopup_GetRow_EventInProgress(row, label, labelSize, value, valueSize);
            break;
        case kCalPopupTourResults: VKATourPopup_GetRow_EventResults(row, label, labelSize, value, valueSize); break;
        // An event starting today has the same rows as an upcoming one, since it has no results or
        // leader rows yet.
        case kCalPopupTourUpcoming:
        case kCalPopupTourStartsToday:
            VKATourPopup_GetRow_EventUpcoming(row, label, labelSize, value, valueSize);
            break;
        default: break;
    }
}

// The tour's day is the start of the selected event plus the days already reached in it: a start
// on the 10th with day 2 gives the 12th.
CalDate VKATour_GetCurrentDay() {
    int32_t day = 0;
    const int32_t event = GM_VkaTourMode_GetSelectedEvent(&day);
    CalDate start = GM_VkaTour_GetStartDate(event, GM_VkaTourMode_GetCurrentSeason());
    // CalDate_AddDays takes the address of the local date and returns a pointer, so the value is
    // copied out before the function ends.
    return *CalDate_AddDays(&start, day);
}
void VKATour_Init() {}

// Returns an empty string for a day without an event or an event without a name, so callers need
// no null test.
const char* VKATour_GetEventName(CalDate day) {
    int32_t event = -1, within = 0;
    if (!GM_VkaTourMode_GetEventByDate(day, &event, &within)) return "";
    const char* name = GM_VkaTour_GetName(event);
    return name != nullptr ? name : "";
}

// Starts the event of the selected day. Players, mode type and event are set before the game mode
// is fetched and told to tee off; without a game mode that last step is skipped.
void VKATour_Play() {
    GLOBALS_setPlayers(61, 0);
    GM_SetModeType(23);
    int32_t event = -1, within = 0;
    GM_VkaTourMode_GetEventByDate(gCalendarState.selectedDay, &event, &within);
    GM_VkaTourMode_SelectEvent(event);
    if (GameModeBase* mode = GameMgr()->GetGameMode()) mode->InitTeeOff();
}

// True when the selected day belongs to another event than the one the tour stands at. The day
// output is needed for the call but not used.
bool VKATour_IsSimulationNecessary() {
    int32_t event = -1, within = 0, day = 0;
    GM_VkaTourMode_GetEventByDate(gCalendarState.selectedDay, &event, &within);
    return event != GM_VkaTourMode_GetSelectedEvent(&day);
}

// ---- real-time events --------------------------------------------------------------------------------------

bool RealTime_AtEarliest() {
    // The real-time calendar runs from January of this year to January of the next, thirteen
    // months in all, one more than the tour's.
    return gCalendarState.shownMonth == 1 && gCalendarState.shownYear == YearOf(Today());
}
bool RealTime_AtLatest() {
    return gCalendarState.shownMonth == 1 && gCalendarState.shownYear == YearOf(Today()) + 1;
}

// Only the text and the texture are used: state and mark are left as the caller set them. The
// texture does not depend on which event was found.
int32_t RealTime_FillCell(char* text, uint32_t size, CalDate day, int32_t*, int32_t*) {
    Empty(text, size);
    int32_t event = -1, within = 0;
    if (!GM_RealtimeMode_GetEventByDate(day, &event, &within)) return -1;
    return GM_RealtimeMode_GetTextureID();
}

// The name comes from the kind held in the state. If that is the tour, the line also gives the
// round of today's tour event; a real-time event has its name alone.
void RealTime_GetBottomLine(CalDate day, int32_t, char* text, uint32_t size) {
    const char* name = Calendar_CallGetEventName(gCalendarState.kind, day);
    if (gCalendarState.kind == kCalendarTour) {
        int32_t event = -1, within = 0;
        GM_VkaTourMode_GetEventByDate(Today(), &event, &within);
        EventLine(name, "LOC_CAL_ACTIVEEVENT", within, true, text, size);
    } else {
        EventLine(name, "LOC_CAL_EVENT", 0, false, text, size);
    }
}

void RealTime_GetLine(int32_t line, char* text, uint32_t size) {
    if (line == 1) {
        char clock[20] = {};
        RTClock_GetDateTimeString(clock, sizeof clock);
        UICheckedFormatLocalised(text, static_cast<int32_t>(size), "LOC_CAL_TODAY", "s", clock);
    } else if (line == 2) {
        RealTime_GetBottomLine(Today(), 0, text, size);
    }
}

int32_t RealTime_GetVal(int32_t) { return -1; }

// A past day shows results whether or not its event was played. Today's popup changes to results
// as soon as today's event is completed.
int32_t RealTime_GetPopupType(CalDate day) {
    if (day < Today()) return kCalPopupRealTimeResults;
    if (day == Today()) return GM_RealtimeMode_TodaysEventCompleted() ? kCalPopupRealTimeResults : kCalPopupRealTimeToday;
    return kCalPopupRealTimeUpcoming;
}

// Rows: 3 is the purse, 4-6 the reward items, 7 and 8 blanks, and 100 the entry text written to
// both buffers.
void RealtimePopup_GetRow_EventUpcoming(int32_t row, char* label, uint32_t labelSize, char* value, uint32_t valueSize) {
    const int32_t event = RealTimeEventOf(gCalendarState.selectedDay);
    char text[64] = {};
    if (row == 3) {
        RealTimePurse(event, text, sizeof text);
        Both(label, labelSize, "LOC_CAL_PURSE", value, valueSize, text);
        return;
    }
    if (row == 100) {
        const char* entry = GM_RealtimeMode_GetHandicapEntryString(event);
        Copy(label, entry, labelSize);
        Copy(value, entry, valueSize);
        return;
    }
    // Leaves before the reward lookup for rows that show no reward, and leaves their buffers
    // untouched.
    if (row < 4 || row > 8) return;
    const Rewards r = RealTimeRewards();
    switch (row) {
        case 4:
            // The caption stands beside the first item only, and without any item the row says not
            // available. The next two rows have no caption and stay blank when there are fewer
            // names.
            if (r.count > 0) Both(label, labelSize, "LOC_CALPOP_REWARDS", value, valueSize, r.names[0]);
            else Both(label, labelSize, "LOC_CALPOP_REWARDS", value, valueSize, Locale_GetString("LOC_CAL_NA"));
            break;
        case 5: Both(label, labelSize, nullptr, value, valueSize, r.count > 1 ? r.names[1] : ""); break;
        // For trophy 4 the third item is left out even when three were found.
        case 6: Both(label, labelSize, nullptr, value, valueSize, r.count > 2 && r.trophy != 4 ? r.names[2] : ""); break;
        default: Both(label, labelSize, nullptr, value, valueSize, ""); break;
    }
}
// Today's event uses the same rows as an upcoming one.
void RealtimePopup_GetRow_TodaysEvent(int32_t row, char* label, uint32_t labelSize, char* value, uint32_t valueSize) {
    RealtimePopup_GetRow_EventUpcoming(row, label, labelSize, value, valueSize);
}

// The status takes row 3, so the purse and the rewards sit one row lower than in the upcoming
// popup: row 4 and rows 5-7.
void RealtimePopup_GetRow_EventResults(int32_t row, char* label, uint32_t labelSize, char* value, uint32_t valueSize) {
    const int32_t event = RealTimeEventOf(gCalendarState.selectedDay);
    char text[64] = {};
    switch (row) {
        case 3:
            Both(label, labelSize, "LOC_CALPOP_STATUS", value, valueSize,
                 Locale_GetString(GM_RealtimeMode_IsEventComplete(0, event) ? "LOC_CALPOP_COMPLETE" : "LOC_CALPOP_INCOMP"));
            return;
        case 4:
            RealTimePurse(event, text, sizeof text);
            Both(label, labelSize, "LOC_CAL_PURSE", value, valueSize, text);
            return;
        case 8:
        // The entry row is blanked here, unlike in the upcoming popup.
        case 100: Both(label, labelSize, nullptr, value, valueSize, ""); return;
        default: break;
    }
    if (row < 5 || row > 7) return;
    const Rewards r = RealTimeRewards();
    if (row == 5) {
        Both(label, labelSize, "LOC_CALPOP_REWARDS", value, valueSize,
             r.count > 0 ? r.names[0] : Locale_GetString("LOC_CAL_NA"));
    } else if (row == 6) {
        Both(label, labelSize, nullptr, value, valueSize, r.count > 1 ? r.names[1] : "");
    } else {
        Both(label, labelSize, nullptr, value, valueSize, r.count > 2 && r.trophy != 4 ? r.names[2] : "");
    }
}

// Here row 1 is the date and row 2 the blank, the reverse of the tour popup. The later rows follow
// gCalendarState.popupType, so it must match the selected day before the rows are read.
void RealTime_GetPopupRow(int32_t row, char* label, uint32_t labelSize, char* value, uint32_t valueSize) {
    if (row == 1) {
        char day[11] = {};
        CalDate_ToString(gCalendarState.selectedDay, day, sizeof day);
        Both(label, labelSize, "LOC_CAL_DATE2", value, valueSize, day);
        return;
    }
    if (row == 2) {
        Both(label, labelSize, nullptr, value, valueSize, "");
        return;
    }
    switch (gCalendarState.popupType) {
        case kCalPopupRealTimeToday: RealtimePopup_GetRow_TodaysEvent(row, label, labelSize, value, valueSize); break;
        case kCalPopupRealTimeResults:
            RealtimePopup_GetRow_EventResults(row, label, labelSize, value, valueSize);
            break;
        case kCalPopupRealTimeUpcoming:
            RealtimePopup_GetRow_EventUpcoming(row, label, labelSize, value, valueSize);
            break;
        default: break;
    }
}

// Reads the clock directly, whereas the popup and limit tests above use the day kept in the state.
CalDate RealTime_GetCurrentDay() { return CalDate_GetToday(); }
void RealTime_Init() {}

const char* RealTime_GetEventName(CalDate day) {
    const int32_t event = RealTimeEventOf(day);
    if (event < 0) return "";
    const char* name = GM_RealtimeMode_GetName(event);
    return name != nullptr ? name : "";
}

// Plays the event of today, whichever day is selected. The event is selected before the driver
// starts it, and the tee-off comes last; a driver or game mode that is not there is skipped.
void RealTime_Play() {
    GLOBALS_setPlayers(61, 0);
    GM_RealtimeMode_SelectEventToday();
    if (GameModeDriver* driver = GMDriverMgr()->GetGameModeDriver()) driver->StartEvent();
    if (GameModeBase* mode = GameMgr()->GetGameMode()) mode->InitTeeOff();
}
bool RealTime_IsSimulationNecessary() { return false; }

// ---- the dispatch tables ------------------------------------------------------------------------------

CalendarBoolFn Calendar_AtEarliest[kCalendarKinds] = {Online_AtEarliest, VKATour_AtEarliest, RealTime_AtEarliest};
// In each of these tables index 0 is online, 1 the tour and 2 real-time events. A new kind needs
// an entry in every table and a higher kCalendarKinds; an entry left out would be a null pointer.
CalendarBoolFn Calendar_AtLatest[kCalendarKinds] = {Online_AtLatest, VKATour_AtLatest, RealTime_AtLatest};
CalendarFillCellFn Calendar_FillCell[kCalendarKinds] = {Online_FillCell, VKATour_FillCell, RealTime_FillCell};
CalendarGetLineFn Calendar_GetLine[kCalendarKinds] = {Online_GetLine, VKATour_GetLine, RealTime_GetLine};
CalendarGetValFn Calendar_GetVal[kCalendarKinds] = {Online_GetVal, VKATour_GetVal, RealTime_GetVal};
CalendarBottomLineFn Calendar_GetBottomLine[kCalendarKinds] = {Online_GetBottomLine, VKATour_GetBottomLine,
                                                               RealTime_GetBottomLine};
CalendarPopupTypeFn Calendar_GetPopupType[kCalendarKinds] = {Online_GetPopupType, VKATour_GetPopupType,
                                                             RealTime_GetPopupType};
CalendarPopupRowFn Calendar_GetPopupRow[kCalendarKinds] = {Online_GetPopupRow, VKATour_GetPopupRow,
                                                           RealTime_GetPopupRow};
CalendarDayFn Calendar_GetCurrentDay[kCalendarKinds] = {Online_GetCurrentDay, VKATour_GetCurrentDay,
                                                        RealTime_GetCurrentDay};
CalendarVoidFn Calendar_Init[kCalendarKinds] = {Online_Init, VKATour_Init, RealTime_Init};
CalendarEventNameFn Calendar_GetEventName[kCalendarKinds] = {Online_GetEventName, VKATour_GetEventName,
                                                             RealTime_GetEventName};
namespace {
// These wrappers return both kinds' event information as const void*, so that one table can hold
// them. A caller has to know the kind before it casts the result back.
const void* TourEventInfo(CalDate day) { return GM_VkaTourMode_GetEventInfoByDate(day); }
const void* RealTimeEventInfo(CalDate day) { return GM_RealtimeMode_GetEventInfoByDate(day); }
}  // namespace
// The online kind has no function here, so Calendar_CallGetEventInfo tests the entry before
// calling it.
CalendarEventInfoFn Calendar_GetEventInfo[kCalendarKinds] = {nullptr, TourEventInfo, RealTimeEventInfo};
CalendarVoidFn Calendar_Play[kCalendarKinds] = {Online_Play, VKATour_Play, RealTime_Play};
CalendarBoolFn Calendar_IsSimulationNecessary[kCalendarKinds] = {
    Online_IsSimulationNecessary, VKATour_IsSimulationNecessary, RealTime_IsSimulationNecessary};

// ---- guarded dispatch -----------------------------------------------------------------------------------

bool Calendar_CallAtEarliest(int32_t kind) { return KindOk(kind, "AtEarliest") && Calendar_AtEarliest[kind](); }
// The && stops before the table is indexed when the kind is refused, and the answer is then false.
bool Calendar_CallAtLatest(int32_t kind) { return KindOk(kind, "AtLatest") && Calendar_AtLatest[kind](); }
int32_t Calendar_CallFillCell(int32_t kind, char* text, uint32_t size, CalDate day, int32_t* state, int32_t* mark) {
    // A refused kind returns -1, the same as a cell without a texture, and writes none of the
    // outputs.
    return KindOk(kind, "FillCell") ? Calendar_FillCell[kind](text, size, day, state, mark) : -1;
}
void Calendar_CallGetLine(int32_t kind, int32_t line, char* text, uint32_t size) {
    // For a refused kind the text is not touched, so a caller that shows it anyway must have set
    // it before.
    if (KindOk(kind, "GetLine")) Calendar_GetLine[kind](line, text, size);
}
int32_t Calendar_CallGetVal(int32_t kind, int32_t value) {
    return KindOk(kind, "GetVal") ? Calendar_GetVal[kind](value) : -1;
}
void Calendar_CallGetBottomLine(int32_t kind, CalDate day, int32_t unused, char* text, uint32_t size) {
    if (KindOk(kind, "GetBottomLine")) Calendar_GetBottomLine[kind](day, unused, text, size);
}
int32_t Calendar_CallGetPopupType(int32_t kind, CalDate day) {
    // -1 stands for a refused kind.
    return KindOk(kind, "GetPopupType") ? Calendar_GetPopupType[kind](day) : -1;
}
void Calendar_CallGetPopupRow(int32_t kind, int32_t row, char* label, uint32_t labelSize, char* value,
                              uint32_t valueSize) {
    if (KindOk(kind, "GetPopupRow")) Calendar_GetPopupRow[kind](row, label, labelSize, value, valueSize);
}
CalDate Calendar_CallGetCurrentDay(int32_t kind) {
    // Falls back to the clock's date, so the caller gets a usable day even for a refused kind.
    return KindOk(kind, "GetCurrentDay") ? Calendar_GetCurrentDay[kind]() : CalDate_GetToday();
}
void Calendar_CallInit(int32_t kind) {
    if (KindOk(kind, "Init")) Calendar_Init[kind]();
}
const char* Calendar_CallGetEventName(int32_t kind, CalDate day) {
    // A refused kind gives an empty name, which EventLine turns into the no-event text.
    return KindOk(kind, "GetEventName") ? Calendar_GetEventName[kind](day) : "";
}
const void* Calendar_CallGetEventInfo(int32_t kind, CalDate day) {
    // Null has two causes before the lookup, a refused kind or a kind without event information,
    // and each writes its own log line.
    if (!KindOk(kind, "GetEventInfo")) return nullptr;
    if (Calendar_GetEventInfo[kind] == nullptr) {
        Diag_Printf("calendar: kind %d has no event information\n", static_cast<int>(kind));
        return nullptr;
    }
    return Calendar_GetEventInfo[kind](day);
}
void Calendar_CallPlay(int32_t kind) {
    if (KindOk(kind, "Play")) Calendar_Play[kind]();
}
bool Calendar_CallIsSimulationNecessary(int32_t kind) {
    // A refused kind answers false, the same as a kind that needs no simulation.
    return KindOk(kind, "IsSimulationNecessary") && Calendar_IsSimulationNecessary[kind]();
}
