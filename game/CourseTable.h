// The course table and the course information.
//
// The course table ('COUR' records with the 'COUS' long names, 'COUI' records and 'WEAT' weather
// weights) lists the courses of the game by four-character identifier: lock state at the start, place
// in the course-select screen, time of day, season, temperatures, logo and picture names, default
// course-customisation assets. The course information ('CRI ') gives per course and hole the par,
// handicap, yardages, prevailing wind and proofing index, and per tee the total par and rating. The
// compilation courses ('CMPS', loaded per language by the text module) are rounds built from holes of
// other courses. All records are big-endian and used in place.
//
// Course numbers: 0-20 course-table indices, 21-30 compilation courses, 31 Gala 18, 32 Random 18.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/Misc.h"
#include "game/IGameData.h"
#include "platform/base/Endian.h"
#include "platform/base/FourCC.h"

struct TStreamData;

// One 'COUR' record.
struct CourseTableRecord_t {
    be32 id;          // four-character code
    be32 nameOffset;  // of the long name in the 'COUS' block
    uint8_t unnamed08[0x18];
    bef32 groundMip[3];
    uint8_t uiOrder;  // place in the course-select screen
    uint8_t unnamed2D;
    uint8_t locked;  // locked at the start
    uint8_t hour;    // time of day
    uint8_t unnamed30[8];
    int8_t season;  // SEASON_e
    uint8_t defaultCrACAsset[18];
    uint8_t unnamed4B[5];
    int8_t temperature[2][4];  // per season, first and second set
    char logo[16];
    char shot[16];  // course picture name
};
static_assert(sizeof(CourseTableRecord_t) == 120);
static_assert(offsetof(CourseTableRecord_t, uiOrder) == 0x2C);
static_assert(offsetof(CourseTableRecord_t, season) == 0x38);
static_assert(offsetof(CourseTableRecord_t, temperature) == 0x50);
static_assert(offsetof(CourseTableRecord_t, shot) == 0x68);

// One weather entry of 'WEAT': five per course.
struct WeatherInfo_t {
    bef32 weight;
    bes32 bounds[2];
};
static_assert(sizeof(WeatherInfo_t) == 12);

constexpr int32_t kCourseInfoCourses = 23;
constexpr int32_t kWeatherTypes = 5;
constexpr int32_t kMaxLockedCourses = 23;

// Per hole of 'CRI '.
struct CourseHoleInfo_t {
    bes32 par;
    bes32 handicap;
    bes32 yardage[4];  // tee colours 3, 2, 1, 0
    bes32 windDir;
    uint8_t unnamed1C[0x10];
    bef32 windSpeed;
    uint8_t unnamed30[4];
    uint8_t simpleRender;
    uint8_t unnamed35[2];
    uint8_t fairwayHole;
    bes32 proofIndex;
    uint8_t unnamed3C[0x14];
};
static_assert(sizeof(CourseHoleInfo_t) == 80);
static_assert(offsetof(CourseHoleInfo_t, windSpeed) == 0x2C);
static_assert(offsetof(CourseHoleInfo_t, proofIndex) == 0x38);

struct CourseTeeInfo_t {
    uint8_t unnamed00[4];
    bes32 totalPar;
    bef32 rating;
    uint8_t unnamed0C[4];
};
static_assert(sizeof(CourseTeeInfo_t) == 16);

struct CourseInfo_t {
    CourseHoleInfo_t holes[18];
    CourseTeeInfo_t tees[4];
};
static_assert(sizeof(CourseInfo_t) == 1504);
constexpr uint32_t kCourseInfoSize = kCourseInfoCourses * sizeof(CourseInfo_t);
static_assert(kCourseInfoSize == 34592);

// One compilation course of 'CMPS': 18 entries of (course number, hole 1-18, one further byte), then
// its name.
struct CompilationCourse_t {
    uint8_t holes[18][3];
    char name[64];
};
static_assert(sizeof(CompilationCourse_t) == 118);
constexpr uint32_t kCompilationCoursesSize = 1180;

extern CourseTableRecord_t* gCourseTable;  // the copy of 'COUR', null until loaded
extern int32_t gNumTableRows;
extern CourseInfo_t gCourseInfo[kCourseInfoCourses];
extern WeatherInfo_t gWeatherInfo[kCourseInfoCourses][kWeatherTypes];
extern CompilationCourse_t gCompilationCourses[10];
static_assert(sizeof gCompilationCourses == kCompilationCoursesSize);

namespace CourseTable {

void RegisterStreamClients();
void UnRegisterStreamClients();
// The chunk callbacks. Each copies the chunk and frees it; a later load replaces the earlier copy.
void LoadCOURFromStream(TStreamData* chunk);
void LoadCOUSFromStream(TStreamData* chunk);
void LoadCOUIFromStream(TStreamData* chunk);
void LoadWEATFromStream(TStreamData* chunk);

int32_t numCourses();
// The number of courses minus those whose identifier is "ZOZI", "COM1" to "COM6" or "PUTT".
int32_t numRealCourses();
// True for an identifier that numRealCourses does not count.
bool IsSpecialCourseID(uint32_t id);
uint32_t getCourseID(int32_t course);
// "COM1"-"COM9" 21-29, "COMA" 30, "GL18" 31, "RD18" 32; other identifiers through the hash index
// (-1 when missing or no table is loaded).
int32_t getCourseIndex(uint32_t id);
uint8_t getLocked(int32_t course);
int32_t FE_LockedCourses(int32_t i);
int32_t numLockedCourses();
uint8_t getCourseSelectUIOrder(int32_t course);
const char* getCourseLogo(int32_t course);
const char* getCourseShot(int32_t course);
uint8_t getDefaultCrACAsset(int32_t course, int8_t slot);
int8_t getTemperature(int32_t course, int32_t season, uint8_t first);
const WeatherInfo_t* getWeatherInfo(int32_t course, int32_t weatherType);
// The long name: table courses from 'COUS' ("" for an offset outside the block or an unterminated
// name), 31 and 32 localised, 21-30 the compilation name; null otherwise.
const char* getCourseLongName(int32_t course);
// The identifier of a random ordinary course; 0 when there is none.
uint32_t getRandomCourse(eRandomType stream);

// The loaded 'COUS' block and 'COUI' records (tools and tests read them).
const char* LongNameBlock(uint32_t* size);
const uint8_t* CouiRecords(int32_t* count);
// Problems found by the loaders and name look-ups since the last Reset (refused or cut chunks, bad name
// offsets); korvo-tool reports them in its exit status.
int32_t Problems();
// Forgets every loaded table (tests and tools).
void Reset();

}  // namespace CourseTable

// Course information queries; round holes and the current course come from the game settings.
void GM_CourseInfo_RegisterStreamClients();
void GM_CourseInfo_UnRegisterStreamClients();
void GM_CourseInfo_LoadCRIfromStream(TStreamData* chunk);
// course - 21 for 21-30, else 0.
int32_t GM_CourseInfo_MapCompilationCourse(GM_CourseType_t course);
// The hole record of a course 0-22 and hole 0-17; null otherwise (with a diagnostic).
const CourseHoleInfo_t* GM_CourseInfo_GetHole(GM_CourseType_t course, int32_t hole);

int32_t GM_GetHolePar(GM_CourseType_t course, int32_t hole);
int32_t GM_GetHoleIndexPar(int32_t i);
int32_t GM_GetCurrentHolePar();
int32_t GM_GetCurrentCourseFront9Par();
int32_t GM_GetCurrentCourseBack9Par();
int32_t GM_GetCurrentCourseTotalPar(int32_t tee);
int32_t GM_GetTotalPar(GM_CourseType_t course, int32_t tee);
int32_t GM_CurrentCourseTotalPar4andPar5Holes();
int32_t GM_GetHoleTeeDistance(GM_CourseType_t course, int32_t hole, int32_t tee);
int32_t GM_GetHoleIndexTeeDistance(int32_t i, int32_t tee);
int32_t GM_GetCurrentCourseFront9Yardage(int32_t tee);
int32_t GM_GetCurrentCourseBack9Yardage(int32_t tee);
int32_t GM_GetCurrentCourseTotalYardage(int32_t tee);
uint8_t GM_GetHoleIndexHandicap(int32_t i);
float GM_GetCurrentHolePrevailingWindSpeed();
int32_t GM_GetCurrentHolePrevailingWindDir();
uint8_t GM_GetCurrentHoleSimpleRenderPreference();
float GM_GetRating(GM_CourseType_t course, int32_t tee);
int32_t GM_GetHoleKorvoProofIndex(GM_CourseType_t course, int32_t hole);
// The four-character code of the course being played (game/GameScore.cpp); 0 when its index names no
// course-table record.
uint32_t GM_GetCurrentCourseID();
