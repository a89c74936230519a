// The sample disc's art of the pro-shop item menu and the purchase popup: the menu opens on its own movie,
// whose ready signal starts the behaviour and whose item clips ask to be filled; the clips and texts the
// game writes by path exist; the popup opens, is filled and wraps its highlight, and shows nothing while
// closed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "career/UserManager.h"
#include "core/Locale.h"
#include "customise/UIFaceMold.h"
#include "customise/UIFaceMoldShop.h"
#include "customise/UIProShopMenu.h"
#include "tests/fescreens/ScreenMovieFixture.h"
#include "tests/support/ProfileSetup.h"
#include "ui/ZifControllerListener.h"

namespace {

struct ClipRecorder : IProShopMenuBehavior {
    void OnInit(long) override { ++inits; }
    void UpdateMovieClip(long index, const char* clip, long) override {
        clips.push_back(clip);
        indices.push_back(index);
    }
    void OnMoveSelection(long index, long) override { moves.push_back(index); }
    int inits = 0;
    std::vector<long> moves;
    std::vector<std::string> clips;
    std::vector<long> indices;
};

class ProShopMovies : public ScreenMovieTest {
protected:
    void SetUp() override {
        ScreenMovieTest::SetUp();
        ResetProfile(0);
        USERMgr()->SetCurrentPlayer(0);
    }
    void TearDown() override {
        gUIProShopMenu.Close();
        gUIProShopPopup.Close();
        ZifControllerListener::ClearStack();
        ScreenMovieTest::TearDown();
    }
    static void RunUntilOpen(ZifScreenSubscriber& s) {
        for (int i = 0; i < 30 && (s.mState & ZifScreenSubscriber::kOpen) == 0; ++i) ZIF_vUpdate(20);
    }
};

TEST_F(ProShopMovies, TheMenuOpensOnItsMovieAndItsClipsTakeWhatTheGameWrites) {
    LoadMovies({"ui/fe_root.zfx", "movies/proshop.zfx"});
    if (HasFatalFailure()) return;
    UIProShopMenu& m = gUIProShopMenu;
    m.mState = 0;
    m.Init();
    ClipRecorder behavior;
    m.ShowForEditor(&behavior, 3, 5);
    RunUntilOpen(m);
    ASSERT_NE(m.mState & ZifScreenSubscriber::kOpen, 0u) << "the movie wrote psmu_ac";
    ZIF_vUpdate(20);
    EXPECT_EQ(behavior.inits, 1) << "the movie's go started the behaviour";
    EXPECT_EQ(m.mGo, -1);
    ASSERT_GE(behavior.clips.size(), 3u) << "a clip update per item";
    for (size_t i = 0; i < behavior.clips.size(); ++i)
        EXPECT_EQ(behavior.clips[i], "/psmu/psmu/level1/menu/m" + std::to_string(behavior.indices[i]))
            << "the clip of the item the game loaded";
    EXPECT_EQ(Number("psmu.psmu.nores._alpha"), 0) << "the no-results check ran";

    // Refreshing the visible rows redraws every item of the page (the editor does so after a purchase).
    const size_t drawn = behavior.clips.size();
    m.RefreshVisibleRows();
    EXPECT_EQ(behavior.clips.size(), drawn + 3);

    // The pointer on the third row's bar moves the highlight there and tells the behaviour.
    EXPECT_EQ(m.HandleMouseInput(60.0f, 40.0f + 80.0f + 19.0f), 0);
    ASSERT_FALSE(behavior.moves.empty());
    EXPECT_EQ(behavior.moves.back(), 2);
    EXPECT_EQ(m.CurrentIndex(), 2);
    EXPECT_EQ(Text("psmu.psmu.scrbar.txtCount"), "3/3");

    // The item clip's indicators, tokens and free tag.
    m.SetMenuItemStatIndicators(behavior.clips[1].c_str(), true, false, true, true, false, true, false);
    EXPECT_EQ(Number("psmu.psmu.level1.menu.m1.lock.sub._visible"), 1);
    EXPECT_EQ(Number("psmu.psmu.level1.menu.m1.own.sub._visible"), 0) << "a free item is not shown as owned";
    EXPECT_EQ(Number("psmu.psmu.level1.menu.m1.equip.sub._visible"), 0);
    EXPECT_EQ(Number("psmu.psmu.level1.menu.m1.wardrobe._visible"), 1);
    EXPECT_EQ(Number("psmu.psmu.level1.menu.m1.uniform._visible"), 0);
    ZIF_vUpdate(20);
    EXPECT_EQ(Text("psmu.psmu.level1.menu.m1.freeClip.t"), "FREE");
    m.SetMenuItemTokenIndicators(behavior.clips[1].c_str(), -2, 0, 0, 0);
    EXPECT_EQ(Number("psmu.psmu.level1.menu.m1.tokens._visible"), 0);

    // The description box and the scroll bar.
    m.SetMenuItemBoxInfo("Red cap", 0, 0, "Brand", "Red", "", 0);
    EXPECT_EQ(Text("psmu.psmu.descClip.txtName"), "Red cap");
    EXPECT_EQ(Text("iPSMenu.descClip.txtBrand"), "Brand") << "the movie names itself iPSMenu";
    m.SetMenuItemBoxModInfo(2, 4, 1, -1, 0);
    EXPECT_EQ(Number("psmu.psmu.descClip.iconM._visible"), 1);
    EXPECT_EQ(Number("psmu.psmu.descClip.iconL._visible"), 0);
    m.SetSponsorIcon("");
    EXPECT_EQ(Number("psmu.psmu.descClip.sponw._visible"), 0);
    m.RefreshScrollBar();
    EXPECT_EQ(Text("psmu.psmu.scrbar.txtCount"), "3/3");
    EXPECT_EQ(Number("psmu.psmu.scrbar.MaxVal"), 0);

    // The token popup shows over the list; the distribution rows take their counts.
    m.ShowTokenPopup();
    ZIF_vUpdate(20);
    EXPECT_EQ(Number("psmu.psmu.token._visible"), 1);
    EXPECT_EQ(Text("psmu.psmu.token.m3.txtName"), Locale_GetString("UI_None"));
    m.RefreshTokensDistribution();
    EXPECT_EQ(Text("psmu.psmu.binfo.m8.txtFree"), "x0");
}

TEST_F(ProShopMovies, ThePurchasePopupOpensFilledAndWraps) {
    LoadMovies({"ui/fe_root.zfx"});
    if (HasFatalFailure()) return;
    UIProShopPopup& p = gUIProShopPopup;
    p.mState = 0;
    p.Init();
    gUIFaceMold.mNewUser = 0;
    // Closed, the popup places no box: nothing of it shows over the screens under it.
    const std::string none = Text("pspu.pspu.noSuchClip");
    EXPECT_EQ(Text("pspu.pspu.box"), none) << "the closed popup's box is placed";
    p.Show();
    RunUntilOpen(p);
    EXPECT_NE(Text("pspu.pspu.box"), none);
    ASSERT_NE(p.mState & ZifScreenSubscriber::kOpen, 0u) << "the popup's clip wrote pspu_ac";
    EXPECT_EQ(Text("pspu.pspu.box.txtBuy"), Locale_GetString("UI_PSPch")) << "the open frame's command filled the popup";
    ZIF_vUpdate(20);
    EXPECT_EQ(Number("pspu.pspu.box.m0.lit"), 1);
    p.HandleInput(8);
    ZIF_vUpdate(20);
    EXPECT_EQ(Number("pspu.pspu.box.m2.lit"), 1) << "UP from buy wraps to cancel";
    EXPECT_EQ(Number("pspu.pspu.box.m0.lit"), 0);
    // The buttons' boxes come from the clips: the pointer on the middle button highlights it.
    const float x = 106.0f + 150.0f;
    const float y = 140.0f + 112.0f;
    EXPECT_EQ(p.HandleMouseInput(x, y), 0);
    EXPECT_EQ(p.mChoice, 1);

    p.Hide();
    for (int i = 0; i < 30 && (p.mState & ZifScreenSubscriber::kClosed) == 0; ++i) ZIF_vUpdate(20);
    ASSERT_NE(p.mState & ZifScreenSubscriber::kClosed, 0u) << "the popup's close frame wrote pspu_ac";
    EXPECT_EQ(Text("pspu.pspu.box"), none) << "the box stays after the popup closed";
}

}  // namespace
