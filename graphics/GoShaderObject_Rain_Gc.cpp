// Rain: a display list of falling drops drawn in up to 18 cells around the view, and splashes on the
// ground under it.
#include <cmath>
#include <cstring>

#include "core/HashString.h"
#include "core/Misc.h"
#include "course/Terrain.h"
#include "graphics/ObjectLib.h"
#include "graphics/DisplayStates.h"
#include "graphics/GoShaderObject_Effects.h"
#include "graphics/GoShaderObjectTypes.h"
#include "graphics/RenderCtx.h"
#include "graphics/TextureGroupManager.h"
#include "platform/base/Diag.h"
#include "platform/base/FloatConv.h"
#include "platform/gx/GX.h"

SD_SRainBufferManager SD_sRainBufferManager_s;
SD_SRainBufferManager* SD_spCurrentRainBufferManager_s = &SD_sRainBufferManager_s;

namespace {

constexpr float kCellX = 35.0f, kCellY = 25.0f, kCellZ = 35.0f;
constexpr uint32_t kCellBytes = SD_RAIN_CELLS * sizeof(SD_SRainCell);
constexpr uint32_t kSplashBytes = SD_RAIN_SPLASHES * sizeof(SD_SRainSplash);

SD_SShaderObjectData_Rain_Dynamic* DataOf(SD_SShaderObject_Dynamic* object) {
    return object ? static_cast<SD_SShaderObjectData_Rain_Dynamic*>(object->pTypeData[0]) : nullptr;
}

// A uniform number in [0, 1) from the 23 low bits of a draw of stream 1.
float Rand01() {
    const uint32_t bits = 0x3F800000u | (Misc_RandFunc(RANDOM_CORE) & 0x7FFFFFu);
    float f;
    std::memcpy(&f, &bits, 4);
    return f - 1.0f;
}

float Phase(float c) {
    const float f = -c;
    const float r = f - std::trunc(f / kCellX) * kCellX;
    return f >= 0.0f ? r - 17.5f : r + 17.5f;
}

void ToView(const RC_SRenderCtx* ctx, const float* p, float* out) {
    const float (*m)[4] = ctx->ModelViewMtx;
    for (int j = 0; j < 3; ++j) out[j] = p[0] * m[0][j] + p[1] * m[1][j] + p[2] * m[2][j] + m[3][j];
}

void SetFormat4(bool texture) {
    GXSetVtxAttrFmt(GX_VTXFMT4, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT4, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    if (texture) GXSetVtxAttrFmt(GX_VTXFMT4, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
}

}  // namespace

// ---- type hooks -----------------------------------------------------------------------------------------

void SD_vShaderObject_Rain_Type_Init() {
    SD_SRainBufferManager& m = *SD_spCurrentRainBufferManager_s;
    m.iViewportParity = 0;
    m.iFrameParity = 0;
    m.fCellRadius = std::sqrt(3075.0f);
    m.spSplashGroup = nullptr;
    m.spSplashTexture = nullptr;
}

void SD_vShaderObject_Rain_Type_BeginViewport() {
    SD_SRainBufferManager& m = *SD_spCurrentRainBufferManager_s;
    m.iViewportParity = (m.iViewportParity + 1) % 2;
}

void SD_vShaderObject_Rain_Type_EndFrame() {
    SD_SRainBufferManager& m = *SD_spCurrentRainBufferManager_s;
    m.iViewportParity = 0;
    m.iFrameParity = 1 - m.iFrameParity;
}

// ---- objects ------------------------------------------------------------------------------------------

void SD_vShaderObject_Rain_CreateRain(SD_SShaderObjectData_Rain_Dynamic* data, int32_t drops) {
    const uint32_t scratchSize = ((uint32_t(drops) * 32 + 31) & ~31u) + 1024;
    void* scratch = SD_Alloc(scratchSize);
    if (!scratch) {
        Diag_Printf("rain: no memory for the drops");
        return;
    }
    GXBeginDisplayList(scratch, scratchSize);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_INDEX8);
    GXBegin(GX_LINES, GX_VTXFMT4, uint16_t(2 * drops));
    for (int32_t d = 0; d < drops; ++d) {
        const float x = kCellX * Rand01() - 17.5f;
        const float y = kCellY * Rand01() - 12.5f;
        const float z = kCellZ * Rand01() - 17.5f;
        GXPosition3f32(x, y, z);
        GXColor1x8(0);
        GXPosition3f32(x, y - 0.2f - 0.1f * Rand01(), z);
        GXColor1x8(1);
    }
    GXEnd();
    const uint32_t size = GXEndDisplayList();
    void* list = size ? SD_Alloc(size) : nullptr;
    if (list) std::memcpy(list, scratch, size);
    data->uiDropListSize = list ? size : 0;
    data->pDropList = list;
    SD_Free(scratch);
}

void SD_vShaderObject_Rain_Dynamic_Init(SD_SShaderObject_Dynamic* object, void*) {
    if (!object) return;
    auto* d = static_cast<SD_SShaderObjectData_Rain_Dynamic*>(SD_Alloc(sizeof(SD_SShaderObjectData_Rain_Dynamic)));
    object->pTypeData[0] = d;
    if (!d) return;
    std::memset(static_cast<void*>(d), 0, sizeof *d);
    SD_vShaderObject_Rain_CreateRain(d, SD_RAIN_DROPS);
    for (auto& c : d->spCells) {
        c = static_cast<SD_SRainCell*>(SD_Alloc(kCellBytes));
        if (c) std::memset(static_cast<void*>(c), 0, kCellBytes);
    }
    for (auto& s : d->spSplashes) {
        s = static_cast<SD_SRainSplash*>(SD_Alloc(kSplashBytes));
        if (s) std::memset(static_cast<void*>(s), 0, kSplashBytes);
    }
    HashString name;
    name.Set("splash");
    SD_SRainBufferManager& m = *SD_spCurrentRainBufferManager_s;
    TG_iFindTextureGroupAndTexture(name, &m.spSplashGroup, &m.spSplashTexture, 0, 0);
}

void SD_vShaderObject_Rain_Dynamic_Close(SD_SShaderObject_Dynamic* object) {
    SD_SShaderObjectData_Rain_Dynamic* d = DataOf(object);
    if (!d) return;
    SD_Free(d->pDropList);
    for (auto* c : d->spCells) SD_Free(c);
    for (auto* s : d->spSplashes) SD_Free(s);
    SD_Free(d);
    object->pTypeData[0] = nullptr;
}

void SD_vShaderObject_Rain_Dynamic_Refresh(SD_SShaderObject_Dynamic* object, void* refresh, uint8_t) {
    SD_SShaderObjectData_Rain_Dynamic* d = DataOf(object);
    RC_SRenderCtx* ctx = RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx;
    if (!d || !refresh || !ctx || !ctx->spCamera) return;
    const SD_SRainBufferManager& m = *SD_spCurrentRainBufferManager_s;
    float dt;
    std::memcpy(&dt, refresh, 4);
    const float* cam = ctx->spCamera->CameraMtx[3];
    const float phaseX = Phase(cam[0]), phaseZ = Phase(cam[2]);

    SD_SRainCell* cells = d->spCells[(m.iViewportParity & 1) * 2 + (m.iFrameParity & 1)];
    if (cells) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 2; ++j)
                for (int k = 0; k < 3; ++k) {
                    SD_SRainCell& c = cells[i * 6 + j * 3 + k];
                    c.fScroll += 40.0f * dt;
                    if (c.fScroll >= kCellY) c.fScroll -= kCellY;
                    c.Centre[0] = phaseX + kCellX * float(i - 1);
                    c.Centre[1] = kCellY * float(j) - c.fScroll;
                    c.Centre[2] = phaseZ + kCellZ * float(k - 1);
                    float v[3];
                    ToView(ctx, c.Centre, v);
                    OL_SSphere sphere = {v[0], v[1], v[2], m.fCellRadius};
                    if (OL_eTestBoundingSphere(&sphere, ctx, OL_BV_NORMAL) == OL_BV_OUTSIDE) {
                        c.TopColour[3] = 0;
                        c.BottomColour[3] = 0;
                        continue;
                    }
                    const uint8_t top[4] = {175, 175, 215, 5};
                    std::memcpy(c.TopColour, top, 4);
                    uint8_t a = 55;
                    if (!(i == 1 && k == 1)) {
                        float fade = (v[2] - 28.0f) * 2.0f;
                        if (fade < 0.0f) fade = 0.0f;
                        if (fade > 59.0f) fade = 59.0f;
                        a = uint8_t(F2I32(64.0f - fade));
                    }
                    const uint8_t bottom[4] = {95, 99, 125, a};
                    std::memcpy(c.BottomColour, bottom, 4);
                }
    }

    SD_SRainSplash* splashes = d->spSplashes[m.iViewportParity & 1];
    if (!splashes) return;
    TGD_TerrainInfo* terrain = Ter_gTerrainGameDataMgr.spTerrain;
    for (int s = 0; s < SD_RAIN_SPLASHES; ++s) {
        SD_SRainSplash& sp = splashes[s];
        float& life = sp.fLife;
        if (life >= 0.05f && life < 0.7f) {
            life += 5.0f * dt;
            continue;
        }
        life = life <= 0.0f ? 0.05f + 0.585f * Rand01() : 0.05f;
        const float size = 0.05f + 0.05f * Rand01();
        float p[4];
        p[0] = cam[0] + 20.0f * Rand01() - 10.0f;
        p[1] = cam[1];
        p[2] = cam[2] + 20.0f * Rand01() - 10.0f;
        p[3] = 1.0f;
        const float ground = Ter_GetHighestGroundHeight(terrain, p);
        // Without ground under it the splash lies on the plane y = 0, facing up.
        p[1] = (ground == Ter_kNoGround ? 0.0f : ground) + 0.1f;
        float n[4] = {0.0f, 1.0f, 0.0f, 0.0f};
        Ter_GetSupportingGroundNormal(terrain, p, n);
        auto onPlane = [&](float x, float z) {
            return n[1] == 0.0f ? 0.0f : (n[1] * p[1] - n[0] * (x - p[0]) - n[2] * (z - p[2])) / n[1];
        };
        const float b[3] = {p[0] + size, onPlane(p[0] + size, p[2]), p[2]};
        const float c[3] = {p[0], onPlane(p[0], p[2] + size), p[2] + size};
        std::memcpy(sp.Corner[0], p, 3 * sizeof(float));
        std::memcpy(sp.Corner[1], b, sizeof b);
        std::memcpy(sp.Corner[2], c, sizeof c);
    }
}

void SD_vShaderObject_Rain_Dynamic_Render(SD_SShaderObject_Dynamic* object) {
    SD_SShaderObjectData_Rain_Dynamic* d = DataOf(object);
    RC_SRenderCtx* ctx = RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx;
    if (!d || !ctx) return;
    const SD_SRainBufferManager& m = *SD_spCurrentRainBufferManager_s;
    DS_SDisplayStates& ds = gDisplayStates;
    ds.eBlendMode = GX_BM_BLEND;
    ds.eBlendSrc = GX_BL_SRCALPHA;
    ds.eBlendDst = GX_BL_INVSRCALPHA;
    ds.bAlphaTest = 0;
    ds.eAlphaFunc = GX_ALWAYS;
    ds.ucAlphaRef = 1;
    ds.eZFunc = GX_LEQUAL;
    ds.uiMaterialFlags = DS_MATERIAL_BLEND;
    ds.spTextureGroup = nullptr;
    ds.spTexture = nullptr;
    ds.uiStateChanges |= DS_CHANGED_ZFUNC | DS_CHANGED_ALPHATEST | DS_CHANGED_BLEND | DS_CHANGED_TEV;
    ds.uiTextureStateChanges |= DS_CHANGED_TEXTURE;
    DS_vFlushStateChanges();

    float gxMv[4][4];
    RC_vModelViewForGX(ctx, gxMv);
    SD_SRainCell* cells = d->spCells[(m.iViewportParity & 1) * 2 + (m.iFrameParity & 1)];
    if (cells && d->pDropList) {
        SetFormat4(false);
        for (int n = 0; n < SD_RAIN_CELLS; ++n) {
            SD_SRainCell& c = cells[n];
            if (c.TopColour[3] == 0 && c.BottomColour[3] == 0) continue;
            GXSetArray(GX_VA_CLR0, c.TopColour, 4);
            float p[3];
            ToView(ctx, c.Centre, p);
            float mtx[3][4];
            std::memcpy(mtx, gxMv, sizeof mtx);
            mtx[0][3] = -p[0];
            mtx[1][3] = p[1];
            mtx[2][3] = -p[2];
            GXLoadPosMtxImm(mtx, GX_PNMTX0);
            GXCallDisplayList(d->pDropList, d->uiDropListSize);
        }
    }

    SD_SRainSplash* splashes = d->spSplashes[m.iViewportParity & 1];
    if (!splashes) return;
    const bool textured = m.spSplashTexture != nullptr;
    ds.uiMaterialFlags = textured ? (DS_MATERIAL_TEXTURED | DS_MATERIAL_BLEND) : DS_MATERIAL_BLEND;
    ds.spTextureGroup = textured ? m.spSplashGroup : nullptr;
    ds.spTexture = m.spSplashTexture;
    ds.uiStateChanges |= DS_CHANGED_TEV;
    ds.uiTextureStateChanges |= DS_CHANGED_TEXTURE;
    DS_vFlushStateChanges();
    float mtx[3][4];
    std::memcpy(mtx, gxMv, sizeof mtx);
    GXLoadPosMtxImm(mtx, GX_PNMTX0);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    SetFormat4(true);
    static const float kUV[3][2] = {{0, 0}, {0, 1}, {1, 0}};
    GXBegin(GX_TRIANGLES, GX_VTXFMT4, 3 * SD_RAIN_SPLASHES);
    for (int s = 0; s < SD_RAIN_SPLASHES; ++s) {
        const SD_SRainSplash& sp = splashes[s];
        const uint8_t a = F2U8(128.0f * sp.fLife);
        for (int v = 0; v < 3; ++v) {
            GXPosition3f32(sp.Corner[v][0], sp.Corner[v][1], sp.Corner[v][2]);
            GXColor4u8(128, 128, 128, a);
            GXTexCoord2f32(kUV[v][0], kUV[v][1]);
        }
    }
    GXEnd();
}
