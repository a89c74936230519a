// Leaving the editor: whether the profile is saved, waiting hidden while the save runs, finishing, coming
// back when the player cancels the save, and throwing away a new profile abandoned half-way.
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "createplayer/FECharRenderMgr.h"
#include "createplayer/FECleanup.h"
#include "customise/UIFaceMold.h"
#include "customise/UIFaceMoldFlowHooks.h"
#include "frontend/FrontEndMovie.h"
#include "frontend/UIMainMenu.h"
#include "platform/base/Diag.h"
#include "savegame/SavedGameTask.h"
#include "uiruntime/ZifAPI.h"

uint8_t gAltProshopEntry = 0;

namespace {

// The walkthrough's last screen (skills): leaving from it finishes a new golfer.
constexpr eFMFlow_t kWalkthroughEnd = 16;

UserInfo* CurrentProfile() { return USERMgr() != nullptr ? USERMgr()->GetCurrentUserInfo() : nullptr; }

void SetProfilePresent() {
    if (UserInfo* profile = CurrentProfile()) profile->mPresent = 1;
}

// Whether the save machine can take an action: it has its record and no action is running.
bool SaveMachineIdle() {
    return gMemCardMgr != nullptr && SavedGameTask::s_pActiveTask == SavedGameTask::s_pIdleTask;
}

void ZoomRotateHiddenAndReset(UIFaceMold& e) {
    e.mZoomRotateVisible = 0;
    ZifSetInternalVariable("/fmac/fmac/zoomRotate/_visible", int32_t{0});
    e.mZoomLevel = 3;
    e.mZoomActive = 0;
}

}  // namespace

void UIFaceMold::LeaveEditor(eFMFlow_t previous) {
    mSavedGolferHidden = FE_gCharRenderMgr != nullptr ? FE_gCharRenderMgr->golferHidden : 0;
    if (FE_gCharRenderMgr != nullptr) FE_gCharRenderMgr->golferHidden = 1;
    ZoomRotateHiddenAndReset(*this);
    if (mNewUser == 0 || previous == kWalkthroughEnd) {
        // The appearance mode keeps its rule of coming back from the basics to the head shape; elsewhere a
        // cancelled save comes back to the very flow that was left (the skills list is flow 2 and mode 3
        // has no flow 5).
        mExitFromFlow = (previous == 2 && mMode == 0) ? 5 : previous;
        GhostScreen();
        if (mNewUser != 0 || (mFromMySkills != 0 && mSecondaryEntry != 0)) {
            SetProfilePresent();
            MemCarMgrActionParam param = {};
            param.word[0] = 1;
            param.word[1] = 0;
            if (!SaveMachineIdle()) {
                // The save machine would refuse the save and never complete it, leaving the editor hidden
                // for good: the visit goes on as after a cancelled save, so leaving can be tried again.
                Diag_Printf("editor: the profile save cannot start now; the editor comes back at flow %d",
                            mExitFromFlow);
                mShown = 0;
                CanceledSave();
                return;
            }
            UI_SetMemCardAction(kSaveProfileAction, param, &FinishFaceMoldSaveCB);
        } else {
            FinalFinishFaceMoldSaveCB();
        }
    } else {
        // A new golfer left before the walkthrough's end is thrown away; the editor hides on the next frame.
        if (USERMgr() != nullptr) USERMgr()->DiscardNewUserInfo();
        ZifSubscriberVariable::AddThread(Handle(), &ShutdownThread_func, true);
    }
    mShown = 0;
}

void FinishFaceMoldSaveCB(int32_t result) {
    if (result == -1) gUIFaceMold.CanceledSave();
    else if (result == 0 || result == 1) FinalFinishFaceMoldSaveCB();
}

void FinalFinishFaceMoldSaveCB() {
    UIFaceMold& e = gUIFaceMold;
    e.mFromMySkills = 0;
    SetProfilePresent();
    if (FE_gCharRenderMgr != nullptr) FE_gCharRenderMgr->golferHidden = 1;
    ZoomRotateHiddenAndReset(e);
    if (gAltProshopEntry != 0) {
        gAltProshopEntry = 0;
        FE_CleanupFacemold();
    }
    e.UnGhostScreen();
    ZifSetInternalVariable("/fmac/fmac/_alpha", int32_t{0});
    e.Hide();
    if (e.mEntryKind == 1) {
        e.mEntryKind = 0;
        gUIMainMenu.mRestart = 1;
        gFrontEndMovie->Call("StartMenus", "/mmnu/mmnu");
    }
}

void UIFaceMold::CanceledSave() {
    if (FE_gCharRenderMgr != nullptr) FE_gCharRenderMgr->golferHidden = mSavedGolferHidden != 0 ? 1 : 0;
    mZoomRotateVisible = mSavedGolferHidden == 0 ? 1 : 0;
    ZifSetInternalVariable("/fmac/fmac/zoomRotate/_visible", int32_t{mZoomRotateVisible});
    if (mZoomRotateVisible == 0) {
        mZoomLevel = 3;
        mZoomActive = 0;
    }
    mPriority = 2;
    UnGhostScreen();
    mPriority = 2;
    const int32_t saved = mSavedLayout;
    mSavedLayout = mLayout;
    if (saved != mLayout) SetLayout(saved);
    FMHook_ManageProShopActiveState(*this);
    FMHook_ManageToggleActiveState(*this);
    mCursor.CallOnTarget(mCursor.mAllItemsFunction);
    if (mExitFromFlow == 1) FMHook_SetSkillsResume(1);
    if (mExitFromFlow != 0) GoFlow(mExitFromFlow);
}

void UIFaceMold::ShutdownThread() { Hide(); }

int32_t UIFaceMold::ShutdownThread_func(IZifSubscriberBase* handle) {
    static_cast<UIFaceMold*>(ZifScreenSubscriber::ScreenOf(handle))->ShutdownThread();
    return 1;
}
