/*
 * Holds the behaviour of one player profile: resetting it, copying it, and reading or changing its
 * money, clubs, names, tokens, unlocks, awards and records. A profile is a base object plus blocks
 * reached through pointers, such as the extended data, the created golfer and the custom swing.
 * When one of these three is absent, the code skips that part or returns a neutral value. Reset
 * and copy work on raw byte ranges, so they save the block pointers first and put them back.
 * SetupRewardSponsorship leaves its data in class-wide state that a later ResetUserInfo picks up,
 * so it has to be called before that reset.
 */
#include "career/UserInfo.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "ai/Confidence.h"
#include "career/CalDate.h"
#include "createplayer/CrAPDB.h"
#include "createplayer/CrAPLocks.h"
#include "createplayer/FEManager.h"
#include "createplayer/FETextureMgr.h"
#include "createplayer/LogoDesign.h"
#include "frontend/UICalendar.h"
#include "frontend/UICharacterSel.h"
#include "hud/GUI.h"
#include "savegame/AutoSaveInfo.h"
#include "shot/CustomSwing.h"
#include "career/PasswordManager.h"
#include "career/UserManager.h"
#include "career/VkaTourFlat.h"
#include "career/VkaTourSim.h"
#include "core/Locale.h"
#include "core/RTClock.h"
#include "game/CourseTable.h"
#include "platform/base/Diag.h"

// One copy for the whole class. While pending is set, a full reset adds the start cash bonus and
// fills sponsor slot 0 from it.
RewardSponsorship_t UserInfo::mRewardSponsorship = {};
// When this is not 0, ResetUserInfo starts the profile with USERFLAG_OLD_USER set and the rest of
// flag word 0 clear.
uint8_t UserInfo::mOldUserLoaded = 0;

namespace {

// Bit n stands for club n, as HasClub reads it; fourteen bits are set.
constexpr uint32_t kDefaultClubMask = 0x02A7FC44;
constexpr uint16_t kDefaultDevPoints[UserInfo::kNumDevPoints] = {100, 40, 40, 40, 40, 40};

// Names are copied bounded to 32 bytes with the last byte forced to 0; a null end skips the copy.
void CopyName32(char* dst, const char* src) {
    if (!dst || !src) return;
    // At most 31 bytes are taken, so a 40-character name keeps its first 31 and the fill below
    // writes at least one 0. An empty source gives n = 0 and clears the whole field.
    const size_t n = strnlen(src, 31);
    std::memcpy(dst, src, n);
    std::memset(dst + n, 0, 32 - n);  // the rest zeroed, so saved names carry no stale bytes
}

uint8_t* Bytes(UserInfo* u) {
    return reinterpret_cast<uint8_t*>(u);
}

// Byte ranges of the base object that the reset and the copy work on.
constexpr size_t kPointerBlockStart = offsetof(UserInfo, mReserved16);                        // 16
// The bounds follow the member order in the class: moving a field across one of them changes what
// the reset clears and what the copy carries over.
constexpr size_t kPointerBlockSize = offsetof(UserInfo, mBaseEarnings) - kPointerBlockStart;  // 40
constexpr size_t kBaseCopyStart = offsetof(UserInfo, mBaseEarnings);                          // 56
constexpr size_t kBaseCopySize = offsetof(UserInfo, mSeasonInfo) - kBaseCopyStart;            // 3,616
// Fails the build when a field changes the size of either range. It cannot notice two fields
// swapped inside a range.
static_assert(kPointerBlockSize == 40 && kBaseCopySize == 3616);

// The result is false in every case, so callers can report and return in one statement. In methods
// that return a number it becomes 0.
bool Refuse(const char* what, long value, long first, long last) {
    Diag_Printf("profile: %s %ld is outside %ld-%ld; refused", what, value, first, last);
    return false;
}

}  // namespace

// Replaces the first "<#>" in the localised text with the number: "Player <#>" and 3 would give
// "Player 3". A text without the marker is used as it stands.
void UserInfo_MakeDefaultUserName(char (&name)[32], long number) {
    const char* text = Locale_GetString("UI_User");
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", static_cast<int>(number));
    // Cleared before the null test below, so a missing text leaves an empty string and not
    // uninitialised bytes.
    std::memset(name, 0, sizeof name);
    const char* token = text ? std::strstr(text, "<#>") : nullptr;
    if (!text) return;
    if (!token) {
        CopyName32(name, text);
        return;
    }
    std::string joined(text, token);
    joined += digits;
    // The 3 is the length of "<#>", so the text after the marker is kept.
    joined += token + 3;
    CopyName32(name, joined.c_str());
}

UserInfo::UserInfo(int32_t index) {
    // Wipes the pointers and whatever the member constructors set up, which is why the equipment
    // names are cleared again next. The blocks must be attached afterwards for a reset to fill
    // them.
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    for (HashString& name : mEquipmentNames) name.Clear();
    mUserNumber = index;
    mOwnSlotIndex = index;
    mTeamMemberIndex = 0;
    mGolferType = 65;
    mGolferStyle = 0;
    mIsTemp = 0;
}

// Returns true when the bit has been written, even if it already had that value. Bit 61, the first
// course, is bit 29 of word 1.
bool UserInfo::SetUnlockBit(int bit, bool on) {
    if (!mExtended) return false;
    if (bit < 0 || bit >= kUnlockBits) return Refuse("unlock bit", bit, 0, kUnlockBits - 1);
    const uint32_t mask = 1u << (bit % 32);
    if (on)
        mExtended->mUnlocks[bit / 32] |= mask;
    else
        mExtended->mUnlocks[bit / 32] &= ~mask;
    return true;
}

// A missing extended block or a bad index reads as locked, with no message, unlike SetUnlockBit.
bool UserInfo::TestUnlockBit(int bit) const {
    if (!mExtended || bit < 0 || bit >= kUnlockBits) return false;
    return (mExtended->mUnlocks[bit / 32] >> (bit % 32)) & 1;
}

// ---- reset and copy --------------------------------------------------------------------------------------

void UserInfo::ResetUserInfo(long userNumber, unsigned char full) {
    // The pointers are read first because the steps below zero the memory that holds them. With
    // full at 0, money, unlocks, saved names and season data are left alone; the base fields,
    // created golfer, logo, swing and confidence are reset either way.
    uint8_t* base = Bytes(this);
    CrASInfo_tS* swing = mCrASInfo;
    CrAPInfo_t* crap = mCrAPInfo;
    CrAPLogoBlock_t* logo = crap ? crap->logo.get() : nullptr;
    UserInfoExtended* ext = mExtended;

    // 1. The pointer block, with both pointers kept.
    std::memset(base + kPointerBlockStart, 0, kPointerBlockSize);
    // Without these two lines the blocks would still exist, but the profile could no longer reach
    // them.
    mCrASInfo = swing;
    mCrAPInfo = crap;
    // 2. The created golfer (its logo pointer kept) and the custom swing.
    if (crap) {
        std::memset(static_cast<void*>(crap), 0, sizeof *crap);
        // The logo pointer lives inside the block just zeroed.
        crap->logo = logo;
    }
    if (swing) std::memset(swing, 0, sizeof *swing);
    // 3. Everything from the base earnings up to the golfer type.
    std::memset(base + kBaseCopyStart, 0, offsetof(UserInfo, mGolferType) - kBaseCopyStart);
    // The cleared range stops just before this field, so type and style are set by hand. Types
    // above 60 are not roster golfers.
    mGolferType = 65;
    mGolferStyle = 0;
    // 4.
    if (full && ext) std::memset(ext->mDifficultyData, 0, sizeof ext->mDifficultyData);
    // Runs for a partial reset too. The confidence data is a raw byte array here, so it is zeroed
    // and then initialised through a cast to its class.
    if (ext) {
        std::memset(ext->mConfidence, 0, sizeof ext->mConfidence);
        reinterpret_cast<Confidence*>(ext->mConfidence)->Init();
    }
    mSwitchSticksChoice1 = 1;
    mSwitchSticksChoice2 = 1;
    mSwingMechanic = 1;
    mPuttMechanic = 1;
    // 5.
    if (full && ext) {
        // Each of the three blocks can be missing on its own, so each pointer is tested
        // separately.
        if (UserInfoTourBlock* tour = ext->mTourBlock) std::memset(static_cast<void*>(tour), 0, sizeof *tour);
        if (UserInfoRealTimeAwards* rte = ext->mRealTimeEventAwards) std::memset(rte, 0, sizeof *rte);
        if (UserInfoSponsorships* sp = ext->mSponsorships) std::memset(sp, 0, sizeof *sp);
    }
    // 6.
    mValid = 0;
    // The profile comes out of a reset neither valid nor present, and no later step changes that.
    mPresent = 0;
    // These starting values, midnight on 1 January 2000, stand if the clock call leaves them
    // unwritten.
    long month = 1, day = 1, year = 2000, hour = 0, minute = 0, second = 0;
    RTClock_GetCurrentTime(&month, &day, &year, &hour, &minute, &second, nullptr);
    CalDate_SetMDYHMS(&mCreationDate, static_cast<uint32_t>(month), static_cast<uint32_t>(day),
                      static_cast<uint32_t>(year), static_cast<uint32_t>(hour), static_cast<uint32_t>(minute),
                      static_cast<uint32_t>(second));
    mVoice = 0;
    mVoicePitch = 0.5f;
    // 7.
    if (full && ext) {
        char name[32];
        // Slot numbers start at 0 and the displayed number at 1, so slot 0 gets the number 1.
        UserInfo_MakeDefaultUserName(name, userNumber + 1);
        // Of the two places SetUserName writes, only the extended one lasts: ResetGolferData in
        // step 13 puts "NoName" back in the golfer record.
        SetUserName(name);
        SetTeamName(name);
        for (int g = 0; g <= 60; ++g) SetUnlockBit(g, false);
        for (int g = 0; g <= 60; ++g) {
            const GolferData_t* roster = GolferStats::GetGolferStats(g);
            // A password unlock survives the reset this way. A golfer without a roster record
            // stays locked unless a password opened it.
            const bool open =
                PasswordManager::mPasswordUnlockInfo.TestBit(g) || (roster && roster->availableFromStart);
            SetUnlockBit(g, open);
        }
        // Opens courses 0-33 (bits 61-94) first, so that the loops below can close the exceptions.
        // In the opposite order they would all end up open.
        for (int c = 0; c <= 33; ++c) SetUnlockBit(static_cast<int>(kUnlockFirstCourseBit) + c, true);
        for (int32_t i = 0; i < CourseTable::numLockedCourses(); ++i) {
            const int32_t course = CourseTable::FE_LockedCourses(i);
            if (course < 0 || course >= kUnlockBits - static_cast<int>(kUnlockFirstCourseBit)) {
                Diag_Printf("profile: locked course %d has no unlock bit; skipped", course);
                continue;
            }
            SetUnlockBit(static_cast<int>(kUnlockFirstCourseBit) + course, false);
        }
        // Bits 82-91 are courses 21-30, which the loop above opened, so this has to come after it.
        for (int b = 82; b <= 91; ++b) SetUnlockBit(b, false);
        for (int b = 95; b <= 112; ++b) SetUnlockBit(b, false);
        // Bit 95 was cleared by the loop just above, so it must be set after that loop.
        SetUnlockBit(95, true);
        // Every sponsor slot gets the same empty entry; a pending reward overwrites slot 0 in step
        // 19.
        if (UserInfoSponsorships* sp = ext->mSponsorships)
            for (SponsorshipInfo_t& s : sp->mSponsors) s = {0, 0, 6};
        ext->mTotalEarned = 0;
        ext->mReserved8 = 0;
    }
    // 8.
    mReserved60 = 0;
    mBaseEarnings = 0;
    // These zeros are temporary: ResetGolferData in step 13 writes 100 to the first entry and 40
    // to the other five.
    std::memset(mDevPoints, 0, sizeof mDevPoints);
    // 9.
    if (full && ext) {
        // Written directly and not through AddUserMoney, so the starting balance does not count as
        // earnings.
        ext->mMoney = FE_GetStartingMoney() + 2500;
        ext->mTotalEarned = 0;
        mBaseEarnings = 0;
        if (mRewardSponsorship.pending) ext->mMoney += GM_VkaTour_GetSponsorshipStartCashBonus(0);
    }
    // 10.
    mHandicap = 37;
    for (int16_t& d : mLast10HandicapDifferentials) d = 199;
    std::memset(mPar5EagleFlags, 0, sizeof mPar5EagleFlags);
    // 11.
    if (full && ext) {
        // Replaces the zeros from step 4 in the first 31 entries.
        for (int i = 0; i <= 30; ++i) ext->mDifficultyData[i] = 3;
        // Only the first byte of each award is cleared; the rest of the entry keeps its old
        // content.
        for (AwardInfo_t& a : ext->mTrophyBallAwards) a.bytes[0] = 0;
        ext->mCaddieTipsGiven[0] = 0;
        // Clears bits 0 and 1 of the second word, which are tips 32 and 33. Tips 34-63 keep their
        // state through a reset.
        ext->mCaddieTipsGiven[1] &= ~0x3u;
        ext->mTourCardLevel = 1;
    }
    // 12.
    std::memset(mBossTrophies, 0, sizeof mBossTrophies);
    for (CreatedCourseInfo_t& course : mCreatedCourses) {
        course.complete = 0;
        course.logo = 1;
        for (int8_t& h : course.holes) h = -1;
        for (int32_t& w : course.words) w = 0;
    }
    // 13.
    ResetGolferData();
    std::memset(mGolferDataExtra, 0, sizeof mGolferDataExtra);
    for (HashString& name : mEquipmentNames) name.Clear();
    mBallStyle = 0;
    mBallIndex = -1;
    // User numbers 0-7 map to roster entries 61-68, so user 2 reads entry 63. The value is taken
    // after ResetGolferData, which would zero it. For other user numbers it stays 0.
    const GolferData_t* roster =
        mUserNumber >= 0 && mUserNumber < 8 ? GolferStats::GetGolferStats(61 + mUserNumber) : nullptr;
    if (roster)
        mGolferData.profileValue = roster->profileValue;
    // 14.
    if (full && ext) GM_VkaTourSim_ClearAllSeasons(mSeasonInfo);
    // 15.
    mUserFlags[0] = mOldUserLoaded ? 1u << USERFLAG_OLD_USER : 0u;
    // 16.
    if (logo) {
        std::memset(logo, 0, sizeof *logo);
        // The edge correction applies only to a template image. With no template, the pixel data
        // is filled with 0xFF bytes.
        if (const uint8_t* tmpl = FEtm_GetTattooTemplateData(0, 12)) {
            std::memcpy(logo->pixels, tmpl, sizeof logo->pixels);
            FE_LogoDesign_FixEdgeInTempData(0, logo->pixels);
        } else {
            std::memset(logo->pixels, 0xFF, sizeof logo->pixels);
        }
        CopyName32(logo->name, "NoLogoName");
        // Does not last: InitCrAPInfo in step 17 leads to InitCrAPItemBitArrays, which sets it
        // back to 0.
        logo->saved = 1;
        logo->shape = 0;
    }
    // 17.
    InitCrAPInfo();
    // 18.
    if (swing) {
        CrAS_InitCrASInfo(*swing);
        CrAS_InitCrASVars();
    }
    // 19.
    if (mRewardSponsorship.pending && full && ext && ext->mSponsorships) {
        // Has to follow step 7, whose loop would overwrite slot 0. The level was zeroed in step 5,
        // so it becomes 1 here.
        ext->mSponsorships->mSponsors[0] = {1, 0, mRewardSponsorship.sponsor};
        ext->mSponsorships->mSponsorshipLevel += 1;
    }
    // 20.
    mBlingBoost = 0;
    mBlingCounter = 15;
    mKorvoChallengeData = -1;
    // GetKorvoTrophy also answers -1 for an invalid event, so a caller cannot tell the two apart.
    for (int32_t& t : mKorvoTrophies) t = -1;
}

// Builds a blank golfer record and restores the default development points, which lie outside that
// record. A last name set earlier is lost, so set names after this call.
void UserInfo::ResetGolferData() {
    std::memset(static_cast<void*>(&mGolferData), 0, sizeof mGolferData);
    GolferData_t& g = mGolferData;
    g.modelId = 0;
    CopyName32(g.firstName, "");
    CopyName32(g.lastName, "NoName");
    CopyName32(g.nickname, "NA");
    g.characterStyle = 1;
    g.rating = 1;
    g.ball = 1;
    for (int8_t& a : g.displayAttr) a = 10;
    g.availableFromStart = 1;
    g.clubBag = kDefaultClubMask;
    std::memcpy(mDevPoints, kDefaultDevPoints, sizeof mDevPoints);
}

void UserInfo::CopyUserInfo(UserInfo* source, unsigned char baseOnly) {
    if (source) CopyUserInfo(*source, baseOnly);
}

// Copies contents into the blocks this profile already owns, so the two profiles never end up
// sharing one through this call. A block missing on either side is skipped.
void UserInfo::CopyUserInfo(UserInfo& source, unsigned char baseOnly) {
    // memcpy must not be given overlapping memory, and a self-copy has nothing to do.
    if (&source == this) return;
    uint8_t* dst = Bytes(this);
    const uint8_t* src = reinterpret_cast<const uint8_t*>(&source);
    CrASInfo_tS* swing = mCrASInfo;
    CrAPInfo_t* crap = mCrAPInfo;
    CrAPLogoBlock_t* logo = crap ? crap->logo.get() : nullptr;
    UserInfoExtended* ext = mExtended;

    // 1-2.
    mValid = source.mValid;
    mPresent = source.mPresent;
    // This brings in the source's two block pointers as well; the next two lines replace them with
    // this profile's own.
    std::memcpy(dst + kPointerBlockStart, src + kPointerBlockStart, kPointerBlockSize);
    mCrASInfo = swing;
    mCrAPInfo = crap;
    // 3.
    mKorvoChallengeData = source.mKorvoChallengeData;
    std::memcpy(mKorvoTrophies, source.mKorvoTrophies, sizeof mKorvoTrophies);
    std::memcpy(mBossTrophies, source.mBossTrophies, sizeof mBossTrophies);
    if (crap) crap->logo = logo;
    // 4.
    if (swing && crap && source.mCrASInfo && source.mCrAPInfo) {
        // The two profiles may be attached to the same block, in which case there is nothing to
        // copy.
        if (crap != source.mCrAPInfo)
            std::memcpy(static_cast<void*>(crap), source.mCrAPInfo.get(), sizeof *crap);
        if (swing != source.mCrASInfo) std::memcpy(swing, source.mCrASInfo.get(), sizeof *swing);
        // The block copy has just replaced the logo pointer with the source's. It must be restored
        // before the logo contents are copied below.
        crap->logo = logo;
        CrAPLogoBlock_t* srcLogo = source.mCrAPInfo->logo;
        if (logo && srcLogo && logo != srcLogo) std::memcpy(logo, srcLogo, sizeof *logo);
    }
    // 5.
    std::memcpy(dst + kBaseCopyStart, src + kBaseCopyStart, kBaseCopySize);
    // Keeps the profile on its own extended block, whatever the range copy wrote.
    mExtended = ext;
    // A base-only copy has still taken the created golfer, logo and swing in step 4. Money, saved
    // names and unlocks stay as they were.
    if (baseOnly) return;
    // 6.
    UserInfoExtended* srcExt = source.mExtended;
    if (!ext || !srcExt || ext == srcExt) return;
    // The extended block holds three pointers of its own. They are saved here because the copy
    // below overwrites them with the source's.
    UserInfoTourBlock* tour = ext->mTourBlock;
    UserInfoRealTimeAwards* rte = ext->mRealTimeEventAwards;
    UserInfoSponsorships* sp = ext->mSponsorships;
    std::memcpy(static_cast<void*>(ext), srcExt, sizeof *ext);
    ext->mTourBlock = tour;
    ext->mRealTimeEventAwards = rte;
    ext->mSponsorships = sp;
    // The award and sponsorship copies are nested in this test, so they also need a tour block on
    // both sides.
    if (tour && srcExt->mTourBlock) {
        std::memcpy(static_cast<void*>(tour), srcExt->mTourBlock.get(), sizeof *tour);
        if (rte && srcExt->mRealTimeEventAwards)
            std::memcpy(rte, srcExt->mRealTimeEventAwards.get(), sizeof *rte);
        if (sp && srcExt->mSponsorships) std::memcpy(sp, srcExt->mSponsorships.get(), sizeof *sp);
    }
}

void UserInfo::InitCrAPInfo() {
    if (mCrAPInfo) FE_CrAP_InitCrAPInfo(*mCrAPInfo);
    InitCrAPItemBitArrays();
    // Cleared last and in every case, including when the catalogue was not loaded and the item
    // bits could not be worked out.
    SetUserFlag(USERFLAG_CRAP_ITEM_INITIALISED, 0);
}

// Puts the created golfer back to nothing equipped and the name "Default", then works out the
// owned and locked bits of every catalogue item.
void UserInfo::InitCrAPItemBitArrays() {
    CrAPInfo_t* crap = mCrAPInfo;
    if (!crap) return;
    // A profile has one logo block: its in-use byte is cleared whatever the team member index, which
    // would otherwise index past the block.
    if (CrAPLogoBlock_t* logo = crap->logo) {
        if (mTeamMemberIndex != 0)
            Diag_Printf(
                "profile %d: team member index %d has no logo block of its own; the profile's one "
                "block is used",
                mUserNumber, mTeamMemberIndex);
        logo->saved = 0;
    }
    for (bes32& slot : crap->equipped) slot = -1;
    CopyName32(crap->name, "Default");
    FE_CrAPDB* db = FE_CrAPDBMgr();
    // With no catalogue, the slots and name are already reset but the item bits keep their
    // previous values.
    if (!db || !db->IsCrAPDBLoaded()) return;
    // The current gender is a setting of the catalogue itself. The loop changes it for each item
    // and the last line restores it, so leaving the loop early would affect other users of the
    // catalogue.
    const signed char gender = db->GetCurrentGender();
    // The catalogue keeps at most as many records as there are item bits.
    const int32_t count = static_cast<int32_t>(FE_CrAP_GetNumEntriesInCrAPDB());
    for (int32_t e = 0; e < count; ++e) {
        // Item 45 is bit 13 of word 1 in each of the bit arrays.
        const uint32_t mask = 1u << (e % 32);
        be32& owned = crap->ownedBits[e / 32];
        // Items of part level 0 are owned from the start; all others lose their owned bit.
        if (db->GetPartLevelFromAssetIndex(e) == 0)
            owned |= mask;
        else
            owned &= ~mask;
        crap->bits4[e / 32] &= ~mask;
        crap->bits5[e / 32] &= ~mask;
        // Set before the lock test, so that the test runs under the item's own gender.
        db->SetCurrentGender(static_cast<signed char>(db->GetAssetGender(e)));
        if (FE_CrAP_IsItemLocked(e, *this))
            crap->lockedBits[e / 32] |= mask;
        else
            crap->lockedBits[e / 32] &= ~mask;
    }
    db->SetCurrentGender(gender);
}

// ---- money ---------------------------------------------------------------------------------------------

namespace {
uint32_t SaturatingAdd(uint32_t a, unsigned long b) {
    // Summed in 64 bits so that a carry is visible: 0xFFFFFFF0 + 0x20 gives 0xFFFFFFFF, not 0x10.
    const uint64_t sum = static_cast<uint64_t>(a) + static_cast<uint64_t>(b);
    return sum > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(sum);
}
}  // namespace

void UserInfo::AddUserMoney(unsigned long amount) {
    UserInfoExtended* ext = mExtended;
    if (!ext) return;
    // The balance and both earnings totals each stop at the 32-bit maximum on their own. Spending
    // lowers only the balance.
    ext->mMoney = SaturatingAdd(ext->mMoney, amount);
    mBaseEarnings = SaturatingAdd(mBaseEarnings, amount);
    ext->mTotalEarned = SaturatingAdd(ext->mTotalEarned, amount);
    GUI_MoneyBalanceUpdated(ext->mMoney);
}

void UserInfo::DeductUserMoney(unsigned long amount) {
    UserInfoExtended* ext = mExtended;
    if (!ext) return;
    // Tested before subtracting because the balance is unsigned: taking 700 from 500 would wrap to
    // a huge amount, so it becomes 0 instead.
    if (amount > ext->mMoney) {
        Diag_Printf("profile: deducting %lu from a balance of %u; the balance stops at 0", amount,
                    ext->mMoney);
        ext->mMoney = 0;
        return;
    }
    ext->mMoney -= static_cast<uint32_t>(amount);
}

// Not a plain getter: it also sends the balance to the display. DeductUserMoney does not, so a
// deduction shows up there after this call.
uint32_t UserInfo::GetUserMoney() {
    const uint32_t money = mExtended ? mExtended->mMoney : 0;
    GUI_MoneyBalanceUpdated(money);
    return money;
}

// ---- clubs ---------------------------------------------------------------------------------------------

bool UserInfo::AddClub(long club) {
    // The range also keeps the shift below valid, since shifting a 32-bit value by 32 or more is
    // undefined. The result is true only if the bag changed; a club already in it gives false.
    if (club < 0 || club > 31) return Refuse("club", club, 0, 31);
    const uint32_t mask = 1u << club;
    const uint32_t bag = mGolferData.clubBag;
    if (bag & mask) return false;
    mGolferData.clubBag = bag | mask;
    return true;
}

bool UserInfo::RemoveClub(long club) {
    if (club < 0 || club > 31) return Refuse("club", club, 0, 31);
    const uint32_t mask = 1u << club;
    const uint32_t bag = mGolferData.clubBag;
    // Mirrors AddClub: removing a club that is not in the bag returns false and changes nothing.
    if (!(bag & mask)) return false;
    mGolferData.clubBag = bag & ~mask;
    return true;
}

bool UserInfo::HasClub(long club) const {
    if (club < 0 || club > 31) return Refuse("club", club, 0, 31);
    // With the default bag, whose low byte is 0x44, clubs 2 and 6 are present and club 3 is not.
    return (static_cast<uint32_t>(mGolferData.clubBag) >> club) & 1;
}

// ---- names ---------------------------------------------------------------------------------------------

char* UserInfo::GetUserName() {
    // Shared by every profile without extended data and emptied on each call, so text written into
    // it by a caller does not stay.
    static char empty[32];
    if (!mExtended) {
        empty[0] = 0;
        return empty;
    }
    // The caller gets the live buffer. Forcing the last byte to 0 ends the string even if all 32
    // bytes were filled by other means.
    mExtended->mUserName[31] = 0;
    return mExtended->mUserName;
}

void UserInfo::SetUserName(const char* name) {
    if (mExtended) CopyName32(mExtended->mUserName, name);
    // The golfer record's golfer name (the last-name field, "NoName" until a name is given); its first
    // name stays empty.
    CopyName32(mGolferData.lastName, name);
}

char* UserInfo::GetTeamName() {
    static char empty[32];
    if (!mExtended) {
        empty[0] = 0;
        return empty;
    }
    mExtended->mTeamName[31] = 0;
    return mExtended->mTeamName;
}

void UserInfo::SetTeamName(const char* name) {
    if (mExtended) CopyName32(mExtended->mTeamName, name);
}

void UserInfo::SetPersonaName(const char* name) {
    if (mCrAPInfo) CopyName32(mCrAPInfo->name, name);
}

// Roster golfers give the last name from their roster record, which is returned directly and not
// as a copy. forceCreated, a type above 60 or a missing roster record leads to the created
// golfer's name instead.
char* UserInfo::GetPersonaNamePtr(unsigned char forceCreated) {
    if (mGolferType <= 60 && !forceCreated)
        if (GolferData_t* roster = GolferStats::GetGolferStats(mGolferType)) return roster->lastName;
    static char empty[32];
    if (!mCrAPInfo) {
        empty[0] = 0;
        return empty;
    }
    mCrAPInfo->name[31] = 0;
    return mCrAPInfo->name;
}

// ---- golfer identity -----------------------------------------------------------------------------------

int32_t UserInfo::GetGolferType() const {
    // Folds every type above 60 into one value, so 63 is reported as 65.
    return mGolferType <= 60 ? mGolferType : 65;
}

bool UserInfo::IsCharacterLicensedOrFantasy() const {
    return mGolferType <= 60;
}

// ---- attributes and tokens -----------------------------------------------------------------------------

int32_t UserInfo::GetTotalStatDisplayValue(STAT_e stat) const {
    if (stat < 0 || stat >= kNumStats) return Refuse("attribute", stat, 0, kNumStats - 1);
    const int32_t value = mStatDisplay[stat];
    // Four tokens add a point only to an attribute already at 10 or more: 10 shows as 11, while 9
    // stays 9.
    return value >= 10 && mGolferData.attrLevel[stat] >= 4 ? value + 1 : value;
}

void UserInfo::ClampStats() {
    // Applies the 0-100 limits to the displayed and the playing attributes alike.
    for (int8_t* table : {mGolferData.displayAttr, mGolferData.playingAttr})
        for (int i = 0; i < kNumStats; ++i) {
            if (table[i] > 100) table[i] = 100;
            if (table[i] < 0) table[i] = 0;
        }
}

// Points of a type are useful while at least one attribute they can raise is below 10. The groups
// must match GetAssociatedDevPtType, which maps the other way.
bool UserInfo::AreDevPointsTypeUseful(int type) const {
    auto below = [this](std::initializer_list<int> stats) {
        for (int s : stats)
            if (mStatDisplay[s] < 10) return true;
        return false;
    };
    switch (type) {
        case 1:
            return below({0, 1});
        case 2:
            return below({3, 9, 4});
        case 3:
            return below({7, 11, 5});
        case 4:
            return below({6});
        case 5:
            return below({10});
        // Type 0 and unknown types are not tied to particular attributes, so they count as useful.
        default:
            return true;
    }
}

int UserInfo::GetAssociatedDevPtType(int stat) {
    switch (stat) {
        case 0:
        case 1:
            return 1;
        case 3:
        case 4:
        case 9:
            return 2;
        case 5:
        case 7:
        case 11:
            return 3;
        case 6:
            return 4;
        case 10:
            return 5;
        // Attributes 2 and 8 belong to no type and land here, as does any unknown number.
        default:
            return -1;
    }
}

namespace {
int32_t TokenCount(int16_t n) {
    // Keeps loops over the token arrays inside their bounds. As a bad count reads as 0, the next
    // token added goes into slot 0.
    if (n < 0 || n > UserInfo::kMaxTokens) {
        Diag_Printf("profile: token count %d is outside 0-%d; counted as 0", n, UserInfo::kMaxTokens);
        return 0;
    }
    return n;
}
}  // namespace

// Returns the new token's index, or -1 for a bad kind or a full table. The index holds only until
// a removal, which moves later tokens down.
int UserInfo::AddNewToken(int kind, int asset) {
    if (kind < 0 || kind >= kNumTokenKinds) {
        Refuse("token kind", kind, 0, kNumTokenKinds - 1);
        return -1;
    }
    const int32_t n = TokenCount(mNumTokens);
    if (n >= kMaxTokens) return -1;
    // Kind and asset sit in parallel arrays, so both are written at the same index.
    mTokenKinds[n] = static_cast<int8_t>(kind);
    mTokenAssets[n] = static_cast<int16_t>(asset);
    mNumTokens = static_cast<int16_t>(n + 1);
    return n;
}

void UserInfo::RemoveAndDestroyTokensOnAsset(int asset) {
    int32_t n = TokenCount(mNumTokens);
    int32_t i = 0;
    while (i < n) {
        if (mTokenAssets[i] == asset) {
            // Both arrays shift together, and i stays put because the next token has moved into
            // this place. Removing 7 from assets 5, 7, 7, 9 deletes twice at index 1 and leaves 5,
            // 9.
            std::memmove(&mTokenAssets[i], &mTokenAssets[i + 1], sizeof(int16_t) * (n - i - 1));
            std::memmove(&mTokenKinds[i], &mTokenKinds[i + 1], static_cast<size_t>(n - i - 1));
            --n;
        } else {
            ++i;
        }
    }
    mNumTokens = static_cast<int16_t>(n);
}

void UserInfo::GetAssetTokenReport(int asset, int* counts) const {
    if (!counts) return;
    // The caller's array must have room for kNumTokenKinds numbers; all are zeroed, so an asset
    // without tokens reports zeros.
    for (int k = 0; k < kNumTokenKinds; ++k) counts[k] = 0;
    const int32_t n = TokenCount(mNumTokens);
    for (int32_t i = 0; i < n; ++i) {
        if (mTokenAssets[i] != asset) continue;
        const int kind = mTokenKinds[i];
        // The kind is used as an index into the caller's array, so a bad stored value must not
        // reach the increment.
        if (kind < 0 || kind >= kNumTokenKinds) {
            Diag_Printf("profile: token %d has kind %d outside 0-15; skipped", i, kind);
            continue;
        }
        ++counts[kind];
    }
}

void UserInfo::UpdateAssetBasedModLevels() {
    // Levels are summed over the equipped items, so they must start at 0. Run this again after
    // equipment or tokens change.
    std::memset(mGolferData.attrLevel, 0, sizeof mGolferData.attrLevel);
    for (int32_t category = 0; category < 54; ++category) {
        const long asset = FE_CrAPDBMgr() ? FE_CrAPDBMgr()->GetEquippedAsset(static_cast<short>(category)) : -1;
        if (asset < 0) continue;
        int counts[kNumTokenKinds];
        GetAssetTokenReport(asset, counts);
        for (int j = 0; j < kNumStats; ++j) {
            // Token kind j raises attribute j. The sum stops at 4: level 3 plus two more tokens
            // gives 4.
            int level = mGolferData.attrLevel[j] + counts[j];
            if (level > 4) level = 4;
            mGolferData.attrLevel[j] = static_cast<int8_t>(level);
        }
    }
}

// ---- unlocks -------------------------------------------------------------------------------------------

bool UserInfo::UnlockCourse(GM_CourseType_t course) {
    // Checked before the offset is added, since course -1 would otherwise become bit 60, which is
    // a golfer's.
    if (course < 0 || course >= kUnlockBits - static_cast<int>(kUnlockFirstCourseBit))
        return Refuse("course", course, 0, kUnlockBits - kUnlockFirstCourseBit - 1);
    return SetUnlockBit(static_cast<int>(kUnlockFirstCourseBit) + course, true);
}

bool UserInfo::IsGolferAvailable(Golfer_t golfer) const {
    if (golfer >= 61) return true;
    if (golfer < 0) return Refuse("golfer", golfer, 0, 60);
    // A multi-player quick play offers every roster golfer.
    if (gUICharacterSel.mQuickPlayAllGolfers != 0) return true;
    if (TestUnlockBit(golfer)) return true;
    // Passwords are looked up here as well as during a reset, so one entered later opens the
    // golfer without changing the profile's own bits.
    if (PasswordManager::mPasswordUnlockInfo.TestBit(golfer)) return true;
    const GolferData_t* roster = GolferStats::GetGolferStats(golfer);
    return roster && roster->availableFromStart;
}

// ---- awards and records --------------------------------------------------------------------------------

namespace {
// The bound comes from the array type, so it follows the table's size. The index is unsigned: a
// negative number passed in turns into a huge one and is refused.
template <typename T, size_t N>
T* Entry(T (&table)[N], unsigned long index, const char* what) {
    if (index >= N) {
        Diag_Printf("profile: %s %lu is outside 0-%zu; none", what, index, N - 1);
        return nullptr;
    }
    return &table[index];
}
}  // namespace

// Like the getters below, it returns a pointer into the live profile, so writes through it change
// the profile. Null means a missing block or a bad index, and callers must test for it.
VKAEventAwardInfo_t* UserInfo::GetVKAEventAwardInfo(unsigned long event) {
    UserInfoTourBlock* tour = mExtended ? mExtended->mTourBlock.get() : nullptr;
    return tour ? Entry(tour->mVKAEventAwards, event, "tour event award") : nullptr;
}
AwardInfo_t* UserInfo::GetVKAGolferOfTheMonthAwardInfo(unsigned long month) {
    UserInfoTourBlock* tour = mExtended ? mExtended->mTourBlock.get() : nullptr;
    return tour ? Entry(tour->mVKAGolferOfTheMonthAwards, month, "golfer-of-the-month award") : nullptr;
}
AwardInfo_t* UserInfo::GetVKAMajorAwardInfo(unsigned long major) {
    UserInfoTourBlock* tour = mExtended ? mExtended->mTourBlock.get() : nullptr;
    return tour ? Entry(tour->mVKAMajorAwards, major, "major award") : nullptr;
}
AwardInfo_t* UserInfo::GetVKACareerAwardInfo(unsigned int award) {
    UserInfoTourBlock* tour = mExtended ? mExtended->mTourBlock.get() : nullptr;
    return tour ? Entry(tour->mVKACareerAwards, award, "career award") : nullptr;
}
AwardInfo_t* UserInfo::GetRealTimeEventAwardInfo(unsigned long event) {
    UserInfoRealTimeAwards* rte = mExtended ? mExtended->mRealTimeEventAwards.get() : nullptr;
    return rte ? Entry(rte->mAwards, event, "real-time event award") : nullptr;
}
AwardInfo_t* UserInfo::GetTrophyBallAwardInfo(unsigned long ball) {
    return mExtended ? Entry(mExtended->mTrophyBallAwards, ball, "trophy ball") : nullptr;
}
TrophyBallReplay_t* UserInfo::GetTrophyBallReplay(unsigned long replay) {
    return mExtended ? Entry(mExtended->mTrophyBallReplays, replay, "trophy-ball replay") : nullptr;
}
CreatedCourseInfo_t* UserInfo::GetCreatedCourseInfo(unsigned long course) {
    // Created courses are part of the base object, so no extended data is needed.
    return Entry(mCreatedCourses, course, "created course");
}
SponsorshipInfo_t* UserInfo::GetSponsorshipInfo(unsigned long sponsor) {
    UserInfoSponsorships* sp = mExtended ? mExtended->mSponsorships.get() : nullptr;
    return sp ? Entry(sp->mSponsors, sponsor, "sponsorship") : nullptr;
}

int32_t UserInfo::GetKorvoTrophy(int event) const {
    if (event < 0 || event >= kNumKorvoTrophies) {
        Refuse("star-challenge event", event, 0, kNumKorvoTrophies - 1);
        return -1;
    }
    return mKorvoTrophies[event];
}

int32_t UserInfo::GetNumberKorvoChallengeBossTrophiesWon() const {
    int32_t n = 0;
    // Only the first cell of each row decides; a row counts once when that cell is not 0.
    for (const auto& cell : mBossTrophies) n += cell[0] != 0;
    return n;
}

int32_t UserInfo::GetSponsorshipLevel() const {
    const UserInfoSponsorships* sp = mExtended ? mExtended->mSponsorships.get() : nullptr;
    return sp ? sp->mSponsorshipLevel : 0;
}

void UserInfo::IncSponsorshipLevel(long amount) {
    if (UserInfoSponsorships* sp = mExtended ? mExtended->mSponsorships.get() : nullptr)
        sp->mSponsorshipLevel += static_cast<int32_t>(amount);
}

// Changes no existing profile. The values wait in class-wide state until the next reset, and the
// sponsorship part needs a full one.
void UserInfo::SetupRewardSponsorship(short sponsor) {
    mOldUserLoaded = 1;
    mRewardSponsorship.pending = 1;
    mRewardSponsorship.sponsor = sponsor;
}

// ---- statistics and history ----------------------------------------------------------------------------

void UserInfo::IncShotTypeTotal(unsigned long type, long amount) {
    if (int32_t* t = Entry(mShotTypeTotals, type, "shot type")) *t += static_cast<int32_t>(amount);
}

int32_t UserInfo::GetShotTypeTotal(unsigned long type) const {
    // A refused type returns 0, the same as a type with no shots.
    if (type >= 7) return Refuse("shot type", static_cast<long>(type), 0, 6);
    return mShotTypeTotals[type];
}

void UserInfo::SetPar5EagleStat(long table, long index, long value) {
    if (table != 0 && table != 1) return;
    if (index < 0 || index >= 65) {
        Refuse("par-5 eagle entry", index, 0, 64);
        return;
    }
    // Table 1 stores the number and table 0 only whether it is non-zero: a value of 5 is kept as 5
    // in the first case and as 1 in the second.
    if (table == 1)
        mPar5EagleCounts[index] = static_cast<int32_t>(value);
    else
        mPar5EagleFlags[index] = value != 0;
}

int32_t UserInfo::GetPar5EagleStat(long table, long index) const {
    if (table != 0 && table != 1) return -1;
    if (index < 0 || index >= 65) {
        Refuse("par-5 eagle entry", index, 0, 64);
        return -1;
    }
    return table == 1 ? mPar5EagleCounts[index] : mPar5EagleFlags[index];
}

void UserInfo::SetLast10HandicapDifferentials(unsigned long index, short value) {
    if (int16_t* d = Entry(mLast10HandicapDifferentials, index, "handicap differential")) *d = value;
}

int16_t UserInfo::GetLast10HandicapDifferentials(unsigned long index) const {
    // A bad index returns 0, which can also be a stored differential.
    if (index >= 10)
        return static_cast<int16_t>(Refuse("handicap differential", static_cast<long>(index), 0, 9));
    return mLast10HandicapDifferentials[index];
}

void UserInfo::SetCaddieTipGiven(CaddieTip tip, unsigned char given) {
    if (!mExtended) return;
    if (tip < 0 || tip > 63) {
        Refuse("caddie tip", tip, 0, 63);
        return;
    }
    // Tip 33 is bit 1 of the second word.
    const uint32_t mask = 1u << (tip % 32);
    if (given)
        mExtended->mCaddieTipsGiven[tip / 32] |= mask;
    else
        mExtended->mCaddieTipsGiven[tip / 32] &= ~mask;
}

bool UserInfo::IsCaddieTipGiven(CaddieTip tip) const {
    if (!mExtended) return false;
    if (tip < 0 || tip > 63) return Refuse("caddie tip", tip, 0, 63);
    return (mExtended->mCaddieTipsGiven[tip / 32] >> (tip % 32)) & 1;
}

// The flags are in the base object, so they work without extended data.
void UserInfo::SetUserFlag(UserFlag flag, unsigned char on) {
    if (flag < 0 || flag > 63) {
        Refuse("user flag", flag, 0, 63);
        return;
    }
    const uint32_t mask = 1u << (flag % 32);
    if (on)
        mUserFlags[flag / 32] |= mask;
    else
        mUserFlags[flag / 32] &= ~mask;
}

bool UserInfo::GetUserFlag(UserFlag flag) const {
    if (flag < 0 || flag > 63) return Refuse("user flag", flag, 0, 63);
    return (mUserFlags[flag / 32] >> (flag % 32)) & 1;
}

// ---- other ---------------------------------------------------------------------------------------------

bool UserInfo::OwnsMidRoundSave() const {
    const UserManager* mgr = USERMgr();
    const MIDROUND_SAVE_t* save = mgr ? mgr->GetMidRoundSave() : nullptr;
    // A save counts only while it is valid and its slot matches this profile's number.
    return save && save->IsValid() && static_cast<int32_t>(save->userSlot) == mUserNumber;
}

void UserInfo::MoveVantuFantasyDataToTempUserInfoOne() {
    UserManager* mgr = USERMgr();
    UserInfo* temp = mgr ? mgr->GetTempUserInfoSlot(0) : nullptr;
    // Temporary slot 0 is the "One" in the name. Both profiles need season data, or nothing is
    // copied.
    if (!temp || !temp->mSeasonInfo || !mSeasonInfo) return;
    temp->mSeasonInfo->CopyFromVantuFantasyData(*mSeasonInfo);
}

void UserInfo::StoreVantuFantasyDataFromTempUserInfoOne() {
    UserManager* mgr = USERMgr();
    UserInfo* temp = mgr ? mgr->GetTempUserInfoSlot(0) : nullptr;
    if (!temp || !temp->mSeasonInfo || !mSeasonInfo) return;
    // The counterpart of the method above: here the call is made on this profile's season data,
    // with the temporary one as the argument.
    mSeasonInfo->CopyToVantuFantasyData(*temp->mSeasonInfo);
}
