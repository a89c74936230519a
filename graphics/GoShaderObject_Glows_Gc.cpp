// Glows: soft rings and stars, built once as display lists and drawn with two scale matrices and two
// colours per glow of the glow system's list.
#include <cmath>
#include <cstring>

#include "course/FastParticles.h"
#include "game/StrapScreen.h"
#include "graphics/DisplayStates.h"
#include "graphics/GoShaderObject_Effects.h"
#include "graphics/GoShaderObjectTypes.h"
#include "platform/base/Diag.h"
#include "platform/gx/GX.h"

SGlowStripList gGlowStripList;

namespace {

constexpr float kPi = 3.14159265f;

uint32_t RoundUp32(uint32_t n) { return (n + 31u) & ~31u; }

void BeginShape(void*& scratch, uint32_t size) {
    scratch = SD_Alloc(size);
    if (!scratch) return;
    GXBeginDisplayList(scratch, size);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_PNMTXIDX, GX_DIRECT);
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
}

// Every point is sent twice: once on the second scale and colour, once on the first.
void Pair(float x, float y) {
    GXMatrixIndex1u8(GX_PNMTX1);
    GXPosition3f32(x, y, 0.0f);
    GXColor4u8(255, 255, 255, 255);
    GXMatrixIndex1u8(GX_PNMTX0);
    GXPosition3f32(x, y, 0.0f);
    GXColor4u8(0, 0, 0, 0);
}

void EndShape(int shape, void* scratch) {
    if (!scratch) {
        Diag_Printf("glows: no memory for shape %d", shape);
        return;
    }
    const uint32_t size = GXEndDisplayList();
    void* list = size ? SD_Alloc(size) : nullptr;
    if (list) {
        std::memcpy(list, scratch, size);
        gGlowStripList.asShapes[shape].uiSize = size;
        gGlowStripList.asShapes[shape].pDisplayList = list;
        ++gGlowStripList.iCount;
    } else {
        Diag_Printf("glows: shape %d was not built", shape);
    }
    SD_Free(scratch);
}

void SetFormat() {
    GXSetVtxAttrFmt(GX_VTXFMT4, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT4, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
}

GXColor Colour(uint32_t c) {
    return GXColor{uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), uint8_t(c >> 24)};
}

}  // namespace

void _CreateRing(int shape, int segments) {
    void* scratch = nullptr;
    BeginShape(scratch, RoundUp32(uint32_t(segments + 1) * 64) + 1024);
    if (scratch) {
        SetFormat();
        GXBegin(GX_TRIANGLESTRIP, GX_VTXFMT4, uint16_t(2 * (segments + 1)));
        for (int k = 0; k <= segments; ++k) {
            if (k == segments) {
                Pair(1.0f, 0.0f);
            } else {
                const float a = 2.0f * kPi * float(k) / float(segments);
                Pair(std::cos(a), std::sin(a));
            }
        }
        GXEnd();
    }
    EndShape(shape, scratch);
}

void _CreateStarSmooth(int shape, int arms) {
    void* scratch = nullptr;
    BeginShape(scratch, RoundUp32(uint32_t(arms) * 448) + 1024);
    if (scratch) {
        SetFormat();
        for (int i = 0; i < arms; ++i) {
            GXBegin(GX_TRIANGLESTRIP, GX_VTXFMT4, 10);
            for (int j = 0; j <= 4; ++j) {
                const float a = kPi / 2.0f + kPi * float(i) / float(arms) + (kPi / 2.0f) * float(j);
                const float r = (j % 2 == 0) ? 1.0f : 0.03125f;
                Pair(r * std::cos(a), r * std::sin(a));
            }
            GXEnd();
        }
    }
    EndShape(shape, scratch);
}

void _MakeShapes() {
    static const int kRings[][2] = {{8, 3}, {9, 4}, {10, 5}, {11, 6}, {12, 8},
                                    {0, 10}, {1, 16}, {2, 24}, {3, 32}};
    for (const auto& r : kRings) _CreateRing(r[0], r[1]);
    for (int arms = 1; arms <= 4; ++arms) _CreateStarSmooth(3 + arms, arms);
}

void SD_vShaderObject_Glows_Type_Init() {
    std::memset(&gGlowStripList, 0, sizeof gGlowStripList);
    lockStrapScreenMutex("SD_vShaderObject_Glows_Type_Init");
    _MakeShapes();
    unlockStrapScreenMutex();
}

void SD_vShaderObject_Glows_Type_Close() {
    for (int i = GLOW_NUM_SHAPES - 1; i >= 0; --i) {
        SGlowStrip& s = gGlowStripList.asShapes[i];
        if (s.pDisplayList) SD_Free(s.pDisplayList);
        s.pDisplayList = nullptr;
        s.uiSize = 0;
    }
    gGlowStripList.iCount = 0;
}

void SD_vShaderObject_Glows_Dynamic_Refresh(SD_SShaderObject_Dynamic* object, void* refresh, uint8_t) {
    if (!object || !refresh) return;
    std::memcpy(object->pTypeData, refresh, 3 * sizeof(void*));
}

void SD_vShaderObject_Glows_Dynamic_Render(SD_SShaderObject_Dynamic* object) {
    if (!object) return;
    SD_SRefreshData_Glows r;
    std::memcpy(&r, object->pTypeData, sizeof r);
    _RenderGlows(r.spList, r.pMatrix, r.uiSelector == 0 ? 1 : 0);
}

void _RenderGlows(TGlowRenderList* list, float (*matrix)[4], int pass) {
    if (!list || !matrix) return;
    GXSetClipMode(GX_CLIP_ENABLE);
    GXSetNumChans(1);
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE);
    GXSetNumTexGens(0);
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_C0, GX_CC_C1, GX_CC_RASC, GX_CC_ZERO);
    GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_A0, GX_CA_A1, GX_CA_RASA, GX_CA_ZERO);
    GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_2, GX_TRUE, GX_TEVPREV);
    SetFormat();
    int32_t count = list->iCount;
    if (count < 0 || count > GLOW_MAX_DEFS) {
        Diag_Printf("glows: a count of %d is beyond the list; at most %d are drawn", int(count), GLOW_MAX_DEFS);
        count = count < 0 ? 0 : GLOW_MAX_DEFS;
    }
    for (int32_t i = 0; i < count; ++i) {
        const TGlowDefS& g = list->asGlows[i];
        if (g.bNoDepth != pass) continue;
        float p[3];
        for (int j = 0; j < 3; ++j)
            p[j] = g.Position[0] * matrix[0][j] + g.Position[1] * matrix[1][j] + g.Position[2] * matrix[2][j] + matrix[3][j];
        if (p[2] > 0.0f) _RenderBasicGlow(&g, p);
    }
}

void _RenderBasicGlow(const TGlowDefS* definition, const float* p) {
    const uint8_t shape = definition->ucShape;
    if (shape & 0x80) return;
    // Shapes 13 to 127 name no entry of the strip list.
    if (shape >= GLOW_NUM_SHAPES) {
        Diag_Printf("glows: shape %d refused; the glow is skipped", int(shape));
        return;
    }
    const SGlowStrip& strip = gGlowStripList.asShapes[shape];
    if (!strip.pDisplayList) return;
    float c = 1.0f, s = 0.0f;
    if (definition->fRotation != 0.0f) {
        c = std::cos(definition->fRotation);
        s = std::sin(definition->fRotation);
    }
    const float scales[2] = {definition->fScale0, definition->fScale1};
    for (int m = 0; m < 2; ++m) {
        const float S = scales[m];
        const float mtx[3][4] = {{-S * c, S * s, 0.0f, -p[0]}, {S * s, S * c, 0.0f, p[1]}, {0.0f, 0.0f, -1.0f, -p[2]}};
        GXLoadPosMtxImm(mtx, m == 0 ? GX_PNMTX0 : GX_PNMTX1);
    }
    GXSetTevColor(GX_TEVREG0, Colour(definition->uiColour0));
    GXSetTevColor(GX_TEVREG1, Colour(definition->uiColour1));
    if (definition->bNoDepth)
        GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
    else
        GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    GXCallDisplayList(strip.pDisplayList, strip.uiSize);
}
