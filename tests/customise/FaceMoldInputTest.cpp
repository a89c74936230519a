// The editor's input: the button gates while menus move or the golfer is rebuilt, the layouts the editor
// handles itself (the test swing, the club bag, the tattoo lists), the turn and zoom controls under the
// pointer, the face graph dragged by the pointer, the graph rows' texts and markers, the slider help, the
// group counter, and hiding the editor.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "core/GLOBALS.h"
#include "core/Input.h"
#include "createplayer/CrAPDB.h"
#include "createplayer/CrAPInfo.h"
#include "createplayer/FECharRenderMgr.h"
#include "createplayer/FECrAPLoader.h"
#include "createplayer/LogoDesign.h"
#include "customise/UIFMLoading.h"
#include "customise/UIFaceMold.h"
#include "customise/UIFaceMoldFlowHooks.h"
#include "customise/UIFaceMoldShop.h"
#include "customise/UIInTheBag.h"
#include "customise/UILogoEditor.h"
#include "customise/UISkills.h"
#include "shot/CustomSwingFE.h"
#include "tests/support/FrontEndMovieLog.h"
#include "tests/support/GaudLog.h"
#include "tests/support/ProfileSetup.h"
#include "tests/uiruntime/UiRuntimeFixture.h"
#include "ui/UIMenuVert.h"
#include "ui/ZifControllerListener.h"

namespace {

// These codes are passed to HandleInput as single presses. Holding a button is a separate matter:
// the pointer code reads it from the pad word in gInput, where kDragBit is set. A drag therefore
// needs both, first the press and then the held bit.
constexpr int32_t kLeft = 1, kRight = 2, kDown = 4, kUp = 8, kTriangle = 16, kCross = 256, kSelect = 2048;
constexpr uint32_t kDragBit = 0x08000000u;

// A sequence step that never finishes. It keeps a screen's mSequence busy until ClearSequence
// removes it, so a test can hold a menu "opening" or "closing" for as long as it likes.
TZifSequenceStatus Wait(IZifSubscriberBase*, bool, void*) { return kZifSequenceNotFinished; }

// The fixture runs the editor and its neighbouring screens without a movie, and the calls they
// make to one are read back from the log in `movie`. Nearly everything under test is a global or a
// static, so SetUp writes each starting value explicitly and a test changes just the ones it is
// about. Presses go in through HandleInput and pointer moves through HandleMouseInput, with held
// buttons taken from the pad word.
class FaceMoldInput : public ZifRuntimeTest {
protected:
    void SetUp() override {
        ZifRuntimeTest::SetUp();
        ResetProfile(0);
        USERMgr()->SetCurrentPlayer(0);
        info = GetCurrentUserInfo()->GetCrAPInfo();
        ASSERT_NE(info, nullptr);
        info->gender = 0;
        FE_gCharRenderMgr = &viewer;
        viewer.currentSlot = &viewer.slot;
        // The golfer starts ready and fully visible and the loader idle, which is the state in
        // which the button gates let presses through. Without it the presses in the tests below
        // would be swallowed before they reach a layout.
        viewer.slot.ready = 1;
        viewer.golferAlpha = 1.0f;
        FECrAPLoader::GetInstance()->Reset();
        FECrAPLoader::GetInstance()->state = FECrAPLoader::kIdle;
        FMFlowHooks_Reset();
        // The states are zeroed before Init because these screens keep whatever the previous test
        // left. The casts give the braced list a single element type, which the loop needs to
        // deduce it.
        for (ZifScreenSubscriber* s :
             {static_cast<ZifScreenSubscriber*>(&e), static_cast<ZifScreenSubscriber*>(&gUIMenuToggle),
              static_cast<ZifScreenSubscriber*>(&gUIProShopMenu), static_cast<ZifScreenSubscriber*>(&gUISkills),
              static_cast<ZifScreenSubscriber*>(&gUIInTheBag), static_cast<ZifScreenSubscriber*>(&gUIFMGolfer),
              static_cast<ZifScreenSubscriber*>(&gUIFMLoading), static_cast<ZifScreenSubscriber*>(&gUILogoEditor)})
            s->mState = 0;
        e.mDepth = 0;
        gUIMenuToggle.mDepth = 0;
        e.Init();
        gUIMenuToggle.Init();
        gUIProShopMenu.Init();
        gUISkills.Init();
        gUIInTheBag.Init();
        gUIFMGolfer.Init();
        gUIFMLoading.Init();
        gUILogoEditor.Init();
        e.mMode = 0;
        e.mNewUser = 0;
        e.mCurrentFlowScreen = 0;
        e.mLayout = 0;
        e.mSavedLayout = 0;
        e.mZoomLevel = UIFaceMold::kNoZoomControl;
        e.mZoomActive = 0;
        e.mZoomRotateVisible = 1;
        e.mZoomShellVisible = 1;
        e.mGraphControlState = 2;
        e.mGraphStickSide = 2;
        e.mAdjustmentGroup = 0;
        e.mStreamSlot6Loaded = 0;
        UIMenuBase::s_arrow_owner = nullptr;
        UIFaceMold::zoom_restore_count = 0;
        UIFaceMold::count_down = 0.0f;
        UIFaceMold::last_feature = UIFaceMold::kNoGroup;
        FE_CrAS_InTestSwing = 0;
        ZifControllerListener::mActiveController = 0;
        gInput.channels[0].padWord = 0;
    }
    void TearDown() override {
        gInput.channels[0].padWord = 0;
        FE_CrAS_InTestSwing = 0;
        // Steps still queued are dropped before the screens close. One like Wait would never end
        // by itself.
        for (ZifScreenSubscriber* s :
             {static_cast<ZifScreenSubscriber*>(&gUIMenuToggle), static_cast<ZifScreenSubscriber*>(&gUIProShopMenu),
              static_cast<ZifScreenSubscriber*>(&gUISkills)})
            s->mSequence.ClearSequence();
        if (gUILogoEditor.mShown != 0) gUILogoEditor.Hide();
        e.Close();
        gUIMenuToggle.Close();
        gUIProShopMenu.Close();
        gUISkills.Close();
        gUIInTheBag.Close();
        gUIFMGolfer.Close();
        gUIFMLoading.Close();
        gUILogoEditor.Close();
        ZifControllerListener::ClearStack();
        UIMenuBase::s_arrow_owner = nullptr;
        FECrAPLoader::GetInstance()->Reset();
        // The viewer is a member of the fixture, so the global pointer to it must be gone before
        // the fixture is destroyed.
        FE_gCharRenderMgr = nullptr;
        gFE_LogoDesignMgr = nullptr;
        ResetProfile(0);
        ZifRuntimeTest::TearDown();
    }
    // The toggle menu as its open steps leave it, with the row clips laid out ("iTglMenu.menu.mK").
    void ToggleMenuStandsStill() {
        UIMenuToggle& t = gUIMenuToggle;
        // A failed ASSERT leaves this helper but not the test that called it, so a test that
        // depends on the menu has to check mDepth again itself.
        ASSERT_GT(t.mDepth, 0);
        t.SetLevelItems();
        t.mSequence.ClearSequence();
        std::snprintf(t.mClipPrefix, sizeof t.mClipPrefix, "iTglMenu.menu.m");
        // The cursor has a prefix and a visible-row count of its own. Both are set from the menu
        // before ActivateItem puts the cursor on row 0.
        t.mCursor.mClipPrefix = t.mClipPrefix;
        t.mCursor.mVisibleRows = t.mVisibleRows;
        t.mCursor.ActivateItem(0, 1);
    }
    // The appearance mode on a face-graph screen (5 head shape, 6 body shape) with its graph rows shown.
    void OnGraphScreen(int32_t flow) {
        e.mMode = 0;
        // GoFlow has to come first, since the helper after it expects the toggle menu to be shown.
        // The log is cleared last so that a test sees none of the calls made while setting up.
        e.GoFlow(flow);
        ToggleMenuStandsStill();
        e.SetLayout(2);
        movie.Clear();
    }
    // Reads the slider stored in the player's profile. For an inverted axis this is 100 minus the
    // value the graph holds.
    int32_t Slider(int32_t n) const { return info->sliders[n]; }

    UIFaceMold& e = gUIFaceMold;
    CrAPInfo_t* info = nullptr;
    FE_sCharRenderMgr viewer;
    FrontEndMovieLog movie;
};

// ---- the gates ------------------------------------------------------------------------------------------

// Layout 6 passes "UP" on (1), so a swallowed press reads 0.
TEST_F(FaceMoldInput, ButtonsWaitWhileMenusMoveOrTheGolferIsRebuiltExceptOnScreensWithoutHim) {
    struct Case {
        const char* what;
        ZifScreenSubscriber* moving;  // a screen whose open or close steps still run
        bool slotReady;
        bool loaderIdle;
        float alpha;
        int32_t mode, flow;
        uint8_t newUser;
        int32_t want;
    };
    // The first seven rows close one gate at a time, with the alpha limit between 0.25 (swallowed)
    // and 0.26 (passed). With no golfer in the slot, the loader and the alpha don't matter. The
    // later rows all have a busy loader and alpha 0, so a 1 there means the screen is exempt.
    // Screen 2 of mode 0 is exempt just for a new golfer, as the last row shows.
    const Case cases[] = {
        {"all still", nullptr, true, true, 1.0f, 0, 4, 0, 1},
        {"toggle menu opening", &gUIMenuToggle, true, true, 1.0f, 0, 4, 0, 0},
        {"pro-shop menu closing", &gUIProShopMenu, true, true, 1.0f, 0, 4, 0, 0},
        {"skills opening", &gUISkills, true, true, 1.0f, 3, 1, 0, 0},
        {"loader busy", nullptr, true, false, 1.0f, 0, 4, 0, 0},
        {"golfer faded to 0.25", nullptr, true, true, 0.25f, 0, 4, 0, 0},
        {"golfer at 0.26", nullptr, true, true, 0.26f, 0, 4, 0, 1},
        {"no golfer yet", nullptr, false, false, 0.0f, 0, 4, 0, 1},
        {"skills mode", nullptr, true, false, 0.0f, 3, 2, 0, 1},
        {"tattoo mode", nullptr, true, false, 0.0f, 5, 4, 0, 1},
        {"search settings", nullptr, true, false, 0.0f, 2, 1, 0, 1},
        {"search results", nullptr, true, false, 0.0f, 2, 2, 0, 0},
        {"new golfer's basics", nullptr, true, false, 0.0f, 0, 2, 1, 1},
        {"new golfer's presets", nullptr, true, false, 0.0f, 0, 3, 1, 0},
        {"a known golfer's basics", nullptr, true, false, 0.0f, 0, 2, 0, 0},
    };
    for (const Case& c : cases) {
        viewer.slot.ready = c.slotReady ? 1 : 0;
        FECrAPLoader::GetInstance()->state = c.loaderIdle ? FECrAPLoader::kIdle : FECrAPLoader::kStreaming;
        viewer.golferAlpha = c.alpha;
        e.mMode = c.mode;
        e.mCurrentFlowScreen = c.flow;
        e.mNewUser = c.newUser;
        e.mLayout = 6;
        if (c.moving != nullptr) {
            // Wait is made the only step of the moving screen, and it is removed again after the
            // press so that the next case isn't blocked by it.
            c.moving->mSequence.ClearSequence();
            c.moving->mSequence.AddSequenceFunc(c.moving->Handle(), &Wait, nullptr);
        }
        EXPECT_EQ(e.HandleInput(kUp), c.want) << c.what;
        if (c.moving != nullptr) c.moving->mSequence.ClearSequence();
    }
}

TEST_F(FaceMoldInput, TheTurnAndZoomControlsAndTheGraphTakeTheirPressesBeforeTheLayout) {
    // Layout 6 passes a press on with 1, so a 0 below means that something ahead of the layout has
    // used it.
    e.mLayout = 6;
    e.mZoomLevel = UIFaceMold::kZoom;
    EXPECT_EQ(e.HandleInput(kCross), 0);
    EXPECT_EQ(e.mZoomActive, 1) << "a control under the pointer is engaged";
    // mZoomLevel says which control is under the pointer and mZoomActive whether it is engaged.
    // The flag is put back by hand so that the next press has to set it again.
    e.mZoomActive = 0;
    EXPECT_EQ(e.HandleInput(kSelect), 0);
    EXPECT_EQ(e.mZoomActive, 1);
    e.mZoomActive = 0;
    EXPECT_EQ(e.HandleInput(kUp), 1) << "other buttons go on to the layout";
    EXPECT_EQ(e.mZoomActive, 0);

    // With no control under the pointer, the presses that follow can only be used by the graph.
    // mGraphControlState is 0 over the graph row, 1 while a point is dragged and 2 away from the
    // row.
    e.mZoomLevel = UIFaceMold::kNoZoomControl;
    e.mCurrentFlowScreen = 5;
    e.mGraphControlState = 0;
    EXPECT_EQ(e.HandleInput(kSelect), 0);
    EXPECT_EQ(e.mGraphControlState, 1) << "over the graph row the press starts a drag";
    e.mGraphControlState = 2;
    EXPECT_EQ(e.HandleInput(kSelect), 0) << "used even away from the graph";
    EXPECT_EQ(e.mGraphControlState, 2);

    e.mCurrentFlowScreen = 4;
    gUIMenuToggle.mCurrentItemHasAllFocus = true;
    EXPECT_EQ(e.HandleInput(kTriangle), 1) << "a row holding all focus takes every button";
    gUIMenuToggle.mCurrentItemHasAllFocus = false;
}

// ---- the layouts the editor handles itself --------------------------------------------------------------

TEST_F(FaceMoldInput, LayoutsWithoutAControllerUseOrPassOnTheirButtons) {
    struct Case {
        int32_t layout, code, want;
    };
    // Only layout 6 answers 1 here. The others return 0 even for buttons they do nothing with, and
    // so does -1, which is no layout at all.
    const Case cases[] = {
        {0, kCross, 0}, {0, kTriangle, 0}, {6, kUp, 1},   {6, kCross, 1},  {6, kLeft, 1}, {9, kCross, 0},
        {9, kUp, 0},    {11, kCross, 0},   {-1, kUp, 0},  {10, kRight, 0},
    };
    for (const Case& c : cases) {
        e.mLayout = c.layout;
        GaudLog sounds;
        EXPECT_EQ(e.HandleInput(c.code), c.want) << "layout " << c.layout << " code " << c.code;
        EXPECT_EQ(e.mLayout, c.layout) << "layout " << c.layout << " code " << c.code;
        // Layout 10 hands its buttons to the club bag, which can play its own cursor sound, so
        // silence isn't required of it.
        if (c.layout != 10) {
            EXPECT_EQ(sounds.Count("Gaud_PlayUISound"), 0) << "layout " << c.layout;
        }
    }
}

// "TRIANGLE" during the test swing brings the swing-tune list back whether or not the swing still runs;
// only a running swing is stopped.
TEST_F(FaceMoldInput, BackFromTheTestSwingShowsTheSwingTuneListAgain) {
    for (uint8_t running : {1, 0}) {
        for (uint8_t fresh : {0, 1}) {
            // The menu is hidden first so that a depth above 0 afterwards must come from the
            // press. Its steps are dropped as well, because a menu that is still moving would make
            // the gate swallow "TRIANGLE".
            gUIMenuToggle.Hide();
            gUIMenuToggle.mSequence.ClearSequence();  // as if its steps had run
            e.mMode = 4;
            e.mCurrentFlowScreen = 2;
            e.mNewUser = fresh;
            // The two layouts trade places: 9 is current and 5 saved before the press, 5 is
            // current and 9 saved after it.
            e.mLayout = 9;
            e.mSavedLayout = 5;
            FE_CrAS_InTestSwing = running;
            movie.Clear();
            GaudLog sounds;
            EXPECT_EQ(e.HandleInput(kTriangle), 0);
            EXPECT_EQ(FE_CrAS_InTestSwing, 0);
            EXPECT_EQ(sounds.Count("Gaud_PlayUISound 1"), 1);
            EXPECT_GT(gUIMenuToggle.mDepth, 0) << "running " << int{running};
            EXPECT_STREQ(gUIMenuToggle.mTitle, "UI_SwingTune");
            EXPECT_EQ(gUIMenuToggle.mVisibleRows, 7);
            EXPECT_EQ(gUIMenuToggle.mMode, 4);
            EXPECT_EQ(e.mLayout, 5);
            EXPECT_EQ(e.mSavedLayout, 9);
            EXPECT_TRUE(movie.Has("ClearHelpText _root.iTbox tBck"));
            EXPECT_TRUE(movie.Has(std::string("ShowControllerHelpText _root.iTbox ") + (fresh ? "CrAS2" : "CrAS")));
        }
    }
}

TEST_F(FaceMoldInput, TheClubBagTakesEveryButtonAndBackBringsTheGolferBack) {
    e.mLayout = 10;
    e.mSavedLayout = 1;
    viewer.golferHidden = 1;
    e.mZoomRotateVisible = 0;
    // A zeroed header takes the place of the database for this test, and the former pointer is
    // restored at the end because `db` is a local. The checks in between are all EXPECTs, so a
    // failing one still reaches the restore.
    FE_CrAPDBHeader db{};
    FE_CrAPDBHeader* const savedDb = FE_CrAPDB::gFE_CrAPDB;
    FE_CrAPDB::gFE_CrAPDB = &db;
    db.changeFlag = 0;
    GaudLog sounds;
    EXPECT_EQ(e.HandleInput(kDown), 0);
    EXPECT_EQ(sounds.Count("Gaud_PlayUISound 0"), 1) << "the bag moved its cursor";
    EXPECT_EQ(e.mLayout, 10);
    EXPECT_EQ(viewer.golferHidden, 1);
    // Leaving the bag undoes several things at once: the saved layout 1 returns, the golfer is
    // unhidden, and the turn and zoom controls show again, both in the editor's field and in the
    // movie.
    EXPECT_EQ(e.HandleInput(kTriangle), 0);
    EXPECT_EQ(sounds.Count("Gaud_PlayUISound 1"), 1) << "the bag closed";
    EXPECT_EQ(e.mLayout, 1);
    EXPECT_EQ(viewer.golferHidden, 0);
    EXPECT_EQ(e.mZoomRotateVisible, 1);
    EXPECT_EQ(movie.Value("/fmac/fmac/zoomRotate/_visible"), "1");
    // The flag began at 0, so 1 shows that it was raised while the bag was in use.
    EXPECT_EQ(db.changeFlag, 1);
    FE_CrAPDB::gFE_CrAPDB = savedDb;
}

// The tattoo lists, entered from the ring, are used through the toggle menu below the editor and left
// with "TRIANGLE" back to the ring; the pointer reaches them too.
TEST_F(FaceMoldInput, TheTattooListsAreUsedAndLeftBackToTheRing) {
    // Kept past the test's early returns; the fixture clears the pointer afterwards.
    static FE_LogoDesignMgr_t mgr;
    // A static keeps its contents when the test is run again in the same process, so it is reset
    // before use.
    mgr = FE_LogoDesignMgr_t{};
    gFE_LogoDesignMgr = &mgr;
    for (int32_t flow : {1, 4, 5}) {
        e.mMode = 5;
        e.mCurrentFlowScreen = 0;
        e.SetLayout(6);
        e.GoFlow(flow);
        ToggleMenuStandsStill();
        ASSERT_GT(gUIMenuToggle.mDepth, 0) << flow;
        const int32_t before = gUIMenuToggle.mItems.data[0].value;
        for (int32_t code : {kRight, kLeft, kDown, kUp}) {
            // A 1 means the editor left the button alone. The test then gives it to the toggle
            // menu itself, as the listener below would receive it. The value is compared straight
            // after RIGHT, before LEFT can step it back.
            ASSERT_EQ(e.HandleInput(code), 1) << "flow " << flow << " code " << code;
            gUIMenuToggle.HandleInput(code);
            if (code == kRight) {
                EXPECT_NE(gUIMenuToggle.mItems.data[0].value, before) << "the list below took RIGHT, flow " << flow;
            }
        }
        EXPECT_EQ(e.HandleMouseInput(100.0f, 100.0f), 1) << "the pointer goes on to the list, flow " << flow;
        // The sound log starts only now, so cursor sounds from the list don't mix with the single
        // back sound expected.
        GaudLog sounds;
        EXPECT_EQ(e.HandleInput(kTriangle), 0);
        EXPECT_EQ(sounds.Count("Gaud_PlayUISound 1"), 1);
        EXPECT_EQ(gUIMenuToggle.mDepth, 0) << "the list is hidden, flow " << flow;
        EXPECT_EQ(e.mCurrentFlowScreen, 0);
        EXPECT_EQ(e.mLayout, 1) << "back on the ring";
    }
}

// ---- the turn and zoom controls -------------------------------------------------------------------------

TEST_F(FaceMoldInput, TheControlUnderThePointerIsFoundByItsRectangleEdgesIncluded) {
    struct Case {
        float x, y;
        uint8_t shell;
        int32_t want;
    };
    // The controls share the x range 460 to 505 and are stacked in y: zoom from 285 to 326, turn
    // right below it, and turn left from 367 to 410. On the common edge y = 326 the zoom wins
    // while its shell is visible, and turn right gets the point when it isn't. At 367 turn left
    // wins, while 366.9 is still turn right.
    const Case cases[] = {
        {460.0f, 285.0f, 1, UIFaceMold::kZoom},       {505.0f, 326.0f, 1, UIFaceMold::kZoom},
        {505.0f, 326.0f, 0, UIFaceMold::kTurnRight},  {460.0f, 367.0f, 1, UIFaceMold::kTurnLeft},
        {480.0f, 366.9f, 1, UIFaceMold::kTurnRight},  {505.0f, 410.0f, 1, UIFaceMold::kTurnLeft},
        {505.0f, 410.1f, 1, UIFaceMold::kNoZoomControl}, {459.9f, 300.0f, 1, UIFaceMold::kNoZoomControl},
        {505.1f, 300.0f, 1, UIFaceMold::kNoZoomControl}, {480.0f, 284.9f, 1, UIFaceMold::kNoZoomControl},
    };
    for (const Case& c : cases) {
        // Every case starts with no control found, so a result can't be left over from the one
        // before.
        e.mZoomLevel = UIFaceMold::kNoZoomControl;
        e.mZoomShellVisible = c.shell;
        EXPECT_EQ(e.HandleMouseInputForRotateZoomButtons(c.x, c.y), c.want != UIFaceMold::kNoZoomControl)
            << c.x << "," << c.y;
        EXPECT_EQ(e.mZoomLevel, c.want) << c.x << "," << c.y;
    }
    e.mZoomRotateVisible = 0;
    e.mZoomLevel = UIFaceMold::kNoZoomControl;
    EXPECT_FALSE(e.HandleMouseInputForRotateZoomButtons(480.0f, 300.0f)) << "hidden controls are never found";
    EXPECT_EQ(e.mZoomLevel, UIFaceMold::kNoZoomControl);
}

TEST_F(FaceMoldInput, MovingBetweenControlsFadesTheShellsWithASound) {
    GaudLog sounds;
    e.HandleMouseInputForRotateZoomButtons(480.0f, 300.0f);
    e.HandleMouseInputForRotateZoomButtons(480.0f, 305.0f);
    e.HandleMouseInputForRotateZoomButtons(480.0f, 390.0f);
    e.HandleMouseOffScreen();
    // The move from y 300 to 305 stays on the zoom control and adds no line. The move to 390 fades
    // the old shell out before the new one fades in, and leaving the screen fades out the last.
    // The whole list is compared, so an extra call or a different order fails.
    const std::vector<std::string> want = {
        "gotoAndPlay /fmac/fmac/zoomRotate/zoomShell fadeIn",
        "gotoAndPlay /fmac/fmac/zoomRotate/zoomShell fadeOut",
        "gotoAndPlay /fmac/fmac/zoomRotate/lRotateShell fadeIn",
        "gotoAndPlay /fmac/fmac/zoomRotate/lRotateShell fadeOut",
    };
    EXPECT_EQ(movie.lines, want);
    EXPECT_EQ(sounds.Count("Gaud_PlayUISound 0"), 2) << "one per control entered, none on leaving";
    EXPECT_EQ(e.mZoomLevel, UIFaceMold::kNoZoomControl);
}

TEST_F(FaceMoldInput, HoldingTheControlsTurnsAndZoomsAndTheZoomReturns120FramesAfterRelease) {
    // Current and target turn start equal, so the only movement measured is that of the held
    // control. Each update turns by 0.05: 1.0 to 0.95, then to 0.90.
    viewer.currentTurn = viewer.targetTurn = 1.0f;
    viewer.idleCameraState = 1;
    viewer.appliedCameraState = 0;
    e.mLayout = 1;
    // The first update has no button held and only finds the control. The press then engages it,
    // and turning begins with the next update that sees the button held.
    e.HandleMouseInput(480.0f, 390.0f);
    ASSERT_EQ(e.mZoomLevel, UIFaceMold::kTurnLeft);
    EXPECT_EQ(e.HandleInput(kSelect), 0);
    gInput.channels[0].padWord = kDragBit;
    EXPECT_EQ(e.HandleMouseInput(480.0f, 390.0f), 0);
    EXPECT_NEAR(viewer.currentTurn, 0.95f, 1e-5f) << "one turn step left";
    gInput.channels[0].padWord = 0x01000000u;
    e.HandleMouseInput(480.0f, 390.0f);
    EXPECT_NEAR(viewer.currentTurn, 0.90f, 1e-5f) << "the second button holds it too";

    // The button is released before the pointer moves, so the turn control lets go and the zoom
    // control can be found and engaged in its place.
    gInput.channels[0].padWord = 0;
    e.HandleMouseInput(480.0f, 300.0f);
    ASSERT_EQ(e.mZoomLevel, UIFaceMold::kZoom);
    e.HandleInput(kCross);
    gInput.channels[0].padWord = kDragBit;
    e.HandleMouseInput(480.0f, 300.0f);
    EXPECT_EQ(viewer.turning, 1) << "zoomed in";
    EXPECT_EQ(viewer.appliedCameraState, 1);
    EXPECT_EQ(UIFaceMold::zoom_restore_count, 120);

    gInput.channels[0].padWord = 0;
    // The count was left at 120 by the last zoomed update. Each of these 120 frames uses up one
    // and keeps the zoom, and the next frame finds the count empty and ends it.
    for (int32_t frame = 1; frame <= 120; ++frame) {
        e.HandleMouseOffScreen();
        ASSERT_EQ(viewer.turning, 1) << "still zoomed after " << frame << " frames";
    }
    e.HandleMouseOffScreen();
    EXPECT_EQ(viewer.turning, 0) << "the zoom returns on the 121st frame";
}

// ---- the face graph -------------------------------------------------------------------------------------

// Without a movie every clip stands at (0, 0): the row's graph spans x -40 to 160 (the left point's half
// to 60) and y 74 to 174.
TEST_F(FaceMoldInput, AGraphPointDraggedToTheCornersStopsAtZeroAndOne) {
    OnGraphScreen(5);
    ASSERT_EQ(gUIMenuToggle.mItems.data[0].kind, 13);
    struct Case {
        float pickX;  // where the press picks the point
        float x, y;   // where it is dragged
        int32_t stick, first, second;
    };
    // Group 0 (male): left point sliders 16 and 22, right point 17 and 19; all inverted but 19.
    const Case cases[] = {
        {30.0f, -40.0f, 74.0f, 0, 0, 0},    {30.0f, 60.0f, 174.0f, 0, 100, 100},
        {30.0f, -400.0f, -50.0f, 0, 0, 0},  {30.0f, 900.0f, 900.0f, 0, 100, 100},
        {100.0f, 60.0f, 74.0f, 1, 0, 0},    {100.0f, 160.0f, 174.0f, 1, 100, 100},
        {100.0f, 10.0f, 124.0f, 1, 50, 0},  {100.0f, 110.0f, 124.0f, 1, 50, 50},
    };
    for (const Case& c : cases) {
        // Releasing the button ends the previous drag, so this pointer update picks a point
        // afresh. Where the pointer stands decides which: x 30 lies in the left half (stick 0), x
        // 100 in the right (stick 1).
        gInput.channels[0].padWord = 0;
        EXPECT_EQ(e.HandleMouseInput(c.pickX, 150.0f), 0);
        ASSERT_EQ(e.mGraphControlState, 0) << "over the graph row";
        ASSERT_EQ(e.mGraphStickSide, c.stick);
        EXPECT_EQ(e.HandleInput(kSelect), 0);
        gInput.channels[0].padWord = kDragBit;
        EXPECT_EQ(e.HandleMouseInput(c.x, c.y), 0);
        const AnalogStickGroup& g = e.mGraphGroups[0];
        EXPECT_EQ(g.value[c.stick][0], c.first) << "vertical, dragged to " << c.x << "," << c.y;
        EXPECT_EQ(g.value[c.stick][1], c.second) << "horizontal, dragged to " << c.x << "," << c.y;
        if (c.stick == 0) {
            EXPECT_EQ(Slider(16), 100 - c.first);
            EXPECT_EQ(Slider(22), 100 - c.second);
        } else {
            EXPECT_EQ(Slider(17), 100 - c.first);
            EXPECT_EQ(Slider(19), c.second);
        }
        // A drag also notes its group as the last feature, here group 0.
        EXPECT_EQ(UIFaceMold::last_feature, 0);
    }
    // The row shows where the point went.
    EXPECT_STREQ(gUIMenuToggle.mItems.data[0].graphTexts[4], "50%");
}

TEST_F(FaceMoldInput, ADragNeedsTheHeldButtonAndAGroup) {
    OnGraphScreen(5);
    // The point is picked and pressed as for a real drag, but the button is no longer held at the
    // next update. That alone must end the drag without moving the slider.
    e.HandleMouseInput(30.0f, 150.0f);
    e.HandleInput(kSelect);
    ASSERT_EQ(e.mGraphControlState, 1);
    const int32_t before = Slider(16);
    gInput.channels[0].padWord = 0;
    e.HandleMouseInput(60.0f, 174.0f);
    EXPECT_EQ(Slider(16), before) << "released: the pointer only highlights";
    EXPECT_EQ(e.mGraphControlState, 0);

    // UpdateGraphingControlsFromMouse is called directly from here on, because HandleMouseInput
    // would need a held button and an active drag to get this far. First the stick and then the
    // group is made invalid.
    e.mGraphStickSide = 2;
    EXPECT_EQ(e.UpdateGraphingControlsFromMouse(0, 60.0f, 174.0f), 0) << "no point picked";
    EXPECT_EQ(Slider(16), before);
    e.mGraphStickSide = 0;
    e.mAdjustmentGroup = UIFaceMold::kNoGroup;
    EXPECT_EQ(e.UpdateGraphingControlsFromMouse(0, 60.0f, 174.0f), 0) << "no group";
    EXPECT_EQ(Slider(16), before);
    EXPECT_EQ(UIFaceMold::last_feature, UIFaceMold::kNoGroup) << "the last group is noted all the same";
}

// Resting on the list's up or down area steps once, then again after 75 quiet pointer updates.
TEST_F(FaceMoldInput, TheGraphListsUpAndDownAreasRepeatEvery75Updates) {
    // y 50 lies above the graph and 400 below it, which are the up and down areas.
    for (float y : {50.0f, 400.0f}) {
        UIFaceMold::count_down = 0.0f;
        std::vector<int32_t> steps;
        for (int32_t update = 0; update < 160; ++update) {
            // The countdown is read before the call because the call changes it. At 0 or less the
            // call makes a step and reloads the delay.
            const float before = UIFaceMold::count_down;
            e.HighlightFMGraphingItem(100.0f, y);
            if (before <= 0.0f) {
                EXPECT_EQ(UIFaceMold::count_down, UIFaceMold::REPEAT_DELAY);
                steps.push_back(update);
            }
            EXPECT_EQ(e.mGraphControlState, 2);
        }
        // A step loads the delay of 75 and the next 75 updates count it down, so steps come 76
        // updates apart: 0, 76 and 152.
        EXPECT_EQ(steps, (std::vector<int32_t>{0, 76, 152})) << "y " << y;
    }
    // On the head-shape screen each step moves the adjustment group with the graph rows.
    OnGraphScreen(5);
    UIFaceMold::count_down = 0.0f;
    std::vector<int32_t> groups;
    // 153 updates run from 0 to 152, just enough to include the third step. The group goes from 0
    // to 1 on the first update and has reached 3 on the last.
    for (int32_t update = 0; update < 153; ++update) {
        e.HandleMouseInput(100.0f, 400.0f);
        groups.push_back(e.mAdjustmentGroup);
    }
    EXPECT_EQ(groups[0], 1);
    EXPECT_EQ(groups[75], 1);
    EXPECT_EQ(groups[76], 2);
    EXPECT_EQ(groups[152], 3);
    EXPECT_EQ(gUIMenuToggle.mCursor.mActiveIndex, 3);
}

TEST_F(FaceMoldInput, AGraphRowShowsItsLabelsPercentagesMarkersAndArea) {
    info->sliders[16] = 30;  // group 0, left point, vertical (inverted)
    info->sliders[22] = 80;  // left point, horizontal (inverted)
    info->sliders[17] = 10;  // right point, vertical (inverted)
    info->sliders[19] = 40;  // right point, horizontal
    // The byte after the sliders: an axis without a slider must not read it.
    reinterpret_cast<int8_t*>(info)[offsetof(CrAPInfo_t, sliders) + CrAPInfo_t::kNumSliders] = 55;
    OnGraphScreen(5);
    // The percent texts are shared by every group: the row's own are current right after its refresh.
    e.UpdateCurrentGraphingToggle();
    const UIMenuToggleItem& row = gUIMenuToggle.mItems.data[0];
    EXPECT_STREQ(row.graphTexts[0], "UI_FMG_SIZE_SPACING");
    EXPECT_STREQ(row.graphTexts[1], "UI_FMG_LIDS");
    EXPECT_STREQ(row.graphTexts[2], "30%");
    EXPECT_STREQ(row.graphTexts[3], "80%");
    EXPECT_STREQ(row.graphTexts[4], "10%");
    EXPECT_STREQ(row.graphTexts[5], "40%");
    // The first four numbers are the marker positions, left point then right, vertical before
    // horizontal. Inverted axes give 100 - 30 = 70, 100 - 80 = 20 and 100 - 10 = 90, and the last
    // axis keeps its 40. The other four are the graph's left, top, right and bottom edges. The
    // percentages above show the sliders as stored.
    EXPECT_EQ(std::vector<int32_t>(row.graphValues, row.graphValues + 8),
              (std::vector<int32_t>{70, 20, 90, 40, -40, 74, 160, 174}));

    // Group 3 has no slider on the right point's horizontal axis, group 10 none on its vertical one.
    UIMenuToggleItem item{};
    item.kind = 13;
    // The item's index selects the group, so a bare item is enough to fill any group without
    // scrolling the menu to it.
    item.index = 3;
    e.UpdateGraphingToggle(&item);
    // A marker value of -1 means that the axis has no slider. The text and the stored group value
    // read 0 instead.
    EXPECT_EQ(item.graphValues[3], -1);
    EXPECT_STREQ(item.graphTexts[5], "0%") << "the axis reads 0, not the byte after the sliders";
    EXPECT_EQ(e.mGraphGroups[3].value[1][1], 0);
    item.index = 10;
    e.UpdateGraphingToggle(&item);
    // The sliders of group 10 still stand at 50, which inverted is 50 again. The third value is
    // the right point's missing vertical axis.
    EXPECT_EQ(std::vector<int32_t>(item.graphValues, item.graphValues + 4), (std::vector<int32_t>{50, 50, -1, 50}));
    item.index = 11;
    // The 7 is a mark that must survive. Valid groups run from 0 to 10, so index 11 leaves the
    // item untouched, and so does a valid index on a row of another kind.
    item.graphValues[0] = 7;
    e.UpdateGraphingToggle(&item);
    EXPECT_EQ(item.graphValues[0], 7) << "the head shape has eleven groups";
    item.index = 0;
    item.kind = 8;
    e.UpdateGraphingToggle(&item);
    EXPECT_EQ(item.graphValues[0], 7) << "only graph rows are filled";
    EXPECT_STREQ(e.GetStickPct(0, 9), e.GetStickPct(0, 0)) << "an axis outside 0-3 reads axis 0";
}

TEST_F(FaceMoldInput, TheGroupCounterCountsTheScreensGroups) {
    struct Case {
        int32_t mode, flow;
        uint8_t female;
        int32_t group;
        const char* want;
    };
    // The number shown is the group minus the screen's first group, plus 1. The body shape starts
    // at group 12 for a male golfer and at 11 for a female one, so group 14 reads 14 - 12 + 1 = 3
    // of 3 or 14 - 11 + 1 = 4 of 4. Other screens and modes get an empty text.
    const Case cases[] = {
        {0, 5, 0, 0, "1 / 11"}, {0, 5, 1, 10, "11 / 11"}, {0, 6, 0, 12, "1 / 3"}, {0, 6, 0, 14, "3 / 3"},
        {0, 6, 1, 11, "1 / 4"}, {0, 6, 1, 14, "4 / 4"},   {0, 4, 0, 0, ""},       {1, 5, 0, 0, ""},
        {100, 6, 0, 12, ""},
    };
    for (const Case& c : cases) {
        info->gender = c.female;
        e.mMode = c.mode;
        e.mCurrentFlowScreen = c.flow;
        e.mAdjustmentGroup = c.group;
        e.UpdateAdjustmentGroupCountDisplay();
        EXPECT_EQ(movie.Value("/mtgl/mtgl/scrnum"), c.want) << "mode " << c.mode << " flow " << c.flow;
    }
}

TEST_F(FaceMoldInput, TheSliderHelpFollowsTheScreenAndTheCurrentRow) {
    struct Case {
        int32_t mode, flow;
        uint8_t fresh;
        int32_t rowKind;  // -1: no toggle menu
        const char* want;  // null: no help shown
    };
    // The text depends on the mode, the screen, whether the golfer is new, and the kind of the
    // current row. Mode 4, screen 1 gives "CrAS2a" on a row of kind 8 but "sel_adj_bck" on one of
    // kind 6, and the graph screen changes from "fmgraph" to "fmgraph2" for a new golfer.
    const Case cases[] = {
        {0, 0, 0, 8, nullptr},         {1, 5, 0, 8, nullptr},         {0, 10, 0, 6, "vtsp"},
        {0, 5, 0, 13, "fmgraph"},      {0, 5, 1, 13, "fmgraph2"},     {0, 6, 0, 6, "CrAS"},
        {0, 6, 1, -1, "CrAS2na"},      {4, 1, 0, 8, "CrAS2a"},        {0, 7, 0, 8, "fmac"},
        {0, 7, 1, 8, "fmnew"},         {0, 14, 1, 8, "CrAS2na"},      {0, 15, 1, 8, "CrAS2na"},
        {4, 1, 0, 6, "sel_adj_bck"},   {4, 2, 0, 6, "tBck"},          {4, 3, 0, -1, "CrAS2"},
        {0, 14, 1, 6, "next_adj_bck"}, {0, 15, 1, 6, "tBck"},         {0, 4, 0, 6, "fmsrb"},
        {0, 4, 1, 6, "fmba"},
    };
    for (const Case& c : cases) {
        // The menu of the previous case is put away first, so a case with row kind -1 really runs
        // without one.
        gUIMenuToggle.Hide();
        gUIMenuToggle.mSequence.ClearSequence();
        if (c.rowKind >= 0) {
            e.mToggleItems[0] = UIOptionRow{};
            e.mToggleItems[0].kind = c.rowKind;
            e.mToggleItems[0].labelKey = "UI_X";
            e.mNumToggleItems = 1;
            e.mCurrentFlowScreen = 0;  // rows built as no graph screen, so they stay as given
            e.ShowToggleScreen("UI_X", 4, 1, false);
            ToggleMenuStandsStill();
        }
        // The case's own screen is set only once the menu is built, and the log is cleared after
        // that, so the lines examined come from SetSliderHelpText alone.
        e.mMode = c.mode;
        e.mCurrentFlowScreen = c.flow;
        e.mNewUser = c.fresh;
        movie.Clear();
        e.SetSliderHelpText();
        // Only the show calls are collected. Comparing the whole list means that help shown twice
        // fails as well as the wrong help.
        std::vector<std::string> shown;
        for (const std::string& l : movie.lines)
            if (l.rfind("ShowControllerHelpText", 0) == 0) shown.push_back(l);
        const std::vector<std::string> want =
            c.want ? std::vector<std::string>{std::string("ShowControllerHelpText _root.iTbox ") + c.want}
                   : std::vector<std::string>{};
        EXPECT_EQ(shown, want) << "mode " << c.mode << " flow " << c.flow << " new " << int{c.fresh};
        EXPECT_EQ(movie.Has("ClearHelpText _root.iTbox "), c.want != nullptr);
        // The counter is written on every screen but 0, even where no help is shown, as in mode 1
        // on screen 5.
        EXPECT_EQ(movie.values.count("/mtgl/mtgl/scrnum"), c.flow != 0 ? 1u : 0u) << "the counter follows";
    }
}

// ---- hiding -----------------------------------------------------------------------------------------------

TEST_F(FaceMoldInput, HidingPutsTheControlsAwayAndForgetsANewGolfer) {
    // These values are moved away from their resting state first, so the checks after Hide can't
    // pass on what the fixture set up.
    e.mNewUser = 1;
    e.mLayout = 3;
    e.mZoomLevel = UIFaceMold::kZoom;
    e.mZoomActive = 1;
    gUIMenuToggle.mPointerToggling = 1;
    e.Hide();
    EXPECT_EQ(e.mLayout, 0);
    EXPECT_EQ(e.mNewUser, 0);
    EXPECT_EQ(e.mZoomRotateVisible, 0);
    EXPECT_EQ(movie.Value("/fmac/fmac/zoomRotate/_visible"), "0");
    EXPECT_EQ(e.mZoomLevel, UIFaceMold::kNoZoomControl);
    EXPECT_EQ(e.mZoomActive, 0);
    EXPECT_EQ(gUIMenuToggle.mPointerToggling, 0);
    EXPECT_TRUE(movie.Has("ClearHelpText _root.iTbox "));
}

}  // namespace
