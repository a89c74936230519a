#include "graphics/ViewController.h"

#include <cmath>
#include <cstring>

#include "core/UVecFltGC.h"
#include "core/mat44flt.h"
#include "graphics/PostFx.h"
#include "platform/base/Diag.h"

xViewControllerData gViewControllers[VC_NUM_VIEWS];
int32_t xCurrentViewControllerID = 0;
xViewControllerData* xCurrentViewController = &gViewControllers[0];

namespace {

constexpr float kTwoPi = 6.2831855f;

// Every operation takes a view index 0 to 3; any other is refused rather than read past the records.
xViewControllerData* Record(int32_t view, const char* who) {
    if (view >= 0 && view < VC_NUM_VIEWS) return &gViewControllers[view];
    Diag_Printf("%s: view %d refused (views are 0 to 3)", who, static_cast<int>(view));
    return nullptr;
}

// Reduces an angle by whole turns while it exceeds one turn. A value too large for a subtraction to
// change it (or infinity) is reduced in one step instead of looping for ever.
float ReduceAngle(float a) {
    while (a > kTwoPi) {
        const float next = a - kTwoPi;
        if (next == a) return std::fmod(a, kTwoPi);
        a = next;
    }
    return a;
}

// The look-at placement, unless a chain of links is running into a successor (or fading out at its
// end): then the look-at field holds the camera's Euler angles.
bool LookAtForm(const CameraController_t& k) {
    const CameraChainLink* link = k.m_Settings.m_pCurLink;
    return !link || link->m_ShotState != 0 || (!link->m_pNext && k.m_Settings.m_FadeState != 1);
}

}  // namespace

void ViewController_Init(int32_t view, float x, float y, float width, float height) {
    xViewControllerData* vc = Record(view, "ViewController_Init");
    if (!vc) return;
    const RC_SRenderCtx* current = RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx;
    if (!current || !current->spFrameBuffer) {
        Diag_Printf("ViewController_Init: view %d not set up: no current render context to take the frame buffer from",
                    static_cast<int>(view));
        return;
    }
    CA_SCamera* camera = CA_spCreateCamera();
    VM_SViewport* viewport = VM_spCreateViewport();
    if (!camera || !viewport) {
        Diag_Printf("ViewController_Init: view %d not set up: out of memory", static_cast<int>(view));
        if (camera) CA_vReleaseCamera(camera);
        if (viewport) VM_vReleaseViewport(viewport);
        return;
    }
    viewport->fX = x;
    viewport->fY = y;
    viewport->fWidth = width;
    viewport->fHeight = height;
    VM_vUpdateInternalViewportRectData(viewport);
    vc->spRenderCtx = RC_spCreateRenderCtx(camera, current->spFrameBuffer, viewport);
    CameraController_InitOneCamera(&vc->sCameraController);
    vc->eActivePlayer = VC_NO_PLAYER;
    vc->bActive = 1;
    gCameraFades[view].bOn = 0;
    gCameraBlurs[view].bOn = 0;
    gCameraBlurs[view].fShake = 0.0f;
    gCameraBlurs[view].fAlpha = 0.0f;
}

void ViewController_Delete(int32_t view) {
    xViewControllerData* vc = Record(view, "ViewController_Delete");
    if (!vc) return;
    if (RC_SRenderCtx* ctx = vc->spRenderCtx) {
        CA_vReleaseCamera(ctx->spCamera);
        VM_vReleaseViewport(ctx->spViewport);
        RC_vReleaseRenderCtx(ctx);
        vc->spRenderCtx = nullptr;
    }
    vc->bActive = 0;
}

void ViewController_Update(int32_t view) {
    xViewControllerData* vc = Record(view, "ViewController_Update");
    if (!vc || !vc->spRenderCtx) return;
    CameraController_t& k = vc->sCameraController;
    RC_SRenderCtx* ctx = vc->spRenderCtx;
    // A context still being put together (no camera, viewport or frame buffer yet) has nothing to update.
    if (!ctx->spCamera || !ctx->spViewport || !ctx->spFrameBuffer) return;
    CA_SCamera* c = ctx->spCamera;

    CameraController_Idle(&k, vc->eActivePlayer);

    if (k.m_Mode == CAMMODE_GREENZOOMTOAIM) {
        Camera_SetCameraPositionAndTargetWithSideVector(c, k.m_Pos, k.m_LookAt, k.m_SideVector);
    } else if (LookAtForm(k)) {
        if (k.m_Mode == CAMMODE_GREEN) {
            // The offset-and-scale placement takes a four-float scale; the fourth is 1.
            float scale[4] = {k.m_Scale[0], k.m_Scale[1], k.m_Scale[2], 1.0f};
            Camera_SetCameraPositionAndTargetWithOffsetAndScale(c, k.m_Pos, k.m_LookAt, k.m_Offset, scale);
        } else {
            Camera_SetCameraPositionAndTargetWithSideVector(c, k.m_Pos, k.m_LookAt, k.m_SideVector);
        }
    } else {
        // Euler-angle form: the look-at field holds the three angles.
        for (int i = 0; i < 3; ++i) k.m_LookAt[i] = ReduceAngle(k.m_LookAt[i]);
        for (int i = 0; i < 4; ++i) c->Scale[i] = c->RecipScale[i] = 1.0f;
        mat44flt_EulerAngles(k.m_LookAt[1], k.m_LookAt[0], k.m_LookAt[2], c->CameraMtx);
        c->CameraMtx[3][0] = k.m_Pos[0];
        c->CameraMtx[3][1] = k.m_Pos[1];
        c->CameraMtx[3][2] = k.m_Pos[2];
        c->CameraMtx[3][3] = 1.0f;
        mat44flt_InvertNormalized(c->CameraMtx, c->ViewMtx);
        float dir[4] = {c->ViewMtx[2][0], c->ViewMtx[2][1], c->ViewMtx[2][2], c->ViewMtx[2][3]};
        UVecFltGC_Normalize(dir, c->Direction);
    }

    RC_vUpdateRenderCtxScreenMatricesAndInfo(ctx);
    RC_vUpdateRenderCtxTransformationMatrices(ctx);
}

void ViewController_ResetAll() {
    for (xViewControllerData& vc : gViewControllers) {
        vc.bActive = 0;
        vc.bAllPlayersOnGreen = 0;
    }
}

void ViewController_TurnOnViewController(int32_t view, uint8_t on) {
    if (xViewControllerData* vc = Record(view, "ViewController_TurnOnViewController")) vc->bActive = on;
}

uint8_t ViewController_IsActive(int32_t view) {
    const xViewControllerData* vc = Record(view, "ViewController_IsActive");
    return vc ? vc->bActive : 0;
}

PlayerNumber_t ViewController_GetActivePlayerNumber(int32_t view) {
    const xViewControllerData* vc = Record(view, "ViewController_GetActivePlayerNumber");
    return vc ? vc->eActivePlayer : VC_NO_PLAYER;
}

void ViewController_SetActivePlayerNumber(int32_t view, PlayerNumber_t player) {
    if (xViewControllerData* vc = Record(view, "ViewController_SetActivePlayerNumber")) vc->eActivePlayer = player;
}

CameraController_t* ViewController_GetCameraControl(int32_t view) {
    xViewControllerData* vc = Record(view, "ViewController_GetCameraControl");
    return vc ? &vc->sCameraController : nullptr;
}

RC_SRenderCtx* ViewController_GetRenderContext(int32_t view) {
    const xViewControllerData* vc = Record(view, "ViewController_GetRenderContext");
    return vc ? vc->spRenderCtx : nullptr;
}

xViewControllerData* ViewController_GetIndexedViewController(int32_t view) {
    return Record(view, "ViewController_GetIndexedViewController");
}

void ViewController_SetCurrentViewController(int32_t view) {
    if (xViewControllerData* vc = Record(view, "ViewController_SetCurrentViewController")) {
        xCurrentViewControllerID = view;
        xCurrentViewController = vc;
    }
}

int32_t ViewController_GetCurrentViewControllerID() { return xCurrentViewControllerID; }

xViewControllerData* ViewController_GetCurrentViewController() { return xCurrentViewController; }

void ViewController_SaveCurrentSize(int32_t view) {
    xViewControllerData* vc = Record(view, "ViewController_SaveCurrentSize");
    if (!vc || !vc->spRenderCtx || !vc->spRenderCtx->spViewport) return;
    const VM_SViewport& v = *vc->spRenderCtx->spViewport;
    vc->SavedRect[0] = v.fX;
    vc->SavedRect[1] = v.fY;
    vc->SavedRect[2] = v.fWidth;
    vc->SavedRect[3] = v.fHeight;
}

void ViewController_RestoreSize(int32_t view) {
    xViewControllerData* vc = Record(view, "ViewController_RestoreSize");
    if (!vc || !vc->bActive || !vc->spRenderCtx || !vc->spRenderCtx->spViewport) return;
    VM_SViewport* v = vc->spRenderCtx->spViewport;
    v->fX = vc->SavedRect[0];
    v->fY = vc->SavedRect[1];
    v->fWidth = vc->SavedRect[2];
    v->fHeight = vc->SavedRect[3];
    VM_vUpdateInternalViewportRectData(v);
}
