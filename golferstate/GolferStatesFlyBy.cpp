// The fly-by and special states: the hole's opening fly-by, the fly-bys at the player's request (one
// with the hole-history panel and the ball trace of the shots so far), the tab and shot-select holds and
// the 18-skills ideal trajectory.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "ai/Confidence.h"
#include "ai/Event.h"
#include "ai/SitDev.h"
#include "camera/StaticCam.h"
#include "career/UserManager.h"
#include "core/Locale.h"
#include "golferstate/BallTraceLine.h"
#include "golferstate/GolferStatesFlyBy.h"
#include "golferstate/GolferStatesInternal.h"
#include "graphics/ViewController.h"
#include "shot/Physics.h"
#include "uiruntime/ZifAPI.h"

using namespace gs;

uint8_t sFlybySkippedOnInit = 0;
uint8_t showLOCpopup = 0;
float g_v4OriginalCamLocation[4] = {};
uint8_t g_bShouldSetOriginalCamLocation = 0;
int32_t gHoleHistoryShot = 0;
uint8_t gShotSelectClosing = 0;

namespace {

constexpr const char* kPanel = "iHud.flyByLayerClip.holeHistoryClip";
int32_t sFlyByStartFrame = 0;

bool Ok(PlayerNumber_t p) { return p >= 0 && p < 4; }

bool FlyBysOff() { return (gg.options.optionFlags & 2u) != 0; }

// Over when the view's camera flies no route, or the route has no further segment and the view is not
// fading out.
bool FlyByFinished(PlayerNumber_t p) {
    CameraController_t* cc = GSI_Camera(p);
    if (!cc) return true;
    const CameraScriptSettings_t& s = cc->m_Settings;
    if (!s.m_pCurLink) return true;
    return !s.m_pNextLink && s.m_FadeState != CAMFADE_OUT;
}

// The HUD movie's calls, made only while the movie runtime runs.
void HudPlay(const char* clip, const char* label) {
    if (!gZifRuntimeInitialised) return;
    char result[256] = {};
    ZifCallFunction("gotoAndPlay", result, clip, 1, label);
}
void HudVisible(uint8_t on) {
    if (gZifRuntimeInitialised) ZifSetInternalVariable("iHud.flyByLayerClip.holeHistoryClip._visible", int32_t(on));
}

void PanelText(const char* field, const char* text) {
    if (!gZifRuntimeInitialised) return;
    char name[128];
    std::snprintf(name, sizeof name, "%s.text.%s", kPanel, field);
    ZifSetInternalVariable(name, text);
}

void ShowPanelShot(PlayerNumber_t p, int32_t shot, const char* titleKey) {
    Confidence* conf = GetUserConfidence(p);
    if (!conf) return;
    char key[32];
    if (titleKey) {
        PanelText("txtTitle", Locale_GetString(titleKey));
    } else {
        std::snprintf(key, sizeof key, "UI_Shot%02d", shot + 1);
        PanelText("txtTitle", Locale_GetString(key));
    }
    PanelText("txt1", Locale_GetString("UI_Power"));
    PanelText("txt2", Locale_GetString("UI_ClubType"));
    PanelText("txt3", Locale_GetString("UI_Distance"));
    PanelText("txt4", Locale_GetString("UI_ShotType"));
    char value[64];
    std::snprintf(value, sizeof value, "%i", conf->GetShotStatPower(shot, 0));
    PanelText("value1", value);
    // INTERIM: the screens' distance format is not built: the distance shows in whole yards.
    std::snprintf(value, sizeof value, "%i", conf->GetShotStatDistance(shot, 0));
    PanelText("value3", value);
    std::snprintf(key, sizeof key, "UI_Club%02d", conf->GetShotStatClub(shot, 0));
    PanelText("value2", Locale_GetString(key));
    std::snprintf(key, sizeof key, "UI_ShotType%d", conf->GetShotStatShotType(shot, 0));
    PanelText("value4", Locale_GetString(key));
}

}  // namespace

void HoleHistory_ComputeMarks(int32_t n, const int32_t* totals, int32_t* marks) {
    const int32_t last = n > 0 ? totals[n - 1] : 0;
    for (int32_t k = 0; k < n; ++k) {
        // A divisor of 0 counts as 0 %.
        int32_t m = last != 0 ? static_cast<int32_t>(100.0f * float(totals[k]) / float(last)) : 0;
        m = m / 10 * 10;
        for (int guard = 0; guard < 20 && (n - (k + 1)) * 10 >= 100 - m; ++guard) m -= 10;
        if (k > 0)
            for (int guard = 0; guard < 20 && m <= marks[k - 1]; ++guard) m += 10;
        marks[k] = m;
    }
}

// ---- InitialFlyBy ------------------------------------------------------------------------------------

void STATEFUNC_InitialFlyByInit(PlayerNumber_t p) {
    if (!Ok(p)) return;
    SitDev_ResetDelayedFlyBy();
    EVENT_Trigger(p, EVENTID_FlyByEvent, nullptr, -1);
    GSI_CamSetMode(p, 13);
    GSI_CamFadeIn(p, 0.5f);
    GolfCamera_SetCameraMatrixMode(0);
    // INTERIM: the view manager's size saving and full-screen viewport, the soft focus, the characters'
    // rendering preparation, the crowd applause and the game effects' reset are recorded only.
    GSI_Note("ViewController_SaveCurrentSize");
    gGolferStatePlayer[p].savedBall = Ball(p);
    AIInitialSetup(p, true, 0);
    GSI_ResetAnim(p);
    GSI_RequestAnim(p, 2);
    GSI_Note("Gaud_InitFlyBy");
    if (!gg.demo) Hint(359, 1);
    sFlyByStartFrame = GM_FrameCounter();
}

void STATEFUNC_InitialFlyByUpdate(PlayerNumber_t p) {
    if (!Ok(p)) return;
    // INTERIM: the self-running demo does not fly the hole yet (a full route makes the attract demo's
    // runs too long for their budgets): in the demo the fly-by ends on its first update.
    const bool demo = gg.demo != 0;
    if (demo || FlyBysOff() || !GolfCamera_AllowSpecialCameraType(22) || FlyByFinished(p)) {
        GOLFERSTATE_Pop(p);
        EVENT_Trigger(p, EVENTID_FlyByEventDone, nullptr, -1);
        return;
    }
    // A press from the twelfth frame after the hole's loop began skips the fly-by: it pops this frame.
    // INTERIM: the localized-text popups are not built: the language-1 popup is never up, so the delayed
    // fly-by is never played from here.
    // INTERIM: the main loop's start frame is not recorded; the fly-by's own first frame stands for it.
    const bool press = Human(p) ? (Pressed(p, 0) || Held(p, 0)) : Input_AnyPadPressed(~0u);
    if (press && GM_FrameCounter() - sFlyByStartFrame > 11) {
        sFlybySkippedOnInit = 1;
        SitDev_SetFlybySkippedOnInitFlag(1);
        GOLFERSTATE_Pop(p);
        EVENT_Trigger(p, EVENTID_FlyByEventDone, nullptr, -1);
    }
}

void STATEFUNC_InitialFlyByExit(PlayerNumber_t p) {
    if (!Ok(p)) return;
    GSI_Note("ViewController_RestoreSize");
    if (!gg.demo) Hint(359, 0);
    if (GameModeBase* mode = Mode()) mode->InitialFlyByDone(p);
    GSI_Note("Gaud_ExitFlyBy");
    Ball(p) = gGolferStatePlayer[p].savedBall;
}

// ---- MidHoleFlyBy and HoleHistoryFlyBy ---------------------------------------------------------------

void STATEFUNC_MidHoleFlyByInit(PlayerNumber_t p) {
    if (!Ok(p)) return;
    HudPlay("iHud.flyByLayerClip", "show");
    HudVisible(0);
    EVENT_Trigger(p, EVENTID_FlyByEvent, nullptr, -1);
    if (CameraController_t* cc = GSI_Camera(p)) cc->m_SavedMode = cc->m_Mode;
    GSI_CamSetMode(p, 13);
    GolfCamera_SetCameraMatrixMode(0);
    GUI_ToggleUI(p, 0);
    // INTERIM: the putt-preview movie switch (UIHud) and the soft focus are not built.
    if (!gg.demo) {
        Hint(359, 1);
        showLOCpopup = 0;
    } else {
        showLOCpopup = 1;
    }
    gHoleHistoryShot = 0;
    g_bShouldSetOriginalCamLocation = 1;
    if (CameraController_t* cc = GSI_Camera(p)) std::memcpy(g_v4OriginalCamLocation, cc->m_Pos, sizeof(float) * 4);
    GSI_Note("GameEffects_Pause 1");
}

void STATEFUNC_MidHoleFlyByUpdate(PlayerNumber_t p) {
    if (!Ok(p)) return;
    const bool button = Human(p) ? Pressed(p, 37) : Input_AnyPadPressed(~0u);
    if (FlyBysOff() || FlyByFinished(p) || button) {
        if (button) GSI_Note("Gaud_StopComment");
        GOLFERSTATE_Pop(p);
    }
}

void STATEFUNC_MidHoleFlyByExit(PlayerNumber_t p) {
    if (!Ok(p)) return;
    if (CameraController_t* cc = GSI_Camera(p)) GSI_CamSetMode(p, cc->m_SavedMode);
    if (!gg.demo) Hint(359, 0);
    GUI_ToggleUI(p, 1);
    GSI_Note("GameEffects_Pause 0");
    HudPlay("iHud.flyByLayerClip", "hide");
}

void STATEFUNC_HoleHistoryFlyByInit(PlayerNumber_t p) {
    if (BallTraceLine* t = BallTraceLine::GetSingletonPtr()) t->Init();
    STATEFUNC_MidHoleFlyByInit(p);
    HudVisible(1);
}

void STATEFUNC_HoleHistoryFlyByUpdate(PlayerNumber_t p) {
    STATEFUNC_MidHoleFlyByUpdate(p);
    if (!Ok(p)) return;
    CameraController_t* cc = GSI_Camera(p);
    Confidence* conf = GetUserConfidence(p);
    if (!cc || !conf) return;
    const float dx = cc->m_Pos[0] - g_v4OriginalCamLocation[0], dy = cc->m_Pos[1] - g_v4OriginalCamLocation[1],
                dz = cc->m_Pos[2] - g_v4OriginalCamLocation[2];
    const float moved = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (g_bShouldSetOriginalCamLocation && moved > 1.0f) {
        std::memcpy(g_v4OriginalCamLocation, cc->m_Pos, sizeof(float) * 4);
        g_bShouldSetOriginalCamLocation = 0;
        ShowPanelShot(p, 0, "UI_1stShot");
    }
    const float route = StaticCam_GetFlybyTotalDistance(static_cast<uint32_t>(GolfCamera_GetCurrentFlybyRoute()));
    const int32_t progress = route != 0.0f ? static_cast<int32_t>(100.0f * (moved / route)) : 0;
    const int32_t n = std::clamp(conf->GetHoleStatNumStrokes(0), 0, 5);
    int32_t totals[5] = {}, marks[5] = {};
    for (int32_t k = 0; k < n; ++k) totals[k] = conf->GetShotStatTotalDistance(k, 0);
    HoleHistory_ComputeMarks(n, totals, marks);
    if (BallTraceLine* t = BallTraceLine::GetSingletonPtr()) {
        t->Reset();
        for (int32_t k = 0; k < n; ++k) {
            const ConfShotRecord* path = conf->GetShotPath(k, 0);
            if (!path) continue;
            BallTracePoint stored;
            for (int i = 0; i < 9; ++i) stored.point[i / 3][i % 3] = path->point[i].get();
            t->AppendShotConfidence(&stored);
        }
    }
    const int32_t shown = std::clamp(gHoleHistoryShot, 0, 4);
    if (n > 0 && progress > marks[std::min(shown, n - 1)] && gHoleHistoryShot < n - 1) {
        ++gHoleHistoryShot;
        ShowPanelShot(p, gHoleHistoryShot, nullptr);
    }
}

void STATEFUNC_HoleHistoryFlyByExit(PlayerNumber_t p) {
    if (BallTraceLine* t = BallTraceLine::GetSingletonPtr()) t->Reset();
    STATEFUNC_MidHoleFlyByExit(p);
}

// ---- Tabs and Inactivity -----------------------------------------------------------------------------

void STATEFUNC_TabsInit(PlayerNumber_t) {
    // INTERIM: the HUD's remote-down icon is not built.
    GSI_Note("UIHud::ShowPointWiiRemoteDownIcon 0");
}

void STATEFUNC_InactivityInit(PlayerNumber_t p) {
    if (!Ok(p)) return;
    GUI_ToggleUI(p, 0);
    GSI_CamSetMode(p, 30);
}

void STATEFUNC_InactivityUpdate(PlayerNumber_t p) {
    if (!Ok(p)) return;
    if (gShotSelectClosing) return;
    bool leave = (Pad(p) & 0xFFFFu) != 0;
    const int32_t ch = Shot(p)->controller;
    if (!leave && ch >= 0 && ch < kInputChannels) {
        if (const Controller_StickInfo* s = Input_sGetStickInfo(ch)) {
            const uint8_t axes[4] = {s->mainX, s->mainY, s->subX, s->subY};
            for (uint8_t a : axes) leave = leave || a < 96 || a > 160;
        }
    }
    if (leave) GOLFERSTATE_Pop(p);
    AIPhantomThink();
}

void STATEFUNC_InactivityExit(PlayerNumber_t p) {
    if (!Ok(p)) return;
    if (gShotSelectClosing) {
        gShotSelectClosing = 0;
        return;
    }
    GSI_CamSetMode(p, GOLFERSTATE_GetCurrentState(p) == GSTATE_SWING ? 15 : 0);
    GUI_ToggleUI(p, 1);
}

// ---- Skills18IdealShot -------------------------------------------------------------------------------

void STATEFUNC_Skills18IdealShotInit(PlayerNumber_t p) {
    if (!Ok(p)) return;
    gGolferStatePlayer[p].savedBall = Ball(p);
    PhysicsBall_t& b = Ball(p);
    b.flags |= 0x5080u;
    CoreShotInfo_t* s = Shot(p);
    float forward[4] = {0.0f, 0.0f, 1.0f, 0.0f}, stroke[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    Physics_ShotImpact(&b, s->club, s->putterClass, s->shotType, 0.0f, 1.0f, s->aimAngle, forward, stroke, 0, 0);
    Physics_Simulate(&b, 24);
    GSI_CamSetMode(p, 12);
    GSI_Note("UIHud::StartSkills18TrajectoryHud");
}

void STATEFUNC_Skills18IdealShotUpdate(PlayerNumber_t p) {
    if (!Ok(p)) return;
    PhysicsBall_t& b = Ball(p);
    const int32_t steps = static_cast<int32_t>(std::lround(gg.frameTime * gg.framesPerSec));
    for (int32_t i = 0; i < steps; ++i) Physics_Simulate(&b, 24);
    const float vy = b.velocity[1];
    if ((b.flags & 2u) || vy < -8.0f || (vy < 0.0f && b.altitude < 3.0f)) GOLFERSTATE_Pop(p);
}

void STATEFUNC_Skills18IdealShotExit(PlayerNumber_t p) {
    if (!Ok(p)) return;
    GSI_CamSetMode(p, 15);
    Ball(p) = gGolferStatePlayer[p].savedBall;
    GSI_Note("UIHud::EndSkills18TrajectoryHud");
}
