// The cameras that stand still or that the player steers by hand: the club house's fixed framing of its
// globe, the museum's free-flying camera (sticks and two height buttons, kept over the ground, under a
// ceiling and in bounds) and the ellipse orbit that looks at a putt from the side and swings about the
// middle of the putt with the stick.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "ai/Expert.h"
#include "camera/CameraController.h"
#include "camera/CameraScript.h"
#include "camera/CameraTuning.h"
#include "camera/CameraWorld.h"
#include "camera/GolfCamera.h"
#include "core/Input.h"
#include "core/UVecFltGC.h"
#include "course/TerrainGameData.h"
#include "game/GamePlayer.h"
#include "graphics/PostFx.h"
#include "graphics/Camera.h"
#include "graphics/ViewController.h"
#include "shot/PlaceBall.h"

namespace {

constexpr float CLUBHOUSE_GLOBE_CENTER[4] = {0.0f, 2.5557f, -5.1148f, 0.0f};
constexpr float CLUBHOUSE_OFFSET_POINT[4] = {0.0f, 0.3f, 0.0f, 1.0f};
constexpr float CLUBHOUSE_LOOK_FROM_POINT[4] = {1.0f, 0.0f, 4.0f, 1.0f};
constexpr float CLUBHOUSE_LOOK_AT_POINT[4] = {1.0f, 0.0f, 0.0f, 1.0f};
constexpr float FIELD_OF_VIEW = 0.83f;
constexpr float kMuseumFieldOfView = 1.2217f;  // 70 degrees
constexpr float kNoGround = -60000.0f;
constexpr float kTan30 = 0.57735026f;
// Stick bytes from 80 to 176, both included, count as centred; this is 48 to either side of 128.
constexpr uint8_t kDeadLow = 80, kDeadHigh = 176;
constexpr float kMuseumMove = 0.25f;
constexpr float kMuseumTurn = 0.015f;
constexpr float kMuseumPitchLimit = 1.4835f;  // 85 degrees
constexpr float kMuseumLift = 0.05f;
constexpr float kMuseumClearance = 0.2f;
constexpr float kMuseumCeiling = 8.0f;
constexpr int32_t kButtonMuseumUp = 72;
constexpr int32_t kButtonMuseumDown = 73;
constexpr float kOrbitMaxRatio = 0.7f;
constexpr float kOrbitStickStep = 0.1f;
constexpr float kOrbitClearance = 0.1f;

// The field of view of the golfer's view camera, with the zoom factor its field-of-view update keeps.
void SetPlayerViewFov(PlayerNumber_t player, float fov) {
    // A missing context or camera leaves the view unchanged. The two values set below must agree:
    // 0.83 radians gives a factor of about 0.76, and the museum's 70 degrees about 1.21.
    RC_SRenderCtx* ctx = ViewController_GetRenderContext(CamWorld_PlayerMainView(player));
    if (!ctx || !ctx->spCamera) return;
    ctx->spCamera->fFieldOfView = fov;
    ctx->spCamera->fZoomFactor = std::tan(0.5f * fov) / kTan30;
}

// Gathers the range check in one place: a player outside 0 to 3 yields null, so callers test a
// pointer instead of the number.
CoreShotInfo_t* Shot(PlayerNumber_t player) {
    return player >= 0 && player < 4 ? GetGamePlayerCoreShotInfo(player) : nullptr;
}

// The stick record of the controller that plays the shot; null for a computer or online player.
Controller_StickInfo* Stick(PlayerNumber_t player) {
    const CoreShotInfo_t* shot = Shot(player);
    // The channel is checked before it is used, and null tells the callers to skip their steering
    // for this frame.
    if (!shot || shot->controller < 0 || shot->controller >= kInputChannels) return nullptr;
    return Input_sGetStickInfo(shot->controller);
}

// Axis byte 0 to 3 of the stick record, in record order (second stick x and y, main stick x and y).
uint8_t Axis(const Controller_StickInfo* stick, int axis) {
    // The mask below keeps any axis number inside these four bytes.
    const uint8_t bytes[4] = {stick->subX, stick->subY, stick->mainX, stick->mainY};
    return bytes[axis & 3];
}

// -1 below the dead zone, +1 above it, 0 inside it; `strength` the distance past its edge over 80.
int AxisSide(uint8_t b, float* strength) {
    // Strength grows from the edge of the dead zone, so movement starts gently instead of with a
    // jump: byte 79 gives 0.0125, byte 0 gives 1, and byte 255 on the other side gives 0.9875.
    if (b < kDeadLow) {
        *strength = static_cast<float>(kDeadLow - b) / 80.0f;
        return -1;
    }
    if (b > kDeadHigh) {
        *strength = static_cast<float>(b - kDeadHigh) / 80.0f;
        return 1;
    }
    *strength = 0.0f;
    return 0;
}

// The supporting ground under a point, else the lowest when `lowest` is set; false with no ground.
bool GroundUnder(const float* p, bool lowest, float* out) {
    TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD();
    if (!tgd) return false;
    // The output is written only on success, so a caller's earlier value survives a failed lookup.
    // The second query is for points that may themselves lie under the surface.
    float h = Ter_GetSupportingGroundTriangle(tgd, p, nullptr, nullptr, nullptr, nullptr);
    if (h < kNoGround && lowest) h = Ter_GetLowestGroundTriangle(tgd, p, nullptr, nullptr, nullptr, nullptr);
    if (h < kNoGround) return false;
    *out = h;
    return true;
}

float LevelDistance(const float* a, const float* b) {
    const float dx = a[0] - b[0], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

void GolfCamera_ProcessClubHouseCamera(CameraController_t* cc, PlayerNumber_t player) {
    if (!cc) return;
    for (int k = 0; k < 3; ++k) {
        // The sums put the camera at (1, 2.8557, -1.1148) and its look-at point at (1, 2.8557,
        // -5.1148): a level view along negative z over a distance of 4. The fourth components are
        // not used.
        cc->m_Pos[k] = CLUBHOUSE_GLOBE_CENTER[k] + CLUBHOUSE_OFFSET_POINT[k] + CLUBHOUSE_LOOK_FROM_POINT[k];
        cc->m_LookAt[k] = CLUBHOUSE_GLOBE_CENTER[k] + CLUBHOUSE_OFFSET_POINT[k] + CLUBHOUSE_LOOK_AT_POINT[k];
    }
    int32_t view = xCurrentViewControllerID;
    // An index outside the fade array falls back to view 0, so the writes below stay inside it.
    if (view < 0 || view >= POSTFX_NUM_VIEWS) view = 0;
    gCameraFades[view].bOn = 1;
    gCameraFades[view].Colour[0] = gCameraFades[view].Colour[1] = gCameraFades[view].Colour[2] = 0.0f;
    gCameraFades[view].Colour[3] = 0.0f;
    SetPlayerViewFov(player, FIELD_OF_VIEW);
}

void GolfCamera_InitMuseumNavCamera(CameraController_t* cc, PlayerNumber_t player) {
    if (!cc) return;
    SetPlayerViewFov(player, kMuseumFieldOfView);
    CameraScriptSettings_t& s = cc->m_Settings;
    s.m_ModeCount1 = 0;
    // Sequence and links are dropped, so no script is left attached while the camera is steered by
    // hand.
    cc->m_pSequence = nullptr;
    s.m_pCurLink = nullptr;
    s.m_pNextLink = nullptr;
    const CoreShotInfo_t* shot = Shot(player);
    for (int k = 0; k < 3; ++k) {
        // Without a shot the look-at point is the world origin. The camera stands 2 units away on
        // all three axes, about 3.46 in total.
        cc->m_LookAt[k] = shot ? shot->startPosition[k] : 0.0f;
        cc->m_Pos[k] = cc->m_LookAt[k] + 2.0f;
    }
}

// The order matters: buttons and sticks move freely, then the height is limited, then the result
// is tested against the bounds and undone if it lies outside.
void GolfCamera_ProcessMuseumNavCamera(CameraController_t* cc, PlayerNumber_t player) {
    if (!cc) return;
    float* pos = cc->m_Pos;
    float* look = cc->m_LookAt;
    const float savedPos[3] = {pos[0], pos[1], pos[2]};
    const float savedLook[3] = {look[0], look[1], look[2]};
    CameraScriptSettings_t& s = cc->m_Settings;
    // A pause holds only the fade timing; buttons and sticks are still read below.
    if (gg.pauseWord == 0) {
        CamScript_Fade(&s, gg.frameTime);
        s.m_FadeTime += gg.frameTime;
    }

    // This unit direction steers the stick moves below. Its level part shrinks with tilt, so
    // looking 60 degrees down halves the forward step.
    float d[3] = {look[0] - pos[0], look[1] - pos[1], look[2] - pos[2]};
    UVecFltGC_Normalize3(d, d);

    const CoreShotInfo_t* shot = Shot(player);
    // Without a usable controller the button word is 0, and both height tests below fail.
    const uint32_t pad = shot && shot->controller >= 0 && shot->controller < kInputChannels
                             ? Input_ReadControlPad(shot->controller)
                             : 0u;
    if (pad & Input_uiMap(static_cast<PadButtons_e>(kButtonMuseumUp), 1)) {
        // Camera and look-at point rise together, so the direction computed above stays valid for
        // the stick moves.
        pos[1] += kMuseumLift;
        look[1] += kMuseumLift;
    }
    if (pad & Input_uiMap(static_cast<PadButtons_e>(kButtonMuseumDown), 1)) {
        pos[1] -= kMuseumLift;
        look[1] -= kMuseumLift;
    }

    if (const Controller_StickInfo* stick = Stick(player)) {
        float strength = 0.0f;
        // Forward and back along the level view direction.
        if (const int side = AxisSide(Axis(stick, 3), &strength)) {
            // A low axis byte gives side -1 and thus a positive step along the view: byte 0 moves
            // 0.25 forward, byte 255 about 0.247 back.
            const float k = -static_cast<float>(side) * kMuseumMove * strength;
            pos[0] += d[0] * k, pos[2] += d[2] * k;
            look[0] += d[0] * k, look[2] += d[2] * k;
        }
        // Sideways.
        if (const int side = AxisSide(Axis(stick, 2), &strength)) {
            const float k = -static_cast<float>(side) * kMuseumMove * strength;
            // The pair (d[2], -d[0]) is the level direction turned by a right angle, so this move
            // does not change the distance ahead.
            pos[0] += d[2] * k, pos[2] -= d[0] * k;
            look[0] += d[2] * k, look[2] -= d[0] * k;
        }
        // Turn about the camera; the look-at point keeps its height.
        if (const int side = AxisSide(Axis(stick, 0), &strength)) {
            const float a = static_cast<float>(side) * kMuseumTurn * strength;
            const float c = std::cos(a), sn = std::sin(a);
            look[0] = pos[0] + d[0] * c - d[2] * sn;
            look[2] = pos[2] + d[0] * sn + d[2] * c;
            // The tilt below starts from d, so it has to reflect the turn just made; otherwise
            // tilting in the same frame would cancel the turn.
            float nd[3] = {look[0] - pos[0], look[1] - pos[1], look[2] - pos[2]};
            UVecFltGC_Normalize3(nd, d);
        }
        // Tilt, never to 85 degrees up or down.
        if (const int side = AxisSide(Axis(stick, 1), &strength)) {
            const float h = std::sqrt(d[0] * d[0] + d[2] * d[2]);
            const float p = std::atan2(d[1], h) - static_cast<float>(side) * kMuseumTurn * strength;
            // Only the limit in the direction of motion is tested, so a view already beyond it can
            // still be brought back. The check on h avoids dividing by zero when looking straight
            // up or down.
            const bool take = side < 0 ? p < kMuseumPitchLimit : p > -kMuseumPitchLimit;
            if (take && h > 0.0f) {
                look[0] = pos[0] + d[0] * std::cos(p) / h;
                look[1] = pos[1] + std::sin(p);
                look[2] = pos[2] + d[2] * std::cos(p) / h;
            }
        }
    }

    if (CamWorld_TerrainLoaded()) {
        // The probe starts 1 unit above the camera, so ground that has risen slightly over the
        // camera is still found.
        const float probe[4] = {pos[0], pos[1] + 1.0f, pos[2], 0.0f};
        float g = 0.0f;
        if (GroundUnder(probe, false, &g)) {
            float shift = 0.0f;
            // With ground at 10 the camera is held between 10.2 and 18; at 19 the shift is -1.
            // Both points take the shift, which preserves the tilt. Where no ground is found there
            // is no limit.
            if (pos[1] < g + kMuseumClearance) shift = g + kMuseumClearance - pos[1];
            else if (pos[1] > g + kMuseumCeiling) shift = g + kMuseumCeiling - pos[1];
            pos[1] += shift;
            look[1] += shift;
        }
    }

    // Undoes the whole frame, turn and tilt included, since restoring the position alone would
    // change the view direction.
    if (!PlaceBall_CheckInBounds(pos)) {
        for (int k = 0; k < 3; ++k) {
            pos[k] = savedPos[k];
            look[k] = savedLook[k];
        }
    }
}

void GolfCamera_InitEllipseOrbitCamera(CameraController_t* cc, PlayerNumber_t player, unsigned char resetAngle) {
    const CoreShotInfo_t* shot = Shot(player);
    GolfCamManager_t* mgr = gGolfCamManager;
    // Applies to shot type 0 alone; for others the stored orbit stays as it was.
    if (!cc || !shot || !mgr || shot->shotType != 0) return;
    const CameraTuningVars_t& t = CameraTuning_Get();
    const float h = t.m_OrbitHeight, m = t.m_OrbitMargin;
    float cup[4] = {};
    CamWorld_CupPosition(cup);
    const float* ball = shot->ball.position;
    float v[3] = {cup[0] - ball[0], cup[1] - ball[1], cup[2] - ball[2]};
    // The cap keeps an overflowing square from becoming infinite, so the length stays finite.
    const float sq = std::min(v[0] * v[0] + v[1] * v[1] + v[2] * v[2], FLT_MAX);
    const float length = std::sqrt(sq);
    const float putt = EXPERT_GetPlrPuttDistanceInYards(player);
    UVecFltGC_Normalize3(v, v);

    float far[4] = {};
    // The far end lies a margin beyond whichever is longer, the putt or the way to the cup. On
    // level ground with 10 to the cup and a margin of 2, a putt of 12 gives 14 from the ball and
    // one of 8 gives 12.
    if (putt > length) {
        far[0] = ball[0] + v[0] * (putt + m);
        far[2] = ball[2] + v[2] * (putt + m);
    } else {
        far[0] = cup[0] + v[0] * m;
        far[2] = cup[2] + v[2] * m;
    }
    far[1] = cup[1];
    float* pos = cc->m_Pos;
    float* look = cc->m_LookAt;
    pos[0] = far[0];
    pos[2] = far[2];
    float g = 0.0f;
    pos[1] = GroundUnder(far, true, &g) ? g + h : h;

    const float near[4] = {ball[0] - v[0] * m, ball[1], ball[2] - v[2] * m, 0.0f};
    // The ground behind the ball may be higher than that at the far end; the camera takes the
    // larger height, since it can swing round to this side.
    if (GroundUnder(near, false, &g) && g + h > pos[1]) pos[1] = g + h;

    const float mid[4] = {(far[0] + near[0]) * 0.5f, (far[1] + near[1]) * 0.5f, (far[2] + near[2]) * 0.5f, 0.0f};
    look[0] = mid[0];
    look[2] = mid[2];
    // The centre is compared by the higher of ground and midpoint. Without ground its former
    // height is compared instead.
    if (GroundUnder(mid, true, &g)) look[1] = std::max(g, mid[1]);

    if (pos[1] < look[1]) pos[1] = look[1] + h;
    // The look-at point takes the camera's height, so the orbit starts with a level view.
    look[1] = pos[1];

    GolfCamEllipseOrbit_t& orbit = mgr->m_EllipseOrbit;
    orbit.m_OrbitAxis[0] = pos[0] - look[0];
    orbit.m_OrbitAxis[1] = 0.0f;
    orbit.m_OrbitAxis[2] = pos[2] - look[2];
    orbit.m_OrbitRadius = std::sqrt(orbit.m_OrbitAxis[0] * orbit.m_OrbitAxis[0] +
                                    orbit.m_OrbitAxis[2] * orbit.m_OrbitAxis[2]);
    // The radius is taken before this call, because normalising discards the length.
    UVecFltGC_Normalize3(orbit.m_OrbitAxis, orbit.m_OrbitAxis);
    // Angle 0 reproduces the position set above; when the angle is kept, the Process moves the
    // camera to its former place on the ellipse.
    if (resetAngle) orbit.m_OrbitAngle = 0.0f;
}

void GolfCamera_ProcessEllipseOrbitCamera(CameraController_t* cc, PlayerNumber_t player) {
    const CoreShotInfo_t* shot = Shot(player);
    GolfCamManager_t* mgr = gGolfCamManager;
    if (!cc || !shot || !mgr || gg.pauseWord != 0 || shot->shotType != 0) return;
    GolfCamEllipseOrbit_t& orbit = mgr->m_EllipseOrbit;
    // Ball and cup on one level spot give no orbit: the camera holds the Init's framing.
    if (!(orbit.m_OrbitRadius > 0.0f)) return;
    float* pos = cc->m_Pos;
    const float* look = cc->m_LookAt;
    // Turning slows where the ellipse runs close to its centre: at half the radius the cubed ratio
    // is 0.125, or 0.0125 radians per call, while the cap of 0.7 allows about 0.034.
    const float r = std::min(LevelDistance(look, pos) / orbit.m_OrbitRadius, kOrbitMaxRatio);
    const float speed = r * r * r;
    if (const Controller_StickInfo* stick = Stick(player)) {
        // The dead zone is narrower here, 96 to 160, and the amount of deflection beyond it does
        // not change the speed.
        if (Axis(stick, 2) < 96) orbit.m_OrbitAngle += speed * kOrbitStickStep;
        else if (Axis(stick, 2) > 160) orbit.m_OrbitAngle -= speed * kOrbitStickStep;
    }
    const float q = CameraTuning_Get().m_OrbitAxisRatio;
    // The angle is the ellipse's parameter: with radius 10 and ratio 0.5 the camera starts 10 out
    // along the axis and, a quarter turn later, stands 5 to the side.
    const float u = orbit.m_OrbitRadius * std::cos(orbit.m_OrbitAngle);
    const float w = q * orbit.m_OrbitRadius * std::sin(orbit.m_OrbitAngle);
    pos[0] = look[0] + u * orbit.m_OrbitAxis[0] - w * orbit.m_OrbitAxis[2];
    pos[2] = look[2] + u * orbit.m_OrbitAxis[2] + w * orbit.m_OrbitAxis[0];
    float g = 0.0f;
    // Height is only raised here, so after passing a rise the camera keeps the greater height
    // until the next Init.
    if (GroundUnder(pos, false, &g) && pos[1] < g + kOrbitClearance) pos[1] = g + kOrbitClearance;
}
