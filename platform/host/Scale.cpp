#include "platform/host/Scale.h"

#include <immintrin.h>

#include <cstring>
#include <vector>

namespace {

// Where an output pixel samples along one axis: the first neighbour and the second's weight in 64ths.
struct Tap {
    uint32_t i, f;
};

void Taps(uint32_t in, uint32_t out, std::vector<Tap>* taps) {
    taps->resize(out);
    const int64_t last = int64_t(in - 1) * 64;
    for (uint32_t x = 0; x < out; ++x) {
        // ((x + 0.5) * in / out - 0.5) in 64ths, rounded to the nearest (floor division: it may be negative).
        const int64_t num = int64_t(2 * x + 1) * in * 32 - int64_t(out) * 32 + out / 2;
        int64_t p = num >= 0 ? num / out : -((-num + out - 1) / out);
        if (p < 0) p = 0;
        if (p > last) p = last;
        (*taps)[x] = {uint32_t(p >> 6), uint32_t(p & 63)};
    }
}

bool HostHasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
const bool gAvx2 = HostHasAvx2();

#define KORVO_AVX2 __attribute__((target("avx2")))

// Bytes a and b weighted (64 - f, f): (a (64 - f) + b f + 32) >> 6.
inline uint8_t Mix(uint32_t a, uint32_t b, uint32_t f) {
    return uint8_t((a * (64 - f) + b * f + 32) >> 6);
}

void MixRow(const uint8_t* a, const uint8_t* b, uint32_t f, uint32_t n, uint8_t* out, uint32_t from) {
    for (uint32_t k = from; k < n; ++k) out[k] = Mix(a[k], b[k], f);
}

KORVO_AVX2 void MixRow32(const uint8_t* a, const uint8_t* b, uint32_t f, uint32_t n, uint8_t* out) {
    const __m256i w = _mm256_set1_epi16(int16_t((64 - f) | f << 8)), half = _mm256_set1_epi16(32);
    uint32_t k = 0;
    for (; k + 32 <= n; k += 32) {
        const __m256i pa = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + k));
        const __m256i pb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + k));
        const __m256i lo = _mm256_srli_epi16(_mm256_add_epi16(_mm256_maddubs_epi16(_mm256_unpacklo_epi8(pa, pb), w), half), 6);
        const __m256i hi = _mm256_srli_epi16(_mm256_add_epi16(_mm256_maddubs_epi16(_mm256_unpackhi_epi8(pa, pb), w), half), 6);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), _mm256_packus_epi16(lo, hi));
    }
    MixRow(a, b, f, n, out, k);
}

// One output row from the filtered source row ROW (sw + 1 pixels: the last repeated), pixels from `from`.
void ScaleRow(const uint8_t* row, const Tap* taps, const uint16_t*, uint32_t dw, uint8_t* out, uint32_t from) {
    for (uint32_t x = from; x < dw; ++x) {
        const uint8_t* p = row + size_t(taps[x].i) * 4;
        for (int c = 0; c < 4; ++c) out[x * 4 + c] = Mix(p[c], p[c + 4], taps[x].f);
    }
}

// Eight output pixels at a time: both neighbours gathered, their bytes interleaved and weighted by one
// unsigned-by-signed multiply-add (no sum passes 255 x 64).
KORVO_AVX2 void ScaleRow8(const uint8_t* row, const Tap* taps, const uint16_t* weights, uint32_t dw, uint8_t* out) {
    const int* base = reinterpret_cast<const int*>(row);
    const __m256i half = _mm256_set1_epi16(32), spread = _mm256_set1_epi32(0x00010001);
    uint32_t x = 0;
    for (; x + 8 <= dw; x += 8) {
        alignas(32) int32_t at[8];
        for (int k = 0; k < 8; ++k) at[k] = int32_t(taps[x + k].i);
        const __m256i idx = _mm256_load_si256(reinterpret_cast<const __m256i*>(at));
        const __m256i p0 = _mm256_i32gather_epi32(base, idx, 4), p1 = _mm256_i32gather_epi32(base + 1, idx, 4);
        // Each pixel's weight word (64 - f | f << 8) in all four of its channels' 16-bit lanes.
        const __m256i w = _mm256_mullo_epi32(
            _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + x))), spread);
        const __m256i wlo = _mm256_unpacklo_epi32(w, w), whi = _mm256_unpackhi_epi32(w, w);
        const __m256i lo = _mm256_srli_epi16(_mm256_add_epi16(_mm256_maddubs_epi16(_mm256_unpacklo_epi8(p0, p1), wlo), half), 6);
        const __m256i hi = _mm256_srli_epi16(_mm256_add_epi16(_mm256_maddubs_epi16(_mm256_unpackhi_epi8(p0, p1), whi), half), 6);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + size_t(x) * 4), _mm256_packus_epi16(lo, hi));
    }
    ScaleRow(row, taps, weights, dw, out, x);
}

}  // namespace

void ScaleLinear4(const uint8_t* src, uint32_t sw, uint32_t sh, uint32_t srcPitch, uint8_t* dst, uint32_t dw,
                  uint32_t dh, uint32_t dstPitch) {
    if (sw == 0 || sh == 0 || dw == 0 || dh == 0) return;
    if (sw == dw && sh == dh) {
        for (uint32_t y = 0; y < sh; ++y) std::memcpy(dst + size_t(y) * dstPitch, src + size_t(y) * srcPitch, size_t(sw) * 4);
        return;
    }
    // Kept between calls: the window scales every field at the same sizes.
    thread_local std::vector<Tap> across, down;
    thread_local std::vector<uint16_t> weights;
    thread_local std::vector<uint8_t> row;
    Taps(sw, dw, &across);
    Taps(sh, dh, &down);
    weights.resize(size_t(dw) + 8);
    for (uint32_t x = 0; x < dw; ++x) weights[x] = uint16_t((64 - across[x].f) | across[x].f << 8);
    row.resize((size_t(sw) + 1) * 4);
    const uint32_t n = sw * 4;
    for (uint32_t y = 0; y < dh; ++y) {
        const Tap t = down[y];
        const uint8_t* a = src + size_t(t.i) * srcPitch;
        const uint8_t* b = src + size_t(t.i + 1 < sh ? t.i + 1 : t.i) * srcPitch;
        if (t.f == 0)
            std::memcpy(row.data(), a, n);
        else if (gAvx2)
            MixRow32(a, b, t.f, n, row.data());
        else
            MixRow(a, b, t.f, n, row.data(), 0);
        std::memcpy(row.data() + n, row.data() + n - 4, 4);  // the right edge's neighbour is itself
        uint8_t* out = dst + size_t(y) * dstPitch;
        if (gAvx2)
            ScaleRow8(row.data(), across.data(), weights.data(), dw, out);
        else
            ScaleRow(row.data(), across.data(), weights.data(), dw, out, 0);
    }
}
