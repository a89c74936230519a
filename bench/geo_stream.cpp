// The created golfer's item geometry streamed: every sub-node of the writers' created golfer read into
// the staging buffer, copied into its part's buffer and its channels re-pointed (checked by the skin),
// in MB/s, against the file layer's asynchronous reads of the same byte ranges (the ratio is the
// streamer's share of the reading rate).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "bench/RatioReporter.h"
#include "character/Skin.h"
#include "core/LLQuibFileIO.h"
#include "core/MemManager.h"
#include "core/GCN_Mem_Alloc.h"
#include "core/threads.h"
#include "createplayer/FEGeoStreamer.h"
#include "platform/dvd/DVD.h"
#include "platform/os/OS.h"
#include "tools/writers/SkinWriter.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFile = "data\\char\\charstrm\\charcsd\\24char.csd";

struct Setup {
    fs::path root;
    std::vector<uint8_t> skinBytes, csd;
    TSkin* skin = nullptr;
    // (part, state) of every streamed sub-node, and the byte ranges they read.
    std::vector<std::pair<int32_t, int32_t>> items;
    std::vector<std::pair<uint32_t, uint32_t>> ranges;
    uint64_t bytes = 0;
    Setup() {
        OSInit();
        THREAD_init();
        Mem_InitOnce();
        MemManager_InitAllMemory();
        root = fs::temp_directory_path() / ("korvo_bench_geo_" + std::to_string(getpid()));
        fs::create_directories(root / "data/char/charstrm/charcsd");
        skinBytes = skinw::WriteSkin(skinw::CreatedGolferSkin(0, &csd));
        std::ofstream(root / "data/char/charstrm/charcsd/24char.csd", std::ios::binary)
            .write(reinterpret_cast<const char*>(csd.data()), std::streamsize(csd.size()));
        DVDHostSetRoot(root.c_str());
        File_InitOnce();
        skin = SKN_LoadFromMem(reinterpret_cast<char*>(skinBytes.data()), uint32_t(skinBytes.size()), 0, 0);
        HWDataHeaderT* m = SKN_Model(skin);
        for (int32_t p = 0; m && p < m->numParts; ++p)
            for (int32_t s = 0; s < m->parts[p].numStates; ++s) {
                const HWStreamChannelGroupT* g =
                    HWModel_GetStreamChannelGroup(m, HWModel_GetSwapSubNodeIndex(m, p, s, 0));
                if (!g || g->streamed == 0) continue;
                items.push_back({p, s});
                ranges.push_back({g->w0, g->streamed});
                bytes += g->streamed;
            }
    }
    ~Setup() {
        SKN_Release(skin);
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

Setup& S() {
    static Setup s;
    return s;
}

void Pump(FEGeoStreamer* g) {
    while (g->Update() > FEGeoStreamer::kRunning || g->mLoadQueueCount > 0) {
        File_Update();
        THREAD_yield(0);
    }
}

// Every item state once: read, copy into the part's buffer, re-point (and check) its channels.
void BM_Streamer(benchmark::State& state) {
    Setup& s = S();
    FEGeoStreamer* g = FEGeoStreamer::Instance();
    g->OpenFile(kFile);
    g->BindSkin(s.skin);
    g->BeginAsyncLoading();
    for (auto _ : state) {
        for (const auto& [part, st] : s.items) {
            g->RequestLoad(part, st, 0);
            if (g->mLoadQueueCount == FEGeoStreamer::kLoadQueueSize) Pump(g);
        }
        Pump(g);
        // Back to nothing shown, so the next pass reads everything again.
        g->BindSkin(s.skin);
        g->BeginAsyncLoading();
    }
    if (g->GetState() == FEGeoStreamer::kFailed) state.SkipWithError("a read failed");
    g->Close(1);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.bytes));
}
BENCHMARK(BM_Streamer)->Unit(benchmark::kMillisecond);

// The same byte ranges through the file layer alone, one read at a time.
void BM_FileReads(benchmark::State& state) {
    Setup& s = S();
    const int32_t f = File_Open(kFile, 1);
    std::vector<uint8_t> buffer(64 * 1024 + 64);
    uint8_t* at = reinterpret_cast<uint8_t*>((uintptr_t(buffer.data()) + 31) & ~uintptr_t(31));
    static volatile int done = 0;
    for (auto _ : state) {
        for (const auto& [offset, size] : s.ranges) {
            done = 0;
            if (File_ReadAsync(f, at, size, offset, [](uint32_t, uint32_t) { done = 1; }) != 0) {
                state.SkipWithError("a read could not be queued");
                break;
            }
            while (!done) {
                File_Update();
                THREAD_yield(0);
            }
        }
    }
    File_Close(f);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.bytes));
}
BENCHMARK(BM_FileReads)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double streamed = reporter.rate("BM_Streamer"), read = reporter.rate("BM_FileReads");
    std::printf("\n");
    if (streamed > 0 && read > 0)
        std::printf("sub-node streaming %.1f MB/s, the file layer's reads %.1f MB/s: ratio %.2f\n", streamed / 1e6,
                    read / 1e6, streamed / read);
    benchmark::Shutdown();
    return 0;
}
