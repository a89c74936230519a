// What the golfer selection screens share: the golfer list entry the movie pulls, the hand-over record
// between a selection screen and profile select, and the look-ups that build roster entries (ratings,
// locks, names) and name the swing and putt styles.
#pragma once

#include <cstdint>

#include "ui/UIMenuItems.h"

class UserInfo;
struct GolferData_t;

// A player's (or a lineup row's) choice handed between screens (44 bytes). Free: {-1, "", -1, -1}.
struct SelectedPlayer_t {
    int32_t listEntry;
    char profileName[32];
    int32_t teamMemberIndex;  // -1 no profile; 0 the profile's own golfer
    int32_t shirt;
};
static_assert(sizeof(SelectedPlayer_t) == 44);

// Each player's choice, kept by golfer selection across its openings; profile select reads and fills it.
extern SelectedPlayer_t selectedPlayers[4];

void SelectedPlayer_Free(SelectedPlayer_t* record);
// A profile name that is not empty with a team member index of 0 or more.
bool SelectedPlayer_HasProfile(const SelectedPlayer_t& record);
// Copies a profile name into the record's field, cut to 31 characters and terminated.
void SelectedPlayer_SetName(SelectedPlayer_t* record, const char* name);

// The roster golfers of the lists: ids 0 to 60 except 34 to 39, 55 of them.
constexpr int32_t kCharSelRosterCount = 55;
bool CharSel_IsListedRosterId(int32_t id);
// The roster id at list position 0-54 (-1 outside).
int32_t CharSel_RosterIdAt(int32_t position);
// The attributes behind the ten rating words, in word order.
extern const int32_t kCharSelRatingStats[10];
// A roster golfer's rating of one attribute: (base + 5) / 10, truncated toward zero, plus 1 at level 4.
int32_t CharSel_RosterRating(const GolferData_t& golfer, int32_t stat);
// The ten ratings of an entry from a roster record, from a profile's created golfer, or all 0.
void CharSel_SetRosterRatings(UICharItem* item, const GolferData_t* golfer);
void CharSel_SetProfileRatings(UICharItem* item, const UserInfo* profile);
void CharSel_ClearRatings(UICharItem* item);
// Whether a roster golfer is free to pick: the password, the roster's own opening, or any present
// profile of the four slots that has it unlocked.
bool CharSel_IsRosterGolferFree(int32_t id);
// The name texts of a roster record (the name at byte 2, the second name at byte 34), each read within
// its 32 bytes into a 33-byte buffer; empty when there is no record.
void CharSel_RosterNames(int32_t id, char (&first)[33], char (&second)[33]);
// The localisation keys of the swing styles 0-3 and the putt styles 0-3 ("" outside).
const char* CharSel_SwingStyleKey(int32_t style);
const char* CharSel_PuttStyleKey(int32_t style);
