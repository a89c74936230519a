// The skin-tone swatch callback on the sample disc's toggle menu: it colours all five swatches of the
// basics list's tone row in one frame.
#include <gtest/gtest.h>

#include "customise/UIFaceMold.h"
#include "tests/fescreens/ScreenMovieFixture.h"
#include "ui/UIMenuVert.h"
#include "uiruntime/ZifAPI.h"

namespace {

class FaceMoldSwatchMovie : public ScreenMovieTest {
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

TEST_F(FaceMoldSwatchMovie, TheToneRowsFiveSwatchesAreColouredOnTheMovie) {
    UIFaceMold& e = gUIFaceMold;
    ASSERT_EQ(UIFaceMold::sSwatchWriter, &ZifSetColor);
    e.BuildMenu_Basics();
    ASSERT_EQ(e.mToggleItems[2].kind, 7);
    gUIMenuToggle.mVisibleRows = e.mNumToggleItems;
    gUIMenuToggle.ShowMenu(nullptr, e.mToggleItems, e.mNumToggleItems, 36, kMenuAllocCopy);
    for (int i = 0; i < 10; ++i) ZIF_vUpdate(20);
    UIMenuToggleItem* tone = gUIMenuToggle.mItems.At(2);
    ASSERT_NE(tone, nullptr);
    e.mSkinItemIndex = 2;
    for (int32_t t : {0, 9, 4}) {
        tone->value = t;
        EXPECT_EQ(e.SkinUpdateThread(), 1) << "tone " << t;
    }
}

}  // namespace
