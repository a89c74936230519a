// The movie registry: the host's record of every movie container it holds, one entry per container,
// found by the movie's file name (case-insensitively, first match in index order). Entries are never
// removed while the registry lives; a free entry (state 0) is reused.
//
// States: 0 free, 1 reserved, 2 reserved with a preload range, 3 available (parsed, not in use),
// 4 in use by the runtime.
#pragma once

#include <cstdint>

#include "platform/base/Ptr32.h"
#include "uiruntime/TArrayInternal.h"
#include "uiruntime/ZIF.h"

struct TX_STextureGroup;

// One rendering-unit file of a container.
struct ZifRUFile_t {
    int32_t slotIndex;  // of the owning registry entry
    ptr32<uint8_t> data;
    uint32_t size;
    uint32_t cursor;  // used while walking the unit's records
};
static_assert(sizeof(ZifRUFile_t) == 16);

enum ZifInfoState : int32_t {
    kZifInfoFree = 0,
    kZifInfoReserved = 1,
    kZifInfoPreloadRange = 2,
    kZifInfoAvailable = 3,
    kZifInfoInUse = 4,
};

struct alignas(16) ZifInfo_t {
    int32_t slotIndex;  // -1 after a reset
    ptr32<uint8_t> movieData;
    ptr32<uint8_t> constFile;
    TArrayInternal<int32_t> idTable;  // character index to rendering-unit file or texture ordinal; -1 none
    TArrayInternal<ZifRUFile_t> ruFiles;
    TArrayInternal<int32_t> alphaTable;  // one value per texture ordinal
    int32_t level;                       // -1 when not loaded as a level
    ptr32<TX_STextureGroup> textureGroup;  // owned by the texture manager
    int32_t textureGroupId;                // -1 none
    int32_t streamed;                      // -1 new, 0 reserved
    uint8_t preloaded;
    int32_t state;
    ptr32<char> name;  // lower-case; "" when none
    uint8_t nameOwned;  // the name is a 32-byte buffer of the entry

    int32_t GetIsUsed() const { return state; }
    void SetIsUsed(int32_t s) { state = s; }
    const char* GetZifFileName() const { return name.get(); }
    // Frees the tables and an owned name and returns every field but the streamed and preloaded flags
    // to its starting value. The texture group is not freed.
    void Reset();
};
static_assert(sizeof(ZifInfo_t) == 80);

class ZifAnimations {
public:
    TArrayInternal<ptr32<ZifInfo_t>> mInfos;

    static ZifAnimations* InitZifAnimationsManager();
    static void CloseZifAnimationsManager();
    static ZifAnimations* GetZifAnimationsManager();
    static ZifAnimations* sZifAnimations;

    int32_t GetNbrAnimations() const { return mInfos.count; }
    // No bound check: callers pass indices below GetNbrAnimations.
    ZifInfo_t* GetZifInfo(int32_t index) const { return mInfos[index].get(); }
    // The first free entry, or a new one appended; -1 only when the runtime has no memory for it.
    int32_t GetIndexFirstNotUsed();
    // The first entry of this name, or -1 (also for a null or empty name).
    int32_t GetAnimationIndex(const char* name) const;
};
static_assert(sizeof(ZifAnimations) == 12);

// 0 when both are null or the same pointer, 1 when exactly one is null, else the case-insensitive
// comparison.
int stricmp2(const char* a, const char* b);

// Reserves an entry for a movie that will arrive through the stream; null when the name is taken.
ZifInfo_t* ReserveZifSpot(const char* name);

// Host slot 9: hands an available movie (state 3) of that name to the runtime.
void ZifStartLoadAnimation(const char* name, ZifFile* file);
// Host slot 10: the runtime has freed the movie; its entry becomes available again.
void zifFreeAnimation(ZifInfo_t* entry);
// Host slot 24: the rendering-unit file of the index's id-table entry, null when none.
ZifRUFile_t* zifLoadRenderingUnit(ZifInfo_t* entry, int index);
