// One run of the grass loader over arbitrary bytes: a 'gras' chunk, with 'gmcd' and 'grkb' blocks, goes
// through its stream callbacks; then two updates cull and build the cells around a camera above the
// grid's middle and both draw passes run. Input: a little-endian u32 length G, G bytes of 'gras', a
// little-endian u32 length M, M bytes of 'gmcd', the rest 'grkb'. Shared by the libFuzzer target and
// the corpus replay in the normal test suite.
#pragma once

#include <algorithm>

#include "core/stream.h"
#include "course/Grass.h"
#include "course/Terrain.h"
#include "graphics/Camera.h"
#include "graphics/FrameBuffer.h"
#include "graphics/GoShaderObjectTypes.h"
#include "graphics/ObjectLib.h"
#include "graphics/RenderCtx.h"
#include "graphics/Viewport.h"
#include "tests/fuzz/FuzzHeap.h"
#include "tests/fuzz/ObjectHarness.h"

namespace fuzz_grass_chunk {

inline void Run(const uint8_t* in, size_t size) {
    if (size < 8) return;
    const uint32_t grasBytes = QV::Endian::little_get(in, 4);
    if (grasBytes > size - 8) return;
    const uint32_t matBytes = QV::Endian::little_get(in + 4 + grasBytes, 4);
    if (matBytes > size - 8 - grasBytes) return;
    const uint8_t* gras = in + 4;
    const uint8_t* mat = in + 8 + grasBytes;
    const uint8_t* kick = mat + matBytes;
    const size_t kickBytes = size - 8 - grasBytes - matBytes;

    fuzz::Run run;
    fuzz_object::OpenDisplayModules();
    SD_vInitModule();
    OL_vInitModule();
    Grass_vInitModule();
    CA_SCamera* cam = CA_spCreateCamera();
    FB_SFrameBuffer* fb = FB_spCreateFrameBuffer();
    VM_SViewport* vp = VM_spCreateViewport();
    RC_SRenderCtx* ctx = cam && fb && vp ? RC_spCreateRenderCtx(cam, fb, vp) : nullptr;
    if (ctx) {
        RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = ctx;
        if (TStreamData* c = fuzz::Chunk(FourCC("gmcd"), 0, mat, matBytes)) GrassStream_vLoadMatChangeDataFromStream(c);
        if (TStreamData* c = fuzz::Chunk(FourCC("grkb"), 0, kick, kickBytes)) GrassStream_vLoadRowDrawKickDataFromStream(c);
        if (TStreamData* c = fuzz::Chunk(FourCC("gras"), 0, gras, grasBytes)) GrassStream_vLoadDatafromStream(c);
        const Grass_SGrassMgr& m = g_sCurrentGrassMgr;
        // Above the grid's middle, looking down and ahead.
        const float x = float(m.sOriginX) + 1.25f * float(m.sGridWidth), z = float(m.sOriginZ) + 1.25f * float(m.sGridHeight);
        float eye[3] = {x, 8.0f, z - 4.0f}, at[3] = {x, 0.0f, z + 4.0f};
        Camera_SetCameraPositionAndTarget(cam, eye, at);
        RC_vUpdateRenderCtxScreenMatricesAndInfo(ctx);
        RC_vUpdateRenderCtxTransformationMatrices(ctx);
        for (int frame = 0; frame < 3; ++frame) {
            Grass_vUpdate();
            Grass_vRender();
        }
        Grass_vDeInitForHole();
        RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = nullptr;
    }
    if (ctx) RC_vReleaseRenderCtx(ctx);
    if (cam) CA_vReleaseCamera(cam);
    if (fb) FB_vReleaseFrameBuffer(fb);
    if (vp) VM_vReleaseViewport(vp);
    SD_vFreeOverflowBuffers();
    SD_vCloseModule();
}

}  // namespace fuzz_grass_chunk
