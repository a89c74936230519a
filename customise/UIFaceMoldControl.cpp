// The editor's controllers (one per layout: a button code becomes an editor action), the new golfer's
// walkthrough (the bypass question, the reload of the created golfer, the clothes and swing questions) and
// the closing callbacks that wait until the golfer is ready for its picture.
#include <cstring>

#include "audio/Gaud.h"
#include "camera/GolfCamera.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "anim/Skeleton.h"
#include "character/Character.h"
#include "core/GLOBALS.h"
#include "core/Locale.h"
#include "createplayer/CrAPApply.h"
#include "createplayer/CrAPDB.h"
#include "createplayer/CrAPLocks.h"
#include "createplayer/CrAPVitals.h"
#include "createplayer/FECharRenderMgr.h"
#include "createplayer/FECrAPLoader.h"
#include "createplayer/FEStream.h"
#include "createplayer/Preset.h"
#include "customise/UIFMLoading.h"
#include "customise/UIFaceMold.h"
#include "customise/UIFaceMoldFlowHooks.h"
#include "customise/UIFaceMoldShop.h"
#include "customise/UILogoEditor.h"
#include "customise/UISkills.h"
#include "frontend/FE_Options.h"
#include "frontend/FrontEndMovie.h"
#include "game/GamePlayer.h"
#include "game/GamePlayerManager.h"
#include "game/GolferStats.h"
#include "graphics/ViewController.h"
#include "platform/base/Diag.h"
#include "savegame/MemCardDialogs.h"
#include "shot/CustomSwingFE.h"
#include "ui/UIMenuVert.h"
#include "ui/ZifControllerListener.h"
#include "ui/ZifSubscriberVariable.h"
#include "uiruntime/ZifAPI.h"
#include "uiruntime/ZifStreamSupport.h"

// Each closing callback keeps its own count-down here rather than in the editor object.
// PictureCountedDown takes one off per frame, and the callback sets it to 5 again as it finishes,
// so the next closing of that kind starts from a full count.
UIFaceMold::ClosingCountDown UIFaceMold::sShutdownWithPicture;
UIFaceMold::ClosingCountDown UIFaceMold::sAfterSearchThumbnail;
UIFaceMold::ClosingCountDown UIFaceMold::sAfterNewClothingSection;
// The next entry of forcePurchaseAssetIndices to buy for the quick golfer. It lives across frames
// because AfterFMBypassGetSomeClothesOnThread starts at most one purchase per call and resumes
// here.
int32_t UIFaceMold::curForcePurchaseCategoryIdx = 0;
const int16_t UIFaceMold::forcePurchaseAssetIndices[3] = {1, 2, 7};
// Successive frames the part loader was busy during the quick golfer's purchases. An idle loader
// sets it back to 0, so a run of short loads does not add up to the limit.
uint32_t UIFaceMold::sFailsafeTimer = 0;

namespace {

// Each code is a single bit, but the controllers compare for equality, so a combined value such as
// 5 (left and down together) matches none of these cases.
constexpr int32_t kLeft = 1, kRight = 2, kDown = 4, kUp = 8, kTriangle = 16, kCross = 256, kSquare = 512,
                  kCircle = 1024, kStart = 4096;
constexpr int32_t kSliderRowKind = 8;
constexpr int32_t kGraphRowKind = 13;
// The swing-tune row on which accept starts the test swing instead of leaving the list;
// ControlAnimations checks it.
constexpr int32_t kTestSwingRow = 18;
constexpr int32_t kCreatedGolfer = 61;
constexpr int32_t kSwingWearSlot = 53;
// The golfer's opacity must reach this value before a closing callback begins its count-down to
// the picture.
constexpr float kPictureAlpha = 0.495f;
constexpr const char* kPictureCamera = "Crap Idle";

bool IsAccept(int32_t code) { return code == kCross || code == kStart; }

void Help(const char* id) { gFrontEndMovie->Call("ShowControllerHelpText", "_root.iTbox", id); }
void ClearHelp(const char* id) { gFrontEndMovie->Call("ClearHelpText", "_root.iTbox", id); }

FE_sGolferSlot* CurrentSlot() { return FE_gCharRenderMgr != nullptr ? FE_gCharRenderMgr->currentSlot : nullptr; }
bool GolferReady() {
    const FE_sGolferSlot* slot = CurrentSlot();
    return slot != nullptr && slot->ready != 0;
}
// Without a viewer the answer is 0, which is below kPictureAlpha, so a closing callback then keeps
// waiting until PictureWaitGivesUp lets it go on.
float GolferAlpha() { return FE_gCharRenderMgr != nullptr ? FE_gCharRenderMgr->golferAlpha : 0.0f; }

void GolferHidden(uint8_t hidden) {
    if (FE_gCharRenderMgr != nullptr) FE_gCharRenderMgr->golferHidden = hidden;
}

bool ChangeFlagSet() { return FE_CrAPDB::gFE_CrAPDB != nullptr && FE_CrAPDB::gFE_CrAPDB->changeFlag != 0; }
void SetChangeFlag(uint8_t on) {
    if (FE_CrAPDB::gFE_CrAPDB != nullptr) FE_CrAPDB::gFE_CrAPDB->changeFlag = on;
}

// While the catalogue's change flag is set, a pending switch of the viewer's display is called off so the
// golfer stays as it is shown.
void CancelDisplaySwitch() {
    if (FE_gCharRenderMgr == nullptr || !ChangeFlagSet()) return;
    FE_gCharRenderMgr->requestedDisplayMode = 0;
    FE_gCharRenderMgr->tempDisplayMode = 0;
    FE_gCharRenderMgr->switchStep = 0;
}

// The cancelling comes after the camera call, so a display switch still pending at that point is
// called off too. It has an effect only while the change flag is set.
void IdleCameraWithoutSwitch() {
    FE_SetCrAPCameraIdleState(0);
    CancelDisplaySwitch();
}

CrAPInfo_t* ProfileCrAP() {
    UserInfo* u = USERMgr() != nullptr ? USERMgr()->GetCurrentUserInfo() : nullptr;
    return u != nullptr ? u->GetCrAPInfo() : nullptr;
}
// With no current user or no profile data the answer is false, so callers take the other gender's
// values, such as model 23 and the "gdlcrpi100" animation.
bool GolferFemale() {
    const CrAPInfo_t* info = ProfileCrAP();
    return info != nullptr && info->gender != 0;
}

void ZoomRotateShown(UIFaceMold& e) {
    e.mZoomRotateVisible = 1;
    ZifSetInternalVariable("/fmac/fmac/zoomRotate/_visible", int32_t{1});
}
void ZoomRotateHiddenAndReset(UIFaceMold& e) {
    e.mZoomRotateVisible = 0;
    ZifSetInternalVariable("/fmac/fmac/zoomRotate/_visible", int32_t{0});
    e.mZoomLevel = 3;
    e.mZoomActive = 0;
}

// The menus' active states and the visible ring items follow a layout change.
void Refresh(UIFaceMold& e) {
    FMHook_ManageProShopActiveState(e);
    FMHook_ManageToggleActiveState(e);
    e.RefreshVisibleRingItems();
}

// Only one earlier layout is remembered. A second call overwrites it, so the layout that
// ControlDuringPreview returns to is the one left by the latest save.
void SaveLayoutAndSet(UIFaceMold& e, int32_t layout) {
    e.mSavedLayout = e.mLayout;
    e.SetLayout(layout);
}

// The ring's current item: -1 while nothing is highlighted or the ring holds no items.
int32_t CurrentRingIndex(const UIFaceMold& e) {
    const int32_t count = const_cast<UIFaceMold&>(e).mCursor.Count();
    if (count <= 0 || e.mCursor.mNoActivation != 0) return -1;
    // The double modulo brings any index, negative ones included, into 0 to count - 1. With 5
    // items, index -1 gives -1 + 5 = 4, and index 7 gives 2 + 5 = 7, then 2.
    return ((e.mCursor.mActiveIndex % count) + count) % count;
}

// The toggle menu's current row: its active index modulo its item count, -1 when it holds none.
int32_t CurrentToggleRow() {
    int32_t row = -1;
    if (gUIMenuToggle.mDepth <= 0 || gUIMenuToggle.ActiveItem(&row) == nullptr) return -1;
    return row;
}

// The viewer's playing animation entry is fading in or out.
bool ViewerAnimationFading() {
    // Only the head entry of the animation queue is looked at. With no viewer or an empty queue
    // nothing counts as fading, so the ring accepts buttons.
    if (FE_gCharRenderMgr == nullptr) return false;
    const FEAnimManager::Entry* head = FE_gCharRenderMgr->animManager.Head();
    if (head == nullptr) return false;
    return head->state == FEAnimManager::kWaitFadeIn || head->state == FEAnimManager::kFadingIn ||
           head->state == FEAnimManager::kFadingOut;
}

CameraController_t* FrontEndCamera() {
    return ViewController_GetCameraControl(ViewController_GetCurrentViewControllerID());
}

// The front-end camera runs the idle script the editor's picture is taken with.
bool CameraShowsPictureIdle() {
    // Each step from the view's controller to the script's name may be null, and a missing one
    // counts as "not there yet", which keeps the closing callbacks waiting.
    const CameraController_t* cc = FrontEndCamera();
    const CameraChainLink* link = cc != nullptr ? cc->m_Settings.m_pCurLink : nullptr;
    return link != nullptr && link->m_pName != nullptr && std::strcmp(link->m_pName, kPictureCamera) == 0;
}

bool MovieStreaming() {
    const ZifStreamSupport* streams = GetZifStreamSupport();
    return streams != nullptr && streams->IsStreaming();
}

// The golfer faces the camera again: the viewer's turn and the character's orientation back to 0.
void ResetTurns() {
    FE_sCharRenderMgr* m = FE_gCharRenderMgr;
    if (m == nullptr) return;
    m->currentTurn = 0.0f;
    m->targetTurn = 0.0f;
    if (FE_sGolferSlot* slot = m->currentSlot; slot != nullptr && slot->character != nullptr)
        Character_SetOrientation(slot->character, 0.0f);
}

// The closing callbacks call this every frame they run, so the flag makes it release the slot once
// and return at once from then on.
void ReleaseSlot6(UIFaceMold& e) {
    if (e.mStreamSlot6Loaded == 0) return;
    if (ZifStreamSupport* streams = GetZifStreamSupport()) streams->ReleaseSlot(6, nullptr);
    e.mStreamSlot6Loaded = 0;
}

// Shows a question with two or three answers, each with its callback. Answers such as "UI_No" are
// passed with a null callback, so the editor runs no function of its own for them.
void Ask(const char* question, const char* a, MC_ChoiceCallback ca, const char* b, MC_ChoiceCallback cb,
         const char* c = nullptr, MC_ChoiceCallback cc = nullptr) {
    gUIMemCardMenuPopup.ShowQueryPopup(question, a, ca, b, cb, c, cc, nullptr, nullptr, 0);
}

// The question popup's answers that act on the editor's own walkthrough members.
void FMGoIntoAppWalkthroughCB() { gUIFaceMold.FMGoIntoAppWalkthrough(); }
void FMSkipAppearanceCB() { gUIFaceMold.FMSkipAppearance(); }

// The profile's selected swing is the created swing: a record above 0 in subcategory index 2, entry 0.
bool CreatedSwingSelected() {
    // The sub-index and entry start at -1, so a lookup that leaves them untouched cannot match the
    // pair 2 and 0. An equipped record of 0 or below is turned away before the lookup.
    const CrAPInfo_t* info = ProfileCrAP();
    FE_CrAPDB* db = FE_CrAPDBMgr();
    if (info == nullptr || db == nullptr) return false;
    const long asset = static_cast<long>(info->equipped[kSwingWearSlot].get());
    if (asset <= 0) return false;
    short category = -1;
    long subIndex = -1, entry = -1;
    db->GetCategorySubcategoryAndEntryNumFromAssetID(asset, &category, &subIndex, &entry, false);
    return subIndex == 2 && entry == 0;
}

// Starts one of the editor's closing callbacks; its wait for the picture starts afresh.
void StartClosing(UIFaceMold& e, ZifThreadFunc callback) {
    // Without this reset, fields counted by an earlier closing would bring the new one to its
    // give-up limit too soon.
    e.mPictureWaitFields = 0;
    ZifSubscriberVariable::AddThread(e.Handle(), callback, true);
}

}  // namespace

// ---- the ring -----------------------------------------------------------------------------------------------

int32_t UIFaceMold::ControlCircMenu(int32_t code) {
    // Buttons are swallowed while the logo editor is open or the golfer's animation is fading, so
    // the ring cannot change screens in the middle of either.
    if ((gUILogoEditor.mState & kClosed) == 0 || ViewerAnimationFading()) return 0;
    switch (code) {
        case kTriangle: {
            Gaud_PlayUISound(1);
            SaveLayoutAndSet(*this, 0);
            Refresh(*this);
            // A zoom the pointer left engaged is undone before the golfer's picture.
            if (zoom_restore_count != 0) {
                zoom_restore_count = 0;
                if (FE_sCharRenderMgr* m = FE_gCharRenderMgr; m != nullptr && m->turning != 0) {
                    m->turning = 0;
                    if (CameraController_t* cc = FrontEndCamera())
                        GolfCamera_SwitchCrAPCamera(cc, nullptr, m->idleCameraState, 1, 0, 1);
                    m->appliedCameraState = m->idleCameraState;
                }
            }
            // In modes 0 and 1 the editor is left in two steps: the golfer is brought to its
            // picture pose here, and ShutdownWithPictureThread calls GoFlow(0) once the picture
            // wait is over. That callback also sets the controller flag cleared here back to 1.
            // Other modes leave at once.
            if (mMode == 0 || mMode == 1) {
                mControllerFlags[2] = 0;
                ForceCharacterToThumbnailReadyState();
                StartClosing(*this, &ShutdownWithPictureThread_func);
            } else {
                GoFlow(0);
            }
            break;
        }
        case kUp: mCursor.ActivatePrevItem(1); break;
        case kDown: mCursor.ActivateNextItem(1); break;
        case kCross:
        case kStart: {
            const int32_t i = CurrentRingIndex(*this);
            if (i < 0) {
                // Without a current item there is no sub-screen to enter (flow -1 + n would be a wrong one).
                Diag_Printf("editor: accept on the ring with no current item; nothing is entered");
                Gaud_PlayUISound(2);
                break;
            }
            Gaud_PlayUISound(1);
            // Leaving may save only for an existing golfer whose editor was not opened from the
            // skills entry; modes 0, 1 and 4 pass this on to the ring menu.
            const uint8_t saveOnBack = (mFromMySkills != 0 || mNewUser != 0) ? 0 : 1;
            switch (mMode) {
                case 0:
                    mSecondaryEntry = 1;
                    gUIMenuCirc.mSaveOnBack = saveOnBack;
                    mTv = 1;
                    SetLayout(2);
                    Refresh(*this);
                    // The ring index is turned into a flow number by a different offset in each
                    // mode. Here item 0 opens flow 4 and item 2 opens flow 6, while modes 1, 3 and
                    // 4 use i + 1.
                    GoFlow(i + 4);
                    break;
                case 1:
                    mSecondaryEntry = 1;
                    gUIMenuCirc.mSaveOnBack = saveOnBack;
                    SetLayout(3);
                    Refresh(*this);
                    Help("");
                    GoFlow(i + 1);
                    gFrontEndMovie->Call("ShowTopTextMoney", "/fmac/fmac");
                    break;
                case 3:
                    SetLayout(4);
                    GoFlow(i + 1);
                    break;
                case 4:
                    mSecondaryEntry = 1;
                    gUIMenuCirc.mSaveOnBack = saveOnBack;
                    // This test must stay before SetLayout(5), because it asks about the layout
                    // the ring is being left from.
                    if (mLayout != 1) SetSliderHelpText();
                    mTv = 1;
                    SetLayout(5);
                    Refresh(*this);
                    if (i >= 2) {
                        Help("");
                        gFrontEndMovie->Call("ShowTopTextMoney", "/fmac/fmac");
                    }
                    GoFlow(i + 1);
                    break;
                case 5:
                    SaveLayoutAndSet(*this, 6);
                    Refresh(*this);
                    // Item 0 opens flow 1, but the later items skip flows 2 and 3: item 1 opens
                    // flow 4 and item 2 opens flow 5.
                    GoFlow(i == 0 ? 1 : i + 3);
                    break;
                default: break;
            }
            break;
        }
        default: break;
    }
    return 0;
}

// ---- the appearance lists -----------------------------------------------------------------------------------

int32_t UIFaceMold::ControlAppearanceScreen(int32_t code) {
    const eFMFlow_t f = mCurrentFlowScreen;
    if (mMode == 0 && f == 1) return 1;
    // The row at which the body list changes from rows that move the adjustment group to rows that
    // do not: 4 for a female golfer, 3 otherwise. It is compared with r, the row before the
    // button's move.
    const int32_t g = GolferFemale() ? 4 : 3;
    const int32_t r = CurrentToggleRow();
    if (IsAccept(code) || code == kTriangle) {
        FMHook_UpdateFaceGraphing(*this, kNoGroup);
        Gaud_PlayUISound(1);
        if (mNewUser == 0) {
            // On the randomise list accept runs the chosen row and stays there, so only triangle
            // leads back to the ring.
            if (f == 10 && IsAccept(code)) {
                DoRandMenuRandomize(r);
                return 0;
            }
            // Back to the ring, the golfer idling in front of the camera.
            if (GolferReady()) IdleCameraWithoutSwitch();
            mHairSkinFirstVisit = 1;
            GoFlow(4);
            mCursor.ActivateItem(mCursor.mActiveIndex, 1);
            // The idle state is set a second time, now without the ready test, so that it holds
            // after GoFlow and the item's activation whatever those did to the camera.
            IdleCameraWithoutSwitch();
            if (FE_gCharRenderMgr != nullptr) {
                // Room for a 16-character animation name and its terminator; FE_FemaleFallback
                // fills it with the name that is queued just below.
                char idle[17];
                FE_FemaleFallback(FE_CrapGetIdleSKA(0), idle);
                FE_gCharRenderMgr->animManager.QueueAnimation(idle, "", FEAnimManager::kNow, FEAnimManager::kFade, 1,
                                                              1, FEAnimManager::kOnceHold);
            }
            ClearHelp("");
            SaveLayoutAndSet(*this, 1);
            Refresh(*this);
            return 0;
        }
        // The walkthrough of a new golfer.
        if (f == 3 && !GolferReady()) return 0;
        mProShopSubIndex = 0;
        if (IsAccept(code)) {
            if (f == 2) {
                FlowLeaveScreen(2, 0);
                SuspendBasicsScreenForBypassQuery();
            } else if (f == 3) {
                Ask("UI_CharChk", "UI_CharChkYs", &FMGoIntoAppWalkthroughCB, "UI_CharChkNo", &FMSkipAppearanceCB,
                    "UI_MRS_CancelOp", nullptr);
            } else if (f < 13) {
                eFMFlow_t target = f + 1;
                // The randomise list is no step of the walkthrough: the shop follows the last face list.
                if (target == 10) {
                    target = 11;
                    ClearHelp("fmac");
                    Help("fmProNew");
                }
                GoFlow(target);
                if (target < 11) mCursor.ActivateItem(target - 1, 1);
            } else {
                // The last shop screen has been accepted. The layout is set to 0 and both
                // controller flags are cleared while AfterNewClothingSectionThread waits for the
                // loader and the golfer; it sets the flags again just before it asks the swing
                // question.
                SetLayout(0);
                mControllerFlags[1] = 0;
                mControllerFlags[2] = 0;
                StartClosing(*this, &AfterNewClothingSectionThread_func);
            }
            return 0;
        }
        // These two places do not step back to f - 1 but ask first. The second answer runs
        // FMGoBackToBasics, which goes to flow 0; the first has no callback, so the screen stays
        // as it is.
        if (f == 4 || (f == 11 && (mWalkthroughFlags & 1) != 0)) {
            Ask("FACEMOLD_MainOptions", "UI_No", nullptr, "UI_Yes", &FMGoBackToBasics);
            return 0;
        }
        eFMFlow_t target = f - 1;
        if (target == 10) {
            target = 6;
            ClearHelp("fmProNew");
            Help("fmac");
        }
        GoFlow(target);
        if (target < 11) mCursor.ActivateItem(target - 1, 1);
        return 0;
    }
    if (code == kUp || code == kDown) {
        UIExternCircleMenuIterator& rows = gUIMenuToggle.mCursor;
        if (f == 5 || f == 6) {
            // The adjustment group moves with the rows, except past the body list's own rows.
            if (code == kDown) {
                // The group changes before the row does, and r still holds the old row. With g =
                // 3, going down from row 2 moves both, while from row 3 in the last body group
                // only the row moves on.
                if (!(mAdjustmentGroup == kLastBodyGroup && r >= g)) NextAdjustmentGroup();
                rows.ActivateNextItem(1);
            } else {
                // Going up, the group stays when the last body group is current and the row lies
                // past g, and also on row g itself in flow 6. With g = 3, going up from row 4 in
                // that group moves only the row.
                if (!((mAdjustmentGroup == kLastBodyGroup && r > g) || (r == g && f == 6))) PrevAdjustmentGroup();
                rows.ActivatePrevItem(1);
            }
            UpdateCurrentGraphingToggle();
            SetSliderHelpText();
            return 0;
        }
        // Flows 5 and 6 have returned above, so this handles 4, 7, 8 and 9, whose rows move
        // without touching the adjustment group.
        if (f >= 4 && f <= 9) {
            if (code == kDown) rows.ActivateNextItem(1);
            else rows.ActivatePrevItem(1);
            SetSliderHelpText();
            return 0;
        }
        return 1;
    }
    if (code == kCircle) {
        if (f == 3) return 1;
        DoRandomize();
        return 0;
    }
    return 1;
}

// ---- the pro shop -------------------------------------------------------------------------------------------

int32_t UIFaceMold::ControlProShopScreen(int32_t code) {
    constexpr eFMMode kSortListMode = 100;
    // In the walkthrough the shop has no back handling of its own. It switches to layout 2 and
    // hands triangle to ControlAppearanceScreen, which knows the order of the steps. Other buttons
    // return 1.
    if (mNewUser != 0) {
        if (code != kTriangle) return 1;
        Gaud_PlayUISound(1);
        SetLayout(2);
        return ControlAppearanceScreen(kTriangle);
    }
    if (mMode == kSortListMode) {
        if (!IsAccept(code) && code != kTriangle) return 1;
        Gaud_PlayUISound(1);
        const eFMFlow_t f = mCurrentFlowScreen;
        // The rows' leave callbacks run while the menu is still shown, before it is hidden.
        CallToggleRowsLeave();
        gUIMenuToggle.Hide();
        if (IsAccept(code)) {
            gFE_CrAP_Filter.master = 1;
        } else {
            gFE_CrAP_Filter.master = 0;
            FMHook_ResetSearchFilter(*this);
        }
        SetCurrentFlowScreen(0);
        // The mode is shop mode again before GoFlow, so the list is entered as a shop list and not
        // as the sort list. The flow number was kept in f because it has just been set to 0.
        mMode = 1;
        GoFlow(f);
        ClearHelp("vtsp");
        return 0;
    }
    if (code != kTriangle) return 1;
    Gaud_PlayUISound(1);
    const eFMFlow_t f = mCurrentFlowScreen;
    // On flows 22 and 4 triangle leaves straight away even with the filter on. Elsewhere the first
    // press drops the filter and refills the list, and the second, finding the master switch at 0,
    // goes on to the ring.
    if (gFE_CrAP_Filter.master != 0 && f != 22 && f != 4) {
        // A filtered list goes back to the whole list first. The list is filled with the master switch on,
        // so the sort's settings are cleared too (else the list came back filtered as before).
        gFE_CrAP_Filter.master = 0;
        FMHook_ResetSearchFilter(*this);
        FlowEnterScreen(f, f);
        return 0;
    }
    if (GolferReady()) IdleCameraWithoutSwitch();
    ClearHelp("");
    gFrontEndMovie->Call("HideTopTextMoney", "/fmac/fmac");
    mProShopSubIndex = 0;
    FE_CrAP_SetCrAPDrawState(-1, -1);
    SaveLayoutAndSet(*this, 1);
    Refresh(*this);
    gUIProShopMenu.RefreshVisibleRows();
    if (FE_sGolferSlot* slot = CurrentSlot(); slot != nullptr && slot->character != nullptr) {
        TCharacter* golfer = slot->character;
        // A created golfer goes back to its bind pose (a try-on animation may have left it posed).
        if ((golfer->model == 23 || golfer->model == 24) && golfer->skeleton != nullptr) {
            golfer->skeleton->leftHanded = 0;
            Character_SetSkeleton(golfer, golfer->skeleton);
        }
    }
    // The number is written directly, without SetCurrentFlowScreen or GoFlow, so none of their
    // code runs on this way back to the ring.
    mCurrentFlowScreen = 1;
    ResetTurns();
    return 0;
}

// ---- skills -------------------------------------------------------------------------------------------------

int32_t UIFaceMold::ControlSkills(int32_t code) {
    mSecondaryEntry = gUISkills.mChanged;
    // Once set, the save mark survives later calls even if mChanged drops back to 0. For a new
    // golfer, or when the editor came from the skills entry, it is forced to 0 on every call.
    if (mFromMySkills != 0 || mNewUser != 0) gUIMenuCirc.mSaveOnBack = 0;
    else gUIMenuCirc.mSaveOnBack = (gUISkills.mChanged != 0 || gUIMenuCirc.mSaveOnBack != 0) ? 1 : 0;
    if (mNewUser != 0) {
        if (code == kTriangle) {
            ClearHelp("mySk2");
            Gaud_PlayUISound(1);
            GolferHidden(0);
            ZoomRotateShown(*this);
            SetRingState(kRingReduced);
            // Back leads to the last step the player really went through: the swing list (15) if
            // the swing was not skipped, the last shop screen (13) if it was, or the first shop
            // screen (11) if the appearance lists were bypassed too. The ring item is the flow
            // number less 2.
            if ((mWalkthroughFlags & 2) == 0) {
                GoFlow(15);
                mCursor.ActivateItem(13, 1);
            } else if (mBypassChosen == 0) {
                GoFlow(13);
                mCursor.ActivateItem(11, 1);
            } else {
                GoFlow(11);
                mCursor.ActivateItem(9, 1);
            }
            return 0;
        }
        if (IsAccept(code)) {
            ClearHelp("mySk2");
            Gaud_PlayUISound(1);
            SaveLayoutAndSet(*this, 0);
            Refresh(*this);
            GoFlow(0);
            return 0;
        }
        return 1;
    }
    if (IsAccept(code)) {
        if (mCurrentFlowScreen != 2) return 0;
        Gaud_PlayUISound(1);
        return 1;
    }
    if (code != kTriangle) return 1;
    // While the token popup is open, triangle changes neither the flow nor the layout here; the
    // code is returned as 1.
    if (gUIProShopMenu.mTokenPopupOpen != 0) {
        Gaud_PlayUISound(1);
        return 1;
    }
    if (mCurrentFlowScreen == 1) {
        Gaud_PlayUISound(1);
        SaveLayoutAndSet(*this, 0);
        Refresh(*this);
        GoFlow(0);
    } else {
        ClearHelp("eqMd");
        Gaud_PlayUISound(4);
        GoFlow(1);
    }
    return 0;
}

// ---- animations ---------------------------------------------------------------------------------------------

int32_t UIFaceMold::ControlAnimations(int32_t code) {
    // The walkthrough numbers the animation lists 13 higher than the normal editor, so flow 14
    // becomes list 1 and flow 15 becomes list 2, and the code below can treat both cases alike.
    const int32_t f = mCurrentFlowScreen - (mNewUser != 0 ? 13 : 0);
    const bool swingLists = f == 1 || f == 2;
    switch (code) {
        case kUp:
        case kDown:
            if (CrAS_FE_IsCharFadingOut() && f == 2 && mLayout == 5) return 0;
            if (!swingLists) return 1;
            gUIMenuToggle.HandleInput(code);
            SetSliderHelpText();
            return 0;
        case kLeft:
        case kRight:
            if (swingLists) gUIMenuToggle.HandleInput(code);
            return 0;
        case kSquare:
            if (swingLists || mNewUser != 0) PressedSliderMinMax();
            return 0;
        case kCircle:
            if (f > 2) DoPreviewCurrentProShopItem();
            return 0;
        default: break;
    }
    // Triangle leaves from any list, but accept does so only from lists 1 and 2; on later lists
    // accept returns 1.
    if (!(code == kTriangle || (IsAccept(code) && f <= 2))) return 1;
    Gaud_PlayUISound(1);
    // The test swing returns before CrAS_FE_Exit and before pose tracking is switched off, because
    // the swing is still being tuned when the test ends.
    if (f == 2 && IsAccept(code) && CurrentToggleRow() == kTestSwingRow) {
        CallToggleRowsLeave();
        gUIMenuToggle.Hide();
        CrAS_FE_SetTestSwingMode(1, 0, ZifControllerListener::GetActiveController());
        SaveLayoutAndSet(*this, 9);
        Refresh(*this);
        Help("swng");
        return 0;
    }
    if (swingLists) {
        CrAS_FE_Exit(1);
        // This makes CrASUpdatePose report done on its next frame, so it no longer moves the
        // golfer towards the pose of the selected row.
        mPoseTrackingOff = 1;
        if (mNewUser == 0) {
            ClearHelp("tBck");
            if (!CreatedSwingSelected()) Ask("UI_UseSwing", "UI_Yes", &FMEquipCustomSwing, "UI_No", nullptr);
        }
    } else if (f > 2) {
        ClearHelp("tBck");
        gFrontEndMovie->Call("HideTopTextMoney", "/fmac/fmac");
    }
    // An existing golfer goes back to the ring. In the walkthrough accept goes from list 1 to 15
    // and from list 2 to 16, the skills; triangle goes from list 2 to 14, and from list 1 to the
    // shop, at 13 or, after a bypass, at 11.
    if (mNewUser == 0) {
        SaveLayoutAndSet(*this, 1);
        Refresh(*this);
        return 0;
    }
    if (IsAccept(code)) {
        if (f == 1) {
            GoFlow(15);
        } else {
            GoFlow(16);
            mCursor.ActivateItem(14, 1);
        }
    } else if (f == 2) {
        GoFlow(14);
    } else if (mBypassChosen == 0) {
        GoFlow(13);
    } else {
        GoFlow(11);
        mCursor.ActivateItem(9, 1);
    }
    return 0;
}

// ---- search and preview -------------------------------------------------------------------------------------

int32_t UIFaceMold::ControlSearchScreen(int32_t code) {
    if (mCurrentFlowScreen == 1) {
        if (IsAccept(code)) {
            Gaud_PlayUISound(1);
            Help("");
            mCursor.ActivateItem(1, 1);
            GoFlow(2);
            return 0;
        }
        if (code == kTriangle) {
            Gaud_PlayUISound(1);
            SaveLayoutAndSet(*this, 0);
            Refresh(*this);
            GoFlow(0);
            return 0;
        }
        return 1;
    }
    if (code != kTriangle) return 1;
    SetLayout(0);
    Gaud_PlayUISound(1);
    // Back from the results is finished by AfterSearchThumbnailThread, which waits for the
    // picture, sets both controller flags again and returns to flow 1, the search settings.
    StartClosing(*this, &AfterSearchThumbnailThread_func);
    ForceCharacterToThumbnailReadyState();
    mControllerFlags[1] = 0;
    mControllerFlags[2] = 0;
    return 0;
}

int32_t UIFaceMold::ControlDuringPreview(int32_t code) {
    const FECrAPLoader* loader = FECrAPLoader::GetInstance();
    // A press is dropped until the loader is idle, so the golfer is not restored while parts of
    // the previewed item are still being loaded.
    if (code != kTriangle || loader == nullptr || !loader->IsIdle()) return 0;
    Gaud_PlayUISound(1);
    GM_vRestoreAfterPreview();
    ClearHelp("tBck");
    // The current and saved layouts change places, which needs the local copy. With 3 saved and 8
    // current, 3 is shown and 8 becomes the saved one.
    const int32_t saved = mSavedLayout;
    mSavedLayout = mLayout;
    SetLayout(saved);
    Refresh(*this);
    return 0;
}

// ---- the walkthrough --------------------------------------------------------------------------------------

void UIFaceMold::SuspendBasicsScreenForBypassQuery() {
    gFrontEndMovie->Call("gotoAndPlay", "/fmac/fmac/iFaceMold", "lClose");
    mRingState = 1;
    SetLayout(0);
    SetCurrentFlowScreen(4);
    gUIFMLoading.Hide();
    GolferHidden(1);
    ZoomRotateHiddenAndReset(*this);
    ZifSubscriberVariable::AddThread(Handle(), &BypassQueryThread_func, true);
    Ask("UI_FMBypassQuery", "UI_CharChkYs", &FMRefuseBypass, "UI_FMBypassChkNo", &FMChooseBypass);
    mBypassChosen = 0;
}

void UIFaceMold::FMRefuseBypass() {
    // The answer must be stored before ConfirmFMBypass, which chooses its path by mBypassChosen.
    gUIFaceMold.mBypassChosen = 0;
    gUIFaceMold.mBypassPending = 0;
    gUIFaceMold.ConfirmFMBypass();
}

void UIFaceMold::FMChooseBypass() {
    gUIFaceMold.mBypassChosen = 1;
    gUIFaceMold.mBypassPending = 0;
    gUIFaceMold.ConfirmFMBypass();
}

namespace {

// The created golfer of the profile's gender is loaded afresh into the viewer.
void ReloadCreatedGolfer() {
    // Restarts the viewer's character stream from its idle state and then requests the model, so
    // that nothing of a load in progress carries over.
    const int32_t model = GolferFemale() ? 24 : 23;
    FE_sCharRenderMgr* m = FE_gCharRenderMgr;
    if (m != nullptr) m->newRequest = 1;
    FE_sStreamMgr& stream = FE_gStreamMgr;
    stream.currentState = FE_STREAM_IDLE;
    stream.nextState = FE_gStreamState[FE_STREAM_IDLE].next;
    stream.done = 0;
    stream.interrupted = 0;
    stream.needsInit = 1;
    // The init mark stays set only when the idle state has an init function and it returns
    // non-zero.
    if (FE_gStreamState[FE_STREAM_IDLE].init == nullptr || FE_gStreamState[FE_STREAM_IDLE].init(nullptr) == 0)
        stream.needsInit = 0;
    if (m != nullptr) {
        m->loadCounter = 0;
        // Clearing this makes GolferReady false, so the waiting callbacks hold until the new model
        // is in and do not act on the old one.
        if (m->currentSlot != nullptr) m->currentSlot->ready = 0;
        if (m->viewerMode == 0) {
            const GolferData_t* shown = GolferStats::GetGolferStats(m->golferIndex);
            if (shown != nullptr) m->loadedModel = shown->modelId;
        } else if (m->viewerMode == 4) {
            m->loadedModel = -1;
        }
    }
    GM_vCharStream(model, -1, -1);
    GLOBALS_setPlayers(kCreatedGolfer, 0);
    // Golfer 61 is the created golfer's entry, and its model must follow the profile's gender,
    // since a gender change on the basics list would otherwise leave the other model there.
    if (GolferData_t* created = GolferStats::GetGolferStats(kCreatedGolfer))
        created->modelId = static_cast<uint8_t>(model);
    // The catalogue's cached subcategories belong to the gender last shown.
    const signed char gender = GolferFemale() ? 1 : 0;
    if (FE_CrAPDB* db = FE_CrAPDBMgr(); db != nullptr && db->GetCurrentGender() != gender)
        db->SetCurrentGender(gender);
}

}  // namespace

void UIFaceMold::ConfirmFMBypass() {
    gUIFMLoading.Show();
    // A refused bypass is handled entirely by ConfirmBasicsScreen, which starts FirstAppearThread.
    // With the bypass chosen no callback is started here, because BypassQueryThread runs
    // FirstAppearThread itself and then calls BypassAppearanceAndProshop.
    if (mBypassChosen == 0) {
        ConfirmBasicsScreen();
        return;
    }
    ReloadCreatedGolfer();
    FE_CrAP_EquipDefaults();
    mFrontLoadStage = 0;
    SetChangeFlag(1);
    // AfterNewClothingSectionThread sets this back to 0 when it finishes with a bypassed golfer,
    // and hides the loading screen with it.
    bFE_RenderCharacterOutOfView = 1;
    GolferHidden(1);
    ZoomRotateHiddenAndReset(*this);
    gUIFMLoading.Show();
}

void UIFaceMold::ConfirmBasicsScreen() {
    gUIFMLoading.Show();
    ReloadCreatedGolfer();
    FE_CrAP_SetCrAPDrawState(-1, -1);
    GolferHidden(1);
    ZoomRotateHiddenAndReset(*this);
    FE_CrAP_EquipDefaults();
    // FirstAppearThread shares this stage with the other load waits and must find 0, or it would
    // skip the wait for the model and the head-start preset.
    mFrontLoadStage = 0;
    ZifSubscriberVariable::AddThread(Handle(), &FirstAppearThread_func, true);
    gFrontEndMovie->Call("gotoAndPlay", "/fmac/fmac/iFaceMold", "lClose");
    mRingState = 1;
    SetLayout(0);
    SetCurrentFlowScreen(4);
}

// Runs as the third answer to the swing question. The list cache is rebuilt and the old icon slots
// are released before icons are streamed for position 0, and rows are redrawn only if the shop
// list has any.
void UIFaceMold::FMReturnToClothes() {
    UIFaceMold& e = gUIFaceMold;
    FMHook_SetupListCacheForNewUserItems(e, 7, 0);
    FMHook_ReleaseProShopIconSlots(e);
    FMHook_DoProShopIconsStreamingPerMenuPos(e, 0);
    if (gUIProShopMenu.GetElemCount() > 0) gUIProShopMenu.RefreshVisibleRows();
    SaveLayoutAndSet(e, 3);
    Refresh(e);
}

void UIFaceMold::SkipSwing() {
    // Bit 2 records that the swing lists were skipped; ControlSkills reads it to decide where back
    // leads. GoIntoSwingWalkthrough clears it.
    mWalkthroughFlags |= 2;
    GoFlow(16);
    mCursor.ActivateItem(14, 1);
    SaveLayoutAndSet(*this, 4);
    Refresh(*this);
}
void UIFaceMold::FMSkipSwing() { gUIFaceMold.SkipSwing(); }

void UIFaceMold::GoIntoSwingWalkthrough() {
    mWalkthroughFlags &= ~2;
    TCharacter* golfer = CurrentSlot() != nullptr ? CurrentSlot()->character : nullptr;
    // The swing code works on game player 0, so the viewer's golfer is made that player's
    // character and given club 3 before the swing list is entered.
    if (GamePlayerMgr() != nullptr) GetGamePlayer(0)->character = golfer;
    if (golfer != nullptr) Character_SelectClub(golfer, 3);
    GoFlow(14);
    mCursor.ActivateItem(12, 1);
    SaveLayoutAndSet(*this, 5);
    Refresh(*this);
}
void UIFaceMold::FMGoIntoSwingWalkthrough() { gUIFaceMold.GoIntoSwingWalkthrough(); }

void UIFaceMold::FMGoBackToBasics() { gUIFaceMold.GoFlow(0); }

void UIFaceMold::FMEquipCustomSwing() { FE_CrAP_TurnOnPart(13, 2, 0, 1); }

void UIFaceMold::ForceCharacterToThumbnailReadyState() {
    // The camera goes idle even when the model is not ready, and only the pose animation depends
    // on it. The closing callbacks wait for this camera.
    IdleCameraWithoutSwitch();
    if (!GolferReady()) return;
    FE_QueueCustomAnim(GolferFemale() ? "fdlcrpi100" : "gdlcrpi100", nullptr, 1, 0, 1, 0);
}

void UIFaceMold::PressedSliderMinMax() {
    if (mMode != 0 && mMode != 4) return;
    const int32_t r = CurrentToggleRow();
    UIMenuToggleItem* item = r >= 0 ? LiveToggleItem(r) : nullptr;
    if (item == nullptr) return;
    if (item->kind == kGraphRowKind) {
        if (mCurrentFlowScreen == 5) EnableFaceGraphing(mFaceGraphingEnabled == 0 ? 1 : 0);
        return;
    }
    if (item->kind != kSliderRowKind) return;
    Gaud_PlayUISound(4);
    const int32_t v = item->value;
    // A press moves the slider to the next of 0, 50 and 100 and then wraps round: 30 gives 50, 50
    // and 75 give 100, and 100 gives 0.
    const int32_t nv = v < 50 ? 50 : v < 100 ? 100 : 0;
    item->value = nv;
    if (r < kNumToggleItems) mToggleItems[r].initialValue = nv;
    gUIMenuToggle.mCursor.UpdateItem(r, 1);
    // The change callback runs last, when the row and its stored value already hold the new
    // number. Rows at or past kNumToggleItems have no entry in mToggleItems, hence the bound.
    if (r < kNumToggleItems && mToggleItems[r].change) mToggleItems[r].change.get()(r, nv);
}

// ---- closing callbacks ------------------------------------------------------------------------------------

// Counts a field of waiting for the picture; at the limit the callback goes on without it (true).
bool UIFaceMold::PictureWaitGivesUp(const char* what) {
    if (++mPictureWaitFields < kWaitGiveUpFields) return false;
    Diag_Printf("editor: %s: the golfer was not ready for its picture after %d fields; going on without it", what,
                kWaitGiveUpFields);
    mPictureWaitFields = 0;
    return true;
}

// Called on each frame the golfer is ready. From a count of 5 it returns false five times, and
// from the sixth call on it returns true as soon as no movie is streaming. The give-up count
// restarts at 0, so it measures only an unbroken wait.
bool UIFaceMold::PictureCountedDown(ClosingCountDown& c) {
    mPictureWaitFields = 0;
    gg.frameTime = 0.0f;
    if (c.countDown > 0) {
        --c.countDown;
        return false;
    }
    return !MovieStreaming();
}

int32_t UIFaceMold::ShutdownWithPictureThread() {
    ResetTurns();
    ReleaseSlot6(*this);
    ReleaseProShopIconSlots();
    ClosingCountDown& c = sShutdownWithPicture;
    // Three outcomes: the golfer is ready and the count-down runs, it is not ready and the idle
    // camera is asked for again, or the wait has given up. Only a finished count-down or a give-up
    // reaches the GoFlow(0) below.
    if (CameraShowsPictureIdle() && GolferAlpha() >= kPictureAlpha) {
        if (!PictureCountedDown(c)) return 0;
    } else if (!PictureWaitGivesUp("leaving the editor")) {
        IdleCameraWithoutSwitch();
        return 0;
    }
    GoFlow(0);
    mControllerFlags[1] = 1;
    mControllerFlags[2] = 1;
    c.countDown = 5;
    return 1;
}

int32_t UIFaceMold::AfterSearchThumbnailThread() {
    ResetTurns();
    ReleaseProShopIconSlots();
    ClosingCountDown& c = sAfterSearchThumbnail;
    if (CameraShowsPictureIdle() && GolferAlpha() >= kPictureAlpha) {
        if (!PictureCountedDown(c)) return 0;
    } else if (!PictureWaitGivesUp("back to the search settings")) {
        IdleCameraWithoutSwitch();
        return 0;
    }
    // The search category is cleared before flow 1 is entered, so the settings screen opens with
    // none chosen.
    mSearchCategory = -1;
    mCursor.ActivateItem(0, 1);
    SetLayout(7);
    GoFlow(1);
    mControllerFlags[1] = 1;
    mControllerFlags[2] = 1;
    c.countDown = 5;
    return 1;
}

int32_t UIFaceMold::AfterNewClothingSectionThread() {
    const FECrAPLoader* loader = FECrAPLoader::GetInstance();
    const bool loaderIdle = loader != nullptr && loader->IsIdle();
    ClosingCountDown& c = sAfterNewClothingSection;
    bool ready = false;
    // While the loader is busy nothing is touched and only the give-up count runs. Unlike the
    // other two closing callbacks, this one asks for the opacity alone and not for the camera's
    // script.
    if (loaderIdle) {
        ResetTurns();
        if (mBypassChosen != 0) {
            bFE_RenderCharacterOutOfView = 0;
            gUIFMLoading.Hide();
        }
        ReleaseSlot6(*this);
        ReleaseProShopIconSlots();
        ready = GolferAlpha() >= kPictureAlpha;
        if (ready) {
            if (!PictureCountedDown(c)) return 0;
        } else {
            IdleCameraWithoutSwitch();
        }
    }
    if (!ready && !PictureWaitGivesUp("the swing question")) return 0;
    // After a give-up the loader may never have been idle, so the out-of-view drawing and loading
    // screen of a bypassed golfer are ended here; otherwise the question would appear behind the
    // loading screen.
    if (!ready && mBypassChosen != 0) {
        bFE_RenderCharacterOutOfView = 0;
        gUIFMLoading.Hide();
    }
    mControllerFlags[1] = 1;
    mControllerFlags[2] = 1;
    c.countDown = 5;
    // The third answer depends on the path taken: a bypassed golfer never saw the clothes lists
    // and goes to FMSkipAppearance, while others return to the clothes.
    Ask("UI_AskNewSwing", "UI_Yes", &FMGoIntoSwingWalkthrough, "UI_CharChkNo", &FMSkipSwing, "UI_MRS_CancelOp",
        mBypassChosen != 0 ? &FMSkipAppearanceCB : &FMReturnToClothes);
    return 1;
}

int32_t UIFaceMold::AfterFMBypassGetSomeClothesOnThread() {
    FECrAPLoader* loader = FECrAPLoader::GetInstance();
    if (loader == nullptr) return 0;
    if (loader->IsIdle()) {
        sFailsafeTimer = 0;
        while (curForcePurchaseCategoryIdx < 3) {
            // The index moves on before the purchase, so a category is tried once whatever comes
            // of it. The next idle frame goes on to the following one, in the order 1, 2, 7.
            const int16_t category = forcePurchaseAssetIndices[curForcePurchaseCategoryIdx++];
            const long asset = GetBestDefaultProshopAssetIDOfCategory(category);
            if (asset >= 0) {
                DoPurchaseCurrentProShopItem(asset);
                return 0;
            }
            // -1 would buy the player's current item instead; the category is left without one.
            Diag_Printf("editor: no default item in category %d for the quick golfer; the category is skipped",
                        static_cast<int>(category));
        }
        StartClosing(*this, &AfterNewClothingSectionThread_func);
        curForcePurchaseCategoryIdx = 0;
        return 1;
    }
    if (++sFailsafeTimer >= kFailsafeFrames) {
        // A part loader stuck outside idle would keep the walkthrough waiting for good.
        Diag_Printf("editor: the part loader stayed busy for %u frames during the quick golfer's purchases; it is reset",
                    static_cast<unsigned>(kFailsafeFrames));
        displayFEGolfer = 1;
        currentGolfer = 0;
        SetChangeFlag(1);
        // Forcing the idle state lets the next call continue with the remaining categories instead
        // of waiting on the load that got stuck.
        loader->state = FECrAPLoader::kIdle;
        sFailsafeTimer = 0;
    }
    return 0;
}

namespace {
UIFaceMold& Editor(IZifSubscriberBase* handle) {
    // The cast holds only for a handle that belongs to the face editor, which is why StartClosing
    // registers the callbacks with the editor's own handle.
    return *static_cast<UIFaceMold*>(ZifScreenSubscriber::ScreenOf(handle));
}
}  // namespace

// The thread manager takes plain functions, so these wrappers find the editor from the handle and
// pass on its result: 0 to be called again next frame, 1 when done.
int32_t UIFaceMold::ShutdownWithPictureThread_func(IZifSubscriberBase* handle) {
    return Editor(handle).ShutdownWithPictureThread();
}
int32_t UIFaceMold::AfterSearchThumbnailThread_func(IZifSubscriberBase* handle) {
    return Editor(handle).AfterSearchThumbnailThread();
}
int32_t UIFaceMold::AfterNewClothingSectionThread_func(IZifSubscriberBase* handle) {
    return Editor(handle).AfterNewClothingSectionThread();
}
int32_t UIFaceMold::AfterFMBypassGetSomeClothesOnThread_func(IZifSubscriberBase* handle) {
    return Editor(handle).AfterFMBypassGetSomeClothesOnThread();
}
