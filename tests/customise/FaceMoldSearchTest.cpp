// The pro shop's search and sort lists on a small catalogue: what accepting the search list writes into the
// shop's search filter, the category row's change of the subcategory row, the sort list and where it is
// refused, rows the open toggle menu does not hold, and the rows' texts and keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "createplayer/CrAPDB.h"
#include "customise/UIFaceMold.h"
#include "customise/UIFaceMoldFlowHooks.h"
#include "customise/UIFaceMoldShop.h"
#include "customise/UIFaceMoldSwingSearch.h"
#include "game/GameManager.h"
#include "tests/createplayer/CrAPProfileFixture.h"
#include "tests/fescreens/ScreenMovieFixture.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/FrontEndMovieLog.h"
#include "tests/support/GaudLog.h"
#include "tests/ui/StringTables.h"
#include "tests/uiruntime/UiRuntimeFixture.h"
#include "ui/UIMenuVert.h"
#include "ui/ZifControllerListener.h"
#include "uiruntime/ZifCIH.h"

namespace {

// Shoes in two subcategories, a shirt, nothing else.
std::vector<crapw::Asset> Catalogue() {
    return {CrAPItem("Runner", 7, "Trainers", 7), CrAPItem("Spike", 7, "Spikes", 7),
            CrAPItem("Runner two", 7, "Trainers", 7), CrAPItem("Polo", 1, "Polos", 1)};
}

class FaceMoldSearch : public ZifRuntimeTest {
protected:
    void SetUp() override {
        ZifRuntimeTest::SetUp();
        ResetProfile(0);
        USERMgr()->SetCurrentPlayer(0);
        PasswordManager::SetDefaults();
        FE_manager = &gTestFEManager;
        FE_CrAPDBMgr()->InitModule();
        crapw::Source source;
        source.assets = Catalogue();
        for (size_t i = 0; i < source.assets.size(); ++i) source.assets[i].groupId = int32_t(i);
        const crapw::Chunks chunks = crapw::Build(source, 0);
        FE_CrAPDB::LoadSymbolsfromStream(CrAPTestChunk(FourCC("CR_S"), chunks.symbols));
        FE_CrAPDB::LoadDBfromStream(CrAPTestChunk(FourCC("CR_A"), chunks.records));
        FE_CrAPDBMgr()->SetCurrentGender(0);
        FMFlowHooks_Reset();
        e.mState = 0;
        e.mDepth = 0;
        e.Init();
        e.mMode = 2;
        e.mCurrentFlowScreen = 1;
        gUIMenuToggle.mState = 0;
        gUIMenuToggle.mDepth = 0;
        gUIMenuToggle.Init();
        gUIProShopMenu.mState = 0;
        gUIProShopMenu.Init();
        e.ResetSearchFilter();
    }
    void TearDown() override {
        e.Close();
        gUIMenuToggle.Close();
        gUIProShopMenu.Close();
        ZifControllerListener::ClearStack();
        FE_CrAPDBMgr()->CloseModule();
        PasswordManager::SetDefaults();
        FE_manager = nullptr;
        e.ResetSearchFilter();
        ZifRuntimeTest::TearDown();
    }
    // The search list shown as its flow shows it.
    void ShowSearch() {
        e.BuildMenu_ProShopSearch();
        e.ShowToggleScreen("UI_Srch", 5, 5, false, "myFMArray_Search");
        gUIMenuToggle.SetLevelItems();
    }
    UIMenuToggleItem& Live(int32_t row) { return gUIMenuToggle.mItems.data[row]; }

    UIFaceMold& e = gUIFaceMold;
    FE_CrAP_Filter_t& f = gFE_CrAP_Filter;
};

// Leaving the search list hands every row's value to its setter. Value 0 of a row means "any": its filter
// stays off. The brand row skips sponsors 6 and 25; the modifier row's last value has no attribute.
TEST_F(FaceMoldSearch, AcceptingTheSearchListWritesTheShopFilter) {
    struct Case {
        int32_t values[8];  // category, subcategory, brand, colour, level, modifier, status, owned
        uint8_t categoryOn;
        int16_t category;
        uint8_t sponsorOn;
        int16_t sponsor;
        uint8_t colorOn, levelOn, attributeOn;
        int32_t attribute;
        uint8_t locked, unlocked, owned, notOwned;
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 0, 0, 0}, 0, -1, 0, -99, 0, 0, 0, -99, 0, 0, 0, 0},
        {{4, 1, 7, 3, 2, 2, 1, 2}, 1, 7, 1, 7, 1, 1, 1, 4, 1, 0, 0, 1},
        {{1, 0, 6, 0, 0, 10, 2, 1}, 1, 0, 1, 5, 0, 0, 0, -99, 0, 1, 1, 0},
        {{9, 0, 28, 11, 4, 9, 0, 0}, 1, 23, 1, 29, 1, 1, 1, 5, 0, 0, 0, 0},
        {{0, 0, 25, 0, 0, 1, 0, 0}, 0, -1, 1, 26, 0, 0, 1, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "category " << c.values[0] << " brand " << c.values[2] << " modifier "
                                        << c.values[5]);
        e.ResetSearchFilter();
        f.subCategoryId = 1234;  // untouched unless a category is chosen
        f.sponsor = -99;
        f.attribute = -99;
        ShowSearch();
        ASSERT_EQ(gUIMenuToggle.mItems.count, 8);
        for (int32_t r = 0; r < 8; ++r) Live(r).value = c.values[r];
        UIFaceMold::CallToggleRowsLeave();
        EXPECT_EQ(f.categoryOn, c.categoryOn);
        EXPECT_EQ(f.categoryArmed, c.categoryOn);
        EXPECT_EQ(f.category, c.category);
        if (c.values[0] == 0) {
            EXPECT_EQ(f.subCategoryId, 1234) << "\"all\" leaves the subcategory alone";
        }
        EXPECT_EQ(f.sponsorOn, c.sponsorOn);
        EXPECT_EQ(f.sponsor, c.sponsor);
        EXPECT_EQ(f.colorOn, c.colorOn);
        EXPECT_EQ(f.colorSearchId, c.values[3]);
        EXPECT_EQ(f.levelOn, c.levelOn);
        EXPECT_EQ(f.level, c.values[4]);
        EXPECT_EQ(f.attributeOn, c.attributeOn);
        EXPECT_EQ(f.attribute, c.attribute);
        EXPECT_EQ(f.lockedOnly, c.locked);
        EXPECT_EQ(f.unlockedOnly, c.unlocked);
        EXPECT_EQ(f.ownedOnly, c.owned);
        EXPECT_EQ(f.notOwnedOnly, c.notOwned);
        EXPECT_EQ(e.mSearchCategory, -1) << "the setters do not move the chosen category";
        gUIMenuToggle.Hide();
    }
    std::vector<int32_t> offered;
    for (int32_t v = 1; v <= 28; ++v) {
        FM_SetSortBrand(v);
        offered.push_back(f.sponsor);
    }
    EXPECT_EQ(std::count(offered.begin(), offered.end(), 6), 0);
    EXPECT_EQ(std::count(offered.begin(), offered.end(), 25), 0);
    f.sponsorOn = 0;
    f.sponsor = -5;
    FM_SetSortBrand(29);
    EXPECT_EQ(f.sponsorOn, 0) << "a value past the brands changes nothing";
    EXPECT_EQ(f.sponsor, -5);
}

// The subcategory row follows the category: the category's subcategory count (with its "all" entry), one
// value for "all" or for a category that has none; its value maps to the subcategory the row names.
TEST_F(FaceMoldSearch, TheCategoryRowSetsTheSubcategoryRowAndItsChoice) {
    ShowSearch();
    ChangePSSCategory(0, 4);  // shoes
    EXPECT_EQ(e.mSearchCategory, 7);
    EXPECT_EQ(Live(1).optionCount, 3) << "all, Trainers, Spikes";
    EXPECT_EQ(Live(1).value, 0);
    Live(0).value = 4;
    for (int32_t sub : {1, 2}) {
        SCOPED_TRACE(sub);
        char shown[32] = {};
        ASSERT_TRUE(FE_CrAP_GetSubCategoryNameForCategoryAndSubcategoryIndex(7, sub, shown, sizeof shown));
        FM_SetSortSubCat(sub);
        ASSERT_NE(FE_CrAPDB::Symbol(static_cast<uint16_t>(f.subCategoryId)), nullptr);
        EXPECT_STREQ(FE_CrAPDB::Symbol(static_cast<uint16_t>(f.subCategoryId)), shown);
    }

    Live(1).value = 2;
    ChangePSSCategory(0, 0);
    EXPECT_EQ(e.mSearchCategory, -1);
    EXPECT_EQ(Live(1).optionCount, 1);
    EXPECT_EQ(Live(1).value, 0);
    f.subCategoryId = 77;
    Live(0).value = 0;
    FM_SetSortSubCat(1);
    EXPECT_EQ(f.subCategoryId, 77) << "no category chosen: the subcategory is not set";

    // Socks: no records and (here) no "all" entry either - the row still offers one value.
    gFE_SpecialAllCategoryText[23][0] = '\0';
    ASSERT_EQ(FE_CrAP_GetNumberOfSubcategoryIndicesForCategory(23), 0);
    ChangePSSCategory(0, 9);
    EXPECT_EQ(e.mSearchCategory, 23);
    EXPECT_EQ(Live(1).optionCount, 1);
}

// The sort list opens over the pro-shop menu with its four rows, but not on the featured items or in the
// animations, where it plays no sound either.
TEST_F(FaceMoldSearch, TheSortListOpensOverTheProShopButNotOnFeaturedItemsOrSwings) {
    FrontEndMovieLog movie;
    for (const auto& refused : {std::pair{4, 3}, std::pair{1, 22}}) {
        SCOPED_TRACE(testing::Message() << "mode " << refused.first << " flow " << refused.second);
        e.mMode = refused.first;
        e.mCurrentFlowScreen = refused.second;
        GaudLog sounds;
        e.DoProShopSort();
        EXPECT_EQ(sounds.Count("Gaud_PlayUISound"), 0);
        EXPECT_EQ(gUIMenuToggle.mDepth, 0);
        EXPECT_EQ(e.mMode, refused.first);
        EXPECT_TRUE(movie.lines.empty());
    }

    e.mMode = 1;
    e.mCurrentFlowScreen = 3;
    FMHook_ShowProShopMenu(kPsmProShopDef, 5, 3);
    ASSERT_EQ(gFMFlowHooks.proShopArrows, 1);
    GaudLog sounds;
    e.DoProShopSort();
    EXPECT_EQ(sounds.Count("Gaud_PlayUISound 1"), 1);
    EXPECT_EQ(e.mMode, 100);
    EXPECT_EQ(gFMFlowHooks.proShopArrows, 0) << "the pro-shop menu gave its arrows up";
    EXPECT_TRUE(movie.Has("ShowControllerHelpText _root.iTbox sort"));
    EXPECT_EQ(e.mTv, 1);
    ASSERT_GT(gUIMenuToggle.mDepth, 0);
    EXPECT_STREQ(gUIMenuToggle.mArrowText, "myFMArray_Sort");
    EXPECT_EQ(gUIMenuToggle.mMode, 4) << "back goes to the pro-shop menu";
    EXPECT_EQ(gUIMenuToggle.mSaveOnAccept, 0);
    EXPECT_EQ(gUIMenuToggle.mVisibleRows, 4);
    gUIMenuToggle.SetLevelItems();
    ASSERT_EQ(gUIMenuToggle.mItems.count, 4);
    // Owned, status, brand, level: accepting them writes the filter as the search list does.
    const int32_t values[4] = {1, 2, 7, 3};
    for (int32_t r = 0; r < 4; ++r) {
        EXPECT_EQ(Live(r).kind, 6);
        Live(r).value = values[r];
    }
    UIFaceMold::CallToggleRowsLeave();
    EXPECT_EQ(f.ownedOnly, 1);
    EXPECT_EQ(f.unlockedOnly, 1);
    EXPECT_EQ(f.sponsor, 7);
    EXPECT_EQ(f.level, 3);
}

// The category and subcategory rows are reached in the open toggle menu by index: a menu that does not hold
// them is left alone.
TEST_F(FaceMoldSearch, RowsTheToggleMenuDoesNotHoldAreNotReached) {
    e.mToggleItems[0] = UIOptionRow{0, "UI_Ctgry", 10, 0, 9, {}, {}, {}, {}};
    e.mNumToggleItems = 1;
    e.ShowToggleScreen("UI_Srch", 5, 5, false);
    gUIMenuToggle.SetLevelItems();
    ASSERT_EQ(gUIMenuToggle.mItems.count, 1);
    DiagCapture diag;
    ChangePSSCategory(0, 4);
    EXPECT_EQ(e.mSearchCategory, 7);
    EXPECT_TRUE(diag.contains("the toggle menu holds 1 items; item 1 is not there"));
    gUIMenuToggle.Hide();
    gUIMenuToggle.mItems.count = 0;
    f.subCategoryId = 55;
    diag.clear();
    FM_SetSortSubCat(1);
    EXPECT_EQ(f.subCategoryId, 55);
    EXPECT_TRUE(diag.contains("item 0 is not there"));
    // A category value outside the row's ten is refused by every user of the category table.
    f.category = 3;
    FM_SetSortCat(10);
    ChangePSSCategory(0, -1);
    EXPECT_EQ(f.category, 3);
    EXPECT_EQ(e.mSearchCategory, 7);
}

// ---- texts ------------------------------------------------------------------------------------------------

// The rows' texts in the toggle menu's clip, from the sample disc's English strings.
class FaceMoldSwingSearchTexts : public ScreenMovieTest {
protected:
    void SetUp() override {
        ScreenMovieTest::SetUp();
        LoadMovies({"ui/fe_root.zfx"});
        if (HasFatalFailure()) return;
        uitest::KeepStringTable(0, uitest::SampleStrings("en.txt"));
        uitest::UseLanguage(0);
        ResetProfile(0);
        USERMgr()->SetCurrentPlayer(0);
        GameMgr()->GetGameData()->currentGolfer = 0;
    }
    void TearDown() override {
        gUIFaceMold.mSearchCategory = 0;
        ResetProfile(0);
        ScreenMovieTest::TearDown();
    }
    template <typename F>
    static std::string Shown(F text, int32_t value) {
        ZifSetInternalVariable("iTglMenu.ct", "");
        text(2, value);
        return Text("iTglMenu.ct");
    }
};

TEST_F(FaceMoldSwingSearchTexts, RowsShowTheirValuesTexts) {
    EXPECT_EQ(Shown(GetBrandText, 0), "All");
    EXPECT_EQ(Shown(GetBrandText, 7), "Juniper Row") << "sponsor 7";
    EXPECT_EQ(Shown(GetBrandText, 6), "Harrowgate Bank") << "sponsor 5";
    EXPECT_EQ(Shown(GetBrandText, 29), "") << "past the brands: nothing written";
    EXPECT_EQ(Shown(GetCategoryText, 0), "All");
    EXPECT_EQ(Shown(GetCategoryText, 4), "Shoes");
    gUIFaceMold.mSearchCategory = -1;
    EXPECT_EQ(Shown(GetSubCategoryText, 3), "All");
    EXPECT_EQ(Shown(GetSwingLenText, 2), "Three-quarter");
    EXPECT_EQ(Shown(GetSwingStyleText, 3), "Flat");
    GetUserInfo(0)->mSwingMechanic = 2;
    GetUserInfo(0)->mPuttMechanic = 0;
    EXPECT_EQ(Shown(GetSwingMechanicText, 0), "Left-hand");
    EXPECT_EQ(Shown(GetPuttMechanicText, 2), "Easy") << "the profile's style, not the row's value";
}

// The sort list names its arrows frame in the toggle menu's rows; the frame is there, so a row turns to it.
TEST_F(FaceMoldSwingSearchTexts, TheToggleRowsArrowsHaveTheSortListsFrame) {
    ZifValue* v = ZifActionInterpreter::getVariable(ZifFindLevelInstance(0), nullptr, "iTglMenu.menu.m0.arr", true,
                                                    true);
    ZifHold(v);
    ASSERT_TRUE(v != nullptr && v->isCIH(0));
    auto* arrows = static_cast<ZifCIH*>(v);
    gFrontEndMovie->Call("gotoAndStop", "iTglMenu.menu.m0.arr", "myFMArray_Sort");
    EXPECT_EQ(arrows->sprite()->currentFrame, 1);
    gFrontEndMovie->Call("gotoAndStop", "iTglMenu.menu.m0.arr", "onOff");
    EXPECT_EQ(arrows->sprite()->currentFrame, 0);
    ZifRelease(v);
}

// Every key the custom-swing and search lists show is in each language of the sample disc.
TEST(FaceMoldSwingSearchKeys, EveryKeyIsInEveryLanguage) {
    std::vector<std::string> keys = {"UI_SwingMethod", "UI_SwingMechanic", "UI_SwingDiffMstr", "UI_Cras",
                                     "UI_FMPos", "UI_FMSwgL", "UI_FMSwgS", "UI_KnFlx", "UI_HndPos", "UI_WstPos",
                                     "UI_FMTstSwg", "UI_SitDownSwing", "UI_StandUpSwing_RH_abbrev",
                                     "UI_StandUpSwing_LH_abbrev", "UI_NunChuckSwing", "UI_Easy", "UI_Standard",
                                     "UI_Adv", "UI_Ctgry", "UI_CtgryS", "UI_FMBr", "UI_FMClr", "UI_FMLv",
                                     "UI_FMMod", "UI_FMStat", "UI_FMOwnd", "UI_All", "UI_Srt", "UI_Srch"};
    for (int i = 0; i < 5; ++i) keys.push_back("UI_CrAS_stage" + std::to_string(i));
    for (int i = 0; i < 5; ++i) keys.push_back("UI_CrAS_Len" + std::to_string(i));
    for (int i = 0; i < 4; ++i) keys.push_back("UI_CrAS_Style" + std::to_string(i));
    for (int8_t sponsor : searchBrandMap) keys.push_back("UI_Sponsor" + std::to_string(sponsor));
    for (int i = 1; i < 10; ++i) keys.push_back(gFMCategoryKeys[searchCatMap[i]]);
    for (const char* file : {"en.txt", "fr.txt", "de.txt", "es.txt"}) {
        std::vector<std::string> have;
        for (const text::StringEntry& s : uitest::SampleStrings(file)) have.push_back(s.key);
        for (const std::string& key : keys)
            EXPECT_NE(std::find(have.begin(), have.end(), key), have.end()) << file << " lacks " << key;
    }
}

}  // namespace
