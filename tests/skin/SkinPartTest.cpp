// Part and texture selections: clamping, selectors, the apply switch, defaults, exclusions, texture
// resolution and texture lists.
#include "graphics/DynTex.h"
#include "tests/skin/SkinFixture.h"

namespace {

// The golfer with selectors on the hat's cap: one hides the right glove (sub-state -1), one names no
// part. The glove's second state gets a second sub-state (its first state keeps one).
skinw::Skin GolferWithSelector() {
    skinw::Skin d = skinw::GolferSkin();
    skinw::Model& m = d.model;
    m.selectors = {{"GloveR", -1}, {"NoSuchPart", 0}};
    m.states[9].numSelectors = 2;  // hat: state 1 "cap"
    m.states[9].firstSelector = 0;
    // The right glove's "glove" state gets a second sub-state (the bare hand again).
    m.states[3].numSubStates = 2;
    m.subNodes.insert(m.subNodes.begin() + 4, m.subNodes[2]);
    for (size_t s = 4; s < m.states.size(); ++s) m.states[s].firstSubNode += 1;
    m.exclusionRanges.insert(m.exclusionRanges.begin() + 4, {0, 0});
    return d;
}

struct SwitchGuard {
    uint8_t saved = SkinPart_IsApplyStateChangesEnabled();
    ~SwitchGuard() { SkinPart_EnableApplyStateChanges(saved); }
};

TEST(SkinPart, StateSelectionClampsAndAppliesSelectors) {
    SwitchGuard guard;
    SkinPart_EnableApplyStateChanges(1);
    LoadedSkin s(GolferWithSelector());
    ASSERT_NE(s.skin, nullptr);
    const int32_t hat = SkinPart_GetPartByHash(s.skin, Hash("hat"));
    const int32_t glove = SkinPart_GetPartByHash(s.skin, Hash("GloveR"));
    ASSERT_EQ(hat, 5);
    EXPECT_EQ(SkinPart_GetStateByHash(s.skin, hat, Hash("CAP")), 1);
    EXPECT_EQ(SkinPart_GetNumSelectorsForState(s.skin, hat, 1), 2);
    int32_t part = 0, sub = 0;
    SkinPart_GetSelectorForState(s.skin, hat, 1, 1, &part, &sub);
    EXPECT_EQ(part, -1);
    EXPECT_EQ(sub, -1);
    // A state equal to the count stores -1 and applies no selectors.
    s->flags &= ~kSkinRebuildUsed;
    SkinPart_SetPartState(s.skin, hat, 2);
    EXPECT_EQ(s->partStates[0][hat].state, -1);
    EXPECT_EQ(s->partStates[0][glove].sub, 0);
    EXPECT_TRUE(s->flags & kSkinRebuildUsed);
    // The cap's selector sets the glove's sub-state in every buffer; the unknown part is skipped.
    SkinPart_GetSelectorForState(s.skin, hat, 1, 0, &part, &sub);
    EXPECT_EQ(part, glove);
    EXPECT_EQ(sub, -1);
    SkinPart_SetPartState(s.skin, hat, 1);
    for (int b = 0; b < 4; ++b) {
        EXPECT_EQ(s->partStates[b][hat].state, 1);
        EXPECT_EQ(s->partStates[b][glove].sub, -1);
    }
    // A sub-state equal to the smallest sub-state count of the part's states (1) becomes 0;
    // negative values pass.
    SkinPart_SetPartSubState(s.skin, glove, 1);
    EXPECT_EQ(s->partStates[0][glove].sub, 0);
    SkinPart_SetPartSubState(s.skin, glove, -2);
    EXPECT_EQ(s->partStates[0][glove].sub, -2);
    // Out of range parts and null skins do nothing.
    SkinPart_SetPartState(s.skin, 99, 0);
    SkinPart_SetPartState(nullptr, 0, 0);
    EXPECT_EQ(SkinPart_GetNumParts(nullptr), 0);
}

TEST(SkinPart, WithTheSwitchOffOnlyBufferThreeChanges) {
    SwitchGuard guard;
    LoadedSkin s(skinw::GolferSkin());
    ASSERT_NE(s.skin, nullptr);
    SkinPart_EnableApplyStateChanges(0);
    s->flags &= ~kSkinRebuildUsed;
    SkinPart_SetPartState(s.skin, 5, 1);
    SkinPart_SetTextureState(s.skin, 0, 2, 1);
    EXPECT_EQ(s->partStates[3][5].state, 1);
    EXPECT_EQ(s->textureStates[3][0].state, 2);
    for (int b = 0; b < 3; ++b) {
        EXPECT_EQ(s->partStates[b][5].state, 0);
        EXPECT_EQ(s->textureStates[b][0].state, 1);
    }
    EXPECT_FALSE(s->flags & kSkinRebuildUsed);
}

TEST(SkinPart, TextureDefaultsAndClamps) {
    SwitchGuard guard;
    SkinPart_EnableApplyStateChanges(1);
    LoadedSkin s(skinw::GolferSkin());
    ASSERT_NE(s.skin, nullptr);
    const int32_t shirt = SkinPart_GetTextureByName(s.skin, "shirt");
    const int32_t hair = SkinPart_GetTextureByName(s.skin, "haircolor");
    ASSERT_EQ(shirt, 0);
    ASSERT_EQ(hair, 1);
    // "Defaults" is the shirt's state 1; the hair has none and starts in state 0; both first variants.
    EXPECT_EQ(s->textureStates[0][shirt].state, 1);
    EXPECT_EQ(s->textureStates[0][hair].state, 0);
    EXPECT_EQ(s->textureStates[0][hair].sub, 0);
    EXPECT_EQ(SkinPart_GetTextureNodeByName(s.skin, shirt, "striped"), 2);
    EXPECT_EQ(SkinPart_GetTextureTintByHash(s.skin, shirt, 2, Hash("stripe_blue")), 1);
    HashString name;
    SkinPart_GetTextureTintName(&name, s.skin, hair, 0, 2);
    EXPECT_TRUE(name.IsEquals(Hash("hair_blond")));
    SkinPart_GetTextureTintName(&name, s.skin, hair, 0, 3);
    EXPECT_TRUE(name.IsEmpty());
    // A state out of range becomes 0, a variant out of range -1.
    SkinPart_SetTextureState(s.skin, shirt, 7, 5);
    EXPECT_EQ(s->textureStates[0][shirt].state, 0);
    EXPECT_EQ(s->textureStates[0][shirt].sub, -1);
}

TEST(SkinPart, TextureResolutionOfOneMaterial) {
    SwitchGuard guard;
    SkinPart_EnableApplyStateChanges(1);
    skinw::Skin d = skinw::GolferSkin();
    // The shirt material carries two UV transforms.
    d.model.materials[1].flags = 0x2;
    d.model.materials[1].numUV = 2;
    LoadedSkin s(d);
    ASSERT_NE(s.skin, nullptr);
    const HWDataHeaderT* m = s.model();
    struct Case {
        int32_t state, variant;
        const char* name;
        int32_t texture;
        float uScale;
        bool result;
    };
    // The striped state takes its own name and texture and UV transform 1; the default state keeps
    // the name; a variant of -1 leaves no texture.
    const Case cases[] = {
        {1, 0, "shirt", 0, 1.0f, true},
        {1, 1, "shirt", 1, 1.0f, true},
        {2, 1, "stripe", 3, 0.5f, true},
        {0, -1, "shirt", -1, 1.0f, false},
    };
    for (const Case& c : cases) {
        SkinPart_SetTextureState(s.skin, 0, c.state, c.variant);
        HWDataMaterialT copy = m->materials[1];
        uint32_t* data = nullptr;
        uint32_t last = 99;
        EXPECT_EQ(SkinPart_SwapTexture(s.skin, &copy, &data, &last, 0), c.result) << c.state;
        EXPECT_TRUE(copy.name.IsEquals(Hash(c.name))) << c.state;
        EXPECT_EQ(copy.texture, c.texture) << c.state;
        EXPECT_FLOAT_EQ(copy.uv[0], c.uScale) << c.state;
        if (c.texture >= 0) {
            EXPECT_EQ(data, m->textures[c.texture].values);
            EXPECT_EQ(last, m->textures[c.texture].last);
        } else {
            EXPECT_EQ(data, nullptr);
        }
    }
    // A UV choice past the material's count uses its first transform.
    s.model()->texStates[2].uvChoice = 5;
    SkinPart_SetTextureState(s.skin, 0, 2, 0);
    HWDataMaterialT copy = m->materials[1];
    SkinPart_SwapTexture(s.skin, &copy, nullptr, nullptr, 0);
    EXPECT_FLOAT_EQ(copy.uv[0], 1.0f);
}

TEST(SkinPart, HairColorOverridesAnEarlierNonDefaultMatch) {
    SwitchGuard guard;
    SkinPart_EnableApplyStateChanges(1);
    skinw::Skin d = skinw::GolferSkin();
    // A second part, "Tint", also names "hair" and comes first; HairColor still decides the texture.
    d.model.texParts.insert(d.model.texParts.begin(), {"Tint", 1, 1, 3, 3});
    LoadedSkin s(d);
    ASSERT_NE(s.skin, nullptr);
    SkinPart_SetTextureState(s.skin, 0, 0, 1);  // Tint: hair_black, non-default
    SkinPart_SetTextureState(s.skin, 2, 0, 0);  // HairColor: variant 0 (hair_brown)
    HWDataMaterialT copy = s.model()->materials[3];
    SkinPart_SwapTexture(s.skin, &copy, nullptr, nullptr, 0);
    EXPECT_EQ(copy.texture, 4);
    // A plain part after a non-default match with variant 0 does not override.
    d.model.texParts[2].name = "Other";
    LoadedSkin t(d);
    SkinPart_SetTextureState(t.skin, 0, 0, 1);
    SkinPart_SetTextureState(t.skin, 2, 0, 0);
    copy = t.model()->materials[3];
    SkinPart_SwapTexture(t.skin, &copy, nullptr, nullptr, 0);
    EXPECT_EQ(copy.texture, 5);
}

TEST(SkinPart, TheCapExcludesTheHair) {
    SwitchGuard guard;
    SkinPart_EnableApplyStateChanges(1);
    LoadedSkin s(skinw::GolferSkin());
    ASSERT_NE(s.skin, nullptr);
    const HWDataHeaderT* m = s.model();
    EXPECT_EQ(m->exclusionBits[0], 0u);
    SkinPart_SetPartState(s.skin, 5, 1);
    SkinPart_FillInMaterialExclusionArray(s.skin, 0);
    EXPECT_EQ(m->exclusionBits[0], 1u << 3);
    SkinPart_SetPartSubState(s.skin, 5, -1);
    SkinPart_FillInMaterialExclusionArray(s.skin, 0);
    EXPECT_EQ(m->exclusionBits[0], 0u);
}

TEST(SkinPart, TextureListsNameEachTextureOnce) {
    SwitchGuard guard;
    SkinPart_EnableApplyStateChanges(1);
    LoadedSkin s(skinw::GolferSkin());
    ASSERT_NE(s.skin, nullptr);
    TSkin* skins[2] = {s.skin, s.skin};
    DynTexList_t rows[40];
    // Skin, shirt (two boxes and the arms) and trousers resolve to few names; the shadow material
    // (flag 0x1) takes no row; the second skin adds nothing new.
    const int32_t n = SkinPart_CreateTextureList(skins, 2, rows, 40, nullptr, 0);
    std::vector<std::string> names;
    for (int32_t i = 0; i < n; ++i) {
        char text[17];
        rows[i].id.ToString(text, sizeof text);
        names.push_back(text);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"trousers", "shirt", "skin", "hair"}));
    // The capacity drops the rows past it.
    EXPECT_EQ(SkinPart_CreateTextureList(skins, 1, rows, 2, nullptr, 0), 2);
    // Every state of every part: the glove adds its row.
    const uint8_t all[2] = {1, 0};
    EXPECT_EQ(SkinPart_CreateTextureList(skins, 1, rows, 40, all, 0), 5);
    DynTexList_t* list = nullptr;
    EXPECT_EQ(SkinPart_CreateTextureListAll(skins, 1, &list), 5);
    SKN_Free(list);
}

TEST(SkinPart, MatrixBufferSizeIsCappedByTheMatrixChannels) {
    LoadedSkin s(skinw::GolferSkin());
    ASSERT_NE(s.skin, nullptr);
    // Every part's sub-nodes use the one shared matrix channel.
    EXPECT_EQ(SkinPart_CalculateMatrixBufferSize(s.skin), s.model()->channels[0].length);
}

}  // namespace
