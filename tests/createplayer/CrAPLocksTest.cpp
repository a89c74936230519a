// Item locks with and without the unlock codes (and the profile writes the general code makes),
// ownership, purchase, the wardrobe, trying items on and the equipped entry of a category.
#include "career/VkaTourSim.h"
#include "shot/CustomSwingInfo.h"
#include "tests/createplayer/CrAPProfileFixture.h"
#include "tests/support/DiagCapture.h"

namespace {

// Each test collects records in a vector, loads them, and then changes the profile or the entered
// codes to see how the lock, ownership, purchase and wardrobe calls answer. A record's number is
// its position in the vector, so the order of the pushes fixes the numbers used later, and Load
// has to follow the last push. Lock checks take a record number, while the GM_ calls name an item
// by category, subcategory and entry. Some calls write to the profile while answering, so the
// order of the checks matters as well.
class CrAPLocksTest : public CrAPProfileTest {
protected:
    // One record per lock rule, in a category that is not equipment; record 0 is owned (level 0).
    long Rule(int32_t mode, int32_t value) {
        // Level 1 leaves the record unowned in a fresh profile, whereas level 0 makes it owned.
        assets.push_back(CrAPItem(("item" + std::to_string(assets.size())).c_str(), 1, "shirts", 1, 1, 0, mode, value));
        return long(assets.size() - 1);
    }
    void SetRanking(int32_t rank) {
        // Lock mode 20 compares this rank with its value, and a lower rank is better: with value
        // 5, rank 6 is locked while 5 and 1 are open.
        reinterpret_cast<VkaTourRankingInfo_t*>(profile->GetSeasonInfo()->GetTourRankingInfo())->lead = rank;
    }
    bool Locked(long index) { return FE_CrAP_IsItemLocked(int(index), *profile); }
    std::vector<crapw::Asset> assets;
};

// Asks about the records first with little earned, then asks again about many of them once their
// conditions are met, so a rule that ignored its profile record would fail one of the two rounds.
TEST_F(CrAPLocksTest, EachLockModeReadsItsRecord) {
    assets.push_back(CrAPItem("owned", 1, "shirts", 1, 0));
    // Mode 4 is free yet this record is not owned, which keeps lock and ownership apart. Its
    // number serves as the value of a mode 0 rule, which opens according to whether the named
    // record is owned.
    const long notOwned = Rule(4, 0);
    const long m0Owned = Rule(0, 0), m0NotOwned = Rule(0, int32_t(notOwned)), m0NoRecord = Rule(0, 3000);
    const long m4 = Rule(4, 0), m12 = Rule(12, 0), m13 = Rule(13, 0), m27 = Rule(27, 0), m41 = Rule(41, 0);
    const long m1 = Rule(1, 5), m35 = Rule(35, 1), m6 = Rule(6, 0);
    const long m7 = Rule(7, 3), m7Missing = Rule(7, 99), m8 = Rule(8, 2);
    const long m9 = Rule(9, 3), m20 = Rule(20, 5), m31 = Rule(31, 3), m40 = Rule(40, 0);
    const long m21 = Rule(21, 4), m23 = Rule(23, 1), m25 = Rule(25, 2), m29 = Rule(29, 10), m30 = Rule(30, 1);
    const long m10 = Rule(10, 7), m11 = Rule(11, 1), m19 = Rule(19, 2);
    Load(assets);
    ASSERT_TRUE(Owned(0));
    ASSERT_FALSE(Owned(notOwned));
    // Season, rank and tour card all start one step short: 2 where 3 is needed, 6 where 5 is
    // needed, and 1 where 2 is needed. Mode 31 asks for one less than its value, so value 3 means
    // level 2.
    profile->GetSeasonInfo()->SetSeason(2);
    SetRanking(6);
    profile->GetExtended()->mTourCardLevel = 1;
    DiagCapture diag;
    struct Case {
        long index;
        bool locked;
        const char* what;
    } cases[] = {{m0Owned, false, "mode 0, record owned"}, {m0NotOwned, true, "mode 0, record not owned"},
                 {m0NoRecord, true, "mode 0 naming no record"}, {m4, false, "free"}, {m12, true, "12"},
                 {m13, true, "13"}, {m27, true, "27"}, {m41, false, "hidden"}, {m1, false, "1"},
                 {m35, false, "35"}, {m6, true, "create-a-player code not entered"},
                 {m7, true, "award 3 not earned"}, {m7Missing, true, "award 99 does not exist"},
                 {m8, true, "no awards"}, {m9, true, "season 2 below 3"}, {m20, true, "rank 6 above 5"},
                 {m31, true, "tour card 1 below 2"}, {m40, true, "flag 3 clear"}, {m21, true, "ball 4"},
                 {m23, true, "ball 24"}, {m25, true, "major 2"}, {m29, true, "trophy 10"},
                 {m30, true, "no trophies"}, {m10, true, "sponsor 7"}, {m11, true, "no sponsorships"},
                 {m19, true, "course record not beaten"}, {-1, false, "no record"}, {5000, false, "no record"}};
    // A missing record that is asked about directly, such as -1 or 5000, counts as not locked. A
    // mode 0 rule whose value names a missing record is locked and reported.
    for (const Case& c : cases) EXPECT_EQ(Locked(c.index), c.locked) << c.what;
    EXPECT_TRUE(diag.contains("does not exist")) << "mode 0 naming no record is reported";

    // The records the rules read, now earned.
    profile->GetVKAEventAwardInfo(3)->bytes[0] = 1;
    // Award 3 alone satisfies mode 7. Mode 8 counts awards and its value is 2, so it needs this
    // second one.
    profile->GetVKAEventAwardInfo(9)->bytes[0] = 1;
    profile->GetSeasonInfo()->SetSeason(3);
    SetRanking(5);
    profile->GetExtended()->mTourCardLevel = 2;
    profile->SetUserFlag(USERFLAG_OLD_USER, 1);
    profile->GetTrophyBallAwardInfo(4)->bytes[0] = 1;
    profile->GetTrophyBallAwardInfo(24)->bytes[0] = 1;
    profile->GetVKAMajorAwardInfo(2)->bytes[0] = 1;
    // Sponsorship record 3 is given sponsor 7, which shows that mode 10 searches by sponsor and
    // not by position. The same held record satisfies mode 11, whose value is 1.
    SponsorshipInfo_t* s = profile->GetSponsorshipInfo(3);
    s->held = 1;
    s->sponsor = 7;
    PasswordManager::mCrAPPasswordBitArray = 1;
    for (long index : {m7, m8, m9, m20, m31, m40, m21, m23, m25, m10, m11, m6})
        EXPECT_FALSE(Locked(index)) << "record " << index;
    SetRanking(1);
    EXPECT_FALSE(Locked(m20)) << "rank 1 is within 5";
}

TEST_F(CrAPLocksTest, TheGeneralCodeWritesTheProfileBeforeReading) {
    const long m7 = Rule(7, 3), m7Missing = Rule(7, 99), m8 = Rule(8, 61), m9 = Rule(9, 10), m10 = Rule(10, 7);
    const long m11 = Rule(11, 25), m12 = Rule(12, 0), m22 = Rule(22, 23), m26 = Rule(26, 5), m29 = Rule(29, 1);
    const long m30 = Rule(30, 86), m31 = Rule(31, 7);
    Load(assets);
    profile->GetSeasonInfo()->SetSeason(1);
    // All 25 records start neither held nor assigned. Record 0 then gets sponsor 4, so that the
    // search for a free record has one to pass over.
    for (unsigned long i = 0; i < 25; ++i) *profile->GetSponsorshipInfo(i) = SponsorshipInfo_t{0, 0, 0};
    profile->GetSponsorshipInfo(0)->sponsor = 4;
    PasswordManager::mPasswordBitArray |= 1u << PASSWORD_TYPE_0;

    // Asking about the lock is what moves the season from 1 to the rule's value of 10, so the
    // season has to be read after this call.
    EXPECT_FALSE(Locked(m9));
    EXPECT_EQ(profile->GetSeasonInfo()->GetSeason(), 10) << "the query sets the season";
    EXPECT_FALSE(Locked(m10));
    EXPECT_EQ(profile->GetSponsorshipInfo(0)->sponsor, 4) << "a record of another sponsor is kept";
    EXPECT_EQ(profile->GetSponsorshipInfo(1)->sponsor, 7) << "the first free record takes the sponsor";
    // The one query about sponsor 7 marks all 25 records as held, including record 0, which keeps
    // its sponsor 4.
    for (unsigned long i = 0; i < 25; ++i) EXPECT_NE(profile->GetSponsorshipInfo(i)->held, 0) << i;
    EXPECT_FALSE(Locked(m7));
    EXPECT_NE(profile->GetVKAEventAwardInfo(3)->bytes[0], 0);
    DiagCapture diag;
    EXPECT_TRUE(Locked(m7Missing)) << "an award the profile lacks is neither earned nor written";
    EXPECT_TRUE(diag.contains("no event award 99"));
    for (long index : {m8, m11, m22, m26, m29, m30}) EXPECT_FALSE(Locked(index)) << "record " << index;
    EXPECT_FALSE(Locked(m31));
    // Mode 31 writes one less than its value, so value 7 gives level 6, matching the way the rule
    // reads the level.
    EXPECT_EQ(profile->GetExtended()->mTourCardLevel, 6);
    EXPECT_TRUE(Locked(m12)) << "mode 12 stays locked whatever is entered";
}

TEST_F(CrAPLocksTest, TheClubCodeUnlocksClubsOnly) {
    assets = {CrAPItem("driver", 12, "drivers", 45, 1, 0, 12), CrAPItem("wood", 12, "woods", 46, 1, 0, 12),
              CrAPItem("iron", 12, "irons", 47, 1, 0, 12), CrAPItem("wedge", 12, "wedges", 48, 1, 0, 12),
              CrAPItem("putter", 12, "putters", 49, 1, 0, 12), CrAPItem("bag", 12, "bags", 50, 1, 0, 12),
              CrAPItem("era driver", 26, "e1", 45, 1, 0, 12), CrAPItem("shirt", 1, "shirts", 1, 1, 0, 12)};
    Load(assets);
    for (long i = 0; i < 8; ++i) EXPECT_TRUE(Locked(i)) << i;
    PasswordManager::mPasswordBitArray |= 1u << PASSWORD_TYPE_CRAP_ITEMS;
    // All eight records have mode 12, which the general code does not open. The bag shares
    // category 12 with the clubs but stays locked, and the driver of category 26 opens, so
    // category 12 alone neither grants nor decides it.
    const bool want[8] = {false, false, false, false, false, true, false, true};
    for (long i = 0; i < 8; ++i) EXPECT_EQ(Locked(i), want[i]) << i;
}

TEST_F(CrAPLocksTest, AFreshProfilesItemBitsComeFromTheCatalogue) {
    assets = {CrAPItem("free", 1, "shirts", 1, 0, 0, 4), CrAPItem("shop", 1, "shirts", 1, 2, 1, 4),
              CrAPItem("locked", 1, "shirts", 1, 0, 0, 12), CrAPItem("female locked", 1, "shirts", 1, 1, 1, 13)};
    Load(assets);
    // A bit set beforehand shows that building the arrays also clears bits4.
    FE_CrAP_SetItemBit(info->bits4, 0, true);
    profile->InitCrAPItemBitArrays();
    EXPECT_TRUE(Owned(0));
    EXPECT_FALSE(Owned(1));
    EXPECT_TRUE(Owned(2)) << "owned follows the level alone";
    EXPECT_FALSE(FE_CrAP_TestItemBit(info->bits4, 0));
    // Record 3 is of the other gender and still gets its locked bit, so the build covers both
    // genders. That is why the catalogue's current gender has to be put back afterwards.
    const bool locked[4] = {false, false, true, true};
    for (long i = 0; i < 4; ++i) EXPECT_EQ(FE_CrAP_TestItemBit(info->lockedBits, i), locked[i]) << i;
    EXPECT_EQ(FE_CrAPDBMgr()->GetCurrentGender(), 0) << "the catalogue's gender is restored";
}

TEST_F(CrAPLocksTest, APurchaseChargesOnlyForAnItemAtAPrice) {
    crapw::Asset shirt = CrAPItem("shirt", 1, "shirts", 1, 1);
    shirt.mod1Attribute = 3;
    shirt.mod2Attribute = -1;
    // Mode 28 with value 0 points this record at the shirt, whose first modifier is 3.
    crapw::Asset linked = CrAPItem("linked", 1, "shirts", 1, 1, 0, 28, 0);
    crapw::Asset anim = CrAPItem("dance", 13, "celebrations", 30, 1);
    anim.swapNode[0] = "dance1";
    assets = {shirt, linked, anim};
    Load(assets);
    profile->GetExtended()->mMoney = 500;
    // The price comes from the caller and not from the record: 500 less 100 leaves 400.
    GM_vPurchaseCrAPItem(1, 1, 0, 100);
    EXPECT_EQ(profile->GetExtended()->mMoney, 400u);
    EXPECT_TRUE(Owned(0));
    EXPECT_TRUE(FE_CrAP_TestItemBit(info->wardrobeBits, 0));
    int counts[16];
    profile->GetAssetTokenReport(0, counts);
    EXPECT_EQ(counts[3], 1);
    // Buying an owned item again still costs the price, taking the money from 400 to 300, but adds
    // no token.
    GM_vPurchaseCrAPItem(1, 1, 0, 100);
    profile->GetAssetTokenReport(0, counts);
    EXPECT_EQ(counts[3], 1) << "an owned item brings no second token";
    EXPECT_EQ(profile->GetExtended()->mMoney, 300u);

    // Mode 28 takes the modifiers of the record its value names, for the bought record.
    GM_vPurchaseCrAPItem(1, 1, 1, 0);
    // The report is asked for record 1, because the token is filed under the record that was
    // bought even though its kind comes from record 0.
    profile->GetAssetTokenReport(1, counts);
    EXPECT_EQ(counts[3], 1);
    EXPECT_EQ(profile->GetExtended()->mMoney, 300u) << "price 0 charges nothing";

    // A bought animation is applied to the viewer's golfer, so one has to be shown before that
    // purchase. The preview id is cleared so that the 2 expected later must come from it.
    ShowBareViewerGolfer();
    gPreviewAssetID = -1;
    DiagCapture diag;
    // Entry 9 resolves to no record, and the next call has a negative price. Each leaves the money
    // at 300 and reports one line, but the second still delivers the animation.
    GM_vPurchaseCrAPItem(1, 1, 9, 100);
    GM_vPurchaseCrAPItem(13, 0, 0, -50);
    EXPECT_EQ(profile->GetExtended()->mMoney, 300u) << "nothing resolved, or a negative price, charges nothing";
    EXPECT_EQ(diag.lines().size(), 2u);
    EXPECT_EQ(gPreviewAssetID, 2) << "the bought animation is put on";
    char dance[] = "dance1";
    EXPECT_TRUE(FE_CrAP_IsCustomAnimationSelected(*info, CustomAnim_Category_e(0), dance));
    EXPECT_FALSE(FE_CrAP_TestItemBit(info->wardrobeBits, 2)) << "animations never go into the wardrobe";

    signed char out[5];
    // The shirt has one token of kind 3; the rest of the output is filled with -1.
    FE_CrAP_GetAssetEquippedTokensForCurrentUser(0, out, 5);
    EXPECT_EQ(std::vector<int>(out, out + 5), (std::vector<int>{3, -1, -1, -1, -1}));
    profile->AddNewToken(1, 0);
    profile->AddNewToken(3, 0);
    // The record now has tokens 3, 1 and 3 in order of arrival. The output {1, 3} shows that they
    // are listed by kind and that the list stops at the given length.
    FE_CrAP_GetAssetEquippedTokensForCurrentUser(0, out, 2);
    EXPECT_EQ(std::vector<int>(out, out + 2), (std::vector<int>{1, 3}));
}

TEST_F(CrAPLocksTest, TheWardrobeKeepsOwnedClothesAndWornItems) {
    assets = {CrAPItem("shirt", 1, "shirts", 1, 1), CrAPItem("hat", 0, "caps", 0, 0),
              CrAPItem("driver", 12, "drivers", 45, 0)};
    Load(assets);
    // The shirt is level 1 and so not owned, which makes the call leave the wardrobe as it is. The
    // hat and the driver are level 0, so the driver's refusal further down is due to its category.
    GM_vAddCrAPItemToWardrobe(1, 1, 0);
    EXPECT_FALSE(GM_vIsCrAPItemInWardrobe(1, 1, 0)) << "not owned";
    GM_vAddCrAPItemToWardrobe(0, 1, 0);
    GM_vAddCrAPItemToWardrobe(12, 1, 0);
    EXPECT_TRUE(GM_vIsCrAPItemInWardrobe(0, 1, 0));
    EXPECT_FALSE(GM_vIsCrAPItemInWardrobe(12, 1, 0)) << "equipment has no wardrobe";
    // The slot takes the hat's record number, 1. The same removal is refused while this is set and
    // works once the slot is back to -1.
    info->equipped[0] = 1;
    GM_vRemoveCrAPItemFromWardrobe(0, 1, 0);
    EXPECT_TRUE(GM_vIsCrAPItemInWardrobe(0, 1, 0)) << "a worn item stays";
    info->equipped[0] = -1;
    GM_vRemoveCrAPItemFromWardrobe(0, 1, 0);
    EXPECT_FALSE(GM_vIsCrAPItemInWardrobe(0, 1, 0));
    EXPECT_FALSE(GM_vIsCrAPItemInWardrobe(0, 1, 7)) << "nothing resolves";
}

TEST_F(CrAPLocksTest, TryingOnTakesOffOnlyRemovableWornItems) {
    assets = {CrAPItem("hair", 3, "hair", 3), CrAPItem("glove", 12, "gloves", 9), CrAPItem("dance", 13, "dances", 30),
              CrAPItem("shirt", 1, "shirts", 1, 0, 0, 2)};
    Load(assets);
    info->equipped[3] = 0;
    info->equipped[9] = 1;
    info->equipped[30] = 2;
    ShowBareViewerGolfer();
    // All calls run before the first check, so the later ones must also leave the slots alone.
    // Hair, glove and dance are already worn and the shirt is not. Entry 9 of the hair resolves to
    // nothing and must not disturb the hair in slot 3.
    GM_vCRAPTryOnItem(3, 0, 0);
    GM_vCRAPTryOnItem(12, 1, 0);
    GM_vCRAPTryOnItem(13, 0, 0);
    GM_vCRAPTryOnItem(1, 1, 0);
    GM_vCRAPTryOnItem(255, 0, 0);
    GM_vCRAPTryOnItem(17, 2, 3);
    GM_vCRAPTryOnItem(3, 0, 9);
    EXPECT_EQ(int32_t(info->equipped[3]), 0) << "the hair is put on";
    EXPECT_EQ(int32_t(info->equipped[1]), 3) << "the shirt is put on";
    EXPECT_EQ(int32_t(info->equipped[9]), -1) << "the glove is taken off";
    EXPECT_EQ(int32_t(info->equipped[30]), 2) << "an animation taken off keeps its slot";
    EXPECT_EQ(FE_gCharRenderMgr->appearanceChanged, 1) << "the logo is placed";
    EXPECT_TRUE(profile->GetUserFlag(USERFLAG_TRIED_ON_ITEM)) << "lock mode 2 marks the profile";
}

TEST_F(CrAPLocksTest, EquippedEntriesSlidersAndTheCreatedSwing) {
    assets = {CrAPItem("hair a", 3, "hair", 17), CrAPItem("hair b", 3, "hair", 17),
              CrAPItem("ball", 12, "balls", 52), CrAPItem("swing", 13, "swings", 53)};
    Load(assets);
    info->equipped[17] = 1;
    info->equipped[51] = 2;
    EXPECT_EQ(GM_vGetCRAPItem(3, 0), 1);
    // An empty slot and a worn first entry both give 0, so the result alone does not tell them
    // apart.
    EXPECT_EQ(GM_vGetCRAPItem(4, 0), 0) << "an empty slot";
    EXPECT_EQ(GM_vGetCRAPItem(12, 0), 0);
    EXPECT_EQ(GM_vGetCRAPItem(12, 9), 0);
    EXPECT_EQ(GM_vGetCRAPItem(12, 8), 0) << "the ball record's own entry";
    sFE_CrAP_SkinToneIndex = 6;
    // Category 255 has no equipped slot to read; the answer is the skin tone index.
    EXPECT_EQ(GM_vGetCRAPItem(255, 0), 6);

    DiagCapture diag;
    // Of the two numbers passed, 80 goes to slider 62, while index 50 keeps 50. An ordinary index
    // such as 12 below is stored under its own number.
    GM_vSetCRAPSlider(50, 80, true, true);
    EXPECT_EQ(info->sliders[62], 80) << "50 is stored as the height";
    EXPECT_EQ(info->sliders[50], 50);
    GM_vSetCRAPSlider(12, 33, false, false);
    EXPECT_EQ(info->sliders[12], 33);
    // 72 and -1 lie just outside either end of the range, and each one reports a single line.
    GM_vSetCRAPSlider(72, 1, false, false);
    GM_vSetCRAPSlider(-1, 1, false, false);
    EXPECT_EQ(diag.lines().size(), 2u) << "sliders outside 0-71 are refused";

    CrASInfo_tS* swing = profile->GetCrASInfo();
    // For the created swing, ownership and lock both follow this mode: 0 makes it unowned and
    // locked, 1 owned and open. Entry 0 of subcategory 2 is the one that counts as that swing;
    // entry 1 does not.
    swing->mode = 0;
    EXPECT_FALSE(GM_vIsCrAPItemOwned(13, 2, 0));
    EXPECT_TRUE(GM_vIsCrAPItemLocked(13, 2, 0));
    swing->mode = 1;
    EXPECT_TRUE(GM_vIsCrAPItemOwned(13, 2, 0));
    EXPECT_FALSE(GM_vIsCrAPItemLocked(13, 2, 0));
    EXPECT_TRUE(FE_Crap_ItemIsCreatedSwing(13, 2, 0));
    EXPECT_FALSE(FE_Crap_ItemIsCreatedSwing(13, 2, 1));
    EXPECT_FALSE(GM_vIsCrAPItemLocked(30, 0, 0));
    EXPECT_FALSE(GM_vIsCrAPItemOwned(3, 0, 5)) << "nothing resolves";
    // An item that resolves to no record is neither owned nor locked, so "not locked" must not be
    // taken to mean that it exists.
    EXPECT_FALSE(GM_vIsCrAPItemLocked(3, 0, 5));
}

}  // namespace
