// The feature networks: loading and its refusals, the distance to the pin along the route, whether a
// club can carry a line, and the risk of a target.
#include <cmath>

#include "modes/GameModes.h"
#include "tests/ai/AIFixture.h"
#include "tests/support/DiagCapture.h"

using namespace ai_test;

namespace {

int ListLength(int32_t type) {
    int n = 0;
    for (AIFeatureNetwork* w = AIFeatureNetworkMgr::GetNetworkList(type); w; w = w->next) ++n;
    return n;
}

TEST_F(AITest, NetworksAreKeptByTypeAndHoleAndTheirInteriorsFound) {
    Hole();
    LoadFeature(12, Rect(-5, 5, 0, 10), 2);   // another hole's fairway
    LoadFeature(14, Rect(60, 70, 0, 10), 2);  // bunkers are kept whatever their hole
    LoadFeature(16, Rect(0, 1, 0, 1));        // never loaded
    AIFeatureNetworkMgr::PostLoadInit();
    EXPECT_EQ(ListLength(12), 1);
    EXPECT_EQ(ListLength(14), 2);
    EXPECT_EQ(AIFeatureNetworkMgr::GetNetworkListHead(16), nullptr);
    EXPECT_EQ(AIFeatureNetworkMgr::GetNetworkListHead(21), nullptr);
    EXPECT_EQ(AIFeatureNetworkMgr::GetNetworkListHead(11), nullptr);
    ASSERT_NE(core.m_aiNetworks, nullptr);
    ASSERT_NE(core.m_charNetworks, nullptr);
    EXPECT_EQ(core.m_aiNetworks->nodeFlags.get()[1].get(), 2u);
    EXPECT_EQ(core.m_charNetworks->entries.get()[0].code.get(), 1);

    AIFeatureNetwork* water = AIFeatureNetworkMgr::GetNetworkList(15);
    AIFeatureNetwork* island = AIFeatureNetworkMgr::GetNetworkList(17);
    EXPECT_EQ(island->surrounding, water);
    EXPECT_EQ(water->flags & 1, 1u);
    EXPECT_EQ(AIFeatureNetworkMgr::GetNextInteriorNetwork(water, nullptr), island);
    EXPECT_EQ(AIFeatureNetworkMgr::GetNextInteriorNetwork(water, island), nullptr);
    EXPECT_EQ(AIFeatureNetworkMgr::GetNextInteriorNetwork(AIFeatureNetworkMgr::GetNetworkList(12), nullptr),
              nullptr);

    const float inIsland[4] = {-55, 0, 25, 1}, inWater[4] = {-40, 0, 25, 1};
    EXPECT_EQ(AIFeatureNetworkMgr::GetEnclosingNetwork(inIsland, 17), island->network);
    EXPECT_EQ(AIFeatureNetworkMgr::GetEnclosingNetwork(inWater, 17), nullptr);
    float out[4] = {7, 7, 7, 7};
    EXPECT_FALSE(AIFeatureNetworkMgr::GetNearestAINode(inWater, out));
    EXPECT_EQ(out[0], 7.0f);

    core.FreeNetworks();
    EXPECT_EQ(ListLength(15), 0);
    EXPECT_EQ(core.m_aiNetworks, nullptr);
}

TEST_F(AITest, NetworksWithoutNodesOrWithShortAttributeBlocksAreRefused) {
    ASSERT_TRUE(Ground(1, 0.0f, 0.0f, 120.0f));
    struct Case {
        int16_t type;
        int nodes;
        std::vector<uint8_t> attributes;
    };
    const Case cases[] = {
        {12, 0, {1, 0, 0, 0}},        // no nodes
        {14, 4, {}},                  // no hole byte
        {11, 3, {1, 0, 0, 0, 0, 0}},  // flag words missing
        {21, 2, {0, 1, 0, 1, 0, 0}},  // entries missing
        {21, 0, {}},
    };
    for (const Case& c : cases) {
        DiagCapture diag;
        std::vector<writers::NetworkNode> nodes = NetworkRing(Rect(0, 10, 0, 10));
        nodes.resize(c.nodes);
        Load(c.type, nodes, c.attributes);
        EXPECT_TRUE(diag.contains("refused")) << "type " << c.type;
    }
    EXPECT_EQ(ListLength(12), 0);
    EXPECT_EQ(ListLength(14), 0);
    EXPECT_EQ(core.m_aiNetworks, nullptr);
    EXPECT_EQ(core.m_charNetworks, nullptr);
}

TEST_F(AITest, DistanceToThePinFollowsTheRouteAndPaysForATreeLine) {
    ASSERT_TRUE(Ground(1, 0.0f, 0.0f, 120.0f));
    const float p[4] = {30, 0, -100, 1};
    EXPECT_FLOAT_EQ(AIFeatureNetworkMgr::CalcDistToPin(p), std::sqrt(30.0f * 30.0f + 220.0f * 220.0f));
    // Route (0, -150) - (0, 0) - (0, 110): from the nearest node along the route, then to the cup.
    Load(22, NetworkPolyline({0, 0, -150, 0, 0, 0, 0, 0, 110}), writers::FeatureNetworkAttributes(1));
    const float q[4] = {10, 0, -140, 1};
    EXPECT_NEAR(AIFeatureNetworkMgr::CalcDistToPin(q), std::sqrt(200.0f) + 150.0f + 110.0f + 10.0f, 1e-3f);
    // A tall obstacle between the point and the cup adds 20 yards.
    Load(20, NetworkPolyline({-5, 10, -130, 30, 10, -130}), writers::FeatureNetworkAttributes(1));
    EXPECT_NEAR(AIFeatureNetworkMgr::CalcDistToPin(q), std::sqrt(200.0f) + 270.0f + 20.0f, 1e-3f);
}

TEST_F(AITest, ByTheRoutesEndTheDistanceRunsStraightToTheCupInPlay) {
    // The route ends at (0, 0, 110), where another placement's cup stands; the cup in play is at
    // (0, 0, 120). The cup in play must rank best: by way of the route's end it scored 20 and the other
    // placement's cup 10, and the computer golfer putted to the other cup.
    ASSERT_TRUE(Ground(1, 0.0f, 0.0f, 120.0f));
    Load(22, NetworkPolyline({0, 0, -150, 0, 0, 0, 0, 0, 110}), writers::FeatureNetworkAttributes(1));
    const float cup[4] = {0, 0, 120, 1}, routeEnd[4] = {0, 0, 110, 1}, beside[4] = {6, 0, 112, 1};
    EXPECT_NEAR(AIFeatureNetworkMgr::CalcDistToPin(cup), 0.0f, 1e-3f);
    EXPECT_NEAR(AIFeatureNetworkMgr::CalcDistToPin(routeEnd), 10.0f, 1e-3f);
    EXPECT_NEAR(AIFeatureNetworkMgr::CalcDistToPin(beside), 10.0f, 1e-3f);
    // Short of the route's end the way still runs along the route.
    const float fairway[4] = {0, 0, 40, 1};
    EXPECT_NEAR(AIFeatureNetworkMgr::CalcDistToPin(fairway), 40.0f + 110.0f + 10.0f, 1e-3f);
}

TEST_F(AITest, ABrokenOrCyclicRouteIsWalkedAtMostOncePerSegment) {
    ASSERT_TRUE(Ground(1, 0.0f, 0.0f, 120.0f));
    // Node 1's way on is missing: the walk stops there and goes straight to the cup.
    std::vector<writers::NetworkNode> broken = NetworkPolyline({0, 0, -150, 0, 0, 0, 0, 0, 110});
    broken[1].next = -1;
    Load(22, broken, writers::FeatureNetworkAttributes(1));
    const float q[4] = {0, 0, -150, 1};
    EXPECT_NEAR(AIFeatureNetworkMgr::CalcDistToPin(q), 150.0f + 120.0f, 1e-3f);
    core.FreeNetworks();
    // A ring of three nodes whose way on never reaches the last node: at most two segments are summed.
    std::vector<writers::NetworkNode> cycle = NetworkPolyline({0, 0, -150, 0, 0, -100, 0, 0, 110});
    cycle[1].next = 0;
    Load(22, cycle, writers::FeatureNetworkAttributes(1));
    const float d = AIFeatureNetworkMgr::CalcDistToPin(q);
    EXPECT_NEAR(d, 50.0f + 50.0f + 270.0f, 1e-3f);
}

// Risk of one network alone, with the other lists empty, on a 100-yard line from (0, 0) to (0, 100).
class RiskTest : public AITest {
protected:
    const float start[4] = {0, 0, 0, 1};
    const float target[4] = {0, 0, 100, 1};
};

TEST_F(RiskTest, ABunkerEdgeOneYardAwayCostsThreePointEight) {
    ASSERT_TRUE(Ground(1, 0.0f, 0.0f, 120.0f));
    LoadFeature(14, Rect(-11, -1, 95, 105));
    // Edge term 20 x (0.2 - 1/100) = 3.8; no ray term (the ray back to the start misses the bunker).
    EXPECT_NEAR(AIFeatureNetworkMgr::AssessRisk(start, target, -1.0f), 5.0f * 3.8f, 1e-3f);
}

TEST_F(RiskTest, BoundariesOneBallTermsAndTheBounce) {
    ASSERT_TRUE(Ground(1, 0.0f, 0.0f, 120.0f));
    // Two boundary outlines far from the line, neither containing the target: 100 each.
    Load(1, NetworkRing(Rect(150, 160, 0, 10)), {0, 0, 0, 0});
    Load(1, NetworkRing(Rect(-160, -150, 0, 10)), {0, 0, 0, 0});
    EXPECT_NEAR(AIFeatureNetworkMgr::AssessRisk(start, target, -1.0f), 1000.0f, 1e-3f);
}

TEST_F(RiskTest, TheOneBallGameSeeksBunkersAndTheFairway) {
    ASSERT_TRUE(Ground(1, 0.0f, 0.0f, 120.0f));
    LoadFeature(14, Rect(-30, 30, 90, 130));  // the target lies inside, far from its edges
    LoadFeature(12, Rect(-40, 40, 80, 140));
    const float normal = AIFeatureNetworkMgr::AssessRisk(start, target, -1.0f);
    GameMgr()->CreateGameMode(17);
    oneball.SetUseOneBallAI(1);
    const float oneBall = AIFeatureNetworkMgr::AssessRisk(start, target, -1.0f);
    // Bunker inside 20 becomes -20 (-200 after x 5), the fairway's inside term adds 30 (150).
    EXPECT_NEAR(oneBall - normal, -200.0f + 150.0f, 1e-3f);
    EXPECT_NEAR(normal, 5.0f * 20.0f, 1e-3f);
}

TEST_F(RiskTest, ABounceOfZeroRollsTheWholeLine) {
    ASSERT_TRUE(Ground(1, 0.0f, 0.0f, 120.0f));
    LoadFeature(15, Rect(-10, 10, 40, 50));  // water across the middle of the line
    const float alone = AIFeatureNetworkMgr::AssessRisk(start, target, -1.0f);
    const float rolled = AIFeatureNetworkMgr::AssessRisk(start, target, 0.0f);
    EXPECT_NEAR(rolled - alone, 5.0f * 20.0f, 1e-3f) << "the roll segment crosses the water";
    const float flown = AIFeatureNetworkMgr::AssessRisk(start, target, 80.0f);  // lands beyond it
    EXPECT_LT(flown, rolled);
}

TEST_F(AITest, ATreeLineTwentyYardsOutNeedsThreeAndAQuarterDegreesOfClearance) {
    ASSERT_TRUE(Ground(1, 0.0f, 0.0f, 120.0f));
    CoreShotInfo_t* shot = Player(0, 0, kLieFairway);
    const float start[4] = {0, shot->ball.position[1], 0, 1};
    const Club_t club = 12;
    const float face = Physics_CalcFaceAngle(club, kShotFull, 0.0f);
    const float reach = EXPERT_PlrClubMaxDistance(shot, kShotFull, club, 0.0f, true);
    ASSERT_GT(reach, 60.0f);
    const float d = 0.9f * reach;
    const float end[4] = {0, 0, d, 1};
    const float atTrees = 0.2f * d;
    const float limit = face - std::fabs(5.0f * (0.65f - 0.2f) * 3.14159265f / 180.0f) - 3.14159265f / 180.0f;
    for (float margin : {-0.5f, 0.5f}) {
        core.FreeNetworks();
        const float h = start[1] + atTrees * std::tan(limit + margin * 3.14159265f / 180.0f);
        Load(20, NetworkPolyline({-20, h, atTrees, 20, h, atTrees}), writers::FeatureNetworkAttributes(1));
        EXPECT_EQ(AIFeatureNetworkMgr::IsShotPossible(start, end, shot, kShotFull, club, 0.0f), margin < 0)
            << "margin " << margin;
    }
}

}  // namespace
