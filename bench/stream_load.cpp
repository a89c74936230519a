// Loading a 100 MB data-stream file through the whole loader (disc reads, container walk, assembly,
// dispatch), per piece kind, against the plain work on the same payloads in the same run: zlib's own
// inflate for 'Zdat' (and zlib alone on the file's own 'Zdat' pieces, which shows what the piece format
// costs apart from the loader); for plain pieces, reading the same file with `read` and copying it once; for 'Rdat'
// a memcpy that stays in the cache (an upper bound, not a goal). The files are written at start-up into a
// temporary folder that becomes the disc root. Every run is timed in real time: the loader's work is
// spread over the main thread, the file system's worker and the drive.
//
// On a machine busy with other work, run it with `--benchmark_repetitions=N
// --benchmark_enable_random_interleaving=true`: the repetitions of the loads and their references then
// alternate, and the ratios after the table are taken from the medians.
#include <benchmark/benchmark.h>

#include "bench/RatioReporter.h"
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/GCN_Mem_Alloc.h"
#include "core/GolfAllocator.h"
#include "core/LLQuibFileIO.h"
#include "core/MemManager.h"
#include "core/Resources.h"
#include "core/UStream.h"
#include "core/threads.h"
#include "platform/dvd/DVD.h"
#include "platform/os/OS.h"
#include "tools/writers/GcbWriter.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kChunkSize = 256 * 1024;
constexpr uint32_t kChunks = 400;  // 100 MiB of client data per file
constexpr uint64_t kPayload = uint64_t{kChunkSize} * kChunks;

// Data that compresses about as well as game assets: runs, repeats and noise.
std::vector<uint8_t> Payload(uint32_t seed) {
    std::vector<uint8_t> v(kChunkSize);
    uint32_t x = seed * 2654435761u + 1;
    for (uint32_t i = 0; i < kChunkSize; ++i) {
        x = x * 1103515245u + 12345u;
        v[i] = (i & 64) ? static_cast<uint8_t>(i >> 5) : static_cast<uint8_t>(x >> 24);
    }
    return v;
}

fs::path gRoot;
std::vector<uint8_t> gData[4];  // the payloads cycled through the chunks
std::vector<uint8_t> gDeflated[4];
// The same payloads as the loader's file carries them: one zlib stream per chunk, deflated at level 9 in
// pieces of the writer's default size, a sync flush after each but the last.
std::vector<std::vector<uint8_t>> gPieces[4];

std::vector<std::vector<uint8_t>> DeflatePieces(const std::vector<uint8_t>& data) {
    std::vector<std::vector<uint8_t>> pieces;
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
    for (size_t off = 0; off < data.size(); off += gcb::kDefaultPieceSize) {
        const size_t n = std::min<size_t>(gcb::kDefaultPieceSize, data.size() - off);
        const bool last = off + n == data.size();
        std::vector<uint8_t> out(deflateBound(&z, static_cast<uLong>(n)) + 64);
        z.next_in = const_cast<Bytef*>(data.data() + off);
        z.avail_in = static_cast<uInt>(n);
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
        out.resize(out.size() - z.avail_out);
        pieces.push_back(std::move(out));
    }
    deflateEnd(&z);
    return pieces;
}
uint64_t gLoaded = 0;

void Consume(TStreamData* record, uint32_t delivered) {
    gLoaded += delivered;
    gGolfAllocator.Free(record, 0);
}

void SetUpOnce() {
    static bool done = [] {
        OSInit();
        THREAD_init();
        Mem_InitOnce();
        MemManager_InitAllMemory();
        gRoot = fs::temp_directory_path() / ("korvo_bench_load_" + std::to_string(getpid()));
        fs::create_directories(gRoot);
        for (uint32_t i = 0; i < 4; ++i) {
            gData[i] = Payload(i);
            uLongf n = compressBound(kChunkSize);
            gDeflated[i].resize(n);
            compress2(gDeflated[i].data(), &n, gData[i].data(), kChunkSize, 6);
            gDeflated[i].resize(n);
            gPieces[i] = DeflatePieces(gData[i]);
        }
        const std::pair<const char*, gcb::Encoding> kinds[] = {
            {"plain.gcb", gcb::Encoding::Plain}, {"rdat.gcb", gcb::Encoding::Rdat}, {"zdat.gcb", gcb::Encoding::Zdat}};
        for (const auto& [name, encoding] : kinds) {
            gcb::GcbWriter w;
            for (uint32_t c = 0; c < kChunks; ++c) {
                gcb::ClientChunk chunk;
                chunk.id = 0x62656E63;  // 'benc'
                chunk.subId = c;
                chunk.data = gData[c % 4];
                chunk.encoding = encoding;
                w.AddChunk(std::move(chunk));
            }
            std::vector<uint8_t> file;
            std::string error;
            if (!w.Write(&file, &error)) std::fprintf(stderr, "bench: %s\n", error.c_str());
            std::ofstream(gRoot / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        }
        DVDHostSetRoot(gRoot.c_str());
        File_InitOnce();
        Stream_InitOnce();
        std::atexit([] { fs::remove_all(gRoot); });
        return true;
    }();
    (void)done;
}

void Load(benchmark::State& state, const char* name) {
    SetUpOnce();
    for (auto _ : state) {
        gLoaded = 0;
        Stream_InitModule();
        Resources_InitModule();
        Stream_SetCatchAllClient(&Consume);
        const int32_t index = Stream_OpenStreamFile(name);
        while (Stream_Progress()) {
        }
        Stream_CloseStreamFile(index);
        Stream_SetCatchAllClient(nullptr);
        Stream_CloseModule();
        Resources_CloseModule();
        if (gLoaded != kPayload) state.SkipWithError("the file did not load whole");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPayload));
}

void BM_Load_Zdat(benchmark::State& state) { Load(state, "zdat.gcb"); }
void BM_Load_Rdat(benchmark::State& state) { Load(state, "rdat.gcb"); }
void BM_Load_Plain(benchmark::State& state) { Load(state, "plain.gcb"); }

void BM_Zlib_Inflate(benchmark::State& state) {
    SetUpOnce();
    std::vector<uint8_t> out(kChunkSize);
    for (auto _ : state) {
        for (uint32_t c = 0; c < kChunks; ++c) {
            uLongf n = kChunkSize;
            uncompress(out.data(), &n, gDeflated[c % 4].data(), static_cast<uLong>(gDeflated[c % 4].size()));
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPayload));
}

// zlib alone on the loader's own input: each chunk's stream inflated piece by piece, as the loader calls
// it, with no file, no container and no hand-over between threads.
void BM_Zlib_InflatePieces(benchmark::State& state) {
    SetUpOnce();
    std::vector<uint8_t> out(kChunkSize);
    z_stream z{};
    inflateInit(&z);
    for (auto _ : state) {
        for (uint32_t c = 0; c < kChunks; ++c) {
            inflateReset(&z);
            z.next_out = out.data();
            z.avail_out = kChunkSize;
            for (const std::vector<uint8_t>& piece : gPieces[c % 4]) {
                z.next_in = const_cast<Bytef*>(piece.data());
                z.avail_in = static_cast<uInt>(piece.size());
                inflate(&z, Z_SYNC_FLUSH);
            }
            benchmark::DoNotOptimize(out.data());
        }
    }
    inflateEnd(&z);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPayload));
}

void BM_Memcpy(benchmark::State& state) {
    SetUpOnce();
    std::vector<uint8_t> out(kChunkSize);
    for (auto _ : state) {
        for (uint32_t c = 0; c < kChunks; ++c) {
            std::memcpy(out.data(), gData[c % 4].data(), kChunkSize);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPayload));
}

// The fair reference of plain loading: the same file read with `read` into a buffer and copied once into
// a destination, both as large as the file, so that neither stays in the processor's caches (the memcpy
// above runs in the cache and says nothing about loading). Both blocks are touched once beforehand, as
// the loader's buffers and arenas are.
void BM_ReadCopy(benchmark::State& state) {
    SetUpOnce();
    const fs::path path = gRoot / "plain.gcb";
    const size_t size = static_cast<size_t>(fs::file_size(path));
    std::vector<uint8_t> buffer(size, 1), destination(size, 2);
    for (auto _ : state) {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        size_t got = 0;
        while (got < size) {
            const ssize_t n = read(fd, buffer.data() + got, size - got);
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        close(fd);
        if (got != size) state.SkipWithError("the file did not read whole");
        std::memcpy(destination.data(), buffer.data(), size);
        benchmark::DoNotOptimize(destination.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPayload));
}

BENCHMARK(BM_Load_Zdat)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Zlib_Inflate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Zlib_InflatePieces)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Load_Rdat)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Load_Plain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();


}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Every run is timed in real time (the loader works on several threads), so the names carry the suffix;
    // with repetitions the median stands for the run.
    auto find = [](const std::map<std::string, double>& m, const char* name) {
        auto it = m.find(std::string(name) + "/real_time_median");
        return it != m.end() ? it : m.find(std::string(name) + "/real_time");
    };
    auto ratio = [&](const char* ours, const char* ref, const char* what) {
        auto a = find(reporter.rates, ours);
        auto b = find(reporter.rates, ref);
        if (a == reporter.rates.end() || b == reporter.rates.end() || b->second <= 0) return;
        std::printf("%-44s %8.1f MB/s vs %8.1f MB/s  ratio %.2f\n", what, a->second / 1e6, b->second / 1e6,
                    a->second / b->second);
    };
    std::printf("\n");
    ratio("BM_Load_Zdat", "BM_Zlib_Inflate", "loading Zdat chunks vs zlib inflate");
    ratio("BM_Load_Zdat", "BM_Zlib_InflatePieces", "loading Zdat chunks vs zlib on the same pieces");
    ratio("BM_Load_Plain", "BM_ReadCopy", "loading plain chunks vs read and copy");
    ratio("BM_Load_Rdat", "BM_Memcpy", "loading Rdat chunks vs memcpy in the cache");
    // On a machine busy with other work the wall times swing with the scheduler, so the processor time of
    // the loading thread (the parser and inflater; the reading threads are not counted) is shown as well.
    auto cpu = [&](const char* ours, const char* ref, const char* what) {
        auto a = find(reporter.cpuTimes, ours);
        auto b = find(reporter.cpuTimes, ref);
        if (a == reporter.cpuTimes.end() || b == reporter.cpuTimes.end() || a->second <= 0) return;
        std::printf("%-44s %8.1f ms    vs %8.1f ms    ratio %.2f\n", what, a->second * 1e3, b->second * 1e3,
                    b->second / a->second);
    };
    cpu("BM_Load_Zdat", "BM_Zlib_Inflate", "loading thread's processor time vs zlib's");
    cpu("BM_Load_Zdat", "BM_Zlib_InflatePieces", "the same vs zlib's on the same pieces");
    benchmark::Shutdown();
    return 0;
}
