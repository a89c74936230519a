// The calendar query layer: one back-end per calendar kind (0 online, 1 tour season, 2 real-time events)
// answering, for a day, whether an event runs, what it is called, what a calendar cell shows, which rows
// an event popup has, which summary lines to show, whether the shown month is the first or last one and
// how to start the event. Every operation is reached through a dispatch table indexed by the kind; the
// back-ends read the one shared state record, which whoever wires the layer fills before calling.
//
// The Calendar_* helpers below the tables guard the kind: a kind outside 0-2 (or the online back-end's
// missing event-info entry) answers the operation's default with a diagnostic instead of a call.
#pragma once

#include <cstdint>

#include "career/CalDate.h"

struct CalendarState {
    CalDate today;
    CalDate selectedDay;
    uint32_t shownMonth;  // 1-12
    uint32_t shownYear;
    int32_t kind;
    int32_t popupType;
    uint8_t seasonComplete;
};
extern CalendarState gCalendarState;

enum : int32_t {
    kCalendarOnline = 0,
    kCalendarTour = 1,
    kCalendarRealTime = 2,
    kCalendarKinds = 3,
};

// Popup types: tour 0-3 and -2/-3, real-time 4-6, online -1.
enum : int32_t {
    kCalPopupTourInProgress = 0,
    kCalPopupTourResults = 1,
    kCalPopupTourUpcoming = 2,
    kCalPopupTourStartsToday = 3,
    kCalPopupOtherSeason = -2,
    kCalPopupOtherMonth = -3,
    kCalPopupRealTimeToday = 4,
    kCalPopupRealTimeResults = 5,
    kCalPopupRealTimeUpcoming = 6,
    kCalPopupOnline = -1,
};

using CalendarBoolFn = bool (*)();
using CalendarFillCellFn = int32_t (*)(char* text, uint32_t size, CalDate day, int32_t* state, int32_t* mark);
using CalendarGetLineFn = void (*)(int32_t line, char* text, uint32_t size);
using CalendarGetValFn = int32_t (*)(int32_t);
using CalendarBottomLineFn = void (*)(CalDate day, int32_t unused, char* text, uint32_t size);
using CalendarPopupTypeFn = int32_t (*)(CalDate day);
using CalendarPopupRowFn = void (*)(int32_t row, char* label, uint32_t labelSize, char* value, uint32_t valueSize);
using CalendarDayFn = CalDate (*)();
using CalendarVoidFn = void (*)();
using CalendarEventNameFn = const char* (*)(CalDate day);
using CalendarEventInfoFn = const void* (*)(CalDate day);

extern CalendarBoolFn Calendar_AtEarliest[kCalendarKinds];
extern CalendarBoolFn Calendar_AtLatest[kCalendarKinds];
extern CalendarFillCellFn Calendar_FillCell[kCalendarKinds];
extern CalendarGetLineFn Calendar_GetLine[kCalendarKinds];
extern CalendarGetValFn Calendar_GetVal[kCalendarKinds];
extern CalendarBottomLineFn Calendar_GetBottomLine[kCalendarKinds];
extern CalendarPopupTypeFn Calendar_GetPopupType[kCalendarKinds];
extern CalendarPopupRowFn Calendar_GetPopupRow[kCalendarKinds];
extern CalendarDayFn Calendar_GetCurrentDay[kCalendarKinds];
extern CalendarVoidFn Calendar_Init[kCalendarKinds];
extern CalendarEventNameFn Calendar_GetEventName[kCalendarKinds];
extern CalendarEventInfoFn Calendar_GetEventInfo[kCalendarKinds];  // online: none
extern CalendarVoidFn Calendar_Play[kCalendarKinds];
extern CalendarBoolFn Calendar_IsSimulationNecessary[kCalendarKinds];

// ---- the back-ends ----
bool Online_AtEarliest();
bool Online_AtLatest();
int32_t Online_FillCell(char* text, uint32_t size, CalDate day, int32_t* state, int32_t* mark);
void Online_GetLine(int32_t line, char* text, uint32_t size);
int32_t Online_GetVal(int32_t);
void Online_GetBottomLine(CalDate day, int32_t unused, char* text, uint32_t size);
int32_t Online_GetPopupType(CalDate day);
void Online_GetPopupRow(int32_t row, char* label, uint32_t labelSize, char* value, uint32_t valueSize);
CalDate Online_GetCurrentDay();
void Online_Init();
const char* Online_GetEventName(CalDate day);
void Online_Play();
bool Online_IsSimulationNecessary();

bool VKATour_AtEarliest();
bool VKATour_AtLatest();
int32_t VKATour_FillCell(char* text, uint32_t size, CalDate day, int32_t* state, int32_t* mark);
void VKATour_GetLine(int32_t line, char* text, uint32_t size);
int32_t VKATour_GetVal(int32_t);
void VKATour_GetBottomLine(CalDate day, int32_t unused, char* text, uint32_t size);
int32_t VKATour_GetPopupType(CalDate day);
void VKATour_GetPopupRow(int32_t row, char* label, uint32_t labelSize, char* value, uint32_t valueSize);
CalDate VKATour_GetCurrentDay();
void VKATour_Init();
const char* VKATour_GetEventName(CalDate day);
void VKATour_Play();
bool VKATour_IsSimulationNecessary();

bool RealTime_AtEarliest();
bool RealTime_AtLatest();
int32_t RealTime_FillCell(char* text, uint32_t size, CalDate day, int32_t* state, int32_t* mark);
void RealTime_GetLine(int32_t line, char* text, uint32_t size);
int32_t RealTime_GetVal(int32_t);
void RealTime_GetBottomLine(CalDate day, int32_t unused, char* text, uint32_t size);
int32_t RealTime_GetPopupType(CalDate day);
void RealTime_GetPopupRow(int32_t row, char* label, uint32_t labelSize, char* value, uint32_t valueSize);
CalDate RealTime_GetCurrentDay();
void RealTime_Init();
const char* RealTime_GetEventName(CalDate day);
void RealTime_Play();
bool RealTime_IsSimulationNecessary();

// The popup row tables of the tour and real-time back-ends (day = the state's selected day).
void VKATourPopup_GetRow_EventUpcoming(int32_t row, char* label, uint32_t labelSize, char* value, uint32_t valueSize);
void VKATourPopup_GetRow_EventResults(int32_t row, char* label, uint32_t labelSize, char* value, uint32_t valueSize);
void VKATourPopup_GetRow_EventInProgress(int32_t row, char* label, uint32_t labelSize, char* value,
                                         uint32_t valueSize);
void RealtimePopup_GetRow_EventUpcoming(int32_t row, char* label, uint32_t labelSize, char* value, uint32_t valueSize);
void RealtimePopup_GetRow_TodaysEvent(int32_t row, char* label, uint32_t labelSize, char* value, uint32_t valueSize);
void RealtimePopup_GetRow_EventResults(int32_t row, char* label, uint32_t labelSize, char* value, uint32_t valueSize);

// A place as an ordinal ("1st", "2nd", "3rd", "4th"; 11, 12 and 13 take "th"); 0 gives an empty text.
void Calendar_FormatPlace(int32_t place, char* text, uint32_t size);

// ---- guarded dispatch: the table entry of a kind, or the operation's default ----
bool Calendar_CallAtEarliest(int32_t kind);
bool Calendar_CallAtLatest(int32_t kind);
int32_t Calendar_CallFillCell(int32_t kind, char* text, uint32_t size, CalDate day, int32_t* state, int32_t* mark);
void Calendar_CallGetLine(int32_t kind, int32_t line, char* text, uint32_t size);
int32_t Calendar_CallGetVal(int32_t kind, int32_t value);
void Calendar_CallGetBottomLine(int32_t kind, CalDate day, int32_t unused, char* text, uint32_t size);
int32_t Calendar_CallGetPopupType(int32_t kind, CalDate day);
void Calendar_CallGetPopupRow(int32_t kind, int32_t row, char* label, uint32_t labelSize, char* value,
                              uint32_t valueSize);
CalDate Calendar_CallGetCurrentDay(int32_t kind);
void Calendar_CallInit(int32_t kind);
const char* Calendar_CallGetEventName(int32_t kind, CalDate day);
const void* Calendar_CallGetEventInfo(int32_t kind, CalDate day);
void Calendar_CallPlay(int32_t kind);
bool Calendar_CallIsSimulationNecessary(int32_t kind);
