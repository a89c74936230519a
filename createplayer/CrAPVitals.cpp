/*
 * Fills a created golfer's record with defaults and keeps its face details and custom animations.
 * Two stream chunks supply tables of settings by age and by body build; they are accepted only
 * while the module is open, and sDefaults points to their description for that time. The default
 * functions pick a column by age bracket or build and copy values into the current profile's
 * sliders, or turn parts on. FE_CrAP_InitializeCrAPModel runs them in a fixed order for a new
 * golfer, so that later steps override earlier ones.
 */
#include "createplayer/CrAPVitals.h"

#include <strings.h>

#include <cstring>
#include <initializer_list>

#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "character/Character.h"
#include "character/FaceBlend.h"
#include "core/GolfAllocator.h"
#include "core/UStream.h"
#include "createplayer/CrAPApply.h"
#include "createplayer/CrAPDB.h"
#include "createplayer/CrAPRandom.h"
#include "createplayer/CrAPSale.h"
#include "createplayer/FECharRenderMgr.h"
#include "createplayer/FEManager.h"
#include "platform/base/Diag.h"
#include "shot/CustomSwingInfo.h"

// Slider numbers that FE_CrAP_SetDefaultBuildByAge applies again; it passes the length 8 by hand,
// so both must change together.
const int32_t AgeSpecificBuildSliders[8] = {48, 51, 59, 60, 61, 57, 53, 70};

// These own the chunks that the pointers in sDefaults lead into, so chunk and pointers must be
// replaced or cleared together.
TStreamData* gStreamData = nullptr;
TStreamData* gStreamBuildData = nullptr;
// Percentages waiting to be applied by FE_CrAP_InitializeCrAPModel, with -1 for nothing saved.
// Only the skin colour is tested, so both must be set as a pair.
int32_t FE_CrAP_saveskincolor = -1;
int32_t FE_CrAP_saveskintone = -1;

namespace {

// The block exists while the catalogue module is open (null outside it).
FE_CrAPDefaults_t sDefaultsBlock;
// Null doubles as the sign that the module is closed; the chunk loaders and the default functions
// test it.
FE_CrAPDefaults_t* sDefaults = nullptr;

// Null when there is no current profile or it has no golfer record, so callers must test the
// result.
CrAPInfo_t* CurrentRecord() {
    UserInfo* profile = GetCurrentUserInfo();
    return profile ? profile->GetCrAPInfo() : nullptr;
}

// Takes the holder by reference so that it is null afterwards and a second call frees nothing.
void FreeChunk(TStreamData*& chunk) {
    if (chunk) gGolfAllocator.Free(chunk, 0);
    chunk = nullptr;
}

// The catalogue categories the named part records choose from.
struct NamedPart {
    const char* name;
    int16_t category;
};
constexpr NamedPart kNamedParts[] = {{"Hair Style", 3}, {"Sideburns", 6}, {"Mustache", 5}, {"Beard", 4}};

// The name field of a settings record, read within its 16 bytes.
bool FeatureNameIs(const FE_CrAP_VitalsSetting_t& r, const char* name) {
    // A name that fills all 16 bytes has no terminator; the 17th byte supplies one for the
    // comparison.
    char text[17];
    std::memcpy(text, r.featureName, 16);
    text[16] = 0;
    return strcasecmp(text, name) == 0;
}

// Slider 0 is refused along with anything above 71, which keeps table data from writing outside
// the intended sliders.
bool SliderIndexValid(int32_t slider) { return slider >= 1 && slider <= 71; }

// Sets each slider a type-1 settings record gives a value for in the age column; `only` limits the
// sliders to a list.
void ApplyAgeSliders(CrAPInfo_t& info, FE_CrAP_Age_e age, int gender, const int32_t* only, int32_t onlyCount) {
    const FE_CrAPDefaults_t* d = sDefaults;
    if (!d || !d->vitals) return;
    for (int32_t i = 0; i < d->numVitals; ++i) {
        const FE_CrAP_VitalsSetting_t& r = d->vitals[i];
        if (r.type != kVitalsTypeSlider) continue;
        // A value of -1 means the table has no opinion for this age, and the slider keeps what it
        // had. If two records name the same slider, the later one wins.
        const int8_t v = (gender == 1 ? r.gender1Ages : r.gender0Ages)[age];
        const int32_t slider = r.slider;
        if (v == -1 || !SliderIndexValid(slider)) continue;
        if (only) {
            bool listed = false;
            for (int32_t k = 0; k < onlyCount; ++k) listed |= only[k] == slider;
            if (!listed) continue;
        }
        info.sliders[slider] = v;
    }
}

// Protects the column index into the per-age arrays; the text only names the caller in the
// message.
bool AgeAndGenderValid(const char* what, FE_CrAP_Age_e age, int gender) {
    if (age >= 0 && age < kNumAgeBrackets && (gender == 0 || gender == 1)) return true;
    Diag_Printf("crap vitals: %s for age bracket %d and gender %d refused (brackets 0-7, genders 0-1)", what,
                age, gender);
    return false;
}

// Null and unknown names give 4, a fifth place, so the toggles array needs five bytes. Spelling
// must match the table exactly, apart from case.
int32_t ToggleByte(const char* name) {
    static const char* const kNames[4] = {"bags", "lauglines", "chin detail 1", "chin detail 2"};
    if (name)
        for (int32_t i = 0; i < 4; ++i)
            if (strcasecmp(name, kNames[i]) == 0) return i;
    return 4;
}

struct BlendFeature {
    const char* name;
    int32_t first;
};
// Each row gives the first of its darkness bytes, and the row ends where the next begins: 0-1,
// 2-4, 5-7, 8-9 and 10-11. The rows must stay in rising order.
constexpr BlendFeature sBlendFeature[5] = {
    {"bag darkness", 0}, {"lline darkness", 2}, {"cd1 darkness", 5}, {"cd2 darkness", 8}, {"corner darkness", 10}};

// A custom-animation name as stored: at most 15 characters, the rest of the 16 bytes zero.
void StoreName(char (&slot)[16], const char* name) {
    // Clearing all 16 bytes leaves no tail of a longer old name and guarantees a terminator after
    // 15 characters.
    std::memset(slot, 0, sizeof slot);
    if (name) std::strncpy(slot, name, 15);
}

bool NameEquals(const char (&slot)[16], const char* name) {
    // Compares all 16 bytes with regard to case. A slot filled by StoreName ends in 0, so a name
    // of 16 or more characters does not match it.
    return name && std::strncmp(slot, name, 16) == 0 && (std::strlen(name) < 16 || slot[15] == name[15]);
}

TCharacter* ViewerGolfer() {
    return FE_gCharRenderMgr && FE_gCharRenderMgr->currentSlot ? FE_gCharRenderMgr->currentSlot->character
                                                               : nullptr;
}

}  // namespace

// ---- the tables -----------------------------------------------------------------------------------------

void FE_CrAP_VitalsModuleInit() {
    gStreamData = nullptr;
    gStreamBuildData = nullptr;
    sDefaultsBlock = FE_CrAPDefaults_t{};
    sDefaults = &sDefaultsBlock;
}

// After the chunks are freed, the pointers into them are wiped and sDefaults becomes null, so
// later look-ups find no tables instead of freed memory.
void FE_CrAP_VitalsModuleClose() {
    FreeChunk(gStreamData);
    FreeChunk(gStreamBuildData);
    sDefaultsBlock = FE_CrAPDefaults_t{};
    sDefaults = nullptr;
}

FE_CrAPDefaults_t* FE_CrAP_GetDefaultSettings() { return sDefaults; }

void FE_CrAP_LoadVitalsSettingsfromStream(TStreamData* chunk) {
    if (!chunk) return;
    if (!sDefaults) {
        Diag_Printf("crap vitals: a 'CR_V' chunk arrived outside the catalogue module; it is freed");
        // The loader owns the chunk once it is handed over, so a refused one has to be freed here.
        gGolfAllocator.Free(chunk, 0);
        return;
    }
    FreeChunk(gStreamData);
    gStreamData = chunk;
    if (chunk->dataSize % sizeof(FE_CrAP_VitalsSetting_t))
        Diag_Printf("crap vitals: 'CR_V' holds %u bytes, not whole 104-byte records; the rest is ignored",
                    chunk->dataSize);
    // Whole records only: 1,050 bytes give 10 records of 104 bytes, and the last 10 bytes are not
    // read.
    sDefaults->numVitals = int32_t(chunk->dataSize / sizeof(FE_CrAP_VitalsSetting_t));
    sDefaults->vitals = reinterpret_cast<FE_CrAP_VitalsSetting_t*>(chunk->data.get());
}

void FE_CrAP_LoadVitalsBuildfromStream(TStreamData* chunk) {
    if (!chunk) return;
    if (!sDefaults) {
        Diag_Printf("crap vitals: a 'CR_B' chunk arrived outside the catalogue module; it is freed");
        gGolfAllocator.Free(chunk, 0);
        return;
    }
    FreeChunk(gStreamBuildData);
    gStreamBuildData = chunk;
    if (chunk->dataSize % sizeof(FE_CrAP_VitalsBuild_t))
        Diag_Printf("crap vitals: 'CR_B' holds %u bytes, not whole 100-byte records; the rest is ignored",
                    chunk->dataSize);
    // Counts whole records in the same way: 650 bytes give 6 records of 100.
    sDefaults->numBuild = int32_t(chunk->dataSize / sizeof(FE_CrAP_VitalsBuild_t));
    sDefaults->build = reinterpret_cast<FE_CrAP_VitalsBuild_t*>(chunk->data.get());
}

// ---- small look-ups ------------------------------------------------------------------------------------

int32_t FE_CrAP_GetSlot(Club_t club) {
    if (club >= 0 && club <= 5) return 45;
    if (club >= 6 && club <= 8) return 46;
    if (club >= 9 && club <= 17) return 47;
    if (club >= 18 && club <= 24) return 48;
    if (club == 25) return 49;
    return 0;
}

int32_t FE_CrAP_StoredGender(const CrAPInfo_t& info) {
    if (info.gender == 1) return 1;
    if (info.gender != 0) Diag_Printf("crap: stored gender %u is neither 0 nor 1; it reads as 0", info.gender);
    return 0;
}

// Each limit belongs to the next bracket: 22 gives 1 and 23 gives 2. Without a golfer record the
// age counts as 23. These eight brackets are not the five ages the random functions use.
FE_CrAP_Age_e FE_CrAP_GetAgeIndex(UserInfo& profile) {
    const CrAPInfo_t* info = profile.GetCrAPInfo();
    const int32_t age = info ? int32_t(info->age) : 23;
    if (age < 15) return 0;
    if (age < 23) return 1;
    if (age < 31) return 2;
    if (age < 41) return 3;
    if (age < 51) return 4;
    if (age < 61) return 5;
    if (age < 71) return 6;
    return 7;
}

// ---- defaults ------------------------------------------------------------------------------------------

void FE_CrAP_SetDefaultsByAge(FE_CrAP_Age_e age, int gender) {
    CrAPInfo_t* info = CurrentRecord();
    if (!info || !AgeAndGenderValid("defaults by age", age, gender)) return;
    // Sliders go first, then the same table is read again for records that name a part. Both use
    // the same age column.
    ApplyAgeSliders(*info, age, gender, nullptr, 0);
    const FE_CrAPDefaults_t* d = sDefaults;
    if (!d || !d->vitals) return;
    for (int32_t i = 0; i < d->numVitals; ++i) {
        const FE_CrAP_VitalsSetting_t& r = d->vitals[i];
        if (r.type != kVitalsTypePart) continue;
        const int8_t v = (gender == 1 ? r.gender1Ages : r.gender0Ages)[age];
        if (v == -1) continue;
        // Kinds 1 and 5 lead straight to one category each; kind 0 covers several, so the record's
        // name decides. Other kinds are passed over.
        switch (int32_t(r.featureKind)) {
            case 1: FE_CrAP_TurnOnPart(16, 0, v, true); break;
            case 5: FE_CrAP_TurnOnPart(22, 0, v, true); break;
            case 0:
                for (const NamedPart& p : kNamedParts)
                    if (FeatureNameIs(r, p.name)) {
                        // The cast lets a signed byte carry entry numbers above 127: -56 becomes
                        // 200. Entry 255 cannot be given, because -1 already means no value.
                        FE_CrAP_TurnOnPart(p.category, 0, uint8_t(v), true);
                        break;
                    }
                break;
            default: break;
        }
    }
}

void FE_CrAP_SetDefaultsByBuild(FE_CrAP_BuildType_e build, int gender) {
    CrAPInfo_t* info = CurrentRecord();
    if (!info) return;
    if (build < 0 || build >= kNumBuildTypes || (gender != 0 && gender != 1)) {
        Diag_Printf("crap vitals: build %d (gender %d) is outside 0-5; no build defaults applied", build, gender);
        return;
    }
    const FE_CrAPDefaults_t* d = sDefaults;
    if (!d || !d->build) return;
    for (int32_t i = 0; i < d->numBuild; ++i) {
        const FE_CrAP_VitalsBuild_t& r = d->build[i];
        if (r.type != kVitalsTypeSlider) continue;
        // The build was checked above because it selects the column here. Sliders without a value
        // keep what the age defaults gave them.
        const int8_t v = (gender == 1 ? r.gender1Builds : r.gender0Builds)[build];
        const int32_t slider = r.slider;
        if (v != -1 && SliderIndexValid(slider)) info->sliders[slider] = v;
    }
}

// Uses the age column like FE_CrAP_SetDefaultsByAge, but touches only the eight listed sliders and
// no parts.
void FE_CrAP_SetDefaultBuildByAge(FE_CrAP_Age_e age, int gender) {
    CrAPInfo_t* info = CurrentRecord();
    if (!info || !AgeAndGenderValid("youngest-bracket defaults", age, gender)) return;
    ApplyAgeSliders(*info, age, gender, AgeSpecificBuildSliders, 8);
}

// ---- model set-up and default equipment ----------------------------------------------------------------

void FE_CrAP_InitializeCrAPModel() {
    const FE_Manager_t* block = FE_manager;
    // Set-up runs only while the flag is raised; it is read here and not lowered.
    if (!block || !block->setupFlag) return;
    UserInfo* profile = GetCurrentUserInfo();
    CrAPInfo_t* info = profile ? profile->GetCrAPInfo() : nullptr;
    if (!info) return;
    FE_CrAPDB* db = FE_CrAPDBMgr();
    FE_CrAPDBHeader* header = FE_CrAPDB::gFE_CrAPDB;
    // Held at 0 during set-up and raised once at the end, when the golfer is complete. Every
    // return past this point would have to restore it.
    if (header) header->changeFlag = 0;
    // A keep chance of 0 means the current item is always replaced.
    FE_CrAP_RandomizeCrAPCategoryInOneSubcategory(*profile, 9, 0);
    // Taken after the random draw and before the defaults, so whatever the defaults replace in
    // these three slots can be put back below.
    const int32_t kept[3] = {info->equipped[23], info->equipped[24], info->equipped[27]};
    const int32_t gender = FE_CrAP_StoredGender(*info);
    const FE_CrAP_Age_e age = FE_CrAP_GetAgeIndex(*profile);
    FE_CrAP_SetDefaultsByAge(age, gender);
    FE_CrAP_SetDefaultsByBuild(info->build, gender);
    // Runs after the build defaults because both may set the same slider: in the youngest bracket
    // the age value for the eight sliders has the last word.
    if (age == 0) FE_CrAP_SetDefaultBuildByAge(age, gender);
    FaceBlend* blender = FaceBlend::FaceBlend_GetCurrentFaceBlender();
    if (blender) {
        blender->SetDefaultByAge(age, gender);
        blender->SetDefaultByBuild(info->build, gender);
    }
    // A saved 45 is passed on as 0.45. Both values return to -1 afterwards, even without a
    // blender, so they are applied once.
    if (FE_CrAP_saveskincolor != -1) {
        if (blender) {
            blender->SetSliderValue("tintmrhSkinColor", float(FE_CrAP_saveskincolor) / 100.0f);
            blender->SetSliderValue("tintmrhSkinTemp", float(FE_CrAP_saveskintone) / 100.0f);
        }
        if (TCharacter* golfer = ViewerGolfer()) Character_SaveTXRSettings(golfer, info);
        FE_CrAP_saveskincolor = -1;
        FE_CrAP_saveskintone = -1;
    }
    // The defaults wrote straight into the record's sliders, so the viewer is told here that they
    // changed.
    if (FE_gCharRenderMgr) FE_gCharRenderMgr->slot.slidersChanged = 1;
    for (int32_t id : kept)
        if (FE_CrAP_Asset_t* record = db ? db->GetAsset(id) : nullptr) FE_CrAP_TurnOnAsset(record);
    FE_CrAP_EquipDefaults();
    if (header) header->changeFlag = 1;
}

void FE_CrAP_EquipDefaults() {
    FE_CrAPDB* db = FE_CrAPDBMgr();
    CrAPInfo_t* info = CurrentRecord();
    if (!db || !info) return;
    // The filter is shared by all catalogue searches. It is reset first so that an earlier search
    // cannot hide items, and again afterwards so that these settings do not narrow later ones.
    db->ResetAllSearchFilters();
    gFE_CrAP_Filter.master = 1;
    gFE_CrAP_Filter.categoryGroupOn = 1;
    gFE_CrAP_Filter.categoryGroup = -1;
    // For each listed subcategory index the first entry that passes the filter is turned into a
    // record and worn. An index that yields no record is skipped and the others still go on.
    for (long index : {1L, 2L, 3L, 4L, 5L, 7L}) {
        const long entry = db->GetFilteredEntryForCategoryAndSubcategoryIndex(12, index, 0, false);
        const long asset = db->GetAssetIndex(12, index, entry, true);
        const FE_CrAP_Asset_t* record = db->GetAsset(asset);
        if (!record) continue;
        const int32_t slot = record->wearSlot;
        if (slot < 0 || slot >= CrAPInfo_t::kNumWearSlots) {
            Diag_Printf("crap: default equipment record %ld names wear slot %d (0-53); not equipped", asset, slot);
            continue;
        }
        info->equipped[slot] = -1;
        info->equipped[slot] = int32_t(asset);
    }
    db->ResetAllSearchFilters();
    // Tries 17 positions in all: entries 0-7 of two subcategories and one entry of a third.
    // Missing records are passed over, and where two share a wear slot the later one stays.
    for (long e = 0; e < 8; ++e) {
        FE_CrAP_EquipAssetFromCategoryAndSubCategoryIndexAndEntryNum(13, 0, e);
        FE_CrAP_EquipAssetFromCategoryAndSubCategoryIndexAndEntryNum(13, 1, e);
    }
    FE_CrAP_EquipAssetFromCategoryAndSubCategoryIndexAndEntryNum(13, 2, 0);
}

// ---- face detail toggles --------------------------------------------------------------------------------

void FE_CrAP_SetUIToggle(const char* name, long value) {
    // Stored one higher than given, so a chosen 0 becomes 1 and differs from a zeroed byte; -1
    // stores 0. An unknown name writes the fifth byte.
    if (CrAPInfo_t* info = CurrentRecord()) info->toggles[ToggleByte(name)] = uint8_t(value + 1);
}

void FE_CrAP_SetDefaultUIToggleSettings(UserInfo& profile, const char* name, int value) {
    CrAPInfo_t* info = profile.GetCrAPInfo();
    if (!info || !name) return;
    for (int32_t row = 0; row < 5; ++row) {
        if (strcasecmp(name, sBlendFeature[row].name) != 0) continue;
        // The last row has no successor, so its end is the array length 12. "cd1 darkness" fills
        // bytes 5, 6 and 7 with the same value, and an unknown name changes nothing.
        const int32_t end = row + 1 < 5 ? sBlendFeature[row + 1].first : 12;
        for (int32_t b = sBlendFeature[row].first; b < end; ++b) info->darkness[b] = uint8_t(value);
        return;
    }
}

void FE_CrAP_SetUIToggleSlider(const char* name, int value) {
    if (UserInfo* profile = GetCurrentUserInfo()) FE_CrAP_SetDefaultUIToggleSettings(*profile, name, value);
}

// ---- custom animations ---------------------------------------------------------------------------------

int32_t FE_CrAP_CustomAnimationCount(const CrAPInfo_t& info, CustomAnim_Category_e category) {
    if (category != 0 && category != 1) return 0;
    const uint8_t n = category == 0 ? info.numAnims0 : info.numAnims1;
    // The count comes from the stored record and bounds loops over eight-entry lists, so a larger
    // value must be cut down before use.
    if (n <= 8) return n;
    Diag_Printf("crap: custom animation list %d holds a count of %u; it counts as 8", category, n);
    return 8;
}

void FE_CrAP_AddCustomAnimation(CrAPInfo_t& info, CustomAnim_Category_e category, char* name) {
    // Categories 0 and 1 are lists: a name is appended without a check for duplicates, and a full
    // list ignores it. Categories 2-5 hold one name each, which the new one replaces.
    if (category == 0 || category == 1) {
        const int32_t n = FE_CrAP_CustomAnimationCount(info, category);
        if (n >= 8) return;
        char(&slot)[16] = category == 0 ? info.anims0[n] : info.anims1[n];
        StoreName(slot, name);
        (category == 0 ? info.numAnims0 : info.numAnims1) = uint8_t(n + 1);
    } else if (category >= 2 && category <= 5) {
        CrAPCustomAnimSlot_t& s = info.anims[category - 2];
        StoreName(s.name, name);
        s.selected = 1;
    }
}

void FE_CrAP_RemoveCustomAnimation(CrAPInfo_t& info, CrASInfo_tS& swing, CustomAnim_Category_e category,
                                   char* name) {
    if (category == 0 || category == 1) {
        const int32_t n = FE_CrAP_CustomAnimationCount(info, category);
        char(*list)[16] = category == 0 ? info.anims0 : info.anims1;
        for (int32_t i = 0; i < n; ++i) {
            if (!NameEquals(list[i], name)) continue;
            // Closes the gap so that the used entries stay together at the front. Removing index 1
            // of 4 copies 2 to 1 and 3 to 2, and the count becomes 3; the old last entry remains
            // but lies beyond the count.
            for (int32_t k = i; k + 1 < n; ++k) std::memcpy(list[k], list[k + 1], 16);
            (category == 0 ? info.numAnims0 : info.numAnims1) = uint8_t(n - 1);
            return;
        }
    } else if (category == 2) {
        // Only the flag is cleared. The stored name stays and the name argument plays no part for
        // the single slots.
        info.anims[0].selected = 0;
        // Category 2 is tied to the swing: mode 2 falls back to 1 when its animation goes, and
        // other modes are left alone.
        if (swing.mode == 2) swing.mode = 1;
    } else if (category >= 3 && category <= 5) {
        info.anims[category - 2].selected = 0;
    }
}

bool FE_CrAP_IsCustomAnimationSelected(CrAPInfo_t& info, CustomAnim_Category_e category, char* name) {
    if (category == 0 || category == 1) {
        const int32_t n = FE_CrAP_CustomAnimationCount(info, category);
        char(*list)[16] = category == 0 ? info.anims0 : info.anims1;
        for (int32_t i = 0; i < n; ++i)
            if (NameEquals(list[i], name)) return true;
        return false;
    }
    // Both tests are needed, because removal leaves the name in the slot and only lowers the flag.
    if (category == 2) return info.anims[0].selected && NameEquals(info.anims[0].name, name);
    return false;
}

void FE_CrAP_UpdateUserAttributeMods(UserInfo&) {}
