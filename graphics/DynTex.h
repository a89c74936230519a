// Dynamic textures: texture groups with a fixed number of slots and one fixed data buffer into which
// textures are added, removed, compacted, patched and tinted; and the loader that streams the textures
// of a request from an ".fxg" file on disc into such a group, a piece per frame, in file order.
//
// A dynamic group is entered in the texture-group registry, so ordinary lookups find its textures.
// Sizes: a level of w x h texels takes ceil(w * h * bits / 8) bytes, bits from the GX format (I4, C4,
// CMPR 4; I8, C8 8; IA4, RGB565, RGB5A3 16; RGBA8 32; anything else 0). Inside a group every level and
// the CLUT take that size rounded up to 32 bytes.
#pragma once

#include <cstdint>

#include "core/GolfAllocator.h"
#include "core/HashString.h"
#include "graphics/TextureGroup.h"

// Bits a texel (or a CLUT entry, through its TLUT format) of a GX format; 0 for formats without a size.
uint32_t DynTex_BitsPerTexel(int32_t format);

// One slot's bookkeeping.
struct DynTextureT {
    HashString id;  // cleared: removed
    int32_t mipCount;
    uint32_t levelSize[4];  // each rounded up to 32 bytes
    uint32_t clutSize;      // rounded up to 32 bytes; 0 without a CLUT
    uint32_t lastUse;       // stamped by the compositor
};

struct DynTexGroupT {
    DynTextureT* entries;
    TX_STextureGroup* group;
    uint32_t capacity;  // bytes of data
    uint32_t used;      // bytes of data used, from offset 0 up
    uint32_t useCounter;
    uint16_t textureCount;
    uint16_t slotCapacity;
    int16_t registrySlot;
    uint8_t* dataBase;  // where the record offsets count from
    uint8_t* dataBuffer;
    uint8_t inRegistry;
};

struct DynTexLoadInfoT {
    TX_STextureGroup* source;  // built over an ".fxg" table: level offsets are file positions
    int32_t file;              // file-layer slot; -1: no file
    int32_t baseOffset;        // added to each texture's level-0 offset
    int32_t parameter;         // carried for the compositor
    DynTexGroupT* destination;
};

struct DynTexLoadRequestT {
    DynTexLoadInfoT* loadInfo;
    void (*start)(void*);
    void* argument;
    void (*end)(void*);
    uint8_t inUse;
};

// One element of a patch list.
struct DynTexList_t {
    DynTexList_t() { id.Clear(); }
    HashString id;
    float* tint = nullptr;  // null: no tint
    int32_t additive = 0;   // non-zero: the additive tinter
};

constexpr int32_t kDynTexLoadListSize = 262;
constexpr int32_t kDynTexRequestCount = 10;
constexpr int32_t kDynTexSectorSize = 2048;

enum : int32_t {
    kDynTexIdle = 0,
    kDynTexLoading = 1,
    kDynTexHalting = 3,
};

class DynTex {
public:
    struct LoadEntry {
        TX_STextureGroupTexture* record;  // in the source group
        int32_t slot;                     // in the destination; -1 until added (or when the add failed)
    };

    DynTex(const Allocator& allocator, int32_t bufferSize);
    ~DynTex();
    DynTex(const DynTex&) = delete;
    DynTex& operator=(const DynTex&) = delete;

    // Groups. Create returns null (with a diagnostic) when memory runs out.
    DynTexGroupT* Create(int32_t slots, int32_t dataBytes, uint32_t loadParameter, uint32_t groupWord,
                         uint8_t groupByte);
    void Free(DynTexGroupT* group);
    void AddToTextureGroupManager(DynTexGroupT* group);
    void RemoveFromTextureGroupManager(DynTexGroupT* group);
    // The new slot, or -1 (with a diagnostic, nothing written) when every slot is taken or the data do
    // not fit.
    int32_t AddTexture(DynTexGroupT* group, TX_STextureGroupTexture* texture, TX_STextureGroupCLUT* clut,
                       void* texels, void* clutData, float* tint, int32_t additive);
    // Adds a texture whose data already lie at the data base; -1 when every slot is taken.
    int32_t AddTextureFromMemory(DynTexGroupT* group, TX_STextureGroupTexture* texture,
                                 TX_STextureGroupCLUT* clut);
    void Reset(DynTexGroupT* group);
    void Remove(DynTexGroupT* group, const HashString& id);
    bool Has(DynTexGroupT* group, const HashString& id);
    HashString GetTexIDByIndex(DynTexGroupT* group, int32_t index);
    int32_t GetNumTextures(DynTexGroupT* group);
    TX_STextureGroup* GetTextureGroup(DynTexGroupT* group);
    void Compact(DynTexGroupT* group);
    void Copy(DynTexGroupT* source, DynTexGroupT* destination);
    int32_t VRAMBind(DynTexGroupT* group);
    void VRAMUpload(DynTexGroupT*) {}
    void PatchTextureDataForAddedTexture(DynTexGroupT* group, int32_t slot, void* texels, float* tint,
                                         int32_t additive);
    void PatchClutDataForAddedTexture(DynTexGroupT* group, int32_t slot, void* clutData, float*, int32_t);
    void DoPatch(int32_t count, DynTexList_t* list);
    // The bytes a streamed load of the source group's texture [index] reads; 0 for a bad index.
    static uint32_t GetMemorySize(TX_STextureGroup* source, uint32_t index);

    // Streaming.
    DynTexLoadRequestT* GetFreeLoadRequest();
    void AddLoadRequestToQueue(DynTexLoadRequestT* request);
    void SetTexLoadInfo(DynTexLoadInfoT* info) { m_loadInfo = info; }
    void ResetAsyncLoader();
    void AddTextureToAsyncLoadList(const HashString& id);
    void BeginAsyncLoading();
    // 1 while there is work, 0 when idle.
    int32_t ProgressAsyncLoading();
    bool IsAsyncLoadingDone() const;
    void WaitEndOfTextureLoad();
    void RemoveAllLoadRequests();
    void LoadTexturesFromMemory(DynTexGroupT* group, uint8_t* data);

    // The file layer's completion of a read.
    static void AsyncReadCallback(uint32_t bytes, uint32_t failed);

    int32_t LoadListCount() const { return m_loadCount; }
    const LoadEntry& LoadListEntry(int32_t i) const { return m_loadList[i]; }
    int32_t State() const { return m_state; }
    bool ReadInFlight() const;

private:
    // Takes the next load-list entry that can be added to the destination and sets up its reads; false
    // when the list is done.
    bool StartNextTexture();
    void FinishRequest();
    // Tints level 0 of a slot (a DXT1 view) with the screen or additive tinter.
    void TintFirstLevel(DynTexGroupT* group, int32_t slot, float* tint, int32_t additive);

    uint8_t m_readDone;
    uint8_t m_textureComplete;
    int32_t m_readPosition;
    int32_t m_lastReadSize;
    int32_t m_readEnd;
    uint8_t* m_readBuffer;
    int32_t m_readBufferSize;
    uint8_t* m_copyDestination;
    DynTexLoadInfoT* m_loadInfo;
    LoadEntry m_loadList[kDynTexLoadListSize];
    int32_t m_loadCount;
    int32_t m_loadIndex;
    int32_t m_state;
    int32_t m_textureBytes;
    int32_t m_sectorPosition;
    DynTexLoadRequestT m_requests[kDynTexRequestCount];
    DynTexLoadRequestT* m_queue[kDynTexRequestCount];
    int32_t m_queueCount;
    DynTexLoadRequestT* m_current;
    int32_t m_bytesCopied;
    int32_t m_pieceLength;
    int32_t m_bufferOffset;
    int32_t m_copyLimit;  // bytes of the current texture's reserved space in the destination
    uint8_t m_piecePending;   // a read was issued whose piece is not copied yet
    uint8_t m_refusalReported;  // the current wait for another loader's read was reported
    uint8_t m_readFailed;       // the last read failed or found the end of the file
    Allocator m_allocator;
};

// The loader whose read is in flight (the completion finds it here).
extern DynTex* gpLoadMgr;

// Lookups by ID in a dynamic group: the first matching slot; null when none.
TX_STextureGroupTexture* DynTexGroup_GetTextureInfo(DynTexGroupT* group, const HashString& id);
void* DynTexGroup_GetCLUTData(DynTexGroupT* group, const HashString& id);
void* DynTexGroup_GetTextureData(DynTexGroupT* group, const HashString& id, int32_t level);
// Bytes a slot takes in the group's data (its levels and CLUT).
uint32_t DynTexGroup_SlotSpace(const DynTextureT& entry);
