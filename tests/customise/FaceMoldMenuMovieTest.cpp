// The basics list on the sample disc's toggle menu: the swatch row shows the five skin-tone swatches the
// editor tints through "/mtgl/mtgl/menu/mN/colPik/mK/fil", and the other rows show none.
#include <gtest/gtest.h>

#include <string>

#include "customise/UIFaceMold.h"
#include "tests/fescreens/ScreenMovieFixture.h"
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

}  // namespace
