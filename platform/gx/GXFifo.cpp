// The command FIFO and display-list recording on the library side. Calls write their commands into
// a staging buffer (or the display list being recorded); a kick moves them into the FIFO and lets the
// processor run until the FIFO is empty or a breakpoint holds it. Commands behind an enabled breakpoint
// wait until the breakpoint is disabled, as on the console, where the display code releases its frame
// copy at the next retrace.
//
// The staging buffer belongs to the thread that writes commands (the game's drawing thread): only it
// moves staged bytes into the FIFO, under the lock. Another thread that releases the breakpoint (the
// retrace, on the timer thread) runs the processor over what is already in the FIFO and never touches
// the staging buffer, which the writer may be filling at that moment.
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/base/Diag.h"
#include "platform/base/Endian.h"
#include "platform/base/Ptr32.h"
#include "platform/gx/GPState.h"
#include "platform/gx/GX.h"
#include "platform/gx/GXApi.h"
#include "platform/gx/GXHost.h"

namespace gxapi {
namespace {

struct FifoWords {  // our layout of GXFifoObj
    uint32_t base, size, hiWater, loWater;
};

constexpr size_t kStageBytes = 64 * 1024;
alignas(32) uint8_t gStage[kStageBytes];

std::recursive_mutex gLock;  // the queue and the processor
std::vector<uint8_t> gQueue;
size_t gQueueRead;            // bytes of gQueue already executed
uint64_t gWritten;            // bytes ever moved into the queue
uint64_t gExecuted;           // bytes ever executed
bool gBpEnabled, gBpHit;
uint64_t gBpAt;
GXBreakPtCallback gBpCallback;
std::atomic<uint32_t> gDrawDoneSeen{0};
uint32_t gDrawDoneIssued;
void (*gStall)() = nullptr;

GXFifoObj gCpuFifo;
uint32_t gFifoBase, gFifoSize;

// Display list being recorded.
uint8_t* gList;
uint32_t gListCap, gListLen;
bool gListOverflow;

void OnDrawDone() {
    gDrawDoneSeen.fetch_add(1);
    if (S().drawDoneCb) S().drawDoneCb();
}

// Bytes staged and not yet in the FIFO (by the writing thread only).
size_t Staged() { return gPutEnd ? size_t(gPutPtr - gStage) : 0; }

// Moves the staged bytes into the FIFO (by the writing thread only, under the lock).
void TakeStaging() {
    size_t n = Staged();
    if (n == 0) return;
    gQueue.insert(gQueue.end(), gStage, gStage + n);
    gWritten += n;
    gPutPtr = gStage;
}

// Runs the processor, after moving the staged bytes into the FIFO when `writer` (the call comes from
// the thread writing commands); returns true when it has just stopped at the breakpoint.
bool RunLocked(bool writer) {
    if (writer && !gBpEnabled && gQueueRead == gQueue.size() && !S().drawDoneCb) {
        // Nothing waits in the FIFO and nothing can hold the processor: it runs straight over the
        // staged bytes, and only an incomplete command at their end is kept in the FIFO. (Without a
        // draw-done callback, nothing the processor calls can write commands meanwhile.)
        size_t n = Staged();
        if (n == 0) return false;
        gQueue.clear();
        gQueueRead = 0;
        uint32_t done = gp::Execute(gStage, uint32_t(n), false);
        gWritten += n;
        gExecuted += done;
        if (done < n) gQueue.insert(gQueue.end(), gStage + done, gStage + n);
        gPutPtr = gStage;
        return false;
    }
    if (writer) TakeStaging();
    if (gBpEnabled && gBpHit) return false;
    uint64_t limit = gWritten;
    if (gBpEnabled && gBpAt < limit) limit = gBpAt;
    if (limit > gExecuted) {
        uint32_t n = gp::Execute(gQueue.data() + gQueueRead, uint32_t(limit - gExecuted), false);
        gQueueRead += n;
        gExecuted += n;
    }
    if (gQueueRead > (1u << 20) && gQueueRead * 2 > gQueue.size()) {
        gQueue.erase(gQueue.begin(), gQueue.begin() + ptrdiff_t(gQueueRead));
        gQueueRead = 0;
    }
    if (gBpEnabled && !gBpHit && limit == gBpAt && (gExecuted == gBpAt || gWritten > gBpAt)) {
        gBpHit = true;
        return true;
    }
    return false;
}

void Run() {
    bool hit;
    GXBreakPtCallback cb;
    {
        std::lock_guard<std::recursive_mutex> g(gLock);
        hit = RunLocked(true);
        cb = gBpCallback;
    }
    if (hit && cb) cb();
}

}  // namespace

uint8_t* gPutPtr = gStage;
uint8_t* gPutEnd = gStage + kStageBytes;

// The staging buffer is full, or a display list is being recorded.
void PutSlow(const void* p, uint32_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    if (gList) {
        ListWrite(b, n);
        return;
    }
    Run();  // the processor takes what is staged
    if (n <= size_t(gPutEnd - gPutPtr)) {
        std::memcpy(gPutPtr, b, n);
        gPutPtr += n;
        return;
    }
    std::lock_guard<std::recursive_mutex> g(gLock);
    gQueue.insert(gQueue.end(), b, b + n);
    gWritten += n;
}

void FifoKick() {
    if (!gList) Run();
}

bool RecordingList() { return gList != nullptr; }

void ListWrite(const uint8_t* p, uint32_t n) {
    if (gListOverflow || n > gListCap - gListLen) {
        gListOverflow = true;
        return;
    }
    std::memcpy(gList + gListLen, p, n);
    gListLen += n;
}

void ResetFifo() {
    std::lock_guard<std::recursive_mutex> g(gLock);
    gPutPtr = gStage;
    gPutEnd = gStage + kStageBytes;
    gQueue.clear();
    gQueueRead = 0;
    gWritten = gExecuted = 0;
    gBpEnabled = gBpHit = false;
    gBpAt = 0;
    gBpCallback = nullptr;
    gDrawDoneSeen = 0;
    gDrawDoneIssued = 0;
    gList = nullptr;
    gListCap = gListLen = 0;
    gListOverflow = false;
    gp::SetDrawDoneSink(OnDrawDone);
}

void SetCpuFifo(void* base, uint32_t size) {
    std::memset(&gCpuFifo, 0, sizeof gCpuFifo);
    gFifoBase = base ? AddrOf(base) : 0;
    gFifoSize = size;
    FifoWords w{gFifoBase, size, size > 16384 ? size - 16384 : size, size / 2};
    std::memcpy(gCpuFifo.bytes, &w, sizeof w);
}

}  // namespace gxapi

using namespace gxapi;

GXFifoObj* GXGetCPUFifo(void) {
    GX_REC("GXGetCPUFifo", "%s", "");
    return &gCpuFifo;
}

GXFifoObj* GXGetGPFifo(void) {
    GX_REC("GXGetGPFifo", "%s", "");
    return &gCpuFifo;
}

void* GXGetFifoBase(const GXFifoObj* fifo) {
    FifoWords w;
    std::memcpy(&w, fifo->bytes, sizeof w);
    return PtrOf<void>(w.base);
}

uint32_t GXGetFifoSize(const GXFifoObj* fifo) {
    FifoWords w;
    std::memcpy(&w, fifo->bytes, sizeof w);
    return w.size;
}

// The pointers are positions in the FIFO's ring: the byte counts wrapped to its size.
void GXGetFifoPtrs(GXFifoObj* fifo, void** readPtr, void** writePtr) {
    GX_REC("GXGetFifoPtrs", "0x%x", fifo ? AddrOf(fifo) : 0u);
    std::lock_guard<std::recursive_mutex> g(gLock);
    uint32_t size = gFifoSize ? gFifoSize : 1;
    uint64_t written = gWritten + Staged();  // called by the writing thread
    if (readPtr) *readPtr = PtrOf<void>(gFifoBase + uint32_t(gExecuted % size));
    if (writePtr) *writePtr = PtrOf<void>(gFifoBase + uint32_t(written % size));
}

void GXFlush(void) {
    GX_REC("GXFlush", "%s", "");
    FifoKick();
}

void GXSetDrawDone(void) {
    GX_REC("GXSetDrawDone", "%s", "");
    gDrawDoneIssued++;
    LoadBP(gxreg::kBPDrawDone, 2);
    FifoKick();
}

void GXWaitDrawDone(void) {
    GX_REC("GXWaitDrawDone", "%s", "");
    for (;;) {
        Run();
        if (int32_t(gDrawDoneSeen.load() - gDrawDoneIssued) >= 0) {
            // The token passes the processor without waiting for the raster threads (the game goes on
            // while a field is drawn); a caller that waits for it also waits for the pixels, as the
            // console's does, so that what it times or frees afterwards is done with.
            std::lock_guard<std::recursive_mutex> g(gLock);
            gp::WaitDrawn();
            return;
        }
        bool held;
        {
            std::lock_guard<std::recursive_mutex> g(gLock);
            held = gBpEnabled && gBpHit;
            if (!held && !gList) {
                // Nothing holds the processor, yet the token did not pass: the stream stops inside a
                // command (a primitive given fewer vertex bytes than its format needs). The console
                // would hang; the unusable rest of the stream is dropped instead.
                Diag_Printf("gx: GXDrawDone: the command stream ends inside a command (%llu bytes dropped)",
                            static_cast<unsigned long long>(gWritten - gExecuted));
                gExecuted = gWritten;
                gQueue.clear();
                gQueueRead = 0;
                gDrawDoneSeen = gDrawDoneIssued;
                return;
            }
        }
        // Held by a breakpoint: only the next retrace releases it.
        if (gStall) gStall();
        else std::this_thread::yield();
    }
}

void GXDrawDone(void) {
    GX_REC("GXDrawDone", "%s", "");
    gDrawDoneIssued++;
    LoadBP(gxreg::kBPDrawDone, 2);
    GXWaitDrawDone();
}

GXDrawDoneCallback GXSetDrawDoneCallback(GXDrawDoneCallback cb) {
    GX_REC("GXSetDrawDoneCallback", "0x%lx", reinterpret_cast<unsigned long>(cb));
    GXDrawDoneCallback old = S().drawDoneCb;
    S().drawDoneCb = cb;
    return old;
}

void GXPixModeSync(void) {
    GX_REC("GXPixModeSync", "%s", "");
    LoadBP(gxreg::kBPPixModeSync, 0);
}

void GXTexModeSync(void) {
    GX_REC("GXTexModeSync", "%s", "");
    LoadBP(gxreg::kBPPixModeSync, 1);
}

GXBreakPtCallback GXSetBreakPtCallback(GXBreakPtCallback cb) {
    GX_REC("GXSetBreakPtCallback", "0x%lx", reinterpret_cast<unsigned long>(cb));
    std::lock_guard<std::recursive_mutex> g(gLock);
    GXBreakPtCallback old = gBpCallback;
    gBpCallback = cb;
    return old;
}

void GXEnableBreakPt(void* breakPtr) {
    GX_REC("GXEnableBreakPt", "0x%x", breakPtr ? AddrOf(breakPtr) : 0u);
    bool hit;
    GXBreakPtCallback cb;
    {
        std::lock_guard<std::recursive_mutex> g(gLock);
        TakeStaging();
        // Map the address in the ring back to a byte count at or before the write position.
        uint32_t size = gFifoSize ? gFifoSize : 1;
        uint32_t at = breakPtr ? AddrOf(breakPtr) - gFifoBase : 0;
        uint32_t wpos = uint32_t(gWritten % size);
        uint64_t back = (uint64_t(wpos) + size - (at % size)) % size;
        gBpAt = gWritten >= back ? gWritten - back : 0;
        if (gBpAt < gExecuted) gBpAt = gExecuted;  // already passed: stops where the processor stands
        gBpEnabled = true;
        gBpHit = false;
        hit = RunLocked(true);
        cb = gBpCallback;
    }
    if (hit && cb) cb();
}

void GXDisableBreakPt(void) {
    GX_REC("GXDisableBreakPt", "%s", "");
    {
        std::lock_guard<std::recursive_mutex> g(gLock);
        gBpEnabled = false;
        gBpHit = false;
    }
    // Commands held behind the breakpoint run now. This may be another thread than the writer (the
    // retrace's): what is still staged waits for the writer's next kick.
    std::lock_guard<std::recursive_mutex> g(gLock);
    RunLocked(false);
}

void GXInvalidateVtxCache(void) {
    GX_REC("GXInvalidateVtxCache", "%s", "");
    Put8(gxreg::kCmdInvalVtx);
}

// --- display lists -------------------------------------------------------------------------------------

void GXBeginDisplayList(void* list, uint32_t size) {
    GX_REC("GXBeginDisplayList", "0x%x, %u", list ? AddrOf(list) : 0u, size);
    if (gList) Diag_Printf("gx: GXBeginDisplayList while a list is open; the open list is abandoned");
    // Whatever was written for the FIFO so far goes first.
    if (!gList) Run();
    gList = static_cast<uint8_t*>(list);
    gListCap = list ? size : 0;
    gListLen = 0;
    gListOverflow = false;
    gPutPtr = gPutEnd = nullptr;  // every write goes to the list (the staging buffer is empty)
}

// Pads the list with no-ops to a multiple of 32 bytes; 0 when it did not fit its buffer.
uint32_t GXEndDisplayList(void) {
    GX_REC("GXEndDisplayList", "%s", "");
    if (!gList) {
        Diag_Printf("gx: GXEndDisplayList without GXBeginDisplayList");
        return 0;
    }
    while (!gListOverflow && (gListLen & 31) && gListLen < gListCap) gList[gListLen++] = gxreg::kCmdNop;
    uint32_t n = gListOverflow ? 0 : gListLen;
    if (gListOverflow) Diag_Printf("gx: display list overflowed its %u-byte buffer; nothing recorded", gListCap);
    gList = nullptr;
    gListCap = gListLen = 0;
    gListOverflow = false;
    gPutPtr = gStage, gPutEnd = gStage + kStageBytes;
    return n;
}

void GXCallDisplayList(const void* list, uint32_t nbytes) {
    GX_REC("GXCallDisplayList", "0x%x, %u", list ? AddrOf(list) : 0u, nbytes);
    Put8(gxreg::kCmdCallDL);
    Put32(list ? AddrOf(list) : 0u);
    Put32(nbytes);
    FifoKick();
}

void GXHost_SetStallHandler(void (*handler)(void)) { gStall = handler; }
