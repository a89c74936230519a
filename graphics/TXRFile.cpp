#include "graphics/TXRFile.h"

#include <bit>
#include <cstring>
#include <new>

#include "audio/GaudCycle.h"
#include "core/HashString.h"
#include "core/LLQuibFileIO.h"
#include "graphics/RawTexture.h"
#include "graphics/TexBlend.h"
#include "graphics/TexComp.h"
#include "platform/base/Diag.h"
#include "platform/base/Endian.h"

namespace {

constexpr uint32_t kChoiceBytes = 48;      // state, texture, scale, extra count
constexpr uint32_t kExtraBytes = 40;
constexpr uint32_t kLayerBytes = 40;
constexpr uint32_t kKeyBytes = 32;         // position, state, two counts
constexpr uint32_t kTintBytes = 97;

int32_t Align(const Allocator& a) { return a.alignment > 0 ? a.alignment : 16; }

template <typename T>
T* NewArray(const Allocator& a, int64_t n) {
    if (n <= 0) return nullptr;
    auto* p = static_cast<T*>(RawTexture_Alloc(a, uint32_t(n * int64_t(sizeof(T)))));
    if (p) std::memset(static_cast<void*>(p), 0, size_t(n) * sizeof(T));
    return p;
}

template <typename T, typename... Args>
T* NewObject(const Allocator& a, Args&&... args) {
    return new (a.pool, a.flag, Align(a)) T(a, args...);
}

bool IsCurrent(const char* name) { return std::strncmp(name, TXRRULE_WORKSPACE_TEXTURE_NAME, kTXRNameSize) == 0; }

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) {
    if (v > hi) v = hi;
    if (v < lo) v = lo;
    return v;
}

Tinter* NewTinter(const Allocator& a, int32_t mode) {
    switch (mode) {
    case 0: return new (a.pool, a.flag, Align(a)) ScreenTinter();
    case 1: return new (a.pool, a.flag, Align(a)) AdditiveTinter();
    case 2: return new (a.pool, a.flag, Align(a)) MultiplyTinter();
    case 3: return new (a.pool, a.flag, Align(a)) SoftlightTinter();
    default: return nullptr;
    }
}

float Lerp(float a, float b, float t) { return a + t * (b - a); }

}  // namespace

// ---- Names and reading --------------------------------------------------------------------------------

bool TXR_NameEquals(const char* field, const char* name) {
    if (!field || !name) return false;
    for (int i = 0; i < kTXRNameSize; ++i) {
        unsigned char a = static_cast<unsigned char>(field[i]);
        unsigned char b = static_cast<unsigned char>(name[i]);
        if (a >= 'A' && a <= 'Z') a = static_cast<unsigned char>(a + 32);
        if (b >= 'A' && b <= 'Z') b = static_cast<unsigned char>(b + 32);
        if (a != b) return false;
        if (a == 0) return true;
    }
    return true;
}

void TXR_RenameField(char field[kTXRNameSize], const char* pattern, const char* replacement) {
    if (!pattern || !replacement) return;
    const size_t plen = std::strlen(pattern);
    const size_t len = strnlen(field, kTXRNameSize);
    if (plen == 0 || plen > len) return;
    for (size_t at = 0; at + plen <= len; ++at) {
        if (std::memcmp(field + at, pattern, plen) != 0) continue;
        const size_t rlen = std::strlen(replacement);
        const size_t room = kTXRNameSize - at;
        std::memcpy(field + at, replacement, rlen < room ? rlen : room);
        return;
    }
}

uint8_t TXRReader::U8() {
    if (!Has(1)) {
        Fail("a byte");
        return 0;
    }
    return *p++;
}

int32_t TXRReader::I32() {
    if (!Has(4)) {
        Fail("a count");
        return 0;
    }
    const int32_t v = LoadBig<int32_t>(p);
    p += 4;
    return v;
}

float TXRReader::F32() {
    if (!Has(4)) {
        Fail("a number");
        return 0.0f;
    }
    const float v = std::bit_cast<float>(LoadBig<uint32_t>(p));
    p += 4;
    return v;
}

void TXRReader::Name(char out[kTXRNameSize]) {
    if (!Has(kTXRNameSize)) {
        Fail("a name");
        std::memset(out, 0, kTXRNameSize);
        return;
    }
    std::memcpy(out, p, kTXRNameSize);
    p += kTXRNameSize;
}

void TXRReader::Bytes(uint8_t* out, uint32_t n) {
    if (!Has(n)) {
        Fail("a record");
        return;
    }
    std::memcpy(out, p, n);
    p += n;
}

void TXRReader::Fail(const char* what) {
    if (ok) Diag_Printf("texture rules: the data end before %s", what);
    ok = false;
}

// ---- Tex rules ----------------------------------------------------------------------------------------

TXRTexRule::TXRTexRule(const Allocator& a) : choiceCount(0), choices(nullptr), current(0), allocator(a) {
    std::memset(name, 0, sizeof(name));
}

TXRTexRule::~TXRTexRule() {
    for (int32_t i = 0; i < choiceCount; ++i) RawTexture_Free(choices[i].extras);
    RawTexture_Free(choices);
}

bool TXRTexRule::ReadFromBuffer(TXRReader& r) {
    r.Name(name);
    const int32_t c = r.I32();
    if (!r.ok) return false;
    if (c < 0 || uint64_t(c) * kChoiceBytes > r.Left()) {
        Diag_Printf("texture rules: tex rule of %d choices refused", c);
        return r.ok = false;
    }
    choices = NewArray<Choice>(allocator, c);
    if (c && !choices) {
        Diag_Printf("texture rules: no memory for %d choices", c);
        return r.ok = false;
    }
    for (int32_t i = 0; i < c; ++i) {
        Choice& ch = choices[i];
        r.Name(ch.state);
        r.Name(ch.texture);
        ch.scale = r.I32();
        const int32_t e = r.I32();
        choiceCount = i + 1;
        if (!r.ok) return false;
        if (e < 0 || uint64_t(e) * kExtraBytes > r.Left()) {
            Diag_Printf("texture rules: choice of %d extra records refused", e);
            return r.ok = false;
        }
        ch.extras = NewArray<uint8_t>(allocator, int64_t(e) * kExtraBytes);
        if (e && !ch.extras) return r.ok = false;
        ch.extraCount = e;
        if (e) r.Bytes(ch.extras, uint32_t(e) * kExtraBytes);
    }
    current = 0;
    return r.ok;
}

TXRTexRule::Choice* TXRTexRule::Current() const {
    if (current < 0 || current >= choiceCount) return nullptr;
    return &choices[current];
}

// ---- Look-up ------------------------------------------------------------------------------------------

RawTexture* TXRRule::FindTexture(const char* name, RawTexture** textures, int32_t count, Texture32b* workspace,
                                 TXRRule_TEXStateInfo* texState, int32_t& scale) {
    if (name && IsCurrent(name)) {
        scale = 1;
        return workspace;
    }
    if (!texState || !name || name[0] == 0) return nullptr;
    TXRTexRule* rule = nullptr;
    for (int32_t i = 0; i < texState->count && !rule; ++i)
        if (TXR_NameEquals(texState->rules[i]->name, name)) rule = texState->rules[i];
    if (!rule) return nullptr;
    TXRTexRule::Choice* c = rule->Current();
    if (!c) return nullptr;
    scale = c->scale;
    if (TXR_NameEquals(c->texture, TXRRULE_UNUSED_TEXTURE_NAME)) return nullptr;
    HashString id;
    const size_t len = strnlen(c->texture, kTXRNameSize);
    id.Set(c->texture, int(len < 16 ? len : 16));
    if (len == 0) id.Clear();
    for (int32_t i = 0; i < count; ++i)
        if (textures[i] && textures[i]->name.IsEquals(id)) return textures[i];
    return nullptr;
}

// ---- Tint rules ---------------------------------------------------------------------------------------

TXRTintRule::TXRTintRule(const Allocator& a) : TXRRule(a), mode(0) {
    std::memset(name, 0, sizeof(name));
    std::memset(target, 0, sizeof(target));
    std::memset(mask, 0, sizeof(mask));
    for (float& p : parameters) p = 0.0f;
}

bool TXRTintRule::ReadFromBuffer(TXRReader& r) {
    if (!r.Has(kTintBytes)) {
        r.Fail("a tint rule");
        return false;
    }
    r.Name(name);
    mode = r.U8();
    r.Name(target);
    for (float& p : parameters) p = r.F32();
    r.Name(mask);
    return r.ok;
}

void TXRTintRule::RunRule(int32_t count, RawTexture** textures, TXRRule_TEXStateInfo* st, Texture32b* ws) {
    int32_t scale = 1;
    RawTexture* maskTexture = FindTexture(mask, textures, count, ws, st, scale);
    if (IsCurrent(target)) {
        if (!ws) return;
        ScreenTinter screen;
        AdditiveTinter additive;
        MultiplyTinter multiply;
        SoftlightTinter softlight;
        Tinter* t = nullptr;
        switch (mode) {
        case 0: t = &screen; break;
        case 1: t = &additive; break;
        case 2: t = &multiply; break;
        case 3: t = &softlight; break;
        default: return;
        }
        ws->TintTexture(t, parameters, maskTexture);
        return;
    }
    RawTexture* texture = FindTexture(target, textures, count, ws, st, scale);
    if (!texture) return;
    texture->AttachTint(NewTinter(m_allocator, mode), mode, parameters, maskTexture);
}

void TXRTintRule::ChangeNamesByPattern(const char* pattern, const char* replacement) {
    TXR_RenameField(target, pattern, replacement);
    TXR_RenameField(mask, pattern, replacement);
}

// ---- Blend rules --------------------------------------------------------------------------------------

TXRBlendRule::TXRBlendRule(const Allocator& a)
    : TXRRule(a), mode(0), left(0), top(0), right(0), bottom(0), mirror(0), layerCount(0), layers(nullptr) {
    std::memset(name, 0, sizeof(name));
    std::memset(conditionVariable, 0, sizeof(conditionVariable));
    std::memset(conditionState, 0, sizeof(conditionState));
}

TXRBlendRule::~TXRBlendRule() { FreeLayers(); }

void TXRBlendRule::FreeLayers() {
    RawTexture_Free(layers);
    layers = nullptr;
    layerCount = 0;
}

bool TXRBlendRule::ReadFromBuffer(TXRReader& r) {
    r.Name(name);
    r.Name(conditionVariable);
    r.Name(conditionState);
    mode = r.U8();
    left = r.F32();
    top = r.F32();
    right = r.F32();
    bottom = r.F32();
    mirror = r.U8();
    const int32_t n = r.I32();
    if (!r.ok) return false;
    if (n < 0 || uint64_t(n) * kLayerBytes > r.Left()) {
        Diag_Printf("texture rules: blend rule of %d layers refused", n);
        return r.ok = false;
    }
    layers = NewArray<Layer>(m_allocator, n);
    if (n && !layers) return r.ok = false;
    layerCount = n;
    for (int32_t i = 0; i < n; ++i) {
        Layer& l = layers[i];
        l.weight = r.F32();
        l.left = r.F32();
        l.top = r.F32();
        l.right = r.F32();
        l.bottom = r.F32();
        r.Name(l.name);
    }
    return r.ok;
}

namespace {
// A fraction clipped to 0 ... 1 (NaN becomes 0).
float Clip01(float v) {
    if (!(v >= 0.0f)) return 0.0f;
    return v > 1.0f ? 1.0f : v;
}
}  // namespace

void TXRBlendRule::RunRule(int32_t count, RawTexture** textures, TXRRule_TEXStateInfo* st, Texture32b* ws) {
    if (layerCount <= 0 || !ws) return;
    if (conditionVariable[0] != 0) {
        bool met = false;
        for (int32_t i = 0; st && i < st->count && !met; ++i) {
            TXRTexRule* rule = st->rules[i];
            if (!TXR_NameEquals(rule->name, conditionVariable)) continue;
            TXRTexRule::Choice* c = rule->Current();
            met = c && TXR_NameEquals(c->state, conditionState);
        }
        if (!met) return;
    }
    auto** tex = NewArray<RawTexture*>(m_allocator, layerCount);
    auto* scales = NewArray<int32_t>(m_allocator, layerCount);
    auto* params = NewArray<TexBlendParams>(m_allocator, layerCount);
    if (!tex || !scales || !params) {
        Diag_Printf("texture rules: no memory to blend %d layers", layerCount);
        RawTexture_Free(tex);
        RawTexture_Free(scales);
        RawTexture_Free(params);
        return;
    }
    bool anyLayer = false;
    bool ok = true;
    for (int32_t i = 0; i < layerCount && ok; ++i) {
        int32_t scale = 1;
        tex[i] = FindTexture(layers[i].name, textures, count, ws, st, scale);
        scales[i] = scale;
        if (!tex[i]) ok = false;
        else if (tex[i] != ws && layers[i].weight > 0.0f) anyLayer = true;
    }
    // Rectangles are clipped to the textures.
    const float l = Clip01(left), t = Clip01(top), rr = Clip01(right), b = Clip01(bottom);
    const int32_t W = ws->activeWidth, H = ws->activeHeight;
    TexBlendRect rect{int32_t(l * float(W)), int32_t(t * float(H)), int32_t((rr - l) * float(W)),
                      int32_t((b - t) * float(H))};
    if (ok && anyLayer && rect.width > 0 && rect.height > 0) {
        for (int32_t i = 0; i < layerCount; ++i) {
            params[i].left = Clip01(layers[i].left);
            params[i].right = Clip01(layers[i].right);
            params[i].top = Clip01(layers[i].top);
            params[i].bottom = Clip01(layers[i].bottom);
            params[i].weight = layers[i].weight;
        }
        int32_t n = layerCount;
        for (int32_t i = 0; i < n && n > 2;) {
            if (params[i].weight <= 0.0f) {
                for (int32_t j = i; j + 1 < n; ++j) {
                    params[j] = params[j + 1];
                    tex[j] = tex[j + 1];
                    scales[j] = scales[j + 1];
                }
                --n;
            } else {
                ++i;
            }
        }
        switch (mode) {
        case TXRBlendRule_Lerp: TexBlendLerp(ws, m_allocator).Blend(rect, n, tex, scales, params, mirror); break;
        case TXRBlendRule_Add: TexBlendAdd(ws, m_allocator).Blend(rect, n, tex, scales, params, mirror); break;
        case TXRBlendRule_Multiply:
            TexBlendMultiply(ws, m_allocator).Blend(rect, n, tex, scales, params, mirror);
            break;
        case TXRBlendRule_Overlay: TexBlendOverlay(ws, m_allocator).Blend(rect, n, tex, scales, params, mirror); break;
        case TXRBlendRule_SoftLight:
            TexBlendSoftLight(ws, m_allocator).Blend(rect, n, tex, scales, params, mirror);
            break;
        default: break;
        }
    }
    RawTexture_Free(tex);
    RawTexture_Free(scales);
    RawTexture_Free(params);
}

void TXRBlendRule::ChangeNamesByPattern(const char* pattern, const char* replacement) {
    TXR_RenameField(conditionState, pattern, replacement);
    for (int32_t i = 0; i < layerCount; ++i) TXR_RenameField(layers[i].name, pattern, replacement);
}

bool TXRBlendRule::MergeBlendRules(const TXRBlendRule& a, const TXRBlendRule& b, float t, TXRBlendRule& out) {
    out.FreeLayers();
    std::memcpy(out.name, a.name, kTXRNameSize);
    std::memcpy(out.conditionVariable, a.conditionVariable, kTXRNameSize);
    std::memcpy(out.conditionState, a.conditionState, kTXRNameSize);
    out.mode = a.mode;
    out.mirror = a.mirror;
    out.left = a.left;
    out.top = a.top;
    out.right = a.right;
    out.bottom = a.bottom;
    if (a.layerCount <= 0) return true;
    out.layers = NewArray<Layer>(out.m_allocator, a.layerCount);
    if (!out.layers) return false;
    out.layerCount = a.layerCount;
    for (int32_t i = 0; i < a.layerCount; ++i) {
        const Layer& la = a.layers[i];
        const Layer& lb = i < b.layerCount ? b.layers[i] : la;
        Layer& o = out.layers[i];
        std::memcpy(o.name, la.name, kTXRNameSize);
        o.weight = Lerp(la.weight, lb.weight, t);
        o.left = Lerp(la.left, lb.left, t);
        o.top = Lerp(la.top, lb.top, t);
        o.right = Lerp(la.right, lb.right, t);
        o.bottom = Lerp(la.bottom, lb.bottom, t);
    }
    return true;
}

// ---- Slider rules -------------------------------------------------------------------------------------

TXRSliderRule::TXRSliderRule(const Allocator& a) : TXRRule(a), keyCount(0), keys(nullptr), value(0.0f) {
    std::memset(name, 0, sizeof(name));
    std::memset(sliderName, 0, sizeof(sliderName));
}

TXRSliderRule::~TXRSliderRule() {
    for (int32_t k = 0; k < keyCount; ++k) {
        for (int32_t i = 0; i < keys[k].tintCount; ++i) delete keys[k].tints[i];
        for (int32_t i = 0; i < keys[k].blendCount; ++i) delete keys[k].blends[i];
        RawTexture_Free(keys[k].tints);
        RawTexture_Free(keys[k].blends);
    }
    RawTexture_Free(keys);
}

bool TXRSliderRule::ReadFromBuffer(TXRReader& r) {
    r.Name(name);
    r.Name(sliderName);
    const int32_t n = r.I32();
    if (!r.ok) return false;
    if (n < 0 || uint64_t(n) * kKeyBytes > r.Left()) {
        Diag_Printf("texture rules: slider of %d keys refused", n);
        return r.ok = false;
    }
    keys = NewArray<Key>(m_allocator, n);
    if (n && !keys) return r.ok = false;
    for (int32_t k = 0; k < n; ++k) {
        Key& key = keys[k];
        keyCount = k + 1;
        key.position = r.F32();
        r.Name(key.state);
        const int32_t blends = r.I32();
        const int32_t tints = r.I32();
        if (!r.ok) return false;
        const int64_t records = int64_t(blends) + int64_t(tints);
        if (blends < 0 || tints < 0 || uint64_t(records) > r.Left()) {
            Diag_Printf("texture rules: slider key of %d blend and %d tint rules refused", blends, tints);
            return r.ok = false;
        }
        // Each array can take every record of the key, whatever the mix of types.
        key.tints = NewArray<TXRTintRule*>(m_allocator, records);
        key.blends = NewArray<TXRBlendRule*>(m_allocator, records);
        if (records && (!key.tints || !key.blends)) return r.ok = false;
        for (int64_t i = 0; i < records; ++i) {
            const uint8_t type = r.U8();
            if (!r.ok) return false;
            if (type == kTXRTintRule) {
                TXRTintRule* t = NewObject<TXRTintRule>(m_allocator);
                if (!t) return r.ok = false;
                key.tints[key.tintCount++] = t;
                if (!t->ReadFromBuffer(r)) return false;
            } else if (type == kTXRBlendRule) {
                TXRBlendRule* b = NewObject<TXRBlendRule>(m_allocator);
                if (!b) return r.ok = false;
                key.blends[key.blendCount++] = b;
                if (!b->ReadFromBuffer(r)) return false;
            }
        }
    }
    value = 0.0f;
    return r.ok;
}

void TXRSliderRule::RunRule(int32_t count, RawTexture** textures, TXRRule_TEXStateInfo* st, Texture32b* ws) {
    if (keyCount <= 0) return;
    if (keyCount == 1) {
        for (int32_t i = 0; i < keys[0].tintCount; ++i) keys[0].tints[i]->RunRule(count, textures, st, ws);
        for (int32_t i = 0; i < keys[0].blendCount; ++i) keys[0].blends[i]->RunRule(count, textures, st, ws);
        return;
    }
    int32_t b = keyCount - 1;
    for (int32_t k = 1; k < keyCount; ++k)
        if (keys[k].position >= value) {
            b = k;
            break;
        }
    const int32_t a = b - 1;
    const Key& ka = keys[a];
    const Key& kb = keys[b];
    float t = (value - ka.position) / (kb.position - ka.position);
    if (!(t > 0.0f)) t = 0.0f;
    if (t >= 1.0f) t = 1.0f;
    // Keys of different shapes are run only as far as both go.
    const int32_t tints = ka.tintCount < kb.tintCount ? ka.tintCount : kb.tintCount;
    for (int32_t k = 0; k < tints; ++k) {
        const TXRTintRule& ra = *ka.tints[k];
        const TXRTintRule& rb = *kb.tints[k];
        TXRTintRule tmp(m_allocator);
        tmp.mode = ra.mode;
        std::memcpy(tmp.target, ra.target, kTXRNameSize);
        // The mask comes from the target name, as the art was made with.
        std::memcpy(tmp.mask, ra.target, kTXRNameSize);
        for (int i = 0; i < 9; ++i) tmp.parameters[i] = Lerp(ra.parameters[i], rb.parameters[i], t);
        tmp.RunRule(count, textures, st, ws);
    }
    const int32_t blends = ka.blendCount < kb.blendCount ? ka.blendCount : kb.blendCount;
    for (int32_t k = 0; k < blends; ++k) {
        TXRBlendRule tmp(m_allocator);
        if (TXRBlendRule::MergeBlendRules(*ka.blends[k], *kb.blends[k], t, tmp)) tmp.RunRule(count, textures, st, ws);
    }
}

void TXRSliderRule::ChangeNamesByPattern(const char* pattern, const char* replacement) {
    TXR_RenameField(sliderName, pattern, replacement);
    for (int32_t k = 0; k < keyCount; ++k) {
        for (int32_t i = 0; i < keys[k].blendCount; ++i) keys[k].blends[i]->ChangeNamesByPattern(pattern, replacement);
        for (int32_t i = 0; i < keys[k].tintCount; ++i) keys[k].tints[i]->ChangeNamesByPattern(pattern, replacement);
    }
}

void TXRSliderRule::CopyTintsFromSlider(const TXRSliderRule* other) {
    if (!other || other->keyCount != keyCount) return;
    for (int32_t k = 0; k < keyCount; ++k)
        if (keys[k].tintCount != other->keys[k].tintCount) return;
    for (int32_t k = 0; k < keyCount; ++k)
        for (int32_t i = 0; i < keys[k].tintCount; ++i) {
            keys[k].tints[i]->mode = other->keys[k].tints[i]->mode;
            std::memcpy(keys[k].tints[i]->parameters, other->keys[k].tints[i]->parameters, sizeof(float) * 9);
        }
}

// ---- Files --------------------------------------------------------------------------------------------

TXRFile::TXRFile(const Allocator& a) : ruleCount(0), rules(nullptr), texState{0, nullptr}, sliderCount(0),
                                       sliders(nullptr), allocator(a) {
    std::memset(name, 0, sizeof(name));
}

TXRFile::~TXRFile() { Clear(); }

void TXRFile::Clear() {
    for (int32_t i = 0; i < ruleCount; ++i) delete rules[i];
    for (int32_t i = 0; i < texState.count; ++i) delete texState.rules[i];
    RawTexture_Free(rules);
    RawTexture_Free(texState.rules);
    RawTexture_Free(sliders);
    rules = nullptr;
    texState = {0, nullptr};
    sliders = nullptr;
    ruleCount = 0;
    sliderCount = 0;
}

char* TXRFile::ReadFromStream(char* data, uint32_t length) {
    Clear();
    if (!data) return nullptr;
    TXRReader r{reinterpret_cast<const uint8_t*>(data), reinterpret_cast<const uint8_t*>(data) + length, true};
    if (!r.Has(36)) {
        Diag_Printf("texture rules: a file of %u bytes is too short for its header", length);
        return nullptr;
    }
    r.p += 4;
    r.Name(name);
    const int32_t T = r.I32();
    const int32_t R = r.I32();
    const int32_t S = r.I32();
    if (T < 0 || R < 0 || S < 0 || S > R || uint64_t(T) + uint64_t(R) > r.Left()) {
        Diag_Printf("texture rules: file \"%.20s\" refused: %d tex rules, %d rules, %d sliders in %u bytes", name, T,
                    R, S, length);
        return nullptr;
    }
    texState.rules = NewArray<TXRTexRule*>(allocator, T);
    rules = NewArray<TXRRule*>(allocator, R);
    sliders = NewArray<TXRSliderRule*>(allocator, S);
    bool ok = (!T || texState.rules) && (!R || rules) && (!S || sliders);
    for (int64_t i = 0; ok && i < int64_t(T) + R; ++i) {
        const uint8_t type = r.U8();
        if (!r.ok) break;
        if (type == kTXRTexRule) {
            if (texState.count >= T) {
                Diag_Printf("texture rules: file \"%.20s\" holds more than %d tex rules", name, T);
                ok = false;
                break;
            }
            TXRTexRule* t = new (allocator.pool, allocator.flag, Align(allocator)) TXRTexRule(allocator);
            if (!t) break;
            texState.rules[texState.count++] = t;
            ok = t->ReadFromBuffer(r);
            continue;
        }
        if (type > kTXRSliderRule) continue;  // counted, nothing read
        if (ruleCount >= R || (type == kTXRSliderRule && sliderCount >= S)) {
            Diag_Printf("texture rules: file \"%.20s\" holds more rules than it announces", name);
            ok = false;
            break;
        }
        TXRRule* rule = nullptr;
        if (type == kTXRBlendRule) rule = NewObject<TXRBlendRule>(allocator);
        else if (type == kTXRTintRule) rule = NewObject<TXRTintRule>(allocator);
        else rule = NewObject<TXRSliderRule>(allocator);
        if (!rule) break;
        rules[ruleCount++] = rule;
        if (type == kTXRSliderRule) sliders[sliderCount++] = static_cast<TXRSliderRule*>(rule);
        ok = rule->ReadFromBuffer(r);
    }
    if (!ok || !r.ok) {
        Diag_Printf("texture rules: file \"%.20s\" refused", name);
        Clear();
        return nullptr;
    }
    return data + (r.p - reinterpret_cast<const uint8_t*>(data));
}

void TXRFile::RunRule(TexComp* compositor) {
    if (!compositor) return;
    int32_t count = 0;
    RawTexture** list = compositor->CreateRawTextureList(count);
    Texture32b* ws = compositor->Workspace();
    for (int32_t i = 0; i < ruleCount; ++i) {
        rules[i]->RunRule(count, list, &texState, ws);
        Gaud_Cycle();
        File_Update();
    }
    for (int32_t i = 0; i < count; ++i) delete list[i];
    RawTexture_Free(list);
}

bool TXRFile::SetVariable(const char* n, int32_t index) {
    bool found = false;
    for (int32_t i = 0; i < texState.count; ++i) {
        TXRTexRule* t = texState.rules[i];
        if (!TXR_NameEquals(t->name, n) || t->current == index) continue;
        t->current = Clamp(index, 0, t->choiceCount - 1);
        found = true;
    }
    return found;
}

int32_t TXRFile::GetCurrentState(const char* n) {
    for (int32_t i = 0; i < texState.count; ++i)
        if (TXR_NameEquals(texState.rules[i]->name, n)) return texState.rules[i]->current;
    return -1;
}

int32_t TXRFile::SetTEXState(const char* state) {
    int32_t changed = 0;
    for (int32_t i = 0; i < texState.count; ++i) {
        TXRTexRule* t = texState.rules[i];
        for (int32_t c = 0; c < t->choiceCount; ++c) {
            if (!TXR_NameEquals(t->choices[c].state, state)) continue;
            if (t->current != c) ++changed;
            t->current = c;
            break;
        }
    }
    return changed;
}

void TXRFile::SetDefaults() {
    for (int32_t i = 0; i < texState.count; ++i) {
        TXRTexRule* t = texState.rules[i];
        if (t->current != 0) t->current = t->choiceCount > 0 ? 0 : t->choiceCount - 1;
    }
    for (int32_t i = 0; i < sliderCount; ++i) sliders[i]->value = 0.0f;
}

bool TXRFile::SetSliderValue(const char* n, float v) {
    bool changed = false;
    for (int32_t i = 0; i < sliderCount; ++i) {
        if (!TXR_NameEquals(sliders[i]->sliderName, n)) continue;
        if (sliders[i]->value != v) changed = true;
        sliders[i]->value = v;
    }
    return changed;
}

bool TXRFile::GetSliderValue(const char* n, float& v) {
    for (int32_t i = 0; i < sliderCount; ++i)
        if (TXR_NameEquals(sliders[i]->sliderName, n)) {
            v = sliders[i]->value;
            return true;
        }
    return false;
}

int32_t TXRFile::SetSliderStates(const char* state) {
    int32_t changed = 0;
    for (int32_t i = 0; i < sliderCount; ++i) {
        TXRSliderRule* s = sliders[i];
        for (int32_t k = 0; k < s->keyCount; ++k) {
            if (!TXR_NameEquals(s->keys[k].state, state)) continue;
            if (s->value != s->keys[k].position) ++changed;
            s->value = s->keys[k].position;
            break;
        }
    }
    return changed;
}

void TXRFile::ReadTEXState(unsigned char* bytes) {
    if (!bytes) return;
    for (int32_t i = 0; i < texState.count; ++i) {
        TXRTexRule* t = texState.rules[i];
        if (bytes[i] != t->current) t->current = Clamp(bytes[i], 0, t->choiceCount - 1);
    }
}

int32_t TXRFile::WriteTEXState(unsigned char* bytes, int32_t) {
    if (!bytes) return 0;
    for (int32_t i = 0; i < texState.count; ++i) bytes[i] = static_cast<unsigned char>(texState.rules[i]->current);
    return texState.count;
}

void TXRFile::ReadSliderState(unsigned char* bytes) {
    if (!bytes) return;
    for (int32_t i = 0; i < sliderCount; ++i) sliders[i]->value = float(bytes[i]) / 255.0f;
}

int32_t TXRFile::WriteSliderState(unsigned char* bytes, int32_t) {
    if (!bytes) return 0;
    for (int32_t i = 0; i < sliderCount; ++i) {
        float v = 0.5f + 255.0f * sliders[i]->value;
        if (!(v >= 0.0f)) v = 0.0f;
        if (v > 255.0f) v = 255.0f;
        bytes[i] = static_cast<unsigned char>(int32_t(v));
    }
    return sliderCount;
}

bool TXRFile::CopySettings(TXRFile* other) {
    if (!other) return false;
    bool any = false;
    for (int32_t i = 0; i < texState.count; ++i)
        for (int32_t j = 0; j < other->texState.count; ++j) {
            TXRTexRule* a = texState.rules[i];
            TXRTexRule* b = other->texState.rules[j];
            if (std::strncmp(a->name, b->name, kTXRNameSize) != 0 || a->current == b->current) continue;
            a->current = Clamp(b->current, 0, a->choiceCount - 1);
            any = true;
        }
    for (int32_t i = 0; i < sliderCount; ++i)
        for (int32_t j = 0; j < other->sliderCount; ++j) {
            TXRSliderRule* a = sliders[i];
            TXRSliderRule* b = other->sliders[j];
            if (std::strncmp(a->sliderName, b->sliderName, kTXRNameSize) != 0 || a->value == b->value) continue;
            a->value = b->value;
            any = true;
        }
    return any;
}

void TXRFile::CopySameNameSliderRulesFromOtherTXRFile(TXRFile* other) {
    if (!other) return;
    for (int32_t i = 0; i < sliderCount; ++i)
        for (int32_t j = 0; j < other->sliderCount; ++j)
            if (std::strncmp(sliders[i]->sliderName, other->sliders[j]->sliderName, kTXRNameSize) == 0)
                sliders[i]->CopyTintsFromSlider(other->sliders[j]);
}

void TXRFile::ChangeNamesByPattern(const char* pattern, const char* replacement) {
    if (!pattern || !replacement) return;
    for (int32_t i = 0; i < ruleCount; ++i) rules[i]->ChangeNamesByPattern(pattern, replacement);
    for (int32_t i = 0; i < texState.count; ++i) TXR_RenameField(texState.rules[i]->name, pattern, replacement);
}

int32_t TXRFile::CreateCurrentTextureList(const char*** list) {
    int32_t n = 0;
    for (int32_t i = 0; i < texState.count; ++i) {
        TXRTexRule::Choice* c = texState.rules[i]->Current();
        if (c && !TXR_NameEquals(c->texture, TXRRULE_UNUSED_TEXTURE_NAME)) ++n;
    }
    if (n == 0 || !list) return 0;
    auto** out = NewArray<const char*>(allocator, n);
    if (!out) return 0;
    int32_t k = 0;
    for (int32_t i = 0; i < texState.count; ++i) {
        TXRTexRule::Choice* c = texState.rules[i]->Current();
        if (c && !TXR_NameEquals(c->texture, TXRRULE_UNUSED_TEXTURE_NAME)) out[k++] = c->texture;
    }
    *list = out;
    return n;
}

int32_t TXRFile::GetTotalNumTexturesInFile() {
    int32_t n = 0;
    for (int32_t i = 0; i < texState.count; ++i) n += texState.rules[i]->choiceCount;
    return n;
}

const char* TXRFile::GetNthTotalTextureName(int32_t n) {
    if (n < 0) return nullptr;
    for (int32_t i = 0; i < texState.count; ++i) {
        if (n < texState.rules[i]->choiceCount) return texState.rules[i]->choices[n].texture;
        n -= texState.rules[i]->choiceCount;
    }
    return nullptr;
}

const char* TXRFile::GetNthActiveTextureName(int32_t n) {
    if (n < 0 || n >= texState.count) return nullptr;
    TXRTexRule::Choice* c = texState.rules[n]->Current();
    return c ? c->texture : nullptr;
}

TXUFile::TXUFile(const Allocator& a) : count(0), entries(nullptr), allocator(a) { std::memset(name, 0, sizeof(name)); }

TXUFile::~TXUFile() { RawTexture_Free(entries); }

char* TXUFile::ReadFromStream(char* data, uint32_t length) {
    RawTexture_Free(entries);
    entries = nullptr;
    count = 0;
    if (!data || length < 28) {
        Diag_Printf("texture rule sets: a file of %u bytes is too short for its header", length);
        return nullptr;
    }
    std::memcpy(name, data + 4, kTXRNameSize);
    const int32_t n = LoadBig<int32_t>(data + 24);
    if (n < 0 || uint64_t(n) * 40 > length - 28u) {
        Diag_Printf("texture rule sets: \"%.20s\" refused: %d entries in %u bytes", name, n, length);
        return nullptr;
    }
    entries = NewArray<Entry>(allocator, n);
    if (n && !entries) return nullptr;
    if (n) std::memcpy(static_cast<void*>(entries), data + 28, size_t(n) * 40);  // no entries: no array
    count = n;
    return data + 28 + size_t(n) * 40;
}
