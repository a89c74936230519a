// The player's golfer as the cameras see it: its character (the selection's character of players 0 to
// 3), the bones' world matrices of its skeleton, its clip names, its handedness and the tap-in flag of
// its player record. A player outside 0 to 3, or one without a character, has none of them.
#pragma once

#include <cstdint>

#include "core/GLOBALS.h"

struct TCharacter;

// The bones the cameras read.
enum CamBone_e : int32_t {
    CAMBONE_RIG,       // "IG_rig"
    CAMBONE_ROOT,      // "IG_Root"
    CAMBONE_HIPS,      // "IG_Hips"
    CAMBONE_HEAD,      // "IG_Head"
    CAMBONE_MIDSPINE,  // "IG_MidSpine"
    CAMBONE_LFOOT,     // "IG_LFoot"
    CAMBONE_RFOOT,     // "IG_RFoot"
    CAMBONE_COUNT,
};

// The player's golfer character; null for a player outside 0 to 3 or without a character.
TCharacter* CamGolfer_Character(PlayerNumber_t player);
// Writes the bone's world matrix (rows 0 to 2 the axes, row 3 the translation). A golfer (gender 0 or 1)
// finds its bones through the loaded bone map; any other character uses bone 1. False, with nothing
// written, when there is no character, skeleton or world matrices, or the skeleton lacks the bone.
bool CamGolfer_Bone(PlayerNumber_t player, CamBone_e bone, float (*matrix)[3]);
// The name of the golfer's current body clip, or of its blend clip when `blend` is set and it has one,
// copied into `out` (clip names hold at most 16 characters and need not end in a zero). False when
// there is no such clip.
bool CamGolfer_ClipName(PlayerNumber_t player, bool blend, char (&out)[17]);
// Whether the golfer's skeleton is left-handed.
bool CamGolfer_LeftHanded(PlayerNumber_t player);
// Whether the player's ball was tapped in (bit 3 of the player record's replay word).
bool CamGolfer_TappedIn(PlayerNumber_t player);
// The golfer's body-animation state (the current one), 0 without a character.
int32_t CamGolfer_SkaState(PlayerNumber_t player);
