// The window's input source: the keyboard and mouse feed channel 0, SDL game controllers (gamepads)
// feed channels 0-3. Every channel is a remote with the analog-stick attachment.
//
// Keyboard: arrows the D-pad, Enter A, Backspace B, 1 and 2, + and - (also on the keypad), Escape
// Home; W A S D the analog stick, C its C button and Z (or Shift) its Z button.
// Mouse: the pointer follows the mouse over the picture (validity 2; 0 outside it), left button A,
// right button B.
// Gamepad: south A, east B, west 1, north 2, start +, back -, guide Home, D-pad, left stick the analog
// stick, left shoulder C, left trigger Z; right shoulder B.
//
// The swing: while the right mouse button is held (or a gamepad's right stick is pushed out of its
// dead zone, which also holds B), moving back (the mouse down the picture, the stick down) and then
// forward makes accelerometer samples along the remote's length whose size grows with the speed of the
// motion, 200 a second. A gamepad with an accelerometer feeds its own readings instead.
//
// Events arrive on the window's thread (HandleEvent); the controller library reads fields from the
// retrace (ReadFrame). Both only hold a short lock of their own.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <mutex>

#include "platform/host/InputSource.h"

// Where the picture lies in the window, in window coordinates.
struct HostPictureRect {
    int x = 0, y = 0, w = 0, h = 0;
};

// The gains of the synthesised swing: g of acceleration per picture height a second of mouse motion,
// and per stick travel (-1..1 is two) a second; a brisk stroke reads about 5 g. The largest size of a
// sample in g.
constexpr float kHostSwingGainMouse = 0.5f;
constexpr float kHostSwingGainStick = 0.25f;
constexpr float kHostSwingMaxG = 8.0f;

class HostInput final : public InputSource {
public:
    HostInput();
    ~HostInput() override;

    // One event from the window's queue. Gamepads are opened and closed here as they come and go.
    void HandleEvent(const SDL_Event& e);
    // The picture's place in the window, for the pointer.
    void SetPicture(HostPictureRect r);
    // On the window's thread, between events: applies the rumble the game asked for.
    void Pump();

    void ReadFrame(uint32_t frame, int channel, InputFrame& out) override;
    void SetMotor(int channel, bool on) override;

    // The channel a gamepad (by joystick instance id) feeds, or -1.
    int ChannelOfGamepad(SDL_JoystickID id) const;

private:
    struct Pad {
        SDL_GameController* ctrl = nullptr;
        SDL_JoystickID id = -1;
        bool hasAccel = false;
        Vec accel{0.0f, -1.0f, 0.0f};
        uint32_t buttons = 0;
        float lx = 0, ly = 0, rx = 0, ry = 0;  // sticks, -1..1, SDL's sense (down positive)
        float ltrigger = 0, rtrigger = 0;
    };
    struct Swing {
        float pos = 0.0f;      // the motion's position: picture heights (mouse) or stick travel
        float lastPos = 0.0f;  // at the previous field
        float lastSpeed = 0.0f;
        bool held = false;
        bool wasHeld = false;
    };

    void OpenPad(int deviceIndex);
    void ClosePad(SDL_JoystickID id);
    Pad* FindPad(SDL_JoystickID id);
    void Synthesize(Swing& sw, float gain, float fieldSeconds, InputFrame& out);

    mutable std::mutex m_;
    HostPictureRect picture_;
    bool mouseMoved_ = false;
    bool mouseInside_ = false;
    float pointerX_ = 0.0f, pointerY_ = 0.0f;
    uint32_t keyButtons_ = 0;    // from the keyboard
    uint32_t mouseButtons_ = 0;  // from the mouse
    bool keyW_ = false, keyA_ = false, keyS_ = false, keyD_ = false;
    Swing mouseSwing_;
    Pad pads_[4];  // by channel
    Swing padSwing_[4];
    bool motorWanted_[4] = {};
    bool motorApplied_[4] = {};
    uint32_t pumps_ = 0;
};
