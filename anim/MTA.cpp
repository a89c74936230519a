// Morph-target animation clips: loading in place and sampling one channel.
#include "anim/MTA.h"

#include <cmath>
#include <cstring>

#include "core/ByteSwap.h"
#include "platform/base/Diag.h"
#include "platform/base/FloatConv.h"

namespace {
// Converts a morph clip image in place and samples its channels. Loading walks a single position
// through the image: the head, the target records, the channel records of each target in turn,
// then the frame blocks in that same channel order. Each stage is checked against the byte count
// before its bytes are touched. Sampling makes no such checks and relies on what the loader
// enforced for frame time, last frame and data size.
const ByteSwapDesc kHeadSwap[] = {{16, 1}, {4, 4}, {4, 4}, {4, 4}, {4, 4}, {4, 4}, {4, 4}, {2, 2}, {6, 1}, {4, 4}};
const ByteSwapDesc kTargetSwap[] = {{16, 1}, {16, 1}, {4, 4}, {4, 4}, {4, 4}};
const ByteSwapDesc kChannelSwap[] = {{16, 1}, {16, 1}, {4, 4}, {4, 4}, {4, 4}, {4, 4},
                                     {4, 4},  {4, 4},  {4, 4}, {4, 4}, {8, 4}};

void SwapRecord(char* p, const ByteSwapDesc* table, int pairs) {
    // The swapper moves the cursor it is given, so it gets a copy; source and destination are the
    // same bytes.
    char* c = p;
    BYTESWAP_SwapRecord(&c, p, table, pairs);
}
}  // namespace

TMTAnimation* MTA_LoadFromMem(char* image, uint32_t available, int32_t* size) {
    if (!image || (reinterpret_cast<uintptr_t>(image) & 3) != 0) {
        Diag_Printf("morph clip: the image does not start on a 4-byte boundary");
        return nullptr;
    }
    if (available < sizeof(TMTAnimation)) {
        Diag_Printf("morph clip: %u bytes hold no 52-byte head", available);
        return nullptr;
    }
    SwapRecord(image, kHeadSwap, 10);
    auto* m = reinterpret_cast<TMTAnimation*>(image);
    uint64_t pos = sizeof(TMTAnimation);
    const uint64_t T = m->numTargets;
    // The sums are 64-bit, so a huge count in the head cannot wrap round and pass the check.
    if (pos + T * sizeof(TMTATargetS) > available) {
        Diag_Printf("morph clip \"%.16s\": %u targets lie past its %u bytes", m->name, m->numTargets, available);
        return nullptr;
    }
    auto* targets = reinterpret_cast<TMTATargetS*>(image + pos);
    for (uint64_t t = 0; t < T; ++t) SwapRecord(image + pos + t * sizeof(TMTATargetS), kTargetSwap, 5);
    pos += T * sizeof(TMTATargetS);
    m->targets = targets;
    for (uint64_t t = 0; t < T; ++t) {
        const uint64_t n = targets[t].numChannels;
        if (pos + n * sizeof(TMTATargetInfoS) > available) {
            Diag_Printf("morph clip \"%.16s\": target %llu's channels lie past its bytes", m->name,
                        static_cast<unsigned long long>(t));
            return nullptr;
        }
        for (uint64_t c = 0; c < n; ++c) SwapRecord(image + pos + c * sizeof(TMTATargetInfoS), kChannelSwap, 11);
        targets[t].channels = reinterpret_cast<TMTATargetInfoS*>(image + pos);
        pos += n * sizeof(TMTATargetInfoS);
    }
    for (uint64_t t = 0; t < T; ++t) {
        TMTATargetInfoS* ch = targets[t].channels;
        for (uint32_t c = 0; c < targets[t].numChannels; ++c) {
            TMTATargetInfoS& k = ch[c];
            // A frame is one byte, so lastFrame must index inside dataSize, which also rules out
            // an empty block. The negated comparison rejects a NaN frame time along with zero and
            // negatives.
            if (k.lastFrame < 0 || uint64_t(k.lastFrame) >= k.dataSize || !(k.frameTime > 0.0f) ||
                !std::isfinite(k.frameTime)) {
                Diag_Printf("morph clip \"%.16s\": a channel's frames (last %d, %u bytes, frame time %g) are unusable",
                            m->name, k.lastFrame, k.dataSize, double(k.frameTime));
                return nullptr;
            }
            if (pos + k.dataSize > available) {
                Diag_Printf("morph clip \"%.16s\": frame data lies past its %u bytes", m->name, available);
                return nullptr;
            }
            k.frames = reinterpret_cast<uint8_t*>(image + pos);
            // Blocks are padded to 4 bytes: one at 168 holding 5 bytes ends at 173, and the next
            // starts at 176.
            pos = (pos + k.dataSize + 3) & ~uint64_t(3);
        }
    }
    if (size) *size = static_cast<int32_t>(pos);
    return m;
}

float MTA_GetInterpolatedFrameInfo(const TMTATargetInfoS* channel, float* a, float* b, float time) {
    if (time < 0.0f || time != time) time = 0.0f;
    const float u = time / channel->frameTime;
    // A time of 2.25 frames gives frame 2, neighbour 3 and fraction 0.25.
    int32_t i = F2I32(u);
    float f = u - float(i);
    const int32_t last = channel->lastFrame;
    int32_t j = i < last ? i + 1 : last;
    if (i > last) {
        i = j = last;
        f = 0.0f;
    } else if (i == last) {
        f = 0.0f;
    }
    const float lo = channel->minWeight, range = channel->maxWeight - channel->minWeight;
    // A flat channel takes its weight without reading the frames.
    if (range == 0.0f) {
        *a = *b = lo;
    } else {
        // A byte counts 256ths of the range: with weights from 0 to 2, byte 128 gives 1.0 and byte
        // 255 stays just short of 2.
        const uint8_t* q = channel->frames;
        *a = lo + range * float(q[i]) / 256.0f;
        *b = lo + range * float(q[j]) / 256.0f;
    }
    return f;
}
