// A scripted special-meter moment against the real earnings rules and record book: the shot's ball is set
// up directly (holed, holed from long range, short of the cup), the moment ends, and its success sound or
// held comment and crowd reaction follow from what the shot earned; the same shot's awards are queued for
// the in-round messages. The coming putt's own moment (putting for eagle) is asked of the same course.
#include "tests/career/AwardsFixture.h"

#include "hud/GameEffects.h"
#include "tests/support/GaudLog.h"

namespace {

constexpr int32_t kPar5 = 3;
constexpr int32_t kTrophy = 5;
constexpr int32_t kEndKindInCup = 6;  // the rules' end-lie kind of a holed ball

class BonusMomentTest : public AwardsTest {
protected:
    void SetUp() override {
        AwardsTest::SetUp();
        gGameEffectSettings = GameEffectSettings_t{};
        GameEffects_InitGameEffectSettings();
        gg.mode = 6;
        gg.replaying = 0;
        gg.demo = 0;
        gg.strokeLimitRule = 1;
        mode_.m_specialMeterMoments = 1;
        mode_.m_strokeLimit = 1;
        Players(1);
    }
    void TearDown() override {
        gGameEffectSettings = GameEffectSettings_t{};
        AwardsTest::TearDown();
    }
    // A shot rule that gives the trophy ball (or, disabled, nothing) for a ball that ends in the cup
    // from at least minPin yards, or anywhere when inCupOnly is false.
    static BonusShotRule& TrophyRule(int32_t ball, float minPin, bool inCupOnly) {
        BonusShotRule& r = EarningsInfo::mEarnings.shot[0];
        std::memset(&r, 0, sizeof r);
        r.modeMask = 0xFFFFFFFFu;
        r.parMask = 7;
        r.shotTypeMask = 0xFF;
        r.startLieMask = 0xFF;
        r.endLieMask = inCupOnly ? static_cast<uint8_t>(1u << kEndKindInCup) : 0xFF;
        r.clubMask = 0xFFFFFFFFu;
        r.amount = 500;
        r.minPinDistance = minPin;
        r.trophyBall = ball;
        return r;
    }
};

// Each case: a moment on trigger 3 with a held fail comment (77) and crowd reaction (situation 5); the
// stroke is played from fromX (the cup is at x = 125) to x with the lie, after strokesBefore strokes.
TEST_F(BonusMomentTest, AScriptedMomentSucceedsByHoleOutTrophyOrQueuedAwardAndFailsOtherwise) {
    struct Case {
        const char* what;
        int32_t rule;  // trophy ball of the rule; -1 no rule
        float minPin;
        bool inCupOnly;
        int32_t strokesBefore;
        float fromX, x;
        int32_t lie;
        int32_t queueRecord;  // first value of a queued record message; -1 none
        bool success;
        int32_t trophiesQueued;
        bool alreadyWon = false;  // the profile holds the rule's trophy ball
    } cases[] = {
        {"a hole in one", -1, 0.0f, false, 0, 10.0f, 125.0f, kLieInCup, -1, true, 0},
        {"a ball short of the cup, nothing earned", -1, 0.0f, false, 1, 10.0f, 120.0f, kLieGreen, -1, false, 0},
        {"a ball short of the cup that earns a trophy ball", kTrophy, 0.0f, false, 1, 10.0f, 120.0f, kLieGreen,
         -1, true, 1},
        {"the same with a trophy ball the profile already holds", kTrophy, 0.0f, false, 1, 10.0f, 120.0f,
         kLieGreen, -1, false, 0, true},
        {"the same with the trophy ball disabled", kTrophyBallDisabled, 0.0f, false, 1, 10.0f, 120.0f, kLieGreen,
         -1, false, 0},
        {"a record among the first ten queued", -1, 0.0f, false, 1, 10.0f, 120.0f, kLieGreen, 2, true, 0},
        {"a record of place eleven queued", -1, 0.0f, false, 1, 10.0f, 120.0f, kLieGreen, 10, false, 0},
        {"holed on the eleventh stroke: the pick-up limit, nothing earned", -1, 0.0f, false, 10, 115.0f, 125.0f,
         kLieInCup, -1, false, 0},
        {"holed on the eleventh stroke from 65 yards: the long hole-out trophy", kTrophy, 60.0f, true, 10, 60.0f,
         125.0f, kLieInCup, -1, true, 1},
        {"holed on the eleventh stroke from 10 yards: too short for it", kTrophy, 60.0f, true, 10, 115.0f,
         125.0f, kLieInCup, -1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(EarningsInfo::mEarnings.shot, 0, sizeof EarningsInfo::mEarnings.shot);
        for (BonusShotRule& r : EarningsInfo::mEarnings.shot) r.modeMask = 0;  // no other rule matches
        if (c.rule >= 0) TrophyRule(c.rule, c.minPin, c.inCupOnly);
        Profile(0)->GetTrophyBallAwardInfo(kTrophy)->bytes[0] = c.alreadyWon ? 1 : 0;
        GamePlayer* gp = GetGamePlayer(0);
        gp->hole.strokes[0] = c.strokesBefore;
        EarningsMgr()->shotAwardsDone = 0;
        TakeQueuedUIMessages();
        if (c.queueRecord >= 0) GUI_QueUIMessageMessage(kGuiMsgRecord, c.queueRecord, 0, 0);

        GameEffects_ScriptedTorrexTrigger(0, 3);
        ASSERT_TRUE(GameEffects_IsTorrexActive());
        gGameEffectSettings.heldFailComment = 1;
        gGameEffectSettings.heldFailCommentId = 77;
        gGameEffectSettings.heldCrowdReaction = 1;
        gGameEffectSettings.heldCrowdSituation = 5;
        Stroke(0, c.fromX, c.x, c.lie, kLieFairway);

        GaudLog gaud;
        GameEffects_EndTorrex(0);
        EXPECT_EQ(gaud.Count("Gaud_TorrexSuccess"), c.success ? 1 : 0);
        EXPECT_EQ(gaud.Count("Gaud_StartComment 0 77 0"), c.success ? 0 : 1);
        EXPECT_EQ(gaud.Count("Gaud_InitCrowdReactionSound 5 1"), c.success ? 0 : 1);
        EXPECT_EQ(gGameEffectSettings.heldFailComment, 0) << "cleared either way";
        EXPECT_TRUE(gGameEffectSettings.momentEnding);

        // The same shot's awards: the trophy ball is queued for the award message.
        m().CheckShotAwards(0);
        int32_t trophies = 0;
        for (const QueuedMessage& q : Messages())
            if (q.kind == kGuiMsgTrophy) {
                EXPECT_EQ(q.a, kTrophy);
                ++trophies;
            }
        EXPECT_EQ(trophies, c.trophiesQueued);
        GameEffects_ResetGameEffectSettings();
    }
}

// The coming putt gets a scripted moment when it is for eagle or better on a par 5: after two strokes,
// not after three. The record book is full of long putts, so no putt is a record.
TEST_F(BonusMomentTest, APuttForEagleIsAMomentAPuttForBirdieIsNot) {
    GAME_RECORDS_t* book = HSR_Book();
    for (auto& table : book->courses)
        for (HSR_Entry_t& e : table[2]) e.value = 999;
    Hole(kPar5);
    GamePlayer* gp = GetGamePlayer(0);
    gp->shot.club = 25;
    for (int32_t strokes : {2, 3}) {
        SCOPED_TRACE(strokes);
        gp->hole.strokes[kPar5] = strokes - 1;
        Stroke(0, 60.0f, 120.0f, kLieGreen, kLieFairway);
        ASSERT_EQ(gp->hole.strokes[kPar5], strokes);
        EXPECT_EQ(GameEffects_IsScriptedTorrex(0), strokes == 2);
    }
    gp->shot.ball.lie = kLieFairway;
    gp->hole.strokes[kPar5] = 1;
    EXPECT_FALSE(GameEffects_IsScriptedTorrex(0)) << "only a ball on the green";
}

}  // namespace
