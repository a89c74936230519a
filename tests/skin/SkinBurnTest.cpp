// The model burn: what each part keeps by its list, mask and current state, the material exclusion of
// parts with explicit states, live and baked morph targets, frozen textures, the renumbered weight
// groups and bindings, and the refusals that leave a skin unburned.
#include "character/SkinBurn.h"
#include "tests/skin/SkinFixture.h"
#include "tests/support/DiagCapture.h"

namespace {

// The golfer's parts (see the writer): body, head, GloveR, GloveL, PocketGlove, hat, shadow.
enum { kBody, kHead, kGloveR, kGloveL, kPocket, kHat, kShadow };
// Geometries of the golfer (writer order): 12 body boxes, face, hair, cap, hands and gloves, pocket,
// shadow, then the face's six targets.
enum { kFace = 12, kHair, kCap, kRHand, kRGlove, kLHand, kLGlove, kPocketGeom, kShadowGeom, kTarget0 };

// The source geometry of each geometry of the burned image, read through the first channel's data
// (every box has its own position channel); a target place holder without channels gives -2.
struct Burned {
    LoadedSkin s{skinw::GolferSkin()};
    // First bytes of each source geometry's position data, to recognise it after the burn.
    std::vector<std::vector<uint8_t>> sourcePositions;
    Burned() {
        const HWDataHeaderT* m = s.model();
        for (int32_t g = 0; g < m->numGeoms; ++g) sourcePositions.push_back(Positions(m, g));
    }
    static std::vector<uint8_t> Positions(const HWDataHeaderT* m, int32_t g) {
        const HWSGeomT& geom = m->geoms[g];
        const int32_t n = HWModel_GeomChannelCount(m, &geom);
        for (int32_t k = 0; k < n; ++k) {
            const int32_t c = m->channelIndices[geom.firstChannel + k];
            if (c < 0) continue;
            const HWChannelT& ch = m->channels[c];
            if ((ch.flags & 0x10u) && ch.data) return std::vector<uint8_t>(ch.data.get(), ch.data.get() + 8 * ch.count);
        }
        return {};
    }
    // Whether the burned image still has a drawn geometry with the positions of source geometry `g`.
    bool Kept(int32_t g) const {
        const HWDataHeaderT* m = s.model();
        for (int32_t n = 0; n < m->numGeomIndices; ++n) {
            const int32_t i = m->geomIndices[n];
            if (i >= 0 && !sourcePositions[g].empty() && Positions(m, i) == sourcePositions[g]) return true;
        }
        return false;
    }
};

TEST(SkinBurn, EachPartKeepsWhatItsListMaskAndCurrentStateSay) {
    const uint32_t gloveOnly[4] = {0x2u, 0, 0, 0};
    const uint32_t none[4] = {0, 0, 0, 0};
    struct Case {
        const char* what;
        int32_t gloveRState;      // current state of GloveR in buffer 0
        std::vector<int32_t> list;  // swappable parts
        const uint32_t* mask;       // GloveR's mask when listed
        bool bare, glove;
    } cases[] = {
        {"unlisted part keeps its current state", 1, {}, nullptr, false, true},
        {"unlisted part at state -1 keeps every state", -1, {}, nullptr, true, true},
        {"listed part without a mask keeps every state", 0, {kGloveR}, nullptr, true, true},
        {"listed part with an all-zero mask keeps every state", 0, {kGloveR}, none, true, true},
        {"listed part keeps the states of its mask", 0, {kGloveR}, gloveOnly, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Burned b;
        ASSERT_NE(b.s.skin, nullptr);
        b.s->partStates[0][kGloveR].state = c.gloveRState;
        std::vector<int32_t> list = c.list;
        list.push_back(-1);
        const uint32_t* masks[] = {c.mask};
        const int32_t live[] = {-1};
        ASSERT_TRUE(SkinBurn_BurnModel(b.s.skin, list.data(), masks, live, 1));
        EXPECT_EQ(b.Kept(kRHand), c.bare);
        EXPECT_EQ(b.Kept(kRGlove), c.glove);
        // Parts in state 0 keep only it: the cap and the pocket (state 1) leave the model.
        EXPECT_TRUE(b.Kept(kLHand));
        EXPECT_FALSE(b.Kept(kLGlove));
        EXPECT_FALSE(b.Kept(kCap));
        EXPECT_FALSE(b.Kept(kPocketGeom));
        EXPECT_TRUE(b.Kept(0));
        EXPECT_TRUE(b.Kept(kShadowGeom));
    }
}

TEST(SkinBurn, AnExcludedMaterialDropsAGeometryOnlyFromPartsWithExplicitStates) {
    for (const bool headListed : {false, true}) {
        SCOPED_TRACE(headListed);
        Burned b;
        ASSERT_NE(b.s.skin, nullptr);
        b.s->partStates[0][kHat].state = 1;  // the cap excludes the hair's material
        const int32_t list[] = {headListed ? kHead : -1, -1};
        const int32_t live[] = {-1};
        ASSERT_TRUE(SkinBurn_BurnModel(b.s.skin, list, nullptr, live, 1));
        EXPECT_TRUE(b.Kept(kCap));
        EXPECT_TRUE(b.Kept(kFace));
        EXPECT_EQ(b.Kept(kHair), headListed);
    }
}

TEST(SkinBurn, LiveTargetsStayMorphableAndTheOthersAreBakedIn) {
    Burned b;
    ASSERT_NE(b.s.skin, nullptr);
    // Lower lids (targets 0 and 1) fully on; targets 4 and 5 (upper lids) stay live.
    b.s->morph->weights[0] = 1.0f;
    b.s->morph->weights[1] = 1.0f;
    b.s->morph->weights[4] = 0.5f;
    const std::vector<uint8_t> before = b.sourcePositions[kFace];
    const int32_t list[] = {-1};
    const int32_t live[] = {4, 5, -1};
    ASSERT_TRUE(SkinBurn_BurnModel(b.s.skin, list, nullptr, live, 1));
    EXPECT_EQ(b.s->morph->weights[4], 0.0f);  // a live target is not baked into the positions
    const HWDataHeaderT* m = b.s.model();
    const HWSGeomT* face = nullptr;
    for (int32_t g = 0; g < m->numGeoms; ++g)
        if (m->geoms[g].flags & kGeomMorphed) face = &m->geoms[g];
    ASSERT_NE(face, nullptr);
    // The run of targets reaches the last live one; the baked ones before it hold their places without
    // channels.
    ASSERT_EQ(face->numTargets, 6);
    for (int32_t t = 0; t < 6; ++t) EXPECT_EQ(m->geoms[face->firstTarget + t].batches, t >= 4 ? 1 : 0) << t;
    EXPECT_EQ(HWMorphGetNumTargets(m), 6);
    // Vertices 4 and 5 of the face rose by the lower lids' lift (400); vertex 6 did not move.
    const std::vector<uint8_t> after = Burned::Positions(m, int32_t(face - m->geoms.get()));
    ASSERT_EQ(after.size(), before.size());
    auto y = [](const std::vector<uint8_t>& d, int v) {
        int16_t r;
        std::memcpy(&r, d.data() + v * 8 + 2, 2);
        return r;
    };
    EXPECT_EQ(y(after, 4), y(before, 4) + 400);
    EXPECT_EQ(y(after, 5), y(before, 5) + 400);
    EXPECT_EQ(y(after, 6), y(before, 6));
}

TEST(SkinBurn, WithoutLiveTargetsTheFaceIsAPlainGeometry) {
    Burned b;
    ASSERT_NE(b.s.skin, nullptr);
    const int32_t none[] = {-1};
    ASSERT_TRUE(SkinBurn_BurnModel(b.s.skin, none, nullptr, none, 1));
    const HWDataHeaderT* m = b.s.model();
    EXPECT_EQ(HWMorphGetNumTargets(m), 0);
    for (int32_t g = 0; g < m->numGeoms; ++g) EXPECT_FALSE(m->geoms[g].flags & kGeomMorphed) << g;
    // Only the matrix channel (channel 0) is still overridden.
    EXPECT_EQ(m->numOverridable, 1);
    for (int32_t c = 0; c < m->numChannels; ++c) {
        if (m->channels[c].flags & kChanPosition) {
            EXPECT_FALSE(m->channels[c].flags & kChanOverridable) << c;
        }
    }
}

TEST(SkinBurn, WithoutKeptTexturesMaterialsAreFrozen) {
    for (const int32_t retain : {0, 1}) {
        SCOPED_TRACE(retain);
        Burned b;
        ASSERT_NE(b.s.skin, nullptr);
        const int32_t texParts = b.s.model()->numTexParts;
        const int32_t textures = b.s.model()->numTextures;
        const int32_t none[] = {-1};
        ASSERT_TRUE(SkinBurn_BurnModel(b.s.skin, none, nullptr, none, retain));
        const HWDataHeaderT* m = b.s.model();
        if (retain) {
            EXPECT_EQ(m->numTexParts, texParts);
            EXPECT_EQ(m->numTextures, textures);
            continue;
        }
        EXPECT_EQ(m->numTexParts, 0);
        EXPECT_EQ(m->numTexStates, 0);
        EXPECT_LT(m->numTextures, textures);
        for (int32_t i = 0; i < m->numMaterials; ++i) {
            EXPECT_EQ(m->materials[i].numUV, 0) << i;
            EXPECT_FALSE(m->materials[i].flags & kMatUVTransform) << i;
            EXPECT_LT(m->materials[i].texture, m->numTextures) << i;
        }
    }
}

// Two bones, two weight groups (matrices 2 and 3) and a part of two states: state 0 a box on group 3,
// state 1 a box on group 2. Binding 0 names the matrix channel.
skinw::Skin TwoGroups() {
    skinw::Skin d;
    d.pose.resize(2);
    d.groups = {{2, {0, 1, 0}, {0.5f, 0.5f, 0}}, {2, {0, 1, 0}, {0.25f, 0.75f, 0}}};
    skinw::Model& m = d.model;
    m.materials = {{"box", 1, 0, -1, 0, {1, 1, 0, 0}}};
    m.passes = {{{3}, 0, 0}};
    m.channels.push_back({0x300000u, 4, skinw::MatrixData(4), false, 0});
    std::array<int16_t, 8> three, two;
    three.fill(3);
    two.fill(2);
    const int32_t a = skinw::AddBox(m, {{0, 0, 0}, {0, 0.5f, 0}, 0.1f, 0, three, false}, 0, 0);
    const int32_t b = skinw::AddBox(m, {{1, 0, 0}, {1, 0.5f, 0}, 0.1f, 0, two, false}, 0, 0);
    skinw::AddPart(m, "box", {{"a", {a}}, {"b", {b}}});
    d.bindings.push_back({0, {0, 1, 2, 3}});
    return d;
}

TEST(SkinBurn, UnusedWeightGroupsLeaveAndVerticesAreRenumbered) {
    LoadedSkin s(TwoGroups());
    ASSERT_NE(s.skin, nullptr);
    const int32_t none[] = {-1};
    ASSERT_TRUE(SkinBurn_BurnModel(s.skin, none, nullptr, none, 1));
    const TSKNHeaderS* h = s->header;
    EXPECT_EQ(h->numMatrices, 3u);
    EXPECT_FLOAT_EQ(h->weightGroups[2].weight[0], 0.25f);  // group 3 is now matrix 2
    const HWDataHeaderT* m = s.model();
    int32_t positions = 0;
    for (int32_t c = 0; c < m->numChannels; ++c) {
        const HWChannelT& ch = m->channels[c];
        if (!(ch.flags & 0x10u)) continue;
        ++positions;
        for (uint32_t v = 0; v < ch.count; ++v) {
            int16_t mi;
            std::memcpy(&mi, ch.data.get() + v * 8 + 6, 2);
            EXPECT_EQ(mi, 2);
        }
    }
    EXPECT_EQ(positions, 1);
    ASSERT_EQ(h->numBindings, 1u);
    EXPECT_EQ(h->bindings[0].count, 3);
    for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(h->bindings[0].array[k], uint32_t(k));
    const HWChannelT& matrices = m->channels[h->bindings[0].channel];
    EXPECT_EQ(matrices.count, 3u);
    EXPECT_EQ(matrices.length, 3u * 64u);
    // The rebuilt header block holds its sections inside itself.
    const uint32_t lo = AddrOf(h), hi = lo + h->size;
    for (uint32_t a : {h->pose.raw(), h->weightGroups.raw(), h->bindings.raw(), h->bindings[0].array.raw()}) {
        EXPECT_GE(a, lo);
        EXPECT_LT(a, hi);
        EXPECT_EQ(a % 4, 0u);
    }
}

TEST(SkinBurn, AGroupBlendingAnotherGroupKeepsIt) {
    skinw::Skin d = TwoGroups();
    d.groups[1] = {2, {0, 2, 0}, {0.5f, 0.5f, 0}};  // matrix 3 blends bone 0 and group 2
    LoadedSkin s(d);
    ASSERT_NE(s.skin, nullptr);
    const int32_t none[] = {-1};
    ASSERT_TRUE(SkinBurn_BurnModel(s.skin, none, nullptr, none, 1));
    EXPECT_EQ(s->header->numMatrices, 4u);
    EXPECT_EQ(s->header->weightGroups[3].index[1], 2);
}

TEST(SkinBurn, AStateOfAHundredOrMoreKeepsEveryStateOfThePart) {
    LoadedSkin s(TwoGroups());
    ASSERT_NE(s.skin, nullptr);
    HWBurnStateT* burn = HWBurnBegin(s.model());
    ASSERT_NE(burn, nullptr);
    const uint32_t retainAll = 1u << (kBurnRetainAllBit - 96);
    EXPECT_EQ(burn->stateMasks[3], retainAll);
    for (const int32_t state : {100, 127, 128, 5000, -1}) HWBurnPart(burn, 0, state);
    EXPECT_EQ(burn->stateMasks[0], 0u);
    EXPECT_EQ(burn->stateMasks[3], retainAll);
    HWBurnPart(burn, 0, 1);
    EXPECT_EQ(burn->stateMasks[0], 2u);
    EXPECT_EQ(burn->stateMasks[3], 0u);
    HWBurnFree(burn);
}

TEST(SkinBurn, MissingStreamedDataLeavesTheSkinUnburned) {
    skinw::Skin d = TwoGroups();
    d.model.channels[1].streamed = true;  // box a's positions have not arrived
    LoadedSkin s(d);
    ASSERT_NE(s.skin, nullptr);
    const HWDataHeaderT* before = s.model();
    const int32_t channels = before->numChannels;
    const int32_t none[] = {-1};
    DiagCapture diag;
    EXPECT_FALSE(SkinBurn_BurnModel(s.skin, none, nullptr, none, 1));
    EXPECT_EQ(s.model(), before);
    EXPECT_EQ(s.model()->numChannels, channels);
    EXPECT_FALSE(diag.lines().empty());
}

TEST(SkinBurn, AnInPlaceSkinOwnsItsBurnedBlocks) {
    // Loaded in place (in game memory), burned, then released: the new blocks are the skin's.
    AnimSetUpOnce();
    const Bytes bytes = skinw::WriteSkin(TwoGroups());
    ArenaBytes copy(bytes);
    TSkin* skin = SKN_LoadFromMem(copy.p, copy.size, 0, 1);
    ASSERT_NE(skin, nullptr);
    const int32_t none[] = {-1};
    ASSERT_TRUE(SkinBurn_BurnModel(skin, none, nullptr, none, 1));
    EXPECT_FALSE(skin->flags & kSkinInPlace);
    EXPECT_NE(static_cast<void*>(skin->header.get()), static_cast<void*>(copy.p));
    SKN_Release(skin);
}

}  // namespace
