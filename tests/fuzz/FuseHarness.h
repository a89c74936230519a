// One run of the outline-font chunk client over arbitrary bytes taken as a 'fuse' chunk's data: the
// runtime starts, the chunk is handed over as the stream loader hands it, and an accepted font lays out
// and renders a text with wrapping and alignment at a small and a large size, is looked up by name and
// measured through a text handle; then the runtime shuts down. Shared by the libFuzzer target and the
// corpus replay; the caller sets the platform and the arenas up first.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/UStream.h"
#include "uiruntime/ZIF.h"
#include "uiruntime/ZifCIH.h"
#include "uiruntime/ZifDrawText.h"
#include "uiruntime/ZifFontFusion.h"

namespace fuzz_fuse {

inline void Run(const uint8_t* in, size_t size) {
    if (size > (4u << 20)) return;
    const int32_t savedMode = gg.mode;
    gg.mode = 3;
    ZIF_vInitModule();
    auto* block = static_cast<uint8_t*>(
        gGolfAllocator.Alloc(static_cast<unsigned long>(64 + size), QV::TagValuePair(QV::kTagAlignment, 32)));
    if (block != nullptr && ZIF::gZifFontFusion != nullptr) {
        std::memset(block, 0, 64);
        auto* record = reinterpret_cast<TStreamData*>(block);
        record->data = block + 64;
        record->chunkId = kFontFusionChunkId;
        record->dataSize = static_cast<uint32_t>(size);
        if (size != 0) std::memcpy(block + 64, in, size);
        FontFusion_ParseResource(record);
        ZifFontFusion* ff = ZIF::gZifFontFusion;
        if (ff->mFontFusion.getNumFonts() > 0) {
            static const char* const kTexts[] = {"Ab Cd !ef ?gh\nij\\nkl_mn|op \xC3\xA9\xE2\x82\xAC", "WWWWWWWWWWWWWWWW"};
            alignas(32) static uint8_t tiles[128 * 64 / 2];
            for (int32_t pass = 0; pass < 4; ++pass) {
                UTF8ToUNICODE(kTexts[pass & 1], kUnicode, 1024);
                int32_t w = 128, h = 64;
                ff->mFontFusion.renderString(0, kUnicode, pass < 2 ? 12 : 70, w, h, tiles, true, 100, pass % 3, pass);
                volatile int32_t x = ff->mFontFusion.MeasureTextX(kUnicode, 0);
                (void)x;
            }
            uint16_t name[65];
            ff->mFontFusion.getName(0, name, 1033);
            ZifAllocateStringParameters p;
            std::memset(&p, 0, sizeof p);
            p.font = ff->mFontList.Get(ff->mFontList.GetCount() - 1).name;
            p.right = 200;
            p.bottom = 100;
            const float pointSize = 20.0f;
            std::memcpy(&p.layout36, &pointSize, sizeof pointSize);
            p.wordWrap = 1;
            p.text = kTexts[0];
            ZifDrawText::DeallocateStringFF(ZifDrawText::AllocateStringFF(&p));
        }
    } else if (block != nullptr) {
        gGolfAllocator.Free(block, 0);
    }
    ZIF_vCloseModule();
    gg.mode = savedMode;
}

}  // namespace fuzz_fuse
