// The event hub: the handler of every id with its calls in order, the driver after the handler, idle
// counting, club cycling, the collision flags, the applause, the prediction restart and the banner.
#include <algorithm>
#include <cstring>

#include "career/GolferBonus.h"

#include "character/Character.h"
#include "character/Emotion.h"
#include "course/TerrainRenderer.h"
#include "core/Locale.h"
#include "game/GameManager.h"
#include "game/GameModeBase.h"
#include "hud/GameEffects.h"
#include "hud/HudMovie.h"
#include "tests/event/HubFixture.h"

namespace {

using Calls = std::vector<std::string>;
// Writes the expected record of one queued situation for player 0, in the form HubTest::GaudLine
// gives the verbose line: "SitDev_QueueEvent 0 2 12" becomes "SitDev_QueueEvent(0,2,12)", so Q(2,
// 12) must put no space after its commas.
std::string Q(int kind, int situation) {
    return "SitDev_QueueEvent(0," + std::to_string(kind) + "," + std::to_string(situation) + ")";
}
// Must stay above kIds: objects at namespace scope in one file are constructed in the order they
// are written, and several rows of kIds copy this vector.
const Calls kBounce = {"Gaud_BallBounce(0)"};
// Takes the first list by value, so appending to it leaves kBounce as it was for the rows that
// follow.
Calls Plus(Calls a, const Calls& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One row of the table. The rows fill the fields by position, so a row that needs a later field
// must spell out those before it: row 29 writes driverCalls as 1 only to reach ballEvent.
struct IdCase {
    EVENTID_e id;
    Calls calls;
    int32_t camera = CAMEVENT_NONE;  // the camera event the player's view receives
    // How often the driver must see this id for one trigger. Rows 4 and 6 expect 2.
    int32_t driverCalls = 1;
    // -1 works as "left as it was" because the test writes -1 into the record before it raises the
    // id.
    int32_t ballEvent = -1;  // the ball event the player's emotion record stores (-1: left as it was)
};

// Club and shot-type cycling (13 to 16) have tests of their own below.
const IdCase kIds[] = {
    {0, {Q(2, 1)}},
    {1, {Q(2, 12), "Gaud_EndHole()"}},
    {2, {}},
    {3, {Q(2, 2)}},
    {4, {}, CAMEVENT_NONE, 2},  // the animation manager empties its clip caches (tests/animlib)
    {5, {Q(2, 13)}},
    {6, {Q(7, 3)}, CAMEVENT_NONE, 2},
    {7, {Q(2, 25)}},
    {8, {}},
    {9, {Q(2, 4)}},
    {10, {"SitDev_SetBallHitTime(0)", Q(2, 5)}},
    {11, {Q(2, 6)}},
    {12, {}},
    {17, {}},
    {18, {}},
    {19, {}},
    {20, {}},
    {21, {}},
    {22, {}},
    {23, {}},
    {24, {}},
    {25, {}},
    {26, {}},
    {27, {Q(5, 17)}},
    {28, {Q(2, 7)}},
    {29, {Q(2, 7)}, CAMEVENT_TOPOFARC, 1, 3},
    {30, {Q(2, 28)}, CAMEVENT_FIRSTBOUNCE, 1, 2},
    {31, {}},
    {32, {}},  // the boost display goes off (below)
    {33, {"Gaud_BallStopped(0)", Q(2, 8)}},
    {34, {"Gaud_BallInCup(0)", Q(2, 9)}, CAMEVENT_INHOLE, 1, 4},
    {35, {Q(2, 8)}},
    {36, kBounce, CAMEVENT_COLLISION, 1, 1},
    {37, Plus(kBounce, {Q(2, 16)}), CAMEVENT_COLLISION, 1, 1},
    {38, Plus(kBounce, {Q(2, 27), Q(2, 16)}), CAMEVENT_COLLISION, 1, 1},
    {39, Plus(kBounce, {"Gaud_BallHitPole(0)", Q(2, 21)}), CAMEVENT_COLLISION, 1, 1},
    {40, {}},
    {41, {Q(2, 26)}},
    {42, {}},
    {43, {}},  // the face state: below
    {44, {}},
    {45, {}},
    {46, {"Gaud_Tappa(0)"}},
    {47, {"Gaud_Spina(0)"}},
    {48, {}},
    {49, {"Gaud_InitCamZoom(0)"}},
    {50, {"Gaud_ExitCamZoom(0)"}},
    {51, {}},
    {52, {}},
    {53, {}},
    {54, {}},
    {55, {}},
    {56, {}},
    {57, {}},
    {58, {}},
    {59, {}},
    {60, {"Gaud_ExitHeartBeat(0)"}},
    {61, {"Gaud_ExitSpecialShot(0)"}},
    {62, {Q(2, 20)}},
    {63, {"Gaud_InitTorrex(0,0)"}},
    {64, {"Gaud_ExitTorrex(0)"}},
    {65, {"Gaud_InitTorrex(0,1)"}},
    {66, {"Gaud_ExitTorrex(0)"}},
    {67, {Q(4, 22)}},
    {68, {Q(8, 23)}},
    {69, {Q(8, 24)}},
    {70, {}},
    {71, {}},
    {72, {}},
    {73, {}},
    {74, {"SitDev_SetAnimationState(0,1)", Q(2, 36)}},
    {75, {Q(2, 29)}},
    {76, {Q(9, 30)}},
    {77, {Q(2, 31)}},
    {78, {Q(3, 35)}},
    {79, {}},
    {80, {}},
    {81, {}},
    {82, {}},
    {83, {}},
    {84, {}},
    {85, {}},
    {86, {}},
    {87, {}},
    {88, {}},
};

}  // namespace

// Puts a counting driver behind the hub, so a test can check both ends of an event: the calls its
// handler made, through Calls(), and what reached the driver, through driver_.seen.
class EventTest : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        // Comes after the base set-up, which makes its own driver. The manager holds only a
        // pointer to a member of this fixture, and HubTest::TearDown takes it out again before the
        // fixture is destroyed.
        GMDriverMgr()->SetGameModeDriverForTest(&driver_);
    }
    // For ball events the value tells the real ball (1) from a prediction (0). The default of -1
    // is for events whose tests do not depend on it.
    void Raise(EVENTID_e id, EVENTVALUE_e value = -1, PlayerNumber_t p = 0) {
        float pos[4] = {1.0f, 2.0f, 3.0f, 0.0f};
        EVENT_Trigger(p, id, pos, value);
    }
    CountingDriver driver_;
};

TEST_F(EventTest, EveryIdRunsItsHandlerThenReachesTheDriver) {
    // Keeps the table complete: an id below EVENTID_Count that has neither a row nor a place in
    // the list of cycling ids fails the last loop.
    std::vector<bool> covered(EVENTID_Count, false);
    for (EVENTID_e id : {13, 14, 15, 16}) covered[id] = true;
    for (const IdCase& c : kIds) {
        SCOPED_TRACE(c.id);
        covered[c.id] = true;
        gViewControllers[0].sCameraController.m_Settings.m_Event = CAMEVENT_NONE;
        driver_.seen.clear();
        // The idle count and the emotions carry over between events, so they are reset for each
        // row; otherwise a row's result would depend on the rows before it.
        EVENT_InitForGame();
        Emotion_ResetAll();
        // Written after the reset, so that -1 is surely what the handler finds.
        gEmotions[0].lastBallEvent = -1;
        // Value 1 makes this a real ball event. With 0 the bounce, cup and collision rows would
        // record nothing, as the next test shows.
        Raise(c.id, 1);
        // Calls() also empties the record, so the next row starts with none.
        EXPECT_EQ(Calls(), c.calls);
        EXPECT_EQ(gEmotions[0].lastBallEvent, c.ballEvent);
        EXPECT_EQ(gViewControllers[0].sCameraController.m_Settings.m_Event, c.camera);
        EXPECT_EQ(driver_.Count(c.id), c.driverCalls);
        // The total is compared as well as the count of this id, so an event of another id raised
        // on the way would fail the row.
        EXPECT_EQ(int32_t(driver_.seen.size()), c.driverCalls);
    }
    for (EVENTID_e id = 0; id < EVENTID_Count; ++id) EXPECT_TRUE(covered[id]) << id;
}

TEST_F(EventTest, ABallEventOfAPredictionDoesNothingYetReachesTheDriver) {
    // Cleared first, so that the sum of the four hit flags at the end stays 0 only if no collision
    // handler set one.
    std::memset(GM_GetGolferBonus(0), 0, sizeof(GolferBonus_t));
    for (EVENTID_e id : {10, 28, 29, 30, 32, 33, 34, 35, 36, 37, 38, 39, 61}) {
        SCOPED_TRACE(id);
        driver_.seen.clear();
        Raise(id, 0);
        EXPECT_TRUE(Calls().empty());
        EXPECT_EQ(gViewControllers[0].sCameraController.m_Settings.m_Event, CAMEVENT_NONE);
        EXPECT_EQ(driver_.Count(id), 1);
    }
    const GolferBonus_t* b = GM_GetGolferBonus(0);
    EXPECT_EQ(b->hitPin + b->hitObject + b->hitTree + b->hitPath, 0);
}

TEST_F(EventTest, TheSpinsLastBounceTurnsTheBoostDisplayOff) {
    GetGamePlayer(0)->swing.boostDisplay = 1;
    Raise(32, 0);  // a prediction's bounce leaves it
    EXPECT_EQ(GetGamePlayer(0)->swing.boostDisplay, 1);
    Raise(32, 1);
    EXPECT_EQ(GetGamePlayer(0)->swing.boostDisplay, 0);
}

TEST_F(EventTest, AnIdOutsideTheTableIsRefused) {
    // The nearest id on each side of the table and one far outside it. The capture is cleared in
    // each pass, so every id has to give its own message.
    for (EVENTID_e id : {-1, 89, 1000}) {
        diag_.clear();
        Raise(id);
        EXPECT_TRUE(diag_.contains("outside 0-88")) << id;
    }
    EXPECT_TRUE(driver_.seen.empty());
    EXPECT_TRUE(Calls().empty());
}

TEST_F(EventTest, WithoutADriverTheHandlerStillRuns) {
    GMDriverMgr()->SetGameModeDriverForTest(nullptr);
    Raise(EVENTID_ShotSetup);
    Raise(EVENTID_EndTurn);
    // Only one of the two events queues a situation, hence the single entry. The :: is needed
    // because inside the fixture plain Calls is the method that reads the record, not the vector
    // type.
    EXPECT_EQ(Calls(), (::Calls{Q(7, 3)}));
}

TEST_F(EventTest, IdleSecondsQueueOneSituationEachAndNoneInTheFrontEnd) {
    std::vector<std::string> queued;
    for (int s = 1; s <= 60; ++s) {
        Raise(EVENTID_Idle);
        const ::Calls c = Calls();
        ASSERT_EQ(c.size(), 1u) << s;
        queued.push_back(c[0]);
    }
    EXPECT_EQ(EVENT_GetIdleSeconds(), 60);
    for (int s = 1; s <= 60; ++s) {
        // Second 60 gives 19, the other full tens give 18 and the rest 17: second 30 queues 18 and
        // second 31 queues 17. The test for 60 must come first, since 60 is a multiple of ten too.
        const int situation = s == 60 ? 19 : s % 10 == 0 ? 18 : 17;
        EXPECT_EQ(queued[s - 1], Q(5, situation)) << s;
    }
    EVENT_ResetIdleSeconds();
    gg.mode = GAMEMODE_FERUN;
    Raise(EVENTID_Idle);
    EXPECT_EQ(EVENT_GetIdleSeconds(), 0);
    EXPECT_TRUE(Calls().empty());
    // The 60 events above and the one in the front end: the handler ignores that one, but it is
    // still passed on.
    EXPECT_EQ(driver_.Count(EVENTID_Idle), 61);
}

// ---- club cycling
// ----------------------------------------------------------------------------------------------

TEST_F(EventTest, ClubsStepWithWrapAndSkipWhatTheLieRefuses) {
    Course();
    Ball(0, 25.0f, 0.0f, kLieFairway);  // no driver off the tee
    Shot()->club = 6;
    Raise(EVENTID_NextClub);  // towards longer clubs: 5 and below are refused, 25 is no full-swing club
    EXPECT_EQ(Shot()->club, 24);
    // The choice is also stored under the shot type, which the set-up left at 1.
    EXPECT_EQ(Shot()->defaultClub[1], 24);
    Raise(EVENTID_PrevClub);  // 25 is skipped, wraps to 0 .. 5 refused
    EXPECT_EQ(Shot()->club, 6);
    // Each club step sends 229 and then 228, so two steps give the pair twice.
    EXPECT_EQ(Hints(), (std::vector<int32_t>{229, 228, 229, 228}));
}

TEST_F(EventTest, ThePutterThatDeclinesChangesNothingAndSendsNoHint) {
    Shot()->club = kExpertPutter;
    Shot()->putterClass = 4;
    // Set to a known strength, so that a putter that declines but is re-powered all the same would
    // show.
    Shot()->strength = 0.25f;
    Raise(EVENTID_PrevClub);  // a pad swinger's putter class does not move
    EXPECT_EQ(Shot()->club, kExpertPutter);
    EXPECT_EQ(Shot()->putterClass, 4);
    EXPECT_EQ(Shot()->strength, 0.25f);
    EXPECT_TRUE(Hints().empty());
    EXPECT_TRUE(Calls().empty());
    // With the analog stick the putter class steps and the hints follow.
    gg.options.playerSwingStyle[0] = 3;
    Course();
    Ball(0, 70.0f, 0.0f, kLieGreen);
    Raise(EVENTID_PrevClub);
    EXPECT_EQ(Shot()->putterClass, 3);
    EXPECT_EQ(Shot()->shotType, 0);
    EXPECT_EQ(Hints(), (std::vector<int32_t>{229, 228}));
}

TEST_F(EventTest, NoClubForTheTypeMeansThePutterWhichOffTheGreenGivesTheClubBack) {
    Course();
    Ball(0, 25.0f, 0.0f, kLieFairway);
    Shot()->shotType = 2;       // a chip allows 18, 21 and 23 ...
    // Bit n of the bag stands for club n, so this bag holds club 0 alone.
    Shot()->clubBag = 1u << 0;  // ... none of which is in the bag
    // Club 21 is not in the bag, so finding it again after the event can only mean that the
    // previous club was restored, not that the search chose it.
    Shot()->club = 21;
    Shot()->aimAngle = 0.0f;
    Shot()->distanceToTarget = 100.0f;
    Target(0, 0.0f, 100.0f);
    gg.expertMode = 1;
    Raise(EVENTID_NextClub);
    EXPECT_EQ(Shot()->club, 21) << "the putter off the green restores the previous club";
    EXPECT_EQ(Shot()->shotType, 2);
    // Still re-aimed for the club, re-powered and hinted (231 in expert mode).
    EXPECT_NE(Shot()->target[2], 100.0f);
    EXPECT_EQ(Shot()->displayedTarget[2], Shot()->target[2]);
    EXPECT_EQ(Hints(), (std::vector<int32_t>{231, 229, 228}));
    // On the green the same cycle lands on the putter and the putt.
    Ball(0, 60.0f, 0.0f, kLieGreen);
    // The shot type is still 2 and the bag still holds none of its clubs, so the search fails as
    // before; only the ball's place differs, and this time the putter stays.
    Raise(EVENTID_NextClub);
    EXPECT_EQ(Shot()->club, kExpertPutter);
    EXPECT_EQ(Shot()->shotType, 0);
    EXPECT_EQ(Shot()->defaultClub[0], kExpertPutter);
}

TEST_F(EventTest, StanceStepsStopAtTheEnds) {
    Shot()->stance = 0.95f;
    Raise(EVENTID_PrevStance);
    EXPECT_NEAR(Shot()->stance, 1.05f, 1e-6);
    Raise(EVENTID_PrevStance);
    EXPECT_NEAR(Shot()->stance, 1.05f, 1e-6);
    Raise(EVENTID_NextStance);
    EXPECT_NEAR(Shot()->stance, 0.95f, 1e-6);
    // The second step was stopped at 1.05 and still sent its hint: three events, three hints.
    EXPECT_EQ(Hints(), (std::vector<int32_t>{229, 229, 229}));
}

TEST_F(EventTest, ShotTypeEventsLeavePracticeModeAndSendTheirHint) {
    // Practice alone stays on; practice with its second flag is left through the golfer states' switch.
    for (uint8_t flags : {1, 3}) {
        SCOPED_TRACE(int(flags));
        GetGamePlayer(0)->practiceFlags = flags;
        // Set again in each pass, since the event before it moved the type on to 4.
        Shot()->shotType = 1;
        Raise(EVENTID_NextShotType);
        EXPECT_EQ(Shot()->shotType, 4);
        // Flags of 3 (both bits) end at 0, while 1 stays 1.
        EXPECT_EQ(GetGamePlayer(0)->practiceFlags, flags == 3 ? 0 : flags);
    }
    GetGamePlayer(0)->practiceFlags = 0;
}

// ---- collisions, applause, prediction, banner
// ---------------------------------------------------------------

TEST_F(EventTest, CollisionsSetTheirHitFlags) {
    GolferBonus_t* b = GM_GetGolferBonus(0);
    std::memset(b, 0, sizeof *b);
    Raise(EVENTID_CollisionPin, 1);
    Raise(EVENTID_CollisionTree, 1);
    EXPECT_EQ(b->hitPin, 1);
    EXPECT_EQ(b->hitTree, 1);
    EXPECT_EQ(b->hitObject + b->hitPath, 0);
    // A plain collision sets the path flag only on a path material.
    static TGD_MaterialInfo struck;  // a global: the ball keeps a 32-bit address
    struck.uiLieID = kMatClassPath;
    Shot()->ball.lastMaterial = &struck;
    std::memset(b, 0, sizeof *b);
    Raise(EVENTID_Collision, 1);
    EXPECT_EQ(b->hitPath, 1);
    struck.uiLieID = kMatClassFairway;
    // The flag of the path hit must be cleared here, or it would still read 1 after the fairway
    // collision.
    std::memset(b, 0, sizeof *b);
    Raise(EVENTID_Collision, 1);
    EXPECT_EQ(b->hitPath, 0);
    Shot()->ball.lastMaterial = nullptr;
}

TEST_F(EventTest, ApplauseFollowsTheEmotionStrength) {
    const struct {
        int32_t strength;
        // Strengths 0, 1 and 2 have times of their own; one below or above that range gets 10
        // seconds.
        float seconds;
    } cases[] = {{0, 3.0f}, {1, 6.0f}, {2, 8.0f}, {-1, 10.0f}, {7, 10.0f}};
    for (const auto& c : cases) {
        // Zeroed for each case: the last two both expect 10, so a timer left over from the first
        // would hide a second event that did nothing.
        Ter_gTerrainRendererMgr.fApplauseStopTimer = 0.0f;
        gEmotions[0].type = 0;
        gEmotions[0].strength = c.strength;
        Raise(EVENTID_PlayerEmotionUpdated);
        EXPECT_EQ(Ter_gTerrainRendererMgr.fApplauseStopTimer, c.seconds) << c.strength;
    }
    // Another emotion type sets the golfer's face state 1 (pending) but no applause; a type outside 0-4
    // leaves the face; the tutorial gets nothing.
    static TCharacter golfer;
    golfer = TCharacter{};
    GamePlayer* gp = GetGamePlayer(0);
    TCharacter* const before = gp->character;
    gp->character = &golfer;
    Ter_gTerrainRendererMgr.fApplauseStopTimer = 0.0f;
    // The type out of range comes before the valid one, while the face state is still 0 and a
    // change would be seen.
    gEmotions[0].type = 5;
    Raise(EVENTID_PlayerEmotionUpdated);
    EXPECT_EQ(golfer.morphAnimState[1], 0);
    EXPECT_EQ(golfer.morphAnimState[0], 0);
    gEmotions[0].type = 3;
    Raise(EVENTID_PlayerEmotionUpdated);
    EXPECT_EQ(Ter_gTerrainRendererMgr.fApplauseStopTimer, 0.0f);
    EXPECT_EQ(golfer.morphAnimState[1], 1);
    EXPECT_EQ(golfer.morphAnimState[0] & 1, 1) << "the new face state waits to be applied";
    golfer = TCharacter{};
    ASSERT_TRUE(GameMgr()->CreateGameMode(11));
    // Type 0 with the strength of 7 left by the loop would give 10 seconds of applause in another
    // mode, so a timer still at 0 shows the mode at work.
    gEmotions[0].type = 0;
    // Drops what was recorded up to here, so the check below sees this event's calls alone.
    Calls();
    Raise(EVENTID_PlayerEmotionUpdated);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(golfer.morphAnimState[1], 0);
    EXPECT_EQ(Ter_gTerrainRendererMgr.fApplauseStopTimer, 0.0f);
    gp->character = before;
}

TEST_F(EventTest, SpinWindowFinishedCopiesTheLiveBallUnlessAReplayHasNotStarted) {
    GamePlayer* gp = GetGamePlayer(0);
    gp->shot.ball.position[0] = 42.0f;
    gp->shot.ball.owner = 0;
    Raise(EVENTID_SpinWindowFinished);
    EXPECT_EQ(gp->predictedBall.position[0], 42.0f);
    // The copy is not exact: the live ball belongs to player 0, but the predicted one is left
    // without an owner.
    EXPECT_EQ(gp->predictedBall.owner, -1);
    EXPECT_EQ(gGameEffectSettings.spinWindowFinished, 1);
    gg.replaying = 1;
    // A step count of 0 while replaying is the case that has not started: the predicted ball must
    // keep 42 and not take the live ball's 7.
    gp->predictedBall.stepCount = 0;
    gp->shot.ball.position[0] = 7.0f;
    Raise(EVENTID_SpinWindowFinished);
    EXPECT_EQ(gp->predictedBall.position[0], 42.0f);
}

TEST_F(EventTest, TheScriptedBannerShowsTheLowestTriggerKindAboveZero) {
    // The strip shows the banner's line through its movie.
    struct Lines : HudMovie {
        void Call(const char* function, const char* target, const char* argument, const char*) override {
            // Keeps only the first line sent to this target; later updates of the strip do not
            // replace it until the test clears the string.
            if (std::string(function) == "UpdateLine" && std::string(target) == "ispud" && argument && !first.size())
                first = argument;
        }
        std::string first;
    } lines;
    HudMovie* const saved = gHudMovie;
    gHudMovie = &lines;
    GameModeBase mode;
    mode.m_specialMeterMoments = 1;
    GameModeBase* const savedMode = GameMgr()->GetGameMode();
    GameMgr()->SetGameModeForTest(&mode);
    // Bit n of the trigger bits stands for kind n. Kind 0 alone shows nothing, kind 3 shows banner
    // 19, and with 27 and 5 both set the lower one wins and shows 21.
    const struct {
        uint32_t bits;
        int32_t banner;  // -1 none
    } cases[] = {{0, -1}, {1u << 0, -1}, {1u << 3, 19}, {(1u << 27) | (1u << 5), 21}};
    for (const auto& c : cases) {
        gGameEffectSettings.triggerBits = c.bits;
        // The movie stores a line only while this is empty, so without clearing it the next case
        // would compare the line of the one before.
        lines.first.clear();
        Raise(EVENTID_ScriptedTorrexStarted);
        EXPECT_EQ(Calls(), ::Calls({"Gaud_InitTorrex(0,0)"})) << c.bits;
        // The strings are indexed from banner 17: banner 19 is string 2 and banner 21 is string 4.
        // The sound call above is expected even where no banner shows.
        EXPECT_EQ(lines.first, c.banner < 0 ? "" : Locale_GetStringIndexed("UI_tx_type_000", c.banner - 17)) << c.bits;
    }
    // The mode and the movie are both locals of this test, so the globals must stop pointing at
    // them before it returns.
    GameMgr()->SetGameModeForTest(savedMode);
    gHudMovie = saved;
    gGameEffectSettings.triggerBits = 0;
}
