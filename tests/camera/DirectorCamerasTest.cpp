// The director's cameras around a shot and off the course: the shutter, heart-beat and vision cameras,
// the pre-shot, shot-select and cut-scene cameras, the club house, the museum's free camera and the
// ellipse orbit of a putt, on small hand-made camera tables and writer-made ground.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "hud/UIShotSelect.h"
#include "ai/SitDev.h"
#include "ai/Expert.h"
#include "anim/Skeleton.h"
#include "camera/CamVec.h"
#include "camera/CameraScript.h"
#include "camera/StaticCam.h"
#include "character/Character.h"
#include "createplayer/FECharRenderMgr.h"
#include "core/Input.h"
#include "core/Locale.h"
#include "core/Misc.h"
#include "core/UNetwork.h"
#include "course/TerrainGameData.h"
#include "game/GamePlayer.h"
#include "golferstate/BreakLine.h"
#include "graphics/Camera.h"
#include "hud/UICommentaryPopup.h"
#include "shot/MaterialTypes.h"
#include "shot/Physics.h"
#include "shot/PlaceBall.h"
#include "platform/base/Diag.h"
#include "tests/camera/CameraFixture.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/TerrainFixture.h"
#include "tools/writers/TerrainWriter.h"

namespace {

class DirectorCamTest : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        links.reserve(64);
        scripts.reserve(64);
        data = DynamicCamManager_t{};
        gDynamicCamManager = &data;
        Ter_NumOOBNetworks = 0;
        pbGuideNetPtr = nullptr;
        CoreShotInfo_t* shot = Shot();
        shot->ball = PhysicsBall_t{};
        shot->controller = 0;
        shot->shotType = 1;
        std::memset(shot->startPosition, 0, 16);
        std::memset(shot->secondPosition, 0, 16);
        gInput.channels[0].stick = Controller_StickInfo{128, 128, 128, 128, 0, 0};
        gInput.channels[0].padWord = 0;
        Misc_InitModule(1234);
        std::memset(gCameraFoci, 0, sizeof gCameraFoci);
    }
    void TearDown() override {
        if (tgd) {
            terrain_fixture::Release();
            terrain_fixture::ClearMaterials();
        }
        Ter_NumOOBNetworks = 0;
        gInput.channels[0].stick = Controller_StickInfo{128, 128, 128, 128, 0, 0};
        CameraTest::TearDown();
    }
    CoreShotInfo_t* Shot() { return GetGamePlayerCoreShotInfo(0); }
    TCharacter& Golfer() { return GiveGolfer(); }

    // Fairway over 500 x 500 yards around the origin, at the heights of an 11 x 11 grid of 50-yard cells
    // (all `height` when none are given); the cup at (cx, cy, cz).
    void Ground(float height, float cx, float cy, float cz, std::vector<float> heights = {}) {
        terrain_fixture::SetMaterials(materials, {{kMatClassFairway, 1, 0.5f}});
        Ter_gTerrainGameDataMgr.spTerrain = nullptr;
        if (heights.empty()) heights.assign(121, height);
        tgd = terrain_fixture::Install(writers::WriteTgd(
            writers::MakeTgdGrid(10, 10, -250.0f, -250.0f, 50.0f, heights, std::vector<uint8_t>(100, 0))));
        SetCup(cx, cy, cz);
    }
    void SetCup(float x, float y, float z) {
        for (auto& cup : tgd->Cups) {
            cup[0] = x;
            cup[1] = y;
            cup[2] = z;
            cup[3] = 1.0f;
        }
    }

    // A chain head of a shot state: a still camera at (x, y, z) looking at the origin.
    CameraChainLink* Chain(CameraShotState_e state, float x = 0.0f, float y = 5.0f, float z = -10.0f) {
        scripts.push_back(CameraScript_t{});
        CameraScript_t& sc = scripts.back();
        camvec::Set(sc.m_Position, x, y, z);
        sc.m_LookTracking = 24;
        sc.m_MaxHeight = 1000.0f;
        sc.m_FovStart = sc.m_FovEnd = 1.0f;
        sc.m_Flags61 = 1;
        links.push_back(CameraChainLink{});
        CameraChainLink& l = links.back();
        l.m_pScript = &sc;
        l.m_ShotState = state;
        l.m_Duration = 1.0f;
        data.m_pLinks = links.data();
        data.m_NumLinks = static_cast<int32_t>(links.size());
        return &l;
    }

    // A square area outline from (x0, z0) to (x1, z1), kept by the fixture.
    TNetwork* Square(float x0, float z0, float x1, float z1) {
        auto& bytes = networks.emplace_back(sizeof(TNetwork) + 4 * sizeof(TNetworkNode), 0);
        auto* n = reinterpret_cast<TNetwork*>(bytes.data());
        n->type = 1;
        n->count = 4;
        const float xs[4] = {x0, x1, x1, x0};
        const float zs[4] = {z0, z0, z1, z1};
        for (int i = 0; i < 4; ++i) {
            n->nodes()[i].pos[0] = xs[i];
            n->nodes()[i].pos[1] = 0.0f;
            n->nodes()[i].pos[2] = zs[i];
            n->nodes()[i].neighbour[0] = static_cast<int16_t>((i + 3) % 4);
            n->nodes()[i].neighbour[1] = static_cast<int16_t>((i + 1) % 4);
        }
        return n;
    }

    std::vector<CameraChainLink> links;
    std::vector<CameraScript_t> scripts;
    std::vector<std::vector<uint8_t>> networks;
    std::vector<TGD_MaterialInfo> materials;
    DynamicCamManager_t data;
    TGD_TerrainInfo* tgd = nullptr;
};

// ---- shutter, heart-beat and vision ------------------------------------------------------------------

TEST_F(DirectorCamTest, ShutterClosesOnASquaredCurveOpensLinearlyAndCutsAsItCloses) {
    Golfer().tags[2].time = 0.3f;  // shutters start at 0.1 and 0.2 s
    CameraChainLink* third = Chain(65);
    CameraScriptSettings_t& s = cc.m_Settings;
    s.m_ModeCount1 = 1;
    s.m_ModeValue2 = 0.15f;

    struct Case {
        float clock;  // the shutter clock before the frame
        float focus, overlay;
    } cases[] = {
        {-0.15f, 0.0f, 0.0f},   // closing starts dark-free
        {-0.03f, 0.4f, 0.32f},  // 0.5 x (2k)^2 while closing
        {0.03f, 0.4f, 0.4f},    // k itself while opening
        {0.0f, 0.5f, 0.5f},     // fully closed
    };
    for (const Case& c : cases) {
        std::memset(gCameraFades, 0, sizeof gCameraFades);
        s.m_ModeValue1 = c.clock;
        GolfCamera_ProcessShutterCamera(&cc, 0);
        EXPECT_EQ(gCameraFades[0].bOn, 1) << c.clock;
        EXPECT_NEAR(gCameraFoci[0].Colour[3], c.focus, 1e-5f) << c.clock;
        EXPECT_NEAR(gCameraFades[0].Colour[3], c.overlay, 1e-5f) << c.clock;
        EXPECT_FLOAT_EQ(gCameraFoci[0].fCentreX, 0.5f);
    }
    std::memset(gCameraFades, 0, sizeof gCameraFades);
    s.m_ModeValue1 = 0.2f;
    GolfCamera_ProcessShutterCamera(&cc, 0);
    EXPECT_EQ(gCameraFades[0].bOn, 0) << "no shutter outside its 0.15 s either side";

    // The switch happens on the frame whose clock crosses from below zero to zero or above.
    s.m_pCurLink = nullptr;
    s.m_ModeCount1 = 2;
    s.m_ModeValue1 = -0.0201f;
    GolfCamera_ProcessShutterCamera(&cc, 0);
    EXPECT_EQ(s.m_pCurLink, nullptr) << "still closing after this frame";
    GolfCamera_ProcessShutterCamera(&cc, 0);
    EXPECT_EQ(s.m_pCurLink, third) << "the third camera behind the closed shutter";
}

TEST_F(DirectorCamTest, ShutterCyclesAtThirdsOfTheImpactTime) {
    Golfer().tags[2].time = 0.3f;
    CameraScriptSettings_t& s = cc.m_Settings;
    std::vector<int> closedAt;
    for (int frame = 0; frame < 20; ++frame) {
        const int before = s.m_ModeCount1;
        GolfCamera_ProcessShutterCamera(&cc, 0);
        if (s.m_ModeCount1 != before) closedAt.push_back(frame);
    }
    // 0.02 s a frame: the clock passes 0.1 on frame 5 and 0.2 on frame 10.
    EXPECT_EQ(closedAt, (std::vector<int>{5, 10}));

    // Without a golfer both start at once, the second restarting the first.
    CameraController_InitOneCamera(&cc);
    gsCharacterSelection[0].character = nullptr;
    GolfCamera_ProcessShutterCamera(&cc, 0);
    GolfCamera_ProcessShutterCamera(&cc, 0);
    EXPECT_EQ(cc.m_Settings.m_ModeCount1, 2);
    EXPECT_FLOAT_EQ(cc.m_Settings.m_ModeValue1, -0.15f);
}

TEST_F(DirectorCamTest, HeartBeatLastsFourAndAHalfSecondsAndCutsOnEveryBeat) {
    Golfer().tags[2].time = 0.9f;
    CameraChainLink* beat[2] = {Chain(47, 1.0f), Chain(47, 2.0f)};
    CameraChainLink swing = *Chain(200, 9.0f);
    cc.m_pSwingLink = &swing;
    CameraController_SetCameraMode(&cc, CAMMODE_HEARTBEAT, 0, 0);
    CameraScriptSettings_t& s = cc.m_Settings;
    EXPECT_FLOAT_EQ(gGolfCamManager->m_HeartBeatSpeed, 0.2f) << "0.9 s to impact over 4.5 s";
    EXPECT_EQ(gGameEffectSettings.slowMoOn, 1);
    EXPECT_EQ(s.m_FadeState, CAMFADE_IN);
    EXPECT_TRUE(s.m_pCurLink == beat[0] || s.m_pCurLink == beat[1]);

    std::vector<CameraChainLink*> cuts;
    CameraChainLink* last = s.m_pCurLink;
    float seconds = 0.0f;
    for (int frame = 0; frame < 1000 && gGolfCamManager->m_bHeartBeatCam; ++frame) {
        CameraController_Idle(&cc, 0);
        seconds += 0.02f;
        if (s.m_pCurLink != last) cuts.push_back(last = s.m_pCurLink);
    }
    EXPECT_FALSE(gGolfCamManager->m_bHeartBeatCam);
    EXPECT_NEAR(seconds, 4.5f, 0.2f) << "one sequence: 4 beats of 0.5 s and 10 pulses of 0.25 s";
    ASSERT_EQ(cuts.size(), 4u) << "a cut on each beat";
    for (int i = 0; i < 3; ++i) EXPECT_NE(cuts[i], &swing);
    EXPECT_EQ(cuts[3], &swing) << "the last beat returns to the default swing camera";
    EXPECT_EQ(s.m_ModeCount1, 8);

    // Without a golfer the rate is 0.
    gsCharacterSelection[0].character = nullptr;
    GolfCamera_InitHeartBeatCamera(&cc, 0);
    EXPECT_EQ(gGolfCamManager->m_HeartBeatSpeed, 0.0f);
}

TEST_F(DirectorCamTest, VisionFliesBehindTheBallOnTheCupLineThenDownToIt) {
    Ground(0.0f, 0.0f, 0.0f, 10.0f);
    camvec::Set(Shot()->ball.position, 0.0f, 0.0f, 0.0f);
    camvec::Set(cc.m_Pos, 5.0f, 5.0f, 5.0f);
    cc.m_Settings.m_pCurLink = Chain(1);  // the present camera, which the flight starts from
    GolfCamera_InitKorvoVisionCam(&cc, 0);
    CameraChainLink& first = gGolfCamManager->m_GenLink[0];
    CameraChainLink& second = gGolfCamManager->m_GenLink[1];
    EXPECT_STREQ(first.m_pName, "KORVO VISION CAM");
    EXPECT_STREQ(second.m_pName, "KORVO VISION CAM");
    EXPECT_EQ(first.m_pNext, &second);
    EXPECT_EQ(second.m_pNext, nullptr);
    const float* a = first.m_pScript->m_Position;
    EXPECT_NEAR(a[0], 0.4f, 1e-5f) << "0.4 yards to the side";
    EXPECT_NEAR(a[1], 1.5f, 1e-5f);
    EXPECT_NEAR(a[2], -2.2f, 1e-5f) << "2.2 yards behind the ball";
    const float* b = second.m_pScript->m_Position;
    EXPECT_NEAR(b[1], 0.3f, 1e-5f);
    EXPECT_EQ(first.m_pScript->m_LookTracking, 10);
    EXPECT_FLOAT_EQ(first.m_Duration, 0.2f);
    EXPECT_FLOAT_EQ(second.m_Duration, 0.5f);
    EXPECT_EQ(cc.m_Settings.m_pNextLink, &first);
    EXPECT_EQ(cc.m_Settings.m_InterpType, CAMINTERP_FIXEDTARGET);
    EXPECT_FLOAT_EQ(cc.m_Settings.m_InterpTime, 0.5f);
}

// ---- pre-shot, shot-select and cut-scene ---------------------------------------------------------------

TEST_F(DirectorCamTest, PreShotTakesTheSequenceLinkAndConsumesEventsItMayNotSwitchOn) {
    CameraChainLink* pre = Chain(1, 1.0f);
    CameraChainLink* ready = Chain(1, 2.0f);
    CameraEventTrigger_t triggers[2] = {};
    triggers[0].m_Event = CAMEVENT_PRESHOT;
    triggers[0].m_pLink = pre;
    triggers[0].m_InterpType = CAMINTERP_CUT;
    triggers[0].m_NextEvent = CAMEVENT_NONE;
    triggers[1] = triggers[0];
    triggers[1].m_Event = CAMEVENT_PRESHOTDONE;
    triggers[1].m_pLink = ready;
    CameraSequence_t seq = {};
    seq.m_pName = "PRE";
    seq.m_pAltSequence = &seq;
    seq.m_MaxDist = 1000.0f;
    seq.m_MaxPinHeight = 1000.0f;
    seq.m_MinPinHeight = -1000.0f;
    seq.m_Weight = 1.0f;
    seq.m_NumTriggers = 2;
    seq.m_CourseMask = 0x80000000u;
    seq.m_ShotState = 1;
    seq.m_ClubClass = 15;
    seq.m_BallLieMask = 0xFF;
    seq.m_LandLieMask = 0xFF;
    seq.m_ParMask = -1;
    seq.m_pTriggers = triggers;
    data.m_pSequences = &seq;
    data.m_NumSequences = 1;
    data.m_pTriggers = triggers;
    data.m_NumTriggers = 2;

    // The pre-shot camera as its Init leaves it with this sequence.
    CameraController_SetCameraMode(&cc, CAMMODE_PRESHOT, 0, 0);
    CameraScriptSettings_t& s = cc.m_Settings;
    cc.m_pSequence = &seq;
    CameraScript_InterpToNewScript(&s, pre, 0, cc.m_Pos, cc.m_LookAt, CAMINTERP_CUT, 0.0f, 0.0f, CAMEVENT_NONE,
                                   0.0f);
    s.m_Event = s.m_HandledEvent = CAMEVENT_PRESHOT;

    // An event while the golfer's animation has under a second left is consumed without a switch.
    TCharacter& golfer = Golfer();
    golfer.bodyTime.end = 2.0f;
    golfer.bodyTime.current = 1.5f;
    s.m_Event = CAMEVENT_SWING;
    CameraController_Idle(&cc, 0);
    EXPECT_EQ(s.m_HandledEvent, CAMEVENT_SWING);
    EXPECT_EQ(s.m_pCurLink, pre);
    // The ready event always switches.
    s.m_Event = CAMEVENT_PRESHOTDONE;
    s.m_FadeState = CAMFADE_OUT;
    CameraController_Idle(&cc, 0);
    EXPECT_EQ(s.m_ModeCount1, 1);
    EXPECT_EQ(s.m_pCurLink, ready);
    EXPECT_EQ(s.m_FadeState, CAMFADE_IN) << "a faded view fades in once the golfer is ready";
}

TEST_F(DirectorCamTest, PreShotTakesACoursePlacedCameraOnDrawsUpToFifty) {
    StaticCam_Init();
    ASSERT_NE(gStaticCamManager, nullptr);
    CameraChainLink* placed = &gStaticCamManager->m_StaticLinks[0];
    CameraScript_t& ps = gStaticCamManager->m_StaticScripts[0];
    placed->m_pScript = &ps;
    ps.m_Flags = kStaticCamHumanAllowed | 32u;
    ps.m_LookTracking = 24;
    ps.m_MaxHeight = 1000.0f;
    gStaticCamManager->m_pRegion[0] = Square(-10.0f, -10.0f, 10.0f, 10.0f);
    gStaticCamManager->m_NumStaticCams = 1;
    int taken = 0;
    const int tries = 400;
    for (int i = 0; i < tries; ++i) {
        CameraController_InitOneCamera(&cc);
        gStaticCamManager->m_RollState[0] = STATICCAM_ACCEPTED;
        GolfCamera_InitPreShotCamera(&cc, 0);
        if (cc.m_Settings.m_pCurLink == placed) ++taken;
    }
    EXPECT_NEAR(static_cast<float>(taken) / tries, 0.51f, 0.08f);
    StaticCam_DeInit();
}

TEST_F(DirectorCamTest, ShotSelectClimbsRidgesAndWatchesABallOutOfBoundsFromItsOrigin) {
    // A ridge 6 yards high on the grid column at x = 0 ... the camera stands 10 yards behind the ball.
    std::vector<float> h(121, 0.0f);
    for (int row = 0; row < 11; ++row) h[row * 11 + 5] = 6.0f;  // x = 0
    Ground(0.0f, 0.0f, 0.0f, 0.0f, h);
    SetCup(20.0f, 0.0f, 0.0f);
    camvec::Set(Shot()->ball.position, 10.0f, 0.0f, 0.0f);
    GolfCamera_InitShotSelectCam(&cc, 0, 0);
    EXPECT_FLOAT_EQ(cc.m_Pos[0], 0.0f);
    EXPECT_FLOAT_EQ(cc.m_Pos[1], 2.0f) << "the Init does not climb";
    EXPECT_FLOAT_EQ(cc.m_LookAt[0], 20.0f);

    GolfCamera_ProcessShotSelectCam(&cc, 0, 0);
    EXPECT_FLOAT_EQ(cc.m_Pos[0], 0.0f);
    EXPECT_FLOAT_EQ(cc.m_Pos[1], 7.0f) << "2.0 raised in half-yard steps to a yard over the ridge";

    // Out of bounds: 11 yards behind the origin on the line from the ball, 3 up, looking at the ball.
    Ter_OOBNetworkList[0] = Square(-5.0f, -5.0f, 5.0f, 5.0f);
    Ter_NumOOBNetworks = 1;
    camvec::Set(Shot()->startPosition, 0.0f, 1.0f, 0.0f);
    camvec::Set(Shot()->ball.position, 0.0f, 0.0f, 30.0f);
    GolfCamera_ProcessShotSelectCam(&cc, 0, 1);
    EXPECT_FLOAT_EQ(cc.m_Pos[0], 0.0f);
    EXPECT_FLOAT_EQ(cc.m_Pos[1], 4.0f);
    EXPECT_FLOAT_EQ(cc.m_Pos[2], -11.0f);
    EXPECT_FLOAT_EQ(cc.m_LookAt[2], 30.0f);

    // A ball level with the cup's spot has no direction: the camera stands straight above it.
    Ter_NumOOBNetworks = 0;
    camvec::Set(Shot()->ball.position, 20.0f, 0.0f, 0.0f);
    GolfCamera_ProcessShotSelectCam(&cc, 0, 0);
    EXPECT_FLOAT_EQ(cc.m_Pos[0], 20.0f);
    EXPECT_FLOAT_EQ(cc.m_Pos[2], 0.0f);

    // While the balls are chosen the camera stands behind the ball the screen shows, whoever is given.
    gUIShotSelect.mShownPlayer = 1;
    camvec::Set(GetGamePlayerCoreShotInfo(1)->ball.position, 0.0f, 0.0f, 0.0f);
    GolfCamera_InitShotSelectCam(&cc, 0, 0);
    EXPECT_FLOAT_EQ(cc.m_Pos[0], -10.0f);
    GolfCamera_InitShotSelectCam(&cc, 0, 1);
    EXPECT_FLOAT_EQ(cc.m_Pos[0], 20.0f) << "in flight the player given";
    gUIShotSelect.mShownPlayer = 0;
}

// ---- club house, museum and ellipse orbit -------------------------------------------------------------

TEST_F(DirectorCamTest, ClubHouseHoldsItsFramingWithNoFade) {
    gCameraFades[0].Colour[3] = 0.7f;
    GolfCamera_ProcessClubHouseCamera(&cc, 0);
    EXPECT_FLOAT_EQ(cc.m_Pos[0], 1.0f);
    EXPECT_FLOAT_EQ(cc.m_Pos[1], 2.8557f);
    EXPECT_FLOAT_EQ(cc.m_Pos[2], -1.1148f);
    EXPECT_FLOAT_EQ(cc.m_LookAt[2], -5.1148f);
    EXPECT_EQ(gCameraFades[0].bOn, 1);
    EXPECT_EQ(gCameraFades[0].Colour[3], 0.0f);
}

TEST_F(DirectorCamTest, MuseumSticksHaveADeadZoneAndMoveByTheirStrength) {
    struct Case {
        uint8_t forward;  // byte 3
        float dz;         // the camera's move along z (it looks down -z... see below)
    } cases[] = {{128, 0.0f}, {80, 0.0f}, {176, 0.0f}, {79, 0.25f / 80.0f}, {0, 0.25f}, {255, -0.25f * 79 / 80}};
    for (const Case& c : cases) {
        camvec::Set(cc.m_Pos, 0.0f, 5.0f, 0.0f);
        camvec::Set(cc.m_LookAt, 0.0f, 5.0f, 10.0f);  // looking level along +z
        gInput.channels[0].stick.mainY = c.forward;
        GolfCamera_ProcessMuseumNavCamera(&cc, 0);
        EXPECT_NEAR(cc.m_Pos[2], c.dz, 1e-6f) << int(c.forward);
        EXPECT_NEAR(cc.m_LookAt[2], 10.0f + c.dz, 1e-5f) << int(c.forward);
    }
}

TEST_F(DirectorCamTest, MuseumTiltStopsShortOfEightyFiveDegreesAndOutOfBoundsMovesAreUndone) {
    // A tilt up from 84.5 degrees would pass 85: it is not taken at all.
    const float pitch = 84.5f * 3.14159265f / 180.0f;
    camvec::Set(cc.m_Pos, 0.0f, 5.0f, 0.0f);
    camvec::Set(cc.m_LookAt, 0.0f, 5.0f + std::sin(pitch), std::cos(pitch));
    gInput.channels[0].stick.subY = 0;  // full strength: 0.015 radians
    GolfCamera_ProcessMuseumNavCamera(&cc, 0);
    EXPECT_NEAR(cc.m_LookAt[1], 5.0f + std::sin(pitch), 1e-6f);
    // From level it tilts 0.015 radians up, one yard from the camera.
    camvec::Set(cc.m_LookAt, 0.0f, 5.0f, 3.0f);
    GolfCamera_ProcessMuseumNavCamera(&cc, 0);
    EXPECT_NEAR(cc.m_LookAt[1], 5.0f + std::sin(0.015f), 1e-5f);
    EXPECT_NEAR(cc.m_LookAt[2], std::cos(0.015f), 1e-5f);
    gInput.channels[0].stick.subY = 128;

    // Out of bounds: all of the frame's moves are undone, the height buttons too.
    Ter_OOBNetworkList[0] = Square(-1.0f, -1.0f, 1.0f, 1.0f);
    Ter_NumOOBNetworks = 1;
    camvec::Set(cc.m_Pos, 0.0f, 5.0f, 0.9f);
    camvec::Set(cc.m_LookAt, 0.0f, 5.0f, 10.0f);
    gInput.channels[0].stick.mainY = 0;
    gInput.channels[0].padWord = Input_uiMap(static_cast<PadButtons_e>(72), 1);
    GolfCamera_ProcessMuseumNavCamera(&cc, 0);
    EXPECT_FLOAT_EQ(cc.m_Pos[2], 0.9f);
    EXPECT_FLOAT_EQ(cc.m_Pos[1], 5.0f);
    // Inside, the same frame moves forward and up.
    camvec::Set(cc.m_Pos, 0.0f, 5.0f, 0.0f);
    GolfCamera_ProcessMuseumNavCamera(&cc, 0);
    EXPECT_FLOAT_EQ(cc.m_Pos[2], 0.25f);
    EXPECT_FLOAT_EQ(cc.m_Pos[1], 5.05f);
}

TEST_F(DirectorCamTest, MuseumStaysBetweenClearanceAndCeiling) {
    Ground(2.0f, 0.0f, 0.0f, 0.0f);
    struct Case {
        float y, want;
    } cases[] = {{1.0f, 2.2f}, {2.2f, 2.2f}, {10.0f, 10.0f}, {12.0f, 10.0f}, {5.0f, 5.0f}};
    for (const Case& c : cases) {
        camvec::Set(cc.m_Pos, 0.0f, c.y, 0.0f);
        camvec::Set(cc.m_LookAt, 0.0f, c.y, 10.0f);
        GolfCamera_ProcessMuseumNavCamera(&cc, 0);
        EXPECT_FLOAT_EQ(cc.m_Pos[1], c.want) << c.y;
        EXPECT_FLOAT_EQ(cc.m_LookAt[1], c.want) << "the look-at point moves with it";
    }
}

TEST_F(DirectorCamTest, EllipseOrbitFramesAPuttFromBeyondTheCupAndCirclesAtAFixedRate) {
    Ground(0.0f, 0.0f, 0.0f, 10.0f);
    CoreShotInfo_t* shot = Shot();
    shot->shotType = 0;
    shot->putterClass = 0;
    const float putt = EXPERT_GetPlrPuttDistanceInYards(0);
    camvec::Set(shot->ball.position, 0.0f, 0.0f, 0.0f);

    // A cup nearer than the putt's reach: the camera stands 4.75 yards beyond the reach.
    SetCup(0.0f, 0.0f, putt * 0.5f);
    GolfCamera_InitEllipseOrbitCamera(&cc, 0, 1);
    EXPECT_NEAR(cc.m_Pos[2], putt + 4.75f, 1e-4f);
    EXPECT_NEAR(cc.m_Pos[1], 1.15f, 1e-5f);
    // A cup beyond the reach: 4.75 beyond the cup; the look-at point in the middle, level with the camera.
    SetCup(0.0f, 0.0f, putt + 20.0f);
    GolfCamera_InitEllipseOrbitCamera(&cc, 0, 1);
    const float far = putt + 20.0f + 4.75f, nearZ = -4.75f;
    EXPECT_NEAR(cc.m_Pos[2], far, 1e-4f);
    EXPECT_NEAR(cc.m_LookAt[2], (far + nearZ) / 2.0f, 1e-4f);
    EXPECT_FLOAT_EQ(cc.m_LookAt[1], cc.m_Pos[1]);
    const GolfCamEllipseOrbit_t& orbit = gGolfCamManager->m_EllipseOrbit;
    EXPECT_NEAR(orbit.m_OrbitRadius, (far - nearZ) / 2.0f, 1e-4f);
    EXPECT_NEAR(orbit.m_OrbitAxis[2], 1.0f, 1e-6f);

    // With the stick held the camera circles at 0.7^3 x 0.1 radians a frame, on the circle.
    gInput.channels[0].stick.mainX = 0;
    for (int i = 0; i < 10; ++i) GolfCamera_ProcessEllipseOrbitCamera(&cc, 0);
    EXPECT_NEAR(orbit.m_OrbitAngle, 10 * 0.0343f, 1e-4f);
    const float dx = cc.m_Pos[0] - cc.m_LookAt[0], dz = cc.m_Pos[2] - cc.m_LookAt[2];
    EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), orbit.m_OrbitRadius, 1e-3f);
    gInput.channels[0].stick.mainX = 255;
    GolfCamera_ProcessEllipseOrbitCamera(&cc, 0);
    EXPECT_NEAR(orbit.m_OrbitAngle, 9 * 0.0343f, 1e-4f);
}

TEST_F(DirectorCamTest, EllipseOrbitLeavesOtherShotsAndAZeroRadiusAlone) {
    Ground(0.0f, 0.0f, 0.0f, 10.0f);
    CoreShotInfo_t* shot = Shot();
    shot->shotType = 1;
    camvec::Set(cc.m_Pos, 7.0f, 7.0f, 7.0f);
    gGolfCamManager->m_EllipseOrbit.m_OrbitAngle = 0.5f;
    GolfCamera_InitEllipseOrbitCamera(&cc, 0, 1);
    gInput.channels[0].stick.mainX = 0;
    GolfCamera_ProcessEllipseOrbitCamera(&cc, 0);
    EXPECT_FLOAT_EQ(cc.m_Pos[0], 7.0f) << "not a putt: untouched";
    EXPECT_FLOAT_EQ(gGolfCamManager->m_EllipseOrbit.m_OrbitAngle, 0.5f);

    // A zero radius holds the camera still (no division by zero).
    shot->shotType = 0;
    gGolfCamManager->m_EllipseOrbit.m_OrbitRadius = 0.0f;
    camvec::Set(cc.m_Pos, 1.0f, 2.0f, 3.0f);
    GolfCamera_ProcessEllipseOrbitCamera(&cc, 0);
    EXPECT_FLOAT_EQ(cc.m_Pos[0], 1.0f);
    EXPECT_FLOAT_EQ(cc.m_Pos[2], 3.0f);
    EXPECT_TRUE(std::isfinite(gGolfCamManager->m_EllipseOrbit.m_OrbitAngle));
}

// ---- green roll and place ball ------------------------------------------------------------------------

// The break line's preview ball follows a scripted path: one point a physics step, at rest after the last.
struct ScriptedRoll {
    const float (*path)[4] = nullptr;
    int32_t count = 0;
    int32_t step = 0;
};
ScriptedRoll gScriptedRoll;
void ScriptedRollStep(PhysicsBall_t* ball, float, float) {
    ScriptedRoll& s = gScriptedRoll;
    std::memcpy(ball->prevPosition, ball->position, sizeof ball->position);
    if (s.step < s.count) {
        std::memcpy(ball->position, s.path[s.step], sizeof ball->position);
        ball->motionState = kBallRolling;
    } else {
        ball->motionState = kBallStopped;
    }
    ++s.step;
}

class GreenRollTest : public DirectorCamTest {
protected:
    void SetUp() override {
        DirectorCamTest::SetUp();
        Ground(0.0f, 0.0f, 0.0f, 200.0f);
        Shot()->shotType = 0;
        camvec::Set(Shot()->target, 0.0f, 0.0f, 10.0f);
        gViewControllers[0].eActivePlayer = 0;
        BreakLine::InitModule();
        BreakLine::InitForHole();
        gBreakLineStep = &ScriptedRollStep;
    }
    void TearDown() override {
        gBreakLineStep = &Physics_TimedSimulation;
        BreakLine::CloseAfterHole();
        BreakLine::CloseModule();
        gScriptedRoll = ScriptedRoll{};
        DirectorCamTest::TearDown();
    }
    // A putt's preview along +z from the origin, `spacing` yards a step, at rest after `steps` steps.
    void Putt(int32_t steps, float spacing = 0.5f) {
        path.assign(static_cast<size_t>(steps), {});
        for (int32_t i = 0; i < steps; ++i) {
            path[i][2] = spacing * static_cast<float>(i + 1);
            path[i][3] = 1.0f;
        }
        gScriptedRoll.path = reinterpret_cast<const float(*)[4]>(path.data());
        gScriptedRoll.count = steps;
        gScriptedRoll.step = 0;
    }
    // Frames until the ride is done (at most `limit`).
    int Ride(int limit) {
        int frames = 0;
        while (frames < limit && !GolfCamera_GreenRollDone(&cc, 2.0f)) {
            GolfCamera_ProcessGreenRollCamera(&cc, 0);
            ++frames;
        }
        return frames;
    }
    const GolfCamGreenRoll_t& Roll() { return gGolfCamManager->m_GreenRoll; }
    struct Point {
        float v[4];
        float& operator[](int k) { return v[k]; }
    };
    std::vector<Point> path;
};

TEST_F(GreenRollTest, ATenStepPuttIsRiddenToItsLastPoint) {
    Putt(10);
    GolfCamera_InitGreenRollCamera(&cc, 0);
    // Ten moving steps, then the step at which the ball rests: it is put back on the last point.
    EXPECT_EQ(Roll().m_GreenRollFrameCount, 11);
    EXPECT_EQ(Roll().m_GreenRollState, 2);
    ASSERT_NE(gBreakLineMgr, nullptr);
    EXPECT_EQ(gBreakLineMgr->line.visible, 1);
    EXPECT_EQ(gBreakLineMgr->drawCount, gBreakLineMgr->line.vertexCount);
    EXPECT_GT(gBreakLineMgr->line.vertexCount, 2);
    // 7 yards behind the first point against the roll, 2.33 above; looking at the last point (the roll
    // is shorter than the 24-point look-ahead).
    EXPECT_NEAR(cc.m_Pos[2], 0.5f - 7.0f, 1e-5f);
    EXPECT_NEAR(cc.m_Pos[1], 2.3333333f, 1e-5f);
    EXPECT_NEAR(cc.m_LookAt[2], 5.0f, 1e-5f);
    EXPECT_NEAR(Roll().m_GreenRollLookDist, 4.5f, 1e-5f);
    EXPECT_TRUE(GolfCamera_GreenRollInitialPause(&cc));

    GetGamePlayer(0)->predictedBall.motionState = kBallStopped;
    const int frames = Ride(1000);
    // Each step keeps the player's prediction ball rolling.
    EXPECT_EQ(GetGamePlayer(0)->predictedBall.motionState, kBallRolling);
    EXPECT_EQ(Roll().m_GreenRollIndex, 10);
    EXPECT_NEAR(cc.m_Pos[2], 5.0f, 1e-4f);
    // 11.5 yards at 0.07 a frame.
    EXPECT_NEAR(frames, 11.5f / 0.07f, 2.0f);
}

TEST_F(GreenRollTest, LongRollsAreCutAndPreviewsThatNeverRestStop) {
    Putt(600, 0.05f);
    GolfCamera_InitGreenRollCamera(&cc, 0);
    EXPECT_EQ(Roll().m_GreenRollFrameCount, 575);
    Ride(5000);
    EXPECT_EQ(Roll().m_GreenRollIndex, 574);

    DiagCapture diag;
    SetCup(0.0f, 0.0f, 100.0f);
    Putt(200000, 0.00001f);  // creeps towards the cup and never rests
    GolfCamera_InitGreenRollCamera(&cc, 0);
    EXPECT_EQ(gScriptedRoll.step, 57600);
    EXPECT_TRUE(diag.contains("57600"));
    EXPECT_EQ(Roll().m_GreenRollFrameCount, 575);
}

TEST_F(GreenRollTest, APuttThatDropsEndsAtTheCupAndTheRideEndsBesideIt) {
    SetCup(0.0f, 0.0f, 2.5f);
    Putt(10);
    GolfCamera_InitGreenRollCamera(&cc, 0);
    EXPECT_EQ(Roll().m_GreenRollFrameCount, 5) << "the fifth step reaches the cup";

    // Done beside the cup whatever the camera's height, not before.
    SetCup(0.0f, 0.0f, 100.0f);
    Putt(300);
    GolfCamera_InitGreenRollCamera(&cc, 0);
    camvec::Set(cc.m_Pos, 0.0f, 50.0f, 98.01f);
    EXPECT_TRUE(GolfCamera_GreenRollDone(&cc, 2.0f));
    camvec::Set(cc.m_Pos, 0.0f, 0.0f, 97.99f);
    EXPECT_FALSE(GolfCamera_GreenRollDone(&cc, 2.0f));
}

TEST_F(GreenRollTest, TheCameraSinksTowardsThePathAndLooksFurtherAhead) {
    Putt(500, 0.05f);
    camvec::Set(cc.m_LookAt, 0.0f, 30.0f, 0.0f);
    GolfCamera_InitGreenRollCamera(&cc, 0);
    EXPECT_LE(cc.m_LookAt[1], 0.0f) << "never above the ball";
    float offset = Roll().m_GreenRollHeightOffset;
    int fastFrames = 0;
    for (int i = 0; i < 300; ++i) {
        GolfCamera_ProcessGreenRollCamera(&cc, 0);
        const float now = Roll().m_GreenRollHeightOffset;
        if (offset >= 1.5f) {
            EXPECT_NEAR(offset - now, 0.02f, 1e-5f) << "frame " << i;
            ++fastFrames;
        } else {
            EXPECT_LT(offset - now, 0.02f) << "slower below 1.5";
        }
        EXPECT_GE(now, 0.0f);
        EXPECT_GE(cc.m_Pos[1], 0.25f - 1e-4f) << "clear of the ground";
        offset = now;
    }
    EXPECT_EQ(fastFrames, 42) << "2.3333 down to under 1.5 at 0.02 a frame";
    EXPECT_EQ(Roll().m_GreenRollLookAhead, 48);
}

TEST_F(DirectorCamTest, PlaceBallHangsBehindTheTargetAndEasesOverTheGround) {
    Ground(0.0f, 0.0f, 0.0f, 200.0f);
    GamePlayer* gp = GetGamePlayer(0);
    camvec::Set(gp->bpTarget, 10.0f, 0.0f, 20.0f);
    PlaceBall_ClearMomentums(0);
    GetGamePlayer(0)->validDrop = 0;
    CameraController_SetCameraMode(&cc, CAMMODE_PLACEBALL, 0, 0);
    GolfCamera_ProcessPlaceBallCamera(&cc, 0);
    EXPECT_NEAR(cc.m_Pos[0], 10.0f, 1e-4f);
    EXPECT_NEAR(cc.m_Pos[1], 3.4202f, 1e-4f);
    EXPECT_NEAR(cc.m_Pos[2], 20.0f + 9.3969f, 1e-4f);
    EXPECT_EQ(cc.m_Settings.m_ModeCount1, 1);
    // A quarter turn swings the camera about the target at once.
    GetGamePlayer(0)->placeHeading = 3.14159265f / 2.0f;
    GolfCamera_ProcessPlaceBallCamera(&cc, 0);
    EXPECT_NEAR(cc.m_Pos[0], 10.0f - 9.3969f, 1e-4f);
    EXPECT_NEAR(cc.m_Pos[2], 20.0f, 1e-4f);

    // A target up a step on a valid drop location raises the reference at once; elsewhere it creeps
    // 0.1 a frame while under the tee or cup band.
    GetGamePlayer(0)->placeHeading = 0.0f;
    gp->bpTarget[1] = 2.0f;
    GetGamePlayer(0)->validDrop = 1;
    GolfCamera_ProcessPlaceBallCamera(&cc, 0);
    EXPECT_FLOAT_EQ(cc.m_Settings.m_GroundHeight, 2.0f);
    GetGamePlayer(0)->validDrop = 0;
    SetCup(0.0f, 5.0f, 200.0f);
    gp->bpTarget[1] = 4.0f;
    GolfCamera_ProcessPlaceBallCamera(&cc, 0);
    EXPECT_NEAR(cc.m_Settings.m_GroundHeight, 2.1f, 1e-5f);
    GolfCamera_ProcessPlaceBallCamera(&cc, 0);
    EXPECT_NEAR(cc.m_Settings.m_GroundHeight, 2.2f, 1e-5f);

    // A camera under the ground jumps straight up to its wanted height.
    cc.m_Settings.m_GroundHeight = 0.0f;
    gp->bpTarget[1] = 0.0f;
    SetCup(0.0f, 0.0f, 200.0f);
    cc.m_Pos[1] = -1.0f;
    GolfCamera_ProcessPlaceBallCamera(&cc, 0);
    EXPECT_NEAR(cc.m_Pos[1], 3.4202f, 1e-4f);

    // The look-at point follows a sunken target but never more than 5 yards under the camera.
    gp->bpTarget[1] = -100.0f;
    for (int i = 0; i < 20; ++i) GolfCamera_ProcessPlaceBallCamera(&cc, 0);
    EXPECT_NEAR(cc.m_LookAt[1], cc.m_Pos[1] - 5.0f, 1e-4f);

    // A frame of no time moves nothing.
    const float x = cc.m_Pos[0];
    GetGamePlayer(0)->placeHeading = 1.0f;
    gg.frameTime = 0.0f;
    GolfCamera_ProcessPlaceBallCamera(&cc, 0);
    EXPECT_EQ(cc.m_Pos[0], x);
    PlaceBall_ClearMomentums(0);
    GetGamePlayer(0)->validDrop = 0;
}

TEST_F(DirectorCamTest, InactivityMovesOnOnlyAfterTenSecondsAndStaysWhenNothingElseIsThere) {
    CameraChainLink* a = Chain(148, 1.0f);
    CameraChainLink* b = Chain(148, 2.0f);
    CameraEventTrigger_t triggers[2] = {};
    for (int i = 0; i < 2; ++i) {
        triggers[i].m_Event = CAMEVENT_SWING;
        triggers[i].m_pLink = i == 0 ? a : b;
        triggers[i].m_InterpType = CAMINTERP_CUT;
        triggers[i].m_NextEvent = CAMEVENT_NONE;
    }
    CameraSequence_t seq = {};
    seq.m_pAltSequence = &seq;
    seq.m_pTriggers = triggers;
    seq.m_NumTriggers = 2;
    CameraScriptSettings_t& s = cc.m_Settings;
    const auto frameAt = [&](float time) {
        cc.m_pSequence = &seq;
        CameraScript_InterpToNewScript(&s, a, 0, cc.m_Pos, cc.m_LookAt, CAMINTERP_CUT, 0.0f, 0.0f, CAMEVENT_NONE,
                                       0.0f);
        s.m_Time = time;
        s.m_ModeCount1 = 1;  // the golfer is ready: a change is allowed
        GolfCamera_ProcessInactivityCamera(&cc, 0);
        return s.m_pCurLink;
    };
    int moved = 0;
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(frameAt(9.9f), a) << "never before 10 s";
        CameraChainLink* now = frameAt(10.5f);
        EXPECT_TRUE(now == a || now == b);
        if (now == b) ++moved;
    }
    EXPECT_GT(moved, 5) << "half the time it draws again from the sequence";

    // With only the running link in the sequence and no other sequence, the camera stays.
    seq.m_NumTriggers = 1;
    for (int i = 0; i < 20; ++i) EXPECT_EQ(frameAt(11.0f), a);
}

// ---- fly-by -------------------------------------------------------------------------------------------

TEST_F(DirectorCamTest, FlybyStartsOnItsRouteAndTheRecorderSpeedsPausesAndEases) {
    StaticCam_Init();
    ASSERT_NE(gStaticCamManager, nullptr);
    CameraChainLink* first = &gStaticCamManager->m_FlybyLinks[0];
    first->m_pScript = &gStaticCamManager->m_FlybyScripts[0];
    first->m_pNext = &gStaticCamManager->m_FlybyLinks[1];
    first->m_Duration = 3.0f;
    first->m_InterpType = CAMINTERP_SPLINE;
    gStaticCamManager->m_pFlybyRouteStart[3] = first;
    gStaticCamManager->m_FlybyRouteLength[3] = 42.0f;
    gStaticCamManager->m_bStaticCamsLinked = 1;
    gGolfCamManager->m_FlyByRoute = 3;
    GolfCamera_InitFlyByCamera(&cc, 0);
    CameraScriptSettings_t& s = cc.m_Settings;
    EXPECT_EQ(s.m_pCurLink, first);
    EXPECT_EQ(s.m_pNextLink, first->m_pNext);
    EXPECT_FLOAT_EQ(s.m_InterpTime, 3.0f);
    EXPECT_FLOAT_EQ(s.m_FlybyInfo[2], 42.0f);
    EXPECT_FLOAT_EQ(GolfCamera_FlybyVcr().timeScalar, 1.25f);
    gGolfCamManager->m_FlyByRoute = 4;  // a route without a first point
    GolfCamera_InitFlyByCamera(&cc, 0);
    EXPECT_EQ(s.m_pCurLink, nullptr);
    StaticCam_DeInit();

    // The recorder, with no route running.
    uint32_t& pad = gInput.channels[0].padWord;
    pad = Input_uiMap(static_cast<PadButtons_e>(39), 1);
    GolfCamera_ProcessFlyByCamera(&cc, 0);
    EXPECT_FLOAT_EQ(GolfCamera_FlybyVcr().timeScalar, 1.25f * 1.05f);
    for (int i = 0; i < 200; ++i) GolfCamera_ProcessFlyByCamera(&cc, 0);
    EXPECT_FLOAT_EQ(GolfCamera_FlybyVcr().timeScalar, 50.0f);
    pad = 0;
    GolfCamera_ProcessFlyByCamera(&cc, 0);
    EXPECT_FLOAT_EQ(GolfCamera_FlybyVcr().timeScalar, 40.0f) << "eases back by 20% a frame";
    for (int i = 0; i < 30; ++i) GolfCamera_ProcessFlyByCamera(&cc, 0);
    EXPECT_FLOAT_EQ(GolfCamera_FlybyVcr().timeScalar, 1.25f);

    pad = Input_uiMap(static_cast<PadButtons_e>(38), 0);
    GolfCamera_ProcessFlyByCamera(&cc, 0);
    EXPECT_EQ(GolfCamera_FlybyVcr().paused, 1);
    pad = 0;
    GolfCamera_ProcessFlyByCamera(&cc, 0);
    EXPECT_FLOAT_EQ(GolfCamera_FlybyVcr().timeScalar, 0.001f) << "a paused route creeps";
    pad = Input_uiMap(static_cast<PadButtons_e>(38), 0);
    GolfCamera_ProcessFlyByCamera(&cc, 0);
    EXPECT_EQ(GolfCamera_FlybyVcr().paused, 0);
}

// Where commentary is written (language 1), the initial fly-by's popup opens on the step in which the
// route's fade-in completes, and the route then stands still until the fly-by state lets it go on.
TEST_F(DirectorCamTest, InLanguageOneTheFlybyOpensItsPopupAsTheFadeInEndsAndHoldsTheRoute) {
    StaticCam_Init();
    ASSERT_NE(gStaticCamManager, nullptr);
    CameraChainLink* first = &gStaticCamManager->m_FlybyLinks[0];
    CameraChainLink* second = &gStaticCamManager->m_FlybyLinks[1];
    first->m_pScript = &gStaticCamManager->m_FlybyScripts[0];
    second->m_pScript = &gStaticCamManager->m_FlybyScripts[1];
    first->m_pNext = second;
    first->m_Duration = second->m_Duration = 3.0f;
    first->m_InterpType = second->m_InterpType = CAMINTERP_CUT;
    gStaticCamManager->m_pFlybyRouteStart[3] = first;
    gStaticCamManager->m_FlybyRouteLength[3] = 42.0f;
    gStaticCamManager->m_bStaticCamsLinked = 1;
    gGolfCamManager->m_FlyByRoute = 3;
    const int32_t savedLanguage = currentLanguage;
    struct Case {
        const char* what;
        int32_t language;
        uint8_t french, asked;
        bool fadeEnds, held;
    } cases[] = {
        {"language 1, asked for, the fade-in ends", 1, 1, 1, true, true},
        {"the fade-in still running", 1, 1, 1, false, false},
        {"not asked for by the initial fly-by", 1, 1, 0, true, false},
        {"spoken commentary", 0, 0, 0, true, false},
    };
    for (const Case& c : cases) {
        UICommentaryPopup::Inst() = UICommentaryPopup{};
        GolfCamera_InitFlyByCamera(&cc, 0);
        CameraScriptSettings_t& s = cc.m_Settings;
        ASSERT_EQ(s.m_pCurLink, first);
        currentLanguage = c.language;
        gg.frenchConsole = c.french;
        gg.languageIsOne = c.asked;
        sNumDelayedFlyBys = 1;  // the reactions hold a written comment for the fly-by
        s.m_FadeState = CAMFADE_IN;
        s.m_FadeDuration = 0.5f;
        s.m_FadeTime = c.fadeEnds ? 0.6f : 0.0f;
        GolfCamera_ProcessFlyByCamera(&cc, 0);
        EXPECT_EQ(cc.m_bFlyByHeld != 0, c.held) << c.what;
        EXPECT_EQ(UICommentaryPopup::Inst().IsPopupActive(), c.held) << c.what;
        const float time = s.m_Time;
        GolfCamera_ProcessFlyByCamera(&cc, 0);
        EXPECT_EQ(s.m_Time == time, c.held) << c.what << ": the route stands still only while held";
    }
    UICommentaryPopup::Inst() = UICommentaryPopup{};
    currentLanguage = savedLanguage;
    gg.frenchConsole = gg.languageIsOne = 0;
    sNumDelayedFlyBys = 0;
    StaticCam_DeInit();
}

// A fly-by whose popup is up before its first step (the mid-hole fly-by opens it at once) stands on its
// route's first point while the popup holds it, instead of showing the previous camera; the route does not
// move on, and once placed the camera is left alone until the popup closes.
TEST_F(DirectorCamTest, AFlybyHeldBeforeItsFirstStepStandsOnItsRoutesFirstPoint) {
    StaticCam_Init();
    ASSERT_NE(gStaticCamManager, nullptr);
    CameraChainLink* first = &gStaticCamManager->m_FlybyLinks[0];
    CameraChainLink* second = &gStaticCamManager->m_FlybyLinks[1];
    first->m_pScript = &gStaticCamManager->m_FlybyScripts[0];
    second->m_pScript = &gStaticCamManager->m_FlybyScripts[1];
    first->m_pScript->m_Position[0] = 10.0f;
    first->m_pScript->m_Position[1] = 20.0f;
    first->m_pScript->m_Position[2] = 30.0f;
    first->m_pNext = second;
    first->m_Duration = second->m_Duration = 3.0f;
    first->m_InterpType = second->m_InterpType = CAMINTERP_CUT;
    gStaticCamManager->m_pFlybyRouteStart[3] = first;
    gStaticCamManager->m_FlybyRouteLength[3] = 42.0f;
    gStaticCamManager->m_bStaticCamsLinked = 1;
    gGolfCamManager->m_FlyByRoute = 3;
    gg.frameTime = 0.02f;

    CameraController_SetCameraMode(&cc, CAMMODE_FLYBY, 0, 0);
    const float elsewhere[4] = {-5.0f, 1.0f, -5.0f, 1.0f};
    std::memcpy(cc.m_Pos, elsewhere, sizeof elsewhere);
    UICommentaryPopup::Inst().active = 1;
    CameraController_Idle(&cc, 0);
    EXPECT_FLOAT_EQ(cc.m_Pos[0], 10.0f);
    EXPECT_FLOAT_EQ(cc.m_Pos[1], 20.0f);
    EXPECT_FLOAT_EQ(cc.m_Pos[2], 30.0f);
    EXPECT_EQ(cc.m_Settings.m_pCurLink, first);
    EXPECT_FLOAT_EQ(cc.m_Settings.m_Time, 0.0f) << "the route does not move on";
    std::memcpy(cc.m_Pos, elsewhere, sizeof elsewhere);
    CameraController_Idle(&cc, 0);
    EXPECT_FLOAT_EQ(cc.m_Pos[0], -5.0f) << "placed once";

    // The opening fly-by stepped before its popup opened: the held camera stays where it flew.
    UICommentaryPopup::Inst().active = 0;
    CameraController_SetCameraMode(&cc, CAMMODE_FLYBY, 0, 0);
    CameraController_Idle(&cc, 0);
    std::memcpy(cc.m_Pos, elsewhere, sizeof elsewhere);
    UICommentaryPopup::Inst().active = 1;
    CameraController_Idle(&cc, 0);
    EXPECT_FLOAT_EQ(cc.m_Pos[0], -5.0f);
    UICommentaryPopup::Inst() = UICommentaryPopup{};
    StaticCam_DeInit();
}

TEST_F(DirectorCamTest, FlybyYawWrapsAndPitchStaysInItsBand) {
    GolfCamera_InitFlyByCamera(&cc, 0);
    cc.m_Settings.m_FlybyInfo[0] = 0.5f;  // under way: the view may be turned
    uint32_t& pad = gInput.channels[0].padWord;
    pad = Input_uiMap(static_cast<PadButtons_e>(13), 1) | Input_uiMap(static_cast<PadButtons_e>(20), 1);
    bool wrapped = false;
    float lastPan = 0.0f;
    for (int i = 0; i < 400; ++i) {
        GolfCamera_ProcessFlyByCamera(&cc, 0);
        cc.m_Settings.m_FlybyInfo[0] = 0.5f;
        const GolfCamFlybyVcr_t& v = GolfCamera_FlybyVcr();
        EXPECT_LE(std::fabs(v.panAngle), 3.14159266f);
        EXPECT_GE(v.pitchAngle, 0.0f);
        EXPECT_LE(v.pitchAngle, 1.0472f);
        if (v.panAngle < lastPan) wrapped = true;
        lastPan = v.panAngle;
    }
    EXPECT_TRUE(wrapped) << "turning left passes pi and wraps to -pi";
    EXPECT_GT(GolfCamera_FlybyVcr().pitchAngle, 0.9f);
    pad = Input_uiMap(static_cast<PadButtons_e>(19), 1);
    for (int i = 0; i < 400; ++i) GolfCamera_ProcessFlyByCamera(&cc, 0);
    EXPECT_GE(GolfCamera_FlybyVcr().pitchAngle, 0.0f);
    EXPECT_LT(GolfCamera_FlybyVcr().pitchAngle, 0.2f);
    pad = 0;
}

// ---- a scripted run twice ------------------------------------------------------------------------------

TEST_F(GreenRollTest, AScriptedRunTwiceGivesIdenticalCameraBytes) {
    const auto run = [&] {
        std::vector<uint8_t> bytes;
        const auto keep = [&] {
            const auto* p = reinterpret_cast<const uint8_t*>(cc.m_Pos);
            bytes.insert(bytes.end(), p, p + sizeof cc.m_Pos);
            p = reinterpret_cast<const uint8_t*>(cc.m_LookAt);
            bytes.insert(bytes.end(), p, p + sizeof cc.m_LookAt);
        };
        Misc_InitModule(77);
        CameraController_InitOneCamera(&cc);
        Putt(200, 0.05f);
        Shot()->shotType = 0;
        CameraController_SetCameraMode(&cc, CAMMODE_GREENROLL, 0, 0);
        for (int i = 0; i < 120; ++i, keep()) CameraController_Idle(&cc, 0);
        CameraController_SetCameraMode(&cc, CAMMODE_ELLIPSEORBIT, 0, 0);
        gInput.channels[0].stick.mainX = 20;
        for (int i = 0; i < 60; ++i, keep()) CameraController_Idle(&cc, 0);
        gInput.channels[0].stick.mainX = 128;
        camvec::Set(GetGamePlayer(0)->bpTarget, 3.0f, 0.0f, 8.0f);
        PlaceBall_ClearMomentums(0);
        GetGamePlayer(0)->validDrop = 0;
        CameraController_SetCameraMode(&cc, CAMMODE_PLACEBALL, 0, 0);
        for (int i = 0; i < 60; ++i, keep()) {
            GetGamePlayer(0)->placeHeading += 0.02f;
            CameraController_Idle(&cc, 0);
        }
        CameraController_SetCameraMode(&cc, CAMMODE_MUSEUMNAV, 0, 0);
        gInput.channels[0].stick.mainY = 10;
        gInput.channels[0].stick.subX = 240;
        for (int i = 0; i < 60; ++i, keep()) CameraController_Idle(&cc, 0);
        gInput.channels[0].stick = Controller_StickInfo{128, 128, 128, 128, 0, 0};
        CameraController_SetCameraMode(&cc, CAMMODE_SHOTSELECT, 0, 0);
        for (int i = 0; i < 10; ++i, keep()) CameraController_Idle(&cc, 0);
        PlaceBall_ClearMomentums(0);
        GetGamePlayer(0)->validDrop = 0;
        return bytes;
    };
    const std::vector<uint8_t> first = run();
    const std::vector<uint8_t> second = run();
    ASSERT_EQ(first.size(), second.size());
    EXPECT_TRUE(first == second) << "the same inputs give the same camera, byte for byte";
    // The run moved the camera: not a trivially equal pair.
    EXPECT_NE(std::memcmp(first.data(), first.data() + 32 * 200, 32), 0);
}

// ---- front end ----------------------------------------------------------------------------------------

class FrontEndCamTest : public DirectorCamTest {
protected:
    void SetUp() override {
        DirectorCamTest::SetUp();
        gg.mode = 3;  // the front end: chains are chosen by the entry's bit of their masks
        // The viewer whose current entry the cameras follow: entry 5, ready, scene 0, a right-handed
        // male golfer.
        skeleton.leftHanded = 0;
        golfer.skeleton = &skeleton;
        viewer.slot.character = &golfer;
        viewer.golferIndex = 5;
        viewer.slot.ready = 1;
        viewer.viewerMode = 0;
        FE_gCharRenderMgr = &viewer;
    }
    void TearDown() override {
        FE_gCharRenderMgr = nullptr;
        DirectorCamTest::TearDown();
    }
    FE_sCharRenderMgr viewer;
    TCharacter golfer{};
    TSkeleton skeleton{};
    CameraChainLink* FEChain(CameraShotState_e state, const char* name = nullptr) {
        CameraChainLink* l = Chain(state);
        l->m_pScript->m_FEMask = ~0ull;
        l->m_pName = name;
        return l;
    }
};

TEST_F(FrontEndCamTest, ScenesChooseTheirChainsWithoutRepeatingAndOnlyOnAChange) {
    CameraChainLink* s0[2] = {FEChain(36), FEChain(36)};
    CameraChainLink* right = FEChain(37);
    CameraChainLink* left = FEChain(57);
    CameraController_SetCameraMode(&cc, CAMMODE_FRONTEND, 0, 0);
    CameraScriptSettings_t& s = cc.m_Settings;
    EXPECT_EQ(s.m_ModeCount1, -1);
    EXPECT_EQ(s.m_ModeCount2, 36);
    CameraChainLink* last = cc.m_pSwingLink;
    for (int i = 0; i < 6; ++i) {
        GolfCamera_ResetFECamera(&cc);
        GolfCamera_ProcessFECamera(&cc, 0);
        EXPECT_TRUE(s.m_pCurLink == s0[0] || s.m_pCurLink == s0[1]);
        EXPECT_NE(s.m_pCurLink, last) << "two chains: never the last one again";
        last = s.m_pCurLink;
        EXPECT_EQ(s.m_ModeCount1, 5);
    }
    // Scene 1 by handedness.
    viewer.viewerMode = 1;
    GolfCamera_ProcessFECamera(&cc, 0);
    EXPECT_EQ(s.m_pCurLink, right);
    skeleton.leftHanded = 1;
    GolfCamera_ResetFECamera(&cc);
    GolfCamera_ProcessFECamera(&cc, 0);
    EXPECT_EQ(s.m_pCurLink, left);
    GolfCamera_ResetFECamera(&cc);
    GolfCamera_ProcessFECamera(&cc, 0);
    EXPECT_EQ(s.m_pCurLink, left) << "one chain: chosen again";

    // A scene without a chain: the camera keeps its chain and does not try again for the same scene.
    viewer.viewerMode = 2;
    GolfCamera_ProcessFECamera(&cc, 0);
    EXPECT_EQ(s.m_pCurLink, left);
    EXPECT_EQ(s.m_ModeCount2, 2);
    CameraChainLink* late = FEChain(38);
    GolfCamera_ProcessFECamera(&cc, 0);
    EXPECT_EQ(s.m_pCurLink, left) << "the scene alone has not changed again";
    viewer.golferIndex = 6;
    GolfCamera_ProcessFECamera(&cc, 0);
    EXPECT_EQ(s.m_pCurLink, late) << "a new entry chooses again";

    // No entry, or one not ready: nothing happens.
    viewer.slot.ready = 0;
    viewer.viewerMode = 0;
    GolfCamera_ProcessFECamera(&cc, 0);
    EXPECT_EQ(s.m_pCurLink, late);
}

TEST_F(FrontEndCamTest, EditorSwitchByNameFemaleFormStateAndZoom) {
    CameraChainLink* male = FEChain(200, "mSwingCam");
    CameraChainLink* female = FEChain(200, "fSwingCam");
    CameraChainLink* onlyFemale = FEChain(200, "fOnlyCam");
    CameraChainLink* state0 = FEChain(48);
    CameraChainLink* closeUp = FEChain(56);
    CameraChainLink* state3 = FEChain(60);
    CameraScriptSettings_t& s = cc.m_Settings;
    s.m_pRecordLink = &cc.m_ScratchLink;
    (void)female;

    GolfCamera_SwitchCrAPCamera(&cc, "MSWINGCAM", 0, 0, 0, 0);
    EXPECT_EQ(s.m_pCurLink, male) << "names match without regard to case";
    EXPECT_EQ(s.m_ModeCount1, 5);
    GolfCamera_SwitchCrAPCamera(&cc, "mOnlyCam", 0, 0, 0, 0);
    EXPECT_EQ(s.m_pCurLink, state0) << "a male golfer does not take the female form";
    golfer.gender = 1;
    GolfCamera_SwitchCrAPCamera(&cc, "mOnlyCam", 0, 0, 0, 0);
    EXPECT_EQ(s.m_pCurLink, onlyFemale);
    // An empty name has no female form: the state's chain.
    GolfCamera_SwitchCrAPCamera(&cc, "", 3, 0, 0, 0);
    EXPECT_EQ(s.m_pCurLink, state3);

    struct Case {
        int32_t state;
        uint8_t zoomed;
        CameraChainLink* want;
    } cases[] = {{0, 1, closeUp}, {2, 1, closeUp}, {3, 1, state3}, {0, 0, state0}};
    for (const Case& c : cases) {
        GolfCamera_SwitchCrAPCamera(&cc, nullptr, 7, 0, 0, 0);  // no chain for 7 (shot state 132): stays
        s.m_pCurLink = male;
        GolfCamera_SwitchCrAPCamera(&cc, nullptr, c.state, 0, c.zoomed, 0);
        EXPECT_EQ(s.m_pCurLink, c.want) << c.state << " zoomed " << int(c.zoomed);
    }

    // A blend starts from the recorded present camera over the link's duration; switching to the link
    // being blended to does not restart it.
    viewer.slot.ready = 0;
    s.m_pCurLink = male;
    GolfCamera_SwitchCrAPCamera(&cc, nullptr, 3, 1, 0, 0);
    EXPECT_EQ(s.m_pNextLink, state3);
    EXPECT_EQ(s.m_pCurLink, &cc.m_ScratchLink);
    EXPECT_FLOAT_EQ(s.m_InterpTime, 1.0f);
    s.m_Time = 0.4f;
    GolfCamera_SwitchCrAPCamera(&cc, nullptr, 3, 1, 0, 0);
    EXPECT_FLOAT_EQ(s.m_Time, 0.4f);
    EXPECT_EQ(s.m_pNextLink, state3);
}

// ---- aim cameras --------------------------------------------------------------------------------------

class AimCamTest : public DirectorCamTest {
protected:
    void SetUp() override {
        DirectorCamTest::SetUp();
        Ground(0.0f, 0.0f, 0.0f, 200.0f);
        CoreShotInfo_t* shot = Shot();
        shot->club = 0;
        camvec::Set(shot->secondPosition, 0.0f, 0.0f, 100.0f);
        camvec::Set(shot->target, 0.0f, 0.0f, 100.0f);
        shot->distanceToTarget = 100.0f;
        saved = *gCameraTuningVars;
    }
    void TearDown() override {
        *gCameraTuningVars = saved;
        DirectorCamTest::TearDown();
    }
    CameraTuningVars_t saved;
};

TEST_F(AimCamTest, ZoomRisesThirtyTwoFramesThenFliesByTheRootOfTheDistanceLeft) {
    camvec::Set(cc.m_Pos, 0.0f, 2.0f, 0.0f);
    camvec::Set(cc.m_LookAt, 0.0f, 2.0f, 10.0f);
    GolfCamera_InitZoomToAimCamera(&cc, 0);
    EXPECT_FLOAT_EQ(cc.m_ScratchScript.m_MinHeight, 2.0f);
    EXPECT_FLOAT_EQ(cc.m_Settings.m_ModeValue1, -1.0f);
    EXPECT_NEAR(cc.m_LookAt[2], std::sqrt(100.0f * 100.0f + 4.0f), 1e-3f)
        << "the same direction, the aim point's distance";
    float end[4] = {0.0f, 0.0f, 100.0f, 1.0f};
    int rising = 0;
    for (int i = 0; i < 100 && cc.m_Settings.m_ModeValue1 < 0.0f; ++i) {
        GolfCamera_ProcessZoomToAimCamera(&cc, 0, &end, 0.0f);
        if (cc.m_Settings.m_ModeValue1 < 0.0f) ++rising;
        EXPECT_EQ(cc.m_Pos[2], 0.0f) << "no flight while rising";
    }
    EXPECT_EQ(rising, 32) << "2 yards up to the course height 10 at 0.25 a frame";
    EXPECT_NEAR(cc.m_Pos[1], 10.0f, 1e-4f);

    // 16 yards short of the end: 10 x 4 = 40 yards a second; within a yard 10.
    struct Case {
        float z, step;
    } cases[] = {{84.0f, 0.8f}, {99.5f, 0.2f}};
    for (const Case& c : cases) {
        cc.m_Settings.m_ModeValue1 = 0.5f;
        cc.m_Pos[2] = c.z;
        GolfCamera_ProcessZoomToAimCamera(&cc, 0, &end, 0.0f);
        EXPECT_NEAR(cc.m_Pos[2], c.z + c.step, 1e-4f) << c.z;
    }
}

TEST_F(AimCamTest, ZoomHoldsTheStartHeightForHalfTheFlightAndArrivesAtTheEndHeight) {
    camvec::Set(cc.m_Pos, 0.0f, 10.0f, 0.0f);
    GolfCamera_InitZoomToAimCamera(&cc, 0);
    float end[4] = {0.0f, 0.0f, 100.0f, 1.0f};
    bool sawEnd = false;
    for (int i = 0; i < 500 && cc.m_Settings.m_ModeValue1 < 1.0f; ++i) {
        const float before = cc.m_Pos[2];
        GolfCamera_ProcessZoomToAimCamera(&cc, 0, &end, 0.0f);
        const float left = 100.0f - cc.m_Pos[2];
        if (cc.m_Settings.m_ModeValue1 >= 0.0f && 100.0f - before > 50.0f) {
            EXPECT_NEAR(cc.m_Pos[1], 10.0f, 1e-4f) << "first half at " << before;
        }
        if (left <= 0.01f) sawEnd = true;
    }
    EXPECT_TRUE(sawEnd);
    EXPECT_FLOAT_EQ(cc.m_Settings.m_ModeValue1, 1.0f);
    EXPECT_NEAR(cc.m_Pos[1], 5.0f, 0.05f) << "the end height: 5 over the ground under the aim point";
}

TEST_F(AimCamTest, PuttZoomRampsUpFromHalfAYardASecond) {
    Shot()->shotType = 0;
    camvec::Set(Shot()->startPosition, 0.0f, 0.0f, 90.0f);
    camvec::Set(cc.m_Pos, 0.0f, 1.0f, 90.0f);
    GolfCamera_InitZoomToAimCamera(&cc, 0);
    cc.m_Settings.m_ModeValue1 = 0.0f;
    float end[4] = {0.0f, 0.0f, 100.0f, 1.0f};
    GolfCamera_ProcessZoomToAimCamera(&cc, 0, &end, 0.0f);
    EXPECT_NEAR(cc.m_Pos[2], 90.0f + 0.5f * 0.02f, 1e-5f) << "0.5 yards a second at the start";
}

TEST_F(AimCamTest, TrueAimPushesPullsTurnsAndResets) {
    gCameraTuningVars->m_TrueAimDistance = 30.0f;
    gCameraTuningVars->m_TrueAimDistanceScale = 0.0f;
    GolfCamManager_t* m = gGolfCamManager;
    camvec::Set(cc.m_Pos, 0.0f, 5.0f, 0.0f);
    CameraController_SetCameraMode(&cc, CAMMODE_TRUEAIM, 0, 0);
    Controller_StickInfo& stick = gInput.channels[0].stick;

    stick.mainY = 0;  // push at full stick
    const float want[] = {5.0f, 10.0f, 10.0f};
    for (float w : want) {
        GolfCamera_ProcessTrueAimCamera(&cc, 0);
        EXPECT_FLOAT_EQ(m->m_TrueAimTurnAndPush[1], w) << "5 a frame, no farther than 10";
        EXPECT_FLOAT_EQ(cc.m_LookAt[2], 100.0f) << "always looks at the target";
    }
    stick.mainY = 255;  // pull back
    m->m_TrueAimTurnAndPush[1] = 0.0f;
    GolfCamera_ProcessTrueAimCamera(&cc, 0);
    EXPECT_FLOAT_EQ(m->m_TrueAimTurnAndPush[1], -79.0f / 80.0f * 5.0f);
    for (int i = 0; i < 40; ++i) GolfCamera_ProcessTrueAimCamera(&cc, 0);
    // At most to the point above the shot position: T (0, 30 t, 70) to Q (0, 100 t, 0).
    const float tr = std::tan(20.0f * 3.14159265f / 180.0f);
    const float tq = std::sqrt(70.0f * 70.0f + (70.0f * tr) * (70.0f * tr));
    EXPECT_NEAR(m->m_TrueAimTurnAndPush[1], -tq, 1e-3f);

    stick.mainY = 128;
    stick.mainX = 0;
    for (int i = 0; i < 20; ++i) GolfCamera_ProcessTrueAimCamera(&cc, 0);
    EXPECT_NEAR(m->m_TrueAimTurnAndPush[0], 24.0f * 3.14159265f / 180.0f, 1e-4f)
        << "2 degrees a frame, no more once 22.5 is reached";
    gInput.channels[0].padWord = Input_uiMap(static_cast<PadButtons_e>(66), 1);
    GolfCamera_ProcessTrueAimCamera(&cc, 0);
    EXPECT_EQ(m->m_TrueAimTurnAndPush[0], 0.0f);
    EXPECT_EQ(m->m_TrueAimTurnAndPush[1], 0.0f);
    gInput.channels[0].padWord = 0;

    // A target on the shot position: the base point is the target itself, with no direction to push.
    camvec::Set(Shot()->secondPosition, 0.0f, 0.0f, 0.0f);
    Shot()->distanceToTarget = 0.0f;
    stick.mainY = 0;
    for (int i = 0; i < 3; ++i) GolfCamera_ProcessTrueAimCamera(&cc, 0);
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(std::isfinite(cc.m_Pos[k]));
    stick.mainY = 128;
    stick.mainX = 128;
}

TEST_F(AimCamTest, GreenZoomKeepsOverTheCupAndChasesARunawayEnd) {
    SetCup(0.0f, 3.0f, 100.0f);
    camvec::Set(cc.m_Pos, 0.0f, 1.0f, 0.0f);
    GolfCamera_InitGreenZoomToAimCamera(&cc, 0);
    EXPECT_NEAR(cc.m_ScratchScript.m_MinHeight, 3.2f, 1e-5f) << "the floor never below the cup";
    EXPECT_FLOAT_EQ(cc.m_Settings.m_ModeValue2, 100000000.0f);

    // An end point farther than the least distance seen: the record falls 0.3 a frame.
    cc.m_Settings.m_ModeValue1 = 0.0f;
    cc.m_Settings.m_ModeValue2 = 5.0f;
    GolfCamera_ProcessGreenZoomToAimCamera(&cc, 0);
    EXPECT_NEAR(cc.m_Settings.m_ModeValue2, 4.7f, 1e-5f);
    GolfCamera_ProcessGreenZoomToAimCamera(&cc, 0);
    EXPECT_NEAR(cc.m_Settings.m_ModeValue2, 4.4f, 1e-5f);

    // A camera under the ground takes the ground over it, and that ground's own material (fairway): half a
    // yard above it.
    SetCup(0.0f, -10.0f, 100.0f);
    camvec::Set(cc.m_Pos, 0.0f, -2.0f, 0.0f);
    GolfCamera_InitGreenZoomToAimCamera(&cc, 0);
    EXPECT_NEAR(cc.m_ScratchScript.m_MinHeight, 0.7f, 1e-5f);

    // Without terrain the Init does nothing at all.
    terrain_fixture::Release();
    terrain_fixture::ClearMaterials();
    tgd = nullptr;
    cc.m_Settings.m_ModeValue1 = 0.25f;
    GolfCamera_InitGreenZoomToAimCamera(&cc, 0);
    EXPECT_FLOAT_EQ(cc.m_Settings.m_ModeValue1, 0.25f);
}

TEST_F(AimCamTest, TheHeldScriptWalkEndsOnAChainThatNamesItself) {
    // The tutorial-wait circle's first link names itself: zooming from it must end.
    CameraController_SetCameraMode(&cc, CAMMODE_TUTORIALWAIT, 0, 0);
    CameraChainLink& first = gGolfCamManager->m_GenLink[0];
    first.m_pScript->m_LookParam2 = 1.25f;
    first.m_pScript->m_TrackDist = 4.0f;
    CameraController_SetCameraMode(&cc, CAMMODE_ZOOMTOAIM, 0, 0);
    EXPECT_FLOAT_EQ(cc.m_ScratchScript.m_LookParam2, 1.25f);
    EXPECT_FLOAT_EQ(cc.m_ScratchScript.m_TrackDist, 4.0f);
    EXPECT_EQ(cc.m_Settings.m_pCurLink, nullptr);
}

}  // namespace
