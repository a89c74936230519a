// Helpers shared by the texture decoders and encoders.
#pragma once

#include <cstdint>

#include "platform/gx/TexCodec.h"

namespace gxtex::detail {

inline uint16_t Load16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
inline void Store16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}

// The 16-bit texel encodings (nearest-value quantisation), as the encoders store them.
inline uint16_t EncodeRgb565(Rgba c) {
    return static_cast<uint16_t>((Quantize(c.r, 31) << 11) | (Quantize(c.g, 63) << 5) | Quantize(c.b, 31));
}

inline uint16_t EncodeRgb5a3(Rgba c) {
    uint32_t a = Quantize(c.a, 7);
    if (a == 7)
        return static_cast<uint16_t>(0x8000 | (Quantize(c.r, 31) << 10) | (Quantize(c.g, 31) << 5) |
                                     Quantize(c.b, 31));
    return static_cast<uint16_t>((a << 12) | (Quantize(c.r, 15) << 8) | (Quantize(c.g, 15) << 4) |
                                 Quantize(c.b, 15));
}

inline uint16_t EncodeIa8(Rgba c) {
    return static_cast<uint16_t>((c.a << 8) | Luma(c));
}

inline Rgba DecodeRgb565(uint16_t v) {
    return {Expand5(v >> 11), Expand6((v >> 5) & 0x3F), Expand5(v & 0x1F), 255};
}

inline uint8_t Mix(uint32_t a, uint32_t b, uint32_t wa, uint32_t wb, uint32_t shift) {
    return static_cast<uint8_t>((wa * a + wb * b) >> shift);
}

// Colour `index` (0..3) of a CMPR block palette from its two endpoint words.
inline Rgba CmprColour(uint16_t c0, uint16_t c1, uint32_t index) {
    Rgba a = DecodeRgb565(c0);
    Rgba b = DecodeRgb565(c1);
    switch (index) {
        case 0: return a;
        case 1: return b;
        case 2:
            if (c0 > c1) return {Mix(a.r, b.r, 5, 3, 3), Mix(a.g, b.g, 5, 3, 3), Mix(a.b, b.b, 5, 3, 3), 255};
            return {Mix(a.r, b.r, 1, 1, 1), Mix(a.g, b.g, 1, 1, 1), Mix(a.b, b.b, 1, 1, 1), 255};
        default:
            if (c0 > c1) return {Mix(a.r, b.r, 3, 5, 3), Mix(a.g, b.g, 3, 5, 3), Mix(a.b, b.b, 3, 5, 3), 255};
            return {0, 0, 0, 0};
    }
}

}  // namespace gxtex::detail
