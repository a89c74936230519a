#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/GLOBALS.h"
#include "platform/host/HostInput.h"
#include "platform/host/Window.h"
#include "platform/sc/SC.h"
#include "tests/input/InputFixture.h"
#include "uiruntime/ZIF.h"

namespace {

using Pad = InputTest;

TEST_F(Pad, PressHoldAndReleaseOfA) {
    script.Sample(F(1), 0, Buttons(WPAD_BUTTON_A));
    script.Sample(F(3), 0, Buttons(0));
    Start();
    Frame();
    EXPECT_EQ(Input_ReadControlPad(0), 0x01000100u);
    Frame();
    EXPECT_EQ(Input_ReadControlPad(0), 0x01000000u);
    Frame();
    EXPECT_EQ(Input_ReadControlPad(0), 0u);
}

TEST_F(Pad, RemoteButtonsMapToThePadLayoutWithUpAndLeftFirst) {
    struct Case {
        uint32_t buttons;
        uint32_t pad;
    } cases[] = {
        {WPAD_BUTTON_LEFT | WPAD_BUTTON_RIGHT, 0x0001},
        {WPAD_BUTTON_RIGHT, 0x0002},
        {WPAD_BUTTON_UP | WPAD_BUTTON_DOWN, 0x0008},
        {WPAD_BUTTON_DOWN, 0x0004},
        {WPAD_BUTTON_MINUS, 0x0010},
        {WPAD_BUTTON_A, 0x0100},
        {WPAD_BUTTON_1, 0x0200},
        {WPAD_BUTTON_2, 0x0400},
        {WPAD_BUTTON_B, 0x0800},
        {WPAD_BUTTON_PLUS, 0x1000},
        {WPAD_BUTTON_HOME, 0},
        {WPAD_BUTTON_LEFT | WPAD_BUTTON_DOWN | WPAD_BUTTON_B | WPAD_BUTTON_1, 0x0A05},
    };
    uint32_t k = 1;
    for (const Case& c : cases) {
        script.Sample(F(k++), 0, Buttons(c.buttons));
        script.Sample(F(k++), 0, Buttons(0));
    }
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.buttons);
        Frame();
        EXPECT_EQ(Input_ReadControlPad(0), c.pad << 16 | c.pad);
        Frame();
        EXPECT_EQ(Input_ReadControlPad(0), 0u);
    }
}

TEST_F(Pad, AttachmentButtonsAndSticks) {
    // Nunchuk on channel 1: Z and C, its stick as the main stick; classic on channel 2: both sticks.
    script.Connect(F(1), 1, WPAD_DEV_NUNCHUK);
    script.Connect(F(1), 2, WPAD_DEV_CLASSIC);
    InputState n = Buttons(WPAD_BUTTON_Z | WPAD_BUTTON_C);
    n.stickX = 1.0f;
    n.stickY = 1.0f;
    script.Sample(F(1), 1, n);
    InputState cl;
    cl.classicButtons = WPAD_CL_BUTTON_A;
    cl.lstickX = -1.0f;
    cl.lstickY = -1.0f;
    cl.rstickX = 1.0f;
    cl.rstickY = 0.0f;
    script.Sample(F(1), 2, cl);
    Start();
    Frame();
    EXPECT_EQ(Input_GetControllerType(1), WPAD_DEV_NUNCHUK);
    EXPECT_EQ(Input_ReadControlPad(1), 0x60006000u);
    const Controller_StickInfo* s = Input_sGetStickInfo(1);
    EXPECT_EQ(s->mainX, 255);
    EXPECT_EQ(s->mainY, 0);  // up is below 128
    EXPECT_EQ(s->subX, 128);
    EXPECT_EQ(s->subY, 128);
    EXPECT_EQ(s->triggerL | s->triggerR, 0);

    EXPECT_EQ(Input_ReadControlPad(2), 0u);  // classic buttons are not translated
    s = Input_sGetStickInfo(2);
    EXPECT_EQ(s->mainX, 0);
    EXPECT_EQ(s->mainY, 255);
    EXPECT_EQ(s->subX, 255);
    EXPECT_EQ(s->subY, 128);
    EXPECT_EQ(Input_GetKPADStatus(2, nullptr)->ex_status.classic.trig, 0u);  // eaten by the update

    s = Input_sGetStickInfo(0);  // a remote alone has no stick
    EXPECT_EQ(s->mainX, 128);
    EXPECT_EQ(s->mainY, 128);
}

TEST_F(Pad, StickCurveHasADeadZoneOf15AndFullTravelFrom90) {
    // Axis values put v = axis x 255 just above the whole number named, so truncation gives it.
    struct Case {
        float v;
        uint8_t x, y;  // a push of v on both axes: Y is inverted
    } cases[] = {{0.0f, 128, 128},   {15.5f, 128, 128}, {-15.5f, 128, 128}, {16.5f, 129, 127},
                 {-16.5f, 127, 129}, {52.5f, 191, 65},  {89.5f, 254, 2},    {-89.5f, 2, 254},
                 {90.5f, 255, 0},    {-90.5f, 0, 255},  {91.5f, 255, 0},    {-91.5f, 0, 255},
                 {255.0f, 255, 0},   {-255.0f, 0, 255}};
    uint32_t k = 1;
    script.Connect(F(1), 0, WPAD_DEV_NUNCHUK);
    for (const Case& c : cases) {
        InputState s;
        s.stickX = c.v / 255.0f;
        s.stickY = c.v / 255.0f;
        script.Sample(F(k++), 0, s);
    }
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        Frame();
        const Controller_StickInfo* s = Input_sGetStickInfo(0);
        EXPECT_EQ(s->mainX, c.x);
        EXPECT_EQ(s->mainY, c.y);
    }
}

TEST_F(Pad, TwoUpdatesInOneFrameReadOnce) {
    script.Sample(F(1), 0, Buttons(WPAD_BUTTON_A));
    Start();
    Frame();
    Clock_WaitForRetrace();
    Input_vUpdate();  // the display frame has not moved on
    EXPECT_EQ(Input_ReadControlPad(0), 0x01000100u);
    int32_t count = 0;
    Input_GetKPADStatus(0, &count);
    EXPECT_EQ(count, 1);  // the first field's one sample, not the next field's four
    ++gDisplayFrameCounter;
    Input_vUpdate();
    EXPECT_EQ(Input_ReadControlPad(0), 0x01000000u);
}

TEST_F(Pad, AnyPadPressedAndChannelSets) {
    script.Connect(F(1), 3);
    script.Sample(F(1), 3, Buttons(WPAD_BUTTON_B));
    Start();
    Frame();
    EXPECT_TRUE(Input_AnyPadPressed(0));
    EXPECT_TRUE(Input_AnyPadPressed(0x0800));
    EXPECT_TRUE(Input_AnyPadPressed(Input_uiMap(static_cast<PadButtons_e>(1), 1)));
    EXPECT_FALSE(Input_AnyPadPressed(0x0100));
    EXPECT_TRUE(Input_AnyValidPadPressed(0, 1u << 3));
    EXPECT_FALSE(Input_AnyValidPadPressed(0, 0x7));
    EXPECT_EQ(Input_uiMap(static_cast<PadButtons_e>(88), 0), 0x4000u);
    EXPECT_EQ(Input_uiMap(static_cast<PadButtons_e>(88), 1), 0x40000000u);
    EXPECT_EQ(Input_uiMap(static_cast<PadButtons_e>(89), 1), 0u);  // outside the set
    Input_SetControlPad(3, 0);
    EXPECT_FALSE(Input_AnyPadPressed(0));
}

TEST_F(Pad, EatingAndSustainedButtons) {
    const auto two = static_cast<PadButtons_e>(4);  // mask 0x0400: button 2
    script.Sample(F(1), 0, Buttons(WPAD_BUTTON_2));
    Start();
    Frame();
    EXPECT_FALSE(Input_vButtonSustained(0, two, 0.0f));  // newly pressed this frame
    Frame(24);                                           // 0.48 s after the press
    EXPECT_TRUE(Input_vButtonSustained(0, two, 0.45f));
    EXPECT_FALSE(Input_vButtonSustained(0, two, 0.5f));
    Frame();
    EXPECT_TRUE(Input_vButtonSustained(0, two, 0.5f));

    Input_vEatControllerButtonPress(0, two);
    EXPECT_EQ(Input_ReadControlPad(0), 0u);
    EXPECT_FALSE(Input_vButtonSustained(0, two, 0.0f));
    Frame();  // still held: back in the held half only
    EXPECT_EQ(Input_ReadControlPad(0), 0x04000000u);

    // A button without a pad bit never fires.
    EXPECT_FALSE(Input_vButtonSustained(0, static_cast<PadButtons_e>(24), 0.0f));

    Input_vEatControllerRawButtonPress(0, 0x0400);
    EXPECT_EQ(Input_ReadControlPad(0), 0u);
}

TEST_F(Pad, ErrorSampleMakesTheChannelNeutral) {
    script.Connect(F(1), 0, WPAD_DEV_NUNCHUK);
    InputState held = Buttons(WPAD_BUTTON_A);
    held.stickX = 1.0f;
    script.Sample(F(1), 0, held);
    InputState bad = held;
    bad.error = WPAD_ERR_BUSY;
    script.Sample(F(2), 0, bad);
    script.Sample(F(3), 0, held);
    Start();
    Frame();
    EXPECT_EQ(Input_ReadControlPad(0), 0x01000100u);
    Frame();
    EXPECT_EQ(Input_ReadControlPad(0), 0u);
    EXPECT_EQ(Input_sGetStickInfo(0)->mainX, 128);
    EXPECT_EQ(gInput.validMask & 0x80000000u, 0u);
    Frame();  // valid again: the held button counts as a new press
    EXPECT_EQ(Input_ReadControlPad(0), 0x01000100u);
    EXPECT_EQ(gInput.validMask & 0x80000000u, 0x80000000u);
}

TEST_F(Pad, ChannelsWithoutControllers) {
    Start();
    Frame();
    EXPECT_EQ(Input_GetControllerType(1), WPAD_DEV_NONE);
    EXPECT_EQ(Input_GetControllerType(4), WPAD_DEV_NONE);
    EXPECT_FALSE(Input_bDoesPadExist(1));
    EXPECT_TRUE(Input_bDoesPadExist(0));
    EXPECT_EQ(gInput.presentMask, 1u);
    EXPECT_EQ(Input_GetKPADStatus(1, nullptr), nullptr);
    EXPECT_EQ(gHomeButton.conData.wiiCon[1].kpad, nullptr);
    EXPECT_EQ(gHomeButton.conData.wiiCon[0].kpad, gInput.channels[0].samples);
}

TEST_F(Pad, HomeButtonGoesToTheMenuNotThePad) {
    script.Sample(F(1), 0, Buttons(WPAD_BUTTON_HOME));
    Start();
    Frame();
    EXPECT_EQ(Input_ReadControlPad(0), 0u);
    EXPECT_EQ(gHomeButtonPressedThisFrame, 0);
    gHomeButtonPressedThisFrame = -1;
    Frame();  // held while the menu is not allowed
    EXPECT_EQ(gHomeButtonPressedThisFrame, -1);
    HOMEBUTTON_EnableHomebutton(1);
    Frame();  // held: asks as soon as it is allowed
    EXPECT_EQ(gHomeButtonPressedThisFrame, 0);
}

TEST_F(Pad, CursorHistoryKeepsThePointerForTenCalls) {
    InputState at;
    at.pointerValidity = 2;
    at.pointerX = 0.5f;
    at.pointerY = -0.5f;
    script.Sample(F(1), 0, at);
    InputState oneMark = at;
    oneMark.pointerValidity = 1;
    script.Sample(F(2), 0, oneMark);
    Start();
    float x = 0, y = 0;
    EXPECT_FALSE(Input_GetCursorScreenPosition(0, &x, &y));  // no samples yet
    EXPECT_EQ(x, -2048.0f);
    Frame();
    ASSERT_TRUE(Input_GetCursorScreenPosition(0, &x, &y));
    EXPECT_EQ(x, 306.0f + 153.0f - 50.0f);
    EXPECT_EQ(y, 298.0f - 149.0f - 50.0f);
    Frame();
    // One sensor mark is a valid screen position, but the history keeps only both-mark samples: the
    // one valid record carries the next nine calls.
    EXPECT_TRUE(Input_IsValidScreenPosition(0));
    for (int i = 0; i < 9; ++i) EXPECT_TRUE(Input_GetCursorScreenPosition(0, &x, &y)) << i;
    EXPECT_FALSE(Input_GetCursorScreenPosition(0, &x, &y));
    EXPECT_EQ(x, -2048.0f);
    EXPECT_EQ(y, -2048.0f);
}

TEST_F(Pad, CursorEdgesInWidescreen) {
    struct Case {
        float px, py;
        float x, y;
    } cases[] = {{1.0f, 1.0f, 765.0f, 546.0f}, {-1.0f, -1.0f, -50.0f, -50.0f}, {0.0f, 0.0f, 357.5f, 248.0f}};
    uint32_t k = 1;
    for (const Case& c : cases) {
        InputState s;
        s.pointerValidity = 2;
        s.pointerX = c.px;
        s.pointerY = c.py;
        script.Sample(F(k++), 0, s);
    }
    gg.widescreen = 1;
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.px);
        Frame();
        float x = 0, y = 0;
        ASSERT_TRUE(Input_GetCursorScreenPosition(0, &x, &y));
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

// The window's mouse through the host's pointer into the game: the pointer the game reads, drawn through the
// UI's own stage transform, lies on the pixel under the mouse, in both aspects, letterboxed or pillarboxed.
TEST_F(Pad, TheGamesPointerLiesUnderTheWindowsMouse) {
    struct Case {
        int winW, winH;
        bool wide;
    } windows[] = {{640, 480, false}, {1000, 600, false}, {854, 480, true}, {641, 997, true}};
    struct Spot {
        float fx, fy;  // where in the picture, as fractions
    } spots[] = {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0.1f, 0.9f}, {0.97f, 0.03f}};
    struct Shot {
        int x, y;
        HostPictureRect r;
        bool wide;
    };
    std::vector<Shot> shots;
    uint32_t k = 1;
    for (const Case& w : windows) {
        SCHostSetAspectRatio(w.wide ? SC_ASPECT_RATIO_16x9 : SC_ASPECT_RATIO_4x3);
        const HostPictureRect r = Window_FitPicture(w.winW, w.winH, w.wide ? 16.0f / 9.0f : 4.0f / 3.0f);
        for (const Spot& p : spots) {
            Shot s{r.x + std::min(int(p.fx * float(r.w)), r.w - 1), r.y + std::min(int(p.fy * float(r.h)), r.h - 1),
                   r, w.wide};
            HostInput in;
            in.SetPicture(r);
            SDL_Event e{};
            e.type = SDL_MOUSEMOTION;
            e.motion.x = s.x;
            e.motion.y = s.y;
            in.HandleEvent(e);
            InputFrame f;
            in.ReadFrame(1, 0, f);
            ASSERT_GT(f.sampleCount, 0);
            ASSERT_EQ(f.samples[0].pointerValidity, 2);
            script.Sample(F(k++), 0, f.samples[0]);
            shots.push_back(s);
        }
    }
    SCHostSetAspectRatio(SC_ASPECT_RATIO_4x3);
    Start();
    for (const Shot& s : shots) {
        SCOPED_TRACE(testing::Message() << "window picture " << s.r.w << "x" << s.r.h << " at " << s.r.x << ","
                                        << s.r.y << (s.wide ? " wide" : "") << ", mouse " << s.x << "," << s.y);
        GLOBALS_SetWidescreen(s.wide ? 1 : 0);
        Frame();
        float x = 0, y = 0;
        ASSERT_TRUE(Input_GetCursorScreenPosition(0, &x, &y));
        const float nx = x * ZIF::gScaleMatrix[0][0] + ZIF::gScaleMatrix[3][0];
        const float ny = y * ZIF::gScaleMatrix[1][1] + ZIF::gScaleMatrix[3][1];
        EXPECT_NEAR(float(s.r.x) + nx * float(s.r.w), float(s.x) + 0.5f, 0.02f);
        EXPECT_NEAR(float(s.r.y) + ny * float(s.r.h), float(s.y) + 0.5f, 0.02f);
    }
    GLOBALS_SetWidescreen(0);
}

// A script file through the platform's scripted source into the update, with several samples of one
// channel in one field.
TEST_F(Pad, ScriptFileEndToEnd) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("korvo-input-" + std::to_string(::getpid()) + ".txt"))
            .string();
    {
        std::ofstream f(path);
        f << "# two frames of two controllers\n"
          << "frame " << F(1) << "\n"
          << "connect 1 nunchuk\n"
          << "sample 1 buttons=a+z stick=1,0 acc=0,-1,0\n"
          << "sample 1 acc=0.5,-2,0      # a second sample in the same field\n"
          << "sample 0 buttons=b pointer=0,0\n"
          << "frame +1\n"
          << "sample 0 buttons=none pointer=none\n"
          << "sample 1 buttons=z stick=0,1\n";
    }
    ASSERT_TRUE(script.Load(path.c_str()));
    std::filesystem::remove(path);
    Start();
    Frame();
    EXPECT_EQ(Input_ReadControlPad(0), 0x08000800u);
    EXPECT_EQ(Input_ReadControlPad(1), 0x21002100u);
    EXPECT_EQ(Input_sGetStickInfo(1)->mainX, 255);
    int32_t count = 0;
    const KPADStatus* s = Input_GetKPADStatus(1, &count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(s->acc.x, 0.5f);  // newest first
    EXPECT_EQ(LLMotionInput_GetNumSamplesInBuffer(1, MOTION_SIGNAL_RAW), 2);
    Vec v;
    LLMotionInput_GetAveragedSignal(1, MOTION_SIGNAL_RAW, 1, &v);
    EXPECT_EQ(v.y, -2.0f);  // the newest sample went in last
    float x, y;
    EXPECT_TRUE(Input_GetCursorScreenPosition(0, &x, &y));
    EXPECT_EQ(x, 256.0f);
    EXPECT_EQ(y, 248.0f);

    Frame();
    EXPECT_EQ(Input_ReadControlPad(0), 0u);
    EXPECT_EQ(Input_ReadControlPad(1), 0x20000000u);
    EXPECT_EQ(Input_sGetStickInfo(1)->mainX, 128);
    EXPECT_EQ(Input_sGetStickInfo(1)->mainY, 0);
    EXPECT_EQ(LLMotionInput_GetNumSamplesInBuffer(1, MOTION_SIGNAL_RAW), 3);
    EXPECT_EQ(gInput.presentMask, 3u);
}

}  // namespace
