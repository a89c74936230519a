// The dynamic camera data: camera scripts (one camera placement with its tracking rules), chain links (a
// script with a duration and a transition, linked into chains), sequences and the manager record that
// holds the loaded tables. These are host records with ordinary pointers: the loaders copy each chunk
// record into them field by field and turn the stored indices into pointers; they are never file images.
#pragma once

#include <cstdint>

#include "camera/CameraEvent.h"
#include "core/GLOBALS.h"

// A camera script. Positions and look-at points are four floats in yards; angles in radians.
struct CameraScript_t {
    float m_Position[4];  // base position or offset of the camera
    float m_LookAt[4];    // base look-at point or offset
    float m_TrackDist;    // first tracking distance (signed: also a side offset)
    float m_TrackDist2;   // second tracking distance or fraction
    float m_MinHeight;    // lowest camera height
    float m_MaxHeight;    // highest camera height
    float m_LookParam;
    float m_LookParam2;
    float m_FovStart;  // field of view at the start of the link
    float m_FovEnd;    // field of view at the end of the link
    float m_HeightOffset;
    float m_DofPercent;  // depth-of-field percentage
    float m_BlurA;
    float m_BlurB;
    float m_Value50;  // shoulder-shake amplitude
    float m_Value54;  // shoulder-shake speed
    float m_Roll;
    uint32_t m_Flags;        // static cameras keep their event and player bits here
    uint8_t m_bDynamic;      // 1: the position is computed by the trackers
    uint8_t m_Flags61;       // low seven bits non-zero: the script shows the golfer
    uint8_t m_LookTracking;  // look-at kind
    uint8_t m_PosTracking;   // tracker that places the camera
    uint8_t m_StartTracking;
    uint8_t m_EndTracking;
    uint8_t m_HeightMode;
    uint8_t m_Value67;  // shoulder-shake pattern
    uint64_t m_FEMask;  // front-end scenes in which the script may be chosen
    float m_Value70;    // horizontal lag rate of the look-at point
    float m_Value74;    // vertical lag rate of the look-at point
    uint32_t m_Flags78;
    int32_t m_CameraNumber;  // number by which override text finds a static camera
    float m_Motion[3];       // the base position moves by this ...
    float m_MotionTime;      // ... over this many seconds
};

// True when the script frames the golfer (the low seven bits of its flag byte are set).
inline bool CameraScript_ShowsGolfer(const CameraScript_t* script) {
    return script && (script->m_Flags61 & 0x7F) != 0;
}

// A chain link: a script with a duration and the transition into it.
struct CameraChainLink {
    const char* m_pName;
    CameraChainLink* m_pNext;  // null ends the chain
    CameraChainLink* m_pPrev;  // the link that points here; null for a chain head
    CameraScript_t* m_pScript;
    float m_Param;         // least time on the link for the flight camera; fly-by points: a fraction
    float m_Duration;      // seconds the link runs or takes to reach
    uint8_t m_InterpType;  // CameraInterpType_e into this link
    uint8_t m_TimeRate;    // 0 slow motion, 1 normal, 2 fast motion, 3 world time frozen
    uint8_t m_ShotState;   // CameraShotState_e this chain serves (chain heads)
    uint8_t m_bHasPrev;    // 1 when another link points here
};

// The phase of a shot that a chain or sequence serves (an 8-bit code of the camera data).
using CameraShotState_e = uint8_t;

struct CameraSequence_t;
struct CameraEventTrigger_t;
struct CameraAnimPair_t;
enum CameraInterpType_e : int32_t;

// The loaded camera tables; a table stays null until its chunk has loaded.
struct DynamicCamManager_t {
    CameraChainLink* m_pLinks;
    CameraScript_t* m_pScripts;
    CameraSequence_t* m_pSequences;
    CameraAnimPair_t* m_pAnimPairs;
    CameraEventTrigger_t** m_pTriggers;
    int32_t m_NumLinks;
    int32_t m_NumScripts;
    int32_t m_NumSequences;
    int32_t m_NumAnimPairs;
    int32_t m_NumTriggers;
    char* m_pNames;
    int32_t m_NamesSize;
};

// INTERIM: the camera data loaders are not built; nothing creates the record, so this stays null
// (tests point it at a record of their own).
extern DynamicCamManager_t* gDynamicCamManager;

// INTERIM: the chooser is not built; no link is found (null).
CameraChainLink* DynamicCam_ChooseScript(PlayerNumber_t player, CameraShotState_e state,
                                         CameraChainLink* notThis);
// INTERIM: the chooser is not built; a null sequence gives null, any other the link that
// gCameraInterimWorld.sequenceScripts holds for the event (null unless a test sets one); no output is
// written.
CameraChainLink* DynamicCam_ChooseScriptInSequence(CameraSequence_t* sequence, CameraEvent_e event,
                                                   CameraInterpType_e* interpType, float* interpTime,
                                                   float* maxSpeed, CameraEvent_e* nextEvent,
                                                   float* nextEventTime, PlayerNumber_t player);
