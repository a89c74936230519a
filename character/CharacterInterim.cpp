// INTERIM: the stand-ins of character/CharacterInterim.h. The animation pools below are built.
#include <cstring>
#include <initializer_list>

#include "character/Character.h"
#include "character/CharacterInterim.h"
#include "anim/Skeleton.h"
#include "core/GolfAllocator.h"
#include "core/UMemPool.h"

// Leaves both character render passes empty and manages four global animation pools, each with
// elements sized for one struct type. Making the pools starts by freeing them.
void CharacterRender_PreRender(TCharacter*, int32_t) {}
void CharacterRender_Render(TCharacter*, int32_t) {}

namespace {
UMemPoolS* MakePool(int32_t elementSize) {
    Allocator a(0, kMemoryPoolDefault, 1, 16);
    return CreateMemPoolFunc(a, 12, elementSize, 1, 16, __FILE__, __LINE__);
}
}  // namespace

void Character_MakeAnimPools() {
    // Pools from an earlier call are deleted here, not leaked, so nothing may keep pointers into
    // them across a rebuild.
    Character_FreeAnimPools();
    gAnimMemPool_SKAChannel = MakePool(sizeof(TSKAChannel));
    gAnimMemPool_SKABlender = MakePool(sizeof(TSKABlender));
    gAnimMemPool_SkeletonState = MakePool(sizeof(TSkeletonState));
    gAnimMemPool_MorphState = MakePool(sizeof(TMorphState));
}

void Character_FreeAnimPools() {
    for (UMemPoolS** p : {&gAnimMemPool_SKAChannel, &gAnimMemPool_SKABlender, &gAnimMemPool_SkeletonState,
                          &gAnimMemPool_MorphState}) {
        // Clearing each pointer after its delete lets a repeated call skip it instead of deleting
        // the pool twice.
        if (*p) DeleteMemPool(*p);
        *p = nullptr;
    }
}
