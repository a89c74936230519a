// Particle2: one fast particle system drawn as camera-facing quads, each particle evaluated from its
// birth state and age while it is drawn.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "course/FastParticles.h"
#include "graphics/DisplayStates.h"
#include "graphics/GoShaderObject_Effects.h"
#include "graphics/GoShaderObjectTypes.h"
#include "graphics/RenderCtx.h"
#include "graphics/Texture.h"
#include "platform/base/Diag.h"
#include "platform/base/FloatConv.h"
#include "platform/gx/GX.h"

float gScaleFX = 1.0f;

namespace {

TEffect_FastParticleSystemS* SystemOf(SD_SShaderObject_Dynamic* object) {
    return object ? static_cast<TEffect_FastParticleSystemS*>(object->pTypeData[0]) : nullptr;
}

void Identity(float m[4][4]) {
    std::memset(m, 0, sizeof(float) * 16);
    for (int i = 0; i < 4; ++i) m[i][i] = 1.0f;
}

bool FramesAsFloats(const TEffect_FastParticleSystemVUdataS& e) { return e.nbFramesU > 1.0f || e.nbFramesV > 1.0f; }

// The first and last texture coordinate of the particle's current frame along one axis.
void FrameRange(float frames, float rate, float width, float t, float offset, float& c0, float& c1) {
    if (frames > 1.0f) {
        const float x = rate * (t + offset);
        const float frame = std::trunc((x - std::trunc(x)) * frames);
        c0 = frame * width;
        c1 = c0 + width;
    } else {
        c0 = 0.0f;
        c1 = 1.0f;
    }
}

uint8_t Channel(float v) { return uint8_t(F2I32(v) & 0xFF); }

}  // namespace

// ---- the row's operations -----------------------------------------------------------------------------

void SD_vShaderObject_Particle2_Dynamic_Init(SD_SShaderObject_Dynamic* object, void*) {
    TEffect_FastParticleSystemS* system = SystemOf(object);
    if (!system) return;
    TX_STextureGroup* group;
    TX_STextureGroupTexture* texture;
    if (!FstPart_GetTextureInfo(system, &group, &texture)) return;
    gDisplayStates.eClipMode = GXClipMode(0);
    gDisplayStates.bZUpdate = 0;
    gDisplayStates.uiStateChanges |= DS_CHANGED_CLIPMODE | DS_CHANGED_ZUPDATE;
}

void SD_vShaderObject_Particle2_Dynamic_Render(SD_SShaderObject_Dynamic* object) {
    XFstPart_ReallyRenderOneSystem(SystemOf(object), RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx);
}

// ---- drawing --------------------------------------------------------------------------------------------

bool sSetAllDisplayStateBeforeRender(TEffect_FastParticleSystemS* system, RC_SRenderCtx* context) {
    TX_STextureGroup* group;
    TX_STextureGroupTexture* texture;
    if (!FstPart_GetTextureInfo(system, &group, &texture)) return false;
    const uint32_t typeFlags = system->spPartA->flags;
    DS_SDisplayStates& ds = gDisplayStates;

    ds.eZFunc = GX_LEQUAL;
    ds.bZUpdate = (typeFlags & FSTPART_TYPE_Z_UPDATE) ? 1 : 0;
    const uint32_t b = system->spPartA->uiAlphaTestValue;
    ds.eAlphaFunc = GX_GEQUAL;
    ds.ucAlphaRef = uint8_t(2 * b + 1 > 255 ? 255 : 2 * b + 1);
    ds.bAlphaTest = b != 0 ? 1 : 0;
    if (system->Effect.uiFlags & FSTPART_SYSTEM_NO_DEPTH_TEST) {
        ds.bZUpdate = 0;
        ds.eZFunc = GX_ALWAYS;
    }
    ds.eBlendMode = GX_BM_BLEND;
    if (typeFlags & FSTPART_TYPE_ADDITIVE) {
        ds.eBlendSrc = GX_BL_SRCALPHA;
        ds.eBlendDst = GX_BL_ONE;
    } else if (typeFlags & FSTPART_TYPE_ONE_ONE) {
        ds.eBlendSrc = GX_BL_ONE;
        ds.eBlendDst = GX_BL_ONE;
    } else {
        ds.eBlendSrc = GX_BL_SRCALPHA;
        ds.eBlendDst = GX_BL_INVSRCALPHA;
    }
    ds.uiMaterialFlags = DS_MATERIAL_TEXTURED | DS_MATERIAL_BLEND;
    TX_vSetupTexture(group, texture);

    gScaleFX = 1.0f;
    if (system->Effect.uiFlags & FSTPART_SYSTEM_LOCAL_SPACE) {
        float (*m)[4] = system->Effect.pDraw.get();
        if (m) {
            std::memcpy(context->ModelMtx, m, sizeof context->ModelMtx);
            context->bModelIsIdentity = 0;
            float sq = m[0][0] * m[0][0] + m[0][1] * m[0][1] + m[0][2] * m[0][2];
            if (!(sq <= FLT_MAX)) sq = FLT_MAX;
            const float l = std::sqrt(sq);
            if (l > 0.000001f) gScaleFX = 1.0f / (l * 1.4142135f);
        } else {
            Identity(context->ModelMtx);
            context->bModelIsIdentity = 1;
        }
    } else {
        Identity(context->ModelMtx);
        context->bModelIsIdentity = 1;
    }
    RC_vUpdateRenderCtxTransformationMatrices(context);

    RC_vModelViewForGX(context, ds.PositionMtx);
    std::memcpy(ds.ProjectionMtx, context->ProjMtxT, sizeof ds.ProjectionMtx);
    ds.uiStateChanges |= DS_CHANGED_ZFUNC | DS_CHANGED_ZUPDATE | DS_CHANGED_ALPHATEST | DS_CHANGED_BLEND |
                         DS_CHANGED_TEV | DS_CHANGED_MATRICES;

    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT7, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT7, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    if (FramesAsFloats(*system->spVU))
        GXSetVtxAttrFmt(GX_VTXFMT7, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
    else
        GXSetVtxAttrFmt(GX_VTXFMT7, GX_VA_TEX0, GX_TEX_ST, GX_S8, 0);
    ds.eClipMode = GX_CLIP_ENABLE;
    ds.uiStateChanges |= DS_CHANGED_CLIPMODE;
    DS_vFlushStateChanges();
    return true;
}

void XFstPart_ReallyRenderOneSystem(TEffect_FastParticleSystemS* system, RC_SRenderCtx* context) {
    if (!system || !system->spPartA || !system->spVU || !context) return;
    const int32_t capacity = system->sSlotCount;
    int32_t index = system->usFirstLive;
    int32_t live = system->usLiveCount;
    if (live == 0) return;
    if (capacity <= 0 || capacity > 16 * system->sNumPackets || index >= capacity) {
        Diag_Printf("particles: ring of %d with oldest %d refused; the system is not drawn", int(capacity),
                    int(index));
        return;
    }
    if (live > capacity) live = capacity;
    if (!sSetAllDisplayStateBeforeRender(system, context)) return;

    const TEffect_FastParticleSystemVUdataS& e = *system->spVU;
    const uint32_t typeFlags = system->spPartA->flags;
    const bool floats = FramesAsFloats(e);
    const bool tinted = (typeFlags & FSTPART_TYPE_TINT) != 0;
    float gxMv[4][4];
    RC_vModelViewForGX(context, gxMv);
    const float* right = gxMv[0];
    const float* up = gxMv[1];

    for (int32_t n = 0; n < live; ++n, index = (index + 1 >= capacity) ? 0 : index + 1) {
        // A type-0 packet may reserve a second copy after it; copy 0 is the one drawn.
        const TEffect_FastParticlePacketS* packet = system->aspPackets[index / FSTPART_BLOCK_PARTICLES].get();
        if (!packet) continue;
        const TEffect_FastParticlePacketS& p = *packet;
        const int slot = index % FSTPART_BLOCK_PARTICLES;
        const float t = p.Age[slot];

        float s = p.Size[slot] + e.sizeChangeRate * t;
        if (s > e.MaxSize)
            s = e.MaxSize;
        else if (s <= 0.0f)
            continue;
        s *= gScaleFX;

        const float* m = &p.State[slot].Position[0];
        const float k = 1.0f + e.Drag * t;
        const float d = 1.0f / (k * k * k * k);
        float pos[3];
        for (int i = 0; i < 3; ++i) pos[i] = m[i] + e.Accel[i] * t + e.InvDrag * (m[4 + i] - e.Accel[i]) * (1.0f - d);

        float c[4];
        for (int i = 0; i < 3; ++i) c[i] = e.RGBA0[i] + e.RGBADelta[i] * t;
        c[3] = e.RGBA0_Alpha + p.AlphaRate[slot] * t;
        const float ceiling = e.AlphaIn0 + e.AlphaInRate * t;
        if (c[3] > ceiling) c[3] = ceiling;
        bool mirrored = false;
        if (tinted) {
            const uint16_t tint = p.ColourWord[slot];
            c[0] *= float(tint & 31) / 16.0f;
            c[1] *= float((tint >> 5) & 31) / 16.0f;
            c[2] *= float((tint >> 10) & 31) / 16.0f;
            mirrored = (tint & 0x8000) != 0;
        }
        uint8_t rgba[4];
        for (int i = 0; i < 4; ++i) {
            const float lo = i < 3 ? e.RGBAMin[i] : e.RGBAMin_Alpha;
            const float hi = i < 3 ? e.RGBAMax[i] : e.RGBAMax_Alpha;
            float v = c[i];
            if (v < lo) v = lo;
            if (v > hi) v = hi;
            rgba[i] = Channel(v);
        }

        const float tc = t < e.Wind[2] ? t : e.Wind[2];
        const float angle = m[3] + m[7] * tc * (1.0f - e.RotDrag * tc);
        const int32_t a = F2I32(angle * 256.0f * 0.15915494f);
        const int q = (a >> 8) & 3;
        const float f = float(a & 0xFF) / 256.0f;
        float sn, cs;
        if (q == 1) {
            const float ee = 0.5f - f;
            const float w = 0.70710677f - 0.82842708f * ee * ee;
            sn = ee + w;
            cs = ee - w;
        } else {
            const float ee = f - 0.5f;
            const float w = 0.70710677f - 0.82842708f * ee * ee;
            if (q == 0) {
                sn = w + ee;
                cs = w - ee;
            } else if (q == 2) {
                sn = -w - ee;
                cs = -w + ee;
            } else {
                sn = ee - w;
                cs = ee + w;
            }
        }

        float u0 = 0, u1 = 1, v0 = 0, v1 = 1;
        if (floats) {
            float offset = 0.0f;
            if (typeFlags & FSTPART_TYPE_RANDOM_FRAME) {
                uint32_t bits;
                std::memcpy(&bits, &m[0], 4);
                offset = (1.0f + float(bits & 0x7FFFFF) / 8388608.0f) * e.Wind[1];
            }
            FrameRange(e.nbFramesU, e.animSpeedU, e.RecipFramesU, t, offset, u0, u1);
            FrameRange(e.nbFramesV, e.animSpeedV, e.RecipFramesV, t, offset, v0, v1);
            if (mirrored) {
                u0 = -u0;
                u1 = -u1;
            }
        }

        const float S = s * 0.99999994f;
        float v1v[3], v2v[3];
        for (int i = 0; i < 3; ++i) {
            v1v[i] = right[i] * S * (cs - sn) + up[i] * S * (sn + cs);
            v2v[i] = -right[i] * S * (sn + cs) + up[i] * S * (cs - sn);
        }
        const float corner[4][3] = {{pos[0] + v1v[0], pos[1] + v1v[1], pos[2] + v1v[2]},
                                    {pos[0] + v2v[0], pos[1] + v2v[1], pos[2] + v2v[2]},
                                    {pos[0] - v1v[0], pos[1] - v1v[1], pos[2] - v1v[2]},
                                    {pos[0] - v2v[0], pos[1] - v2v[1], pos[2] - v2v[2]}};
        const float uv[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
        const int8_t mm = mirrored ? -1 : 1;
        const int8_t st[4][2] = {{0, 0}, {mm, 0}, {mm, 1}, {0, 1}};

        GXBegin(GX_QUADS, GX_VTXFMT7, 4);
        for (int i = 0; i < 4; ++i) {
            GXPosition3f32(corner[i][0], corner[i][1], corner[i][2]);
            GXColor4u8(rgba[0], rgba[1], rgba[2], rgba[3]);
            if (floats)
                GXTexCoord2f32(uv[i][0], uv[i][1]);
            else
                GXTexCoord2s8(st[i][0], st[i][1]);
        }
        GXEnd();
    }
}
