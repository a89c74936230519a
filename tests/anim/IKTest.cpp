/*
 * Exercises the inverse kinematics that bend a golfer's skeleton so the club head meets the ball
 * and the left hand meets a target. The tests load the golfer with a table of chains, set a chain
 * up from the current pose, then call one stage of the solve on it: hip shift, hip height, fade,
 * swing weight, arm solve or the whole set-up. Chain 0 runs from the hips to the club head and
 * chain 1 is the left arm. The solver reads the globals gsIKEnabled, gpCharacter and gg.frameTime,
 * so these are put back after use.
 */
#include <cstring>

#include "core/GLOBALS.h"
#include "tests/anim/AnimFixture.h"
#include "tests/support/DiagCapture.h"

namespace {

class IKTest : public ::testing::Test {
protected:
    void SetUp() override {
        AnimSetUpOnce();
        gsIKEnabled = 1;
    }
    void TearDown() override {
        // The whole set-up leaves gpCharacter pointing at a character local to the test body,
        // which has gone by now, so it is cleared before the next test.
        gsIKEnabled = 0;
        gpCharacter = nullptr;
    }
};

TEST_F(IKTest, HipPositionExamples) {
    TSkeleton* s = LoadGolfer(0, &gsIKInit);
    ASSERT_NE(s, nullptr);
    TIKChainS* main = &s->ik->chains[0];
    ASSERT_EQ(main->numLinks, 10);
    struct Case {
        // The ball's height above the club head, and the hip result expected for it: 0.05 gives 0,
        // 0.15 gives -0.05625 and 1.0 gives -0.4875.
        float above, h;
    } cases[] = {{0.05f, 0.0f}, {0.15f, -0.15f * -0.05f / -0.1f * 0.75f}, {1.0f, -0.65f * 0.75f}};
    for (const Case& c : cases) {
        // Each case starts from a freshly set-up chain, because the ball is placed relative to the
        // end effector and an earlier adjustment may have moved the chain.
        SKEL_InitIKChain(s, main);
        float ball[4] = {0, main->endEffector[1] + c.above, 0, 1};
        EXPECT_NEAR(SKEL_AdjustHipPosition(s, main, ball, 0), c.h, 1e-6f) << c.above;
    }
    // With no horizontal direction from the hips to the club head the hips stay.
    SKEL_InitIKChain(s, main);
    // With x and z equal to those of the first link, the club head is straight above or below the
    // hips and the horizontal difference has zero length.
    main->endEffector[0] = main->links[0].offset[0];
    main->endEffector[2] = main->links[0].offset[2];
    const float x = main->links[0].offset[0], rootX = s->bones[0].localTrans[0];
    float ball[4] = {0, main->endEffector[1] + 1.0f, 0, 1};
    DiagCapture diag;
    SKEL_AdjustHipPosition(s, main, ball, 0);
    EXPECT_TRUE(diag.contains("no horizontal direction"));
    EXPECT_EQ(main->links[0].offset[0], x);
    EXPECT_EQ(s->bones[0].localTrans[0], rootX);
    SKEL_Free(s);
}

TEST_F(IKTest, HipAltitudeStaysInsideItsLimits) {
    TSkeleton* s = LoadGolfer(0, &gsIKInit);
    ASSERT_NE(s, nullptr);
    TIKSkeletonS* ik = s->ik;
    TIKChainS* main = &ik->chains[0];
    SKEL_InitIKChain(s, main);
    ik->hipUpLimit = 0.025f;
    ik->hipDownLimit = 0.15f;
    ik->hipGain = 0.5f;
    for (float dir : {1.0f, -1.0f}) {
        ik->targetHipOffset[1] = 0.0f;
        for (int i = 0; i < 50; ++i) {
            // The target is set again from the current end effector, so the pull stays at 10 units
            // in every pass and the offset has to run into its limit. The limits differ, 0.025 up
            // and 0.15 down, so a swapped pair would show.
            float target[4] = {0, main->endEffector[1] + dir * 10.0f, 0, 1};
            SKEL_AdjustHipAltitude(s, main, target);
            EXPECT_LE(ik->targetHipOffset[1], 0.025f);
            EXPECT_GE(ik->targetHipOffset[1], -0.15f);
        }
        EXPECT_FLOAT_EQ(ik->targetHipOffset[1], dir > 0 ? 0.025f : -0.15f);
    }
    SKEL_Free(s);
}

TEST_F(IKTest, TheFadeTakesTheWeightDownAndScalesTheRotations) {
    TestCharacter ch;
    ch->skeleton = LoadGolfer(0, &gsIKInit);
    ASSERT_NE(ch->skeleton, nullptr);
    TIKSkeletonS* ik = ch->skeleton->ik;
    const int hips = SKEL_BoneIndex(ch->skeleton, IG_Hips);
    ik->ikWeight = 1.0f;
    // A half angle of 0.4 about z. At weight 0.75 it should become 0.3, so the angle is scaled and
    // not the quaternion's components.
    ik->ikRot[hips][2] = std::sin(0.4f);
    ik->ikRot[hips][3] = std::cos(0.4f);
    ik->fadeTimer = 0.5f;
    ik->fadeLength = 0.5f;
    ch->tags[20].active = 1;  // no left-arm solve here
    const float saved = gg.frameTime;
    gg.frameTime = 0.125f;
    SKEL_IKClubHeadToBall(ch.c);
    // One frame takes the timer from 0.5 to 0.375, and 0.375 / 0.5 = 0.75.
    EXPECT_FLOAT_EQ(ik->ikWeight, 0.75f);
    EXPECT_EQ(ik->curRot, ik->fadedRot);
    ExpectQuat(ik->fadedRot[hips], 0, 0, std::sin(0.3f), std::cos(0.3f));
    EXPECT_FLOAT_EQ(ik->hipSwitch, 0.75f);
    for (int i = 0; i < 3; ++i) SKEL_IKClubHeadToBall(ch.c);
    EXPECT_FLOAT_EQ(ik->ikWeight, 0.0f);
    // Once the fade has run out, after four frames of 0.125, the current rotations are the unfaded
    // ones again.
    EXPECT_EQ(ik->curRot, ik->ikRot);
    // A fade of no length ends at once.
    ik->fadeTimer = -0.5f;
    // A negative timer fades towards 1, where the positive one went to 0. The zero length must not
    // reach the weight as a divisor.
    ik->fadeLength = 0.0f;
    SKEL_IKClubHeadToBall(ch.c);
    EXPECT_FLOAT_EQ(ik->ikWeight, 1.0f);
    EXPECT_EQ(ik->fadeTimer, 0.0f);
    gg.frameTime = saved;
}

TEST_F(IKTest, SwingWeightMarks) {
    TestCharacter ch;
    for (int t = 0; t < 3; ++t) ch->tags[t].active = 1;
    ch->tags[0].time = 0.0f;
    ch->tags[1].time = 1.0f;
    ch->tags[2].time = 1.5f;
    ch->bodyTime.end = 2.0f;
    struct Case {
        // The weight rises from 0 to 1 between tags 0 and 1, falls to 0 at tag 2, then rises to 1
        // at the body's end time. At 1.25 it is 1 - 0.25 / 0.5 = 0.5; times outside the range take
        // the end values.
        float t, w;
    } cases[] = {{-1.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}, {1.25f, 0.5f}, {1.5f, 0.0f}, {1.75f, 0.5f}, {3.0f, 1.0f}};
    for (const Case& c : cases) {
        ch->bodyTime.current = c.t;
        EXPECT_FLOAT_EQ(SKEL_CalculateStartOfSwingToTopOfSwingWeight(ch.c), c.w) << c.t;
    }
    // The time is still 3.0, which gave 1 with all three tags active; without one of them the
    // result is 0.
    ch->tags[2].active = 0;
    EXPECT_EQ(SKEL_CalculateStartOfSwingToTopOfSwingWeight(ch.c), 0.0f);
}

TEST_F(IKTest, ALeftArmSolveReachesATargetInBothHands) {
    for (unsigned char lh : {0, 1}) {
        TSkeleton* s = LoadGolfer(lh, &gsIKInit);
        ASSERT_NE(s, nullptr);
        TIKChainS* arm = &s->ik->chains[1];
        ASSERT_EQ(arm->numLinks, 5);
        SKEL_InitIKChain(s, arm);
        // Points into the skeleton's world pose, so it follows the solve. The target and the
        // starting distance are therefore worked out before it.
        const float* hand = s->world[arm->links[4].bone].pos;
        float target[4] = {hand[0] + (lh ? 0.1f : -0.1f), hand[1] + 0.1f, hand[2] + 0.15f, 1.0f};
        const float before = std::sqrt((hand[0] - target[0]) * (hand[0] - target[0]) +
                                       (hand[1] - target[1]) * (hand[1] - target[1]) +
                                       (hand[2] - target[2]) * (hand[2] - target[2]));
        SKEL_ComputeIKChainDeltas(s, arm, target, arm->maxPasses, arm->tolerance, nullptr, 0);
        const float after = std::sqrt((arm->endEffector[0] - target[0]) * (arm->endEffector[0] - target[0]) +
                                      (arm->endEffector[1] - target[1]) * (arm->endEffector[1] - target[1]) +
                                      (arm->endEffector[2] - target[2]) * (arm->endEffector[2] - target[2]));
        // The target starts about 0.206 away, so the solve must end within about 0.103.
        EXPECT_LT(after, before * 0.5f) << int(lh);
        // The solve's end effector is where the re-posed hand is.
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(hand[k], arm->endEffector[k], 1e-4f) << int(lh);
        SKEL_Free(s);
    }
}

TEST_F(IKTest, AChainWithAMissingBoneIsLeftEmpty) {
    const TIKLinkParamsS links[] = {{IG_Hips, 1.0f, -1, {0, 0}}, {IG_Chin, 1.0f, -1, {0, 0}}};
    const TIKChainParamsS chains[] = {{links, 2, 10, 0.01f}};
    TIKInitS init = {chains, 1};
    DiagCapture diag;
    TSkeleton* s = LoadGolfer(0, &init);
    ASSERT_NE(s, nullptr);
    // The hips alone do not make a shorter chain: one bone that isn't found empties it, and
    // iterating it then returns 0.
    EXPECT_EQ(s->ik->chains[0].numLinks, 0);
    float target[4] = {1, 1, 1, 1};
    EXPECT_EQ(SKEL_ItterateIKChain(s, &s->ik->chains[0], target, 0, 0), 0.0f);
    SKEL_Free(s);
}

TEST_F(IKTest, NothingHappensWithIKSwitchedOff) {
    gsIKEnabled = 0;
    TestCharacter ch;
    ch->skeleton = LoadGolfer(0, &gsIKInit);
    float ball[4] = {0, 5, 0, 1};
    EXPECT_EQ(SKEL_InitIKSkeleton(ch.c, ball, 0), 0.0f);
    EXPECT_EQ(ch->skeleton->ik->ikWeight, 0.0f);
}

TEST_F(IKTest, SetUpSolvesTheMainChainTowardsTheBall) {
    TestCharacter ch;
    ch->skeleton = LoadGolfer(0, &gsIKInit);
    ASSERT_NE(ch->skeleton, nullptr);
    TIKSkeletonS* ik = ch->skeleton->ik;
    ik->refPose.Init();
    // The reference pose takes the loaded pose's translations, 16 bytes for each bone, before the
    // set-up runs.
    for (int i = 0; i < ch->skeleton->numBones; ++i) std::memcpy(ik->refPose.bones[i].trans, ch->skeleton->bones[i].localTrans, 16);
    const float* head = ch->skeleton->world[SKEL_BoneIndex(ch->skeleton, IG_driver_head)].pos;
    float ball[4] = {head[0] + 0.05f, head[1] + 0.02f, head[2] + 0.1f, 1};
    SKEL_InitIKSkeleton(ch.c, ball, 0);
    EXPECT_EQ(gpCharacter, ch.c);
    EXPECT_EQ(ik->ikWeight, 1.0f);
    // The test never sets these limits; the set-up call fills them in.
    EXPECT_FLOAT_EQ(ik->hipUpLimit, 0.025f);
    EXPECT_FLOAT_EQ(ik->hipDownLimit, 0.15f);
    EXPECT_LE(ik->targetHipOffset[1], 0.025f);
    EXPECT_GE(ik->targetHipOffset[1], -0.15f);
    EXPECT_TRUE(Bit_Test(ik->ikBones, SKEL_BoneIndex(ch->skeleton, IG_Hips)));
}

}  // namespace
