/*
 * Dates are split and rebuilt around two anchors: counting starts at 1900, and 2000 starts after
 * 36,525 days. CalDate_SetMDY and CalDate_GetMDY carry the calendar arithmetic, and both take leap
 * years and month lengths from the same helpers, so a valid date survives the round trip. The
 * field getters, the month stepping and the text forms go through that pair, while day stepping
 * and the weekday work on the bare number. Apart from the hook for today's date, nothing here
 * keeps state between calls.
 */
#include "career/CalDate.h"

#include "core/Locale.h"
#include "core/RTClock.h"
#include "core/sfstring.h"
#include "platform/base/FloatConv.h"

const uint8_t g_daysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

CalDate (*gCalDateTodayHook)() = nullptr;

namespace {

bool IsLeap(uint64_t y) {
    return y % 4 == 0 && (y % 100 != 0 || y == 1900 || y % 400 == 0);
}

uint32_t YearLength(uint32_t y) {
    return IsLeap(y) ? 366 : 365;
}

// Gregorian leap years in 1..n.
uint64_t LeapsUpTo(uint64_t n) {
    return n / 4 - n / 100 + n / 400;
}

// Days of the whole years from `from` up to the year before `to` (nothing when to <= from). Closed form,
// so that a wild year costs no more than a plausible one.
uint64_t DaysOfYears(uint64_t from, uint64_t to) {
    if (to <= from) return 0;
    // Both counts start at year 1, so their difference leaves the leap years of from to to - 1.
    // For 1900 to 2000 that is 484 - 460 = 24, and the extra 1900 makes 25, giving 36,525 days.
    uint64_t leaps = LeapsUpTo(to - 1) - LeapsUpTo(from - 1);
    // 1900 counts as a leap year although the Gregorian rule skips it.
    if (from <= 1900 && 1900 < to) ++leaps;
    return 365 * (to - from) + leaps;
}

}  // namespace

uint32_t DaysInMonth(uint32_t month, uint32_t year) {
    if (month == 0 || month > 12) month = 12;
    if (month == 2 && IsLeap(year)) return 29;
    return g_daysInMonth[month - 1];
}

void CalDate_SetMDY(CalDate* date, uint32_t month, uint32_t day, uint32_t year) {
    uint64_t total;
    if (year < 2000)
        total = year > 1900 ? DaysOfYears(1900, year) : 0;
    else
        total = 36525 + DaysOfYears(2000, year);
    // Months before the given one: January to December at most once, then 31 for every month past
    // December (their length reads as December's).
    const uint32_t before = month == 0 ? 0 : month - 1;
    const uint32_t within = before < 12 ? before : 12;
    // February takes its length from the year, so the leap day enters the sum only for dates after
    // that month.
    for (uint32_t m = 1; m <= within; ++m) total += DaysInMonth(m, year);
    if (before > 12) total += 31ull * (before - 12);
    total += day;
    *date = static_cast<CalDate>(total & 0xFFFF);
}

uint32_t CalDate_GetMDY(const CalDate* date, uint32_t* month, uint32_t* day, uint32_t* year) {
    uint32_t rest = *date;
    uint32_t y = 1900;
    // Day 36,525 is 31 December 1999 and stays in the first century; 36,526 becomes day 1 of 2000.
    // The jump must equal the constant in CalDate_SetMDY.
    if (rest > 36525) {
        y = 2000;
        rest -= 36525;
    }
    // The comparison is strict because days count from 1: a rest of 366 in 1900 is still 31
    // December. Day number 0 passes through both loops and comes out as day 0 of January 1900.
    while (rest > YearLength(y)) {
        rest -= YearLength(y);
        ++y;
    }
    uint32_t m = 1;
    while (m < 12 && rest > DaysInMonth(m, y)) {
        rest -= DaysInMonth(m, y);
        ++m;
    }
    if (month) *month = m;
    if (day) *day = rest;
    if (year) *year = y;
    return y;
}

uint32_t CalDate_GetYear(CalDate date) {
    uint32_t m, d, y;
    return CalDate_GetMDY(&date, &m, &d, &y);
}

uint32_t CalDate_GetMonth(CalDate date) {
    uint32_t m, d, y;
    CalDate_GetMDY(&date, &m, &d, &y);
    return m;
}

uint32_t CalDate_GetDay(CalDate date) {
    uint32_t m, d, y;
    CalDate_GetMDY(&date, &m, &d, &y);
    return d;
}

CalDate* CalDate_AddDays(CalDate* date, int32_t days) {
    *date = static_cast<CalDate>(*date + static_cast<uint32_t>(days));
    return date;
}

CalDate* CalDate_AddMonths(CalDate* date, int32_t months) {
    uint32_t m, d, y;
    CalDate_GetMDY(date, &m, &d, &y);
    // The sum is 64-bit so that an extreme month step cannot overflow.
    int64_t month = static_cast<int64_t>(m) + months;
    uint32_t year = y;
    if (month > 12) {
        // Whole years are carried so that the month lands in 1 to 12: November plus 3 gives 14, k
        // = 1, February of the next year. A sum of 24 also gives k = 1 and stays December.
        const int64_t k = (month - 1) / 12;
        month -= 12 * k;
        year += static_cast<uint32_t>(k);
    } else if (month < 1) {
        // The same carry downward: a sum of 0 gives k = 1 and December of the year before, -11
        // gives January of that year, and -12 gives December two years back.
        const int64_t k = (12 - month) / 12;
        month += 12 * k;
        year -= static_cast<uint32_t>(k);  // may wrap: SetMDY copes with any year
    }
    const uint32_t length = DaysInMonth(static_cast<uint32_t>(month), year);
    if (d > length) d = length;
    CalDate_SetMDY(date, static_cast<uint32_t>(month), d, year);
    return date;
}

int32_t CalDate_GetDayOfWeek(const CalDate* date) {
    // Day 1 maps to 1, and 1 January 2000, number 36,526, maps to 7, a Saturday. Day number 0
    // gives 0.
    return (static_cast<int32_t>(*date) - 1) % 7 + 1;
}

CalDate CalDate_GetToday() {
    if (gCalDateTodayHook) return gCalDateTodayHook();
    long month = 1, day = 1, year = 2000;
    RTClock_GetCurrentTime(&month, &day, &year, nullptr, nullptr, nullptr, nullptr);
    CalDate today;
    CalDate_SetMDY(&today, static_cast<uint32_t>(month), static_cast<uint32_t>(day),
                   static_cast<uint32_t>(year));
    return today;
}

void CalDate_ToString(CalDate date, char* buffer, uint32_t size) {
    uint32_t m, d, y;
    CalDate_GetMDY(&date, &m, &d, &y);
    // The values are swapped, not the tokens: with a text of <DD>/<MM>, 4 July prints as 07/04.
    if (Locale_GetLanguage() == 0) {
        const uint32_t t = m;
        m = d;
        d = t;
    }
    char work[32];
    _sfstrcpy(nullptr, 0, work, Locale_GetString("UI_DateFormat"), sizeof work);
    Locale_SubstToken(work, sizeof work, "<DD>", "%02d", static_cast<int>(d));
    Locale_SubstToken(work, sizeof work, "<MM>", "%02d", static_cast<int>(m));
    Locale_SubstToken(work, sizeof work, "<YYYY>", "%04d", static_cast<int>(y));
    _sfstrcpy(nullptr, 0, buffer, work, size);
}

void CalDate_ToStringMD(CalDate date, char* buffer, uint32_t size) {
    uint32_t m, d, y;
    CalDate_GetMDY(&date, &m, &d, &y);
    sfsnprintf(buffer, size, "%d/%d", static_cast<int>(d), static_cast<int>(m));
}

void CalDate_SetMDYHMS(uint64_t* stamp, uint32_t month, uint32_t day, uint32_t year, uint32_t hours,
                       uint32_t minutes, uint32_t seconds) {
    CalDate d;
    CalDate_SetMDY(&d, month, day, year);
    // Each product is rounded to single precision, as the stored stamps were made.
    volatile float dayPart = static_cast<float>(d);
    // The volatile variable forces a store after each step, so the compiler cannot fold the
    // factors into one. Day 36,527 is 3,155,932,800 seconds but ends as 3,155,932,672.
    dayPart = dayPart * 24.0f;
    dayPart = dayPart * 60.0f;
    dayPart = dayPart * 60.0f;
    const float dayValue = dayPart;
    // The time of day is converted apart from the days, so its seconds are not lost in their
    // coarser rounding.
    const float timePart = static_cast<float>(seconds) + static_cast<float>(hours * 3600u + minutes * 60u);
    *stamp = FloatToInt<uint64_t>(dayValue) + FloatToInt<uint64_t>(timePart);
}
