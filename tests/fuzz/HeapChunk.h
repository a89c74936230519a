// A chunk record for the stream clients that fuzz harnesses call directly: the bytes are copied into a
// fresh game-allocator block behind a cleared record, as the loader hands them over (16-aligned, one
// spare byte past the end), so a reader that keeps or frees the block behaves as in the game.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/GolfAllocator.h"
#include "core/UStream.h"

namespace fuzz_support {

inline TStreamData* HeapChunk(uint32_t id, const uint8_t* data, size_t size) {
    auto* block =
        static_cast<uint8_t*>(gGolfAllocator.Alloc(64 + size + 1, QV::TagValuePair(QV::kTagAlignment, 16)));
    if (!block) std::abort();
    auto* r = reinterpret_cast<TStreamData*>(block);
    std::memset(r, 0, sizeof *r);
    r->data = block + 64;
    r->chunkId = id;
    r->dataSize = static_cast<uint32_t>(size);
    if (size) std::memcpy(block + 64, data, size);
    return r;
}

// Walks input made of frames [which, size hi, size lo, bytes...] (a short last frame keeps what is left)
// and calls visit(which, bytes, size) for each.
template <typename Visit>
void ForEachFrame(const uint8_t* in, size_t size, Visit&& visit) {
    size_t at = 0;
    while (at + 3 <= size) {
        const uint8_t which = in[at];
        size_t n = (static_cast<size_t>(in[at + 1]) << 8) | in[at + 2];
        at += 3;
        if (n > size - at) n = size - at;
        visit(which, in + at, n);
        at += n;
    }
}

}  // namespace fuzz_support
