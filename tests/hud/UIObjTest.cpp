// The count of local human controllers in use: shared controllers count once, computer and online
// players not at all.
#include <cmath>

#include "hud/UI_Obj.h"
#include "tests/hud/HudFixture.h"

namespace {

TEST_F(HudTest, LocalHumanControllersCountOnceEach) {
    struct Case {
        int32_t players;
        PlayerCtrl_t controllers[4];
        int32_t expected;
    } cases[] = {
        {3, {0, 0, 1, 9}, 2},  // two players share controller 0, a third holds controller 1
        {4, {0, 1, 2, 3}, 4},
        {2, {9, 8, 0, 0}, 0},  // computer and online players
        {2, {3, 9, 3, 3}, 1},  // players past the count are not asked
        {0, {0, 1, 2, 3}, 0},
    };
    GamePlayerManager* m = GamePlayerMgr();
    const uint8_t saved = m->mNumPlayers;
    for (const Case& c : cases) {
        m->mNumPlayers = static_cast<uint8_t>(c.players);
        for (PlayerNumber_t p = 0; p < 4; ++p) GetGamePlayerCoreShotInfo(p)->controller = c.controllers[p];
        EXPECT_EQ(NumLocalHumanControllersInUse(), c.expected) << c.players << " " << c.controllers[0];
    }
    m->mNumPlayers = saved;
    for (PlayerNumber_t p = 0; p < 4; ++p) GetGamePlayerCoreShotInfo(p)->controller = 0;
}

}  // namespace

namespace {

class BoostDisplay : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        UI_Obj_InitModule();
        UI_Obj_ResetBoostRings(0);
        for (spinArrowMgr_t& r : spinArrowMgr) r.directionAngle = r.spinAngle = 0.0f;
    }
    void TearDown() override {
        UI_Obj_CloseModule();
        HudTest::TearDown();
    }
};

TEST_F(BoostDisplay, RingsGrowFadeOutStopAtTheirEndAndRestartOnAReset) {
    float size = -1.0f, colour[4];
    ASSERT_TRUE(UI_Obj_NextRing(4, &size, colour));
    EXPECT_EQ(size, 0.0f);
    EXPECT_EQ(colour[3], 1.0f);
    EXPECT_EQ(colour[1], SW_gBoostColors[4][1]) << "the ring takes its level's boost colour";
    // Into the fade: alpha falls from 1 at 0.74 to 0 at 1.35.
    uiBoostRingsSize[4] = 1.045f;
    ASSERT_TRUE(UI_Obj_NextRing(4, &size, colour));
    EXPECT_NEAR(colour[3], 0.5f, 1e-5f);
    EXPECT_NEAR(uiBoostRingsSize[4], 1.075f, 1e-5f) << "a drawn ring grows by 0.03";
    // A ring past its end is neither drawn nor grown.
    uiBoostRingsSize[4] = 1.36f;
    EXPECT_FALSE(UI_Obj_NextRing(4, &size, colour));
    EXPECT_EQ(uiBoostRingsSize[4], 1.36f);
    // A reset during the fade restarts every ring at size 0, alpha 1, whatever the player.
    uiBoostRingsSize[2] = 1.2f;
    UI_Obj_ResetBoostRings(3);
    for (float s : uiBoostRingsSize) EXPECT_EQ(s, 0.0f);
    ASSERT_TRUE(UI_Obj_NextRing(2, &size, colour));
    EXPECT_EQ(colour[3], 1.0f);
    EXPECT_FALSE(UI_Obj_NextRing(8, &size, colour)) << "eight rings only";
}

TEST_F(BoostDisplay, ASpinArrowTurnsByTheLargerSpinAndPointsAlongTheSpin) {
    const float ball[3] = {0.0f, 0.0f, 0.0f};
    // No spin: no arrow and the record as it was.
    spinArrowMgr[1].spinAngle = 1.0f;
    RenderSpinnaArrow(nullptr, 0.0f, 0.0f, 1, 0, ball);
    EXPECT_EQ(spinArrowMgr[1].spinAngle, 1.0f);
    EXPECT_EQ(spinArrowMgr[1].directionAngle, 0.0f);
    // (-0.2, 0.1): turned by 0.2 about the arrow's axis; the direction is negative because a < 0.
    RenderSpinnaArrow(nullptr, -0.2f, 0.1f, 2, 0, ball);
    EXPECT_NEAR(spinArrowMgr[2].spinAngle, 0.2f, 1e-6f);
    EXPECT_NEAR(spinArrowMgr[2].directionAngle, -std::acos(0.1f / std::sqrt(0.05f)), 1e-5f);
    // Past a whole turn the angle starts again at 0; below 0 it becomes a whole turn.
    spinArrowMgr[4].spinAngle = 6.2f;
    RenderSpinnaArrow(nullptr, 0.0f, 0.1f, 4, 0, ball);
    EXPECT_EQ(spinArrowMgr[4].spinAngle, 0.0f);
    EXPECT_NEAR(spinArrowMgr[4].directionAngle, 0.0f, 1e-6f);
    spinArrowMgr[3].spinAngle = -0.5f;
    RenderSpinnaArrow(nullptr, 0.1f, 0.0f, 3, 0, ball);
    EXPECT_NEAR(spinArrowMgr[3].spinAngle, 6.28318530718f, 1e-5f);
}

}  // namespace
