// The computer golfer's test hole: flat fairway ground 400 yards square round the origin, the tee at
// (0, 0, -150) and the cup at (0, 0, 120), and the hole's networks written by the network writer and
// loaded through the real network loader: a fairway (-25..25 x -120..90), a green (-15..15 x 100..140), a
// bunker (20..35 x 40..60), water (-80..-30 x 0..60) with an island (-60..-50 x 20..30), a tree line
// 10 yards high from (-100, -40) to (-30, -40), a boundary (-190..190 x -190..190), the route along
// x = 0, three AI target nodes (the second preferred) and one character node for golfer 0.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "ai/AICore.h"
#include "ai/AIFeatureNetworkMgr.h"
#include "ai/Expert.h"
#include "core/Resources.h"
#include "core/UNetwork.h"
#include "game/GameManager.h"
#include "tests/physics/PhysicsFixture.h"
#include "tools/writers/NetworkWriter.h"

namespace ai_test {

using writers::NetworkPolyline;
using writers::NetworkRing;

inline std::vector<float> Rect(float x0, float x1, float z0, float z1) {
    return {x0, z0, x1, z0, x1, z1, x0, z1};
}

class AITest : public physics_test::PhysicsTest {
protected:
    void SetUp() override {
        CoreSetUpOnce();
        Stream_InitModule();
        Resources_InitModule();
        Network_InitModule();
        PhysicsTest::SetUp();
        GameMgr()->CreateGameMode(0);
        GameMgr()->GetGameData()->SetFlagPositionIndex(0, 0);
        for (int i = 0; i < 3; ++i) GLOBALS_SetAITuningVal(i, 100);
        core.Init();
        for (PlayerNumber_t p = 0; p < 4; ++p) {
            GamePlayer* gp = GetGamePlayer(p);
            std::memset(&gp->shot, 0, sizeof gp->shot);
            gp->golfer = GolferData_t{};
            gp->shot.clubBag = (1u << kNumClubs) - 1;
            gp->shot.shotVariety = 3;
            gp->shot.putterClass = 8;
            std::memset(gp->hole.strokes, 0, sizeof gp->hole.strokes);
        }
    }
    void TearDown() override {
        GameMgr()->CreateGameMode(0);
        core.Close();
        Resources_CloseModule();
        Network_CloseModule();
        Ter_NumOOBNetworks = 0;
        PhysicsTest::TearDown();
        Stream_CloseModule();
    }

    // Sends one network through the loader.
    void Load(int16_t type, const std::vector<writers::NetworkNode>& nodes,
              const std::vector<uint8_t>& attributes) {
        Network_DownloadData(terrain_fixture::MakeChunk(
            kNetworkChunkId, writers::WriteNetworkData(type, nodes, attributes), ++subId));
    }
    void LoadFeature(int16_t type, const std::vector<float>& xz, uint8_t hole = 1) {
        Load(type, NetworkRing(xz), writers::FeatureNetworkAttributes(hole));
    }

    // Player 0's putt from FEET on the green, its strength and aim off the phantom's best attempt (strength
    // 0.4, aim 0.2 rad) by STRENGTHOFF and DEGREESOFF, handed the phantom's knowledge; the putt's record.
    CoreShotInfo_t* PuttBesideThePhantom(float feet, float strengthOff, float degreesOff) {
        CoreShotInfo_t* shot = Player(0, 110, kLieGreen, 0);
        shot->shotType = kShotPutt;
        shot->club = kClubPutter;
        shot->putterClass = 8;
        shot->perfect = 1;
        shot->distanceToTarget = feet / 3.0f;
        shot->strength = 0.4f + strengthOff;
        shot->aimAngle = 0.2f + degreesOff * (3.14159265f / 180.0f);
        AIAttemptedShots& ph = core.m_phantomBrain->m_bestAttempt;
        ph = AIAttemptedShots{};
        ph.m_shotType = kShotPutt;
        ph.m_putter = 8;
        ph.m_club = kClubPutter;
        ph.m_strength = 0.4f;
        ph.m_aimYaw = 0.2f;
        core.m_phantomReady = 1;
        core.m_phantomActive = 1;
        core.PhantomImpartKnowledge(0);
        return shot;
    }

    // The whole test hole.
    void Hole() {
        ASSERT_TRUE(Ground(1, 0.0f, 0.0f, 120.0f));
        LoadFeature(12, Rect(-25, 25, -120, 90));
        LoadFeature(13, Rect(-15, 15, 100, 140));
        LoadFeature(14, Rect(20, 35, 40, 60));
        LoadFeature(15, Rect(-80, -30, 0, 60));
        LoadFeature(17, Rect(-60, -50, 20, 30));
        Load(20, NetworkPolyline({-100, 10, -40, -30, 10, -40}), writers::FeatureNetworkAttributes(1));
        Load(1, NetworkRing(Rect(-190, 190, -190, 190)), {0, 0, 0, 0});
        Load(22, NetworkPolyline({0, 0, -150, 0, 0, 0, 0, 0, 110}), writers::FeatureNetworkAttributes(1));
        Load(11, NetworkRing({0, -10, 0, 20, -10, -20}), writers::AINetworkAttributes(1, {0, 2, 0}));
        Load(21, NetworkRing({10, -20}), writers::CharacterNetworkAttributes({{1, 1, 100.0f}}));
        AIFeatureNetworkMgr::PostLoadInit();
    }

    // Player 0's shot record with its ball at rest at (x, 0, z) on the ground, `lie` set.
    CoreShotInfo_t* Player(float x, float z, int32_t lie, PlayerCtrl_t controller = kCtrlComputer) {
        CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(0);
        shot->ball = Ball(x, z);
        shot->ball.motionState = kBallPlaced;
        shot->ball.lie = lie;
        shot->controller = controller;
        gg.controller[0] = controller;
        for (int k = 0; k < 4; ++k) shot->startPosition[k] = shot->ball.position[k];
        return shot;
    }

    // Runs the search to its end (forcing a decision after `limit` calls); the number of calls.
    int Decide(AIBrain* brain, int limit = 3000) {
        int calls = 0;
        while (!brain->Think(calls >= limit, false)) ++calls;
        return calls + 1;
    }

    AICore& core = *AICore::ms_Singleton;
    uint32_t subId = 100;
};

}  // namespace ai_test
