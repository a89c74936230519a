// The UI runtime's memory: a private heap, sized by the top-level game state at the start that creates
// it, with 13 size-class pools in front of it.
//
// A request of up to 512 bytes goes to the first pool whose element size is at least the request; when
// that pool has no element and cannot take a page, the heap serves it (the next larger pool is never
// tried). Larger requests go to the heap with 16-byte alignment. A block is given back to the pool that
// owns its page, else to the heap. Pool pages come from the heap on demand, so the whole runtime stays
// inside the heap's budget.
//
// The heap and pools exist while the use count is at least 1: only the first start creates them and only
// the last close removes them. When the heap's memory cannot be had, every allocation answers null.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/Heap.h"
#include "core/UMemPool.h"

// A size-class pool whose pages come from the runtime heap with 16-byte alignment.
class ZifLLMemPool : public UMemPoolResizeable {
public:
    ~ZifLLMemPool() override;

protected:
    void* _GlobalAlloc(int size) override;
    void _GlobalFree(void* page) override;
};

// The pool table the runtime hands around: {pool count, first pool}.
struct ZifSmartMemoryPool {
    int32_t count;  // 13 while the runtime is up, 0 after close
    ZifLLMemPool* pools;
    ~ZifSmartMemoryPool() {}  // releases nothing: the pools belong to mMemPool
};

// One row of the heap configuration.
struct ZifHeapSize {
    uint32_t bytes;
    uint32_t blockLimit;
};

constexpr int kZifPoolCount = 13;
extern const uint32_t poolElemBytes[kZifPoolCount];
extern const ZifHeapSize gZifAllocsize[3];
extern const int32_t kSmartPageSize[3];
// Font-renderer game mode of each row.
extern const int32_t kZifFontGameMode[3];

extern ZifLLMemPool mMemPool[kZifPoolCount];
extern ZifSmartMemoryPool gZifSmartPool;

// The configuration row of a top-level state: 1 for 4 (in-round set-up), 2 for 14 to 18 (club house),
// 0 for any other.
int ZifConfigRow(int32_t topLevelState);

namespace ZifAllocator {

extern HE_SHeap* sZifHeap;
extern void* sZifHeapMem;
extern int32_t sZifInitialized;

// Adds one use; the first creates the heap and the pools with the row's sizes. False when the heap's
// memory could not be had (the use is counted all the same, and allocations answer null).
bool Init(int row);
// Removes one use; the last cleans the pools, deletes the heap and gives its memory back.
void Close();

void* aAlloc(size_t bytes);
void aFree(void* block);
void aFreeSize(void* block, size_t bytes);

}  // namespace ZifAllocator
