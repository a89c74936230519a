// One run of the texture palette file readers over arbitrary bytes: the tools' checked reader, and the
// game's in-place binding followed by a texture object for every image and a read of every byte of its
// levels and palette. Shared by the libFuzzer target and the corpus replay in the normal test suite.
#pragma once

#include <string>
#include <vector>

#include "platform/gx/TexCodec.h"
#include "platform/tpl/TPL.h"
#include "tests/fuzz/FuzzHeap.h"

namespace fuzz_tpl {

inline void Touch(const uint8_t* p, uint64_t n) {
    volatile uint8_t sum = 0;
    for (uint64_t i = 0; i < n; ++i) sum = static_cast<uint8_t>(sum + p[i]);
}

inline void Run(const uint8_t* in, size_t size) {
    fuzz::Run run;
    std::vector<TplImageInfo> images;
    std::string error;
    if (TplParse(in, size, &images, &error))
        for (const TplImageInfo& image : images)
            if (uint64_t(image.dataOffset) + image.dataSize > size) std::abort();

    auto* pal = reinterpret_cast<TPLPalette*>(fuzz::Copy(in, size));
    if (pal == nullptr) return;
    if (TPLBind(pal, static_cast<uint32_t>(size))) {
        const uint32_t n = pal->numDescriptors.get();
        for (uint32_t i = 0; i < n && i < 64; ++i) {
            TPLDescriptor* d = TPLGet(pal, i);
            if (d == nullptr) continue;
            TPLHeader* h = d->textureHeader.get();
            GXTexObj obj;
            GXTlutObj tlut;
            if (d->CLUTHeader.get() != nullptr) {
                TPLClutHeader* c = d->CLUTHeader.get();
                TPLGetGXTexObjFromPaletteCI(pal, &obj, &tlut, 0, i);
                Touch(c->data.get(), uint64_t(c->numEntries.get()) * 2);
            } else {
                TPLGetGXTexObjFromPalette(pal, &obj, i);
            }
            Touch(h->data.get(), TplLevelsSize(h->format.get(), h->width.get(), h->height.get(), h->maxLOD + 1u));
        }
    }
    gGolfAllocator.Free(pal, 0);
}

}  // namespace fuzz_tpl
