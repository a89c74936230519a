// The editor's per-frame callbacks: the waits for the created golfer's model, its clubs and the parts being
// put on, run once a frame by the UI thread manager until they report done, and the two notices the
// editor's movies send (the toggle menu's animation ended, the tattoo template changed).
#include <cstring>

#include "audio/Gaud.h"
#include "career/UserInfo.h"
#include "character/CharSlider.h"
#include "character/Character.h"
#include "character/FaceBlend.h"
#include "core/GLOBALS.h"
#include "createplayer/CrAPDB.h"
#include "createplayer/CrAPInfo.h"
#include "createplayer/FECharRenderMgr.h"
#include "createplayer/FECrAPLoader.h"
#include "createplayer/FETextureMgr.h"
#include "createplayer/LogoDesign.h"
#include "createplayer/Preset.h"
#include "customise/UIFMLoading.h"
#include "customise/UIFaceMold.h"
#include "frontend/FrontEndMovie.h"
#include "game/GamePlayer.h"
#include "game/GamePlayerManager.h"
#include "platform/base/Diag.h"
#include "shot/CustomSwingFE.h"
#include "uiruntime/ZifAPI.h"

int32_t UIFaceMold::selAge = 0;
const int32_t UIFaceMold::s_item_to_pos[UIFaceMold::kPoseRows] = {0, 0, 1, 1, 1, 1, 2, 2, 2, 2,
                                                                  3, 3, 3, 3, 4, 4, 4, 4, 4};
uint8_t bSaveGroupingState = 0;

namespace {
constexpr int32_t kHeadStartPerGender = 60;  // head-start presets: 60 per gender, 12 per age bracket
constexpr int32_t kHeadStartPerBracket = 12;
// The last pose-list row the pose callback refused (so a refusal is reported once, not every frame).
constexpr int32_t kNoneRefused = -2;
int32_t sPoseRefusedRow = kNoneRefused;

UIFaceMold& Editor(IZifSubscriberBase* handle) {
    return *static_cast<UIFaceMold*>(ZifScreenSubscriber::ScreenOf(handle));
}
UIFaceMold& Editor(IZifSubscriber* subscriber) {
    return *static_cast<UIFaceMold*>(ZifScreenSubscriber::ScreenOf(subscriber));
}

FE_sGolferSlot* CurrentSlot() {
    return FE_gCharRenderMgr != nullptr ? FE_gCharRenderMgr->currentSlot : nullptr;
}
bool GolferReady() {
    const FE_sGolferSlot* slot = CurrentSlot();
    return slot != nullptr && slot->ready != 0;
}

CrAPInfo_t* ProfileCrAP() {
    UserInfo* u = GetCurrentUserInfo();
    return u != nullptr ? u->GetCrAPInfo() : nullptr;
}

void GolferHidden(uint8_t hidden) {
    if (FE_gCharRenderMgr != nullptr) FE_gCharRenderMgr->golferHidden = hidden;
}

void ShowZoomRotate(UIFaceMold& e) {
    e.mZoomRotateVisible = 1;
    ZifSetInternalVariable("/fmac/fmac/zoomRotate/_visible", int32_t{1});
}

// The profile's 72 body sliders onto the viewer's golfer.
void ApplyBodySliders(FE_sGolferSlot* slot) {
    TCharacter* golfer = slot != nullptr ? slot->character : nullptr;
    const CrAPInfo_t* info = ProfileCrAP();
    if (golfer == nullptr || info == nullptr) return;
    CharSlider_UpdateCharacterBasedOnSliderValues(golfer->sliders, golfer->skeleton, golfer->skins,
                                                  CrAPInfo_t::kNumSliders, info->sliders,
                                                  &golfer->faceBlender);
}

bool LoaderFinished(int32_t state) {
    return state == FECrAPLoader::kIdle || state == FECrAPLoader::kSettling;
}

// The ring item at the cursor's current row made active: UI sound 0 and the roll-over rumble when it became
// active, sound 2 when it already was.
void ActivateCurrentRingItem(UIFaceMold& e) {
    const int32_t row = e.mCursor.mCurrentItem;
    if (row != e.mCursor.mActiveIndex) {
        e.mCursor.ActivateItem(row, 1);
        Gaud_PlayUISound(0);
        ZifControllerListener::DoRollOverRumble();
    } else {
        Gaud_PlayUISound(2);
    }
}

}  // namespace

// The loaded data holds data size / 100 records; a number beyond them would read past the chunk.
FE_CrAP_Head_Start_Asset_t* UIFaceMold::HeadStartPresetRecord(int32_t n) {
    const TStreamData* chunk = gFE_CrAP_HeadStart_StreamData;
    const uint32_t need = (static_cast<uint32_t>(n) + 1) * sizeof(FE_CrAP_Head_Start_Asset_t);
    if (gpFE_CrAP_HeadStart_Data == nullptr || n < 0 || (chunk != nullptr && chunk->dataSize < need)) {
        Diag_Printf("face editor: no head-start preset %d in the preset data; the preset is not applied", n);
        return nullptr;
    }
    return gpFE_CrAP_HeadStart_Data + n;
}

int32_t UIFaceMold::AgeBracket(int32_t age) {
    if (age < 12) return 0;
    if (age < 18) return 1;
    if (age < 35) return 2;
    if (age < 55) return 3;
    return 4;
}

int32_t UIFaceMold::RequestEquippedClubsLoad() { return FE_RequestEquippedClubsLoad(ProfileCrAP()); }

// A wait that sees neither a ready model nor a finished loader for 750 fields stops: behind the loading
// screen, which swallows every button, the player could otherwise do nothing for good.
bool UIFaceMold::GiveUpWaiting(const char* what) {
    if (++mWaitFields < kWaitGiveUpFields) return false;
    Diag_Printf("face editor: %s not ready after %d fields; the editor is left", what, kWaitGiveUpFields);
    mWaitFields = 0;
    mFrontLoadStage = 0;
    gUIFMLoading.Hide();
    GoFlow(0);
    return true;
}

// ---- the callbacks ----------------------------------------------------------------------------------

// The part loader takes its step every frame for as long as the editor is open, not only until it first
// goes idle: a purchase, a try-on or an appearance row asks it for parts long after the golfer loaded, and
// a request nobody steps would leave the loader busy for good (the editor then refuses every button).
int32_t UIFaceMold::StreamerUpdateThread() {
    if ((mState & kClosed) != 0) return 1;
    if (GolferReady() && (mNewUser == 0 || mCurrentFlowScreen >= 4)) {
        const bool blending = FaceBlend::FaceBlend_GetCurrentFaceBlender() != nullptr;
        ZifSetInternalVariable("/glfr/glfr/blending/_alpha", int32_t{blending ? 100 : 0});
    }
    FECrAPLoader::GetInstance()->Update();
    return 0;
}

int32_t UIFaceMold::FrontLoadCharacterWaitThread() {
    FE_sGolferSlot* slot = CurrentSlot();
    if (mFrontLoadStage == 0) {
        if (!GolferReady()) {
            if (!GiveUpWaiting("the golfer model")) return 0;
            sbGroupingEnabled = bSaveGroupingState;
            return 1;
        }
        ApplyBodySliders(slot);
        RequestEquippedClubsLoad();
        mFrontLoadStage = 1;
        mWaitFields = 0;
        return 0;
    }
    if (LoaderFinished(FECrAPLoader::GetInstance()->Update())) {
        mFrontLoadStage = 0;
        mWaitFields = 0;
        mEquippedClubsLoaded = 1;
        Show(-1);
        gUIFMLoading.Hide();
        sbGroupingEnabled = bSaveGroupingState;
        return 1;
    }
    if (!GiveUpWaiting("the equipped clubs")) return 0;
    sbGroupingEnabled = bSaveGroupingState;
    return 1;
}

int32_t UIFaceMold::FrontLoadEquippedClubsWaitThread() {
    if (mFrontLoadStage == 0) {
        RequestEquippedClubsLoad();
        mFrontLoadStage = 1;
        mWaitFields = 0;
        return 0;
    }
    if (LoaderFinished(FECrAPLoader::GetInstance()->Update())) {
        mFrontLoadStage = 0;
        mWaitFields = 0;
        mEquippedClubsLoaded = 1;
        Show(-1);
        gUIFMLoading.Hide();
        return 1;
    }
    return GiveUpWaiting("the equipped clubs") ? 1 : 0;
}

int32_t UIFaceMold::FirstAppearThread() {
    if (gg.pauseWord == 4) return 1;
    gUIFMLoading.Show();
    FE_sGolferSlot* slot = CurrentSlot();
    if (mFrontLoadStage == 0) {
        if (!GolferReady()) return GiveUpWaiting("the new golfer's model") ? 1 : 0;
        if (mNewUser != 0) {
            if (FE_gCharRenderMgr != nullptr) FE_gCharRenderMgr->golferAlpha = 0.0f;
            const CrAPInfo_t* info = ProfileCrAP();
            const int32_t first = (info != nullptr && info->gender != 0) ? kHeadStartPerGender : 0;
            if (FE_CrAP_Head_Start_Asset_t* preset =
                    HeadStartPresetRecord(first + AgeBracket(selAge) * kHeadStartPerBracket))
                ApplyHeadStartPreset(preset);
            FE_SetCrAPCameraIdleState(1);
            FE_CrAP_SetCrAPDrawState(-1, -1);
            FE_SetCrAPCameraIdleState(1);
        } else {
            FE_CrAP_SetCrAPDrawState(-1, -1);
            FE_SetCrAPCameraIdleState(0);
        }
        ApplyBodySliders(slot);
        RequestEquippedClubsLoad();
        mFrontLoadStage = 1;
        mWaitFields = 0;
        return 0;
    }
    if (!LoaderFinished(FECrAPLoader::GetInstance()->Update()))
        return GiveUpWaiting("the new golfer's clubs") ? 1 : 0;
    mFrontLoadStage = 0;
    mWaitFields = 0;
    mEquippedClubsLoaded = 1;
    gUIFMLoading.Hide();
    SetLayout(2);
    SetCurrentFlowScreen(0);
    if (mBypassChosen == 0) GoFlow(4);
    ActivateCurrentRingItem(*this);
    gFrontEndMovie->Call("gotoAndPlay", "/fmac/fmac/iFaceMold", "lShowM");
    GolferHidden(0);
    ShowZoomRotate(*this);
    return 1;
}

int32_t UIFaceMold::BypassQueryThread() {
    if (mBypassPending != 0) return 0;
    if (mBypassChosen != 0) {
        if (FirstAppearThread() != 1) return 0;
        BypassAppearanceAndProshop();
        return 1;
    }
    ZifSubscriberVariable::AddThread(Handle(), &FirstAppearThread_func, true);
    return 1;
}

int32_t UIFaceMold::CrASFirstAppearThread() {
    FE_sGolferSlot* slot = CurrentSlot();
    if (!GolferReady()) return GiveUpWaiting("the golfer model for the custom swing") ? 1 : 0;
    mWaitFields = 0;
    GolferHidden(0);
    ShowZoomRotate(*this);
    if (GamePlayerMgr() != nullptr) GetGamePlayer(0)->character = slot->character;
    if (slot->character != nullptr) Character_SelectClub(slot->character, 3);
    ApplyBodySliders(slot);
    GoFlow(mStartPos);
    SetLayout(1);
    return 1;
}

int32_t UIFaceMold::DelayEnteringTattooScreenThread() {
    if (!GolferReady()) return GiveUpWaiting("the golfer model for the tattoos") ? 1 : 0;
    mWaitFields = 0;
    GolferHidden(0);
    ShowZoomRotate(*this);
    SetLayout(6);
    mCursor.mVisibleRows = 3;
    SetCurrentFlowScreen(0);
    mSavedLayout = mLayout;
    SetLayout(1);
    ManageProShopActiveState();
    ManageToggleActiveState();
    RefreshVisibleRingItems();
    ManageToggleActiveState();
    return 1;
}

// The swing-tune list's current row chooses the pose the golfer shows; the pose moves one step a frame.
// Without a current row, or on a row the pose table does not cover, the pose stays.
int32_t UIFaceMold::CrASUpdatePose() {
    if (mPoseTrackingOff != 0) {
        sPoseRefusedRow = kNoneRefused;  // the next visit reports a refused row afresh
        return 1;
    }
    int32_t row = -1;
    if (gUIMenuToggle.ActiveItem(&row) == nullptr || row >= kPoseRows) {
        if (row != sPoseRefusedRow) {
            if (row < 0)
                Diag_Printf("face editor: the swing-tune list has no current row; the pose stays");
            else
                Diag_Printf("face editor: swing-tune row %d has no pose; the pose stays", row);
        }
        sPoseRefusedRow = row;
        return 0;
    }
    sPoseRefusedRow = kNoneRefused;
    const int32_t target = s_item_to_pos[row];
    const int32_t pose = CrAS_FE_GetSwingPos();
    if (pose != target) CrAS_FE_SetSwingPos(static_cast<unsigned long>(pose < target ? pose + 1 : pose - 1));
    return 0;
}

// ---- the registered wrappers ------------------------------------------------------------------------

int32_t UIFaceMold::StreamerUpdateThread_func(IZifSubscriberBase* handle) {
    return Editor(handle).StreamerUpdateThread();
}
int32_t UIFaceMold::FrontLoadCharacterThread_func(IZifSubscriberBase* handle) {
    return Editor(handle).FrontLoadCharacterWaitThread();
}
int32_t UIFaceMold::FrontLoadClubsThread_func(IZifSubscriberBase* handle) {
    return Editor(handle).FrontLoadEquippedClubsWaitThread();
}
int32_t UIFaceMold::FirstAppearThread_func(IZifSubscriberBase* handle) {
    return Editor(handle).FirstAppearThread();
}
int32_t UIFaceMold::BypassQueryThread_func(IZifSubscriberBase* handle) {
    return Editor(handle).BypassQueryThread();
}
int32_t UIFaceMold::CrASFirstAppearThread_func(IZifSubscriberBase* handle) {
    return Editor(handle).CrASFirstAppearThread();
}
int32_t UIFaceMold::TattooDelayThread_func(IZifSubscriberBase* handle) {
    return Editor(handle).DelayEnteringTattooScreenThread();
}
int32_t UIFaceMold::CrASUpdatePose_func(IZifSubscriberBase* handle) {
    return Editor(handle).CrASUpdatePose();
}

// ---- movie notices ----------------------------------------------------------------------------------

void UIFaceMold::NotifyToggleAnimDone_func(IZifSubscriber* subscriber) {
    Editor(subscriber).NotifyToggleAnimDone();
}

void UIFaceMold::NotifyTattooUpdate_func(IZifSubscriber* subscriber) {
    Editor(subscriber).NotifyTattooUpdate();
}

