// The cameras around a shot that are neither swing nor flight: the pre-shot camera (a course-placed
// camera half of the time, else one paired with the golfer's animation or the shot sequence's pre-shot
// link, switching on new camera events), the shot-select cameras (behind the ball on the line to the cup,
// or behind the shot's origin watching a ball out of bounds) and the cut-scene camera.
#include <cmath>

#include "camera/CamGolfer.h"
#include "camera/CameraController.h"
#include "camera/CameraScript.h"
#include "camera/CameraWorld.h"
#include "camera/GolfCamera.h"
#include "camera/StaticCam.h"
#include "character/Character.h"
#include "character/CutSceneDB.h"
#include "core/Misc.h"
#include "core/UNetwork.h"
#include "core/UVecFltGC.h"
#include "course/TerrainGameData.h"
#include "game/GamePlayer.h"
#include "graphics/Camera.h"
#include "graphics/ViewController.h"
#include "hud/UIShotSelect.h"

namespace {

constexpr uint32_t kStaticEventPreShot = 32;
constexpr CameraShotState_e kShotStatePreFlight = 1;
constexpr CameraShotState_e kShotStateCutSceneFemale = 149;
constexpr CameraShotState_e kShotStateCutScene = 88;
// The draw is compared with <=, so 51 of the 100 values pass.
constexpr int32_t kStaticPreShotChance = 50;  // draws 0 to 50 of 0 to 99
// Seconds of the golfer's clip that must remain for a new event to change the camera before the
// pre-shot is done.
constexpr float kSwitchAnimLeft = 1.0f;
constexpr float kShotSelectFov = 0.8869f;
constexpr float kTan30 = 0.57735026f;
// A ground height below this is taken as no ground found.
constexpr float kNoGround = -60000.0f;

// One camera choice together with its blend. A null link means nothing was chosen; the defaults
// give a plain cut.
struct LinkChoice {
    CameraChainLink* link = nullptr;
    CameraInterpType_e type = CAMINTERP_CUT;
    float time = 0.0f;
    float maxSpeed = 0.0f;
    CameraEvent_e nextEvent = CAMEVENT_NONE;
    float nextEventTime = 0.0f;
};

// A null sequence yields the defaults with a null link, so callers may pass an m_pSequence that
// was cleared.
LinkChoice FromSequence(CameraSequence_t* sequence, CameraEvent_e event, PlayerNumber_t player) {
    LinkChoice c;
    if (sequence)
        c.link = DynamicCam_ChooseScriptInSequence(sequence, event, &c.type, &c.time, &c.maxSpeed, &c.nextEvent,
                                                   &c.nextEventTime, player);
    return c;
}

// Each caller has tested c.link before coming here. The controller's present position and look-at
// go along with the choice.
void Start(CameraController_t* cc, const LinkChoice& c, PlayerNumber_t player) {
    CameraScript_InterpToNewScript(&cc->m_Settings, c.link, player, cc->m_Pos, cc->m_LookAt, c.type, c.time,
                                   c.maxSpeed, c.nextEvent, c.nextEventTime);
}

// Turns a running fade into a fade-in from its beginning, keeping its colour and duration, so the
// new camera does not stay dark.
void FadeInIfFading(CameraController_t* cc) {
    if (!CameraController_IsFadeOn(cc)) return;
    cc->m_Settings.m_FadeState = CAMFADE_IN;
    cc->m_Settings.m_FadeTime = 0.0f;
}

// The player number is checked before the shot info is asked for; one outside 0 to 3 counts as lie
// 0.
int32_t BallLie(PlayerNumber_t player) {
    return player >= 0 && player < 4 ? GetGamePlayerCoreShotInfo(player)->ball.lie : 0;
}

// Seconds left of the golfer's current animation; 0 without a golfer.
float AnimationLeft(PlayerNumber_t player) {
    const TCharacter* golfer = CamGolfer_Character(player);
    return golfer ? golfer->bodyTime.end - golfer->bodyTime.current : 0.0f;
}

// The point `back` yards behind `from` on the level line from `towards` to it, `up` yards higher. A level
// direction of zero leaves the point straight above `from`.
void Behind(const float* from, const float* towards, float back, float up, float* out) {
    // The height difference is dropped, so `back` is a purely horizontal distance. From (0, 5, 0)
    // towards (0, 0, 100) with back 10 and up 2, the result is (0, 7, -10).
    float u[3] = {towards[0] - from[0], 0.0f, towards[2] - from[2]};
    UVecFltGC_Normalize3(u, u);
    out[0] = from[0] - back * u[0];
    out[1] = from[1] + up;
    out[2] = from[2] - back * u[2];
    // The fourth component is copied too, so both `from` and `out` must have four elements.
    out[3] = from[3];
}

// The networks enclose the area in play: being inside any one of them is enough. With no networks
// loaded, each ball counts as in bounds.
bool BallInBounds(const float* ball) {
    const int32_t count = Ter_iNumOOBNetworksLoaded();
    if (count <= 0) return true;
    for (int32_t i = 0; i < count; ++i) {
        TNetwork* n = Ter_GetOOBNetwork(i);
        if (n && wn_PnPoly(ball, n, n->count.get()) != 0) return true;
    }
    return false;
}

}  // namespace

void GolfCamera_InitPreShotCamera(CameraController_t* cc, PlayerNumber_t player) {
    if (!cc) return;
    CameraScriptSettings_t& s = cc->m_Settings;
    // These resets come before the choice, so they hold even when no camera is found and the
    // function returns early.
    if (gGolfCamManager) gGolfCamManager->m_bHeartBeatCam = gGolfCamManager->m_bShutterCam = 0;
    cc->m_SpecialSwing = CAMSPECIAL_NONE;
    s.m_bFairwayCam = 0;
    // A static or singly paired camera leaves this null. Later events then find no link in
    // GolfCamera_ProcessPreShotCamera and the camera keeps running.
    cc->m_pSequence = nullptr;

    LinkChoice choice;
    CameraChainLink* placed = StaticCam_ChooseScript(player, kStaticEventPreShot, 0, s.m_pCurLink);
    // The random number is drawn only when a placed camera exists. Swapping the two tests would
    // use up an extra core draw and shift the ones after it.
    const bool useStatic = placed && static_cast<int32_t>(Misc_RandFunc(RANDOM_CORE) % 100) <= kStaticPreShotChance;
    if (useStatic) {
        choice.link = placed;
    } else {
        CameraSequence_t* paired = nullptr;
        CameraChainLink* pairedLink = nullptr;
        DynamicCam_ChoosePairedSequenceOrCamera(player, 0, &paired, &pairedLink);
        if (paired) {
            cc->m_pSequence = paired;
            choice = FromSequence(paired, CAMEVENT_PRESHOT, player);
        } else if (pairedLink) {
            choice.link = pairedLink;
        }
        // Reached also when the paired sequence has no pre-shot camera. m_pSequence is replaced
        // along with the choice, so later events are looked up in the sequence that supplied the
        // camera.
        if (!choice.link) {
            cc->m_pSequence = DynamicCam_ChoosePreFlightSequence(player, BallLie(player), kShotStatePreFlight);
            choice = FromSequence(cc->m_pSequence, CAMEVENT_PRESHOT, player);
        }
        // Marking the event as handled keeps the first process call from taking it for a new one
        // and starting the camera twice.
        s.m_Event = s.m_HandledEvent = CAMEVENT_PRESHOT;
    }
    if (!choice.link) return;
    Start(cc, choice, player);
    FadeInIfFading(cc);
    // GolfCamera_ProcessPreShotCamera uses this count as its done flag; a value left from another
    // mode would lift the animation limit at once.
    s.m_ModeCount1 = 0;
    s.m_ModeCount2 = 0;
}

void GolfCamera_ProcessPreShotCamera(CameraController_t* cc, PlayerNumber_t player) {
    if (!cc) return;
    CameraScriptSettings_t& s = cc->m_Settings;
    if (s.m_Event != s.m_HandledEvent) {
        if (s.m_Event == CAMEVENT_PRESHOTDONE) {
            // The flag stays set, so events after this one may also switch whatever the golfer's
            // clip has left.
            s.m_ModeCount1 = 1;
            FadeInIfFading(cc);
        }
        // With a clip ending at 3.0 and now at 2.4, only 0.6 seconds remain and the switch is
        // refused. Without a golfer the time left is 0, so only the done flag allows it.
        const bool allowed = s.m_ModeCount1 >= 1 || AnimationLeft(player) >= kSwitchAnimLeft;
        s.m_HandledEvent = s.m_Event;  // consumed also when the switch is not allowed
        if (allowed) {
            const LinkChoice c = FromSequence(cc->m_pSequence, s.m_Event, player);
            if (c.link) Start(cc, c, player);
        }
    }
    // Runs after the switch, so a camera started above already takes part in this call.
    CamScript_RunScript(player, cc->m_Pos, cc->m_LookAt, &s, gg.frameTime, &cc->m_ScratchLink, 0);
}

namespace {
// While the balls are chosen (flight 0) the camera follows the screen's shown player; in flight the
// player given.
PlayerNumber_t ShotSelectPlayer(PlayerNumber_t player, unsigned char flight) {
    return flight == 0 ? gUIShotSelect.mShownPlayer : player;
}
}  // namespace

void GolfCamera_InitShotSelectCam(CameraController_t* cc, PlayerNumber_t player, unsigned char flight) {
    if (!cc) return;
    player = ShotSelectPlayer(player, flight);
    // The check follows the mapping because the shown player replaces the argument and may itself
    // be out of range.
    if (player < 0 || player > 3) return;
    const float* ball = GetGamePlayerCoreShotInfo(player)->ball.position;
    float cup[4] = {};
    CamWorld_CupPosition(cup);
    // No ridge is climbed here; GolfCamera_ProcessShotSelectCam works out the whole view again and
    // overwrites this one.
    Behind(ball, cup, 10.0f, 2.0f, cc->m_Pos);
    for (int k = 0; k < 4; ++k) cc->m_LookAt[k] = cup[k];
}

void GolfCamera_ProcessShotSelectCam(CameraController_t* cc, PlayerNumber_t player, unsigned char flight) {
    if (!cc) return;
    player = ShotSelectPlayer(player, flight);
    if (player < 0 || player > 3) return;
    const CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(player);
    const float* ball = shot->ball.position;
    float cup[4] = {};
    CamWorld_CupPosition(cup);
    float pos[4], look[4];
    if (BallInBounds(ball)) {
        Behind(ball, cup, 10.0f, 2.0f, pos);
        if (TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD()) {
            // Climb over a ridge in half-yard steps until a yard clear of the highest playable ground; a
            // point with no ground under it stays.
            for (int step = 0; step < 100000; ++step) {
                // The ground is asked for again at each height. A start at 7.0 over ground at 8.2
                // needs 9.2 and stops at 9.5.
                const float g = Ter_GetHighestPlayableGroundTriangle(tgd, pos, nullptr, nullptr, nullptr, nullptr);
                if (g < kNoGround || pos[1] >= g + 1.0f) break;
                pos[1] += 0.5f;
            }
        }
        for (int k = 0; k < 4; ++k) look[k] = cup[k];
    } else {
        // Stands behind the shot's origin on the line to the ball, so the view runs along the way
        // the ball went out.
        Behind(shot->startPosition, ball, 11.0f, 3.0f, pos);
        for (int k = 0; k < 4; ++k) look[k] = ball[k];
    }
    for (int k = 0; k < 4; ++k) {
        cc->m_Pos[k] = pos[k];
        cc->m_LookAt[k] = look[k];
    }
    // This camera runs no script, so the field of view is written straight to the render camera.
    if (RC_SRenderCtx* ctx = ViewController_GetRenderContext(xCurrentViewControllerID)) {
        if (CA_SCamera* camera = ctx->spCamera) {
            camera->fFieldOfView = kShotSelectFov;
            // Zoom 1 corresponds to a half angle of 30 degrees; this field of view gives about
            // 0.823.
            camera->fZoomFactor = std::tan(0.5f * kShotSelectFov) / kTan30;
        }
    }
}

void GolfCamera_InitCutsceneCam(CameraController_t* cc, PlayerNumber_t player) {
    if (!cc) return;
    CameraScriptSettings_t& s = cc->m_Settings;
    const CutSceneDBManager* db = CutSceneDBManager::ms_Singleton;
    const int32_t type = db ? db->GetCameraType(db->GetCurrentCutScene()) : -1;
    LinkChoice choice;
    if (type != -1) {
        // The state based on 149 is tried first, then the one based on 88: type 3 asks for 152,
        // then 91.
        choice.link = DynamicCam_ChooseScript(player, static_cast<CameraShotState_e>(kShotStateCutSceneFemale + type),
                                              nullptr);
        if (!choice.link)
            choice.link =
                DynamicCam_ChooseScript(player, static_cast<CameraShotState_e>(kShotStateCutScene + type), nullptr);
    }
    s.m_bFairwayCam = 0;
    cc->m_pSequence = nullptr;
    if (!choice.link) {
        // Without a cut-scene camera, the pre-shot camera's own fallback sequence is used.
        cc->m_pSequence = DynamicCam_ChoosePreFlightSequence(player, BallLie(player), kShotStatePreFlight);
        choice = FromSequence(cc->m_pSequence, CAMEVENT_PRESHOT, player);
    }
    if (!choice.link) return;
    Start(cc, choice, player);
    FadeInIfFading(cc);
}
