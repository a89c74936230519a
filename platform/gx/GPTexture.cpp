// Texture sampling. Levels are decoded by the texture codec into a cache. An invalidation (the texture
// cache invalidated, a copy writing texture memory, a frame's display copy) marks every entry stale, a
// look-up table load the colour-indexed entries (no other texture reads the tables): a stale entry is
// decoded again only when its source bytes (and for colour-indexed formats the look-up table entries it
// can reach) differ from those it was decoded from, since decoding is a function of those bytes alone.
// A frame thus decodes only the textures that changed.
#include "platform/gx/GPTexture.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/gx/GPMemory.h"
#include "platform/gx/GPPipeline.h"
#include "platform/gx/GPState.h"

namespace gp {
namespace {

alignas(32) uint8_t gTlutMem[0x80000];

struct Key {
    uint32_t addr, fmt, w, h, levels, tlutOff, tlutFmt;
    bool operator<(const Key& o) const {
        return std::tie(addr, fmt, w, h, levels, tlutOff, tlutFmt) <
               std::tie(o.addr, o.fmt, o.w, o.h, o.levels, o.tlutOff, o.tlutFmt);
    }
};

struct Entry {
    bool valid;
    bool stale;                    // invalidated since it was decoded or last compared
    std::vector<gxtex::Rgba> texels;
    uint32_t offset[11];
    std::vector<uint8_t> source;   // the bytes the levels were decoded from
    std::vector<uint8_t> tlut;     // for colour-indexed formats, the look-up table entries they can reach
    int32_t alpha = -1;            // every texel's alpha when all levels' texels have the same, else -1
};

std::mutex gCacheLock;
std::map<Key, Entry> gCache;
size_t gCacheBytes;
// Levels replaced while queued primitives could still sample them: freed once the rasteriser is flushed.
std::vector<std::vector<gxtex::Rgba>> gRetired;
size_t gRetiredBytes;

uint32_t Log2Floor(uint32_t v) {
    uint32_t r = 0;
    while (v > 1) v >>= 1, ++r;
    return r;
}

// The look-up table bytes a colour-indexed texture of format FMT can reach from offset OFF.
std::pair<const uint8_t*, size_t> TlutBytes(uint32_t fmt, uint32_t off) {
    const size_t reach = size_t(gxtex::MaxIndexCount(fmt)) * 2;
    return {gTlutMem + off, std::min(reach, sizeof gTlutMem - off)};
}

// Decodes K's levels from SRC (TOTAL bytes) into E and keeps the bytes it read.
void Decode(const Key& k, const uint8_t* src, uint32_t total, Entry& e) {
    gxtex::Tlut tlut;
    const gxtex::Tlut* tp = nullptr;
    if (gxtex::IsIndexed(k.fmt)) {
        tlut.data = gTlutMem + k.tlutOff;
        tlut.format = k.tlutFmt;
        tlut.entries = (sizeof gTlutMem - k.tlutOff) / 2;
        tp = &tlut;
        const auto [bytes, n] = TlutBytes(k.fmt, k.tlutOff);
        e.tlut.assign(bytes, bytes + n);
    }
    uint32_t off = 0;
    for (uint32_t l = 0; l < k.levels; ++l) {
        uint32_t w = std::max(1u, k.w >> l), h = std::max(1u, k.h >> l);
        gxtex::DecodeLevel(k.fmt, src + off, w, h, tp, e.texels.data() + e.offset[l]);
        off += gxtex::LevelSize(k.fmt, w, h);
    }
    e.source.assign(src, src + total);
    e.alpha = e.texels.empty() ? -1 : e.texels[0].a;
    for (const gxtex::Rgba& t : e.texels)
        if (t.a != e.alpha) {
            e.alpha = -1;
            break;
        }
}

// Whether a stale entry still holds what SRC (TOTAL bytes) and the current look-up table decode to.
bool SameSource(const Key& k, const uint8_t* src, uint32_t total, const Entry& e) {
    if (e.source.size() != total || std::memcmp(e.source.data(), src, total) != 0) return false;
    if (!gxtex::IsIndexed(k.fmt)) return true;
    const auto [bytes, n] = TlutBytes(k.fmt, k.tlutOff);
    return e.tlut.size() == n && std::memcmp(e.tlut.data(), bytes, n) == 0;
}

const Entry& Lookup(const Key& k) {
    // Levels kept for queued primitives are bounded: past 32 MiB the queue is drawn and they are freed.
    if (gRetiredBytes > (32u << 20)) RasterFlush();
    std::lock_guard<std::mutex> g(gCacheLock);
    uint32_t total = 0, texels = 0;
    uint32_t offset[11] = {};
    for (uint32_t l = 0; l < k.levels; ++l) {
        uint32_t w = std::max(1u, k.w >> l), h = std::max(1u, k.h >> l);
        total += gxtex::LevelSize(k.fmt, w, h);
        offset[l] = texels;
        texels += w * h;
    }
    auto it = gCache.find(k);
    if (it != gCache.end() && !it->second.stale) return it->second;
    const uint8_t* src = gxtex::IsValidFormat(k.fmt) ? gpmem::Read(k.addr, total, "texture") : nullptr;
    if (it != gCache.end()) {
        // Invalidated since: decoded again only when its bytes changed.
        Entry& e = it->second;
        e.stale = false;
        if (src == nullptr) {
            e.valid = false;
        } else if (!e.valid || !SameSource(k, src, total, e)) {
            const bool first = e.texels.size() != texels;  // first readable since the entry was made
            if (!e.texels.empty() && RasterPending()) {
                // Queued primitives may still sample the old levels: they stay until the next flush and
                // the new ones are decoded beside them.
                gRetiredBytes += e.texels.size() * sizeof(gxtex::Rgba);
                gRetired.push_back(std::move(e.texels));
                e.texels = std::vector<gxtex::Rgba>(texels);
            } else if (first) {
                e.texels.resize(texels);
            }
            if (first) gCacheBytes += texels * sizeof(gxtex::Rgba) + total;
            e.valid = true;
            Decode(k, src, total, e);
        }
        return e;
    }
    Entry e{};
    std::memcpy(e.offset, offset, sizeof offset);
    e.valid = src != nullptr;
    if (e.valid) {
        e.texels.resize(texels);
        Decode(k, src, total, e);
        gCacheBytes += texels * sizeof(gxtex::Rgba) + total;
    }
    return gCache.emplace(k, std::move(e)).first->second;
}

inline int32_t Wrap(int32_t i, uint32_t n, uint32_t mode) {
    int32_t m = int32_t(n);
    if ((n & (n - 1)) == 0) {
        // Powers of two: the same results by masking.
        switch (mode) {
            case 1: return i & (m - 1);
            case 2: {
                int32_t p = i & (2 * m - 1);
                return p < m ? p : 2 * m - 1 - p;
            }
            default: return i < 0 ? 0 : i >= m ? m - 1 : i;
        }
    }
    switch (mode) {
        case 1: {  // repeat
            int32_t r = i % m;
            return r < 0 ? r + m : r;
        }
        case 2: {  // mirror
            int32_t p = i % (2 * m);
            if (p < 0) p += 2 * m;
            return p < m ? p : 2 * m - 1 - p;
        }
        default:
            return i < 0 ? 0 : i >= m ? m - 1 : i;
    }
}

// Keeps texel coordinates in a range where float-to-int conversion is defined.
inline float Tame(float v) {
    if (!(v == v)) return 0.0f;
    return v < -1.0e7f ? -1.0e7f : v > 1.0e7f ? 1.0e7f : v;
}

gxtex::Rgba Nearest(const gxtex::Rgba* lv, uint32_t w, uint32_t h, const TexView& t, float s, float tc) {
    int32_t x = int32_t(std::floor(Tame(s * float(w))));
    int32_t y = int32_t(std::floor(Tame(tc * float(h))));
    return lv[Wrap(y, h, t.wrapT) * int32_t(w) + Wrap(x, w, t.wrapS)];
}

gxtex::Rgba Bilinear(const gxtex::Rgba* lv, uint32_t w, uint32_t h, const TexView& t, float s, float tc) {
    float u = Tame(s * float(w) - 0.5f), v = Tame(tc * float(h) - 0.5f);
    float fu = std::floor(u), fv = std::floor(v);
    int32_t x0 = int32_t(fu), y0 = int32_t(fv);
    uint32_t wu = uint32_t((u - fu) * 256.0f), wv = uint32_t((v - fv) * 256.0f);
    int32_t xa = Wrap(x0, w, t.wrapS), xb = Wrap(x0 + 1, w, t.wrapS);
    int32_t ya = Wrap(y0, h, t.wrapT) * int32_t(w), yb = Wrap(y0 + 1, h, t.wrapT) * int32_t(w);
    const gxtex::Rgba &p00 = lv[ya + xa], &p10 = lv[ya + xb], &p01 = lv[yb + xa], &p11 = lv[yb + xb];
    auto mix = [&](uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
        uint32_t top = a * (256 - wu) + b * wu;
        uint32_t bot = c * (256 - wu) + d * wu;
        return uint8_t((top * (256 - wv) + bot * wv + 32768) >> 16);
    };
    return {mix(p00.r, p10.r, p01.r, p11.r), mix(p00.g, p10.g, p01.g, p11.g), mix(p00.b, p10.b, p01.b, p11.b),
            mix(p00.a, p10.a, p01.a, p11.a)};
}

}  // namespace

uint8_t* TlutMem() { return gTlutMem; }

void LoadTlut(uint32_t srcAddr, uint32_t tmemOffset, uint32_t bytes) {
    if (tmemOffset >= gxreg::kTlutMemBase) tmemOffset -= gxreg::kTlutMemBase;
    if (tmemOffset >= sizeof gTlutMem) return;
    if (bytes > sizeof gTlutMem - tmemOffset) bytes = uint32_t(sizeof gTlutMem - tmemOffset);
    if (const uint8_t* src = gpmem::Read(srcAddr, bytes, "look-up table")) std::memcpy(gTlutMem + tmemOffset, src, bytes);
    // Only colour-indexed entries are checked again: the others do not read the tables, and comparing
    // their bytes after every table load (a round loads some thirty a field, between draws that use one
    // 128 KiB texture throughout) cost more than all their decoding.
    std::lock_guard<std::mutex> g(gCacheLock);
    for (auto& [key, e] : gCache)
        if (gxtex::IsIndexed(key.fmt)) e.stale = true;
}

void InvalidateTextureCache() {
    // No flush: queued primitives keep sampling what they were recorded with, since an entry decoded
    // again while they may still run gets new levels (see Lookup).
    std::lock_guard<std::mutex> g(gCacheLock);
    for (auto& [key, e] : gCache) e.stale = true;
}

void ReleaseRetiredTextures() {
    std::lock_guard<std::mutex> g(gCacheLock);
    gRetired.clear();
    gRetiredBytes = 0;
}

void TrimTextureCache() {
    if (gCacheBytes <= (64u << 20)) return;
    RasterFlush();
    std::lock_guard<std::mutex> g(gCacheLock);
    gCache.clear();
    gCacheBytes = 0;
}

void GetTexView(uint32_t map, TexView& out) {
    const State& s = St();
    using gxreg::Bits;
    uint32_t mode0 = s.bp[gxreg::TexReg(gxreg::kBPTexMode0, map)];
    uint32_t mode1 = s.bp[gxreg::TexReg(gxreg::kBPTexMode1, map)];
    uint32_t img0 = s.bp[gxreg::TexReg(gxreg::kBPTexImage0, map)];
    uint32_t img2 = s.bp[gxreg::TexReg(gxreg::kBPTexImage2, map)];
    uint32_t img3 = s.bp[gxreg::TexReg(gxreg::kBPTexImage3, map)];
    uint32_t tlut = s.bp[gxreg::TexReg(gxreg::kBPTexTlut, map)];
    out = TexView{};
    Key k{};
    k.addr = (img3 << 5) | (Bits(img2, 21, 3) << 29);
    k.w = Bits(img0, 0, 10) + 1;
    k.h = Bits(img0, 10, 10) + 1;
    k.fmt = Bits(img0, 20, 4);
    out.wrapS = Bits(mode0, 0, 2);
    out.wrapT = Bits(mode0, 2, 2);
    out.magFilter = Bits(mode0, 4, 1);
    uint32_t minField = Bits(mode0, 5, 3);
    // Minification field: 0 near, 1 near-mip-near, 2 near-mip-linear, 4 linear, 5 linear-mip-near,
    // 6 linear-mip-linear. Kept here in the library's numbering.
    static const uint8_t kMin[8] = {0, 2, 4, 0, 1, 3, 5, 1};
    out.minFilter = kMin[minField];
    out.lodBias = float(int32_t(Bits(mode0, 9, 8) << 24) >> 24) / 32.0f;
    out.minLod = float(Bits(mode1, 0, 8)) / 16.0f;
    out.maxLod = float(Bits(mode1, 8, 8)) / 16.0f;
    bool mip = out.minFilter >= 2;
    uint32_t maxLevels = Log2Floor(std::max(k.w, k.h)) + 1;
    uint32_t levels = 1;
    if (mip) {
        levels = uint32_t(out.maxLod) + 1;
        if (levels > maxLevels) levels = maxLevels;
    }
    k.levels = levels;
    k.tlutOff = Bits(tlut, 0, 10) << 9;
    k.tlutFmt = Bits(tlut, 10, 2);
    if (k.tlutOff >= sizeof gTlutMem) k.tlutOff = 0;
    const Entry& e = Lookup(k);
    if (!e.valid) return;
    out.valid = true;
    out.width = k.w, out.height = k.h, out.levels = levels;
    for (uint32_t l = 0; l < levels; ++l) {
        out.level[l] = e.texels.data() + e.offset[l];
        out.lw[l] = std::max(1u, k.w >> l);
        out.lh[l] = std::max(1u, k.h >> l);
    }
    bool minLinear = out.minFilter == 1 || out.minFilter == 3 || out.minFilter == 5;
    out.needsLod = mip || (minLinear != (out.magFilter == 1));
    out.alpha = e.alpha;
    out.grey = k.fmt == gxtex::kI4 || k.fmt == gxtex::kI8 || k.fmt == gxtex::kIA4 || k.fmt == gxtex::kIA8;
}

gxtex::Rgba SampleTex(const TexView& t, float s, float tc, float lod) {
    if (!t.valid) return {0, 0, 0, 0};
    lod += t.lodBias;
    if (lod <= 0.0f || !t.needsLod) {
        // Magnification (or the same filter both ways): level 0.
        bool linear = lod <= 0.0f ? t.magFilter == 1 : (t.minFilter == 1);
        return linear ? Bilinear(t.level[0], t.lw[0], t.lh[0], t, s, tc) : Nearest(t.level[0], t.lw[0], t.lh[0], t, s, tc);
    }
    if (lod < t.minLod) lod = t.minLod;
    if (lod > t.maxLod) lod = t.maxLod;
    float top = float(t.levels - 1);
    if (lod > top) lod = top;
    bool linearTexel = t.minFilter == 1 || t.minFilter == 3 || t.minFilter == 5;
    auto at = [&](uint32_t l) {
        return linearTexel ? Bilinear(t.level[l], t.lw[l], t.lh[l], t, s, tc)
                           : Nearest(t.level[l], t.lw[l], t.lh[l], t, s, tc);
    };
    if (t.minFilter < 2) return at(0);
    if (t.minFilter == 2 || t.minFilter == 3) return at(uint32_t(lod + 0.5f));
    uint32_t l0 = uint32_t(lod);
    uint32_t l1 = l0 + 1 < t.levels ? l0 + 1 : l0;
    uint32_t f = uint32_t((lod - float(l0)) * 256.0f);
    gxtex::Rgba a = at(l0), b = at(l1);
    auto mix = [&](uint8_t x, uint8_t y) { return uint8_t((x * (256 - f) + y * f + 128) >> 8); };
    return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)};
}

// floor() of a tamed coordinate as an integer: within +-1e7 truncation and a step down below zero give
// exactly int32_t(std::floor(v)), without a library call.
inline int32_t FloorI(float v) {
    int32_t i = int32_t(v);
    return float(i) > v ? i - 1 : i;
}

// The loops below repeat Nearest and Bilinear's arithmetic exactly, with the wrap decisions taken once
// for the whole span instead of per texel.
namespace {

#if defined(__SSE2__)
// The nearest, wrapping, power-of-two case of SampleSpan eight points at a time on hosts with AVX2
// (found once at start-up): the same operations lane by lane, the texels fetched by one gather.
const bool gAvx2 = HostAvx2();

__attribute__((target("avx2"))) void NearestWrapPow2x8(const gxtex::Rgba* lv, uint32_t w, uint32_t h, const float* s,
                                                        const float* tc, uint32_t n, int32_t (*out)[kTexSpan]) {
    const __m256i mx = _mm256_set1_epi32(int32_t(w) - 1), my = _mm256_set1_epi32(int32_t(h) - 1);
    const __m128i shift = _mm_cvtsi32_si128(std::countr_zero(w));
    const __m256 fw = _mm256_set1_ps(float(w)), fh = _mm256_set1_ps(float(h));
    const __m256 lo = _mm256_set1_ps(-1.0e7f), hi = _mm256_set1_ps(1.0e7f);
    const __m256i m = _mm256_set1_epi32(255);
    for (uint32_t i = 0; i < n; i += 8) {
        __m256 u = _mm256_mul_ps(_mm256_loadu_ps(s + i), fw), v = _mm256_mul_ps(_mm256_loadu_ps(tc + i), fh);
        u = _mm256_min_ps(_mm256_max_ps(_mm256_and_ps(u, _mm256_cmp_ps(u, u, _CMP_ORD_Q)), lo), hi);
        v = _mm256_min_ps(_mm256_max_ps(_mm256_and_ps(v, _mm256_cmp_ps(v, v, _CMP_ORD_Q)), lo), hi);
        __m256i x = _mm256_cvttps_epi32(u), y = _mm256_cvttps_epi32(v);
        x = _mm256_add_epi32(x, _mm256_castps_si256(_mm256_cmp_ps(_mm256_cvtepi32_ps(x), u, _CMP_GT_OQ)));
        y = _mm256_add_epi32(y, _mm256_castps_si256(_mm256_cmp_ps(_mm256_cvtepi32_ps(y), v, _CMP_GT_OQ)));
        __m256i idx = _mm256_add_epi32(_mm256_sll_epi32(_mm256_and_si256(y, my), shift), _mm256_and_si256(x, mx));
        __m256i p = _mm256_i32gather_epi32(reinterpret_cast<const int*>(lv), idx, 4);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out[0] + i), _mm256_and_si256(p, m));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out[1] + i), _mm256_and_si256(_mm256_srli_epi32(p, 8), m));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out[2] + i), _mm256_and_si256(_mm256_srli_epi32(p, 16), m));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out[3] + i), _mm256_srli_epi32(p, 24));
    }
}

const bool gAvx512 = HostAvx512();

// GCC 12 warns (falsely) that the AVX-512 intrinsics' own undefined start values may be used
// uninitialised.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// FloorI(Tame(v)) of sixteen values.
__attribute__((target("avx2,avx512f,avx512bw"), always_inline)) inline __m512i FloorTamed16(__m512 v, __m512 lo,
                                                                                          __m512 hi, __m512i one) {
    v = _mm512_maskz_mov_ps(_mm512_cmp_ps_mask(v, v, _CMP_ORD_Q), v);
    v = _mm512_min_ps(_mm512_max_ps(v, lo), hi);
    const __m512i i = _mm512_cvttps_epi32(v);
    return _mm512_mask_sub_epi32(i, _mm512_cmp_ps_mask(_mm512_cvtepi32_ps(i), v, _CMP_GT_OQ), i, one);
}

// NearestWrapPow2x8 sixteen points at a time on hosts with AVX-512. (The masked moves and the masked
// subtraction of one give what the eight-wide form's and-with-compare and add-of-compare give.)
__attribute__((target("avx2,avx512f,avx512bw"))) void NearestWrapPow2x16(const gxtex::Rgba* lv, uint32_t w,
                                                                         uint32_t h, const float* s, const float* tc,
                                                                         uint32_t n, int32_t (*out)[kTexSpan]) {
    static_assert(kTexSpan % 16 == 0);
    const __m512i mx = _mm512_set1_epi32(int32_t(w) - 1), my = _mm512_set1_epi32(int32_t(h) - 1);
    const __m128i shift = _mm_cvtsi32_si128(std::countr_zero(w));
    const __m512 fw = _mm512_set1_ps(float(w)), fh = _mm512_set1_ps(float(h));
    const __m512 lo = _mm512_set1_ps(-1.0e7f), hi = _mm512_set1_ps(1.0e7f);
    const __m512i m = _mm512_set1_epi32(255), one = _mm512_set1_epi32(1);
    for (uint32_t i = 0; i < n; i += 16) {
        const __m512i x = FloorTamed16(_mm512_mul_ps(_mm512_loadu_ps(s + i), fw), lo, hi, one);
        const __m512i y = FloorTamed16(_mm512_mul_ps(_mm512_loadu_ps(tc + i), fh), lo, hi, one);
        const __m512i idx = _mm512_add_epi32(_mm512_sll_epi32(_mm512_and_si512(y, my), shift), _mm512_and_si512(x, mx));
        const __m512i p = _mm512_i32gather_epi32(idx, lv, 4);
        _mm512_storeu_si512(out[0] + i, _mm512_and_si512(p, m));
        _mm512_storeu_si512(out[1] + i, _mm512_and_si512(_mm512_srli_epi32(p, 8), m));
        _mm512_storeu_si512(out[2] + i, _mm512_and_si512(_mm512_srli_epi32(p, 16), m));
        _mm512_storeu_si512(out[3] + i, _mm512_srli_epi32(p, 24));
    }
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// What the bilinear blends make of a texture's channels: all four blended apart (`kRgba`); for intensity
// textures green once for red, green and blue, then alpha (`kGrey`); for textures whose texels all have
// one alpha, red, green and blue only (`kOpaque`), since a blend of equal values with weights summing to
// 65536 gives that value back, so that the caller fills the alpha row with it.
constexpr unsigned kRgba = 0, kGrey = 1, kOpaque = 2;

// The texels at K and K + 1 as one word.
inline long long TexelPair(const int* base, int32_t k) {
    long long v;
    std::memcpy(&v, base + k, sizeof v);
    return v;
}

// Two channels' lerps at once in 16-bit halves: A * (256 - u) + B * u (see BlendChannels8).
__attribute__((target("avx2"), always_inline)) inline __m256i Lerp16(__m256i a, __m256i b, __m256i wuA,
                                                                     __m256i wuB) {
    return _mm256_add_epi16(_mm256_mullo_epi16(a, wuA), _mm256_mullo_epi16(b, wuB));
}

// The second lerp of one channel's (upper, lower) row pairs ROWS, rounded, into OUT's row C at I; for
// intensity textures green's into red's and blue's rows too, since their texels are the same and so blend
// to the same values.
template <unsigned Kind>
__attribute__((target("avx2"), always_inline)) inline void FinishChannel8(__m256i rows, __m256i wy,
                                                                          int32_t (*out)[kTexSpan],
                                                                          unsigned c, uint32_t i) {
    const __m256i round = _mm256_set1_epi32(32768 + 32768 * 256), flip = _mm256_set1_epi32(0x80008000u);
    const __m256i v =
        _mm256_srli_epi32(_mm256_add_epi32(_mm256_madd_epi16(_mm256_xor_si256(rows, flip), wy), round), 16);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out[c] + i), v);
    if (Kind == kGrey && c == 1) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out[0] + i), v);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out[2] + i), v);
    }
}

// The bilinear blend of eight points' four texels, each channel rounded to nearest, into OUT at I: P00 and
// P10 the upper left and right texels of the eight points in order, P01 and P11 the lower ones. Weights
// WU (256 - u and u, each in both 16-bit halves of a lane: WUA and WUB) and WY ((256 - v, v) as 16-bit
// pairs).
//
// The first lerp works on two channels at once, red and blue in the even bytes' 16-bit halves, green and
// alpha in the odd bytes': a channel times 256 - u or u is at most 255 * 256, and so is the lerp's sum, so
// 16-bit products and sums are exact. The second lerp is a 16-bit multiply-add: a row's lerp `top` less
// 32768 fits a signed 16-bit half (it is top with bit 15 flipped), and
//     (top - 32768) * (256 - v) + (bot - 32768) * v = top * (256 - v) + bot * v - 32768 * 256,
// exactly, so adding 32768 * 256 back with the rounding term gives the 32-bit products' sum.
template <unsigned Kind>
__attribute__((target("avx2"), always_inline)) inline void BlendChannels8(
    __m256i p00, __m256i p10, __m256i p01, __m256i p11, __m256i wuA, __m256i wuB, __m256i wy,
    int32_t (*out)[kTexSpan], uint32_t i) {
    const __m256i even = _mm256_set1_epi32(0x00FF00FF), lowHalf = _mm256_set1_epi32(0xFFFF);
    // Red (low half) and blue (high half) of the upper and lower rows' lerps; each channel's pair of rows
    // then as (upper, lower) halves of a lane. Intensity textures skip them: their green is red.
    if (Kind != kGrey) {
        const __m256i topRB = Lerp16(_mm256_and_si256(p00, even), _mm256_and_si256(p10, even), wuA, wuB);
        const __m256i botRB = Lerp16(_mm256_and_si256(p01, even), _mm256_and_si256(p11, even), wuA, wuB);
        FinishChannel8<Kind>(_mm256_or_si256(_mm256_and_si256(topRB, lowHalf), _mm256_slli_epi32(botRB, 16)),
                             wy, out, 0, i);
        FinishChannel8<Kind>(_mm256_blend_epi16(_mm256_srli_epi32(topRB, 16), botRB, 0xAA), wy, out, 2, i);
    }
    // Green and alpha: each 16-bit half's upper byte, moved down by a shift.
    const __m256i topGA = Lerp16(_mm256_srli_epi16(p00, 8), _mm256_srli_epi16(p10, 8), wuA, wuB);
    const __m256i botGA = Lerp16(_mm256_srli_epi16(p01, 8), _mm256_srli_epi16(p11, 8), wuA, wuB);
    FinishChannel8<Kind>(_mm256_or_si256(_mm256_and_si256(topGA, lowHalf), _mm256_slli_epi32(botGA, 16)), wy,
                         out, 1, i);
    if (Kind != kOpaque)
        FinishChannel8<Kind>(_mm256_blend_epi16(_mm256_srli_epi32(topGA, 16), botGA, 0xAA), wy, out, 3, i);
}

// The four texels round eight sample points (row starts YA/YB plus columns XA/XB, as texel numbers into
// BASE) blended by the 8-bit fractions WU/WV, each channel rounded to nearest, into OUT at I. Always
// inlined: called out of line (it has three callers a kind), its vector arguments pass through memory.
template <unsigned Kind>
__attribute__((target("avx2"), always_inline)) inline void BlendTexels8(const int* base, uint32_t count, __m256i xa,
                                                                       __m256i xb, __m256i ya, __m256i yb, __m256i wu,
                                                                       __m256i wv, int32_t (*out)[kTexSpan], uint32_t i) {
    const __m256i k256 = _mm256_set1_epi32(256);
    const __m256i wuA =
        _mm256_or_si256(_mm256_sub_epi32(k256, wu), _mm256_slli_epi32(_mm256_sub_epi32(k256, wu), 16));
    const __m256i wuB = _mm256_or_si256(wu, _mm256_slli_epi32(wu, 16));
    const __m256i wy = _mm256_or_si256(_mm256_sub_epi32(k256, wv), _mm256_slli_epi32(wv, 16));
    // Every point in the same two rows with all its texels among eight side by side (a magnified or
    // nearly one-to-one texture): each row's eight texels are one load, and each point's texels are picked
    // from them by lane permutes.
    const int32_t ya0 = _mm256_cvtsi256_si32(ya), yb0 = _mm256_cvtsi256_si32(yb);
    const int32_t xFirst = _mm256_cvtsi256_si32(xa), xLast = _mm256_extract_epi32(xa, 7);
    const int32_t x0 = xFirst < xLast ? xFirst : xLast;
    const __m256i dxa = _mm256_sub_epi32(xa, _mm256_set1_epi32(x0)), dxb = _mm256_sub_epi32(xb, _mm256_set1_epi32(x0));
    const __m256i sameRows = _mm256_and_si256(_mm256_cmpeq_epi32(ya, _mm256_set1_epi32(ya0)),
                                              _mm256_cmpeq_epi32(yb, _mm256_set1_epi32(yb0)));
    if (_mm256_movemask_epi8(sameRows) == -1 &&
        _mm256_testz_si256(_mm256_or_si256(dxa, dxb), _mm256_set1_epi32(~7)) &&
        uint32_t(std::max(ya0, yb0) + x0) + 8 <= count) {
        const __m256i rowA = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + ya0 + x0));
        const __m256i rowB = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + yb0 + x0));
        BlendChannels8<Kind>(_mm256_permutevar8x32_epi32(rowA, dxa), _mm256_permutevar8x32_epi32(rowA, dxb),
                             _mm256_permutevar8x32_epi32(rowB, dxa), _mm256_permutevar8x32_epi32(rowB, dxb),
                             wuA, wuB, wy, out, i);
        return;
    }
    const __m256i ia = _mm256_add_epi32(ya, xa), ib = _mm256_add_epi32(yb, xa);
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(xb, _mm256_add_epi32(xa, _mm256_set1_epi32(1)))) == -1) {
        // Every point's right texels follow its left ones in their rows (all but the points at a wrapped
        // or clamped edge): each pair is one 64-bit load, which costs less than gathers. Words of points
        // 0, 1, 4, 5 in `front`, of 2, 3, 6, 7 in `back`, so that one shuffle of the two gives the eight
        // points' left texels in order and another their right ones.
        alignas(32) int32_t ka[8], kb[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(ka), ia);
        _mm256_store_si256(reinterpret_cast<__m256i*>(kb), ib);
        const __m256i frontA = _mm256_setr_epi64x(TexelPair(base, ka[0]), TexelPair(base, ka[1]),
                                                  TexelPair(base, ka[4]), TexelPair(base, ka[5]));
        const __m256i backA = _mm256_setr_epi64x(TexelPair(base, ka[2]), TexelPair(base, ka[3]),
                                                 TexelPair(base, ka[6]), TexelPair(base, ka[7]));
        const __m256i frontB = _mm256_setr_epi64x(TexelPair(base, kb[0]), TexelPair(base, kb[1]),
                                                  TexelPair(base, kb[4]), TexelPair(base, kb[5]));
        const __m256i backB = _mm256_setr_epi64x(TexelPair(base, kb[2]), TexelPair(base, kb[3]),
                                                 TexelPair(base, kb[6]), TexelPair(base, kb[7]));
        // The left texels are the pairs' low words, the right ones their high words.
        const __m256 fA = _mm256_castsi256_ps(frontA), bA = _mm256_castsi256_ps(backA);
        const __m256 fB = _mm256_castsi256_ps(frontB), bB = _mm256_castsi256_ps(backB);
        BlendChannels8<Kind>(_mm256_castps_si256(_mm256_shuffle_ps(fA, bA, _MM_SHUFFLE(2, 0, 2, 0))),
                             _mm256_castps_si256(_mm256_shuffle_ps(fA, bA, _MM_SHUFFLE(3, 1, 3, 1))),
                             _mm256_castps_si256(_mm256_shuffle_ps(fB, bB, _MM_SHUFFLE(2, 0, 2, 0))),
                             _mm256_castps_si256(_mm256_shuffle_ps(fB, bB, _MM_SHUFFLE(3, 1, 3, 1))), wuA,
                             wuB, wy, out, i);
        return;
    }
    BlendChannels8<Kind>(_mm256_i32gather_epi32(base, ia, 4),
                         _mm256_i32gather_epi32(base, _mm256_add_epi32(ya, xb), 4),
                         _mm256_i32gather_epi32(base, ib, 4),
                         _mm256_i32gather_epi32(base, _mm256_add_epi32(yb, xb), 4), wuA, wuB, wy, out, i);
}

// Four channels of eight gathered texels (red in the low byte) into the output rows.
__attribute__((target("avx2"))) inline void StoreTexels8(__m256i p, int32_t (*out)[kTexSpan], uint32_t i) {
    const __m256i m = _mm256_set1_epi32(255);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out[0] + i), _mm256_and_si256(p, m));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out[1] + i), _mm256_and_si256(_mm256_srli_epi32(p, 8), m));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out[2] + i),
                        _mm256_and_si256(_mm256_srli_epi32(p, 16), m));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out[3] + i), _mm256_srli_epi32(p, 24));
}

// The texel columns XA/XB, row starts YA/YB and 8-bit fractions WU/WV of the bilinear, wrapping,
// power-of-two case of SampleSpan for the eight points at I: the four-at-a-time steps below lane by lane.
// Points past N (the end of the span) take the coordinates of point I, so that a span's last, partial
// eight keep the fast texel fetches of their neighbours (their results are not used).
struct Bilinear8 {
    __m256i xa, xb, ya, yb, wu, wv;
};
__attribute__((target("avx2"), always_inline)) inline Bilinear8 BilinearWrapPow2Coords8(uint32_t w, uint32_t h,
                                                                                       const float* s,
                                                                                       const float* tc,
                                                                                       uint32_t i, uint32_t n) {
    const __m256i mx = _mm256_set1_epi32(int32_t(w) - 1), my = _mm256_set1_epi32(int32_t(h) - 1);
    const __m128i shift = _mm_cvtsi32_si128(std::countr_zero(w));
    const __m256 fw = _mm256_set1_ps(float(w)), fh = _mm256_set1_ps(float(h)), half = _mm256_set1_ps(0.5f);
    const __m256 lo = _mm256_set1_ps(-1.0e7f), hi = _mm256_set1_ps(1.0e7f), k256f = _mm256_set1_ps(256.0f);
    const __m256i one = _mm256_set1_epi32(1);
    __m256 sv = _mm256_loadu_ps(s + i), tv = _mm256_loadu_ps(tc + i);
    if (n - i < 8) {
        const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        const __m256 past = _mm256_castsi256_ps(_mm256_cmpgt_epi32(lane, _mm256_set1_epi32(int32_t(n - i) - 1)));
        sv = _mm256_blendv_ps(sv, _mm256_broadcastss_ps(_mm256_castps256_ps128(sv)), past);
        tv = _mm256_blendv_ps(tv, _mm256_broadcastss_ps(_mm256_castps256_ps128(tv)), past);
    }
    __m256 u = _mm256_sub_ps(_mm256_mul_ps(sv, fw), half);
    __m256 v = _mm256_sub_ps(_mm256_mul_ps(tv, fh), half);
    u = _mm256_min_ps(_mm256_max_ps(_mm256_and_ps(u, _mm256_cmp_ps(u, u, _CMP_ORD_Q)), lo), hi);
    v = _mm256_min_ps(_mm256_max_ps(_mm256_and_ps(v, _mm256_cmp_ps(v, v, _CMP_ORD_Q)), lo), hi);
    // Rounded down in floating point (exact for the tamed range), then converted.
    const __m256 fu = _mm256_floor_ps(u), fv = _mm256_floor_ps(v);
    const __m256i x0 = _mm256_cvttps_epi32(fu), y0 = _mm256_cvttps_epi32(fv);
    Bilinear8 b;
    b.wu = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_sub_ps(u, fu), k256f));
    b.wv = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_sub_ps(v, fv), k256f));
    b.xa = _mm256_and_si256(x0, mx), b.xb = _mm256_and_si256(_mm256_add_epi32(x0, one), mx);
    b.ya = _mm256_sll_epi32(_mm256_and_si256(y0, my), shift);
    b.yb = _mm256_sll_epi32(_mm256_and_si256(_mm256_add_epi32(y0, one), my), shift);
    return b;
}

// The bilinear, wrapping, power-of-two case of SampleSpan eight points at a time: the four texels of
// each point fetched and blended by BlendTexels8.
template <unsigned Kind>
__attribute__((target("avx2"))) void BilinearWrapPow2x8(const gxtex::Rgba* lv, uint32_t w, uint32_t h,
                                                         const float* s, const float* tc, uint32_t n,
                                                         int32_t (*out)[kTexSpan]) {
    const int* base = reinterpret_cast<const int*>(lv);
    for (uint32_t i = 0; i < n; i += 8) {
        const Bilinear8 b = BilinearWrapPow2Coords8(w, h, s, tc, i, n);
        if (_mm256_testz_si256(_mm256_or_si256(b.wu, b.wv), _mm256_set1_epi32(-1))) {
            // Every point on a texel's centre (a texture drawn one texel to a pixel): the blend gives
            // back the upper left texel, (256 * 256 * c + 32768) >> 16 = c for each channel.
            StoreTexels8(_mm256_i32gather_epi32(base, _mm256_add_epi32(b.ya, b.xa), 4), out, i);
            continue;
        }
        BlendTexels8<Kind>(base, w * h, b.xa, b.xb, b.ya, b.yb, b.wu, b.wv, out, i);
    }
}

// GCC 12 warns (falsely) that the AVX-512 intrinsics' own undefined start values may be used
// uninitialised.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// FinishChannel8, Lerp16 and BlendChannels8 in sixteen lanes: the same arithmetic (see BlendChannels8),
// with P00 ... P11 the four texels of sixteen points and WU, WV their 8-bit fractions.
template <unsigned Kind>
__attribute__((target("avx2,avx512f,avx512bw"), always_inline)) inline void FinishChannel16(__m512i rows, __m512i wy,
                                                                                            int32_t (*out)[kTexSpan],
                                                                                            unsigned c, uint32_t i) {
    const __m512i round = _mm512_set1_epi32(32768 + 32768 * 256), flip = _mm512_set1_epi32(0x80008000u);
    const __m512i v =
        _mm512_srli_epi32(_mm512_add_epi32(_mm512_madd_epi16(_mm512_xor_si512(rows, flip), wy), round), 16);
    _mm512_storeu_si512(out[c] + i, v);
    if (Kind == kGrey && c == 1) {
        _mm512_storeu_si512(out[0] + i, v);
        _mm512_storeu_si512(out[2] + i, v);
    }
}
__attribute__((target("avx2,avx512f,avx512bw"), always_inline)) inline __m512i Lerp32(__m512i a, __m512i b, __m512i wuA,
                                                                                      __m512i wuB) {
    return _mm512_add_epi16(_mm512_mullo_epi16(a, wuA), _mm512_mullo_epi16(b, wuB));
}
template <unsigned Kind>
__attribute__((target("avx2,avx512f,avx512bw"), always_inline)) inline void BlendChannels16(
    __m512i p00, __m512i p10, __m512i p01, __m512i p11, __m512i wu, __m512i wv, int32_t (*out)[kTexSpan], uint32_t i) {
    const __m512i k256 = _mm512_set1_epi32(256);
    const __m512i wuA = _mm512_or_si512(_mm512_sub_epi32(k256, wu), _mm512_slli_epi32(_mm512_sub_epi32(k256, wu), 16));
    const __m512i wuB = _mm512_or_si512(wu, _mm512_slli_epi32(wu, 16));
    const __m512i wy = _mm512_or_si512(_mm512_sub_epi32(k256, wv), _mm512_slli_epi32(wv, 16));
    const __m512i even = _mm512_set1_epi32(0x00FF00FF), lowHalf = _mm512_set1_epi32(0xFFFF);
    if (Kind != kGrey) {
        const __m512i topRB = Lerp32(_mm512_and_si512(p00, even), _mm512_and_si512(p10, even), wuA, wuB);
        const __m512i botRB = Lerp32(_mm512_and_si512(p01, even), _mm512_and_si512(p11, even), wuA, wuB);
        FinishChannel16<Kind>(_mm512_or_si512(_mm512_and_si512(topRB, lowHalf), _mm512_slli_epi32(botRB, 16)), wy,
                              out, 0, i);
        FinishChannel16<Kind>(_mm512_mask_blend_epi16(0xAAAAAAAAu, _mm512_srli_epi32(topRB, 16), botRB), wy, out, 2, i);
    }
    const __m512i topGA = Lerp32(_mm512_srli_epi16(p00, 8), _mm512_srli_epi16(p10, 8), wuA, wuB);
    const __m512i botGA = Lerp32(_mm512_srli_epi16(p01, 8), _mm512_srli_epi16(p11, 8), wuA, wuB);
    FinishChannel16<Kind>(_mm512_or_si512(_mm512_and_si512(topGA, lowHalf), _mm512_slli_epi32(botGA, 16)), wy, out,
                          1, i);
    if (Kind != kOpaque)
        FinishChannel16<Kind>(_mm512_mask_blend_epi16(0xAAAAAAAAu, _mm512_srli_epi32(topGA, 16), botGA), wy, out, 3, i);
}

// BilinearWrapPow2x8 sixteen points at a time on hosts with AVX-512: the coordinates, weights and texel
// numbers of sixteen points at once (the masked moves give what the eight-wide and-with-compare gives),
// the texels of sixteen points on texel centres read by one gather, and other points' four texels by
// four gathers and blended sixteen at a time by BlendChannels16. (Blending them eight at a time through
// BlendTexels8's choice of loads took twice as long: the halves of each vector moved between register
// widths and the branches cost more than the loads they saved.)
template <unsigned Kind>
__attribute__((target("avx2,avx512f,avx512bw"))) void BilinearWrapPow2x16(const gxtex::Rgba* lv, uint32_t w,
                                                                          uint32_t h, const float* s,
                                                                          const float* tc, uint32_t n,
                                                                          int32_t (*out)[kTexSpan]) {
    static_assert(kTexSpan % 16 == 0);
    const __m512i mx = _mm512_set1_epi32(int32_t(w) - 1), my = _mm512_set1_epi32(int32_t(h) - 1);
    const __m128i shift = _mm_cvtsi32_si128(std::countr_zero(w));
    const __m512 fw = _mm512_set1_ps(float(w)), fh = _mm512_set1_ps(float(h)), half = _mm512_set1_ps(0.5f);
    const __m512 lo = _mm512_set1_ps(-1.0e7f), hi = _mm512_set1_ps(1.0e7f), k256f = _mm512_set1_ps(256.0f);
    const __m512i one = _mm512_set1_epi32(1), m = _mm512_set1_epi32(255);
    const int* base = reinterpret_cast<const int*>(lv);
    for (uint32_t i = 0; i < n; i += 16) {
        // Points past the span's end take the coordinates of point I (their results are not used).
        const __mmask16 in = n - i >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << (n - i)) - 1);
        const __m512 sv = _mm512_mask_loadu_ps(_mm512_set1_ps(s[i]), in, s + i);
        const __m512 tv = _mm512_mask_loadu_ps(_mm512_set1_ps(tc[i]), in, tc + i);
        __m512 u = _mm512_sub_ps(_mm512_mul_ps(sv, fw), half), v = _mm512_sub_ps(_mm512_mul_ps(tv, fh), half);
        u = _mm512_min_ps(_mm512_max_ps(_mm512_maskz_mov_ps(_mm512_cmp_ps_mask(u, u, _CMP_ORD_Q), u), lo), hi);
        v = _mm512_min_ps(_mm512_max_ps(_mm512_maskz_mov_ps(_mm512_cmp_ps_mask(v, v, _CMP_ORD_Q), v), lo), hi);
        const __m512 fu = _mm512_roundscale_ps(u, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
        const __m512 fv = _mm512_roundscale_ps(v, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
        const __m512i x0 = _mm512_cvttps_epi32(fu), y0 = _mm512_cvttps_epi32(fv);
        const __m512i wu = _mm512_cvttps_epi32(_mm512_mul_ps(_mm512_sub_ps(u, fu), k256f));
        const __m512i wv = _mm512_cvttps_epi32(_mm512_mul_ps(_mm512_sub_ps(v, fv), k256f));
        const __m512i xa = _mm512_and_si512(x0, mx), ya = _mm512_sll_epi32(_mm512_and_si512(y0, my), shift);
        const __mmask16 centre = _mm512_testn_epi32_mask(_mm512_or_si512(wu, wv), _mm512_or_si512(wu, wv));
        if (centre == 0xFFFF) {
            // As in BilinearWrapPow2x8: the blend gives back the upper left texel.
            const __m512i p = _mm512_i32gather_epi32(_mm512_add_epi32(ya, xa), base, 4);
            _mm512_storeu_si512(out[0] + i, _mm512_and_si512(p, m));
            _mm512_storeu_si512(out[1] + i, _mm512_and_si512(_mm512_srli_epi32(p, 8), m));
            _mm512_storeu_si512(out[2] + i, _mm512_and_si512(_mm512_srli_epi32(p, 16), m));
            _mm512_storeu_si512(out[3] + i, _mm512_srli_epi32(p, 24));
            continue;
        }
        const __m512i xb = _mm512_and_si512(_mm512_add_epi32(x0, one), mx);
        const __m512i yb = _mm512_sll_epi32(_mm512_and_si512(_mm512_add_epi32(y0, one), my), shift);
        BlendChannels16<Kind>(_mm512_i32gather_epi32(_mm512_add_epi32(ya, xa), base, 4),
                              _mm512_i32gather_epi32(_mm512_add_epi32(ya, xb), base, 4),
                              _mm512_i32gather_epi32(_mm512_add_epi32(yb, xa), base, 4),
                              _mm512_i32gather_epi32(_mm512_add_epi32(yb, xb), base, 4), wu, wv, out, i);
    }
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// One axis's texel numbers wrapped as Wrap does, eight at a time: clamping and the power-of-two repeat and
// mirror in vector form; the other sizes' repeat and mirror lane by lane through Wrap itself.
__attribute__((target("avx2"))) inline __m256i WrapAxis8(__m256i i, uint32_t n, uint32_t mode) {
    const bool pow2 = (n & (n - 1)) == 0;
    if (mode == 1 || mode == 2) {
        if (pow2 && mode == 1) return _mm256_and_si256(i, _mm256_set1_epi32(int32_t(n) - 1));
        if (pow2) {
            const __m256i top = _mm256_set1_epi32(2 * int32_t(n) - 1);
            const __m256i p = _mm256_and_si256(i, top);
            // A select by and/or: with plain char unsigned the byte blend's sign test folds away.
            const __m256i low = _mm256_cmpgt_epi32(_mm256_set1_epi32(int32_t(n)), p);
            return _mm256_or_si256(_mm256_and_si256(low, p),
                                   _mm256_andnot_si256(low, _mm256_sub_epi32(top, p)));
        }
        alignas(32) int32_t v[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(v), i);
        for (int32_t& x : v) x = Wrap(x, n, mode);
        return _mm256_load_si256(reinterpret_cast<const __m256i*>(v));
    }
    return _mm256_min_epi32(_mm256_max_epi32(i, _mm256_setzero_si256()), _mm256_set1_epi32(int32_t(n) - 1));
}

// A wrapped row number times the row length (a shift for powers of two).
__attribute__((target("avx2"))) inline __m256i RowStart8(__m256i y, uint32_t w) {
    if ((w & (w - 1)) == 0) return _mm256_sll_epi32(y, _mm_cvtsi32_si128(std::countr_zero(w)));
    return _mm256_mullo_epi32(y, _mm256_set1_epi32(int32_t(w)));
}

// Tame and FloorI of eight coordinates.
__attribute__((target("avx2"))) inline __m256 Tame8(__m256 v) {
    v = _mm256_and_ps(v, _mm256_cmp_ps(v, v, _CMP_ORD_Q));
    return _mm256_min_ps(_mm256_max_ps(v, _mm256_set1_ps(-1.0e7f)), _mm256_set1_ps(1.0e7f));
}
__attribute__((target("avx2"))) inline __m256i FloorI8(__m256 v) {
    return _mm256_cvttps_epi32(_mm256_floor_ps(v));
}

// Nearest sampling with any size and wrap modes, eight points at a time: Nearest's steps lane by lane.
__attribute__((target("avx2"))) void NearestAny8(const gxtex::Rgba* lv, uint32_t w, uint32_t h,
                                                 uint32_t wrapS, uint32_t wrapT, const float* s,
                                                 const float* tc, uint32_t n, int32_t (*out)[kTexSpan]) {
    const __m256 fw = _mm256_set1_ps(float(w)), fh = _mm256_set1_ps(float(h));
    const int* base = reinterpret_cast<const int*>(lv);
    for (uint32_t i = 0; i < n; i += 8) {
        const __m256i x = FloorI8(Tame8(_mm256_mul_ps(_mm256_loadu_ps(s + i), fw)));
        const __m256i y = FloorI8(Tame8(_mm256_mul_ps(_mm256_loadu_ps(tc + i), fh)));
        const __m256i idx = _mm256_add_epi32(RowStart8(WrapAxis8(y, h, wrapT), w), WrapAxis8(x, w, wrapS));
        StoreTexels8(_mm256_i32gather_epi32(base, idx, 4), out, i);
    }
}

// Bilinear sampling with any size and wrap modes, eight points at a time: BilinearWrapPow2x8 with the
// wraps of WrapAxis8.
template <unsigned Kind>
__attribute__((target("avx2"))) void BilinearAny8(const gxtex::Rgba* lv, uint32_t w, uint32_t h,
                                                  uint32_t wrapS, uint32_t wrapT, const float* s,
                                                  const float* tc, uint32_t n, int32_t (*out)[kTexSpan]) {
    const __m256 fw = _mm256_set1_ps(float(w)), fh = _mm256_set1_ps(float(h)), half = _mm256_set1_ps(0.5f);
    const __m256 k256f = _mm256_set1_ps(256.0f);
    const __m256i one = _mm256_set1_epi32(1);
    const int* base = reinterpret_cast<const int*>(lv);
    for (uint32_t i = 0; i < n; i += 8) {
        const __m256 u = Tame8(_mm256_sub_ps(_mm256_mul_ps(_mm256_loadu_ps(s + i), fw), half));
        const __m256 v = Tame8(_mm256_sub_ps(_mm256_mul_ps(_mm256_loadu_ps(tc + i), fh), half));
        const __m256 fu = _mm256_floor_ps(u), fv = _mm256_floor_ps(v);
        const __m256i x0 = _mm256_cvttps_epi32(fu), y0 = _mm256_cvttps_epi32(fv);
        const __m256i wu = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_sub_ps(u, fu), k256f));
        const __m256i wv = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_sub_ps(v, fv), k256f));
        const __m256i xa = WrapAxis8(x0, w, wrapS), xb = WrapAxis8(_mm256_add_epi32(x0, one), w, wrapS);
        const __m256i ya = RowStart8(WrapAxis8(y0, h, wrapT), w);
        const __m256i yb = RowStart8(WrapAxis8(_mm256_add_epi32(y0, one), h, wrapT), w);
        BlendTexels8<Kind>(base, w * h, xa, xb, ya, yb, wu, wv, out, i);
    }
}

// The texel row every one of the N points at TC samples when the texture (H rows) is clamped along t and
// every point lies at or beyond one edge row, else -1. A point with v = t * h - 0.5 below 0 has both of
// its texel rows clamped to row 0 (its rows y0 <= -1 and y0 + 1 <= 0), one with v at least h - 1 both
// clamped to row h - 1, so each point's bilinear footprint is two texels of that one row. (A NaN fails
// both compares, so a span holding one takes the general path, which tames it.)
__attribute__((target("avx2"))) int32_t ClampedRow8(uint32_t h, const float* tc, uint32_t n) {
    const __m256 fh = _mm256_set1_ps(float(h)), half = _mm256_set1_ps(0.5f);
    const __m256 zero = _mm256_setzero_ps(), last = _mm256_set1_ps(float(h - 1));
    bool below = true, above = true;
    for (uint32_t i = 0; i < n; i += 8) {
        const int in = n - i >= 8 ? 0xFF : (1 << (n - i)) - 1;
        const __m256 v = _mm256_sub_ps(_mm256_mul_ps(_mm256_loadu_ps(tc + i), fh), half);
        below = below && (_mm256_movemask_ps(_mm256_cmp_ps(v, zero, _CMP_LT_OQ)) & in) == in;
        above = above && (_mm256_movemask_ps(_mm256_cmp_ps(v, last, _CMP_GE_OQ)) & in) == in;
        if (!below && !above) return -1;
    }
    return below ? 0 : int32_t(h - 1);
}

// The bilinear blend of eight points whose two texel rows are one row: P0 and P1 the left and right
// texels, WU the 8-bit fractions along s. With both rows the same lerp `top`, the second lerp
// (top * (256 - v) + top * v + 32768) >> 16 is (top + 128) >> 8 whatever v is, and top (at most
// 255 * 256) plus 128 still fits an unsigned 16-bit half, so every channel pair finishes with one add and
// one shift. Kinds as in BlendChannels8.
template <unsigned Kind>
__attribute__((target("avx2"), always_inline)) inline void BlendRow8(__m256i p0, __m256i p1, __m256i wu,
                                                                    int32_t (*out)[kTexSpan], uint32_t i) {
    const __m256i k256 = _mm256_set1_epi32(256), round = _mm256_set1_epi16(128);
    const __m256i even = _mm256_set1_epi32(0x00FF00FF), lowHalf = _mm256_set1_epi32(0xFFFF);
    const __m256i wuA =
        _mm256_or_si256(_mm256_sub_epi32(k256, wu), _mm256_slli_epi32(_mm256_sub_epi32(k256, wu), 16));
    const __m256i wuB = _mm256_or_si256(wu, _mm256_slli_epi32(wu, 16));
    if (Kind != kGrey) {
        const __m256i rb = _mm256_srli_epi16(
            _mm256_add_epi16(Lerp16(_mm256_and_si256(p0, even), _mm256_and_si256(p1, even), wuA, wuB), round), 8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out[0] + i), _mm256_and_si256(rb, lowHalf));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out[2] + i), _mm256_srli_epi32(rb, 16));
    }
    const __m256i ga = _mm256_srli_epi16(
        _mm256_add_epi16(Lerp16(_mm256_srli_epi16(p0, 8), _mm256_srli_epi16(p1, 8), wuA, wuB), round), 8);
    const __m256i g = _mm256_and_si256(ga, lowHalf);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out[1] + i), g);
    if (Kind == kGrey) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out[0] + i), g);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out[2] + i), g);
    }
    if (Kind != kOpaque) _mm256_storeu_si256(reinterpret_cast<__m256i*>(out[3] + i), _mm256_srli_epi32(ga, 16));
}

// Bilinear sampling of the N points at S along ROW (W texels, REST of them readable from its start), the
// one texel row of every point (see ClampedRow8), eight points at a time: BilinearAny8's steps along s,
// then BlendRow8. Points past N take the coordinates of point I, as in BilinearWrapPow2Coords8.
template <unsigned Kind>
__attribute__((target("avx2"))) void BilinearRow8(const int* row, uint32_t w, uint32_t rest, uint32_t wrapS,
                                                  const float* s, uint32_t n, int32_t (*out)[kTexSpan]) {
    const __m256 fw = _mm256_set1_ps(float(w)), half = _mm256_set1_ps(0.5f), k256f = _mm256_set1_ps(256.0f);
    const __m256i one = _mm256_set1_epi32(1), lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    for (uint32_t i = 0; i < n; i += 8) {
        __m256 sv = _mm256_loadu_ps(s + i);
        if (n - i < 8) {
            const __m256 past = _mm256_castsi256_ps(_mm256_cmpgt_epi32(lane, _mm256_set1_epi32(int32_t(n - i) - 1)));
            sv = _mm256_blendv_ps(sv, _mm256_broadcastss_ps(_mm256_castps256_ps128(sv)), past);
        }
        const __m256 u = Tame8(_mm256_sub_ps(_mm256_mul_ps(sv, fw), half));
        const __m256 fu = _mm256_floor_ps(u);
        const __m256i x0 = _mm256_cvttps_epi32(fu);
        const __m256i wu = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_sub_ps(u, fu), k256f));
        const __m256i xa = WrapAxis8(x0, w, wrapS), xb = WrapAxis8(_mm256_add_epi32(x0, one), w, wrapS);
        // All eight points' texels among eight side by side (a magnified texture): one load, picked from
        // by lane permutes.
        const int32_t xFirst = _mm256_cvtsi256_si32(xa), xLast = _mm256_extract_epi32(xa, 7);
        const int32_t first = xFirst < xLast ? xFirst : xLast;
        const __m256i da = _mm256_sub_epi32(xa, _mm256_set1_epi32(first));
        const __m256i db = _mm256_sub_epi32(xb, _mm256_set1_epi32(first));
        if (_mm256_testz_si256(_mm256_or_si256(da, db), _mm256_set1_epi32(~7)) && uint32_t(first) + 8 <= rest) {
            const __m256i texels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + first));
            BlendRow8<Kind>(_mm256_permutevar8x32_epi32(texels, da), _mm256_permutevar8x32_epi32(texels, db), wu,
                            out, i);
        } else {
            BlendRow8<Kind>(_mm256_i32gather_epi32(row, xa, 4), _mm256_i32gather_epi32(row, xb, 4), wu, out, i);
        }
    }
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// BlendRow8's lerp and rounding of two channels in the 16-bit halves of sixteen lanes.
__attribute__((target("avx2,avx512f,avx512bw"), always_inline)) inline __m512i RowLerp32(__m512i a, __m512i b,
                                                                                         __m512i wuA, __m512i wuB,
                                                                                         __m512i round) {
    return _mm512_srli_epi16(
        _mm512_add_epi16(_mm512_add_epi16(_mm512_mullo_epi16(a, wuA), _mm512_mullo_epi16(b, wuB)), round), 8);
}

// ClampedRow8 sixteen points at a time on hosts with AVX-512.
__attribute__((target("avx2,avx512f,avx512bw"))) int32_t ClampedRow16(uint32_t h, const float* tc, uint32_t n) {
    const __m512 fh = _mm512_set1_ps(float(h)), half = _mm512_set1_ps(0.5f);
    const __m512 zero = _mm512_setzero_ps(), last = _mm512_set1_ps(float(h - 1));
    bool below = true, above = true;
    for (uint32_t i = 0; i < n; i += 16) {
        const __mmask16 in = n - i >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << (n - i)) - 1);
        const __m512 v = _mm512_sub_ps(_mm512_mul_ps(_mm512_maskz_loadu_ps(in, tc + i), fh), half);
        below = below && _mm512_mask_cmp_ps_mask(in, v, zero, _CMP_LT_OQ) == in;
        above = above && _mm512_mask_cmp_ps_mask(in, v, last, _CMP_GE_OQ) == in;
        if (!below && !above) return -1;
    }
    return below ? 0 : int32_t(h - 1);
}

// BlendRow8 in sixteen lanes: the blend of sixteen points whose two texel rows are one row (P0 and P1
// the left and right texels, WT the fractions along s), or whose two texel columns are one column (P0 and
// P1 the upper and lower texels, WT the fractions along t: then each row's lerp is 256 times its texel,
// and the second lerp (256 * p0 * (256 - v) + 256 * p1 * v + 32768) >> 16 is the same
// (p0 * (256 - v) + p1 * v + 128) >> 8).
template <unsigned Kind>
__attribute__((target("avx2,avx512f,avx512bw"), always_inline)) inline void BlendRow16(__m512i p0, __m512i p1,
                                                                                       __m512i wt,
                                                                                       int32_t (*out)[kTexSpan],
                                                                                       uint32_t i) {
    const __m512i k256 = _mm512_set1_epi32(256), round = _mm512_set1_epi16(128);
    const __m512i even = _mm512_set1_epi32(0x00FF00FF), lowHalf = _mm512_set1_epi32(0xFFFF);
    const __m512i wA = _mm512_or_si512(_mm512_sub_epi32(k256, wt), _mm512_slli_epi32(_mm512_sub_epi32(k256, wt), 16));
    const __m512i wB = _mm512_or_si512(wt, _mm512_slli_epi32(wt, 16));
    if (Kind != kGrey) {
        const __m512i rb = RowLerp32(_mm512_and_si512(p0, even), _mm512_and_si512(p1, even), wA, wB, round);
        _mm512_storeu_si512(out[0] + i, _mm512_and_si512(rb, lowHalf));
        _mm512_storeu_si512(out[2] + i, _mm512_srli_epi32(rb, 16));
    }
    const __m512i ga = RowLerp32(_mm512_srli_epi16(p0, 8), _mm512_srli_epi16(p1, 8), wA, wB, round);
    const __m512i g = _mm512_and_si512(ga, lowHalf);
    _mm512_storeu_si512(out[1] + i, g);
    if (Kind == kGrey) {
        _mm512_storeu_si512(out[0] + i, g);
        _mm512_storeu_si512(out[2] + i, g);
    }
    if (Kind != kOpaque) _mm512_storeu_si512(out[3] + i, _mm512_srli_epi32(ga, 16));
}

// BilinearRow8 sixteen points at a time on hosts with AVX-512, for a row clamped along s too: sixteen
// points' texels picked from sixteen side by side by one permute each (else two gathers), and BlendRow8's
// arithmetic in sixteen lanes. Points past N take the coordinates of point I.
template <unsigned Kind>
__attribute__((target("avx2,avx512f,avx512bw"))) void BilinearRowClamped16(const int* row, uint32_t w,
                                                                           uint32_t rest, const float* s,
                                                                           uint32_t n, int32_t (*out)[kTexSpan]) {
    const __m512 fw = _mm512_set1_ps(float(w)), half = _mm512_set1_ps(0.5f), k256f = _mm512_set1_ps(256.0f);
    const __m512 lo = _mm512_set1_ps(-1.0e7f), hi = _mm512_set1_ps(1.0e7f);
    const __m512i one = _mm512_set1_epi32(1), zero = _mm512_setzero_si512(), top = _mm512_set1_epi32(int32_t(w) - 1);
    for (uint32_t i = 0; i < n; i += 16) {
        const __mmask16 in = n - i >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << (n - i)) - 1);
        const __m512 sv = _mm512_mask_loadu_ps(_mm512_set1_ps(s[i]), in, s + i);
        __m512 u = _mm512_sub_ps(_mm512_mul_ps(sv, fw), half);
        u = _mm512_min_ps(_mm512_max_ps(_mm512_maskz_mov_ps(_mm512_cmp_ps_mask(u, u, _CMP_ORD_Q), u), lo), hi);
        const __m512 fu = _mm512_roundscale_ps(u, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
        const __m512i x0 = _mm512_cvttps_epi32(fu);
        const __m512i wu = _mm512_cvttps_epi32(_mm512_mul_ps(_mm512_sub_ps(u, fu), k256f));
        const __m512i xa = _mm512_min_epi32(_mm512_max_epi32(x0, zero), top);
        const __m512i xb = _mm512_min_epi32(_mm512_max_epi32(_mm512_add_epi32(x0, one), zero), top);
        const int32_t first = _mm512_reduce_min_epi32(xa);
        __m512i p0, p1;
        if (_mm512_reduce_max_epi32(xb) - first < 16 && uint32_t(first) + 16 <= rest) {
            const __m512i texels = _mm512_loadu_si512(row + first);
            const __m512i base = _mm512_set1_epi32(first);
            p0 = _mm512_permutexvar_epi32(_mm512_sub_epi32(xa, base), texels);
            p1 = _mm512_permutexvar_epi32(_mm512_sub_epi32(xb, base), texels);
        } else {
            p0 = _mm512_i32gather_epi32(xa, row, 4);
            p1 = _mm512_i32gather_epi32(xb, row, 4);
        }
        BlendRow16<Kind>(p0, p1, wu, out, i);
    }
}

// Bilinear sampling of a texture clamped at its edges along s and t (any size), sixteen points at a time
// on hosts with AVX-512: BilinearAny8's steps in sixteen lanes, the texel columns and rows clamped, then
// the four texels of each point read by gathers and blended by BlendChannels16. Where every point's two
// texel rows are one row, or its two columns one column (points beyond an edge), only two texels a point
// are read and BlendRow16 blends them; where every point's weights are zero its upper left texel is the
// result. Points past N take the coordinates of point I.
template <unsigned Kind>
__attribute__((target("avx2,avx512f,avx512bw"))) void BilinearClamp16(const gxtex::Rgba* lv, uint32_t w, uint32_t h,
                                                                      const float* s, const float* tc, uint32_t n,
                                                                      int32_t (*out)[kTexSpan]) {
    const __m512 fw = _mm512_set1_ps(float(w)), fh = _mm512_set1_ps(float(h)), half = _mm512_set1_ps(0.5f);
    const __m512 lo = _mm512_set1_ps(-1.0e7f), hi = _mm512_set1_ps(1.0e7f), k256f = _mm512_set1_ps(256.0f);
    const __m512i one = _mm512_set1_epi32(1), zero = _mm512_setzero_si512(), m = _mm512_set1_epi32(255);
    const __m512i right = _mm512_set1_epi32(int32_t(w) - 1), bottom = _mm512_set1_epi32(int32_t(h) - 1);
    const __m512i width = _mm512_set1_epi32(int32_t(w));
    const int* base = reinterpret_cast<const int*>(lv);
    for (uint32_t i = 0; i < n; i += 16) {
        const __mmask16 in = n - i >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << (n - i)) - 1);
        const __m512 sv = _mm512_mask_loadu_ps(_mm512_set1_ps(s[i]), in, s + i);
        const __m512 tv = _mm512_mask_loadu_ps(_mm512_set1_ps(tc[i]), in, tc + i);
        __m512 u = _mm512_sub_ps(_mm512_mul_ps(sv, fw), half), v = _mm512_sub_ps(_mm512_mul_ps(tv, fh), half);
        u = _mm512_min_ps(_mm512_max_ps(_mm512_maskz_mov_ps(_mm512_cmp_ps_mask(u, u, _CMP_ORD_Q), u), lo), hi);
        v = _mm512_min_ps(_mm512_max_ps(_mm512_maskz_mov_ps(_mm512_cmp_ps_mask(v, v, _CMP_ORD_Q), v), lo), hi);
        const __m512 fu = _mm512_roundscale_ps(u, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
        const __m512 fv = _mm512_roundscale_ps(v, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
        const __m512i x0 = _mm512_cvttps_epi32(fu), y0 = _mm512_cvttps_epi32(fv);
        const __m512i wu = _mm512_cvttps_epi32(_mm512_mul_ps(_mm512_sub_ps(u, fu), k256f));
        const __m512i wv = _mm512_cvttps_epi32(_mm512_mul_ps(_mm512_sub_ps(v, fv), k256f));
        const __m512i xa = _mm512_min_epi32(_mm512_max_epi32(x0, zero), right);
        const __m512i xb = _mm512_min_epi32(_mm512_max_epi32(_mm512_add_epi32(x0, one), zero), right);
        const __m512i ya = _mm512_mullo_epi32(_mm512_min_epi32(_mm512_max_epi32(y0, zero), bottom), width);
        const __m512i yb =
            _mm512_mullo_epi32(_mm512_min_epi32(_mm512_max_epi32(_mm512_add_epi32(y0, one), zero), bottom), width);
        const __m512i i00 = _mm512_add_epi32(ya, xa);
        const __mmask16 oneRow = _mm512_cmpeq_epi32_mask(ya, yb), oneColumn = _mm512_cmpeq_epi32_mask(xa, xb);
        if (_mm512_testn_epi32_mask(_mm512_or_si512(wu, wv), _mm512_or_si512(wu, wv)) == 0xFFFF ||
            (oneRow & oneColumn) == 0xFFFF) {
            // The blend gives back the upper left texel: its weights are all zero, or its four texels one.
            const __m512i p = _mm512_i32gather_epi32(i00, base, 4);
            _mm512_storeu_si512(out[0] + i, _mm512_and_si512(p, m));
            _mm512_storeu_si512(out[1] + i, _mm512_and_si512(_mm512_srli_epi32(p, 8), m));
            _mm512_storeu_si512(out[2] + i, _mm512_and_si512(_mm512_srli_epi32(p, 16), m));
            _mm512_storeu_si512(out[3] + i, _mm512_srli_epi32(p, 24));
        } else if (oneRow == 0xFFFF) {
            BlendRow16<Kind>(_mm512_i32gather_epi32(i00, base, 4),
                             _mm512_i32gather_epi32(_mm512_add_epi32(ya, xb), base, 4), wu, out, i);
        } else if (oneColumn == 0xFFFF) {
            BlendRow16<Kind>(_mm512_i32gather_epi32(i00, base, 4),
                             _mm512_i32gather_epi32(_mm512_add_epi32(yb, xa), base, 4), wv, out, i);
        } else {
            BlendChannels16<Kind>(_mm512_i32gather_epi32(i00, base, 4),
                                  _mm512_i32gather_epi32(_mm512_add_epi32(ya, xb), base, 4),
                                  _mm512_i32gather_epi32(_mm512_add_epi32(yb, xa), base, 4),
                                  _mm512_i32gather_epi32(_mm512_add_epi32(yb, xb), base, 4), wu, wv, out, i);
        }
    }
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// The alpha row of a texture whose texels all have one alpha (see kOpaque).
void FillAlpha(const TexView& t, uint32_t n, int32_t (*out)[kTexSpan]) {
    for (uint32_t i = 0; i < n; ++i) out[3][i] = t.alpha;
}
#endif

}  // namespace

void SampleSpan(const TexView& t, const float* s, const float* tc, uint32_t n, int32_t (*out)[kTexSpan]) {
    if (!t.valid) {
        for (unsigned c = 0; c < 4; ++c)
            for (uint32_t i = 0; i < n; ++i) out[c][i] = 0;
        return;
    }
    const gxtex::Rgba* lv = t.level[0];
    const uint32_t w = t.lw[0], h = t.lh[0];
    const float fw = float(w), fh = float(h);
    const bool pow2 = (w & (w - 1)) == 0 && (h & (h - 1)) == 0;
    if (t.magFilter != 1) {
        if (pow2 && t.wrapS == 1 && t.wrapT == 1) {
#if defined(__SSE2__)
            static_assert(sizeof(gxtex::Rgba) == 4 && std::endian::native == std::endian::little);
            if (gAvx512) {
                NearestWrapPow2x16(lv, w, h, s, tc, n, out);
                return;
            }
            if (gAvx2) {
                NearestWrapPow2x8(lv, w, h, s, tc, n, out);
                return;
            }
            // Four at a time: Tame, FloorI and the wrap in vector form, then the texels fetched one by one
            // (read as little-endian words: red in the low byte).
            static_assert(std::endian::native == std::endian::little);
            const __m128i mx = _mm_set1_epi32(int32_t(w) - 1), my = _mm_set1_epi32(int32_t(h) - 1);
            const int shift = std::countr_zero(w);
            auto coord = [](__m128 v) {
                v = _mm_and_ps(v, _mm_cmpord_ps(v, v));
                v = _mm_min_ps(_mm_max_ps(v, _mm_set1_ps(-1.0e7f)), _mm_set1_ps(1.0e7f));
                __m128i i = _mm_cvttps_epi32(v);
                return _mm_add_epi32(i, _mm_castps_si128(_mm_cmpgt_ps(_mm_cvtepi32_ps(i), v)));
            };
            for (uint32_t i = 0; i < n; i += 4) {
                __m128i x = coord(_mm_mul_ps(_mm_loadu_ps(s + i), _mm_set1_ps(fw)));
                __m128i y = coord(_mm_mul_ps(_mm_loadu_ps(tc + i), _mm_set1_ps(fh)));
                __m128i idx = _mm_add_epi32(_mm_slli_epi32(_mm_and_si128(y, my), shift), _mm_and_si128(x, mx));
                alignas(16) int32_t k[4];
                _mm_store_si128(reinterpret_cast<__m128i*>(k), idx);
                alignas(16) uint32_t px[4];
                for (unsigned j = 0; j < 4; ++j) std::memcpy(&px[j], &lv[k[j]], 4);
                __m128i p = _mm_load_si128(reinterpret_cast<const __m128i*>(px));
                const __m128i m = _mm_set1_epi32(255);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out[0] + i), _mm_and_si128(p, m));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out[1] + i), _mm_and_si128(_mm_srli_epi32(p, 8), m));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out[2] + i), _mm_and_si128(_mm_srli_epi32(p, 16), m));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out[3] + i), _mm_srli_epi32(p, 24));
            }
#else
            const int32_t mx = int32_t(w) - 1, my = int32_t(h) - 1;
            for (uint32_t i = 0; i < n; ++i) {
                int32_t x = FloorI(Tame(s[i] * fw));
                int32_t y = FloorI(Tame(tc[i] * fh));
                const gxtex::Rgba p = lv[(y & my) * int32_t(w) + (x & mx)];
                out[0][i] = p.r, out[1][i] = p.g, out[2][i] = p.b, out[3][i] = p.a;
            }
#endif
            return;
        }
#if defined(__SSE2__)
        if (gAvx2) {
            NearestAny8(lv, w, h, t.wrapS, t.wrapT, s, tc, n, out);
            return;
        }
#endif
        for (uint32_t i = 0; i < n; ++i) {
            const gxtex::Rgba p = Nearest(lv, w, h, t, s[i], tc[i]);
            out[0][i] = p.r, out[1][i] = p.g, out[2][i] = p.b, out[3][i] = p.a;
        }
        return;
    }
#if defined(__SSE2__)
    if (pow2 && t.wrapS == 1 && t.wrapT == 1) {
        if (gAvx512) {
            if (t.grey) {
                BilinearWrapPow2x16<kGrey>(lv, w, h, s, tc, n, out);
            } else if (t.alpha >= 0) {
                BilinearWrapPow2x16<kOpaque>(lv, w, h, s, tc, n, out);
                FillAlpha(t, n, out);
            } else {
                BilinearWrapPow2x16<kRgba>(lv, w, h, s, tc, n, out);
            }
            return;
        }
        if (gAvx2) {
            if (t.grey) {
                BilinearWrapPow2x8<kGrey>(lv, w, h, s, tc, n, out);
            } else if (t.alpha >= 0) {
                BilinearWrapPow2x8<kOpaque>(lv, w, h, s, tc, n, out);
                FillAlpha(t, n, out);
            } else {
                BilinearWrapPow2x8<kRgba>(lv, w, h, s, tc, n, out);
            }
            return;
        }
        // Four at a time, every step exact integer or the scalar float operation: Tame, FloorI, the
        // weights, the wrap, then the two lerps per channel (16-bit multiply-adds both).
        const __m128i mx = _mm_set1_epi32(int32_t(w) - 1), my = _mm_set1_epi32(int32_t(h) - 1);
        const int shift = std::countr_zero(w);
        const __m128i k256 = _mm_set1_epi32(256), one = _mm_set1_epi32(1), m255 = _mm_set1_epi32(255);
        auto tame = [](__m128 v) {
            v = _mm_and_ps(v, _mm_cmpord_ps(v, v));
            return _mm_min_ps(_mm_max_ps(v, _mm_set1_ps(-1.0e7f)), _mm_set1_ps(1.0e7f));
        };
        auto floorI = [](__m128 v) {
            __m128i i = _mm_cvttps_epi32(v);
            return _mm_add_epi32(i, _mm_castps_si128(_mm_cmpgt_ps(_mm_cvtepi32_ps(i), v)));
        };
        static_assert(std::endian::native == std::endian::little);
        for (uint32_t i = 0; i < n; i += 4) {
            __m128 u = tame(_mm_sub_ps(_mm_mul_ps(_mm_loadu_ps(s + i), _mm_set1_ps(fw)), _mm_set1_ps(0.5f)));
            __m128 v = tame(_mm_sub_ps(_mm_mul_ps(_mm_loadu_ps(tc + i), _mm_set1_ps(fh)), _mm_set1_ps(0.5f)));
            __m128i x0 = floorI(u), y0 = floorI(v);
            __m128i wu = _mm_cvttps_epi32(_mm_mul_ps(_mm_sub_ps(u, _mm_cvtepi32_ps(x0)), _mm_set1_ps(256.0f)));
            __m128i wv = _mm_cvttps_epi32(_mm_mul_ps(_mm_sub_ps(v, _mm_cvtepi32_ps(y0)), _mm_set1_ps(256.0f)));
            __m128i xa = _mm_and_si128(x0, mx), xb = _mm_and_si128(_mm_add_epi32(x0, one), mx);
            __m128i ya = _mm_slli_epi32(_mm_and_si128(y0, my), shift);
            __m128i yb = _mm_slli_epi32(_mm_and_si128(_mm_add_epi32(y0, one), my), shift);
            alignas(16) int32_t i00[4], i10[4], i01[4], i11[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(i00), _mm_add_epi32(ya, xa));
            _mm_store_si128(reinterpret_cast<__m128i*>(i10), _mm_add_epi32(ya, xb));
            _mm_store_si128(reinterpret_cast<__m128i*>(i01), _mm_add_epi32(yb, xa));
            _mm_store_si128(reinterpret_cast<__m128i*>(i11), _mm_add_epi32(yb, xb));
            alignas(16) uint32_t t00[4], t10[4], t01[4], t11[4];
            for (unsigned j = 0; j < 4; ++j) {
                std::memcpy(&t00[j], &lv[i00[j]], 4), std::memcpy(&t10[j], &lv[i10[j]], 4);
                std::memcpy(&t01[j], &lv[i01[j]], 4), std::memcpy(&t11[j], &lv[i11[j]], 4);
            }
            __m128i p00 = _mm_load_si128(reinterpret_cast<const __m128i*>(t00));
            __m128i p10 = _mm_load_si128(reinterpret_cast<const __m128i*>(t10));
            __m128i p01 = _mm_load_si128(reinterpret_cast<const __m128i*>(t01));
            __m128i p11 = _mm_load_si128(reinterpret_cast<const __m128i*>(t11));
            __m128i wx = _mm_or_si128(_mm_sub_epi32(k256, wu), _mm_slli_epi32(wu, 16));
            __m128i wy = _mm_or_si128(_mm_sub_epi32(k256, wv), _mm_slli_epi32(wv, 16));
            for (unsigned c = 0; c < 4; ++c) {
                const int sh = int(8 * c);
                auto chan = [&](__m128i p) { return _mm_and_si128(_mm_srli_epi32(p, sh), m255); };
                __m128i top = _mm_madd_epi16(_mm_or_si128(chan(p00), _mm_slli_epi32(chan(p10), 16)), wx);
                __m128i bot = _mm_madd_epi16(_mm_or_si128(chan(p01), _mm_slli_epi32(chan(p11), 16)), wx);
                // The second lerp as in BlendChannels8: the rows biased into signed halves, one multiply-add.
                __m128i rows = _mm_xor_si128(_mm_or_si128(top, _mm_slli_epi32(bot, 16)), _mm_set1_epi32(0x80008000u));
                __m128i sum = _mm_add_epi32(_mm_madd_epi16(rows, wy), _mm_set1_epi32(32768 + 32768 * 256));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out[c] + i), _mm_srli_epi32(sum, 16));
            }
        }
        return;
    }
    if (gAvx2 && t.wrapT != 1 && t.wrapT != 2) {
        // Clamped along t with every point beyond one edge row (a ramp drawn from one row): a blend along
        // s alone.
        const int32_t y = gAvx512 ? ClampedRow16(h, tc, n) : ClampedRow8(h, tc, n);
        if (y >= 0) {
            const int* row = reinterpret_cast<const int*>(lv) + size_t(y) * w;
            const uint32_t rest = (h - uint32_t(y)) * w;
            if (gAvx512 && t.wrapS != 1 && t.wrapS != 2) {
                if (t.grey) {
                    BilinearRowClamped16<kGrey>(row, w, rest, s, n, out);
                } else if (t.alpha >= 0) {
                    BilinearRowClamped16<kOpaque>(row, w, rest, s, n, out);
                    FillAlpha(t, n, out);
                } else {
                    BilinearRowClamped16<kRgba>(row, w, rest, s, n, out);
                }
                return;
            }
            if (t.grey) {
                BilinearRow8<kGrey>(row, w, rest, t.wrapS, s, n, out);
            } else if (t.alpha >= 0) {
                BilinearRow8<kOpaque>(row, w, rest, t.wrapS, s, n, out);
                FillAlpha(t, n, out);
            } else {
                BilinearRow8<kRgba>(row, w, rest, t.wrapS, s, n, out);
            }
            return;
        }
    }
    if (gAvx512 && t.wrapS != 1 && t.wrapS != 2 && t.wrapT != 1 && t.wrapT != 2) {
        if (t.grey) {
            BilinearClamp16<kGrey>(lv, w, h, s, tc, n, out);
        } else if (t.alpha >= 0) {
            BilinearClamp16<kOpaque>(lv, w, h, s, tc, n, out);
            FillAlpha(t, n, out);
        } else {
            BilinearClamp16<kRgba>(lv, w, h, s, tc, n, out);
        }
        return;
    }
    if (gAvx2) {
        if (t.grey) {
            BilinearAny8<kGrey>(lv, w, h, t.wrapS, t.wrapT, s, tc, n, out);
        } else if (t.alpha >= 0) {
            BilinearAny8<kOpaque>(lv, w, h, t.wrapS, t.wrapT, s, tc, n, out);
            FillAlpha(t, n, out);
        } else {
            BilinearAny8<kRgba>(lv, w, h, t.wrapS, t.wrapT, s, tc, n, out);
        }
        return;
    }
#endif
    for (uint32_t i = 0; i < n; ++i) {
        float u = Tame(s[i] * fw - 0.5f), v = Tame(tc[i] * fh - 0.5f);
        int32_t x0 = FloorI(u), y0 = FloorI(v);
        float fu = float(x0), fv = float(y0);
        uint32_t wu = uint32_t((u - fu) * 256.0f), wv = uint32_t((v - fv) * 256.0f);
        int32_t xa, xb, ya, yb;
        if (pow2 && t.wrapS == 1) {
            xa = x0 & int32_t(w - 1), xb = (x0 + 1) & int32_t(w - 1);
        } else {
            xa = Wrap(x0, w, t.wrapS), xb = Wrap(x0 + 1, w, t.wrapS);
        }
        if (pow2 && t.wrapT == 1) {
            ya = (y0 & int32_t(h - 1)) * int32_t(w), yb = ((y0 + 1) & int32_t(h - 1)) * int32_t(w);
        } else {
            ya = Wrap(y0, h, t.wrapT) * int32_t(w), yb = Wrap(y0 + 1, h, t.wrapT) * int32_t(w);
        }
        const uint8_t* p00 = &lv[ya + xa].r;
        const uint8_t* p10 = &lv[ya + xb].r;
        const uint8_t* p01 = &lv[yb + xa].r;
        const uint8_t* p11 = &lv[yb + xb].r;
        for (unsigned c = 0; c < 4; ++c) {
            uint32_t top = p00[c] * (256 - wu) + p10[c] * wu;
            uint32_t bot = p01[c] * (256 - wu) + p11[c] * wu;
            out[c][i] = int32_t((top * (256 - wv) + bot * wv + 32768) >> 16);
        }
    }
}

}  // namespace gp
