// The aim cameras: while a player aims, the view flies from where it stands to a point short of the aim
// point, rising first and sinking towards the target's height as it arrives, while it keeps looking at
// the aim point. The zoom-to-aim camera serves putts; the true-aim camera lets a local human push, pull and
// turn its end point about the shot's target with the stick; the green zoom keeps low over the putting
// surface, never below the cup, and turns the view's side vector with the putt line.
#include <algorithm>
#include <cmath>

#include "camera/CamPlacement.h"
#include "camera/CamVec.h"
#include "camera/CameraController.h"
#include "camera/CameraScript.h"
#include "camera/CameraTuning.h"
#include "camera/CameraWorld.h"
#include "camera/GolfCamera.h"
#include "core/Input.h"
#include "core/UNetwork.h"
#include "course/TerrainGameData.h"
#include "game/GameFlow.h"
#include "game/GameManager.h"
#include "game/GameModeBase.h"
#include "game/GamePlayer.h"
#include "golferstate/GolferState.h"
#include "graphics/Camera.h"
#include "graphics/PostFx.h"
#include "graphics/ViewController.h"
#include "shot/MaterialTypes.h"
#include "shot/PlaceBall.h"
#include "shot/SwingModel.h"

namespace {

// Heights below this count as no ground, so a query result has to be tested against it before it
// is used in any sum.
constexpr float kNoGround = -60000.0f;
constexpr int32_t kEventStartCameraZoom = 49;
constexpr int32_t kEventEndCameraZoom = 50;
constexpr int32_t kGolferStateShotSetup = 4;
// Scaled by frameTime * framesPerSec, this is what the waiting camera adds to its height above
// ground on each call.
constexpr float kRiseRate = 0.25f;
// An end point within this level distance cuts the rise short, and the camera leaves at the height
// it has.
constexpr float kRiseNear = 20.0f;
// At the start of a flight total - d is zero, so the eased speed would be zero too and the camera
// would never leave. This floor gets it moving.
constexpr float kLeastRampSpeed = 0.5f;
constexpr float kDegrees = 3.14159265358979f / 180.0f;
constexpr int32_t kButtonTrueAimReset = 66;
constexpr float kGreenRecordFall = 0.3f;
constexpr float kGreenFloorOffLie = 0.5f;
constexpr float kGreenHighStart = 5.0f;

// Null for a player outside 0 to 3, so callers test the result before they read the shot.
CoreShotInfo_t* Shot(PlayerNumber_t player) {
    return player >= 0 && player < 4 ? GetGamePlayerCoreShotInfo(player) : nullptr;
}

float HDist(const float* a, const float* b) {
    const float dx = a[0] - b[0], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dz * dz);
}

// Moves p level by s towards e (not at all when it stands on e's spot).
void MoveLevel(float* p, const float* e, float s) {
    // The step is not checked against the distance left: an s greater than len carries p past e.
    // Callers pass at most the remaining distance or a fraction of it.
    const float dx = e[0] - p[0], dz = e[2] - p[2];
    const float len = std::sqrt(dx * dx + dz * dz);
    if (!(len > 0.0f)) return;
    p[0] += s * dx / len;
    p[2] += s * dz / len;
}

// The supporting ground height under p, else the covering height; false with neither.
bool GroundAt(const float* p, float* out) {
    // On failure out is left untouched, so a caller can preset it or put in its own fallback
    // height.
    TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD();
    if (!tgd) return false;
    float h = Ter_GetSupportingGroundTriangle(tgd, p, nullptr, nullptr, nullptr, nullptr);
    if (h < kNoGround) h = Ter_GetCoveringGroundTriangle(tgd, p, nullptr, nullptr, nullptr, nullptr);
    if (h < kNoGround) return false;
    *out = h;
    return true;
}

CA_SCamera* MainViewCamera(PlayerNumber_t player) {
    RC_SRenderCtx* ctx = ViewController_GetRenderContext(CamWorld_PlayerMainView(player));
    return ctx ? ctx->spCamera : nullptr;
}

float MainViewZoomFactor(PlayerNumber_t player) {
    const CA_SCamera* camera = MainViewCamera(player);
    // The result is used as a divisor, so a missing camera or a factor of zero or less gives 1.
    return camera && camera->fZoomFactor > 0.0f ? camera->fZoomFactor : 1.0f;
}

void ZoomEvent(PlayerNumber_t player, int32_t event) {
    GM_RaiseEvent(player, event);
}

void HighPressure() {
    if (GameModeBase* mode = GameMgr()->GetGameMode()) mode->HighPressureMoment();
}

void SetBlur(float second) {
    if (gg.pauseWord != 0) return;
    int32_t view = xCurrentViewControllerID;
    // An index outside the blur table falls back to view 0, which keeps the writes below inside
    // the array.
    if (view < 0 || view >= POSTFX_NUM_VIEWS) view = 0;
    gCameraBlurs[view].bOn = 1;
    gCameraBlurs[view].fShake = 0.0f;
    gCameraBlurs[view].fAlpha = second;
}

// The held script's values into the scratch script: the last link of the running chain before one that
// waits for the swing or the flight. The walk takes at most as many steps as there are links (a chain
// that names itself would never end).
void TakeHeldScript(CameraController_t* cc) {
    // Has to run before the caller clears m_pCurLink, since the walk starts from that link. With
    // no link or no script the distances become zero, so nothing stays behind from an earlier use
    // of the scratch script.
    CameraScript_t& scratch = cc->m_ScratchScript;
    scratch.m_LookParam = 0.0f;
    CameraChainLink* link = cc->m_Settings.m_pCurLink;
    if (!link) {
        scratch.m_LookParam2 = scratch.m_TrackDist = scratch.m_TrackDist2 = 0.0f;
        return;
    }
    const int32_t limit = GolfCamera_MaxChainSteps();
    for (int32_t steps = 0; link->m_pNext && steps < limit; ++steps) {
        const int32_t type = link->m_pNext->m_InterpType;
        if (type == CAMINTERP_SMOOTH_ON_FLIGHT || type == CAMINTERP_ARC_ON_FLIGHT ||
            type == CAMINTERP_SMOOTH_ON_DOWNSWING || type == CAMINTERP_ARC_ON_DOWNSWING)
            break;
        link = link->m_pNext;
    }
    const CameraScript_t* held = CamScript_Script(&cc->m_Settings, link);
    if (!held) {
        scratch.m_LookParam2 = scratch.m_TrackDist = scratch.m_TrackDist2 = 0.0f;
        return;
    }
    scratch.m_LookParam2 = held->m_LookParam2;
    // Tracking from the other front swaps the two distances and negates one: a held pair of 3 and
    // 5 becomes -5 and 3.
    if (held->m_StartTracking == CAMTRACK_OTHERFRONT || held->m_EndTracking == CAMTRACK_OTHERFRONT) {
        scratch.m_TrackDist = -held->m_TrackDist2;
        scratch.m_TrackDist2 = held->m_TrackDist;
    } else {
        scratch.m_TrackDist = held->m_TrackDist;
        scratch.m_TrackDist2 = held->m_TrackDist2;
    }
}

// The view keeps its direction and looks at the aim point's distance.
void LookAtAimDistance(CameraController_t* cc, PlayerNumber_t player) {
    if (GOLFERSTATE_GetCurrentState(player) == kGolferStateShotSetup) return;
    const CoreShotInfo_t* shot = Shot(player);
    if (!shot) return;
    // Only the length of the look vector changes here. With the camera at the origin looking at
    // (0, 0, 2) and the aim point at (6, 0, 8), reach is 10 and the new look point is (0, 0, 10).
    // A look point on the camera itself has no direction and is left alone.
    float dir[3] = {cc->m_LookAt[0] - cc->m_Pos[0], cc->m_LookAt[1] - cc->m_Pos[1], cc->m_LookAt[2] - cc->m_Pos[2]};
    const float len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
    if (!(len > 0.0f)) return;
    const float dx = shot->target[0] - cc->m_Pos[0], dy = shot->target[1] - cc->m_Pos[1],
                dz = shot->target[2] - cc->m_Pos[2];
    const float reach = std::sqrt(dx * dx + dy * dy + dz * dz);
    for (int k = 0; k < 3; ++k) cc->m_LookAt[k] = cc->m_Pos[k] + reach * dir[k] / len;
}

// True when the camera at p has not passed the end e on the line from s.
bool BeforeEnd(const float* p, const float* s, const float* e) {
    // The level dot product of what is left with the whole way: positive while the end lies ahead,
    // zero or less once it is reached or passed. When s and e coincide it is zero, which ends the
    // flight at once.
    return (e[0] - p[0]) * (e[0] - s[0]) + (e[2] - p[2]) * (e[2] - s[2]) > 0.0f;
}

}  // namespace

void GolfCamera_InitZoomToAimCamera(CameraController_t* cc, PlayerNumber_t player) {
    const CoreShotInfo_t* shot = Shot(player);
    if (!cc || !shot) return;
    float g = 0.0f;
    if (!GroundAt(cc->m_Pos, &g)) g = shot->startPosition[1];
    TakeHeldScript(cc);
    CameraScript_t& scratch = cc->m_ScratchScript;
    // Here m_MinHeight holds the camera's height above the ground, which the process step raises
    // while it waits. The green zoom stores an absolute height in the same field.
    scratch.m_MinHeight = cc->m_Pos[1] - g;
    // The scratch look point is used as a store for the camera's starting position; the process
    // step measures the length of the flight from it.
    for (int k = 0; k < 3; ++k) scratch.m_LookAt[k] = cc->m_Pos[k];
    cc->m_Settings.m_pCurLink = nullptr;
    // Minus one marks the waiting phase. The process step turns it to 0 when the rise is done, and
    // to 1 on arrival.
    cc->m_Settings.m_ModeValue1 = -1.0f;
    LookAtAimDistance(cc, player);
    ZoomEvent(player, kEventStartCameraZoom);
}

void GolfCamera_ProcessZoomToAimCamera(CameraController_t* cc, PlayerNumber_t player, float (*end)[4], float height) {
    CoreShotInfo_t* shot = Shot(player);
    if (!cc || !shot) return;
    CameraScriptSettings_t& s = cc->m_Settings;
    CameraScript_t& scratch = cc->m_ScratchScript;
    const CameraTuningVars_t& t = CameraTuning_Get();
    // The phase and progress of the zoom: below 0 the camera rises on the spot, from 0 up to 1 it
    // flies, and at 1 it has arrived and settles. The value persists between frames through the
    // reference.
    float& p = s.m_ModeValue1;
    float* pos = cc->m_Pos;
    // The position before this frame's move, which the ground check needs along with the new one.
    const float p0[4] = {pos[0], pos[1], pos[2], pos[3]};
    const float* aim = shot->target;

    float start[4] = {}, e[4] = {};
    const bool moved = GolfCamera_ZoomCamGetStartAndEndVecs(cc, player, reinterpret_cast<float(*)[4]>(pos), start, e);
    if (end)
        for (int k = 0; k < 4; ++k) e[k] = (*end)[k];
    const bool putt = shot->shotType == 0;
    const float base = putt ? t.m_PuttZoomRate : t.m_ZoomRate;
    const float ramp = putt ? t.m_PuttZoomSlowDistance : t.m_ZoomSlowDistance;

    float d = HDist(pos, e);
    // The longer of the two ways, so that a camera which began farther off than the computed start
    // still measures its progress over the whole distance.
    const float total = std::max(HDist(start, e), HDist(scratch.m_LookAt, e));
    // After arrival each frame closes one m_ZoomSettleFrames-th of the gap, so the camera follows
    // an end point that still moves. Setting d to 0 makes the height and lag sums below use their
    // end values.
    if (p >= 1.0f) {
        MoveLevel(pos, e, HDist(pos, e) / t.m_ZoomSettleFrames);
        d = 0.0f;
    } else if (p >= 0.0f && d > t.m_ZoomMinMove && BeforeEnd(pos, start, e)) {
        // Speed goes with the root of the distance left, so the camera slows as it nears the end:
        // at d = 16 it is four times base, and below 1 it stays at base. The ramp then eases the
        // departure over the first stretch flown.
        float v = d < 1.0f ? base : base * std::sqrt(d);
        if (ramp > 0.0f && total - d < ramp) v = std::max(v * (total - d) / ramp, kLeastRampSpeed);
        // Capped at d so that a long frame cannot carry the camera past the end.
        const float step = std::min(v * gg.frameTime, d);
        MoveLevel(pos, e, step);
        // Blur grows with speed over base: at four times base it is 0.75 of m_ZoomBlur. During the
        // ramp v can fall under base, which would make it negative, hence the floor at zero.
        SetBlur(std::max(t.m_ZoomBlur * (1.0f - base / v), 0.0f));
        p = total > 0.0f ? 1.0f - d / total : 1.0f;
    } else if (p >= 0.0f) {
        // Reached once per flight, when the camera is close enough or past the end; with p at 1
        // the settling branch takes over from the next frame.
        ZoomEvent(player, kEventEndCameraZoom);
        p = 1.0f;
    } else {
        SetBlur(t.m_ZoomWaitBlur);
    }

    const bool terrain = CamWorld_TerrainLoaded();
    float ground = 0.0f;
    // With no ground under the aim point the last known height stays in use.
    if (terrain && GroundAt(aim, &ground)) s.m_GroundHeight = ground;

    const float rise = height != 0.0f ? height : GolfCamera_GetCourseCamHeight(CamWorld_CurrentCourse());
    // While waiting, the camera climbs to the rise height. Once it is high enough, or the end is
    // near, p becomes 0; the move was already decided above, so the flight begins on the next
    // frame.
    if (scratch.m_MinHeight < rise && p < 0.0f && d > kRiseNear)
        scratch.m_MinHeight += kRiseRate * gg.frameTime * gg.framesPerSec;
    else if (p < 0.0f)
        p = 0.0f;

    float hS = 0.0f, hE = 0.0f;
    if (terrain) {
        float gS = 0.0f;
        if (!GroundAt(start, &gS)) gS = shot->startPosition[1];
        hS = gS + scratch.m_MinHeight;
        hE = s.m_GroundHeight + (height != 0.0f ? height : t.m_ZoomHeight);
    }
    // The first half of the way holds the start height, measured from the ground at the start and
    // not under the camera. The second half blends to the end height: with a quarter of the way
    // left, y is midway between hS and hE.
    float y = hS;
    if (total == 0.0f) y = hE;
    else if (p >= 0.0f && d / total <= 0.5f) y = hS + (1.0f - 2.0f * d / total) * (hE - hS);
    // After arrival the height is eased, because the goal may still shift and a direct write would
    // make the view jump.
    if (p >= 1.0f || total == 0.0f) pos[1] += t.m_ZoomHeightRate * (y - pos[1]);
    else pos[1] = y;

    uint8_t groundFound = 0;
    CamScript_KeepAboveGround(player, pos, const_cast<float*>(p0), 1, 1.0f, &groundFound);
    // With no ground found there is nothing for the check above to hold the camera up from, so the
    // course's default height plus clearance serves as the floor.
    if (terrain && !groundFound)
        pos[1] = std::max(pos[1], CamWorld_DefaultGroundHeight() + t.m_GroundClearance);

    if (p >= 0.0f) {
        const float share = total > 0.0f ? d / total : 0.0f;
        // The look lags by m_ZoomStartLagFrames at the start of the flight and by
        // m_ZoomSettleFrames at its end, linearly in the distance left. While p is below 0 the
        // look point is not touched.
        const float lag = t.m_ZoomSettleFrames + share * (t.m_ZoomStartLagFrames - t.m_ZoomSettleFrames);
        const bool limitDrop = moved && height > t.m_ZoomHeight;
        const float drop = p >= 1.0f ? (1.0f + t.m_ZoomDistance) / MainViewZoomFactor(player) : 10000.0f;
        CameraScript_LagAimMarker(player, cc->m_LookAt, pos, &scratch, lag, 1, limitDrop ? 1 : 0, drop,
                                  t.m_AimMarkerLag);
    }
    HighPressure();
}

void GolfCamera_ProcessTrueAimCamera(CameraController_t* cc, PlayerNumber_t player) {
    CoreShotInfo_t* shot = Shot(player);
    GolfCamManager_t* mgr = gGolfCamManager;
    if (!cc || !shot || !mgr || !PLR_IsLocalHumanPlayer(player) || gg.pauseWord != 0) return;
    const CameraTuningVars_t& t = CameraTuning_Get();
    const float* o = shot->startPosition;
    const float* g = shot->secondPosition;
    const float d0 = shot->distanceToTarget;
    const float tanRing = std::tan(t.m_TrueAimRingAngle * kDegrees);
    // How far short of the target the base end point lies; a club with more variability stands
    // farther back.
    const float near = t.m_TrueAimDistance + SW_GetClubVariability(player, shot->club, 0) * t.m_TrueAimDistanceScale;

    float T[4];
    if (d0 <= near) {
        camvec::Set(T, o[0], g[1] + d0 * tanRing, o[2]);
        T[3] = o[3];
    } else {
        // The base lies on the line from the ball to the target, near units short: with d0 = 200
        // and near = 50, f is 0.75. In both cases the height is the distance times tanRing, so the
        // target is seen at the same angle.
        const float f = 1.0f - near / d0;
        camvec::Set(T, o[0] + f * (g[0] - o[0]), g[1] + near * tanRing, o[2] + f * (g[2] - o[2]));
        T[3] = 1.0f;
    }
    // The point above the ball at that same angle. It lies on the straight line through the target
    // and T, so pulling back along that line can end exactly on it.
    const float Q[4] = {o[0], g[1] + d0 * tanRing, o[2], o[3]};
    const float T0[4] = {T[0], T[1], T[2], T[3]};

    if (const Controller_StickInfo* stick =
            shot->controller >= 0 && shot->controller < kInputChannels ? Input_sGetStickInfo(shot->controller) : nullptr) {
        // Turn and push are kept in the manager between frames, while T is rebuilt from the shot
        // each time and has both applied anew. A positive push goes towards the target.
        float& turn = mgr->m_TrueAimTurnAndPush[0];
        float& push = mgr->m_TrueAimTurnAndPush[1];
        const float D[3] = {g[0] - T[0], g[1] - T[1], g[2] - T[2]};
        const float L = std::sqrt(D[0] * D[0] + D[1] * D[1] + D[2] * D[2]);
        // A base point on the target itself has no direction to push along.
        float Dn[3] = {0.0f, 0.0f, 0.0f};
        if (L > 0.0f)
            for (int k = 0; k < 3; ++k) Dn[k] = D[k] / L;
        const float left = L - push;
        const uint8_t forward = stick->mainY, side = stick->mainX;
        float delta = 0.0f;
        // Readings from 80 to 176 are a dead zone. Below it the step grows as the value falls: 40
        // gives half of m_TrueAimMoveStep, 0 the full step.
        if (forward < 80 && push < t.m_TrueAimMinDistance)
            delta = static_cast<float>(80 - forward) / 80.0f * t.m_TrueAimMoveStep;
        else if (forward > 176 && push > t.m_TrueAimMaxPullBack && d0 > t.m_TrueAimMinDistance)
            delta = -static_cast<float>(forward - 176) / 80.0f * t.m_TrueAimMoveStep;
        // Zero is included, so a stored push is checked again even with the stick at rest, as the
        // target may have moved. With L = 50, push = 30 and a least distance of 10, at most 10
        // more is allowed.
        if (delta >= 0.0f) {
            if (left <= t.m_TrueAimMinDistance) {
                delta = 0.0f;
                if (d0 <= near) push = L - t.m_TrueAimMinDistance;
            } else {
                delta = std::min(delta, left - t.m_TrueAimMinDistance);
            }
        }
        // Also run at rest. A camera point farther from the target than the ball is stops the
        // pull, and a negative push is set back so that the end point stands above the ball.
        if (delta <= 0.0f) {
            float c[3] = {T[0] + Dn[0] * push, o[1], T[2] + Dn[2] * push};
            const float gc = std::sqrt((g[0] - c[0]) * (g[0] - c[0]) + (g[1] - c[1]) * (g[1] - c[1]) +
                                       (g[2] - c[2]) * (g[2] - c[2]));
            if (gc > d0) {
                delta = 0.0f;
                if (push < 0.0f) {
                    if (d0 <= near) {
                        push = 0.0f;
                        for (int k = 0; k < 4; ++k) T[k] = Q[k];
                    } else {
                        push = -std::sqrt((T[0] - Q[0]) * (T[0] - Q[0]) + (T[1] - Q[1]) * (T[1] - Q[1]) +
                                          (T[2] - Q[2]) * (T[2] - Q[2]));
                    }
                }
            }
        }
        push += delta;
        // The push has to come before the turn, because Dn was taken from the unturned base point.
        for (int k = 0; k < 3; ++k) T[k] += Dn[k] * push;

        const float limit = t.m_TrueAimYawLimit * kDegrees, stepTurn = t.m_TrueAimTurnStep * kDegrees;
        if (side < 80 && turn < limit) turn += static_cast<float>(80 - side) / 80.0f * stepTurn;
        else if (side > 176 && turn > -limit) turn -= static_cast<float>(side - 176) / 80.0f * stepTurn;
        // Turns the end point level about the target, leaving its height and its distance from the
        // target as they were.
        const float vx = T[0] - g[0], vz = T[2] - g[2];
        T[0] = g[0] + vx * std::cos(turn) - vz * std::sin(turn);
        T[2] = g[2] + vx * std::sin(turn) + vz * std::cos(turn);

        // T already carries this frame's push and turn, so clearing the stored values is not
        // enough: the saved base point is put back as well.
        if (Input_ReadControlPad(shot->controller) & Input_uiMap(static_cast<PadButtons_e>(kButtonTrueAimReset), 1)) {
            turn = push = 0.0f;
            for (int k = 0; k < 4; ++k) T[k] = T0[k];
        }
    }

    // With the target out of bounds, the end point is moved to where the line from it back to the
    // ball crosses a boundary. The guide network is used alone when there is one; otherwise the
    // crossing nearest to T among all networks wins.
    if (!PlaceBall_CheckInBounds(const_cast<float*>(g))) {
        float x[4] = {};
        bool found = false;
        if (pbGuideNetPtr) {
            found = Network_LineNetworkIntersection(T, o, pbGuideNetPtr, pbGuideCount, x, nullptr);
        } else {
            float best = 0.0f;
            for (int32_t i = 0; i < Ter_NumOOBNetworks; ++i) {
                float hit[4] = {};
                TNetwork* n = Ter_GetOOBNetwork(i);
                if (!n || !Network_LineNetworkIntersection(T, o, n, n->count.get(), hit, nullptr)) continue;
                const float dist = HDist(hit, T);
                if (!found || dist < best) {
                    best = dist;
                    for (int k = 0; k < 4; ++k) x[k] = hit[k];
                    found = true;
                }
            }
        }
        if (found) {
            T[0] = x[0];
            T[2] = x[2];
            // The distance to the target has changed, so the height is worked out again to keep
            // the ring angle.
            T[1] = g[1] + tanRing * HDist(x, g);
        }
    }
    T[3] = 1.0f;
    T[1] = std::min(T[1], g[1] + t.m_TrueAimMaxHeight);
    // The height above the target serves as both the rise height and the end height; a value of
    // exactly 0 would select the default heights instead.
    GolfCamera_ProcessZoomToAimCamera(cc, player, &T, T[1] - g[1]);
    // Has to follow the zoom step, which lags the look point: this camera looks straight at the
    // target.
    for (int k = 0; k < 4; ++k) cc->m_LookAt[k] = g[k];
}

void GolfCamera_InitGreenZoomToAimCamera(CameraController_t* cc, PlayerNumber_t player) {
    TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD();
    if (!cc || !tgd || player < 0 || player > 3) return;
    // Off the putting materials the floor is half a unit higher. Ground with no material keeps its
    // plain height.
    const auto floorAt = [](float h, const TGD_MaterialInfo* m) {
        if (!m) return h;
        const uint32_t lie = m->uiLieID.get();
        const bool putting = lie == kMatClassGreen || lie == kMatClassFringe || lie == kMatClassCup ||
                             lie == kMatClassCupBevel;
        return putting ? h : h + kGreenFloorOffLie;
    };
    // The ground under the camera, or the ground over it when there is none under it, each with its own
    // material.
    float f = 0.0f, sup = Ter_kNoGround, cov = Ter_kNoGround;
    TGD_MaterialInfo *supMat = nullptr, *covMat = nullptr;
    Ter_GetEnclosingGroundData(tgd, cc->m_Pos, &sup, &supMat, nullptr, &cov, &covMat, nullptr);
    if (sup >= kNoGround)
        f = floorAt(sup, supMat);
    else if (cov >= kNoGround)
        f = floorAt(cov, covMat);
    // A camera that starts high takes its floor from itself: at height 12 over ground at 3 the gap
    // is 9, so f becomes 11 and the view does not sink to the ground.
    if (cc->m_Pos[1] - f > kGreenHighStart) f = cc->m_Pos[1] - 1.0f;
    TakeHeldScript(cc);
    float cup[4] = {};
    if (CamWorld_CupPosition(cup)) f = std::max(f, cup[1]);
    CameraScript_t& scratch = cc->m_ScratchScript;
    // An absolute height, unlike in the other zoom; the process step adds its view height on top
    // of it.
    scratch.m_MinHeight = f + CameraTuning_Get().m_GroundClearance;
    for (int k = 0; k < 3; ++k) scratch.m_LookAt[k] = cc->m_Pos[k];
    cc->m_Settings.m_pCurLink = nullptr;
    cc->m_Settings.m_ModeValue1 = -1.0f;
    // Larger than any real distance, so the first flying frame records its own distance instead of
    // counting as a runaway end point.
    cc->m_Settings.m_ModeValue2 = 100000000.0f;
    LookAtAimDistance(cc, player);
    ZoomEvent(player, kEventStartCameraZoom);
    // The side vector of the main view's camera (the first row of its matrix).
    if (const CA_SCamera* camera = MainViewCamera(player)) {
        for (int k = 0; k < 3; ++k) cc->m_SideVector[k] = camera->CameraMtx[0][k];
        cc->m_SideVector[3] = 0.0f;
    }
}

void GolfCamera_ProcessGreenZoomToAimCamera(CameraController_t* cc, PlayerNumber_t player) {
    CoreShotInfo_t* shot = Shot(player);
    if (!cc || !shot || gg.pauseWord != 0) return;
    CameraScriptSettings_t& s = cc->m_Settings;
    CameraScript_t& scratch = cc->m_ScratchScript;
    const CameraTuningVars_t& t = CameraTuning_Get();
    float& p = s.m_ModeValue1;
    float* pos = cc->m_Pos;
    const float p0[4] = {pos[0], pos[1], pos[2], pos[3]};
    const float* aim = shot->target;
    const float floor = scratch.m_MinHeight;
    float start[4] = {}, e[4] = {};
    GolfCamera_ZoomCamGetStartAndEndVecs(cc, player, reinterpret_cast<float(*)[4]>(pos), start, e);
    const float base = t.m_PuttZoomRate, ramp = t.m_PuttZoomSlowDistance;
    const float d = HDist(pos, e);
    const float total = std::max(HDist(start, e), HDist(scratch.m_LookAt, e));

    float cup[4] = {};
    CamWorld_CupPosition(cup);
    // The stretch the view should take in around the aim point: the distance to the cup with a
    // margin of 1.5, at most 20.
    const float c = std::clamp(HDist(cup, aim) + 1.5f, 0.0f, 20.0f);
    const CA_SCamera* camera = MainViewCamera(player);
    const float zoom = MainViewZoomFactor(player);
    const float fov = camera ? camera->fFieldOfView : 1.0f;
    const float tanHalf = std::tan(0.5f * fov);
    // The height at which half the field of view spans c: an aim point 8.5 from the cup gives c =
    // 10, and with tanHalf = 0.5 w is 20. A stronger zoom factor lowers the least height.
    const float w = std::max(t.m_GreenZoomMinHeight / zoom, tanHalf > 0.0f ? c / tanHalf : 0.0f);

    if (p >= 1.0f) {
        MoveLevel(pos, e, HDist(pos, e) / t.m_GreenZoomSettleFrames);
        const float goal = floor + w;
        // Fixed steps, cut off at the goal by min and max, so the height does not swing about it.
        if (pos[1] < goal) pos[1] = std::min(pos[1] + t.m_GreenZoomHeightStep, goal);
        else pos[1] = std::max(pos[1] - t.m_GreenZoomHeightStep, goal);
    } else if (d > t.m_ZoomMinMove && BeforeEnd(pos, start, e)) {
        float v = d < 1.0f ? base : base * std::sqrt(d);
        // m_ModeValue2 holds the shortest distance so far. As it also falls here, the extra speed
        // grows even if the gap stays the same: with a record of 10 and d = 12 the gain is 2, then
        // 2.3 on the next frame.
        if (d > s.m_ModeValue2) {
            // An end point that runs away: the camera speeds up more each frame.
            v += d - s.m_ModeValue2;
            s.m_ModeValue2 -= kGreenRecordFall;
        } else {
            s.m_ModeValue2 = d;
        }
        if (ramp > 0.0f && total - d < ramp) v = std::max(v * (total - d) / ramp, kLeastRampSpeed);
        float step = v * gg.frameTime;
        bool arrived = false;
        if (d - step < 0.0f) {
            step = d;
            arrived = true;
        }
        // A remainder too small to fly counts as arrival now, so the end event comes in this frame
        // and not the next.
        if (d - step < t.m_ZoomMinMove) arrived = true;
        MoveLevel(pos, e, step);
        SetBlur(std::max(t.m_ZoomBlur * (1.0f - base / v), 0.0f));
        if (arrived) {
            ZoomEvent(player, kEventEndCameraZoom);
            p = 1.0f;
        } else {
            p = total > 0.0f ? 1.0f - d / total : 1.0f;
        }
        const float share = total > 0.0f ? 1.0f - d / total : 1.0f;
        const float y0 = scratch.m_LookAt[1];
        // The height runs evenly from the starting height over the whole way, with no rise
        // beforehand. The share uses the distance before this frame's step, so the settling branch
        // closes what is left.
        pos[1] = y0 + (floor + w - y0) * share;
    } else {
        ZoomEvent(player, kEventEndCameraZoom);
        p = 1.0f;
    }

    uint8_t raised = 0;
    if (CamScript_KeepAboveGround(player, pos, const_cast<float*>(p0), 1, t.m_GroundClearance, nullptr, nullptr,
                                  &raised) ||
        raised)
        p = std::max(p, 0.0f);
    if (scratch.m_LookParam2 >= 0.0f) scratch.m_LookParam2 -= t.m_GreenZoomLookDrop;
    CameraScript_LagAimMarker(player, cc->m_LookAt, pos, &scratch, t.m_GreenZoomSettleFrames, 0, 0, 0.0f,
                              t.m_AimMarkerLag);

    float D[3];
    // In flight the side vector follows the view direction. After arrival it follows the line from
    // the ball to the aim point, so the camera's own settling no longer turns the picture.
    if (p < 1.0f) {
        for (int k = 0; k < 3; ++k) D[k] = cc->m_LookAt[k] - pos[k];
    } else {
        for (int k = 0; k < 3; ++k) D[k] = aim[k] - shot->startPosition[k];
    }
    // The level perpendicular of D: a direction of (0, 0, 1) gives (1, 0, 0). The lag then turns
    // the stored side vector towards it gradually.
    float target[4] = {D[2], 0.0f, -D[0], 0.0f};
    CameraController_LagSideVector(cc->m_SideVector, target, cc->m_SideVector);
    HighPressure();
}
