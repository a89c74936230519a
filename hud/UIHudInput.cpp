// The HUD's buttons and pointer while it is the top listener: the pause menu (START), the shot-details
// screen "hdsi" (CIRCLE twice), the tab panel (L1, CROSS, TRIANGLE and the pointer), the mid-hole fly-by
// button and the tutorial-objective button. A result of 0 consumes the input; any other passes it down.
#include <cstdio>
#include <cstring>

#include "career/GameModeDriver.h"
#include "career/GameModeDriverTrainingEvent.h"
#include "core/Input.h"
#include "core/Locale.h"
#include "core/Misc.h"
#include "core/Rumble.h"
#include "golferstate/GolferState.h"
#include "hud/UIHudInternal.h"
#include "hud/UIHudPause.h"
#include "ui/ZifControllerListener.h"
#include "ui/ZifSubscriberManager.h"

using namespace hud_internal;

// The time of the last CIRCLE press that did not complete a double press, in the units of Now().
uint32_t lastExtraInfoPressTime = 0;

namespace {

constexpr int32_t kStart = 4096, kCircle = 1024, kSquare = 512, kCross = 256, kL1 = 64, kTriangle = 16;
constexpr int32_t kDoublePressFrames = 16;
constexpr int32_t kHintCount = 38;

// A command to a subscriber by its signature (nothing when none is registered).
void SendCommand(const char* signature, const char* command, const char* argument) {
    ZifSubscriberManager* manager = ZifSubscriberManager::GetManager();
    if (manager == nullptr) return;
    if (IZifSubscriber* s = manager->GetZifSubscriber(signature)) s->FSCommand(command, argument);
}

// Gives -1 when there is no golfer record, so callers need no null test of their own.
PlayerCtrl_t GolferController() {
    const GamePlayer* g = GolferRecord();
    return g != nullptr ? g->shot.controller : -1;
}

// Compares the controller whose input is being handled with the golfer's own, which keeps the
// other players' pads away from most HUD actions.
bool OwnController() { return ZifControllerListener::GetActiveController() == GolferController(); }

int32_t SwingSubState() {
    const GamePlayer* g = GolferRecord();
    return g != nullptr ? g->swing.subState : 0;
}

bool Within(float v, float lo, float hi) { return v >= lo && v <= hi; }

// The number of a hint whose text exists, starting at a random one; after 38 misses the search has come
// round to where it started, and that hint is taken.
int32_t PickHint() {
    int32_t n = static_cast<int32_t>(Misc_RandFunc(static_cast<eRandomType>(0)) % kHintCount);
    for (int32_t tries = 0; tries < kHintCount; ++tries) {
        char key[32];
        std::snprintf(key, sizeof key, "PopUp_Hint_%03d", n + 1);
        key[15] = 0;  // keys are 16-byte texts
        char text[256];
        std::snprintf(text, sizeof text, "%s", Locale_GetString(key));
        text[15] = 0;
        // A text that equals its key counts as missing, as does an empty one. Cutting the text to
        // 15 characters cannot create a false match, because the key is only 14 long. From 37 the
        // search goes on at 0.
        if (text[0] != 0 && std::strcmp(text, key) != 0) break;
        n = (n + 1) % kHintCount;
    }
    return n;
}

}  // namespace

int32_t UIHud::HandleInput(int32_t button) {
    if (gg.demo) return 0;
    const bool own = OwnController();
    const PlayerNumber_t golfer = Golfer();
    TabManager& tabs = mTabManager;
    // START skips this whole block, so the round can be paused during a fly-by or with the tab
    // panel open.
    if (button != kStart) {
        if (GOLFERSTATE_IsFlybyState(GOLFERSTATE_GetCurrentState(0))) return 1;
        if (own) {
            // Only CROSS acts on the hovered fly-by button; other buttons go on to the tabs and
            // the switch. The raw press is eaten so that it is not picked up a second time once
            // the fly-by has begun.
            if (mFlyByHovered) {
                if (button == kCross && GOLFERSTATE_GetCurrentState(golfer) != GSTATE_MID_HOLE_FLY_BY) {
                    GOLFERSTATE_Push(GSTATE_MID_HOLE_FLY_BY, golfer);
                    Input_vEatControllerRawButtonPress(GolferController(), static_cast<uint32_t>(button));
                    return 0;
                }
            } else if (GM_Currently_TutorialMode() && mTutorialObjectiveHovered) {
                GameModeDriver* d = GMDriverMgr()->GetGameModeDriver();
                void* training = nullptr;
                if (d != nullptr && d->QueryInterface(GM_DRIVER_TRAINING, training))
                    static_cast<GameModeDriverTrainingEvent*>(training)->SetLastSubscreen();
                // Dropped after use, so another press acts only after the pointer has been found
                // over the button again.
                mTutorialObjectiveHovered = 0;
            }
        }
        // An open tab panel consumes every button that gets this far, including those it has no
        // action for, so nothing below runs by accident.
        if (tabs.TabIsOpen()) {
            if (button == kCross) {
                Input_vEatControllerRawButtonPress(GolferController(), static_cast<uint32_t>(button));
                // CROSS works in two steps: the first press expands the current tab, the next
                // activates its item. The panel then closes only if the tab asks for it.
                if (tabs.mExpandedTab == TabManager::kNoTab) {
                    tabs.mExpandedTab = tabs.mCurrTab;
                    tabs.ExpandTab(tabs.mCurrTab);
                } else if (tabs.mExpandedTab >= 0 && tabs.mExpandedTab < 3) {
                    TabManager::Tab* t = tabs.mTabs[tabs.mExpandedTab];
                    t->ActivateCurrItem();
                    if (t->DoCloseOnActivate()) {
                        tabs.SetCurrTab(TabManager::kNoTab);
                        tabs.mExpandedTab = TabManager::kNoTab;
                    }
                }
            } else if (button == kTriangle) {
                Input_vEatControllerRawButtonPress(GolferController(), static_cast<uint32_t>(button));
                // The confidence dialog lies on top, so TRIANGLE takes it down first and leaves
                // the tabs open; another press closes them.
                if (TabManager::m_popup_is_showing) {
                    TabManager::HideConfidenceDialog();
                } else {
                    tabs.SetCurrTab(TabManager::kNoTab);
                    tabs.mExpandedTab = TabManager::kNoTab;
                }
            }
            return 0;
        }
    }
    switch (button) {
    case kStart:
        if (GUI_IsCaddieTipWindowOpen() || GUI_IsReactiveKorvoProofingMessageOpen() || GetHudState() == kHudZoomingIn)
            return 0;
        // A computer golfer has no pad to press START on, so any controller may pause during its
        // turn.
        if (own || GolferController() == kCtrlComputer) {
            GUI_OpenPauseMenu();
            GhostFullScreenHud();
            // The flag is cleared before Hide goes out. Extern command 1 then finds it at 0 and
            // does not resume the round beneath the pause menu.
            if (mShotDetailsOpen) {
                mShotDetailsOpen = 0;
                SendCommand("hdsi", "Hide", "");
            }
            ShowPauseMenu();
        }
        break;
    case kCircle: {
        const GolferState s = GOLFERSTATE_GetCurrentState(golfer);
        if (s == GSTATE_PRE_SHOT || s == GSTATE_INITIAL_FLY_BY || s == GSTATE_HOLE_HISTORY_FLY_BY ||
            s == GSTATE_MID_HOLE_FLY_BY || ModeId() == 11)
            break;
        if (mShotDetailsOpen) return HandleInput(kCross);
        if (!own || GM_SkillZoneTeeFlag()) break;
        const uint32_t now = Now();
        // With a limit of 16, a second press 10 frames after the first opens the details, while
        // one after 20 counts as a new first press. The signed difference stays right when the
        // counter wraps.
        if (static_cast<int32_t>(now - lastExtraInfoPressTime) > kDoublePressFrames) {
            lastExtraInfoPressTime = now;
            break;
        }
        if (SwingSubState() != 0 || gg.pauseWord != 0) break;
        mShotDetailsOpen = 1;
        // The movie reads these two through "bon" and "son", so they are set before the screen is
        // shown.
        mBonusOn = 0;
        mShotClockOn = GLOBALS_GetOptionFlag(OPTION_OFFLINE_SHOT_CLOCK) ? 1 : 0;
        GUI_OpenPauseMenu();
        // The screen is added first because SendCommand drops a command whose signature nobody has
        // registered, and Show would be lost.
        SendCommand("scre", "AddScreen", "hdsi");
        SendCommand("hdsi", "Show", "");
        GhostFullScreenHud();
        break;
    }
    case kSquare:
        if (!mShotDetailsOpen) break;
        if (golfer >= 0 && golfer < 4) Input_vStopVibration(gg.controller[golfer]);
        if (!GLOBALS_GetOptionFlag(OPTION_FLYBYS)) {
            SendCommand("hdsi", "Hide", "");
            GOLFERSTATE_Push(GSTATE_MID_HOLE_FLY_BY, golfer);
        }
        break;
    case kTriangle:
        if (mShotDetailsOpen) SendCommand("hdsi", "Hide", "");
        break;
    case kCross:
        if (!mShotDetailsOpen) break;
        // mShotDetailsOpen stays set here; extern command 1 clears it when the movie reports back.
        SendCommand("hdsi", "Hide", "");
        GUI_ShowCaddieTipWindow(1, PickHint());
        break;
    case kL1: {
        if (!tabs.mEnabled || !own) break;
        // From a closed panel the search starts at tab 0 and skips hidden ones: with tab 0 hidden
        // and tab 1 visible, t becomes 1. If none is visible, t reaches 3 and turns into kNoTab.
        int32_t t = tabs.TabIsOpen() ? tabs.mCurrTab + 1 : 0;
        while (t < 3 && !tabs.mTabs[t]->mVisible) ++t;
        if (t >= 3) t = TabManager::kNoTab;
        tabs.SetCurrTab(t);
        if (tabs.TabIsOpen()) {
            tabs.mExpandedTab = t;
            tabs.ExpandTab(t);
        }
        break;
    }
    default:
        break;
    }
    return 0;
}

// A point far outside both button areas runs through the normal path, so hover marks are cleared
// by the same code that sets them.
int32_t UIHud::HandleMouseOffScreen() {
    HandleMouseInput(-10000.0f, -10000.0f);
    return 0;
}

// Returns 2 for a controller that is not the golfer's, 1 when the pointer is switched off or there
// is nothing to point at, and 0 when the tabs are enabled or the fly-by button is visible.
int32_t UIHud::HandleMouseInput(float x, float y) {
    if (!mPointerInputEnabled) {
        mFlyByHovered = 0;
        return 1;
    }
    if (!OwnController()) return 2;
    const bool wide = GLOBALS_IsWidescreenEnabled() != 0;
    if (wide) x += 74.0f;
    mTabManager.HandleMouseItem(x, y);
    bool flyByVisible = Movie().GetFloat("iHud.fullScreenLayerClip.flyByButton._visible") != 0.0f &&
                        Movie().GetFloat("iHud.fullScreenLayerClip._visible") != 0.0f;
    if (PLR_IsAIPlayer(Golfer()) || InPracticeMode()) flyByVisible = false;
    if (GM_Currently_TutorialMode()) {
        // Taking 148 off the widescreen shift of 74 leaves the original x less 74: a pointer at
        // 520 became 594 and is tested as 446, just inside the button.
        const float tx = wide ? x - 148.0f : x;
        const uint8_t hover = Within(tx, 445, 485) && Within(y, 25, 65) ? 1 : 0;
        // Rumbles only on the step from outside to inside, not on every update while the pointer
        // rests there.
        if (hover && !mTutorialObjectiveHovered) ZifControllerListener::DoRollOverRumble();
        Goto("iHud.tutorialObjectiveButton", mTutorialObjectiveHovered ? "highlight" : "normal");
        mTutorialObjectiveHovered = hover;
    }
    if (flyByVisible && !mTabManager.TabIsOpen()) {
        const uint8_t hover = Within(x, 25, 70) && Within(y, 340, 385) ? 1 : 0;
        if (hover && !mFlyByHovered) ZifControllerListener::DoRollOverRumble();
        Goto("iHud.fullScreenLayerClip.flyByButton", mFlyByHovered ? "highlight" : "normal");
        mFlyByHovered = hover;
    } else {
        // A mark left set would let CROSS start a fly-by from a button that is hidden or covered
        // by the tabs. The next test does the same for a swing in progress.
        mFlyByHovered = 0;
    }
    if (SwingSubState() != 0) mFlyByHovered = 0;
    return mTabManager.mEnabled || flyByVisible ? 0 : 1;
}
