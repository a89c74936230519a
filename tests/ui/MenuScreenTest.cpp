// Menu screens against a compiled movie: menus that the movie opens and answers ("GetElemCount",
// "GetElem", "OnClose"), the vertical menu's buttons, levels and remembered selections, the toggle
// menu's values, drags and save, and the circular menu's levels, save on back and focus.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "createplayer/CrAPDB.h"
#include "createplayer/CrAPLocks.h"
#include "createplayer/FEManager.h"
#include "createplayer/FETextureMgr.h"
#include "createplayer/LogoDesign.h"
#include "frontend/UICalendar.h"
#include "hud/GUI.h"
#include "savegame/AutoSaveInfo.h"
#include "createplayer/FEStream.h"
#include "core/GLOBALS.h"
#include "core/HomeButton.h"
#include "core/Input.h"
#include "game/GameManager.h"
#include "graphics/LLDisp_Gc.h"
#include "platform/host/Clock.h"
#include "platform/host/InputScript.h"
#include "platform/host/InputSource.h"
#include "platform/os/OS.h"
#include "platform/wpad/WPAD.h"
#include "frontend/UICursor.h"
#include "career/PasswordManager.h"
#include "savegame/SavedGameTask.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/GaudLog.h"
#include "tests/ui/MenuMovie.h"
#include "frontend/FrontEndMovie.h"
#include "frontend/UIMainMenu.h"
#include "ui/UIHelpers.h"
#include "ui/UIMenuCirc.h"
#include "ui/LoadingScreen.h"
#include "ui/UIMenuVert.h"
#include "ui/UIVirtualKeyboard.h"
#include "uiruntime/ZIF.h"
#include "uiruntime/ZifAPI.h"

namespace {

// A save-action record for the menus' saves while the test runs (the UI module's own block is not made
// by these tests); the machine is idle again at the end.
struct SaveRecordForTest {
    // The global manager pointer aims at this member while the object lives, so declare the object
    // before anything that can start a save and let it go out of scope last.
    MemCardMgr record;
    MemCardMgr* before = gMemCardMgr;
    SaveRecordForTest() {
        MemCardMgr_Reset(&record, "test");
        gMemCardMgr = &record;
    }
    ~SaveRecordForTest() {
        // The machine goes idle before the old record comes back, so no task stays active while
        // the record it was started with is destroyed.
        SavedGameTask::ResetMachine();
        gMemCardMgr = before;
    }
};

// Ends the running save action with a completion value, as the save-game machine does when it finishes.
void FinishSaveAction(int32_t value) {
    // The callback is copied out first, so it can still be called whatever the reset does to the
    // record. It then runs with the machine already idle, which leaves it free to close a menu or
    // start another save.
    void (*done)(int32_t) = gMemCardMgr->m_pfnCompletion;
    SavedGameTask::ResetMachine();
    if (done != nullptr) done(value);
}


using L = std::vector<std::string>;

// Keeps each answer twice, as the raw pointer and as the number decoded from it, because the
// toggle menu answers with the address of its item array while the vertical menu answers with an
// item index or -1. Both lists grow together.
struct Handler : UIResponseHandler {
    void onClose(void* result) override {
        raw.push_back(result);
        results.push_back(UIResponseValueOf(result));
    }
    int32_t getUIResponseHandlerOptions() override { return options; }
    std::vector<void*> raw;
    std::vector<int32_t> results;
    // Set this before the key press under test; bit 0 decides whether Start accepts or backs out.
    int32_t options = 0;
};

// Compares whole lines, so "OnClose 2" is not satisfied by "OnClose 20" or by "OnClose -1".
bool Has(const L& lines, const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); }

// Static storage keeps these rows alive for every level opened from them, which matters for items
// made on demand, where nothing is copied.
const UIMenuItemBaseSrc kThree[] = {{"UI_A"}, {"UI_B"}, {"UI_C"}};

class Menus : public MenuMovieTest {
protected:
    void SetUp() override {
        MenuMovieTest::SetUp();
        gAutoSaveInfo = {};
        // "ans" is the clip that plays the movie's side: n is its element count and p the text
        // each item starts with, so by default a menu gets four items, K0 to K3. Tests that need
        // other numbers overwrite these before opening a menu.
        ZifSetInternalVariable("ans.n", int32_t{4});
        ZifSetInternalVariable("ans.p", "K");
    }
    void TearDown() override {
        // A test can leave a save active or have pointed this at a task of its own, so the idle
        // task is put back for the next test.
        SavedGameTask::s_pActiveTask = SavedGameTask::s_pIdleTask;
        // The three menus are globals that outlive the test, and their levels can still hold
        // pointers to handlers that lived on the test's stack. Wiping every level drops those
        // pointers and the remembered selections with them.
        for (UIMenuBase* m : {static_cast<UIMenuBase*>(&gUIMenuVert), static_cast<UIMenuBase*>(&gUIMenuToggle),
                              static_cast<UIMenuBase*>(&gUIMenuCirc)})
            for (UIMenuLevel& l : m->mLevels) l = UIMenuLevel{};
        // One test sets every bit of this word; left set, it would carry over to later tests, as
        // would the two flags below.
        gUIMenuToggle.mEnableMask[1] = 0;
        gUIMenuToggle.mDeferChange = 0;
        gUIMenuCirc.mSaveOnBack = 0;
        MenuMovieTest::TearDown();
    }
    // Meaningful only for variables that answer with an integer. A read can have effects: reading
    // "mvnu_mn" moves the menu on to its next item.
    static int32_t Read(const char* name) {
        ZifExternValue v;
        zifGetExternVariable(name, &v);
        return v.i;
    }
    static std::string ReadText(const char* name) {
        ZifExternValue v;
        zifGetExternVariable(name, &v);
        // A std::string must not be built from a null pointer, so a null answer becomes visible
        // text that a failed comparison will print.
        return v.text != nullptr ? v.text : "(null)";
    }
};

// ---- Movie-opened menus ------------------------------------------------------------------------------------

TEST_F(Menus, AMovieOpensAVerticalMenuPullsItsItemsAndHearsTheChoice) {
    zifCommand("mvnu_ShowMenu", "ans");
    const L opened = Settle(gUIMenuVert);
    EXPECT_TRUE(Has(opened, "ShowBasicMenu"));
    EXPECT_TRUE(Has(opened, "OnShow")) << "the movie's handler hears the open";
    EXPECT_NE(gUIMenuVert.mState & ZifScreenSubscriber::kOpen, 0u);
    EXPECT_EQ(gUIMenuVert.mDepth, 1);
    // Item i sits at 100 + 20 * i, which puts item 2 at 140, the spot the pointer test further
    // down aims at.
    EXPECT_FLOAT_EQ(gUIMenuVert.mCursor.mTop, 100.0f);
    EXPECT_FLOAT_EQ(gUIMenuVert.mCursor.mSpacing, 20.0f);

    // The movie's pull: "mi" restarts, each "mn" read loads the next item.
    zifSetExternVariable("mvnu_mi", "1");
    L pulled;
    int reads = 0;
    // The bound of 20 ends the loop even if the menu goes on offering items. Four items take five
    // reads, the last one answering 0 to end the list.
    while (reads < 20) {
        ++reads;
        // This read has to come before the two text reads, because it is what loads the item that
        // they describe.
        if (Read("mvnu_mn") == 0) break;
        pulled.push_back(ReadText("mvnu_md") + "/" + ReadText("mvnu_ml"));
    }
    EXPECT_EQ(pulled, (L{"K0/a", "K1/ia", "K2/ia", "K3/ia"}));
    EXPECT_EQ(reads, 5);

    traces.clear();
    // Code 4 moves one item on, so two of them go from item 0 to item 2; 256 accepts and 16 backs
    // out. Accepting only reports the choice and leaves the menu open, which is why backing out
    // can be tried straight afterwards.
    gUIMenuVert.HandleInput(4);
    gUIMenuVert.HandleInput(4);
    gUIMenuVert.HandleInput(256);
    EXPECT_TRUE(Has(traces, "OnClose 2"));
    traces.clear();
    gUIMenuVert.HandleInput(16);
    EXPECT_EQ(traces, (L{"OnClose -1"}));

    traces.clear();
    // Closing is a command of its own: "PopMi" is sent at once, while the hide call and "OnHide"
    // come in the frames that follow.
    zifCommand("mvnu_Hide", "");
    EXPECT_TRUE(Has(traces, "PopMi"));
    const L closed = Settle(gUIMenuVert);
    EXPECT_TRUE(Has(closed, "HideBasicMenu"));
    EXPECT_TRUE(Has(closed, "OnHide"));
    EXPECT_EQ(gUIMenuVert.mState, ZifScreenSubscriber::kClosed | ZifScreenSubscriber::kAnyState);
    EXPECT_EQ(gUIMenuVert.mDepth, 0);
}

TEST_F(Menus, ALongTargetPathKeepsItsFirst63Characters) {
    // With 70 characters the last 7 must be dropped, leaving 63 and the terminator that the
    // std::string conversion below relies on.
    const std::string path(70, 'x');
    gUIMenuVert.FSCommand("ShowMenu", path.c_str());
    EXPECT_EQ(std::string(gUIMenuVert.mFlashHandler.mTarget), path.substr(0, 63));
}

TEST_F(Menus, TheElementCountReplyMustBeADecimalOfZeroOrMore) {
    struct Case {
        const char* reply;
        int32_t count;
        bool refused;
    };
    // "4x" shows that trailing text refuses the whole reply rather than giving 4, and 99999999999
    // is a valid decimal that does not fit in 32 bits.
    const Case cases[] = {{"12", 12, false}, {"0", 0, false}, {"-3", 0, true}, {"many", 0, true}, {"", 0, true},
                          {"4x", 0, true}, {"99999999999", 0, true}};
    // No menu is opened here, so the target clip and the item source that opening would provide
    // are set by hand.
    gUIMenuVert.mFlashHandler.SetTarget("ans");
    gUIMenuVert.mCursor.mItems = gUIMenuVert.ComputedArray();
    for (const Case& k : cases) {
        DiagCapture diag;
        ZifSetInternalVariable("ans.n", k.reply);
        // The leftover 7 proves that a refused reply writes 0; otherwise the old count would still
        // be there. Each refusal also logs exactly one line, counted afresh because the capture is
        // made per case.
        gUIMenuVert.mNbrElems = 7;
        gUIMenuVert.SetMenuItems_FromFlash();
        EXPECT_EQ(gUIMenuVert.mNbrElems, k.count) << k.reply;
        EXPECT_EQ(diag.lines().size(), k.refused ? 1u : 0u) << k.reply;
    }
}

TEST_F(Menus, AnItemTextSplitsAtItsLineBreak) {
    UiMenuItemDefaultDst item{};
    ZifSetInternalVariable("ans.p", "One<br>Two");
    UIMenu_FillDefaultItemFromFlash(&item, "ans", 0, "ia");
    EXPECT_STREQ(item.line1, "One");
    // The item's index follows the whole text, so "One<br>Two" for item 0 is split as "One" and
    // "Two0".
    EXPECT_STREQ(item.line2, "Two0");
    EXPECT_EQ(item.hasSecondLine, 1);
    EXPECT_EQ(item.value, 0);
    ZifSetInternalVariable("ans.p", "Plain");
    // The same item is filled again without being cleared, so this also checks that a one-line
    // text removes the earlier second line and its flag.
    UIMenu_FillDefaultItemFromFlash(&item, "ans", 3, "a");
    EXPECT_STREQ(item.line1, "Plain3");
    EXPECT_STREQ(item.line2, "");
    EXPECT_EQ(item.hasSecondLine, 0);
    EXPECT_STREQ(item.stateLabel, "a");
}

// A movie-opened menu driven by a scripted remote through the listener stack, as the main loop runs it.
class ScriptedMenus : public Menus {
protected:
    void SetUp() override {
        Menus::SetUp();
        // With a virtual clock, time moves only when the test asks for it, so a button scripted
        // for a given field is always seen in the same frame.
        Clock_SetMode(ClockMode::Virtual);
        Clock_SetFieldRate(50);
        WPADHostReset();
        InputSource_Set(nullptr);
        gHomeButton = HomeButtonState{};
        // The home button is switched off so that it cannot take part in input meant for the menu.
        gHomeButton.disabled = 1;
        gHomeButtonPressedThisFrame = -1;
        gg.widescreen = 0;
        gg.pauseWord = 0;
        GameMgr()->SetGameModeForTest(nullptr);
        // A listener left by an earlier test could sit above the menu and receive the remote's
        // buttons in its place.
        ZifControllerListener::ClearStack();
        // Until a test starts its remote, controller 0, pointing nowhere (no channel keeps an earlier
        // test's pointer), owns the pointer.
        Input_iInitModule();
        ZifControllerListener::ResetInputState();
        ZifControllerListener::ForceActiveCursor(true, 0);
    }
    void TearDown() override {
        ZifControllerListener::ClearStack();
        ZifControllerListener::ResetInputState();
        Clock_Step(OSSecondsToTicks(2));
        WPADHostReset();
        // The source can still point at this fixture's script when a failed ASSERT ended the test
        // early, so it is detached before the script is destroyed.
        InputSource_Set(nullptr);
        gHomeButton = HomeButtonState{};
        gHomeButtonPressedThisFrame = -1;
        Menus::TearDown();
    }
    // Presses a button for two fields, `at` fields from now, and lets it go for two.
    void Press(uint32_t at, uint32_t button) {
        InputState down;
        down.buttons = button;
        script.Sample(base + at, 0, down);
        // A sample holds until the next one, so without this empty state the button would stay
        // down. Press(2, ...) is down from field 2 and up from field 4.
        script.Sample(base + at + 2, 0, InputState{});
    }
    // Frames as the main loop runs them: the next field, the controllers, then the UI's update.
    L Run(int n) {
        L all;
        for (int i = 0; i < n; ++i) {
            Clock_WaitForRetrace();
            // No main loop runs in the test, so the frame counter it would advance is advanced
            // here.
            ++gDisplayFrameCounter;
            Input_vUpdate();
            for (const std::string& t : Frame()) all.push_back(t);
        }
        return all;
    }
    InputScript script;
    // Script samples are placed at absolute field numbers; this is the retrace count at the moment
    // the script is written, to which Press adds its offset.
    uint32_t base = 0;
};

TEST_F(ScriptedMenus, TheRemoteMovesTheHighlightAndAcceptsOrBacksOut) {
    struct Case {
        uint32_t last;
        const char* answer;
    };
    // Both passes move down twice and differ only in the last button, so the same highlighted item
    // 2 gives "OnClose 2" once and "OnClose -1" once.
    for (const Case& k : {Case{WPAD_BUTTON_A, "OnClose 2"}, Case{WPAD_BUTTON_MINUS, "OnClose -1"}}) {
        zifCommand("mvnu_ShowMenu", "ans");
        Settle(gUIMenuVert);
        // If another listener were on top, or input were still off, the script would not reach the
        // menu and the later checks would mean nothing, so the test stops here.
        ASSERT_EQ(ZifControllerListener::Top(), &gUIMenuVert);
        ASSERT_FALSE(gUIMenuVert.IsInputDisabled());
        script = InputScript{};
        // Taken before the presses, which are offset from it. They start at fields 2, 6 and 10,
        // leaving two released fields between them so that each counts as a new press, and 16
        // frames cover them all.
        base = Clock_RetraceCount();
        Press(2, WPAD_BUTTON_DOWN);
        Press(6, WPAD_BUTTON_DOWN);
        Press(10, k.last);
        InputSource_Set(&script);
        // The input module is started again after the source is set, and the listener state reset,
        // so that nothing held or pointed at earlier mixes with the script.
        Input_iInitModule();
        ZifControllerListener::ResetInputState();
        const L seen = Run(16);
        EXPECT_TRUE(Has(seen, k.answer)) << k.answer;
        EXPECT_EQ(gUIMenuVert.mCursor.mActiveIndex, 2);
        InputSource_Set(nullptr);
        zifCommand("mvnu_Hide", "");
        Settle(gUIMenuVert);
        // The second pass relies on this: opening on top of a leftover level would make a level
        // two, not a fresh menu.
        ASSERT_EQ(gUIMenuVert.mDepth, 0);
    }
}

// The pointer hovers item 2's clip (at (0, 140), aimed 27 units into it), then A accepts: hovering
// highlights the item with the move sound, and the choice is the hovered item.
TEST_F(ScriptedMenus, TheRemotesPointerHighlightsTheItemUnderItAndAAcceptsIt) {
    gUICursor.mState = 0;
    gUICursor.Init();
    zifCommand("mvnu_ShowMenu", "ans");
    Settle(gUIMenuVert);
    ASSERT_EQ(ZifControllerListener::Top(), &gUIMenuVert);
    script = InputScript{};
    base = Clock_RetraceCount();
    InputState pointing;
    pointing.pointerValidity = 2;
    // The target is the point (27, 167), that is item 2's corner (0, 140) plus 27 each way.
    // Inverting the formulas gives X = -229 / 306, about -0.75, and Y = -81 / 298, about -0.27.
    pointing.pointerX = (27.0f - 256.0f) / 306.0f;  // screen x = 256 + 306 X
    pointing.pointerY = (167.0f - 248.0f) / 298.0f;  // screen y = 248 + 298 Y
    script.Sample(base + 2, 0, pointing);
    // Copied from the pointing state so that the pointer stays on the item while A is down; a
    // state with only the button would lose the position.
    InputState press = pointing;
    press.buttons = WPAD_BUTTON_A;
    script.Sample(base + 8, 0, press);
    script.Sample(base + 10, 0, pointing);
    InputSource_Set(&script);
    Input_iInitModule();
    ZifControllerListener::ResetInputState();
    GaudLog gaud;
    // Taking the pointer shows the cursor screen; its movie answers at once.
    auto run = [&](int n) {
        L all;
        for (int i = 0; i < n; ++i) {
            zifSetExternVariable("curs_ac", "1");
            for (const std::string& t : Run(1)) all.push_back(t);
        }
        return all;
    };
    // Six frames take in the pointing sample at field 2 but stop short of the press at field 8, so
    // the highlight is checked before anything is accepted. The eight frames run later cover the
    // press and its release.
    run(6);
    EXPECT_EQ(gUIMenuVert.mCursor.mActiveIndex, 2);
    EXPECT_EQ(gaud.Count("Gaud_PlayUISound 0"), 1) << "one move, however long the pointer stays";
    EXPECT_TRUE(Has(run(8), "OnClose 2"));
    InputSource_Set(nullptr);
    zifCommand("mvnu_Hide", "");
    Settle(gUIMenuVert);
    gUICursor.Close();
}

// ---- The vertical menu opened by game code ----------------------------------------------------------------

TEST_F(Menus, StartAcceptsOrBacksOutByTheHandlersOptionBit) {
    struct Case {
        int32_t options;
        int32_t result;
        int sound1;
    };
    // With bit 0 clear, Start accepts the highlighted item and plays sound 1; with it set, Start
    // answers -1 and that sound stays silent.
    for (const Case& k : {Case{0, 1, 1}, Case{1, -1, 0}}) {
        Handler h;
        h.options = k.options;
        gUIMenuVert.ShowMenu(&h, kThree, 3, 0, kMenuAllocCopy);
        Settle(gUIMenuVert);
        ASSERT_EQ(gUIMenuVert.mCursor.Count(), 3);
        // Moving to item 1 first keeps an accepted answer distinct from a plain 0, and doing it
        // before the sound log exists keeps the move's own sound out of the count.
        gUIMenuVert.HandleInput(4);
        GaudLog gaud;
        gUIMenuVert.HandleInput(4096);
        EXPECT_EQ(h.results, (std::vector<int32_t>{k.result})) << "options " << k.options;
        EXPECT_EQ(gaud.Count("Gaud_PlayUISound 1"), k.sound1);
        // The handler dies at the end of each pass, so the level that points to it has to be
        // popped before then.
        gUIMenuVert.Hide();
        Settle(gUIMenuVert);
        ASSERT_EQ(gUIMenuVert.mDepth, 0);
    }
}

TEST_F(Menus, ItemsMadeOnDemandAnswerTheSameAsCopiedOnes) {
    Handler h;
    gUIMenuVert.ShowMenu(&h, kThree, 3, 0, kMenuAllocOnDemand);
    Settle(gUIMenuVert);
    // On demand, the cursor gets the computed-array value in place of a real array, and an item is
    // built in mItems.current when it is needed. After the choice it holds the last one built,
    // "UI_C" for index 2.
    EXPECT_EQ(gUIMenuVert.mCursor.mItems, gUIMenuVert.ComputedArray());
    EXPECT_EQ(gUIMenuVert.mItems.count, 0) << "nothing copied";
    gUIMenuVert.HandleInput(4);
    gUIMenuVert.HandleInput(4);
    gUIMenuVert.HandleInput(256);
    EXPECT_EQ(h.results, (std::vector<int32_t>{2}));
    EXPECT_STREQ(gUIMenuVert.mItems.current.line1, "UI_C");
}

TEST_F(Menus, ASelectionRemembersItselfAndMakesDeeperLevelsForget) {
    Handler h;
    gUIMenuVert.ShowMenu(&h, kThree, 3, 0, kMenuAllocCopy);
    Settle(gUIMenuVert);
    // This accept settles item 0 as the top level's remembered selection, so that the accept after
    // the loop is a true repeat.
    gUIMenuVert.SelectItemInMenu(kSelectAccept);  // item 0 is highlighted by the open
    // Levels 1 to 4 get made-up marks: repeating the same choice must keep them, while choosing
    // another item must clear them, because what was remembered below belonged to the old choice.
    for (int d = 1; d < 5; ++d) gUIMenuVert.mLevels[d] = UIMenuLevel{nullptr, nullptr, 0, 7, 3};
    gUIMenuVert.SelectItemInMenu(kSelectAccept);
    EXPECT_EQ(gUIMenuVert.mLevels[1].rememberedSelection, 7) << "the same item again keeps them";
    gUIMenuVert.mCursor.ActivateItem(2, 1);
    gUIMenuVert.SelectItemInMenu(kSelectAccept);
    EXPECT_EQ(gUIMenuVert.mLevels[0].rememberedSelection, 2);
    for (int d = 1; d < 5; ++d) {
        EXPECT_EQ(gUIMenuVert.mLevels[d].rememberedSelection, 0) << d;
        EXPECT_EQ(gUIMenuVert.mLevels[d].rememberedFirstRow, 0) << d;
    }
    // Remembering does not filter the answers: the repeated choice is reported again.
    EXPECT_EQ(h.results, (std::vector<int32_t>{0, 0, 2}));
}

TEST_F(Menus, NothingIsChosenBeforeAnActivationAndAnEmptyListAnswersBack) {
    Handler h;
    gUIMenuVert.Show();
    EXPECT_EQ(gUIMenuVert.mDepth, 0) << "a menu opens only by a pushed level";
    EXPECT_EQ(gUIMenuVert.mState, ZifScreenSubscriber::kClosed | ZifScreenSubscriber::kAnyState);
    EXPECT_FALSE(gUIMenuVert.HideMenuAssets());

    // The array is valid but its count is 0, so nothing gets highlighted when the menu opens.
    gUIMenuVert.ShowMenu(&h, kThree, 0, 0, kMenuAllocCopy);
    Settle(gUIMenuVert);
    gUIMenuVert.SelectItemInMenu(kSelectAccept);
    EXPECT_TRUE(h.results.empty()) << "nothing was highlighted";
    // While this flag is set an accept is ignored altogether. Clearing it by hand reaches the next
    // case, an accept on an empty list, which is answered with -1 like backing out.
    gUIMenuVert.mCursor.mNoActivation = 0;
    gUIMenuVert.SelectItemInMenu(kSelectAccept);
    EXPECT_EQ(h.results, (std::vector<int32_t>{-1}));
}

TEST_F(Menus, ASixthLevelIsRefused) {
    Handler h;
    // Pushes count at once, so five levels can be stacked without running frames between them.
    for (int i = 0; i < 5; ++i) gUIMenuVert.ShowMenu(&h, kThree, 3, 0, kMenuAllocCopy);
    EXPECT_EQ(gUIMenuVert.mDepth, 5);
    DiagCapture diag;
    gUIMenuVert.ShowMenu(&h, kThree, 3, 0, kMenuAllocCopy);
    // The movie's command meets the same limit as game code: each refusal logs one line and leaves
    // the depth at 5.
    gUIMenuVert.FSCommand("ShowMenu", "ans");
    EXPECT_EQ(gUIMenuVert.mDepth, 5);
    EXPECT_EQ(diag.lines(), (L{"menu mvnu: a sixth menu level is refused", "menu mvnu: a sixth menu level is refused"}));
}

// ---- The toggle menu ---------------------------------------------------------------------------------------

int32_t gApplied = -1;
// The option rows take plain function pointers with no object to carry, so the callbacks report
// through globals that SetUp resets. For gApplied, -1 means not applied yet, as option values
// start at 0.
int32_t gChanges = 0;
void ApplyOption(int32_t v) { gApplied = v; }
void ChangeOption(int32_t, int32_t) { ++gChanges; }

class Toggle : public Menus {
protected:
    void SetUp() override {
        Menus::SetUp();
        gApplied = -1;
        gChanges = 0;
    }
    // Pushes the level and then runs the opening sequence directly, so the items are loaded and
    // the first selectable row is highlighted without any frames being run.
    void Open(const UIOptionRow* rows, int32_t n) {
        gUIMenuToggle.ShowMenu(&h, rows, n, 0, kMenuAllocCopy);
        gUIMenuToggle.ShowBasicMenuSequence();
    }
    // Reads the menu's own copy, which is the one that input changes; the rows passed to Open are
    // const and keep their initial value.
    int32_t Value(int i) { return gUIMenuToggle.mItems.data[i].value; }
    // Being a member of the fixture, the handler outlives TearDown, where the levels that point to
    // it are wiped.
    Handler h;
};

// A row with count options takes the values 0 to count - 1. ApplyOption gets the value when the
// menu is accepted, and ChangeOption is called when a key tries to move it.
UIOptionRow Row(int32_t count, int32_t initial, int32_t kind) {
    return UIOptionRow{0, "UI_Opt", count, initial, kind, {}, &ApplyOption, {}, &ChangeOption};
}

TEST_F(Toggle, ValuesWrapOrStopByKind) {
    struct Case {
        int32_t kind, value, button, expected;
        const char* sound;
    };
    // Button 2 raises the value and button 1 lowers it. With three options, kind 0 wraps from 2 to
    // 0 and from 0 to 2, kind 4 stops at the top and kind 8 at the bottom. Sound 4 goes with a
    // move and sound 2 with a stop.
    const Case cases[] = {{0, 2, 2, 0, "Gaud_PlayUISound 4"}, {4, 2, 2, 2, "Gaud_PlayUISound 2"},
                          {0, 0, 1, 2, "Gaud_PlayUISound 4"}, {8, 0, 1, 0, "Gaud_PlayUISound 2"},
                          {1, 1, 2, 2, "Gaud_PlayUISound 4"}};
    for (const Case& k : cases) {
        const UIOptionRow rows[] = {Row(3, k.value, k.kind)};
        Open(rows, 1);
        // The menu is a global, so the flag is cleared to make the check below speak of this key
        // press alone.
        gUIMenuToggle.mChanged = 0;
        GaudLog gaud;
        gUIMenuToggle.HandleInput(k.button);
        EXPECT_EQ(Value(0), k.expected) << "kind " << k.kind;
        EXPECT_TRUE(gaud.Count(k.sound) == 1) << "kind " << k.kind;
        EXPECT_EQ(gUIMenuToggle.mChanged, k.expected != k.value ? 1 : 0);
        EXPECT_EQ(gChanges, 1) << "the change callback runs either way";
        gChanges = 0;
        gUIMenuToggle.Hide();
    }
}

// While a loading picture is up the toggle menu's hide only stops its input: its settings stay until the
// picture is gone.
TEST_F(Toggle, HidingWhileTheLoadingPictureIsUpOnlyStopsInput) {
    const UIOptionRow rows[] = {Row(3, 0, 0)};
    Open(rows, 1);
    // The 3 differs from the 7 that a full close puts back, so a kept value and a reset one can be
    // told apart.
    gUIMenuToggle.mVisibleRows = 3;
    const LoadingScreen saved = gLoadingSCreen;
    gLoadingSCreen.visible = true;
    gUIMenuToggle.Hide();
    EXPECT_EQ(gUIMenuToggle.mVisibleRows, 3) << "kept while loading";
    gLoadingSCreen.visible = false;
    gUIMenuToggle.Hide();
    EXPECT_EQ(gUIMenuToggle.mVisibleRows, 7) << "reset once the picture is gone";
    gLoadingSCreen = saved;
}

TEST_F(Toggle, UpAndDownSkipHeadingsAndDisabledItems) {
    // From row 0, moving down must pass row 1 (kind 2) and row 2 (kind 12) and land on row 3;
    // moving up passes them again to reach row 0.
    const UIOptionRow rows[] = {Row(2, 0, 0), Row(2, 0, 2), Row(2, 0, 12), Row(2, 0, 0)};
    Open(rows, 4);
    gUIMenuToggle.HandleInput(4);
    EXPECT_EQ(gUIMenuToggle.mCursor.mActiveIndex, 3);
    GaudLog gaud;
    gUIMenuToggle.HandleInput(4);
    EXPECT_EQ(gaud.Count("Gaud_PlayUISound 2"), 1) << "the last item";
    gUIMenuToggle.HandleInput(8);
    EXPECT_EQ(gUIMenuToggle.mCursor.mActiveIndex, 0);
    // With row 3 disabled as well, nothing below row 0 can be selected, so the highlight stays and
    // the refusal sound plays.
    gUIMenuToggle.SetItemEnabled(3, false);
    gaud.clear();
    gUIMenuToggle.HandleInput(4);
    EXPECT_EQ(gUIMenuToggle.mCursor.mActiveIndex, 0);
    EXPECT_EQ(gaud.Count("Gaud_PlayUISound 2"), 1);
}

TEST_F(Toggle, TheFirstSelectableEnabledRowIsHighlightedFirst) {
    const UIOptionRow rows[] = {Row(2, 0, 2), Row(2, 0, 0), Row(2, 0, 0)};
    // Called before the menu opens: the setting is held by the menu and is carried into the item
    // when the rows are loaded. Row 0 is a heading and row 1 is disabled, which leaves row 2.
    gUIMenuToggle.SetItemEnabled(1, false);
    Open(rows, 3);
    EXPECT_EQ(gUIMenuToggle.mCursor.mActiveIndex, 2);
    EXPECT_EQ(gUIMenuToggle.mItems.data[1].enabled, 0);
    EXPECT_STREQ(gUIMenuToggle.mItems.data[2].name, "UI_Opt");
}

TEST_F(Toggle, HeadingsItemsWithoutOptionsAndItemsPast63NeverMove) {
    const UIOptionRow rows[] = {Row(3, 1, 0), Row(3, 1, 2), Row(0, 0, 0)};
    Open(rows, 3);
    DiagCapture diag;
    gUIMenuToggle.mCursor.ActivateItem(1, 1);  // a heading the pointer can reach
    gUIMenuToggle.HandleInput(2);
    gUIMenuToggle.HandleInput(1);
    EXPECT_EQ(Value(1), 1);
    gUIMenuToggle.mCursor.ActivateItem(2, 1);
    gUIMenuToggle.HandleInput(2);
    // An anchor of -1 means that no drag has begun, so the first mouse call sets it at 10 and the
    // second is a drag of 290 pixels, far enough to move an ordinary value.
    gUIMenuToggle.mSliderAnchorX = -1;
    gUIMenuToggle.LocalCurrentMenuItemHandleMouseInput(10, 0);
    gUIMenuToggle.LocalCurrentMenuItemHandleMouseInput(300, 0);
    EXPECT_EQ(Value(2), 0);
    EXPECT_EQ(gChanges, 0);
    EXPECT_EQ(diag.lines(), (L{"menu mtgl: item 1 is a heading (kind 2); its value does not move",
                               "menu mtgl: item 1 is a heading (kind 2); its value does not move",
                               "menu mtgl: item 2 has 0 options; its value does not move",
                               "menu mtgl: item 2 has 0 options; its value does not move"}));

    // Two 32-bit words cover items 0 to 63. Even with this whole word set, item 64 must answer
    // false rather than read past the mask.
    gUIMenuToggle.mEnableMask[1] = 0xFFFFFFFFu;
    EXPECT_TRUE(gUIMenuToggle.IsItemEnabled(63));
    EXPECT_FALSE(gUIMenuToggle.IsItemEnabled(64));
}

TEST_F(Toggle, InputBeforeAnyHighlightIsIgnored) {
    const UIOptionRow rows[] = {Row(3, 1, 0)};
    gUIMenuToggle.ShowMenu(&h, rows, 1, 0, kMenuAllocCopy);
    // Loads the items but skips the highlighting that Open would also do, so the keys below find a
    // value they could change and no item to act on.
    gUIMenuToggle.SetLevelItems();
    GaudLog gaud;
    gUIMenuToggle.HandleInput(2);
    gUIMenuToggle.HandleInput(4);
    gUIMenuToggle.HandleInput(2048);
    EXPECT_EQ(Value(0), 1);
    EXPECT_TRUE(gaud.Calls().empty());
}

TEST_F(Toggle, ADragMovesTheValueOneStepPerStepOfPixels) {
    struct Case {
        int32_t options, step;
    };
    // The expected steps fit 250 / options up to 30 options and 400 / options above that, rounded,
    // and at least 1: 250 / 30 gives 8, 400 / 31 gives 13, and 400 / 2000 is raised to 1.
    for (const Case& k : {Case{100, 4}, Case{10, 25}, Case{31, 13}, Case{30, 8}, Case{2000, 1}}) {
        const UIOptionRow rows[] = {Row(k.options, 1, 0)};
        Open(rows, 1);
        gUIMenuToggle.mSliderAnchorX = -1;
        // The first call only sets the anchor and the step size. With 10 options the step is 25,
        // so dragging from 100 to 125 leaves the value alone and 126 moves it by one.
        gUIMenuToggle.LocalCurrentMenuItemHandleMouseInput(100, 0);
        EXPECT_EQ(gUIMenuToggle.mDragStep, k.step) << k.options << " options";
        gUIMenuToggle.LocalCurrentMenuItemHandleMouseInput(static_cast<float>(100 + k.step), 0);
        EXPECT_EQ(Value(0), 1) << "one step is not enough";
        gUIMenuToggle.LocalCurrentMenuItemHandleMouseInput(static_cast<float>(100 + k.step + 1), 0);
        EXPECT_EQ(Value(0), 2) << k.options << " options";
        gUIMenuToggle.Hide();
    }
}

TEST_F(Toggle, ADeferredDragRunsTheChangeOnceOnRelease) {
    const UIOptionRow rows[] = {Row(10, 5, 0)};
    Open(rows, 1);
    // With this set, a drag changes the value at once but holds the change callback back, so a
    // drag over two steps still calls it a single time on release.
    gUIMenuToggle.mDeferChange = 1;
    gUIMenuToggle.mSliderAnchorX = -1;
    gUIMenuToggle.LocalCurrentMenuItemHandleMouseInput(200, 0);
    gUIMenuToggle.LocalCurrentMenuItemHandleMouseInput(140, 0);  // 60 left: (60 - 25) / 25 rounded up = 2
    EXPECT_EQ(Value(0), 3);
    EXPECT_EQ(gChanges, 0);
    // Released where the drag ended, so the value stays at 3 and only the held callback runs.
    gUIMenuToggle.LocalCurrentMenuItemHandleMouseInputOnButtonRelease(140, 0);
    EXPECT_EQ(gChanges, 1);
    EXPECT_EQ(Value(0), 3);
}

TEST_F(Toggle, AcceptAppliesEveryValueAndSavesWhenAskedUntilTheSaveAnswers) {
    SaveRecordForTest saveRecord;
    const UIOptionRow rows[] = {Row(3, 0, 0)};
    Open(rows, 1);
    // Set after opening and cleared again by the close, so each opening has to ask for its save
    // anew.
    gUIMenuToggle.mSaveOnAccept = 1;
    gUIMenuToggle.HandleInput(2);
    gUIMenuToggle.HandleInput(256);
    EXPECT_EQ(gApplied, 1);
    ASSERT_EQ(h.raw.size(), 1u);
    // The handler gets the address of the item array, not an index, so this checks the raw
    // pointer.
    EXPECT_EQ(h.raw[0], &gUIMenuToggle.mItems);
    EXPECT_EQ(gMemCardMgr->m_eAction, 0x10004);
    EXPECT_EQ(gMemCardMgr->m_Param.word[0], 1);
    EXPECT_EQ(gMemCardMgr->m_Param.word[1], 0);
    EXPECT_EQ(gUIMenuToggle.mAccepted, 1);
    EXPECT_EQ(gUIMenuToggle.mDepth, 1) << "open while the save runs";
    // A completion value of -1 keeps the menu open; only the 1 that follows closes it.
    FinishSaveAction(-1);
    EXPECT_EQ(gUIMenuToggle.mDepth, 1);
    FinishSaveAction(1);
    EXPECT_EQ(gUIMenuToggle.mDepth, 0);
    EXPECT_EQ(gUIMenuToggle.mSaveOnAccept, 0) << "reset by the close";

    Open(rows, 1);
    gUIMenuToggle.mSaveOnAccept = 1;
    // No value was moved this time, so although a save was asked for none is started and the menu
    // closes at once.
    gUIMenuToggle.HandleInput(256);
    EXPECT_EQ(SavedGameTask::s_pActiveTask, SavedGameTask::s_pIdleTask) << "nothing changed: no save";
    EXPECT_EQ(gUIMenuToggle.mDepth, 0);
}

// ---- The circular menu -------------------------------------------------------------------------------------

class Circ : public Menus {
protected:
    L Push() {
        zifCommand("mcnu_ShowMenu", "ans");
        return Settle(gUIMenuCirc);
    }
    L Pop() {
        zifCommand("mcnu_Hide", "");
        return Settle(gUIMenuCirc);
    }
};

TEST_F(Circ, LevelsOpenAndCloseByNumberAndComeBackWhereTheyWereLeft) {
    // Has to be set before the push, because the count is read from the clip when the level opens.
    ZifSetInternalVariable("ans.n", int32_t{10});
    const L first = Push();
    EXPECT_TRUE(Has(first, "ShowMenu1"));
    EXPECT_TRUE(Has(first, "UpdateMenuItems"));
    EXPECT_EQ(gUIMenuCirc.mLevel, 1);
    EXPECT_EQ(gUIMenuCirc.mCursor.mFirstRow, 0) << "10 items, 9 rows, grid mode";
    EXPECT_EQ(UIMenuBase::s_arrow_owner, &gUIMenuCirc);
    EXPECT_FLOAT_EQ(gUIMenuCirc.mCursor.mArrowDownY, 375.0f);

    EXPECT_TRUE(Has(Push(), "ShowMenu2"));
    // Level two is left on item 1. Level three then starts at item 0, and popping it must bring
    // item 1 back.
    gUIMenuCirc.HandleInput(4);
    traces.clear();
    gUIMenuCirc.HandleInput(256);
    EXPECT_TRUE(Has(traces, "OnClose 1"));
    const L third = Push();
    EXPECT_TRUE(Has(third, "ShowMenu3"));
    EXPECT_EQ(gUIMenuCirc.mDepth, 3);
    EXPECT_EQ(gUIMenuCirc.mCursor.mActiveIndex, 0);

    traces.clear();
    gUIMenuCirc.HandleInput(16);
    EXPECT_TRUE(Has(traces, "OnClose -1"));
    const L back = Pop();
    EXPECT_TRUE(Has(back, "HideMenu3"));
    EXPECT_EQ(gUIMenuCirc.mLevel, 2);
    EXPECT_EQ(gUIMenuCirc.mDepth, 2);
    EXPECT_EQ(gUIMenuCirc.mCursor.mActiveIndex, 1) << "the remembered item";
    EXPECT_EQ(gUIMenuCirc.mCursor.mCurrentPosition, gUIMenuCirc.mCursor.mTargetPosition) << "no scroll animation";
    // The prefix has to follow the level, since it names the clips of level two again once level
    // three is gone.
    EXPECT_STREQ(gUIMenuCirc.mClipPrefix, "iCMenu.level2.menu.m");

    Pop();
    const L last = Pop();
    EXPECT_TRUE(Has(last, "HideMenu1"));
    EXPECT_EQ(gUIMenuCirc.mDepth, 0);
    EXPECT_EQ(UIMenuBase::s_arrow_owner, nullptr) << "the last pop drops the arrows";
}

// Every movie-opened level is served by the one flash handler: closing a deeper level must give the level
// under it its own clip back, or its rows show the closed level's items and its choices go to that clip.
TEST_F(Circ, BackAtAMovieOpenedLevelItsOwnClipAnswersAgain) {
    // A second clip with a different count, 2 against the 4 set up for "ans", makes it plain which
    // of them is answering.
    ZifSetInternalVariable("ans2.n", int32_t{2});
    ZifSetInternalVariable("ans2.p", "G");
    Push();
    EXPECT_EQ(gUIMenuCirc.mCursor.Count(), 4);
    zifCommand("mcnu_ShowMenu", "ans2");
    Settle(gUIMenuCirc);
    EXPECT_EQ(gUIMenuCirc.mCursor.Count(), 2);
    EXPECT_STREQ(gUIMenuCirc.mFlashHandler.mTarget, "ans2");

    // Backing out only reports -1 to the clip; the Pop after it is what removes the level.
    gUIMenuCirc.HandleInput(16);
    Pop();
    EXPECT_EQ(gUIMenuCirc.mDepth, 1);
    EXPECT_STREQ(gUIMenuCirc.mFlashHandler.mTarget, "ans") << "the top level answers from its own clip";
    EXPECT_EQ(gUIMenuCirc.mCursor.Count(), 4) << "the top level's items, not the closed level's two";
}

TEST_F(Circ, BackingOutOfLevelTwoFreesTheFaceEditorFirst) {
    Push();
    Push();
    traces.clear();
    // Both start values are the opposite of what the clean-up leaves (1 and 0), so the checks fail
    // if it does not run.
    displayFEGolfer = 0;
    currentGolfer = 2;
    gUIMenuCirc.HandleInput(16);
    EXPECT_EQ(displayFEGolfer, 1) << "the editor's clean-up shows the golfer again";
    EXPECT_EQ(currentGolfer, 0);
    EXPECT_TRUE(Has(traces, "OnClose -1"));
}

TEST_F(Circ, SaveOnBackStaysUntilTheSaveSucceeds) {
    SaveRecordForTest saveRecord;
    Push();
    gUIMenuCirc.mSaveOnBack = 1;
    traces.clear();
    // The back key starts the save and holds its answer: "OnClose -1" must not be sent until the
    // save has succeeded.
    gUIMenuCirc.HandleInput(16);
    EXPECT_EQ(gMemCardMgr->m_eAction, 0x10001);
    EXPECT_EQ(gAutoSaveInfo.bAutoSavePending, 1);
    EXPECT_FALSE(Has(traces, "OnClose -1"));
    FinishSaveAction(-1);
    EXPECT_EQ(gAutoSaveInfo.bAutoSavePending, 0);
    // After a failure the request stays set and the level stays open, so the next back key starts
    // the save again.
    EXPECT_EQ(gUIMenuCirc.mSaveOnBack, 1);
    EXPECT_FALSE(Has(traces, "OnClose -1"));
    gUIMenuCirc.HandleInput(16);
    FinishSaveAction(1);
    EXPECT_EQ(gUIMenuCirc.mSaveOnBack, 0);
    EXPECT_TRUE(Has(traces, "OnClose -1"));
}

// Counts the main menu's "HideTopTextIfNeeded" calls.
struct TopTextCounter : FrontEndMovie {
    void Call(const char* function, const char* target, const char*) override {
        if (std::strcmp(function, "HideTopTextIfNeeded") == 0 && std::strcmp(target, "iMainMenu") == 0) ++calls;
    }
    int32_t calls = 0;
};

TEST_F(Circ, FocusWaitsForTheSaveTaskAndTheKeyboardTestsItsPassword) {
    TopTextCounter topText;
    // The global now points at a local object, so the default movie has to be put back before this
    // test returns.
    gFrontEndMovie = &topText;
    // This task is not run; it only has to differ from the idle task for the menu to see a save in
    // progress.
    SavedGameTask running;
    SavedGameTask::s_pActiveTask = &running;
    gUIMenuCirc.RegainFocus(0);
    EXPECT_EQ(gUIMenuCirc.mScreenUpdate, &UIMenuCirc_WatchForSavedGameIdle);
    EXPECT_EQ(topText.calls, 0);
    // The watcher is polled by hand in place of the frame update. Once it sees the idle task it
    // makes the call and removes itself, so the pointer is null afterwards and must not be called
    // again.
    gUIMenuCirc.mScreenUpdate();
    EXPECT_EQ(topText.calls, 0) << "still running";
    SavedGameTask::s_pActiveTask = SavedGameTask::s_pIdleTask;
    gUIMenuCirc.mScreenUpdate();
    EXPECT_EQ(gUIMenuCirc.mScreenUpdate, nullptr);
    EXPECT_EQ(topText.calls, 1);

    // An accepted password can change these global bits, so they are saved here and put back after
    // the loop.
    const uint32_t savedBits = PasswordManager::mPasswordBitArray;
    struct Case {
        const char* text;
        const char* sound;
    };
    for (const Case& k : {Case{PasswordCodes::kGeneral[11], "Gaud_PlayUISound 9"}, Case{"NOTACODE", "Gaud_PlayUISound 10"}}) {
        // Set again on each pass, because regaining focus from the keyboard clears it.
        gUIMainMenu.mKeyboardFromOptions = 1;
        gUIVirtualKeyboard.mAccepted = 1;
        gUIVirtualKeyboard.mText.Set(k.text);
        GaudLog gaud;
        // The argument is the signature of the screen that gave the focus back; "kbrd" leads to
        // the password test, with sound 9 for a known code and 10 for any other text here.
        gUIMenuCirc.RegainFocus(ZifSignature("kbrd"));
        EXPECT_EQ(gaud.Count(k.sound), 1) << k.text;
        EXPECT_EQ(gUIMainMenu.mKeyboardFromOptions, 0);
    }
    PasswordManager::mPasswordBitArray = savedBits;
    // Counted again at this point, since the earlier focus changes may have added calls of their
    // own.
    const int32_t before = topText.calls;
    gUIMenuCirc.RegainFocus(ZifSignature("chry"));
    EXPECT_EQ(topText.calls, before) << "not after the title banner";
    gFrontEndMovie = FrontEndMovie_Default();
}

}  // namespace
