/*
 * Sets up the one camera record shared by all views and answers short questions about how far a
 * shot's cameras have got. State of a single view lives in the CameraController_t passed in, where
 * setters leave values that the pre-shot and post-shot queries read back on later calls. Special
 * camera flags live in the shared record behind gGolfCamManager, so clearing one clears it for
 * every view. GolfCamera_Init has to run first for those flags to be kept at all.
 */
#include "camera/GolfCamera.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <new>

#include "camera/CamGolfer.h"
#include "camera/CameraWorld.h"
#include "character/Character.h"
#include "core/GolfAllocator.h"
#include "core/UVecFltGC.h"
#include "platform/base/Diag.h"

GolfCamManager_t* gGolfCamManager = nullptr;

namespace {

constexpr int32_t kSkaStateNoBallFlight = 12;

// True when the golfer's current animation has reached its end; a player without a golfer character
// has nothing to wait for.
bool GolferAnimationDone(PlayerNumber_t player) {
    const TCharacter* golfer = CamGolfer_Character(player);
    return !golfer || golfer->bodyTime.current >= golfer->bodyTime.end;
}

bool SequenceHasScriptFor(CameraController_t* cc, CameraEvent_e event, PlayerNumber_t player) {
    return DynamicCam_ChooseScriptInSequence(cc->m_pSequence, event, nullptr, nullptr, nullptr, nullptr,
                                             nullptr, player) != nullptr;
}

// Drops the height difference before normalising, so directions compare by heading alone, however
// steeply the camera looks.
void HorizontalUnit(const float* from, const float* to, float* out) {
    float d[3] = {to[0] - from[0], 0.0f, to[2] - from[2]};
    UVecFltGC_Normalize3(d, out);
}

}  // namespace

void GolfCamera_Init() {
    const QV::TagValuePair memoryClass(QV::kTagMemoryClass, 1);
    // The tags form a chain, each pointing to the one before; passing the last one hands over all
    // three.
    const QV::TagValuePair placement(QV::kTagPlacement, 0, &memoryClass);
    const QV::TagValuePair alignment(QV::kTagAlignment, 0, &placement);
    void* block = gGolfAllocator.Alloc(sizeof(GolfCamManager_t), alignment);
    if (!block) {
        Diag_Printf(
            "GolfCamera_Init: no memory for the director record; the director's queries answer false");
        gGolfCamManager = nullptr;
        return;
    }
    std::memset(block, 0, sizeof(GolfCamManager_t));
    GolfCamManager_t* m = new (block) GolfCamManager_t;
    m->m_bMatrixCam = m->m_bFreezeTimeLink = m->m_b3ScreenCam = m->m_bSuperZoomCam = 0;
    m->m_bSlowMoSwingCam = m->m_bHeartBeatCam = m->m_bShutterCam = 0;
    m->m_FlyByRoute = 0;
    m->m_SwingCamState = 0;
    for (int32_t& last : m->m_LastSpecialSwing) last = 1;
    // Every course the record has room for gets the default height, whatever the table holds; rows
    // beyond the room keep the default through GolfCamera_GetCourseCamHeight.
    for (float& h : m->m_CourseCamHeight) h = kGolfCamDefaultCourseHeight;
    if (CamWorld_CourseTableRows() > kGolfCamMaxCourses)
        Diag_Printf("GolfCamera_Init: the course table holds %d rows, camera heights are kept for %d",
                    static_cast<int>(CamWorld_CourseTableRows()), static_cast<int>(kGolfCamMaxCourses));
    // Published only once the record is filled in, since the other functions take a non-null
    // pointer as a usable record.
    gGolfCamManager = m;
}

float GolfCamera_GetCourseCamHeight(int32_t course) {
    if (!gGolfCamManager) return kGolfCamDefaultCourseHeight;
    if (course < 0 || course >= kGolfCamMaxCourses) {
        // Said once per course in a row: the elevator asks at every shot.
        static int32_t sLastReported = INT32_MIN;
        // Only the latest bad row is remembered: 23, 23, 24, 23 prints three messages, not four.
        if (course == sLastReported) return kGolfCamDefaultCourseHeight;
        sLastReported = course;
        Diag_Printf("GolfCamera: course %d has no camera height (rows 0 to %d); 10.0 is used",
                    static_cast<int>(course), static_cast<int>(kGolfCamMaxCourses - 1));
        return kGolfCamDefaultCourseHeight;
    }
    return gGolfCamManager->m_CourseCamHeight[course];
}

// The order of the tests matters: animation state 12 refuses even during a replay, while a replay
// overrides the special swing, three-screen and practice tests below.
bool GolfCamera_ShouldSwitchToBallFlight(CameraController_t* cc, PlayerNumber_t player) {
    if (CamGolfer_SkaState(player) == kSkaStateNoBallFlight) return false;
    if (gg.replaying != 0) return true;
    if (cc->m_SpecialSwing == 8) return false;
    if (GolfCamera_bIs3ScreenCamOn()) return false;
    if (cc->m_SpecialSwing == 9 || cc->m_SpecialSwing == 11) return false;
    const uint32_t practice = CamWorld_PracticeFlags(player);
    // Practice flags of 1 refuse the switch; 0, 2 and 3 let it through.
    if ((practice & 1u) && !(practice & 2u)) return false;
    return true;
}

bool GolfCamera_IsZoomCamDone(CameraController_t* cc, PlayerNumber_t) {
    // Only the two zoom modes have progress to wait for, complete at 1.0; in other modes a caller
    // is never held up.
    if (cc->m_Mode == CAMMODE_ZOOMTOAIM || cc->m_Mode == CAMMODE_GREENZOOMTOAIM)
        return cc->m_Settings.m_ModeValue1 >= 1.0f;
    return true;
}

bool GolfCamera_IsBallFlightPaused(CameraController_t* cc, PlayerNumber_t player) {
    const CameraScriptSettings_t& s = cc->m_Settings;
    if (!s.m_pCurLink || s.m_pCurLink->m_ShotState == 3 || s.m_ChainTime > 5.0f) return false;
    float ball[4] = {};
    CamWorld_BallPosition(player, ball);
    float v[3], b[3];
    HorizontalUnit(cc->m_Pos, cc->m_LookAt, v);
    HorizontalUnit(cc->m_Pos, ball, b);
    // A positive dot product means the ball is ahead of the camera. Looking along +x with the ball
    // 3 behind and 2 above, the headings are (1,0,0) and (-1,0,0), the product is -1 and the test
    // goes on.
    if (v[0] * b[0] + v[1] * b[1] + v[2] * b[2] > 0.0f) return false;
    // During a move between links the destination's script decides, not the one being left.
    const CameraChainLink* deciding = s.m_pNextLink ? s.m_pNextLink : s.m_pCurLink;
    const CameraScript_t* script = deciding->m_pScript;
    return script && script->m_LookTracking >= 1 && script->m_LookTracking <= 7;
}

// Leaves m_bFreezeTimeLink and m_bSuperZoomCam alone, so GolfCamera_IsFreezeTimeActive can still
// answer true afterwards.
void GolfCamera_AbortAllSpecialSwings(CameraController_t*, PlayerNumber_t) {
    if (!gGolfCamManager) return;
    gGolfCamManager->m_bSlowMoSwingCam = 0;
    gGolfCamManager->m_bMatrixCam = 0;
    gGolfCamManager->m_bHeartBeatCam = 0;
}

bool GolfCamera_ShowPostRemoveBall(CameraController_t* cc) {
    return !CamWorld_SkipAfterShot() && cc->m_bShowPostRemoveBall;
}

void GolfCamera_SetPostShowRemoveBall(CameraController_t* cc, unsigned char on) {
    cc->m_bShowPostRemoveBall = on;
}

bool GolfCamera_ShowPostShotAnimations(CameraController_t* cc) {
    return !CamWorld_SkipAfterShot() && cc->m_bShowPostShotAnimations;
}

void GolfCamera_SetPostShowPostShotAnimations(CameraController_t* cc, unsigned char on) {
    cc->m_bShowPostShotAnimations = on;
}

void GolfCamera_SetCameraMatrixMode(unsigned char on) {
    // Kept apart from m_bMatrixCam: GolfCamera_DisableMatrixCam does not clear this flag, and
    // GolfCamera_IsMatrixCamActive stays true while it is set.
    if (gGolfCamManager) gGolfCamManager->m_bFreezeTimeLink = on;
}

CameraSpecialSwings_t GolfCamera_GetSpecialSwingType(CameraController_t* cc) {
    return cc->m_SpecialSwing;
}

bool GolfCamera_IsSetUpCameraDone(CameraController_t* cc) {
    const CameraScriptSettings_t& s = cc->m_Settings;
    return !s.m_pCurLink || !s.m_pNextLink || s.m_Time > 5.0f;
}

void GolfCamera_SetSkipFancyPreshotCams(CameraController_t* cc, unsigned char on) {
    cc->m_bSkipFancyPreshotCams = on;
}

void GolfCamera_ForcePreShotEnding(CameraController_t* cc) {
    // GolfCamera_IsPreShotCamReadyForFade tests this count before any timing, so the next query
    // answers true whatever lead it is given.
    cc->m_Settings.m_ModeCount2 = 1;
}

bool GolfCamera_IsPreShotCamReadyForFade(CameraController_t* cc, PlayerNumber_t player, float lead) {
    const CameraScriptSettings_t& s = cc->m_Settings;
    if (!cc->m_pSequence || !s.m_pCurLink) return true;
    if (s.m_ModeCount2 > 0) return true;
    // A closing camera is still owed until m_ModeCount1 reaches 1. While it is, the end of the
    // golfer's animation alone decides and `lead` is ignored. GolfCamera_IsThereAPostPreShotCamera
    // repeats these three conditions, so change both together.
    const bool closingPending = cc->m_bSkipFancyPreshotCams != 1 &&
                                SequenceHasScriptFor(cc, CAMEVENT_PRESHOTDONE, player) && s.m_ModeCount1 < 1;
    if (closingPending) return GolferAnimationDone(player);
    // A deferred event that has a script will bring in another camera, so fading now would cut
    // that one off.
    if (s.m_DeferredEvent != CAMEVENT_NONE && SequenceHasScriptFor(cc, s.m_DeferredEvent, player))
        return false;
    if (s.m_pNextLink) return s.m_InterpTime - s.m_Time < lead || GolferAnimationDone(player);
    // Both the link and the deferred event must be within `lead` of their time. With m_Param 8,
    // chain time 7.5 and lead 1, the link has 0.5 left and passes, but an event time of 12 leaves
    // 4.5 and the answer is false.
    return s.m_pCurLink->m_Param - s.m_ChainTime < lead && s.m_DeferredEventTime - s.m_ChainTime < lead;
}

bool GolfCamera_IsThereAPostPreShotCamera(CameraController_t* cc, PlayerNumber_t player) {
    if (cc->m_bSkipFancyPreshotCams == 1) return false;
    return SequenceHasScriptFor(cc, CAMEVENT_PRESHOTDONE, player) && cc->m_Settings.m_ModeCount1 < 1;
}

void GolfCamera_DisableSlowMoSingCam() {
    if (gGolfCamManager) gGolfCamManager->m_bSlowMoSwingCam = 0;
}

void GolfCamera_DisableSuperZoomCam() {
    if (gGolfCamManager) gGolfCamManager->m_bSuperZoomCam = 0;
}

void GolfCamera_DisableMatrixCam() {
    if (gGolfCamManager) gGolfCamManager->m_bMatrixCam = 0;
}

bool GolfCamera_IsFreezeTimeActive() {
    const GolfCamManager_t* m = gGolfCamManager;
    return m && (m->m_bMatrixCam || m->m_bSuperZoomCam || m->m_bFreezeTimeLink);
}

bool GolfCamera_IsSuperZoomCamActive() {
    return gGolfCamManager && gGolfCamManager->m_bSuperZoomCam;
}

bool GolfCamera_IsMatrixCamActive() {
    const GolfCamManager_t* m = gGolfCamManager;
    return m && (m->m_bMatrixCam || m->m_bFreezeTimeLink);
}

bool GolfCamera_bIs3ScreenCamOn() {
    return gGolfCamManager && gGolfCamManager->m_b3ScreenCam;
}
