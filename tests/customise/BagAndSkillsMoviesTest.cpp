// The sample disc's movies of the club bag and skill-point screens: each screen opens on its own movie,
// whose ready signal ("go" for the bag, the "refresh" command for the skills) makes the game fill the
// clips it reaches by path.
#include <gtest/gtest.h>

#include <cstdlib>

#include <string>

#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "customise/UIFaceMold.h"
#include "customise/UIInTheBag.h"
#include "customise/UISkills.h"
#include "tests/fescreens/ScreenMovieFixture.h"
#include "tests/support/ProfileSetup.h"
#include "ui/UIHelpers.h"
#include "ui/ZifControllerListener.h"

namespace {

class BagAndSkillsMovies : public ScreenMovieTest {
protected:
    void SetUp() override {
        ScreenMovieTest::SetUp();
        ResetProfile(0);
        USERMgr()->SetCurrentPlayer(0);
        profile = GetUserInfo(0);
    }
    void TearDown() override {
        gUIInTheBag.Close();
        gUISkills.Close();
        ZifControllerListener::ClearStack();
        ScreenMovieTest::TearDown();
    }
    // Shows the screen and runs fields until it is open (at most 20).
    static void OpenScreen(ZifScreenSubscriber& s) {
        s.Show();
        for (int i = 0; i < 20 && (s.mState & ZifScreenSubscriber::kOpen) == 0; ++i) ZIF_vUpdate(20);
    }
    UserInfo* profile = nullptr;
};

TEST_F(BagAndSkillsMovies, TheBagOpensOnItsMovieAndFillsItsGridWhenTheMovieIsReady) {
    LoadMovies({"ui/fe_root.zfx", "movies/inthebag.zfx"});
    if (HasFatalFailure()) return;
    profile->mGolferData.clubBag = (1u << 2) | (1u << 9);
    gUIInTheBag.mState = 0;
    gUIInTheBag.Init();
    OpenScreen(gUIInTheBag);
    ASSERT_NE(gUIInTheBag.mState & ZifScreenSubscriber::kOpen, 0u) << "the movie wrote nbag_ac";
    EXPECT_EQ(Text("nbag.nbag.inbag.t1"), "5 / 14") << "clubs 13, 21 and 25 were added";
    EXPECT_EQ(Number("nbag.nbag.inbag.mb2.check._visible"), 1);
    EXPECT_EQ(Number("nbag.nbag.inbag.mb2.lock._visible"), 1) << "the driver group's only club";
    EXPECT_EQ(Number("nbag.nbag.inbag.mb3.check._visible"), 0);
    EXPECT_EQ(Number("nbag.nbag.inbag.mk0.lock._visible"), 1);
    EXPECT_EQ(Text("nbag.nbag.inbag.ma0.txt"), "NO CLUBS") << "no catalogue: no owned set";
    EXPECT_EQ(Number("nbag.nbag.inbag.ma0.lit"), 1) << "the first cell is highlighted";
    // A move lights the next row's cell, within the movie's grid.
    EXPECT_EQ(gUIInTheBag.HandleInput(4), 0);
    ZIF_vUpdate(20);
    EXPECT_EQ(Number("nbag.nbag.inbag.mb0.lit"), 1);
    EXPECT_EQ(Number("nbag.nbag.inbag.ma0.lit"), 0);
}

TEST_F(BagAndSkillsMovies, ThePointerPicksTheBagsCellsThroughTheEditorAndItsSelectTicksTheCell) {
    LoadMovies({"ui/fe_root.zfx", "movies/inthebag.zfx"});
    if (HasFatalFailure()) return;
    profile->mGolferData.clubBag = (1u << 2) | (1u << 9);
    gUIInTheBag.mState = 0;
    gUIInTheBag.Init();
    OpenScreen(gUIInTheBag);
    ASSERT_NE(gUIInTheBag.mState & ZifScreenSubscriber::kOpen, 0u);
    // The middle of cell mb3 (club 3, row 1, column 3) in the movie's coordinates.
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
    UIGetXYWidthHeight("nbag.nbag.inbag.mb3", &x, &y, &w, &h, 1);
    ASSERT_GT(w, 0.0f);
    UIFaceMold& editor = gUIFaceMold;
    const int32_t layout = editor.mLayout;
    editor.mLayout = 10;  // the bag's layout of the editor
    EXPECT_EQ(editor.HandleMouseInput(x + w / 2, y + h / 2), 0);
    EXPECT_EQ(gUIInTheBag.mRow, 1);
    EXPECT_EQ(gUIInTheBag.mColumn, 3);
    ZIF_vUpdate(20);
    EXPECT_EQ(Number("nbag.nbag.inbag.mb3.lit"), 1);
    EXPECT_EQ(Number("nbag.nbag.inbag.ma0.lit"), 0);
    // The pointer's select ticks the cell under it; off the grid it does nothing.
    EXPECT_EQ(editor.HandleInput(2048), 0);
    EXPECT_NE(gUIInTheBag.mBag & (1u << 3), 0u);
    EXPECT_EQ(editor.HandleMouseInput(-50.0f, -50.0f), 0);
    EXPECT_EQ(editor.HandleInput(2048), 0);
    EXPECT_NE(gUIInTheBag.mBag & (1u << 3), 0u) << "no cell under the pointer: nothing changes";
    EXPECT_EQ(gUIInTheBag.mRow, 1) << "the current cell stays";
    editor.mLayout = layout;
}

TEST_F(BagAndSkillsMovies, TheSkillsScreenOpensOnItsMovieAndRefreshesWhenTheMovieAsks) {
    LoadMovies({"ui/fe_root.zfx", "movies/skills.zfx"});
    if (HasFatalFailure()) return;
    profile->mDevPoints[0] = 7;  // 35 general points
    profile->mDevPoints[1] = 2;  // 10 power points
    profile->mStatDisplay[0] = 2;
    gUIFaceMold.mNewUser = 0;
    gUISkills.mState = 0;
    gUISkills.mResume = 0;
    gUISkills.Init();
    OpenScreen(gUISkills);
    ASSERT_NE(gUISkills.mState & ZifScreenSubscriber::kOpen, 0u) << "the movie wrote skls_ac";
    ZIF_vUpdate(20);
    EXPECT_EQ(Text("skls.skls.fullclip.n5.num"), "35") << "the movie's refresh filled the pools";
    EXPECT_EQ(Text("skls.skls.fullclip.txtPtTot"), "45") << "general and power points";
    EXPECT_EQ(Number("skls.skls.fullclip.m0.lit"), 1) << "row 0 is highlighted";
    EXPECT_EQ(Number("skls.skls.fullclip.n0.lit"), 1) << "its pool column";
    EXPECT_EQ(Number("skls.skls.fullclip.n1.lit"), 0);
    // Row 0 held level 2 at the start: two locked bars, then off.
    EXPECT_EQ(Text("skls.skls.fullclip.m0.points.b1.st"), "locked");
    EXPECT_EQ(Text("skls.skls.fullclip.m0.points.b2.st"), "off");
}

// The golfer and the editor's backdrop lie under every menu the editor opens beside them, and the skill
// page ends where the help box begins, so neither covers the other's text.
TEST_F(BagAndSkillsMovies, TheEditorsMenusLieOverTheGolferAndTheSkillPageAboveTheHelpBox) {
    LoadMovies({"ui/fe_root.zfx", "movies/skills.zfx"});
    if (HasFatalFailure()) return;
    auto depth = [](const char* clip) {
        char result[256];
        ZifCallFunction("getDepth", result, clip, 0);
        return std::atoi(result);
    };
    const int golfer = depth("iFaceMoldScreens");
    for (const char* menu : {"iTglMenu", "psmu", "pspu", "skls", "nbag"}) EXPECT_GT(depth(menu), golfer) << menu;
    EXPECT_GT(depth("iFaceMoldOver"), depth("skls")) << "the loading card covers the menus";
    gUIFaceMold.mNewUser = 0;
    gUISkills.mState = 0;
    gUISkills.mResume = 0;
    gUISkills.Init();
    OpenScreen(gUISkills);
    ZIF_vUpdate(20);
    const float bottom = Number("skls._y") + Number("skls.skls._y") + Number("skls.skls._height");
    EXPECT_GT(Number("skls.skls._height"), 200.0f);
    EXPECT_LE(bottom, Number("iTbox._y"));
}

}  // namespace
