// Runs of the compressed channel decoder and the text tokenizer over arbitrary bytes: shared by the
// libFuzzer targets and the corpus replay in the normal test suite.
//
//   curve_channel: the bytes are one compressed channel (or segment), converted to the host's byte order
//   and evaluated at a few times directly and through one cache.
//   text_tokens: the bytes are a text, read as tokens and as commands with the budget set to its size.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "anim/Decompress.h"
#include "anim/MemParse.h"

namespace fuzz_curve {

inline void Channel(const uint8_t* in, size_t size) {
    if (size > (1u << 20)) return;
    // An exact-size copy: the sanitizer catches any read past the channel's bytes.
    std::vector<uint8_t> b(in, in + size);
    b.shrink_to_fit();
    Decompress_SwapStream(b.data(), uint32_t(size));
    TCurveCacheS cache;
    for (float t : {0.0f, 0.5f, 3.0f, 1.0e6f, 2.0f, -1.0f, 1.0e-3f}) {
        const uint8_t* p = b.data();
        Decompress_GetChannelAtIndex(&p, uint32_t(size), t);
        p = b.data();
        Decompress_GetCachedChannelAtIndex(&p, uint32_t(size), &cache, t);
    }
}

inline void Text(const uint8_t* in, size_t size) {
    if (size > (1u << 20)) return;
    std::vector<char> b(in, in + size);
    b.shrink_to_fit();
    static const char* const commands[] = {"Red", "Green", "Blue", "Ambient"};
    for (int pass = 0; pass < 2; ++pass) {
        giNumBytes = int32_t(size);
        insideComment = 0;
        const char* p = b.data();
        if (pass == 0)
            while (MemParse_GetNextString(&p)) {
            }
        else
            while (MemParse_GetNextCMD(&p, commands, 4) != -1) {
            }
    }
}

}  // namespace fuzz_curve
