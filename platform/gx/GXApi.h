// Internal state of the library side: the shadow copies of registers that several calls share, and the
// writers of the command stream (to the FIFO or into a display list being recorded).
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/base/Endian.h"
#include "platform/gx/GXRegs.h"
#include "platform/gx/GXStruct.h"

namespace gxapi {

struct Shadow {
    uint32_t genMode;
    uint32_t vcdLo, vcdHi;
    uint32_t vatA[8], vatB[8], vatC[8];
    uint32_t matIndexA, matIndexB;
    uint32_t tevOrder[8];
    uint32_t tevColorEnv[16], tevAlphaEnv[16];
    uint32_t tevKSel[8];
    uint32_t zMode, blendMode, peControl, constAlpha;
    uint32_t alphaCompare;
    uint32_t linePtWidth;
    uint32_t chanCtrl[4];
    uint32_t numChans;
    uint32_t texGen[8], postTexGen[8];
    uint32_t copySrcTL, copySrcWH;       // display copy source
    uint32_t texCopySrcTL, texCopySrcWH; // texture copy source
    uint32_t dispDstStride, texDstStride;
    uint32_t dispCopyExec;               // gamma and other display-copy bits
    uint32_t texCopyExec;                // format and box filter of texture copies
    uint32_t yScale;
    uint32_t copyFilter0, copyFilter1;
    uint32_t scissorTL, scissorBR;
    int32_t scissorOffX, scissorOffY;
    float projection[7];                 // six parameters, then the type
    float viewport[6];                   // left, top, width, height, near, far
    uint32_t cullMode;
    GXDrawDoneCallback drawDoneCb;
};

Shadow& S();

// Stream writers: to the display list being recorded, or to the FIFO. Commands for the FIFO are
// staged in a buffer that belongs to the thread writing them: [gPutPtr, gPutEnd) is its free room (empty
// while a display list is recorded), so the common write is a copy and a pointer step; the rest goes
// through PutSlow.
extern uint8_t* gPutPtr;
extern uint8_t* gPutEnd;
void PutSlow(const void* p, uint32_t n);

inline void PutBytes(const void* p, uint32_t n) {
    if (size_t(gPutEnd - gPutPtr) >= n) {
        std::memcpy(gPutPtr, p, n);
        gPutPtr += n;
    } else {
        PutSlow(p, n);
    }
}
inline void Put8(uint8_t v) { PutBytes(&v, 1); }
inline void Put16(uint16_t v) {
    uint8_t b[2];
    StoreBig<uint16_t>(b, v);
    PutBytes(b, 2);
}
inline void Put32(uint32_t v) {
    uint8_t b[4];
    StoreBig<uint32_t>(b, v);
    PutBytes(b, 4);
}
inline void PutF32(float v) {
    uint8_t b[4];
    StoreBig<float>(b, v);
    PutBytes(b, 4);
}

inline void LoadBP(uint32_t reg, uint32_t value) { Put8(gxreg::kCmdLoadBP), Put32((reg << 24) | (value & 0xFFFFFF)); }
inline void LoadCP(uint8_t reg, uint32_t value) { Put8(gxreg::kCmdLoadCP), Put8(reg), Put32(value); }
inline void LoadXF(uint16_t addr, uint32_t value) { Put8(gxreg::kCmdLoadXF), Put32(addr), Put32(value); }
inline void LoadXFHeader(uint16_t addr, uint32_t count) {
    Put8(gxreg::kCmdLoadXF);
    Put32(((count - 1) << 16) | addr);
}

// FIFO side (GXFifo.cpp).
void FifoKick();          // lets the processor run over what has been written
bool RecordingList();     // a display list is open
void ListWrite(const uint8_t* p, uint32_t n);

// Recorder (GXRecorder.cpp): formats one call when recording is on.
bool RecOn();
// Suspends recording inside a call that is built on another public call.
void GXRecorder_Pause(bool pause);
void Rec(const char* name, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// Resets the shadow registers to the power-on values (GXManage.cpp).
void ResetShadow();
void ResetFifo();
void SetCpuFifo(void* base, uint32_t size);

}  // namespace gxapi

#define GX_REC(name, ...)                                       \
    do {                                                        \
        if (gxapi::RecOn()) gxapi::Rec(name, __VA_ARGS__);      \
    } while (0)
