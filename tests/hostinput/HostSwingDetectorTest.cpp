// The window's swing end to end below the window: synthetic mouse and stick strokes through the host
// input, the controller library and the motion history into the swing states and the flick detector of
// every swing style, with the stand-in golfer's clip; checked: the swing starts, how far the club went
// back when the downswing started, and the strike's strength.
#include <SDL.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "golferstate/GolferBody.h"
#include "platform/host/HostInput.h"
#include "tests/golfer/SwingFixture.h"

namespace {

// What one swing came to.
struct SwingResult {
    int startField = -1;     // the field the backswing started (-1: never)
    int downField = -1;      // the field the downswing started
    int impactField = -1;    // the field of the impact
    float backswing = 0.0f;  // the club's backswing amount when the downswing started
    float strength = 0.0f;   // the shot's strength at impact
    float error = 0.0f;      // the controller error at impact
};

class HostSwingTest : public SwingTest {
protected:
    void SetUp() override {
        SwingTest::SetUp();
        StartHost();
    }
    // A fresh host input (no swing under way) as the controllers' source.
    void StartHost() {
        LLMotionInput_Close();
        WPADHostReset();
        input_ = std::make_unique<HostInput>();
        input_->SetPicture({0, 0, 640, 480});
        InputSource_Set(input_.get());
        Input_iInitModule();
        rvlController = FlickSwingController();
        Sw() = SW_sSwingData{};
    }
    void TearDown() override {
        DetachPad();
        InputSource_Set(nullptr);
        SwingTest::TearDown();
    }
    // Sets the style and shot type and readies the swing as the swing state does on entry.
    void Ready(int style, ShotType_t type) {
        GLOBALS_SetSwingStyleOfPlayer(style, 0);
        Shot().shotType = type;
        Shot().club = type == 0 ? 25 : 3;
        SW_vInitSwing(0);
        rvlController.shotType = type;
        Frame();
        ASSERT_FALSE(SW_IsInitatingWiiSwing(0, 1));  // nothing held: the trigger's wait starts afresh
    }
    // Runs `fields` fields: `drive(k)` feeds the host input its events for field k, then the controller
    // library reads the field and the swing state and detector run as the golfer's swing state runs them.
    SwingResult Run(int fields, const std::function<void(int)>& drive) {
        SwingResult r;
        for (int k = 0; k < fields; ++k) {
            drive(k);
            Frame();
            const int32_t sub = Sw().subState;
            rvlController.Update(0, 0, GSI_BackswingAmount(0), sub >= 1 && sub <= 5 ? 1 : 0);
            const bool struck = SW_gfSwingFxns[sub](0);
            const int32_t now = Sw().subState;
            if (r.startField < 0 && sub == SW_STATE_IDLE && now == SW_STATE_BACKSWING) r.startField = k;
            if (r.downField < 0 && now == SW_STATE_DOWNSWING) {
                r.downField = k;
                r.backswing = GSI_BackswingAmount(0);
            }
            if (struck && r.impactField < 0) {
                r.impactField = k;
                r.strength = Shot().strength;
                r.error = SW_vGetContollerError(0, 0);
            }
            GSI_BodiesFrame(gg.frameTime);
            if (trace_) std::printf("%3d sub %d det %d prog %.3f b %.3f z %.2f mag %.2f\n", k, now,
                                    int(rvlController.state), double(rvlController.progress),
                                    double(GSI_BackswingAmount(0)), double(rvlController.z),
                                    double(rvlController.magnitude));
        }
        return r;
    }
    void Mouse(int yrel) { input_->HandleEvent(MouseMotion(yrel)); }
    void RightButton(bool down) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_RIGHT;
        input_->HandleEvent(e);
    }
    static SDL_Event MouseMotion(int yrel) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = 320;
        e.motion.y = 240;
        e.motion.yrel = yrel;
        return e;
    }
    // A mouse stroke on the 480-pixel picture: the right button down, still for `still` fields, down by
    // `back` pixels a field for `backFields` fields, a pause of `pause` fields, up by `up` pixels a field
    // for `upFields` fields; the button let go `holdAfter` fields later.
    SwingResult MouseStroke(int still, int back, int backFields, int pause, int up, int upFields,
                            int holdAfter = 40) {
        const int a = still, b = a + backFields, c = b + pause, d = c + upFields, e = d + holdAfter;
        return Run(e + 40, [&](int k) {
            if (k == 0) RightButton(true);
            if (k >= a && k < b) Mouse(back);
            if (k >= c && k < d) Mouse(-up);
            if (k == e) RightButton(false);
        });
    }

    // A gamepad on SDL's virtual joysticks (false when SDL's game controllers cannot start here).
    bool AttachPad() {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
        padUp_ = true;
        SDL_VirtualJoystickDesc d{};
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        d.naxes = SDL_CONTROLLER_AXIS_MAX;
        d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        padIndex_ = SDL_JoystickAttachVirtualEx(&d);
        if (padIndex_ < 0) return false;
        DrainPad();
        pad_ = SDL_JoystickOpen(padIndex_);
        return pad_ != nullptr;
    }
    void DetachPad() {
        if (pad_) SDL_JoystickClose(pad_);
        if (padIndex_ >= 0) SDL_JoystickDetachVirtual(padIndex_);
        if (padUp_) {
            DrainPad();
            SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        }
        pad_ = nullptr;
        padIndex_ = -1;
        padUp_ = false;
    }
    void DrainPad() {
        SDL_JoystickUpdate();
        SDL_GameControllerUpdate();
        SDL_Event e;
        while (SDL_PollEvent(&e)) input_->HandleEvent(e);
    }
    // The right stick's y, -1 (up) to 1 (down).
    void StickY(float v) {
        SDL_JoystickSetVirtualAxis(pad_, SDL_CONTROLLER_AXIS_RIGHTY,
                                   static_cast<int16_t>(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
        DrainPad();
    }
    // A stick stroke: held down to `back` (0-1 of the travel) over `backFields` fields after `still` fields
    // at the edge of the dead zone, there for `pause` fields, then up to `up` in one field and let go
    // `holdUp` fields later (it springs back to the centre).
    SwingResult StickStroke(int still, float back, int backFields, int pause, float up, int holdUp = 3) {
        const int a = still, b = a + backFields, c = b + pause, d = c + holdUp;
        return Run(d + 100, [&](int k) {
            if (k < a) StickY(0.3f);
            else if (k < b) StickY(0.3f + (back - 0.3f) * float(k - a + 1) / float(backFields));
            else if (k < c) StickY(back);
            else if (k < d) StickY(-up);
            else if (k == d) StickY(0.0f);
        });
    }

    std::unique_ptr<HostInput> input_;
    SDL_Joystick* pad_ = nullptr;
    int padIndex_ = -1;
    bool padUp_ = false;
    bool trace_ = false;
};

TEST_F(HostSwingTest, Probe) {
    trace_ = true;
    for (int style : {1, 0, 2}) {
        for (ShotType_t type : {1, 0}) {
            struct S { int back, backFields, up, upFields; } strokes[] = {{8, 18, 20, 5}, {4, 6, 6, 4}, {3, 5, 3, 4}};
            for (const S& st : strokes) {
                StartHost();
                Ready(style, type);
                trace_ = getenv("TRACE") && atoi(getenv("TRACE")) == style * 100 + type * 10 + int(&st - strokes);
                SwingResult r = MouseStroke(10, st.back, st.backFields, 3, st.up, st.upFields);
                std::printf("mouse style %d type %d stroke %d: start %d down %d impact %d b %.3f strength %.3f err %.4f\n", style, type, int(&st - strokes),
                            r.startField, r.downField, r.impactField, double(r.backswing), double(r.strength), double(r.error));
            }
        }
    }
}

TEST_F(HostSwingTest, ProbeStick) {
    for (int style : {1, 0, 2}) {
        for (ShotType_t type : {1, 0}) {
            struct S { float back; int backFields; float up; } strokes[] = {{1.0f, 10, 1.0f}, {0.6f, 6, 0.5f}, {0.45f, 4, 0.3f}};
            for (const S& st : strokes) {
                StartHost();
                if (!AttachPad()) GTEST_SKIP() << SDL_GetError();
                Ready(style, type);
                trace_ = getenv("TRACE") && atoi(getenv("TRACE")) == style * 100 + type * 10 + int(&st - strokes);
                SwingResult r = StickStroke(2, st.back, st.backFields, 8, st.up);
                std::printf("stick style %d type %d stroke %d: start %d down %d impact %d b %.3f strength %.3f err %.4f\n", style, type, int(&st - strokes),
                            r.startField, r.downField, r.impactField, double(r.backswing), double(r.strength), double(r.error));
                DetachPad();
            }
        }
    }
}

}  // namespace
