// The slider-block reader and its release.
#include "character/CharSlider.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "anim/BlendState.h"
#include "anim/SKABlender.h"
#include "anim/Skeleton.h"
#include "character/Character.h"
#include "createplayer/CrAPVitals.h"
#include "createplayer/FECharRenderMgr.h"
#include "createplayer/LogoDesign.h"
#include "createplayer/Preset.h"
#include "character/Skin.h"
#include "core/Quat.h"
#include "core/ByteSwap.h"
#include "core/UStream.h"
#include "platform/base/Diag.h"

namespace {

// The block is little-endian; values are assembled byte by byte, so the host's order plays no part.
uint32_t Word(const char* p) {
    // Bytes are read as unsigned so that one above 0x7F can't sign-extend into the higher bits.
    // Bytes 01 02 00 00 give 0x201, or 513.
    const auto* b = reinterpret_cast<const uint8_t*>(p);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}
int32_t Int(const char* p) { return static_cast<int32_t>(Word(p)); }
float Float(const char* p) {
    const uint32_t w = Word(p);
    float f;
    // The bit pattern is moved with memcpy because reading a uint32_t through a float pointer
    // would break the aliasing rules.
    std::memcpy(&f, &w, 4);
    return f;
}

// A name stored with its 16 bytes reversed as one unit.
void ReversedName(HashString& out, const char* p) {
    // The reader uses this for morph names only; bone names in the same block are stored in plain
    // order and are set directly.
    char name[HashString::kSize];
    for (int i = 0; i < HashString::kSize; ++i) name[i] = p[HashString::kSize - 1 - i];
    out.Set(name, HashString::kSize);
}

// A bounded read position. Take either hands out the start of the next `bytes` bytes and steps
// past them, or returns false and leaves both `p` and `*at` untouched. `end` must not lie before
// `p`.
struct Reader {
    const char* p;
    const char* end;
    bool Take(uint64_t bytes, const char** at) {
        // The request is compared with the bytes left rather than added to `p`, so a huge count
        // times a record size can't push the pointer out of range first.
        if (bytes > static_cast<uint64_t>(end - p)) return false;
        *at = p;
        p += bytes;
        return true;
    }
};

// Returns a zero-filled array without running constructors, so T must be usable with all bytes
// zero. Null means either a count below 1 or a failed allocation; callers have to tell the two
// apart by the count.
template <typename T>
T* NewArray(int32_t count, eMemoryPools pool, int32_t flag) {
    if (count < 1) return nullptr;
    void* block = ::operator new(sizeof(T) * static_cast<size_t>(count), pool, flag, 16);
    if (!block) return nullptr;
    // The zero fill gives a half-built definition null pointers and zero counts, which
    // CharSlider_Free relies on after a refusal.
    std::memset(block, 0, sizeof(T) * static_cast<size_t>(count));
    return static_cast<T*>(block);
}

void FreeBlock(void* block) {
    if (block) ::operator delete(block);
}

}  // namespace

// Releases from the inside out: each range's definition list, then the range arrays, then the
// slider array that points to them, and the root last. It also accepts a partly built tree, since
// lists not yet read are still null.
void CharSlider_Free(CharSlider_SliderDefinitions_t* defs, eMemoryPools) {
    if (!defs) return;
    // The reader sets numSliders before it knows whether the slider array was allocated, so the
    // pointer has to be tested and not just the count.
    if (defs->sliders) {
        for (int32_t s = 0; s < defs->numSliders; ++s) {
            CharSlider_SliderGroup_t& g = defs->sliders[s];
            FreeBlock(g.effects);
            FreeBlock(g.pairs);
            if (g.boneRanges)
                for (int32_t r = 0; r < g.numBoneRanges; ++r) FreeBlock(g.boneRanges[r].defs);
            if (g.morphRanges)
                for (int32_t r = 0; r < g.numMorphRanges; ++r) FreeBlock(g.morphRanges[r].defs);
            FreeBlock(g.boneRanges);
            FreeBlock(g.morphRanges);
        }
    }
    FreeBlock(defs->sliders);
    FreeBlock(defs->states);
    FreeBlock(defs->morphNames);
    FreeBlock(defs);
}

// Sections are consumed in stored order: header, slider records, effects, pairs, bone ranges, bone
// definitions, morph ranges, morph definitions, morph names. Reading goes through a local Reader,
// and *cursor is written only on the two paths that accept the block.
CharSlider_SliderDefinitions_t* CharSlider_CreateDefinitionsFromMem(char** cursor, int32_t flag, eMemoryPools pool,
                                                                    const char* end, bool* refused) {
    // Cleared first, so a null result with *refused still false means there was nothing to build
    // rather than a bad block.
    if (refused) *refused = false;
    if (!cursor || !*cursor) return nullptr;
    // Three nested ways to give up: refuse only reports, fail also frees the definitions, and
    // failc also frees the temporary counts. Use the one that matches what has been allocated at
    // that point.
    auto refuse = [&](const char* what) -> CharSlider_SliderDefinitions_t* {
        Diag_Printf("character sliders: refused: %s", what);
        if (refused) *refused = true;
        return nullptr;
    };
    Reader r{*cursor, end};
    const char* at = nullptr;
    // A null or too early `end` is ruled out before Take, whose unsigned subtraction would turn a
    // negative distance into a huge one.
    if (!end || end < r.p || !r.Take(16, &at)) return refuse("the header runs past the block");
    const int32_t n = Int(at);
    const int32_t m = Int(at + 4);
    // Tested before the count is widened to 64 bits unsigned, where -1 would become an enormous
    // number.
    if (m < 0) return refuse("a negative morph-name count");
    if (n < 1) {
        // Nothing is built; the names (the only further section) are stepped over.
        if (!r.Take(uint64_t(m) * 16, &at)) return refuse("the morph names run past the block");
        *cursor = const_cast<char*>(r.p);
        return nullptr;
    }
    // A slider record is 40 bytes: a count beyond the bytes left is refused before anything is taken.
    if (uint64_t(n) * 40 > uint64_t(r.end - r.p)) return refuse("the slider records run past the block");

    auto* defs = NewArray<CharSlider_SliderDefinitions_t>(1, pool, flag);
    if (!defs) return refuse("no memory for the definitions");
    defs->numSliders = n;
    defs->sliders = NewArray<CharSlider_SliderGroup_t>(n, pool, flag);
    defs->states = NewArray<CharSlider_SliderState_t>(n, pool, flag);
    defs->numMorphNames = m;
    defs->morphNames = NewArray<HashString>(m, pool, flag);
    // For use once `defs` exists; the zeroed tree can be freed at whatever stage the reading
    // stopped.
    auto fail = [&](const char* what) {
        CharSlider_Free(defs, pool);
        return refuse(what);
    };
    // A null morphNames is normal when m is 0, because NewArray returns null for an empty array,
    // so it counts as a failure only when names were announced.
    if (!defs->sliders || !defs->states || (m > 0 && !defs->morphNames)) return fail("no memory for the sliders");

    // A slider's list counts are kept at 0 until its list is made, so a refusal part-way frees only what
    // exists.
    struct Counts {
        int32_t effects, pairs, bones, morphs;
    };
    // Holds the announced list counts, one entry per slider, until the matching sections have been
    // read.
    Counts* c = NewArray<Counts>(n, pool, flag);
    if (!c) return fail("no memory for the sliders");
    auto failc = [&](const char* what) {
        FreeBlock(c);
        return fail(what);
    };
    for (int32_t s = 0; s < n; ++s) {
        // The result needs no test: the check above has already established that n records of 40
        // bytes are left.
        r.Take(40, &at);
        defs->sliders[s].id = Int(at);
        // The counts sit at offsets 4, 12, 20 and 28 of the record; the words between them are not
        // read.
        c[s] = {Int(at + 4), Int(at + 12), Int(at + 20), Int(at + 28)};
        if (c[s].effects < 0 || c[s].pairs < 0 || c[s].bones < 0 || c[s].morphs < 0)
            return failc("a negative list count");
    }
    // Effects, then pairs, then bone ranges, each section in slider order.
    for (int32_t s = 0; s < n; ++s) {
        CharSlider_SliderGroup_t& g = defs->sliders[s];
        if (c[s].effects == 0) continue;
        if (!r.Take(uint64_t(c[s].effects) * 24, &at)) return failc("the effects run past the block");
        if (!(g.effects = NewArray<CharSlider_RangeEffect_t>(c[s].effects, pool, flag))) return failc("no memory");
        // Set only after the array exists, so the count and the pointer always agree when the tree
        // is freed. Each stored record is 24 bytes, of which the first 20 are kept.
        g.numEffects = c[s].effects;
        for (int32_t e = 0; e < g.numEffects; ++e, at += 24)
            g.effects[e] = {Int(at), Word(at + 4), Float(at + 8), Float(at + 12), Float(at + 16)};
    }
    for (int32_t s = 0; s < n; ++s) {
        CharSlider_SliderGroup_t& g = defs->sliders[s];
        if (c[s].pairs == 0) continue;
        if (!r.Take(uint64_t(c[s].pairs) * 8, &at)) return failc("the pairs run past the block");
        if (!(g.pairs = NewArray<CharSlider_PairedTo_t>(c[s].pairs, pool, flag))) return failc("no memory");
        g.numPairs = c[s].pairs;
        for (int32_t e = 0; e < g.numPairs; ++e, at += 8) g.pairs[e] = {Int(at), Float(at + 4)};
    }
    // Ranges: their records first (one section), then their definitions (the next section).
    auto readRanges = [&](bool bones) -> const char* {
        // First pass: makes the range arrays of one kind for all sliders. It must finish before
        // any definition is read, because the definitions follow as a separate section.
        for (int32_t s = 0; s < n; ++s) {
            const int32_t count = bones ? c[s].bones : c[s].morphs;
            if (count == 0) continue;
            if (!r.Take(uint64_t(count) * 16, &at)) return "the ranges run past the block";
            CharSlider_SliderGroup_t& g = defs->sliders[s];
            if (bones) {
                if (!(g.boneRanges = NewArray<CharSlider_BoneScaleRange_t>(count, pool, flag))) return "no memory";
                g.numBoneRanges = count;
            } else {
                if (!(g.morphRanges = NewArray<CharSlider_MorphScaleRange_t>(count, pool, flag))) return "no memory";
                g.numMorphRanges = count;
            }
            for (int32_t k = 0; k < count; ++k, at += 16) {
                // Bytes 8 to 11 of the 16-byte range record, after its low and high ends; the last
                // 4 bytes are not read.
                const int32_t defsCount = Int(at + 8);
                if (defsCount < 0) return "a negative definition count";
                if (bones) g.boneRanges[k] = {Float(at), Float(at + 4), 0, nullptr};
                else g.morphRanges[k] = {Float(at), Float(at + 4), 0, nullptr};
                // The definition count is kept aside until its list is read.
                (bones ? g.boneRanges[k].count : g.morphRanges[k].count) = -1 - defsCount;
            }
        }
        // Second pass: visits the ranges in the same order as the first and attaches each one's
        // definition list.
        for (int32_t s = 0; s < n; ++s) {
            CharSlider_SliderGroup_t& g = defs->sliders[s];
            const int32_t count = bones ? g.numBoneRanges : g.numMorphRanges;
            for (int32_t k = 0; k < count; ++k) {
                int32_t& slot = bones ? g.boneRanges[k].count : g.morphRanges[k].count;
                // Undoes the parking of the first pass: a count of 3 was stored as -4, and -1 -
                // (-4) gives 3. Even the largest int32_t count fits this form without overflow.
                const int32_t d = -1 - slot;
                // Zeroed before the list is read, so a refusal in between leaves an empty range
                // with no list.
                slot = 0;
                if (d == 0) continue;
                // Stored sizes, not struct sizes: a bone definition has a 16-byte name, two
                // floats, a flag word and 4 unread bytes; a morph definition is just the name and
                // two floats.
                const uint64_t size = bones ? 32 : 24;
                if (!r.Take(uint64_t(d) * size, &at)) return "the definitions run past the block";
                if (bones) {
                    auto* list = NewArray<CharSlider_BoneScaleDef_t>(d, pool, flag);
                    if (!list) return "no memory";
                    for (int32_t e = 0; e < d; ++e, at += 32) {
                        list[e].name.Set(at, HashString::kSize);
                        list[e].low = Float(at + 16);
                        list[e].high = Float(at + 20);
                        list[e].flags = Word(at + 24);
                    }
                    g.boneRanges[k].defs = list;
                } else {
                    auto* list = NewArray<CharSlider_MorphScaleDef_t>(d, pool, flag);
                    if (!list) return "no memory";
                    for (int32_t e = 0; e < d; ++e, at += 24) {
                        ReversedName(list[e].name, at);
                        list[e].low = Float(at + 16);
                        list[e].high = Float(at + 20);
                    }
                    g.morphRanges[k].defs = list;
                }
                // The real count is published only once the filled list is attached.
                slot = d;
            }
        }
        return nullptr;
    };
    // Bones must come before morphs, since both calls advance the same Reader through consecutive
    // sections.
    if (const char* why = readRanges(true)) return failc(why);
    if (const char* why = readRanges(false)) return failc(why);
    if (m > 0) {
        if (!r.Take(uint64_t(m) * 16, &at)) return failc("the morph names run past the block");
        for (int32_t k = 0; k < m; ++k, at += 16) ReversedName(defs->morphNames[k], at);
    }
    // The counts serve only the reading, so they go on success too; the caller's cursor then moves
    // to the first byte after the morph names.
    FreeBlock(c);
    *cursor = const_cast<char*>(r.p);
    return defs;
}

// ---- the slider pass

namespace {
// Just below 1, so that a slider at its full value still falls in a range whose high end is 1,
// which InRange excludes.
constexpr float kLargestValue = 0.9999899864196777f;

// A range applies for low <= value < high; then the value between the two ends.
bool InRange(float value, float low, float high) { return low <= value && value < high; }
// A value of 0.75 in the range 0.5 to 1 lies halfway, so ends of 1.0 and 1.2 give 1.1.
float Lerp(float value, float low, float high, float a, float b) { return a + (value - low) / (high - low) * (b - a); }

// Sliders and states are parallel arrays, so the position of the matching id selects the state.
// The first match wins; an id with no slider gives null, which callers must test.
CharSlider_SliderState_t* StateOf(CharSlider_SliderDefinitions_t* d, int32_t id) {
    for (int32_t i = 0; i < d->numSliders; ++i)
        if (d->sliders[i].id == id) return &d->states[i];
    return nullptr;
}

// Recognises a range of exactly three definitions that turn by zero, with flags 0x8, 0x20 and 0x10
// in that order. SetBoneModifiers skips such a range whole.
bool IsEmptyRotation(const CharSlider_BoneScaleRange_t& r) {
    if (r.count != 3 || !r.defs) return false;
    const uint32_t order[3] = {0x8, 0x20, 0x10};
    for (int32_t i = 0; i < 3; ++i)
        if (r.defs[i].flags != order[i] || r.defs[i].low != 0.0f || r.defs[i].high != 0.0f) return false;
    return true;
}

// The skin's bind pose as a pose state (the rotation a turn is measured from).
void BindPoseOf(const TSkin* skin, const TSkeleton* s, TSkeletonState* out) {
    out->Init();
    // Limited by the skeleton, the pose state and the skin's pose array alike; bones past the
    // smallest of these keep what Init gave them.
    const int32_t n = std::min({s->numBones, kStateBones, kSkinMaxBones});
    for (int32_t i = 0; i < n; ++i) {
        std::memcpy(out->bones[i].rot, skin->pose[i].rot, 16);
        std::memcpy(out->bones[i].trans, skin->pose[i].trans, 16);
    }
}

// Applies one definition's value to one bone, where several flags may be set at once. Scales and
// length scales multiply and moves add, so sliders acting on the same bone combine; the modifiers
// must therefore start from rest.
void ApplyToBone(TSkeleton* s, const TSkin* body, TSkeletonState* bind, int32_t b, uint32_t flags, float v) {
    if (b < 0 || b >= s->numBones || b >= kModifierBones) return;
    for (int32_t k = 0; k < 3; ++k)
        if (flags & (1u << k)) s->boneScale[b][k] *= v;
    if (flags & 0x38) SKEL_ApplyBoneRotate(s, bind, b, v, flags);
    // Indexed by axis, and the bits are not in axis order: axis 1 is 0x100 and axis 2 is 0x80.
    static const uint32_t kMove[3] = {0x40, 0x100, 0x80};
    for (int32_t k = 0; k < 3; ++k) {
        if (!(flags & kMove[k])) continue;
        // The value is a position, while boneOffset holds a difference from the bind pose. With a
        // rest position of 0.10, a value of 0.12 adds 0.02.
        const float rest = b < kSkinMaxBones ? body->pose[b].trans[k] : 0.0f;
        s->boneOffset[b][k] += v - rest;
        Bit_Set(s->transMask, b);
    }
    if (flags & 0x200) s->boneLengthScale[b] *= v;
}
}  // namespace

// Pairs are handled in slider order, so a later pair sees values an earlier one has already
// reduced. With a limit of 1.0, values 0.8 and 0.6 sum to 1.4 and become about 0.571 and 0.429,
// keeping their ratio.
void CharSlider_NormalizePairs(CharSlider_SliderDefinitions_t* d) {
    if (!d) return;
    for (int32_t i = 0; i < d->numSliders; ++i) {
        CharSlider_SliderState_t& own = d->states[i];
        if (own.lock == 1) continue;
        const CharSlider_SliderGroup_t& g = d->sliders[i];
        for (int32_t p = 0; p < g.numPairs && g.pairs; ++p) {
            CharSlider_SliderState_t* partner = StateOf(d, g.pairs[p].partner);
            if (!partner || partner->lock != 0) continue;
            const float sum = own.value + partner->value;
            // The test against zero matters when the limit is negative: a sum of 0 would then
            // exceed it and be divided by.
            if (sum > g.pairs[p].largestSum && sum != 0.0f) {
                const float f = g.pairs[p].largestSum / sum;
                own.value *= f;
                partner->value *= f;
            }
        }
    }
}

// Runs in slider order on live states, so a slider moved by an earlier effect acts with its new
// value when its own turn comes.
void CharSlider_PropogateEffects(CharSlider_SliderDefinitions_t* d) {
    if (!d) return;
    for (int32_t i = 0; i < d->numSliders; ++i) {
        const CharSlider_SliderGroup_t& g = d->sliders[i];
        for (int32_t e = 0; e < g.numEffects && g.effects; ++e) {
            const CharSlider_RangeEffect_t& fx = g.effects[e];
            CharSlider_SliderState_t* t = StateOf(d, fx.target);
            if (!t) continue;
            const float v = d->states[i].value;
            float m;
            // Rising effect: nothing below `from`, full strength above `to`. From 0.2 to 0.6, a
            // value of 0.3 gives m = 0.25.
            if (fx.from < fx.to) {
                if (v < fx.from) continue;
                m = v > fx.to ? 1.0f : (v - fx.from) / (fx.to - fx.from);
            } else if (fx.from > fx.to) {
                // Falling effect: strength grows as the value drops from `from` to `to`. From 0.8
                // to 0.4, a value of 0.5 gives m = 0.75.
                if (v > fx.from) continue;
                m = v < fx.to ? 1.0f : 1.0f - (v - fx.to) / (fx.from - fx.to);
            } else {
                // An effect with equal ends has no width to measure against and is skipped.
                continue;
            }
            // The relative position must be taken before a limit moves. A range 0 to 1 with value
            // 0.5 gives u = 0.5; raising the minimum by 0.5 * 0.4 to 0.2 then puts the value at
            // 0.2 + 0.5 * 0.8 = 0.6. A collapsed range uses the value itself, avoiding a division
            // by zero.
            const float u = t->minimum == t->maximum ? t->value : (t->value - t->minimum) / (t->maximum - t->minimum);
            if (fx.flags & 0x1) t->minimum = std::clamp(t->minimum + m * fx.amount, 0.0f, 1.0f);
            else if (fx.flags & 0x2) t->maximum = std::clamp(t->maximum - m * fx.amount, 0.0f, 1.0f);
            t->value = t->minimum + u * (t->maximum - t->minimum);
        }
    }
}

void CharSlider_SetBoneModifiers(CharSlider_SliderDefinitions_t* d, TSkeleton* s, TSkin* body) {
    if (!d || !s || !body) return;
    TSkeletonState bind;
    // Built once, since the same rest pose serves all the turns in this pass.
    BindPoseOf(body, s, &bind);
    HashString all;
    all.Set("ALL_BONES");
    for (int32_t i = 0; i < d->numSliders; ++i) {
        const CharSlider_SliderGroup_t& g = d->sliders[i];
        const float v = d->states[i].value;
        for (int32_t r = 0; r < g.numBoneRanges && g.boneRanges; ++r) {
            const CharSlider_BoneScaleRange_t& range = g.boneRanges[r];
            if (!InRange(v, range.low, range.high) || IsEmptyRotation(range)) continue;
            for (int32_t k = 0; k < range.count && range.defs; ++k) {
                const CharSlider_BoneScaleDef_t& def = range.defs[k];
                // Only the low ten bits act on bones. Definitions carrying just 0x400 or 0x800
                // belong to SetAnimModifiers and leave here before the name lookup, so they can't
                // trigger its diagnostic.
                if (!(def.flags & 0x3FF)) continue;
                const float value = Lerp(v, range.low, range.high, def.low, def.high);
                if (def.name.IsEquals(all)) {
                    for (int32_t b = 0; b < s->numBones; ++b) ApplyToBone(s, body, &bind, b, def.flags, value);
                    continue;
                }
                int32_t bone = -1;
                for (int32_t b = 0; b < s->numBones && bone < 0; ++b)
                    if (s->bones[b].name.IsEquals(def.name)) bone = b;
                // An unknown bone is reported and skipped; the remaining definitions still apply.
                if (bone < 0) {
                    char name[HashString::kSize + 1];
                    def.name.ToString(name, sizeof name);
                    Diag_Printf("ART ERROR: Bone Name \"%s\" in slider.txt was not found in the skeleton!", name);
                    continue;
                }
                ApplyToBone(s, body, &bind, bone, def.flags, value);
            }
        }
    }
}

// Reads the same bone ranges as SetBoneModifiers but ignores the bone names. Values are assigned,
// not accumulated, so the last matching definition in slider order wins.
void CharSlider_SetAnimModifiers(CharSlider_SliderDefinitions_t* d, TSkeleton* s, TSkin*) {
    if (!d || !s) return;
    for (int32_t i = 0; i < d->numSliders; ++i) {
        const CharSlider_SliderGroup_t& g = d->sliders[i];
        const float v = d->states[i].value;
        for (int32_t r = 0; r < g.numBoneRanges && g.boneRanges; ++r) {
            const CharSlider_BoneScaleRange_t& range = g.boneRanges[r];
            if (!InRange(v, range.low, range.high)) continue;
            for (int32_t k = 0; k < range.count && range.defs; ++k) {
                const CharSlider_BoneScaleDef_t& def = range.defs[k];
                const float value = Lerp(v, range.low, range.high, def.low, def.high);
                if (def.flags & 0x400) s->hunchTarget = value;
                if (def.flags & 0x800) s->elbowsOut = value;
            }
        }
    }
}

// Weights are assigned, so the last matching range wins, and a weight that no matching range names
// is left as it was.
void CharSlider_SetMorphTargets(CharSlider_SliderDefinitions_t* d, TSkin* body, TSKABlender* face) {
    if (!d || !body) return;
    TSkinMorphWeights* morph = body->morph;
    for (int32_t i = 0; i < d->numSliders; ++i) {
        const CharSlider_SliderGroup_t& g = d->sliders[i];
        const float v = d->states[i].value;
        for (int32_t r = 0; r < g.numMorphRanges && g.morphRanges; ++r) {
            const CharSlider_MorphScaleRange_t& range = g.morphRanges[r];
            if (!InRange(v, range.low, range.high)) continue;
            for (int32_t k = 0; k < range.count && range.defs; ++k) {
                const CharSlider_MorphScaleDef_t& def = range.defs[k];
                const float w = Lerp(v, range.low, range.high, def.low, def.high);
                // The position of a name in this table is the index of its weight. The search
                // doesn't stop at the first match, so a repeated name sets each of its targets.
                for (int32_t m = 0; m < d->numMorphNames && d->morphNames; ++m) {
                    if (!d->morphNames[m].IsEquals(def.name)) continue;
                    // An equal weight is not written again, so the changed bits mark only real
                    // changes; an index beyond the skin's weights is ignored.
                    if (morph && morph->weights && m < morph->count && morph->weights.get()[m] != w) {
                        morph->weights.get()[m] = w;
                        for (const auto& bits : morph->changed)
                            if (bits) Bit_Set(bits.get(), m);
                    }
                    // Done for a matching target even when its weight did not change or the skin
                    // has no morph weights.
                    if (m < 28 && face) face->ClearChangedFlagForAllCurrentMTAs(m);
                }
            }
        }
    }
}

void CharSlider_UpdateCharacterBasedOnSliderValues(CharSlider_SliderDefinitions_t* d, TSkeleton* s, TSkin** skins,
                                                   int32_t count, const int8_t* values, TSKABlender* face) {
    if (!d || !s || !skins || !values) return;
    // 1. The skeleton's modifiers back to rest.
    for (int32_t b = 0; b < kModifierBones; ++b) {
        // The later steps multiply and add into these fields, so without this reset a second call
        // would build on the results of the first.
        for (int32_t k = 0; k < 3; ++k) s->boneScale[b][k] = 1.0f, s->boneOffset[b][k] = 0.0f;
        s->boneLengthScale[b] = 1.0f;
        s->boneRotMod[b][0] = s->boneRotMod[b][1] = s->boneRotMod[b][2] = 0.0f;
        // Together with the zeros above this is the identity quaternion.
        s->boneRotMod[b][3] = 1.0f;
    }
    s->hunchTarget = s->hunchAmount = 0.0f;
    for (float& f : s->spare) f = 0.0f;
    s->elbowsOut = 0.0f;
    s->modifiersChanged = 1;
    // 2, 3. The values, in hundredths.
    for (int32_t i = 0; i < d->numSliders; ++i) d->states[i] = {0.0f, 1.0f, 0.0f, 0};
    // k is a slider id, not a position in the array. A value of 50 becomes 0.5 and -25 becomes
    // -0.25; sliders whose id is not below `count` keep the 0 just set.
    for (int32_t k = 0; k < count; ++k)
        if (CharSlider_SliderState_t* st = StateOf(d, k)) st->value = static_cast<float>(values[k]) / 100.0f;
    // 4, 5.
    CharSlider_NormalizePairs(d);
    // Follows the pairs so that effects are measured from the reduced values. The clamp comes
    // after both, so a negative value takes part in them before it is raised to 0.
    CharSlider_PropogateEffects(d);
    for (int32_t i = 0; i < d->numSliders; ++i) d->states[i].value = std::clamp(d->states[i].value, 0.0f, kLargestValue);
    // 6.
    if (TSkin* body = skins[0]) {
        // Without a skin in slot 0 these three steps are skipped, but the skeleton has still been
        // put back to rest.
        CharSlider_SetBoneModifiers(d, s, body);
        CharSlider_SetAnimModifiers(d, s, body);
        CharSlider_SetMorphTargets(d, body, face);
    }
}

void CharSlider_SetBoneModifiersFromPresets(int32_t preset, TSkeleton* s, TSkin*, int32_t gender) {
    if (!s) return;
    constexpr float kInches = 0.02777777f;  // yards per inch, as the presets store it
    // Radians per degree times the same 1/36 factor.
    constexpr float kTurn = 0.017453292f * kInches;
    const PresetCharDesign* design = CrAP_GetCharDesign(preset);
    // The global scale is the big-endian float at the very start of the design record; with no
    // design it is 1 and changes nothing.
    const float global = design ? LoadBig<float>(reinterpret_cast<const uint8_t*>(design)) : 1.0f;
    for (int32_t id = 0; id < kNumReferencedBones; ++id) {
        const int32_t b = SKEL_BoneIndex(s, id);
        if (b < 0 || b >= s->numBones || b >= kModifierBones) continue;
        // Kind 0 is the move, 1 the turn and 2 the scale, each with three axes.
        auto d = [&](int32_t kind, int32_t axis) { return CrAP_GetPresetData(preset, kPresetBoneF, id, kind, axis); };
        for (int32_t k = 0; k < 3; ++k) s->boneScale[b][k] *= d(2, k);
        // The turn's quaternion is used as built, not normalised.
        const float turn[4] = {kTurn * d(1, 0), kTurn * d(1, 1), kTurn * d(1, 2), 1.0f};
        // A separate buffer, because the bone's rotation modifier is an input of the product and
        // is overwritten only afterwards.
        float rotation[4];
        Quat_Multiply(turn, s->boneRotMod[b], rotation);
        std::memcpy(s->boneRotMod[b], rotation, sizeof rotation);
        Bit_Set(s->rotMask, b);
        // The move replaces the bone's offset, whereas the scale and the turn combine with what is
        // already there.
        for (int32_t k = 0; k < 3; ++k) s->boneOffset[b][k] = kInches * d(0, k);
        Bit_Set(s->transMask, b);
        for (int32_t k = 0; k < 3; ++k) s->boneScale[b][k] *= global;
    }
    float first[3], second[3];
    // Must follow the bone loop, which would otherwise overwrite these offsets. When the lookup
    // fails, the mouth bones keep the moves the loop gave them.
    if (Character_GetMouthAdjustmentValues(gender, preset, first, second)) {
        const struct {
            int32_t id;
            const float* offset;
        } mouth[2] = {{IG_Mouth, first}, {IG_Mouth_BM, second}};
        for (const auto& m : mouth) {
            const int32_t b = SKEL_BoneIndex(s, m.id);
            if (b < 0 || b >= s->numBones || b >= kModifierBones) continue;
            // Copied as they are, without the inch conversion used for the preset moves.
            std::memcpy(s->boneOffset[b], m.offset, 3 * sizeof(float));
            Bit_Set(s->transMask, b);
        }
    }
    s->modifiersChanged = 1;
}

// ---- the sky-condition table

uint32_t* skyTable = nullptr;
int32_t numConditions = 0;

// Takes over the record and frees it whether or not a table results; only a null record returns
// early, leaving the current table in place.
void LoadCharSkyConditionTablefromStream(TStreamData* record) {
    if (!record) return;
    const uint32_t size = record->dataSize;
    // The old table goes before the new one is examined, so a record that is too short or a failed
    // allocation leaves no table and a count of 0.
    if (skyTable) gGolfAllocator.Free(skyTable, 0);
    skyTable = nullptr;
    numConditions = 0;
    if (size >= 4 && record->data) {
        skyTable = static_cast<uint32_t*>(gGolfAllocator.Alloc(size, QV::TagValuePair(QV::kTagAlignment, 16)));
        if (skyTable) {
            std::memcpy(skyTable, record->data.get(), size);
            // Whole words only: 10 bytes would count as 2 conditions, though all 10 are copied.
            numConditions = static_cast<int32_t>(size / 4);
        } else {
            Diag_Printf("character: no memory for the sky-condition table (%u bytes)", size);
        }
    }
    // Comes last because the copy above reads from the record's data.
    gGolfAllocator.Free(record, 0);
}
