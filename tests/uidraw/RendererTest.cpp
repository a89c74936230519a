// The renderer back end drawn for real: rendering units read back from the embedded frame buffer (both
// coordinate kinds, rectangles and strips, colour transforms and clamps, alpha bytes 126 and 127, per-vertex
// colours), masks through the depth buffer, the fake-widescreen bars and the depth clear; mask and mode
// state sequences through the GX call recorder; custom controls through a recording subscriber; the
// stream refusals.
#include <cstring>
#include <string>
#include <vector>

#include "graphics/Camera.h"
#include "graphics/FrameBuffer.h"
#include "graphics/Viewport.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/DrawProbe.h"
#include "tests/uidraw/UiDrawFixture.h"
#include "tools/writers/TextureGroupWriter.h"
#include "tools/writers/ZfxWriter.h"
#include "graphics/TextureGroupManager.h"
#include "uiruntime/LoadZFX.h"
#include "ui/ZifSubscriberManager.h"
#include "uiruntime/ZifAnimations.h"
#include "uiruntime/ZifRenderer.h"

namespace {

// Unit data must lie below 4 GiB: a global buffer.
alignas(32) uint8_t gUnitBytes[8192];

struct UnitBuilder {
    std::vector<uint8_t> b;
    void u8(uint32_t v) { b.push_back(uint8_t(v)); }
    void u16(uint32_t v) { u8(v >> 8), u8(v); }
    void u32(uint32_t v) { u16(v >> 16), u16(v); }
    // A record: colour RGBA and the shape stream's halfwords (counts and coordinates), untextured.
    UnitBuilder& Record(uint32_t rgba, const std::vector<int32_t>& stream, uint32_t lengthOverride = 0) {
        const size_t start = b.size();
        u32(0), u32(0), u32(rgba);
        for (int k = 0; k < 6; ++k) u32(0);
        u32(0), u32(0);
        for (int32_t v : stream) u16(uint32_t(v) & 0xFFFF);
        const uint32_t length = lengthOverride != 0 ? lengthOverride : uint32_t(b.size() - start);
        b[start] = uint8_t(length >> 24), b[start + 1] = uint8_t(length >> 16);
        b[start + 2] = uint8_t(length >> 8), b[start + 3] = uint8_t(length);
        return *this;
    }
    ZifRUFile_t Unit() {
        std::memcpy(gUnitBytes, b.data(), b.size());
        ZifRUFile_t u;
        u.slotIndex = -1;
        u.data = gUnitBytes;
        u.size = uint32_t(b.size());
        u.cursor = 0;
        return u;
    }
};

// Stage units to the shape stream's two kinds: unsigned 1/16 (negative counts) and signed 1/32.
int32_t S16(float v) { return int32_t(v * 16); }
int32_t S32(float v) { return int32_t(v * 32); }
// A stage point to its pixel (512 x 448 stage on the 512 x 496 frame).
int PixY(float y) { return int(y * 496.0f / 448.0f); }

class Renderer : public UiDrawTest {
protected:
    void SetUp() override {
        UiDrawTest::SetUp();
        cam = CA_spCreateCamera();
        fb = FB_spCreateFrameBuffer();
        vp = VM_spCreateViewport();
        ASSERT_TRUE(cam && fb && vp);
        ctx = RC_spCreateRenderCtx(cam, fb, vp);
        ASSERT_NE(ctx, nullptr);
        Displ_FrameStart();
        ClearRenderCtxTo(ctx, 0, 0, 0);
        PR_vSetCurrentViewportToBeFullScreen();
        zifSetVertexMatrix(nullptr);
        ZifCXForm identity = gIdentityCXForm;
        zifSetColourTransform(&identity);
        ZIF::gLastMaskOperation = -2;
        ZIF::gIsMasking = 0;
        ZifSetRendererTo2dMode();
    }
    void TearDown() override {
        ZIF::gZifScreenMode = 0;
        ZIF_SetupScaleXform();
        if (g_bInFrame) Displ_FrameEnd();
        RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = nullptr;
        RC_vReleaseRenderCtx(ctx);
        VM_vReleaseViewport(vp);
        FB_vReleaseFrameBuffer(fb);
        CA_vReleaseCamera(cam);
        UiDrawTest::TearDown();
    }
    static uint32_t At(float x, float y) {
        GXDrawDone();
        return PeekRgb(int(x), PixY(y));
    }
    CA_SCamera* cam = nullptr;
    FB_SFrameBuffer* fb = nullptr;
    VM_SViewport* vp = nullptr;
    RC_SRenderCtx* ctx = nullptr;
};

TEST_F(Renderer, RectanglesAndStripsInBothCoordinateKinds) {
    UnitBuilder u;
    // A rectangle in 1/16 units, a four-vertex strip in 1/32 units, a rectangle in 1/32 units with a
    // negative corner, then a count of 0 that ends the stream before a group that would cover everything.
    u.Record(0xFF0000FF, {-2, S16(20), S16(20), S16(100), S16(100), 4, S32(200), S32(20), S32(200), S32(100), S32(300),
                          S32(20), S32(300), S32(100), 2, S32(-50), S32(300), S32(50), S32(400), 0, -2, 0, 0,
                          S16(511), S16(447)});
    ZifRUFile_t unit = u.Unit();
    ZifDrawRenderingUnit(&unit, 0);
    EXPECT_EQ(At(60, 60), 0xFF0000u) << "1/16 rectangle";
    EXPECT_EQ(At(250, 60), 0xFF0000u) << "1/32 strip";
    EXPECT_EQ(At(20, 350), 0xFF0000u) << "1/32 rectangle from a negative x";
    EXPECT_EQ(At(150, 60), 0u) << "between the groups";
    EXPECT_EQ(At(450, 420), 0u) << "the group after the end of the stream is not drawn";
    EXPECT_EQ(unit.cursor, unit.size);
}

TEST_F(Renderer, ColourTransformsClampsAndTheAlphaLimit) {
    struct Case {
        const char* name;
        uint32_t rgba;
        ZifCXForm cx;  // alpha first: multipliers a r g b, offsets a r g b
        uint32_t want;
        uint32_t material;
    } cases[] = {
        {"identity", 0x00FF00FF, gIdentityCXForm, 0x00FF00, 0},
        {"multiplied and offset", 0xFF0000FF, {1, 0.5f, 1, 1, 0, 0, 0.5f, 0}, 0x7F7F00, 0},
        {"clamped above and below", 0x808080FF, {1, 4, 1, 1, 0, 0, -1, 0.9f}, 0xFF00FF, 0},
        {"alpha byte 127 draws opaque", 0xFF00007F, gIdentityCXForm, 0xFF0000, 0},
        {"alpha byte 126 blends", 0xFF00007E, gIdentityCXForm, 0xFC0000, DS_MATERIAL_BLEND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearRenderCtxTo(ctx, 0, 0, 0);
        PR_vSetCurrentViewportToBeFullScreen();
        ZifSetRendererTo2dMode();
        zifSetColourTransform(&c.cx);
        UnitBuilder u;
        u.Record(c.rgba, {-2, S16(100), S16(100), S16(200), S16(200)});
        ZifRUFile_t unit = u.Unit();
        ZifDrawRenderingUnit(&unit, 0);
        const uint32_t got = At(150, 150);
        for (int shift = 0; shift < 24; shift += 8)
            EXPECT_NEAR(int((got >> shift) & 0xFF), int((c.want >> shift) & 0xFF), 3) << std::hex << got;
        EXPECT_EQ(gDisplayStates.uiMaterialFlags, c.material);
        EXPECT_EQ(PR_gspCurrentPrimitiveMgr->Colour[3] == 0.503937f, (c.rgba & 0xFF) >= 127);
    }
}

TEST_F(Renderer, PerVertexColoursMakeAGradientAndBlend) {
    UnitBuilder u;
    u.Record(0xFFFFFFFF, {-2, S16(0), S16(100), S16(512), S16(200)});
    ZifRUFile_t unit = u.Unit();
    // Rectangle vertices: (x0, y0), (x0, y1), (x1, y0), (x1, y1): black on the left, blue on the right.
    const float colours[4][4] = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}};
    ZifDrawRenderingUnitColor(&unit, 0, colours);
    EXPECT_EQ(gDisplayStates.uiMaterialFlags, DS_MATERIAL_BLEND);
    const uint32_t left = At(20, 150) & 0xFF, mid = At(256, 150) & 0xFF, right = At(490, 150) & 0xFF;
    EXPECT_LT(left, 20u);
    EXPECT_NEAR(int(mid), 128, 8);
    EXPECT_GT(right, 235u);
}

TEST_F(Renderer, LongGroupsAreDrawnAsOverlappingStrips) {
    // A strip of 40 vertices zig-zagging along a band: 19 quads across the screen.
    std::vector<int32_t> s = {40};
    for (int i = 0; i < 40; ++i) {
        s.push_back(S32(float(i / 2) * 26.0f));
        s.push_back(S32(i % 2 == 0 ? 300.0f : 340.0f));
    }
    UnitBuilder u;
    u.Record(0x00FFFFFF, s);
    ZifRUFile_t unit = u.Unit();
    ZifDrawRenderingUnit(&unit, 0);
    for (float x : {10.0f, 200.0f, 395.0f, 400.0f, 410.0f, 480.0f}) EXPECT_EQ(At(x, 320), 0x00FFFFu) << x;
    EXPECT_EQ(At(500, 320), 0u);
}

TEST_F(Renderer, MaskedContentShowsOnlyInsideTheMaskAndDrawingAfterTheEndIsUnmasked) {
    UnitBuilder m, c, d;
    m.Record(0xFFFFFFFF, {-2, S16(0), S16(0), S16(256), S16(448)});    // left half
    c.Record(0x00FF00FF, {-2, S16(0), S16(0), S16(512), S16(200)});    // top band
    d.Record(0x0000FFFF, {-2, S16(0), S16(300), S16(512), S16(400)});  // lower band
    ZifRUFile_t mu = m.Unit();
    ZifDrawRenderingUnit(&mu, 1);
    EXPECT_EQ(At(100, 100), 0u) << "the mask writes no colour";
    ZifRUFile_t cu = c.Unit();
    ZifDrawRenderingUnit(&cu, 0);
    EXPECT_EQ(At(100, 100), 0x00FF00u) << "inside the mask";
    EXPECT_EQ(At(400, 100), 0u) << "outside the mask";
    ZifDrawRenderingUnit(nullptr, -1);
    EXPECT_EQ(ZIF::gIsMasking, 0);
    ZifRUFile_t du = d.Unit();
    ZifDrawRenderingUnit(&du, 0);
    EXPECT_EQ(At(100, 350), 0x0000FFu);
    EXPECT_EQ(At(400, 350), 0x0000FFu) << "unmasked again";

    // A second mask inside the first frame replaces the first: only its own area shows.
    UnitBuilder m2, c2;
    m2.Record(0xFFFFFFFF, {-2, S16(300), S16(0), S16(512), S16(448)});
    c2.Record(0xFF0000FF, {-2, S16(0), S16(210), S16(512), S16(290)});
    ZifRUFile_t m2u = m2.Unit(), c2u;
    ZifDrawRenderingUnit(&m2u, 1);
    c2u = c2.Unit();
    ZifDrawRenderingUnit(&c2u, 0);
    EXPECT_EQ(At(100, 250), 0u);
    EXPECT_EQ(At(400, 250), 0xFF0000u);
    ZifDrawRenderingUnit(nullptr, -1);
}

TEST_F(Renderer, MaskAndModeStateSequences) {
    GXRecorder_Start();
    EXPECT_FALSE(ZIF_MaskingOperation(-1));
    EXPECT_EQ(gDisplayStates.bAlphaTest, 1);
    EXPECT_EQ(gDisplayStates.ucAlphaRef, 3);
    EXPECT_EQ(gDisplayStates.eAlphaFunc, GX_GEQUAL);
    EXPECT_FALSE(GXRecorder_Find("GXSetAlphaCompare").empty());
    GXRecorder_Start();
    // Normal draws after the end change neither the alpha test nor the surface.
    EXPECT_TRUE(ZIF_MaskingOperation(0));
    EXPECT_TRUE(ZIF_MaskingOperation(0));
    DS_vFlushStateChanges();
    EXPECT_TRUE(GXRecorder_Find("GXSetAlphaCompare").empty());
    EXPECT_EQ(gDisplayStates.eZFunc, GX_ALWAYS);
    EXPECT_EQ(gDisplayStates.bZUpdate, 0);
    // A mask write clears the depth to far, then compares greater-or-equal until its end.
    GXRecorder_Start();
    EXPECT_TRUE(ZIF_MaskingOperation(1));
    EXPECT_EQ(ZIF::gNeedClearZBuffer, 1);
    const auto zmodes = GXRecorder_Find("GXSetZMode");
    ASSERT_FALSE(zmodes.empty());
    EXPECT_EQ(zmodes.back().args, "1, 7, 1");  // always, with writes, left for the mask shape
    EXPECT_TRUE(ZIF_MaskingOperation(0));
    EXPECT_EQ(gDisplayStates.eZFunc, GX_GEQUAL);
    EXPECT_TRUE(ZIF_MaskingOperation(5));
    EXPECT_EQ(ZIF::gLastMaskOperation, 5);
    GXRecorder_Stop();
    ZIF_MaskingOperation(-1);

    // 3-D mode and back.
    ZifSetRendererTo3dMode(false);
    EXPECT_EQ(gDisplayStates.eZFunc, GX_LEQUAL);
    EXPECT_EQ(gDisplayStates.bZUpdate, 1);
    EXPECT_EQ(gDisplayStates.ucAlphaRef, 255);
    ZifSetRendererTo2dMode();
    EXPECT_EQ(gDisplayStates.bZUpdate, 0);
    EXPECT_EQ(gDisplayStates.ucAlphaRef, 3);
    EXPECT_EQ(gDisplayStates.eBlendSrc, GX_BL_SRCALPHA);
    EXPECT_EQ(gDisplayStates.eBlendDst, GX_BL_INVSRCALPHA);
    EXPECT_EQ(PR_gspCurrentPrimitiveMgr->Colour[0], 0.5f);
    EXPECT_EQ(PR_gspCurrentPrimitiveMgr->bUseCurrentTransform, 0);
}

TEST_F(Renderer, TheDepthClearWritesItsDepthEverywhereAndNoColour) {
    ClearRenderCtxTo(ctx, 1, 1, 1);
    PR_vSetCurrentViewportToBeFullScreen();
    ZifClearFrameBufferZ(0.25f);
    GXDrawDone();
    uint32_t z0 = 0, z1 = 0;
    GXPeekZ(10, 10, &z0);
    GXPeekZ(500, 480, &z1);
    const double full = double((1u << gZBufferDepth) - 1);
    EXPECT_NEAR(z0 / full, 0.25, 0.01);
    EXPECT_EQ(z0, z1);
    EXPECT_EQ(PeekRgb(10, 10), 0xFFFFFFu);
}

TEST_F(Renderer, FakeWideBarsOnlyInScreenModeOne) {
    ClearRenderCtxTo(ctx, 1, 1, 1);
    PR_vSetCurrentViewportToBeFullScreen();
    ZifSetRendererTo2dMode();
    ZifRenderForFakeWide();
    EXPECT_EQ(At(256, 20), 0xFFFFFFu) << "mode 0 draws no bars";
    ZIF::gZifScreenMode = 1;
    ZIF::gScaleMatrix[3][1] = 0.125f;
    ZifRenderForFakeWide();
    GXDrawDone();
    EXPECT_EQ(PeekRgb(256, 30), 0u) << "top bar";
    EXPECT_EQ(PeekRgb(256, 480), 0u) << "bottom bar";
    EXPECT_EQ(PeekRgb(256, 248), 0xFFFFFFu) << "between";
}

TEST_F(Renderer, RectOfARenderingUnitAndTheTwoCornerForm) {
    UnitBuilder u;
    u.Record(0xFFFFFFFF, {-2, S16(64), S16(112), S16(256), S16(224)});
    ZifRUFile_t unit = u.Unit();
    unit.cursor = 7;
    float a, b, c, d;
    Zif_GetRectFromRenderingUnit(&unit, &a, &b, &c, &d);
    EXPECT_FLOAT_EQ(a, 0.125f);
    EXPECT_FLOAT_EQ(b, 0.5f);
    EXPECT_FLOAT_EQ(c, 0.5f);
    EXPECT_FLOAT_EQ(d, 0.25f);
    EXPECT_EQ(unit.cursor, 0u);
    // Fewer than four coordinates, or no unit: zeros.
    UnitBuilder shortUnit;
    shortUnit.Record(0xFFFFFFFF, {-2, S16(64), S16(112)});
    ZifRUFile_t su = shortUnit.Unit();
    Zif_GetRectFromRenderingUnit(&su, &a, &b, &c, &d);
    EXPECT_EQ(a + b + c + d, 0.0f);
    Zif_GetRectFromRenderingUnit(nullptr, &a, &b, &c, &d);
    EXPECT_EQ(a + b + c + d, 0.0f);

    float p[2][4], t[2][4];
    ZifCreate2DRect(p, t, 1, 2, 3, 4, 0.5f);
    EXPECT_EQ(std::vector<float>(&p[0][0], &p[0][0] + 8), (std::vector<float>{1, 2, 0.5f, 1, 3, 4, 0.5f, 1}));
    EXPECT_EQ(std::vector<float>(&t[0][0], &t[0][0] + 8), (std::vector<float>{0, 0, 0, 1, 1, 1, 0, 1}));
}

TEST_F(Renderer, StreamsAreReadOnlyInsideTheirRecords) {
    DiagCapture diag;
    struct Case {
        const char* name;
        std::vector<int32_t> stream;
        uint32_t length;  // 0: the true length
        const char* diagnostic;
    } cases[] = {
        {"a stream without its 0 ends at the record's end", {-2, S16(0), S16(0), S16(100), S16(100)}, 0, nullptr},
        {"a group passing the record ends it", {-2, S16(0), S16(0), S16(100), S16(100), 8, 1, 2}, 0, "passes"},
        {"a record length past the unit", {-2, S16(0), S16(0), S16(100), S16(100)}, 4000, "outside"},
        {"a record length below the header", {0}, 8, "outside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        diag.clear();
        ClearRenderCtxTo(ctx, 0, 0, 0);
        PR_vSetCurrentViewportToBeFullScreen();
        UnitBuilder u;
        u.Record(0xFFFFFFFF, c.stream, c.length);
        ZifRUFile_t unit = u.Unit();
        ZifDrawRenderingUnit(&unit, 0);
        if (c.diagnostic != nullptr) {
            EXPECT_TRUE(diag.contains(c.diagnostic));
        }
        if (c.length == 0) {
            EXPECT_EQ(At(50, 50), 0xFFFFFFu);
        }
    }
}

// ---- Custom controls -------------------------------------------------------------------------------------

struct Recorder : ZifSubscriberBasic {
    uint32_t GetSignature() override { return ZifSignature('R', 'e', 'c', '1'); }
    bool NeedRenderSwitch() override { return renderSwitch; }
    void CustomRender(const char* name, const char* target, ZifRUFile_t* unit, const char* parameters) override {
        calls.push_back(std::string(name) + "|" + (target ? target : "-") + "|" + (parameters ? parameters : "-"));
        hackDuringCall = gHackReverseZbufferState;
        zFuncDuringCall = gDisplayStates.eZFunc;
        lastUnit = unit;
    }
    bool renderSwitch = true;
    std::vector<std::string> calls;
    int32_t hackDuringCall = -1;
    GXCompare zFuncDuringCall = GX_NEVER;
    ZifRUFile_t* lastUnit = nullptr;
};

TEST_F(Renderer, CustomControlsReachTheirSubscriberWithTheRenderSwitchAndTheReverseDepthFlag) {
    Recorder rec;
    ASSERT_TRUE(ZifSubscriberManager::GetManager()->AddZifSubscriber(&rec));
    UnitBuilder u;
    u.Record(0xFFFFFFFF, {-2, 0, 0, 16, 16});
    ZifRUFile_t unit = u.Unit();

    ZIF::gNeedClearZBuffer = 1;
    zifCustomControlRender("Rec1_knob", "_level0.a", &unit, "x=1");
    ASSERT_EQ(rec.calls.size(), 1u);
    EXPECT_EQ(rec.calls[0], "knob|_level0.a|x=1");
    EXPECT_EQ(rec.lastUnit, &unit);
    EXPECT_EQ(rec.hackDuringCall, 0) << "no mask active";
    EXPECT_EQ(rec.zFuncDuringCall, GX_LEQUAL) << "3-D mode during the call";
    EXPECT_EQ(ZIF::gNeedClearZBuffer, 0);
    // The 2-D state is back.
    EXPECT_EQ(gDisplayStates.ucAlphaRef, 3);
    EXPECT_EQ(gDisplayStates.bZUpdate, 0);

    // Under a mask the reverse-depth flag is set for the call only; names of four or five characters pass
    // an empty text.
    ZIF::gIsMasking = 1;
    rec.renderSwitch = false;
    zifCustomControlRender("Rec1", nullptr, &unit, nullptr);
    zifCustomControlRender("Rec1_", nullptr, &unit, nullptr);
    EXPECT_EQ(rec.hackDuringCall, 1);
    EXPECT_EQ(gHackReverseZbufferState, 0);
    ZIF::gIsMasking = 0;
    ASSERT_EQ(rec.calls.size(), 3u);
    EXPECT_EQ(rec.calls[1], "|-|-");
    EXPECT_EQ(rec.calls[2], "|-|-");
    // No unit, an unknown type or a short name: nothing.
    zifCustomControlRender("Rec1_knob", nullptr, nullptr, nullptr);
    zifCustomControlRender("Zzz1_knob", nullptr, &unit, nullptr);
    zifCustomControlRender("Re", nullptr, &unit, nullptr);
    EXPECT_EQ(rec.calls.size(), 3u);
}

}  // namespace

// ---- Textured records from a loaded container ------------------------------------------------------------

namespace {

class TexturedUnits : public Renderer {
protected:
    void SetUp() override {
        DisplaySetUpOnce();  // the heaps before the texture groups take memory
        TG_vInitModule();
        Renderer::SetUp();
    }
    void TearDown() override {
        Renderer::TearDown();
        TG_vCloseModule();
    }
};

// Two shapes, each one record of a 4 x 4 texture over the rectangle (0, 0)-(100, 100): texture 5 with
// alpha-table value 0 (drawn unblended), texture 6 with 40 (blended). Both textures are green with alpha
// 128.
TEST_F(TexturedUnits, TheAlphaTableDecidesBetweenOpaqueAndBlendedBitmaps) {
    using namespace zfxw;
    Movie m;
    m.characters.resize(3);
    m.characters[1] = Shape();
    m.characters[2] = Shape();
    m.root = {{}};
    auto record = [](int32_t texture) {
        UnitRecord r(texture);
        r.colour = 0xFFFFFFFF;
        r.texMatrix[0] = 0.01f;  // u = x / 100
        r.texMatrix[4] = 0.01f;  // v = y / 100
        r.shape = {-2, 0, 0, 100 * 16, 100 * 16};
        return r;
    };
    txgw::Group g;
    for (const char* id : {"5", "6"})
        txgw::AddTexture(g, id, gxtex::kRGBA8, 4, 4, {std::vector<gxtex::Rgba>(16, gxtex::Rgba{0, 255, 0, 128})});
    const std::vector<uint8_t> bytes = WriteMovieContainer(
        "tex", m,
        {{"rubi", UnitsPayload({{1, {record(5)}}, {2, {record(6)}}})}, {"txf_", txgw::WriteBlock(g)},
         {"alph", AlphaPayload({{5, 0}, {6, 40}})}});
    auto* block = new (QV::golf) uint8_t[bytes.size() + 4];
    std::memcpy(block, bytes.data(), bytes.size());
    int32_t slot = -1;
    ASSERT_TRUE(LoadZFXFromBinary(block, int32_t(bytes.size()), slot, true));
    ZifInfo_t* e = ZifAnimations::GetZifAnimationsManager()->GetZifInfo(slot);
    ZifRUFile_t* opaque = zifLoadRenderingUnit(e, 1);
    ZifRUFile_t* blended = zifLoadRenderingUnit(e, 2);
    ASSERT_TRUE(opaque && blended);

    ZifDrawRenderingUnit(opaque, 0);
    EXPECT_EQ(gDisplayStates.uiMaterialFlags, DS_MATERIAL_TEXTURED);
    EXPECT_EQ(At(50, 50), 0x00FF00u);
    ClearRenderCtxTo(ctx, 0, 0, 0);
    PR_vSetCurrentViewportToBeFullScreen();
    ZifSetRendererTo2dMode();
    ZifDrawRenderingUnit(blended, 0);
    EXPECT_EQ(gDisplayStates.uiMaterialFlags, DS_MATERIAL_TEXTURED | DS_MATERIAL_BLEND);
    const uint32_t half = At(50, 50);
    EXPECT_NEAR(int((half >> 8) & 0xFF), 128, 8) << std::hex << half;
    EXPECT_EQ(half & 0xFF00FF, 0u);
    // A record's alpha at or below one half blends even a texture of table value 0.
    UnitBuilder dim;
    dim.b = std::vector<uint8_t>(opaque->data.get(), opaque->data.get() + opaque->size);
    dim.b[11] = 0x60;
    ZifRUFile_t dimUnit = dim.Unit();
    dimUnit.slotIndex = opaque->slotIndex;
    ZifDrawRenderingUnit(&dimUnit, 0);
    EXPECT_EQ(gDisplayStates.uiMaterialFlags, DS_MATERIAL_TEXTURED | DS_MATERIAL_BLEND);
    Displ_FrameEnd();
    Displ_WaitTilLastFrameFinished();
    ZIF_vCloseModule();  // the movie is unlinked in place before its block goes
    ZIF_vInitModule();
    delete[] block;
}

TEST_F(TexturedUnits, ATextureGradientFollowsTheTextureMatrix) {
    using namespace zfxw;
    Movie m;
    m.characters.resize(2);
    m.characters[1] = Shape();
    m.root = {{}};
    UnitRecord r(7);
    r.colour = 0x808080FF;  // the texture stage doubles: half grey shows the texels as they are
    r.texMatrix[0] = 1.0f / 512.0f;  // u runs across the screen
    r.texMatrix[4] = 1.0f / 448.0f;
    r.shape = {-2, 0, 0, 511 * 16, 447 * 16};
    // Eight texels from black to white along u (clamped at the edges).
    std::vector<gxtex::Rgba> ramp;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) ramp.push_back({uint8_t(x * 255 / 7), uint8_t(x * 255 / 7), uint8_t(x * 255 / 7), 255});
    txgw::Group g;
    txgw::AddTexture(g, "7", gxtex::kRGBA8, 8, 4, {ramp});
    const std::vector<uint8_t> bytes = WriteMovieContainer(
        "ramp", m, {{"rubi", UnitsPayload({{1, {r}}})}, {"txf_", txgw::WriteBlock(g)}, {"alph", AlphaPayload({{7, 0}})}});
    auto* block = new (QV::golf) uint8_t[bytes.size() + 4];
    std::memcpy(block, bytes.data(), bytes.size());
    int32_t slot = -1;
    ASSERT_TRUE(LoadZFXFromBinary(block, int32_t(bytes.size()), slot, true));
    ZifRUFile_t* unit = zifLoadRenderingUnit(ZifAnimations::GetZifAnimationsManager()->GetZifInfo(slot), 1);
    ASSERT_NE(unit, nullptr);
    ZifDrawRenderingUnit(unit, 0);
    int last = -1;
    for (float x : {40.0f, 150.0f, 250.0f, 350.0f, 470.0f}) {
        const int v = int(At(x, 200) & 0xFF);
        EXPECT_GT(v, last) << x;
        last = v;
    }
    EXPECT_LT(int(At(40, 200) & 0xFF), 40);
    EXPECT_GT(int(At(470, 200) & 0xFF), 215);
    Displ_FrameEnd();
    Displ_WaitTilLastFrameFinished();
    ZIF_vCloseModule();
    ZIF_vInitModule();
    delete[] block;
}

}  // namespace
