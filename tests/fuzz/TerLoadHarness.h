// One run of the terrain renderer's loaders over arbitrary bytes: a 'tLOD' chunk, then a 'ter ' chunk
// whose accepted object is grown by the morphs, updated and drawn in a view pass, the post-draw and
// nearby entries and the grass overview path, and asked for obstruction flags. Shared by the libFuzzer
// target and the corpus replay in the normal test suite.
// Input: byte 0 (bit 0 weather flag 0x02, bits 1-2 the pin placement, bit 3 tee 3, bit 4 objects-only
// mode), u8 'tLOD' length, the 'tLOD' bytes, then the 'ter ' chunk.
#pragma once

#include <cstring>
#include "course/Weather.h"

#include "core/GLOBALS.h"
#include "course/TerrainLinks.h"
#include "course/TerrainRenderer.h"
#include "course/TerrainRendererInternal.h"
#include "graphics/Camera.h"
#include "graphics/FrameBuffer.h"
#include "graphics/Viewport.h"
#include "tests/fuzz/FuzzHeap.h"
#include "tests/fuzz/ObjectHarness.h"

namespace fuzz_ter {

inline void Run(const uint8_t* in, size_t size) {
    fuzz::Run run;
    fuzz::Input input(in, size);
    const uint8_t control = input.Byte();
    const uint8_t lodSize = input.Byte();
    const uint8_t* lod = input.Rest();
    const size_t lodBytes = std::min<size_t>(lodSize, input.RestSize());
    for (size_t i = 0; i < lodBytes; ++i) input.Byte();
    fuzz_object::OpenDisplayModules();
    SD_vInitModule();
    OL_vInitModule();
    gg.numberOfPlayers = 1;
    gg.teeColour[0] = (control & 8) ? 3 : 0;
    WE_gWeatherMgr.uiFlags = (control & 1) ? 2 : 0;
    Ter_SetRoundFlagPosition((control >> 1) & 3);
    CA_SCamera* cam = CA_spCreateCamera();
    FB_SFrameBuffer* fb = FB_spCreateFrameBuffer();
    VM_SViewport* vp = VM_spCreateViewport();
    RC_SRenderCtx* ctx = cam && fb && vp ? RC_spCreateRenderCtx(cam, fb, vp) : nullptr;
    if (ctx) {
        float eye[3] = {0, 6, -10}, at[3] = {0, 0, 10};
        Camera_SetCameraPositionAndTarget(cam, eye, at);
        RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = ctx;
    }
    Ter_vInitModule();
    Ter_gTerrainRendererMgr.bObjectsOnly = (control & 16) ? 1 : 0;
    Ter_LoadTLODFromStream(fuzz::Chunk(0x744C4F44, 0, lod, lodBytes));
    Ter_LoadTERFromStream(fuzz::Chunk(0x74657220, 0, input.Rest(), input.RestSize()));
    Ter_UpdateMorphedBoundingData();
    Ter_StartCrowdApplauseAnimation(0, 1.0f, 0.0f);
    gg.frameTime = 1.0f / 30;
    Ter_Update();
    if (ctx) {
        Ter_RenderHole(0);
        Ter_AddPostDrawTerrainToDisplayList();
        Ter_AddNearbyObjectsToDisplayList();
        Ter_RenderHoleForGrassOverview();
    }
    volatile bool sink = false;
    for (uint32_t g = 0; g < 4; ++g) sink = sink || Ter_ModelCarriesObstructionFlag(g, g);
    (void)sink;
    Ter_CloseHole();
    Ter_vCloseModule();
    RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = nullptr;
    if (ctx) RC_vReleaseRenderCtx(ctx);
    if (vp) VM_vReleaseViewport(vp);
    if (fb) FB_vReleaseFrameBuffer(fb);
    if (cam) CA_vReleaseCamera(cam);
    WE_gWeatherMgr.uiFlags = 0;
    SD_vFreeOverflowBuffers();
    OL_vCloseModule();
    SD_vCloseModule();
}

}  // namespace fuzz_ter
