// The span sampler (SampleSpan) against the one-point sampler (SampleTex at level 0), value for value,
// on views made directly: every pair of wrap modes, power-of-two and odd sizes from a single row of eight
// to 256 x 256, colour textures whose alpha varies or is one value, intensity textures, and a checkerboard
// of the channels' extreme values. The spans run forwards and backwards, magnified and minified, tilted so
// that the texel rows change inside groups of eight points, and past the texture's edges.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/gx/GPTexture.h"

namespace {

struct Kind {
    uint32_t w, h;
    bool grey;        // red, green and blue one value, as the intensity formats decode
    int32_t alpha;    // every texel's alpha when it is one value, else -1
    bool extremes = false;  // texels 0 and 255 in every channel by turns, the blends' range ends
};

TEST(TexSample, SpansMatchPointSamplingForEveryWrapSizeAndKind) {
    const Kind kinds[] = {{8, 4, true, -1},     {6, 5, true, -1},       {32, 16, false, -1}, {30, 12, false, -1},
                          {16, 16, false, -1},  {16, 16, false, 255},   {96, 72, false, 0},  {256, 256, false, 255},
                          {256, 256, false, -1}, {8, 1, false, 17},   {16, 8, false, -1, true}};
    std::mt19937 rng(7);
    auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    for (const Kind& k : kinds)
        for (uint32_t filter = 0; filter < 2; ++filter)
            for (uint32_t ws = 0; ws < 4; ++ws)
                for (uint32_t wt = 0; wt < 4; ++wt) {
                    std::vector<gxtex::Rgba> texels(size_t(k.w) * k.h);
                    for (size_t i = 0; i < texels.size(); ++i) {
                        const uint8_t v = uint8_t(i * 37 + (i >> 3) * 11);
                        const uint8_t a = k.alpha >= 0 ? uint8_t(k.alpha) : uint8_t(255 - i * 5);
                        const uint8_t e = uint8_t((i + i / k.w) % 2 * 255);
                        texels[i] = k.extremes ? gxtex::Rgba{e, e, uint8_t(255 - e), e}
                                    : k.grey ? gxtex::Rgba{v, v, v, a} : gxtex::Rgba{v, uint8_t(i * 13 + 5), uint8_t(i >> 2), a};
                    }
                    gp::TexView t;
                    t.valid = true;
                    t.width = t.lw[0] = k.w;
                    t.height = t.lh[0] = k.h;
                    t.wrapS = ws, t.wrapT = wt;
                    t.minFilter = t.magFilter = filter;
                    t.level[0] = texels.data();
                    t.grey = k.grey;
                    t.alpha = k.alpha;
                    for (int span = 0; span < 300; ++span) {
                        // A start anywhere within two texture sizes of it, steps of up to two texels a point
                        // along s and a quarter along t, either way.
                        alignas(32) float s[gp::kTexSpan], tc[gp::kTexSpan];
                        alignas(32) int32_t out[4][gp::kTexSpan];
                        float s0 = uni(-2, 3), t0 = uni(-2, 3);
                        float ds = uni(-2, 2) / float(k.w) * (span % 3 == 0 ? 0.1f : 1.0f);
                        float dt = uni(-0.25f, 0.25f) / float(k.h);
                        // Every fourth span runs along a row of texel centres, a texel a point either way
                        // (points whose filter weights are all zero); every other span's length leaves a
                        // partial group of eight at its end.
                        if (span % 4 == 1) {
                            s0 = (std::floor(s0 * float(k.w)) + 0.5f) / float(k.w);
                            t0 = (std::floor(t0 * float(k.h)) + 0.5f) / float(k.h);
                            ds = (span % 8 == 1 ? 1.0f : -1.0f) / float(k.w);
                            dt = 0.0f;
                        }
                        const uint32_t n = span % 2 == 0 ? 8 * (1 + uint32_t(span) % 8)
                                                         : 1 + uint32_t(span / 2) % gp::kTexSpan;
                        for (uint32_t i = 0; i < gp::kTexSpan; ++i) s[i] = s0 + ds * float(i), tc[i] = t0 + dt * float(i);
                        gp::SampleSpan(t, s, tc, n, out);
                        for (uint32_t i = 0; i < n; ++i) {
                            const gxtex::Rgba want = gp::SampleTex(t, s[i], tc[i], 0.0f);
                            ASSERT_TRUE(out[0][i] == want.r && out[1][i] == want.g && out[2][i] == want.b &&
                                        out[3][i] == want.a)
                                << k.w << "x" << k.h << (k.grey ? " grey" : "") << " alpha " << k.alpha << " filter "
                                << filter << " wrap " << ws << "," << wt << " point " << i << " at " << s[i] << ", "
                                << tc[i] << ": " << out[0][i] << " " << out[1][i] << " " << out[2][i] << " "
                                << out[3][i] << " against " << int(want.r) << " " << int(want.g) << " "
                                << int(want.b) << " " << int(want.a);
                        }
                    }
                }
}

}  // namespace
