// INTERIM: see character/Character.h.
#include <cstring>
#include <initializer_list>

#include "character/Character.h"
#include "core/GolfAllocator.h"
#include "core/UMemPool.h"

TCharacter* Character_LoadFromStream(TStreamData*, TStreamData*) {
    auto* c = static_cast<TCharacter*>(
        gGolfAllocator.Alloc(sizeof(TCharacter), QV::TagValuePair(QV::kTagAlignment, 64)));
    if (!c) return nullptr;
    std::memset(static_cast<void*>(c), 0, sizeof *c);
    Character_InitRecord(c);
    Character_InitAnimation(c, false);
    return c;
}

namespace {
UMemPoolS* MakePool(int32_t elementSize) {
    Allocator a(0, kMemoryPoolDefault, 1, 16);
    return CreateMemPoolFunc(a, 12, elementSize, 1, 16, __FILE__, __LINE__);
}
}  // namespace

void Character_MakeAnimPools() {
    Character_FreeAnimPools();
    gAnimMemPool_SKAChannel = MakePool(sizeof(TSKAChannel));
    gAnimMemPool_SKABlender = MakePool(sizeof(TSKABlender));
    gAnimMemPool_SkeletonState = MakePool(sizeof(TSkeletonState));
    gAnimMemPool_MorphState = MakePool(sizeof(TMorphState));
}

void Character_FreeAnimPools() {
    for (UMemPoolS** p : {&gAnimMemPool_SKAChannel, &gAnimMemPool_SKABlender, &gAnimMemPool_SkeletonState,
                          &gAnimMemPool_MorphState}) {
        if (*p) DeleteMemPool(*p);
        *p = nullptr;
    }
}
