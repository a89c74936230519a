// One run of the movie frame glue over arbitrary bytes, through the decoder interface the sequences use:
// a next-block function hands out decoder blocks (the first a header block), each decoded frame is laid
// out as the picture's tiled planes and released. Input: blocks, each a big-endian u16 length and its
// bytes. Shared by the libFuzzer target and the corpus replay in the normal test suite.
#pragma once

#include "graphics/VP6Codec.h"
#include "tests/fuzz/FuzzHeap.h"

namespace fuzz_vp6 {

struct Blocks {
    fuzz::Input* input;
    int handed = 0;
};

inline unsigned char* NextBlock(void* argument) {
    auto* blocks = static_cast<Blocks*>(argument);
    fuzz::Input& input = *blocks->input;
    if (input.RestSize() < 2 || blocks->handed >= 8) return nullptr;
    const uint32_t hi = input.Byte();
    const uint32_t length = hi << 8 | input.Byte();
    const uint32_t n = std::min<uint32_t>(length, uint32_t(input.RestSize()));
    uint8_t* block = fuzz::Copy(input.Rest(), n);
    for (uint32_t i = 0; i < n; ++i) input.Byte();
    if (!block) return nullptr;
    ++blocks->handed;
    VP6_vSetBlockSize(n);
    return block;
}

inline void Run(const uint8_t* in, size_t size) {
    static const bool library = (fuzz::SetUpOnce(), VP6_VPInitLibrary(), true);
    (void)library;
    fuzz::Run run;
    fuzz::Input input(in, size);
    Blocks blocks{&input};
    PI_SPictureS picture{};
    PI_SImageLoaderS loader{};
    PI_vInitDecompressor(&picture, &loader, &NextBlock, &blocks);
    for (int k = 0; k < 6 && input.RestSize() >= 2; ++k) {
        VP6_FrameS* frame = VP6_CodecDecodeChunk(loader.codec, nullptr);
        if (!frame) continue;
        loader.frame = frame;
        PI_vSetPictureWidthAndHeight(&picture, &loader);
        PI_vUpdatePicture(&picture, &loader);
        PI_vReleaseFrame(loader.codec, frame);
        loader.frame = nullptr;
    }
    PI_vReleaseDecompressor(&picture, &loader);
}

}  // namespace fuzz_vp6
