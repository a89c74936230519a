// The tour season's advances, as shares of one 20 ms field: a whole season simulated and advanced in
// one call (what the calendar's season advance does when the player skips to the next season), and a
// skip across ten events (what choosing a later day on the calendar does).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchSetup.h"
#include "bench/RatioReporter.h"
#include "career/GameModeDriverVKATour.h"
#include "career/SeasonInfo.h"
#include "career/UserManager.h"
#include "career/VkaTourSim.h"
#include "core/GolfAllocator.h"
#include "core/Misc.h"
#include "core/UStream.h"
#include "game/CourseTable.h"
#include "game/GameManager.h"
#include "platform/base/FourCC.h"
#include "tools/writers/TourDataWriter.h"

namespace {

constexpr int kEvents = 24;  // events 1-24 of level 2, a week apart

SeasonInfo* SetUp() {
    static SeasonInfo* season = [] {
        bench::QuietDiagnostics();
        bench::CoreSetUp();
        USERMgr()->OpenOnce();
        VKATourSimulation_OpenONCE();
        bench::LoadCourse();
        GameMgr()->GetGameData()->SetCurrentCourse(0);

        tour::TourData d = bench::Tour(150, 156);
        d.events.resize(61);
        for (int e = 1; e <= kEvents; ++e) {
            tour::Event& ev = d.events[e];
            ev.tournament = 1, ev.level = 2, ev.purse = 1000000, ev.firstPrize = 180000, ev.devFirstPrize = 10;
            ev.name = {"Open", "Open", "Open", "Open"};
            for (int s = 0; s < 30; ++s) ev.startDay[s] = static_cast<uint16_t>(tour::CalDay(2008 + s, 2, 1) + 7 * e);
        }
        LoadVKSTfromStream(bench::Chunk(FourCC("VKST"), tour::BuildVKST(d)));
        LoadVKAtFromStream(bench::Chunk(FourCC("VKAt"), tour::BuildVKAt(d)));
        LoadVKAyFromStream(bench::Chunk(FourCC("VKAy"), tour::BuildVKAy(d)));
        for (int e = 1; e <= kEvents; ++e) {
            GM_VkaTour_EventSlot_t& slot = GameModeDriverVKATour::m_VkaData.events[e];
            slot.tournament = 1;
            slot.tourLevel = 2;
            slot.purse = 1000000;
            slot.firstPrize = 180000;
            for (int s = 0; s < 30; ++s) slot.startDay[s] = d.events[e].startDay[s];
        }
        GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_TOUR);
        return VkaTour_Season(0);
    }();
    return season;
}

// A new career at level 2 with the points race off, at its first event.
void Fresh(SeasonInfo* s) {
    std::memset(static_cast<void*>(s->Own()), 0, sizeof(SeasonRecord));
    s->SetMaximumUserEvents(4);
    s->SetMaximumMajorEvents(4);
    s->SetCurrentVKALevel(2);
    VkaTour_CurrentTournament(s)->winningEntrant = -1;
    vkaModeDriver.InitVKARankings();
    s->SetEventID(vkaModeDriver.GetEventOnOrAfter(0));
}

void BM_AdvanceWholeSeason(benchmark::State& state) {
    SeasonInfo* s = SetUp();
    Misc_InitModule(1);
    for (auto _ : state) {
        state.PauseTiming();
        Fresh(s);
        state.ResumeTiming();
        vkaModeDriver.AdvanceSeason();
    }
    state.counters["events"] = kEvents;
}
BENCHMARK(BM_AdvanceWholeSeason)->Unit(benchmark::kMillisecond);

void BM_SkipTenEvents(benchmark::State& state) {
    SeasonInfo* s = SetUp();
    Misc_InitModule(2);
    for (auto _ : state) {
        state.PauseTiming();
        Fresh(s);
        state.ResumeTiming();
        vkaModeDriver.SkipToEvent(11, 0, 0);
    }
}
BENCHMARK(BM_SkipTenEvents)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    constexpr double kField = 0.020;
    for (const auto& [name, seconds] : reporter.realTimes)
        std::printf("%s: %.2f ms, %.1f fields of 20 ms\n", name.c_str(), seconds * 1e3, seconds / kField);
    benchmark::Shutdown();
    return 0;
}
