// The pro shop's search and sort lists. The search sub-screen and the sort list the pro-shop menu opens
// over itself narrow the shop's lists down: each row's setter writes the shop search filter when the player
// accepts the list, and the catalogue's filtered look-ups apply it.
#include "audio/Gaud.h"
#include "core/Locale.h"
#include "createplayer/CrAPDB.h"
#include "customise/UIFaceMold.h"
#include "customise/UIFaceMoldFlowHooks.h"
#include "customise/UIFaceMoldSwingSearch.h"
#include "customise/UIProShopMenu.h"
#include "frontend/FrontEndMovie.h"
#include "platform/base/Diag.h"
#include "ui/UIMenuVert.h"
#include "uiruntime/ZifAPI.h"

const int8_t searchCatMap[10] = {-1, 0, 1, 2, 7, 8, 12, 19, 20, 23};
const int8_t searchBrandMap[28] = {0,  1,  2,  3,  4,  5,  7,  8,  9,  10, 11, 12, 13, 14,
                                   15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 26, 27, 28, 29};
const uint8_t searchModMap[9] = {0, 4, 3, 9, 10, 6, 7, 11, 5};

const char* const gFMCategoryKeys[30] = {
    "UI_Hats",      "UI_Shirt",          "UI_Pants",           "UI_FMRndHr", "UI_FMBrd",    "UI_FMMus",
    "UI_FMHSd",     "UI_Shoes",          "UI_accessories",     "UI_FMSkn",   "UI_FMBlm",    "UI_FMEyeCl",
    "UI_equipment", "UI_Animat",         "UI_FMHCol",          "UI_FMFacHrCl", "UI_FMRndBrw", "UI_FMLg",
    "Sliders",      "UI_FMBling",        "UI_Miscl",           "UI_FMEyelsh", "UI_FMTth",   "UI_Sks",
    "Face_Toggle_Slider", "Face_Texture_Slider", "UI_Era1",    "UI_Era2",    "UI_Era3",     "UI_Era4"};

namespace {

constexpr int32_t kSearchKind = 9;
constexpr int32_t kSortKind = 6;
constexpr int32_t kCategoryRow = 0;
constexpr int32_t kSubCategoryRow = 1;
constexpr int32_t kCategoryValues = 10;
constexpr int32_t kBrands = 28;
constexpr int32_t kModifiers = 9;
constexpr int32_t kNoFlow = 22;       // the featured items: no sort list
constexpr int32_t kSwingMode = 4;     // the animations: no sort list
constexpr int32_t kSortListMode = 100;
constexpr int32_t kBackPassedOn = 4;  // the toggle menu passes the back button to the screen below

void SetText(const char* text) {
    // Row texts are looked up twice; the second look-up returns the text unchanged.
    ZifSetInternalVariable("iTglMenu.ct", Locale_GetString(Locale_GetString(text)));
}

// The category a category-row value stands for; false (with a diagnostic) outside the row's values.
bool CategoryOfValue(int32_t value, int16_t* category) {
    if (value < 0 || value >= kCategoryValues) {
        Diag_Printf("pro-shop search: category value %d is outside 0-9; refused", static_cast<int>(value));
        return false;
    }
    *category = searchCatMap[value];
    return true;
}

}  // namespace

// ---- the lists --------------------------------------------------------------------------------------------

void UIFaceMold::BuildMenu_ProShopSearch() {
    ClearToggleRows();
    FM_AppendToggleRow(*this, "UI_Ctgry", kCategoryValues, kSearchKind, nullptr, &FM_SetSortCat, &GetCategoryText,
                       &ChangePSSCategory);
    FM_AppendToggleRow(*this, "UI_CtgryS", 5, kSearchKind, nullptr, &FM_SetSortSubCat, &GetSubCategoryText);
    FM_AppendToggleRow(*this, "UI_FMBr", kBrands + 1, kSearchKind, nullptr, &FM_SetSortBrand, &GetBrandText);
    FM_AppendToggleRow(*this, "UI_FMClr", 12, kSearchKind, nullptr, &FM_SetSortColor);
    FM_AppendToggleRow(*this, "UI_FMLv", 5, kSearchKind, nullptr, &FM_SetSortLevel);
    FM_AppendToggleRow(*this, "UI_FMMod", 11, kSearchKind, nullptr, &FM_SetSortMod);
    FM_AppendToggleRow(*this, "UI_FMStat", 3, kSearchKind, nullptr, &FM_SetSortStatus);
    FM_AppendToggleRow(*this, "UI_FMOwnd", 3, kSearchKind, nullptr, &FM_SetSortOwned);
    mSearchCategory = -1;
}

void UIFaceMold::DoProShopSort() {
    if (mCurrentFlowScreen == kNoFlow || mMode == kSwingMode) return;
    Gaud_PlayUISound(1);
    // The pro-shop menu gives the shared scroll arrows up: they go back to its arrow column and are hidden
    // while the sort list is open.
    const bool ownsArrows = UIMenuBase::s_arrow_owner == &gUIProShopMenu;
    FMHook_HideProShopMenu();
    if (ownsArrows) gUIProShopMenu.DropArrows();
    gFrontEndMovie->Call("ShowControllerHelpText", "_root.iTbox", "sort");

    mMode = kSortListMode;
    ClearToggleRows();
    FM_AppendToggleRow(*this, "UI_FMOwnd", 3, kSortKind, nullptr, &FM_SetSortOwned);
    FM_AppendToggleRow(*this, "UI_FMStat", 3, kSortKind, nullptr, &FM_SetSortStatus);
    FM_AppendToggleRow(*this, "UI_FMBr", kBrands + 1, kSortKind, nullptr, &FM_SetSortBrand, &GetBrandText);
    FM_AppendToggleRow(*this, "UI_FMLv", 5, kSortKind, nullptr, &FM_SetSortLevel);
    mTv = 1;
    ShowToggleScreen("UI_Srt", kBackPassedOn, mNumToggleItems, false, "myFMArray_Sort");
}

// ---- the category row -------------------------------------------------------------------------------------

void ChangePSSCategory(int32_t, int32_t value) {
    int16_t category = -1;
    if (!CategoryOfValue(value, &category)) return;
    gUIFaceMold.mSearchCategory = category;
    UIMenuToggleItem* sub = UIFaceMold::LiveToggleItem(kSubCategoryRow);
    if (sub == nullptr) return;
    long count = value > 0 ? FE_CrAP_GetNumberOfSubcategoryIndicesForCategory(category) : 1;
    // A category without subcategories still offers one value, shown by its name or as an empty text.
    if (count < 1) count = 1;
    sub->optionCount = static_cast<int32_t>(count);
    sub->value = 0;
    gUIMenuToggle.mCursor.UpdateItem(kSubCategoryRow, 0);
}

// ---- texts ------------------------------------------------------------------------------------------------

void GetCategoryText(int32_t, int32_t value) {
    int16_t category = -1;
    if (value == 0) SetText("UI_All");
    else if (CategoryOfValue(value, &category)) SetText(gFMCategoryKeys[category]);
}

void GetSubCategoryText(int32_t, int32_t value) {
    const int32_t category = gUIFaceMold.mSearchCategory;
    if (category == -1) {
        SetText("UI_All");
        return;
    }
    char name[32] = {};
    if (!FE_CrAP_GetSubCategoryNameForCategoryAndSubcategoryIndex(static_cast<short>(category), value, name,
                                                                  sizeof name))
        name[0] = '\0';
    SetText(name);
}

void GetBrandText(int32_t, int32_t value) {
    if (value == 0) SetText("UI_All");
    else if (value >= 1 && value <= kBrands) SetText(Locale_GetStringIndexed("UI_Sponsor00", searchBrandMap[value - 1]));
}

// ---- setters ----------------------------------------------------------------------------------------------

void FM_SetSortCat(int32_t value) {
    int16_t category = -1;
    if (!CategoryOfValue(value, &category)) return;
    FE_CrAP_Filter_t& f = gFE_CrAP_Filter;
    f.categoryOn = f.categoryArmed = value > 0 ? 1 : 0;
    f.category = category;
}

void FM_SetSortSubCat(int32_t value) {
    const UIMenuToggleItem* row = UIFaceMold::LiveToggleItem(kCategoryRow);
    int16_t category = -1;
    if (row == nullptr || row->value <= 0 || !CategoryOfValue(row->value, &category)) return;
    FE_CrAPDB* db = FE_CrAPDBMgr();
    if (db == nullptr) return;
    gFE_CrAP_Filter.subCategoryId = static_cast<int32_t>(db->GetSubCategoryIDForCategoryAndSubcategoryIndex(category, value));
}

void FM_SetSortBrand(int32_t value) {
    if (value > kBrands) return;
    FE_CrAP_Filter_t& f = gFE_CrAP_Filter;
    f.sponsorOn = value > 0 ? 1 : 0;
    if (value > 0) f.sponsor = searchBrandMap[value - 1];
}

void FM_SetSortColor(int32_t value) {
    gFE_CrAP_Filter.colorOn = value > 0 ? 1 : 0;
    gFE_CrAP_Filter.colorSearchId = static_cast<ColorSearchID>(value);
}

void FM_SetSortLevel(int32_t value) {
    gFE_CrAP_Filter.levelOn = value > 0 ? 1 : 0;
    gFE_CrAP_Filter.level = value;
}

void FM_SetSortMod(int32_t value) {
    // The row's last value (10) has no attribute: it searches without the attribute filter.
    const bool attribute = value >= 1 && value <= kModifiers;
    gFE_CrAP_Filter.attributeOn = attribute ? 1 : 0;
    if (attribute) gFE_CrAP_Filter.attribute = searchModMap[value - 1];
}

void FM_SetSortStatus(int32_t value) {
    gFE_CrAP_Filter.lockedOnly = value == 1 ? 1 : 0;
    gFE_CrAP_Filter.unlockedOnly = value == 2 ? 1 : 0;
}

void FM_SetSortOwned(int32_t value) {
    gFE_CrAP_Filter.ownedOnly = value == 1 ? 1 : 0;
    gFE_CrAP_Filter.notOwnedOnly = value == 2 ? 1 : 0;
}
