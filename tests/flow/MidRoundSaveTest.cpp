// A round captured into the stored-round record and put back by the three round hooks.
#include <cmath>
#include <limits>

#include "savegame/MidRoundSave.h"
#include "tests/flow/FlowFixture.h"

namespace {

// Captures a two-player round into the user manager's stored record, wipes the live round, and
// checks what the three hooks put back. SetUp does both steps, so each test begins with a filled
// record and a fresh round at hole index 0. The record belongs to the user manager rather than the
// fixture, so it is emptied before the capture and again in TearDown. The second pre-shot pass
// uses the record up, so a test that calls it repeatedly must fill it in again.
class MidRoundSaveTest : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        Players(2);
        for (int p = 0; p < 2; ++p) {
            // Each player and axis gets its own value, so a mixed-up index shows: 1, 2, 3 for
            // player 0 and 11, 12, 13 for player 1.
            for (int i = 0; i < 3; ++i) P(p).shot.ball.position[i] = static_cast<float>(10 * p + i + 1);
            P(p).hole.strokes[0] = 4 + p;
        }
        P(0).shot.ball.lie = kLieFairway;
        P(1).shot.ball.lie = kLieSandClean;
        P(0).shot.puttPreviewTime = 2.75f;
        // The record counts holes from one, so index 4 is stored as hole 5.
        game().currentHoleIndex = 4;
        *Stored() = MIDROUND_SAVE_t{};
        Stored()->gameModeId = -1;
        MC_MidRoundSaveCaptureState(0, Stored());
        // The round set-up of the resumed round: fresh players on the first hole.
        for (int p = 0; p < 2; ++p) {
            std::memset(static_cast<void*>(&P(p).hole), 0, sizeof P(p).hole);
            std::memset(static_cast<void*>(&P(p).shot.ball), 0, sizeof P(p).shot.ball);
            P(p).shot.puttPreviewTime = 0.0f;
        }
        game().currentHoleIndex = 0;
    }
    void TearDown() override {
        *Stored() = MIDROUND_SAVE_t{};
        Stored()->gameModeId = -1;
        FlowTest::TearDown();
    }
    static MIDROUND_SAVE_t* Stored() { return USERMgr()->GetMidRoundSave(); }
};

TEST_F(MidRoundSaveTest, TheRoundComesBackAtItsHoleWithBallsScoresAndWholeTimers) {
    const MIDROUND_SAVE_t& r = *Stored();
    EXPECT_EQ(r.hole, 5);
    EXPECT_EQ(r.numPlayers, 2);
    // Element 3 holds the lie as a float; 6 is the kLieSandClean given to player 1.
    EXPECT_EQ(static_cast<float>(r.ball[1][3]), 6.0f);
    EXPECT_TRUE(r.IsValid());

    EXPECT_TRUE(MC_MidRoundSaveOverrideStartingHole());
    EXPECT_EQ(game().currentHoleIndex, 4);

    MC_MidRoundSaveApplyPreShotOverrides_1();
    EXPECT_EQ(P(1).shot.ball.lie, kLieSandClean);
    EXPECT_EQ(P(1).shot.ball.position[2], 13.0f);
    EXPECT_NE(std::find(mode_.log.begin(), mode_.log.end(), "SetupNextGolfer"), mode_.log.end());
    // The first pass must leave the record unapplied, or the second would have nothing to restore.
    EXPECT_EQ(r.applied, 0);
    EXPECT_EQ(P(0).hole.strokes[0], 0) << "the scores come back only in the second pass";

    MC_MidRoundSaveApplyPreShotOverrides_2();
    EXPECT_EQ(P(0).hole.strokes[0], 4);
    EXPECT_EQ(P(1).hole.strokes[0], 5);
    // The captured 2.75 loses its fraction.
    EXPECT_EQ(P(0).shot.puttPreviewTime, 2.0f);
    EXPECT_FALSE(r.IsValid()) << "used up: a later round starts normally";
    EXPECT_FALSE(MC_MidRoundSaveOverrideStartingHole());
}

TEST_F(MidRoundSaveTest, AForeignUserSlotIsIgnoredByAllThreeHooks) {
    // The capture was made for slot 0, so slot 3 no longer matches.
    Stored()->userSlot = 3;
    EXPECT_FALSE(MC_MidRoundSaveOverrideStartingHole());
    MC_MidRoundSaveApplyPreShotOverrides_1();
    MC_MidRoundSaveApplyPreShotOverrides_2();
    EXPECT_EQ(game().currentHoleIndex, 0);
    EXPECT_EQ(P(0).hole.strokes[0], 0);
    EXPECT_EQ(P(0).shot.ball.lie, 0);
    EXPECT_TRUE(Stored()->IsValid());
}

TEST_F(MidRoundSaveTest, StoredLiesAndTimersFromOutsideAreCheckedBeforeUse) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        float lie;
        float timer;
        int32_t restoredLie;
        float restoredTimer;
    } rows[] = {
        {0.0f, 1.5f, 0, 1.0f},               // no lie stored: the ball stays
        {2.5f, -1.0f, 0, 0.0f},              // not a whole number; a negative timer
        {2.0f, nan, 0, 0.0f},                // 2 names no lie; a timer that is not a number
        {14.0f, 5e9f, 0, 0.0f},              // 14 names no lie; a timer beyond 32 bits
        {9.0f, 4294967040.0f, 9, 4294967040.0f},  // the green; the largest timer kept
    };
    // 4294967040 is 2^32 - 256, the largest float below 2^32.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.lie);
        Stored()->ball[0][3] = row.lie;
        Stored()->puttPreviewTimer[0] = row.timer;
        // The previous row's pass used the record up, so it is made valid again.
        Stored()->applied = 0;
        Stored()->hole = 5;
        Stored()->gameModeId = 1;
        // Only the lie is cleared: the second row's timer of 0 must overwrite the 1 left by the
        // first.
        P(0).shot.ball.lie = 0;
        MC_MidRoundSaveApplyPreShotOverrides_2();
        EXPECT_EQ(P(0).shot.ball.lie, row.restoredLie);
        EXPECT_EQ(P(0).shot.puttPreviewTime, row.restoredTimer);
    }
}

}  // namespace
