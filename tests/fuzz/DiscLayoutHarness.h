// One run of the disc layout reader over arbitrary bytes: the whole input is the layout file. Every path
// kept is terminated inside its slot. Shared by the libFuzzer target and the corpus replay in the normal
// test suite.
#pragma once

#include <cstring>

#include "frontend/SwapDisc.h"

namespace fuzz_disc_layout {

inline void Run(const uint8_t* in, size_t size) {
    static SwapDiscLayout layout;
    SwapDisc_ParseLayout(in, static_cast<uint32_t>(size), &layout);
    for (int32_t i = 0; i < layout.discOneItems; ++i) {
        volatile size_t n = strnlen(layout.discOne[i], kSwapDiscPathSize);
        (void)n;
    }
    for (int32_t i = 0; i < layout.discTwoItems; ++i) {
        volatile size_t n = strnlen(layout.discTwo[i], kSwapDiscPathSize);
        (void)n;
    }
}

}  // namespace fuzz_disc_layout
