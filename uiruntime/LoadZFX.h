// The movie container loader: one walk over a container's chunks, in place, that fills a registry entry
// with pointers to the movie data ("zifi") and constant file ("cons"), the rendering-unit files ("rubi"),
// the texture group of the texture chunks, the id table and the alpha table ("alph"), or hands the front
// end's stream table of contents ("zfxl") to the stream support.
//
// Every chunk is checked before it is used: at least 8 bytes, inside the container, its payload 4-aligned.
// The movie data and constant file are checked once after the walk (ZifMovieCheck.h). A refused container
// leaves its entry free (state 0), gives its texture group back and names the movie and the bad record.
#pragma once

#include <cstdint>

#include "uiruntime/TArrayInternal.h"
#include "uiruntime/ZifAnimations.h"
#include "uiruntime/ZifTextureManager.h"

struct TX_STextureGroup;
struct TX_STextureGroupTexture;

// The texture ids of a group: each texture's record and the number its name reads as; a record with the
// companion bit set takes the next record with it.
struct TextureGroupIdFinder {
    struct TextureGroupId {
        ptr32<TX_STextureGroupTexture> record;
        int32_t id;
    };
    TArrayInternal<TextureGroupId> mIds;
    int32_t mCount;

    TextureGroupIdFinder() : mCount(0) { mIds.init(); }
    ~TextureGroupIdFinder() { mIds.release(); }
    TextureGroupIdFinder(const TextureGroupIdFinder&) = delete;
    TextureGroupIdFinder& operator=(const TextureGroupIdFinder&) = delete;

    // False when the runtime had no memory for the table.
    bool BuildTextureTables(TX_STextureGroup* group);
    // The record of the first texture with the id, or null.
    TX_STextureGroupTexture* Find(int32_t id) const;
};

// The number a texture record's name reads as: its first 16 characters, base by prefix (decimal, "0x"
// hexadecimal, leading-zero octal).
int32_t ZifTextureIdOfRecord(const TX_STextureGroupTexture* record);

struct LoadZFX {
    uint8_t* mData;
    uint32_t mSize;
    uint32_t mCursor;
    const uint8_t* mAlpha;
    uint32_t mAlphaSize;
    ZifInfo_t* mInfo;
    ptr32<TX_STextureGroup>* mGroupField;
    const char* mFileName;

    LoadZFX(uint8_t* data, uint32_t size);

    // The lower-cased title of the head, or null when the block does not begin with a "zfxf" head holding
    // a terminated "titl"; the cursor is left as it was.
    const char* GetFileName();
    // Walks the container into the entry; true when it had "zifi" and "cons" (both sound), or "zfxl".
    bool ParseZfx(ZifInfo_t* info);
    bool LoadRuFiles(uint8_t* payload, uint32_t bytes);
    bool LoadTextures(ZifInfo_t* info, uint8_t* payload, uint32_t bytes);
    bool RebindTextureId();
    bool BuildAlphaTable();

private:
    bool mRefused = false;
    bool Refuse(const char* format, ...) __attribute__((format(printf, 2, 3)));
};

// Loads a container lying in memory (4-aligned, below 4 GiB, kept by the caller while the movie lives)
// into a registry entry: a new one (written back to slotIndex) when reserveNew is set, else the entry at
// slotIndex. The first movie registered while no entry has a level is loaded into "_level0".
bool LoadZFXFromBinary(void* data, int32_t size, int32_t& slotIndex, bool reserveNew);
