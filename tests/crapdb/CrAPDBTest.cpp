// The asset database: records read in place, the entry walk with its groups, subcategories, the search
// filter, names, era mapping, ball colours and the refusals of bad catalogue data.
#include <cstring>

#include "core/GLOBALS.h"
#include "core/UStream.h"
#include "createplayer/CrAPApply.h"
#include "createplayer/FECrAPLoader.h"
#include "tests/support/ArenaWatch.h"
#include "tests/crapdb/CrAPFixture.h"
#include "tests/support/DiagCapture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One record straight from the layout table: every field a distinct value.
Bytes HandMadeRecord() {
    // Fields wider than a byte are stored high byte first: 0x01, 0x2C is 300, and 0xFD, 0x66 is
    // 64,870, which as a signed 16-bit value is 64,870 - 65,536 = -666. Bytes left at 0 count too:
    // an unset swap reference points at symbol 0, the empty text.
    Bytes r(108, 0);
    r[0] = 0x00, r[1] = 0x00;        // asset id 0
    r[2] = 0x00, r[3] = 0x01;        // name: symbol 1 (byte 2)
    r[4] = 10;                       // wear slot
    r[5] = 12;                       // category
    r[6] = 0x00, r[7] = 0x04;        // subcategory id 4
    r[8] = 0xFF;                     // level -1
    r[9] = 3;                        // sponsor
    r[10] = 0x01, r[11] = 0x2C;      // retail 300
    r[12] = 0xFD, r[13] = 0x66;      // sale -666
    // Two modifiers, each an attribute byte followed by a signed amount: attribute 6 by -2 (0xFE),
    // then attribute 9 by 2.
    r[14] = 6, r[15] = 0xFE, r[16] = 9, r[17] = 2;
    r[18] = 2;                       // both genders
    r[19] = 7;                       // lock mode
    r[20] = 0xFF, r[21] = 0xFE;      // lock value -2
    r[22] = 0xFF, r[23] = 0xFF;      // no colour
    // Symbol references count in units of two bytes, so reference 4 is byte 8 of the blob and
    // reference 7 is byte 14.
    r[28] = 0x00, r[29] = 0x04;      // swap part 0: symbol 4
    r[38] = 0x00, r[39] = 0x07;      // swap node 0: symbol 7
    r[92] = 0x12, r[93] = 0x34, r[94] = 0x56, r[95] = 0x78;
    r[102] = 0xFF, r[103] = 0xFF;    // no animation choice
    r[104] = 0x00, r[105] = 0x00, r[106] = 0x08, r[107] = 0x65;  // group 2,149
    return r;
}
// Symbols: 0 "", 1 "Cap|X" (byte 2), 4 "Glove" (byte 8), 7 "Right" (byte 14).
Bytes HandMadeSymbols() {
    // The zero fill supplies the terminators: "Cap|X" takes bytes 2-6 and byte 7 ends it, "Glove"
    // ends at byte 13 and "Right" at byte 19, the last byte of the blob.
    Bytes s(20, 0);
    std::memcpy(&s[2], "Cap|X", 5);
    std::memcpy(&s[8], "Glove", 5);
    std::memcpy(&s[14], "Right", 5);
    return s;
}

}  // namespace

class RecordLayout : public CrAPFixture {};

TEST_F(RecordLayout, AHandMadeRecordReadsEveryFieldWhereTheLayoutPutsIt) {
    Bytes records = HandMadeRecord();
    Bytes second = HandMadeRecord();
    second[19] = 41;  // hidden
    records.insert(records.end(), second.begin(), second.end());
    // The chunk is now 2 * 108 + 50 = 266 bytes. The record count is the whole-number quotient, 2,
    // so the 50 trailing bytes must not show up as a third record.
    records.insert(records.end(), 50, 0xAB);  // a remainder that is not a record
    Feed("CR_S", HandMadeSymbols());
    Feed("CR_A", records);
    ASSERT_EQ(FE_CrAP_GetNumEntriesInCrAPDB(), 2);
    const FE_CrAP_Asset_t* a = db().GetAsset(0L);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->wearSlot, 10);
    EXPECT_EQ(a->category, 12);
    EXPECT_EQ(a->subCategory, 4);
    EXPECT_EQ(db().GetPartLevelFromAssetIndex(0), -1);
    EXPECT_EQ(db().GetSponsorFromAssetID(0), 3);
    EXPECT_EQ(a->retailPrice, 300);
    EXPECT_EQ(a->salePrice, -666);
    EXPECT_EQ(a->mod1Amount, -2);
    EXPECT_EQ(a->lockValue, -2);
    EXPECT_EQ(db().GetAssetGender(0), 2);
    EXPECT_EQ(a->groupId, 2149);
    // Bytes 92-95 are read as one 32-bit value, high byte first, whatever the byte order of the
    // machine running the test.
    EXPECT_EQ(FE_CrAP_Asset_p(const_cast<FE_CrAP_Asset_t*>(a)).getItemSpecificData(), 0x12345678u);
    FE_CrAP_Asset_p handle(const_cast<FE_CrAP_Asset_t*>(a));
    HashString want;
    // The blob holds "Glove" and "Right"; asking with "glove" and "RIGHT" shows that these names
    // compare without regard to case.
    want.Set("glove");
    EXPECT_TRUE(handle.getSwapPart(0).IsEquals(want));
    want.Set("RIGHT");
    EXPECT_TRUE(handle.getSwapNode(0).IsEquals(want));
    // Swap node 1 was left at 0 in the record, and symbol 0 is the empty text, so an unused slot
    // reads as empty.
    EXPECT_TRUE(handle.getSwapNode(1).IsEmpty());
    EXPECT_EQ(Name(0), "Cap\xE2\x84\xA2X");
    // Lock mode 41 hides the record: its category reads 31 at once.
    EXPECT_EQ(db().GetAsset(1L)->category, 31);
    // Out of range: null, -1, 16.
    EXPECT_EQ(db().GetAsset(2L), nullptr);
    EXPECT_EQ(db().GetAsset(-1L), nullptr);
    // Record 0 has a real level of -1, so this return value alone does not tell a caller that the
    // record is missing.
    EXPECT_EQ(db().GetPartLevelFromAssetIndex(2), -1);
    EXPECT_EQ(db().GetSponsorFromAssetID(-5), 16);
}

TEST_F(RecordLayout, TheWriterLaysARecordOutAsTheHandMadeBytes) {
    // The same record as the hand-made one, described by its values. Colour and animation choice
    // are not set here, and the writer is expected to encode both as 0xFFFF.
    crapw::SymbolBlob blob;
    crapw::Asset a;
    a.name = "Cap";
    a.wearSlot = 10;
    a.category = 12;
    a.subCategory = "Balls";
    a.level = -1;
    a.sponsor = 3;
    a.retailPrice = 300;
    a.salePrice = -666;
    a.mod1Attribute = 6, a.mod1Amount = -2, a.mod2Attribute = 9, a.mod2Amount = 2;
    a.gender = 2, a.lockMode = 7, a.lockValue = -2;
    a.itemData = 0x12345678;
    a.groupId = 2149;
    const auto r = crapw::EncodeAsset(a, 0, blob);
    const Bytes hand = HandMadeRecord();
    // The name reference at offsets 2-3 is left out of the comparison because its number depends
    // on how the writer fills the blob. It is checked by following it instead.
    for (size_t off : {0u, 4u, 5u, 8u, 9u, 10u, 11u, 12u, 13u, 14u, 15u, 16u, 17u, 18u, 19u, 20u, 21u, 22u, 23u,
                       92u, 93u, 94u, 95u, 102u, 103u, 104u, 105u, 106u, 107u})
        EXPECT_EQ(r[off], hand[off]) << "offset " << off;
    // Every text sits at an even offset and its reference is half of it.
    const Bytes& s = blob.Bytes();
    // The reference is put together high byte first and doubled to get the byte offset of the
    // text.
    const uint16_t name = static_cast<uint16_t>(r[2] << 8 | r[3]);
    EXPECT_STREQ(reinterpret_cast<const char*>(&s[2u * name]), "Cap");
    EXPECT_EQ(s.size() % 2, 0u);
}

TEST_F(RecordLayout, ACatalogueOfMoreRecordsThanItemBitsIsCut) {
    Bytes records;
    for (int i = 0; i < kFE_CrAP_MaxRecords + 2; ++i) {
        Bytes r = HandMadeRecord();
        // The asset id is the record's own index split into two bytes, so record 300 gets 0x01,
        // 0x2C. The other fields are the same in all the records.
        r[0] = static_cast<uint8_t>(i >> 8), r[1] = static_cast<uint8_t>(i);
        records.insert(records.end(), r.begin(), r.end());
    }
    DiagCapture diag;
    Feed("CR_A", records);
    EXPECT_EQ(FE_CrAP_GetNumEntriesInCrAPDB(), kFE_CrAP_MaxRecords);
    // Valid indices end at the limit minus one, so this is the first of the two records that were
    // cut, and it must look like a record that does not exist.
    EXPECT_EQ(db().GetAsset(long(kFE_CrAP_MaxRecords)), nullptr);
    EXPECT_TRUE(diag.contains("cut"));
}

// ---- names ---------------------------------------------------------------------------------------------

class Names : public CrAPFixture {
protected:
    void SetUp() override {
        CrAPFixture::SetUp();
        // Record 0 holds a plain bar. Record 1 holds the broken bar, which is two bytes in UTF-8
        // (C2 A6) and has to be consumed whole, or a stray byte would be left in the name.
        Load(Parse("item \"Ace|Hat\" cat=0\nitem \"Mid\xC2\xA6X\" cat=0\n"));
    }
};

TEST_F(Names, TheTradeMarkSignReplacesABarOnlyWithThreeBytesOfRoom) {
    // The size counts the terminator, and the sign takes three bytes in UTF-8. Size 8 holds "Ace"
    // (3), the sign (3), "H" (1) and the terminator (1). With size 5 the bar is reached with one
    // text byte and the terminator left, so the sign is skipped and copying goes on with "H".
    struct Case {
        long index;
        unsigned long size;
        std::string want;
    } cases[] = {
        {0, 64, "Ace\xE2\x84\xA2Hat"},
        {1, 64, "Mid\xE2\x84\xA2X"},  // the two-byte broken bar too
        {0, 8, "Ace\xE2\x84\xA2H"},  // the terminator takes the last byte
        {0, 7, "Ace\xE2\x84\xA2"},
        {0, 5, "AceH"},  // two bytes of room at the bar: the sign is dropped
        {0, 4, "Ace"},
        {0, 1, ""},
        {5, 16, ""},  // no such record
    };
    for (const Case& c : cases) EXPECT_EQ(Name(c.index, c.size), c.want) << c.index << " size " << c.size;
    char untouched = 'Q';
    // With a size of 0 there is no room even for a terminator, so the buffer must not be written
    // at all.
    db().GetAssetNameFromAssetID(0, &untouched, 0);
    EXPECT_EQ(untouched, 'Q');
}

TEST_F(Names, ASymbolRunningOffTheBlobNamesNothing) {
    // Symbol 1 starts at byte 2 and runs to the end of the six bytes without a zero. Symbol 3
    // would start at byte 6, the first byte outside the blob.
    Bytes blob = {0, 0, 'A', 'b', 'c', 'd'};  // symbol 1 has no terminator
    DiagCapture diag;
    Feed("CR_S", blob);
    EXPECT_EQ(FE_CrAPDB::Symbol(1), nullptr);
    EXPECT_STREQ(FE_CrAPDB::Symbol(0), "");
    EXPECT_EQ(FE_CrAPDB::Symbol(3), nullptr);  // past the blob
    // The records loaded in SetUp are still there, but their name references are now looked up in
    // this blob. Record 0 must come out with an empty name rather than with stray bytes.
    EXPECT_EQ(Name(0), "");
    EXPECT_TRUE(diag.contains("terminator"));
}

// ---- entries, groups and subcategories --------------------------------------------------------------

class Entries : public CrAPFixture {};

TEST_F(Entries, VariantsNextToEachOtherAreOneEntryAndGroupsApartAreTwo) {
    // The records are 0 Cap, 1 Cap2, 2 Visor and 3 CapAgain. Group 5 holds 0, 1 and 3, but record
    // 2 lies between them, so the walk sees three runs: 0-1, 2 and 3.
    Load(Parse("item Cap cat=0 sub=Caps group=5 colour=Red\n"
               "variant Cap2 colour=Blue\n"
               "item Visor cat=0 sub=Caps group=6\n"
               "item CapAgain cat=0 sub=Caps group=5\n"));
    // Subcategory index 1 is "Caps" (0 is the all-items entry of headwear).
    // The count asks the group table: one record per group, wherever its records lie.
    EXPECT_EQ(db().GetNumberOfEntriesForCategoryAndSubcategoryIndex(0, 1), 2);
    // The walk numbers runs of neighbouring records, so it has entries 0 to 2 although the count
    // above is 2. A caller that loops up to the count does not reach the run made by record 3.
    EXPECT_EQ(db().GetAssetIndex(0, 1, 0, true), 0);
    EXPECT_EQ(db().GetAssetIndex(0, 1, 1, true), 2);
    // The apart record counts as its own entry, but resolves to its group's current record.
    EXPECT_EQ(db().GetAssetIndex(0, 1, 2, true), 0);
    EXPECT_EQ(db().GetAssetIndex(0, 1, 3, true), -1);
    // Without grouping every record is an entry; negative entries count as 0.
    EXPECT_EQ(db().GetAssetIndex(0, 1, 1, false), 1);
    EXPECT_EQ(db().GetAssetIndex(0, 1, -4, false), 0);
    // The screens choose the variant: the entry resolves to whichever record the group table holds.
    gFE_Group_CurrentAssetIndexTable[5] = 1;
    EXPECT_EQ(db().GetAssetIndex(0, 1, 0, true), 1);
    // The look-up by category, subcategory index and entry goes through the group table as well,
    // so after the change it returns record 1.
    EXPECT_EQ(db().GetAsset(0, 1, 0), db().GetAsset(1L));
    // Entry numbers of records.
    short c;
    long sub, entry;
    // The reverse look-up. Grouped, records 0 and 1 share entry 0 and record 2 is entry 1;
    // ungrouped, record 1 is entry 1 by itself. The subcategory comes back as index 1, that of
    // "Caps", and not as the all-items index 0.
    db().GetCategorySubcategoryAndEntryNumFromAssetID(2, &c, &sub, &entry, true);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(sub, 1);
    EXPECT_EQ(entry, 1);
    db().GetCategorySubcategoryAndEntryNumFromAssetID(1, &c, &sub, &entry, true);
    EXPECT_EQ(entry, 0);
    db().GetCategorySubcategoryAndEntryNumFromAssetID(1, &c, &sub, &entry, false);
    EXPECT_EQ(entry, 1);
}

TEST_F(Entries, AGroupIdOutsideTheTableStandsAlone) {
    // A and B share the id 3000, yet they must not be merged: ids outside 0-2,149 have no place in
    // the group table, so these records are handled as if they had no group. C does the same for a
    // negative id.
    Load(Parse("item A cat=0 sub=Caps group=3000\nitem B cat=0 sub=Caps group=3000\nitem C cat=0 sub=Caps "
               "group=-1\n"));
    DiagCapture diag;
    EXPECT_EQ(db().GetNumberOfEntriesForCategoryAndSubcategoryIndex(0, 1), 3);
    for (long e = 0; e < 3; ++e) EXPECT_EQ(db().GetAssetIndex(0, 1, e, true), e);
    EXPECT_TRUE(diag.contains("stands alone"));
}

TEST_F(Entries, SubcategoryIndicesAndIds) {
    Load(Parse("item A cat=0 sub=Caps\nitem B cat=0 sub=Visors gender=1\nitem C cat=0 sub=Bands gender=2\n"
               "item D cat=4 sub=Short\nitem E cat=4 sub=Long\n"));
    // Subcategory ids come from the loaded data, so they are read back from the records instead of
    // being written as numbers. The look-ups translate between these ids and the positions in a
    // category's list.
    const long caps = db().GetAsset(0L)->subCategory, bands = db().GetAsset(2L)->subCategory;
    const long shortId = db().GetAsset(3L)->subCategory, longId = db().GetAsset(4L)->subCategory;
    // Headwear has an all-items entry: index 0 is the whole category.
    EXPECT_EQ(db().GetSubCategoryIDForCategoryAndSubcategoryIndex(0, 0), -1);
    EXPECT_EQ(db().GetSubCategoryIDForCategoryAndSubcategoryIndex(0, 1), caps);
    EXPECT_EQ(db().GetSubCategoryIDForCategoryAndSubcategoryIndex(0, 2), bands);  // Visors: other gender
    // Headwear's list for this gender is all-items, Caps, Bands, so index 3 is past its end. The
    // answer is then 64, not -1, because -1 already means the all-items entry.
    EXPECT_EQ(db().GetSubCategoryIDForCategoryAndSubcategoryIndex(0, 3), 64);
    EXPECT_EQ(db().GetSubCategoryIndexForCategoryAndSubcategoryID(0, bands), 2);
    // The all-items entry counts Caps and Bands. Visors is left out here too, because the gender
    // test applies to records and not just to the list of ids.
    EXPECT_EQ(db().GetNumberOfEntriesForCategoryAndSubcategoryIndex(0, 0), 2);
    EXPECT_EQ(FE_CrAP_GetNumberOfSubcategoryIndicesForCategory(0), 3);
    // Beards have none: index 0 is the first id met.
    EXPECT_EQ(db().GetSubCategoryIDForCategoryAndSubcategoryIndex(4, 0), shortId);
    EXPECT_EQ(db().GetSubCategoryIndexForCategoryAndSubcategoryID(4, longId), 1);
    // The id of "Caps" exists in the catalogue, but no record of category 4 carries it, so it has
    // no index there.
    EXPECT_EQ(db().GetSubCategoryIndexForCategoryAndSubcategoryID(4, caps), -1);
    EXPECT_EQ(FE_CrAP_GetNumberOfSubcategoryIndicesForCategory(4), 2);
    EXPECT_EQ(db().GetSubCategoryIDForCategoryAndSubcategoryIndex(-1, 0), -1);
    // The cache keeps headwear's list until the gender changes.
    EXPECT_EQ(FE_CrAP_LastCategoryForSubcats[0], 0);
    // Setting the gender that is already current must leave the cached lists alone; a real change
    // empties them, since the lists depend on gender.
    db().SetCurrentGender(0);
    EXPECT_EQ(FE_CrAP_LastCategoryForSubcats[0], 0);
    db().SetCurrentGender(1);
    EXPECT_EQ(FE_CrAP_LastUsedIndex, -1);
    // The value 30 marks a slot as empty. A cleared slot must not hold 0, because 0 is headwear
    // and the slot would then answer for it.
    for (int s = 0; s < kFE_CrAP_SubcatCacheSlots; ++s) EXPECT_EQ(FE_CrAP_LastCategoryForSubcats[s], 30);
    const long visors = db().GetAsset(1L)->subCategory;
    // For gender 1 the list is all-items, Visors, Bands: Caps drops out, Visors moves in at index
    // 1, and the total stays at 3.
    EXPECT_EQ(db().GetSubCategoryIndexForCategoryAndSubcategoryID(0, visors), 1);
    EXPECT_EQ(db().GetSubCategoryIndexForCategoryAndSubcategoryID(0, caps), -1);
    EXPECT_EQ(FE_CrAP_GetNumberOfSubcategoryIndicesForCategory(0), 3);
}

TEST_F(Entries, SixtyFourSubcategoriesOverflowTheList) {
    std::string text;
    // Each record brings its own subcategory, which makes 64 different ids in one category.
    for (int i = 0; i < 64; ++i) text += "item I" + std::to_string(i) + " cat=4 sub=S" + std::to_string(i) + "\n";
    Load(Parse(text));
    // Once the list overflows, the look-ups fail in both directions: index 0 gives 64 and the id
    // of the first record gives -1. The number of indices still reads 64, so that number does not
    // show that the look-ups work.
    EXPECT_EQ(db().GetSubCategoryIDForCategoryAndSubcategoryIndex(4, 0), 64);
    EXPECT_EQ(db().GetSubCategoryIndexForCategoryAndSubcategoryID(4, db().GetAsset(0L)->subCategory), -1);
    EXPECT_EQ(FE_CrAP_nLastSubcats[FE_CrAP_LastUsedIndex], 64);
    EXPECT_EQ(FE_CrAP_GetNumberOfSubcategoryIndicesForCategory(4), 64);
}

TEST_F(Entries, TheCacheHoldsFiveCategoriesAndReusesSlotsInTurn) {
    Load(Parse("item A cat=3 sub=X\nitem B cat=4 sub=X\nitem C cat=5 sub=X\nitem D cat=6 sub=X\n"
               "item E cat=9 sub=X\nitem F cat=10 sub=Y\n"));
    // The five records with sub=X share one id, so this value serves for categories 3, 4, 5, 6 and
    // 9 alike.
    const long x = db().GetAsset(0L)->subCategory;
    for (short c : {3, 4, 5, 6, 9}) EXPECT_EQ(db().GetSubCategoryIndexForCategoryAndSubcategoryID(c, x), 0) << c;
    // Categories 3, 4, 5, 6 and 9 have filled slots 0 to 4. The sixth category wraps round to slot
    // 0 and displaces category 3, while slot 1 still holds category 4.
    EXPECT_EQ(db().GetSubCategoryIndexForCategoryAndSubcategoryID(10, db().GetAsset(5L)->subCategory), 0);
    EXPECT_EQ(FE_CrAP_LastUsedIndex, 0);
    EXPECT_EQ(FE_CrAP_LastCategoryForSubcats[0], 10);
    EXPECT_EQ(FE_CrAP_LastCategoryForSubcats[1], 4);
}

TEST_F(Entries, EraRecordsListUnderTheCategoryTheyMapTo) {
    // Records 1-9 are 1850 items of subcategory indices 1-9 (after the all-items entry); index 8 maps to
    // shoes and index 7 to headwear. The shoe itself comes last.
    std::string text = "item Hat cat=0 sub=Caps\n";
    // Old0 to Old8 become records 1 to 9 with the subcategories E0 to E8, so here a record's index
    // equals its subcategory index. The shoe that follows is record 10.
    for (int i = 0; i < 9; ++i) text += "item Old" + std::to_string(i) + " cat=26 sub=E" + std::to_string(i) + "\n";
    text += "item Shoe cat=7 sub=Spikes\n";
    Load(Parse(text));
    short c;
    long s;
    // Record 8 sits under index 8 of category 26, which maps to category 7. The 30 in the second
    // output goes with a mapping that names no subcategory index.
    db().GetEraItemCategory(26, 8, &c, &s);
    EXPECT_EQ(c, 7);
    EXPECT_EQ(s, 30);
    EXPECT_EQ(gFE_FirstAssetID[7], 8);  // lowered from 10 to the era record that maps to shoes
    EXPECT_EQ(gFE_FirstAssetID[26], 1);
    EXPECT_EQ(gFE_FirstAssetID[5], 0);  // no records
    // No record here has the subcategory id 12345, yet record 8 passes for shoes: where the
    // mapping gives 30, the id asked for does not matter. Record 7 maps to headwear, so it fails
    // for 7 and passes for 0.
    EXPECT_TRUE(db().CheckAsset(db().GetAsset(8L), 7, 12345, false));
    EXPECT_FALSE(db().CheckAsset(db().GetAsset(7L), 7, 12345, false));
    EXPECT_TRUE(db().CheckAsset(db().GetAsset(7L), 0, 12345, false));
    // The mapped era record 8 and the shoe, record 10, both count, and the walk meets record 8
    // first.
    EXPECT_EQ(db().GetNumberOfEntriesForCategoryAndSubcategoryIndex(7, 0), 2);
    EXPECT_EQ(db().GetAssetIndex(7, 0, 0, true), 8);
}

TEST(EraMapping, CodesAndRefusals) {
    // The mapping depends on the gender as well as on category and index. A result of 30 for both
    // outputs is a refusal: category 12 is not an era category, indices 12 and -1 are outside the
    // table, and gender 2 has no table. A category of -1 is different, being an answer for an
    // index that is in range, such as index 0.
    struct Case {
        signed char gender;
        short category;
        long subIndex;
        short wantCategory;
        long wantSub;
    } cases[] = {
        {0, 26, 0, -1, 30}, {0, 26, 3, 12, 3},  {0, 26, 6, 12, 7},  {0, 26, 7, 0, 30},   {0, 27, 9, 2, 30},
        {0, 28, 3, 12, 5},  {0, 29, 11, 23, 30}, {1, 27, 7, 2, 30}, {1, 29, 11, -1, 30}, {1, 28, 5, 2, 30},
        {0, 12, 3, 30, 30}, {0, 26, 12, 30, 30}, {0, 26, -1, 30, 30}, {2, 26, 3, 30, 30},
    };
    OpenProfilesOnce();
    FE_CrAPDB& db = *FE_CrAPDBMgr();
    db.InitModule();
    DiagCapture diag;
    for (const Case& k : cases) {
        db.SetCurrentGender(k.gender);
        // Both outputs start at 99, which no case expects, so an output that is left unwritten
        // shows up as a failure.
        short c = 99;
        long s = 99;
        db.GetEraItemCategory(k.category, k.subIndex, &c, &s);
        EXPECT_EQ(c, k.wantCategory) << int(k.gender) << " " << k.category << " " << k.subIndex;
        EXPECT_EQ(s, k.wantSub) << int(k.gender) << " " << k.category << " " << k.subIndex;
    }
    EXPECT_TRUE(diag.contains("no era mapping"));
    db.CloseModule();
}

// ---- the search filter ---------------------------------------------------------------------------------

class Filter : public CrAPFixture {
protected:
    void SetUp() override {
        CrAPFixture::SetUp();
        Load(Parse("item A cat=0 sub=Caps sponsor=2 level=1 mod1=3:1 slot=0\n"      // 0
                   "item B cat=0 sub=Caps sponsor=4 level=3 slot=0\n"               // 1
                   "item C cat=1 sub=Tees level=0 lock=28:0 slot=1\n"               // 2: modifiers of A
                   "item D cat=27 sub=Old level=2 slot=1\n"                         // 3
                   "item E cat=0 sub=Caps lock=41:0\n"                              // 4: hidden
                   "item F cat=1 sub=Tees lock=28:999 mod1=5:1\n"));                // 5: link outside
        // The filter is a global that outlives a test, so switches left on by an earlier one have
        // to be cleared here.
        db().ResetAllSearchFilters();
    }
    // This refers to the global itself. Changes made through it are seen at once by
    // CheckSearchFilter.
    FE_CrAP_Filter_t& f = gFE_CrAP_Filter;
    std::vector<long> Passing(bool levelRange = false) {
        std::vector<long> out;
        for (long i = 0; i < FE_CrAP_GetNumEntriesInCrAPDB(); ++i)
            if (db().CheckSearchFilter(i, levelRange)) out.push_back(i);
        return out;
    }
};

TEST_F(Filter, WithTheMasterSwitchClearEveryRecordPassesEvenAHiddenOne) {
    // Sponsor 99 matches none of the records, so a full list proves that the switch is ignored
    // while the master switch is clear.
    f.sponsorOn = 1, f.sponsor = 99;
    EXPECT_EQ(Passing(), (std::vector<long>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(f.resetMark, 50);
    // With the master switch set and no other test on, the hidden record 4 is the one that drops
    // out.
    f.master = 1;
    f.sponsorOn = 0;
    EXPECT_EQ(Passing(), (std::vector<long>{0, 1, 2, 3, 5}));
}

TEST_F(Filter, EachTestNarrowsTheList) {
    f.master = 1;
    // Level 3 as an exact test keeps B, while as a range it keeps the records below it (0, 2, 3
    // and 5) and leaves B out. The attribute test reads a linked record's modifiers from its
    // target, so C matches attribute 3 through A. F's link leads to 999, which does not exist, so
    // F is judged by its own attribute 5. Group -1 drops D, whose category 27 is an era one.
    struct Case {
        const char* what;
        void (*set)(FE_CrAP_Filter_t&);
        bool levelRange;
        std::vector<long> want;
    } cases[] = {
        {"category armed", [](FE_CrAP_Filter_t& x) { x.categoryOn = x.categoryArmed = 1, x.category = 1, x.subCategoryId = -1; }, false, {2, 5}},
        {"category not armed", [](FE_CrAP_Filter_t& x) { x.categoryOn = 1, x.category = 1; }, false, {0, 1, 2, 3, 5}},
        {"sponsor", [](FE_CrAP_Filter_t& x) { x.sponsorOn = 1, x.sponsor = 4; }, false, {1}},
        {"level exact", [](FE_CrAP_Filter_t& x) { x.levelOn = 1, x.level = 3; }, false, {1}},
        {"level range", [](FE_CrAP_Filter_t& x) { x.levelOn = 1, x.level = 3; }, true, {0, 2, 3, 5}},
        {"attribute through the link", [](FE_CrAP_Filter_t& x) { x.attributeOn = 1, x.attribute = 3; }, false, {0, 2}},
        {"attribute, link outside the table", [](FE_CrAP_Filter_t& x) { x.attributeOn = 1, x.attribute = 5; }, false, {5}},
        {"ordinary categories", [](FE_CrAP_Filter_t& x) { x.categoryGroupOn = 1, x.categoryGroup = -1; }, false, {0, 1, 2, 5}},
        {"one category", [](FE_CrAP_Filter_t& x) { x.categoryGroupOn = 1, x.categoryGroup = 27; }, false, {3}},
    };
    DiagCapture quiet;
    for (const Case& c : cases) {
        // The reset also clears the master switch, so it has to be set again before a case adds
        // its own test.
        db().ResetAllSearchFilters();
        f.master = 1;
        c.set(f);
        EXPECT_EQ(Passing(c.levelRange), c.want) << c.what;
    }
}

TEST_F(Filter, ProfileBitsAndTheEquippedSlot) {
    // The three bit sets mark three different records, so a test that reads the wrong set gives a
    // visibly wrong list.
    SetBit(crap().ownedBits, 1);
    SetBit(crap().wardrobeBits, 2);
    SetBit(crap().bits4, 3);
    // Wear slot 0 holds record 1. A fits the same slot but is not equipped: what counts is the
    // record in the slot, not whether the slot is filled.
    crap().equipped[0] = 1;
    f.master = 1;
    f.ownedOnly = 1;
    EXPECT_EQ(Passing(), (std::vector<long>{1}));
    db().ResetAllSearchFilters(), f.master = 1, f.notOwnedOnly = 1;
    EXPECT_EQ(Passing(), (std::vector<long>{0, 2, 3, 5}));
    db().ResetAllSearchFilters(), f.master = 1, f.inWardrobeOnly = 1;
    EXPECT_EQ(Passing(), (std::vector<long>{2}));
    db().ResetAllSearchFilters(), f.master = 1, f.markedOnly = 1;
    EXPECT_EQ(Passing(), (std::vector<long>{3}));
    db().ResetAllSearchFilters(), f.master = 1, f.equippedOnly = 1;
    EXPECT_EQ(Passing(), (std::vector<long>{1}));
    // Record 5's wear slot is -1: never equipped.
    db().ResetAllSearchFilters(), f.master = 1, f.notEquippedOnly = 1;
    EXPECT_EQ(Passing(), (std::vector<long>{0, 2, 3, 5}));
    // A, B and D keep the writer's lock 0:0 (locked until record 0 is owned); C and F are links (28).
    db().ResetAllSearchFilters(), f.master = 1, f.unlockedOnly = 1;
    EXPECT_EQ(Passing(), (std::vector<long>{2, 5}));
    // The locked and unlocked lists together make up the five visible records, without overlap.
    db().ResetAllSearchFilters(), f.master = 1, f.lockedOnly = 1;
    EXPECT_EQ(Passing(), (std::vector<long>{0, 1, 3}));
}

TEST_F(Filter, FilteredCountsEntriesAndOffsets) {
    f.master = 1;
    f.sponsorOn = 1, f.sponsor = 4;
    // Headwear (all items): A and B pass the record test, only B the filter.
    EXPECT_EQ(db().GetFilteredNumberOfEntriesForCategoryAndSubcategoryIndex(0, 0, false), 1);
    EXPECT_EQ(db().GetFilteredEntryForCategoryAndSubcategoryIndex(0, 0, 0, false), 1);
    // An entry number past the end falls back to the first match, while a negative one gives -1. A
    // screen that steps too far therefore lands on B again.
    EXPECT_EQ(db().GetFilteredEntryForCategoryAndSubcategoryIndex(0, 0, 5, false), 1);  // past the end: 0
    EXPECT_EQ(db().GetFilteredEntryForCategoryAndSubcategoryIndex(0, 0, -1, false), -1);
    // The offset counts the passing records that come before the asset. With sponsor 4 on, A is
    // filtered out and B is at 0; with the sponsor test off, A comes first and B moves to 1.
    EXPECT_EQ(db().GetZeroBasedOffsetOfAssetID(1, 0, 0), 0);
    f.sponsorOn = 0;
    EXPECT_EQ(db().GetZeroBasedOffsetOfAssetID(1, 0, 0), 1);
    // An asset that is not in the list gives the length of the list, here 2, and not -1. A caller
    // has to compare the result with the count before using it as a position.
    EXPECT_EQ(db().GetZeroBasedOffsetOfAssetID(99, 0, 0), 2);
    // Category -1: every shop category; the hidden record is not among them.
    EXPECT_EQ(db().GetFilteredNumberOfEntriesForCategoryAndSubcategoryIndex(-1, -1, false), 5);
    f.sponsorOn = 1, f.sponsor = 77;
    EXPECT_EQ(db().GetFilteredNumberOfEntriesForCategoryAndSubcategoryIndex(0, 0, false), 0);
    // With an empty list there is no first match to fall back to, so entry 0 gives -1 as well.
    EXPECT_EQ(db().GetFilteredEntryForCategoryAndSubcategoryIndex(0, 0, 0, false), -1);
}

TEST_F(Filter, GlovesFollowTheProfilesHandedness) {
    Load(Parse("item Hat cat=12 sub=Caps\n"
               "item GL cat=12 sub=Gloves slot=9\nitem GR cat=12 sub=Gloves slot=10\nitem Bag cat=12 sub=Bags\n"));
    const FE_CrAP_Asset_t* left = db().GetAsset(1L);
    const FE_CrAP_Asset_t* right = db().GetAsset(2L);
    const FE_CrAP_Asset_t* bag = db().GetAsset(3L);
    // For a right-handed player the record in wear slot 9 passes and the one in slot 10 fails;
    // setting leftHanded reverses this.
    crap().leftHanded = 0;
    EXPECT_TRUE(db().CheckGloveHandedness(left, 12, 9));
    EXPECT_FALSE(db().CheckGloveHandedness(right, 12, 9));
    EXPECT_FALSE(db().CheckGloveHandedness(bag, 12, 9));  // not a glove, yet under the gloves' index
    EXPECT_TRUE(db().CheckGloveHandedness(bag, -1, -1));
    // Index 3 is neither the gloves' index nor one of the wide lists, so the hand is not tested
    // and the wrong glove passes.
    EXPECT_TRUE(db().CheckGloveHandedness(right, 12, 3));
    crap().leftHanded = 1;
    // A category of -1 or an index of -1 asks for a wider list, and the hand is still tested
    // there. Otherwise the wrong glove would turn up in the list of everything.
    EXPECT_FALSE(db().CheckGloveHandedness(left, -1, 0));
    EXPECT_TRUE(db().CheckGloveHandedness(right, 12, -1));
}

// ---- colours -------------------------------------------------------------------------------------------

class Colours : public CrAPFixture {};

TEST_F(Colours, TheKeySkipsTheFirstCharacterAndSpacesAndIsUpperCase) {
    // "Navy blue" loses its first letter and its space and becomes "AVYBLUE". Keys are eight
    // characters wide and padded with spaces, so the single letter "R" leaves eight spaces and
    // matches the colour with the empty name. "xred" becomes "RED", and the first of the two "RED"
    // lines gives it id 2.
    Load(Parse("item A cat=0 colour=\"Navy blue\"\nitem B cat=0 colour=R\nitem C cat=0 colour=none\n"
               "item D cat=0\nitem E cat=0 colour=\"N/A\"\nitem F cat=0 colour=xred\n"
               "colour \"AVYBLUE\" 4\ncolour \"\" 9\ncolour \"RED\" 2\ncolour \"RED\" 3\n"));
    struct Case {
        long index;
        ColorSearchID id;
        bool want;
    } cases[] = {
        {0, 4, true}, {0, 3, false},
        {1, 9, true},   // one character: eight spaces
        {2, 9, false},  // "none" is no colour
        {3, 9, false},  // no colour name
        {4, 9, false},  // N/A becomes the localised text (here its key), keyed "OC_CAL_N"
        {5, 2, true},  {5, 3, false},  // the first matching key decides
        {9, 2, false},
    };
    for (const Case& c : cases) EXPECT_EQ(FE_CrAP_AssetColorMatches(c.index, c.id), c.want) << c.index << "/" << c.id;
    // The filter's colour test uses it.
    db().ResetAllSearchFilters();
    // The colour test is the one switch on besides the master, so the results for records 1 and 0
    // can come from nothing else.
    gFE_CrAP_Filter.master = gFE_CrAP_Filter.colorOn = 1;
    gFE_CrAP_Filter.colorSearchId = 9;
    EXPECT_TRUE(db().CheckSearchFilter(1, false));
    EXPECT_FALSE(db().CheckSearchFilter(0, false));
}

// ---- balls ---------------------------------------------------------------------------------------------

class Balls : public CrAPFixture {};

TEST_F(Balls, IconColoursComeFromTheBallRecordsParallelToTheBalls) {
    // Equipment subcategory index 7 (with the all-items entry: the seventh id) is balls.
    std::string text = "item Hat cat=0\n";
    // Six filler subcategories take indices 1 to 6 so that "Balls" lands on 7. A ball is
    // recognised by that position and not by its name, so with fewer fillers the records below
    // would not count as balls.
    for (int i = 0; i < 6; ++i) text += "item E" + std::to_string(i) + " cat=12 sub=S" + std::to_string(i) + "\n";
    text += "item Ball1 cat=12 sub=Balls\nitem Ball2 cat=12 sub=Balls\nitem Ball3 cat=12 sub=Balls\n"
            "item OldBall cat=28 sub=Balls\n"
            "ball 10,20,30 40,50,60 70,80,90 1,2,3\nball 11,21,31 41,51,61 71,81,91 4,5,6\n";
    Load(Parse(text));
    FE_CrAP_Asset_p ball1(db().GetAsset(7L)), ball2(db().GetAsset(8L)), ball3(db().GetAsset(9L));
    FE_CrAP_Asset_p old(db().GetAsset(10L)), hat(db().GetAsset(0L));
    EXPECT_TRUE(ball1.isBall());
    EXPECT_FALSE(hat.isBall());
    EXPECT_EQ(ball1.getIconColorRGB(0, FE_CrAP_Asset_p::kRed), 10);
    // The colour row is the record's index minus that of the first ball: 8 - 7 = 1, the second
    // line. Colour 3 of that line is 4,5,6, and its blue part is 6.
    EXPECT_EQ(ball2.getIconColorRGB(3, FE_CrAP_Asset_p::kBlue), 6);
    EXPECT_EQ(firstBallAssetIndex, 7);
    // The third ball has no colour record: nothing is read past the table.
    EXPECT_EQ(ball3.getIconColorRGB(1, FE_CrAP_Asset_p::kGreen), 0);
    for (int c = 0; c < 4; ++c)
        for (auto ch : {FE_CrAP_Asset_p::kRed, FE_CrAP_Asset_p::kGreen, FE_CrAP_Asset_p::kBlue})
            EXPECT_EQ(old.getIconColorRGB(c, ch), 255);
    // A record that is not a ball gives 0, the same as a ball without a colour row, so a caller
    // cannot tell either from a real black.
    EXPECT_EQ(hat.getIconColorRGB(0, FE_CrAP_Asset_p::kRed), 0);
    // A null ball chunk is ignored; the table stays.
    DiagCapture diag;
    FE_CrAPDB::Balls_LoadDBfromStream(nullptr);
    EXPECT_EQ(ball2.getIconColorRGB(0, FE_CrAP_Asset_p::kGreen), 21);
    EXPECT_TRUE(diag.contains("null"));
}

// ---- side chunks, links, equipping ---------------------------------------------------------------------

class Lookups : public CrAPFixture {};

TEST_F(Lookups, TheIconMapIsSwappedFromLittleEndianAndKeepsItsCount) {
    // Each pair has its low byte first: 0x34, 0x12 is 0x1234 (4,660) and 0x24, 0x13 is 0x1324
    // (4,900). Seven bytes make three entries, and the last byte is dropped.
    Feed("CR_M", Bytes{0x34, 0x12, 0x63, 0x00, 0x24, 0x13, 0x07});  // 0x1234, 99, 4900, an odd byte
    EXPECT_EQ(gFE_CrAP_AssetIDMap_Count, 3);
    EXPECT_EQ(FE_CrAP_GetIconNumber(0), 0x1234);
    EXPECT_EQ(FE_CrAP_GetIconNumber(1), 99);
    // Entry 2 is in the map, but its number, 4,900, is refused, while 4,660 passed. Entry 3 is
    // past the end. Both cases give -1.
    EXPECT_EQ(FE_CrAP_GetIconNumber(2), -1);
    EXPECT_EQ(FE_CrAP_GetIconNumber(3), -1);
}

TEST_F(Lookups, LinksAndEquippingFromATriple) {
    Load(Parse("item A cat=0 sub=Caps slot=0\nitem B cat=0 sub=Caps lock=28:0 slot=0\n"
               "item C cat=0 sub=Caps lock=28:77 slot=60\n"));
    // A is not a link, so the look-up returns the record itself; the function can be called
    // without first checking the lock mode.
    EXPECT_EQ(FE_CrAP_GetLinkedAssetID(0, 1, 0), 0);
    EXPECT_EQ(FE_CrAP_GetLinkedAssetID(0, 1, 1), 0);  // followed once
    DiagCapture diag;
    EXPECT_EQ(FE_CrAP_GetLinkedAssetID(0, 1, 2), 2);  // link outside the table: not followed
    EXPECT_EQ(FE_CrAP_GetLinkedAssetID(0, 1, 9), -1);
    // Equipping does not follow the link. Entry 1 is B, which points to record 0, but B's own
    // index 1 is what goes into the slot.
    FE_CrAP_EquipAssetFromCategoryAndSubCategoryIndexAndEntryNum(0, 1, 1);
    EXPECT_EQ(crap().equipped[0], 1);
    EXPECT_EQ(db().GetEquippedAsset(0), 1);
    FE_CrAP_EquipAssetFromCategoryAndSubCategoryIndexAndEntryNum(0, 1, 2);  // wear slot 60
    EXPECT_TRUE(diag.contains("wear slot 60"));
    // Wear slots run from 0 to 53, so 54 is the first index past the table and must give -1
    // without a read there.
    EXPECT_EQ(db().GetEquippedAsset(54), -1);
    EXPECT_EQ(db().GetEquippedAsset(-1), -1);
}

TEST_F(Lookups, WithoutTheModulesHeaderEveryLookUpFindsNothing) {
    Load(Parse("item A cat=0 sub=Caps\n"));
    db().CloseModule();
    EXPECT_FALSE(db().IsCrAPDBLoaded());
    EXPECT_EQ(FE_CrAP_GetNumEntriesInCrAPDB(), 0);
    EXPECT_EQ(db().GetAsset(0L), nullptr);
    EXPECT_EQ(db().GetAssetIndex(0, 0, 0, true), -1);
    EXPECT_EQ(db().GetNumberOfEntriesForCategoryAndSubcategoryIndex(0, 0), 0);
    EXPECT_EQ(db().GetSubCategoryIndexForCategoryAndSubcategoryID(0, 0), -1);
    // Without a catalogue, "no such subcategory" is still 64 here, while the look-up in the other
    // direction gives -1.
    EXPECT_EQ(db().GetSubCategoryIDForCategoryAndSubcategoryIndex(0, 1), 64);
    EXPECT_EQ(Name(0), "");
    EXPECT_FALSE(FE_CrAP_AssetColorMatches(0, 0));
    DiagCapture diag;
    Feed("CR_A", HandMadeRecord());  // arrives with no module: dropped, not kept
    EXPECT_EQ(FE_CrAP_GetNumEntriesInCrAPDB(), 0);
    // The fixture's module was open when the test began, so it is opened again before the test
    // ends.
    db().InitModule();
}

TEST_F(Lookups, AFreshProfilesItemBitsComeFromTheCatalogue) {
    Load(Parse("item A cat=0 level=0\nitem B cat=0 level=2 gender=1\nitem C cat=1 level=0 gender=1\n"));
    db().SetCurrentGender(1);
    UserInfo* p = GetCurrentUserInfo();
    // The profile is filled while gender 1 is current, so the checks below also show that the call
    // leaves that setting as it was.
    p->InitCrAPInfo();
    const uint32_t owned = crap().ownedBits[0];
    // Bit n stands for record n, so 0b101 means records 0 and 2 are owned. These are the two at
    // level 0; B at level 2 is neither owned nor locked.
    EXPECT_EQ(owned & 7u, 0b101u);
    EXPECT_EQ(crap().lockedBits[0] & 7u, 0u);
    EXPECT_EQ(db().GetCurrentGender(), 1);  // restored
}

TEST(CreatedGolfers, OnlyGolferIds61To64) {
    // The golfer table is shared by the whole test program, so the one slot changed below is saved
    // here and put back at the end.
    const Golfer_t saved = gg.golfer[1];
    struct Case {
        int32_t player;
        Golfer_t golfer;
        bool want;
    } cases[] = {{1, 60, false}, {1, 61, true}, {1, 64, true}, {1, 65, false}, {4, 61, false}, {-1, 61, false}};
    for (const Case& c : cases) {
        // The table is written for players 0 to 3 and no others. Players 4 and -1 are passed on
        // without a write, to show that the function checks the range itself before it reads the
        // table.
        if (c.player >= 0 && c.player < 4) gg.golfer[c.player] = c.golfer;
        EXPECT_EQ(GM_bIsIndexOfCrapGolfer(c.player), c.want) << c.player << " " << c.golfer;
    }
    gg.golfer[1] = saved;
}

TEST_F(Lookups, SwapNodeSearchPrefersARecordWhoseTintAlsoMatches) {
    // A, B and C all have a swap node "big", B as its second part and C in capitals. Of these
    // three only B also has the tint gold. D matches node and tint too, but is in category 13.
    Load(Parse("item A cat=12 sub=Drivers textures=\"QV_Driver:Defaults:steel\" parts=\"head:big\"\n"
               "item B cat=12 sub=Drivers parts=\"x:small,head:big\" textures=\"t:n:gold\"\n"
               "item C cat=12 sub=Drivers parts=\"head:BIG\"\n"
               "item D cat=13 sub=Celebrations parts=\"head:big\" textures=\"t:n:gold\"\n"));
    HashString node, gold, none;
    node.Set("big");
    gold.Set("GOLD");
    none.Set("silver");
    // B wins although C matches the name later, since a match on both node and tint outranks a
    // match on the node.
    EXPECT_EQ(db().GetAssetIndexFromCatAndSwapNode(12, node, gold), 1);
    EXPECT_EQ(db().GetAssetIndexFromCatAndSwapNode(12, node, none), 2);  // the last name match
    // With category -1, D in category 13 matches node and tint as well, and the answer is still
    // the earlier record, B.
    EXPECT_EQ(db().GetAssetIndexFromCatAndSwapNode(-1, node, gold), 1);
    HashString other;
    other.Set("tiny");
    // The tint alone is not enough: gold exists, but no record has the node "tiny".
    EXPECT_EQ(db().GetAssetIndexFromCatAndSwapNode(12, other, gold), -1);
}

TEST_F(Lookups, OwnedUnlockedItemsAboveLevelZero) {
    Load(Parse("item Free cat=7 level=0\nitem Paid cat=7 level=2\nitem Other cat=8 level=1\n"));
    EXPECT_FALSE(db().UserOwnsNonFreeCategoryItem(0, 7));
    // Owning the level 0 item is not enough. The answer turns true with record 1, which is at
    // level 2, and false again once that record is locked.
    SetBit(crap().ownedBits, 0);
    EXPECT_FALSE(db().UserOwnsNonFreeCategoryItem(0, 7));
    SetBit(crap().ownedBits, 1);
    EXPECT_TRUE(db().UserOwnsNonFreeCategoryItem(0, 7));
    SetBit(crap().lockedBits, 1);
    EXPECT_FALSE(db().UserOwnsNonFreeCategoryItem(0, 7));
    // There is no player 9. The answer is false, and the profile bits must not be read for such a
    // number.
    EXPECT_FALSE(db().UserOwnsNonFreeCategoryItem(9, 7));
}

TEST_F(Lookups, TheHeadStartPresetsAreUsedInPlace) {
    crapw::Source s = Parse("headstart 1 2 3 9,8,7\n");
    const crapw::Chunks c = crapw::Build(s, 0);
    ASSERT_EQ(c.headStart.size(), 120u * 100u);
    Feed("CR_H", c.headStart);
    ASSERT_NE(gpFE_CrAP_HeadStart_Data, nullptr);
    // The presets point straight into the buffer of the stream chunk. There is no copy, so the
    // chunk has to be kept for as long as the pointer is in use.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(gpFE_CrAP_HeadStart_Data), gFE_CrAP_HeadStart_StreamData->data.get());
    // The leading numbers 1 2 3 select preset 1 * 60 + 2 * 12 + 3 = 87 of the 120, and the values
    // 9,8,7 fill its first three rows.
    const FE_CrAP_Head_Start_Asset_t& p = gpFE_CrAP_HeadStart_Data[60 + 2 * 12 + 3];
    EXPECT_EQ(p.rows[0], 9);
    EXPECT_EQ(p.rows[2], 7);
    FE_CrAP_LoadHeadStartFromStream(nullptr);  // ignored
    EXPECT_NE(gpFE_CrAP_HeadStart_Data, nullptr);
}

TEST_F(Lookups, TheModuleGivesBackEveryBlockItTookAndEveryChunkItHeld) {
    // The module is closed before the first measurement, so the figure holds none of its blocks
    // and the difference at the end is exactly what this test left behind.
    db().CloseModule();
    const int64_t before = arena_watch::BytesInUse();
    db().InitModule();
    // The second start must release or reuse the blocks of the first; otherwise the single close
    // below could not bring the figure back to where it was.
    db().InitModule();  // a second start without a close
    crapw::Source s = Parse("item A cat=0\nball 1,2,3 1,2,3 1,2,3 1,2,3\ncolour RED 2\nicon 0 5\n");
    Load(s);
    Load(s);  // a second catalogue replaces the first
    Feed("CR_H", Bytes(100, 1));
    db().CloseModule();
    EXPECT_EQ(arena_watch::BytesInUse(), before);
    // Freed blocks must not stay reachable, so the pointers are null after the close. Look-ups
    // made later can then find out that there is no catalogue.
    EXPECT_EQ(FE_CrAPDB::gFE_CrAPDB, nullptr);
    EXPECT_EQ(gFE_Group_CurrentAssetIndexTable, nullptr);
    EXPECT_EQ(gpFE_CrAP_HeadStart_Data, nullptr);
    db().InitModule();
    EXPECT_EQ(FE_CrAPDB::gFE_CrAPDB->changeFlag, 1);
    EXPECT_EQ(gFE_CrAP_Filter.resetMark, 50);
    EXPECT_STREQ(gFE_SpecialAllCategoryText[12], "LOC_CRAP_ALL_EQUIPMENT");  // no texts loaded: the key
    // Category 3 has no all-items entry, so its text is empty rather than a key.
    EXPECT_EQ(gFE_SpecialAllCategoryText[3][0], 0);
}

TEST_F(Lookups, RegistrationAndWhatStaysRegistered) {
    Stream_InitModule();
    FE_CrAP_RegisterStreamClients();
    std::vector<std::string> ids;
    for (int32_t e = 0; e < gNumLoadChunkCallbacks; ++e) {
        // Four characters of the chunk id and a terminator.
        char s[5];
        FourCCToString(gLoadChunkCallbackList[e].chunkId, s);
        ids.push_back(s);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"CR_A", "CRAB", "CR_S", "CR_V", "CR_B", "CR_H", "CR_C", "CR_M"}));
    // Six of the eight clients are taken out. CR_B and CR_C stay in the list in their old order,
    // so their callbacks can still be reached after this call.
    db().UnRegisterStreamClients();
    ids.clear();
    for (int32_t e = 0; e < gNumLoadChunkCallbacks; ++e) {
        char s[5];
        FourCCToString(gLoadChunkCallbackList[e].chunkId, s);
        ids.push_back(s);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"CR_B", "CR_C"}));
    Stream_CloseModule();
}

TEST_F(Entries, ANewCatalogueIsNotAnsweredFromTheOldOnesSubcategoryLists) {
    Load(Parse("item A cat=4 sub=Short\nitem B cat=4 sub=Long\n"));
    // This look-up matters for more than its result: it puts category 4's list for the first
    // catalogue into the cache, which the second Load must then throw away.
    EXPECT_EQ(db().GetSubCategoryIndexForCategoryAndSubcategoryID(4, db().GetAsset(1L)->subCategory), 1);
    Load(Parse("item X cat=4 sub=Braids\nitem Y cat=4 sub=Goatee\nitem Z cat=4 sub=Long\n"));
    // The new list is Braids, Goatee, Long, so Long has moved from index 1 to 2. An answer from
    // the old list of two could not give 2.
    EXPECT_EQ(db().GetSubCategoryIndexForCategoryAndSubcategoryID(4, db().GetAsset(2L)->subCategory), 2);
    EXPECT_EQ(db().GetSubCategoryIndexForCategoryAndSubcategoryID(4, db().GetAsset(0L)->subCategory), 0);
}

TEST_F(Lookups, ThePartLoadersGroupTakesLinkedRecordsUpToSixteen) {
    Load(Parse("item A cat=0 sub=Caps\nitem B cat=0 sub=Caps lock=28:0\n"));
    FECrAPLoader& loader = *FECrAPLoader::GetInstance();
    // The loader is a single shared object, so entries left by earlier use are cleared before the
    // counting starts.
    loader.Reset();
    EXPECT_EQ(loader.AddToRequestGroup(0, 1, 1), 0);
    EXPECT_EQ(loader.group[0], 0);  // the linked record
    // Entry 7 does not exist, which gives 6. The failed request takes no place in the group; if it
    // did, the last round of the loop below would already find the group full.
    EXPECT_EQ(loader.AddToRequestGroup(0, 1, 7), 6);
    // The loop starts at 1 because the linked record already holds place 0. The same record is
    // added again and again, so repeats are not merged: each takes a place until the group is full
    // and the next request gives 9.
    for (int i = 1; i < FECrAPLoader::kMaxGroup; ++i) EXPECT_EQ(loader.AddToRequestGroup(0, 1, 0), 0);
    EXPECT_EQ(loader.AddToRequestGroup(0, 1, 0), 9);
    // Filling the group does not start a load by itself, so the loader still reports idle.
    EXPECT_TRUE(loader.IsIdle());
    loader.Reset();
}
