// INTERIM: the stand-ins of camera/CameraInterim.h.
#include "camera/CameraInterim.h"

#include <algorithm>

#include "camera/CameraScript.h"
#include "game/GamePlayer.h"
#include "graphics/ViewController.h"
#include "shot/Physics.h"

CameraInterimWorld gCameraInterimWorld;

void CameraInterim_Reset() {
    // Overwrites the record in place, so pointers into it stay valid but then see the default
    // values.
    gCameraInterimWorld = CameraInterimWorld{};
}

namespace {

// Null for a player outside 0 to 3, so callers must test the result.
CameraInterimPlayer* Player(PlayerNumber_t player) {
    return player >= 0 && player < 4 ? &gCameraInterimWorld.players[player] : nullptr;
}

}  // namespace

// ---- neighbours ---------------------------------------------------------------------------------------

void CamInterim_ShotPoint(PlayerNumber_t player, float* out) {
    const CameraInterimPlayer* p = Player(player);
    // Leaves out unwritten, so the caller's old values remain.
    if (!p) return;
    const float* src = p->hasShotPoint ? p->shotPoint : GetGamePlayerCoreShotInfo(player)->secondPosition;
    for (int k = 0; k < 4; ++k) out[k] = src[k];
}

void CamInterim_SetCameraFlagByte(uint8_t value) {
    gCameraInterimWorld.cameraFlagByte = value;
}

uint32_t CamInterim_SpecialCameraMask() {
    return gCameraInterimWorld.specialCameraMask;
}

void CamInterim_SetSpecialCameraMask(uint32_t mask) {
    // Replaces the whole mask: disabling kinds 1 and 3 together takes 0x0A, and a later 0x08
    // enables kind 1 again.
    gCameraInterimWorld.specialCameraMask = mask;
}

bool CamInterim_FlightSequenceByte(PlayerNumber_t player) {
    const CameraInterimPlayer* p = Player(player);
    return p && p->flightSequenceByte;
}

const PhysicsBall_t* CamInterim_ReplayOutcomeBall(PlayerNumber_t player) {
    const CameraInterimPlayer* p = Player(player);
    // Points into the shared world record, so the caller must not free it.
    return p && p->hasReplayBall ? &p->replayBall : nullptr;
}
