// Blocks of a data-stream file built byte by byte from the format's tables, and a fixture that runs the
// loader's container walk, assembly and dispatch over blocks held in memory.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/GolfAllocator.h"
#include "core/Resources.h"
#include "core/UStream.h"
#include "core/UStreamInternal.h"
#include "platform/base/Endian.h"
#include "platform/base/FourCC.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/ArenaWatch.h"

namespace stream_test {

using Bytes = std::vector<uint8_t>;

inline void Put32(Bytes& b, uint32_t v) {
    uint8_t w[4];
    StoreBig<uint32_t>(w, v);
    b.insert(b.end(), w, w + 4);
}

// One block, container chunk by container chunk.
struct Block {
    Bytes b;

    Block& chunk(uint32_t id, const Bytes& body) {
        Put32(b, id);
        Put32(b, static_cast<uint32_t>(8 + body.size()));
        b.insert(b.end(), body.begin(), body.end());
        return *this;
    }
    // A chunk nobody reads, `size` bytes long in all.
    Block& pad(uint32_t size, uint32_t id = FourCC("PADD")) { return chunk(id, Bytes(size - 8, 0xAB)); }
    // A 'SHOC' piece: words 0x08 and 0x0C, the sub-tag, then `body` from 0x14.
    Block& shoc(uint32_t subTag, const Bytes& body) {
        Bytes inner(8, 0xEE);  // the two words the loader does not read
        Put32(inner, subTag);
        inner.insert(inner.end(), body.begin(), body.end());
        return chunk(FourCC("SHOC"), inner);
    }
    Block& shdr(uint32_t id, uint32_t subId, uint32_t memoryClass, uint32_t dataSize, uint32_t n1 = 0, uint32_t n2 = 0,
                uint32_t n3 = 0, const Bytes& extra = Bytes(16, 0)) {
        Bytes body;
        for (uint32_t w : {memoryClass, id, subId, dataSize, n1, n2, n3}) Put32(body, w);
        body.insert(body.end(), extra.begin(), extra.end());
        return shoc(FourCC("SHDR"), body);
    }
    Block& sdat(const Bytes& data) {
        Bytes body(0x40 - 0x14 + data.size(), 0);
        std::copy(data.begin(), data.end(), body.begin() + (0x40 - 0x14));
        return shoc(FourCC("SDAT"), body);
    }
    Block& rdat(uint32_t length, const Bytes& tokens) {
        Bytes body(0x40 - 0x14, 0);
        Put32(body, length);
        body.insert(body.end(), tokens.begin(), tokens.end());
        return shoc(FourCC("Rdat"), body);
    }
    Block& zdat(const Bytes& compressed) {
        Bytes body;
        Put32(body, static_cast<uint32_t>(compressed.size()));
        body.insert(body.end(), compressed.begin(), compressed.end());
        return shoc(FourCC("Zdat"), body);
    }
    Block& fill() { return chunk(FourCC("FILL"), {}); }
    Block& swvr(const std::string& name) {
        Bytes body(0x40 - 8, 0);
        Bytes n(16, 0);
        std::memcpy(n.data(), name.data(), std::min<size_t>(16, name.size()));
        body.insert(body.end(), n.begin(), n.end());
        return chunk(FourCC("SWVR"), body);
    }
    Block& raw(const Bytes& bytes) {
        b.insert(b.end(), bytes.begin(), bytes.end());
        return *this;
    }
    // The block padded out to 24,576 bytes (with bytes that would be garbage to the parser).
    Bytes full(uint8_t padding = 0xFF) const {
        Bytes out = b;
        out.resize(kStreamBlockSize, padding);
        return out;
    }
};

inline Bytes Pattern(size_t n, uint32_t seed = 1) {
    Bytes v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>((i * 131 + seed * 17 + (i >> 7)) & 0xFF);
    return v;
}

inline Bytes Deflate(const Bytes& data) {
    uLongf n = compressBound(static_cast<uLong>(data.size()));
    Bytes out(n);
    compress2(out.data(), &n, data.data(), static_cast<uLong>(data.size()), 9);
    out.resize(n);
    return out;
}

inline Bytes NameBlock(const std::vector<std::string>& names) {
    Bytes b(1, 0);  // offset 0: the empty name
    for (const auto& n : names) {
        b.insert(b.end(), n.begin(), n.end());
        b.push_back(0);
    }
    return b;
}

// A chunk as the catch-all client saw it.
struct Got {
    uint32_t id, subId, memoryClass, dataSize, delivered;
    Bytes data;
    std::string names[3];
    uintptr_t dataAddress;
    int arena;           // where the block lies: 0, 1 (arenas 1 and 2) or 3
    bool fromTop;        // taken from the top of its arena
    size_t extraOffset;  // data - record
};

// Runs in a round (IGPlayHole), where memory class 1 lands in arena 2 and class 3 in arena 3, so the arena
// of a chunk's block tells the class it was asked for.
struct LoaderFixture : ::testing::Test {
    arena_watch::Mode mode{arena_watch::kRoundMode};
    int64_t bytesBefore = 0;
    DiagCapture diag;
    static inline std::vector<Got>* sGot = nullptr;
    std::vector<Got> got;

    static void CatchAll(TStreamData* r, uint32_t delivered) {
        Got g{r->chunkId, r->subId, r->memoryClass, r->dataSize, delivered, {}, {}, 0, 0, false, 0};
        g.data.assign(r->data.get(), r->data.get() + delivered);
        for (int k = 0; k < 3; ++k) g.names[k] = r->name[k].get() ? r->name[k].get() : "<null>";
        g.dataAddress = reinterpret_cast<uintptr_t>(r->data.get());
        g.arena = arena_watch::ArenaOf(r);
        g.fromTop = arena_watch::FromTop(r);
        g.extraOffset = static_cast<size_t>(r->data.get() - reinterpret_cast<uint8_t*>(r));
        sGot->push_back(g);
        gGolfAllocator.Free(r, 0);
    }

    void SetUp() override {
        CoreSetUpOnce();
        bytesBefore = arena_watch::BytesInUse();
        sGot = &got;
        Stream_InitOnce();
        Stream_InitModule();
        Resources_InitModule();
        Stream_SetCatchAllClient(&CatchAll);
    }
    void TearDown() override {
        Stream_SetCatchAllClient(nullptr);
        Stream_CloseModule();
        Resources_CloseModule();
        Stream_CloseOnce();
        EXPECT_EQ(arena_watch::BytesInUse(), bytesBefore) << "a block was not freed";
        sGot = nullptr;
    }

    void drain() {
        while (TStreamData* r = SM_TakeCompleted()) SM_Dispatch(r);
    }
    // Parses the blocks in order (the last may be short) and dispatches what completes.
    void parse(const std::vector<Bytes>& blocks) {
        const QV::TagValuePair memoryClass(QV::kTagMemoryClass, 0);
        const QV::TagValuePair alignment(QV::kTagAlignment, 64, &memoryClass);
        auto* buf = static_cast<StreamBlockBuf*>(gGolfAllocator.Alloc(kStreamBufferStride, alignment));
        for (const Bytes& block : blocks) {
            std::memset(buf, 0, kStreamBufferStride);
            std::memcpy(buf->data(), block.data(), std::min<size_t>(block.size(), kStreamBlockSize));
            buf->validBytes = static_cast<uint32_t>(std::min<size_t>(block.size(), kStreamBlockSize));
            while (!SM_ParseBuffer(buf)) drain();
        }
        gGolfAllocator.Free(buf, 0);
        drain();
    }
};

}  // namespace stream_test
