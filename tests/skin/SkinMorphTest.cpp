// Morph targets: the 16.16 sums, the limits of the work state, the weights a geometry may use, the
// buffers, and the face weights.
#include "anim/BlendState.h"
#include "tests/skin/SkinFixture.h"

namespace {

// A skin of one bone and one morphed geometry: channel 0 the matrices, channel 1 `vertices` overridable
// positions (x = 100 + i, y = 200, z = -300, normal (10, 20, -30)), then one channel per target.
skinw::Skin MorphSkin(uint32_t vertices, const std::vector<std::vector<skinw::TargetEntry>>& targets,
                      int32_t firstWeight = 0) {
    skinw::Skin d;
    d.pose.resize(1);
    skinw::Model& m = d.model;
    m.materials = {{"face", 1, 0, -1, 0, {1, 1, 0, 0}}};
    m.materialIndices = {0};
    m.passes = {{{2}, 0, 0}};
    m.channels.push_back({0x300000u, 1, skinw::MatrixData(1), false, 0});
    std::vector<skinw::Vertex> v(vertices);
    for (uint32_t i = 0; i < vertices; ++i) v[i] = {int16_t(100 + i), 200, -300, 0, 10, 20, -30, 0, 0};
    m.channels.push_back({0x1u | 0x10u | 0x100000u, vertices, skinw::PositionData(v, false), false, 0});
    m.channelIndices = {1, 0};
    m.firstIndices = {0, 0};
    m.indexCounts = {0, 0};
    skinw::Geom g;
    g.passRecord = 0;
    g.flags = 0x2;
    g.firstTarget = 1;
    g.numTargets = int32_t(targets.size());
    g.firstWeight = firstWeight;
    m.geoms.push_back(g);
    for (const auto& t : targets) {
        skinw::Geom tg;
        tg.firstChannel = int32_t(m.channelIndices.size());
        tg.batches = 1;
        m.channelIndices.push_back(int32_t(m.channels.size()));
        m.channels.push_back({0, uint32_t(t.size()), skinw::TargetData(t), false, 0});
        m.geoms.push_back(tg);
    }
    skinw::AddPart(m, "face", {{"on", {0}}});
    d.bindings.push_back({0, {}});
    return d;
}

// Sets the weights, marks them changed, pre-renders and returns the morphed channel (or null).
const uint8_t* Morph(LoadedSkin& s, const std::vector<float>& weights) {
    for (size_t i = 0; i < weights.size() && int32_t(i) < s->morph->count; ++i) {
        s->morph->weights[i] = weights[i];
        Bit_Set(s->morph->changed[0], int32_t(i));
    }
    HWOverrideResetChannelList(s->channelList[0]);
    HWOverrideClear(s->morphBuffer[0]);
    SkinMorph_PreRender(s.skin, 0);
    return s->channelList[0]->slots[1].get();
}

int16_t X(const uint8_t* d, int v, int k = 0) {
    int16_t x;
    std::memcpy(&x, d + v * 8 + k * 2, 2);
    return x;
}
int8_t N(const uint8_t* d, uint32_t count, int v, int k) { return int8_t(d[count * 8 + v * 4 + k]); }

TEST(SkinMorph, FixedPointSums) {
    struct Case {
        float weight;
        int16_t offset;
        int16_t expect;  // added to the component
    };
    // 1.0 adds the offset exactly; 0.5 rounds toward minus infinity after the 16-bit shift.
    const Case cases[] = {{1.0f, 7, 7}, {1.0f, -7, -7}, {0.5f, 1, 0}, {0.5f, 2, 1}, {0.5f, -1, -1},
                          {0.5f, -3, -2}, {0.25f, 4, 1}, {0.0f, 100, 0}};
    for (const Case& c : cases) {
        LoadedSkin s(MorphSkin(3, {{{c.offset, 0, c.offset, int8_t(c.offset), 0, 0, 1}}}));
        ASSERT_NE(s.skin, nullptr);
        const uint8_t* d = Morph(s, {c.weight});
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(X(d, 1, 0), 101 + c.expect) << c.weight << " " << c.offset;
        EXPECT_EQ(X(d, 1, 1), 200);
        EXPECT_EQ(X(d, 1, 2), -300 + c.expect);
        EXPECT_EQ(X(d, 1, 3), 0);  // the matrix index passes through
        EXPECT_EQ(N(d, 3, 1, 0), 10 + c.expect);
        EXPECT_EQ(X(d, 0, 0), 100);  // untouched vertices keep their values
        EXPECT_EQ(X(d, 2, 0), 102);
    }
}

TEST(SkinMorph, TargetsAddInSlotOrderAndSkipBadEntries) {
    // Two targets on vertex 0, one entry naming vertex 5 of a 3-vertex channel, one naming -1.
    LoadedSkin s(MorphSkin(3, {{{10, 0, 0, 0, 0, 0, 0}, {50, 0, 0, 0, 0, 0, 5}},
                              {{20, 0, 0, 0, 0, 0, 0}, {50, 0, 0, 0, 0, 0, -1}}}));
    ASSERT_NE(s.skin, nullptr);
    const uint8_t* d = Morph(s, {1.0f, 0.5f});
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(X(d, 0), 100 + 10 + 10);
    EXPECT_EQ(X(d, 1), 101);
    EXPECT_EQ(X(d, 2), 102);
}

TEST(SkinMorph, OnlyTargetsWithWeightsApply) {
    // The geometry's weights start at 2 and it has two targets, so the skin has 4 weights.
    LoadedSkin s(MorphSkin(2, {{{10, 0, 0, 0, 0, 0, 0}}, {{20, 0, 0, 0, 0, 0, 0}}}, 2));
    ASSERT_NE(s.skin, nullptr);
    EXPECT_EQ(s->morph->count, 4);
    // Bind fewer weights than the geometry needs: only the first target has one.
    HWMorphStateS* st = HWMorphBegin();
    HWMorphBindModel(st, s.model());
    float* w = s->morph->weights;  // game memory: the state holds 32-bit addresses
    w[0] = w[1] = 0.0f;
    w[2] = w[3] = 1.0f;
    HWMorphBindWeights(st, w, 3);
    HWMorphBindChannelList(st, s->channelList[0]);
    HWMorphBindOverrideBuffer(st, s->morphBuffer[0]);
    HWOverrideResetChannelList(s->channelList[0]);
    HWOverrideClear(s->morphBuffer[0]);
    HWMorphGeom(st, 0);
    HWMorphEnd(st);
    const uint8_t* d = s->channelList[0]->slots[1].get();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(X(d, 0), 110);
}

TEST(SkinMorph, WorkStateLimits) {
    // A channel above 2,048 vertices is copied unmorphed.
    {
        LoadedSkin s(MorphSkin(2049, {{{10, 0, 0, 0, 0, 0, 0}}}));
        ASSERT_NE(s.skin, nullptr);
        const uint8_t* d = Morph(s, {1.0f});
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(X(d, 0), 100);
        EXPECT_EQ(X(d, 2048), int16_t(100 + 2048));
    }
    // Targets past the 70th are not applied.
    {
        std::vector<std::vector<skinw::TargetEntry>> t(72, {{1, 0, 0, 0, 0, 0, 0}});
        LoadedSkin s(MorphSkin(1, t));
        ASSERT_NE(s.skin, nullptr);
        const uint8_t* d = Morph(s, std::vector<float>(72, 1.0f));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(X(d, 0), 100 + 70);
    }
}

TEST(SkinMorph, UnchangedWeightsLeaveTheBufferAlone) {
    LoadedSkin s(MorphSkin(2, {{{10, 0, 0, 0, 0, 0, 0}}}));
    ASSERT_NE(s.skin, nullptr);
    // After a pre-render the changed bits are clear: a second one morphs nothing new.
    ASSERT_NE(Morph(s, {1.0f}), nullptr);
    EXPECT_EQ(s->morph->changed[0][0], 0u);
    HWOverrideResetChannelList(s->channelList[0]);
    SkinMorph_PreRender(s.skin, 0);
    EXPECT_EQ(s->channelList[0]->slots[1].get(), nullptr);
    // A full buffer leaves the channel unmorphed.
    Bit_Set(s->morph->changed[0], 0);
    s->morphBuffer[0]->used = s->morphBuffer[0]->size;
    SkinMorph_PreRender(s.skin, 0);
    EXPECT_EQ(s->channelList[0]->slots[1].get(), nullptr);
}

TEST(SkinMorph, BurnMorphsEveryGeometryIntoANewBuffer) {
    LoadedSkin s(MorphSkin(2, {{{10, 0, 0, 0, 0, 0, 1}}}));
    ASSERT_NE(s.skin, nullptr);
    s->morph->weights[0] = 1.0f;
    HWOverrideBufferT* buffer = nullptr;
    HWOverrideChannelListT* list = nullptr;
    SkinMorph_Burn(s.skin, &buffer, &list);
    ASSERT_NE(buffer, nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(X(list->slots[1], 1), 111);
    EXPECT_EQ(buffer->used, s.model()->channels[1].length);
    HWOverrideFreeBuffer(buffer);
    HWOverrideFreeChannelList(list);
}

// Face weights: 16 targets map face channels 7 to 22.
skinw::Skin FaceSkin() { return MorphSkin(1, std::vector<std::vector<skinw::TargetEntry>>(16, {{1, 0, 0, 0, 0, 0, 0}})); }

TEST(SkinMorph, FaceWeightsFollowTheChangedChannelsAndAlwaysTheEyeShapes) {
    AnimSetUpOnce();
    LoadedSkin s(FaceSkin());
    ASSERT_NE(s.skin, nullptr);
    TMorphState face;
    face.Init();
    face.groups[0].changed = 1u << 7 | 1u << 9;
    face.groups[0].weights[7] = 0.3f;
    face.groups[0].weights[9] = 1.7f;   // clamped
    face.groups[0].weights[8] = 0.9f;   // bit clear: not taken
    face.groups[0].weights[15] = 0.5f;  // bit clear, but an eye shape: percentage x 1.0
    std::memset(s->morph->changed[0].get(), 0, 4);
    SKN_sUseEyeLidDefaultOverride = 0;
    SKN_UpdateMorphState(s.skin, &face);
    const float* w = s->morph->weights;
    EXPECT_FLOAT_EQ(w[0], 0.3f);
    EXPECT_FLOAT_EQ(w[1], 0.0f);
    EXPECT_FLOAT_EQ(w[2], 1.0f);
    EXPECT_FLOAT_EQ(w[8], gfEyePercents[1]);
    EXPECT_EQ(face.groups[0].changed, 0u);
    EXPECT_TRUE(Bit_Test(s->morph->changed[0], 0));
    EXPECT_FALSE(Bit_Test(s->morph->changed[0], 1));
    EXPECT_TRUE(Bit_Test(s->morph->changed[1], 2));
}

TEST(SkinMorph, EyeLidOverrideIgnoresTheAnimation) {
    AnimSetUpOnce();
    LoadedSkin s(FaceSkin());
    ASSERT_NE(s.skin, nullptr);
    for (int t = 0; t < 16; ++t) s->morph->weights[t] = 0.125f;
    TMorphState face;
    face.Init();  // every bit set
    for (float& v : face.groups[0].weights) v = 0.9f;
    SKN_sUseEyeLidDefaultOverride = 1;
    SKN_UpdateMorphState(s.skin, &face);
    SKN_sUseEyeLidDefaultOverride = 0;
    const float* w = s->morph->weights;
    const float expect[16] = {0.6f, 0.6f, 0.125f, 0.125f, 0.5f, 0.5f, 0.125f, 0.125f,
                              gfEyePercents[1], gfEyePercents[1], gfEyePercents[2], gfEyePercents[2],
                              gfEyePercents[3], gfEyePercents[3], gfEyePercents[4], gfEyePercents[4]};
    for (int t = 0; t < 16; ++t) EXPECT_FLOAT_EQ(w[t], expect[t]) << t;
}

TEST(SkinMorph, BufferSizesCountOverridablePositionsAndSkipShadows) {
    LoadedSkin s(skinw::GolferSkin());
    ASSERT_NE(s.skin, nullptr);
    const HWDataHeaderT* m = s.model();
    // Only the face box has overridable positions (the matrix channel is overridable, not positions).
    uint32_t face = 0;
    for (int32_t i = 0; i < m->numChannels; ++i)
        if ((m->channels[i].flags & 0x100010u) == 0x100010u) face += m->channels[i].length;
    EXPECT_EQ(face, 128u);
    EXPECT_EQ(SkinMorph_CalculateMorphBufferSize(s.skin, 1), face);
    EXPECT_EQ(SkinMorph_CalculateMorphBufferSize(s.skin, 0), face);
    EXPECT_EQ(HWMorphGetNumTargets(m), 6);
}

}  // namespace
