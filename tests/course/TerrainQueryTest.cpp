// Ground queries, the strip filter and the look-up cache.
#include "tests/course/TerrainTestFixture.h"

using namespace terrain_test;

TEST_F(TerrainTest, PointsWithinAThousandthOfAYardOutsideAnEdgeCountAsInside) {
    const float a[3] = {0, 0, 0}, b[3] = {0, 0, 10}, c[3] = {10, 0, 0};
    const struct {
        float x, z;
        bool inside;
    } cases[] = {
        {2, 2, true}, {-0.0005f, 5, true}, {-0.002f, 5, false}, {5, -0.0005f, true}, {5, -0.002f, false},
        {5.0004f, 5.0004f, true}, {5.002f, 5.002f, false}, {20, 20, false},
    };
    for (const auto& k : cases) {
        float y = 99;
        EXPECT_EQ(Ter_PointInTriangleXZpY(a, b, c, k.x, k.z, &y), k.inside) << k.x << ", " << k.z;
        // Swapping b and c reverses the winding, so the answer must not rest on the sign of the
        // area. The null height pointer also shows that the height is optional.
        EXPECT_EQ(Ter_PointInTriangleXZpY(a, c, b, k.x, k.z, nullptr), k.inside) << "either winding";
    }
    // Using d for two corners leaves a triangle without area, which must be refused rather than
    // divided by.
    const float d[3] = {5, 0, 5};
    EXPECT_FALSE(Ter_PointInTriangleXZpY(a, d, d, 1, 1, nullptr)) << "degenerate";
}

TEST_F(TerrainTest, EveryHeightQueryAnswersNoGroundOutsideTheGrid) {
    TGD_TerrainInfo* tgd = Load(Flat(2, 2, 10, 1));
    ASSERT_TRUE(tgd);
    // The grid runs from 0 to 20, and its upper border is exclusive, so exactly 20 is already
    // outside. NaN, the infinities and 3e38 cannot become a cell index, so they have to be turned
    // away before any conversion to an integer.
    const float xs[] = {-0.01f, 20.0f, NAN, INFINITY, -INFINITY, 3e38f};
    for (float x : xs) {
        float p[4];
        P(p, x, 5, 5);
        SCOPED_TRACE(x);
        EXPECT_EQ(Ter_GetSupportingGroundHeight(tgd, p), Ter_kNoGround);
        EXPECT_EQ(Ter_GetCoveringGroundHeight(tgd, p), Ter_kNoGround);
        EXPECT_EQ(Ter_GetLowestGroundHeight(tgd, p), Ter_kNoGround);
        EXPECT_EQ(Ter_GetHighestGroundHeight(tgd, p), Ter_kNoGround);
        EXPECT_EQ(Ter_GetHighestPlayableGroundHeight(tgd, p), Ter_kNoGround);
        EXPECT_EQ(Ter_GetSupportingWorldHeight(tgd, p), Ter_kNoGround);
        TGD_MaterialInfo* m[2];
        float h[2];
        EXPECT_EQ(Ter_GetTerrainLayers(tgd, p, m, h, 2), 0);
        TGD_PolygonReference out[4];
        EXPECT_EQ(Ter_GetGroundPolyList(tgd, p, p, p, p, out, 4, 0), 0);
        // The sevens are a marker: a caller's normal must survive a query that finds nothing.
        float n[4] = {7, 7, 7, 7};
        EXPECT_FALSE(Ter_GetSupportingGroundNormal(tgd, p, n));
        EXPECT_EQ(n[0], 7.0f) << "the normal is written only when found";
    }
}

TEST_F(TerrainTest, SupportingAndCoveringQueriesPickByHeight) {
    // Two layers over one cell: ground at 0 and a ledge at 3 (a second strip of the same cell).
    writers::TgdDesc d = Flat(1, 1, 10, 0);
    // Vertices is a flat list of floats, three to a vertex, so its size over 3 is the index that
    // the first added vertex will get.
    const uint32_t base = uint32_t(d.Vertices.size() / 3);
    d.Vertices.insert(d.Vertices.end(), {0, 3, 0, 0, 3, 10, 10, 3, 0, 10, 3, 10});
    d.Cells[0].Strips.push_back(writers::AddStrip(d, {base, base + 1, base + 2, base + 3}, {1, 1}, {0, 0, kRough}));
    TGD_TerrainInfo* tgd = Load(d);
    ASSERT_TRUE(tgd);
    float p[4];
    // Both comparisons include equality: a point at y 3 is supported and covered by the ledge
    // alike, and one at y 0 by the ground. At y 1, between the layers, the answers split into 0
    // below and 3 above.
    const struct {
        float y, sup, cov;
    } cases[] = {{5, 3, Ter_kNoGround}, {3, 3, 3}, {1, 0, 3}, {0, 0, 0}, {-0.5f, Ter_kNoGround, 0}};
    for (const auto& c : cases) {
        P(p, 4, c.y, 4);
        EXPECT_EQ(Ter_GetSupportingGroundHeight(tgd, p), c.sup) << c.y;
        EXPECT_EQ(Ter_GetCoveringGroundHeight(tgd, p), c.cov) << c.y;
        float s, v;
        // The combined query must give the same pair as the two single ones, including no ground
        // on one side only.
        Ter_GetEnclosingGroundHeight(tgd, p, &s, &v);
        EXPECT_EQ(s, c.sup) << c.y;
        EXPECT_EQ(v, c.cov) << c.y;
    }
    // The lowest and highest queries look at the whole column and ignore the point's own y, here
    // far above both layers.
    P(p, 4, 100, 4);
    EXPECT_EQ(Ter_GetLowestGroundHeight(tgd, p), 0.0f);
    EXPECT_EQ(Ter_GetHighestGroundHeight(tgd, p), 3.0f);
    TGD_MaterialInfo* m[3] = {};
    float h[3];
    EXPECT_EQ(Ter_GetTerrainLayers(tgd, p, m, h, 3), 2) << "cell order, no sorting";
    EXPECT_EQ(h[0], 0.0f);
    EXPECT_EQ(m[1], &materials[kRough]);
    // With room for one layer the walk stops after the first in cell order, whatever its height.
    EXPECT_EQ(Ter_GetTerrainLayers(tgd, p, m, h, 1), 1);
    // Below the cell's bottom (-1) nothing supports; above its top (4) nothing covers.
    P(p, 4, -1.5f, 4);
    EXPECT_EQ(Ter_GetSupportingGroundHeight(tgd, p), Ter_kNoGround);
    P(p, 4, 4.5f, 4);
    EXPECT_EQ(Ter_GetCoveringGroundHeight(tgd, p), Ter_kNoGround);
}

TEST_F(TerrainTest, OnASharedEdgeOfEqualHeightTheFirstTriangleInCellOrderAnswers) {
    TGD_TerrainInfo* tgd = Load(Flat(1, 1, 10, 2));
    ASSERT_TRUE(tgd);
    float p[4];
    // The strip's two triangles meet along x + z = 10, so (5, 5) lies in both at the same height.
    // A later triangle must be strictly better to replace the one already found, which keeps the
    // answer stable.
    P(p, 5, 2, 5);  // on the diagonal both triangles of the strip share
    // Starting at 9, which is no triangle of this strip, proves that the 0 was written by the
    // query. It is set again before the second query for the same reason.
    uint32_t k = 9;
    TGD_PolygonReference* ref = nullptr;
    EXPECT_EQ(Ter_GetSupportingGroundTriangle(tgd, p, nullptr, &ref, nullptr, &k), 2.0f);
    EXPECT_EQ(k, 0u);
    k = 9;
    EXPECT_EQ(Ter_GetCoveringGroundTriangle(tgd, p, nullptr, &ref, nullptr, &k), 2.0f);
    EXPECT_EQ(k, 0u);
}

TEST_F(TerrainTest, PinStripsFollowThePlacementTheOverrideAndTeeThree) {
    // Ground at 0 and, over it, a strip at 1 carrying the variant flags under test.
    auto make = [&](uint8_t variant) {
        writers::TgdDesc d = Flat(1, 1, 10, 0);
        const uint32_t base = uint32_t(d.Vertices.size() / 3);
        d.Vertices.insert(d.Vertices.end(), {0, 1, 0, 0, 1, 10, 10, 1, 0, 10, 1, 10});
        writers::TgdExtra e;
        e.ucVariant = variant;
        d.Cells[0].Strips.push_back(writers::AddStrip(d, {base, base + 1, base + 2, base + 3}, {1, 1}, e));
        return Load(d);
    };
    float p[4];
    P(p, 4, 5, 4);
    // Variant bits 0 to 3 stand for the pin placements: 0x4 is 1 << 2, placement 2, and does not
    // meet the mask 0x1 of placement 0.
    TGD_TerrainInfo* tgd = make(0x4);
    ASSERT_TRUE(tgd);
    EXPECT_EQ(Ter_GetHighestGroundHeight(tgd, p), 0.0f) << "pin at placement 0";
    Ter_gUsePinPlacementOverride = true;
    Ter_giPinPlacementMaskOverride = 0x4;
    EXPECT_EQ(Ter_GetHighestGroundHeight(tgd, p), 1.0f) << "the override includes placement 2";
    EXPECT_EQ(Ter_GetSupportingGroundHeight(tgd, p), 0.0f) << "the supporting query ignores the override";
    Ter_gUsePinPlacementOverride = false;
    Ter_SetRoundFlagPosition(2);
    EXPECT_EQ(Ter_GetSupportingGroundHeight(tgd, p), 1.0f);
    Ter_SetRoundFlagPosition(0);

    tgd = make(0x20);
    gg.teeColour[0] = 3;
    EXPECT_EQ(Ter_GetHighestGroundHeight(tgd, p), 0.0f) << "bit 5 alone never passes";
    EXPECT_EQ(Ter_GetSupportingGroundHeight(tgd, p), 0.0f);
    // 0x2F sets all four placement bits plus bit 5, so the placement test passes for any pin and
    // only the tee decides.
    tgd = make(0x2F);
    EXPECT_EQ(Ter_GetHighestGroundHeight(tgd, p), 1.0f) << "on tee 3";
    gg.teeColour[0] = 1;
    EXPECT_EQ(Ter_GetHighestGroundHeight(tgd, p), 0.0f) << "off tee 3";
    EXPECT_EQ(Ter_GetSupportingGroundHeight(tgd, p), 1.0f) << "the supporting query ignores bit 5";
}

// The width type picks which entry of aiWidthLevel is compared, and the strip exists while that
// level lies within low to high, both ends included: here levels 2 and 3.
TEST_F(TerrainTest, WidthLevelsChooseStripsAndOddWidthTypesCountAsEveryWidth) {
    writers::TgdDesc d = Flat(1, 1, 10, 0);
    d.Extras[0].cWidthType = 1;
    d.Extras[0].cWidthLow = 2;
    d.Extras[0].cWidthHigh = 3;
    TGD_TerrainInfo* tgd = Load(d);
    float p[4];
    P(p, 4, 5, 4);
    const struct {
        int32_t level;
        float h;
    } cases[] = {{1, Ter_kNoGround}, {2, 0}, {3, 0}, {4, Ter_kNoGround}};
    for (const auto& c : cases) {
        Ter_gTerrainRendererMgr.aiWidthLevel[1] = c.level;
        EXPECT_EQ(Ter_GetHighestGroundHeight(tgd, p), c.h) << c.level;
    }
    // Type 5 names no width level, so the range 2 to 3 still in the record is not applied and the
    // strip is present.
    d.Extras[0].cWidthType = 5;
    tgd = Load(d);
    EXPECT_EQ(Ter_GetHighestGroundHeight(tgd, p), 0.0f);
}

TEST_F(TerrainTest, MaterialIndicesOutsideTheListAreNeverLookedUp) {
    TGD_TerrainInfo* tgd = Load(Flat(1, 1, 10, 0, 200));
    float p[4], n[4] = {};
    P(p, 4, 5, 4);
    // The pointer starts at a real material so that the null seen below must have been written by
    // the query.
    TGD_MaterialInfo* m = &materials[0];
    EXPECT_EQ(Ter_GetSupportingGroundData(tgd, p, &m, n), 0.0f);
    EXPECT_EQ(m, nullptr);
    EXPECT_FLOAT_EQ(n[1], 1.0f) << "the normal still comes";
    // Without a material a strip cannot be shown to be playable, so this query passes over it,
    // although the supporting query still returns its height.
    EXPECT_EQ(Ter_GetHighestPlayableGroundHeight(tgd, p), Ter_kNoGround);
}

TEST_F(TerrainTest, AmbientLightComesFromTheGroundAndIsOneWithoutIt) {
    writers::TgdDesc d = Flat(2, 1, 10, 0);
    // The light byte is scaled by 255: 102 / 255 = 0.4.
    for (auto& pos : d.Positions) pos.ucAmbient = 102;
    // Tying the second cell's strip to object 1 makes it an object's surface instead of ground, so
    // its light byte is not used and full light is returned.
    d.Extras[1].usObject = 1;
    d.Objects.resize(2);
    d.Objects[1].fRadius = 20;
    TGD_TerrainInfo* tgd = Load(d);
    ASSERT_TRUE(tgd);
    float p[4];
    P(p, 4, 0.1f, 4);
    EXPECT_FLOAT_EQ(Ter_GetAmbientLight(tgd, p), 0.4f);
    P(p, 14, 0.1f, 4);
    EXPECT_FLOAT_EQ(Ter_GetAmbientLight(tgd, p), 1.0f) << "an object's surface";
    P(p, 44, 0.1f, 4);
    EXPECT_FLOAT_EQ(Ter_GetAmbientLight(tgd, p), 1.0f) << "no ground";
}

TEST_F(TerrainTest, ThePolygonListJoinsRunsListsSharedStripsOnceAndClearsItsMarks) {
    TGD_TerrainInfo* tgd = Load(Flat(3, 1, 10, 0));
    float a[4], b[4];
    // The points span x 1 to 25, which touches all three 10-yard cells of the row.
    P(a, 1, 0, 1);
    P(b, 25, 0, 9);
    TGD_PolygonReference out[8];
    EXPECT_EQ(Ter_GetGroundPolyList(tgd, a, b, a, b, out, 8, 0), 3);
    EXPECT_EQ(out[0].ucTriangles, 2);
    // Each cell's strip takes four positions, so the third starts at 2 * 4 = 8.
    EXPECT_EQ(out[2].First(), 8u);
    EXPECT_EQ(Ter_GetGroundPolyList(tgd, a, b, a, b, out, 3, 0), 2) << "at most max - 1";
    EXPECT_EQ(Ter_GetGroundPolyList(tgd, a, b, a, b, out, 8, 1), 0) << "the material's flags are excluded";
    EXPECT_EQ(Ter_GetGroundPolyList(tgd, a, b, a, b, out, 0, 0), 0);
    // Bit 3 of a flag byte is a temporary mark made while listing, kept in the loaded terrain
    // itself. It has to be cleared on every strip before returning, also after the calls that
    // stopped early.
    for (uint32_t i = 0; i < tgd->uiPositions.get(); ++i) EXPECT_EQ(tgd->pFlags.get()[i] & 8, 0) << i;
}

// ---- Look-up cache ----

TEST_F(TerrainTest, TheCacheKeysByThousandthsAndReplacesTheOldestEntryFirst) {
    TGD_TerrainInfo* tgd = Load(Flat(4, 4, 10, 0));
    GTU_OpenCache();
    float p[4];
    P(p, 5, 1, 5);
    Ter_GetSupportingGroundHeight(tgd, p);
    // Keys are cut off, not rounded: 1.0009 gives 1000, the same as 1.0, where rounding would give
    // 1001 and miss.
    P(p, 5.0004f, 1.0009f, 5.0001f);
    Ter_GetSupportingGroundHeight(tgd, p);
    EXPECT_EQ(sGTU_cache_hits[0], 1);
    EXPECT_EQ(sGTU_cache_size[0], 1);
    P(p, -0.0005f, 1, 5);
    Ter_GetCoveringGroundHeight(tgd, p);  // outside the grid: not stored
    EXPECT_EQ(sGTU_cache_size[2], 0);
    P(p, 0.0005f, 1, 5);
    Ter_GetCoveringGroundHeight(tgd, p);
    // Cutting towards zero gives both -0.0005 and 0.0005 the key 0, so a point just off the grid
    // can match an entry stored from just inside it.
    P(p, -0.0005f, 1, 5);
    EXPECT_TRUE(GTU_TrackTerrainLookups(2, p)) << "both sides of 0 share key 0";
    // With the entry at x 5, these 33 positions (x 1.5 to 33.5) make 34 for 32 places. Entry 0
    // holds x 5 and entries 1 to 31 hold 1.5 to 31.5, so the last two wrap round to the start.
    for (int i = 1; i < 34; ++i) {
        P(p, 0.5f + float(i), 1, 5);
        Ter_GetSupportingGroundHeight(tgd, p);
    }
    EXPECT_EQ(sGTU_cache_size[0], 32);
    EXPECT_EQ(sGTU_cache[0].get()[0].Key[0], 32500) << "the 33rd position (x 32.5) replaces entry 0";
    EXPECT_EQ(sGTU_cache[0].get()[1].Key[0], 33500) << "the 34th entry 1";
    const int32_t calls = sGTU_callcount_array[0] + sGTU_callcount_array[1] + sGTU_callcount_array[2];
    // Only kinds 0 to 2 have a cache; the lowest-height query uses none, so the call counts must
    // stand still.
    EXPECT_FALSE(GTU_TrackTerrainLookups(3, p));
    Ter_GetLowestGroundHeight(tgd, p);
    EXPECT_EQ(sGTU_callcount_array[0] + sGTU_callcount_array[1] + sGTU_callcount_array[2], calls)
        << "kind 3 counts nothing";
}

TEST_F(TerrainTest, CachedAnswersDoNotOutliveAMorphAWidthChangeOrAPinChange) {
    writers::TgdDesc d = Flat(1, 1, 10, 0);
    for (auto& pos : d.Positions) pos.ucMorph = 255;
    d.Extras[0].cMorphChannel = 2;  // 1 yard at full weight
    TGD_TerrainInfo* tgd = Load(d);
    GTU_OpenCache();
    float p[4];
    P(p, 4, 5, 4);
    EXPECT_EQ(Ter_GetSupportingGroundHeight(tgd, p), 0.0f);
    // The copies must exist before the update, because the morph moves them and leaves the vertex
    // array alone.
    Ter_gTerrainGameDataMgr.CopyMorphedVerts();
    Ter_gTerrainRendererMgr.afMorphFactor[2] = 1.0f;
    Ter_UpdateTerrainCollisionMorphData(&Ter_gTerrainGameDataMgr);
    EXPECT_EQ(Ter_GetSupportingGroundHeight(tgd, p), 1.0f) << "not the height cached before the morph";

    // A width level that hides the ground: the cached answer goes too.
    Ter_GetSupportingGroundHeight(tgd, p);
    // The record is edited in place without a reload, so it is the changed width level that must
    // make the stored answer stale: level 1 is above the new upper limit 0.
    tgd->spExtra.get()[0].cWidthType = 0;
    tgd->spExtra.get()[0].cWidthHigh = 0;
    Ter_gTerrainRendererMgr.aiWidthLevel[0] = 1;
    EXPECT_EQ(Ter_GetSupportingGroundHeight(tgd, p), Ter_kNoGround);
}

TEST_F(TerrainTest, ACacheHitOnNoGroundWritesNoOutValues) {
    writers::TgdDesc d = Flat(1, 1, 10, 0);
    // Fixed bounds of -5 to 5 keep the cell from being rejected by its height range, so the strips
    // are really walked and the miss is stored.
    d.Cells[0].bAutoBounds = false;
    d.Cells[0].sTop = 5;
    d.Cells[0].sBottom = -5;
    TGD_TerrainInfo* tgd = Load(d);
    GTU_OpenCache();
    float p[4];
    P(p, 4, -1, 4);  // above the bottom, below the ground: walked, no ground, stored
    EXPECT_EQ(Ter_GetSupportingGroundHeight(tgd, p), Ter_kNoGround);
    TGD_PolygonReference* ref = nullptr;
    TGD_Cell* cell = nullptr;
    // The height query stored the miss, and this triangle query at the same point is served from
    // the same cache. A stored miss has no cell or strip to hand out, so the null pointers must
    // stay as they were.
    EXPECT_EQ(Ter_GetSupportingGroundTriangle(tgd, p, &cell, &ref, nullptr, nullptr), Ter_kNoGround);
    EXPECT_EQ(sGTU_cache_hits[0], 1);
    EXPECT_EQ(ref, nullptr);
    EXPECT_EQ(cell, nullptr);
}
