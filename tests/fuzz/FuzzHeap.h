// The memory of one fuzzing run: every block the game takes through the golf allocator (outside arena 0)
// comes from a region carved once out of arena 3, each block fenced by poisoned bytes, so the address
// sanitizer sees a read or write past any block's end, and a freed block stays poisoned until the run
// ends (a use after free is caught too). A run ends with every block it took given back: a block still
// held is a leak, reported with its size, and the run aborts. Blocks lie inside an arena, so `delete`
// routes them back here as it routes any arena block. Shared by the libFuzzer targets and the corpus
// replay of the normal test suite.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "core/CircularBuffer.h"
#include "core/GolfAllocator.h"
#include "core/MemManager.h"
#include "core/UStream.h"
#include "platform/base/Diag.h"
#include "core/GCN_Mem_Alloc.h"
#include "core/threads.h"
#include "graphics/LLDisp_Gc.h"
#include "graphics/RenderSurface.h"
#include "platform/base/FourCC.h"
#include "platform/host/Clock.h"
#include "platform/os/OS.h"
#include "platform/vi/VIHost.h"
#include "tests/support/ArenaWatch.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVO_FUZZ_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KORVO_FUZZ_ASAN 1
#endif
#ifdef KORVO_FUZZ_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace fuzz {

// Starts the platform once per program: a virtual clock, the display (before the heaps take the
// arenas), the thread layer, the heaps and the four arenas; the same start for every target, so one
// program can replay every corpus.
inline void SetUpOnce() {
    static bool done = [] {
        Clock_SetMode(ClockMode::Virtual);
        OSInit();
        VIHost_Reset();
        Displ_OpenOnce();
        THREAD_init();
        Mem_InitOnce();
        MemManager_InitAllMemory();
        RS_vOpenOnce();
        return true;
    }();
    (void)done;
}

inline void Poison(const void* p, size_t n) {
#ifdef KORVO_FUZZ_ASAN
    __asan_poison_memory_region(p, n);
#else
    (void)p, (void)n;
#endif
}
inline void Unpoison(const void* p, size_t n) {
#ifdef KORVO_FUZZ_ASAN
    __asan_unpoison_memory_region(p, n);
#else
    (void)p, (void)n;
#endif
}

class Heap {
public:
    static constexpr uint32_t kRegion = 24u << 20;
    static constexpr uint32_t kFence = 64;

    static Heap& Get() {
        static Heap heap;
        return heap;
    }

    // Starts a run: installs the hooks and remembers how much the arenas hold.
    void Begin() {
        arenaBytes_ = arena_watch::BytesInUse();
        oldAlloc_ = SetAllocOverrideFunc(&AllocHook);
        oldFree_ = SetFreeOverrideFunc(&FreeHook);
    }

    // Ends a run: a block still held (here or in an arena) is a leak.
    void End() {
        SetAllocOverrideFunc(oldAlloc_);
        SetFreeOverrideFunc(oldFree_);
        std::lock_guard<std::mutex> lock(mutex_);
        if (!live_.empty()) {
            for (const auto& [p, n] : live_)
                std::fprintf(stderr, "fuzz heap: block of %u bytes at %p never freed\n", n, reinterpret_cast<void*>(p));
            std::abort();
        }
        if (arena_watch::BytesInUse() != arenaBytes_) {
            std::fprintf(stderr, "fuzz heap: the arenas hold %lld bytes more than before the run\n",
                         static_cast<long long>(arena_watch::BytesInUse() - arenaBytes_));
            std::abort();
        }
        Poison(base_, used_);
        used_ = 0;
    }

    bool Holds(const void* p) const {
        const auto a = reinterpret_cast<uintptr_t>(p);
        const auto b = reinterpret_cast<uintptr_t>(base_);
        return a >= b && a < b + kRegion;
    }

private:
    Heap() {
        SetUpOnce();
        int32_t placement = kCircularTop;
        base_ = static_cast<uint8_t*>(
            Circular_MemAllocInArena(gMemManager_Buffers[3], kRegion, 0, placement, 64, false));
        if (base_ == nullptr) {
            std::fprintf(stderr, "fuzz heap: arena 3 has no room for the region\n");
            std::abort();
        }
        Poison(base_, kRegion);
    }

    static void* AllocHook(int32_t size, uint8_t, int32_t, int32_t alignment) {
        Heap& h = Get();
        if (size <= 0) return nullptr;
        if (alignment < 2) alignment = 16;
        std::lock_guard<std::mutex> lock(h.mutex_);
        const uintptr_t b = reinterpret_cast<uintptr_t>(h.base_);
        const uintptr_t a = static_cast<uintptr_t>(alignment);
        const uintptr_t p = (b + h.used_ + kFence + a - 1) / a * a;
        if (p + static_cast<uintptr_t>(size) + kFence > b + kRegion) return nullptr;  // too large: refused
        h.used_ = static_cast<uint32_t>(p + static_cast<uintptr_t>(size) - b);
        h.live_[p] = static_cast<uint32_t>(size);
        Unpoison(reinterpret_cast<void*>(p), static_cast<size_t>(size));
        return reinterpret_cast<void*>(p);
    }

    static uint8_t FreeHook(void* block) {
        Heap& h = Get();
        if (!h.Holds(block)) return 0;
        std::lock_guard<std::mutex> lock(h.mutex_);
        auto it = h.live_.find(reinterpret_cast<uintptr_t>(block));
        if (it == h.live_.end()) {
            std::fprintf(stderr, "fuzz heap: free of %p, which is not a live block\n", block);
            std::abort();
        }
        Poison(block, it->second);
        h.live_.erase(it);
        return 1;
    }

    uint8_t* base_ = nullptr;
    uint32_t used_ = 0;
    std::map<uintptr_t, uint32_t> live_;
    std::mutex mutex_;
    int64_t arenaBytes_ = 0;
    AllocOverrideFunc oldAlloc_ = nullptr;
    FreeOverrideFunc oldFree_ = nullptr;
};

// One run under the heap: Begin on construction, End (the leak check) on destruction.
class Run {
public:
    Run() {
        SetUpOnce();
        Heap::Get().Begin();
    }
    ~Run() { Heap::Get().End(); }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;
};

// A block of the game's memory holding a copy of the bytes, ending exactly where they end.
inline uint8_t* Copy(const uint8_t* in, size_t size, uint32_t alignment = 32, uint32_t memoryClass = 1) {
    const QV::TagValuePair cls(QV::kTagMemoryClass, static_cast<int32_t>(memoryClass));
    const QV::TagValuePair align(QV::kTagAlignment, static_cast<int32_t>(alignment), &cls);
    auto* p = static_cast<uint8_t*>(gGolfAllocator.Alloc(static_cast<unsigned long>(size ? size : 1), align));
    if (p && size) std::memcpy(p, in, size);
    return p;
}

// A loaded chunk as the loader hands it to its client: the record heads one block, the data follows at
// offset 64 and ends with the block.
inline TStreamData* Chunk(uint32_t chunkId, uint32_t subId, const uint8_t* in, size_t size, uint32_t memoryClass = 1) {
    static const char kNoName[] = "";
    const QV::TagValuePair cls(QV::kTagMemoryClass, static_cast<int32_t>(memoryClass ? 1 : 0));
    const QV::TagValuePair align(QV::kTagAlignment, 32, &cls);
    auto* block = static_cast<uint8_t*>(gGolfAllocator.Alloc(static_cast<unsigned long>(64 + size), align));
    if (block == nullptr) return nullptr;
    auto* record = reinterpret_cast<TStreamData*>(block);
    std::memset(block, 0, 64);
    record->data = block + 64;
    record->memoryClass = memoryClass;
    record->chunkId = chunkId;
    record->subId = subId;
    record->dataSize = static_cast<uint32_t>(size);
    for (auto& n : record->name) n = kNoName;
    if (size) std::memcpy(block + 64, in, size);
    return record;
}

// Reads the fuzzer's bytes as a few leading control values and the rest as the body.
class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint32_t Be32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = (v << 8) | Byte();
        return v;
    }
    const uint8_t* Rest() const { return data_ + at_; }
    size_t RestSize() const { return size_ - at_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

}  // namespace fuzz
