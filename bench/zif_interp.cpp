// The UI runtime's action interpreter: a script function that loops 100 times over arithmetic, member
// access, a call of a small script function and string concatenation, called from the host entry point;
// printed as actions per second and as the share of the host's 20 ms update that one call takes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "core/GCN_Mem_Alloc.h"
#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/MemManager.h"
#include "core/threads.h"
#include "graphics/TextureGroupManager.h"
#include "platform/os/OS.h"
#include "tools/writers/ZfxCompiler.h"
#include "uiruntime/LoadZFX.h"
#include "uiruntime/ZIF.h"
#include "uiruntime/ZifAPI.h"

namespace {

// The script's own loop limit, the literal 100 in kSource, must equal this. The constructor's
// length check and the action count both rest on it.
constexpr int kIterations = 100;
// Actions run per loop iteration (the called function's body included), and around the loop.
constexpr int kActionsPerIteration = 32;
// Four actions define i and s and three return s. Inside the loop 26 belong to work and 6 to sq,
// with a push counted once however many values it takes. One call is therefore 100 * 32 + 7 =
// 3,207 actions.
constexpr int kActionsAround = 7;
constexpr int kActionsPerCall = kIterations * kActionsPerIteration + kActionsAround;

// Each pass calls sq with i * 2 + 3 (13 when i is 5), drops the result and appends one "a" to s,
// so work returns 100 characters. An edit here must be matched in the action counts above.
const char* const kSource = R"(
root
  frame
    actions
      push "o" "k" 2 1
      initobject
      setvariable
      function sq x
        push "x"
        getvariable
        push "x"
        getvariable
        multiply
        return
      end
      function work
        push "i" 0
        definelocal
        push "s" ""
        definelocal
      loop:
        push "o"
        getvariable
        push "k"
        getmember
        push "i"
        getvariable
        multiply
        push 3
        add2
        push 1 "sq"
        callfunction
        pop
        push "s" "s"
        getvariable
        push "a"
        stringadd
        setvariable
        push "i" "i"
        getvariable
        increment
        setvariable
        push "i"
        getvariable
        push 100
        less2
        if loop
        push "s"
        getvariable
        return
      end
    end
end
)";

struct Runtime {
    uint8_t* block = nullptr;
    Runtime() {
        OSInit();
        THREAD_init();
        Mem_InitOnce();
        MemManager_InitAllMemory();
        gg.mode = 3;
        TG_vInitModule();
        ZIF_vInitModule();
        std::vector<uint8_t> bytes;
        std::string error;
        if (!zfxw::CompileMovie(kSource, "bench.zfx", bytes, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::abort();
        }
        block = new (QV::golf) uint8_t[bytes.size()];
        std::memcpy(block, bytes.data(), bytes.size());
        int32_t slot = -1;
        if (!LoadZFXFromBinary(block, static_cast<int32_t>(bytes.size()), slot, true)) std::abort();
        // work and sq exist only once the root frame's actions have run, so an update comes before
        // the first call.
        ZifUpdate(20);
        char result[256];
        ZifCallFunction("work", result, nullptr, 0);
        // The string's length shows that the loop ran to its end. With a script that stopped
        // early, the fixed action count would give a false rate.
        if (std::strlen(result) != kIterations) std::abort();
    }
};

void BM_ZifScriptCall(benchmark::State& state) {
    // The library may enter this function several times with growing iteration counts. The static
    // keeps the set-up to one run, ahead of the timed loop.
    static Runtime runtime;
    char result[256];
    for (auto _ : state) {
        ZifCallFunction("work", result, nullptr, 0);
        benchmark::DoNotOptimize(result[0]);
    }
    // Each iteration is one call, so the counter is calls times 3,207 over the elapsed time.
    state.counters["actions_per_second"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kActionsPerCall, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ZifScriptCall)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter("actions_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // At 32.07 million actions a second, one call takes 0.100 ms, or 0.5% of the update.
    const double rate = reporter.rate("BM_ZifScriptCall");
    if (rate > 0)
        std::printf("%.2f million actions per second; one call of %d actions takes %.3f ms, %.1f%% of the 20 ms "
                    "update\n",
                    rate / 1e6, kActionsPerCall, 1e3 * kActionsPerCall / rate, 100.0 * kActionsPerCall / rate / 0.020);
    benchmark::Shutdown();
    return 0;
}
