/*
 * Turns a constant table of challenge events into a board of staggered columns that a cursor
 * walks. At program start the rows are expanded into dimpleDataHolder; InitOnce copies that into a
 * pristine set and Reset copies the pristine set into the working events. BuildDimpleGrid then
 * reads the movie's clip positions, gives events their cells and writes the result back to the
 * pristine set. Lock updates and cursor moves work on those cells, with medals and the chosen
 * event held by the current profile. The order needed is InitOnce, Reset, BuildDimpleGrid, then
 * locks and cursor.
 */
#include "career/MetaGameKorvoChallenge.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "core/GolfAllocator.h"
#include "core/UAllocator.h"
#include "platform/base/Diag.h"
#include "uiruntime/ZifAPI.h"

namespace Dimple {

namespace {
// The whole field is zeroed first and at most kTextSize - 1 bytes are copied, so the result is
// terminated even when the source fills its field, and no tail of a longer old text remains. The
// two pointers must differ, since the zeroing would wipe the source.
void CopyText(char* to, const char* from) {
    std::memset(to, 0, kTextSize);
    std::memcpy(to, from, strnlen(from, kTextSize - 1));
}
}  // namespace

// These defaults define a blank event: id -1, not valid and off the grid at (-1, -1). The board
// code uses them to tell an empty cell from a real event. 65 fills an opponent slot that is not in
// use, as it does in the event table.
Data::Data()
    : m_id(-1),
      m_isBoss(0),
      m_numOpponents(-1),
      m_opponents{65, 65, 65, 65},
      m_course(0),
      m_gridX(-1),
      m_gridY(-1),
      m_locked(0),
      m_valid(0),
      m_devPoints{},
      m_money(0),
      m_spare(0),
      m_medalThreshold{},
      m_tee(0),
      m_pin(0),
      m_holeSelect(0),
      m_gameMode(0) {
    // A lone dot stands in each text until an event fills it in.
    std::strcpy(m_title, ".");
    std::strcpy(m_description, ".");
    for (auto& text : m_medalText) std::strcpy(text, ".");
}

// The default constructor runs first, so the assignment writes over a fully initialised object.
// InitOnce relies on this when it builds events in raw memory.
Data::Data(const Data& other) : Data() { *this = other; }

Data& Data::operator=(const Data& other) {
    // Needed for more than speed: CopyText clears its destination before reading the source, so
    // assigning an event to itself would erase its texts.
    if (this == &other) return *this;
    m_id = other.m_id;
    m_isBoss = other.m_isBoss;
    m_numOpponents = other.m_numOpponents;
    std::memcpy(m_opponents, other.m_opponents, sizeof m_opponents);
    m_course = other.m_course;
    m_gridX = other.m_gridX;
    m_gridY = other.m_gridY;
    m_locked = other.m_locked;
    m_valid = other.m_valid;
    std::memcpy(m_devPoints, other.m_devPoints, sizeof m_devPoints);
    m_money = other.m_money;
    m_spare = other.m_spare;
    std::memcpy(m_medalThreshold, other.m_medalThreshold, sizeof m_medalThreshold);
    m_tee = other.m_tee;
    m_pin = other.m_pin;
    m_holeSelect = other.m_holeSelect;
    m_gameMode = other.m_gameMode;
    CopyText(m_title, other.m_title);
    CopyText(m_description, other.m_description);
    for (int i = 0; i < 3; ++i) CopyText(m_medalText[i], other.m_medalText[i]);
    return *this;
}

}  // namespace Dimple

// The courses of the event table's letters: the game's eighteen-hole courses in list order, then the
// one-hole course and the four skills-course numbers of the per-course tables. A code the disc's course
// table lacks leaves the round on its current course.
const char kKorvoChallengeCourseCodes[18][5] = {"ASHB", "BRAC", "CALD", "DUNH", "ELMS", "FAIR",
                                                "GLEN", "HARR", "IVYB", "KEST", "MARS", "NORT",
                                                "SNDP", "ZOZI", "RS15", "RS16", "RS17", "RS18"};

namespace {

// These numbers go unchanged into m_gameMode, so SetMedalTexts can switch on the same names.
enum EventMode : int32_t {
    kStroke = 0,
    kMatch = 1,
    kSkins = 2,
    kOneBall = 17,
    kStableford = 18,
    kLongestDrive = 38,
    kClosest = 39,
    kPutting = 40,
};

// Values 1 to 7 name a set of holes, while a single hole is one bit from Hole(). Hole(1) is 1 << 4
// = 16 and Hole(18) is 1 << 21, so a single hole cannot be mistaken for a set.
enum HoleSets : int32_t { kAll18 = 1, kFront9 = 2, kBack9 = 3, kPar5s = 5, kPar4s = 6, kPar3s = 7 };
constexpr int32_t Hole(int32_t hole) { return 1 << (3 + hole); }

// A row's id must equal its position in the table. The board code uses the array index as clip
// number, cell value and medal id, while GetDimple searches by m_id, so a row out of order would
// make the two disagree.
struct EventRow {
    int32_t id;
    uint8_t boss;
    int32_t mode;
    int32_t numOpponents;
    // numOpponents says how many leading entries are opponents. In the shot contests the last
    // three are numbers for the ball's spot and may be negative, so they must not be read as
    // opponent ids.
    int32_t opponents[4];
    int32_t devPoints[6];
    int32_t money;
    int32_t thresholds[3];
    int32_t tee;
    int32_t holes;
    char course;
};

// Opponents, then (shot contests) the ball's starting spot; development points; money; bronze, silver
// and gold thresholds; tee colour; holes; course letter.
const EventRow kEventRows[kNumDimples] = {
    {0, 0, kMatch, 1, {30, 65, 65, 65}, {100, 100, 0, 0, 0, 0}, 500, {1, 2, 3}, 2, kFront9, 'A'},
    {1, 0, kPutting, 1, {31, 22, 8, -194}, {100, 0, 0, 0, 100, 0}, 500, {1, 2, 3}, 2, Hole(2), 'B'},
    {2, 0, kStroke, 1, {24, 65, 65, 65}, {100, 0, 0, 100, 0, 0}, 500, {0, 1, 2}, 2, kPar3s, 'C'},
    {3, 0, kSkins, 1, {45, 65, 65, 65}, {100, 0, 0, 0, 100, 0}, 500, {1, 2, 3}, 2, kFront9, 'D'},
    {4, 0, kLongestDrive, 1, {26, 0, 0, 0}, {100, 100, 0, 0, 0, 0}, 500, {1, 2, 3}, 2, Hole(9), 'E'},
    {5, 0, kOneBall, 1, {41, 65, 65, 65}, {100, 100, 0, 0, 0, 0}, 500, {1, 2, 3}, 2, kFront9, 'F'},
    {6, 1, kMatch, 1, {6, 65, 65, 65}, {600, 600, 0, 0, 0, 0}, 1000, {1, 1, 1}, 2, kAll18, 'G'},
    {7, 0, kStroke, 1, {29, 65, 65, 65}, {200, 200, 0, 0, 0, 0}, 500, {0, 1, 2}, 2, kPar5s, 'H'},
    {8, 0, kStroke, 1, {27, 65, 65, 65}, {200, 0, 200, 0, 0, 0}, 500, {0, 1, 2}, 2, kFront9, 'I'},
    {9, 0, kStableford, 1, {25, 65, 65, 65}, {200, 0, 0, 200, 0, 0}, 500, {1, 3, 5}, 2, kFront9, 'J'},
    {10, 0, kSkins, 1, {31, 65, 65, 65}, {200, 0, 0, 0, 200, 0}, 500, {1, 2, 3}, 2, kFront9, 'D'},
    {11, 0, kClosest, 1, {52, -206, 14, -45}, {200, 0, 200, 0, 0, 0}, 500, {1, 2, 3}, 2, Hole(2), 'K'},
    {12, 0, kStableford, 1, {28, 65, 65, 65}, {200, 200, 0, 0, 0, 0}, 500, {1, 3, 5}, 2, kFront9, 'L'},
    {13, 1, kSkins, 1, {22, 65, 65, 65}, {600, 0, 600, 0, 0, 0}, 1000, {1, 1, 1}, 2, kAll18, 'E'},
    {14, 0, kLongestDrive, 1, {30, 0, 0, 0}, {200, 200, 0, 0, 0, 200}, 500, {1, 2, 3}, 2, Hole(3), 'M'},
    {15, 0, kStroke, 1, {26, 65, 65, 65}, {200, 0, 200, 0, 0, 0}, 500, {0, 1, 2}, 2, kFront9, 'N'},
    {16, 0, kStroke, 1, {56, 65, 65, 65}, {200, 0, 0, 200, 0, 0}, 500, {0, 1, 2}, 2, kPar4s, 'C'},
    {17, 0, kSkins, 1, {32, 65, 65, 65}, {200, 0, 0, 0, 200, 0}, 500, {1, 2, 3}, 2, kBack9, 'O'},
    {18, 0, kPutting, 1, {43, -106, -14, 116}, {200, 0, 0, 0, 200, 0}, 500, {1, 2, 3}, 2, Hole(7), 'P'},
    {19, 0, kOneBall, 1, {49, 65, 65, 65}, {200, 200, 0, 0, 0, 0}, 500, {1, 2, 3}, 2, kFront9, 'F'},
    {20, 1, kStroke, 1, {9, 65, 65, 65}, {2000, 400, 400, 400, 400, 400}, 4000, {-20, -20, -20}, 2, kAll18, 'K'},
    {21, 0, kMatch, 1, {54, 65, 65, 65}, {200, 200, 0, 0, 0, 0}, 750, {1, 2, 3}, 2, kBack9, 'B'},
    {22, 0, kStroke, 1, {28, 65, 65, 65}, {200, 0, 200, 0, 0, 0}, 750, {0, 1, 2}, 2, kPar3s, 'Q'},
    {23, 0, kOneBall, 1, {25, 65, 65, 65}, {200, 0, 0, 200, 0, 0}, 750, {1, 2, 3}, 2, kFront9, 'R'},
    {24, 0, kSkins, 1, {46, 65, 65, 65}, {200, 0, 0, 0, 200, 0}, 750, {1, 2, 3}, 2, kFront9, 'F'},
    {25, 0, kClosest, 1, {52, -126, 18, 122}, {200, 0, 200, 0, 0, 0}, 750, {1, 2, 3}, 2, Hole(1), 'J'},
    {26, 0, kStroke, 3, {30, 49, 57, 65}, {200, 200, 0, 0, 0, 0}, 750, {0, 1, 2}, 2, kFront9, 'G'},
    {27, 1, kMatch, 1, {23, 65, 65, 65}, {800, 0, 0, 0, 800, 0}, 2000, {1, 1, 1}, 2, kAll18, 'D'},
    {28, 0, kStroke, 1, {48, 65, 65, 65}, {200, 200, 0, 0, 0, 0}, 750, {0, 1, 2}, 1, kPar4s, 'A'},
    {29, 0, kStroke, 1, {28, 65, 65, 65}, {200, 0, 200, 0, 0, 0}, 750, {0, 1, 2}, 1, kFront9, 'I'},
    {30, 0, kLongestDrive, 1, {25, 0, 0, 0}, {200, 200, 0, 0, 0, 0}, 750, {1, 2, 3}, 1, Hole(11), 'H'},
    {31, 0, kSkins, 1, {32, 65, 65, 65}, {200, 0, 0, 0, 200, 0}, 750, {1, 2, 3}, 1, kFront9, 'K'},
    {32, 0, kPutting, 1, {54, 5, -1, 181}, {200, 0, 0, 0, 200, 200}, 750, {1, 2, 3}, 1, Hole(13), 'E'},
    {33, 0, kStableford, 1, {28, 65, 65, 65}, {200, 200, 0, 0, 0, 0}, 750, {1, 3, 5}, 1, kBack9, 'F'},
    {34, 1, kSkins, 1, {7, 65, 65, 65}, {800, 0, 0, 0, 0, 800}, 2000, {1, 1, 1}, 1, kAll18, 'I'},
    {35, 0, kMatch, 1, {16, 65, 65, 65}, {300, 300, 0, 0, 0, 0}, 1000, {1, 2, 3}, 1, kFront9, 'O'},
    {36, 0, kClosest, 1, {13, -35, 4, 135}, {300, 0, 300, 0, 0, 0}, 1000, {1, 2, 3}, 1, Hole(3), 'I'},
    {37, 0, kStroke, 1, {10, 65, 65, 65}, {300, 0, 0, 300, 0, 0}, 1000, {1, 2, 3}, 1, kPar3s, 'C'},
    {38, 0, kSkins, 1, {4, 65, 65, 65}, {300, 0, 0, 0, 300, 0}, 1000, {1, 2, 3}, 1, kFront9, 'L'},
    {39, 0, kLongestDrive, 1, {6, 0, 0, 0}, {300, 300, 0, 0, 0, 300}, 1000, {1, 2, 3}, 1, Hole(18), 'P'},
    {40, 0, kOneBall, 1, {22, 65, 65, 65}, {300, 300, 0, 0, 0, 0}, 1000, {1, 2, 3}, 1, kBack9, 'F'},
    {41, 1, kStroke, 1, {11, 65, 65, 65}, {1000, 1000, 0, 0, 0, 0}, 3000, {-20, -20, -20}, 1, kAll18, 'O'},
    {42, 0, kMatch, 1, {4, 65, 65, 65}, {400, 400, 0, 0, 0, 0}, 1000, {1, 2, 3}, 1, kFront9, 'B'},
    {43, 0, kStroke, 1, {22, 65, 65, 65}, {400, 0, 400, 0, 0, 0}, 1000, {1, 2, 3}, 1, kPar5s, 'D'},
    {44, 0, kStroke, 3, {16, 13, 10, 65}, {400, 0, 0, 400, 0, 0}, 1000, {1, 2, 3}, 1, kFront9, 'M'},
    {45, 0, kSkins, 1, {8, 65, 65, 65}, {400, 0, 0, 0, 400, 0}, 1000, {1, 2, 3}, 1, kBack9, 'G'},
    {46, 0, kStableford, 1, {6, 65, 65, 65}, {400, 0, 0, 0, 0, 400}, 1000, {1, 3, 5}, 1, kBack9, 'R'},
    {47, 0, kPutting, 1, {13, -205, 9, -7}, {400, 0, 0, 0, 400, 0}, 1000, {1, 2, 3}, 1, Hole(1), 'K'},
    {48, 1, kMatch, 1, {14, 65, 65, 65}, {1000, 0, 1000, 0, 0, 0}, 3000, {1, 1, 1}, 1, kAll18, 'N'},
    {49, 0, kLongestDrive, 1, {3, 0, 0, 0}, {400, 400, 0, 0, 0, 0}, 1500, {1, 2, 3}, 1, Hole(2), 'A'},
    {50, 0, kStroke, 1, {10, 65, 65, 65}, {400, 0, 400, 0, 0, 0}, 1500, {1, 2, 3}, 1, kBack9, 'I'},
    {51, 0, kStroke, 1, {16, 65, 65, 65}, {400, 0, 0, 400, 0, 0}, 1500, {1, 2, 3}, 1, kPar3s, 'J'},
    {52, 0, kClosest, 1, {23, 106, 2, 24}, {400, 0, 400, 0, 0, 0}, 1500, {1, 2, 3}, 1, Hole(10), 'H'},
    {53, 0, kStroke, 1, {14, 65, 65, 65}, {400, 0, 0, 0, 0, 400}, 1500, {1, 2, 3}, 1, kPar4s, 'E'},
    {54, 0, kPutting, 1, {7, -228, -1, 102}, {400, 0, 0, 0, 400, 0}, 1500, {1, 2, 3}, 1, Hole(2), 'F'},
    {55, 1, kSkins, 1, {21, 65, 65, 65}, {1500, 0, 0, 1500, 0, 0}, 5000, {1, 1, 1}, 1, kAll18, 'R'},
    {56, 0, kMatch, 1, {23, 65, 65, 65}, {500, 500, 0, 0, 0, 0}, 1500, {1, 3, 4}, 0, kFront9, 'B'},
    {57, 0, kStableford, 1, {22, 65, 65, 65}, {500, 0, 500, 0, 0, 0}, 1500, {1, 5, 7}, 0, kFront9, 'P'},
    {58, 0, kStroke, 1, {2, 65, 65, 65}, {500, 0, 0, 500, 0, 0}, 1500, {1, 3, 4}, 0, kPar5s, 'Q'},
    {59, 0, kSkins, 3, {31, 23, 21, 65}, {500, 0, 0, 0, 500, 0}, 1500, {1, 2, 3}, 0, kFront9, 'O'},
    {60, 0, kOneBall, 1, {21, 65, 65, 65}, {500, 0, 0, 0, 0, 500}, 1500, {1, 2, 3}, 0, kFront9, 'C'},
    {61, 0, kStroke, 1, {14, 65, 65, 65}, {500, 500, 0, 0, 0, 0}, 1500, {1, 2, 3}, 0, kBack9, 'F'},
    {62, 1, kStroke, 1, {12, 65, 65, 65}, {1500, 0, 0, 0, 1500, 0}, 5000, {-20, -20, -20}, 0, kAll18, 'M'},
    {63, 0, kLongestDrive, 1, {3, 0, 0, 0}, {500, 500, 0, 0, 0, 0}, 2000, {1, 2, 3}, 0, Hole(5), 'L'},
    {64, 0, kMatch, 1, {6, 65, 65, 65}, {500, 0, 500, 0, 0, 0}, 2000, {1, 3, 4}, 0, kFront9, 'D'},
    {65, 0, kStroke, 1, {9, 65, 65, 65}, {500, 0, 0, 500, 0, 0}, 2000, {1, 2, 3}, 0, kPar3s, 'N'},
    {66, 0, kSkins, 1, {17, 65, 65, 65}, {500, 0, 0, 0, 500, 0}, 2000, {1, 2, 3}, 0, kFront9, 'R'},
    {67, 0, kClosest, 1, {21, -112, 3, -17}, {500, 0, 500, 0, 0, 0}, 2000, {1, 2, 3}, 0, Hole(11), 'K'},
    {68, 0, kStroke, 1, {7, 65, 65, 65}, {500, 500, 0, 0, 0, 0}, 2000, {1, 3, 4}, 0, kPar4s, 'J'},
    {69, 1, kMatch, 1, {5, 65, 65, 65}, {3000, 600, 600, 600, 600, 600}, 8000, {1, 1, 1}, 0, kAll18, 'A'},
    {70, 0, kPutting, 1, {2, 74, -1, 38}, {1000, 0, 0, 0, 1000, 0}, 2000, {1, 2, 3}, 0, Hole(12), 'H'},
    {71, 0, kStroke, 1, {8, 65, 65, 65}, {1000, 0, 1000, 0, 0, 0}, 2000, {1, 2, 4}, 0, kFront9, 'I'},
    {72, 0, kStroke, 1, {3, 65, 65, 65}, {1000, 0, 0, 1000, 0, 0}, 2000, {1, 3, 4}, 0, kPar4s, 'C'},
    {73, 0, kSkins, 1, {16, 65, 65, 65}, {1000, 0, 0, 0, 1000, 0}, 2000, {1, 2, 3}, 0, kFront9, 'D'},
    {74, 0, kMatch, 1, {14, 65, 65, 65}, {1000, 0, 0, 0, 0, 1000}, 2000, {1, 3, 4}, 0, kFront9, 'E'},
    {75, 0, kOneBall, 1, {12, 65, 65, 65}, {1000, 1000, 0, 0, 0, 0}, 2000, {1, 2, 4}, 0, kFront9, 'F'},
    {76, 1, kSkins, 1, {20, 65, 65, 65}, {3000, 600, 600, 600, 600, 600}, 8000, {1, 1, 1}, 0, kAll18, 'H'},
    {77, 0, kStableford, 3, {23, 9, 5, 65}, {1000, 1000, 0, 0, 0, 0}, 3000, {1, 5, 7}, 0, kFront9, 'A'},
    {78, 0, kStroke, 1, {21, 65, 65, 65}, {1000, 0, 1000, 0, 0, 0}, 3000, {1, 3, 4}, 0, kFront9, 'I'},
    {79, 0, kStroke, 1, {5, 65, 65, 65}, {1000, 0, 0, 1000, 0, 0}, 3000, {1, 3, 4}, 0, kPar5s, 'G'},
    {80, 0, kSkins, 1, {9, 65, 65, 65}, {1000, 0, 0, 0, 1000, 0}, 3000, {1, 2, 3}, 0, kFront9, 'D'},
    {81, 0, kMatch, 1, {11, 65, 65, 65}, {1000, 0, 0, 0, 0, 1000}, 3000, {1, 3, 4}, 0, kFront9, 'E'},
    {82, 0, kOneBall, 1, {12, 65, 65, 65}, {1000, 1000, 0, 0, 0, 0}, 3000, {1, 2, 4}, 0, kFront9, 'R'},
    {83, 1, kStroke, 1, {19, 65, 65, 65}, {3000, 1000, 1000, 1000, 1000, 1000}, 10000, {-20, -20, -20}, 0, kAll18, 'F'},
    {84, 0, kStroke, 3, {19, 20, 5, 65}, {2000, 2000, 2000, 2000, 2000, 2000}, 8000, {1, 2, 4}, 0, kAll18, 'A'},
    {85, 1, kMatch, 1, {0, 65, 65, 65}, {10000, 5000, 5000, 5000, 5000, 5000}, 20000, {1, 1, 1}, 0, kAll18, 'P'},
};

// The medal texts (gold, silver, bronze) of an event's kind.
void SetMedalTexts(Dimple::Data& d) {
    // Match, skins and one-ball events have no case of their own and share this prefix.
    const char* prefix = "UI_SkinsMatchOne";
    switch (d.m_gameMode) {
    case kStroke: prefix = "UI_Stroke"; break;
    case kStableford: prefix = "UI_Stableford"; break;
    case kPutting: prefix = "UI_Putting"; break;
    case kLongestDrive: prefix = "UI_Driving"; break;
    case kClosest: prefix = "UI_Closest"; break;
    default: break;
    }
    // Each key is made whole, then kept as the field holds it.
    char key[64];
    std::snprintf(key, sizeof key, "%s_Gold", prefix);
    // Texts run gold, silver, bronze, whereas the thresholds run bronze, silver, gold, so text 0
    // belongs to threshold 2. The precision limits the copy to what the field can hold with its
    // terminator.
    std::snprintf(d.m_medalText[0], Dimple::kTextSize, "%.*s", Dimple::kTextSize - 1, key);
    std::snprintf(key, sizeof key, "%s_Silver", prefix);
    std::snprintf(d.m_medalText[1], Dimple::kTextSize, "%.*s", Dimple::kTextSize - 1, key);
    // Only a stroke event whose bronze threshold is 0 gets the par wording. Event 2 has {0, 1, 2}
    // and gets "UI_Stroke_Bronze_Par"; event 37 has {1, 2, 3} and gets "UI_Stroke_Bronze".
    const bool par = d.m_gameMode == kStroke && d.m_medalThreshold[0] == 0;
    std::snprintf(key, sizeof key, "%s_Bronze%s", prefix, par ? "_Par" : "");
    std::snprintf(d.m_medalText[2], Dimple::kTextSize, "%.*s", Dimple::kTextSize - 1, key);
}

struct EventTable {
    Dimple::Data events[kNumDimples];
    EventTable() {
        for (int32_t i = 0; i < kNumDimples; ++i) {
            const EventRow& r = kEventRows[i];
            Dimple::Data& d = events[i];
            d.m_id = r.id;
            d.m_isBoss = r.boss;
            d.m_gameMode = r.mode;
            d.m_numOpponents = r.numOpponents;
            std::memcpy(d.m_opponents, r.opponents, sizeof d.m_opponents);
            std::memcpy(d.m_devPoints, r.devPoints, sizeof d.m_devPoints);
            d.m_money = r.money;
            std::memcpy(d.m_medalThreshold, r.thresholds, sizeof d.m_medalThreshold);
            d.m_tee = r.tee;
            d.m_holeSelect = r.holes;
            // The letter is an index into the code list: 'C' - 'A' is 2, which picks "CALD".
            // Letters must stay within 'A' to 'R', as nothing here checks the range.
            d.m_course = static_cast<int32_t>(UIDConvertFromString(kKorvoChallengeCourseCodes[r.course - 'A']));
            // Only the first event starts open; the others wait for medals on neighbouring events,
            // through UpdateLockStatus.
            d.m_locked = i == 0 ? 0 : 1;
            d.m_valid = 1;
            d.m_pin = 0;
            d.m_spare = 0;
            std::strcpy(d.m_title, "title");
            std::strcpy(d.m_description, "desc");
            // Comes after the mode and thresholds are set, because the text keys are chosen from
            // both.
            SetMedalTexts(d);
        }
    }
};

// A finite value small enough to truncate to an int.
bool Truncatable(float v) {
    // Converting a NaN, an infinity or a value beyond the int range is undefined in C++. The limit
    // of 1.0e9 lies well below the int32 maximum of about 2.1e9, and the finite test rejects the
    // rest.
    return std::isfinite(v) && std::fabs(v) < 1.0e9f;
}

// Reads a clip's position by event id and returns whether both coordinates are finite. Some
// callers ignore the result and test the computed offsets with Truncatable instead. That works
// without a runtime because the NaNs set here carry through subtraction and division.
bool ReadClip(int32_t id, float* x, float* y) {
    // Without a running UI runtime there is no board movie to read.
    if (!gZifRuntimeInitialised) {
        *x = *y = NAN;
        return false;
    }
    char path[48];
    std::snprintf(path, sizeof path, "/mgkv/mgkv/menu/m%d/_x", static_cast<int>(id));
    ZifGetInternalVariable(path, x);
    std::snprintf(path, sizeof path, "/mgkv/mgkv/menu/m%d/_y", static_cast<int>(id));
    ZifGetInternalVariable(path, y);
    return std::isfinite(*x) && std::isfinite(*y);
}

// Must be tested before a computed cell is used as an index, since OctStep does not limit its
// result to the board.
bool OnGrid(int32_t column, int32_t row) {
    return column >= 0 && column < kDimpleGridSize && row >= 0 && row < kDimpleGridSize;
}

// Null when there is no user manager, so callers test the result before using it.
UserInfo* CurrentProfile() {
    UserManager* users = USERMgr();
    return users ? users->GetCurrentUserInfo() : nullptr;
}

bool HoldsMedal(const UserInfo* profile, int32_t id) {
    // A trophy value of -1 means no medal; any other value counts, whatever its grade. Without a
    // profile no event counts as won, so UpdateLockStatus opens no neighbours.
    return profile && profile->GetKorvoTrophy(id) != -1;
}

}  // namespace

Dimple::Data dimpleDataHolder[kNumDimples];

namespace {
// Fills the static table when the program starts (the course codes are packed then).
const bool sTableFilled = [] {
    // Static storage keeps the whole table off the stack. It is built the first time this
    // initialiser runs.
    static const EventTable table;
    // dimpleDataHolder has to stay defined above this initialiser. Objects in one source file are
    // initialised in order of definition, so a later definition would let its default constructors
    // blank the copied events.
    for (int32_t i = 0; i < kNumDimples; ++i) dimpleDataHolder[i] = table.events[i];
    return true;
}();
}  // namespace

// Steps one cell on a board whose odd columns sit half a row towards higher row numbers, so a
// diagonal's row change depends on the starting column. From (8, 5) up-right gives (9, 4), and
// down-left from (9, 4) leads back to (8, 5). The result may lie outside the board, and an unknown
// direction returns false with the outputs untouched.
bool OctStep(int32_t column, int32_t row, OctDirection direction, int32_t* outColumn, int32_t* outRow) {
    const bool odd = (column & 1) != 0;
    int32_t c = column, r = row;
    switch (direction) {
    case kOctUp: r -= 1; break;
    case kOctDown: r += 1; break;
    // Left and right keep the row, so they land on the same cell as one of the diagonals: the
    // lower one from an even column, the upper one from an odd column.
    case kOctLeft: c -= 1; break;
    case kOctRight: c += 1; break;
    case kOctUpLeft: c -= 1; r -= odd ? 0 : 1; break;
    case kOctUpRight: c += 1; r -= odd ? 0 : 1; break;
    case kOctDownLeft: c -= 1; r += odd ? 1 : 0; break;
    case kOctDownRight: c += 1; r += odd ? 1 : 0; break;
    default: return false;
    }
    *outColumn = c;
    *outRow = r;
    return true;
}

// One shared blank stands for every missing event. GetDimple hands out its address, so code that
// writes through that pointer must first know the event is real, or later lookups would see the
// change.
Dimple::Data MetaGame_KorvoChallenge_Data_base::emptyDimple;

MetaGame_KorvoChallenge_Data_base::MetaGame_KorvoChallenge_Data_base()
    : m_cursorX(8), m_cursorY(5), m_pristine(nullptr) {
    // Empty cells hold -1 because 0 is the id of a real event.
    for (auto& column : m_grid)
        for (int32_t& cell : column) cell = -1;
}

MetaGame_KorvoChallenge_Data_base::~MetaGame_KorvoChallenge_Data_base() {
    // The form of delete must match the tagged operator new[] in InitOnce. The block was taken as
    // raw memory and filled element by element, so an ordinary delete[] would not fit it.
    if (m_pristine) operator delete[](static_cast<void*>(m_pristine), QV::golf);
    m_pristine = nullptr;
}

// The first call allocates and fills the pristine set; later calls refill the same block. A refill
// also discards the cells BuildDimpleGrid stored there, so the grid has to be built again
// afterwards.
void MetaGame_KorvoChallenge_Data_base::InitOnce() {
    if (!m_pristine) {
        void* block = operator new[](sizeof(Dimple::Data) * kNumDimples, QV::golf);
        if (!block) {
            Diag_Printf("star challenge: no memory for the pristine events");
            // m_pristine stays null here, so a later call tries again and Reset reports the
            // missing set.
            return;
        }
        m_pristine = static_cast<Dimple::Data*>(block);
        // The block is raw memory, so each event is constructed in place; plain assignment would
        // write to objects that do not exist yet.
        for (int32_t i = 0; i < kNumDimples; ++i) new (&m_pristine[i]) Dimple::Data(dimpleDataHolder[i]);
        return;
    }
    for (int32_t i = 0; i < kNumDimples; ++i) m_pristine[i] = dimpleDataHolder[i];
}

// Brings back the starting locks but leaves the grid and the cursor alone. UpdateLockStatus has to
// follow to reopen what the profile has earned.
void MetaGame_KorvoChallenge_Data_base::Reset() {
    if (!m_pristine) {
        Diag_Printf("star challenge: reset before the pristine events were made; nothing restored");
        return;
    }
    for (int32_t i = 0; i < kNumDimples; ++i) m_dimples[i] = m_pristine[i];
}

// Returns the id of the clip closest to the given one, or -1 for a bad id, an unreadable clip or
// no candidate. When distances tie, the lowest id wins, because only a strictly smaller distance
// replaces the best.
int32_t MetaGame_KorvoChallenge_Data_base::FindNearestDimple(int32_t id, uint8_t any) {
    if (id < 0 || id >= kNumDimples) return -1;
    float x0 = 0.0f, y0 = 0.0f;
    if (!ReadClip(id, &x0, &y0)) return -1;
    int32_t best = -1;
    float bestDistance = 3.4028235e38f;
    for (int32_t i = 0; i < kNumDimples; ++i) {
        if (i == id) continue;
        float x = 0.0f, y = 0.0f;
        ReadClip(i, &x, &y);
        const float fx = x - x0, fy = y - y0;
        // Drops clips whose position is NaN or out of range, which also makes up for the ignored
        // result of ReadClip.
        if (!Truncatable(fx) || !Truncatable(fy)) continue;
        const int32_t dx = static_cast<int32_t>(fx);
        const int32_t dy = static_cast<int32_t>(fy);
        // With `any` zero, clips within 10 units sideways count as the same column and are passed
        // over. Offsets are truncated first, so 10.9 becomes 10 and is skipped, while 11
        // qualifies.
        if (!(dx > 10 || dx < -10 || any)) continue;
        // Squared as floats because an int product would overflow once an offset passed 46340.
        // Squares order distances correctly, so no root is needed.
        const float distance = static_cast<float>(dx) * static_cast<float>(dx) +
                               static_cast<float>(dy) * static_cast<float>(dy);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

// Has to run after Reset and before any unlocking, since its last step copies the working events,
// locks included, over the pristine set. Run earlier it would store blank events there; run later
// it would make earned unlocks part of every reset.
void MetaGame_KorvoChallenge_Data_base::BuildDimpleGrid() {
    for (auto& column : m_grid)
        for (int32_t& cell : column) cell = -1;
    // Clearing the cells first means that an early return, or an event skipped below, leaves that
    // event off the grid with no stale cell from an earlier build.
    for (Dimple::Data& d : m_dimples) d.m_gridX = d.m_gridY = -1;

    // The column width and row height come from clip 0 and its nearest neighbour, which sits one column
    // across and half a row up or down. Without a usable measure no event can be placed.
    float x0 = 0.0f, y0 = 0.0f, xn = 0.0f, yn = 0.0f;
    // Passing 0 for `any` keeps clips straight above or below out of the search; one of those
    // would give a column width of zero.
    const int32_t nearest = FindNearestDimple(0, 0);
    const bool haveOrigin = ReadClip(0, &x0, &y0);
    if (nearest < 0 || !haveOrigin || !ReadClip(nearest, &xn, &yn)) {
        Diag_Printf("star challenge: no clip near event 0's clip; every event is off the grid");
        return;
    }
    const float w = std::fabs(x0 - xn);
    // The neighbour is half a row away vertically, so its offset is doubled: with offsets of 40
    // across and 15 down, w is 40 and h is 30.
    const float h = 2.0f * std::fabs(y0 - yn);
    // Both are divisors below. Written as !(w > 0), the test catches NaN as well as zero.
    if (!(w > 0.0f) || !(h > 0.0f) || !std::isfinite(w) || !std::isfinite(h)) {
        Diag_Printf("star challenge: column width %g or row height %g is unusable; every event is off the grid",
                    static_cast<double>(w), static_cast<double>(h));
        return;
    }

    int32_t column[kNumDimples], row[kNumDimples];
    // column and row are filled only for placed events, so this flag must be checked before either
    // is read.
    bool placed[kNumDimples] = {};
    column[0] = row[0] = 0;
    placed[0] = true;
    int32_t minColumn = 0, maxColumn = 0, minRow = 0, maxRow = 0;
    bool any = false;
    for (int32_t m = 1; m < kNumDimples; ++m) {
        float x = 0.0f, y = 0.0f;
        ReadClip(m, &x, &y);
        // Cells are measured from clip 0, and the added half rounds before truncation. With w 40
        // and h 30, a clip 40 right and 45 below gives 1.5 and 2.0, hence column 1, row 2: a
        // half-row offset downwards goes to the next row.
        const float fc = 0.5f + (x - x0) / w;
        const float fr = 0.5f + (y - y0) / h;
        if (!Truncatable(fc) || !Truncatable(fr)) {
            Diag_Printf("star challenge: event %d's clip gives no cell; it is off the grid", static_cast<int>(m));
            continue;
        }
        column[m] = static_cast<int32_t>(fc);
        row[m] = static_cast<int32_t>(fr);
        placed[m] = true;
        // The range starts from the first placed clip, not from zero, so that it reflects real
        // positions only.
        if (!any) {
            minColumn = maxColumn = column[m];
            minRow = maxRow = row[m];
            any = true;
        }
        if (column[m] < minColumn) minColumn = column[m];
        if (column[m] > maxColumn) maxColumn = column[m];
        if (row[m] < minRow) minRow = row[m];
        if (row[m] > maxRow) maxRow = row[m];
    }

    for (int32_t id = 0; id < kNumDimples; ++id) {
        if (!placed[id]) continue;
        // The rows are mirrored: the movie's y grows downwards, the board's rows upwards.
        const int64_t c = int64_t{column[id]} - minColumn;
        // Mirroring also gives the stagger OctStep expects. Take rows 0 to 9 and a smallest column
        // of 0: a clip in column 1, half a row below clip 0, has row 1 and becomes 8. Its
        // neighbours in column 0, rows 0 and 1, become 9 and 8, which are the rows OctStep's
        // diagonals reach from (1, 8).
        const int64_t r = int64_t{maxRow} + minRow - row[id];
        if (c < 0 || c >= kGridSize || r < 0 || r >= kGridSize) {
            Diag_Printf("star challenge: event %d falls on cell (%lld, %lld), outside the board; it is off the grid",
                        static_cast<int>(id), static_cast<long long>(c), static_cast<long long>(r));
            continue;
        }
        int32_t& cell = m_grid[c][r];
        // Ids are handled in rising order, so the lower id keeps a contested cell and the later
        // event stays at (-1, -1).
        if (cell != -1) {
            Diag_Printf("star challenge: event %d falls on event %d's cell (%d, %d); it is off the grid",
                        static_cast<int>(id), static_cast<int>(cell), static_cast<int>(c), static_cast<int>(r));
            continue;
        }
        cell = id;
        // The cell and the event's own coordinates must be written together: cursor moves look up
        // ids by cell, while neighbour searches start from the event's coordinates.
        m_dimples[id].m_gridX = static_cast<int32_t>(c);
        m_dimples[id].m_gridY = static_cast<int32_t>(r);
    }

    // Later resets keep the cells.
    if (m_pristine)
        for (int32_t i = 0; i < kNumDimples; ++i) m_pristine[i] = m_dimples[i];
}

// Fills all six entries, using blanks for empty or outside cells, so callers can loop without a
// count. The entries are copies; changing one does not change the board.
void MetaGame_KorvoChallenge_Data_base::GetDimplesNeighbors(int32_t column, int32_t row, Dimple::Data out[6]) {
    // An event off the grid has no neighbours (a step from (-1, -1) could land on a real cell).
    if (!OnGrid(column, row)) {
        for (int32_t i = 0; i < 6; ++i) out[i] = emptyDimple;
        return;
    }
    // Clockwise from up. Left and right are left out because they repeat a diagonal's cell and
    // would list one neighbour twice.
    static const OctDirection kOrder[6] = {kOctUp, kOctUpRight, kOctDownRight, kOctDown, kOctDownLeft, kOctUpLeft};
    for (int32_t i = 0; i < 6; ++i) {
        int32_t c = 0, r = 0;
        OctStep(column, row, kOrder[i], &c, &r);
        // The range test comes first so that m_grid is never indexed with a cell outside the
        // board.
        out[i] = OnGrid(c, r) && m_grid[c][r] != -1 ? *GetDimple(m_grid[c][r]) : emptyDimple;
    }
}

// Never returns null: an unknown id gives the shared blank. Otherwise the pointer leads to the
// working event itself, so writes through it take effect.
Dimple::Data* MetaGame_KorvoChallenge_Data_base::GetDimple(int32_t id) {
    // Working events that Reset has not yet filled also carry id -1, so the search below could
    // return one of them in place of the blank.
    if (id == -1) return &emptyDimple;
    for (Dimple::Data& d : m_dimples)
        if (d.m_id == id) return &d;
    return &emptyDimple;
}

// Opens the events around the given one and never closes any. An unknown or off-grid event has
// only blank neighbours, so nothing changes.
void MetaGame_KorvoChallenge_Data_base::UnlockNeighbors(int32_t id, uint8_t includeBosses) {
    const Dimple::Data* event = GetDimple(id);
    Dimple::Data neighbours[6];
    GetDimplesNeighbors(event->m_gridX, event->m_gridY, neighbours);
    for (const Dimple::Data& n : neighbours) {
        // Keeps the write below away from the shared blank, which is what GetDimple would return
        // for an empty cell.
        if (!n.m_valid) continue;
        if (n.m_isBoss && !includeBosses) continue;
        // The neighbour is a copy, so the working event is fetched again by id before its lock is
        // changed.
        GetDimple(n.m_id)->m_locked = 0;
    }
}

// Derives open events from the profile's medals, leaving bosses to the stricter check at the end.
// Since locks are only ever opened, switching to a profile with fewer medals needs a Reset first.
void MetaGame_KorvoChallenge_Data_base::UpdateLockStatus() {
    const UserInfo* profile = CurrentProfile();
    for (int32_t id = 0; id < kNumDimples; ++id)
        if (HoldsMedal(profile, id)) UnlockNeighbors(id, 0);
    CheckBossesStatus();
}

// Opens a boss once its checked neighbours all hold medals, where an ordinary event needs just one
// neighbour with a medal. A neighbouring boss must be won as well.
void MetaGame_KorvoChallenge_Data_base::CheckBossesStatus() {
    const UserInfo* profile = CurrentProfile();
    for (Dimple::Data& boss : m_dimples) {
        if (!boss.m_isBoss) continue;
        Dimple::Data neighbours[6];
        GetDimplesNeighbors(boss.m_gridX, boss.m_gridY, neighbours);
        bool all = true;
        // Ids below 1 are not checked, which lets empty cells, with id -1, pass without holding
        // the boss back.
        for (const Dimple::Data& n : neighbours)
            if (n.m_id >= 1 && !HoldsMedal(profile, n.m_id)) all = false;
        if (all) boss.m_locked = 0;
    }
}

Dimple::Data MetaGame_KorvoChallenge_Data_base::Query(OctDirection direction) {
    int32_t c = 0, r = 0;
    // An unknown direction makes no step, so the query then answers for the cell under the cursor.
    if (!OctStep(m_cursorX, m_cursorY, direction, &c, &r)) {
        c = m_cursorX;
        r = m_cursorY;
    }
    if (!OnGrid(c, r) || m_grid[c][r] == -1) return emptyDimple;
    return *GetDimple(m_grid[c][r]);
}

Dimple::Data MetaGame_KorvoChallenge_Data_base::GridInfo(OctDirection direction) {
    return Query(direction);
}

// Moves without looking at what lies there, so the cursor could leave the board. MoveGrid checks
// the target first.
void MetaGame_KorvoChallenge_Data_base::Move(OctDirection direction) {
    int32_t c = 0, r = 0;
    if (!OctStep(m_cursorX, m_cursorY, direction, &c, &r)) return;
    m_cursorX = c;
    m_cursorY = r;
}

bool MetaGame_KorvoChallenge_Data_base::MoveGrid(OctDirection direction) {
    // Read before the cursor moves, because Query and Move both step from the current position; in
    // the other order the target would be one cell too far.
    const Dimple::Data target = Query(direction);
    // Only an empty or outside cell stops the move. A locked event can still be selected, so
    // callers that care must look at m_locked.
    if (!target.m_valid) return false;
    // The profile keeps the event id rather than the cell, and SetGrid can turn that id back into
    // a cursor position.
    if (UserInfo* profile = CurrentProfile()) *profile->GetKorvoChallengeData() = target.m_id;
    Move(direction);
    return true;
}

// Puts the cursor on the event with this id and records it in the profile. It searches the grid,
// so BuildDimpleGrid must have placed the event; otherwise it returns false and changes neither
// cursor nor profile.
bool MetaGame_KorvoChallenge_Data_base::SetGrid(int32_t id) {
    // Empty cells hold -1: no event id below 0 has a cell.
    if (id < 0) return false;
    for (int32_t c = 0; c < kGridSize; ++c)
        for (int32_t r = 0; r < kGridSize; ++r) {
            if (m_grid[c][r] != id) continue;
            m_cursorX = c;
            m_cursorY = r;
            if (UserInfo* profile = CurrentProfile()) *profile->GetKorvoChallengeData() = id;
            return true;
        }
    return false;
}

void KorvoChallenge_InitOnce() {
    // Does nothing when the database object is absent, so the pristine set is then not made.
    if (MetaGame_KorvoChallenge_Data_base* db = MG_KorvoChallengeDB()) db->InitOnce();
}
