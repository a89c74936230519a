// Glows (the definition list and the sun's screen position) and soft focus (its five passes).
#include <gtest/gtest.h>

#include <cstring>

#include "course/TerrainLinks.h"
#include "course/Glows.h"
#include "course/SoftFocus.h"
#include "tests/support/SfxFixture.h"

namespace {

using namespace sfx_fixture;

class Glow : public ::testing::Test {
protected:
    void SetUp() override {
        GLW_vInitModule(1);
        SF_SSunFlareMgr* sf = SF_spCurrentSunFlareMgr_g;
        // The manager outlives the module, so the fields changed here (bEnabled, iListSet and
        // SunPosition) are put back in TearDown.
        saved_ = *sf;
        sf->bEnabled = 1;
        sf->iListSet = 0;
        // Clip space where w is the view depth z.
        std::memset(fx.ctx_.ModelViewProjMtx, 0, sizeof fx.ctx_.ModelViewProjMtx);
        fx.ctx_.ModelViewProjMtx[0][0] = fx.ctx_.ModelViewProjMtx[1][1] = fx.ctx_.ModelViewProjMtx[2][2] = 1.0f;
        // Element [2][3] feeds z into w while [3][3] stays 0, so a point (x, y, z, 1) comes out as
        // (x, y, z, z).
        fx.ctx_.ModelViewProjMtx[2][3] = 1.0f;
    }
    void TearDown() override {
        SF_SSunFlareMgr* sf = SF_spCurrentSunFlareMgr_g;
        GLW_vCloseModule();
        sf->bEnabled = saved_.bEnabled;
        sf->iListSet = saved_.iListSet;
        std::memcpy(sf->SunPosition, saved_.SunPosition, sizeof sf->SunPosition);
    }
    void Sun(float x, float y, float z) {
        float* p = SF_spCurrentSunFlareMgr_g->SunPosition;
        p[0] = x;
        p[1] = y;
        p[2] = z;
        p[3] = 1.0f;
    }
    Module fx;
    SF_SSunFlareMgr saved_;
};

TEST_F(Glow, The161stDefinitionOfAFrameIsDropped) {
    TGlowDefS g{};
    for (int i = 0; i < GLOW_MAX_DEFS; ++i) EXPECT_TRUE(GLW_boAddGlow(&g));
    EXPECT_FALSE(GLW_boAddGlow(&g));
    EXPECT_EQ(gCurrentGlowDefsThisFrame->iCount, GLOW_MAX_DEFS);
    GLW_vUpdateGlows(0);
    EXPECT_EQ(gCurrentGlowDefsThisFrame->iCount, 0) << "the update empties the list";
}

TEST_F(Glow, TheSunsScreenPositionSurvivesTheCameraPlaneAndBehind) {
    SF_SSunFlareViewportInfo& r = SF_spCurrentSunFlareMgr_g->asViews[0];
    Sun(0.5f, -0.5f, 2.0f);
    GLW_vUpdateGlows(0);
    // The screen position is 0.5 * (1 + x / w): 0.5 / 2 = 0.25 gives 0.625, and -0.25 for y gives
    // 0.375.
    EXPECT_FLOAT_EQ(r.fScreenX, 0.625f);
    EXPECT_FLOAT_EQ(r.fScreenY, 0.375f);
    EXPECT_EQ(r.bBehind, 0);
    Sun(0.001f, 0.0f, 0.00005f);  // |w| <= 0.0001: scaled far off screen instead of divided
    GLW_vUpdateGlows(0);
    // 0.001 * 10000 = 10 gives 5.5; a divide by 0.00005 would have given 10.5.
    EXPECT_FLOAT_EQ(r.fScreenX, 0.5f * (1.0f + 0.001f * 10000.0f));
    Sun(1.0f, 0.0f, -2.0f);  // behind: flagged, and mirrored by the divide
    GLW_vUpdateGlows(0);
    EXPECT_EQ(r.bBehind, 1);
    // 1 / -2 = -0.5 gives 0.25, the left half of the screen although the sun's x is positive.
    EXPECT_FLOAT_EQ(r.fScreenX, 0.25f);
}

// View 1 is the first index without a record; the update and the render must both return without
// adding one.
TEST_F(Glow, AViewWithoutASunFlareRecordIsLeftAlone) {
    Sun(0.5f, 0.0f, 2.0f);
    GLW_vUpdateGlows(1);  // the flare was started with one view
    GLW_vRenderGlows(1);
    EXPECT_EQ(SF_spCurrentSunFlareMgr_g->iNumViews, 1);
}

TEST(SoftFocus, PassesFallOffAsTheyShouldAtHalfPercent) {
    DF_SPlayerEntry e{1, 0.8f, {0.5f, 0.5f, 0.5f}, 0.5f};
    // Strengths are 0.4 / (i + 1), offsets are the first one divided by 2.5, 5, 10 and 25, and
    // depths are 1 - 0.00315 * i cubed: pass 2 gives 1 - 0.0252 = 0.9748.
    const float strengths[5] = {0.4f, 0.2f, 0.133333f, 0.1f, 0.08f};
    const float offsets[5] = {0.017572f, 0.0070288f, 0.0035144f, 0.0017572f, 0.00070288f};
    const float depths[5] = {1.0f, 0.99685f, 0.9748f, 0.91495f, 0.7984f};
    for (int i = 0; i < 5; ++i) {
        const DF_SPass p = DF_ComputePass(e, i);
        EXPECT_NEAR(p.fAlpha, strengths[i], 1e-5f) << i;
        EXPECT_NEAR(p.fOffset, offsets[i], 1e-6f) << i;
        EXPECT_NEAR(p.fDepth, depths[i], 1e-5f) << i;
    }
}

TEST(SoftFocus, PlayersOutsideTheFourAreIgnored) {
    DF_vInit();
    DF_vRender(4);
    DF_vRender(-1);
    DF_vDrawBufferToScreen(9);
    // The entries must still be as DF_vInit left them: off, with a percentage of 1.
    for (const DF_SPlayerEntry& e : DF_playerMgr) {
        EXPECT_EQ(e.bOn, 0);
        EXPECT_FLOAT_EQ(e.fPercent, 1.0f);
    }
}

}  // namespace
