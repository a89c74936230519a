/*
 * Turns numbered hints from game code and commands from the HUD movie into clip changes, panel
 * refreshes, popups and HUD states. A hint enters through SendHintToZifScreen, which finds the
 * screen by its signature and calls DoMessage; the switch there picks the action, and
 * BonusBallStep follows whatever the hint was. In the other direction the movie writes a variable
 * listed in gHudVariables, whose handler leads to ExternSet, which takes its command from
 * mExternCommand. Both directions and the HUD's input code share fields of gUIHud, such as the
 * view states and mShotDetailsOpen, so changing when one of them is set affects the others.
 */
#include "hud/UIHud.h"
#include "hud/UILowImpactMessages.h"
#include "hud/UISpudHud.h"

#include <cstdio>
#include <cstring>

#include "ai/ShotRiskCalculator.h"
#include "audio/Gaud.h"
#include "camera/CameraController.h"
#include "career/EarningsInfo.h"
#include "career/GameModeDriver.h"
#include "career/GameModeDriverTrainingEvent.h"
#include "career/UserInfo.h"
#include "core/Locale.h"
#include "hud/UIEliminationScoreCard.h"
#include "hud/UIEndGame.h"
#include "hud/UIHudInternal.h"
#include "hud/UIHudPause.h"
#include "hud/UIScoreCard.h"
#include "ui/UIPopupDef.h"
#include "platform/base/Diag.h"
#include "frontend/UICursor.h"
#include "graphics/ViewController.h"
#include "ui/ZifSubscriberManager.h"

uint8_t ui_obj_needToSetupTappaSpinnaData = 0;

using namespace hud_internal;

// A row ties a movie variable to the gUIHud field behind it; "ex" and "hts" also name a handler.
// The handlers are static because a row stores a plain function pointer, so they reach the HUD
// through the global gUIHud. Adding or dropping a row also means changing the array size here and
// in the header, and mStaticCount in Init.
const ValueType gHudVariables[11] = {
    {"ex", &gUIHud.mExternCommand, kZifVarInt32, &UIHud::ExternSet_func, nullptr, 1},
    {"st", &gUIHud.mLeftStickForMovie, kZifVarInt32, nullptr, nullptr, 0},
    {"sd", &gUIHud.mRightStickForMovie, kZifVarInt32, nullptr, nullptr, 0},
    {"classic", &gUIHud.mClassic, kZifVarInt32, nullptr, nullptr, 0},
    {"hts", &gUIHud.mTappaSpinnaSet, kZifVarInt32, &UIHud::TappaSpinnaDataSet_func, nullptr, 1},
    {"tsx", &gUIHud.mTsx, kZifVarFloat, nullptr, nullptr, 0},
    {"tsy", &gUIHud.mTsy, kZifVarFloat, nullptr, nullptr, 0},
    {"tsw", &gUIHud.mTsw, kZifVarFloat, nullptr, nullptr, 0},
    {"tsh", &gUIHud.mTsh, kZifVarFloat, nullptr, nullptr, 0},
    {"bon", &gUIHud.mBonusOn, kZifVarBool, nullptr, nullptr, 0},
    {"son", &gUIHud.mShotClockOn, kZifVarBool, nullptr, nullptr, 0},
};

UIHud::UIHud() = default;
UIHud::~UIHud() = default;

void UIHud::SetVisible(const char* path, bool visible) {
    // A true turns into 0 during the demo, so a clip meant for the demo itself has to bypass this
    // method, as OnShow does when it writes demoIcon with SetInt.
    Movie().SetInt(path, visible && !gg.demo ? 1 : 0);
}

void UIHud::SetHudState(int32_t state) {
    // Only the slot of the current view level is written. With mViewLevel at 1, level 0 keeps its
    // state, and GetHudState returns that state again once the level drops.
    if (mViewStates[mViewLevel] != state) Diag_Verbose("hud state %d\n", state);
    mViewStates[mViewLevel] = state;
}

void UIHud::Init() {
    mStaticTable = gHudVariables;
    // Has to match the rows of gHudVariables: mStaticTable carries no length, so this count is
    // what tells where the table ends.
    mStaticCount = 11;
    ZifScreenSubscriber::Init();
    mReplayLogoShown = 0;
    mRisk = RISK_GetInstancePtr();
}

void UIHud::Close() { ZifScreenSubscriber::Close(); }

// ---- the screen ----------------------------------------------------------------------------------------

void UIHud::Show() {
    ZifScreenSubscriber::Show();
    mLastClub = -1;
    // The reset comes before UpdateGolferInfo so that the refresh starts from name and score for
    // the four players and not from a set left by an earlier showing.
    for (int32_t& s : mGolferInfoSet) s = kGolferNameAndScore;
    UpdateGolferInfo();
    gUISecondAnalogStick.Show();
    gUISpudHud.Show();
    gUILowImpactMessages.Show();
    // Drops a trajectory level that may still be pushed, so state reads and writes go to slot 0
    // again. The states stored in the two slots are left as they are.
    mViewLevel = 0;
    gUICursor.Show();
    // The full-screen layer is not switched on directly: the request waits in the sequence, and
    // CheckEntry_func calls ShowFullScreenHUD(1) when its turn comes.
    mSequence.AddToSequence(Handle(), &CheckEntry_func, nullptr);
}

// Takes the three helper screens down in the reverse order of Show, before the HUD screen they
// accompany.
void UIHud::Hide() {
    gUILowImpactMessages.Hide();
    gUISpudHud.Hide();
    gUISecondAnalogStick.Hide();
    mLastClub = -1;
    ZifScreenSubscriber::Hide();
    gUICursor.Hide();
}

void UIHud::OnShow() {
    if (gg.demo) Movie().SetInt("iHud.demoIcon._visible", 1);
    GameModeBase* mode = GameMgr()->GetGameMode();
    // A null mode counts as not being skill zone, so the full-screen UI is switched on; only an
    // existing skill-zone mode leaves it alone.
    if (mode == nullptr || !mode->IsSkillZone()) GUI_ShowToggleFullScreenUI(1);
    if (GLOBALS_IsWidescreenEnabled() && !gg.demo)
        for (const char* t : {"iHud", "iHud.fullScreenLayerClip", "iHud.postShotLayerClip", "iHud.swingAnalyzer"})
            Goto(t, "Wide");
}

int32_t UIHud::CheckEntry_func(IZifSubscriberBase*, bool, void*) {
    gUIHud.ShowFullScreenHUD(1);
    return kZifSequenceAtOnce;
}

// ---- movie variables -----------------------------------------------------------------------------------

void UIHud::ExternSet_func(IZifSubscriber*) { gUIHud.ExternSet(); }
void UIHud::TappaSpinnaDataSet_func(IZifSubscriber*) { ui_obj_needToSetupTappaSpinnaData = 1; }

bool UIHud::ShotDetailsCameraAllows() {
    // The golfer's view camera keeps the HUD ghosted while it zooms to the aim point; a view without a
    // camera control allows it.
    const GamePlayer* g = GolferRecord();
    const CameraController_t* cc = g != nullptr ? ViewController_GetCameraControl(g->viewIndex) : nullptr;
    return cc == nullptr || cc->m_Mode != CAMMODE_ZOOMTOAIM;
}

// Commands 3 and 5 hand the left and right stick settings to the movie, 4 and 6 flip them. During
// a game the golfer's record is the source, otherwise the user profile. A number without a case is
// ignored.
void UIHud::ExternSet() {
    GamePlayer* g = GolferRecord();
    switch (mExternCommand) {
    case 0:
        UpdateShotDetails();
        break;
    case 1:
        // The round resumes only if nothing has taken the place of the shot details: CROSS in
        // HandleInput opens a caddie tip, and the HUD must stay ghosted under it. START clears
        // mShotDetailsOpen before it hides the details, so this command then leaves the new pause
        // menu alone.
        if (!GUI_IsCaddieTipWindowOpen() && !GUI_IsReactiveKorvoProofingMessageOpen() && mShotDetailsOpen) {
            if (ShotDetailsCameraAllows()) UnGhostFullScreenHud();
            GUI_PauseMenuClosed();
        }
        mShotDetailsOpen = 0;
        break;
    case 2:
        // The switch-sticks popup's movie sends this as the popup closes: the round resumes, and the
        // pause state no longer names the popup (else a later take-down would close it a second time).
        if (InGame()) {
            GUI_PauseMenuClosed();
            UnGhostFullScreenHud();
            if (mOnlinePauseMenuState == kPauseSwitchSticks) mOnlinePauseMenuState = kPauseNothing;
        }
        break;
    case 3:
    case 5: {
        const bool left = mExternCommand == 3;
        int32_t v = 0;
        const UserInfo* profile = GetCurrentUserInfo();
        if (InGame() && g != nullptr)
            v = left ? g->shot.leftSwingStick : g->shot.rightSliceSwingStick;
        else if (profile != nullptr)
            v = left ? profile->mSwitchSticksChoice1 : profile->mSwitchSticksChoice2;
        if (left) {
            const PlayerNumber_t p = Golfer();
            // Swing style 3 reaches the movie as an offset of 2 on the left value: a stored 0 goes
            // out as 2, a stored 1 as 3. The right stick has no such offset. The range test keeps
            // the player index within 0 to 3.
            if (p >= 0 && p < 4 && gg.options.playerSwingStyle[p] == 3) v += 2;
            mLeftStickForMovie = v;
        } else {
            mRightStickForMovie = v;
        }
        break;
    }
    case 4:
    case 6: {
        const bool left = mExternCommand == 4;
        uint8_t& mirror = left ? mLeftStickMirror : mRightStickMirror;
        UserInfo* profile = GetCurrentUserInfo();
        // Without a profile own stays null. The flip then touches just the golfer's record and the
        // mirror, or nothing at all outside a game.
        uint8_t* own = profile == nullptr ? nullptr : left ? &profile->mSwitchSticksChoice1 : &profile->mSwitchSticksChoice2;
        if (InGame() && g != nullptr) {
            // The golfer's setting is inverted and copied to the profile and the movie's mirror.
            uint8_t& shot = left ? g->shot.leftSwingStick : g->shot.rightSliceSwingStick;
            shot = shot ? 0 : 1;
            if (own != nullptr) *own = shot;
            mirror = shot;
        } else if (own != nullptr) {
            *own = *own ? 0 : 1;
            mirror = *own;
        }
        break;
    }
    case 8:
        UpdateClubShotData(1);
        break;
    default:
        break;
    }
}

// ---- hints ---------------------------------------------------------------------------------------------

namespace {
// Takes the number from the pointer's own bits, whereas IntAt and FloatAt read what the pointer
// points at and give 0 for null. Sender and reader must agree: HintValue(3) arrives here as 3, but
// IntAt would read memory at address 3.
int32_t Value(void* a) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(a)); }
int32_t IntAt(void* a) { return a != nullptr ? *static_cast<int32_t*>(a) : 0; }
float FloatAt(void* a) { return a != nullptr ? *static_cast<float*>(a) : 0.0f; }
// The current game-mode driver when it is a training event, else null.
GameModeDriverTrainingEvent* CurrentTrainingEvent() {
    GameModeDriver* d = GMDriverMgr() ? GMDriverMgr()->GetGameModeDriver() : nullptr;
    void* out = nullptr;
    return d != nullptr && d->QueryInterface(GM_DRIVER_TRAINING, out) ? static_cast<GameModeDriverTrainingEvent*>(out)
                                                                       : nullptr;
}
}  // namespace

void UIHud::ShowBonusPopup(const char* key) {
    // gUIPopup is shared with the caddie hint 234, so kind, mode and handler are set anew;
    // otherwise a bonus text would appear with the settings of the previous popup.
    gUIPopup.mKindName = POPUP_Normal;
    gUIPopup.mMode = UIPopupDef::kModeNormal;
    gUIPopup.mHandler = nullptr;
    gUIPopup.mMessage.Set(Locale_GetString(key != nullptr ? key : ""));
    gUIPopup.Show();
}

// Showing repeats the movie call even if the flag is already set. Hiding calls the movie only when
// the flag is set, so a stray "off" plays no hide animation for a button that is not up.
void UIHud::ToggleButton(uint8_t& flag, bool on, const char* showFunction, const char* hideFunction) {
    if (on) {
        flag = 1;
        Movie().Call(showFunction, "iHud");
    } else if (flag) {
        flag = 0;
        Movie().Call(hideFunction, "iHud");
    }
}

// Each hint fixes how its arguments travel, by value or by pointer, and a sender has to follow the
// reader used in that case. The cases leave with break and not return, so BonusBallStep also runs
// after an unknown hint or one turned down early; a new case should keep to this.
void UIHud::DoMessage(uint32_t id, void* a1, void* a2, void* a3, void* a4, void* a5) {
    switch (id) {
    case 227:
        UpdateGolferInfo();
        break;
    case 229:
        UpdateClubShotData(0);
        UpdateWindInfo();
        UpdateLieInfo();
        break;
    case 230:
        UpdateWindInfo();
        break;
    case 231:
        UpdateLieInfo();
        break;
    case 232:
        mLastClub = -1;
        // Ignored while the ball is in flight, so a late request cannot replace that state with
        // kHudNone. With the replay logo up or in the demo, the state and clips still change but
        // no hide sequence is queued.
        if (Value(a1) == 1 && GetHudState() != kHudBallInFlight) {
            if (!mReplayLogoShown && !gg.demo) mSequence.AddToSequence(Handle(), &DoHideGolferIdleHudSequence_func, nullptr);
            SetHudState(kHudNone);
            for (const char* p : {"iHud.swingAnalyzer.puttMeter._visible", "iHud.swingAnalyzer.backSwing._visible",
                                  "iHud.swingAnalyzer.downSwing._visible"})
                SetVisible(p, false);
            Movie().SetText("iHud.swingAnalyzer.Percentage", "");
            SetVisible("iHud.swingAnalyzer.feedbackArrows._visible", false);
        }
        break;
    case 233:
        // While a lesson's text is up the idle HUD stays away. Hint 383 sets m_textShowing and
        // hint 384 clears it, after which this hint gets through again.
        if (GameModeDriverTrainingEvent* event = CurrentTrainingEvent(); event && event->m_textShowing) break;
        if (Value(a1) != 1) break;
        if (!mReplayLogoShown && !gg.demo) mSequence.AddToSequence(Handle(), &DoShowGolferIdleHudSequence_func, nullptr);
        SetHudState(kHudGolferIdle);
        // The swing analyzer is rewound, hidden and its fill turned back to 0, so the next swing
        // does not open with the reading of the last one.
        Goto("iHud.swingAnalyzer.downSwing", "reset");
        SetVisible("iHud.swingAnalyzer._visible", false);
        SetVisible("iHud.swingAnalyzer.backswingMeter.fillRotate._visible", false);
        Movie().SetFloat("iHud.swingAnalyzer.backswingMeter.fillRotate._rotation", 0.0f);
        break;
    case 234: {
        // The first argument selects where the text comes from: 1 means a hint number counted from
        // 0, 5 a ready text. Any other value leaves before the popup is touched.
        const int32_t mode = IntAt(a1);
        char text[256];
        if (mode == 1) {
            char key[32];
            // Widened to 64 bits before the 1 is added, so the largest int32_t cannot overflow.
            // Hint 0 gives "PopUp_Hint_001" and hint 37 gives "PopUp_Hint_038".
            std::snprintf(key, sizeof key, "PopUp_Hint_%03lld", static_cast<long long>(IntAt(a2)) + 1);
            key[15] = 0;  // keys are at most 15 characters
            std::snprintf(text, sizeof text, "%s", Locale_GetString(key));
        } else if (mode == 5) {
            const char* s = a2 != nullptr ? static_cast<const char*>(a2) : "";
            std::snprintf(text, 255, "%s", s);
        } else {
            break;
        }
        GUI_CaddieTipWindowIsOpen();
        gUIPopup.mKindName = POPUP_Caddy;
        gUIPopup.mMode = UIPopupDef::kModeCaddy;
        gUIPopup.mHandler = nullptr;
        gUIPopup.mMessage.Set(text);
        gUIPopup.Show();
        break;
    }
    case 235: {
        // Clears the view for the zoom to the aim point; the target panel stays if its option is
        // on. The state set at the end, kHudZoomingIn, also makes HandleInput refuse START.
        const bool aim = GLOBALS_GetOptionFlag(OPTION_AIMING_MARKER_INFO);
        SetVisible(kTargetPanel, aim);
        SetVisible(PuttingNow() ? kPuttPanel : kLiePanel, false);
        // Modes 10 and 13 just get the clip switched off. In other modes RefreshPuttCam also
        // renews the caption, even though the false keeps the clip hidden.
        if (ModeId() == 10 || ModeId() == 13)
            Movie().SetInt(kPuttCam, 0);
        else
            RefreshPuttCam(false);
        SetVisible(kWindPanel, false);
        SetVisible(kClubPanel, false);
        GUI_ShowPracticeModeIcon(0);
        HideArrows();
        SetVisible("icfmt._visible", false);
        gUISecondAnalogStick.GhostScreen();
        RetireSpudHud(false);
        SetHudState(kHudZoomingIn);
        SetVisible(kTargetPanel, aim);
        break;
    }
    case 236:
        UpdateTargetData(FloatAt(a1), FloatAt(a2), FloatAt(a3), FloatAt(a4), IntAt(a5));
        break;
    case 237:
        SetVisible(kTargetPanel, GLOBALS_GetOptionFlag(OPTION_AIMING_MARKER_INFO) && Value(a1) != 0);
        break;
    case 238:
        Movie().SetInt("iHud.fullScreenLayerClip.targetInfoClip._x", IntAt(a1));
        Movie().SetInt("iHud.fullScreenLayerClip.targetInfoClip._y", IntAt(a2));
        break;
    case 242:
        InitPostShotUI(IntAt(a1), FloatAt(a2), IntAt(a3));
        gUISpudHud.mBannerShown = 0;
        gUISpudHud.ResetScreen();
        // The deadline is set before the per-frame callback is added, so the callback's first run
        // finds the end time of this shot and not of an earlier one.
        mPostShotTimerEnd = Now() + FourSeconds();
        AddThread(Handle(), &PostShotManager_ZifThread_func, true);
        gUILowImpactMessages.mMode = 1;
        AddThread(gUILowImpactMessages.Handle(), &UILowImpactMessages::CheckForNewMessagesThread_func, true);
        SetHudState(kHudPostShot);
        mLastClub = -1;
        break;
    case 243:
        SetHudState(kHudNone);
        // A false result ends the post-shot phase, so the per-frame callback is taken off here.
        // Hints 379 and 380 advance the same UI but ignore the result.
        if (!AdvancePostShotUI()) RemoveThread(Handle(), &PostShotManager_ZifThread_func);
        break;
    case 244:
        SetHudState(kHudNone);
        HidePostShotHud();
        break;
    case 247:
        // The rule supplies only a text offset, from which the key of the message is fetched. An
        // index without a rule gives null and no popup.
        if (const BonusShotRule* r = EarningsInfo::GetBonusShotRule(Value(a1)))
            ShowBonusPopup(EarningsInfo::GetBonusShotString(static_cast<long>(r->textOffset)));
        break;
    case 248:
        // The flag pairs opening with closing: a second open is ignored, and -1 closes a card only
        // if this hint opened one, so a scorecard shown by other means is left alone. On closing,
        // the card's own state tells which of the two is up.
        if (Value(a1) != -1 && !mScorecardShownByHint) {
            GameModeDriver* d = GMDriverMgr()->GetGameModeDriver();
            if (d != nullptr && d->GetScoreDisplayMode(0) == 10)
                gUIEliminationScoreCard.Show(0);
            else
                gUIScoreCard.Show(0);
            mScorecardShownByHint = 1;
        } else if (Value(a1) == -1 && mScorecardShownByHint) {
            if ((gUIScoreCard.mState & kClosed) == 0)
                gUIScoreCard.Hide();
            else if ((gUIEliminationScoreCard.mState & kClosed) == 0)
                gUIEliminationScoreCard.Hide();
            mScorecardShownByHint = 0;
        }
        break;
    case 249:
        TransitionZoomingInHudToGolferIdleHud();
        SetHudState(kHudGolferIdle);
        break;
    case 264:
        gUISpudHud.mBannerShown = 0;
        gUILowImpactMessages.mMode = 0;
        gUISpudHud.ResetScreen();
        SetHudState(kHudBallInFlight);
        break;
    case 281:
        // Hints 232 and 233 test this flag and queue no hide or show sequence until a zero clears
        // it.
        mReplayLogoShown = Value(a1) != 0;
        SetVisible("iHud.demoButtonClip._visible", Value(a1) != 0);
        break;
    case 289:
        ToggleButton(mReplayShown, Value(a1) != 0, "ShowReplay", "HideReplay");
        if (Value(a1) != 0) {
            Goto("iHud.swingAnalyzer.downSwing", "reset");
            SetVisible("iHud.swingAnalyzer._visible", false);
        }
        break;
    case 290:
        ToggleButton(mMulliganShown, Value(a1) != 0, "ShowMulligan", "HideMulligan");
        break;
    case 374:
        UpdatePuttInfo();
        break;
    case 375:
    case 377:
        if (const BonusHoleRule* r = EarningsInfo::GetBonusHoleRule(Value(a1)))
            ShowBonusPopup(EarningsInfo::GetBonusHoleString(static_cast<long>(r->textOffset)));
        break;
    case 376:
        if (const BonusGameRule* r = EarningsInfo::GetBonusGameRule(Value(a1)))
            ShowBonusPopup(EarningsInfo::GetBonusGameString(static_cast<long>(r->textOffset)));
        break;
    case 378: {
        static const char* const kKeys[6] = {"UI_SnkSpec", "UI_GrnSpec", "UI_LngDrvSpec",
                                             "UI_BngoSpec", "UI_BangSpec", "UI_BongSpec"};
        const int32_t i = Value(a1);
        // A number outside 0 to 5 shows nothing; without the test it would read past the six keys.
        if (i >= 0 && i < 6) ShowBonusPopup(kKeys[i]);
        break;
    }
    case 379:
        GUI_PostShotUIStart();
        mPostShotTimerEnd = Now() + FourSeconds();
        AddThread(Handle(), &PostShotManager_ZifThread_func, true);
        AdvancePostShotUI();
        SetHudState(kHudNone);
        break;
    case 380:
        AdvancePostShotUI();
        break;
    case 381:
        ToggleButton(mPracticeShown, Value(a1) != 0, "ShowPractice", "HidePractice");
        break;
    case 382: {
        const bool practice = Value(a1) != 0;
        // Practice wins over putting: a nonzero value gives the exit text even on the green.
        // RefreshPuttCam sends this hint with bit 0 of PracticeFlags.
        const char* key = practice ? "UI_ExitPracticeMode" : (PuttingNow() ? "UI_PuttPreview" : "UI_EnterPracticeMode");
        Movie().SetText("iHud.fullScreenLayerClip.puttCamClip.puttCamText", Locale_GetString(key));
        break;
    }
    case 383:
        // The training event's instruction panel: shown with the current lesson's texts and speech; the
        // other lessons' instruction clips are switched off.
        if (GameModeDriverTrainingEvent* event = CurrentTrainingEvent()) {
            Goto("iHud.instruction", "show");
            event->m_textShowing = 1;
            GUI_ToggleUI(0, 0);
            for (const GameModeDriverTrainingEvent::TutorialEvent& lesson : event->m_lessons) {
                if (lesson.m_index == event->m_lesson) {
                    // Speech already running is stopped before the lesson sets up its own, so the
                    // two do not overlap.
                    Gaud_StopComment();
                    Gaud_StopTalky(0);
                    event->SetupTutorialTextAndAudio();
                } else {
                    Movie().SetInt(lesson.m_clipPath, 0);
                }
            }
            event->m_textRequested = 0;
        }
        break;
    case 384:
        if (GameModeDriverTrainingEvent* event = CurrentTrainingEvent()) {
            event->m_textShowing = 0;
            Goto("iHud.instruction", "hide");
            GUI_ToggleUI(0, 1);
        }
        break;
    case 385:
        gUIEndGame.Show();
        break;
    default:
        break;
    }
    BonusBallStep();
}

// Does nothing outside the skill-zone tee. There it hides the wind panel again after each hint,
// since the hint may just have shown it. Multipliers 2, 3 and 5 have their own frame; anything
// else, such as 4 or a missing golfer, selects "off".
void UIHud::BonusBallStep() {
    if (!GM_SkillZoneTeeFlag()) return;
    SetVisible(kWindPanel, false);
    const GamePlayer* g = GolferRecord();
    const int32_t m = g != nullptr ? g->skillZone.m_SZBallMultiplier : 0;
    Goto("iHud.fullScreenLayerClip.bonusBall", m == 2 ? "2x" : m == 3 ? "3x" : m == 5 ? "5x" : "off");
}

// Renews the caption by sending hint 382 to itself, then settles visibility. On a putt with no
// preview time left the clip is hidden whatever the wish; a false wish is never raised to true.
void UIHud::RefreshPuttCam(bool wish) {
    DoMessage(382, reinterpret_cast<void*>(static_cast<intptr_t>(PracticeFlags() & 1u)), nullptr, nullptr, nullptr, nullptr);
    bool show = wish;
    const GamePlayer* g = GolferRecord();
    if (PuttingNow() && g != nullptr && g->shot.puttPreviewTime <= 0.0f) show = false;
    SetVisible(kPuttCam, show);
}

// The wish can only be turned down: the icon needs a human golfer and a mode other than 10, 11 and
// 13. A refusal still sends 0, which hides an icon left from before.
void UIHud::RunPracticeIconRule(bool wish) {
    const int32_t m = ModeId();
    GUI_ShowPracticeModeIcon(wish && Human() && m != 10 && m != 11 && m != 13 ? 1 : 0);
}

// Statistics are dropped at once, with their counter and timer callback. A banner or turn display
// that is up loses its timeout callback and is ghosted; one that is not up is told to jump off.
void UIHud::RetireSpudHud(bool onlyWhenVisible) {
    UISpudHud& s = gUISpudHud;
    if (onlyWhenVisible && !s.mBannerShown) return;
    if (s.mMode == UISpudHud::kModeStats) {
        s.mShown = 0;
        s.mFrameCounter = 0;
        RemoveThread(s.Handle(), &UISpudHud::VisibilityTimerThread_func);
        Movie().Call("JumpOff", "ispud");
    }
    if (s.mMode == UISpudHud::kModeBanner || s.mMode == UISpudHud::kModeTurn) {
        if (s.mShown) {
            RemoveThread(s.Handle(), &UISpudHud::TorrexAndShotNumberTimeOut_Thread_func);
            s.mGhosted = 1;
            s.GhostScreen();
        } else {
            Movie().Call("JumpOff", "ispud");
        }
    }
}

// ---- hints to screens ------------------------------------------------------------------------------------

HintWatcher gHintWatcher = nullptr;

// The screen's DoMessage runs before this returns, and UIHud reads its pointer arguments right
// there, so a sender may pass the address of a local variable.
void SendHintToZifScreen(const char* signature, unsigned long id, void* a1, void* a2, void* a3, void* a4, void* a5) {
    if (gHintWatcher != nullptr) gHintWatcher(signature, id, a1, a2, a3, a4, a5);
    ZifSubscriberManager* manager = ZifSubscriberManager::GetManager();
    if (manager == nullptr) return;
    // Only screens take hints: a built-in subscriber of that signature is not a screen and hears nothing.
    auto* screen = dynamic_cast<ZifScreenSubscriber*>(manager->GetZifSubscriber(signature));
    // The cast gives null for an unknown signature as well as for a subscriber that is not a
    // screen, so one test covers both.
    if (screen != nullptr) screen->DoMessage(static_cast<uint32_t>(id), a1, a2, a3, a4, a5);
}
