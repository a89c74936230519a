// The editor's controllers by layout, the new golfer's walkthrough (the bypass question, the swing question,
// back to the basics, the default clothes of the quick golfer and the part loader's failsafe), the slider
// min/max press and the closing callbacks that wait for the golfer's picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "camera/DynamicCam.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "character/Character.h"
#include "core/GLOBALS.h"
#include "createplayer/CrAPDB.h"
#include "createplayer/CrAPInfo.h"
#include "createplayer/CrAPLocks.h"
#include "createplayer/FECharRenderMgr.h"
#include "createplayer/FECrAPLoader.h"
#include "createplayer/FEManager.h"
#include "createplayer/FEStream.h"
#include "customise/UIFMLoading.h"
#include "customise/UIFaceMold.h"
#include "customise/UIFaceMoldFlowHooks.h"
#include "customise/UIFaceMoldShop.h"
#include "customise/UILogoEditor.h"
#include "customise/UISkills.h"
#include "frontend/FrontEndMovie.h"
#include "graphics/ViewController.h"
#include "savegame/MemCardDialogs.h"
#include "tests/createplayer/CrAPProfileFixture.h"
#include "tools/writers/CrAPWriter.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/GaudLog.h"
#include "tests/support/ProfileSetup.h"
#include "tests/ui/StringTables.h"
#include "tests/uiruntime/UiRuntimeFixture.h"
#include "ui/UIMenuVert.h"
#include "ui/UIVirtualKeyboard.h"
#include "ui/ZifThreadManager.h"
#include "uiruntime/ZifStreamSupport.h"

namespace {

// Each code is a separate bit. The controller table also sends 2048, a bit outside this list, to
// show that a code a screen has no use for is passed on.
constexpr int32_t kLeft = 1, kDown = 4, kUp = 8, kTriangle = 16, kCross = 256, kSquare = 512, kCircle = 1024, kStart = 4096;

// Takes the movie calls in place of the real movie and keeps each one as a line of text, so that a
// test can ask which calls the editor made. Only Call is kept: floats, integers and videos are
// dropped, and no test can check for them here.
class MovieLog : public FrontEndMovie {
public:
    void Call(const char* function, const char* target, const char* argument) override {
        // A null target is written as "-" and a null argument leaves no trailing space, so a line
        // such as "ShowControllerHelpText _root.iTbox swng" can be compared whole.
        lines.push_back(std::string(function) + " " + (target ? target : "-") + (argument ? std::string(" ") + argument : ""));
    }
    void SetFloat(const char*, float) override {}
    void SetInt(const char*, int32_t) override {}
    void PlayVideo(const char*, uint8_t) override {}
    // Matches a whole line, not a part of one, and says nothing about order. Lines pile up until a
    // test clears them, so a check made in a loop can be met by an earlier pass.
    bool Has(const std::string& line) const { return std::count(lines.begin(), lines.end(), line) > 0; }
    std::vector<std::string> lines;
};

// The toggle menu's live rows: its array holds a 32-bit address, so they live in the program's globals.
UIMenuToggleItem gRows[32];

// Change callbacks of test rows record (row, value).
std::vector<std::pair<int32_t, int32_t>> gChanges;
// ToggleRows installs this in the editor's rows, so the last entry of gChanges is the latest value
// the editor reported, as (1, 50) for row 1 set to 50.
void RecordChange(int32_t row, int32_t value) { gChanges.emplace_back(row, value); }

using Thread = int32_t (*)(IZifSubscriberBase*);

// Drives the program's one editor object, not a fresh copy. Its menus, popups, profile and loader
// are globals too and outlive a test, which is why SetUp puts each back to a known state before
// use and TearDown undoes what points into the fixture.
class FaceMoldControl : public ZifRuntimeTest {
protected:
    void SetUp() override {
        ZifRuntimeTest::SetUp();
        savedMovie_ = gFrontEndMovie;
        // The log goes in before the Init calls below, so what they send to the movie lands in it.
        // The last line of SetUp then empties it, and a test starts with no lines.
        gFrontEndMovie = &movie;
        FMFlowHooks_Reset();
        gChanges.clear();
        uitest::KeepStringTable(0, {{"LOC_EMPTY", "Empty"}});
        uitest::UseLanguage(0);
        ResetProfile(0);
        ResetProfile(1);
        USERMgr()->SetCurrentPlayer(0);
        profile = USERMgr()->GetCurrentUserInfo();
        // The profile is read on the next line. A failed ASSERT returns from SetUp at this point,
        // and googletest then skips the test body.
        ASSERT_NE(profile, nullptr);
        info = profile->GetCrAPInfo();
        viewer = std::make_unique<FE_sCharRenderMgr>();
        FE_gCharRenderMgr = viewer.get();
        viewer->currentSlot = &viewer->slot;
        viewer->slot.requestedModel = 23;
        viewer->slot.character = nullptr;
        // A ready slot and an alpha of 1 describe a golfer that is loaded and fully faded in.
        // Tests of the waiting paths lower one of the two.
        viewer->slot.ready = 1;
        viewer->golferAlpha = 1.0f;
        FECrAPLoader::GetInstance()->Reset();
        e.mState = 0;
        e.mDepth = 0;
        e.Init();
        // The casts are needed because a braced list in a range-based for must hold one type, and
        // the two menus are of different classes. State and depth are zeroed before Init, as the
        // previous test may have left either menu open.
        for (UIMenuBase* m : {static_cast<UIMenuBase*>(&gUIMenuToggle), static_cast<UIMenuBase*>(&gUIVirtualKeyboard)}) {
            m->mState = 0;
            m->mDepth = 0;
        }
        gUIMenuToggle.Init();
        gUIVirtualKeyboard.Init();
        for (ZifScreenSubscriber* s : {static_cast<ZifScreenSubscriber*>(&gUIFMLoading),
                                       static_cast<ZifScreenSubscriber*>(&gUIFMGolfer)})
            s->mState = 0;
        gUIFMLoading.mShown = 0;
        gUIFMLoading.Init();
        gUIFMGolfer.Init();
        gUIProShopMenu.mState = 0;
        gUIProShopMenu.Init();
        gUIProShopMenu.mTokenPopupOpen = 0;
        gUISkills.mState = 0;
        gUISkills.Init();
        gUISkills.mResume = gUISkills.mChanged = 0;
        gUILogoEditor.mState = 0;
        gUILogoEditor.Init();  // closed
        gUILogoEditor.mShown = 0;
        // The question popup counts as up: a question only takes its texts and callbacks.
        gUIMemCardMenuPopup.mShown = 1;
        gUIMemCardMenuPopup.mQuestion = "";
        // Leftover callbacks would let a check for a non-null callback pass although the test's
        // own question was not asked.
        std::fill(std::begin(gUIMemCardMenuPopup.mCallbacks), std::end(gUIMemCardMenuPopup.mCallbacks), nullptr);
        gFE_CrAP_Filter.master = 0;
        ResetEditor(0, 0, 0, 0);
        UIMenuBase::s_arrow_owner = nullptr;
        // The closing callbacks keep their countdowns in statics, so a test that stopped halfway
        // would shorten the next one's wait. From 5, a callback whose conditions hold finishes on
        // its sixth call.
        UIFaceMold::sShutdownWithPicture.countDown = 5;
        UIFaceMold::sAfterSearchThumbnail.countDown = 5;
        UIFaceMold::sAfterNewClothingSection.countDown = 5;
        UIFaceMold::curForcePurchaseCategoryIdx = 0;
        UIFaceMold::sFailsafeTimer = 0;
        // The name of the idle camera script that the picture callbacks wait for. The link is
        // prepared here but not given to the camera, so those callbacks keep waiting until a test
        // sets m_pCurLink itself.
        link_.m_pName = "Crap Idle";
        camera().m_Settings.m_pCurLink = nullptr;
        bFE_RenderCharacterOutOfView = 0;
        movie.lines.clear();
    }
    void TearDown() override {
        // link_ is a member of the fixture, so the camera has to let go of it before the fixture
        // is destroyed.
        camera().m_Settings.m_pCurLink = nullptr;
        gUIMemCardMenuPopup.mShown = 0;
        std::fill(std::begin(gUIMemCardMenuPopup.mCallbacks), std::end(gUIMemCardMenuPopup.mCallbacks), nullptr);
        // The rows are detached before the menu is closed below, so Close finds an empty list and
        // not the test's hand-made rows.
        gUIMenuToggle.mItems.data = nullptr;
        gUIMenuToggle.mItems.count = 0;
        e.Close();
        gUIMenuToggle.Close();
        gUIVirtualKeyboard.Close();
        gUIFMLoading.Close();
        gUIFMGolfer.Close();
        gUIProShopMenu.Close();
        gUISkills.Close();
        gUILogoEditor.Close();
        ZifControllerListener::ClearStack();
        UIMenuBase::s_arrow_owner = nullptr;
        FECrAPLoader::GetInstance()->Reset();
        // The global is cleared before the object is freed, so that it does not point at a deleted
        // viewer. This comes after the Close calls, which may still use the viewer.
        FE_gCharRenderMgr = nullptr;
        viewer.reset();
        gFE_CrAP_Filter.master = 0;
        bFE_RenderCharacterOutOfView = 0;
        // The log is a fixture member, so the saved movie must be back before the fixture goes.
        // The Close calls above still write to the log.
        gFrontEndMovie = savedMovie_;
        ResetProfile(0);
        ResetProfile(1);
        ZifRuntimeTest::TearDown();
    }
    static CameraController_t& camera() {
        return *ViewController_GetCameraControl(ViewController_GetCurrentViewControllerID());
    }
    // The editor in a mode, on a flow and layout, its ring open with 16 items, item 0 current.
    void ResetEditor(int32_t mode, int32_t flow, int32_t layout, uint8_t newUser) {
        // The fields are written directly and not through GoFlow or SetLayout, so none of the work
        // those do on entering a screen takes place. A test that depends on that work has to call
        // them.
        e.mMode = mode;
        e.mNewUser = newUser;
        e.mFromMySkills = 0;
        e.mSecondaryEntry = 0;
        e.mCurrentFlowScreen = flow;
        e.mLayout = layout;
        e.mSavedLayout = 0;
        e.mWalkthroughFlags = 0;
        e.mBypassChosen = 0;
        // Stands for a bypass question that is still to be answered. Either answer clears it.
        e.mBypassPending = 1;
        e.mHairSkinFirstVisit = 0;
        // These two flags let the editor take input. Starting a closing callback turns them off
        // and its end turns them on again, so the tests add them up: 2 is open, 0 is gated.
        e.mControllerFlags[1] = e.mControllerFlags[2] = 1;
        // With depth and state back at zero, PushLevel makes the ring the sole level, however many
        // levels the previous case had opened.
        e.mDepth = 0;
        e.mState = 0;
        e.PushLevel(nullptr, nullptr, 16, true);
        e.SetLevelItems();
        // Gives the ring a valid current item. Tests that want another item change mActiveIndex
        // after this call, since it would overwrite an earlier choice.
        e.mCursor.mNoActivation = 0;
        e.mCursor.mActiveIndex = 0;
    }
    // Live toggle rows (all of `kind`, values 0) with the cursor on `current`.
    void ToggleRows(int32_t count, int32_t kind, int32_t current) {
        // The whole array is wiped, not just the first count rows, so a longer list from an
        // earlier case leaves nothing behind. The count may not exceed the 32 rows of gRows.
        std::fill(std::begin(gRows), std::end(gRows), UIMenuToggleItem{});
        for (int32_t i = 0; i < count; ++i) {
            gRows[i].index = i;
            gRows[i].optionId = i;
            gRows[i].kind = kind;
            gRows[i].optionCount = 101;
            // A row exists twice, as the menu's live row and as the editor's own option row.
            // Index, kind and number of values must agree in both. The 101 values are 0 to 100.
            e.mToggleItems[i] = UIOptionRow{};
            e.mToggleItems[i].id = i;
            e.mToggleItems[i].kind = kind;
            e.mToggleItems[i].valueCount = 101;
            e.mToggleItems[i].change = &RecordChange;
        }
        e.mNumToggleItems = count;
        gUIMenuToggle.mItems.data = gRows;
        gUIMenuToggle.mItems.count = count;
        // The menu gets its depth, list and cursor by hand instead of being opened, so the cursor
        // can start on whichever row the test asks for.
        gUIMenuToggle.mDepth = 1;
        gUIMenuToggle.mCursor.mItems = &gUIMenuToggle.mItems;
        gUIMenuToggle.mCursor.mNoActivation = 0;
        gUIMenuToggle.mCursor.mActiveIndex = current;
    }
    // Calls a callback once with the editor's handle, as one frame would. The thread manager is
    // not involved, so a test decides exactly how many frames pass. A result of 1 means done, 0
    // means call again.
    static int32_t Run(Thread t) { return t(gUIFaceMold.Handle()); }
    // Runs a callback until it reports done; the frames it took, or -1 past `limit`. The stream queue is
    // emptied before each frame, as the streaming thread would have served it.
    static int32_t FramesUntilDone(Thread t, int32_t limit) {
        // Counting from 1 makes the result the number of calls, including the one that reported
        // done. A callback that is done at once gives 1.
        for (int32_t frame = 1; frame <= limit; ++frame) {
            GetZifStreamSupport()->PurgeQueue();
            if (Run(t) == 1) return frame;
        }
        return -1;
    }
    // Reduces the log to the arguments of the UI sounds, in the order played. Sound 1 played twice
    // becomes "1 1", and no sound gives an empty string.
    static std::string UISounds(const GaudLog& log) {
        std::string out;
        for (const std::string& c : log.Calls()) {
            if (c.rfind("Gaud_PlayUISound ", 0) != 0) continue;
            if (!out.empty()) out += ' ';
            // The prefix "Gaud_PlayUISound " is 17 characters long, so what is left is the sound
            // number.
            out += c.substr(17);
        }
        return out;
    }
    // Tests compare this count before and after a call to see that a callback was started, since
    // the absolute number depends on what else is running.
    int32_t Threads() const { return ZifThreadManager::GetManager()->Count(); }

    UIFaceMold& e = gUIFaceMold;
    UserInfo* profile = nullptr;
    CrAPInfo_t* info = nullptr;
    std::unique_ptr<FE_sCharRenderMgr> viewer;
    MovieLog movie;
    FrontEndMovie* savedMovie_ = nullptr;
    CameraChainLink link_{};
};

// Picks the controller that belongs to a layout. A layout without one gives -1, which no case
// expects, so a wrong layout number in the table fails instead of passing silently.
int32_t Dispatch(UIFaceMold& e, int32_t layout, int32_t code) {
    switch (layout) {
        case 1: return e.ControlCircMenu(code);
        case 2: return e.ControlAppearanceScreen(code);
        case 3: return e.ControlProShopScreen(code);
        case 4: return e.ControlSkills(code);
        case 5: return e.ControlAnimations(code);
        case 7: return e.ControlSearchScreen(code);
        case 8: return e.ControlDuringPreview(code);
        default: return -1;
    }
}

// ---- the controllers --------------------------------------------------------------------------------------

TEST_F(FaceMoldControl, ControllersTurnCodesIntoFlowsLayoutsAndSounds) {
    // One row is one key press. A result of 0 means that the controller used the code, 1 that it
    // passed it on. The sounds are the UI sounds in order, separated by spaces.
    struct Case {
        const char* what;
        int32_t layout, mode, flow;
        uint8_t newUser;
        int32_t ring;  // the ring's current item
        int32_t code;
        int32_t result, flowAfter, layoutAfter;
        const char* sounds;
    };
    // Accept on the ring enters the mode's base flow plus the item: mode 0 has base 4, so item 2
    // gives flow 6, and mode 5 has base 3, so item 2 gives flow 5. Modes 1, 3 and 4 have base 1.
    // Back from a screen to the ring leaves the flow at that base, as from 7 to 4 in mode 0. A new
    // golfer has no ring in between and steps from one flow to the next.
    const Case cases[] = {
        {"ring, appearance: item 2 is flow 6", 1, 0, 0, 0, 2, kCross, 0, 6, 2, "1"},
        {"ring, pro shop: item 0 is flow 1", 1, 1, 0, 0, 0, kStart, 0, 1, 3, "1"},
        {"ring, skills: item 1 is flow 2", 1, 3, 0, 0, 1, kCross, 0, 2, 4, "1"},
        {"ring, animations: item 0 is flow 1", 1, 4, 0, 0, 0, kCross, 0, 1, 5, "1"},
        {"ring, tattoos: item 2 is flow 5", 1, 5, 0, 0, 2, kCross, 0, 5, 6, "1"},
        {"ring, search: accept does nothing", 1, 2, 0, 0, 0, kCross, 0, 0, 1, "1"},
        {"ring, skills: back leaves at once", 1, 3, 1, 0, 0, kTriangle, 0, 0, 0, "1"},
        {"ring: down moves to the next item", 1, 0, 0, 0, 0, kDown, 0, 0, 1, "0"},
        {"appearance: the name entry passes everything on", 2, 0, 1, 1, 0, kCross, 1, 1, 2, ""},
        {"appearance, new golfer: the randomise list is skipped", 2, 0, 9, 1, 0, kCross, 0, 11, 3, "1"},
        {"appearance, new golfer: head shape to body shape", 2, 0, 5, 1, 0, kStart, 0, 6, 2, "1"},
        {"appearance, edited golfer: back to the ring", 2, 0, 7, 0, 3, kTriangle, 0, 4, 1, "1"},
        {"appearance: circle on the presets is passed on", 2, 0, 3, 1, 0, kCircle, 1, 3, 2, ""},
        {"appearance: other codes are passed on", 2, 0, 7, 0, 0, 2048, 1, 7, 2, ""},
        {"shop, new golfer: back from the first shop list to the body shape", 3, 0, 11, 1, 9, kTriangle, 0, 6, 2, "1 1"},
        {"shop, new golfer: accept goes to the item menu", 3, 0, 12, 1, 0, kCross, 1, 12, 3, ""},
        {"shop: back to the ring", 3, 1, 2, 0, 1, kTriangle, 0, 1, 1, "1"},
        {"skills: accept on the owned list is passed on", 4, 3, 2, 0, 1, kCross, 1, 2, 4, "1"},
        {"skills: accept on the skills screen is used", 4, 3, 1, 0, 0, kStart, 0, 1, 4, ""},
        {"skills: back from the owned list", 4, 3, 2, 0, 1, kTriangle, 0, 1, 4, "4"},
        {"skills: back from the skills screen leaves", 4, 3, 1, 0, 0, kTriangle, 0, 0, 0, "1"},
        {"skills, new golfer: back to the swing tune", 4, 0, 16, 1, 14, kTriangle, 0, 15, 5, "1"},
        {"animations, new golfer: custom swing to swing tune", 5, 0, 14, 1, 12, kCross, 0, 15, 5, "1"},
        {"animations, new golfer: swing tune back to custom swing", 5, 0, 15, 1, 13, kTriangle, 0, 14, 5, "1"},
        {"animations, new golfer: swing tune on to the skills", 5, 0, 15, 1, 13, kCross, 0, 16, 4, "1"},
        {"animations: back from the custom swing to the ring", 5, 4, 1, 0, 0, kTriangle, 0, 1, 1, "1"},
        {"animations: left on an item list is used", 5, 4, 3, 0, 2, kLeft, 0, 3, 5, ""},
        {"animations: accept on an item list is passed on", 5, 4, 3, 0, 2, kCross, 1, 3, 5, ""},
        {"search settings: on to the results", 7, 2, 1, 0, 0, kCross, 0, 2, 7, "1"},
        {"search settings: back leaves", 7, 2, 1, 0, 0, kTriangle, 0, 0, 0, "1"},
        {"search results: back waits for the picture", 7, 2, 2, 0, 1, kTriangle, 0, 2, 0, "1"},
        {"preview: back to the layout before", 8, 1, 2, 0, 1, kTriangle, 0, 2, 3, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetEditor(c.mode, c.flow, c.layout, c.newUser);
        e.mCursor.mActiveIndex = c.ring;
        // The preview goes back to the layout it was opened from. ResetEditor has just zeroed
        // that, so it is set here, after the reset.
        if (c.layout == 8) e.mSavedLayout = 3;
        ToggleRows(8, 9, 0);
        // The log is created after the preparation, so it holds what the key press played and
        // nothing from setting up the case.
        GaudLog sounds;
        EXPECT_EQ(Dispatch(e, c.layout, c.code), c.result);
        EXPECT_EQ(e.GetCurrentFlowScreen(), c.flowAfter);
        EXPECT_EQ(e.mLayout, c.layoutAfter);
        EXPECT_EQ(UISounds(sounds), c.sounds);
        // A case that is still on a screen is taken back to flow 0 before the next one starts.
        // Clearing mNewUser first makes this the exit of an edited golfer, not a step of the
        // walkthrough.
        if (e.mCurrentFlowScreen != 0 && e.mLayout != 0) {
            e.mNewUser = 0;
            e.GoFlow(0);
        }
        // Screens entered by a case may have registered for input. Without this the listeners
        // would pile up from case to case.
        ZifControllerListener::ClearStack();
    }
}

// On the shape graphs the adjustment group follows the rows; the body list's slider rows (from row 4 of a
// female golfer's list, row 3 of a male's) keep the last group.
TEST_F(FaceMoldControl, UpAndDownOnTheShapeGraphsMoveTheAdjustmentGroupWithTheRows) {
    struct Case {
        uint8_t female;
        int32_t flow, group, row, code;
        int32_t groupAfter, rowAfter;
    };
    // For a female golfer row 2 is group 13 and row 3 group 14. Going down to row 4, a slider,
    // keeps 14, and so does coming back up to row 3; the next step up gives 13. For a male golfer
    // the rows 0 to 2 are groups 12 to 14, so going up from row 3 to row 2 keeps 14. The head
    // list, flow 5, has no such break: row 3 to 4 is group 3 to 4.
    const Case cases[] = {
        {1, 6, 13, 2, kDown, 14, 3},  {1, 6, 14, 3, kDown, 14, 4}, {1, 6, 14, 4, kDown, 14, 5},
        {1, 6, 14, 5, kUp, 14, 4},    {1, 6, 14, 4, kUp, 14, 3},   {1, 6, 14, 3, kUp, 13, 2},
        {0, 6, 14, 3, kUp, 14, 2},    {0, 6, 13, 1, kUp, 12, 0},   {0, 5, 3, 3, kUp, 2, 2},
        {0, 5, 3, 3, kDown, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "female " << int(c.female) << " flow " << c.flow << " group " << c.group
                                        << " row " << c.row << " code " << c.code);
        // Must be set before the key press, because the gender decides at which row the sliders of
        // the body list begin.
        info->gender = c.female;
        ResetEditor(0, c.flow, 2, 0);
        ToggleRows(10, 13, c.row);
        e.mAdjustmentGroup = c.group;
        EXPECT_EQ(e.ControlAppearanceScreen(c.code), 0);
        EXPECT_EQ(e.mAdjustmentGroup, c.groupAfter);
        EXPECT_EQ(gUIMenuToggle.mCursor.mActiveIndex, c.rowAfter);
    }
    info->gender = 0;
}

// In both situations the ring swallows the code: it reports it as used, yet plays no sound and
// changes neither flow nor layout. Passing it on would let another listener act on it.
TEST_F(FaceMoldControl, TheRingIgnoresCodesWhileTheLogoEditorIsOpenOrTheGolfersAnimationFades) {
    ResetEditor(0, 0, 1, 0);
    gUILogoEditor.mState = ZifScreenSubscriber::kOpen;
    {
        GaudLog sounds;
        EXPECT_EQ(e.ControlCircMenu(kCross), 0);
        EXPECT_EQ(UISounds(sounds), "");
        EXPECT_EQ(e.GetCurrentFlowScreen(), 0);
    }
    // Closed again, so that the animation alone is what holds the ring back in the second half.
    gUILogoEditor.mState = ZifScreenSubscriber::kClosed;
    viewer->animManager.QueueAnimation("gdlcrpi100", nullptr, FEAnimManager::kNow, FEAnimManager::kFade, 1, 1,
                                       FEAnimManager::kOnceHold);
    for (FEAnimManager::AnimState s : {FEAnimManager::kWaitFadeIn, FEAnimManager::kFadingIn, FEAnimManager::kFadingOut}) {
        // The state is set by hand, so no frames need to run. Back would otherwise close the ring
        // at once and leave layout 0, which is why the layout is checked.
        viewer->animManager.Head()->state = s;
        GaudLog sounds;
        EXPECT_EQ(e.ControlCircMenu(kTriangle), 0);
        EXPECT_EQ(UISounds(sounds), "") << "state " << s;
        EXPECT_EQ(e.mLayout, 1);
    }
}

// Accept on a ring without a current item used to enter flow (mode's base - 1): in mode 0 that is flow 3,
// the head-start presets, which an edited golfer never sees.
TEST_F(FaceMoldControl, AcceptOnTheRingWithNoCurrentItemIsRefused) {
    for (int32_t mode : {0, 1, 4, 5}) {
        SCOPED_TRACE(mode);
        ResetEditor(mode, 0, 1, 0);
        // The flag alone says that there is no current item. mActiveIndex still holds 0 from the
        // reset, so code that reads the index without the flag would take item 0.
        e.mCursor.mNoActivation = 1;
        DiagCapture diag;
        // The sound log works on the capture it is given, so the capture has to be declared first.
        // It is then also destroyed last.
        GaudLog sounds(&diag);
        EXPECT_EQ(e.ControlCircMenu(kCross), 0);
        // Sound 2 marks the refusal, where an accepted item plays 1.
        EXPECT_EQ(UISounds(sounds), "2");
        EXPECT_EQ(e.GetCurrentFlowScreen(), 0);
        EXPECT_EQ(e.mLayout, 1);
        EXPECT_EQ(e.mSecondaryEntry, 0);
        EXPECT_TRUE(diag.contains("no current item"));
    }
}

TEST_F(FaceMoldControl, TheShopsBackClearsAFilterFirstAndTheSortListReentersItsFlow) {
    ResetEditor(1, 2, 3, 0);
    // With the master switch on, back is used up by clearing the filter, and the shop stays open.
    // The table above shows the other case: without a filter, the same key returns to the ring.
    gFE_CrAP_Filter.master = 1;
    gFE_CrAP_Filter.ownedOnly = 1;  // the sort list's "owned" row
    FMFlowHooks_Reset();
    EXPECT_EQ(e.ControlProShopScreen(kTriangle), 0);
    EXPECT_EQ(gFE_CrAP_Filter.master, 0) << "the filtered list goes back to the whole list";
    // The list is filled with the master switch on: the sort's settings go too, before it is filled again.
    EXPECT_EQ(gFE_CrAP_Filter.ownedOnly, 0);
    EXPECT_TRUE(FMFlowHooks_Called("ResetSearchFilter"));
    EXPECT_EQ(e.mLayout, 3) << "still in the shop";
    EXPECT_TRUE(FMFlowHooks_Called("SetupListCacheForCatAndSubCat 2 0"));

    // The sort list: accept sets the filter, back clears it and resets the search filter.
    for (int32_t code : {kCross, kTriangle}) {
        SCOPED_TRACE(code);
        // Mode 100 is the sort list laid over shop mode 1. Both ways out restore mode 1 and enter
        // flow 2 again, so the list is filled anew under the changed filter.
        ResetEditor(100, 2, 3, 0);
        ToggleRows(4, 9, 0);
        FMFlowHooks_Reset();
        EXPECT_EQ(e.ControlProShopScreen(code), 0);
        EXPECT_EQ(e.mMode, 1);
        EXPECT_EQ(e.GetCurrentFlowScreen(), 2);
        EXPECT_EQ(gFE_CrAP_Filter.master, code == kCross ? 1 : 0);
        EXPECT_EQ(FMFlowHooks_Called("ResetSearchFilter"), code == kTriangle);
        EXPECT_TRUE(movie.Has("ClearHelpText _root.iTbox vtsp"));
        // Leaves the shop that the key press entered again, so that the second code starts from a
        // closed flow.
        e.GoFlow(0);
    }
}

TEST_F(FaceMoldControl, TheTestSwingStartsOnlyFromTheTestSwingRow) {
    // Row 18 is the last of the 19 rows and starts the test swing in layout 9. Row 17 is its
    // neighbour and takes the ordinary way out, back to the ring with a question.
    for (int32_t row : {17, 18}) {
        SCOPED_TRACE(row);
        ResetEditor(4, 2, 5, 0);
        ToggleRows(19, 9, row);
        EXPECT_EQ(e.ControlAnimations(kCross), 0);
        EXPECT_EQ(e.mLayout, row == 18 ? 9 : 1);
        EXPECT_EQ(movie.Has("ShowControllerHelpText _root.iTbox swng"), row == 18);
        EXPECT_EQ(std::string(gUIMemCardMenuPopup.mQuestion) == "UI_UseSwing", row != 18)
            << "leaving the swing lists asks whether to use the created swing";
        // Both records are emptied between the passes, since the help text and the question of one
        // row must not count for the other.
        movie.lines.clear();
        gUIMemCardMenuPopup.mQuestion = "";
    }
}

// ---- the walkthrough ----------------------------------------------------------------------------------------

TEST_F(FaceMoldControl, TheBypassQuestionAfterTheBasics) {
    struct Case {
        int answer;  // the popup's choice
        uint8_t chosen;
    };
    // Choice 0 goes on to shape the golfer, choice 1 takes the bypass. Either one settles the
    // question and reloads the golfer behind the loading screen; they differ in mBypassChosen and
    // in whether the golfer is rendered out of view.
    for (const Case c : {Case{0, 0}, Case{1, 1}}) {
        SCOPED_TRACE(c.answer);
        ResetEditor(0, 2, 2, 1);
        // Accept on flow 2 already moves the flow to 4, closes the layout and hides the golfer
        // before the popup is answered. The answer then decides what happens from there.
        EXPECT_EQ(e.ControlAppearanceScreen(kCross), 0);
        EXPECT_STREQ(gUIMemCardMenuPopup.mQuestion, "UI_FMBypassQuery");
        EXPECT_EQ(gUIMemCardMenuPopup.mNumChoices, 2);
        EXPECT_EQ(e.mLayout, 0);
        EXPECT_EQ(e.GetCurrentFlowScreen(), 4);
        EXPECT_EQ(viewer->golferHidden, 1);
        EXPECT_TRUE(movie.Has("gotoAndPlay /fmac/fmac/iFaceMold lClose"));
        ASSERT_NE(gUIMemCardMenuPopup.mCallbacks[c.answer], nullptr);
        // Calls the stored callback directly, as the popup would on that choice.
        gUIMemCardMenuPopup.mCallbacks[c.answer]();
        EXPECT_EQ(e.mBypassChosen, c.chosen);
        EXPECT_EQ(e.mBypassPending, 0);
        EXPECT_EQ(gUIFMLoading.mShown, 1);
        EXPECT_EQ(viewer->newRequest, 1) << "the golfer is reloaded";
        EXPECT_EQ(viewer->slot.ready, 0);
        EXPECT_EQ(gg.golfer[0], 61);
        EXPECT_EQ(bFE_RenderCharacterOutOfView, c.chosen) << "only the quick golfer is dressed out of view";
        // ResetEditor resets the editor alone. What the answer changed in the loading screen, the
        // viewer and the global flag has to be put back here, or the second answer would start
        // with a golfer that is not ready.
        gUIFMLoading.Hide();
        bFE_RenderCharacterOutOfView = 0;
        viewer->slot.ready = 1;
        viewer->newRequest = 0;
    }
}

TEST_F(FaceMoldControl, ThePresetsAskWhetherToShapeTheGolferOnceItIsReady) {
    ResetEditor(0, 3, 2, 1);
    viewer->slot.ready = 0;
    // The code counts as used although nothing happens, so pressing accept too early is simply
    // lost and the player has to press again.
    EXPECT_EQ(e.ControlAppearanceScreen(kCross), 0);
    EXPECT_STREQ(gUIMemCardMenuPopup.mQuestion, "") << "no question before the golfer is there";
    viewer->slot.ready = 1;
    EXPECT_EQ(e.ControlAppearanceScreen(kCross), 0);
    EXPECT_STREQ(gUIMemCardMenuPopup.mQuestion, "UI_CharChk");
    EXPECT_EQ(gUIMemCardMenuPopup.mNumChoices, 3);
    ASSERT_NE(gUIMemCardMenuPopup.mCallbacks[1], nullptr);
    gUIMemCardMenuPopup.mCallbacks[1]();  // skip the appearance
    // Skipping jumps from the presets at flow 3 straight to the first shop list at flow 11. Bit 0
    // of the walkthrough flags remembers this for the way back.
    EXPECT_EQ(e.GetCurrentFlowScreen(), 11);
    EXPECT_EQ(e.mWalkthroughFlags & 1, 1);
    // Back from the first shop list with the appearance skipped asks whether to start again.
    e.SetLayout(2);
    EXPECT_EQ(e.ControlAppearanceScreen(kTriangle), 0);
    // The remembered bit makes the difference. In the controller table, back from flow 11 without
    // it goes to the body shape at flow 6, a screen that this golfer has not been through.
    EXPECT_STREQ(gUIMemCardMenuPopup.mQuestion, "FACEMOLD_MainOptions");
    EXPECT_EQ(e.GetCurrentFlowScreen(), 11);
    e.mNewUser = 0;
    e.GoFlow(0);
}

TEST_F(FaceMoldControl, BackToTheBasicsDiscardsTheNewProfile) {
    // The name serves as a mark: if it is gone after the answer, the profile was reset.
    profile->SetUserName("Alder");
    ResetEditor(0, 4, 2, 1);
    EXPECT_EQ(e.ControlAppearanceScreen(kTriangle), 0);
    EXPECT_STREQ(gUIMemCardMenuPopup.mQuestion, "FACEMOLD_MainOptions");
    EXPECT_EQ(gUIMemCardMenuPopup.mCallbacks[0], nullptr) << "\"No\" does nothing";
    ASSERT_NE(gUIMemCardMenuPopup.mCallbacks[1], nullptr);
    // Asking changes nothing yet. The flow moves, and the profile is discarded, when the second
    // choice is called below.
    EXPECT_EQ(e.GetCurrentFlowScreen(), 4);
    gUIMemCardMenuPopup.mCallbacks[1]();
    EXPECT_EQ(e.GetCurrentFlowScreen(), 0);
    EXPECT_STRNE(profile->GetUserName(), "Alder") << "the new profile is thrown away";
}

TEST_F(FaceMoldControl, TheSwingQuestionEntersOrSkipsTheSwingAndItsCancelGoesBack) {
    struct Case {
        uint8_t bypass;
    };
    // The two passes are the ordinary new golfer and the quick one that took the bypass. They get
    // the same question, but cancel leads them to different places.
    for (const Case c : {Case{0}, Case{1}}) {
        SCOPED_TRACE(c.bypass);
        ResetEditor(0, 13, 3, 1);
        e.mBypassChosen = c.bypass;
        // The last shop list's accept ends the clothes section behind a closing callback.
        e.SetLayout(2);
        EXPECT_EQ(e.ControlAppearanceScreen(kCross), 0);
        EXPECT_EQ(e.mLayout, 0);
        // Input is gated from the accept until the callback has asked its question, so no key can
        // reach a screen that is closing.
        EXPECT_EQ(e.mControllerFlags[1] + e.mControllerFlags[2], 0);
        // Set for both passes so that the difference shows: the callback switches it off for the
        // quick golfer, who was dressed out of view, and leaves it alone otherwise.
        bFE_RenderCharacterOutOfView = 1;
        // The camera has no link at this point, so the result also shows that this callback,
        // unlike the picture callbacks, does not wait for the idle camera.
        EXPECT_EQ(FramesUntilDone(&UIFaceMold::AfterNewClothingSectionThread_func, 20), 6)
            << "the faded-in golfer, then five more frames";
        EXPECT_EQ(e.mControllerFlags[1] + e.mControllerFlags[2], 2);
        EXPECT_EQ(bFE_RenderCharacterOutOfView, c.bypass ? 0 : 1);
        EXPECT_STREQ(gUIMemCardMenuPopup.mQuestion, "UI_AskNewSwing");
        EXPECT_EQ(gUIMemCardMenuPopup.mNumChoices, 3);
        EXPECT_EQ(gUIMemCardMenuPopup.mCallbacks[0], &UIFaceMold::FMGoIntoSwingWalkthrough);
        EXPECT_EQ(gUIMemCardMenuPopup.mCallbacks[1], &UIFaceMold::FMSkipSwing);
        ASSERT_NE(gUIMemCardMenuPopup.mCallbacks[2], nullptr);
        if (c.bypass == 0) {
            EXPECT_EQ(gUIMemCardMenuPopup.mCallbacks[2], &UIFaceMold::FMReturnToClothes);
        }
        // Cancel for the ordinary golfer fills the last shop list again, category 7, and shows it.
        // The quick golfer has not walked through the lists and starts at the first one.
        gUIMemCardMenuPopup.mCallbacks[2]();
        if (c.bypass == 0) {
            EXPECT_EQ(e.mLayout, 3) << "back on the last shop list";
            EXPECT_TRUE(FMFlowHooks_Called("SetupListCacheForNewUserItems 7 0"));
        } else {
            EXPECT_EQ(e.GetCurrentFlowScreen(), 11) << "the quick golfer goes back to the first shop list";
        }
        e.mNewUser = 0;
        e.GoFlow(0);
    }

    ResetEditor(0, 13, 0, 1);
    // Bit 1 of the walkthrough flags means that the swing was skipped. It is set here to show that
    // entering the swing clears it.
    e.mWalkthroughFlags = 2;
    UIFaceMold::FMGoIntoSwingWalkthrough();
    EXPECT_EQ(e.GetCurrentFlowScreen(), 14);
    EXPECT_EQ(e.mLayout, 5);
    EXPECT_EQ(e.mWalkthroughFlags & 2, 0);
    // In this part of the walkthrough the ring's item is the flow less two: flow 14 is item 12,
    // and flow 16, below, is item 14.
    EXPECT_EQ(e.mCursor.mActiveIndex, 12);

    ResetEditor(0, 13, 0, 1);
    UIFaceMold::FMSkipSwing();
    EXPECT_EQ(e.GetCurrentFlowScreen(), 16);
    EXPECT_EQ(e.mLayout, 4);
    EXPECT_EQ(e.mWalkthroughFlags & 2, 2);
    EXPECT_EQ(e.mCursor.mActiveIndex, 14);
    // Back from the skills of a walkthrough whose swing was skipped: the last shop list.
    EXPECT_EQ(e.ControlSkills(kTriangle), 0);
    // Without the skip bit, back from flow 16 goes to the swing tune at flow 15, as in the
    // controller table. With it, the two swing screens are passed over.
    EXPECT_EQ(e.GetCurrentFlowScreen(), 13);
    e.mNewUser = 0;
    e.GoFlow(0);
}

// Records: one default item in each of the categories the quick golfer is dressed in (shirts, trousers,
// category 7), the trousers after a level-3 pair a new golfer may not take.
constexpr const char* kClothes =
    "item \"Tee\" cat=1 sub=\"Shirts\" slot=1 level=0 lock=4:0\n"
    "item \"Silk trousers\" cat=2 sub=\"Trousers\" slot=2 level=3 price=900 lock=4:0\n"
    "item \"Slacks\" cat=2 sub=\"Trousers\" slot=2 level=0 lock=4:0\n"
    "item \"Belt\" cat=7 sub=\"Belts\" slot=7 level=0 lock=4:0\n";

// Adds an item database built from text and an empty sale, so that the purchases of the bypass run
// against known records.
class FaceMoldQuickGolfer : public FaceMoldControl {
protected:
    void SetUp() override {
        FaceMoldControl::SetUp();
        manager = FE_Manager_t{};
        FE_manager = &manager;
        // The base SetUp has to come first, as it provides the profile that Load fills.
        FE_CrAPDBMgr()->InitModule();
    }
    void TearDown() override {
        // Taken down in reverse: the database is closed while the manager is still in place, then
        // the pointer to the fixture's member is dropped, then the base cleans up.
        FE_CrAPDBMgr()->CloseModule();
        FE_manager = nullptr;
        FaceMoldControl::TearDown();
    }
    // Turns the text into the same symbol and record chunks that the game reads and hands them to
    // the database's own loaders. An item's number is its position in the text, from 0.
    void Load(const char* text) {
        crapw::Source s;
        std::string error;
        // A failed ASSERT leaves Load but not the calling test, which then goes on without the
        // items. The parser's message is the one to read first.
        ASSERT_TRUE(crapw::ParseSource(text, &s, &error)) << error;
        const crapw::Chunks chunks = crapw::Build(s, 0);
        FE_CrAPDB::LoadSymbolsfromStream(CrAPTestChunk(FourCC("CR_S"), chunks.symbols));
        FE_CrAPDB::LoadDBfromStream(CrAPTestChunk(FourCC("CR_A"), chunks.records));
        FE_CrAPDBMgr()->SetCurrentGender(0);
        // Done after the records are loaded, so that the ownership checked by Owned starts out
        // from these items.
        profile->InitCrAPItemBitArrays();
        for (int g = 0; g < 2; ++g)
            for (int k = 0; k < 3; ++k) {
                // In a zeroed manager the sale fields would name category 0 and entry 0. With -1
                // in each of them, nothing is on sale and no price or choice is affected.
                manager.sale.category[g][k] = -1;
                for (int j = 0; j < 5; ++j) manager.sale.subIndex[g][k][j] = manager.sale.entry[g][k][j] = -1;
            }
    }
    bool Owned(long asset) const { return FE_CrAP_TestItemBit(info->ownedBits, asset); }
    FE_Manager_t manager{};
};

TEST_F(FaceMoldQuickGolfer, TheBypassBuysTheThreeDefaultItemsThenAsksAboutTheSwing) {
    Load(kClothes);
    ResetEditor(0, 4, 0, 1);
    // Set by hand, since this test begins after the question that would have set it.
    e.mBypassChosen = 1;
    viewer->slot.ready = 0;  // the loader applies nothing and stays idle
    const int32_t threads = Threads();
    e.BypassAppearanceAndProshop();
    EXPECT_GT(Threads(), threads) << "the clothes callback starts";
    EXPECT_EQ(e.mWalkthroughFlags & 1, 1);
    // Shirts on the first call, trousers on the second, category 7 on the third, and done on the
    // fourth. The thread that was started is not used; the test makes the calls itself.
    EXPECT_EQ(FramesUntilDone(&UIFaceMold::AfterFMBypassGetSomeClothesOnThread_func, 10), 4)
        << "one purchase a frame, then the swing question's callback";
    EXPECT_TRUE(Owned(0));
    EXPECT_FALSE(Owned(1)) << "the level-3 trousers are no default";
    EXPECT_TRUE(Owned(2));
    EXPECT_TRUE(Owned(3));
    // The index is back at the first category, so another quick golfer is dressed from the start.
    EXPECT_EQ(UIFaceMold::curForcePurchaseCategoryIdx, 0);
    gUIFMLoading.Hide();
}

// A category without a default item used to buy "-1", which names the pro-shop menu's current item.
TEST_F(FaceMoldQuickGolfer, ACategoryWithoutADefaultItemIsSkipped) {
    Load("item \"Tee\" cat=1 sub=\"Shirts\" slot=1 level=0 lock=4:0\n"
         "item \"Belt\" cat=7 sub=\"Belts\" slot=7 level=0 lock=4:0\n");
    ResetEditor(0, 4, 0, 1);
    viewer->slot.ready = 0;
    DiagCapture diag;
    // Two purchases and the closing call. The empty category 2 costs no frame of its own,
    // otherwise this would be 4 as with the full set.
    EXPECT_EQ(FramesUntilDone(&UIFaceMold::AfterFMBypassGetSomeClothesOnThread_func, 10), 3);
    EXPECT_TRUE(Owned(0));
    EXPECT_TRUE(Owned(1));
    EXPECT_TRUE(diag.contains("no default item in category 2"));
}

TEST_F(FaceMoldControl, AStuckPartLoaderIsResetAfter91BusyFrames) {
    FECrAPLoader& loader = *FECrAPLoader::GetInstance();
    // Nothing here completes the stream, so the callback finds the loader busy on each call and
    // can do no more than count.
    loader.state = FECrAPLoader::kStreaming;
    // These two values and the zeroed header below differ from what the reset leaves, so each
    // change can be seen: 0 becomes 1, 2 becomes 0, and the change flag goes from 0 to 1.
    displayFEGolfer = 0;
    currentGolfer = 2;
    FE_CrAPDBHeader* const savedDb = FE_CrAPDB::gFE_CrAPDB;
    FE_CrAPDBHeader db{};
    FE_CrAPDB::gFE_CrAPDB = &db;
    DiagCapture diag;
    for (int32_t frame = 1; frame <= 90; ++frame) ASSERT_EQ(Run(&UIFaceMold::AfterFMBypassGetSomeClothesOnThread_func), 0);
    EXPECT_EQ(loader.state, FECrAPLoader::kStreaming);
    EXPECT_EQ(UIFaceMold::sFailsafeTimer, 90u);
    // The 91st busy frame performs the reset but still returns 0. The callback stays alive and can
    // dress the golfer on a later frame, now that the loader is idle.
    EXPECT_EQ(Run(&UIFaceMold::AfterFMBypassGetSomeClothesOnThread_func), 0);
    EXPECT_EQ(loader.state, FECrAPLoader::kIdle);
    EXPECT_EQ(displayFEGolfer, 1);
    EXPECT_EQ(currentGolfer, 0);
    EXPECT_EQ(db.changeFlag, 1);
    EXPECT_EQ(UIFaceMold::sFailsafeTimer, 0u);
    EXPECT_TRUE(diag.contains("91 frames"));
    // The database pointer refers to a local header, so the saved one has to be back before the
    // function returns.
    FE_CrAPDB::gFE_CrAPDB = savedDb;
}

// ---- the slider press -------------------------------------------------------------------------------------

TEST_F(FaceMoldControl, SquareSendsASliderToFiftyThenAHundredThenNought) {
    ResetEditor(4, 2, 5, 0);
    ToggleRows(3, 8, 1);
    // Starts just below the middle to show the rounding up: 49 goes to 50, then 50 to 100, 100 to
    // 0, and 0 to 50 again.
    gRows[1].value = 49;
    GaudLog sounds;
    for (int32_t expected : {50, 100, 0, 50}) {
        EXPECT_EQ(e.ControlAnimations(kSquare), 0);
        EXPECT_EQ(gRows[1].value, expected);
        // The value is kept in the live row and in the editor's copy. If one of them lagged
        // behind, the slider would show something other than what the editor works with.
        EXPECT_EQ(e.mToggleItems[1].initialValue, expected);
        ASSERT_FALSE(gChanges.empty());
        EXPECT_EQ(gChanges.back(), std::make_pair(1, expected));
    }
    EXPECT_EQ(UISounds(sounds), "4 4 4 4");
    // Another row kind and another mode change nothing.
    gChanges.clear();
    // The two conditions are tested one at a time: first a row of another kind in the right mode,
    // then a slider again in the wrong mode. The value stays at the 50 of the last press.
    gRows[1].kind = 9;
    e.PressedSliderMinMax();
    gRows[1].kind = 8;
    e.mMode = 1;
    e.PressedSliderMinMax();
    EXPECT_TRUE(gChanges.empty());
    EXPECT_EQ(gRows[1].value, 50);
}

// On this screen the press switches a mode of the graph and leaves the rows' values alone, so no
// change callback may run.
TEST_F(FaceMoldControl, SquareOnTheHeadShapeGraphSwitchesFaceGraphing) {
    ResetEditor(0, 5, 2, 0);
    ToggleRows(11, 13, 0);
    e.mFaceGraphingEnabled = 1;
    e.PressedSliderMinMax();
    EXPECT_EQ(e.mFaceGraphingEnabled, 0);
    e.PressedSliderMinMax();
    EXPECT_EQ(e.mFaceGraphingEnabled, 1);
    // The rows stay of the same kind and only the flow changes to the body shape, so it is the
    // flow that decides here.
    e.mCurrentFlowScreen = 6;
    e.PressedSliderMinMax();
    EXPECT_EQ(e.mFaceGraphingEnabled, 1) << "only the head-shape graph";
    EXPECT_TRUE(gChanges.empty());
}

// ---- the closing callbacks --------------------------------------------------------------------------------

TEST_F(FaceMoldControl, LeavingFromTheRingWaitsForTheIdleCameraTheFadedInGolferAndFiveFrames) {
    ResetEditor(0, 4, 1, 0);
    // Puts the editor on the ring itself, with no screen entered, where back means leaving the
    // editor.
    e.mCurrentFlowScreen = 0;
    const int32_t threads = Threads();
    EXPECT_EQ(e.ControlCircMenu(kTriangle), 0);
    EXPECT_EQ(e.mLayout, 0);
    EXPECT_EQ(e.mControllerFlags[2], 0);
    EXPECT_EQ(Threads(), threads + 1);
    // An empty queue gives an empty name, so a missing pose is reported as a failed comparison and
    // does not crash the test.
    EXPECT_STREQ(viewer->animManager.Head() != nullptr ? viewer->animManager.Head()->name : "", "gdlcrpi100")
        << "the golfer takes the picture pose";
    // Any flow other than 0 will do. It makes the callback's own return to flow 0 visible at the
    // end.
    e.mCurrentFlowScreen = 4;
    viewer->currentTurn = viewer->targetTurn = 1.5f;
    // Not yet the idle camera: the callback waits and keeps asking for it.
    viewer->golferAlpha = 1.0f;
    // The golfer is visible but the camera is not on the idle script, so the callback keeps
    // waiting. It turns the golfer to the front meanwhile, which is why both turn values drop from
    // 1.5 to 0.
    for (int32_t i = 0; i < 30; ++i) ASSERT_EQ(Run(&UIFaceMold::ShutdownWithPictureThread_func), 0);
    EXPECT_EQ(viewer->currentTurn, 0.0f);
    EXPECT_EQ(viewer->targetTurn, 0.0f);
    camera().m_Settings.m_pCurLink = &link_;
    // Now the camera is right and the golfer is not: 0.49 is still too faint, while 0.495 below is
    // enough. The limit lies between the two.
    viewer->golferAlpha = 0.49f;
    for (int32_t i = 0; i < 30; ++i) ASSERT_EQ(Run(&UIFaceMold::ShutdownWithPictureThread_func), 0);
    viewer->golferAlpha = 0.495f;
    gg.frameTime = 0.02f;
    // The sixty calls spent waiting have not used up the countdown: once both conditions hold, the
    // full five frames still pass before the end.
    EXPECT_EQ(FramesUntilDone(&UIFaceMold::ShutdownWithPictureThread_func, 20), 6);
    EXPECT_EQ(gg.frameTime, 0.0f) << "the golfer holds still for the picture";
    EXPECT_EQ(e.GetCurrentFlowScreen(), 0);
    EXPECT_EQ(e.mControllerFlags[1] + e.mControllerFlags[2], 2);
    // Wound up again, because the same static serves the next time the editor is left.
    EXPECT_EQ(UIFaceMold::sShutdownWithPicture.countDown, 5);
}

// Input stays gated while a closing callback waits; a camera that never shows the idle script (or a golfer
// that never fades in) kept the editor unusable for good.
TEST_F(FaceMoldControl, ClosingCallbacksGoOnWithoutThePictureAfter750Fields) {
    struct Case {
        const char* what;
        Thread thread;
        int32_t flow;
        float alpha;
        bool camera;
    };
    // Each case leaves one condition unmet for good, either the camera or the alpha, so that the
    // time limit alone can end the wait. The first two use the same callback, which shows that its
    // count starts afresh after a timeout.
    const Case cases[] = {
        {"leaving the editor, no idle camera", &UIFaceMold::ShutdownWithPictureThread_func, 4, 1.0f, false},
        {"leaving the editor, golfer never faded in", &UIFaceMold::ShutdownWithPictureThread_func, 4, 0.0f, true},
        {"back to the search settings", &UIFaceMold::AfterSearchThumbnailThread_func, 2, 1.0f, false},
        {"the swing question", &UIFaceMold::AfterNewClothingSectionThread_func, 13, 0.2f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The thumbnail callback returns to the search settings and therefore runs in the search
        // mode, 2.
        ResetEditor(c.thread == &UIFaceMold::AfterSearchThumbnailThread_func ? 2 : 1, c.flow, 0, 0);
        e.mControllerFlags[1] = e.mControllerFlags[2] = 0;
        viewer->golferAlpha = c.alpha;
        camera().m_Settings.m_pCurLink = c.camera ? &link_ : nullptr;
        DiagCapture diag;
        // The limit of 800 leaves room beyond 750, so a callback that ends late reports its real
        // number of frames, and -1 is left for one that does not end.
        EXPECT_EQ(FramesUntilDone(c.thread, 800), 750);
        EXPECT_TRUE(diag.contains("going on without it"));
        EXPECT_EQ(e.mControllerFlags[1] + e.mControllerFlags[2], 2) << "input is taken again";
        if (c.thread == &UIFaceMold::ShutdownWithPictureThread_func) {
            EXPECT_EQ(e.GetCurrentFlowScreen(), 0);
        }
        // Giving up on the picture changes nothing about where the callback leads: the search
        // settings are shown again, with no category chosen.
        if (c.thread == &UIFaceMold::AfterSearchThumbnailThread_func) {
            EXPECT_EQ(e.GetCurrentFlowScreen(), 1);
            EXPECT_EQ(e.mLayout, 7);
            EXPECT_EQ(e.mSearchCategory, -1);
        }
        if (c.thread == &UIFaceMold::AfterNewClothingSectionThread_func) {
            EXPECT_STREQ(gUIMemCardMenuPopup.mQuestion, "UI_AskNewSwing");
        }
        // Cases that end on a screen are brought back to flow 0 for the next one; leaving the
        // editor has already done so.
        if (e.mCurrentFlowScreen != 0) e.GoFlow(0);
    }
}

}  // namespace
