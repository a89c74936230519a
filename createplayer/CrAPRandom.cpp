/*
 * Chooses parts and slider values for a created golfer at random.
 * FE_CrAP_RandomizeCrAPCategoryWithDefinedValues sends a few categories to rules that depend on
 * gender and age and mostly put on entries from fixed lists; the others reach a generic draw among
 * the entries that are owned and unlocked. Randomising a whole face first empties the loader's
 * group, lets the rules queue their pieces and then starts the loader once. Slider values take
 * their limits from the vitals and build tables, so those must be loaded. Part choices draw from
 * RANDOM_GAME, slider values from RANDOM_COSMETIC.
 */
#include "createplayer/CrAPRandom.h"

#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "core/Misc.h"
#include "createplayer/CrAPApply.h"
#include "createplayer/FECrAPLoader.h"
#include "createplayer/CrAPDB.h"
#include "createplayer/CrAPLocks.h"
#include "createplayer/FECharRenderMgr.h"
#include "platform/base/Diag.h"

namespace {

// Bounds the array on the stack; once 250 candidates are found, later entries are not looked at.
constexpr int32_t kMaxCandidates = 250;

// Gives 0 to k - 1. For k = 0 it returns 0 without dividing by zero and without using up a random
// number.
uint32_t Draw(uint32_t k) { return k ? Misc_RandFunc(RANDOM_GAME) % k : 0; }

int32_t GenderOf(UserInfo& profile) {
    const CrAPInfo_t* info = profile.GetCrAPInfo();
    return info ? FE_CrAP_StoredGender(*info) : 0;
}

// An entry of an n-entry list, indexed by (draw 4n) / 4.
template <size_t N>
long FromList(const long (&list)[N]) {
    // With five entries the draw is 0-19, and 17 / 4 picks entry 4, the last. Each entry owns four
    // draws, so the chances are equal.
    return list[Draw(4 * N) / 4];
}

// Uses subcategory index 0, so the entry numbers in the lists below depend on the catalogue's
// order there.
void PutOn(short category, long entry) { FE_CrAP_LoadTurnOnPart(category, 0, entry, true); }

long EntryCount(short category, long subIndex) {
    FE_CrAPDB* db = FE_CrAPDBMgr();
    return db ? db->GetNumberOfEntriesForCategoryAndSubcategoryIndex(category, subIndex) : 0;
}

// Beard and moustache (and sideburns outside age 2): one time in five a random entry other than 0, for
// ages above 0 and when there is one; entry 0 (none) otherwise.
void FacialHairPiece(short category, FE_CRAP_Randomize_Age age) {
    const long n = EntryCount(category, 0);
    long entry = 0;
    // The draw stands first in the test, so a random number is spent even for age 0. With four
    // entries the result is 1 + 0..2, that is 1-3.
    if (Draw(5) == 0 && age != 0 && n >= 2) entry = 1 + long(Draw(uint32_t(n - 1)));
    PutOn(category, entry);
}

// A slider's range in a record's random ranges: the pair at 10 x gender + 2 x age.
bool RangeValue(const int8_t* ranges, int32_t gender, FE_CRAP_Randomize_Age age, int32_t* out) {
    // Gender 1 at age 3 reads bytes 16 and 17. A negative bound means no range and returns false;
    // the upper bound is left out, so 20 and 30 give 20-29. Gender and age must be checked by the
    // caller, as they index the array directly.
    const int32_t lo = ranges[10 * gender + 2 * age], hi = ranges[10 * gender + 2 * age + 1];
    if (lo < 0 || hi < 0) return false;
    if (hi < lo)
        *out = 0;
    else if (hi == lo)
        *out = lo;
    else
        *out = lo + int32_t(Misc_RandFunc(RANDOM_COSMETIC) % uint32_t(hi - lo));
    return true;
}

}  // namespace

long FE_CrAP_RandomizeCrAPCategoryAndSubcategoryItem(UserInfo& profile, short category, long subIndex,
                                                     long keepChance) {
    FE_CrAPDB* db = FE_CrAPDBMgr();
    if (FE_CrAPDB::gFE_CrAPDB) FE_CrAPDB::gFE_CrAPDB->changeFlag = 0;
    // The roll is 1-100, so a keepChance of 0 never keeps the item and 100 always does.
    const long roll = long(Draw(100)) + 1;
    if (roll <= keepChance) return -1;
    long candidates[kMaxCandidates];
    int32_t n = 0;
    const CrAPInfo_t* info = profile.GetCrAPInfo();
    const long entries = EntryCount(category, subIndex);
    // A missing catalogue or golfer record ends the loop at once, and the empty list then leads to
    // entry 0.
    for (long e = 0; e < entries && n < kMaxCandidates && db && info; ++e) {
        const long index = db->GetAssetIndex(category, subIndex, e, true);
        if (index < 0) continue;
        // Reads the stored lock and ownership bits; it does not work the lock out anew.
        if (!FE_CrAP_TestItemBit(info->lockedBits, index) && FE_CrAP_TestItemBit(info->ownedBits, index))
            candidates[n++] = e;
    }
    if (n == 0) {
        FE_CrAP_LoadTurnOnPart(category, subIndex, 0, true);
        return 0;
    }
    const long entry = candidates[Draw(uint32_t(n))];
    FE_CrAP_LoadTurnOnPart(category, subIndex, entry, true);
    return entry;
}

long FE_CrAP_RandomizeCrAPCategoryInOneSubcategory(UserInfo& profile, short category, long keepChance) {
    // The count includes the extra index of categories with a special text, so the draw can land
    // on that one too.
    const long count = FE_CrAP_GetNumberOfSubcategoryIndicesForCategory(category);
    const long subIndex = count > 0 ? long(Draw(uint32_t(count))) : 0;
    return FE_CrAP_RandomizeCrAPCategoryAndSubcategoryItem(profile, category, subIndex, keepChance);
}

void FE_CrAP_RandomizeCrAPCategoryWithDefinedValues(UserInfo& profile, short category, FE_CRAP_Randomize_Age age) {
    switch (category) {
        case 3: FE_CrAP_RandomizeHair(profile, age); break;
        case 4:
        case 5: FE_CrAP_RandomizeFacialHair(profile, age); break;
        case 14:
        case 15: FE_CrAP_RandomizeHairColors(profile, age); break;
        case 16: FE_CrAP_RandomizeBrow(profile, age); break;
        case 22: FE_CrAP_RandomizeTeeth(profile, age); break;
        default: FE_CrAP_RandomizeCrAPCategoryInOneSubcategory(profile, category, 0); break;
    }
}

// Ages 3 and 4 share a rule, and the default case serves age 1.
void FE_CrAP_RandomizeHair(UserInfo& profile, FE_CRAP_Randomize_Age age) {
    static const long kMale0[] = {27, 28, 29, 12, 7};
    static const long kMale2[] = {19, 20, 21};
    static const long kMale1[] = {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 13, 14, 30};
    static const long kFemale0[] = {2, 13, 20, 22, 23, 25};
    static const long kFemale2[] = {4, 5, 6, 8, 11, 12, 13, 29};
    static const long kFemale3[] = {9, 10, 14, 15, 16, 26, 27, 28, 29};
    static const long kFemale1[] = {0, 2, 3, 6, 17, 18, 20, 21, 23, 24};
    long entry;
    if (GenderOf(profile) == 0) {
        switch (age) {
            case 0: entry = FromList(kMale0); break;
            case 2: entry = FromList(kMale2); break;
            case 3:
            // 15 plus 0-10 gives entries 15-25.
            case 4: entry = 15 + long(Draw(11)); break;
            default: entry = FromList(kMale1); break;
        }
    } else {
        switch (age) {
            case 0: entry = FromList(kFemale0); break;
            // The mask of 7 fits a list of exactly eight: a random 45 shifts to 11, masks to 3 and
            // picks entry 8. Changing the list's length means changing the mask.
            case 2: entry = kFemale2[(Misc_RandFunc(RANDOM_GAME) >> 2) & 7]; break;
            case 3:
            case 4: entry = FromList(kFemale3); break;
            default: entry = FromList(kFemale1); break;
        }
    }
    PutOn(3, entry);
}

void FE_CrAP_RandomizeBrow(UserInfo& profile, FE_CRAP_Randomize_Age age) {
    if (GenderOf(profile) == 0) {
        switch (age) {
            case 0: {
                static const long kPick[3] = {4, 5, 0};
                PutOn(16, kPick[Draw(3)]);
                return;
            }
            case 2: PutOn(16, 5); return;
            default: FE_CrAP_RandomizeCrAPCategoryInOneSubcategory(profile, 16, 0); return;
        }
    }
    switch (age) {
        // The draw divided by 4 is 0-2, so the entry is 2, 3 or 4.
        case 0: PutOn(16, 2 + long(Draw(12) / 4)); return;
        case 1: PutOn(16, long(Draw(20) / 4)); return;
        case 2: {
            static const long kPick[4] = {0, 1, 3, 4};
            PutOn(16, kPick[(Misc_RandFunc(RANDOM_GAME) >> 2) & 3]);
            return;
        }
        default: FE_CrAP_RandomizeCrAPCategoryInOneSubcategory(profile, 16, 0); return;
    }
}

void FE_CrAP_RandomizeFacialHair(UserInfo& profile, FE_CRAP_Randomize_Age age) {
    // For gender 1 nothing is put on or taken off.
    if (GenderOf(profile) != 0) return;
    FacialHairPiece(4, age);
    FacialHairPiece(5, age);
    if (age == 2)
        PutOn(6, 1 + long(Draw(12) / 4));
    else
        FacialHairPiece(6, age);
}

void FE_CrAP_RandomizeHairColors(UserInfo&, FE_CRAP_Randomize_Age age) {
    // One draw serves both categories, which keeps their colours equal: 12-18 for ages 3 and 4,
    // 0-11 otherwise.
    const long colour = (age == 3 || age == 4) ? 12 + long(Draw(7)) : long(Draw(12));
    FE_CrAP_LoadTurnOnPart(14, 0, colour, false);
    FE_CrAP_LoadTurnOnPart(15, 0, colour, false);
}

void FE_CrAP_RandomizeTeeth(UserInfo&, FE_CRAP_Randomize_Age) { FE_CrAP_TurnOnPart(22, 0, 0, true); }

void FE_CrAP_RandomizeFace(UserInfo& profile, FE_CRAP_Randomize_Age age) {
    FECrAPLoader* loader = FECrAPLoader::GetInstance();
    if (!loader || !loader->IsIdle()) return;
    // Must be cleared before the pieces are queued, or a count left from earlier would start the
    // loader even if nothing new was added.
    loader->groupCount = 0;
    FE_CrAP_RandomizeBrow(profile, age);
    FE_CrAP_RandomizeHair(profile, age);
    FE_CrAP_RandomizeFacialHair(profile, age);
    FE_CrAP_RandomizeHairColors(profile, age);
    // The pieces were queued as one group: fade the golfer out and stream them together.
    const bool golfer = FE_gCharRenderMgr && FE_gCharRenderMgr->currentSlot && FE_gCharRenderMgr->currentSlot->character;
    if (golfer && loader->IsIdle() && loader->groupCount > 0) loader->state = 2;
}

// Looks in the vitals table first and in the build table second. Within each table only the first
// record of the slider counts; if its range is negative the search goes on to the next table, and
// in the end to 0.
int32_t FE_CrAP_GetRandomSliderValue(CrAP_Slider_e slider, FE_CRAP_Randomize_Age age) {
    if (age < 0 || age > 4) {
        Diag_Printf("crap random: randomiser age %d is outside 0-4; slider %d gets no range", age, slider);
        return 0;
    }
    const UserInfo* profile = GetCurrentUserInfo();
    const CrAPInfo_t* info = profile ? profile->GetCrAPInfo() : nullptr;
    const int32_t gender = info ? FE_CrAP_StoredGender(*info) : 0;
    const FE_CrAPDefaults_t* d = FE_CrAP_GetDefaultSettings();
    if (!d) return 0;
    int32_t value = 0;
    for (int32_t i = 0; d->vitals && i < d->numVitals; ++i)
        if (d->vitals[i].slider == slider) {
            if (RangeValue(d->vitals[i].ranges, gender, age, &value)) return value;
            break;
        }
    for (int32_t i = 0; d->build && i < d->numBuild; ++i)
        if (d->build[i].slider == slider) {
            if (RangeValue(d->build[i].ranges, gender, age, &value)) return value;
            break;
        }
    return 0;
}
