/*
 * Builds skeleton images in memory, loads them with SKEL_LoadFromMem and checks what the loader,
 * the state mixer and the bone transform leave behind. Two sources feed the tests: a three-bone
 * image written byte by byte, so offsets and positions can be worked out by hand, and the full
 * golfer skeleton from the shared fixture. A pose goes from a TSkeletonState through
 * SKEL_UpdateState into each bone's local rotation and offset, then through SKEL_TransformBones
 * into world positions and matrices. The bone-id table, the IK switch and the fixed character
 * memory are global, so tests that change the last two put them back before they end.
 */
#include <algorithm>
#include <cstring>

#include "anim/DynChain.h"
#include "core/Quat.h"
#include "game/GamePlayerManager.h"
#include "tests/anim/AnimFixture.h"
#include "tests/support/DiagCapture.h"

namespace {

class SkeletonTest : public ::testing::Test {
protected:
    void SetUp() override { AnimSetUpOnce(); }
};

// Appends the value low byte first whatever the host's byte order, so 3 becomes 03 00 00 00.
void Le32(std::vector<uint8_t>& b, uint32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(uint8_t(v >> (8 * k)));
}
// Copies the float's bits instead of converting its value: 1.0f goes in as 0x3F800000, that is 00
// 00 80 3F.
void LeF(std::vector<uint8_t>& b, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    Le32(b, v);
}
// Appends one 34-byte bone record: 16 bytes of name, a 2-byte parent index and four floats. The
// damaged-image test relies on the parent starting at byte 16 of the record.
void Bone(std::vector<uint8_t>& b, const char* name, uint16_t parent, float x, float y, float z) {
    // A fixed 16-byte field: a 16-character name has no terminator.
    char n[16] = {};
    // The length is capped at the field's 16 bytes; a shorter name leaves the zeros from the
    // initializer behind it.
    std::memcpy(n, name, std::min<size_t>(std::strlen(name), sizeof n));
    b.insert(b.end(), n, n + 16);
    b.push_back(uint8_t(parent));
    b.push_back(uint8_t(parent >> 8));
    LeF(b, x);
    LeF(b, y);
    LeF(b, z);
    // The fourth float is 1 in the image, yet the load test expects 0 in the fourth component of a
    // world position.
    LeF(b, 1.0f);
}

// Three bones straight from the image table: root, a child one yard up, a grandchild one yard along x.
std::vector<uint8_t> ThreeBones() {
    std::vector<uint8_t> b;
    // The head takes 12 bytes, the count and two reaches, so bone i's record starts at 12 + 34 *
    // i.
    Le32(b, 3);
    LeF(b, 0.25f);  // right foot reach
    LeF(b, 0.5f);   // left foot reach
    // The root names itself, index 0, as its parent. Every later bone must name a lower index,
    // which lets parents be computed before their children.
    Bone(b, "IG_rig", 0, 0, 0, 0);
    Bone(b, "ig_hips", 0, 0, 1, 0);
    Bone(b, "SixteenCharsLong", 1, 1, 0, 0);
    return b;
}

TEST_F(SkeletonTest, AHandMadeImageLoadsAndTransforms) {
    const auto img = ThreeBones();
    ASSERT_EQ(img.size(), 12u + 3 * 34);
    // The last four arguments are the extra bone count, the IK setup, the left-handed flag and the
    // flag that turns on the lookup of bone names.
    TSkeleton* s = SKEL_LoadFromMem(reinterpret_cast<const char*>(img.data()), uint32_t(img.size()), 0, nullptr, 0, 1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->numBones, 3);
    EXPECT_FLOAT_EQ(s->rightFootReach, 0.25f);
    EXPECT_FLOAT_EQ(s->leftFootReach, 0.5f);
    EXPECT_EQ(s->bones[2].parent, 1);
    // The name fills its whole field without a terminator, so the comparison is by length and not
    // by string.
    EXPECT_EQ(std::memcmp(s->bones[2].name.Data(), "SixteenCharsLong", 16), 0);
    EXPECT_EQ(gBoneIDMap2SkelIndex[IG_Hips], 1);  // names match without regard to case
    EXPECT_EQ(gBoneIDMap2SkelIndex[IG_Head], -1);
    // Turn bone 1 a quarter about z: bone 2's offset (1, 0, 0) turns with it.
    const float h = std::sqrt(0.5f);
    // The quaternion is stored x, y, z, w. A quarter turn about z is (0, 0, sin 45°, cos 45°), and
    // both of these equal h.
    s->bones[1].localRot[2] = h;
    s->bones[1].localRot[3] = h;
    uint32_t dirty[kMaskWords];
    // A set bit asks for that bone to be recomputed; filling the mask covers every bone.
    std::memset(dirty, 0xFF, sizeof dirty);
    SKEL_TransformBones(s, dirty, nullptr, 0);
    float expected[4], v[4] = {1, 0, 0, 0};
    Quat_RotateVector(s->bones[1].localRot, v, expected);
    // Bone 1 stands at (0, 1, 0), and bone 2 adds its turned offset to that. The expected offset
    // comes from Quat_RotateVector itself, so the check demands that both agree and doesn't fix
    // the direction of a positive turn.
    EXPECT_NEAR(s->world[2].pos[0], expected[0], 1e-6f);
    EXPECT_NEAR(s->world[2].pos[1], 1.0f + expected[1], 1e-6f);
    // Row 3 of a bone's matrix holds its translation.
    EXPECT_NEAR(s->matrices[2][3][1], s->world[2].pos[1], 1e-6f);
    EXPECT_EQ(s->world[2].pos[3], 0.0f);
    SKEL_Free(s);
}

TEST_F(SkeletonTest, BadImagesAreRefused) {
    auto img = ThreeBones();
    auto parentAbove = img;
    // 12 bytes of head, 34 of bone 0 and 16 of bone 1's name lead to byte 62, the low byte of bone
    // 1's parent.
    parentAbove[12 + 34 + 16] = 2;  // bone 1 names bone 2 as its parent
    auto tooMany = img;
    // 171 fits in the count's low byte, so the three bytes above it can stay zero.
    tooMany[0] = 171;
    anim::Skeleton hundred;
    hundred.bones.resize(100);
    const auto big = anim::WriteSkeleton(hundred);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        // The size is kept apart from the bytes so that a case can announce fewer than it holds:
        // "short head" passes 11, one less than the head needs.
        uint32_t size;
        signed char extra;
    } cases[] = {
        {"short head", img, 11, 0},
        {"short bones", img, uint32_t(img.size() - 1), 0},
        {"parent not below", parentAbove, uint32_t(img.size()), 0},
        {"171 bones", tooMany, uint32_t(img.size()), 0},
        {"extra past 170", big, uint32_t(big.size()), 71},
    };
    for (Case& c : cases) {
        // A fresh capture for each case, so a line reported for one can't satisfy the next.
        DiagCapture diag;
        EXPECT_EQ(SKEL_LoadFromMem(reinterpret_cast<const char*>(c.bytes.data()), c.size, c.extra, nullptr, 0, 1), nullptr)
            << c.what;
        EXPECT_FALSE(diag.lines().empty()) << c.what;
    }
}

TEST_F(SkeletonTest, ExtraBonesAreUnknownChildrenOfTheRoot) {
    const auto img = ThreeBones();
    // A negative count asks for a total instead of an addition: -2 means two bones in all, and the
    // image already has three.
    TSkeleton* s = SKEL_LoadFromMem(reinterpret_cast<const char*>(img.data()), uint32_t(img.size()), -2, nullptr, 0, 1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->numBones, 3);  // a total below N adds nothing
    SKEL_Free(s);
    // A total of 120 adds 117 bones, at indices 3 to 119. The positive 71 in the refused case
    // above is added to the image's 100 instead.
    s = SKEL_LoadFromMem(reinterpret_cast<const char*>(img.data()), uint32_t(img.size()), -120, nullptr, 0, 1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->numBones, 120);
    for (int i = 3; i < 120; ++i) {
        EXPECT_EQ(s->bones[i].parent, 0);
        EXPECT_EQ(std::strncmp(s->bones[i].name.Data(), "Unknown", 16), 0);
        EXPECT_EQ(s->world[i].pos[1], 0.0f);
    }
    SKEL_Free(s);
}

TEST_F(SkeletonTest, WithoutLookupNothingIsNamedOrMirrored) {
    const auto img = anim::WriteSkeleton(anim::GolferSkeleton());
    // Left-handed is on and the lookup off. Mirror pairs are found through bone names, so the
    // mirror table must stay an identity despite the flag.
    TSkeleton* s = SKEL_LoadFromMem(reinterpret_cast<const char*>(img.data()), uint32_t(img.size()), 0, nullptr, 1, 0);
    ASSERT_NE(s, nullptr);
    // The table is global and another load may have filled it, so -1 throughout also shows that no
    // old index survives this load.
    for (int16_t e : gBoneIDMap2SkelIndex) EXPECT_EQ(e, -1);
    for (int i = 0; i < kMaxBones; ++i) EXPECT_EQ(s->mirror[i], i);
    TSkeletonState* st = TSkeletonState::Create();
    st->Init();
    const float before = s->bones[20].localRot[3];
    // Even at full weight a bone is taken from the state only if its written bit is set, and Init
    // leaves those bits clear.
    SKEL_UpdateState(s, st, 0, 0, -1, -1, 1.0f, nullptr);  // nothing written: nothing changes
    EXPECT_EQ(s->bones[20].localRot[3], before);
    delete st;
    SKEL_Free(s);
}

TEST_F(SkeletonTest, WeightOneReproducesTheStateAndWeightZeroKeepsTheBones) {
    TSkeleton* s = LoadGolfer();
    ASSERT_NE(s, nullptr);
    TSkeletonState* st = TSkeletonState::Create();
    st->Init();
    const int head = SKEL_BoneIndex(s, IG_Head);
    const float h = std::sqrt(0.5f);
    float q[4] = {h, 0, 0, h};
    std::memcpy(st->bones[head].rot, q, 16);
    st->bones[head].trans[0] = 0.3f;
    // Rotation and offset have separate masks, so both bits are needed for both values to be taken
    // over.
    Bit_Set(st->rotWritten, head);
    Bit_Set(st->transWritten, head);
    // Weight 0 must leave the bone as loaded: identity rotation and no offset. The same state at
    // weight 1 then replaces both completely.
    SKEL_UpdateState(s, st, 0, 0, -1, -1, 0.0f, nullptr);
    ExpectQuat(s->bones[head].localRot, 0, 0, 0, 1);
    EXPECT_FLOAT_EQ(s->bones[head].localTrans[0], 0.0f);
    SKEL_UpdateState(s, st, 1, 0, -1, -1, 1.0f, nullptr);
    ExpectQuat(s->bones[head].localRot, h, 0, 0, h);
    EXPECT_FLOAT_EQ(s->bones[head].localTrans[0], 0.3f);
    delete st;
    SKEL_Free(s);
}

TEST_F(SkeletonTest, FingersFollowIndexAndRing) {
    for (unsigned char lh : {0, 1}) {
        TSkeleton* s = LoadGolfer(lh);
        ASSERT_NE(s, nullptr);
        TSkeletonState* st = TSkeletonState::Create();
        st->Init();
        // The state is written at the right hand's bones for both kinds of golfer; mirroring
        // happens when the update applies it.
        const int index = SKEL_BoneIndex(s, IG_RIndex1), ring = SKEL_BoneIndex(s, IG_RRing1);
        const float a = 0.8f;
        float qi[4] = {std::sin(a / 2), 0, 0, std::cos(a / 2)};
        std::memcpy(st->bones[index].rot, qi, 16);  // the ring stays at identity
        Bit_Set(st->rotWritten, index);
        Bit_Set(st->rotWritten, ring);
        SKEL_UpdateState(s, st, 0, 0, -1, -1, 1.0f, nullptr);
        // Results are read through the mirrored index, which leads to the left hand's fingers on a
        // left-handed skeleton.
        const int middle = SKEL_MirroredBoneIndex(s, IG_RMiddle1), pinky = SKEL_MirroredBoneIndex(s, IG_RPinky1);
        // The middle finger takes 0.3 of the way from ring to index. With the ring at 0 and the
        // index at 0.8 rad that is 0.24 rad, and the quaternion holds half of it, 0.12.
        ExpectQuat(s->bones[middle].localRot, std::sin(0.3f * a / 2), 0, 0, std::cos(0.3f * a / 2));
        ExpectQuat(s->bones[pinky].localRot, 0, 0, 0, 1);
        // The update writes into the state too: the test set no bit for the middle finger, but
        // finds one afterwards.
        EXPECT_TRUE(Bit_Test(st->rotWritten, middle)) << int(lh);
        if (lh) {
            // The right index's rotation lands on the left index bone.
            ExpectQuat(s->bones[SKEL_BoneIndex(s, IG_LIndex1)].localRot, qi[0], 0, 0, qi[3]);
            EXPECT_EQ(middle, SKEL_BoneIndex(s, IG_LMiddle1));
        }
        delete st;
        SKEL_Free(s);
    }
}

TEST_F(SkeletonTest, LeftHandedMirrorsBonesAndFlipsTheClub) {
    TSkeleton* r = LoadGolfer(0);
    TSkeleton* l = LoadGolfer(1);
    ASSERT_TRUE(r && l);
    const int root = SKEL_BoneIndex(l, IG_Root), club = SKEL_BoneIndex(l, IG_driver),
              head = SKEL_BoneIndex(l, IG_driver_head);
    EXPECT_EQ(l->mirror[SKEL_BoneIndex(l, IG_RHand)], SKEL_BoneIndex(l, IG_LHand));
    EXPECT_EQ(l->mirror[SKEL_BoneIndex(l, IG_LToe)], SKEL_BoneIndex(l, IG_RToe));
    EXPECT_EQ(l->mirror[SKEL_BoneIndex(l, IG_Head)], SKEL_BoneIndex(l, IG_Head));
    r->bones[root].localTrans[2] = l->bones[root].localTrans[2] = 0.5f;
    uint32_t dirty[kMaskWords];
    std::memset(dirty, 0xFF, sizeof dirty);
    SKEL_TransformBones(r, dirty, nullptr, 0);
    // The transform also sets bits in the mask it is given, so the second skeleton gets a freshly
    // filled one.
    std::memset(dirty, 0xFF, sizeof dirty);
    SKEL_TransformBones(l, dirty, nullptr, 0);
    EXPECT_FLOAT_EQ(r->world[root].pos[2], 0.5f);
    EXPECT_FLOAT_EQ(l->world[root].pos[2], -0.5f);
    for (int k = 0; k < 3; ++k) {
        // The left-handed club has row 2 of its matrix negated and the club head has row 0
        // negated, while the head's row 1 stays as it was.
        EXPECT_FLOAT_EQ(l->matrices[club][2][k], -r->matrices[club][2][k]);
        EXPECT_FLOAT_EQ(l->matrices[head][0][k], -r->matrices[head][0][k]);
        EXPECT_FLOAT_EQ(l->matrices[head][1][k], r->matrices[head][1][k]);
    }
    SKEL_Free(r);
    SKEL_Free(l);
}

TEST_F(SkeletonTest, ADirtyBoneRecomputesOnlyItsSubtree) {
    TSkeleton* s = LoadGolfer();
    ASSERT_NE(s, nullptr);
    const int arm = SKEL_BoneIndex(s, IG_RArm), hand = SKEL_BoneIndex(s, IG_RHand),
              leftHand = SKEL_BoneIndex(s, IG_LHand);
    // Half angles again: sin 0.5 and cos 0.5 turn the arm by one radian.
    s->bones[arm].localRot[2] = std::sin(0.5f);
    s->bones[arm].localRot[3] = std::cos(0.5f);
    const float handBefore = s->world[hand].pos[1];
    s->world[leftHand].pos[1] = 42.0f;  // marks a bone outside the subtree
    // The root is an ancestor of the arm. Its mark must survive as well, because recomputation
    // runs down from a dirty bone and not up.
    s->world[0].pos[1] = 42.0f;
    uint32_t dirty[kMaskWords] = {};
    Bit_Set(dirty, arm);
    SKEL_TransformBones(s, dirty, nullptr, 0);
    EXPECT_NE(s->world[hand].pos[1], handBefore);
    // The hand's bit was not set by the test; the transform passes the arm's bit on to its
    // descendants.
    EXPECT_TRUE(Bit_Test(dirty, hand));
    EXPECT_EQ(s->world[leftHand].pos[1], 42.0f);
    EXPECT_EQ(s->world[0].pos[1], 42.0f);
    SKEL_Free(s);
}

TEST_F(SkeletonTest, TinyRotatedOffsetsSnapToTheParent) {
    const auto img = ThreeBones();
    TSkeleton* s = SKEL_LoadFromMem(reinterpret_cast<const char*>(img.data()), uint32_t(img.size()), 0, nullptr, 0, 0);
    ASSERT_NE(s, nullptr);
    // Bone 1 has x and z at 0, where adding 5e-8 would be exactly representable. Exact equality
    // therefore shows that the offset was dropped and not lost in rounding.
    s->bones[2].localTrans[0] = 5e-8f;
    s->bones[2].localTrans[2] = -5e-8f;
    uint32_t dirty[kMaskWords];
    std::memset(dirty, 0xFF, sizeof dirty);
    SKEL_TransformBones(s, dirty, nullptr, 0);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(s->world[2].pos[k], s->world[1].pos[k]);
    SKEL_Free(s);
}

TEST_F(SkeletonTest, ClubTestPointByClubClass) {
    TestCharacter ch;
    ch->skeleton = LoadGolfer();
    ASSERT_NE(ch->skeleton, nullptr);
    const float* head = ch->skeleton->world[SKEL_BoneIndex(ch->skeleton, IG_driver_head)].pos;
    // Neither 6 nor -1 adds an offset, so the test point is the club head bone's own position.
    for (int club : {6, -1}) {
        ch->club = club;
        SKEL_SetClubTestPoint(ch.c);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(ch->testPoints[4][k], head[k]) << club;
    }
    ch->club = 5;  // the wedge's offset, 0.149 along the head's y axis (identity here)
    SKEL_SetClubTestPoint(ch.c);
    EXPECT_NEAR(ch->testPoints[4][1], head[1] + 0.149f, 1e-6f);
}

TEST_F(SkeletonTest, BlendStatesSlerpsAndLerps) {
    TSkeletonState* a = TSkeletonState::Create();
    TSkeletonState* b = TSkeletonState::Create();
    TSkeletonState* o = TSkeletonState::Create();
    a->Init();
    b->Init();
    o->Init();
    // A half turn about z against the identity: halfway between them is a quarter turn, and the
    // offset goes from 0 to 2 by way of 1.
    b->bones[3].rot[2] = 1.0f;
    b->bones[3].rot[3] = 0.0f;
    b->bones[3].trans[0] = 2.0f;
    // Marks a bone outside the blended range; its offset and its written bit must both stay
    // untouched.
    o->bones[0].trans[0] = 7.0f;
    SKEL_BlendStates(0.5f, 1, 5, a, b, o);
    ExpectQuat(o->bones[3].rot, 0, 0, std::sqrt(0.5f), std::sqrt(0.5f));
    EXPECT_FLOAT_EQ(o->bones[3].trans[0], 1.0f);
    EXPECT_EQ(o->bones[0].trans[0], 7.0f);       // outside the range
    EXPECT_TRUE(Bit_Test(o->rotWritten, 3));
    EXPECT_FALSE(Bit_Test(o->rotWritten, 0));
    delete a;
    delete b;
    delete o;
}

TEST_F(SkeletonTest, ADeepCopyOwnsItsBonesChainsAndIK) {
    // The switch is on just for this load, so that the source gets an IK block for the copy to
    // duplicate.
    gsIKEnabled = 1;
    TSkeleton* src = LoadGolfer(0, &gsIKInit);
    gsIKEnabled = 0;
    ASSERT_NE(src, nullptr);
    TSkeleton* copy = nullptr;
    {
        DiagCapture diag;
        // -1 selects no character block. The copy's memory comes from such a block, so the pointer
        // must stay null.
        GamePlayerManager::ResetFixedCharMem(-1);
        SKEL_InitFromSkel(copy, src);
        EXPECT_EQ(copy, nullptr);  // no current character block: no copy
    }
    GamePlayerManager::ResetFixedCharMem(1);
    SKEL_InitFromSkel(copy, src);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(GamePlayerManager::IsFixedCharMem(copy->bones));
    EXPECT_NE(copy->ik, src->ik);
    EXPECT_NE(copy->ik->chains[1].links, src->ik->chains[1].links);
    // curRot points into the IK block itself, so it has to lead to the copy's own array and not to
    // the source's.
    EXPECT_EQ(copy->ik->curRot, copy->ik->ikRot);
    EXPECT_NE(copy->chains[0], src->chains[0]);
    EXPECT_EQ(copy->chains[1], nullptr);
    copy->bones[3].localTrans[0] = 9.0f;
    EXPECT_NE(src->bones[3].localTrans[0], 9.0f);
    EXPECT_EQ(copy->ik->chains[1].links[2].bone, src->ik->chains[1].links[2].bone);
    // The copy lives in the character block and goes with FreeBlocks, so it gets no SKEL_Free; the
    // source was loaded on its own and does.
    GamePlayerManager::ResetFixedCharMem(-1);
    GamePlayerManager::FreeBlocks();
    SKEL_Free(src);
}

TEST_F(SkeletonTest, ChainsFollowTheFirstChildLine) {
    TSkeleton* s = LoadGolfer();
    ASSERT_NE(s, nullptr);
    const TDynamicChainS* tail = s->chains[0];
    ASSERT_NE(tail, nullptr);
    EXPECT_EQ(tail->firstBone, SKEL_BoneIndex(s, IG_tail1));
    EXPECT_EQ(tail->numBones, 3);
    EXPECT_EQ(tail->reinit, 1);
    // The rest length is the length of the bone's offset, here sqrt(0.0025 + 0.0004), about
    // 0.0539.
    EXPECT_NEAR(tail->bones[1].restLength, std::sqrt(0.05f * 0.05f + 0.02f * 0.02f), 1e-5f);
    EXPECT_EQ(s->chains[1], nullptr);  // no breast bones
    EXPECT_NE(s->chains[3], nullptr);  // the belly
    SKEL_Free(s);
}

}  // namespace
