// The earnings table and the bonus rule texts.
//
// All money paid outside the tour purses, and every bonus, development-point and trophy-ball rule, is
// data: one fixed-size big-endian table ("ERN ") and three blocks of rule texts ("EBSn", "EBHn",
// "EBGn"), one set per language in the globals stream. EarningsInfo keeps the current language's table
// (replaced whenever the language is set) and the first language's texts (kept for the run), and
// answers look-ups. Every look-up checks its index; a bad index answers null, "" or 0.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/Singleton.h"
#include "platform/base/Endian.h"

struct TStreamData;
using PlayerNumber_t = int32_t;

// One attribute level: the word at +8 is the development-point cost of raising an attribute to it.
struct EarnAttributeLevel_t {
    bes32 unused[2];
    bes32 cost;
};
static_assert(sizeof(EarnAttributeLevel_t) == 12);

// Winnings against a computer golfer of one rating: base + strokes of margin x per-stroke.
struct EarnStrokeWinnings_t {
    bes32 base;
    bes32 perStroke;
};
static_assert(sizeof(EarnStrokeWinnings_t) == 8);

// Skins hole values of one computer rating: holes 1-6, 7-12, 13-17 and 18; the fifth word is not read.
struct EarnSkinsRow_t {
    bes32 value[4];
    bes32 unused;
};
static_assert(sizeof(EarnSkinsRow_t) == 20);

// A timed skill-zone payout: the key (the shot record's target), the money (+4) and the time (+20).
struct EarnTimedRow_t {
    bes32 key;
    bes32 money;
    bes32 unused8[3];
    bes32 seconds;
    bes32 unused24;
};
static_assert(sizeof(EarnTimedRow_t) == 28);

// The specials wager options as they lie in the table (the seventh word is not read).
struct EarnSpecialsWager_t {
    bes32 threshold1;
    bes32 amount0;
    bes32 threshold2;
    bes32 amount1;
    bes32 threshold3;
    bes32 amount2;
    bes32 unused;
    bes32 amount3;
};
static_assert(sizeof(EarnSpecialsWager_t) == 32);

// Modifier flag bits of the three rule kinds.
constexpr uint8_t kBonusModCourse = 0x01;
constexpr uint8_t kBonusModTee = 0x02;
constexpr uint8_t kBonusModPin = 0x04;
constexpr uint8_t kBonusModTourCard = 0x08;

// Trophy-field values with a meaning of their own.
constexpr int32_t kTrophyBallDisabled = 22;
constexpr int32_t kTrophyBallNone = 39;

struct BonusShotRule {
    be32 textOffset;          // 0: byte offset of the text in the shot text block
    bes32 group;              // 4: 0 none; of one group only the largest amount counts
    be32 modeMask;            // 8: bit n allows game-mode type n
    uint8_t unused12;         // 12
    uint8_t parMask;          // 13: bit 0 par 3, bit 1 par 4, bit 2 par 5
    uint8_t shotTypeMask;     // 14
    uint8_t startLieMask;     // 15: bonus lie kinds
    bef32 minPinDistance;     // 16: yards before the shot
    bef32 maxPinDistance;     // 20: 0 none
    uint8_t endLieMask;       // 24
    int8_t minHook;           // 25
    int8_t minSlice;          // 26
    uint8_t unused27;         // 27
    bef32 minFlightDistance;  // 28
    bef32 maxEndPinDistance;  // 32: 0 none
    be32 clubMask;            // 36
    be16 conditionFlags;      // 40
    uint8_t modifierFlags;    // 42
    uint8_t unused43;         // 43
    bes32 amount;             // 44: money; also the trophy ball's priority
    bes16 devPoints[6];       // 48: general pool, then types 1-5
    uint8_t trophyBall;       // 60: 22 disabled, 39 none
    int8_t specialsMultiplier;  // 61: non-zero: never evaluated
    uint8_t unused62;         // 62
    int8_t powerAbove;        // 63: non-zero: the power must be above it
    uint8_t unused64[3];      // 64
    int8_t powerBelow;        // 67: non-zero: the power must be below it
};
static_assert(sizeof(BonusShotRule) == 68);

struct BonusHoleRule {
    be32 textOffset;          // 0
    bes32 group;              // 4
    be32 modeMask;            // 8
    uint8_t unused12;         // 12
    uint8_t parMask;          // 13
    uint8_t shotTypeMask;     // 14: of the shot that finished the hole
    uint8_t startLieMask;     // 15
    bef32 minPinDistance;     // 16
    be32 clubMask;            // 20
    be16 conditionFlags;      // 24
    int8_t minSand;           // 26
    int8_t minWater;          // 27
    int8_t minTree;           // 28
    int8_t minObject;         // 29
    int8_t minOutOfBounds;    // 30
    int8_t maxPutts;          // 31: 0 none
    uint8_t scoreKind;        // 32
    uint8_t modifierFlags;    // 33
    uint8_t unused34;         // 34
    int8_t devLevel;          // 35
    bes32 amount;             // 36
    bes16 devPoints[6];       // 40
    int8_t trophyBall;        // 52
    int8_t specialsMultiplier;  // 53: needs specials on, also wins a hole special
    uint8_t scramble;         // 54
    uint8_t unused55;         // 55
};
static_assert(sizeof(BonusHoleRule) == 56);

struct BonusGameRule {
    be32 textOffset;          // 0
    bes32 group;              // 4
    be32 modeMask;            // 8
    int8_t roundRule;         // 12: 0 once at the game's end; else after each hole and round
    int8_t minHoles[5];       // 13: par or better, birdie, eagle, albatross or better, holes in one
    int8_t minRuns[5];        // 18: longest runs of the same kinds
    int8_t fairways;          // 23: a count, a percentage above 18
    int8_t greens;            // 24: a count, a percentage above 18
    int8_t fairwayRun;        // 25
    int8_t greenRun;          // 26
    int8_t minPutts;          // 27
    int8_t strokesBelow;      // 28
    int8_t comebackDivisor;   // 29
    uint8_t partialAllowed;   // 30
    uint8_t unused31;         // 31
    int8_t specialKind;       // 32
    uint8_t modifierFlags;    // 33
    uint8_t unused34[2];      // 34
    bes32 amount;             // 36
    bes16 devPoints[6];       // 40
    int8_t trophyBall;        // 52
    int8_t specials;          // 53: non-zero: needs specials on
    uint8_t unused54[2];      // 54
};
static_assert(sizeof(BonusGameRule) == 56);

constexpr int32_t kNumBonusShotRules = 48;
constexpr int32_t kNumBonusHoleRules = 44;
constexpr int32_t kNumBonusGameRules = 33;

// Indexes into the percent modifiers.
constexpr int32_t kModCourseFirst = 0;  // 0-19 course slots, 18 the putting course
constexpr int32_t kModTeeFirst = 20;    // 20-23: tees 2, 1, 0 and 3
constexpr int32_t kModPinFirst = 24;    // 24-27: pin positions 0-3
constexpr int32_t kModTourCardFirst = 28;  // 28 card levels 0 and 1, 29-33 levels 2-6
constexpr int32_t kModExpertEvent = 34;
constexpr int32_t kModExpertSeason = 36;
constexpr int32_t kModExpertBonus = 37;

// The earnings table: the "ERN " chunk, 10,688 big-endian bytes.
struct EarningsTable_t {
    EarnAttributeLevel_t attributeLevel[23];  // 0x0000
    EarnStrokeWinnings_t strokeWinnings[37];  // 0x0114: by computer rating 0-36
    EarnSkinsRow_t skins[37];                 // 0x023C
    uint8_t unused520[444];                   // 0x0520
    EarnTimedRow_t timed[26];                 // 0x06DC
    bes32 modifiers[38];                      // 0x09B4: percent, 100 unchanged
    uint8_t unusedA4C[156];                   // 0x0A4C
    bes32 unlockCost[29];                     // 0x0AE8: in course-select order
    EarnSpecialsWager_t wager;                // 0x0B5C
    bes32 specialsBase[6];                    // 0x0B7C
    bes32 skills18Target[19];                 // 0x0B94
    bes32 streakPercent[18];                  // 0x0BE0
    BonusShotRule shot[kNumBonusShotRules];   // 0x0C28
    BonusHoleRule hole[kNumBonusHoleRules];   // 0x18E8
    BonusGameRule game[kNumBonusGameRules];   // 0x2288
};
static_assert(sizeof(EarningsTable_t) == 10688);
static_assert(offsetof(EarningsTable_t, strokeWinnings) == 0x114);
static_assert(offsetof(EarningsTable_t, skins) == 0x23C);
static_assert(offsetof(EarningsTable_t, timed) == 0x6DC);
static_assert(offsetof(EarningsTable_t, modifiers) == 0x9B4);
static_assert(offsetof(EarningsTable_t, unlockCost) == 0xAE8);
static_assert(offsetof(EarningsTable_t, wager) == 0xB5C);
static_assert(offsetof(EarningsTable_t, specialsBase) == 0xB7C);
static_assert(offsetof(EarningsTable_t, skills18Target) == 0xB94);
static_assert(offsetof(EarningsTable_t, streakPercent) == 0xBE0);
static_assert(offsetof(EarningsTable_t, shot) == 0xC28);
static_assert(offsetof(EarningsTable_t, hole) == 0x18E8);
static_assert(offsetof(EarningsTable_t, game) == 0x2288);

class EarningsInfo : public Singleton<EarningsInfo> {
public:
    static constexpr uint32_t kEarningsSize = sizeof(EarningsTable_t);

    EarningsInfo();
    virtual ~EarningsInfo();

    // The four chunk ids' load callbacks (no check callback), or their removal.
    static void RegisterStreamClients();
    static void UnRegisterStreamClients();
    // Hand the chunk to the locale module, which keeps one per language (kinds 17 to 20).
    static void LoadERNFromStream(TStreamData* chunk);
    static void LoadEBSnFromStream(TStreamData* chunk);
    static void LoadEBHnFromStream(TStreamData* chunk);
    static void LoadEBGnFromStream(TStreamData* chunk);
    // The language's table: exactly 10,688 bytes, or refused (the table is kept).
    static void Locale_Earnings_LoadERNFromStream(TStreamData* chunk);
    // The first text block of each kind is copied and kept for the run; later ones are ignored.
    static void Locale_Earnings_LoadEBSnFromStream(TStreamData* chunk);
    static void Locale_Earnings_LoadEBHnFromStream(TStreamData* chunk);
    static void Locale_Earnings_LoadEBGnFromStream(TStreamData* chunk);

    // Rule i of its kind, or null outside the table.
    static const BonusShotRule* GetBonusShotRule(int i);
    static const BonusHoleRule* GetBonusHoleRule(int i);
    static const BonusGameRule* GetBonusGameRule(int i);
    // The text at a byte offset of the block; "" without a block, outside it or without a terminator.
    static const char* GetBonusShotString(long offset);
    static const char* GetBonusHoleString(long offset);
    static const char* GetBonusGameString(long offset);

    // Amount i (0-3) of the specials wager options; 0 outside.
    static int32_t GetSpecialsWagerAmountByIndex(int i);
    static int32_t GetTotalNumberSpecialsWageringOptions();
    static bool GetSpecialsOptionEnabled();

    // Table reads with an index check (0 outside).
    static int32_t GetAttributeLevelCost(int level);
    static int32_t GetModifierPercent(int index);
    static int32_t GetUnlockCost(int course);
    static int32_t GetSpecialsBaseAmount(int kind);
    static int32_t GetSkills18Target(int course);
    static int32_t GetStreakPercent(int index);

    // Drops the text blocks and clears the table (tests, tools).
    static void ResetForTests();

    static EarningsTable_t mEarnings;
    static uint8_t* pBonusShotStrTable;
    static uint8_t* pBonusHoleStrTable;
    static uint8_t* pBonusGameStrTable;
    // The sizes of the three blocks, so that a text offset can be checked.
    static uint32_t mBonusShotStrSize;
    static uint32_t mBonusHoleStrSize;
    static uint32_t mBonusGameStrSize;
};

EarningsInfo* EarningsInfoMgr();

// Registration points the stream managers call.
void EarningsInfo_RegisterStreamClients();
void EarningsInfo_UnRegisterStreamClients();
