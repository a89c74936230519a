// The tour screens' list fills: the 178-row points-race leaderboard filled with one standing per pass
// against a rebuild of the standing (178 points read, 178 x 178 exchange-sort steps) for every row, and
// the 175-row ranking of one statistic (with and without the statistics' recomputation), each as a share of a
// 20 ms field; then the ratio of the two leaderboard fills.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "bench/BenchSetup.h"
#include "bench/RatioReporter.h"
#include "career/GameModeDriverVKATour.h"
#include "career/SeasonInfo.h"
#include "career/UserManager.h"
#include "career/VkaTourSim.h"
#include "frontend/StatsRows.h"
#include "frontend/UIVkaTourLeaderboard.h"
#include "platform/base/FourCC.h"
#include "tools/writers/TourDataWriter.h"

namespace {

constexpr int32_t kRows = UIVkaTourLeaderboard::kEntrants;

SeasonInfo* SetUp() {
    static SeasonInfo* season = [] {
        bench::QuietDiagnostics();
        bench::CoreSetUp();
        USERMgr()->OpenOnce();
        VKATourSimulation_OpenONCE();
        tour::TourData d = bench::Tour(178, 178);
        LoadVKSTfromStream(bench::Chunk(FourCC("VKST"), tour::BuildVKST(d)));
        LoadVKAtFromStream(bench::Chunk(FourCC("VKAt"), tour::BuildVKAt(d)));
        GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_TOUR);
        SeasonInfo* s = VkaTour_Season(0);
        std::memset(static_cast<void*>(s->Own()), 0, sizeof(SeasonRecord));
        s->SetCurrentVKALevel(2);
        // A full field of 178 entrants over the 174 golfers, with points in few values (many ties).
        VkaTourSim_CurrentTournament_t* t = VkaTour_CurrentTournament(s);
        t->entrantCount = kRows;
        t->winningEntrant = -1;
        for (int e = 0; e < kRows; ++e) t->entrants[e].SetGolferID(e % 174);
        VkaTourRankingInfo_t* r = VkaTour_RankingInfo(s);
        for (int g = 0; g < 174; ++g) r->points[g] = static_cast<float>((g * 37) % 23);
        return s;
    }();
    return season;
}

// The row texts a pass takes from one standing.
void FillRows(const UIVkaTourLeaderboard::FantasyPlace* standing, int32_t row, uint32_t& sum) {
    const UIVkaTourLeaderboard::FantasyPlace& p = standing[row];
    const char* name =
        GM_VkaTourSim_GetNameFromGolferID(0, GM_VkaTourSim_GetGolferIDFromEntrantID(0, p.entrant));
    sum += static_cast<uint32_t>(p.points) + (name != nullptr ? static_cast<uint8_t>(name[0]) : 0u);
    for (int32_t r = 0; r < 4; ++r) sum += GM_VkaTourSim_GetRoundScoreFromEntrantID(0, p.entrant, r);
}

void BM_FantasyLeaderboard_OneSortPerPass(benchmark::State& state) {
    SetUp();
    UIVkaTourLeaderboard::FantasyPlace standing[kRows];
    for (auto _ : state) {
        uint32_t sum = 0;
        VTLB_FillFantasyStanding(standing, kRows);
        for (int32_t row = 0; row < kRows; ++row) FillRows(standing, row, sum);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_FantasyLeaderboard_OneSortPerPass)->Unit(benchmark::kMicrosecond);

void BM_FantasyLeaderboard_RebuildPerRow(benchmark::State& state) {
    SetUp();
    UIVkaTourLeaderboard::FantasyPlace standing[kRows];
    for (auto _ : state) {
        uint32_t sum = 0;
        for (int32_t row = 0; row < kRows; ++row) {
            VTLB_FillFantasyStanding(standing, kRows);
            FillRows(standing, row, sum);
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_FantasyLeaderboard_RebuildPerRow)->Unit(benchmark::kMillisecond);

// The ranking's 175 rows as the category screen fills them when it opens; with `recompute` the season
// statistics are first marked for recomputation (as after a leaderboard was shown), so the pass pays for it.
void RankingFill(benchmark::State& state, bool recompute) {
    SetUp();
    gStatIndex = 5;
    char rank[4], count[4], value[16];
    const char* name = nullptr;
    for (auto _ : state) {
        if (recompute) GM_VkaTourSim_SetStatsDirty(1);
        for (int32_t row = 0; row < kStatsRankedGolfers; ++row) {
            UIStatsRankings_GetIndStatsRow(row, rank, sizeof rank, &name, count, sizeof count, value,
                                           sizeof value);
            benchmark::DoNotOptimize(name);
        }
    }
}
void BM_StatisticRanking_175Rows(benchmark::State& state) {
    RankingFill(state, false);
}
BENCHMARK(BM_StatisticRanking_175Rows)->Unit(benchmark::kMicrosecond);
void BM_StatisticRanking_175RowsAfterRecompute(benchmark::State& state) {
    RankingFill(state, true);
}
BENCHMARK(BM_StatisticRanking_175RowsAfterRecompute)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& [name, seconds] : reporter.realTimes)
        std::printf("%s: %.1f us, %.2f%% of a 20 ms field\n", name.c_str(), seconds * 1e6,
                    100.0 * seconds / bench::kFieldSeconds);
    const double one = reporter.realTimes["BM_FantasyLeaderboard_OneSortPerPass"];
    const double perRow = reporter.realTimes["BM_FantasyLeaderboard_RebuildPerRow"];
    if (one > 0.0)
        std::printf("leaderboard fill: the per-row rebuild takes %.0f times one sort per pass\n",
                    perRow / one);
    benchmark::Shutdown();
    return 0;
}
