/*
 * Decides whether a catalogue item is locked for a profile and carries out trying on, buying,
 * storing and adjusting items on the created golfer. The shop calls name an item by category,
 * subcategory index and entry; Resolve turns these into a record index, and Linked follows a link
 * record to the one compared with the wear slots. Ownership and wardrobe are bits in the profile's
 * CrAPInfo_t, numbered by record index. The shop calls act on the current profile, while the lock
 * test takes its profile as an argument and may write to it.
 */
#include "createplayer/CrAPLocks.h"

#include <initializer_list>

#include "career/GameEarnings.h"
#include "career/PasswordManager.h"
#include "career/SeasonInfo.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "career/VkaTourSim.h"
#include "character/Character.h"
#include "character/FaceBlend.h"
#include "createplayer/CrAPApply.h"
#include "createplayer/CrAPDB.h"
#include "createplayer/FECharRenderMgr.h"
#include "platform/base/Diag.h"
#include "shot/CustomSwingInfo.h"

int32_t sFE_CrAP_SkinToneIndex = 0;

namespace {

// 129 words of 32 bits give 4,128 items; an index beyond that reads as clear and cannot be set.
constexpr long kNumItemBits = CrAPInfo_t::kBitWords * 32;

TCharacter* ViewerGolfer() {
    return FE_gCharRenderMgr && FE_gCharRenderMgr->currentSlot ? FE_gCharRenderMgr->currentSlot->character
                                                               : nullptr;
}

// An award record's first byte: earned. Under the general code the record is marked earned first. A
// record the profile lacks is neither earned nor written.
template <typename Award>
bool Earned(Award* award, bool code0) {
    if (!award) return false;
    if (code0) award->bytes[0] = 1;
    return award->bytes[0] != 0;
}

// A negative value is stopped before the cast, which would turn it into a huge unsigned index. The
// counting loops pass report as false, so a profile that lacks records does not print a line for
// each index.
bool EventAwardEarned(UserInfo& p, long v, bool code0, bool report) {
    VKAEventAwardInfo_t* a = v >= 0 ? p.GetVKAEventAwardInfo(static_cast<unsigned long>(v)) : nullptr;
    if (!a && report) Diag_Printf("crap lock: the profile has no event award %ld; it is not earned", v);
    return Earned(a, code0);
}
bool TrophyBallEarned(UserInfo& p, long v, bool code0, bool report) {
    AwardInfo_t* a = v >= 0 ? p.GetTrophyBallAwardInfo(static_cast<unsigned long>(v)) : nullptr;
    if (!a && report) Diag_Printf("crap lock: the profile has no trophy ball %ld; it is not earned", v);
    return Earned(a, code0);
}
bool MajorEarned(UserInfo& p, long v, bool code0, bool report) {
    AwardInfo_t* a = v >= 0 ? p.GetVKAMajorAwardInfo(static_cast<unsigned long>(v)) : nullptr;
    if (!a && report) Diag_Printf("crap lock: the profile has no major award %ld; it is not earned", v);
    return Earned(a, code0);
}

// The record the triple resolves to (with grouping), or -1.
long Resolve(short category, long subIndex, long entry) {
    FE_CrAPDB* db = FE_CrAPDBMgr();
    return db ? db->GetAssetIndex(category, subIndex, entry, true) : -1;
}

// The record itself, or under lock mode 28 the record its lock value names (when that exists).
long Linked(long index) {
    FE_CrAPDB* db = FE_CrAPDBMgr();
    const FE_CrAP_Asset_t* r = db ? db->GetAsset(index) : nullptr;
    // Only one link is followed: a target that is itself mode 28 is returned as it stands. An
    // index without a record comes back unchanged, so the caller still has to test it.
    if (!r || r->lockMode != 28) return index;
    const long target = r->lockValue;
    if (!db->GetAsset(target)) {
        Diag_Printf("crap: record %ld links to record %ld, which does not exist; the link is not followed", index,
                    target);
        return index;
    }
    return target;
}

// The wear slot of a record: 53 for the created swings' subcategory (category 13, index 2).
int32_t WearSlotOf(long index) {
    FE_CrAPDB* db = FE_CrAPDBMgr();
    const FE_CrAP_Asset_t* r = db ? db->GetAsset(index) : nullptr;
    if (!r) return -1;
    // The test needs the subcategory's index, not the id stored in the record, so the database has
    // to translate it.
    if (r->category == 13) {
        short c = 0;
        long sub = -1, entry = -1;
        db->GetCategorySubcategoryAndEntryNumFromAssetID(index, &c, &sub, &entry, false);
        if (sub == 2) return 53;
    }
    return r->wearSlot;
}

bool Worn(const CrAPInfo_t& info, long index) {
    const int32_t slot = WearSlotOf(index);
    // The slot range is tested first, because a missing record gives -1. The index is compared
    // exactly, so a link record must go through Linked beforehand, as both callers do.
    return slot >= 0 && slot < CrAPInfo_t::kNumWearSlots && int32_t(info.equipped[slot]) == index;
}

CrAPInfo_t* CurrentRecord() {
    UserInfo* profile = GetCurrentUserInfo();
    return profile ? profile->GetCrAPInfo() : nullptr;
}

}  // namespace

bool FE_CrAP_TestItemBit(const be32* bits, long index) {
    if (!bits || index < 0 || index >= kNumItemBits) return false;
    // Bits count from the low end of each word after conversion from big-endian: item 70 is word
    // 2, bit 6.
    return (uint32_t(bits[index / 32]) >> (index % 32)) & 1u;
}

void FE_CrAP_SetItemBit(be32* bits, long index, bool on) {
    if (!bits || index < 0 || index >= kNumItemBits) return;
    const uint32_t mask = 1u << (index % 32);
    if (on)
        bits[index / 32] |= mask;
    else
        bits[index / 32] &= ~mask;
}

// ---- the lock test ------------------------------------------------------------------------------------

bool FE_CrAP_IsItemLocked(int index, UserInfo& profile) {
    FE_CrAPDB* db = FE_CrAPDBMgr();
    const FE_CrAP_Asset_t* record = db ? db->GetAsset(index) : nullptr;
    // This password is tested before the lock mode, so it opens subcategories 1 to 5 of category
    // 12 whatever lock their records carry.
    if (record && PasswordManager::IsPasswordEntered(PASSWORD_TYPE_CRAP_ITEMS)) {
        short category = record->category;
        if (category == 12 || (category >= 26 && category <= 29)) {
            long sub = db->GetSubCategoryIndexForCategoryAndSubcategoryID(category, record->subCategory);
            if (category != 12) {
                // Categories 26 to 29 are first mapped to the category they stand for. Both values
                // start at 30, so if the call leaves them alone the test for category 12 fails and
                // the normal lock rules apply.
                short mapped = 30;
                long mappedSub = 30;
                db->GetEraItemCategory(category, sub, &mapped, &mappedSub);
                category = mapped;
                sub = mappedSub;
            }
            if (category == 12 && sub >= 1 && sub <= 5) return false;
        }
    }
    const int32_t mode = record ? int32_t(record->lockMode) : -1;
    const long v = record ? long(record->lockValue) : -1;
    // The master unlock code opens a lock by earning what it asks for: the test writes the award, season,
    // sponsorship, trophy-ball or tour-card record into the profile before reading it, so the profile
    // agrees with what the shop shows. No typed code enters it.
    const bool code0 = PasswordManager::IsPasswordEntered(PASSWORD_TYPE_0);
    UserInfoExtended* ext = profile.GetExtended();
    UserInfoSponsorships* sponsorships = ext ? ext->mSponsorships.get() : nullptr;
    switch (mode) {
        case 0: {
            const CrAPInfo_t* info = profile.GetCrAPInfo();
            if (!info || v < 0 || v >= FE_CrAPDB::Count() || v >= kNumItemBits) {
                Diag_Printf("crap lock: record %d is unlocked by owning record %ld, which does not exist; locked",
                            index, v);
                return true;
            }
            // The lock value is the index of another record, and owning that record opens this
            // one.
            return !FE_CrAP_TestItemBit(info->ownedBits, v);
        }
        case 6: return !PasswordManager::IsCrAPPasswordEntered(v);
        case 7: return !EventAwardEarned(profile, v, code0, true);
        case 8: {
            long earned = 0;
            // The loop does not stop once enough are found, because under the master code each
            // call also marks its award as earned. With a lock value of 5 and four awards earned,
            // 4 < 5 keeps the item locked.
            for (long i = 0; i < 61; ++i) earned += EventAwardEarned(profile, i, code0, false);
            return earned < v;
        }
        case 9: {
            SeasonInfo* season = profile.GetSeasonInfo();
            // Without a season of its own the profile counts as being in season 0, so only a lock
            // value of 0 or less is open.
            if (!season || !season->Own()) return 0 < v;
            if (code0) season->SetSeason(10);
            return season->GetSeason() < v;
        }
        case 10: {
            if (sponsorships && code0) {
                // The first entry that is free or already names this sponsor takes it, and then
                // all entries are marked held, so the search below finds it. When no entry fits,
                // only the held marks change and the sponsorship password decides.
                for (SponsorshipInfo_t& s : sponsorships->mSponsors)
                    if (s.sponsor == 0 || s.sponsor == v) {
                        s.sponsor = int16_t(v);
                        break;
                    }
                for (SponsorshipInfo_t& s : sponsorships->mSponsors) s.held = 1;
            }
            if (sponsorships)
                for (const SponsorshipInfo_t& s : sponsorships->mSponsors)
                    if (s.held && s.sponsor == v) return false;
            // The sign is tested first because the password look-up takes an unsigned number; a
            // negative sponsor stays locked.
            return v < 0 || !PasswordManager::IsSponsorshipPasswordEntered(static_cast<unsigned long>(v));
        }
        case 11: {
            long held = 0;
            if (sponsorships)
                for (SponsorshipInfo_t& s : sponsorships->mSponsors) {
                    if (code0) s.held = 1;
                    held += s.held != 0;
                }
            return held < v;
        }
        case 12:
        case 13:
        case 14:
        case 15:
        // These modes stay locked whatever the lock value, and the master code does not open them.
        case 27: return true;
        case 19: return !GM_Earnings_Skillz18CourseRecordBeaten(int32_t(v));
        case 20: {
            SeasonInfo* season = profile.GetSeasonInfo();
            if (!season || !season->Own()) return true;
            const auto* ranking = reinterpret_cast<const VkaTourRankingInfo_t*>(season->GetTourRankingInfo());
            // A lower ranking is better: with a lock value of 10, rank 10 is open and rank 11 is
            // locked. The master code has no effect on this mode.
            return int32_t(ranking->lead) > v;
        }
        case 21: return !TrophyBallEarned(profile, v, code0, true);
        case 22: {
            long earned = 0;
            for (long i = 0; i <= 22; ++i) earned += TrophyBallEarned(profile, i, code0, false);
            return earned < v;
        }
        // The trophy balls form two blocks, 0 to 22 for modes 21 and 22 and 23 to 37 for modes 23
        // and 24. Mode 23 numbers its block from 0, so a value of 4 means record 27.
        case 23: return !TrophyBallEarned(profile, v + 23, code0, true);
        case 24: {
            long earned = 0;
            for (long i = 23; i <= 37; ++i) earned += TrophyBallEarned(profile, i, code0, false);
            return earned < v;
        }
        case 25: return !MajorEarned(profile, v, code0, true);
        case 26: {
            long earned = 0;
            for (long i = 0; i < 5; ++i) earned += MajorEarned(profile, i, code0, false);
            return earned < v;
        }
        case 29:
        // -1 marks a trophy the profile does not have. Here and in mode 30 the master code opens
        // the lock without writing a trophy.
        case 33: return !code0 && profile.GetKorvoTrophy(int(v)) == -1;
        case 30: {
            if (code0) return false;
            long held = 0;
            for (int i = 0; i < UserInfo::kNumKorvoTrophies; ++i) held += profile.GetKorvoTrophy(i) != -1;
            return held < v;
        }
        case 31:
            if (!ext) return 0 < v - 1;
            if (code0) ext->mTourCardLevel = 6;
            // The lock value is one above the level needed: a value of 3 opens at level 2. The
            // master code's level 6 therefore opens values up to 7, and a profile without the
            // extended part counts as level 0.
            return ext->mTourCardLevel < v - 1;
        case 40: return !profile.GetUserFlag(USERFLAG_OLD_USER);
        default: return false;  // -1 (no record), 4 (free) and every mode without a rule
    }
}

// Spells out the item's tokens as one entry per token, holding its kind, in rising order of kind.
// Without a profile the buffer is left as it was.
void FE_CrAP_GetAssetEquippedTokensForCurrentUser(int index, signed char* out, long length) {
    UserInfo* profile = GetCurrentUserInfo();
    if (!out || length <= 0 || !profile) return;
    int counts[UserInfo::kNumTokenKinds];
    profile->GetAssetTokenReport(index, counts);
    // Entries after the last token stay -1. Counts of 0, 2 and 1 for the first three kinds, with
    // none after, fill a length of 4 with 1, 1, 2, -1; tokens beyond the length are dropped.
    for (long i = 0; i < length; ++i) out[i] = -1;
    long at = 0;
    for (int kind = 0; kind < UserInfo::kNumTokenKinds; ++kind)
        for (int c = 0; c < counts[kind]; ++c) {
            if (at >= length) return;
            out[at++] = static_cast<signed char>(kind);
        }
}

// ---- the shop's operations ----------------------------------------------------------------------------

bool FE_Crap_ItemIsCreatedSwing(short category, long subIndex, long entry) {
    return category == 13 && subIndex == 2 && entry == 0;
}

void GM_vCRAPTryOnItem(short category, long subIndex, long entry) {
    if (category == 255) return;
    if (category == 13 && FE_CrAPDB::gFE_CrAPDB) FE_CrAPDB::gFE_CrAPDB->changeFlag = 1;
    // This category goes straight to the golfer, without needing a record to exist.
    if (category == 17) {
        FE_CrAP_TurnOnPart(category, subIndex, entry, true);
        return;
    }
    FE_CrAPDB* db = FE_CrAPDBMgr();
    UserInfo* profile = GetCurrentUserInfo();
    const long index = Resolve(category, subIndex, entry);
    const FE_CrAP_Asset_t* record = db ? db->GetAsset(index) : nullptr;
    if (!record) return;
    if (record->lockMode == 2 && profile) profile->SetUserFlag(USERFLAG_TRIED_ON_ITEM, 1);
    const long own = Linked(index);
    // Needs no null test: Linked returns either a target it has found or the index whose record
    // was tested above.
    const FE_CrAP_Asset_t* ownRecord = db->GetAsset(own);
    const CrAPInfo_t* info = profile ? profile->GetCrAPInfo() : nullptr;
    const bool worn = info && Worn(*info, own);
    const int32_t ownSlot = ownRecord->wearSlot;
    // Trying on an item that is already worn takes it off, but only for category 13 and wear slots
    // 2 and 4 to 14. Worn items elsewhere are put on again, so those slots are not emptied this
    // way.
    if (worn && (ownRecord->category == 13 || ownSlot == 2 || (ownSlot >= 4 && ownSlot <= 14)))
        FE_CrAP_TurnOffPart(category, subIndex, entry);
    else
        FE_CrAP_TurnOnPart(category, subIndex, entry, true);
}

void GM_vRestoreAfterPreview() { FE_CrAP_RestoreLastRemovedAsset(); }

void GM_vPurchaseCrAPItem(short category, long subIndex, long entry, long price) {
    FE_CrAPDB* db = FE_CrAPDBMgr();
    UserInfo* profile = GetCurrentUserInfo();
    if (!profile) return;
    const long index = Resolve(category, subIndex, entry);
    const FE_CrAP_Asset_t* record = db ? db->GetAsset(index) : nullptr;
    if (!record) {
        Diag_Printf("crap shop: purchase of (%d, %ld, %ld) names no item; nothing is charged", category, subIndex,
                    entry);
    } else {
        if (price > 0)
            profile->DeductUserMoney(static_cast<unsigned long>(price));
        else if (price < 0)
            Diag_Printf("crap shop: purchase of record %ld at a price of %ld; nothing is charged", index, price);
        CrAPInfo_t* info = profile->GetCrAPInfo();
        // Tokens are handed out only while the owned bit is clear, so buying the same record again
        // does not add a second set.
        if (info && !FE_CrAP_TestItemBit(info->ownedBits, index)) {
            // The attributes are read from the linked record, but the tokens and the owned bit are
            // filed under the record that was bought. A negative attribute gives no token.
            const FE_CrAP_Asset_t* mods = db->GetAsset(Linked(index));
            for (int32_t kind : {int32_t(mods->mod1Attribute), int32_t(mods->mod2Attribute)})
                if (kind >= 0) profile->AddNewToken(kind, int(index));
            // The owned bit must be set before the wardrobe call, which ignores items that are not
            // owned.
            FE_CrAP_SetItemBit(info->ownedBits, index, true);
            GM_vAddCrAPItemToWardrobe(category, subIndex, entry);
        }
    }
    // Runs outside the record test, so these categories are put on even when no item was found or
    // charged.
    if (category == 13 || category == 17 || category == 18) FE_CrAP_TurnOnPart(category, subIndex, entry, true);
}

void GM_vAddCrAPItemToWardrobe(short category, long subIndex, long entry) {
    FE_CrAPDB* db = FE_CrAPDBMgr();
    CrAPInfo_t* info = CurrentRecord();
    const long index = Resolve(category, subIndex, entry);
    const FE_CrAP_Asset_t* record = db ? db->GetAsset(index) : nullptr;
    if (!record || !info) return;
    // Only these categories are kept in the wardrobe; items of other categories can be owned
    // without entering it. The record's own category decides, not the argument.
    switch (record->category) {
        case 0: case 1: case 2: case 7: case 8: case 9: case 10: case 11: case 19: case 20: case 23:
            if (FE_CrAP_TestItemBit(info->ownedBits, index)) FE_CrAP_SetItemBit(info->wardrobeBits, index, true);
            break;
        default: break;
    }
}

void GM_vRemoveCrAPItemFromWardrobe(short category, long subIndex, long entry) {
    CrAPInfo_t* info = CurrentRecord();
    const long index = Resolve(category, subIndex, entry);
    if (!info || index < 0) return;
    const long own = Linked(index);
    // An item being worn stays in the wardrobe. For others only the wardrobe bit is cleared; the
    // owned bit remains, so the item can be added back without buying it.
    if (Worn(*info, own)) return;
    FE_CrAP_SetItemBit(info->wardrobeBits, index, false);
}

bool GM_vIsCrAPItemInWardrobe(short category, long subIndex, long entry) {
    const CrAPInfo_t* info = CurrentRecord();
    const long index = Resolve(category, subIndex, entry);
    return info && index >= 0 && FE_CrAP_TestItemBit(info->wardrobeBits, index);
}

bool GM_vIsCrAPItemOwned(short category, long subIndex, long entry) {
    UserInfo* profile = GetCurrentUserInfo();
    if (!profile) return false;
    // The created swing has no owned bit to consult: it counts as owned once the profile's swing
    // data has a non-zero mode.
    if (FE_Crap_ItemIsCreatedSwing(category, subIndex, entry)) {
        const CrASInfo_tS* swing = profile->GetCrASInfo();
        return swing && swing->mode != 0;
    }
    const CrAPInfo_t* info = profile->GetCrAPInfo();
    const long index = Resolve(category, subIndex, entry);
    return info && index >= 0 && FE_CrAP_TestItemBit(info->ownedBits, index);
}

bool GM_vIsCrAPItemLocked(short category, long subIndex, long entry) {
    // Categories outside -1 to 29, such as 255 for the skin tone, have no locks, and neither does
    // a call without a profile.
    if (category < -1 || category > 29) return false;
    UserInfo* profile = GetCurrentUserInfo();
    if (!profile) return false;
    if (FE_Crap_ItemIsCreatedSwing(category, subIndex, entry)) {
        const CrASInfo_tS* swing = profile->GetCrASInfo();
        // For the created swing, locked is the exact opposite of owned.
        return !(swing && swing->mode != 0);
    }
    return FE_CrAP_IsItemLocked(int(Resolve(category, subIndex, entry)), *profile);
}

// Returns the entry number of the item worn in a category's slot. The answer 0 also covers an
// empty slot, a category without a slot here and a missing profile, so it does not prove that
// entry 0 is worn.
long GM_vGetCRAPItem(short category, long subIndex) {
    if (category == 255) return sFE_CrAP_SkinToneIndex;
    int32_t slot = -1;
    switch (category) {
        case 3: slot = 17; break;
        case 4: slot = 20; break;
        case 5: slot = 19; break;
        case 6: slot = 18; break;
        case 9: slot = 25; break;
        case 10: slot = 26; break;
        case 11: slot = 27; break;
        case 14: slot = 23; break;
        case 15: slot = 24; break;
        case 16: slot = 21; break;
        case 21: slot = 22; break;
        case 22: slot = 15; break;
        case 12: {
            // Indexed by subcategory, with index 0 having no slot. The last two are not in slot
            // order: subcategory 7 uses slot 52 and 8 uses slot 51.
            static const int32_t kEquipment[9] = {-1, 45, 46, 47, 48, 49, 50, 52, 51};
            if (subIndex >= 1 && subIndex <= 8) slot = kEquipment[subIndex];
            break;
        }
        default: break;
    }
    const CrAPInfo_t* info = CurrentRecord();
    FE_CrAPDB* db = FE_CrAPDBMgr();
    if (slot < 0 || !info || !db) return 0;
    const int32_t id = info->equipped[slot];
    if (id < 0) return 0;
    short c = 0;
    long sub = 0, entry = 0;
    db->GetCategorySubcategoryAndEntryNumFromAssetID(id, &c, &sub, &entry, true);
    return entry;
}

void GM_SetFeatureState(const char* name, long state) {
    TCharacter* golfer = ViewerGolfer();
    if (!golfer) return;
    if (FaceBlend* blender = FaceBlend::FaceBlend_GetCurrentFaceBlender()) blender->SetFeatureState(name, int32_t(state));
    FE_CrAP_TurnOnFacialFeature(24, name);
    // Comes last so that the profile's record takes in the change just made to the viewer's
    // golfer. Without a face blender only the blend step is skipped.
    if (CrAPInfo_t* info = CurrentRecord()) Character_SaveTXRSettings(golfer, info);
}

void GM_SetFeatureSlider(const char* name, float value) {
    TCharacter* golfer = ViewerGolfer();
    if (!golfer) return;
    // Callers give a percentage and the blender gets a fraction: 50 becomes 0.5.
    if (FaceBlend* blender = FaceBlend::FaceBlend_GetCurrentFaceBlender()) blender->SetSliderValue(name, value / 100.0f);
    FE_CrAP_TurnOnFacialFeature(25, name);
    if (CrAPInfo_t* info = CurrentRecord()) Character_SaveTXRSettings(golfer, info);
}

void GM_vSetCRAPSlider(CrAP_Slider_e slider, signed char value, bool refresh, bool apply) {
    if (slider < 0 || slider >= CrAPInfo_t::kNumSliders) {
        Diag_Printf("crap: body slider %d is outside 0-71; not set", slider);
        return;
    }
    // Sliders 50 and 56 share storage entry 62, so setting either one replaces the other's stored
    // value.
    const int32_t stored = slider == 50 || slider == 56 ? 62 : slider;
    if (CrAPInfo_t* info = CurrentRecord()) info->sliders[stored] = value;
    // The value is already stored at this point, so a slider set with no golfer on view is kept in
    // the profile.
    if (!ViewerGolfer()) return;
    if (refresh) FE_gCharRenderMgr->slot.slidersChanged = 1;
    // The slider number goes in as the entry of category 18, in its original form: 50 is passed as
    // 50, not as 62.
    if (apply) FE_CrAP_TurnOnPart(18, 0, slider, true);
}
