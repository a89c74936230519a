// Where a dynamic camera script puts the camera: the tracked points, the five trackers (percent, offset,
// ball lag, ball tight, two-point framing), the height band and height rule, the smoothed ball, the
// steady pair and the handed offsets. Each evaluation works the position out anew from the ball, the
// golfer and the course; the state that outlives an evaluation is kept in the settings and in the
// script's working copy.
#include <algorithm>
#include <cmath>

#include "camera/CamGolfer.h"
#include "camera/CamPlacement.h"
#include "camera/CamUtils.h"
#include "camera/CamVec.h"
#include "camera/CameraScript.h"
#include "camera/CameraTuning.h"
#include "camera/CameraWorld.h"
#include "course/TerrainGameData.h"
#include "game/GameFlowNeighbours.h"
#include "game/GamePlayer.h"
#include "hud/GameEffects.h"
#include "shot/MaterialTypes.h"

using namespace camvec;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kHalfPi = kPi * 0.5f;
// Limits of the two-point framing's viewing angle and half-angle.
constexpr float kFrameAngleMin = 0.004363323f;  // 0.25 degrees
constexpr float kFrameAngleMax = 1.566433f;     // 89.75 degrees
// Keeps the sine of the half-angle above zero, since FramingDistance and
// DynamicCam_FindIdeal2PointFramingPosition both divide by it.
constexpr float kHalfAngleMin = 0.0001f;
// The landing estimate replaces the far point of a ball framing beyond this distance.
constexpr float kLandingSwitchDistance = 15.0f;
// The smoothed ball holds while the ball sinks into the cup.
constexpr float kCupHoldDrop = 0.005f;
constexpr float kCupHoldDistance = 2.0f;
// Lower limit of the band bottom used while a mode 7 camera follows the ball. It also keeps the
// divisor of the blended follow rate above zero.
constexpr float kHeightMode7Floor = 0.15f;
constexpr float kZoziMaxHeight = 150.0f;
// The steady pair refuses any change of direction after the start.
constexpr float cosMaxAngularChange = 1.0f;

const CameraTuningVars_t& T() {
    return CameraTuning_Get();
}

// The offset and two-point trackers leave the camera alone when one of these kinds is tracked and
// the ball had no update this frame. DynamicCam_TrackPercent makes its own test, on 0 and 23
// alone.
bool BallKind(uint8_t k) {
    return k == 0 || k == 15 || k == 23;
}
bool BallOrCupKind(uint8_t k) {
    return BallKind(k) || k == 10;
}

// Null for a player outside 0 to 3, so callers must test the result before reading the ball.
PhysicsBall_t* Ball(PlayerNumber_t player) {
    return player >= 0 && player < 4 ? &GetGamePlayerCoreShotInfo(player)->ball : nullptr;
}

bool NoBallUpdate(PlayerNumber_t player) {
    return GameEffects_BallUpdatesThisFrame(player) == 0;
}

// The golfer counts as left-handed outside the front end when the character says so.
bool LeftHanded(PlayerNumber_t player) {
    return !CamWorld_FrontEnd() && CamGolfer_LeftHanded(player);
}

// The translation of a bone, and optionally one unit axis row of its matrix; false without a skeleton.
bool Bone(PlayerNumber_t player, CamBone_e bone, float* at, int32_t axisRow = -1, float* axis = nullptr) {
    float m[4][3];
    if (!CamGolfer_Bone(player, bone, m)) return false;
    // Row 3 of the bone matrix is the translation; the axis rows lie before it. The axis is
    // normalised so that a step along it has the length the caller asks for.
    Copy3(m[3], at);
    if (axis && axisRow >= 0) Unit(m[axisRow], axis);
    return true;
}

// A point one yard in front of (or beside) a bone along a unit row of its matrix.
void BoneFront(PlayerNumber_t player, CamBone_e bone, int32_t row, float* out) {
    float at[3], axis[3];
    if (!Bone(player, bone, at, row, axis)) {
        CamWorld_AddressPosition(player, out);
        return;
    }
    AddScaled(at, axis, 1.0f, out);
}

void StartAtAddress(PlayerNumber_t player, float* p) {
    CamWorld_AddressPosition(player, p);
}

// The present-camera point (kind 16).
void CameraPoint(PlayerNumber_t player, float* out, CameraScriptSettings_t* s, CameraChainLink* link, float* lookAt,
                 float* prevPos) {
    if (!s || !link) return;
    // Compared by script and not by link, so another link that shares the current link's script
    // also counts as current.
    const bool curScript = s->m_pCurLink && link->m_pScript == s->m_pCurLink->m_pScript;
    // Only the fresh evaluation computes the point, and it stores the result in the settings.
    // Later evaluations read m_CurPos back, so the point doesn't wander while the script runs. A
    // link that is neither current nor next leaves the output untouched.
    if (DynamicCam_IsFresh(s, link)) {
        if (curScript) {
            CamScript_GetCameraOnFairwayPos(s, out, lookAt, player, s->m_pRecordLink, prevPos, nullptr);
            Copy4(out, s->m_CurPos);
            s->m_bFairwayCam = 1;
        } else if (link == s->m_pNextLink) {
            CamScript_PutBackOnFairway(s, out, lookAt, player, s->m_pRecordLink, prevPos);
            Copy4(out, s->m_NextPos);
        }
        return;
    }
    if (curScript || link == s->m_pNextLink) Copy3(s->m_CurPos, out);
}

// The script's framing angle and half-angle of the two-point tracker.
float HalfAngle(const CameraScript_t* sc) {
    // The result is in radians and at most a quarter turn. Together with the limit on theta in
    // FramingDistance this keeps the sum of both angles below pi.
    return std::clamp(0.5f * sc->m_FovStart * T().m_TwoPointFovFactor, kHalfAngleMin, kHalfPi);
}

// The distance from the midpoint at which the half-segment to A is seen under the half-angle, looking
// along X.
float FramingDistance(const TwoPointFramingData& fd, const float* x) {
    // Sine rule in the triangle of midpoint, A and camera: theta is the angle at the midpoint, psi
    // the angle at the camera, and the rest of pi lies at A. With a half-length of 10, psi 30
    // degrees and X square to the segment, theta is cut to 89.75 degrees and the distance is 10 *
    // sin(60.25) / sin(30), about 17.4. Theta and psi together reach at most 3.1372, just under
    // pi, so the distance can't turn negative.
    float toA[3], u[3];
    Sub(fd.m_A, fd.m_Mid, toA);
    Unit(toA, u);
    const float theta = std::clamp(SafeAcos(Dot(u, x)), kFrameAngleMin, kFrameAngleMax);
    const float psi = fd.m_HalfAngle;
    return fd.m_Half * std::sin(kPi - theta - psi) / std::sin(psi);
}

// Derives direction, half-length and midpoint from A and B, so it must run again after either
// point is replaced and before FramingDistance is used.
void Midpoint(TwoPointFramingData& fd) {
    float d[3];
    Sub(fd.m_B, fd.m_A, d);
    const float len = Unit(d, fd.m_Dir);
    fd.m_Half = 0.5f * len;
    AddScaled(fd.m_A, fd.m_Dir, fd.m_Half, fd.m_Mid);
}

}  // namespace

// Tells whether this link is evaluated for the first time, when trackers snap instead of lagging
// and reset their stored state. Without a next link the answer is yes at time 0. With a next link
// that doesn't follow the current one in its chain, the current link is not fresh, and the next
// link is fresh only if its position tracker differs from the current one. Two links with the same
// tracker thus carry on from the state already held.
bool DynamicCam_IsFresh(const CameraScriptSettings_t* s, const CameraChainLink* link) {
    if (!s || s->m_Time != 0.0f || s->m_bInterpolating) return false;
    const CameraChainLink* cur = s->m_pCurLink;
    const CameraChainLink* next = s->m_pNextLink;
    if (!next) return true;
    const bool chained = cur && cur->m_pNext == next;
    if (!chained && link == cur) return false;
    if (next == link && !chained && cur && cur->m_pScript && next->m_pScript &&
        cur->m_pScript->m_PosTracking == next->m_pScript->m_PosTracking)
        return false;
    return true;
}

// Wider than DynamicCam_IsFresh: it doesn't look at the link, and it also holds during an
// interpolation at time 0 as long as there is a next link.
bool DynamicCam_IsStarting(const CameraScriptSettings_t* s) {
    return s && s->m_Time == 0.0f && (!s->m_bInterpolating || s->m_pNextLink);
}

// Several kinds can leave the output as it was: an unknown kind, a landing point without settings,
// a shot point for an invalid player. Callers therefore fill the output with a usable point first,
// in most trackers the address position.
void DynamicCam_GetLocation(CameraTracking_e kind, PlayerNumber_t player, float* out, CameraScriptSettings_t* s,
                            CameraChainLink* link, float* lookAt, float* prevPos) {
    if (!out) return;
    switch (kind) {
        case CAMTRACK_BALL:
            DynamicCam_GetSmoothBallLocation(s, nullptr, player, out, 0);
            return;
        case CAMTRACK_ADDRESS:
            CamWorld_AddressPosition(player, out);
            return;
        case CAMTRACK_FEET: {
            float l[3], r[3];
            if (Bone(player, CAMBONE_LFOOT, l) && Bone(player, CAMBONE_RFOOT, r)) {
                Set(out, 0.5f * (l[0] + r[0]), 0.5f * (l[1] + r[1]), 0.5f * (l[2] + r[2]));
            } else {
                CamWorld_AddressPosition(player, out);
            }
            return;
        }
        case CAMTRACK_ROOT:
        case CAMTRACK_HEAD:
        case CAMTRACK_MIDSPINE: {
            const CamBone_e b = kind == CAMTRACK_ROOT ? CAMBONE_ROOT : kind == CAMTRACK_HEAD ? CAMBONE_HEAD : CAMBONE_MIDSPINE;
            if (!Bone(player, b, out)) CamWorld_AddressPosition(player, out);
            return;
        }
        case CAMTRACK_SHOTPOINT:
            // The shot record's third stored point (after the shot position and the second target copy):
            // its aim target, as the computer golfer, the aiming and the game mode's override leave it.
            if (player >= 0 && player < 4) Copy4(GetGamePlayerCoreShotInfo(player)->target, out);
            return;
        case CAMTRACK_CUP:
            if (CamWorld_FrontEnd()) CamWorld_AddressPosition(player, out);
            else CamWorld_CupPosition(out);
            return;
        case CAMTRACK_TEE:
            if (CamWorld_FrontEnd()) CamWorld_AddressPosition(player, out);
            else CamWorld_TeePosition(player, out);
            return;
        case CAMTRACK_LANDING:
            if (s) Copy4(s->m_LandingEstimate, out);
            return;
        case CAMTRACK_CAMERA:
            CameraPoint(player, out, s, link, lookAt, prevPos);
            return;
        case CAMTRACK_HEADFRONT:
            BoneFront(player, CAMBONE_HEAD, 2, out);
            return;
        case CAMTRACK_SPINEFRONT:
            BoneFront(player, CAMBONE_MIDSPINE, 2, out);
            return;
        case CAMTRACK_HIPSFRONT:
            BoneFront(player, CAMBONE_HIPS, 2, out);
            return;
        case CAMTRACK_OTHERSIDE:
        case CAMTRACK_OTHERFRONT: {
            float rig[3], axis[3];
            if (!Bone(player, CAMBONE_RIG, rig, kind == CAMTRACK_OTHERSIDE ? 0 : 2, axis)) {
                CamWorld_AddressPosition(player, out);
                return;
            }
            const CameraScript_t* sc = CamScript_Script(s, link);
            // Finds the kind at the opposite end of the script's pair. If this kind is the start,
            // the end is taken; otherwise the start. With OTHERSIDE as start and the ball as end,
            // the result lies one unit along the rig's axis from the ball.
            uint8_t other = sc ? sc->m_StartTracking : 0;
            if (sc && kind == sc->m_StartTracking) other = sc->m_EndTracking;
            float base[4];
            StartAtAddress(player, base);
            // When the opposite end is itself one of these two kinds, the rig serves as the base.
            // Without this test the two ends would call each other without end.
            if (other == CAMTRACK_OTHERSIDE || other == CAMTRACK_OTHERFRONT) Copy3(rig, base);
            else DynamicCam_GetLocation(CameraTracking_e(other), player, base, s, link, lookAt, prevPos);
            AddScaled(base, axis, 1.0f, out);
            return;
        }
        case CAMTRACK_SCRIPT:
            if (const CameraScript_t* sc = CamScript_Script(s, link)) Copy3(sc->m_Position, out);
            return;
        case CAMTRACK_FIXED:
            Set(out, 0.0f, 0.0f, 100.0f);
            return;
        default:
            return;  // no point: the output stays as it was
    }
}

// Gives the ball's present position, except while it drops into the cup. A nonzero update also
// stores that position in m_SmoothBallPos; the calls from the trackers here pass 0, because they
// still need the older stored value. While the hold is active nothing is stored, so the held point
// stays fixed.
void DynamicCam_GetSmoothBallLocation(CameraScriptSettings_t* s, CameraScript_t*, PlayerNumber_t player, float* out,
                                      unsigned char update) {
    const PhysicsBall_t* ball = Ball(player);
    if (!out || !ball) return;
    if (s) {
        const bool inCup = ball->currentMaterial == kMatCup0 || ball->currentMaterial == kMatCup1 ||
                           ball->lie == 12;
        float cup[4];
        // All conditions must hold: with the cup at height 10 and the ball at 9.99 the drop of
        // 0.01 is enough. The distance test keeps a stored position from elsewhere on the course
        // from being returned as the ball.
        if (inCup && CamWorld_CupPosition(cup) && cup[1] - ball->position[1] > kCupHoldDrop &&
            Dist(ball->position, s->m_SmoothBallPos) < kCupHoldDistance) {
            Copy4(s->m_SmoothBallPos, out);
            return;
        }
    }
    Copy4(ball->position, out);
    if (update && s) Copy4(ball->position, s->m_SmoothBallPos);
}

// Mirrors the offsets for a left-handed golfer by changing one sign only. Normally that is the
// sideways offset, but with OTHERFRONT at either end it is the distance. The script itself is not
// changed, so repeated calls don't flip back and forth.
void DynamicCam_CalculateFlippedOffsets(CameraScript_t* script, PlayerNumber_t player, float* side, float* dist) {
    if (!script) return;
    float sv = script->m_TrackDist2, dv = script->m_TrackDist;
    if (LeftHanded(player)) {
        if (script->m_StartTracking == CAMTRACK_OTHERFRONT || script->m_EndTracking == CAMTRACK_OTHERFRONT) dv = -dv;
        else sv = -sv;
    }
    if (side) *side = sv;
    if (dist) *dist = dv;
}

// Keeps the line from a to b pointing the same way for the whole run of a script, so the camera
// isn't thrown round when the ball passes the cup. The script's m_Position serves as memory for
// the flat direction; it is set at the start or when the 2 bit asks for it, and both low bits are
// cleared then.
void DynamicCam_CheckObjectLocations(CameraScriptSettings_t* s, CameraScript_t* script, float* a, float* b) {
    if (!script || !a || !b) return;
    if (DynamicCam_IsStarting(s) || (script->m_Flags78 & 2u)) {
        script->m_Flags78 &= ~3u;
        const float d[3] = {b[0] - a[0], 0.0f, b[2] - a[2]};
        Unit(d, script->m_Position);
    }
    if (script->m_Flags78 & 1u)
        for (int k = 0; k < 4; ++k) std::swap(a[k], b[k]);
    float* m = script->m_Position;
    // Points directly above one another give no horizontal direction, so b is pushed out along the
    // remembered one. If none is remembered either, the pair stays as it is.
    if (a[0] == b[0] && a[2] == b[2]) {
        if (!(m[0] == 0.0f && m[2] == 0.0f)) Add(b, m, b);
        return;
    }
    float d[3];
    const float e = HDir(a, b, d);
    // With the limit at 1, only an unchanged direction passes. Otherwise b is moved onto the
    // remembered line at the same distance: a at the origin, b at (3, 0, 4) and memory (1, 0, 0)
    // give a product of 0.6, so b becomes (5, 0, 0). The memory is flat, so b then takes a's
    // height.
    if (Dot(d, m) >= cosMaxAngularChange) {
        Copy3(d, m);
    } else {
        AddScaled(a, m, e, b);
    }
}

// Expects a unit direction, or zero, and rewrites it in place. A direction with no horizontal part
// gives no heading, so the line from the camera to the ball replaces it, without a pitch limit.
void DynamicCam_ClampBallVelocity(float* dir, float* camPos, float* ballPos) {
    if (dir[0] == 0.0f && dir[2] == 0.0f) {
        float d[3];
        Sub(ballPos, camPos, d);
        Unit(d, dir);
        return;
    }
    float h[3];
    const float flat[3] = {dir[0], 0.0f, dir[2]};
    Unit(flat, h);
    const float maxPitch = T().m_BallTrackMaxPitch;
    if (SafeAcos(Dot(h, dir)) <= maxPitch) return;
    float axis[3];
    // The axis comes from the heading and the direction themselves, so turning the heading about
    // it leads towards the direction, whether that climbs or falls. One rotation thus limits both
    // steep rises and steep drops.
    Cross(h, dir, axis);
    Unit(axis, axis);
    float r[3];
    Rotate(h, axis, maxPitch, r);
    Unit(r, dir);
}

// More than a query: it also writes gg.cameraFlagByte. State 70 sets it to 1 and returns true,
// state 10 sets it to 0 and returns false, and state 30 returns true but leaves the byte as it
// was. Calls can't be added or dropped without regard to that byte.
bool DynamicCam_IsRelativeShotState(uint8_t state) {
    const auto in = [state](int lo, int hi) { return state >= lo && state <= hi; };
    const bool flagOne = state == 14 || state == 35 || state == 47 || in(63, 87) || in(108, 119) ||
                         in(121, 129) || in(169, 176);
    const bool relative = flagOne || state == 1 || state == 3 || in(29, 34) || in(41, 46);
    if (flagOne)
        gg.cameraFlagByte = 1;
    else if (!relative)
        gg.cameraFlagByte = 0;
    return relative;
}

// Finds a ground height, places the script's height band on it and fits pos[1] into the band. The
// horizontal position must be final beforehand, because the ground is looked up beneath it. The
// fresh evaluation of a link that isn't the next one stores the ground in m_GroundHeight, which
// mode 7 and the ball trackers also read.
void DynamicCam_ApplyMinMaxHeight(float* pos, CameraChainLink* link, PlayerNumber_t player, CameraScriptSettings_t* s,
                                  float* oldPos) {
    const CameraScript_t* sc = CamScript_Script(s, link);
    if (!sc || !s || !pos) return;
    const bool fe = CamWorld_FrontEnd();
    const bool terrain = CamWorld_TerrainLoaded();
    const bool lookAtGolfer = sc->m_LookTracking >= 1 && sc->m_LookTracking <= 7;
    float g;
    if (!terrain) {
        if (fe) {
            if (sc->m_HeightMode == 0) {
                g = sc->m_MinHeight;
                pos[1] = g;
            } else {
                g = pos[1];
            }
        } else {
            g = 0.0f;
        }
    } else if (DynamicCam_IsFresh(s, link) && link != s->m_pNextLink) {
        g = CamScript_GuessBestPlayableHeight(pos, nullptr);
        if (link->m_ShotState == 4) {
            gg.cameraFlagByte = 0;
            if (!lookAtGolfer) {
                float cup[4], tee[4];
                CamWorld_CupPosition(cup);
                CamWorld_TeePosition(player, tee);
                // In shot state 4 the ground counts as no lower than the lower of cup and tee. A
                // guess of 2 with the cup at 5 and the tee at 9 gives 5.
                g = std::max(g, std::min(cup[1], tee[1]));
            }
        }
        // The settings get a default when no ground was found, while g keeps the low value so that
        // the lowest-triangle lookup below still runs. For this evaluation g and m_GroundHeight
        // may therefore differ.
        s->m_GroundHeight = g < kCamNoGroundBelow ? CamWorld_DefaultGroundHeight() : g;
    } else {
        // Later evaluations, and the next link, keep the stored height, so the camera doesn't rise
        // and fall with each bump it passes over.
        g = s->m_GroundHeight;
    }
    if (terrain && g < kCamNoGroundBelow)
        g = Ter_GetLowestGroundTriangle(Ter_gTerrainGameDataMgr.GetTGD(), pos, nullptr, nullptr, nullptr, nullptr);

    const bool relative = DynamicCam_IsRelativeShotState(link->m_ShotState);
    const float clearance = T().m_GroundClearance;
    float lo, hi;
    if (relative || lookAtGolfer) {
        float address[4];
        CamWorld_AddressPosition(player, address);
        // Here the band is measured from the golfer's address position instead of the ground. With
        // the address at 12, the ground at 10 and limits of 1 and 5, base is 2 and the band runs
        // from 3 to 7 above ground, that is from 13 to 17.
        const float base = address[1] - g;
        lo = std::max(sc->m_MinHeight + base, clearance);
        hi = std::max(sc->m_MaxHeight + base, clearance);
    } else {
        lo = sc->m_MinHeight;
        hi = sc->m_MaxHeight;
        if (CamWorld_IsZoziHole()) hi = kZoziMaxHeight;
    }
    // Without terrain g is the height that came in, so nothing changes; with terrain loaded the
    // camera is put at the ground height. The band is not applied in either case.
    if (fe && sc->m_HeightMode != 0) {
        pos[1] = g;
        return;
    }
    const float e = pos[1] - g;
    if (e >= lo) {
        const float b = T().m_MaxHeightSoftBand;
        // With hi 20 and a soft band of 5, t is 15. A height of 20 becomes 15 + 5 * (1 - 5/10) =
        // 17.5 and a height of 60 becomes 19.5. At exactly 15 the formula gives 15, so there is no
        // jump on entering the band.
        const float t = hi - b;
        const float e2 = pos[1] - s->m_GroundHeight;
        // Above the soft band the camera approaches the top of the band without reaching it.
        if (e2 > t) pos[1] = s->m_GroundHeight + t + b * (1.0f - b / (e2 - t + b));
        // The bottom of the band wins when the soft band reaches below it or when g differs from
        // the stored ground height.
        if (pos[1] - g < lo) pos[1] = g + lo;
    } else if (sc->m_PosTracking >= 5 && sc->m_PosTracking <= 7) {
        // A ball-tracking camera below its band creeps up instead of jumping.
        if (oldPos && oldPos[1] - g < lo) pos[1] = std::min(pos[1] + T().m_MinHeightCreep, g + lo);
        pos[1] = std::max(pos[1], g + clearance);
    } else {
        pos[1] = g + lo;
    }
}

// Replaces the height with that of a reference point chosen by the height mode, then adds the
// script's offset. prevY must be the height from before the tracker moved the position, since
// several modes fall back to it. Mode 0 leaves the height alone.
void DynamicCam_AddHeightOffset(float* pos, CameraScriptSettings_t* s, CameraChainLink* link, PlayerNumber_t player,
                                float prevY) {
    const CameraScript_t* sc = CamScript_Script(s, link);
    if (!sc || !pos || sc->m_HeightMode == 0) return;
    const bool fe = CamWorld_FrontEnd();
    // Starting from zero means that a mode without a case, or a failed cup lookup, ends at
    // m_MinHeight alone in the front end.
    if (fe) pos[1] = 0.0f;
    float p[4];
    switch (sc->m_HeightMode) {
        case 1: {
            float l[3], r[3];
            pos[1] = Bone(player, CAMBONE_LFOOT, l) && Bone(player, CAMBONE_RFOOT, r) ? 0.5f * (l[1] + r[1]) : prevY;
            break;
        }
        case 2:
        case 3:
            pos[1] = Bone(player, sc->m_HeightMode == 2 ? CAMBONE_HIPS : CAMBONE_HEAD, p) ? p[1] : prevY;
            break;
        case 4:
            pos[1] = prevY;
            break;
        case 5:
        case 7:
            DynamicCam_GetSmoothBallLocation(s, nullptr, player, p, 0);
            pos[1] = p[1];
            break;
        case 6:
            if (!fe) pos[1] = prevY;
            else if (CamWorld_CupPosition(p)) pos[1] = p[1];
            break;
        default:
            break;
    }
    pos[1] += fe ? sc->m_MinHeight : sc->m_HeightOffset;
    if (sc->m_HeightMode != 7 || !s) return;

    // Mode 7: a height that follows the ball smoothly, one step per ball update of this frame.
    if (DynamicCam_IsFresh(s, link)) {
        // The first evaluation keeps the ball height plus offset just set and only primes the
        // state; there is nothing yet to smooth from.
        s->m_HeightOffsetState = sc->m_MinHeight;
        return;
    }
    const int32_t n = GameEffects_BallUpdatesThisFrame(player);
    if (n <= 0) {
        pos[1] = prevY;
        return;
    }
    const CameraTuningVars_t& t = T();
    const PhysicsBall_t* ball = Ball(player);
    const bool pastTop = ball && (ball->flags & 4u);
    float b[4];
    DynamicCam_GetSmoothBallLocation(s, nullptr, player, b, 0);
    const float lo = std::max(sc->m_MinHeight, kHeightMode7Floor);
    float y0 = prevY;
    for (int32_t i = 1; i <= n; ++i) {
        const float f = float(i) / float(n);
        // Spreads the ball's movement since the last stored position over its updates: with two
        // updates the steps use the halfway point and then the end. m_SmoothBallPos must still
        // hold the older position here, or each step would see the ball at its final place.
        const float py = s->m_SmoothBallPos[1] + (b[1] - s->m_SmoothBallPos[1]) * f;
        const float y = py + sc->m_HeightOffset;
        const float hh = y - s->m_GroundHeight;
        float k;
        if (!pastTop) {
            k = t.m_HeightFollowFast;
            // While the flag is clear the state records the ball target's height above ground.
            // Once the flag is set the state is frozen and serves as the reference for the blend
            // below.
            s->m_HeightOffsetState = hh;
        } else if (hh <= lo || s->m_HeightOffsetState < lo) {
            k = t.m_HeightFollowSlow;
        } else if (hh > s->m_HeightOffsetState) {
            k = t.m_HeightFollowFast;
        } else {
            // Between the band bottom and the recorded height the rate rises with height. With
            // rates of 0.1 and 0.5, lo 2, a recorded height of 10 and hh 6, k is 0.1 + 0.4 * 4 /
            // 10 = 0.26.
            k = t.m_HeightFollowSlow +
                (t.m_HeightFollowFast - t.m_HeightFollowSlow) * (hh - lo) / s->m_HeightOffsetState;
        }
        // Early in a chain the rate starts at 1, a direct jump to the target, and falls to its
        // normal value. At a sixteenth of the ease time the root is 0.5, so a k of 0.2 becomes 1 -
        // 0.5 * 0.8 = 0.6.
        if (s->m_ChainTime < t.m_BallLagEaseTime)
            k = 1.0f - std::pow(s->m_ChainTime / t.m_BallLagEaseTime, 0.25f) * (1.0f - k);
        y0 += k * (y - y0);
    }
    pos[1] = y0;
}

// Returns true with the position untouched when there is no script or a tracked ball had no
// update, so the camera rests. False means that no position could be formed from the two points.
bool DynamicCam_TrackPercent(CameraChainLink* link, PlayerNumber_t player, CameraScriptSettings_t* s, float* pos,
                             float* lookAt, float* prevPos) {
    const CameraScript_t* sc = CamScript_Script(s, link);
    if (!sc) return true;
    const uint8_t ka = sc->m_StartTracking, kb = sc->m_EndTracking;
    if ((ka == 0 || ka == 23 || kb == 0 || kb == 23) && NoBallUpdate(player)) return true;
    const float prevY = pos[1];
    // The script's values are read before the points are located, because locating the
    // present-camera point may replace the working copy. The old pointer is not used after that.
    const float trackDist = sc->m_TrackDist;
    float side = sc->m_TrackDist2;
    const bool useHeight = sc->m_PosTracking == 1;
    float a[4], b[4];
    StartAtAddress(player, a);
    StartAtAddress(player, b);
    DynamicCam_GetLocation(CameraTracking_e(ka), player, a, s, link, lookAt, prevPos);
    DynamicCam_GetLocation(CameraTracking_e(kb), player, b, s, link, lookAt, prevPos);
    if (LeftHanded(player)) side = -side;
    const bool ok = CamUtils_vGetPositionBetweenTwoPoints(a, b, trackDist, side, useHeight, 1, pos) != 0;
    if (ok) DynamicCam_AddHeightOffset(pos, s, link, player, prevY);
    return ok;
}

bool DynamicCam_TrackOffset(CameraChainLink* link, PlayerNumber_t player, CameraScriptSettings_t* s, float* pos,
                            float* lookAt, float* prevPos) {
    CameraScript_t* sc = CamScript_Script(s, link);
    if (!sc) return true;
    const uint8_t ka = sc->m_StartTracking, kb = sc->m_EndTracking, tracker = sc->m_PosTracking;
    if ((BallKind(ka) || BallKind(kb)) && NoBallUpdate(player)) return true;
    const float prevY = pos[1];
    float a[4], b[4];
    StartAtAddress(player, a);
    StartAtAddress(player, b);
    DynamicCam_GetLocation(CameraTracking_e(ka), player, a, s, link, lookAt, prevPos);
    DynamicCam_GetLocation(CameraTracking_e(kb), player, b, s, link, lookAt, prevPos);
    // The kind-16 point may have replaced the working copy: read the script again.
    sc = CamScript_Script(s, link);
    // Ball and cup can trade sides during a shot, so such pairs are steadied before the offsets
    // are applied. Tracker 4 uses the points as they are.
    if (tracker != 4 && BallOrCupKind(ka) && BallOrCupKind(kb)) DynamicCam_CheckObjectLocations(s, sc, a, b);
    float side = 0.0f, dist = 0.0f;
    DynamicCam_CalculateFlippedOffsets(sc, player, &side, &dist);
    const bool useHeight = tracker == 4 || tracker == 8;
    if (!CamUtils_vGetPositionBetweenTwoPoints(a, b, dist, side, useHeight, 0, pos)) return false;

    if (tracker == 8 && s && prevPos) {
        // Damping by the flight's progress towards the cup: late in the flight the camera nearly stops.
        float f = 0.0f;
        float cup[4];
        const PhysicsBall_t* ball = Ball(player);
        if (ball && CamWorld_CupPosition(cup)) {
            const float d0 = HDist(ball->launchPoint, cup);
            const float d = HDist(ball->position, cup);
            // Progress is the share of the launch distance already covered: 200 at launch and 50
            // now give 0.75. A launch point at the cup counts as finished.
            f = d0 > 0.0f ? 1.0f - d / d0 : 1.0f;
        }
        // Taking the maximum means progress can't fall, so a ball that rolls past the cup or comes
        // back doesn't loosen the damping again.
        s->m_TrackOffsetState = DynamicCam_IsFresh(s, link) ? f : std::max(s->m_TrackOffsetState, f);
        const CameraTuningVars_t& t = T();
        const float p = s->m_TrackOffsetState;
        if (p > t.m_FlightDampStart) {
            // The factor falls in a straight line between the two thresholds. With thresholds 0.5
            // and 0.9 and factors from 0.9 down to 0.1, a progress of 0.7 gives 0.5, so the camera
            // covers half of the way to its new place.
            const float k = p > t.m_FlightDampEnd
                                ? t.m_FlightDampMin
                                : t.m_FlightDampMax - (p - t.m_FlightDampStart) / (t.m_FlightDampEnd - t.m_FlightDampStart) *
                                                          (t.m_FlightDampMax - t.m_FlightDampMin);
            pos[0] = prevPos[0] + k * (pos[0] - prevPos[0]);
            pos[2] = prevPos[2] + k * (pos[2] - prevPos[2]);
            pos[1] = prevPos[1];
        }
    }
    DynamicCam_AddHeightOffset(pos, s, link, player, prevY);
    return true;
}

namespace {

// The target of the ball trackers: ahead of (or behind) the ball along v, shortened while the ball is
// outside the height band, moved sideways.
void BallTarget(CameraChainLink* link, PlayerNumber_t player, CameraScriptSettings_t* s, const float* p,
                const float* v, float* target) {
    const CameraScript_t* sc = CamScript_Script(s, link);
    const CameraScript_t* band = sc;
    if (s && s->m_pNextLink && s->m_pCurLink) {
        const CameraScript_t* cur = CamScript_Script(s, s->m_pCurLink);
        const CameraScript_t* next = CamScript_Script(s, s->m_pNextLink);
        // While two scripts with the same tracker overlap, both use the current script's band.
        // Their distances are then corrected by the same amount and the handover brings no jump
        // from differing bands.
        if (cur && next && cur->m_PosTracking == next->m_PosTracking) band = CamScript_Script(s, s->m_pCurLink);
    }
    const float lo = band->m_MinHeight, hi = band->m_MaxHeight;
    const PhysicsBall_t* ball = Ball(player);
    const float h = (ball ? ball->position[1] : 0.0f) - (s ? s->m_GroundHeight : 0.0f);
    const CameraTuningVars_t& t = T();
    float dist = sc->m_TrackDist;
    // The correction is subtracted whatever the sign of the distance. With a factor of 0.5, a band
    // top of 20 and the ball at 26, a distance of 10 becomes 7 and one of -10 becomes -13.
    if (h > hi) dist = sc->m_TrackDist - t.m_BallTrackAboveFactor * (h - hi);
    else if (h < lo) dist = sc->m_TrackDist - t.m_BallTrackBelowFactor * (lo - h);
    target[3] = p[3];
    AddScaled(p, v, dist, target);
    float n[3];
    const float flat[3] = {v[0], 0.0f, v[2]};
    Unit(flat, n);
    const float side = sc->m_TrackDist2;
    // (-n[2], n[0]) is the heading turned a quarter turn in the ground plane. A ball heading along
    // +x has its positive side offset along +z.
    target[0] += side * -n[2];
    target[2] += side * n[0];
}

}  // namespace

void DynamicCam_TrackBallVelocityTight(CameraChainLink* link, PlayerNumber_t player, CameraScriptSettings_t* s,
                                       float* pos, float* lookAt, float* prevPos) {
    const PhysicsBall_t* ball = Ball(player);
    if (!CamScript_Script(s, link) || !ball) return;
    const float prevY = pos[1];
    float p[4];
    Copy4(pos, p);
    DynamicCam_GetLocation(CAMTRACK_BALL, player, p, s, link, lookAt, prevPos);
    float v[3];
    Unit(ball->velocity, v);
    // A nearly resting ball has no reliable direction of travel, so the camera keeps its place.
    // There is no lag in this tracker to soften a sudden swing.
    if (ball->shownSpeed < T().m_BallTrackMinSpeed) return;
    float target[4];
    BallTarget(link, player, s, p, v, target);
    DynamicCam_AddHeightOffset(target, s, link, player, prevY);
    Copy3(target, pos);
}

void DynamicCam_TrackBallVelocityLag(CameraChainLink* link, PlayerNumber_t player, CameraScriptSettings_t* s,
                                     float* pos, float dt, float* lookAt, float* prevPos) {
    const CameraScript_t* sc = CamScript_Script(s, link);
    const PhysicsBall_t* ball = Ball(player);
    if (!sc || !ball || !s) return;
    const float prevY = pos[1];
    float p[4];
    Copy4(pos, p);
    DynamicCam_GetLocation(CAMTRACK_BALL, player, p, s, link, lookAt, prevPos);
    // Tracker 6 ignores climb and fall, so the target stays level with the ball's heading; tracker
    // 5 follows the slope up to the pitch limit.
    float v[3] = {ball->velocity[0], sc->m_PosTracking == 6 ? 0.0f : ball->velocity[1], ball->velocity[2]};
    Unit(v, v);
    DynamicCam_ClampBallVelocity(v, pos, p);
    float target[4];
    BallTarget(link, player, s, p, v, target);
    DynamicCam_AddHeightOffset(target, s, link, player, prevY);
    if (DynamicCam_IsFresh(s, link)) {
        Copy3(target, pos);
        return;
    }
    const CameraTuningVars_t& t = T();
    // Scales the tuned rates from one frame to the time passed. If the nominal rate is 60 frames a
    // second, a dt of 1/30 gives 2.
    const float k = dt * GLOBALS_GetFramesPerSec();
    float rD = t.m_BallTrackDistRate * k, rA = t.m_BallTrackAngleRate * k;
    if (s->m_ChainTime < t.m_BallTrackEaseTime) {
        // A fresh chain starts with a snap that fades out.
        const float e = (t.m_BallTrackEaseTime - s->m_Time) / t.m_BallTrackEaseTime;
        // At m_Time 0 the factor cancels m_BallTrackDistRate, so rD equals k and one full frame
        // closes the whole distance. Halfway through the ease time the square leaves a quarter of
        // that. The turning rate gets the same factor, which keeps the two in proportion.
        const float m = (1.0f / t.m_BallTrackDistRate) * e * e;
        rD *= m;
        rA *= m;
    }
    if (s->m_InterpType == CAMINTERP_CONTINUE) {
        rD *= s->m_InterpTime;
        rA *= s->m_InterpTime;
    }
    if (ball->shownSpeed < t.m_BallTrackMinSpeed) {
        // The fourth power brings the camera to rest along with the ball: at half the minimum
        // speed only a sixteenth of the rates is left.
        const float q = std::pow(ball->shownSpeed / t.m_BallTrackMinSpeed, 4.0f);
        rD *= q;
        rA *= q;
    }
    if (s->m_TrackTime < t.m_BallLagRampTime) {
        // Both rates grow from zero with the tracking time, so the camera doesn't lurch when
        // tracking begins.
        rD *= s->m_TrackTime / t.m_BallLagRampTime;
        rA *= s->m_TrackTime / t.m_BallLagRampTime;
    }
    if (s->m_TrackTime < t.m_BallLagVerticalTime)
        target[1] = pos[1] + std::pow(s->m_TrackTime / t.m_BallLagVerticalTime, t.m_BallLagVerticalPower) * k *
                                 (target[1] - pos[1]);
    // Turn about the ball from where the camera is towards the target, and close the distance.
    float a[3], b[3], ua[3], ub[3], axis[3], r[3];
    Sub(pos, p, a);
    Sub(target, p, b);
    const float la = Unit(a, ua), lb = Unit(b, ub);
    Cross(ua, ub, axis);
    Unit(axis, axis);
    Rotate(ua, axis, SafeAcos(Dot(ua, ub)) * rA, r);
    Unit(r, r);
    // Angle and distance are closed separately, which leads the camera round the ball instead of
    // through it. With rA and rD at 0.25, a gap of 40 degrees is turned by 10 and a distance of 10
    // heading for 6 becomes 9.
    AddScaled(p, r, la + (lb - la) * rD, pos);
}

// Counterpart of DynamicCam_AddHeightOffset for the two-point tracker, without its smoothing in
// mode 7. Mode 2 takes the root here and the hips there. Mode 4 measures from the midpoint, and
// modes without a case use the midpoint without the offset.
float DynamicCam_Get2PointHeight(TwoPointFramingData& fd, float*, float*) {
    const CameraScript_t* sc = CamScript_Script(fd.m_pSettings, fd.m_pLink);
    const uint8_t mode = sc ? sc->m_HeightMode : 0;
    CameraTracking_e kind;
    switch (mode) {
        case 1: kind = CAMTRACK_FEET; break;
        case 2: kind = CAMTRACK_ROOT; break;
        case 3: kind = CAMTRACK_HEAD; break;
        case 5:
        case 7: kind = CAMTRACK_BALL; break;
        case 6: kind = CAMTRACK_CUP; break;
        case 4: return fd.m_Mid[1] + fd.m_HeightOffset;
        default: return fd.m_Mid[1];
    }
    float p[4];
    CamWorld_AddressPosition(fd.m_Player, p);
    DynamicCam_GetLocation(kind, fd.m_Player, p, fd.m_pSettings, fd.m_pLink, nullptr, nullptr);
    return p[1] + fd.m_HeightOffset;
}

void DynamicCam_FindIdeal2PointFramingPosition(TwoPointFramingData& fd, float* pos, float* lookAt, float* prevPos) {
    const float a = fd.m_Angle, phi = fd.m_HalfAngle;
    const float sigma = a < 0.0f ? -1.0f : 1.0f;
    // Sine rule in the triangle of P0, midpoint and camera, with the script's angle at the
    // midpoint and the half-angle at the camera. A half-length of 10, an angle of 90 degrees and a
    // half-angle of 30 give r 20 and beta 60 degrees, which puts the camera 17.3 straight out from
    // the midpoint. The sign of the angle picks the side. m_Dir must already be flat.
    const float r = fd.m_Half * std::sin(std::fabs(a)) / std::sin(phi);
    const float beta = sigma * (kPi - std::fabs(a) - phi);
    float turned[3], c[4];
    TurnY(fd.m_Dir, beta, turned);
    AddScaled(fd.m_P0, turned, r, c);
    c[1] = DynamicCam_Get2PointHeight(fd, lookAt, prevPos);
    c[3] = 1.0f;
    DynamicCam_ApplyMinMaxHeight(c, fd.m_pLink, fd.m_Player, fd.m_pSettings, c);
    float v[3];
    Sub(c, fd.m_Mid, v);
    Unit(v, v);
    // Setting and limiting the height tilted the line of sight, so the distance is worked out
    // again along the new line. This slide can shift the height once more;
    // DynamicCam_ProcessScript applies the height rule afterwards.
    AddScaled(fd.m_Mid, v, FramingDistance(fd, v), pos);
}

void DynamicCam_Track2Point(CameraChainLink* link, PlayerNumber_t player, CameraScriptSettings_t* s, float* pos,
                            float* lookAt, float* prevPos, float) {
    CameraScript_t* sc = CamScript_Script(s, link);
    if (!sc || !s) return;
    const uint8_t ka = sc->m_StartTracking, kb = sc->m_EndTracking;
    const bool ballPoint = BallKind(ka) || BallKind(kb);
    if (ballPoint && NoBallUpdate(player)) return;

    TwoPointFramingData fd{};
    fd.m_pSettings = s;
    fd.m_pLink = link;
    fd.m_Player = player;
    StartAtAddress(player, fd.m_A);
    StartAtAddress(player, fd.m_B);
    // The 4 bit records a choice made at the start: the landing estimate stands in for the end
    // that isn't the ball, or for B if both are. It lives in the script's working copy, so later
    // evaluations frame the same pair.
    if (sc->m_Flags78 & 4u) {
        if (BallKind(ka)) {
            DynamicCam_GetLocation(CameraTracking_e(ka), player, fd.m_A, s, link, lookAt, prevPos);
            Copy4(s->m_LandingEstimate, fd.m_B);
        } else {
            Copy4(s->m_LandingEstimate, fd.m_A);
            DynamicCam_GetLocation(CameraTracking_e(kb), player, fd.m_B, s, link, lookAt, prevPos);
        }
    } else {
        DynamicCam_GetLocation(CameraTracking_e(ka), player, fd.m_A, s, link, lookAt, prevPos);
        DynamicCam_GetLocation(CameraTracking_e(kb), player, fd.m_B, s, link, lookAt, prevPos);
    }
    sc = CamScript_Script(s, link);
    // For this tracker m_TrackDist is an angle in degrees, not a distance; values beyond a quarter
    // turn to either side are cut off.
    fd.m_Angle = std::clamp(sc->m_TrackDist * kPi / 180.0f, -kHalfPi, kHalfPi);
    // The half-angle is clamped wherever it is used, so a field of view of 0 never divides by zero.
    fd.m_HalfAngle = HalfAngle(sc);
    fd.m_HeightOffset = sc->m_HeightOffset;

    if (ballPoint) {
        if (DynamicCam_IsStarting(s)) {
            const float* e = s->m_LandingEstimate;
            sc->m_Flags78 &= ~4u;
            if (BallKind(ka)) {
                if (BallOrCupKind(kb) && Dist(e, fd.m_B) > kLandingSwitchDistance) {
                    sc->m_Flags78 |= 4u;
                    Copy4(e, fd.m_B);
                }
            } else if (BallOrCupKind(ka) && Dist(e, fd.m_B) > kLandingSwitchDistance) {
                sc->m_Flags78 |= 4u;
                Copy4(e, fd.m_A);
            }
            Midpoint(fd);
            float flat[3] = {fd.m_Dir[0], 0.0f, fd.m_Dir[2]};
            TurnY(flat, -fd.m_Angle, flat);
            Unit(flat, flat);
            // Stores the direction from the midpoint to the camera. At an angle of 0 it points
            // back past A, so the camera looks along the line towards B. Later evaluations reuse
            // it, so the view keeps its heading while the ball moves and only the midpoint and
            // distance change.
            Set(sc->m_Position, -flat[0], -flat[1], -flat[2]);
            sc->m_Position[3] = fd.m_Half;
        } else {
            Midpoint(fd);
        }
        float d[3], p[4], x[3];
        Copy3(sc->m_Position, d);
        AddScaled(fd.m_Mid, d, FramingDistance(fd, d), p);
        p[1] = DynamicCam_Get2PointHeight(fd, lookAt, prevPos);
        p[3] = pos[3];
        Sub(p, fd.m_Mid, x);
        Unit(x, x);
        // The height replaced just above changed the line of sight, so a second framing distance
        // is taken along the tilted line.
        AddScaled(fd.m_Mid, x, FramingDistance(fd, x), p);
        DynamicCam_ApplyMinMaxHeight(p, link, player, s, p);
        Copy3(p, pos);
        return;
    }

    Midpoint(fd);
    const float flat[3] = {fd.m_Dir[0], 0.0f, fd.m_Dir[2]};
    // Only the direction is flattened; m_Half keeps the full length in space. For A (0, 0, 0) and
    // B (6, 8, 0) the half-length is 5 and the midpoint (3, 4, 0), so P0 becomes (-2, 4, 0) and
    // not A.
    Unit(flat, fd.m_Dir);
    AddScaled(fd.m_Mid, fd.m_Dir, -fd.m_Half, fd.m_P0);
    AddScaled(fd.m_Mid, fd.m_Dir, fd.m_Half, fd.m_P1);
    DynamicCam_FindIdeal2PointFramingPosition(fd, pos, lookAt, prevPos);

    if (!DynamicCam_IsFresh(s, link) && prevPos) {
        // A lag per evaluation that grows with the distance to go.
        float d[3], u[3];
        Sub(pos, prevPos, d);
        const float e = Unit(d, u);
        const float rate = sc->m_Value70;
        const float ld = T().m_TwoPointLagDistance;
        // With a rate of 0.1 and a lag distance of 10, a gap of 10 gives a step of 0.2 * 10 = 2. A
        // gap of 40 would give 68, so the step is cut to 40 and the camera lands on its target
        // without overshooting.
        const float step = std::min((rate + rate * e * e / (ld * ld)) * e, e);
        AddScaled(prevPos, u, step, pos);
    }
}

// Runs the script's tracker, then the height rule, then the dead zone of tracker 3. A false result
// means the tracker found no position, and the later steps are skipped. A tracker number without a
// case only gets the height rule.
bool DynamicCam_ProcessScript(CameraChainLink* link, PlayerNumber_t player, CameraScriptSettings_t* s, float* pos,
                              float dt, float* lookAt, float* prevPos) {
    const CameraScript_t* sc = CamScript_Script(s, link);
    if (!sc || !pos) return true;
    float old[4];
    Copy4(pos, old);
    // Kept by value because a tracker may replace the script's working copy; the dead zone below
    // fetches the script again for the same reason.
    const uint8_t tracker = sc->m_PosTracking;
    bool ok = true;
    switch (tracker) {
        case 0:
        case 1:
            ok = DynamicCam_TrackPercent(link, player, s, pos, lookAt, prevPos);
            break;
        case 2:
        case 3:
        case 4:
        case 8:
            ok = DynamicCam_TrackOffset(link, player, s, pos, lookAt, prevPos);
            break;
        case 5:
        case 6:
            DynamicCam_TrackBallVelocityLag(link, player, s, pos, dt, lookAt, prevPos);
            break;
        case 7:
            DynamicCam_TrackBallVelocityTight(link, player, s, pos, lookAt, prevPos);
            break;
        case 9:
            DynamicCam_GetLocation(CameraTracking_e(sc->m_StartTracking), player, pos, s, link, lookAt, prevPos);
            break;
        case 10:
            DynamicCam_Track2Point(link, player, s, pos, lookAt, prevPos, dt);
            break;
        default:
            break;
    }
    if (!ok) return false;
    DynamicCam_ApplyMinMaxHeight(pos, link, player, s, old);
    // A script that has just begun has no earlier position of its own to trail behind, so it goes
    // straight to its place.
    const bool skipDeadZone = DynamicCam_IsFresh(s, link) || (s && link == s->m_pNextLink && s->m_Time <= 0.0f);
    if (tracker == 3 && !skipDeadZone) {
        // Inside the dead zone the camera creeps with the fourth power of the distance; outside it, it
        // stays the dead-zone distance behind. A zero tracking distance has no dead zone.
        const float o = 0.5f * std::fabs(CamScript_Script(s, link)->m_TrackDist);
        if (o > 0.0f) {
            float d[3], u[3];
            Sub(pos, old, d);
            const float e = Unit(d, u);
            float step;
            if (e > o) {
                // With a tracking distance of 10, o is 5: a target 8 away moves the camera by 3
                // and leaves it 5 behind.
                step = e - o;
            } else {
                const float q = e * (1.0f - (o - e) / o);
                step = q * q;
            }
            AddScaled(old, u, step, pos);
        }
    }
    return true;
}
