// The video interface on the host: register settings latched at the clock's field boundaries, and the
// shown picture sent to the window and the frame dump.
#include <emmintrin.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/base/Diag.h"
#include "platform/gx/GXHost.h"
#include "platform/host/Clock.h"
#include "platform/host/Png.h"
#include "platform/host/Window.h"
#include "platform/vi/VI.h"
#include "platform/vi/VIHost.h"
#include "platform/vi/VISystemScreen.h"

namespace {

// Every field below is guarded by the interrupt lock.
struct VIState {
    // The console's settings.
    uint32_t tvFormat = VI_PAL;
    bool progressive = false;

    bool initialised = false;
    int hook = 0;
    uint32_t retraceCount = 0;
    VIRetraceCallback preCallback = nullptr;
    VIRetraceCallback postCallback = nullptr;

    // Set by the calls, latched at a retrace: the mode at the next one, the rest after VIFlush.
    GXRenderModeObj configured{};
    bool configuredSet = false;  // VIConfigure has been called
    bool modePending = false;
    void* nextFrameBuffer = nullptr;
    bool nextBlack = true;
    bool flushPending = false;

    // What the screen shows.
    GXRenderModeObj shownMode{};
    bool shownModeSet = false;
    void* shownFrameBuffer = nullptr;
    bool shownBlack = true;
    const void* refusedFrameBuffer = nullptr;  // reported once until the buffer or the mode changes
    // The platform's own screen, shown in place of the game's frame buffer while it is up: a frame
    // buffer of the interface's own (host memory, not an arena) and its size.
    bool systemScreen = false;
    std::vector<uint8_t> systemXfb;
    uint32_t systemWidth = 0, systemHeight = 0;

    // Where the shown fields go.
    std::string dumpFolder;
    uint32_t dumped = 0;
    uint32_t shownFields = 0;  // fields presented since VIInit (to the window, the dump or nowhere)
    bool toWindow = false;
    std::vector<uint8_t> rgb;
};

// Never destroyed: the clock's timer thread may still run the retrace hook while the program exits.
VIState& V() {
    static VIState& s = *new VIState;
    return s;
}

// Holds the interrupt lock for a scope.
class InterruptsOff {
public:
    InterruptsOff() : level_(OSDisableInterrupts()) {}
    ~InterruptsOff() { OSRestoreInterrupts(level_); }
    InterruptsOff(const InterruptsOff&) = delete;
    InterruptsOff& operator=(const InterruptsOff&) = delete;

private:
    BOOL level_;
};

int FieldRateOf(uint32_t format) {
    return format == VI_PAL || format == VI_DEBUG_PAL ? 50 : 60;
}

// The conversion's products, one table per term: the sums below are the same double operations in the
// same order as the per-pixel formula, so the picture is the same to the bit at a fraction of the cost.
struct YCbCrTerms {
    double luma[256], rFromCr[256], gFromCb[256], gFromCr[256], bFromCb[256];
    YCbCrTerms() {
        for (int i = 0; i < 256; ++i) {
            const int c = i - 128;
            luma[i] = 1.164383 * (i - 16);
            rFromCr[i] = 1.596027 * c;
            gFromCb[i] = 0.391762 * c;
            gFromCr[i] = 0.812968 * c;
            bFromCb[i] = 2.017232 * c;
        }
    }
};

const YCbCrTerms& Terms() {
    static const YCbCrTerms terms;
    return terms;
}

// v rounded to the nearest whole number (halves away from zero) and clamped to 0..255. Below 0.5 the
// rounded value is at most 0 and from 254.5 on at least 255; in between, v minus its whole part is
// exact (Sterbenz), so the half test is exact too.
inline uint8_t Clamp255(double v) {
    if (!(v >= 0.5)) return 0;
    if (v >= 254.5) return 255;
    const int whole = int(v);
    return uint8_t(whole + (v - whole >= 0.5));
}

inline void ToRgb(const YCbCrTerms& t, uint8_t y, uint8_t cb, uint8_t cr, uint8_t* rgb) {
    const double l = t.luma[y];
    rgb[0] = Clamp255(l + t.rFromCr[cr]);
    rgb[1] = Clamp255(l - t.gFromCb[cb] - t.gFromCr[cr]);
    rgb[2] = Clamp255(l + t.bFromCb[cb]);
}

// Clamp255 of two values at once, by the same steps.
inline __m128i Clamp255x2(__m128d v) {
    v = _mm_min_pd(_mm_max_pd(v, _mm_setzero_pd()), _mm_set1_pd(255.0));
    const __m128d whole = _mm_cvtepi32_pd(_mm_cvttpd_epi32(v));
    const __m128d up = _mm_and_pd(_mm_cmpge_pd(_mm_sub_pd(v, whole), _mm_set1_pd(0.5)), _mm_set1_pd(1.0));
    return _mm_cvttpd_epi32(_mm_add_pd(whole, up));
}

// The two pixels of an XFB pair (they share their chroma), each channel of both in one step.
inline void ToRgbPair(const YCbCrTerms& t, uint8_t y0, uint8_t y1, uint8_t cb, uint8_t cr, uint8_t* rgb) {
    const __m128d l = _mm_set_pd(t.luma[y1], t.luma[y0]);
    const __m128i r = Clamp255x2(_mm_add_pd(l, _mm_set1_pd(t.rFromCr[cr])));
    const __m128i g = Clamp255x2(_mm_sub_pd(_mm_sub_pd(l, _mm_set1_pd(t.gFromCb[cb])), _mm_set1_pd(t.gFromCr[cr])));
    const __m128i b = Clamp255x2(_mm_add_pd(l, _mm_set1_pd(t.bFromCb[cb])));
    alignas(16) int32_t rs[4], gs[4], bs[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(rs), r);
    _mm_store_si128(reinterpret_cast<__m128i*>(gs), g);
    _mm_store_si128(reinterpret_cast<__m128i*>(bs), b);
    rgb[0] = uint8_t(rs[0]), rgb[1] = uint8_t(gs[0]), rgb[2] = uint8_t(bs[0]);
    rgb[3] = uint8_t(rs[1]), rgb[4] = uint8_t(gs[1]), rgb[5] = uint8_t(bs[1]);
}

// Whether the shown buffer can be read whole: a buffer inside an arena must end inside the same arena.
bool FrameBufferReadable(VIState& s, uint32_t bytes) {
    const auto* fb = static_cast<const uint8_t*>(s.shownFrameBuffer);
    int first = OSHostArenaOf(fb), last = OSHostArenaOf(fb + bytes - 1);
    if (first == last) return true;
    if (s.refusedFrameBuffer != fb) {
        Diag_Printf(
            "VI: the frame buffer at %p does not hold a %u x %u picture inside its arena; showing black",
            static_cast<const void*>(fb), s.shownMode.fbWidth, s.shownMode.xfbHeight);
        s.refusedFrameBuffer = fb;
    }
    return false;
}

// Sends the picture of the field that starts now to the window and the dump.
void Present(VIState& s) {
    const bool window = s.toWindow && Window_IsOpen();
    if (s.dumpFolder.empty() && !window) return;
    const uint32_t w = s.systemScreen ? s.systemWidth : s.shownMode.fbWidth;
    const uint32_t h = s.systemScreen ? s.systemHeight : s.shownMode.xfbHeight;
    const uint32_t stride = VIHost_XfbStride(w);
    s.rgb.resize(size_t(w) * h * 3);
    if (s.systemScreen)
        VIHost_XfbToRgb(s.systemXfb.data(), w, h, stride, s.rgb.data());
    else if (!s.shownBlack && s.shownFrameBuffer && FrameBufferReadable(s, stride * h))
        VIHost_XfbToRgb(static_cast<const uint8_t*>(s.shownFrameBuffer), w, h, stride, s.rgb.data());
    else
        std::fill(s.rgb.begin(), s.rgb.end(), uint8_t(0));
    if (window) Window_Show(s.rgb.data(), w, h);
    if (s.dumpFolder.empty()) return;
    char name[32];
    snprintf(name, sizeof name, "/field-%06u.png", s.dumped + 1);
    std::string path = s.dumpFolder + name, error;
    if (!PngWriteRgb(path, s.rgb.data(), w, h, &error)) {
        Diag_Printf("VI: cannot write %s (%s); the field dump stops", path.c_str(), error.c_str());
        s.dumpFolder.clear();
        return;
    }
    ++s.dumped;
}

// At each field boundary, with the interrupt lock held: the pre-retrace callback, the latch of the
// settings, the picture of the new field, the post-retrace callback.
void OnRetrace(uint32_t, void*) {
    VIState& s = V();
    ++s.retraceCount;
    if (s.preCallback) s.preCallback(s.retraceCount);
    if (s.modePending) {
        s.shownMode = s.configured;
        s.shownModeSet = true;
        s.modePending = false;
        s.refusedFrameBuffer = nullptr;
    }
    if (s.flushPending) {
        if (s.shownFrameBuffer != s.nextFrameBuffer) s.refusedFrameBuffer = nullptr;
        s.shownFrameBuffer = s.nextFrameBuffer;
        s.shownBlack = s.nextBlack;
        s.flushPending = false;
    }
    if (s.shownModeSet || s.systemScreen) {
        ++s.shownFields;
        Present(s);
    }
    if (s.postCallback) s.postCallback(s.retraceCount);
}

// Refuses modes the video interface cannot show (the reason as a diagnostic).
bool ModeShowable(const GXRenderModeObj* m) {
    const char* why = nullptr;
    if (!m)
        why = "no mode";
    else if ((m->viTVmode >> 2) > VI_EURGB60 || (m->viTVmode & 3) > VI_PROGRESSIVE)
        why = "unknown TV mode";
    else if (m->fbWidth == 0 || m->fbWidth > 720)
        why = "frame-buffer width out of 1..720";
    else if (m->xfbHeight == 0 || m->xfbHeight > 576)
        why = "frame-buffer height out of 1..576";
    else if (m->xFBmode > VI_XFBMODE_DF)
        why = "unknown frame-buffer mode";
    if (!why) return true;
    if (m)
        Diag_Printf("VIConfigure: %s (TV mode %u, %u x %u, buffer mode %u); refused", why, m->viTVmode,
                    m->fbWidth, m->xfbHeight, m->xFBmode);
    else
        Diag_Printf("VIConfigure: %s; refused", why);
    return false;
}

}  // namespace

void VIInit() {
    uint32_t format;
    {
        InterruptsOff off;
        VIState& s = V();
        if (s.initialised) return;
        s.initialised = true;
        s.retraceCount = 0;
        s.shownFields = 0;
        s.configuredSet = s.modePending = s.shownModeSet = s.flushPending = false;
        s.nextFrameBuffer = s.shownFrameBuffer = nullptr;
        s.nextBlack = s.shownBlack = true;
        format = s.tvFormat;
    }
    Clock_SetFieldRate(FieldRateOf(format));
    int hook = Clock_AddRetraceHook(OnRetrace, nullptr);
    {
        InterruptsOff off;
        V().hook = hook;
    }
    GXHost_SetStallHandler(Clock_WaitForRetrace);
}

void VIConfigure(const GXRenderModeObj* mode) {
    if (!ModeShowable(mode)) return;
    {
        InterruptsOff off;
        VIState& s = V();
        s.configured = *mode;
        s.configuredSet = true;
        s.modePending = true;
    }
    Clock_SetFieldRate(FieldRateOf(mode->viTVmode >> 2));
}

void VISetNextFrameBuffer(void* frameBuffer) {
    InterruptsOff off;
    V().nextFrameBuffer = frameBuffer;
}

void VISetBlack(BOOL black) {
    InterruptsOff off;
    V().nextBlack = black != 0;
}

void VIFlush() {
    InterruptsOff off;
    V().flushPending = true;
}

void VIWaitForRetrace() {
    Clock_WaitForRetrace();
}

VIRetraceCallback VISetPreRetraceCallback(VIRetraceCallback callback) {
    InterruptsOff off;
    VIRetraceCallback old = V().preCallback;
    V().preCallback = callback;
    return old;
}

VIRetraceCallback VISetPostRetraceCallback(VIRetraceCallback callback) {
    InterruptsOff off;
    VIRetraceCallback old = V().postCallback;
    V().postCallback = callback;
    return old;
}

uint32_t VIGetNextField() {
    InterruptsOff off;
    const VIState& s = V();
    if (VIGetScanMode() != VI_INTERLACE) return VI_FIELD_ABOVE;
    // The first field after VIInit is the upper one; they alternate from there.
    return s.retraceCount % 2 == 0 ? VI_FIELD_ABOVE : VI_FIELD_BELOW;
}

uint32_t VIGetScanMode() {
    InterruptsOff off;
    const VIState& s = V();
    if (s.configuredSet) return s.configured.viTVmode & 3;
    return s.progressive ? VI_PROGRESSIVE : VI_INTERLACE;
}

uint32_t VIGetTvFormat() {
    InterruptsOff off;
    return V().tvFormat;
}

uint32_t VIGetRetraceCount() {
    InterruptsOff off;
    return V().retraceCount;
}

// ---- Host controls -------------------------------------------------------------------------------------

void VIHost_SetTvFormat(uint32_t format) {
    if (format != VI_NTSC && format != VI_PAL && format != VI_MPAL && format != VI_EURGB60) {
        Diag_Printf("VIHost_SetTvFormat: TV format %u refused", format);
        return;
    }
    InterruptsOff off;
    V().tvFormat = format;
}

void VIHost_SetProgressive(bool progressive) {
    InterruptsOff off;
    V().progressive = progressive;
}

bool VIHost_SetDumpFolder(const char* folder) {
    std::string dir = folder ? folder : "";
    if (!dir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (!std::filesystem::is_directory(dir, ec)) {
            Diag_Printf("VI: cannot make the field-dump folder %s (%s)", dir.c_str(),
                        ec ? ec.message().c_str() : "not a folder");
            return false;
        }
    }
    InterruptsOff off;
    V().dumpFolder = dir;
    V().dumped = 0;
    return true;
}

uint32_t VIHost_DumpedFields() {
    InterruptsOff off;
    return V().dumped;
}

uint32_t VIHost_ShownFields() {
    InterruptsOff off;
    return V().shownFields;
}

void VIHost_SetPresentToWindow(bool on) {
    InterruptsOff off;
    V().toWindow = on;
}

const void* VIHost_ShownFrameBuffer() {
    InterruptsOff off;
    return V().shownFrameBuffer;
}

bool VIHost_ShowsBlack() {
    InterruptsOff off;
    return V().shownBlack;
}

void VIHost_ShowSystemScreen(const char* text) {
    InterruptsOff off;
    VIState& s = V();
    if (!text) {
        s.systemScreen = false;
        s.systemXfb.clear();
        return;
    }
    // The size of the picture on the screen, so that the window and the dump keep their size.
    const GXRenderModeObj* m = s.shownModeSet ? &s.shownMode : s.configuredSet ? &s.configured : nullptr;
    s.systemWidth = m ? m->fbWidth : 640;
    s.systemHeight = m ? m->xfbHeight : 480;
    const uint32_t stride = VIHost_XfbStride(s.systemWidth);
    s.systemXfb.assign(size_t(stride) * s.systemHeight, 0);
    VISystemScreen_Draw(s.systemXfb.data(), s.systemWidth, s.systemHeight, stride, text);
    s.systemScreen = true;
    // Shown at once: the caller may stop the retraces for good right after.
    Present(s);
}

bool VIHost_ShowsSystemScreen() {
    InterruptsOff off;
    return V().systemScreen;
}

void VIHost_Reset() {
    int hook;
    {
        InterruptsOff off;
        hook = V().hook;
        V().hook = 0;
    }
    // Outside the lock: removal waits for a running hook, which holds it.
    if (hook) Clock_RemoveRetraceHook(hook);
    InterruptsOff off;
    V() = VIState{};
}

void VIHost_YCbCrToRgb(uint8_t y, uint8_t cb, uint8_t cr, uint8_t rgb[3]) {
    ToRgb(Terms(), y, cb, cr, rgb);
}

void VIHost_XfbToRgb(const uint8_t* xfb, uint32_t width, uint32_t height, uint32_t strideBytes,
                     uint8_t* rgb) {
    const YCbCrTerms& t = Terms();
    for (uint32_t row = 0; row < height; ++row) {
        const uint8_t* in = xfb + size_t(row) * strideBytes;
        uint8_t* out = rgb + size_t(row) * width * 3;
        uint32_t x = 0;
        for (; x + 1 < width; x += 2, in += 4, out += 6) ToRgbPair(t, in[0], in[2], in[1], in[3], out);
        if (x < width) ToRgb(t, in[0], in[1], in[3], out);
    }
}
