// The runtime's memory: size-class pools in front of a private heap sized by the top-level state.
#include <gtest/gtest.h>

#include <vector>

#include "platform/base/Ptr32.h"
#include "tests/support/ArenaWatch.h"
#include "tests/support/DiagCapture.h"
#include "tests/uiruntime/UiRuntimeFixture.h"
#include "uiruntime/ZifAllocator.h"

namespace {

// Runs the allocator alone (no runtime start) for one test.
class ZifAllocatorTest : public ::testing::Test {
protected:
    // The allocator must be fully closed here. If a start were still open, Init would keep that
    // heap and its sizes, and the tests would measure the wrong one.
    void SetUp() override {
        DisplaySetUpOnce();
        ASSERT_EQ(ZifAllocator::sZifInitialized, 0);
    }
    // Each Init needs its own Close, so this repeats until the count is 0, also when an assertion
    // ended the test early.
    void TearDown() override {
        while (ZifAllocator::sZifInitialized > 0) ZifAllocator::Close();
    }
    // The end is exclusive: the address base + totalSize is already outside.
    static bool InHeap(const void* p) {
        const uint32_t a = AddrOf(p);
        const HE_SHeap* h = ZifAllocator::sZifHeap;
        return a >= h->base && a < h->base + h->totalSize;
    }
    // Looks the pool up by its exact element size; -1 means that no pool has this size, 0 that the
    // pool holds no page at the moment.
    static int Pages(uint32_t elementBytes) {
        for (int i = 0; i < kZifPoolCount; ++i)
            if (poolElemBytes[i] == elementBytes) return mMemPool[i].GetPageCount();
        return -1;
    }
};

TEST_F(ZifAllocatorTest, RequestsGoToTheFirstPoolLargeEnoughOrTheHeap) {
    ASSERT_TRUE(ZifAllocator::Init(0));
    struct Case {
        size_t bytes;
        int pool;  // element size of the pool that serves it, 0 for the heap
    };
    // The edges of the choice: 49 is too big for 48 and goes to 64, 5 goes to 8, a request of 0
    // bytes still gets a 4 byte element, and 513 is one above the largest pool and goes to the
    // heap.
    const Case cases[] = {{512, 512}, {513, 0}, {49, 64}, {4, 4}, {0, 4}, {5, 8}, {48, 48}, {100000, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const int before = c.pool != 0 ? Pages(static_cast<uint32_t>(c.pool)) : 0;
        void* p = ZifAllocator::aAlloc(c.bytes);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(InHeap(p));
        if (c.pool != 0) {
            // A page is added only when the pool has none. Each block is freed before the next
            // case, so the pool normally starts from 0 and must show 1.
            EXPECT_EQ(Pages(static_cast<uint32_t>(c.pool)), before + (before == 0 ? 1 : 0));
        } else {
            EXPECT_EQ(AddrOf(p) % 16, 0u);
            unsigned long largest = 0;
            const unsigned long freeBefore = HE_uiGetHeapAvailableMemory(ZifAllocator::sZifHeap, &largest);
            ZifAllocator::aFree(p);
            // The free memory was measured while the block was held, so freeing must give back at
            // least the bytes requested; heap overhead may add more.
            EXPECT_GE(HE_uiGetHeapAvailableMemory(ZifAllocator::sZifHeap, &largest), freeBefore + c.bytes);
            continue;
        }
        ZifAllocator::aFree(p);
        EXPECT_EQ(Pages(static_cast<uint32_t>(c.pool)), 0) << "an emptied page goes back to the heap";
    }
}

TEST_F(ZifAllocatorTest, APoolThatCannotGrowFallsBackToTheHeapNotTheNextPool) {
    ASSERT_TRUE(ZifAllocator::Init(0));
    // Fill the heap, then leave one hole of 1 KB: too small for an 8 KB pool page.
    std::vector<void*> big;
    for (size_t size : {65536u, 1024u}) {
        // On the second pass the last 64 KB block is given back, and its room is filled with 1 KB
        // blocks until nothing is left.
        if (!big.empty()) {
            ZifAllocator::aFree(big.back());
            big.pop_back();
        }
        for (void* p = ZifAllocator::aAlloc(size); p != nullptr; p = ZifAllocator::aAlloc(size)) big.push_back(p);
    }
    ASSERT_EQ(HE_uiGetHeapAvailableMemory(ZifAllocator::sZifHeap, nullptr), 0u);
    void* hole = big.back();
    ZifAllocator::aFree(hole);

    // 40 bytes belong to the 48 byte pool, whose 8192 byte page cannot fit into the hole. The
    // block must come straight from the heap, and the 64 byte pool must stay without a page.
    void* p = ZifAllocator::aAlloc(40);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Pages(48), 0);
    EXPECT_EQ(Pages(64), 0);
    EXPECT_EQ(AddrOf(p) % 16, 0u);
    ZifAllocator::aFree(p);
    // The hole is still listed in big although it was freed above, so it is skipped to avoid
    // freeing it twice.
    for (void* q : big)
        if (q != hole) ZifAllocator::aFree(q);
}

TEST_F(ZifAllocatorTest, TheTopLevelStateChoosesHeapAndPageSizes) {
    struct Case {
        int32_t state;
        uint32_t heapBytes;
        uint32_t blockLimit;
        int pageBytes;
        int perPage4;
        int perPage512;
    };
    // A page does not hold elements in all its bytes: 2043 elements of 4 bytes take 8172 of 8192
    // and leave 20. For the same reason 15 and not 16 elements of 512 bytes fit, and 7 and not 8
    // in a page of 4096.
    const Case cases[] = {
        {3, 2097152, 16000, 8192, 2043, 15},
        {4, 1474560, 5000, 4096, 1019, 7},
        {16, 716800, 5000, 8192, 2043, 15},
        {14, 716800, 5000, 8192, 2043, 15},
        {19, 2097152, 16000, 8192, 2043, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        ASSERT_TRUE(ZifAllocator::Init(ZifConfigRow(c.state)));
        EXPECT_EQ(ZifAllocator::sZifHeap->totalSize, c.heapBytes);
        EXPECT_EQ(ZifAllocator::sZifHeap->descriptorCount, c.blockLimit);
        EXPECT_EQ(mMemPool[0].GetPageSize(), c.pageBytes);
        EXPECT_EQ(mMemPool[0].GetElementsPerPage(), c.perPage4);
        EXPECT_EQ(mMemPool[12].GetElementsPerPage(), c.perPage512);
        EXPECT_EQ(mMemPool[0].GetPageCount(), 0) << "no page before the first allocation";
        EXPECT_EQ(AddrOf(ZifAllocator::sZifHeapMem) % 64, 0u);
        // Without this the next Init would keep the current heap, and the next row would be
        // compared with the wrong sizes.
        ZifAllocator::Close();
    }
}

TEST_F(ZifAllocatorTest, OnlyTheLastCloseRemovesHeapAndPools) {
    const int64_t before = arena_watch::BytesInUse();
    ASSERT_TRUE(ZifAllocator::Init(0));
    HE_SHeap* heap = ZifAllocator::sZifHeap;
    ASSERT_TRUE(ZifAllocator::Init(1));  // a second start keeps the first start's heap
    EXPECT_EQ(ZifAllocator::sZifHeap, heap);
    EXPECT_EQ(heap->totalSize, 2097152u);
    ZifAllocator::Close();
    EXPECT_EQ(ZifAllocator::sZifHeap, heap);
    EXPECT_EQ(gZifSmartPool.count, kZifPoolCount);
    // This block is never freed by hand; the last Close gives it back with the whole heap, as the
    // byte count at the end confirms.
    EXPECT_NE(ZifAllocator::aAlloc(16), nullptr);
    ZifAllocator::Close();
    EXPECT_EQ(ZifAllocator::sZifHeap, nullptr);
    EXPECT_EQ(gZifSmartPool.count, 0);
    EXPECT_EQ(ZifAllocator::aAlloc(16), nullptr);
    EXPECT_EQ(arena_watch::BytesInUse(), before);
}

TEST_F(ZifAllocatorTest, WithoutHeapMemoryEveryAllocationAnswersNull) {
    arena_watch::Mode mode(arena_watch::kRoundMode);
    {
        // Memory is exhausted only inside this block, so the state is checked once more after it
        // has been given back.
        arena_watch::Exhaust full({1, 3});
        DiagCapture diag;
        EXPECT_FALSE(ZifAllocator::Init(0));
        EXPECT_TRUE(diag.contains("runtime heap"));
        EXPECT_EQ(ZifAllocator::sZifHeap, nullptr);
        EXPECT_EQ(ZifAllocator::aAlloc(8), nullptr);
        // 8 bytes would come from a pool and 4096 from the heap directly, so both ways are tried
        // without a heap.
        EXPECT_EQ(ZifAllocator::aAlloc(4096), nullptr);
        ZifAllocator::aFree(nullptr);
        ZifAllocator::Close();
    }
    EXPECT_EQ(ZifAllocator::sZifInitialized, 0);
}

}  // namespace
