// The material list's loader and getters, lies, course conditions and the wind.
#include <map>
#include <string>

#include "core/UStream.h"
#include "game/GameManager.h"
#include "hud/HudMovie.h"
#include "tests/physics/PhysicsFixture.h"
#include "tests/support/DiagCapture.h"

using namespace physics_test;

namespace {

// Checks the material list and what depends on it or on the course's settings: lies, bad surfaces,
// speeds and hardness, wind and the taunts that add to it. Lists come in through the stream loader
// or are swapped by the fixture, and getters or a stopping ball then show what was read. The list
// pointer, options, player count and HUD movie are global, so the tests that change them set them
// back by hand where a later test could be affected.
class MaterialTest : public PhysicsTest {};

TEST_F(MaterialTest, AListShorterThanTheFixedRolesIsRefusedAndTheOldOneStays) {
    TGD_MaterialInfo* const before = materials;
    const std::vector<MaterialListRecord> list = DataList();
    ASSERT_EQ(list.size(), 147u);
    const std::vector<uint8_t> bytes = MaterialList_Bytes(list);
    // A full list is 147 records of 68 bytes, 9996 in all. The sizes tried are empty, two records,
    // two and a fragment, one record short and one byte short; each must leave the old pointer and
    // count alone.
    for (size_t size : {size_t(0), size_t(136), size_t(140), size_t(146 * 68), size_t(147 * 68 - 1)}) {
        DiagCapture diag;
        LoadCourseMaterialsfromStream(terrain_fixture::MakeChunk(FourCC("COMA"), {bytes.begin(), bytes.begin() + long(size)}));
        EXPECT_EQ(materials, before) << size;
        EXPECT_EQ(numMaterials, 147);
        EXPECT_TRUE(diag.contains("refused"));
    }
    std::vector<uint8_t> longer = bytes;
    // 9996 + 40 bytes make 147.6 records, which counts as 147.
    longer.resize(bytes.size() + 40);  // a partial record at the end is not counted
    LoadCourseMaterialsfromStream(terrain_fixture::MakeChunk(FourCC("COMA"), longer));
    ASSERT_NE(materials, before);
    EXPECT_EQ(numMaterials, 147);
    EXPECT_EQ(MaterialTypes::getLieID(45), 2u);
    EXPECT_EQ(std::memcmp(materials, bytes.data(), bytes.size()), 0) << "records used as stored";
    // The new list is freed while the global still points to it; restoring the old pointer first
    // would lose the only reference.
    gGolfAllocator.Free(materials, 0);
    materials = before;
}

TEST_F(MaterialTest, GettersAnswerNothingOutsideTheList) {
    // One below the first index, the count itself and a value far beyond: a missing record must
    // read as null or zero.
    for (int32_t i : {-1, 147, 1000}) {
        EXPECT_EQ(MaterialTypes::getMaterial(i), nullptr);
        EXPECT_EQ(MaterialTypes::getLieID(i), 0u);
        EXPECT_EQ(MaterialTypes::getRestitution(i), 0.0f);
        EXPECT_EQ(MaterialTypes::getFlags(i), 0u);
    }
    EXPECT_EQ(MaterialTypes::getFlags(45), 1u);
}

TEST_F(MaterialTest, ABadSurfaceBecomesMaterialFourteenAndWithoutAListTheBuiltInRecordServes) {
    std::vector<MaterialListRecord> list = DataList();
    list[60].values[7] = 0.5f;  // side-slope factor other than 0.375
    UseList(list);
    ASSERT_TRUE(Ground(60));
    PhysicsBall_t b = Ball(0, 0);
    b.motionState = kBallRolling;
    Set3(b.velocity, 0.001f, 0, 0);
    {
        DiagCapture diag;
        Physics_Simulate(&b, 20);
        EXPECT_TRUE(diag.contains("bad surface"));
    }
    EXPECT_EQ(b.motionState, kBallStopped);
    // The faulty record is replaced for the ball as well, so its material reads 14 although the
    // ground is still 60.
    EXPECT_EQ(b.currentMaterial, 14);

    FreeList();
    b.motionState = kBallRolling;
    Set3(b.velocity, 2.0f, 0, 0);
    // Undamped, 600 steps of 2 inches cover 1200 inches, or 33.3 yards, so the check for more than
    // 30 shows that the ball hardly slowed.
    for (int i = 0; i < 600 && Physics_BallIsSimulating(&b); ++i) Physics_Simulate(&b, 20);
    // The built-in record has no rolling resistance: the ball rolls on, on the ground, without faults.
    EXPECT_EQ(b.motionState, kBallRolling);
    EXPECT_GT(b.position[0], 30.0f);
    EXPECT_NEAR(b.position[1], 0.025666667f + 0.0013888889f, 1e-5f);
}

TEST_F(MaterialTest, PreviewLiesNeedNoLuck) {
    // The resting material can differ from the one on the ground: 4 becomes 27 and 5 becomes 34,
    // while the others keep their own.
    const struct {
        uint8_t material;
        int32_t lie, resting;
    } cases[] = {{4, kLieRoughGood, 27}, {145, kLieRoughPoor, 145}, {5, kLieSandWorst, 34}, {1, kLieFairway, 1},
                 {2, kLieGreen, 2},      {146, kLieSandWorst, 146}};
    for (const auto& c : cases) {
        ASSERT_TRUE(Ground(c.material));
        PhysicsBall_t b = Ball(0, 0, 1);
        b.motionState = kBallRolling;
        Misc_InitModule(5);
        Physics_StopBall(&b);
        EXPECT_EQ(b.lie, c.lie) << int(c.material);
        EXPECT_EQ(b.currentMaterial, c.resting) << int(c.material);
        EXPECT_EQ(b.lieModifier, 0.0f);
        // If the stop had drawn a number, this draw would be the second after the seed and would
        // not match the first one taken below.
        const uint32_t next = Misc_RandFunc(RANDOM_GAME);
        Misc_InitModule(5);
        EXPECT_EQ(next, Misc_RandFunc(RANDOM_GAME)) << "no draw";
        terrain_fixture::Release();
        Ter_Init();
    }
}

TEST_F(MaterialTest, AStoppedBallDrawsItsLieAndTheModifierThreeMore) {
    ASSERT_TRUE(Ground(4));
    PhysicsBall_t b = Ball(0, 0);
    b.motionState = kBallRolling;
    Misc_InitModule(8);
    Physics_StopBall(&b);
    EXPECT_TRUE(b.lie == kLieRoughGood || b.lie == kLieRoughPoor);
    EXPECT_GE(b.lieModifier, -1.0f);
    EXPECT_LE(b.lieModifier, 1.0f);
    const uint32_t next = Misc_RandFunc(RANDOM_GAME);
    Misc_InitModule(8);
    // One draw for the lie and three for the modifier are skipped, so the next number must be the
    // fifth from the seed. An added or removed draw would shift every later random result.
    for (int i = 0; i < 4; ++i) Misc_RandFunc(RANDOM_GAME);
    EXPECT_EQ(next, Misc_RandFunc(RANDOM_GAME));
}

TEST_F(MaterialTest, StoppingInTheCupTwiceReportsTheHoleOnce) {
    PhysicsBall_t b{};
    b.lie = kLieGreen;
    Physics_SetLie(&b, MaterialTypes::getMaterial(98));
    // The lie is already in the cup by now, so this second call must not report event 34 again.
    Physics_SetLie(&b, MaterialTypes::getMaterial(98));
    int inHole = 0;
    for (int32_t id : Events()) inHole += id == 34;
    EXPECT_EQ(inHole, 1);
    EXPECT_EQ(b.lie, kLieInCup);
    EXPECT_NE(b.flags & kBallHeld, 0u);
}

TEST_F(MaterialTest, CourseConditionSettersPickInRangeAndFallBack) {
    Physics_SetSandSpeedByType(3);
    EXPECT_EQ(gCurSandSpeed, 1.0f);
    Physics_SetSandSpeedByType(-1);
    EXPECT_EQ(gCurSandSpeed, 1.0f);
    Physics_SetSandSpeedByType(2);
    EXPECT_EQ(gCurSandSpeed, 1.3f);
    Physics_SetFairwaySpeedByType(4);
    EXPECT_EQ(gCurFairwaySpeed, 0.8f);
    EXPECT_EQ(gCurFairwayBounceOffset, 0.0f);
    Physics_SetGreenHardnessByType(3);
    EXPECT_EQ(gCurGreenHardness, 1.3f);
    EXPECT_EQ(gCurGreenBounceOffset, 50.0f);
    // The start value lies outside the range of a share, so a getter that wrote nothing would be
    // noticed.
    float p = -1.0f;
    Physics_SetRoughLengthPercent(0.25f);
    Physics_GetRoughLengthPercent(&p);
    EXPECT_NEAR(p, 0.25f, 1e-6f);
    // The scale runs backwards: a length setting of 2.0 reads as 0 and 0.5 reads as 1.
    Physics_SetRoughLength(2.0f);
    Physics_GetRoughLengthPercent(&p);
    EXPECT_EQ(p, 0.0f);
    Physics_SetRoughLength(0.5f);
    Physics_GetRoughLengthPercent(&p);
    EXPECT_EQ(p, 1.0f);
    Physics_SetGreenHardnessPercent(1.0f);
    EXPECT_EQ(gCurGreenBounceOffset, 65.0f);
}

TEST_F(MaterialTest, TheWindKeepsADirectionInRangeAndASpeedAboveZero) {
    // A speed of zero is raised to 0.1, while the direction is taken as given.
    Wind_SetPhysicsWind(0.0f, 3);
    EXPECT_EQ(physicsWindDirection, 3);
    EXPECT_EQ(Wind_GetPhysicsSpeed(), 0.1f);
    {
        DiagCapture diag;
        // The two arguments are judged separately: direction 8 is refused with a message and 3
        // stays, but the speed of 5 is still taken.
        Wind_SetPhysicsWind(5.0f, 8);
        EXPECT_TRUE(diag.contains("0-7"));
    }
    EXPECT_EQ(physicsWindDirection, 3);
    EXPECT_EQ(Wind_GetPhysicsSpeed(), 5.0f);
    float v[4];
    EXPECT_EQ(Wind_GetPhysicsWindVelocity(v), 5.0f);
    EXPECT_NEAR(v[0], -0.707107f * 5.0f, 1e-5f);
    EXPECT_EQ(Wind_GetPhysicsWindVelocity(nullptr), 5.0f);
}

TEST_F(MaterialTest, AHoleWithoutWindDrawsOneAndTheDifficultyIsClamped) {
    const struct {
        float difficulty;
        float lo, hi;
    } cases[] = {{0.0f, 0.1f, 0.1f}, {-3.0f, 0.1f, 0.1f}, {1.0f, 12.0f, 31.0f}, {5.0f, 12.0f, 31.0f}};
    for (const auto& c : cases) {
        gg.options.windStrength = c.difficulty;
        // The same seed for each case makes the drawn wind repeatable. Difficulties of -3 and 5
        // must give the same ranges as 0 and 1.
        Misc_InitModule(11);
        Wind_InitForHole();
        EXPECT_GE(Wind_GetPhysicsSpeed(), c.lo) << c.difficulty;
        EXPECT_LE(Wind_GetPhysicsSpeed(), c.hi) << c.difficulty;
        EXPECT_GE(physicsWindDirection, 0);
        EXPECT_LE(physicsWindDirection, 7);
    }
    gg.options.windStrength = 0.0f;
}

TEST_F(MaterialTest, TauntWindOfTwoWaitingPlayersIsCappedInFlight) {
    ASSERT_TRUE(Ground(45));
    GLOBALS_SetOptionFlag(OPTION_TAUNTS, 1);
    gg.numberOfPlayers = 3;
    GameMgr()->GetGameData()->currentGolfer = 0;
    // Two waiting players at 0.2 each add up to 0.4, above the limit of 0.2668, so the cap is what
    // the flight sees.
    for (int p : {1, 2}) {
        GetGamePlayer(p)->tauntWind[0] = 0.0f;
        GetGamePlayer(p)->tauntWind[1] = 0.2f;
    }
    PhysicsBall_t b = Ball(0, 0);
    b.position[1] = 50.0f;
    b.altitude = 50.0f;
    b.motionState = kBallFlying;
    b.flags |= kBallNoWind | kBallTopOfArcPassed;
    Set3(b.velocity, 0.0f, 0.0f, 8.0f);
    // Copied before either flight, so the two balls differ only in whether taunts are on.
    PhysicsBall_t calm = b;
    Physics_BallFlying(&b, 1.0f);
    GLOBALS_SetOptionFlag(OPTION_TAUNTS, 0);
    Physics_BallFlying(&calm, 1.0f);
    // Air speed along z scaled by 1 + tz with tz capped at 0.2668: drag grows with its square.
    const float K = 0.00047456869f, a = 8.0f * 1.2668f;
    // The scaled air speed is 10.13, a table key of about 45046, so the coefficient is about 0.384
    // and the ball loses about 0.0187 inches a step. The calm ball loses about 0.0143.
    const float cd = 0.47f + (4444.8428f * a - 40000.0f) / 10000.0f * (0.30f - 0.47f);
    EXPECT_NEAR(b.velocity[2], 8.0f - K * cd * a * a, 1e-4f);
    EXPECT_GT(calm.velocity[2], b.velocity[2]);
    gg.numberOfPlayers = 1;
}

}  // namespace

namespace {

// The HUD's movie as the taunt leaves it: the last value written to each path.
class TauntHudMovie : public HudMovie {
public:
    void SetText(const char*, const char*) override {}
    void SetInt(const char* path, int32_t value) override { ints[path] = value; }
    void SetFloat(const char* path, float value) override { floats[path] = value; }
    float GetFloat(const char*) override { return 0.0f; }
    void Call(const char*, const char*, const char*, const char*) override {}
    void CallN(const char*, const char*, int32_t, const char* const*) override {}
    std::map<std::string, int32_t> ints;
    std::map<std::string, float> floats;
};

TEST_F(MaterialTest, AWaitingPlayerOnTheGolfersControllerCannotTaunt) {
    TauntHudMovie hud;
    HudMovie* const savedMovie = gHudMovie;
    gHudMovie = &hud;
    GLOBALS_SetOptionFlag(OPTION_TAUNTS, 1);
    gg.numberOfPlayers = 2;
    GameMgr()->GetGameData()->currentGolfer = 0;
    GetGamePlayer(1)->shot.controller = 0;  // shares the golfer's remote
    GetGamePlayer(1)->tauntWind[0] = 0.5f;
    TauntManager::DoTaunts(1);
    EXPECT_EQ(GetGamePlayer(1)->tauntWind[0], 0.5f) << "nothing read, nothing decayed";
    GetGamePlayer(1)->shot.controller = 1;  // a remote of its own, not shaken: the wind decays
    TauntManager::DoTaunts(1);
    EXPECT_FLOAT_EQ(GetGamePlayer(1)->tauntWind[0], 0.4f);
    EXPECT_EQ(hud.ints["iHud.tauntHudClip.tw1._alpha"], 100) << "the HUD shows the taunt's wind";
    // The wind has only an x part here, which the arrow shows as a quarter turn.
    EXPECT_FLOAT_EQ(hud.floats["iHud.tauntHudClip.tw1.windarrowparent.windArrowClip._rotation"], 90.0f);
    TauntManager::EndOfShotCleanup();
    for (int p = 0; p < 4; ++p) EXPECT_EQ(hud.ints["iHud.tauntHudClip.tw" + std::to_string(p) + "._alpha"], 0) << p;
    GLOBALS_SetOptionFlag(OPTION_TAUNTS, 0);
    // The wind is set again because the earlier calls changed it; with taunts off it must then
    // stay at exactly this value.
    GetGamePlayer(1)->tauntWind[0] = 0.5f;
    TauntManager::DoTaunts(1);
    EXPECT_EQ(GetGamePlayer(1)->tauntWind[0], 0.5f) << "taunts switched off";
    EXPECT_FLOAT_EQ(TauntManager::GetMaxWindStrength(), 0.2668f);
    gg.numberOfPlayers = 1;
    gHudMovie = savedMovie;
}

}  // namespace
