// The game manager's choice of mode objects and the game-mode base: hole selection, playoffs, the random
// 18 and the base's algorithms.
#include <set>

#include "ai/ShotRiskCalculator.h"
#include "core/Input.h"
#include "core/Misc.h"
#include "frontend/UIMainMenu.h"
#include "graphics/PostFx.h"
#include "hud/GUI.h"
#include "hud/GameEffects.h"
#include "modes/GameModes.h"
#include "tests/gamecore/GameCoreFixture.h"
#include "tests/support/HintLog.h"

namespace {

using GameModeTest = GameCoreTest;

// Each row starts from the same known state, so one check covers both outcomes: an accepted type
// replaces the mode object, the stored number and the player count, and a refused one leaves all
// three as they were.
TEST_F(GameModeTest, CreateGameModeMapsTypesToModeObjects) {
    struct Case {
        int32_t type;
        GameModeBase* mode;  // null: refused
        // The number read back afterwards. It differs from the requested type for the variants: 30
        // and 31 are stored as 21, and 33 as 17.
        int32_t stored;
    } cases[] = {
        {0, &strokemode, 0},
        {4, &skillsChallenge, 4},
        {8, &skillsChallenge, 8},
        {17, &oneball, 17},
        {21, &alternateshot, 21},
        {28, &korvoChallenge, 28},
        {34, &korvoChallenge, 34},
        {30, &alternateshot, 21},
        {31, &alternateshot, 21},
        {33, &oneball, 17},
        {40, &puttingChallenge, 40},
        {5, nullptr, 0},
        {23, nullptr, 0},
        {29, nullptr, 0},
        {32, nullptr, 0},
        {41, nullptr, 0},
        {-1, nullptr, 0},
    };
    for (const Case& c : cases) {
        // Type 18 puts the stableford object in place and the next line sets three players.
        // Neither matches what an accepted row expects, so a refused type that changed something
        // would show.
        ASSERT_TRUE(GameMgr()->CreateGameMode(18));
        gg.numberOfPlayers = 3;
        const uint8_t ok = GameMgr()->CreateGameMode(c.type);
        EXPECT_EQ(ok, c.mode ? 1 : 0) << c.type;
        EXPECT_EQ(GameMgr()->GetGameMode(), c.mode ? c.mode : &stableford) << c.type;
        EXPECT_EQ(GameMgr()->DEPRECATED_GetGameModeID(), c.mode ? c.stored : 18) << c.type;
        // Creating a mode sets the player count back to 1, so a caller has to set the number of
        // players after this call and not before it.
        EXPECT_EQ(gg.numberOfPlayers, c.mode ? 1 : 3) << c.type;
        if (c.mode) {
            EXPECT_EQ(c.mode->GetGameData(), &game());
        }
    }
    // The side settings: skills-challenge sub-mode, greensome and bloodsome switches, four-golfer one ball.
    GameMgr()->CreateGameMode(7);
    EXPECT_EQ(GameSkillsChallenge::GetSkillsChallengeMode(), 2);
    GameMgr()->CreateGameMode(30);
    // Types 30 and 31 share the object and stored number of type 21, so only these two switches
    // tell the variants apart. Type 21 has to clear the active switch again, or a plain game would
    // inherit it from the one before.
    EXPECT_EQ(BloodGreenSome::m_ModeActive, 1);
    EXPECT_EQ(BloodGreenSome::m_GreensomeMode, 1);
    GameMgr()->CreateGameMode(31);
    EXPECT_EQ(BloodGreenSome::m_GreensomeMode, 0);
    GameMgr()->CreateGameMode(21);
    EXPECT_EQ(BloodGreenSome::m_ModeActive, 0);
    GameMgr()->CreateGameMode(33);
    // The same holds for one ball: types 33 and 17 give the same object and number, and differ in
    // this menu value, which each of them writes.
    EXPECT_EQ(gUIMainMenu.mTo, 1);
    GameMgr()->CreateGameMode(17);
    EXPECT_EQ(gUIMainMenu.mTo, 0);
}

// Type 24 changes the stored number but not the mode object. The one-ball flag overrides the
// requested type for a single creation and is used up by it, so the second request for type 0
// gives stroke play.
TEST_F(GameModeTest, Type24KeepsTheModeAndAForcedOneBallIsUsedOnce) {
    GameMgr()->CreateGameMode(2);
    // Replays are switched off first, so that the 1 read below can only come from the creation
    // with type 24.
    skins.SetAllowReplays(0);
    EXPECT_EQ(GameMgr()->CreateGameMode(24), 1);
    EXPECT_EQ(GameMgr()->GetGameMode(), &skins);
    EXPECT_EQ(GameMgr()->DEPRECATED_GetGameModeID(), 24);
    EXPECT_EQ(skins.AllowReplays(), 1);

    gForceOneBall = 1;
    GameMgr()->CreateGameMode(0);
    EXPECT_EQ(GameMgr()->GetGameMode(), &oneball);
    EXPECT_EQ(GameMgr()->DEPRECATED_GetGameModeID(), 17);
    GameMgr()->CreateGameMode(0);
    EXPECT_EQ(GameMgr()->GetGameMode(), &strokemode);
}

TEST_F(GameModeTest, HoleNamesAndCourseNames) {
    // Indices count from 0 and names from 1, with two digits: index 17 gives 18.
    EXPECT_STREQ(GameMgr()->GetHoleName(0), "HOLE_01");
    EXPECT_STREQ(GameMgr()->GetHoleName(17), "HOLE_18");
    LoadCourses({Course("ASHB", "Ashbury")}, {});
    game().SetCurrentCourse(0);
    // The name is built from the four-letter id with an underscore in front, not from the long
    // name.
    EXPECT_STREQ(mode().GetCourseName(), "_ASHB");
}

// The expected counts follow from the plain pars: ten par 4s for type 6, four par 5s for type 5
// and four par 3s for type 7. The current hole moves to the first one selected, for example hole
// 2, the first par 3, for type 7.
TEST_F(GameModeTest, SelectHoleSetByType) {
    LoadCourses({Course("AAAA", "a")}, {InfoWithPars(kPlainPars)});
    game().SetCurrentCourse(0);
    struct Case {
        int32_t type;
        int32_t selected;  // number of holes
        int32_t current;   // current hole index afterwards
    } cases[] = {{0, 0, 7}, {1, 18, 0}, {2, 9, 0}, {3, 9, 9},  {4, 2, 5},
                 {5, 4, 3}, {6, 10, 0}, {7, 4, 2}, {8, 18, 0}, {9, 2, 5}};
    for (const Case& c : cases) {
        std::memset(game().holeSelected, 0, 18);
        // Types 4 and 9 keep these two holes and move to hole 5. The other types replace them, and
        // type 0 leaves nothing selected.
        game().holeSelected[5] = game().holeSelected[11] = 1;  // a custom selection made beforehand
        // Hole 7 is not the first hole of any set in the table, so reading 7 afterwards means that
        // the current hole was not moved, as with type 0.
        game().SetCurrentHole(7);
        mode().SelectHoleSet(c.type);
        EXPECT_EQ(mode().NumHolesInRound(), c.selected) << c.type;
        EXPECT_EQ(game().currentHoleIndex, c.current) << c.type;
        EXPECT_EQ(mode().m_holeSelectType, c.type);
    }
    // A course without par 3s: type 7 selects nothing and leaves the current hole.
    int32_t noPar3[18];
    for (int32_t& p : noPar3) p = 4;
    LoadCourses({Course("BBBB", "b")}, {InfoWithPars(noPar3)});
    game().SetCurrentCourse(0);
    game().SetCurrentHole(6);
    mode().SelectHoleSet(7);
    EXPECT_EQ(mode().NumHolesInRound(), 0);
    EXPECT_EQ(game().currentHoleIndex, 6);
}

TEST_F(GameModeTest, RoundQueries) {
    mode().SelectSingleHole(4);
    mode().SelectSingleHole(12);
    // The first hole selected became the current one, and adding hole 12 did not move it.
    EXPECT_EQ(game().currentHoleIndex, 4);
    EXPECT_TRUE(mode().OnFirstSelectedHole());
    mode().SetCurrentHole(12);
    EXPECT_FALSE(mode().OnFirstSelectedHole());
    // The count includes the current hole: standing on 12, hole 4 is behind and only 12 itself is
    // left.
    EXPECT_EQ(mode().NumHolesRemainingInRound(), 1);
    // Index 18 lies one past the last hole, the state after a finished round, and must give 0
    // rather than read beyond the selection.
    game().currentHoleIndex = 18;
    EXPECT_EQ(mode().NumHolesRemainingInRound(), 0);
    EXPECT_FALSE(mode().FullRoundOfGolf());
    // During a playoff the selection no longer tells how long the round was, so the answer comes
    // from the value remembered before it. That is why the same two selected holes now count as a
    // full round.
    game().playoffMode = 1;
    game().fullRoundBeforePlayoff = 1;
    EXPECT_TRUE(mode().FullRoundOfGolf());
    std::memset(game().holeSelected, 0, 18);
    EXPECT_FALSE(mode().OnFirstSelectedHole());
}

TEST_F(GameModeTest, PlayoffHolesAreDrawnFromThePool) {
    // Seeded: the pick is the candidate numbered by stream 0's next value.
    std::memset(game().holeSelected, 1, 18);
    // With this flag set the pool is filled again before the draw, and the draw clears the flag.
    game().refreshPlayoffPool = 1;
    game().SetCurrentHole(0);
    // The generator is seeded, read once and seeded again, so that the pick below draws the very
    // value held in draw. This works only as long as the pick takes its value first from this
    // stream.
    Misc_SetSeedFunc(RANDOM_GAME, 1234);
    const uint32_t draw = Misc_RandFunc(RANDOM_GAME);
    Misc_SetSeedFunc(RANDOM_GAME, 1234);
    mode().PickPlayOffHole();
    EXPECT_EQ(game().refreshPlayoffPool, 0);
    // The current hole 0 is left out, which leaves 17 candidates, holes 1 to 17. A draw of 20, for
    // example, gives 20 % 17 = 3 and so hole 4.
    EXPECT_EQ(game().currentHoleIndex, static_cast<int32_t>(1 + draw % 17));
    EXPECT_EQ(mode().NumHolesInRound(), 1);

    // A pool holding only the current hole replays it.
    std::memset(game().playoffPool, 0, 18);
    // The refresh flag is still clear from the first pick, so this hand-made pool is used as it
    // stands.
    game().playoffPool[9] = 1;
    game().SetCurrentHole(9);
    mode().PickPlayOffHole();
    EXPECT_EQ(game().currentHoleIndex, 9);
    EXPECT_EQ(game().holeSelected[9], 1);

    // The next playoff hole alternates between the mode's two holes and clears the hole records.
    mode().m_playoffHoles[0] = 16;
    mode().m_playoffHoles[1] = 17;
    gg.numberOfPlayers = 2;
    GetGamePlayer(1)->hole.strokes[3] = 5;
    GetGamePlayer(1)->hole.gameScore = 12;
    game().SetCurrentHole(16);
    // From hole 16 the mode goes to 17, and from 17 back to 16. The strokes of the last hole are
    // wiped for the new one, but the game score of 12 must survive, since it belongs to the whole
    // game.
    mode().SetupForNextPlayoffHole();
    EXPECT_EQ(game().currentHoleIndex, 17);
    mode().SetupForNextPlayoffHole();
    EXPECT_EQ(game().currentHoleIndex, 16);
    EXPECT_EQ(mode().NumHolesInRound(), 1);
    EXPECT_EQ(GetGamePlayer(1)->hole.strokes[3], 0);
    EXPECT_EQ(GetGamePlayer(1)->hole.gameScore, 12);
}

// Checks the shape of a random round: four par 3s (two in each nine), four par 5s, par 4s elsewhere,
// no hole twice.
void ExpectRandomRound(const IGameData& g, int32_t par3, int32_t par5) {
    int32_t count3[2] = {}, count5 = 0;
    // Course and hole are stored as a pair, because the same hole number on two courses is not a
    // repeat.
    std::set<std::pair<int32_t, int32_t>> seen;
    for (int i = 0; i < 18; ++i) {
        // A negative entry is a slot that was never filled. The check has to come before the par
        // lookup, which would otherwise get that number as an index.
        ASSERT_GE(g.roundHole[i], 0) << i;
        const int32_t par = GM_GetHolePar(g.roundCourse[i], g.roundHole[i]);
        // i / 9 is 0 for slots 0 to 8 and 1 for slots 9 to 17, so the par 3s are counted for each
        // nine.
        if (par == par3) ++count3[i / 9];
        if (par == par5) ++count5;
        EXPECT_TRUE(seen.insert({g.roundCourse[i], g.roundHole[i]}).second) << "hole repeated at " << i;
    }
    EXPECT_EQ(count3[0], 2);
    EXPECT_EQ(count3[1], 2);
    EXPECT_EQ(count5, 4);
}

TEST_F(GameModeTest, Random18DrawsFourPar3sFourPar5sAndSpreadsCourses) {
    LoadPlainCourses(6);
    SetCourseUnlocked(4, false);  // locked for every player: never drawn
    for (int32_t seed : {1, 77, 4242}) {
        Misc_SetSeedFunc(RANDOM_CORE, seed);
        ASSERT_TRUE(mode().SetRandom18Course());
        ExpectRandomRound(game(), 3, 5);
        std::set<int32_t> courses;
        for (int i = 0; i < 18; ++i) {
            EXPECT_NE(game().roundCourse[i], 4);
            courses.insert(game().roundCourse[i]);
        }
        EXPECT_EQ(courses.size(), 5u);  // every unlocked course is used
    }
    // The same seed draws the same round.
    Misc_SetSeedFunc(RANDOM_CORE, 99);
    mode().SetRandom18Course();
    const std::vector<int32_t> first(game().roundHole, game().roundHole + 18);
    Misc_SetSeedFunc(RANDOM_CORE, 99);
    mode().SetRandom18Course();
    EXPECT_EQ(first, std::vector<int32_t>(game().roundHole, game().roundHole + 18));
}

TEST_F(GameModeTest, Random18EndsOnOneCourseAndWithoutPar5s) {
    // With a single course every one of its 18 holes must be used, since none may repeat. The
    // shape still holds because the plain pars have four par 3s, two in each half of the draw, and
    // four par 5s.
    LoadPlainCourses(1);
    Misc_SetSeedFunc(RANDOM_CORE, 5);
    ASSERT_TRUE(mode().SetRandom18Course());
    ExpectRandomRound(game(), 3, 5);  // one course: its own 18 in a drawn order

    int32_t noPar5[18];
    // Holes 0, 3, 6, 9, 12 and 15 become par 3s and the other twelve par 4s.
    for (int h = 0; h < 18; ++h) noPar5[h] = h % 3 == 0 ? 3 : 4;
    LoadCourses({Course("AAAA", "a"), Course("BBBB", "b")}, {InfoWithPars(noPar5), InfoWithPars(noPar5)});
    diag_.clear();
    ASSERT_TRUE(mode().SetRandom18Course());
    EXPECT_TRUE(diag_.contains("no candidate course has a par-5 hole"));
    // The shape check cannot be used here, as it wants four par 5s. What must hold is that every
    // slot was filled all the same.
    for (int i = 0; i < 18; ++i) EXPECT_GE(game().roundHole[i], 0);

    // No candidate course: refused before anything changes.
    SetCourseUnlocked(0, false);
    SetCourseUnlocked(1, false);
    // A marker value: it is still there after the refused call only if the round was not touched.
    game().roundHole[0] = 7;
    EXPECT_FALSE(mode().SetRandom18Course());
    EXPECT_EQ(game().roundHole[0], 7);
}

// Below 96 the value is (96 - b) / 96, above 160 it is (160 - b) / 96, and from 96 to 160 the old
// value stays. So byte 0 gives 1, byte 95 gives 1/96 and byte 255 gives -95/96; the range is not
// quite even on both sides.
TEST_F(GameModeTest, StickBytesDriveTheAnalogValues) {
    gg.numberOfPlayers = 1;
    GamePlayer* p = GetGamePlayer(0);
    p->shot.controller = 0;
    Controller_StickInfo* stick = Input_sGetStickInfo(0);
    ASSERT_NE(stick, nullptr);
    struct Case {
        uint8_t b;
        float value;  // for the first two values; the third has the sign reversed
    } cases[] = {{0, 1.0f}, {95, 1.0f / 96}, {96, 0.5f}, {160, 0.5f}, {161, -1.0f / 96}, {255, -95.0f / 96}};
    for (const Case& c : cases) {
        // No byte outside the middle range gives 0.5 in this table, so finding it afterwards
        // proves that the value was left alone.
        p->analog[0] = p->analog[1] = p->analog[2] = 0.5f;  // kept between 96 and 160
        *stick = {c.b, 0, c.b, c.b, 0, 0};
        mode().UpdateAnalogueControlllers(0);
        EXPECT_FLOAT_EQ(p->analog[0], c.value) << int(c.b);
        EXPECT_FLOAT_EQ(p->analog[1], c.value) << int(c.b);
        // In the middle range nothing is written, so the sign must not be turned there either.
        EXPECT_FLOAT_EQ(p->analog[2], c.value == 0.5f ? 0.5f : -c.value) << int(c.b);
    }
    *stick = {128, 128, 128, 128, 0, 0};
}

// Three conditions are taken one at a time: the mode's flag, the pause word and the effect
// setting. The first two keep the call from touching the blur at all, while the setting makes it
// write zero strength.
TEST_F(GameModeTest, HighPressureMomentBlursTheCurrentView) {
    PostFx_SCameraBlur& blur = gCameraBlurs[0];
    blur = {};
    mode().HighPressureMoment();
    EXPECT_EQ(blur.bOn, 0);  // flag clear
    mode().SetHighPressureMoment(1);
    gg.pauseWord = GLO_PAUSE_HOMEBUTTON;
    mode().HighPressureMoment();
    EXPECT_EQ(blur.bOn, 0);
    gg.pauseWord = GLO_PAUSE_NONE;
    mode().HighPressureMoment();
    EXPECT_EQ(blur.bOn, 1);
    EXPECT_FLOAT_EQ(blur.fShake, 0.015f);
    EXPECT_FLOAT_EQ(blur.fAlpha, 0.2f);
    gGameEffectSettings.highPressureBlurOn = 0;
    mode().HighPressureMoment();
    // The earlier 0.015 and 0.2 must be overwritten here, or the blur would stay on the screen
    // after the setting is switched off.
    EXPECT_EQ(blur.fShake, 0.0f);
    EXPECT_EQ(blur.fAlpha, 0.0f);
    // The setting and the blur record are globals that outlive the test, so both are put back for
    // the tests that follow.
    gGameEffectSettings.highPressureBlurOn = 1;
    mode().SetHighPressureMoment(0);
    blur = {};
}

TEST_F(GameModeTest, TurnOrderYardageAndHoleScores) {
    // The base's own answers (the built modes override these).
    GameModeBase base;
    // A mode made directly, without the game manager, has no settings record until it is handed
    // one.
    base.SetGameData(&game());
    gg.numberOfPlayers = 3;
    base.SetupNextGolfer();
    EXPECT_EQ(game().currentGolfer, 0);
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), 1);
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(1), 20);
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(2), 20);

    CoreShotInfo_t& shot = GetGamePlayer(2)->shot;
    // The ball moves 3 along the first axis and 4 along the third, so the distance is sqrt(9 + 16)
    // = 5. Had the height of 50 counted, the result would be above 50.
    shot.startPosition[0] = 1.0f;
    shot.startPosition[2] = 1.0f;
    shot.ball.position[0] = 4.0f;
    shot.ball.position[1] = 50.0f;  // height does not count
    shot.ball.position[2] = 5.0f;
    HintLog hints;
    g_GuiIsPostShotUiRequested = g_GuiIsPostShotUiShowing = 0;
    base.ShowYardage(2);
    ASSERT_EQ(hints.hints.size(), 1u);
    EXPECT_EQ(hints.hints[0].hint, 242);
    EXPECT_EQ(hints.hints[0].a, 1);
    EXPECT_FLOAT_EQ(hints.hints[0].b, 5.0f);
    EXPECT_EQ(hints.hints[0].c, 3);
    EXPECT_EQ(g_GuiIsPostShotUiRequested, 1) << "the post-shot panel is asked for";
    g_GuiIsPostShotUiRequested = 0;
    // This switch holds back both the hint and the request for the panel, so the number of hints
    // stays at 1.
    base.m_showShotYardage = 0;
    base.ShowYardage(2);
    EXPECT_EQ(hints.hints.size(), 1u);
    EXPECT_EQ(g_GuiIsPostShotUiRequested, 0);
    base.m_showShotYardage = 1;

    GetGamePlayer(1)->hole.gameScore = -2;
    game().currentHoleIndex = 6;
    base.EndHole();
    // The running score is copied into the slot of the current hole, for every player and not just
    // the one who played last.
    EXPECT_EQ(GetGamePlayer(1)->hole.scoreAfterHole[6], -2);
}

}  // namespace

namespace {

// A mode that uses confidence, on the base's behaviour otherwise.
struct ConfidenceMode : GameModeBase {
    bool UsesConfidence() override { return true; }
};

TEST_F(GameModeTest, ConfidenceOfCreatedGolfers) {
    ConfidenceMode m;
    m.SetGameData(&game());
    gg.numberOfPlayers = 2;
    // Only created golfers take part in confidence. Player 1 has the same mode and a valid record
    // but a roster golfer, and serves as the counter-check.
    gg.golfer[0] = 63;  // created
    gg.golfer[1] = 12;  // roster
    UserInfo* user = GetUserInfo(0);
    // Each slot holds its own number, so the average below also shows which slots were read.
    for (int k = 0; k < 12; ++k) user->mStatDisplay[k] = static_cast<int8_t>(k);
    Confidence* c0 = GetUserConfidence(0);
    Confidence* c1 = GetUserConfidence(1);
    c0->Init();
    c1->Init();
    c0->newTrainingEvent = 1;
    m.InitConfidence();
    // Ten times skills 0, 3, 4, 6, 7, 9, 10, 11, averaged: 500 / 8, as the skill confidence.
    EXPECT_EQ(c0->skillConfidence, 62);
    EXPECT_EQ(c0->overallEnabled, 1);
    EXPECT_EQ(c0->newTrainingEvent, 0);
    EXPECT_EQ(c0->calculator.get(), RISK_GetInstancePtr());
    EXPECT_EQ(c1->overallEnabled, 0);

    GetGamePlayer(0)->shot.shotQuality = 0.755f;
    GetGamePlayer(0)->shot.shotType = 2;
    GetGamePlayer(0)->shot.club = 9;
    m.EndGolferTurn(0);
    m.EndGolferTurn(1);
    EXPECT_EQ(c0->shotTypes[2].count, 1) << "one chip recorded";
    // The shot quality of 0.755 is kept in whole hundredths, as 75.
    EXPECT_EQ(c0->buffer[0].Power(), 75);
    EXPECT_EQ(c0->buffer[0].Club(), 9);
    EXPECT_EQ(c1->shotTypes[2].count, 0) << "a roster golfer keeps no confidence";
    m.Shutdown();
    EXPECT_EQ(c0->overallEnabled, 0);

    // A mode without confidence leaves the records alone.
    GameModeBase base;
    base.SetGameData(&game());
    // The record was switched off by the shutdown above, so a 1 here would mean that the base had
    // set it up without being asked.
    base.InitConfidence();
    EXPECT_EQ(c0->overallEnabled, 0);
    // The profile outlives the test, so the skills written above have to be undone.
    ResetProfile(0);
}

}  // namespace
