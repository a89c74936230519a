// Stand-ins for what the camera controller and the director read of records that do not hold it yet: the
// third point of the shot record, the camera flag byte and special-camera mask of gg, the
// flight-sequence byte and replay ball of the player record, and the camera scripts' time-rate bytes.
// Each reads or writes the small world record below, which tests write.
#pragma once

#include <cstdint>

#include "audio/Gaud.h"
#include "camera/CameraController.h"
#include "camera/DynamicCam.h"
#include "core/GLOBALS.h"
#include "game/PhysicsBall.h"
#include "game/GameFlowNeighbours.h"

// ---- neighbours' records ------------------------------------------------------------------------------
// INTERIM: per player, what the controller reads of the player records and the shot that they do not
// hold yet.
struct CameraInterimPlayer {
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
    // The game-effect settings' time-rate switches.
    uint8_t fastMotion = 0;
    uint8_t slowMotion = 0;
    int32_t timeRateMode = 0;
    int32_t slowMotionFrames = 0;
    // The camera flag byte of gg, which the globals record does not hold yet.
    uint8_t cameraFlagByte = 0;
    uint32_t specialCameraMask = 0;  // the special-camera mask of gg: bit n disables special kind n
};
extern CameraInterimWorld gCameraInterimWorld;
// INTERIM: back to the state above (tests).
void CameraInterim_Reset();

// INTERIM: the third stored point of the shot record, which the record does not name yet: the point a
// test gave, else the shot's target point.
void CamInterim_ShotPoint(PlayerNumber_t player, float* out);
// INTERIM: the camera flag byte of gg, which the globals record does not hold yet.
void CamInterim_SetCameraFlagByte(uint8_t value);

// The field-of-view change and the slow-motion switch: hud/GameEffects.h.
#include "hud/GameEffects.h"

// INTERIM: the special-camera mask of gg, which the globals record does not hold yet.
uint32_t CamInterim_SpecialCameraMask();
void CamInterim_SetSpecialCameraMask(uint32_t mask);
// INTERIM: the player record's byte that selects the flight sequences of shot state 145, and the copy of
// the replayed shot's outcome ball that a shot replay keeps (null when none is kept).
bool CamInterim_FlightSequenceByte(PlayerNumber_t player);
const PhysicsBall_t* CamInterim_ReplayOutcomeBall(PlayerNumber_t player);

// ---- what later issues build of the camera-script engine ---------------------------------------------
struct CameraScriptSettings_t;
