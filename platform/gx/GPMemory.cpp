// Memory the processor may touch: the program image with its static data, the program break heap, and
// ranges that the platform registers (the arenas). Anything else is refused, so a bad address in a
// display list or a register cannot crash the program or overwrite memory it does not own.
#include "platform/gx/GPMemory.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/base/Diag.h"
#include "platform/gx/GPCapture.h"
#include "platform/gx/GXHost.h"
#include "platform/os/OS.h"

extern "C" char __executable_start;
extern "C" char end;

namespace gpmem {
namespace {

struct Range {
    uint64_t lo, hi;
};

// Ranges are only ever added, so readers need no lock: a range is written before the count that
// publishes it.
constexpr unsigned kMaxRanges = 64;
std::mutex gAddLock;
Range gRanges[kMaxRanges];
std::atomic<unsigned> gRangeCount{0};
std::atomic<unsigned> gRefusals{0};

// Where the program break heap starts. The kernel places it a random distance past the end of the
// program image, and the gap between them is not mapped, so the heap is its own range: the start comes
// from /proc/self/stat (field 47); without it, only the image is known.
uint64_t HeapStart() {
    static const uint64_t start = [] {
        uint64_t value = 0;
        if (FILE* f = std::fopen("/proc/self/stat", "r")) {
            char buf[1024];
            const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
            std::fclose(f);
            buf[n] = 0;
            // Fields after the command name (which may hold spaces) are separated by single spaces.
            const char* p = std::strrchr(buf, ')');
            for (int field = 2; p && field < 47; ++field) p = std::strchr(p + 1, ' ');
            if (p) value = std::strtoull(p + 1, nullptr, 10);
        }
        return value;
    }();
    return start;
}

bool Known(uint64_t a, uint64_t n) {
    uint64_t e = a + n;
    uint64_t imgLo = reinterpret_cast<uintptr_t>(&__executable_start);
    uint64_t imgHi = reinterpret_cast<uintptr_t>(&end);
    // The console's two arenas, once mapped: the game keeps its arrays, lists, textures and frame
    // buffers there, so they are looked at first.
    if (n > 0 && a < 0x100000000ull && e <= 0x100000000ull) {
        int arena = OSHostArenaOf(reinterpret_cast<const void*>(static_cast<uintptr_t>(a)));
        if (arena != 0 && arena == OSHostArenaOf(reinterpret_cast<const void*>(static_cast<uintptr_t>(e - 1))))
            return true;
    }
    if (a >= imgLo && e <= imgHi && imgHi <= 0x100000000ull) return true;
    const uint64_t brk = reinterpret_cast<uintptr_t>(sbrk(0));
    const uint64_t heapLo = HeapStart();
    if (heapLo != 0 && a >= heapLo && e <= brk && brk <= 0x100000000ull) return true;
    unsigned count = gRangeCount.load(std::memory_order_acquire);
    for (unsigned i = 0; i < count; ++i)
        if (a >= gRanges[i].lo && e <= gRanges[i].hi) return true;
    return false;
}

void Refuse(uint32_t addr, uint32_t size, const char* what) {
    // Bad data tends to repeat every frame; report the first few only.
    if (gRefusals < 16) {
        ++gRefusals;
        Diag_Printf("gx: %s at 0x%08x (%u bytes) lies outside known memory; ignored", what, addr, size);
    }
}

}  // namespace

uint8_t* gOverlay;

const uint8_t* Read(uint32_t addr, uint32_t size, const char* what) {
    if (gOverlay && addr != 0 && uint64_t(addr) + size <= (uint64_t(1) << 32)) return gOverlay + addr;
    if (addr == 0 || !Known(addr, size)) {
        Refuse(addr, size, what);
        return nullptr;
    }
    const uint8_t* p = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(addr));
    if (gp::gCapturing) gp::CaptureRead(addr, size, p);
    return p;
}

uint8_t* Write(uint32_t addr, uint32_t size, const char* what) {
    if (gOverlay && addr != 0 && uint64_t(addr) + size <= (uint64_t(1) << 32)) return gOverlay + addr;
    if (addr == 0 || !Known(addr, size)) {
        Refuse(addr, size, what);
        return nullptr;
    }
    return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(addr));
}

bool ArenaBounds(uint32_t addr, uint32_t size, uint64_t& lo, uint64_t& hi) {
    if (gOverlay || gp::gCapturing || addr == 0 || size == 0) return false;
    const uint64_t e = uint64_t(addr) + size;
    if (e > 0x100000000ull) return false;
    const int arena = OSHostArenaOf(reinterpret_cast<const void*>(static_cast<uintptr_t>(addr)));
    if (arena == 0 || arena != OSHostArenaOf(reinterpret_cast<const void*>(static_cast<uintptr_t>(e - 1)))) return false;
    lo = arena == 1 ? OS_MEM1_BASE : OS_MEM2_BASE;
    hi = lo + (arena == 1 ? OS_MEM1_SIZE : OS_MEM2_SIZE);
    return true;
}

void ResetReports() { gRefusals = 0; }

void SetOverlay(uint8_t* base) { gOverlay = base; }

void AddRange(uint32_t base, uint32_t size) {
    std::lock_guard<std::mutex> g(gAddLock);
    unsigned n = gRangeCount.load(std::memory_order_relaxed);
    for (unsigned i = 0; i < n; ++i)
        if (gRanges[i].lo == base && gRanges[i].hi == uint64_t(base) + size) return;
    if (n == kMaxRanges) {
        Diag_Printf("gx: too many memory ranges; 0x%08x (%u bytes) is not added", base, size);
        return;
    }
    gRanges[n] = {base, uint64_t(base) + size};
    gRangeCount.store(n + 1, std::memory_order_release);
}

}  // namespace gpmem

void GXHost_AddMemoryRange(uint32_t base, uint32_t size) { gpmem::AddRange(base, size); }
