// One run of the texture-rule readers over arbitrary bytes: a rule file (TXR) read and then asked for
// its texture names, its states written and read back and its defaults set, or a rule-set file (TXU)
// read and its pairs looked at. Input: byte 0 picks the reader; the rest is the file image. Shared by the
// libFuzzer target and the corpus replay in the normal test suite.
#pragma once

#include "graphics/RawTexture.h"
#include "graphics/TXRFile.h"
#include "tests/fuzz/FuzzHeap.h"

namespace fuzz_txr {

inline void Run(const uint8_t* in, size_t size) {
    fuzz::Run run;
    fuzz::Input input(in, size);
    const uint8_t reader = input.Byte();
    auto* image = reinterpret_cast<char*>(fuzz::Copy(input.Rest(), input.RestSize()));
    if (!image) return;
    const auto length = static_cast<uint32_t>(input.RestSize());
    if ((reader & 1) == 0) {
        TXRFile file;
        if (file.ReadFromStream(image, length)) {
            const int32_t total = file.GetTotalNumTexturesInFile();
            volatile size_t sink = 0;
            for (int32_t n = 0; n < total && n < 256; ++n)
                if (const char* name = file.GetNthTotalTextureName(n)) sink = sink + std::strlen(name);
            for (int32_t n = 0; n < 16; ++n)
                if (const char* name = file.GetNthActiveTextureName(n)) sink = sink + std::strlen(name);
            const char** list = nullptr;
            if (file.CreateCurrentTextureList(&list) > 0 && list) RawTexture_Free(list);
            unsigned char state[512];
            const int32_t texBytes = file.WriteTEXState(state, sizeof state);
            if (texBytes > 0) file.ReadTEXState(state);
            const int32_t sliderBytes = file.WriteSliderState(state, sizeof state);
            if (sliderBytes > 0) file.ReadSliderState(state);
            float value = 0.0f;
            for (int32_t s = 0; s < file.sliderCount && s < 16; ++s) {
                char name[kTXRNameSize + 1] = {};
                std::memcpy(name, file.sliders[s]->sliderName, kTXRNameSize);
                file.SetSliderValue(name, 0.5f);
                file.GetSliderValue(name, value);
            }
            file.SetDefaults();
            (void)sink;
        }
    } else {
        TXUFile file;
        if (file.ReadFromStream(image, length)) {
            volatile size_t sink = 0;
            for (int32_t i = 0; i < file.count; ++i)
                sink = sink + strnlen(file.entries[i].first, kTXRNameSize) + strnlen(file.entries[i].second, kTXRNameSize);
            (void)sink;
        }
    }
    gGolfAllocator.Free(image, 0);
}

}  // namespace fuzz_txr
