// The UI runtime's hot paths: member lookups in an object of 1,000 members (16 chained buckets that never
// grow) against std::unordered_map over case-folded keys, and size-class pool churn of 8- to 512-byte
// blocks against the runtime heap alone. Each prints its ratio to the reference after the table.
#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdio>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/RatioReporter.h"
#include "core/GCN_Mem_Alloc.h"
#include "core/GLOBALS.h"
#include "core/MemManager.h"
#include "core/threads.h"
#include "platform/base/Ptr32.h"
#include "platform/os/OS.h"
#include "uiruntime/ZIF.h"
#include "uiruntime/ZifAllocator.h"
#include "uiruntime/ZifObject.h"

namespace {

constexpr int kMembers = 1000;
// Must stay a power of two: the benchmarks wrap their index with kQueries - 1, so query 1024 is
// query 0 again.
constexpr int kQueries = 1024;

// Folds ASCII letters only, as 'M' (77) becomes 'm' (109). The parameter is a copy, so the
// caller's text keeps its case.
std::string Fold(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return s;
}

struct Runtime {
    ZifObject* object = nullptr;
    std::vector<ZifString*> keys;        // held query keys (their hashes are cached after the first use)
    std::vector<std::string> texts;      // the same queries as texts, in mixed case
    std::unordered_map<std::string, int> reference;

    // Fills the object and the reference map with the same 1,000 names and values, then draws one
    // query list for both. The object and the keys are held and not released here, as they serve
    // every run of the benchmarks.
    Runtime() {
        OSInit();
        THREAD_init();
        Mem_InitOnce();
        MemManager_InitAllMemory();
        gg.mode = 3;
        ZIF_vInitModule();
        object = ZifObject::create();
        ZifHold(object);
        for (int i = 0; i < kMembers; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "member_%04d", i);
            object->members.set(name, ZifInteger::create(i));
            reference.emplace(Fold(name), i);
        }
        // The fixed seed repeats the same queries in every run. With 1,024 draws from 1,000 names,
        // some names must come up more than once.
        std::mt19937 rng(7);
        for (int q = 0; q < kQueries; ++q) {
            char name[32];
            // The capital M differs from the stored "member_", so a query matches only when case
            // is ignored.
            std::snprintf(name, sizeof name, "Member_%04d", static_cast<int>(rng() % kMembers));
            texts.emplace_back(name);
            ZifString* key = ZifString::create(name);
            ZifHold(key);
            keys.push_back(key);
        }
    }
};

// One instance serves all the benchmarks, whichever runs first.
Runtime& Get() {
    static Runtime r;
    return r;
}

void BM_ZifLookupByKey(benchmark::State& state) {
    Runtime& r = Get();
    size_t i = 0;
    // Once the first 1,024 lookups have gone round, each key has been used before and its cached
    // hash serves.
    for (auto _ : state) benchmark::DoNotOptimize(r.object->members.lookup(r.keys[i++ & (kQueries - 1)]));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ZifLookupByKey);

void BM_ZifLookupByText(benchmark::State& state) {
    Runtime& r = Get();
    size_t i = 0;
    // The plain characters are passed, not a held key, so what a key object caches is of no use
    // here.
    for (auto _ : state) benchmark::DoNotOptimize(r.object->members.lookup(r.texts[i++ & (kQueries - 1)].c_str()));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ZifLookupByText);

// The reference folds each query, as a case-insensitive name lookup must.
void BM_ReferenceUnorderedMap(benchmark::State& state) {
    Runtime& r = Get();
    size_t i = 0;
    for (auto _ : state) {
        auto it = r.reference.find(Fold(r.texts[i++ & (kQueries - 1)]));
        benchmark::DoNotOptimize(it);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReferenceUnorderedMap);

// Churn: 256 live blocks of random sizes from 8 to 512 bytes; each step frees one and takes another.
std::vector<size_t> ChurnSizes() {
    // Both churn benchmarks call this with the same seed and so ask for the same sizes in the same
    // order.
    std::mt19937 rng(11);
    std::vector<size_t> sizes(4096);
    // The remainder runs from 0 to 504, which gives 8 to 512 bytes.
    for (size_t& s : sizes) s = 8 + rng() % 505;
    return sizes;
}

void BM_ZifAllocatorChurn(benchmark::State& state) {
    // The result is not needed. The call makes sure the runtime and its heap are set up, even when
    // a filter leaves out the lookup benchmarks.
    Get();
    const std::vector<size_t> sizes = ChurnSizes();
    std::vector<void*> live(256, nullptr);
    size_t i = 0;
    for (auto _ : state) {
        void*& slot = live[i & 255];
        ZifAllocator::aFree(slot);
        // 4,096 sizes over 256 slots give each slot a cycle of 16: slot 0 takes sizes 0, 256, 512
        // and so on, then starts again.
        slot = ZifAllocator::aAlloc(sizes[i & 4095]);
        ++i;
    }
    // Gives the last blocks back, so the next run does not start with this one's blocks still
    // taken.
    for (void* p : live) ZifAllocator::aFree(p);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ZifAllocatorChurn);

void BM_ReferenceHeapChurn(benchmark::State& state) {
    Get();
    const std::vector<size_t> sizes = ChurnSizes();
    std::vector<unsigned long> live(256, 0);
    size_t i = 0;
    for (auto _ : state) {
        unsigned long& slot = live[i & 255];
        // The first 256 steps find empty slots and only allocate. From then on each step pairs one
        // free with one allocation.
        if (slot != 0) HE_vFree(ZifAllocator::sZifHeap, slot);
        slot = HE_uiAlloc(ZifAllocator::sZifHeap, sizes[i & 4095], 16);
        ++i;
    }
    for (unsigned long a : live)
        if (a != 0) HE_vFree(ZifAllocator::sZifHeap, a);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReferenceHeapChurn);

// Both figures are rates, so a ratio above 1 means the runtime is faster than its reference.
// Nothing is printed when either rate is not positive, which also keeps the division from a zero.
void PrintRatio(const RatioReporter& reporter, const char* what, const char* mine, const char* reference) {
    const double a = reporter.rate(mine), b = reporter.rate(reference);
    if (a <= 0 || b <= 0) return;
    std::printf("%-40s %12.0f/s vs reference %12.0f/s  ratio %.2f\n", what, a, b, a / b);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // This is the counter name the library gives to SetItemsProcessed, which every benchmark here
    // calls.
    RatioReporter reporter("items_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    PrintRatio(reporter, "member lookup, held key (1,000 members)", "BM_ZifLookupByKey", "BM_ReferenceUnorderedMap");
    PrintRatio(reporter, "member lookup, text (1,000 members)", "BM_ZifLookupByText", "BM_ReferenceUnorderedMap");
    PrintRatio(reporter, "allocator churn 8 to 512 bytes", "BM_ZifAllocatorChurn", "BM_ReferenceHeapChurn");
    benchmark::Shutdown();
    return 0;
}
