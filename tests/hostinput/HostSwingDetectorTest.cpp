// The window's swing end to end below the window: synthetic mouse and stick strokes through the host
// input, the controller library and the motion history into the swing states and the flick detector of
// every swing style, with the stand-in golfer's clip; checked: the swing starts, how far the club went
// back when the downswing started, and the strike's strength.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <functional>
#include <memory>
#include <vector>

#include "golferstate/GolferBody.h"
#include "platform/host/HostInput.h"
#include "platform/host/InputSource.h"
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
    // The golfer is at the tee: the right button swings.
    void SetUp() override {
        SwingTest::SetUp();
        InputSource_SetSwingReady(0, true);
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
        InputSource_SetSwingReady(0, false);
        InputSource_SetLeftHanded(0, false);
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
            if (k % fieldsPerFrame_ != fieldsPerFrame_ - 1) {
                Clock_WaitForRetrace();
                ++gDisplayFrameCounter;
                continue;
            }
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
            // The stand-in clip may be held back in the backswing, as a real character's is on a loaded
            // machine.
            GSI_BodiesFrame(Sw().subState == SW_STATE_BACKSWING ? gg.frameTime * backswingClipPace_
                                                                : gg.frameTime);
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
    int fieldsPerFrame_ = 1;
    float backswingClipPace_ = 1.0f;  // the golfer's clip time per frame time in the backswing
    SDL_Joystick* pad_ = nullptr;
    int padIndex_ = -1;
    bool padUp_ = false;
};

// A stroke and what it must come to: the backswing amount when the downswing started and the strength
// at impact, each within a range.
struct StrokeCase {
    const char* name;
    int style;        // 0 sit-down, 1 standing right-handed, 2 standing left-handed
    ShotType_t type;  // 1 full, 0 putt
    bool stick;
    // Mouse: pixels a field down for so many fields, then up; stick: down to `back` of its travel over
    // `backFields` fields, then up to `up` of its travel.
    float back;
    int backFields;
    float up;
    int upFields;
    float backswingMin, backswingMax, strengthMin, strengthMax;
};

class HostSwingStrokeTest : public HostSwingTest, public testing::WithParamInterface<StrokeCase> {};

TEST_P(HostSwingStrokeTest, StartsAtAddressGoesBackAndStrikes) {
    const StrokeCase& c = GetParam();
    StartHost();
    if (c.stick && !AttachPad()) GTEST_SKIP() << "no virtual gamepad: " << SDL_GetError();
    Ready(c.style, c.type);
    const SwingResult r = c.stick ? StickStroke(2, c.back, c.backFields, 8, c.up)
                                  : MouseStroke(10, int(c.back), c.backFields, 3, int(c.up), c.upFields);
    ASSERT_GE(r.startField, 0) << "the swing never started";
    // A full shot starts once the remote has rested pointing down for 12 samples; a putt once the
    // trigger has also been held 0.3 s.
    EXPECT_LE(r.startField, c.type == 0 ? 18 : 4);
    ASSERT_GE(r.downField, 0) << "the downswing never started";
    ASSERT_GE(r.impactField, 0) << "no impact";
    EXPECT_GE(r.backswing, c.backswingMin);
    EXPECT_LE(r.backswing, c.backswingMax);
    EXPECT_GE(r.strength, c.strengthMin);
    EXPECT_LE(r.strength, c.strengthMax);
    // A straight stroke's accuracy lies well inside the range the swing analyser shows.
    float lo = 0.0f, hi = 0.0f;
    SW_vGetMinMaxControllerMishit(0, c.type, lo, hi);
    EXPECT_LE(std::fabs(r.error), 0.4f * hi);
}

// Strokes on a 480-pixel picture (a full backswing is 144 pixels down; up at 20 pixels a field is two
// picture heights a second) and of the right stick.
const StrokeCase kStrokes[] = {
    {"MouseFullStanding", 1, 1, false, 8, 18, 20, 5, 0.9f, 1.0f, 0.95f, 1.1f},
    {"MouseHalfStanding", 1, 1, false, 4, 6, 6, 4, 0.1f, 0.3f, 0.3f, 0.55f},
    {"MouseFullStandingLeft", 2, 1, false, 8, 18, 20, 5, 0.9f, 1.0f, 0.95f, 1.1f},
    {"MouseFullSitDown", 0, 1, false, 8, 18, 20, 5, 0.85f, 1.0f, 0.85f, 1.0f},
    {"MouseHalfSitDown", 0, 1, false, 4, 6, 6, 4, 0.15f, 0.35f, 0.3f, 0.5f},
    {"MousePuttStanding", 1, 0, false, 4, 6, 6, 4, 0.25f, 0.45f, 0.18f, 0.35f},
    {"MousePuttStandingLeft", 2, 0, false, 4, 6, 6, 4, 0.25f, 0.45f, 0.18f, 0.35f},
    {"MouseShortPuttStanding", 1, 0, false, 3, 5, 3, 4, 0.1f, 0.3f, 0.08f, 0.25f},
    {"MousePuttSitDown", 0, 0, false, 4, 6, 6, 4, 0.15f, 0.3f, 0.03f, 0.12f},
    {"StickFullStanding", 1, 1, true, 1.0f, 10, 1.0f, 1, 0.9f, 1.0f, 0.95f, 1.1f},
    {"StickHalfStanding", 1, 1, true, 0.6f, 6, 0.5f, 1, 0.35f, 0.55f, 0.5f, 0.7f},
    {"StickFullStandingLeft", 2, 1, true, 1.0f, 10, 1.0f, 1, 0.9f, 1.0f, 0.95f, 1.1f},
    {"StickFullSitDown", 0, 1, true, 1.0f, 10, 1.0f, 1, 0.85f, 1.0f, 0.85f, 1.0f},
    {"StickPuttStanding", 1, 0, true, 0.45f, 4, 0.3f, 1, 0.35f, 0.5f, 0.25f, 0.42f},
    {"StickPuttStandingLeft", 2, 0, true, 0.45f, 4, 0.3f, 1, 0.35f, 0.5f, 0.25f, 0.42f},
    {"StickPuttSitDown", 0, 0, true, 0.45f, 4, 0.3f, 1, 0.18f, 0.3f, 0.03f, 0.12f},
};

INSTANTIATE_TEST_SUITE_P(Strokes, HostSwingStrokeTest, testing::ValuesIn(kStrokes),
                         [](const testing::TestParamInfo<StrokeCase>& i) { return std::string(i.param.name); });

// The faster the mouse goes up the picture, the stronger the default style's full shot, up to the most
// the style takes; at 60 fields a second as at 50.
TEST_F(HostSwingTest, AFasterMouseStrokeStrikesHarderAtEitherFieldRate) {
    for (int rate : {50, 60}) {
        SCOPED_TRACE(rate);
        Clock_SetFieldRate(rate);
        gg.rawFrameTime = gg.frameTime = 1.0f / float(rate);
        gg.framesPerSec = float(rate);
        const float scale = 50.0f / float(rate);  // the same speed in pixels a field
        float last = 0.0f;
        for (int up : {6, 10, 20, 40}) {
            SCOPED_TRACE(up);
            StartHost();
            Ready(1, 1);
            const SwingResult r = MouseStroke(10, int(8 * scale + 0.5f), rate * 18 / 50, 3,
                                              int(float(up) * scale + 0.5f), 5);
            ASSERT_GE(r.impactField, 0);
            EXPECT_GE(r.strength, last - 1e-3f);
            last = r.strength;
        }
        EXPECT_GE(last, 1.0f);
    }
    Clock_SetFieldRate(50);
}

// Mouse motion without the swing button, or the button let go before a forward stroke, starts or
// strikes nothing.
TEST_F(HostSwingTest, NoSwingWithoutTheButtonAndNoStrikeWhenItIsLetGoFirst) {
    Ready(1, 1);
    SwingResult r = Run(60, [&](int k) { Mouse(k < 30 ? 8 : -20); });
    EXPECT_EQ(r.startField, -1);
    StartHost();
    Ready(1, 1);
    r = Run(80, [&](int k) {
        if (k == 0) RightButton(true);
        if (k >= 10 && k < 28) Mouse(8);
        if (k == 40) RightButton(false);
        if (k >= 45 && k < 50) Mouse(-20);
    });
    EXPECT_GE(r.startField, 0);
    EXPECT_EQ(r.downField, -1);
    EXPECT_EQ(Sw().subState, SW_STATE_IDLE) << "letting go cancels the backswing";
}

// A game that runs slower than the fields (a loaded machine: the controller library still reads every
// field, the swing state runs once in several) still sees the default style's full swing through.
TEST_F(HostSwingTest, TheDefaultStyleStrikesWhenTheGameRunsAFrameInSeveralFields) {
    for (int fields : {2, 5, 8}) {
        SCOPED_TRACE(fields);
        fieldsPerFrame_ = fields;
        gg.rawFrameTime = gg.frameTime = 0.02f * float(fields);
        StartHost();
        Ready(1, 1);
        const SwingResult r = MouseStroke(10, 8, 18, 12, 30, 3, 5);
        ASSERT_GE(r.impactField, 0);
        EXPECT_GE(r.backswing, 0.9f);
        EXPECT_GE(r.strength, 1.0f);
    }
}

// The standing full swing leaves the top on the remote alone: with the golfer's backswing clip barely
// moving (its backswing amount no more than 0.05 when the downswing starts) the forward stroke still
// starts the downswing and strikes, for either hand, also when the game's frames take several fields'
// time (the detector's progress then runs ahead of how far the remote has gone back, so only the remote
// at the top can start the downswing).
TEST_F(HostSwingTest, TheStandingFullSwingStrikesWhenTheBackswingClipBarelyMoves) {
    backswingClipPace_ = 0.01f;
    for (float lag : {1.0f, 6.0f, 10.0f, 15.0f}) {
        for (int style : {1, 2}) {
            SCOPED_TRACE(testing::Message() << "frame time " << lag << " fields, style " << style);
            gg.rawFrameTime = 0.02f * lag;
            StartHost();
            Ready(style, 1);
            const SwingResult r = MouseStroke(10, 8, 18, 12, 20, 5);
            ASSERT_GE(r.startField, 0);
            ASSERT_GE(r.downField, 0) << "the downswing never started";
            EXPECT_LE(r.backswing, 0.05f);
            EXPECT_GE(r.impactField, 0);
        }
    }
}

}  // namespace
