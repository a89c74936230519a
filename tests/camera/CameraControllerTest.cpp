// The camera controller: mode switching and the mode table, the per-frame step, the event filter,
// fades, shake, side vectors, collision and the renderer's questions.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <cstring>

#include "hud/UICommentaryPopup.h"
#include "audio/Gaud.h"
#include "camera/CameraWorld.h"
#include "camera/StaticCam.h"
#include "course/SoftFocus.h"
#include "course/TerrainGameData.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "tests/camera/CameraFixture.h"
#include "shot/MaterialTypes.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/GaudLog.h"
#include "tests/support/TerrainFixture.h"
#include "tools/writers/TerrainWriter.h"

namespace {

TEST_F(CameraTest, OneCameraStartsHoldingWithItsScratchLinkWired) {
    EXPECT_EQ(cc.m_Mode, CAMMODE_HOLD);
    EXPECT_FLOAT_EQ(cc.m_Scale[1], 1.0f);
    // These pointers lead into the controller itself, so a bytewise copy of a controller would
    // still record into the original until it was wired again.
    EXPECT_EQ(cc.m_Settings.m_pRecordLink, &cc.m_ScratchLink);
    EXPECT_EQ(cc.m_Settings.m_pRecordScript, &cc.m_ScratchScript);
    EXPECT_EQ(cc.m_ScratchLink.m_pScript, &cc.m_ScratchScript);
    EXPECT_EQ(cc.m_Settings.m_pCurLink, nullptr);
    // The fourth component starts at 1, as for a point in homogeneous coordinates.
    EXPECT_FLOAT_EQ(cc.m_Settings.m_SmoothBallPos[3], 1.0f);
    EXPECT_EQ(cc.m_SpecialSwing, CAMSPECIAL_NONE);
}

// Each mode is stored on the switch and its per-frame step runs on every Idle: the modes whose step is
// the script runner place the camera at the running link; the others (and the values that name no
// camera) leave it alone here.
TEST_F(CameraTest, ModeTableDispatch) {
    struct Case {
        CameraMode_t mode;
        bool runner;  // the per-frame step is the script runner, which moves the camera to the running link
    } cases[] = {
        {CAMMODE_SHOTSETUP, true},
        {CAMMODE_ZOOMTOAIM, false},
        {CAMMODE_TRUEAIM, false},
        {CAMMODE_GREENZOOMTOAIM, false},
        {CAMMODE_ELEVATOR, true},
        {CAMMODE_GREEN, false},
        {CAMMODE_GREENROLL, false},
        {CAMMODE_GREENREVERSEPUTT, false},
        {static_cast<CameraMode_t>(8), false},
        {CAMMODE_PLACEBALL, false},
        {static_cast<CameraMode_t>(10), false},
        {CAMMODE_ELLIPSEORBIT, false},
        {CAMMODE_IDEALSHOT, true},
        {CAMMODE_FLYBY, true},  // the fly-by runs its route through the runner
        {CAMMODE_PRESHOT, true},
        // Built cameras note nothing; their steps end in the runner.
        {CAMMODE_SWING, true},
        {CAMMODE_REPLAYSWING, true},
        {CAMMODE_BALLFLIGHT, true},
        {CAMMODE_POSTSHOT, true},
        {CAMMODE_INHOLE, true},
        {CAMMODE_FADEIN, false},
        {CAMMODE_TUTORIALWAIT, true},
        {CAMMODE_STEEPSLOPE, true},
        {CAMMODE_THREESCREEN, false},
        {CAMMODE_HEARTBEAT, true},
        {CAMMODE_SHUTTER, true},
        {CAMMODE_CUTSCENE, true},
        {CAMMODE_VISIONCAM, true},
        {static_cast<CameraMode_t>(28), false},
        {CAMMODE_MUSEUMNAV, false},
        {CAMMODE_INACTIVITY, true},
        {CAMMODE_SHOTSELECT, false},
        {CAMMODE_SHOTSELECTFLIGHT, false},
        {CAMMODE_FRONTEND, false},
        {static_cast<CameraMode_t>(35), false},
        {static_cast<CameraMode_t>(36), false},
    };
    CameraScript_t script = {};
    // The values differ from each other and from zero, so the camera's z alone tells whether this
    // script placed it.
    script.m_Position[0] = 1.0f;
    script.m_Position[1] = 2.0f;
    script.m_Position[2] = 3.0f;
    script.m_LookTracking = 24;
    CameraChainLink link = {};
    link.m_pScript = &script;
    for (const Case& c : cases) {
        // Starts each row afresh, so nothing that an earlier mode left behind can reach the next
        // one.
        CameraController_InitOneCamera(&cc);
        CameraController_SetCameraMode(&cc, c.mode, 0, 0);
        EXPECT_EQ(cc.m_Mode, c.mode);
        // Set after the switch because several modes drop or replace the running link when they
        // start, place-ball and steep slope among them.
        cc.m_Settings.m_pCurLink = &link;
        cc.m_Settings.m_pNextLink = nullptr;
        cc.m_Settings.m_Time = 0.5f;
        // With the position cleared, a z of 3 can only have come from the script.
        for (float& v : cc.m_Pos) v = 0.0f;
        CameraController_Idle(&cc, 0);
        EXPECT_EQ(cc.m_Pos[2] == 3.0f, c.runner) << "the runner places the camera, mode " << c.mode;
    }
}

TEST_F(CameraTest, SwitchToTheRunningModeRunsNoInit) {
    // Soft focus serves as a probe here: starting a mode turns it off, so its flag shows whether
    // the start code ran.
    DF_vSetOnByPercent(0, 0.5f);
    CameraController_SetCameraMode(&cc, CAMMODE_SWING, 0, 0);
    EXPECT_EQ(DF_playerMgr[0].bOn, 0) << "a real switch turns soft focus off";
    // Turned on again, since the first switch has just cleared it. It must survive the switch to
    // the mode already running.
    DF_vSetOnByPercent(0, 0.5f);
    CameraController_SetCameraMode(&cc, CAMMODE_SWING, 0, 0);
    EXPECT_EQ(DF_playerMgr[0].bOn, 1) << "soft focus is switched off on a real switch only";
    // Soft focus belongs to the player and not to the controller, so it would carry over into
    // later tests.
    DF_vTurnOff(0);
}

TEST_F(CameraTest, InitRunsWithTheNamedViewCurrent) {
    // The ideal-shot Init runs a frame of the script, whose held tint is drawn into the current view's
    // fade record.
    CameraScript_t script = {};
    script.m_LookTracking = 24;
    script.m_MaxHeight = 1000.0f;
    CameraChainLink link = {};
    link.m_pScript = &script;
    link.m_ShotState = 177;
    link.m_Duration = 1.0f;
    DynamicCamManager_t data = {};
    data.m_pLinks = &link;
    data.m_NumLinks = 1;
    // The global now points at a local object, so it must be cleared before this test returns.
    gDynamicCamManager = &data;
    std::memset(gCameraFades, 0, sizeof gCameraFades);
    // View 2 is current while the switch names view 1. A start that used the current view as it
    // found it would light record 2.
    ViewController_SetCurrentViewController(2);
    // A tint is written on every moving step and doesn't end by itself, so one frame is enough to
    // leave a trace in the record.
    cc.m_Settings.m_FadeState = CAMFADE_TINT;
    cc.m_Settings.m_FadeColour[3] = 0.5f;
    CameraController_SetCameraMode(&cc, CAMMODE_IDEALSHOT, 0, 1);
    EXPECT_EQ(gCameraFades[1].bOn, 1);
    EXPECT_EQ(gCameraFades[2].bOn, 0);
    gDynamicCamManager = nullptr;
    EXPECT_EQ(xCurrentViewControllerID, 2) << "the previous view is current again";
}

TEST_F(CameraTest, SkillZoneTeeRefusesPreShotAndPostShot) {
    // The flag is reached through a reference and applies to the whole game, not to one camera.
    GM_SkillZoneTeeFlag() = 1;
    for (CameraMode_t m : {CAMMODE_PRESHOT, CAMMODE_POSTSHOT}) {
        CameraController_SetCameraMode(&cc, m, 0, 0);
        EXPECT_EQ(cc.m_Mode, CAMMODE_HOLD) << m;
    }
    // The flag is still set here, so the refusal depends on the mode and isn't a general lock.
    CameraController_SetCameraMode(&cc, CAMMODE_SWING, 0, 0);
    EXPECT_EQ(cc.m_Mode, CAMMODE_SWING);
}

TEST_F(CameraTest, ElevatorRaisesTheRecordedCameraByTheCourseHeight) {
    // Nothing is running yet, so there is no view to blend from and the next link stays empty.
    CameraController_SetCameraMode(&cc, CAMMODE_ELEVATOR, 0, 0);
    EXPECT_EQ(cc.m_ScratchLink.m_pName, nullptr) << "no script runs: nothing to record";
    EXPECT_EQ(cc.m_Settings.m_pNextLink, nullptr);

    // Being non-null is what counts: this link has no script, and the camera is still recorded.
    CameraChainLink running = {};
    CameraController_InitOneCamera(&cc);
    cc.m_Settings.m_pCurLink = &running;
    cc.m_Pos[1] = 1.5f;  // recorded into the scratch script
    // The raised height is the recorded 1.5 plus the course's 7.0, which makes 8.5.
    gGolfCamManager->m_CourseCamHeight[0] = 7.0f;
    GameMgr()->GetGameData()->currentCourse = 0;
    CameraController_SetCameraMode(&cc, CAMMODE_ELEVATOR, 0, 0);
    EXPECT_STREQ(cc.m_ScratchLink.m_pName, "ELEVATOR CAM");
    EXPECT_EQ(cc.m_ScratchScript.m_LookTracking, 9);
    EXPECT_FLOAT_EQ(cc.m_ScratchScript.m_Position[1], 8.5f);
    EXPECT_EQ(cc.m_Settings.m_pNextLink, &cc.m_ScratchLink) << "blending into the recorded camera";
    EXPECT_EQ(cc.m_Settings.m_InterpType, CAMINTERP_FIXEDTARGET);

    // A current course outside the 23 rows reads 10.0 and says so.
    DiagCapture diag;
    // Starting over also clears the 1.5 set above, so the height expected below is the fallback of
    // 10.0 alone.
    CameraController_InitOneCamera(&cc);
    cc.m_Settings.m_pCurLink = &running;
    // With 23 rows the last valid index is 22, so this is the first one past the end.
    GameMgr()->GetGameData()->currentCourse = 23;
    CameraController_SetCameraMode(&cc, CAMMODE_ELEVATOR, 0, 0);
    EXPECT_FLOAT_EQ(cc.m_ScratchScript.m_Position[1], 10.0f);
    EXPECT_TRUE(diag.contains("course 23"));
    // The game data outlives the test, and later camera code would read the bad course number
    // again.
    GameMgr()->GetGameData()->currentCourse = 0;
}

TEST_F(CameraTest, PlaceBallSetsTheMainViewLensAndDropsTheScript) {
    CA_SCamera camera = {};
    camera.fFieldOfView = 0.3f;
    camera.fZoomFactor = 0.4f;
    RC_SRenderCtx ctx = {};
    ctx.spCamera = &camera;
    // The context and its camera are locals lent to view 1. The player is given the same view
    // index below, so the lens has to be found through the player's view and not through view 0.
    gViewControllers[1].spRenderCtx = &ctx;
    GetGamePlayer(0)->viewIndex = 1;
    CameraChainLink link = {};
    cc.m_Settings.m_pCurLink = cc.m_Settings.m_pNextLink = &link;
    cc.m_Settings.m_ModeCount1 = 4;
    CameraController_SetCameraMode(&cc, CAMMODE_PLACEBALL, 0, 0);
    // Detached before the checks, so the global view holds no pointer to a local once the test
    // ends.
    gViewControllers[1].spRenderCtx = nullptr;
    // This is pi / 3, a field of view of 60 degrees.
    EXPECT_FLOAT_EQ(camera.fFieldOfView, 1.0471976f);
    EXPECT_FLOAT_EQ(camera.fZoomFactor, 1.0f);
    EXPECT_EQ(cc.m_Settings.m_pCurLink, nullptr);
    EXPECT_EQ(cc.m_Settings.m_pNextLink, nullptr);
    EXPECT_EQ(cc.m_Settings.m_ModeCount1, 0);
}

TEST_F(CameraTest, IdealShotFallsBackToLink1370) {
    // With 1370 links the last index is 1369, so link 1370 doesn't exist and no script may start.
    // One more link makes the index valid. The pair pins the bounds check on both sides.
    for (int32_t count : {1370, 1371}) {
        std::vector<CameraChainLink> links(count);
        DynamicCamManager_t data = {};
        data.m_pLinks = links.data();
        data.m_NumLinks = count;
        gDynamicCamManager = &data;
        CameraController_InitOneCamera(&cc);
        CameraController_SetCameraMode(&cc, CAMMODE_IDEALSHOT, 0, 0);
        EXPECT_EQ(cc.m_Settings.m_pCurLink, count > 1370 ? &links[1370] : nullptr) << count << " links";
        gDynamicCamManager = nullptr;
    }
}

TEST_F(CameraTest, ReplaySwingAndShutterStartTheirCounters) {
    // Nonzero beforehand, so that each zero below shows a real reset.
    cc.m_Settings.m_ModeCount1 = cc.m_Settings.m_ModeCount2 = 3;
    cc.m_Settings.m_Time = 2.0f;
    CameraController_SetCameraMode(&cc, CAMMODE_REPLAYSWING, 0, 0);
    EXPECT_EQ(cc.m_Settings.m_ModeCount1, 0);
    EXPECT_EQ(cc.m_Settings.m_ModeCount2, 0);
    EXPECT_EQ(cc.m_Settings.m_Time, 0.0f);

    cc.m_Settings.m_ModeCount1 = 2;
    cc.m_Settings.m_ModeValue1 = cc.m_Settings.m_ModeValue2 = 1.0f;
    CameraController_SetCameraMode(&cc, CAMMODE_SHUTTER, 0, 0);
    EXPECT_EQ(cc.m_Settings.m_ModeCount1, 0);
    EXPECT_EQ(cc.m_Settings.m_ModeValue2, 0.0f);
    // These two live outside the controller, so entering the mode affects the whole game's speed.
    // Both are set even though no chain was found to play.
    EXPECT_EQ(gGolfCamManager->m_bShutterCam, 1);
    EXPECT_EQ(gGameEffectSettings.slowMoOn, 1);
    EXPECT_EQ(cc.m_Settings.m_pCurLink, nullptr) << "no shutter chain found: no script is started";
}

TEST_F(CameraTest, SteepSlopeRecordsTheCameraOnlyWhileAScriptRuns) {
    CameraController_SetCameraMode(&cc, CAMMODE_STEEPSLOPE, 0, 0);
    CameraChainLink running = {};
    CameraController_InitOneCamera(&cc);
    cc.m_Settings.m_pCurLink = &running;
    CameraController_SetCameraMode(&cc, CAMMODE_STEEPSLOPE, 0, 0);
    // The running link is dropped, but its view was recorded in the scratch link first. In the
    // other order there would be no running script left to record from.
    EXPECT_EQ(cc.m_Settings.m_pCurLink, nullptr);
    EXPECT_STREQ(cc.m_ScratchLink.m_pName, "STEEPSLOPE CAM");
}

TEST_F(CameraTest, ClubHouseChoosesItsStaticCameraOrHolds) {
    CameraController_SetCameraMode(&cc, CAMMODE_CLUBHOUSE, 0, 0);
    EXPECT_EQ(cc.m_Mode, CAMMODE_HOLD) << "no static camera with the club-house flags";
    // The flags searched for are stored even when the search fails and the mode falls back to
    // hold.
    EXPECT_EQ(cc.m_Settings.m_StaticCamFlags, 0x02000000);

    StaticCam_Init();
    CameraChainLink* links = gStaticCamManager->m_StaticLinks;
    CameraScript_t* scripts = gStaticCamManager->m_StaticScripts;
    // Script 0 has no flags and can't be chosen. Script 1 comes earlier, but its flag ranks below
    // the one on script 2, so a first-match search would give the wrong camera.
    scripts[1].m_Flags = 0x40000000;
    scripts[2].m_Flags = 0x01000000;
    for (int i = 0; i < 3; ++i) links[i].m_pScript = &scripts[i];
    gStaticCamManager->m_NumStaticCams = 3;
    CameraController_SetCameraMode(&cc, CAMMODE_CLUBHOUSE, 0, 0);
    EXPECT_EQ(cc.m_Mode, CAMMODE_CLUBHOUSE);
    EXPECT_EQ(cc.m_Settings.m_pChosenLink, &links[2])
        << "the club-house flag wins over an earlier other flag";
    EXPECT_EQ(cc.m_Settings.m_pCurLink, &links[2]);
    EXPECT_EQ(cc.m_Settings.m_InterpType, CAMINTERP_CUT);
    EXPECT_EQ(cc.m_Settings.m_PrevStaticCamFlags, 0x01000000);

    // Cutting the count to 2 hides the preferred camera without touching its data, so the search
    // must stop at the count and not at the end of the array.
    gStaticCamManager->m_NumStaticCams = 2;
    CameraController_InitOneCamera(&cc);
    CameraController_SetCameraMode(&cc, CAMMODE_CLUBHOUSE, 0, 0);
    EXPECT_EQ(cc.m_Settings.m_pChosenLink, &links[1]) << "then any of the club-house flags";
    // Frees what StaticCam_Init set up above, which the link and script pointers lead into.
    StaticCam_DeInit();
}

TEST_F(CameraTest, InHoleStepRepeatsItsInitAndCutsOnceTheGolferIsDone) {
    TCharacter& golfer = GiveGolfer();
    // Body time at its end, together with the ball-removal state below, is what makes the golfer
    // count as done.
    golfer.bodyTime.flags = kSKATimeReachedEnd;
    golfer.animStateWords[2] = kCharAnimState_RemoveBall;
    // The mode is stored directly, so no start code has run yet and the counter below can only
    // have been raised by the step.
    cc.m_Mode = CAMMODE_INHOLE;
    CameraController_Idle(&cc, 0);
    // Bound by reference, so the checks further down see the state after each new step.
    CameraScriptSettings_t& s = cc.m_Settings;
    EXPECT_EQ(s.m_ModeCount1, 1) << "the Init ran again";
    // This count marks the final cut as made, and later steps look at it before cutting again.
    EXPECT_EQ(s.m_ModeCount2, 1);
    EXPECT_EQ(s.m_pCurLink, &cc.m_ScratchLink) << "with nothing to cut to, the present camera is held";
    EXPECT_EQ(cc.m_ScratchLink.m_ShotState, 5);
    EXPECT_EQ(s.m_bFairwayCam, 1);

    // A mark that a second cut would overwrite.
    s.m_ModeValue1 = 3.0f;
    CameraController_Idle(&cc, 0);
    EXPECT_EQ(s.m_ModeValue1, 3.0f) << "the cut happens once";

    // A camera that does not show the golfer, with an Init that has counted to 1, holds back.
    CameraScript_t hidden = {};
    CameraChainLink link = {};
    link.m_pScript = &hidden;
    s.m_pCurLink = &link;
    s.m_ModeCount1 = 1;
    s.m_ModeCount2 = 0;
    CameraController_Idle(&cc, 0);
    EXPECT_EQ(s.m_ModeCount2, 0);
    EXPECT_EQ(s.m_pCurLink, &link);
}

TEST_F(CameraTest, InHoleInitWaitsForATapInWithoutAReaction) {
    GetGamePlayer(0)->replayWord = 8;  // the tap-in bit
    CameraScriptSettings_t& s = cc.m_Settings;
    struct Case {
        float time;
        // The wait ends only after 2.0: at exactly 2.0 both counts stay 0, while at 2.1 both have
        // moved.
        int32_t count1, count2;
    } cases[] = {{2.0f, 0, 0}, {2.1f, 1, 1}};
    for (const Case& c : cases) {
        CameraController_InitOneCamera(&cc);
        // Set after the reset, which would clear it, and handed straight to the start function so
        // that no frame adds to it.
        s.m_Time = c.time;
        GolfCamera_InitInHoleCamera(&cc, 0);
        EXPECT_EQ(s.m_ModeCount1, c.count1) << c.time;
        EXPECT_EQ(s.m_ModeCount2, c.count2) << c.time;
        EXPECT_EQ(GolfCamera_IsPostShotCamFinalCutDone(&cc), c.count2 > 0) << c.time;
    }
}

TEST_F(CameraTest, FadeInModeStepsByTheNominalFrame) {
    cc.m_Settings.m_FadeState = CAMFADE_NONE;
    CameraController_SetCameraMode(&cc, CAMMODE_FADEIN, 0, 0);
    EXPECT_EQ(cc.m_Settings.m_FadeState, CAMFADE_NONE) << "nothing to fade in from";

    float white[4] = {1, 1, 1, 1};
    // Any of these states, finished or not, turns into the same fade-in. The white colour, full
    // opacity and 3.0 duration set first must all be replaced, by black at half opacity over 0.25.
    for (int32_t state : {CAMFADE_OUT, CAMFADE_IN, CAMFADE_OUT_DONE}) {
        CameraController_InitOneCamera(&cc);
        CameraController_FadeOut(&cc, white, 3.0f);
        cc.m_Settings.m_FadeState = state;
        CameraController_SetCameraMode(&cc, CAMMODE_FADEIN, 0, 0);
        EXPECT_EQ(cc.m_Settings.m_FadeState, CAMFADE_IN);
        EXPECT_FLOAT_EQ(cc.m_Settings.m_FadeColour[0], 0.0f);
        EXPECT_FLOAT_EQ(cc.m_Settings.m_FadeColour[3], 0.5f);
        EXPECT_FLOAT_EQ(cc.m_Settings.m_FadeDuration, 0.25f);
    }
    // Ten times the step of 0.02 that the fade takes, so the two can't be confused.
    gg.frameTime = 0.2f;  // slow motion does not slow the fade
    CameraController_Idle(&cc, 0);
    EXPECT_FLOAT_EQ(cc.m_Settings.m_FadeTime, 0.02f);
    // The record is drawn before the clock moves on. At time 0 the opacity is the full 0.5, while
    // at 0.02 it would be 0.5 * (1 - 0.08) = 0.46.
    EXPECT_FLOAT_EQ(gCameraFades[0].Colour[3], 0.5f);
}

TEST_F(CameraTest, HoldModeStaysBlackUntilAScorecardIsQueued) {
    float black[4] = {0, 0, 0, 1};
    CameraController_FadeOut(&cc, black, 0.01f);
    // Already past the duration of 0.01, so the first frame finishes the fade-out.
    cc.m_Settings.m_FadeTime = 0.02f;
    CameraController_Idle(&cc, 0);
    EXPECT_EQ(cc.m_Settings.m_FadeState, CAMFADE_OUT_DONE);
    // Outside hold mode the next step would end a finished fade-out and uncover the picture. Here
    // the state has to last however many frames go by.
    for (int i = 0; i < 5; ++i) CameraController_Idle(&cc, 0);
    EXPECT_EQ(cc.m_Settings.m_FadeState, CAMFADE_OUT_DONE) << "held black";
    EXPECT_EQ(gCameraFades[0].bOn, 1);

    // Paused: nothing moves, not even the fade clock.
    gg.pauseWord = 1;
    // Compared exactly afterwards, since a paused frame must not add even a rounding error.
    const float t = cc.m_Settings.m_FadeTime;
    CameraController_Idle(&cc, 0);
    EXPECT_EQ(cc.m_Settings.m_FadeTime, t);
    gg.pauseWord = 0;

    // Nonzero means that a scorecard is waiting, which releases the black screen on the next
    // frame.
    s_eQueueBetweenGameScorecard = 1;
    CameraController_Idle(&cc, 0);
    EXPECT_EQ(cc.m_Settings.m_FadeState, CAMFADE_NONE);
}

TEST_F(CameraTest, TutorialWaitLoopsBetweenTheDirectorsLinks) {
    // The mode is stored directly, so the step itself has to find that no link is running and
    // start the first.
    cc.m_Mode = CAMMODE_TUTORIALWAIT;
    CameraController_Idle(&cc, 0);
    const CameraScriptSettings_t& s = cc.m_Settings;
    // Both links belong to the golf camera manager, so the controller only borrows them and the
    // manager must outlive their use.
    EXPECT_EQ(s.m_pCurLink, &gGolfCamManager->m_GenLink[0]);
    EXPECT_EQ(s.m_pNextLink, &gGolfCamManager->m_GenLink[1]);
    EXPECT_EQ(s.m_InterpType, CAMINTERP_CIRCLE);
    EXPECT_FLOAT_EQ(s.m_InterpTime, 40.0f);
    EXPECT_EQ(s.m_ArcMode, CAMARC_DECREASING);
    // The tiny start value is still intact, so this frame's time hasn't been added to it.
    EXPECT_FLOAT_EQ(s.m_Time, 0.00001f);
}

TEST_F(CameraTest, FlyByWaitsForTheCommentaryPopup) {
    cc.m_Mode = CAMMODE_FLYBY;
    // All four components are kept and compared by bytes, so any write that changes the position
    // shows.
    const float pos[4] = {cc.m_Pos[0], cc.m_Pos[1], cc.m_Pos[2], cc.m_Pos[3]};
    UICommentaryPopup::Inst().active = 1;
    CameraController_Idle(&cc, 0);
    EXPECT_EQ(cc.m_Mode, CAMMODE_FLYBY);
    EXPECT_EQ(std::memcmp(pos, cc.m_Pos, sizeof pos), 0) << "the fly-by step does not run";
    // The popup is a single shared object, and leaving it active would hold back later fly-bys.
    UICommentaryPopup::Inst().active = 0;
}

// Three 10-yard squares of flat ground at height 0 along x: fairway, water, ocean.
struct WaterCourse {
    WaterCourse() {
        terrain_fixture::SetMaterials(materials, {{kMatClassFairway, 1, 0.5f},
                                                  {kMatClassWater, 1, 0.0f},
                                                  {kMatClassOcean, 0, 0.0f}});
        // Cleared first, so that a terrain left from before can't pass for the one installed here.
        Ter_gTerrainGameDataMgr.spTerrain = nullptr;
        // Three squares by one need 4 * 2 = 8 corner heights. The squares cover x from 0 to 10, 10
        // to 20 and 20 to 30, and the last list gives each its index into the materials.
        installed = terrain_fixture::Install(writers::WriteTgd(
                        writers::MakeTgdGrid(3, 1, 0.0f, 0.0f, 10.0f, std::vector<float>(8, 0.0f), {0, 1, 2}))) !=
                    nullptr;
    }
    ~WaterCourse() {
        // The terrain goes first and its materials after it, the reverse of the order in which
        // they were set up.
        terrain_fixture::Release();
        terrain_fixture::ClearMaterials();
    }
    std::vector<TGD_MaterialInfo> materials;
    // A fatal assertion can't be used in a constructor, so the outcome is kept here for the tests
    // to assert.
    bool installed = false;
};

void PlaceBall(float x) {
    float* at = GetGamePlayerCoreShotInfo(0)->ball.position;
    at[0] = x;
    at[1] = 0.1f;
    // The middle of the only row of squares, so x alone decides which material lies under the
    // ball.
    at[2] = 5.0f;
}

TEST_F(CameraTest, ThePlayersTeeIsTheTeeIndexTheRoundWasSetUpWith) {
    float out[4] = {};
    EXPECT_FALSE(CamWorld_TeePosition(0, out)) << "no terrain";
    WaterCourse course;
    ASSERT_TRUE(course.installed);
    TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD();
    // Each tee gets its own x, 100 to 103, so the position read back names the tee that was used.
    for (int32_t t = 0; t < 4; ++t) tgd->Tees[t][0] = 100.0f + static_cast<float>(t);
    // The colours belong to the shared game state, so they are kept and put back at the end.
    const int32_t saved[2] = {gg.teeColour[0], gg.teeColour[1]};
    gg.teeColour[0] = 3;
    gg.teeColour[1] = 1;
    ASSERT_TRUE(CamWorld_TeePosition(0, out));
    EXPECT_FLOAT_EQ(out[0], 103.0f);
    ASSERT_TRUE(CamWorld_TeePosition(1, out));
    EXPECT_FLOAT_EQ(out[0], 101.0f);
    // The fallback is tee 0 at x = 100, not the nearest valid tee at 103.
    gg.teeColour[1] = 7;  // outside the four tees: the first
    ASSERT_TRUE(CamWorld_TeePosition(1, out));
    EXPECT_FLOAT_EQ(out[0], 100.0f);
    gg.teeColour[0] = saved[0];
    gg.teeColour[1] = saved[1];
}

TEST_F(CameraTest, GroundUnderTheBallIsWaterByItsLieClass) {
    EXPECT_FALSE(CamWorld_GroundUnderBallIsWater(0)) << "no terrain";
    WaterCourse course;
    ASSERT_TRUE(course.installed);
    struct Case {
        float x;
        // Ocean counts as water too. At 45 the ball is beyond the grid's edge at 30, where there
        // is no ground and the answer is no.
        bool water;
    } cases[] = {{5.0f, false}, {15.0f, true}, {25.0f, true}, {45.0f, false}};
    for (const Case& c : cases) {
        PlaceBall(c.x);
        EXPECT_EQ(CamWorld_GroundUnderBallIsWater(0), c.water) << c.x;
    }
    // A player index of 4 must be answered without reading a player that doesn't exist.
    EXPECT_FALSE(CamWorld_GroundUnderBallIsWater(4));
}

TEST_F(CameraTest, EventFilter) {
    // The rows fix the order of the rules. A collision over water becomes a water event before the
    // lock and the no-overwrite rules are applied, which is why it passes both while a dry
    // collision is dropped by both. Out of bounds passes the lock but leaves the stored event
    // alone.
    struct Case {
        const char* what;
        int32_t club;
        CameraEvent_e current;
        CameraEvent_e posted;
        uint8_t water;
        CameraEvent_e stored;
    } cases[] = {
        {"putting: top of arc dropped", 25, CAMEVENT_NONE, CAMEVENT_TOPOFARC, 0, CAMEVENT_NONE},
        {"putting: collision dropped", 25, CAMEVENT_NONE, CAMEVENT_COLLISION, 0, CAMEVENT_NONE},
        {"putting: in hole taken", 25, CAMEVENT_NONE, CAMEVENT_INHOLE, 0, CAMEVENT_INHOLE},
        {"putting: prediction done taken", 25, CAMEVENT_NONE, CAMEVENT_PREDICTIONDONE, 0,
         CAMEVENT_PREDICTIONDONE},
        {"locked: top of arc dropped", 3, CAMEVENT_LOCKED, CAMEVENT_TOPOFARC, 0, CAMEVENT_LOCKED},
        {"locked: post-shot taken", 3, CAMEVENT_LOCKED, CAMEVENT_POSTSHOT, 0, CAMEVENT_POSTSHOT},
        {"locked: a collision over water passes as water", 3, CAMEVENT_LOCKED, CAMEVENT_COLLISION, 1,
         CAMEVENT_WATER},
        {"locked: a dry collision dropped", 3, CAMEVENT_LOCKED, CAMEVENT_COLLISION, 0, CAMEVENT_LOCKED},
        {"out of bounds is never stored", 3, CAMEVENT_TOPOFARC, CAMEVENT_OUTOFBOUNDS, 0, CAMEVENT_TOPOFARC},
        {"out of bounds passes the lock but is not stored", 3, CAMEVENT_LOCKED, CAMEVENT_OUTOFBOUNDS, 0,
         CAMEVENT_LOCKED},
        {"a bounce does not overwrite a collision", 3, CAMEVENT_COLLISION, CAMEVENT_FIRSTBOUNCE, 0,
         CAMEVENT_COLLISION},
        {"descending does not overwrite a collision", 3, CAMEVENT_COLLISION, CAMEVENT_DESCENDING, 0,
         CAMEVENT_COLLISION},
        {"a collision does not overwrite a bounce", 3, CAMEVENT_FIRSTBOUNCE, CAMEVENT_COLLISION, 0,
         CAMEVENT_FIRSTBOUNCE},
        {"a water collision after a bounce is stored", 3, CAMEVENT_FIRSTBOUNCE, CAMEVENT_COLLISION, 1,
         CAMEVENT_WATER},
        {"a bounce after top of arc", 3, CAMEVENT_TOPOFARC, CAMEVENT_FIRSTBOUNCE, 0, CAMEVENT_FIRSTBOUNCE},
        {"a collision after top of arc", 3, CAMEVENT_TOPOFARC, CAMEVENT_COLLISION, 0, CAMEVENT_COLLISION},
    };
    WaterCourse course;
    for (const Case& c : cases) {
        CameraController_InitOneCamera(&cc);
        GetGamePlayerCoreShotInfo(0)->club = c.club;
        // x = 15 is the water square and x = 5 the fairway, so the water column reaches the filter
        // through the terrain under the ball.
        PlaceBall(c.water ? 15.0f : 5.0f);
        // Written directly, because posting it would send it through the filter being tested.
        cc.m_Settings.m_Event = c.current;
        CameraController_PostEvent(&cc, c.posted, 0);
        EXPECT_EQ(cc.m_Settings.m_Event, c.stored) << c.what;
    }
}

TEST_F(CameraTest, BounceOfAMovingBallRestartsTheModeValue) {
    // A value no event would set, so it shows whether the timer was restarted. The ball isn't
    // moving at first, and the bounce leaves it alone.
    cc.m_Settings.m_ModeValue2 = 3.0f;
    CameraController_PostEvent(&cc, CAMEVENT_FIRSTBOUNCE, 0);
    EXPECT_EQ(cc.m_Settings.m_ModeValue2, 3.0f);
    GetGamePlayerCoreShotInfo(0)->ball.motionState = 3;  // flying
    // The same restart applies to the descending event once the ball is in flight.
    CameraController_PostEvent(&cc, CAMEVENT_DESCENDING, 0);
    EXPECT_EQ(cc.m_Settings.m_ModeValue2, 0.0f);
}

TEST_F(CameraTest, FadeAndTintQueries) {
    float colour[4] = {0.1f, 0.2f, 0.3f, 0.9f};
    CameraController_FadeOut(&cc, colour, 2.0f);
    EXPECT_EQ(cc.m_Settings.m_FadeState, CAMFADE_OUT);
    EXPECT_FLOAT_EQ(cc.m_Settings.m_FadeColour[3], 0.9f);
    EXPECT_FLOAT_EQ(cc.m_Settings.m_FadeDuration, 2.0f);
    // Starting a new fade replaces the one in progress and sets the clock back to 0.
    CameraController_FadeIn(&cc, colour, 1.0f);
    EXPECT_EQ(cc.m_Settings.m_FadeState, CAMFADE_IN);
    EXPECT_FLOAT_EQ(cc.m_Settings.m_FadeTime, 0.0f);

    struct Case {
        int32_t state;
        // State 4 answers yes to all three questions: the fade-out has finished, yet it still
        // covers the screen. Code that waits for a fade to end must therefore not read "on" as
        // "still moving".
        bool on, outDone, done;
    } cases[] = {{0, false, false, false}, {1, true, false, false}, {2, true, false, false},
                 {3, false, false, true},  {4, true, true, true},   {5, false, false, true}};
    for (const Case& c : cases) {
        cc.m_Settings.m_FadeState = c.state;
        EXPECT_EQ(CameraController_IsFadeOn(&cc), c.on) << c.state;
        EXPECT_EQ(CameraController_IsFadeOutDone(&cc), c.outDone) << c.state;
        EXPECT_EQ(CameraController_IsFadeDone(&cc), c.done) << c.state;
    }
    CameraController_SetTint(&cc, colour);
    EXPECT_EQ(cc.m_Settings.m_FadeState, CAMFADE_TINT);
}

TEST_F(CameraTest, ShakeCuesRestartTheShakeAndJitterThePosition) {
    TCharacter& golfer = GiveGolfer();
    golfer.bodyTime.current = 1.0f;
    // With body time at 1.0, the cues at 0.5 and 1.0 are due, the limit included. Both fire, but
    // each restarts the shake instead of adding to it, so the time left is one full 0.5 less a
    // frame.
    golfer.tags[5] = {1, 0.5f, {}};
    golfer.tags[9] = {1, 1.0f, {}};
    golfer.tags[14] = {1, 1.5f, {}};  // not due yet
    GaudLog gaud;
    CameraController_Idle(&cc, 0);
    EXPECT_EQ(gaud.Count("Gaud_CameraShake"), 2) << "every due cue fires in the frame";
    // A cue is used up when it fires, so it can't go off again on the next frame.
    EXPECT_EQ(golfer.tags[5].active, 0u);
    EXPECT_EQ(golfer.tags[14].active, 1u);
    EXPECT_FLOAT_EQ(cc.m_Settings.m_ShakeTime, 0.5f - 0.02f);
    EXPECT_FLOAT_EQ(cc.m_Settings.m_ShakeAmount, 0.1f);
    // Each axis moves by no more than half the amount: 0.1 / 2 = 0.05.
    for (float v : {cc.m_Pos[0], cc.m_Pos[1], cc.m_Pos[2]}) EXPECT_LE(std::fabs(v), 0.05f);
    // The offsets vary, so the test asks only that one of the three axes moved.
    EXPECT_TRUE(cc.m_Pos[0] != 0.0f || cc.m_Pos[1] != 0.0f || cc.m_Pos[2] != 0.0f);

    CameraController_Idle(&cc, 0);
    EXPECT_FLOAT_EQ(cc.m_Settings.m_ShakeTime, 0.5f - 0.04f);
    // This makes the third cue at 1.5 due. The time left then returns to 0.48 instead of going
    // down from 0.46.
    golfer.bodyTime.current = 2.0f;
    CameraController_Idle(&cc, 0);
    EXPECT_FLOAT_EQ(cc.m_Settings.m_ShakeTime, 0.5f - 0.02f) << "a new cue restarts the full shake";

    // A stopped clock does not shake or count down.
    gg.frameTime = 0.0f;
    // Exact equality is right here: with no time passing, not even a new random offset may be
    // added.
    const float x = cc.m_Pos[0];
    CameraController_Idle(&cc, 0);
    EXPECT_EQ(cc.m_Pos[0], x);
}

TEST_F(CameraTest, NoShakeCuesInTheFrontEndOrTheClubHouse) {
    TCharacter& golfer = GiveGolfer();
    // Due at time 0, so only the mode can keep it from firing.
    golfer.tags[5] = {1, 0.0f, {}};
    gg.mode = GAMEMODE_FERUN;
    CameraController_Idle(&cc, 0);
    EXPECT_EQ(golfer.tags[5].active, 1u);
    // Leaves the front end, so that the camera mode alone has to hold the cue back in the second
    // half.
    gg.mode = 6;
    cc.m_Mode = CAMMODE_CLUBHOUSE;
    // A shake already in progress isn't counted down either, so it stays at 1.0.
    cc.m_Settings.m_ShakeTime = 1.0f;
    CameraController_Idle(&cc, 0);
    EXPECT_EQ(golfer.tags[5].active, 1u);
    EXPECT_EQ(cc.m_Settings.m_ShakeTime, 1.0f);
}

TEST_F(CameraTest, SideVectorFromTheViewDirection) {
    // Looking straight down: the horizontal direction is taken as +x.
    cc.m_Pos[1] = 10.0f;
    CameraController_Idle(&cc, 0);
    EXPECT_FLOAT_EQ(cc.m_SideVector[0], 0.0f);
    // The side vector is (h.z, 0, -h.x) for a horizontal view direction h. With h = (1, 0, 0) that
    // is (0, 0, -1).
    EXPECT_FLOAT_EQ(cc.m_SideVector[2], -1.0f);

    // Looking along +z with a quarter-turn roll from the running link.
    CameraChainLink link = {};
    // The roll counts only while a link is running. This one needs no script for that.
    cc.m_Settings.m_pCurLink = &link;
    cc.m_Settings.m_Roll = 1.5707964f;
    cc.m_Pos[1] = 0.0f;
    cc.m_LookAt[2] = 5.0f;
    CameraController_Idle(&cc, 0);
    EXPECT_NEAR(cc.m_SideVector[0], 0.0f, 1e-6);
    // The sign is left open and only the turn is checked: the side vector now points along the
    // vertical axis.
    EXPECT_NEAR(std::fabs(cc.m_SideVector[1]), 1.0f, 1e-6) << "rolled a quarter turn about the view";

    // Without a link the roll is dropped.
    cc.m_Settings.m_pCurLink = nullptr;
    CameraController_Idle(&cc, 0);
    // The stored roll itself is cleared, not just ignored, so a link that starts later doesn't
    // inherit it.
    EXPECT_EQ(cc.m_Settings.m_Roll, 0.0f);
    // Looking along +z, h is (0, 0, 1), which gives (1, 0, 0).
    EXPECT_NEAR(cc.m_SideVector[0], 1.0f, 1e-6);

    // The green zoom-to-aim step's side vector stays in force.
    cc.m_Mode = CAMMODE_GREENZOOMTOAIM;
    // An upright vector that the general calculation would replace with (1, 0, 0), as it did just
    // before.
    cc.m_SideVector[0] = 0.0f;
    cc.m_SideVector[1] = 1.0f;
    CameraController_Idle(&cc, 0);
    EXPECT_EQ(cc.m_SideVector[1], 1.0f);
}

TEST_F(CameraTest, StateTimerCountsFrameTimeWhileOn) {
    CameraController_Idle(&cc, 0);
    EXPECT_EQ(cc.m_StateTimer, 0.0f);
    // Only the switch is set and the count still starts at 0, so two frames of 0.02 make 0.04.
    cc.m_bStateTimerOn = 1;
    CameraController_Idle(&cc, 0);
    CameraController_Idle(&cc, 0);
    EXPECT_FLOAT_EQ(cc.m_StateTimer, 0.04f);
}

TEST_F(CameraTest, LagVectors) {
    // A right angle apart and of lengths 2 and 3, so a result of length 1 can't be either input
    // passed through.
    float x[3] = {2, 0, 0}, z[3] = {0, 0, 3}, out[3];
    CameraController_LagSideVector(x, z, out);
    EXPECT_NEAR(std::atan2(out[2], out[0]), 0.2f * 1.5707964f, 1e-5) << "a fifth of the way";
    EXPECT_NEAR(std::hypot(out[0], out[2]), 1.0f, 1e-6);
    gg.pauseWord = 1;
    CameraController_LagSideVector(x, z, out);
    // The unchanged vector keeps its length of 2, so a caller can't count on a unit vector while
    // the game is paused.
    EXPECT_EQ(out[0], 2.0f) << "paused: unchanged";
    gg.pauseWord = 0;

    // The third argument is the largest turn allowed, in radians. 0.1 is less than the right angle
    // between the two, so the turn stops there.
    CameraController_LagVector(x, z, 0.1f, out);
    EXPECT_NEAR(std::atan2(out[2], out[0]), 0.1f, 1e-5);
    // More than the 1.571 between them, so the turn ends at the target and doesn't go past it.
    CameraController_LagVector(x, z, 3.0f, out);
    EXPECT_NEAR(out[2], 1.0f, 1e-5) << "the whole way, as a unit vector";
    // No turn at all: the first vector comes back with its own length.
    CameraController_LagVector(x, z, 0.0f, out);
    EXPECT_EQ(out[0], 2.0f);
    // The angle is about 0.001 / 5 = 0.0002. At such angles the target is taken as it is, so the
    // result has length 5 and not 1.
    float almost[3] = {5, 0, 0.001f};
    CameraController_LagVector(x, almost, 0.1f, out);
    EXPECT_EQ(out[0], 5.0f) << "within 0.001 radians the target is copied";
    // Opposite vectors leave the plane of the turn undefined, and a cross product to normalise
    // would have zero length. The result has only to stay finite.
    float back[3] = {-1, 0, 0};
    CameraController_LagVector(x, back, 0.1f, out);
    EXPECT_TRUE(std::isfinite(out[0]));
}

TEST_F(CameraTest, CameraCollisionPutsTheCameraBackWhenItDriftsIntoAnObject) {
    CameraChainLink link = {};
    // Sets up every condition for a put-back at once, so each case below can break just one. It
    // also restores the golfer state and the game mode's rule, which live outside the controller
    // and would keep an earlier case's change.
    auto arm = [&] {
        // Uses the controller inside view 0, because the collision call finds its camera by view
        // number.
        CameraController_t& k = gViewControllers[0].sCameraController;
        CameraController_InitOneCamera(&k);
        gViewControllers[0].eActivePlayer = 0;
        SetGolferStateForCameras(0, GSTATE_SIMULATE);
        GameMgr()->GetGameMode()->m_cameraCollision = 1;
        k.m_Settings.m_pCurLink = &link;
        link.m_ShotState = 4;
        k.m_Settings.m_Time = 1.0f;
        k.m_LookAt[2] = 10.0f;               // looking along +z
        k.m_Settings.m_FrameMove[2] = 0.1f;  // drifting forward slowly
        return &k;
    };
    float ahead[3] = {0, 0, 2};
    struct Case {
        const char* what;
        // A plain function pointer is enough, since these lambdas capture nothing.
        void (*spoil)(CameraController_t*);
        // Used both as the expected flag value and, compared with 1, as whether the scratch link
        // runs.
        int putBacks;
    } cases[] = {
        {"moving into an object in view", [](CameraController_t*) {}, 1},
        {"rule off", [](CameraController_t*) { GameMgr()->GetGameMode()->m_cameraCollision = 0; }, 0},
        {"not simulating", [](CameraController_t*) { SetGolferStateForCameras(0, GSTATE_SWING); }, 0},
        {"blending", [](CameraController_t* k) { k->m_Settings.m_pNextLink = k->m_Settings.m_pCurLink; }, 0},
        {"too early", [](CameraController_t* k) { k->m_Settings.m_Time = 0.4f; }, 0},
        {"too fast", [](CameraController_t* k) { k->m_Settings.m_FrameMove[2] = 0.3f; }, 0},
        {"standing still", [](CameraController_t* k) { k->m_Settings.m_FrameMove[2] = 0.0f; }, 0},
        {"moving away", [](CameraController_t* k) { k->m_Settings.m_FrameMove[2] = -0.1f; }, 0},
        {"looking away", [](CameraController_t* k) { k->m_LookAt[2] = -10.0f; }, 0},
        {"no script", [](CameraController_t* k) { k->m_Settings.m_pCurLink = nullptr; }, 0},
    };
    for (const Case& c : cases) {
        // Armed afresh before the change, never after, or the change would be undone.
        CameraController_t* k = arm();
        c.spoil(k);
        CameraController_CameraCollision(0, ahead);
        // A put-back runs the camera on the controller's scratch link with the fairway rule on.
        EXPECT_EQ(k->m_Settings.m_bFairwayCam, c.putBacks) << c.what;
        EXPECT_EQ(k->m_Settings.m_pCurLink == &k->m_ScratchLink, c.putBacks == 1) << c.what;
    }
    CameraController_t* k = arm();
    // Has to follow arm(), which sets the shot state back to 4.
    link.m_ShotState = 3;
    CameraController_CameraCollision(0, ahead);
    EXPECT_EQ(k->m_Settings.m_bFairwayCam, 0) << "shot state 3";
    DiagCapture diag;
    CameraController_CameraCollision(7, ahead);
    EXPECT_FALSE(diag.lines().empty()) << "a view outside 0 to 3 is refused";
}

TEST_F(CameraTest, HideGolferAndClippedGolfer) {
    CameraScript_t shows = {}, hides = {};
    shows.m_Flags61 = 0x81;
    // The top bit has no part in the test for showing the golfer: 0x81 leaves a 1 below it, and
    // 0x80 leaves nothing.
    hides.m_Flags61 = 0x80;  // only the top bit: does not show the golfer
    CameraChainLink showing = {}, hiding = {};
    showing.m_pScript = &shows;
    hiding.m_pScript = &hides;
    struct Case {
        const char* what;
        CameraMode_t mode;
        // While a blend is under way, the link being approached decides. A cut doesn't look ahead,
        // so there the running link decides. With no link at all the mode decides, and after a
        // post-shot's final cut the golfer is hidden even though the link shows him.
        CameraChainLink *cur, *next;
        CameraInterpType_e interp;
        int32_t modeCount2;
        bool hidden;
    } cases[] = {
        {"no link, green", CAMMODE_GREEN, nullptr, nullptr, CAMINTERP_SMOOTH, 0, true},
        {"no link, green roll", CAMMODE_GREENROLL, nullptr, nullptr, CAMINTERP_SMOOTH, 0, true},
        {"no link, swing", CAMMODE_SWING, nullptr, nullptr, CAMINTERP_SMOOTH, 0, false},
        {"post-shot after its cut", CAMMODE_POSTSHOT, &showing, nullptr, CAMINTERP_SMOOTH, 1, true},
        {"a link that shows him", CAMMODE_SWING, &showing, nullptr, CAMINTERP_SMOOTH, 0, false},
        {"a link that does not", CAMMODE_SWING, &hiding, nullptr, CAMINTERP_SMOOTH, 0, true},
        {"blending towards one that shows him", CAMMODE_SWING, &hiding, &showing, CAMINTERP_SMOOTH, 0, false},
        {"cutting to one that shows him", CAMMODE_SWING, &hiding, &showing, CAMINTERP_CUT, 0, true},
        {"blending towards one that does not", CAMMODE_SWING, &hiding, &hiding, CAMINTERP_SMOOTH, 0, true},
    };
    gViewControllers[0].eActivePlayer = 0;
    // The queries look the camera up through the view, so the fixture's own controller would not
    // be seen.
    CameraController_t& k = gViewControllers[0].sCameraController;
    for (const Case& c : cases) {
        k.m_Mode = c.mode;
        k.m_Settings.m_pCurLink = c.cur;
        k.m_Settings.m_pNextLink = c.next;
        k.m_Settings.m_InterpType = c.interp;
        k.m_Settings.m_ModeCount2 = c.modeCount2;
        EXPECT_EQ(CameraController_HideGolfer(0, 0), c.hidden) << c.what;
        // Answers with the index of the hidden player, or -1 for none. Player 0 is a real answer,
        // so the result can't be tested as true or false.
        EXPECT_EQ(CameraController_GetClippedGolfer(), c.hidden ? 0 : -1) << c.what;
        EXPECT_EQ(CameraController_GetClippedShadow(), c.hidden ? 0 : -1) << c.what;
    }
    // Without a link, the green mode would hide him. The checks below must each answer no because
    // of the view or the player alone.
    k.m_Mode = CAMMODE_GREEN;
    k.m_Settings.m_pCurLink = nullptr;
    EXPECT_FALSE(CameraController_HideGolfer(0, 1)) << "not the player's own view";
    gViewControllers[0].eActivePlayer = 1;
    EXPECT_FALSE(CameraController_HideGolfer(0, 0)) << "the view follows someone else";
    // A view number outside the range is answered with no.
    EXPECT_FALSE(CameraController_HideGolfer(0, 9));
}

TEST_F(CameraTest, ResetCameraStateAndTheFrameBufferFlag) {
    CameraChainLink link = {};
    cc.m_pSwingLink = &link;
    cc.m_bFlyByHeld = 1;
    // Speed play turns on every cut-away skip.
    std::optional<CutawayMgr> localCutaway;
    CutawayMgr* cutaway = CutawayMgr::GetSingletonPtr();
    // The manager may not exist yet. A local one then stands in, and the optional keeps it alive
    // until the test ends.
    if (!cutaway) cutaway = &localCutaway.emplace();
    cutaway->SpeedPlay(1);
    CameraController_ResetCameraState(&cc);
    EXPECT_EQ(cc.m_pSwingLink, nullptr);
    EXPECT_EQ(cc.m_bFlyByHeld, 0);
    // The reset copies the skip from the cutaway manager, so speed play has to be set before it.
    EXPECT_EQ(cc.m_bSkipFancyPreshotCams, 1);

    EXPECT_FALSE(CameraController_bDontClearFrameBuffer());
    gGolfCamManager->m_b3ScreenCam = 1;
    EXPECT_TRUE(CameraController_bDontClearFrameBuffer());
    // Has to come after everything that uses the golf camera manager, because it clears the global
    // pointer.
    CameraController_DeInit();
    EXPECT_EQ(gGolfCamManager, nullptr);
    EXPECT_FALSE(CameraController_bDontClearFrameBuffer()) << "no record";
    // Undone in case the manager was there before the test and goes on after it.
    cutaway->SpeedPlay(0);
}

TEST_F(CameraTest, ResetAimMarkerRestartsTheRunningLink) {
    CameraChainLink link = {};
    cc.m_Settings.m_pCurLink = &link;
    CameraScript_t script = {};
    link.m_pScript = &script;
    // Three seconds in, so that a restart shows as a return to 0 while the link stays the same.
    cc.m_Settings.m_Time = 3.0f;
    CameraController_ResetAimMarkerInSwingCamera(&cc, 0);
    EXPECT_EQ(cc.m_Settings.m_pCurLink, &link);
    EXPECT_EQ(cc.m_Settings.m_Time, 0.0f) << "restarted by a cut";
}

}  // namespace
