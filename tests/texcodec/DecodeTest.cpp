// Texel decoding from hand-made tiled byte arrays. Offsets and expected colours are worked out from
// the format definitions: tile sizes, the place of a texel in its tile, bit replication.
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "platform/gx/TexCodec.h"
#include "tests/support/RgbaPrint.h"

using namespace gxtex;

namespace {

// A zeroed buffer of `size` bytes with the given (offset, byte) pairs set.
std::vector<uint8_t> Bytes(size_t size, std::initializer_list<std::pair<size_t, uint8_t>> set) {
    std::vector<uint8_t> v(size, 0);
    for (auto [off, b] : set) v.at(off) = b;
    return v;
}

struct TexelCase {
    const char* what;
    uint32_t fmt, w, h;
    std::vector<uint8_t> data;
    uint32_t s, t;
    Rgba want;
};

}  // namespace

TEST(TexDecode, LayoutSizes) {
    struct {
        uint32_t fmt, w, h, size;
    } cases[] = {
        {kI4, 8, 8, 32},     {kI4, 9, 8, 64},       {kI4, 1, 1, 32},    {kI8, 8, 4, 32},   {kI8, 9, 5, 128},
        {kIA4, 16, 4, 64},   {kIA8, 4, 4, 32},      {kRGB565, 5, 4, 64}, {kRGB5A3, 4, 5, 64}, {kRGBA8, 4, 4, 64},
        {kRGBA8, 5, 5, 256}, {kC4, 16, 16, 128},    {kC8, 8, 8, 64},    {kC14X2, 6, 6, 128}, {kCMPR, 8, 8, 32},
        {kCMPR, 12, 4, 64},  {kCMPR, 640, 480, 153600}, {7, 8, 8, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(LevelSize(c.fmt, c.w, c.h), c.size) << c.fmt << " " << c.w << "x" << c.h;
    EXPECT_EQ(LevelSize(kRGBA8, 0x10000, 0x10000), 0xFFFFFFFFu) << "saturates instead of wrapping";
}

TEST(TexDecode, DirectFormats) {
    const TexelCase cases[] = {
        // I4: 8 x 8 tiles, rows of 4 bytes, left texel in the high nibble.
        {"I4 high nibble", kI4, 8, 8, Bytes(32, {{0, 0xA5}}), 0, 0, {0xAA, 0xAA, 0xAA, 0xAA}},
        {"I4 low nibble", kI4, 8, 8, Bytes(32, {{0, 0xA5}}), 1, 0, {0x55, 0x55, 0x55, 0x55}},
        {"I4 row 3 col 6", kI4, 8, 8, Bytes(32, {{3 * 4 + 3, 0x70}}), 6, 3, {0x77, 0x77, 0x77, 0x77}},
        // 10 x 3: two tiles across; (9, 2) is in tile 1, row 2, byte 0, low nibble.
        {"I4 second tile", kI4, 10, 3, Bytes(64, {{32 + 8, 0x0F}}), 9, 2, {255, 255, 255, 255}},
        // I8: 8 x 4 tiles; 9 x 5 has two tiles across and two down: (3, 1) is byte 11 of tile 0,
        // (0, 4) starts tile 2 and (8, 4) tile 3.
        {"I8 in tile", kI8, 9, 5, Bytes(128, {{11, 0x3C}}), 3, 1, {0x3C, 0x3C, 0x3C, 0x3C}},
        {"I8 tile 2", kI8, 9, 5, Bytes(128, {{64, 0x81}}), 0, 4, {0x81, 0x81, 0x81, 0x81}},
        {"I8 tile 3", kI8, 9, 5, Bytes(128, {{96, 0x42}}), 8, 4, {0x42, 0x42, 0x42, 0x42}},
        // IA4: alpha in the high nibble.
        {"IA4", kIA4, 8, 4, Bytes(32, {{8 + 2, 0xA5}}), 2, 1, {0x55, 0x55, 0x55, 0xAA}},
        // IA8: 4 x 4 tiles, alpha in the first byte.
        {"IA8", kIA8, 4, 4, Bytes(32, {{(2 * 4 + 1) * 2, 0x80}, {(2 * 4 + 1) * 2 + 1, 0x40}}), 1, 2, {0x40, 0x40, 0x40, 0x80}},
        {"IA8 tile 1", kIA8, 5, 1, Bytes(64, {{32, 0x11}, {33, 0xEE}}), 4, 0, {0xEE, 0xEE, 0xEE, 0x11}},
        // RGB565.
        {"565 red", kRGB565, 4, 4, Bytes(32, {{0, 0xF8}}), 0, 0, {255, 0, 0, 255}},
        {"565 green", kRGB565, 4, 4, Bytes(32, {{2, 0x07}, {3, 0xE0}}), 1, 0, {0, 255, 0, 255}},
        // 0x8410: r 16 -> 132, g 32 -> 130, b 16 -> 132.
        {"565 grey", kRGB565, 4, 4, Bytes(32, {{30, 0x84}, {31, 0x10}}), 3, 3, {132, 130, 132, 255}},
        // RGB5A3 opaque: 0xFC10 = r 31, g 0, b 16.
        {"5A3 opaque", kRGB5A3, 4, 4, Bytes(32, {{0, 0xFC}, {1, 0x10}}), 0, 0, {255, 0, 132, 255}},
        // 0x4F08: a 4 -> 146, r 15 -> 255, g 0, b 8 -> 136.
        {"5A3 translucent", kRGB5A3, 4, 4, Bytes(32, {{2, 0x4F}, {3, 0x08}}), 1, 0, {255, 0, 136, 146}},
        {"5A3 alpha 7", kRGB5A3, 4, 4, Bytes(32, {{2, 0x7F}, {3, 0xFF}}), 1, 0, {255, 255, 255, 255}},
        {"5A3 alpha 0", kRGB5A3, 4, 4, Bytes(32, {{2, 0x01}, {3, 0x23}}), 1, 0, {0x11, 0x22, 0x33, 0}},
        // RGBA8: AR pairs in the first 32 bytes of the tile, GB pairs in the next 32.
        {"RGBA8", kRGBA8, 4, 4, Bytes(64, {{2, 0x12}, {3, 0x34}, {34, 0x56}, {35, 0x78}}), 1, 0, {0x34, 0x56, 0x78, 0x12}},
        // 5 x 5: (4, 4) is in tile 3, first texel.
        {"RGBA8 tile 3", kRGBA8, 5, 5, Bytes(256, {{192, 0xFF}, {193, 1}, {224, 2}, {225, 3}}), 4, 4, {1, 2, 3, 255}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeTexel(c.fmt, c.data.data(), c.w, c.h, c.s, c.t, nullptr), c.want) << c.what;
}

TEST(TexDecode, WholeI4TileRowByRow) {
    // Row 0 holds 0..7, row 7 holds 15..8: each byte two texels, high nibble first.
    auto data = Bytes(32, {{0, 0x01}, {1, 0x23}, {2, 0x45}, {3, 0x67}, {28, 0xFE}, {29, 0xDC}, {30, 0xBA}, {31, 0x98}});
    std::vector<Rgba> out(64);
    DecodeLevel(kI4, data.data(), 8, 8, nullptr, out.data());
    for (uint32_t x = 0; x < 8; ++x) {
        EXPECT_EQ(out[x].r, x * 17) << x;
        EXPECT_EQ(out[7 * 8 + x].a, (15 - x) * 17) << x;
    }
    EXPECT_EQ(out[3 * 8 + 4], (Rgba{0, 0, 0, 0}));
}

TEST(TexDecode, TlutEntries) {
    struct {
        uint32_t fmt;
        uint16_t entry;
        Rgba want;
    } cases[] = {
        {kTlutIA8, 0x80FF, {255, 255, 255, 0x80}},  // alpha in the first byte
        {kTlutIA8, 0x0010, {0x10, 0x10, 0x10, 0}},
        {kTlutRGB565, 0x001F, {0, 0, 255, 255}},
        {kTlutRGB565, 0x07E0, {0, 255, 0, 255}},
        {kTlutRGB5A3, 0x801F, {0, 0, 255, 255}},
        {kTlutRGB5A3, 0x7FFF, {255, 255, 255, 255}},
        {kTlutRGB5A3, 0x2A50, {0xAA, 0x55, 0, 0x49}},  // a 2 -> 73
        {3, 0xFFFF, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeTlutEntry(c.fmt, c.entry), c.want) << c.fmt << " " << c.entry;
}

TEST(TexDecode, IndexedFormatsThroughTluts) {
    // Three entries: 0 opaque red, 1 half-transparent grey, 2 blue.
    const uint8_t rgb5a3[] = {0xFC, 0x00, 0x3B, 0xBB, 0x80, 0x1F};
    const uint8_t ia8[] = {0xFF, 0x10, 0x40, 0x20, 0x00, 0x30};
    const uint8_t rgb565[] = {0xF8, 0x00, 0x07, 0xE0, 0x00, 0x1F};
    Tlut t5a3{rgb5a3, kTlutRGB5A3, 3}, tia8{ia8, kTlutIA8, 3}, t565{rgb565, kTlutRGB565, 3};

    // C4 8 x 8: (1, 0) low nibble of byte 0; (2, 5) high nibble of byte 21.
    auto c4 = Bytes(32, {{0, 0x21}, {21, 0x5F}});
    EXPECT_EQ(DecodeIndex(kC4, c4.data(), 8, 0, 0), 2u);
    EXPECT_EQ(DecodeIndex(kC4, c4.data(), 8, 1, 0), 1u);
    EXPECT_EQ(DecodeTexel(kC4, c4.data(), 8, 8, 1, 0, &t5a3), (Rgba{0xBB, 0xBB, 0xBB, 0x6D}));  // a 3 -> 109
    EXPECT_EQ(DecodeTexel(kC4, c4.data(), 8, 8, 0, 0, &tia8), (Rgba{0x30, 0x30, 0x30, 0}));
    EXPECT_EQ(DecodeTexel(kC4, c4.data(), 8, 8, 2, 5, &t565), (Rgba{0, 0, 0, 0})) << "index 5 beyond 3 entries";
    EXPECT_EQ(DecodeTexel(kC4, c4.data(), 8, 8, 3, 5, &t565), (Rgba{0, 0, 0, 0})) << "index 15 beyond 3 entries";
    EXPECT_EQ(DecodeTexel(kC4, c4.data(), 8, 8, 0, 0, nullptr), (Rgba{0, 0, 0, 0})) << "no TLUT";

    // C8 9 x 4: (8, 3) is tile 1, row 3, byte 32 + 24.
    auto c8 = Bytes(64, {{56, 0x02}, {57, 0xFF}});
    EXPECT_EQ(DecodeTexel(kC8, c8.data(), 9, 4, 8, 3, &t565), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(DecodeTexel(kC8, c8.data(), 9, 4, 0, 0, &t565), (Rgba{255, 0, 0, 255}));

    // C14X2 uses the low 14 bits: 0xC001 is index 1.
    auto c14 = Bytes(32, {{10, 0xC0}, {11, 0x01}, {12, 0x00}, {13, 0x03}});
    EXPECT_EQ(DecodeIndex(kC14X2, c14.data(), 4, 1, 1), 1u);
    EXPECT_EQ(DecodeTexel(kC14X2, c14.data(), 4, 4, 1, 1, &tia8), (Rgba{0x20, 0x20, 0x20, 0x40}));
    EXPECT_EQ(DecodeTexel(kC14X2, c14.data(), 4, 4, 2, 1, &tia8), (Rgba{0, 0, 0, 0}));
}

TEST(TexDecode, CmprBlocks) {
    // 16 x 8: two tiles across. Tile 0 block 0: c0 = 0xF800 (red) > c1 = 0x001F (blue): row 0 indices
    // 0 1 2 3. Tile 1 block 3 (bottom-right, texels (12..15, 4..7)): c0 = 0x001F < c1 = 0xF800, row 1
    // indices 0 1 2 3.
    auto d = Bytes(64, {{0, 0xF8}, {1, 0x00}, {2, 0x00}, {3, 0x1F}, {4, 0x1B},                       //
                        {32 + 24, 0x00}, {32 + 25, 0x1F}, {32 + 26, 0xF8}, {32 + 27, 0x00}, {32 + 29, 0x1B},
                        // Tile 1 block 0: equal colours 0x8410, index 2 and 3 in row 0.
                        {32, 0x84}, {33, 0x10}, {34, 0x84}, {35, 0x10}, {36, 0x0B}});
    const Rgba red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    EXPECT_EQ(DecodeTexel(kCMPR, d.data(), 16, 8, 0, 0, nullptr), red);
    EXPECT_EQ(DecodeTexel(kCMPR, d.data(), 16, 8, 1, 0, nullptr), blue);
    EXPECT_EQ(DecodeTexel(kCMPR, d.data(), 16, 8, 2, 0, nullptr), (Rgba{159, 0, 95, 255}));
    EXPECT_EQ(DecodeTexel(kCMPR, d.data(), 16, 8, 3, 0, nullptr), (Rgba{95, 0, 159, 255}));
    EXPECT_EQ(DecodeTexel(kCMPR, d.data(), 16, 8, 0, 1, nullptr), red) << "row 1 indices are 0";

    EXPECT_EQ(DecodeTexel(kCMPR, d.data(), 16, 8, 12, 5, nullptr), blue);
    EXPECT_EQ(DecodeTexel(kCMPR, d.data(), 16, 8, 13, 5, nullptr), red);
    EXPECT_EQ(DecodeTexel(kCMPR, d.data(), 16, 8, 14, 5, nullptr), (Rgba{127, 0, 127, 255}));
    EXPECT_EQ(DecodeTexel(kCMPR, d.data(), 16, 8, 15, 5, nullptr), (Rgba{0, 0, 0, 0}));

    // c0 == c1 reads in three-colour mode: index 2 is the colour, index 3 transparent.
    EXPECT_EQ(DecodeTexel(kCMPR, d.data(), 16, 8, 10, 0, nullptr), (Rgba{132, 130, 132, 255}));
    EXPECT_EQ(DecodeTexel(kCMPR, d.data(), 16, 8, 11, 0, nullptr), (Rgba{0, 0, 0, 0}));

    Rgba block[16];
    DecodeCmprBlock(d.data(), block);
    EXPECT_EQ(block[2], (Rgba{159, 0, 95, 255}));
    EXPECT_EQ(block[15], red);
}

TEST(TexDecode, WholeLevelsMatchTexelByTexel) {
    // Random bytes decoded whole and texel by texel: sizes that cut tiles on both sides, look-up tables of
    // each entry format holding fewer entries than the indices reach (the rest read transparent black),
    // and none at all.
    std::vector<uint8_t> table(512);
    uint32_t seed = 12345;
    auto next = [&] { return uint8_t((seed = seed * 1103515245u + 12345u) >> 16); };
    for (auto& b : table) b = next();
    struct {
        uint32_t fmt, w, h, tlutFmt, entries;
        bool noTlut;
    } cases[] = {
        {kC4, 8, 8, kTlutRGB5A3, 16, false},  {kC4, 13, 11, kTlutIA8, 9, false},
        {kC4, 5, 17, kTlutRGB565, 16, false}, {kC4, 9, 9, kTlutRGB5A3, 16, true},
        {kC8, 8, 4, kTlutRGB565, 256, false}, {kC8, 19, 7, kTlutRGB5A3, 200, false},
        {kC8, 3, 9, kTlutIA8, 256, false},    {kC8, 17, 5, kTlutIA8, 256, true},
        {kC14X2, 6, 5, kTlutIA8, 256, false},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> data(LevelSize(c.fmt, c.w, c.h));
        for (auto& b : data) b = next();
        const Tlut tlut{table.data(), c.tlutFmt, c.entries};
        const Tlut* tp = c.noTlut ? nullptr : &tlut;
        std::vector<Rgba> whole(size_t(c.w) * c.h);
        DecodeLevel(c.fmt, data.data(), c.w, c.h, tp, whole.data());
        for (uint32_t t = 0; t < c.h; ++t)
            for (uint32_t s = 0; s < c.w; ++s)
                ASSERT_EQ(whole[t * c.w + s], DecodeTexel(c.fmt, data.data(), c.w, c.h, s, t, tp))
                    << "format " << c.fmt << " " << c.w << "x" << c.h << " texel " << s << "," << t;
    }
}
