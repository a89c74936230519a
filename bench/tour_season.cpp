// The tour season's advances, as shares of one 20 ms field: a whole season simulated and advanced in
// one call (what the calendar's season advance does when the player skips to the next season), and a
// skip across ten events (what choosing a later day on the calendar does).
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

constexpr int kEvents = 24;  // events 1-24 of level 2, a week apart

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
        t.rounds = 4, t.rotation = 1, t.cutRank = 70, t.minField = 150, t.maxField = 156;
        t.defaultLowScore = -5, t.anyRoundLowScore = -12;
        d.tournaments.push_back(t);
        tour::Rotation r;
        r.count = 1;
        r.choices[0].course = "C000";
        d.rotations.push_back(r);
        d.events.resize(61);
        for (int e = 1; e <= kEvents; ++e) {
            tour::Event& ev = d.events[e];
            ev.tournament = 1, ev.level = 2, ev.purse = 1000000, ev.firstPrize = 180000, ev.devFirstPrize = 10;
            ev.name = {"Open", "Open", "Open", "Open"};
            for (int s = 0; s < 30; ++s) ev.startDay[s] = static_cast<uint16_t>(tour::CalDay(2008 + s, 2, 1) + 7 * e);
        }
        LoadVKSTfromStream(Chunk(FourCC("VKST"), tour::BuildVKST(d)));
        LoadVKAtFromStream(Chunk(FourCC("VKAt"), tour::BuildVKAt(d)));
        LoadVKAyFromStream(Chunk(FourCC("VKAy"), tour::BuildVKAy(d)));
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
