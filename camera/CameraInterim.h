// Stand-ins for what the camera controller and the director record call and that is not built yet: the
// neighbours' services and records (game core, player records, characters, skeleton and
// animation, game effects, soft focus, HUD). Each reads or records the small
// world record below, which tests write.
#pragma once

#include <cstdint>

#include "audio/Gaud.h"
#include "camera/CameraController.h"
#include "camera/DynamicCam.h"
#include "core/GLOBALS.h"
#include "game/PhysicsBall.h"
#include "game/GameFlowInterim.h"

// INTERIM: what the stand-ins of this file were asked to do, for tests.
struct CameraInterimLog {
    int32_t calls = 0;           // director steps, script-runner calls and recordings, in all
    const char* last = nullptr;  // the name of the last one
    int32_t viewAtLast = -1;     // the current view controller during the last one
    int32_t runScriptCalls = 0;  // CamScript_RunScript
    int32_t interpCalls = 0;     // CameraScript_InterpToNewScript
    CameraChainLink* lastInterpLink = nullptr;
    int32_t goToCalls = 0;  // CameraScript_GoToNewScript
    CameraChainLink* lastGoToLink = nullptr;
    int32_t recordCalls = 0;        // CameraScript_RecordCurrentCam
};
extern CameraInterimLog gCameraInterimLog;
// INTERIM: notes one call in the log.
void CameraInterim_Note(const char* name);

// ---- neighbours' records ------------------------------------------------------------------------------
// INTERIM: the golfer character's animation, as the controller reads it (tags 5 to 14 are camera-shake
// cues, each with an armed flag and a time).
struct CameraInterimCharacter {
    uint32_t animFlags = 0;  // bits 0 and 2 are tested by the in-hole step
    int32_t skaState = 0;    // the body-animation state
    float animTime = 0.0f;   // current animation time
    float animLength = 0.0f;
    float timeScale = 1.0f;        // the animation time scale (the replays set it)
    float crasReplayStart = 0.0f;  // Character_GetCrASReplaySwingStartTime
    struct Tag {
        uint8_t armed = 0;
        float time = 0.0f;
    } tags[15];
};

// INTERIM: the golfers' characters, which carry their skeletons, are not built. The bones the cameras read, with their world matrices (rows
// 0 to 2 the axes, row 3 the translation), as a test gives them.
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

// INTERIM: per player, what the controller reads of the player records, the ball and the character.
struct CameraInterimPlayer {
    uint32_t practiceFlags = 0;        // bit 0 practice mode, bit 1 practice putt
    uint8_t hasCharacter = 0;
    CameraInterimCharacter character;
    // The golfer character's current and blend animation clip names ("" for no clip).
    char clipName[32] = {};
    char blendClipName[32] = {};
    uint8_t leftHanded = 0;
    uint8_t hasSkeleton = 0;            // the golfer's character has a skeleton with the bones below
    float bones[CAMBONE_COUNT][4][3] = {};
    uint8_t tapIn = 0;                  // the player's ball was tapped in after the fade to the tap-in
    int32_t targetMaterial = -1;        // the material number of the shot's target (-1 none)
    uint8_t hasShotPoint = 0;           // the third stored point of the shot record is given below
    float shotPoint[4] = {};
    // The byte (cleared by every pre-shot state) that selects the flight sequences of shot state 145.
    uint8_t flightSequenceByte = 0;
    // The copy of the replayed shot's outcome ball that a shot replay keeps.
    uint8_t hasReplayBall = 0;
    PhysicsBall_t replayBall = {};
};

// INTERIM: the parts of the game core, HUD and game mode that the controller reads.
struct CameraInterimWorld {
    CameraInterimPlayer players[4];
    uint8_t torrexMoment = 0;        // a torrex moment is active in the game-effect settings
    // The game-effect settings' time-rate switches.
    uint8_t fastMotion = 0;
    uint8_t slowMotion = 0;
    int32_t timeRateMode = 0;
    int32_t slowMotionFrames = 0;
    // The camera flag byte and the per-player tee index of gg, which the globals record does not hold yet.
    uint8_t cameraFlagByte = 0;
    int32_t teeIndex[4] = {};
    uint32_t specialCameraMask = 0;  // the special-camera mask of gg: bit n disables special kind n
};
extern CameraInterimWorld gCameraInterimWorld;
// INTERIM: back to the state above (no players acting, nothing logged).
void CameraInterim_Reset();

// INTERIM: the queries the controller asks of the neighbours, answered from the world record. A player
// outside 0 to 3 has no club, ball, state, view or character.
uint32_t CamInterim_PracticeFlags(PlayerNumber_t player);
CameraInterimCharacter* CamInterim_GolferCharacter(PlayerNumber_t player);
// INTERIM: the golfer character's clip name (the blend clip when `blend` is set and there is one); null
// for no clip.
const char* CamInterim_GolferClipName(PlayerNumber_t player, bool blend);
// INTERIM: the game-effect settings' torrex moment (active flag with effect word or kind 1).
bool CamInterim_TorrexMomentActive();

// INTERIM: the bone's world matrix of the player's golfer (false when the golfer has no skeleton).
bool CamInterim_GolferBone(PlayerNumber_t player, CamBone_e bone, float (*matrix)[3]);
// INTERIM: the third stored point of the shot record, which the record does not name yet: the point a
// test gave, else the shot's target point.
void CamInterim_ShotPoint(PlayerNumber_t player, float* out);
// INTERIM: the player's tap-in flag, which the player records do not hold yet.
bool CamInterim_TappedIn(PlayerNumber_t player);
// INTERIM: the material number of the shot's target, which the shot record does not name yet.
int32_t CamInterim_TargetMaterial(PlayerNumber_t player);
// INTERIM: the camera flag byte and the per-player tee index of gg.
void CamInterim_SetCameraFlagByte(uint8_t value);
int32_t CamInterim_TeeIndex(PlayerNumber_t player);

// INTERIM: soft focus is not built; the call is only noted.
// The field-of-view change and the slow-motion switch: hud/GameEffects.h.
#include "hud/GameEffects.h"
bool CamInterim_GolferLeftHanded(PlayerNumber_t player);

// INTERIM: the special-camera mask of gg, which the globals record does not hold yet.
uint32_t CamInterim_SpecialCameraMask();
void CamInterim_SetSpecialCameraMask(uint32_t mask);
// INTERIM: the cameras' golfer is a stand-in: the custom swing's replay start is its value
// (Character_GetCrASReplaySwingStartTime).
float CamInterim_CrASReplaySwingStartTime(PlayerNumber_t player);
// INTERIM: the character states are not built: sets the stand-in golfer's body-animation state
// (CharacterState_SetSKAState).
void CamInterim_SetSkaState(PlayerNumber_t player, int32_t state);
// INTERIM: the player record's byte that selects the flight sequences of shot state 145, and the copy of
// the replayed shot's outcome ball that a shot replay keeps (null when none is kept).
bool CamInterim_FlightSequenceByte(PlayerNumber_t player);
const PhysicsBall_t* CamInterim_ReplayOutcomeBall(PlayerNumber_t player);

// ---- what later issues build of the camera-script engine ---------------------------------------------
struct CameraScriptSettings_t;
