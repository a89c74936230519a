// Randomised scenes drawn twice, once through the renderer's plain reference path and once through its
// fast paths, compared byte for byte: shared by the libFuzzer target (the input seeds the scene) and the
// graphics tests (fixed seeds).
//
// A scene picks, at random: the pixel format; a viewport, scissor box and an orthographic or perspective
// projection; vertex formats with every attribute type (direct and indexed, matrix indices, normals, two
// colours, two texture coordinates); position and texture matrices; lighting; up to eight combiner
// stages with any inputs, operations, bias, scale, clamp, destinations, konst selections and swap
// tables; alpha compare; fog; depth modes; blending, logic and subtraction with the write masks and the
// destination alpha; textures of every format with wrap modes, filters, mipmaps and look-up tables; and
// primitives of every kind, some far outside the screen and the depth range so that clipping happens at
// every plane. Midway a texture copy of part of the frame becomes a texture; at the end the frame is
// read back pixel by pixel and through a display copy.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/base/Endian.h"
#include "platform/gx/GX.h"
#include "platform/gx/GXHost.h"

namespace gxdiff {

// Turns one 64-bit seed into a whole random scene, renders it and returns the result as a list of
// words that two renders can be compared by. CompareScene makes a fresh Scene for each render;
// Scene::Draw fills the textures and arrays, runs four passes that each set new state and draw a
// few primitives, then reads the results back. The choices come from the scene's own generator and
// not from anything rendered, so equal seeds send equal commands whichever path draws them. The
// buffers below and the GX state are global, so two scenes must not be drawn at the same time.
constexpr int kW = 96, kH = 80;

// GX expects its FIFO, display lists, textures and copy targets on 32-byte boundaries, hence the
// alignment of these buffers.
alignas(32) inline uint8_t gFifo[256 * 1024];
alignas(32) inline uint8_t gList[64 * 1024];
// The largest texture, 64x64 at four bytes a texel, takes 16384 bytes; with its mipmap chain,
// small levels padded to whole tiles, it takes 21952 of the 32768 here.
alignas(32) inline uint8_t gTexData[3][64 * 64 * 4 * 2];
alignas(32) inline uint8_t gTlutData[2][256 * 2];
// Indices run from 0 to 255 and the widest stride is 16, so the last element ends exactly at the
// end of an array.
alignas(32) inline uint8_t gArrays[6][256 * 16];
alignas(32) inline uint8_t gCopy[64 * 64 * 4];
alignas(32) inline uint8_t gXfb[kW * kH * 2];

// A 64-bit xorshift generator. The multiply and add spread small seeds such as 0 and 1 over the
// whole state; a state of 0 would stay 0, since shifting and xoring zero gives zero. The compiler
// picks the order in which one call's arguments are evaluated, so a seed names the same scene
// within one build but not necessarily across compilers.
struct Rng {
    uint64_t s;
    explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    uint32_t Next() {
        s ^= s << 13, s ^= s >> 7, s ^= s << 17;
        return uint32_t(s >> 16);
    }
    // A bound of 0 gives 0 without advancing the state. Adding or removing a single draw shifts
    // the choices after it, so it changes the scene a fixed seed stands for.
    uint32_t Below(uint32_t n) { return n ? Next() % n : 0; }
    bool Chance(uint32_t pct) { return Below(100) < pct; }
    // Uses 24 random bits, which a float holds exactly: 0x800000 is half of 2^24, so between -4
    // and 4 it gives 0.
    float Uni(float lo, float hi) { return lo + (hi - lo) * float(Next() & 0xFFFFFF) / 16777216.0f; }
    uint8_t Byte() { return uint8_t(Next()); }
};

// One attribute of the vertex format: how it is sent and its component type.
struct Attr {
    // GX_NONE leaves the attribute out of the vertex altogether: RandomFormat does not declare it
    // and PutVertex writes no bytes for it.
    GXAttrType kind = GX_NONE;
    uint32_t type = 0, frac = 0, count = 0;  // count: the format's component count field
};

// The vertex layout of the current pass. RandomFormat tells GX about it and PutVertex writes bytes
// by it, so the two must agree on each attribute's presence, type and size.
struct Format {
    bool pnIdx = false;
    Attr pos, nrm, col[2], tex[2];
};

// Appends one component, big-endian, as fixed point with `frac` fraction bits, or as a plain float
// that ignores `frac`. With S16 and frac 4, 10.3 becomes 164.8, is cut to 164 and reads back as
// 10.25. The clamp must come before the cast, because converting a float outside the integer's
// range is undefined; 9000 at frac 4 would be 144000 and is stored as 32767.
inline void PutComp(std::vector<uint8_t>& out, uint32_t type, uint32_t frac, float v) {
    float s = v * float(1u << frac);
    auto clampTo = [](float x, float lo, float hi) { return x < lo ? lo : x > hi ? hi : x; };
    uint8_t b[4];
    switch (type) {
        case GX_U8: out.push_back(uint8_t(clampTo(s, 0, 255))); break;
        case GX_S8: out.push_back(uint8_t(int8_t(clampTo(s, -128, 127)))); break;
        case GX_U16: StoreBig<uint16_t>(b, uint16_t(clampTo(s, 0, 65535))), out.insert(out.end(), b, b + 2); break;
        case GX_S16: StoreBig<int16_t>(b, int16_t(clampTo(s, -32768, 32767))), out.insert(out.end(), b, b + 2); break;
        default: StoreBig<float>(b, v), out.insert(out.end(), b, b + 4); break;
    }
}

inline uint32_t CompBytes(uint32_t type) { return type == GX_F32 ? 4 : type >= GX_U16 ? 2 : 1; }
// Bytes of one direct colour, by its type alone: the RGB or RGBA count does not change the size. A
// wrong entry would shift the bytes that follow in the display list.
inline uint32_t ColorBytes(uint32_t type) {
    static const uint8_t k[6] = {2, 3, 4, 2, 3, 4};
    return k[type % 6];
}

// One object draws one scene. Draw uses up the generator as it goes, so a second Draw on the same
// object would give a different scene; to repeat a scene, build a new object from the same seed.
class Scene {
public:
    explicit Scene(uint64_t seed) : r_(seed) {}

    // Draws the scene and returns every byte it produced: the frame buffer's colours and depths, the
    // texture copy and the display copy.
    std::vector<uint32_t> Draw() {
        // Starts from the GX defaults, so that state left by an earlier scene does not reach this
        // one.
        GXInit(gFifo, sizeof gFifo);
        static const GXPixelFmt kFmt[3] = {GX_PF_RGB8_Z24, GX_PF_RGBA6_Z24, GX_PF_RGB565_Z16};
        GXSetPixelFmt(kFmt[r_.Below(3)], GXZFmt16(r_.Below(4)));
        GXSetCopyClear(GXColor{r_.Byte(), r_.Byte(), r_.Byte(), r_.Byte()}, r_.Next() & 0xFFFFFF);
        GXSetDispCopySrc(0, 0, kW, kH);
        GXSetDispCopyDst(kW, kH);
        GXCopyDisp(gXfb, GX_TRUE);  // a random clear colour and depth to start from
        MakeTextures();
        MakeArrays();
        // Each pass replaces the state but keeps the pixels and depths, so later passes blend with
        // and test against what earlier ones drew. The texture copy after the second pass is there
        // for the third and fourth to sample.
        for (int pass = 0; pass < 4; ++pass) {
            RandomState();
            int prims = 2 + int(r_.Below(6));
            for (int i = 0; i < prims; ++i) Primitive();
            if (pass == 1) TextureCopy();
        }
        // The result has a fixed layout of 23296 words: 15360 for the pixels (colour, then depth,
        // row by row), 4096 for the texture copy and 3840 for the display copy. Word 1001 is thus
        // the depth of pixel 500, at x 20, y 5.
        std::vector<uint32_t> out;
        // The peeks read the frame buffer directly, so the queued drawing must be finished first.
        GXDrawDone();
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                uint32_t c = 0, z = 0;
                GXPeekARGB(uint16_t(x), uint16_t(y), &c);
                GXPeekZ(uint16_t(x), uint16_t(y), &z);
                out.push_back(c);
                out.push_back(z);
            }
        // This copy clears the frame buffer once it has read it, so it has to follow the peeks.
        GXSetCopyClear(GXColor{0, 0, 0, 0}, 0xFFFFFF);
        GXSetDispCopySrc(0, 0, kW, kH);
        GXSetDispCopyDst(kW, kH);
        GXCopyDisp(gXfb, GX_TRUE);
        // Waits for the copy to reach memory before the loops below read it.
        GXDrawDone();
        for (size_t i = 0; i < sizeof gCopy; i += 4) out.push_back(LoadBig<uint32_t>(gCopy + i));
        for (size_t i = 0; i < sizeof gXfb; i += 4) out.push_back(LoadBig<uint32_t>(gXfb + i));
        return out;
    }

private:
    // Fills the texture and palette memory, then describes three textures in tex_. They are only
    // described here; Tev loads them in each pass.
    void MakeTextures() {
        static const uint32_t kFormats[] = {GX_TF_I4,    GX_TF_I8,    GX_TF_IA4,  GX_TF_IA8, GX_TF_RGB565,
                                            GX_TF_RGB5A3, GX_TF_RGBA8, GX_TF_CMPR, GX_TF_C4,  GX_TF_C8};
        // 12 and 20 are not powers of two, so a texture with either size gets no mipmaps below.
        static const uint16_t kSizes[] = {4, 8, 16, 32, 64, 12, 20};
        for (auto& t : gTexData)
            for (auto& b : t) b = r_.Byte();
        for (auto& t : gTlutData)
            for (auto& b : t) b = r_.Byte();
        // Both palettes have 256 entries, enough for any index a C4 or C8 texel can hold.
        for (int i = 0; i < 2; ++i) {
            GXTlutObj tl;
            GXInitTlutObj(&tl, gTlutData[i], GXTlutFmt(r_.Below(3)), 256);
            GXLoadTlut(&tl, GX_TLUT0 + uint32_t(i));
        }
        for (int i = 0; i < 3; ++i) {
            uint32_t fmt = kFormats[r_.Below(10)];
            uint16_t w = kSizes[r_.Below(7)], h = kSizes[r_.Below(7)];
            if (i == 0) {
                // The first is the most usual kind: a power of two, repeated, one level, one filter.
                w = kSizes[1 + r_.Below(4)], h = kSizes[1 + r_.Below(4)];
                // An indexed format needs a palette, which this call cannot name, so C4 and C8
                // become RGBA8.
                GXInitTexObj(&tex_[i], gTexData[i], w, h, fmt == GX_TF_C4 || fmt == GX_TF_C8 ? GX_TF_RGBA8 : fmt,
                             GX_REPEAT, GX_REPEAT, GX_FALSE);
                GXTexFilter f = GXTexFilter(r_.Below(2));
                GXInitTexObjLOD(&tex_[i], f, f, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
                continue;
            }
            // A power of two shares no bit with the number below it: 16 & 15 is 0, but 12 & 11 is
            // 8.
            bool pow2 = (w & (w - 1)) == 0 && (h & (h - 1)) == 0;
            bool mip = pow2 && r_.Chance(50);
            // Repeat in both directions (the usual case, with its own fast paths) half the time.
            bool repeat = r_.Chance(50);
            GXTexWrapMode ws = repeat ? GX_REPEAT : GXTexWrapMode(r_.Below(3));
            GXTexWrapMode wt = repeat ? GX_REPEAT : GXTexWrapMode(r_.Below(3));
            if (fmt == GX_TF_C4 || fmt == GX_TF_C8)
                GXInitTexObjCI(&tex_[i], gTexData[i], w, h, fmt, ws, wt, mip, GX_TLUT0 + r_.Below(2));
            else
                GXInitTexObj(&tex_[i], gTexData[i], w, h, fmt, ws, wt, mip);
            // The first two filters, near and linear, read a single level; the other four choose
            // among mipmap levels and are drawn only when the texture has them. Magnification
            // knows only the first two. A level limit of 6 reaches the 1x1 level of a 64-texel
            // side.
            GXTexFilter minF = GXTexFilter(mip ? r_.Below(6) : r_.Below(2)), magF = GXTexFilter(r_.Below(2));
            float maxLod = mip ? float(r_.Below(7)) : 0.0f;
            GXInitTexObjLOD(&tex_[i], minF, magF, r_.Uni(0, 1), maxLod, r_.Uni(-2, 2), GX_FALSE, GX_FALSE, GX_ANISO_1);
        }
    }

    void MakeArrays() {
        for (auto& a : gArrays)
            for (auto& b : a) b = r_.Byte();
        // Positions as floats of a sensible range in array 0 (16-byte stride), so indexed geometry lands
        // on and around the screen; the other arrays keep their random bytes.
        for (int i = 0; i < 256; ++i) {
            // Bytes 12 to 15 of each element stay random; a position is three floats, so they are
            // not read.
            StoreBig<float>(gArrays[0] + 16 * i, r_.Uni(-20, kW + 20));
            StoreBig<float>(gArrays[0] + 16 * i + 4, r_.Uni(-20, kH + 20));
            StoreBig<float>(gArrays[0] + 16 * i + 8, r_.Uni(-0.3f, 1.3f));
        }
    }

    // Picks the layout for this pass, stores it in fmt_ and vtxFmt_ for PutVertex and Primitive,
    // and declares it to GX. It reads lighting_, so RandomState must have chosen that first.
    void RandomFormat() {
        Format f;
        f.pnIdx = r_.Chance(30);
        // 2 and 3 are the 8-bit and 16-bit index kinds. The same expression serves colours and
        // texture coordinates below.
        f.pos.kind = r_.Chance(25) ? GXAttrType(2 + r_.Below(2)) : GX_DIRECT;
        // Indexed positions have to be floats, because MakeArrays stored floats in array 0.
        f.pos.type = f.pos.kind == GX_DIRECT ? uint32_t(r_.Chance(50) ? GX_F32 : GX_S16) : uint32_t(GX_F32);
        f.pos.frac = f.pos.type == GX_S16 ? r_.Below(5) : 0;
        f.pos.count = GX_POS_XYZ;
        // A lit scene always sends normals, since the light equations need them; an unlit one
        // sends them now and then.
        if (lighting_ || r_.Chance(20)) {
            f.nrm.kind = r_.Chance(80) ? GX_DIRECT : GX_INDEX8;
            static const uint32_t kN[3] = {GX_S8, GX_S16, GX_F32};
            f.nrm.type = kN[r_.Below(3)];
            f.nrm.count = GX_NRM_XYZ;
        }
        for (int c = 0; c < 2; ++c) {
            if (c == 1 && r_.Chance(50)) continue;
            f.col[c].kind = r_.Chance(20) ? GXAttrType(2 + r_.Below(2)) : GX_DIRECT;
            f.col[c].type = r_.Below(6);
            f.col[c].count = r_.Below(2);
        }
        for (int t = 0; t < 2; ++t) {
            if (t == 1 && r_.Chance(40)) continue;
            f.tex[t].kind = r_.Chance(20) ? GXAttrType(2 + r_.Below(2)) : GX_DIRECT;
            f.tex[t].type = r_.Below(5);
            f.tex[t].frac = f.tex[t].type == GX_F32 ? 0 : r_.Below(8);
            f.tex[t].count = r_.Chance(85) ? GX_TEX_ST : GX_TEX_S;
        }
        fmt_ = f;
        GXVtxFmt vf = GXVtxFmt(r_.Below(8));
        vtxFmt_ = vf;
        // Drops the attributes of the previous pass. One left declared would make GX expect bytes
        // that PutVertex no longer writes.
        GXClearVtxDesc();
        if (f.pnIdx) GXSetVtxDesc(GX_VA_PNMTXIDX, GX_DIRECT);
        GXSetVtxDesc(GX_VA_POS, f.pos.kind);
        GXSetVtxAttrFmt(vf, GX_VA_POS, GXCompCnt(f.pos.count), GXCompType(f.pos.type), uint8_t(f.pos.frac));
        if (f.nrm.kind != GX_NONE) {
            GXSetVtxDesc(GX_VA_NRM, f.nrm.kind);
            GXSetVtxAttrFmt(vf, GX_VA_NRM, GX_NRM_XYZ, GXCompType(f.nrm.type), 0);
        }
        for (int c = 0; c < 2; ++c)
            if (f.col[c].kind != GX_NONE) {
                GXSetVtxDesc(GXAttr(GX_VA_CLR0 + c), f.col[c].kind);
                GXSetVtxAttrFmt(vf, GXAttr(GX_VA_CLR0 + c), GXCompCnt(f.col[c].count), GXCompType(f.col[c].type), 0);
            }
        for (int t = 0; t < 2; ++t)
            if (f.tex[t].kind != GX_NONE) {
                GXSetVtxDesc(GXAttr(GX_VA_TEX0 + t), f.tex[t].kind);
                GXSetVtxAttrFmt(vf, GXAttr(GX_VA_TEX0 + t), GXCompCnt(f.tex[t].count), GXCompType(f.tex[t].type),
                                uint8_t(f.tex[t].frac));
            }
        // The strides cover the widest element each array can be asked for: three floats for a
        // normal (12), four bytes for a colour, two floats for a texture coordinate (8). Positions
        // take 12 of their 16 bytes.
        GXSetArray(GX_VA_POS, gArrays[0], 16);
        GXSetArray(GX_VA_NRM, gArrays[1], 12);
        GXSetArray(GX_VA_CLR0, gArrays[2], 4);
        GXSetArray(GX_VA_CLR1, gArrays[3], 4);
        GXSetArray(GX_VA_TEX0, gArrays[4], 8);
        GXSetArray(GX_VA_TEX1, gArrays[5], 8);
    }

    // Loads two position matrices, each with a normal matrix under the same id, so a vertex's
    // matrix index selects both together. Positions are rotated by up to 0.3 radians, scaled and
    // shifted a little. It reads perspective_, which must be set beforehand.
    void Matrices() {
        auto posMtx = [&](uint32_t id) {
            float a = r_.Uni(-0.3f, 0.3f), s = r_.Uni(0.8f, 1.2f);
            float c = s * __builtin_cosf(a), sn = s * __builtin_sinf(a);
            float m[3][4] = {{c, -sn, 0, r_.Uni(-8, 8)}, {sn, c, 0, r_.Uni(-8, 8)}, {0, 0, r_.Uni(0.7f, 1.2f), 0}};
            if (perspective_) {
                // Screen space to a view in front of the eye, some of it behind or beyond the clip planes.
                for (int k = 0; k < 4; ++k) m[0][k] *= 0.1f, m[1][k] *= 0.1f;
                m[0][3] -= float(kW) * 0.05f, m[1][3] -= float(kH) * 0.05f;
                // Eye space looks down negative z. With a factor of -10 and no offset, an input z
                // of 1 lands 10 in front of the eye and -0.5 lands 5 behind it.
                m[2][2] = -r_.Uni(6, 14), m[2][3] = r_.Uni(-1, 2);
            }
            GXLoadPosMtxImm(m, id);
            float n[3][4] = {{c, -sn, 0, 0}, {sn, c, 0, 0}, {0, 0, 1, 0}};
            GXLoadNrmMtxImm(n, id);
        };
        posMtx(GX_PNMTX0);
        posMtx(GX_PNMTX1);
        // Used by vertices that carry no matrix index of their own.
        GXSetCurrentMtx(GX_PNMTX0);
        // A texture matrix fills three rows of matrix memory, so the second one starts three
        // further on. TexGens chooses between exactly these two.
        for (uint32_t id : {uint32_t(GX_TEXMTX0), uint32_t(GX_TEXMTX0 + 3)}) {
            float t[3][4];
            for (auto& row : t)
                for (auto& v : row) v = r_.Uni(-1.5f, 1.5f);
            // For 3x4 generation the third row yields the divisor of s and t; its x and y terms
            // are cut to a tenth so that it varies more slowly over a primitive.
            t[2][0] *= 0.1f, t[2][1] *= 0.1f, t[2][2] = r_.Uni(0.5f, 1.5f);
            GXLoadTexMtxImm(t, id, GX_MTX3x4);
        }
    }

    // Sets up both colour channels and all eight lights, whether or not the pass is lit, so
    // nothing carries over from the previous pass.
    void Lighting() {
        uint8_t chans = uint8_t(1 + r_.Below(2));
        GXSetNumChans(chans);
        for (uint32_t ch : {uint32_t(GX_COLOR0), uint32_t(GX_ALPHA0), uint32_t(GX_COLOR1), uint32_t(GX_ALPHA1)}) {
            bool on = lighting_ && r_.Chance(60);
            // The mask has one bit for each of the eight lights loaded below, so any value from 0
            // to 255 names loaded lights.
            GXSetChanCtrl(GXChannelID(ch), on, GXColorSrc(r_.Below(2)), GXColorSrc(r_.Below(2)), r_.Below(256),
                          GXDiffuseFn(r_.Below(3)), GXAttnFn(r_.Below(3)));
        }
        for (uint32_t c = 0; c < 2; ++c) {
            GXSetChanAmbColor(GXChannelID(GX_COLOR0A0 + c), GXColor{r_.Byte(), r_.Byte(), r_.Byte(), r_.Byte()});
            GXSetChanMatColor(GXChannelID(GX_COLOR0A0 + c), GXColor{r_.Byte(), r_.Byte(), r_.Byte(), r_.Byte()});
        }
        for (uint32_t l = 0; l < 8; ++l) {
            GXLightObj lo;
            // Zeroed so that any part the setters might not write has the same value in each draw,
            // not whatever the stack held.
            std::memset(&lo, 0, sizeof lo);
            GXInitLightColor(&lo, GXColor{r_.Byte(), r_.Byte(), r_.Byte(), r_.Byte()});
            GXInitLightPos(&lo, r_.Uni(-100, 200), r_.Uni(-100, 200), r_.Uni(-50, 50));
            GXInitLightDir(&lo, r_.Uni(-1, 1), r_.Uni(-1, 1), r_.Uni(-1, 1));
            GXInitLightAttn(&lo, r_.Uni(0, 1), r_.Uni(-1, 1), r_.Uni(-1, 1), r_.Uni(0, 2), r_.Uni(0, 0.1f),
                            r_.Uni(0, 0.01f));
            // Light ids are single bits, matching the channel masks: light 3 is 8.
            GXLoadLightObjImm(&lo, GXLightID(1u << l));
        }
    }

    void TexGens() {
        // Mostly a few, now and then up to all eight (each texture coordinate has its own planes).
        uint8_t n = uint8_t(1 + (r_.Chance(20) ? r_.Below(8) : r_.Below(3)));
        GXSetNumTexGens(n);
        for (uint8_t i = 0; i < n; ++i) {
            static const GXTexGenSrc kSrc[4] = {GX_TG_TEX0, GX_TG_TEX1, GX_TG_POS, GX_TG_NRM};
            GXTexGenType type = r_.Chance(30) ? GX_TG_MTX3x4 : GX_TG_MTX2x4;
            uint32_t mtx = r_.Chance(40) ? uint32_t(GX_IDENTITY) : uint32_t(GX_TEXMTX0 + 3 * r_.Below(2));
            GXTexGenSrc src = kSrc[r_.Below(4)];
            if (src == GX_TG_POS && mtx == GX_IDENTITY) mtx = GX_TEXMTX0;
            GXSetTexCoordGen(GXTexCoordID(i), r_.Chance(5) ? GX_TG_SRTG : type, src, mtx);
        }
        // Tev picks its coordinates below this number, so TexGens has to run before it. It is at
        // least 1.
        numTexGens_ = n;
    }

    // Sets one to eight combiner stages, the swap tables, the colour registers and the constants,
    // then loads the textures. A quarter of the stages use a ready-made mode; the rest choose
    // inputs and operations freely.
    void Tev() {
        uint8_t n = uint8_t(1 + (r_.Chance(20) ? r_.Below(8) : r_.Below(3)));
        GXSetNumTevStages(n);
        for (uint8_t i = 0; i < n; ++i) {
            GXTevStageID s = GXTevStageID(i);
            uint32_t map = r_.Chance(75) ? r_.Below(3) : uint32_t(GX_TEXMAP_NULL);
            GXTexCoordID coord = GXTexCoordID(r_.Below(numTexGens_));
            static const GXChannelID kChan[4] = {GX_COLOR0A0, GX_COLOR1A1, GX_COLOR_ZERO, GX_COLOR_NULL};
            GXSetTevOrder(s, coord, map, kChan[r_.Below(4)]);
            if (r_.Chance(25)) {
                GXSetTevOp(s, GXTevMode(r_.Below(5)));
            } else {
                GXSetTevColorIn(s, GXTevColorArg(r_.Below(16)), GXTevColorArg(r_.Below(16)),
                                GXTevColorArg(r_.Below(16)), GXTevColorArg(r_.Below(16)));
                GXSetTevAlphaIn(s, GXTevAlphaArg(r_.Below(8)), GXTevAlphaArg(r_.Below(8)), GXTevAlphaArg(r_.Below(8)),
                                GXTevAlphaArg(r_.Below(8)));
                // The operations are 0 and 1, add and subtract, and 8 to 15, the comparisons;
                // nothing is defined between, so the two ranges are drawn apart.
                auto op = [&] { return GXTevOp(r_.Chance(25) ? 8 + r_.Below(8) : r_.Below(2)); };
                GXSetTevColorOp(s, op(), GXTevBias(r_.Below(3)), GXTevScale(r_.Below(4)), r_.Below(2),
                                GXTevRegID(r_.Below(4)));
                GXSetTevAlphaOp(s, op(), GXTevBias(r_.Below(3)), GXTevScale(r_.Below(4)), r_.Below(2),
                                GXTevRegID(r_.Below(4)));
            }
            uint32_t kc = r_.Below(32), ka = r_.Below(32);
            // Constant colour selections 8 to 11 do not exist and move up by 4, so 9 becomes 13.
            // For alpha the gap is 8 to 15 and the step 8, so 10 becomes 18.
            GXSetTevKColorSel(s, GXTevKColorSel(kc >= 8 && kc < 12 ? kc + 4 : kc));
            GXSetTevKAlphaSel(s, GXTevKAlphaSel(ka >= 8 && ka < 16 ? ka + 8 : ka));
            GXSetTevSwapMode(s, GXTevSwapSel(r_.Below(4)), GXTevSwapSel(r_.Below(4)));
        }
        for (uint32_t t = 0; t < 4; ++t)
            GXSetTevSwapModeTable(GXTevSwapSel(t), GXTevColorChan(r_.Below(4)), GXTevColorChan(r_.Below(4)),
                                  GXTevColorChan(r_.Below(4)), GXTevColorChan(r_.Below(4)));
        for (uint32_t reg = 0; reg < 4; ++reg) {
            // Colour registers are signed and wider than a byte: -1024 to 1023, so stages also
            // start from negative values and values above 255.
            auto c10 = [&] { return int16_t(int32_t(r_.Below(2048)) - 1024); };
            GXSetTevColorS10(GXTevRegID(reg), GXColorS10{c10(), c10(), c10(), c10()});
            GXSetTevKColor(GXTevKColorID(reg), GXColor{r_.Byte(), r_.Byte(), r_.Byte(), r_.Byte()});
        }
        // Loading here, in each pass, is what brings the copy made by TextureCopy into use: it
        // replaces tex_[2], and the next Tev loads it.
        for (uint32_t m = 0; m < 3; ++m) GXLoadTexObj(&tex_[m], GXTexMapID(m));
    }

    void PixelOps() {
        if (r_.Chance(40)) {
            // The states drawn most: no alpha compare or fog, depth tested early, opaque, the usual blend
            // or the additive one (source alpha and one, whose sums pass 255).
            GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
            GXSetFog(GX_FOG_NONE, 0, 0, 0, 0, GXColor{0, 0, 0, 0});
            GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
            GXSetZCompLoc(GX_TRUE);
            // Half of these cases use the usual blend, a fifth the additive one (40% of the other
            // half) and the remaining 30% are opaque.
            if (r_.Chance(50)) GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
            else if (r_.Chance(40)) GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_ONE, GX_LO_CLEAR);
            else GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR);
            GXSetColorUpdate(GX_TRUE);
            GXSetAlphaUpdate(r_.Chance(50));
            GXSetDstAlpha(GX_FALSE, 0);
            GXSetCullMode(GX_CULL_NONE);
            // Leaves early, so line width and point size keep the values they had before this
            // pass.
            return;
        }
        GXSetAlphaCompare(r_.Chance(50) ? GX_ALWAYS : GXCompare(r_.Below(8)), r_.Byte(), GXAlphaOp(r_.Below(4)),
                          r_.Chance(50) ? GX_ALWAYS : GXCompare(r_.Below(8)), r_.Byte());
        static const GXFogType kFog[] = {GX_FOG_NONE,          GX_FOG_NONE,          GX_FOG_PERSP_LIN,
                                         GX_FOG_PERSP_EXP,     GX_FOG_PERSP_EXP2,    GX_FOG_PERSP_REVEXP,
                                         GX_FOG_PERSP_REVEXP2, GX_FOG_ORTHO_LIN,     GX_FOG_ORTHO_EXP,
                                         GX_FOG_ORTHO_REVEXP2};
        // The far value is at least 10 beyond the near one, so their difference, a divisor in the
        // fog equation, stays clear of zero. Both are the fog's own and do not follow the
        // projection. Start and end are drawn separately, so either may be the larger.
        float nz = r_.Uni(0.1f, 2), fz = nz + r_.Uni(10, 200);
        GXSetFog(r_.Chance(40) ? GX_FOG_NONE : kFog[r_.Below(10)], r_.Uni(nz, fz), r_.Uni(nz, fz), nz, fz, GXColor{r_.Byte(), r_.Byte(), r_.Byte(), 255});
        GXSetZMode(r_.Chance(70), r_.Chance(50) ? GX_LEQUAL : GXCompare(r_.Below(8)), r_.Chance(70));
        GXSetZCompLoc(r_.Chance(50));
        if (r_.Chance(30))  // the usual transparency blend, often the case drawn most
            GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
        else
            GXSetBlendMode(GXBlendMode(r_.Below(4)), GXBlendFactor(r_.Below(8)), GXBlendFactor(r_.Below(8)),
                           GXLogicOp(r_.Below(16)));
        GXSetColorUpdate(r_.Chance(85));
        GXSetAlphaUpdate(r_.Chance(70));
        GXSetDstAlpha(r_.Chance(20), r_.Byte());
        GXSetCullMode(GXCullMode(r_.Chance(60) ? 0 : r_.Below(4)));
        // Widths and sizes count sixths of a pixel, so 1 to 40 covers a sixth of a pixel to nearly
        // seven pixels.
        GXSetLineWidth(uint8_t(1 + r_.Below(40)), GX_TO_ZERO);
        GXSetPointSize(uint8_t(1 + r_.Below(40)), GX_TO_ZERO);
    }

    // Chooses all the state for one pass. The two flags come first because the helpers and
    // Primitive read them, and TexGens must precede Tev, which needs its count.
    void RandomState() {
        perspective_ = r_.Chance(35);
        lighting_ = r_.Chance(30);
        if (r_.Chance(30)) {
            uint32_t x = r_.Below(kW / 2), y = r_.Below(kH / 2);
            // The box is never empty and never leaves the frame: with x at 47 the width runs from
            // 1 to 49, so the right edge is at most 96.
            GXSetScissor(x, y, 1 + r_.Below(kW - x), 1 + r_.Below(kH - y));
        } else {
            GXSetScissor(0, 0, kW, kH);
        }
        GXSetViewport(r_.Uni(-4, 4), r_.Uni(-4, 4), float(kW) + r_.Uni(-8, 8), float(kH) + r_.Uni(-8, 8),
                      r_.Uni(0, 0.2f), r_.Uni(0.8f, 1));
        if (perspective_) {
            float nz = r_.Uni(0.5f, 2), fz = r_.Uni(10, 20);
            // GX clips depth to -w..0. With near 1 and far 11 the third row is -0.1 and -1.1: eye
            // z -1 gives -1 with w 1, the near plane, and -11 gives 0, the far plane.
            float p[4][4] = {{r_.Uni(1, 2), 0, r_.Uni(-0.2f, 0.2f), 0},
                             {0, r_.Uni(1, 2), r_.Uni(-0.2f, 0.2f), 0},
                             {0, 0, -nz / (fz - nz), -fz * nz / (fz - nz)},
                             {0, 0, -1, 0}};
            GXSetProjection(p, GX_PERSPECTIVE);
        } else {
            // Maps pixels straight to clip space: x 0 to 96 becomes -1 to 1, y 0 to 80 becomes 1
            // to -1, so y points down, and z 0 to 1 becomes -1 to 0, near to far.
            float p[4][4] = {{2.0f / kW, 0, 0, -1}, {0, -2.0f / kH, 0, 1}, {0, 0, 1, -1}, {0, 0, 0, 1}};
            GXSetProjection(p, GX_ORTHOGRAPHIC);
        }
        Matrices();
        RandomFormat();
        Lighting();
        TexGens();
        Tev();
        PixelOps();
    }

    // One vertex's bytes in the current format.
    void PutVertex(std::vector<uint8_t>& out, float x, float y, float z) {
        // GX reads vertices without any separators, so the order here must be the hardware's:
        // matrix index, position, normal, colours, texture coordinates. One byte too many or too
        // few would garble the rest of the list.
        const Format& f = fmt_;
        if (f.pnIdx) out.push_back(uint8_t(r_.Chance(50) ? GX_PNMTX0 : GX_PNMTX1));
        auto index = [&](const Attr& a) {
            // An index stays below 256 in both kinds, the size of the arrays; the 16-bit kind
            // sends a zero high byte first.
            uint32_t i = r_.Below(256);
            if (a.kind == GX_INDEX8) out.push_back(uint8_t(i));
            else out.push_back(0), out.push_back(uint8_t(i));
        };
        if (f.pos.kind == GX_DIRECT) {
            PutComp(out, f.pos.type, f.pos.frac, x);
            PutComp(out, f.pos.type, f.pos.frac, y);
            PutComp(out, f.pos.type, f.pos.frac, z);
        } else {
            index(f.pos);
        }
        if (f.nrm.kind == GX_DIRECT) {
            // GX fixes the fraction bits of normals at 6 for S8 and 14 for S16, whatever the
            // format says, so 1.0 is sent as 64 or 16384.
            uint32_t frac = f.nrm.type == GX_S8 ? 6 : f.nrm.type == GX_S16 ? 14 : 0;
            for (int k = 0; k < 3; ++k) PutComp(out, f.nrm.type, frac, r_.Uni(-1, 1));
        } else if (f.nrm.kind != GX_NONE) {
            index(f.nrm);
        }
        for (const Attr& c : f.col) {
            if (c.kind == GX_DIRECT)
                for (uint32_t k = 0; k < ColorBytes(c.type); ++k) out.push_back(r_.Byte());
            else if (c.kind != GX_NONE)
                index(c);
        }
        for (const Attr& t : f.tex) {
            if (t.kind == GX_DIRECT) {
                // Keeps the stored integer within 100, which fits even a signed byte: at frac 7
                // the range is 0.78, and 0.78 * 128 is about 100. Unsigned types start at 0.
                float range = t.type == GX_F32 ? 3.0f : 100.0f / float(1u << t.frac);
                bool sign = t.type == GX_S8 || t.type == GX_S16 || t.type == GX_F32;
                for (uint32_t k = 0; k < (t.count == GX_TEX_ST ? 2u : 1u); ++k)
                    PutComp(out, t.type, t.frac, r_.Uni(sign ? -range : 0, range));
            } else if (t.kind != GX_NONE) {
                index(t);
            }
        }
    }

    // A primitive of random kind and size written into a display list and called.
    void Primitive() {
        // 0x90 is listed three times, so it is drawn a third of the time.
        static const uint8_t kPrims[] = {0x80, 0x90, 0x90, 0x90, 0x98, 0xA0, 0xA8, 0xB0, 0xB8};
        uint8_t prim = kPrims[r_.Below(9)];
        uint32_t n = 3 + r_.Below(10);
        // Quads need four vertices each, so the count is 4, 8 or 12.
        if (prim == 0x80) n = 4 * (1 + r_.Below(3));
        // A draw command is the primitive kind with the vertex format in its low three bits, then
        // a 16-bit big-endian count: kind 0x90, format 5 and 7 vertices give 95 00 07. The count
        // stays at or below 12, so its high byte is 0.
        std::vector<uint8_t> bytes = {uint8_t(prim | vtxFmt_), 0, uint8_t(n)};
        bool far = r_.Chance(15);  // far off screen and beyond the depth range
        float size = r_.Chance(30) ? 60.0f : 15.0f;
        float cx = r_.Uni(-10, kW + 10), cy = r_.Uni(-10, kH + 10);
        for (uint32_t v = 0; v < n; ++v) {
            float x = cx + r_.Uni(-size, size), y = cy + r_.Uni(-size, size);
            if (far) x *= r_.Uni(-60, 60), y *= r_.Uni(-60, 60);
            float z = far ? r_.Uni(-3, 4) : r_.Uni(-0.4f, 1.4f);
            if (perspective_) z = r_.Uni(-1.5f, 1.8f);  // through the eye, near and far planes
            // With an indexed position, x, y and z go unused and the vertex comes from array 0.
            PutVertex(bytes, x, y, z);
        }
        // Twelve vertices of at most 49 bytes and the 3-byte header make 591 bytes, far below the
        // buffer; the extra 32 leave room for the padding.
        if (bytes.size() + 32 > sizeof gList) return;
        std::memcpy(gList, bytes.data(), bytes.size());
        // A list's length must be a multiple of 32, so 591 becomes 608. The tail is filled with
        // zeros, which GX takes as no-ops; otherwise leftovers of a longer earlier list would run
        // as commands.
        uint32_t len = uint32_t(bytes.size() + 31) & ~31u;
        std::memset(gList + bytes.size(), 0, len - bytes.size());
        GXCallDisplayList(gList, len);
        GXDrawDone();  // the list buffer is reused by the next primitive
    }

    void TextureCopy() {
        static const uint32_t kCopy[] = {GX_TF_RGBA8, GX_TF_RGB565, GX_TF_I8, GX_TF_IA8, GX_TF_RGB5A3, GX_CTF_R8};
        uint32_t fmt = kCopy[r_.Below(6)];
        // Keeps a 32x32 source inside the frame: x is at most 63 and y at most 47.
        uint16_t x = uint16_t(r_.Below(kW - 32)), y = uint16_t(r_.Below(kH - 32));
        bool box = r_.Chance(30);
        uint16_t w = box ? 64 : 32, h = box ? 64 : 32;
        // The box-filtered copy halves a 64x64 source, so both cases write 32x32 texels, at most
        // 4096 bytes of gCopy.
        if (box) x = 0, y = 0, w = 64, h = 64;
        GXSetTexCopySrc(x, y, w, h);
        GXSetTexCopyDst(uint16_t(box ? 32 : 32), uint16_t(box ? 32 : 32), fmt, box);
        GXCopyTex(gCopy, r_.Chance(30));
        // Holds back later drawing until the copy is finished, because the next passes may sample
        // it.
        GXPixModeSync();
        // The R8 copy format is not one a texture can be read in, so tex_[2] then keeps the
        // texture from MakeTextures; Draw still returns the copied bytes.
        if (fmt != GX_CTF_R8) {
            GXInitTexObj(&tex_[2], gCopy, 32, 32, fmt, GX_REPEAT, GX_CLAMP, GX_FALSE);
            GXInitTexObjLOD(&tex_[2], GXTexFilter(r_.Below(2)), GXTexFilter(r_.Below(2)), 0, 0, 0, GX_FALSE, GX_FALSE,
                            GX_ANISO_1);
        }
    }

    Rng r_;
    GXTexObj tex_[3];
    Format fmt_;
    GXVtxFmt vtxFmt_ = GX_VTXFMT0;
    bool perspective_ = false, lighting_ = false;
    uint8_t numTexGens_ = 1;
};

// Draws the scene of `seed` through the reference path and through the fast paths (on one thread and on
// three) and returns the index of the first word that differs, or -1 when all agree.
inline long CompareScene(uint64_t seed) {
    GXHost_SetThreads(1);
    GXHost_SetReferencePath(true);
    const std::vector<uint32_t> ref = Scene(seed).Draw();
    GXHost_SetReferencePath(false);
    long first = -1;
    for (unsigned threads : {1u, 3u}) {
        GXHost_SetThreads(threads);
        // A new Scene restarts the generator, so this draw sends the same commands as the
        // reference.
        const std::vector<uint32_t> fast = Scene(seed).Draw();
        // The size check comes first and guards the access to fast[i]; a length mismatch is
        // reported as index 0.
        for (size_t i = 0; i < ref.size() && first < 0; ++i)
            if (fast.size() != ref.size() || fast[i] != ref[i]) first = long(i);
        // A difference on one thread ends the search, so a difference first seen with three
        // threads means the single-threaded run agreed.
        if (first >= 0) break;
    }
    GXHost_SetThreads(0);
    return first;
}

}  // namespace gxdiff
