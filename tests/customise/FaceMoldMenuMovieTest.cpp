// The editor's lists on the sample disc's toggle menu: the swatch row shows the five skin-tone swatches the
// editor tints through "/mtgl/mtgl/menu/mN/colPik/mK/fil", and the other rows show none; stepping a bound
// row with the d-pad changes the created golfer.
#include <gtest/gtest.h>

#include <string>

#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "createplayer/CrAPInfo.h"
#include "customise/UIFaceMold.h"
#include "tests/fescreens/ScreenMovieFixture.h"
#include "tests/support/ProfileSetup.h"
#include "ui/UIMenuVert.h"
#include "uiruntime/ZifAPI.h"

namespace {

class FaceMoldMenuMovie : public ScreenMovieTest {
protected:
    void SetUp() override {
        ScreenMovieTest::SetUp();
        LoadMovies({"ui/fe_root.zfx"});
    }
    void TearDown() override {
        gUIMenuToggle.Hide();
        ScreenMovieTest::TearDown();
    }
};

TEST_F(FaceMoldMenuMovie, TheSwatchRowShowsFiveSwatchesTheEditorCanTint) {
    UIFaceMold& e = gUIFaceMold;
    e.BuildMenu_Basics();
    ASSERT_EQ(e.mToggleItems[2].kind, 7);
    gUIMenuToggle.mVisibleRows = e.mNumToggleItems;
    gUIMenuToggle.ShowMenu(nullptr, e.mToggleItems, e.mNumToggleItems, 36, kMenuAllocCopy);
    for (int i = 0; i < 10; ++i) ZIF_vUpdate(20);
    for (int row = 0; row < e.mNumToggleItems; ++row)
        EXPECT_EQ(Number("iTglMenu.menu.m" + std::to_string(row) + ".colPik._visible"), row == 2 ? 1 : 0) << row;
    for (int k = 0; k < 5; ++k) {
        const std::string fill = "/mtgl/mtgl/menu/m2/colPik/m" + std::to_string(k) + "/fil/_width";
        EXPECT_EQ(ZifSetColor(fill.c_str(), 146.75f, 96.39f, 67.01f), 1) << fill;
    }
    EXPECT_EQ(ZifSetColor("/mtgl/mtgl/menu/m2/colPik/m5/fil/_width", 1, 1, 1), 0);
}

// LEFT and RIGHT step the active row and its change reaches the record: a slider stops at its ends, a
// feature list wraps round.
TEST_F(FaceMoldMenuMovie, SteppingABoundRowChangesTheCreatedGolfer) {
    constexpr int32_t kLeft = 1, kRight = 2;
    ResetProfile(0);
    USERMgr()->SetCurrentPlayer(0);
    CrAPInfo_t* info = GetUserInfo(0)->GetCrAPInfo();
    ASSERT_NE(info, nullptr);
    info->gender = 0;
    info->sliders[45] = 98;
    UIFaceMold& e = gUIFaceMold;
    e.BuildMenu_HairSkin();
    gUIMenuToggle.mVisibleRows = 7;
    gUIMenuToggle.ShowMenu(nullptr, e.mToggleItems, e.mNumToggleItems, 36, kMenuAllocCopy);
    for (int i = 0; i < 10; ++i) ZIF_vUpdate(20);
    struct Step {
        int32_t row, code;
        int32_t slider45, laugh;
    } steps[] = {{1, kRight, 99, 0}, {1, kRight, 100, 0}, {1, kRight, 100, 0}, {1, kLeft, 99, 0},
                 {13, kLeft, 99, 3}, {13, kRight, 99, 0}, {13, kRight, 99, 1}};
    for (const Step& s : steps) {
        gUIMenuToggle.mCursor.mActiveIndex = s.row;
        gUIMenuToggle.LocalCurrentMenuItemHandleInput(s.code);
        EXPECT_EQ(info->sliders[45], s.slider45) << "row " << s.row << " code " << s.code;
        EXPECT_EQ(info->toggles[1], s.laugh) << "row " << s.row << " code " << s.code;
    }
}

}  // namespace
