// The pro shop's daily sale over a full catalogue: 4,000 records (clothes, accessories, equipment and
// others for both genders, levels 0-3, some locked), and the six sales the catalogue's load recomputes
// (three kinds, two genders), each walking every record with its lock test. Printed as a share of the
// 20 ms field.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchSetup.h"
#include "bench/RatioReporter.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "core/GolfAllocator.h"
#include "core/UStream.h"
#include "createplayer/CrAPDB.h"
#include "createplayer/CrAPSale.h"
#include "createplayer/FEManager.h"
#include "platform/base/FourCC.h"
#include "tools/writers/CrAPWriter.h"

namespace {

void SetUp() {
    static bool done = [] {
        bench::QuietDiagnostics();
        bench::CoreSetUp();
        UserManager* users = USERMgr();
        users->OpenOnce();
        users->SetCurrentPlayer(0);
        UserInfo* profile = users->GetUserInfoSlot(0, 0);
        profile->ResetUserInfo(0, 1);
        static const int kCategories[] = {0, 1, 2, 7, 8, 19, 20, 12, 3, 9, 13, 23};
        static const int kLocks[] = {4, 4, 4, 12, 7, 9, 0, 20};
        crapw::Source source;
        for (int i = 0; i < 4000; ++i) {
            crapw::Asset a;
            a.name = "item" + std::to_string(i);
            a.category = kCategories[i % 12];
            a.subCategory = "sub" + std::to_string((i / 12) % 6);
            a.wearSlot = a.category;
            // Strides apart from the category's, so each category mixes genders, levels and locks.
            a.level = (i / 12) % 4;
            a.gender = (i / 48) % 3;
            a.lockMode = kLocks[(i / 5) % 8];
            a.lockValue = a.lockMode == 0 ? i / 2 : 3;
            a.retailPrice = 100 + i % 50;
            source.assets.push_back(a);
        }
        const crapw::Chunks chunks = crapw::Build(source, 0);
        FE_CrAPDBMgr()->InitModule();
        FE_CrAPDB::LoadSymbolsfromStream(bench::Chunk(FourCC("CR_S"), chunks.symbols, 32));
        FE_CrAPDB::LoadDBfromStream(bench::Chunk(FourCC("CR_A"), chunks.records, 32));
        profile->InitCrAPItemBitArrays();
        // The sale lives in the front-end manager's block.
        FE_InitManager();
        return true;
    }();
    (void)done;
}

void BM_SixSales(benchmark::State& state) {
    SetUp();
    int32_t filled = 0;
    for (auto _ : state) {
        for (int gender = 0; gender < 2; ++gender)
            for (int kind = -2; kind >= -4; --kind) FE_CrAP_UpdateSaleInfoForDate(kind, gender, 2026, 12, 15);
        filled = 0;
        const FE_CrAP_SaleInfo_t& sale = FE_manager->sale;
        for (int g = 0; g < 2; ++g)
            for (int k = 0; k < 3; ++k)
                for (int j = 0; j < 5; ++j) filled += sale.subIndex[g][k][j] != -1;
        benchmark::DoNotOptimize(filled);
    }
    state.counters["slots"] = static_cast<double>(filled);  // filled sale slots of the six sales
}
BENCHMARK(BM_SixSales)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return bench::RunAgainstTheField(argc, argv, bench::Unit::kMicroseconds); }
