#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/gx/GPMemory.h"
#include "platform/gx/GXHost.h"
#include "platform/os/OS.h"
#include "tests/support/DiagCapture.h"

namespace {

// The processor reads and writes the console arenas once they are mapped, and nothing that straddles
// an arena's end or lies in unmapped memory between them.
TEST(GPMemory, ArenasAreKnownMemory) {
    ASSERT_TRUE(OSHostMapArenas());
    GXHost_Reset();
    DiagCapture cap;
    const uint32_t mem1 = static_cast<uint32_t>(OS_MEM1_BASE);
    const uint32_t mem2 = static_cast<uint32_t>(OS_MEM2_BASE);
    EXPECT_NE(gpmem::Read(mem1, 64, "test"), nullptr);
    EXPECT_NE(gpmem::Write(mem2 + OS_MEM2_SIZE - 32, 32, "test"), nullptr);
    EXPECT_TRUE(cap.lines().empty());
    EXPECT_EQ(gpmem::Read(mem1 + OS_MEM1_SIZE - 16, 32, "straddle"), nullptr);
    EXPECT_EQ(gpmem::Write(mem1 + OS_MEM1_SIZE + 4096, 32, "gap"), nullptr);
}

}  // namespace

namespace {

// Where the kernel started the program break heap (field 47 of /proc/self/stat); 0 when unknown.
uint64_t HeapStartOfThisProcess() {
    std::FILE* f = std::fopen("/proc/self/stat", "r");
    if (!f) return 0;
    char buf[1024];
    const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = 0;
    const char* p = std::strrchr(buf, ')');
    for (int field = 2; p && field < 47; ++field) p = std::strchr(p + 1, ' ');
    return p ? std::strtoull(p + 1, nullptr, 10) : 0;
}

}  // namespace

extern "C" char end;

// The heap starts a random distance past the program image; the unmapped gap between them is not
// memory the processor may touch (a look-up table load from there once crashed the program).
TEST(GPMemory, TheGapBetweenTheImageAndTheHeapIsUnknown) {
    const uint64_t imageEnd = (reinterpret_cast<uintptr_t>(&end) + 4095) & ~uint64_t{4095};
    const uint64_t heapStart = HeapStartOfThisProcess();
    if (heapStart <= imageEnd + 4096 || heapStart > 0xFFFFFFFFu) GTEST_SKIP() << "no gap before the heap";
    DiagCapture cap;
    EXPECT_EQ(gpmem::Read(static_cast<uint32_t>(imageEnd + 4096), 64, "gap"), nullptr);
    EXPECT_TRUE(cap.contains("outside known memory"));
    EXPECT_NE(gpmem::Read(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&end) - 64), 64, "image"), nullptr);
}
