// Animation clips: loading the clip image in place, decoding rotation frames, sampling a clip.
#include "anim/SKA.h"

#include <cmath>
#include <cstring>

#include "shot/CustomSwing.h"
#include "anim/MTA.h"
#include "anim/Skeleton.h"
#include "character/Character.h"
#include "core/ByteSwap.h"
#include "core/Quat.h"
#include "game/GamePlayer.h"
#include "platform/base/Diag.h"
#include "platform/base/FloatConv.h"

// Converts a clip image in place and samples it into a skeleton state. Loading checks every
// section size against the image first, then sets the pointers and converts the sections. Sampling
// picks the two frames around a time, decodes their angles to quaternions through a four-entry
// cache and blends them. Constant, 8-bit and 16-bit rotations are stored in separate runs, and
// only walking the channel flags in order ties a channel to its entry. With gInvertYZSKAData at 1,
// sampled rotations get x and y negated except on excluded bones, and the prop's translation gets
// z negated.
int32_t gInvertYZSKAData = 0;

namespace {

// A full turn is 65536 units, so 16384 is 90 degrees.
constexpr float kUnitsToRadians = 6.2831855f / 65536.0f;

uint16_t LoadU16(const char* p) {
    // Copying the bytes avoids an unaligned read; packed angles and keys can start at any address.
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
uint32_t LoadU32(const char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
float LoadF(const char* p) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
}
// Little-endian words read before the image is converted.
uint32_t LoadLE32(const char* p) {
    const auto* b = reinterpret_cast<const uint8_t*>(p);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// The pair sizes add up to the 256 bytes of the header, so a change to the header needs the same
// change here.
const ByteSwapDesc kHeaderSwap[] = {
    {4, 4},  {4, 4},  {2, 2},  {2, 2},  {2, 2},  {2, 2},  {4, 4},  {4, 4},  {4, 4},   {4, 4},
    {4, 4},  {4, 4},  {2, 2},  {2, 2},  {4, 4},  {4, 4},  {2, 2},  {2, 2},  {4, 4},   {4, 4},
    {4, 4},  {4, 4},  {2, 2},  {2, 2},  {4, 4},  {4, 4},  {4, 4},  {4, 4},  {4, 4},   {4, 4},
    {4, 4},  {4, 4},  {4, 4},  {16, 4}, {16, 4}, {2, 2},  {2, 2},  {12, 4}, {16, -16}, {16, 1},
    {4, 4},  {4, 4},  {4, 4},  {4, 4},  {4, 4},  {4, 4},  {4, 4},  {4, 4},  {4, 4},   {4, 4},
    {4, 4},  {4, 4},  {4, 4},  {4, 4},  {4, 4},  {4, 4},
};

void Swap(char* p, uint32_t size, int32_t unit) {
    char* c = p;
    BYTESWAP_SWAPDATA(&c, p, static_cast<long>(size), unit);
}

// Two bits per channel, rounded up to whole 32-bit words: 16 channels need 4 bytes, 17 need 8.
uint32_t CodeSetSize(uint32_t channels) { return 4 * ((2 * channels + 31) / 32); }

int32_t Code(const char* codes, int32_t k) {
    // Code k sits in bits 2k and 2k+1, low bit first: code 17 is bits 2 and 3 of the second word.
    const uint32_t lo = 2 * k, hi = 2 * k + 1;
    const uint32_t wl = LoadU32(codes + 4 * (lo / 32)), wh = LoadU32(codes + 4 * (hi / 32));
    return int32_t((wl >> (lo % 32)) & 1u) + 2 * int32_t((wh >> (hi % 32)) & 1u);
}

// The loader's twin of Code, for checking strides while the code words are still unconverted.
int32_t CodeLE(const char* codes, int32_t k) {
    const uint32_t lo = 2 * k, hi = 2 * k + 1;
    const uint32_t wl = LoadLE32(codes + 4 * (lo / 32)), wh = LoadLE32(codes + 4 * (hi / 32));
    return int32_t((wl >> (lo % 32)) & 1u) + 2 * int32_t((wh >> (hi % 32)) & 1u);
}

void AxisQuat(int32_t axis, float theta, float* q) {
    q[0] = q[1] = q[2] = 0.0f;
    q[axis] = std::sin(theta * 0.5f);
    q[3] = std::cos(theta * 0.5f);
}

// q = qx . qy . qz for angles in clip units.
void EulerQuat(float z, float y, float x, float* out) {
    float qx[4], qy[4], qz[4], t[4];
    AxisQuat(0, x * kUnitsToRadians, qx);
    AxisQuat(1, y * kUnitsToRadians, qy);
    AxisQuat(2, z * kUnitsToRadians, qz);
    Quat_Multiply(qx, qy, t);
    Quat_Multiply(t, qz, out);
}

void OneAxisQuat(int32_t code, float units, float* out) {
    // One-angle channels go through the builders with the angle negated, unlike the three-angle
    // path in EulerQuat. Code 1 is yaw, 2 is roll and 3 is pitch.
    const float t = -units * kUnitsToRadians;
    if (code == 1)
        Quat_BuildFromYaw(t, out);
    else if (code == 2)
        Quat_BuildFromRoll(t, out);
    else
        Quat_BuildFromPitch(t, out);
}

TSKADecodeChannel sFallbackDecode[4] = {{-1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
                                        {-1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
                                        {-1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
                                        {-1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}};
// Static storage shared by all calls without a character cache, so frames decoded here last only
// until the next such call.
alignas(16) char sFallbackBuffers[4][kSKADecodeBufferSize];

TSKADecodeChannel* DecodeChannels(TCharacter* character) {
    // The character's cache counts only if all four buffers exist, since the lookup may pick any
    // of the entries.
    if (character && character->decode[0].buffer && character->decode[1].buffer && character->decode[2].buffer &&
        character->decode[3].buffer)
        return character->decode;
    // Without a character's cache nothing is kept from one call to the next (a clip at a reused address
    // must not hit frames of another).
    for (int32_t c = 0; c < 4; ++c) sFallbackDecode[c] = {-1, nullptr, sFallbackBuffers[c], nullptr, nullptr, nullptr, nullptr};
    return sFallbackDecode;
}

bool Excluded(int32_t bone) {
    static const int32_t kSingle[] = {IG_driver_Break, IG_driver_head, IG_LBreast, IG_RBreast, IG_LPec,
                                      IG_RPec,         IG_Skull,       IG_Hat,     IG_Face,    IG_Mouth,
                                      IG_Mouth_BM,     IG_Jaw,         IG_Chin,    IG_ChinTip};
    for (int32_t id : kSingle)
        if (gBoneIDMap2SkelIndex[id] >= 0 && gBoneIDMap2SkelIndex[id] == bone) return true;
    static const int32_t kRanges[][2] = {{IG_Face, IG_tail5},   {IG_LSvF, IG_LSlvH},   {IG_RSlvF, IG_RSlvH},
                                         {IG_RPntF1, IG_RPntO3}, {IG_LPntF1, IG_LPntO3}};
    for (const auto& r : kRanges) {
        // The range is tested on skeleton indices between its two mapped ends, which relies on its
        // bones lying together in the skeleton; an unmapped end disables it.
        const int32_t lo = gBoneIDMap2SkelIndex[r[0]], hi = gBoneIDMap2SkelIndex[r[1]];
        if (lo >= 0 && hi >= 0 && bone >= lo && bone <= hi) return true;
    }
    return false;
}

void DecodeTranslation(const char* range, const char* key, float* out) {
    for (int32_t k = 0; k < 3; ++k) {
        // Each axis has a low and a high float, and the key runs between them: from -10 to 10, key
        // 13107 is a fifth of the way and gives -6, and 65535 gives 10.
        const float lo = LoadF(range + 8 * k), hi = LoadF(range + 8 * k + 4);
        out[k] = lo + (float(LoadU16(key + 2 * k)) / 65535.0f) * (hi - lo);
    }
}

}  // namespace

void EulerAnglesToQTs16(const char* values, float (*out)[4], int32_t count, const char* codes) {
    for (int32_t k = 0; k < count; ++k) {
        // Without codes, as for the constant rotations, each entry holds three angles, stored z,
        // y, x. With codes an entry takes 6 or 2 bytes, so it can be found only by walking from
        // the start.
        const int32_t c = codes ? Code(codes, k) : 0;
        if (c == 0) {
            EulerQuat(LoadU16(values), LoadU16(values + 2), LoadU16(values + 4), out[k]);
            values += 6;
        } else {
            OneAxisQuat(c, LoadU16(values), out[k]);
            values += 2;
        }
    }
}

void EulerAnglesToQTs8(const char* values, float (*out)[4], int32_t count, const char* codes, const char* bases) {
    for (int32_t k = 0; k < count; ++k, bases += 6) {
        const int32_t c = Code(codes, k);
        // A byte is a step of 16 units down from the channel's base: base 1000 with byte 10 gives
        // 840. Working in signed integers lets base 100 with byte 10 give -60 rather than wrap.
        auto angle = [&](int32_t axis, uint8_t b) { return float(int32_t(LoadU16(bases + 2 * axis)) - 16 * int32_t(b)); };
        const auto* v = reinterpret_cast<const uint8_t*>(values);
        if (c == 0) {
            EulerQuat(angle(0, v[0]), angle(1, v[1]), angle(2, v[2]), out[k]);
            values += 3;
        } else {
            // The base advances by 6 bytes even for a one-angle channel, so the code has to select
            // which of its three angles applies.
            const int32_t axis = c == 1 ? 0 : (c == 2 ? 2 : 1);  // bases are z, y, x
            OneAxisQuat(c, angle(axis, v[0]), out[k]);
            values += 1;
        }
    }
}

TSkeletonAnimation* SKA_LoadFromMem(char* data, uint32_t available, int32_t* size, uint32_t alignment) {
    if (!data) return nullptr;
    // The rounding below works only for powers of two; any other alignment falls back to 1.
    if (alignment == 0 || (alignment & (alignment - 1))) alignment = 1;
    // An image at 0x1004 with alignment 16 has its header at 0x1010, 12 bytes in. The returned
    // clip is then not the address passed in, which `source` keeps.
    const uintptr_t at = (reinterpret_cast<uintptr_t>(data) + alignment - 1) & ~uintptr_t(alignment - 1);
    const uint64_t skip = at - reinterpret_cast<uintptr_t>(data);
    if ((at & 3) != 0) {
        Diag_Printf("clip: the header does not start on a 4-byte boundary");
        return nullptr;
    }
    if (skip + kSKAHeaderSize > available) {
        Diag_Printf("clip: %u bytes hold no 256-byte header", available);
        return nullptr;
    }
    char* base = reinterpret_cast<char*>(at);
    char* cursor = base;
    BYTESWAP_SwapRecord(&cursor, base, kHeaderSwap, sizeof kHeaderSwap / sizeof kHeaderSwap[0]);
    auto* clip = reinterpret_cast<TSkeletonAnimation*>(base);
    // Sections must fit both the bytes supplied and the size the header claims, whichever is
    // smaller.
    uint64_t limit = available - skip;
    if (clip->imageSize < limit) limit = clip->imageSize;

    const uint32_t C = clip->numChannels;
    const int32_t frames = int32_t(clip->lastFrame) + 1;
    auto refuse = [&](const char* why) -> TSkeletonAnimation* {
        Diag_Printf("clip \"%.16s\": %s; the clip is refused", clip->name, why);
        return nullptr;
    };
    // Sampling writes one state bone per channel, so the channel count must not exceed the state's
    // bones.
    if (C > uint32_t(kStateBones)) return refuse("more than 170 channels");
    if (clip->channelRecSize < 16 * C) return refuse("the channel records are smaller than 16 bytes a channel");
    // Sampling divides by the frame time; the negated test also refuses NaN.
    if (!(clip->frameTime > 0.0f) || !std::isfinite(clip->frameTime)) return refuse("the frame time is not positive");
    if (clip->lastFrame < 0) return refuse("the last frame is negative");
    if (clip->numTags < 0 || clip->numKeys < 0) return refuse("a negative tag or key count");

    // Section places, checked against the bytes before anything is converted.
    uint64_t pos = kSKAHeaderSize;
    const uint64_t tagsAt = pos;
    // Positions are 64-bit, so large sizes in the header cannot wrap before the comparison with
    // the limit.
    pos += uint64_t(clip->numTags) * kSKATagSize;
    const uint64_t profileAt = pos;
    if (clip->flags & kSKAFlagSwingProfile) pos += kSKAProfileSize;
    const uint64_t channelsAt = pos;
    pos += clip->channelRecSize;
    const uint64_t blockAt = pos;
    pos += clip->sizeFrameBlock;
    // A morph size outside this range means there is no morph section, and the codes then follow
    // the frame block directly.
    const bool hasMorph = clip->sizeMorph >= 1 && clip->sizeMorph <= kSKAMaxMorphSize;
    const uint64_t morphAt = pos;
    if (hasMorph) pos += clip->sizeMorph;
    const uint64_t codesAt = pos;
    pos += 2 * uint64_t(CodeSetSize(C));
    if (pos > limit) return refuse("a section lies past the clip's bytes");

    // The frame block's sections.
    const uint64_t secAt = (at + blockAt + 15) / 16 * 16 - at;
    // The sections start at the block's first 16-byte boundary in memory, the same rounding
    // SKA_DistributeFramesPointers uses. With the header at 0x1000 and the block at 300 they start
    // at 304, and the 4 bytes skipped count against the block.
    const uint64_t secSize = uint64_t(clip->sizeConst) + clip->sizeBase + clip->size16 + clip->size8 +
                             clip->sizeRanges + clip->sizeKeys;
    if (secAt + secSize > blockAt + clip->sizeFrameBlock) return refuse("the frame sections overrun the frame block");

    uint32_t nConst = 0, n8 = 0, n16 = 0, nTrans = 0;
    for (uint32_t j = 0; j < C; ++j) {
        const uint32_t f = LoadLE32(base + channelsAt + 16 * j);
        // The constant flag wins over the animated one, in the same order of tests as in
        // SKA_Update.
        if (f & kSKAChannelConst)
            ++nConst;
        else if (f & kSKAChannelAnimated)
            ++((f & kSKAChannel8Bit) ? n8 : n16);
        if (f & kSKAChannelTrans) ++nTrans;
    }
    // The decode buffers are laid out by the header's counts but read by the channel flags; if the
    // two disagreed, sampling would read another kind's rotations.
    if (nConst != clip->numConst || n8 != clip->num8 || n16 != clip->num16)
        return refuse("the channel kind counts do not match the channel flags");
    if (clip->sizeConst < 6 * nConst) return refuse("the constant rotations are short");
    if (n8 && clip->sizeBase < 6 * n8) return refuse("the 8-bit base table is short");
    const char* codes8 = base + codesAt;
    const char* codes16 = codes8 + CodeSetSize(C);
    // Needs are counted in stored values, bytes for 8-bit and words for 16-bit: codes 0, 1 and 3
    // need 3 + 1 + 1 = 5. The 16-bit stride is in words too, hence the doubling in its size check.
    int64_t need8 = 0, need16 = 0;
    for (uint32_t k = 0; k < n8; ++k) need8 += CodeLE(codes8, k) == 0 ? 3 : 1;
    for (uint32_t k = 0; k < n16; ++k) need16 += CodeLE(codes16, k) == 0 ? 3 : 1;
    if (n8 && clip->stride8 < need8) return refuse("the 8-bit frame stride is below what the codes read");
    if (n16 && clip->stride16 < need16) return refuse("the 16-bit frame stride is below what the codes read");
    if (n8 && clip->size8 < uint64_t(frames) * uint64_t(clip->stride8)) return refuse("the 8-bit frames are short");
    if (n16 && clip->size16 < uint64_t(frames) * uint64_t(clip->stride16) * 2) return refuse("the 16-bit frames are short");
    if (nTrans) {
        // Sampling uses the frame number as the key index, so each frame needs its own key.
        if (clip->numKeys < frames) return refuse("translation channels have fewer keys than frames");
        if (clip->sizeRanges < 24ull * nTrans) return refuse("the translation ranges are short");
        // A key is three 16-bit values, 6 bytes, and each translation channel has numKeys of them.
        if (clip->sizeKeys < 6ull * nTrans * uint64_t(clip->numKeys)) return refuse("the translation keys are short");
    }
    if (hasMorph) {
        int32_t msize = 0;
        // Loaded first: a refused morph clip leaves the body clip without one.
        clip->morph = MTA_LoadFromMem(base + morphAt, clip->sizeMorph, &msize);
    } else {
        clip->morph = nullptr;
    }

    clip->source = data;
    if (clip->numTags > 0) {
        clip->tags = reinterpret_cast<SKATag*>(base + tagsAt);
        Swap(base + tagsAt, uint32_t(clip->numTags) * kSKATagSize, 4);
    } else {
        clip->tags = nullptr;
    }
    if (clip->flags & kSKAFlagSwingProfile) {
        clip->profile = base + profileAt;
        Swap(base + profileAt, kSKAProfileSize, 4);
    } else {
        clip->profile = nullptr;
    }
    clip->channels = reinterpret_cast<SKAChannelRec*>(base + channelsAt);
    // This must come before the pointers are distributed: that step reads the channel flags and
    // writes pointers into these same records, which a later swap would scramble.
    Swap(base + channelsAt, 16 * C, 4);
    clip->frameBlock = base + blockAt;
    clip->frameBlock2 = base + blockAt;
    // Null selects the frames inside the image. The call sets the section pointers that the
    // conversions below use.
    SKA_DistributeFramesPointers(clip, nullptr);
    if (clip->size16) Swap(clip->frames16, clip->size16, 2);
    if (clip->size8 && clip->sizeBase) Swap(clip->base8, clip->sizeBase, 2);
    if (clip->sizeConst) Swap(clip->consts, clip->sizeConst, 2);
    if (clip->sizeKeys) {
        if (clip->ranges) Swap(clip->ranges, clip->sizeRanges, 4);
        Swap(clip->keys, clip->sizeKeys, 2);
    }
    clip->codes8 = base + codesAt;
    // Converted only now, because the stride checks above read the codes as little-endian words.
    Swap(base + codesAt, CodeSetSize(C), 4);
    clip->codes16 = base + codesAt + CodeSetSize(C);
    Swap(base + codesAt + CodeSetSize(C), CodeSetSize(C), 4);
    clip->swingProgress = 0.0f;
    // This is the header's own size and leaves out the bytes skipped for alignment.
    if (size) *size = static_cast<int32_t>(clip->imageSize);
    return clip;
}

void SKA_DistributeFramesPointers(TSkeletonAnimation* clip, char* streamed) {
    if (!clip) return;
    const uintptr_t blk = reinterpret_cast<uintptr_t>(clip->frameBlock.get());
    // The order in the block is constants, 8-bit bases, 16-bit frames, 8-bit frames, ranges, keys;
    // the loader's size checks assume the same start.
    char* p = reinterpret_cast<char*>((blk + 15) & ~uintptr_t(15));
    clip->consts = clip->sizeConst ? p : nullptr;
    p += clip->sizeConst;
    clip->base8 = clip->sizeBase ? p : nullptr;
    p += clip->sizeBase;
    // Streamed rotation frames replace only the two frame runs. Constants and bases stay in the
    // block, and the range and key pointers keep their earlier values, so the clip must already
    // have been set up from its image.
    if (streamed) {
        clip->flags |= kSKAFlagStreamedFrames;
        p = streamed;
    } else {
        clip->flags &= ~kSKAFlagStreamedFrames;
    }
    clip->frames16 = p;
    p += clip->size16;
    clip->frames8 = clip->size8 ? p : nullptr;
    p += clip->size8;
    if (!streamed) {
        if (clip->sizeKeys) {
            clip->ranges = p;
            p += clip->sizeRanges;
            clip->keys = p;
        } else {
            clip->ranges = nullptr;
            clip->keys = nullptr;
        }
    }
    char* range = clip->ranges;
    char* keys = clip->keys;
    SKAChannelRec* ch = clip->channels;
    // Translation channels take ranges and keys in channel order. All keys of one channel lie
    // together, unlike rotations, which are grouped by frame: with 31 keys, the third such
    // channel's keys start 372 bytes in.
    for (uint32_t j = 0; ch && j < clip->numChannels; ++j) {
        if ((ch[j].flags & kSKAChannelTrans) && range && keys) {
            ch[j].range = range;
            ch[j].keys = keys;
            range += 24;
            keys += 6 * uint32_t(clip->numKeys);
        } else {
            ch[j].range = nullptr;
            ch[j].keys = nullptr;
        }
    }
}

float SKA_ProfileValue(const TSkeletonAnimation* clip, int32_t sample, int32_t value) {
    // After a 16-byte head come samples of six floats: value 5 of sample 2 is at byte 16 + 48 + 20
    // = 84. The caller must have checked that there is a profile and that the sample is in range.
    return LoadF(clip->profile.get() + 16 + 24 * sample + 4 * value);
}

float SKA_GetSwingProfileArcLen(const TSkeletonAnimation* clip, float time) {
    if (!clip || !clip->profile) return 0.0f;
    const char* p = clip->profile;
    const float interval = LoadF(p + 4), start = LoadF(p + 8), end = LoadF(p + 12);
    // Times outside the profile hold the arc length of the first or last sample.
    if (time <= start) return SKA_ProfileValue(clip, 0, 5);
    if (time >= end) return SKA_ProfileValue(clip, kSKAProfileSamples - 1, 5);
    // With start 1 and interval 0.5, time 2.125 gives 2.25: samples 2 and 3, fraction 0.25.
    const float x = (time - start) / interval;
    int32_t i = F2I32(x);
    float frac = x - float(i);
    int32_t j;
    // The end time and the interval are separate fields, so the index is held to 0 to 19 even
    // though the time lies inside the profile.
    if (i > 19 || i < 0) {
        i = j = i < 0 ? 0 : 19;
        frac = 0.0f;
    } else if (i == 19) {
        j = 19;
        frac = 0.0f;
    } else {
        j = i + 1;
    }
    const float a = SKA_ProfileValue(clip, i, 5), b = SKA_ProfileValue(clip, j, 5);
    return a + frac * (b - a);
}

void SKA_Update(TCharacter* character, TSkeletonAnimation* clip, TSkeletonState* out, float time,
                uint32_t* written) {
    if (!clip || !out) return;
    // 1. The tag marker.
    if (character && clip->tags && character->channelMarker >= 0 && character->channelMarker < clip->numTags &&
        time >= clip->tags.get()[character->channelMarker].time)
        character->channelMarker = -1;
    // 2. Swing progress.
    if (clip->profile) {
        const int32_t player = character ? character->playerNumber : -1;
        GamePlayer* gp = (character && CrAS_UsingCrAS(player)) ? GetGamePlayer(player) : nullptr;
        if (gp) {
            // For a CrAS player, progress is measured against the arc length reached at the
            // swing's top, timed from the swing's start: length 3 of 4 gives 0.75, and past the
            // top it stays at 1.
            const float top = SKA_GetSwingProfileArcLen(clip, gp->swing.swingTop - gp->swing.swingStart);
            const float v = top > 0.0f ? SKA_GetSwingProfileArcLen(clip, time) / top : 0.0f;
            clip->swingProgress = v < 1.0f ? v : 1.0f;
        } else {
            // Otherwise progress is the share of the whole profile's length.
            const float total = SKA_ProfileValue(clip, kSKAProfileSamples - 1, 5);
            clip->swingProgress = total > 0.0f ? SKA_GetSwingProfileArcLen(clip, time) / total : total;
        }
    }
    // 3.
    std::memset(out->rotWritten, 0, sizeof out->rotWritten);
    // The sets are cleared but the bones are not, so a bone without its bit still holds what the
    // caller had there.
    std::memset(out->transWritten, 0, sizeof out->transWritten);
    std::memset(out->forcedTrans, 0, sizeof out->forcedTrans);
    // The tag marker and swing progress above worked with the raw time; only the frame choice uses
    // the clamped one.
    if (time < 0.0f || time != time) time = 0.0f;
    // 4. Frame choice.
    const float x = time / clip->frameTime;
    int32_t f0 = F2I32(x);
    float frac = x - float(f0);
    const int32_t L = clip->lastFrame;
    int32_t f1 = f0 < L ? f0 + 1 : L;
    // From the last frame on both frames are the last one and the fraction is 0, so the pose
    // holds.
    if (f0 > L) {
        f0 = f1 = L;
        frac = 0.0f;
    } else if (f0 == L) {
        frac = 0.0f;
    }
    // 5. Decode cache lookup.
    TSKADecodeChannel* dc = DecodeChannels(character);
    // The lookup yields the entries already holding either frame, plus up to two candidates to
    // overwrite.
    int32_t hit[2] = {-1, -1}, free1 = -1, free2 = -1;
    for (int32_t c = 0; c < 4; ++c) {
        if (dc[c].clip == clip) {
            if (dc[c].frame == f0)
                hit[0] = c;
            else if (dc[c].frame == f1)
                hit[1] = c;
            else {
                // An entry of this clip with some other frame moves to the front of the
                // candidates: its constants are already decoded, so only the animated rotations
                // need redoing.
                free2 = free1;
                free1 = c;
            }
        } else if (free1 < 0) {
            free1 = c;
        } else if (free2 < 0) {
            free2 = c;
        }
        if (f0 == f1) break;
    }
    if (f0 == f1) hit[1] = hit[0];
    // 6. Decode what is missing.
    const int32_t fr[2] = {f0, f1};
    for (int32_t n = 0; n < 2; ++n) {
        if (hit[n] >= 0) continue;
        if (n == 1 && f0 == f1) {
            hit[1] = hit[0];
            continue;
        }
        // The candidate is used up and the second moves forward, so the two frames never land in
        // the same entry.
        int32_t c = free1;
        free1 = free2;
        free2 = -1;
        // With no candidate left, the second frame must avoid the entry that holds the first.
        if (c < 0) c = n == 0 ? 0 : (hit[0] == 0 ? 1 : 0);
        TSKADecodeChannel& d = dc[c];
        d.frame = fr[n];
        // An entry already on this clip keeps its constants and layout, which do not depend on the
        // frame.
        if (d.clip != clip) {
            d.clip = clip;
            d.consts = reinterpret_cast<float(*)[4]>(d.buffer);
            // The first frame's entry is ready by now, so its constants are copied, which is
            // cheaper than decoding them again.
            if (n == 1)
                std::memcpy(d.consts, dc[hit[0]].consts, 16 * clip->numConst);
            else if (clip->numConst)
                EulerAnglesToQTs16(clip->consts, d.consts, clip->numConst, nullptr);
            // Constants, 8-bit and 16-bit rotations are packed one after another as 16-byte
            // quaternions: with 3 constants and 10 8-bit channels, the 16-bit ones start at
            // quaternion 13, byte 208.
            d.rot8 = d.consts + clip->numConst;
            d.rot16 = d.rot8 + clip->num8;
            d.end = d.rot16 + clip->num16;
        }
        if (clip->num8)
            EulerAnglesToQTs8(clip->frames8.get() + size_t(fr[n]) * size_t(clip->stride8), d.rot8, clip->num8, clip->codes8,
                              clip->base8);
        // The stride is in words, hence the factor 2: frame 3 with stride 20 starts at byte 120.
        if (clip->num16)
            EulerAnglesToQTs16(clip->frames16.get() + 2 * size_t(fr[n]) * size_t(clip->stride16), d.rot16, clip->num16,
                               clip->codes16);
        hit[n] = c;
    }
    // 7. The channels.
    const TSKADecodeChannel& d0 = dc[hit[0]];
    const TSKADecodeChannel& d1 = dc[hit[1]];
    // One running index per kind; each must advance for every channel of its kind, or all later
    // channels read the wrong rotation.
    int32_t ic = 0, i8 = 0, i16 = 0;
    const int32_t prop = gBoneIDMap2SkelIndex[IG_Prop];
    const SKAChannelRec* ch = clip->channels;
    for (int32_t j = 0; j < int32_t(clip->numChannels); ++j) {
        float* rot = out->bones[j].rot;
        const uint32_t f = ch[j].flags;
        if (f & kSKAChannelConst) {
            std::memcpy(rot, d0.consts[ic++], 16);
        } else if (f & kSKAChannelAnimated) {
            const bool is8 = f & kSKAChannel8Bit;
            const int32_t k = is8 ? i8++ : i16++;
            float a[4];
            // The slerp leaves its result in its second argument, so the later frame goes into the
            // output and the earlier one into `a`.
            std::memcpy(rot, is8 ? d1.rot8[k] : d1.rot16[k], 16);
            std::memcpy(a, is8 ? d0.rot8[k] : d0.rot16[k], 16);
            Quat_Slerp(a, rot, frac);
            // An all-zero quaternion is left alone, since normalising it would divide by zero.
            if (rot[0] != 0.0f || rot[1] != 0.0f || rot[2] != 0.0f || rot[3] != 0.0f) {
                const float l = std::sqrt(rot[0] * rot[0] + rot[1] * rot[1] + rot[2] * rot[2] + rot[3] * rot[3]);
                for (int32_t q = 0; q < 4; ++q) rot[q] /= l;
            }
        } else {
            // A channel that is neither constant nor animated is skipped whole: it uses up no
            // rotation entry, and its translation is not written either.
            continue;
        }
        Bit_Set(out->rotWritten, j);
        if (gInvertYZSKAData == 1 && !Excluded(j)) {
            rot[0] = -rot[0];
            rot[1] = -rot[1];
        }
        // Keys are set only for translation channels, so this doubles as the test for one.
        if (ch[j].keys) {
            float p0[3], p1[3];
            DecodeTranslation(ch[j].range, ch[j].keys.get() + 6 * f0, p0);
            DecodeTranslation(ch[j].range, ch[j].keys.get() + 6 * f1, p1);
            float* t = out->bones[j].trans;
            // Translations blend linearly with the same fraction as the rotations.
            for (int32_t k = 0; k < 3; ++k) t[k] = p0[k] + (p1[k] - p0[k]) * frac;
            t[3] = 0.0f;
            if (gInvertYZSKAData == 1 && prop >= 0 && j == prop) t[2] = -t[2];
            Bit_Set(out->transWritten, j);
        }
    }
    // 8.
    if (written)
        for (int32_t w = 0; w < kStateSetWords; ++w) written[w] = out->rotWritten[w] | out->transWritten[w];
}
