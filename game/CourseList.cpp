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

// The skills courses by position: the game's course list in its order, then the putting course and
// four numbers no course table holds.
const uint32_t courseIDmap[kCourseIDMapSize] = {
    FourCC("ASHB"), FourCC("BRAC"), FourCC("CALD"), FourCC("DUNH"), FourCC("ELMS"), FourCC("FAIR"), FourCC("GLEN"),
    FourCC("HARR"), FourCC("IVYB"), FourCC("KEST"), FourCC("MARS"), FourCC("NORT"), FourCC("SNDP"), FourCC("ZOZI"),
    FourCC("PUTT"), FourCC("RS15"), FourCC("RS16"), FourCC("RS17"), FourCC("RS18"),
};

const uint32_t kRandom18SkippedCourse = FourCC("HARR");
const uint32_t kSampleDiscCourse = FourCC("ASHB");

const char gDriverModelNames[7][13] = {"drv_tempo", "drv_arcline", "drv_classic", "drv_bigface",
                                       "drv_lowspin", "drv_carbon", "drv_vortex"};
