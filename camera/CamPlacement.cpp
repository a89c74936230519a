// The placement rules of the golf cameras: ground clearance with a sweep along the camera's path, the
// best playable height at a point, the fairway camera and the put-back onto the course, the
// out-of-bounds rule, the occlusion trial, the default-swing-camera and look-back tests, and the rule
// that keeps a point inside the picture.
#include "camera/CamPlacement.h"

#include <algorithm>
#include <cmath>

#include "anim/SKALib.h"
#include "camera/CamVec.h"
#include "camera/CameraScript.h"
#include "camera/CameraTuning.h"
#include "camera/CameraWorld.h"
#include "camera/GolfCamera.h"
#include "character/Character.h"
#include "core/UNetwork.h"
#include "course/TerrainGameData.h"
#include "game/CourseTable.h"
#include "game/GameFlowNeighbours.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "graphics/Camera.h"
#include "graphics/RenderCtx.h"
#include "graphics/ViewController.h"
#include "hud/GameEffects.h"
#include "shot/MaterialTypes.h"
#include "shot/PlaceBall.h"
#include "shot/Physics.h"

using namespace camvec;

namespace {

constexpr float kBigHeight = 10000000.0f;
// Lies far below real ground, so the first alternative found replaces it.
constexpr float kNoAlternative = -100000000.0f;
// Surfaces with an upward normal at or below this are walls or overhangs for the sweep.
constexpr float kWallNormalY = 0.17f;
constexpr float kWallClimbStep = 0.1f;
constexpr float kZoziLowestGround = -51.0f;
constexpr float kZoziFairwayPos[4] = {1.894f, 21.355f, 192.214f, 1.0f};
constexpr float kBeyondCup = 3.0f;
constexpr float kNearCup = 2.0f;
constexpr float kTan30 = 0.5773503f;

const CameraTuningVars_t& T() {
    return CameraTuning_Get();
}

TGD_TerrainInfo* Terrain() {
    return Ter_gTerrainGameDataMgr.GetTGD();
}

PhysicsBall_t* Ball(PlayerNumber_t player) {
    return player >= 0 && player < 4 ? &GetGamePlayerCoreShotInfo(player)->ball : nullptr;
}

int32_t Layers(const float* pos, TGD_MaterialInfo** materials, float* heights) {
    return Ter_GetTerrainLayers(Terrain(), pos, materials, heights, kCamMaxTerrainLayers);
}

}  // namespace

// The lowest layer at or above y, or kCamNoGround when there is none. Layers at 2, 5 and 9 with y
// at 4 give 5. A layer exactly at y counts.
float CamScript_GetCoveringHeight(float* heights, float y, uint32_t count) {
    float best = kBigHeight;
    bool taken = false;
    for (uint32_t i = 0; i < count; ++i)
        if (heights[i] <= best && heights[i] >= y) {
            best = heights[i];
            taken = true;
        }
    return taken ? best : kCamNoGround;
}

// The counterpart downwards, giving the highest layer at or below y. Layers at 2, 5 and 9 with y
// at 4 give 2.
float CamScript_GetSupportingHeight(float* heights, float y, uint32_t count) {
    float best = -kBigHeight;
    bool taken = false;
    for (uint32_t i = 0; i < count; ++i)
        if (heights[i] >= best && heights[i] <= y) {
            best = heights[i];
            taken = true;
        }
    return taken ? best : kCamNoGround;
}

bool CamScript_IsPlayableMaterial(const TGD_MaterialInfo* material) {
    if (!material) return false;
    const uint32_t lie = material->uiLieID;
    // The first test takes in every lie number from tee box to path, so it depends on the order of
    // those constants.
    return (lie >= kMatClassTeebox && lie <= kMatClassPath) || lie == kMatClassHeavyRough || lie == kMatClassCup ||
           lie == kMatClassCupBevel;
}

// The result does not say whether the camera moved; `raised` does. True means that the sweep met
// ground or that there are no layers at pos at all, in which case groundFound is 0 and
// groundHeight is left unwritten.
bool CamScript_KeepAboveGround(PlayerNumber_t, float* pos, float* from, unsigned char sweep, float clearance,
                               unsigned char* groundFound, float* groundHeight, unsigned char* raised) {
    if (raised) *raised = 0;
    TGD_TerrainInfo* tgd = Terrain();
    if (!tgd || !pos) return false;
    float heights[kCamMaxTerrainLayers];
    const int32_t n = Layers(pos, nullptr, heights);
    if (n <= 0) {
        if (groundFound) *groundFound = 0;
        return true;
    }
    if (groundFound) *groundFound = 1;
    const uint32_t count = uint32_t(n);
    bool result = false;
    float h;
    float hit[4] = {}, normal[4] = {};
    // A hit means the path has passed through ground, so pos[1] may lie on the wrong side of it.
    // The height of the hit then picks the layer, out of those stacked at pos.
    if (sweep && from && Ter_CheckForGroundCollision(tgd, from, pos, hit, normal, nullptr, nullptr)) {
        result = true;
        if (normal[1] > kWallNormalY) {
            // Starts just under the hit, so that rounding does not make the search pass over the
            // surface that was struck.
            const float y = hit[1] - 0.001f;
            h = CamScript_GetCoveringHeight(heights, y, count);
            if (h < kCamNoGroundBelow) h = CamScript_GetSupportingHeight(heights, y, count);
        } else {
            // A wall or overhang: climb to the top of the highest surface stacked over the hit point.
            float y = hit[1];
            bool found = false;
            h = kCamNoGround;
            for (;;) {
                // The step is needed because a layer exactly at y counts as covering it, and the
                // search would return the same one forever. With the hit at 3 and layers at 4 and
                // 6, the tries from 3.1 and 4.1 find 4 and 6, the one from 6.1 finds nothing, and
                // h is 6.
                const float next = y + kWallClimbStep;
                if (!(next > y)) break;  // a height so large that the step no longer counts
                y = next;
                const float c = CamScript_GetCoveringHeight(heights, y, count);
                if (c < kCamNoGroundBelow) break;
                h = c;
                y = c;
                found = true;
            }
            if (!found) h = CamScript_GetSupportingHeight(heights, y, count);
        }
    } else {
        // Normally the ground is the layer beneath the camera. When every layer is above it, the
        // camera is under the ground, and the lowest of them is used to lift it out.
        h = CamScript_GetSupportingHeight(heights, pos[1], count);
        if (h < kCamNoGroundBelow) h = CamScript_GetCoveringHeight(heights, pos[1], count);
    }
    if (CamWorld_IsZoziHole()) h = std::max(h, kZoziLowestGround);
    // Only raises, never lowers. With pos[1] at 10, ground at 9.5 and a clearance of 2, the gap of
    // 0.5 is too small and pos[1] becomes 11.5. A camera below h has a negative gap and is lifted
    // too.
    if (h >= kCamNoGroundBelow && pos[1] - h < clearance) {
        pos[1] = h + clearance;
        if (raised) *raised = 1;
    }
    if (groundHeight) *groundHeight = h;
    return result;
}

// Picks the highest playable layer that lies in the open with enough headroom, and otherwise the
// top of a solid body. A single layer is returned whatever its material. Without terrain the
// result is 0, and without layers it is kCamNoGround; neither case writes `material`.
float CamScript_GuessBestPlayableHeight(float* pos, TGD_MaterialInfo** material) {
    if (!Terrain()) return 0.0f;
    float heights[kCamMaxTerrainLayers];
    TGD_MaterialInfo* mats[kCamMaxTerrainLayers] = {};
    const int32_t n = Layers(pos, mats, heights);
    if (n <= 0) return kCamNoGround;
    int32_t result = 0;
    if (n > 1) {
        for (int32_t i = 1; i < n; ++i)
            if (heights[i] > heights[result]) result = i;
        const float headroom = T().m_PlayableHeadroom;
        float above = kBigHeight;
        bool inside = false;
        int32_t alternative = -1;
        float altHeight = kNoAlternative;
        // Starts above the highest layer so that the walk takes that one first. Later the ceiling
        // is the layer just visited, and the strict comparison below moves on to a lower one.
        float ceiling = heights[result] + headroom + 0.1f;
        int32_t layer = result;
        // Walk down through the layers; each non-playable layer is a boundary of a solid body.
        for (int32_t step = 0; step < n; ++step) {
            int32_t next = -1;
            for (int32_t i = 0; i < n; ++i)
                if (heights[i] < ceiling && (next < 0 || heights[i] > heights[next])) next = i;
            if (next >= 0) layer = next;
            const float h = heights[layer];
            // For the top layer `above` is still the huge start value, so it has headroom whatever
            // the tuning says.
            const float gap = above - h;
            // Take a headroom of 2 and a bridge with non-playable faces at 10 and 8 over grass at
            // 3. The 10 enters the body and becomes the fallback, the 8 leaves it, and the grass
            // has a gap of 5, so it wins. Grass at 7 would have a gap of only 1, and the result
            // would stay 10.
            if (CamScript_IsPlayableMaterial(mats[layer])) {
                if (!inside && gap > headroom) {
                    result = layer;
                    break;
                }
                if (inside && gap > headroom && h > altHeight) {
                    alternative = layer;
                    altHeight = h;
                }
            } else if (inside) {
                inside = false;
            } else {
                // The top of the body becomes the fallback result. An alternative noted earlier
                // belongs to the body above and is dropped.
                inside = true;
                result = layer;
                alternative = -1;
                altHeight = kNoAlternative;
            }
            above = h;
            ceiling = h;
        }
        // The break above happens only outside a body, so an open layer already chosen is not
        // replaced here.
        if (CamWorld_IsZoziHole() && inside && alternative >= 0) result = alternative;
    }
    if (material) *material = mats[result];
    return heights[result];
}

// Narrows the field of view by one step per call, not by elapsed time, down to the tuned minimum.
// After the delay it may also cut the camera to a place above the cup.
void CamScript_UpdateFairwayCam(CameraScriptSettings_t* s, float* pos, float* lookAt, PlayerNumber_t player) {
    if (!s) return;
    const CameraTuningVars_t& t = T();
    CameraScript_t* sc = CamScript_Script(s, s->m_pCurLink);
    if (sc && sc->m_FovStart > t.m_FairwayCamMinFov) {
        sc->m_FovStart -= t.m_FairwayCamZoomStep;
        sc->m_FovEnd = sc->m_FovStart;
    }
    const PhysicsBall_t* ball = Ball(player);
    if (!(s->m_Time > t.m_FairwayCamDelay) || !CamWorld_TerrainLoaded() || !ball || !sc) return;
    const float f = sc->m_FovStart;
    float g[4], u[3], v[3];
    CamWorld_CupPosition(g);
    const float d = HDist(pos, g);
    HDir(ball->position, pos, u);
    const float vel[3] = {ball->velocity[0], 0.0f, ball->velocity[2]};
    Unit(vel, v);
    // Stays put when the camera is already near the cup, or when the ball travels almost straight
    // at it. The dot product is 1 when the ball heads exactly for the camera and 0 when it crosses
    // at a right angle.
    if (d < t.m_FairwayCamDistance || Dot(u, v) > t.m_FairwayCamBallCos) return;
    const float h = CamScript_GuessBestPlayableHeight(g, nullptr);
    if (h < kCamNoGroundBelow) return;
    Set(sc->m_Position, g[0], h + t.m_FairwayCamHeight, g[2]);
    // Carries the zoom reached so far over the cut and gives both ends the same value, so the
    // field of view does not drift afterwards.
    sc->m_FovStart = sc->m_FovEnd = f;
    // Restarting the current link keeps its working copy, so the moved position holds.
    CameraScript_InterpToNewScript(s, s->m_pCurLink, player, pos, lookAt, CAMINTERP_CUT, 0.0f, 100.0f, CAMEVENT_NONE,
                                   0.0f);
    sc = CamScript_Script(s, s->m_pCurLink);
    // pos takes the new place before the look-at point is worked out, since that is computed from
    // pos.
    Copy3(sc->m_Position, pos);
    CamScript_GetLookAtPoint(s->m_pCurLink, player, lookAt, pos, s, 0.0f, pos);
}

// Chooses a place at the cup or a little beyond it, and leaves pos unchanged when there is no
// ball, cup or ground. The one exception is the Zozi hole, where a fixed position is used.
void CamScript_GetCameraOnFairwayPos(CameraScriptSettings_t*, float* pos, float*, PlayerNumber_t player,
                                     CameraChainLink*, float* reference, float* groundHeight) {
    if (CamWorld_IsZoziHole()) {
        Copy4(kZoziFairwayPos, pos);
        const float h = CamScript_GuessBestPlayableHeight(pos, nullptr);
        if (groundHeight) *groundHeight = h;
        return;
    }
    const PhysicsBall_t* ball = Ball(player);
    float g[4];
    if (!ball || !CamWorld_CupPosition(g)) return;
    const float* b = ball->position;
    float shot[4], dir[3], p[3], r[3];
    CamWorld_AddressPosition(player, shot);
    HDir(shot, g, dir);
    // p lies 3 units past the cup on the line from the address position, at the cup's height.
    AddScaled(g, dir, kBeyondCup, p);
    p[1] = g[1];
    HDir(reference ? reference : pos, b, r);
    const float* order[3];
    // The candidate nearer to the ball is tried first.
    if (HDist(b, g) <= HDist(b, p)) {
        order[0] = g;
        order[1] = g;
        order[2] = p;
    } else {
        order[0] = p;
        order[1] = g;
        order[2] = g;
    }
    float c[3];
    Copy3(g, c);
    for (const float* cand : order) {
        float toBall[3];
        HDir(cand, b, toBall);
        // Takes the first candidate that sees the ball from a direction clearly different from r,
        // the old view of it. A dot product of 1 would be the same direction. If none differs
        // enough, c stays at the cup.
        if (Dot(toBall, r) < T().m_FairwayCamViewCos) {
            Copy3(cand, c);
            break;
        }
    }
    // The cup itself is at distance 0, so choosing it ends 2 units past it as seen from the ball,
    // and the camera does not stand on the hole. The point 3 units beyond keeps its place.
    if (HDist(c, g) < kNearCup) {
        float away[3];
        HDir(b, g, away);
        AddScaled(g, away, kNearCup, c);
        c[1] = g[1];
    }
    const float h = CamScript_GuessBestPlayableHeight(c, nullptr);
    if (groundHeight) *groundHeight = h;
    // Without ground pos is not touched, but groundHeight has already been written, so the caller
    // can tell.
    if (h >= kCamNoGroundBelow) Set(pos, c[0], h + T().m_FairwayCamHeight, c[2]);
}

// Finds the new place, records it in the scratch link, makes that link the current one and
// restarts it with a cut. The scratch link must have a script of its own, since its fields are
// overwritten here.
void CamScript_PutBackOnFairway(CameraScriptSettings_t* s, float* pos, float* lookAt, PlayerNumber_t player,
                                CameraChainLink* scratchLink, float* reference) {
    if (!s || !scratchLink || !scratchLink->m_pScript) return;
    const CameraTuningVars_t& t = T();
    // Set beforehand because the call can return without writing a height, for instance when there
    // is no ball.
    float g = kCamNoGround;
    CamScript_GetCameraOnFairwayPos(s, pos, lookAt, player, scratchLink, reference, &g);
    // The order matters: pos already holds the new place when it is recorded, and the settings
    // below follow the recording so that they have the last word.
    CameraScript_RecordCurrentCam(scratchLink, pos, lookAt, player, s, 0);
    s->m_pCurLink = scratchLink;
    scratchLink->m_TimeRate = 1;
    scratchLink->m_Param = 2.0f;
    s->m_pNextLink = nullptr;
    s->m_Time = 0.0f;
    CameraScript_t* sc = scratchLink->m_pScript;
    sc->m_LookTracking = 0;
    sc->m_MinHeight = t.m_FairwayCamHeight;
    sc->m_MaxHeight = 1000.0f;
    sc->m_BlurA = sc->m_BlurB = 0.0f;
    sc->m_DofPercent = 0.0f;
    sc->m_HeightMode = 0;
    sc->m_Value50 = 0.0f;
    sc->m_FovStart = sc->m_FovEnd = t.m_FairwayCamFov;
    s->m_DeferredEvent = CAMEVENT_NONE;
    const float lowest = CamWorld_DefaultGroundHeight();
    // Falls back to the course's default height when no ground was found, and never goes below it.
    s->m_GroundHeight = g < kCamNoGroundBelow || g < lowest ? lowest : g;
    CameraScript_InterpToNewScript(s, scratchLink, player, pos, lookAt, CAMINTERP_CUT, 0.0f, 100.0f, CAMEVENT_NONE,
                                   0.0f);
    CamScript_GetLookAtPoint(scratchLink, player, lookAt, pos, s, 0.0f, reference);
    // The view's own camera gets the field of view here as well, without waiting for a later
    // script step.
    const float fov = sc->m_FovStart + GameEffects_FieldOfViewChange();
    const int32_t view = CamWorld_PlayerMainView(player);
    if (view >= 0 && view < VC_NUM_VIEWS && gViewControllers[view].spRenderCtx &&
        gViewControllers[view].spRenderCtx->spCamera) {
        CA_SCamera* camera = gViewControllers[view].spRenderCtx->spCamera;
        camera->fFieldOfView = fov;
        // The angle is in radians and the factor is 1 at 60 degrees: the tangent of half of 1.0472
        // is 0.5774, which is kTan30. A narrower angle gives a smaller factor.
        camera->fZoomFactor = std::tan(fov * 0.5f) / kTan30;
    }
    s->m_bFairwayCam = 1;
    s->m_Time = 0.001f;
}

// Puts the camera back for either of two reasons: it is outside the place-ball polygon, or
// m_bOutOfBounds is set. `force` lifts the waiting times of the first, while freeze time and the
// link's shot state still hold both back.
void CamScript_CheckOutOfBounds(CameraScriptSettings_t* s, float* pos, float* lookAt, PlayerNumber_t player,
                                CameraChainLink* scratchLink, float* reference, unsigned char force) {
    if (!s || !CamWorld_TerrainLoaded()) return;
    const bool early = !force && s->m_Time < T().m_OobSettleTime;
    if (GolfCamera_IsFreezeTimeActive()) return;
    if (s->m_pCurLink) {
        // During a change of cameras the incoming link decides. Only shot state 4 goes on, or
        // having no current link at all.
        const CameraChainLink* decides = s->m_pNextLink ? s->m_pNextLink : s->m_pCurLink;
        if (decides->m_ShotState != 4) return;
    }
    const PhysicsBall_t* ball = Ball(player);
    if (!early && !(!force && s->m_ChainTime <= 0.5f) && ball) {
        const TNetwork* net = PlaceBall_GetPlaceBallNetwork();
        if (net) {
            const int edges = net->count.get();
            float through[4];
            // The ball's position one velocity step ahead. A winding number of 0 means the camera
            // is outside the polygon, and it is put back only if the ball's step crosses no edge.
            Add(ball->position, ball->velocity, through);
            through[3] = ball->position[3];
            if (wn_PnPoly(pos, net, edges) == 0 &&
                !Network_RayNetworkDoesIntersect(ball->position, through, net, edges))
                CamScript_PutBackOnFairway(s, pos, lookAt, player, scratchLink, reference);
        }
    }
    // Not tied to the settling time, so a flagged camera is put back even while the polygon test
    // is still waiting.
    if (s->m_bOutOfBounds) CamScript_PutBackOnFairway(s, pos, lookAt, player, scratchLink, reference);
}

// Runs the link's script once at time 0 to learn where the camera would stand, then tests the line
// from there to the golfer. True means that ground lies between them.
bool CameraScript_WillGolferBeOccludedInThisView(PlayerNumber_t player, CameraChainLink* link,
                                                 CameraScriptSettings_t* s) {
    TGD_TerrainInfo* tgd = Terrain();
    if (!tgd || !link || !link->m_pScript || !s) return false;
    // Every record the trial touches is a private copy: weighing a camera changes nothing in the game.
    // The script as the camera would read it: the controller's working copy when one exists, without
    // making one.
    CameraScript_t script = s->m_pCurCopyLink == link    ? s->m_CurScriptCopy
                            : s->m_pNextCopyLink == link ? s->m_NextScriptCopy
                                                         : *link->m_pScript;
    CameraChainLink trialLink = *link;
    trialLink.m_pScript = &script;
    trialLink.m_pNext = nullptr;
    CameraScript_t scratchScript = script;
    CameraChainLink scratch{};
    scratch.m_pScript = &scratchScript;
    scratch.m_pName = "ON THE FLY CAM";
    CameraScriptSettings_t trial = *s;
    trial.m_pCurLink = &trialLink;
    trial.m_pNextLink = nullptr;
    trial.m_pRecordLink = &scratch;
    // The copied settings still name the game's working copies, so both links are cleared and the
    // trial starts without one.
    trial.m_pCurCopyLink = nullptr;
    trial.m_pNextCopyLink = nullptr;
    trial.m_bInterpolating = 0;
    trial.m_Time = 0.0f;
    trial.m_ChainTime = 0.0f;
    trial.m_InterpType = CAMINTERP_CUT;
    trial.m_InterpTime = 0.0f;
    float pos[4] = {}, lookAt[4] = {};
    // This byte is global and not part of the private copies, so it is put back by hand after the
    // script has run.
    const uint8_t flagByte = gg.cameraFlagByte;
    CamScript_ProcessScript(&trialLink, player, &trial, pos, 0.0f, lookAt, pos);
    gg.cameraFlagByte = flagByte;
    float target[4];
    CamWorld_AddressPosition(player, target);
    // Aims one unit above the address position. A line ending on the ground could meet that ground
    // and report a golfer in plain sight as hidden.
    target[1] += 1.0f;
    float hit[4];
    return Ter_CheckForGroundCollision(tgd, pos, target, hit, nullptr, nullptr, nullptr);
}

// True for a camera behind the ball that looks along the shot. With the aim straight ahead, a
// camera directly behind gives a dot product of 1 and one at the side gives 0.
bool CameraScript_IsDefaultSwingCam(CameraChainLink* link, PlayerNumber_t player, float* pos) {
    if (!link || !pos) return false;
    if (link->m_ShotState != 3 && !(link->m_ShotState >= 30 && link->m_ShotState <= 34)) return false;
    float shot[4], aim[4], a[3], b[3];
    CamWorld_AddressPosition(player, shot);
    CamWorld_TargetPoint(player, aim);
    HDir(shot, aim, a);
    HDir(pos, shot, b);
    return Dot(a, b) > T().m_DefaultSwingCamCos;
}

// Turns the view just enough to keep the point within m_LookAngle of its centre. That angle lives
// in the settings and carries over between calls.
void CameraScript_KeepPointInView(PlayerNumber_t, float* pos, float* lookAt, float* point, CameraScriptSettings_t* s,
                                  float fraction) {
    if (!s || !pos || !lookAt || !point) return;
    const float limit = fraction * CamWorld_RenderFovFactor();
    float p[3], l[3], up[3], ul[3];
    Sub(point, pos, p);
    Sub(lookAt, pos, l);
    if (Unit(p, up) == 0.0f || Unit(l, ul) == 0.0f) return;
    const float a = SafeAcos(Dot(up, ul));
    // The allowed angle follows the point inwards but not below the limit. With 0.5 allowed, a
    // limit of 0.3 and the point at 0.4, it becomes 0.4; a point at 0.45 on the next call is then
    // too far out.
    if (a <= s->m_LookAngle) {
        if (a > limit) s->m_LookAngle = a;
        return;
    }
    float axis[3];
    Cross(l, p, axis);
    if (Unit(axis, axis) == 0.0f || (axis[1] == 0.0f && axis[2] == 0.0f)) return;
    float r[3];
    // Turns by the excess only, 0.05 in that example, which leaves the point exactly at the
    // allowed angle. l is not normalised, so the look-at point keeps its distance from the camera.
    Rotate(l, axis, a - s->m_LookAngle, r);
    Add(pos, r, lookAt);
}

// True means the camera is to be passed over. Scripts with a look tracking outside 1 to 7 are not
// look-back cameras and are never skipped here.
bool CamScript_SkipLookBackCam(CameraScriptSettings_t* s, CameraScript_t* script, PlayerNumber_t player) {
    if (!script || script->m_LookTracking < 1 || script->m_LookTracking > 7) return false;
    if (player < 0 || player > 3) return false;
    // The animation manager's flag of the golfer's skeleton kind skips every look-back camera.
    const TCharacter* golfer = GetGamePlayer(player)->character;
    const SKALibAnimationManager* anims = SKALibAnimationManager::ms_Singleton;
    if (golfer && anims && golfer->gender >= 0 && golfer->gender < 3 && anims->genderOverride[golfer->gender])
        return true;
    const CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(player);
    const PhysicsBall_t& ball = shot->ball;
    // Putts keep their look-back camera whatever the tests below say. Only the animation flag
    // above comes before this.
    if (shot->club == kClubPutter) return false;
    if (PLR_IsAIPlayer(player)) return true;
    if (ball.lie == 0 && gg.teeColour[player] == 3) return true;
    if (s && s->m_pCurLink) {
        const CameraScript_t* cur = CamScript_Script(s, s->m_pCurLink);
        const uint8_t k = cur ? cur->m_LookTracking : 0;
        // A look-back camera may follow only these kinds of tracking, or a current link without a
        // script.
        if (k != 0 && k != 13 && k != 14 && k != 15 && k != 23) return true;
    }
    if (gGameEffectSettings.slowMoOn) return true;
    if (ball.altitude < 5.0f && ball.velocity[1] < 0.0f) return true;
    if (ball.lastObject.get() != nullptr) return true;  // the ball has hit an object
    if (ball.groundBounceCount > 0) return true;
    float cup[4];
    // An unknown cup counts as distance 0 and so skips the camera, just like a ball within 40
    // units of it.
    const float toCup = CamWorld_CupPosition(cup) ? HDist(ball.position, cup) : 0.0f;
    if (toCup < 40.0f) return true;
    if (shot->shotType != 1) return true;
    const int32_t targetMaterial = CamWorld_TargetMaterial(player);
    if (ball.lie == 0) {
        IGameData* d = GameMgr()->GetGameData();
        const int32_t par = GM_GetHolePar(GM_CourseType_t(CamWorld_CurrentCourse()), d->GetCurrentHole());
        // From the tee the look-back stays only for a long, hard shot: par 4 or 5, a club number
        // below 9, strength of at least 0.9 and target material 14. A strength of 0.85 is enough
        // to skip it.
        return !((par == 4 || par == 5) && targetMaterial == 14 && shot->club < 9 && shot->strength >= 0.9f);
    }
    // From other lies it stays unless the Torrex moment is active or the target material is 16.
    return !(CamWorld_TorrexMomentActive() || targetMaterial == 16);
}
