// One run of the texture-group block reader over arbitrary bytes, as a 'txf…' chunk reaches the
// registry or as a block in memory is parsed with a load parameter; every level and CLUT the parsed group
// announces is read back, so a record the reader let through that points outside its data shows under
// the address sanitizer. Input: byte 0 picks the path and the load parameter; the rest is the block.
// Shared by the libFuzzer target and the corpus replay in the normal test suite.
#pragma once

#include "graphics/TextureGroup.h"
#include "graphics/TextureGroupManager.h"
#include "platform/gx/TexCodec.h"
#include "tests/fuzz/FuzzHeap.h"

namespace fuzz_txg {

inline void Touch(const uint8_t* p, uint64_t n) {
    volatile uint8_t sum = 0;
    for (uint64_t i = 0; i < n; ++i) sum = static_cast<uint8_t>(sum + p[i]);
}

// Reads every level and CLUT entry of the group.
inline void ReadBack(const TX_STextureGroup* g) {
    for (int32_t t = 0; t < g->textureCount; ++t) {
        const TX_STextureGroupTexture& r = g->textures[t];
        const int32_t levels = r.mipCount < 1 ? 1 : r.mipCount > 4 ? 4 : r.mipCount;
        for (int32_t l = 0; l < levels; ++l) {
            const uint32_t w = std::max<uint32_t>(1, r.width.get() >> l), h = std::max<uint32_t>(1, r.height.get() >> l);
            Touch(g->texelData + r.mips[l].offset.get(), gxtex::LevelSize(static_cast<uint8_t>(r.format), w, h));
        }
        const int32_t c = r.clutIndex.get();
        if (c >= 0 && c < g->clutCount && g->clutData)
            Touch(g->clutData + g->cluts[c].offset.get(), uint64_t(g->cluts[c].entryCount.get()) * 2);
    }
}

inline void Run(const uint8_t* in, size_t size) {
    fuzz::Run run;
    fuzz::Input input(in, size);
    const uint8_t mode = input.Byte();
    TG_vInitModule();
    static constexpr uint32_t kIds[] = {FourCC("txfh"), FourCC("txfu"), FourCC("txfc"), FourCC("txfg"), FourCC("txfd")};
    if ((mode & 1) == 0) {
        // The registry's stream client: the group owns copies of its data once parsed.
        TStreamData* chunk = fuzz::Chunk(kIds[(mode >> 1) % 5], mode, input.Rest(), input.RestSize());
        if (chunk) TG_vStreamCallback(chunk);
        for (int32_t s = 0; s < kTGSlotCount; ++s)
            if (TX_STextureGroup* g = TG_spGetTextureGroup(s)) ReadBack(g);
    } else {
        // A block in memory, parsed with each kind of load parameter; a temporary view keeps the block.
        static constexpr int32_t kParameters[] = {0, kTXLoadNotOwned, kTXLoadTemporaryView, 3};
        const int32_t parameter = kParameters[(mode >> 1) & 3];
        uint8_t* block = fuzz::Copy(input.Rest(), input.RestSize());
        if (block) {
            TX_STextureGroup* g = TX_spDownloadDirectData(Allocator::currentAlloc, block,
                                                          static_cast<uint32_t>(input.RestSize()), nullptr, parameter);
            if (g) {
                ReadBack(g);
                // A temporary view's data are the block's: only the group record goes, as the tools do
                // it. A group that does not own its copies leaves them to the caller.
                const bool copiesLeft = g->dataNotOwned && parameter != kTXLoadTemporaryView;
                uint8_t* texels = g->texelData;
                uint8_t* cluts = g->clutData;
                if (parameter == kTXLoadTemporaryView) TX_GolfFree(g);
                else TX_vFreeTextureGroup(g);
                if (copiesLeft) {
                    if (texels) gGolfAllocator.Free(texels, 0);
                    if (cluts) gGolfAllocator.Free(cluts, 0);
                }
            }
            gGolfAllocator.Free(block, 0);
        }
    }
    TG_vCloseModule();
}

}  // namespace fuzz_txg
