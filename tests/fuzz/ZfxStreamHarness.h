// One run of the UI runtime's container residency and table-of-contents reader over arbitrary bytes: the
// first byte picks the language (bits 0-1) and the chunk's memory class (bit 2 set: class 2); the rest is
// handed over as a 'zfxf' chunk, as the data-stream loader hands one over. When the chunk left a table of
// contents, every name is walked with its closing block and looked up again, then the container is
// released by name and the runtime shuts down. Shared by the libFuzzer target and the corpus replay;
// the caller sets the platform and the arenas up first.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/Locale.h"
#include "core/UStream.h"
#include "graphics/TextureGroupManager.h"
#include "uiruntime/LoadZFX.h"
#include "uiruntime/ZIF.h"
#include "uiruntime/ZifStreamSupport.h"

namespace zfx_stream {

inline void Run(const uint8_t* in, size_t size) {
    if (size < 1 || size > (1u << 20)) return;
    const int32_t savedMode = gg.mode;
    const int32_t savedLanguage = currentLanguage;
    gg.mode = 3;
    currentLanguage = in[0] & 3;
    TG_vInitModule();
    ZIF_vInitModule();
    const size_t n = size - 1;
    auto* block =
        static_cast<uint8_t*>(gGolfAllocator.Alloc(64 + n, QV::TagValuePair(QV::kTagAlignment, 32)));
    ZifStreamSupport* support = GetZifStreamSupport();
    if (block != nullptr && support != nullptr) {
        std::memset(block, 0, 64);
        auto* record = reinterpret_cast<TStreamData*>(block);
        record->data = block + 64;
        record->dataSize = static_cast<uint32_t>(n);
        record->memoryClass = (in[0] & 4) != 0 ? 2 : 1;
        record->chunkId = kZifContainerChunkId;
        if (n != 0) std::memcpy(block + 64, in + 1, n);
        ZifParseResource(record);
        std::vector<std::string> names;
        ZifStreamTableOfContent walk = support->mToc;
        walk.Rewind();
        while (const char* name = walk.GetNextZFXNameInStream(false)) {
            names.emplace_back(name);
            (void)walk.PeekNextOffset();
        }
        for (const std::string& name : names) (void)support->mToc.GetOffset(name.c_str());
        for (int32_t i = 0; i < support->mReleaseManager.mStreams.count; ++i) {
            TStreamData* kept = support->mReleaseManager.mStreams[i].get();
            LoadZFX loader(kept->data.get(), kept->dataSize);
            if (const char* title = loader.GetFileName()) {
                char copy[32];
                std::strncpy(copy, title, sizeof copy - 1);
                copy[sizeof copy - 1] = 0;
                support->mReleaseManager.ReleaseStreamName(copy);
                break;
            }
        }
    } else if (block != nullptr) {
        gGolfAllocator.Free(block, 0);
    }
    ZIF_vCloseModule();
    TG_vCloseModule();
    currentLanguage = savedLanguage;
    gg.mode = savedMode;
}

}  // namespace zfx_stream
