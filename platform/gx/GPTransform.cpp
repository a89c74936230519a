// Transform unit: position and normal matrices, projection, the two colour channels with their lights,
// and texture-coordinate generation.
#include <immintrin.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "platform/gx/GPPipeline.h"
#include "platform/gx/GPState.h"

namespace gp {
namespace {

XfSetup gX;

inline float F(uint32_t addr) { return std::bit_cast<float>(St().xf[addr]); }

void Unpack(uint32_t rgba, float* out) {
    out[0] = float(rgba >> 24), out[1] = float((rgba >> 16) & 255), out[2] = float((rgba >> 8) & 255),
    out[3] = float(rgba & 255);
}

// out[0..2] = the three 4-wide rows at m times (v, 1), the rows side by side in vector lanes. Each lane
// sums from zero, the three products in turn, then the fourth column: the order of a plain row-by-row
// loop, so the results are the same to the bit.
inline void MulRows3(const uint32_t* m, const float* v, float* out) {
    __m128 c0 = _mm_loadu_ps(reinterpret_cast<const float*>(m));
    __m128 c1 = _mm_loadu_ps(reinterpret_cast<const float*>(m + 4));
    __m128 c2 = _mm_loadu_ps(reinterpret_cast<const float*>(m + 8));
    __m128 c3 = _mm_setzero_ps();
    _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
    __m128 r = _mm_add_ps(_mm_setzero_ps(), _mm_mul_ps(c0, _mm_set1_ps(v[0])));
    r = _mm_add_ps(r, _mm_mul_ps(c1, _mm_set1_ps(v[1])));
    r = _mm_add_ps(r, _mm_mul_ps(c2, _mm_set1_ps(v[2])));
    r = _mm_add_ps(r, _mm_mul_ps(c3, _mm_set1_ps(1.0f)));
    alignas(16) float f[4];
    _mm_store_ps(f, r);
    out[0] = f[0], out[1] = f[1], out[2] = f[2];
}

// A 3 x 4 matrix of matrix memory (its first word at m) transposed into four columns, as MulRows3 reads
// it, so that vertices sharing the matrix transpose it once.
inline void LoadColumns(const uint32_t* m, __m128* c) {
    c[0] = _mm_loadu_ps(reinterpret_cast<const float*>(m));
    c[1] = _mm_loadu_ps(reinterpret_cast<const float*>(m + 4));
    c[2] = _mm_loadu_ps(reinterpret_cast<const float*>(m + 8));
    c[3] = _mm_setzero_ps();
    _MM_TRANSPOSE4_PS(c[0], c[1], c[2], c[3]);
}

// MulRows3 with the columns loaded: the same operations in the same order. Lane 3 holds nothing useful.
inline __m128 MulColumns(const __m128* c, const float* v) {
    __m128 r = _mm_add_ps(_mm_setzero_ps(), _mm_mul_ps(c[0], _mm_set1_ps(v[0])));
    r = _mm_add_ps(r, _mm_mul_ps(c[1], _mm_set1_ps(v[1])));
    r = _mm_add_ps(r, _mm_mul_ps(c[2], _mm_set1_ps(v[2])));
    return _mm_add_ps(r, _mm_mul_ps(c[3], _mm_set1_ps(1.0f)));
}

// The low three lanes of r into out[0, 3), writing nothing past them.
inline void Store3(float* out, __m128 r) {
    _mm_storel_pi(reinterpret_cast<__m64*>(out), r);
    _mm_store_ss(out + 2, _mm_movehl_ps(r, r));
}

// The columns of the matrices a run of vertices uses, each transposed when its row first differs from
// the vertex before: slot 0 the position matrix, 1 + t texture coordinate t's, 9 + t its post-transform
// matrix (rows counted from the start of matrix memory).
struct ColumnCache {
    uint32_t row[17];
    __m128 c[17][4];
    ColumnCache() { std::memset(row, 0xFF, sizeof row); }
    const __m128* Get(const uint32_t* xf, unsigned slot, uint32_t r) {
        if (row[slot] != r) row[slot] = r, LoadColumns(xf + r * 4, c[slot]);
        return c[slot];
    }
};

// What TransformVertex gives a channel or texture coordinate not in use: colour 0, coordinate (0, 0, 1).
constexpr OutVertex kBlank = {{0, 0, 0, 0},
                              {{0, 0, 0, 0}, {0, 0, 0, 0}},
                              {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}}};
static_assert(offsetof(OutVertex, tex) == offsetof(OutVertex, col) + sizeof(OutVertex::col));

// The projection of an eye-space position to clip space (orthographic or perspective, as the state's).
inline void Project(const XfSetup& X, const float* eye, float* clip) {
    const float* p = X.proj;
    if (X.ortho) {
        clip[0] = p[0] * eye[0] + p[1];
        clip[1] = p[2] * eye[1] + p[3];
        clip[2] = p[4] * eye[2] + p[5];
        clip[3] = 1.0f;
    } else {
        clip[0] = p[0] * eye[0] + p[1] * eye[2];
        clip[1] = p[2] * eye[1] + p[3] * eye[2];
        clip[2] = p[4] * eye[2] + p[5];
        clip[3] = -eye[2];
    }
}

// TransformVertex for a state that XfSetup::plain accepts: no lighting (so no normals are transformed),
// every texture coordinate in use made by a matrix. The same arithmetic.
inline void TransformPlain(const XfSetup& X, const uint32_t* xf, const InVertex& in, OutVertex& out,
                           ColumnCache& cc) {
    alignas(16) float eye[4];
    _mm_store_ps(eye, MulColumns(cc.Get(xf, 0, in.pnMtx & 63), in.pos));
    Project(X, eye, out.clip);
    // The channels and coordinates not in use, from the blank vertex in a few wide copies; those in
    // use are written over them.
    std::memcpy(out.col, kBlank.col, sizeof out.col + sizeof out.tex);
    for (unsigned c = 0; c < X.numChans && c < 2; ++c) {
        float* o = out.col[c];
        float vtx[4] = {255, 255, 255, 255};
        if (in.hasCol[c])
            for (unsigned i = 0; i < 4; ++i) vtx[i] = in.col[c][i];
        const float* rgb = X.chan[c].matVtx ? vtx : X.mat[c];
        o[0] = rgb[0], o[1] = rgb[1], o[2] = rgb[2];
        o[3] = X.chan[c + 2].matVtx ? vtx[3] : X.mat[c][3];
    }
    for (unsigned t = 0; t < X.numTexGens; ++t) {
        float* o = out.tex[t];
        const auto& g = X.gen[t];
        float src[3] = {0, 0, 1};
        switch (g.row) {
            case 0: src[0] = in.pos[0], src[1] = in.pos[1], src[2] = in.pos[2]; break;
            case 1: src[0] = in.nrm[0], src[1] = in.nrm[1], src[2] = in.nrm[2]; break;
            case 3: src[0] = in.nrm[6], src[1] = in.nrm[7], src[2] = in.nrm[8]; break;
            case 4: src[0] = in.nrm[3], src[1] = in.nrm[4], src[2] = in.nrm[5]; break;
            default:
                if (g.row >= 5 && g.row <= 12) src[0] = in.tex[g.row - 5][0], src[1] = in.tex[g.row - 5][1];
                break;
        }
        if (!g.abc1) src[2] = 1.0f;
        Store3(o, MulColumns(cc.Get(xf, 1 + t, in.texMtx[t] & 63), src));
        if (!g.stq) o[2] = 1.0f;
        if (X.dualTex) {
            const uint32_t pinfo = X.postGen[t];
            float v[3] = {o[0], o[1], o[2]};
            if ((pinfo >> 8) & 1) {
                float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
                if (len > 0.0f) v[0] /= len, v[1] /= len, v[2] /= len;
            }
            Store3(o, MulColumns(cc.Get(xf, 9 + t, gxreg::kXFPostMem / 4 + (pinfo & 63)), v));
        }
    }
}

void Light1(const XfSetup& X, const XfChanCtrl& c, unsigned comp0, unsigned comps, const float* eyePos, const float* n, float* lit) {
    for (unsigned l = 0; l < 8; ++l) {
        if (!(c.lights & (1u << l))) continue;
        const XfLight& L = X.light[l];
        float lv[3] = {L.pos[0] - eyePos[0], L.pos[1] - eyePos[1], L.pos[2] - eyePos[2]};
        float d2 = lv[0] * lv[0] + lv[1] * lv[1] + lv[2] * lv[2];
        float d = std::sqrt(d2);
        float ln[3] = {0, 0, 0};
        if (d > 0.0f) ln[0] = lv[0] / d, ln[1] = lv[1] / d, ln[2] = lv[2] / d;
        float ndotl = n[0] * ln[0] + n[1] * ln[1] + n[2] * ln[2];
        float diff = 1.0f;
        if (c.diffuse == 1) diff = ndotl;
        else if (c.diffuse == 2) diff = ndotl > 0.0f ? ndotl : 0.0f;
        float att = 1.0f;
        if (c.attn) {
            if (c.spot) {
                float cs = -(ln[0] * L.dir[0] + ln[1] * L.dir[1] + ln[2] * L.dir[2]);
                float a = L.cosAtt[0] + L.cosAtt[1] * cs + L.cosAtt[2] * cs * cs;
                float k = L.distAtt[0] + L.distAtt[1] * d + L.distAtt[2] * d2;
                att = (a > 0.0f ? a : 0.0f) / (k > 1e-6f ? k : 1e-6f);
            } else {
                // Specular: the light's direction holds the half-angle vector.
                float x = 0.0f;
                if (ndotl > 0.0f) {
                    float h = n[0] * L.dir[0] + n[1] * L.dir[1] + n[2] * L.dir[2];
                    x = h > 0.0f ? h : 0.0f;
                }
                float a = L.cosAtt[0] + L.cosAtt[1] * x + L.cosAtt[2] * x * x;
                float k = L.distAtt[0] + L.distAtt[1] * x + L.distAtt[2] * x * x;
                att = (a > 0.0f ? a : 0.0f) / (k > 1e-6f ? k : 1e-6f);
            }
        }
        for (unsigned i = comp0; i < comp0 + comps; ++i) lit[i] += L.color[i] * diff * att;
    }
}

}  // namespace

void CopyXfMatrices(uint32_t* out) {
    const uint32_t* xf = St().xf;
    std::memcpy(out, xf, 0x108 * sizeof(uint32_t));
    std::memcpy(out + gxreg::kXFNrmMem, xf + gxreg::kXFNrmMem, 0x66 * sizeof(uint32_t));
    std::memcpy(out + gxreg::kXFPostMem, xf + gxreg::kXFPostMem, 0x108 * sizeof(uint32_t));
}

const XfSetup& PrepareTransform() {
    const State& s = St();
    if (gX.serial == s.xfSerial) return gX;
    gX.serial = s.xfSerial;
    for (unsigned i = 0; i < 6; ++i) gX.proj[i] = F(gxreg::kXFProjection + i);
    gX.ortho = s.xf[gxreg::kXFProjection + 6] != 0;
    gX.numChans = s.xf[gxreg::kXFNumChans] & 3;
    gX.numTexGens = s.xf[gxreg::kXFNumTexGens] & 15;
    if (gX.numTexGens > 8) gX.numTexGens = 8;
    for (unsigned i = 0; i < 4; ++i) {
        uint32_t v = s.xf[gxreg::kXFColor0Ctrl + i];
        XfChanCtrl& c = gX.chan[i];
        c.matVtx = v & 1;
        c.enable = (v >> 1) & 1;
        c.lights = ((v >> 2) & 15) | (((v >> 11) & 15) << 4);
        c.ambVtx = (v >> 6) & 1;
        c.diffuse = (v >> 7) & 3;
        c.attn = (v >> 9) & 1;
        c.spot = (v >> 10) & 1;
    }
    for (unsigned i = 0; i < 2; ++i) {
        Unpack(s.xf[gxreg::kXFAmb0 + i], gX.amb[i]);
        Unpack(s.xf[gxreg::kXFMat0 + i], gX.mat[i]);
    }
    for (unsigned l = 0; l < 8; ++l) {
        uint32_t b = gxreg::kXFLightMem + l * 16;
        XfLight& L = gX.light[l];
        Unpack(s.xf[b + 3], L.color);
        for (unsigned i = 0; i < 3; ++i) {
            L.cosAtt[i] = F(b + 4 + i);
            L.distAtt[i] = F(b + 7 + i);
            L.pos[i] = F(b + 10 + i);
            L.dir[i] = F(b + 13 + i);
        }
    }
    for (unsigned i = 0; i < 8; ++i) {
        gX.texGen[i] = s.xf[gxreg::kXFTexGen + i];
        gX.postGen[i] = s.xf[gxreg::kXFPostTexGen + i];
        uint32_t info = gX.texGen[i];
        gX.gen[i] = {((info >> 1) & 1) != 0, ((info >> 2) & 1) != 0, (info >> 4) & 7, (info >> 7) & 31};
    }
    gX.dualTex = s.xf[gxreg::kXFDualTex] & 1;
    gX.lit = false;
    for (unsigned c = 0; c < 2 && c < gX.numChans; ++c) gX.lit = gX.lit || gX.chan[c].enable || gX.chan[c + 2].enable;
    gX.plain = !gX.lit;
    for (unsigned t = 0; t < gX.numTexGens; ++t) gX.plain = gX.plain && gX.gen[t].type == 0;
    return gX;
}

void TransformVertex(const XfSetup& X, const uint32_t* xf, const InVertex& in, OutVertex& out) {
    const uint32_t* pm = xf + (in.pnMtx & 63) * 4;
    float eye[3];
    MulRows3(pm, in.pos, eye);
    Project(X, eye, out.clip);

    // Transformed normals feed lighting only (texture generation reads the loaded ones).
    float n[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    if (in.hasNrm && X.lit) {
        const uint32_t* nm = xf + gxreg::kXFNrmMem + (in.pnMtx & 31) * 3;
        for (unsigned v = 0; v < 3; ++v)
            for (unsigned r = 0; r < 3; ++r) {
                float acc = 0.0f;
                for (unsigned c = 0; c < 3; ++c) acc += std::bit_cast<float>(nm[r * 3 + c]) * in.nrm[v * 3 + c];
                n[v * 3 + r] = acc;
            }
    }

    // Colour channels: channel c's colour uses control c, its alpha control 2 + c.
    for (unsigned c = 0; c < 2; ++c) {
        float* o = out.col[c];
        if (c >= X.numChans) {
            o[0] = o[1] = o[2] = o[3] = 0.0f;
            continue;
        }
        float vtx[4] = {255, 255, 255, 255};
        if (in.hasCol[c])
            for (unsigned i = 0; i < 4; ++i) vtx[i] = in.col[c][i];
        for (unsigned part = 0; part < 2; ++part) {
            const XfChanCtrl& cc = X.chan[c + 2 * part];
            unsigned c0 = part ? 3 : 0, nc = part ? 1 : 3;
            const float* mat = cc.matVtx ? vtx : X.mat[c];
            if (!cc.enable) {
                for (unsigned i = c0; i < c0 + nc; ++i) o[i] = mat[i];
                continue;
            }
            const float* amb = cc.ambVtx ? vtx : X.amb[c];
            float lit[4] = {amb[0], amb[1], amb[2], amb[3]};
            Light1(X, cc, c0, nc, eye, n, lit);
            for (unsigned i = c0; i < c0 + nc; ++i) {
                float l = lit[i] < 0.0f ? 0.0f : lit[i] > 255.0f ? 255.0f : lit[i];
                o[i] = mat[i] * l / 255.0f;
            }
        }
    }

    for (unsigned t = 0; t < 8; ++t) {
        float* o = out.tex[t];
        if (t >= X.numTexGens) {
            o[0] = o[1] = 0.0f, o[2] = 1.0f;
            continue;
        }
        const auto& g = X.gen[t];
        bool stq = g.stq, abc1 = g.abc1;
        uint32_t type = g.type, row = g.row;
        float src[3] = {0, 0, 1};
        switch (row) {
            case 0: src[0] = in.pos[0], src[1] = in.pos[1], src[2] = in.pos[2]; break;
            case 1: src[0] = in.nrm[0], src[1] = in.nrm[1], src[2] = in.nrm[2]; break;
            case 3: src[0] = in.nrm[6], src[1] = in.nrm[7], src[2] = in.nrm[8]; break;
            case 4: src[0] = in.nrm[3], src[1] = in.nrm[4], src[2] = in.nrm[5]; break;
            default:
                if (row >= 5 && row <= 12) src[0] = in.tex[row - 5][0], src[1] = in.tex[row - 5][1];
                break;
        }
        if (!abc1) src[2] = 1.0f;
        if (type == 2 || type == 3) {  // colour-to-coordinate
            const float* col = out.col[type - 2];
            o[0] = col[0] / 255.0f, o[1] = col[1] / 255.0f, o[2] = 1.0f;
            continue;
        }
        if (type != 0) {  // emboss: not used by the game; pass the source through
            o[0] = src[0], o[1] = src[1], o[2] = 1.0f;
            continue;
        }
        const uint32_t* tm = xf + (in.texMtx[t] & 63) * 4;
        MulRows3(tm, src, o);
        if (!stq) o[2] = 1.0f;
        if (X.dualTex) {
            uint32_t pinfo = X.postGen[t];
            float v[3] = {o[0], o[1], o[2]};
            if ((pinfo >> 8) & 1) {
                float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
                if (len > 0.0f) v[0] /= len, v[1] /= len, v[2] /= len;
            }
            const uint32_t* pt = xf + gxreg::kXFPostMem + (pinfo & 63) * 4;
            MulRows3(pt, v, o);
        }
    }
}

void TransformVertices(const XfSetup& X, const uint32_t* xf, const VertexLoader& L, const uint8_t*& p, uint32_t n,
                       OutVertex* out) {
    // Attributes the format lacks stay zero from the start of the run (LoadVertex leaves them).
    InVertex iv{};
    if (!X.plain || gReferencePath) {
        for (uint32_t v = 0; v < n; ++v) {
            LoadVertex(L, p, iv);
            TransformVertex(X, xf, iv, out[v]);
        }
        return;
    }
    ColumnCache cc;
    for (uint32_t v = 0; v < n; ++v) {
        LoadVertex(L, p, iv);
        TransformPlain(X, xf, iv, out[v], cc);
    }
}

}  // namespace gp
