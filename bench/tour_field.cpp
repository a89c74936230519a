// The tour field's hot paths, each as a share of one 20 ms field: a 178-golfer round with its
// statistics pass, a four-round simulated event with the cut and the leaderboards (a season advance
// simulates dozens of these at once), and the recomputation of all 33 season statistics.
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

SeasonInfo* SetUp() {
    static SeasonInfo* season = [] {
        bench::QuietDiagnostics();
        bench::CoreSetUp();
        USERMgr()->OpenOnce();
        VKATourSimulation_OpenONCE();
        // One course of par 72 and the tour data: 174 golfers, one four-round tournament at it.
        bench::LoadCourse();
        GameMgr()->GetGameData()->SetCurrentCourse(0);

        tour::TourData d = bench::Tour(178, 178);
        LoadVKSTfromStream(bench::Chunk(FourCC("VKST"), tour::BuildVKST(d)));
        LoadVKAtFromStream(bench::Chunk(FourCC("VKAt"), tour::BuildVKAt(d)));
        LoadVKAyFromStream(bench::Chunk(FourCC("VKAy"), tour::BuildVKAy(d)));
        GameModeDriverVKATour::m_VkaData.events[1].tournament = 1;
        GameModeDriverVKATour::m_VkaData.events[1].tourLevel = 2;
        GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_TOUR);
        SeasonInfo* s = VkaTour_Season(0);
        std::memset(static_cast<void*>(s->Own()), 0, sizeof(SeasonRecord));
        s->SetMaximumUserEvents(4);
        s->SetMaximumMajorEvents(4);
        s->SetCurrentVKALevel(2);
        s->SetEventID(1);
        s->SetNumGuests(3);
        return s;
    }();
    return season;
}

void Event(SeasonInfo* s, int rounds, uint32_t flags) {
    VKATourSeason_EventData* ed = VkaTour_EventData(s, 1);
    for (int r = 0; r < rounds; ++r) {
        s->SetRound(r);
        const int32_t low = GM_VkaTourSim_ComputeAILowScoreForRound(0, 1, r, -5, 0, flags);
        GM_VkaTourSim_SimRound(0, ed, r, 178, 178, 70, low, flags, 1);
        CalcScoreRankingsIfDirty(0);
    }
}

void BM_Round178WithStatistics(benchmark::State& state) {
    SeasonInfo* s = SetUp();
    Misc_InitModule(1);
    for (auto _ : state) {
        Event(s, 1, kSimRound_FieldWithUser | kSimRound_SimUserAndGuests);
        CalcAllStats(0);
    }
}
BENCHMARK(BM_Round178WithStatistics)->Unit(benchmark::kMillisecond);

void BM_SimulatedEventFourRounds(benchmark::State& state) {
    SeasonInfo* s = SetUp();
    Misc_InitModule(2);
    for (auto _ : state) Event(s, 4, 0);
}
BENCHMARK(BM_SimulatedEventFourRounds)->Unit(benchmark::kMillisecond);

void BM_CalcAllStats(benchmark::State& state) {
    SeasonInfo* s = SetUp();
    Misc_InitModule(3);
    Event(s, 2, 0);
    for (auto _ : state) CalcAllStats(0);
}
BENCHMARK(BM_CalcAllStats)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::RunAgainstTheField(argc, argv, bench::Unit::kMilliseconds); }
