// The custom swing: a created golfer's standard swing clip bent toward the shapes the player set in the
// custom-swing editor, through inverse-kinematics corrections, a knee flex and a shorter or longer
// backswing. The record lives in the player's profile (shot/CustomSwingInfo.h).
#pragma once

#include <cstdint>

#include "shot/CustomSwingInfo.h"

using PlayerNumber_t = int32_t;
struct TCharacter;
class UserInfo;

// The custom swing's tuning values, set by CrAS_InitCrASVars.
struct CrAS_Tuner_tS {
    float scale;             // percentage to knee flex: -(p / scale)
    float postureDeltaLow;   // posture delta at 0 %
    float postureDeltaHigh;  // posture delta at 100 %
    float armAngle;          // degrees at 0 % and 100 % of the arm-and-spine adjustment
    float handAngle;         // degrees of the hand adjustment
    float defaultTop;        // swing-top fraction at 50 %
};
extern CrAS_Tuner_tS CrAS_Tuner;

// The defaults of a profile reset: zero, top fraction 0.85, percentages 0, 50, 50, 50, 50 at every key
// position, identity corrections, no knee flex, key times 0, 0.5, 1, 1.75, 2, 3.
void CrAS_InitCrASInfo(CrASInfo_tS& info);
// Sets the tuning values and forgets the remembered record.
void CrAS_InitCrASVars();
// The record the last key-pair search used (null after CrAS_InitCrASVars).
extern CrASInfo_tS* CrAS_gpInfo;

// True when every float of the record is finite (what a record read from storage must be).
bool CrAS_IsInfoFinite(const CrASInfo_tS& info);

// Changes the record as the editor does for one percentage: editor position 0-4 (4 is key position 5),
// kind 0-4, value clamped into 0-100. A kind the position does not take changes nothing. False (with a
// diagnostic, the record unchanged) for a position or kind out of range.
bool CrAS_ApplyAdjustPercentage(CrASInfo_tS& info, uint32_t position, int32_t kind, int32_t value);
// The percentage's effect on the posture: -0.0508 at 0, 0 at 50, 0.3 at 100, linear between; 0 outside.
float CrAS_GetPostureDelta(float percentage);

bool CrAS_UsingCrAS(PlayerNumber_t player);
bool CrAS_KneeFlexOn(PlayerNumber_t player);
// The swing top to use: moved toward the start by the record's top fraction for a full shot with the
// custom swing, else `top`.
float CrAS_AdjustSwingTop(float top, float start, PlayerNumber_t player);

// The two key positions around the clip time and the interpolation fraction between them.
struct CrAS_KeyPair {
    int32_t first, second;
    float f;
};
bool CrAS_GetBackSwingFrames(PlayerNumber_t player, UserInfo* profile, CrAS_KeyPair* pair);
bool CrAS_GetForwardSwingFrames(PlayerNumber_t player, UserInfo* profile, CrAS_KeyPair* pair);
bool CrAS_GetKneeFlexFrames(PlayerNumber_t player, UserInfo* profile, CrAS_KeyPair* pair);
// The key-pair search over keys [from, to] whose clip times are base + (keyTime - offset) x span; the
// first key after `t` (a later key within 0.00001 counts as reached) and the one before it. False when
// every key is reached and `none` asks for that to mean no pair; otherwise the last key alone.
bool CrAS_FindKeyPair(const CrASInfo_tS& info, int32_t from, int32_t to, float offset, float base, float span,
                      float t, bool noneWhenPast, CrAS_KeyPair* pair);

void CrAS_AdjustBackSwing(PlayerNumber_t player);
void CrAS_AdjustForwardSwing(PlayerNumber_t player);
void CrAS_AdjustFollowThrough(PlayerNumber_t player);
// The knee-flex offset the feet placement adds to the golfer's height.
float CrAS_AdjustKneeFlex(PlayerNumber_t player);
// The custom swing's clip for a body kind: "gdlcswng100" (0) or "fdlcswng100".
const char* CrAS_AnimNameFor(int32_t bodyKind);
// Resets the golfer's IK for a new posture and poses it at address with the posture's forward offset.
void CrAS_AdjustPosture(TCharacter* character, float delta);
