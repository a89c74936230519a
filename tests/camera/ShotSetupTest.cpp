// The shot set-up camera's aim geometry: the steep-slope test, the search's approach and budget, the
// pitch clamp and the zoom camera's start and end points against the playable area.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "camera/CamVec.h"
#include "core/UNetwork.h"
#include "course/TerrainGameData.h"
#include "shot/MaterialTypes.h"
#include "shot/PlaceBall.h"
#include "tests/camera/CameraFixture.h"
#include "tests/support/TerrainFixture.h"
#include "tools/writers/TerrainWriter.h"

namespace {

constexpr float kDeg = 3.14159265358979f / 180.0f;

class ShotSetupTest : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        GolfCamera_ResetSteepSlopeSearch();
        Ter_NumOOBNetworks = 0;
        pbGuideNetPtr = nullptr;
        Shot()->ball = PhysicsBall_t{};
        std::memset(Shot()->startPosition, 0, 16);
        std::memset(Shot()->secondPosition, 0, 16);
        std::memset(Shot()->target, 0, 16);
    }
    void TearDown() override {
        Ter_NumOOBNetworks = 0;
        CameraTest::TearDown();
    }
    CoreShotInfo_t* Shot() { return GetGamePlayerCoreShotInfo(0); }

    // A square area outline from (x0, z0) to (x1, z1), kept by the fixture.
    TNetwork* Square(float x0, float z0, float x1, float z1) {
        auto& bytes = networks_.emplace_back(sizeof(TNetwork) + 4 * sizeof(TNetworkNode), 0);
        auto* n = reinterpret_cast<TNetwork*>(bytes.data());
        n->type = 1;
        n->count = 4;
        const float xs[4] = {x0, x1, x1, x0};
        const float zs[4] = {z0, z0, z1, z1};
        for (int i = 0; i < 4; ++i) {
            n->nodes()[i].pos[0] = xs[i];
            n->nodes()[i].pos[1] = 0.0f;
            n->nodes()[i].pos[2] = zs[i];
            n->nodes()[i].neighbour[0] = static_cast<int16_t>((i + 3) % 4);
            n->nodes()[i].neighbour[1] = static_cast<int16_t>((i + 1) % 4);
        }
        return n;
    }
    std::vector<std::vector<uint8_t>> networks_;
};

TEST_F(ShotSetupTest, SlopeTestUsesWorldXAndBothLimits) {
    struct Case {
        const char* what;
        float tx, ty, tz;
        int32_t club;
        bool want;
    } cases[] = {
        {"straight along z, however steep", 0.0f, 50.0f, 30.0f, 0, false},
        {"uphill at the limit", 20.0f, 5.0f, 0.0f, 0, true},
        {"uphill just under", 20.0f, 4.9f, 0.0f, 0, false},
        {"downhill at the limit", -20.0f, -5.0f, 3.0f, 0, true},
        {"downhill just under", 20.0f, -4.9f, 0.0f, 0, false},
        {"the putter never", 20.0f, 15.0f, 0.0f, 25, false},
    };
    for (const Case& c : cases) {
        Shot()->club = c.club;
        camvec::Set(Shot()->target, c.tx, c.ty, c.tz);
        EXPECT_EQ(GolfCamera_NeedSteepSlopeCam(&cc, 0), c.want) << c.what;
    }
}

TEST_F(ShotSetupTest, ClampLookAngleKeepsThePitchBand) {
    struct Case {
        float pitchDeg;  // positive up
        float wantDeg;   // NAN: out untouched
    } cases[] = {{-40.0f, -30.0f}, {10.0f, NAN}, {20.0f, 12.0f}, {-25.0f, NAN}, {0.0f, NAN}};
    for (const Case& c : cases) {
        float pos[4] = {1.0f, 2.0f, 3.0f, 1.0f};
        const float len = 10.0f;
        float look[4] = {pos[0] + len * std::cos(c.pitchDeg * kDeg),
                         pos[1] + len * std::sin(c.pitchDeg * kDeg), pos[2], 1.0f};
        float out[4] = {-7.0f, -7.0f, -7.0f, -7.0f};
        GolfCamera_ClampLookAngle(pos, look, out);
        if (std::isnan(c.wantDeg)) {
            EXPECT_EQ(out[0], -7.0f) << c.pitchDeg;
            continue;
        }
        float v[3];
        camvec::Sub(out, pos, v);
        EXPECT_NEAR(std::atan2(v[1], std::hypot(v[0], v[2])) / kDeg, c.wantDeg, 1e-3f) << c.pitchDeg;
        EXPECT_NEAR(camvec::Len(v), len, 1e-4f) << "the direction turns, its length stays";
        EXPECT_NEAR(v[2], 0.0f, 1e-5f) << "turned in its own vertical plane";
    }
}

TEST_F(ShotSetupTest, SteepSlopeCameraApproachesSlowly) {
    // Without ground the first point tried is clear: 5 yards behind the eye point, away from the target.
    camvec::Set(Shot()->target, 30.0f, 3.0f, 0.0f);
    float eye[3] = {-0.2f, 1.1f, 0.0f}, d[3], dir[3], want[3];
    camvec::Sub(Shot()->target, eye, d);
    camvec::Unit(d, dir);
    camvec::AddScaled(eye, dir, -5.0f, want);

    camvec::Set(cc.m_Pos, want[0] + 1.0f, want[1], want[2]);  // a yard off the result
    camvec::Set(cc.m_LookAt, 30.0f, 3.0f, 10.0f);             // 10 yards off the target
    GolfCamera_ComputeSteepSlopeCamVectors(&cc, 0);
    EXPECT_NEAR(cc.m_Pos[0], want[0] + 0.95f, 1e-5f) << "at most 0.05 yards a frame";
    EXPECT_NEAR(cc.m_Pos[1], want[1], 1e-5f);
    EXPECT_NEAR(cc.m_LookAt[2], 8.5f, 1e-5f) << "the look-at point at most 1.5 yards a frame";
    EXPECT_EQ(GolfCamera_SteepSlopeLastCount(), 1);

    // Settled on the result: the look direction to the target (about 4 degrees up) is kept.
    camvec::Copy3(want, cc.m_Pos);
    camvec::Copy3(Shot()->target, cc.m_LookAt);
    GolfCamera_ComputeSteepSlopeCamVectors(&cc, 0);
    EXPECT_NEAR(camvec::Dist(cc.m_Pos, want), 0.0f, 1e-5f);
    EXPECT_NEAR(camvec::Dist(cc.m_LookAt, Shot()->target), 0.0f, 1e-4f);
}

// Ground of 10-yard cells with a ridge along x = 10 of the given height.
void InstallRidge(std::vector<TGD_MaterialInfo>& materials, float ridge) {
    terrain_fixture::SetMaterials(materials, {{kMatClassFairway, 1, 0.5f}});
    std::vector<float> heights(121, 0.0f);
    for (int z = 0; z <= 10; ++z) heights[z * 11 + 6] = ridge;  // the vertex column at x = 10
    writers::TgdDesc desc =
        writers::MakeTgdGrid(10, 10, -50.0f, -50.0f, 10.0f, heights, std::vector<uint8_t>(100, 0));
    Ter_gTerrainGameDataMgr.spTerrain = nullptr;
    terrain_fixture::Install(writers::WriteTgd(desc));
}

TEST_F(ShotSetupTest, SteepSlopeSearchStepsBackBehindARidge) {
    // The ball at (0, 0, 5), the target 30 yards on at height 0.5: the sight line from the eye point
    // (1.1 up) passes x = 10 at about 0.897. Each later try steps 0.05 back along it and lifts the point
    // 0.1 (the target is below the eye), raising the sight line there to about 0.954.
    camvec::Set(Shot()->ball.position, 0.0f, 0.0f, 5.0f);  // off the grid lines
    struct Case {
        float ridge;
        int32_t want;
    } cases[] = {{0.5f, 1}, {0.93f, 2}, {3.0f, 30}};
    for (const Case& c : cases) {
        std::vector<TGD_MaterialInfo> materials;
        InstallRidge(materials, c.ridge);
        GolfCamera_ResetSteepSlopeSearch();
        camvec::Set(Shot()->target, 30.0f, 0.5f, 5.0f);
        GolfCamera_ComputeSteepSlopeCamVectors(&cc, 0);
        EXPECT_EQ(GolfCamera_SteepSlopeLastCount(), c.want) << c.ridge;
        // The same target again: the budget is the last count and the search ends where it did.
        GolfCamera_ComputeSteepSlopeCamVectors(&cc, 0);
        EXPECT_EQ(GolfCamera_SteepSlopeLastCount(), c.want) << c.ridge;
        terrain_fixture::Release();
        terrain_fixture::ClearMaterials();
    }
}

TEST_F(ShotSetupTest, SteepSlopeBudgetGrowsOneTryPerNewTarget) {
    std::vector<TGD_MaterialInfo> materials;
    InstallRidge(materials, 3.0f);
    camvec::Set(Shot()->ball.position, 0.0f, 0.0f, 5.0f);
    camvec::Set(Shot()->target, 8.0f, 2.5f, 5.0f);  // in sight on the near slope
    GolfCamera_ComputeSteepSlopeCamVectors(&cc, 0);
    EXPECT_EQ(GolfCamera_SteepSlopeLastCount(), 1);
    struct Step {
        float z;
        int32_t want;
    } steps[] = {
        {5.0f, 2},  // behind the ridge: never clear; a new target allows one more try (at least 2)
        {5.2f, 2},  // moved by 0.04 squared: not a new target
        {6.0f, 3},  // a new target again
        {7.0f, 4},
    };
    for (const Step& s : steps) {
        camvec::Set(Shot()->target, 30.0f, 0.5f, s.z);
        GolfCamera_ComputeSteepSlopeCamVectors(&cc, 0);
        EXPECT_EQ(GolfCamera_SteepSlopeLastCount(), s.want) << s.z;
    }
    terrain_fixture::Release();
    terrain_fixture::ClearMaterials();
}

TEST_F(ShotSetupTest, ZoomEndPointsFollowDistanceAndBounds) {
    // The address at the origin, forward distance 2 yards, no side offset, the camera height 5.
    cc.m_ScratchScript.m_TrackDist = 2.0f;
    cc.m_ScratchScript.m_TrackDist2 = 0.0f;
    cc.m_ScratchScript.m_LookAt[1] = 5.0f;
    Ter_OOBNetworkLoadCallback(Square(-500.0f, -500.0f, 500.0f, 500.0f));  // everything in bounds
    struct Case {
        float dist;
        int32_t club;
        float wantEndZ;
    } cases[] = {
        {100.0f, 0, 85.0f},  // 15 yards short of the target
        {20.0f, 0, 3.5f},    // under 25: 18 + (5 / 10) x (15 - 18) = 16.5 short
        {10.0f, 0, 2.0f},    // 15 beyond 10: 0.9 x 10 = 9 short, which lies behind the start
        {12.0f, 0, 2.0f},    // 10.8 short: behind the start as well
        {30.0f, 25, 21.5f},  // a putt: 8.5 short
    };
    for (const Case& c : cases) {
        Shot()->club = c.club;
        camvec::Set(Shot()->secondPosition, 0.0f, 0.0f, c.dist);
        float start[4] = {}, end[4] = {};
        EXPECT_FALSE(GolfCamera_ZoomCamGetStartAndEndVecs(&cc, 0, nullptr, start, end)) << c.dist;
        EXPECT_FLOAT_EQ(start[2], 2.0f);
        EXPECT_FLOAT_EQ(start[1], 5.0f);
        EXPECT_NEAR(end[2], c.wantEndZ, 1e-4f) << c.dist;
        EXPECT_EQ(end[1], 0.0f);
    }
    // Outside a small in-bounds square: the end comes back to the square's edge.
    Ter_NumOOBNetworks = 0;
    Ter_OOBNetworkLoadCallback(Square(-50.0f, -50.0f, 50.0f, 60.0f));
    Shot()->club = 0;
    camvec::Set(Shot()->secondPosition, 0.0f, 0.0f, 100.0f);
    float start[4] = {}, end[4] = {};
    EXPECT_TRUE(GolfCamera_ZoomCamGetStartAndEndVecs(&cc, 0, nullptr, start, end));
    EXPECT_NEAR(end[2], 60.0f, 1e-3f);
    // Outside the only in-bounds area, which the line back to the start never crosses: the end mirrors the
    // start through the address.
    Ter_NumOOBNetworks = 0;
    Ter_OOBNetworkLoadCallback(Square(1000.0f, 1000.0f, 1010.0f, 1010.0f));
    camvec::Set(Shot()->secondPosition, 0.0f, 0.0f, -100.0f);
    cc.m_ScratchScript.m_TrackDist = -2.0f;  // start 2 yards behind the address, away from the target
    EXPECT_TRUE(GolfCamera_ZoomCamGetStartAndEndVecs(&cc, 0, nullptr, start, end));
    EXPECT_FLOAT_EQ(start[2], 2.0f);
    EXPECT_FLOAT_EQ(end[2], -2.0f);
}

}  // namespace
