// The boost display drawn for real into a small view (the lower-right quarter of the screen): the ball
// sits where the HUD's ball clip lies in that view, one ring is drawn per boost level while it is short of
// its end size, and nothing is drawn outside the view. The test has no texture groups, so the quads are
// drawn untextured in their colours.
#include <gtest/gtest.h>

#include <utility>

#include "game/GameManager.h"
#include "game/GamePlayerManager.h"
#include "graphics/Camera.h"
#include "graphics/ViewController.h"
#include "graphics/Viewport.h"
#include "hud/UIHud.h"
#include "hud/UI_Obj.h"
#include "shot/SwingModel.h"
#include "tests/display/DisplayFixture.h"
#include "tests/support/DrawProbe.h"

namespace {

class BoostDraw : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        cam = CA_spCreateCamera();
        fb = FB_spCreateFrameBuffer();
        vp = VM_spCreateViewport();
        ASSERT_TRUE(cam && fb && vp);
        ctx = RC_spCreateRenderCtx(cam, fb, vp);
        ASSERT_NE(ctx, nullptr);
        UI_Obj_InitModule();
        UI_Obj_ResetBoostRings(0);
        ViewController_SetActivePlayerNumber(0, 0);
        GameMgr()->GetGameData()->currentGolfer = 0;
        savedPlayers_ = GamePlayerMgr()->mNumPlayers;
        GamePlayerMgr()->mNumPlayers = 1;
        // The HUD's ball clip: 128 x 112 movie units centred on the 512 x 448 stage, so the ball is centred
        // in the view and half the view's width across.
        UIHud& h = gUIHud;
        saved_[0] = h.mTsx, saved_[1] = h.mTsy, saved_[2] = h.mTsw, saved_[3] = h.mTsh;
        h.mTsx = 192.0f, h.mTsy = 168.0f, h.mTsw = 128.0f, h.mTsh = 112.0f;
        ui_obj_needToSetupTappaSpinnaData = 1;
    }
    void TearDown() override {
        SW_GetSwingData(0)->boostLevel = 0;
        GamePlayerMgr()->mNumPlayers = savedPlayers_;
        UIHud& h = gUIHud;
        h.mTsx = saved_[0], h.mTsy = saved_[1], h.mTsw = saved_[2], h.mTsh = saved_[3];
        UI_Obj_CloseModule();
        if (g_bInFrame) Displ_FrameEnd();
        RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = nullptr;
        RC_vReleaseRenderCtx(ctx);
        VM_vReleaseViewport(vp);
        FB_vReleaseFrameBuffer(fb);
        CA_vReleaseCamera(cam);
        DisplayTest::TearDown();
    }
    // One frame of the boost display over a black screen at boost level `level`.
    void Draw(int16_t level) {
        SW_GetSwingData(0)->boostLevel = level;
        Displ_FrameStart();
        // The whole screen black first (a clear covers only the context's viewport), then the view.
        vp->fX = vp->fY = 0.0f;
        vp->fWidth = vp->fHeight = 1.0f;
        ClearRenderCtxTo(ctx, 0, 0, 0);
        vp->fX = vp->fY = 0.5f;
        vp->fWidth = vp->fHeight = 0.5f;
        ClearRenderCtxTo(ctx, 0, 0, 0);
        UI_Obj_RenderBoostUI(0);
        GXDrawDone();
    }

    CA_SCamera* cam = nullptr;
    FB_SFrameBuffer* fb = nullptr;
    VM_SViewport* vp = nullptr;
    RC_SRenderCtx* ctx = nullptr;
    uint8_t savedPlayers_ = 0;
    float saved_[4] = {};
};

// The view spans pixels 256-511 across and 248-495 down; the ball is centred at (384, 372), 64 pixels
// across and 62 down.
TEST_F(BoostDraw, TheBallLiesWhereTheHudsClipIsInTheViewAndNothingIsDrawnOutsideIt) {
    Draw(0);
    EXPECT_NE(PeekRgb(384, 372), 0u) << "the ball's centre";
    EXPECT_NE(PeekRgb(360, 350), 0u) << "inside the ball";
    for (auto [x, y] : {std::pair{300, 300}, {470, 450}, {384, 420}, {430, 372}})
        EXPECT_EQ(PeekRgb(x, y), 0u) << x << ", " << y << ": inside the view, outside the ball";
    for (auto [x, y] : {std::pair{128, 124}, {384, 124}, {128, 372}})
        EXPECT_EQ(PeekRgb(x, y), 0u) << x << ", " << y << ": outside the view";
    EXPECT_FLOAT_EQ(ui_obj_ballPositionZ, 0.0f);
    EXPECT_EQ(ui_obj_needToSetupTappaSpinnaData, 0) << "the placement ran once";
}

// A ring drawn at 1.3 times the ball covers a place just outside the ball; past its end size of 1.35 it is
// not drawn (nor grown), and without boost there is no ring at all.
TEST_F(BoostDraw, ARingShowsOutsideTheBallUntilItPassesItsEnd) {
    const int x = 384 + 36, y = 372;  // 1.125 half-widths right of the centre
    struct Case {
        const char* what;
        int16_t level;
        float size;
        bool lit;
    } cases[] = {
        {"a level-1 ring at 1.3", 1, 1.3f, true},
        {"the ring past its end", 1, 1.36f, false},
        {"no boost, no ring", 0, 1.3f, false},
        {"level 3 draws ring 0 too", 3, 1.3f, true},
    };
    for (const Case& c : cases) {
        UI_Obj_ResetBoostRings(0);
        uiBoostRingsSize[0] = c.size;
        ui_obj_needToSetupTappaSpinnaData = 1;
        Draw(c.level);
        Displ_FrameEnd();
        EXPECT_EQ(PeekRgb(x, y) != 0u, c.lit) << c.what;
        if (c.level > 0 && c.size <= 1.35f) EXPECT_FLOAT_EQ(uiBoostRingsSize[0], c.size + 0.03f) << c.what;
        else EXPECT_FLOAT_EQ(uiBoostRingsSize[0], c.size) << c.what;
    }
}

}  // namespace
