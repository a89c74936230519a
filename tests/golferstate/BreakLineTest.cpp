// The break line: the putt preview on a scripted path (its events, its end in the cup, its ribbon), the
// putts and chips that get none, the split-screen buffers and the caddie tip before the preview is done.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "camera/CameraTuning.h"
#include "course/TerrainGameData.h"
#include "golferstate/BreakLine.h"
#include "modes/GameModeOneBall.h"
#include "modes/GameModes.h"
#include "shot/Physics.h"
#include "tests/golferstate/ShotRoadFixture.h"

namespace {

struct Script {
    std::vector<std::array<float, 4>> path;
    size_t step = 0;
};
Script gScript;

// The preview ball takes the next scripted point each step and rests after the last.
void ScriptStep(PhysicsBall_t* ball, float, float) {
    std::memcpy(ball->prevPosition, ball->position, sizeof ball->position);
    if (gScript.step < gScript.path.size()) {
        std::memcpy(ball->position, gScript.path[gScript.step].data(), sizeof ball->position);
        ball->motionState = kBallRolling;
    } else {
        ball->motionState = kBallStopped;
    }
    ++gScript.step;
}

class BreakLineTest : public ShotRoadTest {
protected:
    void SetUp() override {
        ShotRoadTest::SetUp();
        GameMgr()->GetGameData()->SetUsingSplitScreen(0);
        gViewControllers[0].eActivePlayer = 0;
        BreakLine::InitModule();
        BreakLine::InitForHole();
        gBreakLineStep = &ScriptStep;
        gScript = Script{};
        GamePlayer& gp = P(0);
        gp.shot.shotType = 0;
        gp.shot.club = kGMPutter;
        const float ball[4] = {0, 0, -5, 1}, aim[4] = {0, 0, 0, 1};
        std::memcpy(gp.shot.ball.position, ball, sizeof ball);
        std::memcpy(gp.shot.target, aim, sizeof aim);
        gFlowRecord.events.clear();
    }
    void TearDown() override {
        gBreakLineStep = &Physics_TimedSimulation;
        BreakLine::CloseAfterHole();
        BreakLine::CloseModule();
        GameMgr()->GetGameData()->SetUsingSplitScreen(0);
        ShotRoadTest::TearDown();
    }
    // Points along +z from the ball, `spacing` apart (the cup is at the origin without terrain).
    void Path(int n, float spacing, float fromZ = -5.0f) {
        gScript.path.clear();
        for (int i = 1; i <= n; ++i) gScript.path.push_back({0.0f, 0.0f, fromZ + spacing * float(i), 1.0f});
    }
    int Count(int id) const {
        return int(std::count_if(gFlowRecord.events.begin(), gFlowRecord.events.end(),
                                 [&](const auto& e) { return e.event == id; }));
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) BreakLine::Render(0);
    }
    BreakLineData& Line() { return gBreakLineMgr->line; }
    // Starts the preview; the launch's physics is not the point here, so the copy leaves rolling.
    void Start() {
        BreakLine::Reset(0);
        Line().ball.motionState = kBallRolling;
    }
};

TEST_F(BreakLineTest, APreviewPastTheCupRaisesPassedCupOnceAndDoneOnceAtTheEnd) {
    Path(20, 0.5f);  // passes beside the cup at step 10
    for (auto& p : gScript.path) p[0] = 0.2f;
    Start();
    ASSERT_EQ(Line().simulating, 1);
    Frames(1);  // the first frame only clears the skip flag
    EXPECT_EQ(gScript.step, 0u);
    Frames(40);
    EXPECT_EQ(Count(42), 1);
    EXPECT_EQ(Count(41), 1);
    EXPECT_EQ(gBreakLineMgr->previewDone, 1);
    EXPECT_EQ(Line().simulating, 0);
    // 21 points (the step on which the ball comes to rest adds one too): 42 vertices, and a zero-length
    // pair after every fifth segment, where the texture restarts.
    EXPECT_EQ(Line().vertexCount, 42 + 2 * 4);
    const float* a = Line().positions[10];
    const float* b = Line().positions[12];
    EXPECT_FLOAT_EQ(a[2], b[2]);
    EXPECT_FLOAT_EQ(Line().texCoords[12][0], 0.0f);
    EXPECT_FLOAT_EQ(Line().texCoords[10][0], 1.0f);
}

TEST_F(BreakLineTest, APreviewIntoTheCupIsDoneWithoutPassingIt) {
    Path(10, 0.5f);  // the tenth step lands on the cup
    Start();
    Frames(30);
    EXPECT_EQ(Count(42), 0);
    EXPECT_EQ(Count(41), 1);
    EXPECT_EQ(gScript.step, 10u);
}

TEST_F(BreakLineTest, TheRibbonFadesFromTheBallToTheNewestPointAndStraddlesThePath) {
    Path(4, 1.0f);
    Start();
    Frames(4);  // skip, then three steps
    ASSERT_EQ(Line().vertexCount, 6);
    EXPECT_EQ(Line().colours[0][3], 27);
    EXPECT_EQ(Line().colours[1][3], 27);
    EXPECT_EQ(Line().colours[2][3], 13);
    EXPECT_EQ(Line().colours[4][3], 0);
    // Moving along +z, the pair lies 0.024 yards to each side in x.
    EXPECT_NEAR(Line().positions[2][0] - Line().positions[3][0], 0.048f, 1e-5f);
    EXPECT_NEAR(Line().positions[2][2], -3.0f, 1e-5f);
}

TEST_F(BreakLineTest, LongPuttsAndChipsGetNoPreviewAndTheTipIsNotReady) {
    struct Case {
        int shotType;
        float aimZ;
    } cases[] = {{0, 70.0f}, {2, 0.0f}, {0, -5.0f}};  // 75 yards, a chip, the aim on the ball
    for (const Case& c : cases) {
        P(0).shot.shotType = c.shotType;
        P(0).shot.target[2] = c.aimZ;
        Path(5, 0.5f);
        BreakLine::Reset(0);
        EXPECT_EQ(Line().simulating, 0) << c.shotType << " " << c.aimZ;
        Frames(5);
        EXPECT_EQ(gScript.step, 0u);
        float along = 0, o2 = 0, side = 0, o4 = 0;
        BreakLine::GetCaddyTipInfo(0, &along, &o2, &side, &o4);
        EXPECT_EQ(along, -999.0f);
        EXPECT_EQ(side, -999.0f);
        EXPECT_EQ(o4, -999.0f);
    }
}

TEST_F(BreakLineTest, SplitScreenBuffersHoldHalfAndAFullRibbonEndsThePreview) {
    BreakLine::CloseAfterHole();
    GameMgr()->GetGameData()->SetUsingSplitScreen(1);
    BreakLine::InitForHole();
    EXPECT_EQ(Line().budget, 450);
    Path(400, 0.01f, -5.0f);
    Start();  // prepares only the 225 pairs the buffers hold
    Frames(500);
    EXPECT_EQ(Count(41), 1);
    EXPECT_LT(Line().vertexCount, 450);
    EXPECT_GE(Line().vertexCount + 2, 448);
}

TEST_F(BreakLineTest, ThePracticePreviewRisesToFullAlphaAndKeepsItsFirstPoint) {
    ResetRenderData(BREAKLINE_PRACTICE);
    for (int i = 0; i < 8; ++i) {
        const float p[4] = {float(i), 0.0f, 0.0f, 1.0f};
        AddBreakLinePoint(p, BREAKLINE_PRACTICE);
    }
    EXPECT_FLOAT_EQ(puttPreviewData.firstPoint[0], 0.0f);
    EXPECT_EQ(puttPreviewData.colours[0][3], 0);
    EXPECT_EQ(puttPreviewData.colours[4][3], 4);
    const int n = puttPreviewData.vertexCount;
    EXPECT_EQ(puttPreviewData.colours[n - 4][3], 27);
}

}  // namespace

namespace {

// The one-ball game: a newly drawn circle of trust rebuilds ring 0 round the cup once (the mode's flag is
// taken), and while the circle is in force its highlight runs one pair a frame.
TEST_F(BreakLineTest, TheOneBallCircleIsRebuiltOnceAndItsHighlightRunsWhileItIsInForce) {
    GameMgr()->SetGameModeForTest(&oneball);
    oneball.SetGameData(GameMgr()->GetGameData());
    oneball.m_bCircleValid = 1;
    oneball.m_bCircleDrawn = 1;
    oneball.m_fCircleRadius = 20.0f;
    oneball.m_fCircleWeight = 0.5f;
    siOneBallDisplayFramecount = 0;
    AimRing& ring = gBreakLineMgr->rings[0];
    BreakLine::Render(0);
    EXPECT_EQ(oneball.m_bCircleValid, 0);
    EXPECT_EQ(ring.vertexCount, kAimRingVertices);
    float cup[4];
    GameMgr()->GetGameData()->GetCupLocation(cup);
    for (int i : {0, 20, 40}) {
        EXPECT_NEAR(std::hypot(ring.positions[2 * i][0] - cup[0], ring.positions[2 * i][2] - cup[2]), 20.0f, 1e-3f);
        EXPECT_NEAR(std::hypot(ring.positions[2 * i + 1][0] - cup[0], ring.positions[2 * i + 1][2] - cup[2]), 20.5f,
                    1e-3f);
    }
    EXPECT_EQ(siOneBallDisplayFramecount, 1);
    const uint8_t highlight[4] = {127, 75, 0, 128}, orange[4] = {255, 150, 0, 128};
    EXPECT_EQ(std::memcmp(ring.colours[2], highlight, 4), 0);
    BreakLine::Render(0);
    EXPECT_EQ(siOneBallDisplayFramecount, 2);
    EXPECT_EQ(std::memcmp(ring.colours[2], orange, 4), 0) << "the highlight moved on";
    EXPECT_EQ(std::memcmp(ring.colours[4], highlight, 4), 0);
    // A rebuilt ring is orange again; no circle in force: the highlight stands still.
    ring.positions[0][0] = 1e6f;
    oneball.m_bCircleDrawn = 0;
    BreakLine::Render(0);
    EXPECT_EQ(siOneBallDisplayFramecount, 2);
    EXPECT_EQ(ring.positions[0][0], 1e6f) << "not rebuilt without a new circle";
    siOneBallDisplayFramecount = 0;
    GameMgr()->SetGameModeForTest(&road_);
}

// With the one-ball circle in force, five points of a true-aim ring are checked against the hole's
// in-bounds outlines: one to four outside colour the whole ring with the first warning colour, all five
// with the second, each at the ring's alpha on every vertex; none outside, or another game, leave it.
TEST_F(BreakLineTest, OutOfBoundsPointsOfATrueAimRingColourItInTheOneBallGame) {
    GamePlayer& gp = P(0);
    gp.shot.shotType = 1;
    gp.shot.club = 3;
    const float aim[4] = {40.0f, 0.0f, 30.0f, 1.0f};
    std::memcpy(gp.shot.target, aim, sizeof aim);
    GameMgr()->SetGameModeForTest(&oneball);
    oneball.SetGameData(GameMgr()->GetGameData());
    oneball.m_bCircleDrawn = 1;
    std::vector<std::vector<uint8_t>> store;
    auto square = [&](float x0, float z0, float x1, float z1) {
        auto& bytes = store.emplace_back(sizeof(TNetwork) + 4 * sizeof(TNetworkNode), 0);
        auto* n = reinterpret_cast<TNetwork*>(bytes.data());
        n->type = 1;
        n->count = 4;
        const float xs[4] = {x0, x1, x1, x0}, zs[4] = {z0, z0, z1, z1};
        for (int i = 0; i < 4; ++i) {
            n->nodes()[i].pos[0] = xs[i];
            n->nodes()[i].pos[2] = zs[i];
            n->nodes()[i].neighbour[0] = static_cast<int16_t>((i + 3) % 4);
            n->nodes()[i].neighbour[1] = static_cast<int16_t>((i + 1) % 4);
        }
        return n;
    };
    const CameraTuningVars_t& t = CameraTuning_Get();
    struct Case {
        const char* what;
        TNetwork* inBounds;
        bool oneBall;
        const int32_t* colour;  // null: not recoloured
    } cases[] = {
        {"every point in bounds", square(-1000, -1000, 1000, 1000), true, nullptr},
        {"the points beside and behind outside", square(aim[0] + 0.01f, -1000, 1000, 1000), true, t.m_TrueAimRingColour},
        {"every point outside", square(-1000, -1000, -900, -900), true, t.m_TrueAimRingColour2},
        {"another game", square(-1000, -1000, -900, -900), false, nullptr},
    };
    AimRing& ring = gBreakLineMgr->rings[1];
    for (const Case& c : cases) {
        Ter_OOBNetworkList[0] = c.inBounds;
        Ter_NumOOBNetworks = 1;
        GameMgr()->SetGameModeForTest(c.oneBall ? static_cast<GameModeBase*>(&oneball) : &road_);
        gTrueAimRing.siCVDisplayFramecount = 0;  // ring alpha 150 at the first key frame
        SetTrueAimRing(0, 0, 1);
        if (!c.colour) {
            EXPECT_EQ(ring.colours[0][3], 0) << c.what << ": the inner edge stays clear";
            for (int k = 0; k < 3; ++k) EXPECT_EQ(ring.colours[1][k], t.m_TrueAimRingColour[k]) << c.what;
            continue;
        }
        for (int v = 0; v < kAimRingVertices; ++v) {
            for (int k = 0; k < 3; ++k) ASSERT_EQ(ring.colours[v][k], c.colour[k]) << c.what << " vertex " << v;
            ASSERT_EQ(ring.colours[v][3], 150) << c.what << " vertex " << v;
        }
    }
    Ter_OOBNetworkList[0] = nullptr;
    Ter_NumOOBNetworks = 0;
    oneball.m_bCircleDrawn = 0;
    GameMgr()->SetGameModeForTest(&road_);
}

}  // namespace
