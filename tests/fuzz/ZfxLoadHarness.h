// One run of the UI runtime over arbitrary bytes taken as a movie container: the runtime starts, the
// container is loaded from game memory and linked into _level0, a few updates and a render run, and the
// runtime shuts down (unlinking the movie). Shared by the libFuzzer target and the corpus replay; the
// caller sets the platform and the arenas up first.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "graphics/TextureGroupManager.h"
#include "uiruntime/LoadZFX.h"
#include "uiruntime/ZIF.h"

namespace zfx_load {

inline void Run(const uint8_t* in, size_t size) {
    if (size == 0 || size > (1u << 20)) return;
    const int32_t savedMode = gg.mode;
    gg.mode = 3;
    TG_vInitModule();
    ZIF_vInitModule();
    auto* block = new (QV::golf) uint8_t[size];
    if (block != nullptr) {
        std::memcpy(block, in, size);
        int32_t slot = -1;
        if (LoadZFXFromBinary(block, static_cast<int32_t>(size), slot, true)) {
            for (int i = 0; i < 4; ++i) ZIF_vUpdate(20);
        }
    }
    ZIF_vCloseModule();
    TG_vCloseModule();
    delete[] block;
    gg.mode = savedMode;
}

}  // namespace zfx_load
