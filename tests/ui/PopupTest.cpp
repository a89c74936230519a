// The popups on the front end's root movie, answered by scripted controllers: the message popup opened by a
// movie (answer on the movie's own path, the two-frame stall), the timed, caddie-tip and proofing forms,
// the error popup's controller cases (R2, the attachment request, the front end's put-back) and the
// popup menu.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "career/UserInfo.h"
#include "core/GLOBALS.h"
#include "core/HomeButton.h"
#include "core/Input.h"
#include "core/Locale.h"
#include "core/Timer.h"
#include "game/GOentry.h"
#include "game/GameFlowNeighbours.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "game/GamePlayerManager.h"
#include "graphics/LLDisp_Gc.h"
#include "hud/GUI.h"
#include "hud/UIHud.h"
#include "platform/host/Clock.h"
#include "platform/host/InputScript.h"
#include "platform/wpad/WPAD.h"
#include "shot/CustomSwingFE.h"
#include "tests/gamecore/GameCoreFixture.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/ProfileSetup.h"
#include "tests/uiruntime/ZifMovieFixture.h"
#include "tools/writers/TextWriter.h"
#include "tools/writers/ZfxCompiler.h"
#include "hud/UIShotSelect.h"
#include "ui/UIErrorPopup.h"
#include "ui/LoadingScreen.h"
#include "ui/UIPopupDef.h"
#include "ui/UIPopupMenuVert.h"
#include "ui/UI_ComponentManager.h"
#include "ui/ZifControllerListener.h"
#include "uiruntime/ZIF.h"
#include "uiruntime/ZifAPI.h"

namespace {

// Reads the whole file into a string. A file that can't be opened gives an empty string instead of
// an error, so the callers notice it later: a missing movie source fails the emptiness check in
// SetUp, and a missing language file leaves its keys untranslated.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A language's strings as the disc has them (data/strings), plus the test's own.
std::vector<text::StringEntry> DiscStrings(const char* file, std::vector<text::StringEntry> extra = {}) {
    std::istringstream in(ReadFile(std::string(KORVO_SOURCE_DIR) + "/data/strings/" + file));
    std::string line;
    while (std::getline(in, line)) {
        // Blank lines and lines starting with '#' carry no entry. The next check also drops a line
        // without a tab.
        if (line.empty() || line[0] == '#') continue;
        // The first tab splits key from text, so any later tab stays in the text.
        // "UI_A<tab>x<tab>y" gives key "UI_A" and text "x<tab>y".
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        // The file's entries go behind the ones the caller passed in, in the same vector.
        extra.push_back({line.substr(0, tab), line.substr(tab + 1)});
    }
    return extra;
}

// Builds a string table in memory and hands it to the locale code as a loaded chunk. The assertion
// leaves just this helper when the build fails; the calling test or SetUp runs on, with the
// failure recorded.
void InstallStrings(const std::vector<text::StringEntry>& entries) {
    std::vector<uint8_t> table;
    std::string error;
    ASSERT_TRUE(text::BuildStringTable(entries, &table, &error)) << error;
    // The table has to be handed over before the language's strings are set from it.
    Locale_vStringTableCallback(MakeChunk(text::StringTableChunkId(0), table));
    Locale_vSetLanguageStrings();
}

// The front end's root movie with the asking movie's two functions in its root: "GetMessageId" names the
// text's key and "OnClose" traces the answer.
std::string FrontEndRootWithAsker() {
    std::string s = ReadFile(std::string(KORVO_SOURCE_DIR) + "/data/ui/fe_root.zfx");
    // Takes the last "stop" with this exact indentation as the place for the two functions. If the
    // movie source no longer has such a line, the result is empty and SetUp stops there.
    const size_t at = s.rfind("      stop\n");
    if (at == std::string::npos) return "";
    s.insert(at,
             "      function GetMessageId\n        push \"UI_TestPopup\"\n        return\n      end\n"
             "      function OnClose r\n        push \"OnClose \"\n        push \"r\"\n        getvariable\n"
             "        add2\n        trace\n      end\n");
    return s;
}

// Records each answer in the order it comes. The tests compare the values and also their number,
// which shows a second onClose that a single stored value would hide.
struct Answer : UIResponseHandler {
    void onClose(void* result) override { values.push_back(UIResponseValueOf(result)); }
    std::vector<int32_t> values;
};

// Both are bits of mState. The tests mask with them when they ask whether a popup is still open,
// and compare for equality when the state must be exactly that one.
constexpr uint32_t kClosed = ZifScreenSubscriber::kClosed;
constexpr uint32_t kOpen = ZifScreenSubscriber::kOpen;

// Fixture for the popup tests. SetUp puts the shared globals in a known state and loads the root
// movie; a test then calls Start, opens a popup and steps time with Frame or FramesUntil. Press
// just queues samples in the script, so nothing happens to a popup until the next Frame delivers
// them. Results are read back from the movie with Text and Number, from the popup objects, and
// from the collected traces.
class Popups : public ZifMovieTest {
protected:
    void SetUp() override {
        ZifMovieTest::SetUp();
        OpenProfilesOnce();
        ResetProfile(0);
        // Time moves by whole fields under the test's control. At 50 fields per second a field is
        // 20 ms, which is the step Frame passes to the UI update, so the two rates must change
        // together.
        Clock_SetMode(ClockMode::Virtual);
        Clock_SetFieldRate(50);
        WPADHostReset();
        InputSource_Set(nullptr);
        gHomeButton = HomeButtonState{};
        gHomeButton.disabled = 1;
        gHomeButtonPressedThisFrame = -1;
        gg.pauseWord = 0;
        gg.demo = 0;
        GameMgr()->SetGameModeForTest(nullptr);
        GameMgr()->GetGameData()->currentGolfer = 0;
        GamePlayerMgr()->mNumPlayers = 1;
        gg.numberOfPlayers = 1;
        // Player p starts on controller p with swing style 0. Tests that need another mapping or
        // style change it after this point.
        for (int p = 0; p < 4; ++p) {
            gg.controller[p] = p;
            GetGamePlayer(p)->shot.controller = p;
            GLOBALS_SetSwingStyleOfPlayer(0, p);
        }
        gUIShotSelect.mState = ZifScreenSubscriber::kClosed;
        GUI_ResetRemovedControllers();
        gg.pauseWord = 0;
        GUI_GamePaused = 0;
        caddieTipUp = 0;
        gIsReactiveKorvoProofingMessageUp = 0;
        GO_LeaveLoopRequest() = 0;
        // The popups are global objects that outlive the fixture, so a handler, mode or flag left
        // by an earlier test would show up in the next one.
        gUIPopup.mHandler = nullptr;
        gUIPopup.mMode = UIPopupDef::kModeNormal;
        gUIErrorPopup.mShowing = false;
        gUIErrorPopup.mAttachmentPopup = false;
        TI_vInitModule();
        TI_vStartCounter(0);
        // Besides the English texts this adds "UI_TestPopup", the key that the inserted
        // GetMessageId returns and several tests pass directly.
        InstallStrings(DiscStrings("en.txt", {{"UI_TestPopup", "Ready to tee off?"}}));

        const std::string text = FrontEndRootWithAsker();
        ASSERT_FALSE(text.empty());
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(zfxw::CompileMovie(text, "fe_root.zfx", bytes, error)) << error;
        ASSERT_GE(Load(Keep(bytes)), 0);
        // The trace hook goes in after the load, and the list is emptied after the first update,
        // so a test sees just what its own steps trace.
        gZifFuncs.debugPrint = &Trace;
        ZifUpdate(20);
        traces.clear();
        ZifControllerListener::ClearStack();
        ZifControllerListener::ResetInputState();
        // Field numbers in the script are absolute. Taking the count last makes F(1) the field of
        // the test's first Frame.
        base = Clock_RetraceCount();
    }
    void TearDown() override {
        // The listener stack, cursor and input state are global too, and are cleared here while
        // the movie is still loaded.
        ZifControllerListener::ClearStack();
        ZifControllerListener::ForceActiveCursor(false, 0);
        ZifControllerListener::ResetInputState();
        Clock_Step(OSSecondsToTicks(2));
        WPADHostReset();
        InputSource_Set(nullptr);
        gHomeButton = HomeButtonState{};
        gHomeButtonPressedThisFrame = -1;
        gUIErrorPopup.mShowing = false;
        GUI_GamePaused = 0;
        FE_CrAS_InTestSwing = 0;
        GamePlayerMgr()->mNumPlayers = 0;
        gg.numberOfPlayers = 0;
        gg.pauseWord = 0;
        Locale_Reset();
        ZifMovieTest::TearDown();
    }
    // Turns a frame number of this test into the clock's field number. This holds as long as time
    // advances through Frame, which waits for one retrace and counts one frame.
    uint32_t F(uint32_t k) const { return base + k; }
    // Makes the script the input source and then initialises the input module. Tests that send no
    // input or run no frames can leave it out.
    void Start() {
        InputSource_Set(&script);
        Input_iInitModule();
        ZifControllerListener::ResetInputState();
    }
    // One frame as the main loop runs it: the next field, the controllers, then the UI.
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            // The order matters: the clock reaches the new field first, the input is read for that
            // field, and the UI then sees it in the same frame. A sample queued for F(frame + 1)
            // therefore acts within the next Frame call.
            Clock_WaitForRetrace();
            ++gDisplayFrameCounter;
            ++frame;
            Input_vUpdate();
            ZIF_vUpdate(20);
        }
    }
    // Frames until the screen's state has a bit of `bits` (at most `limit`); the frames it took.
    int FramesUntil(ZifScreenSubscriber& s, uint32_t bits, int limit = 400) {
        // Runs a frame before it looks, so a screen that already has the bit still costs one frame
        // and returns 1. After the limit it returns -1, which is why callers assert a result above
        // 0.
        for (int i = 1; i <= limit; ++i) {
            Frame();
            if ((s.mState & bits) != 0) return i;
        }
        return -1;
    }
    // A press of `buttons` on a controller now and its release two frames later.
    void Press(int channel, uint32_t buttons) {
        // Queued from frame 10, the button goes down at F(11) and up at F(13). Frame(2) thus
        // covers the press but not the release; a test that presses again needs at least one more
        // frame in between.
        script.Sample(F(frame + 1), channel, Buttons(buttons));
        script.Sample(F(frame + 3), channel, Buttons(0));
    }
    static InputState Buttons(uint32_t b) {
        InputState s;
        s.buttons = b;
        return s;
    }
    static std::string Text(const char* path) {
        // Looks the path up from the root of level 0. The value is held while it is read, and its
        // text is copied into a string before the release, so the result depends on neither the
        // value nor the local buffer.
        ZifValue* v = ZifActionInterpreter::getVariable(ZifFindLevelInstance(0), nullptr, path, true, true);
        ZifHold(v);
        char buffer[256];
        const std::string s = v->toString(buffer, sizeof buffer);
        ZifRelease(v);
        return s;
    }
    static int32_t Number(const char* path) {
        // Starts at -1 so that a path for which nothing is written differs from both 0 and 1, the
        // values the visibility checks expect.
        int32_t v = -1;
        ZifGetInternalVariable(path, &v);
        return v;
    }
    // Static because the runtime takes a plain function pointer, which is also why the list it
    // fills is static.
    static void Trace(const char* format, ...) {
        va_list args;
        va_start(args, format);
        // Longer output is cut to 255 characters.
        char line[256];
        std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        std::string s(line);
        while (!s.empty() && s.back() == '\n') s.pop_back();
        // Keeps the lines that start with "ZifTrace: " and strips those ten characters, so
        // "ZifTrace: OnClose 1" is stored as "OnClose 1". Other debug output is dropped.
        if (s.rfind("ZifTrace: ", 0) == 0) traces.push_back(s.substr(10));
    }
    // Shared by all tests of the fixture and emptied in SetUp.
    static inline std::vector<std::string> traces;
    uint32_t base = 0;
    uint32_t frame = 0;
    InputScript script;
};

// ---- The message popup --------------------------------------------------------------------------------

TEST_F(Popups, AMovieOpensTheNormalPopupAfterTheStallAndCrossAnswersOnTheMoviesPath) {
    Start();
    // The movie asks by command and passes its own path. The popup fetches the text's key from
    // that path and later sends the answer back to it, so no C++ handler takes part.
    zifCommand("popu_Show", "_root");
    EXPECT_EQ(gUIPopup.mMessage.c_str(), std::string("Ready to tee off?")) << "the movie's key, localised";
    EXPECT_STREQ(gUIPopup.mKindName, POPUP_Normal);
    EXPECT_STREQ(gUIPopup.mFlashHandler.mTarget, "_root");
    // The first stall ends in the second frame (the screen starts opening), the second in the third
    // frame, where the open steps ask the movie to show the clip.
    Frame();
    EXPECT_EQ(gUIPopup.mState, kClosed);
    Frame();
    EXPECT_EQ(gUIPopup.mState, ZifScreenSubscriber::kOpening);
    EXPECT_EQ(Number("popu._visible"), 0) << "the second request waits for its own stall";
    Frame();
    EXPECT_EQ(Number("popu._visible"), 1);
    ASSERT_GT(FramesUntil(gUIPopup, kOpen), 0);
    EXPECT_EQ(Text("popu.t"), "Ready to tee off?");
    EXPECT_EQ(Number("popu.lNormal._visible"), 1);
    EXPECT_EQ(Number("popu.lTimed._visible"), 0);
    EXPECT_EQ(Number("popu.snt._visible"), 0);

    Press(0, WPAD_BUTTON_A);
    Frame(2);
    // The answer 1 went to OnClose in the root, which joined it to its own text and traced it.
    EXPECT_EQ(traces, std::vector<std::string>{"OnClose 1"});
    EXPECT_EQ(gUIPopup.mHandler, nullptr);
    ASSERT_GT(FramesUntil(gUIPopup, kClosed), 0);
    EXPECT_EQ(Number("popu._visible"), 0);
    EXPECT_EQ(traces.size(), 1u) << "answered once";
}

TEST_F(Popups, TheMoviesPathKeepsItsTerminatorInTheTargetField) {
    struct Case {
        size_t length;
        bool cut;
    };
    for (const Case c : {Case{62, false}, Case{63, false}, Case{64, true}, Case{90, true}}) {
        // "_root." has six characters, so the whole path is exactly c.length long. With 63 it is
        // kept whole; with 64 it loses its last character and the cut is reported.
        const std::string path = "_root." + std::string(c.length - 6, 'p');
        // A new capture for each case, so a message from an earlier case can't satisfy the check.
        DiagCapture diag;
        gUIPopup.FSCommand("Show", path.c_str());
        EXPECT_EQ(std::string(gUIPopup.mFlashHandler.mTarget), path.substr(0, 63)) << c.length;
        EXPECT_EQ(diag.contains("cut to 63"), c.cut) << c.length;
        // No frames run in this test, so the queued opening steps are dropped here instead of
        // reaching the next case.
        gUIPopup.mSequence.ClearSequence();
    }
}

TEST_F(Popups, ATimedPopupClosesByItselfAfterItsSeconds) {
    Start();
    Answer answer;
    gUIPopup.ShowTimedPopup(&answer, "UI_TestPopup", 3);
    const int opened = FramesUntil(gUIPopup, kOpen);
    ASSERT_GT(opened, 0);
    EXPECT_EQ(Number("popu.lTimed._visible"), 1);
    EXPECT_EQ(Number("popu.lNormal._visible"), 0);
    // Three seconds are 150 fields at 50 Hz from the count-down's first call.
    Frame(148);
    EXPECT_NE(gUIPopup.mState & kOpen, 0u);
    EXPECT_TRUE(answer.values.empty());
    Frame(2);
    EXPECT_EQ(answer.values, std::vector<int32_t>{1});
    EXPECT_NE(gUIPopup.mState & ZifScreenSubscriber::kClosing, 0u);
    ASSERT_GT(FramesUntil(gUIPopup, kClosed), 0);
    // 200 fields are four seconds, longer than the whole count-down, so a repeated answer would
    // have shown by now.
    Frame(200);
    EXPECT_EQ(answer.values.size(), 1u);
}

TEST_F(Popups, APressClosesATimedPopupAtOnceAndAnswersOnlyOnce) {
    Start();
    Answer answer;
    gUIPopup.ShowTimedPopup(&answer, "UI_TestPopup", 3);
    ASSERT_GT(FramesUntil(gUIPopup, kOpen), 0);
    // 20 fields are 0.4 of the 3 seconds, so the close that follows comes from the press and not
    // from the count-down.
    Frame(20);
    Press(0, WPAD_BUTTON_2);  // any button
    Frame(1);
    EXPECT_EQ(answer.values, std::vector<int32_t>{1});
    EXPECT_EQ(gUIPopup.mSeconds, 0);
    // The short limit of ten frames checks that the popup doesn't wait for the remaining seconds.
    ASSERT_GT(FramesUntil(gUIPopup, kClosed, 10), 0);
    Frame(200);
    EXPECT_EQ(answer.values.size(), 1u) << "the count-down ends without a second answer";
    EXPECT_EQ(gUIPopup.mState, kClosed);
}

TEST_F(Popups, ACaddieTipAnswersOnlyTheCurrentGolfersController) {
    Start();
    // With two players, controller 1 belongs to a player of the round, yet the tip must still
    // answer to the current golfer alone.
    GamePlayerMgr()->mNumPlayers = 2;
    GameMgr()->GetGameData()->currentGolfer = 0;
    // The test sets the state of a tip over a paused round by hand and calls Show directly, so the
    // checks below can see each of these values being cleared.
    caddieTipUp = 1;
    GUI_GamePaused = 1;
    gg.pauseWord = 1;
    // Cleared first, so that finding it set later proves the press did it.
    GetUserInfo(0)->SetUserFlag(USERFLAG_NO_CADDIE_TIPS, 0);
    gUIPopup.mMessage.Set("Aim left of the bunker.");
    gUIPopup.mKindName = POPUP_Caddy;
    gUIPopup.mMode = UIPopupDef::kModeCaddy;
    gUIPopup.mShowNextTime = 1;
    gUIPopup.Show();
    ASSERT_GT(FramesUntil(gUIPopup, kOpen), 0);
    EXPECT_EQ(Number("popu.lCaddieTip._visible"), 1);
    EXPECT_EQ(Number("popu.snt._visible"), 1) << "the offer to switch the tips off";
    EXPECT_EQ(Text("popu.snt.t"), "Switch caddie tips off");

    // Controller 1 is not the golfer's: swallowed.
    Press(1, WPAD_BUTTON_A);
    // Six frames also cover the release, so the next press starts from a released button.
    Frame(6);
    EXPECT_NE(gUIPopup.mState & kOpen, 0u);
    EXPECT_EQ(caddieTipUp, 1);
    // TRIANGLE on the golfer's controller switches the tips off, closes the tip and resumes the round.
    Press(0, WPAD_BUTTON_MINUS);
    Frame(2);
    EXPECT_TRUE(GetUserInfo(0)->GetUserFlag(USERFLAG_NO_CADDIE_TIPS));
    EXPECT_EQ(caddieTipUp, 0);
    EXPECT_EQ(gg.pauseWord, 0) << "the pause menu closed";
    ASSERT_GT(FramesUntil(gUIPopup, kClosed), 0);
}

TEST_F(Popups, TheProofingFormIgnoresTriangleAndClosesOnCross) {
    Start();
    gIsReactiveKorvoProofingMessageUp = 1;
    Answer answer;
    gUIPopup.ShowReactiveKorvoProofingPopup(&answer, "Watch the slope: it breaks right.");
    EXPECT_STREQ(gUIPopup.mMessage.c_str(), "Watch the slope: it breaks right.")
        << "no key: shown as it stands";
    ASSERT_GT(FramesUntil(gUIPopup, kOpen), 0);
    EXPECT_EQ(Number("popu.lKorvoProofing._visible"), 1);
    // The same button that switches the tips off in the caddie form; here it must neither close
    // the popup nor send an answer.
    Press(0, WPAD_BUTTON_MINUS);
    Frame(6);
    EXPECT_NE(gUIPopup.mState & kOpen, 0u);
    EXPECT_TRUE(answer.values.empty());
    Press(0, WPAD_BUTTON_A);
    Frame(2);
    EXPECT_EQ(answer.values, std::vector<int32_t>{1});
    EXPECT_EQ(gIsReactiveKorvoProofingMessageUp, 0);
    ASSERT_GT(FramesUntil(gUIPopup, kClosed), 0);
}

// ---- The error popup ----------------------------------------------------------------------------------

TEST_F(Popups, R2FromAnotherControllerQuitsTheRoundOnlyWithTwoControllersAndNoAttachmentRequest) {
    struct Case {
        int players;         // players 0.. on controllers 0..
        int channel;         // who presses R2
        uint8_t attachment;  // the popup asks for the attachment
        uint32_t choosing;   // the shot-select screen is open with these choosing controllers (bits: 0b10 only)
        bool quits;
    };
    const Case cases[] = {
        {1, 1, 0, 0, false},                          // one controller in use
        {2, 1, 0, 0, true},     {2, 0, 0, 0, false},  // the golfer's own controller
        {2, 1, 1, 0, false},                          // waiting for the attachment
        {2, 1, 0, 0b10, false},  // shot select: a choosing player's controller counts as the golfer's
        {2, 2, 0, 0b10, true},   // shot select: anyone else quits
    };
    // Connected in the script before Start, so controllers 1 and 2 are there from the first field
    // and can press.
    script.Connect(F(1), 1);
    script.Connect(F(1), 2);
    Start();
    Frame(2);
    gg.mode = 6;
    for (const Case& c : cases) {
        gg.pauseWord = 2;  // paused for the pulled controller (a quit before ends the pause)
        GamePlayerMgr()->mNumPlayers = c.players;
        gg.numberOfPlayers = c.players;
        // Shot select open for golfer 0: players 2 and 3 choose, here on controllers 1 and none.
        gUIShotSelect.mState = c.choosing != 0 ? ZifScreenSubscriber::kOpen : ZifScreenSubscriber::kClosed;
        // With shot select open, player 2 gets controller 1 and player 3 gets 9, a number no case
        // presses. The choosing set is then bit 1 alone: R2 on controller 1 is ignored, while
        // controller 2 quits. The other cases restore the usual mapping.
        gg.controller[2] = c.choosing != 0 ? 1 : 2;
        gg.controller[3] = c.choosing != 0 ? 9 : 3;
        // A quit in an earlier case turns the loading picture on, so it is switched off before
        // each case.
        gLoadingSCreen.visible = false;
        gUIErrorPopup.ShowControllerPullPopup(nullptr, "UI_CntrlPl-Wiimotenum", 0, c.attachment);
        ASSERT_GT(FramesUntil(gUIErrorPopup, kOpen), 0);
        Press(c.channel, WPAD_BUTTON_1);
        Frame(4);
        // A quit leaves the game: its loading picture shows (the exit fade follows from the round's movie).
        EXPECT_EQ(UI_ComponentManager::LoadingScreenIsVisible(), c.quits)
            << c.players << " " << c.channel << " " << int(c.attachment) << " " << c.choosing;
        // Cases that don't quit leave the popup up. It is closed by hand, and fully, so the next
        // case starts from a closed one.
        gUIErrorPopup.HideControllerPullPopup();
        ASSERT_GT(FramesUntil(gUIErrorPopup, kClosed), 0);
    }
}

TEST_F(Popups, TheGolfersControllerWithoutTheAttachmentItsSwingNeedsTurnsThePopupIntoTheRequest) {
    Start();
    gg.mode = 6;
    gg.pauseWord = 2;
    GamePlayerMgr()->mNumPlayers = 1;
    // Style 3 needs the attachment, unlike the style 0 that SetUp gave, and the scripted
    // controller starts without one.
    GLOBALS_SetSwingStyleOfPlayer(3, 0);
    controllerRemoved[0] = 1;
    gUIErrorPopup.ShowControllerPullPopup(nullptr, "UI_CntrlPl-Wiimotenum", 0, 0);
    // Controller index 0 is shown to the player as number 1.
    EXPECT_EQ(std::string(gUIErrorPopup.mMessage.c_str()).rfind("Controller 1 was disconnected.", 0), 0u);
    EXPECT_TRUE(gUIErrorPopup.mShowing);
    ASSERT_GT(FramesUntil(gUIErrorPopup, kOpen), 0);
    EXPECT_EQ(Text("popE.t"), gUIErrorPopup.mMessage.c_str());

    // Back without the attachment: the popup stays and asks for it, and the movie redraws the text.
    Press(0, WPAD_BUTTON_A);
    Frame(2);
    EXPECT_TRUE(gUIErrorPopup.mAttachmentPopup);
    EXPECT_EQ(std::string(gUIErrorPopup.mMessage.c_str()).rfind("Controller 1 needs its attachment", 0), 0u);
    EXPECT_EQ(Text("popE.t"), gUIErrorPopup.mMessage.c_str());
    EXPECT_EQ(controllerRemoved[0], 1) << "not put back yet";
    EXPECT_NE(gUIErrorPopup.mState & kOpen, 0u);

    // With the attachment a press puts the controller back and the popup closes.
    script.Attach(F(frame + 1), 0, WPAD_DEV_NUNCHUK);
    // Lets the attachment arrive before the press is queued. These two frames also deliver the
    // release of the first press: it was queued for its third frame and two had run.
    Frame(2);
    Press(0, WPAD_BUTTON_A);
    Frame(2);
    EXPECT_EQ(controllerRemoved[0], 0);
    EXPECT_EQ(gg.pauseWord, 0) << "the round resumes";
    EXPECT_FALSE(gUIErrorPopup.mShowing);
    ASSERT_GT(FramesUntil(gUIErrorPopup, kClosed), 0);
}

TEST_F(Popups, AnyPressInTheFrontEndPutsEveryRemovedControllerBack) {
    Start();
    // Controllers 1 and 3 are out and the popup names controller 1, but the press comes from
    // controller 0. It must put both back, whichever one the popup was opened for.
    controllerRemoved[1] = 1;
    controllerRemoved[3] = 1;
    gUIErrorPopup.ShowControllerPullPopup(nullptr, "UI_CntrlPl-Wii", 1, 0);
    ASSERT_GT(FramesUntil(gUIErrorPopup, kOpen), 0);
    Press(0, WPAD_BUTTON_PLUS);
    Frame(2);
    EXPECT_EQ(controllerRemoved[1], 0);
    EXPECT_EQ(controllerRemoved[3], 0);
    ASSERT_GT(FramesUntil(gUIErrorPopup, kClosed), 0);
    EXPECT_EQ(Number("popE._visible"), 0);
}

// Every language has the controller texts, and the controller's number replaces "<#>".
TEST_F(Popups, TheControllerTextsNameTheControllerInEveryLanguage) {
    for (const char* file : {"en.txt", "fr.txt", "de.txt", "es.txt"}) {
        InstallStrings(DiscStrings(file));
        // Index 2 appears as "3" in the texts that carry a number.
        gUIErrorPopup.mController = 2;
        for (const char* key :
             {"UI_CntrlPl-Wiimotenum", "UI_CntrlPlnunchuck", "UI_CntrlPl-WiimoteSingle", "UI_CntrlPl-Wii"}) {
            gUIErrorPopup.UpdatePopupText(key);
            const std::string text = gUIErrorPopup.mMessage.c_str();
            // A key without an entry comes back as the key itself, so equal strings mean that this
            // language lacks the text.
            EXPECT_NE(text, key) << file << " has no " << key;
            EXPECT_EQ(text.find("<#>"), std::string::npos) << file << " " << key;
            // Two of the four texts name the controller. The check works both ways: those must
            // contain a 3 and the other two must not.
            const bool numbered =
                std::strcmp(key, "UI_CntrlPl-Wiimotenum") == 0 || std::strcmp(key, "UI_CntrlPlnunchuck") == 0;
            EXPECT_EQ(text.find('3') != std::string::npos, numbered) << file << " " << key << ": " << text;
        }
    }
    const std::string before = gUIErrorPopup.mMessage.c_str();
    gUIErrorPopup.UpdatePopupText(nullptr);
    EXPECT_EQ(before, gUIErrorPopup.mMessage.c_str()) << "no key, no change";
}

// ---- The popup menu -----------------------------------------------------------------------------------

TEST_F(Popups, ThePopupMenuShowsItsPromptOverFourRowsAndAnswersTheChoice) {
    Start();
    const UIMenuItemBaseSrc items[] = {{"Slot 1"}, {"Slot 2"}, {"Slot 3"},
                                       {"Slot 4"}, {"Slot 5"}, {"Slot 6"}};
    Answer answer;
    gUIPopupMenuVert.mPrompt = "Pick a course slot";
    // Six items for four visible rows, so the list is longer than what the movie shows at once.
    ASSERT_TRUE(gUIPopupMenuVert.PushLevel(&answer, items, 6, false));
    ASSERT_GT(FramesUntil(gUIPopupMenuVert, kOpen), 0);
    EXPECT_EQ(Number("ipumv._visible"), 1);
    EXPECT_EQ(Text("ipumv.prompt"), "Pick a course slot");
    EXPECT_EQ(Text("ipumv.menu.m0.t"), "Slot 1");
    EXPECT_EQ(Text("ipumv.menu.m3.t"), "Slot 4");
    EXPECT_EQ(gUIPopupMenuVert.mVisibleRows, 4);
    EXPECT_EQ(Number("ipumv.menu.m0.lit"), 1);
    Press(0, WPAD_BUTTON_DOWN);
    // Four frames take in both the press and the release of DOWN before the confirming press is
    // queued.
    Frame(4);
    Press(0, WPAD_BUTTON_A);
    Frame(2);
    // The answer is the item's index counted from 0: one step down from "Slot 1" chooses "Slot 2",
    // which is 1.
    EXPECT_EQ(answer.values, std::vector<int32_t>{1});
}

}  // namespace
