// The HUD's layers: the golfer-idle layer, the zooming-in view, the ball-in-flight and post-shot views,
// the skills-18 trajectory view and the putt preview; ghosting for overlays and the sequenced show and
// hide of the golfer-idle layer.
#include "hud/UIHudInternal.h"
#include "hud/UILowImpactMessages.h"
#include "hud/UISpudHud.h"
#include "ui/UIHelpers.h"

using namespace hud_internal;

// Shows and hides whole layers of the HUD by writing visibility and alpha values into the movie.
// ShowFullScreenHUD is the common switch for the golfer-idle layer; the ghost, sequenced,
// trajectory and putt preview methods call it and set further panels around it. The full-screen
// ghost pair picks what to hide or restore from GetHudState(), so the two calls match when the
// state is the same at both. Practice mode swaps the full-screen layer for the putt preview.
void UIHud::ShowFullScreenHUD(uint8_t show) {
    if (!show) {
        // With a popup up, hiding dismisses that dialog and leaves the tab selection as it is;
        // otherwise the current and the expanded tab both go back to kNoTab.
        if (TabManager::m_popup_is_showing) {
            TabManager::HideConfidenceDialog();
        } else {
            mTabManager.SetCurrTab(TabManager::kNoTab);
            mTabManager.mExpandedTab = TabManager::kNoTab;
        }
    }
    mTabManager.mEnabled = show;
    UpdateGolferInfo();
    mPointerInputEnabled = show;
    SetVisible("iHud.fullScreenLayerClip._visible", show != 0);
    RunPracticeIconRule(show != 0);
    if (GM_Currently_TutorialMode()) Goto("iHud.tutorialObjectiveButton", "hide");
    // Both point-down clips go dark whichever way the layer is switched;
    // ShowPointWiiRemoteDownIcon has to be called again to bring one back.
    Movie().SetInt("iHud.fullScreenLayerClip.pointDownClip._visible", 0);
    Movie().SetInt("iHud.puttPreviewClip.pointDownClip._visible", 0);
}

namespace {
void GhostLowImpact() {
    UILowImpactMessages& l = gUILowImpactMessages;
    l.GhostScreen();
    if (l.mMode == 1) ZifSubscriberVariable::RemoveThread(l.Handle(), &UILowImpactMessages::CheckForNewMessagesThread_func);
}
void UnGhostLowImpact() {
    UILowImpactMessages& l = gUILowImpactMessages;
    l.UnGhostScreen();
    if (l.mMode == 1)
        ZifSubscriberVariable::AddThread(l.Handle(), &UILowImpactMessages::CheckForNewMessagesThread_func, true);
}
}  // namespace

void UIHud::GhostFullScreenHud() {
    if (!mReplayLogoShown) {
        switch (GetHudState()) {
        case kHudGolferIdle:
            GhostGolferIdleHud();
            break;
        case kHudZoomingIn:
            GhostZoomingInHud();
            break;
        case kHudPostShot:
            for (const char* p : {"iHud.postShotLayerClip._visible", "iHud.rpm._visible", "iHud.devAlerts._visible"})
                Movie().SetInt(p, 0);
            RemoveThread(Handle(), &PostShotManager_ZifThread_func);
            GhostLowImpact();
            break;
        case kHudBallInFlight:
            GhostLowImpact();
            break;
        default:
            break;
        }
    }
    // Outside the replay logo test, so the putt preview turns transparent even in states without a
    // case above.
    Movie().SetInt("iHud.puttPreviewClip._alpha", 0);
}

void UIHud::UnGhostFullScreenHud() {
    if (mReplayLogoShown) return;
    switch (GetHudState()) {
    case kHudGolferIdle:
        UnGhostGolferIdleHud();
        break;
    case kHudBallInFlight:
        UnGhostLowImpact();
        break;
    case kHudPostShot:
        for (const char* p : {"iHud.postShotLayerClip._visible", "iHud.rpm._visible", "iHud.devAlerts._visible"})
            SetVisible(p, true);
        AddThread(Handle(), &PostShotManager_ZifThread_func, true);
        UnGhostLowImpact();
        break;
    case kHudZoomingIn:
        UnGhostZoomingInHud();
        break;
    default:
        break;
    }
    // Must follow the switch: the golfer-idle case has just shown the full-screen layer, and
    // ShowPuttPreview(1) hides it again so that practice mode is left with the preview.
    if (InPracticeMode()) ShowPuttPreview(1);
}

void UIHud::GhostGolferIdleHud() {
    if (mReplayLogoShown || gg.demo) return;
    if (ShotClock_IsUsable() && Human()) Movie().Call("SetShockClockVisOff", "iHUD");
    GhostLowImpact();
    ShowFullScreenHUD(0);
    RetireSpudHud(true);
}

void UIHud::UnGhostGolferIdleHud() {
    if (mReplayLogoShown || gg.demo) return;
    if (ShotClock_IsUsable() && Human()) Movie().Call("SetShockClockVis", "iHUD");
    UnGhostLowImpact();
    ShowFullScreenHUD(1);
    if (gUISpudHud.mBannerShown) gUISpudHud.ShowSpudHud();
}

void UIHud::HideShotClock() { Movie().Call("SetShockClockVisOff", "iHUD"); }

void UIHud::SequencedHideGolferIdleHud() {
    if (mReplayLogoShown || gg.demo) return;
    ShowFullScreenHUD(0);
    RetireSpudHud(true);
}

void UIHud::SequencedShowGolferIdleHud() {
    if (mReplayLogoShown || gg.demo) return;
    UpdateGolferInfo();
    if (!Human()) {
        SetVisible(kClubPanel, false);
        GUI_ShowPracticeModeIcon(0);
        HideArrows();
        if (ModeId() == 10 || ModeId() == 13)
            SetVisible(kPuttCam, false);
        else
            RefreshPuttCam(false);
        SetVisible(kWindPanel, false);
        SetVisible(kTargetPanel, false);
    } else {
        SetVisible(kClubPanel, true);
        RunPracticeIconRule(true);
        HideArrows();
        SetVisible(kWindPanel, GLOBALS_GetVisualAidVal(3) != 2);
        SetVisible(kTargetPanel, false);
    }
    if (ShotClock_IsUsable() && Human()) Movie().Call("SetShockClockVis", "iHUD");
    // Practice mode ends with the preview, since ShowPuttPreview(1) turns the full-screen layer
    // off; other play ends with the full-screen layer and a transparent preview.
    if (InPracticeMode()) {
        ShowPuttPreview(1);
    } else {
        ShowFullScreenHUD(1);
        ShowPuttPreview(0);
    }
    gUISpudHud.ShowSpudHud();
    // Run last because they overrule the panel settings made above: the wind panel goes off again
    // for shot type 0 or while zoomingToAim is set, and with the putter in hand the putt panel's
    // rules replace the lie panel's.
    UpdateWindInfo();
    UpdateLieInfo();
}

int32_t UIHud::DoHideGolferIdleHudSequence_func(IZifSubscriberBase*, bool, void*) {
    gUIHud.SequencedHideGolferIdleHud();
    return kZifSequenceNextPass;
}
int32_t UIHud::DoShowGolferIdleHudSequence_func(IZifSubscriberBase*, bool, void*) {
    gUIHud.SequencedShowGolferIdleHud();
    return kZifSequenceNextPass;
}

void UIHud::TransitionZoomingInHudToGolferIdleHud() {
    UpdateGolferInfo();
    if (PuttingNow()) {
        SetVisible(kPuttPanel, true);
        SetVisible(kLiePanel, false);
    } else {
        SetVisible(kLiePanel, true);
    }
    SetVisible(kClubPanel, true);
    RunPracticeIconRule(true);
    HideArrows();
    UpdateWindInfo();
    // For a club other than the putter this hides the putt panel, which the branch above left
    // untouched.
    UpdatePuttInfo();
    SetVisible("icfmt._visible", true);
    gUISecondAnalogStick.UnGhostScreen();
    gUISpudHud.ShowSpudHud();
    SetVisible(kTargetPanel, GLOBALS_GetOptionFlag(OPTION_AIMING_MARKER_INFO));
}

void UIHud::ShowSkills18TrajectoryHud() {
    if (GetHudState() == kHudGolferIdle) {
        ShowFullScreenHUD(0);
        SetVisible("icfmt._visible", false);
        gUISecondAnalogStick.GhostScreen();
        RetireSpudHud(false);
    }
    // Raises the level by one with a ceiling of 1: from 0 it goes to 1, and from 1 the sum 2 is
    // cut back to 1. The state is set after the idle test above because that test needs the old
    // one.
    mViewLevel = mViewLevel + 1 > 1 ? 1 : mViewLevel + 1;
    SetHudState(kHudSkills18Trajectory);
}

void UIHud::HideSkills18TrajectoryHud() {
    // Lowers the level with a floor of 0 before the state is read; the idle pieces return if
    // GetHudState() then gives golfer idle. This method does not set the state itself.
    mViewLevel = mViewLevel - 1 < 0 ? 0 : mViewLevel - 1;
    if (GetHudState() == kHudGolferIdle) {
        ShowFullScreenHUD(1);
        SetVisible("icfmt._visible", true);
        gUISecondAnalogStick.UnGhostScreen();
        gUISpudHud.ShowSpudHud();
    }
}

// Keeps the two layers exclusive: showing the preview hides the full-screen layer and the reverse.
// ShowPuttPreviewZif changes the preview's alpha alone.
void UIHud::ShowPuttPreview(uint8_t show) {
    ShowPuttPreviewZif(show);
    ShowFullScreenHUD(show ? 0 : 1);
}

void UIHud::ShowPuttPreviewZif(uint8_t show) { Movie().SetInt("iHud.puttPreviewClip._alpha", show ? 100 : 0); }

void UIHud::ShowPointWiiRemoteDownIcon(uint8_t show) {
    const char* full = "iHud.fullScreenLayerClip.pointDownClip._visible";
    const char* preview = "iHud.puttPreviewClip.pointDownClip._visible";
    if (!show) {
        SetVisible(full, false);
        SetVisible(preview, false);
        return;
    }
    const bool practice = InPracticeMode();
    SetVisible(preview, practice);
    SetVisible(full, !practice);
}

void UIHud::TargetSize(uint8_t big) { Goto("iHud.fullScreenLayerClip.targetInfoClip", big ? "lBig" : "lSmall"); }

void UIHud::RenderPostSwingFeedbackUI(float carry, float, float, float, float) {
    char text[64];
    UIFormat_DistanceHitString(Golfer(), carry, text, sizeof text);
    Movie().SetText("iHud.swingAnalyzer.shotDistance", text);
}

void UIHud::RenderRiskFeedbackUI() {
    if (!InPracticeMode()) return;
    const GamePlayer* g = GolferRecord();
    if (g == nullptr) return;
    // The slider's own width is read while the stored value is still 0, because the end of this
    // method overwrites _xscale; reading it again later would scale an already scaled width.
    if (mSliderBaseScale == 0.0f) mSliderBaseScale = Movie().GetFloat("iHud.puttPreviewClip.slider._xscale");
    // A zero total is replaced by 0.0001 to avoid dividing by zero. With time 1, total 4 and a
    // base scale of 80 the slider gets 1 / 4 * 80 = 20.
    const float full = g->shot.puttPreviewTotal == 0.0f ? 0.0001f : g->shot.puttPreviewTotal;
    Movie().SetFloat("iHud.puttPreviewClip.slider._xscale", g->shot.puttPreviewTime / full * mSliderBaseScale);
}

bool UIHud::IsTappaSpinnaBallVisible() {
    if (mState & kClosed) return false;
    if (GetHudState() != kHudBallInFlight) return false;
    if (GLOBALS_GetVisualAidVal(6) == 1) return false;
    return !InPracticeMode();
}
