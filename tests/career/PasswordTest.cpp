// Unlock bits, the start-up unlock sets and the typed codes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "career/PasswordManager.h"
#include "career/UnlockInfo.h"
#include "tests/gamecore/GameCoreFixture.h"

namespace {

TEST(UnlockInfo, BitsInsideTheSetAndNothingOutside) {
    UnlockInfo u;
    u.SetGolferStatus(5, UNLOCK_UNLOCKED);
    EXPECT_TRUE(u.IsGolferUnlocked(5));
    // Golfer n is bit n, so golfer 5 gives 1 << 5 = 0x20 in word 0. Comparing the whole word also
    // shows that no neighbouring bit was touched.
    EXPECT_EQ(u.m_bits[0], 1u << 5);
    u.SetGolferStatus(5, static_cast<UNLOCK_STATUS>(2));  // neither status: unchanged
    EXPECT_TRUE(u.IsGolferUnlocked(5));
    u.SetGolferStatus(5, UNLOCK_LOCKED);
    EXPECT_FALSE(u.IsGolferUnlocked(5));
    // Created players are always open, whatever the bits.
    EXPECT_TRUE(u.IsGolferUnlocked(61));
    EXPECT_TRUE(u.IsGolferUnlocked(62));
    // Course c is bit 61 + c: course 2 is word 1, bit 31.
    u.SetBit(63, true);
    EXPECT_TRUE(u.IsCourseUnlocked(2));
    // Golfers 61 and 62 would be bits 29 and 30 of this word. Both are clear here, so their open
    // answers above came without a stored bit.
    EXPECT_EQ(u.m_bits[1], 1u << 31);
    // Writes outside the 160 bits change nothing; tests outside answer locked.
    const UnlockInfo before = u;
    // The capture starts before the three refused writes, so the count of 3 below belongs to them
    // alone.
    DiagCapture diag;
    u.SetGolferStatus(160, UNLOCK_UNLOCKED);
    // Narrowed to a signed 32-bit index this value would be -1, so it tests the low end of the
    // range as well as the high end.
    u.SetGolferStatus(0xFFFFFFFFul, UNLOCK_UNLOCKED);
    u.SetBit(-1, true);
    EXPECT_EQ(std::memcmp(&before, &u, sizeof u), 0);
    EXPECT_EQ(diag.lines().size(), 3u);
    u.SetBit(59, true);  // golfer 59, which course -2 would reach
    EXPECT_FALSE(u.IsCourseUnlocked(-1));
    EXPECT_FALSE(u.IsCourseUnlocked(-2));
    // 61 + 99 = 160 is the first bit past the set. Course 98 below is 61 + 98 = 159, the last bit
    // inside it.
    EXPECT_FALSE(u.IsCourseUnlocked(99));
    u.SetBit(159, true);
    EXPECT_TRUE(u.IsCourseUnlocked(98));
}

// The roster flags and both unlock sets are static and outlive a test, so the fixture rebuilds
// them before each one and clears the roster flags afterwards.
class PasswordTest : public GameCoreTest {
protected:
    void SetUp() override {
        GameCoreTest::SetUp();
        for (int g = 0; g < 69; ++g) GolferStats::sRoster[g].availableFromStart = 0;
        GolferStats::sRoster[0].availableFromStart = 1;
        GolferStats::sRoster[7].availableFromStart = 1;
        // Both sets are emptied before SetDefaults, because it keeps golfer bits that are already
        // set in the global set and a bit from an earlier test would survive.
        PasswordManager::mPasswordUnlockInfo = UnlockInfo{};
        PasswordManager::mPasswordWorldTourUnlockInfo = UnlockInfo{};
        PasswordManager::SetDefaults();
    }
    void TearDown() override {
        for (int g = 0; g < 69; ++g) GolferStats::sRoster[g].availableFromStart = 0;
        GameCoreTest::TearDown();
    }
    // TestPassword upper-cases the text in place, so it gets a writable copy and the stored
    // constant stays as it is.
    bool Type(const std::string& code) {
        std::string typed = code;
        return PasswordManager::TestPassword(typed.data());
    }
    static UnlockInfo& global() { return PasswordManager::mPasswordUnlockInfo; }
    static UnlockInfo& tour() { return PasswordManager::mPasswordWorldTourUnlockInfo; }
};

TEST_F(PasswordTest, DefaultsOpenTheRosterDefaultsAndTheCoursesTheTableLeavesOpen) {
    LoadCourses({Course("AAAA", "a"), Course("BBBB", "b", 1), Course("CCCC", "c")},
                {InfoWithPars(kPlainPars), InfoWithPars(kPlainPars), InfoWithPars(kPlainPars)});
    ASSERT_GT(CourseTable::numLockedCourses(), 0);
    // The index of the locked course is asked from the table, so the test does not depend on how
    // the table numbers its courses.
    const int32_t locked = CourseTable::FE_LockedCourses(0);
    tour().SetGolferStatus(3, UNLOCK_UNLOCKED);
    global().SetGolferStatus(4, UNLOCK_UNLOCKED);  // a bit already set stays set
    // Word 4 holds bits 128 to 159, which are courses 67 to 98. Filling it shows that SetDefaults
    // clears course bits that it does not open.
    global().m_bits[4] = 0xFFFFFFFF;
    PasswordManager::SetDefaults();
    EXPECT_TRUE(global().IsGolferUnlocked(0));
    EXPECT_TRUE(global().IsGolferUnlocked(7));
    EXPECT_TRUE(global().IsGolferUnlocked(4));
    EXPECT_FALSE(global().IsGolferUnlocked(1));
    // The tour set starts afresh, unlike the global set, where golfer 4 stayed open.
    EXPECT_FALSE(tour().IsGolferUnlocked(3));
    EXPECT_FALSE(global().IsCourseUnlocked(locked));
    for (int c = 0; c < 34; ++c) {
        if (c != locked) {
            EXPECT_TRUE(global().IsCourseUnlocked(c)) << c;
        }
    }
    EXPECT_EQ(global().m_bits[4], 0u);
    EXPECT_FALSE(PasswordManager::IsPasswordEntered(PASSWORD_TYPE_CRAP_ITEMS));
}

TEST_F(PasswordTest, CodesMatchInAnyCaseWholeAndApplyTheirEffects) {
    using namespace PasswordCodes;
    // Lower case matches; the typed text is upper-cased in place.
    std::string lower = kGeneral[1];
    // The shift is applied to each character without a test, which works because this code
    // consists of the letters A to Z.
    for (char& ch : lower) ch = static_cast<char>(ch - 'A' + 'a');
    // TestPassword is called directly here, since the copy inside Type would hide the upper-cased
    // text that the next line compares.
    EXPECT_TRUE(PasswordManager::TestPassword(lower.data()));
    EXPECT_EQ(lower, kGeneral[1]);
    EXPECT_TRUE(global().IsGolferUnlocked(5));
    EXPECT_TRUE(tour().IsGolferUnlocked(5));
    // A trailing space, a prefix or nothing typed do not match.
    EXPECT_FALSE(Type(std::string(kGeneral[2]) + " "));
    // substr(1) drops the first letter, so the text typed here is the code's tail.
    EXPECT_FALSE(Type(std::string(kGeneral[2]).substr(1)));
    EXPECT_FALSE(global().IsGolferUnlocked(6));
    EXPECT_FALSE(PasswordManager::TestPassword(nullptr));
    // The code without effect counts as no match and changes nothing.
    const UnlockInfo before = global();
    EXPECT_FALSE(Type(kNoEffect));
    EXPECT_EQ(std::memcmp(&before, &global(), sizeof before), 0);
    // The golfer code typed earlier acts on the unlock sets and leaves this word alone, so it is
    // still 0.
    EXPECT_EQ(PasswordManager::mPasswordBitArray, 0u);

    const int golfers[7] = {5, 6, 9, 10, 19, 20, 23};
    // Codes are numbered from 1. For n = 2 the code is kGeneral[1] and the golfer golfers[0] = 5;
    // for n = 8 they are kGeneral[7] and golfers[6] = 23.
    for (int n = 2; n <= 8; ++n) {
        EXPECT_TRUE(Type(kGeneral[n - 1]));
        EXPECT_TRUE(tour().IsGolferUnlocked(static_cast<unsigned long>(golfers[n - 2])));
    }
    // Golfer 8 is in none of the codes typed so far. This has to be checked before the next code
    // opens the whole roster.
    EXPECT_FALSE(tour().IsGolferUnlocked(8));
    EXPECT_TRUE(Type(kGeneral[9]));  // every roster golfer, in both sets
    for (unsigned long g = 0; g < 61; ++g) EXPECT_TRUE(tour().IsGolferUnlocked(g)) << g;
    EXPECT_EQ(global().m_bits[4], 0u) << "golfer codes reach no course bits past 60";

    struct Kind {
        int code;
        PasswordType kind;
    };
    for (Kind k : {Kind{9, PASSWORD_TYPE_CRAP_ITEMS}, Kind{11, PASSWORD_TYPE_6}, Kind{12, PASSWORD_TYPE_4},
                   Kind{13, PASSWORD_TYPE_5}}) {
        EXPECT_FALSE(PasswordManager::IsPasswordEntered(k.kind));
        EXPECT_TRUE(Type(kGeneral[k.code - 1]));
        EXPECT_TRUE(PasswordManager::IsPasswordEntered(k.kind));
        // Typing it again repeats the effect and matches again.
        EXPECT_TRUE(Type(kGeneral[k.code - 1]));
    }
    EXPECT_FALSE(PasswordManager::IsPasswordEntered(PASSWORD_TYPE_0));
    // Kinds -1 and 32 lie on either side of bits 0 to 31. Shifting a 32-bit value by such a count
    // is undefined in C++, so they must be answered without a shift.
    EXPECT_FALSE(PasswordManager::IsPasswordEntered(static_cast<PasswordType>(-1)));
    EXPECT_FALSE(PasswordManager::IsPasswordEntered(static_cast<PasswordType>(32)));
}

TEST_F(PasswordTest, TheCourseCodeOpensTheLockedCourses) {
    LoadCourses({Course("AAAA", "a", 1)}, {InfoWithPars(kPlainPars)});
    // SetUp already ran SetDefaults, but before this course table was loaded, so it has to run
    // again to leave the locked course closed.
    PasswordManager::SetDefaults();
    const int32_t locked = CourseTable::FE_LockedCourses(0);
    EXPECT_FALSE(global().IsCourseUnlocked(locked));
    EXPECT_TRUE(Type(PasswordCodes::kGeneral[0]));
    EXPECT_TRUE(global().IsCourseUnlocked(locked));
    EXPECT_FALSE(global().IsCourseUnlocked(34));
}

TEST_F(PasswordTest, SponsorAndCreateAPlayerCodes) {
    using namespace PasswordCodes;
    for (unsigned long s = 0; s < PasswordManager::kNumSponsors; ++s) {
        EXPECT_FALSE(PasswordManager::IsSponsorshipPasswordEntered(s));
        EXPECT_TRUE(Type(kSponsor[s])) << kSponsor[s];
        EXPECT_TRUE(PasswordManager::IsSponsorshipPasswordEntered(s));
    }
    EXPECT_EQ(PasswordManager::mSponsorshipPasswordBitArray, 0x3FFFFFFFu);
    // With all bits set, a false answer for 30 and 31 must come from the range check and not from
    // a clear bit.
    PasswordManager::mSponsorshipPasswordBitArray = 0xFFFFFFFFu;
    EXPECT_FALSE(PasswordManager::IsSponsorshipPasswordEntered(30));
    EXPECT_FALSE(PasswordManager::IsSponsorshipPasswordEntered(31));

    EXPECT_FALSE(PasswordManager::IsCrAPPasswordEntered(0));
    std::string crap = kCrAP;
    // This code contains an underscore, so just the letters are moved to lower case.
    for (char& ch : crap)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    EXPECT_TRUE(Type(crap));
    EXPECT_TRUE(PasswordManager::IsCrAPPasswordEntered(0));
    PasswordManager::mCrAPPasswordBitArray = 0xFFFFFFFFu;
    EXPECT_FALSE(PasswordManager::IsCrAPPasswordEntered(1));
    EXPECT_FALSE(PasswordManager::IsCrAPPasswordEntered(-1));
    EXPECT_FALSE(PasswordManager::IsCrAPPasswordEntered(32));
}

TEST(PasswordCodes, TheStoredCodesHaveTheirFormsAndAreDistinct) {
    using namespace PasswordCodes;
    auto letters = [](const std::string& s, bool underscore) {
        for (char ch : s)
            if (!(ch >= 'A' && ch <= 'Z') && !(underscore && ch == '_')) return false;
        return true;
    };
    std::vector<std::string> all;
    for (const char* c : kGeneral) {
        EXPECT_TRUE(letters(c, false) && std::strlen(c) >= 4 && std::strlen(c) <= 11) << c;
        all.push_back(c);
    }
    EXPECT_TRUE(letters(kNoEffect, false) && std::strlen(kNoEffect) == 12);
    all.push_back(kNoEffect);
    int underscores = 0;
    for (const char* c : kSponsor) {
        EXPECT_TRUE(letters(c, true) && std::strlen(c) >= 3 && std::strlen(c) <= 12) << c;
        underscores += std::strchr(c, '_') != nullptr;
        all.push_back(c);
    }
    EXPECT_EQ(underscores, 2);
    EXPECT_TRUE(letters(kCrAP, true) && std::strlen(kCrAP) == 7 && std::strchr(kCrAP, '_'));
    all.push_back(kCrAP);
    // The list holds std::string, so contents are compared and not addresses. Starting j at i + 1
    // compares each pair once.
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j) EXPECT_NE(all[i], all[j]);
}

}  // namespace
