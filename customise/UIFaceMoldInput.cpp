// The editor's input: buttons reach the controller of the current layout once the menus stand still and
// the golfer is not being rebuilt; the pointer works the turn and zoom controls beside the golfer, the face
// graph and the ring; and hiding the editor puts its controls away.
#include "audio/Gaud.h"
#include "camera/GolfCamera.h"
#include "core/Input.h"
#include "core/Locale.h"
#include "createplayer/CrAPDB.h"
#include "createplayer/FECharRenderMgr.h"
#include "createplayer/FECleanup.h"
#include "createplayer/FECrAPLoader.h"
#include "customise/UIFMLoading.h"
#include "customise/UIFaceMold.h"
#include "customise/UIFaceMoldShop.h"
#include "customise/UIInTheBag.h"
#include "customise/UISkills.h"
#include "frontend/FrontEndMovie.h"
#include "graphics/ViewController.h"
#include "shot/CustomSwingFE.h"
#include "ui/UIMenuVert.h"
#include "ui/ZifControllerListener.h"
#include "uiruntime/ZifStreamSupport.h"

int32_t UIFaceMold::zoom_restore_count = 0;
const char* const UIFaceMold::highlight_cmd2[2] = {"fadeOut", "fadeIn"};

namespace {

constexpr int32_t kTriangle = 16, kCross = 256, kPointerSelect = 2048;
// The pad bits of the pointer's select and of the second button that hold a turn or zoom control.
constexpr uint32_t kHoldBits = 0x08000000u | 0x01000000u;
constexpr uint32_t kDragBit = 0x08000000u;
constexpr int32_t kGraphRowKind = 13;
constexpr float kTurnStep = 0.05f;

bool Inside(const float (&r)[4], float x, float y) { return x >= r[0] && x <= r[2] && y >= r[1] && y <= r[3]; }

bool SequenceRunning(const ZifScreenSubscriber& s) { return !s.mSequence.IsSequenceComplete(); }

uint32_t ActivePad() { return Input_ReadControlPad(ZifControllerListener::GetActiveController()); }

// The shell clip of a turn or zoom control.
const char* ShellClip(int32_t control) {
    switch (control) {
        case UIFaceMold::kTurnLeft: return "/fmac/fmac/zoomRotate/lRotateShell";
        case UIFaceMold::kTurnRight: return "/fmac/fmac/zoomRotate/rRotateShell";
        case UIFaceMold::kZoom: return "/fmac/fmac/zoomRotate/zoomShell";
        default: return nullptr;
    }
}

// Moves the front-end camera to the viewer's idle camera state, zoomed in or not.
void SwitchIdleCamera(FE_sCharRenderMgr& viewer, uint8_t zoomed) {
    CameraController_t* camera = ViewController_GetCameraControl(ViewController_GetCurrentViewControllerID());
    if (camera != nullptr) GolfCamera_SwitchCrAPCamera(camera, nullptr, viewer.idleCameraState, 1, zoomed, 1);
    viewer.appliedCameraState = viewer.idleCameraState;
}

void Refresh(UIFaceMold& e) {
    e.ManageProShopActiveState();
    e.ManageToggleActiveState();
    e.RefreshVisibleRingItems();
}

}  // namespace

int32_t UIFaceMold::HandleInput(int32_t code) {
    if (SequenceRunning(gUIMenuToggle) || SequenceRunning(gUIProShopMenu) || SequenceRunning(gUISkills)) return 0;

    // While a part of the golfer is being swapped (the loader busy, the golfer faded out) buttons wait,
    // except on the screens that do not show the golfer.
    const eFMFlow_t flow = mCurrentFlowScreen;
    const FE_sCharRenderMgr* viewer = FE_gCharRenderMgr;
    const bool golferReady = viewer != nullptr && viewer->currentSlot != nullptr && viewer->currentSlot->ready != 0;
    const bool exempt = (mNewUser != 0 && flow >= 0 && flow <= 2) || (mMode == 2 && (flow == 0 || flow == 1)) ||
                        mMode == 3 || mMode == 5;
    if (golferReady && !exempt) {
        const FECrAPLoader* loader = FECrAPLoader::GetInstance();
        const bool idle = loader != nullptr && loader->IsIdle();
        if (!idle || !(viewer->golferAlpha > 0.25f)) return 0;
    }

    if (mZoomLevel != kNoZoomControl && (code == kCross || code == kPointerSelect)) {
        mZoomActive = 1;
        return 0;
    }
    if (mMode == 0 && (flow == 5 || flow == 6) && code == kPointerSelect) {
        if (mGraphControlState == 0) mGraphControlState = 1;
        return 0;
    }
    if (gUIMenuToggle.CurrentMenuItemHasAllFocus()) return 1;

    switch (mLayout) {
        case 1: return ControlCircMenu(code);
        case 2: return ControlAppearanceScreen(code);
        case 3: return ControlProShopScreen(code);
        case 4: return ControlSkills(code);
        case 5: return ControlAnimations(code);
        case 7: return ControlSearchScreen(code);
        case 8: return ControlDuringPreview(code);
        case 6:
            // The tattoo sub-screens: their lists take every button but back, which returns to the ring.
            if (code != kTriangle) return 1;
            Gaud_PlayUISound(1);
            FlowLeaveScreen(flow, 0);
            SetCurrentFlowScreen(0);
            SetLayout(1);
            Refresh(*this);
            return 0;
        case 9:
            // The test swing: back stops it and brings the swing-tune list back.
            if (code != kTriangle) return 0;
            Gaud_PlayUISound(1);
            if (FE_CrAS_InTestSwing != 0) CrAS_FE_SetTestSwingMode(0, 0, 0);
            BuildMenu_CrAS2();
            ShowToggleScreen("UI_SwingTune", 4, 7, false);
            gFrontEndMovie->Call("ClearHelpText", "_root.iTbox", "tBck");
            gFrontEndMovie->Call("ClearHelpText", "_root.iTbox", "");
            gFrontEndMovie->Call("ShowControllerHelpText", "_root.iTbox", mNewUser != 0 ? "CrAS2" : "CrAS");
            mSavedLayout = mLayout;
            SetLayout(5);
            Refresh(*this);
            return 0;
        case 10:
            // The club bag takes every button; back brings the golfer and the editor's layout back first.
            if (code == kTriangle) {
                if (FE_CrAPDB::gFE_CrAPDB != nullptr) FE_CrAPDB::gFE_CrAPDB->changeFlag = 1;
                SetLayout(mSavedLayout);
                if (FE_gCharRenderMgr != nullptr) FE_gCharRenderMgr->golferHidden = 0;
                mZoomRotateVisible = 1;
                gFrontEndMovie->SetInt("/fmac/fmac/zoomRotate/_visible", 1);
            }
            return gUIInTheBag.HandleInput(code);
        default: return 0;
    }
}

int32_t UIFaceMold::HandleMouseInput(float x, float y) {
    // The club bag covers the editor: the pointer picks its cells, and the ring behind stays where it is.
    if (mLayout == 10) {
        gUIInTheBag.PointAt(x, y);
        return 0;
    }
    if (mLayout == 9) {
        HandleMouseInputForRotateZoomButtons(x, y);
        return 0;
    }
    if (mLayout == 1) {
        if (mZoomRotateVisible == 0) {
            mZoomLevel = kNoZoomControl;
            mZoomActive = 0;
        }
        mZoomShellVisible = 1;
    }
    if (HandleMouseInputForRotateZoomButtons(x, y)) return 0;
    if (mMode == 0 && (mCurrentFlowScreen == 5 || mCurrentFlowScreen == 6)) {
        int32_t row = -1;
        const UIMenuToggleItem* item = gUIMenuToggle.mDepth > 0 ? gUIMenuToggle.ActiveItem(&row) : nullptr;
        if (mGraphControlState == 1 && (ActivePad() & kDragBit) != 0 && item != nullptr && item->kind == kGraphRowKind)
            UpdateGraphingControlsFromMouse(row, x, y);
        else
            HighlightFMGraphingItem(x, y);
        return 0;
    }
    // The ring follows the pointer only while the editor itself would take a button now.
    if (HandleInput(-1) == 0) {
        mCursor.ActivateItemFromCursorPosition(x, y);
        return 0;
    }
    return 1;
}

int32_t UIFaceMold::HandleMouseOffScreen() {
    gUIInTheBag.mPointerOnCell = 0;
    HandleMouseInputForRotateZoomButtons(-10000.0f, -10000.0f);
    return 1;
}

bool UIFaceMold::HandleMouseInputForRotateZoomButtons(float x, float y) {
    if (mZoomRotateVisible == 0) return false;
    FE_sCharRenderMgr* viewer = FE_gCharRenderMgr;
    if (mZoomActive != 0 && mZoomLevel != kNoZoomControl && (ActivePad() & kHoldBits) != 0) {
        if (mZoomLevel == kZoom) {
            if (viewer != nullptr && viewer->turning == 0) {
                viewer->turning = 1;
                SwitchIdleCamera(*viewer, 1);
            }
        } else {
            FE_RotateCrAPModel(mZoomLevel == kTurnLeft ? -kTurnStep : kTurnStep);
        }
        zoom_restore_count = kZoomRestoreFrames;
        return true;
    }
    if (zoom_restore_count < 1 && viewer != nullptr && viewer->turning != 0) {
        viewer->turning = 0;
        SwitchIdleCamera(*viewer, 0);
    } else {
        --zoom_restore_count;
    }
    mZoomActive = 0;
    int32_t control = kNoZoomControl;
    if (Inside(zoom_rect, x, y) && mZoomShellVisible != 0) control = kZoom;
    else if (Inside(rotate_left_rect, x, y)) control = kTurnLeft;
    else if (Inside(rotate_right_rect, x, y)) control = kTurnRight;
    if (control != mZoomLevel) {
        if (const char* old = ShellClip(mZoomLevel)) gFrontEndMovie->Call("gotoAndPlay", old, highlight_cmd2[0]);
        if (const char* now = ShellClip(control)) {
            gFrontEndMovie->Call("gotoAndPlay", now, highlight_cmd2[1]);
            Gaud_PlayUISound(0);
            ZifControllerListener::DoRollOverRumble();
        }
        mZoomLevel = control;
    }
    return control != kNoZoomControl;
}

void UIFaceMold::Hide() {
    gFrontEndMovie->Call("ClearHelpText", "_root.iTbox", "");
    if (mStreamSlot6Loaded != 0) {
        if (ZifStreamSupport* streams = GetZifStreamSupport()) streams->ReleaseSlot(6, nullptr);
        mStreamSlot6Loaded = 0;
    }
    if (mLayout != 0) SetLayout(0);
    ReleaseProShopIconSlots();
    if (mNewUser != 0) {
        FE_CleanupFacemold();
        mNewUser = 0;
    }
    gUIFMGolfer.Hide();
    mZoomRotateVisible = 0;
    gFrontEndMovie->SetInt("/fmac/fmac/zoomRotate/_visible", 0);
    mZoomLevel = kNoZoomControl;
    mZoomActive = 0;
    gUIMenuToggle.mPointerToggling = 0;
    UIMenuCircBase::Hide();
}
