// One run of the graphics processor over a display list of arbitrary bytes, as a display list loaded
// from the disc is called: the list lies in memory the processor knows, fenced by poisoned bytes, and
// every vertex array points into a small known buffer, so only the memory checks stand between a
// hostile list and memory outside the arenas (texture loads, copies and array bases the list itself
// sets). The processor is reset before each run so a run does not depend on the one before. Shared by
// the libFuzzer target and the corpus replay of the graphics tests.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/gx/GX.h"
#include "platform/gx/GXHost.h"
#include "platform/os/OS.h"
#include "tests/fuzz/FuzzHeap.h"

namespace fuzz_gx {

constexpr size_t kMaxList = 16384;
alignas(32) inline uint8_t gList[kMaxList + 64];
alignas(32) inline uint8_t gArrays[4096];
alignas(32) inline uint8_t gFifo[256 * 1024];

inline void Run(const uint8_t* in, size_t size) {
    static const bool mapped = (OSHostMapArenas(), true);
    (void)mapped;
    GXHost_Reset();
    GXInit(gFifo, sizeof gFifo);
    GXSetViewport(0, 0, 64, 64, 0, 1);
    GXSetScissor(0, 0, 64, 64);
    for (uint32_t i = 0; i < sizeof gArrays; ++i) gArrays[i] = static_cast<uint8_t>(i * 37 + 11);
    for (uint32_t a = GX_VA_POS; a <= GX_VA_TEX7; ++a)
        GXSetArray(static_cast<GXAttr>(a), gArrays + (a - GX_VA_POS) * 128, 12);

    const size_t n = std::min(size, kMaxList);
    const size_t padded = (n + 31) & ~size_t{31};
    fuzz::Unpoison(gList, sizeof gList);
    std::memset(gList, 0, sizeof gList);  // 0 is the no-operation command
    std::memcpy(gList, in, n);
    fuzz::Poison(gList + padded, sizeof gList - padded);
    if (padded) GXCallDisplayList(gList, static_cast<uint32_t>(padded));
    GXDrawDone();
    fuzz::Unpoison(gList, sizeof gList);
}

}  // namespace fuzz_gx
