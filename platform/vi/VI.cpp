// The video interface on the host: register settings latched at the clock's field boundaries, and the
// shown picture sent to the window and the frame dump.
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
#include "platform/host/Ycbcr.h"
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

// Sends the picture of the field that starts now to the window and the dump. The window takes the frame
// buffer's own bytes and converts them on its thread; the dump converts them here.
void Present(VIState& s) {
    const bool window = s.toWindow && Window_IsOpen();
    if (s.dumpFolder.empty() && !window) return;
    const uint32_t w = s.systemScreen ? s.systemWidth : s.shownMode.fbWidth;
    const uint32_t h = s.systemScreen ? s.systemHeight : s.shownMode.xfbHeight;
    const uint32_t stride = VIHost_XfbStride(w);
    const uint8_t* xfb = nullptr;
    if (s.systemScreen)
        xfb = s.systemXfb.data();
    else if (!s.shownBlack && s.shownFrameBuffer && FrameBufferReadable(s, stride * h))
        xfb = static_cast<const uint8_t*>(s.shownFrameBuffer);
    if (window) {
        if (xfb) {
            Window_ShowYcbcr(xfb, w, h, stride);
        } else {
            s.rgb.assign(size_t(w) * h * 3, uint8_t(0));
            Window_Show(s.rgb.data(), w, h);
        }
    }
    if (s.dumpFolder.empty()) return;
    s.rgb.resize(size_t(w) * h * 3);
    if (xfb)
        Ycbcr_PictureToRgb(xfb, w, h, stride, s.rgb.data());
    else
        std::fill(s.rgb.begin(), s.rgb.end(), uint8_t(0));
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
    Ycbcr_ToRgb(y, cb, cr, rgb);
}

void VIHost_XfbToRgb(const uint8_t* xfb, uint32_t width, uint32_t height, uint32_t strideBytes,
                     uint8_t* rgb) {
    Ycbcr_PictureToRgb(xfb, width, height, strideBytes, rgb);
}
