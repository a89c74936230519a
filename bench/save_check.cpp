// The save files' check word against zlib's crc32 over the same 256 KiB image, and a full summary scan
// of a complete save set (every profile and replay file read and checked through the storage layer)
// against plain read(2) calls of the same files, in the same run; the ratios are printed at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/GCN_Mem_Alloc.h"
#include "core/MemManager.h"
#include "platform/nand/NAND.h"
#include "platform/os/OS.h"
#include "savegame/MemCard.h"
#include "savegame/MemCardActions.h"
#include "savegame/SavedGameTask.h"
#include "tools/writers/SaveWriter.h"

namespace {

namespace fs = std::filesystem;
// Compares the save code with plain equivalents: its check word with zlib's crc32, and its summary
// scan with bare file reads. Setup fills a temporary folder with a save set and starts the storage
// layer on it, and S() holds the one instance. Four small functions each do one unit of work, and
// both the registered benchmarks and the closing BestSeconds runs in main call them. main calls
// S() first, so the set-up stays out of the timings.
constexpr uint32_t kImage = 256 * 1024;

// Handed to the save code as its wait pump; yielding gives other threads a chance to run while it
// waits.
void Pump(bool) { std::this_thread::yield(); }

// Owns the temporary folder, whose name carries the process id so that two runs at once do not
// share it.
struct Setup {
    fs::path root;
    std::vector<uint8_t> image;
    std::vector<std::string> files;
    Setup() {
        root = fs::temp_directory_path() / ("korvo_bench_save_" + std::to_string(getpid()));
        fs::create_directories(root);
        image.resize(kImage);
        // The second term shifts the pattern every 512 bytes, so it does not simply repeat every
        // 256: byte 0 is 0, while byte 512 is 15872 + 1, whose low byte is 1.
        for (uint32_t i = 0; i < kImage; ++i) image[i] = static_cast<uint8_t>(i * 31 + (i >> 9));
        OSInit();
        Mem_InitOnce();
        MemManager_InitAllMemory();
        // The storage root is set before the MC_ calls, so that they work in the temporary folder.
        NANDHostSetRoot(root.c_str());
        MC_OpenONCE();
        MC_SetWaitPump(Pump);
        MC_Init();
        // A complete set, as the game writes it.
        auto put = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
            // The stream is a temporary, so it is closed at the end of this statement and the file
            // is fully written before the next one.
            std::ofstream(root / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            files.push_back(name);
        };
        put("Korvo08", savew::WriteSettings({0x6, {}, 0}));
        put("banner.bin", std::vector<uint8_t>(kMCBannerSize, 0));
        for (int n = 1; n <= 4; ++n)
            put(std::string("User").append(std::to_string(n)),
                savew::WriteProfile({n, std::string("P").append(std::to_string(n))}));
        // The first argument is a single bit that moves up with each replay, from 0x80 for Replay1
        // to 0x800 for Replay5.
        for (int n = 1; n <= 5; ++n)
            put(std::string("Replay").append(std::to_string(n)), savew::WriteReplay(0x80u << (n - 1), 7));
    }
    ~Setup() { fs::remove_all(root); }
};

Setup& S() {
    static Setup s;
    return s;
}

uint32_t CheckWordOnce() { return MC_CheckSum(S().image.data(), kImage); }
uint32_t ZlibOnce() { return static_cast<uint32_t>(crc32(0L, S().image.data(), kImage)); }

uint32_t SummaryOnce() {
    // The summaries run inside a save action, on its record.
    static MemCardMgr record;
    // The record is installed on the first call, if none is set, and stays in place for later
    // ones.
    if (gMemCardMgr == nullptr) {
        MemCardMgr_Reset(&record, "bench");
        gMemCardMgr = &record;
    }
    // Starts from a blank card state so that the masks returned come from this scan and not from
    // an earlier one.
    card = MC_CardState{};
    MC_RefreshMCUserInfo(0, 0);
    MC_RefreshMCReplayInfo(0, 0);
    // The shift binds before the OR, so replay bits start at bit 4: masks of 0xF and 0x1F would
    // give 0x1FF.
    return card.userMask | card.replayMask << 4;
}

// Allocated once, outside the timed work, and large enough to take up to 256 KiB per read.
std::vector<uint8_t> gReadBuffer(0x40000);
uint32_t PlainReadsOnce() {
    uint32_t total = 0;
    for (const std::string& name : S().files) {
        // Settings and banner are passed over, since the scan being compared covers profiles and
        // replays.
        if (name.rfind("User", 0) != 0 && name.rfind("Replay", 0) != 0) continue;
        int fd = open((S().root / name).c_str(), O_RDONLY);
        for (;;) {
            ssize_t n = read(fd, gReadBuffer.data(), gReadBuffer.size());
            // Zero marks the end of the file and a negative value an error; both end this file's
            // loop.
            if (n <= 0) break;
            total += static_cast<uint32_t>(n);
        }
        close(fd);
    }
    return total;
}

void BM_CheckWord(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(CheckWordOnce());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kImage);
}
BENCHMARK(BM_CheckWord);

void BM_ZlibCrc32(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ZlibOnce());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kImage);
}
BENCHMARK(BM_ZlibCrc32);

void BM_SummaryScan(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(SummaryOnce());
}
// Wall-clock time includes waiting for files and other threads, which processor time would miss.
BENCHMARK(BM_SummaryScan)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainReads(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(PlainReadsOnce());
}
BENCHMARK(BM_PlainReads)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps the shortest of the runs, the one least disturbed by other activity on the machine. With
// no runs it returns the starting value of 1e9.
template <typename F>
double BestSeconds(F f, int runs) {
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(f());
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        best = s < best ? s : best;
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    S();
    benchmark::RunSpecifiedBenchmarks();
    // These are measured apart from the registered benchmarks, so the ratios are printed even when
    // a filter leaves those out.
    const double check = BestSeconds(CheckWordOnce, 50), zlib = BestSeconds(ZlibOnce, 50);
    // Bytes over seconds over 1e6: 262,144 bytes in 0.0001 s is about 2,621 MB/s. The ratio
    // divides times, so above 1 the check word is the slower one.
    std::printf("check word %.0f MB/s, zlib crc32 %.0f MB/s, ratio %.2f\n", kImage / check / 1e6, kImage / zlib / 1e6,
                check / zlib);
    const double scan = BestSeconds(SummaryOnce, 5), plain = BestSeconds(PlainReadsOnce, 5);
    std::printf("summary scan %.2f ms, plain reads %.2f ms, ratio %.2f\n", scan * 1e3, plain * 1e3, scan / plain);
    benchmark::Shutdown();
    return 0;
}
