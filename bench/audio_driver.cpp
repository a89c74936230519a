// The audio driver's per-frame steps over a full load: 255 active 3-D emitters (each updated: distance,
// azimuth, Doppler, the attenuation of its track), 32 performances ticking timed looping rows and 48
// voices rendered, against one 1/60 s frame (reported as the share of a frame the steps take). The
// library plays at most its own voice count at once, so some key-ons' voices end unplayed and the count
// of live voices is reported beside.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "audio/Aud.h"
#include "audio/SndWrapper.h"
#include "audio/sserver.h"
#include "core/GCN_Mem_Alloc.h"
#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/LLQuibFileIO.h"
#include "core/MemManager.h"
#include "core/UStream.h"
#include "core/threads.h"
#include "graphics/Camera.h"
#include "graphics/RenderCtx.h"
#include "graphics/ViewController.h"
#include "platform/base/FourCC.h"
#include "platform/os/OS.h"
#include "tools/writers/AudioSessionWriter.h"
#include "tools/writers/SoundBankWriter.h"

namespace {

TStreamData* Chunk(const char* id, const std::vector<uint8_t>& bytes) {
    const QV::TagValuePair cls(QV::kTagMemoryClass, 1);
    const QV::TagValuePair align(QV::kTagAlignment, 32, &cls);
    auto* block = static_cast<uint8_t*>(gGolfAllocator.Alloc(64 + bytes.size(), align));
    auto* r = reinterpret_cast<TStreamData*>(block);
    std::memset(r, 0, 64);
    r->data = block + 64;
    std::memcpy(block + 64, bytes.data(), bytes.size());
    r->chunkId = FourCC(id[0], id[1], id[2], id[3]);
    r->dataSize = static_cast<uint32_t>(bytes.size());
    return r;
}

void BM_DriverFrameFullLoad(benchmark::State& state) {
    static bool up = [] {
        OSInit();
        THREAD_init();
        Mem_InitOnce();
        MemManager_InitAllMemory();
        File_InitOnce();
        Stream_InitOnce();
        return true;
    }();
    (void)up;
    Stream_InitModule();
    Aud_InitOnce(0);
    Aud_InitSession(1, 0, 1, 0);
    static CA_SCamera camera{};
    for (int i = 0; i < 4; ++i) camera.ViewMtx[i][i] = 1.0f;
    static RC_SRenderCtx ctx{};
    ctx.spCamera = &camera;
    gViewControllers[0].spRenderCtx = &ctx;
    gViewControllers[0].bActive = 1;
    gg.frameTime = 1.0f / 60.0f;

    // One looping track keying on a looping sample on each of two slots, every few frames.
    AudioTemplate t;
    t.name = "LOAD";
    t.flags = 0x1;
    t.maxDistance = 1000.0f;
    AudioTrack tr;
    tr.flags = 0x2;
    tr.slots = 2;
    tr.instrument = 0x51;
    tr.commands = {{0, 0, 0, 3, 2, 0, 100}, {0, 0, 1, 3, 9, 0, 0x12000}, {0, 0, 2, 3, 2, 0, 90}, {0, 0, 3, 3, 1, 0, 0}};
    t.tracks.push_back(tr);
    std::string error;
    HLAudEmitterPool_onDownloadHdr(Chunk("ahdr", AudioHdrWrite({t}, &error)));
    SoundTimbre timbre;
    timbre.channels.push_back(std::vector<int16_t>(3200, 2000));
    timbre.loopStart = 0;
    timbre.loopLength = 3200;
    HLAudEmitterPool_onDownloadInstr(Chunk("ains", AudioInsWrite({{0x51, 0}}, {0})));
    HLAudEmitterPool_onDownloadBank(Chunk("abnk", SoundBankWrite({SoundPatch{{timbre}}}, &error)));

    const uint32_t id = Aud_HashName("load");
    for (int i = 0; i < 255; ++i) {
        const uint8_t e = Aud_EmiAdd(id, static_cast<int16_t>(i % 6), kAudPosTracked, kAudPosWorld, nullptr);
        const float p[3] = {static_cast<float>(i % 16) - 8.0f, 1.0f, static_cast<float>(i / 16) + 1.0f};
        Aud_EmiSet3DPos(e, p, nullptr, 0);
    }
    for (int i = 0; i < 10; ++i) Aud_DriverCycle(1);
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        Aud_DriverCycle(1);
        benchmark::ClobberMemory();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    int perfs = gPerfList[0].count + gPerfList[1].count;
    state.counters["performances"] = perfs;
    state.counters["voices"] = kAudVoices - gVoCores.freeList.count;
    // One pass's time as a percentage of a 1/60 s frame.
    if (state.iterations() > 0)
        state.counters["percent_of_frame"] = 100.0 * seconds / static_cast<double>(state.iterations()) * 60.0;
    Aud_ExitSession(0);
    Stream_CloseModule();
    Snd::System::Restore();
}
BENCHMARK(BM_DriverFrameFullLoad)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
