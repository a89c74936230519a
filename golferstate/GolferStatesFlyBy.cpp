// The fly-by and special states: the hole's opening fly-by, the fly-bys at the player's request (one
// with the hole-history panel and the ball trace of the shots so far), the tab and shot-select holds and
// the 18-skills ideal trajectory, the practice player's ball placement, and the two states no path enters
// (the orbit view and the end of the boast challenge).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "career/GolferBonus.h"
#include "ai/Confidence.h"
#include "ai/Event.h"
#include "ai/SitDev.h"
#include "anim/CharacterState.h"
#include "audio/Gaud.h"
#include "camera/CamPlacement.h"
#include "camera/StaticCam.h"
#include "career/UserManager.h"
#include "character/Character.h"
#include "core/Locale.h"
#include "course/TerrainGameData.h"
#include "course/TerrainRenderer.h"
#include "golferstate/BallTraceLine.h"
#include "golferstate/GolferStatesFlyBy.h"
#include "golferstate/GolferStatesInternal.h"
#include "graphics/RenderCtx.h"
#include "graphics/ViewController.h"
#include "graphics/Viewport.h"
#include "shot/MaterialTypes.h"
#include "shot/Physics.h"
#include "shot/PlaceBall.h"
#include "course/SoftFocus.h"
#include "hud/UIShotSelect.h"
#include "shot/SwingModel.h"
#include "ui/UIHelpers.h"
#include "uiruntime/ZifAPI.h"

using namespace gs;

uint8_t sFlybySkippedOnInit = 0;
uint8_t showLOCpopup = 0;
float g_v4OriginalCamLocation[4] = {};
uint8_t g_bShouldSetOriginalCamLocation = 0;
int32_t gHoleHistoryShot = 0;

namespace {

constexpr const char* kPanel = "iHud.flyByLayerClip.holeHistoryClip";
uint32_t sViewsTurnedOff = 0;  // the other players' views the opening fly-by turned off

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
    // The whole yards of the statistics in the large unit with its word, as the post-shot read-out shows them.
    UIFormat_GenericDistanceString(static_cast<float>(conf->GetShotStatDistance(shot, 0)), value, sizeof value, 0,
                                   kUIDistanceLargeUnit);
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
    GamePlayer* gp = GP(p);
    const int32_t view = gp->viewIndex;
    const bool viewOk = view >= 0 && view < VC_NUM_VIEWS;
    SitDev_ResetDelayedFlyBy();
    EVENT_Trigger(p, EVENTID_FlyByEvent, nullptr, -1);
    if (viewOk) ViewController_TurnOnViewController(view, 1);
    GSI_CamSetMode(p, 13);
    GSI_CamFadeIn(p, 0.5f);
    GolfCamera_SetCameraMatrixMode(0);
    // The fly-by fills the screen: this view is kept at its size for the exit and spread over the whole
    // screen, every other view is turned off, and both of the player's views follow the player.
    if (viewOk) {
        ViewController_SaveCurrentSize(view);
        sViewsTurnedOff = 0;
        if (RC_SRenderCtx* rc = gViewControllers[view].spRenderCtx; rc && rc->spViewport) {
            VM_SViewport* vp = rc->spViewport;
            vp->fX = vp->fY = 0.0f;
            vp->fWidth = vp->fHeight = 1.0f;
            VM_vUpdateInternalViewportRectData(vp);
        }
        for (int32_t v = 0; v < VC_NUM_VIEWS; ++v)
            if (v != view && v != gp->cameraViewIndex && ViewController_IsActive(v)) {
                ViewController_TurnOnViewController(v, 0);
                sViewsTurnedOff |= 1u << v;
            }
        for (int32_t v : {view, gp->cameraViewIndex})
            if (v >= 0 && v < VC_NUM_VIEWS) ViewController_SetActivePlayerNumber(v, p);
    }
    DF_vTurnOff(p);
    GM_MovePlayerToBall(p);
    GetGamePlayer(p)->savedPreShotBall = Ball(p);
    AIInitialSetup(p, true, 0);
    Character_PrepareForRendering(p, 1);
    if (gp->character) gp->character->flags |= 0x20cu;
    if (GolferBody* g = GSI_Golfer(p)) g->characterFlags |= 0x20cu;
    GSI_ResetAnim(p);
    GSI_RequestAnim(p, 2);
    Ter_StartCrowdApplauseAnimation(1.0f, 12.0f, 0.1f);
    GameEffects_ResetGameEffectSettings();
    for (xViewControllerData& vc : gViewControllers) vc.bAllPlayersOnGreen = 0;
    Gaud_InitFlyBy();
    if (!Locale_PopupDelay() && !gg.demo) Hint(359, 1);
}

void STATEFUNC_InitialFlyByUpdate(PlayerNumber_t p) {
    if (!Ok(p)) return;
    // In the self-running demo a press on any pad is the demo's own (it ends the demo): the fly-by
    // neither tests anything else nor ends in that frame, unless a localized-text popup is up.
    CameraController_t* cc = GSI_Camera(p);
    if (gg.demo && Input_AnyPadPressed(0) && !(cc && cc->m_bFlyByHeld)) return;
    if (FlyBysOff() || !GolfCamera_AllowSpecialCameraType(22) || FlyByFinished(p)) {
        GUI_HideLocalizedTextPopup();
        GOLFERSTATE_Pop(p);
        EVENT_Trigger(p, EVENTID_FlyByEventDone, nullptr, -1);
        return;
    }
    // The localized-text popup of language 1 is served first: the fly-by camera holds its route while the
    // popup it opened is up (its held byte), and when the popup has closed the delayed fly-by plays.
    gg.languageIsOne = Locale_GetLanguage() == 1 ? 1 : 0;
    if (cc && cc->m_bFlyByHeld && gg.languageIsOne) {
        GUI_UpdateLocalizedTextPopup();
        if (!GUI_IsLocalizedTextPopupActive()) {
            cc->m_bFlyByHeld = 0;
            SitDev_PlayDelayedFlyBy();
        }
        return;
    }
    // A press from the twelfth frame after the hole's loop began skips the fly-by: it pops this frame.
    const bool press = Human(p) ? (Pressed(p, 0) || Held(p, 0)) : Input_AnyPadPressed(~0u);
    if (press && GM_FrameCounter() - gg.mainLoopStartFrame > 11) {
        sFlybySkippedOnInit = 1;
        SitDev_SetFlybySkippedOnInitFlag(1);
        gg.languageIsOne = 0;
        GUI_HideLocalizedTextPopup();
        GOLFERSTATE_Pop(p);
        EVENT_Trigger(p, EVENTID_FlyByEventDone, nullptr, -1);
    }
}

void STATEFUNC_InitialFlyByExit(PlayerNumber_t p) {
    if (!Ok(p)) return;
    const int32_t view = GP(p)->viewIndex;
    if (view >= 0 && view < VC_NUM_VIEWS) {
        ViewController_RestoreSize(view);
        // The players' views come back on (those the fly-by turned off and its own) with this view's fade,
        // so they share the fly-by's ending; from a skill-zone tee they all fade out.
        const CameraScriptSettings_t own = gViewControllers[view].sCameraController.m_Settings;
        for (int32_t v = 0; v < VC_NUM_VIEWS; ++v) {
            if (v != view && !(sViewsTurnedOff & (1u << v))) continue;
            ViewController_TurnOnViewController(v, 1);
            CameraScriptSettings_t& s = gViewControllers[v].sCameraController.m_Settings;
            s.m_FadeState = GM_SkillZoneTeeFlag() ? CAMFADE_OUT : own.m_FadeState;
            std::memcpy(s.m_FadeColour, own.m_FadeColour, sizeof s.m_FadeColour);
            s.m_FadeTime = own.m_FadeTime;
            s.m_FadeDuration = own.m_FadeDuration;
        }
        sViewsTurnedOff = 0;
    }
    if (!gg.demo) Hint(359, 0);
    if (GameModeBase* mode = Mode()) mode->InitialFlyByDone(p);
    Gaud_ExitFlyBy();
    Ball(p) = GetGamePlayer(p)->savedPreShotBall;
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
    gUIHud.ShowPuttPreviewZif(0);
    DF_vTurnOff(p);
    if (!Locale_PopupDelay() && !gg.demo) {
        Hint(359, 1);
        showLOCpopup = 0;
    } else {
        showLOCpopup = 1;
        SitDev_ResetDelayedFlyBy();
    }
    gHoleHistoryShot = 0;
    g_bShouldSetOriginalCamLocation = 1;
    if (CameraController_t* cc = GSI_Camera(p)) std::memcpy(g_v4OriginalCamLocation, cc->m_Pos, sizeof(float) * 4);
    GameEffects_Pause(1);
}

void STATEFUNC_MidHoleFlyByUpdate(PlayerNumber_t p) {
    if (!Ok(p)) return;
    // In language 1 the localized-text popup shows once, holding the fly-by camera (its held byte) while it
    // is up; the delayed fly-by plays when it has closed. The popup reads its page and close buttons here,
    // as in the opening fly-by: nothing else would, and the fly-by would hold for good.
    const bool one = Locale_GetLanguage() == 1;
    CameraController_t* cc = GSI_Camera(p);
    if (cc && showLOCpopup && one) {
        cc->m_bFlyByHeld = GUI_ShowLocalizedTextPopup() ? 1 : 0;
        showLOCpopup = 0;
    }
    if (cc && cc->m_bFlyByHeld && one) {
        GUI_UpdateLocalizedTextPopup();
        cc->m_bFlyByHeld = GUI_IsLocalizedTextPopupActive() ? 1 : 0;
        if (!cc->m_bFlyByHeld) SitDev_PlayDelayedFlyBy();
        return;
    }
    const bool button = Human(p) ? Pressed(p, 37) : Input_AnyPadPressed(~0u);
    if (FlyBysOff() || FlyByFinished(p) || button) {
        if (button) Gaud_StopComment();
        GUI_HideLocalizedTextPopup();
        GOLFERSTATE_Pop(p);
    }
}

void STATEFUNC_MidHoleFlyByExit(PlayerNumber_t p) {
    if (!Ok(p)) return;
    if (CameraController_t* cc = GSI_Camera(p)) GSI_CamSetMode(p, cc->m_SavedMode);
    if (!gg.demo) Hint(359, 0);
    GUI_ToggleUI(p, 1);
    if ((Practice(p) & kPracticeOn) && (Practice(p) & kPracticePutt)) gUIHud.ShowPuttPreviewZif(1);
    GameEffects_Pause(0);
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
    gUIHud.ShowPointWiiRemoteDownIcon(0);
}

void STATEFUNC_InactivityInit(PlayerNumber_t p) {
    if (!Ok(p)) return;
    GUI_ToggleUI(p, 0);
    GSI_CamSetMode(p, 30);
}

void STATEFUNC_InactivityUpdate(PlayerNumber_t p) {
    if (!Ok(p)) return;
    // While the ball choice is up, its own input decides; no button ends the inactivity state.
    if (gUIShotSelect.mSkipInactivityExit) return;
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
    // Leaving after the ball choice: the screen has set the cameras itself.
    if (gUIShotSelect.mSkipInactivityExit) {
        gUIShotSelect.mSkipInactivityExit = 0;
        return;
    }
    // The state being left is still the top of the stack here: the one below decides the camera.
    CameraBackToSwing(p);
    GUI_ToggleUI(p, 1);
}

// ---- Skills18IdealShot -------------------------------------------------------------------------------

void STATEFUNC_Skills18IdealShotInit(PlayerNumber_t p) {
    if (!Ok(p)) return;
    GetGamePlayer(p)->savedPreShotBall = Ball(p);
    PhysicsBall_t& b = Ball(p);
    b.flags |= 0x5080u;
    CoreShotInfo_t* s = Shot(p);
    float forward[4] = {0.0f, 0.0f, 1.0f, 0.0f}, stroke[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    Physics_ShotImpact(&b, s->club, s->putterClass, s->shotType, 0.0f, 1.0f, s->aimAngle, forward, stroke, 0, 0);
    Physics_Simulate(&b, 24);
    GSI_CamSetMode(p, 12);
    gUIHud.StartSkills18TrajectoryHud();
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
    Ball(p) = GetGamePlayer(p)->savedPreShotBall;
    gUIHud.EndSkills18TrajectoryHud();
}

// ---- PlaceBall -----------------------------------------------------------------------------------------

namespace {

enum : int32_t {
    kEventPlaceBallRotateLeft = 23,
    kEventPlaceBallRotateRight = 24,
    kEventPlaceBallForward = 25,
    kEventPlaceBallBack = 26,
};
constexpr int32_t kStarChallengeMode = 28;

void SetCharacterFlags(PlayerNumber_t p, uint32_t flags) {
    if (TCharacter* c = GP(p)->character) c->flags |= flags;
    if (GolferBody* g = GSI_Golfer(p)) g->characterFlags |= flags;
}

}  // namespace

void STATEFUNC_PlaceBallInit(PlayerNumber_t p) {
    if (!Ok(p)) return;
    GamePlayer* gp = GP(p);
    CoreShotInfo_t* shot = Shot(p);
    PhysicsBall_t& ball = Ball(p);
    gg.replaying = 0;
    std::memcpy(shot->startPosition, ball.position, sizeof(float) * 4);
    // The shot position sits on the ground that supports it, unless that ground lies more than a quarter
    // yard above (the ball is under a bridge or a ledge): then on the ground that covers it.
    if (TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD()) {
        float support = Ter_kNoGround, cover = Ter_kNoGround;
        Ter_GetEnclosingGroundHeight(tgd, shot->startPosition, &support, &cover);
        if (support != Ter_kNoGround && support <= shot->startPosition[1] + 0.25f)
            shot->startPosition[1] = support;
        else if (cover != Ter_kNoGround)
            shot->startPosition[1] = cover;
    }
    AIInitialSetup(p, true, 0);
    gGolferStatePlayer[p].aiSetupTimer = 0.0f;
    SetCharacterFlags(p, 0x20cu);
    GSI_ResetAnim(p);
    GameEffects_ResetGameEffectSettings();
    GM_ClearShotBonusStats(p);
    ZeroAimMomentums(p);
    GetGamePlayer(p)->validDrop = PlaceBall_IsValidDropLocation(gp->bpTarget);
    Emotion_UpdatePlayerEmotion(p);
    gp->SetAllPlayersOnGreen(1);
    if (ball.lie != 9 && ball.lie != 10 && ball.lie != 12) gp->SetAllPlayersOnGreen(0);
    DF_vTurnOff(p);
    const bool star = ModeType() == kStarChallengeMode;
    GSI_CamSetMode(p, star ? CAMMODE_MUSEUMNAV : CAMMODE_PLACEBALL);
    gp->bpTarget[0] = shot->startPosition[0];
    gp->bpTarget[2] = shot->startPosition[2];
    const float best = CamScript_GuessBestPlayableHeight(gp->bpTarget, nullptr);
    if (best >= kPhysLowGround) gp->bpTarget[1] = best + (star ? 1.5f : 0.001f);
    PlaceBall_SetupTarget(p);
    SW_vClearBoosts(p);
}

void STATEFUNC_PlaceBallUpdate(PlayerNumber_t p) {
    if (!Ok(p)) return;
    if (GameModeBase* mode = Mode()) mode->UpdateAnalogueControlllers(p);
    if (gg.pauseWord != 0) return;
    GamePlayer* gp = GP(p);
    PhysicsBall_t& ball = Ball(p);
    if (Pressed(p, 42) && GetGamePlayer(p)->validDrop) {
        if (Physics_DropBall(&ball, gp->bpTarget)) {
            TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD();
            const TGD_MaterialInfo* m = tgd ? Ter_GetSupportingGroundMaterial(tgd, ball.position) : nullptr;
            if (m && m->uiLieID.get() == kMatClassTeebox) {
                const float here[4] = {ball.position[0], ball.position[1], ball.position[2], 1.0f};
                Physics_InitBall(&ball, here, p, 0);
            }
            std::memcpy(Shot(p)->startPosition, ball.position, sizeof(float) * 4);
            GOLFERSTATE_Switch(GSTATE_PRE_SHOT, p);
            return;
        }
    } else if (Pressed(p, 23) && ball.lie != 0 && GM_PlayerTakeMulligan(p)) {
        SetCharacterFlags(p, 0x20cu);
        Character_PrepareForRendering(p, 1);
        PlaceBall_ResetMarker(p);
        GSI_ResetAnim(p);
        GSI_RequestAnim(p, gsi::kAnimFidget);
        CharacterState_UpdateSKAState(gp->character);
    }
    if (Held(p, 24))
        EVENT_Trigger(p, kEventPlaceBallRotateLeft, nullptr, -1);
    else if (Held(p, 25))
        EVENT_Trigger(p, kEventPlaceBallRotateRight, nullptr, -1);
    if (Held(p, 26))
        EVENT_Trigger(p, kEventPlaceBallForward, nullptr, -1);
    else if (Held(p, 27))
        EVENT_Trigger(p, kEventPlaceBallBack, nullptr, -1);
    PlaceBall_UpdateMomentums(p, 1.0f);
}

void STATEFUNC_PlaceBallExit(PlayerNumber_t) {
    GUI_ShowToggleFullScreenUI(1);
}

// ---- EllipseOrbit and EndBoastChallenge (in the table; no path enters them) -------------------------------

void STATEFUNC_EllipseOrbitInit(PlayerNumber_t p) {
    if (Ok(p)) GSI_CamSetMode(p, CAMMODE_ELLIPSEORBIT);
}

void STATEFUNC_EllipseOrbitUpdate(PlayerNumber_t p) {
    if (!Ok(p)) return;
    AIPhantomThink();
    if (Pressed(p, 68)) {
        GOLFERSTATE_Pop(p);
        return;
    }
    ZoomShotChanges(p);
    TARGET_UpdateMomentums(p, 1);
}

void STATEFUNC_EllipseOrbitExit(PlayerNumber_t p) {
    if (Ok(p)) CameraBackToSwing(p);
}

void STATEFUNC_EndBoastChallengeInit(PlayerNumber_t p) {
    STATEFUNC_ConcededInit(p);
}

void STATEFUNC_EndBoastChallengeUpdate(PlayerNumber_t p) {
    GM_DoPostShotInHoleUI(p);
}

void STATEFUNC_EndBoastChallengeExit(PlayerNumber_t) {}
