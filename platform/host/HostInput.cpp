#include "platform/host/HostInput.h"

#include <cmath>

#include "platform/base/Diag.h"
#include "platform/host/Clock.h"
#include "platform/wpad/WPAD.h"

namespace {

constexpr OSTime kSamplePeriod = 60750000 / 200;  // the remote's 200 samples a second
constexpr float kStickDeadZone = 0.25f;           // of full travel, for the swing stick
constexpr float kStandardGravity = 9.80665f;      // SDL's accelerometer reads m/s²

int SamplesInField(uint32_t frame) {
    const OSTime period = Clock_FieldPeriod();
    const OSTime start = static_cast<OSTime>(frame) * period;
    return static_cast<int>((start + period) / kSamplePeriod - start / kSamplePeriod);
}

float Axis(int16_t v) {
    return v < 0 ? v / 32768.0f : v / 32767.0f;
}

uint32_t KeyButton(SDL_Keycode k) {
    switch (k) {
        case SDLK_LEFT:
            return WPAD_BUTTON_LEFT;
        case SDLK_RIGHT:
            return WPAD_BUTTON_RIGHT;
        case SDLK_UP:
            return WPAD_BUTTON_UP;
        case SDLK_DOWN:
            return WPAD_BUTTON_DOWN;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return WPAD_BUTTON_A;
        case SDLK_BACKSPACE:
            return WPAD_BUTTON_B;
        case SDLK_1:
        case SDLK_KP_1:
            return WPAD_BUTTON_1;
        case SDLK_2:
        case SDLK_KP_2:
            return WPAD_BUTTON_2;
        case SDLK_PLUS:
        case SDLK_EQUALS:  // + without Shift on most layouts
        case SDLK_KP_PLUS:
            return WPAD_BUTTON_PLUS;
        case SDLK_MINUS:
        case SDLK_KP_MINUS:
            return WPAD_BUTTON_MINUS;
        case SDLK_ESCAPE:
            return WPAD_BUTTON_HOME;
        case SDLK_c:
            return WPAD_BUTTON_C;
        case SDLK_z:
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return WPAD_BUTTON_Z;
        default:
            return 0;
    }
}

uint32_t PadButton(uint8_t b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A:
            return WPAD_BUTTON_A;
        case SDL_CONTROLLER_BUTTON_B:
            return WPAD_BUTTON_B;
        case SDL_CONTROLLER_BUTTON_X:
            return WPAD_BUTTON_1;
        case SDL_CONTROLLER_BUTTON_Y:
            return WPAD_BUTTON_2;
        case SDL_CONTROLLER_BUTTON_START:
            return WPAD_BUTTON_PLUS;
        case SDL_CONTROLLER_BUTTON_BACK:
            return WPAD_BUTTON_MINUS;
        case SDL_CONTROLLER_BUTTON_GUIDE:
            return WPAD_BUTTON_HOME;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return WPAD_BUTTON_UP;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return WPAD_BUTTON_DOWN;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return WPAD_BUTTON_LEFT;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return WPAD_BUTTON_RIGHT;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return WPAD_BUTTON_C;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return WPAD_BUTTON_B;
        default:
            return 0;
    }
}

}  // namespace

HostInput::HostInput() = default;

HostInput::~HostInput() {
    std::lock_guard<std::mutex> lk(m_);
    for (Pad& p : pads_)
        if (p.ctrl) SDL_GameControllerClose(p.ctrl);
}

void HostInput::SetPicture(HostPictureRect r) {
    std::lock_guard<std::mutex> lk(m_);
    picture_ = r;
}

HostInput::Pad* HostInput::FindPad(SDL_JoystickID id) {
    for (Pad& p : pads_)
        if (p.ctrl && p.id == id) return &p;
    return nullptr;
}

int HostInput::ChannelOfGamepad(SDL_JoystickID id) const {
    std::lock_guard<std::mutex> lk(m_);
    for (int c = 0; c < 4; ++c)
        if (pads_[c].ctrl && pads_[c].id == id) return c;
    return -1;
}

// A new gamepad takes channel 0 while the mouse has not moved, else the first free channel of 1-3
// (channel 0 stays the keyboard and mouse's). A fifth gamepad is not used.
void HostInput::OpenPad(int deviceIndex) {
    SDL_GameController* ctrl = SDL_GameControllerOpen(deviceIndex);
    if (!ctrl) {
        Diag_Printf("input: cannot open gamepad %d (%s)", deviceIndex, SDL_GetError());
        return;
    }
    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(ctrl));
    if (FindPad(id)) {  // already open: SDL hands a second reference back
        SDL_GameControllerClose(ctrl);
        return;
    }
    int chan = -1;
    for (int c = mouseMoved_ ? 1 : 0; c < 4 && chan < 0; ++c)
        if (!pads_[c].ctrl) chan = c;
    if (chan < 0) {
        Diag_Printf("input: four gamepads are in use; '%s' is not used", SDL_GameControllerName(ctrl));
        SDL_GameControllerClose(ctrl);
        return;
    }
    Pad& p = pads_[chan];
    p = Pad{};
    p.ctrl = ctrl;
    p.id = id;
    if (SDL_GameControllerHasSensor(ctrl, SDL_SENSOR_ACCEL) &&
        SDL_GameControllerSetSensorEnabled(ctrl, SDL_SENSOR_ACCEL, SDL_TRUE) == 0)
        p.hasAccel = true;
    padSwing_[chan] = Swing{};
    motorApplied_[chan] = false;
    Diag_Verbose("input: gamepad '%s' on channel %d%s", SDL_GameControllerName(ctrl), chan,
                 p.hasAccel ? " (with an accelerometer)" : "");
}

void HostInput::ClosePad(SDL_JoystickID id) {
    for (int c = 0; c < 4; ++c) {
        if (!pads_[c].ctrl || pads_[c].id != id) continue;
        SDL_GameControllerClose(pads_[c].ctrl);
        pads_[c] = Pad{};
        Diag_Verbose("input: the gamepad on channel %d is gone", c);
    }
}

void HostInput::HandleEvent(const SDL_Event& e) {
    std::lock_guard<std::mutex> lk(m_);
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = e.type == SDL_KEYDOWN;
            const SDL_Keycode k = e.key.keysym.sym;
            if (uint32_t b = KeyButton(k)) {
                // Alt+Enter is the window's fullscreen key, not A.
                if (down && k == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT)) break;
                keyButtons_ = down ? keyButtons_ | b : keyButtons_ & ~b;
            }
            if (k == SDLK_w) keyW_ = down;
            if (k == SDLK_a) keyA_ = down;
            if (k == SDLK_s) keyS_ = down;
            if (k == SDLK_d) keyD_ = down;
            break;
        }
        case SDL_MOUSEMOTION: {
            mouseMoved_ = true;
            const HostPictureRect r = picture_;
            const int x = e.motion.x, y = e.motion.y;
            mouseInside_ = r.w > 0 && r.h > 0 && x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
            if (mouseInside_) {
                // The picture's first and last pixels are the pointer's -1 and +1.
                pointerX_ = r.w > 1 ? 2.0f * float(x - r.x) / float(r.w - 1) - 1.0f : 0.0f;
                pointerY_ = r.h > 1 ? 2.0f * float(y - r.y) / float(r.h - 1) - 1.0f : 0.0f;
            }
            if (r.h > 0) mouseSwing_.pos += float(e.motion.yrel) / float(r.h);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            const uint32_t b = e.button.button == SDL_BUTTON_LEFT    ? WPAD_BUTTON_A
                               : e.button.button == SDL_BUTTON_RIGHT ? WPAD_BUTTON_B
                                                                     : 0;
            mouseButtons_ = down ? mouseButtons_ | b : mouseButtons_ & ~b;
            if (e.button.button == SDL_BUTTON_RIGHT) mouseSwing_.held = down;
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            OpenPad(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            ClosePad(e.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (Pad* p = FindPad(e.cbutton.which)) {
                const uint32_t b = PadButton(e.cbutton.button);
                p->buttons = e.type == SDL_CONTROLLERBUTTONDOWN ? p->buttons | b : p->buttons & ~b;
            }
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (Pad* p = FindPad(e.caxis.which)) {
                const float v = Axis(e.caxis.value);
                switch (e.caxis.axis) {
                    case SDL_CONTROLLER_AXIS_LEFTX:
                        p->lx = v;
                        break;
                    case SDL_CONTROLLER_AXIS_LEFTY:
                        p->ly = v;
                        break;
                    case SDL_CONTROLLER_AXIS_RIGHTX:
                        p->rx = v;
                        break;
                    case SDL_CONTROLLER_AXIS_RIGHTY:
                        p->ry = v;
                        break;
                    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
                        p->ltrigger = v;
                        break;
                    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
                        p->rtrigger = v;
                        break;
                    default:
                        break;
                }
            }
            break;
        case SDL_CONTROLLERSENSORUPDATE:
            if (Pad* p = FindPad(e.csensor.which); p && e.csensor.sensor == SDL_SENSOR_ACCEL) {
                // SDL: x right, y up, z out of the face towards the player, in m/s². The remote reads
                // -1 g on y lying flat, as the gamepad's y reads +g: the same axes, y turned over.
                p->accel = Vec{e.csensor.data[0] / kStandardGravity, -e.csensor.data[1] / kStandardGravity,
                               e.csensor.data[2] / kStandardGravity};
            }
            break;
        default:
            break;
    }
}

// The field's accelerometer samples of a swing: the speed of the motion over the field (interpolated
// from the last field's), times the gain, along the remote's length (z), over gravity. Backwards motion
// reads negative, forwards positive.
void HostInput::Synthesize(Swing& sw, float gain, float fieldSeconds, InputFrame& out) {
    const float moved = sw.pos - sw.lastPos;  // positive: back (down)
    sw.lastPos = sw.pos;
    if (!sw.held && !sw.wasHeld) {
        sw.lastSpeed = 0.0f;
        return;
    }
    sw.wasHeld = sw.held;
    const float speed = sw.held ? -moved / fieldSeconds : 0.0f;  // forward positive
    const int n = out.sampleCount;
    for (int i = 0; i < n; ++i) {
        const float t = float(i + 1) / float(n);
        float g = gain * (sw.lastSpeed + (speed - sw.lastSpeed) * t);
        g = g > kHostSwingMaxG ? kHostSwingMaxG : g < -kHostSwingMaxG ? -kHostSwingMaxG : g;
        out.samples[i].acc = Vec{0.0f, -1.0f, g};
    }
    sw.lastSpeed = speed;
}

void HostInput::ReadFrame(uint32_t frame, int channel, InputFrame& out) {
    if (channel < 0 || channel > 3) return;
    std::lock_guard<std::mutex> lk(m_);
    const Pad& pad = pads_[channel];
    const bool keyboard = channel == 0;
    out.connected = keyboard || pad.ctrl;
    if (!out.connected) return;
    out.devType = WPAD_DEV_NUNCHUK;
    InputState s;
    if (keyboard) {
        s.buttons = keyButtons_ | mouseButtons_;
        s.stickX = float(keyD_) - float(keyA_);
        s.stickY = float(keyW_) - float(keyS_);
        if (mouseMoved_ && mouseInside_) {
            s.pointerValidity = 2;
            s.pointerX = pointerX_;
            s.pointerY = pointerY_;
        }
    }
    if (pad.ctrl) {
        s.buttons |= pad.buttons;
        if (pad.ltrigger > 0.5f) s.buttons |= WPAD_BUTTON_Z;
        if (std::fabs(pad.lx) > std::fabs(s.stickX)) s.stickX = pad.lx;
        if (std::fabs(pad.ly) > std::fabs(s.stickY)) s.stickY = -pad.ly;
        Swing& ps = padSwing_[channel];
        ps.held = !pad.hasAccel && (std::fabs(pad.ry) > kStickDeadZone || std::fabs(pad.rx) > kStickDeadZone);
        ps.pos = pad.ry;
        if (ps.held) s.buttons |= WPAD_BUTTON_B;
        if (pad.hasAccel) s.acc = pad.accel;
    }
    out.sampleCount = SamplesInField(frame);
    if (out.sampleCount > kInputMaxSamplesPerFrame) out.sampleCount = kInputMaxSamplesPerFrame;
    for (int i = 0; i < out.sampleCount; ++i) out.samples[i] = s;
    const float fieldSeconds = float(Clock_FieldPeriod()) / 60750000.0f;
    // A gamepad's stick swing, when there is one, wins over the mouse's on channel 0.
    if (keyboard) Synthesize(mouseSwing_, kHostSwingGainMouse, fieldSeconds, out);
    if (pad.ctrl) Synthesize(padSwing_[channel], kHostSwingGainStick, fieldSeconds, out);
}

void HostInput::SetMotor(int channel, bool on) {
    if (channel < 0 || channel > 3) return;
    std::lock_guard<std::mutex> lk(m_);
    motorWanted_[channel] = on;
}

void HostInput::Pump() {
    std::lock_guard<std::mutex> lk(m_);
    const bool renew = ++pumps_ % 10 == 0;
    for (int c = 0; c < 4; ++c) {
        if (!pads_[c].ctrl) continue;
        // A running motor is renewed for a short while every tenth pump, so it stops by itself when the
        // window stops pumping.
        if (motorWanted_[c] && (!motorApplied_[c] || renew))
            SDL_GameControllerRumble(pads_[c].ctrl, 0xC000, 0xC000, 250);
        else if (motorApplied_[c])
            SDL_GameControllerRumble(pads_[c].ctrl, 0, 0, 0);
        motorApplied_[c] = motorWanted_[c];
    }
}
