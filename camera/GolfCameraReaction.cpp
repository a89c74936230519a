// The cameras around the golfer's reaction after a shot: the reaction camera, the cut away once the golfer
// has finished animating, and the in-hole camera's start.
#include <cmath>

#include "camera/CamGolfer.h"
#include "camera/CameraController.h"
#include "camera/CameraScript.h"
#include "camera/CameraWorld.h"
#include "camera/GolfCamera.h"
#include "camera/StaticCam.h"
#include "game/GamePlayer.h"
#include "golferstate/GolferState.h"
#include "shot/MaterialTypes.h"

namespace {

// The static-camera event of the camera after the golfer's reaction.
constexpr uint32_t kStaticEventAfterReaction = 64;
// Shot states of the camera data: the reaction sequence and the after-reaction chain.
constexpr CameraShotState_e kShotStateReaction = 16;
constexpr CameraShotState_e kShotStateAfterReaction = 5;
// A tapped-in ball without a reaction camera waits this long before the cut away.
constexpr float kTapInWait = 2.0f;

// The blend values of a chosen camera: a plain cut unless a sequence's trigger says otherwise.
struct Blend {
    CameraInterpType_e type = CAMINTERP_CUT;
    float time = 0.0f;
    float speed = 100.0f;
    CameraEvent_e next = CAMEVENT_NONE;
    float nextTime = 0.0f;
};

CameraChainLink* FromSequence(CameraSequence_t* sequence, CameraEvent_e event, Blend& b, PlayerNumber_t player) {
    if (!sequence) return nullptr;
    return DynamicCam_ChooseScriptInSequence(sequence, event, &b.type, &b.time, &b.speed, &b.next, &b.nextTime,
                                             player);
}

void Start(CameraController_t* cc, CameraChainLink* link, PlayerNumber_t player, const Blend& b) {
    CameraScript_InterpToNewScript(&cc->m_Settings, link, player, cc->m_Pos, cc->m_LookAt, b.type, b.time, b.speed,
                                   b.next, b.nextTime);
    cc->m_Settings.m_bFairwayCam = 0;
}

bool ReactionWanted(const CameraController_t* cc) {
    return !CamWorld_SkipAfterShot() && cc->m_bShowPostShotAnimations;
}

}  // namespace

void GolfCamera_ChooseReactionCam(CameraController_t* cc, PlayerNumber_t player) {
    if (!cc || player < 0 || player > 3) return;
    CameraScriptSettings_t& s = cc->m_Settings;
    const PhysicsBall_t& ball = GetGamePlayerCoreShotInfo(player)->ball;
    const uint32_t groundLie = ball.currentMaterial < 0 ? 10u : MaterialTypes::getLieID(ball.currentMaterial);
    float recorded[4];
    GetGamePlayer(player)->GetPreShotBallPosition(recorded);
    const float length = std::hypot(recorded[0] - ball.launchPoint[0], recorded[2] - ball.launchPoint[2]);
    CameraSequence_t* sequence = nullptr;
    CameraChainLink* link = nullptr;
    DynamicCam_ChoosePairedSequenceOrCamera(player, 1, &sequence, &link);
    if (!sequence && !link)
        sequence = DynamicCam_ChooseSequence(player, length, ball.lie, groundLie, kShotStateReaction, 1);
    Blend b;
    if (sequence && !link) {
        link = FromSequence(sequence, CAMEVENT_SWING, b, player);
        if (link) cc->m_pSequence = sequence;
    }
    if (!link && sequence) {
        cc->m_pSequence = sequence;
        link = FromSequence(sequence, s.m_Event, b, player);
        if (!link && s.m_Event != CAMEVENT_POSTSHOT) link = FromSequence(sequence, CAMEVENT_POSTSHOT, b, player);
    }
    if (link) Start(cc, link, player, b);
}

void GolfCamera_CutToGolferDoneAnimatingCam(CameraController_t* cc, PlayerNumber_t player) {
    if (!cc) return;
    CameraScriptSettings_t& s = cc->m_Settings;
    if (s.m_pCurLink && !CameraScript_ShowsGolfer(CamScript_Script(&s, s.m_pCurLink))) {
        s.m_ModeCount2 = 1;
        s.m_ModeCount1 = 1;
        return;
    }
    Blend b;
    // The static choice is asked without a current link: this step rejects that link itself.
    CameraChainLink* link = StaticCam_ChooseScript(player, kStaticEventAfterReaction, 1, nullptr);
    if (!link || link == s.m_pCurLink || link == s.m_pEventLink)
        link = FromSequence(cc->m_pPrevSequence, CAMEVENT_POSTSHOT, b, player);
    if (link) {
        Start(cc, link, player, b);
    } else if ((link = DynamicCam_ChooseScript(player, kShotStateAfterReaction, nullptr)) != nullptr) {
        Blend cut;
        cut.speed = 50.0f;
        Start(cc, link, player, cut);
    } else if (s.m_pCurLink != &cc->m_ScratchLink) {
        // Nothing to cut to: the view holds its present camera.
        s.m_pEventLink = s.m_pCurLink;
        CameraScript_RecordCurrentCam(&cc->m_ScratchLink, cc->m_Pos, cc->m_LookAt, player, &s, 0);
        s.m_pCurLink = &cc->m_ScratchLink;
        cc->m_ScratchLink.m_ShotState = kShotStateAfterReaction;
        s.m_pNextLink = nullptr;
        s.m_Time = 0.0f;
        s.m_DeferredEvent = CAMEVENT_NONE;
        s.m_bFairwayCam = 1;
        if (CameraScript_t* scratch = cc->m_ScratchLink.m_pScript) scratch->m_Value50 = scratch->m_Value54 = 0.0f;
    }
    s.m_ModeCount2 = 1;
    s.m_ModeCount1 = 1;
    s.m_ModeValue1 = 0.0f;
}

bool GolfCamera_IsPostShotCamFinalCutDone(CameraController_t* cc) {
    return cc && cc->m_Settings.m_ModeCount2 > 0;
}

void GolfCamera_TurnOffComicCam(CameraController_t*, PlayerNumber_t) {}

void GolfCamera_InitInHoleCamera(CameraController_t* cc, PlayerNumber_t player) {
    if (!cc) return;
    CameraScriptSettings_t& s = cc->m_Settings;
    s.m_ModeCount1 = 1;
    cc->m_pPrevSequence = cc->m_pSequence;
    CameraController_PostEvent(cc, CAMEVENT_INHOLE, player);
    const bool wanted = ReactionWanted(cc);
    if (CamGolfer_TappedIn(player)) {
        if (wanted) {
            GolfCamera_ChooseReactionCam(cc, player);
            s.m_ModeCount2 = 0;
        } else if (s.m_Time > kTapInWait) {
            GolfCamera_CutToGolferDoneAnimatingCam(cc, player);
        } else {
            s.m_ModeCount1 = 0;  // tried again next frame
        }
        return;
    }
    if (wanted || GOLFERSTATE_GetCurrentState(player) == GSTATE_REMOVE_BALL) GolfCamera_ChooseReactionCam(cc, player);
    s.m_ModeCount2 = 0;
}
