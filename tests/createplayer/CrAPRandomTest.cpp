// Random choices for a created golfer: the keep roll, owned and unlocked candidates, the hair, brow and
// facial-hair rules, and slider values inside the vitals ranges.
#include <algorithm>
#include <set>

#include "core/Misc.h"
#include "createplayer/CrAPRandom.h"
#include "tests/createplayer/CrAPProfileFixture.h"
#include "tests/support/DiagCapture.h"

namespace {

class CrAPRandomTest : public CrAPProfileTest {
protected:
    std::vector<int32_t> Entries(const char* function, int32_t category) const {
        std::vector<int32_t> out;
        for (const auto& c : Calls(function))
            if (c[0] == category) out.push_back(c[2]);
        return out;
    }
};

TEST_F(CrAPRandomTest, TheKeepRollAndTheCandidates) {
    // Skins: 0 owned, 1 shop item (not owned), 2 owned but locked, 3 owned.
    Load({CrAPItem("a", 9, "skin", 25, 0), CrAPItem("b", 9, "skin", 25, 1), CrAPItem("c", 9, "skin", 25, 0, 0, 12),
          CrAPItem("d", 9, "skin", 25, 0), CrAPItem("x", 10, "blemish", 26, 1)});
    Misc_SetSeedFunc(RANDOM_GAME, 5);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(FE_CrAP_RandomizeCrAPCategoryAndSubcategoryItem(*profile, 9, 0, 100), -1) << "100 always keeps";
    EXPECT_TRUE(gCrAPApplyInterimCalls.empty());
    std::set<long> drawn;
    for (int i = 0; i < 40; ++i) drawn.insert(FE_CrAP_RandomizeCrAPCategoryAndSubcategoryItem(*profile, 9, 0, 0));
    EXPECT_EQ(drawn, (std::set<long>{0, 3})) << "keep chance 0 always draws, only owned and unlocked entries";
    EXPECT_EQ(Calls("AddToRequestGroup").size(), 40u);
    EXPECT_EQ(FE_CrAPDB::gFE_CrAPDB->changeFlag, 0) << "the draw leaves the change flag clear";
    gCrAPApplyInterimCalls.clear();
    EXPECT_EQ(FE_CrAP_RandomizeCrAPCategoryAndSubcategoryItem(*profile, 10, 0, 0), 0) << "nothing owned: entry 0";
    EXPECT_EQ(Entries("AddToRequestGroup", 10), (std::vector<int32_t>{0}));
}

TEST_F(CrAPRandomTest, HairAndBrowsComeFromTheirTables) {
    struct Case {
        uint8_t gender;
        int32_t age;
        std::set<int32_t> hair;
    } cases[] = {{0, 0, {27, 28, 29, 12, 7}},
                 {0, 2, {19, 20, 21}},
                 {0, 3, {15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25}},
                 {0, 1, {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 13, 14, 30}},
                 {1, 0, {2, 13, 20, 22, 23, 25}},
                 {1, 2, {4, 5, 6, 8, 11, 12, 13, 29}},
                 {1, 4, {9, 10, 14, 15, 16, 26, 27, 28, 29}},
                 {1, 7, {0, 2, 3, 6, 17, 18, 20, 21, 23, 24}}};
    Misc_SetSeedFunc(RANDOM_GAME, 77);
    for (const Case& c : cases) {
        info->gender = c.gender;
        gCrAPApplyInterimCalls.clear();
        for (int i = 0; i < 200; ++i) FE_CrAP_RandomizeHair(*profile, c.age);
        const std::vector<int32_t> got = Entries("AddToRequestGroup", 3);
        const std::set<int32_t> seen(got.begin(), got.end());
        EXPECT_EQ(seen, c.hair) << "gender " << int(c.gender) << " age " << c.age;
    }
    struct Brow {
        uint8_t gender;
        int32_t age;
        std::set<int32_t> entries;
    } brows[] = {{0, 0, {4, 5, 0}}, {0, 2, {5}}, {1, 0, {2, 3, 4}}, {1, 1, {0, 1, 2, 3, 4}}, {1, 2, {0, 1, 3, 4}}};
    for (const Brow& b : brows) {
        info->gender = b.gender;
        gCrAPApplyInterimCalls.clear();
        for (int i = 0; i < 200; ++i) FE_CrAP_RandomizeBrow(*profile, b.age);
        const std::vector<int32_t> got = Entries("AddToRequestGroup", 16);
        EXPECT_EQ(std::set<int32_t>(got.begin(), got.end()), b.entries) << "gender " << int(b.gender) << " age " << b.age;
    }
}

TEST_F(CrAPRandomTest, FacialHairByGenderAndAge) {
    std::vector<crapw::Asset> a;
    for (int e = 0; e < 4; ++e) {
        a.push_back(CrAPItem(("beard" + std::to_string(e)).c_str(), 4, "beard", 20));
        a.push_back(CrAPItem(("moustache" + std::to_string(e)).c_str(), 5, "moustache", 19));
        a.push_back(CrAPItem(("sideburns" + std::to_string(e)).c_str(), 6, "sideburns", 18));
    }
    Load(a);
    Misc_SetSeedFunc(RANDOM_GAME, 3);
    info->gender = 1;
    FE_CrAP_RandomizeFacialHair(*profile, 2);
    EXPECT_TRUE(gCrAPApplyInterimCalls.empty()) << "a female golfer's facial hair is never changed";
    info->gender = 0;
    for (int i = 0; i < 50; ++i) FE_CrAP_RandomizeFacialHair(*profile, 0);
    for (int32_t category : {4, 5, 6})
        for (int32_t e : Entries("AddToRequestGroup", category)) EXPECT_EQ(e, 0) << "age 0, category " << category;
    gCrAPApplyInterimCalls.clear();
    for (int i = 0; i < 200; ++i) FE_CrAP_RandomizeFacialHair(*profile, 2);
    const std::vector<int32_t> side = Entries("AddToRequestGroup", 6);
    EXPECT_EQ(std::set<int32_t>(side.begin(), side.end()), (std::set<int32_t>{1, 2, 3})) << "sideburns at age 2";
    const std::vector<int32_t> beard = Entries("AddToRequestGroup", 4);
    EXPECT_EQ(std::set<int32_t>(beard.begin(), beard.end()), (std::set<int32_t>{0, 1, 2, 3}));

    gCrAPApplyInterimCalls.clear();
    FE_CrAP_RandomizeHairColors(*profile, 3);
    FE_CrAP_RandomizeTeeth(*profile, 1);
    const auto colours = Calls("AddToRequestGroup");
    ASSERT_EQ(colours.size(), 2u);
    EXPECT_EQ(colours[0][0], 14);
    EXPECT_EQ(colours[1][0], 15);
    EXPECT_EQ(colours[0][2], colours[1][2]) << "one colour for hair and facial hair";
    EXPECT_GE(colours[0][2], 12);
    EXPECT_LE(colours[0][2], 18);
    EXPECT_TRUE(Entries("AddToRequestGroup", 22).empty()) << "teeth go on at once, not through the loader";
}

TEST_F(CrAPRandomTest, TheWholeFaceWaitsForAnIdleLoader) {
    FECrAPLoader::GetInstance()->state = 4;
    FE_CrAP_RandomizeFace(*profile, 1);
    EXPECT_TRUE(gCrAPApplyInterimCalls.empty());
    FECrAPLoader::GetInstance()->state = FECrAPLoader::kIdle;
    FE_CrAP_RandomizeFace(*profile, 1);
    EXPECT_FALSE(gCrAPApplyInterimCalls.empty());
    EXPECT_TRUE(FECrAPLoader::GetInstance()->IsIdle()) << "without a viewer golfer nothing is submitted";
}

TEST_F(CrAPRandomTest, SliderValuesStayInsideTheirRange) {
    auto slider = [](int32_t index, int8_t lo, int8_t hi) {
        crapvw::Setting s;
        s.slider = index;
        for (int a = 0; a < 5; ++a) {
            s.ranges[2 * a] = lo;
            s.ranges[2 * a + 1] = hi;
        }
        return s;
    };
    crapvw::Source src;
    src.settings = {slider(10, 20, 20), slider(11, 30, 20), slider(12, 10, 11), slider(13, 0, 100),
                    slider(14, -1, 40)};
    crapvw::Build b;
    b.slider = 14;
    for (int a = 0; a < 5; ++a) {
        b.ranges[2 * a] = 60;
        b.ranges[2 * a + 1] = 60;
    }
    src.builds = {b};
    LoadVitals(src);
    Misc_SetSeedFunc(RANDOM_COSMETIC, 9);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(FE_CrAP_GetRandomSliderValue(10, 2), 20);
        EXPECT_EQ(FE_CrAP_GetRandomSliderValue(11, 2), 0) << "a maximum below the minimum";
        EXPECT_EQ(FE_CrAP_GetRandomSliderValue(12, 2), 10) << "the maximum is never drawn";
        const int32_t v = FE_CrAP_GetRandomSliderValue(13, 4);
        EXPECT_GE(v, 0);
        EXPECT_LT(v, 100);
        EXPECT_EQ(FE_CrAP_GetRandomSliderValue(14, 0), 60) << "a negative settings range falls to the build table";
        EXPECT_EQ(FE_CrAP_GetRandomSliderValue(15, 0), 0) << "no record";
    }
    // Gender 1's ranges are the second half: unset here.
    info->gender = 1;
    EXPECT_EQ(FE_CrAP_GetRandomSliderValue(10, 2), 0);
    info->gender = 0;
    DiagCapture diag;
    EXPECT_EQ(FE_CrAP_GetRandomSliderValue(10, 5), 0) << "an age outside 0-4 has no range";
    EXPECT_EQ(FE_CrAP_GetRandomSliderValue(10, -1), 0);
    EXPECT_EQ(diag.lines().size(), 2u);
}

}  // namespace
