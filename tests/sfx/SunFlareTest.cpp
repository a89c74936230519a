// The sun flare: coverage from hand-made depth tiles, the sampling window at the view's edge, views
// without a copy block, the glows made for a sun at the centre and near an edge, and the brightening
// fan's amplitudes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "course/Glows.h"
#include "course/SunFlare.h"
#include "graphics/LLDisp_Gc.h"
#include "tests/support/SfxFixture.h"

namespace {

using namespace sfx_fixture;

// One 24-bit depth sample of a 12 x 12 Z24X8 copy (4 x 4 tiles of 64 bytes, three tiles a row).
void SetDepth(uint8_t* copy, int px, int py, uint32_t depth) {
    uint8_t* b = copy + 64 * ((px / 4) + 3 * (py / 4)) + 8 * (py % 4) + 2 * (px % 4);
    b[1] = uint8_t(depth >> 16);
    b[32] = uint8_t(depth >> 8);
    b[33] = uint8_t(depth);
}

class SunFlare : public ::testing::Test {
protected:
    void SetUp() override {
        GLW_vInitModule(1);
        savedFrame_ = gFrameIndex;
        gFrameIndex = 0;
    }
    void TearDown() override {
        gFrameIndex = savedFrame_;
        GLW_vCloseModule();
    }
    SF_SSunFlareMgr& M() { return *SF_spCurrentSunFlareMgr_g; }
    SF_SSunFlareViewportInfo& V() { return M().asViews[0]; }
    // Queues the window for the sun at (x, y) of view 0 and makes its slot the one read now.
    SF_SDepthSlot& Window(float x, float y, float depth) {
        V().fScreenX = x;
        V().fScreenY = y;
        V().fDepth = depth;
        SF_vSaveZBufferInformation(0);
        gFrameIndex += 3;
        return V().asSlots[gFrameIndex % 4];
    }
    Module fx;
    uint32_t savedFrame_ = 0;
};

TEST_F(SunFlare, StartUpFillsTheManager) {
    EXPECT_FLOAT_EQ(M().fCoverageScale, 1.0f / 88.0f);
    EXPECT_EQ(M().iListSet, 1);
    EXPECT_EQ(M().bEnabled, 1);
    EXPECT_EQ(M().iNumViews, 1);
    EXPECT_FLOAT_EQ(M().SunPosition[1], 150.0f);
    EXPECT_FLOAT_EQ(M().SunPosition[2], -400.0f);
    EXPECT_FLOAT_EQ(M().afLargestSunSize[1], 0.4f);
    EXPECT_FLOAT_EQ(M().afLargestSunSize[3], 0.0f) << "the tables hold three sets";
    EXPECT_EQ(M().iFanVertices, 42);
    EXPECT_FLOAT_EQ(M().FanPositions[11][0], 1.0f);
    EXPECT_FLOAT_EQ(M().FanPositions[11][1], 1.0f);
    EXPECT_EQ(std::memcmp(M().FanPositions[41], M().FanPositions[1], 16), 0);
    EXPECT_EQ(SF_spSunFlareListsForFlares_g[1].iCount, 44);
    EXPECT_EQ(SF_spSunFlareListsForFlares_g[2].iCount, 37);
    EXPECT_FLOAT_EQ(SF_spSunFlareListsForFlares_g[2].asElements[0].fSize, 0.4f) << "set 2 starts at element 7";
    EXPECT_EQ(SF_spSunFlareListsForGlows_g[2].iCount, 1);
    ASSERT_NE(V().pCopyBuffer, nullptr);
    EXPECT_EQ(V().asSlots[3].pCopy - V().asSlots[0].pCopy, 3 * 576);
}

TEST_F(SunFlare, CoverageCountsWeightedSamplesBehindTheSun) {
    // The sun at the centre: pixel (256, 248), window from x 252 and y 245, copy from (252, 244).
    SF_SDepthSlot& s = Window(0.5f, 0.5f, 0.5f);
    EXPECT_EQ(s.iWidth, 8);
    EXPECT_EQ(s.iHeight, 6);
    EXPECT_EQ(s.iXOffset, 0);
    EXPECT_EQ(s.iYOffset, 1);
    EXPECT_EQ(s.uiThreshold, 1u << 23);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) SetDepth(s.pCopy, x, y, 0xFFFFFF);
    EXPECT_FLOAT_EQ(SF_fComputeZBufferCoverage(0, &V()), 1.0f);
    // A vertical edge through the centre hides the right half: 44 of 88.
    for (int y = 0; y < 12; ++y)
        for (int x = 4; x < 12; ++x) SetDepth(s.pCopy, x, y, 0x100000);
    EXPECT_FLOAT_EQ(SF_fComputeZBufferCoverage(0, &V()), 0.5f);
}

TEST_F(SunFlare, AWindowAtTheLeftEdgeSkipsItsOuterColumns) {
    SF_SDepthSlot& s = Window(2.0f / 512.0f, 0.5f, 0.5f);
    EXPECT_EQ(s.iFirstColumn, 2);
    EXPECT_EQ(s.iWidth, 6);
    EXPECT_EQ(s.iXOffset, 0);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) SetDepth(s.pCopy, x, y, 0xFFFFFF);
    // Weight columns 2 to 7: 88 less columns 0 and 1 (6 + 10).
    EXPECT_FLOAT_EQ(SF_fComputeZBufferCoverage(0, &V()), 72.0f / 88.0f);
    // At the right edge the copy starts at 500.
    SF_SDepthSlot& r = Window(510.0f / 512.0f, 0.5f, 0.5f);
    EXPECT_EQ(r.iWidth, 6);
    EXPECT_EQ(r.iXOffset, 6);
    // Depth at or beyond the far plane: threshold above every depth.
    EXPECT_EQ(Window(0.5f, 0.5f, -1.0f).uiThreshold, 0x0FFFFFFFu);
    EXPECT_EQ(Window(0.5f, 0.5f, 2.0f).uiThreshold, 0u);
}

TEST_F(SunFlare, AViewWithoutACopyBlockMeasuresNothing) {
    SF_vSaveZBufferInformation(1);  // started with one view: nothing queued
    SF_SSunFlareViewportInfo none{};
    EXPECT_FLOAT_EQ(SF_fComputeZBufferCoverage(1, &none), 0.0f);
    EXPECT_FLOAT_EQ(SF_fComputeZBufferCoverage(1, nullptr), 0.0f);
}

class SunFlareGlows : public SunFlare {
protected:
    void Draw(float x, float y, float coverage) {
        gCurrentGlowDefsThisFrame->iCount = 0;
        M().SunPosition[0] = M().SunPosition[1] = 0.0f;
        M().SunPosition[2] = 300.0f;  // D 300, elements in depth at 100
        V().fScreenX = x;
        V().fScreenY = y;
        V().fCoverage[0] = V().fCoverage[1] = coverage;
        SF_vLocalAddSunFlareToDisplayList(0);
    }
    const TGlowDefS& G(int i) { return gCurrentGlowDefsThisFrame->asGlows[i]; }
    int Count() { return gCurrentGlowDefsThisFrame->iCount; }
};

TEST_F(SunFlareGlows, AtTheCentreEveryElementCollapsesOntoIt) {
    Draw(0.5f, 0.5f, 1.0f);
    ASSERT_EQ(Count(), 44 + 1 + 5) << "flare, sun, halo";
    for (int i = 0; i < 44; ++i) {
        EXPECT_FLOAT_EQ(G(i).Position[0], 0.0f) << i;
        EXPECT_FLOAT_EQ(G(i).Position[1], 0.0f) << i;
        EXPECT_FLOAT_EQ(G(i).fRotation, 3.14159265f) << "the polar angle of the centre is pi";
        EXPECT_EQ(G(i).bNoDepth, i >= 7 ? 1 : 0);
        EXPECT_FLOAT_EQ(G(i).Position[2], i >= 7 ? 1.0f : 100.0f);
    }
    EXPECT_FLOAT_EQ(G(0).fScale0, 0.5f * 100.0f) << "depth elements scale with the depth";
    EXPECT_FLOAT_EQ(G(7).fScale0, 0.4f);
    // Intensity capped at 0.3: (1, 1, 1, 0.02) x 0.3 x tint (0.8, 0.8, 0.4, 1).
    EXPECT_EQ(G(0).uiColour1, 61u | 61u << 8 | 30u << 16 | 1u << 25);
    // The sun disc keeps its full colour: (1, 1, 1, 0.2) x tint.
    EXPECT_EQ(G(44).uiColour1, 204u | 204u << 8 | 102u << 16 | 51u << 25);
    EXPECT_NEAR(G(44).fScale0, 0.4f * 100.0f, 0.4f * 100.0f / 40.0f + 1e-3f);
}

TEST_F(SunFlareGlows, FlaresFadeTowardsTheEdgeAndTheDiscStays) {
    Draw(0.95f, 0.5f, 1.0f);  // edge fade 0.1, below the 0.3 cap
    ASSERT_EQ(Count(), 50);
    EXPECT_EQ(G(7).uiColour1 & 0xFF, uint32_t(1.0f * 0.1f * 0.8f * 255.0f)) << "(1, 0.8, 0, 0.1) x 0.1 x tint";
    EXPECT_EQ(G(44).uiColour1, 204u | 204u << 8 | 102u << 16 | 51u << 25);
    Draw(0.5f, 0.5f, 0.0f);  // hidden: no flare and no halo, the disc alone
    EXPECT_EQ(Count(), 1);
    Draw(1.5f, 0.5f, 1.0f);  // off screen: no edge fade
    EXPECT_EQ(Count(), 1);
    M().iListSet = 2;
    Draw(0.5f, 0.5f, 1.0f);
    EXPECT_EQ(Count(), 37 + 1 + 1);
}

TEST_F(SunFlareGlows, ASunBehindTheCameraDrawsNothing) {
    gCurrentGlowDefsThisFrame->iCount = 0;
    M().SunPosition[2] = -5.0f;
    V().fCoverage[0] = V().fCoverage[1] = 1.0f;
    V().fScreenX = V().fScreenY = 0.5f;
    SF_vLocalAddSunFlareToDisplayList(0);
    EXPECT_EQ(Count(), 0);
}

TEST_F(SunFlare, TheFanAmplitudesBounceBetweenZeroAndOne) {
    float saved[11][2];
    std::memcpy(saved, SF_fpSaturationAlphaAmplitudes_s, sizeof saved);
    const float tint[4] = {1, 1, 1, 1};
    float highest = 0.0f;
    for (int i = 0; i < 40; ++i) {
        SF_vAddSaturationPolys(tint, 1.0f, 0.5f, 0.5f);
        highest = std::fmax(highest, SF_fpSaturationAlphaAmplitudes_s[9][0]);
    }
    EXPECT_LT(highest, 1.0f);
    EXPECT_GT(highest, 0.99f);
    EXPECT_LT(SF_fpSaturationAlphaAmplitudes_s[9][1], 0.0f) << "the step turned";
    EXPECT_LT(SF_fpSaturationAlphaAmplitudes_s[9][0], highest);
    EXPECT_FLOAT_EQ(M().FanColours[0][3], 0.25f);
    std::memcpy(SF_fpSaturationAlphaAmplitudes_s, saved, sizeof saved);
}

}  // namespace
