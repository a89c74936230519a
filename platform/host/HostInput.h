// The window's input source: the keyboard and mouse feed channel 0, SDL game controllers (gamepads)
// feed channels 0-3. Every channel is a remote with the analog-stick attachment.
//
// "Back" below is the remote's minus button, which the game's menus take as back; "B where the golfer can
// swing" is the remote's B (the club's trigger) while the game says a swing can be made
// (InputSource_SetSwingReady), and back everywhere else.
// Keyboard: arrows the D-pad, Enter A, Backspace back, 1 and 2, + and - (also on the keypad), Escape
// Home; W A S D the analog stick, C its C button and Z (or Shift) its Z button. While the game's on-screen
// keyboard is up (InputSource_SetTyping) the printable keys type, Backspace deletes, Enter accepts and
// Escape cancels.
// Mouse: the game's pointer lies under the mouse over the picture (validity 2; 0 outside it, and from
// a key or gamepad button press until the mouse moves again, so the keys keep the menus' cursors), left
// button A, right button B where the golfer can swing (on the on-screen keyboard B, which deletes).
// Gamepad: south A, east B where the golfer can swing, west 1, north 2, start +, back -, guide Home,
// D-pad, left stick the analog stick, left shoulder C, left trigger Z; right shoulder B.
//
// The swing: while the right mouse button is held where the golfer can swing (or a gamepad's right
// stick is pushed out of its dead zone, which also holds B) the channel's remote is a club held in both
// hands. It first rests pointing down for the address (long enough for the game to take the swing's start);
// then moving back (the mouse down the picture, the stick down) turns it up towards pointing up, from down to
// up in half a second at most, as far as the motion went back (pointing up for 0.3 of the picture, or the
// stick's full travel down), reading a little above 1 g while it turns; moving forward again briskly (the
// mouse up, the stick up past the centre) strikes: the remote stops at the top for a moment, swings down and
// through, and reads the strike's size along its length for the follow-through, B held meanwhile. The
// strike's size grows with the mouse's speed up the picture, or with how far the stick is pushed up.
// The samples come 200 a second. A gamepad with an accelerometer feeds its own readings instead.
// For a channel whose golfer the game has said is left-handed (InputSource_SetLeftHanded) the made-up
// swing is mirrored: the remote turns back, and swings through, to the other side (its reading across,
// x, has the other sign), as a left-handed golfer's would.
//
// A press reaches the game however short it is: the game acts on the newest sample when it reads the
// controllers, once per game frame, and a loaded machine may take longer over a frame than a quick tap or
// a touchpad's click lasts. So a button pressed since the game's last read stays held in the samples
// until the game has taken one that holds it (SamplesTaken), and only then follows the key again.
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

// Where the remote points (-1..1 each way, right and down positive) for the game to draw its pointer at
// the point (fx, fy) of the picture (fractions of its width and height from its top-left corner): the
// inverse of the game's own reading of the remote over its 512 x 448 stage, in either aspect.
void HostPointerFromPicture(float fx, float fy, bool widescreen, float* px, float* py);

// The synthesised swing (see above). Seconds of the address, of the fastest half turn back, of the
// strike's stop at the top, its swing down and its follow-through; picture heights of a full backswing by
// the mouse; the slowest mouse speed up the picture (picture heights a second) that strikes; the strike's
// size in g: the least size (enough for every swing style to take it as a strike) and the gain times the
// mouse's speed above the slowest, or from the least to the most size as the stick is pushed up from the
// dead zone to its end; the largest size of a sample in g. A full-strength strike reads about 4.5 g: the
// mouse up the picture at two picture heights a second, or the stick pushed up to its end.
constexpr float kHostSwingAddressSeconds = 0.4f;
constexpr float kHostSwingTurnSeconds = 0.5f;
constexpr float kHostSwingTopSeconds = 0.24f;
constexpr float kHostSwingDownSeconds = 0.1f;
constexpr float kHostSwingThroughSeconds = 1.0f;
constexpr float kHostSwingMouseFullBack = 0.3f;
constexpr float kHostSwingMouseStrikeSpeed = 0.3f;
constexpr float kHostSwingStrikeLeastG = 2.4f;
constexpr float kHostSwingStrikeGainMouse = 1.2f;
constexpr float kHostSwingStickMostG = 4.5f;
constexpr float kHostSwingMaxG = 8.0f;
// The earlier window swing's gain (g per picture height a second of mouse motion, read along the remote
// lying flat), kept for the scripted run that imitates that swing; the window no longer uses it.
constexpr float kHostSwingGainMouse = 0.5f;

// The virtual remote of one swing channel, advanced once a field by what the mouse or stick did.
class HostSwingRemote {
public:
    enum Phase : uint8_t { kOff, kAddress, kBack, kStrike, kDone };
    // held: the swing button is held; target: how far back the motion asks the remote to turn, radians
    // (0 pointing down, pi pointing up); strike: the size in g of a strike the motion asks for, 0 none;
    // leftHanded: the motion is mirrored (x read with the other sign).
    // Writes the field's n samples' accelerometer readings (untouched while the swing is off); true when
    // B is to be held whatever the button says (the strike).
    bool Field(bool held, float target, float strike, float fieldSeconds, int n, InputState* samples,
               bool leftHanded);
    Phase phase() const { return phase_; }
    float angle() const { return angle_; }
    float strikeSize() const { return g_; }

private:
    Phase phase_ = kOff;
    float t_ = 0.0f;  // seconds in the phase
    float angle_ = 0.0f;
    float top_ = 0.0f;      // the angle the strike started from
    float g_ = 1.0f;        // the strike's size
    float reach_ = 0.0f;    // the furthest turn the motion asked for in this swing
    float pending_ = 0.0f;  // the size of a strike waiting for the turn to end, 0 none
};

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
    void SamplesTaken(int channel) override;
    void SetMotor(int channel, bool on) override;

    // The channel a gamepad (by joystick instance id) feeds, or -1.
    int ChannelOfGamepad(SDL_JoystickID id) const;
    // Whether channel 0's player has tried a swing: the right mouse button went down where the golfer could
    // swing, or a gamepad's swing stick left its dead zone (the window's swing note goes then).
    bool SwingTried() const;

private:
    struct Pad {
        SDL_GameController* ctrl = nullptr;
        SDL_JoystickID id = -1;
        bool hasAccel = false;
        Vec accel{0.0f, -1.0f, 0.0f};
        uint32_t buttons = 0;
        float lx = 0, ly = 0, rx = 0, ry = 0;  // sticks, -1..1, SDL's sense (down positive)
        float ltrigger = 0, rtrigger = 0;
        bool eastIsB = false;  // the east button went down where the golfer could swing
    };
    struct MouseSwing {
        float pos = 0.0f;      // picture heights the mouse moved down
        float lastPos = 0.0f;  // at the previous field
        float grip = 0.0f;     // where the swing button went down
        bool held = false;
        HostSwingRemote remote;
        uint8_t phaseSeen = HostSwingRemote::kOff;
    };
    struct StickSwing {
        float grace = 0.0f;  // seconds the stick may still pass the centre without letting the swing go
        HostSwingRemote remote;
        uint8_t phaseSeen = HostSwingRemote::kOff;
    };

    void OpenPad(int deviceIndex);
    void ClosePad(SDL_JoystickID id);
    Pad* FindPad(SDL_JoystickID id);
    static void NotePhase(const HostSwingRemote& r, uint8_t& seen, const char* by);

    mutable std::mutex m_;
    HostPictureRect picture_;
    bool mouseMoved_ = false;
    bool mouseInside_ = false;
    float pointerX_ = 0.0f, pointerY_ = 0.0f;
    uint32_t keyButtons_ = 0;    // from the keyboard
    uint32_t mouseButtons_ = 0;  // from the mouse
    bool rightIsSwing_ = false;  // the right button went down where the golfer could swing
    bool swingTried_ = false;
    uint32_t pressed_[4] = {};    // by channel: buttons pressed since the game last took its samples
    uint32_t delivered_[4] = {};  // by channel: those of them held in a sample produced since then
    bool keyW_ = false, keyA_ = false, keyS_ = false, keyD_ = false;
    MouseSwing mouseSwing_;
    Pad pads_[4];  // by channel
    StickSwing padSwing_[4];
    bool motorWanted_[4] = {};
    bool motorApplied_[4] = {};
    uint32_t pumps_ = 0;
};
