// Look-ups over the catalogue's records: item groups, subcategory names, prices and lock modes, the items a
// lock value unlocks, the current profile's sponsor items and the club item a roster record describes.
#include <strings.h>

#include <algorithm>
#include <cstring>

#include "career/UserInfo.h"
#include "career/VkaTourFlat.h"
#include "character/Character.h"
#include "character/Skin.h"
#include "character/SkinPart.h"
#include "core/HashString.h"
#include "createplayer/CrAPDB.h"
#include "createplayer/CrAPInfo.h"
#include "game/GolferStats.h"
#include "platform/base/Diag.h"
#include "platform/base/Endian.h"

namespace {

constexpr int32_t kAnimationCategory = 13;
constexpr int32_t kClubCategory = 12;
constexpr int32_t kNumClubKinds = 6;

FE_CrAPDB* Db() { return FE_CrAPDBMgr(); }
// Gives null when there is no database as well, so a caller that tests the record has also covered
// a missing database.
FE_CrAP_Asset_t* Rec(long index) { return Db() ? Db()->GetAsset(index) : nullptr; }

bool ValidGroup(int32_t g) { return g >= 0 && g < kFE_CrAP_NumGroups; }

// Whether records i - 1 and i belong to one group run; a record outside the group table stands alone.
bool SameRun(long i) {
    const FE_CrAP_Asset_t* a = Rec(i - 1);
    const FE_CrAP_Asset_t* b = Rec(i);
    if (!a || !b) return false;
    const int32_t g = b->groupId;
    return ValidGroup(g) && g == static_cast<int32_t>(a->groupId);
}

// Steps back while the record and its predecessor share a group; the index > 0 test keeps SameRun
// from asking for record -1. With group ids 4, 7, 7, 7 at records 10 to 13, a start from 13 gives
// 11.
long RunStart(long index) {
    while (index > 0 && SameRun(index)) --index;
    return index;
}

// Uses the database without testing it, so the caller must already have found a record through
// Rec.
bool Passes(long index, short category, long subId, unsigned char filter) {
    return Db()->CheckAsset(Rec(index), category, subId, false) && Db()->CheckSearchFilter(index, filter != 0);
}

// The group's current item, set to the asset when the group has none; a record outside the group table is
// its own current item.
long CurrentOfGroup(long assetIndex) {
    // The record is not tested here: both callers return early when the asset has none.
    const FE_CrAP_Asset_t* r = Rec(assetIndex);
    const int32_t g = r->groupId;
    if (!ValidGroup(g) || !gFE_Group_CurrentAssetIndexTable) return assetIndex;
    // The reference writes through to the shared table, so the first look-up in a group without a
    // current item fixes the answer that later look-ups get.
    int16_t& current = gFE_Group_CurrentAssetIndexTable[g];
    if (current == -1) current = static_cast<int16_t>(assetIndex);
    return current;
}

bool GenderServed(const FE_CrAP_Asset_t& r) {
    const int8_t gender = Db()->GetCurrentGender();
    // A record with gender 2 matches whichever gender is current.
    return r.gender == static_cast<uint8_t>(gender) || r.gender == 2;
}

// Copies a text into a buffer of `size` bytes, cut and terminated.
void CopyBounded(char* out, unsigned long size, const char* text) {
    if (!out || size == 0) return;
    // One byte is kept back for the terminator: "Driver" into a buffer of 4 becomes "Dri". The
    // text itself must not be null.
    const size_t n = std::min<size_t>(std::strlen(text), size - 1);
    std::memcpy(out, text, n);
    out[n] = 0;
}

// The roster record's club looks: the 16-byte swap-node name of each club kind, followed by its head tint
// (big-endian 16-bit). Kind 3 has none.
constexpr uint16_t kClubNameOffsets[kNumClubKinds] = {0xA0, 0xB8, 0xD0, 0, 0xF8, 0x110};
constexpr const char* kClubHeadTextures[kNumClubKinds] = {"QV_Driver", "QV_Fairway", "QV_Putter",
                                                          "QV_3Iron",  "QV_7Iron",   "QV_Wedge"};

}  // namespace

long FE_CrAP_GetPartGMLockID(short category, long subIndex, long entry) {
    const FE_CrAP_Asset_t* r = Db() ? Db()->GetAsset(category, subIndex, entry) : nullptr;
    return r ? long(r->lockMode) : -1;
}

long FE_CrAP_GetPartSalePrice(short category, long subIndex, long entry) {
    const FE_CrAP_Asset_t* r = Db() ? Db()->GetAsset(category, subIndex, entry) : nullptr;
    // The price is taken as signed 16 bits before widening, so 0xFFFF comes out as -1, the same
    // answer as for a missing record.
    return r ? long(int16_t(r->salePrice)) : -1;
}

long FE_CrAP_GetPartRetailPrice(short category, long subIndex, long entry) {
    const FE_CrAP_Asset_t* r = Db() ? Db()->GetAsset(category, subIndex, entry) : nullptr;
    return r ? long(int16_t(r->retailPrice)) : -1;
}

// Lists the passing records of the asset's run from its start, whichever member was given, and
// returns the group's current item, or -1 when the asset has no record. The number written is not
// returned, and entries of the list past the last one written keep their old contents.
long FE_CrAP_GetAllAssetsInGroup(long assetIndex, long* out, long maxCount, short category, long subIndex,
                                 unsigned char filter) {
    if (!Rec(assetIndex)) return -1;
    const long subId = Db()->GetSubCategoryIDForCategoryAndSubcategoryIndex(category, subIndex);
    const long start = RunStart(assetIndex);
    long written = 0;
    // The first record is exempt from SameRun because, as the start of the run, it differs from
    // its predecessor. maxCount limits the records examined, not those written: with maxCount 4
    // and a run of six whose second record fails the filter, three indices are written.
    for (long i = start; i - start < maxCount && Rec(i) && (i == start || SameRun(i)); ++i)
        if (Passes(i, category, subId, filter) && out) out[written++] = i;
    return CurrentOfGroup(assetIndex);
}

long FE_CrAP_GetNumberOfAssetsInGroup(long assetIndex, long* positionOut, short category, long subIndex,
                                      unsigned char filter) {
    if (!Rec(assetIndex)) {
        if (positionOut) *positionOut = -1;
        return 0;
    }
    const long subId = Db()->GetSubCategoryIDForCategoryAndSubcategoryIndex(category, subIndex);
    long before = 0;  // passing records at or before the asset
    // Counts backwards from the asset itself, so the run's first record is tested before the loop
    // ends. Testing i == 0 first avoids a look at record -1.
    for (long i = assetIndex;; --i) {
        if (Passes(i, category, subId, filter)) ++before;
        if (i == 0 || !SameRun(i)) break;
    }
    long after = 0;
    for (long i = assetIndex + 1; Rec(i) && SameRun(i); ++i)
        if (Passes(i, category, subId, filter)) ++after;
    // For a run of 20 to 24 where 21 fails the filter, asset 23 gives before = 3 and after = 1:
    // position 2 of 4. If nothing up to the asset passes, the position is -1.
    if (positionOut) *positionOut = before - 1;
    // Called only for its effect: a group without a current item takes this asset.
    CurrentOfGroup(assetIndex);
    return before + after;
}

// Each false return comes before any copy, so on failure the buffer keeps its old contents.
bool FE_CrAP_GetSubCategoryNameForCategoryAndSubcategoryIndex(short category, long subIndex, char* out,
                                                              unsigned long size) {
    const FE_CrAPDBHeader* h = FE_CrAPDB::gFE_CrAPDB;
    if (!Db() || !h || !h->symbols || !out || size == 0 || category < 0 || category >= kFE_CrAP_NumCategories)
        return false;
    // Index 0 takes the category's special text when it has one; when that text is empty, index 0
    // is looked up like the others.
    if (subIndex == 0 && gFE_SpecialAllCategoryText[category][0]) {
        CopyBounded(out, size, gFE_SpecialAllCategoryText[category]);
        return true;
    }
    const long subId = Db()->GetSubCategoryIDForCategoryAndSubcategoryIndex(category, subIndex);
    if (subId == kFE_CrAP_NoSubcategoryId || subId == -1) return false;
    const char* text = FE_CrAPDB::Symbol(static_cast<uint16_t>(subId));
    if (!text) return false;
    CopyBounded(out, size, text);
    return true;
}

int FE_CrAP_GetFirstThreeItemsWithLockModeAndVal(int lockMode, int lockValue, char* name1, int size1, char* name2,
                                                 int size2, char* name3, int size3) {
    if (!Db()) return 0;
    char* names[3] = {name1, name2, name3};
    const int sizes[3] = {size1, size2, size3};
    int found = 0;
    const int32_t count = FE_CrAPDB::Count();
    // The scan goes up from record 0, so the matches are the first in catalogue order, and it
    // stops at the third.
    for (int32_t i = 0; i < count && found < 3; ++i) {
        const FE_CrAP_Asset_t* r = Rec(i);
        if (r->lockMode != lockMode || int16_t(r->lockValue) != lockValue || !GenderServed(*r)) continue;
        // A null or zero-sized buffer loses only its name; the match still counts. The result is
        // therefore the number of matches, not of names written.
        if (names[found] && sizes[found] > 0)
            Db()->GetAssetNameFromAssetID(i, names[found], static_cast<unsigned long>(sizes[found]));
        ++found;
    }
    return found;
}

int32_t FE_CrAP_GetNumSponsorshipItems() {
    // The shared list is rebuilt on each call. Clearing the count first means that the early
    // return below leaves an empty list rather than the previous one.
    gFE_NumEquippedSponsorshipItems = 0;
    UserInfo* u = GetCurrentUserInfo();
    const CrAPInfo_t* info = u ? u->GetCrAPInfo() : nullptr;
    if (!info || !gFE_EquippedSponsorshipItems || !Db()) return 0;
    long worn[kFE_CrAP_MaxSponsorshipItems];
    int32_t numWorn = 0;
    for (int32_t s = 0; s < CrAPInfo_t::kNumWearSlots && numWorn < kFE_CrAP_MaxSponsorshipItems; ++s) {
        const int32_t index = info->equipped[s];
        if (index != -1) worn[numWorn++] = index;
    }
    bool reported = false;
    for (int32_t s = 0; s < UserInfoSponsorships::kNumSponsorships; ++s) {
        const SponsorshipInfo_t* sponsorship = u->GetSponsorshipInfo(static_cast<unsigned long>(s));
        if (!sponsorship || !sponsorship->held) continue;
        // Entries come out in sponsorship order, then wear-slot order. A worn item is listed once
        // for each held sponsorship that names its sponsor, so it can appear twice.
        for (int32_t k = 0; k < numWorn; ++k) {
            const FE_CrAP_Asset_t* r = Rec(worn[k]);
            if (!r || r->sponsor != sponsorship->sponsor || r->category == kAnimationCategory) continue;
            // The list holds 64 records: sponsorships sharing a sponsor can name more items than that.
            if (gFE_NumEquippedSponsorshipItems >= kFE_CrAP_MaxSponsorshipItems) {
                // The break leaves only the inner loop, and later sponsorships can reach the limit
                // again; the flag keeps the message to one per call.
                if (!reported)
                    Diag_Printf("create-a-player sponsors: more than %d sponsor items; the rest are left out",
                                kFE_CrAP_MaxSponsorshipItems);
                reported = true;
                break;
            }
            FE_CrAP_SponsorItem_t& item = gFE_EquippedSponsorshipItems[gFE_NumEquippedSponsorshipItems++];
            item = FE_CrAP_SponsorItem_t{};
            item.sponsorId = sponsorship->sponsor;
            // The bonus is looked up by the sponsorship's position, not by its sponsor id.
            item.cashBonus = GM_VkaTour_GetSponsorshipCashBonusPerRound(s);
            Db()->GetAssetNameFromAssetID(static_cast<int>(worn[k]), item.name, sizeof item.name);
        }
    }
    return gFE_NumEquippedSponsorshipItems;
}

// Finds a club by node name and head tint together: the name comes straight from the golfer's
// record, while the stored tint index is first turned into a tint name through the loaded club
// model. Without that model the answer is -1.
long FE_AssetIDFromClubStats(long clubKind, GolferData_t* stats) {
    if (clubKind < 0 || clubKind >= kNumClubKinds) {
        Diag_Printf("create-a-player clubs: club kind %ld is outside 0-5; no club item", clubKind);
        return -1;
    }
    // Kind 3 has to leave here: its offset of 0 would make at - 0xA0 negative below.
    if (clubKind == 3 || !stats || !Db() || !gpClubs[0]) return -1;
    TSkin* skin = gpClubs[0]->skins[clubKind];
    if (!SKN_Model(skin)) return -1;
    const uint16_t at = kClubNameOffsets[clubKind];
    // The 17th byte stays zero, so a name that fills all 16 bytes is still terminated.
    char node[17] = {};
    std::memcpy(node, stats->AppearanceName(at), 16);
    // The tint follows the 16 name bytes. For kind 1, 0xB8 - 0xA0 is 24, so it is read from bytes
    // 40 and 41 of the appearance block.
    const int16_t tintIndex = static_cast<int16_t>(LoadBig<uint16_t>(stats->appearance + (at - 0xA0) + 16));
    HashString texName;
    texName.Set(kClubHeadTextures[clubKind]);
    int32_t texture = SkinPart_GetTextureByHash(skin, texName);
    // A missing texture falls back to index 0, as a missing "Defaults" node does below, so the
    // tint look-up still runs.
    if (texture < 0) texture = 0;
    int32_t defaults = SkinPart_GetTextureNodeByName(skin, texture, "Defaults");
    if (defaults < 0) defaults = 0;
    HashString tint;
    SkinPart_GetTextureTintName(&tint, skin, texture, defaults, tintIndex);
    HashString swapNode;
    swapNode.Set(node);
    long index = Db()->GetAssetIndexFromCatAndSwapNode(kClubCategory, swapNode, tint);
    // Only kind 2 gets a second search, under a fixed node name with the same tint; the other
    // kinds return the negative result.
    if (index < 0 && clubKind == 2) {
        swapNode.Set("qv_p");
        index = Db()->GetAssetIndexFromCatAndSwapNode(kClubCategory, swapNode, tint);
    }
    return index;
}
