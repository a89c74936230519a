// The editor's pro shop: the list cache and its builders, the icon pages streamed around the menu's
// position, the worn-item rule, previewing, buying (and taking off), selling, the wardrobe toggle and the
// controller help of the current item.
#include "customise/UIFaceMoldShop.h"
#include "customise/UIFaceMoldFlowHooks.h"

#include <cstdio>
#include <cstring>

#include "audio/Gaud.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "core/Locale.h"
#include "createplayer/CrAPApply.h"
#include "createplayer/CrAPDB.h"
#include "createplayer/CrAPInfo.h"
#include "createplayer/CrAPLocks.h"
#include "createplayer/CrAPSale.h"
#include "createplayer/CrAPVitals.h"
#include "createplayer/FECrAPLoader.h"
#include "createplayer/FEManager.h"
#include "createplayer/Preset.h"
#include "customise/UIFaceMold.h"
#include "frontend/FrontEndMovie.h"
#include "platform/base/Diag.h"
#include "platform/base/FloatConv.h"
#include "savegame/MemCardDialogs.h"
#include "shot/CustomSwingFE.h"
#include "shot/CustomSwingInfo.h"
#include "ui/UIModule.h"
#include "uiruntime/ZIF.h"
#include "uiruntime/ZifStreamSupport.h"

// Fills one array of record indices, mListCache, with what a shop, wardrobe, skills or featured
// list shows, and runs the menu's actions on the entry at the menu's position. A builder sets the
// shared search filter, has the database write the matching records and stores their count; icon
// streaming, help text, preview, purchase, sale and the wardrobe toggle then read that cache.
// Records are turned into a category, subcategory index and entry for the calls outside.
// mLastEquippedAsset and mLastUnequippedAsset carry the newest choice from purchase to the worn
// test, and layout 8 marks a running preview.
PSMBehavior_HeadStart psmHeadStartDef;
PSMBehavior_ProShop psmProShopDef;
PSMBehavior_MySkills psmMySkillsDef;

// Indexed by token kind. DoSellCurrentProShopItem tests kind < 12 before reading it, so the
// table's length and that test have to change together.
const char* const gFMTokenKindKeys[12] = {"UI_STAT_POWER",   "UI_STAT_POWBOOST", "",
                                          "UI_STAT_BALLSTR", "UI_STAT_DRIVACC",  "UI_STAT_SPECIAL",
                                          "UI_STAT_PUTTING", "UI_STAT_RECOV",    "UI_STAT_SPECIAL",
                                          "UI_STAT_APPROACH", "UI_STAT_SPIN",    "UI_STAT_LUCK"};

namespace {

// Also the divisor that turns a menu position into a page: position 30 lies on page 2, which
// covers entries 24 to 35.
constexpr int32_t kIconsPerPage = 12;
// Three stream slots in a row are used from here, 8 to 10, one for each element of mIconSlotInUse
// and mIconSlotPage.
constexpr int32_t kFirstIconSlot = 8;
// The limit holds for each reaction subcategory by itself, since the count is taken per
// subcategory index.
constexpr int32_t kMaxReactions = 8;
// Bounds the local array in the wardrobe toggle; members of a larger group beyond this number are
// not considered as the next item.
constexpr int32_t kGroupMembersRead = 40;

FE_CrAPDB* Db() { return FE_CrAPDBMgr(); }

UserInfo* Profile() { return USERMgr() != nullptr ? USERMgr()->GetCurrentUserInfo() : nullptr; }

CrAPInfo_t* Record() {
    UserInfo* p = Profile();
    return p != nullptr ? p->GetCrAPInfo() : nullptr;
}

const FE_CrAP_Asset_t* Asset(long index) { return Db() != nullptr ? Db()->GetAsset(index) : nullptr; }

// The defaults mean "not found". Preview and purchase test subIndex < 0 and stop, so an unknown
// record never reaches the part calls.
struct Triple {
    short category = kFE_CrAP_NoCategory;
    long subIndex = -1;
    long entry = -1;
};

// The (category, subcategory index, entry) of a listed item: its group's entry, which the shop's
// look-ups resolve back to the group's current item.
Triple TripleOf(long asset) {
    Triple t;
    if (Db() != nullptr && Asset(asset) != nullptr)
        Db()->GetCategorySubcategoryAndEntryNumFromAssetID(asset, &t.category, &t.subIndex, &t.entry, true);
    return t;
}

bool IsCreatedSwing(const Triple& t) { return t.category == 13 && t.subIndex == 2; }

// The record that stands for the item in the worn tests: the one its lock value names under lock mode 28.
long Linked(long asset) {
    const FE_CrAP_Asset_t* r = Asset(asset);
    if (r == nullptr || r->lockMode != 28) return asset;
    // A lock value that names no record falls back to the item itself, so the worn tests still
    // have a record to compare.
    const long target = r->lockValue;
    return Asset(target) != nullptr ? target : asset;
}

// The wear slot of a record; created swings (category 13, subcategory index 2) wear slot 53.
int32_t WearSlot(long asset) {
    const FE_CrAP_Asset_t* r = Asset(asset);
    if (r == nullptr) return -1;
    // The slot is overridden here rather than read from the record, so code that needs a wear slot
    // should ask this function and not r->wearSlot.
    if (r->category == 13 && TripleOf(asset).subIndex == 2) return 53;
    return r->wearSlot;
}

// Whether the profile's equipped table holds the item (its lead resolved) in its wear slot.
bool Equipped(long asset) {
    const CrAPInfo_t* info = Record();
    const long lead = Linked(asset);
    const int32_t slot = WearSlot(lead);
    // The range test comes before the table is indexed, because WearSlot answers -1 for an unknown
    // record. The table is compared with the linked record, not with the listed one.
    return info != nullptr && slot >= 0 && slot < CrAPInfo_t::kNumWearSlots && int32_t(info->equipped[slot]) == lead;
}

bool Owned(const Triple& t) { return GM_vIsCrAPItemOwned(t.category, t.subIndex, t.entry); }

// Level 0 is what makes an item cost nothing: the purchase price is 0 and the help text offers no
// purchase for it.
bool Free(long asset) {
    const FE_CrAP_Asset_t* r = Asset(asset);
    return r != nullptr && r->level == 0;
}

// Shirts, trousers, shoes and the equipment other than gloves are never taken off.
bool CannotBeTakenOff(const Triple& t) {
    return t.category == 1 || t.category == 2 || t.category == 7 || (t.category == 12 && t.subIndex != 9);
}

// Run by builders that set up the filter from scratch. SetupListCacheForCatAndSubCat leaves it out
// on purpose of its result: the settings of the search and sort lists stay in force there.
void ResetFilter() {
    if (Db() != nullptr) Db()->ResetAllSearchFilters();
}

void Help(const char* id) { gFrontEndMovie->Call("ShowControllerHelpText", "_root.iTbox", id); }
void ClearHelp(const char* group) { gFrontEndMovie->Call("ClearHelpText", "_root.iTbox", group); }

void Popup(const char* key) { gUIMemCardConfirmPopup.ShowConfirmPopup(key, nullptr, 1, 0); }

// The created swing's reset of the viewer's test-swing state, before the swing item is tried or bought.
void ResetSwingAnimState() { FE_CrAS_TestSwingMode = 0; }

// Writes the same amount to the top bar and to the shop menu. It reads the profile's money when
// called, so it has to follow the purchase or refund.
void ShowMoney() {
    UserInfo* p = Profile();
    if (p == nullptr) return;
    char digits[16];
    char text[32];
    UI_GetMoneyString(static_cast<int32_t>(p->GetUserMoney()), digits, sizeof digits, 0);
    Locale_SetMoneyString(text, sizeof text, digits);
    gFrontEndMovie->SetText("iTbox.topCircMoney.text.topTextMoney", text);
    gFrontEndMovie->SetText("iPSMenu.txtCurCash", text);
}

// The reactions' subtitle: "using n of 8".
void ShowReactionCount(long subIndex) {
    const CrAPInfo_t* info = Record();
    if (info == nullptr) return;
    char text[64];
    std::snprintf(text, sizeof text, "%s %d/%d", Locale_GetString("UI_AnimUsing"),
                  static_cast<int>(FE_CrAP_CustomAnimationCount(*info, CustomAnim_Category_e(subIndex))), kMaxReactions);
    gFrontEndMovie->SetText("iPSMenu.subTitle.txtSubTitle", text);
}

// The item's name as the created-golfer record stores animation names.
void NameOf(long asset, char* out, unsigned long size) {
    // Terminated first, so that callers can compare a valid string even when there is no database
    // to fill it.
    out[0] = '\0';
    if (Db() != nullptr) Db()->GetAssetNameFromAssetID(static_cast<int>(asset), out, size);
}

}  // namespace

// ---- prices -------------------------------------------------------------------------------------------

long FM_ProShopPurchasePrice(long asset) {
    const FE_CrAP_Asset_t* r = Asset(asset);
    if (r == nullptr) return -1;
    const Triple t = TripleOf(asset);
    // Tested before any price is looked up: an owned item costs 0 again, which lets the purchase
    // method put it on without charging.
    if (r->level == 0 || Owned(t)) return 0;
    const long retail = FE_CrAP_GetPartRetailPrice(t.category, t.subIndex, t.entry);
    const long sale = FE_CrAP_GetPartSalePrice(t.category, t.subIndex, t.entry);
    // The sale price counts only while the item is on sale and the price is not negative. With
    // retail 5000 and sale 3500 the answer is 3500 during the sale and 5000 outside it.
    if (GM_vIsCrAPItemOnSale(t.category, t.subIndex, t.entry) && sale >= 0) return sale;
    if (retail < 0) Diag_Printf("pro shop: record %ld has a retail price of %ld; it counts as 0", asset, retail);
    return retail < 0 ? 0 : retail;
}

// Pays a quarter of the retail price, whatever was paid: a retail price of 2000 returns 500, even
// for an item bought on sale. Zero and negative retail prices return 0.
long FM_ProShopSellPrice(long asset) {
    const Triple t = TripleOf(asset);
    const long retail = FE_CrAP_GetPartRetailPrice(t.category, t.subIndex, t.entry);
    if (retail < 0 && Asset(asset) != nullptr)
        Diag_Printf("pro shop: record %ld has a retail price of %ld; selling it returns nothing", asset, retail);
    return retail <= 0 ? 0 : F2I32(0.25f * static_cast<float>(retail));
}

// Carries no item: what is sold is the entry current when this runs, not the one that was current
// when the question was put.
void FMSellAccepted() { gUIFaceMold.DoSellCurrentProShopItem(); }

// ---- the list cache -----------------------------------------------------------------------------------

namespace {

// Appends the filtered entries of (category, subcategory index) from position `at`, at most up to the
// cache's size; answers the new count.
int32_t AppendFiltered(UIFaceMold& e, short category, long subIndex, int32_t at) {
    FE_CrAPDB* db = Db();
    int16_t* cache = e.mListCache.get();
    if (db == nullptr || cache == nullptr || at >= UIFaceMold::kListCacheSize) return at;
    const long room = UIFaceMold::kListCacheSize - at;
    // The answer may be larger than the room given, as the cut below relies on: with room for 100
    // and 130 matches, only 100 entries are read back.
    const long passed = db->GetFilteredAssetIndices(category, subIndex, e.mNewUser != 0, cache + at, room);
    const long written = passed < room ? passed : room;
    int32_t end = at;
    // Closes the gaps left by negative entries in place. The write position never overtakes the
    // read position, so nothing is lost: 5, -1, 9 becomes 5, 9 and the end moves by two.
    for (long k = 0; k < written; ++k)
        if (cache[at + k] >= 0) cache[end++] = cache[at + k];
    if (passed > room)
        Diag_Printf("pro shop: the list of category %d holds more than %d items; it is cut", category,
                    UIFaceMold::kListCacheSize);
    return end;
}

// The new golfer's filter: unlocked items of the new golfer's levels, every category but the era ones.
void NewUserFilter() {
    // Starts from a reset, so earlier search settings do not leak in. The fields set here remain
    // in the shared filter after the list is built.
    ResetFilter();
    FE_CrAP_Filter_t& f = gFE_CrAP_Filter;
    f.unlockedOnly = 1;
    f.levelOn = 1;
    f.level = 0;
    f.categoryGroupOn = 1;
    f.categoryGroup = -1;
    f.master = 1;
}

}  // namespace

// Builds the normal shop list on top of whatever the search and sort lists have set. The group
// fields keep their new values afterwards; only the master switch is put back.
long UIFaceMold::SetupListCacheForCatAndSubCat(short category, long subIndex) {
    FE_CrAP_Filter_t& f = gFE_CrAP_Filter;
    // Saved because SetupHelpText reads the master switch to choose its first digit; leaving it at
    // 1 would change the help shown for every item of the list.
    const uint8_t master = f.master;
    f.categoryGroupOn = 1;
    // Categories 26 to 29 are the era ones and must name themselves as the group: 27 gives group
    // 27, while 7 gives -1, which keeps the era items out.
    f.categoryGroup = (category >= 26 && category <= 29) ? category : -1;
    f.master = 1;
    mListCacheCount = AppendFiltered(*this, category, subIndex, 0);
    f.master = master;
    return mListCacheCount;
}

long UIFaceMold::SetupListCacheForNewUserItems(short category, long subIndex) {
    NewUserFilter();
    mListCacheCount = AppendFiltered(*this, category, subIndex, 0);
    return mListCacheCount;
}

// Lists owned items with the equipped ones in front, by filtering twice into the same cache. With
// 3 equipped and 5 others, entries 0 to 2 are equipped, 3 to 7 are not, and the count is 8.
long UIFaceMold::SetupListCacheForSkills(short category, long subIndex) {
    const uint8_t grouping = sbGroupingEnabled;
    // Switched off for both passes and put back before returning, since the flag is shared with
    // the other lists.
    sbGroupingEnabled = 0;
    int32_t count = 0;
    for (int pass = 0; pass < 2; ++pass) {
        // Needed in each pass: without it the second would still carry equippedOnly from the
        // first, together with notEquippedOnly.
        ResetFilter();
        FE_CrAP_Filter_t& f = gFE_CrAP_Filter;
        f.ownedOnly = 1;
        f.categoryGroupOn = 1;
        f.categoryGroup = -1;
        f.master = 1;
        (pass == 0 ? f.equippedOnly : f.notEquippedOnly) = 1;
        // The count so far is the position at which the next pass goes on writing.
        count = AppendFiltered(*this, category, subIndex, count);
    }
    sbGroupingEnabled = grouping;
    mListCacheCount = count;
    return count;
}

long UIFaceMold::SetupListCacheForWardrobeItems(unsigned char refresh) {
    ResetFilter();
    FE_CrAP_Filter_t& f = gFE_CrAP_Filter;
    f.ownedOnly = 1;
    f.inWardrobeOnly = 1;
    f.categoryGroupOn = 1;
    f.categoryGroup = -1;
    f.master = 1;
    // Category and subcategory -1 ask for no particular one, so the wardrobe mixes all categories
    // the filter lets through.
    mListCacheCount = AppendFiltered(*this, -1, -1, 0);
    if (refresh == 1) {
        // The menu goes to row 0 before its length changes, so its position is not beyond the end
        // of a shorter list. A caller that wants the old position must save it and activate it
        // again.
        gUIProShopMenu.ActivateItem(0);
        gUIProShopMenu.SetElemCount(mListCacheCount);
        gUIProShopMenu.ActivateItem(0);
    }
    return mListCacheCount;
}

long UIFaceMold::SetupListCacheForFeaturedItems() {
    FE_CrAP_Filter_t& f = gFE_CrAP_Filter;
    f.categoryGroupOn = 1;
    f.categoryGroup = -1;
    f.master = 1;
    // Cleared before the checks below, so each early return leaves an empty list and not the
    // previous one.
    mListCacheCount = 0;
    FE_CrAPDB* db = Db();
    int16_t* cache = mListCache.get();
    const FE_Manager_t* block = FE_manager;
    if (db == nullptr || cache == nullptr || block == nullptr) return 0;
    const int32_t gender = db->GetCurrentGender();
    if (gender != 0 && gender != 1) return 0;
    const FE_CrAP_SaleInfo_t& sale = block->sale;
    // The list comes from the sale table and not from a filtered look-up: 3 categories of 5 places
    // for the golfer's gender, so at most 15 entries.
    for (int32_t k = 0; k < 3; ++k) {
        const short category = sale.category[gender][k];
        for (int32_t j = 0; j < 5; ++j) {
            const long subIndex = sale.subIndex[gender][k][j], entry = sale.entry[gender][k][j];
            // A place is empty only when both numbers are -1; one of them alone being -1 still
            // goes to the look-up.
            if (subIndex == -1 && entry == -1) continue;
            const long index = db->GetAssetIndex(category, subIndex, entry, false);
            const FE_CrAP_Asset_t* r = db->GetAsset(index);
            // Unknown records and gloves that fail the handedness check are dropped, so the
            // entries stay contiguous but need not match the sale table's places.
            if (r == nullptr || !db->CheckGloveHandedness(r, category, subIndex)) continue;
            cache[mListCacheCount++] = static_cast<int16_t>(index);
        }
    }
    return mListCacheCount;
}

// Answers the first item a new golfer's filter lets through in the category, or -1 when there is
// none. It replaces the shared filter, so a list that depends on the old settings has to set them
// again.
long UIFaceMold::GetBestDefaultProshopAssetIDOfCategory(short category) {
    FE_CrAPDB* db = Db();
    if (db == nullptr) return -1;
    NewUserFilter();
    const bool levelRange = mNewUser != 0;
    if (db->GetFilteredNumberOfEntriesForCategoryAndSubcategoryIndex(category, -1, levelRange) <= 0) return -1;
    // Entry 0 counts within the filtered list; the entry returned is then resolved to a record
    // index, so the filter must not change between the two calls.
    const long entry = db->GetFilteredEntryForCategoryAndSubcategoryIndex(category, -1, 0, levelRange);
    return entry < 0 ? -1 : db->GetAssetIndex(category, -1, entry, true);
}

// ---- icon pages ---------------------------------------------------------------------------------------

void UIFaceMold::ReleaseProShopIconSlots() {
    ZifStreamSupport* streams = GetZifStreamSupport();
    for (int32_t s = 0; s < 3; ++s) {
        if (mIconSlotInUse[s] != 0 && streams != nullptr) streams->ReleaseSlot(kFirstIconSlot + s, nullptr);
        mIconSlotInUse[s] = 0;
        // Page -1 can match no request, because negative pages are skipped when slots are
        // compared.
        mIconSlotPage[s] = -1;
    }
}

// Keeps the page of the position and its two neighbours in three slots, reusing slots that already
// hold one of them. Slots are matched by page number alone, so after the list's contents change
// they must be released for the new icons to load.
void UIFaceMold::DoProShopIconsStreamingPerMenuPos(long pos) {
    ZifStreamSupport* streams = GetZifStreamSupport();
    if (streams == nullptr || pos < 0) return;
    const int32_t page = static_cast<int32_t>(pos / kIconsPerPage);
    // Position 30 gives page 2 and asks for pages 1, 2 and 3. Position 5 gives -1, 0 and 1, and
    // the -1 is ignored.
    const int32_t wanted[3] = {page - 1, page, page + 1};
    bool present[3] = {false, false, false};
    bool holdsWanted[3] = {false, false, false};
    for (int32_t s = 0; s < 3; ++s) {
        if (mIconSlotInUse[s] == 0) continue;
        // Each page is credited to one slot only; a second slot with the same page stays unmarked
        // and can be reused.
        for (int32_t w = 0; w < 3; ++w)
            if (wanted[w] >= 0 && !present[w] && mIconSlotPage[s] == wanted[w]) {
                present[w] = true;
                holdsWanted[s] = true;
                break;
            }
    }
    const CrAPInfo_t* info = Record();
    const bool female = info != nullptr && info->gender == 1;
    for (int32_t w = 0; w < 3; ++w) {
        if (wanted[w] < 0 || present[w]) continue;
        // The first slot without a wanted page is taken. All slots were marked beforehand, so
        // loading one neighbour cannot throw out another that is still needed.
        int32_t s = 0;
        while (s < 3 && holdsWanted[s]) ++s;
        if (s == 3) break;
        const int32_t slot = kFirstIconSlot + s;
        if (mIconSlotInUse[s] != 0) streams->ReleaseSlot(slot, nullptr);
        const int32_t first = wanted[w] * kIconsPerPage;
        // The last page may be short: with 30 entries, page 2 adds only 24 to 29.
        for (int32_t i = first; i < first + kIconsPerPage && i < mListCacheCount; ++i) {
            const int32_t number = FE_CrAP_GetIconNumber(mListCache.get()[i]);
            if (number < 0) continue;
            char name[32];
            std::snprintf(name, sizeof name, "crap_%04d_f", static_cast<int>(number));
            // Falls back by what the stream's table of contents holds. For a female golfer, number
            // 42 tries crap_0042_f, then crap_0042, then the placeholder crap_xxxx; a male golfer
            // starts at crap_0042.
            if (!female || streams->mToc.GetOffset(name) == -1) {
                std::snprintf(name, sizeof name, "crap_%04d", static_cast<int>(number));
                if (streams->mToc.GetOffset(name) == -1) std::snprintf(name, sizeof name, "crap_xxxx");
            }
            streams->AddToSlot(slot, name);
        }
        // Started only after all names of the page have been added to the slot.
        streams->StreamSlot(slot, nullptr);
        mIconSlotInUse[s] = 1;
        mIconSlotPage[s] = wanted[w];
        holdsWanted[s] = true;
        present[w] = true;
    }
}

// ---- the current item and the worn rule ---------------------------------------------------------------

int32_t UIFaceMold::GetCurrentProShopIndex() const {
    // Answers -1 for an empty list and for a menu position outside the cache, so callers need only
    // one test before indexing.
    if (mListCacheCount <= 0) return -1;
    const int32_t i = gUIProShopMenu.CurrentIndex();
    return i >= 0 && i < mListCacheCount ? i : -1;
}

long UIFaceMold::GetCurrentProShopAsset() const {
    const int32_t i = GetCurrentProShopIndex();
    return i < 0 || mListCache.get() == nullptr ? -1 : mListCache.get()[i];
}

bool UIFaceMold::ShouldItemBeEquipped(long asset) {
    // Layout 8 is the preview, during which no item counts as worn.
    if (mLayout == 8) return false;
    const Triple t = TripleOf(asset);
    // Reactions are looked up by name in the golfer's record, since up to 8 of them can be
    // selected at once and a single wear slot cannot tell that.
    if (t.category == 13 && (t.subIndex == 0 || t.subIndex == 1)) {
        CrAPInfo_t* info = Record();
        char name[64];
        NameOf(asset, name, sizeof name);
        return info != nullptr && FE_CrAP_IsCustomAnimationSelected(*info, CustomAnim_Category_e(t.subIndex), name);
    }
    // The last choices are laid over the equipped table: the item just put on counts as worn even
    // if the table does not hold it, and the one just taken off does not count even if the table
    // still does.
    bool result = (Equipped(asset) || asset == mLastEquippedAsset) && asset != mLastUnequippedAsset;
    // One slot shows one worn item. If hat A is in the table and hat B was just chosen, A shares
    // B's slot and is no longer shown as worn.
    if (mLastEquippedAsset >= 0 && asset != mLastEquippedAsset &&
        WearSlot(Linked(asset)) == WearSlot(Linked(mLastEquippedAsset)))
        result = false;
    return result;
}

// ---- help text ----------------------------------------------------------------------------------------

const char* PSMBehavior_ProShop::SetupHelpText(long asset, long /*flow*/) {
    // The returned key lives in this one buffer and is overwritten by the next call. The longest
    // form, such as ps112c, takes 7 bytes with its terminator.
    static char key[8];
    if (asset < 0 || Asset(asset) == nullptr) return nullptr;
    UIFaceMold& e = gUIFaceMold;
    const Triple t = TripleOf(asset);
    const bool owned = Owned(t);
    const bool free = Free(asset);
    if (e.mNewUser != 0) {
        const char* shown = (free || owned) ? "fmProOwn" : "fmProNew";
        // Clears the group of the other text before showing its own, as a new golfer switches
        // between just these two.
        ClearHelp((free || owned) ? "PrShp" : "PrShpOwn");
        Help(shown);
        return shown;
    }
    const bool animations = e.mMode == 4;
    // The key is built from digits. The first is 1 when the master filter is off, outside flow
    // screen 22. The second is 0 for a free item, 2 for an owned one and 1 for one still to be
    // bought.
    int32_t first = (gFE_CrAP_Filter.master == 0 && e.mCurrentFlowScreen != 22) ? 1 : 0;
    int32_t second = free ? 0 : owned ? 2 : 1;
    if (animations) {
        first = 0;
        if (owned || (IsCreatedSwing(t) && t.entry == 0)) second = 0;
    }
    // The third digit is 0 for a worn item that can come off, 3 for a worn one that cannot, 1 for
    // an owned item and 2 for the rest. An unowned, priced hat with the master filter off gives
    // ps112, or ps112c if its group has two or more members.
    int32_t third = 0;
    if (e.ShouldItemBeEquipped(asset)) third = CannotBeTakenOff(t) ? 3 : 0;
    else third = owned ? 1 : 2;
    long position = 0;
    const bool colours = FE_CrAP_GetNumberOfAssetsInGroup(asset, &position, t.category, t.subIndex, 0) >= 2;
    std::snprintf(key, sizeof key, "ps%d%d%d%s", static_cast<int>(first), static_cast<int>(second),
                  static_cast<int>(third), colours ? "c" : "");
    ClearHelp("PrShp");
    Help(key);
    return key;
}

// ---- preview, purchase, sell, wardrobe ---------------------------------------------------------------

void UIFaceMold::DoPreviewCurrentProShopItem() {
    const int32_t index = GetCurrentProShopIndex();
    const long asset = GetCurrentProShopAsset();
    if (asset < 0) return;
    const Triple t = TripleOf(asset);
    if (t.subIndex < 0) return;
    if (mMode == 4) {
        // Only the first animation is tested for its lock. The refusal sounds in any case, but the
        // popup needs a message; 0xFFFF stands for none.
        if (index == 0 && GM_vIsCrAPItemLocked(t.category, t.subIndex, t.entry)) {
            Gaud_PlayUISound(2);
            const FE_CrAP_Asset_t* r = Asset(asset);
            const char* text = r != nullptr && r->lockMessage != 0xFFFF ? FE_CrAPDB::Symbol(r->lockMessage) : nullptr;
            if (text != nullptr) Popup(text);
            return;
        }
        if (Owned(t)) return;
    }
    if (t.category == 13) {
        if (t.subIndex == 2) ResetSwingAnimState();
        // An owned reaction is not previewed.
        if ((t.subIndex == 0 || t.subIndex == 1) && Owned(t)) return;
    }
    // Saved before layout 8 replaces it, otherwise the layout to return to would be lost. While
    // layout 8 is set, DoPurchaseCurrentProShopItem does nothing.
    mSavedLayout = mLayout;
    SetLayout(8);
    ProShopHookLayoutChanged();
    mCursor.CallOnTarget(mCursor.mAllItemsFunction);
    Gaud_PlayUISound(1);
    Help("tBck");
    FECrAPLoader::GetInstance()->RequestPart(t.category, t.subIndex, t.entry, 1, 0);
}

// With -1 it acts for the player on the current item, with sounds, the money check and a menu
// refresh. With a record index it equips that item quietly and skips the money check and the shop
// display.
void UIFaceMold::DoPurchaseCurrentProShopItem(long asset) {
    const bool player = asset == -1;
    if (player) asset = GetCurrentProShopAsset();
    if (asset < 0 || mLayout == 8) return;
    const Triple t = TripleOf(asset);
    if (t.subIndex < 0) return;
    UserInfo* profile = Profile();
    CrAPInfo_t* info = Record();
    bool reactionDeselected = false;
    // Choosing a worn item again takes it off; the kinds that cannot be taken off simply stay on.
    if (Equipped(asset)) {
        if (!CannotBeTakenOff(t)) {
            if (player) Gaud_PlayUISound(1);
            if (IsCreatedSwing(t)) FE_CrAP_TurnOffPart(t.category, t.subIndex, t.entry);
            else FE_CrAP_UnequipSlot(static_cast<short>(WearSlot(Linked(asset))));
            // The two marks exclude each other: setting one clears the other, which is what
            // ShouldItemBeEquipped builds on.
            mLastUnequippedAsset = static_cast<int32_t>(asset);
            mLastEquippedAsset = -1;
        }
    } else {
        mLastUnequippedAsset = -1;
        const long price = FM_ProShopPurchasePrice(asset);
        // Having exactly the price is enough: 500 buys an item for 500. An owned or free item has
        // price 0 and passes with no money.
        if (player && (profile == nullptr || long(profile->GetUserMoney()) < price)) {
            Gaud_PlayUISound(2);
            Popup("UI_TooPoor");
            return;
        }
        if (t.category == 13 && t.subIndex == 2) ResetSwingAnimState();
        if (t.category == 13 && (t.subIndex == 0 || t.subIndex == 1) && info != nullptr) {
            char name[64];
            NameOf(asset, name, sizeof name);
            // Tested before the limit, so that with 8 reactions selected one of them can still be
            // deselected instead of bringing up the limit popup.
            if (FE_CrAP_IsCustomAnimationSelected(*info, CustomAnim_Category_e(t.subIndex), name)) {
                FE_CrAP_TurnOffPart(t.category, t.subIndex, t.entry);
                reactionDeselected = true;
            } else if (FE_CrAP_CustomAnimationCount(*info, CustomAnim_Category_e(t.subIndex)) >= kMaxReactions) {
                Popup(t.subIndex == 0 ? "UI_MaxPosAnim" : "UI_MaxNegAnim");
                return;
            }
        }
        if (!reactionDeselected) {
            if (player) Gaud_PlayUISound(1);
            // Entry 0 of the created swings is never bought. It is turned on only if the profile's
            // swing record has mode 2; the wardrobe and loading steps below run either way.
            if (IsCreatedSwing(t) && t.entry == 0) {
                const CrASInfo_tS* swing = profile != nullptr ? profile->GetCrASInfo() : nullptr;
                if (swing != nullptr && swing->mode == 2) FE_CrAP_TurnOnPart(t.category, t.subIndex, t.entry, 1);
            } else if (!Owned(t)) {
                GM_vPurchaseCrAPItem(t.category, t.subIndex, t.entry, price);
            }
            if (!GM_vIsCrAPItemInWardrobe(t.category, t.subIndex, t.entry))
                GM_vAddCrAPItemToWardrobe(t.category, t.subIndex, t.entry);
            FECrAPLoader::GetInstance()->RequestPart(t.category, t.subIndex, t.entry, 1, 0);
                    mLastEquippedAsset = static_cast<int32_t>(asset);
            if (!player) return;
        }
    }
    // For a new golfer the choice ends the shop visit: the layout goes back to 2 before the
    // appearance screen gets its code.
    if (mNewUser != 0) {
        SetLayout(2);
        ProShopHookControlAppearance(256);
    }
    if (!player) return;
    // The display is refreshed last, as money, worn marks and help text all depend on what was
    // changed above.
    ShowMoney();
    gUIProShopMenu.RefreshVisibleRows();
    if (t.category == 13 && (t.subIndex == 0 || t.subIndex == 1)) ShowReactionCount(t.subIndex);
    psmProShopDef.SetupHelpText(asset, gUIProShopMenu.mFlowScreen);
}

// Sells only when the tokens on the item match exactly those its modifiers call for; a missing or
// an extra token stops it before anything is changed.
void UIFaceMold::DoSellCurrentProShopItem() {
    const long asset = GetCurrentProShopAsset();
    UserInfo* profile = Profile();
    CrAPInfo_t* info = Record();
    if (asset < 0 || profile == nullptr || info == nullptr) return;
    // The tokens a purchase gave: the kinds of the record that carries the item's modifiers.
    const FE_CrAP_Asset_t* mods = Asset(Linked(asset));
    if (mods == nullptr) return;
    int32_t required[2] = {mods->mod1Attribute, mods->mod2Attribute};
    signed char tokens[4];
    FE_CrAP_GetAssetEquippedTokensForCurrentUser(static_cast<int>(asset), tokens, 4);
    // Each match uses up both the token and the requirement, so duplicates count: modifiers 3 and
    // 3 with a single token 3 leave one requirement open, and the sale is refused.
    for (int32_t& kind : required) {
        if (kind < 0) continue;
        for (signed char& token : tokens)
            if (token == kind) {
                token = -1;
                kind = -1;
                break;
            }
    }
    if (required[0] >= 0 || required[1] >= 0) {
        char text[256];
        std::snprintf(text, sizeof text, "%s", Locale_GetString("UI_RipOff"));
        for (int32_t kind : required) {
            if (kind < 0) continue;
            const char* key = kind < 12 ? gFMTokenKindKeys[kind] : "";
            // Each missing token is appended at the current end of the text, with the remaining
            // size as the limit, so a long translation is cut and not written past the buffer.
            const size_t used = std::strlen(text);
            std::snprintf(text + used, sizeof text - used, "\n1 %s", key[0] != '\0' ? Locale_GetString(key) : "");
        }
        gUIMemCardConfirmPopup.ShowConfirmPopup(text, nullptr, 0, 0);
        return;
    }
    // Used tokens were set to -1 above, so whatever is left was added beyond the item's own
    // modifiers.
    for (signed char token : tokens)
        if (token >= 0) {
            Popup("UI_ExtraTokens");
            return;
        }
    const long refund = FM_ProShopSellPrice(asset);
    if (refund > 0) profile->AddUserMoney(static_cast<unsigned long>(refund));
    FE_CrAP_SetItemBit(info->ownedBits, asset, false);
    profile->RemoveAndDestroyTokensOnAsset(static_cast<int>(asset));
    ShowMoney();
    gUIProShopMenu.RefreshVisibleRows();
    psmProShopDef.SetupHelpText(asset, gUIProShopMenu.mFlowScreen);
    // Kept for the end because the toggle can rebuild the list and change which item is current;
    // the steps above still need this one.
    if (FE_CrAP_TestItemBit(info->wardrobeBits, asset)) ToggleWardrobeStatusForCurrentProShopItem();
}

// Adding needs only a redraw. Removing may also move the item's group on to another member and, on
// flow screen 4, rebuild the list around the old position.
void UIFaceMold::ToggleWardrobeStatusForCurrentProShopItem() {
    const long asset = GetCurrentProShopAsset();
    if (asset < 0) return;
    const Triple t = TripleOf(asset);
    if (!GM_vIsCrAPItemInWardrobe(t.category, t.subIndex, t.entry)) {
        GM_vAddCrAPItemToWardrobe(t.category, t.subIndex, t.entry);
        gUIProShopMenu.RefreshVisibleRows();
        return;
    }
    const bool levelRange = mNewUser != 0;
    long position = 0;
    long next = -1;
    const long members = FE_CrAP_GetNumberOfAssetsInGroup(asset, &position, t.category, t.subIndex, levelRange);
    if (members >= 2) {
        long list[kGroupMembersRead];
        const long read = members < kGroupMembersRead ? members : kGroupMembersRead;
        FE_CrAP_GetAllAssetsInGroup(asset, list, read, t.category, t.subIndex, levelRange);
        // Picks the member after this one, wrapping round: in 10, 11, 12 the item 12 gives 10. If
        // the item is not among those read, the first member is taken.
        for (long i = 0; i < read && next < 0; ++i)
            if (list[i] == asset) next = list[(i + 1) % read];
        if (next < 0) next = list[0];
    }
    GM_vRemoveCrAPItemFromWardrobe(t.category, t.subIndex, t.entry);
    // Stops if the item is still in the wardrobe, or if another screen is open whose list does not
    // depend on the wardrobe.
    if (GM_vIsCrAPItemInWardrobe(t.category, t.subIndex, t.entry) || mCurrentFlowScreen != 4) return;
    const FE_CrAP_Asset_t* r = Asset(asset);
    const int32_t group = r != nullptr ? int32_t(r->groupId) : -1;
    // Set before the list is rebuilt, so the group's current item is already the next member when
    // the filter runs.
    if (next >= 0 && gFE_Group_CurrentAssetIndexTable != nullptr && group >= 0 && group < kFE_CrAP_NumGroups)
        gFE_Group_CurrentAssetIndexTable[group] = static_cast<int16_t>(next);
    // Saved first, because the refresh below sends the menu to row 0.
    const int32_t pos = gUIProShopMenu.CurrentIndex();
    const long count = SetupListCacheForWardrobeItems(1);
    gUIProShopMenu.ActivateItem(pos);
    char text[32];
    gFrontEndMovie->SetInt("iPSMenu.scrbar.MaxVal", static_cast<int32_t>(count));
    gFrontEndMovie->SetInt("iPSMenu.scrbar.LargeChange", 7);
    gFrontEndMovie->SetInt("iPSMenu.scrbar.Value", 0);
    gFrontEndMovie->Call("RefreshScrollBar", "iPSMenu");
    std::snprintf(text, sizeof text, "%d/%d", static_cast<int>(pos + 1), static_cast<int>(count));
    gFrontEndMovie->SetText("scrbar.txtCount", text);
    gFrontEndMovie->SetInt("/psmu/psmu/nores/_alpha", count == 0 ? 100 : 0);
    // After the last row was removed the old position equals the count: position 4 with 4 items
    // left. There is no entry to read there, so this part is skipped.
    if (pos < count) {
        const long now = mListCache.get()[pos];
        if (mNewUser == 0) {
            const Triple n = TripleOf(now);
            FE_CrAP_SetCrAPDrawState(n.category, n.subIndex);
        }
        psmProShopDef.SetupHelpText(now, gUIProShopMenu.mFlowScreen);
        std::snprintf(text, sizeof text, "%d / %d", static_cast<int>(pos + 1), static_cast<int>(count));
        gFrontEndMovie->SetText("/psmu/psmu/scrnum", text);
    }
    gUIProShopMenu.RefreshVisibleRows();
}

// Preview calls this after changing the layout, since both hooks take their state from the editor
// object passed to them.
void UIFaceMold::ProShopHookLayoutChanged() {
    ++mProShopHookCalls[0];
    FMHook_ManageProShopActiveState(*this);
    FMHook_ManageToggleActiveState(*this);
}

void UIFaceMold::ProShopHookControlAppearance(int32_t code) {
    ++mProShopHookCalls[1];
    // The last code is stored before the screen is driven, so it can already be read while
    // ControlAppearanceScreen runs.
    mProShopHookCode = code;
    ControlAppearanceScreen(code);
}
