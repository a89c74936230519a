// Rasterisation and the pixel pipeline: clipping against the depth range, viewport, culling, scissor,
// edge functions in 1/16-pixel fixed point with a top-left fill rule, perspective-correct attributes,
// then per pixel: early or late depth test, texture sampling, the combiner stages, alpha compare, fog,
// blending and the write into the embedded frame buffer at the pixel format's precision.
//
// Triangles are set up on the thread that runs the processor. With more than one raster thread they
// are collected in batches, each with copies of the pixel state it was drawn with, and host worker
// threads draw a batch together: each owns a fixed set of bands of frame-buffer rows and draws every
// triangle of the batch, in order, within its bands. A pixel therefore sees the primitives in
// submission order and computes exactly what one thread would. Anything that reads or writes the
// frame buffer, or frees what a batch refers to, waits for the batches first (RasterFlush).
#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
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
namespace {

// Set-up that only the thread running the processor uses: where triangles land on screen.
struct GeomSetup {
    uint64_t serial = ~0ull;
    float vsx, vsy, vsz, vox, voy, voz;
    int32_t scL, scT, scR, scB;  // inclusive, EFB pixels
    int32_t offX, offY;
    uint32_t cull;
    float lineWidth, pointSize;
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
    uint32_t blendKind;  // 0 none, 1 subtract, 2 blend, 3 logic
    uint32_t srcFactor, dstFactor, logicOp;
    // fog
    uint32_t fogSel;
    bool fogOrtho;
    float fogA, fogB, fogC;
    uint8_t fogColor[3];
    bool useChan[2];
    bool useCoord[8];
    // Stages that sample a texture, and stages that read a rasterised colour, with their swaps.
    uint32_t numTexStages, numRasStages;
    uint8_t texStage[16], rasStage[16];
    int8_t texMap[16];
    uint8_t texCoord[16], chan[16];
    uint8_t tswap[16][4], rswap[16][4];
    bool alphaPass[256];
    TevProg tev;
    TexView tex[8];
};

PixelState gPix;
uint64_t gPixVersions;

inline float F(uint32_t addr) { return std::bit_cast<float>(St().xf[addr]); }

float Float20(uint32_t v) { return std::bit_cast<float>(v << 12); }

struct ScreenVertex {
    float x, y, z, iw;
    float col[2][4];
    float tex[8][3];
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
    Plane z, iw;
    Plane col[2][4];
    Plane tex[8][3];
};

// Per-thread working values of the pixel loop.
struct Scratch {
    uint64_t version = ~0ull;  // of the pixel state whose constants `v` holds
    alignas(64) int32_t v[kTevRows * 4];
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

void MakePlane(Plane& p, const ScreenVertex* v[3], float a0, float a1, float a2, float invDet) {
    float x0 = v[0]->x, y0 = v[0]->y;
    float dx1 = v[1]->x - x0, dy1 = v[1]->y - y0, dx2 = v[2]->x - x0, dy2 = v[2]->y - y0;
    float da1 = a1 - a0, da2 = a2 - a0;
    p.ax = (da1 * dy2 - da2 * dy1) * invDet;
    p.ay = (da2 * dx1 - da1 * dx2) * invDet;
    p.a0 = a0 - p.ax * x0 - p.ay * y0;
}

inline int64_t Fix(float v) {
    // Screen positions in 1/16 pixel; values beyond the guard range are clamped (only far-off geometry
    // that clipping would have removed reaches them).
    float f = v * 16.0f;
    if (!(f == f)) f = 0.0f;
    f = f < -1.0e8f ? -1.0e8f : f > 1.0e8f ? 1.0e8f : f;
    // Rounded to nearest even, as nearbyint does in the default rounding mode.
    return _mm_cvtss_si64(_mm_set_ss(f));
}

// Culling, bounding box and set-up; false when nothing is to be drawn.
bool SetupTriangle(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c, bool cullCheck, Tri& T) {
    int64_t x0 = Fix(a.x), y0 = Fix(a.y), x1 = Fix(b.x), y1 = Fix(b.y), x2 = Fix(c.x), y2 = Fix(c.y);
    int64_t area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
    if (area == 0) return false;
    if (cullCheck) {
        // Clockwise on screen (positive area with y down) is the front face.
        bool front = area > 0;
        if (gG.cull == 3) return false;
        if (gG.cull == 2 && !front) return false;
        if (gG.cull == 1 && front) return false;
    }
    const ScreenVertex* v[3] = {&a, &b, &c};
    if (area < 0) {
        std::swap(v[1], v[2]);
        std::swap(x1, x2), std::swap(y1, y2);
        area = -area;
    }
    // Bounding box in pixels, limited by the scissor box and the buffer.
    int64_t minX = std::min({x0, x1, x2}), maxX = std::max({x0, x1, x2});
    int64_t minY = std::min({y0, y1, y2}), maxY = std::max({y0, y1, y2});
    int64_t px0 = std::max<int64_t>({(minX - 8 + 15) >> 4, gG.scL + gG.offX, gG.offX});
    int64_t px1 = std::min<int64_t>({(maxX - 8) >> 4, gG.scR + gG.offX, gG.offX + kEfbWidth - 1});
    int64_t py0 = std::max<int64_t>({(minY - 8 + 15) >> 4, gG.scT + gG.offY, gG.offY});
    int64_t py1 = std::min<int64_t>({(maxY - 8) >> 4, gG.scB + gG.offY, gG.offY + kEfbHeight - 1});
    if (px0 > px1 || py0 > py1) return false;
    T.px0 = int32_t(px0), T.px1 = int32_t(px1), T.py0 = int32_t(py0), T.py1 = int32_t(py1);

    float det = (v[1]->x - v[0]->x) * (v[2]->y - v[0]->y) - (v[2]->x - v[0]->x) * (v[1]->y - v[0]->y);
    if (det == 0.0f) return false;
    float invDet = 1.0f / det;
    MakePlane(T.z, v, v[0]->z, v[1]->z, v[2]->z, invDet);
    MakePlane(T.iw, v, v[0]->iw, v[1]->iw, v[2]->iw, invDet);
    for (unsigned ch = 0; ch < 2; ++ch)
        if (gPix.useChan[ch])
            for (unsigned i = 0; i < 4; ++i)
                MakePlane(T.col[ch][i], v, v[0]->col[ch][i] * v[0]->iw, v[1]->col[ch][i] * v[1]->iw,
                          v[2]->col[ch][i] * v[2]->iw, invDet);
    for (unsigned t = 0; t < 8; ++t)
        if (gPix.useCoord[t])
            for (unsigned i = 0; i < 3; ++i)
                MakePlane(T.tex[t][i], v, v[0]->tex[t][i] * v[0]->iw, v[1]->tex[t][i] * v[1]->iw,
                          v[2]->tex[t][i] * v[2]->iw, invDet);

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

// --- raster threads ---------------------------------------------------------------------------------

constexpr int32_t kBandRows = 16;     // a thread owns every n-th band of this many rows
constexpr size_t kBatchTris = 8192;   // triangles handed over at a time
constexpr unsigned kMaxThreads = 8;

struct Batch {
    std::vector<Tri> tris;
    std::vector<PixelState> states;
};

// Draws the rows of a batch that belong to thread `t` of `n`.
void DrawShare(const Batch& b, unsigned t, unsigned n, Scratch& sc) {
    for (const Tri& T : b.tris) {
        const PixelState& S = b.states[T.state];
        int32_t e0 = T.py0 - S.offY, e1 = T.py1 - S.offY;  // frame-buffer rows
        int32_t k = e0 / kBandRows;
        k += int32_t((t + n - unsigned(k) % n) % n);
        for (; k * kBandRows <= e1; k += int32_t(n)) {
            int32_t lo = std::max(e0, k * kBandRows), hi = std::min(e1, k * kBandRows + kBandRows - 1);
            RasterRows(T, S, sc, lo + S.offY, hi + S.offY);
        }
    }
}

// Host threads (never platform threads: they take no platform locks and make no waits of the
// platform's own) that draw one batch at a time.
class Pool {
public:
    void Start(unsigned n) {
        n_ = n;
        quit_ = false;
        uint64_t first = gen_;  // the threads wait for the next batch after this
        for (unsigned t = 0; t < n; ++t) threads_.emplace_back([this, t, first] { Work(t, first); });
    }
    void Stop() {
        {
            std::lock_guard<std::mutex> g(m_);
            quit_ = true;
        }
        go_.notify_all();
        for (auto& th : threads_) th.join();
        threads_.clear();
    }
    // Hands a batch to the threads; the previous one must be finished.
    void Run(const Batch* b) {
        {
            std::lock_guard<std::mutex> g(m_);
            job_ = b;
            pending_ = n_;
            ++gen_;
        }
        go_.notify_all();
    }
    void Wait() {
        std::unique_lock<std::mutex> l(m_);
        done_.wait(l, [this] { return pending_ == 0; });
    }

private:
    void Work(unsigned t, uint64_t seen) {
        Scratch sc;
        for (;;) {
            const Batch* b;
            {
                std::unique_lock<std::mutex> l(m_);
                go_.wait(l, [&] { return gen_ != seen || quit_; });
                if (quit_) return;
                seen = gen_;
                b = job_;
            }
            DrawShare(*b, t, n_, sc);
            {
                std::lock_guard<std::mutex> g(m_);
                if (--pending_ == 0) done_.notify_one();
            }
        }
    }

    std::mutex m_;
    std::condition_variable go_, done_;
    std::vector<std::thread> threads_;
    const Batch* job_ = nullptr;
    uint64_t gen_ = 0;
    unsigned pending_ = 0, n_ = 0;
    bool quit_ = false;
};

unsigned gThreads;        // 0 until first use
unsigned gRequested;      // from the host; 0 = the default
Pool* gPool;              // kept for the life of the program
Batch gBatch[2];
unsigned gFill;           // the batch being filled
bool gInFlight;           // the other batch is being drawn
uint64_t gFillVersion;    // version of the last state copied into the batch being filled
Scratch gMainScratch;

unsigned DefaultThreads() {
    unsigned n = std::thread::hardware_concurrency();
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
            if (!gPool) gPool = new Pool;
            gPool->Start(gThreads);
            for (auto& b : gBatch) b.tris.reserve(kBatchTris);
        }
    }
    return gThreads;
}

void Submit() {
    Batch& b = gBatch[gFill];
    if (b.tris.empty()) return;
    if (gInFlight) gPool->Wait();
    gPool->Run(&b);
    gInFlight = true;
    gFill ^= 1;
    gBatch[gFill].tris.clear();
    gBatch[gFill].states.clear();
}

void Draw(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c, bool cullCheck) {
    if (Threads() == 1) {
        Tri T;
        if (SetupTriangle(a, b, c, cullCheck, T)) RasterRows(T, gPix, gMainScratch, T.py0, T.py1);
        return;
    }
    Batch& B = gBatch[gFill];
    Tri& T = B.tris.emplace_back();
    if (!SetupTriangle(a, b, c, cullCheck, T)) {
        B.tris.pop_back();
        return;
    }
    if (B.states.empty() || gFillVersion != gPix.version) {
        B.states.push_back(gPix);
        gFillVersion = gPix.version;
    }
    T.state = uint32_t(B.states.size() - 1);
    if (B.tris.size() >= kBatchTris) Submit();
}

ScreenVertex ToScreen(const OutVertex& v) {
    ScreenVertex s;
    float w = v.clip[3];
    float iw = w != 0.0f ? 1.0f / w : 0.0f;
    s.x = gG.vox + gG.vsx * v.clip[0] * iw - float(gxreg::kScreenOffset);
    s.y = gG.voy + gG.vsy * v.clip[1] * iw - float(gxreg::kScreenOffset);
    s.z = gG.voz + gG.vsz * v.clip[2] * iw;
    s.iw = iw;
    std::memcpy(s.col, v.col, sizeof s.col);
    std::memcpy(s.tex, v.tex, sizeof s.tex);
    return s;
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

}  // namespace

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
    for (unsigned a = 0; a < 256; ++a) n.alphaPass[a] = AlphaTest(tev, uint8_t(a));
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
    for (uint32_t m = 0; m < 8; ++m)
        if (mapUsed[m]) GetTexView(m, n.tex[m]);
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

void RasterFlush() {
    if (gThreads <= 1) return;
    Submit();
    if (gInFlight) gPool->Wait();
    gInFlight = false;
    // Both batches are drawn: what they refer to may now change.
    for (auto& b : gBatch) b.tris.clear(), b.states.clear();
}

void DrawTriangle(const OutVertex& a, const OutVertex& b, const OutVertex& c) {
    if (gG.cull == 3) return;
    auto inside = [](const OutVertex& v) { return !(NearDist(v) < 0.0f || FarDist(v) < 0.0f || WDist(v) < 0.0f); };
    if (inside(a) && inside(b) && inside(c)) {
        // Nothing to clip (the common case): straight to the screen.
        ScreenVertex sa = ToScreen(a), sb = ToScreen(b), sc = ToScreen(c);
        Draw(sa, sb, sc, true);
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
    for (unsigned i = 0; i < n; ++i) sv[i] = ToScreen(bufB[i]);
    for (unsigned i = 1; i + 1 < n; ++i) Draw(sv[0], sv[i], sv[i + 1], true);
}

// Lines and points become screen-aligned quads of the set width (in sixths of a pixel).
void DrawLine(const OutVertex& a, const OutVertex& b) {
    OutVertex pa = a, pb = b;
    auto clipSeg = [&](auto dist) {
        float da = dist(pa), db = dist(pb);
        if (da < 0.0f && db < 0.0f) return false;
        if (da < 0.0f) pa = Lerp(pa, pb, da / (da - db));
        else if (db < 0.0f) pb = Lerp(pa, pb, da / (da - db));
        return true;
    };
    if (!clipSeg(NearDist) || !clipSeg(FarDist) || !clipSeg(WDist)) return;
    ScreenVertex s0 = ToScreen(pa), s1 = ToScreen(pb);
    float hw = gG.lineWidth * 0.5f;
    // Widened across the line's major axis.
    bool horiz = std::fabs(s1.x - s0.x) >= std::fabs(s1.y - s0.y);
    ScreenVertex q[4] = {s0, s0, s1, s1};
    if (horiz) q[0].y -= hw, q[1].y += hw, q[2].y += hw, q[3].y -= hw;
    else q[0].x -= hw, q[1].x += hw, q[2].x += hw, q[3].x -= hw;
    Draw(q[0], q[1], q[2], false);
    Draw(q[0], q[2], q[3], false);
}

void DrawPoint(const OutVertex& a) {
    if (NearDist(a) < 0.0f || FarDist(a) < 0.0f || WDist(a) < 0.0f) return;
    ScreenVertex s = ToScreen(a);
    float h = gG.pointSize * 0.5f;
    ScreenVertex q[4] = {s, s, s, s};
    q[0].x -= h, q[0].y -= h;
    q[1].x += h, q[1].y -= h;
    q[2].x += h, q[2].y += h;
    q[3].x -= h, q[3].y += h;
    Draw(q[0], q[1], q[2], false);
    Draw(q[0], q[2], q[3], false);
}

}  // namespace gp

void GXHost_SetThreads(unsigned n) { gp::SetRasterThreads(n); }

unsigned GXHost_Threads() { return gp::RasterThreads(); }
