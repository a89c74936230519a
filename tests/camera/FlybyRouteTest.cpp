// Linking the loaded fly-by points into routes: next and previous links by the points' numbers, route
// starts, explicitly ended routes, segment and total lengths, and walks over points that loop.
#include <gtest/gtest.h>

#include <cmath>

#include "camera/StaticCam.h"
#include "tests/camera/CameraFixture.h"

namespace {

class FlybyRouteTest : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        StaticCam_Init();
        ASSERT_NE(gStaticCamManager, nullptr);
    }
    void TearDown() override {
        StaticCam_DeInit();
        CameraTest::TearDown();
    }
    // Adds a point as the loader leaves it: its own and next numbers, its route and its place.
    CameraChainLink* Point(int8_t own, int8_t next, int32_t route, float x) {
        StaticCamManager_t* m = gStaticCamManager;
        const int32_t i = m->m_NumFlybyCams++;
        CameraChainLink& link = m->m_FlybyLinks[i];
        CameraScript_t& s = m->m_FlybyScripts[i];
        link = CameraChainLink{};
        s = CameraScript_t{};
        link.m_pScript = &s;
        link.m_InterpType = 3;
        link.m_bHasPrev = 1;
        link.m_Param = 0.5f;
        s.m_Position[0] = x;
        s.m_Position[3] = 1.0f;
        s.m_Flags = static_cast<uint32_t>(route);
        s.m_Flags61 = 1;
        m->m_FlybyPrev[i] = own;
        m->m_FlybyNext[i] = next;
        return &link;
    }
};

TEST_F(FlybyRouteTest, PointsLinkIntoRoutesWithLengths) {
    // Route 2, loaded out of order and ended explicitly; route 3 runs off into a missing point; a point of
    // route 12 is never part of a route; route 5's two points name each other and have no start.
    CameraChainLink* b = Point(2, 3, 2, 10.0f);
    CameraChainLink* a = Point(1, 2, 2, 0.0f);
    CameraChainLink* c = Point(3, -99, 2, 20.0f);
    CameraChainLink* d = Point(7, 8, 3, 0.0f);
    CameraChainLink* e = Point(8, 9, 3, 5.0f);
    Point(20, 21, 12, 0.0f);
    Point(30, 31, 5, 0.0f);
    Point(31, 30, 5, 1.0f);
    GolfCamera_LinkFlybyRoutes();
    StaticCamManager_t* m = gStaticCamManager;
    EXPECT_EQ(m->m_bFlyby, 1);

    EXPECT_EQ(m->m_pFlybyRouteStart[2], a);
    EXPECT_EQ(a->m_pNext, b);
    EXPECT_EQ(b->m_pNext, c);
    EXPECT_EQ(c->m_pNext, nullptr);
    EXPECT_EQ(b->m_pPrev, a);
    EXPECT_EQ(a->m_pPrev, nullptr);
    EXPECT_EQ(a->m_bHasPrev, 0);
    EXPECT_EQ(c->m_bHasPrev, 1);
    for (const CameraChainLink* p : {a, b, c}) EXPECT_EQ(p->m_pScript->m_Flags61, 0) << "explicitly ended";
    EXPECT_NEAR(a->m_Param, 10.0f, 0.5f);
    EXPECT_NEAR(b->m_Param, 10.0f, 0.5f);
    EXPECT_EQ(c->m_Param, 0.0f) << "the walk stops there";
    EXPECT_FLOAT_EQ(m->m_FlybyRouteLength[2], a->m_Param + b->m_Param);

    EXPECT_EQ(m->m_pFlybyRouteStart[3], d);
    EXPECT_EQ(e->m_pNext, nullptr);
    EXPECT_EQ(e->m_pScript->m_Flags61, 1) << "a missing next point is no explicit end";
    EXPECT_NEAR(m->m_FlybyRouteLength[3], 5.0f, 0.3f);

    EXPECT_EQ(m->m_pFlybyRouteStart[5], nullptr) << "a ring has no first point";
    for (int32_t r : {0, 1, 4, 6, 7, 8, 9}) EXPECT_EQ(m->m_pFlybyRouteStart[r], nullptr) << r;
}

TEST_F(FlybyRouteTest, ARouteThatLoopsStopsItsWalk) {
    // 1 -> 2 -> 3 -> 2 -> ...: the start has no previous point, and the length walk ends after as many
    // steps as there can be points.
    CameraChainLink* a = Point(1, 2, 0, 0.0f);
    Point(2, 3, 0, 10.0f);
    Point(3, 2, 0, 20.0f);
    GolfCamera_LinkFlybyRoutes();
    EXPECT_EQ(gStaticCamManager->m_pFlybyRouteStart[0], a);
    EXPECT_TRUE(std::isfinite(gStaticCamManager->m_FlybyRouteLength[0]));
    EXPECT_GT(gStaticCamManager->m_FlybyRouteLength[0], 100.0f) << "walked round the loop until the cap";
}

}  // namespace
