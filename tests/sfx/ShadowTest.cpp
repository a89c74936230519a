// Projected shadows: the look-up table, the ground height the shadow falls on, the planar projection and
// the rectangle it fits, the refusal of rectangles without area, and the ground runs gathered under the
// rectangle (texture coordinates, material 47, the vertex and element caps, the 10-yard limit).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "course/Shadow.h"
#include "platform/gx/GXRecorder.h"
#include "shot/MaterialTypes.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/SfxFixture.h"
#include "tests/support/TerrainFixture.h"
#include "tools/writers/TerrainWriter.h"

namespace {

using namespace sfx_fixture;

uint16_t Entry(int i) {
    const uint8_t* t = SH_gspCurrentShadowMgr->aucTlut;
    return uint16_t(t[2 * i] << 8 | t[2 * i + 1]);
}

class Shadows : public ::testing::Test {
protected:
    void SetUp() override { shadowInitModule(0); }
    void TearDown() override {
        shadowCloseModule();
        terrain_fixture::Release();
        terrain_fixture::ClearMaterials();
    }
    // A flat grid at height 5 of 1-yard cells from (x0, z0); cells listed in `material47` get material 47.
    void Ground(uint32_t columns, uint32_t rows, float x0, float z0, const std::vector<int>& material47 = {}) {
        std::vector<terrain_fixture::Material> list(48, {kMatClassFairway, 0, 0.5f});
        terrain_fixture::SetMaterials(materials_, list);
        Ter_gTerrainGameDataMgr.spTerrain = nullptr;
        std::vector<uint8_t> cells(columns * rows, 0);
        for (int c : material47) cells[size_t(c)] = 47;
        ASSERT_NE(terrain_fixture::Install(writers::WriteTgd(writers::MakeTgdGrid(
                      columns, rows, x0, z0, 1.0f, std::vector<float>((columns + 1) * (rows + 1), 5.0f), cells))),
                  nullptr);
    }
    void Rectangle(float cx, float cz, float hx, float hz) {
        SH_SShadowMgr* m = SH_gspCurrentShadowMgr;
        m->Centre[0] = cx;
        m->Centre[1] = 5.0f;
        m->Centre[2] = cz;
        m->Centre[3] = 1.0f;
        m->fHalfWidth = hx;
        m->fHalfDepth = hz;
    }
    // The runs under the current rectangle: elements, with the vertex count.
    int32_t Gather(int32_t* vertices) {
        SH_SShadowMgr* m = SH_gspCurrentShadowMgr;
        const float cx = m->Centre[0], cz = m->Centre[2], hx = m->fHalfWidth, hz = m->fHalfDepth;
        const float A[4] = {cx - hx, 5, cz - hz, 1}, B[4] = {cx - hx, 5, cz + hz, 1}, C[4] = {cx + hx, 5, cz - hz, 1},
                    D[4] = {cx + hx, 5, cz + hz, 1};
        const int32_t n =
            Ter_GetGroundPolyList(Ter_gTerrainGameDataMgr.GetTGD(), A, B, C, D, SH_gpRefList, SH_MAX_ELEMENTS, 0x60);
        return SH_iGatherGround(n, vertices);
    }
    Module fx;
    std::vector<TGD_MaterialInfo> materials_;
};

TEST_F(Shadows, TheLookUpTableGivesOneShadowColour) {
    shadowDepBuildCLUT(32);
    EXPECT_EQ(Entry(0), 0x0000);
    EXPECT_EQ(Entry(1), 0x0000);
    for (int i : {2, 3, 128, 255}) EXPECT_EQ(Entry(i), 0x2020) << i;
    EXPECT_EQ(SH_gspCurrentShadowMgr->iGrassShadow, 1);
    EXPECT_EQ(SH_gspCurrentShadowMgr->iTextureWidth, 256);
    shadowInitModule(1);  // again, with the other value
    EXPECT_EQ(Entry(2), 0x3030);
}

TEST_F(Shadows, TheProjectionFlattensOntoThePlaneAwayFromTheLight) {
    const float L[3] = {0.0f, 100.0f, 0.0f};
    float S[4][4];
    SH_vBuildProjection(L, 2.0f, S);
    // (1, 3, 0) seen from (0, 100, 0) lands on y = 2 at x = 98 / 97.
    const float p[4] = {1.0f, 3.0f, 0.0f, 1.0f};
    float q[4];
    for (int j = 0; j < 4; ++j) q[j] = p[0] * S[0][j] + p[1] * S[1][j] + p[2] * S[2][j] + p[3] * S[3][j];
    EXPECT_NEAR(q[0] / q[3], 98.0f / 97.0f, 1e-5f);
    EXPECT_NEAR(q[1] / q[3], 2.0f, 1e-5f);
    EXPECT_NEAR(q[2] / q[3], 0.0f, 1e-5f);
    // A box of 1 x 2 x 1 standing on the ground: its shadow from straight above is its own footprint.
    const float lo[3] = {9.5f, 2.0f, 19.5f}, hi[3] = {10.5f, 4.0f, 20.5f};
    float centre[4], hx, hz;
    const float high[3] = {10.0f, 100000.0f, 20.0f};
    SH_vBuildProjection(high, 2.0f, S);
    ASSERT_TRUE(SH_bFitRectangle(S, lo, hi, 2.0f, centre, &hx, &hz));
    EXPECT_NEAR(centre[0], 10.0f, 1e-3f);
    EXPECT_NEAR(centre[2], 20.0f, 1e-3f);
    EXPECT_FLOAT_EQ(centre[1], 2.0f);
    EXPECT_NEAR(hx, 0.5f, 1e-3f);
    EXPECT_NEAR(hz, 0.5f, 1e-3f);
}

TEST_F(Shadows, ARectangleWithoutAreaIsRefused) {
    DiagCapture diag;
    float S[4][4];
    const float L[3] = {0.0f, 100.0f, 0.0f};
    SH_vBuildProjection(L, 0.0f, S);
    float centre[4] = {7, 7, 7, 7}, hx = 3, hz = 3;
    const float point[3] = {1.0f, 1.0f, 1.0f};
    EXPECT_FALSE(SH_bFitRectangle(S, point, point, 0.0f, centre, &hx, &hz)) << "half extents of 0";
    const float nan = std::nanf("");
    const float bad[3] = {nan, 1.0f, nan};
    EXPECT_FALSE(SH_bFitRectangle(S, point, bad, 0.0f, centre, &hx, &hz));
    EXPECT_FLOAT_EQ(hx, 3.0f) << "nothing is stored";
    EXPECT_TRUE(diag.contains("refused"));
}

TEST_F(Shadows, TextureCoordinatesRunFromThePlusEdgesToTheMinusEdges) {
    Ground(2, 2, 9.5f, 19.5f);
    Rectangle(10.0f, 20.0f, 0.5f, 0.5f);
    int32_t vertices = 0;
    const int32_t elements = Gather(&vertices);
    ASSERT_GT(elements, 0);
    bool sawNear = false, sawFar = false;
    for (int32_t v = 0; v < vertices; ++v) {
        const float x = shad_pVtxs[3 * v], y = shad_pVtxs[3 * v + 1], z = shad_pVtxs[3 * v + 2];
        EXPECT_FLOAT_EQ(y, 5.01f) << "raised by the fudge";
        EXPECT_EQ(shad_pColors[4 * v + 3], 0x80);
        EXPECT_EQ(shad_pIndices[v], v);
        if (x == 10.5f && z == 20.5f) {
            sawNear = true;
            EXPECT_FLOAT_EQ(shad_pTexCoords[2 * v], 0.0f);
            EXPECT_FLOAT_EQ(shad_pTexCoords[2 * v + 1], 0.0f);
        }
        if (x == 9.5f && z == 19.5f) {
            sawFar = true;
            EXPECT_FLOAT_EQ(shad_pTexCoords[2 * v], 1.0f);
            EXPECT_FLOAT_EQ(shad_pTexCoords[2 * v + 1], 1.0f);
        }
    }
    EXPECT_TRUE(sawNear);
    EXPECT_TRUE(sawFar);
    for (int32_t e = 0; e < elements; ++e) EXPECT_EQ(shad_pElementInfo[e].uiKind, 0u);
}

TEST_F(Shadows, GroundOfMaterial47TakesNoShadow) {
    Ground(2, 1, 0.0f, 0.0f);
    Rectangle(1.0f, 0.5f, 0.9f, 0.4f);
    int32_t vertices = 0;
    const int32_t both = Gather(&vertices);
    Ground(2, 1, 0.0f, 0.0f, {1});
    Rectangle(1.0f, 0.5f, 0.9f, 0.4f);
    const int32_t one = Gather(&vertices);
    EXPECT_GT(both, 0);
    EXPECT_LT(one, both);
    for (int32_t v = 0; v < vertices; ++v) EXPECT_LE(shad_pVtxs[3 * v], 1.0f) << "only the left cell";
}

TEST_F(Shadows, RunsBeyondTheCapsAreLeftOut) {
    Ground(1, 1, 0.0f, 0.0f);
    Rectangle(0.5f, 0.5f, 0.4f, 0.4f);
    int32_t vertices = 0;
    ASSERT_GT(Gather(&vertices), 0);
    const TGD_PolygonReference real = SH_gpRefList[0];
    // 1,024 runs of two vertices: both caps reached exactly.
    for (TGD_PolygonReference& r : SH_gpRefList) {
        r = real;
        r.ucTriangles = 0;
    }
    EXPECT_EQ(SH_iGatherGround(SH_MAX_ELEMENTS, &vertices), 1024);
    EXPECT_EQ(vertices, 2048);
    // A run that would overflow the vertices is skipped and a smaller one after it still fits.
    for (int i = 0; i < 1021; ++i) SH_gpRefList[i].ucTriangles = 0;  // 2,042 vertices
    SH_gpRefList[1021].ucTriangles = 2;                              // 2,046
    SH_gpRefList[1022].ucTriangles = 2;                              // 2,050: left out
    SH_gpRefList[1023].ucTriangles = 0;                              // 2,048
    EXPECT_EQ(SH_iGatherGround(SH_MAX_ELEMENTS, &vertices), 1023);
    EXPECT_EQ(vertices, 2048);
    // A run reaching past the strip positions is left out.
    SH_gpRefList[0].ucTriangles = 200;
    EXPECT_EQ(SH_iGatherGround(1, &vertices), 0);
}

TEST_F(Shadows, LongShadowsAreNotDrawn) {
    Ground(30, 30, -15.0f, -15.0f);
    struct Case {
        float half;
        bool drawn;
    } cases[] = {{10.0f, true}, {10.01f, false}, {0.0f, false}};
    for (const Case& c : cases) {
        Rectangle(0.0f, 0.0f, c.half, 1.0f);
        GXRecorder_Start();
        shadowRenderMapToGround(nullptr, SH_SHADOW_GOLFER, 0);
        GXRecorder_Stop();
        EXPECT_EQ(!GXRecorder_Find("GXLoadTlut").empty(), c.drawn) << c.half;
    }
}

TEST_F(Shadows, TheShadowFallsOnALedgeJustAboveTheFeetAndOtherwiseOnTheGroundBelow) {
    // Ground at 0 and a ledge at 3 over the same 10-yard cell: a covering surface within 0.25 above the
    // feet takes the shadow, one farther above does not; below every surface the lowest ground answers.
    EXPECT_FLOAT_EQ(SH_fShadowGroundHeight(std::array<float, 3>{5.0f, 2.0f, 5.0f}.data()), 0.0f) << "no terrain";
    std::vector<terrain_fixture::Material> list(48, {kMatClassFairway, 0, 0.5f});
    terrain_fixture::SetMaterials(materials_, list);
    writers::TgdDesc d = writers::MakeTgdGrid(1, 1, 0.0f, 0.0f, 10.0f, std::vector<float>(4, 0.0f), {0});
    const uint32_t base = uint32_t(d.Vertices.size() / 3);
    d.Vertices.insert(d.Vertices.end(), {0, 3, 0, 0, 3, 10, 10, 3, 0, 10, 3, 10});
    d.Cells[0].Strips.push_back(writers::AddStrip(d, {base, base + 1, base + 2, base + 3}, {1, 1}, {0, 0, 0}));
    ASSERT_NE(terrain_fixture::Install(writers::WriteTgd(d)), nullptr);
    const struct {
        float y, h;
    } cases[] = {{2.8f, 3.0f}, {2.75f, 3.0f}, {2.7f, 0.0f}, {1.0f, 0.0f}, {3.5f, 3.0f}, {-0.5f, 0.0f}};
    for (const auto& c : cases) {
        const float feet[3] = {5.0f, c.y, 5.0f};
        EXPECT_FLOAT_EQ(SH_fShadowGroundHeight(feet), c.h) << c.y;
    }
}

TEST_F(Shadows, ACharacterWithoutItsBonesCastsNoShadow) {
    Rectangle(1.0f, 2.0f, 3.0f, 4.0f);
    shadowGenerateTexture(nullptr, SH_SHADOW_GOLFER, 0);
    EXPECT_FLOAT_EQ(SH_gspCurrentShadowMgr->fHalfWidth, 3.0f) << "the last rectangle stays";
}

}  // namespace
