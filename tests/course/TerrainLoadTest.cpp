// The 'tgd ' loader: a hand-made chunk from the format tables, corrupt chunks refused whole, the held
// block replaced, the derived flag bits, the lowest playable height, the light-fog rows and the sun.
#include <functional>
#include <string>

#include "tests/course/TerrainTestFixture.h"

using namespace terrain_test;

namespace {

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (24 - 8 * i));
}
void PutF(std::vector<uint8_t>& b, size_t at, float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    Put32(b, at, u);
}

// One 10 x 10 cell holding one strip of one triangle, laid out byte by byte from the tables after the
// 0x1e0 bytes of header and lighting block: slots 0 and 2 are vertices 0 (0, 2, 0) and 1 (0, 2, 10) of the
// chunk; slot 1 (bit 31) lies at offset 4 of the 'ter ' data, (10, 4, 0).
std::vector<uint8_t> HandMade() {
    std::vector<uint8_t> b(0x260, 0);
    Put32(b, 0x00, 1);
    Put32(b, 0x04, 1);
    PutF(b, 0x10, 10.0f);
    PutF(b, 0x14, 10.0f);
    Put32(b, 0x18, 3);  // strip positions
    Put32(b, 0x20, 1);  // polygon references
    b[0x2d] = 1;        // one cell record
    Put32(b, 0x30, 0x1e0);
    PutF(b, 0x1e4, 2.0f);
    PutF(b, 0x1f0, 2.0f);
    PutF(b, 0x1f4, 10.0f);
    Put32(b, 0x34, 0x1f8);
    Put32(b, 0x1f8, 0);
    Put32(b, 0x1fc, 0x80000004u);
    Put32(b, 0x200, 1);
    Put32(b, 0x38, 0x204);  // right after the three references
    b[0x206] = 1;           // the triangle ends at position 2
    Put32(b, 0x3c, 0x208);
    b[0x208] = 51;  // ambient light of triangle 0 lies at its first position
    Put32(b, 0x40, 0x20c);
    b[0x20c] = b[0x20d] = b[0x20e] = 0x80;
    // Cell: first reference 0, one reference, no objects, top 6, bottom -2.
    Put32(b, 0x44, 0x210);
    Put32(b, 0x210, 1);
    b[0x219] = 6;
    b[0x21a] = 0xFF;
    b[0x21b] = 0xFE;
    // Polygon reference: first position 0, extra-info 0, one triangle.
    Put32(b, 0x60, 0x21c);
    b[0x221] = 1;
    // Extra-info: ground, no variants, green, width type -1, morph channel -1.
    Put32(b, 0x64, 0x224);
    b[0x227] = kGreen;
    b[0x22a] = 0xFF;
    b[0x22b] = 0xFF;
    Put32(b, 0x5c, 0x22c);  // object 0, never used
    Put32(b, 0x68, 0x254);  // no object lists
    return b;
}

std::vector<uint8_t> TerBlob() {
    std::vector<uint8_t> t(32, 0);
    PutF(t, 4, 10.0f);
    PutF(t, 8, 4.0f);
    PutF(t, 12, 0.0f);
    return t;
}

}  // namespace

TEST_F(TerrainTest, AHandMadeChunkLoadsWithVerticesInTheChunkAndInTheTerData) {
    Ter_LoadTERFromStream(terrain_fixture::MakeChunk(kTerrainRendererChunkId, TerBlob()));
    TGD_TerrainInfo* tgd = terrain_fixture::Install(HandMade());
    ASSERT_TRUE(tgd);
    const TGD_VertexRef* refs = tgd->spVertexRefs.get();
    EXPECT_EQ(reinterpret_cast<uint8_t*>(refs[0].get()), reinterpret_cast<uint8_t*>(tgd) + 0x1e0);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(refs[1].get()), Ter_gTerrainRendererMgr.spTerChunk->data.get() + 4);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(refs[2].get()), reinterpret_cast<uint8_t*>(tgd) + 0x1ec);
    EXPECT_EQ(tgd->pRemap.raw(), 0u) << "no remap: the field is zeroed";
    float p[4];
    // The plane through (0,2,0), (10,4,0), (0,2,10): y = 2 + 0.2 x.
    P(p, 2.0f, 10.0f, 2.0f);
    EXPECT_FLOAT_EQ(Ter_GetSupportingGroundHeight(tgd, p), 2.4f);
    EXPECT_NEAR(Ter_GetAmbientLight(tgd, p), 0.2f, 1e-6);
    EXPECT_EQ(Ter_GetSupportingGroundMaterial(tgd, p), &materials[kGreen]);
    EXPECT_FLOAT_EQ(Ter_LowestPlayableWorldHeight(tgd), 2.0f);
    // Highest slot 1 (y 4), lowest: y0 == y2, so slot 2.
    EXPECT_EQ(tgd->pFlags.get()[2], uint8_t(1 | 1 << 4 | 2 << 6));
}

TEST_F(TerrainTest, StrayFlagBitsFromTheFileNeverSelectASlotBeyondTheTriangle) {
    Ter_LoadTERFromStream(terrain_fixture::MakeChunk(kTerrainRendererChunkId, TerBlob()));
    std::vector<uint8_t> bytes = HandMade();
    bytes[0x206] = 0xF9;  // kind 1 with bit 3 and slots 3 set
    TGD_TerrainInfo* tgd = terrain_fixture::Install(bytes);
    ASSERT_TRUE(tgd);
    EXPECT_EQ(tgd->pFlags.get()[2], uint8_t(1 | 1 << 4 | 2 << 6));
    float p[4];
    P(p, 2.0f, 10.0f, 2.0f);
    EXPECT_FLOAT_EQ(Ter_GetSupportingGroundHeight(tgd, p), 2.4f);
}

TEST_F(TerrainTest, CorruptChunksAreRefusedWholeAndNothingIsCurrent) {
    using Edit = std::function<void(std::vector<uint8_t>&)>;
    const struct {
        const char* name;
        Edit edit;
        bool ter;
        const char* diag;
    } cases[] = {
        {"shorter than the header", [](auto& b) { b.resize(0x110 + 207); }, true, "shorter"},
        {"no columns", [](auto& b) { Put32(b, 0x00, 0); }, true, "no columns"},
        {"too many squares", [](auto& b) { Put32(b, 0x00, 1025); Put32(b, 0x04, 1024); }, true, "1,048,576"},
        {"a NaN origin", [](auto& b) { PutF(b, 0x08, std::nanf("")); }, true, "not finite"},
        {"a zero cell size", [](auto& b) { PutF(b, 0x14, 0.0f); }, true, "not finite"},
        {"an infinite cell size", [](auto& b) { PutF(b, 0x10, INFINITY); }, true, "not finite"},
        {"flag bytes before the references", [](auto& b) { Put32(b, 0x38, 0x1f4); }, true, "do not follow"},
        {"more positions than references", [](auto& b) { Put32(b, 0x18, 4); }, true, "fewer vertex references"},
        {"a vertex past the chunk", [](auto& b) { Put32(b, 0x200, 100); }, true, "outside the chunk"},
        {"a 'ter ' vertex without 'ter ' data", [](auto&) {}, false, "none is held"},
        {"a 'ter ' vertex past its data", [](auto& b) { Put32(b, 0x1fc, 0x80000018u); }, true, "outside the held"},
        {"a strip past the positions", [](auto& b) { b[0x221] = 2; }, true, "beyond the strip positions"},
        {"a cell past the references", [](auto& b) { Put32(b, 0x210, 2); }, true, "run past the table"},
        {"cell records past the chunk", [](auto& b) { b[0x2c] = 0x40; }, true, "cell records"},
        {"an extra-info record past the chunk", [](auto& b) { b[0x21e] = 0x40; }, true, "extra-info"},
        {"object index 1000", [](auto& b) { b[0x224] = 0x03; b[0x225] = 0xE8; }, true, "1,000"},
        {"an object list past the chunk", [](auto& b) { b[0x214] = 1; }, true, "object list"},
        {"a remap table past the chunk", [](auto& b) { b[0x2f] = 1; Put32(b, 0x6c, 0x25f); }, true, "remap"},
        {"a light-fog block past the chunk", [](auto& b) { Put32(b, 0x48, 0x250); }, true, "light-fog"},
        // Sound records in themselves, but in bytes that the loader or the morph rewrite.
        {"strips over the cell records", [](auto& b) { Put32(b, 0x60, 0x210); }, true, "overlap"},
        {"extra-info over the flag bytes", [](auto& b) { Put32(b, 0x64, 0x204); }, true, "overlap"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Ter_CloseHole();
        if (c.ter) Ter_LoadTERFromStream(terrain_fixture::MakeChunk(kTerrainRendererChunkId, TerBlob()));
        // A good terrain is held first: a refused chunk still frees it.
        ASSERT_TRUE(Load(Flat(1, 1, 10, 0)));
        std::vector<uint8_t> bytes = HandMade();
        c.edit(bytes);
        const std::vector<uint8_t> before = bytes;
        DiagCapture diag;
        EXPECT_FALSE(Ter_ValidateTGD(bytes.data(), uint32_t(bytes.size())));
        EXPECT_EQ(bytes, before) << "the check changes nothing";
        EXPECT_EQ(terrain_fixture::Install(bytes), nullptr);
        EXPECT_EQ(Ter_gTerrainGameDataMgr.spStreamData, nullptr);
        EXPECT_EQ(TGD_PolygonReference::pTerrainDataExtraInfoList, nullptr);
        EXPECT_TRUE(diag.contains(c.diag)) << (diag.lines().empty() ? "" : diag.lines()[0]);
    }
}

TEST_F(TerrainTest, ASecondChunkReplacesTheFirstAndItsMorphCopies) {
    writers::TgdDesc d = Flat(2, 1, 10, 0);
    for (auto& p : d.Positions) p.ucMorph = 200;
    ASSERT_TRUE(Load(d));
    Ter_gTerrainGameDataMgr.CopyMorphedVerts();
    ASSERT_NE(Ter_gTerrainGameDataMgr.pMorphedVerts, nullptr);
    const int64_t heldOne = arena_watch::BytesInUse();
    ASSERT_TRUE(Load(d));
    EXPECT_EQ(Ter_gTerrainGameDataMgr.pMorphedVerts, nullptr);
    EXPECT_LT(arena_watch::BytesInUse(), heldOne);
}

TEST_F(TerrainTest, HighestAndLowestSlotsTieToTheLaterSlot) {
    const struct {
        float y[3];
        uint8_t high, low;
    } cases[] = {
        {{1, 1, 1}, 2, 2}, {{3, 2, 1}, 0, 2}, {{1, 2, 3}, 2, 0}, {{2, 3, 1}, 1, 2},
        {{3, 3, 1}, 1, 2}, {{1, 1, 3}, 2, 1}, {{3, 1, 3}, 2, 1},
    };
    for (const auto& c : cases) {
        writers::TgdDesc d;
        d.Vertices = {0, c.y[0], 0, 0, c.y[1], 10, 10, c.y[2], 0};
        writers::TgdCell cell;
        cell.Strips.push_back(writers::AddStrip(d, {0, 1, 2}, {3}, {}));
        d.Cells.push_back(cell);
        d.fSizeX = d.fSizeZ = 10;
        TGD_TerrainInfo* tgd = Load(d);
        ASSERT_TRUE(tgd);
        EXPECT_EQ(tgd->pFlags.get()[2], uint8_t(3 | c.high << 4 | c.low << 6))
            << c.y[0] << " " << c.y[1] << " " << c.y[2];
    }
}

TEST_F(TerrainTest, TheLowestPlayableHeightSkipsOutOfBoundsStripsAndUnusedVertices) {
    writers::TgdDesc d = Flat(2, 1, 10, 5);
    d.Extras[1].ucMaterial = kOutOfBounds;
    for (size_t i = 0; i < d.Vertices.size(); i += 3)
        if (d.Vertices[i] == 20.0f) d.Vertices[i + 1] = -8.0f;  // only the out-of-bounds cell reaches x = 20
    EXPECT_FLOAT_EQ(Ter_LowestPlayableWorldHeight(Load(d)), 5.0f);
    d.Extras[1].ucMaterial = kRough;
    EXPECT_FLOAT_EQ(Ter_LowestPlayableWorldHeight(Load(d)), -8.0f);
    // A vertex used only by a degenerate joint does not count.
    writers::TgdDesc j;
    j.Vertices = {0, 1, 0, 0, 1, 10, 10, 1, 0, 10, -50, 10};
    writers::TgdCell cell;
    cell.Strips.push_back(writers::AddStrip(j, {0, 1, 2, 3}, {1, 0}, {}));
    j.Cells.push_back(cell);
    j.fSizeX = j.fSizeZ = 10;
    EXPECT_FLOAT_EQ(Ter_LowestPlayableWorldHeight(Load(j)), 1.0f);
}

TEST_F(TerrainTest, LightFogRowsAreCopiedIntoEnvironmentsZeroOneAndTwo) {
    writers::TgdDesc d = Flat(1, 1, 10, 0);
    for (int i = 0; i < 33; ++i) d.LightFog[i] = float(i) + 0.5f;
    ASSERT_TRUE(Load(d));
    LF_SLightFogEnvMgr* m = LF_sCurrentLightFogEnvMgr_g;
    EXPECT_EQ(LF_spGetCurrentLightFogEnvironment(), &m->asEnvs[0]);
    for (int e : {0, 1, 2}) {
        const FG_SFogEnvironment& f = m->asEnvs[e].sFog;
        EXPECT_FLOAT_EQ(f.Keys[0][3], 4.5f);
        EXPECT_FLOAT_EQ(f.Keys[1][0], 8.5f);
        EXPECT_FLOAT_EQ(f.Keys[3][3], 28.5f);
        EXPECT_FLOAT_EQ(f.fHeadingOffset, 32.5f);
    }
    EXPECT_FLOAT_EQ(m->asEnvs[3].sFog.Keys[2][0], 0.38f);
    EXPECT_FLOAT_EQ(m->asEnvs[3].sFog.Keys[2][3], 125.0f);
    // Without a light-fog block the rows stay as they were.
    d.bLightFog = false;
    ASSERT_TRUE(Load(d));
    EXPECT_FLOAT_EQ(m->asEnvs[0].sFog.Keys[1][0], 8.5f);
}

TEST_F(TerrainTest, TheSunIsRaisedToFortyFiveDegreesAndPushedOutToTwoThousandYards) {
    writers::TgdDesc d = Flat(1, 1, 10, 0);
    const struct {
        const char* name;
        bool block;
        float pos[3];
        float override_[3];
        float expect[3];
    } cases[] = {
        // No block: (0, 150, -400) by the identity matrix: raised to y = 400, then scaled to 2000 yards.
        {"default", false, {}, {0, 0, 0}, {0, 2000 * 0.70710677f, -2000 * 0.70710677f}},
        // (300, 100, 400): y raised to 500, then all scaled by 2000 / (500 √2).
        {"low and near", true, {300, 100, 400}, {0, 0, 0}, {848.528f, 1414.214f, 1131.371f}},
        {"high and far", true, {0, 3000, 100}, {0, 0, 0}, {0, 3000, 100}},
        {"zero stays zero", true, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        {"the override wins", true, {0, 3000, 0}, {0, 2500, 0}, {0, 2500, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        d.bSun = c.block;
        std::memcpy(d.SunPosition, c.pos, sizeof c.pos);
        std::memcpy(d.SunOverride, c.override_, sizeof c.override_);
        ASSERT_TRUE(Load(d));
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(gg.sunPosition[i], c.expect[i], 0.05f) << i;
    }
    d.bSun = false;
    ASSERT_TRUE(Load(d));
    EXPECT_FLOAT_EQ(SF_spCurrentSunFlareMgr_g->Tint[2], 0.4f);
    EXPECT_EQ(SF_spCurrentSunFlareMgr_g->iListSet, 1);
    d.bSun = true;
    d.uiFlareType = 7;
    d.SunColour[1] = 0.25f;
    ASSERT_TRUE(Load(d));
    EXPECT_EQ(SF_spCurrentSunFlareMgr_g->iListSet, 1) << "a flare type above 4 is 1";
    EXPECT_FLOAT_EQ(SF_spCurrentSunFlareMgr_g->Tint[1], 0.25f);
}
