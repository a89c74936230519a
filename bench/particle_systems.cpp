// Particle systems: ageing 100 fast-particle systems of 64 particles for one frame against drawing them
// through the particle shader type, and creating a pre-warmed system against one update of it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "bench/RatioReporter.h"
#include "core/GLOBALS.h"
#include "core/MemManager.h"
#include "core/Misc.h"
#include "core/threads.h"
#include "course/FastParticles.h"
#include "graphics/DisplayStates.h"
#include "graphics/GoShaderObject_Effects.h"
#include "graphics/LLDisp_Gc.h"
#include "graphics/RenderCtx.h"
#include "graphics/RenderSurface.h"
#include "platform/gx/GX.h"
#include "platform/host/Clock.h"
#include "platform/os/OS.h"
#include "platform/vi/VIHost.h"

namespace {

// Two pairs of timings share the fixed buffers in gStore. Open starts the engine once and hands
// back one render context; MakeInit then fills the shared init part and VU data. For ageing and
// drawing, MakeSystems lays the systems over those buffers by hand, while the other pair lets
// FstPart_CreateSystem build one system in gStore.instance. Each benchmark refills the storage
// before its loop, since the one before may have left other values there. main turns the reported
// rates into two ratios.
constexpr int kSystems = 100;
// Each packet has 16 slots, so 4 packets give the 64 particles of a system. The slot counts,
// maxParticles and the size of the instance buffer all follow from this number.
constexpr int kPackets = 4;

// Static storage lies below 4 GiB, where the systems' 32-bit pointers can hold it.
struct Storage {
    // Raw bytes that System() casts to the system type. The 512 bytes must hold the structure
    // together with its kPackets packet pointers, so raising kPackets uses up more of them.
    alignas(64) uint8_t systems[kSystems][512];
    alignas(64) TEffect_FastParticlePacketS packets[kSystems][kPackets];
    alignas(16) TEffect_FastParticleInitPartAS a;
    alignas(64) TEffect_FastParticleSystemVUdataS vu;
    alignas(16) TFstPartInitInfoS info;
    // Room for one created effect with its own packets: 288 + 12 + 64 + 5888 = 6252 bytes for 4
    // packets. Two of the terms grow with kPackets.
    alignas(64) uint8_t instance[288 + 4 * (kPackets - 1) + 64 + 2 * kPackets * 736];
};
Storage gStore;

// The static initialiser runs the start-up sequence on the first call; later calls return the same
// context. The modules come up before the camera, frame buffer and viewport are created, so keep
// the order.
RC_SRenderCtx* Open() {
    static RC_SRenderCtx* ctx = [] {
        Clock_SetMode(ClockMode::Virtual);
        OSInit();
        VIHost_Reset();
        Displ_OpenOnce();
        THREAD_init();
        Mem_InitOnce();
        MemManager_InitAllMemory();
        RS_vOpenOnce();
        DS_vInitModule();
        RC_vInitModule();
        Misc_InitModule(56);
        RC_SRenderCtx* c = RC_spCreateRenderCtx(CA_spCreateCamera(), FB_spCreateFrameBuffer(), VM_spCreateViewport());
        RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = c;
        return c;
    }();
    return ctx;
}

// One init whose instances hold their own packets (no pool is needed).
void MakeInit(uint32_t flags) {
    // Works on the shared part in gStore, so a change made here or after the call reaches each
    // system that points at it.
    TEffect_FastParticleInitPartAS& a = gStore.a;
    // Clearing first drops what an earlier benchmark changed, such as a partLifetime of 5 or a
    // particleType of 1, and leaves each field not set below at zero.
    std::memset(static_cast<void*>(&a), 0, sizeof a);
    a.partLifetime = -1.0f;
    a.burstPeriod = 0.001f;
    a.systemLifetime = -1.0f;
    a.particleReservoir = -1;
    a.maxParticles = 16 * kPackets;
    a.burstParticleCount = 1;
    a.initialSize = 0.1f;
    a.minVelocity = 2.0f;
    a.arcAngle = 6.2831853f;
    // The caller's flags are added to two bits that are set for all the benchmarks here; the
    // pre-warmed pair passes 0x00100000.
    a.flags = flags | 0x8 | 0x40;
    a.diffVelocity = 1.0f;
    a.diffDispAngl = 1.0f;
    TEffect_FastParticleSystemVUdataS& vu = gStore.vu;
    std::memset(static_cast<void*>(&vu), 0, sizeof vu);
    vu.MaxSize = 1.0f;
    vu.Drag = 0.25f;
    vu.InvDrag = 1.0f;
    vu.Wind[2] = 5.0f;
    vu.nbFramesU = vu.nbFramesV = 1.0f;
    vu.RGBA0_Alpha = vu.AlphaIn0 = 255.0f;
    for (int i = 0; i < 3; ++i) vu.RGBAMax[i] = 255.0f;
    vu.RGBAMax_Alpha = 255.0f;
    // The info refers to the part and the VU data by address, so callers can still adjust gStore.a
    // after MakeInit and before the system is created.
    gStore.info = TFstPartInitInfoS{0, 0, FSTPART_INIT_OWN_PACKETS, &gStore.a, &gStore.vu};
}

// 100 full systems laid out by hand.
TEffect_FastParticleSystemS* System(int i) { return reinterpret_cast<TEffect_FastParticleSystemS*>(gStore.systems[i]); }
// All the systems share one init part and one VU block but have packets of their own: system i
// uses gStore.packets[i].
void MakeSystems() {
    MakeInit(0);
    gStore.a.particleType = 1;  // the texture answer passes untextured for the drawing
    for (int i = 0; i < kSystems; ++i) {
        std::memset(gStore.systems[i], 0, sizeof gStore.systems[i]);
        TEffect_FastParticleSystemS* s = System(i);
        s->spPartA = &gStore.a;
        s->spVU = &gStore.vu;
        for (int p = 0; p < kPackets; ++p) {
            s->aspPackets[p] = &gStore.packets[i][p];
            for (int k = 0; k < 16; ++k) {
                gStore.packets[i][p].Size[k] = 0.1f;
                gStore.packets[i][p].State[k].Position[2] = 5.0f;
            }
        }
        s->sNumPackets = kPackets;
        s->sSlotCount = 16 * kPackets;
        // Live count equals slot count, 16 * 4 = 64, so each system starts full.
        s->usLiveCount = uint16_t(16 * kPackets);
        s->fBurstTimer = 1e9f;
        s->usSystemFlags = FSTPART_EMITTED;
    }
}

// One iteration ages all 100 systems by 0.02 s and counts as one frame. The systems are not laid
// out again between iterations, so each pass continues from the state the last one left.
void BM_AgeSystems(benchmark::State& state) {
    Open();
    MakeSystems();
    // Puts back the type that MakeSystems set to 1 for drawing. One write is enough because the
    // 100 systems share this part.
    gStore.a.particleType = 0;
    for (auto _ : state)
        for (int i = 0; i < kSystems; ++i) FstPart_SimulateOneSystem(System(i), 0.02f, 0.02f);
    state.counters["frames_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AgeSystems)->Unit(benchmark::kMicrosecond);

// Nothing is simulated between frames. GXDrawDone sits inside the loop so that the time includes
// finishing the drawing and not just issuing it.
void BM_DrawSystems(benchmark::State& state) {
    RC_SRenderCtx* ctx = Open();
    MakeSystems();
    for (auto _ : state) {
        for (int i = 0; i < kSystems; ++i) XFstPart_ReallyRenderOneSystem(System(i), ctx);
        GXDrawDone();
    }
    state.counters["frames_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrawSystems)->Unit(benchmark::kMillisecond);

// Builds the system anew in the same memory on each iteration, so the time covers creation with
// its pre-warming.
void BM_CreatePreWarmed(benchmark::State& state) {
    Open();
    MakeInit(0x00100000);
    gStore.a.partLifetime = 5.0f;  // up to 5,000 bursts of one, cut to the free slots
    auto* memory = reinterpret_cast<TEffectS*>(gStore.instance);
    for (auto _ : state) {
        // The effect header is zeroed before each creation so that none starts from the previous
        // one's header. This small clear is part of the measured time.
        std::memset(memory, 0, sizeof(TEffectS));
        benchmark::DoNotOptimize(FstPart_CreateSystem(reinterpret_cast<char*>(&gStore.info) + 4, memory));
    }
    state.counters["frames_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CreatePreWarmed)->Unit(benchmark::kMicrosecond);

// Creates the same pre-warmed system as BM_CreatePreWarmed, but once and outside the loop. The
// zero time steps keep it from ageing however many iterations run.
void BM_UpdatePreWarmed(benchmark::State& state) {
    Open();
    MakeInit(0x00100000);
    gStore.a.partLifetime = 5.0f;
    auto* memory = reinterpret_cast<TEffectS*>(gStore.instance);
    std::memset(memory, 0, sizeof(TEffectS));
    TEffect_FastParticleSystemS* s = FstPart_CreateSystem(reinterpret_cast<char*>(&gStore.info) + 4, memory);
    for (auto _ : state) FstPart_SimulateOneSystem(s, 0.0f, 0.0f);
    state.counters["frames_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_UpdatePreWarmed)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter("frames_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double age = reporter.rate("BM_AgeSystems"), draw = reporter.rate("BM_DrawSystems");
    // Both rates must be above zero, which also guards the division. At 5,000 ageing frames and
    // 500 drawing frames a second this prints 10.0.
    if (age > 0.0 && draw > 0.0)
        std::printf("ageing 100 systems of 64 is %.1f times as fast as drawing them\n", age / draw);
    const double create = reporter.rate("BM_CreatePreWarmed"), update = reporter.rate("BM_UpdatePreWarmed");
    // Cost is the inverse of rate, so the update rate goes on top: 100,000 updates against 2,000
    // creations a second prints 50.0.
    if (create > 0.0 && update > 0.0)
        std::printf("creating a pre-warmed system costs %.1f updates of it\n", update / create);
    benchmark::Shutdown();
    return 0;
}
