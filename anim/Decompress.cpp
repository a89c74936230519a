// The compressed channel decoder.
#include "anim/Decompress.h"

#include <cmath>
#include <cstring>

#include "platform/base/Diag.h"
#include "platform/base/Endian.h"

const float kIndexMult[15] = {0, 0, 0, 0, 0, 1.0f, 1.0f / 2, 1.0f / 3, 1.0f / 4, 1.0f / 5, 1.0f / 6, 1.0f / 7,
                              1.0f / 8, 1.0f, 1.0f / 2};

namespace {

tCTHeader ReadHeader(const uint8_t* p) {
    tCTHeader h;
    std::memcpy(&h.word, p, 2);  // host order once the stream is converted
    return h;
}

// A short float: the upper three bytes of a 32-bit float, stored low byte first.
float ShortFloat(const uint8_t* p) {
    const uint32_t bits = (uint32_t(p[0]) << 8) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 24);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// Number of samples a sample segment holds: n for 8- and 16-bit samples per time unit and for raw floats,
// (n - 2) / k + 2 for every k-th time unit.
int32_t SampleCount(int32_t type, int32_t n) {
    if (type == 5 || type == 13 || type == 15) return n;
    if (type >= 6 && type <= 12) return (n - 2) / (type - 4) + 2;
    if (type == 14) return (n - 2) / 2 + 2;
    return 0;
}

float Sample(const TCurveCacheS* c, int32_t i) {
    if (c->type == 13 || c->type == 14) return float(LoadLittle<uint16_t>(c->samples + 2 * i));
    if (c->type == 15) {
        float f;
        std::memcpy(&f, c->samples + 4 * i, 4);
        return f;
    }
    return float(c->samples[i]);
}

// A walk over the segments of a stream within its byte count.
struct Walk {
    const uint8_t* p;
    const uint8_t* end;
    bool Fits(int32_t n) const { return n >= 0 && end - p >= n; }
};

bool Refuse(const char* what) {
    Diag_Printf("curve: %s; the channel reads 0\n", what);
    return false;
}

// The segment at w.p: its header and size, checked against the stream's end. False (with a diagnostic)
// for a truncated segment or a type of 16 or above.
bool NextSegment(const Walk& w, tCTHeader* h, int32_t* size) {
    if (!w.Fits(2)) return Refuse("a segment header runs past the channel");
    *h = ReadHeader(w.p);
    *size = Decompress_SegmentSize(*h);
    if (*size < 0) return Refuse(h->Type() == kCurveChannel ? "a channel header inside a channel" : "an unknown segment type");
    if (!w.Fits(*size)) return Refuse("a segment runs past the channel");
    return true;
}

float Duration(tCTHeader h) { return float(h.Count() - 1); }

}  // namespace

int32_t Decompress_SegmentSize(tCTHeader h) {
    const int32_t type = h.Type(), n = h.Count();
    switch (type) {
    case 0: return 2;
    case 1: return 5;
    case 2: return 8;
    case 3: return 11;
    case 4: return 14;
    case 5: return n + 8;
    case 13: return 2 * n + 8;
    case 14: return ((n - 2) / 2) * 2 + 12;
    case 15: return 4 * n + 2;
    default:
        if (type >= 6 && type <= 12) return (n - 2) / (type - 4) + 10;
        return -1;
    }
}

bool _loadCache(const uint8_t* seg, uint32_t size, tCTHeader h, int32_t type, TCurveCacheS* c) {
    const int32_t need = Decompress_SegmentSize(h);
    if (need < 0 || int64_t(size) < need) return false;
    c->type = type;
    c->segment = seg;
    c->next = seg + need;
    std::memset(c->param, 0, sizeof c->param);
    c->samples = nullptr;
    c->sampleCount = 0;
    const uint8_t* b = seg + 2;
    if (type >= 1 && type <= 4) {
        // Coefficients from the highest order down: param[0] is a, param[type - 1] the highest.
        for (int32_t k = 0; k < type; ++k) c->param[type - 1 - k] = ShortFloat(b + 3 * k);
    } else if (type >= 5 && type <= 14) {
        c->param[0] = ShortFloat(b);
        c->param[1] = ShortFloat(b + 3);
        c->samples = b + 6;
        c->sampleCount = SampleCount(type, h.Count());
    } else if (type == 15) {
        c->param[1] = 1.0f;
        c->samples = b;
        c->sampleCount = SampleCount(type, h.Count());
    }
    return true;
}

float _computeFloatFromCache(int32_t type, const TCurveCacheS* c, float t) {
    const float* k = c->param;
    switch (type) {
    case 0: return 0.0f;
    case 1: return k[0];
    case 2: return k[0] + k[1] * t;
    case 3: return k[0] + t * (k[1] + t * k[2]);
    case 4: return k[0] + t * (k[1] + t * (k[2] + t * k[3]));
    default: break;
    }
    if (type < 5 || type > 15 || c->sampleCount <= 0) return 0.0f;
    const float u = type == 15 ? t : t * kIndexMult[type];
    // Reads stay inside the segment's samples: a time before the start reads the first sample, one past
    // the last sample reads the last.
    if (!(u > 0.0f)) return type == 15 ? Sample(c, 0) : k[0] + k[1] * Sample(c, 0);
    const float whole = std::floor(u);
    const float f = u - whole;
    const int32_t last = c->sampleCount - 1;
    const int32_t i = whole >= float(last) ? last : int32_t(whole);
    const int32_t j = i + 1 > last ? last : i + 1;
    const float si = Sample(c, i);
    const float v = f < 0.001f ? si : si + f * (Sample(c, j) - si);
    return type == 15 ? v : k[0] + k[1] * v;
}

float _computeFloat(const uint8_t* seg, uint32_t size, tCTHeader h, float t) {
    TCurveCacheS c;
    if (!_loadCache(seg, size, h, h.Type(), &c)) return 0.0f;
    return _computeFloatFromCache(h.Type(), &c, t);
}

float Decompress_GetChannelAtIndex(const uint8_t** cursor, uint32_t size, float time) {
    Walk w{*cursor, *cursor + size};
    if (!w.Fits(2)) {
        Refuse("a channel shorter than its header");
        return 0.0f;
    }
    const tCTHeader first = ReadHeader(w.p);
    if (first.Type() != kCurveChannel) {
        tCTHeader h;
        int32_t n;
        if (!NextSegment(w, &h, &n)) return 0.0f;
        *cursor = w.p + n;
        return _computeFloat(w.p, uint32_t(n), h, time);
    }
    w.p += 2;
    const int32_t count = first.Count();
    float remaining = time, value = 0.0f;
    bool found = false;
    tCTHeader h{};
    for (int32_t s = 0; s < count; ++s) {
        int32_t n;
        if (!NextSegment(w, &h, &n)) return 0.0f;
        if (!found && (Duration(h) >= remaining || s == count - 1)) {
            // Past the last segment: the last one at its own duration.
            value = _computeFloat(w.p, uint32_t(n), h, Duration(h) >= remaining ? remaining : Duration(h));
            found = true;
        } else if (!found) {
            remaining -= Duration(h);
        }
        w.p += n;
    }
    *cursor = w.p;
    return value;
}

float Decompress_GetCachedChannelAtIndex(const uint8_t** cursor, uint32_t size, TCurveCacheS* cache, float time) {
    Walk w{*cursor, *cursor + size};
    if (!w.Fits(2)) {
        Refuse("a channel shorter than its header");
        return 0.0f;
    }
    const uint8_t* base = *cursor;
    const tCTHeader first = ReadHeader(w.p);
    if (first.Type() != kCurveChannel) {
        tCTHeader h;
        int32_t n;
        if (!NextSegment(w, &h, &n)) return 0.0f;
        if (cache->type != h.Type() || cache->segment != w.p) {
            if (!_loadCache(w.p, uint32_t(n), h, h.Type(), cache)) return 0.0f;
            cache->index = 0;
            cache->start = 0.0f;
            cache->end = Duration(h);
        }
        *cursor = cache->next;
        return _computeFloatFromCache(cache->type, cache, time);
    }
    const int32_t count = first.Count();
    // A cache left by another stream (its segment outside this one) starts over.
    const bool ours = cache->type != kCurveCacheEmpty && cache->segment > base && cache->next <= w.end &&
                      cache->index < count;
    if (ours && time >= cache->start && time <= cache->end) {
        *cursor = cache->next;
        return _computeFloatFromCache(cache->type, cache, time - cache->start);
    }
    int32_t s = 0;
    float start = 0.0f;
    w.p += 2;
    if (ours && time > cache->end) {
        if (cache->index == count - 1) {
            // Past the last segment: the last one at its own duration.
            *cursor = cache->next;
            return _computeFloatFromCache(cache->type, cache, cache->end - cache->start);
        }
        s = cache->index + 1;
        start = cache->end;
        w.p = cache->next;
    }
    for (; s < count; ++s) {
        tCTHeader h;
        int32_t n;
        if (!NextSegment(w, &h, &n)) {
            cache->type = kCurveCacheEmpty;
            return 0.0f;
        }
        const float d = Duration(h);
        if (d >= time - start || s == count - 1) {
            _loadCache(w.p, uint32_t(n), h, h.Type(), cache);
            cache->index = s;
            cache->start = start;
            cache->end = start + d;
            *cursor = cache->next;
            return _computeFloatFromCache(cache->type, cache, d >= time - start ? time - start : d);
        }
        start += d;
        w.p += n;
    }
    *cursor = w.p;
    return 0.0f;
}

int32_t Decompress_SwapFrames(uint8_t** cursor, uint32_t* size) {
    uint8_t* p = *cursor;
    if (*size < 2) return 0;
    const uint16_t word = LoadLittle<uint16_t>(p);
    std::memcpy(p, &word, 2);
    const tCTHeader h{word};
    if (h.Type() & 16) return 0;
    const int32_t n = Decompress_SegmentSize(h);
    if (n < 0 || int64_t(*size) < n) return 0;
    // Short floats and quantised samples are byte sequences read in their stored order; only the raw
    // floats of type 15 change.
    if (h.Type() == 15)
        for (int32_t k = 0; k < h.Count(); ++k) {
            const uint32_t v = LoadLittle<uint32_t>(p + 2 + 4 * k);
            std::memcpy(p + 2 + 4 * k, &v, 4);
        }
    *cursor = p + n;
    *size -= uint32_t(n);
    return 1;
}

bool Decompress_SwapStream(uint8_t* data, uint32_t size) {
    if (size < 2) return false;
    const uint16_t word = LoadLittle<uint16_t>(data);
    if ((word & 31) != kCurveChannel) return Decompress_SwapFrames(&data, &size) == 1;
    std::memcpy(data, &word, 2);
    uint8_t* p = data + 2;
    uint32_t left = size - 2;
    for (int32_t s = 0; s < (word >> 5); ++s)
        if (!Decompress_SwapFrames(&p, &left)) return false;
    return true;
}
