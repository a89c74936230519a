// Particles, glows and grass drawn in a display frame into a quarter-size viewport and read back from the
// embedded frame buffer.
#include <array>
#include <cstring>
#include <memory>

#include "course/FastParticles.h"
#include "tests/support/ParticleRig.h"
#include "course/Terrain.h"
#include "graphics/Camera.h"
#include "graphics/FrameBuffer.h"
#include "graphics/GoShaderObject_Effects.h"
#include "graphics/GoShaderObject_Grass_Gc.h"
#include "graphics/Texture.h"
#include "graphics/Viewport.h"
#include "tests/support/DrawProbe.h"
#include "tests/shader/ShaderFixture.h"
#include "tests/support/TerrainFixture.h"
#include "tools/writers/GrassRowWriter.h"
#include "tools/writers/TerrainWriter.h"

namespace {

// The viewport covers pixels 128..383 across and 124..371 down; its centre is (256, 248). With the camera
// at the origin looking along +z, a unit at 5 ahead spans about 44 pixels across and 57 down, and world +x
// is on the left of the picture.
constexpr int kCX = 256, kCY = 248;
constexpr float kUnitX = 44.3f, kUnitY = 57.2f;

class EffectsPixelTest : public ShaderTest {
protected:
    void SetUp() override {
        ShaderTest::SetUp();
        TX_vInitModule();
        cam = CA_spCreateCamera();
        fb = FB_spCreateFrameBuffer();
        full = VM_spCreateViewport();
        small = VM_spCreateViewport();
        ASSERT_TRUE(cam && fb && full && small);
        small->fX = small->fY = 0.25f;
        small->fWidth = small->fHeight = 0.5f;
        VM_vUpdateInternalViewportRectData(small);
        Look({0, 0, 0}, {0, 0, 10});
        fullCtx = RC_spCreateRenderCtx(cam, fb, full);
        ctx = RC_spCreateRenderCtx(cam, fb, small);
        ASSERT_TRUE(fullCtx && ctx);
        RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = ctx;
    }
    void TearDown() override {
        if (g_bInFrame) Displ_FrameEnd();
        RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = nullptr;
        RC_vReleaseRenderCtx(ctx);
        RC_vReleaseRenderCtx(fullCtx);
        VM_vReleaseViewport(small);
        VM_vReleaseViewport(full);
        FB_vReleaseFrameBuffer(fb);
        CA_vReleaseCamera(cam);
        ShaderTest::TearDown();
    }
    void Look(std::array<float, 3> eye, std::array<float, 3> target) {
        Camera_SetCameraPositionAndTarget(cam, eye.data(), target.data());
    }

    // Starts a frame: the whole screen cleared to blue, the small view to black, every cached display
    // state sent again so that nothing left by earlier tests applies; the small view's context is current
    // with an identity model.
    void BeginFrame() {
        Displ_FrameStart();
        GXSetNumChans(1);
        GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
        GXSetNumTexGens(0);
        GXSetCullMode(GX_CULL_NONE);
        GXSetColorUpdate(GX_TRUE);
        DS_vInitModule();
        gDisplayStates.uiMaterialFlags = DS_MATERIAL_BLEND;
        gDisplayStates.uiStateChanges = ~0u & ~DS_CHANGED_SURFACE;
        Clear(fullCtx, 0, 0, 1);
        Clear(ctx, 0, 0, 0);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) ctx->ModelMtx[i][j] = i == j ? 1.0f : 0.0f;
        ctx->bModelIsIdentity = 1;
        RC_vUpdateRenderCtxTransformationMatrices(ctx);
        RC_vModelViewForGX(ctx, gDisplayStates.PositionMtx);
        std::memcpy(gDisplayStates.ProjectionMtx, ctx->ProjMtxT, sizeof gDisplayStates.ProjectionMtx);
        gDisplayStates.uiStateChanges |= DS_CHANGED_MATRICES;
        DS_vFlushStateChanges();
    }
    void Clear(RC_SRenderCtx* c, float r, float g, float b) { ClearRenderCtxTo(c, r, g, b); }
    static uint32_t Pixel(int x, int y) { return PeekRgb(x, y); }
    struct Probe {
        const char* where;
        int x, y;
        uint32_t rgb;
    };
    static void Check(const std::vector<Probe>& probes, int tolerance = 5) {
        for (const Probe& p : probes) {
            const uint32_t got = Pixel(p.x, p.y);
            for (int shift : {16, 8, 0})
                EXPECT_NEAR(int((got >> shift) & 0xFF), int((p.rgb >> shift) & 0xFF), tolerance)
                    << p.where << " (" << p.x << ", " << p.y << "): " << std::hex << got;
        }
    }
    // The picture position of a point at 5 units ahead, x and y in world units.
    static int Px(float x) { return kCX - int(x * kUnitX + (x < 0 ? -0.5f : 0.5f)); }
    static int Py(float y) { return kCY - int(y * kUnitY + (y < 0 ? -0.5f : 0.5f)); }

    CA_SCamera* cam = nullptr;
    FB_SFrameBuffer* fb = nullptr;
    VM_SViewport* full = nullptr;
    VM_SViewport* small = nullptr;
    RC_SRenderCtx* fullCtx = nullptr;
    RC_SRenderCtx* ctx = nullptr;
};

// ---- particles --------------------------------------------------------------------------------------

// Two particles of an untextured system; `fadeSlope` lowers the alpha ceiling with age.
struct Particles {
    ParticleRig& rig = TheParticleRig();
    TEffect_FastParticleSystemS& system;
    explicit Particles(float fadeSlope);
};

Particles::Particles(float fadeSlope) : system(rig.Reset(1)) {
    system.usLiveCount = 2;
    TEffect_FastParticleSystemVUdataS& e = rig.vu;
    e.sizeChangeRate = 0.1f;
    e.Drag = 1.0f;
    e.InvDrag = 1.0f;
    e.Accel[1] = -0.5f;
    e.AlphaIn0 = 255.0f;
    e.AlphaInRate = fadeSlope;
    e.RGBAMax[2] = 150.0f;
    e.RGBA0[1] = 100.0f;
    e.RGBA0_Alpha = 255.0f;
    e.RGBADelta[0] = 255.0f;  // red rises with age
    e.RGBADelta[2] = 200.0f;

    // Particle 0, newborn: at its start (1, 0.5, 5), unturned, half-size 0.25, colour and alpha as
    // emitted: (0, 100, 0) opaque.
    TEffect_FastParticlePacketS& h = rig.packet(0);
    h.Size[0] = 0.25f;
    h.State[0] = {{1, 0.5f, 5}, 0, {0, 0, 0}, 0};
    // Particle 1, one second old: drift (0, -0.5, 0) plus the dragged share (1 - 1/2^4 = 15/16) of
    // velocity less drift, (-8/15, 16/15, 0): from (-1, 0, 5) to (-1.5, 0.5, 5). Its spin of pi turns it
    // into a diamond with half-diagonal 0.35 sqrt 2. Colour (255, 100, 200 held to 150), alpha
    // 255 + fadeSlope.
    h.Age[1] = 1.0f;
    h.Size[1] = 0.25f;
    h.State[1] = {{-1, 0, 5}, 0, {-8.0f / 15.0f, 16.0f / 15.0f - 0.5f, 0}, 3.14159265f};
}

TEST_F(EffectsPixelTest, ParticleCornersAndColoursFollowAgeAndSpin) {
    Particles p(0.0f);
    BeginFrame();
    XFstPart_ReallyRenderOneSystem(&p.system, ctx);
    GXDrawDone();
    Check({
        {"square's centre", Px(1), Py(0.5f), 0x006400},
        {"square, near its top-left corner", Px(1.2f), Py(0.7f), 0x006400},
        {"square, near its bottom-right corner", Px(0.8f), Py(0.3f), 0x006400},
        {"beside the square", Px(1.32f), Py(0.5f), 0x000000},
        {"above the square", Px(1), Py(0.82f), 0x000000},
        {"diamond's centre", Px(-1.5f), Py(0.5f), 0xFF6496},
        {"diamond, towards its left point", Px(-1.5f + 0.4f), Py(0.5f), 0xFF6496},
        {"diamond, towards its top point", Px(-1.5f), Py(0.5f + 0.4f), 0xFF6496},
        {"outside the diamond by a square's corner", Px(-1.5f + 0.3f), Py(0.5f + 0.3f), 0x000000},
        {"where the particle started", Px(-1), Py(0), 0x000000},
        {"between the two", Px(0), Py(0.5f), 0x000000},
    });
}

// The combiner doubles vertex alpha (128 is already opaque): the older particle, faded to 64, is blended
// half over the black view.
TEST_F(EffectsPixelTest, FadedParticleBlendsHalfOverTheView) {
    Particles p(-191.0f);
    BeginFrame();
    XFstPart_ReallyRenderOneSystem(&p.system, ctx);
    GXDrawDone();
    Check({
        {"opaque square's centre", Px(1), Py(0.5f), 0x006400},
        {"translucent diamond's centre", Px(-1.5f), Py(0.5f), 0x80324B},
    });
}

// ---- glows ------------------------------------------------------------------------------------------

TEST_F(EffectsPixelTest, GlowRingLandsAtItsProjectedPositionBetweenItsTwoColours) {
    auto list = std::make_unique<TGlowRenderList>();
    std::memset(static_cast<void*>(list.get()), 0, sizeof *list);
    TGlowDefS& g = list->asGlows[list->iCount++];
    g.Position[0] = 0.5f;
    g.Position[1] = -0.25f;
    g.Position[2] = 5.0f;
    g.Position[3] = 1.0f;
    g.ucShape = 0;  // a ring of ten segments
    g.fScale0 = 0.5f;
    g.fScale1 = 1.0f;
    g.uiColour0 = 0xFF0000FF;  // red on the inner edge
    g.uiColour1 = 0xFF00FF00;  // green on the outer
    float view[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    BeginFrame();
    SD_SShaderObject_Dynamic object{};
    SD_SRefreshData_Glows r{list.get(), 1, view};
    SD_vShaderObject_Glows_Dynamic_Refresh(&object, &r, 0);
    SD_vShaderObject_Glows_Dynamic_Render(&object);
    GXDrawDone();
    // Along the ring's first vertex (towards world +x) the colour runs from red at 0.5 to green at 1.
    Check({
        {"the hole in the middle", Px(0.5f), Py(-0.25f), 0x000000},
        {"inside the hole, near its rim", Px(0.5f + 0.4f), Py(-0.25f), 0x000000},
        {"halfway across the ring", Px(0.5f + 0.75f), Py(-0.25f), 0x808000},
        {"halfway across on the other side", Px(0.5f - 0.75f), Py(-0.25f), 0x808000},
        {"beyond the ring", Px(0.5f + 1.1f), Py(-0.25f), 0x000000},
        {"beyond the ring, below", Px(0.5f), Py(-0.25f - 1.1f), 0x000000},
    }, 12);
    EXPECT_GT((Pixel(Px(0.5f + 0.55f), Py(-0.25f)) >> 16) & 0xFF, 200u) << "red near the inner edge";
    EXPECT_GT((Pixel(Px(0.5f + 0.95f), Py(-0.25f)) >> 8) & 0xFF, 200u) << "green near the outer edge";
}

// ---- grass ------------------------------------------------------------------------------------------

TEST_F(EffectsPixelTest, GrassBandRowStandsWhereItsCrossingsAre) {
    // One patch of one row at z = 0 from a band of three columns at x 0.25, 1.25, 2.25 running from z -0.5
    // to 3: its five crossings run from x = 0.25 to 2.25 on the ground (y 0); the ribbon stands 1 high.
    Ter_gTerrainRendererMgr.aiWidthLevel[0] = 0;
    Ter_gTerrainRendererMgr.aiWidthLevel[1] = 0;
    uint8_t descriptor[12] = {};
    uint32_t vertexBits[512] = {};
    uint32_t rowBits[16] = {};
    reinterpret_cast<uint8_t*>(rowBits)[3] = 1;  // orientation 0, row 0 starts in grass (big-endian words)
    Grass_SGrassMgr mgr{};
    mgr.pPatchDescriptors = descriptor;
    mgr.uiPatchCount = 1;
    mgr.pVertexGrassBits = vertexBits;
    mgr.pRowStartBits = rowBits;
    mgr.uiMatChangeBytes = sizeof vertexBits;
    mgr.uiKickBytes = sizeof rowBits;
    mgr.iRowsPerPatch = 1;
    g_spCurrentGrassMgr = &mgr;
    writers::GrassBand band = writers::MakeGrassBand(3, 0.25f, 1.0f, -0.5f, 3.0f, 1, nullptr);
    ASSERT_TRUE(terrain_fixture::Install(writers::WriteTgd(writers::MakeTgdVertexTable(band.Positions))));
    std::vector<uint8_t> bytes = writers::WriteGrassRows(band.Rows);
    const uint32_t second = uint32_t(bytes.size());
    const std::vector<uint8_t> empty = writers::WriteGrassRows(std::vector<writers::GrassRowData>(1));
    bytes.insert(bytes.end(), empty.begin(), empty.end());
    Grass_SCompressedPatchData::pCompressedData_m = Arena(bytes);
    Grass_SCompressedPatchData::uiCompressedSize_m = uint32_t(bytes.size());
    descriptor[8] = uint8_t(second >> 8);
    descriptor[9] = uint8_t(second);
    std::vector<SD_SRender_Format_POS_SHORT2> buffer(64 + 8);
    SD_SInitShaderObjectData_Grass init{descriptor, buffer.data(), 64, 0.0f, 0.0f, 0.0f, 0};
    SD_SShaderObject_Static patch{};
    patch.eType = SD_Grass;
    SD_vShaderObject_Grass_Static_Init(&patch, &init);
    ASSERT_TRUE(patch.spGrass);
    ASSERT_EQ(patch.spGrass->aiCount[0][0], 5);

    SD_SGrassRenderParameters params{};
    params.fTextureLength = 1.0f;
    params.afAlphaScale[0] = params.afAlphaScale[1] = 1.0f;
    params.fGrassHeight = 1.0f;
    SD_vShaderObject_Grass_Type_SetParameters(&params);
    static float still[64][4];  // no wind
    SD_vSetGrassParamsOnce_GC(nullptr, nullptr, nullptr, nullptr, nullptr, 0.0f, 0.0f, still);

    // Eye halfway up the ribbon's middle, 5 before it.
    Look({1.25f, 0.5f, -5}, {1.25f, 0.5f, 10});
    BeginFrame();
    // The terrain's stages reduced to the vertex colour, written as it is.
    GXSetNumTexGens(0);
    for (GXTevStageID s : {GX_TEVSTAGE0, GX_TEVSTAGE1, GX_TEVSTAGE2}) {
        GXSetTevOrder(s, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
        GXSetTevColorIn(s, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, s == GX_TEVSTAGE0 ? GX_CC_RASC : GX_CC_CPREV);
        GXSetTevAlphaIn(s, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, s == GX_TEVSTAGE0 ? GX_CA_RASA : GX_CA_APREV);
        GXSetTevColorOp(s, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
        GXSetTevAlphaOp(s, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    }
    GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_COPY);
    GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    SD_vShaderObject_Grass_Static_Render(&patch);
    GXDrawDone();
    SD_vShaderObject_Grass_Type_SetParameters(nullptr);

    // x and y are measured from the eye: the ribbon spans -1 to 1 and -0.5 to 0.5.
    Check({
        {"the ribbon's middle", Px(0), Py(0), 0x808080},
        {"near its left end", Px(0.9f), Py(0), 0x808080},
        {"near its right end", Px(-0.9f), Py(0), 0x808080},
        {"near its foot", Px(0.5f), Py(-0.45f), 0x808080},
        {"near its top", Px(-0.5f), Py(0.45f), 0x808080},
        {"past its left end", Px(1.1f), Py(0), 0x000000},
        {"past its right end", Px(-1.1f), Py(0), 0x000000},
        {"under its foot", Px(0), Py(-0.6f), 0x000000},
        {"over its top", Px(0), Py(0.6f), 0x000000},
    });
    SD_vShaderObject_Grass_Static_Close(&patch);
    g_spCurrentGrassMgr = nullptr;
    terrain_fixture::Release();
    Grass_SCompressedPatchData::pCompressedData_m = nullptr;
    Grass_SCompressedPatchData::uiCompressedSize_m = 0;
}

}  // namespace
