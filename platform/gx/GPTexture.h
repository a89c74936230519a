// Texture sampling for the pixel pipeline: the bound texture maps, decoded once per level into a cache,
// with wrap modes, filters and mipmap levels.
#pragma once

#include <cstdint>

#include "platform/gx/TexCodec.h"

namespace gp {

struct TexView {
    bool valid = false;
    uint32_t width = 0, height = 0;
    uint32_t wrapS = 0, wrapT = 0;
    uint32_t minFilter = 0, magFilter = 0;  // the hardware's filter numbers
    float lodBias = 0.0f, minLod = 0.0f, maxLod = 0.0f;
    uint32_t levels = 1;
    bool needsLod = false;                  // minification differs from magnification or mipmaps
    bool grey = false;                      // an intensity format: red, green and blue are one value
    int32_t alpha = -1;                     // every texel's alpha when all have the same (opaque formats), else -1
    const gxtex::Rgba* level[11] = {};
    uint32_t lw[11] = {}, lh[11] = {};
};

// Describes texture map `map` as its registers set it (decoding its levels into the cache if needed).
void GetTexView(uint32_t map, TexView& out);

// Empties the cache when it has grown large; called before views are taken, never while one is in use.
void TrimTextureCache();

// Samples at normalised coordinates with the given level of detail (log2 of texels per pixel).
gxtex::Rgba SampleTex(const TexView& t, float s, float tc, float lod);

// Samples `n` (at most kTexSpan) points of a view that needs no level of detail, as SampleTex does with
// a level of 0: the red, green, blue and alpha of point i go to out[0][i] ... out[3][i]. The span
// pipeline shades this many pixels at a time: 64 rather than 32 halves each span's fixed costs (the
// calls of every step, its constants, the per-span set-up of the combiner and the tail).
constexpr uint32_t kTexSpan = 64;
void SampleSpan(const TexView& t, const float* s, const float* tc, uint32_t n, int32_t (*out)[kTexSpan]);

}  // namespace gp
