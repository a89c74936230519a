// The embedded frame buffer and its copies: the display copy into the external frame buffer
// (Y'CbCr 4:2:2, ITU-R BT.601 studio range) with vertical filter, gamma and vertical scale, and texture
// copies of colour or depth in the texture formats, with the optional 2 x 2 box filter; both may clear
// the source rectangle afterwards.
#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/base/Diag.h"
#include "platform/gx/GPCapture.h"
#include "platform/gx/GPMemory.h"
#include "platform/gx/GPPipeline.h"
#include "platform/gx/GPState.h"
#include "platform/gx/TexCodec.h"
#include "platform/gx/TexCodecDetail.h"

namespace gp {
namespace {

alignas(64) uint32_t gColor[kEfbWidth * kEfbHeight];
alignas(64) uint32_t gDepth[kEfbWidth * kEfbHeight];

struct Rect {
    int32_t x, y, w, h;
};

Rect SourceRect() {
    const State& s = St();
    uint32_t tl = s.bp[gxreg::kBPCopySrcTL], wh = s.bp[gxreg::kBPCopySrcWH];
    Rect r{int32_t(gxreg::Bits(tl, 0, 10)), int32_t(gxreg::Bits(tl, 10, 10)), int32_t(gxreg::Bits(wh, 0, 10)) + 1,
           int32_t(gxreg::Bits(wh, 10, 10)) + 1};
    // Keep the rectangle inside the buffer.
    if (r.x >= kEfbWidth) r.x = kEfbWidth - 1;
    if (r.y >= kEfbHeight) r.y = kEfbHeight - 1;
    if (r.x + r.w > kEfbWidth) r.w = kEfbWidth - r.x;
    if (r.y + r.h > kEfbHeight) r.h = kEfbHeight - r.y;
    return r;
}

uint32_t DestAddr() {
    const State& s = St();
    return (s.bp[gxreg::kBPCopyDstAddr] << 5) | ((s.bp[0x4C] & 7) << 29);
}

inline void Rgb(uint32_t c, int32_t* out) {
    out[0] = int32_t((c >> 16) & 255), out[1] = int32_t((c >> 8) & 255), out[2] = int32_t(c & 255);
}

inline uint8_t Clamp8(int32_t v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// Studio-range luma and chroma of an RGB colour.
inline int32_t LumaY(const int32_t* c) { return ((66 * c[0] + 129 * c[1] + 25 * c[2] + 128) >> 8) + 16; }
inline int32_t ChromaB(const int32_t* c) { return ((-38 * c[0] - 74 * c[1] + 112 * c[2] + 128) >> 8) + 128; }
inline int32_t ChromaR(const int32_t* c) { return ((112 * c[0] - 94 * c[1] - 18 * c[2] + 128) >> 8) + 128; }

// Four pixels (0xAARRGGBB) of a line into the two YUV 4:2:2 pairs they make (8 bytes), as the scalar
// loop of DisplayCopy does with no filter weights and no gamma: LumaY per pixel, the chroma of a pair
// averaged, each clamped to 8 bits. The sums come from multiply-adds of 16-bit pairs (r, g) and (b, 1).
inline void YuvPairs4(const uint32_t* src, uint8_t* out) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    const __m128i m255 = _mm_set1_epi32(255);
    const __m128i r = _mm_and_si128(_mm_srli_epi32(p, 16), m255), g = _mm_and_si128(_mm_srli_epi32(p, 8), m255);
    const __m128i b = _mm_and_si128(p, m255);
    const __m128i rg = _mm_or_si128(r, _mm_slli_epi32(g, 16)), b1 = _mm_or_si128(b, _mm_set1_epi32(1 << 16));
    auto pair = [](int16_t lo, int16_t hi) { return _mm_set1_epi32(int32_t(uint16_t(lo)) | int32_t(hi) << 16); };
    auto clamp = [&](__m128i v) {
        v = _mm_andnot_si128(_mm_cmplt_epi32(v, _mm_setzero_si128()), v);
        const __m128i hi = _mm_cmpgt_epi32(v, m255);
        return _mm_or_si128(_mm_andnot_si128(hi, v), _mm_and_si128(hi, m255));
    };
    const __m128i k128 = _mm_set1_epi32(128), one = _mm_set1_epi32(1);
    __m128i y = _mm_add_epi32(_mm_madd_epi16(rg, pair(66, 129)), _mm_madd_epi16(b1, pair(25, 128)));
    y = clamp(_mm_add_epi32(_mm_srai_epi32(y, 8), _mm_set1_epi32(16)));
    __m128i cb = _mm_add_epi32(_mm_madd_epi16(rg, pair(-38, -74)), _mm_madd_epi16(b1, pair(112, 128)));
    __m128i cr = _mm_add_epi32(_mm_madd_epi16(rg, pair(112, -94)), _mm_madd_epi16(b1, pair(-18, 128)));
    cb = _mm_add_epi32(_mm_srai_epi32(cb, 8), k128);
    cr = _mm_add_epi32(_mm_srai_epi32(cr, 8), k128);
    // Lanes 0 and 2 take the pair sums; lanes 1 and 3 are not used.
    cb = clamp(_mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(cb, _mm_srli_epi64(cb, 32)), one), 1));
    cr = clamp(_mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(cr, _mm_srli_epi64(cr, 32)), one), 1));
    const __m128i yOdd = _mm_srli_epi64(y, 32);
    __m128i w = _mm_or_si128(_mm_or_si128(y, _mm_slli_epi32(cb, 8)),
                             _mm_or_si128(_mm_slli_epi32(yOdd, 16), _mm_slli_epi32(cr, 24)));
    w = _mm_shuffle_epi32(w, _MM_SHUFFLE(3, 1, 2, 0));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), w);
}

// Hosts with AVX2 (found once at start-up) take the eight-wide and SSE4 forms below.
const bool gAvx2 = HostAvx2();

#define KORVO_AVX2 __attribute__((target("avx2")))

// YuvPairs4 for eight pixels (16 bytes out), lane by lane the same operations.
KORVO_AVX2 void YuvPairs8(const uint32_t* src, uint8_t* out) {
    const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src));
    const __m256i m255 = _mm256_set1_epi32(255), zero = _mm256_setzero_si256();
    const __m256i r = _mm256_and_si256(_mm256_srli_epi32(p, 16), m255),
                  g = _mm256_and_si256(_mm256_srli_epi32(p, 8), m255);
    const __m256i b = _mm256_and_si256(p, m255);
    const __m256i rg = _mm256_or_si256(r, _mm256_slli_epi32(g, 16)),
                  b1 = _mm256_or_si256(b, _mm256_set1_epi32(1 << 16));
    const __m256i k128 = _mm256_set1_epi32(128), one = _mm256_set1_epi32(1);
    const __m256i yW0 = _mm256_set1_epi32(66 | 129 << 16), yW1 = _mm256_set1_epi32(25 | 128 << 16);
    const __m256i bW0 = _mm256_set1_epi32(int32_t(uint16_t(-38)) | -74 * 65536),
                  bW1 = _mm256_set1_epi32(112 | 128 << 16);
    const __m256i rW0 = _mm256_set1_epi32(112 | -94 * 65536),
                  rW1 = _mm256_set1_epi32(int32_t(uint16_t(-18)) | 128 << 16);
    __m256i y = _mm256_add_epi32(_mm256_madd_epi16(rg, yW0), _mm256_madd_epi16(b1, yW1));
    y = _mm256_min_epi32(
        _mm256_max_epi32(_mm256_add_epi32(_mm256_srai_epi32(y, 8), _mm256_set1_epi32(16)), zero), m255);
    __m256i cb = _mm256_add_epi32(_mm256_madd_epi16(rg, bW0), _mm256_madd_epi16(b1, bW1));
    __m256i cr = _mm256_add_epi32(_mm256_madd_epi16(rg, rW0), _mm256_madd_epi16(b1, rW1));
    cb = _mm256_add_epi32(_mm256_srai_epi32(cb, 8), k128);
    cr = _mm256_add_epi32(_mm256_srai_epi32(cr, 8), k128);
    cb = _mm256_srai_epi32(_mm256_add_epi32(_mm256_add_epi32(cb, _mm256_srli_epi64(cb, 32)), one), 1);
    cr = _mm256_srai_epi32(_mm256_add_epi32(_mm256_add_epi32(cr, _mm256_srli_epi64(cr, 32)), one), 1);
    cb = _mm256_min_epi32(_mm256_max_epi32(cb, zero), m255);
    cr = _mm256_min_epi32(_mm256_max_epi32(cr, zero), m255);
    const __m256i yOdd = _mm256_srli_epi64(y, 32);
    __m256i w = _mm256_or_si256(_mm256_or_si256(y, _mm256_slli_epi32(cb, 8)),
                                _mm256_or_si256(_mm256_slli_epi32(yOdd, 16), _mm256_slli_epi32(cr, 24)));
    w = _mm256_shuffle_epi32(w, _MM_SHUFFLE(3, 1, 2, 0));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(w));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 8), _mm256_extracti128_si256(w, 1));
}

// Four pixels of the vertical filter: each of red, green and blue of lines p0, p1 and p2 weighted by
// wPrev, wCur and wNext, (sum + 32) >> 6 clamped to 8 bits, as DisplayCopy's scalar loop does; packed as
// 0x00RRGGBB. w01 holds (wPrev, wCur) as 16-bit pairs, w2 (wNext, 0). The weights are 6-bit, so every sum
// is non-negative and the 16-bit products are exact.
inline __m128i Filter4(const uint32_t* p0, const uint32_t* p1, const uint32_t* p2, __m128i w01, __m128i w2) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p0));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p1));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p2));
    const __m128i m255 = _mm_set1_epi32(255), k32 = _mm_set1_epi32(32);
    __m128i out = _mm_setzero_si128();
    for (int shift = 16; shift >= 0; shift -= 8) {
        const __m128i sh = _mm_cvtsi32_si128(shift);
        const __m128i ca = _mm_and_si128(_mm_srl_epi32(a, sh), m255), cb = _mm_and_si128(_mm_srl_epi32(b, sh), m255);
        const __m128i cc = _mm_and_si128(_mm_srl_epi32(c, sh), m255);
        __m128i acc = _mm_add_epi32(_mm_madd_epi16(_mm_or_si128(ca, _mm_slli_epi32(cb, 16)), w01), _mm_madd_epi16(cc, w2));
        acc = _mm_srai_epi32(_mm_add_epi32(acc, k32), 6);
        const __m128i hi = _mm_cmpgt_epi32(acc, m255);
        acc = _mm_or_si128(_mm_andnot_si128(hi, acc), _mm_and_si128(hi, m255));
        out = _mm_or_si128(out, _mm_sll_epi32(acc, sh));
    }
    return out;
}

// Filter4 for eight pixels, lane by lane the same operations.
KORVO_AVX2 __m256i Filter8(const uint32_t* p0, const uint32_t* p1, const uint32_t* p2, __m256i w01, __m256i w2) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p0));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p1));
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p2));
    const __m256i m255 = _mm256_set1_epi32(255), k32 = _mm256_set1_epi32(32);
    __m256i out = _mm256_setzero_si256();
    for (int shift = 16; shift >= 0; shift -= 8) {
        const __m128i sh = _mm_cvtsi32_si128(shift);
        const __m256i ca = _mm256_and_si256(_mm256_srl_epi32(a, sh), m255);
        const __m256i cb = _mm256_and_si256(_mm256_srl_epi32(b, sh), m255);
        const __m256i cc = _mm256_and_si256(_mm256_srl_epi32(c, sh), m255);
        __m256i acc = _mm256_add_epi32(_mm256_madd_epi16(_mm256_or_si256(ca, _mm256_slli_epi32(cb, 16)), w01),
                                       _mm256_madd_epi16(cc, w2));
        acc = _mm256_min_epi32(_mm256_srai_epi32(_mm256_add_epi32(acc, k32), 6), m255);
        out = _mm256_or_si256(out, _mm256_sll_epi32(acc, sh));
    }
    return out;
}

// Filter8 when the weights sum to at most 128: every channel byte at once in 16-bit lanes, the bytes of
// lines p0 and p1 side by side weighted by one unsigned-by-signed byte multiply-add and line p2 by
// another (no sum can pass 255 x 128, so none saturates), (sum + 32) >> 6 packed back to bytes with
// unsigned saturation, which is the clamp to 255. W01 holds the bytes (wPrev, wCur), W2 (wNext, 0).
KORVO_AVX2 inline __m256i FilterHalf8(__m256i ab, __m256i c0, __m256i w01, __m256i w2) {
    const __m256i acc = _mm256_add_epi16(_mm256_maddubs_epi16(ab, w01), _mm256_maddubs_epi16(c0, w2));
    return _mm256_srli_epi16(_mm256_add_epi16(acc, _mm256_set1_epi16(32)), 6);
}
KORVO_AVX2 __m256i Filter8Bytes(const uint32_t* p0, const uint32_t* p1, const uint32_t* p2, __m256i w01, __m256i w2) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p0));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p1));
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p2));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lo = FilterHalf8(_mm256_unpacklo_epi8(a, b), _mm256_unpacklo_epi8(c, zero), w01, w2);
    const __m256i hi = FilterHalf8(_mm256_unpackhi_epi8(a, b), _mm256_unpackhi_epi8(c, zero), w01, w2);
    // Alpha as Filter8 leaves it: zero.
    return _mm256_and_si256(_mm256_packus_epi16(lo, hi), _mm256_set1_epi32(0x00FFFFFF));
}

// The filtered, gamma-mapped line of a display copy into YUV pairs, eight pixels at a time from pixel
// `done`; returns the pixels done.
KORVO_AVX2 int32_t FilterLine8(const uint32_t* l0, const uint32_t* l1, const uint32_t* l2, int32_t w, int32_t done,
                               int32_t wPrev, int32_t wCur, int32_t wNext, const uint8_t* gamma, bool gammaOn,
                               uint8_t* out) {
    const bool bytes = wPrev + wCur + wNext <= 128 && wPrev < 128 && wCur < 128 && wNext < 128;
    const __m256i w01 = bytes ? _mm256_set1_epi16(int16_t(wPrev | wCur << 8)) : _mm256_set1_epi32(wPrev | wCur << 16);
    const __m256i w2 = bytes ? _mm256_set1_epi16(int16_t(wNext)) : _mm256_set1_epi32(wNext);
    alignas(32) uint32_t q[8];
    for (; done + 8 <= w; done += 8) {
        _mm256_store_si256(reinterpret_cast<__m256i*>(q), bytes ? Filter8Bytes(l0 + done, l1 + done, l2 + done, w01, w2)
                                                                : Filter8(l0 + done, l1 + done, l2 + done, w01, w2));
        if (gammaOn)
            for (uint32_t& v : q)
                v = uint32_t(gamma[(v >> 16) & 255]) << 16 | uint32_t(gamma[(v >> 8) & 255]) << 8 | gamma[v & 255];
        YuvPairs8(q, out + done * 2);
    }
    return done;
}

// Hosts with AVX-512 and its byte dot products (found once at start-up) take the sixteen-wide forms below.
const bool gAvx512 = HostAvx512();
const bool gAvx512Vnni = gAvx512 && __builtin_cpu_supports("avx512vnni");

#define KORVO_AVX512VNNI __attribute__((target("avx2,avx512f,avx512bw,avx512vnni,prfchw")))

// GCC alone warns (falsely) that the AVX-512 shift intrinsics read an uninitialised value.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// Sixteen pixels (bytes blue, green, red, any) into their eight YUV 4:2:2 pairs (32 bytes out), the
// values YuvPairs4 gives. Green is copied into the fourth byte of each pixel so that each of Y, Cb and Cr
// is one dot product of the four bytes with signed byte weights (129 = 64 + 65, -74 = 2 x -37,
// -94 = 2 x -47), summed in 32 bits with the rounding and offset added first: ((s + 128) >> 8) + o is
// (s + 128 + 256 o) >> 8, so each value is the second byte of its sum (the sums stay under 65,536). No
// clamp is needed: from 8-bit components Y lies in 16..235 and Cb, Cr in 16..240. The chroma of a pair
// is the rounded byte average of its two pixels' values.
KORVO_AVX512VNNI inline void YuvPairs16(__m512i p, uint8_t* out) {
    const __m512i dupG = _mm512_set4_epi32(0x0D0E0D0C, 0x090A0908, 0x05060504, 0x01020100);
    const __m512i px = _mm512_shuffle_epi8(p, dupG);
    const __m512i y =
        _mm512_dpbusd_epi32(_mm512_set1_epi32(128 + 16 * 256), px, _mm512_set1_epi32(25 | 64 << 8 | 66 << 16 | 65 << 24));
    const __m512i cb = _mm512_dpbusd_epi32(
        _mm512_set1_epi32(128 + 128 * 256), px,
        _mm512_set1_epi32(int32_t(112u | uint32_t(uint8_t(-37)) << 8 | uint32_t(uint8_t(-38)) << 16 | uint32_t(uint8_t(-37)) << 24)));
    const __m512i cr = _mm512_dpbusd_epi32(
        _mm512_set1_epi32(128 + 128 * 256), px,
        _mm512_set1_epi32(int32_t(uint32_t(uint8_t(-18)) | uint32_t(uint8_t(-47)) << 8 | 112u << 16 | uint32_t(uint8_t(-47)) << 24)));
    // Each pixel's Cb in its second byte and Cr in its fourth; averaged with the other pixel of the pair,
    // the pair's low 32 bits hold its Cb and Cr where they go.
    const __m512i cbcr = _mm512_or_si512(cb, _mm512_slli_epi32(cr, 16));
    const __m512i chroma = _mm512_avg_epu8(cbcr, _mm512_srli_epi64(cbcr, 32));
    // Y of the pair's two pixels into its first and third bytes.
    const __m512i luma =
        _mm512_shuffle_epi8(y, _mm512_set4_epi32(-1, int32_t(0x800D8009u), -1, int32_t(0x80058001u)));
    const __m512i w = _mm512_mask_blend_epi8(0xAAAAAAAAAAAAAAAAull, luma, chroma);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm512_cvtepi64_epi32(w));
}

// FilterLine8 for sixteen pixels at a time, for weights that FilterLine8 takes byte by byte and no gamma:
// the same filter (each channel byte of lines l0, l1 and l2 weighted, (sum + 32) >> 6, clamped to 255)
// into YuvPairs16. The same columns of the line AHEAD (unless null), which the next line of the copy
// reads first, are asked for meanwhile: the frame buffer was just drawn by the raster threads, so its
// lines mostly come from other cores' caches. So are those of the depth row DEPTHAHEAD (unless null),
// which the copy's clear writes next, for writing. Returns the pixels done.
KORVO_AVX512VNNI int32_t FilterLine16(const uint32_t* l0, const uint32_t* l1, const uint32_t* l2, int32_t w,
                                      int32_t done, int32_t wPrev, int32_t wCur, int32_t wNext, uint8_t* out,
                                      const uint32_t* ahead, uint32_t* depthAhead) {
    const __m512i w01 = _mm512_set1_epi16(int16_t(wPrev | wCur << 8)), w2 = _mm512_set1_epi16(int16_t(wNext));
    const __m512i k512 = _mm512_set1_epi16(512), zero = _mm512_setzero_si512();
    for (; done + 16 <= w; done += 16) {
        if (ahead) _mm_prefetch(reinterpret_cast<const char*>(ahead + done), _MM_HINT_T0);
        if (depthAhead) __builtin_prefetch(depthAhead + done, 1, 3);  // for writing
        const __m512i a = _mm512_loadu_si512(l0 + done), b = _mm512_loadu_si512(l1 + done);
        const __m512i c = _mm512_loadu_si512(l2 + done);
        const __m512i lo = _mm512_add_epi16(_mm512_maddubs_epi16(_mm512_unpacklo_epi8(a, b), w01),
                                            _mm512_maddubs_epi16(_mm512_unpacklo_epi8(c, zero), w2));
        const __m512i hi = _mm512_add_epi16(_mm512_maddubs_epi16(_mm512_unpackhi_epi8(a, b), w01),
                                            _mm512_maddubs_epi16(_mm512_unpackhi_epi8(c, zero), w2));
        // (sum + 32) >> 6 as the rounded high half of sum x 512.
        const __m512i px = _mm512_packus_epi16(_mm512_mulhrs_epi16(lo, k512), _mm512_mulhrs_epi16(hi, k512));
        YuvPairs16(px, out + done * 2);
    }
    return done;
}

// The plain line (one tap of weight 64, no gamma) sixteen pixels at a time; returns the pixels done.
KORVO_AVX512VNNI int32_t PlainLine16(const uint32_t* src, int32_t w, uint8_t* out) {
    int32_t done = 0;
    for (; done + 16 <= w; done += 16) YuvPairs16(_mm512_loadu_si512(src + done), out + done * 2);
    return done;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// What a copy's clear writes: the colour word at the pixel format's precision, which of its bits are
// written, and the depth if it is.
struct ClearValues {
    uint32_t q, mask, z;
    bool zUp;
};

ClearValues ClearOf() {
    const State& s = St();
    uint32_t ar = s.bp[gxreg::kBPClearAR], gb = s.bp[gxreg::kBPClearGB];
    uint32_t color = ((ar >> 8) & 255) << 24 | (ar & 255) << 16 | ((gb >> 8) & 255) << 8 | (gb & 255);
    uint32_t z = s.bp[gxreg::kBPClearZ] & 0xFFFFFF;
    uint32_t bm = s.bp[gxreg::kBPBlendMode];
    uint32_t fmt = s.bp[gxreg::kBPPeControl] & 7;
    bool colorUp = (bm >> 3) & 1, alphaUp = ((bm >> 4) & 1) && fmt == 1;
    bool zUp = (s.bp[gxreg::kBPZMode] >> 4) & 1;
    uint32_t mask = (colorUp ? 0x00FFFFFFu : 0) | (alphaUp ? 0xFF000000u : 0);
    // The stored value keeps the format's precision.
    uint32_t a = color >> 24, rr = (color >> 16) & 255, g = (color >> 8) & 255, b = color & 255;
    uint32_t q;
    if (fmt == 1) {
        auto e6 = [](uint32_t v) { return ((v >> 2) << 2) | (v >> 6); };
        q = e6(a) << 24 | e6(rr) << 16 | e6(g) << 8 | e6(b);
    } else if (fmt == 2) {
        auto e5 = [](uint32_t v) { return ((v >> 3) << 3) | (v >> 5); };
        auto e6 = [](uint32_t v) { return ((v >> 2) << 2) | (v >> 6); };
        q = 0xFF000000u | e5(rr) << 16 | e6(g) << 8 | e5(b);
    } else {
        q = 0xFF000000u | (color & 0xFFFFFF);
    }
    if (fmt == 2) z = ((z >> 8) << 8) | (z >> 16);
    return {q, mask, z, zUp};
}

// Clears rows [y0, y1) of r (counted from its top): a whole-word store where every bit of the colour is
// written, else the masked merge.
void ClearRowsAny(const Rect& r, const ClearValues& cv, int32_t y0, int32_t y1) {
    // The values in locals, so that the compiler knows the stores below do not change them.
    const uint32_t q = cv.q, mask = cv.mask, keep = ~mask, set = q & mask, z = cv.z;
    const int32_t w = r.w;
    for (int32_t y = r.y + y0; y < r.y + y1; ++y) {
        const uint32_t i = uint32_t(y) * kEfbWidth + uint32_t(r.x);
        uint32_t* c = gColor + i;
        if (mask == 0xFFFFFFFFu) std::fill(c, c + w, q);
        else if (mask)
            for (int32_t x = 0; x < w; ++x) c[x] = (c[x] & keep) | set;
        if (cv.zUp) std::fill(gDepth + i, gDepth + i + w, z);
    }
}

// ClearRowsAny sixteen pixels at a time with whole-vector stores (hosts with AVX-512), which the compiler's
// baseline form of the loops does not make: the clear's time is mostly its stores.
KORVO_AVX512VNNI void ClearRows16(const Rect& r, const ClearValues& cv, int32_t y0, int32_t y1) {
    const __m512i q = _mm512_set1_epi32(int32_t(cv.q)), z = _mm512_set1_epi32(int32_t(cv.z));
    const __m512i keep = _mm512_set1_epi32(int32_t(~cv.mask));
    const uint32_t mask = cv.mask;
    const int32_t w = r.w;
    for (int32_t y = r.y + y0; y < r.y + y1; ++y) {
        const uint32_t i = uint32_t(y) * kEfbWidth + uint32_t(r.x);
        uint32_t* c = gColor + i;
        int32_t x = 0;
        if (mask == 0xFFFFFFFFu) {
            for (; x + 16 <= w; x += 16) _mm512_storeu_si512(c + x, q);
            for (; x < w; ++x) c[x] = cv.q;
        } else if (mask) {
            // Bit by bit: keep ? c : q.
            for (; x + 16 <= w; x += 16)
                _mm512_storeu_si512(c + x, _mm512_ternarylogic_epi32(keep, _mm512_loadu_si512(c + x), q, 0xCA));
            for (; x < w; ++x) c[x] = (c[x] & ~mask) | (cv.q & mask);
        }
        if (cv.zUp) {
            uint32_t* d = gDepth + i;
            for (x = 0; x + 16 <= w; x += 16) _mm512_storeu_si512(d + x, z);
            for (; x < w; ++x) d[x] = cv.z;
        }
    }
}

void ClearRows(const Rect& r, const ClearValues& cv, int32_t y0, int32_t y1) {
    if (gAvx512Vnni && !gReferencePath) ClearRows16(r, cv, y0, y1);
    else ClearRowsAny(r, cv, y0, y1);
}

void ClearRect(const Rect& r) { ClearRows(r, ClearOf(), 0, r.h); }

// Returns the bytes written (0 when the destination is refused). With CLEAR, the copy may clear the
// source rows itself as soon as no later line reads them, while they are still in the cache: it says so
// through CLEARED (else the caller clears the whole rectangle afterwards).
uint32_t DisplayCopy(uint32_t cmd, const Rect& r, const ClearValues* clear, bool& cleared) {
    const State& s = St();
    uint32_t yreg = s.bp[gxreg::kBPCopyYScale] & 0x1FF;
    if (yreg == 0) yreg = 256;
    uint32_t lines = yreg == 256 ? uint32_t(r.h) : uint32_t((r.h - 1) * 256 / yreg) + 1;
    uint32_t stride = (s.bp[gxreg::kBPCopyDstStride] & 0x3FF) * 32;
    // Pixels go out in pairs (4 bytes for 2): an odd width still writes a whole last pair.
    const uint32_t rowBytes = (uint32_t(r.w) + 1) / 2 * 4;
    if (stride < rowBytes) stride = rowBytes;
    // A small vertical scale makes many lines: the size must not wrap around 32 bits.
    const uint64_t bytes = uint64_t(stride) * (lines - 1) + rowBytes;
    uint8_t* dst = bytes <= 0xFFFFFFFFu ? gpmem::Write(DestAddr(), uint32_t(bytes), "display copy") : nullptr;
    if (!dst) return 0;

    uint32_t f0 = s.bp[gxreg::kBPCopyFilter0], f1 = s.bp[gxreg::kBPCopyFilter1];
    int32_t co[7] = {int32_t(f0 & 63), int32_t((f0 >> 6) & 63), int32_t((f0 >> 12) & 63), int32_t((f0 >> 18) & 63),
                     int32_t(f1 & 63), int32_t((f1 >> 6) & 63), int32_t((f1 >> 12) & 63)};
    int32_t wPrev = co[0] + co[1], wCur = co[2] + co[3] + co[4], wNext = co[5] + co[6];
    // The usual filter reads only the line itself, at full weight.
    const bool plain = wPrev == 0 && wNext == 0 && wCur == 64;

    uint32_t gammaSel = (cmd >> 7) & 3;
    uint8_t gamma[256];
    float gexp = gammaSel == 1 ? 1.0f / 1.7f : gammaSel == 2 ? 1.0f / 2.2f : 1.0f;
    for (int i = 0; i < 256; ++i)
        gamma[i] = gammaSel ? Clamp8(int32_t(std::pow(float(i) / 255.0f, gexp) * 255.0f + 0.5f)) : uint8_t(i);

    // The filtered line, kept between copies so that no copy allocates.
    static std::vector<int32_t> row;
    if (row.size() < size_t(r.w) * 3) row.resize(size_t(r.w) * 3);
    // Without vertical scaling line j reads source rows j - 1 to j + 1 (clamped to the rectangle), so
    // rows up to j - 2 are done with when line j begins.
    cleared = clear && yreg == 256 && !gReferencePath && !CaptureKeepsFrameBuffer();
    for (uint32_t j = 0; j < lines; ++j) {
        if (cleared && j >= 2) ClearRows(r, *clear, int32_t(j) - 2, int32_t(j) - 1);
        int32_t sy = int32_t(j * yreg / 256);
        if (sy >= r.h) sy = r.h - 1;
        int32_t ys[3] = {sy - 1 < 0 ? 0 : sy - 1, sy, sy + 1 >= r.h ? r.h - 1 : sy + 1};
        uint8_t* out = dst + j * stride;
        int32_t done = 0;  // pixels already written
        if (plain && gammaSel == 0 && !gReferencePath) {
            const uint32_t* src = &gColor[uint32_t(r.y + sy) * kEfbWidth + uint32_t(r.x)];
            if (gAvx512Vnni) done = PlainLine16(src, r.w, out);
            if (gAvx2)
                for (; done + 8 <= r.w; done += 8) YuvPairs8(src + done, out + done * 2);
            for (; done + 4 <= r.w; done += 4) YuvPairs4(src + done, out + done * 2);
            if (done == r.w) continue;
        } else if (!gReferencePath && r.w >= 4) {
            // The filtered (and gamma-mapped) line, four pixels at a time, then into pairs as above.
            const uint32_t* l0 = &gColor[uint32_t(r.y + ys[0]) * kEfbWidth + uint32_t(r.x)];
            const uint32_t* l1 = &gColor[uint32_t(r.y + ys[1]) * kEfbWidth + uint32_t(r.x)];
            const uint32_t* l2 = &gColor[uint32_t(r.y + ys[2]) * kEfbWidth + uint32_t(r.x)];
            const __m128i w01 = _mm_set1_epi32(wPrev | wCur << 16), w2 = _mm_set1_epi32(wNext);
            alignas(16) uint32_t q[4];
            if (gAvx512Vnni && gammaSel == 0 && wPrev + wCur + wNext <= 128 && wPrev < 128 && wCur < 128 && wNext < 128)
                done = FilterLine16(l0, l1, l2, r.w, done, wPrev, wCur, wNext, out,
                                    sy + 2 < r.h ? l1 + 2 * kEfbWidth : nullptr,
                                    cleared && clear->zUp && sy >= 1
                                        ? &gDepth[uint32_t(r.y + sy - 1) * kEfbWidth + uint32_t(r.x)]
                                        : nullptr);
            if (gAvx2) done = FilterLine8(l0, l1, l2, r.w, done, wPrev, wCur, wNext, gamma, gammaSel != 0, out);
            for (; done + 4 <= r.w; done += 4) {
                _mm_store_si128(reinterpret_cast<__m128i*>(q), Filter4(l0 + done, l1 + done, l2 + done, w01, w2));
                if (gammaSel)
                    for (uint32_t& v : q)
                        v = uint32_t(gamma[(v >> 16) & 255]) << 16 | uint32_t(gamma[(v >> 8) & 255]) << 8 | gamma[v & 255];
                YuvPairs4(q, out + done * 2);
            }
            if (done == r.w) continue;
        }
        if (plain) {
            // One tap of weight 64: (c * 64 + 32) >> 6 is c.
            const uint32_t* src = &gColor[uint32_t(r.y + sy) * kEfbWidth + uint32_t(r.x)];
            for (int32_t x = 0; x < r.w; ++x) {
                const uint32_t c = src[x];
                int32_t* o = &row[size_t(x) * 3];
                o[0] = gamma[(c >> 16) & 255], o[1] = gamma[(c >> 8) & 255], o[2] = gamma[c & 255];
            }
        } else {
            for (int32_t x = 0; x < r.w; ++x) {
                int32_t acc[3] = {0, 0, 0};
                int32_t w[3] = {wPrev, wCur, wNext};
                for (unsigned k = 0; k < 3; ++k) {
                    if (!w[k]) continue;
                    int32_t c[3];
                    Rgb(gColor[uint32_t(r.y + ys[k]) * kEfbWidth + uint32_t(r.x + x)], c);
                    for (unsigned i = 0; i < 3; ++i) acc[i] += c[i] * w[k];
                }
                for (unsigned i = 0; i < 3; ++i) row[size_t(x) * 3 + i] = gamma[Clamp8((acc[i] + 32) >> 6)];
            }
        }
        out += done * 2;
        for (int32_t x = done; x < r.w; x += 2) {
            const int32_t* c0 = &row[size_t(x) * 3];
            const int32_t* c1 = x + 1 < r.w ? &row[size_t(x + 1) * 3] : c0;
            out[0] = Clamp8(LumaY(c0));
            out[1] = Clamp8((ChromaB(c0) + ChromaB(c1) + 1) >> 1);
            out[2] = Clamp8(LumaY(c1));
            out[3] = Clamp8((ChromaR(c0) + ChromaR(c1) + 1) >> 1);
            out += 4;
        }
    }
    if (cleared) ClearRows(r, *clear, std::max(0, r.h - 2), r.h);
    return bytes;
}

// Encodes one texel value of a texture copy; channels as the target format stores them.
inline gxtex::Rgba CopyTexel(uint32_t fmt, uint32_t argb, uint32_t z) {
    uint8_t r = uint8_t(argb >> 16), g = uint8_t(argb >> 8), b = uint8_t(argb), a = uint8_t(argb >> 24);
    uint8_t zh = uint8_t(z >> 16), zm = uint8_t(z >> 8), zl = uint8_t(z);
    auto grey = [](uint8_t i, uint8_t al) { return gxtex::Rgba{i, i, i, al}; };
    int32_t c[3] = {r, g, b};
    uint8_t y = Clamp8(LumaY(c));
    switch (fmt) {
        case 0x0: case 0x1: return grey(y, y);
        case 0x2: case 0x3: return grey(y, a);
        case 0x20: case 0x28: return grey(r, r);
        case 0x22: case 0x23: return grey(r, a);
        case 0x27: return grey(a, a);
        case 0x29: return grey(g, g);
        case 0x2A: return grey(b, b);
        case 0x2B: return grey(g, r);
        case 0x2C: return grey(b, g);
        case 0x11: case 0x30: return grey(zh, zh);
        case 0x13: return grey(zm, zh);
        case 0x16: return {zh, zm, zl, 0xFF};
        case 0x39: return grey(zm, zm);
        case 0x3A: return grey(zl, zl);
        case 0x3C: return grey(zl, zm);
        default: return {r, g, b, a};
    }
}

constexpr uint32_t EncodeFormat(uint32_t fmt) {
    switch (fmt) {
        case 0x0: case 0x20: case 0x30: return gxtex::kI4;
        case 0x1: case 0x27: case 0x28: case 0x29: case 0x2A: case 0x11: case 0x39: case 0x3A: return gxtex::kI8;
        case 0x2: case 0x22: return gxtex::kIA4;
        case 0x3: case 0x23: case 0x2B: case 0x2C: case 0x13: case 0x3C: return gxtex::kIA8;
        case 0x4: return gxtex::kRGB565;
        case 0x5: return gxtex::kRGB5A3;
        default: return gxtex::kRGBA8;
    }
}

// The source of a copy's texel (x, y): the frame buffer's colour and depth there, or with the 2 x 2 box
// filter their averages, rounding (sum + 2) / 4.
template <bool Half>
inline void CopySource(const Rect& r, uint32_t x, uint32_t y, uint32_t& argb, uint32_t& z) {
    if (!Half) {
        const uint32_t i = uint32_t(r.y + int32_t(y)) * kEfbWidth + uint32_t(r.x + int32_t(x));
        argb = gColor[i], z = gDepth[i];
        return;
    }
    uint32_t acc[4] = {0, 0, 0, 0};
    uint64_t zacc = 0;
    for (uint32_t dy = 0; dy < 2; ++dy)
        for (uint32_t dx = 0; dx < 2; ++dx) {
            const uint32_t i =
                uint32_t(r.y + int32_t(2 * y + dy)) * kEfbWidth + uint32_t(r.x + int32_t(2 * x + dx));
            const uint32_t c = gColor[i];
            acc[0] += (c >> 16) & 255, acc[1] += (c >> 8) & 255, acc[2] += c & 255, acc[3] += c >> 24;
            zacc += gDepth[i];
        }
    argb = ((acc[3] + 2) >> 2) << 24 | ((acc[0] + 2) >> 2) << 16 | ((acc[1] + 2) >> 2) << 8 |
           ((acc[2] + 2) >> 2);
    z = uint32_t((zacc + 2) >> 2);
}

// Rows of four texels of an RGB565 copy on hosts with AVX2, from the frame
// buffer's colours (Half: the 2 x 2 box averages of eight source pixels on each of two lines): the
// quantisation (2 c max + 255) / 510 made exactly as ((2 c max + 255) >> 1) * 0x8081 >> 23, which equals
// it for every 8-bit c; stored big-endian as EncodeRgb565 does.
KORVO_AVX2 inline __m128i Quantise5Or6(__m128i c, int32_t twiceMax) {
    const __m128i x = _mm_add_epi32(_mm_mullo_epi32(c, _mm_set1_epi32(twiceMax)), _mm_set1_epi32(255));
    return _mm_srli_epi32(_mm_mullo_epi32(_mm_srli_epi32(x, 1), _mm_set1_epi32(0x8081)), 23);
}

template <bool Half>
KORVO_AVX2 void Rgb565Row4(const Rect& r, uint32_t x, uint32_t y, uint8_t* out) {
    const __m128i m255 = _mm_set1_epi32(255);
    __m128i cr, cg, cb;
    if (!Half) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(
            &gColor[uint32_t(r.y + int32_t(y)) * kEfbWidth + uint32_t(r.x + int32_t(x))]));
        cr = _mm_and_si128(_mm_srli_epi32(p, 16), m255), cg = _mm_and_si128(_mm_srli_epi32(p, 8), m255);
        cb = _mm_and_si128(p, m255);
    } else {
        __m128i sum[3] = {_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128()};
        for (uint32_t dy = 0; dy < 2; ++dy) {
            const uint32_t* row =
                &gColor[uint32_t(r.y + int32_t(2 * y + dy)) * kEfbWidth + uint32_t(r.x + int32_t(2 * x))];
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4));
            for (int ch = 0; ch < 3; ++ch) {
                const int shift = 16 - 8 * ch;
                const __m128i ca = _mm_and_si128(_mm_srl_epi32(a, _mm_cvtsi32_si128(shift)), m255);
                const __m128i cb2 = _mm_and_si128(_mm_srl_epi32(b, _mm_cvtsi32_si128(shift)), m255);
                sum[ch] = _mm_add_epi32(sum[ch], _mm_hadd_epi32(ca, cb2));  // pairs side by side
            }
        }
        const __m128i two = _mm_set1_epi32(2);
        cr = _mm_srli_epi32(_mm_add_epi32(sum[0], two), 2);
        cg = _mm_srli_epi32(_mm_add_epi32(sum[1], two), 2);
        cb = _mm_srli_epi32(_mm_add_epi32(sum[2], two), 2);
    }
    const __m128i v = _mm_or_si128(
        _mm_or_si128(_mm_slli_epi32(Quantise5Or6(cr, 62), 11), _mm_slli_epi32(Quantise5Or6(cg, 126), 5)),
        Quantise5Or6(cb, 62));
    // The low two bytes of each lane, high byte first.
    const __m128i order = _mm_setr_epi8(1, 0, 5, 4, 9, 8, 13, 12, -1, -1, -1, -1, -1, -1, -1, -1);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(v, order));
}

// One whole 4 x 4 tile of an RGB565 copy without the box filter on hosts with AVX2, from the frame buffer's
// colours at (X, Y): sixteen texels in 16-bit lanes at once. Each channel is quantised as Rgb565Row4 does,
// ((2 c max + 255) >> 1) * 0x8081 >> 23, here as the high half of the 16-bit product shifted right by 7,
// which is the same number (every term fits 16 bits); stored big-endian in the tile's row order (32 bytes).
KORVO_AVX2 inline __m256i Quantise16(__m256i c, int16_t twiceMax) {
    const __m256i x = _mm256_add_epi16(_mm256_mullo_epi16(c, _mm256_set1_epi16(twiceMax)), _mm256_set1_epi16(255));
    return _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_srli_epi16(x, 1), _mm256_set1_epi16(int16_t(0x8081))), 7);
}
KORVO_AVX2 void Rgb565Tile(const Rect& r, uint32_t x, uint32_t y, uint8_t* out) {
    const uint32_t* p = &gColor[uint32_t(r.y + int32_t(y)) * kEfbWidth + uint32_t(r.x + int32_t(x))];
    auto row = [&](uint32_t k) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k * kEfbWidth)); };
    // Rows 0 and 1 in `a`, 2 and 3 in `b`: the packs below put rows 0 and 2 in the low half, 1 and 3 in
    // the high half of each 16-bit vector.
    const __m256i a = _mm256_setr_m128i(row(0), row(1)), b = _mm256_setr_m128i(row(2), row(3));
    const __m256i m255 = _mm256_set1_epi32(255);
    const __m256i r16 = _mm256_packus_epi32(_mm256_and_si256(_mm256_srli_epi32(a, 16), m255),
                                            _mm256_and_si256(_mm256_srli_epi32(b, 16), m255));
    const __m256i g16 = _mm256_packus_epi32(_mm256_and_si256(_mm256_srli_epi32(a, 8), m255),
                                            _mm256_and_si256(_mm256_srli_epi32(b, 8), m255));
    const __m256i b16 = _mm256_packus_epi32(_mm256_and_si256(a, m255), _mm256_and_si256(b, m255));
    const __m256i v = _mm256_or_si256(
        _mm256_or_si256(_mm256_slli_epi16(Quantise16(r16, 62), 11), _mm256_slli_epi16(Quantise16(g16, 126), 5)),
        Quantise16(b16, 62));
    const __m256i swap = _mm256_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14, 1, 0, 3, 2, 5, 4, 7,
                                          6, 9, 8, 11, 10, 13, 12, 15, 14);
    // 64-bit words: row 0, row 2, row 1, row 3 -> rows 0 to 3.
    const __m256i rows = _mm256_permute4x64_epi64(_mm256_shuffle_epi8(v, swap), _MM_SHUFFLE(3, 1, 2, 0));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), rows);
}

// Four whole 4 x 4 tiles side by side of an RGB565 copy without the box filter (hosts with AVX-512), from
// the frame buffer's colours at (X, Y): each row of sixteen pixels one load (one cache line when X is a
// multiple of sixteen), the quantisation that of Rgb565Tile, the four tiles' 128 bytes stored in memory
// order.
#if defined(__GNUC__) && !defined(__clang__)  // (the same false warnings as above, from the intrinsics)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
__attribute__((target("avx2,avx512f,avx512bw"))) inline __m512i Quantise32(__m512i c, int16_t twiceMax) {
    const __m512i x = _mm512_add_epi16(_mm512_mullo_epi16(c, _mm512_set1_epi16(twiceMax)), _mm512_set1_epi16(255));
    return _mm512_srli_epi16(_mm512_mulhi_epu16(_mm512_srli_epi16(x, 1), _mm512_set1_epi16(int16_t(0x8081))), 7);
}
// One channel's 16-bit values of two rows A and B of sixteen pixels: within each 128-bit lane k, tile
// k's row of A then its row of B.
template <unsigned Shift>
__attribute__((target("avx2,avx512f,avx512bw"))) inline __m512i Channel32(__m512i a, __m512i b) {
    const __m512i m255 = _mm512_set1_epi32(255);
    return _mm512_packus_epi32(_mm512_and_si512(_mm512_srli_epi32(a, Shift), m255),
                               _mm512_and_si512(_mm512_srli_epi32(b, Shift), m255));
}
// The RGB565 words of rows A and B, laid out as Channel32 lays them out.
__attribute__((target("avx2,avx512f,avx512bw"))) inline __m512i Rgb565Rows32(__m512i a, __m512i b) {
    return _mm512_ternarylogic_epi32(_mm512_slli_epi16(Quantise32(Channel32<16>(a, b), 62), 11),
                                     _mm512_slli_epi16(Quantise32(Channel32<8>(a, b), 126), 5),
                                     Quantise32(Channel32<0>(a, b), 62), 0xFE);
}
__attribute__((target("avx2,avx512f,avx512bw"))) void Rgb565Tiles4(const Rect& r, uint32_t x, uint32_t y,
                                                                     uint8_t* out) {
    const uint32_t* p = &gColor[uint32_t(r.y + int32_t(y)) * kEfbWidth + uint32_t(r.x + int32_t(x))];
    // The same columns of the next row of tiles are asked for now: the frame buffer was just drawn by
    // the raster threads, so its lines mostly come from other cores' caches, slowly.
    if (y + 8 <= uint32_t(r.h))
        for (uint32_t k = 4; k < 8; ++k) _mm_prefetch(reinterpret_cast<const char*>(p + k * kEfbWidth), _MM_HINT_T0);
    const __m512i r0 = _mm512_loadu_si512(p), r1 = _mm512_loadu_si512(p + kEfbWidth);
    const __m512i r2 = _mm512_loadu_si512(p + 2 * kEfbWidth), r3 = _mm512_loadu_si512(p + 3 * kEfbWidth);
    const __m512i swap = _mm512_set4_epi32(0x0E0F0C0D, 0x0A0B0809, 0x06070405, 0x02030001);
    const __m512i v01 = _mm512_shuffle_epi8(Rgb565Rows32(r0, r1), swap);
    const __m512i v23 = _mm512_shuffle_epi8(Rgb565Rows32(r2, r3), swap);
    // Tile k is lane k of v01 (rows 0 and 1) followed by lane k of v23 (rows 2 and 3).
    _mm512_storeu_si512(out, _mm512_permutex2var_epi64(v01, _mm512_setr_epi64(0, 1, 8, 9, 2, 3, 10, 11), v23));
    _mm512_storeu_si512(out + 64, _mm512_permutex2var_epi64(v01, _mm512_setr_epi64(4, 5, 12, 13, 6, 7, 14, 15), v23));
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// One row of eight texels of an 8-bit copy that takes one channel's byte as it is (byte CH of each
// frame-buffer word: 0 blue, 1 green, 2 red, 3 alpha), from (X, Y) into OUT.
KORVO_AVX2 void ByteRow8(const Rect& r, uint32_t x, uint32_t y, uint32_t ch, uint8_t* out) {
    const uint32_t* p = &gColor[uint32_t(r.y + int32_t(y)) * kEfbWidth + uint32_t(r.x + int32_t(x))];
    const int8_t k = int8_t(ch);
    const __m128i pick = _mm_setr_epi8(k, int8_t(k + 4), int8_t(k + 8), int8_t(k + 12), -1, -1, -1, -1, -1, -1, -1,
                                       -1, -1, -1, -1, -1);
    const __m128i lo = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), pick);
    const __m128i hi = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4)), pick);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi32(lo, hi));
}

// Two whole 8 x 4 tiles side by side of an 8-bit copy that takes channel byte CH as it is (hosts with
// AVX-512), from (X, Y): each row of sixteen pixels one load narrowed to its sixteen bytes, the first
// eight going to the first tile and the rest to the second (64 bytes in memory order). The next row of
// tiles is prefetched, as in Rgb565Tiles4.
#if defined(__GNUC__) && !defined(__clang__)  // (the same false warnings as above, from the intrinsics)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
__attribute__((target("avx2,avx512f,avx512bw"))) void ByteTiles2(const Rect& r, uint32_t x, uint32_t y, uint32_t ch,
                                                                   uint8_t* out) {
    const uint32_t* p = &gColor[uint32_t(r.y + int32_t(y)) * kEfbWidth + uint32_t(r.x + int32_t(x))];
    if (y + 8 <= uint32_t(r.h))
        for (uint32_t k = 4; k < 8; ++k) _mm_prefetch(reinterpret_cast<const char*>(p + k * kEfbWidth), _MM_HINT_T0);
    const __m128i sh = _mm_cvtsi32_si128(int(8 * ch));
    __m128i row[4];
    for (uint32_t k = 0; k < 4; ++k) row[k] = _mm512_cvtepi32_epi8(_mm512_srl_epi32(_mm512_loadu_si512(p + k * kEfbWidth), sh));
    __m128i* o = reinterpret_cast<__m128i*>(out);
    _mm_storeu_si128(o, _mm_unpacklo_epi64(row[0], row[1]));
    _mm_storeu_si128(o + 1, _mm_unpacklo_epi64(row[2], row[3]));
    _mm_storeu_si128(o + 2, _mm_unpackhi_epi64(row[0], row[1]));
    _mm_storeu_si128(o + 3, _mm_unpackhi_epi64(row[2], row[3]));
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// A texture copy in one pass, for a target stored in 8, 16 or 32 bits a texel: each texel converted as
// CopyTexel does and stored as EncodeLevel stores it, tile by tile in memory order, so the format's
// choices are made once per copy instead of per texel. The same bytes as the two passes of the
// reference path (padding texels of partial tiles stay zero).
template <uint32_t Fmt, bool Half>
void CopyTiled(const Rect& r, uint32_t w, uint32_t h, uint8_t* dst) {
    constexpr uint32_t enc = EncodeFormat(Fmt);
    constexpr uint32_t bits = enc == gxtex::kI8 ? 8 : enc == gxtex::kRGBA8 ? 32 : 16;
    constexpr uint32_t tw = bits == 8 ? 8 : 4, th = 4, tileBytes = bits == 32 ? 64 : 32;
    const uint32_t tilesX = (w + tw - 1) / tw, tilesY = (h + th - 1) / th;
    if (w % tw || h % th) std::memset(dst, 0, size_t(tilesX) * tilesY * tileBytes);
    for (uint32_t ty = 0; ty < tilesY; ++ty)
        for (uint32_t tx = 0; tx < tilesX; ++tx) {
            uint8_t* tile = dst + size_t(ty * tilesX + tx) * tileBytes;
            const uint32_t yn = std::min(th, h - ty * th), xn = std::min(tw, w - tx * tw);
            // Alpha and red copies store their channel's byte unchanged: the intensity of a grey texel is
            // its value.
            if constexpr (!Half && (Fmt == 0x27 || Fmt == 0x28)) {
                constexpr uint32_t ch = Fmt == 0x27 ? 3 : 2;
                if (gAvx512 && yn == 4 && (tx + 2) * 8 <= w) {
                    ByteTiles2(r, tx * 8, ty * 4, ch, tile);
                    ++tx;
                    continue;
                }
                if (gAvx2 && xn == 8) {
                    for (uint32_t yy = 0; yy < yn; ++yy) ByteRow8(r, tx * 8, ty * 4 + yy, ch, tile + yy * 8);
                    continue;
                }
            }
            if constexpr (Fmt == 0x4) {
                if (!Half && gAvx512 && yn == 4 && (tx + 4) * 4 <= w) {
                    Rgb565Tiles4(r, tx * 4, ty * 4, tile);
                    tx += 3;
                    continue;
                }
                if (!Half && gAvx2 && xn == 4 && yn == 4) {
                    Rgb565Tile(r, tx * 4, ty * 4, tile);
                    continue;
                }
                if (gAvx2 && xn == 4) {
                    for (uint32_t yy = 0; yy < yn; ++yy)
                        Rgb565Row4<Half>(r, tx * 4, ty * 4 + yy, tile + yy * 8);
                    continue;
                }
            }
            for (uint32_t yy = 0; yy < yn; ++yy)
                for (uint32_t xx = 0; xx < xn; ++xx) {
                    uint32_t argb, z;
                    CopySource<Half>(r, tx * tw + xx, ty * th + yy, argb, z);
                    const gxtex::Rgba c = CopyTexel(Fmt, argb, z);
                    if constexpr (bits == 8) {
                        tile[yy * 8 + xx] = uint8_t(gxtex::Luma(c));
                    } else if constexpr (bits == 32) {
                        uint8_t* p = tile + (yy * 4 + xx) * 2;
                        p[0] = c.a, p[1] = c.r, p[32] = c.g, p[33] = c.b;
                    } else {
                        uint16_t v;
                        if constexpr (enc == gxtex::kRGB565)
                            v = gxtex::detail::EncodeRgb565(c);
                        else if constexpr (enc == gxtex::kRGB5A3)
                            v = gxtex::detail::EncodeRgb5a3(c);
                        else
                            v = gxtex::detail::EncodeIa8(c);
                        gxtex::detail::Store16(tile + (yy * 4 + xx) * 2, v);
                    }
                }
        }
}

// The one-pass copy for the formats the game copies every frame; false for the others.
template <bool Half>
bool CopyFast(uint32_t fmt, const Rect& r, uint32_t w, uint32_t h, uint8_t* dst) {
    switch (fmt) {
        case 0x1:
            CopyTiled<0x1, Half>(r, w, h, dst);
            return true;
        case 0x3:
            CopyTiled<0x3, Half>(r, w, h, dst);
            return true;
        case 0x4:
            CopyTiled<0x4, Half>(r, w, h, dst);
            return true;
        case 0x5:
            CopyTiled<0x5, Half>(r, w, h, dst);
            return true;
        case 0x6:
            CopyTiled<0x6, Half>(r, w, h, dst);
            return true;
        case 0x16:
            CopyTiled<0x16, Half>(r, w, h, dst);
            return true;
        case 0x27:
            CopyTiled<0x27, Half>(r, w, h, dst);
            return true;
        case 0x28:
            CopyTiled<0x28, Half>(r, w, h, dst);
            return true;
        default:
            return false;
    }
}

void TextureCopy(uint32_t cmd, const Rect& r) {
    uint32_t fmt = (cmd >> 17) & 0x3F;
    bool half = (cmd >> 9) & 1;
    uint32_t w = half ? uint32_t(r.w) / 2 : uint32_t(r.w), h = half ? uint32_t(r.h) / 2 : uint32_t(r.h);
    if (w == 0 || h == 0) return;
    uint32_t enc = EncodeFormat(fmt);
    uint32_t size = gxtex::LevelSize(enc, w, h);
    if (!gReferencePath) {
        uint8_t* dst = gpmem::Write(DestAddr(), size, "texture copy");
        if (!dst) return;
        if (half ? CopyFast<true>(fmt, r, w, h, dst) : CopyFast<false>(fmt, r, w, h, dst)) {
            InvalidateTextureCache();
            return;
        }
    }
    // The converted texels, kept between copies so that no copy allocates (every one is written).
    static std::vector<gxtex::Rgba> img;
    if (img.size() < size_t(w) * h) img.resize(size_t(w) * h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            uint32_t argb, z;
            if (half)
                CopySource<true>(r, x, y, argb, z);
            else
                CopySource<false>(r, x, y, argb, z);
            img[size_t(y) * w + x] = CopyTexel(fmt, argb, z);
        }
    uint8_t* dst = gpmem::Write(DestAddr(), size, "texture copy");
    if (!dst) return;
    // The encoder clears the whole level before it stores texels, so it writes straight into memory.
    gxtex::EncodeLevel(enc, img.data(), w, h, dst);
    InvalidateTextureCache();
}

}  // namespace

uint32_t* EfbColor() { return gColor; }
uint32_t* EfbDepth() { return gDepth; }

uint32_t EfbPeekColor(int x, int y) {
    RasterFlush();
    if (x < 0 || y < 0 || x >= kEfbWidth || y >= kEfbHeight) return 0;
    return gColor[y * kEfbWidth + x];
}

uint32_t EfbPeekDepth(int x, int y) {
    RasterFlush();
    if (x < 0 || y < 0 || x >= kEfbWidth || y >= kEfbHeight) return 0;
    return gDepth[y * kEfbWidth + x];
}

void EfbClear() {
    RasterFlush();
    for (auto& c : gColor) c = 0xFF000000u;
    for (auto& z : gDepth) z = 0xFFFFFF;
}

void CopyExecute(uint32_t cmd) {
    RasterFlush();
    Rect r = SourceRect();
    if (r.w <= 0 || r.h <= 0) return;
    if ((cmd >> 14) & 1) {
        const bool clear = (cmd >> 11) & 1;
        const ClearValues cv = clear ? ClearOf() : ClearValues{};
        bool cleared = false;
        uint32_t bytes = DisplayCopy(cmd, r, clear ? &cv : nullptr, cleared);
        const State& s = St();
        uint32_t yreg = s.bp[gxreg::kBPCopyYScale] & 0x1FF;
        if (yreg == 0) yreg = 256;
        uint32_t lines = yreg == 256 ? uint32_t(r.h) : uint32_t((r.h - 1) * 256 / yreg) + 1;
        CaptureDisplayCopy(DestAddr(), bytes, uint32_t(r.w), lines);  // a frame ends
        if (clear && !cleared) ClearRows(r, cv, 0, r.h);
    } else {
        TextureCopy(cmd, r);
        if ((cmd >> 11) & 1) ClearRect(r);
    }
    // A display copy ends a frame: every decoded texture is checked against its bytes again in the next.
    if ((cmd >> 14) & 1) InvalidateTextureCache();
}

void Reset() {
    RasterFlush();
    State& s = St();
    // The serial keeps growing across resets so that no derived state is mistaken for current.
    uint64_t serial = s.stateSerial, vtxSerial = s.vtxSerial, xfSerial = s.xfSerial;
    std::memset(&s, 0, sizeof s);
    s.bpMask = 0xFFFFFF;
    s.stateSerial = serial + 1;
    s.vtxSerial = vtxSerial + 1;
    s.xfSerial = xfSerial + 1;
    std::memset(TlutMem(), 0, 0x80000);
    InvalidateTextureCache();
    EfbClear();
}

}  // namespace gp
