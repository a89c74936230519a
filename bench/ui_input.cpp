// The listener stack's per-frame input update (the pointer cursor, then the button events) with 15
// listeners that all pass every event on and four controllers holding a direction and pointing at the
// screen: the time of one update, printed as a share of the 20 ms frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "core/GCN_Mem_Alloc.h"
#include "core/GLOBALS.h"
#include "core/Input.h"
#include "core/MemManager.h"
#include "core/threads.h"
#include "graphics/LLDisp_Gc.h"
#include "graphics/TextureGroupManager.h"
#include "platform/host/Clock.h"
#include "platform/host/InputScript.h"
#include "platform/host/InputSource.h"
#include "platform/os/OS.h"
#include "ui/ZifControllerListener.h"
#include "uiruntime/ZIF.h"

namespace {

class PassOn : public ZifControllerListener {
public:
    int32_t HandleInput(int32_t) override { return 1; }
    int32_t HandleMouseInput(float, float) override { return 1; }
};

double gMeanSeconds = 0.0;

void BM_ZifUpdateController(benchmark::State& state) {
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
    InputScript script;
    for (int c = 1; c < 4; ++c) script.Connect(1, c);
    for (int c = 0; c < 4; ++c) {
        InputState s;
        s.buttons = c % 2 == 0 ? 0x0004 : 0x0008;  // a direction held on every controller
        s.pointerX = 0.1f * static_cast<float>(c);
        s.pointerY = 0.0f;
        s.pointerValidity = 2;
        script.Sample(Clock_RetraceCount() + 1, c, s);
    }
    InputSource_Set(&script);
    Input_iInitModule();
    std::vector<std::unique_ptr<PassOn>> listeners;
    for (int i = 0; i < ZifControllerListener::kStackSlots; ++i) {
        listeners.push_back(std::make_unique<PassOn>());
        listeners.back()->EnableInput();
        listeners.back()->ControllerListen();
    }
    ZifControllerListener::ResetInputState();
    for (auto _ : state) {
        state.PauseTiming();
        Clock_WaitForRetrace();
        ++gDisplayFrameCounter;
        Input_vUpdate();
        state.ResumeTiming();
        ZifControllerListener::ZifUpdateController();
    }
    ZifControllerListener::ClearStack();
    InputSource_Set(nullptr);
}
BENCHMARK(BM_ZifUpdateController)->Iterations(2000);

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
        std::printf("listener update: %.1f us a frame, %.3f%% of the 20 ms frame\n", gMeanSeconds * 1e6,
                    gMeanSeconds / 0.020 * 100.0);
    benchmark::Shutdown();
    return 0;
}
