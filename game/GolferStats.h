// The golfer roster: one 496-byte record per golfer the game knows (Golfer_t 0-68). Records 0-60 and
// 65-68 come from the global data stream (chunk "stat"); 61-64 are the players' created golfers,
// overwritten from the profiles when the players of a game are created. Records are big-endian and
// used in place; every player of a game works on a private copy of its golfer's record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/Singleton.h"
#include "platform/base/Endian.h"

struct TStreamData;
using Golfer_t = int32_t;
using PlayerNumber_t = int32_t;

constexpr int32_t kNumGolfers = 69;
constexpr uint32_t kGolferRecordSize = 496;
constexpr uint32_t kRosterSize = kNumGolfers * kGolferRecordSize;  // 34,224
constexpr int32_t kNumStats = 12;                                  // STAT_e
constexpr int32_t kAppearanceNames = 17;
// Offsets of the 16-byte appearance names; the name at 0x128 is the golfer's preset.
constexpr uint16_t kAppearanceNameOffsets[kAppearanceNames] = {0xA0,  0xB8,  0xD0,  0xE8,  0xF8,  0x110,
                                                               0x128, 0x138, 0x148, 0x158, 0x168, 0x178,
                                                               0x190, 0x1A0, 0x1B0, 0x1C0, 0x1D0};
// Record offsets of the six club-model state names of the appearance block, by club slot.
constexpr uint16_t kClubLookOffsets[6] = {0xA0, 0xB8, 0xD0, 0xE8, 0xF8, 0x110};
constexpr uint8_t kNoTeeSetting = 8;

// One roster record. The rating (0x63) and ball kind (0x64) are read by the character style of the
// global game record; the writers share this table.
struct GolferData_t {
    GolferData_t();  // a cleared record (the 17 appearance names included)

    uint8_t golferIndex;     // 0x00; a player's copy holds the player's Golfer_t
    uint8_t modelId;         // 0x01
    char firstName[32];      // 0x02
    char lastName[32];       // 0x22; a created golfer's persona name
    char nickname[32];       // 0x42
    uint8_t characterStyle;  // 0x62
    int8_t rating;           // 0x63
    uint8_t ball;            // 0x64
    // The computer golfer's character: the golfer-typical mishit (0-8), the chance of it in percent
    // (100: always), the flag handed to the physics with every shot, and the signed shot-shape control.
    uint8_t mishitKind;    // 0x65
    uint8_t mishitChance;  // 0x66
    uint8_t teeSetting;    // 0x67; 8: plays without a tee
    uint8_t shotModelFlag;  // 0x68
    int8_t shapeControl;    // 0x69
    uint8_t unnamed6A[2];
    int8_t displayAttr[kNumStats];  // 0x6C
    int8_t playingAttr[kNumStats];  // 0x78
    int8_t attrLevel[kNumStats];    // 0x84
    uint8_t unnamed90[2];
    int8_t availableFromStart;  // 0x92
    uint8_t unnamed93;
    be32 clubBag;       // 0x94
    be32 profileValue;  // 0x98; copied into a new profile
    uint8_t naturalShape[4];  // 0x9C: the natural shot shape per club class
    uint8_t appearance[0x140];  // 0xA0: names, club tints, texture states
    uint8_t unnamed1E0[0x10];

    // The 16-byte name at a record offset from kAppearanceNameOffsets.
    char* AppearanceName(uint16_t offset) { return reinterpret_cast<char*>(appearance + (offset - 0xA0)); }
    const char* AppearanceName(uint16_t offset) const {
        return reinterpret_cast<const char*>(appearance + (offset - 0xA0));
    }
    // The appearance block's s16 values (big-endian) at a record offset.
    int16_t AppearanceValue(uint16_t offset) const {
        const uint8_t* p = appearance + (offset - 0xA0);
        return static_cast<int16_t>((p[0] << 8) | p[1]);
    }
    // Club slot 0-5 (drivers, fairway woods, putters, 3 irons, 7 irons, wedges): the club-model state
    // name, and the head, shaft and grip tints that follow it (slot 3 keeps no tints: false).
    const char* ClubModelName(int32_t slot) const { return AppearanceName(kClubLookOffsets[slot]); }
    bool ClubTints(int32_t slot, int16_t* head, int16_t* shaft, int16_t* grip) const {
        if (slot == 3) return false;
        const uint16_t o = kClubLookOffsets[slot] + 16;
        *head = AppearanceValue(o);
        *shaft = AppearanceValue(o + 2);
        *grip = AppearanceValue(o + 4);
        return true;
    }
    // The outfit of roster golfers 34 to 38: two texture-part names and four entries, each a first state
    // name, a tint and a second state name.
    const char* OutfitPartName(int32_t which) const { return AppearanceName(which == 0 ? 0x138 : 0x190); }
    const char* OutfitStateName(int32_t entry, int32_t which) const {
        return AppearanceName(static_cast<uint16_t>((which == 0 ? 0x148 : 0x1A0) + 16 * entry));
    }
    int16_t OutfitTint(int32_t entry) const { return AppearanceValue(static_cast<uint16_t>(0x188 + 2 * entry)); }
    // The golfer's preset (empty for none).
    const char* PresetName() const { return AppearanceName(0x128); }
};
static_assert(sizeof(GolferData_t) == kGolferRecordSize);
static_assert(offsetof(GolferData_t, characterStyle) == 0x62);
static_assert(offsetof(GolferData_t, mishitKind) == 0x65);
static_assert(offsetof(GolferData_t, teeSetting) == 0x67);
static_assert(offsetof(GolferData_t, shapeControl) == 0x69);
static_assert(offsetof(GolferData_t, naturalShape) == 0x9C);
static_assert(offsetof(GolferData_t, displayAttr) == 0x6C);
static_assert(offsetof(GolferData_t, attrLevel) == 0x84);
static_assert(offsetof(GolferData_t, availableFromStart) == 0x92);
static_assert(offsetof(GolferData_t, clubBag) == 0x94);
static_assert(offsetof(GolferData_t, appearance) == 0xA0);

// The roster singleton; its records are one static array reached through pGolferStats.
class GolferStats : public Singleton<GolferStats> {
public:
    static void RegisterStreamClients();
    static void UnRegisterStreamClients();
    // Copies the chunk into the roster (at most 34,224 bytes; a shorter chunk leaves the later records
    // as they were) and frees it.
    static void StreamCallback(TStreamData* chunk);
    // The record of a golfer 0-68; null otherwise.
    static GolferData_t* GetGolferStats(int32_t golfer);
    static bool GetGolferAvailable(int32_t golfer);
    // The first golfer 0-64 with this model, or -1.
    static int32_t GetStatIndexFromModelID(int32_t model);
    // False when the player's golfer copy has the no-tee setting.
    static bool GolferUsesTee(PlayerNumber_t player);
    static bool IsGolferNickNameValid(const char* name);
    // The name texts of a record, read within their 32 bytes (a name filling its field is cut).
    static void CopyName(const char (&field)[32], char (&out)[33]);

    static GolferData_t sRoster[kNumGolfers];
    static GolferData_t* pGolferStats;
};
