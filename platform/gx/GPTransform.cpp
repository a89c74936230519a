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

// Vector types of W float lanes and their integer twins, for the transform of a batch of vertices.
template <unsigned W>
struct Lanes;
template <>
struct Lanes<4> {
    typedef float F __attribute__((vector_size(16)));
    typedef uint32_t U __attribute__((vector_size(16)));
    typedef int32_t I __attribute__((vector_size(16)));
};
template <>
struct Lanes<8> {
    typedef float F __attribute__((vector_size(32)));
    typedef uint32_t U __attribute__((vector_size(32)));
    typedef int32_t I __attribute__((vector_size(32)));
};
template <>
struct Lanes<16> {
    typedef float F __attribute__((vector_size(64)));
    typedef uint32_t U __attribute__((vector_size(64)));
    typedef int32_t I __attribute__((vector_size(64)));
};

constexpr uint32_t kLanes = VertexBatch::kMax;

// Four lanes of four component rows a, b, c, d (lanes 16-byte aligned) as four vectors, one a lane.
inline void Transpose4(const float* a, const float* b, const float* c, const float* d, __m128* r) {
    r[0] = _mm_load_ps(a), r[1] = _mm_load_ps(b), r[2] = _mm_load_ps(c), r[3] = _mm_load_ps(d);
    _MM_TRANSPOSE4_PS(r[0], r[1], r[2], r[3]);
}

// The low three lanes of r into out[0, 3), writing nothing past them.
inline void Store3(float* out, __m128 r) {
    _mm_storel_pi(reinterpret_cast<__m64*>(out), r);
    _mm_store_ss(out + 2, _mm_movehl_ps(r, r));
}

// Lanes of a constant source component: zeros, and ones (a coordinate's third component when the
// source has none).
alignas(64) constexpr float kZeros[kLanes] = {};
alignas(64) constexpr float kOnes[kLanes] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                             1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                             1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

// The twelve words of the 3 x 4 matrix at row `row` of matrix memory.
inline void LoadMatrix(const uint32_t* xf, uint32_t row, float* m) {
    for (unsigned k = 0; k < 12; ++k) m[k] = std::bit_cast<float>(xf[row * 4 + k]);
}

// Lane l of m gets the matrix at row rows[l].
template <unsigned W>
inline void GatherMatrices(const uint32_t* xf, const uint8_t* rows, float (*m)[W]) {
    for (unsigned l = 0; l < W; ++l) {
        const uint32_t* r = xf + rows[l] * 4;
        for (unsigned k = 0; k < 12; ++k) m[k][l] = std::bit_cast<float>(r[k]);
    }
}

#define KORVO_LOADF(a) ({ VF v_; std::memcpy(&v_, (a), sizeof v_); v_; })
#define KORVO_LOADU(a) ({ VU v_; std::memcpy(&v_, (a), sizeof v_); v_; })
#define KORVO_STOREF(a, v) ({ VF v_ = (v); std::memcpy((a), &v_, sizeof v_); })
// Row r of a matrix times (x, y, z, 1): from zero, the three products in turn, then the fourth column,
// as MulRows3 sums them, so each lane gives the same bits as one vertex there. The matrix is one for
// every lane (twelve floats at m), or one a lane (twelve rows of lanes at m) when `varies`.
#define KORVO_ROW_ONE(m, r, x, y, z) \
    ((((VF{} + (m)[4 * (r)] * (x)) + (m)[4 * (r) + 1] * (y)) + (m)[4 * (r) + 2] * (z)) + (m)[4 * (r) + 3] * 1.0f)
#define KORVO_ROW_LANES(m, r, x, y, z)                                                                      \
    ((((VF{} + KORVO_LOADF(m[4 * (r)]) * (x)) + KORVO_LOADF(m[4 * (r) + 1]) * (y)) +                       \
      KORVO_LOADF(m[4 * (r) + 2]) * (z)) + KORVO_LOADF(m[4 * (r) + 3]) * 1.0f)
#define KORVO_ROW(varies, lanes, one, r, x, y, z) \
    ((varies) ? KORVO_ROW_LANES(lanes, r, x, y, z) : KORVO_ROW_ONE(one, r, x, y, z))

// The transform of a run of vertices for a state that XfSetup::plain accepts (no lighting, so no
// normals are transformed; every texture coordinate in use made by a matrix), W vertices at a time:
// loaded a batch at a time attribute by attribute, each lane doing exactly the arithmetic
// TransformVertex does for one vertex, then written out vertex by vertex.
template <unsigned W>
[[gnu::always_inline]] inline void TransformRunT(const XfSetup& X, const uint32_t* xf, const VertexLoader& L,
                                                 const uint8_t*& p, uint32_t n, OutVertex* out) {
    using VF = typename Lanes<W>::F;
    using VU = typename Lanes<W>::U;
    using VI = typename Lanes<W>::I;
    const unsigned numChans = X.numChans < 2 ? X.numChans : 2, numGens = X.numTexGens;

    // What the batches must hold, and where each coordinate's source comes from.
    uint32_t need = 0;
    for (unsigned c = 0; c < numChans; ++c)
        if (X.chan[c].matVtx || X.chan[c + 2].matVtx) need |= kBatchCol0 << c;
    for (unsigned t = 0; t < numGens; ++t) {
        const uint32_t row = X.gen[t].row;
        if (row == 1 || row == 3 || row == 4) need |= kBatchNrm;
        if (row >= 5 && row <= 12) need |= kBatchTex0 << (row - 5);
    }
    alignas(64) VertexBatch b;
    const float* src[8][3];
    for (unsigned t = 0; t < numGens; ++t) {
        const auto& g = X.gen[t];
        const float** s = src[t];
        s[0] = s[1] = kZeros, s[2] = kOnes;
        switch (g.row) {
            case 0: s[0] = b.pos[0], s[1] = b.pos[1], s[2] = b.pos[2]; break;
            case 1: s[0] = b.nrm[0], s[1] = b.nrm[1], s[2] = b.nrm[2]; break;
            case 3: s[0] = b.nrm[6], s[1] = b.nrm[7], s[2] = b.nrm[8]; break;
            case 4: s[0] = b.nrm[3], s[1] = b.nrm[4], s[2] = b.nrm[5]; break;
            default:
                if (g.row >= 5 && g.row <= 12) s[0] = b.tex[g.row - 5][0], s[1] = b.tex[g.row - 5][1];
                break;
        }
        if (!g.abc1) s[2] = kOnes;
    }

    // Matrices whose row no vertex carries, read once; those of rows the vertices carry, gathered into
    // lanes for each W vertices.
    float pm[12], tm[8][12], post[8][12];
    alignas(64) float pmLanes[12][W], tmLanes[8][12][W];
    const bool pnVaries = L.mtxIdx[0] != 0;
    bool tmVaries[8];
    if (!pnVaries) LoadMatrix(xf, L.defPn & 63, pm);
    for (unsigned t = 0; t < numGens; ++t) {
        tmVaries[t] = L.mtxIdx[1 + t] != 0;
        if (!tmVaries[t]) LoadMatrix(xf, L.defTex[t] & 63, tm[t]);
        if (X.dualTex) LoadMatrix(xf, gxreg::kXFPostMem / 4 + (X.postGen[t] & 63), post[t]);
    }

    alignas(64) float res[36][W];  // clip 4, then 4 a channel, then 3 a coordinate
    for (unsigned c = 0; c < numChans; ++c)
        for (unsigned k = 0; k < 4; ++k)
            if (!X.chan[k < 3 ? c : c + 2].matVtx)
                for (unsigned l = 0; l < W; ++l) res[4 + 4 * c + k][l] = X.mat[c][k];
    const float* proj = X.proj;

    while (n > 0) {
        const uint32_t bn = n < kLanes ? n : kLanes;
        LoadVertices(L, p, bn, need, b);
        for (uint32_t i = 0; i < bn; i += W) {
            if (pnVaries) GatherMatrices<W>(xf, b.pnMtx + i, pmLanes);
            const VF x = KORVO_LOADF(b.pos[0] + i), y = KORVO_LOADF(b.pos[1] + i), z = KORVO_LOADF(b.pos[2] + i);
            const VF e0 = KORVO_ROW(pnVaries, pmLanes, pm, 0, x, y, z), e1 = KORVO_ROW(pnVaries, pmLanes, pm, 1, x, y, z),
                     e2 = KORVO_ROW(pnVaries, pmLanes, pm, 2, x, y, z);
            if (X.ortho) {
                KORVO_STOREF(res[0], proj[0] * e0 + proj[1]);
                KORVO_STOREF(res[1], proj[2] * e1 + proj[3]);
                KORVO_STOREF(res[2], proj[4] * e2 + proj[5]);
                KORVO_STOREF(res[3], VF{} + 1.0f);
            } else {
                KORVO_STOREF(res[0], proj[0] * e0 + proj[1] * e2);
                KORVO_STOREF(res[1], proj[2] * e1 + proj[3] * e2);
                KORVO_STOREF(res[2], proj[4] * e2 + proj[5]);
                KORVO_STOREF(res[3], -e2);
            }
            for (unsigned c = 0; c < numChans; ++c) {
                if (!(need & (kBatchCol0 << c))) continue;
                const VU raw = KORVO_LOADU(b.col[c] + i);
                for (unsigned k = 0; k < 4; ++k) {
                    if (!X.chan[k < 3 ? c : c + 2].matVtx) continue;
                    const VI byte = VI((raw >> (24 - 8 * k)) & 255u);
                    KORVO_STOREF(res[4 + 4 * c + k], __builtin_convertvector(byte, VF));
                }
            }
            for (unsigned t = 0; t < numGens; ++t) {
                const auto& g = X.gen[t];
                if (tmVaries[t]) GatherMatrices<W>(xf, b.texMtx[t] + i, tmLanes[t]);
                const VF s0 = KORVO_LOADF(src[t][0] + i), s1 = KORVO_LOADF(src[t][1] + i),
                         s2 = KORVO_LOADF(src[t][2] + i);
                VF o0 = KORVO_ROW(tmVaries[t], tmLanes[t], tm[t], 0, s0, s1, s2),
                   o1 = KORVO_ROW(tmVaries[t], tmLanes[t], tm[t], 1, s0, s1, s2),
                   o2 = g.stq ? KORVO_ROW(tmVaries[t], tmLanes[t], tm[t], 2, s0, s1, s2) : VF{} + 1.0f;
                if (X.dualTex) {
                    if ((X.postGen[t] >> 8) & 1) {
                        // Normalised first: per lane, as the square root and the test are.
                        const VF len2 = o0 * o0 + o1 * o1 + o2 * o2;
                        alignas(64) float l2[W], v[3][W];
                        KORVO_STOREF(l2, len2);
                        KORVO_STOREF(v[0], o0);
                        KORVO_STOREF(v[1], o1);
                        KORVO_STOREF(v[2], o2);
                        for (unsigned l = 0; l < W; ++l) {
                            const float len = std::sqrt(l2[l]);
                            if (len > 0.0f) v[0][l] /= len, v[1][l] /= len, v[2][l] /= len;
                        }
                        o0 = KORVO_LOADF(v[0]), o1 = KORVO_LOADF(v[1]), o2 = KORVO_LOADF(v[2]);
                    }
                    const VF q0 = KORVO_ROW_ONE(post[t], 0, o0, o1, o2), q1 = KORVO_ROW_ONE(post[t], 1, o0, o1, o2),
                             q2 = KORVO_ROW_ONE(post[t], 2, o0, o1, o2);
                    o0 = q0, o1 = q1, o2 = q2;
                }
                KORVO_STOREF(res[12 + 3 * t], o0);
                KORVO_STOREF(res[13 + 3 * t], o1);
                KORVO_STOREF(res[14 + 3 * t], o2);
            }
            // Out vertex by vertex, four lanes at a time turned into four vertices' components: the
            // channels and coordinates not in use from the blank vertex in a few wide copies, those in
            // use over them.
            const uint32_t lanes = bn - i < W ? bn - i : W;
            for (uint32_t l = 0; l < lanes; l += 4) {
                OutVertex* o = out + i + l;
                const unsigned m = lanes - l < 4 ? lanes - l : 4;
                for (unsigned j = 0; j < m; ++j) std::memcpy(o[j].col, kBlank.col, sizeof o->col + sizeof o->tex);
                __m128 r[4];
                Transpose4(res[0] + l, res[1] + l, res[2] + l, res[3] + l, r);
                for (unsigned j = 0; j < m; ++j) _mm_storeu_ps(o[j].clip, r[j]);
                for (unsigned c = 0; c < numChans; ++c) {
                    Transpose4(res[4 + 4 * c] + l, res[5 + 4 * c] + l, res[6 + 4 * c] + l, res[7 + 4 * c] + l, r);
                    for (unsigned j = 0; j < m; ++j) _mm_storeu_ps(o[j].col[c], r[j]);
                }
                for (unsigned t = 0; t < numGens; ++t) {
                    Transpose4(res[12 + 3 * t] + l, res[13 + 3 * t] + l, res[14 + 3 * t] + l, kZeros, r);
                    // The fourth lane's zero lands on the next coordinate's s, which is either written
                    // after it or the blank's zero; the last coordinate has no next one.
                    if (t < 7)
                        for (unsigned j = 0; j < m; ++j) _mm_storeu_ps(o[j].tex[t], r[j]);
                    else
                        for (unsigned j = 0; j < m; ++j) Store3(o[j].tex[t], r[j]);
                }
            }
        }
        out += bn;
        n -= bn;
    }
}

#undef KORVO_ROW
#undef KORVO_ROW_LANES
#undef KORVO_ROW_ONE
#undef KORVO_STOREF
#undef KORVO_LOADU
#undef KORVO_LOADF

__attribute__((target("avx2,avx512f,avx512bw"))) void TransformRun16(const XfSetup& X, const uint32_t* xf,
                                                                       const VertexLoader& L, const uint8_t*& p,
                                                                       uint32_t n, OutVertex* out) {
    TransformRunT<16>(X, xf, L, p, n, out);
}
__attribute__((target("avx2"))) void TransformRun8(const XfSetup& X, const uint32_t* xf, const VertexLoader& L,
                                                   const uint8_t*& p, uint32_t n, OutVertex* out) {
    TransformRunT<8>(X, xf, L, p, n, out);
}
void TransformRun4(const XfSetup& X, const uint32_t* xf, const VertexLoader& L, const uint8_t*& p, uint32_t n,
                   OutVertex* out) {
    TransformRunT<4>(X, xf, L, p, n, out);
}

// The widest form the host runs (chosen once, as the span loops are).
using TransformRunFn = void (*)(const XfSetup&, const uint32_t*, const VertexLoader&, const uint8_t*&, uint32_t,
                                OutVertex*);
const TransformRunFn gTransformRun = HostAvx512() ? TransformRun16 : HostAvx2() ? TransformRun8 : TransformRun4;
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
    if (!X.plain || gReferencePath) {
        // Attributes the format lacks stay zero from the start of the run (LoadVertex leaves them).
        InVertex iv{};
        for (uint32_t v = 0; v < n; ++v) {
            LoadVertex(L, p, iv);
            TransformVertex(X, xf, iv, out[v]);
        }
        return;
    }
    gTransformRun(X, xf, L, p, n, out);
}

}  // namespace gp
