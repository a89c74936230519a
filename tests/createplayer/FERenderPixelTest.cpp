// The front-end golfer's pixels, drawn by the software graphics processor into the 512 x 496 frame
// buffer and read back: drawn directly, through the auxiliary copy with the golfer alpha over a scene
// drawn between the passes, hidden, and never below row 447.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "anim/SKA.h"
#include "anim/Skeleton.h"
#include "camera/CameraTuning.h"
#include "character/CharacterRender.h"
#include "character/SkinRender.h"
#include "createplayer/FECharRenderMgr.h"
#include "createplayer/FERender.h"
#include "createplayer/FEObj.h"
#include "createplayer/FEStream.h"
#include "game/AuxFrameBuffer.h"
#include "game/GamePlayer.h"
#include "graphics/Camera.h"
#include "graphics/DisplayStates.h"
#include "graphics/FrameBuffer.h"
#include "graphics/GoShaderObject.h"
#include "graphics/Object3D.h"
#include "graphics/ObjectLib.h"
#include "graphics/LLDisp_Gc.h"
#include "graphics/LightFogEnv.h"
#include "graphics/Lighting.h"
#include "graphics/Primitives.h"
#include "graphics/RenderCtx.h"
#include "graphics/RenderSurface.h"
#include "graphics/Viewport.h"
#include "platform/gx/GX.h"
#include "tests/anim/AnimFixture.h"
#include "tests/character/CharacterFixture.h"
#include "tests/support/DrawProbe.h"
#include "tools/writers/AnimWriter.h"
#include "tools/writers/SampleDiscParts.h"
#include "ui/UIModule.h"

namespace {

constexpr int kW = 512, kH = 496;
// GXInit wants a FIFO aligned to 32 bytes whose size is a multiple of 32; 256 KB meets both. It is
// static because GX keeps using it after SetUp returns.
alignas(32) uint8_t gFifo[256 * 1024];

using Image = std::vector<uint32_t>;

// Puts a golfer, camera, frame buffer and viewport behind the front end's two drawing passes.
// SetUp leaves the scene's grey in kGrey, and the tests compare images from Frame with that
// colour, so a pixel that differs was drawn by the golfer or its ball.
class FERenderPixel : public CharacterTest {
protected:
    void SetUp() override {
        CharacterTest::SetUp();
        static bool gx = (GXInit(gFifo, sizeof gFifo), true);
        (void)gx;
        GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
        GXSetDither(GX_FALSE);  // colours are compared exactly
        DS_vInitModule();
        PR_vInitModule();
        RC_vInitModule();
        LI_vInitModule();
        LF_vInitModule();
        HW_GC_AllocRenderBuffer(1);
        savedTuning_ = gCameraTuningVars;
        // The global now points into this fixture object, so TearDown has to put the saved pointer
        // back before the object is destroyed.
        gCameraTuningVars = &tuning_;
        ASSERT_TRUE(AX_bCreateAuxFrameBuffer(512, 528, 4, DC_PIXELFORMAT_RGBA8));
        UI_SetupFrameBufferTextures();
        cam = CA_spCreateCamera();
        fb = FB_spCreateFrameBuffer();
        vp = VM_spCreateViewport();
        ASSERT_TRUE(cam && fb && vp);
        fb->fWidth = float(kW);
        fb->fHeight = float(kH);
        // The internal data is derived from the size set just above, and the camera's from its
        // field of view, so each update has to follow its assignment. 45 degrees times 0.017453292
        // gives about 0.785 radians.
        FB_vUpdateInternalFrameBufferData(fb);
        cam->fFieldOfView = 45.0f * 0.017453292f;
        CA_vUpdateInternalFieldOfViewData(cam);
        ctx = RC_spCreateRenderCtx(cam, fb, vp);
        ASSERT_NE(ctx, nullptr);
        PR_vSetCurrentFrameBuffer(kW, kH, 1.0f, 1.0f);
        // The golfer 4 yards in front of the camera, its middle at eye height.
        float e[4] = {0.0f, 1.0f, 3.0f, 1.0f}, a[4] = {0.0f, 0.9f, 0.0f, 1.0f};
        Camera_SetCameraPositionAndTarget(cam, e, a);
        RC_vUpdateRenderCtxScreenMatricesAndInfo(ctx);
        RC_vUpdateRenderCtxTransformationMatrices(ctx);

        gg.mode = 3;
        m = FE_CharRenderMgr_Create();
        ASSERT_NE(m, nullptr);
        golfer = Load(charw::WriteCharacter(charw::Golfer(0)), 23);
        ASSERT_NE(golfer, nullptr);
        golfer->playerNumber = 0;
        m->slot.character = golfer;
        m->slot.ready = 1;
        m->golferHidden = 0;
        displayFEGolfer = 1;
        Character_UpdateAnimation(golfer, 0.0f, 1);
        Character_CalculateClipPoints(golfer);
        CharacterRender_PreRender(golfer, 0);
        // The scene's grey as the frame buffer holds it.
        Scene();
        GXDrawDone();
        // Measured rather than computed: the frame buffer keeps six bits a channel, so 0.5 comes
        // back rounded. GXDrawDone first waits for the clear to finish, and one corner pixel can
        // stand for the view because Scene paints it all alike.
        kGrey = PeekRgb(0, 0);
    }
    void TearDown() override {
        // TearDown also runs after a failed assertion in SetUp, hence the null checks. The slot
        // lets go of the golfer before the manager is deleted, leaving Character_Free below as the
        // place that frees it.
        if (m) m->slot.character = nullptr;
        FE_CharRenderMgr_Delete();
        if (golfer) Character_Free(golfer, 0);
        RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = nullptr;
        if (ctx) RC_vReleaseRenderCtx(ctx);
        if (vp) VM_vReleaseViewport(vp);
        if (fb) FB_vReleaseFrameBuffer(fb);
        if (cam) CA_vReleaseCamera(cam);
        AX_vDestroyAuxFrameBuffer();
        HW_GC_FreeRenderBuffer();
        LF_vCloseModule();
        LI_vCloseModule();
        gCameraTuningVars = savedTuning_;
        FE_bUseOffscreenBuffer = 1;
        CharacterTest::TearDown();
    }
    // The scene behind: the whole view grey at the far depth.
    void Scene() {
        GXSetNumChans(1);
        GXSetCullMode(GX_CULL_NONE);
        GXSetColorUpdate(GX_TRUE);
        gDisplayStates.uiStateChanges = ~0u & ~DS_CHANGED_SURFACE;
        ClearRenderCtxTo(ctx, 0.5f, 0.5f, 0.5f);
    }
    static Image Read() {
        // Queued drawing has to finish before the pixels are peeked, or the image could hold a
        // half-drawn frame. Pixel (x, y) lands at index y * 512 + x.
        GXDrawDone();
        Image img(size_t(kW) * kH);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) img[size_t(y) * kW + x] = PeekRgb(x, y);
        return img;
    }
    // With fromRow 447 the count starts at index 447 * 512 = 228864 and covers rows 447 to 495,
    // which is 25088 pixels; with 0 it covers the whole image.
    size_t CountNot(const Image& img, uint32_t rgb, int fromRow = 0) const {
        size_t n = 0;
        for (size_t i = size_t(fromRow) * kW; i < img.size(); ++i) n += img[i] != rgb;
        return n;
    }
    // One frame of the front end's 3-D layer: pass 1, the scene behind, pass 2.
    Image Frame() {
        // The second Scene paints grey over whatever pass 1 left in the frame buffer, so a golfer
        // seen in the result was put there by pass 2.
        Scene();
        FE_vRenderGolferAllPhase1();
        Scene();
        FE_vRenderGolferAllPhase2();
        return Read();
    }
    uint32_t kGrey = 0;
    FE_sCharRenderMgr* m = nullptr;
    TCharacter* golfer = nullptr;
    CA_SCamera* cam = nullptr;
    FB_SFrameBuffer* fb = nullptr;
    VM_SViewport* vp = nullptr;
    RC_SRenderCtx* ctx = nullptr;
    CameraTuningVars_t tuning_;
    CameraTuningVars_t* savedTuning_ = nullptr;
    // Each block sits behind its own pointer, so its address holds when the vector grows. Members
    // also outlive TearDown, which frees the golfer that uses the clip data.
    std::vector<std::unique_ptr<ArenaBytes>> blocks_;  // data the test's objects and clips are read from
};

TEST_F(FERenderPixel, DrawnDirectlyTheGolferCoversPixelsAboveRow447Only) {
    FE_bUseOffscreenBuffer = 0;
    const Image img = Frame();
    const size_t drawn = CountNot(img, kGrey);
    EXPECT_GT(drawn, 200u) << "the golfer shows";
    EXPECT_EQ(CountNot(img, kGrey, 447), 0u) << "rows from 447 on stay as the scene left them";
    EXPECT_EQ(m->drawnThisFrame, 1);
    // The same frame again draws the same pixels.
    EXPECT_EQ(Frame(), img);
}

TEST_F(FERenderPixel, ThroughTheCopyTheGolferFadesOverTheSceneAndLeavesTheRestAsItWas) {
    FE_bUseOffscreenBuffer = 0;
    // The direct image serves as a mask: a pixel that differs from grey here belongs to the golfer
    // in the later frames too, as its pose does not change.
    const Image direct = Frame();
    FE_bUseOffscreenBuffer = 1;
    struct Case {
        float alpha;
        bool shows;
    };
    size_t lastDiff = 0;
    for (const Case c : {Case{0.0f, false}, Case{0.25f, true}, Case{0.5f, true}}) {
        SCOPED_TRACE(c.alpha);
        m->golferAlpha = c.alpha;
        const Image img = Frame();
        size_t outside = 0, diff = 0;
        for (size_t i = 0; i < img.size(); ++i) {
            if (direct[i] == kGrey) outside += img[i] != kGrey;
            else diff += img[i] != kGrey;
        }
        EXPECT_EQ(outside, 0u) << "outside the golfer the copy is transparent";
        EXPECT_EQ(CountNot(img, kGrey, 447), 0u);
        if (c.shows) {
            // The bound is loose, since a faint golfer pixel may round back to grey. At 0.25
            // lastDiff is 0, so one changed pixel is enough; at 0.5 more than half of the previous
            // count must change. This needs alpha 0 to come first.
            EXPECT_GT(diff, lastDiff / 2) << "the golfer shows";
        } else {
            EXPECT_EQ(diff, 0u) << "at alpha 0 the golfer is not seen";
        }
        lastDiff = diff;
    }
}

TEST_F(FERenderPixel, AHiddenGolferDrawsNothingInEitherPass) {
    m->golferHidden = 1;
    for (int32_t way : {0, 1}) {
        FE_bUseOffscreenBuffer = way;
        const Image img = Frame();
        EXPECT_EQ(CountNot(img, kGrey), 0u) << way;
        EXPECT_EQ(gFEGolferPhase2Complete, 1);
    }
}

// The front-end ball: with the ball shown (display mode 2) the golfer itself is not drawn, and the ball's
// halves are drawn at the hand only while the golfer's clip moves the ball bone.
TEST_F(FERenderPixel, TheBallIsDrawnAtTheHandOnlyWhileTheClipMovesTheBallBone) {
    // The round's two ball halves as the viewer's ball objects.
    SD_vInitModule();
    OL_vInitModule();
    Object3D_InitModule();
    std::vector<TObject3DS*> templates;
    for (const gcb::ClientChunk& c : sampledisc::RoundObjects()) {
        // The two halves carry sub-ids 20000 and 20001, which become indices 0 and 1 of
        // gFEBallObject.
        if (c.subId != 20000 && c.subId != 20001) continue;
        blocks_.emplace_back(new ArenaBytes(c.data));
        TObject3DS* o3d = Object3D_CreateFromStream(Allocator::currentAlloc, blocks_.back()->p, nullptr, blocks_.back()->size);
        ASSERT_NE(o3d, nullptr);
        templates.push_back(o3d);
        gFEBallObject[c.subId - 20000] = Object_Create(o3d);
        ASSERT_NE(gFEBallObject[c.subId - 20000], nullptr);
    }
    gg.characterStyle[0].ballStripeColours[0][0] = 255;
    m->displayMode = 2;
    FE_bUseOffscreenBuffer = 0;
    EXPECT_EQ(CountNot(Frame(), kGrey), 0u) << "no clip shows the ball: nothing is drawn";

    // The idle with the ball bone bouncing.
    anim::Clip bounce;
    for (const auto& [name, clip] : anim::GolferClips())
        if (name == "idle") bounce = clip;
    const int32_t bone = SKEL_BoneIndex(golfer->skeleton, IG_Golfball);
    ASSERT_GE(bone, 0);
    ASSERT_GT(bounce.channels.size(), size_t(bone));
    size_t keys = 0;
    // The ball channel is given the key count of a channel that already translates, so the altered
    // clip stays consistent.
    for (const anim::Channel& ch : bounce.channels)
        if (ch.trans) keys = ch.keys.size();
    ASSERT_GT(keys, 0u);
    anim::Channel& ball = bounce.channels[size_t(bone)];
    ball.trans = true;
    ball.range = {-0.1f, 0.1f, 0.5f, 1.0f, -0.1f, 0.1f};
    ball.keys.clear();
    // The second value alternates between 0 and 65535, the ends of the 16-bit scale, while the
    // others stay near its middle at 32768, so the ball moves along one axis.
    for (size_t k = 0; k < keys; ++k) ball.keys.push_back({32768, uint16_t(k % 2 ? 65535 : 0), 32768});
    blocks_.emplace_back(new ArenaBytes(anim::WriteClip(bounce)));
    TSkeletonAnimation* clip = SKA_LoadFromMem(blocks_.back()->p, blocks_.back()->size, nullptr, 16);
    ASSERT_NE(clip, nullptr);
    Character_LoadSKA(golfer, clip, 1, 0.0f);
    Character_UpdateAnimation(golfer, 0.0f, 1);
    Character_CalculateClipPoints(golfer);
    ASSERT_TRUE(FEObj_BallShown(golfer));
    const Image img = Frame();
    const size_t ballPixels = CountNot(img, kGrey);
    EXPECT_GT(ballPixels, 10u) << "the ball shows";
    EXPECT_LT(ballPixels, 2000u) << "only the ball: the golfer is not drawn in the ball display";

    // With the golfer shown instead, the ball is drawn over it as well: more pixels than the golfer alone.
    m->displayMode = 0;
    const size_t both = CountNot(Frame(), kGrey);
    Object_Destroy(gFEBallObject[0]);
    Object_Destroy(gFEBallObject[1]);
    // The pointers are cleared because the Frame call below would otherwise work with destroyed
    // objects. The count with the ball had to be taken before this.
    gFEBallObject[0] = gFEBallObject[1] = nullptr;
    EXPECT_GT(both, CountNot(Frame(), kGrey)) << "the golfer with its ball covers more than the golfer alone";
    // Templates go after the objects made from them. Each is freed in two parts, its OL object
    // first, since the pointer to that lives in the template.
    for (TObject3DS* o3d : templates) {
        OL_vFreeObject(o3d->spOLObject);
        gGolfAllocator.Free(o3d, 0);
    }
    SD_vFreeOverflowBuffers();
    Object3D_CloseModule();
    SD_vCloseModule();
}

}  // namespace
