#include "platform/wenc/WENC.h"

#include <cstring>

namespace {

const int16_t kStep[89] = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
const int8_t kIndex[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

struct State {
    int32_t predictor;
    int32_t index;
};

State Load(const WENCInfo* info) {
    State s;
    std::memcpy(&s, info->data, sizeof s);
    if (s.index < 0 || s.index > 88) s.index = 0;
    if (s.predictor < -32768 || s.predictor > 32767) s.predictor = 0;
    return s;
}

void Store(WENCInfo* info, const State& s) {
    std::memcpy(info->data, &s, sizeof s);
}

// Applies one nibble to the state; returns the new sample.
int32_t Step(State& s, uint32_t nibble) {
    const int32_t step = kStep[s.index];
    int32_t diff = step >> 3;
    if (nibble & 4) diff += step;
    if (nibble & 2) diff += step >> 1;
    if (nibble & 1) diff += step >> 2;
    s.predictor += (nibble & 8) ? -diff : diff;
    if (s.predictor > 32767) s.predictor = 32767;
    if (s.predictor < -32768) s.predictor = -32768;
    s.index += kIndex[nibble & 7];
    if (s.index < 0) s.index = 0;
    if (s.index > 88) s.index = 88;
    return s.predictor;
}

}  // namespace

int32_t WENCGetEncodeData(WENCInfo* info, uint32_t flag, const int16_t* pcm, int32_t samples, uint8_t* out) {
    if (!info || !pcm || !out || samples <= 0) return 0;
    if (flag == WENC_FLAG_FIRST) std::memset(info->data, 0, sizeof info->data);
    State s = Load(info);
    for (int32_t i = 0; i < samples; ++i) {
        const int32_t step = kStep[s.index];
        int32_t diff = pcm[i] - s.predictor;
        uint32_t nibble = 0;
        if (diff < 0) {
            nibble = 8;
            diff = -diff;
        }
        if (diff >= step) {
            nibble |= 4;
            diff -= step;
        }
        if (diff >= step >> 1) {
            nibble |= 2;
            diff -= step >> 1;
        }
        if (diff >= step >> 2) nibble |= 1;
        Step(s, nibble);
        if (i & 1)
            out[i / 2] = static_cast<uint8_t>(out[i / 2] | nibble);
        else
            out[i / 2] = static_cast<uint8_t>(nibble << 4);
    }
    Store(info, s);
    return samples;
}

void WENCHostDecode(WENCInfo* info, const uint8_t* bytes, int32_t samples, int16_t* out) {
    State s = Load(info);
    for (int32_t i = 0; i < samples; ++i) {
        const uint32_t nibble = (i & 1) ? bytes[i / 2] & 15u : bytes[i / 2] >> 4;
        out[i] = static_cast<int16_t>(Step(s, nibble));
    }
    Store(info, s);
}
