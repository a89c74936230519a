// The star-challenge driver: medals stored in the profile (bosses count as gold, a better medal only),
// prizes by medal, first-win and boss awards once per profile, unlocks after boss events, development
// points of contests and of the progress formula, the event set-up (holes, tees, pins, opponents, the
// elimination lineup), the mode names, and the refusals of damaged data.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "career/GameModeDriverKorvoChallenge.h"
#include "career/MetaGameKorvoChallenge.h"
#include "career/UnlockInfo.h"
#include "core/Locale.h"
#include "modes/ElimLineupManager.h"
#include "tests/career/AwardsFixture.h"
#include "tests/support/EarningsLog.h"

namespace {

// A game mode that reports a chosen medal for any event.
class MedalMode : public GameModeBase {
public:
    int32_t GetKorvoChallengeTrophy(PlayerNumber_t, const Dimple::Data&) override { return medal; }
    bool IsEliminationGame() override { return elimination; }
    void EndGame() override { ++endGames; }
    int32_t medal = -1;
    bool elimination = false;
    int32_t endGames = 0;
};

class ChallengeDriverTest : public AwardsTest {
protected:
    void SetUp() override {
        AwardsTest::SetUp();
        map_ = MG_KorvoChallengeDB();
        ASSERT_NE(map_, nullptr);
        map_->InitOnce();
        map_->Reset();
        GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_CHALLENGE);
        medal_.SetGameData(&game());
        GameMgr()->SetGameModeForTest(&medal_);
        u_ = USERMgr()->GetCurrentUserInfo();
        ASSERT_NE(u_, nullptr);
        for (int32_t& t : u_->mKorvoTrophies) t = -1;
        std::memset(u_->mBossTrophies, 0, sizeof u_->mBossTrophies);
        std::memset(u_->mDevPoints, 0, sizeof u_->mDevPoints);
        gg.controller[0] = 0;
        gg.resetRequest = 3;
        EarningsLog_Reset();
        TakeQueuedUIMessages();
    }
    void TearDown() override {
        gEarningsObserver = nullptr;
        d().m_justWon = 0;
        d().m_medalHeldBefore = 0;
        d().m_medalImproved = 0;
        map_->Reset();
        AwardsTest::TearDown();
    }
    static GameModeDriverKorvoChallenge& d() { return korvoChallengeModeDriver; }
    // Plays out the end of event `id` with the game mode reporting `medal`.
    std::vector<QueuedMessage> End(int32_t id, int32_t medal) {
        d().SelectEvent(id);
        d().m_justWon = 0;  // as the event's start clears it
        medal_.medal = medal;
        gEarningsLog.winnings.clear();
        d().EndGame();
        return Messages();
    }
    int32_t Paid() const {
        int32_t sum = 0;
        for (const auto& w : gEarningsLog.winnings) sum += w.amount;
        return sum;
    }

    MedalMode medal_;
    MetaGame_KorvoChallenge_Data_base* map_ = nullptr;
    UserInfo* u_ = nullptr;
};

using Msgs = std::vector<QueuedMessage>;

TEST_F(ChallengeDriverTest, TheSelectedEventIsTheProfilesCurrentEvent) {
    d().SelectEvent(42);
    EXPECT_EQ(u_->mKorvoChallengeData, 42);
    EXPECT_EQ(d().GetSelectedEventID(), 42);
    void* out = nullptr;
    EXPECT_TRUE(d().QueryInterface(GM_DRIVER_CHALLENGE, out));
    EXPECT_EQ(out, &d());
    EXPECT_FALSE(d().QueryInterface(GM_DRIVER_QUICKPLAY, out));
    EXPECT_TRUE(d().CanPlayEvent(0));
    EXPECT_FALSE(d().CanPlayEvent(1)) << "locked";
    EXPECT_EQ(d().GetEventMoney(85), 20000);
    EXPECT_EQ(d().GetOpponent(26, 2), 57);
    EXPECT_EQ(d().GetGameMode(86), 0) << "ids no event has read the empty event";
}

// The medal rules of the end of a game, on a fresh profile unless the row stores one first.
TEST_F(ChallengeDriverTest, MedalsPrizesAndMessages) {
    struct Case {
        const char* what;
        int32_t id, held, reported, stored, paid;
        Msgs messages;
    } cases[] = {
        {"a first bronze in event 0", 0, -1, 0, 0, 500, {{30, 1, 0, 0}, {30, 3, 0, 0}}},
        {"a first silver in event 25", 25, -1, 1, 1, 1125, {{30, 2, 0, 0}, {30, 3, 1, 0}}},
        {"a gold replayed with silver", 7, 2, 1, 2, 0, {{30, 3, 1, 0}}},
        {"bronze improved to gold", 7, 0, 2, 2, 1000, {{30, 3, 2, 0}}},
        {"a lost event", 7, -1, -1, -1, 0, {{30, 4, 0, 0}}},
        {"event 85 lost", 85, -1, -1, -1, 0, {{7, 11, 0, 0}, {30, 4, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        u_->mKorvoTrophies[c.id] = c.held;
        const Msgs got = End(c.id, c.reported);
        EXPECT_EQ(got, c.messages);
        EXPECT_EQ(u_->mKorvoTrophies[c.id], c.stored);
        EXPECT_EQ(Paid(), c.paid);
        EXPECT_EQ(d().JustWonGame(), c.reported >= 0 ? 1 : 0);
        EXPECT_EQ(medal_.endGames, 1);
        EXPECT_EQ(gg.resetRequest, 0) << "back to the front end";
        medal_.endGames = 0;
        u_->mKorvoTrophies[c.id] = -1;
    }
}

// Table points reach the in-game counters only with the first medal of an event; an improved medal also
// adds its prize to the event winnings of the bonus record.
TEST_F(ChallengeDriverTest, TablePointsOnlyWithTheFirstMedal) {
    u_->mKorvoTrophies[7] = 2;
    End(7, 1);
    EXPECT_EQ(Bonus(0).devPoints[0].get(), 0);
    EXPECT_EQ(Bonus(0).money[kMoneyEventWinnings].get(), 0);
    u_->mKorvoTrophies[7] = 0;
    End(7, 2);
    EXPECT_EQ(Bonus(0).devPoints[0].get(), 0) << "the event already held a medal";
    EXPECT_EQ(Bonus(0).money[kMoneyEventWinnings].get(), 1000);
    End(8, 0);
    EXPECT_EQ(Bonus(0).devPoints[0].get(), 200);
    EXPECT_EQ(Bonus(0).devPoints[2].get(), 200);
}

TEST_F(ChallengeDriverTest, ABossWonAtBronzeCountsAsGoldAndUnlocksItsOpponentAndCourse) {
    const GM_CourseType_t course = game().GetCurrentCourse();
    u_->SetUnlockBit(6, false);
    u_->SetUnlockBit(static_cast<int>(kUnlockFirstCourseBit) + course, false);
    EXPECT_EQ(End(6, 0), (Msgs{{5, course, 0, 0}, {6, 6, 0, 0}, {30, 0, 0, 0}, {30, 3, 2, 0}}));
    EXPECT_EQ(u_->mKorvoTrophies[6], 2);
    EXPECT_EQ(Paid(), 2000) << "the prize at gold's factor";
    EXPECT_TRUE(u_->TestUnlockBit(6));
    EXPECT_TRUE(u_->TestUnlockBit(static_cast<int>(kUnlockFirstCourseBit) + course));
    EXPECT_EQ(u_->mBossTrophies[0][0], 1);

    // The next boss is boss 1; its award is given once per profile.
    u_->SetUnlockBit(22, false);
    u_->mBossTrophies[1][0] = 1;
    EXPECT_EQ(End(13, 1), (Msgs{{6, 22, 0, 0}, {30, 3, 2, 0}})) << "golfer 22 locked, the award already given";

    // Event 85 unlocks golfer 1 whatever its opponent.
    u_->SetUnlockBit(1, false);
    EXPECT_EQ(End(85, 0), (Msgs{{6, 1, 0, 0}, {7, 10, 0, 0}, {30, 0, 12, 0}, {30, 3, 2, 0}}));
    EXPECT_TRUE(u_->TestUnlockBit(1));
}

TEST_F(ChallengeDriverTest, TheLastMissingMedalIsAwardedOncePerProfile) {
    for (int32_t& t : u_->mKorvoTrophies) t = 0;
    u_->mKorvoTrophies[40] = -1;
    EXPECT_EQ(End(40, 0), (Msgs{{7, 7, 0, 0}, {30, 0, 13, 0}, {30, 3, 0, 0}}));
    u_->mKorvoTrophies[40] = -1;
    EXPECT_EQ(End(40, 0), (Msgs{{7, 7, 0, 0}, {30, 3, 0, 0}}));
    // No award for a game that was not fair: a handicapped game, a computer player 0, an invalid profile.
    u_->mBossTrophies[13][0] = 0;
    game().SetHandicapped(1);
    u_->mKorvoTrophies[40] = -1;
    EXPECT_EQ(End(40, 0), (Msgs{{7, 7, 0, 0}, {30, 3, 0, 0}}));
    game().SetHandicapped(0);
    gg.controller[0] = kPlayerCtrlComputer;
    u_->mKorvoTrophies[40] = -1;
    EXPECT_EQ(End(40, 0), (Msgs{{7, 7, 0, 0}, {30, 3, 0, 0}}));
    EXPECT_EQ(u_->mBossTrophies[13][0], 0);
}

// Stored data may name an event outside the map: the game ends with no medal, prize or trophy.
TEST_F(ChallengeDriverTest, AnEventOutsideTheMapEarnsNothing) {
    for (int32_t id : {-1, 86, 1000}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(End(id, 2), Msgs{});
        EXPECT_EQ(Paid(), 0);
        EXPECT_EQ(d().JustWonGame(), 0);
        EXPECT_EQ(gg.resetRequest, 0);
        gg.resetRequest = 3;
    }
    for (int32_t t : u_->mKorvoTrophies) EXPECT_EQ(t, -1);
}

TEST_F(ChallengeDriverTest, ContestsPayTheTablePointsAndOtherModesTheProgressFormula) {
    Bonus(0).upTheAnteMultiplier = 2;
    Bonus(0).upTheAnteAttribute = 4;
    Bonus(0).upTheAnteExperience = 7;
    // Longest drive (event 4: 100 pool, 100 type 1): the table's points, not the formula.
    ASSERT_TRUE(GameMgr()->CreateGameMode(38));
    GameMgr()->SetGameModeForTest(&medal_);
    End(4, 0);
    EXPECT_EQ(u_->mDevPoints[0], 20);
    EXPECT_EQ(u_->mDevPoints[1], 20);
    EXPECT_EQ(u_->mDevPoints[4], 0);
    // Putting (event 1: 100 pool, 100 type 4): 5 x (tier 1 x multiplier 2 x counter / 5), plus the
    // experience of the attribute the bonus record names.
    std::memset(u_->mDevPoints, 0, sizeof u_->mDevPoints);
    std::memset(Bonus(0).devPoints, 0, sizeof Bonus(0).devPoints);
    ASSERT_TRUE(GameMgr()->CreateGameMode(40));
    GameMgr()->SetGameModeForTest(&medal_);
    End(1, 0);
    EXPECT_EQ(u_->mDevPoints[0], 40);
    EXPECT_EQ(u_->mDevPoints[4], 41);
    EXPECT_EQ(u_->mDevPoints[1], 0);
    // A replay pays no table points, so only the formula on the counters counts (the experience still).
    std::memset(u_->mDevPoints, 0, sizeof u_->mDevPoints);
    std::memset(Bonus(0).devPoints, 0, sizeof Bonus(0).devPoints);
    End(1, 0);
    EXPECT_EQ(u_->mDevPoints[0], 0);
    EXPECT_EQ(u_->mDevPoints[4], 1);
    ASSERT_TRUE(GameMgr()->CreateGameMode(0));
    GameMgr()->SetGameModeForTest(&medal_);
}

// The profile's 16-bit counters and the bonus record's signed 16-bit ones stop at their largest values.
TEST_F(ChallengeDriverTest, DevelopmentCountersStopAtTheirLargestValues) {
    medal_.elimination = true;
    u_->mDevPoints[0] = 65000;
    Bonus(0).devPoints[0] = 32000;
    End(85, 0);  // 10,000 pool points
    EXPECT_EQ(u_->mDevPoints[0], 65535);
    EXPECT_EQ(Bonus(0).devPoints[0].get(), 32767);
    EXPECT_EQ(Bonus(0).money[kMoneyEventWinnings].get(), 20000) << "the elimination award pays the money";
}

TEST_F(ChallengeDriverTest, HoleSelection) {
    Dimple::Data& e = map_->m_dimples[0];
    struct Case {
        int32_t mask;
        std::vector<int32_t> selected;
        int32_t current;
    } cases[] = {
        {1 << 5, {1}, 1},                      // hole 2
        {(1 << 7) | (1 << 9), {3, 5}, 3},      // holes 4 and 6
        {(1 << 4) | (1 << 21), {0, 17}, 0},    // the first and the last hole
        {(1 << 22) | (1 << 16 << 10), {}, 9},  // no hole bit: nothing selected, the hole stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        e.m_holeSelect = c.mask;
        game().SetCurrentHole(9);
        d().SetupCourseAndHoleSelection(0);
        std::vector<int32_t> selected;
        for (int32_t h = 0; h < 18; ++h)
            if (game().IsHoleSelected(h)) selected.push_back(h);
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(game().GetCurrentHoleIndex(), c.current);
    }
    // Below 16 the game mode selects a hole set.
    e.m_holeSelect = 2;
    d().SetupCourseAndHoleSelection(0);
    int32_t n = 0;
    for (int32_t h = 0; h < 18; ++h) n += game().IsHoleSelected(h) ? 1 : 0;
    EXPECT_EQ(n, 9) << "the front nine";
}

TEST_F(ChallengeDriverTest, PlayersTeesAndPins) {
    u_->mSwingMechanic = 2;
    u_->mPuttMechanic = 1;
    gg.controller[1] = gg.controller[2] = gg.controller[3] = 0;
    d().PrepareForTeeOff(26);  // three opponents, tee 2, course default pins
    EXPECT_EQ(gg.numberOfPlayers, 4);
    EXPECT_EQ(gg.golfer[0], 61);
    const Golfer_t opponents[3] = {30, 49, 57};
    for (int32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(gg.golfer[k + 1], opponents[k]) << k;
        EXPECT_EQ(gg.controller[k + 1], kPlayerCtrlComputer) << k;
    }
    for (int32_t p = 0; p < 4; ++p) EXPECT_EQ(gg.teeColour[p], 2) << p;
    EXPECT_EQ(gg.pin, -1);
    EXPECT_EQ(game().GetFlagPositionIndex(17), 0);
    EXPECT_EQ(static_cast<int32_t>(gg.options.playerSwingStyle[0]), 2);
    EXPECT_EQ(static_cast<int32_t>(gg.options.playerPuttStyle[0]), 1);

    map_->m_dimples[26].m_pin = 3;
    d().PrepareForTeeOff(26);
    EXPECT_EQ(gg.pin, 2);
    for (int32_t h : {0, 17}) EXPECT_EQ(game().GetFlagPositionIndex(h), 2) << h;
}

// Starting the selected event: its game mode (a match without torrex moments), the new-event flag, no
// reactive proofing, specials or handicaps, the just-won flag cleared, the players seated.
TEST_F(ChallengeDriverTest, StartingAnEventSetsUpItsGame) {
    game().SetReactiveKorvoProofing(1);
    game().SetHandicapped(1);
    game().eventStartPending = 0;
    d().m_justWon = 1;
    d().m_flag = 0;
    d().SelectEvent(0);
    d().StartEvent();
    EXPECT_EQ(GameMgr()->DEPRECATED_GetGameModeID(), 1);
    ASSERT_NE(GameMgr()->GetGameMode(), nullptr);
    EXPECT_EQ(GameMgr()->GetGameMode()->m_specialMeterMoments, 0);
    EXPECT_EQ(game().eventStartPending, 1);
    EXPECT_EQ(game().ReactiveKorvoProofingOn(), 0);
    EXPECT_EQ(game().GetSpecials(), 0);
    EXPECT_EQ(game().IsHandicapped(), 0);
    EXPECT_EQ(d().m_flag, 1);
    EXPECT_EQ(d().JustWonGame(), 0);
    EXPECT_EQ(gg.numberOfPlayers, 2);
    EXPECT_EQ(gg.golfer[1], 30);
}

// The board's profile select clears every valid flag. Starting an event puts the loaded profile back in
// the game, so a won boss event pays its prize and gives its award; a player 0 without a loaded profile
// stays out and is paid nothing.
TEST_F(ChallengeDriverTest, StartingAnEventPutsTheLoadedProfileInTheGameSoItsPrizeAndAwardsArePaid) {
    UserInfo* player0 = USERMgr()->GetUserInfo(0);
    ASSERT_EQ(player0, u_);
    for (const bool loaded : {true, false}) {
        SCOPED_TRACE(loaded);
        player0->mPresent = loaded ? 1 : 0;
        USERMgr()->ResetUsersValidStatus();
        d().SelectEvent(6);
        d().StartEvent();
        EXPECT_EQ(player0->mValid, loaded ? 1 : 0);
        GameMgr()->SetGameModeForTest(&medal_);
        medal_.medal = 0;
        const int32_t before = Bonus(0).money[kMoneyTotals].get();
        d().EndGame();
        EXPECT_EQ(u_->mKorvoTrophies[6], 2);
        EXPECT_EQ(Bonus(0).money[kMoneyTotals].get() - before, loaded ? 2000 : 0) << "the prize at gold's factor";
        EXPECT_EQ(u_->mBossTrophies[0][0], loaded ? 1 : 0);
        u_->mKorvoTrophies[6] = -1;
        u_->mBossTrophies[0][0] = 0;
    }
    player0->mPresent = 1;
    player0->mValid = 1;
}

TEST_F(ChallengeDriverTest, AnEliminationEventBuildsBothLineups) {
    ElimLineupManager* lineups = ElimLineupManager::GetSingletonPtr();
    ASSERT_NE(lineups, nullptr);
    Dimple::Data& e = map_->m_dimples[0];
    e.m_gameMode = 12;
    e.m_numOpponents = 2;
    e.m_opponents[0] = 30;
    e.m_opponents[1] = 31;
    d().m_teamMembers[0] = 0;
    d().m_teamMembers[1] = 1;
    d().m_lineupReady = 0;
    lineups->m_Lineup[1][5].golfer = 40;  // emptied first
    d().SetupEliminationGame(0);
    EXPECT_EQ(d().m_lineupReady, 1);
    EXPECT_EQ(lineups->GetLineupSize(1), 2);
    for (int32_t k = 0; k < 2; ++k) {
        const ElimLineupEntry& t = lineups->m_Lineup[1][k];
        EXPECT_EQ(t.golfer, e.m_opponents[k]);
        EXPECT_EQ(t.controller, kPlayerCtrlComputer);
        EXPECT_EQ(static_cast<int32_t>(t.swingStyle), 1);
        EXPECT_EQ(t.knockedOutHole, ElimLineupManager::kStillIn);
    }
    EXPECT_EQ(lineups->m_Lineup[1][5].golfer, ElimLineupManager::kEmptySlot);
    lineups->ResetLineup();
}

TEST_F(ChallengeDriverTest, GameModeNames) {
    Locale_Reset();
    struct Case {
        int32_t mode;
        const char* key;
    } cases[] = {{0, "UI_stroke"}, {2, "UI_Skn"}, {21, "UI_AltSht"}, {27, "UI_Mini"}, {31, "UI_bloodsome"}};
    for (const Case& c : cases) {
        char buffer[64] = "unchanged";
        GameModeDriverKorvoChallenge::UI_GetGameModeString(c.mode, buffer, sizeof buffer);
        EXPECT_STREQ(buffer, Locale_GetString(c.key)) << c.mode;
    }
    // Stableford and the shot contests have no name here: the caller's buffer stays.
    for (int32_t mode : {18, 38, 40, -1}) {
        char buffer[64] = "unchanged";
        GameModeDriverKorvoChallenge::UI_GetGameModeString(mode, buffer, sizeof buffer);
        EXPECT_STREQ(buffer, "unchanged") << mode;
    }
}

}  // namespace
