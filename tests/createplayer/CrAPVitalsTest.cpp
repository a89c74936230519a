// The created golfer's vitals tables and what they apply: defaults by age and build, the youngest
// bracket, part choices, the face detail toggles, the custom-animation lists, the wear slot of a club and
// the new golfer's default equipment.
#include <array>
#include <cstring>

#include "createplayer/CrAPVitals.h"
#include "shot/CustomSwingInfo.h"
#include "tests/createplayer/CrAPProfileFixture.h"
#include "tests/support/DiagCapture.h"

namespace {

using Ages = std::array<int8_t, 8>;

// Makes a type 1 record with one value per age bracket. ages0 serves gender 0 and ages1 gender 1.
// ages1 defaults to all -1, the value that leaves a slider alone, so a record given only ages0 has
// no effect on gender 1.
crapvw::Setting Slider(int32_t slider, Ages ages0, Ages ages1 = Ages{-1, -1, -1, -1, -1, -1, -1, -1}) {
    crapvw::Setting s;
    s.type = 1;
    s.slider = slider;
    s.ages0 = ages0;
    s.ages1 = ages1;
    return s;
}

// Makes a type 0 record, whose ages0 value picks an entry of a category instead of a slider
// position. The name matters for kind 0; the tests pass an empty one with kinds 1 and 5.
crapvw::Setting Part(int32_t kind, const char* feature, Ages ages0) {
    crapvw::Setting s;
    s.type = 0;
    s.featureKind = kind;
    s.featureName = feature;
    s.ages0 = ages0;
    return s;
}

class CrAPVitalsTest : public CrAPProfileTest {};

// Takes the block through load, close and reopen. d is fetched before the close, so the later
// checks ask FE_CrAP_GetDefaultSettings again instead of reading through d. The module is opened
// again at the end because the test itself closed it.
TEST_F(CrAPVitalsTest, ChunksCountWholeRecordsAndTheBlockExistsOnlyWithTheModule) {
    FE_CrAPDefaults_t* d = FE_CrAP_GetDefaultSettings();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->numVitals, 0);
    EXPECT_EQ(d->vitals, nullptr);
    FE_CrAP_LoadVitalsSettingsfromStream(nullptr);
    FE_CrAP_LoadVitalsBuildfromStream(nullptr);
    DiagCapture diag;
    // 2 x 104 + 10 is 218 bytes: two whole records and a tail of 10. The count rounds down to 2
    // and the tail is reported, while the build chunk divides evenly, 300 / 100 = 3.
    FE_CrAP_LoadVitalsSettingsfromStream(CrAPTestChunk(FourCC("CR_V"), std::vector<uint8_t>(2 * 104 + 10)));
    FE_CrAP_LoadVitalsBuildfromStream(CrAPTestChunk(FourCC("CR_B"), std::vector<uint8_t>(3 * 100)));
    EXPECT_EQ(d->numVitals, 2);
    EXPECT_EQ(d->numBuild, 3);
    EXPECT_TRUE(diag.contains("CR_V")) << "a cut record is reported";
    EXPECT_NE(gStreamData, nullptr);
    FE_CrAPDBMgr()->CloseModule();
    EXPECT_EQ(FE_CrAP_GetDefaultSettings(), nullptr);
    EXPECT_EQ(gStreamData, nullptr);
    EXPECT_EQ(gStreamBuildData, nullptr);
    FE_CrAPDBMgr()->InitModule();
}

// Pins the byte layout without the writer's help. Both records start as all 0xFF, which reads as
// -1 in a signed byte, so only the bytes set here carry a value. A reader one byte off would find
// -1 and leave the slider unset.
TEST_F(CrAPVitalsTest, HandMadeRecordsAreReadAtTheirOffsets) {
    // A settings record: type 1 at 20, slider 48 at 24, gender 1's bracket 3 at 76 + 3.
    std::vector<uint8_t> v(104, 0xFF);
    // Words are stored most significant byte first, so 48 is 0, 0, 0, 48 whatever the host's byte
    // order.
    const uint8_t type[4] = {0, 0, 0, 1}, slider[4] = {0, 0, 0, 48};
    std::memcpy(&v[20], type, 4);
    std::memcpy(&v[24], slider, 4);
    v[79] = 33;
    // A build record: type 1, slider 51, gender 0's build 5 at 48 + 5.
    std::vector<uint8_t> b(100, 0xFF);
    std::memcpy(&b[20], type, 4);
    const uint8_t slider51[4] = {0, 0, 0, 51};
    std::memcpy(&b[24], slider51, 4);
    b[53] = 77;
    FE_CrAP_LoadVitalsSettingsfromStream(CrAPTestChunk(FourCC("CR_V"), v));
    FE_CrAP_LoadVitalsBuildfromStream(CrAPTestChunk(FourCC("CR_B"), b));
    // The bracket or build comes first, then the gender: bracket 3 of gender 1 reads byte 76 + 3 =
    // 79, and build 5 of gender 0 reads byte 48 + 5 = 53.
    FE_CrAP_SetDefaultsByAge(3, 1);
    FE_CrAP_SetDefaultsByBuild(5, 0);
    EXPECT_EQ(info->sliders[48], 33);
    EXPECT_EQ(info->sliders[51], 77);
    // The writer lays records out the same way.
    crapvw::Setting s = Slider(48, Ages{-1, -1, -1, -1, -1, -1, -1, -1}, Ages{-1, -1, -1, 33, -1, -1, -1, -1});
    const auto encoded = crapvw::EncodeSetting(s);
    // The 33 in ages1[3] must land on the same byte 79 that was filled by hand above. A test that
    // only wrote and read back would miss a mistake shared by both sides.
    EXPECT_EQ(encoded[79], 33);
    EXPECT_EQ(std::memcmp(&encoded[20], type, 4), 0);
}

// Bracket 6 is the seventh value, so slider 48 takes 7 and slider 71 takes 17. Sliders start at 50
// here, so a 50 means untouched.
TEST_F(CrAPVitalsTest, DefaultsWriteOnlyValuedSlidersInsideOneToSeventyOne) {
    crapvw::Source src;
    src.settings = {Slider(48, Ages{1, 2, 3, 4, 5, 6, 7, 8}), Slider(49, Ages{-1, -1, -1, -1, -1, -1, -1, -1}),
                    Slider(0, Ages{9, 9, 9, 9, 9, 9, 9, 9}), Slider(72, Ages{9, 9, 9, 9, 9, 9, 9, 9}),
                    Slider(71, Ages{11, 12, 13, 14, 15, 16, 17, 18})};
    crapvw::Build b;
    // Slider 0 is also given to the build table, so its check below covers both routes: a 9 would
    // come from the age record, a 5 from the build record.
    b.slider = 0;
    b.builds0 = {5, 5, 5, 5, 5, 5};
    src.builds = {b};
    LoadVitals(src);
    FE_CrAP_SetDefaultsByAge(6, 0);
    FE_CrAP_SetDefaultsByBuild(2, 0);
    EXPECT_EQ(info->sliders[48], 7);
    EXPECT_EQ(info->sliders[49], 50) << "-1 leaves the slider";
    EXPECT_EQ(info->sliders[0], 50) << "slider 0 is never written";
    EXPECT_EQ(info->sliders[71], 17);
}

// For age 14, slider 48 goes from the age's 20 to the build's 60 and back to 20, while slider 62
// goes from 30 to 70 and stays. For age 15, slider 48 goes from 45 to 60 and keeps the build's
// value.
TEST_F(CrAPVitalsTest, TheYoungestBracketResetsItsSlidersOverTheBuild) {
    // Slider 48 is one of the youngest bracket's; 62 is not. The build sets both after the age.
    crapvw::Source src;
    src.settings = {Slider(48, Ages{20, 45, 50, 50, 50, 50, 50, 50}), Slider(62, Ages{30, 50, 55, 55, 55, 55, 55, 55})};
    crapvw::Build b48, b62;
    b48.slider = 48;
    b48.builds0 = {60, 60, 60, 60, 60, 60};
    b62.slider = 62;
    b62.builds0 = {70, 70, 70, 70, 70, 70};
    src.builds = {b48, b62};
    // The set-up picks a random skin, so one item of category 9 is there to be picked.
    Load({CrAPItem("skin", 9, "skin", 25)});
    LoadVitals(src);
    // Without this flag FE_CrAP_InitializeCrAPModel does nothing and the sliders would keep their
    // old values.
    FE_manager->setupFlag = 1;
    // The ages sit on bracket edges: 14 is the last of bracket 0 and 15 the first of bracket 1, 70
    // closes bracket 6 and 71 opens bracket 7.
    struct Case {
        int16_t age;
        int32_t bracket;
        int8_t slider48, slider62;
    } cases[] = {{14, 0, 20, 70}, {15, 1, 60, 70}, {23, 2, 60, 70}, {70, 6, 60, 70}, {71, 7, 60, 70}};
    for (const Case& c : cases) {
        info->age = c.age;
        // Any build from 0 to 5 would do, since each build record holds the same value six times.
        info->build = 1;
        EXPECT_EQ(FE_CrAP_GetAgeIndex(*profile), c.bracket) << c.age;
        FE_CrAP_InitializeCrAPModel();
        EXPECT_EQ(info->sliders[48], c.slider48) << "age " << c.age;
        EXPECT_EQ(info->sliders[62], c.slider62) << "age " << c.age;
    }
    // FE_manager is global, so the flag is put back for whatever runs next.
    FE_manager->setupFlag = 0;
}

// Kind 0 finds its category by feature name without regard to case: hair style is 3, beard 4,
// mustache 5, sideburns 6. Kinds 1 and 5 need no name and go to categories 16 and 22. Bracket 1,
// the second value of each list, is the one applied.
TEST_F(CrAPVitalsTest, PartRecordsPutOnTheirCategorysEntry) {
    crapvw::Source src;
    // The last record repeats kind 1 with -1 throughout. It follows the one that chose entry 5 and
    // must not undo it.
    src.settings = {Part(0, "hair STYLE", Ages{-1, 4, -1, -1, -1, -1, -1, -1}),
                    Part(0, "Sideburns", Ages{-1, 2, -1, -1, -1, -1, -1, -1}),
                    Part(0, "Mustache", Ages{-1, 1, -1, -1, -1, -1, -1, -1}),
                    Part(0, "Beard", Ages{-1, -56, -1, -1, -1, -1, -1, -1}),
                    Part(0, "Tattoo", Ages{-1, 3, -1, -1, -1, -1, -1, -1}),
                    Part(1, "", Ages{-1, 5, -1, -1, -1, -1, -1, -1}),
                    Part(5, "", Ages{-1, 0, -1, -1, -1, -1, -1, -1}),
                    Part(1, "", Ages{-1, -1, -1, -1, -1, -1, -1, -1})};
    LoadVitals(src);
    // Six entries of each category the parts name, each category worn in the wear slot of its number.
    std::vector<crapw::Asset> items;
    const std::string sub = "x";
    // The order of categories here fixes the record numbers, six to a category: 3 takes records 0
    // to 5, 4 takes 6 to 11, and so on up to 22 with 30 to 35.
    for (int32_t c : {3, 4, 5, 6, 16, 22})
        for (int32_t e = 0; e < 6; ++e) {
            const std::string name = std::string("c").append(std::to_string(c)).append("e").append(std::to_string(e));
            items.push_back(CrAPItem(name.c_str(), c, sub.c_str(), c, 0, 0, 0));
        }
    Load(items);
    // -1 marks an empty slot, so a slot left alone can be told from one that holds record 0.
    for (int s = 0; s < CrAPInfo_t::kNumWearSlots; ++s) info->equipped[s] = -1;
    ShowBareViewerGolfer();
    FE_CrAP_SetDefaultsByAge(1, 0);
    // (category, entry) put on: record 6 x (category's position) + entry.
    const std::vector<std::array<int32_t, 2>> want = {{3, 4}, {6, 2}, {5, 1}, {16, 5}, {22, 0}};
    for (const auto& [c, e] : want) {
        // The position is the category's index in the loading loop's list. Category 6 is at 3, so
        // its entry 2 is record 6 x 3 + 2 = 20; category 22 is at 5, so its entry 0 is record 30.
        const int32_t position = c == 3 ? 0 : c == 5 ? 2 : c == 6 ? 3 : c == 16 ? 4 : 5;
        EXPECT_EQ(int32_t(info->equipped[c]), 6 * position + e) << "category " << c;
    }
    EXPECT_EQ(int32_t(info->equipped[4]), -1) << "kind 0 takes its entry as an unsigned byte (200: no such entry)";
}

// Builds run from 0 to 5, brackets from 0 to 7 and genders are 0 or 1. Each refused call steps
// just outside one of these ranges and must leave its slider at 50.
TEST_F(CrAPVitalsTest, RefusedGendersAgesAndBuildsApplyNothing) {
    crapvw::Source src;
    src.settings = {Slider(48, Ages{1, 2, 3, 4, 5, 6, 7, 8}, Ages{11, 12, 13, 14, 15, 16, 17, 18})};
    crapvw::Build b;
    b.slider = 51;
    b.builds0 = {1, 2, 3, 4, 5, 6};
    src.builds = {b};
    LoadVitals(src);
    // The capture starts after the tables are loaded, so the four lines expected below belong to
    // the four refused calls.
    DiagCapture diag;
    FE_CrAP_SetDefaultsByBuild(6, 0);
    FE_CrAP_SetDefaultsByBuild(-1, 0);
    EXPECT_EQ(info->sliders[51], 50);
    FE_CrAP_SetDefaultsByAge(8, 0);
    FE_CrAP_SetDefaultsByAge(2, 2);
    EXPECT_EQ(info->sliders[48], 50);
    EXPECT_GE(diag.lines().size(), 4u);
    // A stored gender other than 0 or 1 reads as 0.
    info->gender = 7;
    EXPECT_EQ(FE_CrAP_StoredGender(*info), 0);
    info->gender = 1;
    EXPECT_EQ(FE_CrAP_StoredGender(*info), 1);
}

// Names match without regard to case. A toggle stores its value plus one, so choice 0 is kept as 1
// and choice 4 as 5.
TEST_F(CrAPVitalsTest, TogglesAndDarknessValuesByName) {
    // The rows run in order and the last two share byte 4: freckles leaves 3 there, then the null
    // name leaves 6.
    struct Toggle {
        const char* name;
        long value;
        int32_t byte;
    } toggles[] = {{"LAUGLINES", 0, 1}, {"bags", 4, 0}, {"Chin Detail 1", 2, 2}, {"chin detail 2", 1, 3},
                   {"freckles", 2, 4}, {nullptr, 5, 4}};
    for (const Toggle& t : toggles) {
        FE_CrAP_SetUIToggle(t.name, t.value);
        EXPECT_EQ(info->toggles[t.byte], t.value + 1) << (t.name ? t.name : "(null)");
    }
    // end is one past the last byte, so "lline darkness" fills bytes 2, 3 and 4. Together the five
    // runs cover all 12 bytes without overlap.
    struct Dark {
        const char* name;
        int value;
        int32_t first, end;
    } dark[] = {{"corner darkness", 40, 10, 12}, {"BAG DARKNESS", 7, 0, 2}, {"lline darkness", 8, 2, 5},
                {"cd1 darkness", 9, 5, 8}, {"cd2 darkness", 6, 8, 10}};
    for (const Dark& d : dark) {
        FE_CrAP_SetDefaultUIToggleSettings(*profile, d.name, d.value);
        for (int32_t b = d.first; b < d.end; ++b) EXPECT_EQ(info->darkness[b], d.value) << d.name << " byte " << b;
    }
    // All 12 bytes are kept for comparison, because an unknown or null name must not change even
    // one of them.
    uint8_t before[12];
    std::memcpy(before, info->darkness, 12);
    FE_CrAP_SetDefaultUIToggleSettings(*profile, "wrinkles", 1);
    FE_CrAP_SetDefaultUIToggleSettings(*profile, nullptr, 1);
    EXPECT_EQ(std::memcmp(before, info->darkness, 12), 0);
    // This call takes no profile, yet its value must reach the same golfer's bytes, both of them
    // in this run.
    FE_CrAP_SetUIToggleSlider("cd2 darkness", 55);
    EXPECT_EQ(info->darkness[8], 55);
    EXPECT_EQ(info->darkness[9], 55);
}

// Categories 0 and 1 are lists of names with a count. Categories 2 and 4 each keep a single
// selected flag, in anims[0] and anims[2].
TEST_F(CrAPVitalsTest, CustomAnimationListsHoldEightAndCloseUp) {
    // Nine of the ten names are offered to the list. names[9] is never added, so it can stand for
    // a name that is not there.
    char names[10][24];
    for (int i = 0; i < 10; ++i) std::snprintf(names[i], sizeof names[i], "anim%d", i);
    for (int i = 0; i < 9; ++i) FE_CrAP_AddCustomAnimation(*info, 0, names[i]);
    EXPECT_EQ(info->numAnims0, 8) << "a ninth name is ignored";
    EXPECT_FALSE(FE_CrAP_IsCustomAnimationSelected(*info, 0, names[8]));
    EXPECT_TRUE(FE_CrAP_IsCustomAnimationSelected(*info, 0, names[7]));
    CrASInfo_tS& swing = *profile->GetCrASInfo();
    // Taking out index 2 moves the five later names down by one, anim3 to index 2 and finally
    // anim7 to index 6, so the order is kept and no gap is left.
    FE_CrAP_RemoveCustomAnimation(*info, swing, 0, names[2]);
    EXPECT_EQ(info->numAnims0, 7);
    EXPECT_STREQ(info->anims0[2], "anim3");
    EXPECT_STREQ(info->anims0[6], "anim7");
    FE_CrAP_RemoveCustomAnimation(*info, swing, 0, names[9]);
    EXPECT_EQ(info->numAnims0, 7) << "a name not in the list changes nothing";
    char longName[] = "a_very_long_animation_name";
    FE_CrAP_AddCustomAnimation(*info, 1, longName);
    // A list name has 16 bytes, so this one of 26 characters is cut to 15 and a closing zero.
    EXPECT_EQ(std::string(info->anims1[0], strnlen(info->anims1[0], 16)), "a_very_long_ani");
    EXPECT_EQ(info->anims1[0][15], 0);

    // The custom swing: its flag and name; removing it while in use turns the swing's mode back to 1.
    char swingName[] = "myswing";
    FE_CrAP_AddCustomAnimation(*info, 2, swingName);
    EXPECT_TRUE(FE_CrAP_IsCustomAnimationSelected(*info, 2, swingName));
    // Removal clears the flag, so each pass sets it again by hand. Modes 0 and 1 must come through
    // unchanged.
    for (uint8_t mode : {0, 1, 2}) {
        swing.mode = mode;
        info->anims[0].selected = 1;
        FE_CrAP_RemoveCustomAnimation(*info, swing, 2, swingName);
        EXPECT_EQ(info->anims[0].selected, 0);
        EXPECT_EQ(swing.mode, mode == 2 ? 1 : mode);
    }
    char other[] = "pose";
    FE_CrAP_AddCustomAnimation(*info, 4, other);
    EXPECT_EQ(info->anims[2].selected, 1);
    EXPECT_FALSE(FE_CrAP_IsCustomAnimationSelected(*info, 4, other)) << "the query answers categories 0-2";
    FE_CrAP_RemoveCustomAnimation(*info, swing, 4, other);
    EXPECT_EQ(info->anims[2].selected, 0);

    // A stored count above 8 counts as 8: nothing is written past the list.
    info->numAnims1 = 12;
    DiagCapture diag;
    // The count is read back and must be the same after the add: the oversized value is treated as
    // a full list but is not corrected in the record.
    const uint8_t next = info->numAnims1;
    FE_CrAP_AddCustomAnimation(*info, 1, other);
    EXPECT_EQ(info->numAnims1, next);
    // Removing the swing cleared only its flag, so "myswing" is still stored here. A ninth list
    // name written past the end would put "pose" over it and turn the m into a p.
    EXPECT_EQ(info->anims[0].name[0], 'm') << "the swing's name after the list is intact";
    EXPECT_EQ(FE_CrAP_CustomAnimationCount(*info, 1), 8);
    EXPECT_TRUE(diag.contains("counts as 8"));
}

// Both ends of each range are tried: clubs 0 to 5 wear slot 45, 6 to 8 slot 46, 9 to 17 slot 47,
// 18 to 24 slot 48, and 25 alone slot 49. Numbers outside 0 to 25 give 0.
TEST(CrAPSlot, ClubsWearTheirSlot) {
    const int32_t cases[][2] = {{0, 45}, {5, 45}, {6, 46}, {8, 46}, {9, 47}, {17, 47}, {18, 48}, {24, 48},
                                {25, 49}, {26, 0}, {-1, 0}};
    for (const auto& c : cases) EXPECT_EQ(FE_CrAP_GetSlot(c[0]), c[1]) << "club " << c[0];
}

// An item's record number is its place in this table, so adding or moving a row changes the
// expected values. The driver is record 2; "driver 2", record 3, is passed over because it is not
// the first of its kind.
TEST_F(CrAPVitalsTest, DefaultEquipmentTakesTheFirstNonEraClubOfEachKindAndTheAnimations) {
    std::vector<crapw::Asset> a = {
        // An era driver (category 26, subcategory index 1 maps to the drivers) comes first in the table.
        CrAPItem("era driver", 26, "e1", 45), CrAPItem("era driver b", 26, "e2", 45),
        CrAPItem("driver", 12, "drivers", 45), CrAPItem("driver 2", 12, "drivers", 45),
        CrAPItem("wood", 12, "woods", 46), CrAPItem("iron", 12, "irons", 47),
        CrAPItem("wedge", 12, "wedges", 48), CrAPItem("putter", 12, "putters", 49),
        CrAPItem("bag", 12, "bags", 50), CrAPItem("ball", 12, "balls", 52)};
    // Celebrations and taunts are added in turn, so they take records 10 and 12, and 11 and 13.
    // Each item has a slot of its own, so none displaces another.
    for (int e = 0; e < 2; ++e) {
        a.push_back(CrAPItem(("celebrate" + std::to_string(e)).c_str(), 13, "celebrations", 30 + e));
        a.push_back(CrAPItem(("taunt" + std::to_string(e)).c_str(), 13, "taunts", 40 + e));
    }
    a.push_back(CrAPItem("swing", 13, "swings", 53));
    Load(a);
    // The golfer starts with the second era driver on, which shows that a filled slot is replaced
    // too.
    info->equipped[45] = 1;
    FE_CrAP_EquipDefaults();
    EXPECT_EQ(int32_t(info->equipped[45]), 2) << "the ordinary driver, not the era one";
    EXPECT_EQ(int32_t(info->equipped[46]), 4);
    EXPECT_EQ(int32_t(info->equipped[47]), 5);
    EXPECT_EQ(int32_t(info->equipped[48]), 6);
    EXPECT_EQ(int32_t(info->equipped[49]), 7);
    EXPECT_EQ(int32_t(info->equipped[50]), -1) << "subcategory index 6 is not equipped";
    EXPECT_EQ(int32_t(info->equipped[52]), 9) << "the ball";
    EXPECT_EQ(int32_t(info->equipped[30]), 10);
    EXPECT_EQ(int32_t(info->equipped[31]), 12);
    EXPECT_EQ(int32_t(info->equipped[40]), 11);
    EXPECT_EQ(int32_t(info->equipped[41]), 13);
    EXPECT_EQ(int32_t(info->equipped[53]), 14);
    // The filter is global, so a master category left set would carry over to its next user.
    EXPECT_EQ(gFE_CrAP_Filter.master, 0) << "the filter is reset afterwards";
}

// The four items are records 0 to 3 in the order loaded, so the slots filled below hold the hair
// colour, the facial colour and the eyes.
TEST_F(CrAPVitalsTest, ModelSetUpNeedsTheSetUpFlagAndKeepsHairColours) {
    Load({CrAPItem("skin a", 9, "skin", 25), CrAPItem("hair colour", 14, "hc", 23),
          CrAPItem("facial colour", 15, "fc", 24), CrAPItem("eyes", 11, "eyes", 27)});
    FE_manager->setupFlag = 0;
    gPreviewAssetID = -1;
    FE_CrAP_InitializeCrAPModel();
    EXPECT_EQ(FECrAPLoader::GetInstance()->groupCount, 0) << "without the set-up flag nothing happens";
    EXPECT_EQ(gPreviewAssetID, -1);
    FE_manager->setupFlag = 1;
    info->equipped[23] = 1;
    info->equipped[24] = 2;
    info->equipped[27] = 3;
    // Values other than -1 are planted so that the reset to -1 can be seen.
    FE_CrAP_saveskincolor = 40;
    FE_CrAP_saveskintone = 60;
    FE_CrAP_InitializeCrAPModel();
    EXPECT_EQ(gPreviewAssetID, 3) << "the worn colours and eyes are put on again, the eyes last";
    // The table has a single skin, so the random pick can only be record 0 of category 9.
    EXPECT_EQ(Group(), (std::vector<std::array<int32_t, 2>>{{9, 0}})) << "one random skin";
    EXPECT_EQ(FE_CrAP_saveskincolor, -1);
    EXPECT_EQ(FE_CrAP_saveskintone, -1);
    EXPECT_EQ(FE_CrAPDB::gFE_CrAPDB->changeFlag, 1);
    // The flag is reached through FE_manager, so it has to be cleared before the pointer is.
    FE_manager->setupFlag = 0;
    FE_manager = nullptr;
    // The set-up above left one skin in the loader's group. Without this reset the count below
    // could not be 0.
    FECrAPLoader::GetInstance()->Reset();
    gPreviewAssetID = -1;
    FE_CrAP_InitializeCrAPModel();
    EXPECT_EQ(FECrAPLoader::GetInstance()->groupCount, 0) << "no block, no set-up";
    EXPECT_EQ(gPreviewAssetID, -1);
}

TEST(CrAPVitalsSource, TheSampleSourceParsesAndBadLinesAreRefused) {
    crapvw::Source src;
    std::string error;
    ASSERT_TRUE(crapvw::ReadSource(std::string(KORVO_SOURCE_DIR) + "/data/crap/vitals.txt", &src, &error)) << error;
    EXPECT_GT(src.settings.size(), 6u);
    EXPECT_GT(src.builds.size(), 0u);
    EXPECT_EQ(crapvw::SettingsChunk(src).size(), src.settings.size() * 104);
    // Among the faults are a missing slider number, three ages where eight are needed, seven
    // builds where six are, an unknown keyword, an unclosed quote, and 300, which does not fit a
    // signed byte.
    const char* bad[] = {"slider", "slider 48 ages0=1,2,3", "build 48 builds0=1,2,3,4,5,6,7", "frob 1",
                         "part 0 \"Beard", "slider 48 ranges0=1:2", "slider 48 ages0=1,2,3,4,5,6,7,300"};
    for (const char* line : bad) {
        // Each line gets a fresh Source, so nothing from an earlier line can affect the result.
        crapvw::Source s;
        EXPECT_FALSE(crapvw::ParseSource(line, &s, &error)) << line;
    }
}

}  // namespace
