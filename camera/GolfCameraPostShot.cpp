// The post-shot camera: once the ball has come to rest it chooses between the golfer's reaction, a
// course-placed static camera or the sequence's post-shot camera, and the crowd's applause route; it cuts
// away once the golfer's reaction animation has played through and holds the end of a finished route.
#include <algorithm>
#include <cmath>

#include "anim/CharacterState.h"
#include "camera/CamGolfer.h"
#include "camera/CamPlacement.h"
#include "camera/CameraController.h"
#include "camera/CameraScript.h"
#include "camera/CameraTuning.h"
#include "camera/CameraWorld.h"
#include "camera/GolfCamera.h"
#include "camera/StaticCam.h"
#include "character/Character.h"
#include "core/UVecFltGC.h"
#include "core/mat44flt.h"
#include "course/TerrainGameData.h"
#include "game/GamePlayer.h"
#include "golferstate/GolferState.h"

namespace {

constexpr uint32_t kStaticEventPostShot = 64;
constexpr int32_t kApplauseRoute = 9;
constexpr float kApplauseTimeNeeded = 5.0f;
constexpr float kApplauseStrengthNeeded = 0.5f;
constexpr float kStaticReactionLeft = 1.0f;
constexpr uint8_t kLookKindNoPostShot = 5;
constexpr int32_t kSkaStateReaction = 10;
// Being different from 0, this state keeps a held link out of the flyby branch of the Process.
constexpr CameraShotState_e kShotStateHeld = 5;
constexpr float kLookDistanceScale = 30.0f;
constexpr float kLookParamLow = 0.5f;
constexpr float kLookParamHigh = 5.0f;
constexpr float kLookParamRate = 0.01f;
constexpr float kWaterClearance = 1.0f;
constexpr float kWaterRise = 0.01f;

bool ReactionWanted(const CameraController_t* cc) {
    return !CamWorld_SkipAfterShot() && cc->m_bShowPostShotAnimations;
}

bool ApplauseRunning() {
    // Both limits must be met, so the route does not start when the applause is about to end or is
    // too faint.
    return CamWorld_ApplauseTimeLeft() >= kApplauseTimeNeeded &&
           CamWorld_ApplauseStrength() >= kApplauseStrengthNeeded;
}

// Starts the applause route when it exists (the routes are linked first); false without one.
bool StartApplauseRoute(CameraController_t* cc) {
    if (!gStaticCamManager) return false;
    // The routes have to be linked before their start is looked up, otherwise the entry read below
    // would not be ready. The settings stay untouched when no route exists.
    if (!gStaticCamManager->m_bFlyby) GolfCamera_LinkFlybyRoutes();
    CameraChainLink* first = gStaticCamManager->m_pFlybyRouteStart[kApplauseRoute];
    if (!first) return false;
    CameraScriptSettings_t& s = cc->m_Settings;
    s.m_pCurLink = first;
    s.m_pNextLink = first->m_pNext;
    s.m_InterpTime = first->m_Duration;
    s.m_InterpType = static_cast<CameraInterpType_e>(first->m_InterpType);
    s.m_Time = 0.0f;
    s.m_FlybyInfo[0] = s.m_FlybyInfo[1] = 0.0f;
    return true;
}

// True when the golfer's body animation has reached its end or wrapped at least once.
bool GolferPlayedThrough(PlayerNumber_t player) {
    const TCharacter* golfer = CamGolfer_Character(player);
    return golfer && (golfer->bodyTime.flags & (kSKATimePaused | kSKATimeReachedEnd)) != 0;
}

bool WatchesBall(uint8_t lookKind) {
    return lookKind == 0 || lookKind == 13 || lookKind == 14 || lookKind == 15 || lookKind == 23;
}

}  // namespace

// The Process calls this again each frame until m_ModeCount1 becomes 1, so an early return below
// postpones the choice rather than skipping it.
void GolfCamera_InitPostShotCamera(CameraController_t* cc, PlayerNumber_t player) {
    if (!cc || player < 0 || player > 3) return;
    CameraScriptSettings_t& s = cc->m_Settings;
    s.m_ModeCount1 = 0;
    cc->m_pPrevSequence = cc->m_pSequence;
    // These three outcomes get no post-shot event; the event is read again just below and in the
    // Process, where water is handled specially.
    if (s.m_Event != CAMEVENT_OUTOFBOUNDS && s.m_Event != CAMEVENT_INHOLE && s.m_Event != CAMEVENT_WATER)
        CameraController_PostEvent(cc, CAMEVENT_POSTSHOT, player);
    s.m_ModeCount2 = 0;

    // After water or in sand the flight camera keeps running a little before the choice.
    const int32_t lie = GetGamePlayerCoreShotInfo(player)->ball.lie;
    if ((s.m_Event == CAMEVENT_WATER || (lie >= 6 && lie <= 8)) &&
        s.m_Time < CameraTuning_Get().m_PostShotWait)
        return;

    // Order of preference: the golfer's reaction, then the applause route if it can start, then a
    // static camera, and last the sequence's own camera.
    if (ReactionWanted(cc)) {
        GolfCamera_ChooseReactionCam(cc, player);
    } else if (!(ApplauseRunning() && StartApplauseRoute(cc))) {
        // These defaults make a hard cut. A static camera uses them as they stand, while the
        // sequence lookup receives their addresses and can replace them.
        CameraInterpType_e type = CAMINTERP_CUT;
        float time = 0.0f, speed = 0.0f, nextTime = 0.0f;
        CameraEvent_e next = CAMEVENT_NONE;
        CameraChainLink* link = StaticCam_ChooseScript(player, kStaticEventPostShot, 1, s.m_pCurLink);
        if (link) {
            const TCharacter* golfer = CamGolfer_Character(player);
            const float left = golfer ? golfer->bodyTime.end - golfer->bodyTime.current : 0.0f;
            // With under a second of the animation left, or no golfer at all, the later cut to the
            // golfer is switched off: setting m_ModeCount2 to 1 fails its first condition in the
            // Process.
            if (left < kStaticReactionLeft) s.m_ModeCount2 = 1;
        }
        // A static script with look kind 5 is turned down in favour of the sequence. If that has
        // no camera either, the link is null and the current one stays.
        if (!link || (link->m_pScript && link->m_pScript->m_LookTracking == kLookKindNoPostShot)) {
            link = cc->m_pSequence
                       ? DynamicCam_ChooseScriptInSequence(cc->m_pSequence, CAMEVENT_POSTSHOT, &type, &time,
                                                           &speed, &next, &nextTime, player)
                       : nullptr;
            if (link && !CameraScript_ShowsGolfer(link->m_pScript)) s.m_ModeCount2 = 1;
        }
        if (link) {
            CameraScript_InterpToNewScript(&s, link, player, cc->m_Pos, cc->m_LookAt, type, time, speed, next,
                                           nextTime);
            s.m_bFairwayCam = 0;
        }
    }
    s.m_ModeCount1 = 1;
    s.m_ModeValue1 = 0.0f;
}

void GolfCamera_ProcessPostShotCamera(CameraController_t* cc, PlayerNumber_t player) {
    if (!cc || player < 0 || player > 3) return;
    CameraScriptSettings_t& s = cc->m_Settings;
    // The timer starts at 0 on the frame that completes the choice and counts from the next one.
    if (s.m_ModeCount1 != 1)
        GolfCamera_InitPostShotCamera(cc, player);
    else
        s.m_ModeValue1 += gg.frameTime;

    CameraScript_t* script = CamScript_Script(&s, s.m_pCurLink);
    if (s.m_bFairwayCam && script && WatchesBall(script->m_LookTracking)) {
        float ball[4];
        CamWorld_BallPosition(player, ball);
        // The target is the level distance over 30, held between 0.5 and 5, and each call closes
        // one percent of the gap. A ball 90 away gives 3, so a value of 1 becomes 1.02. The result
        // is stored in the script, where the next frame picks it up.
        const float target =
            std::clamp(std::hypot(ball[0] - cc->m_Pos[0], ball[2] - cc->m_Pos[2]) / kLookDistanceScale,
                       kLookParamLow, kLookParamHigh);
        script->m_LookParam2 += (target - script->m_LookParam2) * kLookParamRate;
    } else if (s.m_Event == CAMEVENT_WATER && script && script->m_bDynamic) {
        // Keep a camera over water from sinking below the ground at the shot's origin.
        if (TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD()) {
            float origin[4];
            CamWorld_AddressPosition(player, origin);
            const float ground =
                Ter_GetSupportingGroundTriangle(tgd, origin, nullptr, nullptr, nullptr, nullptr);
            // The script's height rises by 0.01 per call until it is 1 above that ground, which
            // avoids a visible jump. A failed ground query changes nothing.
            if (ground >= kCamNoGroundBelow && script->m_Position[1] < ground + kWaterClearance)
                script->m_Position[1] += kWaterRise;
        }
    }

    const bool routeRunning = s.m_pCurLink && s.m_pCurLink->m_ShotState == 0;
    // Waits for the reaction to play through while the golfer is the one on screen. Setting
    // m_ModeCount2 after the cut makes it happen once; a route in progress is not interrupted.
    if (s.m_ModeCount2 < 1 && GolferPlayedThrough(player) &&
        CamGolfer_SkaState(player) == kSkaStateReaction && !routeRunning &&
        CameraScript_ShowsGolfer(script) && CameraController_GetClippedGolfer() != player) {
        if (ApplauseRunning() && StartApplauseRoute(cc)) {
            s.m_ModeValue1 = 0.0f;
        } else {
            GolfCamera_CutToGolferDoneAnimatingCam(cc, player);
            s.m_ModeCount2 = 1;
        }
        if (GOLFERSTATE_GetCurrentState(player) != GSTATE_FADE_TO_TAP_IN) s.m_FadeState = CAMFADE_NONE;
    }

    // The link is tested afresh instead of using routeRunning, because the block above may have
    // just started a route or cut to another camera.
    if (s.m_pCurLink && s.m_pCurLink->m_ShotState == 0) {
        CamScript_RunFlybyCamera(player, cc->m_Pos, cc->m_LookAt, &s, gg.frameTime, &cc->m_ScratchLink, 0);
        // The runner signals the end of the route by clearing the current link; until then the
        // frame is finished here.
        if (s.m_pCurLink) return;
        // The route has ended: hold its end point. The runner left the view's Euler angles in the look-at
        // field; the look-at point is the position plus the forward vector turned by them.
        float m[4][4];
        mat44flt_EulerAngles(cc->m_LookAt[1], cc->m_LookAt[0], cc->m_LookAt[2], m);
        const float forward[4] = {0.0f, 0.0f, 1.0f, 0.0f};
        float turned[4] = {};
        UVecFltGC_mat44fltMultiply33(m, forward, turned);
        // The look-at point has to be rebuilt before the recording below, which would otherwise
        // store angles as a position. It lies one unit ahead of the camera.
        for (int k = 0; k < 3; ++k) cc->m_LookAt[k] = cc->m_Pos[k] + turned[k];
        CameraScript_RecordCurrentCam(&cc->m_ScratchLink, cc->m_Pos, cc->m_LookAt, player, &s, 0);
        // The recorded view becomes the current link, and its non-zero shot state sends the
        // following frames to CamScript_RunScript. With no next link or deferred event, nothing is
        // queued to replace it.
        s.m_pCurLink = &cc->m_ScratchLink;
        cc->m_ScratchLink.m_ShotState = kShotStateHeld;
        s.m_pNextLink = nullptr;
        s.m_Time = 0.0f;
        s.m_DeferredEvent = CAMEVENT_NONE;
        s.m_bFairwayCam = 1;
        cc->m_ScratchScript.m_Flags61 = 0;
        return;
    }
    CamScript_RunScript(player, cc->m_Pos, cc->m_LookAt, &s, gg.frameTime, &cc->m_ScratchLink, 0);
}
