// The sample disc's catalogue: what the shop and the editor need of it is there, in each language.
#include <algorithm>
#include <iterator>
#include <set>

#include "createplayer/CrAPLocks.h"
#include "tests/crapdb/CrAPFixture.h"
#include "tools/writers/SampleDiscCrAP.h"

namespace {

class SampleCatalogue : public CrAPFixture {
protected:
    void LoadLanguage(int language) {
        std::vector<gcb::ClientChunk> chunks;
        std::string error;
        ASSERT_TRUE(sampledisc::CrAPCatalogue(std::string(KORVO_SOURCE_DIR) + "/data", language, &chunks, &error))
            << error;
        for (const gcb::ClientChunk& c : chunks) {
            char id[5];
            FourCCToString(c.id, id);
            Feed(id, c.data);
        }
    }
};

TEST_F(SampleCatalogue, EveryCategoryHasItemsForBothGendersAndTheListedLockModes) {
    LoadLanguage(0);
    const long n = FE_CrAP_GetNumEntriesInCrAPDB();
    std::set<int> locks;
    for (long i = 0; i < n; ++i) locks.insert(db().GetAsset(i)->lockMode);
    for (int mode : {0, 4, 6, 7, 9, 10, 12, 20, 28, 40, 41}) EXPECT_TRUE(locks.count(mode)) << "lock mode " << mode;
    // Two or more items per category for each gender (women's facial hair: the one "none" item).
    for (uint8_t g = 0; g <= 1; ++g)
        for (int c = 0; c < kFE_CrAP_NumCategories; ++c) {
            int items = 0;
            for (long i = 0; i < n; ++i) {
                const FE_CrAP_Asset_t* r = db().GetAsset(i);
                if (r->category == c && (r->gender == g || r->gender == 2)) ++items;
            }
            const bool facialHair = g == 1 && (c == 4 || c == 5 || c == 15);
            EXPECT_GE(items, facialHair ? 1 : 2) << "gender " << int(g) << " category " << c;
        }
    db().SetCurrentGender(0);
    // Equipment's subcategory index 7 is balls (each ordinary ball with its colours), 9 gloves; category 13's
    // subcategory index 2, entry 0 is the created swing.
    FE_CrAP_Asset_p ball(db().GetAsset(12, 7, 0));
    ASSERT_NE(ball.get(), nullptr);
    EXPECT_TRUE(ball.isBall());
    EXPECT_EQ(ball.getIconColorRGB(1, FE_CrAP_Asset_p::kRed), 255);
    const FE_CrAP_Asset_t* glove = db().GetAsset(12, 9, 0);
    ASSERT_NE(glove, nullptr);
    EXPECT_EQ(glove->wearSlot, 9);
    FE_CrAP_Asset_p swing(db().GetAsset(13, 2, 0));
    HashString cras;
    cras.Set("CRAS");
    EXPECT_TRUE(swing.getSwapNode(0).IsEquals(cras));
    EXPECT_EQ(swing.get()->wearSlot, 53);
}

// The catalogue's texts are the file's language's, in the Latin-1 of the game's fonts: the club
// subcategories from the string tables, the items' names from the catalogue's own table of texts.
TEST_F(SampleCatalogue, ClubSubcategoriesAndItemNamesAreInTheFilesLanguage) {
    struct Case {
        int language;
        const char* woods;
        const char* firstHair;
    } cases[] = {{0, "Woods", "Short Hair"},
                 {1, "Bois", "Cheveux courts"},
                 {2, "H\xF6lzer", "Kurze Haare"},
                 {3, "Maderas", "Pelo corto"}};
    for (const Case& k : cases) {
        LoadLanguage(k.language);
        const long id = db().GetSubCategoryIDForCategoryAndSubcategoryIndex(12, 2);
        ASSERT_GE(id, 0);
        const char* name = FE_CrAPDB::Symbol(static_cast<uint16_t>(id));
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(name, k.woods) << k.language;
        const FE_CrAP_Asset_t* hair = nullptr;
        for (long i = 0; i < FE_CrAP_GetNumEntriesInCrAPDB() && hair == nullptr; ++i)
            if (db().GetAsset(i)->wearSlot == 17) hair = db().GetAsset(i);
        ASSERT_NE(hair, nullptr);
        const char* hairName = FE_CrAPDB::Symbol(static_cast<uint16_t>(hair->name));
        ASSERT_NE(hairName, nullptr);
        EXPECT_STREQ(hairName, k.firstHair) << k.language;
    }
}

// Every appearance item the editor puts on is the one its list then shows as worn: the wear slot an item is
// stored in is the slot the game reads back for the item's category (hair, facial hair, skin, brows, eyes,
// colours, lashes, teeth), and no other category's item sits in it.
TEST_F(SampleCatalogue, AppearanceItemsAreWornInTheSlotsTheGameReadsForTheirCategory) {
    LoadLanguage(0);
    const short categories[] = {3, 4, 5, 6, 9, 10, 11, 14, 15, 16, 21, 22};
    std::set<int> appearanceSlots;
    for (short c : categories)
        for (uint8_t g = 0; g <= 1; ++g) {
            db().SetCurrentGender(g);
            int listed = 0;
            for (long e = 0; const FE_CrAP_Asset_t* r = db().GetAsset(c, 0, e); ++e, ++listed) {
                for (auto& slot : crap().equipped) slot = -1;
                FE_CrAP_EquipAssetFromCategoryAndSubCategoryIndexAndEntryNum(c, 0, e);
                appearanceSlots.insert(r->wearSlot);
                // Entry 0 reads as 0 whether worn or not; the slot itself says it is worn.
                EXPECT_NE(int32_t(crap().equipped[r->wearSlot]), -1) << "category " << c << " entry " << e;
                EXPECT_EQ(GM_vGetCRAPItem(c, 0), e) << "category " << c << " entry " << e << " slot " << int(r->wearSlot);
            }
            EXPECT_GE(listed, 1) << "category " << c << " gender " << int(g);
        }
    const long n = FE_CrAP_GetNumEntriesInCrAPDB();
    for (long i = 0; i < n; ++i) {
        const FE_CrAP_Asset_t* r = db().GetAsset(i);
        if (std::find(std::begin(categories), std::end(categories), r->category) != std::end(categories)) continue;
        EXPECT_EQ(appearanceSlots.count(r->wearSlot), 0u) << "record " << i << " of category " << int(r->category)
                                                          << " shares appearance slot " << int(r->wearSlot);
    }
}

}  // namespace
