// Screens: the open and close choreography against a compiled movie, the state bits, the listener stack
// it uses, the default input handler and the movie texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/DiagCapture.h"
#include "tests/ui/ScreenMovie.h"
#include "ui/ZifScreenSubscriber.h"
#include "ui/ZifSubscriberManager.h"

namespace {

using L = std::vector<std::string>;

// Writes each hook call into events as text, in call order, so that a test compares a screen's
// whole history with one list. The focus events carry the signature handed in, which names the
// other screen and not this one.
class TestScreen : public ZifScreenSubscriber {
public:
    explicit TestScreen(uint32_t signature) : sig(signature) {}
    uint32_t GetSignature() override { return sig; }
    void OnShow() override { events.push_back("OnShow"); }
    void OnHide() override { events.push_back("OnHide"); }
    void LooseFocus(uint32_t s) override {
        // Four characters of the signature and the terminator; the text is copied into the event
        // before t goes out of scope.
        char t[5];
        events.push_back(std::string("LooseFocus ") + ZifSignatureText(s, t));
    }
    void RegainFocus(uint32_t s) override {
        char t[5];
        events.push_back(std::string("RegainFocus ") + ZifSignatureText(s, t));
    }
    void NotifyOpenScreen() override { events.push_back("NotifyOpen"); }
    uint32_t sig;
    std::vector<std::string> events;
};

// Screens are static objects, as the game's are.
TestScreen gScrn(ZifSignature("scrn"));
TestScreen gBack(ZifSignature("back"));
TestScreen gScor(ZifSignature("scor"));

class Screens : public ScreenMovieTest {
protected:
    // The screens outlive a test, so the events and state of the last one are wiped here. The base
    // comes first because it loads the movie the screens talk to.
    void SetUp() override {
        ScreenMovieTest::SetUp();
        for (TestScreen* s : {&gScrn, &gBack, &gScor}) {
            s->events.clear();
            s->mState = 0;
            s->Init();
        }
    }
    // Each screen is closed while the runtime still exists, since Close takes it off the listener
    // stack and out of the manager. Being static, a screen left in either would still be there for
    // the next test.
    void TearDown() override {
        for (TestScreen* s : {&gScrn, &gBack, &gScor}) s->Close();
        ZifControllerListener::ClearStack();
        ScreenMovieTest::TearDown();
    }
    // One frame of the UI: the callbacks, then the movies.
    L Frame() {
        // Cleared first, so the returned copy holds the lines of this frame alone.
        traces.clear();
        ZIF_vUpdate(20);
        return traces;
    }
    // Runs frames until the screen's state is `state` (at most n).
    bool RunUntil(TestScreen& s, uint32_t state, int n = 10) {
        // The state is tested before each frame, so a screen already there costs none. The whole
        // value is compared: with the kAnyState bit set as well, a wait for plain kOpen runs out
        // and fails.
        for (int i = 0; i < n && s.mState != state; ++i) Frame();
        return s.mState == state;
    }
    // The movie's OpenScreen only traces, so this helper gives the answer the open sequence waits
    // for, for example "back_ac" for gBack. The frame before it lets the OpenScreen call run. A
    // failed ASSERT returns from this helper only, not from the test.
    void Open(TestScreen& s) {
        s.Show();
        Frame();
        zifSetExternVariable((std::string(SigText(s)) + "_ac").c_str(), "1");
        ASSERT_TRUE(RunUntil(s, ZifScreenSubscriber::kOpen));
    }
    static std::string SigText(TestScreen& s) {
        char t[5];
        return ZifSignatureText(s.GetSignature(), t);
    }
};

TEST_F(Screens, ShowOpensThroughTheMovieAndHideClosesAgain) {
    // The switch outlives the test, so its old value is put back at the end. The checks between
    // are EXPECTs, which go on after a failure; an ASSERT here could skip that last line.
    const bool wasVerbose = Diag_IsVerbose();
    Diag_SetVerbose(true);
    DiagCapture diag;
    EXPECT_EQ(gScrn.mState, ZifScreenSubscriber::kClosed);
    EXPECT_TRUE(gScrn.IsInputDisabled());
    gScrn.Show();
    EXPECT_EQ(gScrn.mState, ZifScreenSubscriber::kOpening);
    gScrn.Show();  // ignored while opening
    // One line only: had the second Show queued its own steps, the exact list would not match.
    EXPECT_EQ(Frame(), (L{"OpenScreen scrn"}));
    EXPECT_EQ(gScrn.mStackIndex, 0);
    EXPECT_EQ(Frame(), (L{})) << "waits for the movie's ac";
    zifSetExternVariable("scrn_ac", "1");
    Frame();
    EXPECT_EQ(gScrn.mState, ZifScreenSubscriber::kOpen);
    EXPECT_FALSE(gScrn.IsInputDisabled());
    // The 1 written above is used up, so the close sequence has to wait for a write of its own.
    EXPECT_EQ(gScrn.mSequence.ac, 0);
    EXPECT_EQ(gScrn.events, (L{"OnShow"}));

    gScrn.Hide();
    EXPECT_EQ(gScrn.mState, ZifScreenSubscriber::kClosing);
    EXPECT_TRUE(gScrn.IsInputDisabled()) << "at once, not as a step";
    // Closing takes three frames: OnCloseScreen, then after the ac CloseScreen, then the step that
    // calls OnHide and sets the state to closed.
    EXPECT_EQ(Frame(), (L{"OnCloseScreen scrn"}));
    zifSetExternVariable("scrn_ac", "1");
    EXPECT_EQ(Frame(), (L{"CloseScreen scrn"}));
    Frame();
    EXPECT_EQ(gScrn.mState, ZifScreenSubscriber::kClosed);
    EXPECT_EQ(gScrn.mStackIndex, -1);
    EXPECT_EQ(gScrn.events, (L{"OnShow", "OnHide"}));
    EXPECT_EQ(ZifThreadManager::GetManager()->Count(), 0) << "the runner left";
    // The screen's own lines (the test movie has no pointer clips, whose writes are reported as failed).
    L screenLines;
    for (const std::string& l : diag.lines())
        if (l.rfind("screen ", 0) == 0) screenLines.push_back(l);
    EXPECT_EQ(screenLines, (L{"screen scrn open", "screen scrn closed"}));
    Diag_SetVerbose(wasVerbose);
}

TEST_F(Screens, StatesRefuseOrQueueByTheAnyStateBit) {
    gScrn.Hide();  // closed: ignored
    EXPECT_EQ(gScrn.mState, ZifScreenSubscriber::kClosed);
    gScrn.Show();
    gScrn.Hide();  // opening without bit 16: ignored
    EXPECT_EQ(gScrn.mState, ZifScreenSubscriber::kOpening);

    // The bit is set by hand on a closed screen; with it Hide is accepted during opening, where
    // gScrn's was dropped.
    gBack.mState = ZifScreenSubscriber::kClosed | ZifScreenSubscriber::kAnyState;
    gBack.Show();
    gBack.Hide();  // queued behind the open steps; the opening bit stays until the show step
    EXPECT_EQ(gBack.mState,
              ZifScreenSubscriber::kOpening | ZifScreenSubscriber::kClosing | ZifScreenSubscriber::kAnyState);
    gBack.events.clear();
    // Opening and closing each wait for an ac. Writing it after every frame answers both without
    // tracking which wait is pending, and eight frames are enough for the two sequences.
    for (int i = 0; i < 8; ++i) {
        Frame();
        zifSetExternVariable("back_ac", "1");
    }
    std::erase_if(gBack.events, [](const std::string& e) { return e.starts_with("LooseFocus"); });  // over scrn
    EXPECT_EQ(gBack.events, (L{"OnShow", "OnHide"})) << "its show step sets open, then its hide step closed";
    EXPECT_EQ(gBack.mState, ZifScreenSubscriber::kClosed | ZifScreenSubscriber::kAnyState);
}

TEST_F(Screens, FocusGoesToTheListenerBelowAndBack) {
    Open(gBack);
    EXPECT_EQ(gBack.events, (L{"OnShow"})) << "no LooseFocus over an empty stack";
    // The covered screen gets the event and the argument names the screen on top, hence
    // "LooseFocus scrn" in gBack's list.
    Open(gScrn);
    EXPECT_EQ(gBack.events, (L{"OnShow", "LooseFocus scrn"}));
    EXPECT_EQ(ZifControllerListener::Top(), &gScrn);
    gScrn.Hide();
    // The close needs three frames when the ac follows each one; the fourth is spare.
    for (int i = 0; i < 4; ++i) {
        Frame();
        zifSetExternVariable("scrn_ac", "1");
    }
    EXPECT_EQ(gBack.events, (L{"OnShow", "LooseFocus scrn", "RegainFocus scrn"}));
    EXPECT_EQ(ZifControllerListener::Top(), &gBack);
}

TEST_F(Screens, TheHideCommandSetsCancelledAndOpenNotifiesOnEveryWrite) {
    const struct {
        const char* argument;
        bool cancelled;
    } cases[] = {{"CANCEL", true}, {"cancel", true}, {"cancelled", false}, {"", false}, {nullptr, false}};
    for (const auto& c : cases) {
        // Starts from the opposite value, so each case proves that the command wrote the flag. The
        // screen is closed and ignores the hide itself, yet the flag is still set or cleared.
        gScrn.mCancelled = !c.cancelled;
        zifCommand("scrn_HIDE", c.argument);
        EXPECT_EQ(gScrn.mCancelled, c.cancelled) << (c.argument ? c.argument : "(none)");
    }
    // The same value twice gives two events, so the hook follows the write and not a change of
    // value.
    zifSetExternVariable("scrn_open", "1");
    zifSetExternVariable("scrn_open", "1");
    EXPECT_EQ(gScrn.events, (L{"NotifyOpen", "NotifyOpen"}));
    zifCommand("scrn_show", "");
    EXPECT_EQ(gScrn.mState, ZifScreenSubscriber::kOpening);
}

// The result turns the movie's answer round: "0" gives 1, while "1" and the empty text give 0.
// Buttons 0 and 2048 send no name, and their result is 0 even with the answer "0" in place.
TEST_F(Screens, HandleInputAsksTheMovieByButtonName) {
    struct Case {
        int32_t button;
        const char* answer;
        int32_t result;
        const char* sent;  // null: the movie is not asked
    };
    const Case cases[] = {
        {16, "0", 1, "in L2"},    {512, "0", 1, "in R2"},   {8, "1", 0, "in UP"},
        {256, "", 0, "in CROSS"}, {0, "0", 0, nullptr},     {2048, "0", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        ZifSetInternalVariable("/scrn/scrn/answer", c.answer);
        // HandleInput calls the movie directly, without Frame, so the lines of the last case must
        // be cleared here.
        traces.clear();
        EXPECT_EQ(gScrn.HandleInput(c.button), c.result);
        EXPECT_EQ(traces, c.sent ? L{c.sent} : L{});
    }
}

TEST_F(Screens, SetFlashStringSplitsAtTheFirstTilde) {
    // The value's own tilde must survive: "a~b" arrives whole in the inner clip's variable.
    gScrn.SetFlashString("answer", "%s", "a~b");
    ZifValue* v = ZifActionInterpreter::getVariable(ZifFindLevelInstance(0), nullptr, "/scrn/scrn/answer", true, true);
    ZifHold(v);
    char text[64];
    EXPECT_STREQ(v->toString(text, sizeof text), "a~b");
    ZifRelease(v);
}

TEST_F(Screens, GhostingHidesTheClipExceptWhileClosing) {
    auto visible = [] {
        ZifValue* v = ZifActionInterpreter::getVariable(ZifFindLevelInstance(0), nullptr, "scrn._visible", true, true);
        return v->toInteger();
    };
    EXPECT_EQ(visible(), 1);
    gScrn.GhostScreen();
    EXPECT_EQ(visible(), 0);
    gScrn.UnGhostScreen();
    EXPECT_EQ(visible(), 1);
    // Set by hand, so that no close step runs and GhostScreen alone could change the clip; line by
    // line the clip stays at 1.
    gScrn.mState = ZifScreenSubscriber::kClosing;
    gScrn.GhostScreen();
    EXPECT_EQ(visible(), 1);
    gScrn.mState = ZifScreenSubscriber::kClosed;
}

TEST_F(Screens, CloseDropsQueuedStepsAndLeavesStackAndManager) {
    gScrn.Show();
    // One frame puts the screen on the stack but leaves the wait for the ac queued, so Close has a
    // runner to drop.
    Frame();
    ASSERT_EQ(gScrn.mStackIndex, 0);
    gScrn.Close();
    EXPECT_EQ(gScrn.mStackIndex, -1);
    EXPECT_EQ(ZifThreadManager::GetManager()->Count(), 0);
    EXPECT_EQ(ZifSubscriberManager::GetManager()->GetZifSubscriber("scrn_ac"), nullptr);
    EXPECT_EQ(gScrn.mState, ZifScreenSubscriber::kOpening) << "Close leaves the state";
    gScrn.Init();
}

// ---- The listener stack ---------------------------------------------------------------------------------

struct Listener : ZifControllerListener {
    explicit Listener(int32_t p) { mPriority = p; }
    int32_t HandleInput(int32_t) override { return 0; }
};

// c is pushed last but sinks below b, whose priority is 5, and stays above a, its equal. The order
// is therefore a, c, b, and Top is b.
TEST(ListenerStack, PushSinksByPriorityAndLeaveCompacts) {
    Listener a(1), b(5), c(1);
    EXPECT_EQ(a.mStackIndex, -1);
    EXPECT_TRUE(a.IsInputDisabled());
    a.ControllerListen();
    b.ControllerListen();
    c.ControllerListen();
    auto* const* stack = ZifControllerListener::sZifControllerListenerStack;
    EXPECT_EQ(stack[0], &a);
    EXPECT_EQ(stack[1], &c);
    EXPECT_EQ(stack[2], &b);
    EXPECT_EQ(ZifControllerListener::Top(), &b);
    EXPECT_EQ(c.mStackIndex, 1);
    EXPECT_EQ(b.mStackIndex, 2);
    c.ControllerListen();  // on the stack already
    c.ControllerRelease();
    // Leaving closes the gap: b moves from 2 to 1, its own index follows and the freed place is
    // nulled. The active index is that of the top, 1 for two listeners.
    EXPECT_EQ(stack[1], &b);
    EXPECT_EQ(b.mStackIndex, 1);
    EXPECT_EQ(stack[2], nullptr);
    EXPECT_EQ(ZifControllerListener::sActiveControllerListener, 1);
    c.ControllerRelease();  // not on it: ignored
    a.ControllerRelease();
    b.ControllerRelease();
    EXPECT_EQ(ZifControllerListener::Top(), nullptr);
}

// Fifteen places take the indices 0 to 14. With equal priorities nobody sinks, so the sixteenth
// listener is the one refused and keeps -1.
TEST(ListenerStack, ASixteenthPushIsRefused) {
    std::vector<std::unique_ptr<Listener>> all;
    for (int i = 0; i < 16; ++i) all.push_back(std::make_unique<Listener>(1));
    DiagCapture diag;
    for (auto& l : all) l->ControllerListen();
    EXPECT_EQ(all[14]->mStackIndex, 14);
    EXPECT_EQ(all[15]->mStackIndex, -1);
    EXPECT_TRUE(diag.contains("refused"));
    all.clear();  // a destroyed listener leaves the stack
    EXPECT_EQ(ZifControllerListener::Top(), nullptr);
}

TEST(ListenerStack, GlobalDisableCountsAndTheSliderTurnsMotionIntoPresses) {
    // Compared with the count found at the start, which need not be 0; two disables and two
    // enables leave it as it was.
    const int32_t before = ZifControllerListener::sGlobalDisableRefCount;
    ZifControllerListener::DisableAllInputs();
    ZifControllerListener::DisableAllInputs();
    ZifControllerListener::EnableAllInputs();
    EXPECT_EQ(ZifControllerListener::sGlobalDisableRefCount, before + 1);
    ZifControllerListener::EnableAllInputs();

    struct Slider : Listener {
        Slider() : Listener(1) {}
        int32_t HandleInput(int32_t b) override {
            presses.push_back(b);
            return 0;
        }
        std::vector<int32_t> presses;
    } s;
    // The step is kept along with the anchor, 100 and 10 here: the 99 of the next call would allow
    // no press at 135. That call moves the anchor to 135, so 130 lies within the step and presses
    // nothing, while 100 lies 25 beyond 125.
    s.StandardSliderAdjustment(100.7f, 3, 10);  // records the anchor only
    s.StandardSliderAdjustment(135, 3, 99);     // 25 past anchor + step: three RIGHT presses
    EXPECT_EQ(s.presses, (std::vector<int32_t>{2, 2, 2}));
    s.presses.clear();
    s.StandardSliderAdjustment(130, 3, 10);
    EXPECT_TRUE(s.presses.empty());
    s.StandardSliderAdjustment(100, 3, 10);     // 25 past anchor - step: three LEFT presses
    EXPECT_EQ(s.presses, (std::vector<int32_t>{1, 1, 1}));
}

}  // namespace
