// The golfer against the world and over time: the IK address pose of the shot set-up, the ground under
// the foot points, standing on the ground, bending a leg to a raised ground, and the per-frame update's
// early exits, ball-in-stance blend, eye weights, voice tag, hunch-over and bone turns.
#include <cmath>
#include <cstring>

#include "frontend/FE_Options.h"
#include "anim/CharacterState.h"
#include "anim/SKALib.h"
#include "anim/SkeletonIK.h"
#include "character/CharacterMotion.h"
#include "core/Quat.h"
#include "game/GameFlowNeighbours.h"
#include "game/GamePlayer.h"
#include "createplayer/CrAPInfo.h"
#include "tests/character/CharacterFixture.h"
#include "tests/support/ProfileSetup.h"
#include "tests/support/TerrainFixture.h"
#include "tools/writers/AnimLibraryWriter.h"
#include "tools/writers/TerrainWriter.h"

namespace {

Bytes ClipNamed(const std::string& name) {
    for (auto [n, image] : animlib::GolferClipImages())
        if (n == name) return image;
    return {};
}

class CharacterMotionTest : public CharacterTest {
protected:
    void SetUp() override {
        CharacterTest::SetUp();
        SKALIB_InitModuleTables();
        gsIKEnabled = 1;
        shot = GetGamePlayerCoreShotInfo(0);
        saved = *shot;
    }
    void TearDown() override {
        for (TCharacter* c : golfers) Character_Free(c, 0);
        for (TSKALibrary* l : libs) SKALIB_Free(l);
        *shot = saved;
        if (terrain) terrain_fixture::Release();
        terrain_fixture::ClearMaterials();
        CharacterTest::TearDown();
    }
    // A golfer of player 0 with a library whose swing situation lists `clip`.
    TCharacter* Golfer(const char* clip) {
        TCharacter* c = Load(charw::WriteCharacter(charw::Golfer(0)), 23);
        if (!c) return nullptr;
        golfers.push_back(c);
        c->playerNumber = 0;
        animlib::Library lib;
        lib.lists = {{-1, 0, 0, 0, {"idle"}}, {0, 0, 0, 0, {clip}}};
        for (const std::string& n : {std::string("idle"), std::string(clip)}) lib.embedded[n] = ClipNamed(n);
        const Bytes image = animlib::WriteSAL(lib);
        auto* block = static_cast<char*>(Anim_Alloc(uint32_t(image.size())));
        std::memcpy(block, image.data(), image.size());
        TSKALibrary* l = SKALIB_LoadSALFromMem(block, nullptr, uint32_t(image.size()));
        if (!l) {
            Anim_Free(block);
            return nullptr;
        }
        libs.push_back(l);
        c->animLibrary = l;
        c->club = 0;
        c->animShotType = 0;
        c->tapIn = 0;
        return c;
    }
    void BallAt(float x, float y, float z) {
        const float ball[4] = {x, y, z, 1.0f};
        std::memcpy(shot->ball.position, ball, sizeof ball);
        const float aim[4] = {x, y, z + 20.0f, 1.0f};
        std::memcpy(shot->target, aim, sizeof aim);
    }
    // A 20 x 20 yard ground around the origin with heights at x = -10, 0, 10 (the same along z).
    void Ground(float left, float middle, float right, uint8_t material = 0) {
        std::vector<float> h;
        for (int row = 0; row < 3; ++row)
            for (float v : {left, middle, right}) h.push_back(v);
        terrain = terrain_fixture::Install(
            writers::WriteTgd(writers::MakeTgdGrid(2, 2, -10, -10, 10, h, {material, material, material, material})));
    }
    std::vector<TCharacter*> golfers;
    std::vector<TSKALibrary*> libs;
    std::vector<TGD_MaterialInfo> materials;
    CoreShotInfo_t* shot = nullptr;
    CoreShotInfo_t saved{};
    TGD_TerrainInfo* terrain = nullptr;
};

// ---- the shot set-up's address pose

TEST_F(CharacterMotionTest, TheSetUpPosesTheGolferFromTheSwingClipAndSolvesTheIK) {
    TCharacter* c = Golfer("swing");
    ASSERT_NE(c, nullptr);
    TIKSkeletonS* ik = c->skeleton->ik;
    ASSERT_NE(ik, nullptr);
    BallAt(0.0f, 0.0f, 0.0f);
    c->animStateWords[2] = kCharAnimState_Fidget;
    c->fidgetBytes[1] = 0;
    c->flags |= kCharacterSetupForShot | kCharacterSetupIK | kCharacterRefreshFeet;
    Character_SetupForShot(c);
    ASSERT_NE(ik->addressClip, nullptr);
    EXPECT_STREQ(ik->addressClip->name, "swing");
    EXPECT_EQ(ik->shotType, c->animShotType);
    EXPECT_EQ(ik->clubSlot, c->club);
    EXPECT_EQ(ik->ikWeight, 1.0f) << "a fidgeting golfer takes the IK at once";
    EXPECT_EQ(ik->fadeTimer, 0.0f);
    EXPECT_EQ(c->currentClips[0], nullptr);
    EXPECT_NE(ik->ikBones[0] | ik->ikBones[1], 0u) << "the main chain was solved";
    // Both poses were sampled at the swing's start (time 0): the same address pose.
    const int32_t hips = SKEL_BoneIndex(c->skeleton, IG_Hips);
    ASSERT_GE(hips, 0);
    EXPECT_TRUE(Bit_Test(ik->refPose.rotWritten, hips));
    EXPECT_EQ(std::memcmp(ik->refPose.bones[hips].rot, ik->bindPose.bones[hips].rot, 16), 0);
    // The golfer stepped by the club's offsets along its own axes (driver: 0.058 sideways, 0.025 forward).
    const float(*m)[4] = c->skeleton->matrices[0];
    for (int k : {0, 2})
        EXPECT_NEAR(c->skeleton->bones[0].localTrans[k], -0.058f * m[0][k] - 0.025f * m[2][k], 1e-4f) << k;

    // Sampled again (the record forgot its clip), the late address takes the swing's end.
    const TSkeletonAnimation* first = ik->addressClip;
    c->flags |= kCharacterSetupForShot | kCharacterSetupIK | kCharacterLateAddress;
    ik->addressClip = nullptr;
    c->animStateWords[2] = kCharAnimState_PreHit;
    Character_SetupForShot(c);
    EXPECT_EQ(ik->addressClip, first);
    EXPECT_NE(std::memcmp(ik->refPose.bones[hips].rot, ik->bindPose.bones[hips].rot, 16), 0)
        << "the finish pose differs from the start";
    EXPECT_EQ(ik->ikWeight, 0.0f) << "a golfer about to hit fades the IK in later";
    EXPECT_EQ(c->flags & 0x1020Cu, 0u);

    // A clip released by the library is forgotten by the IK record.
    c->ReleaseReferencesTo(first);
    EXPECT_EQ(ik->addressClip, nullptr);
}

TEST_F(CharacterMotionTest, WithoutASwingClipTheGolferSwingsWithoutIK) {
    TCharacter* c = Golfer("address");
    ASSERT_NE(c, nullptr);
    TIKSkeletonS* ik = c->skeleton->ik;
    ASSERT_NE(ik, nullptr);
    BallAt(0.0f, 0.0f, 0.0f);
    ik->ikWeight = 1.0f;
    ik->fadeTimer = 0.5f;
    Bit_Set(ik->ikBones, 3);
    c->flags |= kCharacterSetupForShot | kCharacterSetupIK;
    Character_SetupForShot(c);
    EXPECT_EQ(ik->addressClip, nullptr);
    EXPECT_EQ(ik->ikWeight, 0.0f);
    EXPECT_EQ(ik->fadeTimer, 0.0f);
    for (uint32_t w : ik->ikBones) EXPECT_EQ(w, 0u);

    // Without the IK request only the transition is stopped.
    ik->fadeTimer = 0.5f;
    c->flags |= kCharacterSetupForShot;
    Character_SetupForShot(c);
    EXPECT_EQ(ik->fadeTimer, 0.0f);
}

// ---- the ground

TEST_F(CharacterMotionTest, TheGroundUnderAFootFollowsTheCoveringRules) {
    const float up[4] = {0, 1, 0, 0}, sup[4] = {0.6f, 0.8f, 0, 0}, cov[4] = {0, 0.8f, 0.6f, 0};
    constexpr float kNone = -65536.125f, kLow = -70000.0f;
    struct Case {
        const char* what;
        float y, supH;
        uint32_t supClass;
        float covH;
        uint32_t covClass;
        int32_t tee;
        float want;
        const float* normal;
    } cases[] = {
        {"supporting only", 0.0f, 1.0f, 2, kLow, 0, 0, 1.0f, sup},
        {"covering only", 0.0f, kLow, 0, 2.0f, 2, 0, 2.0f, cov},
        {"nothing", 0.0f, kLow, 0, kLow, 0, 0, kNone, up},
        {"water under a covering surface", 0.0f, 0.0f, 7, 5.0f, 2, 0, 5.0f, cov},
        {"out of bounds under it", 0.0f, 0.0f, 19, 5.0f, 2, 0, 5.0f, cov},
        {"a covering within 0.05", 0.0f, 2.0f, 2, 2.04f, 2, 0, 2.04f, cov},
        {"a covering below the foot's reach", 3.0f, 0.0f, 2, 3.5f, 2, 0, 3.5f, cov},
        {"a high covering over grass", 0.0f, 0.0f, 2, 5.0f, 2, 0, 0.0f, sup},
        {"a raised teebox with tee setting 3", 0.0f, 0.0f, 2, 2.5f, 1, 3, 2.5f, cov},
        {"a raised teebox with another tee", 0.0f, 0.0f, 2, 2.5f, 1, 2, 0.0f, sup},
        {"a teebox too high above", 0.0f, 0.0f, 2, 3.5f, 1, 3, 0.0f, sup},
        {"the cup", 0.0f, 1.0f, 12, kLow, 0, 0, kNone, up},
        {"the cup bevel under a covering", 0.0f, 0.0f, 2, 0.01f, 18, 0, kNone, up},
    };
    for (const Case& k : cases) {
        float n[4] = {9, 9, 9, 9};
        EXPECT_EQ(Character_FeetGroundChoice(k.y, k.supH, k.supClass, sup, k.covH, k.covClass, cov, k.tee, n), k.want)
            << k.what;
        EXPECT_EQ(std::memcmp(n, k.normal, sizeof n), 0) << k.what;
    }
}

TEST_F(CharacterMotionTest, TheFeetRuleReadsTheTeeChosenForTheGame) {
    // The options' tee rows store the chosen tee for every player; the feet's teebox rule reads it.
    const int32_t kept[4] = {gg.teeColour[0], gg.teeColour[1], gg.teeColour[2], gg.teeColour[3]};
    GM_vSetTee(3);
    EXPECT_EQ(Character_CurrentTeeSetting(), 3);
    GM_vSetTee(0);
    EXPECT_EQ(Character_CurrentTeeSetting(), 2) << "row 0 is tee 2";
    for (int p = 0; p < 4; ++p) gg.teeColour[p] = kept[p];
}

TEST_F(CharacterMotionTest, AGolferStandsOnTheLowestFootAndTakesTheMeanNormal) {
    terrain_fixture::SetMaterials(materials, {{2, 1, 0.5f}, {12, 1, 0.5f}});
    Ground(0.0f, 0.5f, 1.0f);  // rising along x: 1 in 20
    TCharacter* c = Golfer("swing");
    ASSERT_NE(c, nullptr);
    const float at[4] = {0.0f, 3.0f, 0.0f, 1.0f};
    Character_SetPosition(c, at, 1);
    const float* root = c->skeleton->bones[0].localTrans;
    float lowest = 1e9f;
    for (int i = 0; i < 4; ++i) {
        lowest = std::min(lowest, c->testHeights[i]);
        EXPECT_NEAR(c->testHeights[i], 0.5f + 0.05f * c->testPoints[i][0], 1e-4f) << "the slope under point " << i;
    }
    EXPECT_EQ(root[1], lowest);
    EXPECT_LT(c->feetGroundNormal[0], 0.0f) << "the ground rises toward +x";
    EXPECT_GT(c->feetGroundNormal[1], 0.99f);
    EXPECT_NEAR(c->feetGroundNormal[0] * c->feetGroundNormal[0] + c->feetGroundNormal[1] * c->feetGroundNormal[1] +
                    c->feetGroundNormal[2] * c->feetGroundNormal[2],
                1.0f, 1e-5f);

    // Over the cup's material nothing is ground: the heights stay and the normals stand up.
    terrain_fixture::SetMaterials(materials, {{12, 1, 0.5f}});
    const float heights[4] = {c->testHeights[0], c->testHeights[1], c->testHeights[2], c->testHeights[3]};
    Character_UpdateFeetTerrainInfo(c, 1);
    EXPECT_EQ(std::memcmp(heights, c->testHeights, sizeof heights), 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(c->testPoints[5 + i][1], 1.0f);
}

TEST_F(CharacterMotionTest, ALegBendsOnlyForGroundAboveTheHeel) {
    TCharacter* c = Golfer("swing");
    ASSERT_NE(c, nullptr);
    TSkeleton* s = c->skeleton;
    const int32_t knee = SKEL_BoneIndex(s, IG_RKnee), foot = SKEL_BoneIndex(s, IG_RFoot);
    const int32_t leg = SKEL_BoneIndex(s, IG_RLeg);
    ASSERT_GE(knee, 0);
    ASSERT_GE(foot, 0);
    // A bent knee gives the solve its axis.
    Quat_BuildFromRoll(0.4f, s->bones[knee].localRot);
    uint32_t all[kMaskWords];
    std::memset(all, 0xFF, sizeof all);
    SKEL_TransformBones(s, all, nullptr, 0);
    Character_UpdateTestPoints(c);
    const float up[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    for (int i = 0; i < 4; ++i) std::memcpy(c->testPoints[5 + i], up, sizeof up);
    float kneeRot[4], legRot[4];
    std::memcpy(kneeRot, s->bones[knee].localRot, 16);
    std::memcpy(legRot, s->bones[leg].localRot, 16);
    const float footY = s->world[foot].pos[1];

    struct Case {
        const char* what;
        float heelAbove;  // ground height less the heel point's height
        bool moves;
    } cases[] = {{"the ground 0.01375 below the heel", -0.01375f, false},
                 {"the ground far below", -0.5f, false},
                 {"a ground more than a yard above the heel", 1.2f, false}};
    for (const Case& k : cases) {
        c->testHeights[2] = c->testPoints[2][1] + k.heelAbove;
        c->testHeights[0] = c->testPoints[0][1] - 1.0f;
        Character_IKCharacterToGround(c, 1, 0);
        EXPECT_EQ(std::memcmp(kneeRot, s->bones[knee].localRot, 16), 0) << k.what;
        EXPECT_EQ(std::memcmp(legRot, s->bones[leg].localRot, 16), 0) << k.what;
    }
    // Ground 0.1 above the heel lifts the foot by 0.1 less the margin.
    c->testHeights[2] = c->testPoints[2][1] + 0.1f;
    Character_IKCharacterToGround(c, 1, 0);
    EXPECT_NEAR(s->world[foot].pos[1] - footY, 0.1f - 0.01375f, 0.01f);
    EXPECT_NE(std::memcmp(kneeRot, s->bones[knee].localRot, 16), 0) << "the knee opened";
}

// ---- the per-frame update

TEST_F(CharacterMotionTest, TheCreatedGolfersMidsectionSliderSetsTheBellyAndTheFaceCanBeStopped) {
    ResetProfile(0);
    CrAPInfo_t* crap = GetUserInfo(0)->GetCrAPInfo();
    ASSERT_NE(crap, nullptr);
    TCharacter* c = Golfer("swing");
    ASSERT_NE(c, nullptr);
    c->nearestCameraDistance = 5.0f;
    for (int8_t slider : {80, 20, -40}) {
        crap->sliders[kCrAPBellySlider] = slider;
        Character_UpdateAnimation(c, 0.1f, 1);
        EXPECT_FLOAT_EQ(c->skeleton->chainSettings[2], float(slider) / 200.0f) << int(slider);
    }
    // Player numbers outside 0-3 (but -1, the current profile) have no belly.
    c->playerNumber = 5;
    Character_UpdateAnimation(c, 0.1f, 1);
    EXPECT_EQ(c->skeleton->chainSettings[2], 0.0f);
    c->playerNumber = 0;

    // With the no-face-animation byte set the face clock stands still (its start delay does not run down).
    c->faceTime.flags |= kSKATimeDelay;
    c->faceTime.delay = 1.0f;
    gg.noFaceAnimation = 1;
    Character_UpdateAnimation(c, 0.1f, 1);
    EXPECT_EQ(c->faceTime.delay, 1.0f);
    gg.noFaceAnimation = 0;
    Character_UpdateAnimation(c, 0.1f, 1);
    EXPECT_LT(c->faceTime.delay, 1.0f);
    crap->sliders[kCrAPBellySlider] = 50;
}

// A golfer set up on its very first update (nothing has taken the belly measure from the profile yet)
// stands that measure beside the ball, as later set-ups do, not on the ball.
TEST_F(CharacterMotionTest, AGolferSetUpOnItsFirstUpdateStandsBesideTheBall) {
    ResetProfile(0);
    GetUserInfo(0)->GetCrAPInfo()->sliders[kCrAPBellySlider] = 50;
    TCharacter* c = Golfer("swing");
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->skeleton->chainSettings[2], 0.0f) << "a loaded golfer has no belly measure yet";
    BallAt(0.0f, 0.0f, 0.0f);  // aimed along +z: the golfer stands along +x
    c->ballInStance[1] = 0.0f;
    c->flags |= kCharacterSetupForShot;
    Character_UpdateAnimation(c, 0.1f, 1);
    EXPECT_NEAR(c->skeleton->bones[0].localTrans[0], 0.25f, 1e-5f);
    EXPECT_NEAR(c->skeleton->bones[0].localTrans[2], 0.0f, 1e-5f);
}

TEST_F(CharacterMotionTest, APausedHiddenOrFarCharacterKeepsItsLastPose) {
    TCharacter* c = Golfer("swing");
    ASSERT_NE(c, nullptr);
    c->nearestCameraDistance = 5.0f;
    c->preRendered = 1;
    c->bodyTime.flags |= kSKATimePaused;
    Character_UpdateAnimation(c, 0.1f, 1);
    EXPECT_EQ(c->preRendered, 0);
    EXPECT_EQ(c->nearestCameraDistance, 5.0f) << "the update ended before the frame's reset";

    c->bodyTime.flags &= ~kSKATimePaused;
    c->flags |= kCharacterFlagHidden;
    Character_UpdateAnimation(c, 0.1f, 1);
    EXPECT_EQ(c->nearestCameraDistance, 5.0f);

    c->flags &= ~kCharacterFlagHidden;
    c->bodyTime.flags |= kSKATimePaused2;
    Character_UpdateAnimation(c, 0.1f, 1);
    EXPECT_EQ(c->nearestCameraDistance, kCharacterFar);
    EXPECT_NE(c->bodyTime.flags & kSKATimePaused, 0u) << "a pause request takes effect after this pose";
    Character_UpdateAnimation(nullptr, 0.1f, 1);
}

TEST_F(CharacterMotionTest, TheBallInStanceBlendsOverAThirdOfASecondAndSetsTheGolferUp) {
    TCharacter* c = Golfer("swing");
    ASSERT_NE(c, nullptr);
    BallAt(0.0f, 0.0f, 0.0f);
    Character_SetNewBallInStance(c, 0.0f, 0);
    Character_SetNewBallInStance(c, 0.6f, 1);
    c->animValue = 1.0f;
    Character_UpdateAnimation(c, 0.1f, 1);
    EXPECT_NEAR(c->ballInStance[1], 0.2f, 1e-6f);
    EXPECT_NEAR(c->ballInStance[3], 0.1f, 1e-6f);
    EXPECT_FLOAT_EQ(c->animValue, 0.9f);
    EXPECT_EQ(c->flags & kCharacterSetupForShot, 0u) << "the set-up ran in the same frame";
    c->ballInStance[3] = 0.3f;
    Character_UpdateAnimation(c, 0.1f, 1);
    EXPECT_EQ(c->ballInStance[1], 0.6f);
    EXPECT_EQ(Character_GetAnimationState(c), c->animStateWords[2]);
    EXPECT_EQ(Character_GetAnimationState(nullptr), 0);
}

// The remove-ball toss: tag 4 puts the ball in the hand, the later tag 3 throws it with the distance the
// hand moved in the last frame; a hand that did not move throws at speed 0 in no direction. The golfer
// counts as holding the ball from the hold to the throw.
TEST_F(CharacterMotionTest, TheRemoveBallTossThrowsWithTheHandsSpeedAndAStillHandThrowsNothing) {
    TCharacter* c = Golfer("swing");
    ASSERT_NE(c, nullptr);
    Character_UpdateAnimation(c, 0.0f, 1);
    const float savedFrame = gg.frameTime, savedFps = gg.framesPerSec;
    gg.frameTime = 0.02f;
    gg.framesPerSec = 50.0f;
    GamePlayer* gp = GetGamePlayer(0);
    struct Case {
        float moved;  // yards the hand moved along x in the last frame
    } cases[] = {{0.01f}, {0.0f}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.moved);
        c->animStateWords[2] = kCharAnimState_RemoveBall;
        c->bodyTime.current = 1.0f;
        c->tags[4] = TCharacterTag{1, 0.5f, {0, 0}};
        c->tags[3] = TCharacterTag{0, kCharacterFar, {0, 0}};
        BallAt(0.0f, 0.0f, 0.0f);
        c->tags[4].time = 1.5f;
        Character_UpdateBallAnimation(c);
        EXPECT_EQ(c->removeBallHeld, 0) << "still in the cup";
        c->tags[4].time = 0.5f;
        Character_UpdateBallAnimation(c);  // held: the ball is in the hand
        EXPECT_EQ(c->removeBallHeld, 1);
        float hand[4];
        std::memcpy(hand, shot->ball.position, sizeof hand);
        EXPECT_EQ(c->tags[4].active, 1u) << "held until the toss";
        shot->ball.position[0] = hand[0] - k.moved;
        c->tags[3] = TCharacterTag{1, 0.75f, {0, 0}};
        gp->tossBall = PhysicsBall_t{};
        gp->tossBall.flags = kBallHeld;
        Character_UpdateBallAnimation(c);
        EXPECT_EQ(c->tags[4].active, 0u);
        EXPECT_EQ(c->removeBallHeld, 0) << "thrown";
        EXPECT_EQ(gp->tossBall.flags & (kBallHeld | 0x80u), 0x80u);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(gp->tossBall.launchPoint[i], hand[i]);
        // The thrown ball took one frame of flight, which moves it by no more than a trace across.
        const float speed = k.moved / 1760.0f * 50.0f * 60.0f * 60.0f * 0.5f;
        for (float v : gp->tossBall.velocity) EXPECT_TRUE(std::isfinite(v));
        EXPECT_NEAR(gp->tossBall.velocity[0], speed * 0.48888889f, speed * 0.48888889f * 0.05f);
        EXPECT_NEAR(gp->tossBall.velocity[2], 0.0f, 1e-5f);
        if (k.moved == 0.0f) {
            EXPECT_NEAR(gp->tossBall.velocity[0], 0.0f, 1e-5f);
        }
        for (int i = 0; i < 3; ++i) EXPECT_EQ(shot->ball.position[i], gp->tossBall.position[i]);
    }
    gp->tossBall = PhysicsBall_t{};
    gg.frameTime = savedFrame;
    gg.framesPerSec = savedFps;
}

int gVoiceCalls = 0;
void OnVoice(uint32_t tag, void* user) {
    EXPECT_EQ(tag, 21u);
    EXPECT_EQ(user, &gVoiceCalls);
    ++gVoiceCalls;
}

TEST_F(CharacterMotionTest, TheVoiceTagIsReportedOnce) {
    TCharacter* c = Golfer("swing");
    ASSERT_NE(c, nullptr);
    gVoiceCalls = 0;
    c->SetTalkyCallback(&OnVoice, &gVoiceCalls);
    c->tags[21] = {1, 0.0f, {0, 0}};
    Character_UpdateAnimation(c, 0.1f, 1);
    Character_UpdateAnimation(c, 0.1f, 1);
    EXPECT_EQ(gVoiceCalls, 1);
    EXPECT_EQ(c->tags[21].active, 2u);
}

TEST_F(CharacterMotionTest, EyesTurnToTheCameraBetweenTheirTags) {
    TCharacter* c = Golfer("swing");
    ASSERT_NE(c, nullptr);
    struct Case {
        bool on, off;
        float now;
        uint8_t flag;
        float weight;
    } cases[] = {
        {true, false, 1.1f, 1, 0.5f},  {true, false, 1.5f, 1, 1.0f},  {true, false, 0.5f, 0, 0.0f},
        {true, true, 2.05f, 1, 0.75f}, {true, true, 2.3f, 0, 0.0f},   {false, false, 1.5f, 0, 0.0f},
    };
    for (const Case& k : cases) {
        c->eyeTargetOn = 0;
        c->eyeTargetBlend = 0.0f;
        c->tags[18] = {k.on ? 1u : 0u, 1.0f, {0, 0}};
        c->tags[19] = {k.off ? 1u : 0u, 2.0f, {0, 0}};
        c->bodyTime.current = k.now;
        Character_UpdatePointEyesAtCamera(c);
        EXPECT_EQ(c->eyeTargetOn, k.flag) << k.now;
        EXPECT_NEAR(c->eyeTargetBlend, k.weight, 1e-5f) << k.now;
    }
}

TEST_F(CharacterMotionTest, SmallCorrectionsOfThePose) {
    TCharacter* c = Golfer("swing");
    ASSERT_NE(c, nullptr);
    TSkeleton* s = c->skeleton;
    // Hunch-over: 1.5 a second toward its target, landing on it.
    const float savedFrame = gg.frameTime;
    gg.frameTime = 0.1f;
    struct Hunch {
        float amount, target, want;
    } hunches[] = {{0.0f, 1.0f, 0.15f}, {0.9f, 1.0f, 1.0f}, {0.5f, -1.0f, 0.35f}, {0.2f, 0.2f, 0.2f}};
    for (const Hunch& h : hunches) {
        s->hunchAmount = h.amount;
        s->hunchTarget = h.target;
        Character_UpdateHunchOverAnimation(c);
        EXPECT_FLOAT_EQ(s->hunchAmount, h.want);
    }
    gg.frameTime = savedFrame;
    // A turn about two coincident bones, or a missing bone, leaves the pose alone.
    const int32_t arm = SKEL_BoneIndex(s, IG_RArm), hand = SKEL_BoneIndex(s, IG_RHand);
    float before[4];
    std::memcpy(before, s->bones[arm].localRot, 16);
    std::memcpy(s->world[hand].pos, s->world[arm].pos, 16);
    Character_RotateAbout2BoneAxis(c, 0.5f, arm, hand);
    Character_RotateAbout2BoneAxis(c, 0.5f, -1, hand);
    EXPECT_EQ(std::memcmp(before, s->bones[arm].localRot, 16), 0);
    // Bone lengths: the translations a state wrote or forced, scaled once, the forced set cleared.
    TSkeletonState st;
    st.Init();
    Bit_Set(st.transWritten, 3);
    Bit_Set(st.forcedTrans, 4);
    s->boneLengthScale[3] = s->boneLengthScale[4] = s->boneLengthScale[5] = 2.0f;
    const float t3 = s->bones[3].localTrans[1], t4 = s->bones[4].localTrans[1], t5 = s->bones[5].localTrans[1];
    Character_ApplyMergedBoneScaleLengthModifiersFromSKA(s, &st, nullptr);
    EXPECT_EQ(s->bones[3].localTrans[1], 2.0f * t3);
    EXPECT_EQ(s->bones[4].localTrans[1], 2.0f * t4);
    EXPECT_EQ(s->bones[5].localTrans[1], t5);
    EXPECT_EQ(st.forcedTrans[0], 0u);
}

}  // namespace
