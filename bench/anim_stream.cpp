// Streaming clips: one clip a request read from the clip file, decoded and placed in the clip cache
// (then the cache is emptied so the next request reads again), against decoding the same compressed
// bytes alone. Reports clips a second and the ratio between the two.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "anim/SKALib.h"
#include "anim/Skeleton.h"
#include "bench/RatioReporter.h"
#include "character/Character.h"
#include "core/GCN_Mem_Alloc.h"
#include "core/LLQuibFileIO.h"
#include "core/MemManager.h"
#include "core/REF.h"
#include "core/UStream.h"
#include "core/threads.h"
#include "platform/dvd/DVD.h"
#include "platform/os/OS.h"
#include "tools/writers/AnimLibraryWriter.h"

namespace fs = std::filesystem;

namespace {

struct Setup {
    TSKALibrary* base = nullptr;
    std::vector<uint8_t> packed;  // the swing clip as the clip file stores it
    std::vector<char> out;
    fs::path root;
    Setup() {
        OSInit();
        THREAD_init();
        Mem_InitOnce();
        MemManager_InitAllMemory();
        Character_MakeAnimPools();
        root = fs::temp_directory_path() / ("korvo_bench_anim_" + std::to_string(getpid()));
        fs::create_directories(root / "Data/StmFiles");
        const auto clips = animlib::GolferClipImages();
        const animlib::ClipFile f = animlib::WriteClipFile(clips);
        std::ofstream(root / "Data/StmFiles/malesac.sas", std::ios::binary)
            .write(reinterpret_cast<const char*>(f.bytes.data()), std::streamsize(f.bytes.size()));
        for (const auto& r : f.index)
            if (r.name == "swing") packed.assign(f.bytes.begin() + r.offset, f.bytes.begin() + r.offset + r.storedSize);
        out.resize(kSKAMaxClipSize);
        DVDHostSetRoot(root.c_str());
        File_InitOnce();
        SKALIB_InitModuleTables();
        SKALibAnimationManager* m = SKALibMgr();
        SKALIB_Init_Hole();
        SAC_vStreamHeaderCallback(Chunk("SASH", animlib::WriteSASH(f.index)));
        animlib::Library lib;
        lib.lists = {{-1, 0, 0, 0, {"swing"}}};
        SKALib_vStreamCallback(Chunk("SAL ", animlib::WriteSAL(lib)));
        base = m->patchLists[0].base;
        SKALIB_MakeStreamBuffers(m);
        m->MakeRegion();
        m->LayOutCache();
    }
    ~Setup() { fs::remove_all(root); }
    static TStreamData* Chunk(const char (&id)[5], const std::vector<uint8_t>& data) {
        auto* block = static_cast<uint8_t*>(Anim_Alloc(uint32_t(64 + data.size())));
        auto* r = reinterpret_cast<TStreamData*>(block);
        std::memset(r, 0, sizeof *r);
        r->data = block + 64;
        r->chunkId = FourCC(id);
        r->dataSize = uint32_t(data.size());
        std::memcpy(block + 64, data.data(), data.size());
        return r;
    }
};

Setup& TheSetup() {
    static Setup s;
    return s;
}

void BM_StreamClip(benchmark::State& state) {
    Setup& s = TheSetup();
    SKALibAnimationManager* m = SKALibMgr();
    for (auto _ : state) {
        TSkeletonAnimation* c =
            m->StreamSingleAnimFromSac("swing", s.base, 0, nullptr, 0.0f, false, nullptr, nullptr, nullptr);
        if (!c) {
            state.SkipWithError("the clip did not stream");
            break;
        }
        m->ClearStreamedSkaCache(0);
        s.base->records.get()[0].flags &= static_cast<uint16_t>(~kSKARecResident);
    }
    state.counters["clips_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StreamClip);

void BM_DecodeOnly(benchmark::State& state) {
    Setup& s = TheSetup();
    for (auto _ : state)
        benchmark::DoNotOptimize(REF_decode(s.out.data(), int(s.out.size()), s.packed.data(), int(s.packed.size()), nullptr));
    state.counters["clips_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeOnly);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter("clips_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double streamed = reporter.rate("BM_StreamClip"), decoded = reporter.rate("BM_DecodeOnly");
    if (streamed > 0.0 && decoded > 0.0)
        std::printf("clips a second: streamed %.0f, decoded alone %.0f: ratio %.3f\n", streamed, decoded,
                    streamed / decoded);
    benchmark::Shutdown();
    return 0;
}
