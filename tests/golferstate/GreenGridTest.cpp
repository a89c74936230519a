// The green grid: its layout along the aim line, the height table lookups, the colours by height and the
// line and dot strips, on height tables filled by the tests.
#include <gtest/gtest.h>

#include <cstring>

#include "game/GameManager.h"
#include "golferstate/GreenGrid.h"
#include "shot/Target.h"
#include "tests/golferstate/ShotRoadFixture.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/TerrainFixture.h"
#include "tools/writers/TerrainWriter.h"

namespace {

// Checks the green grid against heights chosen so that rows, colours and vertices can be worked
// out by hand. The fixture opens the grid for one view, turns its option on, gives player 0 a
// putter with the aim at rest and lays a flat table. A test then changes the table or the aim.
// GR_UpdateGreenGrid turns the shot's ball and target into sampled heights, and a build call turns
// those into colours and vertexCount. The line and dot builds share that output, so read it before
// building again. The derived fixture lets GR_vInitForHole fill the table from sloping ground
// instead.
class GreenGridTest : public ShotRoadTest {
protected:
    void SetUp() override {
        ShotRoadTest::SetUp();
        GameMgr()->GetGameData()->SetUsingSplitScreen(0);
        GR_vInit();
        ASSERT_NE(GR_GridLookupTable, nullptr);
        gg.options.optionFlags |= 0x40000u;
        gViewControllers[0].eActivePlayer = 0;
        // The dots are hidden while the aim turns, so leftover momentum would upset the tests that
        // count visible dots.
        GetGamePlayer(0)->aimTurnMomentum = GetGamePlayer(0)->aimForwardMomentum = 0.0f;
        GamePlayer& gp = P(0);
        gp.shot.club = kGMPutter;
        gp.shot.shotType = 0;
        FillTable([](float, float) { return 0.0f; });
    }
    void TearDown() override {
        GR_vClose();
        GameMgr()->GetGameData()->SetUsingSplitScreen(0);
        gg.options.optionFlags = 0;
        ShotRoadTest::TearDown();
    }
    // A 47 x 47 yard table from (0, 0) with one sample a yard, heights from f(x, z).
    template <typename F>
    void FillTable(F f) {
        // 48 samples a side span 47 one-yard gaps. In each sample, element 0 is x and element 1
        // the height; z is held once per row.
        GR_SGridLookupTable& t = *GR_GridLookupTable;
        t.xSpacing = t.zSpacing = 1.0f;
        for (int r = 0; r < 48; ++r) {
            t.rows[r].z = float(r);
            for (int c = 0; c < 48; ++c) {
                t.rows[r].samples[c][0] = float(c);
                t.rows[r].samples[c][1] = f(float(c), float(r));
            }
        }
    }
    // Only sets the shot's ball and target, both at height 0. The grid follows them at the next
    // GR_UpdateGreenGrid.
    void Aim(float bx, float bz, float ax, float az) {
        GamePlayer& gp = P(0);
        const float ball[4] = {bx, 0, bz, 1}, aim[4] = {ax, 0, az, 1};
        std::memcpy(gp.shot.ball.position, ball, sizeof ball);
        std::memcpy(gp.shot.target, aim, sizeof aim);
    }
};

TEST_F(GreenGridTest, PuttRowsFollowTheAimLengthUpToTheBuffers) {
    struct Case {
        float length;
        // The expected rows fit the length plus two: 0 gives 2 and 10 gives 12, while 30 would
        // give 32 but stops at 24.
        int rows;
    } cases[] = {{10.0f, 12}, {30.0f, 24}, {0.0f, 2}};
    for (const Case& c : cases) {
        const float ball[4] = {5, 0, 5, 1}, aim[4] = {5, 0, 5 + c.length, 1};
        GR_OrientGreenGrid(0, 1, ball, aim);
        EXPECT_EQ(GR_gGridMgr.rows[0], c.rows) << c.length;
    }
    // A chip is a 6 x 6 grid centred on the aim point.
    const float ball[4] = {5, 0, 5, 1}, aim[4] = {20, 0, 20, 1};
    // The second argument is 0 for a chip. The ball is about 21 yards from the aim here, so six
    // rows show that the length plays no part.
    GR_OrientGreenGrid(0, 0, ball, aim);
    EXPECT_EQ(GR_gGridMgr.rows[0], 6);
}

TEST_F(GreenGridTest, SplitScreenHoldsEightRowsAViewEvenWhenTheFlagChangesAfterwards) {
    // SetUp has already opened the grid for one view. The number of views is settled in GR_vInit,
    // so the grid is closed and opened again with the flag set.
    GR_vClose();
    GameMgr()->GetGameData()->SetUsingSplitScreen(1);
    GR_vInit();
    FillTable([](float, float) { return 0.0f; });
    EXPECT_EQ(GR_gGridMgr.numViews, 2);
    const float ball[4] = {5, 0, 5, 1}, aim[4] = {5, 0, 35, 1};
    GR_OrientGreenGrid(1, 1, ball, aim);
    EXPECT_EQ(GR_gGridMgr.rows[1], 8);
    GameMgr()->GetGameData()->SetUsingSplitScreen(0);
    GR_OrientGreenGrid(0, 1, ball, aim);
    EXPECT_EQ(GR_gGridMgr.rows[0], 8);  // the buffers hold 8 rows, whatever the flag says now
    // A view without buffers does nothing.
    GR_vClose();
    // The flag is 0 by now, so this opens view 0 alone and the calls for view 1 must leave
    // vertexCount at 0.
    GR_vInit();
    GR_OrientGreenGrid(1, 1, ball, aim);
    GR_UpdateGreenGrid(1);
    GR_BuildGridRenderData(1);
    EXPECT_EQ(GR_gGridMgr.vertexCount, 0);
}

TEST_F(GreenGridTest, LookupsInterpolateInsideAndMarkTheEdgesOffGrid) {
    // The height is linear in x and z, so interpolation must reproduce it exactly. The unequal
    // slopes expose swapped axes: the point below would give 2.13 instead of 1.2525.
    FillTable([](float x, float z) { return 0.1f * x + 0.01f * z; });
    // Starts at neither 0 nor 1, so the first check proves that the lookup writes the flag itself.
    uint8_t off = 9;
    const float inside[4] = {10.5f, 0, 20.25f, 1};
    EXPECT_NEAR(GR_GridLookupHeight(inside, &off), 1.05f + 0.2025f, 1e-4f);
    EXPECT_EQ(off, 0);
    const float onRow0[4] = {10.0f, 0, 0.0f, 1};
    GR_GridLookupHeight(onRow0, &off);
    EXPECT_EQ(off, 1);
    const float onSample0[4] = {0.0f, 0, 10.0f, 1};
    // The first sample counts as off the grid, yet its height is still read: 0.1 * 0 + 0.01 * 10 =
    // 0.1.
    EXPECT_NEAR(GR_GridLookupHeight(onSample0, &off), 0.1f, 1e-5f);
    EXPECT_EQ(off, 1);
    // x = 60 is held at the last sample, 47, which gives 4.7 from x and 0.1 from z.
    const float beyond[4] = {60.0f, 0, 10.0f, 1};
    EXPECT_NEAR(GR_GridLookupHeight(beyond, &off), 4.7f + 0.1f, 1e-4f);
    EXPECT_EQ(off, 1);
    // Below the first sample the index is -1 and past the last it is 48. Between two samples it is
    // the upper one, so 46.5 gives 47.
    EXPECT_EQ(GR_GridLookupRow(3, -1.0f), -1);
    EXPECT_EQ(GR_GridLookupRow(3, 50.0f), 48);
    EXPECT_EQ(GR_GridLookupRow(3, 46.5f), 47);
}

TEST_F(GreenGridTest, ColoursShadeFromLevelToAboveAndBelowAndBrightenForTheDots) {
    const float ball[4] = {5, 0, 5, 1}, aim[4] = {5, 0, 15, 1};
    GR_OrientGreenGrid(0, 1, ball, aim);  // copies the colours; the reference is the table under the ball
    EXPECT_EQ(s_GridPointColorShader.reference, 0.0f);
    const float ref = 0.0f;
    struct Case {
        float height;
        // Red rises from 56 to 128 while green falls by as much, complete at 1/6 above the
        // reference. Half of that, 1/12, gives 92 for both. Greater heights stay at the full
        // colour, drops go to blue, and a point without a height is black.
        uint8_t rgb[3];
    } cases[] = {{ref, {56, 128, 56}},       {1.0f / 12.0f, {92, 92, 56}}, {1.0f / 6.0f, {128, 56, 56}},
                 {3.0f, {128, 56, 56}},      {-3.0f, {56, 56, 128}},      {GR_kNoHeight, {0, 0, 0}}};
    for (const Case& c : cases) {
        uint8_t rgb[3];
        const float pos[4] = {0, c.height, 0, 1};
        GridPointColorShader_GetColor(rgb, pos);
        EXPECT_EQ(rgb[0], c.rgb[0]) << c.height;
        EXPECT_EQ(rgb[1], c.rgb[1]) << c.height;
        EXPECT_EQ(rgb[2], c.rgb[2]) << c.height;
    }
    const uint8_t level[3] = {56, 128, 56}, grey[3] = {100, 100, 100}, white[3] = {250, 250, 250};
    uint8_t out[3];
    // The expected bytes fit a factor of about 1.18 with the fraction dropped: 56 gives 66.08, so
    // 66, and 128 gives 151.04, so 151.
    GR_BrightenColor(level, out);
    EXPECT_EQ(out[0], 66);
    EXPECT_EQ(out[1], 151);
    EXPECT_EQ(out[2], 66);
    GR_BrightenColor(grey, out);
    EXPECT_EQ(out[0], 118);
    EXPECT_EQ(out[2], 118);
    // 250 would come to 295, which does not fit a byte; it must stop at 255 rather than wrap round
    // to a dark 39.
    GR_BrightenColor(white, out);
    EXPECT_EQ(out[1], 255);
}

TEST_F(GreenGridTest, TheLineStripHidesEveryJointBetweenLinesAndEverySegmentTouchingAHiddenPoint) {
    Aim(20, 5, 20, 15);  // a 10-yard putt: 12 rows
    GR_UpdateGreenGrid(0);
    // Six points on each of the 12 rows.
    ASSERT_EQ(GR_gGridMgr.sampledPoints[0], 72);
    GR_BuildGridRenderData(0);
    const int n = GR_gGridMgr.vertexCount;
    ASSERT_EQ(n, 72 * 4);
    // Four bytes a vertex, alpha last. In the first cross line, point i fills vertices 2i and 2i +
    // 1, so vertex 11 ends point 5 and vertex 12 starts the next line. The pointer is read again
    // after the second build, which relies on the colour buffer staying in place.
    const uint8_t* c = GR_gGridMgr.colours[0];
    EXPECT_EQ(c[3], 0);
    EXPECT_EQ(c[(n - 1) * 4 + 3], 0);
    // Inside a cross line the segments show; the pair joining two lines is transparent.
    EXPECT_EQ(c[1 * 4 + 3], 196);
    EXPECT_EQ(c[2 * 4 + 3], 196);
    EXPECT_EQ(c[11 * 4 + 3], 0);
    EXPECT_EQ(c[12 * 4 + 3], 0);
    EXPECT_EQ(c[0 * 4 + 1], 128);  // level green

    // A hole in the table: the point is skipped and both segments touching it vanish.
    GR_gGridMgr.heights[0][2] = GR_kNoHeight;
    GR_BuildGridRenderData(0);
    EXPECT_EQ(GR_gGridMgr.vertexCount, n - 4);
    EXPECT_EQ(c[3 * 4 + 3], 196);  // point 1's second copy keeps its alpha ...
    EXPECT_EQ(c[4 * 4 + 3], 196);  // ... and joins point 3 straight away
}

TEST_F(GreenGridTest, PointsOffTheTableAreGreyLinesWithoutDotsAndDotsVanishWhileTheAimTurns) {
    Aim(2, 1, 2, 11);  // the grid's side reaches past x = 0
    GR_UpdateGreenGrid(0);
    GR_BuildGridRenderData(0);
    const uint8_t* c = GR_gGridMgr.colours[0];
    int grey = 0;
    // Adds one for each vertex whose red and green are both 64. Level green is 56 and 128, so it
    // is not counted.
    for (int v = 0; v < GR_gGridMgr.vertexCount; ++v) grey += c[v * 4] == 64 && c[v * 4 + 1] == 64;
    EXPECT_GT(grey, 0);
    GR_BuildGridDotsRenderData(0);
    int visible = 0;
    for (int v = 0; v < GR_gGridMgr.vertexCount; ++v) visible += c[v * 4 + 3] != 0;
    EXPECT_GT(visible, 0);
    GetGamePlayer(0)->aimTurnMomentum = 0.5f;
    GR_BuildGridDotsRenderData(0);
    visible = 0;
    for (int v = 0; v < GR_gGridMgr.vertexCount; ++v) visible += c[v * 4 + 3] != 0;
    EXPECT_EQ(visible, 0);
    // The momentum is still 0.5 here, which shows that it hides the dots alone.
    GR_BuildGridRenderData(0);
    visible = 0;
    for (int v = 0; v < GR_gGridMgr.vertexCount; ++v) visible += c[v * 4 + 3] != 0;
    EXPECT_GT(visible, 0);  // the lines stay
}

TEST_F(GreenGridTest, TheGridIsOffInTargetModesAndWithoutTheOptionAndOnForAnyPutt) {
    EXPECT_TRUE(GR_IsActiveForView(0));
    gg.options.optionFlags &= ~0x40000u;
    EXPECT_FALSE(GR_IsActiveForView(0));
    // The option is back on, so the last check depends on the shot's club, type and target
    // material alone.
    gg.options.optionFlags |= 0x40000u;
    P(0).shot.club = 3;
    P(0).shot.shotType = 2;
    P(0).shot.targetMaterial = -1;
    EXPECT_FALSE(GR_IsActiveForView(0));
}

// A green of 3 x 3 ten-yard cells round the pin, in fringe, tilted up along x by 0.05 yards a yard.
class GreenGridTerrainTest : public GreenGridTest {
protected:
    void SetUp() override {
        GreenGridTest::SetUp();
        terrain_fixture::SetMaterials(materials_, {{3, 0, 0.5f}, {4, 0, 0.5f}});
        // Ten by ten cells have 11 x 11 corners. Each corner step in x is ten yards and adds 0.5,
        // so the ground climbs from 0 at x = -50 to 5 at x = 50.
        std::vector<float> heights(121, 0.0f);
        for (int z = 0; z <= 10; ++z)
            for (int x = 0; x <= 10; ++x) heights[z * 11 + x] = 0.5f * float(x);
        std::vector<uint8_t> cells(100, 1);
        // Cells 4 to 6 start at -50 + 40 = -10 and end at 20 on both axes, the bounds the walk has
        // to find.
        for (int z = 4; z <= 6; ++z)
            for (int x = 4; x <= 6; ++x) cells[z * 10 + x] = 0;
        ASSERT_NE(terrain_fixture::Install(writers::WriteTgd(
                      writers::MakeTgdGrid(10, 10, -50.0f, -50.0f, 10.0f, heights, cells))),
                  nullptr);
    }
    void TearDown() override {
        terrain_fixture::Release();
        terrain_fixture::ClearMaterials();
        GreenGridTest::TearDown();
    }
    // Puts the cup on the slope's height, 2.75 at x = 5. Call it before GR_vInitForHole, which
    // lays the table round the pin.
    void Pin(float x, float z) {
        float* cup = GameMgr()->GetGameData()->cupLocation;
        cup[0] = x, cup[1] = 0.05f * (x + 50.0f), cup[2] = z, cup[3] = 1.0f;
    }
    std::vector<TGD_MaterialInfo> materials_;
};

TEST_F(GreenGridTerrainTest, WithoutAnOutlineTheWalkFindsTheGreensEdgesAndTheTableFollowsTheSlope) {
    Pin(5.0f, 5.0f);
    GR_vInitForHole();
    const GR_SGridLookupTable& t = *GR_GridLookupTable;
    const float minX = t.rows[0].samples[0][0], maxX = t.rows[0].samples[47][0];
    EXPECT_NEAR(minX, -10.0f, 1.0f);
    EXPECT_NEAR(maxX, 20.0f, 1.0f);
    EXPECT_NEAR(t.rows[0].z, -10.0f, 1.0f);
    EXPECT_NEAR(t.rows[47].z, 20.0f, 1.0f);
    // The found edges may be up to a yard out, so the expected height is worked out from the
    // sample's own x rather than from an assumed spacing.
    const float x = t.rows[20].samples[20][0];
    EXPECT_NEAR(t.rows[20].samples[20][1], 0.05f * (x + 50.0f), 1e-3f);
    // A putt reads the slope: points up the slope are redder than the ball's level.
    Aim(0, 5, 10, 5);
    GR_UpdateGreenGrid(0);
    uint8_t off = 1;
    const float at[4] = {10.0f, 0, 5.0f, 1};
    // The slope gives 0.05 * (10 + 50) = 3. The 0 passed as the point's own height has no effect
    // on the result.
    EXPECT_NEAR(GR_GridLookupHeight(at, &off), 3.0f, 1e-3f);
    EXPECT_EQ(off, 0);
}

TEST_F(GreenGridTerrainTest, APinWithoutGroundLeavesTheBoundsOnThePinNotAtTheOrigin) {
    // Has to exist before GR_vInitForHole runs, so that the message is caught.
    DiagCapture diag;
    // The ground ends at 50 on both axes, so this pin lies far outside it.
    Pin(500.0f, 400.0f);
    GR_vInitForHole();
    const GR_SGridLookupTable& t = *GR_GridLookupTable;
    // With both bounds on the pin the table has no width: spacing is 0, and the first sample and
    // last row sit at the pin's own x and z.
    EXPECT_FLOAT_EQ(t.xSpacing, 0.0f);
    EXPECT_FLOAT_EQ(t.rows[0].samples[0][0], 500.0f);
    EXPECT_FLOAT_EQ(t.rows[47].z, 400.0f);
    EXPECT_TRUE(diag.contains("no ground under the pin"));
}

}  // namespace
