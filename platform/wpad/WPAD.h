// The motion-controller library: four channels of remotes, each with an optional attachment (the
// analog-stick attachment or the classic controller), probing, connect and attachment callbacks, the
// rumble motor and the speaker.
//
// On the host the controllers are fed by an input source (platform/host/InputSource.h): at every field
// boundary the library asks the source what each channel does in the field that starts, and produces
// that field's samples (200 a second: 4 per 50 Hz field, 3 or 4 per 60 Hz field, or as many as the
// source gives) into a ring of the newest 16 samples per channel, which KPADRead (KPAD.h) hands out.
//
// Controllers that are connected when the library starts connect at the first field boundary after
// the start, as remotes do a moment after the console starts, so that connect callbacks installed just
// after start-up see them. Callbacks run at a field boundary with the interrupt lock held, as interrupt
// handlers do; they must not block.
#pragma once

#include <cstdint>

#include "platform/os/OS.h"

constexpr int32_t WPAD_MAX_CONTROLLERS = 4;

// Results of the library's calls and the error codes of samples.
constexpr int32_t WPAD_ERR_NONE = 0;
constexpr int32_t WPAD_ERR_NO_CONTROLLER = -1;
constexpr int32_t WPAD_ERR_BUSY = -2;
constexpr int32_t WPAD_ERR_TRANSFER = -3;
constexpr int32_t WPAD_ERR_INVALID = -4;

// Device types reported by WPADProbe and the extension callback.
constexpr uint32_t WPAD_DEV_REMOTE = 0;   // remote alone
constexpr uint32_t WPAD_DEV_NUNCHUK = 1;  // remote with the analog-stick attachment
constexpr uint32_t WPAD_DEV_CLASSIC = 2;  // remote with the classic controller
constexpr uint32_t WPAD_DEV_UNKNOWN = 253;
constexpr uint32_t WPAD_DEV_NONE = 255;

// The remote's button word as the controller reports it (its two report bytes, low byte first), with
// the attachment's Z and C buttons in the two bits the remote leaves free.
constexpr uint32_t WPAD_BUTTON_LEFT = 0x0001;
constexpr uint32_t WPAD_BUTTON_RIGHT = 0x0002;
constexpr uint32_t WPAD_BUTTON_DOWN = 0x0004;
constexpr uint32_t WPAD_BUTTON_UP = 0x0008;
constexpr uint32_t WPAD_BUTTON_PLUS = 0x0010;
constexpr uint32_t WPAD_BUTTON_2 = 0x0100;
constexpr uint32_t WPAD_BUTTON_1 = 0x0200;
constexpr uint32_t WPAD_BUTTON_B = 0x0400;
constexpr uint32_t WPAD_BUTTON_A = 0x0800;
constexpr uint32_t WPAD_BUTTON_MINUS = 0x1000;
constexpr uint32_t WPAD_BUTTON_Z = 0x2000;
constexpr uint32_t WPAD_BUTTON_C = 0x4000;
constexpr uint32_t WPAD_BUTTON_HOME = 0x8000;
constexpr uint32_t WPAD_BUTTON_REMOTE_ALL = 0x9F1F;  // the remote's own buttons

// The classic controller's button word as it reports it (its two button bytes, inverted, the second
// byte low).
constexpr uint32_t WPAD_CL_BUTTON_UP = 0x0001;
constexpr uint32_t WPAD_CL_BUTTON_LEFT = 0x0002;
constexpr uint32_t WPAD_CL_TRIGGER_ZR = 0x0004;
constexpr uint32_t WPAD_CL_BUTTON_X = 0x0008;
constexpr uint32_t WPAD_CL_BUTTON_A = 0x0010;
constexpr uint32_t WPAD_CL_BUTTON_Y = 0x0020;
constexpr uint32_t WPAD_CL_BUTTON_B = 0x0040;
constexpr uint32_t WPAD_CL_TRIGGER_ZL = 0x0080;
constexpr uint32_t WPAD_CL_TRIGGER_R = 0x0200;
constexpr uint32_t WPAD_CL_BUTTON_PLUS = 0x0400;
constexpr uint32_t WPAD_CL_BUTTON_HOME = 0x0800;
constexpr uint32_t WPAD_CL_BUTTON_MINUS = 0x1000;
constexpr uint32_t WPAD_CL_TRIGGER_L = 0x2000;
constexpr uint32_t WPAD_CL_BUTTON_DOWN = 0x4000;
constexpr uint32_t WPAD_CL_BUTTON_RIGHT = 0x8000;
constexpr uint32_t WPAD_CL_BUTTON_ALL = 0xFEFF;

// Library states (WPADGetStatus).
constexpr int32_t WPAD_STATUS_OFF = 0;
constexpr int32_t WPAD_STATUS_READY = 3;

// Motor commands.
constexpr uint32_t WPAD_MOTOR_STOP = 0;
constexpr uint32_t WPAD_MOTOR_RUMBLE = 1;

// Speaker commands.
constexpr int32_t WPAD_SPEAKER_OFF = 0;
constexpr int32_t WPAD_SPEAKER_ON = 1;
constexpr int32_t WPAD_SPEAKER_MUTE = 2;
constexpr int32_t WPAD_SPEAKER_UNMUTE = 3;
constexpr int32_t WPAD_SPEAKER_PLAY = 4;

// The heap hooks the library's clients install. The host library keeps its own memory and does not
// call them; they are kept for the clients that ask.
using WPADAlloc = void* (*)(uint32_t size);
using WPADFree = int32_t (*)(void* ptr);
void WPADRegisterAllocator(WPADAlloc alloc, WPADFree free);

// Starts the library (KPADInit does too). A second call does nothing.
void WPADInit();
int32_t WPADGetStatus();

// The channel's state: WPAD_ERR_NONE with the device type, or WPAD_ERR_NO_CONTROLLER with
// WPAD_DEV_NONE; WPAD_ERR_INVALID for a channel outside 0-3. `type` may be null.
int32_t WPADProbe(int32_t chan, uint32_t* type);

// Connect callback: reason WPAD_ERR_NONE on connect, WPAD_ERR_NO_CONTROLLER on disconnect.
// Extension callback: the new device type when an attachment is plugged in or pulled out (also on a
// connect with an attachment). Both return the callback they replace.
using WPADCallback = void (*)(int32_t chan, int32_t result);
using WPADConnectCallback = WPADCallback;
using WPADExtensionCallback = WPADCallback;
WPADConnectCallback WPADSetConnectCallback(int32_t chan, WPADConnectCallback cb);
WPADExtensionCallback WPADSetExtensionCallback(int32_t chan, WPADExtensionCallback cb);

// Switches the rumble motor (WPAD_MOTOR_STOP / WPAD_MOTOR_RUMBLE). A channel without a controller
// ignores the command; a disconnect stops the motor.
void WPADControlMotor(int32_t chan, uint32_t command);

// Speaker: the command is acknowledged through cb (result WPAD_ERR_NONE, or WPAD_ERR_NO_CONTROLLER
// without a controller) at the next field boundary. Returns WPAD_ERR_NONE when accepted.
int32_t WPADControlSpeaker(int32_t chan, int32_t command, WPADCallback cb);
// True when the channel's speaker plays and takes stream data.
BOOL WPADCanSendStreamData(int32_t chan);
// Takes one packet of encoded speaker data; the host decodes it and plays it through its sound output
// (platform/host/SpeakerMix.h).
int32_t WPADSendStreamData(int32_t chan, const void* data, uint16_t length);

// ---- Host side --------------------------------------------------------------------------------------

// Stops the library and forgets everything (callbacks, motors, speakers, samples, parameters), so that
// the next WPADInit or KPADInit starts afresh. For tests and a restart.
void WPADHostReset();
// The motor state of a channel (true: rumbling).
bool WPADHostMotorOn(int32_t chan);
// The speaker of a channel: its last command (WPAD_SPEAKER_OFF after a disconnect) and the bytes of
// stream data it has taken.
int32_t WPADHostSpeakerState(int32_t chan);
uint32_t WPADHostSpeakerBytes(int32_t chan);
// Copies up to max of the stream data bytes the channel has taken, oldest first (the host keeps the
// last 64 KiB); returns how many it copied.
uint32_t WPADHostSpeakerData(int32_t chan, uint8_t* out, uint32_t max);
