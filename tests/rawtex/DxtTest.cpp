// DXT1 textures (block decoding, the decode cache, tinting in place, the paired alpha map) and the
// DXT encoder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "graphics/DXTnGen.h"
#include "graphics/TexBlend.h"
#include "graphics/TextureDXTn.h"
#include "platform/base/Endian.h"
#include "platform/gx/TexCodec.h"
#include "tests/rawtex/RawTexHelpers.h"
#include "tests/support/DiagCapture.h"

namespace {

void PutBlock(uint8_t* b, uint16_t c0, uint16_t c1, uint32_t indices) {
    StoreBig<uint16_t>(b, c0);
    StoreBig<uint16_t>(b + 2, c1);
    StoreBig<uint32_t>(b + 4, indices);
}

// Row r of a block's indices as the byte (i0 << 6) | (i1 << 4) | (i2 << 2) | i3.
uint32_t Rows(uint8_t r0, uint8_t r1, uint8_t r2, uint8_t r3) {
    return static_cast<uint32_t>(r0) << 24 | r1 << 16 | r2 << 8 | r3;
}

RawTexture_PixelValue FromRgba(const gxtex::Rgba& c) {
    return Px(c.a, c.r, c.g, c.b);
}

TEST(TextureDXTn, LevelSizesAndAddresses) {
    std::vector<uint8_t> data(64 * 16 + 32 * 8 + 16 * 4);
    TextureDXTn t(TestAlloc(), Name("t"), 64, 32, 3, data.data(), TextureDXTn_DXT1, 1);
    EXPECT_EQ(static_cast<uint8_t*>(t.GetRawTextureData(1)) - data.data(), 1024);
    EXPECT_EQ(static_cast<uint8_t*>(t.GetRawTextureData(2)) - data.data(), 1280);
    TextureDXTn none(TestAlloc(), Name("n"), 64, 32, 3, nullptr, TextureDXTn_DXT1, 1);
    EXPECT_EQ(none.GetRawTextureData(0), nullptr);
    std::vector<uint8_t> alpha(64 * 32 / 2 + 32 * 16 / 2);
    TextureDXT1I4 pair(TestAlloc(), Name("p"), 64, 32, 2, data.data(), alpha.data());
    EXPECT_EQ(static_cast<uint8_t*>(pair.GetRawTextureData(1)) - alpha.data(), 1024);
}

TEST(TextureDXTn, DecodesLikeTheTextureUnit) {
    // Random CMPR data over two levels whose sizes are whole tiles: every texel as the texture unit
    // decodes it (the same colour rules, the hardware's tile layout).
    const int w = 32, h = 16;
    std::vector<uint8_t> data(w * h / 2 + (w / 2) * (h / 2) / 2);
    std::mt19937 rng(3);
    for (auto& b : data) b = static_cast<uint8_t>(rng());
    TextureDXTn t(TestAlloc(), Name("t"), w, h, 2, data.data(), TextureDXTn_DXT1, 1);
    for (int l = 0; l < 2; ++l) {
        const int lw = w >> l, lh = h >> l;
        const uint8_t* level = static_cast<uint8_t*>(t.GetRawTextureData(l));
        for (int y = 0; y < lh; ++y) {
            std::vector<RawTexture_PixelValue> run(lw);
            t.GetNPixels(0, y, run.data(), l, lw);
            for (int x = 0; x < lw; ++x) {
                auto expect = FromRgba(gxtex::DecodeTexel(gxtex::kCMPR, level, lw, lh, x, y, nullptr));
                ASSERT_EQ(run[x], expect) << "level " << l << " at " << x << "," << y;
                RawTexture_PixelValue p;
                t.GetPixelValue(x, y, p, l);
                ASSERT_EQ(p, expect);
            }
        }
    }
}

TEST(TextureDXTn, BlockColours) {
    uint8_t block[8];
    RawTexture_PixelValue px[16];
    PutBlock(block, 0xF800, 0x001F, Rows(0x1B, 0, 0, 0));  // indices 0 1 2 3 on the top row
    TextureDXTn::DecodeBlock(block, px);
    EXPECT_EQ(px[0], Px(255, 255, 0, 0));
    EXPECT_EQ(px[1], Px(255, 0, 0, 255));
    EXPECT_EQ(px[2], Px(255, 159, 0, 95));
    EXPECT_EQ(px[3], Px(255, 95, 0, 159));
    // c0 = c1 reads in three-colour mode: index 3 is transparent black.
    PutBlock(block, 0x07E0, 0x07E0, Rows(0x1B, 0, 0, 0));
    TextureDXTn::DecodeBlock(block, px);
    EXPECT_EQ(px[2], Px(255, 0, 255, 0));
    EXPECT_EQ(px[3], Px(0, 0, 0, 0));
}

TEST(TextureDXTn, TintDecodesEqualColoursInFourColourMode) {
    uint8_t data[8];
    PutBlock(data, 0xF800, 0xF800, 0xFFFFFFFF);  // every texel index 3: transparent when read
    TextureDXTn t(TestAlloc(), Name("t"), 4, 4, 1, data, TextureDXTn_DXT1, 0);
    RawTexture_PixelValue p;
    t.GetPixelValue(0, 0, p, 0);
    EXPECT_EQ(p.alpha, 0);
    MultiplyTinter identity;
    float P[9] = {1, 1, 1, 1};
    t.TintTexture(&identity, P, nullptr);
    t.GetPixelValue(2, 3, p, 0);
    EXPECT_EQ(p, Px(255, 255, 0, 0));
    EXPECT_EQ(LoadBig<uint16_t>(data), 0xF800);
    EXPECT_EQ(LoadBig<uint16_t>(data + 2), 0);
}

TEST(TextureDXTn, TintReencodesEveryBlock) {
    // Grey blocks halved by a multiply tint stay grey and come out at half the level.
    std::vector<uint8_t> data(8 * 4);
    for (int b = 0; b < 4; ++b) PutBlock(data.data() + 8 * b, 0xFFFF, 0x0000, Rows(0x00, 0x55, 0xAA, 0xFF));
    TextureDXTn t(TestAlloc(), Name("t"), 8, 8, 1, data.data(), TextureDXTn_DXT1, 1);
    RawTexture_PixelValue before[8];
    for (int y = 0; y < 8; ++y) t.GetPixelValue(4, y, before[y], 0);  // fills the cache
    MultiplyTinter half;
    float P[9] = {0.5f, 0.5f, 0.5f, 1};
    t.TintTexture(&half, P, nullptr);
    for (int y = 0; y < 8; ++y) {
        RawTexture_PixelValue p;
        t.GetPixelValue(4, y, p, 0);  // the cache must not give the colours from before the tint
        EXPECT_EQ(p.alpha, 255);
        EXPECT_NEAR(p.red, before[y].red / 2, 8) << y;
        EXPECT_EQ(p.red, p.blue);
    }
}

TEST(TextureDXTn, CacheHitsNeedTheSameLevelAndTintState) {
    // 8 x 8 with two levels: level 0 is one tile, level 1 one block.
    uint8_t data[32 + 8];
    for (int b = 0; b < 4; ++b) PutBlock(data + 8 * b, 0xF800, 0, 0);  // red
    PutBlock(data + 32, 0x001F, 0, 0);                                 // blue
    TextureDXTn t(TestAlloc(), Name("t"), 8, 8, 2, data, TextureDXTn_DXT1, 1);
    ASSERT_EQ(t.cacheSlots, 2);
    RawTexture_PixelValue p;
    t.GetPixelValue(1, 1, p, 0);
    EXPECT_EQ(p.red, 255);
    // Rewrite the block behind the cache's back: a hit still gives the cached pixels...
    PutBlock(data, 0x07E0, 0, 0);
    t.GetPixelValue(2, 3, p, 0);
    EXPECT_EQ(p.red, 255);
    // ... the same key at another level is a miss ...
    t.GetPixelValue(1, 1, p, 1);
    EXPECT_EQ(p.blue, 255);
    t.GetPixelValue(1, 1, p, 0);
    EXPECT_EQ(p.green, 255);
    // ... and so is a block decoded before a tint was attached.
    PutBlock(data, 0x001F, 0, 0);
    t.AttachTint(nullptr, kTintMultiply, nullptr, nullptr);
    t.GetPixelValue(1, 1, p, 0);
    EXPECT_EQ(p.blue, 255);
}

TEST(TextureDXTn, RunsReadTheSameWhateverTheCacheHeld) {
    std::vector<uint8_t> data(16 * 8 / 2);
    std::mt19937 rng(11);
    for (auto& b : data) b = static_cast<uint8_t>(rng());
    TextureDXTn cold(TestAlloc(), Name("c"), 16, 8, 1, data.data(), TextureDXTn_DXT1, 1);
    TextureDXTn warm(TestAlloc(), Name("w"), 16, 8, 1, data.data(), TextureDXTn_DXT1, 1);
    for (int y = 0; y < 8; ++y) {
        RawTexture_PixelValue fill[16];
        warm.GetNPixels(0, y, fill, 0, 16);
        for (int x = 0; x < 16; x += 3) {
            const int n = 16 - x;
            RawTexture_PixelValue a[16], b[16];
            cold.ClearCache();
            cold.GetNPixels(x, y, a, 0, n);
            warm.GetNPixels(x, y, b, 0, n);
            for (int i = 0; i < n; ++i) {
                RawTexture_PixelValue p;
                cold.GetPixelValue(x + i, y, p, 0);
                ASSERT_EQ(a[i], p) << x << "+" << i << "," << y;
                ASSERT_EQ(b[i], p) << x << "+" << i << "," << y;
            }
        }
    }
}

TEST(TextureDXTn, TintedRunsAreTintedTwice) {
    uint8_t data[32];
    for (int b = 0; b < 4; ++b) PutBlock(data + 8 * b, 0xFFFF, 0xFFFF, 0);  // white
    TextureDXTn t(TestAlloc(), Name("t"), 8, 8, 1, data, TextureDXTn_DXT1, 1);
    float P[9] = {0.5f, 0.5f, 0.5f, 1};
    t.AttachTint(new MultiplyTinter, kTintMultiply, P, nullptr);
    RawTexture_PixelValue p, run[8];
    t.GetPixelValue(5, 2, p, 0);
    EXPECT_EQ(p.red, 127);
    t.GetNPixels(0, 2, run, 0, 8);
    for (const auto& q : run) EXPECT_EQ(q.red, 63);
}

TEST(TextureDXTn, NarrowTexturesHaveNoCacheAndBadReadsAreRefused) {
    uint8_t data[8] = {};
    TextureDXTn narrow(TestAlloc(), Name("narrow"), 2, 8, 1, data, TextureDXTn_DXT1, 1);
    EXPECT_EQ(narrow.cache, nullptr);
    DiagCapture diag;
    RawTexture_PixelValue p;
    narrow.GetPixelValue(0, 4, p, 0);  // the second block row lies past the data
    EXPECT_EQ(p, Px(0, 0, 0, 0));
    narrow.GetPixelValue(-1, 0, p, 0);
    EXPECT_EQ(diag.lines().size(), 2u);
}

TEST(TextureDXT1I4, AlphaIsSeventeenTimesTheNibble) {
    uint8_t colour[32];
    for (int b = 0; b < 4; ++b) PutBlock(colour + 8 * b, 0xFFFF, 0xFFFF, 0);
    uint8_t alpha[8 * 8 / 2] = {};
    for (int i = 0; i < 16; ++i) alpha[i / 2] |= static_cast<uint8_t>(i % 2 == 0 ? i << 4 : i);
    TextureDXT1I4 t(TestAlloc(), Name("pair"), 8, 8, 1, colour, alpha);
    RawTexture_PixelValue run[16];
    t.GetNPixels(0, 0, run, 0, 8);
    t.GetNPixels(0, 1, run + 8, 0, 8);
    for (int n = 0; n < 16; ++n) {
        EXPECT_EQ(run[n].alpha, 17 * n) << n;
        EXPECT_EQ(run[n].red, 255);
    }
    RawTexture_PixelValue p;
    t.GetPixelValue(7, 1, p, 0);
    EXPECT_EQ(p.alpha, 255);
    t.GetNPixels(8, &p, 1);  // linear: the first pixel of row 1
    EXPECT_EQ(p.alpha, 136);
}

TEST(TextureDXT1I4, AlphaMapMatchesTheTextureUnitsI4Layout) {
    const int w = 16, h = 8;
    auto img = Image32(w, h, 1, Px(0, 0, 0, 0));
    std::vector<gxtex::Rgba> grey(w * h);
    std::mt19937 rng(5);
    for (int i = 0; i < w * h; ++i) {
        const auto v = static_cast<uint8_t>(rng());
        img[i] = Px(v, 0, 0, 0);
        grey[i] = {v, v, v, 255};
    }
    std::vector<uint8_t> ours(w * h / 2), theirs(w * h / 2);
    DiagCapture quiet;  // the pair has no colour data here
    Texture32b src(TestAlloc(), Name("src"), w, h, 1, img.data());
    TextureDXT1I4 pair(TestAlloc(), Name("pair"), w, h, 1, nullptr, ours.data());
    pair.CreateI4MapFrom32Bit(&src);
    gxtex::EncodeLevel(gxtex::kI4, grey.data(), w, h, theirs.data());
    EXPECT_EQ(ours, theirs);
    // Back to rows: each texel reads the alpha nearest its source.
    pair.UnswizzleAlphaData();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            RawTexture_PixelValue p;
            pair.GetPixelValue(x, y, p, 0);
            EXPECT_LE(std::abs(p.alpha - img[y * w + x].alpha), 8) << x << "," << y;
        }
}

// --- encoder -----------------------------------------------------------------------------------------------

struct Block {
    uint8_t bytes[8];
    uint16_t c0() const { return LoadBig<uint16_t>(bytes); }
    uint16_t c1() const { return LoadBig<uint16_t>(bytes + 2); }
    uint32_t rows() const { return LoadBig<uint32_t>(bytes + 4); }
};

Block Encode(const RawTexture_PixelValue* px, uint8_t transparency = 1, int w = 4, int h = 4) {
    Block b;
    std::memset(b.bytes, 0xEE, 8);
    const DxtThresholds t = DxtThresholdsForQuality(50);
    DxtEncodeBlock(b.bytes, px, 4, w, h, TextureDXTn_DXT1, transparency, t.A, t.B, t.C);
    return b;
}

TEST(DxtEncoder, Thresholds) {
    struct Case {
        int q;
        DxtThresholds t;
    } cases[] = {
        {50, {5242850, 12, 10000}}, {0, {0, 8, 20000}}, {100, {10485700, 16, 0}}, {-5, {0, 8, 20000}}};
    for (const auto& c : cases) {
        const DxtThresholds t = DxtThresholdsForQuality(c.q);
        EXPECT_EQ(t.A, c.t.A) << c.q;
        EXPECT_EQ(t.B, c.t.B) << c.q;
        EXPECT_EQ(t.C, c.t.C) << c.q;
    }
}

TEST(DxtEncoder, OneAndTwoColourBlocks) {
    RawTexture_PixelValue px[16];
    for (auto& p : px) p = Px(255, 200, 100, 50);
    Block b = Encode(px);
    EXPECT_EQ(b.c0(), 0xCB26);
    EXPECT_EQ(b.c1(), 0);
    EXPECT_EQ(b.rows(), 0u);

    // Colours differing only in their low three bits are one colour.
    for (int i = 0; i < 16; i += 2) px[i] = Px(255, 205, 103, 55);
    b = Encode(px);
    EXPECT_EQ(b.c0(), 0xCB26);
    EXPECT_EQ(b.rows(), 0u);

    // All below alpha 96: transparent, c0 = c1 = 0 and every index 3.
    for (auto& p : px) p = Px(95, 10, 20, 30);
    b = Encode(px);
    EXPECT_EQ(b.c0(), 0);
    EXPECT_EQ(b.c1(), 0);
    EXPECT_EQ(b.rows(), 0xFFFFFFFFu);
    // The same with the transparency flag clear: encoded from its colour.
    b = Encode(px, 0);
    EXPECT_NE(b.c0(), 0);
    EXPECT_EQ(b.rows(), 0u);

    // Two opaque colours: four-colour mode, the larger first.
    for (int i = 0; i < 16; ++i) px[i] = i < 8 ? Px(255, 0, 0, 255) : Px(255, 255, 0, 0);
    b = Encode(px);
    EXPECT_GT(b.c0(), b.c1());
    EXPECT_EQ(b.c0() & 0xF800, 0xF800);
    EXPECT_EQ(b.rows(), Rows(0x55, 0x55, 0x00, 0x00));

    // One opaque colour and transparency: three-colour mode with c0 = 0.
    for (int i = 0; i < 16; ++i) px[i] = i % 2 ? Px(0, 0, 0, 0) : Px(255, 0, 255, 0);
    b = Encode(px);
    EXPECT_EQ(b.c0(), 0);
    EXPECT_EQ(b.c1(), 0x07E0);
    EXPECT_EQ(b.rows(), Rows(0x77, 0x77, 0x77, 0x77));
}

TEST(DxtEncoder, ManyColoursWithTransparencyUseThreeColourMode) {
    RawTexture_PixelValue px[16];
    for (int i = 0; i < 16; ++i) px[i] = Px(i < 4 ? 0 : 255, 16 * i, 255 - 16 * i, 128);
    Block b = Encode(px);
    EXPECT_LE(b.c0(), b.c1());
    RawTexture_PixelValue out[16];
    TextureDXTn::DecodeBlock(b.bytes, out);
    for (int i = 0; i < 16; ++i) {
        if (i < 4) {
            EXPECT_EQ(out[i].alpha, 0) << i;
        } else {
            EXPECT_EQ(out[i].alpha, 255) << i;
            EXPECT_LE(std::abs(out[i].red - px[i].red), 48) << i;
        }
    }
}

TEST(DxtEncoder, PartialBlocksIndexOnlyTheirTexels) {
    RawTexture_PixelValue px[16];
    for (int i = 0; i < 16; ++i) px[i] = (i % 4) == 0 ? Px(255, 255, 255, 255) : Px(255, 0, 0, 0);
    // 2 x 3 texels of a 4-pixel pitch: white in column 0, black in column 1.
    Block b = Encode(px, 1, 2, 3);
    RawTexture_PixelValue out[16];
    TextureDXTn::DecodeBlock(b.bytes, out);
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(out[y * 4], Px(255, 255, 255, 255)) << y;
        EXPECT_EQ(out[y * 4 + 1], Px(255, 0, 0, 0)) << y;
    }
    EXPECT_EQ(b.bytes[7], 0);
}

// The end points and indices below were worked out from the encoder's rules by a separate program, not
// by this encoder.
TEST(DxtEncoder, TheSearchChoosesTheseEndPointsForThreeOrMoreColours) {
    auto fill = [](std::initializer_list<std::pair<int, RawTexture_PixelValue>> runs) {
        std::vector<RawTexture_PixelValue> px;
        for (const auto& [count, p] : runs) px.insert(px.end(), static_cast<size_t>(count), p);
        return px;
    };
    struct Case {
        const char* what;
        std::vector<RawTexture_PixelValue> px;
        uint16_t c0, c1;
        uint32_t rows;
    } cases[] = {
        // Black, a mid grey nearer two thirds white than one third, white.
        {"grey ramp", fill({{6, Px(255, 0, 0, 0)}, {4, Px(255, 128, 128, 128)}, {6, Px(255, 255, 255, 255)}}), 0xFFFF,
         0x0000, 0x555AA000},
        // Four corners of the colour cube: the best pair is yellow and blue.
        {"four primaries",
         fill({{4, Px(255, 255, 0, 0)}, {4, Px(255, 0, 255, 0)}, {4, Px(255, 0, 0, 255)}, {4, Px(255, 255, 255, 0)}}),
         0xFFE0, 0x001F, 0x00005500},
        // Transparency: three-colour mode, c0 the smaller; the third colour is exactly the pair's mean.
        {"three opaque and transparent",
         fill({{4, Px(0, 0, 0, 0)}, {4, Px(255, 200, 40, 40)}, {4, Px(255, 40, 200, 40)}, {4, Px(255, 120, 120, 40)}}),
         0x2E45, 0xC945, 0xFF5500AA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Block b = Encode(c.px.data());
        EXPECT_EQ(b.c0(), c.c0);
        EXPECT_EQ(b.c1(), c.c1);
        EXPECT_EQ(b.rows(), c.rows);
    }
}

TEST(DxtEncoder, TheEarlyStopFiresOnlyPastAllThreeThresholds) {
    // Twelve distinct colours close together. Its complexity value is 1,352,741; the first pair of every
    // entry already errs by less than 20,000, so a stop after it skips the better pairs further on.
    const RawTexture_PixelValue px[16] = {
        Px(255, 191, 200, 123), Px(255, 168, 162, 156), Px(255, 201, 207, 120), Px(255, 179, 178, 169),
        Px(255, 165, 179, 141), Px(255, 206, 206, 120), Px(255, 165, 173, 146), Px(255, 204, 149, 158),
        Px(255, 189, 207, 126), Px(255, 145, 188, 165), Px(255, 148, 207, 130), Px(255, 158, 205, 146),
        Px(255, 158, 206, 149), Px(255, 149, 152, 151), Px(255, 151, 202, 133), Px(255, 203, 179, 165)};
    struct Result {
        uint16_t c0, c1;
        uint32_t rows;
    };
    const Result stopped{0xBE4F, 0xAD13, 0x13CD1BDB};  // squared error 12,688
    const Result full{0xBE4F, 0xA572, 0x11451959};     // squared error 12,360
    const DxtThresholds q0 = DxtThresholdsForQuality(0), q100 = DxtThresholdsForQuality(100);
    struct Case {
        const char* what;
        uint32_t A, B, C;
        Result expect;
    } cases[] = {
        {"quality 0", q0.A, q0.B, q0.C, stopped},
        {"quality 100", q100.A, q100.B, q100.C, full},
        {"complexity just above A", 1352740, 8, 20000, stopped},
        {"complexity equal to A", 1352741, 8, 20000, full},
        {"colours just above B", 0, 11, 20000, stopped},
        {"colours equal to B", 0, 12, 20000, full},
        {"first error just below C", 0, 8, 12689, stopped},
        {"first error equal to C", 0, 8, 12688, full},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Block b;
        DxtEncodeBlock(b.bytes, px, 4, 4, 4, TextureDXTn_DXT1, 0, c.A, c.B, c.C);
        EXPECT_EQ(b.c0(), c.expect.c0);
        EXPECT_EQ(b.c1(), c.expect.c1);
        EXPECT_EQ(b.rows(), c.expect.rows);
    }
}

// Mean absolute channel error of an encode-then-decode of an image through whole textures.
double RoundTripError(const std::vector<RawTexture_PixelValue>& img, int w, int h, int quality, int* worst) {
    Texture32b src(TestAlloc(), Name("src"), w, h, 1, const_cast<RawTexture_PixelValue*>(img.data()));
    std::vector<uint8_t> data(static_cast<size_t>(w * h / 2), 0);
    TextureDXTn dst(TestAlloc(), Name("dst"), w, h, 1, data.data(), TextureDXTn_DXT1, 1);
    EXPECT_TRUE(DXTnGen::Compress(src, dst, 0, quality));
    double sum = 0;
    *worst = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            RawTexture_PixelValue p;
            dst.GetPixelValue(x, y, p, 0);
            const auto& s = img[y * w + x];
            for (int d : {p.red - s.red, p.green - s.green, p.blue - s.blue}) {
                sum += std::abs(d);
                if (std::abs(d) > *worst) *worst = std::abs(d);
            }
        }
    return sum / (3.0 * w * h);
}

TEST(DxtEncoder, RoundTripErrorIsBounded) {
    std::mt19937 rng(1234);
    const int w = 64, h = 32;
    // Smooth images with a little noise, as textures are.
    for (int k = 0; k < 4; ++k) {
        std::vector<RawTexture_PixelValue> img(w * h);
        const int r0 = rng() % 256, g0 = rng() % 256, b0 = rng() % 256;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                auto ch = [&](int base, int slope) {
                    int v = base + slope * (x + y) / 8 + static_cast<int>(rng() % 9) - 4;
                    return v < 0 ? 0 : (v > 255 ? 255 : v);
                };
                img[y * w + x] = Px(255, ch(r0, 3), ch(g0, -2), ch(b0, 1));
            }
        int worst = 0;
        double mean = RoundTripError(img, w, h, 50, &worst);
        EXPECT_LT(mean, 4.0) << k;
        EXPECT_LE(worst, 24) << k;
    }
    // Noise: every block has 16 colours; the full search does at least as well as the early stop.
    std::vector<RawTexture_PixelValue> noise(w * h);
    for (auto& p : noise) p = Px(255, rng() & 0xFF, rng() & 0xFF, rng() & 0xFF);
    int worst = 0;
    const double full = RoundTripError(noise, w, h, 100, &worst);
    const double quick = RoundTripError(noise, w, h, 0, &worst);
    EXPECT_LT(full, 60.0);
    EXPECT_LE(full, quick * 1.02);
}

TEST(DxtEncoder, WholeTexturesStayInsideTheirData) {
    // 8 x 8 with two levels: the second level is one block in a tile's place.
    auto img = Image32(8, 8, 2, Px(255, 200, 100, 50));
    Texture32b src(TestAlloc(), Name("src"), 8, 8, 2, img.data());
    std::vector<uint8_t> data(32 + 8 + 4, 0xCD);
    TextureDXTn dst(TestAlloc(), Name("dst"), 8, 8, 2, data.data(), TextureDXTn_DXT1, 0);
    EXPECT_TRUE(DXTnGen::Compress(src, dst, 1, 50));
    for (int b = 0; b < 5; ++b) EXPECT_EQ(LoadBig<uint16_t>(data.data() + 8 * b), 0xCB26) << b;
    for (int i = 40; i < 44; ++i) EXPECT_EQ(data[i], 0xCD);
    // A level too small for its block is refused, not written past the data.
    TextureDXTn tiny(TestAlloc(), Name("tiny"), 2, 2, 1, data.data() + 40, TextureDXTn_DXT1, 0);
    DiagCapture diag;
    Texture32b src2(TestAlloc(), Name("src2"), 2, 2, 1, img.data());
    EXPECT_FALSE(DXTnGen::Compress(src2, tiny, 1, 50));
    EXPECT_EQ(data[43], 0xCD);
    EXPECT_TRUE(diag.contains("tiny"));
}

}  // namespace
