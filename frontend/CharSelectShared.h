// What the golfer selection screens share: the golfer list entry the movie pulls, the hand-over record
// between a selection screen and profile select, and the look-ups that build roster entries (ratings,
// locks, names) and name the swing and putt styles.
#pragma once

#include <cstdint>

#include "platform/base/Ptr32.h"

class UserInfo;
struct GolferData_t;

// One entry of a golfer list, sixteen 32-bit words; the movie copies them into variables of the same
// names when it pulls the entry.
struct UICharItem {
    int32_t id;            // golfer id; -1 the load-user entry; -2 a profile's created golfer; -3 empty
    int32_t idx;           // picture index
    ptr32<const char> t1;  // first text line
    ptr32<const char> t2;  // second text line
    ptr32<const char> lb;  // state label ("ia" in the list; the pulled copy gets the list's label)
    int32_t lk;            // 0 free, 1 locked, 2 taken by another player
    int32_t ratings[10];   // cP cB cA cSt cap cR cSp cPu cL cM

    static constexpr ptr32<const char> UICharItem::*kStateLabel = &UICharItem::lb;
};
static_assert(sizeof(UICharItem) == 64);

// A player's (or a lineup row's) choice handed between screens. Free: {-1, "", -1, -1}.
struct SelectedPlayer_t {
    int32_t listEntry;
    char profileName[32];
    int32_t teamMemberIndex;  // -1 no profile; 0 the profile's own golfer
    int32_t shirt;
};
static_assert(sizeof(SelectedPlayer_t) == 44);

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
