// The tour data: thirteen chunks of the global data streams that land in one static block of the tour
// driver, read in place. Every record keeps the file's big-endian bytes.
//
// Indices stored in the records are checked where they are used: a bad index or offset from the data
// answers the empty value (no record, empty text, 0) with a diagnostic instead of reading past a table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/base/Endian.h"
#include "platform/base/Ptr32.h"

struct TStreamData;

// A simulated tour golfer's name and historical statistics (columns 0-19).
struct VkaHistoricStats_t {
    char name[24];
    bef32 stats[20];
};
static_assert(sizeof(VkaHistoricStats_t) == 104);

struct GM_VkaTour_EventSlot_t {
    be32 nameOffset;       // 0: into the event-name block
    bes32 altName;         // 4: 1-based into the alternate-name table
    bes32 tournament;      // 8: 1-based into the tournament table; 0 none
    uint8_t unread12[8];
    bes32 major;           // 20
    bes32 tourLevel;       // 24
    bes32 rankClass;       // 28: 0-3
    bes32 entryCriteria;   // 32: 1-based into the entry-criteria table
    bes32 logoTexture;     // 36
    char champName[16];    // 40
    bes32 champScore;      // 56
    bes32 purse;           // 60
    bes32 firstPrize;      // 64
    bes32 devAttribute;    // 68: 0-5
    bes32 devFirstPrize;   // 72
    uint8_t unread76[24];
    be16 startDay[30];     // 100: by season 0-29; 0 not held
};
static_assert(sizeof(GM_VkaTour_EventSlot_t) == 160);
static_assert(offsetof(GM_VkaTour_EventSlot_t, champName) == 40);
static_assert(offsetof(GM_VkaTour_EventSlot_t, startDay) == 100);

struct VkaTournament_t {
    struct Round {
        uint8_t pin;  // 1-based
        int8_t tee;
        uint8_t unread[2];
    };
    bes16 rounds;          // 0
    bes16 mode;            // 2: 0 stroke play, 1 match play, ...
    bes16 rotation;        // 4: 1-based into the course-rotation table
    bes16 cutRank;         // 6
    bes16 minField;        // 8
    bes16 maxField;        // 10
    Round perRound[4];     // 12
    bes16 defaultLowScore; // 28
    bes16 anyRoundLowScore;  // 30
};
static_assert(sizeof(VkaTournament_t) == 32);

struct VkaCourseRotation_t {
    struct Choice {
        be32 course;     // four-character course code
        bes32 perRound;  // 1-based into the per-round course table; 0 the code every round
    };
    bes32 count;
    bes32 period;
    Choice choices[5];
};
static_assert(sizeof(VkaCourseRotation_t) == 48);

struct VkaPerRoundCourses_t {
    be32 course[4];
};
static_assert(sizeof(VkaPerRoundCourses_t) == 16);

struct VkaAltName_t {
    bes32 period;
    be32 offset;  // into the alternate-name block
};
static_assert(sizeof(VkaAltName_t) == 8);

struct VkaEntryCriteria_t {
    be32 textOffset;  // into the entry-text block
    bes32 first;
    bes32 firstValue;
    bes32 combination;  // 0 first only, 1 both, 2 either
    bes32 second;
    bes32 secondValue;
};
static_assert(sizeof(VkaEntryCriteria_t) == 24);

struct VkaSponsorship_t {
    bes32 completionBonus;
    bes32 startCashBonus;
    bes32 roundBonus;
};
static_assert(sizeof(VkaSponsorship_t) == 12);

struct VkaRankPoints_t {
    bes16 points[4];  // tenths of a point, by class 0-3
};
static_assert(sizeof(VkaRankPoints_t) == 8);

// The tour data block. A native record with 32-bit block addresses; the sizes of the three text blocks
// follow it so that offsets into them can be checked.
struct VkaData {
    static constexpr int kNumGolfers = 174;
    static constexpr int kNumEventRecords = 67;
    static constexpr int kNumTournaments = 65;
    static constexpr int kNumTableRecords = 67;  // rotations, per-round sets, criteria, alternate names
    static constexpr int kNumSponsors = 25;
    static constexpr int kNumRanks = 144;
    static constexpr uint32_t kCoursesSize = 10720;  // 'VKAc'
    static constexpr uint32_t kEventsSize = 1608;    // 'VKAe'
    static constexpr uint32_t kNamesListSize = 536;  // 'VKnl'

    VkaHistoricStats_t historic[kNumGolfers];
    GM_VkaTour_EventSlot_t events[kNumEventRecords];
    VkaTournament_t tournaments[kNumTournaments];
    uint8_t legendCoins[20];
    VkaSponsorship_t sponsors[kNumSponsors];
    VkaEntryCriteria_t criteria[kNumTableRecords];
    uint8_t spare[4];
    ptr32<uint8_t> entryTexts;  // 'VKAs'
    VkaCourseRotation_t rotations[kNumTableRecords];
    VkaPerRoundCourses_t perRound[kNumTableRecords];
    VkaAltName_t altNames[kNumTableRecords];
    VkaRankPoints_t rankPoints[kNumRanks];
    ptr32<uint8_t> eventNames;  // 'VKAn'
    ptr32<uint8_t> altNameBlock;  // 'VKn2'

    uint32_t entryTextsSize;
    uint32_t eventNamesSize;
    uint32_t altNameBlockSize;
};
static_assert(offsetof(VkaData, events) == 18096);
static_assert(offsetof(VkaData, tournaments) == 28816);
static_assert(offsetof(VkaData, entryTexts) == 32828);
static_assert(offsetof(VkaData, altNameBlock) == 38812);

enum GM_Vka_EventType_e : int32_t {
    kVkaEvent_Regular = 0,
    kVkaEvent_Major = 1,
    kVkaEvent_ChampionshipSeries = 2,
    kVkaEvent_OppositeField = 3,
    kVkaEvent_PointsRacePlayoff = 4,
    kVkaEvent_PointsRaceFinal = 5,
    kVkaEvent_None = 6,
};

constexpr int32_t kVkaNumEvents = 61;   // event ids 0-60
constexpr int32_t kVkaNumSeasons = 30;  // 2008-2037
constexpr int32_t kVkaFirstYear = 2008;

GM_Vka_EventType_e GetEventTypeFromEventID(int32_t event);

// Bracket positions of a sixteen-golfer bracket (31 positions), on the bracket bits of an event.
int32_t GM_VkaTour_GetSeedFromTierPosition(int32_t position, uint16_t bits);
bool GM_VkaTour_TierPositionWon(int32_t position, uint16_t bits);
int32_t GM_VkaTour_GetRoundFromTierPosition(int32_t position);

void GM_VkaTourMode_RegisterStreamClients();
void GM_VkaTourMode_UnRegisterStreamClients();

// The chunk loaders of the fixed areas and of the language chunks.
void LoadVKSTfromStream(TStreamData* chunk);
void LoadVKAtFromStream(TStreamData* chunk);
void LoadVKALegendCoins(TStreamData* chunk);
void LoadVKApFromStream(TStreamData* chunk);
void LoadVKAyFromStream(TStreamData* chunk);
void LoadVKArFromStream(TStreamData* chunk);
void LoadVKrpFromStream(TStreamData* chunk);
void LoadVKAcFromStream(TStreamData* chunk);
void LoadVKAnFromStream(TStreamData* chunk);
void LoadVKAeFromStream(TStreamData* chunk);
void LoadVKAsFromStream(TStreamData* chunk);
void LoadVKnlFromStream(TStreamData* chunk);
void LoadVKn2FromStream(TStreamData* chunk);

// A text of a loaded block at an offset: "" for an offset outside the block or a text without its
// terminator inside it (with a diagnostic naming the block).
const char* VkaTour_BlockText(const uint8_t* block, uint32_t size, uint32_t offset, const char* what);
// Forgets the whole block (tests and tools): every area zero, the text blocks given back.
void VkaTour_ResetData();
// Problems found in the tour data since the last reset (refused indices, offsets, texts); korvo-tool
// reports them in its exit status.
int32_t VkaTour_Problems();
void VkaTour_NoteProblem();
