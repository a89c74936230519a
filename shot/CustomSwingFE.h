// The custom-swing editor's golfer side: the front-end character viewer shows the player's created
// golfer, the player steps through the swing's key positions, changes each position's percentages and
// can try the swing through the in-game swing code. The screens call the CrAS_FE_* functions; the viewer
// calls CrAS_FE_Update and CrAS_FE_PlaceFeetOnGround every frame.
#pragma once

#include <cstdint>

#include "createplayer/CrAPVitals.h"
#include "shot/CustomSwingInfo.h"

struct TCharacter;

// Editor state.
extern int32_t FE_CrAS_CurrSwingPos, FE_CrAS_PrevSwingPos;  // editor position 0-4, -1 none
extern int32_t FE_CrAS_CurrFramePos;                        // its key position (editor 4 is key 5)
extern int32_t FE_CrAS_Flag;                                // 0x40: moving backward
constexpr int32_t kCrASFlagBackward = 0x40;
extern uint8_t FE_CrAS_InSetup, FE_CrAS_InTestSwing, FE_CrAS_StickChosen, FE_CrAS_ShowFullSwing;
extern int32_t FE_CrAS_TestSwingController;
extern uint8_t FE_CrAS_SwingType;
extern float FE_anim_time_swingStart, FE_anim_time_swingTop, FE_anim_time_ballHit, FE_anim_time_followEnd;
extern float FE_CrAS_time_swingStart, FE_CrAS_time_swingTop, FE_CrAS_time_ballHit, FE_CrAS_time_followEnd;
extern float FE_CrAS_SaveTopOfSwing;
extern float fTargetTime;  // -1: none
extern int32_t FE_CrAS_FadeType;  // 0 none, 1 fading in, 2 fading out
extern float FE_CrAS_FadeTimeDelta, FE_CrAS_FadeTimeTotal;  // step; frames left (60 at the start)
extern int32_t FE_CrAS_TestSwingMode;  // 0 none, 1 requested, 2 swinging, 3 leaving
extern float FE_CrAS_clubTargetPos[4];
extern CrASInfo_tS* pPrevCrasInfo;  // the record as it was on entry; null when no copy is held

// `keepCopy` 1 takes a copy of the profile's record (when none is held) for CrAS_FE_Exit to restore.
void CrAS_FE_Init(int keepCopy);
// Unless `keep`, puts the record back as it was on entry (only when a copy is held).
void CrAS_FE_Exit(unsigned char keep);
void CrAS_FE_Update();
// False while the golfer is still moving to the previous position, or for a position outside 0-4.
bool CrAS_FE_SetSwingPos(unsigned long position);
int32_t CrAS_FE_GetSwingPos();
void CrAS_FE_SetSwingType(unsigned long type);
// False (a diagnostic, nothing changed) for a position outside 0-4 or a kind outside 0-4; the value is
// clamped into 0-100.
bool CrAS_FE_SetAdjustPercentages(unsigned long position, CrAS_AdjType_e kind, long value);
// Null pointers are skipped; a position outside 0-4 answers nothing.
void CrAS_FE_GetAdjustPercentages(unsigned long position, long* kind0, long* kind1, long* kind2, long* kind3,
                                  long* kind4);
// False (a diagnostic, nothing changed) for a controller outside 0-3.
bool CrAS_FE_SetTestSwingMode(long start, unsigned char unused, int controller);
void CrAS_FE_SetTestSwingAnimState();
void CrAS_FE_HandleFade(TCharacter* golfer);
bool CrAS_FE_IsCharFadingOut();
void CrAS_FE_SetLeftHanded(unsigned char leftHanded);
void CrAS_FE_ResetAnim();
void CrAS_FE_InterpolateIK(TCharacter* golfer);
void CrAS_FE_PlaceFeetOnGround(TCharacter* golfer);
bool CrAS_FE_InCrAS();
bool CrAS_InTestSwing();
int32_t CrAS_FE_GetController();
