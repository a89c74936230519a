// The star-challenge map: the 86 events of the board, the record that describes one event, and the
// singleton that keeps the working events, lays them out on a 20 x 20 hexagonal grid from the positions
// of the event clips in the board movie, answers neighbour queries, moves the board cursor and works out
// which events are locked from the medals in the current profile.
//
// Odd columns sit half a row lower than even ones. A cursor step is an OctDirection, numbered like a
// numeric keypad (8 up = row - 1, 4 left = column - 1); the diagonal steps depend on the column's parity.
#pragma once

#include <cstdint>

#include "game/Singleton.h"

namespace Dimple {

constexpr int32_t kTextSize = 24;

// One star-challenge event.
struct Data {
    Data();
    Data(const Data& other);
    // Copies every field; each text is copied as plain text bounded to 24 bytes.
    Data& operator=(const Data& other);

    int32_t m_id;            // 0-85; -1 for the empty event
    uint8_t m_isBoss;        // 1 for a boss event
    int32_t m_numOpponents;  // computer opponents (1 or 3 in the table)
    // Opponent golfer ids, the first m_numOpponents used; 65 means none. For the three shot contests only
    // the first is an opponent, and words 2 to 4 hold the ball's starting spot (x, y, z).
    int32_t m_opponents[4];
    int32_t m_course;                 // packed four-character course id
    int32_t m_gridX, m_gridY;         // column and row of the event's cell; -1 off the grid
    uint8_t m_locked;                 // 1 locked, 0 playable
    uint8_t m_valid;                  // 1 for each of the 86 events, 0 for the empty event
    int32_t m_devPoints[6];           // the pool, then types 1 to 5, in the profile's order
    int32_t m_money;                  // base prize money
    int32_t m_spare;                  // 0 in every event; nothing reads it
    int32_t m_medalThreshold[3];      // bronze, silver, gold
    int32_t m_tee;                    // tee colour index given to all four players
    int32_t m_pin;                    // pin position + 1; 0 keeps the course default
    // Below 16 a hole-set type (1 all eighteen, 2 front nine, 3 back nine, 5 par 5s, 6 par 4s, 7 par 3s);
    // 16 or more a mask of single holes, bit 4 = hole 1 up to bit 21 = hole 18.
    int32_t m_holeSelect;
    int32_t m_gameMode;               // GM_ModeType_t of the event
    char m_title[kTextSize];
    char m_description[kTextSize];
    char m_medalText[3][kTextSize];   // gold, silver and bronze requirement text keys
};

}  // namespace Dimple

constexpr int32_t kNumDimples = 86;
constexpr int32_t kDimpleGridSize = 20;

// The static table of the 86 events, in id order (courses filled in at start-up).
extern Dimple::Data dimpleDataHolder[kNumDimples];

// The course letters A to R of the event table, as four-character course codes.
extern const char kKorvoChallengeCourseCodes[18][5];

// A cursor step, numbered like a numeric keypad; 0 and 5 do not move.
enum OctDirection : int32_t {
    kOctNone = 0,
    kOctDownLeft = 1,
    kOctDown = 2,
    kOctDownRight = 3,
    kOctLeft = 4,
    kOctStay = 5,
    kOctRight = 6,
    kOctUpLeft = 7,
    kOctUp = 8,
    kOctUpRight = 9,
};

// The cell one step from (column, row): false when the direction is not a step (0, 5 or unknown); the
// cell may lie off the grid.
bool OctStep(int32_t column, int32_t row, OctDirection direction, int32_t* outColumn, int32_t* outRow);

class MetaGame_KorvoChallenge_Data_base : public Singleton<MetaGame_KorvoChallenge_Data_base> {
public:
    static constexpr int32_t kGridSize = kDimpleGridSize;

    MetaGame_KorvoChallenge_Data_base();
    ~MetaGame_KorvoChallenge_Data_base() override;

    // Makes the pristine copy of the events from the static table (once per run).
    void InitOnce();
    // Restores the pristine events over the working ones.
    void Reset();
    // Lays the events out on the grid from the board movie's event clips ("/mgkv/mgkv/menu/mID").
    void BuildDimpleGrid();
    // Recomputes the lock flags from the current profile's medals.
    void UpdateLockStatus();
    // Unlocks the valid neighbours of an event (bosses only with the flag).
    void UnlockNeighbors(int32_t id, uint8_t includeBosses);
    // Unlocks each boss whose neighbours with an id of 1 or more all hold a medal.
    void CheckBossesStatus();
    // The six neighbours of a cell (up, upper right, lower right, down, lower left, upper left); the empty
    // event for each that is off the grid or empty.
    void GetDimplesNeighbors(int32_t column, int32_t row, Dimple::Data out[6]);
    // The working event with that id; the empty event for -1 and ids no event has.
    Dimple::Data* GetDimple(int32_t id);
    // A copy of the event one step from the cursor; the empty event off the grid or on an empty cell.
    Dimple::Data Query(OctDirection direction);
    Dimple::Data GridInfo(OctDirection direction);
    // Moves the cursor one step without any check.
    void Move(OctDirection direction);
    // Steps onto a valid event (locked ones too), making it the profile's current event.
    bool MoveGrid(OctDirection direction);
    // Puts the cursor on the event's cell and makes it the profile's current event.
    bool SetGrid(int32_t id);
    // The event whose clip is nearest to this event's clip; without `any`, only clips more than 10 units
    // away horizontally count. -1 when there is none.
    int32_t FindNearestDimple(int32_t id, uint8_t any);

    static Dimple::Data emptyDimple;

    int32_t m_cursorX;  // column
    int32_t m_cursorY;  // row
    Dimple::Data m_dimples[kNumDimples];
    Dimple::Data* m_pristine;
    int32_t m_grid[kGridSize][kGridSize];  // [column][row]: event id, -1 empty
};

MetaGame_KorvoChallenge_Data_base* MG_KorvoChallengeDB();
// The run's opening: makes the pristine events.
void KorvoChallenge_InitOnce();
