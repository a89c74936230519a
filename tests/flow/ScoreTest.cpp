// Scores and handicaps, the score messages of a holed ball, the ball's look-ahead and the shot
// presentation choices.
#include "career/UnlockInfo.h"
#include "platform/base/FourCC.h"
#include "tests/flow/FlowFixture.h"

namespace {

TEST_F(FlowTest, MatchHandicapAllowancesByRankAndNine) {
    for (int i = 0; i < 18; ++i) game().holeHandicap[i] = static_cast<uint8_t>(i + 1);  // rank = index + 1
    struct Case {
        int8_t h;
        int32_t index;
        int16_t strokes;
    } cases[] = {
        {5, 0, 1},  {5, 4, 1},  {5, 5, 0},  {5, 17, 0},   // ranks 1-5 get a stroke
        {20, 0, 2}, {20, 1, 2}, {20, 2, 1}, {20, 17, 1},  // every hole 1, ranks 1 and 2 a second
        {5, 20, 5},                                       // the whole round
        {5, 18, 2}, {5, 19, 3},  // plain pars: front 36, back 36, not lower: the back nine takes the odd
                                 // stroke
        {4, 18, 2}, {4, 19, 2},
    };
    for (const Case& c : cases) {
        mode_.SetMatchHandicaps(0, c.h);
        EXPECT_EQ(GM_GetHandicap(0, c.index), c.strokes) << int(c.h) << " hole " << c.index;
    }
}

TEST_F(FlowTest, HandicapFromTheLastRounds) {
    struct Case {
        std::vector<int16_t> recorded;  // newest first, before this round
        int16_t expected;
    } cases[] = {
        {{}, 37},                          // none: no handicap yet (after this round: one)
        {{10, 20}, 15},                    // with this round's 15: three rounds averaged
        {{3, 3, 9, 9, 9, 9, 9, 9, 9}, 7},  // the five lowest, ties both counted
    };
    UserInfo* profile = GetUserInfo(0);
    mode_.m_matchHandicaps[0] = 0;
    game().scoreType = 0;
    for (int i = 0; i < 18; ++i) P(0).hole.strokes[i] = i < 15 ? 5 : 4;  // 87
    game().currentCourse = 16;  // the proofed handicap rates course 16 at 72: differential 15
    {
        // No round counts when neither nine was played whole: nothing changes.
        game().holeSelected[0] = 0;
        game().holeSelected[10] = 0;
        GM_UpdateHandicaps(0);
        EXPECT_EQ(profile->mHandicap, 37);
        EXPECT_EQ(profile->GetLast10HandicapDifferentials(0), 199);
        for (int i = 0; i < 18; ++i) game().holeSelected[i] = 1;
    }
    for (const Case& c : cases) {
        for (int k = 0; k < 10; ++k)
            profile->SetLast10HandicapDifferentials(k, k < int(c.recorded.size()) ? c.recorded[k] : 199);
        GM_UpdateHandicaps(0);
        EXPECT_EQ(profile->GetLast10HandicapDifferentials(0), 15);
        const int16_t expected = c.recorded.empty() ? 15 : c.expected;
        EXPECT_EQ(profile->mHandicap, expected) << c.recorded.size();
    }
    // A match kind records no differential; with none recorded the handicap is 37.
    game().scoreType = 1;
    for (int k = 0; k < 10; ++k) profile->SetLast10HandicapDifferentials(k, 199);
    GM_UpdateHandicaps(0);
    EXPECT_EQ(profile->mHandicap, 37);
}

TEST_F(FlowTest, ScoreMessagesOfAHoledBall) {
    // Hole 0 is a par 4.
    struct Case {
        int32_t strokes;
        int8_t matchStrokes;
        int32_t message;
        float value;
    } cases[] = {{1, 0, 4, 0.0f}, {3, 0, 7, 0.0f}, {7, 0, 11, 0.0f}, {8, 0, 12, 4.0f}, {4, 0, 8, 0.0f}};
    for (const Case& c : cases) {
        hints_.hints.clear();
        P(0).hole.strokes[0] = c.strokes;
        GM_CheckBallForUIHints(0);
        ASSERT_EQ(Hints(242).size(), 1u);
        EXPECT_EQ(Hints(242)[0].a, c.message) << c.strokes;
        EXPECT_EQ(Hints(242)[0].b, c.value) << c.strokes;
        EXPECT_EQ(Hints(242)[0].c, 1);
    }
    // A match handicap that gives a stroke on the hole turns the hole in one into message 20.
    game().handicapped = 1;
    game().scoreType = 1;
    game().holeHandicap[0] = 1;
    mode_.SetMatchHandicaps(0, 1);
    hints_.hints.clear();
    P(0).hole.strokes[0] = 0;  // the stroke entry carries minus the allowance
    GM_CheckBallForUIHints(0);
    EXPECT_EQ(Hints(242)[0].a, 20);
    EXPECT_EQ(Hints(242)[0].b, 0.0f);
}

TEST_F(FlowTest, RoundScoresCountAConcededHoleAs999) {
    P(0).hole.strokes[0] = 999;
    P(0).hole.strokes[1] = 4;
    EXPECT_EQ(GM_GetPlayerRoundStrokes(0), 1003);
    EXPECT_EQ(GM_GetPlayerRoundScoreThroughHole(0, 2), 1003);
    EXPECT_EQ(GM_ConvertCourseAndHoleToPar5EagleIndex(FourCC("ASHB"), 1), 0);
    EXPECT_EQ(GM_ConvertCourseAndHoleToPar5EagleIndex(FourCC("ASHB"), 0), -1);
    EXPECT_EQ(GM_ConvertCourseAndHoleToPar5EagleIndex(FourCC("SNDP"), 16), 64);
}

TEST_F(FlowTest, EagleTableGivesEachIndexOnceInRunsPerCourse) {
    bool seen[65] = {};
    for (int k = 0; k < 65; ++k) {
        const GM_Par5EagleEntry& e = gPar5EagleTable[k];
        ASSERT_GE(e.index, 0);
        ASSERT_LT(e.index, 65);
        EXPECT_FALSE(seen[e.index]);
        seen[e.index] = true;
        if (k > 0 && gPar5EagleTable[k - 1].courseId == e.courseId) {
            EXPECT_GT(e.hole, gPar5EagleTable[k - 1].hole);
        }
    }
}

TEST_F(FlowTest, RecordBookNamesAreComparedWithinTheirSixteenBytes) {
    std::memset(gg.records, 0, sizeof gg.records);
    // The all-course table's lowest round, entry 0 (byte 15,200): the top score, a full 16-byte name with
    // no terminator, then entry 1's score.
    uint8_t* e = gg.records + 15200;
    e[3] = 50;
    std::memcpy(e + 4, "ABCDEFGHIJKLMNOP", 16);
    e[20 + 3] = 40;  // entry 1's score follows directly
    GetUserInfo(0)->SetUserName("ABCDEFGHIJKLMNOP");
    EXPECT_EQ(GM_vGetAllTimeRecordsHeld(GetUserInfo(0)), 1);
    GetUserInfo(0)->SetUserName("ABCDEFGHIJKLMNOQ");
    EXPECT_EQ(GM_vGetAllTimeRecordsHeld(GetUserInfo(0)), 0);
}

// Progress reads the profile record: an award counts when its first byte is 1, an eagle from the flag
// table only, a locked course once the profile has unlocked it, and majors only with a tour block.
TEST_F(FlowTest, ProgressCountsWhatThePresentProfileHolds) {
    LoadCourses({Course("C000", "Open"), Course("C001", "Locked", 1)},
                {InfoWithPars(kPlainPars, 100), InfoWithPars(kPlainPars, 200)});
    std::memset(gg.records, 0, sizeof gg.records);
    UserInfo* profile = GetUserInfo(0);
    profile->SetUserName("Progress");
    profile->SetUnlockBit(static_cast<int>(kUnlockFirstCourseBit) + 1, false);  // the locked course
    profile->GetTrophyBallAwardInfo(0)->bytes[0] = 1;   // held: 0.5
    profile->GetTrophyBallAwardInfo(1)->bytes[0] = 2;   // not 1: not held
    profile->SetPar5EagleStat(0, 64, 1);                // 0.5
    profile->SetPar5EagleStat(1, 3, 5);                 // the count table is not progress
    EXPECT_EQ(GM_GetGameProgress(profile), 0.0f);       // a slot without a profile has none
    profile->mPresent = 1;
    EXPECT_FLOAT_EQ(GM_GetGameProgress(profile), 1.0f);
    ASSERT_TRUE(profile->UnlockCourse(1));
    EXPECT_FLOAT_EQ(GM_GetGameProgress(profile), 1.5f);
    // A tour card raised above the first level by the end-of-game awards counts 1.0.
    ASSERT_EQ(profile->GetExtended()->mTourCardLevel, 1);
    profile->GetExtended()->mTourCardLevel = 2;
    EXPECT_FLOAT_EQ(GM_GetGameProgress(profile), 2.5f);
    profile->GetExtended()->mTourCardLevel = 1;

    const float item = 100.0f / 29.0f;
    profile->GetTrophyBallAwardInfo(23)->bytes[0] = 1;
    profile->GetVKAMajorAwardInfo(4)->bytes[0] = 1;
    EXPECT_FLOAT_EQ(GM_GetBonusProgress(profile), 2 * item);
    UserInfoExtended* ext = profile->GetExtended();
    UserInfoTourBlock* tour = ext->mTourBlock.get();
    ext->mTourBlock = nullptr;
    EXPECT_FLOAT_EQ(GM_GetBonusProgress(profile), item);
    ext->mTourBlock = tour;
}

// A ball that never stops by itself.
int32_t NeverStops(PhysicsBall_t*, int32_t) {
    return 0;
}
// A ball that stops on its second step.
int32_t StopsOnSecondStep(PhysicsBall_t* ball, int32_t) {
    if (++ball->stepCount < 2) return 0;
    ball->motionState = kBallStopped;
    return 1;
}

TEST_F(FlowTest, LookAheadStepsThePredictedBallWithinItsBudgetAndRaisesOnePredictionEvent) {
    gFlowRecord.simulate = &NeverStops;
    P(0).shot.ball.motionState = P(0).predictedBall.motionState = kBallFlying;
    EXPECT_TRUE(GM_SimulateBallMovement(0));
    // One step of the ball in play; under the virtual clock each look-ahead step is charged a fixed share.
    const int32_t expected =
        1 + static_cast<int32_t>((kLookAheadBudgetMs - kLookAheadFloorMs) / kLookAheadVirtualStepMs);
    EXPECT_NEAR(gFlowRecord.simulateSteps, expected, 1);
    EXPECT_EQ(P(0).predictedBall.flags & 0x200u, 0u);

    gFlowRecord.simulate = &StopsOnSecondStep;
    P(0).predictedBall.stepCount = 0;
    GM_SimulateBallMovement(0);
    GM_SimulateBallMovement(0);  // already stopped: no second event
    EXPECT_EQ(CountEvents(62), 1);
}

TEST_F(FlowTest, CutawayRunsTwoHundredStepsAndAnswersZeroWhenTheBallStops) {
    CutawayMgr* cut = CutawayMgr::ms_Singleton;
    cut->SpeedPlay(1);
    cut->CancelBallFlight(1, 0);
    ASSERT_TRUE(cut->IsCutawayRunning());
    gFlowRecord.simulate = &NeverStops;
    P(0).shot.ball.motionState = kBallFlying;
    EXPECT_TRUE(GM_SimulateBallMovement(0));
    EXPECT_EQ(gFlowRecord.simulateSteps, 200);  // no look-ahead during a cut-away
    gFlowRecord.simulate = &StopsOnSecondStep;
    P(0).shot.ball.stepCount = 0;
    EXPECT_FALSE(GM_SimulateBallMovement(0));
    cut->SpeedPlay(0);
    P(0).shot.ball.stepCount = 0;
    P(0).shot.ball.motionState = kBallFlying;
    EXPECT_TRUE(GM_SimulateBallMovement(0));  // the same stop without a cut-away
}

TEST_F(FlowTest, NoPostShotModeMeansNoReactionAndNoBallRemoval) {
    mode_.m_postShotAnimationMode = 0;
    gEmotions[0].predictedAnimationType = 2;
    EXPECT_FALSE(GM_ShowPostShotAnimation(0));
    EXPECT_FALSE(GM_ChooseRemoveBallState(0));
    mode_.m_postShotAnimationMode = 1;
    EXPECT_TRUE(GM_ShowPostShotAnimation(0));  // kind 2 always reacts
    P(0).flagBytes[kFlagTapIn] = 1;
    EXPECT_TRUE(GM_ChooseRemoveBallState(0));  // a tap-in not for the win takes the ball out
}

TEST_F(FlowTest, PreShotRoutineByTheModeAndTheTee) {
    struct Case {
        int32_t preShotMode;
        int32_t lie;
        int32_t tee;
        int32_t result;
    } cases[] = {{0, 0, 0, 0}, {1, 0, 3, 2}, {2, 0, 0, 2}, {2, 0, 3, 0}};
    for (const Case& c : cases) {
        mode_.m_preShotAnimationsMode = c.preShotMode;
        P(0).shot.ball.lie = c.lie;
        gg.teeColour[0] = c.tee;
        EXPECT_EQ(GM_DoPreshotAnimation(0), c.result) << c.preShotMode << " tee " << c.tee;
    }
    mode_.m_preShotAnimationsMode = 2;
    P(0).shot.ball.lie = 1;
    P(0).shot.club = 3;  // a driver or fairway club off the tee plays no routine
    EXPECT_EQ(GM_DoPreshotAnimation(0), 0);
}

TEST_F(FlowTest, TapInInTheHoleEndsTheTurnAtOnceWhenTheViewHasFadedAndIgnoresTheMulliganButton) {
    P(0).flagBytes[kFlagTapIn] = 1;
    gViewControllers[0].sCameraController.m_Settings.m_FadeState = CAMFADE_OUT_DONE;
    GM_DoPostShotInHoleUI(0);
    EXPECT_EQ(CountEvents(87), 1);  // the turn ended from the special state
    EXPECT_EQ(Hints(244).size(), 1u);
    gViewControllers[0].sCameraController.m_Settings.m_FadeState = CAMFADE_NONE;
    // Without a faded view and nothing busy a fade-out starts.
    P(0).flagBytes[kFlagTapIn] = 0;
    GM_DoPostShotInHoleUI(0);
    EXPECT_EQ(gViewControllers[0].sCameraController.m_Settings.m_FadeState, CAMFADE_OUT);
    gViewControllers[0].sCameraController.m_Settings.m_FadeState = CAMFADE_NONE;
}

// The in-hole sequence waits while the golfer's reaction clip plays on: a clip held or paused (time flags
// 1 or 4), or with less than 0.125 s left, no longer holds it and the fade-out starts.
TEST_F(FlowTest, InTheHoleWaitsForAReactionClipStillPlaying) {
    TCharacter character{};
    character.animStateWords[2] = 10;
    P(0).character = &character;
    struct Case {
        uint32_t flags;
        float current;
        bool waits;
    } cases[] = {{0, 0.5f, true}, {1, 0.5f, false}, {4, 0.5f, false}, {2, 0.5f, true}, {0, 0.9f, false}};
    for (const Case& c : cases) {
        character.bodyTime.flags = c.flags;
        character.bodyTime.current = c.current;
        character.bodyTime.end = 1.0f;
        gViewControllers[0].sCameraController.m_Settings.m_FadeState = CAMFADE_NONE;
        GM_DoPostShotInHoleUI(0);
        EXPECT_EQ(gViewControllers[0].sCameraController.m_Settings.m_FadeState == CAMFADE_NONE, c.waits)
            << "flags " << c.flags << " at " << c.current;
    }
    gViewControllers[0].sCameraController.m_Settings.m_FadeState = CAMFADE_NONE;
    P(0).character = nullptr;
}

// A replay repeats the reaction its shot armed, whatever the chance would draw.
TEST_F(FlowTest, AReplayRepeatsTheArmedReaction) {
    mode_.m_postShotAnimationMode = 1;
    gEmotions[0].predictedAnimationType = 0;
    P(0).replayWord = 1 | 4;
    EXPECT_TRUE(GM_ShowPostShotAnimation(0));
    P(0).replayWord = 1;
    EXPECT_FALSE(GM_ShowPostShotAnimation(0));
    P(0).replayWord = 0;
}

TEST_F(FlowTest, CustomHolesNamingNoTableCourseOrNoHoleAreDeselected) {
    // A slot holding no course (first byte 0) leaves the round's holes as they are.
    GM_SetupCustomHoleSelection();
    EXPECT_EQ(game().roundHole[5], 5);
    EXPECT_EQ(game().holeSelected[3], 1);
    CreatedCourseInfo_t* created = GetUserInfo(0)->GetCreatedCourseInfo(0);
    created->complete = 1;
    for (int i = 0; i < 18; ++i) {
        created->holes[i] = static_cast<int8_t>(17 - i);
        created->words[i] = i % 2;
    }
    created->holes[3] = -1;  // no hole chosen
    created->words[5] = 7;   // beyond the two table courses
    GM_SetupCustomHoleSelection();
    EXPECT_EQ(game().roundHole[0], 17);
    EXPECT_EQ(game().roundCourse[1], 1);
    EXPECT_EQ(game().holeSelected[3], 0);
    EXPECT_EQ(game().holeSelected[5], 0);
    EXPECT_EQ(game().holeSelected[4], 1);
    EXPECT_TRUE(diag_.contains("round hole 3"));
}

}  // namespace
