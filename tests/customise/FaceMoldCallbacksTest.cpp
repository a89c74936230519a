// The editor's per-frame callbacks (the waits for the golfer model, its clubs and the part loader; the
// first appearance; the swing-tune pose), the two movie notices, and face graphing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "character/Character.h"
#include "core/GLOBALS.h"
#include "createplayer/CrAPDB.h"
#include "createplayer/CrAPInfo.h"
#include "createplayer/FECharRenderMgr.h"
#include "createplayer/FECrAPLoader.h"
#include "createplayer/FETextureMgr.h"
#include "createplayer/LogoDesign.h"
#include "customise/UIFMLoading.h"
#include "customise/UIFaceMold.h"
#include "frontend/FrontEndMovie.h"
#include "game/GamePlayer.h"
#include "game/GamePlayerManager.h"
#include "shot/CustomSwingFE.h"
#include "tests/createplayer/CrAPProfileFixture.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/ProfileSetup.h"
#include "tests/uiruntime/UiRuntimeFixture.h"
#include "ui/UIMenuVert.h"
#include "ui/ZifThreadManager.h"

namespace {

class CallMovie : public FrontEndMovie {
public:
    void Call(const char* function, const char* target, const char* argument) override {
        lines.push_back(std::string(function) + " " + (target ? target : "-") +
                        (argument ? std::string(" ") + argument : ""));
    }
    void SetFloat(const char*, float) override {}
    void SetInt(const char*, int32_t) override {}
    void PlayVideo(const char*, uint8_t) override {}
    bool Has(const std::string& line) const { return std::count(lines.begin(), lines.end(), line) > 0; }
    std::vector<std::string> lines;
};

using Thread = int32_t (*)(IZifSubscriberBase*);

// The toggle menu's rows: its array holds a 32-bit address, so they live in the program's globals.
UIMenuToggleItem gRows[32];
void SetRows(int32_t count) {
    std::fill(std::begin(gRows), std::end(gRows), UIMenuToggleItem{});
    gUIMenuToggle.mItems.data = gRows;
    gUIMenuToggle.mItems.count = count;
}

class FaceMoldCallbacks : public ZifRuntimeTest {
protected:
    void SetUp() override {
        ZifRuntimeTest::SetUp();
        savedMovie_ = gFrontEndMovie;
        gFrontEndMovie = &movie;
        ResetProfile(0);
        USERMgr()->SetCurrentPlayer(0);
        info = GetCurrentUserInfo()->GetCrAPInfo();
        ASSERT_NE(info, nullptr);
        for (int32_t s = 45; s <= 51; ++s) info->equipped[s] = -1;  // no clubs: nothing to stream
        viewer = std::make_unique<FE_sCharRenderMgr>();
        FE_gCharRenderMgr = viewer.get();
        viewer->currentSlot = &viewer->slot;
        viewer->slot.requestedModel = 23;
        viewer->slot.character = &golfer;
        viewer->slot.ready = 0;
        viewer->golferAlpha = 0.5f;
        FECrAPLoader::GetInstance()->Reset();
        gg.pauseWord = 0;
        UIFaceMold& e = gUIFaceMold;
        e.mState = 0;
        e.mDepth = 0;
        e.mRingState = -1;
        e.mNewUser = 0;
        e.mEntryKind = 0;
        e.mStartPos = 1;
        e.mLayout = 0;
        e.mCurrentFlowScreen = 0;
        e.mFrontLoadStage = 0;
        e.mWaitFields = 0;
        e.mPoseTrackingOff = 0;
        e.mTattooPreviewDue = 0;
        e.Init();
        gUIFMLoading.mState = 0;
        gUIFMLoading.mShown = 0;
        gUIFMLoading.Init();
        gUIFMGolfer.mState = 0;
        gUIFMGolfer.Init();
        movie.lines.clear();
    }
    void TearDown() override {
        gUIFaceMold.Close();
        gUIFMLoading.Close();
        gUIFMGolfer.Close();
        ZifControllerListener::ClearStack();
        FECrAPLoader::GetInstance()->Reset();
        if (GamePlayerMgr() != nullptr) GetGamePlayer(0)->character = nullptr;
        FE_gCharRenderMgr = nullptr;
        viewer->slot.character = nullptr;  // the test's golfer is not the viewer's to free
        viewer.reset();
        gFrontEndMovie = savedMovie_;
        ZifRuntimeTest::TearDown();
    }
    static int32_t Run(Thread t) { return t(gUIFaceMold.Handle()); }
    // Runs a callback until it reports done; the number of frames it took, or -1 past `limit`.
    static int32_t FramesUntilDone(Thread t, int32_t limit) {
        for (int32_t frame = 1; frame <= limit; ++frame)
            if (Run(t) == 1) return frame;
        return -1;
    }

    CallMovie movie;
    FrontEndMovie* savedMovie_ = nullptr;
    std::unique_ptr<FE_sCharRenderMgr> viewer;
    TCharacter golfer{};
    CrAPInfo_t* info = nullptr;
};

TEST(FaceMoldAge, BracketsChangeAtTwelveEighteenThirtyFiveAndFiftyFive) {
    const int32_t cases[][2] = {{8, 0},  {11, 0}, {12, 1}, {17, 1}, {18, 2},
                                {34, 2}, {35, 3}, {54, 3}, {55, 4}, {90, 4}};
    for (const auto& c : cases) EXPECT_EQ(UIFaceMold::AgeBracket(c[0]), c[1]) << "age " << c[0];
}

TEST_F(FaceMoldCallbacks, EmptyClubSlotsSubmitNothingSoTheClubWaitEndsOnTheNextFrame) {
    FECrAPLoader& loader = *FECrAPLoader::GetInstance();
    viewer->slot.ready = 1;
    gUIFaceMold.mEquippedClubsLoaded = 0;
    gUIFaceMold.Show(2);
    ASSERT_EQ(gUIFMLoading.mShown, 1) << "the clubs are not loaded: the editor waits";
    ASSERT_EQ(gUIFaceMold.mDepth, 0);

    EXPECT_EQ(Run(&UIFaceMold::FrontLoadClubsThread_func), 0) << "the request frame";
    EXPECT_EQ(loader.groupCount, 0);
    EXPECT_EQ(loader.state, FECrAPLoader::kIdle) << "nothing to load: the loader stays idle";
    EXPECT_EQ(Run(&UIFaceMold::FrontLoadClubsThread_func), 1);
    EXPECT_EQ(gUIFaceMold.mEquippedClubsLoaded, 1);
    EXPECT_EQ(gUIFaceMold.mFrontLoadStage, 0);
    EXPECT_EQ(gUIFMLoading.mShown, 0);
    EXPECT_EQ(gUIFaceMold.mDepth, 1) << "the stored mode opens";
    EXPECT_EQ(gUIFaceMold.GetCurrentFlowScreen(), 1);

    // A busy loader is left alone.
    loader.state = FECrAPLoader::kStreaming;
    loader.groupCount = 3;
    EXPECT_EQ(gUIFaceMold.RequestEquippedClubsLoad(), FECrAPLoader::kBusy);
    EXPECT_EQ(loader.groupCount, 3);
    EXPECT_EQ(loader.state, FECrAPLoader::kStreaming);
}

// The equipped clubs go to the part loader as one group that starts at once; empty slots and the other
// wear slots are left out.
TEST_F(FaceMoldCallbacks, TheEquippedClubsGoToTheLoaderAsOneGroup) {
    FE_manager = &gTestFEManager;
    FE_CrAPDBMgr()->InitModule();
    crapw::Source source;
    source.assets = {CrAPItem("shirt", 1, "tops", 0), CrAPItem("driver", 12, "woods", 45),
                     CrAPItem("iron", 12, "irons", 47), CrAPItem("putter", 12, "putters", 51)};
    for (size_t i = 0; i < source.assets.size(); ++i) source.assets[i].groupId = int32_t(i);
    const crapw::Chunks chunks = crapw::Build(source, 0);
    FE_CrAPDB::LoadSymbolsfromStream(CrAPTestChunk(FourCC("CR_S"), chunks.symbols));
    FE_CrAPDB::LoadDBfromStream(CrAPTestChunk(FourCC("CR_A"), chunks.records));
    FE_CrAPDBMgr()->SetCurrentGender(0);
    info->equipped[0] = 0;
    info->equipped[45] = 1;
    info->equipped[47] = 2;
    info->equipped[51] = 3;
    info->equipped[46] = 99;  // no such record

    FECrAPLoader& loader = *FECrAPLoader::GetInstance();
    EXPECT_EQ(gUIFaceMold.RequestEquippedClubsLoad(), FECrAPLoader::kAcceptedToStream);
    EXPECT_EQ(loader.state, FECrAPLoader::kGroupStarted);
    ASSERT_EQ(loader.groupCount, 3);
    EXPECT_EQ(loader.group[0], 1);
    EXPECT_EQ(loader.group[1], 2);
    EXPECT_EQ(loader.group[2], 3);
    FE_CrAPDBMgr()->CloseModule();
    FE_manager = nullptr;
}

TEST_F(FaceMoldCallbacks, WithThePauseWordAtFourTheFirstAppearanceEndsAtOnceChangingNothing) {
    gg.pauseWord = 4;
    viewer->slot.ready = 1;
    gUIFaceMold.mCurrentFlowScreen = 4;
    gUIFaceMold.mNewUser = 1;
    EXPECT_EQ(Run(&UIFaceMold::FirstAppearThread_func), 1);
    EXPECT_EQ(gUIFMLoading.mShown, 0) << "the loading screen is not shown";
    EXPECT_EQ(gUIFaceMold.mFrontLoadStage, 0);
    EXPECT_EQ(gUIFaceMold.GetCurrentFlowScreen(), 4);
    EXPECT_EQ(viewer->golferAlpha, 0.5f);
    EXPECT_TRUE(movie.lines.empty());
}

// The new golfer's first appearance: the loading screen, shown before the wait and again every frame of it,
// goes with one hide when the golfer and its clubs are in; the editor opens the hair-and-skin flow.
TEST_F(FaceMoldCallbacks, FirstAppearanceOfANewGolfer) {
    UIFaceMold& e = gUIFaceMold;
    e.mNewUser = 1;
    e.mBypassChosen = 0;
    e.mCurrentFlowScreen = 4;
    gUIFMLoading.Show();
    const uint32_t openState = gUIFMLoading.mState;
    for (int32_t frame = 0; frame < 5; ++frame) ASSERT_EQ(Run(&UIFaceMold::FirstAppearThread_func), 0);
    EXPECT_EQ(gUIFMLoading.mShown, 1);
    EXPECT_EQ(gUIFMLoading.mState, openState) << "showing it again while shown changes nothing";

    viewer->slot.ready = 1;
    EXPECT_EQ(Run(&UIFaceMold::FirstAppearThread_func), 0) << "the golfer is set up and the clubs asked for";
    EXPECT_EQ(viewer->golferAlpha, 0.0f) << "a new golfer starts transparent";
    EXPECT_EQ(e.mFrontLoadStage, 1);
    EXPECT_EQ(Run(&UIFaceMold::FirstAppearThread_func), 1);
    EXPECT_EQ(gUIFMLoading.mShown, 0);
    EXPECT_NE(gUIFMLoading.mState & (ZifScreenSubscriber::kClosing | ZifScreenSubscriber::kClosed), 0u);
    EXPECT_EQ(e.mEquippedClubsLoaded, 1);
    EXPECT_EQ(e.mFrontLoadStage, 0);
    EXPECT_EQ(e.mLayout, 2);
    EXPECT_EQ(e.GetCurrentFlowScreen(), 4) << "on to hair and skin";
    EXPECT_TRUE(movie.Has("gotoAndPlay /fmac/fmac/iFaceMold lShowM"));
    EXPECT_EQ(viewer->golferHidden, 0);
    EXPECT_EQ(e.mZoomRotateVisible, 1);
}

// A new golfer's first appearance takes the head-start preset of its gender and age bracket: 60 presets a
// gender, 12 a bracket; the brackets change at 12, 18, 35 and 55. Without preset data the choice is refused
// (and named in the diagnostic).
TEST_F(FaceMoldCallbacks, TheFirstAppearancePicksTheHeadStartPresetByGenderAndAge) {
    struct Case {
        uint8_t gender;
        int32_t age;
        int32_t preset;
    };
    const Case cases[] = {{0, 11, 0}, {0, 12, 12}, {0, 18, 24}, {1, 35, 96}, {1, 54, 96}, {1, 55, 108}};
    FE_CrAP_Head_Start_Asset_t* const saved = gpFE_CrAP_HeadStart_Data;
    gpFE_CrAP_HeadStart_Data = nullptr;
    viewer->slot.ready = 1;
    gUIFaceMold.mNewUser = 1;
    for (const Case& c : cases) {
        DiagCapture diag;
        info->gender = c.gender;
        UIFaceMold::selAge = c.age;
        gUIFaceMold.mFrontLoadStage = 0;
        EXPECT_EQ(Run(&UIFaceMold::FirstAppearThread_func), 0);
        EXPECT_TRUE(diag.contains("no head-start preset " + std::to_string(c.preset) + " "))
            << "gender " << int(c.gender) << ", age " << c.age;
    }
    static FE_CrAP_Head_Start_Asset_t presets[120];
    gpFE_CrAP_HeadStart_Data = presets;
    DiagCapture diag;
    gUIFaceMold.mFrontLoadStage = 0;
    EXPECT_EQ(Run(&UIFaceMold::FirstAppearThread_func), 0);
    EXPECT_FALSE(diag.contains("head-start preset"));
    gpFE_CrAP_HeadStart_Data = saved;
    info->gender = 0;
    UIFaceMold::selAge = 0;
}

TEST_F(FaceMoldCallbacks, TheBypassQuestionWaitsForItsAnswer) {
    UIFaceMold& e = gUIFaceMold;
    e.mNewUser = 1;
    e.mBypassPending = 1;
    viewer->slot.ready = 1;
    EXPECT_EQ(Run(&UIFaceMold::BypassQueryThread_func), 0);
    EXPECT_EQ(e.mFrontLoadStage, 0) << "nothing happens before the answer";

    // The quick golfer: the first appearance runs inside the question's callback, then the bypass.
    e.mBypassPending = 0;
    e.mBypassChosen = 1;
    EXPECT_EQ(Run(&UIFaceMold::BypassQueryThread_func), 0);
    e.mWalkthroughFlags = 0;
    EXPECT_EQ(Run(&UIFaceMold::BypassQueryThread_func), 1);
    EXPECT_EQ(e.mWalkthroughFlags & 1, 1) << "the bypass follows";
    ASSERT_NE(ZifThreadManager::Existing(), nullptr);
    EXPECT_NE(ZifThreadManager::Existing()->Find(e.Handle(), &UIFaceMold::AfterFMBypassGetSomeClothesOnThread_func),
              nullptr)
        << "the quick golfer is dressed next";
    EXPECT_EQ(e.GetCurrentFlowScreen(), 0) << "the bypass does not enter hair and skin";
    EXPECT_EQ(gUIFMLoading.mShown, 1) << "the loading screen stays while the quick golfer is dressed";

    // Refused: the first appearance goes on as a callback of its own.
    e.mBypassChosen = 0;
    EXPECT_EQ(Run(&UIFaceMold::BypassQueryThread_func), 1);
    EXPECT_EQ(e.mFrontLoadStage, 0) << "the first appearance has not run inside it";
    ASSERT_NE(ZifThreadManager::Existing(), nullptr);
    EXPECT_NE(ZifThreadManager::Existing()->Find(e.Handle(), &UIFaceMold::FirstAppearThread_func), nullptr);
}

// Show's front-load wait as the UI runs it, once a frame: the editor opens when the golfer is in and the
// callback leaves the chain; the part loader's step then runs every frame until the editor closes.
TEST_F(FaceMoldCallbacks, TheFrontLoadRunsOnceAFrameUntilTheEditorOpens) {
    gUIFaceMold.Show(0);
    ZifThreadManager* threads = ZifThreadManager::Existing();
    ASSERT_NE(threads, nullptr);
    ASSERT_NE(threads->Find(gUIFaceMold.Handle(), &UIFaceMold::FrontLoadCharacterThread_func), nullptr);
    for (int32_t frame = 0; frame < 3; ++frame) threads->UpdateThread();
    EXPECT_EQ(gUIFaceMold.mDepth, 0);
    EXPECT_EQ(gUIFMLoading.mShown, 1);

    viewer->slot.ready = 1;
    threads->UpdateThread();
    threads->UpdateThread();
    EXPECT_EQ(threads->Find(gUIFaceMold.Handle(), &UIFaceMold::FrontLoadCharacterThread_func), nullptr);
    EXPECT_EQ(gUIFaceMold.mDepth, 1);
    EXPECT_EQ(gUIFaceMold.GetCurrentFlowScreen(), 4) << "hair and skin";
    EXPECT_EQ(gUIFMLoading.mShown, 0);
    threads->UpdateThread();
    ASSERT_NE(threads->Find(gUIFaceMold.Handle(), &UIFaceMold::StreamerUpdateThread_func), nullptr)
        << "the loader keeps its per-frame step while the editor is open";

    // A request made later (a purchase, a try-on) is stepped to its end: here one with nothing to stream,
    // applied once the golfer has faded out. Before, the callback had ended at the first idle loader and
    // such a request left the loader busy for good.
    FECrAPLoader& loader = *FECrAPLoader::GetInstance();
    loader.state = FECrAPLoader::kFadeThenApply;
    viewer->golferAlpha = 0.0f;
    threads->UpdateThread();
    EXPECT_TRUE(loader.IsIdle());

    // The editor closed: the callback ends.
    gUIFaceMold.mState = ZifScreenSubscriber::kClosed;
    threads->UpdateThread();
    EXPECT_EQ(threads->Find(gUIFaceMold.Handle(), &UIFaceMold::StreamerUpdateThread_func), nullptr);
}

// Every wait gives up after 750 fields without a ready golfer or a finished loader: the loading screen goes
// and the editor is left (before, the player sat behind a screen that eats every button for good).
TEST_F(FaceMoldCallbacks, WaitsGiveUpAfterSevenHundredFiftyFields) {
    struct Case {
        const char* what;
        Thread thread;
        bool golferReady;     // else the loader stays busy
        int32_t setupFrames;  // frames before the waiting starts
    };
    const Case cases[] = {
        {"front-load, no model", &UIFaceMold::FrontLoadCharacterThread_func, false, 0},
        {"front-load, clubs never in", &UIFaceMold::FrontLoadCharacterThread_func, true, 1},
        {"club wait", &UIFaceMold::FrontLoadClubsThread_func, true, 1},
        {"first appearance, no model", &UIFaceMold::FirstAppearThread_func, false, 0},
        {"first appearance, clubs never in", &UIFaceMold::FirstAppearThread_func, true, 1},
        {"custom swing", &UIFaceMold::CrASFirstAppearThread_func, false, 0},
        {"tattoos", &UIFaceMold::TattooDelayThread_func, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        DiagCapture diag;
        viewer->slot.ready = c.golferReady ? 1 : 0;
        FECrAPLoader::GetInstance()->state = FECrAPLoader::kFadingOut;  // the golfer never fades: busy
        sbGroupingEnabled = 0;
        bSaveGroupingState = 1;
        gUIFaceMold.mCurrentFlowScreen = 4;
        gUIFMLoading.Show();
        for (int32_t i = 0; i < c.setupFrames; ++i) ASSERT_EQ(Run(c.thread), 0);
        EXPECT_EQ(FramesUntilDone(c.thread, 1000), UIFaceMold::kWaitGiveUpFields);
        EXPECT_EQ(gUIFMLoading.mShown, 0) << "the loading screen goes";
        EXPECT_EQ(gUIFaceMold.GetCurrentFlowScreen(), 0) << "the editor is left";
        EXPECT_EQ(gUIFaceMold.mFrontLoadStage, 0);
        EXPECT_EQ(gUIFaceMold.mWaitFields, 0);
        EXPECT_TRUE(diag.contains("not ready after 750 fields"));
        if (c.thread == &UIFaceMold::FrontLoadCharacterThread_func) {
            EXPECT_EQ(sbGroupingEnabled, 1) << "the grouping flag is put back";
        }
    }
}

TEST_F(FaceMoldCallbacks, AGolferReadyBeforeTheLimitIsNotGivenUp) {
    gUIFaceMold.mMode = 4;
    gUIFaceMold.mStartPos = 2;
    for (int32_t i = 0; i < UIFaceMold::kWaitGiveUpFields - 1; ++i)
        ASSERT_EQ(Run(&UIFaceMold::CrASFirstAppearThread_func), 0);
    viewer->slot.ready = 1;
    EXPECT_EQ(Run(&UIFaceMold::CrASFirstAppearThread_func), 1);
    EXPECT_EQ(gUIFaceMold.GetCurrentFlowScreen(), 2) << "the start flow";
    EXPECT_EQ(gUIFaceMold.mLayout, 1);
    if (GamePlayerMgr() != nullptr) {
        EXPECT_EQ(GetGamePlayer(0)->character, &golfer) << "player 0 swings the editor's golfer";
    }
    EXPECT_EQ(gUIFaceMold.mWaitFields, 0);
}

TEST_F(FaceMoldCallbacks, TheTattooScreenOpensOnceTheGolferIsReady) {
    gUIFaceMold.mMode = 5;
    viewer->golferHidden = 1;
    EXPECT_EQ(Run(&UIFaceMold::TattooDelayThread_func), 0);
    viewer->slot.ready = 1;
    EXPECT_EQ(Run(&UIFaceMold::TattooDelayThread_func), 1);
    EXPECT_EQ(viewer->golferHidden, 0);
    EXPECT_EQ(gUIFaceMold.mZoomRotateVisible, 1);
    EXPECT_EQ(gUIFaceMold.mCursor.mVisibleRows, 3);
    EXPECT_EQ(gUIFaceMold.mSavedLayout, 6);
    EXPECT_EQ(gUIFaceMold.mLayout, 1);
}

class FaceMoldPose : public FaceMoldCallbacks {
protected:
    void SetUp() override {
        FaceMoldCallbacks::SetUp();
        FE_CrAS_CurrSwingPos = 0;
        fTargetTime = -1.0f;
        // A visit's tracking ended before this one: refused rows are reported afresh.
        gUIFaceMold.mPoseTrackingOff = 1;
        gUIFaceMold.CrASUpdatePose();
        gUIFaceMold.mPoseTrackingOff = 0;
    }
    void TearDown() override {
        gUIMenuToggle.mItems.count = 0;
        FaceMoldCallbacks::TearDown();
    }
    // A swing-tune list of `rows` rows with row `current` highlighted.
    void Rows(int32_t rows, int32_t current) {
        SetRows(rows);
        gUIMenuToggle.mCursor.mActiveIndex = current;
        gUIMenuToggle.mCursor.mNoActivation = 0;
    }
    // One frame of the pose callback after the golfer reached the last pose asked for.
    int32_t Frame() {
        fTargetTime = -1.0f;
        return Run(&UIFaceMold::CrASUpdatePose_func);
    }
};

TEST_F(FaceMoldPose, ThePoseMovesOneStepAFrameTowardTheRow) {
    Rows(19, 18);
    std::vector<int32_t> poses;
    for (int32_t frame = 0; frame < 6; ++frame) {
        EXPECT_EQ(Frame(), 0);
        poses.push_back(CrAS_FE_GetSwingPos());
    }
    EXPECT_EQ(poses, (std::vector<int32_t>{1, 2, 3, 4, 4, 4})) << "row 18 is pose 4: four frames";

    gUIMenuToggle.mCursor.mActiveIndex = 2;  // pose 1
    EXPECT_EQ(Frame(), 0);
    EXPECT_EQ(CrAS_FE_GetSwingPos(), 3);

    // While the golfer still moves to the last pose, the next step waits.
    fTargetTime = 0.5f;
    EXPECT_EQ(Run(&UIFaceMold::CrASUpdatePose_func), 0);
    EXPECT_EQ(CrAS_FE_GetSwingPos(), 3);

    gUIFaceMold.mPoseTrackingOff = 1;
    EXPECT_EQ(Frame(), 1) << "tracking off ends the callback";
}

TEST_F(FaceMoldPose, WithoutARowOrBeyondThePoseTableThePoseStays) {
    DiagCapture diag;
    FE_CrAS_CurrSwingPos = 2;
    Rows(0, 0);
    EXPECT_EQ(Frame(), 0);
    EXPECT_EQ(CrAS_FE_GetSwingPos(), 2) << "no rows";
    EXPECT_TRUE(diag.contains("no current row"));

    Rows(21, 20);
    EXPECT_EQ(Frame(), 0);
    EXPECT_EQ(Frame(), 0);
    EXPECT_EQ(CrAS_FE_GetSwingPos(), 2) << "row 20 has no pose";
    EXPECT_EQ(
        std::count_if(diag.lines().begin(), diag.lines().end(),
                      [](const std::string& l) { return l.find("row 20 has no pose") != std::string::npos; }),
        1)
        << "reported once, not every frame";

    Rows(21, 0);
    gUIMenuToggle.mCursor.mNoActivation = 1;  // the list is not ready
    EXPECT_EQ(Frame(), 0);
    EXPECT_EQ(CrAS_FE_GetSwingPos(), 2);
}

// ---- movie notices ----------------------------------------------------------------------------------

// ---- face graphing ----------------------------------------------------------------------------------

std::vector<std::pair<std::string, float>> gLayerWrites;
void RecordLayer(const char* name, float value) {
    gLayerWrites.emplace_back(name, value);
}

class FaceGraph : public FaceMoldCallbacks {
protected:
    void SetUp() override {
        FaceMoldCallbacks::SetUp();
        saved_ = UIFaceMold::sGraphLayerWriter;
        UIFaceMold::sGraphLayerWriter = &RecordLayer;
        gUIFaceMold.mFaceGraphingEnabled = 1;
        gUIFaceMold.mGraphFlags = 0;
        gUIFaceMold.mAdjustmentGroup = 0;
        gLayerWrites.clear();
    }
    void TearDown() override {
        UIFaceMold::sGraphLayerWriter = saved_;
        FaceMoldCallbacks::TearDown();
    }
    // The layers last written at 100, in bit order; -1 when the last write was not a full set of seven.
    static std::vector<int32_t> LayersOn() {
        if (gLayerWrites.size() < 7) return {-1};
        std::vector<int32_t> on;
        for (size_t i = gLayerWrites.size() - 7, k = 0; k < 7; ++i, ++k) {
            if (gLayerWrites[i].first != UIFaceMold::s_graph_blend_names[k]) return {-1};
            if (gLayerWrites[i].second == 100.0f) on.push_back(static_cast<int32_t>(k));
        }
        return on;
    }
    UIFaceMold::GraphLayerWriter* saved_ = nullptr;
};

TEST_F(FaceGraph, EachGroupSwitchesOnItsLayers) {
    // Layers: 0 brow, 1 mouth, 2 nose, 3 cheek, 4 ear, 5 neck, 6 head.
    const std::vector<int32_t> want[16] = {
        {0}, {0}, {6}, {0, 1, 2, 3, 5}, {2}, {2}, {1}, {1}, {3, 4}, {3, 5}, {3}, {}, {}, {}, {}, {}};
    for (int32_t g = 0; g < 16; ++g) {
        gUIFaceMold.mGraphFlags = 0x80;  // an impossible set, so every group writes
        gLayerWrites.clear();
        gUIFaceMold.SetAdjustmentGroup(g);
        EXPECT_EQ(gUIFaceMold.mAdjustmentGroup, g);
        EXPECT_EQ(LayersOn(), want[g]) << "group " << g;
    }
}

TEST_F(FaceGraph, SwitchingGraphingOffAndOn) {
    gUIFaceMold.SetAdjustmentGroup(3);
    ASSERT_EQ(gUIFaceMold.mGraphFlags, 47u);
    gLayerWrites.clear();
    gUIFaceMold.EnableFaceGraphing(0);
    EXPECT_EQ(gLayerWrites.size(), 7u) << "all seven at once";
    EXPECT_EQ(LayersOn(), std::vector<int32_t>{});
    gLayerWrites.clear();
    gUIFaceMold.SetAdjustmentGroup(8);
    EXPECT_TRUE(gLayerWrites.empty()) << "graphing off: no group gives a layer";
    gUIFaceMold.EnableFaceGraphing(1);
    EXPECT_EQ(LayersOn(), (std::vector<int32_t>{3, 4})) << "the current group's layers come back";
}

TEST_F(FaceGraph, TheSameLayersWriteNothingButReloadTheGraphControl) {
    const int32_t pairs[][2] = {{4, 5}, {6, 7}, {0, 1}};
    for (const auto& p : pairs) {
        gUIFaceMold.SetAdjustmentGroup(p[0]);
        gLayerWrites.clear();
        // A slider number no table holds: the reload puts the table's back.
        gUIFaceMold.mGraphGroups[p[1]].slider[0][0] = -5;
        gUIFaceMold.SetAdjustmentGroup(p[1]);
        EXPECT_TRUE(gLayerWrites.empty()) << p[0] << " then " << p[1];
        EXPECT_EQ(gUIFaceMold.mGraphGroups[p[1]].slider[0][0], UIFaceMold::ag_sliders_male[p[1]][0].slider)
            << "the graph control reloads";
    }
    gUIFaceMold.mGraphGroups[0].slider[0][0] = -5;
    gUIFaceMold.UpdateFaceGraphing(UIFaceMold::kNoGroup);
    EXPECT_EQ(gUIFaceMold.mGraphGroups[0].slider[0][0], -5) << "no group, no reload";
}

TEST_F(FaceGraph, SteppingStaysInsideTheFaceOrTheBodyRange) {
    struct Case {
        uint8_t gender;
        int32_t from;
        bool next;
        int32_t to;
    };
    const Case cases[] = {
        {0, 0, false, 0},   {0, 5, false, 4},   {0, 10, true, 10}, {0, 9, true, 10},
        {0, 12, false, 12}, {0, 13, false, 12}, {0, 14, true, 14}, {0, 12, true, 13},
        {1, 11, false, 11}, {1, 12, false, 11}, {1, 14, true, 14},
    };
    for (const Case& c : cases) {
        info->gender = c.gender;
        gUIFaceMold.mAdjustmentGroup = c.from;
        if (c.next)
            gUIFaceMold.NextAdjustmentGroup();
        else
            gUIFaceMold.PrevAdjustmentGroup();
        EXPECT_EQ(gUIFaceMold.mAdjustmentGroup, c.to)
            << "gender " << int(c.gender) << " from " << c.from << (c.next ? " next" : " previous");
    }
    info->gender = 0;
    EXPECT_EQ(gUIFaceMold.FirstBodyAdjustmentGroup(), 12);
    info->gender = 1;
    EXPECT_EQ(gUIFaceMold.FirstBodyAdjustmentGroup(), 11);
}

TEST_F(FaceGraph, LeavingTheHeadShapeScreenTurnsTheLayersOffAndKeepsTheGroup) {
    gUIFaceMold.SetAdjustmentGroup(9);
    gLayerWrites.clear();
    gUIFaceMold.UpdateFaceGraphing(UIFaceMold::kNoGroup);
    EXPECT_EQ(LayersOn(), std::vector<int32_t>{});
    EXPECT_EQ(gUIFaceMold.mGraphFlags, 0u);
    EXPECT_EQ(gUIFaceMold.mAdjustmentGroup, 9);
    gLayerWrites.clear();
    gUIFaceMold.UpdateFaceGraphing(UIFaceMold::kNoGroup);
    EXPECT_TRUE(gLayerWrites.empty()) << "already off";
}

TEST_F(FaceGraph, LayerValuesAreClampedToZeroToHundred) {
    const float cases[][2] = {{150.0f, 100.0f}, {-5.0f, 0.0f}, {100.0f, 100.0f}, {37.5f, 37.5f}, {NAN, 0.0f}};
    for (const auto& c : cases) {
        gLayerWrites.clear();
        gUIFaceMold.UpdateFaceGraphSliderValue("blendmrhFcEarG", c[0]);
        ASSERT_EQ(gLayerWrites.size(), 1u);
        EXPECT_EQ(gLayerWrites[0].second, c[1]) << c[0];
    }
}

TEST(FaceGraphStart, ANewEditorHasGraphingOnGroupZeroAndIdleGraphWords) {
    auto editor = std::make_unique<UIFaceMold>();
    EXPECT_EQ(editor->mFaceGraphingEnabled, 1);
    EXPECT_EQ(editor->mAdjustmentGroup, 0);
    EXPECT_EQ(editor->mGraphFlags, 0u);
    EXPECT_EQ(editor->mGraphControlState, 2) << "idle";
    EXPECT_EQ(editor->mGraphStickSide, 2) << "no point";
}

}  // namespace
