// Characters per frame: four of the writers' golfers in their swing and the writers' flag standing on a
// sloping writer-made ground, (1) the per-frame update (clips, feet on the slope, bones) and the
// pre-render (skin matrices, channels, morphs) of all five, and (2) drawing all five with the character
// renderer through the software graphics processor into a 256 x 256 view. Each is reported against a
// 20 ms frame at 50 frames a second (the ratio: how many such passes fit in one frame).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "anim/SKA.h"
#include "anim/Skeleton.h"
#include "bench/RatioReporter.h"
#include "character/Character.h"
#include "character/CharacterRender.h"
#include "character/Skin.h"
#include "character/SkinRender.h"
#include "core/GCN_Mem_Alloc.h"
#include "core/GLOBALS.h"
#include "core/MemManager.h"
#include "core/threads.h"
#include "game/GamePlayer.h"
#include "graphics/Camera.h"
#include "graphics/DisplayStates.h"
#include "graphics/FrameBuffer.h"
#include "graphics/LightFogEnv.h"
#include "graphics/Lighting.h"
#include "graphics/Primitives.h"
#include "graphics/RenderCtx.h"
#include "graphics/Viewport.h"
#include "platform/gx/GX.h"
#include "platform/os/OS.h"
#include "tests/support/DrawProbe.h"
#include "tests/support/TerrainFixture.h"
#include "tools/writers/AnimWriter.h"
#include "tools/writers/CharacterWriter.h"
#include "tools/writers/TerrainWriter.h"

namespace {

constexpr double kFrameSeconds = 0.020;
alignas(32) uint8_t gFifo[256 * 1024];

char* ToArena(const std::vector<uint8_t>& b) {
    auto* p = static_cast<char*>(Anim_Alloc(uint32_t(b.size())));
    std::memcpy(p, b.data(), b.size());
    return p;
}

struct Scene {
    std::vector<TCharacter*> all;  // the flag, then the golfers
    RC_SRenderCtx* ctx = nullptr;
    Scene() {
        OSInit();
        THREAD_init();
        Mem_InitOnce();
        MemManager_InitAllMemory();
        Character_MakeAnimPools();
        Character_InitOnce();
        gg.mode = 6;
        // The light environment first: the hole's load below puts its scene lights into it (starting the
        // module afterwards would wipe them).
        GXInit(gFifo, sizeof gFifo);
        GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
        DS_vInitModule();
        PR_vInitModule();
        RC_vInitModule();
        LI_vInitModule();
        LF_vInitModule();
        // Ground rising 1 in 10 along x over 40 yards, lit by an ambient light and a sun above and in
        // front of the golfers.
        std::vector<float> h;
        for (int row = 0; row < 3; ++row)
            for (float v : {-2.0f, 0.0f, 2.0f}) h.push_back(v);
        writers::TgdDesc ground = writers::MakeTgdGrid(2, 2, -20, -20, 20, h, {0, 0, 0, 0});
        writers::TgdLight ambient, sun;
        ambient.ucType = 1;
        ambient.Colour[0] = ambient.Colour[1] = 0.9f;
        ambient.Colour[2] = 1.0f;
        sun.Colour[0] = 1.3f;
        sun.Colour[1] = 1.25f;
        sun.Colour[2] = 1.1f;
        sun.Direction[1] = 0.6f;
        sun.Direction[2] = 0.8f;
        ground.Lights = {ambient, sun};
        terrain_fixture::Install(writers::WriteTgd(ground));
        gpClubs[0] = Character_LoadClubsFromMemory(ToArena(charw::WriteClubs(charw::ClubSet())),
                                                   uint32_t(charw::WriteClubs(charw::ClubSet()).size()));
        TSkeletonAnimation* swing = nullptr;
        for (const auto& [name, clip] : anim::GolferClips())
            if (name == "swing") {
                const std::vector<uint8_t> b = anim::WriteClip(clip);
                int32_t used = 0;
                swing = SKA_LoadFromMem(ToArena(b), uint32_t(b.size()), &used, 32);
            }
        // The flag first: in the game it comes with the global character data and takes position 0.
        const std::vector<uint8_t> flag = charw::WriteCharacter(charw::Flag());
        if (TCharacter* f =
                Character_LoadFromMemory(ToArena(flag), uint32_t(flag.size()), 0, 1, 0, 0, nullptr)) {
            f->playerNumber = kSkeletalObjectPlayer;
            gspCharacter[gsiNumCharacters++] = f;
            const float at[4] = {2.0f, 0.2f, 6.0f, 1.0f};
            Character_SetPosition(f, at, 1);
            all.push_back(f);
        }
        const std::vector<uint8_t> golfer = charw::WriteCharacter(charw::Golfer(0));
        for (int32_t p = 0; p < 4; ++p) {
            TCharacter* c =
                Character_LoadFromMemory(ToArena(golfer), uint32_t(golfer.size()), 0, 23, 0, 0, nullptr);
            if (!c) continue;
            c->playerNumber = p;
            c->clubSet = gpClubs[0];
            gspCharacter[gsiNumCharacters++] = c;
            gsCharacterSelection[p] = {p, c};
            GetGamePlayer(p)->character = c;
            Character_PrepareForRendering(p, 0);
            Character_SelectClub(c, 2);
            const float at[4] = {-6.0f + 4.0f * float(p), 0.0f, 0.0f, 1.0f};
            Character_SetPosition(c, at, 1);
            if (swing) Character_LoadSKA(c, swing, 1, 0.1f * float(p));
            all.push_back(c);
        }
        HW_GC_AllocRenderBuffer(1);
        CA_SCamera* cam = CA_spCreateCamera();
        FB_SFrameBuffer* fb = FB_spCreateFrameBuffer();
        VM_SViewport* vp = VM_spCreateViewport();
        fb->fWidth = fb->fHeight = 256.0f;
        FB_vUpdateInternalFrameBufferData(fb);
        float eye[4] = {0.0f, 2.0f, 10.0f, 1.0f}, target[4] = {0.0f, 1.0f, 0.0f, 1.0f};
        Camera_SetCameraPositionAndTarget(cam, eye, target);
        ctx = RC_spCreateRenderCtx(cam, fb, vp);
    }
};

Scene& TheScene() {
    static Scene s;
    return s;
}

void BM_UpdateAndPreRender(benchmark::State& state) {
    Scene& s = TheScene();
    for (auto _ : state) {
        for (TCharacter* c : s.all) {
            Character_UpdateAnimation(c, kFrameSeconds, 0);
            c->preRendered = 0;
            CharacterRender_PreRender(c, 0);
        }
    }
    state.SetLabel(std::to_string(s.all.size()) + " characters");
}
BENCHMARK(BM_UpdateAndPreRender)->Unit(benchmark::kMillisecond);

void BM_Draw(benchmark::State& state) {
    Scene& s = TheScene();
    for (TCharacter* c : s.all) {
        Character_UpdateAnimation(c, kFrameSeconds, 0);
        CharacterRender_PreRender(c, 0);
    }
    for (auto _ : state) {
        GXSetNumChans(1);
        GXSetCullMode(GX_CULL_NONE);
        gDisplayStates.uiStateChanges = ~0u & ~DS_CHANGED_SURFACE;
        ClearRenderCtxTo(s.ctx, 0.5f, 0.6f, 0.9f);
        for (TCharacter* c : s.all) CharacterRender_Render(c, 0);
        GXDrawDone();
    }
    state.SetLabel(std::to_string(s.all.size()) + " characters");
}
BENCHMARK(BM_Draw)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    std::printf("characters made: %zu of 5 (the flag and four golfers)\n", TheScene().all.size());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* name : {"BM_UpdateAndPreRender", "BM_Draw"}) {
        auto it = reporter.realTimes.find(name);
        if (it == reporter.realTimes.end() || it->second <= 0.0) continue;
        std::printf("%s: %.3f ms a frame; a 20 ms frame holds it %.1f times\n", name, it->second * 1e3,
                    kFrameSeconds / it->second);
    }
    benchmark::Shutdown();
    return 0;
}
