/*
 * Shows a text in a popup, and lets the current mode decide which buttons close it and what else
 * closing does. Each way of opening stores mode, layout name, handler and text first and only then
 * queues the open, because the movie reads these fields through the variables bound in Init.
 * Closing on a press answers the handler, where the mode uses one, and then hides the screen. The
 * timed form also queues a step that closes the popup when its seconds run out.
 */
#include "ui/UIPopupDef.h"

#include <cstdio>

#include "audio/Gaud.h"
#include "career/UserInfo.h"
#include "core/Input.h"
#include "core/Locale.h"
#include "core/Timer.h"
#include "game/GameFlowNeighbours.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "hud/GUI.h"
#include "hud/UIHud.h"
#include "platform/os/OS.h"
#include "uiruntime/ZifAPI.h"

namespace {

constexpr int32_t kTriangle = 16, kCross = 256, kStart = 4096;
constexpr int32_t kSoundAccept = 1;

// One table for the whole file: Init fills it with addresses inside its own instance, so it
// describes the instance initialised last.
ValueType gPopupDefVariables[3];

}  // namespace

UIPopupDef::~UIPopupDef() = default;

void UIPopupDef::Init() {
    gPopupDefVariables[0] =
        ValueType{"md", static_cast<IZifStaticCharBuffer*>(&mMessage), kZifVarCharBuffer, {}, {}, 1};
    // Binds the address of the pointer, so assigning another layout name later needs no new
    // binding.
    gPopupDefVariables[1] = ValueType{"tp", &mKindName, kZifVarTextPointer, {}, {}, 1};
    gPopupDefVariables[2] = ValueType{"snt", &mShowNextTime, kZifVarBool, {}, {}, 1};
    mStaticTable = gPopupDefVariables;
    mStaticCount = 3;
    ZifScreenSubscriber::Init();
    mPriority = 3;
    mMessage.Set("");
    mShowNextTime = 1;
}

void UIPopupDef::Show() {
    mSequence.AddStall(2);
    mSequence.AddToSequence(Handle(), &ShowPopupSequence_func, nullptr);
}

// The call names the base class on purpose: the popup's own Show would only queue another stall
// and another of these steps, and the screen would not open.
TZifSequenceStatus UIPopupDef::ShowPopupSequence_func(IZifSubscriberBase* handle, bool, void*) {
    // The popup's own open: a second request while it opens is ignored there.
    static_cast<UIPopupDef*>(ScreenOf(handle))->ZifScreenSubscriber::Show();
    return kZifSequenceAtOnce;
}

void UIPopupDef::SetLocalisedMessage(const char* key) {
    // The key may be the message itself: look it up from a copy.
    char copy[256];
    // FSCommand passes mMessage's own text as the key. A null key counts as empty, and a longer
    // one is cut to 255 bytes.
    std::snprintf(copy, sizeof copy, "%s", key != nullptr ? key : "");
    char text[256];
    Locale_CopyLocalString(text, copy, sizeof text);
    mMessage.Set(text);
}

void UIPopupDef::FSCommand(const char*, const char* argument) {
    mFlashHandler.SetTarget(argument);
    // Emptied before the question, so a clip that gives no answer does not bring back the previous
    // popup's text.
    mMessage.Set("");
    ZifCallFunction("GetMessageId", mMessage.GetBuffer(), mFlashHandler.mTarget, 0);
    mMode = kModeNormal;
    mKindName = POPUP_Normal;
    mHandler = &mFlashHandler;
    SetLocalisedMessage(mMessage.c_str());
    // The second request reaches the screen's own open while the popup is opening and is ignored, so
    // the open steps start after both stalls.
    Show();
    Show();
}

void UIPopupDef::ShowTimedPopup(UIResponseHandler* handler, const char* textKey, int32_t seconds) {
    mMode = kModeTimed;
    mKindName = POPUP_Timed;
    mSeconds = seconds;
    mHandler = handler;
    SetLocalisedMessage(textKey);
    // Skips the two-frame stall of Show. The timing step is queued behind the open steps, so
    // opening does not use up any of the seconds.
    ZifScreenSubscriber::Show();
    mSequence.AddToSequence(Handle(), &TimedPopupSequence_func, nullptr);
}

void UIPopupDef::ShowReactiveKorvoProofingPopup(UIResponseHandler* handler, const char* text) {
    mMode = kModeReactiveKorvoProofing;
    mKindName = POPUP_ReactiveKorvoProofing;
    mHandler = handler;
    SetLocalisedMessage(text);
    Show();
}

void UIPopupDef::AnswerHandler() {
    if (mHandler == nullptr) return;
    mHandler->onClose(UIResponseValue(1));
    // Forgetting the handler makes a second answer do nothing, which the timed form relies on when
    // a press comes before its step ends.
    mHandler = nullptr;
}

TZifSequenceStatus UIPopupDef::TimedPopupSequence_func(IZifSubscriberBase* handle, bool firstCall, void*) {
    auto* p = static_cast<UIPopupDef*>(ScreenOf(handle));
    const uint64_t now = TI_sReadCounter(0);
    if (firstCall) p->mStart = now;
    // Whole seconds, rounded down: with mSeconds 5, 4.9 seconds count as 4 and the step waits; at
    // 5.0 the difference is 0 and the popup closes.
    const int64_t elapsed = static_cast<int64_t>((now - p->mStart) / OS_TIMER_CLOCK);
    if (static_cast<int64_t>(p->mSeconds) - elapsed > 0) return kZifSequenceNotFinished;
    // A press that closed the popup earlier zeroed the seconds and answered the handler already.
    p->AnswerHandler();
    p->Hide();
    return kZifSequenceAtOnce;
}

int32_t UIPopupDef::HandleInput(int32_t button) {
    switch (mMode) {
        case kModeCaddy: {
            // Only the golfer whose turn it is answers the tip.
            const PlayerNumber_t golfer = GameMgr()->GetGameData()->GetCurrentGolfer();
            // The golfer number is checked before the lookup; without a record, or from another
            // controller, the press leaves the tip open.
            GamePlayer* record = golfer >= 0 && golfer < 4 ? GetGamePlayer(golfer) : nullptr;
            if (record == nullptr || GetActiveController() != record->shot.controller) return 0;
            bool closed = false;
            if (button == kStart || button == kCross) {
                Gaud_PlayUISound(kSoundAccept);
                GUI_CaddieTipWindowClosed();
                Hide();
                closed = true;
            } else if (button == kTriangle && mShowNextTime == 1) {
                Gaud_PlayUISound(kSoundAccept);
                if (UserInfo* user = GetUserInfo(static_cast<unsigned char>(golfer)))
                    user->SetUserFlag(USERFLAG_NO_CADDIE_TIPS, 1);
                GUI_CaddieTipWindowClosed();
                Hide();
                closed = true;
            }
            // A press that closed nothing must not touch the pause state, hence the flag.
            if (closed && GUI_IsPauseMenuOpen()) {
                Gaud_Pause(0);
                GUI_PauseMenuClosed();
                gUIHud.UnGhostFullScreenHud();
            }
            break;
        }
        case kModeNormal:
            if (button == kCross || button == kStart || button == kTriangle) {
                Gaud_PlayUISound(kSoundAccept);
                AnswerHandler();
                Hide();
            }
            break;
        case kModeTimed:
            // Whatever the event, a newly pressed button of the first mask of the control set closes it.
            if (Input_AnyPadPressed(Input_uiMap(static_cast<PadButtons_e>(0), 0))) {
                Gaud_PlayUISound(kSoundAccept);
                AnswerHandler();
                // With 0 seconds the queued step ends at its next call instead of holding the
                // sequence for the remaining time.
                mSeconds = 0;
                Hide();
            }
            break;
        case kModeReactiveKorvoProofing:
            // Triangle does not close this form, unlike the normal one.
            if (button == kCross || button == kStart) {
                Gaud_PlayUISound(kSoundAccept);
                AnswerHandler();
                GUI_RegisterReactiveKorvoProofingMessageClosed();
                Hide();
            }
            break;
        default:
            break;
    }
    return 0;
}
