#include "platform/host/HostInput.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Diag.h"
#include "platform/host/Clock.h"
#include "platform/sc/SC.h"
#include "platform/wpad/WPAD.h"

namespace {

constexpr OSTime kSamplePeriod = 60750000 / 200;  // the remote's 200 samples a second
constexpr float kStickDeadZone = 0.25f;           // of full travel, for the swing stick
constexpr float kStickGraceSeconds = 0.1f;        // the swing stick may pass the centre this long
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
            return WPAD_BUTTON_MINUS;  // the menus' back button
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

// While typing, the keys that edit the text rather than press buttons: the printable ones, Backspace,
// Enter and Escape.
bool TypingKey(SDL_Keycode k) {
    return (k >= 32 && k <= 126) || k == SDLK_BACKSPACE || k == SDLK_RETURN || k == SDLK_KP_ENTER ||
           k == SDLK_ESCAPE;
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

void HostPointerFromPicture(float fx, float fy, bool widescreen, float* px, float* py) {
    // The stage: 512 x 448 units over the picture; in widescreen its 512 units are the middle three
    // quarters of the picture's width, so the picture spans 512 / 0.75 units from 64 / 0.75 left of 0.
    const float stageX = widescreen ? (fx - 0.125f) * (512.0f / 0.75f) : fx * 512.0f;
    const float stageY = fy * 448.0f;
    // The game reads the remote's -1..1 as 612 units across (widened by the screen's width ratio and
    // rounded down to whole units) and 596 down, each starting 50 units before the stage.
    const float across = widescreen ? float(int(612.0f * 1.3333333f)) : 612.0f;
    *px = (stageX + 50.0f) / (0.5f * across) - 1.0f;
    *py = (stageY + 50.0f) / (0.5f * 596.0f) - 1.0f;
}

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

bool HostInput::SwingTried() const {
    std::lock_guard<std::mutex> lk(m_);
    return swingTried_;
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
    padSwing_[chan] = StickSwing{};
    motorApplied_[chan] = false;
    Diag_Verbose("input: gamepad '%s' on channel %d%s", SDL_GameControllerName(ctrl), chan,
                 p.hasAccel ? " (with an accelerometer)" : "");
}

void HostInput::ClosePad(SDL_JoystickID id) {
    for (int c = 0; c < 4; ++c) {
        if (!pads_[c].ctrl || pads_[c].id != id) continue;
        SDL_GameControllerClose(pads_[c].ctrl);
        pads_[c] = Pad{};
        pressed_[c] = delivered_[c] = 0;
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
            if (InputSource_Typing() && TypingKey(k)) {
                // Typing into the game's on-screen keyboard: these keys edit the text (the characters
                // themselves come as text events); Escape cancels it, as the back button does.
                if (down && k == SDLK_BACKSPACE) InputSource_QueueTyped(8);
                if (down && (k == SDLK_RETURN || k == SDLK_KP_ENTER) && !(e.key.keysym.mod & KMOD_ALT))
                    InputSource_QueueTyped(13);
                if (k == SDLK_ESCAPE) {
                    keyButtons_ = down ? keyButtons_ | WPAD_BUTTON_MINUS : keyButtons_ & ~WPAD_BUTTON_MINUS;
                    if (down) pressed_[0] |= WPAD_BUTTON_MINUS;
                }
                break;
            }
            if (uint32_t b = KeyButton(k)) {
                // Alt+Enter is the window's fullscreen key, not A.
                if (down && k == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT)) break;
                keyButtons_ = down ? keyButtons_ | b : keyButtons_ & ~b;
                if (down && !e.key.repeat) pressed_[0] |= b;
                // The keys take the menus' cursors back from a resting mouse.
                if (down) mouseMoved_ = false;
            }
            if (k == SDLK_w) keyW_ = down;
            if (k == SDLK_a) keyA_ = down;
            if (k == SDLK_s) keyS_ = down;
            if (k == SDLK_d) keyD_ = down;
            break;
        }
        case SDL_TEXTINPUT:
            for (const char* c = e.text.text; *c != 0; ++c)
                if (*c >= 32 && *c <= 126) InputSource_QueueTyped(*c);
            break;
        case SDL_MOUSEMOTION: {
            mouseMoved_ = true;
            const HostPictureRect r = picture_;
            const int x = e.motion.x, y = e.motion.y;
            mouseInside_ = r.w > 0 && r.h > 0 && x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
            if (mouseInside_) {
                // The pixel's centre, as a fraction of the picture, turned into where the remote must
                // point for the game to put its pointer there.
                const bool wide = SCGetAspectRatio() == SC_ASPECT_RATIO_16x9;
                HostPointerFromPicture((float(x - r.x) + 0.5f) / float(r.w),
                                       (float(y - r.y) + 0.5f) / float(r.h), wide, &pointerX_, &pointerY_);
            }
            if (r.h > 0) mouseSwing_.pos += float(e.motion.yrel) / float(r.h);
            break;
        }
        case SDL_WINDOWEVENT:
            // The mouse left the window. Its last motion event was put at the window's edge, which may
            // lie on the picture, but the pointer now points nowhere until the mouse comes back.
            if (e.window.event == SDL_WINDOWEVENT_LEAVE) mouseInside_ = false;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            if (e.button.button == SDL_BUTTON_LEFT) {
                mouseButtons_ = down ? mouseButtons_ | WPAD_BUTTON_A : mouseButtons_ & ~WPAD_BUTTON_A;
                if (down) pressed_[0] |= WPAD_BUTTON_A;
            }
            if (e.button.button == SDL_BUTTON_RIGHT) {
                // Where the golfer can swing the right button is the club's trigger (B) and holds the
                // swing until it is let go; elsewhere it is the menus' back button. On the on-screen
                // keyboard it is B, which deletes there.
                if (down) rightIsSwing_ = InputSource_SwingReady(0) || InputSource_Typing();
                const uint32_t b = rightIsSwing_ ? WPAD_BUTTON_B : WPAD_BUTTON_MINUS;
                mouseButtons_ = down ? (mouseButtons_ & ~(WPAD_BUTTON_B | WPAD_BUTTON_MINUS)) | b
                                     : mouseButtons_ & ~(WPAD_BUTTON_B | WPAD_BUTTON_MINUS);
                if (down) pressed_[0] |= b;
                const bool swing = down && rightIsSwing_ && !InputSource_Typing();
                if (swing && !mouseSwing_.held) mouseSwing_.grip = mouseSwing_.pos;
                if (swing) swingTried_ = true;
                mouseSwing_.held = swing;
            }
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
                uint32_t b = PadButton(e.cbutton.button);
                // The east button is the club's trigger (B) where the golfer can swing, else back.
                if (e.cbutton.button == SDL_CONTROLLER_BUTTON_B) {
                    const int ch = int(p - pads_);
                    if (e.type == SDL_CONTROLLERBUTTONDOWN)
                        p->eastIsB = InputSource_SwingReady(ch) || InputSource_Typing();
                    b = p->eastIsB ? WPAD_BUTTON_B : WPAD_BUTTON_MINUS;
                }
                p->buttons = e.type == SDL_CONTROLLERBUTTONDOWN ? p->buttons | b : p->buttons & ~b;
                if (e.type == SDL_CONTROLLERBUTTONDOWN) pressed_[p - pads_] |= b;
                if (e.type == SDL_CONTROLLERBUTTONDOWN && p == &pads_[0]) mouseMoved_ = false;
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

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kMinStrikeAngle = 0.15f;  // radians back before a forward motion strikes
constexpr float kThroughAngle = 0.5f;     // radians past pointing down in the follow-through
// While still at the top of a swing taken back past a quarter turn the remote reads a little below
// gravity, held just short of pointing straight up so its reading across is well off zero: a remote that
// has stopped turning and is about to come down, which the standing full swing's detector takes as the
// start of the downswing by itself, whatever the golfer's clip has done meanwhile (on a loaded machine the
// clip may have barely moved). A shorter swing (a putt) reads a trace above gravity there instead: held up
// there, not let go, which is what the sit-down putt waits for.
constexpr float kTopSizeLong = 0.97f;
constexpr float kTopSizeShort = 1.01f;
constexpr float kTopAngle = kPi - 0.4f;  // radians back at most while still at the top
// Across the remote's face in the swing down and through, g: where a straight stroke's accuracy reads
// close to the middle of its range for the standing styles and the sit-down one alike (about a third of
// the range to either side; a standing swing is centred near 0.6, a sit-down one at 0).
constexpr float kThroughY = 0.3f;

// How much above 1 g the turning remote reads at full turning speed, by how far it has turned: most at
// the start, falling to a steady share past a quarter turn (a reading that falls while it turns is how a
// turning remote looks to the standing detectors; one above gravity is what the sit-down ones count).
float TurnBoost(float angle) {
    const float quarter = kPi / 2.0f;
    return angle < quarter ? 0.4f - 0.25f * angle / quarter : 0.15f;
}

}  // namespace

bool HostSwingRemote::Field(bool held, float target, float strike, float fieldSeconds, int n,
                            InputState* samples, bool leftHanded) {
    switch (phase_) {
        case kOff:
            if (!held) return false;
            phase_ = kAddress;
            t_ = 0.0f;
            angle_ = reach_ = pending_ = 0.0f;
            break;
        case kAddress:
        case kBack:
        case kDone:
            if (phase_ != kDone) {
                // A forward stroke that comes before the remote has turned as far as the motion went
                // back waits for the turn to end; meanwhile the remote keeps turning to the furthest
                // point.
                reach_ = std::max(reach_, target);
                if (strike > 0.0f && reach_ > kMinStrikeAngle) pending_ = std::max(pending_, strike);
            }
            // A forward stroke, once made, is played out whatever the button does (it may have been let
            // go in the same field as the stroke).
            if (!held && pending_ <= 0.0f) {
                phase_ = kOff;
                return false;
            }
            break;
        case kStrike:
            // The size is the stroke's largest over the stop at the top.
            if (t_ < kHostSwingTopSeconds) g_ = std::max(g_, strike);
            break;
    }
    if (phase_ == kBack && pending_ > 0.0f && angle_ >= std::min(reach_, kPi) - 1e-4f) {
        phase_ = kStrike;
        t_ = 0.0f;
        top_ = std::min(angle_, kTopAngle);
        g_ = pending_;
        pending_ = 0.0f;
    }
    g_ = std::min(g_, kHostSwingMaxG);
    // B stays held from the forward stroke to the end of the follow-through, whatever the button does.
    const bool holdB = pending_ > 0.0f || phase_ == kStrike;
    const float dt = fieldSeconds / float(n > 0 ? n : 1);
    const float step = kPi / kHostSwingTurnSeconds * dt;
    for (int i = 0; i < n; ++i) {
        Vec& a = samples[i].acc;
        switch (phase_) {
            case kOff:
                break;
            case kAddress:
            case kDone:
                a = Vec{0.0f, 0.0f, 1.0f};
                break;
            case kBack: {
                const float to = std::clamp(pending_ > 0.0f ? reach_ : target, 0.0f, kPi);
                const float next = angle_ < to ? std::min(angle_ + step, to) : std::max(angle_ - step, to);
                const float boost = next > angle_ ? (next - angle_) / step * TurnBoost(next) : 0.0f;
                angle_ = next;
                const float k = 1.0f + boost;
                a = Vec{k * std::sin(angle_), 0.0f, k * std::cos(angle_)};
                break;
            }
            case kStrike: {
                // Still at the top, then down and through to the far side, the reading growing to the
                // strike's size along the remote's length.
                const float ts = t_ + float(i + 1) * dt;
                const float u = std::clamp((ts - kHostSwingTopSeconds) / kHostSwingDownSeconds, 0.0f, 1.0f);
                angle_ = top_ * (1.0f - u) - kThroughAngle * u;
                const float topSize = top_ > kPi / 2.0f ? kTopSizeLong : kTopSizeShort;
                const float size = topSize + (g_ - topSize) * u;
                a = Vec{size * std::sin(angle_), kThroughY * u, size * std::cos(angle_)};
                break;
            }
        }
        // A left-handed golfer's remote turns to the other side of the line it swings along.
        if (leftHanded && phase_ != kOff) a.x = -a.x;
    }
    t_ += fieldSeconds;
    if (phase_ == kAddress && t_ >= kHostSwingAddressSeconds) {
        phase_ = kBack;
        t_ = 0.0f;
    } else if (phase_ == kStrike &&
               t_ >= kHostSwingTopSeconds + kHostSwingDownSeconds + kHostSwingThroughSeconds - 1e-6f) {
        phase_ = kDone;
        t_ = 0.0f;
        angle_ = 0.0f;
    }
    return holdB;
}

// A verbose line each time a swing's remote changes its phase.
void HostInput::NotePhase(const HostSwingRemote& r, uint8_t& seen, const char* by) {
    if (r.phase() == seen) return;
    seen = r.phase();
    static const char* const kNames[] = {"off", "address", "back", "strike", "done"};
    if (r.phase() == HostSwingRemote::kStrike)
        Diag_Verbose("input: %s swing %s from %.2f rad at %.1f g", by, kNames[seen], double(r.angle()),
                     double(r.strikeSize()));
    else
        Diag_Verbose("input: %s swing %s", by, kNames[seen]);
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
        if (pad.hasAccel) s.acc = pad.accel;
    }
    // A press the game has not read yet stays held, however short it was.
    s.buttons |= pressed_[channel];
    delivered_[channel] |= pressed_[channel];
    out.sampleCount = SamplesInField(frame);
    if (out.sampleCount > kInputMaxSamplesPerFrame) out.sampleCount = kInputMaxSamplesPerFrame;
    for (int i = 0; i < out.sampleCount; ++i) out.samples[i] = s;
    const float fieldSeconds = float(Clock_FieldPeriod()) / 60750000.0f;
    const bool left = InputSource_LeftHanded(channel);
    bool holdB = false;
    if (keyboard) {
        MouseSwing& ms = mouseSwing_;
        const float moved = ms.pos - ms.lastPos;  // positive: back (down)
        ms.lastPos = ms.pos;
        const float up = -moved / fieldSeconds;  // picture heights a second up the picture
        const float target = kPi * std::clamp((ms.pos - ms.grip) / kHostSwingMouseFullBack, 0.0f, 1.0f);
        const float strike = up > kHostSwingMouseStrikeSpeed
                                 ? std::min(kHostSwingStrikeLeastG +
                                                kHostSwingStrikeGainMouse * (up - kHostSwingMouseStrikeSpeed),
                                            kHostSwingMaxG)
                                 : 0.0f;
        holdB |= ms.remote.Field(ms.held, target, strike, fieldSeconds, out.sampleCount, out.samples, left);
        NotePhase(ms.remote, ms.phaseSeen, "mouse");
    }
    // A gamepad's stick swing, when there is one, is written over the mouse's on channel 0.
    if (pad.ctrl && !pad.hasAccel) {
        StickSwing& ps = padSwing_[channel];
        const bool out0 = std::fabs(pad.ry) > kStickDeadZone || std::fabs(pad.rx) > kStickDeadZone;
        // Between back and forward the stick passes the centre: the swing stays held a moment.
        if (out0)
            ps.grace = kStickGraceSeconds;
        else
            ps.grace = std::max(ps.grace - fieldSeconds, 0.0f);
        const bool swinging = ps.remote.phase() == HostSwingRemote::kBack && ps.remote.angle() > 0.0f;
        const bool held = out0 || (swinging && ps.grace > 0.0f);
        if (out0 && channel == 0) swingTried_ = true;
        const float span = 1.0f - kStickDeadZone;
        const float target = kPi * std::clamp((pad.ry - kStickDeadZone) / span, 0.0f, 1.0f);
        const float forward = std::clamp((-pad.ry - kStickDeadZone) / span, 0.0f, 1.0f);
        const float strike =
            pad.ry < -kStickDeadZone
                ? kHostSwingStrikeLeastG + (kHostSwingStickMostG - kHostSwingStrikeLeastG) * forward
                : 0.0f;
        if (ps.remote.Field(held, target, strike, fieldSeconds, out.sampleCount, out.samples, left) || held)
            holdB = true;
        NotePhase(ps.remote, ps.phaseSeen, "stick");
    }
    if (holdB)
        for (int i = 0; i < out.sampleCount; ++i) out.samples[i].buttons |= WPAD_BUTTON_B;
}

void HostInput::SamplesTaken(int channel) {
    if (channel < 0 || channel > 3) return;
    std::lock_guard<std::mutex> lk(m_);
    // The game has now seen the presses the taken samples held; from here on the buttons follow the
    // keys, mouse and gamepads again.
    pressed_[channel] &= ~delivered_[channel];
    delivered_[channel] = 0;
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
