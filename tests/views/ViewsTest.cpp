// Views, lighting environments, fog and post effects: layouts, controllers, light data, fog by
// heading, and the post effects' requests and pixels.
#include <gtest/gtest.h>

#include "graphics/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "audio/Gaud.h"
#include "camera/CameraTuning.h"
#include "character/CharacterLight.h"
#include "core/HomeButton.h"
#include "course/TerrainLighting.h"
#include "game/AuxFrameBuffer.h"
#include "graphics/LightFogEnv.h"
#include "graphics/PostFx.h"
#include "graphics/ViewController.h"
#include "tests/display/DisplayFixture.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/GaudLog.h"

namespace {

class ViewsTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        LI_vInitModule();
        // Screen drawing takes its colour from the vertices; the lighting tests leave GX lit, with
        // colour from the (white) material register, as a scene would before its lights are switched off.
        LI_vDisableLightingEnvironmentStates();
        // Global alpha reaches textured draws as konst alpha 0, which the texture module's opening selects.
        TX_vInitModule();
        LF_vInitModule();
        // A round's auxiliary buffer, as the round's opening makes it.
        ASSERT_TRUE(AX_bCreateAuxFrameBuffer(256, 248, 2, DC_PIXELFORMAT_RGB565));
        PostFx_Init();
        std::memset(gCameraFades, 0, sizeof gCameraFades);
        std::memset(gCameraBlurs, 0, sizeof gCameraBlurs);
        std::memset(gCameraFoci, 0, sizeof gCameraFoci);
        std::memset(gCameraTints, 0, sizeof gCameraTints);
        std::memset(gScreenDimAmounts, 0, sizeof gScreenDimAmounts);
        gCopyScreenEnabled = 1;
        cam = CA_spCreateCamera();
        fb = FB_spCreateFrameBuffer();
        vp = VM_spCreateViewport();
        full = RC_spCreateRenderCtx(cam, fb, vp);
        ASSERT_TRUE(full);
        RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = full;
        ViewController_ResetAll();
    }
    void TearDown() override {
        DisplayTest::TearDown();
        AX_vDestroyAuxFrameBuffer();
        for (int v = 0; v < VC_NUM_VIEWS; ++v) ViewController_Delete(v);
        LF_vCloseModule();
        LI_vCloseModule();
        RC_vReleaseRenderCtx(full);
        VM_vReleaseViewport(vp);
        FB_vReleaseFrameBuffer(fb);
        CA_vReleaseCamera(cam);
    }
    // Starts a frame on the full-screen context cleared to a colour (depth too).
    void StartClearedFrame(float r, float g, float b) {
        Displ_FrameStart();
        RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = full;
        RC_vPrepareRenderCtx(full);
        PR_vSetCurrentViewportToBeFullScreen();
        full->ClearColour[0] = r;
        full->ClearColour[1] = g;
        full->ClearColour[2] = b;
        full->ClearColour[3] = 1;
        RC_vClearRenderCtx(full, RC_CLEAR_DEPTH | RC_CLEAR_COLOUR);
    }
    static uint32_t Pixel(int x, int y) {
        GXDrawDone();
        uint32_t c = 0;
        GXPeekARGB(static_cast<uint16_t>(x), static_cast<uint16_t>(y), &c);
        return c;
    }
    CA_SCamera* cam = nullptr;
    FB_SFrameBuffer* fb = nullptr;
    VM_SViewport* vp = nullptr;
    RC_SRenderCtx* full = nullptr;
};

int Ch(uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }
#define EXPECT_RGB(argb, r, g, b)                                        \
    do {                                                                 \
        EXPECT_NEAR(Ch(argb, 16), r, 5) << std::hex << (argb);           \
        EXPECT_NEAR(Ch(argb, 8), g, 5) << std::hex << (argb);            \
        EXPECT_NEAR(Ch(argb, 0), b, 5) << std::hex << (argb);            \
    } while (0)

// ---- viewports and view controllers ----------------------------------------------------------------

TEST_F(ViewsTest, SingleAndSplitLayouts) {
    struct Case {
        int view;
        ViewController_SLayout layout;
        int scissor[4];  // x0, x1, y0, y1 inclusive
    } cases[] = {
        {0, VC_SPLIT_LEFT, {0, 255, 0, 495}},
        {1, VC_SPLIT_RIGHT, {256, 511, 0, 495}},
        {2, VC_SINGLE, {0, 511, 0, 495}},
    };
    for (const Case& c : cases) {
        ViewController_Init(c.view, c.layout.x, c.layout.y, c.layout.width, c.layout.height);
        ASSERT_TRUE(ViewController_IsActive(c.view));
        EXPECT_EQ(ViewController_GetActivePlayerNumber(c.view), VC_NO_PLAYER);
        RC_SRenderCtx* ctx = ViewController_GetRenderContext(c.view);
        ASSERT_TRUE(ctx);
        EXPECT_EQ(ctx->spFrameBuffer, fb) << "the view draws into the current context's frame buffer";
        EXPECT_FLOAT_EQ(ctx->spViewport->fAspect, c.layout.height / c.layout.width);
        EXPECT_FLOAT_EQ(ctx->spViewport->fScaledWidth, c.layout.width);
        RC_vPrepareRenderCtx(ctx);
        const DS_SDisplayStates& ds = gDisplayStates;
        EXPECT_EQ(ds.iScissorX0, c.scissor[0]);
        EXPECT_EQ(ds.iScissorX1, c.scissor[1]);
        EXPECT_EQ(ds.iScissorY0, c.scissor[2]);
        EXPECT_EQ(ds.iScissorY1, c.scissor[3]);
        EXPECT_FLOAT_EQ(ds.fViewportX, 512 * c.layout.x);
        EXPECT_FLOAT_EQ(ds.fViewportW, 512 * c.layout.width);
    }
    ViewController_Delete(1);
    EXPECT_FALSE(ViewController_IsActive(1));
    EXPECT_EQ(ViewController_GetRenderContext(1), nullptr);
}

TEST_F(ViewsTest, WithoutACurrentContextAViewIsRefused) {
    DiagCapture diag;
    RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = nullptr;
    ViewController_Init(0, 0, 0, 1, 1);
    EXPECT_EQ(ViewController_GetRenderContext(0), nullptr);
    EXPECT_FALSE(ViewController_IsActive(0));
    EXPECT_TRUE(diag.contains("ViewController_Init"));
    ViewController_TurnOnViewController(7, 1);  // refused, not written past the records
    EXPECT_TRUE(diag.contains("view 7 refused"));
}

TEST_F(ViewsTest, ClearThroughASplitViewLeavesFarDepthOnlyInThatView) {
    ViewController_Init(0, 0.0f, 0.0f, 0.5f, 1.0f);
    ViewController_Init(1, 0.5f, 0.0f, 0.5f, 1.0f);
    Displ_FrameStart();
    // Put a nearer depth everywhere first.
    RC_vPrepareRenderCtx(full);
    PR_vSetCurrentViewportToBeFullScreen();
    gDisplayStates.uiMaterialFlags = 0;  // untextured: nothing is bound to sample
    gDisplayStates.uiStateChanges |= DS_CHANGED_TEV;
    DS_vFlushStateChanges();
    GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);  // written whatever the buffer holds
    const float rect[2][4] = {{0, 0, 0.5f, 1}, {1, 1, 0.5f, 1}};
    PR_vAddPrimsToDisplayList(PR_SPRITES, rect, nullptr, nullptr, 2);
    GXDrawDone();
    uint32_t z = 0;
    GXPeekZ(400, 200, &z);
    ASSERT_NE(z, 0xFFFFFFu);

    // The per-frame path of view 1: current, prepared, its viewport to the primitives, depth cleared.
    ViewController_SetCurrentViewController(1);
    RC_SRenderCtx* ctx = ViewController_GetRenderContext(1);
    RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = ctx;
    RC_vPrepareRenderCtx(ctx);
    const VM_SViewport& v = *ctx->spViewport;
    PR_vSetCurrentViewport(v.fX, v.fY, v.fWidth, v.fHeight);
    RC_vClearRenderCtx(ctx, RC_CLEAR_DEPTH);
    ViewController_Update(1);
    GXDrawDone();
    uint32_t inside = 0, edge = 0, outside = 0;
    GXPeekZ(400, 200, &inside);
    GXPeekZ(256, 495, &edge);
    GXPeekZ(100, 200, &outside);
    EXPECT_EQ(inside, 0xFFFFFFu) << std::hex << inside;
    EXPECT_EQ(edge, 0xFFFFFFu) << std::hex << edge;
    EXPECT_EQ(outside, z) << "view 0 keeps its depth";
    Displ_FrameEnd();
}

TEST_F(ViewsTest, WidescreenRestoreAndAngleForm) {
    GLOBALS_SetWidescreen(1);
    ViewController_Init(0, 0, 0, 1, 1);
    RC_SRenderCtx* ctx = ViewController_GetRenderContext(0);
    EXPECT_NEAR(ctx->spViewport->fScaledWidth, 1.3333f, 1e-4);
    EXPECT_FLOAT_EQ(ctx->spViewport->fScaledHeight, 0.75f);

    ViewController_SaveCurrentSize(0);
    ctx->spViewport->fWidth = 0.25f;
    VM_vUpdateInternalViewportRectData(ctx->spViewport);
    const float focal = ctx->fFocalLength;
    ViewController_RestoreSize(0);
    EXPECT_FLOAT_EQ(ctx->spViewport->fWidth, 1.0f);
    EXPECT_NEAR(ctx->spViewport->fScaledWidth, 1.3333f, 1e-4);
    EXPECT_FLOAT_EQ(ctx->fFocalLength, focal) << "the context waits for the next update";

    // Euler-angle form: a chain link with a successor runs.
    CameraChainLink next = {};
    CameraChainLink link = {};
    link.m_pNext = &next;
    CameraController_t* k = ViewController_GetCameraControl(0);
    k->m_Settings.m_pCurLink = &link;
    k->m_LookAt[0] = 7.0f;
    k->m_LookAt[1] = -1.0f;
    k->m_LookAt[2] = 1e30f;  // a turn cannot be subtracted from this one: it must not hang
    k->m_Pos[0] = 3;
    k->m_Pos[1] = 4;
    k->m_Pos[2] = 5;
    ViewController_Update(0);
    EXPECT_FLOAT_EQ(k->m_LookAt[0], 7.0f - 6.2831855f);
    EXPECT_FLOAT_EQ(k->m_LookAt[1], -1.0f);
    EXPECT_LE(k->m_LookAt[2], 6.2831855f);
    EXPECT_FLOAT_EQ(ctx->spCamera->CameraMtx[3][0], 3);
    EXPECT_FLOAT_EQ(ctx->spCamera->CameraMtx[3][2], 5);
    EXPECT_NEAR(ctx->fFocalLength, 0.5f * 512 / std::tan(0.5f * 1.0471976f), 0.01f);
    GLOBALS_SetWidescreen(0);
}

// Each placement of a view's camera, read back from the camera matrix: rows side, up, forward, position.
TEST_F(ViewsTest, ViewPlacedByLookAtOffsetAndScaleAndEulerAngles) {
    ViewController_Init(0, 0, 0, 1, 1);
    CA_SCamera* c = ViewController_GetRenderContext(0)->spCamera;
    CameraController_t* k = ViewController_GetCameraControl(0);
    auto row = [&](int r) { return std::vector<float>{c->CameraMtx[r][0], c->CameraMtx[r][1], c->CameraMtx[r][2]}; };
    auto near = [](const std::vector<float>& v, float x, float y, float z) {
        return std::fabs(v[0] - x) < 1e-5f && std::fabs(v[1] - y) < 1e-5f && std::fabs(v[2] - z) < 1e-5f;
    };

    // No link: the look-at form, with the side vector the controller computes from the view direction.
    const float pos[3] = {1, 2, 3};
    for (int i = 0; i < 3; ++i) k->m_Pos[i] = pos[i];
    k->m_LookAt[0] = 11;  // looking along +x
    k->m_LookAt[1] = 2;
    k->m_LookAt[2] = 3;
    ViewController_Update(0);
    EXPECT_TRUE(near(row(2), 1, 0, 0));
    EXPECT_TRUE(near(row(0), 0, 0, -1)) << "side = up x forward";
    EXPECT_TRUE(near(row(3), 1, 2, 3));
    EXPECT_FLOAT_EQ(c->Scale[0], 1.0f);

    // A link of a shot (state not 0) in the green mode: look-at with the offset and scale.
    CameraChainLink shot = {};
    shot.m_ShotState = 4;
    k->m_Settings.m_pCurLink = &shot;
    k->m_Mode = CAMMODE_GREEN;
    k->m_Scale[0] = k->m_Scale[1] = k->m_Scale[2] = 2.0f;
    ViewController_Update(0);
    EXPECT_FLOAT_EQ(c->Scale[0], 2.0f);
    EXPECT_FLOAT_EQ(c->RecipScale[2], 0.5f);
    EXPECT_NEAR(c->CameraMtx[2][0], 0.5f, 1e-5f) << "the inverse scale is applied to the camera matrix";

    // The last link of a chain while no fade-out runs: still the look-at form (here in the hold mode).
    CameraChainLink last = {};
    k->m_Settings.m_pCurLink = &last;
    k->m_Mode = CAMMODE_HOLD;
    ViewController_Update(0);
    EXPECT_TRUE(near(row(2), 1, 0, 0));
    EXPECT_FLOAT_EQ(c->Scale[0], 1.0f);

    // ... but fading out at the end of a chain, the look-at field holds Euler angles.
    k->m_Settings.m_FadeState = 1;
    k->m_LookAt[0] = k->m_LookAt[1] = k->m_LookAt[2] = 0.0f;
    ViewController_Update(0);
    EXPECT_TRUE(near(row(2), 0, 0, 1)) << "zero angles look along +z";
    EXPECT_TRUE(near(row(3), 1, 2, 3));

    // The green zoom-to-aim camera keeps the side vector its step set, whatever the link says.
    k->m_Mode = CAMMODE_GREENZOOMTOAIM;
    k->m_LookAt[0] = 11;
    k->m_LookAt[1] = 2;
    k->m_LookAt[2] = 3;
    k->m_SideVector[0] = 0;
    k->m_SideVector[1] = 0;
    k->m_SideVector[2] = 1;  // the opposite of the computed side: the view is rolled upside down
    ViewController_Update(0);
    EXPECT_TRUE(near(row(2), 1, 0, 0));
    EXPECT_TRUE(near(row(0), 0, 0, 1));
    EXPECT_TRUE(near(row(1), 0, -1, 0));
}

// ---- lighting environments and fog -------------------------------------------------------------------

TEST_F(ViewsTest, NullEnvironmentLoadsNoLights) {
    LI_vBuildLightingData(nullptr);
    const LI_SLightingMgr& m = *LI_spCurrentLightingMgr_g;
    EXPECT_FLOAT_EQ(m.Ambient[0], 63.75f);
    EXPECT_FLOAT_EQ(m.TintedAmbient[2], 63.75f);
    EXPECT_EQ(m.iNumDirectional, 0);
    for (const auto& row : m.ColourMtx)
        for (float v : row) EXPECT_EQ(v, 0.0f);
    GXRecorder_Start();
    LI_vSetLightingEnvironmentStates(nullptr);
    GXRecorder_Stop();
    EXPECT_TRUE(GXRecorder_Find("GXLoadLightObjImm").empty());
    const auto amb = GXRecorder_Find("GXSetChanAmbColor");
    ASSERT_EQ(amb.size(), 1u);
    EXPECT_NE(amb[0].args.find("(63, 63, 63, 128)"), std::string::npos) << amb[0].args;
}

TEST_F(ViewsTest, TintOnLightZeroOnlyBrightnessOnAll) {
    LI_SLightingEnvironment& env = LF_sCurrentLightFogEnvMgr_g->spCurrent->sLighting;
    LI_vBuildStandardLightingEnvironment(&env);
    env.Tint[0] = 0.5f;
    env.Tint[1] = 0.25f;
    env.fBrightness = 2.0f;
    LI_vBuildLightingData(&env);
    const LI_SLightingMgr& m = *LI_spCurrentLightingMgr_g;
    ASSERT_EQ(m.iNumDirectional, 4);
    EXPECT_FLOAT_EQ(m.DirColours[0][1], 255 * 0.98f);
    EXPECT_FLOAT_EQ(m.ColourMtx[0][0], 255 * 0.5f * 2);
    EXPECT_FLOAT_EQ(m.ColourMtx[0][1], 255 * 0.98f * 0.25f * 2);
    EXPECT_FLOAT_EQ(m.ColourMtx[1][0], 255 * 0.5f * 2) << "light 1: intensity 0.5, untinted";
    EXPECT_FLOAT_EQ(m.ColourMtx[3][0], 255 * 0.4f * 0.5f * 2);
    EXPECT_FLOAT_EQ(m.TintedAmbient[0], 255 * 0.8f * 0.075f * 2);
    EXPECT_FLOAT_EQ(m.TintedAmbient[3], 128.0f);

    GXRecorder_Start();
    LI_vSetLightingEnvironmentStates(nullptr);
    GXRecorder_Stop();
    EXPECT_EQ(GXRecorder_Find("GXLoadLightObjImm").size(), 4u);
    const auto ctrl = GXRecorder_Find("GXSetChanCtrl");
    ASSERT_FALSE(ctrl.empty());
    EXPECT_NE(ctrl[0].args.find(", 0xf, "), std::string::npos) << ctrl[0].args;
}

TEST_F(ViewsTest, AmbientSelectionFromSceneData) {
    // Record i has colour (i + 1) / 8 in red; the ambient slot takes half of it.
    struct Case {
        int ambientRecord;  // -1: none marked
        int expectedAmbient;
        int directional[4];
    } cases[] = {
        {0, 0, {1, 2, 3, 3}}, {1, 1, {0, 2, 3, 3}}, {2, 2, {0, 1, 3, 3}}, {-1, 3, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        TGD_LightingData data = {};
        for (int i = 0; i < 4; ++i) {
            data.aRecords[i].ucType = i == c.ambientRecord ? 1 : 2;
            data.aRecords[i].Colour[0] = (i + 1) / 8.0f;
            data.aRecords[i].Direction[2] = static_cast<float>(i);
        }
        LF_vSetLightingEnvironment(&data);
        LI_SLightingEnvironment& env = LF_sCurrentLightFogEnvMgr_g->spCurrent->sLighting;
        EXPECT_EQ(env.aspLights[4]->eType, LI_LIGHT_AMBIENT);
        EXPECT_FLOAT_EQ(env.aspLights[4]->sAmbient.Colour[0], 0.5f * (c.expectedAmbient + 1) / 8.0f)
            << "ambient record " << c.ambientRecord;
        for (int s = 0; s < 4; ++s) {
            EXPECT_EQ(env.aspLights[s]->eType, LI_LIGHT_DIRECTIONAL);
            EXPECT_FLOAT_EQ(env.aspLights[s]->sDirectional.Direction[2], static_cast<float>(c.directional[s]))
                << "slot " << s << ", ambient record " << c.ambientRecord;
        }
    }
    TCharacterLightS mod = {{0.1f, 0.2f, 0.3f}, 0, 0.7f, 0.3f, 0.4f, 0.5f, 0.6f, 0.9f};
    LF_vSetLightModifiers(&mod);
    LI_SLightingEnvironment& env = LF_sCurrentLightFogEnvMgr_g->spCurrent->sLighting;
    EXPECT_FLOAT_EQ(env.Tint[2], 0.3f);
    EXPECT_FLOAT_EQ(env.aspLights[4]->sAmbient.fScale, 0.7f);
    EXPECT_FLOAT_EQ(env.aspLights[0]->fIntensity, 0.6f);
    EXPECT_FLOAT_EQ(env.aspLights[0]->sDirectional.Factors[1], 0.9f);
    EXPECT_FLOAT_EQ(env.aspLights[1]->fIntensity, 0.5f);
    EXPECT_FLOAT_EQ(env.aspLights[3]->fIntensity, 0.3f);
}

TEST_F(ViewsTest, LimitsRefuseExtraLights) {
    DiagCapture diag;
    const LI_SLightingMgr& m = *LI_spCurrentLightingMgr_g;
    EXPECT_EQ(m.iNumFree, 5) << "the four entries took 20 lights";
    LI_SLightingEnvironment big = {};
    LI_vInitLightingEnvironment(&big, 9);
    EXPECT_EQ(big.iNumLights, 5);
    EXPECT_TRUE(diag.contains("9 lights asked"));
    EXPECT_EQ(m.iNumFree, 0);

    LI_SLightingEnvironment none = {};
    LI_vInitLightingEnvironment(&none, 2);
    EXPECT_EQ(none.iNumLights, 0);
    EXPECT_EQ(none.aspLights[0], nullptr);
    EXPECT_TRUE(diag.contains("exhausted"));

    // Five directional lights: the fifth is refused, the manager keeps four.
    for (LI_SLight* l : big.aspLights) {
        l->eType = LI_LIGHT_DIRECTIONAL;
        l->fIntensity = 1;
        l->sDirectional.Colour[0] = 1;
    }
    LI_vBuildLightingData(&big);
    EXPECT_EQ(m.iNumDirectional, 4);
    EXPECT_TRUE(diag.contains("at most 4 directional"));
    LI_vFreeLightingEnvironment(&big);
    EXPECT_EQ(m.iNumFree, 5);
}

TEST_F(ViewsTest, FogQuadrants) {
    FG_SFogEnvironment& fog = *FG_spCurrentFogMgr_g;
    for (int k = 0; k < 4; ++k) {
        fog.Keys[k][0] = 0.1f * k;
        fog.Keys[k][1] = 0.2f;
        fog.Keys[k][2] = 0.3f;
        fog.Keys[k][3] = 100.0f * (k + 1);
    }
    fog.fHeadingOffset = 0;
    const float h = std::sqrt(0.5f);
    struct Case {
        float fx, fz;
        float distance;
    } cases[] = {
        {1, 0, 100}, {0, 1, 200}, {-1, 0, 300}, {0, -1, 400}, {h, -h, 250}, {h, h, 150}, {0, 0, 400},
    };
    for (const Case& c : cases) {
        cam->CameraMtx[2][0] = c.fx;
        cam->CameraMtx[2][2] = c.fz;
        FG_vUpdateInternalFogEnvironmentParametersForRenderCtx(nullptr);
        EXPECT_NEAR(fog.CurrentFog[3], c.distance, 0.05f) << c.fx << ", " << c.fz;
        EXPECT_NEAR(fog.CurrentFog[1], 0.2f * 255, 1e-3);
    }
    FG_vBuildStandardFogEnvironment(&fog);
    EXPECT_FLOAT_EQ(fog.Keys[2][3], 125.0f);
}

// ---- post effects -----------------------------------------------------------------------------------

TEST_F(ViewsTest, OneShotAndPersistentRequests) {
    ViewController_Init(0, 0, 0, 1, 1);
    float red[4] = {1, 0, 0, 1};
    PostFx_SetFullScreenFade(1, red);
    PostFx_SetBlur(1, 0.0f, 0.5f, 0);
    PostFx_SetBlur(1, 0.0f, 0.5f, 2);  // view 2 is not active
    gCameraFoci[0] = {1, 0, {1, 1, 1, 1}, 0.5f, 0.5f};
    PostFx_EnableScreenTint(1);
    PostFx_SetScreenDimmingPercentage(0, 0.5f);
    StartClearedFrame(0, 0, 0);
    PostFx_DrawPostFx();
    Displ_FrameEnd();
    EXPECT_EQ(gCameraFades[0].bOn, 0);
    EXPECT_EQ(gCameraBlurs[0].bOn, 0);
    EXPECT_EQ(gCameraFoci[0].bOn, 0);
    EXPECT_EQ(gCameraBlurs[2].bOn, 1) << "an inactive view keeps its blur request";
    EXPECT_EQ(gCameraFades[2].bOn, 1);
    EXPECT_EQ(gCameraTints[0].bEnabled, 1);
    EXPECT_FLOAT_EQ(gScreenDimAmounts[0], 0.5f);
}

TEST_F(ViewsTest, ShakeSoundThreshold) {
    struct Case {
        float shake;
        int sounds;
    } cases[] = {{0.0349f, 0}, {0.035f, 1}, {0.2f, 1}};
    for (const Case& c : cases) {
        GaudLog gaud;
        PostFx_SetBlur(1, c.shake, 0.5f, 0);
        EXPECT_EQ(gaud.Count("Gaud_CameraShake"), c.sounds) << c.shake;
        EXPECT_FLOAT_EQ(gCameraBlurs[0].fShake, c.shake);
    }
}

TEST_F(ViewsTest, PopRadiusAndAlphas) {
    float pos[18][4], tex[18][4], col[18][4];
    const float rgba[4] = {1, 0.5f, 0.25f, 0.8f};
    PostFX_FillInRadialPoints(0, 0, 1, 1, 0.5f, 0.5f, rgba, pos, tex, col);
    EXPECT_FLOAT_EQ(col[0][3], 0.0f);
    EXPECT_FLOAT_EQ(col[1][3], 0.8f);  // corner (0, 0)
    EXPECT_NEAR(col[3][3], 0.8f * 0.5f / std::sqrt(0.5f), 1e-6);  // (0.5, 0): distance 0.5 of R = sqrt 0.5
    EXPECT_FLOAT_EQ(pos[17][0], 0.0f);
    EXPECT_FLOAT_EQ(pos[17][1], 0.0f);
    EXPECT_FLOAT_EQ(pos[5][0], 1.0f);  // the second edge starts at (1, 0)
    EXPECT_FLOAT_EQ(tex[9][1], 1.9375f);
    // A split view's centre: R reaches the farthest corner of the whole screen.
    PostFX_FillInRadialPoints(0.5f, 0, 1, 1, 0.75f, 0.5f, rgba, pos, tex, col);
    const float r = std::sqrt(0.75f * 0.75f + 0.25f);
    EXPECT_NEAR(col[1][3], 0.8f * std::sqrt(0.0625f + 0.25f) / r, 1e-6);
}

TEST_F(ViewsTest, TintModeFiveDrawsAsModeZero) {
    auto blendCalls = [](BL_ETintBlendMode mode) {
        PostFx_EnableScreenTint(1);
        PostFx_SetScreenTintBlendMode(mode);
        gDisplayStates.uiStateChanges = 0;
        GXRecorder_Start();
        PostFx_DrawScreenTint(0);
        GXRecorder_Stop();
        std::string s;
        for (const auto& c : GXRecorder_Find("GXSetBlendMode")) s += c.text();
        return s;
    };
    const std::string zero = blendCalls(BL_TINT_BLEND);
    EXPECT_FALSE(zero.empty());
    EXPECT_EQ(blendCalls(static_cast<BL_ETintBlendMode>(5)), zero);
    EXPECT_NE(blendCalls(BL_TINT_SUBTRACT), zero);
}

TEST_F(ViewsTest, TintDimmingFadeAndDividerPixels) {
    ViewController_Init(0, 0.0f, 0.0f, 0.5f, 1.0f);
    ViewController_Init(1, 0.5f, 0.0f, 0.5f, 1.0f);
    StartClearedFrame(0, 0, 1);  // blue

    // Untextured draws double the vertex alpha: a = byte(alpha) * 2 / 255.
    auto drawnAlpha = [](float alpha) { return std::min(1.0f, 2.0f * static_cast<int>(alpha * 255) / 255.0f); };

    // Tint of view 0: red at alpha 0.25 blends half and half over blue.
    gCameraTints[0] = {1, {1, 0, 0, 0.25f}, BL_TINT_BLEND};
    PostFx_DrawScreenTint(0);
    const float tint = drawnAlpha(0.25f);
    const int tr = static_cast<int>(255 * tint), tb = static_cast<int>(255 * (1 - tint));
    EXPECT_RGB(Pixel(100, 100), tr, 0, tb);

    // Dimming at 1.0 over view 1 only: black at the tuning's 0.25.
    PostFx_SetScreenDimmingPercentage(1, 1.0f);
    PR_vSetCurrentViewport(0.5f, 0, 0.5f, 1);
    PostFx_DrawScreenDimmingLayer(1);
    const float keep = 1 - drawnAlpha(0.25f);
    EXPECT_RGB(Pixel(400, 100), static_cast<int>(tr * keep), 0, static_cast<int>(tb * keep));

    // While a phase's tuning record exists its strength counts: 1.0 dims view 1 to black.
    CameraTuningVars_t tuning;
    tuning.m_DimmingStrength = 1.0f;
    gCameraTuningVars = &tuning;
    PostFx_DrawScreenDimmingLayer(1);
    gCameraTuningVars = nullptr;
    EXPECT_RGB(Pixel(400, 100), 0, 0, 0);
    EXPECT_RGB(Pixel(100, 100), tr, 0, tb);

    // A green fade on view 1 only, through the full-screen context.
    gCameraFades[1] = {1, {0, 1, 0, 1}};
    PostFx_DrawFades();
    EXPECT_RGB(Pixel(400, 300), 0, 255, 0);
    EXPECT_RGB(Pixel(100, 300), tr, 0, tb);
    EXPECT_EQ(gCameraFades[1].bOn, 0);
    EXPECT_EQ(gDisplayStates.iScissorX1, 511) << "the full-screen rectangle is back";

    // The divider over green: pixel 256's centre lies t of the way from the transparent edge at 0.505
    // to the middle line at 0.5, whose colour is (0.1, 0.2, 0.5, 0.4).
    PostFx_DrawSplitScreenDecorations();
    const float t = (0.505f - 256.5f / 512) / 0.005f;
    const float a = std::min(1.0f, 2 * t * 102 / 255);
    EXPECT_RGB(Pixel(256, 200), static_cast<int>(t * 25 * a), static_cast<int>(t * 51 * a + 255 * (1 - a)),
               static_cast<int>(t * 127 * a));
    EXPECT_RGB(Pixel(250, 200), tr, 0, tb);  // outside the strip
    Displ_FrameEnd();

    // The shown picture, through the display copy and the video interface's dump: the tinted view on
    // the left, the faded one on the right, as computed above and as the embedded buffer holds them.
    PngImage img;
    std::string error;
    ASSERT_TRUE(DumpShownFrame(&img, &error)) << error;
    ASSERT_EQ(img.width, 512u);
    ASSERT_EQ(img.height, gRenderMode.xfbHeight);
    struct Point {
        int x, y, r, g, b;
    } points[] = {{100, 100, tr, 0, tb}, {100, 300, tr, 0, tb}, {400, 100, 0, 255, 0}, {400, 300, 0, 255, 0}};
    for (const Point& p : points) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        const uint32_t efb = Pixel(p.x, p.y);
        EXPECT_RGB(efb, p.r, p.g, p.b);
        const PngRgb shown = PngPixel(img, p.x, p.y * img.height / 496);
        EXPECT_NEAR(shown.r, Ch(efb, 16), 2);
        EXPECT_NEAR(shown.g, Ch(efb, 8), 2);
        EXPECT_NEAR(shown.b, Ch(efb, 0), 2);
    }
}

TEST_F(ViewsTest, FrameEndCopyAndBlurPixels) {
    ASSERT_TRUE(gGameCubeBlurTexture);
    StartClearedFrame(1, 0, 0);  // red
    Displ_FrameEnd();
    Displ_WaitTilLastFrameFinished();
    GXDrawDone();
    const uint8_t* t = static_cast<const uint8_t*>(gGameCubeBlurTexture);
    EXPECT_EQ((t[0] << 8) | t[1], 0xF800) << "RGB 5:6:5 red, big-endian";
    const uint32_t last = 2 * (512 * 496) - 2;
    EXPECT_EQ((t[last] << 8) | t[last + 1], 0xF800);

    // Turned off, or while the home-button menu shows, the texture keeps the old frame.
    gHomeButton.inMenu = 1;
    StartClearedFrame(0, 0, 1);
    Displ_FrameEnd();
    Displ_WaitTilLastFrameFinished();
    GXDrawDone();
    gHomeButton.inMenu = 0;
    EXPECT_EQ((t[0] << 8) | t[1], 0xF800);

    // A plain blur of the previous frame (red) over a blue view replaces it.
    ViewController_Init(0, 0, 0, 1, 1);
    StartClearedFrame(0, 0, 1);
    PostFx_vAddBluringSpriteToViewport(static_cast<int32_t>(gFrameIndex & 1u), 1.0f, 0.0f, 0, 1);
    EXPECT_RGB(Pixel(200, 200), 255, 0, 0);
    EXPECT_EQ(gDisplayStates.bGlobalAlpha, 0);
    // The blended blur through the per-frame path: a mix of both.
    StartClearedFrame(0, 0, 1);
    PostFx_SetBlur(1, 0.0f, 0.25f, 0);
    PostFx_DrawPostFx();
    // Global alpha 63, doubled by the combiner: about half of each.
    EXPECT_RGB(Pixel(200, 200), 126, 0, 129);
    Displ_FrameEnd();
}

TEST_F(ViewsTest, PopVignetteSamplesTheAuxiliaryBuffer) {
    // The auxiliary buffer holds whatever the auxiliary passes left; here, all green.
    auto* aux = static_cast<uint8_t*>(AX_spCurrentAuxFrameBufferMgr_g->pBuffer);
    for (int i = 0; i < 256 * 128; ++i) {
        aux[2 * i] = 0x07;
        aux[2 * i + 1] = 0xE0;
    }
    DCFlushRange(aux, 256 * 128 * 2);
    GXInvalidateTexAll();
    ViewController_Init(0, 0, 0, 1, 1);
    StartClearedFrame(0, 0, 1);
    float colour[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    PostFx_DoPopBlurRadial(0.5f, 0.5f, colour, 0, 0, 0);
    EXPECT_RGB(Pixel(1, 1), 0, 255, 0);      // a corner: full alpha
    EXPECT_RGB(Pixel(256, 248), 0, 0, 255);  // the centre: none
    // Alpha grows linearly along the edge to a corner and is doubled by the combiner: a quarter of the
    // way out it blends half and half, from half-way on it is opaque.
    EXPECT_RGB(Pixel(192, 186), 0, 127, 128);
    EXPECT_RGB(Pixel(128, 124), 0, 255, 0);
    Displ_FrameEnd();
}

}  // namespace
