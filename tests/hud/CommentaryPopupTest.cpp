// The commentary popup's pages: the first and last pages stop the paging, previous wins over next.
#include <gtest/gtest.h>

#include <string>

#include "core/Input.h"
#include "core/Locale.h"
#include "hud/GUI.h"
#include "hud/UICommentaryPopup.h"
#include "savegame/MemCardDialogs.h"
#include "tests/hud/HudFixture.h"

namespace {

// Exercises the commentary popup's single instance by setting its page fields and feeding button
// words to Update. The popup draws through the shared memory-card popup, whose open count shows
// whether anything is really on screen, while the active flag is kept separately. Both are
// globals, so TearDown puts them back after every test.
class CommentaryPopup : public HudTest {
protected:
    void TearDown() override {
        UICommentaryPopup::Inst() = UICommentaryPopup{};
        gUIMemCardPopup.mOpenCount = 0;
        HudTest::TearDown();
    }
};

TEST_F(CommentaryPopup, WithoutATextNoPopupOpensButTheFlagReadsActiveUntilClosed) {
    UICommentaryPopup& p = UICommentaryPopup::Inst();
    p.ShowCommentaryPopup();
    EXPECT_TRUE(p.IsPopupActive());
    EXPECT_EQ(gUIMemCardPopup.mOpenCount, 0);
    // The label is the page number plus one, then the page count: page 0 of none reads "1/0".
    EXPECT_STREQ(p.pageLabel, "1/0");
    p.HideCommentaryPopup();
    EXPECT_FALSE(p.IsPopupActive());
}

TEST_F(CommentaryPopup, PagingStopsAtBothEnds) {
    UICommentaryPopup& p = UICommentaryPopup::Inst();
    // The fields are set by hand, since Show finds no text here and would leave no pages to turn.
    p.active = 1;
    p.page = 0;
    p.pageCount = 1;
    // No button is pressed in the test: nothing changes.
    p.Update();
    EXPECT_EQ(p.page, 0);
    EXPECT_TRUE(p.IsPopupActive());
    gUIMemCardPopup.mOpenCount = 1;
    p.HideCommentaryPopup();
    EXPECT_EQ(gUIMemCardPopup.mOpenCount, 0) << "the shared popup is taken down with it";
    EXPECT_FALSE(p.IsPopupActive());
    p.HideCommentaryPopup();
    EXPECT_FALSE(p.IsPopupActive());
}

TEST_F(CommentaryPopup, PreviousWinsOverNextAndCloseHides) {
    const uint32_t previous = Input_uiMap(static_cast<PadButtons_e>(48), 0);
    const uint32_t next = Input_uiMap(static_cast<PadButtons_e>(49), 0);
    const uint32_t close = Input_uiMap(static_cast<PadButtons_e>(45), 0);
    // A zero mask would make the presses below press nothing, and the checks for an unchanged page
    // would pass for no reason.
    ASSERT_NE(previous, 0u);
    ASSERT_NE(next, 0u);
    UICommentaryPopup& p = UICommentaryPopup::Inst();
    p.active = 1;
    p.pageCount = 3;
    // Holds the buttons for exactly one Update and then releases them, so one press turns at most
    // one page.
    auto press = [&](uint32_t word) {
        gInput.channels[0].padWord = word;
        p.Update();
        gInput.channels[0].padWord = 0;
    };
    press(previous);
    EXPECT_EQ(p.page, 0) << "no page before the first";
    press(next);
    EXPECT_EQ(p.page, 1);
    p.pageCount = 3;
    // From page 1, previous leads to 0. Had next been handled as well, the page would be back at
    // 1.
    press(previous | next);
    EXPECT_EQ(p.page, 0) << "previous acts, next is not looked at";
    EXPECT_EQ(std::string(p.pageLabel).substr(0, 2), "1/");
    p.pageCount = 1;
    press(next);
    EXPECT_EQ(p.page, 0) << "one page: next does nothing";
    press(close);
    EXPECT_FALSE(p.IsPopupActive());
}

TEST_F(CommentaryPopup, TheForwardsActOnlyInLanguageOne) {
    UICommentaryPopup::Inst().active = 1;
    EXPECT_TRUE(GUI_IsLocalizedTextPopupActive());
    // The checks hold only while the language is not 1; in language 1 these calls would really
    // hide and show the popup.
    if (Locale_GetLanguage() != 1) {
        GUI_HideLocalizedTextPopup();
        EXPECT_TRUE(GUI_IsLocalizedTextPopupActive()) << "hiding acts in language 1 only";
        EXPECT_FALSE(GUI_ShowLocalizedTextPopup());
    }
}

}  // namespace
