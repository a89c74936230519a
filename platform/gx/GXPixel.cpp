// Pixel engine: fog, blending, write masks, depth, pixel format, and reading pixels back.
#include <bit>
#include <cmath>

#include "platform/gx/GPState.h"
#include "platform/gx/GX.h"
#include "platform/gx/GXApi.h"

using namespace gxapi;
using gxreg::SetBits;

namespace {
// The fog unit's 20-bit floats: a single-precision float without its 12 lowest mantissa bits.
uint32_t Float20(float v) { return std::bit_cast<uint32_t>(v) >> 12; }
}  // namespace

// Fog factor from the eye distance ze (0 at the start, 1 at the end): the screen depth is turned back
// into ze with ze = A / (B - z) - C (perspective) or A z - C (orthographic).
void GXSetFog(GXFogType type, float startz, float endz, float nearz, float farz, GXColor color) {
    GX_REC("GXSetFog", "%u, %g, %g, %g, %g, (%u, %u, %u, %u)", type, startz, endz, nearz, farz, color.r, color.g,
           color.b, color.a);
    float a = 0.0f, b = 0.5f, c = 0.0f;
    bool ortho = (type >> 3) & 1;
    if (farz != nearz && endz != startz) {
        if (ortho) {
            a = (farz - nearz) / (endz - startz);
            c = (startz - nearz) / (endz - startz);
        } else {
            a = (farz * nearz) / ((farz - nearz) * (endz - startz));
            b = farz / (farz - nearz);
            c = startz / (endz - startz);
        }
    }
    // B as a 24-bit magnitude and a power-of-two shift: B = magnitude x 2^(shift - 24).
    uint32_t shift = 0;
    float bm = std::fabs(b);
    while (bm >= 1.0f && shift < 31) bm *= 0.5f, ++shift;
    uint32_t mag = uint32_t(bm * 16777216.0f);
    if (mag > 0xFFFFFF) mag = 0xFFFFFF;
    LoadBP(gxreg::kBPFogA, Float20(a));
    LoadBP(gxreg::kBPFogBMag, mag);
    LoadBP(gxreg::kBPFogBShift, shift);
    LoadBP(gxreg::kBPFogC, Float20(c) | (ortho ? 1u << 20 : 0u) | (type & 7) << 21);
    LoadBP(gxreg::kBPFogColor, uint32_t(color.r) << 16 | uint32_t(color.g) << 8 | color.b);
}

void GXSetBlendMode(GXBlendMode type, GXBlendFactor src, GXBlendFactor dst, GXLogicOp op) {
    GX_REC("GXSetBlendMode", "%u, %u, %u, %u", type, src, dst, op);
    uint32_t& m = S().blendMode;
    m = SetBits(m, 0, 1, type == GX_BM_BLEND || type == GX_BM_SUBTRACT);
    m = SetBits(m, 1, 1, type == GX_BM_LOGIC);
    m = SetBits(m, 5, 3, dst);
    m = SetBits(m, 8, 3, src);
    m = SetBits(m, 11, 1, type == GX_BM_SUBTRACT);
    m = SetBits(m, 12, 4, op);
    LoadBP(gxreg::kBPBlendMode, m);
}

void GXSetColorUpdate(GXBool enable) {
    GX_REC("GXSetColorUpdate", "%u", enable);
    S().blendMode = SetBits(S().blendMode, 3, 1, enable ? 1 : 0);
    LoadBP(gxreg::kBPBlendMode, S().blendMode);
}

void GXSetAlphaUpdate(GXBool enable) {
    GX_REC("GXSetAlphaUpdate", "%u", enable);
    S().blendMode = SetBits(S().blendMode, 4, 1, enable ? 1 : 0);
    LoadBP(gxreg::kBPBlendMode, S().blendMode);
}

void GXSetDither(GXBool dither) {
    GX_REC("GXSetDither", "%u", dither);
    // Recorded in the blend-mode register; drawing into the 6-bit format dithers while it is set.
    S().blendMode = SetBits(S().blendMode, 2, 1, dither ? 1 : 0);
    LoadBP(gxreg::kBPBlendMode, S().blendMode);
}

void GXSetZMode(GXBool compareEnable, GXCompare func, GXBool updateEnable) {
    GX_REC("GXSetZMode", "%u, %u, %u", compareEnable, func, updateEnable);
    uint32_t v = (compareEnable ? 1u : 0u) | (func & 7) << 1 | (updateEnable ? 1u : 0u) << 4;
    S().zMode = v;
    LoadBP(gxreg::kBPZMode, v);
}

void GXSetZCompLoc(GXBool beforeTex) {
    GX_REC("GXSetZCompLoc", "%u", beforeTex);
    S().peControl = SetBits(S().peControl, 6, 1, beforeTex ? 1 : 0);
    LoadBP(gxreg::kBPPeControl, S().peControl);
}

void GXSetPixelFmt(GXPixelFmt pixFmt, GXZFmt16 zFmt) {
    GX_REC("GXSetPixelFmt", "%u, %u", pixFmt, zFmt);
    Shadow& s = S();
    s.peControl = SetBits(s.peControl, 0, 3, pixFmt);
    s.peControl = SetBits(s.peControl, 3, 3, zFmt);
    LoadBP(gxreg::kBPPeControl, s.peControl);
    uint32_t aa = pixFmt == GX_PF_RGB565_Z16 ? 1 : 0;
    if (gxreg::Bits(s.genMode, 9, 1) != aa) {
        s.genMode = SetBits(s.genMode, 9, 1, aa);
        LoadBP(gxreg::kBPGenMode, s.genMode);
    }
}

void GXSetDstAlpha(GXBool enable, uint8_t alpha) {
    GX_REC("GXSetDstAlpha", "%u, %u", enable, alpha);
    S().constAlpha = alpha | (enable ? 1u << 8 : 0u);
    LoadBP(gxreg::kBPConstAlpha, S().constAlpha);
}

void GXPeekARGB(uint16_t x, uint16_t y, uint32_t* color) {
    FifoKick();
    if (color) *color = gp::EfbPeekColor(x, y);
}

void GXPeekZ(uint16_t x, uint16_t y, uint32_t* z) {
    FifoKick();
    if (z) *z = gp::EfbPeekDepth(x, y);
}
