// The display-state cache, primitives, surfaces and masks, checked by the graphics calls they make.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/Texture.h"
#include "tests/display/DisplayFixture.h"

namespace {

// Checks which graphics calls come out of the display-state cache, the primitive drawer, the
// surface table and the mask code. The usual path is to write fields of gDisplayStates, mark the
// matching dirty bit, and let this helper flush while the recorder runs and return the calls as
// text, in order. Starting the recorder drops the previous recording, so a later GXRecorder_Find
// sees the latest one only. The cache, the mask flag, the primitive manager and the surface table
// are globals, so tests that change the last three put them back by hand.
std::vector<std::string> Flushed() {
    GXRecorder_Start();
    DS_vFlushStateChanges();
    GXRecorder_Stop();
    std::vector<std::string> out;
    for (const auto& c : GXRecorder_Calls()) out.push_back(c.text());
    return out;
}

// Looks for an exact match of the whole call text anywhere in the list; the order of calls does
// not matter here.
bool Has(const std::vector<std::string>& calls, const std::string& text) {
    for (const auto& c : calls)
        if (c == text) return true;
    return false;
}

using States = DisplayTest;

// The flush goes by the dirty bits and does not compare values, so code that writes a field
// without marking it leaves the hardware state as it was.
TEST_F(States, FlushWithNothingDirtyMakesNoCall) {
    gDisplayStates.eZFunc = GX_ALWAYS;  // written but not marked
    EXPECT_TRUE(Flushed().empty());
}

TEST_F(States, EachGroupMakesItsCalls) {
    // One group of states: set writes the fields, word picks the dirty word (0 for the general
    // one, 1 for the texture one), bits is what gets marked, and expect is the full list of calls
    // in order.
    struct Case {
        const char* name;
        void (*set)();
        uint32_t word;
        uint32_t bits;
        std::vector<std::string> expect;
    };
    const Case cases[] = {
        {"zupdate alone applies the compare too, always switches the test off",
         [] { gDisplayStates.eZFunc = GX_ALWAYS; gDisplayStates.bZUpdate = 1; }, 0, DS_CHANGED_ZUPDATE,
         {"GXSetZMode(0, 7, 1)"}},
        {"alpha test off", [] { gDisplayStates.bAlphaTest = 0; }, 0, DS_CHANGED_ALPHATEST,
         {"GXSetZCompLoc(1)", "GXSetAlphaCompare(7, 0, 0, 7, 0)"}},
        {"alpha test on",
         [] { gDisplayStates.bAlphaTest = 1; gDisplayStates.eAlphaFunc = GX_GREATER; gDisplayStates.ucAlphaRef = 9; },
         0, DS_CHANGED_ALPHATEST, {"GXSetZCompLoc(0)", "GXSetAlphaCompare(4, 9, 0, 7, 0)"}},
        {"global alpha", [] { gDisplayStates.bGlobalAlpha = 1; gDisplayStates.ucGlobalAlpha = 77; }, 0,
         DS_CHANGED_GLOBALALPHA, {"GXSetTevKColor(0, (0, 0, 0, 77))"}},
        {"global alpha off gives 255", [] { gDisplayStates.bGlobalAlpha = 0; gDisplayStates.ucGlobalAlpha = 77; },
         0, DS_CHANGED_GLOBALALPHA, {"GXSetTevKColor(0, (0, 0, 0, 255))"}},
        {"clip mode", [] { gDisplayStates.eClipMode = GX_CLIP_DISABLE; }, 0, DS_CHANGED_CLIPMODE,
         {"GXSetClipMode(1)"}},
        {"scissor edges inclusive",
         [] {
             // Both edges belong to the rectangle, so 10 to 19 is 19 - 10 + 1 = 10 columns and 0
             // to 495 is 496 rows.
             gDisplayStates.iScissorX0 = 10; gDisplayStates.iScissorX1 = 19;
             gDisplayStates.iScissorY0 = 0; gDisplayStates.iScissorY1 = 495;
         },
         0, DS_CHANGED_SCISSOR, {"GXSetScissor(10, 0, 10, 496)"}},
        {"viewport",
         [] {
             gDisplayStates.fViewportX = 1; gDisplayStates.fViewportY = 2; gDisplayStates.fViewportW = 3;
             gDisplayStates.fViewportH = 4; gDisplayStates.fViewportNear = 0; gDisplayStates.fViewportFar = 1;
         },
         0, DS_CHANGED_VIEWPORT, {"GXSetViewport(1, 2, 3, 4, 0, 1)"}},
        {"fog off without the material flag", [] { gDisplayStates.uiMaterialFlags = 0; }, 0, DS_CHANGED_FOG,
         {"GXSetFog(0, 100, 2048, 0, 1, (255, 255, 255, 255))"}},
        {"matrices without a render context count as perspective", [] {}, 0, DS_CHANGED_MATRICES,
         {"GXSetCurrentMtx(0)"}},
        {"texture only while textured", [] { gDisplayStates.uiMaterialFlags = 0; }, 1, DS_CHANGED_TEXTURE, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the initial state, so fields written by the case before cannot
        // leak into its calls.
        DS_vInitModule();
        // Fixed planes, because they are printed as the fourth and fifth arguments of the expected
        // fog call.
        gDisplayStates.fFogNearZ = 0;
        gDisplayStates.fFogFarZ = 1;
        c.set();
        (c.word ? gDisplayStates.uiTextureStateChanges : gDisplayStates.uiStateChanges) |= c.bits;
        const auto calls = Flushed();
        // The matrix calls are matched by how they start instead of by their full text. The word
        // is tested as well, because a bit of the texture word may have the same value.
        if (c.bits == DS_CHANGED_MATRICES && c.word == 0) {
            ASSERT_EQ(calls.size(), 3u);
            // rfind with position 0 matches only at the start of the text, so this is a
            // starts-with test.
            EXPECT_EQ(calls[0].rfind("GXLoadPosMtxImm", 0), 0u);
            EXPECT_EQ(calls[1].rfind("GXLoadNrmMtxImm", 0), 0u);
            EXPECT_EQ(calls[2].rfind("GXSetProjection(", 0), 0u);
            EXPECT_NE(calls[2].find(", 0)"), std::string::npos) << calls[2];
        } else {
            EXPECT_EQ(calls, c.expect);
        }
        // Both words end up empty even for the texture case that makes no call, so a skipped
        // change is not kept for a later flush.
        EXPECT_EQ(gDisplayStates.uiStateChanges, 0u);
        EXPECT_EQ(gDisplayStates.uiTextureStateChanges, 0u);
    }
}

// The steps build on each other: the blend mode left in the cache by one flush decides whether the
// next material change has to issue a blend call. Reordering them changes the expected calls.
TEST_F(States, SubtractBlendHoldsOnlyWhileTheSourceIsOne) {
    gDisplayStates.eBlendSrc = GX_BL_ONE;
    gDisplayStates.uiStateChanges |= DS_CHANGED_BLEND;
    // The arguments are mode, source, destination and logic operation: mode 3 is subtract and
    // source 1 is GX_BL_ONE.
    EXPECT_TRUE(Has(Flushed(), "GXSetBlendMode(3, 1, 5, 0)"));
    EXPECT_EQ(gDisplayStates.eBlendMode, GX_BM_SUBTRACT);

    // Still GX_BL_ONE: a material change keeps subtracting, no blend call.
    gDisplayStates.uiMaterialFlags = DS_MATERIAL_BLEND;
    gDisplayStates.uiStateChanges |= DS_CHANGED_TEV;
    auto calls = Flushed();
    for (const auto& c : calls) EXPECT_EQ(c.rfind("GXSetBlendMode", 0), std::string::npos) << c;
    EXPECT_TRUE(Has(calls, "GXSetFog(0, 100, 2048, 0, 0, (255, 255, 255, 255))") ||
                calls.back().rfind("GXSetFog", 0) == 0)
        << "the material change re-applies the fog";

    // Back to a normal source: the material change switches to blending.
    gDisplayStates.eBlendSrc = GX_BL_SRCALPHA;
    // Only the combiner bit is marked, not the blend bit, yet the new source factor 4 reaches GX,
    // because the material change itself moves the mode from subtract to blend.
    gDisplayStates.uiStateChanges |= DS_CHANGED_TEV;
    EXPECT_TRUE(Has(Flushed(), "GXSetBlendMode(1, 4, 5, 0)"));

    // Blending off by the material alone, and back on.
    gDisplayStates.uiMaterialFlags = 0;
    gDisplayStates.uiStateChanges |= DS_CHANGED_TEV;
    // Mode 0 turns blending off while the factors 4 and 5 stay in place, ready for the switch back
    // on.
    EXPECT_TRUE(Has(Flushed(), "GXSetBlendMode(0, 4, 5, 0)"));
    gDisplayStates.uiMaterialFlags = DS_MATERIAL_BLEND;
    gDisplayStates.uiStateChanges |= DS_CHANGED_TEV;
    EXPECT_TRUE(Has(Flushed(), "GXSetBlendMode(1, 4, 5, 0)"));
}

TEST_F(States, UntexturedCombinerGainsTheMaskStage) {
    gDisplayStates.uiMaterialFlags = 0;
    gDisplayStates.uiStateChanges |= DS_CHANGED_TEV;
    auto calls = Flushed();
    EXPECT_TRUE(Has(calls, "GXSetNumTexGens(0)"));
    EXPECT_TRUE(Has(calls, "GXSetNumTevStages(1)"));

    gMSMaskOn = 1;
    // Setting the mask flag marks nothing dirty, so the combiner bit is set again to have the
    // stages rebuilt with the mask.
    gDisplayStates.uiStateChanges |= DS_CHANGED_TEV;
    calls = Flushed();
    EXPECT_TRUE(Has(calls, "GXSetNumTexGens(1)"));
    EXPECT_TRUE(Has(calls, "GXSetNumTevStages(2)"));
    EXPECT_TRUE(Has(calls, "GXSetTevColor(2, (0, 0, 0, 255))")) << "the mask stage";
    // The flag is global; left on, it would add the mask stage to the draws of later tests.
    gMSMaskOn = 0;
}

TEST_F(States, ATexturedDrawGainsTheMaskStageInFrontOfItsOwn) {
    // Static because the cache keeps a pointer to the header after the test has returned.
    static TX_STextureHeader header;
    header.bHasTlut = 0;
    // GXSetTevOrder takes stage, texture coordinate, texture map and colour channel. With the mask
    // in front, the texture's stage goes from 0 to 1 and its map from 0 to 1, while the coordinate
    // stays 0.
    struct Case {
        uint8_t mask;
        const char* stages;
        const char* textureStage;  // the texture's stage order: its map moves one place down
    } cases[] = {
        {0, "GXSetNumTevStages(1)", "GXSetTevOrder(0, 0, 0, 4)"},
        {1, "GXSetNumTevStages(2)", "GXSetTevOrder(1, 0, 1, 4)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mask));
        gMSMaskOn = c.mask;
        gDisplayStates.spTextureHeader = &header;
        // Marking the header is enough for the flush to set up the stages again, so the combiner
        // bit is not needed here.
        gDisplayStates.uiTextureStateChanges |= DS_CHANGED_TEXTUREHEADER;
        const auto calls = Flushed();
        EXPECT_TRUE(Has(calls, c.stages));
        EXPECT_TRUE(Has(calls, c.textureStage));
        // Comparing the two truth values checks that the mask stage is there with the mask on and
        // also that it is absent with the mask off.
        EXPECT_EQ(Has(calls, "GXSetTevColor(2, (0, 0, 0, 255))"), c.mask != 0) << "the mask stage";
    }
    gMSMaskOn = 0;
}

TEST_F(States, TextureHeaderWithoutTlutLoadsOnlyTheTexture) {
    static TX_STextureHeader header;
    header.bHasTlut = 0;
    gDisplayStates.spTextureHeader = &header;
    gDisplayStates.uiTextureStateChanges |= DS_CHANGED_TEXTUREHEADER;
    auto calls = Flushed();
    EXPECT_TRUE(GXRecorder_Find("GXLoadTlut").empty());
    EXPECT_EQ(GXRecorder_Find("GXLoadTexObj").size(), 1u);
    EXPECT_TRUE(Has(calls, "GXSetNumTevStages(1)"));
    header.bHasTlut = 1;
    // The pointer is the same and only the header's content changed, which the cache cannot
    // notice, so the header is marked again.
    gDisplayStates.uiTextureStateChanges |= DS_CHANGED_TEXTUREHEADER;
    Flushed();
    EXPECT_EQ(GXRecorder_Find("GXLoadTlut").size(), 1u);
}

// The lowest set bit of the mask decides: 0x1 writes colour and alpha, 0x2 neither, 0x4 alpha only
// and 0x8 colour only. With none of these four bits set no call is made, so the write state
// already in force stays.
TEST_F(States, SurfaceWriteMasks) {
    struct Case {
        uint32_t mask;
        std::vector<std::string> expect;
    };
    const Case cases[] = {
        {0x1, {"GXSetColorUpdate(1)", "GXSetAlphaUpdate(1)"}},
        {0x3, {"GXSetColorUpdate(1)", "GXSetAlphaUpdate(1)"}},  // the first set bit decides
        {0x2, {"GXSetColorUpdate(0)", "GXSetAlphaUpdate(0)"}},
        {0x4, {"GXSetColorUpdate(0)", "GXSetAlphaUpdate(1)"}},
        {0x8, {"GXSetColorUpdate(1)", "GXSetAlphaUpdate(0)"}},
        {0x0, {}},
        {0x10, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        gDisplayStates.iSurfaceID = 0;
        gDisplayStates.iSurfaceWidth = 512;
        gDisplayStates.iSurfaceHeight = 496;
        gDisplayStates.iSurfacePage = 1;
        gDisplayStates.uiSurfaceWriteMask = c.mask;
        gDisplayStates.eSurfacePixelFormat = DC_PIXELFORMAT_RGBA8;
        gDisplayStates.uiStateChanges |= DS_CHANGED_SURFACE;
        EXPECT_EQ(Flushed(), c.expect);
        // The page is stored in the surface table even for the masks that lead to no GX call.
        EXPECT_EQ(RS_sRenderSurface_g[0].iCurrentPage, 1);
    }
    RS_sRenderSurface_g[0].iCurrentPage = 0;
}

TEST_F(States, SurfaceSizesAndLifetime) {
    // 512 x 496 pixels at 4 bytes each.
    EXPECT_EQ(RS_iGetSurfaceSize(0), 1015808);
    ASSERT_TRUE(RS_bCreateSurface(RS_SURFACE_OFFSCREEN, 256, 248, DC_PIXELFORMAT_RGB565, 8, 1));
    // 256 x 248 pixels at 2 bytes each; the offscreen surface sits at index 1 of the table.
    EXPECT_EQ(RS_iGetSurfaceSize(1), 126976);
    EXPECT_NE(RS_sRenderSurface_g[1].pMemory, nullptr);
    RS_vDestroySurface(1);
    EXPECT_EQ(RS_iGetSurfaceSize(1), 0);
    // A pixel format the function does not know gives 0 bytes instead of a failure.
    EXPECT_EQ(RS_iBytesPerPixel(static_cast<DC_EPixelFormat>(3)), 0);
}

// Primitives: vertex bytes as the processor receives them are not recorded, so the colour rule is
// checked through the pixels of a drawn frame (FrameTest); here the calls around the drawing.
TEST_F(States, OddSpriteCountDropsTheLastCorner) {
    const float corners[3][4] = {{0, 0, 0, 1}, {0.5f, 0.5f, 0, 1}, {1, 1, 0, 1}};
    for (int count : {0, 1, 2, 3}) {
        SCOPED_TRACE(count);
        GXRecorder_Start();
        PR_vAddPrimsToDisplayList(PR_SPRITES, corners, nullptr, nullptr, count);
        GXRecorder_Stop();
        const auto begins = GXRecorder_Find("GXBegin");
        ASSERT_EQ(begins.size(), count >= 2 ? 1u : 0u);
        if (count >= 2) {
            // 152 is GX_TRIANGLESTRIP, 7 the vertex format and 4 the number of vertices.
            EXPECT_EQ(begins[0].args, "152, 7, 4");
        }
    }
}

TEST_F(States, CurrentTransformTouchesNoMatrix) {
    const float tri[3][4] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}};
    // With this flag the vertices go through whatever matrices are already loaded, so the drawer
    // neither loads its own nor has a saved projection to bring back.
    PR_gspCurrentPrimitiveMgr->bUseCurrentTransform = 1;
    GXRecorder_Start();
    PR_vAddPrimsToDisplayList(PR_TRIANGLES, tri, nullptr, nullptr, 3);
    GXRecorder_Stop();
    EXPECT_TRUE(GXRecorder_Find("GXSetViewport").empty());
    EXPECT_TRUE(GXRecorder_Find("GXSetProjection").empty());
    EXPECT_TRUE(GXRecorder_Find("GXLoadPosMtxImm").empty());
    EXPECT_TRUE(GXRecorder_Find("GXSetProjectionv").empty());
    PR_gspCurrentPrimitiveMgr->bUseCurrentTransform = 0;
}

// Without the flag the drawer loads its own transform and afterwards restores the saved one
// through a flush. That flush also sends unrelated pending changes, here the clip mode, so a
// caller's dirty state can reach GX during a draw.
TEST_F(States, OwnTransformEndsWithAFlushOfWhateverIsDirty) {
    const float tri[3][4] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}};
    gDisplayStates.eClipMode = GX_CLIP_DISABLE;
    gDisplayStates.uiStateChanges |= DS_CHANGED_CLIPMODE;
    GXRecorder_Start();
    PR_vAddPrimsToDisplayList(PR_TRIANGLES, tri, nullptr, nullptr, 3);
    GXRecorder_Stop();
    EXPECT_EQ(GXRecorder_Find("GXSetClipMode").size(), 1u);
    EXPECT_EQ(GXRecorder_Find("GXSetProjectionv").size(), 1u) << "the saved projection comes back";
    EXPECT_EQ(gDisplayStates.uiStateChanges, 0u);
}

TEST_F(States, PrimitiveViewportAndScreenMatrix) {
    PR_SPrimitiveMgr* pr = PR_gspCurrentPrimitiveMgr;
    PR_vSetCurrentViewport(0.5f, 0.25f, 0.5f, 0.5f);
    // The fractions are scaled by the 512 x 496 buffer: 0.5 x 512 = 256, 0.25 x 496 = 124 and 0.5
    // x 496 = 248.
    EXPECT_EQ(pr->iViewportPixX, 256);
    EXPECT_EQ(pr->iViewportPixY, 124);
    EXPECT_EQ(pr->iViewportPixW, 256);
    EXPECT_EQ(pr->iViewportPixH, 248);
    PR_vSetCurrentFrameBuffer(256, 256, 1, 1);
    // A rebuild with the new width would give 0.5 x 256 = 128. Callers have to set the viewport
    // again after changing the size.
    EXPECT_EQ(pr->iViewportPixW, 256) << "the frame-buffer size alone does not rebuild the viewport";
    // One part in 2^24 short of -1.
    EXPECT_FLOAT_EQ(pr->ScreenPosMtx[2][2], -(16777215.0f / 16777216.0f));
}

TEST_F(States, PrepareMaskWithoutRectangleOnlyTurnsOnAlphaWrites) {
    GXRecorder_Start();
    // The first argument is 0, so the rectangle that follows is ignored: nothing is drawn and no
    // alpha is cleared.
    MS_vAddPrepareMaskToDisplayState(0, 0, 0, 1, 1);
    GXRecorder_Stop();
    // The exact count matters, as it shows that no draw and no other state change goes along with
    // the call.
    ASSERT_EQ(GXRecorder_Calls().size(), 1u);
    EXPECT_EQ(GXRecorder_Calls()[0].text(), "GXSetAlphaUpdate(1)");
}

}  // namespace
