// The transform of a run of unlit vertices many at a time (TransformVertices) against LoadVertex and
// TransformVertex one vertex after another, byte for byte, on hand-made formats the random scenes do not
// reach: position and texture matrix rows carried per vertex, small integer attributes with fractions,
// coordinates of one component, post-transform matrices with and without normalisation (a zero
// coordinate among them), coordinates from an absent attribute, and the recorded form whose unreadable
// elements read as zero. Runs of lengths that end inside a vector and that span several batches.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <random>
#include <vector>

#include "platform/base/Endian.h"
#include "platform/gx/GPPipeline.h"
#include "platform/gx/GXRegs.h"

namespace {

using gp::AttrFmt;
using gp::OutVertex;
using gp::VertexLoader;
using gp::XfSetup;

AttrFmt Direct(uint8_t count, uint8_t type, uint8_t frac, uint8_t size) {
    return AttrFmt{1, count, type, frac, size, nullptr, 1.0f / float(1u << frac)};
}

// Matrix indices for the position and texture matrices 0 and 2; position s16 with a fraction, normal
// s8, colour 0 RGBA4, colour 1 RGB565, texture 0 f32 (s, t), texture 1 u8 (s only); with `recorded`,
// each vertex starts with the mask of unreadable elements.
VertexLoader Format(bool recorded) {
    VertexLoader L{};
    L.mtxIdx[0] = L.mtxIdx[1] = L.mtxIdx[3] = 1;
    L.pos = Direct(3, 3, 5, 6);
    L.nrm = Direct(3, 1, 6, 3);
    L.col[0] = AttrFmt{1, 4, 3, 0, 2, nullptr, 1.0f};
    L.col[1] = AttrFmt{1, 3, 0, 0, 2, nullptr, 1.0f};
    L.tex[0] = Direct(2, 4, 0, 8);
    L.tex[1] = Direct(1, 0, 3, 1);
    L.numTex = 2, L.texPresent[0] = 0, L.texPresent[1] = 1;
    L.anyIndexed = L.missMask = recorded;
    L.defPn = 3;
    for (unsigned t = 0; t < 8; ++t) L.defTex[t] = 10 + 3 * t;
    L.vertexSize = (recorded ? 2 : 0) + 3 + 6 + 3 + 2 + 2 + 8 + 1;
    return L;
}

// Two channels (colour 0 from the vertex with the material's alpha, colour 1 from the material with the
// vertex's alpha) and six coordinates: from texture 0, the position, the normal (its third component
// taken as 1), texture 2 (absent), the constant row and texture 1; post-transform matrices after them,
// coordinates 1 and 2 normalised first.
XfSetup State(bool ortho) {
    XfSetup X{};
    const float proj[6] = {0.8f, -0.1f, -1.3f, 0.2f, -0.9f, -1.1f};
    std::memcpy(X.proj, proj, sizeof proj);
    X.ortho = ortho;
    X.numChans = 2;
    X.chan[0].matVtx = true, X.chan[3].matVtx = true;
    const float mat[2][4] = {{10, 20, 30, 40}, {50, 60, 70, 80}};
    std::memcpy(X.mat, mat, sizeof mat);
    X.numTexGens = 6;
    const uint32_t rows[6] = {5, 0, 1, 7, 2, 6};
    for (unsigned t = 0; t < 6; ++t) X.gen[t] = {t != 0, t != 2, 0, rows[t]};
    X.dualTex = true;
    for (unsigned t = 0; t < 6; ++t) X.postGen[t] = (t == 1 || t == 2 ? 0x100u : 0u) | (7 * t + 1);
    X.plain = true;
    return X;
}

TEST(GXDifferential, BatchTransformMatchesVertexByVertex) {
    std::mt19937 rng(11);
    auto byte = [&] { return uint8_t(rng()); };
    std::vector<uint32_t> xf(gp::kXfMatrixWords);
    for (auto& w : xf) w = std::bit_cast<uint32_t>(std::uniform_real_distribution<float>(-2, 2)(rng));
    for (uint32_t k = 60 * 4; k < 63 * 4; ++k) xf[k] = 0;  // a matrix that gives (0, 0, 0): coordinate 2's now and then
    for (bool recorded : {false, true})
        for (bool ortho : {true, false})
            for (uint32_t n : {1u, 5u, 37u, 64u, 150u}) {
                const VertexLoader L = Format(recorded);
                const XfSetup X = State(ortho);
                std::vector<uint8_t> data(size_t(n) * L.vertexSize);
                for (uint32_t v = 0; v < n; ++v) {
                    uint8_t* d = data.data() + size_t(v) * L.vertexSize;
                    if (recorded) {
                        // Now and then the position, the normal, a colour or a coordinate unreadable.
                        const uint16_t miss = v % 3 ? 0 : uint16_t((1u << (v / 3 % 12)) & 0xF3);
                        std::memcpy(d, &miss, 2), d += 2;
                    }
                    d[0] = byte(), d[1] = byte(), d[2] = uint8_t(v % 5 == 0 ? 60 : byte());
                    d += 3;
                    for (unsigned i = 0; i < 6 + 3 + 2 + 2; ++i) d[i] = byte();
                    StoreBig<float>(d + 13, std::uniform_real_distribution<float>(-4, 4)(rng));
                    StoreBig<float>(d + 17, std::uniform_real_distribution<float>(-4, 4)(rng));
                    d[21] = byte();
                }
                std::vector<OutVertex> want(n), got(n);
                const uint8_t* p = data.data();
                gp::InVertex iv{};
                for (uint32_t v = 0; v < n; ++v) {
                    gp::LoadVertex(L, p, iv);
                    gp::TransformVertex(X, xf.data(), iv, want[v]);
                }
                const uint8_t* q = data.data();
                gp::TransformVertices(X, xf.data(), L, q, n, got.data());
                EXPECT_EQ(q, p) << "recorded " << recorded << ", run of " << n;
                for (uint32_t v = 0; v < n; ++v)
                    ASSERT_EQ(std::memcmp(&want[v], &got[v], sizeof(OutVertex)), 0)
                        << "recorded " << recorded << ", ortho " << ortho << ", run of " << n << ", vertex " << v;
            }
}

}  // namespace
