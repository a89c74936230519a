// Shared pieces of the UI drawing tests: the runtime started per test, the box font of our own (whole
// pixel boxes at 16 pixels, so every texel is known), texel reads from I4 tiles, and the system's DejaVu
// font when it is installed.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/uiruntime/UiRuntimeFixture.h"
#include "tools/writers/BoxFontWriter.h"
#include "uiruntime/ZifFontFusion.h"

inline std::vector<uint16_t> U16(const char* s) {
    std::vector<uint16_t> out;
    for (; *s != 0; ++s) out.push_back(static_cast<uint8_t>(*s));
    out.push_back(0);
    return out;
}

// The nibble at texel (x, y) of an I4 texture of the given width.
inline int I4At(const uint8_t* tiles, int width, int x, int y) {
    const uint8_t b = tiles[((y / 8) * (width / 8) + x / 8) * 32 + (y % 8) * 4 + (x % 8) / 2];
    return (x & 1) ? (b & 0xF) : (b >> 4);
}

// A 32-byte aligned, zeroed I4 texture.
struct I4Texture {
    I4Texture(int w, int h) : width(w), height(h), bytes(size_t(w) * size_t(h) / 2 + 32) { Clear(); }
    uint8_t* tiles() {
        auto a = reinterpret_cast<uintptr_t>(bytes.data());
        return bytes.data() + ((32 - (a & 31)) & 31);
    }
    void Clear() { std::fill(bytes.begin(), bytes.end(), 0); }
    int At(int x, int y) { return I4At(tiles(), width, x, y); }
    // The bounding box of the inked texels (x0, y0, x1, y1 exclusive); all -1 when none.
    std::vector<int> Ink() {
        int x0 = width, y0 = height, x1 = -1, y1 = -1;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (At(x, y) != 0) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x + 1), y1 = std::max(y1, y + 1);
        if (x1 < 0) return {-1, -1, -1, -1};
        return {x0, y0, x1, y1};
    }
    int width, height;
    std::vector<uint8_t> bytes;
};

inline std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The runtime started in the front end, with the font renderer of the runtime.
class UiDrawTest : public ZifRuntimeTest {
protected:
    void SetUp() override {
        ZifRuntimeTest::SetUp();
        // The per-phase state of the display modules, as the display tests start from.
        Displ_WaitTilLastFrameFinished();
        DS_vInitModule();
        PR_vInitModule();
        RC_vInitModule();
        MS_vInitModule();
        GLOBALS_SetWidescreen(0);
        ff = ZIF::gZifFontFusion;
        ASSERT_NE(ff, nullptr);
        box = writers::WriteBoxFont(writers::TestBoxFontLayout());
    }
    // Adds the box font (under its family name "Korvo Box"); its index.
    int32_t AddBox() { return ff->AddFont(box.data(), uint32_t(box.size())); }

    ZifFontFusion* ff = nullptr;
    std::vector<uint8_t> box;
};
