// One frame of aiming: the turn momentum builds while rotate is held and fades after, turning the target
// around the ball at its distance; the forward momentum moves the target along the aim between the
// shortest and the longest allowed distance; a moved distance chooses the club again only when asked.
#include <cmath>

#include "ai/AICore.h"
#include "shot/Physics.h"
#include "shot/Target.h"
#include "tests/golferstate/ShotRoadFixture.h"

namespace {

class AimTargetTest : public ShotRoadTest {
protected:
    void SetUp() override {
        ShotRoadTest::SetUp();
        ASSERT_NE(AICore::ms_Singleton, nullptr);
        gg.frameTime = 1.0f / 60.0f;
        GetGamePlayer(0)->aimTurnMomentum = GetGamePlayer(0)->aimForwardMomentum = 0.0f;
        P(0).viewIndex = -1;  // no view camera: the turn is not scaled by distance or zoom
        Shot().controller = 0;
        Shot().startPosition[0] = Shot().startPosition[1] = Shot().startPosition[2] = 0.0f;
        Shot().startPosition[3] = 1.0f;
        Shot().aimAngle = 0.0f;
    }
    void TearDown() override {
        GetGamePlayer(0)->aimTurnMomentum = GetGamePlayer(0)->aimForwardMomentum = 0.0f;
        ShotRoadTest::TearDown();
    }
    CoreShotInfo_t& Shot() { return P(0).shot; }
    // Places the target straight ahead at distance d for a shot of the type and club.
    void Aim(ShotType_t type, Club_t club, float d) {
        Shot().shotType = type;
        Shot().club = club;
        const float point[4] = {0.0f, 0.0f, d, 1.0f};
        AICore::ms_Singleton->SetTarget(&Shot(), type, club, point);
    }
    // Frames of forward (sign +1) or back (-1) held: one move request and one update each.
    void Push(float sign, int frames, uint8_t chooseClub = 1) {
        for (int i = 0; i < frames; ++i) {
            if (sign > 0) Target_MoveForward(0); else Target_MoveBack(0);
            TARGET_UpdateMomentums(0, chooseClub);
        }
    }
};

TEST_F(AimTargetTest, HeldRotateBuildsTheTurnTurnsTheTargetAtItsDistanceAndFadesAfter) {
    Aim(kShotFull, 4, 150.0f);
    const float d = Shot().distanceToTarget;
    // 4.5 x 1/60 up per rotate, 0.05 down per update: 0.025 a frame, until the rotate reaches the
    // clamp at 1 and each update takes it back to 0.95.
    for (int frame = 1; frame <= 40; ++frame) {
        Target_RotateRight(0);
        if (frame == 40) {
            EXPECT_EQ(GetGamePlayer(0)->aimTurnMomentum, 1.0f);
        }
        EXPECT_TRUE(TARGET_UpdateMomentums(0, 1));
        if (frame == 20) {
            EXPECT_NEAR(GetGamePlayer(0)->aimTurnMomentum, 0.5f, 1e-4f);
        }
    }
    EXPECT_NEAR(GetGamePlayer(0)->aimTurnMomentum, 0.95f, 1e-4f);
    EXPECT_GT(Shot().aimAngle, 0.0f);
    // The target turned toward -x at the same distance from the ball.
    EXPECT_LT(Shot().target[0], 0.0f);
    EXPECT_NEAR(std::hypot(Shot().target[0], Shot().target[2]), d, 0.01f);
    int fade = 0;
    while (GetGamePlayer(0)->aimTurnMomentum > 0.0f && fade < 100) {
        TARGET_UpdateMomentums(0, 1);
        ++fade;
    }
    EXPECT_EQ(fade, 19);
    const float angle = Shot().aimAngle;
    EXPECT_FALSE(TARGET_UpdateMomentums(0, 1));
    EXPECT_EQ(Shot().aimAngle, angle);
}

TEST_F(AimTargetTest, DistanceLimits) {
    struct Case {
        ShotType_t type;
        Club_t club;
        float start, sign, limit;  // the target stops at the limit (within one step)
    } cases[] = {
        {kShotPutt, 25, 30.0f, 1.0f, 40.0f},   // 120 feet
        {kShotPutt, 25, 3.0f, -1.0f, 0.3f},
        {kShotChip, 17, 10.0f, -1.0f, 0.3f},
        {kShotFull, 4, 30.0f, -1.0f, 5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type * 100 + int(c.sign));
        GetGamePlayer(0)->aimTurnMomentum = GetGamePlayer(0)->aimForwardMomentum = 0.0f;
        Aim(c.type, c.club, c.start);
        Push(c.sign, 600);
        const float d = Shot().distanceToTarget;
        if (c.sign > 0) {
            EXPECT_LE(d, c.limit);
            EXPECT_GT(d, c.limit - 0.5f);
        } else {
            EXPECT_GE(d, c.limit);
            EXPECT_LT(d, c.limit + 0.5f);
        }
    }
}

TEST_F(AimTargetTest, AMovedDistanceChoosesTheClubOnlyWhenAskedAndTheStrengthAlways) {
    Aim(kShotFull, 0, 60.0f);
    Shot().strength = -1.0f;
    Push(-1.0f, 20, 0);
    EXPECT_EQ(Shot().club, 0);
    EXPECT_NE(Shot().strength, -1.0f);
    EXPECT_LT(Shot().distanceToTarget, 60.0f);
    Push(-1.0f, 20, 1);
    EXPECT_NE(Shot().club, 0) << "a short approach with the driver";
}

}  // namespace
