// The course list of the game: every course the game knows by hole-file marker and four-character code,
// and the fixed names that other tables take from it.
//
// A course's hole files carry its marker ("COURSE_" and the course's name in capitals; the one-hole
// course uses its hole-number prefix "15_"); its code is the first four letters of the name, except for
// one course whose code differs. Ashbury is the sample disc's course.
#pragma once

#include <cstdint>

struct CourseListEntry {
    const char* marker;
    uint32_t code;
};

constexpr int32_t kCourseListSize = 14;
// In the order the hole-file name is tested.
extern const CourseListEntry gCourseList[kCourseListSize];
// The course random rounds always skip.
extern const uint32_t kRandom18SkippedCourse;
// The sample disc's course.
extern const uint32_t kSampleDiscCourse;

// The skills courses by position: the per-course tables of 19 courses (the hoops-course targets of the
// earnings table, the golfer-bonus record's beaten-course flags) are indexed through it.
constexpr int32_t kCourseIDMapSize = 19;
extern const uint32_t courseIDmap[kCourseIDMapSize];

// The driver-model table: seven 13-byte model names.
extern const char gDriverModelNames[7][13];
