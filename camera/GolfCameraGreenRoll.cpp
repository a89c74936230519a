// The green-roll camera, which rides a putt's path, simulated in full when the putt is struck and stored
// point by point in the director record, slightly above and behind the ball and looking ahead along it;
// and the place-ball camera, which hangs behind a drop target at a fixed distance and eases its height
// over the ground as the target slides.
#include <algorithm>
#include <cmath>

#include "camera/CamPlacement.h"
#include "camera/CameraController.h"
#include "camera/CameraScript.h"
#include "camera/CameraTuning.h"
#include "camera/CameraWorld.h"
#include "camera/GolfCamera.h"
#include "golferstate/BreakLine.h"
#include "platform/base/Diag.h"
#include "course/TerrainGameData.h"
#include "game/GamePlayer.h"
#include "graphics/Camera.h"
#include "graphics/ViewController.h"
#include "shot/PlaceBall.h"

namespace {

constexpr float kGreenRollFov = 0.5235988f;  // 30 degrees
constexpr float kTan30 = 0.57735026f;
// The simulation may run a hundred times longer than the stored path has room for, so a long roll
// still reaches its end although its later points are dropped.
constexpr int32_t kMaxPreviewSteps = 100 * MAX_SHOT_FRAMES;
constexpr float kCupReach = 0.001f;
constexpr float kBesideCup = 0.2f;
constexpr int32_t kMaxLookAhead = 48;
constexpr int32_t kPauseSteps = 12;
constexpr float kSlowSinkOffset = 1.5f;
// Floor for the drop rate: a rate that decayed to zero would leave the camera hanging above the
// path instead of settling down to it.
constexpr float kLeastSinkRate = 0.005f;
// A ground height below this value means that no ground was found, and the code then falls back to
// another height.
constexpr float kNoGround = -60000.0f;
constexpr float kPlaceBallReach = 9.3969f;   // 10 yards at 20 degrees: level part
constexpr float kPlaceBallHeight = 3.4202f;  // and height
constexpr float kPlaceBallCreep = 0.1f;
constexpr float kPlaceBallLookDrop = 5.0f;

float HDist(const float* a, const float* b) {
    const float dx = a[0] - b[0], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dz * dz);
}

// The level unit direction from a to b; zero when they stand on one spot.
void HDir(const float* a, const float* b, float* out) {
    out[0] = b[0] - a[0];
    out[1] = 0.0f;
    out[2] = b[2] - a[2];
    const float len = std::sqrt(out[0] * out[0] + out[2] * out[2]);
    if (len > 0.0f) {
        out[0] /= len;
        out[2] /= len;
    }
}

bool TerrainLoaded() {
    return Ter_gTerrainGameDataMgr.GetTGD() != nullptr;
}

// Clears the point before the lookup, because the callers here ignore the returned flag and go on
// to measure distances from whatever the array holds.
float Cup(float* cup) {
    cup[0] = cup[1] = cup[2] = cup[3] = 0.0f;
    return CamWorld_CupPosition(cup) ? 1.0f : 0.0f;
}

}  // namespace

// Needs a player from 0 to 3. The whole putt is simulated within this one call, so the Process and
// Done functions can walk a finished array by index. The state left behind is 2, which
// GolfCamera_GreenRollInitialPause answers with true.
void GolfCamera_InitGreenRollCamera(CameraController_t* cc, PlayerNumber_t player) {
    GolfCamManager_t* mgr = gGolfCamManager;
    if (!cc || !mgr || !TerrainLoaded() || player < 0 || player > 3) return;
    CameraScriptSettings_t& s = cc->m_Settings;
    s.m_pCurLink = s.m_pNextLink = nullptr;
    s.m_Time = 0.0f;
    const int32_t view = CamWorld_PlayerMainView(player);
    if (RC_SRenderCtx* ctx = ViewController_GetRenderContext(view)) {
        if (CA_SCamera* camera = ctx->spCamera) {
            camera->fFieldOfView = kGreenRollFov;
            // The zoom factor is the tangent of half the angle over the tangent of 30 degrees, so
            // it has to change together with the field of view: tan 15 degrees, 0.268, over 0.577
            // gives about 0.46.
            camera->fZoomFactor = std::tan(0.5f * kGreenRollFov) / kTan30;
        }
    }
    GolfCamGreenRoll_t& g = mgr->m_GreenRoll;
    g.m_GreenRollCounter = g.m_GreenRollIndex = g.m_GreenRollFrameCount = 0;
    g.m_GreenRollState = 0;
    const float* ball = GetGamePlayerCoreShotInfo(player)->ball.position;
    if (cc->m_LookAt[1] > ball[1]) cc->m_LookAt[1] = ball[1];

    float cup[4];
    Cup(cup);
    // The break line is reset before the first GreenRollSim call and told the final count after
    // the last one; all three calls must name the same view.
    BreakLine::ResetForGreenRoll(view);
    int32_t steps = 0;
    for (;;) {
        uint8_t finished = 0;
        const PhysicsBall_t* preview = BreakLine::GreenRollSim(view, 0.001f, 1.0f, &finished);
        if (!preview) break;
        if (g.m_GreenRollFrameCount < MAX_SHOT_FRAMES) {
            for (int k = 0; k < 4; ++k) g.m_GreenRollFrames[g.m_GreenRollFrameCount][k] = preview->position[k];
        }
        // The count runs on past the array's capacity and is cut back after the loop, so it must
        // not be used as an index before then.
        ++g.m_GreenRollFrameCount;
        ++steps;
        const float dx = preview->position[0] - cup[0], dy = preview->position[1] - cup[1],
                    dz = preview->position[2] - cup[2];
        // These tests follow the storing, so the resting point itself belongs to the path while
        // there is room. The cup test uses the full distance, height included.
        if (finished || preview->motionState == kBallStopped || preview->motionState == kBallLost ||
            std::sqrt(dx * dx + dy * dy + dz * dz) < kCupReach)
            break;
        // A preview ball that never rests would hang the frame: the roll ends here as at its end.
        if (steps >= kMaxPreviewSteps) {
            Diag_Printf("green-roll camera: the putt's preview ball has not come to rest after %d steps; its path "
                        "ends there\n",
                        steps);
            break;
        }
    }
    // The cap is one below the array size: with room for N points, a roll of N or more steps keeps
    // N - 1, and the count itself stays a valid index.
    if (g.m_GreenRollFrameCount >= MAX_SHOT_FRAMES) g.m_GreenRollFrameCount = MAX_SHOT_FRAMES - 1;
    BreakLine::GreenRollComplete(view, g.m_GreenRollFrameCount);

    const CameraTuningVars_t& t = CameraTuning_Get();
    g.m_GreenRollState = 2;
    g.m_GreenRollLookAhead = t.m_GreenRollLookFrames;
    // With no point stored the path is the ball's position; a short roll looks at its last point.
    if (g.m_GreenRollFrameCount == 0) {
        for (int k = 0; k < 4; ++k) g.m_GreenRollFrames[0][k] = ball[k];
    }
    const int32_t last = std::max(g.m_GreenRollFrameCount - 1, 0);
    const float* p0 = g.m_GreenRollFrames[0];
    // A roll shorter than the look-ahead is clamped to its last point: with 10 points stored and
    // 20 look frames, index 9 is used.
    const float* pn = g.m_GreenRollFrames[std::clamp(t.m_GreenRollLookFrames, 0, last)];
    float back[3];
    // This direction runs from the look-at point back to the start, so adding it moves the camera
    // behind the ball. If both points coincide it is zero and the camera stands straight above the
    // start.
    HDir(pn, p0, back);
    cc->m_Pos[0] = p0[0] + t.m_GreenRollBackDistance * back[0];
    cc->m_Pos[1] = p0[1] + t.m_GreenRollCamHeight;
    cc->m_Pos[2] = p0[2] + t.m_GreenRollBackDistance * back[2];
    // The height of the path is kept apart from the camera's own height, so the Process can follow
    // the slope and sink the offset above it independently.
    g.m_GreenRollHeight = p0[1];
    g.m_GreenRollLookDist = HDist(p0, pn);
    cc->m_LookAt[0] = pn[0];
    cc->m_LookAt[1] = std::min(pn[1], ball[1]);
    cc->m_LookAt[2] = pn[2];
    g.m_GreenRollCounter = 0;
    g.m_GreenRollHeightOffset = t.m_GreenRollCamHeight;
    g.m_GreenRollDropRate = t.m_GreenRollCamDrop;
}

// Runs once per unpaused frame after the Init: it moves along the path, aims, sinks the offset and
// last of all applies the ground clearance. The movement is a distance per call and is not scaled
// by the frame time.
void GolfCamera_ProcessGreenRollCamera(CameraController_t* cc, PlayerNumber_t player) {
    GolfCamManager_t* mgr = gGolfCamManager;
    if (!cc || !mgr || !TerrainLoaded() || gg.pauseWord != 0) return;
    GolfCamGreenRoll_t& g = mgr->m_GreenRoll;
    const CameraTuningVars_t& t = CameraTuning_Get();
    float* pos = cc->m_Pos;
    float prev[4] = {pos[0], pos[1], pos[2], pos[3]};
    // The player's prediction ball is kept rolling, so the game's look-ahead follows the roll the camera
    // watches.
    if (player >= 0 && player < 4)
        if (GamePlayer* gp = GetGamePlayer(player)) gp->predictedBall.motionState = kBallRolling;
    g.m_GreenRollSpeed = 1.0f;
    // The camera starts behind point 0, so the first segment needs its direction from where the
    // camera stands now rather than from the path.
    for (int k = 0; k < 4; ++k) g.m_GreenRollStartPos[k] = pos[k];

    const int32_t count = std::clamp(g.m_GreenRollFrameCount, 0, MAX_SHOT_FRAMES);
    const int32_t last = std::max(count - 1, 0);
    g.m_GreenRollIndex = std::clamp(g.m_GreenRollIndex, 0, last);
    float (*pts)[4] = g.m_GreenRollFrames;
    float cup[4];
    Cup(cup);
    // Close to the cup or at the last point the camera sits exactly on the path. An empty path
    // also lands here, since index 0 is not below -1, and uses the ball position stored by the
    // Init.
    if (HDist(pos, cup) < kBesideCup || g.m_GreenRollIndex >= count - 1) {
        pos[0] = pts[g.m_GreenRollIndex][0];
        pos[2] = pts[g.m_GreenRollIndex][2];
        g.m_GreenRollHeight = pts[g.m_GreenRollIndex][1];
    } else {
        g.m_GreenRollSpeed = std::clamp(g.m_GreenRollSpeed, t.m_GreenRollMinSpeed, t.m_GreenRollMaxSpeed);
        const float step = g.m_GreenRollSpeed * t.m_GreenRollCamStep;
        float travelled = 0.0f;
        float d = HDist(pos, pts[g.m_GreenRollIndex + 1]);
        // Spends one step of travel, possibly across several points. With a step of 0.5 and points
        // 0.3 and 0.4 ahead, the first pass reaches the next point and the second moves the
        // remaining 0.2. Coincident points have distance 0 and merely advance the index, so they
        // cannot stall the loop.
        while (travelled < step) {
            const int32_t i = g.m_GreenRollIndex;
            float dir[3];
            if (d >= step) {
                HDir(i == 0 ? g.m_GreenRollStartPos : pts[i], pts[i + 1], dir);
                pos[0] += step * dir[0];
                pos[2] += step * dir[2];
                // The step also serves as the easing fraction for height: a step of 0.1 closes a
                // tenth of the gap to the next point's height.
                g.m_GreenRollHeight += step * (pts[i + 1][1] - g.m_GreenRollHeight);
                travelled = step;
            } else if (travelled + d <= step) {
                ++g.m_GreenRollIndex;
                travelled += d;
                for (int k = 0; k < 3; ++k) pos[k] = pts[g.m_GreenRollIndex][k];
                g.m_GreenRollHeight = pts[g.m_GreenRollIndex][1];
                // At the last point there is no following one to measure to, so the step is
                // declared spent to leave the loop.
                if (g.m_GreenRollIndex >= last) travelled = step;
                else d = HDist(pts[g.m_GreenRollIndex], pts[g.m_GreenRollIndex + 1]);
            } else {
                HDir(pts[i], pts[i + 1], dir);
                pos[0] += (step - travelled) * dir[0];
                pos[2] += (step - travelled) * dir[2];
                travelled = step;
            }
        }
    }

    const float* from = pts[g.m_GreenRollIndex];
    // The aim is taken from the path point, not from the camera, and stops at the last point.
    // There the direction becomes zero and the previous look-at point is kept.
    const float* to = pts[std::min(g.m_GreenRollIndex + g.m_GreenRollLookAhead, last)];
    float look[3];
    HDir(from, to, look);
    if (look[0] != 0.0f || look[2] != 0.0f) {
        cc->m_LookAt[0] = from[0] + g.m_GreenRollLookDist * look[0];
        cc->m_LookAt[2] = from[2] + g.m_GreenRollLookDist * look[2];
    }

    CameraScriptSettings_t& s = cc->m_Settings;
    CamScript_Fade(&s, gg.frameTime);
    s.m_FadeTime += gg.frameTime;
    s.m_Time += gg.frameTime;

    // Uses the offset before lowering it. Below 1.5 the drop rate itself shrinks, so the descent
    // flattens out: a rate of 0.02 with a decay of 0.001 goes on with 0.019, but not under 0.005.
    pos[1] = g.m_GreenRollHeight + g.m_GreenRollHeightOffset;
    g.m_GreenRollHeightOffset -= g.m_GreenRollDropRate;
    if (g.m_GreenRollHeightOffset < kSlowSinkOffset)
        g.m_GreenRollDropRate = std::max(g.m_GreenRollDropRate - t.m_GreenRollDropDecay, kLeastSinkRate);
    g.m_GreenRollHeightOffset = std::max(g.m_GreenRollHeightOffset, 0.0f);

    if (t.m_bGreenRollGrowLook && g.m_GreenRollLookAhead < kMaxLookAhead) ++g.m_GreenRollLookAhead;
    g.m_GreenRollLookDist += t.m_GreenRollLookGrow;

    // Comes last because the height set above knows only the path; the position from before this
    // frame's move is handed over as well.
    CamScript_KeepAboveGround(player, pos, prev, 1, t.m_GreenRollClearance);
}

void GolfCamera_GreenRollGetCamOrigin(CameraController_t* cc, float* out) {
    if (!cc || !out) return;
    for (int k = 0; k < 3; ++k) out[k] = cc->m_Pos[k];
}

// Repeats the end-of-path test of the Process, so an empty path counts as done at once. The cup
// distance is level, and without a manager only that distance can give true.
bool GolfCamera_GreenRollDone(CameraController_t* cc, float nearDistance) {
    if (!cc) return false;
    float cup[4];
    Cup(cup);
    if (HDist(cc->m_Pos, cup) < nearDistance) return true;
    const GolfCamManager_t* mgr = gGolfCamManager;
    return mgr && mgr->m_GreenRoll.m_GreenRollIndex >= mgr->m_GreenRoll.m_GreenRollFrameCount - 1;
}

// State 2 answers before the fade is looked at, which leaves a running fade alone. In other states
// a fade in progress ends the pause, and any remaining fade state is reset to none.
bool GolfCamera_GreenRollInitialPause(CameraController_t* cc) {
    GolfCamManager_t* mgr = gGolfCamManager;
    if (!cc || !mgr) return false;
    if (mgr->m_GreenRoll.m_GreenRollState == 2) return true;
    const int32_t fade = cc->m_Settings.m_FadeState;
    if (fade == CAMFADE_OUT || fade == CAMFADE_IN || fade == CAMFADE_OUT_DONE) return false;
    cc->m_Settings.m_FadeState = CAMFADE_NONE;
    return mgr->m_GreenRoll.m_GreenRollCounter < kPauseSteps;
}

void GolfCamera_ProcessPlaceBallCamera(CameraController_t* cc, PlayerNumber_t player) {
    if (!cc || !TerrainLoaded() || player < 0 || player > 3) return;
    CameraScriptSettings_t& s = cc->m_Settings;
    const CameraTuningVars_t& tuning = CameraTuning_Get();
    float* pos = cc->m_Pos;
    float prev[4] = {pos[0], pos[1], pos[2], pos[3]};
    const float dt = gg.frameTime;
    if (gg.pauseWord == 0) {
        CamScript_Fade(&s, dt);
        s.m_FadeTime += dt;
    }
    // Leaves before m_ModeCount1 is set, so a first frame of zero length does not use up the
    // unsmoothed placement below.
    if (dt == 0.0f) return;

    float target[4];
    GetGamePlayer(player)->GetBPTargetPosition(target);
    const float a = GetGamePlayer(player)->placeHeading;
    // Heading 0 puts the camera 9.3969 along positive z from the target, at the target's x; the
    // heading swings it round that circle.
    pos[0] = target[0] - kPlaceBallReach * std::sin(a);
    pos[2] = target[2] + kPlaceBallReach * std::cos(a);
    float g = CamScript_GuessBestPlayableHeight(pos, nullptr);
    if (g < kNoGround) g = target[1];

    // The first frame takes its heights directly, as there is nothing yet to ease from; later
    // frames ease towards theirs.
    const bool first = s.m_ModeCount1 == 0;
    // A reference into the settings: what is assigned below persists, and the next frame's height
    // starts from it.
    float& ground = s.m_GroundHeight;
    if (first) {
        ground = g;
    } else if (GetGamePlayer(player)->validDrop) {
        // A valid drop takes the higher of target and camera ground, so with 10 and 12 the result
        // is 12; a stored height already equal to the target's is left as it is.
        if (ground != target[1]) ground = std::max(target[1], g);
    } else {
        float tee[4] = {}, cup[4] = {};
        CamWorld_TeePosition(player, tee);
        Cup(cup);
        // Without a valid drop the height creeps by 0.1 per frame or falls back to the ground
        // under the camera. Stored 5, target 8, tee 6 and ground 4 give 5.1. When neither
        // condition holds, the stored height stays.
        if (ground < target[1] && (ground < tee[1] + kPlaceBallCreep || ground < cup[1] + kPlaceBallCreep))
            ground = ground > g ? ground + kPlaceBallCreep : g;
        else if (ground >= target[1] && (ground > tee[1] - kPlaceBallCreep || ground > cup[1] - kPlaceBallCreep))
            ground = ground > g ? ground - kPlaceBallCreep : g;
    }
    const float G = ground < kNoGround ? 0.0f : ground;

    const float wanted = kPlaceBallHeight + G;
    if (first) {
        pos[1] = wanted;
    } else {
        const float above[4] = {pos[0], wanted, pos[2], 0.0f};
        float hit[4];
        // If the ground check between the wanted and the present height reports a hit, the camera
        // jumps up, because easing would leave it below the surface for some frames. Otherwise a
        // smoothing of 0.9 closes a tenth of the gap: from 10 towards 14 gives 10.4.
        if (wanted > pos[1] &&
            Ter_CheckForGroundCollision(Ter_gTerrainGameDataMgr.GetTGD(), above, pos, hit, nullptr, nullptr, nullptr))
            pos[1] = wanted;
        else
            pos[1] += (1.0f - tuning.m_PlaceBallSmoothing) * (wanted - pos[1]);
        float height = 0.0f;
        CamScript_KeepAboveGround(player, pos, prev, 1, 0.2f + tuning.m_GroundClearance, nullptr, &height);
    }

    const float lookHeight = target[1] < kNoGround ? 0.0f : target[1];
    cc->m_LookAt[0] = target[0];
    cc->m_LookAt[2] = target[2];
    if (first) {
        cc->m_LookAt[1] = lookHeight;
    } else {
        cc->m_LookAt[1] += (1.0f - tuning.m_PlaceBallSmoothing) * (lookHeight - cc->m_LookAt[1]);
        // Limits how far the view can tip down: with the camera at height 12, the look-at point is
        // held at 7 or above.
        cc->m_LookAt[1] = std::max(cc->m_LookAt[1], pos[1] - kPlaceBallLookDrop);
    }
    s.m_ModeCount1 = 1;
}
