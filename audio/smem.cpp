// The sound library's heap: first fit inside one block, with a table of {offset, length} records that
// grows downward from the block's end while the data grows upward.
#include <cstring>

#include "audio/sserver.h"

namespace {

SNDMEMREC* Slot(SNDMEMHDR* h, int32_t i) {
    // Slot 0 is the highest in memory; slot i lies i records below it.
    return h->records.get() - i;
}

}  // namespace

void SNDMEMI_init(void* block, uint32_t size) {
    size &= ~3u;  // whole words, so that the record table is aligned
    uint8_t* b = static_cast<uint8_t*>(block);
    SNDMEMHDR* h = reinterpret_cast<SNDMEMHDR*>(b);
    const uintptr_t base = (reinterpret_cast<uintptr_t>(b) + 24 + 15) & ~uintptr_t{15};
    h->base = reinterpret_cast<uint8_t*>(base);
    h->records = reinterpret_cast<SNDMEMREC*>(b + size - 8);
    h->size = size;
    h->top = size - 47;
    h->lowestFree = size - 15;
    h->count = 0;
    sndgs.heap = h;
}

void* SNDMEMI_allocz(uint32_t length) {
    SNDMEMHDR* h = sndgs.heap;
    if (!h || length > h->size) return nullptr;
    length = (length + 15) & ~15u;
    const int32_t n = -h->count;
    // The new record lowers the top by 8, so a block must fit below the lowered top.
    if (h->top < 8) return nullptr;
    const uint32_t limit = h->top - 8;
    int32_t at = n;  // the slot the new record takes
    uint32_t start = 0;
    bool found = false;
    for (int32_t i = 0; i <= n; ++i) {
        const uint32_t gapStart = i == 0 ? 0 : Slot(h, i - 1)->offset + Slot(h, i - 1)->length;
        uint32_t gapEnd = i < n ? Slot(h, i)->offset : limit;
        if (gapEnd > limit) gapEnd = limit;
        if (gapEnd >= gapStart && gapEnd - gapStart >= length) {
            at = i;
            start = gapStart;
            found = true;
            break;
        }
    }
    if (!found) return nullptr;
    // Records at and above the slot move one slot down to make room.
    for (int32_t i = n; i > at; --i) *Slot(h, i) = *Slot(h, i - 1);
    *Slot(h, at) = SNDMEMREC{start, length};
    --h->count;
    h->top -= 8;
    const uint32_t room = h->top > start + length ? h->top - (start + length) : 0;
    if (room < h->lowestFree) h->lowestFree = room;
    return h->base.get() + start;
}

void SNDMEMI_free(void* p) {
    SNDMEMHDR* h = sndgs.heap;
    if (!h || !p) return;
    const uintptr_t off = reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(h->base.get());
    const int32_t n = -h->count;
    for (int32_t i = 0; i < n; ++i) {
        if (Slot(h, i)->offset != off) continue;
        for (int32_t j = i + 1; j < n; ++j) *Slot(h, j - 1) = *Slot(h, j);
        ++h->count;
        h->top += 8;
        return;
    }
}

int32_t SNDMEM_gethighwater() {
    SNDMEMHDR* h = sndgs.heap;
    if (!h || h->size == 0) return 0;
    return static_cast<int32_t>((uint64_t{h->size} - h->lowestFree) * 100 / h->size);
}

namespace Snd::Util {

bool GrowBuffer(void** buffer, int32_t* count, int32_t need, int32_t elementSize) {
    if (*count >= need) return true;
    int32_t c = *count;
    if (c == 0)
        c = need;
    else
        while (c < need) c *= 2;
    void* p = SNDMEMI_allocz(static_cast<uint32_t>(c) * static_cast<uint32_t>(elementSize));
    if (!p) return false;
    if (*buffer) {
        MemCpy(p, *buffer, static_cast<uint32_t>(*count) * static_cast<uint32_t>(elementSize));
        SNDMEMI_free(*buffer);
    }
    *buffer = p;
    *count = c;
    return true;
}

void MemCpy(void* dest, const void* src, uint32_t length) {
    if (length == 0 || dest == src) return;
    uint8_t* d = static_cast<uint8_t*>(dest);
    const uint8_t* s = static_cast<const uint8_t*>(src);
    // The widest stride the two pointers' relative alignment allows, then the tail byte by byte.
    const uintptr_t rel = reinterpret_cast<uintptr_t>(d) ^ reinterpret_cast<uintptr_t>(s);
    const uint32_t stride = (rel & 15) == 0 ? 16 : (rel & 7) == 0 ? 8 : (rel & 3) == 0 ? 4 : 1;
    while (length && (reinterpret_cast<uintptr_t>(d) & (stride - 1))) {
        *d++ = *s++;
        --length;
    }
    while (length >= stride) {
        std::memcpy(d, s, stride);
        d += stride;
        s += stride;
        length -= stride;
    }
    while (length--) *d++ = *s++;
}

}  // namespace Snd::Util
