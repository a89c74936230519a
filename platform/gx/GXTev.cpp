// Texture-environment stages: orders, inputs, operations, registers, konst colours, swap tables and
// the alpha compare.
#include "platform/gx/GX.h"
#include "platform/gx/GXApi.h"

using namespace gxapi;
using gxreg::SetBits;

namespace {

void WriteColorEnv(uint32_t st) { LoadBP(gxreg::kBPTevColorEnv + 2 * st, S().tevColorEnv[st]); }
void WriteAlphaEnv(uint32_t st) { LoadBP(gxreg::kBPTevColorEnv + 2 * st + 1, S().tevAlphaEnv[st]); }

// Operation fields shared by the colour and alpha combiners: bias, subtract, clamp, scale, output.
uint32_t OpFields(uint32_t env, GXTevOp op, GXTevBias bias, GXTevScale scale, GXBool clamp, GXTevRegID out) {
    if (op <= GX_TEV_SUB) {
        env = SetBits(env, 16, 2, bias);
        env = SetBits(env, 18, 1, op);
        env = SetBits(env, 20, 2, scale);
    } else {
        // Comparisons: bias 3 marks them; the subtract bit and the scale field hold the mode.
        env = SetBits(env, 16, 2, 3);
        env = SetBits(env, 18, 1, op & 1);
        env = SetBits(env, 20, 2, (op >> 1) & 3);
    }
    env = SetBits(env, 19, 1, clamp ? 1 : 0);
    return SetBits(env, 22, 2, out);
}

void WriteTevReg(uint32_t reg, int32_t r, int32_t g, int32_t b, int32_t a, bool konst) {
    uint32_t k = konst ? 1u << 23 : 0u;
    uint32_t ra = (uint32_t(r) & 0x7FF) | (uint32_t(a) & 0x7FF) << 12 | k;
    uint32_t bg = (uint32_t(b) & 0x7FF) | (uint32_t(g) & 0x7FF) << 12 | k;
    LoadBP(gxreg::kBPTevRegLo + 2 * (reg & 3), ra);
    LoadBP(gxreg::kBPTevRegLo + 2 * (reg & 3) + 1, bg);
}

}  // namespace

void GXSetNumTevStages(uint8_t n) {
    GX_REC("GXSetNumTevStages", "%u", n);
    if (n < 1) n = 1;
    if (n > 16) n = 16;
    Shadow& s = S();
    s.genMode = SetBits(s.genMode, 10, 4, n - 1u);
    LoadBP(gxreg::kBPGenMode, s.genMode);
}

void GXSetTevOp(GXTevStageID st, GXTevMode mode) {
    GX_REC("GXSetTevOp", "%u, %u", st, mode);
    if (st >= GX_MAX_TEVSTAGE) return;
    // Later stages take the previous stage's output where the first stage takes the rasterised colour.
    GXTevColorArg rc = st == GX_TEVSTAGE0 ? GX_CC_RASC : GX_CC_CPREV;
    GXTevAlphaArg ra = st == GX_TEVSTAGE0 ? GX_CA_RASA : GX_CA_APREV;
    GXTevColorArg c[4];
    GXTevAlphaArg a[4];
    switch (mode) {
        case GX_MODULATE:
            c[0] = GX_CC_ZERO, c[1] = GX_CC_TEXC, c[2] = rc, c[3] = GX_CC_ZERO;
            a[0] = GX_CA_ZERO, a[1] = GX_CA_TEXA, a[2] = ra, a[3] = GX_CA_ZERO;
            break;
        case GX_DECAL:
            c[0] = rc, c[1] = GX_CC_TEXC, c[2] = GX_CC_TEXA, c[3] = GX_CC_ZERO;
            a[0] = GX_CA_ZERO, a[1] = GX_CA_ZERO, a[2] = GX_CA_ZERO, a[3] = ra;
            break;
        case GX_BLEND:
            c[0] = rc, c[1] = GX_CC_ONE, c[2] = GX_CC_TEXC, c[3] = GX_CC_ZERO;
            a[0] = GX_CA_ZERO, a[1] = GX_CA_TEXA, a[2] = ra, a[3] = GX_CA_ZERO;
            break;
        case GX_REPLACE:
            c[0] = GX_CC_ZERO, c[1] = GX_CC_ZERO, c[2] = GX_CC_ZERO, c[3] = GX_CC_TEXC;
            a[0] = GX_CA_ZERO, a[1] = GX_CA_ZERO, a[2] = GX_CA_ZERO, a[3] = GX_CA_TEXA;
            break;
        default:
            c[0] = GX_CC_ZERO, c[1] = GX_CC_ZERO, c[2] = GX_CC_ZERO, c[3] = rc;
            a[0] = GX_CA_ZERO, a[1] = GX_CA_ZERO, a[2] = GX_CA_ZERO, a[3] = ra;
            break;
    }
    Shadow& s = S();
    uint32_t ce = uint32_t(c[3]) | uint32_t(c[2]) << 4 | uint32_t(c[1]) << 8 | uint32_t(c[0]) << 12;
    s.tevColorEnv[st] = OpFields(ce, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    uint32_t ae = (s.tevAlphaEnv[st] & 15) | uint32_t(a[3]) << 4 | uint32_t(a[2]) << 7 | uint32_t(a[1]) << 10 |
                  uint32_t(a[0]) << 13;
    s.tevAlphaEnv[st] = OpFields(ae, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    WriteColorEnv(st);
    WriteAlphaEnv(st);
}

void GXSetTevColorIn(GXTevStageID st, GXTevColorArg a, GXTevColorArg b, GXTevColorArg c, GXTevColorArg d) {
    GX_REC("GXSetTevColorIn", "%u, %u, %u, %u, %u", st, a, b, c, d);
    if (st >= GX_MAX_TEVSTAGE) return;
    uint32_t& e = S().tevColorEnv[st];
    e = SetBits(e, 0, 16, (d & 15) | (c & 15) << 4 | (b & 15) << 8 | (a & 15) << 12);
    WriteColorEnv(st);
}

void GXSetTevAlphaIn(GXTevStageID st, GXTevAlphaArg a, GXTevAlphaArg b, GXTevAlphaArg c, GXTevAlphaArg d) {
    GX_REC("GXSetTevAlphaIn", "%u, %u, %u, %u, %u", st, a, b, c, d);
    if (st >= GX_MAX_TEVSTAGE) return;
    uint32_t& e = S().tevAlphaEnv[st];
    e = SetBits(e, 4, 12, (d & 7) | (c & 7) << 3 | (b & 7) << 6 | (a & 7) << 9);
    WriteAlphaEnv(st);
}

void GXSetTevColorOp(GXTevStageID st, GXTevOp op, GXTevBias bias, GXTevScale scale, GXBool clamp, GXTevRegID out) {
    GX_REC("GXSetTevColorOp", "%u, %u, %u, %u, %u, %u", st, op, bias, scale, clamp, out);
    if (st >= GX_MAX_TEVSTAGE) return;
    S().tevColorEnv[st] = OpFields(S().tevColorEnv[st], op, bias, scale, clamp, out);
    WriteColorEnv(st);
}

void GXSetTevAlphaOp(GXTevStageID st, GXTevOp op, GXTevBias bias, GXTevScale scale, GXBool clamp, GXTevRegID out) {
    GX_REC("GXSetTevAlphaOp", "%u, %u, %u, %u, %u, %u", st, op, bias, scale, clamp, out);
    if (st >= GX_MAX_TEVSTAGE) return;
    S().tevAlphaEnv[st] = OpFields(S().tevAlphaEnv[st], op, bias, scale, clamp, out);
    WriteAlphaEnv(st);
}

void GXSetTevColor(GXTevRegID reg, GXColor c) {
    GX_REC("GXSetTevColor", "%u, (%u, %u, %u, %u)", reg, c.r, c.g, c.b, c.a);
    WriteTevReg(reg, c.r, c.g, c.b, c.a, false);
}

void GXSetTevColorS10(GXTevRegID reg, GXColorS10 c) {
    GX_REC("GXSetTevColorS10", "%u, (%d, %d, %d, %d)", reg, c.r, c.g, c.b, c.a);
    WriteTevReg(reg, c.r, c.g, c.b, c.a, false);
}

void GXSetTevKColor(GXTevKColorID id, GXColor c) {
    GX_REC("GXSetTevKColor", "%u, (%u, %u, %u, %u)", id, c.r, c.g, c.b, c.a);
    WriteTevReg(id, c.r, c.g, c.b, c.a, true);
}

void GXSetTevKColorSel(GXTevStageID st, GXTevKColorSel sel) {
    GX_REC("GXSetTevKColorSel", "%u, %u", st, sel);
    if (st >= GX_MAX_TEVSTAGE) return;
    uint32_t& k = S().tevKSel[st / 2];
    k = SetBits(k, st & 1 ? 14 : 4, 5, sel);
    LoadBP(gxreg::kBPTevKSel + st / 2, k);
}

void GXSetTevKAlphaSel(GXTevStageID st, GXTevKAlphaSel sel) {
    GX_REC("GXSetTevKAlphaSel", "%u, %u", st, sel);
    if (st >= GX_MAX_TEVSTAGE) return;
    uint32_t& k = S().tevKSel[st / 2];
    k = SetBits(k, st & 1 ? 19 : 9, 5, sel);
    LoadBP(gxreg::kBPTevKSel + st / 2, k);
}

void GXSetTevSwapMode(GXTevStageID st, GXTevSwapSel rasSel, GXTevSwapSel texSel) {
    GX_REC("GXSetTevSwapMode", "%u, %u, %u", st, rasSel, texSel);
    if (st >= GX_MAX_TEVSTAGE) return;
    uint32_t& e = S().tevAlphaEnv[st];
    e = SetBits(e, 0, 2, rasSel);
    e = SetBits(e, 2, 2, texSel);
    WriteAlphaEnv(st);
}

void GXSetTevSwapModeTable(GXTevSwapSel table, GXTevColorChan red, GXTevColorChan green, GXTevColorChan blue,
                           GXTevColorChan alpha) {
    GX_REC("GXSetTevSwapModeTable", "%u, %u, %u, %u, %u", table, red, green, blue, alpha);
    uint32_t t = table & 3;
    uint32_t& a = S().tevKSel[2 * t];
    uint32_t& b = S().tevKSel[2 * t + 1];
    a = SetBits(a, 0, 4, (red & 3) | (green & 3) << 2);
    b = SetBits(b, 0, 4, (blue & 3) | (alpha & 3) << 2);
    LoadBP(gxreg::kBPTevKSel + 2 * t, a);
    LoadBP(gxreg::kBPTevKSel + 2 * t + 1, b);
}

void GXSetTevOrder(GXTevStageID st, GXTexCoordID coord, uint32_t map, GXChannelID color) {
    GX_REC("GXSetTevOrder", "%u, %u, %u, %u", st, coord, map, color);
    if (st >= GX_MAX_TEVSTAGE) return;
    bool enable = map != GX_TEXMAP_NULL && !(map & GX_TEX_DISABLE);
    uint32_t chan;
    switch (color) {
        case GX_COLOR0: case GX_ALPHA0: case GX_COLOR0A0: chan = 0; break;
        case GX_COLOR1: case GX_ALPHA1: case GX_COLOR1A1: chan = 1; break;
        case GX_ALPHA_BUMP: chan = 5; break;
        case GX_ALPHA_BUMPN: chan = 6; break;
        default: chan = 7; break;
    }
    uint32_t f = (enable ? map & 7 : 0) | (coord == GX_TEXCOORD_NULL ? 0 : (coord & 7)) << 3 | (enable ? 1u : 0u) << 6 |
                 chan << 7;
    uint32_t& o = S().tevOrder[st / 2];
    o = SetBits(o, st & 1 ? 12 : 0, 10, f);
    LoadBP(gxreg::kBPTevOrder + st / 2, o);
}

void GXSetTevDirect(GXTevStageID st) {
    GX_REC("GXSetTevDirect", "%u", st);
    if (st >= GX_MAX_TEVSTAGE) return;
    LoadBP(gxreg::kBPIndCmd + st, 0);
}

// Only GXInit sets the count (to 0): no caller sets up an indirect stage, so the processor draws every
// stage direct and does not emulate indirect texturing.
void GXSetNumIndStages(uint8_t n) {
    GX_REC("GXSetNumIndStages", "%u", n);
    Shadow& s = S();
    s.genMode = SetBits(s.genMode, 16, 3, n);
    LoadBP(gxreg::kBPGenMode, s.genMode);
}

void GXSetAlphaCompare(GXCompare comp0, uint8_t ref0, GXAlphaOp op, GXCompare comp1, uint8_t ref1) {
    GX_REC("GXSetAlphaCompare", "%u, %u, %u, %u, %u", comp0, ref0, op, comp1, ref1);
    uint32_t v = ref0 | uint32_t(ref1) << 8 | (comp0 & 7) << 16 | (comp1 & 7) << 19 | (op & 3) << 22;
    S().alphaCompare = v;
    LoadBP(gxreg::kBPAlphaCompare, v);
}
