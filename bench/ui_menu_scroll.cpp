// One frame of a scrolling menu: a pull pass over a 9-row window of a 1,000-item list (as the movie
// reads "mn" until it answers 0) and the cursor's scroll step with its clip placement and fades, the
// window moving on by one row every frame: the time of one frame, printed as a share of the 20 ms frame.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "core/GCN_Mem_Alloc.h"
#include "core/GLOBALS.h"
#include "core/MemManager.h"
#include "core/threads.h"
#include "graphics/TextureGroupManager.h"
#include "platform/os/OS.h"
#include "ui/UIExternArray.h"
#include "ui/UIExternIterator.h"
#include "uiruntime/ZIF.h"

namespace {

double gMeanSeconds = 0.0;

void BM_MenuScrollFrame(benchmark::State& state) {
    static bool started = [] {
        OSInit();
        THREAD_init();
        Mem_InitOnce();
        MemManager_InitAllMemory();
        gg.mode = 3;
        TG_vInitModule();
        ZIF_vInitModule();
        return true;
    }();
    (void)started;
    TExternArray<UiMenuItemDefaultDst> items;
    items.vSetNbrElems(1000);
    for (int32_t i = 0; i < 1000; ++i) items.data[i] = {"ia", i, "item", "", 0};
    UIExternScrollMenuIterator cursor;
    cursor.mItems = &items;
    cursor.mVisibleRows = 9;
    cursor.mTop = 100.0f;
    cursor.mSpacing = 30.0f;
    cursor.mGridMode = 0;
    cursor.mUpdateMode = 1;
    cursor.mClipPrefix = "iVMenu.menu.m";
    cursor.mPositionProperty = "_y";
    cursor.mItemFunction = "UpdateMenuItem";
    cursor.mTarget = "iVMenu";
    cursor.WindowToFirstRow(0);
    cursor.mCurrentPosition = cursor.mTargetPosition;
    cursor.ActivateItem(0, 1);
    int32_t frame = 0;
    for (auto _ : state) {
        cursor.WindowToFirstRow(++frame % 990);
        cursor.StartUpdate();
        do cursor.UpdateNextElement();
        while (cursor.mMoreItems != 0);
        cursor.ScrollMenu();
    }
    benchmark::DoNotOptimize(cursor.mCurrentPosition);
    items.vFlush();
}
BENCHMARK(BM_MenuScrollFrame)->Iterations(2000);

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
        std::printf("menu scroll frame: %.1f us a frame, %.3f%% of the 20 ms frame\n", gMeanSeconds * 1e6,
                    gMeanSeconds / 0.020 * 100.0);
    benchmark::Shutdown();
    return 0;
}
