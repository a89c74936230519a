// The editor's largest pro-shop list: 1,000 entries of one category of a 4,000-record catalogue (1,000
// items of two colours each in the hats, and 2,000 records of four other categories), built into the
// list cache as the editor does when a list screen is entered, against one filtered pass over the
// records (the count of the same list). Prints the ratio and each run's share of the 20 ms field.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/BenchSetup.h"
#include "bench/RatioReporter.h"
#include "career/UserManager.h"
#include "createplayer/CrAPDB.h"
#include "customise/UIFaceMold.h"
#include "platform/base/FourCC.h"
#include "tools/writers/CrAPWriter.h"

namespace {

int16_t sCache[UIFaceMold::kListCacheSize];

void SetUp() {
    static bool done = [] {
        bench::QuietDiagnostics();
        bench::CoreSetUp();
        USERMgr()->OpenOnce();
        FE_CrAPDBMgr()->InitModule();
        crapw::Source s;
        for (int g = 0; g < 1000; ++g)
            for (int v = 0; v < 2; ++v) {
                crapw::Asset a;
                a.name = "Hat " + std::to_string(g) + "/" + std::to_string(v);
                a.category = 0;
                a.subCategory = "Caps";
                a.level = g % 4;
                a.wearSlot = 0;
                a.lockMode = 4;
                a.groupId = g;
                a.hasColour = true;
                a.colour = v ? "Red" : "White";
                s.assets.push_back(a);
            }
        static const int kOthers[4] = {1, 2, 7, 8};
        for (int i = 0; i < 2000; ++i) {
            crapw::Asset a;
            a.name = "Item " + std::to_string(i);
            a.category = kOthers[i / 500];
            a.subCategory = "Sub" + std::to_string(i % 5);
            a.level = i % 4;
            a.wearSlot = a.category;
            a.lockMode = 4;
            a.groupId = 1000 + i / 2;
            s.assets.push_back(a);
        }
        const crapw::Chunks c = crapw::Build(s, 0);
        FE_CrAPDB::LoadSymbolsfromStream(bench::Chunk(FourCC("CR_S"), c.symbols));
        FE_CrAPDB::LoadDBfromStream(bench::Chunk(FourCC("CR_A"), c.records));
        FE_CrAPDBMgr()->SetCurrentGender(0);
        gUIFaceMold.mListCache = sCache;
        return true;
    }();
    (void)done;
}

// The hats' one subcategory: index 1 when the category has its every-subcategory entry, else 0.
long CapsIndex() { return gFE_SpecialAllCategoryText[0][0] != 0 ? 1 : 0; }

void BM_LargestList(benchmark::State& state) {
    SetUp();
    const long sub = CapsIndex();
    long n = 0;
    for (auto _ : state) {
        n = gUIFaceMold.SetupListCacheForCatAndSubCat(0, sub);
        benchmark::DoNotOptimize(n);
    }
    state.counters["entries"] = double(n);
}
BENCHMARK(BM_LargestList)->Unit(benchmark::kMillisecond);

void BM_OneFilteredPass(benchmark::State& state) {
    SetUp();
    const long sub = CapsIndex();
    FE_CrAP_Filter_t& f = gFE_CrAP_Filter;
    FE_CrAPDBMgr()->ResetAllSearchFilters();
    f.categoryGroupOn = 1;
    f.categoryGroup = -1;
    f.master = 1;
    long n = 0;
    for (auto _ : state) {
        n = FE_CrAPDBMgr()->GetFilteredNumberOfEntriesForCategoryAndSubcategoryIndex(0, sub, false);
        benchmark::DoNotOptimize(n);
    }
    f.master = 0;
    state.counters["entries"] = double(n);
}
BENCHMARK(BM_OneFilteredPass)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& [name, seconds] : reporter.realTimes)
        std::printf("%s: %.3f ms, %.2f%% of a 20 ms field\n", name.c_str(), seconds * 1e3,
                    100.0 * seconds / bench::kFieldSeconds);
    const double list = reporter.realTimes["BM_LargestList"], pass = reporter.realTimes["BM_OneFilteredPass"];
    if (list > 0.0 && pass > 0.0) std::printf("list / one filtered pass: %.1f\n", list / pass);
    benchmark::Shutdown();
    return 0;
}
