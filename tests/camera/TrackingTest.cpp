// Where dynamic scripts put the camera and where it looks: the trackers, the height band and height rule,
// the smoothed ball, the steady pair, the look-at kinds, the lags and the shoulder shake.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "camera/CamPlacement.h"
#include "camera/CameraScript.h"
#include "camera/DynamicCam.h"
#include "core/Misc.h"
#include "course/TerrainGameData.h"
#include "game/GameFlowNeighbours.h"
#include "shot/MaterialTypes.h"
#include "tests/camera/CameraFixture.h"
#include "tests/support/TerrainFixture.h"
#include "tools/writers/TerrainWriter.h"
#include "tests/support/BallUpdates.h"

namespace {

// Flat ground of one material over 100 x 100 yards around the origin, with the cup at a given point.
struct FlatCourse {
    explicit FlatCourse(float height = 0.0f, uint32_t lie = kMatClassFairway) {
        terrain_fixture::SetMaterials(materials, {{lie, 1, 0.5f}});
        Ter_gTerrainGameDataMgr.spTerrain = nullptr;
        tgd = terrain_fixture::Install(writers::WriteTgd(writers::MakeTgdGrid(
            10, 10, -50.0f, -50.0f, 10.0f, std::vector<float>(121, height), std::vector<uint8_t>(100, 0))));
    }
    ~FlatCourse() {
        terrain_fixture::Release();
        terrain_fixture::ClearMaterials();
    }
    void SetCup(float x, float y, float z) {
        for (auto& cup : tgd->Cups) {
            cup[0] = x;
            cup[1] = y;
            cup[2] = z;
        }
    }
    std::vector<TGD_MaterialInfo> materials;
    TGD_TerrainInfo* tgd = nullptr;
};

class TrackingTest : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        SetBallUpdatesThisFrame(true);
        script = CameraScript_t{};
        script.m_bDynamic = 1;
        script.m_LookTracking = 24;
        script.m_MinHeight = 0.0f;
        script.m_MaxHeight = 1000.0f;
        script.m_FovStart = script.m_FovEnd = 1.0471976f;
        link = CameraChainLink{};
        link.m_pScript = &script;
        link.m_ShotState = 4;
        s = CameraScriptSettings_t{};
        s.m_pCurLink = &link;
        s.m_LookAngle = 3.14159265f;
        Shot()->ball = PhysicsBall_t{};
        for (float* p : {Shot()->startPosition, Shot()->secondPosition}) std::memset(p, 0, 16);
    }
    CoreShotInfo_t* Shot() { return GetGamePlayerCoreShotInfo(0); }
    // The working copy the rules read and change.
    CameraScript_t* Working() { return CamScript_Script(&s, &link); }
    bool Process(float* pos) { return DynamicCam_ProcessScript(&link, 0, &s, pos, 0.02f, look, prev); }

    CameraScript_t script;
    CameraChainLink link;
    CameraScriptSettings_t s;
    float look[4] = {}, prev[4] = {};
};

TEST_F(TrackingTest, OffsetTrackerDeadZoneCreepsInsideAndTrailsOutside) {
    // Two yards from the address (origin) towards the script point (10, 0, 0): the target is (2, 0, 0).
    script.m_PosTracking = 3;
    script.m_StartTracking = CAMTRACK_ADDRESS;
    script.m_EndTracking = CAMTRACK_SCRIPT;
    script.m_Position[0] = 10.0f;
    script.m_TrackDist = 2.0f;  // dead zone 1.0
    s.m_Time = 0.5f;
    struct Case {
        float from, want;
    } cases[] = {{1.8f, 1.8f + 0.0016f}, {0.5f, 1.0f}, {2.0f, 2.0f}};
    for (const Case& c : cases) {
        float pos[4] = {c.from, 0.0f, 0.0f, 1.0f};
        ASSERT_TRUE(Process(pos));
        EXPECT_NEAR(pos[0], c.want, 1e-5f) << c.from;
    }
    // On a fresh link there is no dead zone.
    s.m_Time = 0.0f;
    float pos[4] = {0.5f, 0.0f, 0.0f, 1.0f};
    Process(pos);
    EXPECT_FLOAT_EQ(pos[0], 2.0f);
    // A zero tracking distance has no dead zone (it would divide 0 by 0).
    s.m_Time = 0.5f;
    script.m_TrackDist = 0.0f;
    s.m_pCurCopyLink = nullptr;
    float at[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    Process(at);
    EXPECT_FLOAT_EQ(at[0], 0.0f);
    EXPECT_TRUE(std::isfinite(at[2]));
}

TEST_F(TrackingTest, CoincidentPointsFailTheFrame) {
    script.m_PosTracking = 2;
    script.m_StartTracking = CAMTRACK_ADDRESS;
    script.m_EndTracking = CAMTRACK_SCRIPT;  // the script point is the origin too
    float pos[4] = {3.0f, 4.0f, 5.0f, 1.0f};
    EXPECT_FALSE(Process(pos));
    EXPECT_FLOAT_EQ(pos[1], 4.0f) << "no height band on a failed frame";
}

// The points a script tracks in the shot record: the address is its first point, the shot point (kind 9)
// its third, the aim target that the aiming and the mode's override leave (not the second target copy,
// which keeps the point before the override); kinds that name no point leave the output as it was.
TEST_F(TrackingTest, TheShotRecordsPointsByTrackingKind) {
    const float address[4] = {1.0f, 2.0f, 3.0f, 1.0f}, copy[4] = {40.0f, 0.0f, 90.0f, 1.0f},
                aim[4] = {-20.0f, 1.5f, 120.0f, 1.0f};
    std::memcpy(Shot()->startPosition, address, sizeof address);
    std::memcpy(Shot()->secondPosition, copy, sizeof copy);
    std::memcpy(Shot()->target, aim, sizeof aim);
    const float untouched[4] = {7.0f, 7.0f, 7.0f, 7.0f};
    struct Case {
        int kind;
        const float* want;
    } cases[] = {{CAMTRACK_ADDRESS, address}, {CAMTRACK_SHOTPOINT, aim}};
    for (const Case& c : cases) {
        float out[4];
        std::memcpy(out, untouched, sizeof out);
        DynamicCam_GetLocation(static_cast<CameraTracking_e>(c.kind), 0, out, &s, &link, look, prev);
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(out[k], c.want[k]) << "kind " << c.kind << " axis " << k;
    }
    for (int kind : {3, 5, 7, 13, 14, 15, 22, 23}) {
        float out[4];
        std::memcpy(out, untouched, sizeof out);
        DynamicCam_GetLocation(static_cast<CameraTracking_e>(kind), 0, out, &s, &link, look, prev);
        EXPECT_EQ(std::memcmp(out, untouched, sizeof out), 0) << "kind " << kind << " names no point";
    }
    std::memset(Shot()->target, 0, sizeof aim);
}

TEST_F(TrackingTest, TightBallTrackerHoldsBelowTheLeastSpeed) {
    script.m_PosTracking = 7;
    script.m_TrackDist = 3.0f;
    PhysicsBall_t& ball = Shot()->ball;
    ball.position[1] = 5.0f;
    ball.velocity[0] = 2.0f;
    struct Case {
        float speed;
        float wantX;
    } cases[] = {{0.69f, -7.0f}, {0.7f, 3.0f}};
    for (const Case& c : cases) {
        ball.shownSpeed = c.speed;
        float pos[4] = {-7.0f, 6.0f, 0.0f, 1.0f};
        Process(pos);
        EXPECT_FLOAT_EQ(pos[0], c.wantX) << c.speed;
    }
}

TEST_F(TrackingTest, LagTrackerRatesOnANonFreshLink) {
    // Entered by a blend at chain time 0 with the tracking clock run out: the distance closes at once,
    // the turn goes a tenth of the way.
    script.m_PosTracking = 5;
    script.m_TrackDist = -10.0f;  // behind the ball
    PhysicsBall_t& ball = Shot()->ball;
    ball.velocity[0] = 1.0f;
    ball.shownSpeed = 50.0f;
    s.m_bInterpolating = 1;
    s.m_TrackTime = 5.0f;
    s.m_InterpType = CAMINTERP_SMOOTH;
    float pos[4] = {0.0f, 0.0f, 5.0f, 1.0f};  // 5 yards to the side, target 10 yards behind
    DynamicCam_TrackBallVelocityLag(&link, 0, &s, pos, 0.02f, look, prev);
    EXPECT_NEAR(std::hypot(pos[0], pos[2]), 10.0f, 1e-4f);
    const float turned = std::atan2(pos[2], pos[0]);  // from 90 degrees towards 180 by a tenth
    EXPECT_NEAR(turned, 1.5707963f + 0.1f * 1.5707963f, 1e-4f);
}

TEST_F(TrackingTest, HeightBandSoftTopAndFloor) {
    script.m_PosTracking = 24;
    script.m_MinHeight = 1.0f;
    script.m_MaxHeight = 10.0f;
    s.m_Time = 0.5f;
    struct Case {
        float y, want;
    } cases[] = {{20.0f, 9.0f + (1.0f - 1.0f / 12.0f)}, {9.5f, 9.0f + 1.0f / 3.0f}, {8.5f, 8.5f}, {0.5f, 1.0f}};
    for (const Case& c : cases) {
        float pos[4] = {0.0f, c.y, 0.0f, 1.0f};
        DynamicCam_ApplyMinMaxHeight(pos, &link, 0, &s, pos);
        EXPECT_NEAR(pos[1], c.want, 1e-4f) << c.y;
    }
}

TEST_F(TrackingTest, RelativeBandsFollowTheAddressHeightAndSetTheFlagByte) {
    s.m_Time = 0.5f;
    struct Case {
        uint8_t state;
        float minH, maxH, address, wantLow, wantHigh;
        uint8_t flag;
    } cases[] = {
        {3, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 7},     // flag byte left alone
        {3, 0.5f, 2.0f, -1.0f, 0.2f, 1.0f, 7},    // the clearance floor
        {14, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 1},
        {4, 1.0f, 2.0f, 3.0f, 1.0f, 2.0f, 0},     // not relative
    };
    for (const Case& c : cases) {
        link.m_ShotState = c.state;
        script.m_MinHeight = c.minH;
        script.m_MaxHeight = c.maxH;
        s.m_pCurCopyLink = nullptr;
        Shot()->startPosition[1] = c.address;
        gg.cameraFlagByte = 7;
        float low[4] = {0.0f, -3.0f, 0.0f, 1.0f}, high[4] = {0.0f, 50.0f, 0.0f, 1.0f};
        DynamicCam_ApplyMinMaxHeight(low, &link, 0, &s, low);
        DynamicCam_ApplyMinMaxHeight(high, &link, 0, &s, high);
        EXPECT_NEAR(low[1], c.wantLow, 1e-5f) << int(c.state) << " " << c.address;
        EXPECT_LT(high[1], c.wantHigh);
        EXPECT_GT(high[1], c.wantHigh - 0.1f);
        EXPECT_EQ(gg.cameraFlagByte, c.flag) << int(c.state);
    }
}

TEST_F(TrackingTest, BallTrackerBelowItsBandCreeps) {
    script.m_PosTracking = 5;
    script.m_MinHeight = 2.0f;
    s.m_Time = 0.5f;
    float old[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    float pos[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    DynamicCam_ApplyMinMaxHeight(pos, &link, 0, &s, old);
    EXPECT_FLOAT_EQ(pos[1], 1.01f);
    // A camera that was inside the band may sink, but never below the clearance.
    float inside[4] = {0.0f, 3.0f, 0.0f, 1.0f}, sunk[4] = {0.0f, 0.05f, 0.0f, 1.0f};
    DynamicCam_ApplyMinMaxHeight(sunk, &link, 0, &s, inside);
    EXPECT_FLOAT_EQ(sunk[1], 0.2f);
}

TEST_F(TrackingTest, HeightModeSevenWithoutABallUpdateKeepsThePreviousHeight) {
    script.m_HeightMode = 7;
    s.m_Time = 0.5f;
    Shot()->ball.position[1] = 30.0f;
    SetBallUpdatesThisFrame(false);
    float pos[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    DynamicCam_AddHeightOffset(pos, &s, &link, 0, 4.25f);
    EXPECT_EQ(pos[1], 4.25f);
    // With an update the height moves a quarter of the way while the ball climbs (past the snap).
    SetBallUpdatesThisFrame(true);
    s.m_ChainTime = 1.0f;
    s.m_SmoothBallPos[1] = 30.0f;
    DynamicCam_AddHeightOffset(pos, &s, &link, 0, 4.0f);
    EXPECT_FLOAT_EQ(pos[1], 4.0f + 0.25f * 26.0f);
}

TEST_F(TrackingTest, FlightDampingByProgressToTheCup) {
    FlatCourse course;
    ASSERT_NE(course.tgd, nullptr);
    course.SetCup(0.0f, 0.0f, 0.0f);
    script.m_PosTracking = 8;
    script.m_StartTracking = CAMTRACK_ADDRESS;
    script.m_EndTracking = CAMTRACK_SCRIPT;
    script.m_Position[0] = 10.0f;
    script.m_TrackDist = 4.0f;  // target (4, 0, 0)
    PhysicsBall_t& ball = Shot()->ball;
    ball.launchPoint[2] = -40.0f;
    s.m_Time = 0.5f;
    struct Case {
        float ballZ, k;
    } cases[] = {{-30.0f, 1.0f}, {-11.0f, 0.50125f}, {-1.0f, 0.0025f}};
    for (const Case& c : cases) {
        ball.position[2] = c.ballZ;
        s.m_TrackOffsetState = 0.0f;
        prev[0] = 0.0f;
        prev[1] = 3.0f;
        float pos[4] = {0.0f, 3.0f, 0.0f, 1.0f};
        DynamicCam_TrackOffset(&link, 0, &s, pos, look, prev);
        EXPECT_NEAR(pos[0], 4.0f * c.k, 1e-5f) << c.ballZ;
        if (c.k < 1.0f) {
            EXPECT_FLOAT_EQ(pos[1], 3.0f) << "the height stays at the previous camera";
        }
    }
    // Progress never goes back on a link that is not fresh.
    ball.position[2] = -30.0f;
    float pos[4] = {0.0f, 3.0f, 0.0f, 1.0f};
    DynamicCam_TrackOffset(&link, 0, &s, pos, look, prev);
    EXPECT_NEAR(s.m_TrackOffsetState, 0.975f, 1e-5f);
}

TEST_F(TrackingTest, SmoothedBallHoldsWhileTheBallSinksIntoTheCup) {
    FlatCourse course;
    course.SetCup(0.0f, 0.0f, 0.0f);
    PhysicsBall_t& ball = Shot()->ball;
    ball.currentMaterial = kMatCup0;
    ball.position[1] = -0.01f;
    s.m_SmoothBallPos[1] = -0.01f;
    struct Case {
        float x;
        bool held;
    } cases[] = {{1.0f, true}, {2.0f, false}};
    for (const Case& c : cases) {
        s.m_SmoothBallPos[0] = 0.0f;
        ball.position[0] = c.x;
        float out[4];
        DynamicCam_GetSmoothBallLocation(&s, nullptr, 0, out, 1);
        EXPECT_FLOAT_EQ(out[0], c.held ? 0.0f : c.x) << c.x;
        EXPECT_FLOAT_EQ(s.m_SmoothBallPos[0], c.held ? 0.0f : c.x) << c.x;
    }
}

TEST_F(TrackingTest, SteadyPairKeepsItsStartingDirection) {
    CameraScript_t* w = Working();
    float a[4] = {0, 0, 0, 1}, b[4] = {10, 0, 0, 1};
    DynamicCam_CheckObjectLocations(&s, w, a, b);  // starting: the direction +x is captured
    EXPECT_FLOAT_EQ(w->m_Position[0], 1.0f);
    s.m_Time = 0.5f;
    float a2[4] = {0, 2, 0, 1}, b2[4] = {0, 7, 6, 1};  // now along +z, 6 yards
    DynamicCam_CheckObjectLocations(&s, w, a2, b2);
    EXPECT_FLOAT_EQ(b2[0], 6.0f);
    EXPECT_FLOAT_EQ(b2[1], 2.0f) << "A's height";
    EXPECT_FLOAT_EQ(b2[2], 0.0f);
    // Exchange on request, and a new capture clears it.
    w->m_Flags78 = 1;
    float a3[4] = {0, 0, 0, 1}, b3[4] = {5, 0, 0, 1};
    DynamicCam_CheckObjectLocations(&s, w, a3, b3);
    EXPECT_FLOAT_EQ(a3[0], 5.0f);
    EXPECT_EQ(script.m_Flags78, 0u) << "the loaded script is never changed";
}

TEST_F(TrackingTest, TwoPointFramingWithAZeroFieldOfViewStaysFinite) {
    script.m_PosTracking = 10;
    script.m_StartTracking = CAMTRACK_ADDRESS;
    script.m_EndTracking = CAMTRACK_SCRIPT;
    script.m_Position[0] = 10.0f;
    script.m_TrackDist = 30.0f;
    for (float fov : {0.0f, 1.0f}) {
        script.m_FovStart = fov;
        s.m_pCurCopyLink = nullptr;
        float pos[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        Process(pos);
        for (int k = 0; k < 3; ++k) EXPECT_TRUE(std::isfinite(pos[k])) << fov;
    }
}

TEST_F(TrackingTest, LeftHandedOffsetsMirror) {
    script.m_TrackDist = 2.0f;
    script.m_TrackDist2 = 1.5f;
    struct Case {
        uint8_t left, end;
        float side, dist;
    } cases[] = {{0, 24, 1.5f, 2.0f}, {1, 24, -1.5f, 2.0f}, {1, 21, 1.5f, -2.0f}};
    for (const Case& c : cases) {
        GiveGolfer();
        TestGolfer().skeleton.leftHanded = c.left;
        script.m_EndTracking = c.end;
        float side = 0, dist = 0;
        DynamicCam_CalculateFlippedOffsets(&script, 0, &side, &dist);
        EXPECT_EQ(side, c.side);
        EXPECT_EQ(dist, c.dist);
    }
}

// ---- look-at ---------------------------------------------------------------------------------------------

TEST_F(TrackingTest, TwoPointLookAtFramesNearerTheNearerPoint) {
    script.m_LookTracking = 26;
    script.m_StartTracking = CAMTRACK_ADDRESS;
    script.m_EndTracking = CAMTRACK_SCRIPT;
    script.m_Position[0] = 4.0f;
    struct Case {
        float camX;
        float want;
    } cases[] = {{1.0f, 1.5f}, {2.0f, 2.0f}, {-1.0f, 4.0f * 10.0f / 36.0f}, {0.0f, 0.0f}};
    for (const Case& c : cases) {
        float cam[4] = {c.camX, 0.0f, 0.0f, 1.0f}, at[4] = {};
        CamScript_GetLookAtPoint(&link, 0, at, cam, &s, 0.02f, cam);
        EXPECT_NEAR(at[0], c.want, 1e-5f) << c.camX;
    }
    // The camera on both points at once (both points at the origin) looks at A.
    script.m_Position[0] = 0.0f;
    s.m_pCurCopyLink = nullptr;
    float cam[4] = {0, 0, 0, 1}, at[4] = {9, 9, 9, 1};
    CamScript_GetLookAtPoint(&link, 0, at, cam, &s, 0.02f, cam);
    EXPECT_FLOAT_EQ(at[0], 0.0f);
    EXPECT_TRUE(std::isfinite(at[1]));
}

TEST_F(TrackingTest, BallLookAtOnTheFairwayCameraLooksDownNoSteeperThanTheLimit) {
    script.m_LookTracking = 0;
    s.m_bFairwayCam = 1;
    Shot()->ball.position[0] = 10.0f;
    Shot()->ball.position[1] = 5.0f;
    float cam[4] = {0.0f, 10.0f, 0.0f, 1.0f}, at[4] = {};
    CamScript_GetLookAtPoint(&link, 0, at, cam, &s, 0.02f, cam);
    EXPECT_NEAR(at[1], 8.0f, 1e-5f);
    EXPECT_NEAR(at[0], 10.0f, 1e-5f);
}

TEST_F(TrackingTest, SideOffsetsMirrorOnlyForGolferKinds) {
    script.m_LookParam = 1.0f;
    Shot()->startPosition[2] = 10.0f;
    struct Case {
        uint8_t kind;
        bool mirrored;
    } cases[] = {{1, true}, {2, true}, {6, true}, {15, false}, {22, false}, {24, false}};
    script.m_LookAt[2] = 10.0f;
    for (const Case& c : cases) {
        float xs[2];
        for (uint8_t left : {0, 1}) {
            GiveGolfer();
            TestGolfer().skeleton.leftHanded = left;
            script.m_LookTracking = c.kind;
            s.m_pCurCopyLink = nullptr;
            float cam[4] = {0, 0, 0, 1}, at[4] = {};
            CamScript_GetLookAtPoint(&link, 0, at, cam, &s, 0.02f, cam);
            xs[left] = at[0];
        }
        if (c.mirrored) {
            EXPECT_FLOAT_EQ(xs[0], -xs[1]) << int(c.kind);
        } else {
            EXPECT_FLOAT_EQ(xs[0], xs[1]) << int(c.kind);
        }
    }
}

TEST_F(TrackingTest, BallLagKindWithoutABallUpdateOnlyRenewsTheShake) {
    script.m_LookTracking = 13;
    s.m_Time = 0.5f;
    SetBallUpdatesThisFrame(false);
    Shot()->ball.position[0] = 30.0f;
    float cam[4] = {0, 5, 0, 1}, at[4] = {1, 2, 3, 1};
    CamScript_GetLookAtPoint(&link, 0, at, cam, &s, 0.02f, cam);
    EXPECT_FLOAT_EQ(at[0], 1.0f);
    EXPECT_FLOAT_EQ(at[1], 2.0f);
    EXPECT_FLOAT_EQ(at[2], 3.0f);
    // With a shake the old one is taken off and the new one put on, so it never accumulates.
    script.m_Value50 = 0.5f;
    script.m_Value54 = 1.0f;
    script.m_Value67 = 4;
    s.m_pCurCopyLink = nullptr;
    s.m_PrevChainTime = 0.3f;
    s.m_ChainTime = 0.3f;
    CamScript_GetLookAtPoint(&link, 0, at, cam, &s, 0.02f, cam);
    EXPECT_NEAR(at[0], 1.0f, 1e-5f);
    EXPECT_NEAR(at[2], 3.0f, 1e-5f);
}

TEST_F(TrackingTest, ShoulderShakePatterns) {
    float out[4];
    script.m_Value50 = 0.0f;
    script.m_Value67 = 1;
    CameraScript_CalculateShoulderShake(&script, 1.0f, 1.0f, out);
    EXPECT_EQ(out[0], 0.0f) << "no amplitude, no shake";
    script.m_Value50 = 2.0f;
    CameraScript_CalculateShoulderShake(&script, 0.0f, 1.0f, out);
    EXPECT_FLOAT_EQ(out[0], 2.0f * (1.0f + 1.0f));  // w = 1, w2 = 1 + (1 + 1) / 2
    float again[4];
    CameraScript_CalculateShoulderShake(&script, 0.0f, 1.0f, again);
    EXPECT_EQ(out[0], again[0]) << "patterns 1 to 4 repeat with the time";
    // Pattern 5 draws two values from stream 2.
    script.m_Value67 = 5;
    Misc_SetSeedFunc(RANDOM_ANIM, 1234);
    const float u1 = float(Misc_RandFunc(RANDOM_ANIM) >> 8) / 16777216.0f;
    const float u2 = float(Misc_RandFunc(RANDOM_ANIM) >> 8) / 16777216.0f;
    Misc_SetSeedFunc(RANDOM_ANIM, 1234);
    CameraScript_CalculateShoulderShake(&script, 0.0f, 1.0f, out);
    EXPECT_FLOAT_EQ(out[0], 2.0f * u1);
    EXPECT_FLOAT_EQ(out[2], 2.0f * u2);
    EXPECT_EQ(out[3], 0.0f);
}

TEST_F(TrackingTest, TargetLagSlowsInsideItsZoneAndSnapsIntoABlend) {
    script.m_Value70 = 0.2f;
    script.m_Value74 = 0.0f;
    // The zone: 7 per yard at a 60-degree view; a target 1 yard from the camera gives a zone of 7.
    float cam[4] = {0, 0, 0, 1};
    struct Case {
        float fromX, targetX;
        float want;
    } cases[] = {
        {1.0f, -1.0f, 1.0f - 0.2f * (2.0f / 7.0f) * 2.0f},  // 2 yards to go in a zone of 7: 2/7 of the rate
        {-9.0f, 1.0f, -9.0f + 0.2f * 10.0f},                  // outside the zone: the whole rate
    };
    for (const Case& c : cases) {
        float at[4] = {c.fromX, 0, 0, 1}, target[4] = {c.targetX, 0, 0, 1};
        CameraScript_LagTargetPoint(0, at, cam, target, 0.02f, Working(), &s, 10.0f);
        EXPECT_NEAR(at[0], c.want, 1e-4f) << c.targetX;
    }
    // The first frame of a blend into this link takes the target at once.
    CameraChainLink next = link;
    next.m_InterpType = CAMINTERP_SMOOTH;
    s.m_pNextLink = &next;
    s.m_InterpType = CAMINTERP_SMOOTH;
    float at[4] = {1.0f, 0, 0, 1}, target[4] = {-1.0f, 3.0f, 0, 1};
    CameraScript_LagTargetPoint(0, at, cam, target, 0.02f, CamScript_Script(&s, &next), &s, 10.0f);
    EXPECT_FLOAT_EQ(at[0], -1.0f);
    EXPECT_FLOAT_EQ(at[1], 3.0f);
}

TEST_F(TrackingTest, BallFlightLagCapsAndDampsALowBall) {
    PhysicsBall_t& ball = Shot()->ball;
    ball.motionState = 3;
    s.m_ChainTime = 5.0f;
    s.m_TrackTime = 5.0f;
    s.m_LookAngle = 3.14159265f;
    float cam[4] = {0, 0, -5, 1};
    // A ball 2000 yards off is followed at the full rate (0.8).
    ball.position[0] = 2000.0f;
    s.m_SmoothBallPos[0] = 2000.0f;
    float at[4] = {0, 0, 0, 1};
    CameraScript_LagBallFlight(0, at, cam, Working(), &s, 0.02f, nullptr);
    EXPECT_NEAR(at[0], 1600.0f, 0.5f);
    // After the top of the arc, a ball on the ground is followed a tenth of the way down.
    ball.position[0] = 0.0f;
    s.m_SmoothBallPos[0] = 0.0f;
    ball.position[1] = -1.0f;
    s.m_SmoothBallPos[1] = -1.0f;
    ball.flags = 4;
    ball.altitude = 0.1f;
    float low[4] = {0, 0, 0, 1};
    CameraScript_LagBallFlight(0, low, cam, Working(), &s, 0.02f, nullptr);
    const float r = 0.8f * 1.0f / 3.0f;
    EXPECT_NEAR(low[1], -1.0f * r * 0.1f, 1e-5f);
}

TEST_F(TrackingTest, AimMarkerLagTurnsAShareOfTheAngle) {
    Shot()->secondPosition[0] = 10.0f;  // the aim point, along +x
    struct Case {
        float frames;
        float wantAngle;
    } cases[] = {{4.0f, 0.25f * 1.5707963f}, {0.5f, 1.5707963f}};
    for (const Case& c : cases) {
        float cam[4] = {0, 0, 0, 1}, at[4] = {0, 0, 10, 1};  // looking along +z, 90 degrees off
        CameraScript_LagAimMarker(0, at, cam, nullptr, c.frames, 0, 0, 0.0f, 1.0f);
        EXPECT_NEAR(std::atan2(at[0], at[2]), c.wantAngle, 1e-4f) << c.frames;
        EXPECT_NEAR(std::hypot(at[0], at[2]), 10.0f, 1e-4f);
    }
    gg.pauseWord = 1;
    float cam[4] = {0, 0, 0, 1}, at[4] = {0, 0, 10, 1};
    CameraScript_LagAimMarker(0, at, cam, nullptr, 1.0f, 0, 0, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(at[2], 10.0f) << "paused";
}

TEST_F(TrackingTest, TheSameFlightGivesTheSameCameraBytesEveryFrame) {
    // A lag tracker with a look-at lag and shake follows a ball flown along a fixed arc, twice.
    const CameraScript_t loaded = script;
    auto fly = [&](std::vector<float>& frames) {
        script = loaded;
        s = CameraScriptSettings_t{};
        s.m_pCurLink = &link;
        s.m_LookAngle = 3.14159265f;
        Shot()->ball = PhysicsBall_t{};
        script.m_bDynamic = 1;
        script.m_PosTracking = 5;
        script.m_TrackDist = -8.0f;
        script.m_TrackDist2 = 1.0f;
        script.m_LookTracking = 23;
        script.m_LookParam = 0.5f;
        script.m_Value70 = 0.2f;
        script.m_Value74 = 0.3f;
        script.m_Value50 = 0.1f;
        script.m_Value54 = 2.0f;
        script.m_Value67 = 5;
        Misc_SetSeedFunc(RANDOM_ANIM, 77);
        PhysicsBall_t& ball = Shot()->ball;
        ball.shownSpeed = 40.0f;
        float pos[4] = {0.0f, 2.0f, -10.0f, 1.0f}, at[4] = {};
        for (int f = 0; f < 60; ++f) {
            const float t = 0.02f * float(f);
            ball.position[0] = 3.0f * t;
            ball.position[1] = 30.0f * t - 9.0f * t * t;
            ball.position[2] = 40.0f * t;
            ball.velocity[0] = 3.0f;
            ball.velocity[1] = 30.0f - 18.0f * t;
            ball.velocity[2] = 40.0f;
            float prevPos[4];
            std::memcpy(prevPos, pos, sizeof pos);
            Process(pos);
            CamScript_GetLookAtPoint(&link, 0, at, pos, &s, 0.02f, prevPos);
            frames.insert(frames.end(), pos, pos + 4);
            frames.insert(frames.end(), at, at + 4);
            s.m_PrevChainTime = s.m_ChainTime;
            s.m_Time += 0.02f;
            s.m_ChainTime += 0.02f;
            s.m_TrackTime += 0.02f;
        }
    };
    std::vector<float> first, second;
    fly(first);
    fly(second);
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
    for (float v : first) EXPECT_TRUE(std::isfinite(v));
}

}  // namespace
