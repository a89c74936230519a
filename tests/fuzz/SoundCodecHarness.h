// One run of the mixer's block decoders over arbitrary bytes: shared by the libFuzzer target and the
// corpus replay in the normal test suite.
//
// Byte 0 picks the decoder (bit 0: MT, else XA; bit 1: an MT stream of version 0) and bits 2 to 7 a
// read size; the rest is the data, in a block of exactly its size, so any read past it is caught by the
// address sanitizer. The samples asked for are twice what the data could hold, so the reads past the
// data are exercised too.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "audio/sbrev.h"

namespace sound_codec {

// Returns the number of samples decoded.
inline int32_t Run(const uint8_t* in, size_t size) {
    if (size < 1) return 0;
    const uint8_t mode = in[0];
    std::vector<uint8_t> data(in + 1, in + size);
    data.shrink_to_fit();
    const uint8_t dummy = 0;
    const uint8_t* p = data.empty() ? &dummy : data.data();
    const int32_t bytes = static_cast<int32_t>(data.size());
    const int32_t read = 1 + (mode >> 2) * 7;
    std::vector<float> out(static_cast<size_t>(read));
    int32_t total = 0;
    if (mode & 1) {
        Snd::CMTBLKDecf d;
        d.SetCodecVersion((mode & 2) ? 0 : 1);
        const int32_t samples = (bytes / 16 + 1) * Snd::kMtFrameSamples;
        if (d.Feed(p, samples, bytes) != 0) return 0;
        for (;;) {
            float* o = out.data();
            const int32_t n = d.Decode(&o, read);
            if (n <= 0) break;
            total += n;
        }
    } else {
        Snd::CQVXABLKDecf d;
        const int32_t samples = (bytes / 15 + 1) * 2 * Snd::kXaBlockSamples;
        if (d.Feed(p, samples, bytes) != 0) return 0;
        for (;;) {
            float* o = out.data();
            const int32_t n = d.Decode(&o, read);
            if (n <= 0) break;
            total += n;
        }
    }
    return total;
}

}  // namespace sound_codec
