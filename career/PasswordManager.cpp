/*
 * Turns a typed code into unlocks: the code is upper-cased and compared with the stored tables in
 * a fixed order, and the first match either opens entries in the global unlock sets or raises a
 * bit in one of three bit arrays. The query methods read only those arrays, so the codes that open
 * golfers or courses cannot be asked about afterwards. All of this state is static and shared.
 * SetDefaults empties the arrays, so it belongs before any code is tested; a later call forgets
 * the codes entered so far.
 */
#include "career/PasswordManager.h"

#include <cstring>

#include "game/CourseTable.h"
#include "game/GolferStats.h"
#include "platform/base/Diag.h"

UnlockInfo PasswordManager::mPasswordUnlockInfo;
UnlockInfo PasswordManager::mPasswordWorldTourUnlockInfo;
uint32_t PasswordManager::mPasswordBitArray = 0;
uint32_t PasswordManager::mCrAPPasswordBitArray = 0;
uint32_t PasswordManager::mSponsorshipPasswordBitArray = 0;

namespace PasswordCodes {
// Position gives a code its meaning: entry n - 1 is general code n, and ApplyGeneral sees only n.
// Reordering the words would change what they unlock.
const char* const kGeneral[kNumGeneral] = {
    "ALLCOURSES",   // 1: courses 0-33
    "PINEHAWK",     // 2: golfer 5
    "SANDVIPER",    // 3: golfer 6
    "IRONWOLF",     // 4: golfer 9
    "MOSSRIVER",    // 5: golfer 10
    "FLATSTICK",    // 6: golfer 19
    "BIRDIEJAY",    // 7: golfer 20
    "LONGDRIVE",    // 8: golfer 23
    "STITCHWORK",   // 9: password kind 1 (create-a-player items)
    "FULLROSTER",   // 10: golfers 0-60
    "GREENKEEPER",  // 11: password kind 6
    "DIVOTS",       // 12: password kind 4
    "BACKSPIN",     // 13: password kind 5
};
const char* const kNoEffect = "QUIETFAIRWAY";
// The index is both the sponsor number and its bit, so CLUBHOUSE at index 2 sets the value 4.
// Thirty entries fit the 32-bit array.
const char* const kSponsor[PasswordManager::kNumSponsors] = {
    "ACE",          "BOGEYBREW", "CLUBHOUSE", "DIMPLEWORKS", "EAGLEAIR",   "FAIRWAYFOOD",
    "GRIPTONE",     "HAZARDINS", "IRONBANK",  "JIGGERJUICE", "KESTRELCAR", "LINKSWEAR",
    "MULLIGANMALT", "NORTHTEE",  "OVERLAPCO", "PARPOWER",    "QUAILWATCH", "ROUGHRIDER",
    "SHANKSHOES",   "TEEBOX_TV", "UPHILLGYM", "VARDONVAN",   "WEDGEWORX",  "XTRAYARDS",
    "YIPSFREE",     "ZONEHELIX", "ALBATROSS", "BUNKER_BANK", "CADDIECAB",  "DOGLEGDOGS",
};
const char* const kCrAP = "MAKE_ME";
}  // namespace PasswordCodes

namespace {

constexpr int32_t kNumCourseBits = 34;
constexpr int32_t kNumRosterGolfers = 61;
constexpr int32_t kGeneralGolfers[7] = {5, 6, 9, 10, 19, 20, 23};

// Changes only a to z, in place, so digits and underscores stay as they are. The text must be
// writable and terminated.
void UpperCase(char* s) {
    for (; *s; ++s)
        if (*s >= 'a' && *s <= 'z') *s = static_cast<char>(*s - 'a' + 'A');
}

// The stored code, upper-cased the same way, against the typed one.
bool Matches(const char* typed, const char* stored) {
    // Room for 15 characters and a terminator. A longer stored code would be cut here, and typing
    // it in full would then fail; the longest now has 12.
    char copy[16];
    std::strncpy(copy, stored, sizeof copy - 1);
    // strncpy writes no terminator when the text fills its limit.
    copy[sizeof copy - 1] = 0;
    UpperCase(copy);
    return std::strcmp(typed, copy) == 0;
}

void UnlockGolferBoth(int32_t golfer) {
    PasswordManager::mPasswordUnlockInfo.SetGolferStatus(static_cast<unsigned long>(golfer), UNLOCK_UNLOCKED);
    PasswordManager::mPasswordWorldTourUnlockInfo.SetGolferStatus(static_cast<unsigned long>(golfer),
                                                                  UNLOCK_UNLOCKED);
}

// The effect of general code n (1-13).
void ApplyGeneral(int32_t n) {
    if (n == 1) {
        // Course bits go into this set only; no code opens a course in the world tour set.
        for (int32_t c = 0; c < kNumCourseBits; ++c)
            PasswordManager::mPasswordUnlockInfo.SetBit(kUnlockFirstCourseBit + c, true);
    } else if (n >= 2 && n <= 8) {
        // Codes 2 to 8 become indices 0 to 6: MOSSRIVER is code 5, so index 3, golfer 10.
        UnlockGolferBoth(kGeneralGolfers[n - 2]);
    } else if (n == 9) {
        PasswordManager::mPasswordBitArray |= 1u << PASSWORD_TYPE_CRAP_ITEMS;
    } else if (n == 10) {
        for (int32_t g = 0; g < kNumRosterGolfers; ++g) UnlockGolferBoth(g);
    } else if (n == 11) {
        PasswordManager::mPasswordBitArray |= 1u << PASSWORD_TYPE_6;
    } else if (n == 12) {
        PasswordManager::mPasswordBitArray |= 1u << PASSWORD_TYPE_4;
    } else if (n == 13) {
        PasswordManager::mPasswordBitArray |= 1u << PASSWORD_TYPE_5;
    }
}

}  // namespace

void PasswordManager::SetDefaults() {
    mPasswordBitArray = 0;
    mCrAPPasswordBitArray = 0;
    mSponsorshipPasswordBitArray = 0;
    for (int32_t g = 0; g < kNumRosterGolfers; ++g) {
        const GolferData_t* record = GolferStats::GetGolferStats(g);
        if (record && record->availableFromStart)
            mPasswordUnlockInfo.SetGolferStatus(static_cast<unsigned long>(g), UNLOCK_UNLOCKED);
        // Outside the condition above, so even a golfer available from the start is locked in the
        // world tour set until a code opens him.
        mPasswordWorldTourUnlockInfo.SetGolferStatus(static_cast<unsigned long>(g), UNLOCK_LOCKED);
    }
    // Every course is opened first and the locked ones are closed after; the other order would
    // open them again.
    for (int32_t c = 0; c < kNumCourseBits; ++c) mPasswordUnlockInfo.SetBit(kUnlockFirstCourseBit + c, true);
    for (int32_t i = 0; i < CourseTable::numLockedCourses(); ++i)
        mPasswordUnlockInfo.SetBit(
            static_cast<int64_t>(kUnlockFirstCourseBit) + CourseTable::FE_LockedCourses(i), false);
    // Comes last, so that word ends up empty whatever the writes above put there.
    mPasswordUnlockInfo.m_bits[4] = 0;
}

bool PasswordManager::TestPassword(char* code) {
    if (!code) {
        Diag_Printf("career: no code typed; no match");
        return false;
    }
    UpperCase(code);
    using namespace PasswordCodes;
    // The first match ends the search. No word occurs twice in the tables today; if one did, this
    // order would decide which effect it has.
    for (int32_t n = 1; n <= 10; ++n)
        if (Matches(code, kGeneral[n - 1])) {
            ApplyGeneral(n);
            return true;
        }
    // The caller gets the same answer as for an unknown code.
    if (Matches(code, kNoEffect)) return false;
    for (uint32_t s = 0; s < kNumSponsors; ++s)
        if (Matches(code, kSponsor[s])) {
            // Earlier sponsors stay entered, and repeating a code answers true again without
            // changing anything.
            mSponsorshipPasswordBitArray |= 1u << s;
            return true;
        }
    if (Matches(code, kGeneral[10])) {
        ApplyGeneral(11);
        return true;
    }
    if (Matches(code, kCrAP)) {
        mCrAPPasswordBitArray |= 1u;
        return true;
    }
    for (int32_t n = 12; n <= 13; ++n)
        if (Matches(code, kGeneral[n - 1])) {
            ApplyGeneral(n);
            return true;
        }
    return false;
}

bool PasswordManager::IsPasswordEntered(PasswordType kind) {
    // Shifting a 32-bit value by a negative count, or by 32 or more, is undefined, so such kinds
    // must stop here.
    if (kind < 0 || kind > 31) {
        Diag_Printf("career: password kind %d does not exist; not entered", static_cast<int>(kind));
        return false;
    }
    return (mPasswordBitArray >> kind) & 1;
}

bool PasswordManager::IsCrAPPasswordEntered(long index) {
    if (index < 0 || index >= 1) return false;
    return mCrAPPasswordBitArray & 1;
}

bool PasswordManager::IsSponsorshipPasswordEntered(unsigned long sponsor) {
    if (sponsor >= kNumSponsors) return false;
    return (mSponsorshipPasswordBitArray >> sponsor) & 1;
}
