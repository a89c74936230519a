// Waking golfers for drawing (render buffers held only by the golfer shown in single view), sleep, and
// the per-shot set-up: the shot position at the ball and the club and shot type requests.
#include "character/Character.h"
#include "character/Skin.h"
#include "game/GamePlayer.h"
#include "golferstate/GolferState.h"
#include "graphics/Camera.h"
#include "graphics/RenderCtx.h"
#include "graphics/ViewController.h"
#include "tests/character/CharacterFixture.h"

namespace {

bool HasBuffers(const TCharacter* c) { return c->skins[0] && (c->skins[0]->flags & kSkinBuffersAllocated); }

class CharacterFrameTest : public CharacterTest {
protected:
    void TearDown() override {
        for (CharacterSelection_t& s : gsCharacterSelection) s = {0, nullptr};
        GameMgr()->GetGameData()->usingSplitScreen = 0;
        gCharacterUploadedInVRam = -1;
        for (uint8_t& r : gCharacterUploadRequest) r = 0;
        CharacterTest::TearDown();
    }
    // Two in-game golfers in the live list and players 0 and 1's selections: asleep, no render buffers.
    void TwoGolfers() {
        for (int32_t p = 0; p < 2; ++p) {
            TCharacter* c = Load(charw::WriteCharacter(charw::Golfer(p)), 23);
            ASSERT_NE(c, nullptr);
            c->playerNumber = p;
            gspCharacter[gsiNumCharacters++] = c;
            gsCharacterSelection[p] = {p, c};
        }
    }
};

TEST_F(CharacterFrameTest, InSingleViewOnlyThePreparedGolferHoldsRenderBuffers) {
    TwoGolfers();
    TCharacter* a = gsCharacterSelection[0].character;
    TCharacter* b = gsCharacterSelection[1].character;
    EXPECT_NE(a->flags & kCharacterAsleep, 0u);
    EXPECT_FALSE(HasBuffers(a));

    Character_PrepareForRendering(0, 1);
    EXPECT_EQ(a->flags & kCharacterAsleep, 0u);
    EXPECT_TRUE(HasBuffers(a));
    EXPECT_NE(a->skeleton->skinMatrices, nullptr);
    EXPECT_EQ(gCharacterUploadedInVRam, 0);
    EXPECT_EQ(gCharacterUploadRequest[0], 1);

    Character_PrepareForRendering(1, 1);
    EXPECT_TRUE(HasBuffers(b));
    EXPECT_FALSE(HasBuffers(a)) << "the other golfer gives its buffers back";
    EXPECT_EQ(a->skeleton->skinMatrices, nullptr);
    EXPECT_EQ(a->flags & kCharacterFreeBuffers, 0u);

    // Split-screen play (buffers are made at the bake): preparing a golfer frees no other's.
    GameMgr()->GetGameData()->usingSplitScreen = 1;
    Character_PrepareForRendering(0, 1);
    EXPECT_TRUE(HasBuffers(b));
    EXPECT_EQ(a->flags & kCharacterAsleep, 0u);

    // The end of the turn puts the golfer back to sleep; the hole's end frees the buffers.
    a->flags |= 0x20Du;
    Character_Sleep(a);
    EXPECT_EQ(a->flags & 0x24Du, kCharacterAsleep);
    GameMgr()->GetGameData()->usingSplitScreen = 0;
    Character_ExitHole();
    EXPECT_FALSE(HasBuffers(b));

    // Players outside 0-3 are ignored.
    Character_PrepareForRendering(4, 1);
    Character_PrepareForRendering(-1, 1);
    EXPECT_FALSE(HasBuffers(a));
}

TEST_F(CharacterFrameTest, TheShotPositionStandsTheGolferAtTheBallFacingTheAim) {
    TwoGolfers();
    TCharacter* c = gsCharacterSelection[0].character;
    CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(0);
    const CoreShotInfo_t saved = *shot;
    const float ball[4] = {10.0f, 2.0f, 10.0f, 1.0f};
    std::memcpy(shot->ball.position, ball, sizeof ball);
    const float aim[4] = {10.0f, 5.0f, 30.0f, 1.0f};  // straight down +z; the height is ignored
    std::memcpy(shot->target, aim, sizeof aim);
    c->skeleton->chainSettings[2] = 0.5f;  // the stance offset
    c->ballInStance[1] = 1.0f;

    c->flags |= kCharacterSetupForShot | kCharacterSetupIK | kCharacterRefreshFeet;
    Character_SetupForShot(c);
    const float* root = c->skeleton->bones[0].localTrans;
    // side = -(d x up) = (1, 0, 0) for d = (0, 0, 1); 0.27 yards back per unit of ball in stance.
    EXPECT_FLOAT_EQ(root[0], 10.5f);
    EXPECT_FLOAT_EQ(root[1], 2.0f);
    EXPECT_FLOAT_EQ(root[2], 10.0f - 0.27f);
    EXPECT_EQ(c->flags & 0x1020Cu, 0u) << "the set-up clears its request bits";

    // A zero aim direction leaves the golfer where it is.
    std::memcpy(shot->target, ball, sizeof ball);
    const float before[3] = {root[0], root[1], root[2]};
    c->ballInStance[1] = 0.0f;
    Character_SetShotPosition(c);
    EXPECT_EQ(std::memcmp(before, root, sizeof before), 0);
    *shot = saved;
}

TEST_F(CharacterFrameTest, ANewClubOrShotTypeRequestsASetUpAndAnUnchangedOneNothing) {
    TwoGolfers();
    TCharacter* c = gsCharacterSelection[0].character;
    CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(0);
    const CoreShotInfo_t saved = *shot;
    shot->club = 12;
    shot->shotType = 2;  // chip
    c->animStateWords[2] = 8;  // follow-through
    c->bodyTime.speed = 0.5f;
    c->bodyTime.loops = 7;
    c->flags &= ~0x28Cu;
    Character_InitNewClubAndShotType(0);
    EXPECT_EQ(c->gameClub, 12);
    EXPECT_EQ(c->gameShotType, 2);
    EXPECT_EQ(c->animShotType, 6);
    EXPECT_EQ(c->flags & 0x28Cu, 0x28Cu);
    EXPECT_EQ(c->animStateWords[1], 6);  // fidget
    EXPECT_EQ(c->animStateWords[0] & 1, 1);
    EXPECT_FLOAT_EQ(c->bodyTime.speed, 1.0f);
    EXPECT_EQ(c->bodyTime.loops, 4);

    c->flags &= ~0x28Cu;
    c->animStateWords[1] = 0;
    Character_InitNewClubAndShotType(0);
    EXPECT_EQ(c->flags & 0x28Cu, 0u);
    EXPECT_EQ(c->animStateWords[1], 0);
    *shot = saved;
}

}  // namespace

// The clip test against a real render context: a camera at the origin looking along +z.
class CharacterClipTest : public CharacterFrameTest {
protected:
    void SetUp() override {
        CharacterFrameTest::SetUp();
        cam = CA_spCreateCamera();
        fb = FB_spCreateFrameBuffer();
        vp = VM_spCreateViewport();
        ASSERT_TRUE(cam && fb && vp);
        float eye[3] = {0, 0, 0}, at[3] = {0, 0, 10};
        Camera_SetCameraPositionAndTarget(cam, eye, at);
        ctx = RC_spCreateRenderCtx(cam, fb, vp);
        ASSERT_TRUE(ctx);
        RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = ctx;
        ViewController_SetCurrentViewController(0);
        savedActive = gViewControllers[0].eActivePlayer;
        gViewControllers[0].eActivePlayer = 0;
        TwoGolfers();
    }
    void TearDown() override {
        gViewControllers[0].eActivePlayer = savedActive;
        for (PlayerNumber_t p = 0; p < 2; ++p) GOLFERSTATE_Set(0, p);
        RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = nullptr;
        RC_vReleaseRenderCtx(ctx);
        VM_vReleaseViewport(vp);
        FB_vReleaseFrameBuffer(fb);
        CA_vReleaseCamera(cam);
        CharacterFrameTest::TearDown();
    }
    // The golfer stands `depth` yards in front of the camera with fresh clip points.
    TCharacter* Placed(PlayerNumber_t p, float depth) {
        TCharacter* c = gsCharacterSelection[p].character;
        const float at[4] = {0.0f, -1.0f, depth, 1.0f};
        Character_SetPosition(c, at, 1);
        Character_CalculateClipPoints(c);
        c->clipResult = c->shadowClipResult = 0;
        c->nearestCameraDistance = 1e9f;
        return c;
    }
    CA_SCamera* cam = nullptr;
    FB_SFrameBuffer* fb = nullptr;
    VM_SViewport* vp = nullptr;
    RC_SRenderCtx* ctx = nullptr;
    PlayerNumber_t savedActive = 0;
};

TEST_F(CharacterClipTest, DistancesHalveInSplitScreenAndTheDetailFadesWithDepth) {
    // Draw limit 200 x (1 / fov) = 191 yards, shadow 95 yards; halved in split-screen play.
    struct Case {
        float depth;
        bool split;
        bool drawn, shadowed;
        float fade;
    } cases[] = {{5.0f, false, true, true, 1.0f},
                 {120.0f, false, true, false, 0.0f},
                 {120.0f, true, false, false, 0.0f},
                 {60.0f, true, true, false, 0.0f}};
    for (const Case& k : cases) {
        GameMgr()->GetGameData()->usingSplitScreen = k.split ? 1 : 0;
        TCharacter* c = Placed(0, k.depth);
        Character_ClipTest(c, 0);
        EXPECT_EQ(c->clipResult != 2, k.drawn) << k.depth << " split " << k.split;
        EXPECT_EQ(c->shadowClipResult != 2, k.shadowed) << k.depth << " split " << k.split;
        EXPECT_FLOAT_EQ(c->detailFade, k.fade) << k.depth;
        EXPECT_LT(c->nearestCameraDistance, k.depth + 1.0f);
    }
}

TEST_F(CharacterClipTest, AnotherPlayersGolferIsSeenOnlyInACutScene) {
    TCharacter* other = Placed(1, 5.0f);
    Character_ClipTest(other, 1);
    EXPECT_EQ(other->clipResult, 2);
    EXPECT_EQ(other->shadowClipResult, 2);
    GOLFERSTATE_Set(GSTATE_CUT_SCENE_NIS, 1);
    other = Placed(1, 5.0f);
    Character_ClipTest(other, 1);
    EXPECT_NE(other->clipResult, 2);
    // A skeletal object is tested in every view.
    other = Placed(1, 5.0f);
    GOLFERSTATE_Set(0, 1);
    Character_ClipTest(other, kSkeletalObjectPlayer);
    EXPECT_NE(other->clipResult, 2);
}
