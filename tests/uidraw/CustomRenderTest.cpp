// The custom controls the screen framework draws: gradients (their colours, the cache across a screen
// transition, refused colour texts), animated colours, and the parameter number readers.
#include <cstring>
#include <string>
#include <vector>

#include "createplayer/LogoDesign.h"
#include "graphics/Camera.h"
#include "graphics/TextureGroup.h"
#include "graphics/FrameBuffer.h"
#include "graphics/Viewport.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/DrawProbe.h"
#include "tests/uidraw/UiDrawFixture.h"
#include "customise/UILogoEditor.h"
#include "ui/ZifCustomRender.h"
#include "uiruntime/ZifAnimations.h"
#include "uiruntime/ZifRenderer.h"

namespace {

alignas(32) uint8_t gCustomUnitBytes[256];

// One untextured white rectangle record from (x0, y0) to (x1, y1) in stage units.
ZifRUFile_t WhiteRect(float x0, float y0, float x1, float y1) {
    std::vector<uint8_t> b;
    auto u8 = [&](uint32_t v) { b.push_back(uint8_t(v)); };
    auto u16 = [&](uint32_t v) { u8(v >> 8), u8(v); };
    auto u32 = [&](uint32_t v) { u16(v >> 16), u16(v); };
    u32(0), u32(0), u32(0xFFFFFFFF);
    u32(0x3F800000), u32(0), u32(0), u32(0), u32(0x3F800000), u32(0);  // texture terms 1 0 0 / 0 1 0
    u32(0), u32(0);
    for (float v : {-2.0f, x0 * 16, y0 * 16, x1 * 16, y1 * 16}) u16(uint32_t(int32_t(v)) & 0xFFFF);
    const uint32_t length = uint32_t(b.size());
    b[0] = uint8_t(length >> 24), b[1] = uint8_t(length >> 16), b[2] = uint8_t(length >> 8), b[3] = uint8_t(length);
    std::memcpy(gCustomUnitBytes, b.data(), b.size());
    ZifRUFile_t unit;
    unit.slotIndex = -1;
    unit.data = gCustomUnitBytes;
    unit.size = length;
    unit.cursor = 0;
    return unit;
}

// A 64 x 64 RGBA8 logo, its left half red and its right half green, as a one-texture group.
alignas(32) uint8_t gLogoTexels[64 * 64 * 4];
struct LogoGroup {
    LogoGroup() {
        // RGBA8 tiles of 4 x 4 texels: 32 bytes of alpha-red pairs, then 32 of green-blue pairs.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                uint8_t* tile = gLogoTexels + ((y / 4) * 16 + x / 4) * 64;
                const int i = (y % 4) * 4 + x % 4;
                const bool left = x < 32;
                tile[2 * i] = 0xFF;
                tile[2 * i + 1] = left ? 0xFF : 0;
                tile[32 + 2 * i] = left ? 0 : 0xFF;
                tile[32 + 2 * i + 1] = 0;
            }
        std::memset(&texture, 0, sizeof texture);
        texture.width = 64;
        texture.height = 64;
        texture.clutIndex = -1;
        texture.slotIndex = 0;
        texture.format = GX_TF_RGBA8;
        texture.mipCount = 1;
        std::memset(&extra, 0, sizeof extra);
        GXInitTexObj(&extra.texObj, gLogoTexels, 64, 64, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, 0);
        group.textureCount = 1;
        group.textures = &texture;
        group.textureExtras = &extra;
    }
    TX_STextureGroup group{};
    TX_STextureGroupTexture texture;
    TX_STextureGroupTextureExtra extra;
};

int PixY(float y) { return int(y * 496.0f / 448.0f); }

// A gradient parameter text with the four colours at characters 15, 28, 41 and 54.
std::string GradientText(uint32_t c15, uint32_t c28, uint32_t c41, uint32_t c54) {
    std::string s(62, '.');
    const uint32_t colours[4] = {c15, c28, c41, c54};
    const size_t at[4] = {15, 28, 41, 54};
    for (int k = 0; k < 4; ++k) {
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08x", colours[k]);
        s.replace(at[k], 8, hex);
    }
    return s;
}

class CustomRender : public UiDrawTest {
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
        ZIF_EmptyCustomRenderCache();
    }
    void TearDown() override {
        ZIF_EmptyCustomRenderCache();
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
    // Draws a gradient over the whole width for one instance.
    void Gradient(uint32_t instance, const std::string& text) {
        ZifRUFile_t unit = WhiteRect(0, 100, 511, 200);
        ZIF::gCustomRenderCacheTemp = instance;
        grad.CustomRender("", "/g", &unit, text.c_str());
    }
    ZifGradientSubscriber grad;
    CA_SCamera* cam = nullptr;
    FB_SFrameBuffer* fb = nullptr;
    VM_SViewport* vp = nullptr;
    RC_SRenderCtx* ctx = nullptr;
};

TEST_F(CustomRender, GradientCornersComeFromTheTextAndThenFromTheCacheUntilATransition) {
    // The colour at 54 goes to the first corner (left), the one at 15 to the last (right).
    const uint32_t red = 0xFF0000FF, blue = 0x0000FFFF, green = 0x00FF00FF;
    Gradient(0x1000, GradientText(blue, blue, red, red));
    EXPECT_GT((At(5, 150) >> 16) & 0xFF, 100u);
    EXPECT_LT(At(5, 150) & 0xFF, 20u);
    EXPECT_GT(At(505, 150) & 0xFF, 100u);
    EXPECT_EQ(ZIF::gCustomRenderCacheTemp, 0u);
    EXPECT_EQ(ZIF::gCustomRenderCacheIndex, 1);

    // Drawn again with another text: the cached colours stand.
    ClearRenderCtxTo(ctx, 0, 0, 0);
    Gradient(0x1000, GradientText(green, green, green, green));
    EXPECT_GT((At(5, 150) >> 16) & 0xFF, 100u);
    EXPECT_LT((At(5, 150) >> 8) & 0xFF, 20u);

    // After a screen transition the text is read again.
    ZIF_EmptyCustomRenderCache();
    ClearRenderCtxTo(ctx, 0, 0, 0);
    Gradient(0x1000, GradientText(green, green, green, green));
    EXPECT_GT((At(5, 150) >> 8) & 0xFF, 100u);
    EXPECT_LT((At(5, 150) >> 16) & 0xFF, 20u);
}

TEST_F(CustomRender, TheCacheRotatesOverSixEntries) {
    for (uint32_t i = 0; i < 7; ++i) Gradient(0x2000 + i, GradientText(0, 0, 0, 0xFFFFFFFF));
    EXPECT_EQ(ZIF::gCustomRenderCacheIndex, 1);
    EXPECT_EQ(ZIF::gCustomRenderCache[0][0], 0x2006u);
    EXPECT_EQ(ZIF::gCustomRenderCache[1][0], 0x2001u);
    EXPECT_EQ(ZIF::gCustomRenderCache[0][4], 0xFFFFFFFFu);
}

TEST_F(CustomRender, AColourPastTheTextOrNotHexadecimalIsZero) {
    DiagCapture diag;
    std::string text = GradientText(0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF);
    text.resize(58);  // the colour at 54 runs past the end
    Gradient(0x3000, text);
    EXPECT_EQ(ZIF::gCustomRenderCache[0][1], 0xFF0000FFu);
    EXPECT_EQ(ZIF::gCustomRenderCache[0][4], 0u);
    EXPECT_TRUE(diag.contains("no colour at character 54"));
    std::string bad = GradientText(0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF);
    bad[30] = 'g';
    Gradient(0x3001, bad);
    EXPECT_EQ(ZIF::gCustomRenderCache[1][2], 0u);
    EXPECT_TRUE(diag.contains("character 28 of the parameter text is not hexadecimal"));
}

TEST_F(CustomRender, AnimatedColoursSetTheMultipliersForTheDrawOnlyAndAdvanceTheCounter) {
    ZifTxtAnimatedSubscriber sfx2;
    ZifRUFile_t unit = WhiteRect(0, 100, 511, 200);
    const float before = gSFXcounter;
    sfx2.CustomRender("", "/a", &unit, "_redmin=0&_redmax=0");
    // Red held at 0: the white unit is drawn cyan.
    EXPECT_EQ(At(200, 150), 0x00FFFFu);
    EXPECT_EQ(ZIF::gCurrentColorTransfIsIdentity, 1);
    EXPECT_EQ(ZIF::gCurrentColourTransform[0], 1.0f);
    // The record's terms are put back.
    EXPECT_EQ(std::memcmp(gCustomUnitBytes + 12, "\x3F\x80\x00\x00", 4), 0);
    EXPECT_EQ(gSFXcounter, before);  // the first call has no previous time
}

TEST_F(CustomRender, LogoCanvasShowsTheWholeLogoOrTheEditorsZoomedViewWithAGrid) {
    LogoGroup logo;
    UILogoEditor& editor = gUILogoEditor;
    editor.mViewX = editor.mViewY = editor.mViewW = editor.mViewH = 0.0f;
    ZifTatLogoSubscriber tlgo;
    ZifRUFile_t unit = WhiteRect(100, 100, 300, 200);
    const std::string zoomed = std::string(17, '.') + "1";

    // No logo texture: nothing is drawn.
    tlgo.CustomRender("", "/l", &unit, zoomed.c_str());
    EXPECT_EQ(At(120, 150), 0u);

    // The whole logo: red on the left half of the rectangle, green on the right, nothing outside.
    ptgCurTattooTexGroup = &logo.group;
    tlgo.CustomRender("", "/l", &unit, std::string(17, '.').c_str());  // too short to ask for the zoom
    EXPECT_GT((At(120, 150) >> 16) & 0xFF, 60u);
    EXPECT_LT((At(120, 150) >> 8) & 0xFF, 20u);
    EXPECT_GT((At(280, 150) >> 8) & 0xFF, 60u);
    EXPECT_LT((At(280, 150) >> 16) & 0xFF, 20u);
    EXPECT_EQ(At(50, 150), 0u);

    // Zoomed on ten texels of the green half: green across, and the grid's grey level moves on.
    editor.mViewX = 40.0f, editor.mViewY = 0.0f, editor.mViewW = 10.0f, editor.mViewH = 10.0f;
    ZifTatLogoSubscriber::gridColor = 0.998f;
    ClearRenderCtxTo(ctx, 0, 0, 0);
    tlgo.CustomRender("", "/l", &unit, zoomed.c_str());
    EXPECT_LT((At(112, 113) >> 16) & 0xFF, 20u);
    EXPECT_GT((At(112, 113) >> 8) & 0xFF, 60u);
    EXPECT_FLOAT_EQ(ZifTatLogoSubscriber::gridColor, 0.0f);  // 1.003 wraps to 0
    tlgo.CustomRender("", "/l", &unit, zoomed.c_str());
    EXPECT_FLOAT_EQ(ZifTatLogoSubscriber::gridColor, 0.005f);
    // A view wider than a third of the logo has no grid.
    editor.mViewW = 30.0f;
    tlgo.CustomRender("", "/l", &unit, zoomed.c_str());
    EXPECT_FLOAT_EQ(ZifTatLogoSubscriber::gridColor, 0.005f);
    editor.mViewX = editor.mViewY = editor.mViewW = editor.mViewH = 0.0f;
    ptgCurTattooTexGroup = nullptr;
}

TEST(ZifNumbers, ReadAsTheParametersWriteThem) {
    struct Case {
        const char* text;
        int32_t i;
        float f;
    } cases[] = {
        {"42", 42, 42.0f},   {"  -7&x=1", -7, -7.0f}, {"+3.5", 3, 3.5f},   {"1.5e2", 1, 150.0f},
        {"2e-1", 2, 0.2f},   {"abc", 0, 0.0f},        {"", 0, 0.0f},       {".25", 0, 0.25f},
        {"99999999999", 2147483647, 99999999999.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Zif_atoi(c.text), c.i) << c.text;
        EXPECT_FLOAT_EQ(Zif_atof(c.text), c.f) << c.text;
    }
    EXPECT_STREQ(ZifFindParameter("_a=1&_scale=2.5", "_scale="), "2.5");
    EXPECT_EQ(ZifFindParameter("_a=1", "_scale="), nullptr);
}

}  // namespace
