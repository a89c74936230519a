// The window's input source fed with synthetic SDL events: pointer mapping, buttons, the swing's
// accelerometer samples and gamepad hot-plug.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <string>
#include <vector>

#include "platform/host/Clock.h"
#include "platform/host/HostInput.h"
#include "platform/host/InputSource.h"
#include "platform/host/Window.h"
#include "platform/wpad/WPAD.h"

namespace {

SDL_Event Motion(int x, int y, int yrel = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.yrel = yrel;
    return e;
}

SDL_Event Button(bool down, uint8_t button) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    return e;
}

SDL_Event Key(bool down, SDL_Keycode k, uint16_t mod = 0) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = k;
    e.key.keysym.mod = mod;
    return e;
}

// The game says channel 0's golfer can swing, for one test.
struct SwingReady {
    SwingReady() { InputSource_SetSwingReady(0, true); }
    ~SwingReady() { InputSource_SetSwingReady(0, false); }
};

// One field of a channel, taken by a game that reads its controllers every field.
InputState Read(HostInput& in, uint32_t frame, int channel = 0) {
    InputFrame f;
    in.ReadFrame(frame, channel, f);
    in.SamplesTaken(channel);
    EXPECT_TRUE(f.connected);
    EXPECT_GT(f.sampleCount, 0);
    return f.samples[f.sampleCount - 1];
}

// Where the pointer lands in the game is checked through the game's own reading (tests/input); here, that
// it points only while the mouse is over the picture.
TEST(HostInputTest, PointerPointsOnlyWhileTheMouseIsOverTheLetterboxedPicture) {
    struct Case {
        int winW, winH;
        float aspect;
        int x, y;  // relative to the picture's corner: -1 is one pixel outside
        bool atRight, atBottom;
        int8_t validity;
    };
    const Case cases[] = {
        {1000, 600, 4.0f / 3.0f, 0, 0, false, false, 2},  {1000, 600, 4.0f / 3.0f, 0, 0, true, true, 2},
        {1000, 600, 4.0f / 3.0f, -1, 0, false, false, 0}, {1000, 600, 4.0f / 3.0f, 1, 0, true, false, 0},
        {641, 997, 16.0f / 9.0f, 0, 0, true, false, 2},   {641, 997, 16.0f / 9.0f, 0, -1, false, false, 0},
        {641, 997, 16.0f / 9.0f, 0, 1, false, true, 0},   {1920, 1080, 16.0f / 9.0f, 0, 0, false, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.winW << "x" << c.winH << " aspect " << c.aspect << " at " << c.x << "," << c.y
                     << (c.atRight ? " right" : "") << (c.atBottom ? " bottom" : ""));
        HostInput in;
        const HostPictureRect r = Window_FitPicture(c.winW, c.winH, c.aspect);
        in.SetPicture(r);
        const int x = (c.atRight ? r.x + r.w - 1 : r.x) + c.x;
        const int y = (c.atBottom ? r.y + r.h - 1 : r.y) + c.y;
        in.HandleEvent(Motion(x, y));
        EXPECT_EQ(Read(in, 1).pointerValidity, c.validity);
    }
}

// The pointer takes the game's cursor only once the mouse moves: a key press hands the cursor back to the
// keys (the pointer points nowhere) until the mouse moves again; a mouse click does not.
TEST(HostInputTest, PointerPointsNowhereUntilTheMouseMovesAndAgainAfterAKey) {
    HostInput in;
    in.SetPicture({0, 0, 640, 480});
    EXPECT_EQ(Read(in, 1).pointerValidity, 0);
    in.HandleEvent(Motion(320, 240));
    EXPECT_EQ(Read(in, 2).pointerValidity, 2);
    in.HandleEvent(Button(true, SDL_BUTTON_LEFT));
    in.HandleEvent(Button(false, SDL_BUTTON_LEFT));
    EXPECT_EQ(Read(in, 3).pointerValidity, 2);
    in.HandleEvent(Key(true, SDLK_DOWN));
    in.HandleEvent(Key(false, SDLK_DOWN));
    EXPECT_EQ(Read(in, 4).pointerValidity, 0);
    in.HandleEvent(Motion(321, 240));
    EXPECT_EQ(Read(in, 5).pointerValidity, 2);
    // Leaving the window: the last motion lies on the window's edge, inside a picture that fills it; the
    // pointer points nowhere all the same until the mouse moves over the picture again.
    in.HandleEvent(Motion(0, 0));
    SDL_Event leave{};
    leave.type = SDL_WINDOWEVENT;
    leave.window.event = SDL_WINDOWEVENT_LEAVE;
    in.HandleEvent(leave);
    EXPECT_EQ(Read(in, 6).pointerValidity, 0);
    in.HandleEvent(Motion(2, 3));
    EXPECT_EQ(Read(in, 7).pointerValidity, 2);
}

TEST(HostInputTest, KeysAndMouseButtonsPressTheRemotesButtons) {
    struct Case {
        SDL_Event down, up;
        uint32_t button;
    };
    const Case cases[] = {
        {Key(true, SDLK_LEFT), Key(false, SDLK_LEFT), WPAD_BUTTON_LEFT},
        {Key(true, SDLK_UP), Key(false, SDLK_UP), WPAD_BUTTON_UP},
        {Key(true, SDLK_RETURN), Key(false, SDLK_RETURN), WPAD_BUTTON_A},
        {Key(true, SDLK_BACKSPACE), Key(false, SDLK_BACKSPACE), WPAD_BUTTON_MINUS},
        {Key(true, SDLK_1), Key(false, SDLK_1), WPAD_BUTTON_1},
        {Key(true, SDLK_2), Key(false, SDLK_2), WPAD_BUTTON_2},
        {Key(true, SDLK_KP_PLUS), Key(false, SDLK_KP_PLUS), WPAD_BUTTON_PLUS},
        {Key(true, SDLK_MINUS), Key(false, SDLK_MINUS), WPAD_BUTTON_MINUS},
        {Key(true, SDLK_ESCAPE), Key(false, SDLK_ESCAPE), WPAD_BUTTON_HOME},
        {Key(true, SDLK_c), Key(false, SDLK_c), WPAD_BUTTON_C},
        {Key(true, SDLK_LSHIFT), Key(false, SDLK_LSHIFT), WPAD_BUTTON_Z},
        {Button(true, SDL_BUTTON_LEFT), Button(false, SDL_BUTTON_LEFT), WPAD_BUTTON_A},
        {Button(true, SDL_BUTTON_RIGHT), Button(false, SDL_BUTTON_RIGHT), WPAD_BUTTON_MINUS},
    };
    HostInput in;
    uint32_t frame = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "button 0x" << std::hex << c.button);
        in.HandleEvent(c.down);
        EXPECT_EQ(Read(in, frame++).buttons, c.button);
        in.HandleEvent(c.up);
        EXPECT_EQ(Read(in, frame++).buttons, 0u);
    }
    // Alt+Enter belongs to the window (fullscreen), not to A.
    in.HandleEvent(Key(true, SDLK_RETURN, KMOD_LALT));
    EXPECT_EQ(Read(in, frame++).buttons, 0u);
}

// A game frame on a loaded machine can last longer than a tap: a press made and let go between two of the
// game's reads is held in every field until the game has taken a sample that holds it, then follows the
// key again. A key still down stays held after the take; a press made after the take is latched anew.
TEST(HostInputTest, AShortPressIsHeldUntilTheGameHasReadIt) {
    struct Case {
        SDL_Event down, up;
        uint32_t button;
    };
    const Case cases[] = {
        {Key(true, SDLK_RETURN), Key(false, SDLK_RETURN), WPAD_BUTTON_A},
        {Key(true, SDLK_EQUALS), Key(false, SDLK_EQUALS), WPAD_BUTTON_PLUS},
        {Button(true, SDL_BUTTON_LEFT), Button(false, SDL_BUTTON_LEFT), WPAD_BUTTON_A},
        {Button(true, SDL_BUTTON_RIGHT), Button(false, SDL_BUTTON_RIGHT), WPAD_BUTTON_MINUS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "button 0x" << std::hex << c.button);
        HostInput in;
        auto field = [&](uint32_t frame) {
            InputFrame f;
            in.ReadFrame(frame, 0, f);
            return f.samples[f.sampleCount - 1].buttons;
        };
        in.HandleEvent(c.down);
        in.HandleEvent(c.up);  // let go before any field was produced
        EXPECT_EQ(field(1), c.button);
        EXPECT_EQ(field(2), c.button) << "not read yet: still held";
        in.SamplesTaken(1);  // another channel's read changes nothing
        EXPECT_EQ(field(3), c.button);
        in.SamplesTaken(0);
        EXPECT_EQ(field(4), 0u) << "read: released";

        // Held across the read, it stays held while down; let go, it is released at once.
        in.HandleEvent(c.down);
        EXPECT_EQ(field(5), c.button);
        in.SamplesTaken(0);
        EXPECT_EQ(field(6), c.button);
        in.HandleEvent(c.up);
        EXPECT_EQ(field(7), 0u);

        // A read that took no sample holding the press leaves it latched: pressed after the last field,
        // the next field holds it.
        in.HandleEvent(c.down);
        in.SamplesTaken(0);
        in.HandleEvent(c.up);
        EXPECT_EQ(field(8), c.button);
        in.SamplesTaken(0);
        EXPECT_EQ(field(9), 0u);
    }
}

// The right button is the club's trigger (B) only where the game says the golfer can swing, and stays so
// until it is let go even when a swing ends meanwhile; elsewhere it is the menus' back (minus) and moves no
// club. On the on-screen keyboard it is B (which deletes there) and still swings nothing.
TEST(HostInputTest, TheRightButtonIsBackOutsideASwing) {
    struct Case {
        bool swingReady, typing;
        uint32_t button;
        bool swings;
    };
    const Case cases[] = {
        {false, false, WPAD_BUTTON_MINUS, false},
        {true, false, WPAD_BUTTON_B, true},
        {false, true, WPAD_BUTTON_B, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "swing ready " << c.swingReady << ", typing " << c.typing);
        InputSource_SetSwingReady(0, c.swingReady);
        InputSource_SetTyping(c.typing);
        HostInput in;
        in.SetPicture({0, 0, 640, 480});
        EXPECT_FALSE(in.SwingTried());
        in.HandleEvent(Button(true, SDL_BUTTON_RIGHT));
        EXPECT_EQ(in.SwingTried(), c.swings);
        InputSource_SetSwingReady(0, !c.swingReady);  // what the game says later does not change the press
        InputState s{};
        for (uint32_t k = 1; k <= 40; ++k) s = Read(in, k);
        EXPECT_EQ(s.buttons, c.button);
        EXPECT_EQ(s.acc.y == -1.0f, !c.swings) << "the remote points down at address only in a swing";
        in.HandleEvent(Button(false, SDL_BUTTON_RIGHT));
        EXPECT_EQ(Read(in, 41).buttons, 0u);
    }
    InputSource_SetSwingReady(0, false);
    InputSource_SetTyping(false);
}

// While the game's on-screen keyboard is up the keys type: the characters of text events, Backspace and
// Enter reach the game in order and press no button; Escape is back (cancel); the arrows still move the
// highlight. Typing off drops what was not taken, and queues nothing.
TEST(HostInputTest, TypingQueuesTheCharactersForTheOnScreenKeyboard) {
    auto text = [](const char* t) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::snprintf(e.text.text, sizeof e.text.text, "%s", t);
        return e;
    };
    HostInput in;
    InputSource_SetTyping(true);
    for (SDL_Keycode k : {SDLK_j, SDLK_o, SDLK_1, SDLK_MINUS}) in.HandleEvent(Key(true, k));
    in.HandleEvent(text("Jo1-\xc3\xa9 "));
    in.HandleEvent(Key(true, SDLK_BACKSPACE));
    in.HandleEvent(Key(true, SDLK_RETURN));
    EXPECT_EQ(Read(in, 1).buttons, 0u) << "typed keys press no buttons";
    std::string got;
    for (int c = InputSource_TakeTyped(); c >= 0; c = InputSource_TakeTyped()) got += char(c);
    EXPECT_EQ(got, std::string("Jo1- \b\r")) << "printable ASCII only, then Backspace and Enter";
    in.HandleEvent(Key(true, SDLK_DOWN));
    in.HandleEvent(Key(true, SDLK_ESCAPE));
    EXPECT_EQ(Read(in, 2).buttons, uint32_t(WPAD_BUTTON_DOWN | WPAD_BUTTON_MINUS));
    in.HandleEvent(Key(false, SDLK_DOWN));
    in.HandleEvent(Key(false, SDLK_ESCAPE));
    in.HandleEvent(text("x"));
    InputSource_SetTyping(false);
    EXPECT_EQ(InputSource_TakeTyped(), -1);
    in.HandleEvent(text("y"));
    in.HandleEvent(Key(true, SDLK_BACKSPACE));
    EXPECT_EQ(InputSource_TakeTyped(), -1);
    EXPECT_EQ(Read(in, 3).buttons, uint32_t(WPAD_BUTTON_MINUS)) << "Backspace is back again";
}

TEST(HostInputTest, WasdIsTheAnalogStick) {
    HostInput in;
    in.HandleEvent(Key(true, SDLK_w));
    in.HandleEvent(Key(true, SDLK_a));
    InputState s = Read(in, 1);
    EXPECT_EQ(s.stickX, -1.0f);
    EXPECT_EQ(s.stickY, 1.0f);
    in.HandleEvent(Key(false, SDLK_w));
    in.HandleEvent(Key(false, SDLK_a));
    in.HandleEvent(Key(true, SDLK_d));
    in.HandleEvent(Key(true, SDLK_s));
    s = Read(in, 2);
    EXPECT_EQ(s.stickX, 1.0f);
    EXPECT_EQ(s.stickY, -1.0f);
}

// The swing's remote field by field as the mouse makes it: lying flat without the button; pointing down
// and still for the address; turned up by the backswing, reading a little above 1 g; and, after a brisk
// stroke up, the strike read along its length with B held to the end of the follow-through even though
// the button was let go at once.
TEST(HostInputTest, TheSwingButtonHoldsTheRemoteDownThenTheStrokeTurnsItAndStrikes) {
    ASSERT_EQ(Clock_FieldPeriod(), kClockFieldPeriod50Hz);
    SwingReady ready;
    HostInput in;
    in.SetPicture({0, 0, 400, 300});
    in.HandleEvent(Motion(200, 150));
    uint32_t frame = 1;
    auto field = [&](int yrel) {
        if (yrel) in.HandleEvent(Motion(200, 150, yrel));
        InputFrame f;
        in.ReadFrame(frame++, 0, f);
        in.SamplesTaken(0);
        EXPECT_EQ(f.sampleCount, 4);  // 200 a second at 50 fields a second
        return f;
    };
    auto length = [](const Vec& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); };
    InputFrame f = field(0);
    EXPECT_EQ(f.samples[3].acc.y, -1.0f);
    in.HandleEvent(Button(true, SDL_BUTTON_RIGHT));
    // The address: pointing down, still, however the mouse moves meanwhile.
    const int address = int(kHostSwingAddressSeconds * 50.0f + 0.5f);
    for (int i = 0; i < address; ++i) {
        f = field(i == 3 ? 5 : 0);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(f.samples[k].acc.z, 1.0f);
            EXPECT_EQ(f.samples[k].acc.x, 0.0f);
            EXPECT_TRUE(f.samples[k].buttons & WPAD_BUTTON_B);
        }
    }
    // Back by a full backswing (0.3 of the picture): the remote turns over, at most half a turn in half a
    // second, a little above 1 g while it turns.
    float most = 0.0f;
    for (int i = 0; i < 30; ++i) {
        f = field(i < 10 ? 9 : 0);
        for (int k = 0; k < 4; ++k) most = std::max(most, length(f.samples[k].acc));
    }
    EXPECT_NEAR(f.samples[3].acc.z, -1.0f, 1e-3f);
    EXPECT_NEAR(length(f.samples[3].acc), 1.0f, 1e-3f);
    EXPECT_GT(most, 1.1f);
    EXPECT_LT(most, 1.5f);
    // Up by 0.1 of the picture a field (five picture heights a second), the button let go in the same
    // field.
    in.HandleEvent(Motion(200, 150, -30));
    in.HandleEvent(Button(false, SDL_BUTTON_RIGHT));
    field(0);
    float strike = 0.0f;
    const int strikeFields =
        int((kHostSwingTopSeconds + kHostSwingDownSeconds + kHostSwingThroughSeconds) * 50.0f + 0.5f);
    for (int i = 0; i < strikeFields - 1; ++i) {
        f = field(0);
        EXPECT_TRUE(f.samples[0].buttons & WPAD_BUTTON_B) << "field " << i << " of the strike";
        strike = std::max(strike, length(f.samples[3].acc));
    }
    EXPECT_NEAR(strike,
                kHostSwingStrikeLeastG + kHostSwingStrikeGainMouse * (5.0f - kHostSwingMouseStrikeSpeed),
                0.05f);
    f = field(0);
    f = field(0);
    EXPECT_FALSE(f.samples[0].buttons & WPAD_BUTTON_B);
    EXPECT_EQ(f.samples[3].acc.y, -1.0f);  // lying flat again
}

// A left-handed golfer's swing, as the game sets the hand for the channel, is the right-handed one
// mirrored: a putt's drag (and a full swing's) gives the same samples with the reading across (x) turned
// over, and the same buttons; the remote lying still is not mirrored, and other channels keep their hand.
TEST(HostInputTest, ALeftHandedGolfersSwingIsTheRightHandedOneMirrored) {
    SwingReady ready;
    struct Drag {
        const char* name;
        int back, backFields, up, upFields;
    };
    for (const Drag& d : {Drag{"putt", 4, 6, 6, 4}, Drag{"full", 8, 18, 20, 5}}) {
        SCOPED_TRACE(d.name);
        auto swing = [&](bool left) {
            InputSource_SetLeftHanded(0, left);
            HostInput in;
            in.SetPicture({0, 0, 640, 480});
            std::vector<InputState> samples;
            for (uint32_t k = 1; k <= 120; ++k) {
                if (k == 2) in.HandleEvent(Button(true, SDL_BUTTON_RIGHT));
                if (k >= 24 && k < 24u + d.backFields) in.HandleEvent(Motion(320, 240, d.back));
                if (k >= 33u + d.backFields && k < 33u + d.backFields + d.upFields)
                    in.HandleEvent(Motion(320, 240, -d.up));
                if (k == 80) in.HandleEvent(Button(false, SDL_BUTTON_RIGHT));
                InputFrame f;
                in.ReadFrame(k, 0, f);
                samples.insert(samples.end(), f.samples, f.samples + f.sampleCount);
            }
            InputSource_SetLeftHanded(0, false);
            return samples;
        };
        const std::vector<InputState> right = swing(false), left = swing(true);
        ASSERT_EQ(left.size(), right.size());
        float most = 0.0f;
        for (size_t i = 0; i < right.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(left[i].acc.x, -right[i].acc.x);
            EXPECT_EQ(left[i].acc.y, right[i].acc.y);
            EXPECT_EQ(left[i].acc.z, right[i].acc.z);
            EXPECT_EQ(left[i].buttons, right[i].buttons);
            most = std::max(most, right[i].acc.x);
        }
        EXPECT_GT(most, 0.3f) << "the right-handed remote turns to its side";
        EXPECT_EQ(right.front().acc.y, -1.0f) << "lying flat before the button";
    }
    InputSource_SetLeftHanded(1, true);
    EXPECT_FALSE(InputSource_LeftHanded(0));
    InputSource_SetLeftHanded(1, false);
}

TEST(HostInputTest, MouseMotionWithoutTheRightButtonIsNoSwing) {
    HostInput in;
    in.SetPicture({0, 0, 400, 300});
    for (uint32_t frame = 1; frame < 5; ++frame) {
        in.HandleEvent(Motion(200, 150, frame < 3 ? 30 : -60));
        InputFrame f;
        in.ReadFrame(frame, 0, f);
        for (int i = 0; i < f.sampleCount; ++i) EXPECT_EQ(f.samples[i].acc.z, 0.0f);
    }
}

// Gamepads through SDL's virtual joysticks: hot-plug, channels, buttons, sticks and the stick swing.
class HostInputPadTest : public testing::Test {
protected:
    void SetUp() override {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
            GTEST_SKIP() << "SDL's game controllers cannot start here: " << SDL_GetError();
    }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER); }

    // Attaches a virtual gamepad; its device index.
    int Attach() {
        SDL_VirtualJoystickDesc d{};
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        d.naxes = SDL_CONTROLLER_AXIS_MAX;
        d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        return SDL_JoystickAttachVirtualEx(&d);
    }
    // Feeds every queued SDL event to the source.
    void Drain(HostInput& in) {
        SDL_JoystickUpdate();
        SDL_GameControllerUpdate();
        SDL_Event e;
        while (SDL_PollEvent(&e)) in.HandleEvent(e);
    }
};

TEST_F(HostInputPadTest, GamepadsArePluggedInAndOutAndTakeChannels) {
    HostInput in;
    Drain(in);
    const int first = Attach();
    ASSERT_GE(first, 0) << SDL_GetError();
    Drain(in);
    // The mouse has not moved: the first gamepad takes channel 0.
    SDL_Joystick* j0 = SDL_JoystickOpen(first);
    ASSERT_NE(j0, nullptr);
    const SDL_JoystickID id0 = SDL_JoystickInstanceID(j0);
    EXPECT_EQ(in.ChannelOfGamepad(id0), 0);
    InputFrame f;
    in.ReadFrame(1, 1, f);
    EXPECT_FALSE(f.connected);

    // Once the mouse moved, the next gamepad takes channel 1.
    in.HandleEvent(Motion(5, 5));
    const int second = Attach();
    ASSERT_GE(second, 0);
    Drain(in);
    SDL_Joystick* j1 = SDL_JoystickOpen(second);
    const SDL_JoystickID id1 = SDL_JoystickInstanceID(j1);
    EXPECT_EQ(in.ChannelOfGamepad(id1), 1);
    in.ReadFrame(2, 1, f);
    EXPECT_TRUE(f.connected);
    EXPECT_EQ(f.devType, WPAD_DEV_NUNCHUK);

    // Buttons and the left stick of the second gamepad reach channel 1 only.
    SDL_JoystickSetVirtualButton(j1, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualAxis(j1, SDL_CONTROLLER_AXIS_LEFTY, -32768);
    Drain(in);
    EXPECT_EQ(Read(in, 3, 1).buttons, WPAD_BUTTON_A);
    EXPECT_FLOAT_EQ(Read(in, 4, 1).stickY, 1.0f);
    EXPECT_EQ(Read(in, 5, 0).buttons, 0u);

    // Unplugged: the channel is empty, the other keeps its gamepad.
    SDL_JoystickClose(j1);
    SDL_JoystickDetachVirtual(second);
    Drain(in);
    in.ReadFrame(6, 1, f);
    EXPECT_FALSE(f.connected);
    EXPECT_EQ(in.ChannelOfGamepad(id0), 0);
    SDL_JoystickClose(j0);
    SDL_JoystickDetachVirtual(first);
    Drain(in);
    EXPECT_EQ(in.ChannelOfGamepad(id0), -1);
}

// The right stick: down holds B and turns the remote; passing the centre on the way up keeps the swing;
// pushed up to its end it strikes at the stick's most; let go, the strike plays out with B held.
TEST_F(HostInputPadTest, RightStickSwingTurnsTheRemoteAndStrikesByHowFarItIsPushedUp) {
    HostInput in;
    const int dev = Attach();
    ASSERT_GE(dev, 0);
    Drain(in);
    SDL_Joystick* j = SDL_JoystickOpen(dev);
    uint32_t frame = 1;
    auto field = [&](float ry) {
        SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_RIGHTY, static_cast<int16_t>(ry * 32767.0f));
        Drain(in);
        InputFrame f;
        in.ReadFrame(frame++, 0, f);
        return f;
    };
    InputFrame f = field(1.0f);
    EXPECT_TRUE(f.samples[0].buttons & WPAD_BUTTON_B);
    EXPECT_EQ(f.samples[0].acc.z, 1.0f);  // the address
    for (int i = 0; i < 60; ++i) f = field(1.0f);
    EXPECT_NEAR(f.samples[3].acc.z, -1.0f, 1e-3f);  // turned right over by the stick's full travel
    f = field(0.0f);                                // through the centre
    EXPECT_TRUE(f.samples[0].buttons & WPAD_BUTTON_B);
    field(-1.0f);
    float strike = 0.0f;
    for (int i = 0; i < 40; ++i) {
        f = field(0.0f);  // let go: it springs back
        EXPECT_TRUE(f.samples[0].buttons & WPAD_BUTTON_B);
        const Vec& a = f.samples[3].acc;
        strike = std::max(strike, std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z));
    }
    EXPECT_NEAR(strike, kHostSwingStickMostG, 0.05f);
    SDL_JoystickClose(j);
    SDL_JoystickDetachVirtual(dev);
}

}  // namespace
