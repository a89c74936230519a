// Texture layouts and texel decoding. DecodeTexel runs once per sample in the rasteriser, so each
// format addresses its texel directly: tile sizes are powers of two and every tile is 32 bytes
// (64 for RGBA8), so the address is a few shifts and masks.
#include "platform/gx/TexCodec.h"

#include <cstddef>

#include "platform/gx/TexCodecDetail.h"

namespace gxtex {

namespace {

using detail::CmprColour;
using detail::DecodeRgb565;
using detail::Load16;

// Byte offset of the tile holding (s, t) for tiles of (1 << tws) x (1 << ths) texels of
// (1 << tileBytesLog2) bytes, over an image w texels wide padded to whole tiles.
inline uint32_t TileBase(uint32_t w, uint32_t s, uint32_t t, uint32_t tws, uint32_t ths, uint32_t tileBytesLog2) {
    uint32_t tilesX = (w + (1u << tws) - 1) >> tws;
    return (((t >> ths) * tilesX + (s >> tws)) << tileBytesLog2);
}

inline Rgba Grey(uint8_t i, uint8_t a) { return {i, i, i, a}; }

inline Rgba DecodeRgb5a3(uint16_t v) {
    if (v & 0x8000) return {Expand5((v >> 10) & 0x1F), Expand5((v >> 5) & 0x1F), Expand5(v & 0x1F), 255};
    return {Expand4((v >> 8) & 0xF), Expand4((v >> 4) & 0xF), Expand4(v & 0xF), Expand3((v >> 12) & 7)};
}

inline Rgba LookUp(const Tlut* tlut, uint32_t index) {
    if (tlut == nullptr || tlut->data == nullptr || index >= tlut->entries) return {0, 0, 0, 0};
    return DecodeTlutEntry(tlut->format, Load16(tlut->data + 2 * index));
}

}  // namespace

bool IsValidFormat(uint32_t fmt) {
    return fmt <= kRGBA8 || fmt == kC4 || fmt == kC8 || fmt == kC14X2 || fmt == kCMPR;
}
bool IsIndexed(uint32_t fmt) { return fmt == kC4 || fmt == kC8 || fmt == kC14X2; }
bool IsValidTlutFormat(uint32_t fmt) { return fmt <= kTlutRGB5A3; }

uint32_t TexelBits(uint32_t fmt) {
    switch (fmt) {
        case kI4: case kC4: case kCMPR: return 4;
        case kI8: case kIA4: case kC8: return 8;
        case kIA8: case kRGB565: case kRGB5A3: case kC14X2: return 16;
        case kRGBA8: return 32;
        default: return 0;
    }
}

uint32_t MaxIndexCount(uint32_t fmt) {
    switch (fmt) {
        case kC4: return 16;
        case kC8: return 256;
        case kC14X2: return 16384;
        default: return 0;
    }
}

void TileSize(uint32_t fmt, uint32_t* tileW, uint32_t* tileH) {
    switch (TexelBits(fmt)) {
        case 4: *tileW = 8; *tileH = 8; break;
        case 8: *tileW = 8; *tileH = 4; break;
        default: *tileW = 4; *tileH = 4; break;
    }
}

uint32_t LevelSize(uint32_t fmt, uint32_t w, uint32_t h) {
    if (!IsValidFormat(fmt)) return 0;
    uint32_t tw, th;
    TileSize(fmt, &tw, &th);
    uint64_t tiles = uint64_t((w + tw - 1) / tw) * ((h + th - 1) / th);
    uint64_t size = tiles * (fmt == kRGBA8 ? 64u : 32u);
    return size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
}

Rgba DecodeTlutEntry(uint32_t tlutFmt, uint16_t entry) {
    switch (tlutFmt) {
        case kTlutIA8: return Grey(static_cast<uint8_t>(entry), static_cast<uint8_t>(entry >> 8));
        case kTlutRGB565: return DecodeRgb565(entry);
        case kTlutRGB5A3: return DecodeRgb5a3(entry);
        default: return {0, 0, 0, 0};
    }
}

uint32_t DecodeIndex(uint32_t fmt, const uint8_t* data, uint32_t w, uint32_t s, uint32_t t) {
    switch (fmt) {
        case kC4: {
            uint8_t b = data[TileBase(w, s, t, 3, 3, 5) + ((t & 7) << 2) + ((s & 7) >> 1)];
            return (s & 1) ? (b & 0xF) : (b >> 4);
        }
        case kC8: return data[TileBase(w, s, t, 3, 2, 5) + ((t & 3) << 3) + (s & 7)];
        case kC14X2: return Load16(data + TileBase(w, s, t, 2, 2, 5) + ((((t & 3) << 2) + (s & 3)) << 1)) & 0x3FFF;
        default: return 0;
    }
}

Rgba DecodeTexel(uint32_t fmt, const uint8_t* data, uint32_t w, uint32_t /*h*/, uint32_t s, uint32_t t,
                 const Tlut* tlut) {
    switch (fmt) {
        case kI4: {
            uint8_t b = data[TileBase(w, s, t, 3, 3, 5) + ((t & 7) << 2) + ((s & 7) >> 1)];
            uint8_t i = Expand4((s & 1) ? (b & 0xF) : (b >> 4));
            return Grey(i, i);
        }
        case kI8: {
            uint8_t i = data[TileBase(w, s, t, 3, 2, 5) + ((t & 3) << 3) + (s & 7)];
            return Grey(i, i);
        }
        case kIA4: {
            uint8_t b = data[TileBase(w, s, t, 3, 2, 5) + ((t & 3) << 3) + (s & 7)];
            return Grey(Expand4(b & 0xF), Expand4(b >> 4));
        }
        case kIA8: {
            const uint8_t* p = data + TileBase(w, s, t, 2, 2, 5) + ((((t & 3) << 2) + (s & 3)) << 1);
            return Grey(p[1], p[0]);
        }
        case kRGB565:
            return DecodeRgb565(Load16(data + TileBase(w, s, t, 2, 2, 5) + ((((t & 3) << 2) + (s & 3)) << 1)));
        case kRGB5A3:
            return DecodeRgb5a3(Load16(data + TileBase(w, s, t, 2, 2, 5) + ((((t & 3) << 2) + (s & 3)) << 1)));
        case kRGBA8: {
            const uint8_t* p = data + TileBase(w, s, t, 2, 2, 6) + ((((t & 3) << 2) + (s & 3)) << 1);
            return {p[1], p[32], p[33], p[0]};
        }
        case kC4:
        case kC8:
        case kC14X2:
            return LookUp(tlut, DecodeIndex(fmt, data, w, s, t));
        case kCMPR: {
            // Block (s & 7) >> 2, (t & 7) >> 2 of the 8 x 8 tile, 8 bytes each.
            const uint8_t* blk = data + TileBase(w, s, t, 3, 3, 5) + ((((t & 4) >> 1) | ((s & 4) >> 2)) << 3);
            uint32_t index = (blk[4 + (t & 3)] >> (6 - 2 * (s & 3))) & 3;
            return CmprColour(Load16(blk), Load16(blk + 2), index);
        }
        default:
            return {0, 0, 0, 0};
    }
}

void DecodeLevel(uint32_t fmt, const uint8_t* data, uint32_t w, uint32_t h, const Tlut* tlut, Rgba* out) {
    if (fmt == kC4 || fmt == kC8) {
        // Each look-up table entry an index can reach decoded once, then the tiles walked in order.
        Rgba pal[256];
        const uint32_t entries = MaxIndexCount(fmt);
        for (uint32_t i = 0; i < entries; ++i) pal[i] = LookUp(tlut, i);
        const uint32_t tileH = fmt == kC4 ? 8 : 4;
        const uint8_t* tile = data;
        for (uint32_t ty = 0; ty < h; ty += tileH)
            for (uint32_t tx = 0; tx < w; tx += 8, tile += 32)
                for (uint32_t y = ty; y < ty + tileH && y < h; ++y) {
                    const uint8_t* row = tile + (y - ty) * (fmt == kC4 ? 4 : 8);
                    Rgba* dst = out + size_t(y) * w;
                    for (uint32_t x = tx; x < tx + 8 && x < w; ++x) {
                        const uint32_t c = x - tx;
                        dst[x] = pal[fmt == kC4 ? (row[c >> 1] >> (c & 1 ? 0 : 4)) & 0xF : row[c]];
                    }
                }
        return;
    }
    for (uint32_t t = 0; t < h; ++t)
        for (uint32_t s = 0; s < w; ++s) out[t * w + s] = DecodeTexel(fmt, data, w, h, s, t, tlut);
}

void DecodeCmprBlock(const uint8_t* block, Rgba out[16]) {
    uint16_t c0 = Load16(block), c1 = Load16(block + 2);
    Rgba pal[4];
    for (uint32_t i = 0; i < 4; ++i) pal[i] = CmprColour(c0, c1, i);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) out[y * 4 + x] = pal[(block[4 + y] >> (6 - 2 * x)) & 3];
}

}  // namespace gxtex
