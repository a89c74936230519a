// One run of the graphics processor over arbitrary commands, with its memory checks as the only guard
// between hostile input and memory outside the arenas. Byte 0 picks the path. Even: the rest is a
// display list, called as one loaded from the disc is; it lies in memory the processor knows, fenced
// by poisoned bytes, and every vertex array points into a small buffer in the arenas (the list may set other
// bases, texture loads and copies itself). Odd: the rest is read as a sequence of library calls with
// arbitrary arguments (vertex descriptions, array bases, texture and palette loads, copies, primitives
// whose vertex data need not match their format), which fill the FIFO. The processor is reset before
// each run so a run does not depend on the one before. Shared by the libFuzzer target and the corpus
// replay of the graphics tests.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/base/Ptr32.h"
#include "platform/gx/GX.h"
#include "platform/gx/GXHost.h"
#include "platform/os/OS.h"
#include "tests/fuzz/FuzzHeap.h"

extern "C" char __executable_start;
extern "C" char end;

namespace fuzz_gx {

constexpr size_t kMaxList = 16384;
alignas(32) inline uint8_t gList[kMaxList + 64];
// The arrays, texture and copy buffer the calls point at lie at the top of the second arena, memory the
// processor may use whole: a copy that runs past them stays in the arena (or is refused at its end).
constexpr uint32_t kArraysBytes = 4096;
inline uint8_t* const gArrays = reinterpret_cast<uint8_t*>(OS_MEM2_BASE + OS_MEM2_SIZE - (1u << 20));
alignas(32) inline uint8_t gFifo[256 * 1024];

// Library calls read from the bytes; addresses are arbitrary 32-bit values or places in the known
// buffers.
inline void Calls(const uint8_t* in, size_t size) {
    fuzz::Input input(in, size);
    // The memory check lets the processor use the program image's static data (tests keep buffers
    // there, and so does the interim auxiliary frame buffer), so an access there that runs from one
    // variable into the next is allowed, though the address sanitizer objects: arbitrary addresses are
    // kept out of the image.
    auto address = [&]() -> void* {
        const uint8_t how = input.Byte();
        if (how < 128) return gArrays + (how * 32) % kArraysBytes;
        uint32_t a = input.Be32();
        const auto lo = reinterpret_cast<uintptr_t>(&__executable_start), hi = reinterpret_cast<uintptr_t>(&end);
        if (a >= lo && a < hi) a ^= 0x80000000u;
        return PtrOf<void>(a);
    };
    static constexpr GXPrimitive kPrimitives[] = {GX_QUADS, GX_TRIANGLES, GX_TRIANGLESTRIP, GX_TRIANGLEFAN,
                                                  GX_LINES, GX_LINESTRIP, GX_POINTS};
    for (int calls = 0; calls < 64 && input.RestSize() > 0; ++calls) {
        const uint8_t op = input.Byte();
        const auto attr = static_cast<GXAttr>(GX_VA_POS + input.Byte() % (GX_VA_TEX7 - GX_VA_POS + 1));
        switch (op % 10) {
            case 0: GXSetVtxDesc(attr, static_cast<GXAttrType>(input.Byte() & 3)); break;
            case 1: {
                const uint8_t b = input.Byte();
                GXSetVtxAttrFmt(static_cast<GXVtxFmt>(b & 7), attr, static_cast<GXCompCnt>((b >> 3) & 1),
                                static_cast<GXCompType>(((b >> 4) & 7) % 6), input.Byte() & 31);
                break;
            }
            case 2: {
                void* base = address();
                GXSetArray(attr, base, input.Byte());
                break;
            }
            case 3: {
                const uint8_t b = input.Byte();
                const uint16_t vertices = input.Byte() & 15;
                GXBegin(kPrimitives[b % 7], static_cast<GXVtxFmt>((b >> 4) & 7), vertices);
                // Vertex data of any length: a mismatch with the format is what a hostile stream holds.
                const int words = input.Byte() & 63;
                for (int i = 0; i < words; ++i) {
                    const uint8_t v = input.Byte();
                    switch (v & 3) {
                        case 0: GXPosition1x8(v); break;
                        case 1: GXPosition1x16(uint16_t(v << 8 | input.Byte())); break;
                        case 2: GXPosition3f32(float(v), float(input.Byte()), 0.5f); break;
                        default: GXColor4u8(v, input.Byte(), 0, 255); break;
                    }
                }
                GXEnd();
                break;
            }
            case 4: {
                GXTexObj obj;
                const uint8_t b = input.Byte();
                void* image = address();
                const auto w = uint16_t(1 + input.Byte() * 4);
                const auto h = uint16_t(1 + input.Byte() * 4);
                GXInitTexObj(&obj, image, w, h, b % 15, GX_CLAMP, GX_REPEAT, (b >> 4) & 1);
                GXLoadTexObj(&obj, static_cast<GXTexMapID>(input.Byte() & 7));
                break;
            }
            case 5: {
                GXTlutObj tlut;
                void* lut = address();
                const auto format = static_cast<GXTlutFmt>(input.Byte() % 3);
                GXInitTlutObj(&tlut, lut, format, uint16_t(input.Byte() << 4));
                GXLoadTlut(&tlut, input.Byte() & 15);
                break;
            }
            case 6: {
                uint8_t v[8];
                for (uint8_t& x : v) x = input.Byte();  // read in order: argument order is unspecified
                GXSetTexCopySrc(v[0], v[1], uint16_t(v[2] + 1), uint16_t(v[3] + 1));
                GXSetTexCopyDst(uint16_t(v[4] + 1), uint16_t(v[5] + 1), v[6] % 16, v[7] & 1);
                void* dest = address();
                GXCopyTex(dest, input.Byte() & 1);
                break;
            }
            case 7: {
                GXSetDispCopySrc(0, 0, 64, 64);
                GXSetDispCopyDst(uint16_t(input.Byte() * 4), 64);
                void* dest = address();
                GXCopyDisp(dest, GX_FALSE);
                break;
            }
            case 8: {
                GXSetNumTexGens(input.Byte() % 9);
                GXSetNumChans(input.Byte() % 3);
                GXSetNumTevStages(uint8_t(1 + input.Byte() % 16));
                uint8_t v[4];
                for (uint8_t& x : v) x = input.Byte();
                GXSetTevOrder(static_cast<GXTevStageID>(v[0] % 16), static_cast<GXTexCoordID>(v[1] % 9), v[2] % 9,
                              static_cast<GXChannelID>(v[3] % 9));
                break;
            }
            default: {
                void* list = address();
                GXCallDisplayList(list, uint32_t(input.Byte()) * 32);
                break;
            }
        }
    }
}

inline void Run(const uint8_t* in, size_t size) {
    // One rasterising thread: the pixels are the same whatever the number, and a fuzzing process keeps
    // to its core.
    static const bool mapped = (OSHostMapArenas(), GXHost_SetThreads(1), true);
    (void)mapped;
    GXHost_Reset();
    GXInit(gFifo, sizeof gFifo);
    GXSetViewport(0, 0, 64, 64, 0, 1);
    GXSetScissor(0, 0, 64, 64);
    for (uint32_t i = 0; i < kArraysBytes; ++i) gArrays[i] = static_cast<uint8_t>(i * 37 + 11);
    for (uint32_t a = GX_VA_POS; a <= GX_VA_TEX7; ++a)
        GXSetArray(static_cast<GXAttr>(a), gArrays + (a - GX_VA_POS) * 128, 12);

    if (size == 0) return;
    const bool fifo = in[0] & 1;
    ++in, --size;
    if (fifo) {
        Calls(in, size);
        GXDrawDone();
        return;
    }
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
