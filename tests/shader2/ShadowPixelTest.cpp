// Real characters' projected shadows drawn into a frame: the writers' golfer, lifted a yard off flat
// ground with the sun low on its +x side, casts its shadow pass through the shadow camera; the ground
// runs under the shadow's rectangle are drawn over a grey view and read back from the embedded frame
// buffer. The shadow shows beside the feet, on the side away from the sun, in the shadow colour, and
// nowhere else; none in the star challenge; the writers' flag casts its own through the skeletal
// objects' pass, from its bone 1, unless hidden.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "character/Character.h"
#include "character/CharacterRender.h"
#include "character/SkinRender.h"
#include "character/SkinPart.h"
#include "character/Skin.h"
#include "core/GLOBALS.h"
#include "course/Shadow.h"
#include "game/AuxFrameBuffer.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "graphics/Camera.h"
#include "graphics/FrameBuffer.h"
#include "graphics/GoShaderObject.h"
#include "graphics/GoShaderObjectTypes.h"
#include "graphics/LightFogEnv.h"
#include "graphics/Lighting.h"
#include "graphics/Viewport.h"
#include "platform/os/OS.h"
#include "shot/MaterialTypes.h"
#include "tests/anim/AnimFixture.h"
#include "tests/display/DisplayFixture.h"
#include "tests/support/DrawProbe.h"
#include "tests/support/TerrainFixture.h"
#include "tools/writers/CharacterWriter.h"
#include "tools/writers/SkinWriter.h"
#include "tools/writers/TerrainWriter.h"

namespace {

constexpr float kGrey = 0.5f;

// The writers' golfer with every sub-node's stream group marked as arrived, as a golfer streamed from the
// disc is once its data is in: the renderer draws only parts whose data is present.
charw::Character GolferWithItsDataPresent() {
    charw::Character c = charw::Golfer(0);
    skinw::Skin skin = skinw::GolferSkin();
    skin.model.streamGroups.assign(skin.model.subNodes.size(), skinw::StreamGroup{0, 1, {}});
    c.body = skinw::WriteSkin(skin);
    return c;
}

class ShadowPixelTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        AnimSetUpOnce();
        savedMode_ = gg.mode;
        gg.mode = 6;
        for (int32_t g = 0; g < 4; ++g) gg.golfer[g] = 0;
        std::memcpy(savedSun_, gg.sunPosition, sizeof savedSun_);
        SD_vInitModule();
        LI_vInitModule();
        LF_vInitModule();
        Character_InitOnce();
        HW_GC_AllocRenderBuffer(1);
    }
    void TearDown() override {
        if (g_bInFrame) Displ_FrameEnd();
        Displ_WaitTilLastFrameFinished();
        if (ctx_) {
            RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = nullptr;
            RC_vReleaseRenderCtx(ctx_);
            VM_vReleaseViewport(viewport_);
            FB_vReleaseFrameBuffer(frameBuffer_);
            CA_vReleaseCamera(camera_);
        }
        if (shadows_) shadowCloseModule();
        if (aux_.pBuffer) SD_Free(aux_.pBuffer);
        GetGamePlayer(0)->character = nullptr;
        gsCharacterSelection[0] = {0, nullptr};
        for (TCharacter*& c : gspCharacter) {
            Character_Free(c, 0);
            c = nullptr;
        }
        gsiNumCharacters = 0;
        file_.reset();
        HW_GC_FreeRenderBuffer();
        Character_CloseOnce();
        LF_vCloseModule();
        LI_vCloseModule();
        SD_vFreeOverflowBuffers();
        SD_vCloseModule();
        terrain_fixture::Release();
        terrain_fixture::ClearMaterials();
        std::memcpy(gg.sunPosition, savedSun_, sizeof savedSun_);
        gg.mode = savedMode_;
        DisplayTest::TearDown();
    }

    // Player 0's golfer from the character writer, in its rest pose with its root at `root`.
    TCharacter* Golfer(std::array<float, 3> root) {
        file_ = std::make_unique<ArenaBytes>(charw::WriteCharacter(GolferWithItsDataPresent()));
        TCharacter* c = Character_LoadFromMemory(file_->p, file_->size, 0, 23, 0, 0, nullptr);
        if (!c) return nullptr;
        c->playerNumber = 0;
        gspCharacter[0] = c;
        gsiNumCharacters = 1;
        gsCharacterSelection[0] = {0, c};
        GetGamePlayer(0)->character = c;
        Character_PrepareForRendering(0, 0);
        const float at[4] = {root[0], root[1], root[2], 1.0f};
        Character_SetPosition(c, at, 0);
        Character_UpdateAnimation(c, 0.0f, 1);
        Character_CalculateClipPoints(c);
        return c;
    }

    // Flat ground at height 0 over x -5..5 and z 0..10 in 1-yard cells, and the shadow module with its
    // image in the phase's off-screen memory.
    void GroundAndShadows() {
        terrain_fixture::SetMaterials(materials_, {{kMatClassFairway, 0, 0.5f}});
        ASSERT_NE(terrain_fixture::Install(writers::WriteTgd(writers::MakeTgdGrid(
                      10, 10, -5.0f, 0.0f, 1.0f, std::vector<float>(121, 0.0f), std::vector<uint8_t>(100, 0)))),
                  nullptr);
        SH_gspCurrentShadowMgr = &SH_gsShadowMgr;  // the game's own record (other tests set their own)
        aux_ = AX_SAuxFrameBufferMgr{SD_Alloc(256 * 256), 256 * 256, 256, 256, 2};
        ASSERT_NE(aux_.pBuffer, nullptr);
        AX_SAuxFrameBufferMgr* saved = AX_spCurrentAuxFrameBufferMgr_g;
        AX_spCurrentAuxFrameBufferMgr_g = &aux_;
        shadowInitModule(0);
        shadows_ = true;
        AX_spCurrentAuxFrameBufferMgr_g = saved;
        ASSERT_NE(SH_gspCurrentShadowMgr->pImage, nullptr);
    }

    // The full-screen view from `eye` to `target`, cleared grey, current.
    void View(std::array<float, 3> eye, std::array<float, 3> target) {
        camera_ = CA_spCreateCamera();
        frameBuffer_ = FB_spCreateFrameBuffer();
        viewport_ = VM_spCreateViewport();
        ASSERT_TRUE(camera_ && frameBuffer_ && viewport_);
        Camera_SetCameraPositionAndTarget(camera_, eye.data(), target.data());
        ctx_ = RC_spCreateRenderCtx(camera_, frameBuffer_, viewport_);
        ASSERT_NE(ctx_, nullptr);
    }
    void BeginFrame() {
        Displ_FrameStart();
        GXSetNumChans(1);
        GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
        GXSetNumTexGens(0);
        GXSetCullMode(GX_CULL_NONE);
        GXSetColorUpdate(GX_TRUE);
        DS_vInitModule();
        gDisplayStates.uiStateChanges = ~0u & ~DS_CHANGED_SURFACE;
        ClearRenderCtxTo(ctx_, kGrey, kGrey, kGrey);
    }

    // Where a world point lands in the frame (pixels), transformed as the graphics processor does with
    // the view's position and projection matrices (world matrix identity).
    std::array<int, 2> ScreenOf(float x, float y, float z) const {
        float mv[4][4];
        RC_vModelViewForGX(ctx_, mv);
        const float p[4] = {x, y, z, 1.0f};
        float e[4], c[4];
        for (int i = 0; i < 4; ++i) e[i] = mv[i][0] * p[0] + mv[i][1] * p[1] + mv[i][2] * p[2] + mv[i][3] * p[3];
        e[3] = 1.0f;
        for (int i = 0; i < 4; ++i)
            c[i] = ctx_->ProjMtxT[i][0] * e[0] + ctx_->ProjMtxT[i][1] * e[1] + ctx_->ProjMtxT[i][2] * e[2] +
                   ctx_->ProjMtxT[i][3] * e[3];
        const float w = c[3] != 0.0f ? c[3] : 1.0f;
        return {int(256.0f * (1.0f + c[0] / w)), int(248.0f * (1.0f - c[1] / w))};
    }
    uint32_t GroundPixel(float x, float z) const {
        const std::array<int, 2> s = ScreenOf(x, 0.0f, z);
        EXPECT_TRUE(s[0] >= 0 && s[0] < 512 && s[1] >= 0 && s[1] < 496) << x << " " << z << " is off the frame";
        return PeekRgb(s[0], s[1]);
    }

    std::unique_ptr<ArenaBytes> file_;
    std::vector<TGD_MaterialInfo> materials_;
    AX_SAuxFrameBufferMgr aux_{};
    bool shadows_ = false;
    CA_SCamera* camera_ = nullptr;
    FB_SFrameBuffer* frameBuffer_ = nullptr;
    VM_SViewport* viewport_ = nullptr;
    RC_SRenderCtx* ctx_ = nullptr;
    int32_t savedMode_ = 0;
    float savedSun_[4] = {};
};

// Shadowed ground of grey `ground`: the look-up entry's alpha (the three bits of an RGB5A3 entry with its
// top bit clear, widened to eight) blended over it; the combiner doubles the runs' vertex colour, so
// their alpha 0x80 passes the texel's alpha as it is and their black takes the entry's colour away.
int Shadowed(int ground) {
    const uint8_t* t = SH_gspCurrentShadowMgr->aucTlut;
    const uint16_t entry = uint16_t(t[2 * 128] << 8 | t[2 * 128 + 1]);
    const int a3 = (entry >> 12) & 7;
    const int alpha = (a3 << 5) | (a3 << 2) | (a3 >> 1);
    return ground * (255 - alpha) / 255;
}

TEST_F(ShadowPixelTest, AGolfersShadowFallsAwayFromTheSunInTheShadowColour) {
    // The golfer's shadow part is a block 0.6 yards along x and 0.5 high and deep about its root; lifted
    // a yard, it spans heights 0.75 to 1.25. From a sun 45 degrees up on the +x side, a point at height
    // y lands y yards towards -x: the shadow covers x -1.55 to -0.45 and z 4.75 to 5.25, clear of the
    // feet (under x 0) and of the sunny side.
    TCharacter* golfer = Golfer({0.0f, 1.0f, 5.0f});
    ASSERT_NE(golfer, nullptr);
    GroundAndShadows();
    const float sun[4] = {2000.0f, 2000.0f, 5.0f, 1.0f};
    std::memcpy(gg.sunPosition, sun, sizeof sun);
    float feet[3];
    ASSERT_TRUE(SH_bShadowReference(golfer, feet));
    EXPECT_NEAR(feet[0], 0.0f, 0.01f);
    EXPECT_NEAR(feet[2], 5.0f, 0.2f);

    View({0.0f, 6.0f, 1.0f}, {-1.0f, 0.0f, 5.0f});
    BeginFrame();
    shadowResetForNewFrame();
    CharacterRender_PreRender(golfer, 0);
    shadowGenerateTexture(golfer, SH_SHADOW_GOLFER, 0);
    // The rectangle is the clip box's shadow on the ground under the feet.
    const SH_SShadowMgr* m = SH_gspCurrentShadowMgr;
    EXPECT_FLOAT_EQ(m->Centre[1], 0.0f);
    EXPECT_LT(m->Centre[0], -0.5f) << "the rectangle lies towards -x";
    EXPECT_NEAR(m->Centre[2], 5.0f, 0.5f);
    RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = ctx_;
    shadowRenderMapToGround(golfer, SH_SHADOW_GOLFER, 0);
    GXDrawDone();

    // The ground far from the golfer keeps the cleared grey; the shadow's colour is the grey darkened
    // by the entry's alpha (2 of 7 for the in-game table).
    const uint32_t far = GroundPixel(2.0f, 4.0f);
    const int grey = int(far & 0xFF);
    EXPECT_NEAR(grey, int(kGrey * 255.0f), 3);
    const int shadowed = Shadowed(grey);
    ASSERT_LT(shadowed, grey - 20);
    auto expectGrey = [](uint32_t rgb, int value, const char* where) {
        for (int shift : {16, 8, 0}) EXPECT_NEAR(int((rgb >> shift) & 0xFF), value, 2) << where << std::hex << " " << rgb;
    };
    // Inside the block's shadow.
    for (const auto& p : std::vector<std::array<float, 2>>{{-1.0f, 5.0f}, {-1.4f, 4.85f}, {-0.6f, 5.15f}})
        expectGrey(GroundPixel(p[0], p[1]), shadowed, "in the shadow");
    // Under the feet, on the sunny side, in front of and behind the block, and far off.
    for (const auto& p : std::vector<std::array<float, 2>>{
             {0.0f, 5.0f}, {0.6f, 5.0f}, {-1.0f, 4.4f}, {-1.0f, 5.6f}, {-1.9f, 5.0f}, {-3.0f, 7.0f}, {2.0f, 4.0f}})
        expectGrey(GroundPixel(p[0], p[1]), grey, "clear ground");
}

// Making the shadow image draws into a 256 x 256 corner; the view's own viewport and scissor come back
// after it, since the golfers are drawn next (they were drawn shrunk into that corner, far from the
// ball and their own shadow).
TEST_F(ShadowPixelTest, TheViewsViewportComesBackAfterTheShadowImage) {
    TCharacter* golfer = Golfer({0.0f, 1.0f, 5.0f});
    ASSERT_NE(golfer, nullptr);
    GroundAndShadows();
    const float sun[4] = {2000.0f, 2000.0f, 5.0f, 1.0f};
    std::memcpy(gg.sunPosition, sun, sizeof sun);
    View({0.0f, 6.0f, 1.0f}, {-1.0f, 0.0f, 5.0f});
    BeginFrame();
    shadowResetForNewFrame();
    CharacterRender_PreRender(golfer, 0);
    RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = ctx_;
    shadowGenerateTexture(golfer, SH_SHADOW_GOLFER, 0);
    ASSERT_EQ(RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx, ctx_);
    const DS_SDisplayStates& ds = gDisplayStates;
    EXPECT_FLOAT_EQ(ds.fViewportX, 0.0f);
    EXPECT_FLOAT_EQ(ds.fViewportY, 0.0f);
    EXPECT_FLOAT_EQ(ds.fViewportW, 512.0f);
    EXPECT_FLOAT_EQ(ds.fViewportH, 496.0f);
    EXPECT_EQ(ds.iScissorX1, 511);
    EXPECT_EQ(ds.iScissorY1, 495);
    GXDrawDone();
}

TEST_F(ShadowPixelTest, TheStarChallengeCastsNoShadow) {
    // Game mode 28: the generation keeps the last rectangle and draws no silhouette, and the projection
    // leaves the ground as it was.
    TCharacter* golfer = Golfer({0.0f, 1.0f, 5.0f});
    ASSERT_NE(golfer, nullptr);
    GroundAndShadows();
    const float sun[4] = {2000.0f, 2000.0f, 5.0f, 1.0f};
    std::memcpy(gg.sunPosition, sun, sizeof sun);
    SH_SShadowMgr* m = SH_gspCurrentShadowMgr;
    // A rectangle of an earlier generation, and an image that would show where it lies.
    m->Centre[0] = -1.0f, m->Centre[1] = 0.0f, m->Centre[2] = 5.0f, m->Centre[3] = 1.0f;
    m->fHalfWidth = m->fHalfDepth = 1.0f;
    std::memset(m->pImage, 0, 256 * 256);
    DCFlushRange(m->pImage, 256 * 256);
    ASSERT_TRUE(GameMgr()->CreateGameMode(28));
    View({0.0f, 6.0f, 1.0f}, {-1.0f, 0.0f, 5.0f});
    BeginFrame();
    CharacterRender_PreRender(golfer, 0);
    shadowGenerateTexture(golfer, SH_SHADOW_GOLFER, 0);
    int covered = 0;
    for (int i = 0; i < 256 * 256; ++i) covered += m->pImage[i] != 0;
    EXPECT_EQ(covered, 0);
    EXPECT_FLOAT_EQ(m->fHalfWidth, 1.0f) << "the rectangle stays";
    RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = ctx_;
    GXRecorder_Start();
    shadowRenderMapToGround(golfer, SH_SHADOW_GOLFER, 0);
    GXRecorder_Stop();
    EXPECT_TRUE(GXRecorder_Find("GXBegin").empty());
    GameMgr()->CreateGameMode(0);
    // Drawn in stroke play, the same rectangle darkens the ground: the image (now the golfer's) shows.
    shadowGenerateTexture(golfer, SH_SHADOW_GOLFER, 0);
    RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = ctx_;
    GXRecorder_Start();
    shadowRenderMapToGround(golfer, SH_SHADOW_GOLFER, 0);
    GXRecorder_Stop();
    EXPECT_FALSE(GXRecorder_Find("GXBegin").empty());
}

TEST_F(ShadowPixelTest, AFlagOfTheSkeletalObjectsCastsItsShadowFromBoneOne) {
    // The writers' flag standing at (0, 0, 5), drawn through the skeletal objects' shadow pass with the
    // second shader object: its shadow part, a bar 0.6 yards along +x and 0.1 thick at its foot, darkens
    // the ground along the bar and nowhere else. The sun stands 45 degrees up on the -x side, so the
    // rectangle (the clip box of pole and cloth thrown towards +x) holds the whole bar.
    charw::Character flag = charw::Flag();
    skinw::Skin skin = skinw::FlagSkin();
    skin.model.streamGroups.assign(skin.model.subNodes.size(), skinw::StreamGroup{0, 1, {}});
    flag.body = skinw::WriteSkin(skin);
    file_ = std::make_unique<ArenaBytes>(charw::WriteCharacter(flag));
    TCharacter* f = Character_LoadFromMemory(file_->p, file_->size, 0, 1, 0, 0, nullptr);
    ASSERT_NE(f, nullptr);
    f->playerNumber = kSkeletalObjectPlayer;
    gspCharacter[0] = f;
    gsiNumCharacters = 1;
    if (f->skins[0] && !(f->skins[0]->flags & kSkinBuffersAllocated)) SKN_AllocRenderBuffers(f->skins[0], 1);
    const float at[4] = {0.0f, 0.0f, 5.0f, 1.0f};
    Character_SetPosition(f, at, 0);
    Character_UpdateAnimation(f, 0.0f, 1);
    Character_CalculateClipPoints(f);
    float foot[3];
    ASSERT_TRUE(SH_bShadowReference(f, foot));
    EXPECT_NEAR(foot[0], 0.0f, 1e-4f);
    EXPECT_NEAR(foot[2], 5.0f, 1e-4f);
    GroundAndShadows();
    const float sun[4] = {-2000.0f, 2000.0f, 5.0f, 1.0f};
    std::memcpy(gg.sunPosition, sun, sizeof sun);

    View({0.0f, 6.0f, 1.0f}, {0.3f, 0.0f, 5.0f});
    BeginFrame();
    shadowResetForNewFrame();
    CharacterRender_PreRender(f, 0);
    SkeletalObject_ClipTestAll();  // as the render dispatch does before the shadows
    ASSERT_NE(f->shadowClipResult, 2) << "the flag is in view";
    SkeletalObject_ShadowAll();
    GXDrawDone();
    const SH_SShadowMgr* m = SH_gspCurrentShadowMgr;
    EXPECT_GT(m->Centre[0], 0.5f) << "the rectangle lies towards +x";
    const int grey = int(GroundPixel(-2.0f, 4.0f) & 0xFF);
    const int shadowed = Shadowed(grey);
    for (float x : {0.1f, 0.3f, 0.5f})
        EXPECT_NEAR(int(GroundPixel(x, 5.0f) & 0xFF), shadowed, 2) << "along the bar at x " << x;
    for (const auto& p : std::vector<std::array<float, 2>>{{-0.3f, 5.0f}, {0.9f, 5.0f}, {0.3f, 5.3f}, {0.3f, 4.7f}, {1.5f, 6.0f}})
        EXPECT_NEAR(int(GroundPixel(p[0], p[1]) & 0xFF), grey, 2) << "clear ground at " << p[0] << " " << p[1];
    // A hidden flag casts nothing.
    f->flags |= kCharacterFlagHidden;
    BeginFrame();
    SkeletalObject_ShadowAll();
    GXDrawDone();
    EXPECT_NEAR(int(GroundPixel(0.3f, 5.0f) & 0xFF), grey, 2);
}

}  // namespace
