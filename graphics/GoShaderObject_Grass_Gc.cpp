// Grass: builds each patch's ribbons from its compressed rows once, in four orders, and draws one
// orientation and order of them per call.
#include "graphics/GoShaderObject_Grass_Gc.h"

#include <cmath>
#include <cstring>

#include "course/Terrain.h"
#include "graphics/GoShaderObjectTypes.h"
#include "graphics/RenderCtx.h"
#include "platform/base/Diag.h"
#include "platform/base/FloatConv.h"
#include "platform/gx/GX.h"

SD_SGrassTypeData SD_gGrassTypeData;
SD_SGrassTypeData* SD_gpGrassTypeData = &SD_gGrassTypeData;

float sOrthoTextureTransformSet[2][4];
float sAlphaFadeTransformSet[2][4];
float sUVoffsetTable[16];
float sGrassAnimationDeltaScale[4];
float sGrassAnimationOffsetTable[64][4];

namespace {

constexpr float kTie = 1e-6f;
using Record = SD_SRender_Format_POS_SHORT2;

bool Near(float a, float b) { return std::fabs(a - b) <= kTie; }

uint32_t ReadBE16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t ReadBE32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// A bit of a block the grass manager loaded whole from the hole's data: 32-bit words in the data's
// big-endian order. A bit beyond the block (a short block, a vertex or row it does not describe) reads
// as clear instead of reading past it.
bool Bit(const uint32_t* words, uint32_t bytes, uint64_t k) {
    const uint64_t at = (k / 32) * 4;
    if (!words || at + 4 > bytes) return false;
    return (ReadBE32(reinterpret_cast<const uint8_t*>(words) + at) >> (k % 32)) & 1u;
}

// A crossing of the current row: the edge it lies on and its point.
struct Crossing {
    uint16_t uiVertex;
    uint8_t ucDir;
    float Point[3];
    bool bBoundary;
};

// Everything one patch build reads and writes; a refusal anywhere abandons the patch.
class PatchBuild {
public:
    PatchBuild(const SD_SInitShaderObjectData_Grass& init, SD_SGrassPatchGeometry& geometry)
        : mInit(init), mGeometry(geometry), mTd(*SD_gpGrassTypeData) {}

    bool Run();

private:
    bool Refuse(const char* what) {
        Diag_Printf("grass: patch %d refused: %s", int(mInit.sPatchIndex), what);
        return false;
    }
    bool Orientation(int o);
    bool Row(int o, int i);
    bool AlignTo64() {
        while (reinterpret_cast<uintptr_t>(mWrite) & 63) {
            mWrite += 4;
            if (mWrite > mEnd) return Refuse("the record buffer is too small");
        }
        return true;
    }
    bool Point(int o, float c, uint16_t vertex, uint8_t dir, Crossing& out);
    bool Emit(const Crossing& x);

    const SD_SInitShaderObjectData_Grass& mInit;
    SD_SGrassPatchGeometry& mGeometry;
    SD_SGrassTypeData& mTd;
    const Grass_SGrassMgr* mMgr = nullptr;
    const TGD_TerrainInfo* mTerrain = nullptr;
    int32_t mRows = 0;
    int32_t mS0 = 0, mS1 = 0;
    uint8_t* mWrite = nullptr;
    uint8_t* mEnd = nullptr;
    uint8_t* mStripStart = nullptr;
    // The current orientation's compressed data.
    const uint8_t* mBlockEnd = nullptr;
    const uint8_t* mDirWords = nullptr;
    const uint8_t* mUnchangedWords = nullptr;
    const uint8_t* mRowData = nullptr;
    uint32_t mEntries = 0;  // n
    uint32_t mEntryCounter = 0;
    int mCurrent = 0;  // which crossing list is the current row's
    int32_t mCurrentCount = 0, mPreviousCount = 0;
    bool mGrass = false, mFirst = true;
};

bool PatchBuild::Point(int o, float c, uint16_t vertex, uint8_t dir, Crossing& out) {
    const uint16_t other = uint16_t(vertex + 1 + dir);
    const uint32_t count = mTerrain->VertexRefCount();
    if (vertex >= count || other >= count) return Refuse("a vertex number lies beyond the terrain");
    const TGD_Vertex* va = mTerrain->spVertexRefs.get()[vertex].get();
    const TGD_Vertex* vv = mTerrain->spVertexRefs.get()[other].get();
    if (!va || !vv) return Refuse("a terrain vertex has no position");
    const float a[3] = {va->x.get(), va->y.get(), va->z.get()};
    const float v[3] = {vv->x.get(), vv->y.get(), vv->z.get()};
    const int k = o == 0 ? 2 : 0;      // across the row
    const int along = o == 0 ? 0 : 2;  // along the row
    const float t = v[k] == a[k] ? 0.0f : (c - a[k]) / (v[k] - a[k]);
    out.uiVertex = vertex;
    out.ucDir = dir;
    out.Point[k] = c;
    out.Point[along] = a[along] + t * (v[along] - a[along]);
    out.Point[1] = a[1] + t * (v[1] - a[1]);
    const uint64_t base = uint64_t(vertex) * 20;
    const uint32_t bytes = mMgr->uiMatChangeBytes;
    out.bBoundary = Bit(mMgr->pVertexGrassBits, bytes, base + uint32_t(4 * mS0) + dir) &&
                    Bit(mMgr->pVertexGrassBits, bytes, base + uint32_t(4 * mS1 + 2) + dir);
    return true;
}

bool PatchBuild::Emit(const Crossing& x) {
    if (mCurrentCount >= SD_GRASS_MAX_CROSSINGS) return Refuse("a row has more than 128 crossings");
    mTd.auiCrossVerts[mCurrent][mCurrentCount] = x.uiVertex;
    mTd.aucCrossDirs[mCurrent][mCurrentCount] = x.ucDir;
    ++mCurrentCount;
    if (mWrite + sizeof(Record) > mEnd) return Refuse("more records than the buffer holds");
    const bool gap = !mGrass && !mFirst;
    if (gap) {
        reinterpret_cast<Record*>(mStripStart)->cStripLength = int8_t((mWrite - mStripStart) / int(sizeof(Record)));
        mStripStart = mWrite;
    }
    Record r;
    r.x = x.Point[0];
    r.y = x.Point[1];
    r.z = x.Point[2];
    r.ucRowTexture = mTd.ucRowTexture;
    r.ucOne = 1;
    r.cStripLength = 0;
    r.ucGap = gap ? 1 : 0;
    std::memcpy(mWrite, &r, sizeof r);
    mWrite += sizeof(Record);
    if (x.bBoundary && !mFirst) mGrass = !mGrass;
    mFirst = false;
    return true;
}

bool PatchBuild::Row(int o, int i) {
    mTd.ucRowTexture = uint8_t(i % 16);
    uint8_t* rowStart = mWrite;
    mStripStart = mWrite;
    const float patchX = mInit.fPatchX, patchZ = mInit.fPatchZ;
    const float c = (o == 0 ? patchZ : patchX) + SD_GRASS_PATCH_SIZE * float(i) / float(mRows);
    const float lo = o == 0 ? patchX : patchZ;
    const float hi = lo + SD_GRASS_PATCH_SIZE;
    const int along = o == 0 ? 0 : 2;

    // The row's insertions and removals, each with the next direction bit.
    uint32_t inserts = 0, removes = 0;
    const uint8_t* insertData = nullptr;
    const uint8_t* removeData = nullptr;
    if (!((ReadBE32(mUnchangedWords + (i / 32) * 4) >> (i % 32)) & 1u)) {
        if (mRowData + 2 > mBlockEnd) return Refuse("a row header lies beyond the row data");
        const uint32_t header = ReadBE16(mRowData);
        inserts = header >> 8;
        removes = header & 0xFF;
        insertData = mRowData + 2;
        removeData = insertData + 2 * inserts;
        mRowData = removeData + 2 * removes;
        if (mRowData > mBlockEnd) return Refuse("a row's insertions and removals lie beyond the row data");
        if (mEntryCounter + inserts + removes > mEntries) return Refuse("more row entries than its count n");
    }
    auto dirOf = [&](uint32_t entry) -> uint8_t {
        return uint8_t((ReadBE32(mDirWords + (entry / 32) * 4) >> (entry % 32)) & 1u);
    };

    const uint64_t rowBit = ((uint64_t(mInit.sPatchIndex) * 2 + uint64_t(o)) * uint64_t(mRows) + uint64_t(i)) * 6;
    const uint32_t kick = mMgr->uiKickBytes;
    mGrass = Bit(mMgr->pRowStartBits, kick, rowBit + 5) ? Bit(mMgr->pRowStartBits, kick, rowBit + uint32_t(mS1))
                                                         : Bit(mMgr->pRowStartBits, kick, rowBit + uint32_t(mS0));
    mFirst = true;

    const int previous = 1 - mCurrent;
    mCurrentCount = 0;
    uint32_t nextInsert = 0, nextRemove = 0;
    Crossing p{};
    bool havePending = false;
    auto loadInsert = [&]() -> bool {
        havePending = false;
        if (nextInsert >= inserts) return true;
        const uint16_t v = uint16_t(ReadBE16(insertData + 2 * nextInsert));
        if (!Point(o, c, v, dirOf(mEntryCounter + nextInsert), p)) return false;
        havePending = true;
        return true;
    };
    if (!loadInsert()) return false;
    for (int32_t q = 0; q < mPreviousCount; ++q) {
        const uint16_t qv = mTd.auiCrossVerts[previous][q];
        const uint8_t qd = mTd.aucCrossDirs[previous][q];
        if (nextRemove < removes) {
            const uint16_t rv = uint16_t(ReadBE16(removeData + 2 * nextRemove));
            const uint8_t rd = dirOf(mEntryCounter + inserts + nextRemove);
            if (rv == qv && rd == qd) {
                ++nextRemove;
                continue;
            }
        }
        Crossing Q;
        if (!Point(o, c, qv, qd, Q)) return false;
        while (havePending && p.Point[along] <= Q.Point[along]) {
            if (Near(p.Point[along], Q.Point[along]) && (p.uiVertex > Q.uiVertex || (p.uiVertex == Q.uiVertex && p.ucDir > Q.ucDir)))
                break;
            if (!Emit(p)) return false;
            ++nextInsert;
            if (!loadInsert()) return false;
        }
        if (!Emit(Q)) return false;
    }
    while (havePending) {
        if (!Emit(p)) return false;
        ++nextInsert;
        if (!loadInsert()) return false;
    }

    mEntryCounter += inserts + removes;
    const int32_t written = int32_t((mWrite - rowStart) / int(sizeof(Record)));
    if (written > 127) {
        // A strip length is one signed byte: such a row cannot be described. Its crossings are still
        // carried to the next row.
        Diag_Printf("grass: patch %d row %d of %d records refused", int(mInit.sPatchIndex), i, int(written));
        mWrite = rowStart;
    } else if (mWrite > mStripStart) {
        reinterpret_cast<Record*>(mStripStart)->cStripLength = int8_t((mWrite - mStripStart) / int(sizeof(Record)));
    }
    const int32_t count = int32_t((mWrite - rowStart) / int(sizeof(Record)));
    mTd.asRows[i].spRecords = reinterpret_cast<Record*>(rowStart);
    mTd.asRows[i].uiCount = uint32_t(count);

    if (count >= 2) {
        Record first, second, last, before;
        Record* r = reinterpret_cast<Record*>(rowStart);
        std::memcpy(&first, &r[0], sizeof first);
        std::memcpy(&second, &r[1], sizeof second);
        float* fa = along == 0 ? &first.x : &first.z;
        const float sa = along == 0 ? second.x : second.z;
        if (*fa < lo && !Near(*fa, sa)) {
            const float t = (lo - *fa) / (sa - *fa);
            first.y = first.y + t * (second.y - first.y);
            *fa = lo;
        }
        std::memcpy(&r[0], &first, sizeof first);
        std::memcpy(&last, &r[count - 1], sizeof last);
        std::memcpy(&before, &r[count - 2], sizeof before);
        float* la = along == 0 ? &last.x : &last.z;
        const float ba = along == 0 ? before.x : before.z;
        if (*la > hi) {
            if (Near(*la, ba)) {
                last.x = before.x;
                last.y = before.y;
                last.z = before.z;
            } else {
                const float t = (hi - *la) / (ba - *la);
                last.y = last.y + t * (before.y - last.y);
                *la = hi;
            }
            if (before.ucGap && !last.ucGap) {
                before.cStripLength = 1;
                last.cStripLength = 1;
                std::memcpy(&r[count - 2], &before, sizeof before);
            }
        }
        std::memcpy(&r[count - 1], &last, sizeof last);
    }
    mPreviousCount = mCurrentCount;
    mCurrent = previous;
    return true;
}

bool PatchBuild::Orientation(int o) {
    const uint8_t* d = mInit.pPatchDescriptor;
    const uint32_t offset = uint32_t(d[10 + o]) * 65536u + ReadBE16(d + 6 + 2 * o);
    const uint8_t* base = Grass_SCompressedPatchData::pCompressedData_m;
    const uint32_t size = Grass_SCompressedPatchData::uiCompressedSize_m;
    if (!base || uint64_t(offset) + 2 > size) return Refuse("its row data lies beyond the compressed block");
    mBlockEnd = base + size;
    mEntries = ReadBE16(base + offset);
    uint32_t at = (offset + 2 + 3) & ~3u;
    const uint64_t dirBytes = uint64_t((mEntries + 31) / 32) * 4;
    const uint64_t unchangedBytes = uint64_t((uint32_t(mRows) + 31) / 32) * 4;
    if (at + dirBytes + unchangedBytes > size) return Refuse("its bit lists lie beyond the compressed block");
    mDirWords = base + at;
    mUnchangedWords = mDirWords + dirBytes;
    mRowData = mUnchangedWords + unchangedBytes;

    if (!AlignTo64()) return false;
    uint8_t* start = mWrite;
    mTd.spOrientationStart = reinterpret_cast<Record*>(start);
    mGeometry.spRecords[o][0] = reinterpret_cast<Record*>(start);
    mPreviousCount = 0;
    mEntryCounter = 0;
    for (int i = 0; i < mRows; ++i)
        if (!Row(o, i)) return false;
    mGeometry.aiCount[o][0] = int32_t((mWrite - start) / int(sizeof(Record)));

    if (!AlignTo64()) return false;
    mTd.spOrientationStart = reinterpret_cast<Record*>(mWrite);
    mGeometry.spRecords[o][1] = reinterpret_cast<Record*>(mWrite);
    int32_t copied = 0;
    for (int i = mRows - 1; i >= 0; --i) {
        const uint32_t bytes = mTd.asRows[i].uiCount * uint32_t(sizeof(Record));
        if (mWrite + bytes > mEnd) return Refuse("more records than the buffer holds");
        std::memcpy(mWrite, mTd.asRows[i].spRecords, bytes);
        mWrite += bytes;
        copied += int32_t(mTd.asRows[i].uiCount);
    }
    mGeometry.aiCount[o][1] = copied;
    mTd.spWrite = reinterpret_cast<Record*>(mWrite);
    return true;
}

bool PatchBuild::Run() {
    mMgr = g_spCurrentGrassMgr;
    mTerrain = Ter_gTerrainGameDataMgr.spTerrain;
    if (!mInit.pPatchDescriptor || !mInit.spBuffer || mInit.iCapacity < 0) return Refuse("no descriptor or buffer");
    if (reinterpret_cast<uintptr_t>(mInit.spBuffer) & 3) return Refuse("the record buffer is not 4-byte aligned");
    if (!mMgr || !mMgr->pVertexGrassBits || !mMgr->pRowStartBits) return Refuse("no grass system");
    if (!mTerrain || !mTerrain->spVertexRefs) return Refuse("no terrain");
    mRows = mMgr->iRowsPerPatch;
    if (mRows < 0 || mRows > SD_GRASS_MAX_ROWS) return Refuse("the rows per patch exceed 40");
    if (mInit.sPatchIndex < 0 || uint32_t(mInit.sPatchIndex) >= mMgr->uiPatchCount)
        return Refuse("its index lies beyond the patch table");
    mS0 = Ter_gTerrainRendererMgr.aiWidthLevel[0];
    mS1 = Ter_gTerrainRendererMgr.aiWidthLevel[1];
    if (mS0 < 0 || mS0 > 4 || mS1 < 0 || mS1 > 4) return Refuse("a grass selector lies outside 0 to 4");
    mWrite = reinterpret_cast<uint8_t*>(mInit.spBuffer);
    mEnd = mWrite + size_t(mInit.iCapacity) * sizeof(Record);
    mTd.spWrite = mInit.spBuffer;
    for (int o = 0; o < 2; ++o)
        if (!Orientation(o)) return false;
    return true;
}

float Distance(const float* a, float x, float y, float z) {
    const float dx = x - a[0], dy = y - a[1], dz = z - a[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

// ---- the row's operations -----------------------------------------------------------------------------

void SD_vShaderObject_Grass_Type_Init() {
    Allocator::tempAlloc = Allocator(0, kMemoryPoolDefault, 1, 16);
    SD_gpGrassTypeData->spPool = CreateMemPoolFunc(Allocator::tempAlloc, 128, int32_t(sizeof(SD_SGrassPatchGeometry)),
                                                   1, 16, "GoShaderObject_Grass_Gc", 170);
}

void SD_vShaderObject_Grass_Type_Close() {
    if (SD_gpGrassTypeData->spPool) DeleteMemPool(SD_gpGrassTypeData->spPool);
    SD_gpGrassTypeData->spPool = nullptr;
}

void SD_vShaderObject_Grass_Type_SetParameters(void* parameters) {
    SD_gpGrassTypeData->spParameters = static_cast<SD_SGrassRenderParameters*>(parameters);
}

void SD_vShaderObject_Grass_Static_Init(SD_SShaderObject_Static* object, void* init) {
    if (!object) return;
    object->spGrass = nullptr;
    auto* geometry = SD_gpGrassTypeData->spPool
                         ? static_cast<SD_SGrassPatchGeometry*>(AllocPoolMem(SD_gpGrassTypeData->spPool))
                         : nullptr;
    if (!geometry) {
        Diag_Printf("grass: no free patch record; the patch is not built");
        return;
    }
    std::memset(static_cast<void*>(geometry), 0, sizeof *geometry);
    object->spGrass = geometry;
    if (!init) return;
    PatchBuild build(*static_cast<SD_SInitShaderObjectData_Grass*>(init), *geometry);
    // A refused patch draws nothing.
    if (!build.Run()) std::memset(static_cast<void*>(geometry), 0, sizeof *geometry);
}

void SD_vShaderObject_Grass_Static_Close(SD_SShaderObject_Static* object) {
    if (!object || !object->spGrass) return;
    if (SD_gpGrassTypeData->spPool) ReturnPoolMem(SD_gpGrassTypeData->spPool, object->spGrass);
    object->spGrass = nullptr;
}

void SD_vSetGrassParamsOnce_GC(float*, float*, float ortho[][4], float* uvOffsets, float alphaFade[][4], float wind1,
                               float wind2, float offsets[][4]) {
    if (ortho) std::memcpy(sOrthoTextureTransformSet, ortho, sizeof sOrthoTextureTransformSet);
    if (alphaFade) std::memcpy(sAlphaFadeTransformSet, alphaFade, sizeof sAlphaFadeTransformSet);
    if (uvOffsets) std::memcpy(sUVoffsetTable, uvOffsets, sizeof sUVoffsetTable);
    if (offsets) std::memcpy(sGrassAnimationOffsetTable, offsets, sizeof sGrassAnimationOffsetTable);
    sGrassAnimationDeltaScale[0] = wind1;
    sGrassAnimationDeltaScale[1] = 1.0f / 64.0f;
    sGrassAnimationDeltaScale[2] = wind2;
    sGrassAnimationDeltaScale[3] = 64.0f;
}

bool Grass_VertsInXZBox(float minX, float minZ, float maxX, float maxZ, SD_SRender_Format_POS_SHORT2* records,
                        int count) {
    uint32_t code = 15;
    for (int i = 0; i < count; ++i) {
        const Record& r = records[i];
        uint32_t out = 0;
        if (r.x < minX) out |= 1;
        if (r.x > maxX) out |= 2;
        if (r.z < minZ) out |= 4;
        if (r.z > maxZ) out |= 8;
        code &= out;
        if (code == 0) return true;
    }
    return false;
}

void SD_vShaderObject_Grass_Static_Render(SD_SShaderObject_Static* object) {
    const SD_SGrassRenderParameters* params = SD_gpGrassTypeData->spParameters;
    const RC_SRenderCtx* ctx = RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx;
    if (!object || !object->spGrass || !params || !ctx || !ctx->spCamera) return;
    const int o = params->iOrientation;
    const int order = o == 0 || o == 1 ? params->aiOrder[o] : -1;
    if (order != 0 && order != 1) {
        Diag_Printf("grass: orientation %d order %d refused", o, order);
        return;
    }
    Record* records = object->spGrass->spRecords[o][order];
    const int32_t count = object->spGrass->aiCount[o][order];
    if (count <= 0 || !records) return;

    GXInvalidateVtxCache();
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX1, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX2, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT3, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT3, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetVtxAttrFmt(GX_VTXFMT3, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT3, GX_VA_TEX1, GX_TEX_ST, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT3, GX_VA_TEX2, GX_TEX_ST, GX_F32, 0);

    const float* cam = ctx->spCamera->CameraMtx[3];
    const float px = params->fPatchX, pz = params->fPatchZ;
    const float y0 = records[0].y;
    const float d0 = Distance(cam, px, y0, pz);
    const float gx = (Distance(cam, px + SD_GRASS_PATCH_SIZE, y0, pz) - d0) / SD_GRASS_PATCH_SIZE;
    const float gz = (Distance(cam, px, y0, pz + SD_GRASS_PATCH_SIZE) - d0) / SD_GRASS_PATCH_SIZE;

    float cx = 0, cz = 0, hx = 1, hz = 1;
    bool shadow = false;
    if (SH_SShadowMgr* sh = SH_gspCurrentShadowMgr) {
        cx = sh->Centre[0];
        cz = sh->Centre[2];
        hx = sh->fHalfWidth;
        hz = sh->fHalfDepth;
        // The last shadow generated, its texture in map 3, while the switch is on and it has an area.
        shadow = sh->iGrassShadow != 0 && sh->pImage && hx > 0.0f && hz > 0.0f;
        if (shadow) {
            GXLoadTlut(&sh->sTextureRecord.TlutObj, GX_TLUT0);
            GXLoadTexObj(&sh->sTextureRecord.TexObj, GX_TEXMAP3);
        }
    }
    const float sx = hx != 0.0f ? 0.5f / hx : 0.0f;
    const float sz = hz != 0.0f ? 0.5f / hz : 0.0f;
    const float alphaScale = params->afAlphaScale[o];
    const float origin = o == 0 ? px : params->fTextureLength;
    const float invLength = params->fTextureLength != 0.0f ? 1.0f / params->fTextureLength : 0.0f;
    uint32_t counter = 0;

    int32_t i = 0;
    while (i < count) {
        int32_t n = records[i].cStripLength;
        // A strip start of length below 1 is passed over one record at a time; a length past the end of
        // the set is cut to it.
        if (n < 1) n = 1;
        if (n > count - i) n = count - i;
        Record* strip = records + i;
        i += n;
        if (n < 2) continue;
        if (shadow && Grass_VertsInXZBox(cx - hx, cz - hz, cx + hx, cz + hz, strip, n)) {
            GXSetNumTevStages(4);
            GXSetTevOrder(GX_TEVSTAGE3, GX_TEXCOORD2, GX_TEXMAP3, GX_COLOR0A0);
            GXSetTevColorIn(GX_TEVSTAGE3, GX_CC_CPREV, GX_CC_ZERO, GX_CC_TEXA, GX_CC_ZERO);
            GXSetTevAlphaIn(GX_TEVSTAGE3, GX_CA_ZERO, GX_CA_APREV, GX_CA_KONST, GX_CA_ZERO);
            GXSetTevColorOp(GX_TEVSTAGE3, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
            GXSetTevAlphaOp(GX_TEVSTAGE3, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
        } else {
            GXSetNumTevStages(3);
        }
        GXBegin(GX_TRIANGLESTRIP, GX_VTXFMT3, uint16_t(2 * n));
        for (int32_t j = 0; j < n; ++j) {
            const Record& r = strip[j];
            const float distance = d0 + gx * (r.x - px) + gz * (r.z - pz);
            float fade = sAlphaFadeTransformSet[0][3] + distance * sAlphaFadeTransformSet[1][3];
            if (!(fade > 0.0f)) fade = 0.0f;
            if (fade > 1.0f) fade = 1.0f;
            const uint8_t alpha = F2U8(fade * 255.0f * alphaScale);
            const float alongRow = o == 0 ? r.x : r.z;
            const float u = (alongRow - origin + sUVoffsetTable[r.ucRowTexture & 15]) * invLength;
            const float s1 = sOrthoTextureTransformSet[0][0] + r.x * sOrthoTextureTransformSet[1][0];
            const float t1 = sOrthoTextureTransformSet[0][1] + r.z * sOrthoTextureTransformSet[1][1];

            GXPosition3f32(r.x, r.y, r.z);
            GXColor4u8(128, 128, 128, alpha);
            GXTexCoord2f32(u, 1.0f);
            GXTexCoord2f32(s1, t1);
            GXTexCoord2f32((cx + hx - r.x) * sx, (cz + hz - r.z) * sz);

            const float* off = sGrassAnimationOffsetTable[counter >> ANIMATION_PERIOD];
            counter = (counter + 1) & ((64u << ANIMATION_PERIOD) - 1);
            const float ux = r.x + off[0], uz = r.z + off[2];
            GXPosition3f32(ux, r.y + params->fGrassHeight, uz);
            GXColor4u8(128, 128, 128, alpha);
            GXTexCoord2f32(u, 0.025f);
            GXTexCoord2f32(s1, t1);
            GXTexCoord2f32((cx + hx - ux) * sx, (cz + hz - uz) * sz);
        }
        GXEnd();
    }
}
