// The texture manager of the movie containers: one texture group per container, keyed by the container's
// data pointer.
#pragma once

#include <cstdint>

#include "platform/base/Ptr32.h"
#include "uiruntime/TArrayInternal.h"

struct TX_STextureGroup;

struct TxtInfo {
    ptr32<const void> key;      // the container's data pointer
    ptr32<const void> payload;  // the texture chunk's payload
    ptr32<TX_STextureGroup> group;
    int32_t groupId;
};
static_assert(sizeof(TxtInfo) == 16);

struct TextureManager {
    TArrayInternal<TxtInfo> mEntries;

    // A manager from the runtime's memory with room for 10 entries, or null.
    static TextureManager* Create();
    // Frees every entry's texture group (when the texture-group manager still has it), the entry array
    // and the manager.
    static void Destroy(TextureManager* manager);

    // The texture group of a container, built from the payload and entered in the texture-group manager
    // on first use; groupId receives its id. Null (id -1) when the payload is refused or no slot is free.
    TX_STextureGroup* GetTextureGroup(const void* containerKey, void* payload, uint32_t bytes, int32_t& groupId);
    // Frees the group of a container and forgets its entry (nothing when there is none).
    void ReleaseTextureGroup(const void* containerKey);
};
static_assert(sizeof(TextureManager) == 12);
