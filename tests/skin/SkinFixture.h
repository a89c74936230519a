// Shared set-up of the skinned-model tests: the arenas, skins loaded from writer-made bytes, and small
// byte helpers to damage an image at a known place.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "character/Skin.h"
#include "character/SkinMorph.h"
#include "character/SkinPart.h"
#include "tests/anim/AnimFixture.h"
#include "tools/writers/SkinWriter.h"

using Bytes = std::vector<uint8_t>;

inline uint32_t Get32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
inline void Put32At(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
inline void Put16At(Bytes& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
// The offset of the model image in a written skin, and of a section of it.
inline size_t ImageAt(const Bytes& b) { return Get32(b, 72); }
inline size_t SectionAt(const Bytes& b, int field) { return ImageAt(b) + Get32(b, ImageAt(b) + size_t(field)); }

// A skin loaded from a copy of the bytes (the loader converts the source's headers in place), released
// at the end of the scope.
struct LoadedSkin {
    Bytes bytes;
    TSkin* skin = nullptr;
    explicit LoadedSkin(const Bytes& b) : bytes(b) {
        AnimSetUpOnce();
        skin = SKN_LoadFromMem(reinterpret_cast<char*>(bytes.data()), uint32_t(bytes.size()), 0, 0);
    }
    explicit LoadedSkin(const skinw::Skin& s) : LoadedSkin(skinw::WriteSkin(s)) {}
    ~LoadedSkin() { SKN_Release(skin); }
    LoadedSkin(const LoadedSkin&) = delete;
    LoadedSkin& operator=(const LoadedSkin&) = delete;
    TSkin* operator->() const { return skin; }
    HWDataHeaderT* model() const { return SKN_Model(skin); }
};

inline HashString Hash(const char* s) {
    HashString h;
    h.Set(s);
    return h;
}
