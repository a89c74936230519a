/*
 * Keeps the records of movie containers behind one global pointer. A record moves by its state:
 * GetIndexFirstNotUsed finds or appends a free one, ReserveZifSpot names it and marks it reserved,
 * ZifStartLoadAnimation turns an available one into one in use and passes its data to the runtime,
 * and zifFreeAnimation makes it available again. InitZifAnimationsManager has to run first:
 * without a registry, reserving and loading return without effect.
 */
#include "uiruntime/ZifAnimations.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "platform/base/Diag.h"
#include "uiruntime/ZifAPI.h"
#include "uiruntime/ZifStreamSupport.h"
#include "uiruntime/ZifValue.h"

ZifAnimations* ZifAnimations::sZifAnimations = nullptr;

namespace {

char kEmptyName[1] = {0};

}  // namespace

void ZifInfo_t::Reset() {
    slotIndex = -1;
    state = kZifInfoFree;
    textureGroupId = -1;
    textureGroup = nullptr;
    // Only a name the entry owns is freed; otherwise the pointer may be the shared kEmptyName. The
    // size of 32 has to match the buffer ReserveZifSpot allocates.
    if (nameOwned != 0) ZifHostFreeSize(name.get(), 32);
    name = kEmptyName;
    nameOwned = 0;
    ruFiles.release();
    idTable.release();
    alphaTable.release();
    movieData = nullptr;
    constFile = nullptr;
    level = -1;
}

ZifAnimations* ZifAnimations::InitZifAnimationsManager() {
    void* memory = ZifHostAlloc(sizeof(ZifAnimations));
    if (memory == nullptr) {
        sZifAnimations = nullptr;
        return nullptr;
    }
    auto* registry = new (memory) ZifAnimations();
    registry->mInfos.init();
    sZifAnimations = registry;
    return registry;
}

void ZifAnimations::CloseZifAnimationsManager() {
    ZifAnimations* registry = sZifAnimations;
    if (registry == nullptr) return;
    for (int32_t i = 0; i < registry->mInfos.count; ++i) {
        ZifInfo_t* info = registry->mInfos[i].get();
        info->Reset();
        ZifHostFreeSize(info, sizeof(ZifInfo_t));
    }
    registry->mInfos.release();
    ZifHostFreeSize(registry, sizeof(ZifAnimations));
    sZifAnimations = nullptr;
}

ZifAnimations* ZifAnimations::GetZifAnimationsManager() { return sZifAnimations; }

// The entry returned stays free until the caller sets its state, so a second call before that
// gives the same index.
int32_t ZifAnimations::GetIndexFirstNotUsed() {
    for (int32_t i = 0; i < mInfos.count; ++i)
        if (mInfos[i]->state == kZifInfoFree) return i;
    void* memory = ZifHostAlloc(sizeof(ZifInfo_t));
    if (memory == nullptr || !mInfos.reserve(mInfos.count + 1)) {
        Diag_Printf("ZifAnimations: no runtime memory for registry entry %d", mInfos.count);
        if (memory != nullptr) ZifHostFreeSize(memory, sizeof(ZifInfo_t));
        return -1;
    }
    auto* info = new (memory) ZifInfo_t();
    info->slotIndex = -1;
    info->movieData = nullptr;
    info->constFile = nullptr;
    info->idTable.init();
    info->ruFiles.init();
    info->alphaTable.init();
    info->level = -1;
    info->textureGroup = nullptr;
    info->textureGroupId = -1;
    info->streamed = -1;
    info->preloaded = 0;
    info->state = kZifInfoFree;
    info->name = kEmptyName;
    info->nameOwned = 0;
    mInfos.push_back(ptr32<ZifInfo_t>(info));
    return mInfos.count - 1;
}

int32_t ZifAnimations::GetAnimationIndex(const char* name) const {
    // Free entries carry an empty name, so an empty search text would match one of them if it were
    // let through.
    if (name == nullptr || name[0] == 0) return -1;
    for (int32_t i = 0; i < mInfos.count; ++i)
        if (stricmp2(mInfos[i]->name.get(), name) == 0) return i;
    return -1;
}

int stricmp2(const char* a, const char* b) {
    if (a == b) return 0;
    if (a == nullptr || b == nullptr) return 1;
    return Zif_stricmp(a, b);
}

ZifInfo_t* ReserveZifSpot(const char* name) {
    ZifAnimations* registry = ZifAnimations::sZifAnimations;
    if (registry == nullptr || name == nullptr) return nullptr;
    if (registry->GetAnimationIndex(name) >= 0) return nullptr;
    const int32_t index = registry->GetIndexFirstNotUsed();
    if (index < 0) return nullptr;
    // The buffer is obtained before the entry is touched, so a failure here leaves the entry free
    // and unchanged.
    auto* buffer = static_cast<char*>(ZifHostAlloc(32));
    if (buffer == nullptr) {
        Diag_Printf("ZifAnimations: no runtime memory for the name of reserved movie \"%.31s\"", name);
        return nullptr;
    }
    ZifInfo_t* info = registry->GetZifInfo(index);
    info->streamed = 0;
    info->preloaded = 1;
    if (info->nameOwned != 0) ZifHostFreeSize(info->name.get(), 32);
    // At most 31 characters are kept, followed by the closing zero: a name of 40 characters is
    // stored as its first 31.
    std::strncpy(buffer, name, 32);
    buffer[31] = 0;
    info->name = buffer;
    info->nameOwned = 1;
    info->state = kZifInfoReserved;
    return info;
}

void ZifStartLoadAnimation(const char* name, ZifFile* file) {
    ZifAnimations* registry = ZifAnimations::sZifAnimations;
    if (registry == nullptr) return;
    const int32_t index = registry->GetAnimationIndex(name);
    if (index < 0) return;
    ZifInfo_t* info = registry->GetZifInfo(index);
    if (info->state != kZifInfoAvailable) return;
    // The state changes before the load call, so the entry already counts as in use while the
    // runtime works on it, and a second request for the same name is turned away by the check
    // above.
    info->state = kZifInfoInUse;
    ZifCompleteAnimationAsyncLoad(file, info->movieData.get(), info->constFile.get(), info);
}

void zifFreeAnimation(ZifInfo_t* entry) {
    if (entry == nullptr) return;
    entry->state = kZifInfoAvailable;
    entry->level = -1;
    // A preloaded movie that LoadMovie streamed on demand goes as soon as the runtime lets it go.
    ZifStreamSupport* support = GetZifStreamSupport();
    if (entry->preloaded == 0 || support == nullptr || entry->name.get() == nullptr) return;
    for (int32_t i = 0; i < support->mItems.count; ++i) {
        const PreLoadItem& item = support->mItems[i];
        if (item.list != kZifOnDemandSlot || item.name[0] == 0 || Zif_stricmp(item.name, entry->name.get()) != 0)
            continue;
        // The name is copied because item is only a reference into mItems; the call below then
        // does not depend on that list staying as it is.
        char name[32];
        std::snprintf(name, sizeof name, "%s", item.name);
        support->mReleaseManager.ReleaseStreamName(name);
        return;
    }
}

ZifRUFile_t* zifLoadRenderingUnit(ZifInfo_t* entry, int index) {
    if (entry == nullptr || index < 0 || index >= entry->idTable.count) return nullptr;
    const int32_t file = entry->idTable[index];
    if (file < 0 || file >= entry->ruFiles.count) return nullptr;
    // A table value of 2 yields the address of ruFiles[2], while -1 fails the range check and
    // yields null. The pointer leads into the table's own storage, so it is good only until the
    // table is released.
    return &entry->ruFiles[file];
}
