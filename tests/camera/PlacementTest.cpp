// The placement rules on writer-made ground: clearance, stacked layers, the fairway camera and its
// put-back, the occlusion trial, the default swing camera and keeping a point in view.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "anim/SKALib.h"
#include "camera/CamPlacement.h"
#include "camera/CameraScript.h"
#include "camera/CameraTuning.h"
#include "character/Character.h"
#include "course/TerrainGameData.h"
#include "game/GameFlowNeighbours.h"
#include "shot/MaterialTypes.h"
#include "tests/camera/CameraFixture.h"
#include "tests/support/TerrainFixture.h"
#include "tools/writers/TerrainWriter.h"
#include "tests/support/BallUpdates.h"

namespace {

// Material indices of the fixture's table.
enum : uint8_t { kFairway = 0, kObject = 1, kOcean = 2 };

// Ground of 10 x 10 cells of 10 yards around the origin at height 0 (fairway), with extra flat layers
// stacked over the cell at (0..10, 0..10).
struct Course {
    // Builds the ground in memory and installs it as the current terrain. The 10 x 10 cells need
    // 11 x 11 = 121 corner heights and 100 cell materials; without arguments the result is plain
    // flat fairway.
    explicit Course(const std::vector<std::pair<float, uint8_t>>& layers = {}, uint8_t ground = kFairway) {
        // The position in this list is the material index, so the entries must stay in the order
        // of the enum above: fairway, object, ocean.
        terrain_fixture::SetMaterials(
            materials, {{kMatClassFairway, 1, 0.5f}, {kMatClassObject, 0, 0.5f}, {kMatClassOcean, 0, 0.0f}});
        writers::TgdDesc d = writers::MakeTgdGrid(10, 10, -50.0f, -50.0f, 10.0f, std::vector<float>(121, 0.0f),
                                                  std::vector<uint8_t>(100, ground));
        for (const auto& [y, material] : layers) {
            // Vertices are a flat list of x, y, z, so the size divided by 3 is the index of the
            // next one. It has to be taken before the four corners are added.
            const uint32_t v = uint32_t(d.Vertices.size() / 3);
            for (float z : {0.0f, 10.0f})
                for (float x : {0.0f, 10.0f}) d.Vertices.insert(d.Vertices.end(), {x, y, z});
            writers::TgdExtra e;
            e.ucMaterial = material;
            // Cell 55 is row 5, column 5, which with a start of -50 and cells of 10 begins at (0,
            // 0). The corners were added row by row, so the strip order v, v + 2, v + 1, v + 3
            // zigzags between the rows and its two triangles cover the square.
            d.Cells[55].Strips.push_back(writers::AddStrip(d, {v, v + 2, v + 1, v + 3}, {1, 1}, e));
        }
        Ter_gTerrainGameDataMgr.spTerrain = nullptr;
        tgd = terrain_fixture::Install(writers::WriteTgd(d));
        // With zeroed coordinates the cups lie at the origin. The distances to the cup in the
        // tests below are counted from there.
        for (auto& cup : tgd->Cups)
            for (int k = 0; k < 4; ++k) cup[k] = 0.0f;
    }
    // The terrain and the material table are global, so two courses must not be alive at once.
    // Tests that need different ground per case build the course inside the loop and let it go at
    // the end of each pass.
    ~Course() {
        terrain_fixture::Release();
        terrain_fixture::ClearMaterials();
    }
    std::vector<TGD_MaterialInfo> materials;
    TGD_TerrainInfo* tgd = nullptr;
};

class PlacementTest : public CameraTest {
protected:
    // Sets the common starting point: one current link with its script, look-at kind 24, shot
    // state 4, and the ball and both shot positions at the origin. The links point at script
    // members of this object, so a test can change script or scratchScript and the link sees it.
    void SetUp() override {
        CameraTest::SetUp();
        SetBallUpdatesThisFrame(true);
        script = CameraScript_t{};
        script.m_LookTracking = 24;
        script.m_MaxHeight = 1000.0f;
        script.m_FovStart = script.m_FovEnd = 0.8f;
        link = CameraChainLink{};
        link.m_pScript = &script;
        link.m_ShotState = 4;
        s = CameraScriptSettings_t{};
        s.m_pCurLink = &link;
        scratchScript = CameraScript_t{};
        scratch = CameraChainLink{};
        scratch.m_pScript = &scratchScript;
        Shot()->ball = PhysicsBall_t{};
        // Sixteen bytes are four floats, so the fourth component is cleared along with x, y and z.
        std::memset(Shot()->startPosition, 0, 16);
        std::memset(Shot()->secondPosition, 0, 16);
    }
    CoreShotInfo_t* Shot() { return GetGamePlayerCoreShotInfo(0); }

    CameraScript_t script, scratchScript;
    CameraChainLink link, scratch;
    CameraScriptSettings_t s;
};

TEST_F(PlacementTest, KeepAboveGroundLiftsToTheClearance) {
    // This runs before a course is built, because the answer without terrain is what it checks.
    float none[4] = {5, 0.1f, 5, 1};
    EXPECT_FALSE(CamScript_KeepAboveGround(0, none, none, 0, 0.2f)) << "no terrain";
    Course course;
    ASSERT_NE(course.tgd, nullptr);
    struct Case {
        float y, want;
        uint8_t raised;
    } cases[] = {{0.1f, 0.2f, 1}, {0.3f, 0.3f, 0}, {-1.0f, 0.2f, 1}};  // the last is inside the ground
    for (const Case& c : cases) {
        float pos[4] = {-25.0f, c.y, -25.0f, 1.0f};
        // The outputs start at values the function must not leave behind, 9 for the flags and 1.0
        // for the ground height, so a result that is never written fails the checks.
        unsigned char found = 9, raised = 9;
        float ground = 1.0f;
        // The return value does not say whether the point was lifted: it is false both for 0.1,
        // raised to 0.2, and for 0.3, left alone. The raised output carries that.
        EXPECT_FALSE(CamScript_KeepAboveGround(0, pos, pos, 0, 0.2f, &found, &ground, &raised));
        EXPECT_FLOAT_EQ(pos[1], c.want) << c.y;
        EXPECT_EQ(raised, c.raised) << c.y;
        EXPECT_EQ(found, 1);
        EXPECT_FLOAT_EQ(ground, 0.0f);
    }
    // The grid ends at x = 50, so nothing lies under this point. The call answers true, reports no
    // ground found and leaves the height at -3, as there is nothing to measure a clearance from.
    float outside[4] = {500.0f, -3.0f, 0.0f, 1.0f};
    unsigned char found = 9;
    EXPECT_TRUE(CamScript_KeepAboveGround(0, outside, outside, 0, 0.2f, &found));
    EXPECT_EQ(found, 0);
    EXPECT_FLOAT_EQ(outside[1], -3.0f);
}

TEST_F(PlacementTest, SweepIntoTheGroundReportsAHit) {
    Course course;
    // The path drops from 5 above the ground to 2 below it. The adjusted point is the first
    // argument and the start of the path the second. With the sweep asked for by the 1, the call
    // answers true and the end point is set to the clearance of 0.2.
    float from[4] = {-25.0f, 5.0f, -25.0f, 1.0f}, to[4] = {-20.0f, -2.0f, -25.0f, 1.0f};
    unsigned char raised = 0;
    EXPECT_TRUE(CamScript_KeepAboveGround(0, to, from, 1, 0.2f, nullptr, nullptr, &raised));
    EXPECT_EQ(raised, 1);
    EXPECT_NEAR(to[1], 0.2f, 1e-4f);
}

TEST_F(PlacementTest, BestPlayableHeightUnderStackedLayers) {
    // The point lies in the middle of the layered cell and above the highest layer used here, so
    // the whole stack is beneath it.
    float p[4] = {5.0f, 100.0f, 5.0f, 1.0f};
    EXPECT_EQ(CamScript_GuessBestPlayableHeight(p, nullptr), 0.0f) << "no terrain";
    // Over fairway at 0, object layers at 15 and 20 are ignored and the fairway wins. With layers
    // at 8 and 12 the canopy is too low for that, and its top at 12 is the answer. Ocean is
    // accepted when it is the only layer, but a fairway layer at 3 above it is preferred.
    struct Case {
        const char* what;
        std::vector<std::pair<float, uint8_t>> layers;
        uint8_t ground;
        float want;
    } cases[] = {
        {"fairway far under a canopy", {{20.0f, kObject}, {15.0f, kObject}}, kFairway, 0.0f},
        {"fairway under a low canopy", {{12.0f, kObject}, {8.0f, kObject}}, kFairway, 12.0f},
        {"a lone ocean layer", {}, kOcean, 0.0f},
        {"ocean under a bridge top", {{3.0f, kFairway}}, kOcean, 3.0f},
    };
    for (const Case& c : cases) {
        Course course(c.layers, c.ground);
        TGD_MaterialInfo* m = nullptr;
        EXPECT_FLOAT_EQ(CamScript_GuessBestPlayableHeight(p, &m), c.want) << c.what;
        EXPECT_NE(m, nullptr) << c.what;
        // With a terrain loaded but no ground under the point, the answer is kCamNoGround, so a
        // caller has to test for it before using the value as a height.
        float outside[4] = {500.0f, 0.0f, 0.0f, 1.0f};
        EXPECT_EQ(CamScript_GuessBestPlayableHeight(outside, nullptr), kCamNoGround) << c.what;
    }
}

TEST_F(PlacementTest, FairwayCameraCutsToTheCupFromEightyYards) {
    Course course;
    PhysicsBall_t& ball = Shot()->ball;
    ball.position[2] = -40.0f;
    // The first row meets the conditions, and each other row changes one value. The distance is
    // measured on the level: with the camera's height of 10 counted, the 79.9 row would be about
    // 80.5 yards from the cup and would cut as well.
    struct Case {
        const char* what;
        float camZ, time, ballVz;
        bool moves;
    } cases[] = {
        {"80 yards out, watching from behind", -80.0f, 2.5f, 1.0f, true},
        {"79.9 yards out", -79.9f, 2.5f, 1.0f, false},
        {"before 2 seconds", -80.0f, 1.9f, 1.0f, false},
        {"the ball flies towards the camera", -80.0f, 2.5f, -1.0f, false},
    };
    for (const Case& c : cases) {
        // Clearing the settings also drops the working copy of the script, so the zoom starts from
        // 0.8 again in each case.
        s = CameraScriptSettings_t{};
        s.m_pCurLink = &link;
        s.m_bFairwayCam = 1;
        s.m_Time = c.time;
        s.m_DeferredEvent = CAMEVENT_TOPOFARC;
        ball.velocity[2] = c.ballVz;
        float pos[4] = {0.0f, 10.0f, c.camZ, 1.0f}, look[4] = {};
        CamScript_UpdateFairwayCam(&s, pos, look, 0);
        // One call takes 0.001 off the opening angle, 0.8 to 0.799, whether or not the camera cuts
        // to the cup.
        EXPECT_FLOAT_EQ(CamScript_Script(&s, &link)->m_FovStart, 0.799f) << c.what;
        if (c.moves) {
            EXPECT_FLOAT_EQ(pos[1], 4.0f) << c.what;
            EXPECT_FLOAT_EQ(pos[2], 0.0f) << c.what;
            // A plain cut: no held time, no event raised.
            EXPECT_EQ(s.m_DeferredEvent, CAMEVENT_NONE) << c.what;
            EXPECT_EQ(s.m_InterpTime, 0.0f) << c.what;
            EXPECT_EQ(s.m_pCurLink, &link) << c.what;
            EXPECT_FLOAT_EQ(CamScript_Script(&s, &link)->m_Position[1], 4.0f) << "the working copy moved";
            EXPECT_EQ(script.m_Position[1], 0.0f) << "the loaded script did not";
        } else {
            EXPECT_FLOAT_EQ(pos[2], c.camZ) << c.what;
        }
    }
    // The slow zoom stops at 15 degrees.
    script.m_FovStart = 0.2f;
    s = CameraScriptSettings_t{};
    s.m_pCurLink = &link;
    float pos[4] = {}, look[4] = {};
    CamScript_UpdateFairwayCam(&s, pos, look, 0);
    EXPECT_FLOAT_EQ(CamScript_Script(&s, &link)->m_FovStart, 0.2f);
}

TEST_F(PlacementTest, PutBackRunsTheScratchLinkNearTheCup) {
    Course course;
    Shot()->startPosition[2] = -100.0f;  // the shot came from (0, 0, -100): "beyond the cup" is (0, 0, 3)
    // In the second row the point beyond the cup, (0, 0, 3), is 2 yards from the ball at (2, 0,
    // 3). Two yards past the cup on the ball's own line would be about (-1.1, 0, -1.7), some 5.6
    // yards away. In both rows the chosen spot gets a height of 4.
    struct Case {
        const char* what;
        float ball[3], reference[3], want[3];
    } cases[] = {
        // Every candidate sees the ball along the old line of sight: 2 yards beyond the cup on the ball's
        // line.
        {"no new side", {0, 0, -1}, {0, 5, 10}, {0, 4, 2}},
        // The point beyond the cup is nearer the ball and sees it from the side.
        {"beyond the cup", {2, 0, 3}, {2, 5, -20}, {0, 4, 3}},
    };
    for (const Case& c : cases) {
        s = CameraScriptSettings_t{};
        s.m_pCurLink = &link;
        s.m_DeferredEvent = CAMEVENT_TOPOFARC;
        for (int k = 0; k < 3; ++k) Shot()->ball.position[k] = c.ball[k];
        // The position is overwritten by the call while the reference is what the candidates are
        // judged against, so the two start equal but must be separate arrays.
        float pos[4] = {c.reference[0], c.reference[1], c.reference[2], 1.0f}, look[4] = {};
        float reference[4] = {c.reference[0], c.reference[1], c.reference[2], 1.0f};
        CamScript_PutBackOnFairway(&s, pos, look, 0, &scratch, reference);
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(pos[k], c.want[k]) << c.what << " " << k;
        // The scratch link is now the running one, so its script has to be filled in as well:
        // opening angle from the tuning values and look-at kind 0. The settings keep a pointer to
        // it, and the link must therefore outlive them.
        EXPECT_EQ(s.m_pCurLink, &scratch);
        EXPECT_EQ(s.m_pNextLink, nullptr);
        EXPECT_EQ(s.m_bFairwayCam, 1);
        EXPECT_FLOAT_EQ(s.m_Time, 0.001f);
        EXPECT_EQ(s.m_DeferredEvent, CAMEVENT_NONE) << "a plain cut raises no event";
        EXPECT_EQ(s.m_InterpTime, 0.0f);
        EXPECT_FLOAT_EQ(scratchScript.m_FovStart, CameraTuning_Get().m_FairwayCamFov);
        EXPECT_EQ(scratchScript.m_LookTracking, 0);
    }
}

TEST_F(PlacementTest, OcclusionTrialChangesNothing) {
    Course course({{6.0f, kObject}});  // a roof over the cell at (0..10, 0..10)
    // The golfer stands under the roof; the camera is outside the cell.
    Shot()->startPosition[0] = 8.0f;
    Shot()->startPosition[2] = 8.0f;
    script.m_Position[0] = -5.0f;
    script.m_Position[1] = 3.0f;
    script.m_Position[2] = 8.0f;
    CamScript_Script(&s, &link)->m_Position[1] = 3.0f;  // the working copy exists and is read
    CameraScriptSettings_t before;
    // The copies are taken after the working copy exists, since making it changes the settings and
    // would show up as a difference. The settings, the loaded script and the global flag byte are
    // then compared with them to show that the trial left no trace.
    std::memcpy(static_cast<void*>(&before), &s, sizeof s);
    const uint8_t flagByte = gg.cameraFlagByte;
    const CameraScript_t loaded = script;
    EXPECT_FALSE(CameraScript_WillGolferBeOccludedInThisView(0, &link, &s)) << "under the roof, the view is clear";
    EXPECT_EQ(std::memcmp(&before, &s, sizeof s), 0);
    EXPECT_EQ(std::memcmp(&loaded, &script, sizeof script), 0);
    EXPECT_EQ(flagByte, gg.cameraFlagByte);
    // From height 30 the line to the golfer's feet comes down to the roof's height of 6 at x = 8 -
    // 13 * 6 / 30 = 5.4, inside the roofed cell. The changed height is in the working copy alone,
    // so this also shows which script is read.
    CamScript_Script(&s, &link)->m_Position[1] = 30.0f;  // high above: the roof hides the golfer
    EXPECT_TRUE(CameraScript_WillGolferBeOccludedInThisView(0, &link, &s));
}

TEST_F(PlacementTest, DefaultSwingCameraStandsBehindTheGolfer) {
    Shot()->secondPosition[2] = 100.0f;  // aiming along +z from the origin
    const float off = 20.0f * 3.14159265f / 180.0f;
    // Shot states 3 and 32 qualify and 4 does not, all from the same spot straight behind the
    // golfer. The last row keeps state 3 and the distance of 10 but stands 20 degrees to the side,
    // at about (3.4, -9.4), which is already too far round.
    struct Case {
        uint8_t state;
        float x, z;
        bool want;
    } cases[] = {{3, 0.0f, -10.0f, true},
                 {32, 0.0f, -10.0f, true},
                 {4, 0.0f, -10.0f, false},
                 {3, 10.0f * std::sin(off), -10.0f * std::cos(off), false}};
    for (const Case& c : cases) {
        link.m_ShotState = c.state;
        float pos[4] = {c.x, 2.0f, c.z, 1.0f};
        EXPECT_EQ(CameraScript_IsDefaultSwingCam(&link, 0, pos), c.want) << int(c.state) << " " << c.x;
    }
    // A missing link answers false before the position is needed, so that may be null too.
    EXPECT_FALSE(CameraScript_IsDefaultSwingCam(nullptr, 0, nullptr));
}

TEST_F(PlacementTest, KeepPointInViewTurnsJustEnough) {
    float cam[4] = {0, 0, 0, 1};
    s.m_LookAngle = 0.5f;
    // Gives a point 20 yards from the camera, with the angle counted from +z towards +x. That
    // matches atan2(x, z) in the check below.
    auto pointAt = [](float angle, float* out) {
        out[0] = 20.0f * std::sin(angle);
        out[1] = 0.0f;
        out[2] = 20.0f * std::cos(angle);
        out[3] = 1.0f;
    };
    float look[4] = {0, 0, 10, 1}, point[4];
    // The point is 0.3 off the line of sight and the allowed angle is 0.5, so the look-at point
    // stays where it is and the allowed angle narrows to 0.3.
    pointAt(0.3f, point);
    CameraScript_KeepPointInView(0, cam, look, point, &s, 0.1f);
    EXPECT_FLOAT_EQ(look[0], 0.0f);
    EXPECT_FLOAT_EQ(s.m_LookAngle, 0.3f) << "the allowed angle shrinks to the point";
    // This relies on the angle left by the first call: 0.6 - 0.3 = 0.3 is the turn needed to bring
    // the point to the edge. With the original 0.5 it would have been 0.1. The distance to the
    // look-at point stays 10.
    pointAt(0.6f, point);
    CameraScript_KeepPointInView(0, cam, look, point, &s, 0.1f);
    EXPECT_NEAR(std::atan2(look[0], look[2]), 0.3f, 1e-5f) << "the point sits on the edge";
    EXPECT_NEAR(std::hypot(look[0], look[2]), 10.0f, 1e-4f);
}

TEST_F(PlacementTest, LookBackCamerasAreSkippedByTheShotsRules) {
    Course course;
    CoreShotInfo_t* shot = Shot();
    // Kinds 0 and 8 are never skipped here, whatever the shot; the other rows use kind 3 and
    // change the shot. An active moment turns the skip off at 45 yards from the cup, yet it stays
    // on at 30 yards or after a bounce, so those two rules take precedence over the moment.
    struct Case {
        const char* what;
        uint8_t kind;
        void (*set)(CoreShotInfo_t*);
        bool skip;
    } cases[] = {
        {"a ball kind never looks back", 0, [](CoreShotInfo_t*) {}, false},
        {"kind 8 never looks back", 8, [](CoreShotInfo_t*) {}, false},
        {"a plain fairway shot may look back", 3, [](CoreShotInfo_t*) {}, true},
        {"putting", 3, [](CoreShotInfo_t* p) { p->club = 25; }, false},
        {"a computer player", 3, [](CoreShotInfo_t* p) { p->controller = kCtrlComputer; }, true},
        {"aimed into the cup", 3, [](CoreShotInfo_t* p) { p->targetMaterial = 16; }, false},
        {"a torrex moment", 3, [](CoreShotInfo_t*) { gGameEffectSettings.momentActive = 1; }, false},
        {"near the cup, even in a torrex moment", 3,
         [](CoreShotInfo_t* p) {
             gGameEffectSettings.momentActive = 1;
             p->ball.position[2] = -30.0f;
         },
         true},
        {"the ball has touched the ground", 3,
         [](CoreShotInfo_t* p) {
             gGameEffectSettings.momentActive = 1;
             p->ball.groundBounceCount = 1;
         },
         true},
    };
    for (const Case& c : cases) {
        // A full shot with an iron from the fairway, the ball 45 yards from the cup, high and climbing.
        shot->club = 12;
        shot->controller = PlayerCtrl_t(0);
        shot->shotType = 1;
        shot->ball = PhysicsBall_t{};
        shot->ball.lie = 1;
        shot->ball.position[2] = -45.0f;
        shot->targetMaterial = 14;
        // A moment of the in-flight kind when switched on by a case.
        gGameEffectSettings = GameEffectSettings_t{};
        gGameEffectSettings.momentKind = kTorrexPredicted;
        c.set(shot);
        // Make the rule under test decide: a look-back script meets a ball-watching current camera.
        script.m_LookTracking = 15;
        CameraScript_t candidate = {};
        candidate.m_LookTracking = c.kind;
        s = CameraScriptSettings_t{};
        s.m_pCurLink = &link;
        EXPECT_EQ(CamScript_SkipLookBackCam(&s, &candidate, 0), c.skip) << c.what;
    }
}

// The animation manager's flag of the golfer's skeleton kind skips every look-back camera, a putt's too;
// another kind's flag, or no golfer, leaves the shot's rules to decide.
TEST_F(PlacementTest, TheAnimationManagersFlagOfTheGolfersKindSkipsLookBackCameras) {
    Course course;
    CoreShotInfo_t* shot = Shot();
    // A putt is chosen because by itself it answers false, as the first row confirms. A true
    // answer can then only come from the animation manager's flag.
    shot->club = 25;
    shot->controller = PlayerCtrl_t(0);
    shot->ball = PhysicsBall_t{};
    gGameEffectSettings = GameEffectSettings_t{};
    CameraScript_t candidate = {};
    candidate.m_LookTracking = 3;
    s = CameraScriptSettings_t{};
    std::unique_ptr<SKALibAnimationManager> own;
    // The manager is a singleton, so one is made only where none exists, and own destroys it when
    // the test ends.
    if (!SKALibAnimationManager::GetSingletonPtr()) own = std::make_unique<SKALibAnimationManager>();
    SKALibAnimationManager& anims = *SKALibAnimationManager::GetSingletonPtr();
    // The flags are copied by value, because the manager may be shared with other tests and the
    // loop below overwrites the three entries.
    const auto saved = std::to_array(anims.genderOverride);
    TCharacter golfer{};
    // The golfer's gender is the index into genderOverride, so flag 1 is the one that concerns him
    // and flag 0 is not.
    golfer.gender = 1;
    TCharacter* const savedCharacter = GetGamePlayer(0)->character;
    // The player now points at a local golfer. The saved pointer has to go back before the test
    // returns, or it would be left on a destroyed object.
    GetGamePlayer(0)->character = &golfer;
    struct Case {
        const char* what;
        int flagged;  // the kind whose flag is set, -1 none
        bool withGolfer;
        bool skip;
    } cases[] = {
        {"no flag: a putt keeps its look-back camera", -1, true, false},
        {"the golfer's kind flagged", 1, true, true},
        {"another kind flagged", 0, true, false},
        {"flagged, but no golfer", 1, false, false},
    };
    for (const Case& c : cases) {
        // The three entries are written in each pass, so a flag set by one case is gone in the
        // next, and -1 matches no entry and clears them.
        for (int k = 0; k < 3; ++k) anims.genderOverride[k] = k == c.flagged ? 1 : 0;
        // Without a golfer there is no kind to look up, so flag 1 has no effect and the putt rule
        // decides again.
        GetGamePlayer(0)->character = c.withGolfer ? &golfer : nullptr;
        EXPECT_EQ(CamScript_SkipLookBackCam(&s, &candidate, 0), c.skip) << c.what;
    }
    for (int k = 0; k < 3; ++k) anims.genderOverride[k] = saved[k];
    GetGamePlayer(0)->character = savedCharacter;
}

}  // namespace
