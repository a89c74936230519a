/*
 * Works out the pro shop's sale and tells whether an item is in it. An update seeds the game's
 * random generator from the date, draws a category, gathers the records that qualify, draws up to
 * five different ones and stores their positions in the front-end manager's block; then it gives
 * the generator a fresh seed. The same date repeats a sale only while the same records qualify.
 * GM_vIsCrAPItemOnSale turns the stored positions back into record indices and compares those.
 */
#include "createplayer/CrAPSale.h"

#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "core/GLOBALS.h"
#include "core/Misc.h"
#include "core/RTClock.h"
#include "createplayer/CrAPDB.h"
#include "createplayer/CrAPLocks.h"
#include "createplayer/FEManager.h"
#include "platform/base/Diag.h"

namespace {

constexpr int32_t kMaxCandidates = 200;
constexpr int32_t kMaxSaleDraws = 1000;

const int16_t kKind0[] = {0, 1, 2, 7};
const int16_t kKind1[] = {8, 19, 20};
const int16_t kKind2[] = {12};
struct KindList {
    const int16_t* categories;
    uint32_t count;
};
// The row is the kind index that FE_CrAP_SaleKindIndex returns, and each count must match its
// array's length.
const KindList kKinds[3] = {{kKind0, 4}, {kKind1, 3}, {kKind2, 1}};
}  // namespace


int32_t FE_CrAP_SaleKindIndex(int kind) {
    switch (kind) {
        case -2: return 0;
        case -3: return 1;
        case -4: return 2;
        default: return -1;
    }
}

// No category stands in two lists, so the first match is the only one.
int32_t FE_CrAP_SaleKindIndexOfCategory(int category) {
    for (int32_t k = 0; k < 3; ++k)
        for (uint32_t i = 0; i < kKinds[k].count; ++i)
            if (kKinds[k].categories[i] == category) return k;
    return -1;
}

int32_t FE_CrAP_SaleSeed(long year, long month, long day) {
    // Year 2000, month 2, day 5 gives 2,000 + 20,000 + 5,000,000 = 5,022,000.
    const int32_t seed = int32_t(year + month * 10000 + day * 1000000);
    return seed == 0 ? 3081979 : seed;
}

void FE_CrAP_UpdateSaleInfo(int kind, int gender) {
    long month = 0, day = 0, year = 0;
    RTClock_GetCurrentTime(&month, &day, &year, nullptr, nullptr, nullptr, nullptr);
    FE_CrAP_UpdateSaleInfoForDate(kind, gender, year, month, day);
}

void FE_CrAP_UpdateSaleInfoForDate(int kind, int gender, long year, long month, long day) {
    const int32_t k = FE_CrAP_SaleKindIndex(kind);
    if (k < 0) return;
    UserInfo* profile = GetCurrentUserInfo();
    // This and the refusals below leave an earlier sale as it was, since nothing has been cleared
    // yet.
    if (!profile || !profile->GetExtended()) return;
    FE_Manager_t* block = FE_manager;
    if (!block) {
        Diag_Printf("crap sale: no front-end manager block holds the sale; kind %d not computed", kind);
        return;
    }
    if (gender != 0 && gender != 1) {
        Diag_Printf("crap sale: gender %d refused (0 or 1)", gender);
        return;
    }
    FE_CrAP_SaleInfo_t& sale = block->sale;
    // Clearing first makes sure that places left over when fewer than five items qualify read as
    // unset.
    for (int32_t j = 0; j < 5; ++j) {
        sale.subIndex[gender][k][j] = -1;
        sale.entry[gender][k][j] = -1;
    }
    const int32_t seed = FE_CrAP_SaleSeed(year, month, day);
    sale.seed = seed;
    // From here to the fresh seed the order and number of draws decide the result; an added draw
    // would change every day's sale.
    Misc_SetSeedFunc(RANDOM_GAME, seed);
    const KindList& list = kKinds[k];
    const int16_t category = list.categories[Misc_RandFunc(RANDOM_GAME) % list.count];
    sale.category[gender][k] = category;

    FE_CrAPDB* db = FE_CrAPDBMgr();
    int32_t candidates[kMaxCandidates];
    int32_t n = 0;
    const int32_t count = db ? FE_CrAPDB::Count() : 0;
    for (int32_t i = 0; i < count; ++i) {
        const FE_CrAP_Asset_t* record = db->GetAsset(i);
        if (!record) continue;
        // The lock test below runs with the record's own gender current. After the loop the
        // requested gender is set, not the one that was current on entry.
        db->SetCurrentGender(int8_t(record->gender));
        if (record->category != category || (record->gender != gender && record->gender != 2)) continue;
        if (FE_CrAP_IsItemLocked(i, *profile) || record->level <= 0) continue;
        // Once 200 candidates are held, each further one replaces a random earlier one, so late
        // records still have a chance.
        if (n < kMaxCandidates)
            candidates[n++] = i;
        else
            candidates[Misc_RandFunc(RANDOM_GAME) % kMaxCandidates] = i;
    }
    if (db) db->SetCurrentGender(int8_t(gender));

    for (int32_t j = 0; j < n && j < 5; ++j) {
        bool placed = false;
        // Draws again while the pick is already in the sale. The limit ends the search if
        // different records keep giving the same position.
        for (int32_t draw = 0; draw < kMaxSaleDraws && !placed; ++draw) {
            const int32_t pick = candidates[Misc_RandFunc(RANDOM_GAME) % uint32_t(n)];
            short c = 0;
            long sub = -1, entry = -1;
            db->GetCategorySubcategoryAndEntryNumFromAssetID(pick, &c, &sub, &entry, false);
            bool taken = false;
            for (int32_t e = 0; e < j; ++e)
                taken |= sale.subIndex[gender][k][e] == sub && sale.entry[gender][k][e] == entry;
            if (taken) continue;
            sale.subIndex[gender][k][j] = int16_t(sub);
            sale.entry[gender][k][j] = int16_t(entry);
            placed = true;
        }
        if (!placed) {
            Diag_Printf("crap sale: no new item after %d draws for slot %d of kind %d, gender %d; it and the "
                        "later slots stay unset",
                        kMaxSaleDraws, j, kind, gender);
            break;
        }
    }
    // Without a new seed the draws that follow in the game would be fixed by the date. The copy in
    // gg.shotSeed matches what the generator gets.
    const int32_t fresh = Misc_CreateRandomSeed();
    gg.shotSeed = fresh;
    Misc_SetSeedFunc(RANDOM_GAME, fresh);
}

bool GM_vIsCrAPItemOnSale(short category, long subIndex, long entry) {
    FE_CrAPDB* db = FE_CrAPDBMgr();
    FE_Manager_t* block = FE_manager;
    if (!db || !block) return false;
    const long index = db->GetAssetIndex(category, subIndex, entry, true);
    if (index < 0) return false;
    const int32_t k = FE_CrAP_SaleKindIndexOfCategory(category);
    const int32_t gender = db->GetCurrentGender();
    if (k < 0 || (gender != 0 && gender != 1)) return false;
    const FE_CrAP_SaleInfo_t& sale = block->sale;
    if (sale.category[gender][k] != category) return false;
    for (int32_t j = 0; j < 5; ++j) {
        // Unset places are passed over, so -1 is not looked up as a position.
        if (sale.subIndex[gender][k][j] == -1 && sale.entry[gender][k][j] == -1) continue;
        // Comparing record indices finds the item even if the caller named it by a different
        // position from the stored one.
        if (db->GetAssetIndex(category, sale.subIndex[gender][k][j], sale.entry[gender][k][j], false) == index)
            return true;
    }
    return false;
}
