// The editor's sub-screen flows and leaving the editor: what each flow shows and hides, grouping, the
// walkthrough's shop and swing screens, the tattoo and skills screens, the two movie notices, and whether
// leaving saves, finishes, discards or comes back after a cancelled save.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "core/GLOBALS.h"
#include "createplayer/CrAPApply.h"
#include "createplayer/CrAPDB.h"
#include "createplayer/FECharRenderMgr.h"
#include "createplayer/FEStream.h"
#include "createplayer/FETextureMgr.h"
#include "createplayer/LogoDesign.h"
#include "customise/UIFMLoading.h"
#include "customise/UIFaceMold.h"
#include "customise/UIFaceMoldFlowHooks.h"
#include "customise/UILogoEditor.h"
#include "frontend/FrontEndMovie.h"
#include "frontend/UIMainMenu.h"
#include "savegame/SavedGameTask.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/ProfileSetup.h"
#include "tests/ui/StringTables.h"
#include "tests/uiruntime/UiRuntimeFixture.h"
#include "ui/UIMenuVert.h"
#include "ui/UIVirtualKeyboard.h"
#include "ui/ZifThreadManager.h"

#include "customise/UIFaceMoldShop.h"
#include "customise/UISkills.h"

namespace {

// Stands in for the Flash movie and keeps each Call as one text line that a test can search.
// Floats, integers and videos are dropped, so a flow's effect on the movie can be checked here
// only when it goes through Call.
class MovieLog : public FrontEndMovie {
public:
    void Call(const char* function, const char* target, const char* argument) override {
        // The parts are joined with spaces, and a null target becomes "-". A null argument adds
        // nothing, but an empty one still leaves the space: Call("ShowControllerHelpText",
        // "_root.iTbox", "") is stored with a trailing space, and an expected line must carry that
        // space too.
        lines.push_back(std::string(function) + " " + (target ? target : "-") + (argument ? std::string(" ") + argument : ""));
    }
    void SetFloat(const char*, float) override {}
    void SetInt(const char*, int32_t) override {}
    void PlayVideo(const char*, uint8_t) override {}
    // Counts lines equal to the whole text, not lines that contain it. A call that had an argument
    // is missed if the expected line leaves the argument out.
    int Count(const std::string& line) const { return static_cast<int>(std::count(lines.begin(), lines.end(), line)); }
    std::vector<std::string> lines;
};

// A save-action record while the test runs; the machine is idle again at the end.
struct SaveRecord {
    MemCardMgr record;
    // Member initialisers run before the constructor body, so this holds the pointer from before
    // the body installs the test record.
    MemCardMgr* before = gMemCardMgr;
    SaveRecord() {
        // The record is reset before the global points at it, so code that reads gMemCardMgr meets
        // an initialised record.
        MemCardMgr_Reset(&record, "test");
        gMemCardMgr = &record;
    }
    ~SaveRecord() {
        // The machine goes idle while gMemCardMgr still points at the live record. The old pointer
        // comes back after that, so the global does not outlive the record it pointed at.
        SavedGameTask::ResetMachine();
        gMemCardMgr = before;
    }
    // Compares the active task with the idle one, so any running action counts as started, not
    // just a profile save. Tests that care which action it is read m_eAction as well.
    bool Started() const { return SavedGameTask::s_pActiveTask != SavedGameTask::s_pIdleTask; }
    // Ends the running action with a completion value, as the save machine does.
    void Finish(int32_t value) {
        // The callback is taken out of the record before the reset, so the call does not depend on
        // what the reset leaves there. By the time it runs the machine is idle, as the leaving
        // code expects when it finishes or comes back.
        void (*done)(int32_t) = gMemCardMgr->m_pfnCompletion;
        SavedGameTask::ResetMachine();
        if (done != nullptr) done(value);
    }
};

// Setters of test rows: each records the value it is given.
std::vector<int32_t> gSetValues;
void RecordA(int32_t v) { gSetValues.push_back(v); }
// The offset of 100 tells the two setters apart in one shared list: a 6 given to RecordB is stored
// as 106, and a 6 given to RecordA stays 6.
void RecordB(int32_t v) { gSetValues.push_back(100 + v); }

// Fixture for the editor and its sub-screens, which are global objects that keep their state from
// one test to the next. SetUp therefore puts back by hand the fields the flows read, and a test
// that changes some other global has to restore it itself.
class FaceMoldFlow : public ZifRuntimeTest {
protected:
    void SetUp() override {
        ZifRuntimeTest::SetUp();
        saved_ = gFrontEndMovie;
        // Installed before any screen is initialised, so calls made during Init and Close go to
        // the log and not to the previous movie.
        gFrontEndMovie = &movie;
        FE_gCharRenderMgr = nullptr;
        FMFlowHooks_Reset();
        gSetValues.clear();
        uitest::KeepStringTable(0, {{"LOC_EMPTY", "Empty"}});
        uitest::UseLanguage(0);
        // Both slots are cleared before player 0 is selected and the profile pointer is taken,
        // because the tests write through that pointer directly.
        for (uint8_t slot = 0; slot < 2; ++slot) ResetProfile(slot);
        USERMgr()->SetCurrentPlayer(0);
        profile = USERMgr()->GetCurrentUserInfo();
        ASSERT_NE(profile, nullptr);
        // State and depth are zeroed before Init so that a level or state bit left by an earlier
        // test is not carried into this one. The other screens below get the same treatment.
        e.mState = 0;
        e.mDepth = 0;
        e.Init();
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
        gUISkills.mState = 0;
        gUISkills.Init();
        gUISkills.mResume = gUISkills.mChanged = 0;
        gUISkills.mRow = 0;
        gUILogoEditor.mState = 0;
        gUILogoEditor.Init();
        gUILogoEditor.mShown = 0;
        // These are set after the Init calls, so a test starts from them whatever Init writes.
        // Together they describe an editor on its ring in mode 0, with an existing golfer and
        // nothing changed.
        e.mMode = 0;
        e.mNewUser = 0;
        e.mEntryKind = 0;
        e.mFromMySkills = 0;
        e.mSecondaryEntry = 0;
        e.mCurrentFlowScreen = 0;
        e.mLayout = 0;
        e.mSavedLayout = 0;
        e.mHairSkinFirstVisit = 0;
        e.mPoseTrackingOff = 0;
        e.mTattooPreviewDue = 0;
        e.mExitFromFlow = 0;
        UIMenuBase::s_arrow_owner = nullptr;
        gAltProshopEntry = 0;
        gg.golfer[0] = 0;
        // Cleared last, so the lines a test counts come from its own steps and not from the setup.
        movie.lines.clear();
    }
    void TearDown() override {
        e.Close();
        gUIMenuToggle.Close();
        gUIVirtualKeyboard.Close();
        gUIFMLoading.Close();
        gUIFMGolfer.Close();
        gUIProShopMenu.Close();
        gUISkills.Close();
        // Hide is called only when a test left the logo editor up, and it comes before Close.
        if (gUILogoEditor.mShown != 0) gUILogoEditor.Hide();
        gUILogoEditor.Close();
        ZifControllerListener::ClearStack();
        UIMenuBase::s_arrow_owner = nullptr;
        FE_gCharRenderMgr = nullptr;
        // Several tests point this at a design manager that is local to them or to their fixture.
        // SetUp does not clear it, so it has to be dropped here.
        gFE_LogoDesignMgr = nullptr;
        // The real movie returns after the screens are closed. The log is a member of the fixture
        // and is still alive for whatever the Close calls send.
        gFrontEndMovie = saved_;
        ResetProfile(0);
        ResetProfile(1);
        ZifRuntimeTest::TearDown();
    }
    // The editor open on a mode's ring, as Show leaves it, without entering a flow.
    // The open sequences fill a pushed level's items; here that step runs at once.
    void OpenRing(int32_t items) {
        // One pushed level raises the editor's depth to 1. The leaving tests rely on that: depth 1
        // means the editor is still open, 0 means it has left.
        e.PushLevel(nullptr, nullptr, items, true);
        e.SetLevelItems();
    }
    // A menu counts as shown when it has a level pushed, so this reads the depth and not a
    // visibility flag.
    bool ToggleShown() const { return gUIMenuToggle.mDepth > 0; }
    bool Said(const std::string& line) const { return movie.Count(line) > 0; }

    UIFaceMold& e = gUIFaceMold;
    UserInfo* profile = nullptr;
    MovieLog movie;
    FrontEndMovie* saved_ = nullptr;
};

// ---- the toggle sub-screens --------------------------------------------------------------------------------

TEST_F(FaceMoldFlow, ToggleScreensTakeTheirTitleButtonModeRowsAndArrowsAndLeavingHidesThem) {
    struct Case {
        int32_t mode, flow;
        const char* title;
        int32_t buttonMode;
        int32_t visible;  // rows the menu shows
        bool arrows;
        const char* array;
        int32_t next;  // a flow without a toggle menu
    };
    // The appearance lists, the head shape, the logo shape, the body placement, the randomise list and the
    // custom-swing lists build their rows (a list longer than seven shows seven).
    const Case cases[] = {
        {0, 2, "UI_FMBsc", 5, 6, false, "myFMArray_Basics", 3},
        {0, 4, "UI_FMHS", 4, 7, true, "myFMArray_Basics", 3},
        {0, 5, "UI_HeadShape", 4, 1, true, "myFMArray_Basics", 3},
        {0, 6, "UI_BodyShape", 4, 1, true, "myFMArray_Basics", 3},
        {0, 7, "UI_MouthChinJaw", 4, 7, true, "myFMArray_Basics", 3},
        {0, 8, "UI_CheekBrow", 4, 7, true, "myFMArray_Basics", 3},
        {0, 9, "UI_NoseEyes", 4, 7, true, "myFMArray_Basics", 3},
        {0, 10, "UI_Rndiz", 4, 6, false, "myFMArray_Basics", 3},
        {2, 1, "UI_Srch", 5, 5, false, "myFMArray_Search", 2},
        {4, 1, "UI_FMM_CustomizeAS", 4, 7, false, "myFMArray_Basics", 3},
        {4, 2, "UI_SwingTune", 4, 9, false, "myFMArray_Basics", 3},
        {5, 1, "UI_Log", 5, 2, false, "myFMArray_Basics", 3},
        {5, 4, "UI_PtCloth", 4, 7, true, "myFMArray_Basics", 3},
        {5, 5, "UI_PtBdy", 4, 4, true, "myFMArray_Basics", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " flow " << c.flow);
        e.mMode = c.mode;
        // Flow 0 is the ring. Setting it by hand makes GoFlow treat the case as a fresh entry,
        // with no earlier flow to leave.
        e.mCurrentFlowScreen = 0;
        e.GoFlow(c.flow);
        ASSERT_TRUE(ToggleShown());
        EXPECT_STREQ(gUIMenuToggle.mTitle, c.title);
        EXPECT_EQ(gUIMenuToggle.mMode, c.buttonMode);
        EXPECT_EQ(gUIMenuToggle.mVisibleRows, c.visible);
        EXPECT_STREQ(gUIMenuToggle.mArrowText, c.array);
        EXPECT_EQ(gUIMenuToggle.mSaveOnAccept, 0);
        EXPECT_EQ(UIMenuBase::s_arrow_owner == &gUIMenuToggle, c.arrows);
        // With arrows the toggle menu's cursor covers the left half of the 512-wide screen, and
        // the arrows stand on its right edge at 256. Without them it spans the full width. Leaving
        // must bring back 0 to 512 in both cases.
        EXPECT_EQ(gUIMenuToggle.mCursor.mScreenRight, c.arrows ? 256.0f : 512.0f);
        if (c.arrows) {
            EXPECT_EQ(gUIMenuToggle.mCursor.mArrowUpY, 32.0f);
            EXPECT_EQ(gUIMenuToggle.mCursor.mArrowDownY, 375.0f);
            EXPECT_EQ(gUIMenuToggle.mCursor.mArrowX, 256.0f);
        }
        // Set to 1 by hand so that the 0 expected after the move shows that leaving cleared it,
        // not that it was never set.
        e.mCanRandomize = 1;
        e.GoFlow(c.next);
        EXPECT_FALSE(ToggleShown()) << "leaving the flow hides the toggle menu";
        EXPECT_NE(UIMenuBase::s_arrow_owner, &gUIMenuToggle) << "the next flow takes the arrows back";
        EXPECT_EQ(gUIMenuToggle.mCursor.mScreenLeft, 0.0f);
        EXPECT_EQ(gUIMenuToggle.mCursor.mScreenRight, 512.0f);
        EXPECT_EQ(e.mCanRandomize, 0);
        e.GoFlow(0);
        e.mNewUser = 0;
    }
}

// A title key that is also a ring label holds "<BR>" where the ring cuts it into two lines: the title
// breaks its line there (the text layout's backslash-n) instead of showing the mark.
TEST_F(FaceMoldFlow, AToggleTitleBreaksItsLineWhereTheRingLabelIsCut) {
    // Replaces the table from SetUp. Three shapes of label are covered: a mark in the middle, no
    // mark at all, and marks at the start and doubled at the end. Each mark becomes its own break,
    // so "<BR>Logo<BR><BR>" gives three.
    uitest::KeepStringTable(0, {{"LOC_EMPTY", "Empty"},
                                {"UI_FMM_CustomizeAS", "Build<BR>a swing"},
                                {"UI_SwingTune", "Swing tuning"},
                                {"UI_Log", "<BR>Logo<BR><BR>"}});
    uitest::UseLanguage(0);
    const struct {
        int32_t mode, flow;
        // The expected text holds a backslash followed by the letter n, two characters, not a real
        // newline.
        const char* title;
    } cases[] = {{4, 1, "Build\\na swing"}, {4, 2, "Swing tuning"}, {5, 1, "\\nLogo\\n\\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        e.mMode = c.mode;
        e.mCurrentFlowScreen = 0;
        e.GoFlow(c.flow);
        ASSERT_TRUE(ToggleShown());
        EXPECT_STREQ(gUIMenuToggle.mTitle, c.title);
        e.GoFlow(3);
        e.GoFlow(0);
    }
}

TEST_F(FaceMoldFlow, LeavingAToggleScreenCommitsEachRowsLiveValue) {
    // Rows with ids far from their values: the setter must get the value the player left, not the id.
    struct Case {
        int32_t mode, flow, next;
    };
    for (const Case c : {Case{0, 2, 3}, Case{2, 1, 2}, Case{4, 2, 3}, Case{5, 4, 3}}) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " flow " << c.flow);
        gSetValues.clear();
        e.mMode = c.mode;
        // The id 7 and the numbers 60 and 30 all differ from the 12 the player leaves, so a setter
        // fed from the wrong field would show up in gSetValues.
        e.mToggleItems[0] = UIOptionRow{7, "UI_Age", 60, 30, 1, {}, &RecordA, {}, {}};
        e.mToggleItems[1] = UIOptionRow{3, "UI_Filter", 8, 0, 1, {}, &RecordB, {}, {}};
        // A row with no setter. Leaving has to pass over it without a call, which is why three
        // rows are shown and two values are expected.
        e.mToggleItems[2] = UIOptionRow{5, "UI_Head", 0, 0, 2, {}, {}, {}, {}};
        e.mNumToggleItems = 3;
        // The menu is opened directly and not through GoFlow, which would fill mToggleItems with
        // the flow's own rows. The current flow is then set by hand so that the next GoFlow runs
        // the leaving step for that flow.
        e.ShowToggleScreen("UI_X", 5, -1, false);
        gUIMenuToggle.SetLevelItems();
        e.mCurrentFlowScreen = c.flow;
        ASSERT_EQ(gUIMenuToggle.mItems.count, 3);
        // The player's choice lives in the menu's own copy of the rows. mToggleItems still holds
        // the starting values, so a commit that read from there would give 30 and 0.
        gUIMenuToggle.mItems.data[0].value = 12;
        gUIMenuToggle.mItems.data[1].value = 6;
        e.GoFlow(c.next);
        // Comparing the whole list checks three things at once: each setter ran once, they ran in
        // row order, and the third row added nothing.
        EXPECT_EQ(gSetValues, (std::vector<int32_t>{12, 106}));
        e.GoFlow(0);
    }
}

TEST_F(FaceMoldFlow, GroupingIsOffOnlyForTheProShopWardrobe) {
    // The columns are mode, flow and the expected flag. Flow 4 appears under three modes and mode
    // 1 under two flows, so neither number alone can explain the 0 in the first row.
    const int32_t cases[][3] = {{1, 4, 0}, {1, 5, 1}, {0, 4, 1}, {4, 4, 1}};
    for (const auto& c : cases) {
        e.mMode = c[0];
        e.mCurrentFlowScreen = 0;
        // Starts from the opposite of the expected value, so a flow that leaves the flag alone
        // fails.
        sbGroupingEnabled = c[2] == 0 ? 1 : 0;
        e.GoFlow(c[1]);
        EXPECT_EQ(sbGroupingEnabled, c[2]) << "mode " << c[0] << " flow " << c[1];
        e.GoFlow(0);
    }
}

TEST_F(FaceMoldFlow, TheCurrentFlowSetsTheZoomShellToggleIconsAndFaceGraphGroup) {
    struct Case {
        int32_t mode, flow;
        uint8_t female;
        uint8_t shell, icons;
        int32_t group;
    };
    const Case cases[] = {
        {0, 5, 0, 0, 1, 0},  {0, 6, 0, 1, 1, 12}, {0, 6, 1, 1, 1, 11}, {0, 10, 0, 1, 1, 15},
        {0, 13, 0, 1, 1, 15}, {0, 14, 0, 0, 1, 15}, {1, 4, 0, 1, 0, 15}, {1, 5, 0, 0, 1, 15},
        {1, 11, 0, 0, 0, 15}, {1, 15, 0, 0, 1, 15}, {4, 3, 0, 0, 0, 15}, {4, 2, 0, 0, 1, 15},
    };
    for (const Case& c : cases) {
        e.mMode = c.mode;
        // Gender matters for flow 6 of mode 0, where the same flow gives group 12 for 0 and group
        // 11 for 1.
        profile->GetCrAPInfo()->gender = c.female;
        e.mZoomRotateVisible = 0;
        // Level 5 has to fall back to 3 in every case, even where the zoom shell is visible. The
        // reset follows mZoomRotateVisible, which is 0 here, and not mZoomShellVisible.
        e.mZoomLevel = 5;
        // Called directly and not through GoFlow, so what is checked belongs to the change of
        // current flow alone, with no screen opened or left.
        e.SetCurrentFlowScreen(c.flow);
        EXPECT_EQ(e.mZoomShellVisible, c.shell) << "mode " << c.mode << " flow " << c.flow;
        EXPECT_EQ(e.mShowToggleIcons, c.icons) << "mode " << c.mode << " flow " << c.flow;
        EXPECT_EQ(gFMFlowHooks.faceGraphGroup, c.group) << "mode " << c.mode << " flow " << c.flow;
        EXPECT_EQ(e.mZoomLevel, 3) << "a hidden zoom control resets the zoom";
    }
}

// ---- the walkthrough ----------------------------------------------------------------------------------------

TEST_F(FaceMoldFlow, WalkthroughShopFlowsUseNewGolferListsAndShowTheMoneyOnce) {
    e.mNewUser = 1;
    e.mMode = 0;
    // The flows place the ring's cursor on their own item, so the level needs enough items: flow
    // 11 lands on item 9 and flow 4, in WalkthroughMoves, on item 2.
    OpenRing(20);
    e.mCurrentFlowScreen = 10;
    e.mProShopSubIndex = 0;  // as the walkthrough's controller leaves it
    e.GoFlow(11);
    EXPECT_TRUE(FMFlowHooks_Called("SetupListCacheForNewUserItems 1 0"));
    EXPECT_EQ(gFMFlowHooks.proShopFlow, 1) << "the walkthrough's shirts are the shop's flow 1";
    EXPECT_EQ(gFMFlowHooks.proShopCount, e.GetProShopMenuAssetListCount());
    EXPECT_EQ(gUIProShopMenu.GetElemCount(), e.GetProShopMenuAssetListCount());
    EXPECT_EQ(gFMFlowHooks.proShopBehaviour, kPsmProShopDef);
    EXPECT_EQ(e.mLayout, 3);
    EXPECT_EQ(e.mCursor.mActiveIndex, 9);

    e.GoFlow(12);
    // Flows 11, 12 and 13 ask for new-golfer lists 1, 2 and 7 but are the shop's flows 1, 2 and 3.
    // The list number and the shop's flow number therefore have to be mapped separately.
    e.GoFlow(13);
    EXPECT_TRUE(FMFlowHooks_Called("SetupListCacheForNewUserItems 2 0"));
    EXPECT_TRUE(FMFlowHooks_Called("SetupListCacheForNewUserItems 7 0"));
    EXPECT_EQ(gFMFlowHooks.proShopFlow, 3);
    EXPECT_EQ(movie.Count("ShowTopTextMoney /fmac/fmac"), 1) << "moving among 11-13 keeps the money shown";
    EXPECT_EQ(movie.Count("HideTopTextMoney /fmac/fmac"), 0);
    EXPECT_EQ(gUIProShopMenu.mDepth, 1) << "each flow's list replaces the last, none stacks";

    // Flow 14 is the first one outside the clothes group, so the money goes away here, once, and
    // the layout changes from 3 to 5.
    e.GoFlow(14);
    EXPECT_EQ(movie.Count("HideTopTextMoney /fmac/fmac"), 1);
    EXPECT_EQ(e.mLayout, 5);
    e.GoFlow(0);
}

TEST_F(FaceMoldFlow, LeavingSwingTuneForSkillsPutsTheCreatedSwingOn) {
    // The turn-on takes a forced asset index first; a viewer with a golfer but an empty catalogue lets it
    // consume that index and stop, which shows whether it ran.
    FE_sCharRenderMgr viewer;
    FE_gCharRenderMgr = &viewer;
    viewer.currentSlot = &viewer.slot;
    // Any non-null pointer serves to say that a golfer is present. There is no real character
    // behind it, so ready stays 0 and the pointer is cleared again at the end of the test.
    viewer.slot.character = reinterpret_cast<TCharacter*>(&viewer);
    viewer.slot.ready = 0;
    e.mNewUser = 1;
    e.mMode = 0;
    OpenRing(20);
    for (const int32_t next : {16, 3}) {
        // The index works as a marker. Going from 15 to 16 consumes it and leaves -1, while going
        // from 15 to 3 leaves the 7 untouched, so the created swing is put on only for the first
        // move.
        sForcedAssetID = 7;
        e.mCurrentFlowScreen = 15;
        e.GoFlow(next);
        EXPECT_EQ(sForcedAssetID, next == 16 ? -1 : 7) << "leaving 15 for " << next;
        EXPECT_EQ(e.mPoseTrackingOff, 1) << "the pose callback ends with the swing-tune screen";
        e.mCurrentFlowScreen = 0;
    }
    // A forced index is global and would be picked up by the next test that puts an item on.
    sForcedAssetID = -1;
    viewer.slot.character = nullptr;
}

TEST_F(FaceMoldFlow, WalkthroughMoves) {
    e.mNewUser = 1;
    e.mMode = 0;
    OpenRing(20);
    e.mCurrentFlowScreen = 2;
    e.FMSkipAppearance();
    // Bit 0 of the flags records that the appearance part is skipped. FMSkipAppearance sets it and
    // jumps from flow 2 to 11, FMGoIntoAppWalkthrough clears it, and BypassAppearanceAndProshop
    // sets it again.
    EXPECT_EQ(e.mWalkthroughFlags & 1, 1);
    EXPECT_EQ(e.GetCurrentFlowScreen(), 11);
    EXPECT_EQ(e.mCursor.mActiveIndex, 9);

    // The cursor's current item is moved to 2 first, and the walkthrough then opens flow 4 with
    // item 2 active. The cursor is still on the shop's item 9 before this.
    e.mCursor.mCurrentItem = 2;
    e.FMGoIntoAppWalkthrough();
    EXPECT_EQ(e.mWalkthroughFlags & 1, 0);
    EXPECT_EQ(e.GetCurrentFlowScreen(), 4);
    EXPECT_EQ(e.mCursor.mActiveIndex, 2);
    EXPECT_EQ(gUIProShopMenu.mDepth, 0) << "the shop list was left";

    e.BypassAppearanceAndProshop();
    EXPECT_EQ(e.mWalkthroughFlags & 1, 1);
    EXPECT_EQ(gUIFMLoading.mShown, 1);
    EXPECT_EQ(bFE_RenderCharacterOutOfView, 1);
    // Neither the render flag nor the loading screen is taken down by the walkthrough call itself,
    // and SetUp does not reset the flag, so both are undone here.
    bFE_RenderCharacterOutOfView = 0;
    gUIFMLoading.Hide();
    e.GoFlow(0);
}

TEST_F(FaceMoldFlow, ModesListsAndMenuBehaviours) {
    struct Case {
        int32_t mode, flow;
        const char* list;
        FMProShopBehaviour behaviour;
        // The flow number handed to the shop menu is not always the editor's. Modes 1 keeps its
        // own number, the search list uses -1, the skills list 0, and the swing flows 3, 4 and 5
        // of mode 4 become 19, 20 and 21.
        int32_t menuFlow;
    };
    const Case cases[] = {
        {1, 1, "SetupListCacheForCatAndSubCat 1 0", kPsmProShopDef, 1},
        {1, 4, "SetupListCacheForWardrobeItems 1", kPsmProShopDef, 4},
        {1, 10, "SetupListCacheForCatAndSubCat 12 1", kPsmProShopDef, 10},
        {1, 22, "SetupListCacheForFeaturedItems", kPsmProShopDef, 22},
        {2, 2, "SetupListCacheForCatAndSubCat -1 -1", kPsmProShopDef, -1},
        {3, 2, "SetupListCacheForSkills -1 -1", kPsmMySkillsDef, 0},
        {4, 3, "SetupListCacheForCatAndSubCat 13 2", kPsmProShopDef, 19},
        {4, 4, "SetupListCacheForCatAndSubCat 13 0", kPsmProShopDef, 20},
        {4, 5, "SetupListCacheForCatAndSubCat 13 1", kPsmProShopDef, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " flow " << c.flow);
        // The hook log is cleared for each case; otherwise a list set up by an earlier case could
        // satisfy the check.
        FMFlowHooks_Reset();
        e.mMode = c.mode;
        e.mCurrentFlowScreen = 0;
        e.GoFlow(c.flow);
        EXPECT_TRUE(FMFlowHooks_Called(c.list));
        EXPECT_TRUE(FMFlowHooks_Called("DoProShopIconsStreamingPerMenuPos 0"));
        EXPECT_EQ(gFMFlowHooks.proShopBehaviour, c.behaviour);
        EXPECT_EQ(gFMFlowHooks.proShopFlow, c.menuFlow);
        EXPECT_EQ(gFMFlowHooks.proShopArrows, 1);
        e.GoFlow(0);
        // Every mode in the table is 1 or higher, so the expected value here is 0 for each case.
        EXPECT_EQ(gFMFlowHooks.proShopArrows, c.mode == 1 || c.mode >= 2 ? 0 : 1) << "leaving hides the menu";
    }
    // The clubs of golfer 33 are the second club set.
    gg.golfer[0] = 33;
    e.mMode = 1;
    e.GoFlow(10);
    // The table's row for the same flow, run with golfer 0, asked for sub-category 1. The log was
    // not cleared since the last case, but no case asks for "12 2", so a match must come from this
    // entry.
    EXPECT_TRUE(FMFlowHooks_Called("SetupListCacheForCatAndSubCat 12 2"));
    e.GoFlow(0);
}

TEST_F(FaceMoldFlow, TheNameScreenOpensTheKeyboardOverAHiddenGolfer) {
    FE_sCharRenderMgr viewer;
    FE_gCharRenderMgr = &viewer;
    viewer.golferHidden = 0;
    e.mNewUser = 1;
    e.mMode = 0;
    // The zoom control starts visible at level 6, so the 0 and 3 expected below can only come from
    // the name screen hiding and resetting it.
    e.mZoomRotateVisible = 1;
    e.mZoomLevel = 6;
    e.GoFlow(1);
    EXPECT_EQ(gUIVirtualKeyboard.mByteLimit, 29);
    // Two limits apply together: at most 8 characters and at most 29 bytes. A text of multi-byte
    // characters can therefore be long in bytes while still short in characters.
    EXPECT_EQ(gUIVirtualKeyboard.mCharacterLimit, 8);
    EXPECT_TRUE(gUIVirtualKeyboard.mAlternateLocked) << "language 0 locks the alternate layer";
    EXPECT_EQ(viewer.golferHidden, 1);
    EXPECT_EQ(e.mZoomRotateVisible, 0);
    EXPECT_EQ(e.mZoomLevel, 3);
    EXPECT_TRUE(Said("ShowControllerHelpText _root.iTbox "));
    // The viewer is a local, so the global is cleared before it goes out of scope and TearDown
    // closes the screens.
    FE_gCharRenderMgr = nullptr;
}

TEST_F(FaceMoldFlow, ANewGolfersPurchaseMovesTheWalkthroughOn) {
    // The purchase of a new golfer sends "CROSS" to the appearance controller.
    e.mNewUser = 1;
    e.mMode = 0;
    OpenRing(20);
    e.mCurrentFlowScreen = 10;
    e.GoFlow(11);
    // Codes 256 and 4096 both advance the walkthrough, and a return of 0 means the code was used.
    // A code that is not handled returns 1, as 2048 does below.
    EXPECT_EQ(e.ControlAppearanceScreen(256), 0);
    EXPECT_EQ(e.GetCurrentFlowScreen(), 12);
    EXPECT_EQ(e.ControlAppearanceScreen(4096), 0);
    EXPECT_EQ(e.GetCurrentFlowScreen(), 13);
    // On the last clothes flow the same code does not advance the flow number. It ends the section
    // instead: the flow stays at 13, the layout goes back to 0 and both flags are cleared, which
    // is why they are set first.
    e.mControllerFlags[1] = e.mControllerFlags[2] = 1;
    EXPECT_EQ(e.ControlAppearanceScreen(256), 0);
    EXPECT_EQ(e.GetCurrentFlowScreen(), 13) << "the clothes section ends";
    EXPECT_EQ(e.mLayout, 0);
    EXPECT_EQ(e.mControllerFlags[1] + e.mControllerFlags[2], 0);
    EXPECT_EQ(e.ControlAppearanceScreen(2048), 1) << "other codes are passed on";
    e.GoFlow(0);
}

// ---- tattoos and skills -------------------------------------------------------------------------------------

TEST_F(FaceMoldFlow, TattooFlowTwoEndsOnTheLogoEditorWithTheProfilesDesign) {
    CrAPLogoBlock_t* logo = profile->GetCrAPInfo()->logo.get();
    ASSERT_NE(logo, nullptr);
    std::memset(logo->pixels, 9, sizeof logo->pixels);
    // Value-initialised, so userKind is 0, the kind whose design is copied from the profile.
    FE_LogoDesignMgr_t mgr{};
    gFE_LogoDesignMgr = &mgr;
    e.mMode = 5;
    e.mCurrentFlowScreen = 1;
    // Flow 2 is a step and not a place to stay: it ends on flow 3 with the logo editor shown.
    e.GoFlow(2);
    EXPECT_EQ(e.GetCurrentFlowScreen(), 3);
    EXPECT_EQ(gUILogoEditor.mShown, 1);
    EXPECT_EQ(mgr.work.pixels[0], 9);
    // The first and the last of the 4,096 pixels are both checked, so a copy that stops short is
    // caught.
    EXPECT_EQ(mgr.work.pixels[4095], 9);
    EXPECT_EQ(mgr.dirty, 1);
    EXPECT_EQ(e.mSecondaryEntry, 1);
    EXPECT_EQ(gUIMenuCirc.mSaveOnBack, 1);
    // The circular menu is a global that SetUp does not reset, so the flag is put back by hand.
    gUIMenuCirc.mSaveOnBack = 0;

    // Another user kind has no profile design to copy.
    std::memset(mgr.work.pixels, 1, sizeof mgr.work.pixels);
    mgr.userKind = 1;
    // Flow 3 is entered again from itself. The profile still holds 9s and the work block was
    // filled with 1s, so a 1 afterwards shows that nothing was copied.
    e.GoFlow(3);
    EXPECT_EQ(mgr.work.pixels[0], 1);
    e.GoFlow(0);
}

TEST_F(FaceMoldFlow, TheLogoShapeScreenStartsFromTheSavedShapeAndPreviewsIt) {
    CrAPLogoBlock_t* logo = profile->GetCrAPInfo()->logo.get();
    ASSERT_NE(logo, nullptr);
    logo->saved = 1;
    logo->shape = 1;
    FE_LogoDesignMgr_t mgr{};
    // A number other than 0, so the 0 expected below shows that opening the screen resets it.
    mgr.logoNumber = 3;
    gFE_LogoDesignMgr = &mgr;
    e.mMode = 5;
    e.GoFlow(1);
    EXPECT_EQ(e.mToggleItems[0].initialValue, 1);
    // The 46 values are 0 for no template and 1 to 45 for the templates of a shape, which matches
    // the last template that TattooNotice finds in the data.
    EXPECT_EQ(e.mToggleItems[1].valueCount, 46);
    EXPECT_EQ(mgr.shape, 1);
    EXPECT_EQ(mgr.logoNumber, 0);
    EXPECT_EQ(mgr.useWork, 1);
    EXPECT_EQ(LogoSelect_storedLogoType, 1);
    EXPECT_EQ(e.mTattooPreviewDue, 1);
    EXPECT_TRUE(Said("gotoAndPlay /mtgl/mtgl/tatprev a1"));
    e.GoFlow(0);
}

TEST_F(FaceMoldFlow, SkillsReEnteredFromItselfOnlyRefreshesItsClips) {
    e.mMode = 3;
    e.GoFlow(1);
    EXPECT_NE(gUISkills.mState & ZifScreenSubscriber::kOpening, 0u) << "shown";
    EXPECT_EQ(e.mRingState, UIFaceMold::kRingClosed);
    // The lines from the first entry are dropped, so the clip calls found below belong to the
    // second GoFlow.
    movie.lines.clear();
    gUISkills.mRow = 2;  // attribute 3
    e.GoFlow(1);
    EXPECT_EQ(gUISkills.mRow, 2) << "not shown again (a Show starts on row 0)";
    EXPECT_NE(gUISkills.mState & ZifScreenSubscriber::kOpening, 0u) << "not hidden by leaving 1 for 1";
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(Said("gotoAndPlay /skls/skls/fullclip/m" + std::to_string(i) + (i == 2 ? " a" : " ia")));
    // Rows count from 0 and attributes from 1, so row 2 is looked up as attribute 3.
    const int32_t type = UserInfo::GetAssociatedDevPtType(3);
    // Gives the point type shown by each clip n0 to n5. A clip is lit when its type belongs to the
    // selected attribute, and n5, with type 0, is lit for any attribute. If the type were 2, for
    // example, n1 and n5 would play "a" and the other four "ia".
    const int32_t map[6] = {1, 2, 5, 4, 3, 0};
    for (int i = 0; i < 6; ++i) {
        const bool on = map[i] == 0 || map[i] == type;
        EXPECT_TRUE(Said("gotoAndPlay /skls/skls/fullclip/n" + std::to_string(i) + (on ? " a" : " ia"))) << i;
    }
}

// ---- the movie's notices -------------------------------------------------------------------------------------

class TattooNotice : public FaceMoldFlow {
protected:
    void SetUp() override {
        FaceMoldFlow::SetUp();
        data.assign(kFETattooBlockSize, 0);
        // Every byte holds the number of the 4,096-byte image it lies in, so byte 5,000 holds 1. A
        // copied pixel then tells where in the block it was read from.
        for (uint32_t i = 0; i < kFETattooBlockSize; ++i) data[i] = static_cast<uint8_t>(i / kFETemplateImageSize);
        savedData = gTattooDataStruct;
        gTattooDataStruct = data.data();
        gFE_LogoDesignMgr = &mgr;
        mgr = FE_LogoDesignMgr_t{};
        mgr.useWork = 1;
        logo = profile->GetCrAPInfo()->logo.get();
        ASSERT_NE(logo, nullptr);
    }
    void TearDown() override {
        gTattooDataStruct = savedData;
        FaceMoldFlow::TearDown();
    }
    // The logo-shape screen's two rows with the player's values.
    void Rows(int32_t shape, int32_t templ) {
        e.mMode = 5;
        e.GoFlow(1);
        gUIMenuToggle.SetLevelItems();
        ASSERT_EQ(gUIMenuToggle.mItems.count, 2);
        gUIMenuToggle.mItems.data[0].value = shape;
        gUIMenuToggle.mItems.data[1].value = templ;
    }
    std::vector<uint8_t> data;
    uint8_t* savedData = nullptr;
    FE_LogoDesignMgr_t mgr{};
    CrAPLogoBlock_t* logo = nullptr;
};

TEST_F(TattooNotice, ATemplateIsCopiedOnlyWhenTheDataHoldsIt) {
    struct Case {
        const char* what;
        int32_t shape, templ;
        uint8_t saved, savedShape;
        int32_t expectFirst;  // the design's first pixel afterwards
        bool refused;         // a diagnostic says why nothing was copied
    };
    // Pixel values are the 4,096-byte image number of the data block: image 0 is the 1,024-byte head and
    // the first square image starts inside it.
    const Case cases[] = {
        {"no template, saved design of that shape", 0, 0, 1, 0, 7, false},
        {"no template, saved design of another shape", 1, 0, 1, 0, 255, false},
        {"no template, nothing saved", 0, 0, 0, 0, 255, false},
        {"square template 1", 0, 1, 0, 0, 0, false},
        {"square template 45", 0, 45, 0, 0, 44, false},
        {"wide template 1", 1, 1, 0, 0, 45, false},
        {"wide template 45 ends with the data", 1, 45, 0, 0, 89, false},
        {"wide template 46 lies beyond it", 1, 46, 0, 0, 255, true},
    };
    // Template n starts at byte 1,024 + (n - 1) * 4,096, and the wide ones follow the 45 square
    // ones. Square 45 starts at 181,248, in image 44; wide 1 starts at 185,344, in image 45; wide
    // 45 starts at 365,568, in image 89. Wide 46 would start at 369,664, where the data ends.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        logo->saved = c.saved;
        logo->shape = c.savedShape;
        std::memset(logo->pixels, 7, sizeof logo->pixels);
        Rows(c.shape, c.templ);
        mgr.useWork = 1;
        // Each outcome has its own value: 7 is the profile's saved design, 255 a cleared one, a
        // low image number a template, and 3 would mean the work block was not touched.
        std::memset(mgr.work.pixels, 3, sizeof mgr.work.pixels);
        DiagCapture diag;
        e.NotifyTattooUpdate();
        // The image read is 1,024 bytes into a 4,096-byte block: its first pixel is in image n, its last in n+1.
        EXPECT_EQ(mgr.work.pixels[0], c.expectFirst);
        if (c.templ > 0 && !c.refused) {
            EXPECT_EQ(mgr.work.pixels[4095], c.expectFirst + 1);
        }
        // Clearing the design because no template is chosen is normal and stays silent. The
        // diagnostic is expected just for a template that was chosen but cannot be read.
        EXPECT_EQ(diag.contains("tattoo template"), c.refused);
        e.GoFlow(0);
    }
}

TEST_F(TattooNotice, WithoutTheDataOrTheRowsNothingIsReadFromThem) {
    Rows(0, 3);
    // The data goes away after the rows are set, so template 3 is still selected when the notice
    // arrives.
    gTattooDataStruct = nullptr;
    std::memset(mgr.work.pixels, 3, sizeof mgr.work.pixels);
    e.NotifyTattooUpdate();
    EXPECT_EQ(mgr.work.pixels[100], 255) << "no template data: the design is cleared";
    // Going back to the ring hides the toggle menu and leaves it with no rows, which is the state
    // the next part needs.
    e.GoFlow(0);

    // The toggle menu no longer holds the two rows: nothing is copied.
    gTattooDataStruct = data.data();
    std::memset(mgr.work.pixels, 3, sizeof mgr.work.pixels);
    DiagCapture diag;
    e.NotifyTattooUpdate();
    EXPECT_EQ(mgr.work.pixels[100], 3);
    EXPECT_TRUE(diag.contains("tattoo update with 0 toggle rows"));

    // No work block and another user kind: no design to write.
    Rows(0, 3);
    // Set after Rows, because opening the logo-shape flow turns useWork on. With it off and a user
    // kind other than 0, neither the work block nor the profile's logo may be written.
    mgr.useWork = 0;
    mgr.userKind = 2;
    std::memset(logo->pixels, 7, sizeof logo->pixels);
    e.NotifyTattooUpdate();
    EXPECT_EQ(logo->pixels[0], 7);
    e.GoFlow(0);
}

TEST_F(TattooNotice, TheToggleAnimationNoticePlaysThePreviewOnceAndOnlyWithRows) {
    e.mState = ZifScreenSubscriber::kClosed;
    e.mTattooPreviewDue = 1;
    e.NotifyToggleAnimDone();
    EXPECT_FALSE(FMFlowHooks_Called("ManageToggleActiveState")) << "nothing while the editor is closed";

    e.mState = ZifScreenSubscriber::kOpening;
    Rows(1, 0);
    // Opening the flow already played the preview once, so the log is cleared to count just the
    // one played by the notice.
    movie.lines.clear();
    e.NotifyToggleAnimDone();
    EXPECT_TRUE(FMFlowHooks_Called("ManageToggleActiveState"));
    EXPECT_EQ(movie.Count("gotoAndPlay /mtgl/mtgl/tatprev a1"), 1);
    EXPECT_EQ(e.mTattooPreviewDue, 0);
    e.NotifyToggleAnimDone();
    EXPECT_EQ(movie.Count("gotoAndPlay /mtgl/mtgl/tatprev a1"), 1) << "played once";
    e.GoFlow(0);

    // The flag is raised by hand with the menu already hidden. The preview is due but there is no
    // shape to read, so neither the a0 nor the a1 frame may play.
    e.mTattooPreviewDue = 1;
    movie.lines.clear();
    DiagCapture diag;
    e.NotifyToggleAnimDone();
    EXPECT_EQ(movie.Count("gotoAndPlay /mtgl/mtgl/tatprev a1") + movie.Count("gotoAndPlay /mtgl/mtgl/tatprev a0"), 0) << "no rows: no preview";
    EXPECT_TRUE(diag.contains("no rows"));
}

// ---- leaving the editor --------------------------------------------------------------------------------------

TEST_F(FaceMoldFlow, LeavingSavesOnlyAFinishedNewGolferOrChangedSkills) {
    struct Case {
        const char* what;
        int32_t mode;
        uint8_t newUser, fromMySkills, changes;
        int32_t from;
        bool saves, discards;
    };
    const Case cases[] = {
        {"new golfer from the walkthrough's skills", 0, 1, 0, 0, 16, true, false},
        {"new golfer from the name entry", 0, 1, 0, 1, 1, false, true},
        {"new golfer from the basics", 0, 1, 0, 0, 2, false, true},
        {"my-skills with a change", 3, 0, 1, 1, 1, true, false},
        {"my-skills without a change", 3, 0, 1, 0, 1, false, false},
        {"main menu with a change", 3, 0, 0, 1, 1, false, false},
        {"main menu pro shop", 1, 0, 0, 0, 5, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SaveRecord save;
        ResetProfile(0);
        profile->SetUserName("Alder");
        profile->mPresent = c.newUser != 0 ? 0 : 1;
        e.mMode = c.mode;
        e.mNewUser = c.newUser;
        e.mFromMySkills = c.fromMySkills;
        // This field serves as the change flag here: the same my-skills visit saves with 1 and
        // leaves at once with 0.
        e.mSecondaryEntry = c.changes;
        e.mShown = 1;
        OpenRing(3);
        // Counted before leaving, so the one extra thread found in the discard case is the one
        // that hides the editor later.
        const int32_t threads = ZifThreadManager::GetManager()->Count();
        e.mCurrentFlowScreen = c.from;
        e.GoFlow(0);
        EXPECT_EQ(e.mShown, 0);
        EXPECT_EQ(e.GetCurrentFlowScreen(), 0);
        EXPECT_EQ(save.Started(), c.saves);
        if (c.saves) {
            EXPECT_EQ(gMemCardMgr->m_eAction, 0x10001);
            EXPECT_EQ(gMemCardMgr->m_Param.word[0], 1);
            EXPECT_EQ(gMemCardMgr->m_Param.word[1], 0);
            EXPECT_EQ(profile->mPresent, 1) << "the profile counts as present from the save on";
            EXPECT_EQ(e.mDepth, 1) << "the editor waits, hidden, for the save";
            save.Finish(1);
            EXPECT_EQ(e.mDepth, 0) << "a finished save finishes leaving";
            EXPECT_EQ(e.mFromMySkills, 0);
        } else if (c.discards) {
            EXPECT_STRNE(profile->GetUserName(), "Alder") << "the new profile is thrown away";
            EXPECT_EQ(e.mDepth, 1) << "the editor hides on the next frame";
            EXPECT_EQ(ZifThreadManager::GetManager()->Count(), threads + 1);
            // One update stands for the next frame. It runs the waiting thread, which takes the
            // depth from 1 to 0.
            ZifThreadManager::GetManager()->UpdateThread();
            EXPECT_EQ(e.mDepth, 0);
        } else {
            EXPECT_EQ(e.mDepth, 0) << "no save: left at once";
            EXPECT_STREQ(profile->GetUserName(), "Alder");
        }
        // The cases share one editor, so depth and state are set back to closed before the next
        // case opens its ring.
        e.mDepth = 0;
        e.mState = ZifScreenSubscriber::kClosed | ZifScreenSubscriber::kAnyState;
    }
}

TEST_F(FaceMoldFlow, ACancelledSaveComesBackToTheFlowItWasLeftFrom) {
    struct Case {
        const char* what;
        int32_t mode;
        uint8_t newUser;
        int32_t from;
        uint8_t resume;
    };
    const Case cases[] = {
        {"the skills screen keeps this visit's records", 3, 0, 1, 1},
        {"the owned skills items", 3, 0, 2, 0},
        {"the walkthrough's skills screen", 0, 1, 16, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SaveRecord save;
        FMFlowHooks_Reset();
        gUISkills.mResume = gUISkills.mChanged = 0;
        e.mMode = c.mode;
        e.mNewUser = c.newUser;
        // A new golfer and a my-skills visit are the two ways to a save, and each case uses
        // exactly one of them.
        e.mFromMySkills = c.newUser != 0 ? 0 : 1;
        e.mSecondaryEntry = 1;
        OpenRing(3);
        FE_sCharRenderMgr viewer;
        FE_gCharRenderMgr = &viewer;
        viewer.golferHidden = 0;
        // Two different layouts are set so that an exchange can be seen: from flows 1 and 2 the
        // editor ends on layout 1 with 4 saved.
        e.mLayout = 4;
        e.mSavedLayout = 1;
        e.mCurrentFlowScreen = c.from;
        e.GoFlow(0);
        ASSERT_TRUE(save.Started());
        EXPECT_EQ(viewer.golferHidden, 1);
        // A completion value of -1 means the save was cancelled and brings the editor back. The
        // values 0 and 1, used in the other tests, both let it finish leaving.
        save.Finish(-1);
        EXPECT_EQ(e.GetCurrentFlowScreen(), c.from);
        // A resumed visit is shown with its records kept, which counts as changed.
        EXPECT_EQ(gUISkills.mChanged, c.resume);
        EXPECT_EQ(gUISkills.mResume, 0) << "Show takes the flag";
        EXPECT_EQ(e.mLayout, c.from == 16 ? 4 : 1) << "the saved layout comes back";
        EXPECT_EQ(e.mSavedLayout, 4);
        EXPECT_EQ(e.mPriority, 2);
        EXPECT_TRUE(FMFlowHooks_Called("ManageProShopActiveState"));
        if (c.from == 2) {
            EXPECT_EQ(gFMFlowHooks.proShopBehaviour, kPsmMySkillsDef);
        } else {
            EXPECT_NE(gUISkills.mState & ZifScreenSubscriber::kOpening, 0u);
        }
        EXPECT_EQ(e.mDepth, 1) << "the editor stays open";
        // The editor is still open on its flow here. It is set back by hand, since leaving through
        // GoFlow would start another save.
        e.mCurrentFlowScreen = 0;
        e.mDepth = 0;
        FE_gCharRenderMgr = nullptr;
    }
}

TEST_F(FaceMoldFlow, ASaveThatCannotStartKeepsTheEditorOpenAtItsFlow) {
    // Another action runs: the save machine would refuse the profile save and never complete it.
    SaveRecord save;
    SavedGameTask running;
    // With another task active the machine is not idle, which is all the editor has to notice
    // before it tries to save.
    SavedGameTask::s_pActiveTask = &running;
    e.mMode = 3;
    e.mFromMySkills = 1;
    e.mSecondaryEntry = 1;
    OpenRing(3);
    e.mCurrentFlowScreen = 2;
    DiagCapture diag;
    e.GoFlow(0);
    EXPECT_TRUE(diag.contains("the profile save cannot start now"));
    EXPECT_EQ(SavedGameTask::s_pActiveTask, &running) << "no action was started";
    EXPECT_EQ(e.GetCurrentFlowScreen(), 2) << "back on the owned skills items";
    EXPECT_EQ(e.mDepth, 1);
    EXPECT_EQ(e.mShown, 0);
    // The running task is a local, so the machine is pointed back at the idle task before it goes
    // away. The second attempt to leave needs an idle machine too.
    SavedGameTask::s_pActiveTask = SavedGameTask::s_pIdleTask;

    // Once the machine is idle, leaving again saves.
    e.GoFlow(0);
    EXPECT_TRUE(save.Started());
    EXPECT_EQ(gMemCardMgr->m_eAction, 0x10001);
    save.Finish(0);
    EXPECT_EQ(e.mDepth, 0);
}

TEST_F(FaceMoldFlow, FinishingRestartsTheMainMenuAfterATourShortcutAndFreesTheAltEntryOnce) {
    e.mMode = 1;
    e.mEntryKind = 1;
    gAltProshopEntry = 1;
    // Starts at 0 so that the 1 expected after leaving shows that the characters were freed.
    displayFEGolfer = 0;
    OpenRing(14);
    e.mCurrentFlowScreen = 6;
    e.GoFlow(0);
    EXPECT_EQ(e.mEntryKind, 0);
    EXPECT_EQ(gUIMainMenu.mRestart, 1);
    EXPECT_EQ(movie.Count("StartMenus /mmnu/mmnu"), 1);
    EXPECT_EQ(gAltProshopEntry, 0);
    EXPECT_EQ(displayFEGolfer, 1) << "the face-editing characters were freed";
    // The main menu is not reset by SetUp, so the restart flag is cleared here before the second
    // visit.
    gUIMainMenu.mRestart = 0;

    // The second visit repeats the same steps with the entry kind and the alternate entry now at
    // 0, as the first one left them. What differs in the result comes from those two values alone.
    displayFEGolfer = 0;
    OpenRing(14);
    e.mCurrentFlowScreen = 6;
    e.GoFlow(0);
    EXPECT_EQ(movie.Count("StartMenus /mmnu/mmnu"), 1) << "a main-menu visit does not restart the menus";
    EXPECT_EQ(displayFEGolfer, 0) << "nothing freed the second time";
}

}  // namespace
