// Codes typed into the front end's password entry, their effects, and the global unlock sets built at
// start-up from the roster's and the course table's defaults.
#pragma once

#include <cstdint>

#include "career/UnlockInfo.h"

enum PasswordType : int32_t {
    PASSWORD_TYPE_0 = 0,
    PASSWORD_TYPE_CRAP_ITEMS = 1,  // unlocks create-a-player items of category 12, subcategories 1-5
    PASSWORD_TYPE_4 = 4,
    PASSWORD_TYPE_5 = 5,
    PASSWORD_TYPE_6 = 6,
};

class PasswordManager {
public:
    static constexpr uint32_t kNumSponsors = 30;

    // Start-up defaults: no codes entered; golfers the roster opens by default; courses 0-33 but the
    // course table's locked ones; nothing in the last word.
    static void SetDefaults();
    // Upper-cases the code in place; true when it matches a stored code with an effect, which is then
    // applied. Null answers false.
    static bool TestPassword(char* code);
    // False below 0 and above 31.
    static bool IsPasswordEntered(PasswordType kind);
    // False for any index but 0.
    static bool IsCrAPPasswordEntered(long index);
    // False for sponsors 30 and above.
    static bool IsSponsorshipPasswordEntered(unsigned long sponsor);

    static UnlockInfo mPasswordUnlockInfo;
    static UnlockInfo mPasswordWorldTourUnlockInfo;
    static uint32_t mPasswordBitArray;
    static uint32_t mCrAPPasswordBitArray;
    static uint32_t mSponsorshipPasswordBitArray;
};

// The stored codes (game content), in the forms the entry compares: upper-case letters, and an underscore
// in two sponsor codes and in the create-a-player code.
namespace PasswordCodes {
constexpr int32_t kNumGeneral = 13;
extern const char* const kGeneral[kNumGeneral];  // general codes 1-13
extern const char* const kNoEffect;              // compared, but counts as no match
extern const char* const kSponsor[PasswordManager::kNumSponsors];
extern const char* const kCrAP;
}  // namespace PasswordCodes
