/*
 * Keeps the course data that arrives as stream chunks and answers questions about courses, holes
 * and tees. Registered callbacks copy variable-length chunks into allocated blocks and fixed-size
 * ones into global arrays, and the queries read those big-endian records in place. Table queries
 * check a course number against the loaded row count, hole queries against the 23 entries of
 * gCourseInfo. Round totals go through the game settings, which give a course and a hole per round
 * position. A reload frees the earlier block, so pointers into it must not be kept across a load
 * or Reset.
 */
#include "game/CourseTable.h"

#include <cstring>

#include "career/GameModeDriver.h"
#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/Locale.h"
#include "core/UAllocator.h"
#include "core/UStream.h"
#include "game/GameManager.h"
#include "game/StreamClients.h"
#include "platform/base/Diag.h"

CourseTableRecord_t* gCourseTable = nullptr;
int32_t gNumTableRows = 0;
CourseInfo_t gCourseInfo[kCourseInfoCourses];
WeatherInfo_t gWeatherInfo[kCourseInfoCourses][kWeatherTypes];
CompilationCourse_t gCompilationCourses[10];

namespace {

// RegisterStreamClients pairs these with their callbacks by position, so reordering the list would
// send chunks to the wrong loader.
constexpr uint32_t kCourIds[] = {FourCC("COUR"), FourCC("COUS"), FourCC("COUI"), FourCC("WEAT")};
constexpr uint32_t kCouiRecordSize = 48;

char* sLongNames = nullptr;  // the 'COUS' block
uint32_t sLongNamesSize = 0;
uint8_t* sCoui = nullptr;
int32_t sNumCoui = 0;
// Maps identifiers to rows of gCourseTable, so it has to be rebuilt whenever the table is
// replaced. It can be null while a table is loaded, if its allocation failed.
UIDHashTable_tag* sIndex = nullptr;
// Course numbers of the rows whose locked byte is set, in table order.
int32_t sLocked[kMaxLockedCourses];
int32_t sNumLocked = 0;
int32_t sProblems = 0;

void Problem() {
    ++sProblems;
}

// Replaces *block with a 16-aligned copy of the chunk's data (null for an empty chunk) and frees the
// chunk. False when no memory was left (the earlier copy is then kept).
bool CopyChunk(TStreamData* chunk, uint8_t** block, uint32_t* size) {
    // Read before the chunk is freed, since the size is still needed afterwards.
    const uint32_t n = chunk->dataSize;
    uint8_t* copy = nullptr;
    if (n) {
        copy = static_cast<uint8_t*>(gGolfAllocator.Alloc(n, QV::TagValuePair(QV::kTagAlignment, 16)));
        if (!copy) {
            char id[5];
            FourCCToString(chunk->chunkId, id);
            Diag_Printf("course table: no memory for a copy of '%s' (%u bytes); the earlier table is kept",
                        id, n);
            Problem();
            // The chunk is released on this path too, so a caller must not touch it after
            // CopyChunk, whatever the result.
            gGolfAllocator.Free(chunk, 0);
            return false;
        }
        std::memcpy(copy, chunk->data.get(), n);
    }
    gGolfAllocator.Free(chunk, 0);
    // The earlier block goes only once the new copy is complete. That is what lets a failed
    // allocation leave *block and *size as they were.
    gGolfAllocator.Free(*block, 0);
    *block = copy;
    *size = n;
    return true;
}

// Gives back the identifier index of an earlier table.
void FreeIndex() {
    if (!sIndex) return;
    gGolfAllocator.Free(sIndex->items, 0);
    gGolfAllocator.Free(sIndex, 0);
    sIndex = nullptr;
}

// Guards the table queries: false while no table is loaded and for numbers past the last row,
// which the callers turn into 0 or null.
bool TableCourse(int32_t course) {
    return gCourseTable && course >= 0 && course < gNumTableRows;
}

const CourseInfo_t* InfoCourse(GM_CourseType_t course) {
    // The limit is the fixed array size, not gNumTableRows, so this works without a loaded course
    // table.
    if (course < 0 || course >= kCourseInfoCourses) {
        Diag_Printf("course information: course %d is outside the %d courses", course, kCourseInfoCourses);
        return nullptr;
    }
    return &gCourseInfo[course];
}

const IGameData& Game() {
    return *GameMgr()->GetGameData();
}

// The hole record of round hole i of the current game; null outside 0-17.
const CourseHoleInfo_t* RoundHole(int32_t i) {
    if (i < 0 || i >= kRoundHoles) {
        Diag_Printf("course information: round hole %d is outside 0-17", i);
        return nullptr;
    }
    // The holes of one round may come from different courses, so both the course and the hole are
    // looked up by round position.
    return GM_CourseInfo_GetHole(Game().roundCourse[i], Game().roundHole[i]);
}

const CourseHoleInfo_t* CurrentHole() {
    return GM_CourseInfo_GetHole(Game().currentCourse, Game().currentHole);
}

// Sums wrap as the console's 32-bit arithmetic did; values from the disc may be anything.
int32_t SumPar(int32_t first, int32_t last) {
    // Both ends are included, so 0 to 8 adds nine holes. A hole without a record adds 0. The sum
    // is unsigned because signed overflow would be undefined in C++.
    uint32_t sum = 0;
    for (int32_t i = first; i <= last; ++i) sum += static_cast<uint32_t>(GM_GetHoleIndexPar(i));
    return static_cast<int32_t>(sum);
}

int32_t SumYardage(int32_t first, int32_t last, int32_t tee) {
    uint32_t sum = 0;
    for (int32_t i = first; i <= last; ++i) sum += static_cast<uint32_t>(GM_GetHoleIndexTeeDistance(i, tee));
    return static_cast<int32_t>(sum);
}

}  // namespace

// ---- course table ---------------------------------------------------------------------------------------

void CourseTable::RegisterStreamClients() {
    Stream_RegisterLoadChunkCallback(kCourIds[0], &LoadCOURFromStream, nullptr);
    Stream_RegisterLoadChunkCallback(kCourIds[1], &LoadCOUSFromStream, nullptr);
    Stream_RegisterLoadChunkCallback(kCourIds[2], &LoadCOUIFromStream, nullptr);
    Stream_RegisterLoadChunkCallback(kCourIds[3], &LoadWEATFromStream, nullptr);
}

void CourseTable::UnRegisterStreamClients() {
    for (uint32_t id : kCourIds) Stream_UnregisterLoadChunkCallback(id);
}

void CourseTable::LoadCOURFromStream(TStreamData* chunk) {
    if (!chunk) return;
    const uint32_t size = chunk->dataSize;
    // Only whole records are counted: 250 bytes give 2 rows, and the last 10 bytes are copied but
    // never read as a row.
    if (size % sizeof(CourseTableRecord_t)) {
        Diag_Printf(
            "course table: 'COUR' holds %u bytes, not whole 120-byte records; the partial record is "
            "dropped",
            size);
        Problem();
    }
    // Passing the current table in lets CopyChunk free it once its replacement exists.
    uint8_t* block = reinterpret_cast<uint8_t*>(gCourseTable);
    uint32_t kept = 0;
    // Leaving here keeps the old table together with its index and locked list, so the three still
    // agree.
    if (!CopyChunk(chunk, &block, &kept)) return;
    gCourseTable = reinterpret_cast<CourseTableRecord_t*>(block);
    gNumTableRows = static_cast<int32_t>(kept / sizeof(CourseTableRecord_t));

    FreeIndex();
    // An empty table still asks for room for one entry, so the capacity is never 0.
    sIndex = UIDListBegin(gNumTableRows > 0 ? gNumTableRows : 1, &Allocator::permAlloc);
    if (!sIndex) {
        Diag_Printf("course table: no memory for the identifier index; look-ups by identifier fail");
        Problem();
    }
    // Rows are added in table order, because getCourseIndex returns the look-up result as a course
    // number.
    for (int32_t i = 0; sIndex && i < gNumTableRows; ++i) UIDListAdd(sIndex, gCourseTable[i].id, nullptr);
    UIDListEnd(sIndex);

    sNumLocked = 0;
    for (int32_t i = 0; i < gNumTableRows; ++i) {
        if (!gCourseTable[i].locked) continue;
        // Tested before the store, so exactly 23 locked courses fit and the 24th ends the scan.
        // Courses left off the list still report their locked byte through getLocked.
        if (sNumLocked == kMaxLockedCourses) {
            Diag_Printf(
                "course table: more than %d locked courses; course %d and later are left off the list",
                kMaxLockedCourses, i);
            Problem();
            break;
        }
        sLocked[sNumLocked++] = i;
    }
}

void CourseTable::LoadCOUSFromStream(TStreamData* chunk) {
    if (!chunk) return;
    uint8_t* block = reinterpret_cast<uint8_t*>(sLongNames);
    // CopyChunk writes the size only on success, so pointer and size stay a matching pair. Name
    // offsets are resolved at look-up, not here, so 'COUS' may arrive before or after 'COUR'.
    if (CopyChunk(chunk, &block, &sLongNamesSize)) sLongNames = reinterpret_cast<char*>(block);
}

void CourseTable::LoadCOUIFromStream(TStreamData* chunk) {
    if (!chunk) return;
    if (chunk->dataSize % kCouiRecordSize) {
        Diag_Printf(
            "course table: 'COUI' holds %u bytes, not whole 48-byte records; the partial record is "
            "dropped",
            chunk->dataSize);
        Problem();
    }
    uint32_t size = 0;
    // The count changes only with the block; 100 bytes would give 2 records and leave 4 bytes
    // uncounted.
    if (CopyChunk(chunk, &sCoui, &size)) sNumCoui = static_cast<int32_t>(size / kCouiRecordSize);
}

void CourseTable::LoadWEATFromStream(TStreamData* chunk) {
    if (!chunk) return;
    // The array takes 23 courses x 5 weathers x 12 bytes = 1380 bytes. A shorter chunk is not
    // counted as a problem here.
    if (chunk->dataSize > sizeof gWeatherInfo) {
        Diag_Printf("course table: 'WEAT' holds %u bytes; only the %zu bytes of %d courses are kept",
                    chunk->dataSize, sizeof gWeatherInfo, kCourseInfoCourses);
        Problem();
    }
    Stream_StreamLoadFixedSize(chunk, sizeof gWeatherInfo, gWeatherInfo);
}

int32_t CourseTable::numCourses() {
    return gCourseTable ? gNumTableRows : 0;
}

bool CourseTable::IsSpecialCourseID(uint32_t id) {
    // The training ground ("TRAI") holds the tutorial's lessons; like the skill zone it is no course a
    // round can be chosen on, and counting it would put the skill zone among the courses to choose.
    if (id == FourCC("ZOZI") || id == FourCC("PUTT") || id == FourCC("TRAI")) return true;
    for (char c = '1'; c <= '6'; ++c) {
        const char name[5] = {'C', 'O', 'M', c, 0};
        if (id == FourCC(name)) return true;
    }
    return false;
}

int32_t CourseTable::numRealCourses() {
    int32_t n = numCourses();
    // Starts from all rows and takes one off for each special identifier, so the result is a count
    // and says nothing about where the ordinary rows lie.
    for (int32_t i = 0; i < numCourses(); ++i)
        if (IsSpecialCourseID(gCourseTable[i].id)) --n;
    return n;
}

// Does not reverse getCourseIndex for every number: "GL18" maps to 31, but 31 gives 0 here unless
// the table has that many rows.
uint32_t CourseTable::getCourseID(int32_t course) {
    return TableCourse(course) ? gCourseTable[course].id.get() : 0;
}

int32_t CourseTable::getCourseIndex(uint32_t id) {
    // Compares the first three characters and decodes the fourth: "COM3" gives 21 + 2 = 23 and
    // "COMA" gives 30. Any other fourth character, as in "COM0", falls through to the index. These
    // fixed numbers need no loaded table.
    if ((id & 0xFFFFFF00u) == (FourCC("COM1") & 0xFFFFFF00u)) {
        const uint32_t c = id & 0xFF;
        if (c >= '1' && c <= '9') return static_cast<int32_t>(kFirstCompilationCourse + (c - '1'));
        if (c == 'A') return kLastCompilationCourse;
    }
    if (id == FourCC("GL18")) return kGala18Course;
    if (id == FourCC("RD18")) return kRandom18Course;
    if (!gCourseTable || !sIndex) return -1;
    return UIDLookup(sIndex, id);
}

// A number outside the table gives 0, the same answer as for an unlocked course.
uint8_t CourseTable::getLocked(int32_t course) {
    return TableCourse(course) ? gCourseTable[course].locked : 0;
}

// Here i is a position in the locked list, not a course number. The result is the course number,
// or -1 past the end of the list.
int32_t CourseTable::FE_LockedCourses(int32_t i) {
    return i >= 0 && i < sNumLocked ? sLocked[i] : -1;
}
int32_t CourseTable::numLockedCourses() {
    return sNumLocked;
}

uint8_t CourseTable::getCourseSelectUIOrder(int32_t course) {
    return TableCourse(course) ? gCourseTable[course].uiOrder : 0;
}
const char* CourseTable::getCourseLogo(int32_t course) {
    return TableCourse(course) ? gCourseTable[course].logo : nullptr;
}
const char* CourseTable::getCourseShot(int32_t course) {
    return TableCourse(course) ? gCourseTable[course].shot : nullptr;
}

uint8_t CourseTable::getDefaultCrACAsset(int32_t course, int8_t slot) {
    if (!TableCourse(course) || slot < 0 || slot >= 18) return 0;
    return gCourseTable[course].defaultCrACAsset[slot];
}

int8_t CourseTable::getTemperature(int32_t course, int32_t season, uint8_t first) {
    if (!TableCourse(course) || season < 0 || season >= 4) return 0;
    // A nonzero first selects row 0 of the temperatures and zero selects row 1.
    return gCourseTable[course].temperature[first ? 0 : 1][season];
}

const WeatherInfo_t* CourseTable::getWeatherInfo(int32_t course, int32_t weatherType) {
    // Checked against the array bounds rather than the loaded rows, so an entry is returned even
    // before 'WEAT' has been loaded.
    if (course < 0 || course >= kCourseInfoCourses || weatherType < 0 || weatherType >= kWeatherTypes) {
        Diag_Printf("course table: no weather entry for course %d, weather %d", course, weatherType);
        return nullptr;
    }
    return &gWeatherInfo[course][weatherType];
}

const char* CourseTable::getCourseLongName(int32_t course) {
    if (TableCourse(course)) {
        const uint32_t offset = gCourseTable[course].nameOffset;
        // The order of the tests matters: the offset must be inside the block before the
        // subtraction, which would otherwise wrap. With a block of 100 bytes and offset 90, a
        // terminator is searched for in the last 10 bytes. A failure adds a problem on every call,
        // not once per course.
        if (!sLongNames || offset >= sLongNamesSize ||
            !std::memchr(sLongNames + offset, 0, sLongNamesSize - offset)) {
            Diag_Printf(
                "course table: the long name of course %d (offset %u) is not a terminated text of the "
                "%u-byte name block",
                course, offset, sLongNamesSize);
            Problem();
            return "";
        }
        return sLongNames + offset;
    }
    if (course == kGala18Course) return Locale_GetString("LOC_FE_GALA18");
    if (course == kRandom18Course) return Locale_GetString("LOC_FE_RANDOM18");
    if (course >= kFirstCompilationCourse && course <= kLastCompilationCourse) {
        // Course 23 reads entry 2. The reference is not const because the last name byte is
        // overwritten below.
        CompilationCourse_t& c = gCompilationCourses[course - kFirstCompilationCourse];
        c.name[sizeof c.name - 1] = 0;  // the name field is read within its 64 bytes
        return c.name;
    }
    return nullptr;
}

uint32_t CourseTable::getRandomCourse(eRandomType stream) {
    const int32_t real = numRealCourses();
    if (real <= 0) {
        Diag_Printf("course table: no ordinary course to draw from");
        return 0;
    }
    // The draw is used directly as a row number, so the ordinary courses must fill the first rows
    // of the table. With 21 rows of which 4 are special, rows 0 to 16 can be drawn.
    return getCourseID(static_cast<int32_t>(Misc_RandFunc(stream) % static_cast<uint32_t>(real)));
}

const char* CourseTable::LongNameBlock(uint32_t* size) {
    if (size) *size = sLongNamesSize;
    return sLongNames;
}

const uint8_t* CourseTable::CouiRecords(int32_t* count) {
    if (count) *count = sNumCoui;
    return sCoui;
}

int32_t CourseTable::Problems() {
    return sProblems;
}

// Pointers are cleared along with the counts, so the queries see no table and a later load does
// not free the same block again.
void CourseTable::Reset() {
    gGolfAllocator.Free(gCourseTable, 0);
    gGolfAllocator.Free(sLongNames, 0);
    gGolfAllocator.Free(sCoui, 0);
    gCourseTable = nullptr;
    gNumTableRows = 0;
    sLongNames = nullptr;
    sLongNamesSize = 0;
    sCoui = nullptr;
    sNumCoui = 0;
    FreeIndex();
    sNumLocked = 0;
    sProblems = 0;
    std::memset(gCourseInfo, 0, sizeof gCourseInfo);
    std::memset(gWeatherInfo, 0, sizeof gWeatherInfo);
}

// ---- course information ---------------------------------------------------------------------------------

void GM_CourseInfo_RegisterStreamClients() {
    Stream_RegisterLoadChunkCallback(FourCC("CRI "), &GM_CourseInfo_LoadCRIfromStream, nullptr);
    Stream_RegisterLoadChunkCallback(FourCC("CMPS"), &Locale_vCourseInfo_Callback, nullptr);
}

void GM_CourseInfo_UnRegisterStreamClients() {
    Stream_UnregisterLoadChunkCallback(FourCC("CRI "));
    Stream_UnregisterLoadChunkCallback(FourCC("CMPS"));
}

void GM_CourseInfo_LoadCRIfromStream(TStreamData* chunk) {
    if (!chunk) return;
    // Any size other than the full 34592 bytes counts as a problem, a short chunk included.
    if (chunk->dataSize != kCourseInfoSize) {
        Diag_Printf(
            "course information: 'CRI ' holds %u bytes, not %u; %s", chunk->dataSize, kCourseInfoSize,
            chunk->dataSize > kCourseInfoSize ? "the rest is cut" : "the later courses keep their data");
        sProblems++;
    }
    Stream_StreamLoadFixedSize(chunk, kCourseInfoSize, gCourseInfo);
}

// The result 0 means either course 21 or no compilation course at all, so a caller that must tell
// them apart has to test the range first.
int32_t GM_CourseInfo_MapCompilationCourse(GM_CourseType_t course) {
    return course >= kFirstCompilationCourse && course <= kLastCompilationCourse
               ? course - kFirstCompilationCourse
               : 0;
}

const CourseHoleInfo_t* GM_CourseInfo_GetHole(GM_CourseType_t course, int32_t hole) {
    const CourseInfo_t* info = InfoCourse(course);
    if (!info) return nullptr;
    if (hole < 0 || hole >= 18) {
        Diag_Printf("course information: hole %d of course %d is outside 0-17", hole, course);
        return nullptr;
    }
    // Points into gCourseInfo itself, so a later 'CRI ' load changes what the caller sees through
    // it.
    return &info->holes[hole];
}

int32_t GM_GetHolePar(GM_CourseType_t course, int32_t hole) {
    const CourseHoleInfo_t* h = GM_CourseInfo_GetHole(course, hole);
    return h ? h->par.get() : 0;
}

// Takes a position in the round, not a hole number of a course; RoundHole translates it. A
// position without a record gives par 0.
int32_t GM_GetHoleIndexPar(int32_t i) {
    const CourseHoleInfo_t* h = RoundHole(i);
    return h ? h->par.get() : 0;
}

int32_t GM_GetCurrentHolePar() {
    const CourseHoleInfo_t* h = CurrentHole();
    return h ? h->par.get() : 0;
}

int32_t GM_GetCurrentCourseFront9Par() {
    return SumPar(0, 8);
}
int32_t GM_GetCurrentCourseBack9Par() {
    return SumPar(9, 17);
}
// The tee is ignored, since a hole record holds one par for all tees.
int32_t GM_GetCurrentCourseTotalPar(int32_t) {
    return SumPar(0, 17);
}

// The source of the total depends on the course. Gala 18 adds up the holes of the current game, so
// it is meaningful only while that round is set up. Courses 0 to 22 use the total stored for the
// tee, not a sum over holes. Other numbers, such as 23 to 30 or negative ones, give 4.
int32_t GM_GetTotalPar(GM_CourseType_t course, int32_t tee) {
    if (course == kRandom18Course) return 72;
    if (course == kGala18Course) return SumPar(0, 17);
    if (course >= 0 && course < kCourseInfoCourses) {
        if (tee < 0 || tee >= 4) {
            Diag_Printf("course information: tee %d is outside 0-3", tee);
            return 0;
        }
        return gCourseInfo[course].tees[tee].totalPar;
    }
    return 4;
}

int32_t GM_CurrentCourseTotalPar4andPar5Holes() {
    int32_t n = 0;
    for (int32_t i = 0; i < kRoundHoles; ++i) {
        // A hole without a record has par 0 and so is not counted, just like a par 3.
        const int32_t par = GM_GetHoleIndexPar(i);
        if (par == 4 || par == 5) ++n;
    }
    return n;
}

int32_t GM_GetHoleTeeDistance(GM_CourseType_t course, int32_t hole, int32_t tee) {
    if (tee < 0 || tee >= 4) return 0;
    const CourseHoleInfo_t* h = GM_CourseInfo_GetHole(course, hole);
    // Yardages are stored in reverse tee order: tee 0 reads yardage[3] and tee 3 reads yardage[0].
    // The tee records used by GM_GetTotalPar and GM_GetRating are indexed by tee directly.
    return h ? h->yardage[3 - tee].get() : 0;
}

int32_t GM_GetHoleIndexTeeDistance(int32_t i, int32_t tee) {
    if (tee < 0 || tee >= 4) return 0;
    const CourseHoleInfo_t* h = RoundHole(i);
    return h ? h->yardage[3 - tee].get() : 0;
}

// A tee outside 0-3 makes each hole add 0, so the three yardage totals return 0 without a
// diagnostic.
int32_t GM_GetCurrentCourseFront9Yardage(int32_t tee) {
    return SumYardage(0, 8, tee);
}
int32_t GM_GetCurrentCourseBack9Yardage(int32_t tee) {
    return SumYardage(9, 17, tee);
}
int32_t GM_GetCurrentCourseTotalYardage(int32_t tee) {
    return SumYardage(0, 17, tee);
}

uint8_t GM_GetHoleIndexHandicap(int32_t i) {
    if (i < 0 || i >= kRoundHoles) return 0;
    // Comes from the game settings, not from the handicap field of the hole record.
    return Game().holeHandicap[i];
}

float GM_GetCurrentHolePrevailingWindSpeed() {
    // Courses from 19 up have no prevailing wind here, whatever their record holds. Leaving early
    // also avoids the out-of-range diagnostic for numbers above 22.
    if (Game().currentCourse >= 19) return 0.0f;
    const CourseHoleInfo_t* h = CurrentHole();
    return h ? h->windSpeed.get() : 0.0f;
}

int32_t GM_GetCurrentHolePrevailingWindDir() {
    if (Game().currentCourse >= 19) return 0;
    const CourseHoleInfo_t* h = CurrentHole();
    return h ? h->windDir.get() : 0;
}

uint8_t GM_GetCurrentHoleSimpleRenderPreference() {
    // Unlike the wind queries there is no cut-off at 19, so a course number above 22 logs a
    // diagnostic and gives 0.
    const CourseHoleInfo_t* h = CurrentHole();
    return h ? h->simpleRender : 0;
}

float GM_GetRating(GM_CourseType_t course, int32_t tee) {
    const CourseInfo_t* info = InfoCourse(course);
    // A bad course is reported by InfoCourse, while a bad tee gives 0 silently.
    if (!info || tee < 0 || tee >= 4) return 0.0f;
    return info->tees[tee].rating;
}

int32_t GM_GetHoleKorvoProofIndex(GM_CourseType_t course, int32_t hole) {
    if (GameModeDriver* driver = GMDriverMgr() ? GMDriverMgr()->GetGameModeDriver() : nullptr) {
        void* tour = nullptr;
        // While the active driver answers to the tour interface, the index is 0 for every hole and
        // the record is not read. Only the success of the query matters; the returned pointer is
        // not used.
        if (driver->QueryInterface(GM_DRIVER_TOUR, tour)) return 0;
    }
    const CourseHoleInfo_t* h = GM_CourseInfo_GetHole(course, hole);
    return h ? h->proofIndex.get() : 0;
}

// The registration point the stream managers call for the course table.
void CourseTable_RegisterStreamClients() {
    CourseTable::RegisterStreamClients();
}
