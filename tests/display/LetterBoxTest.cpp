// The letter boxes of a special-meter moment drawn for real: two black bars over the top
// and bottom of the screen, over anything nearer, with the depth states back afterwards.
#include <gtest/gtest.h>

#include "graphics/Camera.h"
#include "graphics/Viewport.h"
#include "hud/GameEffects.h"
#include "tests/display/DisplayFixture.h"
#include "tests/support/DrawProbe.h"

namespace {

class LetterBox : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        cam = CA_spCreateCamera();
        fb = FB_spCreateFrameBuffer();
        vp = VM_spCreateViewport();
        ASSERT_TRUE(cam && fb && vp);
        ctx = RC_spCreateRenderCtx(cam, fb, vp);
        ASSERT_NE(ctx, nullptr);
        Displ_FrameStart();
        ClearRenderCtxTo(ctx, 1, 1, 1);
    }
    void TearDown() override {
        if (g_bInFrame) Displ_FrameEnd();
        RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = nullptr;
        RC_vReleaseRenderCtx(ctx);
        VM_vReleaseViewport(vp);
        FB_vReleaseFrameBuffer(fb);
        CA_vReleaseCamera(cam);
        DisplayTest::TearDown();
    }

    CA_SCamera* cam = nullptr;
    FB_SFrameBuffer* fb = nullptr;
    VM_SViewport* vp = nullptr;
    RC_SRenderCtx* ctx = nullptr;
};

TEST_F(LetterBox, TwoHalfBlackBarsCoverTheTopAndBottomOfTheScreen) {
    // A viewport of the left half only: the bars still run across the whole screen and the primitive
    // viewport is the half again afterwards.
    PR_vSetCurrentViewport(0.0f, 0.0f, 0.5f, 1.0f);
    GameEffects_DrawLetterBoxes(0.15f);
    GXDrawDone();
    // 496 rows: the bars end at row 74.4 and start again at row 421.6. An untextured draw's alpha counts
    // double, so alpha 0.5 is (all but) opaque: the bars are black.
    auto black = [](uint32_t rgb) { return (rgb >> 16) <= 2 && ((rgb >> 8) & 0xFF) <= 2 && (rgb & 0xFF) <= 2; };
    for (int x : {4, 256, 508}) {
        for (int y : {2, 72, 424, 493}) EXPECT_TRUE(black(PeekRgb(x, y))) << x << ", " << y;
        for (int y : {78, 248, 418}) EXPECT_EQ(PeekRgb(x, y), 0xFFFFFFu) << x << ", " << y << " stays clear";
    }
    EXPECT_EQ(PR_gspCurrentPrimitiveMgr->fViewportW, 0.5f);
    EXPECT_EQ(gDisplayStates.eZFunc, GX_LEQUAL);
    EXPECT_EQ(gDisplayStates.bZUpdate, 1);
}

TEST_F(LetterBox, NoHeightDrawsNothing) {
    GameEffects_DrawLetterBoxes(0.0f);
    GXDrawDone();
    EXPECT_EQ(PeekRgb(256, 2), 0xFFFFFFu);
    EXPECT_EQ(PeekRgb(256, 494), 0xFFFFFFu);
}

}  // namespace
