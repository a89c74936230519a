// The cameras of one shot: the special-swing choice and its replay cameras, the swing camera and its
// alternatives, the replay-swing clock, the ball-flight camera's choices and the post-shot camera, on
// small hand-made camera tables and writer-made ground.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "ai/Expert.h"
#include "anim/SKA.h"
#include "camera/CameraWorld.h"
#include "camera/CamPlacement.h"
#include "camera/CameraScript.h"
#include "camera/CameraTuning.h"
#include "camera/StaticCam.h"
#include "core/Misc.h"
#include "course/TerrainGameData.h"
#include "course/TerrainRenderer.h"
#include "game/GameFlowNeighbours.h"
#include "shot/MaterialTypes.h"
#include "shot/Physics.h"
#include "shot/SwingData.h"
#include "shot/SwingModel.h"
#include "tests/camera/CameraFixture.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/TerrainFixture.h"
#include "tools/writers/TerrainWriter.h"
#include "tests/support/BallUpdates.h"

namespace {

// Flat fairway at height 0 over 500 x 500 yards around the origin.
struct FlatCourse {
    // Heights are sampled at cell corners, so a 10 x 10 grid of 50-yard cells needs 11 x 11 = 121
    // of them and 100 cell materials. Starting at -250, it reaches +250 on both axes. The cells
    // hold material index 0, the single fairway entry set just before.
    FlatCourse() {
        terrain_fixture::SetMaterials(materials, {{kMatClassFairway, 1, 0.5f}});
        Ter_gTerrainGameDataMgr.spTerrain = nullptr;
        tgd = terrain_fixture::Install(writers::WriteTgd(writers::MakeTgdGrid(
            10, 10, -250.0f, -250.0f, 50.0f, std::vector<float>(121, 0.0f), std::vector<uint8_t>(100, 0))));
        SetCup(0.0f, 0.0f, 0.0f);
    }
    // A course declared inside a test body is destroyed when that body ends, so the terrain and
    // the materials are gone before the fixture's TearDown runs.
    ~FlatCourse() {
        terrain_fixture::Release();
        terrain_fixture::ClearMaterials();
    }
    // Every cup entry gets the same point, so a test need not know which cup the code under test
    // looks up. The fourth component is 1 because this is a point, not a direction.
    void SetCup(float x, float y, float z) {
        for (auto& cup : tgd->Cups) {
            cup[0] = x;
            cup[1] = y;
            cup[2] = z;
            cup[3] = 1.0f;
        }
    }
    std::vector<TGD_MaterialInfo> materials;
    // Points at the terrain that Install returned and that the destructor releases, so SetCup may
    // be called only while the course object lives.
    TGD_TerrainInfo* tgd = nullptr;
};

// Base of these tests: it owns a small camera table, points the global camera manager at it and
// puts player 0's shot into a known state. Tests build cameras with Chain, join them to events
// with Trigger, and then call the camera functions on cc, or on view where the player's own view
// is needed.
class ShotCamTest : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        SetBallUpdatesThisFrame(true);
        // Chain hands out pointers into these vectors, and the links point into scripts. The
        // reserve keeps the elements from moving, so one test may create at most 64 cameras; a
        // 65th would reallocate and leave every earlier pointer dangling.
        links.reserve(64);
        scripts.reserve(64);
        data = DynamicCamManager_t{};
        // Lookups by shot state go through this global, so from here on they see the links that
        // Chain adds to data and no others.
        gDynamicCamManager = &data;
        CoreShotInfo_t* shot = Shot();
        shot->ball = PhysicsBall_t{};
        shot->ball.currentMaterial = -1;
        shot->controller = 0;
        shot->shotType = 1;
        shot->mishitType = 0;
        // Clears four floats, 16 bytes, in each position. With the start at the origin, the tests
        // can read the rise and the length of a shot straight from secondPosition.
        for (float* p : {shot->startPosition, shot->secondPosition}) std::memset(p, 0, 16);
        shot->secondPosition[2] = 100.0f;  // aiming down +z
        GetGamePlayer(0)->swing = SW_sSwingData{};
        // The same argument for every test makes the random draws repeatable, so a test that
        // depends on a draw gives the same result on each run.
        Misc_InitModule(1234);
        // The player's view is view 0; its controller is the one under test.
        gViewControllers[0].eActivePlayer = 0;
        view = &gViewControllers[0].sCameraController;
        // No applause is under way at the start. The post-shot camera can pick a fly-by route
        // during applause, and these values keep the ordinary post-shot tests off that route.
        Ter_gTerrainRendererMgr.fApplauseStopTimer = -1.0f;
        Ter_gTerrainRendererMgr.fApplauseIntensity = 0.0f;
    }
    void TearDown() override {
        // gViewControllers is global and outlives the fixture, so the view gives up its player
        // before the base class takes the rest down.
        gViewControllers[0].eActivePlayer = VC_NO_PLAYER;
        CameraTest::TearDown();
    }
    CoreShotInfo_t* Shot() { return GetGamePlayerCoreShotInfo(0); }
    TCharacter& Golfer() { return GiveGolfer(); }

    // A chain head of a shot state: a still camera at (x, y, z) looking at the origin.
    CameraChainLink* Chain(CameraShotState_e state, float y = 5.0f, float z = -10.0f, float x = 0.0f) {
        // The script must be stored before the link, because the link keeps its address.
        scripts.push_back(CameraScript_t{});
        CameraScript_t& sc = scripts.back();
        // Note the argument order of Chain: height first, then z, then x. Chain(3, 2.0f, -5.0f) is
        // a camera 2 yards up and 5 behind the origin, on the aiming line.
        sc.m_Position[0] = x;
        sc.m_Position[1] = y;
        sc.m_Position[2] = z;
        sc.m_LookTracking = 24;
        sc.m_MaxHeight = 1000.0f;
        sc.m_FovStart = sc.m_FovEnd = 1.0f;
        // With this field at 0 a camera counts as one that does not show the golfer, and the
        // post-shot camera then makes no final cut away from it. The tests start with cameras that
        // do show him.
        sc.m_Flags61 = 1;
        links.push_back(CameraChainLink{});
        CameraChainLink& l = links.back();
        l.m_pScript = &sc;
        l.m_ShotState = state;
        l.m_Duration = 1.0f;
        // The table address and the count are refreshed on each call, so a new camera can be found
        // by its state at once. Links stand in the table in the order the test made them.
        data.m_pLinks = links.data();
        data.m_NumLinks = static_cast<int32_t>(links.size());
        return &l;
    }
    // Builds a sequence trigger that leads to a link when its event comes. By default it is a cut
    // with no blend time and no follow-up event; a test changes only the fields it is about.
    CameraEventTrigger_t Trigger(CameraEvent_e event, CameraChainLink* link, float value = 0.0f,
                                 CameraInterpType_e type = CAMINTERP_CUT, float time = 0.0f) {
        CameraEventTrigger_t t = {};
        t.m_Event = static_cast<uint8_t>(event);
        t.m_pLink = link;
        t.m_EventValue = value;
        t.m_InterpType = static_cast<uint8_t>(type);
        t.m_InterpTime = time;
        t.m_MaxInterpSpeed = 100.0f;
        t.m_NextEvent = CAMEVENT_NONE;
        return t;
    }

    // The storage behind every pointer that Chain returns. A link's index equals its script's
    // index, so scripts[0] belongs to the first camera a test makes.
    std::vector<CameraChainLink> links;
    std::vector<CameraScript_t> scripts;
    DynamicCamManager_t data;
    // Player 0's controller in the global view table, set in SetUp. Most tests use the separate
    // controller cc instead.
    CameraController_t* view = nullptr;
};

// ---- the special-swing choice -----------------------------------------------------------------------

TEST_F(ShotCamTest, SpecialSwingOnlyForStrongCleanFullShots) {
    // Each row starts from the same qualifying drive and changes as little as it can, so a refusal
    // can be put down to that change. The lambdas capture nothing, which lets them be stored as
    // plain function pointers.
    struct Case {
        const char* what;
        void (*change)(CoreShotInfo_t*);
        bool chosen;
    } cases[] = {
        {"a strong full drive", [](CoreShotInfo_t*) {}, true},
        {"big-hit cameras off", [](CoreShotInfo_t*) { GLOBALS_SetOptionFlag(OPTION_BIG_HIT_CAMERAS, 0); },
         false},
        {"demo", [](CoreShotInfo_t*) { gg.demo = 1; }, false},
        {"a replay plays", [](CoreShotInfo_t*) { gg.replaying = 1; }, false},
        {"an iron from the rough",
         [](CoreShotInfo_t* s) {
             // Club 12 is accepted from lie 0 in the next row, so it is the pair of iron and rough
             // that is refused here, not the iron alone.
             s->club = 12;
             s->ball.lie = 2;
         },
         false},
        {"an iron from the tee", [](CoreShotInfo_t* s) { s->club = 12; }, true},
        {"a wood from a bunker", [](CoreShotInfo_t* s) { s->ball.lie = 7; }, false},
        {"a chip", [](CoreShotInfo_t* s) { s->shotType = 2; }, false},
        {"a putt", [](CoreShotInfo_t* s) { s->shotType = 0; }, false},
        {"a mishit", [](CoreShotInfo_t* s) { s->mishitType = 1; }, false},
        {"power under 1.0", [](CoreShotInfo_t*) { GetGamePlayer(0)->swing.strengthBeforeAttributes = 0.99f; },
         false},
    };
    for (const Case& c : cases) {
        // The rows change global flags and options as well as the shot, so the whole baseline is
        // set again before each one. Without this the demo or replay row would make the rows after
        // it fail too.
        ClearRoundFlags();
        gg.demo = 0;
        GLOBALS_SetOptionFlag(OPTION_BIG_HIT_CAMERAS, 1);
        Shot()->club = 1;
        Shot()->ball.lie = 0;
        Shot()->shotType = 1;
        Shot()->mishitType = 0;
        GetGamePlayer(0)->swing.strengthBeforeAttributes = 1.2f;  // above 1.09: always drawn
        c.change(Shot());
        // Starts from a kind that is neither 0 nor 1, so a refused shot passes only if the
        // function really writes 0 over it.
        cc.m_SpecialSwing = static_cast<CameraSpecialSwings_t>(5);
        gSpecialShot = 0;
        GolfCamera_ChooseSpecialSwing(&cc, 0);
        if (c.chosen) {
            EXPECT_GE(cc.m_SpecialSwing, 1) << c.what;
            EXPECT_LE(cc.m_SpecialSwing, 20) << c.what;
            EXPECT_NE(cc.m_SpecialSwing, 1) << c.what << ": never the player's last kind";
            // 0x10 is 1 << 4, the mask bit of kind 4. A qualifying shot sets it whichever kind it
            // draws.
            EXPECT_NE(gg.options.specialCameraMask & 0x10u, 0u) << c.what;
            EXPECT_EQ(gSpecialShot, 1) << c.what << ": the special swing's sounds started";
        } else {
            EXPECT_EQ(cc.m_SpecialSwing, 0) << c.what;
            EXPECT_EQ(gSpecialShot, 0) << c.what;
        }
    }
    gg.demo = 0;
    // Power exactly 1.0 qualifies but falls in no band: the kind stays as it was.
    GLOBALS_SetOptionFlag(OPTION_BIG_HIT_CAMERAS, 1);
    // Only the club and the strength need setting again: the last row changed the strength alone,
    // so lie, shot type and mishit still hold their qualifying values.
    Shot()->club = 1;
    GetGamePlayer(0)->swing.strengthBeforeAttributes = 1.0f;
    cc.m_SpecialSwing = static_cast<CameraSpecialSwings_t>(5);
    GolfCamera_ChooseSpecialSwing(&cc, 0);
    // The old value 5 survives, while the mask bit is set all the same. Passing the qualifying
    // test and receiving a kind are two separate steps.
    EXPECT_EQ(cc.m_SpecialSwing, 5);
    EXPECT_NE(gg.options.specialCameraMask & 0x10u, 0u);
    // The mask is the saved options' word at 0x8c: bit 4 goes to the settings file with the other bits and
    // comes back with them, so it outlasts the round.
    gg.options.specialCameraMask |= 1u << 21;
    // The word is stored with its highest byte first. Byte 0x8c holds bits 31 to 24 and the next
    // one bits 23 to 16, so bit 21 appears there as 1 << 5 = 0x20; bits 7 to 0 are in the fourth
    // byte, where bit 4 is 0x10.
    uint8_t image[kGameOptionsSize] = {};
    GAME_OPTIONS_Serialise(gg.options, image);
    EXPECT_EQ(image[0x8c + 1], 0x20) << "bit 21, big-endian";
    EXPECT_EQ(image[0x8c + 3], 0x10) << "bit 4";
    // Loading into a fresh structure shows that the value comes from the image and not from
    // options already in memory.
    GAME_OPTIONS_t loaded{};
    GAME_OPTIONS_Deserialise(&loaded, image);
    EXPECT_EQ(loaded.specialCameraMask, gg.options.specialCameraMask);
    // Only the default options (a start with no settings file) clear it, bit 4 with the rest.
    GLOBALS_SetDefaultOptions(&loaded);
    EXPECT_EQ(loaded.specialCameraMask, 0u);
}

TEST_F(ShotCamTest, NextSpecialSwingNeverRepeatsWhileAnotherIsAllowed) {
    gGolfCamManager->m_LastSpecialSwing[0] = 3;
    // Every kind masked but the last one: the last one again.
    gg.options.specialCameraMask = 0x1FFFFEu & ~(1u << 3);
    EXPECT_EQ(GolfCamera_GetNextSpecialSwing(0, 100.0f), 3);
    // That one masked too: none, and none is remembered.
    gg.options.specialCameraMask = 0x1FFFFEu;
    // The same last kind was allowed a moment ago. Now that nothing is left to draw, the result is
    // 0 and the remembered kind is cleared with it.
    EXPECT_EQ(GolfCamera_GetNextSpecialSwing(0, 100.0f), 0);
    EXPECT_EQ(gGolfCamManager->m_LastSpecialSwing[0], 0);
    // A draw at or above the chance gives none and forgets nothing.
    gg.options.specialCameraMask = 0;
    gGolfCamManager->m_LastSpecialSwing[0] = 7;
    // No draw can be below a chance of 0, so this call always ends without a kind. Unlike the case
    // of a full mask, it leaves the remembered 7 alone.
    EXPECT_EQ(GolfCamera_GetNextSpecialSwing(0, 0.0f), 0);
    EXPECT_EQ(gGolfCamManager->m_LastSpecialSwing[0], 7);
    // With bit 4 set (as every qualifying shot leaves it) the heartbeat kind is never drawn.
    gg.options.specialCameraMask = 1u << 4;
    // Each draw becomes the last kind for the next one, so the loop moves through many starting
    // points. The ASSERT stops at the first wrong kind instead of reporting up to 200 failures.
    for (int i = 0; i < 200; ++i) {
        const int32_t kind = GolfCamera_GetNextSpecialSwing(0, 100.0f);
        ASSERT_NE(kind, 4);
        ASSERT_NE(kind, 0);
    }
    // Kind 0 is allowed only with the whole mask clear; special cameras off allow nothing.
    EXPECT_FALSE(GolfCamera_AllowSpecialCameraType(0));
    gg.options.specialCameraMask = 0;
    EXPECT_TRUE(GolfCamera_AllowSpecialCameraType(0));
    // Kind 21 lies above the 1 to 20 range that is drawn, yet the permission test accepts it while
    // its bit is clear. The range is kept by the draw, not by this function.
    EXPECT_TRUE(GolfCamera_AllowSpecialCameraType(21));
}

TEST_F(ShotCamTest, ReplayAnswersByKind) {
    // One row per special-swing kind with the answers of the replay functions. For kinds 3, 5 and
    // 6 the later camera number equals the replay count, and the speed falls from 0.5 to 0.2
    // there: kind 5 has two replays, and its camera 2 runs at 0.2.
    struct Row {
        int32_t kind, count;
        float speed;       // first replay camera, tag 1 not due
        int32_t laterCam;  // a later replay camera number
        float laterSpeed;  // its speed
        int32_t state;
        bool single, impactCut, threeShot, atStart;
    } rows[] = {
        {0, 0, 1.0f, 3, 1.0f, 87, false, false, false, false},
        {1, 2, 0.5f, 3, 0.5f, 87, false, false, true, false},
        {2, 0, 1.0f, 3, 1.0f, 87, false, false, false, true},
        {3, 1, 0.5f, 1, 0.2f, 87, false, false, true, false},
        {4, 0, 1.0f, 3, 1.0f, 87, false, false, false, true},
        {5, 2, 0.5f, 2, 0.2f, 87, false, false, true, false},
        {6, 4, 0.5f, 4, 0.2f, 66, false, false, true, false},
        {7, 0, 1.0f, 0, 1.0f, 87, true, false, true, true},
        {8, 0, 0.45f, 1, 0.45f, 108, false, false, true, true},
        {9, 0, 0.45f, 1, 0.45f, 111, false, true, true, true},
        {10, 1, 0.25f, 3, 0.25f, 114, false, false, true, false},
        {11, 0, 0.35f, 1, 0.35f, 118, false, true, true, true},
        {12, 0, 0.4f, 0, 0.4f, 127, true, false, true, true},
        {13, 0, 1.0f, 0, 1.0f, 128, true, false, true, true},
        {15, 0, 0.4f, 0, 0.4f, 169, true, false, true, true},
        {20, 0, 0.4f, 0, 0.4f, 174, true, false, true, true},
    };
    for (const Row& r : rows) {
        cc.m_SpecialSwing = static_cast<CameraSpecialSwings_t>(r.kind);
        // m_ModeCount1 is the number of the replay camera now running, counted from 0. The speed
        // depends on it, so it is set before each of the two speed checks.
        cc.m_Settings.m_ModeCount1 = 0;
        EXPECT_EQ(GolfCamera_HowManyReplaySwings(&cc), r.count) << r.kind;
        EXPECT_FLOAT_EQ(GolfCamera_ReplaySwingSpeed(&cc, 0), r.speed) << r.kind;
        cc.m_Settings.m_ModeCount1 = r.laterCam;
        EXPECT_FLOAT_EQ(GolfCamera_ReplaySwingSpeed(&cc, 0), r.laterSpeed) << r.kind;
        EXPECT_EQ(GolfCamera_GetBaseReplayCameraState(cc.m_SpecialSwing), r.state) << r.kind;
        EXPECT_EQ(GolfCamera_ChooseSingleReplay(&cc), r.single) << r.kind;
        EXPECT_EQ(GolfCamera_ChooseSwitchOnImpactReplayCam(&cc), r.impactCut) << r.kind;
        EXPECT_EQ(GolfCamera_Choose3ShotCam(&cc, 0), r.threeShot) << r.kind;
        EXPECT_EQ(GolfCamera_StartReplayAnimAtStart(&cc, 0), r.atStart) << r.kind;
        // Only kind 2 gives the shutter camera and only kind 4 the heartbeat camera, so the row's
        // kind itself serves as the expected answer.
        EXPECT_EQ(GolfCamera_ChooseShutterCam(&cc, 0), r.kind == 2) << r.kind;
        EXPECT_EQ(GolfCamera_ChooseHeartBeatCam(&cc, 0), r.kind == 4) << r.kind;
    }
    // Speeds that change once the top of the swing (tag 1) is due.
    TCharacter& g = Golfer();
    g.tags[1].active = 1;
    g.tags[1].time = 0.8f;
    // The current time is exactly the tag's time, which checks that the tag counts as due from
    // that moment and not just after it.
    g.bodyTime.current = 0.8f;
    // The last table row left the camera number at 0, so these are first-camera speeds. Compared
    // with the table, kind 7 drops from 1.0 to 0.1, kind 12 from 0.4 to 0.2 and kind 13 from 1.0
    // to 0.2.
    for (auto [kind, speed] : {std::pair{7, 0.1f}, {12, 0.2f}, {13, 0.2f}, {14, 0.2f}}) {
        cc.m_SpecialSwing = static_cast<CameraSpecialSwings_t>(kind);
        EXPECT_FLOAT_EQ(GolfCamera_ReplaySwingSpeed(&cc, 0), speed) << kind;
    }
    // The heartbeat speed while the heartbeat camera runs; the slow-motion swing camera restarts at the
    // start.
    cc.m_SpecialSwing = static_cast<CameraSpecialSwings_t>(4);
    // In the table, with no heartbeat camera running, kind 4 gave 1.0. Once the flag is set, the
    // manager's own speed is returned unchanged.
    gGolfCamManager->m_bHeartBeatCam = 1;
    gGolfCamManager->m_HeartBeatSpeed = 0.3f;
    EXPECT_FLOAT_EQ(GolfCamera_ReplaySwingSpeed(&cc, 0), 0.3f);
    cc.m_SpecialSwing = static_cast<CameraSpecialSwings_t>(1);
    // Kind 1 does not restart at the start in the table above. The flag alone changes the answer,
    // so the kind is not the only input.
    gGolfCamManager->m_bSlowMoSwingCam = 1;
    EXPECT_TRUE(GolfCamera_StartReplayAnimAtStart(&cc, 0));
    EXPECT_FALSE(GolfCamera_ChooseSuperSwing(&cc, 0));
    EXPECT_FALSE(GolfCamera_Choose3ScreenCam(&cc, 0));
}

TEST_F(ShotCamTest, AnimationTimeScaleOfTheReplay) {
    TCharacter& g = Golfer();
    // This is the golfer's own impact tag, set apart from the impact tag inside the clip below.
    // The two times differ, so a mix-up of the two sources would show in the speed.
    g.tags[2].time = 2.0986600f;
    // The golfer's newest body clip: its impact tag at 2.23966 s and its swing profile starting at
    // 1.71566 s put the replay's start half-way between, at 1.97766 s.
    struct ClipBlock {
        TSkeletonAnimation clip;
        SKATag impact;
        float profile[3];
    };
    // The clip, its one tag and its profile share a single block. The clip's pointers lead into
    // that same block, so one Anim_Free at the end releases everything.
    auto* block = static_cast<ClipBlock*>(Anim_Alloc(sizeof(ClipBlock)));
    ASSERT_NE(block, nullptr);
    std::memset(static_cast<void*>(block), 0, sizeof *block);
    block->impact.type = 2;
    block->impact.time = 2.2396600f;
    // The third profile value is the swing's start time. With the clip's impact tag it gives
    // (2.23966 + 1.71566) / 2 = 1.97766 s.
    block->profile[2] = 1.7156600f;
    block->clip.flags = kSKAFlagSwingProfile;
    block->clip.numTags = 1;
    block->clip.tags = &block->impact;
    block->clip.profile = reinterpret_cast<char*>(block->profile);
    g.newestBodyClip = &block->clip;
    cc.m_SpecialSwing = static_cast<CameraSpecialSwings_t>(7);  // restarts from the start
    GolfCamera_SetSpecialSwingAnimTimeScale(&cc, 0);
    // Restarting from the beginning leaves more of the swing to play before impact than restarting
    // at 1.97766 s, and the scale comes out at 2 instead of about 1.
    EXPECT_FLOAT_EQ(g.bodyTime.speed, 2.0f);
    cc.m_SpecialSwing = static_cast<CameraSpecialSwings_t>(1);  // restarts from the custom swing's start
    GolfCamera_SetSpecialSwingAnimTimeScale(&cc, 0);
    EXPECT_NEAR(g.bodyTime.speed, 1.0f, 1e-4f);
    // The pointer is cleared before the block is freed, because the golfer outlives this test body
    // and would otherwise still point at released memory.
    g.newestBodyClip = nullptr;
    Anim_Free(block);
}

// ---- replay cameras -------------------------------------------------------------------------------------

TEST_F(ShotCamTest, ReplayKindsHandOverToTheFlightCamera) {
    // State 108 is the base replay state of kind 8. It is in the table so that a wrong request for
    // the first camera would find a link and be told apart from the second.
    Chain(108);
    CameraChainLink* second = Chain(130);
    for (int32_t kind : {8, 9, 11}) {
        // The hand-over changes the mode and clears the kind, so each round needs a fresh
        // controller before its own kind is set.
        CameraController_InitOneCamera(view);
        view->m_Mode = CAMMODE_REPLAYSWING;
        view->m_SpecialSwing = static_cast<CameraSpecialSwings_t>(kind);
        // Camera 1 is the second one. Creating it must lead to the same link for kinds 8, 9 and
        // 11, although their base states are 108, 111 and 118.
        view->m_Settings.m_ModeCount1 = 1;
        GolfCamera_CreateReplayCamera(view, view->m_Pos, view->m_LookAt, 0);
        EXPECT_EQ(view->m_Settings.m_pCurLink, second) << kind << ": the second camera asks for state 130";
        // Moves the count from 1 to 2. For these kinds number 2 is no swing camera any more, so
        // the controller changes to ball flight and the special swing is over.
        GolfCamera_PickNextSwingReplayCam(view, 0);
        EXPECT_EQ(view->m_Mode, CAMMODE_BALLFLIGHT) << kind << ": the third camera is the flight";
        EXPECT_EQ(view->m_SpecialSwing, 0) << kind;
        EXPECT_EQ(GolfCamera_NumCompletedReplayCams(view), 2) << kind;
    }
    CameraController_InitOneCamera(view);
    view->m_Mode = CAMMODE_REPLAYSWING;
    view->m_SpecialSwing = static_cast<CameraSpecialSwings_t>(10);
    // Kind 10 runs longer than the others: cameras 0 to 3 belong to the swing, and the step from 3
    // to 4 is the one that hands over.
    view->m_Settings.m_ModeCount1 = 3;
    GolfCamera_PickNextSwingReplayCam(view, 0);
    EXPECT_EQ(view->m_Mode, CAMMODE_BALLFLIGHT) << "kind 10 hands over at camera 4";
    EXPECT_EQ(view->m_SpecialSwing, 0);
}

TEST_F(ShotCamTest, TimeSlicedReplayTimesItsCamerasByTheSwing) {
    CameraChainLink* first = Chain(114);
    CameraChainLink* second = Chain(115);
    TCharacter& g = Golfer();
    // The top of the swing is at 0.8 s and impact at 1.0 s, so the down swing takes 0.2 s. At half
    // speed each stretch of animation lasts twice as long on screen.
    g.tags[0].time = 0.0f;
    g.tags[1].time = 0.8f;
    g.tags[2].time = 1.0f;
    g.bodyTime.speed = 0.5f;
    cc.m_SpecialSwing = static_cast<CameraSpecialSwings_t>(10);
    GolfCamera_CreateReplayCamera(&cc, cc.m_Pos, cc.m_LookAt, 0);
    EXPECT_EQ(cc.m_Settings.m_pCurLink, first);
    // Three quarters of the way to the top is 0.6 s of animation, and at speed 0.5 that makes 1.2
    // s. The duration is written into the table's own link, which is why the test can read it
    // through first.
    EXPECT_FLOAT_EQ(first->m_Duration, 0.75f * 0.8f / 0.5f);
    // Camera 1: a quarter of the top plus a quarter of the down swing's share, over the time scale.
    GolfCamera_PickNextSwingReplayCam(&cc, 0);
    EXPECT_EQ(cc.m_Settings.m_pCurLink, second);
    // 0.25 * 0.8 = 0.2 and 0.25 * 0.2 = 0.05, together 0.25 s of animation and 0.5 s on screen.
    // The product with 0.0 adds nothing here.
    EXPECT_FLOAT_EQ(second->m_Duration, (0.25f * 0.8f + 0.25f * (0.2f - 2.0f * 0.0f)) / 0.5f);
}

TEST_F(ShotCamTest, MultiReplayKindsReturnToTheLiveSwingCamera) {
    CameraChainLink* live = Chain(3);
    CameraChainLink* replay = Chain(14);
    cc.m_Settings.m_pCurLink = live;
    cc.m_SpecialSwing = static_cast<CameraSpecialSwings_t>(1);  // two replays
    GolfCamera_CreateReplayCamera(&cc, cc.m_Pos, cc.m_LookAt, 0);
    EXPECT_EQ(cc.m_Settings.m_pCurLink, replay);
    // Number 2 means that both replays have been shown. The live link must be found again although
    // m_pCurLink now points at the replay link, since the first call overwrote it.
    cc.m_Settings.m_ModeCount1 = 2;
    cc.m_Settings.m_Time = 0.7f;
    GolfCamera_CreateReplayCamera(&cc, cc.m_Pos, cc.m_LookAt, 0);
    EXPECT_EQ(cc.m_Settings.m_pCurLink, live);
    EXPECT_EQ(cc.m_Settings.m_pNextLink, nullptr);
    // The time was set to 0.7 beforehand, so this proves that the live camera starts afresh and
    // does not go on from the replay's clock.
    EXPECT_EQ(cc.m_Settings.m_Time, 0.0f);
}

// ---- the swing camera and its alternatives --------------------------------------------------------------

TEST_F(ShotCamTest, AlternativeSwingCamerasSkipHiddenGolfersAndStopAfterOneTurn) {
    // Whether the golfer is hidden is decided against the ground, so this test needs a course
    // although no ball is hit.
    FlatCourse course;
    CameraChainLink* c1 = Chain(30);
    CameraChainLink* c2 = Chain(31, -5.0f);  // under the ground: the golfer is hidden
    CameraChainLink* c3 = Chain(32);
    // The default swing camera takes part in the cycle as number 4, after the alternatives in
    // states 30, 31 and 32.
    cc.m_pSwingLink = Chain(3);
    // Cuts of no duration make each switch complete within the call, so m_pCurLink can be checked
    // at once with no frames run in between.
    for (CameraChainLink& l : links) {  // each camera is cut to
        l.m_InterpType = CAMINTERP_CUT;
        l.m_Duration = 0.0f;
    }
    cc.m_Settings.m_pCurLink = c1;
    cc.m_AltSwingCam = 1;
    GolfCamera_vSwitchToNextAlternateSwingCamera(&cc, 0);
    EXPECT_EQ(cc.m_Settings.m_pCurLink, c3) << "camera 2 (state 31) hides the golfer";
    EXPECT_EQ(cc.m_AltSwingCam, 3);
    GolfCamera_vSwitchToNextAlternateSwingCamera(&cc, 0);
    EXPECT_EQ(cc.m_Settings.m_pCurLink, cc.m_pSwingLink) << "camera 4 is the default swing camera";
    // The step after number 4 goes back to number 1, which closes the cycle.
    GolfCamera_vSwitchToNextAlternateSwingCamera(&cc, 0);
    EXPECT_EQ(cc.m_Settings.m_pCurLink, c1);

    // Every camera hides the golfer: one full turn, nothing started.
    for (CameraScript_t& sc : scripts) sc.m_Position[1] = -5.0f;
    // InitOneCamera also clears the remembered swing link, so it is saved first and put back
    // afterwards.
    CameraChainLink* swing = cc.m_pSwingLink;
    CameraController_InitOneCamera(&cc);  // no working copies of the scripts as they were
    cc.m_pSwingLink = swing;
    cc.m_Settings.m_pCurLink = c2;
    cc.m_AltSwingCam = 2;
    // From number 2 the search tries 3, 4 and 1 and finds each hidden. Back at its starting point
    // it must give up, leaving both the link and the number as they were; without that stop it
    // would run for ever.
    GolfCamera_vSwitchToNextAlternateSwingCamera(&cc, 0);
    EXPECT_EQ(cc.m_Settings.m_pCurLink, c2);
    EXPECT_EQ(cc.m_AltSwingCam, 2);

    // The default camera comes back from any other.
    for (CameraScript_t& sc : scripts) sc.m_Position[1] = 5.0f;
    // This goes straight to number 4 from number 2 and does not pass through the cycle.
    GolfCamera_vSwitchToDefaultSwingCamera(&cc, 0);
    EXPECT_EQ(cc.m_Settings.m_pCurLink, cc.m_pSwingLink);
    EXPECT_EQ(cc.m_AltSwingCam, 4);
}

TEST_F(ShotCamTest, SwingCameraBlendsOnlyAfterAPlayerTypeZeroSetUpSequence) {
    CameraChainLink* swing = Chain(3);
    CameraEventTrigger_t trigger = Trigger(CAMEVENT_SWING, swing, 0.0f, CAMINTERP_SMOOTH, 1.0f);
    CameraSequence_t sequence = {};
    sequence.m_pTriggers = &trigger;
    sequence.m_NumTriggers = 1;
    // A copy of the swing sequence with its own player type. It stands in m_pSequence as the
    // sequence being left, while the camera to go to comes from m_pSwingSequence.
    CameraSequence_t setUp = sequence;
    CameraChainLink* setUpLink = Chain(1);
    struct Case {
        CameraMode_t from;
        uint8_t playerType;
        bool blends;
    } cases[] = {{CAMMODE_SHOTSETUP, 0, true}, {CAMMODE_SHOTSETUP, 1, false}, {CAMMODE_PRESHOT, 0, false}};
    // The first row meets both conditions and each later one breaks a single condition, so neither
    // the set-up mode nor player type 0 is enough for a blend by itself.
    for (const Case& c : cases) {
        CameraController_InitOneCamera(&cc);
        setUp.m_PlayerType = c.playerType;
        cc.m_pSequence = &setUp;
        cc.m_pSwingSequence = &sequence;
        cc.m_Settings.m_pCurLink = setUpLink;
        cc.m_Mode = c.from;
        GolfCamera_InitSwingCamera(&cc, 0);
        EXPECT_EQ(cc.m_pSwingLink, swing);
        // A blend shows up as m_pNextLink with the old link still current. A cut puts the new link
        // straight into m_pCurLink, which is how the two outcomes are told apart.
        if (c.blends) {
            EXPECT_EQ(cc.m_Settings.m_pNextLink, swing) << c.from;
            EXPECT_FLOAT_EQ(cc.m_Settings.m_InterpTime, 1.0f);
        } else {
            EXPECT_EQ(cc.m_Settings.m_pCurLink, swing) << c.from << "/" << int(c.playerType) << ": a cut";
        }
    }
}

TEST_F(ShotCamTest, SlopeChoiceForHumansBeyondTenYards) {
    CameraChainLink* level = Chain(3);
    CameraChainLink* uphill = Chain(30);
    CameraChainLink* downhill = Chain(32);
    CameraEventTrigger_t trigger = Trigger(CAMEVENT_SWING, level);
    CameraSequence_t sequence = {};
    sequence.m_pTriggers = &trigger;
    sequence.m_NumTriggers = 1;
    // The shot starts at height 0, so the rise is simply the height of secondPosition. Exactly 10
    // yards either way still counts as level, while 10.5 picks state 30 uphill and -10.5 state 32
    // downhill. A computer player stays level even at 20.
    struct Case {
        float rise;
        PlayerCtrl_t controller;
        CameraChainLink* expected;
        int32_t alt;
    } cases[] = {
        {10.0f, 0, level, 0},
        {10.5f, 0, uphill, 1},
        {-10.0f, 0, level, 0},
        {-10.5f, 0, downhill, 3},
        {20.0f, kCtrlComputer, level, 0},
    };
    for (const Case& c : cases) {
        CameraController_InitOneCamera(&cc);
        cc.m_pSwingSequence = &sequence;
        Shot()->controller = c.controller;
        Shot()->secondPosition[1] = c.rise;
        GolfCamera_InitSwingCamera(&cc, 0);
        EXPECT_EQ(cc.m_Settings.m_pCurLink, c.expected) << c.rise << " controller " << c.controller;
        EXPECT_EQ(cc.m_AltSwingCam, c.alt) << c.rise;
        // The slope changes the camera in use but not the remembered link, so a return to the
        // default swing camera still leads to the level one.
        EXPECT_EQ(cc.m_pSwingLink, level) << "the remembered link is the sequence's";
    }
}

TEST_F(ShotCamTest, RememberedSwingLinkWalksToItsLastHeldLinkAndStopsOnALoop) {
    // The chain runs from a through b to held. The blend into b starts by itself, but the one into
    // held waits for the down swing, so the walk may go as far as b and no further.
    CameraChainLink* a = Chain(3);
    CameraChainLink* b = Chain(33);
    CameraChainLink* held = Chain(33);
    b->m_InterpType = CAMINTERP_SMOOTH;
    held->m_InterpType = CAMINTERP_SMOOTH_ON_DOWNSWING;
    a->m_pNext = b;
    b->m_pNext = held;
    cc.m_pSwingLink = a;
    // Without a swing sequence there is no trigger to supply a link, so the function has to work
    // from the remembered one.
    cc.m_pSwingSequence = nullptr;
    GolfCamera_InitSwingCamera(&cc, 0);
    EXPECT_EQ(cc.m_pSwingLink, b) << "the last link before the held one";

    // A chain that loops ends where the count of links runs out, with a diagnostic.
    held->m_InterpType = CAMINTERP_SMOOTH;
    held->m_pNext = a;
    cc.m_pSwingLink = a;
    DiagCapture diag;
    GolfCamera_InitSwingCamera(&cc, 0);
    EXPECT_TRUE(diag.contains("loops"));
    // A looping chain is reported, but it must still leave the view with some camera. Which link
    // the walk ends on is not fixed by this test.
    EXPECT_NE(cc.m_Settings.m_pCurLink, nullptr);
}

TEST_F(ShotCamTest, HeldSwingCameraMovesOnTheDownSwing) {
    CameraChainLink* address = Chain(3);
    CameraChainLink* finish = Chain(3, 8.0f);
    address->m_pNext = finish;
    finish->m_InterpType = CAMINTERP_ARC_ON_DOWNSWING;
    CameraScriptSettings_t& s = cc.m_Settings;
    CameraScript_InterpToNewScript(&s, address, 0, cc.m_Pos, cc.m_LookAt, CAMINTERP_CUT, 0.0f, 100.0f,
                                   CAMEVENT_NONE, 0.0f);
    // Cutting to the address link already prepares the blend to its next link and takes that
    // link's type. If this did not hold, the rest of the test would check nothing, hence the
    // ASSERT.
    ASSERT_EQ(s.m_InterpType, CAMINTERP_ARC_ON_DOWNSWING);
    GetGamePlayer(0)->swing.subState = SW_STATE_BACKSWING;
    // Ten frames would show any creep. The address camera is at height 5 and the finish camera at
    // 8, so a blend started too early would lift the position above 5.
    for (int i = 0; i < 10; ++i) GolfCamera_ProcessSwingCamera(&cc, 0);
    EXPECT_EQ(s.m_pCurLink, address) << "held through the back swing";
    EXPECT_EQ(s.m_pNextLink, finish);
    EXPECT_FLOAT_EQ(cc.m_Pos[1], 5.0f);
    GetGamePlayer(0)->swing.subState = SW_STATE_DOWNSWING;
    // One frame in the down swing turns the held type into the plain arc and starts it at time 0,
    // so the time spent waiting does not count towards the blend.
    GolfCamera_ProcessSwingCamera(&cc, 0);
    EXPECT_EQ(s.m_InterpType, CAMINTERP_ARC);
    EXPECT_EQ(s.m_bInterpolating, 1);
    EXPECT_EQ(s.m_Time, 0.0f);
}

// ---- the replay-swing step ------------------------------------------------------------------------------

TEST_F(ShotCamTest, ReplayClockFollowsTheSwingTagsAndNeverGoesNaN) {
    CameraChainLink* link = Chain(14);
    cc.m_Settings.m_pCurLink = link;
    gGolfCamManager->m_bSlowMoSwingCam = 1;
    // With no time passing, the result depends only on the animation clock and the tags, so every
    // row can be worked out by hand.
    gg.frameTime = 0.0f;
    TCharacter& g = Golfer();
    // Before t1 the time is (now - t0) / (t1 - t0) with phase 0; from t1 on it is (now - t1) / (t2
    // - t1) with phase 1, clamped to 0..1. At 1.25 that is 0.25 / 0.5 = 0.5. With tags out of
    // order, now 0.5 gives -1.5 / -1 = 1.5, held at 1, and now 1.5 gives 0.5 / -0.5 = -1, held at
    // 0.
    struct Case {
        float t0, t1, t2, now, time, phase;
    } cases[] = {
        {0.0f, 1.0f, 1.5f, 0.25f, 0.25f, 0.0f},  // a quarter of the back swing
        {0.0f, 1.0f, 1.5f, 1.25f, 0.5f, 1.0f},   // half the down swing
        {0.0f, 1.0f, 1.5f, 9.0f, 1.0f, 1.0f},    // after impact: held at 1
        {1.0f, 1.0f, 1.0f, 0.5f, 0.0f, 0.0f},    // equal tags: 0 before the tag
        {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f},    // ... and 1 from it
        {2.0f, 1.0f, 0.5f, 0.5f, 1.0f, 0.0f},    // tags out of order: clamped
        {2.0f, 1.0f, 0.5f, 1.5f, 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        g.tags[0].time = c.t0;
        g.tags[1].time = c.t1;
        g.tags[2].time = c.t2;
        g.bodyTime.current = c.now;
        GolfCamera_ProcessReplaySwingCamera(&cc, 0);
        // Equal tags make the span 0, and 0 / 0 would be NaN. A NaN in the time would spread into
        // the camera's position, so that case gets its own check.
        EXPECT_FALSE(std::isnan(cc.m_Settings.m_Time));
        EXPECT_FLOAT_EQ(cc.m_Settings.m_Time, c.time)
            << c.t0 << " " << c.t1 << " " << c.t2 << " at " << c.now;
        EXPECT_EQ(cc.m_Settings.m_ModeValue2, c.phase);
    }
}

TEST_F(ShotCamTest, ReplayCameraFlashesAsItStarts) {
    cc.m_Settings.m_pCurLink = Chain(14);
    // The flash belongs to the first tenth of a second. 0.05 is inside it, and 0.1, tried below,
    // is already outside.
    cc.m_Settings.m_Time = 0.05f;
    gg.frameTime = 0.0f;
    GolfCamera_ProcessReplaySwingCamera(&cc, 0);
    EXPECT_EQ(gCameraFades[0].bOn, 1);
    EXPECT_FLOAT_EQ(gCameraFades[0].Colour[0], 0.5f);
    EXPECT_FLOAT_EQ(gCameraFades[0].Colour[1], 0.4f);
    EXPECT_FLOAT_EQ(gCameraFades[0].Colour[3], 0.25f);
    // Clears what the first call switched on; the second check would otherwise see the old flash
    // and not the function's decision.
    gCameraFades[0] = {};
    cc.m_Settings.m_Time = 0.1f;
    GolfCamera_ProcessReplaySwingCamera(&cc, 0);
    EXPECT_EQ(gCameraFades[0].bOn, 0);
}

// ---- the ball-flight camera -----------------------------------------------------------------------------

class FlightTest : public ShotCamTest {
protected:
    void SetUp() override {
        ShotCamTest::SetUp();
        current = Chain(4);
        CameraScriptSettings_t& s = cc.m_Settings;
        CameraScript_InterpToNewScript(&s, current, 0, cc.m_Pos, cc.m_LookAt, CAMINTERP_CUT, 0.0f, 100.0f,
                                       CAMEVENT_NONE, 0.0f);
        // The camera switches on an event that differs from the last one handled. Leaving the
        // swing as handled makes the launch new to the next frame.
        s.m_Event = CAMEVENT_LAUNCH;
        s.m_HandledEvent = CAMEVENT_SWING;
        // The flight is 100 yards along z from the origin, so the ball's z reads directly as a
        // percentage: BallAt(50) is half-way.
        s.m_LandingEstimate[2] = 100.0f;
        PhysicsBall_t& ball = Shot()->ball;
        ball.motionState = kBallFlying;
        ball.altitude = 20.0f;
        ball.velocity[1] = 1.0f;
    }
    void BallAt(float z) { Shot()->ball.position[2] = z; }
    CameraChainLink* current = nullptr;
};

TEST_F(FlightTest, PercentOfFlightTakesTheLargestThresholdUnderTheProgress) {
    CameraChainLink* zero = Chain(4);
    CameraChainLink* quarter = Chain(4);
    CameraChainLink* halfA = Chain(4);
    CameraChainLink* halfB = Chain(4);
    // All the thresholds are for one event, with a pair of equal ones at 0.5 to show which of them
    // wins.
    std::vector<CameraEventTrigger_t> triggers = {
        Trigger(CAMEVENT_FLIGHTPERCENT, zero, 0.0f), Trigger(CAMEVENT_FLIGHTPERCENT, quarter, 0.25f),
        Trigger(CAMEVENT_FLIGHTPERCENT, halfA, 0.5f), Trigger(CAMEVENT_FLIGHTPERCENT, halfB, 0.5f)};
    auto sequence = std::make_unique<CameraSequence_t>();
    sequence->m_pTriggers = triggers.data();
    sequence->m_NumTriggers = 4;
    cc.m_pSequence = sequence.get();
    // A threshold must lie strictly under the progress, so at 50 yards the 0.5 pair is not reached
    // and 0.25 is taken. At 60 both halves qualify and the first one wins. The 0.0 trigger is not
    // taken, even at 10 yards.
    struct Case {
        float ball;
        CameraChainLink* expected;
    } cases[] = {{0.0f, nullptr}, {10.0f, nullptr}, {50.0f, quarter}, {60.0f, halfA}};
    for (const Case& c : cases) {
        // A switch changes the link and the handled event, so both are put back before every row;
        // each row then tests its ball position alone.
        cc.m_Settings.m_pCurLink = current;
        cc.m_Settings.m_pEventLink = nullptr;
        cc.m_Settings.m_HandledEvent = CAMEVENT_SWING;
        BallAt(c.ball);
        GolfCamera_ProcessBallFlightCamera(&cc, 0);
        EXPECT_EQ(cc.m_Settings.m_pCurLink, c.expected ? c.expected : current) << "ball at " << c.ball;
        if (c.expected) {
            // The step records the threshold it used, which tells a percentage switch from one
            // made for another reason.
            EXPECT_FLOAT_EQ(cc.m_Settings.m_ModeValue1, c.expected == quarter ? 0.25f : 0.5f);
        }
    }
    // The sequence is freed when this body ends, so the controller must let go of it before
    // TearDown runs.
    cc.m_pSequence = nullptr;
}

TEST_F(FlightTest, OneSwitchPerCameraEvent) {
    CameraChainLink* launch = Chain(4);
    CameraChainLink* top = Chain(4);
    CameraEventTrigger_t triggers[] = {Trigger(CAMEVENT_LAUNCH, launch), Trigger(CAMEVENT_TOPOFARC, top)};
    CameraSequence_t sequence = {};
    sequence.m_pTriggers = triggers;
    sequence.m_NumTriggers = 2;
    cc.m_pSequence = &sequence;
    BallAt(10.0f);
    GolfCamera_ProcessBallFlightCamera(&cc, 0);
    EXPECT_EQ(cc.m_Settings.m_pCurLink, launch);
    EXPECT_EQ(cc.m_Settings.m_HandledEvent, CAMEVENT_LAUNCH);
    EXPECT_FLOAT_EQ(cc.m_Settings.m_ModeValue1, 0.0f) << "the launch trigger's own value";
    // The launch camera is not taken again, whatever the script does meanwhile.
    cc.m_Settings.m_pCurLink = current;
    GolfCamera_ProcessBallFlightCamera(&cc, 0);
    EXPECT_EQ(cc.m_Settings.m_pCurLink, current);
    // A new event differs from the handled one, which opens the way for exactly one more switch.
    CameraController_PostEvent(&cc, CAMEVENT_TOPOFARC, 0);
    GolfCamera_ProcessBallFlightCamera(&cc, 0);
    EXPECT_EQ(cc.m_Settings.m_pCurLink, top);
}

TEST_F(FlightTest, FlightWaitsFiveSecondsAfterLandingOnAStillCamera) {
    CameraChainLink* bounce = Chain(4);
    CameraEventTrigger_t trigger = Trigger(CAMEVENT_FIRSTBOUNCE, bounce);
    CameraSequence_t sequence = {};
    sequence.m_pTriggers = &trigger;
    sequence.m_NumTriggers = 1;
    cc.m_pSequence = &sequence;
    cc.m_Settings.m_Event = CAMEVENT_FIRSTBOUNCE;
    // Here m_ModeValue2 is the wait since landing. From 4.9 one frame does not reach five seconds,
    // while from 4.99 it does, so the two calls sit on either side of the limit.
    cc.m_Settings.m_ModeValue2 = 4.9f;
    GolfCamera_ProcessBallFlightCamera(&cc, 0);
    EXPECT_EQ(cc.m_Settings.m_pCurLink, current);
    cc.m_Settings.m_ModeValue2 = 4.99f;
    GolfCamera_ProcessBallFlightCamera(&cc, 0);  // the clock passes 5.0 in this frame
    EXPECT_EQ(cc.m_Settings.m_pCurLink, bounce);
    // A dynamic script does not wait.
    cc.m_Settings.m_pCurLink = current;
    cc.m_Settings.m_pEventLink = nullptr;
    cc.m_Settings.m_HandledEvent = CAMEVENT_SWING;
    // The wait is set back to 0, far below five seconds, so the switch that follows can come only
    // from the dynamic flag.
    cc.m_Settings.m_ModeValue2 = 0.0f;
    // The flag is set on the script that CamScript_Script returns for this controller, since that
    // is the one the step reads.
    CamScript_Script(&cc.m_Settings, current)->m_bDynamic = 1;
    GolfCamera_ProcessBallFlightCamera(&cc, 0);
    EXPECT_EQ(cc.m_Settings.m_pCurLink, bounce);
}

TEST_F(FlightTest, LongerShotsLeaveTheDefaultSwingCameraMoreSlowly) {
    FlatCourse course;
    CameraChainLink* away = Chain(4, 20.0f, 50.0f);
    // The first row is the long case: a cup at 40 yards stretches a 1 s blend to 2.25 s. Each
    // later row changes one input, either a cup at 15 yards or the swing-to-flight blend type, and
    // the time stays at 1 s.
    for (auto [type, cup, time] : {std::tuple{CAMINTERP_SMOOTH, 40.0f, 2.25f},
                                   {CAMINTERP_SMOOTH, 15.0f, 1.0f},
                                   {CAMINTERP_SWING_TO_BALL_FLIGHT, 40.0f, 1.0f}}) {
        CameraEventTrigger_t trigger = Trigger(CAMEVENT_LAUNCH, away, 0.0f, type, 1.0f);
        trigger.m_MaxInterpSpeed = 0.0f;
        CameraSequence_t sequence = {};
        sequence.m_pTriggers = &trigger;
        sequence.m_NumTriggers = 1;
        cc.m_pSequence = &sequence;
        course.SetCup(0.0f, 0.0f, cup);
        // The default swing camera stands behind the golfer, looking down the line.
        CameraChainLink* swing = Chain(3, 2.0f, -5.0f);
        CameraScript_InterpToNewScript(&cc.m_Settings, swing, 0, cc.m_Pos, cc.m_LookAt, CAMINTERP_CUT, 0.0f,
                                       100.0f, CAMEVENT_NONE, 0.0f);
        // The position is set by hand so that the blend starts exactly at the default swing
        // camera, whatever the script step has made of it.
        cc.m_Pos[0] = 0.0f;
        cc.m_Pos[1] = 2.0f;
        cc.m_Pos[2] = -5.0f;
        cc.m_Settings.m_pEventLink = nullptr;
        cc.m_Settings.m_Event = CAMEVENT_LAUNCH;
        cc.m_Settings.m_HandledEvent = CAMEVENT_SWING;
        BallAt(1.0f);
        // An almost empty frame lets the step choose and start the blend without moving it on. The
        // usual frame time is put back at the end of the round.
        gg.frameTime = 1e-6f;
        GolfCamera_ProcessBallFlightCamera(&cc, 0);
        EXPECT_EQ(cc.m_Settings.m_pNextLink, away) << cup;
        EXPECT_NEAR(cc.m_Settings.m_InterpTime, time, 1e-4f) << "cup at " << cup << ", type " << type;
        gg.frameTime = 0.02f;
    }
}

TEST_F(FlightTest, PausingCameraWaitsForTheGolfersReaction) {
    // A shot whose look-back cameras are allowed: a wood from the fairway at a far cup, aimed at the green.
    FlatCourse course;
    course.SetCup(0.0f, 0.0f, 150.0f);
    Shot()->ball.lie = 1;
    Shot()->targetMaterial = 16;
    CamScript_Script(&cc.m_Settings, current)->m_LookTracking = 0;  // the running camera watches the ball
    CameraChainLink* pausing = Chain(4);
    // Chain has just added the pausing camera's script, so back() is that one.
    scripts.back().m_LookTracking = 3;
    CameraEventTrigger_t trigger = Trigger(CAMEVENT_LAUNCH, pausing);
    // Far longer than the golfer's reaction, so the shortened time can be told from the trigger's
    // own value at the end.
    trigger.m_NextEventTime = 9.0f;
    CameraSequence_t sequence = {};
    sequence.m_pTriggers = &trigger;
    sequence.m_NumTriggers = 1;
    cc.m_pSequence = &sequence;
    TCharacter& g = Golfer();
    g.animStateWords[1] = g.animStateWords[2] = kCharAnimState_AddressHold;
    // The golfer's clip has 2.0 - 0.5 = 1.5 s left. That is the time the pausing camera may keep,
    // in place of the 9 s on its trigger.
    g.bodyTime.end = 2.0f;
    g.bodyTime.current = 0.5f;
    // The switch takes several frames: this one asks for the reaction, the next waits, and the
    // camera changes only when state word 2 shows that the golfer has entered it.
    GolfCamera_ProcessBallFlightCamera(&cc, 0);
    EXPECT_EQ(CharacterState_GetTargetSKAState(&g), kCharAnimState_InActivity)
        << "the first frame only asks for the reaction";
    EXPECT_EQ(cc.m_Settings.m_pCurLink, current);
    GolfCamera_ProcessBallFlightCamera(&cc, 0);
    EXPECT_EQ(cc.m_Settings.m_pCurLink, current) << "the camera waits until the golfer has taken the state on";
    g.animStateWords[2] = kCharAnimState_InActivity;  // as the character's update takes it on
    GolfCamera_ProcessBallFlightCamera(&cc, 0);
    EXPECT_EQ(cc.m_Settings.m_pCurLink, pausing);
    EXPECT_FLOAT_EQ(cc.m_Settings.m_DeferredEventTime, 1.5f) << "cut to the reaction's time left";
}

TEST_F(FlightTest, FlightInitRecordsTheSwingCameraAndReleasesHeldBlends) {
    CameraChainLink* swing = Chain(3);
    CameraChainLink* follow = Chain(3, 9.0f);
    swing->m_pNext = follow;
    follow->m_InterpType = CAMINTERP_SMOOTH_ON_FLIGHT;
    CameraScriptSettings_t& s = cc.m_Settings;
    // The swing's sequence and its flight pair.
    CameraEventTrigger_t trigger = Trigger(CAMEVENT_LAUNCH, current);
    CameraSequence_t swingSequence = {}, flightSequence = {};
    swingSequence.m_ShotState = 3;
    // Starting the flight moves from the swing's sequence to its partner. The flight sequence
    // names itself as partner, so following the pointer again from there stays in place.
    swingSequence.m_pAltSequence = &flightSequence;
    flightSequence.m_ShotState = 4;
    flightSequence.m_pAltSequence = &flightSequence;
    flightSequence.m_pTriggers = &trigger;
    flightSequence.m_NumTriggers = 1;
    flightSequence.m_RecordParam = 0.75f;
    cc.m_pSequence = &swingSequence;
    // A held blend is released as a linear blend.
    CameraScript_InterpToNewScript(&s, swing, 0, cc.m_Pos, cc.m_LookAt, CAMINTERP_CUT, 0.0f, 100.0f,
                                   CAMEVENT_NONE, 0.0f);
    GolfCamera_InitBallFlightCamera(&cc, 0);
    EXPECT_EQ(cc.m_pSequence, &flightSequence);
    // The follow camera was waiting for the flight to begin. Its held type becomes the ordinary
    // smooth blend, and the target link is kept.
    EXPECT_EQ(s.m_InterpType, CAMINTERP_SMOOTH);
    EXPECT_EQ(s.m_pNextLink, follow);
    EXPECT_EQ(s.m_Event, CAMEVENT_LAUNCH);
    EXPECT_EQ(s.m_HandledEvent, CAMEVENT_SWING);
    // Nothing pending: the swing camera's last frame is held on the scratch link for the sequence's
    // least time (1.0 without a sequence).
    cc.m_pSequence = &swingSequence;
    s.m_pCurLink = swing;
    s.m_pNextLink = nullptr;
    s.m_InterpType = CAMINTERP_CUT;
    GolfCamera_InitBallFlightCamera(&cc, 0);
    EXPECT_EQ(s.m_pCurLink, &cc.m_ScratchLink);
    // The scratch link remembers the swing link it stands in for, so the camera that was recorded
    // can still be found.
    EXPECT_EQ(cc.m_ScratchLink.m_pPrev, swing);
    EXPECT_FLOAT_EQ(cc.m_ScratchLink.m_Param, 0.75f);
    EXPECT_EQ(s.m_pNextLink, nullptr);
    cc.m_pSequence = nullptr;
    GolfCamera_InitBallFlightCamera(&cc, 0);
    EXPECT_FLOAT_EQ(cc.m_ScratchLink.m_Param, 1.0f);
}

// A replay measures its flight by the outcome it keeps (the player's saved ball, at rest where the shot
// ended): no expected landing point is worked out then; the live shot, or a kept ball still moving, works
// one out along the aim.
TEST_F(FlightTest, AReplayFramesItsFlightByTheKeptOutcomeBall) {
    // A replay alone is not enough to skip the estimate: the kept ball must be at rest too. The
    // second row has the replay without the rest, and the third has the rest without the replay.
    struct Case {
        const char* what;
        uint8_t replaying;
        int32_t keptMotion;
        bool estimated;
    } cases[] = {
        {"a replay with its outcome at rest", 1, 0, false},
        {"a replay whose kept ball moves", 1, 1, true},
        {"the live shot", 0, 0, true},
    };
    for (const Case& c : cases) {
        gg.replaying = c.replaying;
        PhysicsBall_t& kept = GetGamePlayer(0)->savedPreShotBall;
        kept = PhysicsBall_t{};
        kept.motionState = c.keptMotion;
        kept.position[2] = 140.0f;
        kept.currentMaterial = -1;
        // -7 lies off the aiming line, where x stays 0, so any estimate that is written replaces
        // it. The test asks only whether the estimate was written, not what it is.
        for (float& v : cc.m_Settings.m_LandingEstimate) v = -7.0f;
        GolfCamera_InitBallFlightCamera(&cc, 0);
        EXPECT_EQ(cc.m_Settings.m_LandingEstimate[0] != -7.0f, c.estimated) << c.what;
    }
    // The flag is global, so it is cleared for whatever runs next.
    gg.replaying = 0;
}

// ---- the post-shot camera -------------------------------------------------------------------------------

TEST_F(ShotCamTest, PostShotWaitsInSandAndRaisesItsEventOnlyAfterOrdinaryEndings) {
    CameraChainLink* flight = Chain(4);
    CameraChainLink* post = Chain(4, 3.0f);
    CameraEventTrigger_t trigger = Trigger(CAMEVENT_POSTSHOT, post);
    CameraSequence_t sequence = {};
    sequence.m_pTriggers = &trigger;
    sequence.m_NumTriggers = 1;
    cc.m_pSequence = &sequence;
    CameraScriptSettings_t& s = cc.m_Settings;
    s.m_pCurLink = flight;
    // Lie 7 is sand, where the switch to the post-shot camera is put off. The event is raised
    // straight away, though, so other code learns that the shot is over.
    Shot()->ball.lie = 7;
    s.m_Time = 0.6f;
    s.m_Event = CAMEVENT_FIRSTBOUNCE;
    GolfCamera_InitPostShotCamera(&cc, 0);
    EXPECT_EQ(s.m_ModeCount1, 0) << "in sand the flight camera runs on";
    EXPECT_EQ(s.m_pCurLink, flight);
    EXPECT_EQ(s.m_Event, CAMEVENT_POSTSHOT);
    s.m_Time = 0.65f;
    GolfCamera_ProcessPostShotCamera(&cc, 0);
    // m_ModeCount1 goes from 0 to 1 when the post-shot camera has been taken. Until then the
    // process step keeps looking at the time.
    EXPECT_EQ(s.m_ModeCount1, 1);
    EXPECT_EQ(s.m_pCurLink, post);

    // The hole and the water have events of their own. Replacing them with the post-shot event
    // would lose how the shot ended, so they stay.
    for (CameraEvent_e ending : {CAMEVENT_INHOLE, CAMEVENT_WATER}) {
        s.m_Event = ending;
        Shot()->ball.lie = 1;
        s.m_Time = 1.0f;
        GolfCamera_InitPostShotCamera(&cc, 0);
        EXPECT_EQ(s.m_Event, ending) << "no post-shot event after " << ending;
    }
}

TEST_F(ShotCamTest, ApplauseRouteNeedsFiveSecondsAtHalfStrength) {
    StaticCam_Init();
    ASSERT_NE(gStaticCamManager, nullptr);
    CameraChainLink* first = &gStaticCamManager->m_FlybyLinks[0];
    CameraChainLink* second = &gStaticCamManager->m_FlybyLinks[1];
    // Two links make the shortest route that can move. The duration and the blend type of the
    // first one describe the way to the second.
    first->m_pNext = second;
    first->m_pScript = &gStaticCamManager->m_FlybyScripts[0];
    second->m_pScript = &gStaticCamManager->m_FlybyScripts[1];
    first->m_Duration = 3.0f;
    first->m_InterpType = CAMINTERP_SPLINE;
    gStaticCamManager->m_pFlybyRouteStart[9] = first;
    gStaticCamManager->m_bFlyby = 1;
    // Both limits include their own value: 5.0 s at 0.5 is enough. The other rows each miss one
    // limit while clearing the other, so a strong applause cannot make up for a short one.
    struct Case {
        float left, strength;
        bool route;
    } cases[] = {{5.0f, 0.5f, true}, {4.9f, 1.0f, false}, {6.0f, 0.49f, false}};
    for (const Case& c : cases) {
        CameraController_InitOneCamera(&cc);
        Ter_gTerrainRendererMgr.fApplauseStopTimer = c.left;
        Ter_gTerrainRendererMgr.fApplauseIntensity = c.strength;
        GolfCamera_InitPostShotCamera(&cc, 0);
        EXPECT_EQ(cc.m_Settings.m_pCurLink == first, c.route) << c.left << " s at " << c.strength;
        if (c.route) {
            // The route is already under way after the init call, moving towards its second link
            // with the 3 s of the first.
            EXPECT_EQ(cc.m_Settings.m_pNextLink, second);
            EXPECT_FLOAT_EQ(cc.m_Settings.m_InterpTime, 3.0f);
            EXPECT_EQ(cc.m_Settings.m_InterpType, CAMINTERP_SPLINE);
        }
    }
    StaticCam_DeInit();
}

TEST_F(ShotCamTest, PostShotCutsAwayOnceAfterTheReaction) {
    CameraChainLink* watching = Chain(4);
    CameraChainLink* after = Chain(5, 7.0f);
    cc.m_Settings.m_pCurLink = watching;
    // Marks the post-shot camera as already taken, so the process step goes on to the final cut
    // and does not wait to start.
    cc.m_Settings.m_ModeCount1 = 1;
    TCharacter& g = Golfer();
    g.animStateWords[2] = kCharAnimState_ShotReaction;
    GolfCamera_ProcessPostShotCamera(&cc, 0);
    EXPECT_EQ(cc.m_Settings.m_pCurLink, watching) << "the reaction has not played through";
    // A paused body clip in the reaction state means that the reaction has reached its end. The
    // state alone was not enough in the call before.
    g.bodyTime.flags = kSKATimePaused;
    GolfCamera_ProcessPostShotCamera(&cc, 0);
    EXPECT_EQ(cc.m_Settings.m_pCurLink, after);
    EXPECT_TRUE(GolfCamera_IsPostShotCamFinalCutDone(&cc));
    // A camera that does not show the golfer is never cut away from.
    cc.m_Settings.m_pCurLink = watching;
    // Clears the mark that the final cut is done. Without this the once-only rule would keep the
    // camera in place, and the next check would pass for the wrong reason.
    cc.m_Settings.m_ModeCount2 = 0;
    // The first script belongs to the watching camera, the first one this test made.
    scripts[0].m_Flags61 = 0;
    GolfCamera_ProcessPostShotCamera(&cc, 0);
    EXPECT_EQ(cc.m_Settings.m_pCurLink, watching);
}

// ---- the landing estimate -------------------------------------------------------------------------------

TEST_F(ShotCamTest, LandingEstimateProjectsTheFlightAndTheRoll) {
    FlatCourse course;
    CameraScriptSettings_t& s = cc.m_Settings;
    PhysicsBall_t& ball = Shot()->ball;
    Shot()->club = 20;
    Shot()->shotType = 1;
    GetGamePlayer(0)->swing.swingPower = 1.0f;
    // The prediction ball is still on its way, so a full shot projects the player's own ball.
    GetGamePlayer(0)->predictedBall = PhysicsBall_t{};
    GetGamePlayer(0)->predictedBall.motionState = kBallFlying;
    // Falling at 10 yards: v.y less 10^0.7 / 1.4, and the ray meets the ground ahead.
    ball.motionState = kBallFlying;
    ball.position[1] = 10.0f;
    ball.altitude = 10.0f;
    ball.velocity[1] = -1.0f;
    ball.velocity[2] = 1.0f;
    // 10^0.7 is about 5.01, and divided by 1.4 it is 3.58, so the ball falls about 4.58 for each
    // yard forward. From a height of 10 it meets the ground near z = 2.18.
    const float drop = 1.0f + std::pow(10.0f, 0.7f) / 1.4f;
    CameraScript_UpdateLandingEstimate(&s, 0);
    EXPECT_NEAR(s.m_LandingEstimate[2], 10.0f / drop, 1e-3f);
    EXPECT_NEAR(s.m_LandingEstimate[1], 0.0f, 1e-4f);
    // Launched far back: the hit point is beyond the club's carry, so the carry's playable point is used.
    ball.launchPoint[2] = -240.0f;
    const float carry = EXPERT_PlrClubDistance(0, Shot()->shotType, Shot()->club, true) *
                        Physics_GetLiePowerPercentage(&ball) * SW_vGetShotPower(0);
    // Guards the numbers of the test: with a carry under 190 the expected point stays below z =
    // -50, well short of the ray's hit and on the course.
    ASSERT_LT(carry, 190.0f);
    CameraScript_UpdateLandingEstimate(&s, 0);
    EXPECT_NEAR(s.m_LandingEstimate[2], -240.0f + carry, 0.05f);
    EXPECT_NEAR(s.m_LandingEstimate[0], 0.0f, 1e-3f);
    EXPECT_EQ(s.m_LandingEstimate[1], 0.0f);
    // A zero velocity changes nothing.
    const float before = s.m_LandingEstimate[2];
    // With no velocity there is no direction to project along, so the last estimate has to stand.
    for (float& v : ball.velocity) v = 0.0f;
    CameraScript_UpdateLandingEstimate(&s, 0);
    EXPECT_EQ(s.m_LandingEstimate[2], before);
    // Rolling: five times the lie's power share along the velocity, on the playable ground.
    ball.motionState = 3;
    ball.position[1] = 0.5f;
    ball.position[2] = 0.0f;
    ball.velocity[0] = 1.0f;
    ball.velocity[2] = 2.0f;
    // The velocity is used as it is and not brought to length 1: (1, 2) moves the point by one
    // reach in x and by two in z.
    const float reach = 5.0f * Physics_GetLiePowerPercentage(&ball);
    CameraScript_UpdateLandingEstimate(&s, 0);
    EXPECT_NEAR(s.m_LandingEstimate[0], reach, 1e-4f);
    EXPECT_NEAR(s.m_LandingEstimate[2], 2.0f * reach, 1e-4f);
    EXPECT_EQ(s.m_LandingEstimate[1], 0.0f);
}

TEST_F(ShotCamTest, ADynamicCameraKeepsClearOfTheCupWhileTheBallIsSimulated) {
    FlatCourse course;
    course.SetCup(10.0f, 0.0f, 10.0f);
    CameraScriptSettings_t& s = cc.m_Settings;
    // Distances to the cup are scaled by the view's field-of-view factor, so the expected height
    // has to use the same factor.
    const float fov = CamWorld_RenderFovFactor();
    // The near zone is 1 yard of scaled distance and 2.5 yards of height. The rows leave it
    // through one limit or switch it off by a flag or shot state; hideDistance is checked
    // separately, because some states set it without raising the camera.
    struct Case {
        const char* what;
        uint8_t shot;
        float dx, y;
        bool allOnGreen, fairwayCam;
        bool raised;
        uint8_t hideDistance;  // the flag afterwards; 7: left as it was
    } cases[] = {
        {"half a yard off and a yard up", 5, 0.5f, 1.0f, false, false, true, 0},
        {"beyond the near distance", 5, 1.5f, 1.0f, false, false, false, 0},
        {"above the near height", 5, 0.5f, 2.6f, false, false, false, 0},
        {"every player on the green", 5, 0.5f, 1.0f, true, false, false, 0},
        {"the fairway camera", 5, 0.5f, 1.0f, false, true, false, 0},
        {"a shot state that leaves the cup alone", 30, 0.5f, 1.0f, false, false, false, 7},
        {"a shot state that hides the distance", 70, 0.5f, 1.0f, false, false, false, 1},
        {"the last state that hides the distance", 176, 0.5f, 1.0f, false, false, false, 1},
        {"the state between two hiding runs", 120, 1.5f, 1.0f, false, false, false, 0},
    };
    for (const Case& c : cases) {
        s.m_bFairwayCam = c.fairwayCam ? 1 : 0;
        GetGamePlayer(0)->SetAllPlayersOnGreen(c.allOnGreen ? 1 : 0);
        float pos[4] = {10.0f + c.dx, c.y, 10.0f, 1.0f}, prev[4] = {pos[0], pos[1], pos[2], 1.0f};
        float lookAt[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        // 7 is neither of the values the function writes, so finding it afterwards proves that the
        // flag was left alone.
        gg.hideDistance = 7;
        CamScript_KeepClearOfTheCup(&s, pos, lookAt, 0, &cc.m_ScratchLink, prev, false, c.shot);
        const float d = c.dx * fov;
        // The lift fades with distance. With a factor of 1, half a yard off and 1 yard up gives 1
        // + 0.5 * 1.5 = 1.75. Right above the cup it would be the full 2.5, and at 1 yard away
        // nothing.
        const float want = c.raised ? c.y + (1.0f - d / 1.0f) * (2.5f - c.y) : c.y;
        EXPECT_NEAR(pos[1], want, 1e-5f) << c.what;
        EXPECT_EQ(pos[0], 10.0f + c.dx) << c.what;
        EXPECT_EQ(gg.hideDistance, c.hideDistance) << c.what;
    }
    gg.hideDistance = 0;
    GetGamePlayer(0)->SetAllPlayersOnGreen(0);
    s.m_bFairwayCam = 0;

    // A camera that has just cut in near and low at the cup is put back on the fairway; one that cut in
    // clear of it stays on its link.
    CameraChainLink running = {};
    CameraScript_t script = {};
    running.m_pScript = &script;
    // 10.2 is a fifth of a yard from the cup's x, and the height of 1 is below the limit, so that
    // camera is too close. At 40 it is far outside.
    for (const bool nearCup : {false, true}) {
        s.m_pCurLink = &running;
        float pos[4] = {nearCup ? 10.2f : 40.0f, 1.0f, 10.0f, 1.0f}, prev[4] = {pos[0], pos[1], pos[2], 1.0f};
        float lookAt[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        // The true argument says that the camera has just cut in. Then it is not lifted but
        // replaced, which shows as the scratch link taking over m_pCurLink.
        CamScript_KeepClearOfTheCup(&s, pos, lookAt, 0, &cc.m_ScratchLink, prev, true, 5);
        EXPECT_EQ(s.m_pCurLink == &cc.m_ScratchLink, nearCup) << (nearCup ? "near the cup" : "clear of it");
    }
    // The running link and its script are locals of this test, so the controller must not keep
    // pointing at them.
    s.m_pCurLink = nullptr;
}

TEST_F(ShotCamTest, LandingEstimateTakesThePredictionBall) {
    FlatCourse course;
    CameraScriptSettings_t& s = cc.m_Settings;
    PhysicsBall_t& ball = Shot()->ball;
    PhysicsBall_t& predicted = GetGamePlayer(0)->predictedBall;
    Shot()->club = 20;
    Shot()->shotType = 1;
    ball = PhysicsBall_t{};
    // The real ball is in the air and moving forward, so projecting it would give another point.
    // Finding (3, 42) proves that the prediction was used.
    ball.motionState = kBallFlying;
    ball.position[1] = 10.0f;
    ball.velocity[2] = 1.0f;
    // The prediction at rest (placed, stopped or lost) is the estimate, whatever the real ball does.
    for (int32_t state : {kBallPlaced, kBallStopped, kBallLost}) {
        predicted = PhysicsBall_t{};
        predicted.motionState = state;
        predicted.position[0] = 3.0f;
        predicted.position[2] = 42.0f;
        // Cleared each time, because the values left by one state would let the next one pass
        // without any write.
        s.m_LandingEstimate[0] = s.m_LandingEstimate[2] = 0.0f;
        CameraScript_UpdateLandingEstimate(&s, 0);
        EXPECT_EQ(s.m_LandingEstimate[0], 3.0f) << "state " << state;
        EXPECT_EQ(s.m_LandingEstimate[2], 42.0f) << "state " << state;
    }
    // A putt still rolling projects the prediction ball, not the player's ball.
    Shot()->shotType = 0;
    predicted = PhysicsBall_t{};
    predicted.motionState = kBallRolling;
    predicted.position[1] = 0.5f;
    // The prediction starts at z = 20 and the player's ball at 0, so the 20 in the expected result
    // shows which of them was projected.
    predicted.position[2] = 20.0f;
    predicted.velocity[2] = 1.0f;
    const float reach = 5.0f * Physics_GetLiePowerPercentage(&predicted);
    CameraScript_UpdateLandingEstimate(&s, 0);
    EXPECT_NEAR(s.m_LandingEstimate[2], 20.0f + reach, 1e-4f);
    EXPECT_EQ(s.m_LandingEstimate[0], 0.0f);
    predicted = PhysicsBall_t{};
}

// ---- one shot through the cameras -----------------------------------------------------------------------

TEST_F(ShotCamTest, TheSameShotTwiceGivesTheSameCameraEveryFrame) {
    FlatCourse course;
    CameraChainLink* swing = Chain(3, 2.0f, -5.0f);
    CameraChainLink* launch = Chain(4, 6.0f, 20.0f, 8.0f);
    CameraChainLink* top = Chain(4, 12.0f, 60.0f, -10.0f);
    CameraChainLink* post = Chain(4, 3.0f, 90.0f, 5.0f);
    // The second script is the launch camera's, by order of creation.
    scripts[1].m_LookTracking = 0;  // watch the ball
    CameraEventTrigger_t triggers[] = {Trigger(CAMEVENT_SWING, swing), Trigger(CAMEVENT_LAUNCH, launch),
                                       Trigger(CAMEVENT_FLIGHTPERCENT, top, 0.5f, CAMINTERP_SMOOTH, 0.5f),
                                       Trigger(CAMEVENT_POSTSHOT, post)};
    CameraSequence_t sequence = {};
    sequence.m_pTriggers = triggers;
    sequence.m_NumTriggers = 4;
    // Plays one shot from a fresh controller through swing, flight and rest, and returns the bytes
    // of each frame's camera. Whatever the shot depends on has to be set in here, or the second
    // run would start from what the first one left.
    const auto run = [&]() {
        std::vector<uint8_t> bytes;
        // Both runs begin with the same random state, so a difference between them cannot come
        // from the draws.
        Misc_InitModule(99);
        CameraController_InitOneCamera(view);
        view->m_pSwingSequence = &sequence;
        view->m_Mode = CAMMODE_PRESHOT;
        PhysicsBall_t& ball = Shot()->ball;
        ball = PhysicsBall_t{};
        ball.currentMaterial = -1;
        const auto frame = [&]() {
            CameraController_Idle(view, 0);
            // The raw bytes are compared, not the values with a tolerance, so a change in the last
            // bit of one float in one frame is enough to fail.
            const auto* p = reinterpret_cast<const uint8_t*>(view->m_Pos);
            bytes.insert(bytes.end(), p, p + sizeof view->m_Pos);
            const auto* l = reinterpret_cast<const uint8_t*>(view->m_LookAt);
            bytes.insert(bytes.end(), l, l + sizeof view->m_LookAt);
        };
        CameraController_SetCameraMode(view, CAMMODE_SWING, 0, 0);
        for (int i = 0; i < 10; ++i) frame();
        ball.motionState = kBallFlying;
        ball.velocity[1] = 2.0f;
        ball.velocity[2] = 4.0f;
        CameraController_SetCameraMode(view, CAMMODE_BALLFLIGHT, 0, 0);
        // These two lines must follow the mode change, because starting the flight picks its own
        // sequence and can write its own estimate. Set earlier, they could be overwritten.
        view->m_pSequence = &sequence;
        view->m_Settings.m_LandingEstimate[2] = 100.0f;
        // The ball covers the 100 yards in 60 steps with its highest point, 10 yards, at step 30.
        // Measured against an estimate of 100, step 30 is exactly half-way and step 31 is the
        // first past the 0.5 threshold.
        for (int i = 0; i < 60; ++i) {
            ball.position[2] = 100.0f * i / 60.0f;
            ball.position[1] = 10.0f * std::sin(3.14159265f * i / 60.0f);
            frame();
        }
        ball.motionState = kBallStopped;
        CameraController_SetCameraMode(view, CAMMODE_POSTSHOT, 0, 0);
        for (int i = 0; i < 10; ++i) frame();
        return bytes;
    };
    const std::vector<uint8_t> first = run();
    // Makes sure that the run really got as far as the post-shot camera. Two runs stuck on the
    // first camera would also be equal and prove nothing.
    EXPECT_EQ(view->m_Settings.m_pCurLink, post);
    EXPECT_EQ(run(), first);
}

}  // namespace
