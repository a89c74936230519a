// The software graphics processor: its register files, the embedded frame buffer and the texture
// memory that holds look-up tables. The processor side of the library; no library call is made here.
#pragma once

#include <cstdint>

#include "platform/gx/GXRegs.h"

namespace gp {

constexpr int kEfbWidth = 640;
constexpr int kEfbHeight = 528;

struct State {
    uint32_t bp[256];
    uint32_t cp[256];
    uint32_t xf[0x1058];  // matrix and light memory, then the registers from 0x1000
    uint32_t bpMask;      // applies to the next BP load only

    // TEV registers as loaded (11-bit signed components r, g, b, a), and the konst colours.
    int16_t tevReg[4][4];
    uint8_t kReg[4][4];

    bool drawDone;
    uint32_t nestedCalls;
    // Derived state is rebuilt lazily when these grow. A load that leaves a register as it was (the
    // library sends the same vertex formats, modes and matrices again for every draw) grows none.
    uint64_t stateSerial;  // pixel and set-up state: a BP register or the viewport changed
    uint64_t vtxSerial;    // vertex layout: descriptor, attribute format or default matrix index changed
    uint64_t xfSerial;     // matrix, light or transform register memory changed
};

// The processor's registers (one processor per program); inline so that per-vertex code reads them
// without a call.
extern State gState;
inline State& St() { return gState; }

// Executes the complete commands at the start of data[0, size); returns the bytes consumed. An
// incomplete command at the end is left for the next call. `inList` forbids nested list calls.
uint32_t Execute(const uint8_t* data, uint32_t size, bool inList);

// Resets registers, texture memory and the embedded frame buffer.
void Reset();

// Called (on the thread that runs the processor) when a draw-done token passes.
void SetDrawDoneSink(void (*sink)());

// Embedded frame buffer (Efb.cpp).
uint32_t* EfbColor();  // 0xAARRGGBB, already reduced to the pixel format's precision and expanded
uint32_t* EfbDepth();  // 24-bit
uint32_t EfbPeekColor(int x, int y);
uint32_t EfbPeekDepth(int x, int y);
void EfbClear();
// Waits until every primitive the processor has taken is drawn into the embedded frame buffer.
void WaitDrawn();
void CopyExecute(uint32_t cmd);  // the copy command register was written

// Texture memory look-up tables (Texture.cpp).
uint8_t* TlutMem();  // 512 KiB: texture memory from 0x80000
void LoadTlut(uint32_t srcAddr, uint32_t tmemOffset, uint32_t bytes);
void InvalidateTextureCache();

// Primitives (Vertex.cpp): executes one primitive whose bytes are all present; returns false when
// `size` is too small for its vertices, with *needed set to the full size.
bool Primitive(const uint8_t* data, uint32_t size, uint32_t* consumed);

}  // namespace gp
