// The create-a-player catalogue's side chunks (icon map, colour map, head-start presets), the chunk
// clients' registration, the first record of each category and the look-ups built on the records.
#include <cstring>
#include <strings.h>

#include "career/UserInfo.h"
#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/Locale.h"
#include "core/UStream.h"
#include "createplayer/CrAPDB.h"
#include "createplayer/CrAPLocks.h"
#include "createplayer/CrAPSale.h"
#include "createplayer/CrAPInfo.h"
#include "platform/base/Diag.h"
#include "platform/base/FourCC.h"

// Each holder owns its loaded chunk, while the typed pointers and the count beside it only
// describe the bytes inside. A loader must refresh them as soon as it replaces the chunk, or they
// would point into freed memory.
TStreamData* gFE_CrAP_AssetIDMap_StreamData = nullptr;
uint16_t* gpFE_CrAP_AssetIDMap_Data = nullptr;
int32_t gFE_CrAP_AssetIDMap_Count = 0;
TStreamData* gFE_CrAP_ColorMap_StreamData = nullptr;
TStreamData* gFE_CrAP_HeadStart_StreamData = nullptr;
FE_CrAP_Head_Start_Asset_t* gpFE_CrAP_HeadStart_Data = nullptr;

namespace {

// Frees the chunk held so far and takes over the new one. The identity test matters when the same
// chunk is handed in again: without it the memory would be freed and then kept.
void Keep(TStreamData*& held, TStreamData* chunk) {
    if (held && held != chunk) gGolfAllocator.Free(held, 0);
    held = chunk;
}

// Null covers both a catalogue that is not open and an index GetAsset has no record for, so
// callers need one test.
FE_CrAP_Asset_t* Rec(long index) { return FE_CrAPDBMgr() ? FE_CrAPDBMgr()->GetAsset(index) : nullptr; }

}  // namespace

// Ties each chunk code to the loader that takes the chunk over. The CR_V and CR_B loaders accept
// data only between FE_CrAP_VitalsModuleInit and FE_CrAP_VitalsModuleClose; outside that span they
// free the chunk.
void FE_CrAP_RegisterStreamClients() {
    Stream_RegisterLoadChunkCallback(FourCC("CR_A"), &FE_CrAPDB::LoadDBfromStream, nullptr);
    Stream_RegisterLoadChunkCallback(FourCC("CRAB"), &FE_CrAPDB::Balls_LoadDBfromStream, nullptr);
    Stream_RegisterLoadChunkCallback(FourCC("CR_S"), &FE_CrAPDB::LoadSymbolsfromStream, nullptr);
    Stream_RegisterLoadChunkCallback(FourCC("CR_V"), &FE_CrAP_LoadVitalsSettingsfromStream, nullptr);
    Stream_RegisterLoadChunkCallback(FourCC("CR_B"), &FE_CrAP_LoadVitalsBuildfromStream, nullptr);
    Stream_RegisterLoadChunkCallback(FourCC("CR_H"), &FE_CrAP_LoadHeadStartFromStream, nullptr);
    Stream_RegisterLoadChunkCallback(FourCC("CR_C"), &FE_CrAP_LoadColorMapFromStream, nullptr);
    Stream_RegisterLoadChunkCallback(FourCC("CR_M"), &FE_CrAP_LoadAssetMapFromStream, nullptr);
}

void FE_CrAP_LoadAssetMapFromStream(TStreamData* chunk) {
    if (!chunk) return;
    Keep(gFE_CrAP_AssetIDMap_StreamData, chunk);
    uint8_t* bytes = chunk->data.get();
    // Entries are two bytes, so an odd last byte is dropped: 7 bytes give 3 entries. A chunk
    // without data gives a null map and a count of 0, which FE_CrAP_GetIconNumber answers with -1.
    const int32_t n = bytes ? static_cast<int32_t>(chunk->dataSize / 2) : 0;
    // The map is stored little-endian: each entry goes into the host's order in place.
    for (int32_t i = 0; i < n; ++i) {
        // Built by shifts, the value does not depend on the host's byte order: bytes 0x34, 0x12
        // become 0x1234. The memcpy then writes it back without asking for an aligned address.
        const uint16_t v = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        std::memcpy(bytes + 2 * i, &v, 2);
    }
    gpFE_CrAP_AssetIDMap_Data = reinterpret_cast<uint16_t*>(bytes);
    gFE_CrAP_AssetIDMap_Count = n;
}

void FE_CrAP_LoadColorMapFromStream(TStreamData* chunk) {
    if (!chunk) return;
    Keep(gFE_CrAP_ColorMap_StreamData, chunk);
}

void FE_CrAP_LoadHeadStartFromStream(TStreamData* chunk) {
    if (!chunk) return;
    Keep(gFE_CrAP_HeadStart_StreamData, chunk);
    // Must follow Keep, which may just have freed the memory the old pointer led to.
    gpFE_CrAP_HeadStart_Data = reinterpret_cast<FE_CrAP_Head_Start_Asset_t*>(chunk->data.get());
}

// Returns -1 for a missing map, an id outside it, or a stored value of 4900 and above: 4899 is
// passed on, 4900 is not.
int32_t FE_CrAP_GetIconNumber(long assetId) {
    if (!gpFE_CrAP_AssetIDMap_Data || assetId < 0 || assetId >= gFE_CrAP_AssetIDMap_Count) return -1;
    uint16_t v;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(gpFE_CrAP_AssetIDMap_Data) + 2 * assetId, 2);
    return v < 4900 ? v : -1;
}

// Works in two passes. The first finds the lowest record index of each category; the second lets
// records of categories 26-29 also count for the ordinary category GetEraItemCategory gives them,
// and lowers that category's first index where such a record comes earlier. The record table must
// be loaded before the call.
void FE_CrAP_SetupFirstAssetIDs() {
    if (!gFE_FirstAssetID || !FE_CrAPDBMgr()) return;
    FE_CrAPDB& db = *FE_CrAPDBMgr();
    const int32_t count = FE_CrAPDB::Count();
    // A category with no records keeps 0, the same value as one that starts at record 0, so
    // readers cannot tell the two apart from this table.
    for (int32_t c = 0; c < kFE_CrAP_NumCategories; ++c) gFE_FirstAssetID[c] = 0;
    bool seen[kFE_CrAP_NumCategories] = {};
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t c = db.GetAsset(i)->category;
        if (c < kFE_CrAP_NumCategories && !seen[c]) {
            seen[c] = true;
            gFE_FirstAssetID[c] = i;
        }
    }
    // Starts the second pass at the earliest record of the four categories. If one of them is
    // empty its 0 moves the start to record 0, which only lengthens the scan, since each record's
    // category is tested again.
    int32_t eraStart = count;
    for (int32_t c = 26; c <= 29; ++c)
        if (gFE_FirstAssetID[c] < eraStart) eraStart = gFE_FirstAssetID[c];
    int32_t mapped[kFE_CrAP_NumCategories];
    // The count lies above every valid index, so a category nothing maps to is left alone below.
    // With a first index of 120, a mapped record 90 lowers it to 90.
    for (int32_t& m : mapped) m = count;
    for (int32_t i = eraStart; i < count; ++i) {
        const FE_CrAP_Asset_t* r = db.GetAsset(i);
        if (r->category < 26 || r->category > 29) continue;
        // The record's category and subcategory index (its entry number is not needed here).
        const short c = r->category;
        const long subIndex = db.GetSubCategoryIndexForCategoryAndSubcategoryID(c, r->subCategory);
        short ordinary;
        long ordinarySub;
        db.GetEraItemCategory(c, subIndex, &ordinary, &ordinarySub);
        if (ordinary >= 0 && ordinary < kFE_CrAP_NumCategories && i < mapped[ordinary]) mapped[ordinary] = i;
    }
    for (int32_t c = 0; c < kFE_CrAP_NumCategories; ++c)
        if (mapped[c] < gFE_FirstAssetID[c]) gFE_FirstAssetID[c] = mapped[c];
}

long FE_CrAP_GetNumEntriesInCrAPDB() { return FE_CrAPDB::Count(); }

// Turns the record's colour name into an eight-character key, finds that key in the colour map and
// compares the id stored there with the one asked for. A record without a name, a missing map or
// an unknown key all give false.
bool FE_CrAP_AssetColorMatches(long assetIndex, ColorSearchID id) {
    const FE_CrAP_Asset_t* r = Rec(assetIndex);
    if (!r || r->colorName == 0xFFFF) return false;
    const char* stored = FE_CrAPDB::Symbol(r->colorName);
    if (!stored) return false;
    char name[32] = {};
    std::strncpy(name, stored, 31);
    // NONE is emptied and so matches no colour. N/A is swapped for the localised text, so its key
    // depends on the current language.
    if (strcasecmp(name, "NONE") == 0) {
        name[0] = 0;
    } else if (strcasecmp(name, "N/A") == 0) {
        const char* na = Locale_GetString("LOC_CAL_NA");
        std::memset(name, 0, sizeof name);
        if (na) std::strncpy(name, na, 31);
    }
    if (!name[0]) return false;
    // The key leaves the first character out, skips spaces and upper-cases by clearing bit 0x20.
    char key[8];
    int k = 0;
    // A stored "xDark Red" gives "DARKRED" and one padding space. The mask alters more than
    // letters: the digit 1 (0x31) becomes 0x11, so the map's keys have to follow the same rule to
    // match.
    for (const char* p = name + 1; *p && k < 8; ++p) {
        if (*p == ' ') continue;
        key[k++] = static_cast<char>(*p & ~0x20);
    }
    while (k < 8) key[k++] = ' ';
    const TStreamData* map = gFE_CrAP_ColorMap_StreamData;
    if (!map || !map->data) return false;
    const auto* records = reinterpret_cast<const FE_CrAP_ColorMap_t*>(map->data.get());
    const uint32_t n = map->dataSize / sizeof(FE_CrAP_ColorMap_t);
    // The first record with the key decides, even if its id differs from the one asked for. A
    // stored 67 stands for search id 3.
    for (uint32_t i = 0; i < n; ++i)
        if (std::memcmp(records[i].key, key, 8) == 0) return records[i].searchIdPlus64 - 64 == id;
    return false;
}

// The answer depends on the catalogue's current gender, so that must be set first. Records of
// gender 2 count for both.
long FE_CrAP_GetNumberOfSubcategoryIndicesForCategory(short category) {
    FE_CrAPDB* db = FE_CrAPDBMgr();
    if (!db) return 0;
    const int32_t count = FE_CrAPDB::Count();
    const int8_t gender = db->GetCurrentGender();
    // Distinct ids of the category's records that the current gender sees.
    uint16_t ids[kFE_CrAP_MaxRecords];
    long n = 0;
    for (int32_t i = 0; i < count; ++i) {
        const FE_CrAP_Asset_t* r = db->GetAsset(i);
        if (r->category != category || (r->gender != static_cast<uint8_t>(gender) && r->gender != 2)) continue;
        bool have = false;
        for (long k = 0; k < n && !have; ++k) have = ids[k] == r->subCategory;
        if (!have) ids[n++] = r->subCategory;
    }
    // Categories with a special text get one more index beyond the distinct ids: five ids then
    // give 6.
    const bool all = category >= 0 && category < kFE_CrAP_NumCategories && gFE_SpecialAllCategoryText[category][0];
    return n + (all ? 1 : 0);
}

// Writes the record's index into its wear slot, replacing what was there. It changes the stored
// golfer only and queues no part for loading.
void FE_CrAP_EquipAssetFromCategoryAndSubCategoryIndexAndEntryNum(short category, long subIndex, long entry) {
    FE_CrAPDB* db = FE_CrAPDBMgr();
    if (!db) return;
    const long index = db->GetAssetIndex(category, subIndex, entry, true);
    const FE_CrAP_Asset_t* r = db->GetAsset(index);
    if (!r) return;
    // The slot comes from catalogue data and indexes the equipped array, so an out-of-range value
    // must stop here.
    if (r->wearSlot < 0 || r->wearSlot >= kFE_CrAP_NumWearSlots) {
        Diag_Printf("create-a-player catalogue: record %ld has wear slot %d outside 0-53; not equipped", index,
                    r->wearSlot);
        return;
    }
    UserInfo* u = GetCurrentUserInfo();
    if (CrAPInfo_t* c = u ? u->GetCrAPInfo() : nullptr) c->equipped[r->wearSlot] = static_cast<int32_t>(index);
}

long FE_CrAP_GetLinkedAssetID(short category, long subIndex, long entry) {
    FE_CrAPDB* db = FE_CrAPDBMgr();
    if (!db) return -1;
    const long index = db->GetAssetIndex(category, subIndex, entry, true);
    const FE_CrAP_Asset_t* r = db->GetAsset(index);
    // Only with lock mode 28 is lockValue read as a record index. One link is followed: if the
    // linked record has a link of its own, that is left to the caller.
    if (!r || r->lockMode != 28) return index;
    const long linked = r->lockValue;
    if (!db->GetAsset(linked)) {
        Diag_Printf("create-a-player catalogue: record %ld links to record %ld outside the table; not followed",
                    index, linked);
        return index;
    }
    return linked;
}

bool GM_bIsIndexOfCrapGolfer(int32_t player) {
    // The range test comes first so that gg.golfer is not read outside players 0-3.
    return player >= 0 && player < 4 && gg.golfer[player] >= 61 && gg.golfer[player] <= 64;
}
