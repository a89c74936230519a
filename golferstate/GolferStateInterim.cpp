// INTERIM: see the header; each body is the least its caller needs.
#include "golferstate/GolferStateInterim.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "camera/CameraController.h"
#include "core/GLOBALS.h"
#include "course/TerrainGameData.h"
#include "game/GameFlowInterim.h"
#include "game/GameManager.h"
#include "golferstate/GolferState.h"
#include "golferstate/GolferStates.h"
#include "game/GamePlayer.h"
#include "graphics/ViewController.h"
#include "shot/Physics.h"

GolferInterimState gGolferInterim;
namespace {
GolferInterimBody sGolfers[4];
GolferInterimCamera sCameras[4];
}  // namespace

void GolferInterim_Reset() {
    gGolferInterim = GolferInterimState{};
    gInterimRingScale = 0.0f;
    for (GolferInterimBody& g : sGolfers) g = GolferInterimBody{};
    for (GolferInterimCamera& c : sCameras) c = GolferInterimCamera{};
}

void OnlinePrintf(const char* format, ...) {
    if (!gGolferInterim.trace) return;
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    gGolferInterim.trace(line);
}
bool GUI_IsPauseMenuOpen() {
    return gGolferInterim.pauseMenuOpen != 0;
}
uint8_t playWiiTutorial = 0;

namespace {
bool Ok(PlayerNumber_t p) {
    return p >= 0 && p < 4;
}
}  // namespace

float SW_InterimBackswingAmount(PlayerNumber_t p) {
    return Ok(p) ? gGolferInterim.backswingAmount[p] : 0.0f;
}
void SW_InterimResetBackswingAmount(PlayerNumber_t p) {
    if (!Ok(p)) return;
    gGolferInterim.backswingAmount[p] = 0.0f;
    sGolfers[p].progressRef = 0.0f;
    sGolfers[p].holdCounter = 0;
}
void SW_InterimRequestFidget(PlayerNumber_t p) {
    ++gGolferInterim.fidgetRequests;
    GSI_RequestAnim(p, gsi::kAnimFidget);
}
void SW_InterimSetClipRate(PlayerNumber_t p, float rate) {
    if (!Ok(p)) return;
    gGolferInterim.clipRate[p] = rate;
    if (GolferInterimBody* g = GSI_Golfer(p)) g->clock.speed = rate;
}

void SW_InterimShowPointDownIcon(PlayerNumber_t p, bool show) {
    if (Ok(p)) gGolferInterim.pointDownIcon[p] = show ? 1 : 0;
}
void SW_InterimShowPuttForce(PlayerNumber_t, int32_t force) {
    gGolferInterim.puttForce = force;
}
void SW_InterimResetBoostRings(PlayerNumber_t) {
    ++gGolferInterim.boostRingResets;
}
bool SW_InterimStickOption(PlayerNumber_t p) {
    return Ok(p) && gGolferInterim.stickOption[p] != 0;
}
bool SW_InterimTargetInPenaltyZone(PlayerNumber_t) {
    return gGolferInterim.targetInPenaltyZone != 0;
}
void SW_InterimSetSecondStickTarget(PlayerNumber_t, float x, float y) {
    gGolferInterim.secondStickTarget[0] = x;
    gGolferInterim.secondStickTarget[1] = y;
}
void GUI_ToggleUI(PlayerNumber_t, uint8_t on) {
    GSI_Note("GUI_ToggleUI");
    gGolferInterim.hudVisible = on ? 1 : 0;
}
bool GUI_IsUIVisible(PlayerNumber_t) {
    return gGolferInterim.hudVisible != 0;
}
bool GSI_PopupFirstFlag() {
    return gGolferInterim.popupFirstFlag != 0;
}
bool GSI_TrainingSubScreenShown() {
    return gGolferInterim.trainingSubScreenShown != 0;
}
bool GSI_TrainingAdvanceSubScreen() {
    if (!gGolferInterim.trainingSubScreenAdvances) return false;
    gGolferInterim.trainingSubScreenShown = 0;
    return true;
}
bool GSI_TrainingBlocksSwing() {
    return gGolferInterim.trainingBlocksSwing != 0;
}
bool GSI_SpeedButtonsUsable() {
    return gGolferInterim.speedButtonsAllowed && !gGolferInterim.speedButtonsDisabled;
}
void GSI_SetFastMotion(bool on) {
    gGolferInterim.fastMotion = on ? 1 : 0;
}
namespace {
int32_t recordsQued, trophyQued, unlockQued, golferQued, golferWTQued, movieQued, trackingKorvoQued,
    scenariosQued, allTimeVkaRecordsQued, statsLeadersQued, realTimeEventsQued, trackingLegendsQued,
    caddieTipQued, miniGameQued;
}  // namespace
int32_t* const gReplayMessageCounters[20] = {
    &recordsQued,      &bonusShotQued,      &bonusHoleQued,       &bonusGameQued,
    &trophyQued,       &unlockQued,         &golferQued,          &golferWTQued,
    &movieQued,        &trackingKorvoQued,  &scenariosQued,       &allTimeVkaRecordsQued,
    &statsLeadersQued, &realTimeEventsQued, &trackingLegendsQued, &caddieTipQued,
    &specialsQued,     &specialsCustomQued, &miniGameQued,        &miniGamePromptQued,
};

bool SW_InterimPracticeMode(PlayerNumber_t p) {
    return Ok(p) && (gGolferInterim.practiceMode[p] & 1u) != 0;
}
void SW_InterimClearSwingInitialised(PlayerNumber_t p) {
    if (Ok(p)) gGolferInterim.swingInitialised[p] = 0;
}
int32_t SW_InterimSpecialEquipmentItems(PlayerNumber_t) {
    return 0;
}
float gInterimRingScale = 0.0f;


// ---- the stand-in golfer ----------------------------------------------------------------------------------

namespace {

void StartClip(GolferInterimBody& g) {
    const bool swing = g.current == gsi::kAnimSwing || g.current == gsi::kAnimFollowThrough ||
                       g.current == gsi::kAnimSwingDone;
    g.swingTags = swing ? 1 : 0;
    g.clock.start = 0.0f;
    g.clock.end = swing ? gsi::kSwingClipEnd : 1.0f;
    for (int i = 0; i < gsi::kClipTags; ++i) g.tagActive[i] = 0;
    if (swing) {
        g.tagActive[2] = 1;
        g.tagTime[2] = gsi::kSwingTagImpact;
    } else if (g.current == gsi::kAnimTapIn) {
        g.tagActive[2] = 1;
        g.tagTime[2] = 0.5f;
    }
    g.clock.flags &= ~(kSKATimePaused | kSKATimePaused2 | kSKATimeReachedEnd);
    // The follow-through plays the rest of the swing clip from where it is; every other clip restarts.
    if (g.current != gsi::kAnimFollowThrough && g.current != gsi::kAnimSwingDone) {
        g.clock.current = g.clock.start;
        g.clock.flags &= ~kSKATimeBackwards;
    }
}

}  // namespace

GolferInterimBody* GSI_Golfer(PlayerNumber_t p) {
    if (!Ok(p) || gGolferInterim.noGolfer[p]) return nullptr;
    return &sGolfers[p];
}

void GSI_RequestAnim(PlayerNumber_t p, int32_t state) {
    GolferInterimBody* g = GSI_Golfer(p);
    if (!g || g->target == state) return;
    if (g->current == gsi::kAnimFollowThrough || g->current == gsi::kAnimSwingDone) g->clock.speed = 1.0f;
    g->target = state;
    g->current = state;
    g->changeFlag = 0;
    ++g->requests;
    StartClip(*g);
}

void GSI_ResetAnim(PlayerNumber_t p) {
    GolferInterimBody* g = GSI_Golfer(p);
    if (!g) return;
    g->clock.speed = 1.0f;
    g->current = g->target = 0;
    g->changeFlag = 0;
    StartClip(*g);
}

void GSI_SetClipTime(PlayerNumber_t p, float t) {
    GolferInterimBody* g = GSI_Golfer(p);
    if (!g) return;
    if (t == -10000.0f)
        g->clock.current = g->clock.end;
    else if (t == -30000.0f)
        g->clock.current = g->clock.start;
    else if (t != -20000.0f)
        g->clock.current = std::fmin(std::fmax(t, g->clock.start), g->clock.end);
}

float GSI_SwingProgress(PlayerNumber_t p) {
    GolferInterimBody* g = GSI_Golfer(p);
    if (!g || g->current != gsi::kAnimSwing) return 0.0f;
    const float v = (g->clock.current - gsi::kSwingTagStart) / (gsi::kSwingTagTop - gsi::kSwingTagStart);
    return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
}

void GSI_SetBackwards(PlayerNumber_t p, bool backwards) {
    if (GolferInterimBody* g = GSI_Golfer(p)) {
        if (backwards)
            g->clock.flags |= kSKATimeBackwards;
        else
            g->clock.flags &= ~kSKATimeBackwards;
    }
}
bool GSI_PlayingBackwards(PlayerNumber_t p) {
    GolferInterimBody* g = GSI_Golfer(p);
    return g && (g->clock.flags & kSKATimeBackwards);
}

// ---- the camera layer ----------------------------------------------------------------------------

CameraController_t* GSI_Camera(PlayerNumber_t p) {
    if (!Ok(p)) return nullptr;
    const int32_t view = GetGamePlayer(p)->viewIndex;
    return view >= 0 && view < VC_NUM_VIEWS ? &gViewControllers[view].sCameraController : nullptr;
}
GolferInterimCamera* GSI_CamState(PlayerNumber_t p) {
    if (!Ok(p)) return nullptr;
    const int32_t view = GetGamePlayer(p)->viewIndex;
    return view >= 0 && view < VC_NUM_VIEWS ? &sCameras[view] : nullptr;
}
void GSI_CamSetMode(PlayerNumber_t p, int32_t mode) {
    CameraController_t* cc = GSI_Camera(p);
    GolferInterimCamera* cs = GSI_CamState(p);
    if (!cc || !cs) return;
    const int32_t before = cc->m_Mode;
    CameraController_SetCameraMode(cc, static_cast<CameraMode_t>(mode), p, GetGamePlayer(p)->viewIndex);
    if (cc->m_Mode != before) cs->timeInMode = 0.0f;
    ++cs->modeChanges;
    if (mode == CAMMODE_POSTSHOT || mode == CAMMODE_INHOLE) cs->postShotTimer = cs->cutTimer = 0.0f;
}
int32_t GSI_CamMode(PlayerNumber_t p) {
    CameraController_t* cc = GSI_Camera(p);
    return cc ? cc->m_Mode : CAMMODE_HOLD;
}
int32_t GSI_CamFadeState(PlayerNumber_t p) {
    CameraController_t* cc = GSI_Camera(p);
    return cc ? cc->m_Settings.m_FadeState : CAMFADE_NONE;
}
void GSI_CamFadeOut(PlayerNumber_t p, float seconds) {
    float colour[4] = {0.0f, 0.0f, 0.0f, 0.5f};
    if (CameraController_t* cc = GSI_Camera(p)) CameraController_FadeOut(cc, colour, seconds);
}
void GSI_CamFadeIn(PlayerNumber_t p, float seconds) {
    float colour[4] = {0.0f, 0.0f, 0.0f, 0.5f};
    if (CameraController_t* cc = GSI_Camera(p)) CameraController_FadeIn(cc, colour, seconds);
}
void GSI_CamSetTint(PlayerNumber_t p) {
    float colour[4] = {0.0f, 0.0f, 0.0f, 0.5f};
    if (CameraController_t* cc = GSI_Camera(p)) CameraController_SetTint(cc, colour);
}

void GSI_Frame(float dt) {
    for (GolferInterimBody& g : sGolfers) {
        const float step = g.clock.speed * dt * ((g.clock.flags & kSKATimeBackwards) ? -1.0f : 1.0f);
        g.clock.current += step;
        if (g.clock.current <= g.clock.start) g.clock.current = g.clock.start;
        if (g.clock.current >= g.clock.end) {
            g.clock.current = g.clock.end;
            g.clock.flags |= kSKATimePaused | kSKATimeReachedEnd;
            if (g.current == gsi::kAnimFollowThrough) g.current = g.target = gsi::kAnimSwingDone;
        }
        if (g.current == gsi::kAnimFollowThrough && g.tagMarker == 2 && g.clock.current >= gsi::kSwingTagImpact)
            g.tagMarker = -1;
    }
    for (int32_t v = 0; v < VC_NUM_VIEWS; ++v) {
        CameraScriptSettings_t& s = gViewControllers[v].sCameraController.m_Settings;
        // A drawn view's fade runs with its camera. A view that is not drawn, or whose camera did not move
        // the fade's clock since the last step (a camera mode that runs no script, or camera data without
        // a chain for the moment), has its fade timed here, so a state waiting for the fade never waits
        // for ever.
        GolferInterimCamera& c = sCameras[v];
        const bool drawn = gViewControllers[v].spRenderCtx != nullptr;
        const bool stalled = s.m_FadeTime == c.seenFadeTime;
        if ((!drawn || stalled) && (s.m_FadeState == CAMFADE_OUT || s.m_FadeState == CAMFADE_IN)) {
            s.m_FadeTime += dt;
            if (s.m_FadeTime >= s.m_FadeDuration)
                s.m_FadeState = s.m_FadeState == CAMFADE_OUT ? CAMFADE_OUT_DONE : CAMFADE_NONE;
        }
        c.seenFadeTime = s.m_FadeTime;
        c.timeInMode += dt;
        c.postShotTimer += dt;
        c.cutTimer += dt;
        c.secondTimer += dt;
        c.shotFinishedTimer += dt;
    }
}

void GSI_Note(const char* name) {
    gGolferInterim.calls.emplace_back(name);
}

