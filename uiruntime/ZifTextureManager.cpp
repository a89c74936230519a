/*
 * Maps a movie container's data address to the texture group built from it, so repeated requests
 * get the same group and id. A miss builds the group, enters it in the texture-group manager for
 * an id and only then records the entry; release goes back through that id and drops the entry.
 * Requests are not counted, so one release ends the group for everyone who got it.
 */
#include "uiruntime/ZifTextureManager.h"

#include "graphics/TextureGroup.h"
#include "graphics/TextureGroupManager.h"
#include "platform/base/Diag.h"
#include "uiruntime/ZIF.h"

TextureManager* TextureManager::Create() {
    auto* m = static_cast<TextureManager*>(ZifHostAlloc(sizeof(TextureManager)));
    if (m == nullptr) return nullptr;
    m->mEntries.init();
    m->mEntries.reserve(10);
    return m;
}

void TextureManager::Destroy(TextureManager* manager) {
    if (manager == nullptr) return;
    TArrayInternal<TxtInfo>& entries = manager->mEntries;
    // Takes the last entry's key and removes the first entry that has it. The last entry itself
    // ends the search at the latest, so the inner loop stays inside the array.
    while (entries.count > 0) {
        const uint32_t key = entries[entries.count - 1].key.raw();
        int32_t i = 0;
        while (entries[i].key.raw() != key) ++i;
        TxtInfo& info = entries[i];
        if (TX_STextureGroup* group = info.group) {
            group->groupByteA = 0;
            group->groupByteB = 0;
        }
        if (TG_spGetTextureGroup(info.groupId) != nullptr) TG_vFreeTextureGroupID(info.groupId);
        entries.removeSwap(i);
    }
    entries.release();
    ZifHostFreeSize(manager, sizeof(TextureManager));
}

TX_STextureGroup* TextureManager::GetTextureGroup(const void* containerKey, void* payload, uint32_t bytes,
                                                  int32_t& groupId) {
    const uint32_t key = AddrOf(containerKey);
    for (int32_t i = 0; i < mEntries.count; ++i) {
        if (mEntries[i].key.raw() == key) {
            groupId = mEntries[i].groupId;
            return mEntries[i].group;
        }
    }
    groupId = -1;
    // Room is made before the group exists: if the push below failed, nothing would remember the
    // id to free.
    if (!mEntries.reserve(mEntries.count + 1)) return nullptr;
    Allocator::tempAlloc = Allocator(0, static_cast<eMemoryPools>(1), 1, 16);
    TX_STextureGroup* group = TX_spDownloadDirectData(Allocator::tempAlloc, payload, bytes, nullptr, 0);
    if (group == nullptr) return nullptr;
    const int32_t id = TG_iAddTextureGroup(group);
    if (id < 0) {
        Diag_Printf("TextureManager: no texture-group slot for a movie container's textures");
        // Without an id the group cannot be freed through the manager, so it is freed directly.
        TX_vFreeTextureGroup(group);
        return nullptr;
    }
    TxtInfo info;
    info.key = containerKey;
    info.payload = payload;
    info.group = group;
    info.groupId = id;
    mEntries.push_back(info);
    groupId = id;
    return group;
}

void TextureManager::ReleaseTextureGroup(const void* containerKey) {
    const uint32_t key = AddrOf(containerKey);
    for (int32_t i = 0; i < mEntries.count; ++i) {
        if (mEntries[i].key.raw() != key) continue;
        if (TX_STextureGroup* group = mEntries[i].group) {
            group->groupByteA = 0;
            group->groupByteB = 0;
        }
        if (TG_spGetTextureGroup(mEntries[i].groupId) != nullptr) TG_vFreeTextureGroupID(mEntries[i].groupId);
        mEntries.removeSwap(i);
        return;
    }
}
