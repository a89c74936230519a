// The layouts of the three save images (settings, profile, replay) and the checks that the game and the
// save-folder tool share. The images are big-endian; every field is written and read explicitly.
#pragma once

#include <cstdint>

#include "core/GLOBALS.h"
#include "platform/base/Endian.h"

class UserInfo;

// ---- Settings image ("Korvo08") -------------------------------------------------------------------------

constexpr uint32_t kMCSettingsFlags = 0x0000;
constexpr uint32_t kMCSettingsOptions = 0x0004;
constexpr uint32_t kMCSettingsRecords = 0x013C;
constexpr uint32_t kMCSettingsLastUser = 0x4340;
constexpr uint32_t kMCSettingsRecordIndex = 0x4344;

enum : uint32_t {
    MC_SETTINGS_OPTIONS = 0x2,
    MC_SETTINGS_RECORDS = 0x4,
    MC_SETTINGS_LAST_USER = 0x1000,
};

// One record: a value and a 16-byte name (not always terminated).
struct HSR_Entry_t {
    bes32 value;
    char name[16];
};
constexpr int32_t kHSRCourses = 20;
constexpr int32_t kHSRTypes = 8;
constexpr int32_t kHSREntries = 5;
constexpr int32_t kHSRSkillZoneHoles = 3;
constexpr int32_t kHSRSkillZoneKinds = 3;
struct GAME_RECORDS_t {
    HSR_Entry_t courses[kHSRCourses][kHSRTypes][kHSREntries];
    HSR_Entry_t skillZone[kHSRSkillZoneHoles][kHSRSkillZoneKinds][kHSREntries];
};
static_assert(sizeof(HSR_Entry_t) == 20);
static_assert(sizeof(GAME_RECORDS_t) == kRecordsSize);

uint32_t MC_GetImageWord(const uint8_t* image, uint32_t offset);
void MC_SetImageWord(uint8_t* image, uint32_t offset, uint32_t value);

// Reads the options of a settings image and checks their ranges (volume levels 0 to 5, styles 0 to 3,
// master sliders 0 to 4, fractions 0.0 to 1.0). False, with a diagnostic naming the field, when one is
// out of range; `out` may be null to check only.
bool MC_ReadSettingsOptions(const uint8_t* image, GAME_OPTIONS_t* out);
// The last-profile words: false when flag 0x1000 is set but the file number is outside 0 to 3 or the
// record index is not 0 (a diagnostic is written).
bool MC_CheckSettingsLastUser(const uint8_t* image);

// ---- Profile image ("User1" to "User4") ---------------------------------------------------------------------

constexpr uint32_t kMCUserFlags = 0x00000;
constexpr uint32_t kMCUserSeason = 0x0000C;
constexpr uint32_t kMCUserExtended = 0x00018;
constexpr uint32_t kMCUserBase = 0x143E8;
constexpr uint32_t kMCUserExtraPointer = 0x15558;
constexpr uint32_t kMCUserCrAP = 0x1555C;
constexpr uint32_t kMCUserCrAS = 0x171B8;
constexpr uint32_t kMCUserLogo = 0x173A8;
constexpr uint32_t kMCUserTourBlock = 0x183D0;
constexpr uint32_t kMCUserRealTimeAwards = 0x2A5E0;
constexpr uint32_t kMCUserSponsorships = 0x2AD04;
constexpr uint32_t kMCUserSnapshot = 0x2AF00;
constexpr uint32_t kMCUserName = kMCUserExtended + 42616;
// The profile's flag word for file number n (1 to 4).
constexpr uint32_t MC_UserFileFlag(int32_t n) { return 0x8u << (n - 1); }

// Sets the image's pointer words to the buffer's 32-bit address plus their targets, and the profile
// record's second word to 0.
void MC_PrepareUserImage(uint8_t* image);
// Writes every block of the profile into its place in the image.
void MC_WriteUserBlocks(const UserInfo& user, uint8_t* image);
// Reads every block of the image into the profile; false at the first refused block (the blocks read
// before it have changed the profile: read into a scratch profile first).
bool MC_ReadUserBlocks(UserInfo& user, const uint8_t* image);
// The profile's user name, read within its 32 bytes.
void MC_GetUserImageName(const uint8_t* image, char out[33]);

// ---- Mid-round snapshot (inside the profile image) ------------------------------------------------------------

constexpr uint32_t kMidRoundSize = 4136;
constexpr uint32_t kMidRoundSlot = 0x000;
constexpr uint32_t kMidRoundBound = 0x004;
constexpr uint32_t kMidRoundApplied = 0x005;
constexpr uint32_t kMidRoundMode = 0x008;
constexpr uint32_t kMidRoundHole = 0x00C;
constexpr uint32_t kMidRoundPlayers = 0x00D;
constexpr uint32_t kMidRoundDriver = 0x010;

bool MC_IsSnapshotValid(const uint8_t* snapshot);
// Hole 0 and mode -1: no snapshot.
void MC_EmptySnapshot(uint8_t* snapshot);
// A valid snapshot that later code could not use (more than 4 players, a hole above 18, a user slot
// outside 0 to 3, an unknown driver type) is emptied with a diagnostic; true when that happened.
bool MC_SanitiseSnapshot(uint8_t* snapshot);

// ---- Replay image ("Replay1" to "Replay5") ---------------------------------------------------------------------

constexpr uint32_t kMCReplayFlags = 0x0000;
constexpr uint32_t kMCReplayMoment = 0x0008;
constexpr uint32_t kReplayMomentSize = 8488;
constexpr uint32_t MC_ReplayFileFlag(int32_t number) { return 0x80u << number; }

// A profile that the readers fill to check an image before any live profile changes.
UserInfo* MC_ScratchUserInfo();
