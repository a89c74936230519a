// Render contexts and cameras: the derived values, the projections and the look-at forms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gx/GXRecorder.h"
#include "tests/display/DisplayFixture.h"

namespace {

// Checks the values a render context derives from its camera, frame buffer and viewport, and the
// camera matrices that look-at calls build. The fixture makes the three inputs, but each test
// creates its own context, because creation already computes the derived values and some tests
// must change the camera or viewport first. A later change to an input or to the widescreen switch
// shows up only after the matching update call. Results are read from matrix fields, from recorded
// GX calls, or from pixels of a drawn frame.
class RenderCtxTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        cam = CA_spCreateCamera();
        fb = FB_spCreateFrameBuffer();
        vp = VM_spCreateViewport();
        // A fatal failure here keeps the test body from running, so the tests use the three
        // objects without checking them again.
        ASSERT_TRUE(cam && fb && vp);
    }
    void TearDown() override {
        // The look-at tests create no context, so the pointer can still be null. The context goes
        // first because it was made from the three objects released after it.
        if (ctx) RC_vReleaseRenderCtx(ctx);
        VM_vReleaseViewport(vp);
        FB_vReleaseFrameBuffer(fb);
        CA_vReleaseCamera(cam);
        DisplayTest::TearDown();
    }
    CA_SCamera* cam = nullptr;
    FB_SFrameBuffer* fb = nullptr;
    VM_SViewport* vp = nullptr;
    RC_SRenderCtx* ctx = nullptr;
};

TEST_F(RenderCtxTest, FocalLengthAndLodBias) {
    ctx = RC_spCreateRenderCtx(cam, fb, vp);
    // The three expected values hang together: 443.4 / 554.256 is 0.8, which scales 0.1 to a near
    // plane of 0.08, and 0.3219 is the base-2 logarithm of the inverse ratio, 1.25.
    EXPECT_NEAR(ctx->fFocalLength, 443.4f, 0.05f);
    EXPECT_NEAR(ctx->fLodBias, 0.3219f, 0.001f);
    EXPECT_NEAR(ctx->fNearPlane, 443.4f * 0.1f / 554.256f, 1e-4f);
    cam->fFieldOfView = 0.5f;
    // Writing the camera field changes nothing in the context by itself; the update derives the
    // values again.
    RC_vUpdateRenderCtxScreenMatricesAndInfo(ctx);
    EXPECT_LT(ctx->fLodBias, 0.0f) << "a narrower view keeps detail further";
}

TEST_F(RenderCtxTest, WidescreenWidensTheCullingBy1_75) {
    ctx = RC_spCreateRenderCtx(cam, fb, vp);
    // Taken before the switch to widescreen, so the later expectations scale the normal factor by
    // 1.75 themselves.
    const float kx = ctx->fHorizontalFactor;
    // The first component of the vector (k, 1) brought to unit length; the second is 1 / sqrt(1 +
    // k * k). For k = 1 both are 0.7071.
    auto pair = [](float k) { return k / std::sqrt(1 + k * k); };
    EXPECT_FLOAT_EQ(ctx->CullNormalH[0], pair(kx));
    EXPECT_FLOAT_EQ(ctx->CullWideH[0], pair(2 * kx));
    GLOBALS_SetWidescreen(1);
    RC_vUpdateRenderCtxScreenMatricesAndInfo(ctx);
    EXPECT_FLOAT_EQ(ctx->CullNormalH[0], pair(kx * 1.75f));
    EXPECT_FLOAT_EQ(ctx->CullNormalH[1], 1 / std::sqrt(1 + kx * 1.75f * kx * 1.75f));
    // The switch is global and outlives the fixture's objects, so it is put back for the tests
    // that follow.
    GLOBALS_SetWidescreen(0);
}

TEST_F(RenderCtxTest, PerspectivePutsAPointAheadInsideTheClipVolume) {
    float pos[3] = {0, 0, 0}, target[3] = {0, 0, 10};
    Camera_SetCameraPositionAndTarget(cam, pos, target);
    ctx = RC_spCreateRenderCtx(cam, fb, vp);
    RC_vUpdateRenderCtxTransformationMatrices(ctx);
    // Through the matrices GX is given: a point straight ahead lands on the centre of the view, with
    // its clip depth between -w and 0.
    float mv[4][4];
    RC_vModelViewForGX(ctx, mv);
    const float p[4] = {0, 0, 50, 1};
    float eye[4], clip[4];
    // These matrices multiply a column vector, with the translation in column 3. The camera's own
    // ViewMtx is laid out the other way, with the translation in row 3.
    for (int r = 0; r < 4; ++r) eye[r] = mv[r][0] * p[0] + mv[r][1] * p[1] + mv[r][2] * p[2] + mv[r][3] * p[3];
    // GX position matrices have three rows, so w is not taken from the product but set to 1 before
    // the projection.
    eye[3] = 1;
    for (int r = 0; r < 4; ++r)
        clip[r] = ctx->ProjMtxT[r][0] * eye[0] + ctx->ProjMtxT[r][1] * eye[1] + ctx->ProjMtxT[r][2] * eye[2] +
                  ctx->ProjMtxT[r][3] * eye[3];
    EXPECT_NEAR(clip[0], 0, 1e-4);
    EXPECT_NEAR(clip[1], 0, 1e-4);
    EXPECT_GT(clip[3], 0);
    EXPECT_LT(clip[2], 0);
    EXPECT_GT(clip[2], -clip[3]);
}

TEST_F(RenderCtxTest, OrthographicProjection) {
    // Set before the context exists, so that creation already builds the orthographic projection.
    cam->iProjectionType = 1;
    cam->fOrthoWidth = 40;
    cam->fOrthoHeight = 10;
    ctx = RC_spCreateRenderCtx(cam, fb, vp);
    const float sy = vp->fWidth / vp->fYScale / vp->fHeight;
    EXPECT_FLOAT_EQ(ctx->ProjMtx[0][0], 2.0f / 40.0f);
    EXPECT_FLOAT_EQ(ctx->ProjMtx[1][1], sy * 2.0f / 10.0f);
    EXPECT_FLOAT_EQ(ctx->ProjMtx[2][2], -1.0f / (ctx->fFarPlane - ctx->fNearPlane));
    // ProjMtxT is the transpose of ProjMtx, so the depth offset moves from row 3, column 2 to row
    // 2, column 3.
    EXPECT_FLOAT_EQ(ctx->ProjMtxT[2][3], ctx->ProjMtx[3][2]);

    // The flush hands an orthographic camera's projection to GX as orthographic.
    RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = ctx;
    // The flush acts on dirty bits only; making the context current does not mark the matrices.
    gDisplayStates.uiStateChanges |= DS_CHANGED_MATRICES;
    GXRecorder_Start();
    DS_vFlushStateChanges();
    GXRecorder_Stop();
    const auto proj = GXRecorder_Find("GXSetProjection");
    ASSERT_EQ(proj.size(), 1u);
    // The last recorded argument is the projection type, 1 for orthographic and 0 for perspective.
    EXPECT_EQ(proj[0].args.substr(proj[0].args.size() - 1), "1");
}

TEST_F(RenderCtxTest, PrepareGivesAnInclusiveScissorAndTheFogPlanes) {
    vp->fX = 0.5f;
    vp->fWidth = 0.5f;
    // The viewport was edited by hand after its creation, so its derived rectangle has to be
    // rebuilt before the context uses it.
    VM_vUpdateInternalViewportRectData(vp);
    ctx = RC_spCreateRenderCtx(cam, fb, vp);
    GXRecorder_Start();
    RC_vPrepareRenderCtx(ctx);
    GXRecorder_Stop();
    // Half of 512 columns starting at 0.5 is column 256 to column 511, both included, and 496 rows
    // end at 495. GX wants a size instead of a last pixel, so the call below gets 511 - 256 + 1 =
    // 256 and 495 - 0 + 1 = 496.
    EXPECT_EQ(gDisplayStates.iScissorX0, 256);
    EXPECT_EQ(gDisplayStates.iScissorX1, 511);
    EXPECT_EQ(gDisplayStates.iScissorY1, 495);
    ASSERT_EQ(GXRecorder_Find("GXSetScissor").size(), 1u);
    EXPECT_EQ(GXRecorder_Find("GXSetScissor")[0].args, "256, 0, 256, 496");
    EXPECT_EQ(GXRecorder_Find("GXSetViewport")[0].args, "256, 0, 256, 496, 0, 1");
    EXPECT_FLOAT_EQ(gDisplayStates.fFogNearZ, ctx->fNearPlane);
    EXPECT_FLOAT_EQ(gDisplayStates.fFogFarZ, 4096.0f);
}

// A new context has the flag set, so the 5 written into the model translation has no effect until
// the flag is cleared. Code that fills ModelMtx must therefore clear bModelIsIdentity and update
// again.
TEST_F(RenderCtxTest, ModelIgnoredWhileTheIdentityFlagIsSet) {
    ctx = RC_spCreateRenderCtx(cam, fb, vp);
    ctx->ModelMtx[3][0] = 5;
    RC_vUpdateRenderCtxTransformationMatrices(ctx);
    EXPECT_FLOAT_EQ(ctx->ModelViewMtx[3][0], cam->ViewMtx[3][0]);
    ctx->bModelIsIdentity = 0;
    RC_vUpdateRenderCtxTransformationMatrices(ctx);
    EXPECT_FLOAT_EQ(ctx->ModelViewMtx[3][0], cam->ViewMtx[3][0] + 5);
    EXPECT_FLOAT_EQ(ctx->ModelViewMtxT[0][3], ctx->ModelViewMtx[3][0]);
}

TEST_F(RenderCtxTest, LookAtAxes) {
    float pos[3] = {0, 0, 0}, ahead[3] = {0, 0, 10};
    Camera_SetCameraPositionAndTarget(cam, pos, ahead);
    // Rows 0 to 2 of the camera matrix are the side, up and forward axes and row 3 is the
    // position. Looking along +z from the origin gives the identity.
    const float expect[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(cam->CameraMtx[r][c], expect[r][c], 1e-6) << r << "," << c;

    // Straight down: the side axis is held, up follows forward x side.
    float below[3] = {0, -10, 0};
    Camera_SetCameraPositionAndTarget(cam, pos, below);
    EXPECT_NEAR(cam->CameraMtx[0][0], 1, 1e-6);
    EXPECT_NEAR(cam->CameraMtx[2][1], -1, 1e-6);
    EXPECT_NEAR(cam->CameraMtx[1][2], 1, 1e-6);

    // A target within 0.1 moves only the position.
    float moved[3] = {3, 4, 5}, near[3] = {3.05f, 4, 5};
    Camera_SetCameraPositionAndTarget(cam, moved, near);
    // The target is 0.05 away along x, too close to give a direction, so forward is still the
    // straight down of the previous call.
    EXPECT_NEAR(cam->CameraMtx[2][1], -1, 1e-6);
    EXPECT_FLOAT_EQ(cam->CameraMtx[3][0], 3);
    // The view matrix takes the position to the origin.
    float origin[4];
    // Multiplies the row vector (3, 4, 5, 1) by the view matrix, which should cancel the camera
    // position.
    for (int c = 0; c < 4; ++c)
        origin[c] = 3 * cam->ViewMtx[0][c] + 4 * cam->ViewMtx[1][c] + 5 * cam->ViewMtx[2][c] + cam->ViewMtx[3][c];
    EXPECT_NEAR(origin[0], 0, 1e-5);
    EXPECT_NEAR(origin[1], 0, 1e-5);
    EXPECT_NEAR(origin[2], 0, 1e-5);
}

TEST_F(RenderCtxTest, LookAtForms) {
    float pos[3] = {1, 2, 3}, target[3] = {4, 2, 7};
    Camera_SetCameraPositionAndTarget(cam, pos, target);
    float plain[4][4];
    // A copy is needed because the calls below overwrite ViewMtx in place.
    std::memcpy(plain, cam->ViewMtx, sizeof plain);

    // The side-vector form with the horizontal side the plain form chose gives the same view.
    float side[3] = {cam->CameraMtx[0][0] * 3, 0, cam->CameraMtx[0][2] * 3};
    Camera_SetCameraPositionAndTargetWithSideVector(cam, pos, target, side);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(cam->ViewMtx[r][c], plain[r][c], 1e-5);

    // A unit scale about any offset leaves the plain view; a real scale keeps camera = inverse(view).
    float offset[3] = {9, -3, 2}, unit[4] = {1, 1, 1, 1}, twice[4] = {2, 2, 2, 1};
    Camera_SetCameraPositionAndTargetWithOffsetAndScale(cam, pos, target, offset, unit);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(cam->ViewMtx[r][c], plain[r][c], 1e-5);
    Camera_SetCameraPositionAndTargetWithOffsetAndScale(cam, pos, target, offset, twice);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // One entry of camera times view, which must be the identity: 1 on the diagonal and 0
            // elsewhere.
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += cam->CameraMtx[r][k] * cam->ViewMtx[k][c];
            EXPECT_NEAR(sum, r == c ? 1.0f : 0.0f, 1e-4) << r << "," << c;
        }
}

TEST_F(RenderCtxTest, ClearLeavesFarDepthAndTheClearColour) {
    ctx = RC_spCreateRenderCtx(cam, fb, vp);
    RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = ctx;
    Displ_FrameStart();
    RC_vPrepareRenderCtx(ctx);
    PR_vSetCurrentViewportToBeFullScreen();
    RC_vClearRenderCtx(ctx, RC_CLEAR_DEPTH | RC_CLEAR_COLOUR);
    // Waits until the drawing has reached the buffer; a peek made earlier could read old pixels.
    GXDrawDone();
    uint32_t colour = 0, z = 0;
    GXPeekARGB(100, 100, &colour);
    GXPeekZ(100, 100, &z);
    // Blue 0.5 in the 6-bit channels of the embedded buffer.
    EXPECT_EQ(colour & 0xFFFF00, 0u) << std::hex << colour;
    // Six bits cannot hold 0.5 exactly: the neighbouring steps 31 and 32 of 63 come back as about
    // 125 and 130, hence the tolerance of 4.
    EXPECT_NEAR(static_cast<int>(colour & 0xFF), 128, 4) << std::hex << colour;
    EXPECT_EQ(z, 0xFFFFFFu) << std::hex << z;
    Displ_FrameEnd();
}

TEST_F(RenderCtxTest, ClearSetsDepthOnlyThroughTheStateCacheAndLeavesTheDrawersMatrix) {
    ctx = RC_spCreateRenderCtx(cam, fb, vp);
    RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = ctx;
    Displ_FrameStart();
    RC_vPrepareRenderCtx(ctx);
    PR_vSetCurrentViewportToBeFullScreen();
    // A copy by value, as the clear works on the same global manager and its matrix is compared
    // afterwards.
    const PR_SPrimitiveMgr before = *PR_gspCurrentPrimitiveMgr;
    auto zmode = [](int test, GXCompare f, int update) {
        return std::to_string(test) + ", " + std::to_string(static_cast<int>(f)) + ", " + std::to_string(update);
    };
    // A depth clear draws with GEQUAL and depth writes on, so the far value replaces whatever is
    // nearer. A colour clear alone switches the depth test and writes off. Either way the last
    // call restores LEQUAL with writes on.
    struct Case {
        uint32_t flags;
        std::vector<std::string> modes;  // every GXSetZMode call of the clear, in order
    } cases[] = {
        {RC_CLEAR_DEPTH | RC_CLEAR_COLOUR, {zmode(1, GX_GEQUAL, 1), zmode(1, GX_LEQUAL, 1)}},
        {RC_CLEAR_DEPTH, {zmode(1, GX_GEQUAL, 1), zmode(1, GX_LEQUAL, 1)}},
        {RC_CLEAR_COLOUR, {zmode(0, GX_ALWAYS, 0), zmode(1, GX_LEQUAL, 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        GXRecorder_Start();
        RC_vClearRenderCtx(ctx, c.flags);
        GXRecorder_Stop();
        std::vector<std::string> modes;
        for (const auto& call : GXRecorder_Find("GXSetZMode")) modes.push_back(call.args);
        EXPECT_EQ(modes, c.modes);
        EXPECT_EQ(gDisplayStates.eZFunc, GX_LEQUAL);
        EXPECT_EQ(gDisplayStates.bZUpdate, 1);
        // No dirty bit may remain, or the next flush would repeat the depth mode.
        EXPECT_EQ(gDisplayStates.uiStateChanges, 0u);
        EXPECT_EQ(std::memcmp(PR_gspCurrentPrimitiveMgr->ScreenPosMtx, before.ScreenPosMtx, sizeof before.ScreenPosMtx),
                  0);
        EXPECT_EQ(PR_gspCurrentPrimitiveMgr->bUseCurrentTransform, 0);
    }
    GXDrawDone();
    Displ_FrameEnd();
}

}  // namespace
