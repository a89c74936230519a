#include "uiruntime/ZifTextureManager.h"

#include "graphics/TextureGroup.h"
#include "graphics/TextureGroupManager.h"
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
