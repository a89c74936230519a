// The pointer over an on-screen keyboard: a grid of 84 key clips (12 columns, 7 rows) held by a menu
// cursor in nearest mode, the key under a pointer that sweeps the grid found every frame (each key's
// position summed over its parent clips), plus one pass of the active key's scaling: the time of one
// frame, printed as a share of the 20 ms frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/GCN_Mem_Alloc.h"
#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/MemManager.h"
#include "core/threads.h"
#include "graphics/TextureGroupManager.h"
#include "platform/os/OS.h"
#include "tools/writers/ZfxCompiler.h"
#include "ui/UIExternArray.h"
#include "ui/UIExternIterator.h"
#include "uiruntime/LoadZFX.h"
#include "uiruntime/ZIF.h"
#include "uiruntime/ZifAPI.h"

namespace {

constexpr int kColumns = 12;
constexpr int kRows = 7;
constexpr int kKeys = kColumns * kRows;

double gMeanSeconds = 0.0;

std::string KeyboardMovie() {
    std::string keys;
    for (int k = 0; k < kKeys; ++k)
        keys += "    place " + std::to_string(k + 1) + " 2 name \"k" + std::to_string(k) + "\" at " +
                std::to_string(40 + 36 * (k % kColumns)) + " " + std::to_string(120 + 40 * (k / kColumns)) +
                "\n";
    return "movie \"keys\"\nperiod 20\nshape 1 rect 0 0 30 30\n"
           "sprite 2\n  frame\n    place 1 1\n    actions\n      stop\n    end\nend\n"
           "sprite 3\n  frame\n" +
           keys +
           "    actions\n      stop\n    end\nend\n"
           "sprite 4\n  frame\n    place 1 3 name \"keys\" at 4 6\n    actions\n      stop\n    end\nend\n"
           "root\n  frame\n    place 1 4 name \"kb\" at 10 20\n    actions\n      stop\n    end\nend\n";
}

void Start() {
    OSInit();
    THREAD_init();
    Mem_InitOnce();
    MemManager_InitAllMemory();
    gg.mode = 3;
    TG_vInitModule();
    ZIF_vInitModule();
    std::vector<uint8_t> bytes;
    std::string error;
    if (!zfxw::CompileMovie(KeyboardMovie(), "keys.zfx", bytes, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::abort();
    }
    auto* block = new (QV::golf) uint8_t[bytes.size()];
    std::memcpy(block, bytes.data(), bytes.size());
    int32_t slot = -1;
    if (!LoadZFXFromBinary(block, static_cast<int32_t>(bytes.size()), slot, true)) std::abort();
    ZifUpdate(20);
}

void BM_KeyboardPointerFrame(benchmark::State& state) {
    static bool started = (Start(), true);
    (void)started;
    TExternArray<UiMenuItemDefaultDst> items;
    items.vSetNbrElems(kKeys);
    for (int32_t i = 0; i < kKeys; ++i) items.data[i] = {"ia", i, "", "", 0};
    UIExternScrollMenuIterator cursor;
    cursor.mItems = &items;
    cursor.mColumns = kColumns;
    cursor.mVisibleRows = kRows;
    cursor.mGridMode = 1;
    cursor.mClipPrefix = "kb.keys.k";
    cursor.mScale = 1.3f;
    cursor.ListReset();
    cursor.mDisplayedFirst = 0;
    cursor.mDisplayedLast = kRows - 1;
    int32_t frame = 0;
    int32_t found = 0;
    for (auto _ : state) {
        ++frame;
        const float x = 30.0f + static_cast<float>((frame * 7) % 440);
        const float y = 110.0f + static_cast<float>((frame * 3) % 290);
        const int32_t key = cursor.GetItemFromCursorPosition(x, y, 1, 15.0f, 15.0f);
        if (key >= 0) {
            cursor.mActiveIndex = key;
            ++found;
        }
        cursor.UpdateActiveItemScaling();
    }
    if (found == 0) state.SkipWithError("the pointer never found a key");
    benchmark::DoNotOptimize(found);
    cursor.Close();
    items.vFlush();
}
BENCHMARK(BM_KeyboardPointerFrame)->Iterations(2000);

class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.iterations > 0) gMeanSeconds = r.GetAdjustedRealTime() * 1e-9;
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (gMeanSeconds > 0)
        std::printf("keyboard pointer frame: %.1f us a frame, %.3f%% of the 20 ms frame\n",
                    gMeanSeconds * 1e6, gMeanSeconds / 0.020 * 100.0);
    benchmark::Shutdown();
    return 0;
}
