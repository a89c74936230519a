// Calendar dates of the career layer: 16-bit day numbers (day 1 = 1 January 1900, with 1900 counted as a
// leap year, so every number from 1 March 1900 on names the true date; 65,535 is 4 June 2079).
//
// The functions build day numbers from month, day and year, split them again, step them by days and
// months, tell the weekday and format them. Out-of-range inputs are used as they come: a day past the
// month's end rolls into the next month, a month of 0 or above 12 reads December's length, a year before
// 1900 adds no years, and results are stored as their low 16 bits.
#pragma once

#include <cstdint>

using CalDate = uint16_t;

extern const uint8_t g_daysInMonth[12];

// Today's day number from the calendar clock (or from the test hook below when set).
CalDate CalDate_GetToday();
// Tests set this to fix "today"; null reads the calendar clock.
extern CalDate (*gCalDateTodayHook)();

void CalDate_SetMDY(CalDate* date, uint32_t month, uint32_t day, uint32_t year);
// Writes month (1-12), day of month and year; returns the year.
uint32_t CalDate_GetMDY(const CalDate* date, uint32_t* month, uint32_t* day, uint32_t* year);
uint32_t CalDate_GetYear(CalDate date);
uint32_t CalDate_GetMonth(CalDate date);
uint32_t CalDate_GetDay(CalDate date);
// Adds the days modulo 65,536; returns date.
CalDate* CalDate_AddDays(CalDate* date, int32_t days);
// Moves the date by whole months; a day past the new month's end becomes its last day.
CalDate* CalDate_AddMonths(CalDate* date, int32_t months);
// Days of the month in the year; a month of 0 or above 12 counts as December.
uint32_t DaysInMonth(uint32_t month, uint32_t year);
// 1 Sunday ... 7 Saturday.
int32_t CalDate_GetDayOfWeek(const CalDate* date);
// The long form from the text "UI_DateFormat" (<DD>, <MM>, <YYYY>); in English the day and the month
// exchange places before substitution.
void CalDate_ToString(CalDate date, char* buffer, uint32_t size);
// "day/month" without leading zeros.
void CalDate_ToStringMD(CalDate date, char* buffer, uint32_t size);
// Seconds since the start of day 0; the day part is computed in single precision (a multiple of 256
// seconds for dates of the 2000s), as stored in profiles.
void CalDate_SetMDYHMS(uint64_t* stamp, uint32_t month, uint32_t day, uint32_t year, uint32_t hours,
                       uint32_t minutes, uint32_t seconds);
