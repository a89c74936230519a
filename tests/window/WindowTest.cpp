// The host window under an X server of its own (Xvfb, started here when no display is set): the
// picture's place at odd window sizes, what the window shows, F12 screenshots and fullscreen.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/ControlsCard.h"
#include "platform/host/Png.h"
#include "platform/host/Scale.h"
#include "platform/host/Window.h"
#include "tests/window/XServer.h"

// SDL's X11 and desktop-bus start-up keep memory they never free. SDL loads the X libraries itself
// and unloads them at its end, so they are kept loaded here for the leak checker to name them.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\nleak:libX\nleak:libSDL2\nleak:swrast_dri\n";
}

void PinXLibraries() {
    for (const char* lib : {"libX11.so.6", "libXext.so.6", "libXcursor.so.1", "libXi.so.6", "libXrandr.so.2",
                            "libXfixes.so.3", "libXss.so.1", "libXinerama.so.1", "libxkbcommon.so.0",
                            // the software GL driver that the X11 start-up loads to probe for GL
                            "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "/usr/lib/dri/swrast_dri.so"})
        dlopen(lib, RTLD_NOW | RTLD_NODELETE);
}

namespace {

using windowtest::XServer;

TEST(WindowFitTest, PictureIsTheLargestCentredRectangleOfTheAspect) {
    struct Case {
        int w, h;
        float aspect;
        HostPictureRect r;
    };
    const Case cases[] = {
        {640, 480, kWindowAspect4x3, {0, 0, 640, 480}},
        {1000, 480, kWindowAspect4x3, {180, 0, 640, 480}},  // bars left and right
        {640, 1001, kWindowAspect4x3, {0, 260, 640, 480}},  // bars above and below
        {301, 417, kWindowAspect4x3, {0, 95, 301, 226}},    // odd sizes round to whole pixels
        {853, 480, kWindowAspect16x9, {0, 0, 853, 480}},
        {640, 480, kWindowAspect16x9, {0, 60, 640, 360}},
        {999, 333, kWindowAspect16x9, {203, 0, 592, 333}},
        {1, 1, kWindowAspect16x9, {0, 0, 1, 1}},
        {0, 480, kWindowAspect4x3, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " aspect " << c.aspect);
        const HostPictureRect r = Window_FitPicture(c.w, c.h, c.aspect);
        EXPECT_EQ(r.x, c.r.x);
        EXPECT_EQ(r.y, c.r.y);
        EXPECT_EQ(r.w, c.r.w);
        EXPECT_EQ(r.h, c.r.h);
    }
}

// The window's own linear scaling (used with SDL's software renderer), at sizes up and down, with rows of
// padded pitches on both sides.
TEST(WindowScaleTest, FlatAreasStayExactAndRampsRunEvenlyBetweenTheirEnds) {
    struct Size {
        uint32_t sw, sh, dw, dh;
    };
    for (const Size& z : {Size{64, 48, 301, 226}, Size{512, 496, 640, 480}, Size{37, 9, 37, 9}, Size{40, 30, 13, 7},
                          Size{2, 1, 21, 3}}) {
        SCOPED_TRACE(testing::Message() << z.sw << "x" << z.sh << " to " << z.dw << "x" << z.dh);
        const uint32_t sp = z.sw * 4 + 12, dp = z.dw * 4 + 8;
        // Channel 0 a left-to-right ramp from 0 to 255, channel 1 flat, channel 2 a top-to-bottom ramp,
        // channel 3 the column's parity (a pattern that must not leak into the other channels).
        std::vector<uint8_t> src(size_t(sp) * z.sh, 0xEE), dst(size_t(dp) * z.dh, 0xEE);
        for (uint32_t y = 0; y < z.sh; ++y)
            for (uint32_t x = 0; x < z.sw; ++x) {
                uint8_t* p = &src[y * sp + x * 4];
                p[0] = uint8_t(z.sw > 1 ? x * 255 / (z.sw - 1) : 0);
                p[1] = 77;
                p[2] = uint8_t(z.sh > 1 ? y * 255 / (z.sh - 1) : 0);
                p[3] = x % 2 ? 255 : 0;
            }
        ScaleLinear4(src.data(), z.sw, z.sh, sp, dst.data(), z.dw, z.dh, dp);
        const bool same = z.sw == z.dw && z.sh == z.dh;
        for (uint32_t y = 0; y < z.dh; ++y) {
            for (uint32_t x = 0; x < z.dw; ++x) {
                const uint8_t* p = &dst[y * dp + x * 4];
                ASSERT_EQ(p[1], 77) << x << "," << y;
                if (same) {
                    ASSERT_EQ(0, memcmp(p, &src[y * sp + x * 4], 4)) << x << "," << y;
                }
                if (x > 0) {
                    ASSERT_GE(p[0], p[-4]) << x << "," << y;
                }
                if (y > 0) {
                    ASSERT_GE(p[2], p[2 - int(dp)]) << x << "," << y;
                }
            }
            // Upscaled, the ramp's ends are its source's ends and it runs symmetrically between them.
            if (z.dw >= z.sw) {
                const uint8_t* row = &dst[y * dp];
                EXPECT_EQ(row[0], 0);
                EXPECT_EQ(row[(z.dw - 1) * 4], 255);
                if (z.sw == 2) {
                    for (uint32_t x = 0; x < z.dw; ++x) EXPECT_NEAR(row[x * 4] + row[(z.dw - 1 - x) * 4], 255, 1);
                }
            }
            for (uint32_t i = z.dw * 4; i < dp; ++i) ASSERT_EQ(dst[y * dp + i], 0xEE) << "past row " << y;
        }
    }
}

// A field of four flat quadrants: red, green, blue, white.
constexpr uint32_t kFieldW = 64, kFieldH = 48;
std::vector<uint8_t> QuadrantField() {
    std::vector<uint8_t> rgb(kFieldW * kFieldH * 3);
    const uint8_t colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    for (uint32_t y = 0; y < kFieldH; ++y)
        for (uint32_t x = 0; x < kFieldW; ++x) {
            const int q = (y >= kFieldH / 2) * 2 + (x >= kFieldW / 2);
            for (int c = 0; c < 3; ++c) rgb[(y * kFieldW + x) * 3 + c] = colours[q][c];
        }
    return rgb;
}

class WindowTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = new XServer;
        if (!server_->ok()) return;
        // The X server has no graphics card: SDL's own renderer draws (it also leaves no driver
        // library behind that the leak checker cannot name).
        setenv("SDL_RENDER_DRIVER", "software", 1);
        PinXLibraries();
        opened_ = Window_Open("korvo window test", 301, 417);
    }
    static void TearDownTestSuite() {
        Window_Close();
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        if (!server_->ok()) GTEST_SKIP() << "no X server: Xvfb is not installed or could not start";
        if (!opened_) GTEST_SKIP() << "the window could not open on the X server";
        Window_SetAspect(kWindowAspect4x3);
        field_ = QuadrantField();
        ShowAndWait();
    }
    void ShowAndWait() {
        const uint64_t before = Window_PresentedCount();
        Window_Show(field_.data(), kFieldW, kFieldH);
        for (int i = 0; i < 500 && Window_PresentedCount() == before; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_GT(Window_PresentedCount(), before);
    }
    // The window's pixel at (x, y) of a capture.
    static const uint8_t* At(const std::vector<uint8_t>& px, int w, int x, int y) {
        return &px[(size_t(y) * w + x) * 3];
    }
    // Checks the capture against the field scaled into the picture rectangle: every quadrant's colour
    // away from the scaled edges, where linear filtering blends, and black bars around it.
    void ExpectShowsField(float aspect) {
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        ASSERT_TRUE(Window_Capture(&px, &w, &h));
        const HostPictureRect r = Window_FitPicture(w, h, aspect);
        ASSERT_GT(r.w, 8);
        ASSERT_GT(r.h, 8);
        for (int y = 0; y < h; y += 3)
            for (int x = 0; x < w; x += 3) {
                const uint8_t* p = At(px, w, x, y);
                const bool inside = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
                if (!inside) {
                    ASSERT_EQ(p[0] + p[1] + p[2], 0) << "bar pixel " << x << "," << y << " is not black";
                    continue;
                }
                // The field pixel this window pixel samples, and its distance from a colour edge or
                // the picture's border in field pixels.
                const float fx = (x - r.x + 0.5f) * kFieldW / r.w, fy = (y - r.y + 0.5f) * kFieldH / r.h;
                const float edge = std::min({std::abs(fx - kFieldW / 2.0f), std::abs(fy - kFieldH / 2.0f), fx,
                                             fy, kFieldW - fx, kFieldH - fy});
                if (edge < 1.5f) continue;
                const uint8_t* f = &field_[(size_t(fy) * kFieldW + size_t(fx)) * 3];
                for (int c = 0; c < 3; ++c)
                    ASSERT_NEAR(p[c], f[c], 2) << "pixel " << x << "," << y << " channel " << c;
            }
    }
    static XServer* server_;
    static bool opened_;
    std::vector<uint8_t> field_;
};

XServer* WindowTest::server_ = nullptr;
bool WindowTest::opened_ = false;

TEST_F(WindowTest, ShowsTheFieldLetterboxedAtEitherAspect) {
    ExpectShowsField(kWindowAspect4x3);
    Window_SetAspect(kWindowAspect16x9);
    ShowAndWait();
    ExpectShowsField(kWindowAspect16x9);
}

TEST_F(WindowTest, F12WritesTheShownFieldAtItsOwnSize) {
    char dir[] = "/tmp/korvo-shots-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    setenv("XDG_PICTURES_DIR", dir, 1);
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_F12;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    std::string path;
    for (int i = 0; i < 500 && path.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::string cmd;
        if (DIR* d = opendir(dir)) {
            while (dirent* ent = readdir(d))
                if (std::string(ent->d_name).ends_with(".png")) path = std::string(dir) + "/" + ent->d_name;
            closedir(d);
        }
    }
    unsetenv("XDG_PICTURES_DIR");
    ASSERT_FALSE(path.empty()) << "no screenshot appeared in " << dir;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // written whole
    PngImage img;
    std::string error;
    ASSERT_TRUE(PngRead(path, &img, &error)) << error;
    ASSERT_EQ(img.width, kFieldW);
    ASSERT_EQ(img.height, kFieldH);
    for (size_t i = 0; i < size_t(kFieldW) * kFieldH; ++i)
        for (int c = 0; c < 3; ++c) ASSERT_EQ(img.rgba[i * 4 + c], field_[i * 3 + c]);
    std::remove(path.c_str());
    rmdir(dir);
}

// With an input source the window shows the controls card over the picture's corner while F1 is on; the
// second F1 hides it (and the note naming F1 with it), and the picture shows whole again.
TEST_F(WindowTest, F1ShowsAndHidesTheControlsCard) {
    std::vector<uint8_t> probe;
    int pw = 0, ph = 0;
    if (!ControlsCard_Draw({ControlsCard_Note()}, 12, &probe, &pw, &ph))
        GTEST_SKIP() << "no font for the card on this machine";
    HostInput input;
    Window_SetInput(&input);
    auto f1 = [] {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_F1;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    };
    // The red quadrant's pixel just inside the card's corner.
    auto corner = [&] {
        ShowAndWait();
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(Window_Capture(&px, &w, &h));
        const HostPictureRect r = Window_FitPicture(w, h, kWindowAspect4x3);
        const int margin = std::max(2, r.h / 40);
        return At(px, w, r.x + margin + 1, r.y + margin + 1)[0];
    };
    f1();
    EXPECT_LT(corner(), 100) << "the card's dark box is not over the picture";
    f1();
    EXPECT_GT(corner(), 240) << "the card stayed up";
    ExpectShowsField(kWindowAspect4x3);
    Window_SetInput(nullptr);
}

// The switch itself: without a window manager the X server does not resize the window, so only the
// switch and the drawing after it are checked here, not the fullscreen picture's size.
TEST_F(WindowTest, FullscreenAndBackKeepsDrawing) {
    Window_SetFullscreen(true);
    EXPECT_TRUE(Window_IsFullscreen());
    ShowAndWait();
    // F11 toggles back.
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_F11;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    for (int i = 0; i < 1500 && Window_IsFullscreen(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_FALSE(Window_IsFullscreen());
    ShowAndWait();
}

}  // namespace
