// INTERIM: see character/Character.h.
#include <cstring>
#include <initializer_list>
#include <new>

#include "anim/Skeleton.h"
#include "character/Character.h"
#include "core/GolfAllocator.h"
#include "core/UMemPool.h"

CharacterSelection_t gsCharacterSelection[4];
TCharacter* gspCharacter[5];
int32_t gsiNumCharacters = 0;
TStreamData* gCharModelData = nullptr;

TCharacter* Character_LoadFromStream(TStreamData*, TStreamData*) {
    auto* c = static_cast<TCharacter*>(
        gGolfAllocator.Alloc(sizeof(TCharacter), QV::TagValuePair(QV::kTagAlignment, 16)));
    if (!c) return nullptr;
    std::memset(static_cast<void*>(c), 0, sizeof *c);
    Character_InitRecord(c);
    Character_InitAnimation(c, false);
    return c;
}

void Character_Free(TCharacter* character, int32_t) {
    if (!character) return;
    Character_FreeAnimation(character);
    gGolfAllocator.Free(character, 0);
}

void Character_InitRecord(TCharacter* c) {
    c->liveIndex = -1;
    c->model = -1;
    c->lightCount = -1;
    c->textureGroupId = -1;
    for (float& f : c->lightingColour) f = 1.0f;
    c->blendMarker = -1;
    c->clipResult = 2;
    c->shadowClipResult = 2;
    c->shadowDistance = 1073741824.0f;
    c->drawDistance = 1073741824.0f;
    c->detailFade = 1.0f;
    c->gameClub = -1;
    c->gameShotType = -1;
    c->feetTerrain = -1;
    c->headIndex = -1;
    c->headSource = 3;
}

bool Character_InitAnimation(TCharacter* c, bool claim) {
    c->playerNumber = -1;
    c->flags = kCharacterInitFlags;
    for (int32_t& w : c->animStateWords) w = 0;
    c->skeleton = nullptr;
    new (&c->faceBlender) TSKABlender();
    new (&c->bodyBlender) TSKABlender();
    new (&c->talkyBlender) TSKABlender();
    SKATime_Init(&c->talkyTime);
    SKATime_Init(&c->bodyTime);
    SKATime_Init(&c->faceTime);
    for (TSKADecodeChannel& d : c->decode) d = TSKADecodeChannel{-1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    for (TCharacterTag& t : c->tags) t = TCharacterTag{0, 1073741824.0f, {0, 0}};
    c->channelMarker = -1;
    c->newestBodyClip = nullptr;
    for (void*& clip : c->currentClips) clip = nullptr;
    c->newestBlendInfo[0] = c->newestBlendInfo[1] = 0.0f;
    c->club = 0;
    std::memset(c->clubGripRot, 0, sizeof c->clubGripRot);
    std::memset(c->clubGripOffset, 0, sizeof c->clubGripOffset);
    std::memset(c->testPoints, 0, sizeof c->testPoints);
    std::memset(c->testHeights, 0, sizeof c->testHeights);
    if (!claim) return true;
    for (TSKADecodeChannel& d : c->decode) {
        d.buffer = static_cast<char*>(Anim_Alloc(kSKADecodeBufferSize));
        if (!d.buffer) {
            Character_FreeAnimation(c);
            return false;
        }
    }
    // Each root starts with its first byte (the removable flag) at 1.
    c->talkyBlender.ResetBlender(kAnimType_Talky, &SKABlend_Linear, 1);
    c->bodyBlender.ResetBlender(kAnimType_Skeleton, &SKABlend_Linear, 1);
    c->faceBlender.ResetBlender(kAnimType_Morph, &SKABlend_Linear, 1);
    return true;
}

void Character_FreeAnimation(TCharacter* c) {
    c->bodyBlender.Shutdown(0);
    c->faceBlender.Shutdown(0);
    c->talkyBlender.Shutdown(0);
    SKEL_Free(c->skeleton);
    c->skeleton = nullptr;
    for (TSKADecodeChannel& d : c->decode) {
        Anim_Free(d.buffer);
        d = TSKADecodeChannel{-1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    }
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
