// Replay, practice, the tutorial and the training event: the replayed moment (an invalid one changes
// nothing), the hoops state a replay leaves behind, practice's rules and finishing a hole, the tutorial's
// objectives and restored options, and the training event's passing shots and hole target.
#include <cstring>
#include <string>

#include "ai/Confidence.h"
#include "ai/ShotType.h"
#include "career/GameModeDriverTrainingEvent.h"
#include "core/GLOBALS.h"
#include "course/TerrainGameData.h"
#include "course/Weather.h"
#include "game/GameFlowNeighbours.h"
#include "golferstate/Replay.h"
#include "savegame/MemCardDialogs.h"
#include "tests/modes/ModesFixture.h"

namespace {

class CoachedModesTest : public ModesTest {
protected:
    void SetUp() override {
        ModesTest::SetUp();
        ClosePopup();
        LoadPlainCourses(1);
        game().SetCurrentCourse(0);
        gg.replaying = 0;
        std::memset(static_cast<void*>(&currentReplayMoment), 0, sizeof currentReplayMoment);
    }
    void TearDown() override {
        gg.replaying = 0;
        std::memset(static_cast<void*>(&currentReplayMoment), 0, sizeof currentReplayMoment);
        GameModeSkillz18::ClearTargets();
        GameModeSkillz18::m_currentShotNumber = 0;
        GameModeSkillz18::m_bReplayingFromSave = 0;
        GameModeSkillz18::m_ringScale = 1.0f;
        WE_gWeatherMgr.bIntensityFixedByReplay = 0;
        GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_NONE);
        trainingEventModeDriver.Reset();
        ModesTest::TearDown();
    }
    // The confirm popup back at rest (no UI runs here, so it never finishes opening).
    static void ClosePopup() {
        gUIMemCardConfirmPopup.mOpen = 0;
        gUIMemCardConfirmPopup.mCallback = nullptr;
        gUIMemCardConfirmPopup.mState = ZifScreenSubscriber::kClosed;
        UIMemCardConfirmPopup::sMessage[0] = 0;
    }
    // A moment that passes the shot replay's checks: the current player record, hole 0, valid.
    void ValidMoment(int32_t mode, int16_t strokes, int16_t courseSetting) {
        REPLAY_MOMENT_t& m = currentReplayMoment;
        Player_MC_t image{};
        P(0).CopyToMemoryCardData(&image);
        std::memcpy(m.player, image.bytes, sizeof image.bytes);
        m.valid = 1;
        m.course = 0;
        m.hole = 0;
        m.flag = 2;
        m.mode = mode;
        m.strokes = strokes;
        m.ringScale = 2.0f;
        m.courseSetting = courseSetting;
        m.weather = 40;
        m.seed = 1234u;
    }
    static GameModeDriverTrainingEvent& D() { return trainingEventModeDriver; }
    // The training driver current, playing a training event of this type (6 a hole event) on round hole 0.
    void Training(uint8_t type) {
        GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_TRAINING);
        event_ = TrainingEvent{};
        event_.type = type;
        D().m_trainingEvent = &event_;
    }
    // The training driver current, running the tutorial on lesson 0 with this objective.
    void Tutorial(int32_t objective) {
        GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_TRAINING);
        D().m_lesson = 0;
        D().m_lessons[0].m_index = objective;
        D().m_trainingEvent = &D().m_lessons[0];
    }
    TrainingEvent event_{};
};

TEST_F(CoachedModesTest, AnInvalidMomentChangesNothingAndTheReplayEnds) {
    Use(10, 1);
    game().flagPosition[0] = 1;
    currentReplayMoment.valid = 1;
    currentReplayMoment.hole = 40;  // fails the moment check
    replay.StartGamePreData();
    replay.SetupNextGolfer();
    EXPECT_EQ(game().flagPosition[0], 1);
    EXPECT_EQ(gg.replaying, 0);
    EXPECT_TRUE(replay.GameFinished(0));
}

TEST_F(CoachedModesTest, AHoopsReplayRecreatesTheRingStateAndClearsItOnLeaving) {
    Use(10, 1);
    ValidMoment(13, 1, 0);
    WE_gWeatherMgr.bIntensityFixedByReplay = 0;
    replay.StartGamePreData();
    EXPECT_EQ(GameModeSkillz18::m_currentShotNumber, 2);
    EXPECT_EQ(GameModeSkillz18::m_bReplayingFromSave, 1);
    EXPECT_FLOAT_EQ(GameModeSkillz18::m_ringScale, 2.0f);
    EXPECT_EQ(game().flagPosition[17], 2);
    EXPECT_EQ(WE_gWeatherMgr.bIntensityFixedByReplay, 0) << "time of day 0 leaves the override alone";
    replay.Shutdown();
    EXPECT_EQ(GameModeSkillz18::m_currentShotNumber, 0);
    EXPECT_EQ(GameModeSkillz18::m_bReplayingFromSave, 0);
    EXPECT_EQ(GameModeSkillz18::RingsOfShot(2), 0);

    ValidMoment(0, 0, 3);
    replay.StartGamePreData();
    EXPECT_EQ(WE_gWeatherMgr.bIntensityFixedByReplay, 1);
    EXPECT_FLOAT_EQ(WE_gWeatherMgr.fRainIntensity, 0.4f);
}

TEST_F(CoachedModesTest, PracticeHasNoLimitsAndFinishesAHoleOnRequest) {
    GameModePractice& mode = static_cast<GameModePractice&>(Use(9, 1));
    EXPECT_EQ(mode.m_strokeLimit, 0);
    EXPECT_EQ(mode.m_tapIns, 0);
    EXPECT_TRUE(mode.IsCPUPlayerDisabled());
    EXPECT_FALSE(mode.AllowsMidRoundSave());
    EXPECT_EQ(game().mulliganType, 1);
    Lies({kLieFairway});
    EXPECT_FALSE(mode.HoleFinished(0, 0));
    mode.m_finishHoleRequested = 1;
    EXPECT_TRUE(mode.HoleFinished(0, 0)) << "the pause menu's finish ends the hole with the ball out";
    g_GuiIsHoleLoadingUiShowing = 0;
    mode.EndTurnEndHoleNotGame(0);
    EXPECT_EQ(g_GuiIsHoleLoadingUiShowing, 1);
    EXPECT_EQ(mode.m_finishHoleRequested, 0);
    EXPECT_EQ(gg.pauseWord, 0) << "closing the pause menu of a round not paused changes nothing";
    mode.SetupNextGolfer();
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), GSTATE_PLACE_BALL);
}

TEST_F(CoachedModesTest, TutorialObjectivesAreJudgedPerShot) {
    struct Case {
        uint8_t objective;
        float travel;
        int32_t lie;
        const char* arrow;
        bool met;
    } cases[] = {
        {0, 280.0f, kLieFairway, "", false},
        {0, 280.1f, kLieFairway, "", true},
        {0, 300.0f, kLieRoughGood, "", false},
        {2, 100.0f, kLieFairway, "big_hook_left", true},
        {3, 100.0f, kLieFairway, "big_hook_left", false},
        {5, 1.0f, kLieInCup, "", true},
        {9, 1.0f, kLieInCup, "", false},  // an objective kind outside 0-5 is never met
    };
    for (const Case& c : cases) {
        Use(11, 1);
        Tutorial(c.objective);
        PhysicsBall_t& ball = P(0).shot.ball;
        std::memset(ball.launchPoint, 0, sizeof ball.launchPoint);
        BallAt(0, 0.0f, c.travel);
        ball.position[1] = 0.0f;
        ball.lie = c.lie;
        // The swing's sideways error at one end of its range: a hooked full swing, or a sliced one.
        P(0).shot.shotType = 1;
        GLOBALS_SetSwingStyleOfPlayer(static_cast<SWING_STYLE_e>(0), 0);
        P(0).swing.controllerError = *c.arrow ? -1000.0f : 1000.0f;
        tutorialEvent.UpdateAfterShotTaken(0);
        EXPECT_EQ(tutorialEvent.m_objectiveMet, c.met ? 1 : 0) << int(c.objective) << " " << c.travel;
        EXPECT_EQ(tutorialEvent.SpecialBeforeEndTurnHudHint(), c.met ? 38 : 39);
    }
    // While a replay runs nothing is judged and no hint is set.
    Use(11, 1);
    Tutorial(5);
    Lies({kLieInCup});
    gg.replaying = 1;
    tutorialEvent.UpdateAfterShotTaken(0);
    EXPECT_EQ(tutorialEvent.m_doneObjectives, 0);
    EXPECT_EQ(tutorialEvent.SpecialBeforeEndTurnHudHint(), -1);
    gg.replaying = 0;
    // The last objective asks to leave.
    tutorialEvent.m_doneObjectives = 31;
    tutorialEvent.UpdateAfterShotTaken(0);
    EXPECT_EQ(tutorialEvent.m_doneObjectives, 63);
    EXPECT_EQ(gUIMemCardConfirmPopup.mCallback, &ExitTutorial);
    EXPECT_EQ(gUIMemCardConfirmPopup.mOpen, 1);
    EXPECT_TRUE(tutorialEvent.GameFinished(0));
}

// A met objective moves the training driver to the next lesson (its first sub-screen, its event current,
// the text flag set); a missed one keeps the lesson; after the sixth lesson nothing follows.
TEST_F(CoachedModesTest, AMetObjectiveMovesTheTrainingDriverToTheNextLesson) {
    Use(11, 1);
    Tutorial(0);
    D().m_subScreen = 3;
    tutorialEvent.m_objectiveMet = 0;
    tutorialEvent.EndGolferTurn(0);
    EXPECT_EQ(D().m_lesson, 0);
    EXPECT_EQ(D().m_subScreen, 3);
    EXPECT_EQ(D().m_textShowing, 0);

    tutorialEvent.m_objectiveMet = 1;
    tutorialEvent.EndGolferTurn(0);
    EXPECT_EQ(D().m_lesson, 1);
    EXPECT_EQ(D().m_subScreen, 0);
    EXPECT_EQ(D().m_trainingEvent, &D().m_lessons[1]);
    EXPECT_EQ(D().m_textShowing, 1);

    D().m_lesson = 5;
    D().m_trainingEvent = &D().m_lessons[5];
    tutorialEvent.EndGolferTurn(0);
    EXPECT_EQ(D().m_lesson, 6);
    EXPECT_EQ(D().m_trainingEvent, &D().m_lessons[5]);
    // Past the last lesson no shot is judged.
    Lies({kLieInCup});
    tutorialEvent.UpdateAfterShotTaken(0);
    EXPECT_EQ(tutorialEvent.m_objectiveMet, 1) << "unchanged";
}

TEST_F(CoachedModesTest, LeavingTheTutorialRestoresTheOptions) {
    GLOBALS_SetOptionFlag(OPTION_SPEED_GOLF, 1);
    GLOBALS_SetOptionFlag(OPTION_BIG_HIT_CAMERAS, 1);
    GLOBALS_SetGlobalSwingStyle(static_cast<SWING_STYLE_e>(2));
    Use(11, 1);
    EXPECT_FALSE(GLOBALS_GetOptionFlag(OPTION_SPEED_GOLF));
    EXPECT_FALSE(GLOBALS_GetOptionFlag(OPTION_BIG_HIT_CAMERAS));
    EXPECT_EQ(static_cast<int>(GLOBALS_GetGlobalSwingStyle()), 1);
    tutorialEvent.Shutdown();
    EXPECT_TRUE(GLOBALS_GetOptionFlag(OPTION_SPEED_GOLF));
    EXPECT_TRUE(GLOBALS_GetOptionFlag(OPTION_BIG_HIT_CAMERAS));
    EXPECT_EQ(static_cast<int>(GLOBALS_GetGlobalSwingStyle()), 2);
    GLOBALS_SetOptionFlag(OPTION_SPEED_GOLF, 0);
    GLOBALS_SetOptionFlag(OPTION_BIG_HIT_CAMERAS, 0);
}

TEST_F(CoachedModesTest, PassScoresPerShotType) {
    struct Case {
        int32_t type;
        int32_t score;
    } cases[] = {{0, 90}, {1, 80}, {2, 75}, {5, 75}, {6, INT32_MAX}, {-1, INT32_MAX}};
    for (const Case& c : cases) EXPECT_EQ(GameModeTrainingEvent::GetMinPassableShotScore(c.type), c.score) << c.type;
}

TEST_F(CoachedModesTest, ATrainingShotEventPassesAfterThreePassingShots) {
    // The shot score comes from the confidence model; a created golfer's empty history scores what the
    // model gives, so the passing decision is checked on the putt rule and on the shot type.
    Use(35, 1);
    Training(0);  // a putt event
    trainingEvent.LoadHole();
    trainingEvent.m_startDistanceToPin = 10.0f;
    P(0).shot.shotType = 0;
    const float* cup = Ter_GetCupLocation(0);
    for (int shot = 0; shot < 3; ++shot) {
        BallAt(0, cup[0] + 1.9f, cup[2]);  // nearer than a fifth of 10 (no terrain: distance 0)
        trainingEvent.UpdateAfterShotTaken(0);
    }
    EXPECT_EQ(trainingEvent.m_passingShots, 3);
    EXPECT_EQ(trainingEvent.m_eventPassed, 1);
    EXPECT_EQ(event_.state, 1) << "a passed event frees its slot";
    EXPECT_EQ(trainingEvent.SpecialBeforeEndTurnHudHint(), -1);
    EXPECT_EQ(gUIMemCardConfirmPopup.mOpen, 1) << "the success popup";
    EXPECT_TRUE(trainingEvent.GameFinished(0));

    // A chip does not count in a pitch event, whatever its score; a kind above 6 reads no table.
    Use(35, 1);
    Training(3);
    trainingEvent.LoadHole();
    EXPECT_EQ(P(0).shot.shotType, 3) << "the event forces its shot type";
    P(0).shot.shotType = 2;
    trainingEvent.UpdateAfterShotTaken(0);
    EXPECT_EQ(trainingEvent.m_passingShots, 0);
    EXPECT_EQ(trainingEvent.SpecialBeforeEndTurnHudHint(), 39);
    Use(35, 1);
    Training(9);
    trainingEvent.LoadHole();
    trainingEvent.UpdateAfterShotTaken(0);
    EXPECT_EQ(trainingEvent.m_passingShots, 0);
    EXPECT_EQ(trainingEvent.SpecialBeforeEndTurnHudHint(), -1);
    EXPECT_STREQ(trainingEvent.GetHighImpactShotMessage(1), "Good Shot String Not Valid");
}

// The training event forces its record's shot type through the game manager's own mode: loading the hole
// sets it, and the shot-type buttons keep it in either direction; a hole event (kind 6) forces nothing.
TEST_F(CoachedModesTest, TheTrainingEventsShotTypeHoldsAgainstTheShotTypeButtons) {
    for (int t = 0; t < 6; ++t) P(0).shot.defaultClub[t] = static_cast<int8_t>(10 + t);
    Use(35, 1);
    Training(5);  // a flop event
    GameMgr()->GetGameMode()->LoadHole();
    EXPECT_EQ(P(0).shot.shotType, 5);
    EXPECT_EQ(P(0).shot.club, 15);
    for (bool previous : {false, true}) {
        GetShotType(0, previous);
        EXPECT_EQ(P(0).shot.shotType, 5) << previous;
        EXPECT_EQ(P(0).shot.club, 15) << previous;
    }
    Use(35, 1);
    Training(6);
    GameMgr()->GetGameMode()->LoadHole();
    P(0).shot.shotType = 1;
    GetShotType(0, false);
    EXPECT_EQ(P(0).shot.shotType, 4) << "the default order: a full shot's next is a punch";
    EXPECT_EQ(P(0).shot.club, 14);
}

TEST_F(CoachedModesTest, HolingOutAboveParFailsAndRestarts) {
    Use(35, 1);
    Training(6);  // a hole event on the par-4 first hole
    trainingEvent.LoadHole();
    Strokes(0, {5});
    Lies({kLieInCup});
    trainingEvent.UpdateAfterShotTaken(0);
    EXPECT_EQ(trainingEvent.m_eventPassed, 0);
    EXPECT_EQ(gUIMemCardConfirmPopup.mOpen, 1) << "the failure popup";
    const std::string failure = UIMemCardConfirmPopup::sMessage;
    ClosePopup();
    EXPECT_EQ(trainingEvent.m_instructions[0], 0);

    Strokes(0, {4});
    trainingEvent.UpdateAfterShotTaken(0);
    EXPECT_EQ(trainingEvent.m_eventPassed, 1);
    EXPECT_EQ(trainingEvent.m_holeTargetMet, 1);
    EXPECT_EQ(gUIMemCardConfirmPopup.mOpen, 1) << "the success popup";
    EXPECT_NE(UIMemCardConfirmPopup::sMessage, failure);
}

}  // namespace
