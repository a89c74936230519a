// The create-a-player asset database: the catalogue of everything a created golfer can wear, carry or
// be given.
//
// The catalogue arrives in stream chunks and is used in place: the item records ("CR_A", 108 big-endian
// bytes each), the symbol blob their names refer into ("CR_S"), the ball icon colours ("CRAB"), the
// icon map ("CR_M", little-endian, swapped on load), the colour map ("CR_C") and the head-start presets
// ("CR_H"). `FE_CrAPDB` is a singleton without data: every member acts on the module's tables, which
// live from `InitModule` to `CloseModule`. Every look-up checks its index against the loaded table; before
// the records arrive (or without the module's header) every look-up finds nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/HashString.h"
#include "game/Singleton.h"
#include "platform/base/Endian.h"

struct TStreamData;
class UserInfo;

// ---- records ------------------------------------------------------------------------------------------

// One catalogue item, as it lies in the "CR_A" chunk. Name fields are symbol references: reference r
// names the zero-terminated text at byte 2 x r of the symbol blob; 0xFFFF is no name.
struct FE_CrAP_Asset_t {
    bes16 assetId;         // 0: the record's own index; era look-ups follow it as a record index
    be16 name;             // 2
    int8_t wearSlot;       // 4: 0-53 (9 and 10 the gloves), -1 never worn
    uint8_t category;      // 5: 0-29; 31 for hidden records (lock mode 41)
    be16 subCategory;      // 6: subcategory id within the category
    int8_t level;          // 8: 0 = every profile owns it from the start
    int8_t sponsor;        // 9
    bes16 retailPrice;     // 10
    bes16 salePrice;       // 12: -666 also sends a preset's changes to its third skin
    int8_t mod1Attribute;  // 14
    int8_t mod1Amount;     // 15
    int8_t mod2Attribute;  // 16
    int8_t mod2Amount;     // 17
    uint8_t gender;        // 18: 0 male, 1 female, 2 both
    uint8_t lockMode;      // 19: 28 = modifiers of the record named by the lock value; 41 hidden
    bes16 lockValue;       // 20
    be16 colorName;        // 22: 0xFFFF none; "NONE" and "N/A" also count as none
    uint8_t reserved24[4];
    be16 swapPart[5];      // 28: parts 0-3 on the body skin, 4 on the head skin
    be16 swapNode[5];      // 38: the state each swap part is set to
    be16 texture[7];       // 48
    be16 textureNode[7];   // 62
    be16 tint[5];          // 76: tints of texture changes 0-4 (5 and 6 use faceShadow)
    be16 faceShadow[2];    // 86: face-blend shadow layers; also the tints of texture changes 5 and 6
    uint8_t reserved90[2];
    be32 itemData;         // 92: meaning by category
    be16 lockMessage;      // 96: how a locked item is unlocked, 0xFFFF none
    be16 animation;        // 98: try-on animation ("" or "0..." none)
    be16 animation2;       // 100
    bes16 animationChoice; // 102: -1 none
    bes32 groupId;         // 104: 0-2,149; variants (colours) of one item share it
};
static_assert(sizeof(FE_CrAP_Asset_t) == 108);
static_assert(offsetof(FE_CrAP_Asset_t, swapPart) == 28);
static_assert(offsetof(FE_CrAP_Asset_t, tint) == 76);
static_assert(offsetof(FE_CrAP_Asset_t, itemData) == 92);
static_assert(offsetof(FE_CrAP_Asset_t, groupId) == 104);

// The icon colours of one ball record ("CRAB"), parallel to the run of ball records.
struct FE_CrAP_Ball_t {
    uint8_t unused[4];
    uint8_t colours[4][4];  // red, green, blue, (not read)
};
static_assert(sizeof(FE_CrAP_Ball_t) == 20);

// One colour-map record ("CR_C"): an upper-case key padded with spaces and the colour search id + 64.
struct FE_CrAP_ColorMap_t {
    char key[8];
    uint8_t searchIdPlus64;
    uint8_t unused[2];
};
static_assert(sizeof(FE_CrAP_ColorMap_t) == 11);

// One head-start preset ("CR_H"): one byte per row of the editor's preset lists.
struct FE_CrAP_Head_Start_Asset_t {
    uint8_t rows[100];
};
static_assert(sizeof(FE_CrAP_Head_Start_Asset_t) == 100);

// ---- module state -------------------------------------------------------------------------------------

constexpr int32_t kFE_CrAP_NumCategories = 30;
constexpr int32_t kFE_CrAP_NoCategory = 30;
constexpr int32_t kFE_CrAP_HiddenCategory = 31;
constexpr int32_t kFE_CrAP_NumGroups = 2150;
constexpr int32_t kFE_CrAP_NumWearSlots = 54;
constexpr int32_t kFE_CrAP_MaxSubcats = 64;
constexpr int32_t kFE_CrAP_SubcatCacheSlots = 5;
constexpr int32_t kFE_CrAP_NoSubcategoryId = 64;
// The profile keeps one item bit per record in 129 words: records past them are cut at load.
constexpr int32_t kFE_CrAP_MaxRecords = 4128;
constexpr int32_t kFE_CrAP_MaxSponsorshipItems = 64;

struct FE_CrAPDBHeader {
    int32_t count;                  // records; 0 until "CR_A" arrives
    int8_t currentGender;           // the gender the look-ups serve
    FE_CrAP_Asset_t* records;       // in the "CR_A" chunk
    const char* symbols;            // in the "CR_S" chunk
    int32_t symbolSize;             // bytes
    uint8_t changeFlag;             // 1: putting an item on plays its try-on animation and refreshes
    int32_t ballCount;
    const FE_CrAP_Ball_t* balls;    // in the "CRAB" chunk
};

// One equipped sponsor item.
struct FE_CrAP_SponsorItem_t {
    int16_t sponsorId;
    int16_t pad;
    int32_t cashBonus;
    char name[36];
};
static_assert(sizeof(FE_CrAP_SponsorItem_t) == 44);

using ColorSearchID = int16_t;

// The pro shop's search filter (the one instance `gFE_CrAP_Filter`).
struct FE_CrAP_Filter_t {
    uint8_t categoryOn;
    uint8_t categoryArmed;  // both must be set
    int16_t category;
    int32_t subCategoryId;  // -1 all
    uint8_t master;         // 0 lets every record pass
    uint8_t sponsorOn;
    int16_t sponsor;
    uint8_t levelOn;
    int32_t level;
    uint8_t colorOn;
    ColorSearchID colorSearchId;
    uint8_t ownedOnly;
    uint8_t notOwnedOnly;
    uint8_t inWardrobeOnly;
    uint8_t markedOnly;
    uint8_t lockedOnly;
    uint8_t unlockedOnly;
    uint8_t attributeOn;
    uint8_t categoryGroupOn;
    int16_t categoryGroup;  // -1 every category but the era ones
    int32_t attribute;
    uint8_t equippedOnly;
    uint8_t notEquippedOnly;
    uint8_t resetMark;      // 50 after a reset; not read
};

extern FE_CrAP_Filter_t gFE_CrAP_Filter;
extern int32_t* gFE_FirstAssetID;                     // 30 entries
extern int16_t* gFE_Group_CurrentAssetIndexTable;     // 2,150 entries, -1 unset
extern char gFE_SpecialAllCategoryText[kFE_CrAP_NumCategories][32];
extern int32_t FE_CrAP_subCats[kFE_CrAP_SubcatCacheSlots][kFE_CrAP_MaxSubcats];
extern int32_t FE_CrAP_LastCategoryForSubcats[kFE_CrAP_SubcatCacheSlots];
extern int32_t FE_CrAP_nLastSubcats[kFE_CrAP_SubcatCacheSlots];
extern int32_t FE_CrAP_LastUsedIndex;
extern const int32_t sEraModeCategoryLookup[2][4][12];
extern int32_t firstBallAssetIndex;
extern uint8_t sbGroupingEnabled;
extern FE_CrAP_SponsorItem_t* gFE_EquippedSponsorshipItems;  // 64 records
extern int32_t gFE_NumEquippedSponsorshipItems;
extern TStreamData* gFE_CrAP_StreamData;
extern TStreamData* gStreamSymbolData;
extern TStreamData* gFE_CrAP_BallStreamData;
extern uint8_t gFE_CrAP_StreamAllocFast;
extern uint8_t gFE_CrAP_StreamSymbolsAllocFast;
// The side chunks: icon map, colour map, head-start presets.
extern TStreamData* gFE_CrAP_AssetIDMap_StreamData;
extern uint16_t* gpFE_CrAP_AssetIDMap_Data;
extern int32_t gFE_CrAP_AssetIDMap_Count;  // entries of the icon map
extern TStreamData* gFE_CrAP_ColorMap_StreamData;
extern TStreamData* gFE_CrAP_HeadStart_StreamData;
extern FE_CrAP_Head_Start_Asset_t* gpFE_CrAP_HeadStart_Data;

// ---- the database ------------------------------------------------------------------------------------

class FE_CrAPDB : public Singleton<FE_CrAPDB> {
public:
    ~FE_CrAPDB() override;

    static FE_CrAPDBHeader* gFE_CrAPDB;

    // Life cycle and chunk clients.
    void InitModule();
    void CloseModule();
    void UnRegisterStreamClients();
    static void LoadDBfromStream(TStreamData* chunk);
    static void LoadSymbolsfromStream(TStreamData* chunk);
    static void Balls_LoadDBfromStream(TStreamData* chunk);
    bool IsCrAPDBLoaded();

    // Record access.
    FE_CrAP_Asset_t* GetAsset(long index);
    FE_CrAP_Asset_t* GetAsset(short category, long subIndex, long entry);
    long GetAssetIndex(short category, long subIndex, long entry, bool grouping);
    void GetAssetNameFromAssetID(int index, char* buffer, unsigned long size);
    int GetSponsorFromAssetID(int index);
    int GetPartLevelFromAssetIndex(long index);
    int GetAssetGender(long index);
    signed char GetCurrentGender();
    void SetCurrentGender(signed char gender);
    long GetEquippedAsset(short slot);

    // Counting and numbering (category -1: every shop category; subcategory index -1: all).
    long GetNumberOfEntriesForCategoryAndSubcategoryIndex(short category, long subIndex);
    long GetFilteredNumberOfEntriesForCategoryAndSubcategoryIndex(short category, long subIndex, bool levelRange);
    long GetFilteredEntryForCategoryAndSubcategoryIndex(short category, long subIndex, int n, bool levelRange);
    // The record indices of the filtered entries in order, as the entry look-ups name them one by one
    // (GetFilteredEntryForCategoryAndSubcategoryIndex, then GetAssetIndex with grouping), in two passes
    // over the records instead of two per entry; at most `max` are written. Answers how many entries
    // pass the filter (more than `max` when the list was cut).
    long GetFilteredAssetIndices(short category, long subIndex, bool levelRange, int16_t* out, long max);
    long GetZeroBasedOffsetOfAssetID(long index, short category, long subIndex);
    void GetCategorySubcategoryAndEntryNumFromAssetID(long index, short* category, long* subIndex, long* entry,
                                                      bool grouping);
    long GetSubCategoryIndexForCategoryAndSubcategoryID(short category, long subId);
    long GetSubCategoryIDForCategoryAndSubcategoryIndex(short category, long subIndex);
    void GetEraItemCategory(short category, long subIndex, short* outCategory, long* outSubIndex);
    long GetAssetIndexFromCatAndSwapNode(short category, const HashString& node, const HashString& tint);
    bool UserOwnsNonFreeCategoryItem(int profileSlot, short category);

    // Tests.
    bool CheckAsset(const FE_CrAP_Asset_t* record, short category, long subId, bool grouping);
    bool CheckSearchFilter(long index, bool levelRange);
    bool CheckGloveHandedness(const FE_CrAP_Asset_t* record, short category, long subIndex);
    void ResetAllSearchFilters();
    void InitSpecialAllCategories();

    // The text of a symbol reference, or null (no blob, outside it, or no terminator inside it).
    static const char* Symbol(uint16_t ref);
    // The record count (0 without a header).
    static int32_t Count();
    // The record index of a record pointer into the table.
    static long IndexOf(const FE_CrAP_Asset_t* record);
};

FE_CrAPDB* FE_CrAPDBMgr();

// A handle on one record.
class FE_CrAP_Asset_p {
public:
    enum ColorIndex { kRed = 0, kGreen = 1, kBlue = 2 };

    explicit FE_CrAP_Asset_p(FE_CrAP_Asset_t* record = nullptr) : m_record(record) {}
    FE_CrAP_Asset_t* get() const { return m_record; }

    HashString getSwapPart(int i) const;
    HashString getSwapNode(int i) const;
    uint32_t getItemSpecificData() const;
    bool isBall() const;
    uint8_t getIconColorRGB(int colour, ColorIndex channel) const;

private:
    FE_CrAP_Asset_t* m_record;
};

// ---- groups and look-ups -----------------------------------------------------------------------------

// Registers every create-a-player chunk client: "CR_A", "CRAB", "CR_S", "CR_V", "CR_B", "CR_H", "CR_C",
// "CR_M".
void FE_CrAP_RegisterStreamClients();
void FE_CrAP_LoadAssetMapFromStream(TStreamData* chunk);
void FE_CrAP_LoadColorMapFromStream(TStreamData* chunk);
void FE_CrAP_LoadHeadStartFromStream(TStreamData* chunk);
void FE_CrAP_SetupFirstAssetIDs();
long FE_CrAP_GetNumEntriesInCrAPDB();
bool FE_CrAP_AssetColorMatches(long assetIndex, ColorSearchID id);
long FE_CrAP_GetNumberOfSubcategoryIndicesForCategory(short category);
// The icon number of an asset id (below 4900), or -1 when it has none.
int32_t FE_CrAP_GetIconNumber(long assetId);

// Records the triple's record as its wear slot's equipped asset in the current profile.
void FE_CrAP_EquipAssetFromCategoryAndSubCategoryIndexAndEntryNum(short category, long subIndex, long entry);
// The triple's record index after following a lock-mode-28 link (-1 and bad indices pass through).
long FE_CrAP_GetLinkedAssetID(short category, long subIndex, long entry);

// Prices and lock mode of the triple's record; -1 when the triple has no record.
long FE_CrAP_GetPartGMLockID(short category, long subIndex, long entry);
long FE_CrAP_GetPartSalePrice(short category, long subIndex, long entry);
long FE_CrAP_GetPartRetailPrice(short category, long subIndex, long entry);

// Groups: the variants of one item are a run of consecutive records with one group id (a record whose id
// is outside the group table stands alone). Both answers count the run's records of the category and
// subcategory that pass the search filter (`filter` as CheckSearchFilter's level-range switch); a group
// without a current item takes the queried asset. GetAllAssetsInGroup writes up to `maxCount` of them
// (counted from the run's start) and answers the group's current item; GetNumberOfAssetsInGroup answers
// their count and the asset's position among them.
long FE_CrAP_GetAllAssetsInGroup(long assetIndex, long* out, long maxCount, short category, long subIndex,
                                 unsigned char filter);
long FE_CrAP_GetNumberOfAssetsInGroup(long assetIndex, long* positionOut, short category, long subIndex,
                                      unsigned char filter);
// The subcategory's name (the category's "all" text for index 0 of such a category); true when copied.
bool FE_CrAP_GetSubCategoryNameForCategoryAndSubcategoryIndex(short category, long subIndex, char* out,
                                                              unsigned long size);
// The names of the first three records of the current gender (or both) with that lock mode and value; the
// number written (0-3).
int FE_CrAP_GetFirstThreeItemsWithLockModeAndVal(int lockMode, int lockValue, char* name1, int size1, char* name2,
                                                 int size2, char* name3, int size3);
// Refills gFE_EquippedSponsorshipItems from the current profile's worn items (at most 64) and the held
// sponsorships; the count.
int32_t FE_CrAP_GetNumSponsorshipItems();
struct GolferData_t;
// The club item a roster record's club looks describe for club kind 0-5, or -1.
long FE_AssetIDFromClubStats(long clubKind, GolferData_t* stats);
// Frees the records, the symbols and the group table; every look-up finds nothing afterwards.
void FE_CrAP_FreeCrAP_DB();

// Whether a player's golfer is a created golfer (golfer ids 61 to 64).
bool GM_bIsIndexOfCrapGolfer(int32_t player);
