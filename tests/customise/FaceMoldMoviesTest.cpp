// The sample disc's movies of the create-a-golfer editor: the editor's movie loaded when its screen opens,
// the clips the game reaches by path (zoom and turn controls, the golfer frame, the logo-shape preview),
// the ring states, and the dark disc and toggle-menu fade the editor sets per layout.
#include <gtest/gtest.h>

#include <string>

#include "customise/UIFMLoading.h"
#include "customise/UIFaceMold.h"
#include "frontend/FrontEndMovie.h"
#include "tests/fescreens/ScreenMovieFixture.h"
#include "tests/support/DiagCapture.h"
#include "tests/ui/StringTables.h"
#include "uiruntime/ZifAPI.h"
#include "uiruntime/ZifCIH.h"

namespace {

constexpr const char* kEditor = "iFaceMoldScreens.fmac.fmac";

class FaceMoldMovies : public ScreenMovieTest {
protected:
    void SetUp() override {
        ScreenMovieTest::SetUp();
        LoadMovies({"ui/fe_root.zfx", "movies/facemold.zfx"});
        if (HasFatalFailure()) return;
        gUIFaceMold.mState = 0;
        gUIFaceMold.mRingState = -1;
        gUIFaceMold.mLayout = 0;
        gUIFaceMold.mNewUser = 0;
        gUIFaceMold.Init();
    }
    void TearDown() override {
        gUIFaceMold.Close();
        ScreenMovieTest::TearDown();
    }
    static std::string In(const char* path) { return std::string(kEditor) + "." + path; }
    // A clip's alpha, from the clip's own record.
    static float Alpha(const std::string& path) {
        ZifValue* v = ZifActionInterpreter::getVariable(ZifFindLevelInstance(0), nullptr, path.c_str(), true, true);
        auto* clip = static_cast<ZifCIH*>(v);
        return clip != nullptr && v->isCIH(0) && clip->procedural.raw() != 0 ? clip->procedural.get()[7] : 100.0f;
    }
    static float Visible(const std::string& path) { return Number(path + "._visible"); }
};

// Opening 'fmac' loads the editor's movie into its screen clip; the ring is reached as "iFaceMold", the
// editor's clips by the paths the game writes, and the golfer and loading screens open on their clips.
TEST_F(FaceMoldMovies, TheEditorsClipsAnswerThePathsTheGameUses) {
    Open("fmac");
    EXPECT_EQ(Visible("iFaceMoldScreens.fmac"), 1);
    EXPECT_GT(Number("iFaceMold.level1.menu.m3._y"), 0) << "the ring is reached by its root name";
    EXPECT_EQ(Visible(In("zoomRotate")), 0) << "the zoom control waits for the editor";

    ZifSetInternalVariable("/fmac/fmac/zoomRotate/_visible", int32_t{1});
    ZifSetInternalVariable("/fmac/fmac/zoomRotate/zoomShell/_visible", int32_t{0});
    ZifSetInternalVariable("/glfr/glfr/blending/_alpha", int32_t{100});
    EXPECT_EQ(Visible(In("zoomRotate")), 1);
    EXPECT_EQ(Visible(In("zoomRotate.zoomShell")), 0);
    EXPECT_EQ(Alpha("iFaceMoldScreens.glfr.glfr.blending"), 100);

    // The shells light and dim by their frame labels.
    for (const char* shell : {"zoomShell", "lRotateShell", "rRotateShell"}) {
        SCOPED_TRACE(shell);
        const std::string path = std::string("/fmac/fmac/zoomRotate/") + shell;
        gFrontEndMovie->Call("gotoAndPlay", path.c_str(), "fadeIn");
        ZIF_vUpdate(20);
        EXPECT_EQ(Alpha(In((std::string("zoomRotate.") + shell).c_str())), 100);
        gFrontEndMovie->Call("gotoAndPlay", path.c_str(), "fadeOut");
        ZIF_vUpdate(20);
        EXPECT_EQ(Alpha(In((std::string("zoomRotate.") + shell).c_str())), 40);
    }

    for (const char* screen : {"glfr", "fmld"}) {
        SCOPED_TRACE(screen);
        const std::string clip = std::string(screen == std::string("glfr") ? "iFaceMoldScreens." : "iFaceMoldOver.") +
                                 screen;
        EXPECT_EQ(Visible(clip), 0);
        Open(screen);
        EXPECT_EQ(Visible(clip), 1);
    }
    EXPECT_EQ(Text("iFaceMoldOver.fmld.fmld.t"), "Loading");
}

// The shop's money line: the game writes the money into the help box's line, and the editor's movie shows
// and hides that line (no text of its own that nothing fills).
TEST_F(FaceMoldMovies, TheMoneyLineShowsTheMoneyTheGameWrites) {
    Open("fmac");
    DiagCapture diag;
    ZifSetInternalVariable("iTbox.topCircMoney.text.topTextMoney", "$2,500");
    EXPECT_FALSE(diag.contains("names no clip"));
    EXPECT_EQ(Visible("iTbox.topCircMoney"), 0) << "hidden until the shop shows it";
    gFrontEndMovie->Call("ShowTopTextMoney", "/fmac/fmac");
    EXPECT_EQ(Visible("iTbox.topCircMoney"), 1);
    EXPECT_EQ(Text("iTbox.topCircMoney.text.topTextMoney"), "$2,500");
    gFrontEndMovie->Call("HideTopTextMoney", "/fmac/fmac");
    EXPECT_EQ(Visible("iTbox.topCircMoney"), 0);
}

// The logo-shape preview beside the toggle menu turns to the square or the wide shape; the toggle menu
// itself still opens without art (its signature names no clip of that name).
TEST_F(FaceMoldMovies, TheLogoShapePreviewShowsOneShapeAtATime) {
    const std::string preview = "iFaceMoldOver.mtglArt.art.tatprev";
    EXPECT_EQ(Visible(preview + ".sq"), 0);
    EXPECT_EQ(Visible(preview + ".wide"), 0);
    for (const char* label : {"a1", "a0", "a1"}) {
        SCOPED_TRACE(label);
        gFrontEndMovie->Call("gotoAndPlay", "/mtgl/mtgl/tatprev", label);
        ZIF_vUpdate(20);
        const bool wide = label[1] == '1';
        EXPECT_EQ(Visible(preview + ".sq"), wide ? 0 : 1);
        EXPECT_EQ(Visible(preview + ".wide"), wide ? 1 : 0);
    }
    ZifCallFunction("CloseScreen", nullptr, nullptr, 1, "mtgl");
    EXPECT_EQ(Visible("iFaceMoldOver.mtglArt"), 1) << "the toggle menu's screen takes the preview for no clip of its own";
}

// Each ring state plays its label on the ring: the normal and the reduced ring (a page open beside it) show
// their items, the closed ring hides them, and the movie loaded late takes the state the editor already holds.
TEST_F(FaceMoldMovies, RingStatesShowOrHideTheRing) {
    gUIFaceMold.SetRingState(UIFaceMold::kRingClosed);
    Open("fmac");
    EXPECT_EQ(Visible("iFaceMold.level1.menu"), 0) << "a movie loaded after the ring closed starts closed";
    struct Case {
        UIFaceMold::FMRingState state;
        float visible, alpha;
    };
    for (const Case& c : {Case{UIFaceMold::kRingReduced, 1, 100}, Case{UIFaceMold::kRingClosed, 0, 100},
                          Case{UIFaceMold::kRingNormal, 1, 100}, Case{UIFaceMold::kRingReduced, 1, 100}}) {
        SCOPED_TRACE(c.state);
        gUIFaceMold.SetRingState(c.state);
        ZIF_vUpdate(20);
        EXPECT_EQ(Visible("iFaceMold.level1.menu"), c.visible);
        EXPECT_EQ(Alpha("iFaceMold.level1.menu"), c.alpha);
    }
}

// The toggle menu's fade and the dark disc behind the menus follow the layout: hidden on the ring layouts
// 0 and 1, faint under the test swing (9), full elsewhere; the pro-shop state shows the disc except on
// the ring layouts and in preview (8), and always for a new golfer.
TEST_F(FaceMoldMovies, ActiveStatesFadeTheToggleMenuAndTheDarkDiscByLayout) {
    Open("fmac");
    struct Case {
        int32_t layout;
        uint8_t newUser;
        float toggleAlpha;
        int32_t tv;
        float circleAfterToggle;
        float circleAfterShop;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0}, {9, 0, 30, 1, 1, 1},
        {4, 0, 100, 1, 1, 1}, {8, 0, 100, 1, 1, 0}, {1, 1, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "layout " << c.layout << " new " << int(c.newUser));
        gUIFaceMold.mLayout = c.layout;
        gUIFaceMold.mNewUser = c.newUser;
        gUIFaceMold.mTv = -1;
        gUIFaceMold.ManageToggleActiveState();
        EXPECT_EQ(Alpha("iTglMenu"), c.toggleAlpha) << "the editor fades the toggle menu itself";
        EXPECT_EQ(gUIFaceMold.mTv, c.tv);
        EXPECT_EQ(Visible("iFaceMold.blackCircle"), c.circleAfterToggle);
        gUIFaceMold.ManageProShopActiveState();
        EXPECT_EQ(Visible("iFaceMold.blackCircle"), c.circleAfterShop);
    }
}

// The ring opened as the editor opens it, on its movie: the open sequence waits for the movie's answer after
// showing the ring and again after the pull pass, so a movie whose pull pass does not answer leaves the
// editor opening for ever, deaf to every button. On the ring layout each item shows its label's two lines.
TEST_F(FaceMoldMovies, TheRingFinishesOpeningWithItsLabelsDrawn) {
    uitest::KeepStringTable(0, {{"UI_FMM_FMHS", "Hair<BR>and skin"}, {"UI_FMM_GHead", "Head<BR>shape"}});
    uitest::UseLanguage(0);
    gUIFaceMold.mMode = 0;
    gUIFaceMold.SetLayout(1);
    gUIFaceMold.PushLevel(nullptr, nullptr, 7, true);
    int frames = 0;
    while (frames < 40 && (gUIFaceMold.mState & ZifScreenSubscriber::kOpen) == 0) {
        ZIF_vUpdate(20);
        ++frames;
    }
    EXPECT_NE(gUIFaceMold.mState & ZifScreenSubscriber::kOpen, 0u) << "still opening after " << frames << " frames";
    for (int i = 0; i < 10; ++i) ZIF_vUpdate(20);
    EXPECT_EQ(Visible("iFaceMold.level1.menu"), 1);
    EXPECT_EQ(Text("iFaceMold.level1.menu.m0.t"), "Hair");
    EXPECT_EQ(Text("iFaceMold.level1.menu.m0.t2"), "and skin");
    EXPECT_EQ(Text("iFaceMold.level1.menu.m1.t"), "Head");
    EXPECT_EQ(Text("iFaceMold.level1.menu.m1.t2"), "shape");
    gUIFaceMold.SetLayout(0);
}

// With the ring's input (layout 1) on the reduced ring the editor opens with, moving the selection moves
// the highlighted square and names the page it leads to under the column.
TEST_F(FaceMoldMovies, TheReducedRingShowsWhereItsSelectionMoves) {
    uitest::KeepStringTable(0, {{"UI_FMM_FMHS", "Hair<BR>and skin"}, {"UI_FMM_GHead", "Head<BR>shape"}});
    uitest::UseLanguage(0);
    gUIFaceMold.mMode = 0;
    gUIFaceMold.SetLayout(1);
    gUIFaceMold.SetRingState(UIFaceMold::kRingReduced);
    gUIFaceMold.PushLevel(nullptr, nullptr, 7, true);
    for (int i = 0; i < 50; ++i) ZIF_vUpdate(20);
    ASSERT_NE(gUIFaceMold.mState & ZifScreenSubscriber::kOpen, 0u);
    EXPECT_EQ(Visible("iFaceMold.level1.menu"), 1);
    auto lit = [](int k) {  // the highlighted square is frame "a", the third
        return Number("iFaceMold.level1.menu.m" + std::to_string(k) + "._currentframe") == 3;
    };
    for (int step : {1, 2, 0}) {
        SCOPED_TRACE(step);
        gUIFaceMold.mCursor.ActivateItem(step, 1);
        for (int i = 0; i < 10; ++i) ZIF_vUpdate(20);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(lit(k), k == step) << k;
        const char* page[] = {"Hair", "Head", "UI_FMM_GBody"};
        EXPECT_EQ(Text("iFaceMold.rl1"), page[step]);
    }
    gUIFaceMold.SetLayout(0);
}

// The ring opened as the editor opens it for a new golfer (twenty steps, no labels) and for editing the
// look (seven labelled pages): every clip the menu writes is there (a write into no clip leaves an item
// where the movie put it, so the ring would not scroll or fade), the shown rows stand ten units apart with
// the eighth faded out, and each item not highlighted fits its row, so the column never overprints.
struct RingCase {
    const char* name;
    int32_t layout;
    int32_t items;
};

class FaceMoldRing : public FaceMoldMovies, public testing::WithParamInterface<RingCase> {};

TEST_P(FaceMoldRing, TheRingsItemsTakeTheMenusWritesAndKeepToTheirRows) {
    uitest::KeepStringTable(0, {{"UI_FMM_FMHS", "Hair<BR>and skin"}, {"UI_FMM_GHead", "Head<BR>shape"}});
    uitest::UseLanguage(0);
    DiagCapture diag;
    Open("fmac");
    gUIFaceMold.mMode = 0;
    gUIFaceMold.SetLayout(GetParam().layout);
    gUIFaceMold.PushLevel(nullptr, nullptr, GetParam().items, true);
    for (int i = 0; i < 60; ++i) ZIF_vUpdate(20);
    ASSERT_NE(gUIFaceMold.mState & ZifScreenSubscriber::kOpen, 0u);
    EXPECT_FALSE(diag.contains("names no clip")) << (diag.lines().empty() ? "" : diag.lines().front());
    EXPECT_EQ(Visible("iFaceMold.level1"), 1);
    const std::string item = "iFaceMold.level1.menu.m";
    for (int k = 0; k < 7; ++k) {
        SCOPED_TRACE(k);
        const std::string clip = item + std::to_string(k);
        EXPECT_EQ(Alpha(clip), 100);
        if (k > 0) {
            EXPECT_FLOAT_EQ(Number(clip + "._y") - Number(item + std::to_string(k - 1) + "._y"), 10.0f);
        }
        if (k != gUIFaceMold.mCursor.mActiveIndex) {
            EXPECT_LT(Number(clip + "._height"), 10.0f);
        }
    }
    EXPECT_EQ(Alpha(item + "7"), 0) << "seven rows are shown";
    gUIFaceMold.SetLayout(0);
}

INSTANTIATE_TEST_SUITE_P(Layouts, FaceMoldRing,
                         testing::Values(RingCase{"NewGolferSteps", 2, 20}, RingCase{"LabelledPages", 1, 7}),
                         [](const testing::TestParamInfo<RingCase>& info) { return std::string(info.param.name); });

}  // namespace
