// Morph-target animation clips: face morph weights over time, one byte per frame and channel.
#pragma once

#include <cstdint>

#include "platform/base/Ptr32.h"

struct TMTATargetInfoS {  // one channel, 72 bytes
    char name1[16];
    char name2[16];
    uint32_t unused32;
    uint32_t dataSize;
    int32_t lastFrame;
    float frameTime;
    uint32_t unused48;
    float minWeight;
    float maxWeight;
    ptr32<uint8_t> frames;
    uint32_t unused64[2];
};
static_assert(sizeof(TMTATargetInfoS) == 72);

struct TMTATargetS {  // one target, 44 bytes
    char name1[16];
    char name2[16];
    uint32_t unused32;
    uint32_t numChannels;
    ptr32<TMTATargetInfoS> channels;
};
static_assert(sizeof(TMTATargetS) == 44);

struct TMTAnimation {  // the 52-byte head
    char name[16];
    uint32_t unused16[3];
    float length;
    uint32_t numTargets;
    uint32_t unused36;
    uint16_t unused40;
    uint8_t unused42[6];
    ptr32<TMTATargetS> targets;
};
static_assert(sizeof(TMTAnimation) == 52);

// Prepares a morph clip image of `available` bytes in place (4-byte aligned) and returns it, storing
// its size (up to the end of the last frame block, padded to 4) through `size` when given. Null, with
// a diagnostic, when a record or a frame block lies past the bytes, a last frame is negative or lies
// beyond its channel's data, or a frame time is not positive and finite.
TMTAnimation* MTA_LoadFromMem(char* image, uint32_t available, int32_t* size);
// The weights of the two frames around `time` and the fraction between them.
float MTA_GetInterpolatedFrameInfo(const TMTATargetInfoS* channel, float* a, float* b, float time);
