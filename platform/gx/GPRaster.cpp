// Rasterisation and the pixel pipeline: clipping against the depth range, viewport, culling, scissor,
// edge functions in 1/16-pixel fixed point with a top-left fill rule, perspective-correct attributes,
// then per pixel: early or late depth test, texture sampling, the combiner stages, alpha compare, fog,
// blending and the write into the embedded frame buffer at the pixel format's precision.
//
// With one raster thread, primitives are transformed, set up and drawn on the thread that runs the
// processor. With more, that thread only records them, in batches (see "raster threads" below), and
// host worker threads do the rest: they set up a batch's primitives, while earlier batches are still
// being drawn, then draw every triangle of the batch, in order, band of frame-buffer rows by band, each
// band after the same band of the batch before. A pixel therefore sees the primitives in submission
// order and computes exactly what one thread would. Anything that reads or writes the frame buffer, or
// frees what a batch refers to, waits for the batches first (RasterFlush).
#include <sched.h>
#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/base/FloatConv.h"
#include "platform/gx/GPPipeline.h"
#include "platform/gx/GPState.h"
#include "platform/gx/GPTev.h"
#include "platform/gx/GPTexture.h"
#include "platform/gx/GXHost.h"

namespace gp {

bool gReferencePath = false;

bool HostAvx2() {
    // KORVO_GX_SIMD=sse2 keeps the four-wide paths on a host with AVX2, so tests reach them too.
    if (const char* e = std::getenv("KORVO_GX_SIMD"); e && std::strcmp(e, "sse2") == 0) return false;
    __builtin_cpu_init();  // this may run before the library's own start-up has looked
    return __builtin_cpu_supports("avx2");
}

bool HostAvx512() {
    // KORVO_GX_SIMD=avx2 keeps the eight-wide paths on a host with AVX-512, so tests reach them too.
    if (const char* e = std::getenv("KORVO_GX_SIMD"); e && std::strcmp(e, "avx2") == 0) return false;
    return HostAvx2() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
}

namespace {

// Set-up that only the thread running the processor uses: where triangles land on screen.
struct GeomSetup {
    uint64_t serial = ~0ull;
    float vsx, vsy, vsz, vox, voy, voz;
    int32_t scL, scT, scR, scB;  // inclusive, EFB pixels
    int32_t offX, offY;
    uint32_t cull;
    float lineWidth, pointSize;
    // The scissor box within the buffer, as a triangle's box is limited to it: its first column four
    // times then its first row four times; its last column, its last row.
    int32_t boxFirst[8], boxLast[8];
} gG;

// Everything a pixel needs, decoded from the registers once per change.
struct PixelState {
    uint64_t version;  // grows whenever the contents change
    int32_t offX, offY;
    bool zEnable, zUpdate, zEarly;
    bool colorUpdate, alphaUpdate, dstAlpha;
    uint8_t dstAlphaValue;
    uint32_t zFunc;
    uint32_t pixFmt;
    bool dither;  // the 6-bit format's colours are dithered as they are stored
    uint32_t blendKind;  // 0 none, 1 subtract, 2 blend, 3 logic
    uint32_t srcFactor, dstFactor, logicOp;
    // fog
    uint32_t fogSel;
    bool fogOrtho;
    float fogA, fogB, fogC;
    uint8_t fogColor[3];
    bool useChan[2];
    bool useCoord[8];
    // The channels and coordinates used, in order: what a triangle handed to the raster threads carries.
    uint8_t numUsedChans, numUsedCoords;
    uint8_t usedChan[2], usedCoord[8];
    // The planes a triangle sets up, counted as Tri keeps them (z, 1/w, the colours', the texture
    // coordinates'): up to the last used one.
    uint8_t numPlanes;
    // Stages that sample a texture, and stages that read a rasterised colour, with their swaps.
    uint32_t numTexStages, numRasStages;
    uint8_t texStage[16], rasStage[16];
    int8_t texMap[16];
    uint8_t texCoord[16], chan[16];
    uint8_t tswap[16][4], rswap[16][4];
    bool alphaPass[256];
    // The alpha compare passes at every pixel whose rasterised component alphaRasChan, alphaRasComp is
    // at least alphaRasMin, whatever else the pixel holds (0: at every pixel; -1: not known for any
    // pixel, as when the final alpha reads a texture). See AlphaRasMin.
    int32_t alphaRasMin;
    uint8_t alphaRasChan, alphaRasComp;
    TevProg tev;
    TexView tex[8];
};

PixelState gPix;
uint64_t gPixVersions;

inline float F(uint32_t addr) { return std::bit_cast<float>(St().xf[addr]); }

float Float20(uint32_t v) { return std::bit_cast<float>(v << 12); }

// A vertex on the screen: position, depth and 1/w, and the transformed vertex whose colours and texture
// coordinates it carries (which outlives the triangles made from it).
struct ScreenVertex {
    float x, y, z, iw;
    const OutVertex* attr;
};

// Attribute plane a(x, y) = a0 + ax x + ay y.
struct Plane {
    float a0, ax, ay;
    inline float At(float x, float y) const { return a0 + ax * x + ay * y; }
};

inline bool DepthCompare(uint32_t func, uint32_t z, uint32_t d) {
    switch (func) {
        case 0: return false;
        case 1: return z < d;
        case 2: return z == d;
        case 3: return z <= d;
        case 4: return z > d;
        case 5: return z != d;
        case 6: return z >= d;
        default: return true;
    }
}

inline uint8_t Expand6(uint32_t v) { return uint8_t((v << 2) | (v >> 4)); }

// Stores a colour at the pixel format's precision and gives back what reading it returns.
inline uint32_t Quantise(uint32_t fmt, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    switch (fmt) {
        case 1:  // RGBA6
            return uint32_t(Expand6(a >> 2)) << 24 | uint32_t(Expand6(r >> 2)) << 16 | uint32_t(Expand6(g >> 2)) << 8 |
                   Expand6(b >> 2);
        case 2: {  // RGB565
            uint32_t r5 = r >> 3, g6 = g >> 2, b5 = b >> 3;
            return 0xFF000000u | ((r5 << 3 | r5 >> 2) << 16) | ((g6 << 2 | g6 >> 4) << 8) | (b5 << 3 | b5 >> 2);
        }
        default:  // RGB8: no alpha stored
            return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
    }
}

// The dither of the 6-bit format: a 2 x 2 ordered pattern over the frame buffer's pixels adds a bias
// below one 6-bit step (0, 2, 3 or 1 in 8-bit units: x odd adds 2, y odd flips it by 3) to red, green and
// blue before they are cut to six bits, so a colour between two steps shows as the matching mix of both
// and smooth gradients keep no visible bands. Alpha is stored as it is. The bias depends only on where
// the pixel is, so every drawing thread and every path gives the same bits.
inline uint32_t DitherBias(uint32_t idx) {
    const uint32_t x = idx % uint32_t(kEfbWidth), y = idx / uint32_t(kEfbWidth);
    return ((x & 1) << 1) ^ ((y & 1) * 3);
}
inline uint8_t Dither6(uint32_t c, uint32_t bias) { return uint8_t(c + bias > 255 ? 255 : c + bias); }

// Quantise for a pixel of the 6-bit format with dithering on (the bias of its place in the buffer).
inline uint32_t QuantiseDithered(uint32_t idx, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    const uint32_t d = DitherBias(idx);
    return Quantise(1, Dither6(r, d), Dither6(g, d), Dither6(b, d), a);
}

inline uint32_t QuantiseZ(uint32_t fmt, uint32_t z) {
    if (fmt == 2) {
        uint32_t z16 = z >> 8;
        return (z16 << 8) | (z16 >> 8);
    }
    return z;
}

// The four components of a blend factor.
inline void BlendFactors(uint32_t f, const uint8_t* other, const uint8_t* src, const uint8_t* dst, uint32_t out[4]) {
    switch (f) {
        case 0: out[0] = out[1] = out[2] = out[3] = 0; break;
        case 1: out[0] = out[1] = out[2] = out[3] = 255; break;
        case 2: for (unsigned i = 0; i < 4; ++i) out[i] = other[i]; break;
        case 3: for (unsigned i = 0; i < 4; ++i) out[i] = 255u - other[i]; break;
        case 4: out[0] = out[1] = out[2] = out[3] = src[3]; break;
        case 5: out[0] = out[1] = out[2] = out[3] = 255u - src[3]; break;
        case 6: out[0] = out[1] = out[2] = out[3] = dst[3]; break;
        default: out[0] = out[1] = out[2] = out[3] = 255u - dst[3]; break;
    }
}

inline uint8_t LogicOp(uint32_t op, uint8_t s, uint8_t d) {
    switch (op) {
        case 0: return 0;
        case 1: return s & d;
        case 2: return s & ~d;
        case 3: return s;
        case 4: return ~s & d;
        case 5: return d;
        case 6: return s ^ d;
        case 7: return s | d;
        case 8: return ~(s | d);
        case 9: return ~(s ^ d);
        case 10: return ~d;
        case 11: return s | ~d;
        case 12: return ~s;
        case 13: return ~s | d;
        case 14: return ~(s & d);
        default: return 255;
    }
}

// Fog, blending and the write of a pixel that passed its tests; `z` is the interpolated depth.
inline void Blend(const PixelState& S, uint32_t z, uint8_t c[4], uint32_t* cb) {
    if (S.fogSel) {
        float zn = float(z) / 16777216.0f;
        float ze;
        if (S.fogOrtho) {
            ze = S.fogA * zn - S.fogC;
        } else {
            float den = S.fogB - zn;
            ze = den > 1e-7f ? S.fogA / den - S.fogC : 1.0f;
        }
        float f;
        switch (S.fogSel) {
            case 2: f = ze; break;
            case 4: f = 1.0f - std::exp2(-8.0f * ze); break;
            case 5: f = 1.0f - std::exp2(-8.0f * ze * ze); break;
            case 6: f = std::exp2(-8.0f * (1.0f - ze)); break;
            case 7: f = std::exp2(-8.0f * (1.0f - ze) * (1.0f - ze)); break;
            default: f = 0.0f; break;
        }
        f = f < 0.0f ? 0.0f : f > 1.0f ? 1.0f : f;
        if (!(f == f)) f = 0.0f;
        uint32_t fi = uint32_t(f * 256.0f);
        for (unsigned i = 0; i < 3; ++i) c[i] = uint8_t((c[i] * (256 - fi) + S.fogColor[i] * fi + 128) >> 8);
    }
    uint32_t old = *cb;
    uint8_t d[4] = {uint8_t(old >> 16), uint8_t(old >> 8), uint8_t(old), uint8_t(old >> 24)};
    uint8_t o[4] = {c[0], c[1], c[2], c[3]};
    switch (S.blendKind) {
        case 1:
            for (unsigned i = 0; i < 4; ++i) o[i] = uint8_t(d[i] > c[i] ? d[i] - c[i] : 0);
            break;
        case 2: {
            uint32_t sf[4], df[4];
            BlendFactors(S.srcFactor, d, c, d, sf);
            BlendFactors(S.dstFactor, c, c, d, df);
            for (unsigned i = 0; i < 4; ++i) {
                uint32_t v = c[i] * sf[i] + d[i] * df[i];
                v = (v + 127) / 255;
                o[i] = uint8_t(v > 255 ? 255 : v);
            }
            break;
        }
        case 3:
            for (unsigned i = 0; i < 4; ++i) o[i] = LogicOp(S.logicOp, c[i], d[i]);
            break;
        default:
            break;
    }
    if (S.dstAlpha) o[3] = S.dstAlphaValue;
    if (!S.colorUpdate) o[0] = d[0], o[1] = d[1], o[2] = d[2];
    if (!S.alphaUpdate) o[3] = d[3];
    if (S.dither)
        *cb = QuantiseDithered(uint32_t(cb - EfbColor()), o[0], o[1], o[2], o[3]);
    else
        *cb = Quantise(S.pixFmt, o[0], o[1], o[2], o[3]);
}

// One triangle, set up for drawing: edge functions e(x, y) = a x + b y + c in 1/16 pixel, inside where
// e - bias >= 0 (the bias of 1 leaves edges that are not top or left outside), the bounding box in
// screen pixels already limited to the scissor box and the buffer, and the attribute planes.
struct Edge {
    int64_t a, b, c, bias;
};

struct Tri {
    Tri() {}  // filled by SetupTriangle; planes of unused attributes stay unset
    Edge e[3];
    int32_t px0, px1, py0, py1;
    uint32_t state;  // index of the pixel state in the batch
    // Every pixel passes the alpha compare: the depth test (late or not) is made before shading, and
    // the compare is not made again.
    bool alphaPasses;
    // No texture is sampled and the colour and 1/w planes are level: every pixel's combiner inputs, and
    // so its output, are the same.
    bool flat;
    Plane z, iw;
    Plane col[2][4];
    Plane tex[8][3];
};

// Per-thread working values of the pixel loop.
constexpr uint32_t kSpan = kTexSpan;  // pixels the span pipeline works on at a time

// Working values of the span pipeline: the combiner's values laid out as rows of components of kSpan
// pixels, and each stage input as a pointer into them.
struct SpanScratch {
    uint64_t version = ~0ull;
    alignas(64) int32_t v[kTevRows][4][kSpan];
    const int32_t* cIn[16][4][3];
    const int32_t* aIn[16][4];
    uint32_t idx[kSpan];  // frame-buffer index of the pixel
    uint32_t z[kSpan], qz[kSpan];
    alignas(16) float fx[kSpan], fy[kSpan], w[kSpan];  // the pixel's centre; 1 / w there
    float s[kSpan], t[kSpan];
    int32_t res[4][kSpan];
    int32_t tex[4][kSpan];
    int32_t ras[2][4][kSpan];
    int32_t factor[4][kSpan];
    // Texture colours of each stage that samples, unswapped: the combiner's inputs point into them
    // (and into `ras`) with the stage's swap applied, so no copy into the value rows is needed.
    alignas(16) int32_t texOut[16][4][kSpan];
    bool tailVector;    // TailVectorable for the state of `version`
    // BlendVectorable for that state: the vector tail serves once the alpha compare, late depth test and
    // fog have been made pixel by pixel.
    bool blendVector;
    // The eight- (or sixteen-) wide vector tail made for the state (PickTail8).
    void (*tail8)(const PixelState&, SpanScratch&, uint32_t, uint32_t*);
    // For a blend by source alpha onto inverse source alpha, the tail without the blend, which writes
    // what the blend does where every alpha is 255 (null for other states; see TailVector8).
    void (*tail8Opaque)(const PixelState&, SpanScratch&, uint32_t, uint32_t*);
    bool alphaAll;      // the alpha compare passes every alpha
    // What looking at the depth tiles has earned lately, in pixels (those skipped, less the tile
    // bounds read from the buffer at kTileReadCost each), and a count of the triangles drawn with no
    // credit left (see RasterRowsSpan).
    int32_t tileCredit = 1024;
    uint32_t tileProbe = 0;
    // The state's write leaves a pixel as it is when the final alpha is 0 and the stored colour is already
    // at the pixel format's precision (see UnchangedWhereAlphaZero).
    bool keepsWhereAlphaZero;
    // The alphas that pass the compare are the one run [alphaLo, alphaHi] (empty when alphaLo >
    // alphaHi), as every compare of one reference and most pairs make: a test of two bounds then serves.
    bool alphaRun;
    int32_t alphaLo, alphaHi;
    uint8_t rasComps[2];  // the components of each rasterised channel that some stage reads (bit i: row i)
    bool reset[4][4];   // register components that must start afresh: read before any stage writes them
    uint8_t numResets;  // those components as row * 4 + component, in order
    uint8_t resets[16];
    // Stages whose results can be written straight into their destination rows: none of their inputs
    // reads a component of the destination that an earlier component's result has replaced.
    bool direct[16];
    // The combine loop of each stage's red, green, blue and alpha, chosen for its op and for which of its
    // inputs are the constant zero (see PickCombine).
    void (*combine[16][4])(const int32_t*, const int32_t*, const int32_t*, const int32_t*, int32_t*, uint32_t, int32_t,
                           int32_t, int32_t);
};

struct Scratch {
    uint64_t version = ~0ull;  // of the pixel state whose constants `v` holds
    alignas(64) int32_t v[kTevRows * 4];
    SpanScratch span;
};

inline uint8_t ToColor(float cv) { return cv <= 0.0f ? 0 : cv >= 255.0f ? 255 : uint8_t(cv + 0.5f); }

// GCC alone warns (falsely) that the scratch rows may be used uninitialised; clang has no such warning.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// Draws rows [y0, y1] (screen pixels) of a triangle.
void RasterRows(const Tri& T, const PixelState& S, Scratch& sc, int32_t y0, int32_t y1) {
    if (sc.version != S.version) {
        std::memcpy(sc.v, S.tev.init, sizeof sc.v);
        sc.version = S.version;
    }
    int32_t* v = sc.v;
    uint32_t* const color = EfbColor();
    uint32_t* const depth = EfbDepth();
    const int64_t sx0 = int64_t(T.px0) * 16 + 8;
    const int64_t st0 = T.e[0].a * 16, st1 = T.e[1].a * 16, st2 = T.e[2].a * 16;
    const bool zEarly = S.zEnable && S.zEarly, zLate = S.zEnable && !S.zEarly;
    const bool writes = S.colorUpdate || S.alphaUpdate;
    for (int32_t py = y0; py <= y1; ++py) {
        const int64_t sy = int64_t(py) * 16 + 8;
        int64_t w0 = T.e[0].a * sx0 + T.e[0].b * sy + T.e[0].c - T.e[0].bias;
        int64_t w1 = T.e[1].a * sx0 + T.e[1].b * sy + T.e[1].c - T.e[1].bias;
        int64_t w2 = T.e[2].a * sx0 + T.e[2].b * sy + T.e[2].c - T.e[2].bias;
        const float fy = float(py) + 0.5f;
        // The y terms of the planes, the same for the whole row.
        const float zy = T.z.ay * fy, iwy = T.iw.ay * fy;
        float coly[2][4], texy[8][3];  // only those of used attributes are set and read
        for (unsigned ch = 0; ch < 2; ++ch)
            if (S.useChan[ch])
                for (unsigned i = 0; i < 4; ++i) coly[ch][i] = T.col[ch][i].ay * fy;
        for (unsigned t = 0; t < 8; ++t)
            if (S.useCoord[t])
                for (unsigned i = 0; i < 3; ++i) texy[t][i] = T.tex[t][i].ay * fy;
        const size_t row = size_t(py - S.offY) * kEfbWidth - size_t(S.offX);
        uint32_t* const cRow = color + row;
        uint32_t* const zRow = depth + row;
        for (int32_t px = T.px0; px <= T.px1; ++px, w0 += st0, w1 += st1, w2 += st2) {
            if ((w0 | w1 | w2) < 0) continue;
            const float fx = float(px) + 0.5f;
            float zf = T.z.a0 + T.z.ax * fx + zy;
            uint32_t z = zf <= 0.0f ? 0u : zf >= 16777215.0f ? 16777215u : uint32_t(zf);
            if (!(zf == zf)) z = 0;
            uint32_t qz = QuantiseZ(S.pixFmt, z);
            uint32_t* zb = zRow + px;
            if (zEarly) {
                if (!DepthCompare(S.zFunc, qz, *zb)) continue;
                if (S.zUpdate) *zb = qz;
            }
            float iw = T.iw.a0 + T.iw.ax * fx + iwy;
            float w = iw != 0.0f ? 1.0f / iw : 0.0f;
            uint8_t ras[2][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}};
            for (unsigned ch = 0; ch < 2; ++ch) {
                if (!S.useChan[ch]) continue;
                const Plane* cp = T.col[ch];
                for (unsigned i = 0; i < 4; ++i) ras[ch][i] = ToColor((cp[i].a0 + cp[i].ax * fx + coly[ch][i]) * w);
            }
            for (uint32_t k = 0; k < S.numRasStages; ++k) {
                unsigned s = S.rasStage[k];
                int32_t* r = v + 4 * TevRasRow(s);
                const uint8_t* src = ras[S.chan[s]];
                const uint8_t* sw = S.rswap[s];
                r[0] = src[sw[0]], r[1] = src[sw[1]], r[2] = src[sw[2]], r[3] = src[sw[3]];
            }
            for (uint32_t k = 0; k < S.numTexStages; ++k) {
                unsigned s = S.texStage[k];
                const TexView& view = S.tex[S.texMap[s]];
                unsigned tcn = S.texCoord[s];
                const Plane* tp = T.tex[tcn];
                const float* ty = texy[tcn];
                float S0 = tp[0].a0 + tp[0].ax * fx + ty[0];
                float T0 = tp[1].a0 + tp[1].ax * fx + ty[1];
                float Q0 = tp[2].a0 + tp[2].ax * fx + ty[2];
                float sq = S0 * w, tq = T0 * w, qq = Q0 * w;
                float q = qq != 0.0f ? 1.0f / qq : 1.0f;
                float su = sq * q, tu = tq * q;
                float lod = 0.0f;
                if (view.needsLod) {
                    // Derivatives of s = S / Q with S and Q perspective-interpolated.
                    float iq2 = Q0 != 0.0f ? 1.0f / (Q0 * Q0) : 0.0f;
                    float dsdx = (tp[0].ax * Q0 - S0 * tp[2].ax) * iq2, dsdy = (tp[0].ay * Q0 - S0 * tp[2].ay) * iq2;
                    float dtdx = (tp[1].ax * Q0 - T0 * tp[2].ax) * iq2, dtdy = (tp[1].ay * Q0 - T0 * tp[2].ay) * iq2;
                    float W = float(view.width), H = float(view.height);
                    float rx = (dsdx * W) * (dsdx * W) + (dtdx * H) * (dtdx * H);
                    float ry = (dsdy * W) * (dsdy * W) + (dtdy * H) * (dtdy * H);
                    float r2 = rx > ry ? rx : ry;
                    lod = r2 > 0.0f ? 0.5f * std::log2(r2) : -16.0f;
                    if (!(lod == lod)) lod = 0.0f;
                }
                gxtex::Rgba t = SampleTex(view, su, tu, lod);
                const uint8_t tc[4] = {t.r, t.g, t.b, t.a};
                const uint8_t* sw = S.tswap[s];
                int32_t* r = v + 4 * TevTexRow(s);
                r[0] = tc[sw[0]], r[1] = tc[sw[1]], r[2] = tc[sw[2]], r[3] = tc[sw[3]];
            }
            std::memcpy(v, S.tev.init, 16 * sizeof(int32_t));  // the registers start afresh
            uint8_t c[4];
            RunTevProg(S.tev, v, c);
            if (!S.alphaPass[c[3]]) continue;
            if (zLate) {
                if (!DepthCompare(S.zFunc, qz, *zb)) continue;
                if (S.zUpdate) *zb = qz;
            }
            if (!writes) continue;
            Blend(S, z, c, cRow + px);
        }
    }
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// --- the span pipeline -----------------------------------------------------------------------------
//
// The same arithmetic as RasterRows, organised for speed: each row's covered pixels are found from the
// edge functions at once, then worked on kSpan at a time, one step of the pipeline over all of them
// before the next (depth, colours, texture samples, each combiner stage, then the tests, fog, blending
// and the write). The steps are loops over plain arrays that the compiler vectorises, with the draw
// state's decisions taken once per span instead of per pixel.

// Copies the first n values of a span array, four at a time (both arrays are kSpan long and aligned).
inline void CopySpan(void* dst, const void* src, uint32_t n) {
    auto* d = static_cast<__m128i*>(dst);
    auto* s = static_cast<const __m128i*>(src);
    for (uint32_t i = 0; i < n; i += 4) _mm_store_si128(d + i / 4, _mm_load_si128(s + i / 4));
}

bool TailVectorable(const PixelState& S, bool zLate);
bool BlendVectorable(const PixelState& S);
using CombineFn = void (*)(const int32_t*, const int32_t*, const int32_t*, const int32_t*, int32_t*, uint32_t,
                           int32_t, int32_t, int32_t);
CombineFn PickCombine(bool sub, unsigned scale, bool aZero, bool bZero, bool dZero);
using TailFn = void (*)(const PixelState&, SpanScratch&, uint32_t, uint32_t*);
TailFn PickTail8(const PixelState& S);
TailFn PickTail8Opaque(const PixelState& S);

void PrepareSpan(const PixelState& S, SpanScratch& sp) {
    if (sp.version == S.version) return;
    sp.version = S.version;
    sp.tailVector = TailVectorable(S, S.zEnable && !S.zEarly);
    sp.blendVector = BlendVectorable(S);
    sp.tail8 = PickTail8(S);
    sp.tail8Opaque = PickTail8Opaque(S);
    sp.alphaAll = true;
    for (bool p : S.alphaPass) sp.alphaAll = sp.alphaAll && p;
    // Source-alpha blending onto one or inverse source alpha: with alpha 0 the sum is 255 times the stored
    // component, which the division by 255 gives back whatever the colour (fogged or not), alpha
    // included. No depth is written, and no constant alpha replaces the blended one. Dithering adds its
    // bias to the colour given back before the cut to six bits, which may move it a step: not kept then.
    sp.keepsWhereAlphaZero = S.blendKind == 2 && S.srcFactor == 4 && (S.dstFactor == 1 || S.dstFactor == 5) &&
                             (S.pixFmt == 0 || S.pixFmt == 1) && !(S.zEnable && S.zUpdate) &&
                             !(S.pixFmt == 1 && S.dstAlpha && S.alphaUpdate) && !S.dither &&
                             (sp.tailVector || sp.blendVector);
    {
        int32_t lo = 0;
        while (lo < 256 && !S.alphaPass[lo]) ++lo;
        int32_t hi = lo;
        while (hi < 256 && S.alphaPass[hi]) ++hi;
        int32_t rest = hi;
        while (rest < 256 && !S.alphaPass[rest]) ++rest;
        sp.alphaRun = rest == 256;
        sp.alphaLo = lo, sp.alphaHi = hi - 1;
    }
    // Only the constant rows that some stage reads are filled (a state change then costs little); the
    // registers start afresh for every span (TevSpan).
    bool filled[kTevRows][4] = {};
    auto fill = [&](unsigned r, unsigned c) {
        if (r < 4 || filled[r][c]) return;
        filled[r][c] = true;
        const int32_t k = S.tev.init[4 * r + c];
        for (uint32_t i = 0; i < kSpan; ++i) sp.v[r][c][i] = k;
    };
    // Where each input lives: a texture or rasterised colour row of a stage is the sampled or
    // interpolated component that the stage's swap picks; anything else is a row of `v`. Only the
    // rasterised components found here are interpolated (ShadeSpan).
    sp.rasComps[0] = sp.rasComps[1] = 0;
    auto at = [&](uint16_t off) -> const int32_t* {
        const unsigned row = off / 4, comp = off % 4;
        for (uint32_t k = 0; k < S.numTexStages; ++k) {
            unsigned st = S.texStage[k];
            if (row == TevTexRow(st)) return sp.texOut[st][S.tswap[st][comp]];
        }
        for (uint32_t k = 0; k < S.numRasStages; ++k) {
            unsigned st = S.rasStage[k];
            if (row == TevRasRow(st)) {
                sp.rasComps[S.chan[st]] |= uint8_t(1u << S.rswap[st][comp]);
                return sp.ras[S.chan[st]][S.rswap[st][comp]];
            }
        }
        fill(row, comp);
        return sp.v[row][comp];
    };
    bool written[4][4] = {};
    for (auto& r : sp.reset)
        for (bool& b : r) b = false;
    auto read = [&](uint16_t off) {
        if (off / 4 < 4 && !written[off / 4][off % 4]) sp.reset[off / 4][off % 4] = true;
    };
    for (uint32_t st = 0; st < S.tev.numStages; ++st) {
        const TevOp& g = S.tev.op[st];
        for (unsigned n = 0; n < 4; ++n) {
            for (unsigned c = 0; c < 3; ++c) sp.cIn[st][n][c] = at(g.cIn[n][c]), read(g.cIn[n][c]);
            sp.aIn[st][n] = at(g.aIn[n]), read(g.aIn[n]);
        }
        for (unsigned c = 0; c < 3; ++c) written[g.cDest][c] = true;
        written[g.aDest][3] = true;
        bool direct = !(g.cCmp | g.aCmp);
        for (unsigned n = 0; n < 4; ++n)
            for (unsigned c2 = 0; c2 < 3; ++c2) {
                const int32_t* d = sp.v[g.cDest][c2];
                for (unsigned c = c2 + 1; c < 3; ++c) direct = direct && sp.cIn[st][n][c] != d;
                direct = direct && sp.aIn[st][n] != d;
            }
        sp.direct[st] = direct;
        auto zero = [&](const int32_t* p) {
            for (unsigned c = 0; c < 4; ++c)
                if (p == sp.v[kTevRowZero][c]) return true;
            return false;
        };
        for (unsigned c = 0; c < 3; ++c)
            sp.combine[st][c] = PickCombine(g.cSub, g.cScale & 3, zero(sp.cIn[st][0][c]), zero(sp.cIn[st][1][c]),
                                            zero(sp.cIn[st][3][c]));
        sp.combine[st][3] =
            PickCombine(g.aSub, g.aScale & 3, zero(sp.aIn[st][0]), zero(sp.aIn[st][1]), zero(sp.aIn[st][3]));
    }
    for (unsigned c = 0; c < 4; ++c)
        if (!written[0][c]) sp.reset[0][c] = true;  // the output keeps its initial value
    sp.numResets = 0;
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c) {
            if (!sp.reset[r][c]) continue;
            // A register other than the output that no stage writes keeps its initial value from span to
            // span (only the output's rows are rearranged after the stages): filled once here.
            if (r != 0 && !written[r][c]) {
                std::fill(sp.v[r][c], sp.v[r][c] + kSpan, S.tev.init[4 * r + c]);
                continue;
            }
            sp.resets[sp.numResets++] = uint8_t(4 * r + c);
        }
}

// d + (a (1 - c) + b c), biased, scaled, rounded and clamped, over n pixels (tevdetail::Combine),
// four at a time: the lerp's two products and their sum come from one multiply-add of 16-bit pairs,
// exact since every factor is at most 256. `out` may be one of the inputs (each group of four is read
// before it is written).
//
// Kind says which inputs are the constant zero, so that their loads and products are left out: 0 none
// (or only c), 1 a and d (a modulation: the lerp is b c), 2 a and b (the lerp is 0: d biased and scaled).
template <unsigned Scale, bool Sub, unsigned Kind>
void CombineSpan(const int32_t* a, const int32_t* b, const int32_t* c, const int32_t* d, int32_t* out, uint32_t n,
                 int32_t bias, int32_t lo, int32_t hi) {
    const __m128i m255 = _mm_set1_epi32(255), k256 = _mm_set1_epi32(256);
    const __m128i vlo = _mm_set1_epi32(lo), vhi = _mm_set1_epi32(hi);
    for (uint32_t i = 0; i < n; i += 4) {
        __m128i lerp = _mm_setzero_si128();
        if (Kind != 2) {
            __m128i bb = _mm_and_si128(_mm_load_si128(reinterpret_cast<const __m128i*>(b + i)), m255);
            __m128i c0 = _mm_and_si128(_mm_load_si128(reinterpret_cast<const __m128i*>(c + i)), m255);
            __m128i cc = _mm_add_epi32(c0, _mm_srli_epi32(c0, 7));
            if (Kind == 1) {
                lerp = _mm_madd_epi16(bb, cc);  // upper halves zero: b c
            } else {
                __m128i aa = _mm_and_si128(_mm_load_si128(reinterpret_cast<const __m128i*>(a + i)), m255);
                __m128i x = _mm_or_si128(aa, _mm_slli_epi32(bb, 16));
                __m128i y = _mm_or_si128(_mm_sub_epi32(k256, cc), _mm_slli_epi32(cc, 16));
                lerp = _mm_madd_epi16(x, y);
            }
        }
        __m128i dd = Kind == 1 ? _mm_setzero_si128()
                               : _mm_slli_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(d + i)), 8);
        // The bias and the rounding term are added apart, as in the scalar form, where scaling lies
        // between them.
        __m128i v = Sub ? _mm_sub_epi32(dd, lerp) : _mm_add_epi32(dd, lerp);
        v = _mm_add_epi32(v, _mm_set1_epi32(bias));
        if (Scale == 1) v = _mm_slli_epi32(v, 1);
        if (Scale == 2) v = _mm_slli_epi32(v, 2);
        if (Scale == 3) v = _mm_srai_epi32(_mm_add_epi32(v, _mm_srli_epi32(v, 31)), 1);  // v / 2, towards zero
        v = _mm_srai_epi32(_mm_add_epi32(v, _mm_set1_epi32(128)), 8);
        __m128i below = _mm_cmplt_epi32(v, vlo), above = _mm_cmpgt_epi32(v, vhi);
        v = _mm_or_si128(_mm_andnot_si128(below, v), _mm_and_si128(below, vlo));
        v = _mm_or_si128(_mm_andnot_si128(above, v), _mm_and_si128(above, vhi));
        _mm_store_si128(reinterpret_cast<__m128i*>(out + i), v);
    }
}

// Hosts with AVX2 (found once at start-up) run some span loops eight pixels at a time: the same
// operations lane by lane, so the same bits. (No byte blend: with plain char unsigned, as this
// project builds, the compiler folds _mm256_blendv_epi8 into a blend that never takes the second
// operand; selects are and/andnot/or.)
#define KORVO_AVX2 __attribute__((target("avx2")))
const bool gAvx2 = HostAvx2();

// CombineSpan eight pixels at a time.
template <unsigned Scale, bool Sub, unsigned Kind>
KORVO_AVX2 void CombineSpan8(const int32_t* a, const int32_t* b, const int32_t* c, const int32_t* d, int32_t* out,
                             uint32_t n, int32_t bias, int32_t lo, int32_t hi) {
    const __m256i m255 = _mm256_set1_epi32(255), k256 = _mm256_set1_epi32(256), k128 = _mm256_set1_epi32(128);
    const __m256i vlo = _mm256_set1_epi32(lo), vhi = _mm256_set1_epi32(hi), vbias = _mm256_set1_epi32(bias);
    for (uint32_t i = 0; i < n; i += 8) {
        __m256i lerp = _mm256_setzero_si256();
        if (Kind != 2) {
            __m256i bb = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i)), m255);
            __m256i c0 = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(c + i)), m255);
            __m256i cc = _mm256_add_epi32(c0, _mm256_srli_epi32(c0, 7));
            if (Kind == 1) {
                lerp = _mm256_madd_epi16(bb, cc);
            } else {
                __m256i aa = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i)), m255);
                __m256i x = _mm256_or_si256(aa, _mm256_slli_epi32(bb, 16));
                __m256i y = _mm256_or_si256(_mm256_sub_epi32(k256, cc), _mm256_slli_epi32(cc, 16));
                lerp = _mm256_madd_epi16(x, y);
            }
        }
        __m256i dd = Kind == 1 ? _mm256_setzero_si256()
                               : _mm256_slli_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i)), 8);
        __m256i v = Sub ? _mm256_sub_epi32(dd, lerp) : _mm256_add_epi32(dd, lerp);
        v = _mm256_add_epi32(v, vbias);
        if (Scale == 1) v = _mm256_slli_epi32(v, 1);
        if (Scale == 2) v = _mm256_slli_epi32(v, 2);
        if (Scale == 3) v = _mm256_srai_epi32(_mm256_add_epi32(v, _mm256_srli_epi32(v, 31)), 1);
        v = _mm256_srai_epi32(_mm256_add_epi32(v, k128), 8);
        v = _mm256_min_epi32(_mm256_max_epi32(v, vlo), vhi);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), v);
    }
}

// Hosts with AVX-512 run the busiest span loops sixteen pixels at a time, the same operations lane by
// lane (the span's rows are a multiple of sixteen long, so the lanes past n compute values nobody reads).
#define KORVO_AVX512 __attribute__((target("avx2,avx512f,avx512bw")))
const bool gAvx512 = HostAvx512();

#if defined(__GNUC__) && !defined(__clang__)  // (the same false warning as above, from the intrinsics)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// CombineSpan sixteen pixels at a time.
template <unsigned Scale, bool Sub, unsigned Kind>
KORVO_AVX512 void CombineSpan16(const int32_t* a, const int32_t* b, const int32_t* c, const int32_t* d, int32_t* out,
                               uint32_t n, int32_t bias, int32_t lo, int32_t hi) {
    static_assert(kSpan % 16 == 0);
    const __m512i m255 = _mm512_set1_epi32(255), k256 = _mm512_set1_epi32(256), k128 = _mm512_set1_epi32(128);
    const __m512i vlo = _mm512_set1_epi32(lo), vhi = _mm512_set1_epi32(hi), vbias = _mm512_set1_epi32(bias);
    for (uint32_t i = 0; i < n; i += 16) {
        __m512i lerp = _mm512_setzero_si512();
        if (Kind != 2) {
            __m512i bb = _mm512_and_si512(_mm512_loadu_si512(b + i), m255);
            __m512i c0 = _mm512_and_si512(_mm512_loadu_si512(c + i), m255);
            __m512i cc = _mm512_add_epi32(c0, _mm512_srli_epi32(c0, 7));
            if (Kind == 1) {
                lerp = _mm512_madd_epi16(bb, cc);
            } else {
                __m512i aa = _mm512_and_si512(_mm512_loadu_si512(a + i), m255);
                __m512i x = _mm512_or_si512(aa, _mm512_slli_epi32(bb, 16));
                __m512i y = _mm512_or_si512(_mm512_sub_epi32(k256, cc), _mm512_slli_epi32(cc, 16));
                lerp = _mm512_madd_epi16(x, y);
            }
        }
        __m512i dd = Kind == 1 ? _mm512_setzero_si512() : _mm512_slli_epi32(_mm512_loadu_si512(d + i), 8);
        __m512i v = Sub ? _mm512_sub_epi32(dd, lerp) : _mm512_add_epi32(dd, lerp);
        v = _mm512_add_epi32(v, vbias);
        if (Scale == 1) v = _mm512_slli_epi32(v, 1);
        if (Scale == 2) v = _mm512_slli_epi32(v, 2);
        if (Scale == 3) v = _mm512_srai_epi32(_mm512_add_epi32(v, _mm512_srli_epi32(v, 31)), 1);
        v = _mm512_srai_epi32(_mm512_add_epi32(v, k128), 8);
        v = _mm512_min_epi32(_mm512_max_epi32(v, vlo), vhi);
        _mm512_storeu_si512(out + i, v);
    }
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// The combine loops by [subtract][scale], for each kind and width.
template <unsigned K>
constexpr CombineFn kCombine4[2][4] = {
    {CombineSpan<0, false, K>, CombineSpan<1, false, K>, CombineSpan<2, false, K>, CombineSpan<3, false, K>},
    {CombineSpan<0, true, K>, CombineSpan<1, true, K>, CombineSpan<2, true, K>, CombineSpan<3, true, K>},
};
template <unsigned K>
constexpr CombineFn kCombine8[2][4] = {
    {CombineSpan8<0, false, K>, CombineSpan8<1, false, K>, CombineSpan8<2, false, K>, CombineSpan8<3, false, K>},
    {CombineSpan8<0, true, K>, CombineSpan8<1, true, K>, CombineSpan8<2, true, K>, CombineSpan8<3, true, K>},
};
template <unsigned K>
constexpr CombineFn kCombine16[2][4] = {
    {CombineSpan16<0, false, K>, CombineSpan16<1, false, K>, CombineSpan16<2, false, K>, CombineSpan16<3, false, K>},
    {CombineSpan16<0, true, K>, CombineSpan16<1, true, K>, CombineSpan16<2, true, K>, CombineSpan16<3, true, K>},
};

// The combine loop for an op (subtract, scale) whose inputs a, b or d are the constant zero as given;
// chosen once per draw state (PrepareSpan).
CombineFn PickCombine(bool sub, unsigned scale, bool aZero, bool bZero, bool dZero) {
    const unsigned kind = aZero && bZero ? 2 : aZero && dZero ? 1 : 0;
    switch (kind) {
        case 1: return gAvx512 ? kCombine16<1>[sub][scale] : gAvx2 ? kCombine8<1>[sub][scale] : kCombine4<1>[sub][scale];
        case 2: return gAvx512 ? kCombine16<2>[sub][scale] : gAvx2 ? kCombine8<2>[sub][scale] : kCombine4<2>[sub][scale];
        default:
            return gAvx512 ? kCombine16<0>[sub][scale] : gAvx2 ? kCombine8<0>[sub][scale] : kCombine4<0>[sub][scale];
    }
}

// Runs the combiner stages over the n pixels whose texture and rasterised rows are filled in.
void TevSpan(const PixelState& S, SpanScratch& sp, uint32_t n) {
    // The registers start afresh for every pixel; only components read before being written matter.
    for (uint32_t j = 0; j < sp.numResets; ++j) {
        const unsigned rc = sp.resets[j];
        const __m128i k = _mm_set1_epi32(S.tev.init[rc]);
        int32_t* const row = sp.v[rc / 4][rc % 4];
        for (uint32_t i = 0; i < n; i += 4) _mm_store_si128(reinterpret_cast<__m128i*>(row + i), k);
    }
    for (uint32_t st = 0; st < S.tev.numStages; ++st) {
        const TevOp& g = S.tev.op[st];
        if (sp.direct[st]) {
            for (unsigned c = 0; c < 3; ++c)
                sp.combine[st][c](sp.cIn[st][0][c], sp.cIn[st][1][c], sp.cIn[st][2][c], sp.cIn[st][3][c],
                                  sp.v[g.cDest][c], n, g.cBias, g.cLo, g.cHi);
            sp.combine[st][3](sp.aIn[st][0], sp.aIn[st][1], sp.aIn[st][2], sp.aIn[st][3], sp.v[g.aDest][3], n, g.aBias,
                              g.aLo, g.aHi);
            continue;
        }
        if (!(g.cCmp | g.aCmp)) {
            for (unsigned c = 0; c < 3; ++c)
                sp.combine[st][c](sp.cIn[st][0][c], sp.cIn[st][1][c], sp.cIn[st][2][c], sp.cIn[st][3][c], sp.res[c], n,
                                  g.cBias, g.cLo, g.cHi);
            sp.combine[st][3](sp.aIn[st][0], sp.aIn[st][1], sp.aIn[st][2], sp.aIn[st][3], sp.res[3], n, g.aBias, g.aLo,
                              g.aHi);
        } else {
            for (uint32_t i = 0; i < n; ++i) {
                int32_t cin[4][3], ain[4], res[4];
                for (unsigned k = 0; k < 4; ++k) {
                    for (unsigned c = 0; c < 3; ++c) cin[k][c] = sp.cIn[st][k][c][i];
                    ain[k] = sp.aIn[st][k][i];
                }
                tevdetail::CompareStage(g, cin, ain, res);
                for (unsigned c = 0; c < 4; ++c) sp.res[c][i] = res[c];
            }
        }
        for (unsigned c = 0; c < 3; ++c) CopySpan(sp.v[g.cDest][c], sp.res[c], n);
        CopySpan(sp.v[g.aDest][3], sp.res[3], n);
    }
}

// The first and last pixel of row `py` inside all three edges, as RasterRows' per-pixel test finds
// them; false when none is.
inline bool RowSpan(const Tri& T, int64_t sy, int32_t& xa, int32_t& xb) {
    const int64_t sx0 = int64_t(T.px0) * 16 + 8;
    if (T.px1 - T.px0 < 16) {
        // A narrow box: stepping the edge functions across it costs less than three divisions. The
        // covered pixels of a row are one run (the triangle is convex).
        int64_t w[3], st[3];
        for (unsigned e = 0; e < 3; ++e) {
            w[e] = T.e[e].a * sx0 + T.e[e].b * sy + T.e[e].c - T.e[e].bias;
            st[e] = T.e[e].a * 16;
        }
        bool found = false;
        for (int32_t x = T.px0; x <= T.px1; ++x, w[0] += st[0], w[1] += st[1], w[2] += st[2]) {
            if ((w[0] | w[1] | w[2]) >= 0) {
                if (!found) xa = x, found = true;
                xb = x;
            } else if (found) {
                break;
            }
        }
        return found;
    }
    int64_t lo = T.px0, hi = T.px1;
    for (unsigned e = 0; e < 3; ++e) {
        const Edge& E = T.e[e];
        int64_t w0 = E.a * sx0 + E.b * sy + E.c - E.bias;  // at px0
        int64_t st = E.a * 16;
        if (st == 0) {
            if (w0 < 0) return false;
        } else if (st > 0) {
            if (w0 < 0) lo = std::max(lo, T.px0 + (-w0 + st - 1) / st);
        } else {
            if (w0 < 0) return false;
            hi = std::min(hi, T.px0 + w0 / -st);
        }
    }
    if (lo > hi) return false;
    xa = int32_t(lo), xb = int32_t(hi);
    return true;
}

// Four-wide forms of the span loops (SSE2, which every x86-64 host has). Each lane does exactly the
// scalar arithmetic: the same operations in the same order, so the results are the same bits; the
// arrays are kSpan long, so the lanes past n compute values nobody reads.

// a0 + ax * fx + ay * fy (in that order, as Plane::At's users add the row's term last), four pixels.
inline __m128 PlaneAt4(const Plane& P, __m128 fx, __m128 fy) {
    return _mm_add_ps(_mm_add_ps(_mm_set1_ps(P.a0), _mm_mul_ps(_mm_set1_ps(P.ax), fx)),
                      _mm_mul_ps(_mm_set1_ps(P.ay), fy));
}

// The clamps below are made in floats before the conversion: max(v, 0) gives its second operand, 0,
// when v is not a number (maxps returns the second operand unless the first is greater), so
// trunc(min(max(v, 0), top)) is 0 at or below 0 and for NaN, top at or above top, and trunc(v) between,
// exactly the scalar forms' choices.

// The clamped depths of the m pixels of the span at their centres (the depth loop of RasterRows).
inline void DepthValues4(const Tri& T, uint32_t m, SpanScratch& sp) {
    const __m128 zero = _mm_setzero_ps(), maxz = _mm_set1_ps(16777215.0f);
    for (uint32_t i = 0; i < m; i += 4) {
        __m128 zf = PlaneAt4(T.z, _mm_load_ps(sp.fx + i), _mm_load_ps(sp.fy + i));
        __m128i z = _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(zf, zero), maxz));
        _mm_store_si128(reinterpret_cast<__m128i*>(sp.z + i), z);
    }
}

// 1 / w of n pixels (0 where the plane gives 0).
inline void InvW4(const Tri& T, uint32_t n, SpanScratch& sp) {
    for (uint32_t i = 0; i < n; i += 4) {
        __m128 iw = PlaneAt4(T.iw, _mm_load_ps(sp.fx + i), _mm_load_ps(sp.fy + i));
        __m128 w = _mm_and_ps(_mm_div_ps(_mm_set1_ps(1.0f), iw), _mm_cmpneq_ps(iw, _mm_setzero_ps()));
        _mm_store_ps(sp.w + i, w);
    }
}

// ToColor of (plane * w) for n pixels.
inline void Color4(const Plane& P, uint32_t n, const SpanScratch& sp, int32_t* out) {
    const __m128 zero = _mm_setzero_ps(), top = _mm_set1_ps(255.0f), half = _mm_set1_ps(0.5f);
    for (uint32_t i = 0; i < n; i += 4) {
        __m128 cv = _mm_mul_ps(PlaneAt4(P, _mm_load_ps(sp.fx + i), _mm_load_ps(sp.fy + i)), _mm_load_ps(sp.w + i));
        // cv + 0.5 is at most 0.5 where cv is at most 0, at least 255.5 where cv is at least 255.
        __m128i r = _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(_mm_add_ps(cv, half), zero), top));
        _mm_store_si128(reinterpret_cast<__m128i*>(out + i), r);
    }
}

// Texture coordinates s / q and t / q of n pixels, perspective-corrected.
inline void TexCoords4(const Plane* tp, uint32_t n, SpanScratch& sp) {
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
    for (uint32_t i = 0; i < n; i += 4) {
        __m128 fx = _mm_load_ps(sp.fx + i), fy = _mm_load_ps(sp.fy + i), w = _mm_load_ps(sp.w + i);
        __m128 sq = _mm_mul_ps(PlaneAt4(tp[0], fx, fy), w);
        __m128 tq = _mm_mul_ps(PlaneAt4(tp[1], fx, fy), w);
        __m128 qq = _mm_mul_ps(PlaneAt4(tp[2], fx, fy), w);
        __m128 nz = _mm_cmpneq_ps(qq, zero);
        __m128 q = _mm_or_ps(_mm_and_ps(nz, _mm_div_ps(one, qq)), _mm_andnot_ps(nz, one));
        _mm_store_ps(sp.s + i, _mm_mul_ps(sq, q));
        _mm_store_ps(sp.t + i, _mm_mul_ps(tq, q));
    }
}

// Eight-wide forms of DepthValues4, InvW4, Color4 and TexCoords4.
KORVO_AVX2 inline __m256 PlaneAt8(const Plane& P, __m256 fx, __m256 fy) {
    return _mm256_add_ps(_mm256_add_ps(_mm256_set1_ps(P.a0), _mm256_mul_ps(_mm256_set1_ps(P.ax), fx)),
                         _mm256_mul_ps(_mm256_set1_ps(P.ay), fy));
}

KORVO_AVX2 void DepthValues8(const Tri& T, uint32_t m, SpanScratch& sp) {
    const __m256 zero = _mm256_setzero_ps(), maxz = _mm256_set1_ps(16777215.0f);
    for (uint32_t i = 0; i < m; i += 8) {
        __m256 zf = PlaneAt8(T.z, _mm256_loadu_ps(sp.fx + i), _mm256_loadu_ps(sp.fy + i));
        __m256i z = _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(zf, zero), maxz));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(sp.z + i), z);
    }
}

KORVO_AVX2 void InvW8(const Tri& T, uint32_t n, SpanScratch& sp) {
    for (uint32_t i = 0; i < n; i += 8) {
        __m256 iw = PlaneAt8(T.iw, _mm256_loadu_ps(sp.fx + i), _mm256_loadu_ps(sp.fy + i));
        __m256 w = _mm256_and_ps(_mm256_div_ps(_mm256_set1_ps(1.0f), iw),
                                 _mm256_cmp_ps(iw, _mm256_setzero_ps(), _CMP_NEQ_UQ));
        _mm256_storeu_ps(sp.w + i, w);
    }
}

// Color4 of the components of a channel that `comps` names (bit c: component c), eight pixels at a time
// in one pass over them.
KORVO_AVX2 void Colors8(const Plane* P, unsigned comps, uint32_t n, const SpanScratch& sp, int32_t (*out)[kSpan]) {
    const __m256 zero = _mm256_setzero_ps(), top = _mm256_set1_ps(255.0f), half = _mm256_set1_ps(0.5f);
    for (uint32_t i = 0; i < n; i += 8) {
        const __m256 fx = _mm256_loadu_ps(sp.fx + i), fy = _mm256_loadu_ps(sp.fy + i), w = _mm256_loadu_ps(sp.w + i);
        for (unsigned c = 0; c < 4; ++c) {
            if (!(comps >> c & 1)) continue;
            __m256 cv = _mm256_mul_ps(PlaneAt8(P[c], fx, fy), w);
            __m256i r = _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(_mm256_add_ps(cv, half), zero), top));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out[c] + i), r);
        }
    }
}

KORVO_AVX2 void TexCoords8(const Plane* tp, uint32_t n, SpanScratch& sp) {
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
    for (uint32_t i = 0; i < n; i += 8) {
        __m256 fx = _mm256_loadu_ps(sp.fx + i), fy = _mm256_loadu_ps(sp.fy + i), w = _mm256_loadu_ps(sp.w + i);
        __m256 sq = _mm256_mul_ps(PlaneAt8(tp[0], fx, fy), w);
        __m256 tq = _mm256_mul_ps(PlaneAt8(tp[1], fx, fy), w);
        __m256 qq = _mm256_mul_ps(PlaneAt8(tp[2], fx, fy), w);
        __m256 nz = _mm256_cmp_ps(qq, zero, _CMP_NEQ_UQ);
        __m256 q = _mm256_blendv_ps(one, _mm256_div_ps(one, qq), nz);
        _mm256_storeu_ps(sp.s + i, _mm256_mul_ps(sq, q));
        _mm256_storeu_ps(sp.t + i, _mm256_mul_ps(tq, q));
    }
}

#if defined(__GNUC__) && !defined(__clang__)  // (the same false warning as above, from the intrinsics)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// InvW8, Colors8 and TexCoords8 sixteen pixels at a time. (Where a lane's mask is clear, the masked
// divisions give the value the eight-wide forms select: 0 for 1 / w, 1 for 1 / q.)
KORVO_AVX512 inline __m512 PlaneAt16(const Plane& P, __m512 fx, __m512 fy) {
    return _mm512_add_ps(_mm512_add_ps(_mm512_set1_ps(P.a0), _mm512_mul_ps(_mm512_set1_ps(P.ax), fx)),
                         _mm512_mul_ps(_mm512_set1_ps(P.ay), fy));
}

KORVO_AVX512 void InvW16(const Tri& T, uint32_t n, SpanScratch& sp) {
    const __m512 zero = _mm512_setzero_ps(), one = _mm512_set1_ps(1.0f);
    for (uint32_t i = 0; i < n; i += 16) {
        __m512 iw = PlaneAt16(T.iw, _mm512_loadu_ps(sp.fx + i), _mm512_loadu_ps(sp.fy + i));
        _mm512_storeu_ps(sp.w + i, _mm512_maskz_div_ps(_mm512_cmp_ps_mask(iw, zero, _CMP_NEQ_UQ), one, iw));
    }
}

KORVO_AVX512 void Colors16(const Plane* P, unsigned comps, uint32_t n, const SpanScratch& sp, int32_t (*out)[kSpan]) {
    const __m512 zero = _mm512_setzero_ps(), top = _mm512_set1_ps(255.0f), half = _mm512_set1_ps(0.5f);
    for (uint32_t i = 0; i < n; i += 16) {
        const __m512 fx = _mm512_loadu_ps(sp.fx + i), fy = _mm512_loadu_ps(sp.fy + i), w = _mm512_loadu_ps(sp.w + i);
        for (unsigned c = 0; c < 4; ++c) {
            if (!(comps >> c & 1)) continue;
            __m512 cv = _mm512_mul_ps(PlaneAt16(P[c], fx, fy), w);
            __m512i r = _mm512_cvttps_epi32(_mm512_min_ps(_mm512_max_ps(_mm512_add_ps(cv, half), zero), top));
            _mm512_storeu_si512(out[c] + i, r);
        }
    }
}

KORVO_AVX512 void TexCoords16(const Plane* tp, uint32_t n, SpanScratch& sp) {
    const __m512 zero = _mm512_setzero_ps(), one = _mm512_set1_ps(1.0f);
    for (uint32_t i = 0; i < n; i += 16) {
        __m512 fx = _mm512_loadu_ps(sp.fx + i), fy = _mm512_loadu_ps(sp.fy + i), w = _mm512_loadu_ps(sp.w + i);
        __m512 sq = _mm512_mul_ps(PlaneAt16(tp[0], fx, fy), w);
        __m512 tq = _mm512_mul_ps(PlaneAt16(tp[1], fx, fy), w);
        __m512 qq = _mm512_mul_ps(PlaneAt16(tp[2], fx, fy), w);
        __m512 q = _mm512_mask_div_ps(one, _mm512_cmp_ps_mask(qq, zero, _CMP_NEQ_UQ), one, qq);
        _mm512_storeu_ps(sp.s + i, _mm512_mul_ps(sq, q));
        _mm512_storeu_ps(sp.t + i, _mm512_mul_ps(tq, q));
    }
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// Keeps, in order, the pixels among the first n that pass the depth test, writing their depth when
// the state says so; returns how many are kept (their values moved to the front of the arrays).
// Four depth compares of 24-bit values (so signed compares serve), all lanes set where the test passes.
template <unsigned F>
inline __m128i DepthCompare4(__m128i z, __m128i d) {
    const __m128i ones = _mm_set1_epi32(-1);
    switch (F) {
        case 0: return _mm_setzero_si128();
        case 1: return _mm_cmplt_epi32(z, d);
        case 2: return _mm_cmpeq_epi32(z, d);
        case 3: return _mm_xor_si128(_mm_cmpgt_epi32(z, d), ones);
        case 4: return _mm_cmpgt_epi32(z, d);
        case 5: return _mm_xor_si128(_mm_cmpeq_epi32(z, d), ones);
        case 6: return _mm_xor_si128(_mm_cmplt_epi32(z, d), ones);
        default: return ones;
    }
}

inline __m128i DepthCompare4Any(uint32_t func, __m128i z, __m128i d) {
    switch (func) {
        case 0: return DepthCompare4<0>(z, d);
        case 1: return DepthCompare4<1>(z, d);
        case 2: return DepthCompare4<2>(z, d);
        case 3: return DepthCompare4<3>(z, d);
        case 4: return DepthCompare4<4>(z, d);
        case 5: return DepthCompare4<5>(z, d);
        case 6: return DepthCompare4<6>(z, d);
        default: return DepthCompare4<7>(z, d);
    }
}

// The depth test of the n pixels of the span with compare function F: those that pass move to the
// front (their count returned), and with WRITE their depths are stored.
template <unsigned F>
uint32_t DepthSpanF(SpanScratch& sp, uint32_t* depth, uint32_t n, bool write) {
    uint32_t k = 0;
    // While every pixel passes, four at a time and nothing moves; from the first that fails, one by one.
    uint32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const uint32_t* id = sp.idx + i;
        // Four pixels side by side in one row (the usual case) are read and written as one word.
        const bool row = id[3] - id[0] == 3;
        const __m128i d = row ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(depth + id[0]))
                              : _mm_set_epi32(int32_t(depth[id[3]]), int32_t(depth[id[2]]), int32_t(depth[id[1]]),
                                              int32_t(depth[id[0]]));
        const __m128i z = _mm_load_si128(reinterpret_cast<const __m128i*>(sp.qz + i));
        if (_mm_movemask_epi8(DepthCompare4<F>(z, d)) != 0xFFFF) break;
        if (write) {
            if (row) _mm_storeu_si128(reinterpret_cast<__m128i*>(depth + id[0]), z);
            else
                for (unsigned j = 0; j < 4; ++j) depth[id[j]] = sp.qz[i + j];
        }
    }
    k = i;
    for (; i < n; ++i) {
        uint32_t* zb = depth + sp.idx[i];
        const uint32_t qz = sp.qz[i];
        if (!DepthCompare(F, qz, *zb)) continue;
        if (write) *zb = qz;
        sp.idx[k] = sp.idx[i], sp.fx[k] = sp.fx[i], sp.fy[k] = sp.fy[i];
        sp.z[k] = sp.z[i], sp.qz[k] = qz;
        ++k;
    }
    return k;
}

uint32_t DepthSpan(const PixelState& S, SpanScratch& sp, uint32_t* depth, uint32_t n, bool write) {
    switch (S.zFunc) {
        case 0: return 0;
        case 1: return DepthSpanF<1>(sp, depth, n, write);
        case 2: return DepthSpanF<2>(sp, depth, n, write);
        case 3: return DepthSpanF<3>(sp, depth, n, write);
        case 4: return DepthSpanF<4>(sp, depth, n, write);
        case 5: return DepthSpanF<5>(sp, depth, n, write);
        case 6: return DepthSpanF<6>(sp, depth, n, write);
        default: return DepthSpanF<7>(sp, depth, n, write);
    }
}

// Fog of one pixel (as Blend applies it).
inline void FogPixel(const PixelState& S, uint32_t z, int32_t* c) {
    float zn = float(z) / 16777216.0f;
    float ze;
    if (S.fogOrtho) {
        ze = S.fogA * zn - S.fogC;
    } else {
        float den = S.fogB - zn;
        ze = den > 1e-7f ? S.fogA / den - S.fogC : 1.0f;
    }
    float f;
    switch (S.fogSel) {
        case 2: f = ze; break;
        case 4: f = 1.0f - std::exp2(-8.0f * ze); break;
        case 5: f = 1.0f - std::exp2(-8.0f * ze * ze); break;
        case 6: f = std::exp2(-8.0f * (1.0f - ze)); break;
        case 7: f = std::exp2(-8.0f * (1.0f - ze) * (1.0f - ze)); break;
        default: f = 0.0f; break;
    }
    f = f < 0.0f ? 0.0f : f > 1.0f ? 1.0f : f;
    if (!(f == f)) f = 0.0f;
    uint32_t fi = uint32_t(f * 256.0f);
    for (unsigned i = 0; i < 3; ++i) c[i] = int32_t((uint32_t(c[i]) * (256 - fi) + S.fogColor[i] * fi + 128) >> 8);
}

// Linear fog (FogPixel with fog type 2) over the first n pixels of the combiner's output rows, four at a
// time: the same single-precision operations in the same order, so the same fog weights.
void FogLinearSpan(const PixelState& S, SpanScratch& sp, uint32_t n) {
    const __m128 scale = _mm_set1_ps(1.0f / 16777216.0f), a = _mm_set1_ps(S.fogA), b = _mm_set1_ps(S.fogB);
    const __m128 c = _mm_set1_ps(S.fogC), tiny = _mm_set1_ps(1e-7f), one = _mm_set1_ps(1.0f);
    const __m128 zero = _mm_setzero_ps(), k256f = _mm_set1_ps(256.0f);
    const __m128i k256 = _mm_set1_epi32(256), k128 = _mm_set1_epi32(128);
    for (uint32_t i = 0; i < n; i += 4) {
        // z is below 2^24, so its conversion and the scaling are exact, as float(z) / 16777216.0f.
        const __m128 zn =
            _mm_mul_ps(_mm_cvtepi32_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sp.z + i))), scale);
        __m128 ze;
        if (S.fogOrtho) {
            ze = _mm_sub_ps(_mm_mul_ps(a, zn), c);
        } else {
            const __m128 den = _mm_sub_ps(b, zn);
            const __m128 ok = _mm_cmpgt_ps(den, tiny);  // false for NaN, as the scalar test
            ze = _mm_or_ps(_mm_and_ps(ok, _mm_sub_ps(_mm_div_ps(a, den), c)), _mm_andnot_ps(ok, one));
        }
        // Clamped to [0, 1]; NaN (no compare holds) becomes 0.
        __m128 f = ze;
        const __m128 below = _mm_cmplt_ps(f, zero), above = _mm_cmpgt_ps(f, one);
        f = _mm_or_ps(_mm_andnot_ps(_mm_or_ps(below, above), f), _mm_and_ps(above, one));
        f = _mm_and_ps(f, _mm_cmpord_ps(f, f));
        const __m128i fi = _mm_cvttps_epi32(_mm_mul_ps(f, k256f));
        const __m128i inv = _mm_sub_epi32(k256, fi);
        // c (256 - fi) + fog fi from one multiply-add of 16-bit pairs (every factor is at most 256).
        const __m128i weights = _mm_or_si128(inv, _mm_slli_epi32(fi, 16));
        for (unsigned ch = 0; ch < 3; ++ch) {
            int32_t* row = sp.v[0][ch] + i;
            __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
            x = _mm_andnot_si128(_mm_cmplt_epi32(x, _mm_setzero_si128()), x);
            const __m128i hi = _mm_cmpgt_epi32(x, _mm_set1_epi32(255));
            x = _mm_or_si128(_mm_andnot_si128(hi, x), _mm_and_si128(hi, _mm_set1_epi32(255)));
            const __m128i pair = _mm_or_si128(x, _mm_set1_epi32(int32_t(S.fogColor[ch]) << 16));
            const __m128i sum = _mm_add_epi32(_mm_madd_epi16(pair, weights), k128);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row), _mm_srli_epi32(sum, 8));
        }
    }
}

// FogLinearSpan eight pixels at a time (the same operations lane by lane).
KORVO_AVX2 void FogLinearSpan8(const PixelState& S, SpanScratch& sp, uint32_t n) {
    const __m256 scale = _mm256_set1_ps(1.0f / 16777216.0f);
    const __m256 a = _mm256_set1_ps(S.fogA), b = _mm256_set1_ps(S.fogB);
    const __m256 c = _mm256_set1_ps(S.fogC), tiny = _mm256_set1_ps(1e-7f), one = _mm256_set1_ps(1.0f);
    const __m256 zero = _mm256_setzero_ps(), k256f = _mm256_set1_ps(256.0f);
    const __m256i k256 = _mm256_set1_epi32(256), k128 = _mm256_set1_epi32(128), k255 = _mm256_set1_epi32(255);
    for (uint32_t i = 0; i < n; i += 8) {
        const __m256 zn = _mm256_mul_ps(
            _mm256_cvtepi32_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(sp.z + i))), scale);
        __m256 ze;
        if (S.fogOrtho) {
            ze = _mm256_sub_ps(_mm256_mul_ps(a, zn), c);
        } else {
            const __m256 den = _mm256_sub_ps(b, zn);
            const __m256 ok = _mm256_cmp_ps(den, tiny, _CMP_GT_OQ);  // false for NaN, as the scalar test
            ze = _mm256_or_ps(_mm256_and_ps(ok, _mm256_sub_ps(_mm256_div_ps(a, den), c)),
                              _mm256_andnot_ps(ok, one));
        }
        __m256 f = ze;
        const __m256 below = _mm256_cmp_ps(f, zero, _CMP_LT_OQ), above = _mm256_cmp_ps(f, one, _CMP_GT_OQ);
        f = _mm256_or_ps(_mm256_andnot_ps(_mm256_or_ps(below, above), f), _mm256_and_ps(above, one));
        f = _mm256_and_ps(f, _mm256_cmp_ps(f, f, _CMP_ORD_Q));
        const __m256i fi = _mm256_cvttps_epi32(_mm256_mul_ps(f, k256f));
        const __m256i weights = _mm256_or_si256(_mm256_sub_epi32(k256, fi), _mm256_slli_epi32(fi, 16));
        for (unsigned ch = 0; ch < 3; ++ch) {
            int32_t* row = sp.v[0][ch] + i;
            __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row));
            x = _mm256_min_epi32(_mm256_max_epi32(x, _mm256_setzero_si256()), k255);
            const __m256i pair = _mm256_or_si256(x, _mm256_set1_epi32(int32_t(S.fogColor[ch]) << 16));
            const __m256i sum = _mm256_add_epi32(_mm256_madd_epi16(pair, weights), k128);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(row), _mm256_srli_epi32(sum, 8));
        }
    }
}

// The four components of a blend factor for n pixels (BlendFactors).
inline void FactorSpan(uint32_t f, int32_t (*other)[kSpan], int32_t (*src)[kSpan], int32_t (*dst)[kSpan],
                       int32_t (*out)[kSpan], uint32_t n) {
    for (unsigned c = 0; c < 4; ++c) {
        int32_t* o = out[c];
        switch (f) {
            case 0: for (uint32_t i = 0; i < n; ++i) o[i] = 0; break;
            case 1: for (uint32_t i = 0; i < n; ++i) o[i] = 255; break;
            case 2: for (uint32_t i = 0; i < n; ++i) o[i] = other[c][i]; break;
            case 3: for (uint32_t i = 0; i < n; ++i) o[i] = 255 - other[c][i]; break;
            case 4: for (uint32_t i = 0; i < n; ++i) o[i] = src[3][i]; break;
            case 5: for (uint32_t i = 0; i < n; ++i) o[i] = 255 - src[3][i]; break;
            case 6: for (uint32_t i = 0; i < n; ++i) o[i] = dst[3][i]; break;
            default: for (uint32_t i = 0; i < n; ++i) o[i] = 255 - dst[3][i]; break;
        }
    }
}

// True when TailVector can finish the pixels of state S: no fog, no alpha compare that can fail, the
// depth test (if any) already made, no blending or a blend (any factors), and a frame-buffer format with
// eight or six bits a component.
bool TailVectorable(const PixelState& S, bool zLate) {
    if (S.fogSel || zLate) return false;
    for (bool p : S.alphaPass)
        if (!p) return false;
    return BlendVectorable(S);
}

// The blend and frame-buffer format part of TailVectorable: what TailVector does after the tests.
bool BlendVectorable(const PixelState& S) {
    if (!(S.pixFmt == 0 || S.pixFmt == 1)) return false;
    if (S.blendKind == 0) return true;
    return S.blendKind == 2;
}

// True when the blend factors of a component can sum to more than 255 (additive blends such as source
// alpha and one): the sum of products then reaches past 65,408, where the quick division by 255 stops
// being exact, and past 255 after it, so TailVector takes the wider division and clamps.
bool BlendWide(const PixelState& S) {
    const uint32_t f = S.srcFactor, g = S.dstFactor;
    return !(f == 0 || g == 0 || (f == 4 && g == 5) || (f == 5 && g == 4) || (f == 6 && g == 7) || (f == 7 && g == 6));
}

// One blend factor for four pixels (BlendFactors): `other` is the other colour's component c.
inline __m128i Factor4(uint32_t f, __m128i other, __m128i srcA, __m128i dstA) {
    const __m128i k255 = _mm_set1_epi32(255);
    switch (f) {
        case 0: return _mm_setzero_si128();
        case 1: return k255;
        case 2: return other;
        case 3: return _mm_sub_epi32(k255, other);
        case 4: return srcA;
        case 5: return _mm_sub_epi32(k255, srcA);
        case 6: return dstA;
        default: return _mm_sub_epi32(k255, dstA);
    }
}

inline __m128i Clamp255(__m128i v) {
    const __m128i zero = _mm_setzero_si128(), k255 = _mm_set1_epi32(255);
    v = _mm_andnot_si128(_mm_cmplt_epi32(v, zero), v);
    __m128i hi = _mm_cmpgt_epi32(v, k255);
    return _mm_or_si128(_mm_andnot_si128(hi, v), _mm_and_si128(hi, k255));
}

// DitherBias for four, eight and sixteen frame-buffer indices at once. In the wide forms the row is
// index / 640, taken as ((index >> 7) * 13108) >> 16, exact for every index of the buffer.
inline __m128i DitherBias4(const uint32_t* idx) {
    return _mm_setr_epi32(int32_t(DitherBias(idx[0])), int32_t(DitherBias(idx[1])), int32_t(DitherBias(idx[2])),
                          int32_t(DitherBias(idx[3])));
}
KORVO_AVX2 inline __m256i DitherBias8(__m256i idx) {
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i y = _mm256_and_si256(
        _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(idx, 7), _mm256_set1_epi32(13108)), 16), one);
    return _mm256_xor_si256(_mm256_slli_epi32(_mm256_and_si256(idx, one), 1), _mm256_or_si256(_mm256_slli_epi32(y, 1), y));
}
KORVO_AVX512 inline __m512i DitherBias16(__m512i idx) {
    const __m512i one = _mm512_set1_epi32(1);
    const __m512i y = _mm512_and_si512(
        _mm512_srli_epi32(_mm512_mullo_epi32(_mm512_srli_epi32(idx, 7), _mm512_set1_epi32(13108)), 16), one);
    return _mm512_xor_si512(_mm512_slli_epi32(_mm512_and_si512(idx, one), 1), _mm512_or_si512(_mm512_slli_epi32(y, 1), y));
}

// Blending and the write of the n coloured pixels, four at a time, for states TailVectorable accepts;
// the same values as Blend.
void TailVector(const PixelState& S, SpanScratch& sp, uint32_t n, uint32_t* color) {
    const bool wide = S.blendKind == 2 && BlendWide(S);
    const __m128i k255 = _mm_set1_epi32(255);
    for (uint32_t i = 0; i < n; i += 4) {
        // A last group of fewer than four reads and writes only its own pixels; four whose (rising)
        // frame-buffer indices span three lie side by side.
        const bool whole = i + 4 <= n && sp.idx[i + 3] - sp.idx[i] == 3;
        const uint32_t lanes = n - i < 4 ? n - i : 4;
        __m128i c[4];
        for (unsigned ch = 0; ch < 4; ++ch) c[ch] = Clamp255(_mm_load_si128(reinterpret_cast<const __m128i*>(sp.v[0][ch] + i)));
        uint32_t* dst = color + sp.idx[i];
        __m128i old;
        if (whole) {
            old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
        } else {
            alignas(16) uint32_t g[4] = {0, 0, 0, 0};
            for (uint32_t j = 0; j < lanes; ++j) g[j] = color[sp.idx[i + j]];
            old = _mm_load_si128(reinterpret_cast<const __m128i*>(g));
        }
        __m128i d[4] = {_mm_and_si128(_mm_srli_epi32(old, 16), k255), _mm_and_si128(_mm_srli_epi32(old, 8), k255),
                        _mm_and_si128(old, k255), _mm_srli_epi32(old, 24)};
        __m128i o[4];
        if (S.blendKind == 2) {
            for (unsigned ch = 0; ch < 4; ++ch) {
                __m128i sf = Factor4(S.srcFactor, d[ch], c[3], d[3]);
                __m128i df = Factor4(S.dstFactor, c[ch], c[3], d[3]);
                __m128i x = _mm_or_si128(c[ch], _mm_slli_epi32(d[ch], 16));
                __m128i y = _mm_or_si128(sf, _mm_slli_epi32(df, 16));
                __m128i t = _mm_add_epi32(_mm_madd_epi16(x, y), _mm_set1_epi32(127));
                // t / 255 for t below 65,408.
                o[ch] = _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(t, _mm_set1_epi32(1)), _mm_srli_epi32(t, 8)), 8);
                // t / 255 for t up to 2 x 255 x 255 + 127 (checked for every such t), clamped to 255.
                if (wide)
                    o[ch] = Clamp255(_mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(t, _mm_set1_epi32(1)), o[ch]), 8));
            }
        } else {
            for (unsigned ch = 0; ch < 4; ++ch) o[ch] = c[ch];
        }
        if (S.dstAlpha) o[3] = _mm_set1_epi32(S.dstAlphaValue);
        if (!S.colorUpdate) o[0] = d[0], o[1] = d[1], o[2] = d[2];
        if (!S.alphaUpdate) o[3] = d[3];
        __m128i out;
        if (S.pixFmt == 1) {
            if (S.dither) {
                const __m128i bias = DitherBias4(sp.idx + i);
                for (unsigned ch = 0; ch < 3; ++ch) o[ch] = Clamp255(_mm_add_epi32(o[ch], bias));
            }
            auto e6 = [](__m128i v) {
                __m128i x = _mm_srli_epi32(v, 2);
                return _mm_or_si128(_mm_slli_epi32(x, 2), _mm_srli_epi32(x, 4));
            };
            out = _mm_or_si128(_mm_or_si128(_mm_slli_epi32(e6(o[3]), 24), _mm_slli_epi32(e6(o[0]), 16)),
                               _mm_or_si128(_mm_slli_epi32(e6(o[1]), 8), e6(o[2])));
        } else {
            out = _mm_or_si128(_mm_or_si128(_mm_set1_epi32(int32_t(0xFF000000u)), _mm_slli_epi32(o[0], 16)),
                               _mm_or_si128(_mm_slli_epi32(o[1], 8), o[2]));
        }
        if (whole) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), out);
        } else {
            alignas(16) uint32_t w[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(w), out);
            for (uint32_t j = 0; j < lanes; ++j) color[sp.idx[i + j]] = w[j];
        }
    }
}

// TailVector eight pixels at a time.
KORVO_AVX2 inline __m256i Factor8(uint32_t f, __m256i other, __m256i srcA, __m256i dstA) {
    const __m256i k255 = _mm256_set1_epi32(255);
    switch (f) {
        case 0: return _mm256_setzero_si256();
        case 1: return k255;
        case 2: return other;
        case 3: return _mm256_sub_epi32(k255, other);
        case 4: return srcA;
        case 5: return _mm256_sub_epi32(k255, srcA);
        case 6: return dstA;
        default: return _mm256_sub_epi32(k255, dstA);
    }
}

// TailVector8 for one kind of state, so that no test of the state is left in the loop: Rgba6 for the
// six-bit format (else eight-bit colour, alpha not stored), Blend 0 none, 1 the usual source-alpha
// blend, 2 any other factors, 3 factors that can sum past 255 (BlendWide), and Masks when the
// destination alpha or a write mask applies.
template <bool Rgba6, unsigned Blend, bool Masks>
KORVO_AVX2 void TailVector8T(const PixelState& S, SpanScratch& sp, uint32_t n, uint32_t* color) {
    const __m256i k255 = _mm256_set1_epi32(255), zero = _mm256_setzero_si256();
    const __m256i laneNo = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i one = _mm256_set1_epi32(1), k127 = _mm256_set1_epi32(127);
    // The components worked: alpha only where it is stored.
    constexpr unsigned kComps = Rgba6 ? 4 : 3;
    for (uint32_t i = 0; i < n; i += 8) {
        // The pixels of a span lie at rising frame-buffer indices (rows in order, left to right), so
        // eight whose indices span seven lie side by side in one row: one load and one store.
        const bool whole = i + 8 <= n && sp.idx[i + 7] - sp.idx[i] == 7;
        const uint32_t lanes = n - i < 8 ? n - i : 8;
        __m256i c[4] = {zero, zero, zero, zero};
        for (unsigned ch = 0; ch < 4; ++ch)
            if (ch < kComps || Blend != 0)
                c[ch] = _mm256_min_epi32(
                    _mm256_max_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(sp.v[0][ch] + i)), zero),
                    k255);
        uint32_t* dst = color + sp.idx[i];
        // The frame buffer's pixels are read only where blending or a write mask needs them: the 6-bit
        // format stores all four components, so a plain write replaces every bit.
        __m256i old = zero;
        if (Blend != 0 || Masks) {
            if (whole) {
                old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst));
            } else {
                // Lanes past the last pixel read nothing (and are never written).
                const __m256i live = _mm256_cmpgt_epi32(_mm256_set1_epi32(int32_t(lanes)), laneNo);
                const __m256i id = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sp.idx + i));
                old = _mm256_mask_i32gather_epi32(zero, reinterpret_cast<const int*>(color), id, live, 4);
            }
        }
        const __m256i d[4] = {_mm256_and_si256(_mm256_srli_epi32(old, 16), k255),
                              _mm256_and_si256(_mm256_srli_epi32(old, 8), k255), _mm256_and_si256(old, k255),
                              _mm256_srli_epi32(old, 24)};
        __m256i o[4];
        if constexpr (Blend == 1) {
            // The usual source-alpha blend: the same factor pair for every component. With alpha 255
            // the sum is 255 times the source component, which the division gives back exactly.
            const uint32_t opaque = uint32_t(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(c[3], k255))));
            const uint32_t liveBits = (1u << lanes) - 1;
            if ((opaque & liveBits) == liveBits) {
                for (unsigned ch = 0; ch < kComps; ++ch) o[ch] = c[ch];
            } else {
                const __m256i y = _mm256_or_si256(c[3], _mm256_slli_epi32(_mm256_sub_epi32(k255, c[3]), 16));
                for (unsigned ch = 0; ch < kComps; ++ch) {
                    __m256i x = _mm256_or_si256(c[ch], _mm256_slli_epi32(d[ch], 16));
                    __m256i t = _mm256_add_epi32(_mm256_madd_epi16(x, y), k127);
                    o[ch] = _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(t, one), _mm256_srli_epi32(t, 8)), 8);
                }
            }
        } else if constexpr (Blend >= 2) {
            // Source alpha onto one or inverse source alpha gives back the stored colour where alpha is 0
            // (the sum is 255 times it, which both divisions give back exactly).
            const uint32_t clear = uint32_t(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(c[3], zero))));
            const uint32_t liveBits = (1u << lanes) - 1;
            const bool keeps = S.srcFactor == 4 && (S.dstFactor == 1 || S.dstFactor == 5) && (clear & liveBits) == liveBits;
            for (unsigned ch = 0; ch < kComps && keeps; ++ch) o[ch] = d[ch];
            for (unsigned ch = 0; ch < kComps && !keeps; ++ch) {
                __m256i sf = Factor8(S.srcFactor, d[ch], c[3], d[3]);
                __m256i df = Factor8(S.dstFactor, c[ch], c[3], d[3]);
                __m256i x = _mm256_or_si256(c[ch], _mm256_slli_epi32(d[ch], 16));
                __m256i y = _mm256_or_si256(sf, _mm256_slli_epi32(df, 16));
                __m256i t = _mm256_add_epi32(_mm256_madd_epi16(x, y), k127);
                o[ch] = _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(t, one), _mm256_srli_epi32(t, 8)), 8);
                if constexpr (Blend == 3)
                    o[ch] = _mm256_min_epi32(_mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(t, one), o[ch]), 8),
                                             k255);
            }
        } else {
            for (unsigned ch = 0; ch < kComps; ++ch) o[ch] = c[ch];
        }
        if constexpr (Masks) {
            if constexpr (Rgba6) {
                if (S.dstAlpha) o[3] = _mm256_set1_epi32(S.dstAlphaValue);
                if (!S.alphaUpdate) o[3] = d[3];
            }
            if (!S.colorUpdate) o[0] = d[0], o[1] = d[1], o[2] = d[2];
        }
        __m256i out;
        if constexpr (Rgba6) {
            if (S.dither) {
                // Eight side by side in a row (the row's width is even): the first's bias, and every
                // other pixel's with its x place flipped.
                const __m256i bias =
                    whole ? _mm256_xor_si256(_mm256_set1_epi32(int32_t(DitherBias(sp.idx[i]))),
                                             _mm256_setr_epi32(0, 2, 0, 2, 0, 2, 0, 2))
                          : DitherBias8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(sp.idx + i)));
                for (unsigned ch = 0; ch < 3; ++ch) o[ch] = _mm256_min_epi32(_mm256_add_epi32(o[ch], bias), k255);
            }
            // The four components (each at most 255) packed into the word, then every byte cut to six
            // bits and widened again at once: its top two bits copied into its low two.
            const __m256i w = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(o[3], 24), _mm256_slli_epi32(o[0], 16)),
                                              _mm256_or_si256(_mm256_slli_epi32(o[1], 8), o[2]));
            out = _mm256_or_si256(_mm256_and_si256(w, _mm256_set1_epi32(int32_t(0xFCFCFCFCu))),
                                  _mm256_and_si256(_mm256_srli_epi32(w, 6), _mm256_set1_epi32(0x03030303)));
        } else {
            out = _mm256_or_si256(_mm256_or_si256(_mm256_set1_epi32(int32_t(0xFF000000u)), _mm256_slli_epi32(o[0], 16)),
                                  _mm256_or_si256(_mm256_slli_epi32(o[1], 8), o[2]));
        }
        if (whole) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), out);
        } else {
            alignas(32) uint32_t w[8];
            _mm256_store_si256(reinterpret_cast<__m256i*>(w), out);
            for (uint32_t j = 0; j < lanes; ++j) color[sp.idx[i + j]] = w[j];
        }
    }
}

#if defined(__GNUC__) && !defined(__clang__)  // (the same false warning as above, from the intrinsics)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// TailVector8T sixteen pixels at a time (hosts with AVX-512).
KORVO_AVX512 inline __m512i Factor16(uint32_t f, __m512i other, __m512i srcA, __m512i dstA) {
    const __m512i k255 = _mm512_set1_epi32(255);
    switch (f) {
        case 0: return _mm512_setzero_si512();
        case 1: return k255;
        case 2: return other;
        case 3: return _mm512_sub_epi32(k255, other);
        case 4: return srcA;
        case 5: return _mm512_sub_epi32(k255, srcA);
        case 6: return dstA;
        default: return _mm512_sub_epi32(k255, dstA);
    }
}

template <bool Rgba6, unsigned Blend, bool Masks>
KORVO_AVX512 void TailVector16T(const PixelState& S, SpanScratch& sp, uint32_t n, uint32_t* color) {
    const __m512i k255 = _mm512_set1_epi32(255), zero = _mm512_setzero_si512();
    const __m512i one = _mm512_set1_epi32(1), k127 = _mm512_set1_epi32(127);
    constexpr unsigned kComps = Rgba6 ? 4 : 3;
    for (uint32_t i = 0; i < n; i += 16) {
        const bool whole = i + 16 <= n && sp.idx[i + 15] - sp.idx[i] == 15;
        const uint32_t lanes = n - i < 16 ? n - i : 16;
        const __mmask16 live = __mmask16((1u << lanes) - 1);
        __m512i c[4] = {zero, zero, zero, zero};
        for (unsigned ch = 0; ch < 4; ++ch)
            if (ch < kComps || Blend != 0)
                c[ch] = _mm512_min_epi32(_mm512_max_epi32(_mm512_loadu_si512(sp.v[0][ch] + i), zero), k255);
        uint32_t* dst = color + sp.idx[i];
        __m512i old = zero;
        if (Blend != 0 || Masks) {
            if (whole) old = _mm512_loadu_si512(dst);
            else old = _mm512_mask_i32gather_epi32(zero, live, _mm512_loadu_si512(sp.idx + i), color, 4);
        }
        const __m512i d[4] = {_mm512_and_si512(_mm512_srli_epi32(old, 16), k255),
                              _mm512_and_si512(_mm512_srli_epi32(old, 8), k255), _mm512_and_si512(old, k255),
                              _mm512_srli_epi32(old, 24)};
        __m512i o[4];
        if constexpr (Blend == 1) {
            // Alpha 255 gives back the source (as in TailVector8T).
            if ((_mm512_cmpeq_epi32_mask(c[3], k255) | __mmask16(~live)) == 0xFFFFu) {
                for (unsigned ch = 0; ch < kComps; ++ch) o[ch] = c[ch];
            } else {
                const __m512i y = _mm512_or_si512(c[3], _mm512_slli_epi32(_mm512_sub_epi32(k255, c[3]), 16));
                for (unsigned ch = 0; ch < kComps; ++ch) {
                    __m512i x = _mm512_or_si512(c[ch], _mm512_slli_epi32(d[ch], 16));
                    __m512i t = _mm512_add_epi32(_mm512_madd_epi16(x, y), k127);
                    o[ch] = _mm512_srli_epi32(_mm512_add_epi32(_mm512_add_epi32(t, one), _mm512_srli_epi32(t, 8)), 8);
                }
            }
        } else if constexpr (Blend >= 2) {
            // Alpha 0 with source alpha onto one or inverse source alpha keeps the stored colour (as in
            // TailVector8T).
            const bool keeps = S.srcFactor == 4 && (S.dstFactor == 1 || S.dstFactor == 5) &&
                               (_mm512_cmpeq_epi32_mask(c[3], zero) | __mmask16(~live)) == 0xFFFFu;
            for (unsigned ch = 0; ch < kComps && keeps; ++ch) o[ch] = d[ch];
            for (unsigned ch = 0; ch < kComps && !keeps; ++ch) {
                __m512i sf = Factor16(S.srcFactor, d[ch], c[3], d[3]);
                __m512i df = Factor16(S.dstFactor, c[ch], c[3], d[3]);
                __m512i x = _mm512_or_si512(c[ch], _mm512_slli_epi32(d[ch], 16));
                __m512i y = _mm512_or_si512(sf, _mm512_slli_epi32(df, 16));
                __m512i t = _mm512_add_epi32(_mm512_madd_epi16(x, y), k127);
                o[ch] = _mm512_srli_epi32(_mm512_add_epi32(_mm512_add_epi32(t, one), _mm512_srli_epi32(t, 8)), 8);
                if constexpr (Blend == 3)
                    o[ch] = _mm512_min_epi32(_mm512_srli_epi32(_mm512_add_epi32(_mm512_add_epi32(t, one), o[ch]), 8),
                                             k255);
            }
        } else {
            for (unsigned ch = 0; ch < kComps; ++ch) o[ch] = c[ch];
        }
        if constexpr (Masks) {
            if constexpr (Rgba6) {
                if (S.dstAlpha) o[3] = _mm512_set1_epi32(S.dstAlphaValue);
                if (!S.alphaUpdate) o[3] = d[3];
            }
            if (!S.colorUpdate) o[0] = d[0], o[1] = d[1], o[2] = d[2];
        }
        __m512i out;
        if constexpr (Rgba6) {
            if (S.dither) {
                const __m512i bias =
                    whole ? _mm512_xor_si512(_mm512_set1_epi32(int32_t(DitherBias(sp.idx[i]))),
                                             _mm512_setr_epi32(0, 2, 0, 2, 0, 2, 0, 2, 0, 2, 0, 2, 0, 2, 0, 2))
                          : DitherBias16(_mm512_loadu_si512(sp.idx + i));
                for (unsigned ch = 0; ch < 3; ++ch) o[ch] = _mm512_min_epi32(_mm512_add_epi32(o[ch], bias), k255);
            }
            // As in TailVector8T: packed, then every byte cut and widened at once (a bitwise select of
            // the word's upper six bits of each byte and the shifted word's lower two).
            const __m512i w = _mm512_or_si512(_mm512_or_si512(_mm512_slli_epi32(o[3], 24), _mm512_slli_epi32(o[0], 16)),
                                              _mm512_or_si512(_mm512_slli_epi32(o[1], 8), o[2]));
            out = _mm512_ternarylogic_epi32(_mm512_set1_epi32(int32_t(0xFCFCFCFCu)), w, _mm512_srli_epi32(w, 6), 0xCA);
        } else {
            out = _mm512_or_si512(_mm512_or_si512(_mm512_set1_epi32(int32_t(0xFF000000u)), _mm512_slli_epi32(o[0], 16)),
                                  _mm512_or_si512(_mm512_slli_epi32(o[1], 8), o[2]));
        }
        if (whole) {
            _mm512_storeu_si512(dst, out);
        } else {
            alignas(64) uint32_t w[16];
            _mm512_store_si512(w, out);
            for (uint32_t j = 0; j < lanes; ++j) color[sp.idx[i + j]] = w[j];
        }
    }
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

template <bool Rgba6, unsigned Blend>
constexpr TailFn kTail16Masks[2] = {TailVector16T<Rgba6, Blend, false>, TailVector16T<Rgba6, Blend, true>};
template <bool Rgba6>
constexpr const TailFn* kTail16Blend[4] = {kTail16Masks<Rgba6, 0>, kTail16Masks<Rgba6, 1>, kTail16Masks<Rgba6, 2>,
                                           kTail16Masks<Rgba6, 3>};

template <bool Rgba6, unsigned Blend>
constexpr TailFn kTail8Masks[2] = {TailVector8T<Rgba6, Blend, false>, TailVector8T<Rgba6, Blend, true>};
template <bool Rgba6>
constexpr const TailFn* kTail8Blend[4] = {kTail8Masks<Rgba6, 0>, kTail8Masks<Rgba6, 1>, kTail8Masks<Rgba6, 2>,
                                          kTail8Masks<Rgba6, 3>};

// The TailVector8T (or on hosts with AVX-512 the TailVector16T) for state S (one the vector tail serves).
TailFn PickTail8(const PixelState& S) {
    const bool rgba6 = S.pixFmt == 1;
    const unsigned blend = S.blendKind != 2                          ? 0
                           : S.srcFactor == 4 && S.dstFactor == 5 ? 1  // never wide
                           : BlendWide(S)                         ? 3
                                                                  : 2;
    // Without stored alpha only the colour mask matters.
    const bool masks = !S.colorUpdate || (rgba6 && (S.dstAlpha || !S.alphaUpdate));
    if (gAvx512) return (rgba6 ? kTail16Blend<true> : kTail16Blend<false>)[blend][masks];
    return (rgba6 ? kTail8Blend<true> : kTail8Blend<false>)[blend][masks];
}

// The tail for a blend by source alpha onto inverse source alpha where the alpha is 255: the blend then
// gives (255 c + 127) / 255 = c of every component, alpha included, which the tail without a blend writes.
TailFn PickTail8Opaque(const PixelState& S) {
    if (S.blendKind != 2 || S.srcFactor != 4 || S.dstFactor != 5) return nullptr;
    PixelState plain = S;
    plain.blendKind = 0;
    return PickTail8(plain);
}

// Whether the combiner's alpha (as the tail clamps it) is 255 at each of the first n pixels, eight at a
// time, stopping at the first eight with one below.
KORVO_AVX2 inline bool AlphasOpaque(const SpanScratch& sp, uint32_t n) {
    const __m256i k255 = _mm256_set1_epi32(255), lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    for (uint32_t i = 0; i < n; i += 8) {
        const __m256i a = _mm256_load_si256(reinterpret_cast<const __m256i*>(sp.v[0][3] + i));
        __m256i below = _mm256_cmpgt_epi32(k255, a);
        if (n - i < 8)
            below = _mm256_and_si256(below, _mm256_cmpgt_epi32(_mm256_set1_epi32(int32_t(n - i)), lane));
        if (!_mm256_testz_si256(below, below)) return false;
    }
    return true;
}

inline void TailVector8(const PixelState& S, SpanScratch& sp, uint32_t n, uint32_t* color) {
    if (sp.tail8Opaque && AlphasOpaque(sp, n)) sp.tail8Opaque(S, sp, n, color);
    else sp.tail8(S, sp, n, color);
}

// DepthCompare4Any eight at a time (24-bit values, so signed compares serve).
KORVO_AVX2 inline __m256i DepthCompare8Any(uint32_t func, __m256i z, __m256i d) {
    const __m256i ones = _mm256_set1_epi32(-1);
    switch (func) {
        case 0: return _mm256_setzero_si256();
        case 1: return _mm256_cmpgt_epi32(d, z);
        case 2: return _mm256_cmpeq_epi32(z, d);
        case 3: return _mm256_xor_si256(_mm256_cmpgt_epi32(z, d), ones);
        case 4: return _mm256_cmpgt_epi32(z, d);
        case 5: return _mm256_xor_si256(_mm256_cmpeq_epi32(z, d), ones);
        case 6: return _mm256_xor_si256(_mm256_cmpgt_epi32(d, z), ones);
        default: return ones;
    }
}

// The depths QZ of the group of eight pixels ID whose bits are set in MASK written to DEPTH: one masked
// store when the eight lie side by side in a row (ROW), else pixel by pixel.
KORVO_AVX2 inline void StorePassingDepths8(uint32_t* depth, const uint32_t* id, const uint32_t* qz, uint32_t mask,
                                           bool row) {
    if (row) {
        const __m256i bits = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
        const __m256i live = _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(int32_t(mask)), bits), bits);
        _mm256_maskstore_epi32(reinterpret_cast<int*>(depth + id[0]), live,
                               _mm256_loadu_si256(reinterpret_cast<const __m256i*>(qz)));
        return;
    }
    for (uint32_t m = mask; m; m &= m - 1) {
        const uint32_t j = uint32_t(std::countr_zero(m));
        depth[id[j]] = qz[j];
    }
}

// Lane orders that move the lanes set in an eight-bit mask to the front, in order (the rest zero).
struct Compact8Table {
    alignas(32) int32_t lane[256][8];
};
const Compact8Table gCompact8 = [] {
    Compact8Table t{};
    for (uint32_t m = 0; m < 256; ++m) {
        uint32_t k = 0;
        for (uint32_t j = 0; j < 8; ++j)
            if (m >> j & 1) t.lane[m][k++] = int32_t(j);
    }
    return t;
}();

// The pixel-by-pixel gather of TailSpan eight pixels at a time, from pixel i with k already kept: each
// group's alpha compare and late depth test make a mask (depth written for the pixels that pass both;
// the pixels of a span are distinct, so the order of the tests does not matter), and the passing pixels'
// values, frame-buffer indices and depths move to the front with one lane permutation. Stops before a
// group would reach past the rows' end; returns the new i and k through the references.
KORVO_AVX2 void PassGather8(const PixelState& S, SpanScratch& sp, uint32_t& iRef, uint32_t& kRef, uint32_t n,
                            bool zLate, uint32_t* depth) {
    int32_t(*v)[kSpan] = sp.v[0];
    uint32_t i = iRef, k = kRef;
    for (; i < n && i + 8 <= kSpan; i += 8) {
        const uint32_t lanes = n - i < 8 ? n - i : 8;
        uint32_t mask = 0;
        if (sp.alphaRun) {
            const __m256i a = _mm256_min_epi32(
                _mm256_max_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(v[3] + i)), _mm256_setzero_si256()),
                _mm256_set1_epi32(255));
            const __m256i in = _mm256_and_si256(_mm256_cmpgt_epi32(a, _mm256_set1_epi32(sp.alphaLo - 1)),
                                                _mm256_cmpgt_epi32(_mm256_set1_epi32(sp.alphaHi + 1), a));
            mask = uint32_t(_mm256_movemask_ps(_mm256_castsi256_ps(in))) & ((1u << lanes) - 1);
        } else {
            for (uint32_t j = 0; j < lanes; ++j)
                mask |= uint32_t(S.alphaPass[tevdetail::Clamp(v[3][i + j], 0, 255)]) << j;
        }
        if (zLate && mask) {
            const uint32_t* id = sp.idx + i;
            uint32_t zm = 0;
            const bool row = lanes == 8 && id[7] - id[0] == 7;
            if (row) {
                const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(depth + id[0]));
                const __m256i z = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sp.qz + i));
                zm = uint32_t(_mm256_movemask_ps(_mm256_castsi256_ps(DepthCompare8Any(S.zFunc, z, d))));
            } else {
                for (uint32_t j = 0; j < lanes; ++j)
                    zm |= uint32_t(DepthCompare(S.zFunc, sp.qz[i + j], depth[id[j]])) << j;
            }
            mask &= zm;
            if (S.zUpdate && mask) StorePassingDepths8(depth, id, sp.qz + i, mask, row);
        }
        if (mask == 0xFFu && k == i) {
            k += 8;
            continue;
        }
        const __m256i perm = _mm256_load_si256(reinterpret_cast<const __m256i*>(gCompact8.lane[mask]));
        int32_t* const rows[6] = {
            v[0], v[1], v[2], v[3], reinterpret_cast<int32_t*>(sp.idx), reinterpret_cast<int32_t*>(sp.z)};
        for (int32_t* row : rows) {
            const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + i));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + k), _mm256_permutevar8x32_epi32(x, perm));
        }
        k += uint32_t(std::popcount(mask));
    }
    iRef = i < n ? i : n, kRef = k;
}

// DepthSpan eight pixels at a time: each group's depth test makes a mask (with WRITE, depths written as
// PassGather8 writes them), and the passing pixels move to the front with one lane permutation.
// With Values, the depths are made here too (as DepthValues8), for formats that store them whole.
template <bool Values>
KORVO_AVX2 uint32_t DepthSpan8T(const Tri* T, const PixelState& S, SpanScratch& sp, uint32_t* depth,
                                uint32_t n, bool write) {
    static_assert(kSpan % 8 == 0);
    if (S.zFunc == 0) return 0;
    const __m256 zero = _mm256_setzero_ps(), maxz = _mm256_set1_ps(16777215.0f);
    uint32_t k = 0;
    for (uint32_t i = 0; i < n; i += 8) {
        if constexpr (Values) {
            const __m256 zf = PlaneAt8(T->z, _mm256_loadu_ps(sp.fx + i), _mm256_loadu_ps(sp.fy + i));
            const __m256i z = _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(zf, zero), maxz));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(sp.z + i), z);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(sp.qz + i), z);
        }
        const uint32_t lanes = n - i < 8 ? n - i : 8;
        const uint32_t* id = sp.idx + i;
        uint32_t mask = 0;
        const bool row = lanes == 8 && id[7] - id[0] == 7;
        if (row) {
            const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(depth + id[0]));
            const __m256i z = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sp.qz + i));
            mask = uint32_t(_mm256_movemask_ps(_mm256_castsi256_ps(DepthCompare8Any(S.zFunc, z, d))));
        } else {
            for (uint32_t j = 0; j < lanes; ++j) mask |= uint32_t(DepthCompare(S.zFunc, sp.qz[i + j], depth[id[j]])) << j;
        }
        if (write && mask) StorePassingDepths8(depth, id, sp.qz + i, mask, row);
        if (mask == 0xFFu && k == i) {
            k += 8;
            continue;
        }
        const __m256i perm = _mm256_load_si256(reinterpret_cast<const __m256i*>(gCompact8.lane[mask]));
        int32_t* const rows[5] = {reinterpret_cast<int32_t*>(sp.idx),
                                  reinterpret_cast<int32_t*>(sp.fx),
                                  reinterpret_cast<int32_t*>(sp.fy),
                                  reinterpret_cast<int32_t*>(sp.z),
                                  reinterpret_cast<int32_t*>(sp.qz)};
        for (int32_t* r : rows) {
            const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r + i));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(r + k), _mm256_permutevar8x32_epi32(x, perm));
        }
        k += uint32_t(std::popcount(mask));
    }
    return k;
}

uint32_t DepthSpan8(const PixelState& S, SpanScratch& sp, uint32_t* depth, uint32_t n, bool write) {
    return DepthSpan8T<false>(nullptr, S, sp, depth, n, write);
}

#if defined(__GNUC__) && !defined(__clang__)  // (the same false warning as above, from the intrinsics)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// The lanes of sixteen depths z that pass compare function func against the stored d (24-bit values, so
// signed compares serve).
KORVO_AVX512 inline uint32_t DepthCompare16(uint32_t func, __m512i z, __m512i d) {
    switch (func) {
        case 0: return 0;
        case 1: return _mm512_cmp_epi32_mask(z, d, _MM_CMPINT_LT);
        case 2: return _mm512_cmp_epi32_mask(z, d, _MM_CMPINT_EQ);
        case 3: return _mm512_cmp_epi32_mask(z, d, _MM_CMPINT_LE);
        case 4: return _mm512_cmp_epi32_mask(z, d, _MM_CMPINT_NLE);
        case 5: return _mm512_cmp_epi32_mask(z, d, _MM_CMPINT_NE);
        case 6: return _mm512_cmp_epi32_mask(z, d, _MM_CMPINT_NLT);
        default: return 0xFFFFu;
    }
}

// DepthSpan8T<true> sixteen pixels at a time (hosts with AVX-512): the passing pixels move to the front
// with one compress of each row.
KORVO_AVX512 uint32_t DepthValuesSpan16(const Tri& T, const PixelState& S, SpanScratch& sp, uint32_t* depth,
                                        uint32_t n, bool write) {
    if (S.zFunc == 0) return 0;
    const __m512 zero = _mm512_setzero_ps(), maxz = _mm512_set1_ps(16777215.0f);
    uint32_t k = 0;
    for (uint32_t i = 0; i < n; i += 16) {
        const __m512 zf = PlaneAt16(T.z, _mm512_loadu_ps(sp.fx + i), _mm512_loadu_ps(sp.fy + i));
        const __m512i z = _mm512_cvttps_epi32(_mm512_min_ps(_mm512_max_ps(zf, zero), maxz));
        _mm512_storeu_si512(sp.z + i, z);
        _mm512_storeu_si512(sp.qz + i, z);
        const uint32_t lanes = n - i < 16 ? n - i : 16;
        const uint32_t* id = sp.idx + i;
        uint32_t mask = 0;
        const bool row = lanes == 16 && id[15] - id[0] == 15;
        if (row) {
            mask = DepthCompare16(S.zFunc, z, _mm512_loadu_si512(depth + id[0]));
            if (write && mask) _mm512_mask_storeu_epi32(depth + id[0], __mmask16(mask), z);
        } else {
            // Pixels from several rows (or fewer than sixteen): the stored depths gathered, and those
            // that pass scattered back (the pixels of a span are distinct, so no two lanes write one word).
            const __mmask16 live = __mmask16((1u << lanes) - 1);
            const __m512i vid = _mm512_loadu_si512(id);
            mask = DepthCompare16(S.zFunc, z, _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), live, vid, depth, 4)) & live;
            if (write && mask) _mm512_mask_i32scatter_epi32(depth, __mmask16(mask), vid, z, 4);
        }
        if (mask == 0xFFFFu && k == i) {
            k += 16;
            continue;
        }
        int32_t* const rows[5] = {reinterpret_cast<int32_t*>(sp.idx), reinterpret_cast<int32_t*>(sp.fx),
                                  reinterpret_cast<int32_t*>(sp.fy), reinterpret_cast<int32_t*>(sp.z),
                                  reinterpret_cast<int32_t*>(sp.qz)};
        for (int32_t* r : rows)
            _mm512_storeu_si512(r + k, _mm512_maskz_compress_epi32(__mmask16(mask), _mm512_loadu_si512(r + i)));
        k += uint32_t(std::popcount(mask));
    }
    return k;
}

// PassGather8 sixteen pixels at a time (hosts with AVX-512): the stored depths of pixels from several
// rows gathered and the passing ones scattered back, as DepthValuesSpan16 does, and the passing pixels
// moved to the front with one compress of each row.
KORVO_AVX512 void PassGather16(const PixelState& S, SpanScratch& sp, uint32_t& iRef, uint32_t& kRef, uint32_t n,
                               bool zLate, uint32_t* depth) {
    int32_t(*v)[kSpan] = sp.v[0];
    const __m512i zero = _mm512_setzero_si512(), k255 = _mm512_set1_epi32(255);
    uint32_t i = iRef, k = kRef;
    for (; i < n && i + 16 <= kSpan; i += 16) {
        const uint32_t lanes = n - i < 16 ? n - i : 16;
        const uint32_t live = (1u << lanes) - 1;
        uint32_t mask = 0;
        if (sp.alphaRun) {
            const __m512i a = _mm512_min_epi32(_mm512_max_epi32(_mm512_loadu_si512(v[3] + i), zero), k255);
            mask = uint32_t(_mm512_cmpge_epi32_mask(a, _mm512_set1_epi32(sp.alphaLo)) &
                            _mm512_cmple_epi32_mask(a, _mm512_set1_epi32(sp.alphaHi))) &
                   live;
        } else {
            for (uint32_t j = 0; j < lanes; ++j)
                mask |= uint32_t(S.alphaPass[tevdetail::Clamp(v[3][i + j], 0, 255)]) << j;
        }
        if (zLate && mask) {
            const uint32_t* id = sp.idx + i;
            const __m512i z = _mm512_loadu_si512(sp.qz + i);
            if (lanes == 16 && id[15] - id[0] == 15) {
                mask &= DepthCompare16(S.zFunc, z, _mm512_loadu_si512(depth + id[0]));
                if (S.zUpdate && mask) _mm512_mask_storeu_epi32(depth + id[0], __mmask16(mask), z);
            } else {
                const __m512i vid = _mm512_loadu_si512(id);
                const __m512i d = _mm512_mask_i32gather_epi32(zero, __mmask16(mask), vid, depth, 4);
                mask &= DepthCompare16(S.zFunc, z, d);
                if (S.zUpdate && mask) _mm512_mask_i32scatter_epi32(depth, __mmask16(mask), vid, z, 4);
            }
        }
        if (mask == 0xFFFFu && k == i) {
            k += 16;
            continue;
        }
        int32_t* const rows[6] = {
            v[0], v[1], v[2], v[3], reinterpret_cast<int32_t*>(sp.idx), reinterpret_cast<int32_t*>(sp.z)};
        for (int32_t* r : rows)
            _mm512_storeu_si512(r + k, _mm512_maskz_compress_epi32(__mmask16(mask), _mm512_loadu_si512(r + i)));
        k += uint32_t(std::popcount(mask));
    }
    iRef = i < n ? i : n, kRef = k;
}

// FogLinearSpan8 sixteen pixels at a time (the same operations lane by lane; where a lane's mask is
// clear, the blends give the value the eight-wide form selects).
KORVO_AVX512 void FogLinearSpan16(const PixelState& S, SpanScratch& sp, uint32_t n) {
    const __m512 scale = _mm512_set1_ps(1.0f / 16777216.0f);
    const __m512 a = _mm512_set1_ps(S.fogA), b = _mm512_set1_ps(S.fogB);
    const __m512 c = _mm512_set1_ps(S.fogC), tiny = _mm512_set1_ps(1e-7f), one = _mm512_set1_ps(1.0f);
    const __m512 zero = _mm512_setzero_ps(), k256f = _mm512_set1_ps(256.0f);
    const __m512i k256 = _mm512_set1_epi32(256), k128 = _mm512_set1_epi32(128), k255 = _mm512_set1_epi32(255);
    for (uint32_t i = 0; i < n; i += 16) {
        const __m512 zn = _mm512_mul_ps(_mm512_cvtepi32_ps(_mm512_loadu_si512(sp.z + i)), scale);
        __m512 f;
        if (S.fogOrtho) {
            f = _mm512_sub_ps(_mm512_mul_ps(a, zn), c);
        } else {
            const __m512 den = _mm512_sub_ps(b, zn);
            const __mmask16 ok = _mm512_cmp_ps_mask(den, tiny, _CMP_GT_OQ);  // false for NaN, as the scalar test
            f = _mm512_mask_blend_ps(ok, one, _mm512_sub_ps(_mm512_div_ps(a, den), c));
        }
        const __mmask16 below = _mm512_cmp_ps_mask(f, zero, _CMP_LT_OQ), above = _mm512_cmp_ps_mask(f, one, _CMP_GT_OQ);
        f = _mm512_mask_blend_ps(above, _mm512_mask_blend_ps(below, f, zero), one);
        f = _mm512_maskz_mov_ps(_mm512_cmp_ps_mask(f, f, _CMP_ORD_Q), f);
        const __m512i fi = _mm512_cvttps_epi32(_mm512_mul_ps(f, k256f));
        const __m512i weights = _mm512_or_si512(_mm512_sub_epi32(k256, fi), _mm512_slli_epi32(fi, 16));
        for (unsigned ch = 0; ch < 3; ++ch) {
            int32_t* row = sp.v[0][ch] + i;
            const __m512i x = _mm512_min_epi32(_mm512_max_epi32(_mm512_loadu_si512(row), _mm512_setzero_si512()), k255);
            const __m512i pair = _mm512_or_si512(x, _mm512_set1_epi32(int32_t(S.fogColor[ch]) << 16));
            const __m512i sum = _mm512_add_epi32(_mm512_madd_epi16(pair, weights), k128);
            _mm512_storeu_si512(row, _mm512_srli_epi32(sum, 8));
        }
    }
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// Alpha compare (not made when ALPHAPASSES), late depth, fog, blending and the write of the n pixels the
// combiner has coloured.
void TailSpan(const PixelState& S, SpanScratch& sp, uint32_t n, bool zLate, bool alphaPasses, uint32_t* color,
              uint32_t* depth) {
    if (sp.tailVector) {
        if (S.colorUpdate || S.alphaUpdate) {
            if (gAvx2) TailVector8(S, sp, n, color);
            else TailVector(S, sp, n, color);
        }
        return;
    }
    if (sp.blendVector) {
        // The pixels that pass the alpha compare and the late depth test are gathered to the front of
        // the output rows, fogged, then blended and written as above.
        int32_t(*v)[kSpan] = sp.v[0];
        uint32_t k = n;
        if (!(sp.alphaAll || alphaPasses) || zLate) {
            // While four pixels side by side all pass both tests, four at a time and nothing moves; from the
            // first group where one fails, pixel by pixel.
            uint32_t i = 0;
            // (The eight-wide gather below has the same quick case.)
            for (; !gAvx2 && i + 4 <= n; i += 4) {
                bool pass = true;
                for (unsigned j = 0; j < 4; ++j) pass = pass && S.alphaPass[tevdetail::Clamp(v[3][i + j], 0, 255)];
                if (!pass) break;
                if (zLate) {
                    const uint32_t* id = sp.idx + i;
                    if (id[3] - id[0] != 3) break;
                    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(depth + id[0]));
                    const __m128i z = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sp.qz + i));
                    if (_mm_movemask_epi8(DepthCompare4Any(S.zFunc, z, d)) != 0xFFFF) break;
                    if (S.zUpdate) _mm_storeu_si128(reinterpret_cast<__m128i*>(depth + id[0]), z);
                }
            }
            k = i;
            if (gAvx512) PassGather16(S, sp, i, k, n, zLate, depth);
            else if (gAvx2) PassGather8(S, sp, i, k, n, zLate, depth);
            for (; i < n; ++i) {
                if (!S.alphaPass[tevdetail::Clamp(v[3][i], 0, 255)]) continue;
                if (zLate) {
                    uint32_t* zb = depth + sp.idx[i];
                    if (!DepthCompare(S.zFunc, sp.qz[i], *zb)) continue;
                    if (S.zUpdate) *zb = sp.qz[i];
                }
                for (unsigned ch = 0; ch < 4; ++ch) v[ch][k] = v[ch][i];
                sp.idx[k] = sp.idx[i], sp.z[k] = sp.z[i];
                ++k;
            }
        }
        if (k == 0 || !(S.colorUpdate || S.alphaUpdate)) return;
        if (S.fogSel == 2) {
            if (gAvx512) FogLinearSpan16(S, sp, k);
            else if (gAvx2) FogLinearSpan8(S, sp, k);
            else FogLinearSpan(S, sp, k);
        } else if (S.fogSel) {
            for (uint32_t i = 0; i < k; ++i) {
                int32_t px4[4];
                for (unsigned ch = 0; ch < 4; ++ch) px4[ch] = tevdetail::Clamp(v[ch][i], 0, 255);
                FogPixel(S, sp.z[i], px4);
                for (unsigned ch = 0; ch < 3; ++ch) v[ch][i] = px4[ch];
            }
        }
        if (gAvx2) TailVector8(S, sp, k, color);
        else TailVector(S, sp, k, color);
        return;
    }
    // The final colour, clamped to 8 bits, of the pixels that pass the alpha compare and the late depth
    // test, gathered to the front.
    int32_t (*c)[kSpan] = sp.res;
    uint32_t k = 0;
    for (uint32_t i = 0; i < n; ++i) {
        int32_t a = tevdetail::Clamp(sp.v[0][3][i], 0, 255);
        if (!S.alphaPass[a]) continue;
        if (zLate) {
            uint32_t* zb = depth + sp.idx[i];
            if (!DepthCompare(S.zFunc, sp.qz[i], *zb)) continue;
            if (S.zUpdate) *zb = sp.qz[i];
        }
        for (unsigned ch = 0; ch < 3; ++ch) c[ch][k] = tevdetail::Clamp(sp.v[0][ch][i], 0, 255);
        c[3][k] = a;
        sp.idx[k] = sp.idx[i], sp.z[k] = sp.z[i];
        ++k;
    }
    if (k == 0 || !(S.colorUpdate || S.alphaUpdate)) return;
    if (S.fogSel)
        for (uint32_t i = 0; i < k; ++i) {
            int32_t px4[4] = {c[0][i], c[1][i], c[2][i], c[3][i]};
            FogPixel(S, sp.z[i], px4);
            for (unsigned ch = 0; ch < 3; ++ch) c[ch][i] = px4[ch];
        }
    int32_t (*d)[kSpan] = sp.tex;  // the destination colours
    for (uint32_t i = 0; i < k; ++i) {
        uint32_t old = color[sp.idx[i]];
        d[0][i] = int32_t((old >> 16) & 255), d[1][i] = int32_t((old >> 8) & 255), d[2][i] = int32_t(old & 255);
        d[3][i] = int32_t(old >> 24);
    }
    int32_t (*o)[kSpan] = sp.ras[0];
    switch (S.blendKind) {
        case 1:
            for (unsigned ch = 0; ch < 4; ++ch)
                for (uint32_t i = 0; i < k; ++i) o[ch][i] = d[ch][i] > c[ch][i] ? d[ch][i] - c[ch][i] : 0;
            break;
        case 2: {
            int32_t (*sf)[kSpan] = sp.ras[1];
            int32_t (*df)[kSpan] = sp.factor;
            FactorSpan(S.srcFactor, d, c, d, sf, k);
            FactorSpan(S.dstFactor, c, c, d, df, k);
            for (unsigned ch = 0; ch < 4; ++ch)
                for (uint32_t i = 0; i < k; ++i) {
                    uint32_t v = uint32_t(c[ch][i] * sf[ch][i] + d[ch][i] * df[ch][i]);
                    v = (v + 127) / 255;
                    o[ch][i] = int32_t(v > 255 ? 255 : v);
                }
            break;
        }
        case 3:
            for (unsigned ch = 0; ch < 4; ++ch)
                for (uint32_t i = 0; i < k; ++i) o[ch][i] = LogicOp(S.logicOp, uint8_t(c[ch][i]), uint8_t(d[ch][i]));
            break;
        default:
            for (unsigned ch = 0; ch < 4; ++ch) std::memcpy(o[ch], c[ch], k * sizeof(int32_t));
            break;
    }
    if (S.dstAlpha)
        for (uint32_t i = 0; i < k; ++i) o[3][i] = S.dstAlphaValue;
    if (!S.colorUpdate)
        for (unsigned ch = 0; ch < 3; ++ch) std::memcpy(o[ch], d[ch], k * sizeof(int32_t));
    if (!S.alphaUpdate) std::memcpy(o[3], d[3], k * sizeof(int32_t));
    switch (S.pixFmt) {
        case 1:
            if (S.dither) {
                for (uint32_t i = 0; i < k; ++i)
                    color[sp.idx[i]] = QuantiseDithered(sp.idx[i], uint8_t(o[0][i]), uint8_t(o[1][i]),
                                                        uint8_t(o[2][i]), uint8_t(o[3][i]));
                break;
            }
            for (uint32_t i = 0; i < k; ++i) {
                uint32_t r = uint32_t(o[0][i]) >> 2, g = uint32_t(o[1][i]) >> 2, b = uint32_t(o[2][i]) >> 2,
                         a = uint32_t(o[3][i]) >> 2;
                color[sp.idx[i]] = (a << 2 | a >> 4) << 24 | (r << 2 | r >> 4) << 16 | (g << 2 | g >> 4) << 8 | (b << 2 | b >> 4);
            }
            break;
        default:
            for (uint32_t i = 0; i < k; ++i)
                color[sp.idx[i]] = Quantise(S.pixFmt, uint8_t(o[0][i]), uint8_t(o[1][i]), uint8_t(o[2][i]), uint8_t(o[3][i]));
            break;
    }
}

void CombineSpan(const Tri& T, const PixelState& S, SpanScratch& sp, uint32_t n);

// Shades the m pixels gathered in the span (idx, fx and fy filled in).
void ShadeSpan(const Tri& T, const PixelState& S, SpanScratch& sp, uint32_t m) {
    uint32_t* const color = EfbColor();
    uint32_t* const depth = EfbDepth();
    // Where every pixel passes the alpha compare, testing depth before shading or after it keeps the
    // same pixels and writes the same depths, and the pixels that fail it are not shaded.
    const bool zEarly = S.zEnable && (S.zEarly || T.alphaPasses), zLate = S.zEnable && !zEarly;
    // Depth of every covered pixel; those that fail the depth test drop out here. With the test made
    // late (after the alpha compare) a pixel that fails it now fails it then too, since no other pixel
    // of the span writes its depth in between, and writes nothing either way: it is dropped before it
    // is shaded, and the depths are written by the late test, for the pixels that pass the compare.
    const bool write = zEarly && S.zUpdate;
    uint32_t n = m;
    if (gAvx512 && S.zEnable && S.pixFmt != 2) {
        n = DepthValuesSpan16(T, S, sp, depth, m, write);
    } else if (gAvx2 && S.zEnable && S.pixFmt != 2) {
        n = DepthSpan8T<true>(&T, S, sp, depth, m, write);
    } else if (S.zEnable || S.fogSel) {  // (else no step reads a pixel's depth)
        if (gAvx2) DepthValues8(T, m, sp);
        else DepthValues4(T, m, sp);
        if (S.pixFmt == 2)
            for (uint32_t i = 0; i < m; ++i) sp.qz[i] = QuantiseZ(2, sp.z[i]);
        else
            CopySpan(sp.qz, sp.z, m);
        if (S.zEnable) n = gAvx2 ? DepthSpan8(S, sp, depth, m, write) : DepthSpan(S, sp, depth, m, write);
    }
    if (n == 0) return;
    // A flat triangle gives every pixel the same combiner output: its first pixels are shaded and the
    // result copied to the rest.
    const uint32_t all = n;
    if (T.flat && n > 16) n = 16;
    CombineSpan(T, S, sp, n);
    if (n != all) {
        for (unsigned c = 0; c < 4; ++c) std::fill(sp.v[0][c] + n, sp.v[0][c] + all, sp.v[0][c][0]);
        n = all;
    }
    TailSpan(S, sp, n, zLate, T.alphaPasses, color, depth);
}

// The combiner's output (sp.v[0]) of the first n pixels of the span: 1 / w, the rasterised colours, the
// texture samples, then the stages.
void CombineSpan(const Tri& T, const PixelState& S, SpanScratch& sp, uint32_t n) {
    if (gAvx512) InvW16(T, n, sp);
    else if (gAvx2) InvW8(T, n, sp);
    else InvW4(T, n, sp);
    // The rasterised colour components that the stages read (the combiner's inputs point into them).
    for (unsigned ch = 0; ch < 2; ++ch) {
        if (!S.useChan[ch] || !sp.rasComps[ch]) continue;
        if (gAvx512) Colors16(T.col[ch], sp.rasComps[ch], n, sp, sp.ras[ch]);
        else if (gAvx2) Colors8(T.col[ch], sp.rasComps[ch], n, sp, sp.ras[ch]);
        else
            for (unsigned c = 0; c < 4; ++c)
                if (sp.rasComps[ch] >> c & 1) Color4(T.col[ch][c], n, sp, sp.ras[ch][c]);
    }
    for (uint32_t k = 0; k < S.numTexStages; ++k) {
        unsigned st = S.texStage[k];
        const TexView& view = S.tex[S.texMap[st]];
        const Plane* tp = T.tex[S.texCoord[st]];
        if (view.needsLod) {
            for (uint32_t i = 0; i < n; ++i) {
                const float fx = sp.fx[i], fy = sp.fy[i], w = sp.w[i];
                float S0 = tp[0].a0 + tp[0].ax * fx + tp[0].ay * fy;
                float T0 = tp[1].a0 + tp[1].ax * fx + tp[1].ay * fy;
                float Q0 = tp[2].a0 + tp[2].ax * fx + tp[2].ay * fy;
                float sq = S0 * w, tq = T0 * w, qq = Q0 * w;
                float q = qq != 0.0f ? 1.0f / qq : 1.0f;
                float su = sq * q, tu = tq * q;
                float iq2 = Q0 != 0.0f ? 1.0f / (Q0 * Q0) : 0.0f;
                float dsdx = (tp[0].ax * Q0 - S0 * tp[2].ax) * iq2, dsdy = (tp[0].ay * Q0 - S0 * tp[2].ay) * iq2;
                float dtdx = (tp[1].ax * Q0 - T0 * tp[2].ax) * iq2, dtdy = (tp[1].ay * Q0 - T0 * tp[2].ay) * iq2;
                float W = float(view.width), H = float(view.height);
                float rx = (dsdx * W) * (dsdx * W) + (dtdx * H) * (dtdx * H);
                float ry = (dsdy * W) * (dsdy * W) + (dtdy * H) * (dtdy * H);
                float r2 = rx > ry ? rx : ry;
                float lod = r2 > 0.0f ? 0.5f * std::log2(r2) : -16.0f;
                if (!(lod == lod)) lod = 0.0f;
                gxtex::Rgba t = SampleTex(view, su, tu, lod);
                int32_t (*out)[kSpan] = sp.texOut[st];
                out[0][i] = t.r, out[1][i] = t.g, out[2][i] = t.b, out[3][i] = t.a;
            }
        } else {
            if (gAvx512) TexCoords16(tp, n, sp);
            else if (gAvx2) TexCoords8(tp, n, sp);
            else TexCoords4(tp, n, sp);
            SampleSpan(view, sp.s, sp.t, n, sp.texOut[st]);
        }
    }
    TevSpan(S, sp, n);
}

// --- coarse depth tiles --------------------------------------------------------------------------------
//
// For every 8 x 8 tile of the frame buffer, a bound on the depths stored in it, so that the part of a
// triangle inside a tile whose nearest depth cannot pass a "less" or "less or equal" test against any
// stored depth is skipped without being shaded. Skipping changes nothing: a pixel that fails the depth
// test writes nothing, early or late, and nothing else about it is kept. The bound is exact or larger:
//  - exact: the largest stored depth, read from the buffer;
//  - loose: the largest stored depth was at most this; since then the tile has been drawn into with a
//    "less", "less or equal" or "equal" test, which only writes depths at most what they replace;
//  - unknown: something else has written depths (another compare function, a clear, a copy, a replay).
// Anything outside the raster that writes the depth buffer calls RasterFlush first, which makes every
// tile unknown. A tile row lies in one band of rows, so only the thread drawing that band touches it.
constexpr int32_t kTile = 8;
constexpr int32_t kTileCols = kEfbWidth / kTile, kTileRows = kEfbHeight / kTile;
static_assert(kEfbWidth % kTile == 0 && kEfbHeight % kTile == 0);
enum : uint8_t { kTileUnknown = 0, kTileLoose = 1, kTileExact = 2 };
uint32_t gTileMax[kTileRows * kTileCols];
uint8_t gTileState[kTileRows * kTileCols];  // zero (unknown) at start

void ForgetDepthTiles() { std::memset(gTileState, kTileUnknown, sizeof gTileState); }

// The largest depth stored in tile (tx, ty).
KORVO_AVX2 uint32_t TileDepthMax8(const uint32_t* d) {
    static_assert(kTile == 8);
    __m256i m = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
    for (int32_t y = 1; y < kTile; ++y)
        m = _mm256_max_epu32(m, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + size_t(y) * kEfbWidth)));
    __m128i h = _mm_max_epu32(_mm256_castsi256_si128(m), _mm256_extracti128_si256(m, 1));
    h = _mm_max_epu32(h, _mm_shuffle_epi32(h, 0x4E));
    h = _mm_max_epu32(h, _mm_shuffle_epi32(h, 0xB1));
    return uint32_t(_mm_cvtsi128_si32(h));
}

uint32_t TileDepthMax(int32_t tx, int32_t ty) {
    const uint32_t* d = EfbDepth() + size_t(ty * kTile) * kEfbWidth + size_t(tx * kTile);
    if (gAvx2) return TileDepthMax8(d);
    uint32_t m = 0;
    for (int32_t y = 0; y < kTile; ++y, d += kEfbWidth)
        for (int32_t x = 0; x < kTile; ++x) m = std::max(m, d[x]);
    return m;
}

// Marks the tiles of rows [y0, y1] and columns [x0, x1] (screen pixels) as drawn into by state S.
void MarkDepthTiles(const PixelState& S, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
    if (!S.zEnable || !S.zUpdate || S.zFunc == 0) return;
    const bool lower = S.zFunc <= 3;  // "less", "equal", "less or equal": stored depths only go down
    const int32_t tx0 = (x0 - S.offX) / kTile, tx1 = (x1 - S.offX) / kTile;
    for (int32_t ty = (y0 - S.offY) / kTile; ty <= (y1 - S.offY) / kTile; ++ty) {
        uint8_t* st = gTileState + ty * kTileCols;
        for (int32_t tx = tx0; tx <= tx1; ++tx) st[tx] = lower ? std::min<uint8_t>(st[tx], kTileLoose) : uint8_t(kTileUnknown);
    }
}

// Whether the tiles may skip a triangle drawn with S: a "less" or "less or equal" test, and a depth
// plane whose float arithmetic the bound in SkipDepthTiles covers.
inline bool TilesMaySkip(const Tri& T, const PixelState& S) {
    if (!S.zEnable || (S.zFunc != 1 && S.zFunc != 3)) return false;
    const float lim = 1e30f;
    return std::fabs(T.z.a0) < lim && std::fabs(T.z.ax) < lim && std::fabs(T.z.ay) < lim;
}

// Reading a tile's bound from the buffer costs about what shading this many pixels does.
constexpr int32_t kTileReadCost = 4;
// The most credit kept: what a scene that stops skipping spends before looking only now and then.
constexpr int32_t kTileCreditMax = 16384;

// For the tiles of tile row ty that columns [T.px0, T.px1] reach, sets skip[tx] when no pixel of the
// triangle in rows [y0, y1] of the tile can pass the depth test, and marks the others as drawn into;
// adds the bounds read from the buffer to `reads`. Returns whether any is skipped.
bool SkipDepthTiles(const Tri& T, const PixelState& S, int32_t ty, int32_t y0, int32_t y1, uint8_t* skip,
                    int32_t& reads) {
    const int32_t tx0 = (T.px0 - S.offX) / kTile, tx1 = (T.px1 - S.offX) / kTile;
    // The span pipeline computes a0 + ax x + ay y in floats at pixel centres: three roundings, each off
    // by at most 2^-24 of a value no larger than |a0| + |ax x| + |ay y|, which is at most `mag` over the
    // rows' part of the box. Over a tile's columns of the box the plane is smallest at the first column
    // where it rises to the right, at the last where it falls; taking off 2^-21 of mag and one more
    // leaves a value no pixel's depth in the tile is below.
    const double a0 = T.z.a0, ax = T.z.ax, ay = T.z.ay;
    const double fx0 = double(T.px0) + 0.5, fx1 = double(T.px1) + 0.5;
    const double fy0 = double(y0) + 0.5, fy1 = double(y1) + 0.5;
    const double mag = std::fabs(a0) + std::max(std::fabs(ax * fx0), std::fabs(ax * fx1)) +
                       std::max(std::fabs(ay * fy0), std::fabs(ay * fy1));
    const double rowLo = a0 + std::min(ay * fy0, ay * fy1) - mag * 0x1p-21 - 1.0;
    const int32_t first = ax >= 0.0 ? S.offX : S.offX + kTile - 1;  // of tile 0's columns, the lowest
    const bool less = S.zFunc == 1;
    uint32_t* const zmax = gTileMax + ty * kTileCols;
    uint8_t* const st = gTileState + ty * kTileCols;
    const uint8_t drawn = S.zUpdate ? kTileLoose : kTileExact;
    bool any = false;
    for (int32_t tx = tx0; tx <= tx1; ++tx) {
        const int32_t cx = std::clamp(tx * kTile + first, T.px0, T.px1);
        const double zl = rowLo + ax * (double(cx) + 0.5);
        const uint32_t qz = QuantiseZ(S.pixFmt, zl <= 0.0 ? 0u : zl >= 16777215.0 ? 16777215u : uint32_t(zl));
        if (st[tx] == kTileUnknown) zmax[tx] = TileDepthMax(tx, ty), st[tx] = kTileExact, ++reads;
        bool fails = less ? qz >= zmax[tx] : qz > zmax[tx];
        if (!fails && st[tx] == kTileLoose) {
            zmax[tx] = TileDepthMax(tx, ty), st[tx] = kTileExact, ++reads;
            fails = less ? qz >= zmax[tx] : qz > zmax[tx];
        }
        skip[tx] = fails;
        any |= fails;
        if (!fails) st[tx] = std::min(st[tx], drawn);
    }
    return any;
}

// Gathers the covered pixels of rows [y0, y1] into spans of up to kSpan, across rows, so that small
// triangles share the cost of a span. Where the depth tiles say no pixel of a tile can pass the depth
// test, the row's pixels in that tile are left out.
// The centres and frame-buffer indices of the first cnt / 8 * 8 of pixels x, x + 1, ... of a row (at
// fy, its pixel 0 at frame-buffer index `base`) into the span from m; returns how many are done.
KORVO_AVX2 uint32_t GatherRun8(SpanScratch& sp, uint32_t m, int32_t x, uint32_t cnt, uint32_t base, float fy) {
    const __m256i step = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), base8 = _mm256_set1_epi32(int32_t(base));
    const __m256 fy8 = _mm256_set1_ps(fy), half = _mm256_set1_ps(0.5f);
    uint32_t j = 0;
    for (; j + 8 <= cnt; j += 8) {
        const __m256i xs = _mm256_add_epi32(_mm256_set1_epi32(x + int32_t(j)), step);
        _mm256_storeu_ps(sp.fx + m + j, _mm256_add_ps(_mm256_cvtepi32_ps(xs), half));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(sp.idx + m + j), _mm256_add_epi32(xs, base8));
        _mm256_storeu_ps(sp.fy + m + j, fy8);
    }
    return j;
}

// GatherRun8 for all cnt pixels, sixteen at a time, the last sixteen masked (hosts with AVX-512).
#if defined(__GNUC__) && !defined(__clang__)  // (the same false warning as above, from the intrinsics)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
KORVO_AVX512 uint32_t GatherRun16(SpanScratch& sp, uint32_t m, int32_t x, uint32_t cnt, uint32_t base, float fy) {
    const __m512i step = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512i base16 = _mm512_set1_epi32(int32_t(base));
    const __m512 fy16 = _mm512_set1_ps(fy), half = _mm512_set1_ps(0.5f);
    for (uint32_t j = 0; j < cnt; j += 16) {
        const __mmask16 live = cnt - j >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << (cnt - j)) - 1);
        const __m512i xs = _mm512_add_epi32(_mm512_set1_epi32(x + int32_t(j)), step);
        _mm512_mask_storeu_ps(sp.fx + m + j, live, _mm512_add_ps(_mm512_cvtepi32_ps(xs), half));
        _mm512_mask_storeu_epi32(sp.idx + m + j, live, _mm512_add_epi32(xs, base16));
        _mm512_mask_storeu_ps(sp.fy + m + j, live, fy16);
    }
    return cnt;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// RowSpan of rows [y0, y1] of a triangle whose box is under 16 pixels wide, sixteen pixels of a row at
// once (hosts with AVX2; eight where the box is under 8 pixels wide): the first and last covered pixel
// of row y0 + i into xa[i], xb[i] (xa > xb where none is). Each edge's value at the box's left pixel is
// stepped from row to row in 64 bits as RowSpan computes it; across the row it is added to in 32-bit
// lanes, which keeps every sign when the value is first clamped to +-2^30 and fifteen steps along the row
// stay under 2^30. False (nothing written) when a step is larger: RowSpan then serves.
template <bool Wide>
KORVO_AVX2 bool NarrowRowSpans8(const Tri& T, int32_t y0, int32_t y1, int32_t* xa, int32_t* xb) {
    constexpr int64_t kLim = int64_t(1) << 30;
    const __m256i k0 = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), k8 = _mm256_set1_epi32(8);
    __m256i s0[3], s1[3];
    int64_t w[3], dw[3];
    const int64_t sx0 = int64_t(T.px0) * 16 + 8, sy0 = int64_t(y0) * 16 + 8;
    for (unsigned e = 0; e < 3; ++e) {
        const int64_t st = T.e[e].a * 16;
        if (st * 15 >= kLim || st * 15 <= -kLim) return false;
        const __m256i st8 = _mm256_set1_epi32(int32_t(st));
        s0[e] = _mm256_mullo_epi32(k0, st8);
        if (Wide) s1[e] = _mm256_add_epi32(s0[e], _mm256_mullo_epi32(k8, st8));
        w[e] = T.e[e].a * sx0 + T.e[e].b * sy0 + T.e[e].c - T.e[e].bias;
        dw[e] = T.e[e].b * 16;
    }
    const uint32_t valid = (2u << (T.px1 - T.px0)) - 1;
    for (int32_t i = 0; i <= y1 - y0; ++i) {
        __m256i o0 = _mm256_setzero_si256(), o1 = _mm256_setzero_si256();
        for (unsigned e = 0; e < 3; ++e) {
            const __m256i c = _mm256_set1_epi32(int32_t(std::clamp(w[e], -kLim, kLim)));
            o0 = _mm256_or_si256(o0, _mm256_add_epi32(c, s0[e]));
            if (Wide) o1 = _mm256_or_si256(o1, _mm256_add_epi32(c, s1[e]));
            w[e] += dw[e];
        }
        uint32_t outside = uint32_t(_mm256_movemask_ps(_mm256_castsi256_ps(o0)));
        if (Wide) outside |= uint32_t(_mm256_movemask_ps(_mm256_castsi256_ps(o1))) << 8;
        const uint32_t in = ~outside & valid;
        if (in) {
            xa[i] = T.px0 + std::countr_zero(in);
            xb[i] = T.px0 + 31 - std::countl_zero(in);
        } else {
            xa[i] = 1, xb[i] = 0;
        }
    }
    return true;
}

#if defined(__GNUC__) && !defined(__clang__)  // (the same false warning as above, from the intrinsics)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// NarrowRowSpans8 with a row's sixteen pixels in one vector (hosts with AVX-512).
KORVO_AVX512 bool NarrowRowSpans16(const Tri& T, int32_t y0, int32_t y1, int32_t* xa, int32_t* xb) {
    constexpr int64_t kLim = int64_t(1) << 30;
    const __m512i k = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512i zero = _mm512_setzero_si512();
    __m512i s[3];
    int64_t w[3], dw[3];
    const int64_t sx0 = int64_t(T.px0) * 16 + 8, sy0 = int64_t(y0) * 16 + 8;
    for (unsigned e = 0; e < 3; ++e) {
        const int64_t st = T.e[e].a * 16;
        if (st * 15 >= kLim || st * 15 <= -kLim) return false;
        s[e] = _mm512_mullo_epi32(k, _mm512_set1_epi32(int32_t(st)));
        w[e] = T.e[e].a * sx0 + T.e[e].b * sy0 + T.e[e].c - T.e[e].bias;
        dw[e] = T.e[e].b * 16;
    }
    const uint32_t valid = (2u << (T.px1 - T.px0)) - 1;
    for (int32_t i = 0; i <= y1 - y0; ++i) {
        __m512i o = zero;
        for (unsigned e = 0; e < 3; ++e) {
            const __m512i c = _mm512_set1_epi32(int32_t(std::clamp(w[e], -kLim, kLim)));
            o = _mm512_or_si512(o, _mm512_add_epi32(c, s[e]));
            w[e] += dw[e];
        }
        const uint32_t in = uint32_t(_mm512_cmpge_epi32_mask(o, zero)) & valid;
        if (in) {
            xa[i] = T.px0 + std::countr_zero(in);
            xb[i] = T.px0 + 31 - std::countl_zero(in);
        } else {
            xa[i] = 1, xb[i] = 0;
        }
    }
    return true;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// The covered pixels of rows [y0, y1] of a triangle whose box is under 16 pixels wide gathered into the
// span from m, as RasterRowsSpan gathers them (hosts with AVX-512): each row's covered pixels are found
// as NarrowRowSpans16 finds them and written to the span with one masked store of each row. Whenever the
// span fills, shade(ctx, kSpan) shades it. Returns the pixels left in the span, or ~0u (nothing done)
// where NarrowRowSpans16 would refuse the triangle.
using SpanShadeFn = void (*)(void* ctx, uint32_t m);
#if defined(__GNUC__) && !defined(__clang__)  // (the same false warning as above, from the intrinsics)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
KORVO_AVX512 uint32_t GatherNarrow16(const Tri& T, const PixelState& S, SpanScratch& sp, int32_t y0, int32_t y1,
                                     uint32_t m, SpanShadeFn shade, void* ctx) {
    constexpr int64_t kLim = int64_t(1) << 30;
    const __m512i k = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512i zero = _mm512_setzero_si512();
    const __m512 half = _mm512_set1_ps(0.5f);
    __m512i s[3];
    int64_t w[3], dw[3];
    const int64_t sx0 = int64_t(T.px0) * 16 + 8, sy0 = int64_t(y0) * 16 + 8;
    for (unsigned e = 0; e < 3; ++e) {
        const int64_t st = T.e[e].a * 16;
        if (st * 15 >= kLim || st * 15 <= -kLim) return ~0u;
        s[e] = _mm512_mullo_epi32(k, _mm512_set1_epi32(int32_t(st)));
        w[e] = T.e[e].a * sx0 + T.e[e].b * sy0 + T.e[e].c - T.e[e].bias;
        dw[e] = T.e[e].b * 16;
    }
    const uint32_t valid = (2u << (T.px1 - T.px0)) - 1;
    for (int32_t py = y0; py <= y1; ++py) {
        __m512i o = zero;
        for (unsigned e = 0; e < 3; ++e) {
            const __m512i c = _mm512_set1_epi32(int32_t(std::clamp(w[e], -kLim, kLim)));
            o = _mm512_or_si512(o, _mm512_add_epi32(c, s[e]));
            w[e] += dw[e];
        }
        const uint32_t in = uint32_t(_mm512_cmpge_epi32_mask(o, zero)) & valid;
        if (!in) continue;
        // The covered pixels run from the first covered to the last (as RowSpan gives them).
        int32_t x = T.px0 + std::countr_zero(in);
        const int32_t xb = T.px0 + 31 - std::countl_zero(in);
        const uint32_t base = uint32_t(py - S.offY) * kEfbWidth - uint32_t(S.offX);
        const __m512 fy = _mm512_set1_ps(float(py) + 0.5f);
        while (x <= xb) {
            // As many of the run's pixels as the span has room for.
            const uint32_t cnt = std::min<uint32_t>(uint32_t(xb - x + 1), kSpan - m);
            const __mmask16 live = __mmask16((1u << cnt) - 1);
            const __m512i xs = _mm512_add_epi32(_mm512_set1_epi32(x), k);
            _mm512_mask_storeu_ps(sp.fx + m, live, _mm512_add_ps(_mm512_cvtepi32_ps(xs), half));
            _mm512_mask_storeu_epi32(sp.idx + m, live, _mm512_add_epi32(xs, _mm512_set1_epi32(int32_t(base))));
            _mm512_mask_storeu_ps(sp.fy + m, live, fy);
            m += cnt, x += int32_t(cnt);
            if (m == kSpan) shade(ctx, m), m = 0;
        }
    }
    return m;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// NarrowRowSpans8 or NarrowRowSpans16, as the host allows.
bool NarrowRowSpans(const Tri& T, int32_t y0, int32_t y1, int32_t* xa, int32_t* xb) {
    if (gAvx512) return NarrowRowSpans16(T, y0, y1, xa, xb);
    if (T.px1 - T.px0 < 8) return NarrowRowSpans8<false>(T, y0, y1, xa, xb);
    return NarrowRowSpans8<true>(T, y0, y1, xa, xb);
}

constexpr uint32_t kPrefetchAhead = 256;  // pixels
// True when the combiner's final alpha is 0 at every pixel of T: every alpha input of every stage is a
// constant (a register's initial value, a konst or fixed row) or a rasterised component whose plane is
// zero (interpolated as 0 wherever it is read), and running the stages' alpha arithmetic on them gives
// at most 0. Stages that compare, or read a texture's alpha, are not worked out (false).
bool TevAlphaZero(const Tri& T, const PixelState& S) {
    alignas(64) int32_t v[kTevRows * 4];
    std::memcpy(v, S.tev.init, sizeof v);
    // The value an alpha input reads, as PrepareSpan finds where it lives; false when it varies.
    auto input = [&](uint16_t off, int32_t& out) {
        const unsigned row = off / 4, comp = off % 4;
        for (uint32_t k = 0; k < S.numTexStages; ++k)
            if (row == TevTexRow(S.texStage[k])) return false;
        for (uint32_t k = 0; k < S.numRasStages; ++k) {
            const unsigned st = S.rasStage[k];
            if (row != TevRasRow(st)) continue;
            const Plane& p = T.col[S.chan[st]][S.rswap[st][comp]];
            if (!(p.a0 == 0.0f && p.ax == 0.0f && p.ay == 0.0f)) return false;
            out = 0;
            return true;
        }
        if (row < 4 && comp != 3) return false;  // a register's colour: written by colour arithmetic
        out = v[off];
        return true;
    };
    for (uint32_t st = 0; st < S.tev.numStages; ++st) {
        const TevOp& g = S.tev.op[st];
        if (g.cCmp | g.aCmp) return false;
        int32_t a[4];
        for (unsigned n = 0; n < 4; ++n)
            if (!input(g.aIn[n], a[n])) return false;
        v[4 * g.aDest + 3] = tevdetail::Combine(a[0], a[1], a[2], a[3], g.aBias, g.aSub, g.aScale, g.aLo, g.aHi);
    }
    return v[3] <= 0;
}

// For a state with keepsWhereAlphaZero: whether writing the m pixels of the span with alpha 0 would
// leave every stored word as it is, that is whether each is already what the write's rounding to the
// pixel format makes of it (eight bits with alpha 255, or six bits a component widened).
bool UnchangedWhereAlphaZero(const PixelState& S, const SpanScratch& sp, uint32_t m) {
    const uint32_t* const color = EfbColor();
    uint32_t differ = 0;
    if (S.pixFmt == 0) {
        for (uint32_t i = 0; i < m; ++i) differ |= ~color[sp.idx[i]] & 0xFF000000u;
    } else {
        for (uint32_t i = 0; i < m; ++i) {
            const uint32_t w = color[sp.idx[i]];
            differ |= w ^ ((w & 0xFCFCFCFCu) | ((w >> 6) & 0x03030303u));
        }
    }
    return differ == 0;
}

// Whether FillFlatRows may draw T with S: a flat triangle without fog, in a format of eight or six bits
// a component; without a blend or logic operation, an alpha compare that every pixel passes, the
// colour written, and either no depth test or a level depth plane (every pixel has the same depth);
// with a blend, no depth test and a state the vector tail serves whole (every alpha passes).
inline bool FillsFlat(const Tri& T, const PixelState& S, const SpanScratch& sp) {
    if (!gAvx2 || !T.flat || S.fogSel != 0 || !(S.pixFmt == 0 || S.pixFmt == 1)) return false;
    if (S.blendKind != 0) return !S.zEnable && sp.tailVector;
    return S.colorUpdate && (sp.alphaAll || T.alphaPasses) &&
           (!S.zEnable || (T.z.ax == 0.0f && T.z.ay == 0.0f));
}

// BlendFlatRows for a blend that gives back the stored colour at every pixel: each word becomes the
// stored one as the write leaves it, cut to six bits a component after the dither's bias (or, in the
// format without alpha, with alpha 255), eight pixels at a time.
KORVO_AVX2 void RewriteFlatRows(const Tri& T, const PixelState& S, int32_t py, int32_t y1, int32_t xa,
                                int32_t xb) {
    uint32_t* const color = EfbColor();
    const __m256i step = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i top6 = _mm256_set1_epi32(int32_t(0xFCFCFCFCu)), low2 = _mm256_set1_epi32(0x03030303);
    const __m256i opaque = _mm256_set1_epi32(int32_t(0xFF000000u));
    for (const int32_t first = py; py <= y1; ++py) {
        if (py != first && !RowSpan(T, int64_t(py) * 16 + 8, xa, xb)) continue;
        const uint32_t fy = uint32_t(py - S.offY);
        const uint32_t base = fy * kEfbWidth - uint32_t(S.offX);
        // The bias on red, green and blue (DitherBias) from an even place of the row and from an odd one.
        const uint32_t b0 = S.dither ? (fy & 1) * 3 : 0, b1 = S.dither ? b0 ^ 2 : 0;
        const int32_t w0 = int32_t(b0 * 0x010101u), w1 = int32_t(b1 * 0x010101u);
        const __m256i even = _mm256_setr_epi32(w0, w1, w0, w1, w0, w1, w0, w1);
        const __m256i odd = _mm256_shuffle_epi32(even, 0xB1);
        for (int32_t x = xa; x <= xb; x += 8) {
            const uint32_t i = base + uint32_t(x);
            const int32_t left = xb - x + 1;
            const __m256i live = _mm256_cmpgt_epi32(_mm256_set1_epi32(left < 8 ? left : 8), step);
            __m256i w = _mm256_maskload_epi32(reinterpret_cast<const int*>(color + i), live);
            if (S.pixFmt == 0) {
                w = _mm256_or_si256(w, opaque);
            } else {
                w = _mm256_adds_epu8(w, (uint32_t(x - S.offX) & 1) ? odd : even);
                w = _mm256_or_si256(_mm256_and_si256(w, top6),
                                    _mm256_and_si256(_mm256_srli_epi32(w, 6), low2));
            }
            _mm256_maskstore_epi32(reinterpret_cast<int*>(color + i), live, w);
        }
    }
}

// FillFlatRows for a blend: every pixel has the combiner output `sp` holds in its first lane, and the
// vector tail blends the rows' runs of pixels with what is stored, as it does after the span pipeline.
KORVO_AVX2 void BlendFlatRows(const Tri& T, const PixelState& S, SpanScratch& sp, int32_t py, int32_t y1,
                              int32_t xa, int32_t xb) {
    if (!(S.colorUpdate || S.alphaUpdate)) return;
    // Alpha 0 blended by source alpha onto one or inverse source alpha: the sum is 255 times the stored
    // component, which the division by 255 gives back, alpha included (unless a constant alpha is
    // written instead), as an invisible tint drawn over the whole screen makes.
    if (S.blendKind == 2 && S.srcFactor == 4 && (S.dstFactor == 1 || S.dstFactor == 5) &&
        tevdetail::Clamp(sp.v[0][3][0], 0, 255) == 0 && !(S.dstAlpha && S.alphaUpdate)) {
        RewriteFlatRows(T, S, py, y1, xa, xb);
        return;
    }
    for (unsigned c = 0; c < 4; ++c) std::fill(sp.v[0][c] + 1, sp.v[0][c] + kSpan, sp.v[0][c][0]);
    uint32_t* const color = EfbColor();
    const __m256i step = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    for (const int32_t first = py; py <= y1; ++py) {
        if (py != first && !RowSpan(T, int64_t(py) * 16 + 8, xa, xb)) continue;
        const uint32_t base = uint32_t(py - S.offY) * kEfbWidth - uint32_t(S.offX);
        for (int32_t x = xa; x <= xb;) {
            const uint32_t n = uint32_t(std::min<int32_t>(xb - x + 1, int32_t(kSpan)));
            const __m256i at = _mm256_add_epi32(_mm256_set1_epi32(int32_t(base + uint32_t(x))), step);
            for (uint32_t j = 0; j < n; j += 8)
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(sp.idx + j),
                                    _mm256_add_epi32(at, _mm256_set1_epi32(int32_t(j))));
            TailVector8(S, sp, n, color);
            x += int32_t(n);
        }
    }
}

// One row's pixels [xa, xb] of FillFlatRows sixteen at a time (hosts with AVX-512): i0 the frame-buffer
// index of the row's pixel 0, even and odd the row's words for pixels at even and odd places.
#if defined(__GNUC__) && !defined(__clang__)  // (the same false warning as above, from the intrinsics)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
KORVO_AVX512 void FillFlatRow16(const PixelState& S, uint32_t* color, uint32_t* depth, uint32_t i0, int32_t xa,
                                int32_t xb, uint32_t even, uint32_t odd, uint32_t qz, uint32_t keep) {
    const __m512i evenW = _mm512_mask_blend_epi32(0xAAAA, _mm512_set1_epi32(int32_t(even)), _mm512_set1_epi32(int32_t(odd)));
    const __m512i oddW = _mm512_mask_blend_epi32(0xAAAA, _mm512_set1_epi32(int32_t(odd)), _mm512_set1_epi32(int32_t(even)));
    const __m512i qz16 = _mm512_set1_epi32(int32_t(qz)), keep16 = _mm512_set1_epi32(int32_t(keep));
    for (int32_t x = xa; x <= xb; x += 16) {
        const uint32_t i = i0 + uint32_t(x);
        const int32_t left = xb - x + 1;
        __mmask16 live = left < 16 ? __mmask16((1u << left) - 1) : __mmask16(0xFFFF);
        if (S.zEnable) {
            live &= __mmask16(DepthCompare16(S.zFunc, qz16, _mm512_maskz_loadu_epi32(live, depth + i)));
            if (S.zUpdate) _mm512_mask_storeu_epi32(depth + i, live, qz16);
        }
        __m512i w = ((uint32_t(x - S.offX) & 1) ? oddW : evenW);
        if (keep) {
            // The stored alpha, cut to six bits and widened again as the tail writes it back.
            const __m512i a6 = _mm512_srli_epi32(_mm512_maskz_loadu_epi32(live, color + i), 26);
            const __m512i a = _mm512_slli_epi32(_mm512_or_si512(_mm512_slli_epi32(a6, 2), _mm512_srli_epi32(a6, 4)), 24);
            w = _mm512_ternarylogic_epi32(keep16, a, w, 0xCA);
        }
        _mm512_mask_storeu_epi32(color + i, live, w);
    }
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// Rows [y0, y1] of a triangle that FillsFlat accepts, eight pixels at a time without the span pipeline:
// the combiner's output and the depth are worked out once (by the span pipeline's own steps, at the
// first covered pixel), then each pixel gets the word the vector tail would write there, which depends
// only on where the pixel is for dithering (a 2 x 2 pattern) and on the stored alpha where alpha is not
// written; with a depth test, the one depth against each stored depth.
KORVO_AVX2 void FillFlatRows(const Tri& T, const PixelState& S, SpanScratch& sp, int32_t y0, int32_t y1) {
    MarkDepthTiles(S, T.px0, T.px1, y0, y1);
    int32_t py = y0, xa = 0, xb = -1;
    while (py <= y1 && !RowSpan(T, int64_t(py) * 16 + 8, xa, xb)) ++py;
    if (py > y1) return;
    const float fx = float(xa) + 0.5f, fy = float(py) + 0.5f;
    for (uint32_t i = 0; i < 16; ++i) sp.fx[i] = fx, sp.fy[i] = fy, sp.idx[i] = 0;
    uint32_t qz = 0;
    if (S.zEnable) {
        DepthValues4(T, 4, sp);
        qz = sp.z[0];
    }
    CombineSpan(T, S, sp, 16);
    if (S.blendKind != 0) {
        BlendFlatRows(T, S, sp, py, y1, xa, xb);
        return;
    }
    uint32_t o[4];
    for (unsigned c = 0; c < 4; ++c) o[c] = uint32_t(tevdetail::Clamp(sp.v[0][c][0], 0, 255));
    // The word of each place in the dither pattern ([y & 1][x & 1] of the frame buffer), and the bits
    // of the stored word kept (alpha where it is not written).
    uint32_t word[2][2];
    uint32_t keep = 0;
    const bool rgba6 = S.pixFmt == 1;
    auto e6 = [](uint32_t v) { return ((v >> 2) << 2) | ((v >> 2) >> 4); };
    for (uint32_t yo = 0; yo < 2; ++yo)
        for (uint32_t xo = 0; xo < 2; ++xo) {
            if (!rgba6) {
                word[yo][xo] = 0xFF000000u | o[0] << 16 | o[1] << 8 | o[2];
                continue;
            }
            uint32_t c[3] = {o[0], o[1], o[2]};
            if (S.dither) {
                const uint32_t bias = (xo << 1) ^ (yo * 3);
                for (uint32_t& v : c) v = std::min<uint32_t>(v + bias, 255);
            }
            const uint32_t a = S.dstAlpha ? S.dstAlphaValue : o[3];
            word[yo][xo] = e6(a) << 24 | e6(c[0]) << 16 | e6(c[1]) << 8 | e6(c[2]);
        }
    if (rgba6 && !S.alphaUpdate) keep = 0xFF000000u;
    uint32_t* const color = EfbColor();
    uint32_t* const depth = EfbDepth();
    const __m256i step = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i qz8 = _mm256_set1_epi32(int32_t(qz)), keep8 = _mm256_set1_epi32(int32_t(keep));
    // A depth that every stored depth lets through (as a fill at the far depth tested by "greater or
    // equal" makes; stored depths have 24 bits) is written without reading the buffer.
    const bool zTest =
        S.zEnable && !(S.zFunc == 7 || (S.zFunc == 6 && qz == 0xFFFFFFu) || (S.zFunc == 3 && qz == 0));
    for (; py <= y1; ++py) {
        if (py != y0 && !RowSpan(T, int64_t(py) * 16 + 8, xa, xb)) continue;
        const uint32_t fy2 = uint32_t(py - S.offY) & 1;
        // The row's words from an even place and from an odd one.
        const __m256i even = _mm256_setr_epi32(
            int32_t(word[fy2][0]), int32_t(word[fy2][1]), int32_t(word[fy2][0]), int32_t(word[fy2][1]),
            int32_t(word[fy2][0]), int32_t(word[fy2][1]), int32_t(word[fy2][0]), int32_t(word[fy2][1]));
        const __m256i odd = _mm256_shuffle_epi32(even, 0xB1);
        const uint32_t base = uint32_t(py - S.offY) * kEfbWidth - uint32_t(S.offX);
        if (gAvx512) {
            FillFlatRow16(S, color, depth, base, xa, xb, word[fy2][0], word[fy2][1], qz, keep);
            continue;
        }
        for (int32_t x = xa; x <= xb; x += 8) {
            const uint32_t i = base + uint32_t(x);
            const int32_t left = xb - x + 1;
            __m256i live = _mm256_cmpgt_epi32(_mm256_set1_epi32(left < 8 ? left : 8), step);
            if (zTest) {
                const __m256i d = _mm256_maskload_epi32(reinterpret_cast<const int*>(depth + i), live);
                live = _mm256_and_si256(live, DepthCompare8Any(S.zFunc, qz8, d));
            }
            if (S.zEnable && S.zUpdate) _mm256_maskstore_epi32(reinterpret_cast<int*>(depth + i), live, qz8);
            __m256i w = ((uint32_t(x - S.offX) & 1) ? odd : even);
            if (keep) {
                // The stored alpha, cut to six bits and widened again as the tail writes it back.
                const __m256i old = _mm256_maskload_epi32(reinterpret_cast<const int*>(color + i), live);
                const __m256i a6 = _mm256_srli_epi32(old, 26);
                const __m256i a = _mm256_slli_epi32(
                    _mm256_or_si256(_mm256_slli_epi32(a6, 2), _mm256_srli_epi32(a6, 4)), 24);
                w = _mm256_or_si256(_mm256_andnot_si256(keep8, w), _mm256_and_si256(keep8, a));
            }
            _mm256_maskstore_epi32(reinterpret_cast<int*>(color + i), live, w);
        }
    }
}

void RasterRowsSpan(const Tri& T, const PixelState& S, SpanScratch& sp, int32_t y0, int32_t y1) {
    PrepareSpan(S, sp);
    if (FillsFlat(T, S, sp)) {
        FillFlatRows(T, S, sp, y0, y1);
        return;
    }
    // A triangle whose every pixel would be written back unchanged (an invisible full-screen tint, say)
    // is only looked at: each span is shaded only where some stored word is not already at the format's
    // precision.
    const bool keeps = sp.keepsWhereAlphaZero && TevAlphaZero(T, S);
    auto shade = [&](uint32_t n) {
        if (!(keeps && UnchangedWhereAlphaZero(S, sp, n))) ShadeSpan(T, S, sp, n);
    };
    // Reading a tile's bound costs about as much as shading a few pixels, and where the stored depths
    // are mostly farther than what is drawn (a scene drawn from back to front, or ground whose hidden
    // parts lie between the nearer ones) the tiles skip next to nothing. Each triangle looked at adds
    // the pixels it skips to a credit and takes kTileReadCost for each bound read; with no credit left
    // only one triangle in eight is looked at, until looking pays again. What is skipped or not never
    // changes a pixel.
    const bool tiles = TilesMaySkip(T, S) && (sp.tileCredit > 0 || (++sp.tileProbe & 7) == 0);
    if (!tiles) MarkDepthTiles(S, T.px0, T.px1, y0, y1);
    int32_t tileReads = 0, tileSkipped = 0;
    uint8_t skip[kTileCols];
    int32_t tileRow = -1;
    bool anySkip = false;
    uint32_t m = 0;
    const uint32_t* const efbDepth = EfbDepth();
    const uint32_t* const efbColor = EfbColor();
    // Adds pixels [x, xb] of a row to the span, shading it whenever it fills.
    // A pixel's centre x is float(x) + 0.5, as in RasterRows.
    auto gather = [&](int32_t x, int32_t xb, uint32_t base, float fy) {
        const __m128i step = _mm_setr_epi32(0, 1, 2, 3), base4 = _mm_set1_epi32(int32_t(base));
        const __m128 fy4 = _mm_set1_ps(fy), half = _mm_set1_ps(0.5f);
        while (x <= xb) {
            const uint32_t cnt = uint32_t(std::min<int32_t>(xb - x + 1, int32_t(kSpan - m)));
            uint32_t j = gAvx512 ? GatherRun16(sp, m, x, cnt, base, fy) : gAvx2 ? GatherRun8(sp, m, x, cnt, base, fy) : 0;
            for (; j + 4 <= cnt; j += 4) {
                const __m128i xs = _mm_add_epi32(_mm_set1_epi32(x + int32_t(j)), step);
                _mm_storeu_ps(sp.fx + m + j, _mm_add_ps(_mm_cvtepi32_ps(xs), half));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(sp.idx + m + j), _mm_add_epi32(xs, base4));
                _mm_storeu_ps(sp.fy + m + j, fy4);
            }
            for (; j < cnt; ++j) {
                sp.fx[m + j] = float(x + int32_t(j)) + 0.5f;
                sp.idx[m + j] = base + uint32_t(x) + j;
                sp.fy[m + j] = fy;
            }
            // The frame buffer's depth and colour words a little ahead of these pixels, read into the
            // cache while this span is shaded (they are too large for the nearer caches).
            for (uint32_t j = 0; j < cnt; j += 16) {
                const uint32_t at = base + uint32_t(x) + j + kPrefetchAhead;
                if (at < kEfbWidth * kEfbHeight) {
                    _mm_prefetch(reinterpret_cast<const char*>(efbDepth + at), _MM_HINT_T0);
                    _mm_prefetch(reinterpret_cast<const char*>(efbColor + at), _MM_HINT_T0);
                }
            }
            m += cnt, x += int32_t(cnt);
            if (m == kSpan) shade(m), m = 0;
        }
    };
    // A narrow box (the common small triangle) with no tiles to look at: its rows found and gathered
    // sixteen pixels at a time, without the row loop below.
    if (gAvx512 && !tiles && T.px1 - T.px0 < 16) {
        const SpanShadeFn fn = [](void* ctx, uint32_t n) { (*static_cast<decltype(shade)*>(ctx))(n); };
        m = GatherNarrow16(T, S, sp, y0, y1, 0, fn, &shade);
        if (m != ~0u) {
            if (m) shade(m);
            return;
        }
        m = 0;
    }
    // The rows' covered pixels all at once where the box is narrow (the common small triangle).
    int32_t narrowA[kEfbHeight], narrowB[kEfbHeight];
    const bool narrow = gAvx2 && T.px1 - T.px0 < 16 && y1 - y0 < int32_t(kEfbHeight) &&
                        NarrowRowSpans(T, y0, y1, narrowA, narrowB);
    for (int32_t py = y0; py <= y1; ++py) {
        int32_t xa = 0, xb = -1;
        if (narrow) {
            xa = narrowA[py - y0], xb = narrowB[py - y0];
            if (xa > xb) continue;
        } else if (!RowSpan(T, int64_t(py) * 16 + 8, xa, xb)) {
            continue;
        }
        const float fy = float(py) + 0.5f;
        const uint32_t base = uint32_t(py - S.offY) * kEfbWidth - uint32_t(S.offX);
        if (tiles) {
            const int32_t ty = (py - S.offY) / kTile;
            if (ty != tileRow) {
                tileRow = ty;
                const int32_t top = ty * kTile + S.offY;
                anySkip = SkipDepthTiles(T, S, ty, std::max(y0, top), std::min(y1, top + kTile - 1), skip,
                                         tileReads);
            }
            if (anySkip) {
                // Runs of pixels in tiles that are not skipped.
                for (int32_t x = xa; x <= xb;) {
                    const int32_t tx = (x - S.offX) / kTile;
                    const int32_t end = std::min(xb, (tx + 1) * kTile - 1 + S.offX);
                    if (skip[tx]) {
                        tileSkipped += end - x + 1;
                        x = end + 1;
                        continue;
                    }
                    int32_t e = end;
                    while (e < xb && !skip[(e + 1 - S.offX) / kTile]) e = std::min(xb, e + kTile);
                    gather(x, e, base, fy);
                    x = e + 1;
                }
                continue;
            }
        }
        gather(xa, xb, base, fy);
    }
    if (m) shade(m);
    if (tiles) {
        const int64_t credit = int64_t(sp.tileCredit) + tileSkipped - int64_t(tileReads) * kTileReadCost;
        sp.tileCredit = int32_t(std::clamp<int64_t>(credit, 0, kTileCreditMax));
    }
}

inline void DrawRows(const Tri& T, const PixelState& S, Scratch& sc, int32_t y0, int32_t y1) {
    if (gReferencePath) {
        RasterRows(T, S, sc, y0, y1);
        MarkDepthTiles(S, T.px0, T.px1, y0, y1);
    } else {
        RasterRowsSpan(T, S, sc.span, y0, y1);
    }
}

void MakePlane(Plane& p, const ScreenVertex* v[3], float a0, float a1, float a2, float invDet) {
    float x0 = v[0]->x, y0 = v[0]->y;
    float dx1 = v[1]->x - x0, dy1 = v[1]->y - y0, dx2 = v[2]->x - x0, dy2 = v[2]->y - y0;
    float da1 = a1 - a0, da2 = a2 - a0;
    p.ax = (da1 * dy2 - da2 * dy1) * invDet;
    p.ay = (da2 * dx1 - da1 * dx2) * invDet;
    p.a0 = a0 - p.ax * x0 - p.ay * y0;
}

// What every plane of a triangle shares, for making up to four planes at once: lane for lane the
// arithmetic of MakePlane, so the planes are the same to the bit.
struct PlaneBasis {
    __m128 x0, y0, dx1, dy1, dx2, dy2, invDet, iw0, iw1, iw2;
    PlaneBasis(const ScreenVertex* v[3], float inv) {
        const float fx0 = v[0]->x, fy0 = v[0]->y;
        x0 = _mm_set1_ps(fx0), y0 = _mm_set1_ps(fy0);
        dx1 = _mm_set1_ps(v[1]->x - fx0), dy1 = _mm_set1_ps(v[1]->y - fy0);
        dx2 = _mm_set1_ps(v[2]->x - fx0), dy2 = _mm_set1_ps(v[2]->y - fy0);
        invDet = _mm_set1_ps(inv);
        iw0 = _mm_set1_ps(v[0]->iw), iw1 = _mm_set1_ps(v[1]->iw), iw2 = _mm_set1_ps(v[2]->iw);
    }
    // Planes out[0, n) of the attribute values c0, c1, c2 at the three vertices (each lane one
    // attribute), before the division by w.
    void Make4(Plane* out, unsigned n, __m128 c0, __m128 c1, __m128 c2) const {
        const __m128 a0 = _mm_mul_ps(c0, iw0), a1 = _mm_mul_ps(c1, iw1), a2 = _mm_mul_ps(c2, iw2);
        const __m128 da1 = _mm_sub_ps(a1, a0), da2 = _mm_sub_ps(a2, a0);
        const __m128 ax = _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(da1, dy2), _mm_mul_ps(da2, dy1)), invDet);
        const __m128 ay = _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(da2, dx1), _mm_mul_ps(da1, dx2)), invDet);
        const __m128 b = _mm_sub_ps(_mm_sub_ps(a0, _mm_mul_ps(ax, x0)), _mm_mul_ps(ay, y0));
        alignas(16) float fb[4], fx[4], fy[4];
        _mm_store_ps(fb, b), _mm_store_ps(fx, ax), _mm_store_ps(fy, ay);
        for (unsigned i = 0; i < n; ++i) out[i] = {fb[i], fx[i], fy[i]};
    }
};

// Three floats into the low lanes (the fourth zero), reading nothing past them.
inline __m128 Load3(const float* p) { return _mm_setr_ps(p[0], p[1], p[2], 0.0f); }

inline int64_t Fix(float v) {
    // Screen positions in 1/16 pixel; values beyond the guard range are clamped (only far-off geometry
    // that clipping would have removed reaches them).
    float f = v * 16.0f;
    if (!(f == f)) f = 0.0f;
    f = f < -1.0e8f ? -1.0e8f : f > 1.0e8f ? 1.0e8f : f;
    // Rounded to nearest even, as nearbyint does in the default rounding mode.
    return _mm_cvtss_si64(_mm_set_ss(f));
}

// A value no pixel centre of T's box gets below from the span pipeline's rasterised component of plane
// p (ColorsN: the plane and the 1/w plane at the centre in floats, their quotient, plus a half, cut to
// an integer and clamped to [0, 255]); -1 when that gives nothing above 0. The planes are linear, so
// their extremes over the box are at its corners; each float evaluation of a0 + ax x + ay y is off by at
// most three roundings of 2^-24 of |a0| + |ax x| + |ay y|, taken here as 2^-20. With the component's
// plane at least lo > 0 and the 1/w plane in (0, hi], every later step of the pipeline (the division,
// the product, the half added, the clamps, the cut) keeps the order, so the same float steps on lo and
// hi give the bound.
int32_t RasLowerBound(const Tri& T, const Plane& p) {
    const double fx0 = double(T.px0) + 0.5, fx1 = double(T.px1) + 0.5;
    const double fy0 = double(T.py0) + 0.5, fy1 = double(T.py1) + 0.5;
    auto range = [&](const Plane& q, double& lo, double& hi) {
        if (!(std::isfinite(q.a0) && std::isfinite(q.ax) && std::isfinite(q.ay))) return false;
        const double x0 = double(q.ax) * fx0, x1 = double(q.ax) * fx1;
        const double y0 = double(q.ay) * fy0, y1 = double(q.ay) * fy1;
        const double err =
            (std::fabs(q.a0) + std::max(std::fabs(x0), std::fabs(x1)) + std::max(std::fabs(y0), std::fabs(y1))) * 0x1p-20;
        lo = q.a0 + std::min(x0, x1) + std::min(y0, y1) - err;
        hi = q.a0 + std::max(x0, x1) + std::max(y0, y1) + err;
        return true;
    };
    double cLo, cHi, wLo, wHi;
    if (!range(p, cLo, cHi) || !range(T.iw, wLo, wHi) || !(cLo > 0.0) || !(wLo > 0.0)) return -1;
    float c = float(cLo);  // rounded down
    if (double(c) > cLo) c = std::nextafter(c, 0.0f);
    float iw = float(wHi);  // rounded up
    if (double(iw) < wHi) iw = std::nextafter(iw, std::numeric_limits<float>::infinity());
    if (!(c > 0.0f) || !std::isfinite(iw)) return -1;
    const float cv = c * (1.0f / iw) + 0.5f;
    return cv >= 255.0f ? 255 : int32_t(cv);
}

// Whether a triangle of signed screen area AREA is culled by the geometry's cull mode (1: front faces,
// 2: back faces, 3: all). Clockwise on screen (positive area with y down) is the front face.
inline bool Culled(int64_t area, const GeomSetup& G) {
    const bool front = area > 0;
    return G.cull == 3 || (G.cull == 2 && !front) || (G.cull == 1 && front);
}

// Culling, bounding box and set-up; false when nothing is to be drawn.
bool SetupTriangle(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c, bool cullCheck,
                   const GeomSetup& G, const PixelState& P, Tri& T) {
    int64_t x0 = Fix(a.x), y0 = Fix(a.y), x1 = Fix(b.x), y1 = Fix(b.y), x2 = Fix(c.x), y2 = Fix(c.y);
    int64_t area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
    if (area == 0) return false;
    if (cullCheck && Culled(area, G)) return false;
    const ScreenVertex* v[3] = {&a, &b, &c};
    if (area < 0) {
        std::swap(v[1], v[2]);
        std::swap(x1, x2), std::swap(y1, y2);
        area = -area;
    }
    // Bounding box in pixels, limited by the scissor box and the buffer.
    int64_t minX = std::min({x0, x1, x2}), maxX = std::max({x0, x1, x2});
    int64_t minY = std::min({y0, y1, y2}), maxY = std::max({y0, y1, y2});
    int64_t px0 = std::max<int64_t>({(minX - 8 + 15) >> 4, G.scL + G.offX, G.offX});
    int64_t px1 = std::min<int64_t>({(maxX - 8) >> 4, G.scR + G.offX, G.offX + kEfbWidth - 1});
    int64_t py0 = std::max<int64_t>({(minY - 8 + 15) >> 4, G.scT + G.offY, G.offY});
    int64_t py1 = std::min<int64_t>({(maxY - 8) >> 4, G.scB + G.offY, G.offY + kEfbHeight - 1});
    if (px0 > px1 || py0 > py1) return false;
    T.px0 = int32_t(px0), T.px1 = int32_t(px1), T.py0 = int32_t(py0), T.py1 = int32_t(py1);

    float det = (v[1]->x - v[0]->x) * (v[2]->y - v[0]->y) - (v[2]->x - v[0]->x) * (v[1]->y - v[0]->y);
    if (det == 0.0f) return false;
    float invDet = 1.0f / det;
    MakePlane(T.z, v, v[0]->z, v[1]->z, v[2]->z, invDet);
    MakePlane(T.iw, v, v[0]->iw, v[1]->iw, v[2]->iw, invDet);
    // The colour and texture planes four at a time: each lane does what MakePlane does, in its order.
    const PlaneBasis B(v, invDet);
    for (unsigned i = 0; i < P.numUsedChans; ++i) {
        const unsigned ch = P.usedChan[i];
        B.Make4(T.col[ch], 4, _mm_loadu_ps(v[0]->attr->col[ch]), _mm_loadu_ps(v[1]->attr->col[ch]),
                _mm_loadu_ps(v[2]->attr->col[ch]));
    }
    for (unsigned i = 0; i < P.numUsedCoords; ++i) {
        const unsigned t = P.usedCoord[i];
        B.Make4(T.tex[t], 3, Load3(v[0]->attr->tex[t]), Load3(v[1]->attr->tex[t]), Load3(v[2]->attr->tex[t]));
    }
    T.flat = P.numTexStages == 0 && T.iw.ax == 0.0f && T.iw.ay == 0.0f;
    for (unsigned i = 0; i < P.numUsedChans; ++i)
        for (const Plane& c : T.col[P.usedChan[i]]) T.flat = T.flat && c.ax == 0.0f && c.ay == 0.0f;
    T.alphaPasses = P.alphaRasMin == 0 ||
                    (P.alphaRasMin > 0 && RasLowerBound(T, T.col[P.alphaRasChan][P.alphaRasComp]) >= P.alphaRasMin);

    // Edge i runs from vertex i to vertex i + 1; with the area positive, the inside is where
    // dx (y - yi) - dy (x - xi) > 0.
    int64_t xs[3] = {x0, x1, x2}, ys[3] = {y0, y1, y2};
    for (unsigned i = 0; i < 3; ++i) {
        unsigned j = (i + 1) % 3;
        int64_t dx = xs[j] - xs[i], dy = ys[j] - ys[i];
        T.e[i].a = -dy;
        T.e[i].b = dx;
        T.e[i].c = -(dx * ys[i] - dy * xs[i]);
        bool topLeft = (dy < 0) || (dy == 0 && dx > 0);
        T.e[i].bias = topLeft ? 0 : 1;
    }
    return true;
}

// Tri keeps its planes one after another: z, 1/w, the two colours' components, the eight texture
// coordinates' components; plane p >= 2 interpolates float p + 2 of an OutVertex.
constexpr unsigned kTriPlanes = 34;
static_assert(sizeof(Plane) == 3 * sizeof(float) && offsetof(Tri, iw) == offsetof(Tri, z) + sizeof(Plane) &&
              offsetof(Tri, col) == offsetof(Tri, z) + 2 * sizeof(Plane) &&
              offsetof(Tri, tex) == offsetof(Tri, col) + 8 * sizeof(Plane));
static_assert(offsetof(OutVertex, col) == 4 * sizeof(float) && offsetof(OutVertex, tex) == 12 * sizeof(float) &&
              sizeof(OutVertex) == 36 * sizeof(float));
static_assert(offsetof(Tri, px1) == offsetof(Tri, px0) + 4 && offsetof(Tri, py0) == offsetof(Tri, px0) + 8 &&
              offsetof(Tri, py1) == offsetof(Tri, px0) + 12 && sizeof(Edge) == 32);

// Where the 48 floats a0, ax, ay of sixteen planes go from three registers of sixteen a0s, axes and ays:
// output register o, lane i takes float 16 o + i of the planes in turn; `first` picks it from the a0s
// (0 to 15) or the axes (16 up), `third` from the ays, for the lanes in `thirdLanes`.
struct PlaneInterleave {
    int32_t first[3][16], third[3][16];
    uint16_t thirdLanes[3];
};
constexpr PlaneInterleave kPlaneInterleave = [] {
    PlaneInterleave t{};
    for (unsigned o = 0; o < 3; ++o)
        for (unsigned i = 0; i < 16; ++i) {
            const unsigned f = 16 * o + i, p = f / 3, r = f % 3;
            t.first[o][i] = int32_t(r == 1 ? 16 + p : p);
            t.third[o][i] = int32_t(p);
            if (r == 2) t.thirdLanes[o] = uint16_t(t.thirdLanes[o] | 1u << i);
        }
    return t;
}();

// A triangle's vertices for the set-up: screen x, y, z and 1/w, a vertex a lane (the fourth lane a copy
// of the third), in the order they are set up in, and their transformed vertices.
struct SetupLanes {
    __m128 x, y, z, iw;
    const OutVertex* attr[3];
};

// What every plane of a triangle shares: the first vertex and the other two relative to it, and 1 / det;
// and each vertex's z and 1/w.
struct BasisValues {
    float x0, y0, dx1, dy1, dx2, dy2, invDet;
    float z[3], iw[3];
};

// The same, each value in every lane.
struct PlaneBasis16 {
    __m512 x0, y0, dx1, dy1, dx2, dy2, invDet;
    float z[3], iw[3];
};

// Planes p0 to p0 + 15 (those below kTriPlanes) of the triangle, a plane a lane, written into T; their
// ax and ay stay in the registers given. Lane for lane the arithmetic of MakePlane (z and 1/w) and of
// PlaneBasis::Make4 (the others, divided by w first), so the planes are the same to the bit.
KORVO_AVX512 inline void MakePlanes16(const PlaneBasis16& B, const OutVertex* const attr[3], unsigned p0, Tri& T,
                                      __m512& ax, __m512& ay) {
    const unsigned cnt = std::min(16u, kTriPlanes - p0);
    const __mmask16 lanes = __mmask16((1u << cnt) - 1);
    __m512 a[3];
    for (unsigned k = 0; k < 3; ++k) {
        const float* src = reinterpret_cast<const float*>(attr[k]) + p0 + 2;
        const __m512 iw = _mm512_set1_ps(B.iw[k]);
        if (p0 == 0) {
            const __m512 zw = _mm512_castps128_ps512(_mm_setr_ps(B.z[k], B.iw[k], 0.0f, 0.0f));
            const __m512 c = _mm512_mask_loadu_ps(zw, __mmask16(lanes & ~3u), src);
            a[k] = _mm512_mask_mul_ps(c, __mmask16(~3u), c, iw);
        } else {
            a[k] = _mm512_mul_ps(_mm512_maskz_loadu_ps(lanes, src), iw);
        }
    }
    const __m512 da1 = _mm512_sub_ps(a[1], a[0]), da2 = _mm512_sub_ps(a[2], a[0]);
    ax = _mm512_mul_ps(_mm512_sub_ps(_mm512_mul_ps(da1, B.dy2), _mm512_mul_ps(da2, B.dy1)), B.invDet);
    ay = _mm512_mul_ps(_mm512_sub_ps(_mm512_mul_ps(da2, B.dx1), _mm512_mul_ps(da1, B.dx2)), B.invDet);
    const __m512 b = _mm512_sub_ps(_mm512_sub_ps(a[0], _mm512_mul_ps(ax, B.x0)), _mm512_mul_ps(ay, B.y0));
    float* out = &T.z.a0 + 3 * p0;
    for (unsigned o = 0; o < 3 && 16 * o < 3 * cnt; ++o) {
        const __m512i first = _mm512_loadu_si512(kPlaneInterleave.first[o]);
        const __m512i third = _mm512_loadu_si512(kPlaneInterleave.third[o]);
        const __m512 r = _mm512_mask_permutexvar_ps(_mm512_permutex2var_ps(b, first, ax),
                                                    kPlaneInterleave.thirdLanes[o], third, ay);
        const unsigned floats = std::min(16u, 3 * cnt - 16 * o);
        _mm512_mask_storeu_ps(out + 16 * o, __mmask16((1u << floats) - 1), r);
    }
}

// Lane i of p's three 64-bit values: the one after it (cyclically) less it.
KORVO_AVX2 inline __attribute__((always_inline)) __m256i EdgeDeltas(__m256i p) {
    return _mm256_sub_epi64(_mm256_permute4x64_epi64(p, _MM_SHUFFLE(3, 0, 2, 1)), p);
}

// Lane K of v.
template <int K>
inline float Lane(__m128 v) {
    return _mm_cvtss_f32(_mm_castsi128_ps(_mm_srli_si128(_mm_castps_si128(v), 4 * K)));
}

// The part of SetupTriangle before the planes, on hosts with AVX2: the six coordinates made fixed point
// at once, the area and the box in 32-bit lanes. Puts V's vertices in set-up order (the area positive)
// and their fixed-point x and y in 64-bit lanes of xs and ys; false when nothing is to be drawn.
KORVO_AVX2 inline __attribute__((always_inline)) bool SetupBox8(SetupLanes& V, bool cullCheck, const GeomSetup& G,
                                                                Tri& T, __m256i& xs, __m256i& ys) {
    // x0 x1 x2 x2 | y0 y1 y2 y2 in 1/16 pixel as Fix makes them (within its clamp they fit 32 bits).
    __m256 f = _mm256_mul_ps(_mm256_set_m128(V.y, V.x), _mm256_set1_ps(16.0f));
    f = _mm256_and_ps(f, _mm256_cmp_ps(f, f, _CMP_ORD_Q));
    f = _mm256_max_ps(_mm256_min_ps(f, _mm256_set1_ps(1.0e8f)), _mm256_set1_ps(-1.0e8f));
    const __m256i xy = _mm256_cvtps_epi32(f);
    // dx0 dx1 dx2 0 | dy0 dy1 dy2 0: edge i runs from vertex i to vertex i + 1 (every difference fits 32
    // bits). The area, (x1 - x0)(y2 - y0) - (x2 - x0)(y1 - y0), is dx2 dy0 - dx0 dy2.
    const __m256i d = _mm256_sub_epi32(_mm256_shuffle_epi32(xy, _MM_SHUFFLE(3, 0, 2, 1)), xy);
    const __m256i dx20 = _mm256_permutevar8x32_epi32(d, _mm256_setr_epi32(2, 0, 0, 0, 0, 0, 0, 0));
    const __m256i dy02 = _mm256_permutevar8x32_epi32(d, _mm256_setr_epi32(4, 0, 6, 0, 0, 0, 0, 0));
    const __m128i cross = _mm_mul_epi32(_mm256_castsi256_si128(dx20), _mm256_castsi256_si128(dy02));
    const int64_t area = _mm_cvtsi128_si64(_mm_sub_epi64(cross, _mm_unpackhi_epi64(cross, cross)));
    if (area == 0) return false;
    if (cullCheck && Culled(area, G)) return false;
    // Bounding box in pixels, limited by the scissor box and the buffer: px0 and py0 in every lane of
    // each half of `first`, px1 and py1 of `last`.
    const __m256i xy2 = _mm256_shuffle_epi32(xy, _MM_SHUFFLE(1, 0, 3, 2));
    __m256i first = _mm256_min_epi32(xy, xy2), last = _mm256_max_epi32(xy, xy2);
    first = _mm256_min_epi32(first, _mm256_shuffle_epi32(first, _MM_SHUFFLE(2, 3, 0, 1)));
    last = _mm256_max_epi32(last, _mm256_shuffle_epi32(last, _MM_SHUFFLE(2, 3, 0, 1)));
    first = _mm256_max_epi32(_mm256_srai_epi32(_mm256_add_epi32(first, _mm256_set1_epi32(7)), 4),
                             _mm256_loadu_si256(reinterpret_cast<const __m256i*>(G.boxFirst)));
    last = _mm256_min_epi32(_mm256_srai_epi32(_mm256_sub_epi32(last, _mm256_set1_epi32(8)), 4),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(G.boxLast)));
    if (_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(first, last)))) return false;
    const __m256i box = _mm256_unpacklo_epi32(first, last);  // px0 px1 .. | py0 py1 ..
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&T.px0),
                     _mm_unpacklo_epi64(_mm256_castsi256_si128(box), _mm256_extracti128_si256(box, 1)));

    xs = _mm256_cvtepi32_epi64(_mm256_castsi256_si128(xy));
    ys = _mm256_cvtepi32_epi64(_mm256_extracti128_si256(xy, 1));
    if (area < 0) {
        std::swap(V.attr[1], V.attr[2]);
        V.x = _mm_shuffle_ps(V.x, V.x, _MM_SHUFFLE(3, 1, 2, 0)), V.y = _mm_shuffle_ps(V.y, V.y, _MM_SHUFFLE(3, 1, 2, 0));
        V.z = _mm_shuffle_ps(V.z, V.z, _MM_SHUFFLE(3, 1, 2, 0));
        V.iw = _mm_shuffle_ps(V.iw, V.iw, _MM_SHUFFLE(3, 1, 2, 0));
        xs = _mm256_permute4x64_epi64(xs, _MM_SHUFFLE(3, 1, 2, 0));
        ys = _mm256_permute4x64_epi64(ys, _MM_SHUFFLE(3, 1, 2, 0));
    }
    return true;
}

// The edges of the triangle of fixed-point vertices xs, ys (in set-up order) into T.
KORVO_AVX2 inline __attribute__((always_inline)) void StoreEdges8(__m256i xs, __m256i ys, Tri& T) {
    const __m256i dx = EdgeDeltas(xs), dy = EdgeDeltas(ys);
    // Edges: a = -dy, b = dx, c = dy xi - dx yi, and the bias 0 on top and left edges (dy < 0, or dy = 0
    // with dx > 0), 1 elsewhere; then one edge a register.
    const __m256i zero = _mm256_setzero_si256();
    const __m256i ea = _mm256_sub_epi64(zero, dy);
    const __m256i ec = _mm256_sub_epi64(_mm256_mul_epi32(dy, xs), _mm256_mul_epi32(dx, ys));
    const __m256i topLeft = _mm256_or_si256(
        _mm256_cmpgt_epi64(zero, dy), _mm256_and_si256(_mm256_cmpeq_epi64(dy, zero), _mm256_cmpgt_epi64(dx, zero)));
    const __m256i bias = _mm256_andnot_si256(topLeft, _mm256_set1_epi64x(1));
    const __m256i ab02 = _mm256_unpacklo_epi64(ea, dx), ab13 = _mm256_unpackhi_epi64(ea, dx);
    const __m256i cs02 = _mm256_unpacklo_epi64(ec, bias), cs13 = _mm256_unpackhi_epi64(ec, bias);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(&T.e[0]), _mm256_permute2x128_si256(ab02, cs02, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(&T.e[1]), _mm256_permute2x128_si256(ab13, cs13, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(&T.e[2]), _mm256_permute2x128_si256(ab02, cs02, 0x31));
}

// What every plane of a triangle shares: the first vertex and the other two relative to it, and 1 / det
// (det as SetupTriangle finds it); and each vertex's z and 1/w. False when det is 0.
KORVO_AVX2 inline __attribute__((always_inline)) bool SetupBasis(const SetupLanes& V, BasisValues& B) {
    B.x0 = _mm_cvtss_f32(V.x), B.y0 = _mm_cvtss_f32(V.y);
    const __m128 dxf = _mm_sub_ps(V.x, _mm_set1_ps(B.x0)), dyf = _mm_sub_ps(V.y, _mm_set1_ps(B.y0));
    B.dx1 = Lane<1>(dxf), B.dy1 = Lane<1>(dyf), B.dx2 = Lane<2>(dxf), B.dy2 = Lane<2>(dyf);
    const float det = B.dx1 * B.dy2 - B.dx2 * B.dy1;
    if (det == 0.0f) return false;
    B.invDet = 1.0f / det;
    B.z[0] = _mm_cvtss_f32(V.z), B.z[1] = Lane<1>(V.z), B.z[2] = Lane<2>(V.z);
    B.iw[0] = _mm_cvtss_f32(V.iw), B.iw[1] = Lane<1>(V.iw), B.iw[2] = Lane<2>(V.iw);
    return true;
}

// Whether T is flat (see Tri) and whether every pixel passes the alpha compare, from its planes.
inline void SetupFlags(const PixelState& P, Tri& T) {
    T.flat = P.numTexStages == 0 && T.iw.ax == 0.0f && T.iw.ay == 0.0f;
    for (unsigned i = 0; i < P.numUsedChans && T.flat; ++i)
        for (const Plane& c : T.col[P.usedChan[i]]) T.flat = T.flat && c.ax == 0.0f && c.ay == 0.0f;
    T.alphaPasses = P.alphaRasMin == 0 ||
                    (P.alphaRasMin > 0 && RasLowerBound(T, T.col[P.alphaRasChan][P.alphaRasComp]) >= P.alphaRasMin);
}

// SetupTriangle on hosts with AVX-512, giving the same triangle: SetupBox8, the planes sixteen at a time
// (only up to the last the state uses), the edges.
KORVO_AVX512 inline __attribute__((always_inline)) bool SetupLanes16(SetupLanes V, bool cullCheck,
                                                                     const GeomSetup& G, const PixelState& P, Tri& T) {
    __m256i xs, ys;
    if (!SetupBox8(V, cullCheck, G, T, xs, ys)) return false;
    const float x0 = _mm_cvtss_f32(V.x), y0 = _mm_cvtss_f32(V.y);
    const __m128 dxf = _mm_sub_ps(V.x, _mm_set1_ps(x0)), dyf = _mm_sub_ps(V.y, _mm_set1_ps(y0));
    const float dx1 = Lane<1>(dxf), dy1 = Lane<1>(dyf), dx2 = Lane<2>(dxf), dy2 = Lane<2>(dyf);
    const float det = dx1 * dy2 - dx2 * dy1;
    if (det == 0.0f) return false;
    const PlaneBasis16 B{_mm512_set1_ps(x0),
                         _mm512_set1_ps(y0),
                         _mm512_set1_ps(dx1),
                         _mm512_set1_ps(dy1),
                         _mm512_set1_ps(dx2),
                         _mm512_set1_ps(dy2),
                         _mm512_set1_ps(1.0f / det),
                         {_mm_cvtss_f32(V.z), Lane<1>(V.z), Lane<2>(V.z)},
                         {_mm_cvtss_f32(V.iw), Lane<1>(V.iw), Lane<2>(V.iw)}};
    __m512 ax, ay;
    MakePlanes16(B, V.attr, 0, T, ax, ay);
    for (unsigned p0 = 16; p0 < P.numPlanes; p0 += 16) {
        __m512 ax2, ay2;
        MakePlanes16(B, V.attr, p0, T, ax2, ay2);
    }
    T.flat = false;
    if (P.numTexStages == 0) {
        // 1/w and every used colour level.
        const __mmask16 need = __mmask16(2u | (P.useChan[0] ? 0x3Cu : 0u) | (P.useChan[1] ? 0x3C0u : 0u));
        const __m512 zero = _mm512_setzero_ps();
        const __mmask16 level = _mm512_cmp_ps_mask(ax, zero, _CMP_EQ_OQ) & _mm512_cmp_ps_mask(ay, zero, _CMP_EQ_OQ);
        T.flat = (level & need) == need;
    }
    T.alphaPasses = P.alphaRasMin == 0 ||
                    (P.alphaRasMin > 0 && RasLowerBound(T, T.col[P.alphaRasChan][P.alphaRasComp]) >= P.alphaRasMin);
    StoreEdges8(xs, ys, T);
    return true;
}

// MakePlanes16 eight planes at a time, on hosts with AVX2.
KORVO_AVX2 inline void MakePlanes8(const BasisValues& B, const OutVertex* const attr[3], unsigned p0, unsigned n,
                                   Tri& T) {
    const unsigned cnt = std::min(8u, n - p0);
    const __m256i step = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(int32_t(cnt)), step);
    __m256 a[3];
    for (unsigned k = 0; k < 3; ++k) {
        const float* src = reinterpret_cast<const float*>(attr[k]) + p0 + 2;
        // (Lanes past n take what follows, where that is still within the vertex.)
        const __m256 c = p0 + 2 + 8 <= sizeof(OutVertex) / sizeof(float) ? _mm256_loadu_ps(src)
                                                                           : _mm256_maskload_ps(src, lanes);
        a[k] = _mm256_mul_ps(c, _mm256_set1_ps(B.iw[k]));
        // z and 1/w in lanes 0 and 1, not divided by w.
        if (p0 == 0) a[k] = _mm256_blend_ps(a[k], _mm256_setr_ps(B.z[k], B.iw[k], 0, 0, 0, 0, 0, 0), 0x3);
    }
    const __m256 dx1 = _mm256_set1_ps(B.dx1), dy1 = _mm256_set1_ps(B.dy1), dx2 = _mm256_set1_ps(B.dx2);
    const __m256 dy2 = _mm256_set1_ps(B.dy2), invDet = _mm256_set1_ps(B.invDet);
    const __m256 da1 = _mm256_sub_ps(a[1], a[0]), da2 = _mm256_sub_ps(a[2], a[0]);
    const __m256 ax = _mm256_mul_ps(_mm256_sub_ps(_mm256_mul_ps(da1, dy2), _mm256_mul_ps(da2, dy1)), invDet);
    const __m256 ay = _mm256_mul_ps(_mm256_sub_ps(_mm256_mul_ps(da2, dx1), _mm256_mul_ps(da1, dx2)), invDet);
    const __m256 b = _mm256_sub_ps(_mm256_sub_ps(a[0], _mm256_mul_ps(ax, _mm256_set1_ps(B.x0))),
                                   _mm256_mul_ps(ay, _mm256_set1_ps(B.y0)));
    alignas(32) float fb[8], fx[8], fy[8];
    _mm256_store_ps(fb, b), _mm256_store_ps(fx, ax), _mm256_store_ps(fy, ay);
    Plane* out = &T.z + p0;
    for (unsigned i = 0; i < cnt; ++i) out[i] = {fb[i], fx[i], fy[i]};
}

// SetupTriangle on hosts with AVX2, giving the same triangle: SetupBox8, the planes eight at a time
// (only up to the last the state uses), the edges.
KORVO_AVX2 inline __attribute__((always_inline)) bool SetupLanes8(SetupLanes V, bool cullCheck, const GeomSetup& G,
                                                                  const PixelState& P, Tri& T) {
    BasisValues B;
    __m256i xs, ys;
    if (!SetupBox8(V, cullCheck, G, T, xs, ys) || !SetupBasis(V, B)) return false;
    for (unsigned p0 = 0; p0 < P.numPlanes; p0 += 8) MakePlanes8(B, V.attr, p0, P.numPlanes, T);
    SetupFlags(P, T);
    StoreEdges8(xs, ys, T);
    return true;
}

KORVO_AVX512 bool SetupTriangle16(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c, bool cullCheck,
                                  const GeomSetup& G, const PixelState& P, Tri& T) {
    const SetupLanes V{_mm_setr_ps(a.x, b.x, c.x, c.x), _mm_setr_ps(a.y, b.y, c.y, c.y),
                       _mm_setr_ps(a.z, b.z, c.z, c.z), _mm_setr_ps(a.iw, b.iw, c.iw, c.iw), {a.attr, b.attr, c.attr}};
    return SetupLanes16(V, cullCheck, G, P, T);
}

KORVO_AVX2 bool SetupTriangle8(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c, bool cullCheck,
                               const GeomSetup& G, const PixelState& P, Tri& T) {
    const SetupLanes V{_mm_setr_ps(a.x, b.x, c.x, c.x), _mm_setr_ps(a.y, b.y, c.y, c.y),
                       _mm_setr_ps(a.z, b.z, c.z, c.z), _mm_setr_ps(a.iw, b.iw, c.iw, c.iw), {a.attr, b.attr, c.attr}};
    return SetupLanes8(V, cullCheck, G, P, T);
}

// A vertex's screen position and 1/w, as ScreenPos gives them.
struct alignas(16) ScreenPos4 {
    float x, y, z, iw;
};

// A thread's working room for setting up primitives: their transformed vertices, and for the direct
// set-up their screen positions and which of them lie outside the clip volume.
struct GeomScratch {
    std::vector<OutVertex> verts;
    std::vector<ScreenPos4> screen;
    std::vector<uint8_t> outside;
};

// The screen positions of vertices o[0, n) and whether each lies outside the clip volume (as TriangleTo's
// test), four vertices at a time: lane for lane the arithmetic of ScreenPos.
void ScreenVertices(const GeomSetup& G, const OutVertex* o, uint32_t n, ScreenPos4* s,
                                   uint8_t* outside) {
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), margin = _mm_set1_ps(1e-6f);
    const __m128 sign = _mm_set1_ps(-0.0f), off = _mm_set1_ps(float(gxreg::kScreenOffset));
    const __m128 vsx = _mm_set1_ps(G.vsx), vsy = _mm_set1_ps(G.vsy), vsz = _mm_set1_ps(G.vsz);
    const __m128 vox = _mm_set1_ps(G.vox), voy = _mm_set1_ps(G.voy), voz = _mm_set1_ps(G.voz);
    for (uint32_t i = 0; i < n; i += 4) {
        const uint32_t cnt = std::min(4u, n - i);
        // x, y, z, w of four vertices (the last repeated past n), transposed to a vertex a lane.
        __m128 x = _mm_loadu_ps(o[i].clip), y = _mm_loadu_ps(o[i + std::min(1u, cnt - 1)].clip);
        __m128 z = _mm_loadu_ps(o[i + std::min(2u, cnt - 1)].clip), w = _mm_loadu_ps(o[i + cnt - 1].clip);
        _MM_TRANSPOSE4_PS(x, y, z, w);
        const __m128 out = _mm_or_ps(_mm_or_ps(_mm_cmplt_ps(_mm_add_ps(z, w), zero),
                                               _mm_cmplt_ps(_mm_xor_ps(z, sign), zero)),
                                     _mm_cmplt_ps(_mm_sub_ps(w, margin), zero));
        const uint32_t bits = uint32_t(_mm_movemask_ps(out));
        const __m128 iw = _mm_and_ps(_mm_div_ps(one, w), _mm_cmpneq_ps(w, zero));
        __m128 sx = _mm_sub_ps(_mm_add_ps(vox, _mm_mul_ps(_mm_mul_ps(vsx, x), iw)), off);
        __m128 sy = _mm_sub_ps(_mm_add_ps(voy, _mm_mul_ps(_mm_mul_ps(vsy, y), iw)), off);
        __m128 sz = _mm_add_ps(voz, _mm_mul_ps(_mm_mul_ps(vsz, z), iw));
        __m128 sw = iw;
        _MM_TRANSPOSE4_PS(sx, sy, sz, sw);
        const __m128 v[4] = {sx, sy, sz, sw};
        for (uint32_t k = 0; k < cnt; ++k) {
            _mm_store_ps(&s[i + k].x, v[k]);
            outside[i + k] = uint8_t((bits >> k) & 1);
        }
    }
}

// The triangle of vertices o[i], o[j], o[k] from their screen positions s, transposed to a vertex a lane
// (the fourth a copy of the third).
inline SetupLanes ScreenLanes(const ScreenPos4* s, const OutVertex* o, uint32_t i, uint32_t j, uint32_t k) {
    const __m128 a = _mm_load_ps(&s[i].x), b = _mm_load_ps(&s[j].x), c = _mm_load_ps(&s[k].x);
    const __m128 lo = _mm_unpacklo_ps(a, b), hi = _mm_unpackhi_ps(a, b);  // xa xb ya yb, za zb wa wb
    const __m128 clo = _mm_unpacklo_ps(c, c), chi = _mm_unpackhi_ps(c, c);
    return {_mm_movelh_ps(lo, clo), _mm_movehl_ps(clo, lo), _mm_movelh_ps(hi, chi), _mm_movehl_ps(chi, hi),
            {&o[i], &o[j], &o[k]}};
}

KORVO_AVX512 bool SetupScreen16(const ScreenPos4* s, const OutVertex* o, uint32_t i, uint32_t j, uint32_t k,
                                const GeomSetup& G, const PixelState& P, Tri& T) {
    return SetupLanes16(ScreenLanes(s, o, i, j, k), true, G, P, T);
}

KORVO_AVX2 bool SetupScreen8(const ScreenPos4* s, const OutVertex* o, uint32_t i, uint32_t j, uint32_t k,
                             const GeomSetup& G, const PixelState& P, Tri& T) {
    return SetupLanes8(ScreenLanes(s, o, i, j, k), true, G, P, T);
}

// The set-up this host runs (the reference path always takes SetupTriangle).
inline bool SetUp(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c, bool cullCheck,
                  const GeomSetup& G, const PixelState& P, Tri& T) {
    if (!gReferencePath && gAvx512) return SetupTriangle16(a, b, c, cullCheck, G, P, T);
    if (!gReferencePath && gAvx2) return SetupTriangle8(a, b, c, cullCheck, G, P, T);
    return SetupTriangle(a, b, c, cullCheck, G, P, T);
}

// Sets up the triangles PrimitiveTo gives in places `out` provides: out.Take() gives a Tri to fill, then
// out.Keep() draws or keeps it once set up, out.Drop() when nothing is to be drawn.
template <typename Out>
struct SetupSink {
    const GeomSetup& G;
    const PixelState& P;
    Out& out;
    GeomScratch& scratch;
    // Off the reference path, triangles within the clip volume are set up straight from their vertices'
    // screen positions, found for a whole primitive at once.
    bool direct = !gReferencePath;
    void operator()(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c, bool cullCheck) {
        Tri& T = out.Take();
        if (SetUp(a, b, c, cullCheck, G, P, T)) out.Keep();
        else out.Drop();
    }
    // Before the triangles of a primitive of vertices o[0, n).
    void Prepare(const OutVertex* o, uint32_t n) {
        if (!direct) return;
        if (scratch.screen.size() < n) scratch.screen.resize(n), scratch.outside.resize(n);
        ScreenVertices(G, o, n, scratch.screen.data(), scratch.outside.data());
    }
    // True when the triangle of vertices o[i], o[j], o[k] is done with (drawn, or nothing to draw); false,
    // with nothing done, when it is to go the common way (it needs clipping, or the set-up is not direct).
    bool Direct(const OutVertex* o, uint32_t i, uint32_t j, uint32_t k) {
        if (!direct) return false;
        const uint8_t* outside = scratch.outside.data();
        if (outside[i] | outside[j] | outside[k]) return false;
        Tri& T = out.Take();
        const ScreenPos4* s = scratch.screen.data();
        bool drawn;
        if (gAvx512) {
            drawn = SetupScreen16(s, o, i, j, k, G, P, T);
        } else if (gAvx2) {
            drawn = SetupScreen8(s, o, i, j, k, G, P, T);
        } else {
            const ScreenVertex a{s[i].x, s[i].y, s[i].z, s[i].iw, &o[i]}, b{s[j].x, s[j].y, s[j].z, s[j].iw, &o[j]};
            const ScreenVertex c{s[k].x, s[k].y, s[k].z, s[k].iw, &o[k]};
            drawn = SetupTriangle(a, b, c, true, G, P, T);
        }
        if (drawn) out.Keep();
        else out.Drop();
        return true;
    }
};

// --- geometry: clipping, the screen, primitives into triangles ----------------------------------------

// Screen position and 1/w of a vertex: x, y, z, 1/w.
inline void ScreenPos(const GeomSetup& G, const OutVertex& v, float* out) {
    float w = v.clip[3];
    float iw = w != 0.0f ? 1.0f / w : 0.0f;
    out[0] = G.vox + G.vsx * v.clip[0] * iw - float(gxreg::kScreenOffset);
    out[1] = G.voy + G.vsy * v.clip[1] * iw - float(gxreg::kScreenOffset);
    out[2] = G.voz + G.vsz * v.clip[2] * iw;
    out[3] = iw;
}

ScreenVertex ToScreen(const GeomSetup& G, const OutVertex& v) {
    float p[4];
    ScreenPos(G, v, p);
    return {p[0], p[1], p[2], p[3], &v};
}

OutVertex Lerp(const OutVertex& a, const OutVertex& b, float t) {
    OutVertex r;
    for (unsigned i = 0; i < 4; ++i) r.clip[i] = a.clip[i] + (b.clip[i] - a.clip[i]) * t;
    for (unsigned c = 0; c < 2; ++c)
        for (unsigned i = 0; i < 4; ++i) r.col[c][i] = a.col[c][i] + (b.col[c][i] - a.col[c][i]) * t;
    for (unsigned c = 0; c < 8; ++c)
        for (unsigned i = 0; i < 3; ++i) r.tex[c][i] = a.tex[c][i] + (b.tex[c][i] - a.tex[c][i]) * t;
    return r;
}

// Distances to the near plane (z >= -w) and the far plane (z <= 0), positive inside. A small margin
// on w keeps vertices at the eye out.
inline float NearDist(const OutVertex& v) { return v.clip[2] + v.clip[3]; }
inline float FarDist(const OutVertex& v) { return -v.clip[2]; }
inline float WDist(const OutVertex& v) { return v.clip[3] - 1e-6f; }

template <typename DistFn>
unsigned ClipPoly(const OutVertex* in, unsigned n, OutVertex* out, DistFn dist) {
    unsigned m = 0;
    for (unsigned i = 0; i < n; ++i) {
        const OutVertex& a = in[i];
        const OutVertex& b = in[(i + 1) % n];
        float da = dist(a), db = dist(b);
        if (da >= 0.0f) out[m++] = a;
        if ((da >= 0.0f) != (db >= 0.0f)) out[m++] = Lerp(a, b, da / (da - db));
    }
    return m;
}

// A triangle clipped and mapped to the screen; each resulting screen triangle goes to
// sink(a, b, c, cullCheck).
template <typename Sink>
void TriangleTo(const OutVertex* o, uint32_t i, uint32_t j, uint32_t k, const GeomSetup& G, Sink& sink) {
    if (G.cull == 3) return;
    if (sink.Direct(o, i, j, k)) return;
    const OutVertex &a = o[i], &b = o[j], &c = o[k];
    auto inside = [](const OutVertex& v) { return !(NearDist(v) < 0.0f || FarDist(v) < 0.0f || WDist(v) < 0.0f); };
    if (inside(a) && inside(b) && inside(c)) {
        sink(ToScreen(G, a), ToScreen(G, b), ToScreen(G, c), true);
        return;
    }
    OutVertex bufA[9], bufB[9];
    bufA[0] = a, bufA[1] = b, bufA[2] = c;
    unsigned n = ClipPoly(bufA, 3, bufB, NearDist);
    if (n < 3) return;
    n = ClipPoly(bufB, n, bufA, FarDist);
    if (n < 3) return;
    n = ClipPoly(bufA, n, bufB, WDist);
    if (n < 3) return;
    ScreenVertex sv[9];
    for (unsigned i = 0; i < n; ++i) sv[i] = ToScreen(G, bufB[i]);
    for (unsigned i = 1; i + 1 < n; ++i) sink(sv[0], sv[i], sv[i + 1], true);
}

// Lines and points become screen-aligned quads of the set width (in sixths of a pixel).
template <typename Sink>
void LineTo(const OutVertex& a, const OutVertex& b, const GeomSetup& G, Sink& sink) {
    OutVertex pa = a, pb = b;
    auto clipSeg = [&](auto dist) {
        float da = dist(pa), db = dist(pb);
        if (da < 0.0f && db < 0.0f) return false;
        if (da < 0.0f) pa = Lerp(pa, pb, da / (da - db));
        else if (db < 0.0f) pb = Lerp(pa, pb, da / (da - db));
        return true;
    };
    if (!clipSeg(NearDist) || !clipSeg(FarDist) || !clipSeg(WDist)) return;
    ScreenVertex s0 = ToScreen(G, pa), s1 = ToScreen(G, pb);
    float hw = G.lineWidth * 0.5f;
    // Widened across the line's major axis.
    bool horiz = std::fabs(s1.x - s0.x) >= std::fabs(s1.y - s0.y);
    ScreenVertex q[4] = {s0, s0, s1, s1};
    if (horiz) q[0].y -= hw, q[1].y += hw, q[2].y += hw, q[3].y -= hw;
    else q[0].x -= hw, q[1].x += hw, q[2].x += hw, q[3].x -= hw;
    sink(q[0], q[1], q[2], false);
    sink(q[0], q[2], q[3], false);
}

template <typename Sink>
void PointTo(const OutVertex& a, const GeomSetup& G, Sink& sink) {
    if (NearDist(a) < 0.0f || FarDist(a) < 0.0f || WDist(a) < 0.0f) return;
    ScreenVertex s = ToScreen(G, a);
    float h = G.pointSize * 0.5f;
    ScreenVertex q[4] = {s, s, s, s};
    q[0].x -= h, q[0].y -= h;
    q[1].x += h, q[1].y -= h;
    q[2].x += h, q[2].y += h;
    q[3].x -= h, q[3].y += h;
    sink(q[0], q[1], q[2], false);
    sink(q[0], q[2], q[3], false);
}

// The triangles of a primitive (its command's upper five bits) of n vertices, in drawing order.
template <typename Sink>
void PrimitiveTo(uint32_t prim, const OutVertex* o, uint32_t n, const GeomSetup& G, Sink& sink) {
    if (prim >= 0x80 && prim <= 0xA0) sink.Prepare(o, n);
    switch (prim) {
        case 0x80:  // quads
        case 0x88:
            for (uint32_t i = 0; i + 3 < n; i += 4) {
                TriangleTo(o, i, i + 1, i + 2, G, sink);
                TriangleTo(o, i, i + 2, i + 3, G, sink);
            }
            break;
        case 0x90:
            for (uint32_t i = 0; i + 2 < n; i += 3) TriangleTo(o, i, i + 1, i + 2, G, sink);
            break;
        case 0x98:
            // Every other triangle of a strip has its first two vertices swapped to keep the winding.
            for (uint32_t i = 0; i + 2 < n; ++i) {
                if (i & 1) TriangleTo(o, i + 1, i, i + 2, G, sink);
                else TriangleTo(o, i, i + 1, i + 2, G, sink);
            }
            break;
        case 0xA0:
            for (uint32_t i = 1; i + 1 < n; ++i) TriangleTo(o, 0, i, i + 1, G, sink);
            break;
        case 0xA8:
            for (uint32_t i = 0; i + 1 < n; i += 2) LineTo(o[i], o[i + 1], G, sink);
            break;
        case 0xB0:
            for (uint32_t i = 0; i + 1 < n; ++i) LineTo(o[i], o[i + 1], G, sink);
            break;
        case 0xB8:
            for (uint32_t i = 0; i < n; ++i) PointTo(o[i], G, sink);
            break;
        default:
            break;
    }
}

// --- raster threads ---------------------------------------------------------------------------------
//
// With more than one raster thread, the thread running the processor only records each primitive: its
// vertex bytes (array elements copied in, so later writes to the arrays do not matter) with the vertex
// format, the transform registers and matrices, the geometry set-up and the pixel state it is drawn
// with, each kept once per change in the batch. It hands batches over in order, a few at a time, and the
// raster threads take their work as it becomes ready:
//  - set-up: each chunk of a batch (a run of its primitives) is loaded, transformed, clipped, set up and
//    binned by one thread, as soon as the batch is handed over, so that later batches are set up while
//    earlier ones are drawn;
//  - drawing: band k of frame-buffer rows of a batch is drawn by one thread, every triangle of the batch
//    that reaches it in order (its chunks' lists one after another), once the whole batch is set up and
//    band k of the batch before it is drawn.
// A band therefore sees every triangle in submission order, and every pixel is computed exactly as one
// thread would compute it.

constexpr int32_t kBandRows = 16;        // frame-buffer rows of a band
static_assert(kBandRows % kTile == 0, "a row of depth tiles must lie in one band");
// Vertices handed over at a time (a longer primitive goes whole): few after a flush, so that the raster
// threads start while the rest of the field is still being recorded (a round's field often records only
// a few thousand vertices between flushes: with a larger first batch the threads waited for the flush),
// then more, so that they meet less often. The largest batch bounds the memory of the ring: each of its
// batches keeps about 530 bytes of set-up a triangle (16,384 vertices of separate triangles come to about
// 3 MB); four times as many drew no faster and took some 40 MB more.
constexpr uint32_t kFirstBatchVertices = 512, kMaxBatchVertices = 16384;
constexpr unsigned kMaxThreads = 8;
// Batches: the one being recorded and up to kRing - 1 handed over.
constexpr unsigned kRing = 4;
// The estimates that decide how many raster threads are woken, in pixels of a triangle's box (about
// 2 ns each on the round's fields): a triangle's set-up in a band, a vertex's load, transform and
// set-up, and the work ready for each thread awake beyond which another is woken (about 0.5 ms).
constexpr uint64_t kTriangleCost = 64, kVertexCost = 32;
constexpr uint64_t kWakeWork = 262144;

struct RecordedPrim {
    uint32_t data;         // first byte of its vertices in the batch's bytes
    uint32_t n;            // vertices
    uint32_t firstVertex;  // vertices of the batch before it
    uint32_t prim;
    uint32_t loader, xf, geom, state;  // indices of what it is drawn with in the batch
};

struct XfSnapshot {
    XfSetup X;
    uint32_t mem[kXfMatrixWords];  // only the words CopyXfMatrices copies are set
};

struct RowRange {
    int32_t first, last;
};

constexpr uint32_t kBands = (kEfbHeight + kBandRows - 1) / kBandRows;
static_assert(kBands <= 64, "a batch's bands are a 64-bit mask");

// A run of a batch's primitives that one thread sets up at a time: the triangles in order, the
// frame-buffer rows each covers, and for each band of rows the triangles that reach into it.
struct Chunk {
    uint32_t firstPrim, endPrim;
    uint32_t vertices = 0;
    uint64_t pixels = 0;  // the triangles' boxes' pixels
    uint64_t bands = 0;   // bit k: some triangle reaches band k
    uint64_t cost[kBands];  // the drawing's estimated cost in band k (set for the bands in `bands`)
    std::vector<Tri> tris;
    std::vector<RowRange> rows;
    std::vector<uint32_t> bins[kBands];
};

struct Batch {
    std::vector<RecordedPrim> prims;
    std::vector<VertexLoader> loaders;
    std::vector<std::unique_ptr<XfSnapshot>> xfs;  // the first numXfs are in use (kept for reuse)
    size_t numXfs = 0;
    std::vector<GeomSetup> geoms;
    std::vector<PixelState> states;
    std::vector<uint8_t> bytes;
    size_t used = 0;         // bytes in use
    uint32_t vertices = 0;
    std::vector<std::unique_ptr<Chunk>> chunks;  // the first numChunks are in use (kept for reuse)
    uint32_t numChunks = 0;
    bool handedOver = false;  // given to the raster threads and not yet seen drawn (the recorder's own)
    // Progress, under the pool's lock once handed over.
    uint64_t seq = 0;                        // place in the order of batches handed over
    uint32_t nextChunk = 0, chunksDone = 0;  // chunks taken for set-up, and set up
    uint64_t bands = 0;                      // the chunks' bands, as they are set up
    uint64_t cost[kBands] = {};              // the chunks' costs, as they are set up
    uint32_t bandsDone = 0;                  // bands drawn or found empty
};

// Splits a batch into chunks of about `target` vertices (a primitive is never split).
void MakeChunks(Batch& b, uint32_t target) {
    b.numChunks = 0;
    uint32_t i = 0;
    const uint32_t n = uint32_t(b.prims.size());
    while (i < n) {
        if (b.numChunks == b.chunks.size()) b.chunks.push_back(std::make_unique<Chunk>());
        Chunk& c = *b.chunks[b.numChunks++];
        c.firstPrim = i;
        uint32_t verts = 0;
        while (i < n && verts < target) verts += b.prims[i++].n;
        c.endPrim = i;
        c.vertices = verts;
    }
}

// Loads, transforms, clips, sets up and bins the primitives of chunk `ci`.
void SetupChunk(Batch& b, uint32_t ci, GeomScratch& gs) {
    Chunk& ch = *b.chunks[ci];
    ch.tris.clear(), ch.rows.clear();
    ch.pixels = 0;
    for (auto& bin : ch.bins) bin.clear();
    uint64_t bands = 0;
    for (uint32_t pi = ch.firstPrim; pi < ch.endPrim; ++pi) {
        const RecordedPrim& r = b.prims[pi];
        const VertexLoader& L = b.loaders[r.loader];
        const XfSnapshot& X = *b.xfs[r.xf];
        const GeomSetup& G = b.geoms[r.geom];
        const PixelState& P = b.states[r.state];
        std::vector<OutVertex>& verts = gs.verts;
        verts.resize(r.n);
        const uint8_t* p = b.bytes.data() + r.data;
        TransformVertices(X.X, X.mem, L, p, r.n, verts.data());
        // Each triangle set up goes to the chunk's list, binned into the bands its rows reach.
        struct Out {
            Chunk& ch;
            uint64_t& bands;
            const PixelState& P;
            uint32_t state;
            Tri& Take() { return ch.tris.emplace_back(); }
            void Drop() { ch.tris.pop_back(); }
            void Keep() {
                Tri& T = ch.tris.back();
                T.state = state;
                ch.pixels += uint64_t(T.px1 - T.px0 + 1) * uint64_t(T.py1 - T.py0 + 1);
                const int32_t e0 = T.py0 - P.offY, e1 = T.py1 - P.offY;
                const uint32_t idx = uint32_t(ch.rows.size());
                ch.rows.push_back({e0, e1});
                const uint64_t width = uint64_t(T.px1 - T.px0 + 1);
                for (int32_t k = e0 / kBandRows; k <= e1 / kBandRows; ++k) {
                    ch.bins[k].push_back(idx);
                    const uint64_t bit = uint64_t(1) << k;
                    if (!(bands & bit)) ch.cost[k] = 0;
                    bands |= bit;
                    const int32_t r0 = std::max(e0, k * kBandRows), r1 = std::min(e1, k * kBandRows + kBandRows - 1);
                    ch.cost[k] += kTriangleCost + uint64_t(r1 - r0 + 1) * width;
                }
            }
        } out{ch, bands, P, r.state};
        SetupSink<Out> sink{G, P, out, gs};
        PrimitiveTo(r.prim, verts.data(), r.n, G, sink);
    }
    ch.bands = bands;
}

// Draws every triangle of a batch, in order, within band `k` of frame-buffer rows.
void DrawBand(const Batch& b, uint32_t k, Scratch& sc) {
    const int32_t b0 = int32_t(k) * kBandRows, b1 = b0 + kBandRows - 1;
    for (uint32_t ci = 0; ci < b.numChunks; ++ci) {
        const Chunk& ch = *b.chunks[ci];
        for (uint32_t i : ch.bins[k]) {
            const Tri& T = ch.tris[i];
            const PixelState& S = b.states[T.state];
            const int32_t lo = std::max(ch.rows[i].first, b0), hi = std::min(ch.rows[i].last, b1);
            DrawRows(T, S, sc, lo + S.offY, hi + S.offY);
        }
    }
}

// Host threads (never platform threads: they take no platform locks and make no waits of the
// platform's own) that set up and draw the batches handed to them, in order. Which thread does a piece
// of work changes no pixel. The work is taken under one lock, not dealt, so a thread that the host keeps
// waiting holds up only what it has taken. A thread with nothing to take sleeps on its own condition.
// Waking a thread costs processor time on both sides (more when it wakes an idle processor), and its
// caches start cold; a thread woken for little work goes back to sleep having drawn little, and every
// thread kept awake adds to what the field costs: a sleeper is woken only when the work ready to
// take (estimated: the triangles' box pixels in each band, the vertices of each chunk) comes to more
// than kWakeWork for each thread already awake, at most two at a time, and always one when work is
// ready and every thread sleeps. The lowest-numbered sleeper is woken, so that a light field's work
// stays with the same few threads. The thread that waits for the drawing takes work too, rather than
// sleep while it is done (so a wait ends sooner without waking more threads for it).
class Pool {
public:
    void Start(unsigned n) {
        quit_ = false;
        n_ = n;
        sleeping_ = 0;
        for (unsigned t = 0; t < n; ++t) {
            asleep_[t] = false;
            threads_.emplace_back([this, t] { Work(t); });
        }
    }
    void Stop() {
        {
            std::lock_guard<std::mutex> g(m_);
            quit_ = true;
        }
        for (unsigned t = 0; t < n_; ++t) wake_[t].notify_one();
        for (auto& th : threads_) th.join();
        threads_.clear();
    }
    // Hands a batch over, at most kRing - 1 at a time. With SETUP its chunks are already set up and
    // only its bands are left to draw.
    void Run(Batch* b, bool setUp) {
        int woken[2] = {-1, -1};
        {
            std::lock_guard<std::mutex> g(m_);
            b->seq = nextSeq_++;
            b->nextChunk = b->chunksDone = setUp ? b->numChunks : 0;
            b->bands = 0;
            b->bandsDone = 0;
            if (setUp)
                for (uint32_t c = 0; c < b->numChunks; ++c) AddChunkLocked(*b, *b->chunks[c]);
            queue_[queued_++] = b;
            if (sleeping_ > 0) {
                Job j;
                WakeForLocked(FindLocked(j), woken);
            }
        }
        Notify(woken);
    }
    // Waits until batch b is drawn (it must have been handed over), taking work meanwhile with the
    // caller's scratch.
    void Wait(const Batch& b, Scratch& sc, GeomScratch& gs) {
        Help([&] { return firstSeq_ > b.seq; }, sc, gs);
    }
    // Waits until every batch handed over is drawn, taking work meanwhile.
    void WaitAll(Scratch& sc, GeomScratch& gs) {
        Help([&] { return queued_ == 0; }, sc, gs);
    }
    // Waits until every batch handed over is drawn, leaving the work to the pool's threads.
    void WaitAll() {
        std::unique_lock<std::mutex> l(m_);
        done_.wait(l, [&] { return queued_ == 0; });
    }

private:
    // A piece of work: chunk `chunk` of batch b to set up, or (chunk < 0) band `band` of it to draw.
    struct Job {
        Batch* b;
        int32_t chunk, band;
    };

    static uint64_t ChunkCost(const Chunk& c) { return uint64_t(c.vertices) * kVertexCost + 1; }

    // Finds the work to do next: the band of the earliest batch that is ready to draw (the order of
    // the batches in each band is what matters; drawing frees a batch's place soonest), else a chunk of
    // the earliest batch that has one left. Bands that a batch's triangles do not reach are passed over
    // on the way (which may retire batches). Returns the estimated cost of all the work ready (0: none,
    // and j is unset). Under m_.
    uint64_t FindLocked(Job& j) {
        int32_t best = -1;
        uint64_t bestSeq = ~0ull;
        uint64_t cost = 0;
        for (uint32_t k = 0; k < kBands; ++k) {
            if (bandBusy_[k]) continue;
            for (;;) {
                const uint64_t idx = bandNext_[k] - firstSeq_;
                if (idx >= queued_) break;
                const Batch* b = queue_[idx];
                if (b->chunksDone != b->numChunks) break;
                if (b->bands >> k & 1) {
                    cost += b->cost[k] + 1;
                    if (bandNext_[k] < bestSeq) best = int32_t(k), bestSeq = bandNext_[k];
                    break;
                }
                BandDoneLocked(k);  // nothing to draw there
            }
        }
        if (best >= 0) j = {queue_[bestSeq - firstSeq_], -1, best};
        for (uint32_t i = 0; i < queued_; ++i) {
            Batch* b = queue_[i];
            if (b->nextChunk == b->numChunks) continue;
            if (cost == 0) j = {b, int32_t(b->nextChunk), -1};
            for (uint32_t c = b->nextChunk; c < b->numChunks; ++c) cost += ChunkCost(*b->chunks[c]);
        }
        return cost;
    }

    // Finds the work to do next and takes it, and marks awake the sleepers that the work left calls
    // for. Under m_.
    bool TakeLocked(Job& j, int (&woken)[2]) {
        const uint64_t cost = FindLocked(j);
        if (cost == 0) return false;
        uint64_t taken;
        if (j.chunk >= 0) {
            taken = ChunkCost(*j.b->chunks[uint32_t(j.chunk)]);
            ++j.b->nextChunk;
        } else {
            taken = j.b->cost[j.band] + 1;
            bandBusy_[j.band] = true;
        }
        WakeForLocked(cost - taken, woken);
        return true;
    }

    // Job j is done. Under m_.
    void FinishLocked(const Job& j) {
        if (j.chunk >= 0) {
            ++j.b->chunksDone;
            AddChunkLocked(*j.b, *j.b->chunks[uint32_t(j.chunk)]);
        } else {
            bandBusy_[j.band] = false;
            BandDoneLocked(uint32_t(j.band));
        }
    }

    // A set-up chunk's bands and their costs join its batch's. Under m_.
    static void AddChunkLocked(Batch& b, const Chunk& ch) {
        b.bands |= ch.bands;
        for (uint64_t m = ch.bands; m; m &= m - 1) {
            const int k = std::countr_zero(m);
            b.cost[k] += ch.cost[k];
        }
    }

    // Band k of its next batch is drawn; retires the batches all of whose bands are. Under m_.
    void BandDoneLocked(uint32_t k) {
        ++bandNext_[k];
        Batch& b = *queue_[bandNext_[k] - 1 - firstSeq_];
        b.cost[k] = 0;
        ++b.bandsDone;
        // A band's batches are drawn in order, so batches are wholly drawn in order too.
        bool retired = false;
        while (queued_ > 0 && queue_[0]->bandsDone == kBands) {
            for (uint32_t i = 1; i < queued_; ++i) queue_[i - 1] = queue_[i];
            --queued_;
            ++firstSeq_;
            retired = true;
        }
        if (retired) done_.notify_all();
    }

    // Marks a sleeping thread awake and returns it (to be notified), or -1 when none sleeps. Under m_.
    int WakeOneLocked() {
        for (unsigned t = 0; t < n_; ++t)
            if (asleep_[t]) {
                asleep_[t] = false;
                --sleeping_;
                return int(t);
            }
        return -1;
    }

    // Marks awake the sleepers that work of estimated cost `ready` calls for (see the class's comment).
    // Under m_.
    void WakeForLocked(uint64_t ready, int (&woken)[2]) {
        woken[0] = woken[1] = -1;
        if (ready == 0) return;
        unsigned awake = n_ - sleeping_;
        for (int& w : woken) {
            if (awake > 0 && ready <= uint64_t(awake) * kWakeWork) break;
            w = WakeOneLocked();
            if (w < 0) break;
            ++awake;
        }
    }

    void Notify(const int (&woken)[2]) {
        for (int t : woken)
            if (t >= 0) wake_[t].notify_one();
    }

    static void Do(const Job& j, Scratch& sc, GeomScratch& gs) {
        if (j.chunk >= 0) SetupChunk(*j.b, uint32_t(j.chunk), gs);
        else DrawBand(*j.b, uint32_t(j.band), sc);
    }

    // The waiting thread's loop: takes work until `drawn` holds, and sleeps while there is none to take
    // (the pool's threads finish what they have in hand). Leaves a pool thread awake for work left over.
    template <class Pred>
    void Help(Pred drawn, Scratch& sc, GeomScratch& gs) {
        std::unique_lock<std::mutex> l(m_);
        Job j{};
        int woken[2];
        while (!drawn()) {
            if (!TakeLocked(j, woken)) {
                // Looking for work may have retired batches on the way (bands with nothing to draw).
                if (!drawn()) done_.wait(l);
                continue;
            }
            l.unlock();
            Notify(woken);
            Do(j, sc, gs);
            l.lock();
            FinishLocked(j);
        }
        woken[0] = woken[1] = -1;
        if (sleeping_ == n_ && FindLocked(j) > 0) woken[0] = WakeOneLocked();
        l.unlock();
        Notify(woken);
    }

    void Work(unsigned self) {
        Scratch sc;
        GeomScratch gs;
        std::unique_lock<std::mutex> l(m_);
        for (;;) {
            Job j{};
            int woken[2];
            while (!TakeLocked(j, woken)) {
                if (quit_) return;
                asleep_[self] = true;
                ++sleeping_;
                wake_[self].wait(l, [&] { return !asleep_[self] || quit_; });
                if (quit_) return;
            }
            l.unlock();
            Notify(woken);
            Do(j, sc, gs);
            l.lock();
            FinishLocked(j);
        }
    }

    std::mutex m_;
    std::condition_variable wake_[kMaxThreads], done_;
    std::vector<std::thread> threads_;
    unsigned n_ = 0;
    unsigned sleeping_ = 0;  // threads with asleep_ set
    bool quit_ = false;
    bool asleep_[kMaxThreads] = {};
    // The batches handed over and not yet wholly drawn, in order; the first is number firstSeq_.
    Batch* queue_[kRing] = {};
    uint32_t queued_ = 0;
    uint64_t firstSeq_ = 0, nextSeq_ = 0;
    uint64_t bandNext_[kBands] = {};  // the number of the batch to draw next in each band
    bool bandBusy_[kBands] = {};      // a thread is drawing the band
};

unsigned gThreads;        // 0 until first use
unsigned gRequested;      // from the host; 0 = the default
Pool* gPool;              // kept for the life of the program
Batch gBatch[kRing];
unsigned gFill;           // the batch being recorded
uint32_t gBatchVertices = kFirstBatchVertices;  // the size of the next batch
Scratch gMainScratch;

unsigned DefaultThreads() {
    // The processors this process may run on (taskset, a container's share), not every processor the
    // machine has: more drawing threads than that only take turns.
    unsigned n = std::thread::hardware_concurrency();
    cpu_set_t mask;
    if (sched_getaffinity(0, sizeof mask, &mask) == 0 && CPU_COUNT(&mask) > 0) n = unsigned(CPU_COUNT(&mask));
    if (const char* e = std::getenv("KORVO_GX_THREADS")) {
        char* endp = nullptr;
        long v = std::strtol(e, &endp, 10);
        if (endp != e && v > 0) n = unsigned(v);
    }
    return n < 1 ? 1 : n > kMaxThreads ? kMaxThreads : n;
}

unsigned Threads() {
    if (gThreads == 0) {
        gThreads = gRequested ? gRequested : DefaultThreads();
        if (gThreads > 1) {
            if (!gPool) {
                gPool = new Pool;
                // A program may exit while a batch is still being drawn (nothing flushes at exit);
                // the threads must be done with it before the batches' storage is destroyed. This
                // runs before the destructors of everything constructed ahead of it.
                std::atexit([] { gPool->WaitAll(); });
            }
            gPool->Start(gThreads);
        }
    }
    return gThreads;
}

void ClearBatch(Batch& b) {
    b.prims.clear(), b.loaders.clear(), b.geoms.clear(), b.states.clear();
    b.numXfs = 0;
    b.used = 0;
    b.vertices = 0;
}

// A batch of at most this many vertices is set up on the calling thread, and drawn there too when its
// triangles' boxes cover at most kInlinePixels: waking every raster thread for a few small triangles
// (a quad before a copy, a handful of sprites) costs more than drawing them. Where a batch is drawn
// changes no pixel: every triangle is drawn in order either way.
constexpr uint32_t kInlineVertices = 256;
constexpr uint64_t kInlinePixels = 8192;
GeomScratch gMainGeom;  // the processor thread's

void Submit() {
    Batch& b = gBatch[gFill];
    if (b.prims.empty()) return;
    if (b.vertices <= kInlineVertices) {
        MakeChunks(b, ~0u);  // one chunk
        SetupChunk(b, 0, gMainGeom);
        if (b.chunks[0]->pixels <= kInlinePixels) {
            gPool->WaitAll(gMainScratch, gMainGeom);  // what was handed over before is drawn first
            for (uint32_t k = 0; k < kBands; ++k) DrawBand(b, k, gMainScratch);
            ClearBatch(b);
            return;
        }
        gPool->Run(&b, true);
    } else {
        MakeChunks(b, std::max<uint32_t>(512, b.vertices / (4 * gThreads)));
        gPool->Run(&b, false);
    }
    b.handedOver = true;
    gBatchVertices = std::min(gBatchVertices * 2, kMaxBatchVertices);
    gFill = (gFill + 1) % kRing;
    Batch& next = gBatch[gFill];
    if (next.handedOver) gPool->Wait(next, gMainScratch, gMainGeom);
    next.handedOver = false;
    ClearBatch(next);
}

}  // namespace

// The least value r of one rasterised component such that the combiner's final alpha passes the alpha
// compare for every r in [r, 255] (0 when it passes whatever the pixel holds), with the component's
// channel and component (after the stage's swap) in chan and comp; -1 when no such value is known: the
// final alpha reads a texture, a register's colour, a compare stage's result or two rasterised
// components, or fails at 255. Each r is run through the stages' alpha arithmetic exactly as a pixel
// is, so the answer is exact for pixels whose component is r.
int32_t AlphaRasMin(const PixelState& S, uint8_t& chan, uint8_t& comp) {
    chan = comp = 0;
    if (std::all_of(S.alphaPass, S.alphaPass + 256, [](bool p) { return p; })) return 0;
    // Each alpha input: a row of the value array (a constant or a register's alpha), or (-1) the
    // rasterised component.
    int32_t in[16][4];
    int32_t source = -1;  // chan * 4 + comp of the rasterised component read
    for (uint32_t st = 0; st < S.tev.numStages; ++st) {
        const TevOp& g = S.tev.op[st];
        if (g.cCmp | g.aCmp) return -1;
        for (unsigned k = 0; k < 4; ++k) {
            const uint16_t off = g.aIn[k];
            const unsigned row = off / 4, c = off % 4;
            for (uint32_t t = 0; t < S.numTexStages; ++t)
                if (row == TevTexRow(S.texStage[t])) return -1;
            in[st][k] = off;
            for (uint32_t t = 0; t < S.numRasStages; ++t) {
                const unsigned rs = S.rasStage[t];
                if (row != TevRasRow(rs)) continue;
                const int32_t src = int32_t(S.chan[rs]) * 4 + S.rswap[rs][c];
                if (source >= 0 && source != src) return -1;
                source = src;
                in[st][k] = -1;
            }
            if (in[st][k] >= 0 && row < 4 && c != 3) return -1;  // a register's colour
        }
    }
    auto passes = [&](int32_t r) {
        alignas(64) int32_t v[kTevRows * 4];
        std::memcpy(v, S.tev.init, sizeof v);
        for (uint32_t st = 0; st < S.tev.numStages; ++st) {
            const TevOp& g = S.tev.op[st];
            int32_t a[4];
            for (unsigned k = 0; k < 4; ++k) a[k] = in[st][k] < 0 ? r : v[in[st][k]];
            v[4 * g.aDest + 3] = tevdetail::Combine(a[0], a[1], a[2], a[3], g.aBias, g.aSub, g.aScale, g.aLo, g.aHi);
        }
        return S.alphaPass[tevdetail::Clamp(v[3], 0, 255)];
    };
    if (source < 0) return passes(0) ? 0 : -1;
    chan = uint8_t(source / 4), comp = uint8_t(source % 4);
    int32_t r = 255;
    while (r >= 0 && passes(r)) --r;
    return r == 255 ? -1 : r + 1;
}

// AlphaRasMin for state n, from the last few states worked out when one had the same stages, constants,
// alpha compare and stage tables.
void SetAlphaRasMin(PixelState& n) {
    struct Key {
        TevProg tev;
        bool alphaPass[256];
        uint32_t numTexStages, numRasStages;
        uint8_t texStage[16], rasStage[16], chan[16], rswap[16][4];
    };
    struct Entry {
        Key key;
        int32_t min;
        uint8_t chan, comp;
    };
    constexpr unsigned kEntries = 8;
    static Entry cache[kEntries];
    static unsigned used, next;
    static Key k;
    std::memset(static_cast<void*>(&k), 0, sizeof k);
    k.tev.numStages = n.tev.numStages;
    std::memcpy(k.tev.op, n.tev.op, n.tev.numStages * sizeof(TevOp));
    std::memcpy(k.tev.init, n.tev.init, sizeof k.tev.init);
    std::memcpy(k.alphaPass, n.alphaPass, sizeof k.alphaPass);
    k.numTexStages = n.numTexStages, k.numRasStages = n.numRasStages;
    std::memcpy(k.texStage, n.texStage, sizeof k.texStage);
    std::memcpy(k.rasStage, n.rasStage, sizeof k.rasStage);
    std::memcpy(k.chan, n.chan, sizeof k.chan);
    std::memcpy(k.rswap, n.rswap, sizeof k.rswap);
    for (unsigned i = 0; i < used; ++i)
        if (std::memcmp(&cache[i].key, &k, sizeof k) == 0) {
            n.alphaRasMin = cache[i].min, n.alphaRasChan = cache[i].chan, n.alphaRasComp = cache[i].comp;
            return;
        }
    n.alphaRasMin = AlphaRasMin(n, n.alphaRasChan, n.alphaRasComp);
    Entry& e = cache[used < kEntries ? used++ : next++ % kEntries];
    std::memcpy(static_cast<void*>(&e.key), &k, sizeof k);
    e.min = n.alphaRasMin, e.chan = n.alphaRasChan, e.comp = n.alphaRasComp;
}

void PrepareRaster() {
    const State& s = St();
    if (gG.serial == s.stateSerial) return;
    gG.serial = s.stateSerial;
    using gxreg::Bits;
    gG.vsx = F(gxreg::kXFViewport + 0), gG.vsy = F(gxreg::kXFViewport + 1), gG.vsz = F(gxreg::kXFViewport + 2);
    gG.vox = F(gxreg::kXFViewport + 3), gG.voy = F(gxreg::kXFViewport + 4), gG.voz = F(gxreg::kXFViewport + 5);
    uint32_t tl = s.bp[gxreg::kBPScissorTL], br = s.bp[gxreg::kBPScissorBR];
    gG.scT = int32_t(Bits(tl, 0, 11)) - gxreg::kScreenOffset, gG.scL = int32_t(Bits(tl, 12, 11)) - gxreg::kScreenOffset;
    gG.scB = int32_t(Bits(br, 0, 11)) - gxreg::kScreenOffset, gG.scR = int32_t(Bits(br, 12, 11)) - gxreg::kScreenOffset;
    uint32_t off = s.bp[gxreg::kBPScissorOffset];
    gG.offX = int32_t(Bits(off, 0, 10)) * 2 - gxreg::kScreenOffset;
    gG.offY = int32_t(Bits(off, 10, 10)) * 2 - gxreg::kScreenOffset;
    uint32_t gen = s.bp[gxreg::kBPGenMode];
    gG.cull = Bits(gen, 14, 2);
    uint32_t lp = s.bp[gxreg::kBPLinePtWidth];
    gG.lineWidth = float(Bits(lp, 0, 8)) / 6.0f;
    gG.pointSize = float(Bits(lp, 8, 8)) / 6.0f;
    for (unsigned i = 0; i < 4; ++i) {
        gG.boxFirst[i] = std::max(gG.scL + gG.offX, gG.offX), gG.boxFirst[4 + i] = std::max(gG.scT + gG.offY, gG.offY);
        gG.boxLast[i] = std::min(gG.scR + gG.offX, gG.offX + kEfbWidth - 1);
        gG.boxLast[4 + i] = std::min(gG.scB + gG.offY, gG.offY + kEfbHeight - 1);
    }

    // The pixel state is built afresh and replaces the current one only when something differs, so
    // that register loads that do not touch pixels (matrices, vertex formats) cost no new copy.
    static PixelState n;
    std::memset(static_cast<void*>(&n), 0, sizeof n);
    n.offX = gG.offX, n.offY = gG.offY;
    uint32_t zm = s.bp[gxreg::kBPZMode];
    n.zEnable = Bits(zm, 0, 1), n.zFunc = Bits(zm, 1, 3), n.zUpdate = Bits(zm, 4, 1);
    uint32_t pe = s.bp[gxreg::kBPPeControl];
    n.pixFmt = Bits(pe, 0, 3);
    n.zEarly = Bits(pe, 6, 1);
    uint32_t bm = s.bp[gxreg::kBPBlendMode];
    bool blend = Bits(bm, 0, 1), logic = Bits(bm, 1, 1), sub = Bits(bm, 11, 1);
    n.blendKind = sub ? 1 : blend ? 2 : logic ? 3 : 0;
    n.colorUpdate = Bits(bm, 3, 1);
    n.alphaUpdate = Bits(bm, 4, 1), n.dstFactor = Bits(bm, 5, 3), n.srcFactor = Bits(bm, 8, 3);
    n.logicOp = Bits(bm, 12, 4);
    // Dithering moves only the colour being written: with the colour write off the stored colour keeps
    // its bits (the alpha written beside it is never dithered), so there is nothing to dither.
    n.dither = Bits(bm, 2, 1) && n.pixFmt == 1 && n.colorUpdate;
    // Formats without alpha ignore alpha writes.
    if (n.pixFmt != 1) n.alphaUpdate = false;
    uint32_t ca = s.bp[gxreg::kBPConstAlpha];
    n.dstAlpha = Bits(ca, 8, 1), n.dstAlphaValue = uint8_t(Bits(ca, 0, 8));
    uint32_t fc = s.bp[gxreg::kBPFogC];
    n.fogSel = Bits(fc, 21, 3);
    n.fogOrtho = Bits(fc, 20, 1);
    n.fogA = Float20(s.bp[gxreg::kBPFogA]);
    n.fogC = Float20(Bits(fc, 0, 20));
    n.fogB = std::ldexp(float(s.bp[gxreg::kBPFogBMag] & 0xFFFFFF), int(Bits(s.bp[gxreg::kBPFogBShift], 0, 5)) - 24);
    uint32_t fcol = s.bp[gxreg::kBPFogColor];
    n.fogColor[0] = uint8_t(fcol >> 16), n.fogColor[1] = uint8_t(fcol >> 8), n.fogColor[2] = uint8_t(fcol);

    static TevSetup tev;
    BuildTev(tev);
    CompileTev(tev, n.tev);
    // The alpha compare's table is made again only when its registers change.
    static bool alphaPass[256];
    static int32_t alphaKey = -1;
    const int32_t key = int32_t(tev.aRef[0]) | tev.aRef[1] << 8 | tev.aComp[0] << 16 | tev.aComp[1] << 20 | tev.aLogic << 24;
    if (key != alphaKey) {
        alphaKey = key;
        for (unsigned a = 0; a < 256; ++a) alphaPass[a] = AlphaTest(tev, uint8_t(a));
    }
    std::memcpy(n.alphaPass, alphaPass, sizeof alphaPass);
    TrimTextureCache();
    bool mapUsed[8] = {};
    for (uint32_t i = 0; i < tev.numStages; ++i) {
        const TevStage& g = tev.st[i];
        n.chan[i] = g.chan;
        for (unsigned c = 0; c < 4; ++c) n.rswap[i][c] = tev.swap[g.rswap][c], n.tswap[i][c] = tev.swap[g.tswap][c];
        if (g.chan < 2) {
            n.useChan[g.chan] = true;
            n.rasStage[n.numRasStages++] = uint8_t(i);
        }
        n.texMap[i] = g.texMap;
        n.texCoord[i] = g.texCoord;
        if (g.texMap >= 0) {
            n.useCoord[g.texCoord] = true;
            mapUsed[g.texMap] = true;
            n.texStage[n.numTexStages++] = uint8_t(i);
        }
    }
    for (uint8_t c = 0; c < 2; ++c)
        if (n.useChan[c]) n.usedChan[n.numUsedChans++] = c;
    for (uint8_t t = 0; t < 8; ++t)
        if (n.useCoord[t]) n.usedCoord[n.numUsedCoords++] = t;
    n.numPlanes = uint8_t(n.numUsedCoords  ? 13 + 3 * n.usedCoord[n.numUsedCoords - 1]
                          : n.numUsedChans ? 6 + 4 * n.usedChan[n.numUsedChans - 1]
                                           : 2);
    for (uint32_t m = 0; m < 8; ++m)
        if (mapUsed[m]) GetTexView(m, n.tex[m]);
    SetAlphaRasMin(n);
    n.version = gPix.version;
    if (std::memcmp(&n, &gPix, sizeof n) != 0) {
        n.version = ++gPixVersions;
        std::memcpy(static_cast<void*>(&gPix), &n, sizeof n);
    }
}

unsigned RasterThreads() { return Threads(); }

void SetRasterThreads(unsigned n) {
    RasterFlush();
    if (gThreads > 1) gPool->Stop();
    gThreads = 0;
    gRequested = n > kMaxThreads ? kMaxThreads : n;
}

bool RasterPending() {
    if (gThreads <= 1) return false;
    for (const Batch& b : gBatch)
        if (b.handedOver || !b.prims.empty()) return true;
    return false;
}

void RasterFlush() {
    // Whoever flushes may now read or write the frame buffer: the depth tiles are read afresh.
    if (gThreads <= 1) {
        ForgetDepthTiles();
        return;
    }
    Submit();
    gPool->WaitAll(gMainScratch, gMainGeom);
    ForgetDepthTiles();
    gBatchVertices = kFirstBatchVertices;
    // Every batch is drawn: what they refer to may now change.
    for (auto& b : gBatch) {
        b.handedOver = false;
        ClearBatch(b);
    }
    ReleaseRetiredTextures();
}

void WaitDrawn() {
    RasterFlush();
}

void RasterHandOver() {
    if (gThreads > 1) Submit();
}

void DrawPrimitive(uint32_t prim, const OutVertex* v, uint32_t n) {
    // Each triangle is drawn as soon as it is set up.
    struct Out {
        Tri T;
        Tri& Take() { return T; }
        void Drop() {}
        void Keep() { DrawRows(T, gPix, gMainScratch, T.py0, T.py1); }
    } out;
    SetupSink<Out> sink{gG, gPix, out, gMainGeom};
    PrimitiveTo(prim, v, n, gG, sink);
}

uint8_t* RecordPrimitive(uint32_t prim, uint32_t n, uint32_t bytes, const VertexLoader& R) {
    if (gBatch[gFill].vertices >= gBatchVertices) Submit();
    Batch& B = gBatch[gFill];
    if (B.loaders.empty() || B.loaders.back().serial != R.serial || B.loaders.back().fmt != R.fmt) B.loaders.push_back(R);
    const uint64_t xfSerial = St().xfSerial;
    if (B.numXfs == 0 || B.xfs[B.numXfs - 1]->X.serial != xfSerial) {
        if (B.numXfs == B.xfs.size()) B.xfs.push_back(std::make_unique<XfSnapshot>());
        XfSnapshot& x = *B.xfs[B.numXfs++];
        x.X = PrepareTransform();
        CopyXfMatrices(x.mem);
    }
    if (B.geoms.empty() || B.geoms.back().serial != gG.serial) B.geoms.push_back(gG);
    if (B.states.empty() || B.states.back().version != gPix.version) B.states.push_back(gPix);
    RecordedPrim& r = B.prims.emplace_back();
    r.data = uint32_t(B.used);
    r.n = n;
    r.firstVertex = B.vertices;
    r.prim = prim;
    r.loader = uint32_t(B.loaders.size() - 1);
    r.xf = uint32_t(B.numXfs - 1);
    r.geom = uint32_t(B.geoms.size() - 1);
    r.state = uint32_t(B.states.size() - 1);
    B.vertices += n;
    if (B.bytes.size() < B.used + bytes) B.bytes.resize(std::max<size_t>(B.used + bytes, B.bytes.size() * 2));
    uint8_t* out = B.bytes.data() + B.used;
    B.used += bytes;
    return out;
}

}  // namespace gp

void GXHost_SetThreads(unsigned n) { gp::SetRasterThreads(n); }

unsigned GXHost_Threads() { return gp::RasterThreads(); }

void GXHost_SetReferencePath(bool on) {
    gp::RasterFlush();
    gp::gReferencePath = on;
}
