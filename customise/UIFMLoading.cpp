/*
 * Shows and hides the editor's loading, golfer and help screens. The loading screen's Show turns
 * 3-D drawing off, and its close sequence turns it on again after a stall.
 */
#include "customise/UIFMLoading.h"

#include "frontend/FrontEndMovie.h"
#include "ui/ZifSubscriberManager.h"

namespace {
constexpr int32_t kStart = 4096, kCross = 256, kTriangle = 16;

void SetDraw3D(bool on) {
    // With no manager the request is dropped.
    if (ZifSubscriberManager* m = ZifSubscriberManager::GetManager()) m->mGame.mRenderFE = on;
}
}  // namespace

void UIFMLoading::Init() {
    ZifScreenSubscriber::Init();
    // Added after the base Init, keeping the bits it set.
    mState |= kAnyState;
}

void UIFMLoading::Show() {
    if (mShown != 0) return;
    mShown = 1;
    SetDraw3D(false);
    mPriority = 3;
    ZifScreenSubscriber::Show();
}

void UIFMLoading::Hide() {
    if (mShown == 0) return;
    // Drawing stays off here; the close sequence restores it.
    mShown = 0;
    ZifScreenSubscriber::Hide();
}

void UIFMLoading::BuildCustomCloseScreenSequence() {
    mSequence.AddStall(60);
    mSequence.AddToSequence(Handle(), &Enable3DDrawingSequence_func, nullptr);
}

TZifSequenceStatus UIFMLoading::Enable3DDrawingSequence_func(IZifSubscriberBase*, bool, void*) {
    SetDraw3D(true);
    return kZifSequenceAtOnce;
}

void UIFMGolfer::Show() {
    mPriority = 0;
    ZifScreenSubscriber::Show();
}

void UIFaceMoldHelpPopup::Show() {
    if (gFrontEndMovie != nullptr) gFrontEndMovie->Call("ShowControllerHelpText", "_root.iTbox", "vtsp");
    ZifScreenSubscriber::Show();
}

int32_t UIFaceMoldHelpPopup::HandleInput(int32_t button) {
    if (button == kCross || button == kTriangle || button == kStart) {
        if (gFrontEndMovie != nullptr) gFrontEndMovie->Call("ClearHelpText", "_root.iTbox", "");
        Hide();
        // Started after Hide, so the thread watches a screen already told to close.
        ZifSubscriberVariable::AddThread(Handle(), &UIFaceMoldHelpPopupCompleted_func, true);
    }
    return 0;
}

int32_t UIFaceMoldHelpPopup::UIFaceMoldHelpPopupCompleted_func(IZifSubscriberBase* handle) {
    // Gives 1 once the screen's state holds kClosed, 0 until then.
    return (ScreenOf(handle)->mState & kClosed) != 0 ? 1 : 0;
}
