// The hoops course: ring registration from writer-made hoop records (slots, kinds, refusals), the
// through-the-ring test, shot scoring with its doubling, par bonuses, holing without cup geometry, the
// drawing rule of the actor handler and the course flag of the golfer-bonus record.
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "career/EarningsInfo.h"
#include "career/GameEarnings.h"
#include "career/GolferBonus.h"
#include "course/TerrainGameData.h"
#include "game/CourseList.h"
#include "hud/UILowImpactMessages.h"
#include "tests/modes/ModesFixture.h"
#include "tools/writers/HoopWriter.h"

namespace {

using hoopwriter::Hoop;

class HoopsTest : public ModesTest {
protected:
    void SetUp() override {
        ModesTest::SetUp();
        LoadPlainCourses(1);
        game().SetCurrentCourse(0);
        Use(13, 1);
        GameModeSkillz18::m_ringScale = 1.0f;
        GameModeSkillz18::m_bReplayingFromSave = 0;
        Ter_bFoundCupGeometry = false;
    }
    void TearDown() override {
        GameModeSkillz18::ClearTargets();
        GameModeSkillz18::m_ringScale = 1.0f;
        GameModeSkillz18::m_currentShotNumber = 0;
        ModesTest::TearDown();
    }

    // Registers a hoop through the actor handler, as the kernel's creation call does: the record follows
    // its sub-record header in a chunk's buffer.
    TBasicActorS& Register(const Hoop& h) {
        buffers_.push_back(hoopwriter::HoopSubRecord(h));
        actors_.push_back(std::make_unique<TBasicActorS>());
        TBasicActorS* actor = actors_.back().get();
        std::memset(static_cast<void*>(actor), 0, sizeof *actor);
        TBasicChromoS chromo{GameModeSkillz18::BasicExeCmd, nullptr,
                             reinterpret_cast<TActorRecordS*>(buffers_.back().data() + 8), &chunk_};
        EXPECT_EQ(GameModeSkillz18::BasicExeCmd(kCmdInit, actor, reinterpret_cast<intptr_t>(&chromo), 0), 0);
        return *actor;
    }
    static Hoop Ring(uint8_t shot, int32_t kind, float x = 0.0f, float y = 5.0f, float z = 0.0f) {
        Hoop h;
        h.shot = shot;
        h.kind = kind;
        h.centre[0] = x;
        h.centre[1] = y;
        h.centre[2] = z;
        h.radius = 2.0f;
        return h;
    }
    // One frame of ball flight from (x, y, z0) to (x, y, z1).
    void Fly(float x, float y, float z0, float z1) {
        PhysicsBall_t& ball = P(0).shot.ball;
        ball.motionState = kBallFlying;
        skillz18.m_PrevBallPos[0] = x;
        skillz18.m_PrevBallPos[1] = y;
        skillz18.m_PrevBallPos[2] = z0;
        skillz18.m_PrevBallPos[3] = 1.0f;
        skillz18.m_PrevPosValid = 1;
        ball.position[0] = x;
        ball.position[1] = y;
        ball.position[2] = z1;
        ball.position[3] = 1.0f;
        skillz18.Update();
    }
    void StartShot(int32_t strokesSoFar) {
        P(0).hole.strokes[0] = strokesSoFar;
        skillz18.PreShotInit(0);
    }

    TStreamData chunk_{};
    std::vector<std::vector<uint8_t>> buffers_;
    std::vector<std::unique_ptr<TBasicActorS>> actors_;
};

TEST_F(HoopsTest, RingsTakeSlotsByShotWithTheirKindsPoints) {
    struct Case {
        int32_t kind;
        float spin;
        int32_t points;
        float speed;
    } kinds[] = {{0, 0, 50, 2.0f}, {1, 0, 50, 2.0f}, {2, 0, 20, 1.5f}, {3, 0, 10, 1.0f}, {35, 0.25f, 35, 0.25f}};
    int32_t slot = 0;
    for (const Case& c : kinds) {
        Hoop h = Ring(uint8_t(1 + slot / 3), c.kind);
        h.spin = c.spin;
        h.key = 100 + slot;
        Register(h);
        const SkillzTarget& t = GameModeSkillz18::m_targets[slot];
        EXPECT_EQ(t.points, c.points) << "kind " << c.kind;
        EXPECT_FLOAT_EQ(t.spinSpeed, c.speed) << "kind " << c.kind;
        EXPECT_EQ(t.actorId, 100 + slot);
        ++slot;
    }
    EXPECT_EQ(GameModeSkillz18::RingsOfShot(1), 3);
    EXPECT_EQ(GameModeSkillz18::RingsOfShot(2), 2);

    // A fourth ring of a group, a shot outside 1-3 and a short record take no slot.
    DiagCapture diag;
    Register(Ring(1, 2));
    Hoop none = Ring(0, 2);
    Register(none);
    Hoop four = Ring(4, 2);
    Register(four);
    Hoop shortRecord = Ring(3, 2);
    shortRecord.trim = 4;
    Register(shortRecord);
    EXPECT_EQ(GameModeSkillz18::RingsOfShot(1), 3);
    EXPECT_EQ(GameModeSkillz18::RingsOfShot(3), 0);
    EXPECT_EQ(GameModeSkillz18::sRecordsRefused, 4);
    EXPECT_TRUE(diag.contains("hoops course"));
}

TEST_F(HoopsTest, TheRingPlaneFollowsTheRotationAndScale) {
    Hoop h = Ring(1, 2, 1.0f, 5.0f, 3.0f);
    h.angles[1] = 90.0f;  // heading: the axis turns from z towards x
    h.yScale = 0.5f;
    TBasicActorS& actor = Register(h);
    const SkillzTarget& t = GameModeSkillz18::m_targets[0];
    EXPECT_NEAR(std::fabs(t.plane[0]), 1.0f, 1e-5f);
    EXPECT_NEAR(t.plane[2], 0.0f, 1e-5f);
    EXPECT_NEAR(t.plane[0] * 1.0f + t.plane[3], 0.0f, 1e-5f) << "d = -(axis . centre)";
    EXPECT_FLOAT_EQ(t.centre[3], 2.0f);
    EXPECT_FLOAT_EQ(actor.Object.WorldMtx[3][2], 3.0f);
    EXPECT_FLOAT_EQ(actor.Object.LightMtx[1][1], 0.5f * 0.7f);
    EXPECT_EQ(actor.uiFlags, 0u) << "the angle word is not read as display flags";
}

TEST_F(HoopsTest, ThroughTheRingTest) {
    Register(Ring(1, 2));  // centre (0, 5, 0), radius 2, axis z
    StartShot(0);
    SkillzTarget* t = &GameModeSkillz18::m_targets[0];
    PhysicsBall_t& ball = P(0).shot.ball;
    struct Case {
        float x, y, z0, z1;
        int32_t motion;
        float scale;
        bool through;
    } cases[] = {
        {0.0f, 5.0f, -1.0f, 1.0f, kBallFlying, 1.0f, true},
        {1.6f, 5.0f, -1.0f, 1.0f, kBallRolling, 1.0f, true},   // inside 0.85 x 2
        {1.8f, 5.0f, -1.0f, 1.0f, kBallFlying, 1.0f, false},
        {1.8f, 5.0f, -1.0f, 1.0f, kBallFlying, 3.0f, true},    // scale 3: pass radius 5.1
        {0.0f, 5.0f, -1.0f, 0.0f, kBallFlying, 1.0f, false},   // ends on the plane
        {0.0f, 5.0f, 0.0f, 1.0f, kBallFlying, 1.0f, true},     // and crosses next frame
        {0.0f, 5.0f, 1.0f, 2.0f, kBallFlying, 1.0f, false},    // one side
        {0.0f, 5.0f, -1.0f, 1.0f, kBallStopped, 1.0f, false},
    };
    for (const Case& c : cases) {
        GameModeSkillz18::m_ringScale = c.scale;
        skillz18.m_PrevBallPos[0] = c.x;
        skillz18.m_PrevBallPos[1] = c.y;
        skillz18.m_PrevBallPos[2] = c.z0;
        skillz18.m_PrevBallPos[3] = 1.0f;
        ball.position[0] = c.x;
        ball.position[1] = c.y;
        ball.position[2] = c.z1;
        ball.position[3] = 1.0f;
        ball.motionState = c.motion;
        EXPECT_EQ(skillz18.CheckBallAgainstHoop(&ball, t), c.through)
            << c.x << " " << c.z0 << "->" << c.z1 << " scale " << c.scale;
    }
}

TEST_F(HoopsTest, AShotScoresItsRingsDoubledForTwoOrMore) {
    struct Case {
        std::vector<int> passes;  // ring indices passed in order, frame by frame
        int32_t points;
    } cases[] = {{{0, 1}, 80}, {{0}, 20}, {{0, 0}, 20}, {{}, 0}};
    gUILowImpactMessages.mLineCount = 0;
    for (const Case& c : cases) {
        GameModeSkillz18::ClearTargets();
        Register(Ring(1, 2, 0.0f, 5.0f, 0.0f));
        Register(Ring(1, 2, 10.0f, 5.0f, 0.0f));
        Register(Ring(2, 0, 20.0f, 5.0f, 0.0f));  // a later shot's ring
        skillz18.m_PlayerPoints[0] = {};
        P(0).hole.points[0] = 0;
        StartShot(0);
        for (int ring : c.passes) Fly(10.0f * ring, 5.0f, -1.0f, 1.0f);
        Fly(20.0f, 5.0f, -1.0f, 1.0f);  // through the second shot's ring: not tested now
        EXPECT_EQ(GameModeSkillz18::m_targets[3].passed, 0);
        P(0).shot.ball.position[0] = 100.0f;  // far from the pin
        skillz18.EndGolferTurn(0);
        EXPECT_EQ(skillz18.m_PlayerPoints[0].shot, c.points);
        EXPECT_EQ(P(0).hole.points[0], c.points);
    }
    // Each pass is announced (20-point rings: style 1), even a ring passed again: 2 + 1 + 2.
    EXPECT_EQ(gUILowImpactMessages.mLineCount, 5);
    const std::string last = gUILowImpactMessages.mLines[4];
    EXPECT_EQ(last.substr(last.size() - 3), " 20") << last;
    gUILowImpactMessages.mLineCount = 0;
}

// A ring passed while the shot is under way (the player's shot flag) is announced only while the camera
// rides with the ball (the camera flag byte); a pass with the flag clear is always announced.
TEST_F(HoopsTest, ARingPassedInFlightIsAnnouncedOnlyUnderARidingCamera) {
    struct Case {
        const char* what;
        uint32_t shotFlags;
        uint8_t cameraFlag;
        int32_t lines;
    } cases[] = {
        {"under way, a camera that stays behind", kShotFlagUnderWay, 0, 0},
        {"under way, a camera riding with the ball", kShotFlagUnderWay, 1, 1},
        {"not under way", 0, 0, 1},
    };
    for (const Case& c : cases) {
        GameModeSkillz18::ClearTargets();
        Register(Ring(1, 2, 0.0f, 5.0f, 0.0f));
        gUILowImpactMessages.mLineCount = 0;
        StartShot(0);
        P(0).shotFlagWord = c.shotFlags;
        gg.cameraFlagByte = c.cameraFlag;
        Fly(0.0f, 5.0f, -1.0f, 1.0f);
        EXPECT_EQ(GameModeSkillz18::m_targets[0].passed, 1) << c.what << ": the ring scores either way";
        EXPECT_EQ(gUILowImpactMessages.mLineCount, c.lines) << c.what;
    }
    P(0).shotFlagWord = 0;
    gg.cameraFlagByte = 0;
    gUILowImpactMessages.mLineCount = 0;
}

TEST_F(HoopsTest, OnlyTheCurrentShotsGroupIsDrawnOutsideAFlyby) {
    TBasicActorS& first = Register(Ring(1, 2));
    TBasicActorS& second = Register(Ring(2, 2));
    TObject3DS none{};
    first.Object.spObject3D = &none;
    second.Object.spObject3D = &none;
    first.uiFlags = second.uiFlags = kActorFlagNotDrawn;  // drawn through the base, which then draws nothing
    StartShot(0);
    EXPECT_EQ(GameModeSkillz18::m_currentShotNumber, 1);
    EXPECT_EQ(GameModeSkillz18::BasicExeCmd(kCmdDraw, &second, 0, 0), 0);
    EXPECT_EQ(GameModeSkillz18::BasicExeCmd(kCmdSize, &first, 0, 0), kBasicActorSize);
    EXPECT_EQ(GameModeSkillz18::BasicExeCmd(static_cast<TCmdID>(9), &first, 0, 0), -1);
    // Under another mode every command answers 0.
    Use(0, 1);
    EXPECT_EQ(GameModeSkillz18::BasicExeCmd(kCmdSize, &first, 0, 0), 0);
    EXPECT_EQ(GameModeSkillz18::BasicExeCmd(static_cast<TCmdID>(9), &first, 0, 0), 0);
    first.Object.spObject3D = second.Object.spObject3D = nullptr;
}

TEST_F(HoopsTest, ParBonusesAndHolingWithoutCupGeometry) {
    struct Case {
        int32_t overPar;
        int32_t bonus;
    } cases[] = {{-4, 80}, {-3, 80}, {-2, 50}, {-1, 20}, {0, 0}, {1, -10}, {2, -30}, {5, -30}};
    for (const Case& c : cases) EXPECT_EQ(Skillz18_ParBonus(c.overPar), c.bonus) << c.overPar;

    // Holing out in 2 on the par-4 first hole after a 20-point ring on the first shot.
    Register(Ring(1, 2));
    StartShot(0);
    Fly(0.0f, 5.0f, -1.0f, 1.0f);
    P(0).shot.ball.position[0] = 100.0f;
    skillz18.EndGolferTurn(0);
    StartShot(1);
    const float* cup = Ter_GetCupLocation(skillz18.CurrentHoleFlagIndex());
    P(0).shot.ball.position[0] = cup[0] + 0.3f;
    P(0).shot.ball.position[2] = cup[2];
    P(0).shot.ball.lie = kLieGreen;
    skillz18.EndGolferTurn(0);
    EXPECT_EQ(P(0).shot.ball.lie, kLieInCup) << "within 0.5 of the pin without cup geometry";
    P(0).hole.strokes[0] = 2;
    skillz18.BallInHole(0);
    EXPECT_EQ(P(0).hole.scoreAfterHole[0], 20 + 50);
    EXPECT_EQ(int32_t{GM_GetGolferBonus(0)->money[kMoneyTotals]}, 70);
    EXPECT_EQ(skillz18.m_PlayerPoints[0].parBonusTotal, 50);
}

TEST_F(HoopsTest, TheCourseFlagIsSetForOneCreatedGolferAboveTheTarget) {
    // The sample course's code is the first of the course-code map; the table's course 0 is "C000".
    EarningsInfo::mEarnings.skills18Target[0] = 100;
    GetUserInfo(0)->mPresent = 1;
    GM_GetGolferBonus(0)->money[kMoneyTotals] = 150;
    Use(13, 2);
    skillz18.EndGame();
    EXPECT_EQ(GM_GetGolferBonus(0)->skills18Records[0], 0) << "two players: nothing awarded";
    Use(13, 1);
    GM_GetGolferBonus(0)->money[kMoneyTotals] = 150;
    skillz18.EndGame();
    EXPECT_NE(GM_GetGolferBonus(0)->skills18Records[0], 0) << "a course not in the map has the target 0";
    GetUserInfo(0)->mPresent = 0;
}

}  // namespace
