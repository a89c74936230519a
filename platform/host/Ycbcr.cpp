#include "platform/host/Ycbcr.h"

#include <emmintrin.h>
#include <immintrin.h>

#include <cstring>

namespace {

// ---- The double-precision formula -------------------------------------------------------------------------

// The formula's products, one table per term: the sums below are the same double operations in the same
// order as the per-pixel formula, so the picture is the same to the bit at a fraction of the cost.
struct YCbCrTerms {
    double luma[256], rFromCr[256], gFromCb[256], gFromCr[256], bFromCb[256];
    YCbCrTerms() {
        for (int i = 0; i < 256; ++i) {
            const int c = i - 128;
            luma[i] = 1.164383 * (i - 16);
            rFromCr[i] = 1.596027 * c;
            gFromCb[i] = 0.391762 * c;
            gFromCr[i] = 0.812968 * c;
            bFromCb[i] = 2.017232 * c;
        }
    }
};

const YCbCrTerms& Terms() {
    static const YCbCrTerms terms;
    return terms;
}

// v rounded to the nearest whole number (halves away from zero) and clamped to 0..255. Below 0.5 the
// rounded value is at most 0 and from 254.5 on at least 255; in between, v minus its whole part is
// exact (Sterbenz), so the half test is exact too.
inline uint8_t Clamp255(double v) {
    if (!(v >= 0.5)) return 0;
    if (v >= 254.5) return 255;
    const int whole = int(v);
    return uint8_t(whole + (v - whole >= 0.5));
}

inline void ToRgb(const YCbCrTerms& t, uint8_t y, uint8_t cb, uint8_t cr, uint8_t* rgb) {
    const double l = t.luma[y];
    rgb[0] = Clamp255(l + t.rFromCr[cr]);
    rgb[1] = Clamp255(l - t.gFromCb[cb] - t.gFromCr[cr]);
    rgb[2] = Clamp255(l + t.bFromCb[cb]);
}

// Clamp255 of two values at once, by the same steps.
inline __m128i Clamp255x2(__m128d v) {
    v = _mm_min_pd(_mm_max_pd(v, _mm_setzero_pd()), _mm_set1_pd(255.0));
    const __m128d whole = _mm_cvtepi32_pd(_mm_cvttpd_epi32(v));
    const __m128d up = _mm_and_pd(_mm_cmpge_pd(_mm_sub_pd(v, whole), _mm_set1_pd(0.5)), _mm_set1_pd(1.0));
    return _mm_cvttpd_epi32(_mm_add_pd(whole, up));
}

// The two pixels of a pair (they share their chroma), each channel of both in one step.
inline void ToRgbPair(const YCbCrTerms& t, uint8_t y0, uint8_t y1, uint8_t cb, uint8_t cr, uint8_t* rgb) {
    const __m128d l = _mm_set_pd(t.luma[y1], t.luma[y0]);
    const __m128i r = Clamp255x2(_mm_add_pd(l, _mm_set1_pd(t.rFromCr[cr])));
    const __m128i g = Clamp255x2(_mm_sub_pd(_mm_sub_pd(l, _mm_set1_pd(t.gFromCb[cb])), _mm_set1_pd(t.gFromCr[cr])));
    const __m128i b = Clamp255x2(_mm_add_pd(l, _mm_set1_pd(t.bFromCb[cb])));
    alignas(16) int32_t rs[4], gs[4], bs[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(rs), r);
    _mm_store_si128(reinterpret_cast<__m128i*>(gs), g);
    _mm_store_si128(reinterpret_cast<__m128i*>(bs), b);
    rgb[0] = uint8_t(rs[0]), rgb[1] = uint8_t(gs[0]), rgb[2] = uint8_t(bs[0]);
    rgb[3] = uint8_t(rs[1]), rgb[4] = uint8_t(gs[1]), rgb[5] = uint8_t(bs[1]);
}

// Pixels x0 .. width-1 of one row, pair by pair: packed RGB, or 4 bytes a pixel when `rgbx`.
void RowTail(const YCbCrTerms& t, const uint8_t* in, uint32_t x0, uint32_t width, uint8_t* out, bool rgbx,
             bool rgbOrder) {
    for (uint32_t x = x0; x < width; x += 2) {
        const uint8_t* p = in + size_t(x) * 2;
        uint8_t px[6];
        ToRgbPair(t, p[0], p[2], p[1], p[3], px);
        const uint32_t n = x + 1 < width ? 2 : 1;
        for (uint32_t i = 0; i < n; ++i) {
            const uint8_t* c = px + i * 3;
            if (!rgbx) {
                std::memcpy(out + size_t(x + i) * 3, c, 3);
                continue;
            }
            uint8_t* o = out + size_t(x + i) * 4;
            o[0] = rgbOrder ? c[0] : c[2], o[1] = c[1], o[2] = rgbOrder ? c[2] : c[0], o[3] = 255;
        }
    }
}

// ---- Eight pixels at once in whole numbers ------------------------------------------------------------------
//
// With every coefficient times 10^6 the formula is exact in 32-bit integers: N = 1164383 (Y - 16) +
// 1596027 (Cr - 128) for R, and so on, and the rounded, clamped value is floor((N + 500000) / 10^6) clamped
// to 0..255. The double sum is within 10^-13 of N / 10^6, so the two agree wherever N / 10^6 is not a
// half; of the colours where it is a half (sixteen, all in G), the double sum falls just below the half for
// two, whose N is taken one lower here. The vi tests check all 2^24 colours against the formula.

bool HostHasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
const bool gAvx2 = HostHasAvx2();

#define KORVO_AVX2 __attribute__((target("avx2")))

// floor((n + 500000) / 10^6) clamped to 0..255. With m clamped to 0 .. 255 * 10^6 the quotient is
// floor(floor(m / 64) / 15625). For k = floor(m / 64), (k + 0.5) / 15625 lies at least 0.5 / 15625 (3.2e-5)
// from a whole number, and the float product (k + 0.5) x (1 / 15625), below 256, is within 2^-23 relative
// (3.05e-5) of it, so truncation gives the quotient without a division.
KORVO_AVX2 inline __m256i Rounded8(__m256i n) {
    __m256i m = _mm256_add_epi32(n, _mm256_set1_epi32(500000));
    m = _mm256_min_epi32(_mm256_max_epi32(m, _mm256_setzero_si256()), _mm256_set1_epi32(255000000));
    const __m256 k = _mm256_add_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(m, 6)), _mm256_set1_ps(0.5f));
    return _mm256_cvttps_epi32(_mm256_mul_ps(k, _mm256_set1_ps(1.0f / 15625.0f)));
}

// The four pairs of 16 bytes as eight words B | G << 8 | R << 16 | 255 << 24 (R and B swapped with
// `rgbOrder`): in memory order B, G, R, 255 or R, G, B, 255.
KORVO_AVX2 inline __m256i Pixels8(const uint8_t* in, bool rgbOrder) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i lumaAt = _mm_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i cbAt = _mm_setr_epi8(1, 1, 5, 5, 9, 9, 13, 13, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i crAt = _mm_setr_epi8(3, 3, 7, 7, 11, 11, 15, 15, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m256i y = _mm256_cvtepu8_epi32(_mm_shuffle_epi8(bytes, lumaAt));
    const __m256i cb = _mm256_cvtepu8_epi32(_mm_shuffle_epi8(bytes, cbAt));
    const __m256i cr = _mm256_cvtepu8_epi32(_mm_shuffle_epi8(bytes, crAt));
    const __m256i u = _mm256_sub_epi32(cb, _mm256_set1_epi32(128)), v = _mm256_sub_epi32(cr, _mm256_set1_epi32(128));
    const __m256i l = _mm256_mullo_epi32(_mm256_sub_epi32(y, _mm256_set1_epi32(16)), _mm256_set1_epi32(1164383));
    const __m256i r = Rounded8(_mm256_add_epi32(l, _mm256_mullo_epi32(v, _mm256_set1_epi32(1596027))));
    const __m256i b = Rounded8(_mm256_add_epi32(l, _mm256_mullo_epi32(u, _mm256_set1_epi32(2017232))));
    // The two chroma pairs whose half in G the double sum puts below the half: -1 there.
    const __m256i chroma = _mm256_or_si256(_mm256_slli_epi32(cb, 8), cr);
    const __m256i below = _mm256_or_si256(_mm256_cmpeq_epi32(chroma, _mm256_set1_epi32(58 << 8 | 233)),
                                          _mm256_cmpeq_epi32(chroma, _mm256_set1_epi32(243 << 8 | 127)));
    const __m256i gSum = _mm256_sub_epi32(_mm256_sub_epi32(l, _mm256_mullo_epi32(u, _mm256_set1_epi32(391762))),
                                          _mm256_mullo_epi32(v, _mm256_set1_epi32(812968)));
    const __m256i g = Rounded8(_mm256_add_epi32(gSum, below));
    const __m256i rb = rgbOrder ? _mm256_or_si256(r, _mm256_slli_epi32(b, 16))
                                : _mm256_or_si256(b, _mm256_slli_epi32(r, 16));
    return _mm256_or_si256(_mm256_or_si256(rb, _mm256_slli_epi32(g, 8)), _mm256_set1_epi32(int32_t(0xFF000000u)));
}

KORVO_AVX2 void RowRgbx8(const uint8_t* in, uint32_t width, uint8_t* out, bool rgbOrder) {
    const YCbCrTerms& t = Terms();
    uint32_t x = 0;
    for (; x + 8 <= width; x += 8)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + size_t(x) * 4), Pixels8(in + size_t(x) * 2, rgbOrder));
    RowTail(t, in, x, width, out, true, rgbOrder);
}

KORVO_AVX2 void RowRgb8(const uint8_t* in, uint32_t width, uint8_t* out) {
    const YCbCrTerms& t = Terms();
    // Each half's four pixels to 12 bytes R, G, B.
    const __m128i pack = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    uint32_t x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m256i p = Pixels8(in + size_t(x) * 2, true);
        const __m128i lo = _mm_shuffle_epi8(_mm256_castsi256_si128(p), pack);
        const __m128i hi = _mm_shuffle_epi8(_mm256_extracti128_si256(p, 1), pack);
        uint8_t* o = out + size_t(x) * 3;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), lo);  // its last four bytes are written again below
        _mm_storel_epi64(reinterpret_cast<__m128i*>(o + 12), hi);
        const int32_t last = _mm_cvtsi128_si32(_mm_srli_si128(hi, 8));
        std::memcpy(o + 20, &last, 4);
    }
    RowTail(t, in, x, width, out, false, true);
}

}  // namespace

void Ycbcr_ToRgb(uint8_t y, uint8_t cb, uint8_t cr, uint8_t rgb[3]) {
    ToRgb(Terms(), y, cb, cr, rgb);
}

void Ycbcr_PictureToRgb(const uint8_t* src, uint32_t width, uint32_t height, uint32_t strideBytes, uint8_t* rgb) {
    const YCbCrTerms& t = Terms();
    for (uint32_t row = 0; row < height; ++row) {
        const uint8_t* in = src + size_t(row) * strideBytes;
        uint8_t* out = rgb + size_t(row) * width * 3;
        if (gAvx2)
            RowRgb8(in, width, out);
        else
            RowTail(t, in, 0, width, out, false, true);
    }
}

void Ycbcr_PictureToRgbx(const uint8_t* src, uint32_t width, uint32_t height, uint32_t strideBytes, uint8_t* out,
                         uint32_t pitchBytes, bool rgbOrder) {
    const YCbCrTerms& t = Terms();
    for (uint32_t row = 0; row < height; ++row) {
        const uint8_t* in = src + size_t(row) * strideBytes;
        uint8_t* o = out + size_t(row) * pitchBytes;
        if (gAvx2)
            RowRgbx8(in, width, o, rgbOrder);
        else
            RowTail(t, in, 0, width, o, true, rgbOrder);
    }
}
