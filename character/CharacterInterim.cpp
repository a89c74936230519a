// INTERIM: see character/Character.h.
#include <cstring>
#include <initializer_list>

#include "character/Character.h"
#include "character/CharacterInterim.h"
#include "core/GolfAllocator.h"
#include "core/UMemPool.h"

void CharacterTex_LoadTextureInfo(TCharacter*, TSkin* const*, int32_t, int32_t, uint8_t, const uint8_t*, uint8_t) {}
void CharacterTex_PrepareForRendering(PlayerNumber_t) {}
void CharacterTex_PreHoleInit() {}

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
