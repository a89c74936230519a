// Morph targets of the skinned models and the face weights.
#include "character/SkinMorph.h"

#include <cstring>

#include "anim/BlendState.h"
#include "career/UserInfo.h"
#include "character/Character.h"
#include "character/SkinPart.h"
#include "createplayer/CrAPInfo.h"
#include "platform/base/FloatConv.h"

// Blends sparse vertex offsets into a skin's position channels, driven by one weight per target.
// SKN_UpdateMorphState turns face weights into skin weights and marks each altered one in two bit
// arrays, one per override buffer. SkinMorph_PreRender binds model, weights, list and buffer to
// the shared state, morphs the selected parts' geometry that has marked targets, then clears that
// buffer's marks. SkinMorph_Burn drives the same HWMorphGeom over all morphed geometry. Both paths
// use one global state, so a sequence from HWMorphBegin to HWMorphEnd must finish before the next
// begins.
HWMorphStateS _State;
HWMorphStateS* _pState = &_State;
float gfEyePercents[6] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
// 72 marks an entry without a slider: SKN_UpdateMorphState skips it, leaving entries 0 and 5 as
// they are.
const int32_t gfEyePercentSettings[6] = {72, 17, 18, 19, 20, 72};
// Nonzero makes SKN_UpdateMorphState ignore the face weights and use the fixed lid values plus the
// eye percentages.
uint8_t SKN_sUseEyeLidDefaultOverride = 0;

namespace {

// The data word may hold a marker instead of an address, so a null test alone would let
// kChannelNotArrived be dereferenced.
bool DataPresent(const HWChannelT& c) { return c.data.raw() != 0 && c.data.raw() != kChannelNotArrived; }

bool IsMorphChannel(const HWChannelT& c) {
    return DataPresent(c) && (c.flags & kChanPosition) && (c.flags & kChanOverridable);
}

// Copies bytes, so the address needs no alignment for T.
template <typename T>
T Load(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <typename T>
void Store(uint8_t* p, T v) {
    std::memcpy(p, &v, sizeof v);
}

// Sizing and PreRender both skip shadow parts by this test; they must agree, or the smaller buffer
// size would not cover what is morphed.
bool IsShadow(const HWSwapPartT& part) {
    HashString shadow;
    shadow.Set("shadow");
    return part.name.IsEquals(shadow);
}

// Whether one of the geometry's targets whose changed bit is set has a channel with data.
bool sCheckGeomUpdate(const HWDataHeaderT* m, const HWSGeomT& geom, const TSkinMorphWeights* w, int32_t bufferIndex) {
    // Without a bit array nothing counts as changed.
    const uint32_t* bits = w->changed[bufferIndex];
    if (!bits) return false;
    for (int32_t t = 0; t < geom.numTargets; ++t) {
        const int32_t k = geom.firstWeight + t;
        // The bit array covers w->count bits, so a target beyond that is skipped before its bit is
        // read.
        if (k >= w->count || !Bit_Test(bits, k)) continue;
        IteratorS it;
        // Target t pairs weight firstWeight + t with geometry firstTarget + t.
        const HWSIteratorGeomInitT init{m, geom.firstTarget + t};
        for (hwsIteratorGeomChannelCreate(&it, &init); it.valid; it.Advance()) {
            const auto* c = static_cast<const HWChannelT*>(it.current);
            if (DataPresent(*c) && c->count > 0) return true;
        }
    }
    return false;
}

}  // namespace

// Takes the highest end of the weight ranges, not their sum, since ranges may overlap: starts 0
// and 5 with 10 and 12 targets give 17.
int32_t HWMorphGetNumTargets(const HWDataHeaderT* m) {
    if (!m) return 0;
    int32_t n = 0;
    for (int32_t g = 0; g < m->numGeoms; ++g) {
        const HWSGeomT& geom = m->geoms[g];
        if ((geom.flags & kGeomMorphed) && geom.batches > 0 && geom.firstWeight + geom.numTargets > n)
            n = geom.firstWeight + geom.numTargets;
    }
    return n;
}

// Leaves the list and buffer of the previous use in place, so both must be bound again before
// HWMorphGeom runs.
HWMorphStateS* HWMorphBegin() {
    HWMorphStateS* s = _pState;
    s->model = nullptr;
    s->weights = nullptr;
    s->weightCount = 0;
    s->numActive = 0;
    for (HWMorphTargetSlotT& slot : s->slots) slot = {nullptr, 0.0f};
    return s;
}

void HWMorphEnd(HWMorphStateS*) {}
void HWMorphBindModel(HWMorphStateS* s, HWDataHeaderT* image) { s->model = image; }
// Keeps the pointer, not a copy: the array must stay alive until the morphing is done.
void HWMorphBindWeights(HWMorphStateS* s, float* weights, int32_t count) {
    s->weights = weights;
    s->weightCount = count;
}
void HWMorphBindChannelList(HWMorphStateS* s, HWOverrideChannelListT* list) { s->list = list; }
void HWMorphBindOverrideBuffer(HWMorphStateS* s, HWOverrideBufferT* buffer) { s->buffer = buffer; }

// Fills the slots with the targets that affect the c-th morph channel of a geometry. A target's
// own c-th channel holds the matching offsets, so the two must be counted in the same order.
int32_t HWMorphBuildActiveTargets(HWMorphStateS* s, const HWSGeomT* geom, int32_t c) {
    const HWDataHeaderT* m = s->model;
    s->numActive = 0;
    if (!m || !s->weights) return 0;
    // Cuts the range to the weights that exist: 20 weights, firstWeight 16 and 8 targets leave 4.
    // A negative limit skips the loop.
    int32_t limit = s->weightCount - geom->firstWeight;
    if (limit > geom->numTargets) limit = geom->numTargets;
    for (int32_t t = 0; t < limit; ++t) {
        const HWSGeomT& target = m->geoms[geom->firstTarget + t];
        const float w = s->weights[geom->firstWeight + t];
        // A zero weight would add nothing and would use up one of the limited slots.
        if (c >= target.batches || w == 0.0f) continue;
        const int32_t ci = m->channelIndices[target.firstChannel + c];
        if (ci < 0 || ci >= m->numChannels || !DataPresent(m->channels[ci])) continue;
        // A geometry has room for 70 active targets; the rest are not applied.
        if (s->numActive >= kMorphMaxTargets) break;
        s->slots[s->numActive++] = {&m->channels[ci], w};
    }
    return s->numActive;
}

// Copies each morph channel to its override memory, widens positions and normals to 16.16, adds
// the weighted offsets and narrows the result back over the copy.
void HWMorphGeom(HWMorphStateS* s, int32_t g) {
    HWDataHeaderT* m = s->model;
    if (!m || g < 0 || g >= m->numGeoms) return;
    const HWSGeomT& geom = m->geoms[g];
    if (!(geom.flags & kGeomMorphed)) return;
    int32_t c = 0;
    IteratorS it;
    const HWSIteratorGeomInitT init{m, g};
    for (hwsIteratorGeomChannelCreate(&it, &init); it.valid; it.Advance()) {
        HWChannelT& ch = *static_cast<HWChannelT*>(it.current);
        if (!IsMorphChannel(ch)) continue;
        // The iterator's index is the channel's place in the model, which is also its slot in the
        // override list.
        const int32_t chIndex = it.index;
        // The ordinal must advance for each morph channel, even one skipped below; otherwise later
        // channels would take offsets meant for another.
        const int32_t active = HWMorphBuildActiveTargets(s, &geom, c++);
        // Destination: the list's slot, or fresh room at the free end of the buffer.
        HWOverrideChannelListT* list = s->list;
        HWOverrideBufferT* buffer = s->buffer;
        if (!list || !buffer || chIndex >= list->count) continue;
        uint8_t* dest = list->slots[chIndex];
        // A slot filled by an earlier pass is reused, so repeated frames do not consume more of
        // the buffer.
        if (!dest) {
            // The first test keeps the unsigned subtraction from wrapping. A channel that does not
            // fit gets no slot.
            if (buffer->size < buffer->used || ch.length > buffer->size - buffer->used) continue;
            dest = buffer->data.get() + buffer->used;
            buffer->used += ch.length;
            list->slots[chIndex] = dest;
        }
        const uint8_t* base = ch.data.get();
        // The trailing texture block and anything else pass through as stored.
        std::memcpy(dest, base, ch.length);
        const uint32_t n = ch.count;
        // With no active target the plain copy is the result, which also restores the base shape
        // once the weights return to zero.
        if (active == 0 || n > static_cast<uint32_t>(kMorphMaxVertices)) continue;
        HWMorphAccVertexT* acc = s->acc;
        s->numVertices = static_cast<int32_t>(n);
        // The base holds n positions of four 16-bit values, then n normals of four bytes: with n =
        // 100 the normals start at byte 800.
        for (uint32_t v = 0; v < n; ++v) {
            for (int32_t k = 0; k < 4; ++k) {
                acc[v].pos[k] = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int32_t>(Load<int16_t>(base + v * 8 + k * 2))) << 16);
                acc[v].nrm[k] = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(base[n * 8 + v * 4 + k]))) << 16);
            }
        }
        for (int32_t a = 0; a < active; ++a) {
            const HWChannelT& t = *s->slots[a].channel;
            const uint32_t e = t.count;
            // An entry takes 8 bytes of position, 4 of normal and 2 of vertex index. Ten entries
            // need 140 bytes, with normals at 80 and indices at 120. The 64-bit product cannot
            // wrap past the test.
            if (static_cast<uint64_t>(e) * 14 > t.length) continue;
            // The weight becomes 16.16, so 1.0 stands for 65536; the added half is for rounding.
            const int32_t w = F2I32(0.5f + 65536.0f * s->slots[a].weight);
            const uint8_t* td = t.data.get();
            for (uint32_t k = 0; k < e; ++k) {
                const int32_t vi = Load<int16_t>(td + e * 12 + k * 2);
                if (vi < 0 || static_cast<uint32_t>(vi) >= n) continue;  // names no vertex of the base
                // Three components only: the fourth position value is a matrix index and must come
                // through unchanged.
                for (int32_t j = 0; j < 3; ++j) {
                    // Wrapping sums: the console's 32-bit adds wrap too.
                    const int64_t dp = static_cast<int64_t>(Load<int16_t>(td + k * 8 + j * 2)) * w;
                    const int64_t dn = static_cast<int64_t>(static_cast<int8_t>(td[e * 8 + k * 4 + j])) * w;
                    acc[vi].pos[j] = static_cast<int32_t>(static_cast<uint32_t>(acc[vi].pos[j]) + static_cast<uint32_t>(dp));
                    acc[vi].nrm[j] = static_cast<int32_t>(static_cast<uint32_t>(acc[vi].nrm[j]) + static_cast<uint32_t>(dn));
                }
            }
        }
        // The shift drops the fraction downward: base 100 plus offset 3 at weight 0.5 is 6651904,
        // or 101.5, and is stored as 101.
        for (uint32_t v = 0; v < n; ++v)
            for (int32_t k = 0; k < 4; ++k) {
                Store<int16_t>(dest + v * 8 + k * 2, static_cast<int16_t>(acc[v].pos[k] >> 16));
                dest[n * 8 + v * 4 + k] = static_cast<uint8_t>(static_cast<int8_t>(acc[v].nrm[k] >> 16));
            }
    }
}

bool SkinMorph_Init(TSkin* skin) {
    const int32_t count = HWMorphGetNumTargets(SKN_Model(skin));
    // An image without targets is a success, and skin->morph is not set.
    if (count <= 0) return true;
    auto* w = static_cast<TSkinMorphWeights*>(SKN_Alloc(sizeof(TSkinMorphWeights), 16));
    if (!w) return false;
    std::memset(w, 0, sizeof *w);
    // Attached before the arrays are allocated, so after a false return the record is still
    // reachable, with some arrays possibly null.
    skin->morph = w;
    w->count = count;
    // A byte count, in whole 32-bit words: 40 targets take 2 words, so 8.
    const uint32_t words = (count + 31) / 32 * 4;
    w->weights = static_cast<float*>(SKN_Alloc(count * 4, 16));
    w->changed[0] = static_cast<uint32_t*>(SKN_Alloc(words, 16));
    w->changed[1] = static_cast<uint32_t*>(SKN_Alloc(words, 16));
    if (!w->weights || !w->changed[0] || !w->changed[1]) return false;
    std::memset(w->weights.get(), 0, count * 4);
    std::memset(w->changed[0].get(), 0, words);
    std::memset(w->changed[1].get(), 0, words);
    return true;
}

// With all set, counts each overridable position channel once, as SkinMorph_Burn needs. Otherwise
// reserves for each part its most costly substate, as one is selected at a time.
uint32_t SkinMorph_CalculateMorphBufferSize(const TSkin* skin, int32_t all) {
    const HWDataHeaderT* m = SKN_Model(skin);
    if (!m) return 0;
    uint64_t total = 0;
    if (all) {
        for (int32_t c = 0; c < m->numOverridable; ++c) {
            const HWChannelT& ch = m->channels[c];
            if ((ch.flags & kChanPosition) && (ch.flags & kChanOverridable)) total += ch.length;
        }
        return static_cast<uint32_t>(total);
    }
    for (int32_t p = 0; p < m->numParts; ++p) {
        const HWSwapPartT& part = m->parts[p];
        if (IsShadow(part)) continue;
        uint64_t largest = 0;
        for (int32_t s = 0; s < part.numStates; ++s) {
            const HWPartStateT& st = m->states[part.firstState + s];
            for (int32_t sub = 0; sub < st.numSubStates; ++sub) {
                uint64_t bytes = 0;
                IteratorS it;
                const HWSIteratorSubnodeInitT init{m, st.firstSubNode + sub};
                for (hwsIteratorSubnodeChannelCreate(&it, &init); it.valid; it.Advance()) {
                    const auto* ch = static_cast<const HWChannelT*>(it.current);
                    if (it.index < m->numOverridable && (ch->flags & kChanPosition) && (ch->flags & kChanOverridable))
                        bytes += ch->length;
                }
                if (bytes > largest) largest = bytes;
            }
        }
        // Parts add up because they are shown together: substates of 3000 and 5000 bytes in one
        // part and 2000 in another give 7000.
        total += largest;
    }
    return static_cast<uint32_t>(total);
}

// Needs skin->morph to be set; SkinMorph_PreRender has checked that before calling.
void SkinMorph_PreRenderPart(TSkin* skin, HWMorphStateS* state, int32_t part, int32_t partState, int32_t subState,
                             int32_t bufferIndex) {
    const HWDataHeaderT* m = SKN_Model(skin);
    const int32_t node = HWModel_GetSwapSubNodeIndex(m, part, partState, subState);
    if (node < 0 || node >= m->numSubNodes) return;
    IteratorS it;
    const HWSIteratorSubnodeInitT init{m, node};
    for (hwsIteratorSubnodeGeomCreate(&it, &init); it.valid; it.Advance()) {
        const auto* geom = static_cast<const HWSGeomT*>(it.current);
        if ((geom->flags & kGeomMorphed) && sCheckGeomUpdate(m, *geom, skin->morph, bufferIndex))
            HWMorphGeom(state, it.index);
    }
}

void SkinMorph_PreRender(TSkin* skin, int32_t bufferIndex) {
    HWDataHeaderT* m = SKN_Model(skin);
    TSkinMorphWeights* w = skin ? skin->morph.get() : nullptr;
    if (!m || !w || bufferIndex < 0 || bufferIndex > 1) return;
    HWMorphStateS* s = HWMorphBegin();
    HWMorphBindModel(s, m);
    HWMorphBindWeights(s, w->weights, w->count);
    HWMorphBindChannelList(s, skin->channelList[bufferIndex]);
    HWMorphBindOverrideBuffer(s, skin->morphBuffer[bufferIndex]);
    // The selection comes from state buffer 0 whichever morph buffer is being filled.
    if (skin->partStates[0])
        for (int32_t p = 0; p < m->numParts; ++p) {
            if (IsShadow(m->parts[p])) continue;
            const SkinPart_StatePair sel = skin->partStates[0][p];
            if (sel.state == -1) continue;
            SkinMorph_PreRenderPart(skin, s, p, sel.state, sel.sub, bufferIndex);
        }
    HWMorphEnd(s);
    // Clears this buffer's marks alone. The other buffer keeps its own until its turn, or it would
    // go on showing the old weights.
    if (w->changed[bufferIndex]) std::memset(w->changed[bufferIndex].get(), 0, (w->count + 31) / 32 * 4);
}

void SkinMorph_Burn(TSkin* skin, HWOverrideBufferT** outBuffer, HWOverrideChannelListT** outList) {
    *outBuffer = nullptr;
    *outList = nullptr;
    HWDataHeaderT* m = SKN_Model(skin);
    const uint32_t size = SkinMorph_CalculateMorphBufferSize(skin, 1);
    if (!m || !skin->morph || size == 0) return;
    HWOverrideChannelListT* list = HWOverrideAllocChannelList_Fast(m, 0);
    HWOverrideBufferT* buffer = HWOverrideAllocBuffer_Fast(m, size);
    // One without the other is useless, so whatever was allocated is released and both outputs
    // stay null.
    if (!list || !buffer) {
        HWOverrideFreeChannelList(list);
        HWOverrideFreeBuffer(buffer);
        return;
    }
    HWMorphStateS* s = HWMorphBegin();
    HWMorphBindModel(s, m);
    HWMorphBindWeights(s, skin->morph->weights, skin->morph->count);
    HWMorphBindChannelList(s, list);
    HWMorphBindOverrideBuffer(s, buffer);
    // Goes by the geometry flag, not the part selection or the changed bits, and leaves those bits
    // set for PreRender.
    for (int32_t g = 0; g < m->numGeoms; ++g)
        if (m->geoms[g].flags & kGeomMorphed) HWMorphGeom(s, g);
    HWMorphEnd(s);
    *outBuffer = buffer;
    *outList = list;
}

namespace {
// Weights 15 to 22 share four percentages in pairs: 15 and 16 use entry 1, 21 and 22 use entry 4.
// Others are unscaled.
float sSkin_GetFacemoldBlendPercent(int32_t g) {
    if (g < 15 || g > 22) return 1.0f;
    return gfEyePercents[(g - 15) / 2 + 1];
}
}  // namespace

void SKN_UpdateMorphState(TSkin* skin, TMorphState* face) {
    if (!skin || !face) return;
    // Without a user or player record the percentages keep their last values.
    if (UserInfo* user = GetCurrentUserInfo())
        if (const CrAPInfo_t* crap = user->GetCrAPInfo())
            for (int32_t e = 0; e < 6; ++e)
                if (gfEyePercentSettings[e] != 72) gfEyePercents[e] = crap->sliders[gfEyePercentSettings[e]] / 100.0f;
    // Indexed by skin weight, which is the face weight's number less 7.
    float goal[23];
    bool set[23] = {};
    auto& group = face->groups[0];
    if (SKN_sUseEyeLidDefaultOverride) {
        goal[0] = goal[1] = EyeLidLowerDefaultValue;
        goal[4] = goal[5] = EyeLidUpperDefaultValue;
        set[0] = set[1] = set[4] = set[5] = true;
        for (int32_t g = 15; g <= 22; ++g) {
            goal[g - 7] = sSkin_GetFacemoldBlendPercent(g);
            set[g - 7] = true;
        }
    } else {
        for (int32_t g = 7; g <= 22; ++g) {
            const bool changed = (group.changed >> g) & 1u;
            // Weights 15 to 22 are worked out even when unchanged, because a slider may have
            // moved; they then count as 1.0. A slider of 60 with a changed weight of 0.5 gives
            // 0.3.
            if (!changed && (g < 15 || g > 22)) continue;
            float v = sSkin_GetFacemoldBlendPercent(g) * (changed ? group.weights[g] : 1.0f);
            v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
            goal[g - 7] = v;
            set[g - 7] = true;
        }
    }
    if (TSkinMorphWeights* w = skin->morph) {
        for (int32_t t = 0; t < 16; ++t) {
            if (!set[t] || t >= w->count) continue;
            // Equal values set no bit, which spares the geometry a needless morph.
            if (w->weights[t] == goal[t]) continue;
            w->weights[t] = goal[t];
            // Marks both buffers, since each is brought up to date in its own PreRender.
            for (ptr32<uint32_t>& bits : w->changed)
                if (bits) Bit_Set(bits, t);
        }
    }
    group.changed = 0;
}

// Interpolates each weight changed in either state: 0.2 to 0.6 at factor 0.25 gives 0.3. Other
// weights in out keep their values.
void SKN_BlendMTAStates(float factor, TMorphState* from, TMorphState* to, TMorphState* out) {
    if (!from || !to || !out) return;
    for (int32_t g = 0; g < kMorphGroups; ++g) {
        const uint32_t bits = from->groups[g].changed | to->groups[g].changed;
        out->groups[g].changed = bits;
        for (int32_t k = 0; k < kMorphWeights; ++k) {
            if (!((bits >> k) & 1u)) continue;
            const float a = from->groups[g].weights[k];
            out->groups[g].weights[k] = a + factor * (to->groups[g].weights[k] - a);
        }
        // Both sources are consumed here. Passing one of them as out would wipe the bits just
        // stored in it.
        from->groups[g].changed = 0;
        to->groups[g].changed = 0;
    }
}
