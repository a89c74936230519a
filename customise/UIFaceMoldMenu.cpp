// The editor's toggle-menu rows and their bindings to the created golfer. Every list the editor shows
// through the toggle menu is built into the editor's table of 30 rows; beside each row a binding says how
// its value reaches the golfer (an asset worn in a category, a body slider, a face-blend tint or blend
// layer, a facial feature's state). Reading a row's value and applying a change both go through the
// binding, so the builders only name what a row stands for.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "character/FaceBlend.h"
#include "core/Locale.h"
#include "createplayer/CrAPApply.h"
#include "createplayer/CrAPDB.h"
#include "createplayer/CrAPInfo.h"
#include "createplayer/CrAPLocks.h"
#include "createplayer/FECharRenderMgr.h"
#include "createplayer/FECrAPLoader.h"
#include "customise/UIFaceMold.h"
#include "platform/base/Diag.h"
#include "ui/UIMenuVert.h"
#include "uiruntime/ZifAPI.h"

namespace {

// Builds the editor's list rows, reads their starting values from the golfer and writes the
// player's changes back. ClearToggleRows starts a list; each added row then gets a binding and a
// menu row at the same index, and its value is read through that new binding. Callbacks later pass
// a row number, by which CrAPToggleChange and the text methods find the binding again. Filtered
// asset rows hold positions in the unlocked-only list rather than entries, so counting, reading,
// applying and naming must all set the shared gFE_CrAP_Filter up the same way and reset it
// afterwards.
constexpr int32_t kAssetRowKind = 6;
// Also the upper bound for indexing the golfer's equipped table.
constexpr int32_t kLastWearSlot = 53;
constexpr int32_t kCopyOfLockMode = 28;  // the record takes the modifiers of the record its lock value names
constexpr int32_t kEraCategory = 13;     // era items: always removable
// Selectors 1 and 2 have no byte because their state is read back from two blend layers; they must
// be handled before this table is used as an index.
constexpr int32_t kFeatureStateBytes[5] = {1, -1, -1, 2, 3};  // feature selector -> state byte (-1 none)
// Indexed by the same feature selector; the row's value fills in the number.
constexpr const char* kFeatureKeys[5] = {"UI_LaughLine%d", "UI_Mole%d", "UI_Scar%d", "UI_Chin1_%d", "UI_Chin2_%d"};

// Null when there is no user manager or no current profile, so each caller has to test it.
CrAPInfo_t* CurrentCrAP() {
    UserInfo* profile = USERMgr() != nullptr ? USERMgr()->GetCurrentUserInfo() : nullptr;
    return profile != nullptr ? profile->GetCrAPInfo() : nullptr;
}

// The face blender's value of a layer (0-1), read only while the viewer shows a golfer; 0 otherwise.
float LayerValue(const char* name) {
    const FE_sGolferSlot* slot = FE_gCharRenderMgr != nullptr ? FE_gCharRenderMgr->currentSlot : nullptr;
    FaceBlend* blender = FaceBlend::FaceBlend_GetCurrentFaceBlender();
    if (slot == nullptr || slot->character == nullptr || blender == nullptr || name == nullptr) return 0.0f;
    return blender->GetSliderValue(name);
}

// A layer's value as a row shows it: times 100, cut to a byte, rounded.
int32_t LayerPercent(const char* name) {
    // The clamp has to come before the byte cast, since a float outside the byte's range has no
    // defined result there. The cast drops the fraction: a layer at 0.376 gives 37.
    const float scaled = std::clamp(LayerValue(name) * 100.0f, 0.0f, 255.0f);
    return static_cast<int32_t>(static_cast<float>(static_cast<uint8_t>(scaled)) + 0.5f);
}

// The filtered list's switches: everything off, then only unlocked items pass.
void ArmUnlockedOnlyFilter(UIFaceMold& editor) {
    // The filter is global, so switches left from another search are cleared first. The caller
    // must reset it again once its queries are done, or later searches would see only unlocked
    // items.
    editor.ResetSearchFilter();
    gFE_CrAP_Filter.master = 1;
    gFE_CrAP_Filter.unlockedOnly = 1;
}

// For tint and blend rows the binding's key is a reference to the layer's name, not a number.
const char* Name(uint32_t key) { return PtrOf<const char>(key); }

// A face-blend layer set in percent; a binding without that layer sets nothing.
void SetLayer(const char* name, float percent) {
    if (name != nullptr) GM_SetFeatureSlider(name, percent);
}

}  // namespace

// ---- binding keys ---------------------------------------------------------------------------------------

uint32_t UIFaceMold::AssetBindingKey(short category, signed char filtered) {
    // Bytes 0-1 hold the category, byte 2 the filtered flag and byte 3 stays zero. On a
    // little-endian machine category 5 with the flag set gives 0x00010005. The two readers below
    // depend on this layout, so all three must change together.
    uint8_t bytes[4] = {};
    std::memcpy(bytes, &category, 2);
    bytes[2] = static_cast<uint8_t>(filtered);
    uint32_t key = 0;
    std::memcpy(&key, bytes, 4);
    return key;
}

short UIFaceMold::AssetBindingCategory(uint32_t key) {
    short category = 0;
    std::memcpy(&category, &key, 2);
    return category;
}

signed char UIFaceMold::AssetBindingFiltered(uint32_t key) {
    uint8_t bytes[4];
    std::memcpy(bytes, &key, 4);
    return static_cast<signed char>(bytes[2]);
}

// Gives exactly 0 or 1, with 0 also standing for no current golfer, so it can pick between two
// label tables.
uint8_t UIFaceMold::CurrentGolferGender() {
    const CrAPInfo_t* info = CurrentCrAP();
    return info != nullptr && info->gender != 0 ? 1 : 0;
}

// ---- building rows --------------------------------------------------------------------------------------

void UIFaceMold::ClearToggleRows() {
    // The old menu rows are left in place; AddBoundToggleRow wipes each one as its index is used
    // again.
    mNumToggleItems = 0;
    std::fill(std::begin(mToggleBindings), std::end(mToggleBindings), FMToggleBinding{});
}

// Appends one row, or logs and drops it when the table is full, leaving the rows already there
// unchanged. The count goes up only on success, so the indexes have no gaps.
void UIFaceMold::AddBoundToggleRow(const char* labelKey, const FMToggleBinding& binding, int32_t count,
                                   int32_t rowKind, UIOptionTextGetter* text) {
    const int32_t n = mNumToggleItems;
    if (n < 0 || n >= kNumToggleItems) {
        Diag_Printf("editor: no room for row \"%s\" (%d rows in use); it is left out", labelKey, n);
        return;
    }
    mToggleBindings[n] = binding;
    UIOptionRow& row = mToggleItems[n];
    row = UIOptionRow{};
    // The id equals the index of the row's binding, which is how a row number leads back to it.
    row.id = n;
    row.labelKey = Locale_GetString(labelKey);
    row.valueCount = count;
    row.initialValue = 0;
    row.kind = rowKind;
    row.textGetter = text;
    row.change = &FMCrAPToggleChange;
    mNumToggleItems = n + 1;
    // Must come after the binding is stored, because the value is read through mToggleBindings[n].
    row.initialValue = GetCrAPMenuItemGameVal(n);
}

namespace {
// Shared by the text and colour builders. Without a database the row is still added, with no
// values to choose from.
void AddAssetRow(UIFaceMold& editor, const char* labelKey, short category, signed char filtered, eFMBindKind kind) {
    FE_CrAPDB* db = FE_CrAPDBMgr();
    long count = 0;
    if (db != nullptr) {
        if (filtered != 0) {
            ArmUnlockedOnlyFilter(editor);
            // The new-golfer argument has to match the one used when a value is read, applied or
            // named; with another list, the same position would mean a different item.
            count = db->GetFilteredNumberOfEntriesForCategoryAndSubcategoryIndex(category, 0, editor.mNewUser != 0);
            editor.ResetSearchFilter();
        } else {
            count = db->GetNumberOfEntriesForCategoryAndSubcategoryIndex(category, 0);
        }
    }
    FMToggleBinding binding{};
    binding.key = UIFaceMold::AssetBindingKey(category, filtered);
    binding.kind = kind;
    editor.AddBoundToggleRow(labelKey, binding, static_cast<int32_t>(count), kAssetRowKind, &GetCrAPAssetToggleName);
}
}  // namespace

void UIFaceMold::AddMenuItemCrAP_Text(const char* labelKey, short category, signed char filtered) {
    AddAssetRow(*this, labelKey, category, filtered, kBindAssetText);
}

// Differs from the text variant only in the binding's kind; reading and applying treat the two
// alike.
void UIFaceMold::AddMenuItemCrAP_Color(const char* labelKey, short category, signed char filtered) {
    AddAssetRow(*this, labelKey, category, filtered, kBindAssetColor);
}

// ---- reading --------------------------------------------------------------------------------------------

int32_t UIFaceMold::GetCrAPMenuItemGameVal(long row) {
    // An index outside the table reads as 0, the same as an unknown binding kind.
    if (row < 0 || row >= kNumToggleItems) return 0;
    const FMToggleBinding& b = mToggleBindings[row];
    switch (b.kind) {
        case kBindAssetText:
        case kBindAssetColor: {
            const short category = AssetBindingCategory(b.key);
            const long entry = GM_vGetCRAPItem(category, 0);
            // An unfiltered row's value is the entry number itself.
            if (AssetBindingFiltered(b.key) == 0) return static_cast<int32_t>(entry);
            FE_CrAPDB* db = FE_CrAPDBMgr();
            const FE_CrAP_Asset_t* worn = db != nullptr ? db->GetAsset(db->GetAssetIndex(category, 0, entry, true)) : nullptr;
            // -1 stays when the worn item is not in the unlocked list; CrAPAssetToggleText relies
            // on this sign to look up no record.
            int32_t position = -1;
            if (worn != nullptr) {
                ArmUnlockedOnlyFilter(*this);
                const bool levelRange = mNewUser != 0;
                const long count = db->GetFilteredNumberOfEntriesForCategoryAndSubcategoryIndex(category, 0, levelRange);
                // Turns the worn item into its position by comparing asset ids, stopping at the
                // first match. If the unlocked entries are 2, 5 and 9, wearing entry 5 gives
                // position 1.
                for (long n = 0; n < count && position < 0; ++n) {
                    const long e = db->GetFilteredEntryForCategoryAndSubcategoryIndex(category, 0, static_cast<int>(n), levelRange);
                    const FE_CrAP_Asset_t* r = db->GetAsset(db->GetAssetIndex(category, 0, e, true));
                    if (r != nullptr && r->assetId == worn->assetId) position = static_cast<int32_t>(n);
                }
            }
            ResetSearchFilter();
            return position;
        }
        case kBindBodySlider: {
            const CrAPInfo_t* info = CurrentCrAP();
            // The key is the slider's index here; the bound protects the array read.
            if (info == nullptr || b.key >= static_cast<uint32_t>(CrAPInfo_t::kNumSliders)) return 0;
            return static_cast<int32_t>(static_cast<float>(info->sliders[b.key]) + 0.1f);
        }
        case kBindTint:
        // A tint-blend row reads its first layer alone, since applying it sets the second to 100
        // whatever the value.
        case kBindTintBlend: return LayerPercent(Name(b.key));
        case kBindBlend: {
            const int32_t first = LayerPercent(Name(b.key));
            if (b.secondKey == 0) return first;
            // Two layers share one row: the first covers the lower half and the second the upper.
            // A first layer at 60 shows 30; a full first layer with the second at 40 shows 50 + 20
            // = 70. This mirrors the split made in CrAPToggleChange.
            const float shown = first < 100 ? first / 2.0f : 50.0f + LayerPercent(Name(b.secondKey)) / 2.0f;
            return static_cast<int32_t>(shown + 0.5f);
        }
        case kBindFeatureState: {
            const uint32_t selector = b.key;
            if (selector == 1 || selector == 2) {
                // Two layers are packed as bits: 1 means the first is on, 2 the second and 3 both.
                // Any non-zero layer counts as on.
                return (LayerValue(b.firstFeature.get()) != 0.0f ? 1 : 0) +
                       (LayerValue(b.secondFeature.get()) != 0.0f ? 2 : 0);
            }
            // Selectors 1 and 2 have returned already, so what passes here is 0, 3 or 4, each with
            // a real byte in the table.
            if (selector > 4) return 0;
            const CrAPInfo_t* info = CurrentCrAP();
            return info != nullptr ? static_cast<int8_t>(info->toggles[kFeatureStateBytes[selector]]) : 0;
        }
        default: return 0;
    }
}

// ---- applying -------------------------------------------------------------------------------------------

namespace {

// The wear slot an item occupies: its own byte, but era items of the third subcategory use the last slot.
int32_t WearSlotOf(const FE_CrAP_Asset_t& record) {
    if (record.category == kEraCategory) {
        FE_CrAPDB* db = FE_CrAPDBMgr();
        // Subcategory indexes count from 0, so 2 is the third. Without a database the record's own
        // byte is used.
        if (db != nullptr && db->GetSubCategoryIndexForCategoryAndSubcategoryID(kEraCategory, record.subCategory) == 2)
            return kLastWearSlot;
    }
    return record.wearSlot;
}

bool IsWorn(long index) {
    FE_CrAPDB* db = FE_CrAPDBMgr();
    const FE_CrAP_Asset_t* chosen = db != nullptr ? db->GetAsset(index) : nullptr;
    if (chosen == nullptr) return false;
    long tested = index;
    // For a copy, the record it names is the one looked for: if record 200 copies 120, it counts
    // as worn when the slot of 120 holds 120.
    if (chosen->lockMode == kCopyOfLockMode) tested = chosen->lockValue;
    const FE_CrAP_Asset_t* record = db->GetAsset(tested);
    const CrAPInfo_t* info = CurrentCrAP();
    if (record == nullptr || info == nullptr) return false;
    const int32_t slot = WearSlotOf(*record);
    // The equipped table holds database indexes, not entry numbers. The slot is checked first
    // because the record's value could lie outside the table.
    return slot >= 0 && slot <= kLastWearSlot && info->equipped[slot] == tested;
}

// Era items, and what is worn in slots 2 and 4-14, can be taken off; the body and what a golfer always
// wears (slots 0, 1, 3, 15 and up) cannot.
bool IsRemovable(long index) {
    FE_CrAPDB* db = FE_CrAPDBMgr();
    const FE_CrAP_Asset_t* record = db != nullptr ? db->GetAsset(index) : nullptr;
    if (record == nullptr) return false;
    // Tested before the slot, so an era item can come off whatever slot byte it carries.
    if (record->category == kEraCategory) return true;
    const int32_t slot = record->wearSlot;
    return slot == 2 || (slot >= 4 && slot <= 14);
}

}  // namespace

// Applies a row's new value to the golfer. Each case undoes the matching conversion in
// GetCrAPMenuItemGameVal, so a new binding kind needs a case in both.
void UIFaceMold::CrAPToggleChange(long row, long value) {
    if (row < 0 || row >= kNumToggleItems) {
        Diag_Printf("editor: toggle row %ld is outside the table; the change is ignored", row);
        return;
    }
    // Kept before anything is applied, so the row holds the new value even if the asset case stops
    // for lack of a database.
    mToggleItems[row].initialValue = static_cast<int32_t>(value);
    const FMToggleBinding& b = mToggleBindings[row];
    switch (b.kind) {
        case kBindAssetText:
        case kBindAssetColor: {
            FE_CrAPDB* db = FE_CrAPDBMgr();
            if (db == nullptr) return;
            const short category = AssetBindingCategory(b.key);
            const bool filtered = AssetBindingFiltered(b.key) != 0;
            long entry = value;
            if (filtered) {
                ArmUnlockedOnlyFilter(*this);
                // The row's value is a position in the filtered list and has to become an entry
                // before the database can find the record. The filter stays armed until the reset
                // at the end of the case, so a return added in between must reset it too.
                entry = db->GetFilteredEntryForCategoryAndSubcategoryIndex(category, 0, static_cast<int>(value), mNewUser != 0);
            }
            const long index = db->GetAssetIndex(category, 0, entry, true);
            // Choosing a removable item that is already worn takes it off; anything else is
            // requested from the loader.
            if (IsWorn(index) && IsRemovable(index)) {
                FE_CrAP_TurnOffPart(category, 0, entry);
            } else {
                FECrAPLoader* loader = FECrAPLoader::GetInstance();
                // With mGroupPartRequests set, the part joins the loader's request group instead
                // of being requested on its own.
                if (mGroupPartRequests != 0) loader->AddToRequestGroup(category, 0, entry);
                else loader->RequestPart(category, 0, entry, 1, 0);
            }
            if (filtered) ResetSearchFilter();
            break;
        }
        case kBindBodySlider:
            // The value is narrowed to a signed byte, so it must stay within -128 to 127.
            GM_vSetCRAPSlider(static_cast<CrAP_Slider_e>(b.key), static_cast<signed char>(value), true, true);
            break;
        case kBindTint: SetLayer(Name(b.key), static_cast<signed char>(value)); break;
        case kBindTintBlend:
            SetLayer(Name(b.key), static_cast<signed char>(value));
            SetLayer(Name(b.secondKey), 100.0f);
            break;
        case kBindBlend: {
            const int32_t v = static_cast<uint8_t>(value);
            // A binding without a second layer passes the value straight on, with no halving or
            // doubling.
            if (b.secondKey == 0) {
                SetLayer(Name(b.key), static_cast<float>(v));
            } else if (v < 50) {
                // Each step of the row moves a layer by two percent: 30 sets the first layer to 60
                // and the second to 0.
                SetLayer(Name(b.key), static_cast<float>(2 * v));
                SetLayer(Name(b.secondKey), 0.0f);
            } else {
                // From 50 up the first layer is full and the rest goes to the second: 70 gives 100
                // and 40. At 50 the pair is 100 and 0, which follows on from 98 and 0 at 49.
                SetLayer(Name(b.key), 100.0f);
                SetLayer(Name(b.secondKey), static_cast<float>(2 * (v - 50)));
            }
            break;
        }
        case kBindFeatureState: {
            const uint32_t selector = b.key;
            if (selector == 1 || selector == 2) {
                // Each layer has its own bit, so both are written every time: value 2 clears the
                // first and sets the second to 100.
                SetLayer(b.firstFeature.get(), (value & 1) != 0 ? 100.0f : 0.0f);
                SetLayer(b.secondFeature.get(), (value & 2) != 0 ? 100.0f : 0.0f);
            } else if (selector <= 4) {
                // The feature state is one below the row's value: row value 3 passes 2, and row
                // value 0 passes -1.
                if (b.firstFeature) GM_SetFeatureState(b.firstFeature.get(), value - 1);
                // The row's value is stored without that shift, because GetCrAPMenuItemGameVal
                // returns this byte as the row's value.
                if (CrAPInfo_t* info = CurrentCrAP()) info->toggles[kFeatureStateBytes[selector]] = static_cast<uint8_t>(value);
                SetLayer(b.firstFeature.get(), value > 0 ? 100.0f : 0.0f);
            }
            break;
        }
        default: break;
    }
}

// A plain function, as the row's change pointer cannot hold a member function; it forwards to the
// global editor.
void FMCrAPToggleChange(int32_t row, int32_t value) { gUIFaceMold.CrAPToggleChange(row, value); }

// Has the signature of a change callback but applies nothing.
void FMCrAPToggleChangeEmpty(int32_t, int32_t) {}

// ---- texts ----------------------------------------------------------------------------------------------

const char* UIFaceMold::CrAPAssetToggleText(long row, long value) {
    // Meant for asset rows: the key is unpacked as a category without a look at the binding's
    // kind. The name stays null on each failed step, so they all end in the same fallback text.
    const char* name = nullptr;
    FE_CrAPDB* db = FE_CrAPDBMgr();
    if (row >= 0 && row < kNumToggleItems && db != nullptr) {
        const FMToggleBinding& b = mToggleBindings[row];
        const short category = AssetBindingCategory(b.key);
        long entry = value;
        if (AssetBindingFiltered(b.key) != 0) {
            ArmUnlockedOnlyFilter(*this);
            entry = db->GetFilteredEntryForCategoryAndSubcategoryIndex(category, 0, static_cast<int>(value), mNewUser != 0);
            // The filter is needed only to turn the position into an entry, so it is reset before
            // the record is looked up.
            ResetSearchFilter();
        }
        // A negative value is a worn item the list does not hold: there is no record to name.
        const FE_CrAP_Asset_t* record =
            value >= 0 && entry >= 0 ? db->GetAsset(db->GetAssetIndex(category, 0, entry, true)) : nullptr;
        // A name reference outside the symbol block reads as no name, as a missing record does.
        if (record != nullptr) name = FE_CrAPDB::Symbol(record->name);
    }
    if (name == nullptr) name = "FAILED";
    // The result of the first lookup serves as the key of the second; the fallback name takes the
    // same path.
    return Locale_GetString(Locale_GetString(name));
}

void UIFaceMold::GetCrAPAssetToggleName(long row, long value) {
    // Sends the value's text to the movie variable that the feature rows' text getter also writes.
    ZifSetInternalVariable("iTglMenu.ct", CrAPAssetToggleText(row, value));
}

void GetCrAPAssetToggleName(int32_t row, int32_t value) { gUIFaceMold.GetCrAPAssetToggleName(row, value); }

// Meant for feature rows, whose key is the selector. Selector 2 with value 3 builds the key
// "UI_Scar3". A row or selector outside its table gives null.
const char* UIFaceMold::CrAPSpecialText(long row, long value) {
    if (row < 0 || row >= kNumToggleItems) return nullptr;
    const uint32_t selector = mToggleBindings[row].key;
    if (selector > 4) return nullptr;
    // Static, so the key outlives the call, but the next call overwrites it.
    static char key[32];
    std::snprintf(key, sizeof key, kFeatureKeys[selector], static_cast<int>(value));
    return Locale_GetString(Locale_GetString(key));
}

void UIFaceMold::GetMenuCrAPSpecialText(long row, long value) {
    // On null the movie variable keeps its previous text.
    if (const char* text = CrAPSpecialText(row, value)) ZifSetInternalVariable("iTglMenu.ct", text);
}

void FMGetMenuCrAPSpecialText(int32_t row, int32_t value) { gUIFaceMold.GetMenuCrAPSpecialText(row, value); }

// ---- the toggle menu's live items -----------------------------------------------------------------------

UIMenuToggleItem* UIFaceMold::LiveToggleItem(int32_t row) {
    TExternArray<UIMenuToggleItem>& items = gUIMenuToggle.mItems;
    // The bound is the menu's own item count, which need not equal the editor's mNumToggleItems.
    if (row < 0 || row >= items.count || items.data == nullptr) {
        Diag_Printf("editor: the toggle menu holds %d items; item %d is not there", items.count, row);
        return nullptr;
    }
    // Points into the menu's own array, so edits act on the live item; the caller must not free
    // it.
    return &items.data[row];
}
