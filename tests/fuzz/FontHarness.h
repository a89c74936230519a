// One run of the bitmap-font reader over arbitrary bytes, as an 'sfn ' chunk reaches its client: the
// slot comes from the sub-id, and a loaded font is measured over every character code and its texels
// read back. Input: byte 0 is the sub-id (the slot); the rest is the font file. Shared by the libFuzzer
// target and the corpus replay in the normal test suite.
#pragma once

#include "graphics/Font.h"
#include "tests/fuzz/FuzzHeap.h"

namespace fuzz_font {

inline void Run(const uint8_t* in, size_t size) {
    fuzz::Run run;
    fuzz::Input input(in, size);
    const uint8_t subId = input.Byte() & 0x87;
    Stream_InitModule();
    FO_vInitModule();
    if (TStreamData* chunk = fuzz::Chunk(kFOChunkId, subId, input.Rest(), input.RestSize())) FO_vDownloadData(chunk);
    const int32_t slot = subId & 7;
    if (FO_SFont* font = slot < kFOFontSlots ? FO_spGetFont(slot) : nullptr) {
        char text[256];
        for (int i = 0; i < 255; ++i) text[i] = static_cast<char>(i + 1);
        text[255] = 0;
        volatile float width = FO_fGetStringSizeWithFontID(text, slot);
        (void)width;
        volatile uint8_t sum = 0;
        const uint64_t bytes = uint64_t(font->texWidth) * uint64_t(font->texHeight) / 2;
        for (uint64_t i = 0; i < bytes; ++i) sum = static_cast<uint8_t>(sum + font->pTexels[i]);
    }
    FO_vCloseModule();
    Stream_CloseModule();
}

}  // namespace fuzz_font
