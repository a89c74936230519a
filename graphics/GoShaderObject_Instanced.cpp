// Deferred vertex morphs and the instanced prelit type.
#include <cstring>

#include "core/HashString.h"
#include "graphics/DisplayStates.h"
#include "graphics/GoShaderObject.h"
#include "graphics/GoShaderObjectTypes.h"
#include "graphics/RenderCtx.h"
#include "graphics/Texture.h"
#include "graphics/TextureGroupManager.h"
#include "platform/base/Diag.h"
#include "platform/base/Ptr32.h"
#include "platform/gx/GX.h"
#include "platform/os/OS.h"

SD_SMorphAnimManager* gpSD_MorphAnimManager = nullptr;
float gfMorphFactor_Current = 0.0f;
float gfMorphFactor_Current2 = 0.0f;
float gfMorphFactor_Current_Inst = 0.0f;

namespace {
bool sbQueueFullReported = false;
bool sbInstanceListFullReported = false;
}  // namespace

// ---- morphs ---------------------------------------------------------------------------------------

void SD_vAddVertexToMorphInformation(SD_SShaderObjectData_Morph_Static* morph, uint16_t positionIndex,
                                     const int8_t* offset) {
    if (!morph || !morph->pIndices || !offset) return;
    if (morph->uiCount >= SD_MAX_MORPH_VERTICES) return;
    if (offset[0] == 0 && offset[1] == 0 && offset[2] == 0) return;
    if (!morph->pPositions || positionIndex >= morph->uiPositionCount) return;
    for (uint32_t i = 0; i < morph->uiCount; ++i)
        if (morph->pIndices[i] == positionIndex) return;
    const uint32_t n = morph->uiCount;
    morph->pIndices[n] = positionIndex;
    std::memcpy(morph->pOffsets + n * 3, offset, 3);
    std::memcpy(morph->pBase + n * 3, morph->pPositions + positionIndex * 3u, 12);
    morph->uiCount = uint16_t(n + 1);
}

void SD_vFinalizeMorphInformation(SD_SShaderObjectData_Morph_Static* morph) {
    if (!morph) return;
    uint16_t* indices = morph->pIndices;
    float* base = morph->pBase;
    int8_t* offsets = morph->pOffsets;
    morph->pIndices = nullptr;
    morph->pBase = nullptr;
    morph->pOffsets = nullptr;
    const uint32_t n = indices && base && offsets ? morph->uiCount : 0;
    morph->uiCount = 0;
    if (n) {
        auto* i2 = static_cast<uint16_t*>(SD_Alloc(n * 2));
        auto* b2 = static_cast<float*>(SD_Alloc(n * 12));
        auto* o2 = static_cast<int8_t*>(SD_Alloc(n * 3));
        if (i2 && b2 && o2) {
            std::memcpy(i2, indices, n * 2);
            std::memcpy(b2, base, n * 12);
            std::memcpy(o2, offsets, n * 3);
            morph->pIndices = i2;
            morph->pBase = b2;
            morph->pOffsets = o2;
            morph->uiCount = uint16_t(n);
            if (gpSD_MorphAnimManager) ++gpSD_MorphAnimManager->iMorphObjects;
        } else {
            Diag_Printf("morphs: no memory for the tables of %u morph vertices; the element does not morph", n);
            SD_Free(i2);
            SD_Free(b2);
            SD_Free(o2);
        }
    }
    SD_Free(indices);
    SD_Free(base);
    SD_Free(offsets);
}

void SD_vApplyMorphFactor(SD_SShaderObjectData_Morph_Static* morph, float factor) {
    if (!morph || !morph->pPositions || !morph->uiCount) return;
    const float k = morph->fAmplitude * factor / 127.0f;
    for (int32_t i = int32_t(morph->uiCount) - 1; i >= 0; --i) {
        float* p = morph->pPositions + morph->pIndices[i] * 3u;
        const float* b = morph->pBase + i * 3;
        const int8_t* o = morph->pOffsets + i * 3;
        p[2] = b[2] + float(o[2]) * k;
        p[1] = b[1] + float(o[1]) * k;
        p[0] = b[0] + float(o[0]) * k;
        DCFlushRangeNoSync(p, 12);
    }
}

void SD_ApplyDeferredMorphs() {
    SD_SMorphAnimManager* m = gpSD_MorphAnimManager;
    if (!m) return;
    for (int32_t i = 0; i < m->iQueueCount; ++i) SD_vApplyMorphFactor(m->spQueue[i], m->fQueueFactor[i]);
    PPCSync();
    m->iQueueCount = 0;
    m->iMorphedInstanceCount = 0;
    sbQueueFullReported = false;
    sbInstanceListFullReported = false;
}

namespace {

void QueueMorph(SD_SShaderObjectData_Morph_Static* morph, float factor) {
    SD_SMorphAnimManager* m = gpSD_MorphAnimManager;
    if (!m || m->iMorphObjects < 1) return;
    if (m->iQueueCount >= SD_MORPH_QUEUE_SIZE) {
        if (!sbQueueFullReported)
            Diag_Printf("morphs: the queue of %d morphs is full this frame; further morphs are dropped",
                        SD_MORPH_QUEUE_SIZE);
        sbQueueFullReported = true;
        return;
    }
    m->spQueue[m->iQueueCount] = morph;
    m->fQueueFactor[m->iQueueCount] = factor;
    ++m->iQueueCount;
}

void ReplayCommon(SD_SShaderObject_Static* object) {
    const SD_SCommonShaderObjectData_Static& c = object->Common;
    if (!c.pDisplayList || !c.uiDisplayListSize) return;
    if (c.bMultiplePositionSets && object->spContainer) GXSetArray(GX_VA_POS, object->spContainer->pPositions[0], 12);
    GXCallDisplayList(c.pDisplayList, c.uiDisplayListSize);
}

void MorphRender(SD_SShaderObject_Static* object, float factor) {
    if (!object->Common.pDisplayList) return;
    QueueMorph(&object->Common.Morph, factor);
    ReplayCommon(object);
}

}  // namespace

void SD_vShaderObject_Prelit_Static_Render(SD_SShaderObject_Static* object) {
    if (object) ReplayCommon(object);
}

void SD_vShaderObject_PrelitTexturedMorph_Static_Render(SD_SShaderObject_Static* object) {
    if (object) MorphRender(object, gfMorphFactor_Current);
}

void SD_vShaderObject_PrelitNonTexturedMorph_Static_Render(SD_SShaderObject_Static* object) {
    if (object) MorphRender(object, gfMorphFactor_Current2);
}

void SD_vShaderObject_PrelitMorph_Static_Close(SD_SShaderObject_Static* object) {
    if (!object) return;
    SD_SShaderObjectData_Morph_Static& m = object->Common.Morph;
    // A closed element must not be rewritten by this frame's queue.
    if (SD_SMorphAnimManager* mgr = gpSD_MorphAnimManager) {
        int32_t kept = 0;
        for (int32_t i = 0; i < mgr->iQueueCount; ++i) {
            if (mgr->spQueue[i] == &m) continue;
            mgr->spQueue[kept] = mgr->spQueue[i];
            mgr->fQueueFactor[kept] = mgr->fQueueFactor[i];
            ++kept;
        }
        mgr->iQueueCount = kept;
    }
    if (m.uiCount == 0) return;
    SD_Free(m.pIndices);
    SD_Free(m.pBase);
    SD_Free(m.pOffsets);
    m.pIndices = nullptr;
    m.pBase = nullptr;
    m.pOffsets = nullptr;
    m.uiCount = 0;
    if (gpSD_MorphAnimManager && gpSD_MorphAnimManager->iMorphObjects > 0) --gpSD_MorphAnimManager->iMorphObjects;
}

void SD_vShaderObject_PrelitTexturedMorph_Type_SetParameters(void* parameters) {
    if (parameters) std::memcpy(&gfMorphFactor_Current, parameters, 4);
}
void SD_vShaderObject_PrelitNonTexturedMorph_Type_SetParameters(void* parameters) {
    if (parameters) std::memcpy(&gfMorphFactor_Current2, parameters, 4);
}
void SD_vShaderObject_Prelit_Instanced_Type_SetParameters(void* parameters) {
    if (parameters) std::memcpy(&gfMorphFactor_Current_Inst, parameters, 4);
}

// ---- instance display lists -----------------------------------------------------------------------

namespace {

constexpr uint32_t kInstanceVertexBytes = 17;
constexpr uint32_t kInstanceRecordBytes = 32;

bool IsInstancePrimitive(uint8_t b) { return (b & 0xF8) == 0x90 || (b & 0xF8) == 0x98; }

// Visits every vertex of an instance display list in order; stops at a run that does not fit.
template <typename Visit>
uint32_t WalkDisplayList(uint8_t* list, uint32_t size, Visit visit) {
    uint32_t n = 0;
    uint32_t at = 0;
    while (at < size) {
        if (!IsInstancePrimitive(list[at]) || size - at < 3) {
            ++at;
            continue;
        }
        const uint32_t count = LoadBig<uint16_t>(list + at + 1);
        at += 3;
        if (uint64_t(count) * kInstanceVertexBytes > size - at) break;
        for (uint32_t i = 0; i < count; ++i, ++n, at += kInstanceVertexBytes) visit(n, list + at);
    }
    return n;
}

// An instance display list holds only triangle lists and strips of format 7 and no-ops; the largest
// colour index is returned in `maxColour`. False for anything else, which the processor would run.
bool CheckInstanceList(uint8_t* list, uint32_t size, uint32_t& vertices, uint32_t& maxColour) {
    vertices = 0;
    maxColour = 0;
    uint32_t at = 0;
    while (at < size) {
        const uint8_t b = list[at];
        if (b == 0x00) {
            ++at;
            continue;
        }
        if (!IsInstancePrimitive(b) || (b & 7) != 7 || size - at < 3) return false;
        const uint32_t count = LoadBig<uint16_t>(list + at + 1);
        at += 3;
        if (uint64_t(count) * kInstanceVertexBytes > size - at) return false;
        for (uint32_t i = 0; i < count; ++i, at += kInstanceVertexBytes)
            if (list[at + 12] > maxColour) maxColour = list[at + 12];
        vertices += count;
    }
    return true;
}

struct InstanceRecord {
    char name[16];
    be_ptr32<uint8_t> displayList;  // an offset from the group data until the group is registered
    be32 displayListSize;
    be_ptr32<int8_t> morphOffsets;  // 0: the instance does not morph
    be_ptr32<float> basePositions;  // the vertex count until the group is registered
};
static_assert(sizeof(InstanceRecord) == kInstanceRecordBytes);

InstanceRecord* Records(uint8_t* group) { return reinterpret_cast<InstanceRecord*>(group + 8); }
uint32_t InstanceCount(const uint8_t* group) { return LoadBig<uint32_t>(group + 4); }

}  // namespace

void GetPosFromDisplayList(float* out, uint32_t count, uint8_t* displayList, uint32_t size) {
    if (!out || !displayList) return;
    WalkDisplayList(displayList, size, [&](uint32_t n, uint8_t* v) {
        if (n >= count) return;
        for (int a = 0; a < 3; ++a) out[n * 3 + a] = LoadBig<float>(v + a * 4);
    });
}

void MorphPosInDisplayList(const float* base, const int8_t* offsets, float factor, uint8_t* displayList,
                           uint32_t size, uint32_t count) {
    if (!base || !offsets || !displayList) return;
    WalkDisplayList(displayList, size, [&](uint32_t n, uint8_t* v) {
        if (n >= count) return;
        for (int a = 0; a < 3; ++a) StoreBig<float>(v + a * 4, base[n * 3 + a] + float(offsets[n * 3 + a]) * factor);
    });
}

uint8_t** ClInstanceManager::smInstanceGrps = nullptr;
ClInstanceManager::PaletteRecord* ClInstanceManager::smPaletteRecords = nullptr;
uint32_t ClInstanceManager::smNextPaletteID = 0;

bool ClInstanceManager::Create() {
    Destroy();
    smInstanceGrps = static_cast<uint8_t**>(SD_Alloc(smNumInstanceGrps * sizeof(uint8_t*), 16));
    smPaletteRecords = static_cast<PaletteRecord*>(SD_Alloc(smNumPalettes * sizeof(PaletteRecord), 16));
    smNextPaletteID = 0;
    if (!smInstanceGrps || !smPaletteRecords) {
        Diag_Printf("instances: no memory for the group and palette tables");
        Destroy();
        return false;
    }
    std::memset(static_cast<void*>(smInstanceGrps), 0, smNumInstanceGrps * sizeof(uint8_t*));
    std::memset(static_cast<void*>(smPaletteRecords), 0, smNumPalettes * sizeof(PaletteRecord));
    return true;
}

void ClInstanceManager::Destroy() {
    SD_Free(smInstanceGrps);
    SD_Free(smPaletteRecords);
    smInstanceGrps = nullptr;
    smPaletteRecords = nullptr;
    smNextPaletteID = 0;
}

bool ClInstanceManager::setInstanceData(uint32_t groupId, uint8_t* groupData, uint32_t size) {
    if (groupId >= smNumInstanceGrps || !smInstanceGrps || !groupData) return false;
    if (size < 8) {
        Diag_Printf("instances: group %u has %u bytes, too few for its header; refused", groupId, size);
        return false;
    }
    const uint32_t count = InstanceCount(groupData);
    if (uint64_t(count) * kInstanceRecordBytes > size - 8) {
        Diag_Printf("instances: group %u announces %u instances in %u bytes; refused", groupId, count, size);
        return false;
    }
    InstanceRecord* r = Records(groupData);
    // Everything is checked before anything is turned into a pointer.
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t off = r[i].displayList.raw(), dlSize = r[i].displayListSize;
        const uint32_t morph = r[i].morphOffsets.raw(), vertices = r[i].basePositions.raw();
        uint32_t walked = 0, maxColour = 0;
        if (off > size || dlSize > size - off ||
            !CheckInstanceList(groupData + off, dlSize, walked, maxColour)) {
            Diag_Printf("instances: the display list of instance %u of group %u lies outside the group or holds "
                        "more than triangles of format 7; refused", i, groupId);
            return false;
        }
        if (morph && (morph > size || uint64_t(vertices) * 3 > size - morph || walked > vertices)) {
            Diag_Printf("instances: the morph table of instance %u of group %u lies outside the group or is "
                        "shorter than its %u vertices; refused", i, groupId, walked);
            return false;
        }
    }
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t off = r[i].displayList.raw();
        r[i].displayList = groupData + off;
        const uint32_t morph = r[i].morphOffsets.raw();
        if (morph) {
            r[i].morphOffsets = reinterpret_cast<int8_t*>(groupData + morph);
            const uint32_t vertices = r[i].basePositions.raw();
            auto* base = static_cast<float*>(SD_Alloc(vertices ? vertices * 12 : 4, 4));
            if (base) {
                std::memset(base, 0, vertices * 12);
                GetPosFromDisplayList(base, vertices, r[i].displayList, r[i].displayListSize);
                r[i].basePositions = base;
            } else {
                Diag_Printf("instances: no memory for the base positions of an instance; it does not morph");
                r[i].morphOffsets = nullptr;
                r[i].basePositions = nullptr;
            }
        }
        DCStoreRange(r[i].displayList, r[i].displayListSize);
    }
    smInstanceGrps[groupId] = groupData;
    return true;
}

// ---- Prelit_Instanced -----------------------------------------------------------------------------

namespace {

// Frees the base positions of the group's morphing instances.
void ReleaseBasePositions(uint8_t* group) {
    InstanceRecord* r = Records(group);
    for (uint32_t i = 0, count = InstanceCount(group); i < count; ++i) {
        if (r[i].morphOffsets && r[i].basePositions) {
            SD_Free(r[i].basePositions.get());
            r[i].basePositions = nullptr;
        }
    }
}

}  // namespace

void SD_vShaderObject_Prelit_Instanced_Static_Init(SD_SShaderObject_Static* object, void* init) {
    if (!object) return;
    SD_SShaderObjectData_Instanced_Static& d = object->Instanced;
    d = SD_SShaderObjectData_Instanced_Static{};
    const auto* rec = static_cast<const SD_SInitShaderObjectData_Instanced*>(init);
    if (!rec || !rec->pRecord || rec->uiSize < 72) {
        Diag_Printf("instances: an instanced object without its 72-byte record is not built");
        return;
    }
    uint8_t* record = rec->pRecord;
    const uint32_t size = rec->uiSize;
    d.pInitRecord = record;
    d.pMatrixRecord = record;
    d.uiGroupId = LoadBig<uint32_t>(record + 64);
    const int32_t n = LoadBig<int32_t>(record + 68);
    uint32_t next = 72;
    if (n > 0) {
        if (uint64_t(n) * 4 > size - 72) {
            Diag_Printf("instances: %d palette colours run past the record's %u bytes; the object is not built", n,
                        size);
            return;
        }
        d.uiPaletteCount = uint32_t(n);
        d.pPalette = record + 72;
        next = 72 + uint32_t(n) * 4;
        if (ClInstanceManager::smPaletteRecords && ClInstanceManager::smNextPaletteID < ClInstanceManager::smNumPalettes) {
            ClInstanceManager::smPaletteRecords[ClInstanceManager::smNextPaletteID] = {uint32_t(n), record + 72};
            ++ClInstanceManager::smNextPaletteID;
        } else {
            Diag_Printf("instances: all %u palette records are taken; the palette is not recorded",
                        ClInstanceManager::smNumPalettes);
        }
    } else {
        const uint32_t id = uint32_t(-int64_t(n));
        if (!ClInstanceManager::smPaletteRecords || id >= ClInstanceManager::smNumPalettes ||
            id >= ClInstanceManager::smNextPaletteID || !ClInstanceManager::smPaletteRecords[id].pColours) {
            Diag_Printf("instances: palette record %u is not filled; the object draws nothing", id);
        } else {
            d.uiPaletteCount = ClInstanceManager::smPaletteRecords[id].uiCount;
            d.pPalette = ClInstanceManager::smPaletteRecords[id].pColours;
        }
    }

    uint8_t* group = nullptr;
    bool registeredHere = false;
    if (d.uiGroupId < ClInstanceManager::smNumInstanceGrps && ClInstanceManager::smInstanceGrps &&
        ClInstanceManager::smInstanceGrps[d.uiGroupId]) {
        group = ClInstanceManager::smInstanceGrps[d.uiGroupId];
    } else {
        if (size - next < 32) {
            Diag_Printf("instances: the header of group %u runs past the record; the object is not built", d.uiGroupId);
            return;
        }
        uint8_t* header = record + next;
        const uint32_t groupSize = LoadBig<uint32_t>(header);
        if (groupSize != 0 && (groupSize < 32 || groupSize > size - next)) {
            Diag_Printf("instances: group %u gives %u bytes with its header, not between 32 and the %u left; the "
                        "object is not built", d.uiGroupId, groupSize, size - next);
            return;
        }
        const uint32_t dataSize = groupSize ? groupSize - 32 : 0;
        uint8_t* aligned = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(header) + 31) & ~uintptr_t(31));
        uint8_t* data = header + 32;
        if (aligned != header) {
            std::memmove(aligned, data, dataSize);
            data = aligned;
        }
        if (ClInstanceManager::setInstanceData(d.uiGroupId, data, dataSize)) {
            group = data;
            registeredHere = true;
        } else {
            Diag_Printf("instances: group %u is not registered; the object draws nothing", d.uiGroupId);
        }
    }
    if (group && d.pPalette) {
        // Every colour index of the group must lie inside this object's palette.
        InstanceRecord* r = Records(group);
        for (uint32_t i = 0, count = InstanceCount(group); i < count; ++i) {
            uint32_t vertices = 0, maxColour = 0;
            CheckInstanceList(r[i].displayList, r[i].displayListSize, vertices, maxColour);
            if (vertices && maxColour >= d.uiPaletteCount) {
                Diag_Printf("instances: colour index %u of group %u lies past the object's %u palette colours; the "
                            "object draws nothing", maxColour, d.uiGroupId, d.uiPaletteCount);
                group = nullptr;
                break;
            }
        }
    }
    d.pGroupData = d.pPalette ? group : nullptr;
    if (registeredHere && !d.pGroupData) {
        // The group lies in this object's record and only an object holding it frees its base positions
        // when it closes: a group whose own object is not built goes with it, or its positions would never
        // be freed.
        uint8_t* data = ClInstanceManager::smInstanceGrps[d.uiGroupId];
        ReleaseBasePositions(data);
        ClInstanceManager::smInstanceGrps[d.uiGroupId] = nullptr;
        Diag_Printf("instances: group %u is dropped with the object that carries it", d.uiGroupId);
    }
    if (d.pPalette) DCStoreRange(d.pPalette, d.uiPaletteCount * 4);
}

void SD_vShaderObject_Prelit_Instanced_Static_Close(SD_SShaderObject_Static* object) {
    if (!object || !object->Instanced.pGroupData) return;
    ReleaseBasePositions(object->Instanced.pGroupData);
}

namespace {

void CopyMatricesToStates(RC_SRenderCtx* ctx) {
    RC_vModelViewForGX(ctx, gDisplayStates.PositionMtx);
    std::memcpy(gDisplayStates.ProjectionMtx, ctx->ProjMtx, sizeof(gDisplayStates.ProjectionMtx));
}

void SetWorld(RC_SRenderCtx* ctx, const uint8_t* matrix) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            ctx->ModelMtx[r][c] = matrix ? LoadBig<float>(matrix + (r * 4 + c) * 4) : (r == c ? 1.0f : 0.0f);
    RC_vUpdateRenderCtxTransformationMatrices(ctx);
}

}  // namespace

void SD_vShaderObject_Prelit_Instanced_Static_Render(SD_SShaderObject_Static* object) {
    if (!object) return;
    SD_SShaderObjectData_Instanced_Static& d = object->Instanced;
    if (!d.pGroupData || !d.pPalette) return;
    RC_SRenderCtx* ctx = RC_spCurrentRenderCtxMgr_g ? RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx : nullptr;
    // 1. world transform
    if (ctx) {
        SetWorld(ctx, d.pMatrixRecord);
        CopyMatricesToStates(ctx);
    }
    // 2. display state
    gDisplayStates.eZFunc = GX_LEQUAL;
    gDisplayStates.bZUpdate = 1;
    gDisplayStates.uiMaterialFlags = 0x70;
    gDisplayStates.eClipMode = GX_CLIP_ENABLE;
    gDisplayStates.uiStateChanges |=
        DS_CHANGED_ZFUNC | DS_CHANGED_ZUPDATE | DS_CHANGED_TEV | DS_CHANGED_MATRICES | DS_CHANGED_CLIPMODE;
    DS_vFlushStateChanges();
    // 3. vertex description
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_INDEX8);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT7, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT7, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetVtxAttrFmt(GX_VTXFMT7, GX_VA_TEX0, GX_TEX_ST, GX_S16, 10);
    GXSetNumChans(1);
    GXSetCullMode(GX_CULL_NONE);
    GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    GXSetArray(GX_VA_CLR0, d.pPalette, 4);
    // 4. instances
    uint8_t* group = d.pGroupData;
    const float amplitude = LoadBig<float>(group);
    InstanceRecord* r = Records(group);
    for (uint32_t i = 0, count = InstanceCount(group); i < count; ++i) {
        uint8_t* list = r[i].displayList;
        const uint32_t listSize = r[i].displayListSize;
        if (r[i].morphOffsets && r[i].basePositions && gpSD_MorphAnimManager) {
            SD_SMorphAnimManager* m = gpSD_MorphAnimManager;
            bool done = false;
            for (int32_t k = 0; k < m->iMorphedInstanceCount && !done; ++k) done = m->pMorphedInstanceLists[k] == list;
            if (!done) {
                if (m->iMorphedInstanceCount < SD_MORPHED_INSTANCE_LISTS) {
                    m->pMorphedInstanceLists[m->iMorphedInstanceCount++] = list;
                    uint32_t vertices = 0, maxColour = 0;
                    CheckInstanceList(list, listSize, vertices, maxColour);
                    MorphPosInDisplayList(r[i].basePositions, r[i].morphOffsets, amplitude * gfMorphFactor_Current_Inst,
                                          list, listSize, vertices);
                    DCStoreRange(list, listSize);
                } else if (!sbInstanceListFullReported) {
                    Diag_Printf("instances: %d instance lists are already morphed this frame; further ones keep "
                                "their positions", SD_MORPHED_INSTANCE_LISTS);
                    sbInstanceListFullReported = true;
                }
            }
        }
        HashString name;
        name.Set(r[i].name, 16);
        TX_STextureGroup* tg = nullptr;
        TX_STextureGroupTexture* tex = nullptr;
        TG_iFindTextureGroupAndTexture(name, &tg, &tex, 1, 0);
        TX_vSetupTexture(tg, tex);
        GXCallDisplayList(list, listSize);
    }
    // 5. restore
    gDisplayStates.uiMaterialFlags = 0x50;
    gDisplayStates.uiStateChanges |= DS_CHANGED_TEV;
    if (ctx) {
        SetWorld(ctx, nullptr);
        CopyMatricesToStates(ctx);
    }
    gDisplayStates.uiStateChanges |= DS_CHANGED_MATRICES;
    DS_vFlushStateChanges();
}
