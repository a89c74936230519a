// Skin pose: the default pose made absolute, the per-frame matrices with weight groups, the matrix
// channel overrides and the eye aim.
#include <cmath>

#include "anim/BlendState.h"
#include "tests/skin/SkinFixture.h"
#include "tests/support/DiagCapture.h"

namespace {

// Two bones (bone 1 one unit up from bone 0) and weight groups after them; one box whose corners use
// matrix `corner`.
skinw::Skin TwoBones(const std::vector<skinw::WeightGroup>& groups, int16_t corner) {
    skinw::Skin d;
    d.pose.resize(2);
    d.pose[1].trans = {0.0f, 1.0f, 0.0f, 0.0f};
    d.groups = groups;
    const uint32_t matrices = 2 + uint32_t(groups.size());
    skinw::Model& m = d.model;
    m.materials = {{"box", 1, 0, -1, 0, {1, 1, 0, 0}}};
    m.passes = {{{3}, 0, 0}};
    m.channels.push_back({0x300000u, matrices, skinw::MatrixData(matrices), false, 0});
    std::array<int16_t, 8> mx;
    mx.fill(corner);
    const int32_t g = skinw::AddBox(m, {{0, 0, 0}, {0, 0.5f, 0}, 0.1f, 0, mx, false}, 0, 0);
    skinw::AddPart(m, "box", {{"on", {g}}});
    d.bindings.push_back({0, {}});
    return d;
}

// A skeleton of the writers' golfer whose skinning palette is `palette` (game memory).
struct PaletteSkeleton {
    TSkeleton* skel;
    float (*palette)[4][4];
    explicit PaletteSkeleton() {
        AnimSetUpOnce();
        skel = LoadGolfer();
        palette = static_cast<float(*)[4][4]>(Anim_Alloc(64 * skel->numBones));
        for (int32_t b = 0; b < skel->numBones; ++b)
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c) palette[b][r][c] = float(b * 100 + r * 4 + c);
        skel->skinMatrices = palette;
    }
    ~PaletteSkeleton() {
        skel->skinMatrices = nullptr;
        Anim_Free(palette);
        SKEL_Free(skel);
    }
};

TEST(SkinPose, OneEntryWeightGroupScalesItsMatrix) {
    PaletteSkeleton p;
    LoadedSkin s(TwoBones({{1, {1, 0, 0}, {0.5f, 0, 0}}, {2, {0, 1, 0}, {0.25f, 0.75f, 0}}}, 2));
    ASSERT_NE(s.skin, nullptr);
    SKN_UpdateMatrices(s.skin, p.skel, 3, 0, 0);
    const float(*m)[4][4] = s->matrices.get();
    // Bones copied from the palette at the source offset; the used group is weight x matrix.
    EXPECT_FLOAT_EQ(m[1][2][3], p.palette[4][2][3]);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(m[2][r][c], 0.5f * m[1][r][c]);
    // The second group is not used by any vertex and is not computed.
    EXPECT_FLOAT_EQ(m[3][1][1], 0.0f);
    EXPECT_TRUE(Bit_Test(s->usedMatrices, 2));
    EXPECT_FALSE(Bit_Test(s->usedMatrices, 3));
    // A used two-entry group sums both.
    LoadedSkin t(TwoBones({{2, {0, 1, 0}, {0.25f, 0.75f, 0}}}, 2));
    SKN_UpdateMatrices(t.skin, p.skel, 0, 0, 0);
    EXPECT_FLOAT_EQ(t->matrices[2][1][1], 0.25f * p.palette[0][1][1] + 0.75f * p.palette[1][1][1]);
}

TEST(SkinPose, MatrixUpdateGuards) {
    PaletteSkeleton p;
    LoadedSkin s(TwoBones({{1, {1, 0, 0}, {0.5f, 0, 0}}}, 2));
    ASSERT_NE(s.skin, nullptr);
    // First bone equal to the bone count: nothing.
    SKN_UpdateMatrices(s.skin, p.skel, 0, 2, 0);
    EXPECT_FLOAT_EQ(s->matrices[1][0][1], 0.0f);
    EXPECT_TRUE(s->flags & kSkinRebuildUsed);
    // Bones past the skeleton's end are refused.
    {
        DiagCapture diag;
        SKN_UpdateMatrices(s.skin, p.skel, p.skel->numBones - 1, 0, 0);
        EXPECT_FLOAT_EQ(s->matrices[1][0][1], 0.0f);
        EXPECT_FALSE(diag.lines().empty());
    }
    // Without render buffers: nothing.
    SKN_FreeRenderBuffers(s.skin);
    SKN_UpdateMatrices(s.skin, p.skel, 0, 0, 0);
}

TEST(SkinPose, ChannelsPointAtTheRenderMatrices) {
    PaletteSkeleton p;
    LoadedSkin s(TwoBones({}, 1));
    ASSERT_NE(s.skin, nullptr);
    SKN_UpdateMatrices(s.skin, p.skel, 0, 0, 0);
    EXPECT_TRUE(Bit_Test(s->usedChannels, 0));
    SKN_UpdateChannels(s.skin, 0);
    EXPECT_EQ(static_cast<void*>(s->channelList[0]->slots[0].get()), static_cast<void*>(s->matrices.get()));
    SKN_UpdateChannels(s.skin, 1);  // no list of index 1: nothing
}

TEST(SkinPose, DefaultPoseBecomesAbsoluteOnce) {
    AnimSetUpOnce();
    TSkeleton* skel = LoadGolfer();
    skinw::Skin d = skinw::GolferSkin();
    LoadedSkin s(d);
    ASSERT_NE(s.skin, nullptr);
    SKN_InitDefaultPose(s.skin, skel, 0, 0);
    EXPECT_TRUE(s->header->flags & kSkinPoseAbsolute);
    // The hips sit one unit above the root; the inverse bind matrix moves them back.
    const int32_t hips = 2;
    EXPECT_NEAR(s->header->pose[hips].trans[1], 1.0f, 1e-6f);
    EXPECT_NEAR(s->invPose[hips][3][1], -1.0f, 1e-6f);
    const float head = s->header->pose[8].trans[1];
    SKN_InitDefaultPose(s.skin, skel, 0, 0);
    EXPECT_FLOAT_EQ(s->header->pose[8].trans[1], head);
    // A skin with more bones past the offset than the skeleton is refused.
    LoadedSkin t(d);
    DiagCapture diag;
    SKN_InitDefaultPose(t.skin, skel, 5, 2);
    EXPECT_FALSE(t->header->flags & kSkinPoseAbsolute);
    EXPECT_FALSE(diag.lines().empty());
    SKEL_Free(skel);
}

TEST(SkinPose, EyeAim) {
    // Head at the origin facing +z.
    const float head[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    struct Case {
        float target[3];
        float yaw, pitch;
    };
    const Case cases[] = {
        {{0, 0, 10}, 0.0f, 0.0f},
        {{100, 0, 1}, -0.165f, 0.0f},  // far to the side: clamped; (to x forward).y < 0
        {{-100, 0, 1}, 0.165f, 0.0f},
        {{0, 100, 1}, 0.0f, -0.052f},  // far above
        {{0, -100, 1}, 0.0f, 0.055f},  // far below
        {{0, 1e9f, 0}, 0.0f, -0.052f}, // straight above: no horizontal direction, yaw 0
    };
    for (const Case& c : cases) {
        TMorphState face;
        face.Init();
        SKN_PointEyesAtTarget(nullptr, &face, head, c.target, 1.0f);
        const float* v = face.groups[0].weights;
        EXPECT_NEAR(v[1], c.yaw, 1e-6f) << c.target[0] << "," << c.target[1];
        EXPECT_NEAR(v[3], -c.yaw, 1e-6f);
        EXPECT_NEAR(v[2], 0.02f + c.pitch, 1e-6f);
        EXPECT_NEAR(v[4], 0.02f + c.pitch, 1e-6f);
        EXPECT_FALSE(std::isnan(v[1]) || std::isnan(v[2]));
    }
    // A head facing along x with the target straight above: both flattened vectors vanish in turn.
    const float side[4][4] = {{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}};
    TMorphState face;
    face.Init();
    const float above[3] = {0, 10, 0};
    SKN_PointEyesAtTarget(nullptr, &face, side, above, 0.5f);
    for (int k = 1; k <= 4; ++k) EXPECT_FALSE(std::isnan(face.groups[0].weights[k]));
    EXPECT_NEAR(face.groups[0].weights[2], 0.01f, 1e-6f);  // half way to 0.02
}

}  // namespace
