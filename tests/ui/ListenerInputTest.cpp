// The listener stack's per-frame input: scripted controllers read as the main loop reads them, button
// events with auto-repeat and the release event, delivery down the stack, the cursor owner and the
// pointer dispatch with its cursor clips.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/GLOBALS.h"
#include "core/HomeButton.h"
#include "core/Input.h"
#include "game/GameManager.h"
#include "graphics/LLDisp_Gc.h"
#include "platform/host/Clock.h"
#include "platform/host/InputScript.h"
#include "platform/wpad/WPAD.h"
#include "tests/uiruntime/ZifMovieFixture.h"
#include "tools/writers/ZfxCompiler.h"
#include "frontend/UICursor.h"
#include "ui/ZifControllerListener.h"
#include "uiruntime/ZifAPI.h"
#include "uiruntime/ZifCIH.h"

namespace {

// A listener that records what it is offered and answers with `answer`.
class Probe : public ZifControllerListener {
public:
    explicit Probe(std::string n, int32_t prio = 1) : name(std::move(n)) { mPriority = prio; }
    int32_t HandleInput(int32_t b) override {
        events.push_back(b);
        frames.push_back(frame);
        return answer;
    }
    int32_t HandleMouseInput(float x, float y) override {
        mouse.push_back({x, y});
        return mouseAnswer;
    }
    int32_t HandleMouseOffScreen() override {
        ++offScreen;
        return 1;
    }
    int32_t LocalCurrentMenuItemHandleMouseInput(float x, float) override {
        grabX.push_back(x);
        return 0;
    }
    void LocalCurrentMenuItemHandleMouseInputOnButtonRelease(float, float) override { ++released; }
    std::string name;
    int32_t answer = 0;
    int32_t mouseAnswer = 1;
    std::vector<int32_t> events;
    std::vector<int32_t> frames;
    std::vector<std::pair<float, float>> mouse;
    std::vector<float> grabX;
    int32_t offScreen = 0;
    int32_t released = 0;
    static inline int32_t frame = 0;
};

// The root movie's cursor clips: seven clips under "icurs", each with the labels "pointer" and "arrows"
// (the second traces "arrows").
std::string CursorMovie() {
    std::string s = "movie \"cursors\"\nperiod 20\nshape 1 rect 0 0 4 4\n"
                    "sprite 2\n  frame\n    place 1 1\n    label \"pointer\"\n    actions\n      stop\n    end\n"
                    "  frame\n    label \"arrows\"\n    actions\n      push \"arrows\"\n      trace\n      stop\n    end\n"
                    "end\n"
                    "sprite 3\n  frame\n";
    for (int i = 0; i < 7; ++i)
        s += "    place " + std::to_string(i + 1) + " 2 name \"cursor" + std::to_string(i) + "\" at 0 0\n";
    s += "    actions\n      stop\n    end\nend\n"
         "root\n  frame\n    place 1 3 name \"icurs\" at 0 0\n    actions\n      stop\n    end\nend\n";
    return s;
}

class ListenerInput : public ZifMovieTest {
protected:
    void SetUp() override {
        ZifMovieTest::SetUp();
        Clock_SetMode(ClockMode::Virtual);
        Clock_SetFieldRate(50);
        WPADHostReset();
        InputSource_Set(nullptr);
        gHomeButton = HomeButtonState{};
        gHomeButton.disabled = 1;
        gHomeButtonPressedThisFrame = -1;
        gg.widescreen = 0;
        gg.pauseWord = 0;
        GameMgr()->SetGameModeForTest(nullptr);
        base = Clock_RetraceCount();
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(zfxw::CompileMovie(CursorMovie(), "cursors.zfx", bytes, error)) << error;
        ASSERT_GE(Load(Keep(bytes)), 0);
        gZifFuncs.debugPrint = &Trace;
        ZifUpdate(20);
        ZifControllerListener::ClearStack();
        Probe::frame = 0;
        traces.clear();
    }
    void TearDown() override {
        ZifControllerListener::ClearStack();
        ZifControllerListener::ResetInputState();
        Clock_Step(OSSecondsToTicks(2));
        WPADHostReset();
        InputSource_Set(nullptr);
        gHomeButton = HomeButtonState{};
        gHomeButtonPressedThisFrame = -1;
        ZifMovieTest::TearDown();
    }
    uint32_t F(uint32_t k) const { return base + k; }
    void Start() {
        InputSource_Set(&script);
        Input_iInitModule();
        ZifControllerListener::ResetInputState();
    }
    // One frame as the main loop runs it: the next field, the controllers, then the UI's input update.
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            Clock_WaitForRetrace();
            ++gDisplayFrameCounter;
            ++Probe::frame;
            Input_vUpdate();
            ZifControllerListener::ZifUpdateController();
        }
    }
    static InputState Buttons(uint32_t b) {
        InputState s;
        s.buttons = b;
        return s;
    }
    static InputState Pointer(float px, float py, uint32_t b = 0) {
        InputState s;
        s.buttons = b;
        s.pointerX = px;
        s.pointerY = py;
        s.pointerValidity = 2;
        return s;
    }
    static float Clip(int clip, const char* property) {
        if (std::strcmp(property, "_alpha") == 0) {
            // The runtime reads "_alpha" back as 0; the value set lies in the clip's procedural record.
            char path[64];
            std::snprintf(path, sizeof path, "_root.icurs.cursor%d", clip);
            ZifValue* v = ZifActionInterpreter::getVariable(ZifFindLevelInstance(0), nullptr, path, true, true);
            auto* h = static_cast<ZifCIH*>(v);
            return h != nullptr && h->procedural.raw() != 0 ? h->procedural.get()[7] : 100.0f;
        }
        char name[64];
        std::snprintf(name, sizeof name, "_root.icurs.cursor%d.%s", clip, property);
        float v = 0.0f;
        ZifGetInternalVariable(name, &v);
        return v;
    }
    static void Trace(const char* format, ...) {
        va_list args;
        va_start(args, format);
        char line[256];
        std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        std::string s(line);
        while (!s.empty() && s.back() == '\n') s.pop_back();
        if (s.rfind("ZifTrace: ", 0) == 0) traces.push_back(s.substr(10));
    }
    static inline std::vector<std::string> traces;
    uint32_t base = 0;
    InputScript script;
};

TEST_F(ListenerInput, HeldDirectionRepeatsAfterTheDelayThenFasterTheLongerItIsHeld) {
    script.Sample(F(1), 0, Buttons(WPAD_BUTTON_DOWN));
    script.Sample(F(251), 0, Buttons(0));
    Start();
    Probe p("p");
    p.EnableInput();
    p.ControllerListen();
    Frame(253);
    // The press at once, the first repeat 0.65 s later (33 fields of 20 ms).
    ASSERT_GE(p.events.size(), 3u);
    EXPECT_EQ(p.events[0], 4);
    const int32_t first = p.frames[0];
    EXPECT_EQ(p.frames[1] - first, 33);
    // Every 0.22 s up to 1.7 s held, then every 0.088 s, then every 0.055 s after 4.4 s.
    std::vector<int32_t> gaps;
    for (size_t i = 2; i < p.events.size() && p.events[i] == 4; ++i) gaps.push_back(p.frames[i] - p.frames[i - 1]);
    ASSERT_FALSE(gaps.empty());
    EXPECT_EQ(gaps.front(), 11);
    int32_t fieldsHeldAtGap = 33;
    for (int32_t g : gaps) {
        fieldsHeldAtGap += g;
        if (fieldsHeldAtGap < 85) {
            EXPECT_GE(g, 10) << fieldsHeldAtGap;
        }
        if (fieldsHeldAtGap > 95 && fieldsHeldAtGap < 215) {
            EXPECT_LE(g, 5) << fieldsHeldAtGap;
        }
        if (fieldsHeldAtGap > 230) {
            EXPECT_LE(g, 3) << fieldsHeldAtGap;
        }
    }
    // Letting go gives exactly one release event.
    EXPECT_EQ(p.events.back(), 0);
    EXPECT_EQ(std::count(p.events.begin(), p.events.end(), 0), 1);
}

TEST_F(ListenerInput, EveryPressIsFollowedByOneReleaseEvent) {
    script.Sample(F(1), 0, Buttons(WPAD_BUTTON_A));
    script.Sample(F(4), 0, Buttons(0));
    script.Sample(F(6), 0, Buttons(WPAD_BUTTON_PLUS));
    script.Sample(F(7), 0, Buttons(0));
    Start();
    Probe p("p");
    p.EnableInput();
    p.ControllerListen();
    Frame(12);
    EXPECT_EQ(p.events, (std::vector<int32_t>{256, 0, 4096, 0}));
}

TEST_F(ListenerInput, DeliveryDownTheStack) {
    script.Sample(F(1), 0, Buttons(WPAD_BUTTON_A));
    script.Sample(F(2), 0, Buttons(0));
    Start();
    Probe low("low"), top("top", 5);
    int32_t updates = 0;
    static int32_t* counter = nullptr;
    counter = &updates;
    top.mScreenUpdate = [] { ++*counter; };
    low.EnableInput();
    low.ControllerListen();
    top.ControllerListen();  // input still disabled: nobody gets anything, the callback still runs
    Frame(3);
    EXPECT_TRUE(top.events.empty());
    EXPECT_TRUE(low.events.empty());
    EXPECT_EQ(updates, 3);

    // An enabled top that passes the event on: the listener below gets it.
    top.EnableInput();
    top.answer = 1;
    script.Sample(F(5), 0, Buttons(WPAD_BUTTON_A));
    script.Sample(F(6), 0, Buttons(0));
    Frame(4);
    EXPECT_EQ(top.events, (std::vector<int32_t>{256, 0}));
    EXPECT_EQ(low.events, (std::vector<int32_t>{256, 0}));

    // A disabled listener below stops the event there.
    low.events.clear();
    top.events.clear();
    low.DisableInput();
    script.Sample(F(9), 0, Buttons(WPAD_BUTTON_A));
    Frame(3);
    EXPECT_EQ(top.events, (std::vector<int32_t>{256, 0}));
    EXPECT_TRUE(low.events.empty());
}

TEST_F(ListenerInput, GlobalDisableIsCountedNotClamped) {
    script.Sample(F(1), 0, Buttons(WPAD_BUTTON_A));
    Start();
    Probe p("p");
    p.EnableInput();
    p.ControllerListen();
    ZifControllerListener::DisableAllInputs();
    ZifControllerListener::DisableAllInputs();
    ZifControllerListener::EnableAllInputs();
    Frame(2);
    EXPECT_TRUE(p.events.empty());
    ZifControllerListener::EnableAllInputs();
    script.Sample(F(3), 0, Buttons(0));
    script.Sample(F(4), 0, Buttons(WPAD_BUTTON_A));
    Frame(3);
    EXPECT_EQ(p.events, (std::vector<int32_t>{256, 0}));
}

TEST_F(ListenerInput, ASecondRemoteClaimsTheCursorWithoutDeliveringThePress) {
    script.Connect(F(1), 1);
    script.Sample(F(3), 1, Buttons(WPAD_BUTTON_A));
    script.Sample(F(4), 1, Buttons(0));
    Start();
    Probe p("p");
    p.EnableInput();
    p.ControllerListen();
    Frame(2);
    EXPECT_EQ(ZifControllerListener::m_active_cursor, 0);
    Frame(3);
    EXPECT_EQ(ZifControllerListener::m_active_cursor, 1);
    EXPECT_TRUE(p.events.empty());
    // Now remote 0 may only claim.
    script.Sample(F(6), 0, Buttons(WPAD_BUTTON_DOWN));
    script.Sample(F(7), 0, Buttons(0));
    Frame(3);
    EXPECT_TRUE(p.events.empty());
}

TEST_F(ListenerInput, WithNoGameModeTheEliminationTestIsFalse) {
    // A hole being played with no players and no game mode: nothing is read, and nothing fails.
    gg.mode = 6;
    script.Sample(F(1), 0, Buttons(WPAD_BUTTON_A));
    Start();
    Probe p("p");
    p.EnableInput();
    p.ControllerListen();
    Frame(2);
    EXPECT_TRUE(p.events.empty());
    gg.mode = 3;
}

TEST_F(ListenerInput, OneRemotesCursorIsClipZeroAndTwoRemotesUseTheirOwn) {
    script.Sample(F(1), 0, Pointer(0.0f, 0.0f));
    Start();
    Probe p("p");
    p.EnableInput();
    p.ControllerListen();
    Frame(2);
    EXPECT_FLOAT_EQ(Clip(0, "_x"), 256.0f);
    EXPECT_FLOAT_EQ(Clip(0, "_alpha"), 100.0f);
    EXPECT_FLOAT_EQ(Clip(1, "_x"), -512.0f);
    EXPECT_FLOAT_EQ(Clip(4, "_alpha"), 50.0f);

    script.Connect(F(3), 1);
    script.Sample(F(3), 1, Pointer(0.5f, 0.0f));
    Frame(2);
    // Owner 0 keeps its own clip (0) at alpha 100; remote 1 shows at alpha 50 in the front end.
    EXPECT_FLOAT_EQ(Clip(0, "_alpha"), 100.0f);
    EXPECT_FLOAT_EQ(Clip(1, "_x"), 306.0f + 153.0f - 50.0f);
    EXPECT_FLOAT_EQ(Clip(1, "_alpha"), 50.0f);
}

TEST_F(ListenerInput, ADisconnectedOwnerIsReplacedAfterThirtyOneFramesUnlessForced) {
    script.Connect(F(1), 1);
    script.Disconnect(F(3), 0);
    Start();
    Frame(2);
    ASSERT_EQ(ZifControllerListener::m_active_cursor, 0);
    // Gone from the third frame: 30 frames later it still owns the cursor, on the 31st it loses it.
    Frame(30);
    EXPECT_EQ(ZifControllerListener::m_active_cursor, 0);
    Frame(1);
    EXPECT_EQ(ZifControllerListener::m_active_cursor, 1);

    ZifControllerListener::ForceActiveCursor(true, 0);
    Frame(40);
    EXPECT_EQ(ZifControllerListener::m_active_cursor, 0);
    ZifControllerListener::ForceActiveCursor(false, 0);
}

TEST_F(ListenerInput, PointerJustOutsideTheEdgeStillCountsAsOnTheScreen) {
    // x = 306 + px * 306 - 50: -40 is inside the margin of 50, -50 is not.
    script.Sample(F(1), 0, Pointer(-296.0f / 306.0f, 0.0f));
    script.Sample(F(3), 0, Pointer(-1.0f, 0.0f));
    Start();
    Probe p("p");
    p.EnableInput();
    p.ControllerListen();
    Frame(2);
    ASSERT_FALSE(p.mouse.empty());
    EXPECT_NEAR(p.mouse.back().first, -40.0f, 0.01f);
    EXPECT_EQ(p.offScreen, 0);
    Frame(2);
    EXPECT_GT(p.offScreen, 0);

    // A held direction hides the pointer from a listener that asks for it.
    p.offScreen = 0;
    script.Sample(F(5), 0, Pointer(0.0f, 0.0f, WPAD_BUTTON_DOWN));
    Frame(2);
    EXPECT_EQ(p.offScreen, 2);
}

// With no controller at all there is no pointer: the listeners hear it as off the screen, never as a
// pointer resting at (0, 0), where a grid menu would find its nearest item every frame.
TEST_F(ListenerInput, WithoutAnyControllerThePointerIsOffTheScreen) {
    script.Disconnect(F(0), 0);
    Start();
    Probe p("p");
    p.EnableInput();
    p.ControllerListen();
    Frame(3);
    ASSERT_EQ(ZifControllerListener::m_active_cursor, 9);  // no owner
    EXPECT_TRUE(p.mouse.empty());
    EXPECT_EQ(p.offScreen, 3);
}

TEST_F(ListenerInput, TakingThePointerShowsTheCursorScreenAndClips) {
    script.Sample(F(1), 0, Pointer(0.0f, 0.0f));
    Start();
    Probe p("p");
    p.EnableInput();
    p.mouseAnswer = 0;
    p.ControllerListen();
    gUICursor.mState = ZifScreenSubscriber::kClosed;
    Frame(1);
    EXPECT_EQ(gUICursor.mState & ZifScreenSubscriber::kClosed, 0u) << "the cursor screen is shown";
    EXPECT_FLOAT_EQ(Clip(3, "_visible"), 1.0f);
    p.mouseAnswer = 1;
    Frame(1);
    // In the front end the clips are hidden at the start of every frame nobody takes the pointer.
    EXPECT_FLOAT_EQ(Clip(3, "_visible"), 0.0f);
}

TEST_F(ListenerInput, AGrabKeepsThePointerWhileSelectIsHeldAndEndsOnRelease) {
    script.Sample(F(1), 0, Pointer(0.0f, 0.0f, WPAD_BUTTON_B));
    script.Sample(F(3), 0, Pointer(-1.0f, 0.0f, WPAD_BUTTON_B));
    script.Sample(F(5), 0, Pointer(0.0f, 0.0f));
    Start();
    Probe p("p");
    p.EnableInput();
    p.ControllerListen();
    Frame(1);
    traces.clear();
    p.SetCurrentMenuItemGetsAllFocus(true);
    ZifUpdate(20);
    // One remote: only its clip (0) shows arrows.
    EXPECT_EQ(traces, (std::vector<std::string>{"arrows"}));
    p.grabX.clear();
    Frame(1);
    EXPECT_EQ(p.grabX.size(), 1u);
    // Off the screen the item is not usable: it gets nothing but keeps the grab.
    Frame(2);
    EXPECT_EQ(p.grabX.size(), 1u);
    EXPECT_TRUE(p.CurrentMenuItemHasAllFocus());
    Frame(2);
    EXPECT_EQ(p.released, 1);
    EXPECT_FALSE(p.CurrentMenuItemHasAllFocus());
}

TEST_F(ListenerInput, SliderStepsFollowThePointer) {
    Probe p("p");
    struct Case {
        int32_t step;
        float move;
        std::vector<int32_t> presses;
        int32_t anchorAfter;
    };
    const Case cases[] = {
        {10, 25.0f, {2, 2}, 125},  // 25 units right: (25 - 10) gives two RIGHT presses, the anchor moves
        {10, 10.0f, {}, 100},      // within one step: nothing, the anchor stays
        {10, -31.0f, {1, 1, 1}, 69},
        {0, 2.0f, {2}, 102},       // a step of 0 counts as 1: (2 - 1) gives one press
    };
    for (const Case& c : cases) {
        p.events.clear();
        p.SetCurrentMenuItemGetsAllFocus(false);
        p.StandardSliderAdjustment(100.0f, 7.0f, c.step);
        p.StandardSliderAdjustment(100.0f + c.move, 7.0f, 99);
        EXPECT_EQ(p.events, c.presses) << c.step << " " << c.move;
        EXPECT_EQ(p.mSliderAnchorX, c.anchorAfter) << c.step << " " << c.move;
    }
}

}  // namespace
