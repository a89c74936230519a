// Screen masks drawn for real: prepare clears the alpha of a rectangle, enable copies the alpha into the
// mask texture, drawing then passes where the mask (or the inverted mask) lets it, and disable ends it.
#include <gtest/gtest.h>

#include "graphics/Camera.h"
#include "graphics/Viewport.h"
#include "tests/display/DisplayFixture.h"
#include "tests/support/DrawProbe.h"

namespace {

class ScreenMask : public DisplayTest {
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
        // Black everywhere, alpha 255, far depth.
        ClearRenderCtxTo(ctx, 0, 0, 0);
        PR_vSetCurrentViewportToBeFullScreen();
    }
    void TearDown() override {
        gMSMaskOn = 0;
        if (g_bInFrame) Displ_FrameEnd();
        RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = nullptr;
        RC_vReleaseRenderCtx(ctx);
        VM_vReleaseViewport(vp);
        FB_vReleaseFrameBuffer(fb);
        CA_vReleaseCamera(cam);
        DisplayTest::TearDown();
    }

    // An untextured white rectangle over the whole screen, through the display-state cache. Its texture
    // coordinates run over the mask texture as the rectangle runs over the screen (as the post effects
    // draw), so the mask stage samples the mask under each pixel.
    static void DrawWhite() {
        gDisplayStates.uiMaterialFlags = 0;
        gDisplayStates.uiStateChanges |= DS_CHANGED_TEV;
        DS_vFlushStateChanges();
        PR_SPrimitiveMgr* pr = PR_gspCurrentPrimitiveMgr;
        pr->Colour[0] = pr->Colour[1] = pr->Colour[2] = pr->Colour[3] = 1.0f;
        const float rect[2][4] = {{0, 0, 0, 1}, {1, 1, 0, 1}};
        const float st[2][4] = {{0, 0, 0, 0}, {1, 1, 0, 0}};
        PR_vAddPrimsToDisplayList(PR_SPRITES, rect, nullptr, st, 2);
        GXDrawDone();
    }
    static uint32_t Alpha(int x, int y) {
        uint32_t c = 0;
        GXPeekARGB(uint16_t(x), uint16_t(y), &c);
        return c >> 24;
    }

    CA_SCamera* cam = nullptr;
    FB_SFrameBuffer* fb = nullptr;
    VM_SViewport* vp = nullptr;
    RC_SRenderCtx* ctx = nullptr;
};

TEST_F(ScreenMask, PrepareClearsTheAlphaOfItsRectangleOnlyAndLeavesColourAndTheStatesForTheShape) {
    // A colour to see that prepare leaves colour alone.
    ClearRenderCtxTo(ctx, 1, 0, 0);
    PR_vSetCurrentViewportToBeFullScreen();
    MS_vAddPrepareMaskToDisplayState(1, 0.25f, 0.25f, 0.75f, 0.75f);
    GXDrawDone();
    EXPECT_EQ(Alpha(256, 248), 0u) << "inside";
    EXPECT_EQ(Alpha(20, 20), 255u) << "outside";
    EXPECT_EQ(Alpha(500, 480), 255u) << "outside";
    EXPECT_EQ(PeekRgb(256, 248), 0xFF0000u) << "colour untouched";
    // Depth and the alpha test are back for drawing the shape, and alpha writes stay on.
    EXPECT_EQ(gDisplayStates.eZFunc, GX_LEQUAL);
    EXPECT_EQ(gDisplayStates.bZUpdate, 1);
    EXPECT_EQ(gDisplayStates.bAlphaTest, 1);
    EXPECT_EQ(gDisplayStates.eAlphaFunc, GX_GEQUAL);
    EXPECT_EQ(gDisplayStates.ucAlphaRef, 255);
    EXPECT_EQ(gDisplayStates.uiStateChanges, 0u);
    DrawWhite();
    EXPECT_EQ(Alpha(256, 248), 255u) << "the shape's alpha is written";
    EXPECT_EQ(PeekRgb(256, 248), 0xFFFFFFu) << "and its colour";
}

TEST_F(ScreenMask, NormalAndInvertedMasksLetDrawingThroughWhereTheirAlphaSays) {
    struct Case {
        MS_EMaskUsage usage;
        uint32_t left, right;  // colour after drawing white over a mask cleared in the left half
    } cases[] = {
        {MS_MASK_NORMAL, 0x000000, 0xFFFFFF},
        {static_cast<MS_EMaskUsage>(1), 0xFFFFFF, 0x000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.usage);
        ClearRenderCtxTo(ctx, 0, 0, 0);
        PR_vSetCurrentViewportToBeFullScreen();
        MS_vAddPrepareMaskToDisplayState(1, 0.0f, 0.0f, 0.5f, 1.0f);
        MS_vAddEnableMaskToDisplayState(c.usage);
        EXPECT_EQ(gMSMaskOn, 1);
        EXPECT_EQ(gCurrentMaskUsageE, c.usage);
        DrawWhite();
        // Away from the edge, which the half-size mask blurs.
        EXPECT_EQ(PeekRgb(60, 100), c.left);
        EXPECT_EQ(PeekRgb(200, 400), c.left);
        EXPECT_EQ(PeekRgb(320, 100), c.right);
        EXPECT_EQ(PeekRgb(500, 400), c.right);
        MS_vAddDisableMaskToDisplayState();
    }
}

TEST_F(ScreenMask, TheMaskCoversTheWholeBufferWhateverRectangleWasPrepared) {
    // Alpha 0 left in the bottom right corner by the frame, outside the prepared rectangle.
    MS_vAddPrepareMaskToDisplayState(1, 0.75f, 0.75f, 1.0f, 1.0f);
    MS_vAddPrepareMaskToDisplayState(1, 0.0f, 0.0f, 0.25f, 0.25f);
    MS_vAddEnableMaskToDisplayState(MS_MASK_NORMAL);
    DrawWhite();
    EXPECT_EQ(PeekRgb(40, 40), 0x000000u) << "the prepared rectangle";
    EXPECT_EQ(PeekRgb(480, 460), 0x000000u) << "alpha the frame left";
    EXPECT_EQ(PeekRgb(256, 248), 0xFFFFFFu);
    MS_vAddDisableMaskToDisplayState();
}

TEST_F(ScreenMask, DisableEndsTheMaskAndAlphaWrites) {
    MS_vAddPrepareMaskToDisplayState(1, 0.0f, 0.0f, 0.5f, 1.0f);
    MS_vAddEnableMaskToDisplayState(MS_MASK_NORMAL);
    MS_vAddDisableMaskToDisplayState();
    EXPECT_EQ(gMSMaskOn, 0);
    EXPECT_EQ(gDisplayStates.bAlphaTest, 1);
    EXPECT_EQ(gDisplayStates.eAlphaFunc, GX_GEQUAL);
    EXPECT_EQ(gDisplayStates.ucAlphaRef, 255);
    DrawWhite();
    // Drawing reaches everywhere again, and leaves the alpha as the mask's preparation made it.
    EXPECT_EQ(PeekRgb(60, 100), 0xFFFFFFu);
    EXPECT_EQ(PeekRgb(400, 100), 0xFFFFFFu);
    EXPECT_EQ(Alpha(60, 100), 0u);
    EXPECT_EQ(Alpha(400, 100), 255u);
}

}  // namespace
