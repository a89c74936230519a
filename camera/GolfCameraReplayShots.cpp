// Special swings and replays: whether a strong full shot is shown again as a special swing and which
// kind, the replay cameras of each kind and the replay state's questions (how many replays, at what
// speed, from where the animation restarts), and the swing-camera cycle the player steps through
// before a shot.
#include <cmath>

#include "audio/Gaud.h"
#include "camera/CamGolfer.h"
#include "camera/CamPlacement.h"
#include "camera/CameraController.h"
#include "camera/CameraScript.h"
#include "camera/CameraTuning.h"
#include "camera/CameraWorld.h"
#include "camera/GolfCamera.h"
#include "camera/StaticCam.h"
#include "character/Character.h"
#include "core/Misc.h"
#include "game/GamePlayer.h"
#include "graphics/ViewController.h"
#include "platform/base/Diag.h"
#include "shot/CustomSwing.h"
#include "shot/Swing.h"
#include "shot/SwingModel.h"

namespace {

// Kinds run from 1 to this number; 0 stands for no special swing. It also sizes the candidate
// list.
constexpr int32_t kSpecialKinds = 20;
constexpr int32_t kLastWood = 8;
constexpr int32_t kFullShot = 1;
// The same numbering as the kinds: bit 4 set in the mask switches kind 4 off.
constexpr uint32_t kSpecialSwingMaskBit = 4;
// Shot states of the camera data that the replays ask for.
constexpr CameraShotState_e kShotStateReplay = 14;
constexpr CameraShotState_e kShotStateReplaySecond = 130;
// Gives states 30 to 33.
constexpr CameraShotState_e kShotStateAltSwing = 29;  // + camera 1 to 4
// The swing clip's impact time at normal speed, and the share of the custom swing replayed.
constexpr float kReplayImpactTime = 1.0493300f;
constexpr float kCustomReplayLength = 0.121f;

bool ValidPlayer(PlayerNumber_t player) {
    return player >= 0 && player < 4;
}

// 0 means that no kind was recorded, or that there is no manager or valid player; the choice then
// excludes nothing as a repeat.
int32_t LastKind(PlayerNumber_t player) {
    return gGolfCamManager && ValidPlayer(player) ? gGolfCamManager->m_LastSpecialSwing[player] : 0;
}

void SetLastKind(PlayerNumber_t player, int32_t kind) {
    if (gGolfCamManager && ValidPlayer(player)) gGolfCamManager->m_LastSpecialSwing[player] = kind;
}

// Swing tag `tag` is due when it is armed and the golfer's animation has reached its time.
bool TagDue(PlayerNumber_t player, int tag) {
    const TCharacter* golfer = CamGolfer_Character(player);
    return golfer && golfer->tags[tag].active && golfer->bodyTime.current >= golfer->tags[tag].time;
}

// Unlike TagDue, this gives the time whether or not the tag is armed, and 0 without a golfer.
float TagTime(PlayerNumber_t player, int tag) {
    const TCharacter* golfer = CamGolfer_Character(player);
    return golfer ? golfer->tags[tag].time : 0.0f;
}

// 1 without a golfer, so durations divided by it stay as they are.
float TimeScale(PlayerNumber_t player) {
    const TCharacter* golfer = CamGolfer_Character(player);
    return golfer ? golfer->bodyTime.speed : 1.0f;
}

// Callers test the link for null first.
bool Clear(CameraController_t* cc, CameraChainLink* link, PlayerNumber_t player) {
    return !CameraScript_WillGolferBeOccludedInThisView(player, link, &cc->m_Settings);
}

// The view comes from the caller, so GolfCamera_CreateReplayCamera can work on a position and
// look-at other than the controller's own.
void CutTo(CameraController_t* cc, CameraChainLink* link, PlayerNumber_t player, float* pos, float* lookAt) {
    CameraScript_InterpToNewScript(&cc->m_Settings, link, player, pos, lookAt, CAMINTERP_CUT, 0.0f, 100.0f,
                                   CAMEVENT_NONE, 0.0f);
}

// Hands the player's own view over to the ball-flight camera; the special swing has ended.
void HandOverToBallFlight(CameraController_t* cc, PlayerNumber_t player) {
    // The player's main view may have a different controller from cc. The mode is set on that one,
    // while the special swing is cleared on cc.
    const int32_t view = CamWorld_PlayerMainView(player);
    if (CameraController_t* own = ViewController_GetCameraControl(view))
        CameraController_SetCameraMode(own, CAMMODE_BALLFLIGHT, player, view);
    cc->m_SpecialSwing = CAMSPECIAL_NONE;
}

// The blend of the current link, used when the swing cycle moves to the default swing camera.
void CurrentBlend(const CameraScriptSettings_t& s, CameraInterpType_e* type, float* time) {
    *type = s.m_pCurLink ? static_cast<CameraInterpType_e>(s.m_pCurLink->m_InterpType) : CAMINTERP_CUT;
    *time = s.m_pCurLink ? s.m_pCurLink->m_Duration : 0.0f;
}

// Blends tied to the flight or the downswing. The swing-camera cycle may replace one of these
// although a next link is still pending.
bool HoldKind(int32_t type) {
    return type == CAMINTERP_SMOOTH_ON_FLIGHT || type == CAMINTERP_ARC_ON_FLIGHT ||
           type == CAMINTERP_SMOOTH_ON_DOWNSWING || type == CAMINTERP_ARC_ON_DOWNSWING;
}

// Splits one swing among four cameras, n from 0 to 3, each with a duration from the golfer's swing
// tags; n of 4 hands over to the ball flight.
void CreateTimeSlicedCamera(CameraController_t* cc, float* pos, float* lookAt, PlayerNumber_t player,
                            int32_t n) {
    const float t1 = TagTime(player, 1), t2 = TagTime(player, 2);
    const float top = CrAS_AdjustSwingTop(t1, TagTime(player, 0), player);
    // The time from top to impact, less twice the gap between tag 1 and the adjusted top. With tag
    // 1 at 0.8, impact at 1.2 and top at 0.7 it is 0.5 - 0.2 = 0.3.
    const float down = (t2 - top) - 2.0f * (t1 - top);
    CameraShotState_e state = 114;
    float d = 0.0f;
    switch (n) {
        case 0:
            d = 0.75f * top;
            break;
        case 1:
            state = 115;
            // With top 0.7 and down 0.3 this is 0.175 + 0.075 = 0.25.
            d = 0.25f * top + 0.25f * down;
            break;
        case 2:
            state = 116;
            d = 0.75f * down;
            break;
        case 3:
            state = 117;
            // Multiplied by the time scale here and divided by it below, so this camera lasts 0.5
            // whatever the animation's speed.
            d = 0.5f * TimeScale(player);
            break;
        case 4:
            HandOverToBallFlight(cc, player);
            return;
        default:
            break;
    }
    CameraScriptSettings_t& s = cc->m_Settings;
    CameraChainLink* link = DynamicCam_ChooseScript(player, state, s.m_pCurLink);
    if (!link) return;
    const float scale = TimeScale(player);
    if (scale > 0.0f) {
        // Turns animation time into shown time: 0.525 at a scale of 0.25 lasts 2.1. A scale of
        // zero or less cannot be divided by, so the duration is then kept and reported.
        d /= scale;
    } else {
        Diag_Printf(
            "GolfCamera: replay camera %d of a time-sliced replay with animation time scale %g; its "
            "duration is not scaled",
            static_cast<int>(n), static_cast<double>(scale));
    }
    if (Clear(cc, link, player)) {
        // Written into the chosen link itself, replacing the duration it had, and done before the
        // cut so the camera starts with the new value.
        link->m_Duration = d;
        CutTo(cc, link, player, pos, lookAt);
        return;
    }
    // When the golfer would be hidden, the present view is recorded and held for the same
    // duration, which keeps the later slices in time with the swing.
    CameraScript_RecordCurrentCam(s.m_pRecordLink, pos, lookAt, player, &s, 0);
    if (!s.m_pRecordLink) return;
    s.m_pRecordLink->m_Duration = d;
    CutTo(cc, s.m_pRecordLink, player, pos, lookAt);
}

}  // namespace

void GolfCamera_ChooseSpecialSwing(CameraController_t* cc, PlayerNumber_t player) {
    if (!cc || !ValidPlayer(player)) return;
    const CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(player);
    const float power = SW_vGetNonPowerAttributeAffectedShotPower(player);
    const bool wood = shot->club >= 0 && shot->club <= kLastWood;
    const int32_t lie = shot->ball.lie;
    const CameraTuningVars_t& t = CameraTuning_Get();
    // From a lie other than 0 only woods qualify, and lies 6 to 8 rule out each club. From lie 0 a
    // wood passes even with the custom swing, other clubs only without it.
    if (!GLOBALS_GetOptionFlag(OPTION_BIG_HIT_CAMERAS) || gg.demo || gg.replaying != 0 ||
        (lie != 0 && !wood) || (lie == 0 && !wood && CrAS_UsingCrAS(player)) || (lie >= 6 && lie <= 8) ||
        shot->shotType != kFullShot || shot->mishitType != 0 || power < t.m_SpecialSwingPowerLow) {
        cc->m_SpecialSwing = CAMSPECIAL_NONE;
        return;
    }
    // Set before a kind is drawn, so the draws below cannot return kind 4, whose bit this is.
    gg.options.specialCameraMask |= 1u << kSpecialSwingMaskBit;
    // The highest limit is tested first, so a shot above all three limits is drawn once, with the
    // high chance.
    if (power > t.m_SpecialSwingPowerHigh)
        cc->m_SpecialSwing = GolfCamera_GetNextSpecialSwing(player, t.m_SpecialSwingChanceHigh);
    else if (power > t.m_SpecialSwingPowerMid)
        cc->m_SpecialSwing = GolfCamera_GetNextSpecialSwing(player, t.m_SpecialSwingChanceMid);
    else if (power > t.m_SpecialSwingPowerLow)
        cc->m_SpecialSwing = GolfCamera_GetNextSpecialSwing(player, t.m_SpecialSwingChanceLow);
    // Runs only when a kind was really drawn; a strong shot that lost the draw keeps its vibration
    // and normal sound.
    if (cc->m_SpecialSwing != CAMSPECIAL_NONE) {
        SW_KillVibration(player);
        Gaud_InitSpecialShot(player);
    }
}

CameraSpecialSwings_t GolfCamera_GetNextSpecialSwing(PlayerNumber_t player, float chance) {
    const uint32_t r = Misc_RandFunc(RANDOM_CORE) % 100u;
    // The chance is a percentage: 25 lets draws 0 to 24 pass, 0 lets none and 100 lets all. A lost
    // draw leaves the remembered kind as it was.
    if (static_cast<float>(r) >= chance) return CAMSPECIAL_NONE;
    const int32_t last = LastKind(player);
    int32_t candidates[kSpecialKinds];
    int32_t count = 0;
    // Collects the allowed kinds other than the last one shown. If only kind 4 is switched off and
    // the last was 7, 18 candidates remain.
    for (int32_t kind = 1; kind <= kSpecialKinds; ++kind)
        if (GolfCamera_AllowSpecialCameraType(static_cast<unsigned long>(kind)) && kind != last)
            candidates[count++] = kind;
    int32_t result = 0;
    if (count > 0)
        result = candidates[Misc_RandFunc(RANDOM_CORE) % static_cast<uint32_t>(count)];
    else if (last > 0 && GolfCamera_AllowSpecialCameraType(static_cast<unsigned long>(last)))
        result = last;
    // A result of 0 is stored too, so the next draw excludes no kind as a repeat.
    SetLastKind(player, result);
    return static_cast<CameraSpecialSwings_t>(result);
}

// A set bit in the mask disables its kind. Kind 0 asks something else: whether nothing at all is
// disabled.
bool GolfCamera_AllowSpecialCameraType(unsigned long kind) {
    if (!CamWorld_UseSpecialCameras()) return false;
    const uint32_t mask = gg.options.specialCameraMask;
    if (kind == 0) return mask == 0;
    // The mask has bits for kinds 0 to 31 only; a kind beyond it has nothing to disable it.
    return kind >= 32 || (mask & (1u << kind)) == 0;
}

bool GolfCamera_ChooseSuperSwing(CameraController_t*, PlayerNumber_t) {
    return false;
}

bool GolfCamera_Choose3ScreenCam(CameraController_t*, PlayerNumber_t) {
    return false;
}

bool GolfCamera_ChooseShutterCam(CameraController_t* cc, PlayerNumber_t) {
    return cc && cc->m_SpecialSwing == 2;
}

bool GolfCamera_ChooseHeartBeatCam(CameraController_t* cc, PlayerNumber_t) {
    return cc && cc->m_SpecialSwing == 4;
}

// These kinds use one camera, which GolfCamera_CreateReplayCamera looks up by the kind's own base
// state.
bool GolfCamera_ChooseSingleReplay(CameraController_t* cc) {
    const int32_t k = cc ? cc->m_SpecialSwing : 0;
    return k == 7 || (k >= 12 && k <= 20);
}

bool GolfCamera_ChooseSwitchOnImpactReplayCam(CameraController_t* cc) {
    const int32_t k = cc ? cc->m_SpecialSwing : 0;
    return k == 9 || k == 11;
}

// Covers kinds 1 to 20 except 2 and 4, which are claimed by the shutter and the heart-beat.
bool GolfCamera_Choose3ShotCam(CameraController_t* cc, PlayerNumber_t) {
    const int32_t k = cc ? cc->m_SpecialSwing : 0;
    return k >= 1 && k <= kSpecialKinds && k != 2 && k != 4;
}

// Kinds 8, 9 and 11 give 0 here although they have replay cameras; GolfCamera_CreateReplayCamera
// ends them by its own count of two. Kind 10 is a single swing cut into slices.
int32_t GolfCamera_HowManyReplaySwings(CameraController_t* cc) {
    switch (cc ? cc->m_SpecialSwing : 0) {
        case 1:
            return 2;
        case 3:
            return 1;
        case 5:
            return 2;
        case 6:
            return 4;
        case 10:
            return 1;
        default:
            return 0;
    }
}

float GolfCamera_ReplaySwingSpeed(CameraController_t* cc, PlayerNumber_t player) {
    if (!cc) return 1.0f;
    const CameraTuningVars_t& t = CameraTuning_Get();
    // The number of replay cameras completed so far; kinds 3, 5 and 6 drop to a slower speed once
    // it reaches their limit.
    const int32_t n = cc->m_Settings.m_ModeCount1;
    const int32_t k = cc->m_SpecialSwing;
    switch (k) {
        case 1:
            return 0.5f;
        case 3:
            return n >= 1 ? 0.2f : 0.5f;
        case 4:
            // Follows the rate worked out in GolfCamera_InitHeartBeatCamera, and returns to normal
            // speed when the last beat clears the flag.
            return gGolfCamManager && gGolfCamManager->m_bHeartBeatCam ? gGolfCamManager->m_HeartBeatSpeed
                                                                       : 1.0f;
        case 5:
            return n >= 2 ? 0.2f : 0.5f;
        case 6:
            return n >= 4 ? t.m_ReplaySlowerSpeed : t.m_ReplaySlowSpeed;
        case 7:
            // Normal speed until the golfer's animation reaches tag 1, then the tuned impact
            // speed. Kinds 12 to 14 change at the same tag.
            return TagDue(player, 1) ? t.m_ReplayImpactSpeed : 1.0f;
        case 8:
        case 9:
            return 0.45f;
        case 10:
            return 0.25f;
        case 11:
            return 0.35f;
        case 12:
            return TagDue(player, 1) ? 0.2f : 0.4f;
        case 13:
        case 14:
            return TagDue(player, 1) ? 0.2f : 1.0f;
        default:
            return k >= 15 && k <= 20 ? 0.4f : 1.0f;
    }
}

CameraShotState_e GolfCamera_GetBaseReplayCameraState(CameraSpecialSwings_t kind) {
    switch (static_cast<int32_t>(kind)) {
        case 6:
            return 66;
        case 8:
            return 108;
        case 9:
            return 111;
        case 10:
            return 114;
        case 11:
            return 118;
        case 12:
            return 127;
        case 13:
            return 128;
        case 14:
            return 129;
        default:
            // Kinds 15 to 20 map to states 169 to 174; kinds without a state of their own get 87.
            return kind >= 15 && kind <= 20 ? static_cast<CameraShotState_e>(kind + 154) : 87;
    }
}

int32_t GolfCamera_NumCompletedReplayCams(CameraController_t* cc) {
    return cc ? cc->m_Settings.m_ModeCount1 : 0;
}

void GolfCamera_PickNextSwingReplayCam(CameraController_t* cc, PlayerNumber_t player) {
    if (!cc) return;
    // Raised before the camera is created, because GolfCamera_CreateReplayCamera chooses by this
    // count. The clock restarts even if no new camera is found.
    ++cc->m_Settings.m_ModeCount1;
    cc->m_Settings.m_Time = 0.0f;
    GolfCamera_CreateReplayCamera(cc, cc->m_Pos, cc->m_LookAt, player);
}

// Picks the camera for replay number m_ModeCount1, counted from 0. The kinds are sorted out in
// order: single camera, two cameras then flight, time-sliced, and last those that go back to the
// live camera.
void GolfCamera_CreateReplayCamera(CameraController_t* cc, float* pos, float* lookAt, PlayerNumber_t player) {
    if (!cc) return;
    CameraScriptSettings_t& s = cc->m_Settings;
    const int32_t n = s.m_ModeCount1;
    const CameraSpecialSwings_t kind = cc->m_SpecialSwing;
    if (GolfCamera_ChooseSingleReplay(cc)) {
        CameraChainLink* link =
            DynamicCam_ChooseScript(player, GolfCamera_GetBaseReplayCameraState(kind), s.m_pCurLink);
        // Without a clear camera the present view simply goes on.
        if (link && Clear(cc, link, player)) CutTo(cc, link, player, pos, lookAt);
        return;
    }
    if (kind == 8 || kind == 9 || kind == 11) {
        // Counts 0 and 1 each get a camera, the first from the kind's base state and the second
        // from state 130. At 2 the replay is over and the ball flight takes the view.
        if (n >= 2) {
            HandOverToBallFlight(cc, player);
            return;
        }
        const CameraShotState_e state =
            n == 0 ? GolfCamera_GetBaseReplayCameraState(kind) : kShotStateReplaySecond;
        if (CameraChainLink* link = DynamicCam_ChooseScript(player, state, s.m_pCurLink))
            CutTo(cc, link, player, pos, lookAt);
        return;
    }
    if (kind == 10) {
        CreateTimeSlicedCamera(cc, pos, lookAt, player, n);
        return;
    }
    // The replay kinds that return to the live swing camera once their replays are shown.
    if (n == 0) cc->m_ScratchLink.m_pPrev = s.m_pCurLink;
    // Kind 6 has one state per replay: 66 for count 0, up to 70 for count 4. It returns here,
    // before the way back to the live camera below.
    if (kind == 6) {
        CameraChainLink* link =
            DynamicCam_ChooseScript(player, static_cast<CameraShotState_e>(66 + n), s.m_pCurLink);
        if (link && Clear(cc, link, player)) CutTo(cc, link, player, pos, lookAt);
        return;
    }
    // Kind 1 has two replays, so counts 0 and 1 choose cameras and count 2 goes back.
    if (n >= GolfCamera_HowManyReplaySwings(cc)) {
        // Back to the live swing camera; without one the present camera stays.
        if (CameraChainLink* live = cc->m_ScratchLink.m_pPrev) {
            // The link saved at count 0 is put back directly, without a blend. The pending link is
            // dropped and the clock restarted, so nothing of the replay camera carries over.
            s.m_pCurLink = live;
            s.m_pNextLink = nullptr;
            s.m_Time = 0.0f;
        }
        return;
    }
    CameraChainLink* link = DynamicCam_ChooseScript(player, kShotStateReplay, s.m_pCurLink);
    if (link && Clear(cc, link, player)) CutTo(cc, link, player, pos, lookAt);
}

// When false, as for kinds 1, 3, 5, 6 and 10 without the slow-motion swing camera, the animation
// speed is worked out from the custom swing's replay start instead.
bool GolfCamera_StartReplayAnimAtStart(CameraController_t* cc, PlayerNumber_t) {
    if (gGolfCamManager && gGolfCamManager->m_bSlowMoSwingCam) return true;
    const int32_t k = cc ? cc->m_SpecialSwing : 0;
    return k == 2 || k == 4 || k == 8 || k == 9 || k == 11 || k == 7 || (k >= 12 && k <= 20);
}

void GolfCamera_SetSpecialSwingAnimTimeScale(CameraController_t* cc, PlayerNumber_t player) {
    TCharacter* golfer = CamGolfer_Character(player);
    if (!golfer) return;
    const float t = golfer->tags[2].time;
    // Scales the clip so that impact comes after the nominal 1.04933 seconds: a tag at twice that
    // time gives a speed of 2.
    if (GolfCamera_StartReplayAnimAtStart(cc, player))
        golfer->bodyTime.speed = t / kReplayImpactTime;
    else
        golfer->bodyTime.speed = (t - Character_GetCrASReplaySwingStartTime(golfer)) / kCustomReplayLength;
}

void GolfCamera_vSwitchToNextAlternateSwingCamera(CameraController_t* cc, PlayerNumber_t player) {
    if (!cc) return;
    CameraScriptSettings_t& s = cc->m_Settings;
    // A blend still under way is not interrupted, unless it is one of the kinds HoldKind names.
    if (s.m_pNextLink && !HoldKind(s.m_InterpType)) return;
    // 0 means the cycle has not been used, and counts as standing on 4, so the first step leads to
    // camera 1.
    const int32_t start = cc->m_AltSwingCam == 0 ? 4 : cc->m_AltSwingCam;
    for (int32_t turns = 0; turns < 4; ++turns) {
        // Steps through 1 to 4 and wraps: from 2 the order is 3, 4, 1, 2.
        cc->m_AltSwingCam = cc->m_AltSwingCam + 1 > 4 ? 1 : cc->m_AltSwingCam + 1;
        const int32_t c = cc->m_AltSwingCam;
        CameraChainLink* candidate = nullptr;
        CameraInterpType_e type = CAMINTERP_CUT;
        float time = 0.0f;
        if (c == 4 && cc->m_pSwingLink) {
            // If the default swing camera is already running there is no candidate, and the loop
            // moves on to the next number.
            if (cc->m_pSwingLink != s.m_pCurLink) {
                candidate = cc->m_pSwingLink;
                CurrentBlend(s, &type, &time);
            }
        } else {
            // A number without a camera borrows the next one found above it: 2 tries states 31, 32
            // and 33. Number 4 gets here only when there is no default swing link.
            for (int32_t i = c; i <= 4 && !candidate; ++i)
                candidate = DynamicCam_ChooseScript(
                    player, static_cast<CameraShotState_e>(kShotStateAltSwing + i), nullptr);
            if (candidate) {
                type = static_cast<CameraInterpType_e>(candidate->m_InterpType);
                time = candidate->m_Duration;
            }
        }
        // A blocked camera is passed over like a missing one.
        if (candidate && Clear(cc, candidate, player)) {
            CameraScript_InterpToNewScript(&s, candidate, player, cc->m_Pos, cc->m_LookAt, type, time,
                                           1000.0f, CAMEVENT_NONE, 0.0f);
            return;
        }
        // A full lap found nothing usable, so the running camera stays and the number is back
        // where it began.
        if (cc->m_AltSwingCam == start) return;
    }
}

void GolfCamera_vSwitchToDefaultSwingCamera(CameraController_t* cc, PlayerNumber_t player) {
    if (!cc || !cc->m_pSwingLink || cc->m_pSwingLink == cc->m_Settings.m_pCurLink) return;
    // Keeps the cycle in step: 4 is the default camera's number, so the next switch goes on to
    // camera 1.
    cc->m_AltSwingCam = 4;
    CameraInterpType_e type;
    float time;
    // Read before the new script starts, while the current link is still the one being left.
    CurrentBlend(cc->m_Settings, &type, &time);
    CameraScript_InterpToNewScript(&cc->m_Settings, cc->m_pSwingLink, player, cc->m_Pos, cc->m_LookAt, type,
                                   time, 1000.0f, CAMEVENT_NONE, 0.0f);
}

int32_t GolfCamera_GetCurrentFlybyRoute() {
    return gGolfCamManager ? gGolfCamManager->m_FlyByRoute : 0;
}

// Adds up the link pools, counting a missing manager as none. With 100 dynamic links, 20 static
// cameras and 5 fly-by cameras the result is 128.
int32_t GolfCamera_MaxChainSteps() {
    int32_t count = 3;  // the controller's scratch link and the director's two links
    if (gDynamicCamManager) count += gDynamicCamManager->m_NumLinks;
    if (gStaticCamManager) count += gStaticCamManager->m_NumStaticCams + gStaticCamManager->m_NumFlybyCams;
    return count;
}
