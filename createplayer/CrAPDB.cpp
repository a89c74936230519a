// The create-a-player asset database: module tables, chunk clients, record access and numbering.
#include "createplayer/CrAPDB.h"

#include <cstring>
#include <initializer_list>

#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/Locale.h"
#include "core/UStream.h"
#include "createplayer/CrAPLocks.h"
#include "createplayer/CrAPSale.h"
#include "createplayer/CrAPInfo.h"
#include "game/GameState.h"
#include "platform/base/Diag.h"
#include "platform/base/FourCC.h"

// ---- module state -------------------------------------------------------------------------------------

FE_CrAPDBHeader* FE_CrAPDB::gFE_CrAPDB = nullptr;
// Zeroed means master is 0, and with master 0 CheckSearchFilter passes everything, so the lists
// start unfiltered.
FE_CrAP_Filter_t gFE_CrAP_Filter{};
int32_t* gFE_FirstAssetID = nullptr;
// Per group, the index of the record that stands for it in the lists, or -1 while unclaimed.
// CheckAsset with grouping and the entry walks claim a group when they first meet one of its
// members, so even a plain count can write here.
int16_t* gFE_Group_CurrentAssetIndexTable = nullptr;
// The text doubles as a flag: a category has an all-items entry exactly when its text is not empty
// (see HasAllItems), and that entry shifts the category's subcategory indices by one.
char gFE_SpecialAllCategoryText[kFE_CrAP_NumCategories][32];
int32_t FE_CrAP_subCats[kFE_CrAP_SubcatCacheSlots][kFE_CrAP_MaxSubcats];
// Slot s caches the ids of the category named here: FE_CrAP_subCats[s] holds them and
// FE_CrAP_nLastSubcats[s] says how many are valid. The three must change together.
int32_t FE_CrAP_LastCategoryForSubcats[kFE_CrAP_SubcatCacheSlots] = {30, 30, 30, 30, 30};
int32_t FE_CrAP_nLastSubcats[kFE_CrAP_SubcatCacheSlots];
int32_t FE_CrAP_LastUsedIndex = -1;
int32_t firstBallAssetIndex = -1;
uint8_t sbGroupingEnabled = 1;
FE_CrAP_SponsorItem_t* gFE_EquippedSponsorshipItems = nullptr;
int32_t gFE_NumEquippedSponsorshipItems = 0;
TStreamData* gFE_CrAP_StreamData = nullptr;
TStreamData* gStreamSymbolData = nullptr;
TStreamData* gFE_CrAP_BallStreamData = nullptr;
uint8_t gFE_CrAP_StreamAllocFast = 0;
uint8_t gFE_CrAP_StreamSymbolsAllocFast = 0;

// Codes 0 to 11 per gender, era category (26 to 29) and subcategory index (0 to 11).
const int32_t sEraModeCategoryLookup[2][4][12] = {
    {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 9},
     {0, 1, 2, 5, 6, 7, 8, 10, 11, 9, 3, 4},
     {0, 1, 2, 5, 6, 7, 8, 10, 11, 3, 4, 9}},
    {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
     {0, 1, 2, 3, 4, 5, 6, 10, 11, 8, 9, 7},
     {0, 1, 2, 5, 6, 10, 11, 8, 9, 7, 3, 4},
     {0, 1, 2, 5, 6, 10, 11, 8, 3, 4, 9, 0}},
};

namespace {

FE_CrAPDB s_FE_CrAPDB;

// Whether the symbol blob's missing terminator has been reported since it arrived.
bool sReportedUnterminated = false;
// Whether an out-of-range group id, or an era look-up without a mapping, has been reported since the
// records arrived.
bool sReportedBadGroup = false;
bool sReportedNoEraMapping = false;

// Indexed by category; nullptr means the category gets no all-items entry.
constexpr const char* kAllItemsKeys[kFE_CrAP_NumCategories] = {
    "LOC_CRAP_ALL_HEADWEAR", "LOC_CRAP_ALL_SHIRTS", "LOC_CRAP_ALL_PANTS", nullptr, nullptr, nullptr, nullptr,
    "LOC_CRAP_ALL_SHOES", "LOC_CRAP_ALL_EYEWEAR", nullptr, nullptr, nullptr, "LOC_CRAP_ALL_EQUIPMENT", nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, "LOC_CRAP_ALL_WATCHES", "LOC_CRAP_ALL_MISC", nullptr, nullptr,
    "LOC_CRAP_ALL_SOCKS", nullptr, nullptr, "LOC_CRAP_ALL_1850_ITEMS", "LOC_CRAP_ALL_1900_ITEMS",
    "LOC_CRAP_ALL_1950_ITEMS", "LOC_CRAP_ALL_1970_ITEMS"};

// Returns null when the allocator fails, so callers have to check before they use the block.
void* AllocZeroed(size_t size) {
    void* p = gGolfAllocator.Alloc(size, QV::TagValuePair(QV::kTagAlignment, 16));
    if (p) std::memset(p, 0, size);
    return p;
}
// Takes the pointer by reference and nulls it, so freeing the same global twice does nothing the
// second time.
template <typename T>
void FreeBlock(T*& p) {
    if (p) gGolfAllocator.Free(p, 0);
    p = nullptr;
}

FE_CrAPDBHeader* Hdr() { return FE_CrAPDB::gFE_CrAPDB; }

// The bounds check behind the index-based look-ups: a missing header, a missing table or an index
// outside 0 to count - 1 gives null, which lets callers pass -1 straight through.
FE_CrAP_Asset_t* Rec(long index) {
    const FE_CrAPDBHeader* h = Hdr();
    if (!h || !h->records || index < 0 || index >= h->count) return nullptr;
    return &h->records[index];
}

// Gender 2 on a record fits both genders; 0 and 1 must equal the header's current gender. Nothing
// passes before the header exists.
bool GenderPasses(const FE_CrAP_Asset_t& r) {
    const FE_CrAPDBHeader* h = Hdr();
    return h && (r.gender == static_cast<uint8_t>(h->currentGender) || r.gender == 2);
}

bool HasAllItems(long category) {
    return category >= 0 && category < kFE_CrAP_NumCategories && gFE_SpecialAllCategoryText[category][0] != 0;
}

// Start index for a walk over one category. Falling back to 0 for a bad category or a missing
// table costs time but skips no record, since the walks test the category of the records they
// meet.
long FirstOf(long category) {
    if (category < 0 || category >= kFE_CrAP_NumCategories || !gFE_FirstAssetID) return 0;
    return gFE_FirstAssetID[category];
}

bool IsEra(uint8_t category) { return category >= 26 && category <= 29; }

bool ValidGroup(int32_t g) { return g >= 0 && g < kFE_CrAP_NumGroups; }

// Returns the id even when it is out of range, so test it with ValidGroup before using it as an
// index. The report is made once per load to keep the walks from flooding the log.
int32_t GroupOf(const FE_CrAP_Asset_t& r) {
    const int32_t g = r.groupId;
    if (!ValidGroup(g) && !sReportedBadGroup) {
        sReportedBadGroup = true;
        Diag_Printf("create-a-player catalogue: record %ld has group id %d outside 0-%d; it stands alone",
                    FE_CrAPDB::IndexOf(&r), g, kFE_CrAP_NumGroups - 1);
    }
    return g;
}

// The subcategory test of a record already in the category: with an all-items entry id -1 takes every
// subcategory.
bool SubMatches(long category, long subId, uint16_t recordSub) {
    // Without an all-items entry, id -1 matches nothing, because a record's id is an unsigned
    // 16-bit value.
    if (HasAllItems(category) && subId == -1) return true;
    return subId == static_cast<long>(recordSub);
}

// Whether the entry walk starts a new entry at record i (not the first passing one).
bool StartsNewEntry(long i, bool grouping) {
    // With grouping off, by argument or by the global switch, each passing record is an entry of
    // its own.
    if (!grouping || !sbGroupingEnabled || i <= 0) return true;
    const FE_CrAP_Asset_t& r = Hdr()->records[i];
    const int32_t g = GroupOf(r);
    if (!ValidGroup(g)) return true;
    // Compares with the record directly before i in the table, whether or not that one passed, so
    // members of a group need to lie next to each other to share an entry. Groups 5, 5, 7 in a row
    // give new entries at the first and third record.
    return g != static_cast<int32_t>(Hdr()->records[i - 1].groupId);
}

CrAPInfo_t* CurrentCrAPInfo() {
    UserInfo* u = GetCurrentUserInfo();
    return u ? u->GetCrAPInfo() : nullptr;
}

// Tests bit index % 32 of word index / 32: index 37 is bit 5 of word 1. Null bits or an index past
// the profile's words read as not set, so a missing profile owns nothing.
bool Bit(const be32* bits, long index) {
    if (!bits || index < 0 || index >= CrAPInfo_t::kBitWords * 32) return false;
    return (bits[index / 32] & (1u << (index % 32))) != 0;
}

// Needed whenever the records or the current gender change, because the cached lists depend on
// both. Resetting the last used index to -1 makes the next fill start at slot 0.
void EmptySubcategoryCache() {
    for (int s = 0; s < kFE_CrAP_SubcatCacheSlots; ++s) {
        for (int32_t& id : FE_CrAP_subCats[s]) id = -1;
        FE_CrAP_LastCategoryForSubcats[s] = kFE_CrAP_NoCategory;
        FE_CrAP_nLastSubcats[s] = 0;
    }
    FE_CrAP_LastUsedIndex = -1;
}

// Gathers the category's subcategory ids in order of first appearance among the records its gender
// serves, from the category's first record; stops at 64. Returns the count.
int32_t GatherSubcats(long category, int32_t* ids) {
    int32_t n = 0;
    const FE_CrAPDBHeader* h = Hdr();
    if (!h || !h->records) return 0;
    for (long i = FirstOf(category); i < h->count && n < kFE_CrAP_MaxSubcats; ++i) {
        const FE_CrAP_Asset_t& r = h->records[i];
        if (r.category != category || !GenderPasses(r)) continue;
        const int32_t id = r.subCategory;
        bool have = false;
        // A linear search keeps the ids in first-seen order, and that order defines the
        // subcategory index.
        for (int32_t k = 0; k < n && !have; ++k) have = ids[k] == id;
        if (!have) ids[n++] = id;
    }
    return n;
}

// The subcategory id a list call works with: every subcategory for category -1 or index -1.
long ListSubId(short category, long subIndex) {
    // Turns the caller's index into the id that CheckAsset compares. Index 0 of a category with an
    // all-items entry also comes back as -1.
    if (category == -1 || subIndex == -1) return -1;
    return FE_CrAPDBMgr()->GetSubCategoryIDForCategoryAndSubcategoryIndex(category, subIndex);
}

long ListStart(short category) { return category == -1 ? 0 : FirstOf(category); }

// Takes ownership of the new chunk and frees the one it replaces. The comparison keeps a chunk
// that is delivered twice from being freed while still in use.
void TakeChunk(TStreamData*& held, TStreamData* chunk) {
    if (held && held != chunk) gGolfAllocator.Free(held, 0);
    held = chunk;
}

}  // namespace

// ---- the singleton ------------------------------------------------------------------------------------

FE_CrAPDB::~FE_CrAPDB() { ms_Singleton = nullptr; }

FE_CrAPDB* FE_CrAPDBMgr() { return Singleton<FE_CrAPDB>::ms_Singleton; }

// Turns a record's symbol reference into text inside the symbol blob. Null comes back when no blob
// is loaded, when the reference lies past its end, or when no terminator follows. The pointer goes
// stale once the blob is freed or replaced.
const char* FE_CrAPDB::Symbol(uint16_t ref) {
    const FE_CrAPDBHeader* h = Hdr();
    if (!h || !h->symbols || h->symbolSize <= 0) return nullptr;
    // References count in two-byte steps, so reference 100 starts at byte 200 and 16 bits reach
    // 128 KB of text.
    const int64_t at = 2 * static_cast<int64_t>(ref);
    if (at >= h->symbolSize) return nullptr;
    const char* s = h->symbols + at;
    // The search is bounded by the bytes left in the blob, so callers can treat the result as an
    // ordinary C string.
    if (!std::memchr(s, 0, static_cast<size_t>(h->symbolSize - at))) {
        if (!sReportedUnterminated) {
            sReportedUnterminated = true;
            Diag_Printf("create-a-player catalogue: symbol %u runs to the end of the blob without a terminator; "
                        "it names nothing",
                        ref);
        }
        return nullptr;
    }
    return s;
}

int32_t FE_CrAPDB::Count() {
    const FE_CrAPDBHeader* h = Hdr();
    return h && h->records ? h->count : 0;
}

// Plain pointer subtraction: the record has to point into the loaded table for the result to mean
// anything. Callers that need a valid index compare it with Count afterwards, as CheckAsset does.
long FE_CrAPDB::IndexOf(const FE_CrAP_Asset_t* record) {
    const FE_CrAPDBHeader* h = Hdr();
    if (!h || !h->records || !record) return -1;
    return static_cast<long>(record - h->records);
}

// ---- life cycle ---------------------------------------------------------------------------------------

void FE_CrAPDB::InitModule() {
    // A second start without a close gives the first one's blocks back instead of losing them.
    if (gFE_CrAPDB) CloseModule();
    gFE_CrAPDB = static_cast<FE_CrAPDBHeader*>(AllocZeroed(sizeof(FE_CrAPDBHeader)));
    // The header allocation can fail; the other functions check for a null header for that reason.
    if (gFE_CrAPDB) gFE_CrAPDB->changeFlag = 1;
    gFE_FirstAssetID = static_cast<int32_t*>(AllocZeroed(kFE_CrAP_NumCategories * sizeof(int32_t)));
    gFE_EquippedSponsorshipItems = static_cast<FE_CrAP_SponsorItem_t*>(
        AllocZeroed(kFE_CrAP_MaxSponsorshipItems * sizeof(FE_CrAP_SponsorItem_t)));
    gFE_NumEquippedSponsorshipItems = 0;
    // These are dropped, not freed: if the module was already open, CloseModule has just released
    // them.
    gFE_CrAP_StreamData = gStreamSymbolData = gFE_CrAP_BallStreamData = nullptr;
    gFE_CrAP_AssetIDMap_StreamData = gFE_CrAP_ColorMap_StreamData = gFE_CrAP_HeadStart_StreamData = nullptr;
    gpFE_CrAP_AssetIDMap_Data = nullptr;
    gFE_CrAP_AssetIDMap_Count = 0;
    gpFE_CrAP_HeadStart_Data = nullptr;
    gFE_Group_CurrentAssetIndexTable = nullptr;
    firstBallAssetIndex = -1;
    sReportedUnterminated = sReportedBadGroup = sReportedNoEraMapping = false;
    FE_CrAP_VitalsModuleInit();
    ResetAllSearchFilters();
    // Reads the texts through Locale_GetString, so the locale has to be usable before the module
    // starts. The texts decide which categories have an all-items entry.
    InitSpecialAllCategories();
    EmptySubcategoryCache();
}

void FE_CrAPDB::CloseModule() {
    FE_CrAP_VitalsModuleClose();
    FreeBlock(gFE_CrAP_StreamData);
    FreeBlock(gFE_CrAP_HeadStart_StreamData);
    // The data pointers and the count are cleared along with their chunks, so nobody follows them
    // into freed memory.
    gpFE_CrAP_HeadStart_Data = nullptr;
    FreeBlock(gFE_CrAP_ColorMap_StreamData);
    FreeBlock(gFE_CrAP_AssetIDMap_StreamData);
    gpFE_CrAP_AssetIDMap_Data = nullptr;
    gFE_CrAP_AssetIDMap_Count = 0;
    FreeBlock(gFE_CrAP_BallStreamData);
    FreeBlock(gStreamSymbolData);
    // With the header gone IsCrAPDBLoaded turns false, and a stream chunk that arrives later is
    // dropped and freed.
    FreeBlock(gFE_CrAPDB);
    FreeBlock(gFE_FirstAssetID);
    FreeBlock(gFE_EquippedSponsorshipItems);
    gFE_NumEquippedSponsorshipItems = 0;
    FreeBlock(gFE_Group_CurrentAssetIndexTable);
    firstBallAssetIndex = -1;
}

// Releases the records and symbols but keeps the module open: the header, the first-record table
// and the ball colours stay, so a new record chunk can be loaded without InitModule.
void FE_CrAP_FreeCrAP_DB() {
    FE_CrAPDBHeader* h = FE_CrAPDB::gFE_CrAPDB;
    // The header's count and pointers go with the blocks: look-ups would otherwise read the freed table.
    if (h && h->count > 0)
        Diag_Printf("create-a-player catalogue: %d records freed; look-ups find nothing until the next load",
                    h->count);
    FreeBlock(gFE_CrAP_StreamData);
    FreeBlock(gStreamSymbolData);
    FreeBlock(gFE_Group_CurrentAssetIndexTable);
    if (h) {
        h->records = nullptr;
        h->count = 0;
        h->symbols = nullptr;
        h->symbolSize = 0;
    }
    firstBallAssetIndex = -1;
    EmptySubcategoryCache();
}

void FE_CrAPDB::UnRegisterStreamClients() {
    for (const char* id : {"CR_A", "CRAB", "CR_S", "CR_V", "CR_H", "CR_M"})
        Stream_UnregisterLoadChunkCallback(FourCC(id[0], id[1], id[2], id[3]));
}

// Tells whether the module's header exists, not whether records have arrived; use Count for that.
bool FE_CrAPDB::IsCrAPDBLoaded() { return gFE_CrAPDB != nullptr; }

// Takes ownership of the chunk and uses its data in place as the record table. The order matters:
// header first, then fresh group and subcategory state, then the first-record table, and last the
// sale information.
void FE_CrAPDB::LoadDBfromStream(TStreamData* chunk) {
    if (!chunk) return;
    FE_CrAPDBHeader* h = gFE_CrAPDB;
    if (!h) {
        Diag_Printf("create-a-player catalogue: records arrived before the module started; dropped");
        gGolfAllocator.Free(chunk, 0);
        return;
    }
    gFE_CrAP_StreamAllocFast = chunk->memoryClass == 1;
    // Integer division drops a partial record at the end of the chunk.
    int32_t count = static_cast<int32_t>(chunk->dataSize / sizeof(FE_CrAP_Asset_t));
    if (count > kFE_CrAP_MaxRecords) {
        Diag_Printf("create-a-player catalogue: %d records exceed the profile's %d item bits; the rest are cut",
                    count, kFE_CrAP_MaxRecords);
        // Ownership, wardrobe and lock state are bits indexed by record number, so a record past
        // the limit would have no bit of its own.
        count = kFE_CrAP_MaxRecords;
    }
    TakeChunk(gFE_CrAP_StreamData, chunk);
    // The table points into the chunk, which is why the chunk is held until the next load or the
    // module's close.
    h->records = count > 0 ? reinterpret_cast<FE_CrAP_Asset_t*>(chunk->data.get()) : nullptr;
    h->count = h->records ? count : 0;
    FreeBlock(gFE_Group_CurrentAssetIndexTable);
    gFE_Group_CurrentAssetIndexTable =
        static_cast<int16_t*>(AllocZeroed(kFE_CrAP_NumGroups * sizeof(int16_t)));
    // Zeroed memory will not do here, because 0 is a valid record index; -1 marks a group no
    // record stands for yet.
    if (gFE_Group_CurrentAssetIndexTable)
        for (int32_t g = 0; g < kFE_CrAP_NumGroups; ++g) gFE_Group_CurrentAssetIndexTable[g] = -1;
    // Rewrites the category in the loaded table itself, ahead of the first-record set-up.
    // CheckSearchFilter refuses the hidden category while the filter is on.
    for (int32_t i = 0; i < h->count; ++i)
        if (h->records[i].lockMode == 41) h->records[i].category = kFE_CrAP_HiddenCategory;
    firstBallAssetIndex = -1;
    sReportedBadGroup = sReportedNoEraMapping = false;
    // The cached subcategory lists were gathered from the records this table replaces.
    EmptySubcategoryCache();
    FE_CrAP_SetupFirstAssetIDs();
    // Six updates, kinds -2, -3 and -4 with 0 and 1 each. They come last so that the records and
    // the first-record table are already in place.
    if (gg.mode != GS_IG_SETUP) {
        for (int kind : {-2, -3, -4}) {
            FE_CrAP_UpdateSaleInfo(kind, 0);
            FE_CrAP_UpdateSaleInfo(kind, 1);
        }
    }
}

void FE_CrAPDB::LoadSymbolsfromStream(TStreamData* chunk) {
    if (!chunk) return;
    FE_CrAPDBHeader* h = gFE_CrAPDB;
    if (!h) {
        Diag_Printf("create-a-player catalogue: symbols arrived before the module started; dropped");
        gGolfAllocator.Free(chunk, 0);
        return;
    }
    gFE_CrAP_StreamSymbolsAllocFast = chunk->memoryClass == 1;
    TakeChunk(gStreamSymbolData, chunk);
    h->symbols = reinterpret_cast<const char*>(chunk->data.get());
    // Masking the top bit keeps the signed size from going negative, which Symbol would take for
    // an empty blob.
    h->symbolSize = static_cast<int32_t>(chunk->dataSize & 0x7FFFFFFFu);
    sReportedUnterminated = false;
}

void FE_CrAPDB::Balls_LoadDBfromStream(TStreamData* chunk) {
    // A missing chunk is ignored like the other two clients do (the ball table would otherwise be read
    // through a null record).
    if (!chunk) {
        Diag_Printf("create-a-player catalogue: a null ball-colour chunk is ignored");
        return;
    }
    FE_CrAPDBHeader* h = gFE_CrAPDB;
    if (!h) {
        Diag_Printf("create-a-player catalogue: ball colours arrived before the module started; dropped");
        gGolfAllocator.Free(chunk, 0);
        return;
    }
    TakeChunk(gFE_CrAP_BallStreamData, chunk);
    h->balls = reinterpret_cast<const FE_CrAP_Ball_t*>(chunk->data.get());
    // Whole colour records only; getIconColorRGB checks this count before it indexes the table.
    h->ballCount = static_cast<int32_t>(chunk->dataSize / sizeof(FE_CrAP_Ball_t));
}

// ---- record access ------------------------------------------------------------------------------------

FE_CrAP_Asset_t* FE_CrAPDB::GetAsset(long index) { return Rec(index); }

FE_CrAP_Asset_t* FE_CrAPDB::GetAsset(short category, long subIndex, long entry) {
    return Rec(GetAssetIndex(category, subIndex, entry, true));
}

// Finds the record behind a list position by walking the category and counting entries. A negative
// entry is taken as 0, and -1 means that the walk ended first. With grouping, the answer is the
// record standing for the group, which can differ from the one where the entry begins.
long FE_CrAPDB::GetAssetIndex(short category, long subIndex, long entry, bool grouping) {
    const int32_t count = Count();
    if (count == 0) return -1;
    if (entry < 0) entry = 0;
    const long subId = ListSubId(category, subIndex);
    FE_CrAP_Asset_t* records = Hdr()->records;
    long current = -1;
    for (long i = ListStart(category); i < count; ++i) {
        const FE_CrAP_Asset_t& r = records[i];
        // Asked without grouping, so members that do not stand for their group still pass;
        // StartsNewEntry folds them into one entry instead.
        if (!CheckAsset(&r, category, subId, false)) continue;
        if (current < 0 || StartsNewEntry(i, grouping)) {
            ++current;
            if (current > entry) break;
            if (current != entry) continue;
            if (!grouping || !sbGroupingEnabled || !gFE_Group_CurrentAssetIndexTable) return i;
            const int32_t g = GroupOf(r);
            if (!ValidGroup(g)) return i;
            int16_t& stands = gFE_Group_CurrentAssetIndexTable[g];
            // An unclaimed group is claimed by the record that opened the entry, so later look-ups
            // give the same answer until something changes the table.
            if (stands == -1) stands = static_cast<int16_t>(i);
            return stands;
        }
    }
    return -1;
}

// Copies the record's name and turns a bar, or the UTF-8 broken bar C2 A6, into the three bytes of
// the trademark sign. Without a record or symbol the buffer gets an empty string. The result is
// terminated within size, and a long name is cut.
void FE_CrAPDB::GetAssetNameFromAssetID(int index, char* buffer, unsigned long size) {
    if (!buffer || size == 0) return;
    const FE_CrAP_Asset_t* r = Rec(index);
    const char* name = r ? Symbol(r->name) : nullptr;
    unsigned long out = 0;
    if (name) {
        const auto* p = reinterpret_cast<const uint8_t*>(name);
        while (*p && out < size) {
            const bool bar = *p == '|';
            const bool broken = p[0] == 0xC2 && p[1] == 0xA6;
            if (bar || broken) {
                // The sign goes in only if all three bytes fit: with size 32 it may start at 29 at
                // the latest. Otherwise the marker is skipped, and the source still advances.
                if (size >= 2 && out < size - 2) {
                    buffer[out++] = static_cast<char>(0xE2);
                    buffer[out++] = static_cast<char>(0x84);
                    buffer[out++] = static_cast<char>(0xA2);
                }
                p += bar ? 1 : 2;
                continue;
            }
            buffer[out++] = static_cast<char>(*p++);
        }
    }
    // A full buffer gives up its last byte for the terminator.
    if (out >= size) out = size - 1;
    buffer[out] = 0;
}

int FE_CrAPDB::GetSponsorFromAssetID(int index) {
    const FE_CrAP_Asset_t* r = Rec(index);
    // The fallbacks differ between these getters: 16 for the sponsor, -1 for the level and 0 for
    // the gender, so a gender of 0 does not prove that the record exists.
    return r ? r->sponsor : 16;
}

int FE_CrAPDB::GetPartLevelFromAssetIndex(long index) {
    const FE_CrAP_Asset_t* r = Rec(index);
    return r ? r->level : -1;
}

int FE_CrAPDB::GetAssetGender(long index) {
    const FE_CrAP_Asset_t* r = Rec(index);
    return r ? r->gender : 0;
}

signed char FE_CrAPDB::GetCurrentGender() { return gFE_CrAPDB ? gFE_CrAPDB->currentGender : 0; }

void FE_CrAPDB::SetCurrentGender(signed char gender) {
    if (!gFE_CrAPDB) return;
    // GatherSubcats leaves out records of the other gender, so the cached indices hold for one
    // gender only.
    if (gFE_CrAPDB->currentGender != gender) EmptySubcategoryCache();
    gFE_CrAPDB->currentGender = gender;
}

// The record index the current profile wears in the slot. A slot out of range or a missing profile
// gives -1, which equals no record index.
long FE_CrAPDB::GetEquippedAsset(short slot) {
    if (slot < 0 || slot >= kFE_CrAP_NumWearSlots) return -1;
    const CrAPInfo_t* c = CurrentCrAPInfo();
    return c ? static_cast<long>(c->equipped[slot].get()) : -1;
}

// ---- counting and numbering ---------------------------------------------------------------------------

long FE_CrAPDB::GetNumberOfEntriesForCategoryAndSubcategoryIndex(short category, long subIndex) {
    const int32_t count = Count();
    const long subId = ListSubId(category, subIndex);
    long n = 0;
    for (long i = ListStart(category); i < count; ++i)
        if (CheckAsset(&Hdr()->records[i], category, subId, true)) ++n;
    return n;
}

long FE_CrAPDB::GetFilteredNumberOfEntriesForCategoryAndSubcategoryIndex(short category, long subIndex,
                                                                         bool levelRange) {
    // With no records the count is 0 and the loop does not run, so the missing table is not
    // touched.
    const int32_t count = Count();
    const long subId = ListSubId(category, subIndex);
    long n = 0;
    for (long i = ListStart(category); i < count; ++i) {
        const FE_CrAP_Asset_t* r = &Hdr()->records[i];
        // The glove test gets the caller's subcategory index, not the id, because it compares with
        // a list position.
        if (CheckAsset(r, category, subId, true) && CheckSearchFilter(i, levelRange) &&
            CheckGloveHandedness(r, category, subIndex))
            ++n;
    }
    return n;
}

// Translates position n in the filtered list to its position in the unfiltered one. If unfiltered
// entries 0, 3 and 4 pass the filter, n = 1 gives 3.
long FE_CrAPDB::GetFilteredEntryForCategoryAndSubcategoryIndex(short category, long subIndex, int n,
                                                               bool levelRange) {
    const int32_t count = Count();
    const long filtered = GetFilteredNumberOfEntriesForCategoryAndSubcategoryIndex(category, subIndex, levelRange);
    // A position past the end wraps to the first entry: 12 of 10 becomes 0. If nothing passes, n
    // is still set to 0 and the function answers -1.
    if (n >= 0 && n >= filtered) n = 0;
    if (category == -1) {
        if (n < 0 || n >= count) return -1;
    } else if (n < 0 || n >= filtered) {
        return -1;
    }
    const long subId = ListSubId(category, subIndex);
    long unfiltered = -1, passed = -1;
    for (long i = ListStart(category); i < count; ++i) {
        const FE_CrAP_Asset_t* r = &Hdr()->records[i];
        if (!CheckAsset(r, category, subId, true)) continue;
        ++unfiltered;
        if (CheckSearchFilter(i, levelRange) && CheckGloveHandedness(r, category, subIndex)) {
            ++passed;
            if (passed == n) return unfiltered;
        }
    }
    return -1;
}

// Does in two walks what a filtered look-up per entry would do in many. The return value is the
// number of entries that pass and may exceed max; no more than max are written. A null out only
// counts.
long FE_CrAPDB::GetFilteredAssetIndices(short category, long subIndex, bool levelRange, int16_t* out, long max) {
    const int32_t count = Count();
    const long subId = ListSubId(category, subIndex);
    // Pass 1: the unfiltered entry numbers of the entries that pass, as the filtered count walks them.
    long passed = 0, unfiltered = -1;
    for (long i = ListStart(category); i < count; ++i) {
        const FE_CrAP_Asset_t* r = &Hdr()->records[i];
        if (!CheckAsset(r, category, subId, true)) continue;
        ++unfiltered;
        if (!CheckSearchFilter(i, levelRange) || !CheckGloveHandedness(r, category, subIndex)) continue;
        // Until pass 2 replaces them, the slots of out hold entry numbers, not record indices.
        if (out != nullptr && passed < max) out[passed] = static_cast<int16_t>(unfiltered);
        ++passed;
    }
    const long wanted = out != nullptr ? (passed < max ? passed : max) : 0;
    // Pass 2: each entry number to its record, as GetAssetIndex with grouping resolves it; the numbers
    // rise, so one walk serves them all. An entry the walk does not reach names no record (-1).
    long k = 0, current = -1;
    for (long i = ListStart(category); i < count && k < wanted; ++i) {
        const FE_CrAP_Asset_t& r = Hdr()->records[i];
        if (!CheckAsset(&r, category, subId, false)) continue;
        if (current >= 0 && !StartsNewEntry(i, true)) continue;
        ++current;
        while (k < wanted && out[k] < current) out[k++] = -1;
        // Entries the filter refused have no slot in out, so the walk counts them and moves on.
        // With 0, 3 and 4 wanted, entries 1 and 2 are passed over here.
        if (k >= wanted || out[k] != current) continue;
        long index = i;
        if (sbGroupingEnabled && gFE_Group_CurrentAssetIndexTable) {
            const int32_t g = GroupOf(r);
            if (ValidGroup(g)) {
                int16_t& stands = gFE_Group_CurrentAssetIndexTable[g];
                if (stands == -1) stands = static_cast<int16_t>(i);
                index = stands;
            }
        }
        out[k++] = static_cast<int16_t>(index);
    }
    while (k < wanted) out[k++] = -1;
    return passed;
}

// Counts the filtered entries that lie before the record. The record itself need not pass, and an
// index the walk does not reach gives the total. Gloves are counted without regard to handedness.
long FE_CrAPDB::GetZeroBasedOffsetOfAssetID(long index, short category, long subIndex) {
    const int32_t count = Count();
    const long subId = ListSubId(category, subIndex);
    long n = 0;
    for (long i = ListStart(category); i < count; ++i) {
        if (i == index) return n;
        if (CheckAsset(&Hdr()->records[i], category, subId, true) && CheckSearchFilter(i, false)) ++n;
    }
    return n;
}

// The way back from a record to its triple; a null output is skipped. An index outside the table
// gives no category, -1 and -1.
void FE_CrAPDB::GetCategorySubcategoryAndEntryNumFromAssetID(long index, short* category, long* subIndex,
                                                             long* entry, bool grouping) {
    const FE_CrAP_Asset_t* r = Rec(index);
    if (!r) {
        if (category) *category = kFE_CrAP_NoCategory;
        if (subIndex) *subIndex = -1;
        if (entry) *entry = -1;
        return;
    }
    const short c = r->category;
    const long subId = r->subCategory;
    if (category) *category = c;
    if (subIndex) *subIndex = GetSubCategoryIndexForCategoryAndSubcategoryID(c, subId);
    if (!entry) return;
    long current = -1;
    // Walks up to and including the record, so the last entry opened is the one it belongs to. The
    // grouping argument must match the one later given to GetAssetIndex.
    for (long i = FirstOf(c); i <= index; ++i) {
        if (!CheckAsset(&Hdr()->records[i], c, subId, false)) continue;
        if (current < 0 || StartsNewEntry(i, grouping)) ++current;
    }
    *entry = current < 0 ? 0 : current;
}

// Turns a subcategory id into its list index through the cache; -1 means the id does not occur for
// the current gender.
long FE_CrAPDB::GetSubCategoryIndexForCategoryAndSubcategoryID(short category, long subId) {
    if (!Count()) return -1;
    int slot = -1;
    for (int s = 0; s < kFE_CrAP_SubcatCacheSlots; ++s)
        if (FE_CrAP_LastCategoryForSubcats[s] == category) slot = s;
    if (slot < 0) {
        // Slots are reused in turn: the one after the last filled is overwritten, wrapping at the
        // end.
        slot = (FE_CrAP_LastUsedIndex + 1) % kFE_CrAP_SubcatCacheSlots;
        if (slot < 0) slot = 0;
        FE_CrAP_LastUsedIndex = slot;
        FE_CrAP_LastCategoryForSubcats[slot] = category;
        for (int32_t& id : FE_CrAP_subCats[slot]) id = -1;
        FE_CrAP_nLastSubcats[slot] = GatherSubcats(category, FE_CrAP_subCats[slot]);
    }
    const int32_t n = FE_CrAP_nLastSubcats[slot];
    // A full list may have been cut at the limit, so its indices are not used.
    if (n >= kFE_CrAP_MaxSubcats) return -1;
    for (int32_t k = 0; k < n; ++k)
        if (FE_CrAP_subCats[slot][k] == subId) return k + (HasAllItems(category) ? 1 : 0);
    return -1;
}

long FE_CrAPDB::GetSubCategoryIDForCategoryAndSubcategoryIndex(short category, long subIndex) {
    if (category == -1) return -1;
    // Undoes the shift made by GetSubCategoryIndexForCategoryAndSubcategoryID: index 0 is the
    // all-items entry, and index 3 reads position 2.
    if (HasAllItems(category)) {
        if (subIndex == 0) return -1;
        --subIndex;
    }
    int32_t ids[kFE_CrAP_MaxSubcats];
    // Gathers afresh rather than through the cache, so a call costs a walk from the category's
    // first record. List functions therefore resolve the id once, before their loop.
    const int32_t n = GatherSubcats(category, ids);
    if (n >= kFE_CrAP_MaxSubcats) return kFE_CrAP_NoSubcategoryId;
    if (subIndex < 0 || subIndex >= n) return kFE_CrAP_NoSubcategoryId;
    return ids[subIndex];
}

// Maps an era category and subcategory index to the ordinary category, and for category 12 also
// its subcategory index. For gender 0, category 27, index 9 the table gives code 10, which is
// category 2. Input without a mapping gives no category and 30.
void FE_CrAPDB::GetEraItemCategory(short category, long subIndex, short* outCategory, long* outSubIndex) {
    short c = kFE_CrAP_NoCategory;
    long s = 30;
    const int8_t gender = GetCurrentGender();
    if (category >= 26 && category <= 29) {
        if (gender < 0 || gender > 1 || subIndex < 0 || subIndex > 11) {
            if (!sReportedNoEraMapping) {
                sReportedNoEraMapping = true;
                Diag_Printf("create-a-player catalogue: no era mapping for gender %d, category %d, subcategory "
                            "index %ld",
                            gender, category, subIndex);
            }
        } else {
            const int32_t code = sEraModeCategoryLookup[gender][category - 26][subIndex];
            // Code 0 is the all-items position and answers category -1. Codes 1 to 5 keep their
            // number as the index under category 12, and 6 becomes index 7 there; the other codes
            // leave the index at 30.
            if (code == 0) c = -1;
            else if (code <= 5) c = 12, s = code;
            else if (code == 6) c = 12, s = 7;
            else {
                static constexpr short kByCode[12] = {0, 0, 0, 0, 0, 0, 0, 0, 7, 23, 2, 1};
                c = kByCode[code];
            }
        }
    }
    if (outCategory) *outCategory = c;
    if (outSubIndex) *outSubIndex = s;
}

// Looks for a record that uses both the swap node and the tint. The first such record wins;
// failing that, the last one with the node alone is returned, or -1.
long FE_CrAPDB::GetAssetIndexFromCatAndSwapNode(short category, const HashString& node, const HashString& tint) {
    const int32_t count = Count();
    const long start = category == -1 ? 0 : FirstOf(category);
    // The range ends where the next category begins, so it relies on records lying in category
    // order. The last category and -1 run to the end of the table.
    const long end = (category == -1 || category >= 29) ? count : FirstOf(category + 1);
    long fallback = -1;
    for (long i = start; i < end && i < count; ++i) {
        const FE_CrAP_Asset_t& r = Hdr()->records[i];
        for (int k = 0; k < 5; ++k) {
            HashString n;
            n.Set(Symbol(r.swapNode[k]));
            if (!n.IsEquals(node)) continue;
            fallback = i;
            for (int t = 0; t < 5; ++t) {
                HashString tn;
                tn.Set(Symbol(r.tint[t]));
                if (tn.IsEquals(tint)) return i;
            }
        }
    }
    return fallback;
}

bool FE_CrAPDB::UserOwnsNonFreeCategoryItem(int profileSlot, short category) {
    UserManager* m = USERMgr();
    if (!m || profileSlot < 0 || profileSlot > 3) return false;
    UserInfo* u = m->GetUserInfoSlot(static_cast<UserNumber>(profileSlot), 0);
    const CrAPInfo_t* c = u ? u->GetCrAPInfo() : nullptr;
    if (!c) return false;
    for (long i = 0; i < Count(); ++i) {
        const FE_CrAP_Asset_t& r = Hdr()->records[i];
        // Level 0 items do not count, and an owned item whose lock bit is set does not either.
        // Gender and grouping are ignored.
        if (r.category == category && r.level != 0 && Bit(c->ownedBits, i) && !Bit(c->lockedBits, i)) return true;
    }
    return false;
}

// ---- tests ----------------------------------------------------------------------------------------------

bool FE_CrAPDB::CheckAsset(const FE_CrAP_Asset_t* record, short category, long subId, bool grouping) {
    const long index = IndexOf(record);
    if (index < 0 || index >= Count()) return false;
    bool groupPasses = true;
    if (grouping && sbGroupingEnabled && gFE_Group_CurrentAssetIndexTable) {
        const int32_t g = GroupOf(*record);
        if (ValidGroup(g)) {
            int16_t& stands = gFE_Group_CurrentAssetIndexTable[g];
            // The first member tested becomes the one that stands for the group, so the order of
            // the walk decides which one is shown.
            if (stands == -1) stands = static_cast<int16_t>(index);
            else groupPasses = stands == index;
        }
    }
    const bool genderPasses = GenderPasses(*record);
    if (category == -1) {
        switch (record->category) {
            // Category -1 takes just these categories and leaves the subcategory id out of
            // account.
            case 0: case 1: case 2: case 7: case 8: case 12: case 19: case 20: case 23:
            case 26: case 27: case 28: case 29:
                return genderPasses && groupPasses;
            default:
                return false;
        }
    }
    if (!genderPasses || !groupPasses) return false;
    if (record->category == category) return SubMatches(category, subId, record->subCategory);
    if (!IsEra(record->category)) return false;
    // In an era record assetId is the index of another record, and that record decides where the
    // item is listed under an ordinary category.
    const FE_CrAP_Asset_t* named = Rec(record->assetId);
    if (!named) {
        Diag_Printf("create-a-player catalogue: record %ld names record %d outside the table", index,
                    static_cast<int>(record->assetId));
        return false;
    }
    if (subId != 1 && subId == static_cast<long>(named->subCategory)) return true;
    const long namedSub = GetSubCategoryIndexForCategoryAndSubcategoryID(named->category, named->subCategory);
    short mapped;
    GetEraItemCategory(named->category, namedSub, &mapped, nullptr);
    return mapped == category;
}

// Applies the search filter to one record; the conditions that are switched on must all hold. With
// master off even an index outside the table passes, so callers test the record with CheckAsset
// first.
bool FE_CrAPDB::CheckSearchFilter(long index, bool levelRange) {
    const FE_CrAP_Filter_t& f = gFE_CrAP_Filter;
    if (!f.master) return true;
    const FE_CrAP_Asset_t* r = Rec(index);
    if (!r || r->category == kFE_CrAP_HiddenCategory) return false;
    if (f.categoryOn && f.categoryArmed) {
        if (r->category != f.category) return false;
        if (!SubMatches(f.category, f.subCategoryId, r->subCategory)) return false;
    }
    bool result = true;
    if (f.sponsorOn && r->sponsor != f.sponsor) result = false;
    if (f.levelOn) {
        // The range form accepts levels 0 to 2 and ignores the filter's own level.
        const bool ok = levelRange ? (r->level >= 0 && r->level <= 2) : r->level == f.level;
        if (!ok) result = false;
    }
    // Skipped once another test has failed, as the colour match is a call of its own.
    if (f.colorOn && result) result = FE_CrAP_AssetColorMatches(index, f.colorSearchId);
    UserInfo* user = GetCurrentUserInfo();
    const CrAPInfo_t* c = user ? user->GetCrAPInfo() : nullptr;
    const be32* owned = c ? c->ownedBits : nullptr;
    // Without a profile the bits are null and nothing counts as owned, so ownedOnly refuses
    // everything and notOwnedOnly nothing.
    if (f.ownedOnly && !Bit(owned, index)) result = false;
    if (f.notOwnedOnly && Bit(owned, index)) result = false;
    if (f.inWardrobeOnly && !Bit(c ? c->wardrobeBits : nullptr, index)) result = false;
    if (f.lockedOnly || f.unlockedOnly) {
        const bool locked = user && FE_CrAP_IsItemLocked(static_cast<int>(index), *user);
        if (f.lockedOnly && !locked) result = false;
        if (f.unlockedOnly && locked) result = false;
    }
    if (f.markedOnly && !Bit(c ? c->bits4 : nullptr, index)) result = false;
    if (f.attributeOn) {
        const FE_CrAP_Asset_t* source = r;
        if (r->lockMode == 28) {
            // Follows the link one step; the linked record supplies the modifiers, while the other
            // tests keep using the record itself.
            if (const FE_CrAP_Asset_t* linked = Rec(r->lockValue)) source = linked;
            else
                Diag_Printf("create-a-player catalogue: record %ld links to record %d outside the table; its own "
                            "modifiers are used",
                            index, static_cast<int>(r->lockValue));
        }
        if (f.attribute != source->mod1Attribute && f.attribute != source->mod2Attribute) result = false;
    }
    if (f.categoryGroupOn) {
        // Group -1 means anything but the era categories 26 to 29.
        if (f.categoryGroup == -1 ? IsEra(r->category) : r->category != f.categoryGroup) result = false;
    }
    // A missing profile or a bad slot gives -1, so the item counts as not equipped.
    if (f.equippedOnly && result) result = GetEquippedAsset(r->wearSlot) == index;
    if (f.notEquippedOnly && result) result = GetEquippedAsset(r->wearSlot) != index;
    return result;
}

// Keeps the glove that fits the golfer: wear slot 10 for a left-handed profile, 9 otherwise,
// including when there is no profile. In mixed lists only records of these two slots are tested;
// other items pass.
bool FE_CrAPDB::CheckGloveHandedness(const FE_CrAP_Asset_t* record, short category, long subIndex) {
    if (!record) return false;
    const bool applies = (category == -1 || subIndex == -1) ? (record->wearSlot == 9 || record->wearSlot == 10)
                                                             : (category == 12 && subIndex == 9);
    if (!applies) return true;
    const CrAPInfo_t* c = CurrentCrAPInfo();
    const bool left = c && c->leftHanded == 1;
    return (record->wearSlot == 10 && left) || (record->wearSlot == 9 && !left);
}

void FE_CrAPDB::ResetAllSearchFilters() {
    FE_CrAP_Filter_t& f = gFE_CrAP_Filter;
    // Clears the switches and leaves the stored values, such as sponsor or level, as they were.
    // They have no effect until their switch is set again.
    f.categoryOn = f.categoryArmed = f.master = f.sponsorOn = f.levelOn = f.colorOn = 0;
    f.ownedOnly = f.notOwnedOnly = f.inWardrobeOnly = f.markedOnly = f.lockedOnly = f.unlockedOnly = 0;
    f.attributeOn = f.categoryGroupOn = f.equippedOnly = f.notEquippedOnly = 0;
    f.resetMark = 50;
}

void FE_CrAPDB::InitSpecialAllCategories() {
    std::memset(gFE_SpecialAllCategoryText, 0, sizeof gFE_SpecialAllCategoryText);
    for (int c = 0; c < kFE_CrAP_NumCategories; ++c) {
        if (!kAllItemsKeys[c]) continue;
        const char* text = Locale_GetString(kAllItemsKeys[c]);
        // Copying at most 31 characters into the zeroed row leaves the last byte as the
        // terminator. A missing or empty text means that the category has no all-items entry.
        if (text) std::strncpy(gFE_SpecialAllCategoryText[c], text, 31);
    }
}

// ---- the handle -----------------------------------------------------------------------------------------

HashString FE_CrAP_Asset_p::getSwapPart(int i) const {
    HashString h;
    h.Clear();
    // A null record or an index outside 0 to 4 returns the cleared hash.
    if (m_record && i >= 0 && i < 5) h.Set(FE_CrAPDB::Symbol(m_record->swapPart[i]));
    return h;
}

HashString FE_CrAP_Asset_p::getSwapNode(int i) const {
    HashString h;
    h.Clear();
    if (m_record && i >= 0 && i < 5) h.Set(FE_CrAPDB::Symbol(m_record->swapNode[i]));
    return h;
}

uint32_t FE_CrAP_Asset_p::getItemSpecificData() const { return m_record ? m_record->itemData.get() : 0; }

// A ball is an item at subcategory index 7 of category 12. Era categories 26 to 28 are tested
// under their own number, with the same id. Grouping is off so that a ball counts even when
// another stands for its group.
bool FE_CrAP_Asset_p::isBall() const {
    if (!m_record || !FE_CrAPDBMgr()) return false;
    const uint8_t c = m_record->category;
    const short category = (c == 26 || c == 27 || c == 28) ? c : 12;
    FE_CrAPDB& db = *FE_CrAPDBMgr();
    return db.CheckAsset(m_record, category, db.GetSubCategoryIDForCategoryAndSubcategoryIndex(12, 7), false);
}

uint8_t FE_CrAP_Asset_p::getIconColorRGB(int colour, ColorIndex channel) const {
    const FE_CrAPDBHeader* h = Hdr();
    if (!m_record || !h || FE_CrAPDB::IndexOf(m_record) < 0 || FE_CrAPDB::IndexOf(m_record) >= h->count) return 0;
    if (IsEra(m_record->category)) return 255;
    // Searched for once and kept until the records change, which is why loading and freeing set it
    // back to -1. The search stops at the first record after the run of balls.
    if (firstBallAssetIndex == -1) {
        for (long i = 0; i < h->count; ++i) {
            const FE_CrAP_Asset_t* r = &h->records[i];
            const bool ball = FE_CrAP_Asset_p(const_cast<FE_CrAP_Asset_t*>(r)).isBall() && !IsEra(r->category);
            if (ball && firstBallAssetIndex == -1) firstBallAssetIndex = static_cast<int32_t>(i);
            else if (!ball && firstBallAssetIndex != -1) break;
        }
    }
    if (firstBallAssetIndex == -1 || !h->balls || colour < 0 || colour > 3 || channel < 0 || channel > 2) return 0;
    uint8_t answer = 0;
    for (long i = firstBallAssetIndex; i < h->count; ++i) {
        if (h->records[i].assetId != m_record->assetId) continue;
        // The colour table runs parallel to the balls: with the first ball at record 400, record
        // 403 uses colour entry 3. If several records share the assetId, the last one with a
        // colour entry gives the answer.
        const long k = i - firstBallAssetIndex;
        if (k >= h->ballCount) continue;  // no colour record this far: nothing is read past the table
        answer = h->balls[k].colours[colour][channel];
    }
    return answer;
}
