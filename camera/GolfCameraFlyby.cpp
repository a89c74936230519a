// The fly-by camera, which flies a route of course-placed points with video-recorder controls (pause,
// fast forward, restart, turn and tilt), and the fly-by routes: the linking of the loaded fly-by points into up to ten routes (next and previous
// links from the points' own and next numbers, each route's first point, each segment's spline length
// and each route's total), done the first time a route is needed after a hole's points are loaded.
#include <algorithm>
#include <cmath>

#include "camera/CamUtils.h"
#include "camera/CameraScript.h"
#include "camera/GolfCamera.h"
#include "camera/StaticCam.h"
#include "core/Input.h"
#include "game/GamePlayer.h"
#include "hud/GUI.h"
#include "platform/base/Diag.h"
#include "uiruntime/ZifAPI.h"

namespace {

constexpr int8_t kExplicitEnd = -99;

int32_t RouteOf(const CameraChainLink* link) {
    if (!link || !link->m_pScript) return -1;
    const int32_t route = static_cast<int32_t>(link->m_pScript->m_Flags);
    return route >= 0 && route < kMaxFlybyRoutes ? route : -1;
}

}  // namespace

void GolfCamera_LinkFlybyRoutes() {
    StaticCamManager_t* m = gStaticCamManager;
    if (!m) return;
    int32_t n = m->m_NumFlybyCams;
    if (n < 0) n = 0;
    if (n > kMaxFlybyCams) n = kMaxFlybyCams;
    CameraChainLink* links = m->m_FlybyLinks;
    bool ended[kMaxFlybyRoutes] = {};

    // Next links: the first point whose own number is this point's next number.
    for (int32_t i = 0; i < n; ++i) {
        links[i].m_pNext = nullptr;
        for (int32_t j = 0; j < n; ++j)
            if (m->m_FlybyPrev[j] == m->m_FlybyNext[i]) {
                links[i].m_pNext = &links[j];
                break;
            }
        const int32_t route = RouteOf(&links[i]);
        if (!links[i].m_pNext && m->m_FlybyNext[i] == kExplicitEnd && route >= 0) ended[route] = true;
    }
    // Previous links: the first point of the same route whose next link is this point.
    for (int32_t i = 0; i < n; ++i) {
        CameraChainLink* prev = nullptr;
        for (int32_t j = 0; j < n && !prev; ++j)
            if (links[j].m_pNext == &links[i] && RouteOf(&links[j]) == RouteOf(&links[i])) prev = &links[j];
        links[i].m_pPrev = prev;
        links[i].m_bHasPrev = prev ? 1 : 0;
    }
    // Route starts; the points of an explicitly ended route do not show the golfer.
    for (int32_t r = 0; r < kMaxFlybyRoutes; ++r) {
        m->m_pFlybyRouteStart[r] = nullptr;
        m->m_FlybyRouteLength[r] = 0.0f;
    }
    for (int32_t i = 0; i < n; ++i) {
        const int32_t route = RouteOf(&links[i]);
        if (route < 0) continue;
        if (links[i].m_ShotState == 0 && !links[i].m_bHasPrev && links[i].m_pNext &&
            !m->m_pFlybyRouteStart[route])
            m->m_pFlybyRouteStart[route] = &links[i];
        if (ended[route] && links[i].m_pScript) links[i].m_pScript->m_Flags61 = 0;
    }
    // Lengths: each segment's spline length over its neighbours, stored in the segment's first point. A
    // route whose points loop is walked no further than there are points.
    for (int32_t r = 0; r < kMaxFlybyRoutes; ++r) {
        CameraChainLink* p1 = m->m_pFlybyRouteStart[r];
        if (!p1) continue;
        float total = 0.0f;
        for (int32_t step = 0;; ++step) {
            CameraChainLink* p2 = p1->m_pNext;
            if (!p2 || RouteOf(p2) != r) {
                p1->m_Param = 0.0f;
                break;
            }
            if (step >= kMaxFlybyCams) {
                Diag_Printf("GolfCamera: fly-by route %d loops; its length stops after %d points",
                            static_cast<int>(r), static_cast<int>(kMaxFlybyCams));
                break;
            }
            CameraChainLink* p0 = p1->m_pPrev ? p1->m_pPrev : p1;
            CameraChainLink* p3 = p2->m_pNext && RouteOf(p2->m_pNext) == r ? p2->m_pNext : p2;
            const float length = CamScript_fGetDistanceBetweenSplinePoints(
                p0->m_pScript->m_Position, p1->m_pScript->m_Position, p2->m_pScript->m_Position,
                p3->m_pScript->m_Position);
            p1->m_Param = length;
            total += length;
            p1 = p2;
        }
        m->m_FlybyRouteLength[r] = total;
    }
    m->m_bFlyby = 1;
}

// ---- the fly-by camera and its video-recorder controls ---------------------------------------------------
namespace {

constexpr int32_t kButtonPause = 38;
constexpr int32_t kButtonFastForward = 39;
constexpr int32_t kButtonRestart = 40;
constexpr int32_t kButtonTurnLeft = 13;
constexpr int32_t kButtonTurnRight = 14;
constexpr int32_t kButtonPitchUp = 20;
constexpr int32_t kButtonPitchDown = 19;
constexpr float kNormalScalar = 1.25f;
constexpr float kPausedScalar = 0.001f;
constexpr float kFastGrowth = 1.05f;
constexpr float kFastLimit = 50.0f;
constexpr float kFastDecay = 0.8f;
constexpr float kRateStep = 0.002f;
constexpr float kRateLimit = 0.16f;
constexpr float kRateDamping = 0.9f;
constexpr float kStartedProgress = 0.03f;
constexpr float kPi = 3.14159265358979f;
constexpr float kPitchMax = kPi / 3.0f;
constexpr float kPitchHigh = 0.9472f;
constexpr float kPitchLow = 0.1f;

GolfCamFlybyVcr_t s_vcr = {0, kNormalScalar, 0.0f, 0.0f, 0.0f, 0.0f};
// The camera has been placed on its route since the last Init (a step or a held placement).
bool s_placed = false;

bool Held(uint32_t pad, int32_t button) {
    return (pad & Input_uiMap(static_cast<PadButtons_e>(button), 1)) != 0;
}
bool Pressed(uint32_t pad, int32_t button) {
    return (pad & Input_uiMap(static_cast<PadButtons_e>(button), 0)) != 0;
}

}  // namespace

const GolfCamFlybyVcr_t& GolfCamera_FlybyVcr() {
    return s_vcr;
}

void GolfCamera_InitFlyByCamera(CameraController_t* cc, PlayerNumber_t) {
    s_vcr = GolfCamFlybyVcr_t{0, kNormalScalar, 0.0f, 0.0f, 0.0f, 0.0f};
    s_placed = false;
    if (!cc) return;
    StaticCamManager_t* m = gStaticCamManager;
    if (m && !m->m_bStaticCamsLinked) GolfCamera_LinkFlybyRoutes();
    CameraScriptSettings_t& s = cc->m_Settings;
    const int32_t route = GolfCamera_GetCurrentFlybyRoute();
    CameraChainLink* first = m && route >= 0 && route < kMaxFlybyRoutes ? m->m_pFlybyRouteStart[route] : nullptr;
    if (first) {
        s.m_pCurLink = first;
        s.m_pNextLink = first->m_pNext;
        s.m_InterpTime = first->m_Duration;
        s.m_InterpType = static_cast<CameraInterpType_e>(first->m_InterpType);
        s.m_Time = 0.0f;
        s.m_FlybyInfo[0] = s.m_FlybyInfo[1] = 0.0f;
        s.m_FlybyInfo[2] = m->m_FlybyRouteLength[route];
    } else {
        s.m_pCurLink = nullptr;
        s.m_Time = 0.0f;
    }
    s.m_bFairwayCam = 0;
    cc->m_bFlyByHeld = 0;
}

void GolfCamera_PlaceHeldFlyByCamera(CameraController_t* cc, PlayerNumber_t player) {
    if (!cc || s_placed) return;
    s_placed = true;
    CamScript_RunFlybyCamera(player, cc->m_Pos, cc->m_LookAt, &cc->m_Settings, 0.0f, &cc->m_ScratchLink, 0);
}

void GolfCamera_ProcessFlyByCamera(CameraController_t* cc, PlayerNumber_t player) {
    if (!cc || gg.pauseWord != 0) return;
    s_placed = true;
    CameraScriptSettings_t& s = cc->m_Settings;
    const int32_t fadeBefore = s.m_FadeState;
    const bool human = player >= 0 && player < 4 && !PLR_IsAIPlayer(player);
    const int32_t channel = human ? GetGamePlayerCoreShotInfo(player)->controller : -1;
    const uint32_t pad = channel >= 0 && channel < kInputChannels ? Input_ReadControlPad(channel) : 0u;

    if (Pressed(pad, kButtonPause)) {
        // The HUD's pause button shows the other picture (only while the movie runtime runs).
        char result[256] = {};
        if (gZifRuntimeInitialised)
            ZifCallFunction("gotoAndPlay", result, "iHud.flybyLayerClip.flybyControls.vcrControls.pauseButton.pauseButtonToggle",
                            1, s_vcr.paused ? "pause" : "play");
        s_vcr.paused = !s_vcr.paused;
    } else if (Held(pad, kButtonFastForward)) {
        s_vcr.paused = 0;
        s_vcr.timeScalar = std::min(s_vcr.timeScalar * kFastGrowth, kFastLimit);
    } else if (Held(pad, kButtonRestart)) {
        GolfCamera_InitFlyByCamera(cc, player);
        s_vcr.paused = 0;
        return;
    } else if (s_vcr.paused) {
        s_vcr.timeScalar = kPausedScalar;
    } else {
        s_vcr.timeScalar = s_vcr.timeScalar > kNormalScalar ? s_vcr.timeScalar * kFastDecay : kNormalScalar;
    }

    if (!cc->m_bFlyByHeld)
        CamScript_RunFlybyCamera(player, cc->m_Pos, cc->m_LookAt, &s, gg.frameTime * s_vcr.timeScalar,
                                 &cc->m_ScratchLink, 0);

    const bool started = s.m_FlybyInfo[0] > kStartedProgress;
    if (std::fabs(s_vcr.panAngleRate) <= kRateLimit && started) {
        if (Held(pad, kButtonTurnLeft)) s_vcr.panAngleRate += kRateStep;
        else if (Held(pad, kButtonTurnRight)) s_vcr.panAngleRate -= kRateStep;
    }
    s_vcr.panAngle += s_vcr.panAngleRate;
    s_vcr.panAngleRate *= kRateDamping;
    if (s_vcr.panAngle > kPi) s_vcr.panAngle -= 2.0f * kPi;
    else if (s_vcr.panAngle < -kPi) s_vcr.panAngle += 2.0f * kPi;
    cc->m_LookAt[1] += s_vcr.panAngle;

    if (std::fabs(s_vcr.pitchAngleRate) <= kRateLimit && started) {
        if (s_vcr.pitchAngleRate > 0.0f && s_vcr.pitchAngle >= kPitchHigh) s_vcr.pitchAngleRate *= kRateDamping;
        else if (Held(pad, kButtonPitchUp)) s_vcr.pitchAngleRate += kRateStep;
        if (s_vcr.pitchAngleRate < 0.0f && s_vcr.pitchAngle <= kPitchLow) s_vcr.pitchAngleRate *= kRateDamping;
        else if (Held(pad, kButtonPitchDown)) s_vcr.pitchAngleRate -= kRateStep;
    }
    s_vcr.pitchAngle += s_vcr.pitchAngleRate;
    s_vcr.pitchAngleRate *= kRateDamping;
    s_vcr.pitchAngle = std::clamp(s_vcr.pitchAngle, 0.0f, kPitchMax);
    cc->m_LookAt[0] += s_vcr.pitchAngle;

    // Where commentary is written (language 1), the initial fly-by's popup opens as the fade-in that ran at
    // the start of this step completes; while it is up the route is held (the fly-by state lets it go on
    // once the popup has closed).
    if (gg.frenchConsole && gg.languageIsOne && fadeBefore == CAMFADE_IN &&
        s.m_FadeState == CAMFADE_IN_DONE && GUI_ShowLocalizedTextPopup())
        cc->m_bFlyByHeld = 1;
}
