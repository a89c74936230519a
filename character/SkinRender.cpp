// The skinned-model renderer.
#include "character/SkinRender.h"

#include <cstring>

#include "core/GolfAllocator.h"
#include "core/UVecFltGC.h"
#include "graphics/ShaderTextureIterator.h"
#include "graphics/TextureGroup.h"
#include "platform/base/Diag.h"
#include "platform/base/Endian.h"
#include "platform/base/FloatConv.h"
#include "platform/gx/GX.h"
#include "platform/os/OS.h"

// Draws skinned geometry by transforming vertices on the CPU and sending indexed triangle strips
// to GX. A caller allocates the ring buffer, calls HWSRenderBegin, binds a model and optionally an
// override list, and then draws parts. HWSRenderPart resolves a selection to geometries;
// HWSRenderGeom walks the passes, batches and channel slots of each, with SetUpPass choosing the
// texture stages and TransformVertices filling a ring-buffer block. The bindings, the current
// vertex stream and the ring position live in file-level state, so drawing is not reentrant.
HWRenderStateT _HWState;
// Byte offset in the ring buffer where the next block goes.
uint32_t sTempRenderBufferIndex = 0;
uint8_t* sCurrentOutputBuffer = nullptr;
// Raised at the start of each pass and lowered by the first batch that skins, so the vertices are
// transformed once per pass and later batches reuse the block.
uint8_t sInitGeomTempBuffer = 1;
int32_t sModelGender = 0;
// Set only while HWSRenderPart draws parts 23 and 24 of gender 1; SetUpPass then uses a hard alpha
// cut-off instead of letting all pixels through.
uint8_t sSetSrcAlphaFlag = 0;
int32_t sCurrPart = 0, sCurrState = 0, sCurrSubState = 0, sSwapNode = 0, sSubNode = 0;

namespace {

// Both raw values mean that there is no data to read: 0 for none, kChannelNotArrived for data
// still to come.
bool DataPresent(uint32_t a) { return a != 0 && a != kChannelNotArrived; }

// Textures that carry alpha: the intensity-alpha and the alpha-bearing colour formats.
bool HasAlpha(const TX_STextureGroupTexture* t) {
    switch (t->format) {
        case 2: case 3: case 5: case 6: return true;
        default: return false;
    }
}

// Copies bytes because stream data need not be aligned for T. The value is taken in the CPU's own
// byte order, unlike the output, which is stored big-endian for GX.
template <typename T>
T Load(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Skins the block's vertices into a new ring-buffer block and sets vertex format 1 over it; false when
// the block cannot fit the buffer.
bool TransformVertices(HWVertexStreamT& b) {
    const uint32_t n = static_cast<uint32_t>(b.positionCount);
    const uint32_t size = HWSRenderBlockSize(n);
    // A block larger than the whole buffer is refused here, since wrapping to the start could not
    // make room for it.
    if (!sTempRenderBuffer || size > sMaxRenderBufferSize) return false;
    // Blocks are never split across the end. One that would end exactly at the end also wraps:
    // offset 900 plus size 100 in a buffer of 1000 restarts at 0.
    if (sTempRenderBufferIndex + size >= sMaxRenderBufferSize) sTempRenderBufferIndex = 0;
    uint8_t* out = static_cast<uint8_t*>(sTempRenderBuffer) + sTempRenderBufferIndex;
    sCurrentOutputBuffer = out;
    sTempRenderBufferIndex += size;
    const uint8_t* pos = b.positionData;
    // The input holds 8 bytes of position per vertex, followed by 4 bytes of normal per vertex.
    const uint8_t* nrm = pos + n * 8;
    const auto* matrices = reinterpret_cast<const float(*)[4][4]>(b.matrixData.get());
    const float scale = b.positionScale;
    for (uint32_t v = 0; v < n; ++v) {
        const uint8_t* p = pos + v * 8;
        // The unsigned cast turns a negative index into a large one, -1 into 65535, so a single
        // comparison rejects both ends.
        const uint16_t mi = static_cast<uint16_t>(Load<int16_t>(p + 6));
        // A vertex without a valid matrix keeps these defaults: it lands at the origin with a zero
        // normal.
        float tp[4] = {0.0f, 0.0f, 0.0f, 1.0f}, tn[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        if (mi < static_cast<uint32_t>(b.matrixCount)) {
            // Positions are fixed point with 14 fractional bits: a stored 8192 is 0.5 times the
            // scale.
            float vp[4] = {Load<int16_t>(p) / 16384.0f * scale, Load<int16_t>(p + 2) / 16384.0f * scale,
                           Load<int16_t>(p + 4) / 16384.0f * scale, 1.0f};
            // Normals are in steps of 1/64, so 64 is 1.0; the output uses the same steps, matching
            // the 6 fractional bits declared for GX_VA_NRM.
            float vn[4] = {static_cast<int8_t>(nrm[v * 4]) * 0.015625f, static_cast<int8_t>(nrm[v * 4 + 1]) * 0.015625f,
                           static_cast<int8_t>(nrm[v * 4 + 2]) * 0.015625f, 0.0f};
            UVecFltGC_mat44fltMultiply(matrices[mi], vp, tp);
            UVecFltGC_mat44fltMultiply33(matrices[mi], vn, tn);
        }
        for (int k = 0; k < 3; ++k) {
            // The output is three arrays in a row: 12 bytes of position, 3 of normal and 4 of
            // texture coordinates per vertex. For 100 vertices they start at 0, 1200 and 1500, and
            // the GXSetArray calls below must use the same offsets.
            StoreBig<float>(out + v * 12 + k * 4, tp[k]);
            out[n * 12 + v * 3 + k] = static_cast<uint8_t>(F2I8(tn[k] * 64.0f));
        }
        // A texture stream shorter than the positions leaves the rest at 0.
        const uint8_t* tex = v < static_cast<uint32_t>(b.texCount) ? b.texData.get() : nullptr;
        const int16_t s = tex ? Load<int16_t>(tex + v * 4) : 0, t = tex ? Load<int16_t>(tex + v * 4 + 2) : 0;
        StoreBig<int16_t>(out + n * 15 + v * 4, s);
        StoreBig<int16_t>(out + n * 15 + v * 4 + 2, t);
    }
    // GX reads main memory, so the CPU cache has to be written back before drawing. The vertex
    // cache is dropped too, because a wrapped ring reuses addresses it may still hold.
    DCFlushRange(out, size);
    GXInvalidateVtxCache();
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_INDEX16);
    GXSetVtxDesc(GX_VA_NRM, GX_INDEX16);
    GXSetVtxDesc(GX_VA_TEX0, GX_INDEX16);
    GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_NRM, GX_NRM_XYZ, GX_S8, 6);
    // Texture coordinates were copied unscaled; with 12 fractional bits, 4096 is 1.0.
    GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_TEX0, GX_TEX_ST, GX_S16, 12);
    GXSetArray(GX_VA_POS, out, 12);
    GXSetArray(GX_VA_NRM, out + n * 12, 3);
    GXSetArray(GX_VA_TEX0, out + n * 15, 4);
    return true;
}

// Sets up the pass's texture stages; false when the pass must end the geometry's drawing.
bool SetUpPass(const HWMaterialS_GC* binding, uint32_t pass) {
    const TX_STextureGroupTexture* tex = binding ? binding->texture.get() : nullptr;
    if (!tex) {
        GXSetNumTexGens(0);
        GXSetNumTevStages(1);
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
        GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
        // An untextured part fades by the channel's alpha like a textured one.
        if (bTranslucent_Override) {
            GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
            GXSetAlphaCompare(GX_GREATER, 0, GX_AOP_AND, GX_GREATER, 0);
        } else {
            GXSetBlendMode(GX_BM_NONE, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
        }
        return true;
    }
    const bool alpha = HasAlpha(tex);
    // Passes after the first need an alpha-bearing texture or format 9; anything else ends the
    // geometry.
    if (pass > 0 && !alpha && tex->format != 9) return false;
    SD_vSetupGXTexture(binding->group, binding->texture, 1);
    // This choice stands only for a first pass with an opaque texture; the second-stage setup
    // below replaces the blend mode and alpha test.
    if (bTranslucent_Override) {
        GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
        GXSetAlphaCompare(GX_GREATER, 0, GX_AOP_AND, GX_GREATER, 0);
    } else {
        GXSetBlendMode(GX_BM_NONE, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
    }
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_MODULATE);
    if (alpha || pass > 0) {
        // A second stage keeps the colour and takes the texture's alpha.
        GXSetNumTevStages(2);
        GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
        GXSetTevColorIn(GX_TEVSTAGE1, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_CPREV);
        GXSetTevAlphaIn(GX_TEVSTAGE1, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_TEXA);
        GXSetTevColorOp(GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
        GXSetTevAlphaOp(GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
        GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
        if (sSetSrcAlphaFlag) {
            // Alpha 160 is dropped and 161 kept. The depth compare moves behind texturing so that
            // dropped pixels do not write depth.
            GXSetAlphaCompare(GX_GREATER, 160, GX_AOP_AND, GX_GREATER, 160);
            GXSetZCompLoc(GX_FALSE);
        } else {
            // No pixel is rejected by alpha, so depth can be compared before texturing.
            GXSetAlphaCompare(GX_ALWAYS, 127, GX_AOP_AND, GX_ALWAYS, 127);
            GXSetZCompLoc(GX_TRUE);
        }
    }
    // Identity for the first pass; later passes scale, then offset, by the binding's UV transform.
    float m[2][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}};
    if (pass > 0) {
        // With uv of 2, 2, 0.5, 0, an s of 0.25 becomes 2 * 0.25 + 0.5 = 1.0.
        m[0][0] = binding->uv[0];
        m[1][1] = binding->uv[1];
        m[0][3] = binding->uv[2];
        m[1][3] = binding->uv[3];
    }
    GXLoadTexMtxImm(m, GX_TEXMTX0, GX_MTX2x4);
    GXSetNumTexGens(1);
    GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_TEXMTX0);
    return true;
}

}  // namespace

// Replaces any earlier buffer. If the allocation yields null, TransformVertices refuses every
// block and nothing is drawn.
void HW_GC_AllocRenderBuffer(int32_t large) {
    HW_GC_FreeRenderBuffer();
    sMaxRenderBufferSize = large ? kRenderBufferLarge : kRenderBufferSmall;
    sTempRenderBuffer = SKN_Alloc(sMaxRenderBufferSize, 32);
    sTempRenderBufferIndex = 0;
}

// The null pointer left here is what keeps later draws from writing into freed memory.
void HW_GC_FreeRenderBuffer() {
    SKN_Free(sTempRenderBuffer);
    sTempRenderBuffer = nullptr;
    sTempRenderBufferIndex = 0;
}

// Read by SetUpPass at each pass, so it applies from the next pass on and holds until it is
// changed.
void HW_GC_SetTranslucentOverride(uint8_t on) { bTranslucent_Override = on; }

// Clears the model and the override list, so both are bound after this call. The gender is not
// reset and carries over.
void HWSRenderBegin(int32_t) {
    _HWState.model = nullptr;
    _HWState.words[0] = _HWState.words[1] = 0;
    _HWState.list = nullptr;
    std::memset(&_HWState.blocks[0], 0, 4);
    _HWState.current = &_HWState.blocks[0];
    _HWState.other = &_HWState.blocks[1];
}

void HWSRenderBindModel(HWDataHeaderT* image) { _HWState.model = image; }
// With a null list, the channels use the model's own data.
void HWSRenderBindOverrideChannelList(HWOverrideChannelListT* list) { _HWState.list = list; }
void HWSRenderSetGender(int32_t gender) { sModelGender = gender; }
void HWSRenderEnd() { _HWState.rendering = 0; }

// Follows part to state to subnode to geometries: with firstState 12, state 2 is record 14, and if
// that has firstSubNode 30, sub-state 1 is subnode 31. A selection out of range draws nothing.
void HWSRenderPart(int32_t part, int32_t state, int32_t subState) {
    const HWDataHeaderT* m = _HWState.model;
    sSetSrcAlphaFlag = (sModelGender == 1 && (part == 23 || part == 24)) ? 1 : 0;
    if (m && part >= 0 && part < m->numParts && state >= 0 && state < m->parts[part].numStates) {
        const HWPartStateT& st = m->states[m->parts[part].firstState + state];
        if (subState >= 0 && subState < st.numSubStates) {
            const int32_t node = st.firstSubNode + subState;
            sCurrPart = part;
            sCurrState = state;
            sCurrSubState = subState;
            sSwapNode = m->parts[part].firstState + state;
            sSubNode = node;
            const HWSubNodeT& sn = m->subNodes[node];
            for (int32_t k = 0; k < sn.numGeoms; ++k) HWSRenderGeom(m->geomIndices[sn.firstGeom + k]);
        }
    }
    // Lowered again so that a direct HWSRenderGeom call does not inherit the cut-off.
    sSetSrcAlphaFlag = 0;
}

void HWSRenderGeom(int32_t g) {
    const HWDataHeaderT* m = _HWState.model;
    if (!m || g < 0 || g >= m->numGeoms) return;
    const HWSGeomT& geom = m->geoms[g];
    if (geom.passRecord < 0) return;
    const HWPassRecordT& rec = m->passes[geom.passRecord];
    if (rec.numPasses == 0) return;
    const int32_t firstMat = m->materialIndices[geom.firstMaterial];
    // Only the first pass's material is tested, and it excludes the whole geometry. Material 70 is
    // bit 6 of word 2.
    if (m->exclusionBits && ((m->exclusionBits[firstMat >> 5] >> (firstMat & 31)) & 1u)) return;
    const int32_t total = HWModel_GeomChannelCount(m, &geom);
    // Working first indices of the geometry's slots; the index counts are read in walk order.
    uint32_t start[256];
    // The start array is fixed, so a geometry with more than 256 slots is not drawn.
    if (total < 0 || total > 256) return;
    for (int32_t k = 0; k < total; ++k) start[k] = m->firstIndices[geom.firstIndexEntry + k];
    int32_t countAt = geom.indexCountEntry;
    // Either each batch has its own run of slots or all batches of a pass share one. With 3 slots
    // and 2 batches, the first layout uses 0-2 and 3-5; the second uses 0-2 twice and starts the
    // next pass at 3.
    const bool perBatchSlots = (m->flags & kModelAlignMask) == 0;
    const HWOverrideChannelListT* list = _HWState.list;
    int32_t slot = 0;
    // Positions and texture coordinates are cleared once per geometry, so later batches and passes
    // can go on using them; matrices and indices are cleared for each batch.
    HWVertexStreamT& b = *_HWState.current;
    // Streams of an earlier geometry are not this one's.
    b.positionData = nullptr;
    b.positionCount = 0;
    b.texData = nullptr;
    b.texCount = 0;
    for (uint32_t p = 0; p < rec.numPasses; ++p) {
        // A pass entry is 4 bytes, and its second byte is the number of channel slots per batch.
        const int32_t n = static_cast<int8_t>(rec.entries[p * 4 + 1]);
        const HWMaterialS_GC* binding =
            m->bindings ? &m->bindings[m->materialIndices[geom.firstMaterial + static_cast<int32_t>(p)]] : nullptr;
        // Returning, not skipping, means that the passes after a refused one are not drawn either.
        if (!SetUpPass(binding, p)) return;
        sInitGeomTempBuffer = 1;
        for (int32_t batch = 0; batch < geom.batches; ++batch) {
            b.positionScale = m->positionScale;
            b.matrixData = nullptr;
            b.matrixCount = 0;
            b.indexData = nullptr;
            const int32_t base = slot;
            bool indicesOK = true;
            for (int32_t k = 0; k < n; ++k) {
                const int32_t s = base + k;
                if (s >= total || countAt >= m->numIndexCounts) return;
                const uint16_t count = m->indexCounts[countAt];
                const int32_t ci = m->channelIndices[geom.firstChannel + s];
                // An empty slot supplies no stream but still uses up its index count below, which
                // keeps the counts in step with the walk.
                if (ci >= 0) {
                    const HWChannelT& c = m->channels[ci];
                    uint32_t data = c.data.raw();
                    // An override replaces the data pointer only; flags and count still come from
                    // the model's channel. This is how a skin's own matrices can take the place of
                    // the stored ones.
                    if (list && ci < list->count && list->slots[ci]) data = list->slots[ci].raw();
                    if (DataPresent(data) && c.count > 0) {
                        uint8_t* d = PtrOf<uint8_t>(data);
                        if ((c.flags & kChanVertex) && (c.flags & kChanPosition)) {
                            b.positionCount = static_cast<int32_t>(c.count);
                            b.positionData = d;
                            // The trailing block holds texture coordinates unless flag 0x1000 gives it
                            // another (2-byte) meaning.
                            const bool tex = (c.flags & kChanTexCoord) && !(c.flags & 0x1000u);
                            // The coordinates follow 8 bytes of position and 4 of normal per
                            // vertex, at byte 1200 for 100 vertices.
                            b.texData = tex ? d + c.count * 12 : nullptr;
                            b.texCount = tex ? static_cast<int32_t>(c.count) : 0;
                        } else if ((c.flags & kChanVertex) && (c.flags & kChanTexCoord)) {
                            b.texData = d;
                            b.texCount = static_cast<int32_t>(c.count);
                        } else if (c.flags & kChanIndex) {
                            b.indexStart = static_cast<uint16_t>(start[s]);
                            b.indexCount = count;
                            b.indexData = d;
                            // The strip must lie inside the index stream.
                            if (uint32_t(start[s]) + count > c.count) indicesOK = false;
                        } else if (c.flags & kChanMatrixData) {
                            b.matrixCount = static_cast<int32_t>(c.count);
                            b.matrixData = d;
                        }
                    }
                }
                // With shared slots, this makes the next batch continue where this one stopped:
                // counts 20 and 30 from start 0 give strips at 0 and 20.
                start[s] += count;
                ++countAt;
            }
            if (perBatchSlots) slot += n;
            if (b.matrixData && b.positionData && b.positionCount > 0) {
                if (sInitGeomTempBuffer) {
                    sInitGeomTempBuffer = 0;
                    // On failure GX would still point at older arrays, so the geometry is given
                    // up.
                    if (!TransformVertices(b)) {
                        Diag_Printf("skin render: a block of %d vertices does not fit the ring buffer", b.positionCount);
                        return;
                    }
                }
                if (b.indexData && indicesOK && b.indexCount > 0) {
                    GXBegin(GX_TRIANGLESTRIP, GX_VTXFMT1, b.indexCount);
                    const uint8_t* idx = b.indexData.get() + b.indexStart * 2;
                    for (uint32_t i = 0; i < b.indexCount; ++i) {
                        uint16_t v = Load<uint16_t>(idx + i * 2);
                        // Replacing a bad index with vertex 0, not skipping it, keeps the number
                        // of vertices promised to GXBegin.
                        if (v >= static_cast<uint32_t>(b.positionCount)) v = 0;
                        GXPosition1x16(v);
                        GXNormal1x16(v);
                        GXTexCoord1x16(v);
                    }
                    GXEnd();
                }
            }
            GXInvalidateTexAll();
        }
        if (!perBatchSlots) slot += n;
    }
}
