// Command decoding: walks the byte stream of the FIFO or of a display list and applies register loads,
// indexed matrix loads, list calls and primitives.
#include <cstring>

#include "platform/base/Diag.h"
#include "platform/base/Endian.h"
#include "platform/gx/GPCapture.h"
#include "platform/gx/GPMemory.h"
#include "platform/gx/GPPipeline.h"
#include "platform/gx/GPState.h"

namespace gp {

State gState;

namespace {

void (*gDrawDoneSink)() = nullptr;
unsigned gBadOpcodes;

inline uint32_t Rd32(const uint8_t* p) { return LoadBig<uint32_t>(p); }

void WriteXF(uint32_t addr, uint32_t value) {
    if (addr >= 0x1058 || gState.xf[addr] == value) return;
    gState.xf[addr] = value;
    gState.xfSerial++;
    if (addr >= gxreg::kXFViewport && addr < gxreg::kXFViewport + 6) gState.stateSerial++;
}

// A command-processor register load: array bases and strides are read as each vertex is, the other
// registers lay the vertex out.
void WriteCP(uint32_t reg, uint32_t value) {
    State& s = gState;
    if (s.cp[reg] == value) return;
    s.cp[reg] = value;
    if (reg < gxreg::kCPArrayBase || reg >= gxreg::kCPArrayStride + 16) s.vtxSerial++;
}

void WriteBP(uint32_t word) {
    State& s = gState;
    uint32_t reg = word >> 24;
    uint32_t value = word & 0xFFFFFF;
    if (reg == gxreg::kBPMask) {
        s.bpMask = value;
        return;
    }
    if (s.bpMask != 0xFFFFFF) {
        value = (s.bp[reg] & ~s.bpMask) | (value & s.bpMask);
        s.bpMask = 0xFFFFFF;
    }
    if (s.bp[reg] != value) {
        s.bp[reg] = value;
        s.stateSerial++;
    }
    switch (reg) {
        case gxreg::kBPDrawDone:
            // The token does not wait for the drawing: nothing the game can see of the frame buffer
            // (peeks, copies) is read before the queued primitives are drawn, and they read nothing
            // the game may change now. So the game's next field, which sets the token and goes on
            // without waiting for it, overlaps this one's drawing (GXWaitDrawDone waits for it).
            RasterHandOver();
            s.drawDone = true;
            if (gDrawDoneSink) gDrawDoneSink();
            break;
        case gxreg::kBPCopyExec:
            CopyExecute(value);
            s.stateSerial++;  // texture memory or the decoded textures may have changed
            break;
        case gxreg::kBPLoadTlut1: {
            uint32_t src = ((s.bp[gxreg::kBPLoadTlut0] & 0xFFFFFF) << 5) | (gxreg::Bits(value, 21, 3) << 29);
            uint32_t tmem = gxreg::Bits(value, 0, 10) << 9;
            uint32_t bytes = gxreg::Bits(value, 10, 11) * 32;
            LoadTlut(src, tmem, bytes);
            s.stateSerial++;
            break;
        }
        case gxreg::kBPTexInvalidate:
            InvalidateTextureCache();
            s.stateSerial++;
            break;
        default:
            if (reg >= gxreg::kBPTevRegLo && reg < gxreg::kBPTevRegLo + 8) {
                unsigned i = (reg - gxreg::kBPTevRegLo) / 2;
                bool hi = (reg & 1) != 0;  // blue and green
                bool konst = (value >> 23) & 1;
                auto s11 = [](uint32_t v) { return int16_t(int32_t(v << 21) >> 21); };
                uint32_t lo = gxreg::Bits(value, 0, 11), up = gxreg::Bits(value, 12, 11);
                if (konst) {
                    if (hi) {
                        s.kReg[i][2] = uint8_t(lo), s.kReg[i][1] = uint8_t(up);
                    } else {
                        s.kReg[i][0] = uint8_t(lo), s.kReg[i][3] = uint8_t(up);
                    }
                } else if (hi) {
                    s.tevReg[i][2] = s11(lo), s.tevReg[i][1] = s11(up);
                } else {
                    s.tevReg[i][0] = s11(lo), s.tevReg[i][3] = s11(up);
                }
            }
            break;
    }
}

// Indexed load of matrix or light memory from the array registered for it.
void LoadIndexed(unsigned which, uint32_t word) {
    State& s = gState;
    uint32_t index = word >> 16;
    uint32_t count = gxreg::Bits(word, 12, 4) + 1;
    uint32_t addr = word & 0xFFF;
    uint32_t base = s.cp[gxreg::kCPArrayBase + 12 + which];
    uint32_t stride = s.cp[gxreg::kCPArrayStride + 12 + which];
    const uint8_t* p = gpmem::Read(base + index * stride, count * 4, "indexed matrix load");
    if (!p) return;
    for (uint32_t i = 0; i < count; ++i) WriteXF(addr + i, Rd32(p + 4 * i));
}

void BadOpcode(uint8_t op) {
    if (gBadOpcodes < 16) {
        ++gBadOpcodes;
        Diag_Printf("gx: unknown command 0x%02x in the command stream; skipped", op);
    }
}

}  // namespace

void SetDrawDoneSink(void (*sink)()) { gDrawDoneSink = sink; }

namespace {

// The command loop; with `one`, returns after the first complete command.
uint32_t ExecuteLoop(const uint8_t* data, uint32_t size, bool inList, bool one) {
    uint32_t pos = 0;
    while (pos < size) {
        if (one && pos > 0) return pos;
        const uint8_t* p = data + pos;
        uint32_t left = size - pos;
        uint8_t op = p[0];
        if (op & gxreg::kCmdPrimMask) {
            if ((op & 0xF8) > 0xB8) {
                BadOpcode(op);
                pos += 1;
                continue;
            }
            uint32_t used = 0;
            if (!Primitive(p, left, &used)) return pos;
            pos += used;
            continue;
        }
        switch (op) {
            case gxreg::kCmdNop:
            case gxreg::kCmdInvalVtx:
                pos += 1;
                break;
            case gxreg::kCmdLoadCP:
                if (left < 6) return pos;
                WriteCP(p[1], Rd32(p + 2));
                pos += 6;
                break;
            case gxreg::kCmdLoadXF: {
                if (left < 5) return pos;
                uint32_t w = Rd32(p + 1);
                uint32_t count = (w >> 16) + 1, addr = w & 0xFFFF;
                if (left < 5 + count * 4) return pos;
                for (uint32_t i = 0; i < count; ++i) WriteXF(addr + i, Rd32(p + 5 + 4 * i));
                pos += 5 + count * 4;
                break;
            }
            case gxreg::kCmdLoadIndxA:
            case gxreg::kCmdLoadIndxB:
            case gxreg::kCmdLoadIndxC:
            case gxreg::kCmdLoadIndxD:
                if (left < 5) return pos;
                LoadIndexed((op - gxreg::kCmdLoadIndxA) >> 3, Rd32(p + 1));
                pos += 5;
                break;
            case gxreg::kCmdCallDL: {
                if (left < 9) return pos;
                uint32_t addr = Rd32(p + 1), n = Rd32(p + 5);
                pos += 9;
                if (inList) {
                    Diag_Printf("gx: display list called from inside a display list; ignored");
                    break;
                }
                if (const uint8_t* list = gpmem::Read(addr, n, "display list")) {
                    uint32_t used = ExecuteLoop(list, n, true, false);
                    if (used < n) {
                        // Only padding may follow the last command; a cut command is dropped.
                        bool padding = true;
                        for (uint32_t i = used; i < n; ++i) padding = padding && list[i] == 0;
                        if (!padding) Diag_Printf("gx: display list ends inside a command; the rest is dropped");
                    }
                }
                break;
            }
            case gxreg::kCmdLoadBP:
                if (left < 5) return pos;
                WriteBP(Rd32(p + 1));
                pos += 5;
                break;
            default:
                BadOpcode(op);
                pos += 1;
                break;
        }
    }
    return pos;
}

}  // namespace

uint32_t Execute(const uint8_t* data, uint32_t size, bool inList) {
    if (inList || !CaptureHooks()) return ExecuteLoop(data, size, inList, false);
    // A frame capture is armed: command by command, so that each is recorded after what it read.
    uint32_t pos = 0;
    while (pos < size) {
        CaptureTick();
        uint32_t n = ExecuteLoop(data + pos, size - pos, false, true);
        if (n == 0) break;
        if (gCapturing) CaptureCommand(data + pos, n);
        pos += n;
    }
    return pos;
}

}  // namespace gp
