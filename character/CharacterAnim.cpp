// Starting clips on a character's blenders: a body clip (with the club's parenting, the tag times and
// the secondary-motion chains restarted) and a lip-sync clip; the pools the animation states draw from.
#include <initializer_list>

#include "anim/CharacterState.h"
#include "anim/DynChain.h"
#include "anim/SKA.h"
#include "anim/SKABlender.h"
#include "anim/Skeleton.h"
#include "character/Character.h"
#include "character/CharacterRender.h"
#include "core/GolfAllocator.h"
#include "core/UMemPool.h"
#include "platform/base/Diag.h"

namespace {

constexpr uint32_t kTagSpeech = 21;

void ResetTags(TCharacter* c) {
    for (TCharacterTag& t : c->tags) t = TCharacterTag{0, kCharacterFar, {0, 0}};
}

// Tag types outside 0..25 have no record; a clip's tag table is read only as far as its count says.
void RecordTag(TCharacter* c, const SKATag& tag, float windowStart) {
    if (tag.type >= static_cast<uint32_t>(kCharacterTags)) return;
    c->tags[tag.type].active = 1;
    c->tags[tag.type].time = windowStart + tag.time;
}

const SKATag* Tags(const TSkeletonAnimation* clip) {
    return clip->numTags > 0 && clip->tags ? clip->tags.get() : nullptr;
}

// A blender shut down and made inactive with a fresh state of its kind; its clock restarted.
void RestartBlender(TSKABlender& blender, int32_t type, TSKATime& clock) {
    blender.Shutdown(0);
    blender.ResetBlender(type, &SKABlend_Linear, 0);
    clock.speed = 1.0f;
    clock.loops = 0;
    clock.ownerWord = 0;
    clock.current = 0.0f;
}

// A channel playing `clip` from its start for its length, with a fresh state of the blender's kind.
TSKAChannel* MakeChannel(TSkeletonAnimation* clip, int32_t type) {
    TSKAChannel* ch = TSKAChannel::Create();
    if (!ch) return nullptr;
    ch->state = BlendState_New(type);
    if (!ch->state) {
        ch->Shutdown(0);
        delete ch;
        return nullptr;
    }
    ch->clip = clip;
    ch->start = 0.0f;
    ch->end = clip->length;
    ch->removable = 1;
    return ch;
}

}  // namespace

void Character_LoadSKA(TCharacter* c, TSkeletonAnimation* clip, int32_t reset, float startTime) {
    if (!c || !clip) return;
    if (Character_IsHumanGender(c->gender)) Characer_SetClubParenting(c, clip);
    c->currentClips[1] = nullptr;
    if (reset) {
        RestartBlender(c->bodyBlender, kAnimType_Skeleton, c->bodyTime);
        c->channelMarker = -1;
    }
    TSKAChannel* ch = MakeChannel(clip, kAnimType_Skeleton);
    if (!ch) {
        Diag_Printf("character: no channel or blend state left for clip '%.16s'; not started", clip->name);
        return;
    }
    c->bodyBlender.ResetBlenderIfFull(&SKABlend_Linear, 1);
    const float length = clip->length;
    float windowStart = 0.0f;
    if (!reset) {
        windowStart = c->bodyTime.current + startTime;
        c->bodyBlender.ClampT1(&c->bodyTime, windowStart);
    }
    TSKABlendInfo info{0.0f, length, 0.0f, windowStart, windowStart + length};
    c->bodyBlender.AddBlenderData(ch, c, &info, &SKABlend_Linear, 1);
    // Speech and camera tags (types 5 to 14) at time 0 or before are not recorded.
    ResetTags(c);
    if (const SKATag* tags = Tags(clip))
        for (int32_t i = 0; i < clip->numTags; ++i)
            if (tags[i].type < 5 || tags[i].type > 14 || tags[i].time > 0.0f) RecordTag(c, tags[i], windowStart);
    // The face clip starts with the body clip's window.
    CharacterState_TriggerTiedMTA(c, clip->morph.get(), reset, startTime);
    c->currentClips[0] = clip;
    if (TSkeleton* s = c->skeleton)
        for (TDynamicChainS* chain : s->chains) {
            if (!chain || !chain->bones) continue;
            for (int32_t b = 0; b < chain->numBones; ++b)
                DynBone_Init(&chain->bones[b], s, chain->bones[b].bone, chain->type);
        }
}

void Character_LoadTalky(TCharacter* c, TSkeletonAnimation* clip) {
    if (!c || !clip || !(clip->flags & kSKAFlagTalky)) return;
    RestartBlender(c->talkyBlender, kAnimType_Talky, c->talkyTime);
    TSKAChannel* ch = MakeChannel(clip, kAnimType_Talky);
    if (!ch) {
        Diag_Printf("character: no channel or blend state left for speech clip '%.16s'; not started", clip->name);
        return;
    }
    const float from = c->talkyTime.current;
    TSKABlendInfo info{0.0f, clip->length, 0.0f, from, from + clip->length};
    c->talkyBlender.AddBlenderData(ch, c, &info, &SKABlend_Linear, 1);
    // The clock follows the tree's window.
    c->talkyTime.start = c->talkyBlender.start;
    c->talkyTime.end = c->talkyBlender.end;
    if (const SKATag* tags = Tags(clip))
        for (int32_t i = 0; i < clip->numTags; ++i)
            if (tags[i].type == kTagSpeech) RecordTag(c, tags[i], from);
}

// ---- the animation pools ----------------------------------------------------------------------------------

namespace {
// Twelve blocks of each pool for every live character. A tree holds at most three clips, so a character
// at its fullest holds about ten skeleton states (the body and speech roots, and the channels and
// sub-blenders of those two trees), five morph states, nine channels and a few blender nodes: within
// its twelve, so a growing tree does not find a pool empty. (Twelve blocks in all held the flag and
// three golfers and refused the fourth golfer its blend states.)
constexpr int32_t kAnimPoolBlocksPerCharacter = 12;
constexpr int32_t kAnimPoolBlocks =
    kAnimPoolBlocksPerCharacter * int32_t(sizeof gspCharacter / sizeof gspCharacter[0]);

UMemPoolS* MakeAnimPool(int32_t elementSize) {
    Allocator a(0, kMemoryPoolDefault, 1, 16);
    return CreateMemPoolFunc(a, kAnimPoolBlocks, elementSize, 1, 16, __FILE__, __LINE__);
}
}  // namespace

void Character_MakeAnimPools() {
    Character_FreeAnimPools();
    gAnimMemPool_SKAChannel = MakeAnimPool(sizeof(TSKAChannel));
    gAnimMemPool_SKABlender = MakeAnimPool(sizeof(TSKABlender));
    gAnimMemPool_SkeletonState = MakeAnimPool(sizeof(TSkeletonState));
    gAnimMemPool_MorphState = MakeAnimPool(sizeof(TMorphState));
}

void Character_FreeAnimPools() {
    for (UMemPoolS** p : {&gAnimMemPool_SKAChannel, &gAnimMemPool_SKABlender, &gAnimMemPool_SkeletonState,
                          &gAnimMemPool_MorphState}) {
        if (*p) DeleteMemPool(*p);
        *p = nullptr;
    }
}
