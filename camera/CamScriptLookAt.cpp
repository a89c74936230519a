// Where the camera of one chain link looks: a point on the golfer, the ball, its landing, the cup, the
// tee, the aim target, a point of the script, or a point framed between two tracked positions. Many kinds
// come in pairs, one fixed and one that follows its target with lag; the shoulder shake rides on top.
#include <cmath>

#include "camera/CamGolfer.h"
#include "camera/CamPlacement.h"
#include "camera/CamVec.h"
#include "camera/CameraScript.h"
#include "camera/CameraTuning.h"
#include "camera/CameraWorld.h"
#include "game/GameFlowNeighbours.h"
#include "game/GamePlayer.h"
#include "golferstate/GolferState.h"
#include "hud/GameEffects.h"

using namespace camvec;

namespace {

// Picks the look-at point by the script's m_LookTracking: a kind works out a goal, adds the look
// offsets if it uses them, then copies the goal to lookAt or hands it to a lag routine. lookAt is
// both input and output, so each link needs its own point, kept from frame to frame. It comes in
// with the last frame's shake on it, which is taken off before the work and replaced by a new one
// at the end. A link that was just cut to is placed on its goal without lag.
constexpr float kLookDownSlope = -0.2f;

const CameraTuningVars_t& T() {
    return CameraTuning_Get();
}

PhysicsBall_t* Ball(PlayerNumber_t player) {
    return player >= 0 && player < 4 ? &GetGamePlayerCoreShotInfo(player)->ball : nullptr;
}

void BallPosition(PlayerNumber_t player, float* out) {
    CamWorld_BallPosition(player, out);
}

// The ground point under the ball (its position lowered by its altitude).
void GroundUnderBall(PlayerNumber_t player, float* out) {
    BallPosition(player, out);
    if (const PhysicsBall_t* ball = Ball(player)) out[1] -= ball->altitude;
}

// A body point of the golfer by look-at kind; the address position when the golfer has no skeleton.
void BodyPoint(uint8_t kind, PlayerNumber_t player, CameraScriptSettings_t* s, CameraChainLink* link, float* out) {
    // Written first as the fallback that stays in out when the hip bone is not found.
    CamWorld_AddressPosition(player, out);
    const CameraTracking_e track = kind <= 3 ? CAMTRACK_FEET : kind <= 5 ? CAMTRACK_ROOT : CAMTRACK_HEAD;
    if (track == CAMTRACK_ROOT) {
        // Kinds 4 and 5 look at the hips.
        float m[4][3];
        if (CamGolfer_Bone(player, CAMBONE_HIPS, m)) Copy3(m[3], out);
        return;
    }
    DynamicCam_GetLocation(track, player, out, s, link, nullptr, nullptr);
}

// The point on the segment from A towards B that frames both: the midpoint when they are equally far
// from the camera, nearer the nearer end otherwise. With the camera on both points it is A.
void TwoPointTarget(const float* a, const float* b, const float* cam, float* out) {
    const float l = Dist(a, b), da = Dist(a, cam), db = Dist(b, cam);
    Copy4(a, out);
    const float sum = da + db;
    if (!(sum > 0.0f) || l == 0.0f) return;
    // The share of the segment, measured from A, is 2 * da * db / (da + db)^2: equal distances
    // give 0.5, and distances 10 and 30 give 600 / 1600 = 0.375, whichever end is nearer. It does
    // not exceed a half.
    const float along = l * 2.0f * da * db / (sum * sum);
    float d[3];
    Sub(b, a, d);
    Unit(d, d);
    AddScaled(a, d, along, out);
}

}  // namespace

// Tells whether this link appears by a cut in this frame, so that its look-at point must be placed
// and not lagged. With no next link the answer is yes for whatever link is passed, and with a next
// link that follows in the chain it is yes for both of them. In an unchained pair the current link
// gets no, and the next one gets yes only if its position source differs.
bool CamScript_LinkJustCutTo(const CameraScriptSettings_t* s, const CameraChainLink* link) {
    if (!s || s->m_Time != 0.0f || s->m_bInterpolating) return false;
    const CameraChainLink* c = s->m_pCurLink;
    const CameraChainLink* n = s->m_pNextLink;
    if (!n) return true;
    const bool chained = c && c->m_pNext == n;
    if (!(chained || c != link)) return false;
    if (n != link || chained) return true;
    const CameraScript_t* cs = c ? c->m_pScript : nullptr;
    const CameraScript_t* ns = n->m_pScript;
    return cs && ns && cs->m_PosTracking != ns->m_PosTracking;
}

void CamScript_GetLookAtPoint(CameraChainLink* link, PlayerNumber_t player, float* lookAt, float* camPos,
                              CameraScriptSettings_t* s, float dt, float* prevPos) {
    CameraScript_t* sc = CamScript_Script(s, link);
    if (!sc || !lookAt || !camPos || !s) return;
    const CameraTuningVars_t& t = T();
    const bool cut = CamScript_LinkJustCutTo(s, link);
    const bool fe = CamWorld_FrontEnd();
    float shake[4];
    if (!cut) {
        // The last frame added its shake at m_ChainTime, which the runner then kept as
        // m_PrevChainTime. The cosine shakes depend only on the script and that time, so they come
        // off exactly and the lag below works on the steady point.
        CameraScript_CalculateShoulderShake(sc, s->m_PrevChainTime, sc->m_Value54, shake);
        Sub(lookAt, shake, lookAt);
    }
    float p[4];
    Copy4(lookAt, p);
    const uint8_t kind = sc->m_LookTracking;
    switch (kind) {
        case 0:
            if (fe) {
                CamWorld_AddressPosition(player, camPos);
            } else if (GOLFERSTATE_GetCurrentState(player) == GSTATE_REMOVE_BALL) {
                CamWorld_CupPosition(lookAt);
            } else if (cut) {
                DynamicCam_GetSmoothBallLocation(s, sc, player, p, 0);
                if (s->m_bFairwayCam) {
                    const float l = HDist(camPos, p);
                    // With the camera at height 10 and the ball 100 away, the point goes no lower
                    // than 10 - 20 = -10. Within the look-down distance there is no limit here.
                    if (l > t.m_LookDownDistance && (p[1] - camPos[1]) / l < kLookDownSlope)
                        p[1] = camPos[1] + kLookDownSlope * l;
                }
                float ball[4];
                // Kept before the height pull and the offsets go on, because the fairway camera
                // holds this point in view and not the shifted one.
                Copy4(p, ball);
                const float excess = p[1] - s->m_GroundHeight - sc->m_MaxHeight;
                if (excess > 0.0f) p[1] -= t.m_LookHeightPull * excess * CamWorld_RenderFovFactor();
                CamScript_ApplyLookOffsets(sc, player, camPos, p, false);
                Copy4(p, lookAt);
                s->m_LookAngle = t.m_LookKeepAngle;
                float keep[4];
                if (s->m_bFairwayCam) Copy4(ball, keep);
                else BallPosition(player, keep);
                CameraScript_KeepPointInView(player, camPos, lookAt, keep, s, t.m_LookKeepAngle);
            } else {
                CameraScript_LagBallFlight(player, lookAt, camPos, sc, s, dt, prevPos);
            }
            break;
        case 1:
            CamWorld_AddressPosition(player, p);
            CamScript_ApplyLookOffsets(sc, player, camPos, p, true);
            Copy4(p, lookAt);
            break;
        case 2:
        case 4:
        case 6:
            BodyPoint(kind, player, s, link, p);
            CamScript_ApplyLookOffsets(sc, player, camPos, p, true);
            Copy4(p, lookAt);
            break;
        case 3:
        case 5:
        case 7:
            BodyPoint(kind, player, s, link, p);
            if (cut) {
                CamScript_ApplyLookOffsets(sc, player, camPos, p, true);
                Copy4(p, lookAt);
            } else {
                // The target goes in without look offsets, since the lag routine adds them itself;
                // adding them here too would double the shift.
                CameraScript_LagTargetPoint(player, lookAt, camPos, p, dt, sc, s, t.m_LookLagBone);
            }
            break;
        case 9:
            if (cut || s->m_pNextLink) {
                CamWorld_TargetPoint(player, p);
                CamScript_ApplyLookOffsets(sc, player, camPos, p, false);
                Copy4(p, lookAt);
            } else {
                // For this kind m_Value70 is a lag in frames, whereas CameraScript_LagTargetPoint
                // uses it as a share per frame: a larger value here means a slower turn.
                CameraScript_LagAimMarker(player, lookAt, camPos, sc, sc->m_Value70, 1, 0, 0.0f, sc->m_Value74);
            }
            break;
        case 10:
        case 11:
            if (fe) {
                CamWorld_AddressPosition(player, camPos);
            } else {
                if (kind == 10) CamWorld_CupPosition(p);
                else CamWorld_TeePosition(player, p);
                CamScript_ApplyLookOffsets(sc, player, camPos, p, false);
                Copy4(p, lookAt);
            }
            break;
        case 13:
            if (fe) {
                CamWorld_AddressPosition(player, camPos);
            } else if (cut) {
                GroundUnderBall(player, p);
                CamScript_ApplyLookOffsets(sc, player, camPos, p, false);
                Copy4(p, lookAt);
            } else if (GameEffects_BallUpdatesThisFrame(player) != 0) {
                GroundUnderBall(player, p);
                CamScript_ApplyLookOffsets(sc, player, camPos, p, false);
                // Horizontally the point goes to the spot under the ball at once. Only the height
                // lags, by the share m_LookHeightLag per frame, so uneven ground does not jerk the
                // view.
                lookAt[0] = p[0];
                lookAt[2] = p[2];
                lookAt[1] += t.m_LookHeightLag * (p[1] - lookAt[1]);
                float keep[4];
                Copy4(lookAt, keep);
                CameraScript_KeepPointInView(player, camPos, lookAt, keep, s, t.m_LookKeepAngle);
            }
            break;
        case 14:
            DynamicCam_GetSmoothBallLocation(s, sc, player, p, 0);
            // Level with the camera before the offsets go on, so m_LookParam2 sets the height of
            // the point over the camera.
            p[1] = camPos[1];
            CamScript_ApplyLookOffsets(sc, player, camPos, p, false);
            Copy4(p, lookAt);
            break;
        case 15:
            BallPosition(player, lookAt);
            break;
        case 22:
        case 24:
            // A link filled by CameraScript_RecordCurrentCam uses kind 24 with zero offsets, so
            // its stored point comes back as it was.
            Copy4(sc->m_LookAt, p);
            CamScript_ApplyLookOffsets(sc, player, camPos, p, false);
            Copy4(p, lookAt);
            break;
        case 23: {
            if (fe) {
                CamWorld_AddressPosition(player, camPos);
                break;
            }
            const PhysicsBall_t* ball = Ball(player);
            float b[4];
            BallPosition(player, b);
            Copy4(b, p);
            if (ball) {
                // The look parameters act here as lead times: 0.5 with a velocity of 20 puts the
                // goal 10 ahead of the ball.
                p[0] += sc->m_LookParam * ball->velocity[0];
                p[1] += sc->m_LookParam2 * ball->velocity[1];
                p[2] += sc->m_LookParam * ball->velocity[2];
            }
            if (cut) Copy4(p, lookAt);
            else CameraScript_LagTargetPoint(player, lookAt, camPos, p, dt, sc, s, t.m_LookKeepAngle);
            // The goal runs ahead of the ball, so the ball itself is the point that must stay in
            // view.
            CameraScript_KeepPointInView(player, camPos, lookAt, b, s, t.m_LookKeepAngle);
            break;
        }
        case 26:
        case 27: {
            float a[4], b[4];
            CamWorld_AddressPosition(player, a);
            CamWorld_AddressPosition(player, b);
            const uint8_t ka = kind == 26 ? sc->m_StartTracking : uint8_t(CAMTRACK_BALL);
            const uint8_t kb = kind == 26 ? sc->m_EndTracking : uint8_t(CAMTRACK_CUP);
            DynamicCam_GetLocation(CameraTracking_e(ka), player, a, s, link, lookAt, prevPos);
            DynamicCam_GetLocation(CameraTracking_e(kb), player, b, s, link, lookAt, prevPos);
            // Fetched again: for a link that is neither current nor next, CamScript_Script returns
            // one shared static copy, which a call for another such link overwrites.
            sc = CamScript_Script(s, link);
            TwoPointTarget(a, b, camPos, p);
            // The ball and cup framing takes no look offsets and no lag; the ball is held in view
            // instead.
            if (kind == 27) {
                Copy4(p, lookAt);
                float ball[4];
                BallPosition(player, ball);
                CameraScript_KeepPointInView(player, camPos, lookAt, ball, s, t.m_LookKeepAngle);
            } else if (cut) {
                CamScript_ApplyLookOffsets(sc, player, camPos, p, true);
                Copy4(p, lookAt);
            } else {
                CameraScript_LagTargetPoint(player, lookAt, camPos, p, dt, sc, s, t.m_LookKeepAngle);
            }
            break;
        }
        default:
            break;  // the point stays; only the shake is renewed
    }
    // m_ChainTime is still this frame's value, as the runner moves it on only after the look-at
    // points are done.
    CameraScript_CalculateShoulderShake(sc, s->m_ChainTime, sc->m_Value54, shake);
    Add(lookAt, shake, lookAt);
}
