// The front end's golfer per frame: the writers' golfer standing in the viewer, idling on its own
// library's clip, drawn by the software graphics processor into the 512 x 496 frame buffer. One frame is
// the viewer's update, both drawing passes and the scene cleared between them: through the auxiliary
// copy (the golfer drawn, copied to a texture with its alpha, blitted over the scene) and directly (the
// golfer drawn over the scene). The copy is reported against the direct path and each against a 20 ms
// frame at 50 frames a second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "anim/SKA.h"
#include "anim/SKALib.h"
#include "anim/Skeleton.h"
#include "bench/RatioReporter.h"
#include "camera/CameraTuning.h"
#include "character/Character.h"
#include "character/CharacterRender.h"
#include "character/SkinRender.h"
#include "core/GCN_Mem_Alloc.h"
#include "core/GLOBALS.h"
#include "core/MemManager.h"
#include "core/threads.h"
#include "createplayer/FECharRenderMgr.h"
#include "createplayer/FERender.h"
#include "createplayer/FEStream.h"
#include "game/AuxFrameBuffer.h"
#include "graphics/Camera.h"
#include "graphics/DisplayStates.h"
#include "graphics/FrameBuffer.h"
#include "graphics/LightFogEnv.h"
#include "graphics/Lighting.h"
#include "graphics/Primitives.h"
#include "graphics/RenderCtx.h"
#include "graphics/RenderSurface.h"
#include "graphics/Viewport.h"
#include "platform/gx/GX.h"
#include "platform/os/OS.h"
#include "tests/support/DrawProbe.h"
#include "tools/writers/AnimLibraryWriter.h"
#include "tools/writers/AnimWriter.h"
#include "tools/writers/CharacterWriter.h"
#include "ui/UIModule.h"

namespace {

constexpr double kFrameSeconds = 0.020;
constexpr int kW = 512, kH = 496;
alignas(32) uint8_t gFifo[256 * 1024];

char* ToArena(const std::vector<uint8_t>& b) {
    auto* p = static_cast<char*>(Anim_Alloc(uint32_t(b.size())));
    std::memcpy(p, b.data(), b.size());
    return p;
}

struct Scene {
    FE_sCharRenderMgr* m = nullptr;
    TCharacter* golfer = nullptr;
    RC_SRenderCtx* ctx = nullptr;
    CameraTuningVars_t tuning{};
    Scene() {
        OSInit();
        THREAD_init();
        Mem_InitOnce();
        MemManager_InitAllMemory();
        Character_MakeAnimPools();
        Character_InitOnce();
        SKALIB_InitModuleTables();
        gg.mode = 3;
        gg.frameTime = float(kFrameSeconds);
        GXInit(gFifo, sizeof gFifo);
        GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
        DS_vInitModule();
        PR_vInitModule();
        RC_vInitModule();
        LI_vInitModule();
        LF_vInitModule();
        HW_GC_AllocRenderBuffer(1);
        gCameraTuningVars = &tuning;
        if (!AX_bCreateAuxFrameBuffer(512, 528, 4, DC_PIXELFORMAT_RGBA8)) return;
        UI_SetupFrameBufferTextures();
        CA_SCamera* cam = CA_spCreateCamera();
        FB_SFrameBuffer* fb = FB_spCreateFrameBuffer();
        VM_SViewport* vp = VM_spCreateViewport();
        if (!cam || !fb || !vp) return;
        fb->fWidth = float(kW);
        fb->fHeight = float(kH);
        FB_vUpdateInternalFrameBufferData(fb);
        cam->fFieldOfView = 45.0f * 0.017453292f;
        CA_vUpdateInternalFieldOfViewData(cam);
        ctx = RC_spCreateRenderCtx(cam, fb, vp);
        if (!ctx) return;
        PR_vSetCurrentFrameBuffer(kW, kH, 1.0f, 1.0f);
        float eye[4] = {0.0f, 1.0f, 3.0f, 1.0f}, target[4] = {0.0f, 0.9f, 0.0f, 1.0f};
        Camera_SetCameraPositionAndTarget(cam, eye, target);
        RC_vUpdateRenderCtxScreenMatricesAndInfo(ctx);
        RC_vUpdateRenderCtxTransformationMatrices(ctx);

        // The golfer is loaded before the viewer exists: a front-end golfer that arrives without the front
        // end's clip data clears the viewer's golfer cache, which would let the golfer go.
        const std::vector<uint8_t> body = charw::WriteCharacter(charw::Golfer(0));
        golfer = Character_LoadFromMemory(ToArena(body), uint32_t(body.size()), 0, 23, 0, 0, nullptr);
        m = FE_CharRenderMgr_Create();
        if (!m || !golfer) return;
        golfer->playerNumber = 0;
        // The golfer's own library: the idle for every kind the viewer asks for.
        animlib::Library desc;
        desc.lists = {{-1, 0, 0, 0, {"idle"}}};
        desc.embedded["idle"] = anim::WriteClip(anim::GolferClips().back().second);
        const std::vector<uint8_t> image = animlib::WriteSAL(desc);
        golfer->animLibrary = SKALIB_LoadSALFromMem(ToArena(image), nullptr, uint32_t(image.size()));
        golfer->club = 0;
        m->slot.character = golfer;
        m->slot.ready = 1;
        m->animManager.golfer = golfer;
        m->golferHidden = 0;
        m->golferAlpha = 0.5f;
        displayFEGolfer = 1;
    }
    bool ok() const { return ctx && m && golfer; }
    void ClearScene() {
        GXSetNumChans(1);
        GXSetCullMode(GX_CULL_NONE);
        GXSetColorUpdate(GX_TRUE);
        gDisplayStates.uiStateChanges = ~0u & ~DS_CHANGED_SURFACE;
        ClearRenderCtxTo(ctx, 0.5f, 0.5f, 0.5f);
    }
    // One front-end frame of the golfer: the update, pass 1, the scene behind, pass 2.
    void Frame() {
        FE_ClearGolfersDrawn();
        FE_vUpdateGolferAll();
        ClearScene();
        FE_vRenderGolferAllPhase1();
        ClearScene();
        FE_vRenderGolferAllPhase2();
        GXDrawDone();
    }
};

Scene& TheScene() {
    static Scene s;
    return s;
}

void RunFrames(benchmark::State& state, int32_t offscreen) {
    Scene& s = TheScene();
    if (!s.ok()) {
        state.SkipWithError("the viewer's golfer was not set up");
        return;
    }
    FE_bUseOffscreenBuffer = offscreen;
    for (auto _ : state) s.Frame();
    state.SetLabel(s.m->drawnThisFrame ? "golfer drawn" : "golfer NOT drawn");
}

void BM_FrontEndFrameThroughTheCopy(benchmark::State& state) { RunFrames(state, 1); }
BENCHMARK(BM_FrontEndFrameThroughTheCopy)->Unit(benchmark::kMillisecond);

void BM_FrontEndFrameDirect(benchmark::State& state) { RunFrames(state, 0); }
BENCHMARK(BM_FrontEndFrameDirect)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    std::printf("front-end golfer set up: %s\n", TheScene().ok() ? "yes" : "no");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double copy = 0.0, direct = 0.0;
    for (const char* name : {"BM_FrontEndFrameThroughTheCopy", "BM_FrontEndFrameDirect"}) {
        auto it = reporter.realTimes.find(name);
        if (it == reporter.realTimes.end() || it->second <= 0.0) continue;
        (std::strstr(name, "Copy") ? copy : direct) = it->second;
        std::printf("%s: %.3f ms a frame; a 20 ms frame holds it %.1f times\n", name, it->second * 1e3,
                    kFrameSeconds / it->second);
    }
    if (copy > 0.0 && direct > 0.0)
        std::printf("the copy path costs %.2f times the direct path\n", copy / direct);
    benchmark::Shutdown();
    return 0;
}
