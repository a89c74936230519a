// The body-slider pass: values in hundredths, pairs sharing a limit, effects narrowing ranges, bone,
// animation and morph modifiers of the ranges the values fall in, the preset path of roster golfers, and
// the sky-condition table.
#include <cstring>

#include "anim/Skeleton.h"
#include "character/CharSlider.h"
#include "createplayer/CrAPVitals.h"
#include "createplayer/FECharRenderMgr.h"
#include "createplayer/LogoDesign.h"
#include "createplayer/Preset.h"
#include "createplayer/Preset.h"
#include "tools/writers/CrAPPresetWriter.h"
#include "tests/character/CharacterFixture.h"

namespace {

class CharacterSliderTest : public CharacterTest {
protected:
    void TearDown() override {
        for (CharSlider_SliderDefinitions_t* d : defs) CharSlider_Free(d, kMemoryPoolDefault);
        CharacterTest::TearDown();
    }
    CharSlider_SliderDefinitions_t* Defs(const charw::Sliders& s) {
        Bytes b = charw::WriteSliders(s);
        char* cursor = reinterpret_cast<char*>(b.data());
        bool refused = false;
        CharSlider_SliderDefinitions_t* d =
            CharSlider_CreateDefinitionsFromMem(&cursor, 0, kMemoryPoolDefault, cursor + b.size(), &refused);
        if (d) defs.push_back(d);
        return d;
    }
    std::vector<CharSlider_SliderDefinitions_t*> defs;
};

charw::Slider Plain(int32_t id) {
    charw::Slider s;
    s.id = id;
    return s;
}

TEST_F(CharacterSliderTest, ValuesAreHundredthsKeptBelowOne) {
    charw::Sliders s;
    for (int32_t id : {0, 1, 2, 3, 80}) s.sliders.push_back(Plain(id));
    CharSlider_SliderDefinitions_t* d = Defs(s);
    ASSERT_NE(d, nullptr);
    TCharacter* c = Load(charw::WriteCharacter(charw::Golfer(0)), 23);
    ASSERT_NE(c, nullptr);
    int8_t values[72] = {};
    values[0] = -20;
    values[1] = 100;
    values[2] = 50;
    values[3] = 0;
    c->skeleton->modifiersChanged = 0;
    CharSlider_UpdateCharacterBasedOnSliderValues(d, c->skeleton, c->skins, 72, values, &c->faceBlender);
    const float want[5] = {0.0f, 0.9999899864196777f, 0.5f, 0.0f, 0.0f};  // id 80 is past the 72 values
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(d->states[i].value, want[i]) << i;
        EXPECT_EQ(d->states[i].minimum, 0.0f);
        EXPECT_EQ(d->states[i].maximum, 1.0f);
    }
    EXPECT_EQ(c->skeleton->modifiersChanged, 1);
    // Nothing without every input.
    values[2] = 10;
    CharSlider_UpdateCharacterBasedOnSliderValues(d, c->skeleton, c->skins, 72, nullptr, &c->faceBlender);
    CharSlider_UpdateCharacterBasedOnSliderValues(nullptr, c->skeleton, c->skins, 72, values, &c->faceBlender);
    EXPECT_EQ(d->states[2].value, 0.5f);
    Character_Free(c, 0);
}

TEST_F(CharacterSliderTest, PairsAndEffectsNarrowEachOther) {
    charw::Sliders s;
    charw::Slider a = Plain(0), b = Plain(1), src = Plain(2), up = Plain(3), down = Plain(4), back = Plain(5);
    a.pairs.push_back({1, 1.0f});
    src.effects.push_back({3, 0x1, 0.2f, 0.8f, 0.5f});
    src.effects.push_back({4, 0x2, 0.2f, 0.8f, 0.5f});
    src.effects.push_back({5, 0x1, 0.8f, 0.2f, 0.5f});  // from above to: full below 0.2
    for (const charw::Slider& x : {a, b, src, up, down, back}) s.sliders.push_back(x);
    CharSlider_SliderDefinitions_t* d = Defs(s);
    ASSERT_NE(d, nullptr);
    auto reset = [&] {
        for (int32_t i = 0; i < d->numSliders; ++i) d->states[i] = {0.0f, 1.0f, 0.0f, 0};
    };
    // Two partners at 0.6 with a limit of 1.0 both become 0.5; a locked partner keeps both.
    reset();
    d->states[0].value = d->states[1].value = 0.6f;
    CharSlider_NormalizePairs(d);
    EXPECT_FLOAT_EQ(d->states[0].value, 0.5f);
    EXPECT_FLOAT_EQ(d->states[1].value, 0.5f);
    reset();
    d->states[0].value = d->states[1].value = 0.6f;
    d->states[1].lock = 1;
    CharSlider_NormalizePairs(d);
    EXPECT_FLOAT_EQ(d->states[0].value, 0.6f);

    // Half way into the effects: the minimum up by 0.25 or the maximum down by 0.25, each target keeping
    // its place in its range.
    struct Case {
        float source, upMin, upValue, downMax, downValue, backMin;
    } cases[] = {
        {0.5f, 0.25f, 0.25f + 0.4f * 0.75f, 0.75f, 0.4f * 0.75f, 0.25f},
        {0.1f, 0.0f, 0.4f, 1.0f, 0.4f, 0.5f},   // before the first two, past the third's start
        {0.9f, 0.5f, 0.5f + 0.4f * 0.5f, 0.5f, 0.4f * 0.5f, 0.0f},  // beyond the first two, before the third
    };
    for (const Case& k : cases) {
        reset();
        d->states[2].value = k.source;
        for (int32_t t : {3, 4, 5}) d->states[t].value = 0.4f;
        CharSlider_PropogateEffects(d);
        EXPECT_FLOAT_EQ(d->states[3].minimum, k.upMin) << k.source;
        EXPECT_FLOAT_EQ(d->states[3].value, k.upValue) << k.source;
        EXPECT_FLOAT_EQ(d->states[4].maximum, k.downMax) << k.source;
        EXPECT_FLOAT_EQ(d->states[4].value, k.downValue) << k.source;
        EXPECT_FLOAT_EQ(d->states[5].minimum, k.backMin) << k.source;
    }
}

TEST_F(CharacterSliderTest, BoneAndAnimationModifiersFollowTheRangesTheValuesFallIn) {
    TCharacter* c = Load(charw::WriteCharacter(charw::Golfer(0)), 23);
    ASSERT_NE(c, nullptr);
    TSkeleton* sk = c->skeleton;
    charw::Sliders s;
    charw::Slider scale = Plain(0), turn = Plain(1), none = Plain(2), anim = Plain(3), edge = Plain(4);
    scale.boneRanges.push_back({0.0f, 1.0f, {{"IG_Hips", 0.9f, 1.1f, 0x7}, {"ALL_BONES", 1.0f, 2.0f, 0x200},
                                             {"IG_Nowhere", 1.0f, 2.0f, 0x1}}});
    turn.boneRanges.push_back({0.0f, 1.0f, {{"IG_Head", 0.0f, 90.0f, 0x8}}});
    none.boneRanges.push_back({0.0f, 1.0f, {{"IG_RArm", 0.0f, 0.0f, 0x8}, {"IG_RArm", 0.0f, 0.0f, 0x20},
                                            {"IG_RArm", 0.0f, 0.0f, 0x10}}});
    anim.boneRanges.push_back({0.0f, 1.0f, {{"IG_Hips", 0.0f, 0.4f, 0x400}, {"IG_Hips", 0.0f, 0.2f, 0x800}}});
    edge.boneRanges.push_back({0.0f, 0.5f, {{"IG_LArm", 1.0f, 3.0f, 0x2}}});
    edge.boneRanges.push_back({0.5f, 1.0f, {{"IG_LArm", 5.0f, 7.0f, 0x4}}});
    for (const charw::Slider& x : {scale, turn, none, anim, edge}) s.sliders.push_back(x);
    CharSlider_SliderDefinitions_t* d = Defs(s);
    ASSERT_NE(d, nullptr);
    int8_t values[72] = {25, 50, 30, 50, 50};
    DiagCapture diag;
    CharSlider_UpdateCharacterBasedOnSliderValues(d, sk, c->skins, 72, values, &c->faceBlender);
    EXPECT_TRUE(diag.contains("ART ERROR: Bone Name \"IG_Nowhere\" in slider.txt was not found in the skeleton!"));
    const int32_t hips = SKEL_BoneIndex(sk, IG_Hips), head = SKEL_BoneIndex(sk, IG_Head);
    const int32_t rArm = SKEL_BoneIndex(sk, IG_RArm), lArm = SKEL_BoneIndex(sk, IG_LArm);
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(sk->boneScale[hips][k], 0.95f);
    for (int32_t b = 0; b < sk->numBones; ++b) EXPECT_FLOAT_EQ(sk->boneLengthScale[b], 1.25f) << "every bone " << b;
    EXPECT_NE(sk->boneRotMod[head][3], 1.0f) << "a 45 degree turn";
    const float identity[4] = {0, 0, 0, 1};
    EXPECT_EQ(std::memcmp(sk->boneRotMod[rArm], identity, 16), 0) << "an all-zero rotation range does nothing";
    EXPECT_FLOAT_EQ(sk->hunchTarget, 0.2f);
    EXPECT_FLOAT_EQ(sk->elbowsOut, 0.1f);
    // 0.5 is the first range's end (not applied) and the second's start (its low value).
    EXPECT_FLOAT_EQ(sk->boneScale[lArm][1], 1.0f);
    EXPECT_FLOAT_EQ(sk->boneScale[lArm][2], 5.0f);

    // The pass starts from rest every time: the same values give the same modifiers.
    CharSlider_UpdateCharacterBasedOnSliderValues(d, sk, c->skins, 72, values, &c->faceBlender);
    EXPECT_FLOAT_EQ(sk->boneLengthScale[0], 1.25f);
    EXPECT_FLOAT_EQ(sk->boneScale[hips][0], 0.95f);
    Character_Free(c, 0);
}

TEST_F(CharacterSliderTest, MorphRangesSetTheBodySkinsWeightsByName) {
    charw::Sliders s;
    charw::Slider m = Plain(0);
    m.morphRanges.push_back({0.0f, 1.0f, {{"chest", 0.0f, 1.0f}, {"missing", 0.0f, 1.0f}}});
    s.sliders.push_back(m);
    s.morphNames = {"belly", "chest", "extra"};
    CharSlider_SliderDefinitions_t* d = Defs(s);
    ASSERT_NE(d, nullptr);
    // A body skin with two morph targets (the third name is past them).
    auto* skin = static_cast<TSkin*>(Anim_Alloc(sizeof(TSkin)));
    auto* morph = static_cast<TSkinMorphWeights*>(Anim_Alloc(sizeof(TSkinMorphWeights)));
    auto* weights = static_cast<float*>(Anim_Alloc(8));
    auto* bits = static_cast<uint32_t*>(Anim_Alloc(8));
    std::memset(static_cast<void*>(skin), 0, sizeof(TSkin));
    weights[0] = weights[1] = 0.0f;
    bits[0] = bits[1] = 0;
    morph->count = 2;
    morph->weights = weights;
    morph->changed[0] = &bits[0];
    morph->changed[1] = &bits[1];
    skin->morph = morph;
    d->states[0].value = 0.25f;
    CharSlider_SetMorphTargets(d, skin, nullptr);
    EXPECT_EQ(weights[0], 0.0f);
    EXPECT_EQ(weights[1], 0.25f);
    EXPECT_EQ(bits[0], 0x2u);
    EXPECT_EQ(bits[1], 0x2u);
    // An unchanged weight marks nothing.
    bits[0] = bits[1] = 0;
    CharSlider_SetMorphTargets(d, skin, nullptr);
    EXPECT_EQ(bits[0] | bits[1], 0u);
    for (void* p : {static_cast<void*>(skin), static_cast<void*>(morph), static_cast<void*>(weights), static_cast<void*>(bits)})
        Anim_Free(p);
}

// Streams golfer 40's presets: the hips' bone entry scales x by 1.5, turns about x by 36 units and moves
// up 36 inches; its design's global scale is 2.0; every other bone keeps its shape.
void StreamHipsPreset() {
    crappw::BoneEntry hips;
    hips.index = IG_Hips;
    const float entry[3][3] = {{0.0f, 36.0f, 0.0f}, {36.0f, 0.0f, 0.0f}, {1.5f, 1.0f, 1.0f}};
    std::memcpy(hips.component, entry, sizeof entry);
    std::vector<uint8_t> bones = crappw::BoneChunk({{40, {hips}}});
    std::vector<uint8_t> design = crappw::CharDesignChunk({{40, 2.0f, 0, 0}});
    ASSERT_TRUE(CrAP_SetPresetDataFromStream(kPresetBoneF, reinterpret_cast<char*>(bones.data()), int(bones.size())));
    ASSERT_TRUE(
        CrAP_SetPresetDataFromStream(kPresetCharDesignF, reinterpret_cast<char*>(design.data()), int(design.size())));
}

TEST_F(CharacterSliderTest, ThePresetPathScalesTurnsAndMovesTheBonesItNames) {
    TCharacter* c = Load(charw::WriteCharacter(charw::Golfer(0)), 23);
    ASSERT_NE(c, nullptr);
    TSkeleton* s = c->skeleton;
    const int32_t hips = SKEL_BoneIndex(s, IG_Hips), spine = SKEL_BoneIndex(s, IG_BsSpine);
    ASSERT_GE(hips, 0);
    ASSERT_GE(spine, 0);
    s->boneOffset[spine][0] = 0.5f;  // replaced by the preset's move (none)
    StreamHipsPreset();
    CharSlider_SetBoneModifiersFromPresets(40, s, c->skins[0], 0);
    CrAP_FreePresets(true);
    CrAP_FreeBonesBlends();
    // Scales by the entry, then by the design's global scale.
    EXPECT_EQ(s->boneScale[hips][0], 3.0f);
    EXPECT_EQ(s->boneScale[hips][1], 2.0f);
    EXPECT_EQ(s->boneScale[spine][2], 2.0f);
    // The turn's quaternion as built (not normalised) times the identity modifier.
    EXPECT_FLOAT_EQ(s->boneRotMod[hips][0], 0.017453292f * 0.02777777f * 36.0f);
    EXPECT_EQ(s->boneRotMod[hips][3], 1.0f);
    // Moves are inches, replacing the old offset.
    EXPECT_FLOAT_EQ(s->boneOffset[hips][1], 0.02777777f * 36.0f);
    EXPECT_EQ(s->boneOffset[spine][0], 0.0f);
    EXPECT_EQ(s->modifiersChanged, 1);
    Character_Free(c, 0);
}

TEST_F(CharacterSliderTest, TheSkyConditionTableIsKeptAsStored) {
    const Bytes three = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 9};
    LoadCharSkyConditionTablefromStream(Record(FourCC("CHSK"), 0, three));
    ASSERT_NE(skyTable, nullptr);
    EXPECT_EQ(numConditions, 3);
    EXPECT_EQ(std::memcmp(skyTable, three.data(), 12), 0);
    LoadCharSkyConditionTablefromStream(Record(FourCC("CHSK"), 0, Bytes{1, 2}));
    EXPECT_EQ(skyTable, nullptr) << "a table too short for one condition replaces the old with none";
    EXPECT_EQ(numConditions, 0);
    LoadCharSkyConditionTablefromStream(nullptr);
}

}  // namespace
