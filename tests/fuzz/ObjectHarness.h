// One run of the object library over arbitrary bytes: an object block parsed in place into an object
// (its elements' drawing data built into display lists), or into a 3-D object with an object made over
// it and drawn. Input: byte 0 picks the reader; the rest is the block. Shared by the libFuzzer target
// and the corpus replay in the normal test suite.
#pragma once

#include "core/GLOBALS.h"
#include "graphics/DisplayStates.h"
#include "graphics/GoShaderObject.h"
#include "graphics/Object3D.h"
#include "graphics/ObjectLib.h"
#include "graphics/Primitives.h"
#include "graphics/RenderCtx.h"
#include "graphics/ScreenMask.h"
#include "tests/fuzz/FuzzHeap.h"

namespace fuzz_object {

// The per-phase modules the object library draws through, as a display test opens them.
inline void OpenDisplayModules() {
    Displ_WaitTilLastFrameFinished();
    DS_vInitModule();
    PR_vInitModule();
    RC_vInitModule();
    MS_vInitModule();
    GLOBALS_SetWidescreen(0);
    gg.mode = 5;
}

inline void Run(const uint8_t* in, size_t size) {
    fuzz::Run run;
    fuzz::Input input(in, size);
    const uint8_t reader = input.Byte();
    OpenDisplayModules();
    SD_vInitModule();
    OL_vInitModule();
    uint8_t* block = fuzz::Copy(input.Rest(), input.RestSize());
    const auto blockSize = static_cast<uint32_t>(input.RestSize());
    if (block && (reader & 1) == 0) {
        if (OL_SObject* o = OL_spParseObjectFromStream(Allocator::tempAlloc, block, nullptr, blockSize))
            OL_vFreeObject(o);
    } else if (block) {
        Object_InitModule();
        if (TObject3DS* o3d = Object3D_CreateFromStream(Allocator::tempAlloc, block, nullptr, blockSize)) {
            TObjectS* object = Object_Create(o3d);
            if (object) {
                Object_vAddObjectToDisplayList(object);
                Object_Destroy(object);
            }
            OL_vFreeObject(o3d->spOLObject);
            gGolfAllocator.Free(o3d, 0);
        }
        Object_CloseModule();
    }
    if (block) gGolfAllocator.Free(block, 0);
    SD_vFreeOverflowBuffers();
    OL_vCloseModule();
    SD_vCloseModule();
}

}  // namespace fuzz_object
