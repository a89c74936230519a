// Particle systems, glows and rain: display state, culling, refusals and the rain's cells and splashes.
#include <cstring>
#include <memory>

#include "core/HashedString.h"
#include "course/FastParticles.h"
#include "course/Terrain.h"
#include "game/StrapScreen.h"
#include "graphics/GoShaderObject_Effects.h"
#include "tests/shader/ShaderFixture.h"
#include "tests/support/ParticleRig.h"
#include "tests/support/TerrainFixture.h"
#include "tools/writers/TerrainWriter.h"

namespace {

class EffectsTest : public ShaderTest {
protected:
    void SetUp() override {
        ShaderTest::SetUp();
        cam = CA_spCreateCamera();
        fb = FB_spCreateFrameBuffer();
        vp = VM_spCreateViewport();
        ctx = RC_spCreateRenderCtx(cam, fb, vp);
        RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = ctx;
    }
    void TearDown() override {
        RC_vReleaseRenderCtx(ctx);
        VM_vReleaseViewport(vp);
        FB_vReleaseFrameBuffer(fb);
        CA_vReleaseCamera(cam);
        ShaderTest::TearDown();
    }
    CA_SCamera* cam = nullptr;
    FB_SFrameBuffer* fb = nullptr;
    VM_SViewport* vp = nullptr;
    RC_SRenderCtx* ctx = nullptr;
};

// ---- particles --------------------------------------------------------------------------------------

class ParticleTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        rig.Reset(1);
    }
    int Quads() {
        GXRecorder_Start();
        XFstPart_ReallyRenderOneSystem(&system(), ctx);
        GXRecorder_Stop();
        return int(GXRecorder_Find("GXBegin").size());
    }
    TEffect_FastParticleSystemS& system() { return rig.sys(); }
    TEffect_FastParticlePacketS& packet() { return rig.packet(0); }
    ParticleRig& rig = TheParticleRig();
};

TEST_F(ParticleTest, AlphaReferenceAndBlendFollowTheType) {
    struct Case {
        uint8_t b;
        uint32_t flags;
        uint8_t ref;
        uint8_t test;
        GXBlendFactor src, dst;
    } cases[] = {
        {0, 0, 1, 0, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA},
        {10, FSTPART_TYPE_ADDITIVE | FSTPART_TYPE_ONE_ONE, 21, 1, GX_BL_SRCALPHA, GX_BL_ONE},
        {200, FSTPART_TYPE_ONE_ONE, 255, 1, GX_BL_ONE, GX_BL_ONE},
        {127, 0, 255, 1, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA},
    };
    for (const Case& c : cases) {
        rig.a.uiAlphaTestValue = c.b;
        rig.a.flags = c.flags;
        ASSERT_TRUE(sSetAllDisplayStateBeforeRender(&system(), ctx));
        EXPECT_EQ(gDisplayStates.ucAlphaRef, c.ref) << int(c.b);
        EXPECT_EQ(gDisplayStates.bAlphaTest, c.test) << int(c.b);
        EXPECT_EQ(gDisplayStates.eAlphaFunc, GX_GEQUAL);
        EXPECT_EQ(gDisplayStates.eBlendSrc, c.src);
        EXPECT_EQ(gDisplayStates.eBlendDst, c.dst);
    }
    system().Effect.uiFlags = FSTPART_SYSTEM_NO_DEPTH_TEST;
    rig.a.flags = FSTPART_TYPE_Z_UPDATE;
    sSetAllDisplayStateBeforeRender(&system(), ctx);
    EXPECT_EQ(gDisplayStates.eZFunc, GX_ALWAYS);
    EXPECT_EQ(gDisplayStates.bZUpdate, 0);
}

TEST_F(ParticleTest, AMissingTextureDrawsNothingAndMarksTheSystem) {
    rig.a.particleType = 0;
    SH_vInitModule();
    ASSERT_TRUE(SH_boComputeHashedStringFromString(&rig.a.textureName, "nosuchtexture"));
    system().usLiveCount = 1;
    packet().Size[0] = 1.0f;
    EXPECT_EQ(Quads(), 0);
    EXPECT_TRUE(system().usSystemFlags & FSTPART_NO_TEXTURE);
}

TEST_F(ParticleTest, SizesAtOrBelowZeroAreSkippedAndTheRingWraps) {
    // Oldest at 14 of 16 with 4 live: particles 14, 15, 0, 1; particle 15 has size 0.
    system().usFirstLive = 14;
    system().usLiveCount = 4;
    for (int i : {14, 0, 1}) packet().Size[i] = 0.5f;
    EXPECT_EQ(Quads(), 3);
    rig.vu.sizeChangeRate = -1.0f;
    packet().Age[0] = 0.5f;  // 0.5 - 0.5 = 0: skipped
    EXPECT_EQ(Quads(), 2);
}

TEST_F(ParticleTest, FramesChooseTheTextureCoordinateFormat) {
    system().usLiveCount = 1;
    packet().Size[0] = 1.0f;
    for (float frames : {1.0f, 4.0f}) {
        rig.vu.nbFramesU = frames;
        Quads();
        const auto fmts = GXRecorder_Find("GXSetVtxAttrFmt");
        ASSERT_EQ(fmts.size(), 3u);
        const uint32_t type = frames > 1.0f ? GX_F32 : GX_S8;
        EXPECT_EQ(fmts[2].args, "7, " + std::to_string(GX_VA_TEX0) + ", 1, " + std::to_string(type) + ", 0");
    }
}

TEST_F(ParticleTest, BadRingsAreRefused) {
    DiagCapture diag;
    system().usLiveCount = 1;
    system().usFirstLive = 16;
    EXPECT_EQ(Quads(), 0);
    EXPECT_TRUE(diag.contains("oldest 16 refused"));
    system().usFirstLive = 0;
    system().sSlotCount = 32;  // more slots than its one packet holds
    EXPECT_EQ(Quads(), 0);
    system().sSlotCount = 16;
    system().usLiveCount = 500;  // more than the ring: at most the 16 slots
    for (float& s : packet().Size) s = 1.0f;
    EXPECT_EQ(Quads(), 16);
}

TEST_F(ParticleTest, LocalSpaceScalesByTheMatrixRow) {
    const float m[4][4] = {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 1}};
    std::memcpy(rig.matrix, m, sizeof m);
    system().Effect.uiFlags = FSTPART_SYSTEM_LOCAL_SPACE;
    system().Effect.pDraw = rig.matrix;
    sSetAllDisplayStateBeforeRender(&system(), ctx);
    EXPECT_FLOAT_EQ(gScaleFX, 1.0f / (2.0f * 1.4142135f));
    EXPECT_FLOAT_EQ(ctx->ModelMtx[0][0], 2.0f);
    system().Effect.uiFlags = 0;
    sSetAllDisplayStateBeforeRender(&system(), ctx);
    EXPECT_FLOAT_EQ(gScaleFX, 1.0f);
    EXPECT_TRUE(ctx->bModelIsIdentity);
}

// ---- glows ------------------------------------------------------------------------------------------

class GlowTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        list = std::make_unique<TGlowRenderList>();
        std::memset(static_cast<void*>(list.get()), 0, sizeof *list);
        std::memset(view, 0, sizeof view);
        for (int i = 0; i < 4; ++i) view[i][i] = 1.0f;
    }
    TGlowDefS& Add(float z, uint8_t noDepth, uint8_t shape) {
        TGlowDefS& g = list->asGlows[list->iCount++];
        g.Position[2] = z;
        g.bNoDepth = noDepth;
        g.ucShape = shape;
        g.fScale0 = 1.0f;
        g.fScale1 = 2.0f;
        return g;
    }
    int Drawn(uint32_t selector) {
        SD_SShaderObject_Dynamic object{};
        SD_SRefreshData_Glows r{list.get(), selector, view};
        SD_vShaderObject_Glows_Dynamic_Refresh(&object, &r, 0);
        GXRecorder_Start();
        SD_vShaderObject_Glows_Dynamic_Render(&object);
        GXRecorder_Stop();
        return int(GXRecorder_Find("GXCallDisplayList").size());
    }
    std::unique_ptr<TGlowRenderList> list;
    float view[4][4];
};

TEST_F(GlowTest, ShapesAreBuiltUnderTheStrapScreenLock) {
    EXPECT_EQ(gGlowStripList.iCount, 13);
    for (const SGlowStrip& s : gGlowStripList.asShapes) EXPECT_TRUE(s.pDisplayList);
    EXPECT_EQ(lockMutexDesc, nullptr);
    // Ring 8 (3 segments): one strip of 8 vertices of 3 attributes; star 7: 4 strips of 10.
    EXPECT_LT(gGlowStripList.asShapes[8].uiSize, gGlowStripList.asShapes[7].uiSize);
}

TEST_F(GlowTest, PassesCullingAndShapes) {
    Add(5, 1, 0);
    Add(5, 0, 1);
    Add(5, 0, 12);
    Add(-1, 0, 2);    // behind the view
    Add(0, 0, 2);     // on the eye plane
    Add(5, 0, 128);   // not drawn
    Add(5, 0, 13);    // beyond the strip list
    Add(5, 0, 127);
    DiagCapture diag;
    EXPECT_EQ(Drawn(0), 1) << "selector 0 draws the no-depth glows";
    EXPECT_EQ(Drawn(1), 2);
    EXPECT_TRUE(diag.contains("shape 13 refused"));
    EXPECT_TRUE(diag.contains("shape 127 refused"));
    const auto z = GXRecorder_Find("GXSetZMode");
    ASSERT_EQ(z.size(), 2u);
    EXPECT_EQ(z[0].args, "1, 3, 1");
}

// ---- rain -------------------------------------------------------------------------------------------

class RainTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        SD_vShaderObject_Rain_Type_Init();
        SD_vShaderObject_Rain_Dynamic_Init(&object, nullptr);
        ASSERT_TRUE(object.pTypeData[0]);
        data = static_cast<SD_SShaderObjectData_Rain_Dynamic*>(object.pTypeData[0]);
    }
    void TearDown() override {
        SD_vShaderObject_Rain_Dynamic_Close(&object);
        terrain_fixture::Release();
        EffectsTest::TearDown();
    }
    void Refresh(float dt) { SD_vShaderObject_Rain_Dynamic_Refresh(&object, &dt, 0); }
    SD_SShaderObject_Dynamic object{};
    SD_SShaderObjectData_Rain_Dynamic* data = nullptr;
};

TEST_F(RainTest, CellsFollowTheCameraPhaseAndScroll) {
    ASSERT_TRUE(data->pDropList);
    EXPECT_NEAR(SD_spCurrentRainBufferManager_s->fCellRadius, 55.4527f, 1e-3);
    const float cases[][2] = {{100, -12.5f}, {10, 7.5f}, {-50, -2.5f}};
    for (const auto& c : cases) {
        cam->CameraMtx[3][0] = c[0];
        cam->CameraMtx[3][2] = c[0];
        Refresh(0.0f);
        const SD_SRainCell& centre = data->spCells[0][1 * 6 + 0 * 3 + 1];
        EXPECT_FLOAT_EQ(centre.Centre[0], c[1]) << c[0];
        EXPECT_FLOAT_EQ(centre.Centre[2], c[1]);
        EXPECT_FLOAT_EQ(data->spCells[0][0].Centre[0], c[1] - 35.0f);
    }
    data->spCells[0][4].fScroll = 24.9f;
    Refresh(0.02f);
    EXPECT_NEAR(data->spCells[0][4].fScroll, 0.7f, 1e-5);
}

TEST_F(RainTest, SplashesAgeAndRespawnOnTheGround) {
    // Writer-made ground y = 3 + 0.5 z over 200 x 200 yards round the origin.
    std::vector<float> heights;
    for (int r = 0; r <= 10; ++r)
        for (int c = 0; c <= 10; ++c) heights.push_back(3.0f + 0.5f * (-100.0f + 20.0f * float(r)));
    ASSERT_TRUE(terrain_fixture::Install(
        writers::WriteTgd(writers::MakeTgdGrid(10, 10, -100.0f, -100.0f, 20.0f, heights, {}))));
    Refresh(0.0f);  // every life was 0: respawned between 0.05 and 0.635
    SD_SRainSplash& s = data->spSplashes[0][0];
    EXPECT_GE(s.fLife, 0.05f);
    EXPECT_LT(s.fLife, 0.635f);
    EXPECT_NEAR(s.Corner[0][1], 3.0f + 0.5f * s.Corner[0][2] + 0.1f, 1e-4);
    // B and C lie on the ground's plane through A.
    EXPECT_NEAR(s.Corner[1][1], s.Corner[0][1], 1e-4);
    EXPECT_NEAR(s.Corner[2][1] - s.Corner[0][1], 0.5f * (s.Corner[2][2] - s.Corner[0][2]), 1e-4);

    s.fLife = 0.69f;
    Refresh(0.02f);
    EXPECT_NEAR(s.fLife, 0.79f, 1e-5);
    Refresh(0.02f);
    EXPECT_FLOAT_EQ(s.fLife, 0.05f);
}

TEST_F(RainTest, ParitiesSelectTheBuffers) {
    SD_SRainBufferManager& m = *SD_spCurrentRainBufferManager_s;
    for (int frame = 0; frame < 2; ++frame) {
        SD_vShaderObject_Rain_Type_BeginViewport();
        EXPECT_EQ(m.iViewportParity, 1);
        SD_vShaderObject_Rain_Type_EndFrame();
        EXPECT_EQ(m.iViewportParity, 0);
        EXPECT_EQ(m.iFrameParity, 1 - frame);
    }
    GXRecorder_Start();
    SD_vShaderObject_Rain_Dynamic_Render(&object);
    GXRecorder_Stop();
    EXPECT_EQ(GXRecorder_Find("GXCallDisplayList").size(), 0u) << "cells never refreshed have no alpha";
    EXPECT_EQ(GXRecorder_Find("GXBegin")[0].args, std::to_string(GX_TRIANGLES) + ", 4, 75");
}

}  // namespace
