// Frame capture and replay. A capture holds the processor's registers, look-up-table memory and
// embedded frame buffer as the frame began, then, in order, each top-level command of the frame with
// the memory ranges it read (contents as read) before it. Replay restores the state, maps the recorded
// ranges at their addresses in a private address space (never the program's own memory), and executes
// the commands again; the frame ends with the display copy that ended it in the run.
//
// File: "KGXC", version (u32), the body's size (u32), then the body compressed with zlib. Body: bp[256],
// cp[256], xf[0x1058], the BP mask (u32 each), the TEV registers (16 x s16), the konst colours (16 x u8),
// look-up-table memory (512 KiB), frame-buffer colours and depths (640 x 528 u32 each), then records
// until the end: 'M' addr size bytes (memory read) or 'C' size bytes (a command). Numbers little-endian.
#include "platform/gx/GPCapture.h"

#include <sys/mman.h>
#include <time.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "platform/base/Diag.h"
#include "platform/base/Endian.h"
#include "platform/gx/GPMemory.h"
#include "platform/gx/GPPipeline.h"
#include "platform/gx/GPState.h"
#include "platform/gx/GXHost.h"

namespace gp {

bool gCapturing = false;

namespace {

constexpr uint32_t kVersion = 1;
constexpr size_t kTlutBytes = 0x80000;
constexpr size_t kEfbWords = size_t(kEfbWidth) * kEfbHeight;

bool gEnvRead;
bool gArmed;
uint32_t gTarget;
std::string gPath;
uint64_t gDisplayCopies;  // display copies since the program started
bool gFrameEnded;
std::vector<uint8_t> gBody;
std::set<std::pair<uint32_t, uint32_t>> gSeen;  // ranges recorded for the current command

void Put32(std::vector<uint8_t>& b, uint32_t v) {
    uint8_t x[4];
    StoreLittle<uint32_t>(x, v);
    b.insert(b.end(), x, x + 4);
}

void ReadEnv() {
    gEnvRead = true;
    const char* e = std::getenv("KORVO_GX_CAPTURE");
    if (!e) return;
    char* colon = nullptr;
    unsigned long f = std::strtoul(e, &colon, 10);
    if (colon == e || *colon != ':' || colon[1] == 0) {
        Diag_Printf("gx: KORVO_GX_CAPTURE must be FRAME:FILE (got \"%s\"); no capture", e);
        return;
    }
    GXHost_CaptureFrame(uint32_t(f), colon + 1);
}

void Begin() {
    gCapturing = true;
    gFrameEnded = false;
    gBody.clear();
    const State& s = St();
    for (uint32_t v : s.bp) Put32(gBody, v);
    for (uint32_t v : s.cp) Put32(gBody, v);
    for (uint32_t v : s.xf) Put32(gBody, v);
    Put32(gBody, s.bpMask);
    for (auto& r : s.tevReg)
        for (int16_t v : r) gBody.push_back(uint8_t(v)), gBody.push_back(uint8_t(uint16_t(v) >> 8));
    for (auto& r : s.kReg)
        for (uint8_t v : r) gBody.push_back(v);
    gBody.insert(gBody.end(), TlutMem(), TlutMem() + kTlutBytes);
    RasterFlush();
    for (size_t i = 0; i < kEfbWords; ++i) Put32(gBody, EfbColor()[i]);
    for (size_t i = 0; i < kEfbWords; ++i) Put32(gBody, EfbDepth()[i]);
}

void Finish() {
    gCapturing = false;
    gArmed = false;
    uLongf packed = compressBound(uLong(gBody.size()));
    std::vector<uint8_t> out(12 + packed);
    std::memcpy(out.data(), "KGXC", 4);
    StoreLittle<uint32_t>(out.data() + 4, kVersion);
    StoreLittle<uint32_t>(out.data() + 8, uint32_t(gBody.size()));
    if (compress2(out.data() + 12, &packed, gBody.data(), uLong(gBody.size()), 6) != Z_OK) {
        Diag_Printf("gx: the frame capture could not be compressed; nothing written");
        return;
    }
    out.resize(12 + packed);
    FILE* f = std::fopen(gPath.c_str(), "wb");
    bool ok = f && std::fwrite(out.data(), 1, out.size(), f) == out.size();
    if (f && std::fclose(f) != 0) ok = false;
    if (ok) Diag_Printf("gx: frame %u captured to %s (%zu bytes)", gTarget, gPath.c_str(), out.size());
    else Diag_Printf("gx: the frame capture could not be written to %s", gPath.c_str());
    gBody.clear();
    gBody.shrink_to_fit();
}

// Replay: the private address space and what the frame's last display copy produced.
uint8_t* gSpace;
bool gReplaying;
GXReplayResult* gResult;

}  // namespace

void CaptureTick() {
    if (!gEnvRead) ReadEnv();
    if (gArmed && !gCapturing && gDisplayCopies == gTarget) Begin();
}

void CaptureCommand(const uint8_t* p, uint32_t n) {
    gBody.push_back('C');
    Put32(gBody, n);
    gBody.insert(gBody.end(), p, p + n);
    gSeen.clear();
    if (gFrameEnded) Finish();
}

void CaptureRead(uint32_t addr, uint32_t size, const uint8_t* data) {
    if (!gSeen.insert({addr, size}).second) return;  // the command read it before, unchanged
    gBody.push_back('M');
    Put32(gBody, addr);
    Put32(gBody, size);
    gBody.insert(gBody.end(), data, data + size);
}

void CaptureDisplayCopy(uint32_t dest, uint32_t bytes, uint32_t width, uint32_t lines) {
    ++gDisplayCopies;
    if (gCapturing) gFrameEnded = true;
    if (gReplaying && gResult && gSpace) {
        gResult->efb.assign(EfbColor(), EfbColor() + kEfbWords);
        gResult->xfb.assign(gSpace + dest, gSpace + dest + bytes);
        gResult->xfbWidth = width;
        gResult->xfbLines = lines;
    }
}

bool CaptureKeepsFrameBuffer() { return gReplaying && gResult && gSpace; }

bool CaptureHooks() {
    if (!gEnvRead) ReadEnv();
    return gArmed || gCapturing;
}

}  // namespace gp

using namespace gp;

void GXHost_CaptureFrame(uint32_t frame, const char* path) {
    gEnvRead = true;
    gArmed = path != nullptr;
    gTarget = frame;
    gPath = path ? path : "";
    gCapturing = false;
}

uint32_t GXHost_FrameCount() { return uint32_t(gDisplayCopies); }

bool GXHost_Replay(const std::vector<uint8_t>& file, GXReplayResult* out, std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return false;
    };
    if (file.size() < 12 || std::memcmp(file.data(), "KGXC", 4) != 0) return fail("not a frame capture");
    if (LoadLittle<uint32_t>(file.data() + 4) != kVersion) return fail("unknown capture version");
    uLongf size = LoadLittle<uint32_t>(file.data() + 8);
    const size_t head = 4 * (256 + 256 + 0x1058 + 1) + 32 + 16 + kTlutBytes + 8 * kEfbWords;
    if (size < head || size > (1u << 30)) return fail("capture body of a wrong size");
    // zlib expands at most about 1,032 to 1: a larger claim is refused before its memory is taken.
    if (uint64_t(size) > uint64_t(file.size() - 12) * 1032 + 64)
        return fail("capture body larger than its compressed data can hold");
    std::vector<uint8_t> body(size);
    if (uncompress(body.data(), &size, file.data() + 12, uLong(file.size() - 12)) != Z_OK || size != body.size())
        return fail("capture body does not decompress");
    // A private 4 GiB address space: pages are only backed where the recorded ranges lie.
    if (!gSpace) {
        void* m = mmap(nullptr, size_t(1) << 32, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                       -1, 0);
        if (m == MAP_FAILED) return fail("no address space for the replay");
        gSpace = static_cast<uint8_t*>(m);
    }
    *out = GXReplayResult{};
    Reset();
    State& s = St();
    const uint8_t* p = body.data();
    auto rd32 = [&] {
        uint32_t v = LoadLittle<uint32_t>(p);
        p += 4;
        return v;
    };
    for (uint32_t& v : s.bp) v = rd32();
    for (uint32_t& v : s.cp) v = rd32();
    for (uint32_t& v : s.xf) v = rd32();
    s.bpMask = rd32();
    for (auto& r : s.tevReg)
        for (int16_t& v : r) v = int16_t(uint16_t(p[0] | p[1] << 8)), p += 2;
    for (auto& r : s.kReg)
        for (uint8_t& v : r) v = *p++;
    s.stateSerial++;
    s.vtxSerial++;
    s.xfSerial++;
    std::memcpy(TlutMem(), p, kTlutBytes);
    p += kTlutBytes;
    for (size_t i = 0; i < kEfbWords; ++i) EfbColor()[i] = rd32();
    for (size_t i = 0; i < kEfbWords; ++i) EfbDepth()[i] = rd32() & 0xFFFFFFu;  // depths have 24 bits
    gpmem::SetOverlay(gSpace);
    gReplaying = true;
    gResult = out;
    const uint8_t* end = body.data() + body.size();
    bool ok = true;
    auto now = [](clockid_t c) {
        timespec t{};
        clock_gettime(c, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    };
    const double wall0 = now(CLOCK_MONOTONIC), cpu0 = now(CLOCK_THREAD_CPUTIME_ID);
    while (p < end && ok) {
        uint8_t kind = *p++;
        if (kind == 'M' && end - p >= 8) {
            uint32_t addr = LoadLittle<uint32_t>(p), n = LoadLittle<uint32_t>(p + 4);
            p += 8;
            if (size_t(end - p) < n || uint64_t(addr) + n > (uint64_t(1) << 32)) ok = false;
            else std::memcpy(gSpace + addr, p, n), p += n;
        } else if (kind == 'C' && end - p >= 4) {
            uint32_t n = LoadLittle<uint32_t>(p);
            p += 4;
            if (size_t(end - p) < n) ok = false;
            else Execute(p, n, false), p += n;
        } else {
            ok = false;
        }
    }
    RasterFlush();
    out->drawSeconds = now(CLOCK_MONOTONIC) - wall0;
    out->callerCpuSeconds = now(CLOCK_THREAD_CPUTIME_ID) - cpu0;
    gReplaying = false;
    gResult = nullptr;
    gpmem::SetOverlay(nullptr);
    InvalidateTextureCache();  // nothing decoded from the replay's memory may serve the program's own
    if (!ok) return fail("capture record cut short or unknown");
    return true;
}
