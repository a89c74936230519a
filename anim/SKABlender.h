// Blend trees and their clocks: channels play one clip over a window of the tree's timeline, blender
// nodes mix two children where their windows overlap, and a clock advances the timeline with ramps,
// loops, ping-pong and the idle loop.
#pragma once

#include <cstdint>

#include "anim/BlendState.h"

struct TCharacter;
struct TSkeleton;
struct TSkeletonAnimation;
struct TMTAnimation;
class TSKABlendData;
class TSKABlender;

using SKABlendFunc = void (*)(TSKABlendData*, TSkeleton*, float);

enum : int32_t {
    kBlendType_Channel = 0,
    kBlendType_Blender = 1,
};

// Where a clip plays: its start and end in clip time, the hold time, its window in the tree's timeline and
// the blend duration it fades in over.
struct TSKABlendInfo {
    float clipStart, clipEnd, holdTime, windowStart, windowEnd;
    float blendDuration = 0.0f;
};

class TSKABlendData {
public:
    uint8_t removable = 0;
    uint8_t bytes[3] = {0, 0, 9};
    float start = 0.0f, end = 0.0f;
    float ratio = 0.5f;
    TSKABlendState* state = nullptr;

    virtual ~TSKABlendData() = default;
    virtual void Shutdown(unsigned char freeClips);
    virtual int32_t NumSKAsInBlender() const { return 0; }
    virtual bool IsSKAInBlender(const TSkeletonAnimation*) const { return false; }
    virtual bool IsMTAInBlender(const TMTAnimation*) const { return false; }
    virtual void FindNewestSKA(TSkeletonAnimation**, float) const {}
    virtual void Update(TCharacter* character, TSkeleton* skel, float time) = 0;
    virtual void ClearChangedFlagForAllCurrentMTAs(int32_t) {}
    virtual float GetTagTime(unsigned long long) const { return 0.0f; }
    virtual int32_t GetBlendType() const = 0;

    // The weight of a at time t over the overlap (or, in a gap, across the gap) of a and b.
    static float CalcBlendRatio(const TSKABlendData* a, const TSKABlendData* b, float t, unsigned char inGap);
};

class TSKAChannel : public TSKABlendData {
public:
    void* clip = nullptr;  // TSkeletonAnimation* for skeleton and talky states, TMTAnimation* for morph
    float clipStart = 0.0f, clipEnd = 0.0f;
    float clipTime = 0.0f;

    // A channel from gAnimMemPool_SKAChannel with no state, or null when the pool is empty.
    static TSKAChannel* Create();
    static void operator delete(void* p);

    void Shutdown(unsigned char freeClips) override;
    int32_t NumSKAsInBlender() const override { return 1; }
    bool IsSKAInBlender(const TSkeletonAnimation* clip) const override;
    bool IsMTAInBlender(const TMTAnimation* clip) const override;
    void FindNewestSKA(TSkeletonAnimation** out, float t) const override;
    void Update(TCharacter* character, TSkeleton* skel, float time) override;
    void ClearChangedFlagForAllCurrentMTAs(int32_t bit) override;
    float GetTagTime(unsigned long long tag) const override;
    int32_t GetBlendType() const override { return kBlendType_Channel; }
};

class TSKABlender : public TSKABlendData {
public:
    SKABlendFunc blend = nullptr;
    TSKABlendData* child[2] = {nullptr, nullptr};

    // A blender node from gAnimMemPool_SKABlender, or null when the pool is empty.
    static TSKABlender* Create();
    static void operator delete(void* p);

    void ResetBlender(int32_t type, SKABlendFunc fn, unsigned char removable);
    void ResetBlender(SKABlendFunc fn, unsigned char removable);
    void ResetBlenderIfFull(SKABlendFunc fn, unsigned char removable);
    void AddBlenderData(TSKABlendData* node, TCharacter* character, TSKABlendInfo* info, SKABlendFunc fn,
                        unsigned char removable);
    void ClampT1(struct TSKATime* clock, float t1);

    void Shutdown(unsigned char freeClips) override;
    int32_t NumSKAsInBlender() const override;
    bool IsSKAInBlender(const TSkeletonAnimation* clip) const override;
    bool IsMTAInBlender(const TMTAnimation* clip) const override;
    void FindNewestSKA(TSkeletonAnimation** out, float t) const override;
    void Update(TCharacter* character, TSkeleton* skel, float time) override;
    void ClearChangedFlagForAllCurrentMTAs(int32_t bit) override;
    float GetTagTime(unsigned long long tag) const override;
    int32_t GetBlendType() const override { return kBlendType_Blender; }

    // Window = smallest child start, largest of 0 and the child ends ((0, 0) without children).
    void RecomputeWindow();
    // Bit 0: child 0 covers t; bit 1: child 1 covers t.
    int32_t Covering(float t) const;
};

void SKABlend_Linear(TSKABlendData* node, TSkeleton* skel, float time);

// Clock flags.
constexpr uint32_t kSKATimePaused = 0x1;
constexpr uint32_t kSKATimePaused2 = 0x2;
constexpr uint32_t kSKATimeReachedEnd = 0x4;
constexpr uint32_t kSKATimeRampUp = 0x8;
constexpr uint32_t kSKATimeRampDown = 0x10;
constexpr uint32_t kSKATimePingPong = 0x20;
constexpr uint32_t kSKATimeBackwards = 0x40;
constexpr uint32_t kSKATimeDelay = 0x80;
constexpr uint32_t kSKATimeRewind = 0x100;
constexpr uint32_t kSKATimeWrapped = 0x1000;

struct TSKATimeEvent {
    TSKATimeEvent* next;
    TSKATimeEvent* prev;
    int32_t a;
    float b;
    int32_t c, d;
};

struct TSKATime {
    int32_t phase;
    uint32_t flags;
    int32_t loops;
    int32_t ownerWord;
    float ownerValue;
    float speed;
    float current;
    float start, end;
    float rampLength;
    float rampPos;
    float rampFloor;
    float delay;
    float idleClock;
    float idleCentre;
    int32_t eventWords[2];
    TSKATimeEvent* eventHead;
    TSKATimeEvent events[10];
};

extern float SWING_IDLE_LOOP_TIME;
extern float PUTT_IDLE_LOOP_TIME;
extern float TAPIN_IDLE_LOOP_TIME;

void SKATime_Init(TSKATime* clock);
void SKATime_Update(TSKATime* clock, TSKABlender* tree, float dt);
void SKATime_UnPause(TSKATime* clock);
void SKATime_Idle(TCharacter* character, int32_t player, TSKATime* clock, TSKABlender* tree, float dt);
