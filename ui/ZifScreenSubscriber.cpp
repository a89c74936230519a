/*
 * Opens and closes a screen by queuing small static steps on its own ZifSequence, which runs them
 * over several frames and calls into the movie by signature. Show and Hide check the state word,
 * set a transitional bit and append steps; the last step of each queue sets the settled state and
 * calls OnShow or OnHide. The movie answers through variables bound in Init, which must therefore
 * run first. The steps defined here receive the variable-group base as their handle and turn it
 * back into the screen with ScreenOf.
 */
#include "ui/ZifScreenSubscriber.h"

#include <strings.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/base/Diag.h"
#include "ui/UIScreenManager.h"
#include "ui/ZifCustomRender.h"
#include "uiruntime/ZifAPI.h"
#include "uiruntime/ZifAnimationPoolData.h"
#include "uiruntime/ZifActionInterpreter.h"
#include "uiruntime/ZifRenderer.h"
#include "uiruntime/ZifValue.h"

// SetExternVariable gives up before the notify when a row has no address, so "open" needs a real
// integer to point at. Screens react to the call, not to the number, so one integer can serve them
// all.
int32_t gDummyValue = 0;


ZifScreenSubscriber::~ZifScreenSubscriber() = default;

void ZifScreenSubscriber::Init() {
    mState = kClosed;
    mSignature = GetSignature();
    // The false makes every write notify, so NotifyOpenScreen runs even when the movie sets "open"
    // to the value it already has.
    AddVariable("open", &gDummyValue, &NotifyOpenScreen_func, nullptr, false);
    // The movie writes straight into the sequence: a 1 stored here is what WaitForAnim_func polls
    // for.
    AddVariable("ac", &mSequence.ac, nullptr, nullptr, false);
    ZifSubscriberVariableGrp::Init();
}

void ZifScreenSubscriber::Close() {
    mSequence.Close();
    ControllerRelease();
    RemoveVariableList();
    ZifSubscriberVariableGrp::Close();
}

void ZifScreenSubscriber::NotifyOpenScreen_func(IZifSubscriber* subscriber) {
    if (subscriber != nullptr) ScreenOf(subscriber)->NotifyOpenScreen();
}

void ZifScreenSubscriber::FSCommand(const char* command, const char* argument) {
    if (command == nullptr) return;
    if (strcasecmp(command, "Show") == 0) {
        Show();
    } else if (strcasecmp(command, "Hide") == 0) {
        // Set before Hide() so that an override and the steps it queues can read it; a hide with
        // no argument or another one resets it to false.
        mCancelled = argument != nullptr && strcasecmp(argument, "cancel") == 0;
        Hide();
    }
}

void ZifScreenSubscriber::Show() {
    if ((mState & (kClosed | kAnyState)) == 0) return;
    // kAnyState passes the test above in every state and survives this mask: 1 becomes 2, while 17
    // becomes 18.
    mState = (mState & ~(kClosed | kOpening | kOpen | kClosing)) | kOpening;
    Append(&DisableInputSequence_func);
    Append(&ControllerListenSequence_func);
    Append(&SubmitLooseFocusSequence_func);
    Append(&OpenScreenSequence_func);
    mSequence.AddWaitForAnim();
    BuildCustomOpenScreenSequence();
    Append(&EnableInputSequence_func);
    Append(&OnShowSequence_func);
    ZIF_EmptyCustomRenderCache();
}

void ZifScreenSubscriber::Hide() {
    if ((mState & (kOpen | kAnyState)) == 0) return;
    // The state goes from 4 to 8. A screen still opening (2) fails the test above, so its hide is
    // dropped, not queued for later.
    mState = (mState & ~kOpen) | kClosing;
    // Runs at once, not as a step as in Show, so it takes effect before the queued steps get their
    // turn.
    DisableInput();
    BuildCustomCloseScreenSequence();
    Append(&OnCloseScreenSequence_func);
    mSequence.AddWaitForAnim();
    Append(&CloseScreenSequence_func);
    Append(&SubmitRegainFocusSequence_func);
    Append(&ControllerReleaseSequence_func);
    Append(&UnregisterScreenSequence_func);
    Append(&OnHideSequence_func);
    ZIF_EmptyCustomRenderCache();
}

// ---- Steps ----------------------------------------------------------------------------------------------

TZifSequenceStatus ZifScreenSubscriber::DisableInputSequence_func(IZifSubscriberBase* handle, bool, void*) {
    ScreenOf(handle)->DisableInput();
    return kZifSequenceAtOnce;
}

TZifSequenceStatus ZifScreenSubscriber::ControllerListenSequence_func(IZifSubscriberBase* handle, bool, void*) {
    ScreenOf(handle)->ControllerListen();
    return kZifSequenceAtOnce;
}

TZifSequenceStatus ZifScreenSubscriber::SubmitLooseFocusSequence_func(IZifSubscriberBase* handle, bool, void*) {
    ZifScreenSubscriber* s = ScreenOf(handle);
    // Taken off the stack for a moment so that Top() finds the listener beneath, which is told the
    // signature of this screen; null means there is no other listener.
    s->ControllerRelease();
    if (ZifControllerListener* top = Top()) top->LooseFocus(s->GetSignature());
    s->ControllerListen();
    return kZifSequenceAtOnce;
}

TZifSequenceStatus ZifScreenSubscriber::OpenScreenSequence_func(IZifSubscriberBase* handle, bool, void*) {
    char sign[5];
    ZifCallFunction("OpenScreen", nullptr, nullptr, 1, ScreenOf(handle)->SignatureText(sign));
    ZIF_EmptyCustomRenderCache();
    return kZifSequenceNextPass;
}

TZifSequenceStatus ZifScreenSubscriber::EnableInputSequence_func(IZifSubscriberBase* handle, bool, void*) {
    ScreenOf(handle)->EnableInput();
    return kZifSequenceAtOnce;
}

TZifSequenceStatus ZifScreenSubscriber::OnShowSequence_func(IZifSubscriberBase* handle, bool, void*) {
    ZifScreenSubscriber* s = ScreenOf(handle);
    // The state settles before OnShow, so an OnShow that calls Hide passes the kOpen test, and the
    // closing steps join the queue behind this one.
    s->mState = (s->mState & ~(kClosed | kOpening)) | kOpen;
    char sign[5];
    Diag_Verbose("screen %s open", s->SignatureText(sign));
    s->OnShow();
    return kZifSequenceAtOnce;
}

TZifSequenceStatus ZifScreenSubscriber::OnCloseScreenSequence_func(IZifSubscriberBase* handle, bool, void*) {
    char sign[5];
    ZifCallFunction("OnCloseScreen", nullptr, nullptr, 1, ScreenOf(handle)->SignatureText(sign));
    return kZifSequenceNextPass;
}

TZifSequenceStatus ZifScreenSubscriber::CloseScreenSequence_func(IZifSubscriberBase* handle, bool, void*) {
    char sign[5];
    ZifCallFunction("CloseScreen", nullptr, nullptr, 1, ScreenOf(handle)->SignatureText(sign));
    return kZifSequenceNextPass;
}

TZifSequenceStatus ZifScreenSubscriber::SubmitRegainFocusSequence_func(IZifSubscriberBase* handle, bool, void*) {
    ZifScreenSubscriber* s = ScreenOf(handle);
    s->ControllerRelease();
    if (ZifControllerListener* top = Top()) top->RegainFocus(s->GetSignature());
    s->ControllerListen();
    return kZifSequenceAtOnce;
}

TZifSequenceStatus ZifScreenSubscriber::ControllerReleaseSequence_func(IZifSubscriberBase* handle, bool, void*) {
    ScreenOf(handle)->ControllerRelease();
    return kZifSequenceAtOnce;
}

TZifSequenceStatus ZifScreenSubscriber::UnregisterScreenSequence_func(IZifSubscriberBase* handle, bool, void*) {
    // A screen made by a movie is destroyed here; the sequence runner notices and touches nothing more.
    UIScreenManager::UnregisterScreen(ScreenOf(handle)->GetSignature());
    return kZifSequenceAtOnce;
}

TZifSequenceStatus ZifScreenSubscriber::OnHideSequence_func(IZifSubscriberBase* handle, bool, void*) {
    // Not reached for a screen that the unregister step destroyed, because the runner returns
    // right after that step.
    ZifScreenSubscriber* s = ScreenOf(handle);
    s->mState = (s->mState & ~(kOpen | kClosing)) | kClosed;
    char sign[5];
    Diag_Verbose("screen %s closed", s->SignatureText(sign));
    s->OnHide();
    return kZifSequenceAtOnce;
}

// ---- Input and movie access -----------------------------------------------------------------------------

int32_t ZifScreenSubscriber::HandleInput(int32_t button) {
    const char* name = ZifHandleKeyName(button);
    if (name == nullptr) return 0;
    char sign[5];
    SignatureText(sign);
    char target[32];
    std::snprintf(target, sizeof target, "%s.%s", sign, sign);
    char result[256] = {};
    ZifCallFunction("HandleInput", result, target, 1, name);
    // A reply starting with '0' gives 1; any other reply, or the zeroed buffer left untouched,
    // gives 0.
    return result[0] == '0' ? 1 : 0;
}

void ZifScreenSubscriber::SetFlashString(const char* variable, const char* format, ...) {
    const uint32_t g = GetSignature();
    const char c0 = static_cast<char>(g >> 24), c1 = static_cast<char>(g >> 16), c2 = static_cast<char>(g >> 8),
               c3 = static_cast<char>(g);
    char pattern[256];
    // Path and text go through one format call: with signature MENU, variable "title" and format
    // "%d/%d", the pattern is "/MENU/MENU/title~%d/%d", and the arguments 2 and 5 turn it into
    // "/MENU/MENU/title~2/5".
    std::snprintf(pattern, sizeof pattern, "/%c%c%c%c/%c%c%c%c/%s~%s", c0, c1, c2, c3, c0, c1, c2, c3,
                  variable != nullptr ? variable : "", format != nullptr ? format : "");
    char text[256];
    va_list args;
    va_start(args, format);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::vsnprintf(text, sizeof text, pattern, args);
#pragma GCC diagnostic pop
    va_end(args);
    // The first tilde ends the path, so later ones stay in the text. Both parts share 255
    // characters, and if the cut falls before the tilde nothing is written.
    char* split = std::strchr(text, '~');
    if (split == nullptr) return;
    *split = 0;
    ZifSetInternalVariable(text, static_cast<const char*>(split + 1));
}

namespace {

void SetVisible(uint32_t signature, bool visible) {
    char sign[5];
    char path[32];
    std::snprintf(path, sizeof path, "%s._visible", ZifSignatureText(signature, sign));
    if (!gZifRuntimeInitialised) return;
    ZifValue* value = ZifBoolean::create(visible);
    if (value == nullptr) return;
    // Held across the call and released after it, so the value cannot vanish while the interpreter
    // uses it.
    ZifHold(value);
    ZifActionInterpreter::setVariable(ZifFindLevelInstance(0), nullptr, path, value, true, true);
    ZifRelease(value);
}

}  // namespace

void ZifScreenSubscriber::GhostScreen() {
    if ((mState & kClosing) != 0) return;
    SetVisible(GetSignature(), false);
}

void ZifScreenSubscriber::UnGhostScreen() { SetVisible(GetSignature(), true); }
