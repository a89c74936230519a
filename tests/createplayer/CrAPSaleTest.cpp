// The daily sale: the date's seed, the category drawn per gender and kind, up to five distinct items of
// it that are for sale (level above 0, unlocked), and the on-sale test.
#include <set>

#include "core/GLOBALS.h"
#include "core/RTClock.h"
#include "tests/createplayer/CrAPProfileFixture.h"
#include "tests/support/DiagCapture.h"

namespace {

// Runs the daily sale for fixed dates and reads the result from the front-end manager's block,
// indexed by gender, then kind, then slot. A date becomes a seed, the seed picks a category of the
// kind, and up to five of its items fill the slots, which the on-sale test later looks up. The
// block is a global that SetUp does not clear, so each test runs an update before it reads the
// sale.
class CrAPSaleTest : public CrAPProfileTest {
protected:
    // This refers to the live block, which the next update rewrites, so a test that compares two
    // sales must copy the first.
    const FE_CrAP_SaleInfo_t& Sale() { return FE_manager->sale; }
    int32_t Filled(int gender, int kind) {
        int32_t n = 0;
        // A subcategory index of -1 marks an empty slot.
        for (int j = 0; j < 5; ++j) n += Sale().subIndex[gender][kind][j] != -1;
        return n;
    }
};

TEST(CrAPSaleSeed, TheDateMakesTheSeed) {
    // The seed is year + month * 10000 + day * 1000000, here 15122026.
    EXPECT_EQ(FE_CrAP_SaleSeed(2026, 12, 15), 2026 + 120000 + 15000000);
    EXPECT_NE(FE_CrAP_SaleSeed(2026, 12, 16), FE_CrAP_SaleSeed(2026, 12, 15));
    EXPECT_EQ(FE_CrAP_SaleSeed(0, 0, 0), 3081979) << "seed 0 is replaced";
    // Kinds are negative codes that map to array indexes: -2 gives 0, -3 gives 1 and -4 gives 2.
    // Anything else must give -1 so that it is never used as an index.
    EXPECT_EQ(FE_CrAP_SaleKindIndex(-2), 0);
    EXPECT_EQ(FE_CrAP_SaleKindIndex(-4), 2);
    EXPECT_EQ(FE_CrAP_SaleKindIndex(-1), -1);
    // Read by position: categories 0, 1, 2 and 7 are kind 0, categories 8, 19 and 20 are kind 1,
    // category 12 is kind 2, and the rest are never on sale.
    const int32_t kinds[30] = {0, 0, 0, -1, -1, -1, -1, 0, 1, -1, -1, -1, 2, -1, -1,
                               -1, -1, -1, -1, 1, 1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    for (int c = 0; c < 30; ++c) EXPECT_EQ(FE_CrAP_SaleKindIndexOfCategory(c), kinds[c]) << c;
}

TEST_F(CrAPSaleTest, ADayKeepsItsSaleOfDistinctQualifyingItems) {
    std::vector<crapw::Asset> a;
    // Equipment: eight for sale to gender 0 (two of them for both genders), one free, one locked, one
    // female-only.
    for (int i = 0; i < 8; ++i)
        a.push_back(CrAPItem(("club" + std::to_string(i)).c_str(), 12, i < 4 ? "drivers" : "irons", 45, 1 + i % 3,
                             i < 6 ? 0 : 2));
    // The three unsuitable records go in last, at indexes 8 to 10, behind the eight clubs at 0 to
    // 7. The `index < 8` check below relies on this order.
    a.push_back(CrAPItem("free", 12, "drivers", 45, 0));
    a.push_back(CrAPItem("locked", 12, "drivers", 45, 2, 0, 12));
    a.push_back(CrAPItem("hers", 12, "drivers", 45, 2, 1));
    Load(a);
    FE_CrAP_UpdateSaleInfoForDate(-4, 0, 2026, 12, 15);
    const FE_CrAP_SaleInfo_t first = Sale();
    EXPECT_EQ(first.seed, FE_CrAP_SaleSeed(2026, 12, 15));
    // Category 12 is the only one of kind -4, so this draw has one possible outcome and the test
    // can count on it.
    EXPECT_EQ(first.category[0][2], 12);
    EXPECT_EQ(Filled(0, 2), 5);
    // Entry numbers start again in each subcategory, so an item is identified by the pair. Drivers
    // and irons can both have an entry 0.
    std::set<std::pair<int, int>> pairs;
    for (int j = 0; j < 5; ++j) pairs.insert({first.subIndex[0][2][j], first.entry[0][2][j]});
    EXPECT_EQ(pairs.size(), 5u) << "no item twice";
    // Exactly the five are on sale; the free, locked and female items never are.
    int32_t onSale = 0;
    // Asks about every entry of both subcategories, including the unsuitable drivers. A total of
    // exactly five means nothing outside the slots is reported.
    for (long sub : {1L, 2L})
        for (long e = 0; e < 8; ++e) onSale += GM_vIsCrAPItemOnSale(12, sub, e);
    EXPECT_EQ(onSale, 5);
    for (int j = 0; j < 5; ++j) {
        const long index = FE_CrAPDBMgr()->GetAssetIndex(12, first.subIndex[0][2][j], first.entry[0][2][j], false);
        EXPECT_GE(index, 0);
        EXPECT_LT(index, 8) << "only qualifying records";
    }
    EXPECT_EQ(FE_CrAPDBMgr()->GetCurrentGender(), 0);

    // The same date again gives the same sale; the next day its own seed.
    FE_CrAP_UpdateSaleInfoForDate(-4, 0, 2026, 12, 15);
    EXPECT_EQ(std::memcmp(&first, &Sale(), sizeof first), 0);
    FE_CrAP_UpdateSaleInfoForDate(-4, 0, 2026, 12, 16);
    EXPECT_NE(Sale().seed, first.seed);
    // Left on the date's seed, the shared stream would hand later users the same numbers after
    // every update that day.
    EXPECT_NE(gg.shotSeed, first.seed) << "stream 0 is reseeded afresh afterwards";
}

TEST_F(CrAPSaleTest, FewCandidatesFillOnlyThatManySlots) {
    Load({CrAPItem("shades", 8, "glasses", 30, 1), CrAPItem("watch", 19, "watches", 31, 1, 2),
          CrAPItem("pin", 20, "pins", 32, 1), CrAPItem("free shades", 8, "glasses", 30, 0)});
    FE_CrAP_UpdateSaleInfoForDate(-3, 1, 2026, 3, 4);
    const int16_t category = Sale().category[1][1];
    // Any of the three categories may be drawn for this date, so the later expectations depend on
    // which one it was. The watch is the only item open to gender 1, giving one filled slot for
    // category 19 and none for the others.
    ASSERT_TRUE(category == 8 || category == 19 || category == 20);
    EXPECT_EQ(Filled(1, 1), category == 19 ? 1 : 0) << "only the watch is for both genders";
    EXPECT_EQ(FE_CrAPDBMgr()->GetCurrentGender(), 1) << "the requested gender stays current";
    // Unset slots match nothing, not entry 0.
    FE_CrAPDBMgr()->SetCurrentGender(1);
    EXPECT_EQ(GM_vIsCrAPItemOnSale(8, 1, 0), false);
    EXPECT_EQ(GM_vIsCrAPItemOnSale(19, 1, 0), category == 19);
    EXPECT_FALSE(GM_vIsCrAPItemOnSale(3, 0, 0)) << "hair is never on sale";
}

TEST_F(CrAPSaleTest, NoSaleWithoutTheManagersBlockOrForAnotherKind) {
    Load({CrAPItem("shirt", 1, "shirts", 1, 1)});
    FE_CrAP_UpdateSaleInfoForDate(-2, 0, 2026, 1, 1);
    const FE_CrAP_SaleInfo_t before = Sale();
    // Both rejected calls use a later date than the valid one, so even a stray write of the seed
    // would show in the comparison.
    FE_CrAP_UpdateSaleInfoForDate(-5, 0, 2026, 1, 2);
    FE_CrAP_UpdateSaleInfoForDate(-2, 3, 2026, 1, 2);
    EXPECT_EQ(std::memcmp(&before, &Sale(), sizeof before), 0);
    // With no block, the update must report and return, and the on-sale test must answer false.
    // The pointer is restored before Sale() is used again, because Sale() reads through it.
    FE_manager = nullptr;
    DiagCapture diag;
    FE_CrAP_UpdateSaleInfoForDate(-2, 0, 2026, 1, 2);
    EXPECT_TRUE(diag.contains("no front-end manager block"));
    EXPECT_FALSE(GM_vIsCrAPItemOnSale(1, 1, 0));
    FE_manager = &gTestFEManager;
    EXPECT_EQ(std::memcmp(&before, &Sale(), sizeof before), 0);
    // The console's clock gives today's seed.
    FE_CrAP_UpdateSaleInfo(-2, 0);
    long month = 0, day = 0, year = 0;
    // The clock fills month, day, year, while the seed function takes year, month, day.
    RTClock_GetCurrentTime(&month, &day, &year, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(Sale().seed, FE_CrAP_SaleSeed(year, month, day));
}

}  // namespace
