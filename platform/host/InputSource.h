// Where the controllers' input comes from: one input source, asked by the controller library (WPAD)
// once per field and channel. The script (InputScript.h) is one source; the window's keyboard, mouse
// and gamepads are another.
#pragma once

#include <cstdint>

#include "platform/mtx/MTX.h"

// One sample of one controller, in the controller's terms (platform/wpad/WPAD.h for the button bits).
struct InputState {
    uint32_t buttons = 0;         // remote buttons, with Z and C of the analog-stick attachment
    uint32_t classicButtons = 0;  // classic controller buttons
    int8_t pointerValidity = 0;   // 0: points nowhere, 1: one sensor mark seen, 2: both seen
    float pointerX = 0.0f;        // -1..1, right positive
    float pointerY = 0.0f;        // -1..1, down positive
    Vec acc{0.0f, -1.0f, 0.0f};   // remote accelerometer in g: lying still it reads 1 g
    Vec nunchukAcc{0.0f, -1.0f, 0.0f};
    float stickX = 0.0f, stickY = 0.0f;    // analog-stick attachment, -1..1, right and up positive
    float lstickX = 0.0f, lstickY = 0.0f;  // classic controller sticks, -1..1
    float rstickX = 0.0f, rstickY = 0.0f;
    float ltrigger = 0.0f, rtrigger = 0.0f;  // classic controller analog triggers, 0..1
    int8_t error = 0;                        // the sample's error code (WPAD_ERR_*)
};

constexpr int kInputMaxSamplesPerFrame = 16;

// What one channel does in one field.
struct InputFrame {
    bool connected = false;
    uint8_t devType = 0;  // WPAD_DEV_REMOTE, _NUNCHUK or _CLASSIC
    // The samples of this field, oldest first; 0: the controller repeats its last sample at the
    // console's rate of 200 samples a second.
    int sampleCount = 0;
    InputState samples[kInputMaxSamplesPerFrame];
};

class InputSource {
public:
    virtual ~InputSource() = default;
    // Fills what `channel` (0-3) does in field `frame` (the retrace count: 0 before the first field
    // boundary). The library asks for the fields in increasing order, each channel once per field; a
    // smaller frame than before means the library restarted. Called with the interrupt lock held: must
    // not block.
    virtual void ReadFrame(uint32_t frame, int channel, InputFrame& out) = 0;
    // The game switched a channel's rumble motor.
    virtual void SetMotor(int /*channel*/, bool /*on*/) {}
    // The game took the samples of `channel` produced since its last read (the newest of them is what
    // it acts on). Called with the interrupt lock held: must not block.
    virtual void SamplesTaken(int /*channel*/) {}
};

// The source in use; null selects the idle source: channel 0 holds a remote lying still that points
// nowhere, channels 1-3 are empty. The source must outlive its use.
void InputSource_Set(InputSource* source);
InputSource* InputSource_Get();

// The hand of the golfer who swings with a channel's controller (0-3), as the game last set it when it
// readied a stroke; right-handed until set. A source that makes up the remote's swing motion itself (the
// window's) mirrors that motion for a left-handed golfer; other channels and values are ignored.
void InputSource_SetLeftHanded(int channel, bool leftHanded);
bool InputSource_LeftHanded(int channel);

// Whether the golfer of a channel's controller (0-3) can swing now (at address or in the swing), as the
// game last said; false until set. The window's source makes its back controls the remote's B (the club's
// trigger, and the mouse swing) only then, and the menus' back button (the remote's minus) otherwise.
void InputSource_SetSwingReady(int channel, bool ready);
bool InputSource_SwingReady(int channel);

// Typing: the game turns it on while its on-screen keyboard is up. The window's source then queues the
// characters typed on the host's keyboard (printable ASCII; Backspace as 8, Enter as 13) instead of
// pressing buttons with those keys, and the game takes them one by one (-1: none). Turning typing off
// drops what was not taken.
void InputSource_SetTyping(bool on);
bool InputSource_Typing();
void InputSource_QueueTyped(char c);
int InputSource_TakeTyped();
