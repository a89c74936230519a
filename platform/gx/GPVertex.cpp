// Vertex loading: reads each vertex of a primitive as the vertex descriptor and the attribute format
// lay it out (direct data from the stream or indices into arrays), then assembles the primitive.
#include <cstring>
#include <vector>

#include "platform/base/Diag.h"
#include "platform/base/Endian.h"
#include "platform/gx/GPMemory.h"
#include "platform/gx/GPPipeline.h"
#include "platform/gx/GPState.h"
#include "platform/gx/GXHost.h"

namespace gp {
namespace {

enum AttrKind : uint8_t { kNone = 0, kDirect = 1, kIndex8 = 2, kIndex16 = 3 };

uint32_t CompSize(uint32_t type) {
    static const uint8_t kSize[8] = {1, 1, 2, 2, 4, 0, 0, 0};
    return kSize[type & 7];
}

uint32_t ColorSize(uint32_t type) {
    static const uint8_t kSize[8] = {2, 3, 4, 2, 3, 4, 0, 0};
    return kSize[type & 7];
}

uint32_t IndexBytes(uint8_t kind) { return kind == kIndex8 ? 1 : kind == kIndex16 ? 2 : 0; }

VecReader PickReader(uint32_t type, unsigned n);

void BuildLoader(VertexLoader& L, uint32_t fmt) {
    const State& s = St();
    L.fmt = fmt;
    uint32_t lo = s.cp[gxreg::kCPVcdLo], hi = s.cp[gxreg::kCPVcdHi];
    uint32_t a = s.cp[gxreg::kCPVatA + fmt], b = s.cp[gxreg::kCPVatB + fmt], c = s.cp[gxreg::kCPVatC + fmt];
    using gxreg::Bits;
    uint32_t size = 0;
    for (unsigned i = 0; i < 9; ++i) {
        L.mtxIdx[i] = uint8_t(Bits(lo, i, 1));
        size += L.mtxIdx[i];
    }
    L.pos = {uint8_t(Bits(lo, 9, 2)), uint8_t(Bits(a, 0, 1) ? 3 : 2), uint8_t(Bits(a, 1, 3)), uint8_t(Bits(a, 4, 5)), 0, nullptr, 1.0f};
    L.pos.size = uint8_t(L.pos.count * CompSize(L.pos.type));
    L.nbt = Bits(a, 9, 1) != 0;
    L.nrmIndex3 = L.nbt && Bits(a, 31, 1) != 0;
    uint8_t nType = uint8_t(Bits(a, 10, 3));
    L.nrm = {uint8_t(Bits(lo, 11, 2)), uint8_t(L.nbt ? 9 : 3), nType, uint8_t(CompSize(nType) == 1 ? 6 : 14), 0, nullptr, 1.0f};
    L.nrm.size = uint8_t(L.nrm.count * CompSize(nType));
    for (unsigned i = 0; i < 2; ++i) {
        uint8_t t = uint8_t(Bits(a, 14 + 4 * i, 3));
        L.col[i] = {uint8_t(Bits(lo, 13 + 2 * i, 2)), uint8_t(Bits(a, 13 + 4 * i, 1) ? 4 : 3), t, 0,
                    uint8_t(ColorSize(t)), nullptr, 1.0f};
    }
    // Texture coordinate formats: tex0 in VAT A, tex1-3 in B, tex4 split over B and C, tex5-7 in C.
    uint32_t tf[8][3] = {
        {Bits(a, 21, 1), Bits(a, 22, 3), Bits(a, 25, 5)}, {Bits(b, 0, 1), Bits(b, 1, 3), Bits(b, 4, 5)},
        {Bits(b, 9, 1), Bits(b, 10, 3), Bits(b, 13, 5)},  {Bits(b, 18, 1), Bits(b, 19, 3), Bits(b, 22, 5)},
        {Bits(b, 27, 1), Bits(b, 28, 3), Bits(c, 0, 5)},  {Bits(c, 5, 1), Bits(c, 6, 3), Bits(c, 9, 5)},
        {Bits(c, 14, 1), Bits(c, 15, 3), Bits(c, 18, 5)}, {Bits(c, 23, 1), Bits(c, 24, 3), Bits(c, 27, 5)},
    };
    for (unsigned i = 0; i < 8; ++i) {
        L.tex[i] = {uint8_t(Bits(hi, 2 * i, 2)), uint8_t(tf[i][0] ? 2 : 1), uint8_t(tf[i][1]), uint8_t(tf[i][2]), 0, nullptr, 1.0f};
        L.tex[i].size = uint8_t(L.tex[i].count * CompSize(L.tex[i].type));
    }
    auto pick = [](AttrFmt& f, unsigned n) {
        f.read = PickReader(f.type, n);
        f.scale = 1.0f / float(1u << f.frac);
    };
    pick(L.pos, L.pos.count);
    pick(L.nrm, L.nrm.kind != kDirect && L.nrmIndex3 ? 3 : L.nrm.count);
    for (auto& t : L.tex) pick(t, t.count);
    auto add = [&](const AttrFmt& f, unsigned indexCopies = 1) {
        if (f.kind == kDirect) size += f.size;
        else size += IndexBytes(f.kind) * indexCopies;
    };
    L.numTex = 0;
    for (uint8_t t = 0; t < 8; ++t)
        if (L.tex[t].kind != kNone) L.texPresent[L.numTex++] = t;
    add(L.pos);
    add(L.nrm, L.nrmIndex3 ? 3 : 1);
    add(L.col[0]);
    add(L.col[1]);
    for (auto& t : L.tex) add(t);
    L.vertexSize = size;
    L.anyIndexed = false;
    for (const AttrFmt* f : {&L.pos, &L.nrm, &L.col[0], &L.col[1]}) L.anyIndexed |= f->kind >= kIndex8;
    for (const auto& t : L.tex) L.anyIndexed |= t.kind >= kIndex8;
    L.missMask = false;
    L.defPn = gxreg::Bits(s.cp[gxreg::kCPMatIndexA], 0, 6);
    for (unsigned i = 0; i < 4; ++i) L.defTex[i] = gxreg::Bits(s.cp[gxreg::kCPMatIndexA], 6 + 6 * i, 6);
    for (unsigned i = 0; i < 4; ++i) L.defTex[4 + i] = gxreg::Bits(s.cp[gxreg::kCPMatIndexB], 6 * i, 6);
}

// The recorded form of L's vertices: every attribute direct, as its array element was when recorded
// (the normal's three elements of separately indexed normal, binormal and tangent one after another),
// with a mask of unreadable elements first when L reads arrays.
void BuildRecordLoader(const VertexLoader& L, VertexLoader& R) {
    R = L;
    if (!L.anyIndexed) return;
    R.missMask = true;
    uint32_t size = 2;
    for (unsigned i = 0; i < 9; ++i) size += L.mtxIdx[i];
    auto direct = [&](AttrFmt& f) {
        if (f.kind == kNone) return;
        f.kind = kDirect;
        size += f.size;
    };
    direct(R.pos);
    if (R.nrm.kind != kNone && L.nrmIndex3) R.nrm.read = PickReader(R.nrm.type, R.nrm.count);
    R.nrmIndex3 = false;
    direct(R.nrm);
    direct(R.col[0]);
    direct(R.col[1]);
    for (auto& t : R.tex) direct(t);
    R.vertexSize = size;
}

float ReadComp(const uint8_t* p, uint32_t type, float scale) {
    switch (type) {
        case 0: return float(p[0]) * scale;
        case 1: return float(int8_t(p[0])) * scale;
        case 2: return float(LoadBig<uint16_t>(p)) * scale;
        case 3: return float(LoadBig<int16_t>(p)) * scale;
        case 4: return LoadBig<float>(p);
        default: return 0.0f;
    }
}

void ReadVec(const uint8_t* p, const AttrFmt& f, unsigned n, float* out) {
    float scale = 1.0f / float(1u << f.frac);
    uint32_t cs = CompSize(f.type);
    for (unsigned i = 0; i < n; ++i) out[i] = ReadComp(p + i * cs, f.type, scale);
}

// ReadVec for one type and count, the switch taken at compile time.
template <uint32_t Type, unsigned N>
void ReadVecT(const uint8_t* p, float scale, float* out) {
    constexpr uint32_t cs = Type >= 4 ? 4 : Type >= 2 ? 2 : 1;
    for (unsigned i = 0; i < N; ++i) out[i] = ReadComp(p + i * cs, Type, scale);
}

template <uint32_t Type>
VecReader ReaderOf(unsigned n) {
    switch (n) {
        case 1: return ReadVecT<Type, 1>;
        case 2: return ReadVecT<Type, 2>;
        case 3: return ReadVecT<Type, 3>;
        default: return ReadVecT<Type, 9>;
    }
}

// The reader of `n` components of `type`, or null for the types that read as zero.
VecReader PickReader(uint32_t type, unsigned n) {
    switch (type) {
        case 0: return ReaderOf<0>(n);
        case 1: return ReaderOf<1>(n);
        case 2: return ReaderOf<2>(n);
        case 3: return ReaderOf<3>(n);
        case 4: return ReaderOf<4>(n);
        default: return nullptr;
    }
}

// Reads an attribute's components: through the format's own reader, or the general one on the
// reference path (and for the types that have no reader).
inline void ReadAttr(const uint8_t* d, const AttrFmt& f, unsigned n, float* out) {
    if (f.read && !gReferencePath) f.read(d, f.scale, out);
    else ReadVec(d, f, n, out);
}

void ReadColor(const uint8_t* p, uint32_t type, uint8_t* out) {
    auto x4 = [](uint32_t v) { return uint8_t(v << 4 | v); };
    auto x6 = [](uint32_t v) { return uint8_t(v << 2 | v >> 4); };
    switch (type) {
        case 0: {  // RGB565
            uint32_t v = LoadBig<uint16_t>(p);
            out[0] = uint8_t((v >> 11) << 3 | (v >> 13));
            out[1] = uint8_t(((v >> 5) & 63) << 2 | ((v >> 9) & 3));
            out[2] = uint8_t((v & 31) << 3 | ((v >> 2) & 7));
            out[3] = 255;
            break;
        }
        case 1: out[0] = p[0], out[1] = p[1], out[2] = p[2], out[3] = 255; break;
        case 2: out[0] = p[0], out[1] = p[1], out[2] = p[2], out[3] = 255; break;
        case 3: {  // RGBA4
            uint32_t v = LoadBig<uint16_t>(p);
            out[0] = x4(v >> 12), out[1] = x4((v >> 8) & 15), out[2] = x4((v >> 4) & 15), out[3] = x4(v & 15);
            break;
        }
        case 4: {  // RGBA6
            uint32_t v = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
            out[0] = x6(v >> 18), out[1] = x6((v >> 12) & 63), out[2] = x6((v >> 6) & 63), out[3] = x6(v & 63);
            break;
        }
        default: out[0] = p[0], out[1] = p[1], out[2] = p[2], out[3] = p[3]; break;
    }
}

// The element of array `arr` at `index`, or null when the array lies outside known memory.
const uint8_t* ArrayElem(uint32_t arr, uint32_t index, uint32_t size) {
    const State& s = St();
    uint32_t base = s.cp[gxreg::kCPArrayBase + arr];
    uint32_t stride = s.cp[gxreg::kCPArrayStride + arr] & 0xFF;
    return gpmem::Read(base + index * stride, size, "vertex array");
}

uint32_t ReadIndex(const uint8_t*& p, uint8_t kind) {
    if (kind == kIndex8) return *p++;
    uint32_t v = LoadBig<uint16_t>(p);
    p += 2;
    return v;
}

// Fetches an attribute (direct or indexed) and advances p; returns null if nothing is available.
const uint8_t* Fetch(const uint8_t*& p, const AttrFmt& f, uint32_t arr) {
    if (f.kind == kDirect) {
        const uint8_t* d = p;
        p += f.size;
        return d;
    }
    uint32_t idx = ReadIndex(p, f.kind);
    // An all-ones index skips the vertex on the hardware; reading it as an index is harmless here.
    return ArrayElem(arr, idx, f.size);
}

// Copies the n bytes of one small vertex element (at most 64) with a few fixed-size moves, the last
// overlapping the one before, instead of a memcpy of variable length: the library's or the compiler's
// general copy starts up slower than such an element takes to move.
inline void CopyElement(uint8_t* d, const uint8_t* s, uint32_t n) {
    if (n >= 16) {
        for (uint32_t i = 0; i + 16 < n; i += 16) std::memcpy(d + i, s + i, 16);
        std::memcpy(d + n - 16, s + n - 16, 16);
    } else if (n >= 8) {
        std::memcpy(d, s, 8);
        std::memcpy(d + n - 8, s + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(d, s, 4);
        std::memcpy(d + n - 4, s + n - 4, 4);
    } else if (n > 0) {
        d[0] = s[0];
        d[n / 2] = s[n / 2];
        d[n - 1] = s[n - 1];
    }
}

// Bits of the mask of unreadable elements in the recorded form.
constexpr uint32_t kMissPos = 1u << 0, kMissNrm = 1u << 1, kMissCol = 1u << 4, kMissTex = 1u << 6;

// Writes n vertices of format L at p in the recorded form of R into out.
void RecordVertices(const VertexLoader& L, const VertexLoader& R, const uint8_t* p, uint32_t n, uint8_t* out) {
    if (!R.missMask) {
        std::memcpy(out, p, size_t(n) * L.vertexSize);
        return;
    }
    const State& s = St();
    uint32_t mtx = 0;
    for (unsigned i = 0; i < 9; ++i) mtx += L.mtxIdx[i];
    // The arena of the last element read: elements inside it are read without asking the memory check
    // again (it would give the same pointer).
    uint64_t lo = 1, hi = 0;
    auto read = [&](uint32_t addr, uint32_t size) -> const uint8_t* {
        if (size > 0 && addr >= lo && uint64_t(addr) + size <= hi)
            return reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(addr));
        const uint8_t* d = gpmem::Read(addr, size, "vertex array");
        if (d) gpmem::ArenaBounds(addr, size, lo, hi);
        return d;
    };
    for (uint32_t v = 0; v < n; ++v) {
        uint8_t* mask = out;
        uint16_t miss = 0;
        out += 2;
        CopyElement(out, p, mtx);
        out += mtx, p += mtx;
        auto attr = [&](const AttrFmt& f, uint32_t arr, uint32_t bit) {
            if (f.kind == kNone) return;
            const uint8_t* d;
            if (f.kind == kDirect) {
                d = p;
                p += f.size;
            } else {
                const uint32_t idx = ReadIndex(p, f.kind);
                d = read(s.cp[gxreg::kCPArrayBase + arr] + idx * (s.cp[gxreg::kCPArrayStride + arr] & 0xFF), f.size);
            }
            if (d) CopyElement(out, d, f.size);
            else std::memset(out, 0, f.size), miss = uint16_t(miss | bit);
            out += f.size;
        };
        attr(L.pos, 0, kMissPos);
        if (L.nrm.kind != kNone && L.nrm.kind != kDirect && L.nrmIndex3) {
            uint32_t cs = CompSize(L.nrm.type) * 3;
            for (unsigned k = 0; k < 3; ++k) {
                uint32_t idx = ReadIndex(p, L.nrm.kind);
                uint32_t base = s.cp[gxreg::kCPArrayBase + 1] + cs * k;
                uint32_t stride = s.cp[gxreg::kCPArrayStride + 1] & 0xFF;
                const uint8_t* d = read(base + idx * stride, cs);
                if (d) CopyElement(out, d, cs);
                else std::memset(out, 0, cs), miss = uint16_t(miss | (kMissNrm << k));
                out += cs;
            }
        } else {
            attr(L.nrm, 1, kMissNrm);
        }
        attr(L.col[0], 2, kMissCol);
        attr(L.col[1], 3, kMissCol << 1);
        for (unsigned k = 0; k < L.numTex; ++k) attr(L.tex[L.texPresent[k]], 4 + L.texPresent[k], kMissTex << L.texPresent[k]);
        std::memcpy(mask, &miss, 2);
    }
}

VertexLoader gLoader, gRecord;
uint64_t gRecordOf = ~0ull;  // serial of the loader gRecord was made from
std::vector<OutVertex> gOut;

}  // namespace

void LoadVertex(const VertexLoader& L, const uint8_t*& p, InVertex& iv) {
    uint32_t miss = 0;
    if (L.missMask) {
        uint16_t m;
        std::memcpy(&m, p, 2);
        p += 2;
        miss = m;
    }
    iv.pnMtx = L.mtxIdx[0] ? (*p++ & 63) : L.defPn;
    for (unsigned i = 0; i < 8; ++i) iv.texMtx[i] = L.mtxIdx[1 + i] ? (*p++ & 63) : L.defTex[i];
    iv.pos[0] = iv.pos[1] = iv.pos[2] = 0.0f;
    if (L.pos.kind != kNone) {
        const uint8_t* d = Fetch(p, L.pos, 0);
        if (d && !(miss & kMissPos)) ReadAttr(d, L.pos, L.pos.count, iv.pos);
    }
    iv.hasNrm = L.nrm.kind != kNone;
    // Without normals in the format, texture generation from normals reads zeros (never what an
    // earlier primitive left behind): they stay zero from the start of the primitive.
    if (iv.hasNrm) {
        std::memset(iv.nrm, 0, sizeof iv.nrm);
        if (L.nrm.kind != kDirect && L.nrmIndex3) {
            // Normal, binormal and tangent each by their own index.
            uint32_t cs = CompSize(L.nrm.type) * 3;
            for (unsigned k = 0; k < 3; ++k) {
                uint32_t idx = ReadIndex(p, L.nrm.kind);
                const State& st = St();
                uint32_t base = st.cp[gxreg::kCPArrayBase + 1] + cs * k;
                uint32_t stride = st.cp[gxreg::kCPArrayStride + 1] & 0xFF;
                if (const uint8_t* d = gpmem::Read(base + idx * stride, cs, "vertex array"))
                    ReadAttr(d, L.nrm, 3, iv.nrm + 3 * k);
            }
        } else if (const uint8_t* d = Fetch(p, L.nrm, 1)) {
            const uint32_t nm = miss & (7 * kMissNrm);
            if (nm == 0) {
                ReadAttr(d, L.nrm, L.nrm.count, iv.nrm);
            } else if (L.nrm.count == 9) {
                // Recorded normal, binormal and tangent of which some could not be read.
                uint32_t cs = CompSize(L.nrm.type) * 3;
                for (unsigned k = 0; k < 3; ++k)
                    if (!(nm & (kMissNrm << k))) ReadVec(d + cs * k, L.nrm, 3, iv.nrm + 3 * k);
            }
        }
    }
    for (unsigned c = 0; c < 2; ++c) {
        iv.hasCol[c] = L.col[c].kind != kNone;
        if (!iv.hasCol[c]) continue;
        iv.col[c][0] = iv.col[c][1] = iv.col[c][2] = iv.col[c][3] = 0;
        const uint8_t* d = Fetch(p, L.col[c], 2 + c);
        if (d && !(miss & (kMissCol << c))) ReadColor(d, L.col[c].type, iv.col[c]);
    }
    // Coordinates the format lacks stay zero from the start of the primitive.
    for (unsigned k = 0; k < L.numTex; ++k) {
        unsigned t = L.texPresent[k];
        iv.tex[t][0] = iv.tex[t][1] = 0.0f;
        const uint8_t* d = Fetch(p, L.tex[t], 4 + t);
        if (d && !(miss & (kMissTex << t))) ReadAttr(d, L.tex[t], L.tex[t].count, iv.tex[t]);
    }
}

namespace {

constexpr uint32_t kLanes = VertexBatch::kMax;

// n vertices' components of one attribute, Type and N fixed, into out[i * kLanes + v].
template <uint32_t Type, unsigned N>
void ReadLanesT(const uint8_t* q, uint32_t stride, uint32_t n, float scale, float* out) {
    constexpr uint32_t cs = Type >= 4 ? 4 : Type >= 2 ? 2 : 1;
    for (uint32_t v = 0; v < n; ++v, q += stride)
        for (unsigned i = 0; i < N; ++i) out[i * kLanes + v] = ReadComp(q + i * cs, Type, scale);
}

template <uint32_t Type>
void ReadLanesN(const uint8_t* q, uint32_t stride, uint32_t n, unsigned count, float scale, float* out) {
    switch (count) {
        case 1: return ReadLanesT<Type, 1>(q, stride, n, scale, out);
        case 2: return ReadLanesT<Type, 2>(q, stride, n, scale, out);
        case 3: return ReadLanesT<Type, 3>(q, stride, n, scale, out);
        default: return ReadLanesT<Type, 9>(q, stride, n, scale, out);
    }
}

// The `count` components of attribute f of n vertices, `stride` bytes apart from q on; the types that
// read as zero give zeros.
void ReadLanes(const AttrFmt& f, unsigned count, const uint8_t* q, uint32_t stride, uint32_t n, float* out) {
    switch (f.type) {
        case 0: return ReadLanesN<0>(q, stride, n, count, f.scale, out);
        case 1: return ReadLanesN<1>(q, stride, n, count, f.scale, out);
        case 2: return ReadLanesN<2>(q, stride, n, count, f.scale, out);
        case 3: return ReadLanesN<3>(q, stride, n, count, f.scale, out);
        case 4: return ReadLanesN<4>(q, stride, n, count, f.scale, out);
        default:
            for (unsigned i = 0; i < count; ++i) std::memset(out + i * kLanes, 0, n * sizeof(float));
    }
}

inline uint32_t PackColor(const uint8_t* c) {
    return uint32_t(c[0]) << 24 | uint32_t(c[1]) << 16 | uint32_t(c[2]) << 8 | c[3];
}

template <uint32_t Type>
void ReadColorLanesT(const uint8_t* q, uint32_t stride, uint32_t n, uint32_t* out) {
    for (uint32_t v = 0; v < n; ++v, q += stride) {
        if constexpr (Type >= 5) {
            out[v] = LoadBig<uint32_t>(q);
        } else {
            uint8_t c[4];
            ReadColor(q, Type, c);
            out[v] = PackColor(c);
        }
    }
}

void ReadColorLanes(uint32_t type, const uint8_t* q, uint32_t stride, uint32_t n, uint32_t* out) {
    switch (type) {
        case 0: return ReadColorLanesT<0>(q, stride, n, out);
        case 1: return ReadColorLanesT<1>(q, stride, n, out);
        case 2: return ReadColorLanesT<2>(q, stride, n, out);
        case 3: return ReadColorLanesT<3>(q, stride, n, out);
        case 4: return ReadColorLanesT<4>(q, stride, n, out);
        default: return ReadColorLanesT<5>(q, stride, n, out);
    }
}

// Zeros the block of sixteen lanes that lane n falls in, in `rows` arrays of a batch: cleared before
// the run is read into its lanes, so the lanes past it read as zeros (and matrix row 0).
template <class T>
inline void ClearLastBlock(T* a, unsigned rows, uint32_t n) {
    for (unsigned r = 0; r < rows; ++r) std::memset(a + r * kLanes + (n & ~15u), 0, 16 * sizeof(T));
}

// LoadVertices for formats that read arrays in place: vertex by vertex, so the arrays are read in the
// same order as by LoadVertex.
void LoadVerticesOneByOne(const VertexLoader& L, const uint8_t*& p, uint32_t n, uint32_t need, VertexBatch& b) {
    InVertex iv{};
    for (uint32_t v = 0; v < n; ++v) {
        LoadVertex(L, p, iv);
        if (L.mtxIdx[0]) b.pnMtx[v] = uint8_t(iv.pnMtx);
        for (unsigned t = 0; t < 8; ++t)
            if (L.mtxIdx[1 + t]) b.texMtx[t][v] = uint8_t(iv.texMtx[t]);
        for (unsigned i = 0; i < 3; ++i) b.pos[i][v] = iv.pos[i];
        if (need & kBatchNrm)
            for (unsigned i = 0; i < 9; ++i) b.nrm[i][v] = iv.nrm[i];
        for (unsigned c = 0; c < 2; ++c)
            if (need & (kBatchCol0 << c)) b.col[c][v] = iv.hasCol[c] ? PackColor(iv.col[c]) : ~0u;
        for (unsigned t = 0; t < 8; ++t)
            if (need & (kBatchTex0 << t)) b.tex[t][0][v] = iv.tex[t][0], b.tex[t][1][v] = iv.tex[t][1];
    }
}

bool gDrawPixels = true;

}  // namespace

void LoadVertices(const VertexLoader& L, const uint8_t*& p, uint32_t n, uint32_t need, VertexBatch& b) {
    // Lanes past the run read as zeros (and matrix row 0) in the transform's vector loops.
    if (n & 15) {
        if (L.mtxIdx[0]) ClearLastBlock(b.pnMtx, 1, n);
        for (unsigned t = 0; t < 8; ++t)
            if (L.mtxIdx[1 + t]) ClearLastBlock(b.texMtx[t], 1, n);
        ClearLastBlock(b.pos[0], 3, n);
        if (need & kBatchNrm) ClearLastBlock(b.nrm[0], 9, n);
        for (unsigned c = 0; c < 2; ++c)
            if (need & (kBatchCol0 << c)) ClearLastBlock(b.col[c], 1, n);
        for (unsigned t = 0; t < 8; ++t)
            if (need & (kBatchTex0 << t)) ClearLastBlock(b.tex[t][0], 2, n);
    }
    if (L.anyIndexed && !L.missMask) {
        LoadVerticesOneByOne(L, p, n, need, b);
    } else {
        // Every attribute lies in the vertex at a fixed offset: each is read for all vertices in one pass.
        const uint32_t stride = L.vertexSize;
        const uint8_t* q = p + (L.missMask ? 2 : 0);
        auto indices = [&](uint8_t* out) {
            for (uint32_t v = 0; v < n; ++v) out[v] = q[v * stride] & 63;
            ++q;
        };
        if (L.mtxIdx[0]) indices(b.pnMtx);
        for (unsigned t = 0; t < 8; ++t)
            if (L.mtxIdx[1 + t]) indices(b.texMtx[t]);
        if (L.pos.kind != kNone) {
            ReadLanes(L.pos, L.pos.count, q, stride, n, b.pos[0]);
            if (L.pos.count < 3) std::memset(b.pos[2], 0, n * sizeof(float));
            q += L.pos.size;
        } else {
            std::memset(b.pos, 0, sizeof b.pos);
        }
        if (L.nrm.kind != kNone) {
            if (need & kBatchNrm) {
                ReadLanes(L.nrm, L.nrm.count, q, stride, n, b.nrm[0]);
                if (L.nrm.count < 9) std::memset(b.nrm[3], 0, 6 * kLanes * sizeof(float));
            }
            q += L.nrm.size;
        } else if (need & kBatchNrm) {
            std::memset(b.nrm, 0, sizeof b.nrm);
        }
        for (unsigned c = 0; c < 2; ++c) {
            const bool want = need & (kBatchCol0 << c);
            if (L.col[c].kind != kNone) {
                if (want) ReadColorLanes(L.col[c].type, q, stride, n, b.col[c]);
                q += L.col[c].size;
            } else if (want) {
                std::memset(b.col[c], 0xFF, sizeof b.col[c]);
            }
        }
        for (unsigned t = 0; t < 8; ++t) {
            const bool want = need & (kBatchTex0 << t);
            if (L.tex[t].kind != kNone) {
                if (want) {
                    ReadLanes(L.tex[t], L.tex[t].count, q, stride, n, b.tex[t][0]);
                    if (L.tex[t].count < 2) std::memset(b.tex[t][1], 0, n * sizeof(float));
                }
                q += L.tex[t].size;
            } else if (want) {
                std::memset(b.tex[t], 0, sizeof b.tex[t]);
            }
        }
        if (L.missMask) {
            // Elements that could not be read when the vertices were recorded read as zero.
            for (uint32_t v = 0; v < n; ++v) {
                uint16_t miss;
                std::memcpy(&miss, p + v * stride, 2);
                if (miss == 0) continue;
                if (miss & kMissPos) b.pos[0][v] = b.pos[1][v] = b.pos[2][v] = 0.0f;
                if (need & kBatchNrm)
                    for (unsigned k = 0; k < 3; ++k)
                        if (miss & (kMissNrm << k)) b.nrm[3 * k][v] = b.nrm[3 * k + 1][v] = b.nrm[3 * k + 2][v] = 0.0f;
                for (unsigned c = 0; c < 2; ++c)
                    if ((need & (kBatchCol0 << c)) && (miss & (kMissCol << c))) b.col[c][v] = 0;
                for (unsigned t = 0; t < 8; ++t)
                    if ((need & (kBatchTex0 << t)) && (miss & (kMissTex << t))) b.tex[t][0][v] = b.tex[t][1][v] = 0.0f;
            }
        }
        p += size_t(n) * stride;
    }
}

bool Primitive(const uint8_t* data, uint32_t size, uint32_t* consumed) {
    if (size < 3) return false;
    uint8_t op = data[0];
    uint32_t fmt = op & 7;
    uint32_t prim = op & 0xF8;
    uint32_t n = LoadBig<uint16_t>(data + 1);
    State& s = St();
    if (gLoader.serial != s.vtxSerial || gLoader.fmt != fmt) {
        BuildLoader(gLoader, fmt);
        gLoader.serial = s.vtxSerial;
    }
    const VertexLoader& L = gLoader;
    uint64_t need = 3 + uint64_t(n) * L.vertexSize;
    if (need > size) return false;
    *consumed = uint32_t(need);
    if (n == 0 || !gDrawPixels) return true;

    const uint8_t* p = data + 3;
    InVertex iv{};
    if (L.pos.kind == kNone) {
        // Nothing can be drawn without positions; the arrays are still read as the format says.
        for (uint32_t v = 0; v < n; ++v) LoadVertex(L, p, iv);
        return true;
    }
    const XfSetup& X = PrepareTransform();
    PrepareRaster();
    if (RasterThreads() > 1) {
        // The raster threads load and transform it; only what it reads from memory is copied now.
        if (gRecordOf != gLoader.serial || gRecord.fmt != fmt) {
            BuildRecordLoader(L, gRecord);
            gRecordOf = gLoader.serial;
        }
        uint8_t* out = RecordPrimitive(prim, n, n * gRecord.vertexSize, gRecord);
        RecordVertices(L, gRecord, p, n, out);
        return true;
    }
    // Each vertex is loaded and transformed in turn (positions, once loaded, are never needed again).
    gOut.resize(n);
    TransformVertices(X, s.xf, L, p, n, gOut.data());
    DrawPrimitive(prim, gOut.data(), n);
    return true;
}

}  // namespace gp

void GXHost_SetDrawPixels(bool on) {
    gp::RasterFlush();
    gp::gDrawPixels = on;
}
