// Dropping a ball, the test of a legal drop point and the drop target's slide along the allowed area.
#include "shot/PlaceBall.h"
#include "tests/course/TerrainTestFixture.h"
#include "tests/physics/PhysicsFixture.h"

using namespace physics_test;

namespace {

// Checks where a ball may be dropped, how it comes to rest there, and how the drop target slides
// along the edge of the allowed area. Each test loads ground through the fixture, adds square
// outlines or networks as needed, and reads the placement code's answer. The networks and their
// counts are global, while the squares live on a test's stack, so TearDown resets them before the
// base class cleans up; a count left above zero would leave the next test pointing at a dead
// square.
class DropTest : public PhysicsTest {
protected:
    void TearDown() override {
        PlaceBall_ResetPBNetwork();
        Ter_NumOOBNetworks = Ter_NumHazardNetworks = Ter_NumFreeDropNetworks = 0;
        PhysicsTest::TearDown();
    }
};

TEST_F(DropTest, WaterTheCupSteepSlopesAndHazardsAreNeverLegalDrops) {
    const struct {
        uint8_t material;
        float slopeDegrees;
        bool valid;
    } cases[] = {{45, 0, true}, {0, 0, true}, {6, 0, false}, {98, 0, false}, {45, 31, false}, {45, 29, true}};
    for (const auto& c : cases) {
        // Degrees become a rise per yard: 31 degrees gives 0.6009, so neighbouring columns, 5
        // yards apart, differ by about 3 yards. The 29 and 31 degree cases bracket the steepest
        // slope allowed.
        const float t = std::tan(c.slopeDegrees * 0.017453292f);
        std::vector<float> heights;
        for (int r = 0; r <= 20; ++r)
            for (int col = 0; col <= 20; ++col) heights.push_back(t * float(col) * 5.0f);
        ASSERT_TRUE(Terrain(writers::MakeTgdGrid(20, 20, -50, -50, 5, heights, std::vector<uint8_t>(400, c.material)),
                            40, 0, 40));
        float p[4] = {1.0f, 100.0f, 1.0f, 1.0f};
        EXPECT_EQ(PlaceBall_IsValidDropLocation(p) != 0, c.valid) << int(c.material) << " " << c.slopeDegrees;
        terrain_fixture::Release();
        Ter_Init();
    }
    // Flat ground of material 45 was accepted in the first case, so a refusal here can come only
    // from the hazard square around the point.
    ASSERT_TRUE(Ground(45));
    terrain_test::SquareNetwork hazard(-10, -10, 10, 10);
    Ter_HazardNetworkList[0] = hazard.get();
    Ter_NumHazardNetworks = 1;
    float p[4] = {1.0f, 100.0f, 1.0f, 1.0f};
    EXPECT_EQ(PlaceBall_IsValidDropLocation(p), 0);
}

TEST_F(DropTest, ADroppedBallRestsWithHalfTheLieModifierDrawn) {
    ASSERT_TRUE(Ground(4));
    const float p[4] = {3.0f, 5.0f, 3.0f, 1.0f};
    Misc_InitModule(77);
    PhysicsBall_t a = Ball(0, 0);
    ASSERT_EQ(Physics_DropBall(&a, p), 1);
    // Seeding again with 77 gives both balls the same draws, which makes the exact factor of a
    // half comparable.
    Misc_InitModule(77);
    PhysicsBall_t b = Ball(0, 0);
    b.motionState = kBallRolling;
    Copy(b.position, p);
    Physics_StopBall(&b);
    EXPECT_EQ(a.motionState, kBallPlaced);
    // Without this check the next comparison would also pass with both modifiers at zero.
    EXPECT_NE(b.lieModifier, 0.0f);
    EXPECT_EQ(a.lieModifier, b.lieModifier * 0.5f);
    EXPECT_NEAR(a.position[1], 0.025666667f + 0.0013888889f, 1e-6f);
    const float nowhere[4] = {5000.0f, 0.0f, 0.0f, 1.0f};
    EXPECT_EQ(Physics_DropBall(&a, nowhere), 0);
    EXPECT_EQ(a.position[0], 3.0f);
}

TEST_F(DropTest, ATargetPushedIntoTheOutlineSlidesAlongItAndLosesOnlyItsForwardMomentum) {
    ASSERT_TRUE(Ground(45));
    terrain_test::SquareNetwork outline(-10, -10, 10, 10);
    PlaceBall_NetworkLoadCallback(outline.get());
    gg.frameTime = 1.0f / 60.0f;
    gg.framesPerSec = 60.0f;
    GamePlayer* gp = GetGamePlayer(0);
    gp->bpTarget[0] = 0.0f;
    // The target starts 0.02 yards short of the edge. The step would carry it about 0.095 * cos
    // 0.3 = 0.091 yards along z to 10.07, outside, so the straight move has to be replaced by a
    // slide.
    gp->bpTarget[2] = 9.98f;
    PlaceBall_ClearMomentums(0);
    GetGamePlayer(0)->placeHeading = 0.3f;  // forward runs mostly along +z, into the edge z = 10
    GetGamePlayer(0)->placeForwardMomentum = -1.0f;
    GetGamePlayer(0)->placeSideMomentum = 0.0f;
    EXPECT_EQ(PlaceBall_UpdateMomentums(0, 0.2f), 1);  // a step of 0.095 yards
    EXPECT_EQ(GetGamePlayer(0)->placeForwardMomentum, 0.0f);
    EXPECT_LT(gp->bpTarget[2], 10.0f);
    EXPECT_NE(gp->bpTarget[0], 0.0f) << "slid along the edge";

    // Out of every direction: the target stays and all momentum goes.
    gp->bpTarget[0] = 9.99f;
    gp->bpTarget[2] = 9.99f;
    GetGamePlayer(0)->placeForwardMomentum = -1.0f;
    GetGamePlayer(0)->placeSideMomentum = -1.0f;
    GetGamePlayer(0)->placeHeading = 0.0f;  // the move points out of the corner; turned by up to 90 degrees it still leaves
    EXPECT_EQ(PlaceBall_UpdateMomentums(0, 0.2f), 0);
    EXPECT_EQ(gp->bpTarget[0], 9.99f);
    EXPECT_EQ(GetGamePlayer(0)->placeSideMomentum, 0.0f);
    EXPECT_EQ(GetGamePlayer(0)->placeTurnMomentum, 0.0f);
}

TEST_F(DropTest, OutsideTheOutlineOnlyTheOutOfBoundsNetworksCanAdmitAPoint) {
    terrain_test::SquareNetwork outline(-10, -10, 10, 10), oob(-100, -100, 100, 100);
    // One point lies outside the outline but inside the larger square, the other inside both. The
    // three states below build on each other, so their order matters.
    float out[4] = {20.0f, 0.0f, 0.0f, 1.0f}, in[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    EXPECT_EQ(PlaceBall_CheckInBounds(out), 1) << "no outline, no networks: in bounds";
    PlaceBall_NetworkLoadCallback(outline.get());
    EXPECT_EQ(PlaceBall_CheckInBounds(in), 1);
    EXPECT_EQ(PlaceBall_CheckInBounds(out), 0) << "an outline and no out-of-bounds network";
    Ter_OOBNetworkList[0] = oob.get();
    Ter_NumOOBNetworks = 1;
    EXPECT_EQ(PlaceBall_CheckInBounds(out), 1);
}

}  // namespace
