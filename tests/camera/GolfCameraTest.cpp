// The director record with its shot-phase queries, the tuning values and the comic-camera record.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

#include "game/CourseTable.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "tests/camera/CameraFixture.h"
#include "tests/support/ArenaWatch.h"
#include "tests/support/DiagCapture.h"

namespace {

// Checks the director record behind gGolfCamManager, the camera controller cc, the tuning values
// and the comic-camera record through the functions the game calls. The tests write fields
// straight into these records and into player 0's shot and golfer, call a query and compare its
// answer. State is often left standing from one assertion to the next, so the order of statements
// inside a test matters. The tests that close a record and go on calling expect the readers to
// fall back on a default value or on false.
TEST_F(CameraTest, DirectorStartsWithItsDefaults) {
    const GolfCamManager_t& m = *gGolfCamManager;
    for (float h : m.m_CourseCamHeight) EXPECT_EQ(h, 10.0f);
    for (int32_t last : m.m_LastSpecialSwing) EXPECT_EQ(last, 1);
    // The seven flags are joined with OR, so one comparison covers them: a single flag that starts
    // set makes the result non-zero.
    EXPECT_EQ(m.m_bMatrixCam | m.m_bFreezeTimeLink | m.m_b3ScreenCam | m.m_bSuperZoomCam |
                  m.m_bSlowMoSwingCam | m.m_bHeartBeatCam | m.m_bShutterCam,
              0);
    EXPECT_EQ(m.m_FlyByRoute, 0);
    EXPECT_EQ(m.m_SwingCamState, 0);
    // An arena index below kMemArenaCount is what counts here as memory from one of the game's
    // arenas.
    EXPECT_EQ(arena_watch::ArenaOf(gGolfCamManager) < kMemArenaCount, true) << "taken from the game's memory";
}

TEST_F(CameraTest, CourseHeightsStayInTheirRoomWhateverTheTableHolds) {
    // A course table of 40 rows: the record still has room for 23 and writes no more.
    std::vector<CourseTableRecord_t> rows(40);
    // The table pointer and its row count belong together and are global. Both are saved because
    // rows is a local vector, and a pointer left on it would dangle once the test returns.
    CourseTableRecord_t* savedTable = gCourseTable;
    const int32_t savedCount = gNumTableRows;
    gCourseTable = rows.data();
    gNumTableRows = 40;
    // The record is dropped first so that the start-up below makes a new one with the long table
    // in place. The capture is opened between the two calls and so holds messages from the
    // start-up alone.
    CameraController_DeInit();
    DiagCapture diag;
    CameraController_Init();
    // The original table is back before the height queries run, so the answers below come with 40
    // rows no longer installed.
    gCourseTable = savedTable;
    gNumTableRows = savedCount;
    EXPECT_TRUE(diag.contains("40 rows"));
    for (float h : gGolfCamManager->m_CourseCamHeight) EXPECT_EQ(h, 10.0f);
    // Indices 0 and 22 are the first and last of the 23 slots, and their different heights show
    // that the right slot is read. Index 23 is the first past the end, 39 the last row of the long
    // table and -1 lies below the start; these three must answer the default of 10.
    struct Case {
        int32_t course;
        float height;
    } cases[] = {{0, 3.0f}, {22, 4.0f}, {23, 10.0f}, {39, 10.0f}, {-1, 10.0f}};
    gGolfCamManager->m_CourseCamHeight[0] = 3.0f;
    gGolfCamManager->m_CourseCamHeight[22] = 4.0f;
    for (const Case& c : cases) EXPECT_EQ(GolfCamera_GetCourseCamHeight(c.course), c.height) << c.course;
}

// The queries must answer false, and the height must be the default, without a record to read. The
// disable and abort calls have nothing to compare: they pass by returning although gGolfCamManager
// is null.
TEST_F(CameraTest, QueriesWithoutARecordAnswerFalse) {
    CameraController_DeInit();
    EXPECT_FALSE(GolfCamera_IsFreezeTimeActive());
    EXPECT_FALSE(GolfCamera_IsMatrixCamActive());
    EXPECT_FALSE(GolfCamera_IsSuperZoomCamActive());
    EXPECT_FALSE(GolfCamera_bIs3ScreenCamOn());
    GolfCamera_DisableMatrixCam();
    GolfCamera_DisableSuperZoomCam();
    GolfCamera_DisableSlowMoSingCam();
    GolfCamera_AbortAllSpecialSwings(&cc, 0);
    EXPECT_EQ(GolfCamera_GetCourseCamHeight(0), 10.0f);
}

TEST_F(CameraTest, FreezeAndMatrixQueries) {
    EXPECT_FALSE(GolfCamera_IsFreezeTimeActive()) << "before any camera runs";
    struct Case {
        uint8_t matrix, superZoom, freezeLink;
        bool freeze, matrixActive, superZoomActive;
    } cases[] = {
        {0, 0, 0, false, false, false}, {1, 0, 0, true, true, false}, {0, 1, 0, true, false, true},
        {0, 0, 1, true, true, false},   {1, 1, 1, true, true, true},
    };
    // Each pass writes the three inputs anew, so no row depends on the one before. Freeze time is
    // on when one or more of the three is set. The link flag also counts as an active matrix
    // camera, as in {0, 0, 1}, while the super zoom answer follows its own flag alone.
    for (const Case& c : cases) {
        gGolfCamManager->m_bMatrixCam = c.matrix;
        gGolfCamManager->m_bSuperZoomCam = c.superZoom;
        GolfCamera_SetCameraMatrixMode(c.freezeLink);
        EXPECT_EQ(GolfCamera_IsFreezeTimeActive(), c.freeze);
        EXPECT_EQ(GolfCamera_IsMatrixCamActive(), c.matrixActive);
        EXPECT_EQ(GolfCamera_IsSuperZoomCamActive(), c.superZoomActive);
    }
    // The last row left the three inputs on. The two disable calls clear the camera flags, but the
    // link flag needs its own call with 0: left at 1 it would still report freeze time, as the row
    // {0, 0, 1} shows.
    GolfCamera_DisableMatrixCam();
    GolfCamera_DisableSuperZoomCam();
    GolfCamera_SetCameraMatrixMode(0);
    EXPECT_FALSE(GolfCamera_IsFreezeTimeActive());

    // The three replay flags are set together, and the shutter flag is set beside them as the
    // counterexample: an abort that simply cleared the whole record would fail the last check.
    gGolfCamManager->m_bSlowMoSwingCam = gGolfCamManager->m_bMatrixCam = gGolfCamManager->m_bHeartBeatCam = 1;
    gGolfCamManager->m_bShutterCam = 1;
    GolfCamera_AbortAllSpecialSwings(&cc, 0);
    EXPECT_EQ(
        gGolfCamManager->m_bSlowMoSwingCam | gGolfCamManager->m_bMatrixCam | gGolfCamManager->m_bHeartBeatCam,
        0);
    EXPECT_EQ(gGolfCamManager->m_bShutterCam, 1) << "not a swing replay flag";
}

TEST_F(CameraTest, TrueAimStartsWithoutTurnOrPush) {
    // Values left from an earlier aim are imitated here. Starting the mode must zero both entries,
    // or the new aim would begin with the old 0.3 and -4.0 applied.
    gGolfCamManager->m_TrueAimTurnAndPush[0] = 0.3f;
    gGolfCamManager->m_TrueAimTurnAndPush[1] = -4.0f;
    CameraController_SetCameraMode(&cc, CAMMODE_TRUEAIM, 0, 0);
    EXPECT_EQ(gGolfCamManager->m_TrueAimTurnAndPush[0], 0.0f);
    EXPECT_EQ(gGolfCamManager->m_TrueAimTurnAndPush[1], 0.0f);
}

// The answer is yes without a current link and yes without a next link. With both links set the
// time decides, and it must be strictly above 5.0.
TEST_F(CameraTest, SetUpCameraIsDoneAfterFiveSecondsEvenWhileBlending) {
    CameraChainLink a = {}, b = {};
    EXPECT_TRUE(GolfCamera_IsSetUpCameraDone(&cc)) << "no link";
    cc.m_Settings.m_pCurLink = &a;
    EXPECT_TRUE(GolfCamera_IsSetUpCameraDone(&cc)) << "no blend";
    // From here on a blend is running and stays so to the end of the test, which is why the final
    // yes at 5.01 can come from the time alone.
    cc.m_Settings.m_pNextLink = &b;
    cc.m_Settings.m_Time = 5.0f;
    EXPECT_FALSE(GolfCamera_IsSetUpCameraDone(&cc)) << "5.0 s is not above 5.0 s";
    cc.m_Settings.m_Time = 5.01f;
    EXPECT_TRUE(GolfCamera_IsSetUpCameraDone(&cc));
}

// In the two zoom modes m_ModeValue1 is the progress: 0.5 and 0.99 are not done, 1.0 is. The other
// two modes answer done even at progress 0, so waiting for a zoom that is not running cannot hang.
TEST_F(CameraTest, ZoomCameraIsDoneOutsideTheZoomModes) {
    struct Case {
        CameraMode_t mode;
        float progress;
        bool done;
    } cases[] = {{CAMMODE_ZOOMTOAIM, 0.5f, false},
                 {CAMMODE_ZOOMTOAIM, 1.0f, true},
                 {CAMMODE_GREENZOOMTOAIM, 0.99f, false},
                 {CAMMODE_TRUEAIM, 0.0f, true},
                 {CAMMODE_HOLD, 0.0f, true}};
    for (const Case& c : cases) {
        // The mode is written directly instead of through CameraController_SetCameraMode, so no
        // mode start-up runs between the test's values and the query.
        cc.m_Mode = c.mode;
        cc.m_Settings.m_ModeValue1 = c.progress;
        EXPECT_EQ(GolfCamera_IsZoomCamDone(&cc, 0), c.done) << c.mode << " " << c.progress;
    }
}

// The rows fix the order of the rules. State 12 answers false although replay is 1, so it is
// tested before the replay. The replay row then answers true with special swing 8, three screens
// and practice 1 set, each of which gives false on its own further down. Special swings 8, 9 and
// 11 hold the switch back and 10 does not; practice flags of 1 hold it back, but 3 lets it
// through.
TEST_F(CameraTest, SwitchToBallFlightAnswersInOrder) {
    struct Case {
        const char* what;
        int32_t skaState;
        uint8_t replay;
        int32_t special;
        uint8_t threeScreen;
        uint32_t practice;
        bool answer;
    } cases[] = {
        {"ordinary shot", 0, 0, 0, 0, 0, true},
        {"golfer in animation state 12, even in a replay", 12, 1, 0, 0, 0, false},
        {"a replay, whatever the special swing", 0, 1, 8, 1, 1, true},
        {"special swing 8", 0, 0, 8, 0, 0, false},
        {"three screens", 0, 0, 0, 1, 0, false},
        {"special swing 9", 0, 0, 9, 0, 0, false},
        {"special swing 11", 0, 0, 11, 0, 0, false},
        {"special swing 10", 0, 0, 10, 0, 0, true},
        {"practice", 0, 0, 0, 0, 1, false},
        {"practice with the second flag", 0, 0, 0, 0, 3, true},
    };
    // The golfer is made once and reused, which is sound because every pass overwrites all five
    // inputs.
    TCharacter& golfer = GiveGolfer();
    for (const Case& c : cases) {
        golfer.animStateWords[2] = c.skaState;
        GetGamePlayer(0)->practiceFlags = static_cast<uint8_t>(c.practice);
        gg.replaying = c.replay;
        cc.m_SpecialSwing = static_cast<CameraSpecialSwings_t>(c.special);
        gGolfCamManager->m_b3ScreenCam = c.threeScreen;
        EXPECT_EQ(GolfCamera_ShouldSwitchToBallFlight(&cc, 0), c.answer) << c.what;
        EXPECT_EQ(GolfCamera_GetSpecialSwingType(&cc), c.special);
    }
}

// The flight pauses when a link exists, its look-at kind is 3, the chain is young, the shot state
// is not 3 and the ball is behind the camera. The test first reaches that state and then breaks
// one condition at a time, putting the others back, so that each false answer has one cause.
TEST_F(CameraTest, BallFlightPausesWhileTheCameraFacesAwayEarlyInTheChain) {
    CameraScript_t tracking = {}, fixed = {};
    tracking.m_LookTracking = 3;
    fixed.m_LookTracking = 9;
    CameraChainLink cur = {}, next = {};
    cur.m_pScript = &tracking;
    next.m_pScript = &fixed;
    cc.m_LookAt[2] = 10.0f;                             // the camera looks along +z
    GetGamePlayerCoreShotInfo(0)->ball.position[2] = -5.0f;  // the ball is behind it
    EXPECT_FALSE(GolfCamera_IsBallFlightPaused(&cc, 0)) << "no link";
    cc.m_Settings.m_pCurLink = &cur;
    EXPECT_TRUE(GolfCamera_IsBallFlightPaused(&cc, 0));
    // The current link still has kind 3, which paused the flight a moment ago, so a false answer
    // proves that the next link's script is the one read.
    cc.m_Settings.m_pNextLink = &next;
    EXPECT_FALSE(GolfCamera_IsBallFlightPaused(&cc, 0)) << "the blend's target decides: look-at kind 9";
    cc.m_Settings.m_pNextLink = nullptr;
    cc.m_Settings.m_ChainTime = 5.5f;
    EXPECT_FALSE(GolfCamera_IsBallFlightPaused(&cc, 0)) << "late in the chain";
    cc.m_Settings.m_ChainTime = 0.0f;
    cur.m_ShotState = 3;
    EXPECT_FALSE(GolfCamera_IsBallFlightPaused(&cc, 0)) << "shot state 3";
    cur.m_ShotState = 0;
    GetGamePlayerCoreShotInfo(0)->ball.position[2] = 5.0f;
    EXPECT_FALSE(GolfCamera_IsBallFlightPaused(&cc, 0)) << "the ball is in front";
}

// The numbered steps follow the order in which the rules are tried; the first that applies gives
// the answer. Later steps build on fields set by earlier ones, so they cannot be moved or run
// alone.
TEST_F(CameraTest, PreShotCameraReadyForFadeAnswersInOrder) {
    CameraChainLink cur = {}, next = {};
    cur.m_Param = 3.0f;
    // The sequence's triggers: the closing camera on event 23 and, from step 4 on, on every other event.
    CameraScript_t closingScript = {};
    CameraChainLink closing = {};
    closing.m_pScript = &closingScript;
    CameraEventTrigger_t triggers[2] = {};
    triggers[0].m_Event = CAMEVENT_PRESHOTDONE;
    triggers[0].m_pLink = &closing;
    triggers[1].m_Event = CAMEVENT_SWING;
    triggers[1].m_pLink = &closing;
    // The record starts with a trigger count of 0, which hides both triggers from steps 1 and 2. A
    // count of 1 exposes the closing camera, and a count of 2 also exposes the answer to
    // CAMEVENT_SWING.
    CameraSequence_t sequenceRecord = {};
    sequenceRecord.m_pTriggers = triggers;
    CameraSequence_t* sequence = &sequenceRecord;
    TCharacter& golfer = GiveGolfer();
    golfer.bodyTime.end = 2.0f;
    CameraScriptSettings_t& s = cc.m_Settings;
    s.m_DeferredEvent = CAMEVENT_NONE;
    const float lead = 0.25f;

    EXPECT_TRUE(GolfCamera_IsPreShotCamReadyForFade(&cc, 0, lead)) << "1: no sequence";
    cc.m_pSequence = sequence;
    EXPECT_TRUE(GolfCamera_IsPreShotCamReadyForFade(&cc, 0, lead)) << "1: no link";
    s.m_pCurLink = &cur;
    s.m_ModeCount2 = 1;
    EXPECT_TRUE(GolfCamera_IsPreShotCamReadyForFade(&cc, 0, lead)) << "2: ending forced";
    GolfCamera_ForcePreShotEnding(&cc);
    EXPECT_EQ(s.m_ModeCount2, 1);
    // The forced ending must be cleared, or rule 2 would answer true for every step that follows.
    s.m_ModeCount2 = 0;

    // 3: a closing camera is pending: the golfer's animation decides.
    sequenceRecord.m_NumTriggers = 1;
    EXPECT_TRUE(GolfCamera_IsThereAPostPreShotCamera(&cc, 0));
    // The animation ends at 2.0. At 1.0 there is 1.0 left, more than the lead of 0.25, so the fade
    // waits; at 2.0 nothing is left and it may start.
    golfer.bodyTime.current = 1.0f;
    EXPECT_FALSE(GolfCamera_IsPreShotCamReadyForFade(&cc, 0, lead));
    golfer.bodyTime.current = 2.0f;
    EXPECT_TRUE(GolfCamera_IsPreShotCamReadyForFade(&cc, 0, lead));
    cc.m_bSkipFancyPreshotCams = 1;  // no longer pending: on to the later rules
    EXPECT_FALSE(GolfCamera_IsThereAPostPreShotCamera(&cc, 0)) << "skipped whatever the sequence holds";
    // The animation goes back to 1.0 because rule 5 accepts a finished animation too, and would
    // then answer true where the blend time is meant to decide.
    golfer.bodyTime.current = 1.0f;

    // 4: a deferred event the sequence answers holds the fade back.
    s.m_DeferredEvent = CAMEVENT_SWING;
    // The blend has 1.0 - 0.9 = 0.1 left, within the lead of 0.25, so rule 5 alone would say
    // ready. Only the visible swing trigger makes the answer false; with the count back at 1 the
    // same times give true, although the event is still deferred.
    sequenceRecord.m_NumTriggers = 2;
    s.m_pNextLink = &next;
    s.m_InterpTime = 1.0f;
    s.m_Time = 0.9f;
    EXPECT_FALSE(GolfCamera_IsPreShotCamReadyForFade(&cc, 0, lead));
    sequenceRecord.m_NumTriggers = 1;

    // 5: blending: the blend's time left, or the golfer's animation.
    EXPECT_TRUE(GolfCamera_IsPreShotCamReadyForFade(&cc, 0, lead));
    // Now 0.5 of the blend and 1.0 of the animation are left, both above 0.25. Moving the
    // animation past its end, to 2.5 of 2.0, is enough for a yes with the blend unchanged.
    s.m_Time = 0.5f;
    EXPECT_FALSE(GolfCamera_IsPreShotCamReadyForFade(&cc, 0, lead));
    golfer.bodyTime.current = 2.5f;
    EXPECT_TRUE(GolfCamera_IsPreShotCamReadyForFade(&cc, 0, lead));

    // 6: one link: both its time left and the deferred event's must be within the lead.
    s.m_pNextLink = nullptr;
    // The link lasts 3.0, its m_Param, so a chain time of 2.9 leaves 0.1. Moving the event from
    // 3.0 to 4.0 is enough for a no, and so is a chain time of 2.5, which leaves the link 0.5. The
    // animation is still past its end and does not help here.
    s.m_ChainTime = 2.9f;
    s.m_DeferredEventTime = 3.0f;
    EXPECT_TRUE(GolfCamera_IsPreShotCamReadyForFade(&cc, 0, lead));
    s.m_DeferredEventTime = 4.0f;
    EXPECT_FALSE(GolfCamera_IsPreShotCamReadyForFade(&cc, 0, lead));
    s.m_DeferredEventTime = 3.0f;
    s.m_ChainTime = 2.5f;
    EXPECT_FALSE(GolfCamera_IsPreShotCamReadyForFade(&cc, 0, lead));
}

TEST_F(CameraTest, PostShotDisplaysFollowTheCutawaySettings) {
    GolfCamera_SetPostShowRemoveBall(&cc, 1);
    GolfCamera_SetPostShowPostShotAnimations(&cc, 1);
    EXPECT_TRUE(GolfCamera_ShowPostRemoveBall(&cc));
    EXPECT_TRUE(GolfCamera_ShowPostShotAnimations(&cc));
    // Speed play turns on every cut-away skip.
    std::optional<CutawayMgr> localCutaway;
    // A manager that already exists is used as it is; otherwise the optional makes one and
    // destroys it when the test ends.
    CutawayMgr* cutaway = CutawayMgr::GetSingletonPtr();
    if (!cutaway) cutaway = &localCutaway.emplace();
    // The two wishes stored in cc are not touched again, so the change from true to false comes
    // from the cut-away setting, which overrules them.
    cutaway->SpeedPlay(1);
    EXPECT_FALSE(GolfCamera_ShowPostRemoveBall(&cc));
    EXPECT_FALSE(GolfCamera_ShowPostShotAnimations(&cc));
    GolfCamera_SetSkipFancyPreshotCams(&cc, 1);
    EXPECT_EQ(cc.m_bSkipFancyPreshotCams, 1);
    // Speed play is switched off again because a manager that was there before this test outlives
    // it.
    cutaway->SpeedPlay(0);
}

// ---- tuning and comic camera ------------------------------------------------------------------------

TEST_F(CameraTest, TuningDefaultsAreTheSameAfterASecondInit) {
    ASSERT_NE(gCameraTuningVars, nullptr);
    const CameraTuningVars_t& t = *gCameraTuningVars;
    struct Case {
        const char* name;
        float value, expected;
    } cases[] = {
        {"m_ElevatorTime", t.m_ElevatorTime, 2.0f},
        {"m_FadeInTime", t.m_FadeInTime, 0.25f},
        {"m_ShakeAmplitude", t.m_ShakeAmplitude, 0.1f},
        {"m_ShakeDuration", t.m_ShakeDuration, 0.5f},
        {"m_CollisionSpeedLimit", t.m_CollisionSpeedLimit, 0.2f},
        {"m_TrueAimMaxPullBack", t.m_TrueAimMaxPullBack, -100.0f},
        {"m_SteepEyeOffsetX", t.m_SteepEyeOffsetX, -0.2f},
        {"m_LookKeepAngle", t.m_LookKeepAngle, 0.31415927f},
        {"m_DimmingStrength", t.m_DimmingStrength, 0.25f},
        {"m_FlybyFadeColour[3]", t.m_FlybyFadeColour[3], 0.5f},
        {"m_FlashColour[1]", t.m_FlashColour[1], 0.4f},
        {"m_GreenRollCamHeight", t.m_GreenRollCamHeight, 2.3333333f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(c.value, c.expected) << c.name;
    EXPECT_EQ(t.m_bSteepSlopeCam, 0);
    EXPECT_EQ(t.m_SteepIterations, 30);
    EXPECT_EQ(t.m_bFixedBallTarget, 1);
    EXPECT_EQ(t.m_TrueAimRingColour[2], 85);
    EXPECT_EQ(t.m_TrueAimRingColour2[0], 100);

    CameraTuningVars_t first;
    // The whole record is copied as bytes, padding included, since the memcmp at the end compares
    // it the same way: the second start-up must reproduce every byte.
    std::memcpy(&first, gCameraTuningVars, sizeof first);
    gCameraTuningVars->m_ElevatorTime = 9.0f;  // a tuning pass in the last phase does not carry over
    CameraTuning_Close();
    EXPECT_EQ(gCameraTuningVars, nullptr);
    EXPECT_FLOAT_EQ(CameraTuning_Get().m_DimmingStrength, 0.25f) << "the defaults while no record exists";
    CameraTuning_Init();
    ASSERT_NE(gCameraTuningVars, nullptr);
    EXPECT_EQ(std::memcmp(&first, gCameraTuningVars, sizeof first), 0);
}

TEST_F(CameraTest, ComicCameraStartsClearedAndCloseForgetsIt) {
    ComicCam_InitComicCam();
    // The assertion stops the test here if no record was made, because the next lines read through
    // the pointer.
    ASSERT_NE(gComicCamMgr, nullptr);
    EXPECT_EQ(gComicCamMgr->m_Player, 0);
    EXPECT_EQ(gComicCamMgr->m_bFreeze, 0);
    ComicCam_CloseComicCam();
    EXPECT_EQ(gComicCamMgr, nullptr);
}

}  // namespace

namespace {

// Without memory for the records the phase goes on: each start-up says so, and the readers take the
// defaults or answer false.
TEST_F(CameraTest, RecordsThatCannotBeMadeAreReportedAndLeftNull) {
    // Both records are closed before memory is used up, so the null pointers checked below can be
    // put down to the failed start-ups.
    CameraController_DeInit();
    CameraTuning_Close();
    DiagCapture diag;
    {
        // The inner block limits the life of this object to the two start-ups; the checks and the
        // fixture's clean-up come after it.
        arena_watch::Exhaust full({1, 3});
        CameraController_Init();
        CameraTuning_Init();
    }
    EXPECT_EQ(gGolfCamManager, nullptr);
    EXPECT_EQ(gCameraTuningVars, nullptr);
    EXPECT_TRUE(diag.contains("GolfCamera_Init"));
    EXPECT_TRUE(diag.contains("CameraTuning_Init"));
    EXPECT_FALSE(GolfCamera_IsFreezeTimeActive());
    EXPECT_FLOAT_EQ(CameraTuning_Get().m_FadeInTime, 0.25f);
    // Two mode starts and an idle step run with neither the director nor the tuning record. They
    // must get through without reading either pointer and leave no link behind.
    CameraController_SetCameraMode(&cc, CAMMODE_SHUTTER, 0, 0);
    CameraController_SetCameraMode(&cc, CAMMODE_TUTORIALWAIT, 0, 0);
    CameraController_Idle(&cc, 0);
    EXPECT_EQ(cc.m_Settings.m_pCurLink, nullptr);
}

}  // namespace
