// A pro-shop page: the filtered count of one category and every filtered entry of it, as the shop's
// list asks each frame it is rebuilt, over a catalogue of 4,000 records (100 groups of four colours in
// each of the ten shop categories, both genders). The search filter is on with a sponsor, level range and
// category-group test. Printed as a share of the 20 ms field.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchSetup.h"
#include "bench/RatioReporter.h"
#include "career/UserManager.h"
#include "core/GolfAllocator.h"
#include "core/UStream.h"
#include "createplayer/CrAPDB.h"
#include "platform/base/FourCC.h"
#include "tools/writers/CrAPWriter.h"

namespace {

void SetUp() {
    static bool done = [] {
        bench::QuietDiagnostics();
        bench::CoreSetUp();
        USERMgr()->OpenOnce();
        FE_CrAPDBMgr()->InitModule();
        crapw::Source s;
        static const int kCategories[10] = {0, 1, 2, 7, 8, 12, 19, 20, 23, 26};
        int group = 0;
        for (int c : kCategories)
            for (int g = 0; g < 100; ++g, ++group)
                for (int v = 0; v < 4; ++v) {
                    crapw::Asset a;
                    a.name = "Item " + std::to_string(group) + "/" + std::to_string(v);
                    a.category = c;
                    a.subCategory = "Sub" + std::to_string(g % 8);
                    a.gender = g % 3;
                    a.level = g % 4;
                    a.sponsor = g % 5;
                    a.wearSlot = c % 54;
                    a.groupId = group;
                    a.hasColour = true;
                    a.colour = v ? "Red" : "White";
                    s.assets.push_back(a);
                }
        const crapw::Chunks c = crapw::Build(s, 0);
        FE_CrAPDB::LoadSymbolsfromStream(bench::Chunk(FourCC("CR_S"), c.symbols));
        FE_CrAPDB::LoadDBfromStream(bench::Chunk(FourCC("CR_A"), c.records));
        FE_CrAPDBMgr()->SetCurrentGender(0);
        return true;
    }();
    (void)done;
}

void BM_ShopPage(benchmark::State& state) {
    SetUp();
    FE_CrAPDB& db = *FE_CrAPDBMgr();
    db.ResetAllSearchFilters();
    FE_CrAP_Filter_t& f = gFE_CrAP_Filter;
    f.master = f.sponsorOn = f.levelOn = f.categoryGroupOn = 1;
    f.sponsor = 2;
    f.categoryGroup = 12;
    long sink = 0;
    for (auto _ : state) {
        const long n = db.GetFilteredNumberOfEntriesForCategoryAndSubcategoryIndex(12, 0, true);
        for (long i = 0; i < n; ++i) sink += db.GetFilteredEntryForCategoryAndSubcategoryIndex(12, 0, int(i), true);
        benchmark::DoNotOptimize(sink);
    }
    state.counters["entries"] = double(db.GetFilteredNumberOfEntriesForCategoryAndSubcategoryIndex(12, 0, true));
}
BENCHMARK(BM_ShopPage)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return bench::RunAgainstTheField(argc, argv, bench::Unit::kMicroseconds); }
