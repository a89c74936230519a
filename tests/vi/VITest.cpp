#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/Clock.h"
#include "platform/host/Png.h"
#include "platform/host/Ycbcr.h"
#include "platform/os/OS.h"
#include "platform/vi/VI.h"
#include "platform/vi/VIHost.h"
#include "tests/support/DiagCapture.h"

namespace fs = std::filesystem;

namespace {

struct ModeNumbers {
    uint32_t tvMode;
    uint16_t fbWidth, efbHeight, xfbHeight, viXOrigin, viYOrigin, viWidth, viHeight;
    uint32_t xfbMode;
};

void ExpectMode(const GXRenderModeObj& m, const ModeNumbers& n) {
    EXPECT_EQ(m.viTVmode, n.tvMode);
    EXPECT_EQ(m.fbWidth, n.fbWidth);
    EXPECT_EQ(m.efbHeight, n.efbHeight);
    EXPECT_EQ(m.xfbHeight, n.xfbHeight);
    EXPECT_EQ(m.viXOrigin, n.viXOrigin);
    EXPECT_EQ(m.viYOrigin, n.viYOrigin);
    EXPECT_EQ(m.viWidth, n.viWidth);
    EXPECT_EQ(m.viHeight, n.viHeight);
    EXPECT_EQ(m.xFBmode, n.xfbMode);
}

TEST(RenderModes, StandardValues) {
    const uint8_t interlaced[7] = {7, 7, 12, 12, 12, 7, 7};
    const uint8_t progressive[7] = {0, 0, 21, 22, 21, 0, 0};
    struct Case {
        const char* name;
        const GXRenderModeObj* mode;
        ModeNumbers n;
        const uint8_t* filter;
    } cases[] = {
        {"ntsc int", &GXNtsc480IntDf, {0, 640, 480, 480, 40, 0, 640, 480, VI_XFBMODE_DF}, interlaced},
        {"ntsc prog", &GXNtsc480Prog, {2, 640, 480, 480, 40, 0, 640, 480, VI_XFBMODE_SF}, progressive},
        {"mpal int", &GXMpal480IntDf, {8, 640, 480, 480, 40, 0, 640, 480, VI_XFBMODE_DF}, interlaced},
        {"mpal prog", &GXMpal480Prog, {10, 640, 480, 480, 40, 0, 640, 480, VI_XFBMODE_SF}, progressive},
        {"pal int", &GXPal528IntDf, {4, 640, 528, 528, 40, 23, 640, 528, VI_XFBMODE_DF}, interlaced},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectMode(*c.mode, c.n);
        EXPECT_EQ(c.mode->field_rendering, 0);
        EXPECT_EQ(c.mode->aa, 0);
        for (auto& s : c.mode->sample_pattern) EXPECT_TRUE(s[0] == 6 && s[1] == 6);
        EXPECT_EQ(0, memcmp(c.mode->vfilter, c.filter, 7));
    }
}

// The display's start-up: frame-buffer width 512, then a 16-line border top and bottom, in place.
TEST(RenderModes, OverscanGivesTheGamesFrameBuffers) {
    struct Case {
        const char* name;
        const GXRenderModeObj* mode;
        ModeNumbers n;
    } cases[] = {
        {"pal", &GXPal528IntDf, {4, 512, 496, 496, 40, 39, 640, 496, VI_XFBMODE_DF}},
        {"ntsc int", &GXNtsc480IntDf, {0, 512, 448, 448, 40, 16, 640, 448, VI_XFBMODE_DF}},
        {"ntsc prog", &GXNtsc480Prog, {2, 512, 448, 448, 40, 16, 640, 448, VI_XFBMODE_SF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GXRenderModeObj m = *c.mode;
        m.fbWidth = 512;
        GXAdjustForOverscan(&m, &m, 0, 16);
        ExpectMode(m, c.n);
    }
}

TEST(RenderModes, OverscanScalesAndRefuses) {
    // A horizontal border narrows the buffers and the picture; the embedded buffer loses lines in the
    // proportion of the two buffer heights; a single-field buffer of an interlaced picture loses half.
    GXRenderModeObj in = GXNtsc480IntDf;
    in.efbHeight = 240;
    in.xFBmode = VI_XFBMODE_SF;
    in.xfbHeight = 240;
    GXRenderModeObj out{};
    GXAdjustForOverscan(&in, &out, 8, 10);
    ExpectMode(out, {0, 624, 230, 230, 48, 10, 624, 460, VI_XFBMODE_SF});
    EXPECT_EQ(0, memcmp(out.vfilter, in.vfilter, 7));

    DiagCapture diag;
    GXRenderModeObj before = out;
    GXAdjustForOverscan(&in, &out, 0, 300);
    EXPECT_TRUE(diag.contains("GXAdjustForOverscan"));
    EXPECT_EQ(0, memcmp(&before, &out, sizeof out));
    GXAdjustForOverscan(nullptr, &out, 0, 16);
    EXPECT_EQ(0, memcmp(&before, &out, sizeof out));
}

// ---- Conversion of the external frame buffer -------------------------------------------------------

TEST(XfbConversion, KnownColours) {
    // Worked out by hand from the BT.601 studio-range inverse in VIHost.h.
    struct Case {
        uint8_t y, cb, cr, r, g, b;
    } cases[] = {
        {16, 128, 128, 0, 0, 0},         // black
        {235, 128, 128, 255, 255, 255},  // white: 1.164383 * 219 = 254.9999
        {126, 128, 128, 128, 128, 128},  // grey
        {81, 90, 240, 254, 0, 0},        // red: R 254.44, G -0.48, B -0.97
        {145, 54, 34, 0, 255, 1},        // green: R 0.18, G 255.61 clamped, B 0.93
        {41, 240, 110, 0, 0, 255},       // blue: B 255.04 clamped
        {100, 150, 110, 69, 104, 142},   // R 69.08, G 103.82, B 142.19
        {0, 128, 128, 0, 0, 0},          // below the studio range
        {255, 255, 255, 255, 125, 255},  // above it: G 125.29
    };
    for (const Case& c : cases) {
        uint8_t rgb[3];
        VIHost_YCbCrToRgb(c.y, c.cb, c.cr, rgb);
        EXPECT_EQ(rgb[0], c.r) << int(c.y) << "," << int(c.cb) << "," << int(c.cr);
        EXPECT_EQ(rgb[1], c.g) << int(c.y) << "," << int(c.cb) << "," << int(c.cr);
        EXPECT_EQ(rgb[2], c.b) << int(c.y) << "," << int(c.cb) << "," << int(c.cr);
    }
}

TEST(XfbConversion, EveryColourMatchesTheRoundedFormula) {
    // The pixel conversion, the picture's (eight pixels at once where the host allows) and the window's
    // four-byte pictures in either byte order must give what the formula gives with the library's
    // rounding (halves away from zero), for every one of the 2^24 colours: a picture row holds every luma
    // with one chroma pair.
    const auto clamp = [](double v) {
        const long r = std::lround(v);
        return uint8_t(r < 0 ? 0 : r > 255 ? 255 : r);
    };
    std::vector<uint8_t> xfb(VIHost_XfbStride(256));
    uint8_t picture[256 * 3], bgrx[256 * 4], rgbx[256 * 4];
    long wrong = 0;
    for (int cb = 0; cb < 256; ++cb)
        for (int cr = 0; cr < 256; ++cr) {
            for (int x = 0; x < 256; x += 2) {
                const uint8_t pair[4] = {uint8_t(x), uint8_t(cb), uint8_t(x + 1), uint8_t(cr)};
                memcpy(&xfb[size_t(x) * 2], pair, 4);
            }
            VIHost_XfbToRgb(xfb.data(), 256, 1, uint32_t(xfb.size()), picture);
            Ycbcr_PictureToRgbx(xfb.data(), 256, 1, uint32_t(xfb.size()), bgrx, sizeof bgrx, false);
            Ycbcr_PictureToRgbx(xfb.data(), 256, 1, uint32_t(xfb.size()), rgbx, sizeof rgbx, true);
            const int u = cb - 128, v = cr - 128;
            for (int y = 0; y < 256; ++y) {
                const double l = 1.164383 * (y - 16);
                const uint8_t want[3] = {clamp(l + 1.596027 * v), clamp(l - 0.391762 * u - 0.812968 * v),
                                         clamp(l + 2.017232 * u)};
                uint8_t one[3];
                VIHost_YCbCrToRgb(uint8_t(y), uint8_t(cb), uint8_t(cr), one);
                const uint8_t* b = bgrx + y * 4;
                const uint8_t* r = rgbx + y * 4;
                const bool fourBytesOk = b[0] == want[2] && b[1] == want[1] && b[2] == want[0] && b[3] == 255 &&
                                         memcmp(r, want, 3) == 0 && r[3] == 255;
                if (memcmp(one, want, 3) != 0 || memcmp(picture + y * 3, want, 3) != 0 || !fourBytesOk) {
                    if (++wrong <= 5) ADD_FAILURE() << y << "," << cb << "," << cr;
                }
            }
        }
    EXPECT_EQ(wrong, 0);
}

TEST(XfbConversion, PairsShareChromaAndRowsFollowTheStride) {
    // Three pixels wide, so rows are 32 bytes apart and the third pixel is half of a pair.
    std::vector<uint8_t> xfb(VIHost_XfbStride(3) * 2, 0xEE);
    const uint8_t row0[8] = {81, 90, 145, 240, 16, 128, 99, 128};
    const uint8_t row1[8] = {235, 128, 16, 128, 41, 240, 16, 110};
    memcpy(&xfb[0], row0, 8);
    memcpy(&xfb[32], row1, 8);
    uint8_t rgb[2 * 3 * 3 + 1];
    rgb[18] = 0x5A;  // guard: nothing is written past the picture
    VIHost_XfbToRgb(xfb.data(), 3, 2, 32, rgb);
    const uint8_t want[18] = {254, 0, 0, 255, 74, 74, 0, 0, 0, 255, 255, 255, 0, 0, 0, 0, 0, 255};
    EXPECT_EQ(0, memcmp(rgb, want, 18));
    EXPECT_EQ(rgb[18], 0x5A);
}

TEST(XfbConversion, WidePicturesKeepTheirRowsAndPitch) {
    // Eleven pixels a row: eight converted at once, then a pair and an odd half; rows 64 bytes apart in,
    // and the four-byte pictures' rows 48 bytes apart out, with guard bytes around every row.
    constexpr uint32_t kW = 11, kH = 3, kStride = 64, kPitch = 48, kGuard = 0x5A;
    std::vector<uint8_t> xfb(kStride * kH);
    for (size_t i = 0; i < xfb.size(); ++i) xfb[i] = uint8_t(i * 37 + 11);
    std::vector<uint8_t> rgb(kW * kH * 3 + 1, kGuard), bgrx(kPitch * kH, kGuard), rgbx(kPitch * kH, kGuard);
    VIHost_XfbToRgb(xfb.data(), kW, kH, kStride, rgb.data());
    Ycbcr_PictureToRgbx(xfb.data(), kW, kH, kStride, bgrx.data(), kPitch, false);
    Ycbcr_PictureToRgbx(xfb.data(), kW, kH, kStride, rgbx.data(), kPitch, true);
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x) {
            const uint8_t* pair = &xfb[y * kStride + (x & ~1u) * 2];
            uint8_t want[3];
            VIHost_YCbCrToRgb(pair[x & 1 ? 2 : 0], pair[1], pair[3], want);
            const uint8_t* b = &bgrx[y * kPitch + x * 4];
            const uint8_t* r = &rgbx[y * kPitch + x * 4];
            SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
            EXPECT_EQ(0, memcmp(&rgb[(y * kW + x) * 3], want, 3));
            EXPECT_EQ(0, memcmp(r, want, 3));
            EXPECT_TRUE(b[0] == want[2] && b[1] == want[1] && b[2] == want[0]);
            EXPECT_TRUE(b[3] == 255 && r[3] == 255);
        }
    EXPECT_EQ(rgb.back(), kGuard);
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t i = kW * 4; i < kPitch; ++i) {
            EXPECT_EQ(bgrx[y * kPitch + i], kGuard) << "row " << y << " byte " << i;
            EXPECT_EQ(rgbx[y * kPitch + i], kGuard) << "row " << y << " byte " << i;
        }
}

// ---- The video interface on the virtual clock ----------------------------------------------------------

class VideoInterface : public ::testing::Test {
protected:
    void SetUp() override {
        Clock_SetMode(ClockMode::Virtual);
        OSInit();
        VIHost_Reset();
    }
    void TearDown() override {
        VIHost_Reset();
        if (!folder_.empty()) fs::remove_all(folder_);
    }
    // Starts the interface and shows `fb` through a small mode: 20 x 4 pixels, rows 64 bytes apart.
    void ShowSmall(void* fb) {
        VIInit();
        GXRenderModeObj m = GXPal528IntDf;
        m.fbWidth = 20;
        m.xfbHeight = 4;
        VIConfigure(&m);
        VISetNextFrameBuffer(fb);
        VISetBlack(false);
        VIFlush();
    }
    std::string Folder() {
        folder_ = (fs::temp_directory_path() / ("korvo-vi-" + std::to_string(getpid()))).string();
        fs::remove_all(folder_);
        return folder_;
    }
    std::string folder_;
};

TEST_F(VideoInterface, RetraceWaitAdvancesOneFieldAtTheTvFormatsRate) {
    struct Case {
        uint32_t format;
        OSTime field;
    } cases[] = {{VI_PAL, kClockFieldPeriod50Hz},
                 {VI_NTSC, kClockFieldPeriod60Hz},
                 {VI_MPAL, kClockFieldPeriod60Hz},
                 {VI_EURGB60, kClockFieldPeriod60Hz}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        VIHost_Reset();
        VIHost_SetTvFormat(c.format);
        VIInit();
        EXPECT_EQ(VIGetTvFormat(), c.format);
        VIWaitForRetrace();  // the field that was running when the rate changed
        for (int i = 0; i < 3; ++i) {
            OSTime t0 = Clock_Now();
            uint32_t n0 = VIGetRetraceCount();
            VIWaitForRetrace();
            EXPECT_EQ(Clock_Now() - t0, c.field);
            EXPECT_EQ(VIGetRetraceCount(), n0 + 1);
        }
    }
}

TEST_F(VideoInterface, FieldRateFollowsTheConfiguredMode) {
    // The game shows its PAL mode on a EURGB60 console: the picture, and so the rate, is PAL.
    VIHost_SetTvFormat(VI_EURGB60);
    VIInit();
    EXPECT_EQ(Clock_FieldPeriod(), kClockFieldPeriod60Hz);
    VIConfigure(&GXPal528IntDf);
    EXPECT_EQ(Clock_FieldPeriod(), kClockFieldPeriod50Hz);
    VIConfigure(&GXNtsc480IntDf);
    EXPECT_EQ(Clock_FieldPeriod(), kClockFieldPeriod60Hz);
}

TEST_F(VideoInterface, ScanModeAndFields) {
    VIHost_SetProgressive(true);
    VIInit();
    EXPECT_EQ(VIGetScanMode(), VI_PROGRESSIVE);
    EXPECT_EQ(VIGetNextField(), VI_FIELD_ABOVE);
    VIConfigure(&GXNtsc480IntDf);
    EXPECT_EQ(VIGetScanMode(), VI_INTERLACE);
    uint32_t first = VIGetNextField();
    VIWaitForRetrace();
    EXPECT_NE(VIGetNextField(), first);
    VIWaitForRetrace();
    EXPECT_EQ(VIGetNextField(), first);
}

struct CallbackLog {
    std::vector<std::pair<char, uint32_t>> calls;  // ('<' pre or '>' post, retrace count)
    std::vector<const void*> shownInPost;
    bool lockHeld = true;
};
CallbackLog* gLog;

void Pre(uint32_t n) {
    gLog->calls.emplace_back('<', n);
    gLog->lockHeld = gLog->lockHeld && OSInterruptsDisabled();
}
void Post(uint32_t n) {
    gLog->calls.emplace_back('>', n);
    gLog->shownInPost.push_back(VIHost_ShownFrameBuffer());
    gLog->lockHeld = gLog->lockHeld && OSInterruptsDisabled();
}

TEST_F(VideoInterface, CallbacksRunOncePerRetraceUnderTheInterruptLock) {
    CallbackLog log;
    gLog = &log;
    VIInit();
    EXPECT_EQ(VISetPreRetraceCallback(Pre), nullptr);
    EXPECT_EQ(VISetPostRetraceCallback(Post), nullptr);
    uint32_t n0 = VIGetRetraceCount();
    for (int i = 0; i < 5; ++i) VIWaitForRetrace();
    EXPECT_EQ(VISetPostRetraceCallback(nullptr), Post);
    VIWaitForRetrace();
    EXPECT_EQ(VISetPreRetraceCallback(nullptr), Pre);

    ASSERT_EQ(log.calls.size(), 11u);
    for (uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(log.calls[2 * i], std::make_pair('<', n0 + i + 1));
        EXPECT_EQ(log.calls[2 * i + 1], std::make_pair('>', n0 + i + 1));
    }
    EXPECT_EQ(log.calls[10], std::make_pair('<', n0 + 6));
    EXPECT_TRUE(log.lockHeld);
}

TEST_F(VideoInterface, NextFrameBufferIsShownFromTheRetraceAfterTheFlush) {
    CallbackLog log;
    gLog = &log;
    alignas(32) static uint8_t a[64 * 4], b[64 * 4];
    VIInit();
    VIConfigure(&GXPal528IntDf);
    EXPECT_TRUE(VIHost_ShowsBlack());

    VISetNextFrameBuffer(a);
    VISetBlack(false);
    VIWaitForRetrace();  // no flush yet
    EXPECT_EQ(VIHost_ShownFrameBuffer(), nullptr);
    EXPECT_TRUE(VIHost_ShowsBlack());

    VIFlush();
    EXPECT_EQ(VIHost_ShownFrameBuffer(), nullptr);  // only at the retrace
    VISetPostRetraceCallback(Post);
    VIWaitForRetrace();
    EXPECT_EQ(VIHost_ShownFrameBuffer(), a);
    EXPECT_FALSE(VIHost_ShowsBlack());
    ASSERT_EQ(log.shownInPost.size(), 1u);
    EXPECT_EQ(log.shownInPost[0], a);  // the post-retrace callback already sees it

    VISetNextFrameBuffer(b);
    VIWaitForRetrace();
    EXPECT_EQ(VIHost_ShownFrameBuffer(), a);
    VIFlush();
    VIWaitForRetrace();
    EXPECT_EQ(VIHost_ShownFrameBuffer(), b);
    VISetPostRetraceCallback(nullptr);
}

TEST_F(VideoInterface, ConfigureRefusesModesItCannotShow) {
    VIInit();
    VIConfigure(&GXNtsc480Prog);
    GXRenderModeObj bad[4] = {GXPal528IntDf, GXPal528IntDf, GXPal528IntDf, GXPal528IntDf};
    bad[0].viTVmode = VI_TVMODE(6, VI_INTERLACE);
    bad[1].fbWidth = 0;
    bad[2].xfbHeight = 1000;
    bad[3].xFBmode = 7;
    for (const auto& m : bad) {
        DiagCapture diag;
        VIConfigure(&m);
        EXPECT_TRUE(diag.contains("VIConfigure")) << m.viTVmode << " " << m.fbWidth << "x" << m.xfbHeight;
    }
    DiagCapture diag;
    VIConfigure(nullptr);
    EXPECT_TRUE(diag.contains("VIConfigure"));
    EXPECT_EQ(VIGetScanMode(), VI_PROGRESSIVE);  // the last good mode stays
    EXPECT_EQ(Clock_FieldPeriod(), kClockFieldPeriod60Hz);
}

// ---- Frame dump ----------------------------------------------------------------------------------------

std::vector<uint8_t> Rgb(const PngImage& img) {
    std::vector<uint8_t> rgb;
    for (size_t i = 0; i < img.rgba.size(); i += 4) rgb.insert(rgb.end(), &img.rgba[i], &img.rgba[i] + 3);
    return rgb;
}

TEST_F(VideoInterface, DumpWritesEachShownFieldAndBlack) {
    const std::string dir = Folder() + "/frames";
    ASSERT_TRUE(VIHost_SetDumpFolder(dir.c_str()));
    VIInit();
    VIWaitForRetrace();  // no mode yet: nothing to write
    EXPECT_EQ(VIHost_DumpedFields(), 0u);

    // 20 x 4 pixels in rows of 64 bytes: red-white pairs on row 0, grey elsewhere, 0xEE past the width.
    alignas(32) static uint8_t fb[64 * 4];
    memset(fb, 0xEE, sizeof fb);
    for (int row = 0; row < 4; ++row)
        for (int pair = 0; pair < 10; ++pair) {
            const uint8_t redWhite[4] = {81, 90, 145, 240}, grey[4] = {126, 128, 126, 128};
            memcpy(&fb[row * 64 + pair * 4], row == 0 ? redWhite : grey, 4);
        }
    ShowSmall(fb);
    VIWaitForRetrace();
    VIWaitForRetrace();
    VISetBlack(true);
    VIFlush();
    VIWaitForRetrace();
    EXPECT_EQ(VIHost_DumpedFields(), 3u);

    std::vector<uint8_t> want(20 * 4 * 3, 128);
    for (int pair = 0; pair < 10; ++pair) {
        const uint8_t px[6] = {254, 0, 0, 255, 74, 74};
        memcpy(&want[pair * 6], px, 6);
    }
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        char name[32];
        snprintf(name, sizeof name, "/field-%06d.png", n);
        PngImage img;
        std::string error;
        ASSERT_TRUE(PngRead(dir + name, &img, &error)) << error;
        EXPECT_EQ(img.width, 20u);
        EXPECT_EQ(img.height, 4u);
        if (n < 3)
            EXPECT_EQ(Rgb(img), want);
        else
            EXPECT_EQ(Rgb(img), std::vector<uint8_t>(20 * 4 * 3, 0));
    }
    EXPECT_FALSE(fs::exists(dir + "/field-000004.png"));
    EXPECT_FALSE(fs::exists(dir + "/field-000000.png"));
}

TEST_F(VideoInterface, DumpFolderThatCannotBeMadeIsRefused) {
    const std::string dir = Folder();
    fs::create_directories(dir);
    {
        FILE* f = fopen((dir + "/file").c_str(), "w");
        ASSERT_TRUE(f);
        fclose(f);
    }
    DiagCapture diag;
    EXPECT_FALSE(VIHost_SetDumpFolder((dir + "/file/frames").c_str()));
    EXPECT_TRUE(diag.contains("field-dump folder"));
}

TEST_F(VideoInterface, FrameBufferRunningPastItsArenaShowsBlack) {
    const std::string dir = Folder();
    ASSERT_TRUE(VIHost_SetDumpFolder(dir.c_str()));
    // 64 bytes before the end of MEM1: the 256 bytes of a 20 x 4 picture do not fit.
    auto* fb = reinterpret_cast<uint8_t*>(OS_MEM1_BASE + OS_MEM1_SIZE - 64);
    memset(fb, 200, 64);
    DiagCapture diag;
    ShowSmall(fb);
    VIWaitForRetrace();
    VIWaitForRetrace();
    EXPECT_EQ(diag.lines().size(), 1u);  // reported once
    EXPECT_TRUE(diag.contains("frame buffer"));
    PngImage img;
    std::string error;
    ASSERT_TRUE(PngRead(dir + "/field-000002.png", &img, &error)) << error;
    EXPECT_EQ(Rgb(img), std::vector<uint8_t>(20 * 4 * 3, 0));
}

// ---- The platform's own screen ------------------------------------------------------------------------

// The text pixels of a dumped picture (brighter than the dark background) and their bounding box.
struct Ink {
    size_t count = 0;
    uint32_t left = UINT32_MAX, top = UINT32_MAX, right = 0, bottom = 0;
};
Ink InkOf(const PngImage& img) {
    Ink ink;
    for (uint32_t y = 0; y < img.height; ++y)
        for (uint32_t x = 0; x < img.width; ++x)
            if (img.rgba[(size_t(y) * img.width + x) * 4 + 1] > 150) {
                ++ink.count;
                ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
            }
    return ink;
}

// The screen shows at once as one more dumped field, at the size of the picture on the screen, and then
// at every retrace whatever the game sets, until it is taken away. On the game's 512 x 496 buffer a dot is
// 2 x 3 pixels, a character cell 12 x 33 (gaps included) and lines 33 rows apart; lines and the block
// are centred.
TEST_F(VideoInterface, SystemScreenReplacesTheGamesPictureAtOnceAndStays) {
    const std::string dir = Folder();
    ASSERT_TRUE(VIHost_SetDumpFolder(dir.c_str()));
    // The game's picture: white.
    static std::vector<uint8_t> game;
    game.assign(size_t(VIHost_XfbStride(512)) * 496, 0);
    for (size_t i = 0; i < game.size(); i += 4) game[i] = game[i + 2] = 235, game[i + 1] = game[i + 3] = 128;
    VIInit();
    GXRenderModeObj m = GXPal528IntDf;
    m.fbWidth = 512;
    GXAdjustForOverscan(&m, &m, 0, 16);
    VIConfigure(&m);
    VISetNextFrameBuffer(game.data());
    VISetBlack(false);
    VIFlush();
    VIWaitForRetrace();
    ASSERT_EQ(VIHost_DumpedFields(), 1u);

    uint8_t background[3];
    VIHost_YCbCrToRgb(36, 136, 123, background);
    struct Case {
        const char* text;
        size_t ink;  // pixels
        uint32_t left, top, right, bottom;
    } cases[] = {
        // '-': its middle row, dots 1 to 3, in a 10 x 21 block at (251, 237).
        {"-", 18, 253, 246, 258, 248},
        // Two of them with an empty line between: a block 87 rows high from row 204.
        {"-\n\n-", 36, 253, 213, 258, 281},
        // Lower case is drawn in upper case ('I': 11 dots); a character not in the font is a space.
        {"i#", 11 * 6, 247, 237, 252, 257},
    };
    uint32_t frame = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        VIHost_ShowSystemScreen(c.text);
        EXPECT_TRUE(VIHost_ShowsSystemScreen());
        ASSERT_EQ(VIHost_DumpedFields(), ++frame);
        PngImage img;
        std::string error;
        char name[32];
        snprintf(name, sizeof name, "/field-%06u.png", frame);
        ASSERT_TRUE(PngRead(dir + name, &img, &error)) << error;
        ASSERT_EQ(img.width, 512u);
        ASSERT_EQ(img.height, 496u);
        const uint8_t* corner = &img.rgba[0];
        EXPECT_TRUE(corner[0] == background[0] && corner[1] == background[1] && corner[2] == background[2]);
        EXPECT_LT(background[0] + background[1] + background[2], 150);
        const Ink ink = InkOf(img);
        EXPECT_EQ(ink.count, c.ink);
        EXPECT_EQ(ink.left, c.left);
        EXPECT_EQ(ink.top, c.top);
        EXPECT_EQ(ink.right, c.right);
        EXPECT_EQ(ink.bottom, c.bottom);
    }

    // The game's flips change nothing while it is up; taken away, the game's picture is back.
    VISetNextFrameBuffer(game.data());
    VIFlush();
    VIWaitForRetrace();
    PngImage img;
    std::string error;
    ASSERT_TRUE(PngRead(dir + "/field-000005.png", &img, &error)) << error;
    EXPECT_EQ(InkOf(img).count, 11u * 6);
    VIHost_ShowSystemScreen(nullptr);
    EXPECT_FALSE(VIHost_ShowsSystemScreen());
    VIWaitForRetrace();
    ASSERT_TRUE(PngRead(dir + "/field-000006.png", &img, &error)) << error;
    EXPECT_EQ(InkOf(img).count, size_t(512) * 496);
}

// Before the game sets a mode the screen is 640 x 480.
TEST_F(VideoInterface, SystemScreenWithoutAModeIs640By480) {
    const std::string dir = Folder();
    ASSERT_TRUE(VIHost_SetDumpFolder(dir.c_str()));
    VIInit();
    VIHost_ShowSystemScreen("THE DISC COULD NOT BE READ.");
    ASSERT_EQ(VIHost_DumpedFields(), 1u);
    PngImage img;
    std::string error;
    ASSERT_TRUE(PngRead(dir + "/field-000001.png", &img, &error)) << error;
    EXPECT_EQ(img.width, 640u);
    EXPECT_EQ(img.height, 480u);
    const Ink ink = InkOf(img);
    EXPECT_GT(ink.count, 0u);
    // Centred by its cells: the full stop's blank right-hand dots move the ink's middle left.
    EXPECT_NEAR(double(ink.left + ink.right) / 2, 320.0, 4.0);
    EXPECT_NEAR(double(ink.top + ink.bottom) / 2, 240.0, 2.0);
}

}  // namespace
