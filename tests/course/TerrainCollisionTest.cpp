// Segment collision tests, the flagstick, object masks, networks, the obstruction and drop tests.
#include "tests/course/TerrainTestFixture.h"

#include <cstdlib>

#include "character/Character.h"

using namespace terrain_test;

namespace {

// Places cup `placement` through a cup actor chunk.
void CupActor(float x, float y, float z, uint8_t placement) {
    Ter_ParseCupActor(terrain_fixture::MakeChunk(FourCC("Cact"),
                                                 writers::WriteActorChunkData(7, 6, x, y, z, placement), 7));
}

}  // namespace

TEST_F(TerrainTest, AGroundHitIsTheNearestAndItsNormalOpposesTheMovement) {
    TGD_TerrainInfo* tgd = Load(Flat(3, 3, 10, 0));
    float from[4], to[4], hit[4], n[4];
    TGD_MaterialInfo* m = nullptr;
    TGD_ObjectInstanceInfo* o = &tgd->spObjects.get()[0];
    P(from, 1, 5, 1);
    P(to, 29, -5, 29);  // three cells along the diagonal; the ground is met in the middle one
    ASSERT_TRUE(Ter_CheckForGroundCollision(tgd, from, to, hit, n, &m, &o));
    EXPECT_NEAR(hit[0], 15.0f, 1e-4);
    EXPECT_NEAR(hit[2], 15.0f, 1e-4);
    EXPECT_NEAR(hit[1], 0.0f, 1e-5);
    EXPECT_FLOAT_EQ(n[1], 1.0f);
    EXPECT_EQ(m, &materials[kFairway]);
    EXPECT_EQ(o, nullptr);
    ASSERT_TRUE(Ter_CheckForGroundCollision(tgd, to, from, hit, n, &m, &o));
    EXPECT_FLOAT_EQ(n[1], -1.0f) << "from below the normal faces down";
    EXPECT_FALSE(Ter_CheckForGroundCollision(tgd, from, from, hit, n, &m, &o)) << "no movement";
    P(to, 29, 1, 29);
    EXPECT_FALSE(Ter_CheckForGroundCollision(tgd, from, to, hit, n, &m, &o)) << "above the ground";
}

TEST_F(TerrainTest, TheWalkVisitsDiagonalCellsInTheOrderOfItsCrossings) {
    // Ground at 0 with a raised block (y 2, own vertices) in cell (1, 0) of rough and in (0, 1) of green: a
    // segment falling from 3 to 1 meets whichever it enters first.
    writers::TgdDesc d = Flat(2, 2, 10, 0);
    for (int cell : {1, 2}) {
        const float x0 = cell == 1 ? 10.0f : 0.0f, z0 = cell == 1 ? 0.0f : 10.0f;
        const uint32_t base = uint32_t(d.Vertices.size() / 3);
        d.Vertices.insert(d.Vertices.end(), {x0, 2, z0, x0, 2, z0 + 10, x0 + 10, 2, z0, x0 + 10, 2, z0 + 10});
        writers::TgdExtra e;
        e.ucMaterial = cell == 1 ? kRough : kGreen;
        d.Cells[cell].Strips = {writers::AddStrip(d, {base, base + 1, base + 2, base + 3}, {1, 1}, e)};
    }
    TGD_TerrainInfo* tgd = Load(d);
    ASSERT_TRUE(tgd);
    float from[4], to[4], hit[4], n[4];
    TGD_MaterialInfo* m = nullptr;
    TGD_ObjectInstanceInfo* o = nullptr;
    P(from, 1, 3, 5);
    P(to, 19, 1.5f, 7);  // mostly along x: leaves cell (0, 0) into (1, 0) at y 2.25
    ASSERT_TRUE(Ter_CheckForGroundCollision(tgd, from, to, hit, n, &m, &o));
    EXPECT_EQ(m, &materials[kRough]);
    P(from, 5, 3, 1);
    P(to, 7, 1.5f, 19);  // mostly along z: into (0, 1)
    ASSERT_TRUE(Ter_CheckForGroundCollision(tgd, from, to, hit, n, &m, &o));
    EXPECT_EQ(m, &materials[kGreen]);
}

TEST_F(TerrainTest, ASegmentAlongAGridLineStillFindsTheGround) {
    TGD_TerrainInfo* tgd = Load(Flat(3, 3, 10, 0));
    float from[4], to[4], hit[4], n[4];
    P(from, 10, 5, 1);
    P(to, 10, -5, 29);  // no movement across x, starting on the line x = 10
    ASSERT_TRUE(Ter_CheckForGroundCollision(tgd, from, to, hit, n, nullptr, nullptr));
    EXPECT_NEAR(hit[2], 15.0f, 1e-4);
    P(from, 1, 5, 20);
    P(to, 29, -5, 20);
    ASSERT_TRUE(Ter_CheckForGroundCollision(tgd, from, to, hit, n, nullptr, nullptr));
    EXPECT_NEAR(hit[0], 15.0f, 1e-4);
}

TEST_F(TerrainTest, NonFiniteSegmentsAreRefusedAndSaidOncePerHole) {
    TGD_TerrainInfo* tgd = Load(Flat(1, 1, 10, 0));
    float from[4], to[4], hit[4], n[4];
    P(from, 1, 5, 1);
    P(to, NAN, -5, 1);
    DiagCapture diag;
    EXPECT_FALSE(Ter_CheckForGroundCollision(tgd, from, to, hit, n, nullptr, nullptr));
    P(to, 1, -INFINITY, 1);
    EXPECT_FALSE(Ter_CheckForWorldCollision(tgd, 0, from, to, hit, n, nullptr, nullptr, nullptr));
    EXPECT_EQ(diag.lines().size(), 1u);
}

// The flag character of the live list (gender 2); the pin display hides it with flag bit 0x1.
struct LiveFlag {
    TCharacter* c;
    TCharacter* saved[5];
    int32_t savedCount;
    LiveFlag() : savedCount(gsiNumCharacters) {
        std::memcpy(saved, gspCharacter, sizeof saved);
        c = static_cast<TCharacter*>(std::aligned_alloc(64, (sizeof(TCharacter) + 63) / 64 * 64));
        std::memset(static_cast<void*>(c), 0, sizeof(TCharacter));
        c->gender = 2;
        gspCharacter[0] = c;
        gsiNumCharacters = 1;
    }
    ~LiveFlag() {
        std::memcpy(gspCharacter, saved, sizeof saved);
        gsiNumCharacters = savedCount;
        std::free(c);
    }
};

TEST_F(TerrainTest, TheFlagstickIsHitBelowTwoYardsAndNotFromInside) {
    TGD_TerrainInfo* tgd = Load(Flat(2, 2, 10, 0));
    CupActor(10, 0, 10, 0);
    float from[4], to[4], hit[4], n[4];
    TGD_MaterialInfo* m = nullptr;
    P(from, 9, 1.9f, 10.02f);
    P(to, 11, 1.9f, 10.02f);
    // Without a flag character, or with the flag hidden (a putt close to the hole), there is no pin to hit.
    EXPECT_FALSE(Ter_CheckForPinCollision(tgd, 0, from, to, hit, n, &m, nullptr)) << "no flag";
    LiveFlag flag;
    flag.c->flags = kCharacterFlagHidden;
    EXPECT_FALSE(Ter_CheckForPinCollision(tgd, 0, from, to, hit, n, &m, nullptr)) << "hidden";
    flag.c->flags = 0;
    ASSERT_TRUE(Ter_CheckForPinCollision(tgd, 0, from, to, hit, n, &m, nullptr));
    EXPECT_EQ(m, &materials[kPin]);
    EXPECT_EQ(n[1], 0.0f);
    EXPECT_GT((hit[0] - 10) * n[0] + (hit[2] - 10) * n[2], 0.0f) << "from the axis towards the ball";
    EXPECT_NEAR(std::sqrt((hit[0] - 10) * (hit[0] - 10) + (hit[2] - 10) * (hit[2] - 10)), 1 / 36.0f, 1e-5);
    EXPECT_EQ(hit[3], 1.0f);
    uint8_t kind = 0;
    ASSERT_TRUE(Ter_CheckForWorldCollision(tgd, 0, from, to, hit, n, &m, nullptr, &kind));
    EXPECT_EQ(m, &materials[kPin]);
    EXPECT_FALSE(Ter_CheckForPinCollision(tgd, -1, from, to, hit, n, &m, nullptr)) << "no player";
    P(from, 9, 2.1f, 10.02f);
    P(to, 11, 2.1f, 10.02f);
    EXPECT_FALSE(Ter_CheckForPinCollision(tgd, 0, from, to, hit, n, &m, nullptr));
    P(from, 10.01f, 1, 10);
    P(to, 12, 1, 10);
    EXPECT_FALSE(Ter_CheckForPinCollision(tgd, 0, from, to, hit, n, &m, nullptr)) << "starts inside";
}

TEST_F(TerrainTest, HiddenObjectsArePassedThroughAndNonSolidGroundByTheSolidTest) {
    // A flat object strip at y 1 over the ground at 0, listed in the cell.
    auto make = [&](uint8_t objectFlags, uint8_t groundMaterial) {
        writers::TgdDesc d = Flat(1, 1, 10, 0, groundMaterial);
        d.Objects.resize(2);
        d.Objects[1] = {{5, 1, 5}, 8, {5, 0, 5}, 1, 0, 0, objectFlags, 0x80, -1};
        const uint32_t base = uint32_t(d.Vertices.size() / 3);
        d.Vertices.insert(d.Vertices.end(), {0, 1, 0, 0, 1, 10, 10, 1, 0, 10, 1, 10});
        writers::TgdExtra e;
        e.usObject = 1;
        e.ucMaterial = kObjectMaterial;
        d.Cells[0].Strips.push_back(writers::AddStrip(d, {base, base + 1, base + 2, base + 3}, {1, 1}, e));
        d.Cells[0].Objects = {1};
        return Load(d);
    };
    float from[4], to[4], hit[4], n[4];
    TGD_MaterialInfo* m = nullptr;
    TGD_ObjectInstanceInfo* o = nullptr;
    P(from, 4, 5, 4);
    P(to, 4.5f, -5, 4.5f);
    TGD_TerrainInfo* tgd = make(0, kFairway);
    ASSERT_TRUE(Ter_CheckForSolidWorldCollision(tgd, 0, from, to, hit, n, &m, &o));
    EXPECT_EQ(o, tgd->spObjects.get() + 1);
    EXPECT_TRUE(Ter_CheckForObjectCollision(tgd, from, to, hit, n, &m, &o));
    gg.options.season = 2;
    tgd = make(0x4, kFairway);  // hidden in season 2
    ASSERT_TRUE(Ter_CheckForSolidWorldCollision(tgd, 0, from, to, hit, n, &m, &o));
    EXPECT_EQ(o, nullptr);
    EXPECT_NEAR(hit[1], 0.0f, 1e-5);
    tgd = make(0x80, kWater);  // only on tee 3; ground of negative restitution
    EXPECT_FALSE(Ter_CheckForSolidWorldCollision(tgd, 0, from, to, hit, n, &m, &o));
    EXPECT_TRUE(Ter_CheckForWorldCollision(tgd, 0, from, to, hit, n, &m, &o, nullptr));
    gg.teeColour[0] = 3;
    EXPECT_TRUE(Ter_CheckForSolidWorldCollision(tgd, 0, from, to, hit, n, &m, &o));
    EXPECT_EQ(o, tgd->spObjects.get() + 1);
}

// ---- Networks, obstruction, drops ----

TEST_F(TerrainTest, CourseNetworksAnswerPointTestsAndKeepToTheirCapacity) {
    float p[4];
    P(p, 5, 0, 5);
    EXPECT_TRUE(Ter_PointInOOBNetwork(p)) << "no out-of-bounds networks: in bounds everywhere";
    EXPECT_FALSE(Ter_PointInHazardNetwork(p));
    std::vector<SquareNetwork> nets(6, SquareNetwork(0, 0, 10, 10));
    DiagCapture diag;
    for (auto& n : nets) Ter_OOBNetworkLoadCallback(n.get());
    EXPECT_EQ(Ter_iNumOOBNetworksLoaded(), 5);
    EXPECT_TRUE(diag.contains("ignored"));
    EXPECT_EQ(Ter_GetOOBNetwork(4), nets[4].get());
    EXPECT_EQ(Ter_GetOOBNetwork(5), nullptr);
    EXPECT_EQ(Ter_GetOOBNetwork(-1), nullptr);
    EXPECT_TRUE(Ter_PointInOOBNetwork(p));
    P(p, 15, 0, 5);
    EXPECT_FALSE(Ter_PointInOOBNetwork(p));
    float from[4], out[4];
    P(from, 5, 0, 5);
    EXPECT_TRUE(Ter_CollisionWithOOBNetwork(from, p, out));
    EXPECT_NEAR(out[0], 10.0f, 1e-4);
    ASSERT_TRUE(Load(Flat(1, 1, 10, 0)));
    EXPECT_EQ(Ter_iNumOOBNetworksLoaded(), 0) << "installing terrain data zeroes the counts";
}

TEST_F(TerrainTest, ObjectsObstructByTheirBaseCircleUnlessTheBallLiesOnFairwayGreenOrSand) {
    const struct {
        const char* name;
        uint8_t material;
        float baseRadius, gap;
        bool obstructed;
    } cases[] = {
        {"rough, 1.4 yards", kRough, 1.0f, 1.4f, true},  {"rough, 1.6 yards", kRough, 1.0f, 1.6f, false},
        {"fairway, 1.4 yards", kFairway, 1.0f, 1.4f, false}, {"green", kGreen, 1.0f, 1.4f, false},
        {"base 5, 1.9 yards", kRough, 5.0f, 1.9f, true},   {"base 3, 1.9 yards", kRough, 3.0f, 1.9f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writers::TgdDesc d = Flat(4, 4, 10, 0, c.material);
        d.Objects.resize(2);
        d.Objects[1].Base[0] = 20.0f + c.baseRadius + c.gap;
        d.Objects[1].Base[2] = 20.0f;
        d.Objects[1].fBaseRadius = c.baseRadius;
        for (auto& cell : d.Cells) cell.Objects = {1};
        ASSERT_TRUE(Load(d));
        float p[4];
        P(p, 20, 0, 20);
        EXPECT_EQ(Ter_CheckObjectAndHazardObstruction(p, 1.5f, 0, 0, 2.0f, 0, 0.577f), c.obstructed);
        EXPECT_FALSE(Ter_CheckObjectAndHazardObstruction(p, 1.5f, 1, 0, 2.0f, 0, 0.577f)) << "flagged only";
    }
}

TEST_F(TerrainTest, CornersObstructOnSteepOrUndroppableGroundButNotOnPaths) {
    const struct {
        const char* name;
        uint8_t cornerMaterial;
        float drop;
        bool obstructed;
    } cases[] = {
        {"flat fairway", kFairway, 0.0f, false}, {"a path corner", kPath, 0.0f, false},
        {"an out-of-bounds corner", kOutOfBounds, 0.0f, true}, {"1.1 yards lower", kFairway, 1.1f, false},
        {"1.2 yards lower", kFairway, 1.2f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 1-yard cells: the corner (+2, +2) of a ball at (10.5, 10.5) lies inside cell (12, 12), made its own
        // strip.
        writers::TgdDesc d = Flat(20, 20, 1, 0);
        d.Extras[12 * 20 + 12].ucMaterial = c.cornerMaterial;
        const uint32_t base = uint32_t(d.Vertices.size() / 3);
        const float y = -c.drop;
        d.Vertices.insert(d.Vertices.end(), {12, y, 12, 12, y, 13, 13, y, 12, 13, y, 13});
        d.Cells[12 * 20 + 12].Strips = {
            writers::AddStrip(d, {base, base + 1, base + 2, base + 3}, {1, 1}, d.Extras[12 * 20 + 12])};
        ASSERT_TRUE(Load(d));
        float p[4];
        P(p, 10.5f, 0, 10.5f);
        EXPECT_EQ(Ter_CheckObjectAndHazardObstruction(p, 1.5f, 0, 1, 2.0f, 1, 0.577f), c.obstructed);
    }
    ASSERT_TRUE(Load(Flat(20, 20, 1, 0)));
    float p[4];
    P(p, 10.5f, 0, 10.5f);
    SquareNetwork hazard(12, 12, 13, 13);
    Ter_HazardNetworkLoadCallback(hazard.get());
    EXPECT_TRUE(Ter_CheckObjectAndHazardObstruction(p, 1.5f, 0, 1, 2.0f, 1, 0.577f)) << "a corner in a hazard";
}

TEST_F(TerrainTest, TheDropTestTakesTwentyNineDegreesButNotThirtyOne) {
    for (float degrees : {29.0f, 31.0f}) {
        const float t = std::tan(degrees * 3.14159265f / 180.0f);
        ASSERT_TRUE(Load(Grid(10, 10, 1, [t](float x, float) { return t * x; })));
        float p[4];
        P(p, 5, 100, 5);
        uint8_t valid = 9, good = 9;
        TGD_MaterialInfo* m = nullptr;
        const float h = Ter_CheckForDropLocation(Ter_gTerrainGameDataMgr.GetTGD(), p, 0, &valid, &good, &m);
        EXPECT_NEAR(h, 5 * t, 1e-4);
        EXPECT_EQ(valid, degrees < 30 ? 1 : 0) << degrees;
        EXPECT_EQ(good, valid) << "fairway is a good lie";
        EXPECT_EQ(m, &materials[kFairway]);
    }
    ASSERT_TRUE(Load(Flat(10, 10, 1, 0)));
    SquareNetwork freeDrop(4, 4, 6, 6);
    Ter_FreeDropNetworkLoadCallback(freeDrop.get());
    float p[4];
    P(p, 5, 1, 5);
    uint8_t valid = 9, good = 9;
    TGD_MaterialInfo* m = &materials[0];
    Ter_CheckForDropLocation(Ter_gTerrainGameDataMgr.GetTGD(), p, 0, &valid, &good, nullptr);
    EXPECT_EQ(valid, 0) << "never in a free-drop area";
    EXPECT_EQ(Ter_CheckForDropLocation(Ter_gTerrainGameDataMgr.GetTGD(), p, 1, &valid, &good, &m), 0.0f);
    EXPECT_EQ(m, nullptr);
    EXPECT_EQ(valid, 0);
    EXPECT_TRUE(Ter_IsValidDropSurface(kGreen));
    EXPECT_FALSE(Ter_IsValidDropSurface(kFairway));
    EXPECT_FALSE(Ter_IsValidDropSurface(500));
}

TEST_F(TerrainTest, TheRingSearchKeepsANearerFallbackWhenTheLieIsNotFound) {
    ASSERT_TRUE(Load(Flat(20, 20, 1, 0, kRough)));
    CupActor(18, 0, 10, 0);
    float centre[4], out[4] = {-1, -1, -1, -1};
    P(centre, 10, 0, 10);
    TGD_MaterialInfo* m = nullptr;
    EXPECT_FALSE(Ter_SearchAreaForDropLocation(0, centre, 0, 2, 1e9f, out, &m)) << "no fairway";
    // The first probe lies at atan2(d.x, d.z) measured from +x toward +z: with the cup along +x, that is +z.
    EXPECT_NEAR(out[0], 10.0f, 1e-4) << "the first 1-yard probe";
    EXPECT_NEAR(out[2], 11.0f, 1e-4);
    EXPECT_EQ(m, &materials[kRough]);
    EXPECT_TRUE(Ter_SearchAreaForDropLocation(0, centre, 0, 5, 1e9f, out, &m)) << "rough asked for";
    EXPECT_FALSE(Ter_SearchAreaForDropLocation(0, centre, 1, 5, 1e9f, out, &m)) << "rough is no good lie";
}
