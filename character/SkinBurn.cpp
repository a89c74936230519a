// The model burn. Analysis marks what the chosen states, their selectors and the live morph targets
// need; the building step numbers the kept elements in source order and writes a new image whose
// sections follow one another on 16-byte boundaries; the skin then takes the new image, its bindings and
// weight groups are renumbered and its header block is rebuilt to match.
#include "character/SkinBurn.h"

#include <cstring>

#include "character/SkinMorph.h"
#include "character/SkinPart.h"
#include "platform/base/Diag.h"

namespace {

// The argument is a raw pointer word. Null and the not-arrived marker both count as no data, so
// neither is ever dereferenced or given space in the new image.
bool DataPresent(uint32_t a) { return a != 0 && a != kChannelNotArrived; }

// Index i lives in word i / 32 at bit i % 32, so 37 is bit 5 of word 1. Neither BitOf nor SetBit
// checks a range; callers must do that first, as Mark and Marked do.
bool BitOf(const uint32_t* bits, int32_t i) { return (bits[i >> 5] >> (i & 31)) & 1u; }
void SetBit(uint32_t* bits, int32_t i) { bits[i >> 5] |= 1u << (i & 31); }

// Rounds up to a multiple of `to`: Round(50, 16) is 65 / 16 * 16 = 64, and 48 stays 48.
uint32_t Round(uint64_t n, uint32_t to) { return static_cast<uint32_t>((n + to - 1) / to * to); }

// Null stands both for an empty count and for a failed allocation, so a caller must rule out a
// count of 0 before it reads null as failure. The cleared memory matters: unset bits mean "not
// retained" and null pointers can go to SKN_Free.
template <typename T>
T* AllocCleared(int64_t count) {
    if (count <= 0) return nullptr;
    const uint64_t bytes = static_cast<uint64_t>(count) * sizeof(T);
    if (bytes > 0x7FFFFFFFu) return nullptr;
    void* p = SKN_Alloc(static_cast<uint32_t>(bytes), 16, 1, 1);
    if (p) std::memset(p, 0, bytes);
    return static_cast<T*>(p);
}

// A count of 0 succeeds with null arrays. On failure the arrays that were obtained stay in `e` for
// HWBurnFree to give back. The bit array is sized in whole words, so 33 elements take 2 words.
bool InitElements(HWBurnElementsT& e, int32_t count) {
    e = HWBurnElementsT{};
    e.count = count > 0 ? count : 0;
    if (e.count == 0) return true;
    e.retained = AllocCleared<uint32_t>((e.count + 31) / 32);
    e.newToOld = AllocCleared<int32_t>(e.count);
    e.oldToNew = AllocCleared<int32_t>(e.count);
    return e.retained && e.newToOld && e.oldToNew;
}

void FreeElements(HWBurnElementsT& e) {
    SKN_Free(e.retained);
    SKN_Free(e.newToOld);
    SKN_Free(e.oldToNew);
    e = HWBurnElementsT{};
}

// Indices outside the table are ignored, so callers may pass -1 entries and computed indices
// unchecked.
void Mark(HWBurnElementsT& e, int32_t i) {
    if (i >= 0 && i < e.count) SetBit(e.retained, i);
}
bool Marked(const HWBurnElementsT& e, int32_t i) { return i >= 0 && i < e.count && BitOf(e.retained, i); }

// Numbers the marked elements in source order.
void Number(HWBurnElementsT& e) {
    // Source order is essential: a run of neighbouring kept elements stays a run, so a first index
    // plus a count still describes it. With 0, 2 and 3 kept out of 4, newToOld starts 0, 2, 3 and
    // oldToNew is 0, -1, 1, 2. Entries of newToOld from numRetained on carry no meaning.
    e.numRetained = 0;
    for (int32_t i = 0; i < e.count; ++i) {
        if (Marked(e, i)) {
            e.newToOld[e.numRetained] = i;
            e.oldToNew[i] = e.numRetained++;
        } else {
            e.oldToNew[i] = -1;
        }
    }
}

// Gives -1 for a dropped or out-of-range element. It is meaningful only after Number has run;
// before that oldToNew is all zeros and each valid index would seem to map to 0.
int32_t Remap(const HWBurnElementsT& e, int32_t i) { return (i >= 0 && i < e.count) ? e.oldToNew[i] : -1; }

// Each part has four mask words. States 0 to 99 use their own bits, and bit 100, which is bit 4 of
// word 3, overrides them and retains each state.
bool RetainsState(const HWBurnStateT* b, int32_t part, int32_t state) {
    const uint32_t* mask = b->stateMasks.get() + part * 4;
    if (mask[3] & (1u << (kBurnRetainAllBit - 96))) return true;
    return state >= 0 && state < kBurnRetainAllBit && BitOf(mask, state);
}
bool RetainsAll(const HWBurnStateT* b, int32_t part) {
    return (b->stateMasks[part * 4 + 3] & (1u << (kBurnRetainAllBit - 96))) != 0;
}

// Only the first material of the geometry decides. The bit array is indexed by material number, so
// firstMaterial goes through materialIndices first. Missing bits or an index out of range count as
// not excluded.
bool MaterialExcluded(const HWDataHeaderT* m, const HWSGeomT& g) {
    if (!m->exclusionBits || g.firstMaterial < 0 || g.firstMaterial >= m->numMaterialIndices) return false;
    const int32_t mat = m->materialIndices[g.firstMaterial];
    return mat >= 0 && mat < m->numMaterials && BitOf(m->exclusionBits.get(), mat);
}

// Marks the entry as well as the channel it names. An entry holding -1 is still kept, because
// dropping it would shift the later entries of the geometry's run.
void PreserveEntries(HWBurnStateT* b, int32_t first, int32_t count) {
    const HWDataHeaderT* m = b->image;
    for (int32_t k = 0; k < count; ++k) {
        const int32_t e = first + k;
        if (e < 0 || e >= m->numChannelIndices) continue;
        Mark(b->entries, e);
        Mark(b->channels, m->channelIndices[e]);
    }
}

}  // namespace

// Starts a burn that would keep everything: each part retains all its states and sub-states and no
// target is baked. The calls that follow narrow this down. The state only borrows the image, which
// must stay in place until HWBurnEnd has returned, and the caller releases the state with
// HWBurnFree whether or not HWBurnEnd succeeds.
HWBurnStateT* HWBurnBegin(HWDataHeaderT* image) {
    if (!image) return nullptr;
    auto* b = AllocCleared<HWBurnStateT>(1);
    if (!b) return nullptr;
    b->image = image;
    b->numParts = image->numParts;
    b->numTargets = HWMorphGetNumTargets(image);
    b->numMaterials = image->numMaterials;
    // The chain stops at the first failure. The tables after it are still zero from AllocCleared,
    // so HWBurnFree can take the half-built state.
    bool ok = InitElements(b->channels, image->numChannels) && InitElements(b->geoms, image->numGeoms) &&
              InitElements(b->entries, image->numChannelIndices) && InitElements(b->textures, image->numTextures);
    if (b->numParts > 0) {
        b->stateMasks = AllocCleared<uint32_t>(b->numParts * 4);
        b->subStates = AllocCleared<int32_t>(b->numParts);
        ok = ok && b->stateMasks && b->subStates;
        // Bit 100 retains all states and sub-state -1 retains all sub-states, until HWBurnPart and
        // HWBurnSetCurrentSubState say otherwise.
        for (int32_t p = 0; ok && p < b->numParts; ++p) {
            b->stateMasks[p * 4 + 3] = 1u << (kBurnRetainAllBit - 96);
            b->subStates[p] = -1;
        }
    }
    // One word per target, not one bit; 0 means the target stays live.
    if (b->numTargets > 0) ok = ok && (b->baked = AllocCleared<uint32_t>(b->numTargets));
    if (b->geoms.count > 0) ok = ok && (b->drawnGeoms = AllocCleared<uint32_t>((b->geoms.count + 31) / 32));
    if (b->numMaterials > 0) ok = ok && (b->materials = AllocCleared<HWDataMaterialT>(b->numMaterials));
    if (!ok) {
        Diag_Printf("skin burn: no memory for the burn state");
        HWBurnFree(b);
        return nullptr;
    }
    return b;
}

void HWBurnSetTextureCallback(HWBurnStateT* burn, HWBurnTextureCallbackT callback, void* user) {
    if (!burn) return;
    // The function address is held in 32 bits and widened again in HWBurnCreateModel, so it has to
    // fit in 32 bits.
    burn->callback = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(callback));
    burn->user = user;
}

// The first accepted state clears the retain-all flag, and later calls add states to the same
// mask. Calls with 2 and 35 leave bit 2 of word 0 and bit 3 of word 1 set. A negative state
// returns early, so a part that was not narrowed before keeps all its states.
void HWBurnPart(HWBurnStateT* burn, int32_t part, int32_t state) {
    if (!burn || state < 0 || part < 0 || part >= burn->numParts) return;
    // The mask holds states 0 to 99; bit 100 is the retain-all flag, so a larger state keeps them all.
    if (state >= kBurnRetainAllBit) return;
    uint32_t* mask = burn->stateMasks.get() + part * 4;
    SetBit(mask, state);
    mask[3] &= ~(1u << (kBurnRetainAllBit - 96));
}

// One value serves all retained states of the part; -1 keeps every sub-state. It is not checked
// against the states here, and a value past a state's count simply matches none of its sub-nodes
// in HWBurnPreserveState.
void HWBurnSetCurrentSubState(HWBurnStateT* burn, int32_t part, int32_t subState) {
    if (burn && part >= 0 && part < burn->numParts) burn->subStates[part] = subState;
}

void HWBurnTarget(HWBurnStateT* burn, int32_t target) {
    if (burn && target >= 0 && target < burn->numTargets) burn->baked[target] = 1;
}

// The list is borrowed: it must live until the new image is built, and HWBurnFree does not release
// it.
void HWBurnSetOverride(HWBurnStateT* burn, HWOverrideChannelListT* list) {
    if (burn) burn->override = list;
}

// Releases only what the burn state itself holds, and never reads the image, so it may run after
// the source image has been freed.
void HWBurnFree(HWBurnStateT* burn) {
    if (!burn) return;
    SKN_Free(burn->stateMasks);
    SKN_Free(burn->subStates);
    SKN_Free(burn->baked);
    FreeElements(burn->channels);
    FreeElements(burn->geoms);
    SKN_Free(burn->drawnGeoms);
    FreeElements(burn->entries);
    FreeElements(burn->textures);
    SKN_Free(burn->materials);
    SKN_Free(burn);
}

// Keeps a geometry together with its channel entries, their channels and its live morph targets.
// Target t has its weight at firstWeight + t and its geometry at firstTarget + t, so the baked
// test and the marking use different indices.
void HWBurnPreserveGeom(HWBurnStateT* b, int32_t g) {
    const HWDataHeaderT* m = b->image;
    if (g < 0 || g >= m->numGeoms) return;
    const HWSGeomT& geom = m->geoms[g];
    Mark(b->geoms, g);
    // Separates geometries kept in full from those kept only as place holders; HWBurnCreateModel
    // empties a retained geometry whose bit is not set here.
    SetBit(b->drawnGeoms, g);
    PreserveEntries(b, geom.firstChannel, HWModel_GeomChannelCount(m, &geom));
    if (!(geom.flags & kGeomMorphed)) return;
    // Becomes the position of the last live target. With four targets of which only t = 1 is live,
    // it ends as 1: geometries firstTarget + 0 and + 1 are marked, the first as a place holder,
    // and this geometry does not ask for the other two. With no live target it stays -1 and
    // nothing is marked below.
    int32_t last = -1;
    for (int32_t t = 0; t < geom.numTargets; ++t) {
        const int32_t target = geom.firstWeight + t;
        const bool baked = target >= 0 && target < b->numTargets && b->baked[target];
        if (baked) continue;
        // A live target keeps its own geometry and channels (its batch count is its channel count).
        const int32_t tg = geom.firstTarget + t;
        if (tg < 0 || tg >= m->numGeoms) continue;
        Mark(b->geoms, tg);
        SetBit(b->drawnGeoms, tg);
        PreserveEntries(b, m->geoms[tg].firstChannel, m->geoms[tg].batches);
        last = t;
    }
    // Baked targets before the last live one stay as place holders, so the run of targets stays whole.
    for (int32_t t = 0; t <= last; ++t) Mark(b->geoms, geom.firstTarget + t);
}

// Marks the geometries of one sub-node. With checkExclusion, those whose first material is
// excluded are left out; callers ask for this only when the part's states were chosen explicitly.
void HWBurnPreserveSubState(HWBurnStateT* b, int32_t node, bool checkExclusion) {
    const HWDataHeaderT* m = b->image;
    if (node < 0 || node >= m->numSubNodes) return;
    const HWSubNodeT& sn = m->subNodes[node];
    for (int32_t i = 0; i < sn.numGeoms; ++i) {
        const int32_t g = m->geomIndices[sn.firstGeom + i];
        if (g < 0 || g >= m->numGeoms) continue;
        if (checkExclusion && MaterialExcluded(m, m->geoms[g])) continue;
        HWBurnPreserveGeom(b, g);
    }
}

// Keeps a state's own sub-nodes and the sub-nodes its selectors pick in other parts. Selectors of
// those other states are not followed here; HWBurnEnd visits each retained state itself, so no
// recursion is needed.
void HWBurnPreserveState(HWBurnStateT* b, int32_t part, int32_t state) {
    const HWDataHeaderT* m = b->image;
    if (part < 0 || part >= m->numParts || state < 0 || state >= m->parts[part].numStates) return;
    const HWPartStateT& st = m->states[m->parts[part].firstState + state];
    const bool explicitStates = !RetainsAll(b, part);
    const int32_t keep = b->subStates[part];
    for (int32_t sub = 0; sub < st.numSubStates; ++sub)
        if (keep == -1 || sub == keep) HWBurnPreserveSubState(b, st.firstSubNode + sub, explicitStates);
    // A selector names a part and a sub-state. That sub-state is kept in each retained state of
    // the named part, even when the part's own sub-state setting would drop it: with setting 0 and
    // a selector for 2, sub-nodes firstSubNode + 0 and + 2 both stay.
    for (int32_t s = 0; s < st.numSelectors; ++s) {
        const HWSelectorT& sel = m->selectors[st.firstSelector + s];
        const int32_t target = HWModel_FindSwapPartIndex(m, sel.part);
        if (target < 0) continue;
        const HWSwapPartT& tp = m->parts[target];
        for (int32_t k = 0; k < tp.numStates; ++k) {
            if (!RetainsState(b, target, k)) continue;
            const HWPartStateT& ks = m->states[tp.firstState + k];
            if (sel.subState >= 0 && sel.subState < ks.numSubStates)
                HWBurnPreserveSubState(b, ks.firstSubNode + sel.subState, !RetainsAll(b, target));
        }
    }
}

namespace {

// Writes sections one after another into a new image on 16-byte (or larger) boundaries.
struct SectionWriter {
    // Alignment is applied to the offset `at`, not to the address, so a section is only as well
    // aligned as `base` itself.
    uint8_t* base;
    uint32_t at;
    uint32_t size;
    uint8_t* Take(uint64_t bytes, uint32_t align = 16) {
        // Must step exactly like the size calculation: pad first, then add the bytes. A section
        // that is written but was not counted beforehand can run past `size` and come back null.
        at = Round(at, align);
        if (bytes == 0) return nullptr;
        if (at + bytes > size) return nullptr;  // sized beforehand; never reached
        uint8_t* p = base + at;
        at += static_cast<uint32_t>(bytes);
        return p;
    }
    // An absent or empty source gives null, which then becomes the section's pointer in the new
    // block instead of a stale address in the old one.
    template <typename T>
    T* Copy(const T* src, int64_t count, uint32_t align = 16) {
        if (!src || count <= 0) return nullptr;
        uint8_t* p = Take(static_cast<uint64_t>(count) * sizeof(T), align);
        if (p) std::memcpy(p, src, static_cast<size_t>(count) * sizeof(T));
        return reinterpret_cast<T*>(p);
    }
};

// The data a retained channel is copied from: its override when the list has one, else its own.
uint32_t ChannelSource(const HWBurnStateT* b, int32_t c) {
    // Slots are indexed by the old channel number, so this takes source numbers, never remapped
    // ones.
    const HWOverrideChannelListT* l = b->override;
    if (l && c < l->count && l->slots[c].raw() != 0) return l->slots[c].raw();
    return b->image->channels[c].data.raw();
}

}  // namespace

// Builds the new image from the marks left by the preserve calls, so those must be complete. The
// source image is only read; material changes go to the burn state's copies. Null means the size
// was too large or memory ran out.
HWDataHeaderT* HWBurnCreateModel(HWBurnStateT* b, int32_t retainTextures) {
    const HWDataHeaderT* m = b->image;
    // 1. Working copies of the materials; without kept textures each is resolved and frozen.
    if (m->numMaterials > 0) std::memcpy(b->materials.get(), m->materials.get(), m->numMaterials * sizeof(HWDataMaterialT));
    // Runs before the textures are marked, because the callback may change which texture a
    // material names and the marks have to follow the final choice.
    if (!retainTextures && b->callback) {
        auto cb = reinterpret_cast<HWBurnTextureCallbackT>(static_cast<uintptr_t>(b->callback));
        for (int32_t i = 0; i < b->numMaterials; ++i) cb(b->user, &b->materials[i]);
    }
    // 2. Number the kept elements.
    for (int32_t i = 0; i < b->textures.count; ++i)
        if (retainTextures) Mark(b->textures, i);
    if (!retainTextures)
        for (int32_t i = 0; i < b->numMaterials; ++i) Mark(b->textures, b->materials[i].texture);
    // Marks made after this point have no number; each Remap below relies on these four calls.
    Number(b->channels);
    Number(b->geoms);
    Number(b->entries);
    Number(b->textures);

    // 3. The size: the header and every section rounded to 16 bytes (32 for the texture sections),
    // and the data of every kept channel, whatever its flags.
    const int32_t matWords = (m->numMaterials + 31) / 32;
    uint64_t size = sizeof(HWDataHeaderT);
    // Pads before a section, not after it: at 100 bytes, adding 20 gives 112 + 20 = 132, and the
    // next section starts at 144. SectionWriter::Take follows the same rule, so a section added to
    // step 4 needs its counterpart here.
    auto add = [&size](uint64_t bytes, uint32_t align = 16) { size = Round(size, align) + bytes; };
    for (int32_t i = 0; i < m->numPasses; ++i) {
        add(sizeof(HWPassRecordT));
        add(static_cast<uint64_t>(m->passes[i].numPasses) * 4);
        if (m->passes[i].block) add(m->passes[i].blockSize);
    }
    add(static_cast<uint64_t>(b->geoms.numRetained) * sizeof(HWSGeomT));
    add(static_cast<uint64_t>(b->channels.numRetained) * sizeof(HWChannelT));
    add(static_cast<uint64_t>(b->entries.numRetained) * 4);
    // The list keeps its full length, since sub-nodes address it by position; dropped geometries
    // become -1 in it.
    add(static_cast<uint64_t>(m->numGeomIndices) * 4);
    add(static_cast<uint64_t>(m->numMaterials) * sizeof(HWDataMaterialT));
    add(static_cast<uint64_t>(b->textures.numRetained) * sizeof(HWTextureT));
    add(static_cast<uint64_t>(m->numMaterialIndices) * 4);
    add(static_cast<uint64_t>(m->numParts) * sizeof(HWSwapPartT));
    add(static_cast<uint64_t>(m->numStates) * sizeof(HWPartStateT));
    add(static_cast<uint64_t>(m->numSubNodes) * sizeof(HWSubNodeT));
    add(static_cast<uint64_t>(m->numSelectors) * sizeof(HWSelectorT));
    add(static_cast<uint64_t>(m->numRecords80) * 80);
    add(static_cast<uint64_t>(m->numFirstIndices) * 2);
    add(static_cast<uint64_t>(m->numIndexCounts) * 2);
    add(static_cast<uint64_t>(m->numUV) * sizeof(HWUVTransformT));
    add(static_cast<uint64_t>(m->numExclusionRanges) * sizeof(HWExclusionRangeT));
    add(static_cast<uint64_t>(m->numExclusions) * 4);
    if (m->exclusionBits) add(static_cast<uint64_t>(matWords) * 4);
    if (m->streamGroups) {
        add(static_cast<uint64_t>(m->numSubNodes) * sizeof(HWStreamChannelGroupT));
        // Counts each group's old channel list in full. The lists may shrink when they are
        // renumbered, which only leaves some space unused.
        for (int32_t i = 0; i < m->numSubNodes; ++i) add(static_cast<uint64_t>(m->streamGroups[i].numChannels) * 4);
    }
    if (retainTextures) {
        add(static_cast<uint64_t>(m->numTexParts) * sizeof(HWTexturePartT), 32);
        add(static_cast<uint64_t>(m->numTexStates) * sizeof(HWTextureStateT), 32);
        add(static_cast<uint64_t>(m->numTexNames) * 16, 32);
    }
    for (int32_t n = 0; n < b->channels.numRetained; ++n) {
        const int32_t c = b->channels.newToOld[n];
        if (DataPresent(ChannelSource(b, c))) add(m->channels[c].length);
    }
    size = Round(size, 16);
    if (size > 0x7FFFFFF0u) return nullptr;
    // The 32-byte alignment is needed because the writer aligns offsets only; the texture sections
    // would otherwise miss their 32-byte boundary.
    auto* out = static_cast<HWDataHeaderT*>(SKN_Alloc(static_cast<uint32_t>(size), 32, 3));
    if (!out) return nullptr;
    std::memset(out, 0, size);
    // This also copies the section pointers of the old image. Each of them has to be replaced or
    // cleared below, because the caller frees the old image afterwards.
    std::memcpy(out, m, sizeof(HWDataHeaderT));
    SectionWriter w{reinterpret_cast<uint8_t*>(out), sizeof(HWDataHeaderT), static_cast<uint32_t>(size)};

    // 4. The sections.
    HWPassRecordT* passes = w.Copy(m->passes.get(), m->numPasses);
    out->passes = passes;
    for (int32_t i = 0; i < m->numPasses; ++i) {
        const HWPassRecordT& src = m->passes[i];
        passes[i].entries = w.Copy(src.entries.get(), src.numPasses * 4);
        passes[i].block = src.block ? w.Copy(src.block.get(), src.blockSize) : nullptr;
    }
    auto* geoms = reinterpret_cast<HWSGeomT*>(w.Take(static_cast<uint64_t>(b->geoms.numRetained) * sizeof(HWSGeomT)));
    out->geoms = geoms;
    for (int32_t n = 0; n < b->geoms.numRetained; ++n) {
        const int32_t og = b->geoms.newToOld[n];
        HWSGeomT g = m->geoms[og];
        if (BitOf(b->drawnGeoms, og)) {
            // Only the first entry needs remapping: HWBurnPreserveGeom kept the whole run and
            // numbering preserves order.
            g.firstChannel = Remap(b->entries, g.firstChannel);
            if (g.flags & kGeomMorphed) {
                // Counts the unbroken run of kept targets, which cuts baked ones off the end.
                // firstWeight is left alone, so target t still uses weight firstWeight + t; that
                // is why place holders before a live target cannot be removed.
                int32_t run = 0;
                while (run < g.numTargets && Marked(b->geoms, g.firstTarget + run)) ++run;
                g.numTargets = run;
                g.firstTarget = run > 0 ? Remap(b->geoms, g.firstTarget) : 0;
            } else if (g.flags & 0x4u) {
                g.firstTarget = Remap(b->geoms, g.firstTarget);
            }
        } else {
            // Kept only to hold a baked target's place.
            g.firstChannel = 0;
            g.batches = 0;
            g.flags &= ~kGeomMorphed;
        }
        geoms[n] = g;
    }
    auto* channels =
        reinterpret_cast<HWChannelT*>(w.Take(static_cast<uint64_t>(b->channels.numRetained) * sizeof(HWChannelT)));
    out->channels = channels;
    // The records still hold the old data pointers here; the loop over the kept channels near the
    // end replaces them.
    for (int32_t n = 0; n < b->channels.numRetained; ++n) channels[n] = m->channels[b->channels.newToOld[n]];
    auto* entries = reinterpret_cast<int32_t*>(w.Take(static_cast<uint64_t>(b->entries.numRetained) * 4));
    out->channelIndices = entries;
    for (int32_t n = 0; n < b->entries.numRetained; ++n) {
        const int32_t c = m->channelIndices[b->entries.newToOld[n]];
        entries[n] = c < 0 ? -1 : Remap(b->channels, c);
    }
    auto* geomIndices = w.Copy(m->geomIndices.get(), m->numGeomIndices);
    out->geomIndices = geomIndices;
    // Sub-nodes are copied unchanged, so positions in this list must not move. A dropped geometry
    // leaves -1, which HWBurnPreserveSubState skips as well.
    for (int32_t i = 0; i < m->numGeomIndices; ++i) geomIndices[i] = Remap(b->geoms, geomIndices[i]);
    // Taken from the working copies, not from the source image, so that what the callback resolved
    // reaches the new image.
    HWDataMaterialT* materials = w.Copy(b->materials.get(), m->numMaterials);
    out->materials = materials;
    // When textures are retained all of them are marked, so their numbers do not change and this
    // step can be skipped.
    if (!retainTextures)
        for (int32_t i = 0; i < m->numMaterials; ++i)
            if (materials[i].texture >= 0) materials[i].texture = Remap(b->textures, materials[i].texture);
    auto* textures = reinterpret_cast<HWTextureT*>(w.Take(static_cast<uint64_t>(b->textures.numRetained) * sizeof(HWTextureT)));
    out->textures = textures;
    for (int32_t n = 0; n < b->textures.numRetained; ++n) textures[n] = m->textures[b->textures.newToOld[n]];
    out->materialIndices = w.Copy(m->materialIndices.get(), m->numMaterialIndices);
    // Parts, states and sub-nodes keep their numbers, so part and state numbers held by the skin
    // remain valid after the burn.
    out->parts = w.Copy(m->parts.get(), m->numParts);
    out->states = w.Copy(m->states.get(), m->numStates);
    out->subNodes = w.Copy(m->subNodes.get(), m->numSubNodes);
    out->selectors = w.Copy(m->selectors.get(), m->numSelectors);
    out->records80 = w.Copy(m->records80.get(), static_cast<int64_t>(m->numRecords80) * 80);
    out->firstIndices = w.Copy(m->firstIndices.get(), m->numFirstIndices);
    out->indexCounts = w.Copy(m->indexCounts.get(), m->numIndexCounts);
    out->uvTransforms = w.Copy(m->uvTransforms.get(), m->numUV);
    out->exclusionRanges = w.Copy(m->exclusionRanges.get(), m->numExclusionRanges);
    out->exclusions = w.Copy(m->exclusions.get(), m->numExclusions);
    out->exclusionBits = m->exclusionBits ? w.Copy(m->exclusionBits.get(), matWords) : nullptr;
    if (m->streamGroups) {
        HWStreamChannelGroupT* groups = w.Copy(m->streamGroups.get(), m->numSubNodes);
        out->streamGroups = groups;
        for (int32_t i = 0; i < m->numSubNodes; ++i) {
            // The group's channels are renumbered, and dropped channels leave it, so that a group never
            // names a channel past the new list.
            const HWStreamChannelGroupT& src = m->streamGroups[i];
            auto* list = reinterpret_cast<int32_t*>(w.Take(static_cast<uint64_t>(src.numChannels) * 4));
            // For channels 4, 7 and 9, where 4 becomes 2, 7 is dropped and 9 becomes 5, the list
            // ends as 2, 5 with a count of 2. The slots past `kept` stay unused.
            int32_t kept = 0;
            for (int32_t k = 0; k < src.numChannels; ++k) {
                const int32_t c = Remap(b->channels, src.channels[k]);
                if (c >= 0) list[kept++] = c;
            }
            groups[i].channels = kept > 0 ? list : nullptr;
            groups[i].numChannels = kept;
        }
    } else {
        out->streamGroups = nullptr;
    }
    if (retainTextures) {
        out->texParts = w.Copy(m->texParts.get(), m->numTexParts, 32);
        out->texStates = w.Copy(m->texStates.get(), m->numTexStates, 32);
        out->texNames = w.Copy(m->texNames.get(), m->numTexNames, 32);
    } else {
        out->texParts = nullptr;
        out->texStates = nullptr;
        out->texNames = nullptr;
    }
    for (int32_t n = 0; n < b->channels.numRetained; ++n) {
        const int32_t c = b->channels.newToOld[n];
        const uint32_t src = ChannelSource(b, c);
        // The length comes from the source channel even when the bytes come from an override, so
        // an override must hold at least that many bytes.
        channels[n].data = DataPresent(src) ? w.Copy(PtrOf<uint8_t>(src), m->channels[c].length) : nullptr;
        // The data now lies inside the image block instead of a block of its own.
        channels[n].flags &= ~kChanOwned;
    }
    // The copied pointer belongs to the old image's bindings, which SkinBurn_BurnModel frees; it
    // builds new ones once the skin has taken this image.
    out->bindings = nullptr;
    out->relocOnly156 = nullptr;

    // 5. Morphed geometries left without targets are plain ones; their positions are no longer
    // overridden.
    for (int32_t n = 0; n < b->geoms.numRetained; ++n) {
        HWSGeomT& g = geoms[n];
        if (!(g.flags & kGeomMorphed) || g.numTargets > 0) continue;
        g.flags &= ~kGeomMorphed;
        const int32_t count = HWModel_GeomChannelCount(out, &g);
        for (int32_t k = 0; k < count; ++k) {
            const int32_t c = (g.firstChannel + k >= 0 && g.firstChannel + k < b->entries.numRetained)
                                  ? entries[g.firstChannel + k]
                                  : -1;
            if (c >= 0 && (channels[c].flags & kChanPosition) && (channels[c].flags & kChanOverridable))
                channels[c].flags &= ~kChanOverridable;
        }
    }
    out->numChannels = b->channels.numRetained;
    out->numGeoms = b->geoms.numRetained;
    out->numChannelIndices = b->entries.numRetained;
    out->numTextures = b->textures.numRetained;
    if (!retainTextures) out->numTexParts = out->numTexStates = out->numTexNames = 0;
    // This is the highest overridable channel number plus one, not a count: with only channels 0
    // and 3 overridable it is 4. It has to follow step 5, which clears the flag on some channels.
    out->numOverridable = 0;
    for (int32_t n = 0; n < out->numChannels; ++n)
        if (channels[n].flags & kChanOverridable) out->numOverridable = n + 1;
    out->size = static_cast<uint32_t>(size);
    // The section pointers written above are already real addresses, so the image is marked as
    // relocated.
    out->flags |= kModelRelocated;
    return out;
}

// Marks what the retained states need, then checks and builds. On null the source image is as it
// was, and in either case the burn state still belongs to the caller.
HWDataHeaderT* HWBurnEnd(HWBurnStateT* b, int32_t retainTextures) {
    if (!b) return nullptr;
    const HWDataHeaderT* m = b->image;
    for (int32_t p = 0; p < b->numParts; ++p)
        for (int32_t s = 0; s < m->parts[p].numStates; ++s)
            if (RetainsState(b, p, s)) HWBurnPreserveState(b, p, s);
    // A retained channel still waiting for its streamed data cannot be copied.
    for (int32_t c = 0; c < m->numChannels; ++c) {
        // Tests the channel's own data, even if an override would supply the bytes. It runs after
        // the marking so that a missing channel which is not retained does not stop the burn.
        if (Marked(b->channels, c) && m->channels[c].data.raw() == kChannelNotArrived) {
            Diag_Printf("skin burn: channel %d has not arrived; the skin stays unburned", c);
            return nullptr;
        }
    }
    HWDataHeaderT* out = HWBurnCreateModel(b, retainTextures);
    if (!out) Diag_Printf("skin burn: no memory for the new model image; the skin stays unburned");
    return out;
}

// ---- the skin side -----------------------------------------------------------------------------------

namespace {

// `user` is the skin, as registered in SkinBurn_BurnModel. The material is the burn state's
// working copy, so the image being drawn is not altered.
void sBurnTextureCallback(void* user, HWDataMaterialT* material) {
    const auto* skin = static_cast<const TSkin*>(user);
    SkinPart_SwapTexture(skin, material, nullptr, nullptr, 0);
    // The current UV transform is frozen into the material.
    material->numUV = 0;
    material->flags &= ~kMatUVTransform;
}

// Compacts the bindings in place: `kept` never passes `i`, so no unread record is overwritten.
// With channels 3, 5 and 8 and channel 5 dropped, the third record moves to slot 1. It must run
// before sRemapWeightGroups, which looks the channels up by their new numbers.
void sApplyRemapToChannelData(TSkin* skin, const HWBurnStateT* b) {
    TSKNHeaderS* h = skin->header;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < h->numBindings; ++i) {
        TSKNChannelBinding bd = h->bindings[i];
        const int32_t c = Remap(b->channels, static_cast<int32_t>(bd.channel));
        if (c < 0) continue;
        bd.channel = static_cast<uint32_t>(c);
        h->bindings[kept++] = bd;
    }
    h->numBindings = kept;
}

// Keeps every bone matrix and the weight-group matrices that some vertex of the new image still uses;
// returns false when memory runs out (nothing is changed then).
bool sRemapWeightGroups(TSkin* skin) {
    // The skin must already point to the new image, because the vertices read and rewritten below
    // are those of its channel copies.
    TSKNHeaderS* h = skin->header;
    HWDataHeaderT* m = h->model;
    const uint32_t bones = h->numBones, matrices = h->numMatrices;
    // Without matrices above the bones there is nothing to drop, and bone matrices keep their
    // numbers anyway.
    if (matrices <= bones || !h->weightGroups) return true;
    auto* used = AllocCleared<uint32_t>((matrices + 31) / 32);
    auto* map = AllocCleared<int32_t>(matrices);
    if (!used || !map) {
        SKN_Free(used);
        SKN_Free(map);
        return false;
    }
    // Visits the 16-bit matrix index at byte 6 of each 8-byte vertex; for vertex 2 that is byte
    // 22. It is used once to collect the indices and once to rewrite them. Running the rewrite
    // twice would remap numbers that are already new.
    auto positions = [&](auto&& each) {
        for (int32_t c = 0; c < m->numChannels; ++c) {
            HWChannelT& ch = m->channels[c];
            if (!DataPresent(ch.data.raw()) || !(ch.flags & (kChanPosition | kChanPosition2))) continue;
            uint8_t* d = ch.data.get();
            for (uint32_t v = 0; v < ch.count; ++v) each(d + v * 8 + 6);
        }
    };
    // The matrices the sub-nodes' vertices name (every kept channel belongs to some kept sub-node).
    positions([&](uint8_t* at) {
        int16_t mi;
        std::memcpy(&mi, at, 2);
        if (mi >= 0 && static_cast<uint32_t>(mi) < matrices) SetBit(used, mi);
    });
    // A kept group keeps the groups it blends (their matrices must stay and be renumbered too).
    for (bool grew = true; grew;) {
        grew = false;
        for (uint32_t i = bones; i < matrices; ++i) {
            if (!BitOf(used, static_cast<int32_t>(i))) continue;
            const TSKNWeightGroup& g = h->weightGroups[i];
            for (int32_t k = 0; k < g.count && k < 3; ++k) {
                const int32_t e = g.index[k];
                if (e >= static_cast<int32_t>(bones) && static_cast<uint32_t>(e) < matrices && !BitOf(used, e)) {
                    SetBit(used, e);
                    grew = true;
                }
            }
        }
    }
    // Bones keep their numbers and used groups close up behind them. With 4 bones, 8 matrices and
    // groups 5 and 7 used, 5 becomes 4, 7 becomes 5, 4 and 6 become -1, and `next` ends at 6.
    uint32_t next = bones;
    for (uint32_t i = 0; i < matrices; ++i) {
        if (i < bones) map[i] = static_cast<int32_t>(i);
        else map[i] = BitOf(used, static_cast<int32_t>(i)) ? static_cast<int32_t>(next++) : -1;
    }
    TSKNWeightGroup* groups = h->weightGroups.get();
    // Moving groups in place in ascending order works because map[i] is never above i: the slot
    // written has already been read. Each group's blend indices are renumbered in the local copy
    // before it is stored.
    for (uint32_t i = bones; i < matrices; ++i) {
        if (map[i] < 0) continue;
        TSKNWeightGroup g = groups[i];
        for (int32_t k = 0; k < g.count && k < 3; ++k)
            if (g.index[k] >= 0 && static_cast<uint32_t>(g.index[k]) < matrices && map[g.index[k]] >= 0)
                g.index[k] = static_cast<int16_t>(map[g.index[k]]);
        groups[map[i]] = g;
    }
    positions([&](uint8_t* at) {
        int16_t mi;
        std::memcpy(&mi, at, 2);
        if (mi >= 0 && static_cast<uint32_t>(mi) < matrices && map[mi] >= 0) {
            mi = static_cast<int16_t>(map[mi]);
            std::memcpy(at, &mi, 2);
        }
    });
    // With fewer matrices, a binding's list is cut to the new total and refilled as 0, 1, 2 and so
    // on, and its channel is resized to 64 bytes per matrix. A count of 8 with `next` at 6 becomes
    // 6, and the channel's length 384.
    for (uint32_t i = 0; i < h->numBindings; ++i) {
        TSKNChannelBinding& bd = h->bindings[i];
        if (static_cast<uint32_t>(bd.count) > next) bd.count = static_cast<int16_t>(next);
        for (int32_t k = 0; k < bd.count; ++k) bd.array[k] = static_cast<uint32_t>(k);
        if (bd.channel < static_cast<uint32_t>(m->numChannels)) {
            HWChannelT& ch = m->channels[bd.channel];
            ch.count = static_cast<uint32_t>(bd.count);
            ch.length = static_cast<uint32_t>(bd.count) * 64;
        }
    }
    // Set after the loops, which need the old total held in `matrices`. sRebuildSkinHeader sizes
    // and copies the groups by this new value.
    h->numMatrices = next;
    SKN_Free(used);
    SKN_Free(map);
    return true;
}

// A new header block: the header, the default pose, the single 80-byte record, the 80-byte records,
// the weight groups, the bindings and their arrays, each section on a 16-byte boundary.
bool sRebuildSkinHeader(TSkin* skin) {
    // Runs after the bindings and groups have been renumbered in the old block, so it copies their
    // reduced counts. If memory runs out the old block stays in use, and it is already consistent
    // with the new image.
    TSKNHeaderS* h = skin->header;
    uint64_t size = sizeof(TSKNHeaderS);
    auto add = [&size](uint64_t bytes) { size = Round(size, 16) + bytes; };
    add(static_cast<uint64_t>(h->numBones) * sizeof(TSKNPoseRecord));
    if (h->record80) add(80);
    add(static_cast<uint64_t>(h->numRecords80) * 80);
    // Weight groups exist only above the bones; the loader checks them only then, so only then are they
    // copied (a stray pointer with no groups above the bones would be read past its image).
    const bool groups = h->weightGroups && h->numMatrices > h->numBones;
    if (groups) add(static_cast<uint64_t>(h->numMatrices) * sizeof(TSKNWeightGroup));
    add(static_cast<uint64_t>(h->numBindings) * sizeof(TSKNChannelBinding));
    for (uint32_t i = 0; i < h->numBindings; ++i) size += static_cast<uint64_t>(h->bindings[i].count > 0 ? h->bindings[i].count : 0) * 4;
    size = Round(size, 16);
    auto* n = static_cast<TSKNHeaderS*>(SKN_Alloc(static_cast<uint32_t>(size), 16, 1));
    if (!n) return false;
    std::memset(n, 0, size);
    std::memcpy(n, h, sizeof(TSKNHeaderS));
    SectionWriter w{reinterpret_cast<uint8_t*>(n), sizeof(TSKNHeaderS), static_cast<uint32_t>(size)};
    n->pose = w.Copy(h->pose.get(), h->numBones);
    n->record80 = h->record80 ? w.Copy(h->record80.get(), 80) : nullptr;
    n->records80 = w.Copy(h->records80.get(), static_cast<int64_t>(h->numRecords80) * 80);
    n->weightGroups = groups ? w.Copy(h->weightGroups.get(), h->numMatrices) : nullptr;
    TSKNChannelBinding* bindings = w.Copy(h->bindings.get(), h->numBindings);
    n->bindings = bindings;
    w.at = Round(w.at, 16);
    for (uint32_t i = 0; i < h->numBindings; ++i) {
        const int32_t count = h->bindings[i].count > 0 ? h->bindings[i].count : 0;
        bindings[i].array = count > 0 ? w.Copy(h->bindings[i].array.get(), count, 4) : nullptr;
    }
    n->size = static_cast<uint32_t>(size);
    // A header used in place lies in the loaded bytes and is not a block of its own, so it is not
    // freed. The free comes after the last read of `h`; pointers into the old header held
    // elsewhere are invalid from here on.
    if (!(skin->flags & kSkinInPlace)) SKN_Free(h);
    skin->header = n;
    return true;
}

}  // namespace

// swappableParts and liveTargets are lists ended by a negative value, and either may be null;
// stateMasks runs parallel to swappableParts. A part not listed keeps only its drawn state, a
// listed one the states in its mask. Targets not in liveTargets are baked. False means the skin
// still has its old image.
bool SkinBurn_BurnModel(TSkin* skin, const int32_t* swappableParts, const uint32_t* const* stateMasks,
                        const int32_t* liveTargets, int32_t retainTextures) {
    HWDataHeaderT* m = SKN_Model(skin);
    if (!m) return false;
    // The results are ignored because HWBurnEnd checks for itself whether each retained channel
    // has arrived.
    if (m->streamGroups)
        for (int32_t p = 0; p < m->numParts; ++p)
            (void)SkinPart_ValidateStreamedPartData(skin, p, skin->partStates[0][p].state, skin->partStates[0][p].sub);
    HWBurnStateT* burn = HWBurnBegin(m);
    if (!burn) return false;
    HWBurnSetTextureCallback(burn, sBurnTextureCallback, skin);
    // Has to precede HWBurnEnd, whose marking tests the image's exclusion bits.
    SkinPart_FillInMaterialExclusionArray(skin, kStateBufferDrawn);
    for (int32_t p = 0; p < m->numParts; ++p) {
        const SkinPart_StatePair cur = skin->partStates[0][p];
        int32_t listed = -1;
        for (int32_t i = 0; swappableParts && swappableParts[i] >= 0 && listed < 0; ++i)
            if (swappableParts[i] == p) listed = i;
        if (listed < 0) {
            HWBurnPart(burn, p, cur.state);
        } else {
            // A null or empty mask makes no HWBurnPart call, so the retain-all flag from
            // HWBurnBegin survives and the part keeps each of its states.
            const uint32_t* mask = stateMasks ? stateMasks[listed] : nullptr;
            if (mask && (mask[0] | mask[1] | mask[2] | mask[3]))
                for (int32_t s = 0; s < kBurnRetainAllBit; ++s)
                    if (BitOf(mask, s)) HWBurnPart(burn, p, s);
        }
        HWBurnSetCurrentSubState(burn, p, cur.sub);
    }
    TSkinMorphWeights* weights = skin->morph;
    for (int32_t t = 0; t < burn->numTargets; ++t) {
        bool live = false;
        for (int32_t i = 0; liveTargets && liveTargets[i] >= 0 && !live; ++i) live = liveTargets[i] == t;
        if (!live) {
            HWBurnTarget(burn, t);
        } else if (weights && t < weights->count) {
            // A live target remains a target in the new image, so its weight is 0 while
            // SkinMorph_Burn runs, and its changed bit is set in both bit arrays.
            weights->weights[t] = 0.0f;
            for (const ptr32<uint32_t>& bits : weights->changed)
                if (bits) SetBit(bits.get(), t);
        }
    }
    HWOverrideBufferT* buffer = nullptr;
    HWOverrideChannelListT* list = nullptr;
    // Comes after the live weights are cleared and before HWBurnEnd, which copies channel data
    // through this list. Both results are released at the end, once the new image holds its own
    // copies.
    SkinMorph_Burn(skin, &buffer, &list);
    HWBurnSetOverride(burn, list);
    HWDataHeaderT* out = HWBurnEnd(burn, retainTextures);
    bool ok = out != nullptr;
    if (ok) {
        // Read before the bindings are freed, so that they are rebuilt only for a skin that had
        // them.
        const bool hadBindings = m->bindings.raw() != 0;
        hwsMaterialFreeList(m);
        // The new image goes in before the two remapping steps and the header rebuild:
        // sRemapWeightGroups works on the skin's current image, and the new header copies this
        // pointer.
        skin->header->model = out;
        sApplyRemapToChannelData(skin, burn);
        if (!sRemapWeightGroups(skin)) Diag_Printf("skin burn: no memory to renumber the weight groups; all are kept");
        const bool rebuilt = sRebuildSkinHeader(skin);
        if (!rebuilt) Diag_Printf("skin burn: no memory for a new header block; the old one is kept");
        // The old image is freed only after its bindings. The in-place flag must still have its
        // loaded value here, which is why it is cleared afterwards. Neither `m` nor the burn
        // state's image pointer may be read from here on.
        if (!(skin->flags & kSkinInPlace)) SKN_Free(m);
        // The skin owns both blocks now (the header only when it was rebuilt).
        if (rebuilt) skin->flags &= ~kSkinInPlace;
        if (hadBindings) hwsMaterialBuildList(out);
        // Overrides name channels by their old numbers: the next frame fills them anew.
        for (int32_t i = 0; i < 2; ++i) {
            if (HWOverrideChannelListT* l = skin->channelList[i]) {
                HWOverrideResetChannelList(l);
                l->image = out;
            }
        }
        // Marks each target as changed for both render buffers. Whole words are filled, so with 33
        // weights 8 bytes are set and the spare bits are set too.
        if (weights)
            for (const ptr32<uint32_t>& bits : weights->changed)
                if (bits) std::memset(bits.get(), 0xFF, static_cast<size_t>((weights->count + 31) / 32) * 4);
        // Matrix and channel numbers have changed, so bits recorded under the old numbers must be
        // worked out again.
        skin->flags |= kSkinRebuildUsed;
    }
    // Reached on success and on failure alike. The burn state has to last until here because
    // sApplyRemapToChannelData still needs its channel numbering.
    HWBurnFree(burn);
    HWOverrideFreeBuffer(buffer);
    HWOverrideFreeChannelList(list);
    return ok;
}
