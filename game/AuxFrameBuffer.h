// The auxiliary frame-buffer manager of the game core: the off-screen memory of the auxiliary passes
// (shadows, masks, blur), render surface 1, made at each phase opening and destroyed at its close.
// Rounds and the club house use 256 x 248 pixels (kind 2), the front end 512 x 528 (kind 4).
#pragma once

#include <cstdint>

#include "graphics/RenderSurface.h"

struct AX_SAuxFrameBufferMgr {
    void* pBuffer;    // the surface's data; null while no phase has one
    int32_t iSize;    // the surface's size in bytes
    int32_t iWidth;
    int32_t iHeight;
    int32_t iKind;
};

extern AX_SAuxFrameBufferMgr* AX_spCurrentAuxFrameBufferMgr_g;

// Creates render surface 1 of the given shape and records its size and data in the manager. On a
// refusal the manager stays empty (null data, size 0) and a diagnostic names the buffer.
bool AX_bCreateAuxFrameBuffer(int32_t width, int32_t height, int32_t kind, DC_EPixelFormat format);
// Destroys render surface 1 when the manager has a width and height, and empties the manager.
void AX_vDestroyAuxFrameBuffer();
