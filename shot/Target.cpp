// The aim target's set-up and its move requests.
#include "shot/Target.h"

#include <cmath>

#include "ai/AICore.h"
#include "ai/Expert.h"
#include "camera/CameraController.h"
#include "character/Character.h"
#include "core/GLOBALS.h"
#include "core/UNetwork.h"
#include "game/GamePlayer.h"
#include "graphics/RenderCtx.h"
#include "graphics/ViewController.h"
#include "hud/UIHud.h"
#include "shot/PlaceBall.h"
#include "shot/Physics.h"

TargetState gTarget[4];

namespace {
bool Valid(PlayerNumber_t p) { return p >= 0 && p < 4; }
float Clamp1(float v) { return v < -1.0f ? -1.0f : v > 1.0f ? 1.0f : v; }
constexpr float kPi = 3.14159265f;
constexpr float kDegree = kPi / 180.0f;
float Wrap(float a) {
    while (a > kPi) a -= 2.0f * kPi;
    while (a < -kPi) a += 2.0f * kPi;
    return a;
}
// A momentum moved toward 0 by step, not past it.
float Toward0(float m, float step) {
    if (m > 0.0f) return m > step ? m - step : 0.0f;
    if (m < 0.0f) return m < -step ? m + step : 0.0f;
    return 0.0f;
}
float HorizontalDistance(const float* a, const float* b) {
    const float dx = a[0] - b[0], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dz * dz);
}
// The target point at the aim angle and distance from the shot position (the target lies at
// (-sin a, cos a) x distance), its height kept.
void TargetFromAim(const CoreShotInfo_t& s, float distance, float* out) {
    out[0] = s.startPosition[0] - std::sin(s.aimAngle) * distance;
    out[1] = s.target[1];
    out[2] = s.startPosition[2] + std::cos(s.aimAngle) * distance;
    out[3] = 1.0f;
}
void Hint(unsigned long id) { SendHintToZifScreen("mhud", id, nullptr, nullptr, nullptr, nullptr, nullptr); }
void SetTarget(CoreShotInfo_t* s, const float* point) {
    if (AICore::ms_Singleton) AICore::ms_Singleton->SetTarget(s, s->shotType, s->club, point);
}
// The zoom of the player's view camera (1.0 at the standard field of view), which scales the turn.
float ViewZoom(const GamePlayer& gp) {
    if (gp.viewIndex < 0 || gp.viewIndex > 2) return 1.0f;
    const RC_SRenderCtx* ctx = ViewController_GetRenderContext(gp.viewIndex);
    return ctx && ctx->spCamera ? ctx->spCamera->fZoomFactor : 1.0f;
}
// The speed factor of both moves; the player set-up gives every player the plain speed.
constexpr float kSpeedFactor = 1.0f;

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

bool TARGET_UpdateMomentums(PlayerNumber_t player, uint8_t chooseClub) {
    if (!Valid(player)) return false;
    GamePlayer* gp = GetGamePlayer(player);
    CoreShotInfo_t* s = GetGamePlayerCoreShotInfo(player);
    if (gp == nullptr || s == nullptr) return false;
    TargetState& t = gTarget[player];
    const float dt = gg.frameTime;
    const bool putt = s->shotType == kShotPutt;
    bool moved = false;

    t.turn = Toward0(t.turn, 0.05f);
    if (t.turn != 0.0f) {
        float step = t.turn * (putt ? 0.5f : 1.0f) * kDegree;
        if (gp->viewIndex >= 0 && gp->viewIndex <= 2) {
            if (const CameraController_t* cam = ViewController_GetCameraControl(gp->viewIndex)) {
                const float far = 0.05f * HorizontalDistance(cam->m_Pos, s->startPosition);
                if (far > 1.0f) step /= far;
            }
        }
        step *= ViewZoom(*gp);
        s->aimAngle = Wrap(s->aimAngle + 60.0f * step * kSpeedFactor * dt);
        float point[4];
        TargetFromAim(*s, s->distanceToTarget, point);
        SetTarget(s, point);
        Hint(229);
        Hint(230);
        Hint(231);
        moved = true;
    }

    if (t.forward != 1000.0f) t.forward = Toward0(t.forward, 3.0f * dt);
    if (t.forward != 0.0f) {
        const bool shortGame = putt || s->shotType == kShotChip;
        const float k = shortGame ? 0.2f : 0.5f;
        const float d = s->distanceToTarget + k * 60.0f * t.forward * kSpeedFactor * dt;
        bool allowed;
        if (t.forward < 0.0f) {
            allowed = d >= (shortGame ? 0.3f : 5.0f);
        } else if (putt) {
            allowed = 3.0f * d < gPutterDistance[8];
        } else {
            Club_t first = 0;
            while (first < kNumClubs && !EXPERT_ClubAvailable(s, first, s->shotType, nullptr)) ++first;
            allowed = first < kNumClubs &&
                      d <= EXPERT_PlrClubDistance(player, s->shotType, first, true);
        }
        if (allowed) {
            float point[4];
            TargetFromAim(*s, d, point);
            SetTarget(s, point);
            if (chooseClub) {
                s->club = EXPERT_ChooseClub(player, s->shotType, d, false, nullptr);
                s->putterClass = EXPERT_ChoosePutter(player, d, 1);
            }
            Hint(228);
            s->strength = EXPERT_ChooseStrength(player);
            if (gp->character) Character_SelectGameClub(gp->character, s->club);
            moved = true;
        }
    }
    return moved;
}

// INTERIM: the drop and aim markers, the putt arrow ("tarrow" through the primitives layer) and their HUD
// values are not built; nothing is drawn.
void TARGET_RenderMarker(int32_t) {}
void TARGET_RenderBallTarget(PlayerNumber_t) {}
