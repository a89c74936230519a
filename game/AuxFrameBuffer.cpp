#include "game/AuxFrameBuffer.h"

#include "platform/base/Diag.h"

namespace {
AX_SAuxFrameBufferMgr gAuxFrameBufferMgr = {nullptr, 0, 0, 0, 0};
constexpr int32_t kAuxSurface = 1;
}  // namespace

AX_SAuxFrameBufferMgr* AX_spCurrentAuxFrameBufferMgr_g = &gAuxFrameBufferMgr;

bool AX_bCreateAuxFrameBuffer(int32_t width, int32_t height, int32_t kind, DC_EPixelFormat format) {
    AX_SAuxFrameBufferMgr& m = *AX_spCurrentAuxFrameBufferMgr_g;
    m.iWidth = width;
    m.iHeight = height;
    m.iKind = kind;
    if (!RS_bCreateSurface(RS_SURFACE_OFFSCREEN, width, height, format, 8, kAuxSurface)) {
        Diag_Printf("auxiliary frame buffer: the %d x %d surface was not made", width, height);
        RS_vDestroySurface(kAuxSurface);
        m = AX_SAuxFrameBufferMgr{nullptr, 0, 0, 0, 0};
        return false;
    }
    m.iSize = RS_iGetSurfaceSize(kAuxSurface);
    m.pBuffer = RS_sRenderSurface_g[kAuxSurface].pMemory;
    return true;
}

void AX_vDestroyAuxFrameBuffer() {
    AX_SAuxFrameBufferMgr& m = *AX_spCurrentAuxFrameBufferMgr_g;
    if (m.iWidth && m.iHeight) RS_vDestroySurface(kAuxSurface);
    m = AX_SAuxFrameBufferMgr{nullptr, 0, 0, 0, 0};
}
