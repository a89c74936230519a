#include "uiruntime/ZifAllocator.h"

#include "core/GolfAllocator.h"
#include "platform/base/Diag.h"
#include "platform/base/Ptr32.h"

const uint32_t poolElemBytes[kZifPoolCount] = {4, 8, 16, 32, 48, 64, 128, 192, 256, 320, 384, 448, 512};
// The in-round heap is twice the 720 KB the round was first sized with: the round's movies and the
// runtime's records for them take about 700 KB of pool pages as the round starts, which left no page
// for the texts and callbacks of the first hole change (the card's texts and its closing were lost).
const ZifHeapSize gZifAllocsize[3] = {{2097152, 16000}, {1474560, 5000}, {716800, 5000}};
const int32_t kSmartPageSize[3] = {8192, 4096, 8192};
const int32_t kZifFontGameMode[3] = {0, 2, 4};

ZifLLMemPool mMemPool[kZifPoolCount];
ZifSmartMemoryPool gZifSmartPool = {0, nullptr};

namespace ZifAllocator {
HE_SHeap* sZifHeap = nullptr;
void* sZifHeapMem = nullptr;
int32_t sZifInitialized = 0;
}  // namespace ZifAllocator

int ZifConfigRow(int32_t topLevelState) {
    if (topLevelState == 4) return 1;
    if (topLevelState >= 14 && topLevelState <= 18) return 2;
    return 0;
}

ZifLLMemPool::~ZifLLMemPool() {
    // The heap may be gone already at program end; pages still held then are lost with it.
    Cleanup();
}

void* ZifLLMemPool::_GlobalAlloc(int size) {
    if (ZifAllocator::sZifHeap == nullptr || size <= 0) return nullptr;
    const unsigned long a = HE_uiAlloc(ZifAllocator::sZifHeap, static_cast<unsigned long>(size), 16);
    return a == 0 ? nullptr : PtrOf<void>(static_cast<uint32_t>(a));
}

void ZifLLMemPool::_GlobalFree(void* page) {
    if (ZifAllocator::sZifHeap == nullptr || page == nullptr) return;
    HE_vFree(ZifAllocator::sZifHeap, AddrOf(page));
}

namespace ZifAllocator {

bool Init(int row) {
    if (row < 0 || row > 2) row = 0;
    if (++sZifInitialized != 1) return sZifHeap != nullptr;

    const QV::TagValuePair memoryClass(QV::kTagMemoryClass, 3);
    const QV::TagValuePair placement(QV::kTagPlacement, 0, &memoryClass);
    const QV::TagValuePair alignment(QV::kTagAlignment, 64, &placement);
    const uint32_t bytes = gZifAllocsize[row].bytes;
    sZifHeapMem = gGolfAllocator.Alloc(bytes, alignment);
    if (sZifHeapMem != nullptr) {
        Allocator::tempAlloc = Allocator(0, static_cast<eMemoryPools>(1), 1, 16);
        sZifHeap = HE_spCreateHeap(Allocator::tempAlloc, bytes, AddrOf(sZifHeapMem), gZifAllocsize[row].blockLimit);
        if (sZifHeap == nullptr) {
            gGolfAllocator.Free(sZifHeapMem, 0);
            sZifHeapMem = nullptr;
        }
    }
    if (sZifHeap == nullptr) {
        Diag_Printf("ZifAllocator: no memory for the %u-byte runtime heap; runtime allocations will fail", bytes);
        return false;
    }
    gZifSmartPool.count = kZifPoolCount;
    gZifSmartPool.pools = mMemPool;
    for (int i = 0; i < kZifPoolCount; ++i) {
        const int size = static_cast<int>(poolElemBytes[i]);
        mMemPool[i].InitUsingPageSize(kSmartPageSize[row], size, size < 16 ? size : 16, 1);
    }
    return true;
}

void Close() {
    if (sZifInitialized <= 0) return;
    if (--sZifInitialized != 0) return;
    for (int i = 0; i < kZifPoolCount; ++i) mMemPool[i].Cleanup();
    gZifSmartPool.count = 0;
    if (sZifHeap != nullptr) HE_vDeleteHeap(sZifHeap);
    sZifHeap = nullptr;
    if (sZifHeapMem != nullptr) gGolfAllocator.Free(sZifHeapMem, 0);
    sZifHeapMem = nullptr;
}

void* aAlloc(size_t bytes) {
    if (sZifHeap == nullptr) return nullptr;
    for (int i = 0; i < gZifSmartPool.count; ++i) {
        if (poolElemBytes[i] < bytes) continue;
        if (void* block = mMemPool[i].Alloc()) return block;
        break;  // the next larger pool is never tried
    }
    if (bytes == 0 || bytes > 0xFFFFFFFFu) return nullptr;
    const unsigned long a = HE_uiAlloc(sZifHeap, static_cast<unsigned long>(bytes), 16);
    return a == 0 ? nullptr : PtrOf<void>(static_cast<uint32_t>(a));
}

void aFree(void* block) {
    if (block == nullptr) return;
    for (int i = 0; i < gZifSmartPool.count; ++i)
        if (mMemPool[i].Free(block)) return;
    if (sZifHeap != nullptr) HE_vFree(sZifHeap, AddrOf(block));
}

void aFreeSize(void* block, size_t) { aFree(block); }

}  // namespace ZifAllocator
