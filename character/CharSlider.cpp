// The slider-block reader and its release.
#include "character/CharSlider.h"

#include <cstring>
#include <new>

#include "core/ByteSwap.h"
#include "platform/base/Diag.h"

namespace {

// The block is little-endian; values are assembled byte by byte, so the host's order plays no part.
uint32_t Word(const char* p) {
    const auto* b = reinterpret_cast<const uint8_t*>(p);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}
int32_t Int(const char* p) { return static_cast<int32_t>(Word(p)); }
float Float(const char* p) {
    const uint32_t w = Word(p);
    float f;
    std::memcpy(&f, &w, 4);
    return f;
}

// A name stored with its 16 bytes reversed as one unit.
void ReversedName(HashString& out, const char* p) {
    char name[HashString::kSize];
    for (int i = 0; i < HashString::kSize; ++i) name[i] = p[HashString::kSize - 1 - i];
    out.Set(name, HashString::kSize);
}

struct Reader {
    const char* p;
    const char* end;
    bool Take(uint64_t bytes, const char** at) {
        if (bytes > static_cast<uint64_t>(end - p)) return false;
        *at = p;
        p += bytes;
        return true;
    }
};

template <typename T>
T* NewArray(int32_t count, eMemoryPools pool, int32_t flag) {
    if (count < 1) return nullptr;
    void* block = ::operator new(sizeof(T) * static_cast<size_t>(count), pool, flag, 16);
    if (!block) return nullptr;
    std::memset(block, 0, sizeof(T) * static_cast<size_t>(count));
    return static_cast<T*>(block);
}

void FreeBlock(void* block) {
    if (block) ::operator delete(block);
}

}  // namespace

void CharSlider_Free(CharSlider_SliderDefinitions_t* defs, eMemoryPools) {
    if (!defs) return;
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

CharSlider_SliderDefinitions_t* CharSlider_CreateDefinitionsFromMem(char** cursor, int32_t flag, eMemoryPools pool,
                                                                    const char* end, bool* refused) {
    if (refused) *refused = false;
    if (!cursor || !*cursor) return nullptr;
    auto refuse = [&](const char* what) -> CharSlider_SliderDefinitions_t* {
        Diag_Printf("character sliders: refused: %s", what);
        if (refused) *refused = true;
        return nullptr;
    };
    Reader r{*cursor, end};
    const char* at = nullptr;
    if (!end || end < r.p || !r.Take(16, &at)) return refuse("the header runs past the block");
    const int32_t n = Int(at);
    const int32_t m = Int(at + 4);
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
    auto fail = [&](const char* what) {
        CharSlider_Free(defs, pool);
        return refuse(what);
    };
    if (!defs->sliders || !defs->states || (m > 0 && !defs->morphNames)) return fail("no memory for the sliders");

    // A slider's list counts are kept at 0 until its list is made, so a refusal part-way frees only what
    // exists.
    struct Counts {
        int32_t effects, pairs, bones, morphs;
    };
    Counts* c = NewArray<Counts>(n, pool, flag);
    if (!c) return fail("no memory for the sliders");
    auto failc = [&](const char* what) {
        FreeBlock(c);
        return fail(what);
    };
    for (int32_t s = 0; s < n; ++s) {
        r.Take(40, &at);
        defs->sliders[s].id = Int(at);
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
                const int32_t defsCount = Int(at + 8);
                if (defsCount < 0) return "a negative definition count";
                if (bones) g.boneRanges[k] = {Float(at), Float(at + 4), 0, nullptr};
                else g.morphRanges[k] = {Float(at), Float(at + 4), 0, nullptr};
                // The definition count is kept aside until its list is read.
                (bones ? g.boneRanges[k].count : g.morphRanges[k].count) = -1 - defsCount;
            }
        }
        for (int32_t s = 0; s < n; ++s) {
            CharSlider_SliderGroup_t& g = defs->sliders[s];
            const int32_t count = bones ? g.numBoneRanges : g.numMorphRanges;
            for (int32_t k = 0; k < count; ++k) {
                int32_t& slot = bones ? g.boneRanges[k].count : g.morphRanges[k].count;
                const int32_t d = -1 - slot;
                slot = 0;
                if (d == 0) continue;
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
                slot = d;
            }
        }
        return nullptr;
    };
    if (const char* why = readRanges(true)) return failc(why);
    if (const char* why = readRanges(false)) return failc(why);
    if (m > 0) {
        if (!r.Take(uint64_t(m) * 16, &at)) return failc("the morph names run past the block");
        for (int32_t k = 0; k < m; ++k, at += 16) ReversedName(defs->morphNames[k], at);
    }
    FreeBlock(c);
    *cursor = const_cast<char*>(r.p);
    return defs;
}
