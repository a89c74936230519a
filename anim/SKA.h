// Animation clips: the clip image, its loading in place, the compressed rotation encodings, sampling a
// clip at a time into a pose through a character's cache of decoded frames, and the swing-profile arc
// length.
#pragma once

#include <cstdint>

#include "anim/BlendState.h"
#include "platform/base/Ptr32.h"

struct TCharacter;
struct TMTAnimation;

constexpr uint32_t kSKAFlagSwingProfile = 0x2;
constexpr uint32_t kSKAFlagStreamedFrames = 0x4;
constexpr uint32_t kSKAFlagClubParent = 0x10;
constexpr uint32_t kSKAFlagTalky = 0x40;

constexpr uint32_t kSKAChannelConst = 0x4;
constexpr uint32_t kSKAChannelAnimated = 0x8;
constexpr uint32_t kSKAChannelTrans = 0x10;
constexpr uint32_t kSKAChannel8Bit = 0x20;

constexpr int32_t kSKAHeaderSize = 256;
constexpr int32_t kSKATagSize = 16;
constexpr int32_t kSKAProfileSize = 496;
constexpr int32_t kSKAProfileSamples = 20;
constexpr int32_t kSKAChannelRecordSize = 16;
constexpr uint32_t kSKAMaxMorphSize = 1048576;
constexpr int32_t kSKADecodeBufferSize = 3344;  // 209 quaternions
constexpr int32_t kSKADecodeRotations = 209;

struct SKATag {
    uint32_t type;  // SKATagT; 21 is the lip-sync voice tag
    float time;
    uint32_t unused[2];
};

struct SKAChannelRec {
    uint32_t flags;
    uint32_t unused;
    ptr32<char> range;
    ptr32<char> keys;
};
static_assert(sizeof(SKAChannelRec) == 16);

// The clip header in memory: the swapped 256-byte head with its run-time slots filled in; the sections
// follow it in place.
struct TSkeletonAnimation {
    uint32_t flags;
    uint32_t size8;            // 8-bit rotation frames
    uint16_t unused8;
    int16_t has16;
    int16_t numKeys;           // translation keys per translation channel
    int16_t lastFrame;
    float frameTime;
    uint32_t unused20;
    float length;
    uint32_t numChannels;
    uint32_t unused32[2];
    uint16_t unused40[2];
    uint32_t channelRecSize;
    uint32_t imageSize;
    uint16_t unused52;
    int16_t has8;
    uint32_t size16;
    uint32_t sizeBase;
    uint32_t sizeConst;
    uint32_t unused68;
    int16_t numTags;
    uint16_t unused74;
    uint32_t sizeKeys;
    uint32_t sizeRanges;
    uint32_t sizeFrameBlock;
    uint32_t num8;
    uint32_t num16;
    uint32_t numConst;
    uint32_t sizeMorph;
    uint32_t unused104[2];
    uint32_t unused112[8];
    int16_t stride16;  // u16 values per frame
    int16_t stride8;   // bytes per frame
    uint32_t unused148[3];
    uint8_t unused160[16];
    char name[16];
    // Run-time slots.
    ptr32<char> source;
    ptr32<char> frameBlock;
    ptr32<char> frameBlock2;
    float swingProgress;
    ptr32<SKAChannelRec> channels;
    ptr32<SKATag> tags;
    ptr32<char> profile;
    ptr32<char> frames16;
    ptr32<char> base8;
    ptr32<char> frames8;
    ptr32<char> consts;
    ptr32<char> ranges;
    ptr32<char> keys;
    ptr32<TMTAnimation> morph;
    ptr32<char> codes8;
    ptr32<char> codes16;
};
static_assert(sizeof(TSkeletonAnimation) == kSKAHeaderSize);

// One of a character's four decode channels: the quaternions of one frame of one clip.
struct TSKADecodeChannel {
    int32_t frame;
    TSkeletonAnimation* clip;
    char* buffer;
    float (*consts)[4];
    float (*rot8)[4];
    float (*rot16)[4];
    float (*end)[4];
};

// Mirrors the clip data for a left-handed character when 1 (set by the caller from the skeleton).
extern int32_t gInvertYZSKAData;

// Prepares a clip image in place and returns its header. The header starts at the first multiple of
// `alignment` at or after `data`; `available` is the number of bytes from `data` the clip may use. The
// image size is stored through `size` when given. Null, with a diagnostic, for a clip whose sections or
// counts do not fit its bytes (the image is then partly converted and must not be used).
TSkeletonAnimation* SKA_LoadFromMem(char* data, uint32_t available, int32_t* size, uint32_t alignment);
void SKA_DistributeFramesPointers(TSkeletonAnimation* clip, char* streamed);
void SKA_Update(TCharacter* character, TSkeletonAnimation* clip, TSkeletonState* out, float time,
                uint32_t* written);
void EulerAnglesToQTs16(const char* values, float (*out)[4], int32_t count, const char* codes);
void EulerAnglesToQTs8(const char* values, float (*out)[4], int32_t count, const char* codes,
                       const char* bases);
float SKA_GetSwingProfileArcLen(const TSkeletonAnimation* clip, float time);
// The five values of a profile sample and its arc length, read from the image.
float SKA_ProfileValue(const TSkeletonAnimation* clip, int32_t sample, int32_t value);

