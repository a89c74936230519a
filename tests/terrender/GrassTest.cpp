// Grass over writer-made 'gras' chunks: levels and densities, the refusals, the cull window around the
// camera, the farthest-first order, reuse by corner and rebuilds, the pool running out, the camera-tilt
// fade, the wind's sway table and the four-player rule.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "core/GLOBALS.h"
#include "core/UStream.h"
#include "course/Grass.h"
#include "course/Terrain.h"
#include "course/TerrainRenderer.h"
#include "graphics/Camera.h"
#include "graphics/FrameBuffer.h"
#include "graphics/GoShaderObject.h"
#include "graphics/GoShaderObjectTypes.h"
#include "graphics/ObjectLib.h"
#include "graphics/RenderCtx.h"
#include "graphics/Viewport.h"
#include "platform/base/FourCC.h"
#include "shot/Wind.h"
#include "tests/display/DisplayFixture.h"
#include "tests/support/ArenaWatch.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/TerrainFixture.h"
#include "core/UNetwork.h"
#include "tools/writers/GrassWriter.h"
#include "tools/writers/NetworkWriter.h"
#include "tools/writers/TerrainWriter.h"

namespace {

// A grid of w x h cells from (0, 0), every cell with its own flat record (ground at height 0).
writers::GrassChunk Grid(int16_t w, int16_t h, int16_t level = 3, int16_t density = 1) {
    writers::GrassChunk g;
    g.level = level;
    g.density = density;
    g.width = w;
    g.blades = std::vector<uint8_t>(16, 0);
    for (int i = 0; i < w * h; ++i) {
        g.cells.push_back(int16_t(i));
        writers::GrassPatchRecord r;
        r.blades = 4;
        g.records.push_back(r);
    }
    return g;
}

class Grass : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        before_ = arena_watch::BytesInUse();
        gg.numberOfPlayers = 1;
        gg.widescreen = 0;
        gg.mode = 5;  // a round: the grass type keeps its patch records
        SD_vInitModule();
        OL_vInitModule();
        Grass_vInitModule();
        cam_ = CA_spCreateCamera();
        fb_ = FB_spCreateFrameBuffer();
        vp_ = VM_spCreateViewport();
        ASSERT_TRUE(cam_ && fb_ && vp_);
        ctx_ = RC_spCreateRenderCtx(cam_, fb_, vp_);
        ASSERT_TRUE(ctx_);
        RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = ctx_;
        LookAt(25.0f, 20.0f, 25.0f, 25.0f, 0.0f, 25.01f);
    }
    void TearDown() override {
        Grass_vDeInitForHole();
        RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = nullptr;
        RC_vReleaseRenderCtx(ctx_);
        CA_vReleaseCamera(cam_);
        FB_vReleaseFrameBuffer(fb_);
        VM_vReleaseViewport(vp_);
        Ter_gTerrainRendererMgr.aiWidthLevel[0] = Ter_gTerrainRendererMgr.aiWidthLevel[1] = 0;
        gg.widescreen = 0;
        SD_vFreeOverflowBuffers();
        SD_vCloseModule();
        DisplayTest::TearDown();
        EXPECT_EQ(arena_watch::BytesInUse(), before_) << "a block was not freed";
    }
    void LookAt(float ex, float ey, float ez, float tx, float ty, float tz) {
        float eye[3] = {ex, ey, ez}, at[3] = {tx, ty, tz};
        Camera_SetCameraPositionAndTarget(cam_, eye, at);
        RC_vUpdateRenderCtxScreenMatricesAndInfo(ctx_);
        RC_vUpdateRenderCtxTransformationMatrices(ctx_);
    }
    void Load(const writers::GrassChunk& g) {
        GrassStream_vLoadDatafromStream(terrain_fixture::MakeChunk(FourCC("gras"), writers::WriteGrassChunk(g)));
    }
    // The visible list of the last cull, as cell corners.
    std::vector<std::pair<float, float>> Visible() const {
        const Grass_SGrassMgr& m = g_sCurrentGrassMgr;
        std::vector<std::pair<float, float>> out;
        for (int i = 0; i < m.aiVisibleCount[m.iCurrentList]; ++i)
            out.push_back({m.aspVisible[m.iCurrentList][i]->fX, m.aspVisible[m.iCurrentList][i]->fZ});
        return out;
    }

    CA_SCamera* cam_ = nullptr;
    FB_SFrameBuffer* fb_ = nullptr;
    VM_SViewport* vp_ = nullptr;
    RC_SRenderCtx* ctx_ = nullptr;
    int64_t before_ = 0;
    DiagCapture diag_;
};

TEST_F(Grass, LevelsAndDensitiesSizeThePoolAndTheDistances) {
    struct Case {
        int16_t level, density;
        bool wide;
        float reach, length, start;
        int32_t rows, factor, pool;
    };
    const Case cases[] = {
        {3, 1, false, 15.0f, 6.0f, 9.0f, 10, 1, 48},
        {2, 2, false, 11.0f, 4.0f, 7.0f, 20, 2, 32},
        {1, 3, false, 4.9f, 1.0f, 3.9f, 40, 4, 16},
        {3, 7, true, 13.5f, 5.4f, 8.1f, 10, 1, 48},
        {0, 1, false, 4.9f, 1.0f, 3.9f, 10, 1, 16},  // a level below 1 sizes the pool as 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level * 10 + c.density);
        gg.widescreen = c.wide;
        Load(Grid(4, 4, c.level, c.density));
        const Grass_SGrassMgr& m = g_sCurrentGrassMgr;
        ASSERT_NE(m.spGrasChunk, nullptr);
        EXPECT_NEAR(m.fReach, c.reach, 1e-5f);
        EXPECT_NEAR(m.fFadeLength, c.length, 1e-5f);
        EXPECT_NEAR(m.fFadeStart, c.start, 1e-5f);
        EXPECT_EQ(m.iRowsPerPatch, c.rows);
        EXPECT_EQ(m.iCapacityFactor, c.factor);
        ASSERT_EQ(m.iPoolCount, c.pool);
        EXPECT_EQ(m.spPool[0].iCapacity, 600 * c.factor) << "the first quarter is large";
        EXPECT_EQ(m.spPool[c.pool / 4].iCapacity, 450 * c.factor);
        EXPECT_EQ(m.sGridWidth, 4);
        EXPECT_EQ(m.sGridHeight, 4);
        EXPECT_EQ(m.uiPatchCount, 16u);
        Grass_vDeInitForHole();
    }
}

TEST_F(Grass, BrokenChunksLeaveTheHoleWithoutGrass) {
    struct Case {
        const char* what;
        writers::GrassChunk g;
    };
    std::vector<Case> cases;
    cases.push_back({"version 100", Grid(2, 2)});
    cases.back().g.version = 100;
    cases.push_back({"width 0", Grid(2, 2)});
    cases.back().g.width = 0;
    cases.push_back({"blade data past the chunk", Grid(2, 2)});
    cases.back().g.bladeBytesOverride = 100000;
    cases.push_back({"cells past the chunk", Grid(2, 2)});
    cases.back().g.cellCountOverride = 5000;
    cases.push_back({"records past the chunk", Grid(2, 2)});
    cases.back().g.recordCountOverride = 5000;
    cases.push_back({"negative blade size", Grid(2, 2)});
    cases.back().g.bladeBytesOverride = int64_t(0x80000000u);
    for (const Case& c : cases) {
        diag_.clear();
        Load(c.g);
        EXPECT_EQ(g_sCurrentGrassMgr.spGrasChunk, nullptr) << c.what;
        EXPECT_EQ(g_sCurrentGrassMgr.spPool, nullptr) << c.what;
        EXPECT_TRUE(diag_.contains("the hole has no grass")) << c.what;
        Grass_vUpdate();
        Grass_vUpdate();
        Grass_vRender();
    }
}

TEST_F(Grass, TheWindowHoldsCellsAroundTheCameraFarthestFirst) {
    // A 20 x 20 grid (50 x 50 yards); one cell without grass and the camera above (25, 25).
    writers::GrassChunk g = Grid(20, 20, 1);
    g.cells[10 * 20 + 10] = -1;  // the cell at corner (25, 25)
    Load(g);
    Grass_vUpdate();  // the first call after initialisation only arms the update
    EXPECT_TRUE(Visible().empty());
    Grass_vUpdate();
    const auto v = Visible();
    ASSERT_FALSE(v.empty());
    // Reach 4.9: N = 2, a window of 5 x 5 around the camera's cell (10, 10), less the empty cell.
    std::set<std::pair<float, float>> cells(v.begin(), v.end());
    EXPECT_EQ(cells.size(), v.size());
    EXPECT_EQ(cells.count({25.0f, 25.0f}), 0u) << "a cell without a record is never drawn";
    for (const auto& [x, z] : v) {
        EXPECT_GE(x, 20.0f);
        EXPECT_LE(x, 30.0f);
        EXPECT_GE(z, 20.0f);
        EXPECT_LE(z, 30.0f);
    }
    const Grass_SGrassMgr& m = g_sCurrentGrassMgr;
    for (int i = 1; i < m.aiVisibleCount[m.iCurrentList]; ++i)
        EXPECT_GE(m.aspVisible[m.iCurrentList][i - 1]->fDistanceSq, m.aspVisible[m.iCurrentList][i]->fDistanceSq);
    EXPECT_FLOAT_EQ(m.fMinX, 20.0f);
    EXPECT_FLOAT_EQ(m.fMaxZ, 30.0f);
}

TEST_F(Grass, PatchesAreReusedByCornerUntilAWidthLevelChanges) {
    // 16 cells around the camera and 48 patches: a rebuild finds free patches while the old ones wait.
    writers::GrassChunk g = Grid(4, 4, 3);
    g.originX = g.originZ = 20;
    Load(g);
    Grass_vUpdate();
    Grass_vUpdate();
    const Grass_SGrassMgr& m = g_sCurrentGrassMgr;
    std::set<const Grass_SPatch*> first(m.aspVisible[m.iCurrentList], m.aspVisible[m.iCurrentList] + m.aiVisibleCount[m.iCurrentList]);
    ASSERT_FALSE(first.empty());
    for (const Grass_SPatch* p : first) EXPECT_NE(p->sObject.spGrass, nullptr) << "every shown patch has geometry";
    Grass_vUpdate();
    std::set<const Grass_SPatch*> second(m.aspVisible[m.iCurrentList], m.aspVisible[m.iCurrentList] + m.aiVisibleCount[m.iCurrentList]);
    EXPECT_EQ(first, second) << "an unchanged view keeps every patch";
    Grass_vRender();  // both passes over the built patches
    EXPECT_EQ(m.iReleaseCount, 0);

    Ter_gTerrainRendererMgr.aiWidthLevel[0] = 2;
    Grass_vUpdate();
    std::set<const Grass_SPatch*> third(m.aspVisible[m.iCurrentList], m.aspVisible[m.iCurrentList] + m.aiVisibleCount[m.iCurrentList]);
    EXPECT_EQ(third.size(), first.size());
    for (const Grass_SPatch* p : third) EXPECT_EQ(first.count(p), 0u) << "a width change rebuilds every cell";
    EXPECT_EQ(m.iReleaseCount, int32_t(first.size())) << "the old patches go at the next update";
    Grass_vUpdate();
    EXPECT_EQ(m.iReleaseCount, 0);
}

TEST_F(Grass, AFullPoolSkipsCellsForTheFrame) {
    // Level 1: 16 patches for a window of up to 25 cells.
    Load(Grid(20, 20, 1));
    Grass_vUpdate();
    Grass_vUpdate();
    const Grass_SGrassMgr& m = g_sCurrentGrassMgr;
    EXPECT_LE(m.aiVisibleCount[m.iCurrentList], 16);
    EXPECT_EQ(m.iFreeCount, 16 - m.aiVisibleCount[m.iCurrentList]);
    // A cell needing more than the largest patch holds is skipped.
    Grass_vDeInitForHole();
    writers::GrassChunk big = Grid(20, 20, 1);
    for (auto& r : big.records) r.blades = 1000;  // (10 x 128 + 1000 x 32 + 128) / 16 > 600
    Load(big);
    Grass_vUpdate();
    Grass_vUpdate();
    EXPECT_EQ(m.aiVisibleCount[m.iCurrentList], 0);
}

TEST_F(Grass, TheCameraTiltFadesTheTips) {
    Load(Grid(20, 20, 1));
    Grass_vUpdate();
    struct Case {
        float dy, fade;
    } cases[] = {{-0.9f, 0.0f}, {-0.18f, 0.5f}, {0.2f, 1.0f}};
    for (const Case& c : cases) {
        const float h = std::sqrt(1.0f - c.dy * c.dy);
        LookAt(25.0f, 5.0f, 25.0f, 25.0f, 5.0f + c.dy, 25.0f + h);
        Grass_vUpdate();
        EXPECT_NEAR(g_sCurrentGrassMgr.fTiltFade, c.fade, 1e-4f) << c.dy;
    }
}

TEST_F(Grass, CalmWindSwaysAlongTheFixedAngleAndStrongWindFollowsIt) {
    Grass_SGrassMgr& m = g_sCurrentGrassMgr;
    gg.frameTime = 0.02f;
    m.fSwayPhase = 0.0f;
    Grass_vComputeSway(1.0f, 0.0f, 0.5f);
    EXPECT_NEAR(m.afSwayDirection[0], std::sin(0.78f) * 0.01936f, 1e-7f);
    EXPECT_NEAR(m.afSwayDirection[1], std::cos(0.78f) * 0.01936f, 1e-7f);
    // Entry 0 at phase 0 with strength 1: a = 0, b = 0.3 (sin 1 + sin 2 + sin 4) / 2.25.
    const float b = 0.3f * (std::sin(1.0f) + std::sin(2.0f) + std::sin(4.0f)) / 2.25f;
    EXPECT_NEAR(m.afSway[0][0], -b * m.afSwayDirection[0], 1e-6f);
    EXPECT_NEAR(m.afSway[0][2], b * m.afSwayDirection[1], 1e-6f);

    m.fSwayPhase = 0.0f;
    Grass_vComputeSway(0.0f, 1.0f, 4.0f);  // wind along +z at speed 4: strength 2
    EXPECT_NEAR(m.afSwayDirection[0], 0.965926f * 0.01936f, 1e-6f);
    EXPECT_NEAR(m.afSwayDirection[1], 0.258819f * 0.01936f, 1e-6f);
    EXPECT_NEAR(m.afSway[0][0], 1.0f * m.afSwayDirection[1] - (b + 0.3f) * m.afSwayDirection[0], 1e-6f);
    EXPECT_GT(m.fSwayPhase, 0.0f);
    EXPECT_NEAR(m.fSwayPhase, 2.0f * 60.0f * 0.01086f * 0.02f, 1e-6f);
    gg.frameTime = 0.0f;
}

TEST_F(Grass, FourPlayersLoadNoGrass) {
    const auto registered = [] {
        for (int i = 0; i < gNumLoadChunkCallbacks; ++i)
            if (gLoadChunkCallbackList[i].chunkId == FourCC("gras")) return true;
        return false;
    };
    Stream_InitModule();
    gg.numberOfPlayers = 4;
    GrassStream_vRegisterStreamClients();
    EXPECT_FALSE(registered());
    gg.numberOfPlayers = 3;
    GrassStream_vRegisterStreamClients();
    EXPECT_TRUE(registered());
    GrassStream_vUnRegisterStreamClients();
    EXPECT_FALSE(registered());
    Stream_CloseModule();
    gg.numberOfPlayers = 1;
}

TEST_F(Grass, GrassNetworksSetTextureAndHeight) {
    Load(Grid(4, 4, 1));
    Grass_SGrassMgr& m = g_sCurrentGrassMgr;
    EXPECT_FLOAT_EQ(m.fGrassHeight, 0.13f);
    Grass_SetHeight(0.2f);
    EXPECT_FLOAT_EQ(m.fGrassHeight, 0.2f);
}

TEST_F(Grass, AreaOutlinesAreTheGrassNetworks) {
    const float inside[3] = {5.0f, 40.0f, 5.0f}, outside[3] = {15.0f, 0.0f, 5.0f};
    EXPECT_FALSE(Grass_IsInsideAreaOutline(inside)) << "no networks: no outlines";
    // A grass network lies in place after its chunk's header: a square from (0, 0) to (10, 10).
    std::vector<uint8_t> square = writers::WriteNetworkData(
        6, writers::NetworkRing({0.0f, 0.0f, 10.0f, 0.0f, 10.0f, 10.0f, 0.0f, 10.0f}), writers::GrassNetworkAttributes(2, 0.3f));
    GrassStream_vNetworkLoadCallback(reinterpret_cast<TNetwork*>(square.data() + kNetworkChunkHeaderSize));
    ASSERT_EQ(g_sCurrentGrassMgr.iNumNetworks, 1);
    EXPECT_TRUE(Grass_IsInsideAreaOutline(inside)) << "the height does not matter";
    EXPECT_FALSE(Grass_IsInsideAreaOutline(outside));
    g_sCurrentGrassMgr.iNumNetworks = 0;  // the network's bytes are the test's
}

// ---- grass made from a height field and a grass mask ----------------------------------------------------

// A 4 x 2 grid of 2-yard squares from (0, 0), flat at height `h`, grass on the squares the mask names.
writers::GrassField Field(std::vector<uint8_t> mask, float h = 0.0f) {
    writers::GrassField f;
    f.columns = 4;
    f.rows = 2;
    f.size = 2.0f;
    f.heights.assign(5 * 3, h);
    f.mask = std::move(mask);
    f.level = 3;
    f.density = 1;
    return f;
}

class GrassField : public Grass {
protected:
    void TearDown() override {
        Grass_vDeInitForHole();
        terrain_fixture::Release();
        Grass::TearDown();
    }
    // Installs the field's ground and its three grass chunks, then looks at the field from above.
    void Install(const writers::GrassField& f) {
        writers::TgdDesc ground = writers::MakeTgdGrid(f.columns, f.rows, f.originX, f.originZ, f.size, f.heights, {});
        ASSERT_TRUE(terrain_fixture::Install(writers::WriteTgd(ground)));
        writers::GrassChunks chunks;
        std::string why;
        ASSERT_TRUE(writers::BuildGrassField(f, &chunks, &why)) << why;
        GrassStream_vLoadDatafromStream(terrain_fixture::MakeChunk(FourCC("gras"), chunks.gras));
        GrassStream_vLoadMatChangeDataFromStream(terrain_fixture::MakeChunk(FourCC("gmcd"), chunks.gmcd));
        GrassStream_vLoadRowDrawKickDataFromStream(terrain_fixture::MakeChunk(FourCC("grkb"), chunks.grkb));
        LookAt(4.0f, 6.0f, -2.0f, 4.0f, 0.0f, 2.0f);
        Grass_vUpdate();
        Grass_vUpdate();
    }
    const Grass_SPatch* PatchAt(float x, float z) const {
        const Grass_SGrassMgr& m = g_sCurrentGrassMgr;
        for (int i = 0; i < m.aiVisibleCount[m.iCurrentList]; ++i) {
            const Grass_SPatch* p = m.aspVisible[m.iCurrentList][i];
            if (p->fX == x && p->fZ == z) return p;
        }
        return nullptr;
    }
    // The stretches along the rows of orientation 0 (forward) where ribbons stand: strips of two or more
    // records, as [first x, last x].
    static std::vector<std::pair<float, float>> Stretches(const Grass_SPatch* p) {
        std::vector<std::pair<float, float>> out;
        const SD_SGrassPatchGeometry* g = p->sObject.spGrass;
        if (!g) return out;
        const SD_SRender_Format_POS_SHORT2* r = g->spRecords[0][0];
        for (int32_t i = 0; i < g->aiCount[0][0];) {
            const int32_t n = std::max<int32_t>(1, r[i].cStripLength);
            if (n >= 2) out.push_back({r[i].x, r[i + n - 1].x});
            i += n;
        }
        return out;
    }
};

TEST_F(GrassField, TheGridCoversTheFieldAndOnlyCellsOverGrassHoldPatches) {
    // Grass on the left column of squares only: x 0 to 2. Cells of 2.5 yards: the first column of cells
    // (x 0 to 2.5) overlaps it; the other two do not.
    Install(Field({1, 0, 0, 0, 1, 0, 0, 0}));
    const Grass_SGrassMgr& m = g_sCurrentGrassMgr;
    ASSERT_NE(m.spGrasChunk, nullptr);
    EXPECT_EQ(m.sGridWidth, 4);   // 8 yards from x 0
    EXPECT_EQ(m.sGridHeight, 2);  // 4 yards from z 0
    EXPECT_EQ(m.uiPatchCount, 2u);
    EXPECT_NE(PatchAt(0.0f, 0.0f), nullptr);
    EXPECT_NE(PatchAt(0.0f, 2.5f), nullptr);
    EXPECT_EQ(PatchAt(2.5f, 0.0f), nullptr) << "a cell over no grass square has no record";
    EXPECT_FALSE(diag_.contains("refused"));
}

TEST_F(GrassField, RibbonsStandOnlyOverGrassSquares) {
    struct Case {
        const char* what;
        std::vector<uint8_t> mask;
        float from, to;  // where ribbons stand along the first cell's rows (x 0 to 2.5)
    };
    const Case cases[] = {
        {"grass stops at x 2", {1, 0, 0, 0, 1, 0, 0, 0}, 0.0f, 2.0f},
        {"grass starts at x 2", {0, 1, 0, 0, 0, 1, 0, 0}, 2.0f, 2.5f},
        {"grass throughout", {1, 1, 1, 1, 1, 1, 1, 1}, 0.0f, 2.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Install(Field(c.mask, 0.5f));
        const Grass_SPatch* p = PatchAt(0.0f, 0.0f);
        ASSERT_NE(p, nullptr);
        const auto stretches = Stretches(p);
        ASSERT_FALSE(stretches.empty());
        for (const auto& [a, b] : stretches) {
            EXPECT_GE(a, c.from - 1e-4f);
            EXPECT_LE(b, c.to + 1e-4f);
        }
        EXPECT_NEAR(stretches.front().first, c.from, 1e-4f);
        EXPECT_NEAR(stretches.back().second, c.to, 1e-4f);
        const SD_SRender_Format_POS_SHORT2& first = p->sObject.spGrass->spRecords[0][0][0];
        EXPECT_FLOAT_EQ(first.y, 0.5f) << "the ribbons follow the ground";
        Grass_vDeInitForHole();
        terrain_fixture::Release();
    }
}

TEST_F(GrassField, FieldsTheBuildCannotDescribeAreRefused) {
    writers::GrassChunks chunks;
    std::string why;
    writers::GrassField bad = Field({1, 0, 0, 0, 1, 0, 0, 0});
    bad.mask.pop_back();
    EXPECT_FALSE(writers::BuildGrassField(bad, &chunks, &why));
    bad = Field({1, 0, 0, 0, 1, 0, 0, 0});
    bad.columns = 200;
    bad.rows = 100;  // 80,000 vertex references
    bad.heights.assign(201 * 101, 0.0f);
    bad.mask.assign(200 * 100, 1);
    EXPECT_FALSE(writers::BuildGrassField(bad, &chunks, &why));
    EXPECT_NE(why.find("16-bit"), std::string::npos) << why;
}

TEST_F(GrassField, ShortBitBlocksReadAsNoGrassInsteadOfPastTheirEnd) {
    // Everything grass, but the row-start block cut to one word: rows whose bits lie past it start
    // without grass; the build reads nothing beyond the block.
    writers::GrassField f = Field({1, 1, 1, 1, 1, 1, 1, 1});
    writers::TgdDesc ground = writers::MakeTgdGrid(f.columns, f.rows, 0, 0, f.size, f.heights, {});
    ASSERT_TRUE(terrain_fixture::Install(writers::WriteTgd(ground)));
    writers::GrassChunks chunks;
    std::string why;
    ASSERT_TRUE(writers::BuildGrassField(f, &chunks, &why)) << why;
    chunks.grkb.resize(4);
    chunks.gmcd.resize(4);
    GrassStream_vLoadDatafromStream(terrain_fixture::MakeChunk(FourCC("gras"), chunks.gras));
    GrassStream_vLoadMatChangeDataFromStream(terrain_fixture::MakeChunk(FourCC("gmcd"), chunks.gmcd));
    GrassStream_vLoadRowDrawKickDataFromStream(terrain_fixture::MakeChunk(FourCC("grkb"), chunks.grkb));
    LookAt(4.0f, 6.0f, -2.0f, 4.0f, 0.0f, 2.0f);
    Grass_vUpdate();
    Grass_vUpdate();
    const Grass_SPatch* p = PatchAt(2.5f, 2.5f);  // patch 5: its row bits start at bit 600
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(Stretches(p).empty());
}

}  // namespace
