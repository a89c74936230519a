// Random choices for a created golfer: the keep roll, owned and unlocked candidates, the hair, brow and
// facial-hair rules, and slider values inside the vitals ranges.
#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <utility>

#include "core/Misc.h"
#include "createplayer/CrAPRandom.h"
#include "tests/createplayer/CrAPProfileFixture.h"
#include "tests/support/DiagCapture.h"

namespace {

// Checks the random draws by what they ask of the part loader rather than by how the golfer looks.
// Each test loads a catalogue or slider tables, seeds a random stream where the draw needs one,
// sets the profile's gender where it matters and runs the draw many times. Draws() empties the
// loader's group before each draw and adds what it finds to `requests`, which the tests then
// compare as sets. Slider values skip the loader and are checked by their return value alone.
class CrAPRandomTest : public CrAPProfileTest {
protected:
    // Runs `draw` `times` times, each on an empty part-loader group, and keeps the (category, entry)
    // pairs each draw asked the loader to put on.
    template <class F>
    void Draws(int times, F draw) {
        // The loader is one shared instance, so without the reset Group() would report earlier
        // draws' items again. `requests` itself is not cleared here: results pile up over
        // successive Draws() calls until a test clears it.
        for (int i = 0; i < times; ++i) {
            FECrAPLoader::GetInstance()->Reset();
            draw();
            for (const auto& g : Group()) requests.push_back(g);
        }
    }
    // Entries come back in request order with repeats, so callers build a set when only the
    // distinct ones matter. A value of -1 means Group() found no matching entry among the first 64
    // of subcategory 0.
    std::vector<int32_t> Entries(int32_t category) const {
        std::vector<int32_t> out;
        for (const auto& r : requests)
            if (r[0] == category) out.push_back(r[1]);
        return out;
    }
    // A catalogue with every entry the face tables can name: hair 0-30, brows 0-5, beards, moustaches
    // and sideburns 0-3, hair and facial-hair colours 0-18 and one set of teeth.
    void LoadFaceCatalogue() {
        // Each category gets a single subcategory with its records added in order, so entry e is
        // the record named "c<category>e<e>". All use CrAPItem's defaults of level 0 and lock mode
        // 4, which keeps ownership and locks from narrowing the face tables' choices.
        std::vector<crapw::Asset> a;
        for (auto [category, count] : {std::pair{3, 31}, {16, 6}, {4, 4}, {5, 4}, {6, 4}, {14, 19}, {15, 19}, {22, 1}})
            for (int e = 0; e < count; ++e)
                a.push_back(CrAPItem(std::string("c").append(std::to_string(category)).append("e").append(std::to_string(e)).c_str(),
                                     category, std::string("s").append(std::to_string(category)).c_str(), -1));
        Load(a);
    }
    std::vector<std::array<int32_t, 2>> requests;
};

TEST_F(CrAPRandomTest, TheKeepRollAndTheCandidates) {
    // Skins: 0 owned, 1 shop item (not owned), 2 owned but locked, 3 owned.
    Load({CrAPItem("a", 9, "skin", 25, 0), CrAPItem("b", 9, "skin", 25, 1), CrAPItem("c", 9, "skin", 25, 0, 0, 12),
          CrAPItem("d", 9, "skin", 25, 0), CrAPItem("x", 10, "blemish", 26, 1)});
    // The fixed seed makes the set comparisons below repeat from run to run.
    Misc_SetSeedFunc(RANDOM_GAME, 5);
    // A kept category returns -1 and must also leave the loader alone, which the group count after
    // the loop confirms. Draws() would hide a request from an earlier round, so the loop calls the
    // function directly.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(FE_CrAP_RandomizeCrAPCategoryAndSubcategoryItem(*profile, 9, 0, 100), -1) << "100 always keeps";
    EXPECT_EQ(FECrAPLoader::GetInstance()->groupCount, 0);
    std::set<long> drawn;
    // The returned entry is collected here and the loader's request separately, so the two checks
    // below show that both name the same candidates, 0 and 3.
    Draws(40, [&] { drawn.insert(FE_CrAP_RandomizeCrAPCategoryAndSubcategoryItem(*profile, 9, 0, 0)); });
    EXPECT_EQ(drawn, (std::set<long>{0, 3})) << "keep chance 0 always draws, only owned and unlocked entries";
    ASSERT_EQ(requests.size(), 40u) << "every draw goes to the loader's group";
    const std::vector<int32_t> skins = Entries(9);
    EXPECT_EQ(std::set<int32_t>(skins.begin(), skins.end()), (std::set<int32_t>{0, 3}));
    EXPECT_EQ(FE_CrAPDB::gFE_CrAPDB->changeFlag, 0) << "the draw leaves the change flag clear";
    requests.clear();
    // Category 10 holds one level 1 item that the fresh profile does not own, so there are no
    // candidates. The draw then settles on entry 0 and still sends it to the loader.
    Draws(1, [&] {
        EXPECT_EQ(FE_CrAP_RandomizeCrAPCategoryAndSubcategoryItem(*profile, 10, 0, 0), 0) << "nothing owned: entry 0";
    });
    EXPECT_EQ(Entries(10), (std::vector<int32_t>{0}));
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
    LoadFaceCatalogue();
    Misc_SetSeedFunc(RANDOM_GAME, 77);
    for (const Case& c : cases) {
        info->gender = c.gender;
        requests.clear();
        // Equality works both ways: an entry outside the table fails, and so does one that never
        // turns up. That needs plenty of draws. With even odds among 14 entries, the largest set
        // here, 200 draws miss some entry about 5 times in a million.
        Draws(200, [&] { FE_CrAP_RandomizeHair(*profile, c.age); });
        const std::vector<int32_t> got = Entries(3);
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
        requests.clear();
        // Brows need their own cleared list as well, since `requests` still holds the hair case
        // before them. Male age 2 has a single choice, so all 200 draws must give entry 5.
        Draws(200, [&] { FE_CrAP_RandomizeBrow(*profile, b.age); });
        const std::vector<int32_t> got = Entries(16);
        EXPECT_EQ(std::set<int32_t>(got.begin(), got.end()), b.entries) << "gender " << int(b.gender) << " age " << b.age;
    }
}

TEST_F(CrAPRandomTest, FacialHairByGenderAndAge) {
    LoadFaceCatalogue();
    Misc_SetSeedFunc(RANDOM_GAME, 3);
    info->gender = 1;
    Draws(1, [&] { FE_CrAP_RandomizeFacialHair(*profile, 2); });
    EXPECT_TRUE(requests.empty()) << "a female golfer's facial hair is never changed";
    info->gender = 0;
    Draws(50, [&] { FE_CrAP_RandomizeFacialHair(*profile, 0); });
    // Guards the loop below, which would pass without checking anything if no request had been
    // made. Four entries exist in each category, so getting only entry 0 is a choice made for the
    // age and not a lack of items.
    EXPECT_FALSE(requests.empty());
    for (int32_t category : {4, 5, 6})
        for (int32_t e : Entries(category)) EXPECT_EQ(e, 0) << "age 0, category " << category;
    // The age 0 draws left entry 0 in the list, which would spoil the sideburn set expected at age
    // 2, where 0 never appears.
    requests.clear();
    Draws(200, [&] { FE_CrAP_RandomizeFacialHair(*profile, 2); });
    const std::vector<int32_t> side = Entries(6);
    EXPECT_EQ(std::set<int32_t>(side.begin(), side.end()), (std::set<int32_t>{1, 2, 3})) << "sideburns at age 2";
    const std::vector<int32_t> beard = Entries(4);
    EXPECT_EQ(std::set<int32_t>(beard.begin(), beard.end()), (std::set<int32_t>{0, 1, 2, 3}));

    requests.clear();
    // Both calls share one draw and so one group. A size of exactly two then proves that the teeth
    // added nothing, although the catalogue does hold a teeth entry.
    Draws(1, [&] {
        FE_CrAP_RandomizeHairColors(*profile, 3);
        FE_CrAP_RandomizeTeeth(*profile, 1);
    });
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0][0], 14);
    EXPECT_EQ(requests[1][0], 15);
    EXPECT_EQ(requests[0][1], requests[1][1]) << "one colour for hair and facial hair";
    EXPECT_GE(requests[0][1], 12);
    EXPECT_LE(requests[0][1], 18);
    EXPECT_TRUE(Entries(22).empty()) << "teeth go on at once, not through the loader";
}

TEST_F(CrAPRandomTest, TheWholeFaceWaitsForAnIdleLoader) {
    LoadFaceCatalogue();
    // The state is forced by hand to a busy value. The face call must then add nothing, and the
    // state has to be put back to idle before the second call can fill the group.
    FECrAPLoader::GetInstance()->state = 4;
    FE_CrAP_RandomizeFace(*profile, 1);
    EXPECT_EQ(FECrAPLoader::GetInstance()->groupCount, 0);
    FECrAPLoader::GetInstance()->state = FECrAPLoader::kIdle;
    FE_CrAP_RandomizeFace(*profile, 1);
    EXPECT_GT(FECrAPLoader::GetInstance()->groupCount, 0) << "the face's pieces wait in one group";
    EXPECT_TRUE(FECrAPLoader::GetInstance()->IsIdle()) << "without a viewer golfer nothing is submitted";
}

TEST_F(CrAPRandomTest, SliderValuesStayInsideTheirRange) {
    // Builds a setting with the same range for all five ages of gender 0. Age a keeps its minimum
    // at 2a and its maximum at 2a + 1, so age 2 reads ranges[4] and ranges[5].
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
    // The ranges cover the edges: equal ends give that value (20), a reversed pair gives 0, and 10
    // to 11 can only give 10 because the maximum is excluded. The -1 minimum sends slider 14 to
    // the build table, whose 60 to 60 range shows plainly which table answered.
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
    // Slider values are seeded through the cosmetic stream, unlike the item draws above, which use
    // the game stream.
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
    // The range follows the profile's gender at the time of the call, so the slider and age that
    // gave 20 a moment ago now give 0.
    EXPECT_EQ(FE_CrAP_GetRandomSliderValue(10, 2), 0);
    info->gender = 0;
    // Gender is back to 0, where slider 10 has valid ranges, so the zeros below come from the age
    // alone. The capture starts only here, so its two lines belong to the two bad ages, one each.
    DiagCapture diag;
    EXPECT_EQ(FE_CrAP_GetRandomSliderValue(10, 5), 0) << "an age outside 0-4 has no range";
    EXPECT_EQ(FE_CrAP_GetRandomSliderValue(10, -1), 0);
    EXPECT_EQ(diag.lines().size(), 2u);
}

}  // namespace
