// The ball trace: which positions a flight keeps, the three points a shot is reduced to, the tenths the
// confidence record receives and the ribbon the hole history builds from them.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ai/Confidence.h"
#include "career/UserManager.h"
#include "game/PhysicsBall.h"
#include "golferstate/BallTraceLine.h"
#include "tests/support/DiagCapture.h"

namespace {

class BallTraceTest : public ::testing::Test {
protected:
    void SetUp() override {
        trace_.Reset();
        trace_.blocks[0] = positions_.data();
        trace_.blocks[1] = colours_.data();
        trace_.blocks[2] = uv_.data();
        trace_.allocated = 1;
        ball_ = PhysicsBall_t{};
        ball_.owner = 0;
        conf_ = GetUserConfidence(0);
        ASSERT_NE(conf_, nullptr);
        conf_->bufferCount = 0;
        std::memset(conf_->buffer, 0, sizeof(conf_->buffer));
    }
    void TearDown() override {
        for (void*& b : trace_.blocks) b = nullptr;
        trace_.allocated = 0;
    }
    void Offer(float x, float y, float z) {
        ball_.position[0] = x;
        ball_.position[1] = y;
        ball_.position[2] = z;
        trace_.AddTracePoint(&ball_);
    }
    void SetPoints(std::initializer_list<std::array<float, 3>> pts) {
        trace_.numPoints = 0;
        for (const auto& p : pts) {
            float* t = trace_.tracePoints[trace_.numPoints++];
            t[0] = p[0], t[1] = p[1], t[2] = p[2], t[3] = 1.0f;
        }
    }
    int16_t Stored(int i) const { return conf_->buffer[0].point[i].get(); }

    BallTraceLine& trace_ = *BallTraceLine::GetSingletonPtr();
    std::vector<float> positions_ = std::vector<float>(kBallTraceMaxVertices * 3);
    std::vector<uint8_t> colours_ = std::vector<uint8_t>(kBallTraceMaxVertices * 4);
    std::vector<float> uv_ = std::vector<float>(kBallTraceMaxVertices * 2);
    PhysicsBall_t ball_{};
    Confidence* conf_ = nullptr;
};

TEST(SplineGeneral, CatmullRomRunsFromTheSecondToTheThirdPointAndTheBSplineAveragesItsNeighbours) {
    const float p0[4] = {0, 0, 0, 9}, p1[4] = {1, 2, 3, 9}, p2[4] = {4, 6, 8, 9}, p3[4] = {10, 10, 10, 9};
    float out[4];
    Spline_General(p0, p1, p2, p3, CATMULLROMMATRIX, 0.0f, out);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_FLOAT_EQ(out[2], 3.0f);
    EXPECT_FLOAT_EQ(out[3], 0.0f);  // the control points' w is not used
    Spline_General(p0, p1, p2, p3, CATMULLROMMATRIX, 1.0f, out);
    EXPECT_FLOAT_EQ(out[1], 6.0f);
    Spline_General(p0, p1, p2, p3, BSPLINEMATRIX, 0.0f, out);
    EXPECT_FLOAT_EQ(out[1], (0.0f + 4.0f * 2.0f + 6.0f) / 6.0f);
}

TEST_F(BallTraceTest, APuttThatNeverRisesKeepsTheLaunchPointTwoPositionsThenOnlyFarPoints) {
    ball_.launchPoint[0] = 100.0f;
    ball_.launchPoint[2] = 100.0f;
    trace_.RecordStart();
    for (int i = 1; i <= 20; ++i) Offer(100.0f + float(i), 0.0f, 100.0f);  // level, 1 yard a step
    EXPECT_EQ(trace_.numPoints, 3);
    EXPECT_FLOAT_EQ(trace_.tracePoints[0][0], 100.0f);
    EXPECT_FLOAT_EQ(trace_.tracePoints[0][1], 0.5f);  // raised half a yard
    EXPECT_FLOAT_EQ(trace_.tracePoints[2][0], 102.0f);
    Offer(153.0f, 0.0f, 100.0f);  // 51 yards on from the last kept point
    EXPECT_EQ(trace_.numPoints, 4);
}

TEST_F(BallTraceTest, AFlightKeepsTheFirstDropBelowTheLastKeptPointAndTheBounceThenStoresThreePoints) {
    ball_.launchPoint[0] = 100.0f;
    trace_.RecordStart();
    // Heights are compared with the last kept point (102, 2.5), not with the previous position.
    const float path[][2] = {{101, 1}, {102, 2}, {110, 10}, {120, 20}, {130, 18}, {140, 10}, {150, 0}, {160, 3}};
    for (const auto& p : path) Offer(p[0], p[1], 0.0f);
    ASSERT_EQ(trace_.numPoints, 5);
    EXPECT_FLOAT_EQ(trace_.tracePoints[3][0], 150.0f);
    EXPECT_FLOAT_EQ(trace_.tracePoints[4][0], 160.0f);
    EXPECT_EQ(trace_.rising, 1);
    ball_.position[0] = 170.0f;
    ball_.position[1] = 0.0f;
    trace_.RecordStop(&ball_);
    EXPECT_EQ(trace_.recording, 0);
    ASSERT_EQ(trace_.numPoints, 3);
    EXPECT_FLOAT_EQ(trace_.tracePoints[0][0], 100.0f);
    EXPECT_FLOAT_EQ(trace_.tracePoints[1][0], 102.0f);  // the top of the kept climb
    EXPECT_FLOAT_EQ(trace_.tracePoints[2][1], 0.0f);    // the resting ball, not raised
    EXPECT_EQ(Stored(0), 1000);
    EXPECT_EQ(Stored(3), 1020);
    EXPECT_EQ(Stored(4), 25);
    EXPECT_EQ(Stored(6), 1700);
}

TEST_F(BallTraceTest, ReducePointsFillsShortShotsWithZerosAndMarksFromTheEndWhenThereIsNoApex) {
    SetPoints({{0, 0, 0}, {10, 5, 0}, {20, 8, 0}, {30, 4, 0}, {40, 0, 0}});
    trace_.ReducePoints(3);
    ASSERT_EQ(trace_.numPoints, 3);
    EXPECT_FLOAT_EQ(trace_.tracePoints[1][0], 20.0f);  // the apex: the height falls after it

    SetPoints({{1, 1, 1}, {2, 2, 2}});
    trace_.ReducePoints(3);
    ASSERT_EQ(trace_.numPoints, 3);
    EXPECT_FLOAT_EQ(trace_.tracePoints[2][0], 0.0f);

    // A steady climb has no apex: the points before the last are taken from the end backwards.
    SetPoints({{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0}, {4, 4, 0}});
    trace_.ReducePoints(3);
    ASSERT_EQ(trace_.numPoints, 3);
    EXPECT_FLOAT_EQ(trace_.tracePoints[0][0], 0.0f);
    EXPECT_FLOAT_EQ(trace_.tracePoints[1][0], 3.0f);
    EXPECT_FLOAT_EQ(trace_.tracePoints[2][0], 4.0f);
}

TEST_F(BallTraceTest, TenthsSaturateInsteadOfWrapping) {
    SetPoints({{4000.0f, -4000.0f, 3276.7f}, {1, 5, 1}, {2, 0, 2}});
    trace_.StoreShotConfidence(0);
    EXPECT_EQ(Stored(0), 32767);
    EXPECT_EQ(Stored(1), -32768);
    EXPECT_EQ(Stored(2), 32767);
}

TEST_F(BallTraceTest, NothingIsStoredWithoutABallOrOutsideTheFiveShotSlots) {
    SetPoints({{10, 1, 10}, {20, 5, 20}, {30, 0, 30}});
    trace_.recording = 1;
    trace_.RecordStop(nullptr);
    EXPECT_EQ(trace_.recording, 0);
    EXPECT_EQ(Stored(0), 0);

    // The record keeps a hole's first five shots: the fifth goes into slot 4; from the sixth stroke on the
    // count stands at 5 and the shot is left out without a warning (it is what every long hole does).
    conf_->bufferCount = 4;
    SetPoints({{10, 1, 10}, {20, 5, 20}, {30, 0, 30}});
    trace_.StoreShotConfidence(0);
    EXPECT_EQ(conf_->buffer[4].point[0].get(), 100);
    std::memset(conf_->buffer, 0, sizeof(conf_->buffer));
    DiagCapture diag;
    for (int8_t count : {int8_t(5), int8_t(-1)}) {
        conf_->bufferCount = count;
        SetPoints({{10, 1, 10}, {20, 5, 20}, {30, 0, 30}});
        trace_.StoreShotConfidence(0);
    }
    conf_->bufferCount = 0;
    for (const auto& slot : conf_->buffer)
        for (const auto& v : slot.point) EXPECT_EQ(v.get(), 0);
    std::vector<std::string> reports;
    for (const std::string& line : diag.lines())
        if (line.find("ball trace:") != std::string::npos) reports.push_back(line);
    ASSERT_EQ(reports.size(), 1u) << "only the count no record holds is reported";
    EXPECT_NE(reports[0].find("slot -1 of player 0 is below 0"), std::string::npos) << reports[0];
}

TEST_F(BallTraceTest, StoredShotsBuildTwoRibbonSegmentsUntilTheBuffersAreFull) {
    const BallTracePoint shot{{{0, 0, 0}, {500, 200, 500}, {1000, 0, 1000}}};
    // The start (0, 0, 0) is empty: only the apex-to-landing segment is built.
    trace_.AppendShotConfidence(&shot);
    EXPECT_EQ(trace_.numPoints, 4);
    EXPECT_EQ(trace_.numVertices, 44);

    trace_.Reset();
    const BallTracePoint full{{{10, 0, 10}, {500, 200, 500}, {1000, 0, 1000}}};
    trace_.AppendShotConfidence(&full);
    ASSERT_EQ(trace_.numVertices, 88);
    const float(*pos)[3] = trace_.Positions();
    const uint8_t(*col)[4] = trace_.Colours();
    const float(*uv)[2] = trace_.TexCoords();
    // A degenerate pair opens the segment on the start point, which is the first sample.
    EXPECT_FLOAT_EQ(pos[0][0], 1.0f);
    EXPECT_FLOAT_EQ(pos[1][0], 1.0f);
    EXPECT_FLOAT_EQ(uv[0][0], 1.0f);
    EXPECT_FLOAT_EQ(uv[1][1], 1.0f);
    EXPECT_EQ(col[5][0], 250);
    EXPECT_EQ(col[5][3], 127);
    // The second vertex of each sample lies to the side, level with it and square to the curve's run.
    const float dx = pos[3][0] - pos[2][0], dy = pos[3][1] - pos[2][1], dz = pos[3][2] - pos[2][2];
    const float rx = pos[4][0] - pos[2][0], rz = pos[4][2] - pos[2][2];
    EXPECT_GT(std::sqrt(dx * dx + dz * dz), 0.1f);
    EXPECT_LE(std::sqrt(dx * dx + dz * dz), 0.5f + 1e-5f);
    EXPECT_FLOAT_EQ(dy, 0.0f);
    EXPECT_NEAR(dx * rx + dz * rz, 0.0f, 1e-3f);

    // The point slots admit nine shots; the ribbon holds 600 vertices and takes no segment past them.
    trace_.Reset();
    for (int i = 0; i < 10; ++i) trace_.AppendShotConfidence(&full);
    EXPECT_EQ(trace_.numPoints, 36);
    EXPECT_EQ(trace_.numVertices, 572);
}

}  // namespace
