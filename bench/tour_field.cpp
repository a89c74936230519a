// The tour field's hot paths, each as a share of one 20 ms field: a 178-golfer round with its
// statistics pass, a four-round simulated event with the cut and the leaderboards (a season advance
// simulates dozens of these at once), and the recomputation of all 33 season statistics.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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
#include "platform/base/Diag.h"
#include "platform/base/FourCC.h"
#include "tests/core/CoreSetup.h"
#include "tools/writers/CourseWriter.h"
#include "tools/writers/TourDataWriter.h"

namespace {

TStreamData* Chunk(uint32_t id, const std::vector<uint8_t>& data) {
    auto* block = static_cast<uint8_t*>(
        gGolfAllocator.Alloc(64 + static_cast<uint32_t>(data.size()), QV::TagValuePair(QV::kTagAlignment, 16)));
    auto* r = reinterpret_cast<TStreamData*>(block);
    std::memset(r, 0, sizeof *r);
    r->data = block + 64;
    r->chunkId = id;
    r->dataSize = static_cast<uint32_t>(data.size());
    r->memoryClass = 1;
    std::memcpy(block + 64, data.data(), data.size());
    return r;
}

void Quiet(const char*, void*) {}

SeasonInfo* SetUp() {
    static SeasonInfo* season = [] {
        Diag_SetCapture(&Quiet, nullptr);
        CoreSetUpOnce();
        USERMgr()->OpenOnce();
        VKATourSimulation_OpenONCE();
        // One course of par 72 and the tour data: 174 golfers, one four-round tournament at it.
        course::CourseRecord c;
        c.id = "C000";
        c.longName = "Bench";
        course::CourseInfo info;
        const int pars[18] = {4, 4, 3, 5, 4, 4, 3, 4, 5, 4, 3, 4, 5, 4, 4, 3, 5, 4};
        for (int h = 0; h < 18; ++h) {
            info.holes[h].par = pars[h];
            for (int t = 0; t < 4; ++t) info.holes[h].yardage[t] = 300 + 10 * h;
            for (int t = 0; t < 4; ++t) info.totalPar[t] += pars[h];
        }
        std::vector<uint8_t> cour, cous;
        course::BuildCourseTable({c}, &cour, &cous);
        CourseTable::LoadCOURFromStream(Chunk(FourCC("COUR"), cour));
        CourseTable::LoadCOUSFromStream(Chunk(FourCC("COUS"), cous));
        GM_CourseInfo_LoadCRIfromStream(Chunk(FourCC("CRI "), course::BuildCourseInfo({info})));
        GameMgr()->CreateGameMode(0);
        GameMgr()->GetGameData()->SetCurrentCourse(0);

        tour::TourData d;
        for (int g = 0; g < 174; ++g) {
            tour::Golfer x;
            x.name = "Golfer" + std::to_string(g);
            x.stats = {285.0f, 65.0f, 66.0f, 29.5f, 1.78f, 50.0f, 58.0f, 20.0f, 200.0f, 3.5f,
                       12.0f,  18.0f, 33.0f, 29.0f, 69.0f + 0.02f * float(g), 20.0f, 3.05f, 4.03f, 4.7f, 360.0f};
            d.golfers.push_back(x);
        }
        tour::Tournament t;
        t.rounds = 4, t.rotation = 1, t.cutRank = 70, t.minField = 178, t.maxField = 178;
        t.defaultLowScore = -5, t.anyRoundLowScore = -12;
        d.tournaments.push_back(t);
        tour::Rotation r;
        r.count = 1;
        r.choices[0].course = "C000";
        d.rotations.push_back(r);
        LoadVKSTfromStream(Chunk(FourCC("VKST"), tour::BuildVKST(d)));
        LoadVKAtFromStream(Chunk(FourCC("VKAt"), tour::BuildVKAt(d)));
        LoadVKAyFromStream(Chunk(FourCC("VKAy"), tour::BuildVKAy(d)));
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

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    constexpr double kField = 0.020;
    for (const auto& [name, seconds] : reporter.realTimes)
        std::printf("%s: %.2f ms, %.1f%% of a 20 ms field\n", name.c_str(), seconds * 1e3, 100.0 * seconds / kField);
    benchmark::Shutdown();
    return 0;
}
