// The aim target's set-up and its move requests.
#include "shot/Target.h"

#include "core/GLOBALS.h"
#include "core/UNetwork.h"
#include "shot/PlaceBall.h"

TargetState gTarget[4];

namespace {
bool Valid(PlayerNumber_t p) { return p >= 0 && p < 4; }
float Clamp1(float v) { return v < -1.0f ? -1.0f : v > 1.0f ? 1.0f : v; }
void Move(float& m, float sign) {
    const float lockAgainst = sign < 0 ? -1000.0f : 1000.0f;
    if (m == lockAgainst) return;
    if (m == -lockAgainst) m = 0.0f;
    m = Clamp1(m + sign * 4.5f * gg.frameTime);
}
}  // namespace

void TARGET_Init() {
    Network_RegisterLoadNetworkCallback(3, &PlaceBall_NetworkLoadCallback, &NetworkCallbackTrue);
    PlaceBall_ResetPBNetwork();
    // INTERIM: the marker texture "tarrow" is looked up once its drawing is built.
    for (PlayerNumber_t p = 0; p < 4; ++p) {
        PlaceBall_ResetMarker(p);
        ballTargetMgr.marker[p].zoomed = 0;
    }
}

void TARGET_SetupTarget(PlayerNumber_t player) { PlaceBall_ResetMarker(player); }

void Target_RotateRight(PlayerNumber_t p) {
    if (Valid(p)) gTarget[p].turn = Clamp1(gTarget[p].turn + 4.5f * gg.frameTime);
}
void Target_RotateLeft(PlayerNumber_t p) {
    if (Valid(p)) gTarget[p].turn = Clamp1(gTarget[p].turn - 4.5f * gg.frameTime);
}
void Target_MoveForward(PlayerNumber_t p) {
    if (Valid(p)) Move(gTarget[p].forward, 1.0f);
}
void Target_MoveBack(PlayerNumber_t p) {
    if (Valid(p)) Move(gTarget[p].forward, -1.0f);
}

// INTERIM: the drop and aim markers, the putt arrow ("tarrow" through the primitives layer) and their HUD
// values are not built; nothing is drawn.
void TARGET_RenderMarker(int32_t) {}
void TARGET_RenderBallTarget(PlayerNumber_t) {}
