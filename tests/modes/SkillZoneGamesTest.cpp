// The timed, ring-capture and letters games.
#include <cstring>
#include <string>

#include "golferstate/GolferState.h"
#include "hud/GUI.h"
#include "hud/HudMovie.h"
#include "hud/ShotClock.h"
#include "tests/modes/SkillZoneFixture.h"
#include "tests/support/HintLog.h"

namespace {

class GamesTest : public SkillZoneTest {
protected:
    template <typename Mode>
    Mode& Hole(int32_t type, int32_t players, int32_t cups, float spacing = 100.0f) {
        auto& zone = Zone<Mode>(type, players, 0);
        Tee(0, 0.0f, 0.0f);
        for (int32_t i = 1; i <= cups; ++i) Cup(0.0f, spacing * static_cast<float>(i));
        zone.LoadHole();
        for (PlayerNumber_t p = 0; p < 4; ++p) Z(p).m_SZBallMultiplier = 1;
        zone.m_DriveMultiplier = 1;
        return zone;
    }
    // Player p's ball at rest on a material at (0, z), launched from the tee, then scored.
    void Shot(GameModeSkillZone& zone, PlayerNumber_t p, int32_t material, float z) {
        Ball(p, material, 0.0f, z);
        zone.CheckShotAwards(p);
    }
    // Row r of the skill-zone surface table of the earnings rules.
    static void SurfaceRow(int32_t r, int32_t material, int32_t money, int32_t seconds) {
        uint8_t* row = reinterpret_cast<uint8_t*>(&EarningsInfo::mEarnings) + 1756 + 28 * r;
        StoreBig<int32_t>(row, material);
        StoreBig<int32_t>(row + 4, money);
        StoreBig<int32_t>(row + 20, seconds);
    }
    static bool OptionShotClock() { return GLOBALS_GetOptionFlag(OPTION_OFFLINE_SHOT_CLOCK); }
};

// ---- timed ---------------------------------------------------------------------------------------------

TEST_F(GamesTest, TimedRepeatedBallsIntoACupEarnLessAndTheFifthNothing) {
    SurfaceRow(0, 134, 400, 8);
    auto& zone = Hole<GameModeSkillZoneTimed>(14, 1, 3);
    EXPECT_EQ(zone.Clock(0), GameModeSkillZoneTimed::kHoleClock);
    struct Ball {
        int32_t paid, counts;
    };
    // First ball: (400 + 100) and 8 + 5 seconds; then 0.75, 0.5625, 0.421875 of 400 and 8, truncated and
    // rounded; the fifth is closed out.
    const Ball balls[] = {{500, 780}, {300, 360}, {225, 240}, {175, 180}};
    for (const Ball& b : balls) {
        const int32_t before = Z(0).m_SZCounterB;
        Shot(zone, 0, 134, 100.0f);
        EXPECT_EQ(LastPaid(), b.paid);
        EXPECT_EQ(Z(0).m_SZCounterB - before, b.counts);
    }
    EXPECT_EQ(zone.GreenType(0, 0), 1);
    const size_t payments = gEarningsLog.winnings.size();
    const int32_t counts = Z(0).m_SZCounterB;
    Shot(zone, 0, 134, 100.0f);
    EXPECT_EQ(gEarningsLog.winnings.size(), payments);
    EXPECT_EQ(Z(0).m_SZCounterB, counts);
    EXPECT_EQ(SoundCount("Gaud_TargetClosedOut"), 1);
    EXPECT_EQ(Z(0).m_SZAwardsCount[0], 4);
    EXPECT_EQ(Z(0).m_SZMoney, 1200);
    EXPECT_TRUE(popUps().empty()) << "the timed game shows no pop-up";
}

TEST_F(GamesTest, TimedFirstBallIntoTheLastUnhitCupEarnsOnlyTheBonus) {
    SurfaceRow(0, 134, 400, 8);
    auto& zone = Hole<GameModeSkillZoneTimed>(14, 1, 2);
    Shot(zone, 0, 134, 100.0f);
    const int32_t counts = Z(0).m_SZCounterB;
    Shot(zone, 0, 134, 200.0f);
    EXPECT_EQ(LastPaid(), 3000);
    EXPECT_EQ(Z(0).m_SZCounterB, counts) << "no time";
    EXPECT_EQ(Z(0).m_SZMoney, 3500);
    EXPECT_EQ(Z(0).m_SZAwardsCount[0], 2);
    EXPECT_EQ(Z(0).m_SZAllTargetsShown, 1);
}

TEST_F(GamesTest, TimedSurfaceRowsTheLastRepeatCounts) {
    SurfaceRow(0, 134, 100, 1);
    SurfaceRow(7, 134, 400, 8);
    SurfaceRow(25, 47, -250, 0);
    int32_t money = 0, seconds = 0;
    EXPECT_TRUE(GameModeSkillZoneTimed::SurfaceEarnings(134, &money, &seconds));
    EXPECT_EQ(money, 400);
    EXPECT_EQ(seconds, 8);
    EXPECT_TRUE(GameModeSkillZoneTimed::SurfaceEarnings(47, &money, &seconds));
    EXPECT_EQ(money, -250);
    EXPECT_FALSE(GameModeSkillZoneTimed::SurfaceEarnings(135, &money, &seconds));
    EXPECT_EQ(money, 0);
    EXPECT_EQ(seconds, 0);
    // A water ball with nothing won costs nothing and shows nothing.
    auto& zone = Hole<GameModeSkillZoneTimed>(14, 1, 2);
    Shot(zone, 0, 47, 50.0f);
    EXPECT_EQ(LastPaid(), 0);
    EXPECT_EQ(Z(0).m_SZMoney, 0);
}

// The clock as the HUD's shot clock runs it every field: a 50-field second takes 60 counts; no time passes
// in a fly-by or while paused; earned time goes onto the clock; the ten-second warning comes once; at zero
// the time is up, and a golfer still to play has the ball closed out, which finishes the hole.
TEST_F(GamesTest, TimedClockRunsDownGainsEarnedTimeAndClosesTheBallAtZero) {
    SurfaceRow(0, 134, 400, 8);
    auto& zone = Hole<GameModeSkillZoneTimed>(14, 1, 2);
    const float savedFrame = gg.frameTime;
    gg.frameTime = 0.0f;
    ShotClock_RunSkillZoneClock();  // the earned time of an earlier game is forgotten
    gg.frameTime = 1.0f / 50.0f;
    // The golfer's state as the game would have it, without the states' own steps.
    auto stateIs = [](GolferState state) { GolferStateMachine[0].slots[GolferStateMachine[0].top] = state; };
    auto fields = [](int n) {
        for (int i = 0; i < n; ++i) ShotClock_RunSkillZoneClock();
    };
    stateIs(GSTATE_SWING);  // at the ball, not yet struck
    fields(50);
    EXPECT_NEAR(zone.Clock(0), GameModeSkillZoneTimed::kHoleClock - 60, 1);
    const int32_t before = zone.Clock(0);
    GUI_GamePaused = 1;
    fields(50);
    GUI_GamePaused = 0;
    EXPECT_EQ(zone.Clock(0), before) << "paused";
    stateIs(GSTATE_MID_HOLE_FLY_BY);
    fields(50);
    EXPECT_EQ(zone.Clock(0), before) << "fly-by";
    stateIs(GSTATE_SIMULATE);
    Shot(zone, 0, 134, 100.0f);  // 8 + 5 seconds earned
    P(0).shot.ball.motionState = kBallRolling;
    fields(1);
    EXPECT_NEAR(zone.Clock(0), before + 13 * 60 - 1, 1);

    zone.SetTimer(0, 601);
    gaud_.clear();
    fields(5);
    EXPECT_EQ(SoundCount("Gaud_TimeTicking"), 1) << "the ten-second warning";
    EXPECT_EQ(Z(0).m_SZTimeWarned, 1);
    fields(5);
    EXPECT_EQ(SoundCount("Gaud_TimeTicking"), 1) << "once";
    // The ball still flies when the time runs out: the shot ends the turn as usual.
    fields(600);
    EXPECT_EQ(zone.Clock(0), 0);
    EXPECT_EQ(zone.m_TimeUp[0], 1);
    EXPECT_TRUE(zone.HoleFinished(0, 0));
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), GSTATE_SIMULATE);
    // Back at the tee with no time: the ball is closed out.
    P(0).shot.ball.motionState = kBallPlaced;
    stateIs(GSTATE_SWING);
    fields(1);
    EXPECT_EQ(P(0).shot.ball.lie, kLieInCup);
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), GSTATE_IN_THE_HOLE);
    // Time earned back gives time again.
    zone.SetTimer(0, 120);
    EXPECT_EQ(zone.m_TimeUp[0], 0);
    gg.frameTime = savedFrame;
}

TEST_F(GamesTest, TimedClockHooksAroundTenSeconds) {
    SurfaceRow(0, 134, 400, 8);
    struct Case {
        int32_t clock;
        int32_t stops, ticks;
    };
    // The second ball earns 6 seconds (360 counts).
    const Case cases[] = {{590, 1, 0}, {300, 1, 0}, {600, 1, 0}, {700, 0, 0}, {0, 0, 1}};
    for (const Case& c : cases) {
        auto& zone = Hole<GameModeSkillZoneTimed>(14, 1, 2);
        Shot(zone, 0, 134, 100.0f);
        zone.SetTimer(0, c.clock);
        Z(0).m_SZTimeWarned = 1;
        gaud_.clear();
        Shot(zone, 0, 134, 100.0f);
        EXPECT_EQ(SoundCount("Gaud_TimeTickingStop"), c.stops) << c.clock;
        EXPECT_EQ(SoundCount("Gaud_TimeTicking"), c.ticks) << c.clock;
        EXPECT_EQ(Z(0).m_SZTimeWarned, 0) << "earned time allows the warning again";
    }
}

TEST_F(GamesTest, TimedTimeUpClosesTheBallOnAMulligan) {
    auto& zone = Hole<GameModeSkillZoneTimed>(14, 1, 2);
    EXPECT_FALSE(zone.HoleFinished(0, 0));
    Z(0).m_SZBallMultiplier = 3;
    Z(0).m_SZStreak = 2;
    zone.Mulligan(0);
    EXPECT_EQ(Z(0).m_SZBallMultiplier, 1);
    EXPECT_EQ(Z(0).m_SZStreak, 0);
    zone.SetTimer(0, 0);
    EXPECT_EQ(zone.m_TimeUp[0], 1);
    EXPECT_TRUE(zone.HoleFinished(0, 0));
    zone.Mulligan(0);
    EXPECT_EQ(P(0).shot.ball.lie, kLieInCup);
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), 14);
    HintLog hints;
    zone.EndGame();
    ASSERT_NE(hints.Last(), nullptr);
    EXPECT_EQ(hints.Last()->hint, 232);
    EXPECT_EQ(hints.Last()->a, 1);
    zone.TenSecWarning();
    EXPECT_EQ(SoundCount("Gaud_TimeTicking"), 1);
}

// ---- ring capture ----------------------------------------------------------------------------------------

TEST_F(GamesTest, CaptureStealNotExceededAndLocked) {
    auto& zone = Hole<GameModeSkillZoneCapture>(15, 2, 3);
    struct Step {
        PlayerNumber_t player;
        int32_t material;
        int32_t colour, owner, stolen0;
    };
    const Step steps[] = {
        {1, 135, 2, 1, 0},  // captured with blue
        {0, 134, 1, 0, 1},  // red steals it
        {1, 135, 1, 0, 1},  // blue does not beat red
        {1, 134, 1, 0, 1},  // nor does red
        {1, 133, 0, 1, 1},  // a bull's-eye locks it
        {0, 133, 0, 1, 1},  // locked: nothing changes
    };
    for (const Step& s : steps) {
        Shot(zone, s.player, s.material, 100.0f);
        EXPECT_EQ(zone.GetCapturedRingFromIndex(0), s.colour) << s.material;
        EXPECT_EQ(zone.GetRingOwnerFromIndex(0), s.owner) << s.material;
        EXPECT_EQ(Z(0).m_SZCounterE, s.stolen0) << s.material;
    }
    EXPECT_EQ(Z(1).m_SZBullsEyes, 1);
    EXPECT_EQ(SoundCount("Gaud_TargetClosedOut"), 1);
    EXPECT_EQ(zone.GreenType(0, 0), 1);
    Shot(zone, 0, 144, 200.0f);
    EXPECT_EQ(zone.GreenType(0, 1), 2);
    EXPECT_EQ(zone.GreenType(0, 2), 0);
    EXPECT_EQ(Z(1).m_SZMoney, 500);
    EXPECT_EQ(Z(0).m_SZMoney, 100);
    EXPECT_EQ(zone.GetMadeMoneyFromIndex(0), 500);
    EXPECT_EQ(LastPopUp(), " $100");
    EXPECT_TRUE(gEarningsLog.winnings.empty()) << "no money during the hole";
    // The HUD's view of the ball's point.
    EXPECT_EQ(zone.GetTargetOwner(0), 0);
    EXPECT_EQ(zone.GetBestRingOwned(0), 4);
    Ball(0, 16, 0.0f, 200.0f);
    EXPECT_EQ(zone.GetTargetOwner(0), -1);
    // Indices outside the 40 records (the HUD passes player words).
    for (int32_t i : {-1, 40, 1000}) {
        EXPECT_EQ(zone.GetCapturedRingFromIndex(i), 5);
        EXPECT_EQ(zone.GetRingOwnerFromIndex(i), 4);
        EXPECT_EQ(zone.GetMadeMoneyFromIndex(i), 0);
    }
}

TEST_F(GamesTest, CaptureFiveCupsArePaidAndFourAreNot) {
    // Cups 50 yards apart, all short of the drive threshold.
    auto& zone = Hole<GameModeSkillZoneCapture>(15, 2, 6, 50.0f);
    for (int32_t i = 1; i <= 4; ++i) Shot(zone, 0, 144, 50.0f * static_cast<float>(i));
    Shot(zone, 1, 134, 300.0f);
    EXPECT_FALSE(zone.HoleFinished(0, 0));
    zone.EndGame();
    EXPECT_TRUE(gEarningsLog.winnings.empty()) << "four cups pay nothing";
    EXPECT_EQ(Z(0).m_SZMoney, 0);

    auto& again = Hole<GameModeSkillZoneCapture>(15, 2, 6, 50.0f);
    for (int32_t i = 1; i <= 5; ++i) Shot(again, 0, 144, 50.0f * static_cast<float>(i));
    EXPECT_TRUE(again.HoleFinished(0, 0));
    EXPECT_EQ(again.GetTotalTargetsHit(0), 5);
    again.EndGame();
    // 100 by cups 0-4 of hole 0 (modifiers 1.0, 1.0, 1.3, 1.1, 1.0): 100 + 100 + 125 + 100 + 100, the fifth
    // capture included.
    ASSERT_EQ(gEarningsLog.winnings.size(), 1u);
    EXPECT_EQ(gEarningsLog.winnings[0].player, 0);
    EXPECT_EQ(gEarningsLog.winnings[0].amount, 525);
}

TEST_F(GamesTest, CaptureRunOutScoresNothingUntilTheNextTurn) {
    auto& zone = Hole<GameModeSkillZoneCapture>(15, 2, 3);
    HintLog hints;
    zone.ShotClockOut();
    EXPECT_TRUE(zone.ShotClockRanOut());
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), 13);
    ASSERT_NE(hints.Last(), nullptr);
    EXPECT_EQ(hints.Last()->hint, 232);
    EXPECT_EQ(hints.Last()->a, 1);
    EXPECT_EQ(SoundCount("Gaud_TimeTickingStop"), 1);
    Shot(zone, 0, 133, 100.0f);
    EXPECT_EQ(zone.GetRingOwnerFromIndex(0), 4);
    zone.SetupNextGolfer();
    EXPECT_FALSE(zone.ShotClockRanOut());
    Shot(zone, 0, 133, 100.0f);
    EXPECT_EQ(zone.GetRingOwnerFromIndex(0), 0);
}

TEST_F(GamesTest, CaptureStartPlayerIsDrawnAndHasTheHonour) {
    auto& zone = Hole<GameModeSkillZoneCapture>(15, 2, 3);
    int32_t seen[2] = {};
    for (int32_t seed = 1; seed <= 16; ++seed) {
        Misc_SetSeedFunc(RANDOM_GAME, seed);
        const int32_t expected = static_cast<int32_t>(Misc_RandFunc(RANDOM_GAME) & 1u);
        Misc_SetSeedFunc(RANDOM_GAME, seed);
        zone.StartGamePreData();
        EXPECT_EQ(zone.m_StartPlayer, expected);
        EXPECT_EQ(zone.GetHonors(4, 0), expected);
        seen[expected] += 1;
    }
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
    // Once a stroke is played the turn passes on.
    P(0).hole.strokes[0] = 1;
    game().currentGolfer = 0;
    EXPECT_EQ(zone.GetHonors(4, 0), 1);
    EXPECT_EQ(zone.GetHonors(1, 0), 0);
}

TEST_F(GamesTest, ForcedShotClockIsRestoredAfterARestart) {
    for (int32_t type : {15, 16}) {
        for (bool option : {false, true}) {
            GLOBALS_SetOptionFlag(OPTION_OFFLINE_SHOT_CLOCK, option ? 1 : 0);
            GameModeSkillZone& zone =
                type == 15 ? static_cast<GameModeSkillZone&>(Hole<GameModeSkillZoneCapture>(15, 2, 3))
                           : Hole<GameModeSkillZoneHorse>(16, 2, 3);
            EXPECT_TRUE(OptionShotClock()) << "forced on for the hole";
            zone.RestartHole();
            EXPECT_TRUE(OptionShotClock());
            zone.Shutdown();
            EXPECT_EQ(OptionShotClock(), option) << type;
            GLOBALS_SetOptionFlag(OPTION_OFFLINE_SHOT_CLOCK, option ? 1 : 0);
            zone.LoadHole();
            zone.RestartHole();
            zone.EndGame();
            EXPECT_EQ(OptionShotClock(), option) << type;
        }
    }
    GLOBALS_SetOptionFlag(OPTION_OFFLINE_SHOT_CLOCK, 0);
}

// ---- letters ---------------------------------------------------------------------------------------------

TEST_F(GamesTest, LettersFreeShotsTiesExceedsAndMisses) {
    auto& zone = Hole<GameModeSkillZoneHorse>(16, 2, 3);
    // A free shot outside every ring changes nothing.
    Shot(zone, 0, 16, 50.0f);
    EXPECT_EQ(zone.GetCurrentLeaderRing(), -1);
    EXPECT_EQ(Z(0).m_SZLetters, 0);
    struct Step {
        PlayerNumber_t player;
        int32_t material;
        float z;
        int32_t leader, ring, letters0, letters1;
        bool exceeded;
        const char* hud;  // the last HUD text
    };
    const Step steps[] = {
        {0, 134, 100, 0, 1, 0, 0, false, "UI_MpRedRing"},    // free shot: red in cup 0 to match
        {1, 134, 100, 0, 1, 0, 0, false, "UI_FreeShot"},     // tie
        {1, 133, 100, 1, 0, 0, 0, true, "UI_RempBullseye"},  // exceeds with a bull's-eye
        {0, 133, 100, 1, 0, 0, 0, false, "UI_FreeShot"},     // a bull's-eye can only be tied
        {0, 133, 200, 4, 5, 1, 0, false, "UI_FreeShot"},     // another cup: a letter, free shot next
        {1, 135, 300, 1, 2, 1, 0, false, "UI_MpGreenRing"},  // free shot: blue in cup 2
        {0, 144, 300, 4, 2, 2, 0, false, "UI_FreeShot"},     // a worse ring: a letter
    };
    // The HUD's caddie line, as the letters game writes it.
    struct TipMovie : HudMovie {
        void SetText(const char* path, const char* text) override {
            if (std::strcmp(path, "iHud.fullScreenLayerClip.caddyClip.tip") == 0) tip = text;
        }
        void SetInt(const char*, int32_t) override {}
        void SetFloat(const char*, float) override {}
        float GetFloat(const char*) override { return 0.0f; }
        void Call(const char*, const char*, const char*, const char*) override {}
        std::string tip;
    } movie;
    struct Install {
        explicit Install(HudMovie* m) { gHudMovie = m; }
        ~Install() { gHudMovie = HudMovie_Default(); }
    } install(&movie);
    for (const Step& s : steps) {
        const int32_t lettersBefore = Z(0).m_SZLetters + Z(1).m_SZLetters;
        gg.letterGained = 0;
        Shot(zone, s.player, s.material, s.z);
        EXPECT_EQ(zone.m_Leader, s.leader) << s.material << " " << s.z;
        EXPECT_EQ(gg.letterGained, Z(0).m_SZLetters + Z(1).m_SZLetters > lettersBefore ? 1 : 0)
            << "the post-shot HUD hears of a letter taken by a ring shot";
        if (s.leader != 4) {
            EXPECT_EQ(zone.GetCurrentLeaderRing(), s.ring);
        }
        EXPECT_EQ(Z(0).m_SZLetters, s.letters0);
        EXPECT_EQ(Z(1).m_SZLetters, s.letters1);
        EXPECT_EQ(zone.GetLastShotExceeded(), s.exceeded);
        EXPECT_EQ(movie.tip, s.hud);
        zone.HitBall(0);
    }
    EXPECT_EQ(SoundCount("Gaud_LetterGained"), 2);
    // A ball outside the rings with a ring to match costs a letter.
    Shot(zone, 1, 134, 100.0f);
    Shot(zone, 0, 16, 100.0f);
    EXPECT_EQ(Z(0).m_SZLetters, 3);
    EXPECT_EQ(LastPopUp(), "UI_ShotNotMatched");
}

TEST_F(GamesTest, LettersTurnsRunOutsAndTheEnd) {
    auto& zone = Hole<GameModeSkillZoneHorse>(16, 2, 3);
    // The leader whose ring was matched gets a free shot; the other is pointed at the cup to match.
    Shot(zone, 0, 134, 200.0f);
    P(0).hole.strokes[0] = 1;
    game().currentGolfer = 0;
    zone.SetupNextGolfer();
    EXPECT_EQ(game().currentGolfer, 1);
    EXPECT_EQ(Z(1).m_SZTargetIndex, 1);
    EXPECT_EQ(zone.GreenType(1, 1), 0);
    EXPECT_EQ(zone.GreenType(1, 2), 1);
    // A run-out with a ring to match costs the non-leader a letter.
    gg.letterGained = 0;
    zone.ShotClockOut();
    EXPECT_EQ(Z(1).m_SZLetters, 1);
    EXPECT_EQ(gg.letterGained, 1);
    EXPECT_EQ(SoundCount("Gaud_EndBuzzer"), 1);
    Shot(zone, 1, 133, 200.0f);
    EXPECT_EQ(zone.m_Leader, 0) << "a run-out turn scores nothing";
    zone.SetupNextGolfer();
    EXPECT_FALSE(zone.ShotClockRanOut()) << "the next turn scores again";
    EXPECT_EQ(zone.m_Leader, 4) << "the leader's own turn is a free shot";
    gg.letterGained = 0;
    zone.ShotClockOut();
    EXPECT_EQ(Z(1).m_SZLetters, 1) << "no ring to match: no letter";
    EXPECT_EQ(gg.letterGained, 0);

    // The end: a player out of the game loses the money won.
    Z(0).m_SZMoney = 300;
    Z(1).m_SZMoney = 500;
    Z(1).m_SZLetters = 5;
    EXPECT_TRUE(zone.HoleFinished(0, 0));
    zone.EndGame();
    ASSERT_EQ(gEarningsLog.winnings.size(), 1u);
    EXPECT_EQ(gEarningsLog.winnings[0].player, 0);
    EXPECT_EQ(gEarningsLog.winnings[0].amount, 300);
    EXPECT_EQ(Z(1).m_SZMoney, 0);
}

}  // namespace
