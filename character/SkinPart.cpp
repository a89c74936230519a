// Swap-part and texture-part selections of a skin.
#include "character/SkinPart.h"

#include <cstring>

#include "game/GOentry.h"
#include "graphics/DynTex.h"

// Keeps, per skin, the state and substate of each swap part and the state and variant of each
// texture part, and derives materials, buffer sizes and texture lists from them. SkinPart_Init
// must come first, as it allocates the pair arrays. The setters correct their input and store it
// through WritePair, whose target buffers depend on one global switch. SkinPart_SwapTexture
// applies the texture selection to a material copy; both material binding and the list builders
// rely on it. The load and removal functions at the end compare such a list with what a texture
// group holds.
SkinPart_StateMgr SkinPart_gStateMgr = {1};
DynTexList_t sCTM_TextureTintList[kTextureTintListSize];
// Rows in use; SkinPart_PrepareTextureLoadList restarts it at zero on each call.
int32_t sCTM_NumInTintList = 0;

namespace {

HashString Name(const char* text) {
    HashString h;
    h.Set(text);
    return h;
}

const HWDataHeaderT* ModelOf(const TSkin* skin) { return SKN_Model(skin); }

// Testing buffer 0 stands for all four, because SkinPart_Init allocates them together and returns
// false if one fails.
bool PartOK(const TSkin* skin, int32_t part) {
    const HWDataHeaderT* m = ModelOf(skin);
    return m && part >= 0 && part < m->numParts && skin->partStates[0];
}

bool TexPartOK(const TSkin* skin, int32_t t) {
    const HWDataHeaderT* m = ModelOf(skin);
    return m && t >= 0 && t < m->numTexParts && skin->textureStates[0];
}

// Writes one pair word into all four buffers (and asks for a rebuild of the used bits) with the
// switch on, else into buffer 3.
void WritePair(TSkin* skin, ptr32<SkinPart_StatePair>* buffers, int32_t index, bool first, int32_t value, bool rebuild) {
    auto put = [&](int32_t b) {
        SkinPart_StatePair& p = buffers[b][index];
        (first ? p.state : p.sub) = value;
    };
    if (SkinPart_gStateMgr.applyStateChanges) {
        for (int32_t b = 0; b < kSkinStateBuffers; ++b) put(b);
        // Part selections ask for this; texture selections pass rebuild as false.
        if (rebuild) skin->flags |= kSkinRebuildUsed;
    } else {
        put(kStateBufferAll);
    }
}

}  // namespace

uint8_t SkinPart_IsApplyStateChangesEnabled() { return SkinPart_gStateMgr.applyStateChanges; }
// The switch is shared by all skins: while it is off, the setters of each one write to a single
// buffer.
void SkinPart_EnableApplyStateChanges(uint8_t on) { SkinPart_gStateMgr.applyStateChanges = on; }

bool SkinPart_Init(TSkin* skin) {
    HWDataHeaderT* m = SKN_Model(skin);
    // A skin without a model has nothing to select, which counts as success.
    if (!m) return true;
    for (int32_t b = 0; b < kSkinStateBuffers; ++b) {
        if (m->numParts > 0) {
            skin->partStates[b] = static_cast<SkinPart_StatePair*>(SKN_Alloc(m->numParts * 8, 16));
            // Arrays exist just for counts above zero, so readers test the pointer. On failure the
            // buffers allocated so far stay attached to the skin.
            if (!skin->partStates[b]) return false;
            // Zeroed pairs select state 0 and substate 0 for each part.
            std::memset(skin->partStates[b].get(), 0, m->numParts * 8);
        }
        if (m->numTexParts > 0) {
            skin->textureStates[b] = static_cast<SkinPart_StatePair*>(SKN_Alloc(m->numTexParts * 8, 16));
            if (!skin->textureStates[b]) return false;
            std::memset(skin->textureStates[b].get(), 0, m->numTexParts * 8);
        }
    }
    // A texture part starts in its state named "Defaults", or in state 0 when it has none by that
    // name.
    const HashString defaults = Name("Defaults");
    for (int32_t t = 0; t < m->numTexParts; ++t) {
        const HWTexturePartT& tp = m->texParts[t];
        int32_t state = 0;
        for (int32_t s = 0; s < tp.numStates; ++s)
            if (m->texStates[tp.firstState + s].name.IsEquals(defaults)) {
                state = s;
                break;
            }
        const int32_t variant = (tp.numStates > 0 && m->texStates[tp.firstState].numVariants > 0) ? 0 : -1;
        for (int32_t b = 0; b < kSkinStateBuffers; ++b) skin->textureStates[b][t] = {state, variant};
    }
    // Has to follow the loops above, as it reads the part selection of buffer 0.
    SkinPart_FillInMaterialExclusionArray(skin, 0);
    return true;
}

int32_t SkinPart_GetNumParts(const TSkin* skin) {
    const HWDataHeaderT* m = ModelOf(skin);
    return m ? m->numParts : 0;
}

int32_t SkinPart_GetNumTextures(const TSkin* skin) {
    const HWDataHeaderT* m = ModelOf(skin);
    return m ? m->numTexParts : 0;
}

int32_t SkinPart_GetPartByHash(const TSkin* skin, const HashString& name) {
    return HWModel_FindSwapPartIndex(ModelOf(skin), name);
}

// The result counts from the part's first state, as SkinPart_SetPartState expects, and is not an
// index into the model's state table. It is -1 when nothing matches.
int32_t SkinPart_GetStateByHash(const TSkin* skin, int32_t part, const HashString& name) {
    const HWDataHeaderT* m = ModelOf(skin);
    if (!m || part < 0 || part >= m->numParts) return -1;
    const HWSwapPartT& p = m->parts[part];
    for (int32_t s = 0; s < p.numStates; ++s)
        if (m->states[p.firstState + s].name.IsEquals(name)) return s;
    return -1;
}

int32_t SkinPart_GetTextureByName(const TSkin* skin, const char* text) {
    return text ? SkinPart_GetTextureByHash(skin, Name(text)) : -1;
}

// The first match wins if a name occurs twice.
int32_t SkinPart_GetTextureByHash(const TSkin* skin, const HashString& name) {
    const HWDataHeaderT* m = ModelOf(skin);
    if (!m) return -1;
    for (int32_t t = 0; t < m->numTexParts; ++t)
        if (m->texParts[t].name.IsEquals(name)) return t;
    return -1;
}

int32_t SkinPart_GetTextureNodeByName(const TSkin* skin, int32_t texturePart, const char* text) {
    return text ? SkinPart_GetTextureNodeByHash(skin, texturePart, Name(text)) : -1;
}

// Returns an index within the texture part, to be passed on as the state of
// SkinPart_GetTextureTintByHash or SkinPart_SetTextureState.
int32_t SkinPart_GetTextureNodeByHash(const TSkin* skin, int32_t texturePart, const HashString& name) {
    const HWDataHeaderT* m = ModelOf(skin);
    if (!m || texturePart < 0 || texturePart >= m->numTexParts) return -1;
    const HWTexturePartT& tp = m->texParts[texturePart];
    for (int32_t s = 0; s < tp.numStates; ++s)
        if (m->texStates[tp.firstState + s].name.IsEquals(name)) return s;
    return -1;
}

// A state's variants lie next to each other in the texture table from firstTexture on, so the
// result is an offset from there.
int32_t SkinPart_GetTextureTintByHash(const TSkin* skin, int32_t texturePart, int32_t state, const HashString& name) {
    const HWDataHeaderT* m = ModelOf(skin);
    if (!m || texturePart < 0 || texturePart >= m->numTexParts) return -1;
    const HWTexturePartT& tp = m->texParts[texturePart];
    if (state < 0 || state >= tp.numStates) return -1;
    const HWTextureStateT& ts = m->texStates[tp.firstState + state];
    for (int32_t v = 0; v < ts.numVariants; ++v)
        if (m->textures[ts.firstTexture + v].name.IsEquals(name)) return v;
    return -1;
}

void SkinPart_GetTextureTintName(HashString* out, const TSkin* skin, int32_t texturePart, int32_t state, int32_t variant) {
    if (!out) return;
    // Cleared before the checks, so a bad index yields an empty name and not the caller's old one.
    out->Clear();
    const HWDataHeaderT* m = ModelOf(skin);
    if (!m || texturePart < 0 || texturePart >= m->numTexParts) return;
    const HWTexturePartT& tp = m->texParts[texturePart];
    if (state < 0 || state >= tp.numStates) return;
    const HWTextureStateT& ts = m->texStates[tp.firstState + state];
    if (variant < 0 || variant >= ts.numVariants) return;
    out->Set(m->textures[ts.firstTexture + variant].name);
}

// Zero for a missing model or a bad index, which lets SkinPart_GetSelectorForState use this count
// as its whole range check.
int32_t SkinPart_GetNumSelectorsForState(const TSkin* skin, int32_t part, int32_t state) {
    const HWDataHeaderT* m = ModelOf(skin);
    if (!m || part < 0 || part >= m->numParts) return 0;
    const HWSwapPartT& p = m->parts[part];
    if (state < 0 || state >= p.numStates) return 0;
    return m->states[p.firstState + state].numSelectors;
}

void SkinPart_GetSelectorForState(const TSkin* skin, int32_t part, int32_t state, int32_t selector, int32_t* outPart,
                                  int32_t* outSubState) {
    *outPart = -1;
    *outSubState = -1;
    const HWDataHeaderT* m = ModelOf(skin);
    // This also covers a null model and a bad part or state, so the chained lookup below stays
    // within the tables.
    if (selector < 0 || selector >= SkinPart_GetNumSelectorsForState(skin, part, state)) return;
    const HWSelectorT& sel = m->selectors[m->states[m->parts[part].firstState + state].firstSelector + selector];
    // A selector names its target part by hash. If the model has no such part, both outputs stay
    // -1.
    const int32_t target = HWModel_FindSwapPartIndex(m, sel.part);
    if (target < 0) return;
    *outPart = target;
    *outSubState = sel.subState;
}

// Selects a part's state and then lets that state's selectors choose substates in other parts.
void SkinPart_SetPartState(TSkin* skin, int32_t part, int32_t state) {
    if (!PartOK(skin, part)) return;
    const HWDataHeaderT* m = ModelOf(skin);
    const HWSwapPartT& p = m->parts[part];
    // An unknown state becomes -1, meaning nothing is selected; the list builder and the exclusion
    // pass skip such a part.
    if (state < 0 || state >= p.numStates) state = -1;
    WritePair(skin, skin->partStates, part, true, state, true);
    if (state < 0) return;
    const HWPartStateT& st = m->states[p.firstState + state];
    // Selectors set substates alone, and setting a substate follows no further selectors, so parts
    // that name each other cannot loop.
    for (int32_t k = 0; k < st.numSelectors; ++k) {
        const HWSelectorT& sel = m->selectors[st.firstSelector + k];
        const int32_t target = HWModel_FindSwapPartIndex(m, sel.part);
        if (target >= 0) SkinPart_SetPartSubState(skin, target, sel.subState);
    }
}

void SkinPart_SetPartSubState(TSkin* skin, int32_t part, int32_t subState) {
    if (!PartOK(skin, part)) return;
    const HWDataHeaderT* m = ModelOf(skin);
    const HWSwapPartT& p = m->parts[part];
    // The substate must exist in each state of the part, since the state may change later without
    // the substate being checked again. With states of 3 and 1 substates, a request for 1 or 2
    // becomes 0. A negative value is stored as given.
    for (int32_t s = 0; s < p.numStates; ++s)
        if (subState >= m->states[p.firstState + s].numSubStates) {
            subState = 0;
            break;
        }
    WritePair(skin, skin->partStates, part, false, subState, true);
}

void SkinPart_SetTextureState(TSkin* skin, int32_t t, int32_t state, int32_t variant) {
    if (!TexPartOK(skin, t)) return;
    const HWDataHeaderT* m = ModelOf(skin);
    const HWTexturePartT& tp = m->texParts[t];
    // Unlike a part, a texture part falls back to state 0. The variant is checked afterwards,
    // against the state that is really used.
    if (state < 0 || state >= tp.numStates) state = 0;
    const int32_t variants = tp.numStates > 0 ? m->texStates[tp.firstState + state].numVariants : 0;
    // -1 makes SkinPart_SwapTexture leave the material without a texture.
    if (variant < 0 || variant >= variants) variant = -1;
    WritePair(skin, skin->textureStates, t, true, state, false);
    WritePair(skin, skin->textureStates, t, false, variant, false);
}

// Rebuilds the model's bit set of excluded materials from one buffer's part selection. The bits
// lie in the model, so they reflect the skin and buffer passed last.
void SkinPart_FillInMaterialExclusionArray(TSkin* skin, int32_t buffer) {
    HWDataHeaderT* m = SKN_Model(skin);
    if (!m || !m->exclusionBits) return;
    // Cleared before the early return, so a model without exclusions, or a skin without
    // selections, ends with no material excluded.
    std::memset(m->exclusionBits.get(), 0, ((m->numMaterials + 31) / 32) * 4);
    if (m->numExclusions == 0 || !skin->partStates[buffer]) return;
    for (int32_t p = 0; p < m->numParts; ++p) {
        const SkinPart_StatePair sel = skin->partStates[buffer][p];
        if (sel.state < 0 || sel.sub < 0) continue;
        const int32_t node = HWModel_GetSwapSubNodeIndex(m, p, sel.state, sel.sub);
        // The exclusion ranges are indexed by subnode, and that table can be shorter than the
        // nodes.
        if (node < 0 || node >= m->numExclusionRanges) continue;
        const HWExclusionRangeT& r = m->exclusionRanges[node];
        for (int32_t k = 0; k < r.count; ++k) {
            const int32_t mat = m->exclusions[r.first + k];
            // One bit per material: material 37 is bit 5 of word 1.
            if (mat >= 0 && mat < m->numMaterials) m->exclusionBits[mat >> 5] |= 1u << (mat & 31);
        }
    }
}

// Rewrites a material's texture, name and UV values to suit the selected texture states. It
// changes mat in place, so callers pass a copy and the model keeps the names that matching relies
// on.
bool SkinPart_SwapTexture(const TSkin* skin, HWDataMaterialT* mat, uint32_t** outData, uint32_t* outLast, int32_t buffer) {
    const HWDataHeaderT* m = ModelOf(skin);
    if (outData) *outData = nullptr;
    if (!m || !mat) return false;
    bool changed = false;
    bool nonDefault = false;
    int32_t uvChoice = -1;
    const HashString hair = Name("HairColor"), fhair = Name("FHairColor");
    // Matching uses the name the material came with. mat->name may be replaced in the loop, and
    // comparing that could match a different texture part.
    const HashString original = mat->name;
    const SkinPart_StatePair* sel = skin->textureStates[buffer];
    for (int32_t t = 0; t < m->numTexParts && sel; ++t) {
        const HWTexturePartT& tp = m->texParts[t];
        // Names are stored in blocks of namesPerState, one block per state. Materials are matched
        // against the first block, and n gives the position to look up in the selected state's
        // block.
        for (int32_t n = 0; n < tp.namesPerState; ++n) {
            if (!original.IsEquals(m->texNames[tp.firstName + n])) continue;
            const int32_t state = sel[t].state, variant = sel[t].sub;
            if (state < 0 || state >= tp.numStates) continue;
            const HWTextureStateT& ts = m->texStates[tp.firstState + state];
            uvChoice = ts.uvChoice;
            const bool hairPart = tp.name.IsEquals(hair) || tp.name.IsEquals(fhair);
            // Several texture parts may name the same material. Once a nonzero state or variant
            // has set the texture, a later part replaces it only with a variant above 0 or if it
            // is a hair colour part, so a default does not undo a real choice.
            if (!nonDefault || variant > 0 || hairPart) {
                // A negative variant means no texture, as does one beyond the state's count.
                if (variant < 0) {
                    mat->texture = -1;
                } else if (variant < ts.numVariants) {
                    mat->texture = ts.firstTexture + variant;
                    if (state > 0 || variant > 0) nonDefault = true;
                } else {
                    mat->texture = -1;
                }
            }
            if (state > 0) {
                // With 3 names per state, state 2 and n = 1 read entry 7 from firstName.
                mat->name = m->texNames[tp.firstName + state * tp.namesPerState + n];
                changed = true;
            }
        }
    }
    if ((mat->flags & kMatUVTransform) && mat->numUV > 0) {
        // The choice comes from the last matching texture part; with no match, or out of range,
        // the first transform is used.
        const int32_t k = (uvChoice < 0 || uvChoice >= mat->numUV) ? 0 : uvChoice;
        // Summed in 64 bits, so a large firstUV cannot overflow before the range test.
        const int64_t at = static_cast<int64_t>(mat->firstUV) + k;
        if (at >= 0 && at < m->numUV)
            for (int32_t i = 0; i < 4; ++i) mat->uv[i] = m->uvTransforms[at].uv[i];
    }
    if (outData && outLast && mat->texture >= 0 && mat->texture < m->numTextures) {
        *outData = m->textures[mat->texture].values;
        *outLast = m->textures[mat->texture].last;
        changed = true;
    }
    // True when the name was replaced or texture data was handed out. A change of texture index
    // alone, with no outData, still returns false.
    return changed;
}

void SkinPart_BindMaterialsToModel(TSkin* skin, DynTexGroupT* group) {
    HWDataHeaderT* m = SKN_Model(skin);
    if (!m || !m->bindings) return;
    TX_STextureGroup* tg = (group && gCharDynTex) ? gCharDynTex->GetTextureGroup(group) : nullptr;
    for (int32_t i = 0; i < m->numMaterials; ++i) {
        // Works on a copy: storing swapped names in the model would stop the next swap from
        // finding its match.
        HWDataMaterialT copy = m->materials[i];
        SkinPart_SwapTexture(skin, &copy, nullptr, nullptr, 0);
        hwsMaterialGetInfo(&copy, &m->bindings[i], tg, 1);
    }
}

// Returns 1 when the node's channel group is streamed and all of its channels have arrived.
int32_t SkinPart_ValidateStreamedPartData(const TSkin* skin, int32_t part, int32_t state, int32_t subState) {
    const HWDataHeaderT* m = ModelOf(skin);
    const int32_t node = HWModel_GetSwapSubNodeIndex(m, part, state, subState);
    if (node < 0) return 0;
    const HWStreamChannelGroupT* g = HWModel_GetStreamChannelGroup(const_cast<HWDataHeaderT*>(m), node);
    // A node that is not streamed also answers 0, so 0 alone does not mean that data is still on
    // its way.
    if (!g || g->streamed == 0) return 0;
    for (int32_t k = 0; k < g->numChannels; ++k)
        if (m->channels[g->channels[k]].data.raw() == kChannelNotArrived) return 0;
    return 1;
}

// Sums each part's most costly substate, but no more than all matrix channels together.
uint32_t SkinPart_CalculateMatrixBufferSize(const TSkin* skin) {
    const HWDataHeaderT* m = ModelOf(skin);
    if (!m) return 0;
    uint64_t total = 0, cap = 0;
    // Each matrix channel is counted once here. The comparison with the whole mask demands all of
    // its bits, not just one.
    for (int32_t c = 0; c < m->numChannels; ++c)
        if ((m->channels[c].flags & kChanMatrix) == kChanMatrix) cap += m->channels[c].length;
    for (int32_t p = 0; p < m->numParts; ++p) {
        const HWSwapPartT& part = m->parts[p];
        uint64_t largest = 0;
        for (int32_t s = 0; s < part.numStates; ++s) {
            const HWPartStateT& st = m->states[part.firstState + s];
            for (int32_t sub = 0; sub < st.numSubStates; ++sub) {
                uint64_t bytes = 0;
                IteratorS it;
                const HWSIteratorSubnodeInitT init{m, st.firstSubNode + sub};
                for (hwsIteratorSubnodeChannelCreate(&it, &init); it.valid; it.Advance()) {
                    const auto* ch = static_cast<const HWChannelT*>(it.current);
                    if ((ch->flags & kChanMatrix) == kChanMatrix) bytes += ch->length;
                }
                if (bytes > largest) largest = bytes;
            }
        }
        // Parts that share a channel count it twice: two parts using the same 4000 bytes give
        // 8000, which the cap brings back to 4000.
        total += largest;
    }
    return static_cast<uint32_t>(total < cap ? total : cap);
}

namespace {

// Adds a row unless the name is listed or the list is full, and returns the new count. For a
// repeated name the first row's data stays.
int32_t AppendRow(DynTexList_t* list, int32_t n, int32_t capacity, const HashString& name, uint32_t* data, uint32_t last) {
    for (int32_t i = 0; i < n; ++i)
        if (list[i].id.IsEquals(name)) return n;
    if (n >= capacity) return n;
    list[n].id = name;
    // The tint field merely carries the data pointer; SkinPart_PrepareTextureLoadList casts it
    // back before passing it on.
    list[n].tint = reinterpret_cast<float*>(data);
    list[n].additive = static_cast<int32_t>(last);
    return n + 1;
}

// Walks a subnode's geometries and their passes, and lists each textured material under its
// swapped name.
int32_t AddTexturesFromSubNode(const TSkin* skin, int32_t node, DynTexList_t* list, int32_t n, int32_t capacity,
                               int32_t buffer) {
    const HWDataHeaderT* m = ModelOf(skin);
    // Callers pass the node lookup's result unchecked, so an index outside the table is turned
    // away here.
    if (node < 0 || node >= m->numSubNodes) return n;
    const HWSubNodeT& sn = m->subNodes[node];
    for (int32_t k = 0; k < sn.numGeoms; ++k) {
        const int32_t g = m->geomIndices[sn.firstGeom + k];
        if (g < 0) continue;
        const HWSGeomT& geom = m->geoms[g];
        if (geom.batches < 1 || geom.passRecord < 0) continue;
        const HWPassRecordT& pass = m->passes[geom.passRecord];
        for (uint32_t p = 0; p < pass.numPasses; ++p) {
            // Pass p of a geometry draws with the material at firstMaterial + p.
            const HWDataMaterialT& mat = m->materials[m->materialIndices[geom.firstMaterial + p]];
            if (mat.flags & kMatNoTexture) continue;
            // The swap writes to its material, and the model's own must keep its name for later
            // lookups.
            HWDataMaterialT copy = mat;
            uint32_t* data = nullptr;
            uint32_t last = 0;
            SkinPart_SwapTexture(skin, &copy, &data, &last, buffer);
            n = AppendRow(list, n, capacity, copy.name, data, last);
        }
    }
    return n;
}

// Covers each state and substate of a part whatever is selected, though textures still follow the
// buffer's texture selection. The part index must be valid.
int32_t AddAllStates(const TSkin* skin, int32_t part, DynTexList_t* list, int32_t n, int32_t capacity, int32_t buffer) {
    const HWDataHeaderT* m = ModelOf(skin);
    const HWSwapPartT& p = m->parts[part];
    for (int32_t s = 0; s < p.numStates; ++s) {
        const HWPartStateT& st = m->states[p.firstState + s];
        for (int32_t sub = 0; sub < st.numSubStates; ++sub)
            n = AddTexturesFromSubNode(skin, st.firstSubNode + sub, list, n, capacity, buffer);
    }
    return n;
}

}  // namespace

// Lists the textures of several skins without repeats. A nonzero allStates[i] takes all part
// states of skin i, otherwise just the selected ones. If capacity runs out, earlier skins keep
// their rows and later names are dropped.
int32_t SkinPart_CreateTextureList(TSkin* const* skins, int32_t count, DynTexList_t* list, int32_t capacity,
                                   const uint8_t* allStates, int32_t buffer) {
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i) {
        const TSkin* skin = skins[i];
        const HWDataHeaderT* m = ModelOf(skin);
        if (!m || !skin->partStates[buffer]) continue;
        for (int32_t p = 0; p < m->numParts; ++p) {
            if (allStates && allStates[i]) {
                n = AddAllStates(skin, p, list, n, capacity, buffer);
                continue;
            }
            const SkinPart_StatePair sel = skin->partStates[buffer][p];
            // A negative state or substate means that the part shows nothing and needs no texture.
            if (sel.state < 0 || sel.sub < 0) continue;
            n = AddTexturesFromSubNode(skin, HWModel_GetSwapSubNodeIndex(m, p, sel.state, sel.sub), list, n, capacity,
                                       buffer);
        }
    }
    return n;
}

// Allocates the list for the caller. A count of 0 can still come with an allocated list, so test
// the pointer when freeing it.
int32_t SkinPart_CreateTextureListAll(TSkin* const* skins, int32_t count, DynTexList_t** outList) {
    *outList = nullptr;
    int32_t capacity = 0;
    // One row per material is enough: with the selection fixed, a material swaps to a single name,
    // and repeats are merged.
    for (int32_t i = 0; i < count; ++i)
        if (const HWDataHeaderT* m = ModelOf(skins[i])) capacity += m->numMaterials;
    if (capacity <= 0) return 0;
    auto* list = static_cast<DynTexList_t*>(SKN_Alloc(capacity * sizeof(DynTexList_t), 16, 1, 1));
    if (!list) return 0;
    // The memory is raw, so each row is constructed before AppendRow assigns to its id.
    for (int32_t i = 0; i < capacity; ++i) new (&list[i]) DynTexList_t();
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i) {
        const TSkin* skin = skins[i];
        const HWDataHeaderT* m = ModelOf(skin);
        if (!m || !skin->textureStates[0]) continue;
        for (int32_t p = 0; p < m->numParts; ++p) n = AddAllStates(skin, p, list, n, capacity, 0);
    }
    *outList = list;
    return n;
}

// Drops the textures of one state from the group. SkinPart_PrepareTextureLoadList queues names
// that the group does not have, so a selected one can be loaded again with its new tint.
void SkinPart_ReTintTexturesInState(TSkin* skin, int32_t t, int32_t state, int32_t variant, DynTexGroupT* group) {
    const HWDataHeaderT* m = ModelOf(skin);
    if (!m || !group || !gCharDynTex || t < 0 || t >= m->numTexParts) return;
    const HWTexturePartT& tp = m->texParts[t];
    if (state < 0 || state >= tp.numStates) return;
    // The variant is just checked for range; removal goes by the state's names, which its variants
    // share.
    if (variant < 0 || variant >= m->texStates[tp.firstState + state].numVariants) return;
    for (int32_t n = 0; n < tp.namesPerState; ++n)
        gCharDynTex->Remove(group, m->texNames[tp.firstName + state * tp.namesPerState + n]);
}

void SkinPart_PrepareTextureLoadList(TSkin* const* skins, int32_t count, DynTexGroupT* group) {
    // Static, so the rows are shared between calls and this must not run twice at the same time.
    static DynTexList_t rows[kTextureTintListSize];
    sCTM_NumInTintList = 0;
    // Reads the load buffer's selection, which can differ from the one in buffer 0.
    const int32_t n = SkinPart_CreateTextureList(skins, count, rows, kTextureTintListSize, nullptr, kStateBufferLoad);
    for (int32_t i = 0; i < n; ++i) {
        // Textures already in the group are left out of both the load queue and the tint list.
        if (rows[i].id.IsEmpty() || !gCharDynTex || gCharDynTex->Has(group, rows[i].id)) continue;
        gCharDynTex->AddTextureToAsyncLoadList(rows[i].id);
        // The tint list receives just the queued textures, with the data pointer and last value of
        // the variant selected now.
        sCTM_NumInTintList = AppendRow(sCTM_TextureTintList, sCTM_NumInTintList, kTextureTintListSize, rows[i].id,
                                       reinterpret_cast<uint32_t*>(rows[i].tint), static_cast<uint32_t>(rows[i].additive));
    }
}

// Removes from the group each texture that the load buffer's selection of these skins does not
// name. All skins sharing the group must be passed, or the textures of the others go too.
void SkinPart_RemoveUnneededTextures(TSkin* const* skins, int32_t count, DynTexGroupT* group) {
    if (!gCharDynTex || !group) return;
    static DynTexList_t rows[kTextureTintListSize];
    const int32_t n = SkinPart_CreateTextureList(skins, count, rows, kTextureTintListSize, nullptr, kStateBufferLoad);
    // Runs from the last index down, so a removal that moves later entries would not make the loop
    // skip one.
    for (int32_t i = gCharDynTex->GetNumTextures(group) - 1; i >= 0; --i) {
        const HashString id = gCharDynTex->GetTexIDByIndex(group, i);
        if (id.IsEmpty()) continue;
        bool needed = false;
        for (int32_t k = 0; k < n && !needed; ++k) needed = rows[k].id.IsEquals(id);
        if (!needed) gCharDynTex->Remove(group, id);
    }
    // Done once, after the removals, so that indices are not rearranged by it during the loop.
    gCharDynTex->Compact(group);
}
