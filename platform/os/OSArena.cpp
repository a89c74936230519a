// The two memory arenas, mapped at fixed host addresses below 4 GiB, and their free bounds.
#include <sys/mman.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <mutex>

#include "platform/base/Diag.h"
#include "platform/base/Ptr32.h"
#include "platform/os/OS.h"

// Present when the leak checker is linked in: arena memory is then scanned for pointers to host blocks.
extern "C" void __lsan_register_root_region(const void* p, size_t size) __attribute__((weak));

namespace {

struct Arena {
    const char* name;
    uintptr_t base;
    uint32_t size;
    uintptr_t lo = 0;
    uintptr_t hi = 0;
};

std::mutex gArenaMutex;
Arena gMem1{"MEM1", OS_MEM1_BASE, OS_MEM1_SIZE};
Arena gMem2{"MEM2", OS_MEM2_BASE, OS_MEM2_SIZE};
int gMapState = 0;  // 0 not tried, 1 mapped, -1 failed
bool gMapped = false;

bool MapOne(const Arena& a) {
    void* want = reinterpret_cast<void*>(a.base);
    void* got = mmap(want, a.size, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED_NOREPLACE, -1, 0);
    if (got == MAP_FAILED) {
        int err = errno;
        Diag_Printf("cannot map the %s arena at 0x%08lx (%u MiB): %s", a.name,
                    static_cast<unsigned long>(a.base), a.size >> 20,
                    err == EEXIST ? "the address range is already in use" : strerror(err));
        return false;
    }
    if (got != want) {
        // A kernel that does not know the no-replace flag treats the address as a hint.
        munmap(got, a.size);
        Diag_Printf("cannot map the %s arena at 0x%08lx (%u MiB): the address range is already in use",
                    a.name, static_cast<unsigned long>(a.base), a.size >> 20);
        return false;
    }
    if (__lsan_register_root_region) __lsan_register_root_region(got, a.size);
    return true;
}

void* Get(const Arena& a, uintptr_t Arena::*bound) {
    std::lock_guard<std::mutex> lk(gArenaMutex);
    return reinterpret_cast<void*>(a.*bound);
}

void Set(Arena& a, uintptr_t Arena::*bound, void* addr, const char* fn) {
    std::lock_guard<std::mutex> lk(gArenaMutex);
    uintptr_t v = reinterpret_cast<uintptr_t>(addr);
    if (!gMapped || v < a.base || v > a.base + a.size) {
        Diag_Printf("%s: %p is outside the %s arena; ignored", fn, addr, a.name);
        return;
    }
    a.*bound = v;
}

}  // namespace

bool OSHostMapArenas() {
    std::lock_guard<std::mutex> lk(gArenaMutex);
    if (gMapState == 0) {
        bool ok = MapOne(gMem1);
        if (ok && !MapOne(gMem2)) {
            munmap(reinterpret_cast<void*>(gMem1.base), gMem1.size);
            ok = false;
        }
        gMapState = ok ? 1 : -1;
        gMapped = ok;
    }
    return gMapState == 1;
}

// Called by OSInit: both arenas free from end to end.
void OSHostResetArenaBounds() {
    std::lock_guard<std::mutex> lk(gArenaMutex);
    if (!gMapped) return;
    for (Arena* a : {&gMem1, &gMem2}) {
        a->lo = a->base;
        a->hi = a->base + a->size;
    }
}

void* OSGetMEM1ArenaLo() {
    return Get(gMem1, &Arena::lo);
}
void* OSGetMEM1ArenaHi() {
    return Get(gMem1, &Arena::hi);
}
void* OSGetMEM2ArenaLo() {
    return Get(gMem2, &Arena::lo);
}
void* OSGetMEM2ArenaHi() {
    return Get(gMem2, &Arena::hi);
}
void OSSetMEM1ArenaLo(void* addr) {
    Set(gMem1, &Arena::lo, addr, "OSSetMEM1ArenaLo");
}
void OSSetMEM1ArenaHi(void* addr) {
    Set(gMem1, &Arena::hi, addr, "OSSetMEM1ArenaHi");
}
void OSSetMEM2ArenaLo(void* addr) {
    Set(gMem2, &Arena::lo, addr, "OSSetMEM2ArenaLo");
}
void OSSetMEM2ArenaHi(void* addr) {
    Set(gMem2, &Arena::hi, addr, "OSSetMEM2ArenaHi");
}

int OSHostArenaOf(const void* addr) {
    uintptr_t v = reinterpret_cast<uintptr_t>(addr);
    // The mapping never changes once made, so no lock is needed to read it.
    if (!gMapped) return 0;
    if (v >= OS_MEM1_BASE && v < OS_MEM1_BASE + OS_MEM1_SIZE) return 1;
    if (v >= OS_MEM2_BASE && v < OS_MEM2_BASE + OS_MEM2_SIZE) return 2;
    return 0;
}

uint32_t OSCachedToPhysical(const void* addr) {
    return AddrOf(addr);
}

void* OSPhysicalToCached(uint32_t paddr) {
    return PtrOf<void>(paddr);
}
