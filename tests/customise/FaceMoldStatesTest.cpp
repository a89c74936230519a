// The create-a-golfer editor's category map of the pro-shop flows, its search-filter reset, the face-graph
// group labels and slider groups, and the skills entry's reset of the catalogue's per-gender memories.
#include <gtest/gtest.h>

#include <cstring>

#include "career/UserInfo.h"
#include "createplayer/CrAPDB.h"
#include "customise/UIFMLoading.h"
#include "customise/UIFaceMold.h"
#include "tests/support/ProfileSetup.h"
#include "tests/uiruntime/UiRuntimeFixture.h"

namespace {

class FaceMoldStates : public ZifRuntimeTest {
protected:
    void SetUp() override {
        ZifRuntimeTest::SetUp();
        gUIFaceMold.mNewUser = 0;
        gUIFaceMold.mProShopSubIndex = 0;
    }
    void TearDown() override {
        gUIFaceMold.mNewUser = 0;
        gUIFaceMold.mProShopSubIndex = 0;
        ZifRuntimeTest::TearDown();
    }
};

TEST_F(FaceMoldStates, ProShopFlowsMapToTheirCategoryAndSubcategory) {
    struct Case {
        int32_t flow;
        uint8_t newUser;
        int16_t category;
        int32_t sub;  // with the current subcategory index 3
    };
    const Case cases[] = {
        {-1, 0, -1, 0}, {0, 0, -1, 3},  {1, 0, 1, 3},   {2, 0, 2, 3},   {3, 0, 7, 3},   {4, 0, -1, -1},
        {5, 0, 0, 3},   {6, 0, 8, 3},   {7, 0, 19, 3},  {8, 0, 20, 3},  {9, 0, 23, 3},  {10, 0, 12, 3},
        {11, 0, 12, 6}, {14, 0, 12, 9}, {15, 0, 26, 3}, {18, 0, 29, 3}, {19, 0, 13, 2}, {20, 0, 13, 0},
        {21, 0, 13, 1}, {22, 0, -1, -1}, {23, 0, -1, 3},
        // The new golfer's walkthrough shop: flows 11-13 are shirts, trousers and shoes, the subcategory kept.
        {11, 1, 1, 3},  {12, 1, 2, 3},  {13, 1, 7, 3},  {14, 1, -1, 3}, {22, 1, -1, 3}, {4, 1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flow " << c.flow << " new " << int(c.newUser));
        gUIFaceMold.mNewUser = c.newUser;
        gUIFaceMold.mProShopSubIndex = 3;
        int16_t category = 99;
        int32_t sub = 99;
        gUIFaceMold.ProShopScreenToCategory(c.flow, &category, &sub);
        EXPECT_EQ(category, c.category);
        EXPECT_EQ(sub, c.sub);
    }
    gUIFaceMold.mNewUser = 0;
    int16_t category = 99;
    gUIFaceMold.ProShopScreenToCategory(3, &category, nullptr);
    EXPECT_EQ(category, 7);
    int32_t sub = 99;
    gUIFaceMold.ProShopScreenToCategory(19, nullptr, &sub);
    EXPECT_EQ(sub, 2);
}

TEST_F(FaceMoldStates, ResettingTheSearchFilterClearsEverySwitchButKeepsTheValues) {
    FE_CrAP_Filter_t& f = gFE_CrAP_Filter;
    std::memset(&f, 1, sizeof f);
    f.category = 7;
    f.level = 3;
    gUIFaceMold.ResetSearchFilter();
    for (uint8_t flag : {f.categoryOn, f.categoryArmed, f.master, f.sponsorOn, f.levelOn, f.colorOn, f.ownedOnly,
                         f.notOwnedOnly, f.inWardrobeOnly, f.markedOnly, f.lockedOnly, f.unlockedOnly,
                         f.attributeOn, f.categoryGroupOn, f.equippedOnly, f.notEquippedOnly})
        EXPECT_EQ(flag, 0);
    EXPECT_EQ(f.resetMark, 50);
    EXPECT_EQ(f.category, 7);
    EXPECT_EQ(f.level, 3);
}

TEST_F(FaceMoldStates, TheGraphGroupLabelsDifferByGenderOnlyInTheBodyGroup) {
    for (int g = 0; g < UIFaceMold::kGraphGroups; ++g)
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(testing::Message() << g << "/" << k);
            const bool same = std::strcmp(UIFaceMold::ag_labels_male[g][k], UIFaceMold::ag_labels_female[g][k]) == 0;
            EXPECT_EQ(same, g != 12);
        }
    EXPECT_STREQ(UIFaceMold::ag_labels_female[12][0], "UI_FMG_LOWER_BODY");
    EXPECT_STREQ(UIFaceMold::ag_labels_male[2][2], "UI_SKULL_LENGTH");
}

// A pointer position sets one stick's two axes (the second fraction drives the first axis) and their
// sides of the middle; the group's sliders take the values, inverted where marked, and a missing slider
// is skipped. A position beyond the graph's edge counts as the edge.
TEST_F(FaceMoldStates, AStickGroupWritesItsAxesToItsSliders) {
    OpenProfilesOnce();
    ResetProfile(0);
    CrAPInfo_t* crap = GetUserInfo(0)->GetCrAPInfo();
    ASSERT_NE(crap, nullptr);
    USERMgr()->SetCurrentUser(0);
    AnalogStickGroup g{};
    g.invert[0][0] = 1;
    g.slider[0][0] = 16;
    g.slider[0][1] = 22;
    g.slider[1][0] = UIFaceMold::kNoSlider;
    g.slider[1][1] = 19;
    g.value[1][1] = 70;
    EXPECT_EQ(g.UpdateValuesFromMouse(AnalogStickGroup::kLeft, 0.25f, 0.8f, 0), 1);
    EXPECT_EQ(g.value[0][0], 80);
    EXPECT_EQ(g.value[0][1], 25);
    EXPECT_EQ(g.direction[0][0], 1);
    EXPECT_EQ(g.direction[0][1], -1);
    EXPECT_EQ(crap->sliders[16], 20) << "inverted: 100 - 80";
    EXPECT_EQ(crap->sliders[22], 25);
    EXPECT_EQ(crap->sliders[19], 70) << "the other stick's slider is written too";

    g.UpdateValuesFromMouse(AnalogStickGroup::kLeft, 1.7f, -0.4f, 0);
    EXPECT_EQ(g.value[0][0], 0);
    EXPECT_EQ(g.value[0][1], 100);
    EXPECT_EQ(crap->sliders[16], 100);
    EXPECT_EQ(crap->sliders[22], 100);
}

// The skills entry serves the golfer's gender: a golfer of the other gender than the catalogue's starts the
// shop's per-category memories afresh (subcategories -1, last categories 30, last index -1) and switches the
// catalogue; a golfer of the same gender keeps them.
TEST_F(FaceMoldStates, TheSkillsEntryResetsTheShopMemoriesOnlyForAnotherGender) {
    OpenProfilesOnce();
    ResetProfile(0);
    USERMgr()->SetCurrentUser(0);
    GetUserInfo(0)->GetCrAPInfo()->gender = 1;
    FE_CrAPDB* db = FE_CrAPDBMgr();
    ASSERT_NE(db, nullptr);
    // A catalogue header without records: enough for the catalogue's gender.
    FE_CrAPDBHeader header{};
    FE_CrAPDBHeader* const kept = FE_CrAPDB::gFE_CrAPDB;
    FE_CrAPDB::gFE_CrAPDB = &header;
    for (int32_t genderBefore : {0, 1}) {
        SCOPED_TRACE(genderBefore);
        header.currentGender = static_cast<int8_t>(genderBefore);
        FE_CrAP_subCats[2][3] = 7;
        FE_CrAP_LastCategoryForSubcats[1] = 4;
        FE_CrAP_LastUsedIndex = 5;
        gUIFaceMold.mState = 0;
        gUIFaceMold.mDepth = 0;
        gUIFaceMold.mLayout = 0;
        gUIFaceMold.Init();
        gUIFMGolfer.mState = 0;
        gUIFMGolfer.Init();
        gUIFaceMold.Show(3);
        const bool reset = genderBefore == 0;
        EXPECT_EQ(FE_CrAP_subCats[2][3], reset ? -1 : 7);
        EXPECT_EQ(FE_CrAP_subCats[4][63], reset ? -1 : FE_CrAP_subCats[4][63]);
        EXPECT_EQ(FE_CrAP_LastCategoryForSubcats[1], reset ? 30 : 4);
        EXPECT_EQ(FE_CrAP_LastUsedIndex, reset ? -1 : 5);
        EXPECT_EQ(db->GetCurrentGender(), 1);
        EXPECT_EQ(gUIFaceMold.mLayout, 4);
        gUIFaceMold.Close();
        gUIFMGolfer.Close();
    }
    FE_CrAPDB::gFE_CrAPDB = kept;
}

}  // namespace
