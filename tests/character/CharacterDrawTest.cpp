// The character renderer's pixels: the writers' golfer posed by two clips, its texture colours under a
// hole's scene lights, the shadow pass in its own colour, the flag's translucent cloth and pole, the pin
// hidden close to the cup and drawn one step farther, and the lighting probe's reading of a drawn
// golfer. Everything is drawn by the software graphics processor into a 128 x 128 corner of the
// embedded frame buffer and read back.
#include <algorithm>
#include <cstring>
#include <vector>

#include "anim/SKA.h"
#include "anim/Skeleton.h"
#include "camera/CameraTuning.h"
#include "character/CharacterRender.h"
#include "game/GamePlayer.h"
#include "golferstate/GolferStates.h"
#include "graphics/Camera.h"
#include "graphics/DisplayStates.h"
#include "graphics/FrameBuffer.h"
#include "graphics/LLDisp_Gc.h"
#include "graphics/LightFogEnv.h"
#include "graphics/Primitives.h"
#include "graphics/Lighting.h"
#include "graphics/RenderCtx.h"
#include "graphics/TextureGroup.h"
#include "graphics/Viewport.h"
#include "course/TerrainLighting.h"
#include "character/SkinRender.h"
#include "platform/gx/GX.h"
#include "tests/character/CharacterFixture.h"
#include "tests/support/DrawProbe.h"
#include "tools/writers/AnimWriter.h"
#include "tools/writers/SkinWriter.h"
#include "tools/writers/TerrainWriter.h"

namespace {

constexpr int kSize = 128;
alignas(32) uint8_t gFifo[256 * 1024];

using Image = std::vector<uint32_t>;

class CharacterDraw : public CharacterTest {
protected:
    void SetUp() override {
        CharacterTest::SetUp();
        static bool gx = (GXInit(gFifo, sizeof gFifo), true);
        (void)gx;
        GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
        DS_vInitModule();
        PR_vInitModule();
        RC_vInitModule();
        LI_vInitModule();
        LF_vInitModule();
        HW_GC_AllocRenderBuffer(1);
        savedTuning_ = gCameraTuningVars;
        gCameraTuningVars = &tuning_;
        savedShot_ = *GetGamePlayerCoreShotInfo(0);
        cam = CA_spCreateCamera();
        fb = FB_spCreateFrameBuffer();
        vp = VM_spCreateViewport();
        ASSERT_TRUE(cam && fb && vp);
        fb->fWidth = fb->fHeight = float(kSize);
        FB_vUpdateInternalFrameBufferData(fb);
        cam->fFieldOfView = 45.0f * 0.017453292f;
        CA_vUpdateInternalFieldOfViewData(cam);
        ctx = RC_spCreateRenderCtx(cam, fb, vp);
        ASSERT_NE(ctx, nullptr);
    }
    void TearDown() override {
        GetGamePlayer(0)->character = nullptr;
        gsCharacterSelection[0] = {0, nullptr};
        RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = nullptr;
        if (ctx) RC_vReleaseRenderCtx(ctx);
        if (vp) VM_vReleaseViewport(vp);
        if (fb) FB_vReleaseFrameBuffer(fb);
        if (cam) CA_vReleaseCamera(cam);
        HW_GC_FreeRenderBuffer();
        LF_vCloseModule();
        LI_vCloseModule();
        gCameraTuningVars = savedTuning_;
        *GetGamePlayerCoreShotInfo(0) = savedShot_;
        sPinAlpha[0] = sPinAlpha[1] = 1.0f;
        for (ArenaClip& c : clips) Anim_Free(c.bytes);
        clips.clear();
        CharacterTest::TearDown();
    }

    // Player 0's golfer with the writers' club set, woken for drawing, holding club 2.
    TCharacter* Golfer() {
        clubs = std::make_unique<ArenaBytes>(charw::WriteClubs(charw::ClubSet()));
        gpClubs[0] = Character_LoadClubsFromMemory(clubs->p, clubs->size);
        TCharacter* c = Load(charw::WriteCharacter(charw::Golfer(0)), 23);
        if (!c) return nullptr;
        c->playerNumber = 0;
        c->clubSet = gpClubs[0];
        gspCharacter[0] = c;
        gsiNumCharacters = 1;
        gsCharacterSelection[0] = {0, c};
        GetGamePlayer(0)->character = c;
        Character_PrepareForRendering(0, 0);
        Character_SelectClub(c, 2);
        return c;
    }
    // The writers' flag as a skeletal object of the live list, at the origin.
    TCharacter* Flag() {
        TCharacter* f = Load(charw::WriteCharacter(charw::Flag()), 1);
        if (!f) return nullptr;
        f->playerNumber = kSkeletalObjectPlayer;
        gspCharacter[gsiNumCharacters++] = f;
        Character_UpdateAnimation(f, 0.0f, 1);
        Character_CalculateClipPoints(f);
        return f;
    }
    // Poses the golfer by the writers' clip of that name at t seconds.
    void Pose(TCharacter* c, const char* name, float t) {
        for (const auto& [n, clip] : anim::GolferClips()) {
            if (n != name) continue;
            const Bytes b = anim::WriteClip(clip);
            ArenaClip k;
            k.bytes = static_cast<char*>(Anim_Alloc(uint32_t(b.size())));
            std::memcpy(k.bytes, b.data(), b.size());
            int32_t used = 0;
            TSkeletonAnimation* ska = SKA_LoadFromMem(k.bytes, uint32_t(b.size()), &used, 32);
            clips.push_back(k);
            ASSERT_NE(ska, nullptr) << name;
            Character_LoadSKA(c, ska, 1, 0.0f);
            Character_UpdateAnimation(c, t, 1);
            Character_CalculateClipPoints(c);
            return;
        }
        FAIL() << "no clip " << name;
    }
    void Look(const float eye[3], const float at[3]) {
        float e[4] = {eye[0], eye[1], eye[2], 1}, a[4] = {at[0], at[1], at[2], 1};
        Camera_SetCameraPositionAndTarget(cam, e, a);
        RC_vUpdateRenderCtxScreenMatricesAndInfo(ctx);
        RC_vUpdateRenderCtxTransformationMatrices(ctx);
    }
    // Clears the view to the colour and sets the frame's drawing state.
    void Begin(float r, float g, float b) {
        GXSetNumChans(1);
        GXSetCullMode(GX_CULL_NONE);
        GXSetColorUpdate(GX_TRUE);
        gDisplayStates.uiStateChanges = ~0u & ~DS_CHANGED_SURFACE;
        ClearRenderCtxTo(ctx, r, g, b);
    }
    static Image Read() {
        GXDrawDone();
        Image img(size_t(kSize) * kSize);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) img[size_t(y) * kSize + x] = PeekRgb(x, y);
        return img;
    }
    // One character drawn over the colour with the flags.
    Image DrawOne(TCharacter* c, uint32_t flags, float r = 0.0f, float g = 0.0f, float b = 1.0f) {
        Begin(r, g, b);
        CharacterRender_PreRender(c, 0);
        if (flags & kCharacterRenderShadow) {
            // The shadow pass draws with the matrices its caller has loaded.
            RC_vModelViewForGX(ctx, gDisplayStates.PositionMtx);
            std::memcpy(gDisplayStates.ProjectionMtx, ctx->ProjMtxT, sizeof gDisplayStates.ProjectionMtx);
            gDisplayStates.uiStateChanges |= DS_CHANGED_MATRICES;
            DS_vFlushStateChanges();
        }
        CharacterRender_Render(c, flags);
        return Read();
    }
    static size_t CountNot(const Image& img, uint32_t rgb) {
        return size_t(std::count_if(img.begin(), img.end(), [&](uint32_t p) { return p != rgb; }));
    }

    struct ArenaClip {
        char* bytes = nullptr;
    };
    std::vector<ArenaClip> clips;
    std::unique_ptr<ArenaBytes> clubs;
    CA_SCamera* cam = nullptr;
    FB_SFrameBuffer* fb = nullptr;
    VM_SViewport* vp = nullptr;
    RC_SRenderCtx* ctx = nullptr;
    CameraTuningVars_t tuning_;
    CameraTuningVars_t* savedTuning_ = nullptr;
    CoreShotInfo_t savedShot_;
};

uint32_t Channel(uint32_t rgb, int k) {
    return (rgb >> (16 - 8 * k)) & 0xFF;
}

// A channel of p lies between those of a and b (a few steps of rounding either side).
bool Between(uint32_t p, uint32_t a, uint32_t b) {
    for (int k = 0; k < 3; ++k) {
        const int v = int(Channel(p, k)), lo = int(std::min(Channel(a, k), Channel(b, k))),
                  hi = int(std::max(Channel(a, k), Channel(b, k)));
        if (v < lo - 4 || v > hi + 4) return false;
    }
    return true;
}

TEST_F(CharacterDraw, TheGolferPosedByTwoClipsDrawsTwoPosesAndEachTheSameWayAgain) {
    TCharacter* c = Golfer();
    ASSERT_NE(c, nullptr);
    const float eye[3] = {0.0f, 1.0f, 4.0f}, at[3] = {0.0f, 1.0f, 0.0f};
    Look(eye, at);
    Pose(c, "address", 0.0f);
    const Image address = DrawOne(c, 0);
    Pose(c, "swing", 0.25f);
    const Image top = DrawOne(c, 0);
    Pose(c, "address", 0.0f);
    const Image again = DrawOne(c, 0);
    const uint32_t blue = address[0];
    EXPECT_GT(CountNot(address, blue), 300u) << "the golfer is drawn";
    EXPECT_GT(CountNot(top, blue), 300u);
    EXPECT_TRUE(address == again) << "the same pose draws the same pixels";
    // The swing's top turns the body and lifts the club: many pixels change, in the upper half (arms,
    // shoulders, club) as well as below.
    size_t upper = 0, lower = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const size_t i = size_t(y) * kSize + x;
            if (address[i] != top[i]) (y < kSize / 2 ? upper : lower)++;
        }
    EXPECT_GT(upper, 50u);
    EXPECT_GT(lower, 20u);
}

TEST_F(CharacterDraw, TheShadowPassDrawsOnlyTheShadowPartsInTheShadowColour) {
    TCharacter* c = Golfer();
    ASSERT_NE(c, nullptr);
    Pose(c, "address", 0.0f);
    // From above, so the flat shadow parts on the ground face the camera.
    const float eye[3] = {0.0f, 4.0f, 0.5f}, at[3] = {0.0f, 0.0f, 0.0f};
    Look(eye, at);
    const Image shadow = DrawOne(c, kCharacterRenderShadow);
    const Image body = DrawOne(c, 0);
    const uint32_t blue = shadow[0];
    size_t grey = 0, other = 0;
    for (uint32_t p : shadow) {
        if (p == blue) continue;
        // The frame buffer keeps 6 bits a channel: 128 reads back as 130.
        const bool inColour = Channel(p, 0) == Channel(p, 1) && Channel(p, 1) == Channel(p, 2) &&
                              std::abs(int(Channel(p, 0)) - int(xShadowColor[0])) <= 3;
        (inColour ? grey : other)++;
    }
    EXPECT_GT(grey, 20u) << "the shadow parts are drawn";
    EXPECT_EQ(other, 0u) << "nothing but the shadow parts, all in the shadow colour";
    EXPECT_GT(CountNot(body, blue), grey) << "the normal pass draws the body";
}

TEST_F(CharacterDraw, AFadedPinBlendsItsClothAndPoleWithWhatLiesBehind) {
    TCharacter* f = Flag();
    ASSERT_NE(f, nullptr);
    const float eye[3] = {0.2f, 2.0f, 2.5f}, at[3] = {0.2f, 2.0f, 0.0f};
    Look(eye, at);
    const Image opaque = DrawOne(f, 0);
    sPinAlpha[0] = 0.5f;  // the cloth
    sPinAlpha[1] = 0.5f;  // the pole
    const Image faded = DrawOne(f, 0);
    const uint32_t blue = opaque[0];
    // The cloth hangs at 2.1 yards (rows above the middle), the pole runs below it.
    size_t cloth = 0, clothBlended = 0, pole = 0, poleBlended = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const size_t i = size_t(y) * kSize + x;
            if (opaque[i] == blue) continue;
            const bool blended =
                faded[i] != opaque[i] && faded[i] != blue && Between(faded[i], opaque[i], blue);
            if (y < kSize / 2) {
                ++cloth;
                clothBlended += blended;
            } else {
                ++pole;
                poleBlended += blended;
            }
        }
    ASSERT_GT(cloth, 50u);
    ASSERT_GT(pole, 10u);
    EXPECT_GT(clothBlended * 10, cloth * 9) << "the cloth shows the background through it";
    EXPECT_GT(poleBlended * 10, pole * 9) << "the pole shows the background through it";
}

TEST_F(CharacterDraw, ThePinIsNotDrawnWithinTheHideDistanceAndIsOneStepFarther) {
    TCharacter* f = Flag();
    ASSERT_NE(f, nullptr);
    const float eye[3] = {0.2f, 2.0f, 2.5f}, at[3] = {0.2f, 2.0f, 0.0f};
    Look(eye, at);
    tuning_.m_PinHideDistance = 30.0f;  // hidden within 10 yards
    tuning_.m_PinAlpha1 = 0.6f;
    tuning_.m_PinAlpha2 = 0.6f;
    for (float& v : GameMgr()->GetGameData()->cupLocation) v = 0.0f;
    CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(0);
    shot->club = 25;
    shot->ball.lie = kLieGreen;
    const struct {
        float distance;
        bool drawn;
    } cases[] = {{9.99f, false}, {10.0f, true}};
    for (const auto& k : cases) {
        shot->ball.position[0] = 0.6f * k.distance;
        shot->ball.position[1] = 0.0f;
        shot->ball.position[2] = 0.8f * k.distance;
        CharacterRender_InitPinDisplay(0);
        Begin(0, 0, 1);
        SkeletalObject_ClipTestAll();
        Character_PreRenderAll();
        Character_RenderAll(0);
        const Image img = Read();
        EXPECT_EQ(CountNot(img, img[0]) > 0, k.drawn) << k.distance;
    }
}

TEST_F(CharacterDraw, TheLightingProbeDrawsTheGolferAndChoosesTheIndexOfItsMean) {
    TCharacter* c = Golfer();
    ASSERT_NE(c, nullptr);
    Pose(c, "address", 0.0f);
    CharLighting::Init();
    ASSERT_NE(CharLighting::m_spRenderCtx, nullptr);
    uint8_t index = 0xEE;
    CharLighting::m_spCharacter = c;
    CharLighting::m_spLightingIndex = &index;
    CharLighting::m_sbProcessingChar = 1;
    RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = ctx;
    CharLighting::DrawCharacterIntoAuxBuffer();
    EXPECT_EQ(RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx, ctx) << "the frame's context is given back";
    // The read-back buffer: 4 x 4 tiles of 32-bit texels, alpha and red, then green and blue.
    const uint8_t* b = CharLighting::sGameCubeCharLightingBuffer;
    double sum = 0;
    int lit = 0;
    for (int t = 0; t < (CharLighting::kWidth / 4) * (CharLighting::kHeight / 4); ++t)
        for (int k = 0; k < 16; ++k) {
            const uint8_t* ar = b + t * 64 + 2 * k;
            const uint8_t* gb = b + t * 64 + 32 + 2 * k;
            if (ar[0] == 0) continue;
            ++lit;
            sum += 0.3 * ar[1] + 0.59 * gb[0] + 0.11 * gb[1];
        }
    EXPECT_GT(lit, 100) << "the golfer covers part of the buffer";
    EXPECT_LT(lit, CharLighting::kWidth * CharLighting::kHeight / 2) << "the background stays unlit";
    const int32_t expected =
        CharLighting::DetermineCharacterLightingIndex(float(sum / std::max(lit, 1)), 0, 0);
    CharLighting::ProcessCharacter();
    EXPECT_EQ(index, 0xEE) << "the copy is read a frame later";
    CharLighting::ProcessCharacter();
    EXPECT_EQ(index, expected) << "mean " << sum / std::max(lit, 1);
    EXPECT_EQ(CharLighting::m_sbProcessingChar, 0);
    CharLighting::Close();
    EXPECT_EQ(CharLighting::m_spRenderCtx, nullptr);
}

// A hole's scene lights as the writers put them into its terrain game data (an ambient light and a
// sun in front of the golfer, above), loaded into the current light environment as a hole load does.
void LightTheScene() {
    writers::TgdDesc desc;
    writers::TgdLight ambient, sun;
    ambient.ucType = 1;
    ambient.Colour[0] = ambient.Colour[1] = 0.9f;
    ambient.Colour[2] = 1.0f;
    sun.Colour[0] = 1.3f;
    sun.Colour[1] = 1.25f;
    sun.Colour[2] = 1.1f;
    sun.Direction[1] = 0.6f;
    sun.Direction[2] = 0.8f;
    desc.Lights = {ambient, sun};
    const std::vector<uint8_t> tgd = writers::WriteTgd(desc);
    TGD_LightingData lights;
    std::memcpy(&lights, tgd.data() + 0x110, sizeof lights);
    LF_vSetLightingEnvironment(&lights);
}

// A pixel lit from its texel: every channel a like share of the texel's (the lights are near white),
// neither dark nor brighter than the texel.
bool LitFrom(uint32_t p, const uint8_t texel[3]) {
    float lo = 2.0f, hi = 0.0f;
    for (int k = 0; k < 3; ++k) {
        const float share = float(Channel(p, k)) / float(texel[k]);
        lo = std::min(lo, share);
        hi = std::max(hi, share);
    }
    return lo >= 0.4f && hi <= 1.05f && hi - lo <= 0.15f;
}

TEST_F(CharacterDraw, UnderAHolesSceneLightsTheGolferShowsItsTextureColours) {
    TCharacter* c = Golfer();
    ASSERT_NE(c, nullptr);
    // The golfer's textures as their group, bound to its materials by name.
    ArenaBytes block(skinw::GolferTextures().block);
    TX_STextureGroup* group = TX_spDownloadDirectData(Allocator::currentAlloc, block.p, block.size, nullptr, 0);
    ASSERT_NE(group, nullptr);
    HWDataHeaderT* m = SKN_Model(c->skins[0]);
    for (int32_t i = 0; i < m->numMaterials; ++i) {
        HWDataMaterialT copy = m->materials[i];
        SkinPart_SwapTexture(c->skins[0], &copy, nullptr, nullptr, 0);
        hwsMaterialGetInfo(&copy, &m->bindings[i], group, 1);
    }
    const float eye[3] = {0.0f, 1.0f, 4.0f}, at[3] = {0.0f, 1.0f, 0.0f};
    Look(eye, at);
    Pose(c, "address", 0.0f);
    LightTheScene();
    const Image img = DrawOne(c, 0);
    const struct {
        const char* what;
        int x, y;
        uint8_t texel[3];
    } cases[] = {
        {"the face (skin)", 64, 28, {224, 172, 140}},
        {"the chest (shirt)", 64, 40, {200, 40, 40}},
        {"the belly (shirt)", 64, 48, {200, 40, 40}},
    };
    for (const auto& k : cases) {
        const uint32_t p = img[size_t(k.y) * kSize + size_t(k.x)];
        EXPECT_TRUE(LitFrom(p, k.texel)) << k.what << std::hex << ": " << p;
    }
    for (int32_t i = 0; i < m->numMaterials; ++i) m->bindings[i].texture = nullptr, m->bindings[i].group = nullptr;
    TX_vFreeTextureGroup(group);
}

}  // namespace
