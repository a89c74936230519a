// Writers of the course data and the golfer roster, all big-endian:
//   course table 'COUR' (120-byte records) with the long names 'COUS' (terminated texts; each record's
//   offset points at its name), 'COUI' (48-byte records), weather 'WEAT' (five 12-byte entries per
//   course), course information 'CRI ' (23 courses of 18 80-byte hole records and four 16-byte tee
//   records, exactly 34,592 bytes), compilation courses 'CMPS' (ten 118-byte records, 1,180 bytes) and
//   the roster 'stat' (69 records of 496 bytes). Field offsets are those of the game's record types.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/writers/GcbWriter.h"

namespace course {

struct CourseRecord {
    std::string id;  // four characters
    std::string longName;
    uint8_t uiOrder = 0;
    uint8_t locked = 0;
    uint8_t hour = 12;
    int8_t season = 0;
    uint8_t crac[18] = {};
    int8_t temperature[2][4] = {};
    std::string logo;  // at most 15 characters
    std::string shot;
    float groundMip[3] = {};
};

// 'COUR' and the 'COUS' block its name offsets point into (names in record order).
void BuildCourseTable(const std::vector<CourseRecord>& courses, std::vector<uint8_t>* cour,
                      std::vector<uint8_t>* cous);
// `count` 'COUI' records; record i's bytes are i + k for byte k.
std::vector<uint8_t> BuildCoui(int count);

struct WeatherEntry {
    float weight = 0.0f;
    int32_t bounds[2] = {};
};
std::vector<uint8_t> BuildWeather(const std::vector<std::array<WeatherEntry, 5>>& courses);

struct HoleInfo {
    int32_t par = 4;
    int32_t handicap = 0;
    int32_t yardage[4] = {};  // by tee colour 0-3
    int32_t windDir = 0;
    float windSpeed = 0.0f;
    uint8_t simpleRender = 0;
    uint8_t fairway = 0;
    int32_t proofIndex = 0;
};
struct CourseInfo {
    HoleInfo holes[18];
    int32_t totalPar[4] = {};
    float rating[4] = {};
};
// Exactly 34,592 bytes: the given courses first, the rest zero.
std::vector<uint8_t> BuildCourseInfo(const std::vector<CourseInfo>& courses);

struct CompilationCourse {
    uint8_t course[18] = {};
    uint8_t hole[18] = {};  // 1-18
    std::string name;       // at most 63 characters
};
// Exactly 1,180 bytes: the given records first, the rest zero.
std::vector<uint8_t> BuildCompilationCourses(const std::vector<CompilationCourse>& courses);

// A client chunk of the given id holding the bytes.
gcb::ClientChunk Chunk(const char (&id)[5], std::vector<uint8_t> data);

}  // namespace course

namespace roster {

struct Golfer {
    uint8_t model = 0;
    std::string first, last, nick;  // at most 32 bytes each (a name filling its field is unterminated)
    uint8_t characterStyle = 0;
    int8_t rating = 0;
    uint8_t ball = 0;
    uint8_t teeSetting = 0;
    int8_t display[12] = {};
    int8_t playing[12] = {};
    int8_t levels[12] = {};
    int8_t availableFromStart = 0;
    uint32_t clubBag = 0;
    uint32_t profileValue = 0;
    std::string preset;  // the appearance name at 0x128
    // As a computer golfer: the typical mishit (0-8) and its chance in percent, the physics' shot-model
    // flag, the signed shot-shape control and the natural shot shape per club class (1 straight).
    uint8_t mishitKind = 0;
    uint8_t mishitChance = 0;
    uint8_t shotModelFlag = 0;
    int8_t shapeControl = 0;
    uint8_t naturalShape[4] = {1, 1, 1, 1};
};

// 69 records: the given golfers first, the rest zero.
std::vector<uint8_t> BuildRoster(const std::vector<Golfer>& golfers);
// One record's 496 bytes.
std::vector<uint8_t> BuildGolferRecord(const Golfer& golfer);

}  // namespace roster
