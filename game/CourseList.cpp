#include "game/CourseList.h"

#include "platform/base/FourCC.h"

const CourseListEntry gCourseList[kCourseListSize] = {
    {"COURSE_ASHBURY", FourCC("ASHB")},
    {"COURSE_BRACKENRIDGE", FourCC("BRAC")},
    {"COURSE_CALDERWOOD", FourCC("CALD")},
    {"COURSE_DUNHOLM", FourCC("DUNH")},
    {"COURSE_ELMSTEAD", FourCC("ELMS")},
    {"COURSE_FAIRHAVEN", FourCC("FAIR")},
    {"COURSE_GLENMORRIS", FourCC("GLEN")},
    {"COURSE_HARROWGATE", FourCC("HARR")},
    {"COURSE_IVYBRIDGE", FourCC("IVYB")},
    {"COURSE_KESTREL", FourCC("KEST")},
    {"COURSE_MARSHFIELD", FourCC("MARS")},
    {"COURSE_NORTHCLIFFE", FourCC("NORT")},
    {"COURSE_SANDPIPER", FourCC("SNDP")},
    {"15_ZOZIMA", FourCC("ZOZI")},
};

const uint32_t kRandom18SkippedCourse = FourCC("HARR");
const uint32_t kSampleDiscCourse = FourCC("ASHB");

const char gDriverModelNames[7][13] = {"drv_tempo", "drv_arcline", "drv_classic", "drv_bigface",
                                       "drv_lowspin", "drv_carbon", "drv_vortex"};
