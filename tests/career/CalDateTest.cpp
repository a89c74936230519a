// Calendar dates: building, splitting, stepping, weekdays, month lengths, the text forms and the stamp.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "career/CalDate.h"
#include "core/Locale.h"
#include "tests/gamecore/GameCoreFixture.h"
#include "tools/writers/TextWriter.h"

namespace {

struct Ymd {
    uint32_t month, day, year;
};

CalDate Make(uint32_t month, uint32_t day, uint32_t year) {
    CalDate d = 0xBEEF;
    CalDate_SetMDY(&d, month, day, year);
    return d;
}

Ymd Split(CalDate d) {
    Ymd r{};
    EXPECT_EQ(CalDate_GetMDY(&d, &r.month, &r.day, &r.year), r.year);
    return r;
}

// The day number by walking year by year and month by month, as the stored dates were made (years
// before 1900 add nothing), in 64 bits.
uint64_t Walk(uint32_t month, uint32_t day, uint32_t year) {
    auto leap = [](uint32_t y) { return y % 4 == 0 && (y % 100 != 0 || y == 1900 || y % 400 == 0); };
    uint64_t total = year < 2000 ? 0 : 36525;
    for (uint32_t y = year < 2000 ? 1900 : 2000; y < year; ++y) total += leap(y) ? 366 : 365;
    for (uint32_t m = 1; m < month; ++m) total += DaysInMonth(m, year);
    return total + day;
}

TEST(CalDate, DayNumbersAndTheirSplits) {
    struct Case {
        Ymd date;
        CalDate number;
    };
    const Case cases[] = {
        {{1, 1, 1900}, 1},       {{2, 29, 1900}, 60},   {{3, 1, 1900}, 61},     {{12, 31, 1999}, 36525},
        {{1, 1, 2000}, 36526},   {{1, 1, 2008}, 39448}, {{2, 29, 2008}, 39507}, {{6, 4, 2079}, 65535},
        {{11, 30, 1981}, 29920}, {{9, 1, 2006}, 38961}, {{9, 30, 2007}, 39355},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.date.month << "/" << c.date.day << "/" << c.date.year);
        EXPECT_EQ(Make(c.date.month, c.date.day, c.date.year), c.number);
        const Ymd back = Split(c.number);
        EXPECT_EQ(back.month, c.date.month);
        EXPECT_EQ(back.day, c.date.day);
        EXPECT_EQ(back.year, c.date.year);
    }
    // Every number splits into a date that builds it again.
    for (uint32_t n = 1; n <= 65535; ++n) {
        const Ymd s = Split(static_cast<CalDate>(n));
        ASSERT_EQ(Make(s.month, s.day, s.year), n) << n;
    }
    EXPECT_EQ(CalDate_GetYear(36526), 2000u);
    EXPECT_EQ(CalDate_GetMonth(39507), 2u);
    EXPECT_EQ(CalDate_GetDay(39507), 29u);
}

TEST(CalDate, InputsOutOfRangeAreUsedAsTheyComeAndStoredAsTheLow16Bits) {
    // A day past the month's end rolls over; month 0 adds no months; months past 12 add 31 each.
    EXPECT_EQ(Make(2, 30, 2008), Make(3, 1, 2008));
    EXPECT_EQ(Make(0, 5, 2008), Make(1, 5, 2008));
    EXPECT_EQ(Make(14, 1, 2008), static_cast<CalDate>(Make(1, 1, 2009) + 31));
    // A year before 1900 adds no years.
    EXPECT_EQ(Make(3, 1, 1850), Make(3, 1, 1900) - 1);  // 1850 is not a leap year
    // The sums agree with the walk wherever the walk finishes, and wrap past 4 June 2079.
    for (uint32_t year :
         {1900u, 1901u, 1999u, 2000u, 2001u, 2079u, 2080u, 2100u, 2101u, 2400u, 2401u, 3001u}) {
        for (uint32_t month : {1u, 2u, 3u, 12u, 13u, 40u}) {
            SCOPED_TRACE(testing::Message() << month << "/" << year);
            EXPECT_EQ(Make(month, 17, year), static_cast<CalDate>(Walk(month, 17, year) & 0xFFFF));
        }
    }
    // A wild year, such as a month step below year 0 wrapping the unsigned year, finishes at once (a walk
    // year by year would run for minutes, past the test's time limit), and its days still follow each other.
    CalDate d = Make(1, 15, 2008);
    CalDate_AddMonths(&d, INT32_MIN);
    CalDate_SetMDY(&d, 5, 5, 0xFFFFFFFFu);
    EXPECT_EQ(static_cast<CalDate>(Make(5, 6, 0xFFFFFFFFu)), static_cast<CalDate>(d + 1));
}

TEST(CalDate, WeekdaysMonthStepsDayStepsAndMonthLengths) {
    CalDate d = Make(1, 1, 2000);
    EXPECT_EQ(CalDate_GetDayOfWeek(&d), 7);  // Saturday
    d = Make(1, 1, 2008);
    EXPECT_EQ(CalDate_GetDayOfWeek(&d), 3);  // Tuesday
    d = 1;
    EXPECT_EQ(CalDate_GetDayOfWeek(&d), 1);
    d = 0;
    EXPECT_EQ(CalDate_GetDayOfWeek(&d), 0);  // truncated towards zero

    struct Step {
        Ymd from;
        int32_t months;
        Ymd to;
    };
    const Step steps[] = {
        {{1, 31, 2008}, 1, {2, 29, 2008}},    {{1, 31, 2009}, 1, {2, 28, 2009}},
        {{12, 15, 2008}, 1, {1, 15, 2009}},   {{1, 15, 2008}, -12, {1, 15, 2007}},
        {{3, 31, 2009}, -1, {2, 28, 2009}},   {{1, 10, 2008}, -1, {12, 10, 2007}},
        {{1, 10, 2008}, -13, {12, 10, 2006}}, {{5, 31, 2008}, 25, {6, 30, 2010}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message()
                     << s.from.month << "/" << s.from.day << "/" << s.from.year << " + " << s.months);
        CalDate date = Make(s.from.month, s.from.day, s.from.year);
        EXPECT_EQ(CalDate_AddMonths(&date, s.months), &date);
        EXPECT_EQ(date, Make(s.to.month, s.to.day, s.to.year));
    }

    d = 1;
    EXPECT_EQ(*CalDate_AddDays(&d, -1), 0);
    d = 65535;
    EXPECT_EQ(*CalDate_AddDays(&d, 1), 0);
    d = 100;
    EXPECT_EQ(*CalDate_AddDays(&d, 65536 + 5), 105);

    struct Length {
        uint32_t month, year, days;
    };
    const Length lengths[] = {{2, 1900, 29}, {2, 2000, 29},  {2, 2100, 28}, {2, 2008, 29}, {2, 2009, 28},
                              {0, 2009, 31}, {13, 2009, 31}, {4, 2009, 30}, {99, 2008, 31}};
    for (const Length& l : lengths)
        EXPECT_EQ(DaysInMonth(l.month, l.year), l.days) << l.month << "/" << l.year;
}

TEST(CalDate, SecondsStampsKeepTheSinglePrecisionDayPart) {
    uint64_t midnight = 0, second = 0, odd = 0;
    CalDate_SetMDYHMS(&midnight, 1, 1, 2008, 0, 0, 0);
    CalDate_SetMDYHMS(&second, 1, 1, 2008, 0, 0, 1);
    EXPECT_EQ(second - midnight, 1u);
    // 2 January 2008 is day 39,449: 3,408,393,600 seconds exactly, rounded to 3,408,393,728.
    CalDate_SetMDYHMS(&odd, 1, 2, 2008, 0, 0, 0);
    EXPECT_EQ(odd, 3408393728ull);
    // 1 January 2008, day 39,448: 3,408,307,200 is a multiple of 256 and stays.
    EXPECT_EQ(midnight, 3408307200ull);
    uint64_t later = 0;
    CalDate_SetMDYHMS(&later, 1, 1, 2008, 13, 7, 30);
    EXPECT_EQ(later - midnight, 13u * 3600 + 7 * 60 + 30);
}

class CalDateText : public GameCoreTest {
protected:
    void TearDown() override {
        currentLanguage = LOCALE_LANGUAGE_OS;
        Locale_Reset();
        GameCoreTest::TearDown();
    }
    void InstallPattern(const std::string& pattern) {
        std::vector<uint8_t> table;
        std::string error;
        ASSERT_TRUE(text::BuildStringTable({{"UI_DateFormat", pattern}}, &table, &error)) << error;
        Locale_vStringTableCallback(MakeChunk(text::StringTableChunkId(0), table));
        Locale_vSetLanguageStrings();
    }
};

TEST_F(CalDateText, TheLongFormExchangesDayAndMonthInEnglishOnly) {
    const CalDate d = Make(7, 9, 2008);
    char out[32];
    currentLanguage = 0;
    InstallPattern("<MM>-<DD>-<YYYY>");
    CalDate_ToString(d, out, sizeof out);
    EXPECT_STREQ(out, "09-07-2008");
    currentLanguage = 1;
    CalDate_ToString(d, out, sizeof out);
    EXPECT_STREQ(out, "07-09-2008");
    // Bounded by the caller's size; a pattern growing past 31 characters is cut.
    char small[6];
    CalDate_ToString(d, small, sizeof small);
    EXPECT_STREQ(small, "07-09");
    CalDate_ToStringMD(d, out, sizeof out);
    EXPECT_STREQ(out, "9/7");
    CalDate_ToStringMD(Make(12, 25, 2008), small, 4);
    EXPECT_STREQ(small, "25/");
}

TEST_F(CalDateText, AMissingPatternCopiesTheKeysName) {
    Locale_Reset();
    char out[32];
    CalDate_ToString(Make(7, 9, 2008), out, sizeof out);
    EXPECT_STREQ(out, "UI_DateFormat");
}

}  // namespace
