// Texture encoders: the inverse of the decoders' layouts, with nearest-value quantisation.
#include <cstring>

#include "platform/gx/TexCodec.h"
#include "platform/gx/TexCodecDetail.h"

namespace gxtex {

namespace {

using detail::EncodeIa8;
using detail::EncodeRgb565;
using detail::EncodeRgb5a3;
using detail::Store16;

// Byte offset of texel (s, t) inside a level: the tile's base plus the texel's place in it. For the
// 4-bit formats this is the byte holding the texel (its nibble: high for even s).
// A level's tile layout, worked out once for all its texels.
struct Layout {
    uint32_t tw, th, tilesX, bits;
    Layout(uint32_t fmt, uint32_t w) {
        TileSize(fmt, &tw, &th);
        tilesX = (w + tw - 1) / tw;
        bits = TexelBits(fmt);
    }
    uint32_t Offset(uint32_t s, uint32_t t) const {
        uint32_t tile = (t / th) * tilesX + s / tw;
        uint32_t x = s % tw, y = t % th;
        switch (bits) {
            case 4: return tile * 32 + y * 4 + x / 2;
            case 8: return tile * 32 + y * 8 + x;
            case 16: return tile * 32 + (y * 4 + x) * 2;
            default: return tile * 64 + (y * 4 + x) * 2;  // RGBA8: AR here, GB 32 bytes on
        }
    }
};

uint32_t TexelOffset(uint32_t fmt, uint32_t w, uint32_t s, uint32_t t) { return Layout(fmt, w).Offset(s, t); }

inline void StoreNibble(uint8_t* p, uint32_t s, uint32_t v) {
    if (s & 1)
        *p = static_cast<uint8_t>((*p & 0xF0) | (v & 0xF));
    else
        *p = static_cast<uint8_t>((*p & 0x0F) | ((v & 0xF) << 4));
}

void StoreIndex(uint32_t fmt, uint8_t* dst, uint32_t w, uint32_t s, uint32_t t, uint32_t index) {
    uint8_t* p = dst + TexelOffset(fmt, w, s, t);
    switch (fmt) {
        case kC4: StoreNibble(p, s, index); break;
        case kC8: *p = static_cast<uint8_t>(index); break;
        case kC14X2: Store16(p, static_cast<uint16_t>(index & 0x3FFF)); break;
        default: break;
    }
}

void EncodeCmprLevel(const Rgba* src, uint32_t w, uint32_t h, uint8_t* dst) {
    uint32_t tilesX = (w + 7) / 8, tilesY = (h + 7) / 8;
    for (uint32_t ty = 0; ty < tilesY; ++ty)
        for (uint32_t tx = 0; tx < tilesX; ++tx)
            for (uint32_t b = 0; b < 4; ++b) {
                uint32_t x0 = tx * 8 + (b & 1) * 4, y0 = ty * 8 + (b >> 1) * 4;
                uint8_t* out = dst + (ty * tilesX + tx) * 32 + b * 8;
                if (x0 >= w || y0 >= h) continue;  // wholly padding: stays zero
                Rgba px[16] = {};
                uint32_t mask = 0;
                for (uint32_t y = 0; y < 4; ++y)
                    for (uint32_t x = 0; x < 4; ++x)
                        if (x0 + x < w && y0 + y < h) {
                            px[y * 4 + x] = src[(y0 + y) * w + x0 + x];
                            mask |= 1u << (y * 4 + x);
                        }
                EncodeCmprBlock(px, mask, out);
            }
}

}  // namespace

uint16_t EncodeTlutEntry(uint32_t tlutFmt, Rgba c) {
    switch (tlutFmt) {
        case kTlutIA8: return EncodeIa8(c);
        case kTlutRGB565: return EncodeRgb565(c);
        case kTlutRGB5A3: return EncodeRgb5a3(c);
        default: return 0;
    }
}

void EncodeTlut(uint32_t tlutFmt, const Rgba* colours, uint32_t n, uint8_t* dst) {
    for (uint32_t i = 0; i < n; ++i) Store16(dst + 2 * i, EncodeTlutEntry(tlutFmt, colours[i]));
}

void EncodeLevel(uint32_t fmt, const Rgba* src, uint32_t w, uint32_t h, uint8_t* dst) {
    std::memset(dst, 0, LevelSize(fmt, w, h));
    if (fmt == kCMPR) {
        EncodeCmprLevel(src, w, h, dst);
        return;
    }
    const Layout layout(fmt, w);
    for (uint32_t t = 0; t < h; ++t)
        for (uint32_t s = 0; s < w; ++s) {
            const Rgba c = src[t * w + s];
            uint8_t* p = dst + layout.Offset(s, t);
            switch (fmt) {
                case kI4: StoreNibble(p, s, Quantize(Luma(c), 15)); break;
                case kI8: *p = static_cast<uint8_t>(Luma(c)); break;
                case kIA4: *p = static_cast<uint8_t>((Quantize(c.a, 15) << 4) | Quantize(Luma(c), 15)); break;
                case kIA8: Store16(p, EncodeIa8(c)); break;
                case kRGB565: Store16(p, EncodeRgb565(c)); break;
                case kRGB5A3: Store16(p, EncodeRgb5a3(c)); break;
                case kRGBA8:
                    p[0] = c.a;
                    p[1] = c.r;
                    p[32] = c.g;
                    p[33] = c.b;
                    break;
                case kC4:
                case kC8: StoreIndex(fmt, dst, w, s, t, c.r); break;
                case kC14X2: StoreIndex(fmt, dst, w, s, t, c.r | ((c.g & 0x3Fu) << 8)); break;
                default: break;
            }
        }
}

void EncodeIndices(uint32_t fmt, const uint16_t* idx, uint32_t w, uint32_t h, uint8_t* dst) {
    std::memset(dst, 0, LevelSize(fmt, w, h));
    if (!IsIndexed(fmt)) return;
    for (uint32_t t = 0; t < h; ++t)
        for (uint32_t s = 0; s < w; ++s) StoreIndex(fmt, dst, w, s, t, idx[t * w + s]);
}

}  // namespace gxtex
