// A profile save through the storage's save set (staged, journalled, committed at once) against the same
// save written file by file without it, in the same run; the ratio is printed at the end.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "core/GCN_Mem_Alloc.h"
#include "core/MemManager.h"
#include "core/threads.h"
#include "platform/nand/NAND.h"
#include "platform/os/OS.h"
#include "savegame/MemCard.h"
#include "savegame/MemCardActions.h"
#include "savegame/SavedGameTask.h"

namespace {

namespace fs = std::filesystem;

// Measures what wrapping a profile save in a storage set costs. Setup starts the engine and
// storage on a temporary folder, fills one user slot and saves it once, so that later saves
// replace existing files. PlainSaveOnce does the bare save, and SetSaveOnce puts the same call
// between begin and commit. main builds the shared Setup before anything is timed, then prints the
// ratio from its own best-of-five runs.
void Pump(bool) { std::this_thread::yield(); }

// Lives as a static inside S(), so the record that gMemCardMgr points to lasts until the program
// exits, when the destructor also removes the folder.
struct Setup {
    fs::path root;
    MemCardMgr record;
    Setup() {
        root = fs::temp_directory_path() / ("korvo_bench_saveset_" + std::to_string(getpid()));
        fs::create_directories(root);
        OSInit();
        THREAD_init();
        Mem_InitOnce();
        MemManager_InitAllMemory();
        USERMgr()->OpenOnce();
        // The storage root must point at the temporary folder before the MC_ calls use it.
        NANDHostSetRoot(root.c_str());
        MC_OpenONCE();
        MC_SetWaitPump(Pump);
        MC_Init();
        MemCardMgr_Reset(&record, "bench");
        gMemCardMgr = &record;
        UserInfo* u = USERMgr()->GetUserInfoSlot(0, 0);
        u->SetUserName("Bench");
        // The slot is marked valid and present before the card is mounted and the first save runs.
        u->mValid = u->mPresent = 1;
        MC_MountCard(0, 0);
        MC_ArgsSaveT args{0, 0, 0, 0, 0, -1, 0};
        MC_SaveUser(&args);  // the set is laid once; every measured save replaces the profile
    }
    ~Setup() { fs::remove_all(root); }
};

Setup& S() {
    static Setup s;
    return s;
}

int32_t PlainSaveOnce() {
    MC_ArgsSaveT args{0, 0, 0, 0, 0, -1, 0};
    return MC_SaveUser(&args);
}

// Each begun set is closed on both paths: committed after a good save, aborted after a failed one.
// The result is the commit's own code, or the save's code when that failed.
int32_t SetSaveOnce() {
    NANDHostBeginSet();
    const int32_t r = PlainSaveOnce();
    if (r == MC_RESULT_OK) return NANDHostCommitSet();
    NANDHostAbortSet();
    return r;
}

void BM_ProfileSaveInASet(benchmark::State& state) {
    S();
    for (auto _ : state) benchmark::DoNotOptimize(SetSaveOnce());
}
BENCHMARK(BM_ProfileSaveInASet)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ProfileSavePlain(benchmark::State& state) {
    S();
    for (auto _ : state) benchmark::DoNotOptimize(PlainSaveOnce());
}
BENCHMARK(BM_ProfileSavePlain)->Unit(benchmark::kMillisecond)->UseRealTime();

// Returns the fastest run, which keeps one slow disk access from deciding the ratio.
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
    const double set = BestSeconds(SetSaveOnce, 5), plain = BestSeconds(PlainSaveOnce, 5);
    // Set time over plain time, so 6 ms against 4 ms prints 1.50, meaning the set adds half again.
    std::printf("profile save in a set %.2f ms, without %.2f ms, ratio %.2f\n", set * 1e3, plain * 1e3, set / plain);
    benchmark::Shutdown();
    return 0;
}
