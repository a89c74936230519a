// Vertex descriptors, attribute formats, arrays, primitives and the immediate vertex calls; culling,
// line and point sizes, and texture-coordinate generation.
#include "platform/base/Diag.h"
#include "platform/base/Ptr32.h"
#include "platform/gx/GX.h"
#include "platform/gx/GXApi.h"

using namespace gxapi;
using gxreg::SetBits;

namespace {

// CP array slot of an attribute, or -1.
int ArraySlot(uint32_t attr) {
    if (attr >= GX_VA_POS && attr <= GX_VA_TEX7) return int(attr - GX_VA_POS);
    if (attr >= GX_POS_MTX_ARRAY && attr <= GX_LIGHT_ARRAY) return int(attr - GX_POS_MTX_ARRAY + 12);
    if (attr == GX_VA_NBT) return 1;
    return -1;
}

void SetDesc(uint32_t attr, uint32_t type) {
    Shadow& s = S();
    if (attr <= GX_VA_TEX7MTXIDX) {
        s.vcdLo = SetBits(s.vcdLo, attr, 1, type != GX_NONE);
    } else if (attr >= GX_VA_POS && attr <= GX_VA_CLR1) {
        s.vcdLo = SetBits(s.vcdLo, 9 + 2 * (attr - GX_VA_POS), 2, type);
    } else if (attr == GX_VA_NBT) {
        s.vcdLo = SetBits(s.vcdLo, 11, 2, type);
    } else if (attr >= GX_VA_TEX0 && attr <= GX_VA_TEX7) {
        s.vcdHi = SetBits(s.vcdHi, 2 * (attr - GX_VA_TEX0), 2, type);
    }
}

void SetFmt(uint32_t fmt, uint32_t attr, uint32_t cnt, uint32_t type, uint32_t frac) {
    Shadow& s = S();
    uint32_t& a = s.vatA[fmt];
    uint32_t& b = s.vatB[fmt];
    uint32_t& c = s.vatC[fmt];
    switch (attr) {
        case GX_VA_POS:
            a = SetBits(a, 0, 1, cnt), a = SetBits(a, 1, 3, type), a = SetBits(a, 4, 5, frac);
            break;
        case GX_VA_NRM:
        case GX_VA_NBT:
            // NBT3 is NBT with three separate indices.
            a = SetBits(a, 9, 1, attr == GX_VA_NBT || cnt != GX_NRM_XYZ);
            a = SetBits(a, 10, 3, type);
            a = SetBits(a, 31, 1, cnt == GX_NRM_NBT3);
            break;
        case GX_VA_CLR0:
            a = SetBits(a, 13, 1, cnt), a = SetBits(a, 14, 3, type);
            break;
        case GX_VA_CLR1:
            a = SetBits(a, 17, 1, cnt), a = SetBits(a, 18, 3, type);
            break;
        case GX_VA_TEX0:
            a = SetBits(a, 21, 1, cnt), a = SetBits(a, 22, 3, type), a = SetBits(a, 25, 5, frac);
            break;
        case GX_VA_TEX1:
            b = SetBits(b, 0, 1, cnt), b = SetBits(b, 1, 3, type), b = SetBits(b, 4, 5, frac);
            break;
        case GX_VA_TEX2:
            b = SetBits(b, 9, 1, cnt), b = SetBits(b, 10, 3, type), b = SetBits(b, 13, 5, frac);
            break;
        case GX_VA_TEX3:
            b = SetBits(b, 18, 1, cnt), b = SetBits(b, 19, 3, type), b = SetBits(b, 22, 5, frac);
            break;
        case GX_VA_TEX4:
            b = SetBits(b, 27, 1, cnt), b = SetBits(b, 28, 3, type), c = SetBits(c, 0, 5, frac);
            break;
        case GX_VA_TEX5:
            c = SetBits(c, 5, 1, cnt), c = SetBits(c, 6, 3, type), c = SetBits(c, 9, 5, frac);
            break;
        case GX_VA_TEX6:
            c = SetBits(c, 14, 1, cnt), c = SetBits(c, 15, 3, type), c = SetBits(c, 18, 5, frac);
            break;
        case GX_VA_TEX7:
            c = SetBits(c, 23, 1, cnt), c = SetBits(c, 24, 3, type), c = SetBits(c, 27, 5, frac);
            break;
        default:
            break;
    }
}

// Which attribute-format registers an attribute lives in: bit 0 A, bit 1 B, bit 2 C.
uint32_t FmtRegs(uint32_t attr) {
    if (attr <= GX_VA_TEX0 || attr == GX_VA_NBT) return 1;
    if (attr <= GX_VA_TEX3) return 2;
    if (attr == GX_VA_TEX4) return 6;
    return 4;
}

void WriteFmt(uint32_t fmt, uint32_t regs) {
    Shadow& s = S();
    if (regs & 1) LoadCP(uint8_t(gxreg::kCPVatA + fmt), s.vatA[fmt]);
    if (regs & 2) LoadCP(uint8_t(gxreg::kCPVatB + fmt), s.vatB[fmt]);
    if (regs & 4) LoadCP(uint8_t(gxreg::kCPVatC + fmt), s.vatC[fmt]);
}

// Which descriptor registers an attribute lives in: bit 0 low, bit 1 high.
uint32_t DescRegs(uint32_t attr) { return attr >= GX_VA_TEX0 && attr <= GX_VA_TEX7 ? 2 : 1; }

void WriteDesc(uint32_t regs) {
    if (regs & 1) LoadCP(gxreg::kCPVcdLo, S().vcdLo);
    if (regs & 2) LoadCP(gxreg::kCPVcdHi, S().vcdHi);
}

}  // namespace

void GXSetVtxDesc(GXAttr attr, GXAttrType type) {
    GX_REC("GXSetVtxDesc", "%u, %u", attr, type);
    SetDesc(attr, type);
    WriteDesc(DescRegs(attr));
}

void GXSetVtxDescv(const GXVtxDescList* list) {
    GX_REC("GXSetVtxDescv", "0x%x", list ? AddrOf(list) : 0u);
    uint32_t regs = 0;
    for (; list && list->attr != GX_VA_NULL; ++list) SetDesc(list->attr, list->type), regs |= DescRegs(list->attr);
    WriteDesc(regs);
}

void GXClearVtxDesc(void) {
    GX_REC("GXClearVtxDesc", "%s", "");
    S().vcdLo = 0;
    S().vcdHi = 0;
    LoadCP(gxreg::kCPVcdLo, 0);
    LoadCP(gxreg::kCPVcdHi, 0);
}

void GXSetVtxAttrFmt(GXVtxFmt fmt, GXAttr attr, GXCompCnt cnt, GXCompType type, uint8_t frac) {
    GX_REC("GXSetVtxAttrFmt", "%u, %u, %u, %u, %u", fmt, attr, cnt, type, frac);
    if (fmt >= GX_MAX_VTXFMT) return;
    SetFmt(fmt, attr, cnt, type, frac);
    WriteFmt(fmt, FmtRegs(attr));
}

void GXSetVtxAttrFmtv(GXVtxFmt fmt, const GXVtxAttrFmtList* list) {
    GX_REC("GXSetVtxAttrFmtv", "%u, 0x%x", fmt, list ? AddrOf(list) : 0u);
    if (fmt >= GX_MAX_VTXFMT) return;
    uint32_t regs = 0;
    for (; list && list->attr != GX_VA_NULL; ++list)
        SetFmt(fmt, list->attr, list->cnt, list->type, list->frac), regs |= FmtRegs(list->attr);
    WriteFmt(fmt, regs);
}

void GXSetArray(GXAttr attr, const void* base, uint8_t stride) {
    GX_REC("GXSetArray", "%u, 0x%x, %u", attr, base ? AddrOf(base) : 0u, stride);
    int slot = ArraySlot(attr);
    if (slot < 0) return;
    LoadCP(uint8_t(gxreg::kCPArrayBase + slot), base ? AddrOf(base) : 0u);
    LoadCP(uint8_t(gxreg::kCPArrayStride + slot), stride);
}

void GXBegin(GXPrimitive type, GXVtxFmt fmt, uint16_t nverts) {
    GX_REC("GXBegin", "%u, %u, %u", type, fmt, nverts);
    Put8(uint8_t((type & 0xF8) | (fmt & 7)));
    Put16(nverts);
}

void GXEnd(void) {
    GX_REC("GXEnd", "%s", "");
    FifoKick();
}

void GXSetLineWidth(uint8_t width, GXTexOffset texOffsets) {
    GX_REC("GXSetLineWidth", "%u, %u", width, texOffsets);
    Shadow& s = S();
    s.linePtWidth = SetBits(s.linePtWidth, 0, 8, width);
    s.linePtWidth = SetBits(s.linePtWidth, 16, 3, texOffsets);
    LoadBP(gxreg::kBPLinePtWidth, s.linePtWidth);
}

void GXSetPointSize(uint8_t size, GXTexOffset texOffsets) {
    GX_REC("GXSetPointSize", "%u, %u", size, texOffsets);
    Shadow& s = S();
    s.linePtWidth = SetBits(s.linePtWidth, 8, 8, size);
    s.linePtWidth = SetBits(s.linePtWidth, 19, 3, texOffsets);
    LoadBP(gxreg::kBPLinePtWidth, s.linePtWidth);
}

void GXSetCullMode(GXCullMode mode) {
    GX_REC("GXSetCullMode", "%u", mode);
    Shadow& s = S();
    s.cullMode = mode & 3;
    s.genMode = SetBits(s.genMode, 14, 2, mode);
    LoadBP(gxreg::kBPGenMode, s.genMode);
}

void GXGetCullMode(GXCullMode* mode) {
    if (mode) *mode = GXCullMode(S().cullMode);
}

void GXSetNumTexGens(uint8_t n) {
    GX_REC("GXSetNumTexGens", "%u", n);
    Shadow& s = S();
    if (n > 8) n = 8;
    s.genMode = SetBits(s.genMode, 0, 4, n);
    LoadBP(gxreg::kBPGenMode, s.genMode);
    LoadXF(gxreg::kXFNumTexGens, n);
}

void GXSetTexCoordGen2(GXTexCoordID dst, GXTexGenType func, GXTexGenSrc src, uint32_t mtx, GXBool normalize,
                       uint32_t postMtx) {
    GX_REC("GXSetTexCoordGen2", "%u, %u, %u, %u, %u, %u", dst, func, src, mtx, normalize, postMtx);
    if (dst >= GX_MAX_TEXCOORD) return;
    Shadow& s = S();
    // Source row: 0 position, 1 normal, 2 colours, 3 binormal (tangent), 4 binormal, 5.. coordinates.
    uint32_t row = 5, inputForm = 0;
    switch (src) {
        case GX_TG_POS: row = 0, inputForm = 1; break;
        case GX_TG_NRM: row = 1, inputForm = 1; break;
        case GX_TG_BINRM: row = 4, inputForm = 1; break;
        case GX_TG_TANGENT: row = 3, inputForm = 1; break;
        case GX_TG_COLOR0: case GX_TG_COLOR1: row = 2; break;
        default:
            if (src >= GX_TG_TEX0 && src <= GX_TG_TEX7) row = 5 + (src - GX_TG_TEX0);
            else if (src >= GX_TG_TEXCOORD0 && src <= GX_TG_TEXCOORD6) row = 5 + (src - GX_TG_TEXCOORD0);
            break;
    }
    uint32_t type = 0, proj = 0;
    if (func == GX_TG_MTX3x4) proj = 1;
    else if (func == GX_TG_MTX2x4) proj = 0;
    else if (func == GX_TG_SRTG) type = src == GX_TG_COLOR1 ? 3 : 2;
    else type = 1;
    uint32_t info = (proj << 1) | (inputForm << 2) | (type << 4) | (row << 7);
    if (type == 1) info |= ((src >= GX_TG_TEXCOORD0 ? src - GX_TG_TEXCOORD0 : 0) << 12) | ((func - GX_TG_BUMP0) << 15);
    s.texGen[dst] = info;
    LoadXF(uint16_t(gxreg::kXFTexGen + dst), info);
    uint32_t post = ((postMtx - GX_PTTEXMTX0) & 63) | (normalize ? 0x100u : 0u);
    s.postTexGen[dst] = post;
    LoadXF(uint16_t(gxreg::kXFPostTexGen + dst), post);
    // The matrix index of the coordinate (the vertex loader's default when no index comes per vertex).
    uint32_t id = mtx & 63;
    if (dst < 4) {
        s.matIndexA = SetBits(s.matIndexA, 6 + 6 * dst, 6, id);
        LoadCP(gxreg::kCPMatIndexA, s.matIndexA);
    } else {
        s.matIndexB = SetBits(s.matIndexB, 6 * (dst - 4), 6, id);
        LoadCP(gxreg::kCPMatIndexB, s.matIndexB);
    }
}

void GXSetTexCoordGen(GXTexCoordID dst, GXTexGenType func, GXTexGenSrc src, uint32_t mtx) {
    GXSetTexCoordGen2(dst, func, src, mtx, GX_FALSE, GX_PTIDENTITY);
}

// --- vertex data ------------------------------------------------------------------------------------------
//
// The commonest writers store their components straight into the staging buffer when it has room (one
// test of the room left instead of one a component).

namespace {
template <typename... F>
void PutF32s(F... v) {
    constexpr uint32_t n = 4 * sizeof...(F);
    uint8_t* p = gPutPtr;  // a local copy: the stores below cannot change it
    if (size_t(gPutEnd - p) < n) {
        (PutF32(v), ...);
        return;
    }
    ((StoreBig<float>(p, v), p += 4), ...);
    gPutPtr = p;
}
}  // namespace

void GXMatrixIndex1u8(uint8_t index) { Put8(index); }
void GXPosition3f32(float x, float y, float z) { PutF32s(x, y, z); }
void GXPosition3u16(uint16_t x, uint16_t y, uint16_t z) { Put16(x), Put16(y), Put16(z); }
void GXPosition3s16(int16_t x, int16_t y, int16_t z) { Put16(uint16_t(x)), Put16(uint16_t(y)), Put16(uint16_t(z)); }
void GXPosition3u8(uint8_t x, uint8_t y, uint8_t z) { Put8(x), Put8(y), Put8(z); }
void GXPosition3s8(int8_t x, int8_t y, int8_t z) { Put8(uint8_t(x)), Put8(uint8_t(y)), Put8(uint8_t(z)); }
void GXPosition2f32(float x, float y) { PutF32(x), PutF32(y); }
void GXPosition2u16(uint16_t x, uint16_t y) { Put16(x), Put16(y); }
void GXPosition2s16(int16_t x, int16_t y) { Put16(uint16_t(x)), Put16(uint16_t(y)); }
void GXPosition2u8(uint8_t x, uint8_t y) { Put8(x), Put8(y); }
void GXPosition2s8(int8_t x, int8_t y) { Put8(uint8_t(x)), Put8(uint8_t(y)); }
void GXPosition1x16(uint16_t index) { Put16(index); }
void GXPosition1x8(uint8_t index) { Put8(index); }
void GXNormal3f32(float x, float y, float z) { PutF32s(x, y, z); }
void GXNormal3s16(int16_t x, int16_t y, int16_t z) { Put16(uint16_t(x)), Put16(uint16_t(y)), Put16(uint16_t(z)); }
void GXNormal3s8(int8_t x, int8_t y, int8_t z) { Put8(uint8_t(x)), Put8(uint8_t(y)), Put8(uint8_t(z)); }
void GXNormal1x16(uint16_t index) { Put16(index); }
void GXNormal1x8(uint8_t index) { Put8(index); }
void GXColor4u8(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    Put32(uint32_t(r) << 24 | uint32_t(g) << 16 | uint32_t(b) << 8 | a);
}
void GXColor3u8(uint8_t r, uint8_t g, uint8_t b) { Put8(r), Put8(g), Put8(b); }
void GXColor1u32(uint32_t rgba) { Put32(rgba); }
void GXColor1u16(uint16_t packed) { Put16(packed); }
void GXColor1x16(uint16_t index) { Put16(index); }
void GXColor1x8(uint8_t index) { Put8(index); }
void GXTexCoord2f32(float s, float t) { PutF32s(s, t); }
void GXTexCoord2u16(uint16_t s, uint16_t t) { Put16(s), Put16(t); }
void GXTexCoord2s16(int16_t s, int16_t t) { Put16(uint16_t(s)), Put16(uint16_t(t)); }
void GXTexCoord2u8(uint8_t s, uint8_t t) { Put8(s), Put8(t); }
void GXTexCoord2s8(int8_t s, int8_t t) { Put8(uint8_t(s)), Put8(uint8_t(t)); }
void GXTexCoord1f32(float s) { PutF32(s); }
void GXTexCoord1x16(uint16_t index) { Put16(index); }
void GXTexCoord1x8(uint8_t index) { Put8(index); }
