// The pixel pipeline's texture sampling on its own: SampleSpan over spans of kTexSpan points along screen rows,
// as the rasteriser hands them over, for the cases a round draws most: bilinear sampling of a 256 x 256
// texture that repeats (ground, grass), magnified (half a texel a pixel) and minified (1.7 texels a
// pixel), and of a 128 x 128 texture clamped at its edges (cards, the screen's own copies), nearest
// sampling, a clamped 256 x 256 intensity texture (red, green and blue one value), and the two kinds a
// round samples most: a clamped 256 x 256 texture without alpha (the ground's colours) and a repeating
// 16 x 16 one (its detail), both magnified five times (a fifth of a texel a pixel); and the same clamped
// texture as the round's ground samples it, every point beyond its last row (a ramp along s). The figure
// is the time a sampled point (items per second in the table).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/gx/GPTexture.h"

namespace {

struct Case {
    uint32_t size;     // texels a side
    uint32_t wrap;     // 0 clamp, 1 repeat
    uint32_t filter;   // 1 bilinear, 0 nearest
    float step;        // texels a pixel along a row
    bool grey;         // an intensity texture
    bool opaque;       // every texel's alpha 255 (a colour format without alpha)
    bool edge = false; // every point's t beyond the texture's last row
};

constexpr Case kCases[] = {
    {256, 1, 1, 0.5f, false, false}, {256, 1, 1, 1.7f, false, false}, {128, 0, 1, 0.5f, false, false},
    {128, 0, 1, 1.0f, false, false}, {256, 1, 0, 1.0f, false, false}, {256, 0, 1, 0.8f, true, false},
    {256, 0, 1, 0.2f, false, true},  {16, 1, 1, 0.2f, false, false},  {256, 0, 1, 0.2f, false, true, true},
};

void BM_SampleSpan(benchmark::State& state) {
    const Case& c = kCases[state.range(0)];
    std::vector<gxtex::Rgba> texels(size_t(c.size) * c.size);
    for (size_t i = 0; i < texels.size(); ++i) {
        const uint8_t v = uint8_t(i * 7);
        texels[i] = c.grey ? gxtex::Rgba{v, v, v, uint8_t(255 - i)}
                           : gxtex::Rgba{v, uint8_t(i * 13 + 5), uint8_t(i >> 3), uint8_t(c.opaque ? 255 : 255 - i)};
    }
    gp::TexView t;
    t.valid = true;
    t.width = t.height = t.lw[0] = t.lh[0] = c.size;
    t.wrapS = t.wrapT = c.wrap;
    t.minFilter = t.magFilter = c.filter;
    t.level[0] = texels.data();
    t.grey = c.grey;
    t.alpha = c.opaque ? 255 : -1;
    // 64 rows of 16 spans, each row's coordinates a slightly tilted line over the texture, the clamped
    // texture's rows running a little past its edges.
    constexpr uint32_t kRows = 64, kSpans = 16;
    std::vector<float> s(kRows * kSpans * gp::kTexSpan), tc(s.size());
    const float inv = 1.0f / float(c.size);
    for (uint32_t r = 0; r < kRows; ++r)
        for (uint32_t x = 0; x < kSpans * gp::kTexSpan; ++x) {
            const size_t i = size_t(r) * kSpans * gp::kTexSpan + x;
            s[i] = (float(x) * c.step - 4.0f + 0.3f * float(r)) * inv;
            tc[i] = (float(r) * c.step * 1.3f - 2.0f + 0.05f * float(x)) * inv;
            if (c.edge) tc[i] = 1.0f + tc[i] * 0.25f + 0.5f * inv;
        }
    alignas(32) int32_t out[4][gp::kTexSpan];
    for (auto _ : state) {
        for (size_t i = 0; i < s.size(); i += gp::kTexSpan) {
            gp::SampleSpan(t, s.data() + i, tc.data() + i, gp::kTexSpan, out);
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(s.size()));
}
BENCHMARK(BM_SampleSpan)->DenseRange(0, 8)->ArgName("case");

}  // namespace

BENCHMARK_MAIN();
