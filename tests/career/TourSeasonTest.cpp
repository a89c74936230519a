// The tour season: purses and ties, playoffs and the winner, the points race and objectives, the
// flat interface's defaults and the calendar popup, the season's advance, and a live stroke event
// played against the simulated field with the user's strokes set by the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "createplayer/CrAPDB.h"
#include "createplayer/CrAPLocks.h"
#include "createplayer/FEManager.h"
#include "createplayer/FETextureMgr.h"
#include "createplayer/LogoDesign.h"
#include "frontend/UICalendar.h"
#include "frontend/UIMainMenu.h"
#include "hud/GUI.h"
#include "savegame/AutoSaveInfo.h"
#include "career/MidRoundSave.h"
#include "career/UserManager.h"
#include "career/VkaTourSim.h"
#include "game/GameFlow.h"
#include "game/GamePlayer.h"
#include "hud/GUI.h"
#include "tests/support/GuiQueue.h"
#include "tests/career/TourFixture.h"
#include "tests/support/FrontEndMovieLog.h"

namespace {

// Checks the tour's rules by building small states by hand and reading back what the driver and
// the flat interface make of them. A test installs generated tour data, writes a field straight
// into the season's current tournament, calls the function in question, then looks at season
// records, hole cards or queued messages. The season, the driver and gVKA_Simulation are shared,
// so Field clears the tournament and the cards, while per-golfer counts survive it and add up
// within a test. LiveEvent, further down, derives from this fixture and goes through the driver's
// own start, hole and end calls instead.
class TourSeason : public TourTest {
protected:
    // The base fixture comes first because the lines after it work on the game and managers it
    // prepares. Emptying the message queue here keeps messages from an earlier test from answering
    // this one's Queued.
    void SetUp() override {
        TourTest::SetUp();
        LoadPlainCourses(1);
        game().SetCurrentCourse(0);
        ClearQueued();
        USERMgr()->GetUserInfo(0)->mValid = 1;
        USERMgr()->SetCurrentPlayer(0);
    }
    // Undoes the global state that tests may leave behind: the valid flag, the season observer and
    // the language. An observer left in place would go on recording during later tests. The base
    // is torn down last, after these resets.
    void TearDown() override {
        USERMgr()->GetUserInfo(0)->mValid = 0;
        GameModeDriverVKATour::s_seasonObserver = nullptr;
        currentLanguage = 0;
        TourTest::TearDown();
    }
    // For tests that need no special tour data. Those that change levels, dates or modes before
    // installation build their own SmallTour and call Install themselves.
    void InstallTour(int rounds = 4) {
        tour::TourData d = SmallTour(rounds);
        Install(d);
        season->SetEventID(1);
    }
    // A field whose entrant e is the golfer given with its total over two rounds (the first round's
    // score is the total minus 70); round 2 is current.
    VkaTourSim_CurrentTournament_t* Field(std::initializer_list<std::array<int, 2>> golfersAndTotals) {
        VkaTourSim_CurrentTournament_t* t = VkaTour_CurrentTournament(season);
        // Clearing also removes cut flags and scores left by an earlier Field in the same test.
        // The winner has to be set to -1 afterwards, since 0 would name entrant 0.
        std::memset(static_cast<void*>(t), 0, sizeof *t);
        t->winningEntrant = -1;
        // Golfer numbers start at 0, so an empty slot needs the explicit unused mark; this covers
        // the slots past the field as well.
        for (auto& e : t->entrants) e.SetGolferID(kVkaUnusedGolfer);
        int n = 0;
        for (const auto& g : golfersAndTotals) {
            t->entrants[n].SetGolferID(g[0]);
            // A total of 270 is stored as 200 and 70. The first part has to fit in a byte, so
            // totals from 70 to 325 can be given.
            t->entrants[n].SetRoundScore(0, static_cast<uint8_t>(g[1] - 70));
            t->entrants[n].SetRoundScore(1, 70);
            ++n;
        }
        t->entrantCount = static_cast<int16_t>(n);
        std::memset(gVKA_Simulation->mHoleCards, 0, sizeof gVKA_Simulation->mHoleCards);
        // The scores were written directly, so the leaderboard has to be told that its order is
        // out of date; otherwise rows sorted for an earlier field could be read.
        gVKA_Simulation->mRankingsDirty = 1;
        // Rounds count from 0, so with round 2 current both stored scores belong to finished
        // rounds.
        season->SetRound(2);
        return t;
    }
    // Takes the entrant's index in the field, not the golfer's number: in a field of golfers 10,
    // 11 and 12, golfer 11 is entrant 1.
    int Winnings(int entrant) { return GM_VkaTourSim_GetLeaderboardWinningsFromEntrantID(0, entrant); }
    // Whether `message` (with first argument `a`, or any) was queued since the last ClearQueued.
    bool Queued(int message, int a = -1) {
        // Taking the messages empties the queue, so they are kept in mQueued; a second question
        // about the same stretch of play still finds them.
        for (const QueuedUIMessage& m : TakeQueuedUIMessages()) mQueued.push_back(m);
        for (const QueuedUIMessage& m : mQueued)
            if (m.message == message && (a < 0 || m.a == a)) return true;
        return false;
    }
    // Both the queue and the kept copy have to go, or a message from an earlier step would satisfy
    // a later check.
    void ClearQueued() {
        TakeQueuedUIMessages();
        mQueued.clear();
    }
    // Messages already taken from the queue, in their order, held until ClearQueued.
    std::vector<QueuedUIMessage> mQueued;
};

// ---- purses -------------------------------------------------------------------------------------------------------

TEST_F(TourSeason, PlacePrizesFollowTheRatiosInTens) {
    // Places count from 0. Place 0 gets the first prize as passed in, place 69 (the 70th) is the
    // last one paid, with 2000 here, and place 70 gets nothing.
    EXPECT_EQ(GM_VkaTourSim_GetPlacePrize(1000000, 180000, 0), 180000);
    EXPECT_EQ(GM_VkaTourSim_GetPlacePrize(1000000, 180000, 1), 108000);
    EXPECT_EQ(GM_VkaTourSim_GetPlacePrize(1000000, 180000, 69), 2000);
    EXPECT_EQ(GM_VkaTourSim_GetPlacePrize(1000000, 180000, 70), 0);
    // A purse of 0 pays only the first prize (the remainder's share cannot be formed).
    for (int k = 1; k < 70; ++k) EXPECT_EQ(GM_VkaTourSim_GetPlacePrize(0, 5000, k), 0) << k;
    EXPECT_EQ(GM_VkaTourSim_GetPlacePrize(0, 5000, 0), 5000);
    // The shares are added as floats, so the sum is compared with a tolerance. A table adding up
    // to more or less than 1 would pay out more or less than the purse.
    float sum = 0.0f;
    for (float r : gTournamentPayoutRatios) sum += r;
    EXPECT_NEAR(sum, 1.0f, 1e-4f);
}

TEST_F(TourSeason, TiedPlacesShareTheirPrizesAndTiesAcrossSeventyShareWhatIsLeft) {
    InstallTour();
    // One winner, three tied for second.
    Field({{{10, 270}}, {{11, 272}}, {{12, 272}}, {{13, 272}}, {{14, 280}}});
    GM_VkaTourSim_DistributeWinnings(0, 1000000, 180000);
    // The three golfers on 272 fill places 1, 2 and 3, so those prizes are added and split three
    // ways in integer arithmetic. The golfer on 280 is paid for place 4, because a tie uses up
    // each place it covers.
    const int second = (GM_VkaTourSim_GetPlacePrize(1000000, 180000, 1) + GM_VkaTourSim_GetPlacePrize(1000000, 180000, 2) +
                        GM_VkaTourSim_GetPlacePrize(1000000, 180000, 3)) / 3;
    EXPECT_EQ(Winnings(0), 180000);
    for (int e = 1; e <= 3; ++e) EXPECT_EQ(Winnings(e), second) << e;
    EXPECT_EQ(Winnings(4), GM_VkaTourSim_GetPlacePrize(1000000, 180000, 4));
    // The same money is credited to the golfer's season count, which is looked up by golfer
    // number: golfer 11 is entrant 1.
    EXPECT_EQ(VkaTour_StatCounts(season, 11)->seasonWinnings.get(), static_cast<uint32_t>(second));

    // 68 golfers ahead, then four tied across place 70 (rows 68-71), then one behind.
    std::vector<std::array<int, 2>> rows;
    // An empty Field clears everything, then the entrants are written by hand with golfer number
    // equal to entrant index. The first 68 have distinct totals, 200 to 267, so the tie on 300
    // starts exactly at row 68.
    VkaTourSim_CurrentTournament_t* t = Field({});
    for (int e = 0; e < 73; ++e) {
        const int total = e < 68 ? 200 + e : (e < 72 ? 300 : 310);
        t->entrants[e].SetGolferID(e);
        t->entrants[e].SetRoundScore(0, static_cast<uint8_t>(total - 150));
        t->entrants[e].SetRoundScore(1, 150);
    }
    // Field set the count to 0 for its empty list, so it has to be raised or none of these
    // entrants would belong to the field.
    t->entrantCount = 73;
    // Golfers 10 to 14 were paid in the first half of this test, and season counts are not cleared
    // by Field.
    for (int g = 0; g < 73; ++g) VkaTour_StatCounts(season, g)->seasonWinnings = 0;
    GM_VkaTourSim_DistributeWinnings(0, 1000000, 180000);
    // Of the four tied rows only 68 and 69 carry a prize; rows 70 and 71 add 0. Two prizes are
    // therefore divided by four, not by two.
    const int shared = (GM_VkaTourSim_GetPlacePrize(1000000, 180000, 68) + GM_VkaTourSim_GetPlacePrize(1000000, 180000, 69)) / 4;
    for (int e = 68; e < 72; ++e) EXPECT_EQ(Winnings(e), shared) << e;
    EXPECT_EQ(Winnings(72), 0);
}

TEST_F(TourSeason, TheUsersMoneyIsTheWinInfo) {
    InstallTour();
    // Golfer 174 is the user's golfer, here and in the tests below.
    Field({{{174, 270}}, {{11, 275}}});
    GM_VkaTourSim_DistributeWinnings(0, 1000000, 180000);
    const GM_VkaTour_WinInfo_t* w = GM_VkaTourMode_GetWinInfo();
    // The look-up answers null under another driver, so the test has to stop here before reading
    // through the pointer.
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->valid, 1);
    EXPECT_EQ(w->finish, 1);
    EXPECT_EQ(w->money, 180000);
}

// ---- playoffs and the winner ----------------------------------------------------------------------------------

TEST_F(TourSeason, AThreeWayPlayoffSettlesHoleByHole) {
    InstallTour();
    Field({{{174, 270}}, {{11, 270}}, {{12, 270}}, {{13, 280}}});
    // Flags the entrants who share the lowest total: the three on 270 go in and the one on 280
    // stays out.
    GM_VkaTourSim_InitPlayoff(0);
    VkaTourSim_HoleCard_t* c = gVKA_Simulation->mHoleCards;
    EXPECT_EQ(c[0].inPlayoff + c[1].inPlayoff + c[2].inPlayoff + c[3].inPlayoff, 3);
    // Holes count from 0, so 15 is the sixteenth. Opponents' playoff scores are read from their
    // hole cards, the user's from mPlayoffHoleScore.
    c[1].holeScore[15] = 4;
    c[2].holeScore[15] = 5;
    gVKA_Simulation->mPlayoffHoleScore[0] = 4;
    // The best of the opponents' 4 and 5. The user's own 4 plays no part in this answer.
    EXPECT_EQ(GM_VkaTourSim_GetBestOpponentPlayoffHoleScore(0, 15), 4);
    GM_VkaTourSim_UpdatePlayoffs(0, 15);
    // With 4, 4 and 5 on the hole, the two who share the best score stay in and the 5 drops out.
    EXPECT_EQ(c[0].inPlayoff, 1);
    EXPECT_EQ(c[1].inPlayoff, 1);
    EXPECT_EQ(c[2].inPlayoff, 0);
    // Golfer 11 makes 3 against the user's 4, which puts the user out and sets the tournament flag
    // on the player.
    c[1].holeScore[16] = 3;
    gVKA_Simulation->mPlayoffHoleScore[0] = 4;
    GM_VkaTourSim_UpdatePlayoffs(0, 16);
    EXPECT_EQ(c[0].inPlayoff, 0);
    EXPECT_EQ(GetGamePlayer(0)->flagBytes[kFlagTournament], 1) << "the user is out of play";
    // The flag belongs to the game player, which Field does not clear, so the test puts it back
    // itself.
    GetGamePlayer(0)->flagBytes[kFlagTournament] = 0;
}

TEST_F(TourSeason, TheWinnerDrawAndItsCredit) {
    InstallTour();
    // A simulated tie with entrant 0 among the leaders is always entrant 0's.
    for (int seed : {1, 2, 3}) {
        // Seeds the random numbers. Three different seeds show that the winner here does not
        // depend on the draw.
        Misc_InitModule(seed);
        Field({{{174, 270}}, {{11, 270}}, {{12, 270}}});
        GM_VkaTourSim_InitPlayoff(0);
        GM_VkaTourSim_SimTournamentWinner(0);
        EXPECT_EQ(VkaTour_CurrentTournament(season)->winningEntrant.get(), 0) << seed;
    }
    // The three passes add up because Field leaves golfer counts alone: three wins, and one
    // player-of-the-year point for each of them.
    EXPECT_EQ(VkaTour_StatCounts(season, 174)->wins.get(), 3);
    EXPECT_EQ(VkaTour_StatCounts(season, 174)->playerOfYearPoints, 3);

    // A major win gives four player-of-the-year points.
    GameModeDriverVKATour::m_VkaData.events[1].major = 1;
    Field({{{20, 270}}, {{21, 275}}});
    GM_VkaTourSim_InitPlayoff(0);
    GM_VkaTourSim_SimTournamentWinner(0);
    EXPECT_EQ(VkaTour_StatCounts(season, 20)->playerOfYearPoints, 4);
    EXPECT_EQ(VkaTour_StatCounts(season, 20)->careerWins.get(), 1);

    // Nobody flagged for the playoff: no winner is drawn, no win credited, the money still paid.
    Field({{{30, 270}}, {{31, 275}}});
    // InitPlayoff is left out on purpose in this part, since it would flag the leader. Field has
    // cleared the flags already; the loop spells out the condition under test.
    for (auto& card : gVKA_Simulation->mHoleCards) card.inPlayoff = 0;
    diag_.clear();
    GM_VkaTourSim_SimTournamentWinner(0);
    // -1 is the value Field put there, so the call has left the winner untouched.
    EXPECT_EQ(VkaTour_CurrentTournament(season)->winningEntrant.get(), -1);
    EXPECT_EQ(VkaTour_StatCounts(season, 30)->wins.get(), 0);
    EXPECT_GT(Winnings(0), 0);
    EXPECT_TRUE(diag_.contains("no winner"));
}

TEST_F(TourSeason, BracketWordsNameTheirWinners) {
    // Bit 15 does not affect the winner, so 0x7FFF and 0xFFFF agree. For bits 14 and 10 the walk
    // goes right to positions 8-15, left at clear bit 13 to 8-11, right at bit 10 to 10-11, then
    // left at clear bit 5 to position 10. Bits 0-7 are the first matches, 8-11 the next round, 12
    // and 13 the semi-finals.
    EXPECT_EQ(GM_VkaTourSim_GetBracketWinnerPosition(0x0000), 0);
    EXPECT_EQ(GM_VkaTourSim_GetBracketWinnerPosition(0x7FFF), 15);
    EXPECT_EQ(GM_VkaTourSim_GetBracketWinnerPosition(0xFFFF), 15);
    // Final to the right (bit 14), its semi-final to the left (bit 13 clear), then right, left.
    EXPECT_EQ(GM_VkaTourSim_GetBracketWinnerPosition((1u << 14) | (1u << 10) ), 10);
}

TEST_F(TourSeason, TheBracketMovesByTheMarginOfAWin) {
    InstallTour();
    // Each row gives the user's total, the other golfer's and the expected bracket, starting from
    // 5. A win by 3 leaves it at 5, a win by 4 raises it to 6, and a loss by 5 lowers it to 4.
    struct Case {
        int user, other, bracket;
    } cases[] = {{270, 273, 5}, {270, 274, 6}, {275, 270, 4}};
    for (const Case& c : cases) {
        // EndTournament changes the bracket, so each case has to start from 5 again.
        season->SetBracket(5);
        Field({{{174, c.user}}, {{11, c.other}}});
        vkaModeDriver.EndTournament(0);
        EXPECT_EQ(season->GetBracket(), c.bracket) << c.user << " against " << c.other;
    }
    // A field of one leaves nobody on row 1: the margin is 0 (no entrant -1 is read), which the bracket
    // table answers as it answers any margin outside its bands.
    season->SetBracket(5);
    Field({{{174, 270}}});
    // Asked before EndTournament, while the season's bracket is still 5; afterwards the starting
    // point might have moved.
    const int expected = vkaModeDriver.ComputeBracket(0, 0);
    vkaModeDriver.EndTournament(0);
    EXPECT_EQ(season->GetBracket(), expected);
}

// ---- the points race and objectives --------------------------------------------------------------------------------

TEST_F(TourSeason, PointsByRankAndEventType) {
    GameModeDriverVKATour& d = vkaModeDriver;
    // Ranks count from 1. Type 0 pays down to rank 85 and type 5 stops after rank 30, while rank 0
    // and type 6 give nothing. Results carry one decimal: 42.5 at rank 85 becomes 46.8 for type 1,
    // which fits a tenth more (46.75) rounded.
    struct Case {
        int rank, type;
        float points;
    } cases[] = {{1, 0, 4500.0f}, {85, 0, 42.5f}, {86, 0, 0.0f},   {1, 1, 4950.0f}, {85, 1, 46.8f},
                 {85, 2, 44.6f},  {85, 3, 21.3f}, {34, 4, 283.0f}, {36, 4, 258.0f}, {85, 4, 85.0f},
                 {30, 5, 395.0f}, {31, 5, 0.0f},  {0, 0, 0.0f},    {1, 6, 0.0f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(d.GetVantuCupPointsFromRankAndEventType(c.rank, c.type), c.points) << c.rank << "/" << c.type;
    // With the points race switched off, even the rank and type that gave 4500 above answer 0.
    season->SetVantuCupEnabled(0);
    EXPECT_FLOAT_EQ(d.GetVantuCupPointsFromRankAndEventType(1, 0), 0.0f);
}

TEST_F(TourSeason, ReseedingKeepsTiesInOrderAndQualifiesTheBest144) {
    InstallTour();
    Field({{{174, 270}}});
    VkaTourRankingInfo_t* r = VkaTour_RankingInfo(season);
    // Of golfers 0 to 173, seventeen have a number ending in 9. The user, set to 100 next, stands
    // alone in front of them.
    for (int g = 0; g < 178; ++g) r->points[g] = static_cast<float>(g % 10);  // many ties
    r->points[174] = 100.0f;
    vkaModeDriver.ReAssignVantuCupPointsForPlayoffs(0);
    EXPECT_FLOAT_EQ(r->points[174].get(), 100000.0f);
    EXPECT_EQ(r->qualifier[174], 1);
    // The 17 golfers with 9 points take positions 2 to 18, ahead of every golfer with 8.
    float lowestNine = 1e9f, highestEight = 0.0f;
    for (int g = 0; g < 174; ++g) {
        if (g % 10 == 9) lowestNine = std::min(lowestNine, r->points[g].get());
        if (g % 10 == 8) highestEight = std::max(highestEight, r->points[g].get());
    }
    // The seventeen with 9 points fill positions 2 to 18, so their lowest reseeded value is the
    // one for position 18: 96100 less seven steps of 150, or 95050.
    EXPECT_FLOAT_EQ(lowestNine, 96100.0f - 150.0f * 7);  // position 18
    EXPECT_GT(lowestNine, highestEight);
    int qualified = 0;
    for (int g = 0; g < 178; ++g) qualified += r->qualifier[g];
    EXPECT_EQ(qualified, 144);
    // Eighteen of the 178 golfers have 0 points, which leaves 160 ahead of them. The 144 places
    // are used up before golfer 0 is reached.
    EXPECT_FLOAT_EQ(r->points[0].get(), 0.0f) << "golfer 0 with 0 points is not among the 144";
    EXPECT_TRUE(season->IsVKAObjectiveComplete(512));
}

TEST_F(TourSeason, PlayoffEntryAndElimination) {
    InstallTour();
    GameModeDriverVKATour& d = vkaModeDriver;
    VkaTourRankingInfo_t* r = VkaTour_RankingInfo(season);
    // Puts the user at an exact rank among golfers 0 to 173, whose points run down from 1000 in
    // steps of 1.
    auto rankUser = [&](int rank) {
        // Points-race points of the field's golfers decide statistic 28's ranking.
        for (int g = 0; g < 174; ++g) VkaTour_StatCounts(season, g)->pointsRacePoints = 1000.0f - g;
        // The extra half point avoids a tie. For rank 143 the user gets 858.5: golfers 0 to 141
        // hold 1000 down to 859 and are ahead, golfer 142 holds 858 and is behind.
        VkaTour_StatCounts(season, 174)->pointsRacePoints = 1000.0f - (rank - 1) + 0.5f;
        // The points were written directly, so the statistic rankings have to be marked out of
        // date before the next rank is asked for.
        GM_VkaTourSim_SetStatsDirty(1);
        (void)r;
    };
    Field({{{174, 270}}});
    rankUser(143);
    EXPECT_FALSE(d.CheckVantuCupEventCriteria(44)) << "event 42 not played";
    // The rank is the same as in the failed check above; only event 42's result changes, so that
    // result is what opens event 44.
    VkaTour_EventData(season, 42)->resultState = 2;
    EXPECT_TRUE(d.CheckVantuCupEventCriteria(44));
    // Rank 143 was let in with event 42 played and rank 145 is not, so now it is the rank that
    // refuses entry.
    rankUser(145);
    EXPECT_FALSE(d.CheckVantuCupEventCriteria(44));
    EXPECT_FALSE(d.CheckVantuCupEventCriteria(43));

    // Ranked 121st after event 44: eliminated, message 25 with 0.
    season->SetEventID(44);
    rankUser(121);
    d.UpdateVantuCupPointsForAllPlayers(0, 1);
    EXPECT_TRUE(VkaTour_CurrentTournament(season)->entrants[0].IsCut());
    EXPECT_EQ(VkaTour_EventData(season, 44)->resultState.get(), 1);
    EXPECT_TRUE(Queued(25, 0));
    // The message with 0 has to go before the second case, and the new Field takes away the cut
    // flag. Rank 120 is then the last that goes through, one better than the 121 that was
    // eliminated.
    ClearQueued();
    Field({{{174, 270}}});
    rankUser(120);
    d.UpdateVantuCupPointsForAllPlayers(0, 1);
    EXPECT_FALSE(VkaTour_CurrentTournament(season)->entrants[0].IsCut());
    EXPECT_TRUE(Queued(25, 1));
}

TEST_F(TourSeason, LevelZeroObjectives) {
    InstallTour();
    season->SetCurrentVKALevel(0);
    UserInfo* profile = GetUserInfo(0);
    // Three earlier wins are written to the profile. The field below has the user ahead, 270 to
    // 275, at the current event 1, which makes the fourth.
    for (int e : {2, 3, 4}) profile->GetVKAEventAwardInfo(e)->bytes[0] = 1;  // events of level 0
    Field({{{174, 270}}, {{11, 275}}});
    vkaModeDriver.CheckForLevelObjectives(0);
    EXPECT_TRUE(season->IsVKAObjectiveComplete(1)) << "a fourth win completes it at once";
    EXPECT_EQ(season->GetDataForVKAObjective(1), 4);

    GM_Vka_StatCounts* user = VkaTour_StatCounts(season, 174);
    user->rounds = 100;
    // Over 100 rounds, 7401 strokes average 74.01 and miss the objective, while 7400 average
    // exactly 74 and meet it. The failing value comes first, while the objective is still open.
    // The stored figure drops the fraction, so it is 74 both times.
    for (int strokes : {7401, 7400}) {
        user->strokes = static_cast<uint16_t>(strokes);
        vkaModeDriver.CheckForLevelObjectives(0);
        EXPECT_EQ(season->IsVKAObjectiveComplete(2), strokes == 7400) << strokes;
        EXPECT_EQ(season->GetDataForVKAObjective(2), 74);
    }
}

TEST_F(TourSeason, CriterionSeventeenNeedsAnEarlierEvent) {
    InstallTour();
    GameModeDriverVKATour& d = vkaModeDriver;
    // The criterion looks at the event before the one given. Events 0 and -1 have none, so they
    // fail instead of reading a record below the first.
    EXPECT_FALSE(d.CriteriaSatisfied(17, 10, 0));
    EXPECT_FALSE(d.CriteriaSatisfied(17, 10, -1));
    // Event 5 is judged by event 4, where the user finished third: a limit of 3 is met and a limit
    // of 2 is not.
    VkaTour_EventData(season, 4)->resultState = 2;
    VkaTour_EventData(season, 4)->userFinish = 3;
    EXPECT_TRUE(d.CriteriaSatisfied(17, 3, 5));
    EXPECT_FALSE(d.CriteriaSatisfied(17, 2, 5));
    EXPECT_TRUE(d.CriteriaSatisfied(0, 0, 5));
    EXPECT_TRUE(d.CriteriaSatisfied(18, 0, 5));
}

TEST_F(TourSeason, TheInitialRankingShufflesTheTourBehindTheStar) {
    InstallTour();
    Misc_InitModule(3);
    vkaModeDriver.InitVKARankings();
    VkaTourRankingInfo_t* r = VkaTour_RankingInfo(season);
    // Golfer 173 gets a fixed 3000 and the user's golfer starts with 0, whatever the seed.
    EXPECT_EQ(r->entries[173][101].get(), 3000);
    EXPECT_EQ(r->entries[174][101].get(), 0);
    // The shuffle decides which golfer gets which value, so the loop counts values instead of
    // naming golfers. One golfer holds 2950 and 114 of the 173 have nothing, which leaves 59 with
    // points.
    int at2950 = 0, zero = 0;
    for (int g = 0; g < 173; ++g) {
        EXPECT_EQ(r->entries[g][100].get(), 0);
        EXPECT_EQ(r->entries[g][101].get(), r->entries[g][121].get());
        at2950 += r->entries[g][101].get() == 2950;
        zero += r->entries[g][101].get() == 0;
    }
    EXPECT_EQ(at2950, 1);
    EXPECT_EQ(zero, 173 - 59);
}

// ---- ranking points ----------------------------------------------------------------------------------------------

TEST_F(TourSeason, ATargetBelowTheOtherEntriesStoresANegativeEntry) {
    InstallTour();
    VkaTourRankingInfo_t* r = VkaTour_RankingInfo(season);
    // Entries are stored as tenths of a point, so 500 stands for 50 points.
    for (int k = 0; k < 30; ++k) r->entries[173][k] = 500;  // 50 points each, average 50
    const float need = GM_VkaTourSim_GetNewRankPointToMakeAverage(173, 0, 40.0f);
    // The new value takes the place of entry 0 among the 30. For an average of 40 the total must
    // be 1200, and the other 29 entries already make 1450, so the value is -250, stored as -2500.
    // For an average of 50 it is 1500 - 1450 = 50.
    EXPECT_EQ(static_cast<int16_t>(static_cast<int32_t>(10.0f * need)), -2500);
    EXPECT_NEAR(GM_VkaTourSim_GetNewRankPointToMakeAverage(173, 0, 50.0f), 50.0f, 0.01f);
}

// ---- the flat interface ----------------------------------------------------------------------------------------

TEST_F(TourSeason, UnderAnotherDriverEveryFunctionAnswersItsDefault) {
    InstallTour();
    GameModeDriverVKATour::m_VkaData.sponsors[3].startCashBonus = 700;
    // The bonus is read once under the tour driver, so the 0 further down comes from the change of
    // driver and not from missing data.
    EXPECT_EQ(GM_VkaTour_GetSponsorshipStartCashBonus(3), 700u);
    GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_GRUDGE);
    // The outputs start with values the functions would not produce by themselves, so a write to
    // any of them would show.
    int32_t round = 77, event = 5, day = 5;
    char buf[32] = "x";
    EXPECT_FALSE(GM_Currently_VkaTourMode());
    EXPECT_EQ(GM_VkaTourMode_GetCurrentSeason(), 0);
    EXPECT_EQ(GM_VkaTourMode_GetSelectedEvent(&round), 0);
    // The out parameter keeps its 77: the default answer leaves it alone instead of clearing it.
    EXPECT_EQ(round, 77);
    EXPECT_EQ(GM_VkaTour_GetCurrentEventID(), 0);
    EXPECT_EQ(GM_VkaTour_GetUsersCurrentEventID(0), 0);
    EXPECT_EQ(GM_VkaTourMode_GetNextEvent(), 0);
    EXPECT_FALSE(GM_VkaTourMode_GetEventByDate(tour::CalDay(2008, 3, 10), &event, &day));
    EXPECT_EQ(GM_VkaTourMode_GetEventInfoByDate(tour::CalDay(2008, 3, 10)), nullptr);
    EXPECT_EQ(GM_VkaTourMode_GetEventInfo(1), nullptr);
    EXPECT_EQ(GM_VkaTourMode_GetRounds(1), 0);
    EXPECT_EQ(GM_VkaTourMode_GetEntryString(1), nullptr);
    EXPECT_EQ(GM_VkaTourMode_GetWinInfo(), nullptr);
    EXPECT_EQ(GM_VkaTour_GetName(1), nullptr);
    EXPECT_EQ(GM_VkaTour_GetStartDate(1, 0), 0);
    EXPECT_EQ(GM_VkaTour_GetEndDate(1, 0), 0);
    EXPECT_EQ(GM_VkaTour_GetTextureID(1), 0);
    EXPECT_EQ(GM_VkaTour_GetChampScore(1), 0);
    EXPECT_EQ(GM_VkaTour_GetUserScore(1), 0);
    EXPECT_EQ(GM_VkaTour_GetCurrentLeaderScore(), 0);
    EXPECT_EQ(GM_VkaTour_GetSponsorshipStartCashBonus(3), 0u);
    EXPECT_EQ(GM_VkaTour_GetUserRoundStatCounts(), nullptr);
    GM_VkaTour_GetChamp(1, buf, sizeof buf);
    GM_VkaTour_GetCurrentEventLeader(buf, sizeof buf);
    GM_VkaTour_GetUserFinishString(1, buf, sizeof buf);
    GM_VkaTour_GetPurseString(1, buf, sizeof buf);
    GM_VkaTour_GetWinnerEarningsString(1, buf, sizeof buf);
    // One check serves the five text functions above, which share the buffer and must all leave it
    // as it was.
    EXPECT_STREQ(buf, "x");
    // The call reports success under another driver, yet the next line shows that the season has
    // not moved.
    EXPECT_TRUE(GM_VkaTourMode_AdvanceSeason());
    EXPECT_EQ(season->GetSeason(), 0);
    // The event's game mode is answered from the tour data under any driver.
    GameModeDriverVKATour::m_VkaData.tournaments[0].mode = 1;
    EXPECT_EQ(GM_VkaTourMode_GetEventGameMode(1), 1);
    EXPECT_EQ(GM_VkaTourMode_GetCurrentGameMode(), 1);
}

TEST_F(TourSeason, SponsorshipLookUpsAnswerZeroOutsideTheTable) {
    InstallTour();
    // Each sponsor in the table gets the same bonus, so 24 answering 40 and 25 answering 0 shows
    // where the valid range ends.
    for (auto& s : GameModeDriverVKATour::m_VkaData.sponsors) s.roundBonus = 40;
    EXPECT_EQ(GM_VkaTour_GetSponsorshipCashBonusPerRound(24), 40);
    for (int sponsor : {25, 29, -1}) {
        EXPECT_EQ(GM_VkaTour_GetSponsorshipCashBonusPerRound(sponsor), 0) << sponsor;
        EXPECT_EQ(GM_VkaTour_GetSponsorshipGameCompletion(sponsor), 0) << sponsor;
        EXPECT_EQ(GM_VkaTour_GetSponsorshipStartCashBonus(sponsor), 0u) << sponsor;
    }
}

TEST_F(TourSeason, FinishTextsAndTheLeader) {
    InstallTour();
    VKATourSeason_EventData* d = VkaTour_EventData(season, 1);
    char buf[32];
    struct Case {
        int state;
        const char* text;
    } cases[] = {{0, "LOC_VKA_DID_NOT_PLAY"}, {1, "LOC_VKA_CUT"}, {2, "7"}};
    // The finish stays at 7 in all three cases, so the text depends on the result state: 0 is not
    // played, 1 is cut, and only 2 prints the finish.
    d->userFinish = 7;
    for (const Case& c : cases) {
        d->resultState = c.state;
        GM_VkaTour_GetUserFinishString(1, buf, sizeof buf);
        EXPECT_STREQ(buf, c.text) << c.state;
    }
    // Two golfers share the lead on 270, so the tie text is given in place of a name; in the next
    // field golfer 11 leads alone and is named.
    Field({{{11, 270}}, {{12, 270}}, {{13, 275}}});
    GM_VkaTour_GetCurrentEventLeader(buf, sizeof buf);
    EXPECT_STREQ(buf, "LOC_FE_TIED") << "without the text the key stands";
    Field({{{11, 270}}, {{12, 272}}});
    GM_VkaTour_GetCurrentEventLeader(buf, sizeof buf);
    EXPECT_STREQ(buf, "G011");
}

TEST_F(TourSeason, TheCalendarPopupLeavesThePreviousChampionOutAtLevelZero) {
    InstallTour();
    GameModeDriverVKATour::m_VkaData.events[1].tourLevel = 0;
    std::strcpy(GameModeDriverVKATour::m_VkaData.events[1].champName, "Old Champ");
    FrontEndMovieLog movie;
    const std::string panel = "/cldr/cldr/clipCalendar.";
    for (int level : {0, 1}) {
        // The event's level and the season's level change together, so the event belongs to the
        // season's current level in both passes.
        GameModeDriverVKATour::m_VkaData.events[1].tourLevel = level;
        season->SetCurrentVKALevel(level);
        movie.Clear();
        vkaModeDriver.UI_SetEventInfoText(tour::CalDay(2008, 3, 10));
        EXPECT_EQ(movie.Value(panel + "txtEIline0"), "First Open") << level;
        EXPECT_LE(movie.Value(panel + "txtEIline1").size(), 31u);
        EXPECT_EQ(movie.Value(panel + "txtEIline2"), level == 0 ? "" : "Old Champ");
        EXPECT_EQ(movie.Value(panel + "txtAIline2"), level == 0 ? "" : "UI_CAL_VKA_PREV");
        EXPECT_EQ(movie.Value(panel + "txtAIline6"), "<unset>") << "line 6 shows no label";
    }
    movie.Clear();
    // No event is held on this date, so the popup's text is left alone and the movie receives no
    // call.
    vkaModeDriver.UI_SetEventInfoText(tour::CalDay(2008, 4, 10));
    EXPECT_TRUE(movie.lines.empty());
}

// ---- advancing -------------------------------------------------------------------------------------------------------

TEST_F(TourSeason, TheSeasonStopsAtThirtyAndANewSeasonKeepsEventSixty) {
    InstallTour();
    GameModeDriverVKATour& d = vkaModeDriver;
    VkaTour_StatCounts(season, 174)->events = 1;
    season->SetEventID(0);
    season->SetRound(0);
    // The three records get the same content, so what is left afterwards shows the limit of the
    // clearing: 59 is wiped and 60 is kept.
    for (int e : {5, 59, 60}) {
        VkaTour_EventData(season, e)->bracketBits = 0x8123;
        VkaTour_EventData(season, e)->resultState = 2;
    }
    season->SetSeason(3);
    d.AdvanceSeason();
    EXPECT_EQ(season->GetSeason(), 4);
    EXPECT_EQ(VkaTour_EventData(season, 5)->bracketBits.get(), 0);
    EXPECT_EQ(VkaTour_EventData(season, 59)->resultState.get(), 0);
    EXPECT_EQ(VkaTour_EventData(season, 60)->bracketBits.get(), 0x8123);
    EXPECT_EQ(VkaTour_EventData(season, 60)->resultState.get(), 2);
    EXPECT_EQ(season->GetEventID(), 1) << "the first held event";

    // Seasons 0 to 29 are played. Advancing from 29 gives 30 with no event selected, and a further
    // advance stays at 30.
    season->SetSeason(29);
    d.AdvanceSeason();
    EXPECT_EQ(season->GetSeason(), 30);
    EXPECT_EQ(season->GetEventID(), 0);
    d.AdvanceSeason();
    EXPECT_EQ(season->GetSeason(), 30);
}

TEST_F(TourSeason, CompletingALevelMidSeasonStartsTheNextSeasonOnTheNextLevel) {
    tour::TourData d = SmallTour(4);
    d.events[1].level = 0;
    d.events[2] = d.events[1];
    d.events[3] = d.events[1];
    d.events[3].level = 1;
    // The dates put event 3 (20 March, level 1) before event 2 (10 May, level 0). After event 1
    // there is thus still a level 0 event ahead in the season.
    for (int s = 0; s < 30; ++s) {
        d.events[2].startDay[s] = static_cast<uint16_t>(tour::CalDay(2008 + s, 5, 10));
        d.events[3].startDay[s] = static_cast<uint16_t>(tour::CalDay(2008 + s, 3, 20));
    }
    Install(d);
    season->SetCurrentVKALevel(0);
    season->SetEventID(1);
    season->SetRound(0);
    // These objectives complete level 0, so AdvanceEvent does not stop at event 2 but moves on to
    // the next season. There the level is 1, and event 3 is the one that belongs to it.
    for (uint32_t o : {1u, 2u, 8u}) season->CompleteVKAObjective(o);
    Misc_InitModule(8);
    vkaModeDriver.SimCurrentTournament(0, 0);
    vkaModeDriver.AdvanceEvent(0);
    EXPECT_EQ(season->GetSeason(), 1) << "the rest of the season was simulated";
    EXPECT_EQ(season->GetCurrentVKALevel(), 1);
    EXPECT_EQ(season->GetEventID(), 3) << "the new season starts on the new level's first event";
    EXPECT_EQ(vkaModeDriver.m_levelAdvanceShown, 1);
}

TEST_F(TourSeason, SkippingToAnEventNotHeldLaterStops) {
    InstallTour();
    season->SetEventID(1);
    season->SetRound(0);
    diag_.clear();
    // The skip simulates events on its way to the target. Event 1 is played, no later event is
    // found, and the search ends with a message instead of running on.
    vkaModeDriver.SkipToEvent(30, 0, 0);  // only event 1 is held
    EXPECT_TRUE(diag_.contains("not held later"));
    EXPECT_EQ(VkaTour_EventData(season, 1)->champName[0] != 0, true) << "event 1 was simulated";

    // Selecting an event before the current one is refused and simulates nothing.
    season->SetEventID(1);
    const std::string before(VkaTour_EventData(season, 1)->champName, 16);
    diag_.clear();
    vkaModeDriver.SelectEvent(0);
    EXPECT_TRUE(diag_.contains("cannot be selected"));
    EXPECT_EQ(season->GetEventID(), 1);
}

TEST_F(TourSeason, TheThirdMajorsMovieIsQueuedInLanguageZeroOnly) {
    InstallTour();
    // Events 7 and 14 are recorded as majors the user won. Event 17 is the third, and its win
    // comes from m_winInfo because it is the event just finished.
    for (int e : {7, 14}) {
        GameModeDriverVKATour::m_VkaData.events[e].major = 1;
        VkaTour_EventData(season, e)->userFinish = 1;
    }
    GameModeDriverVKATour::m_VkaData.events[17].major = 1;
    season->SetEventID(17);
    vkaModeDriver.m_winInfo = {1, 1, 1000};
    for (int language : {0, 1}) {
        currentLanguage = language;
        // The message queued in the first pass would otherwise be found again in the second, where
        // none is expected.
        ClearQueued();
        vkaModeDriver.PlayEndOfGameMovies();
        EXPECT_EQ(Queued(7), language == 0) << language;
    }
}


// ---- a live stroke event ---------------------------------------------------------------------------------------------

VKATourSeason_EventData gAdvancedRecord;
// -2 means that nothing has been recorded. The observer ignores negative events, so it cannot
// store this value itself.
int gAdvancedEvent = -2;
// Copies the event's record at the moment the observer is called. The copy is needed because
// advancing the season clears the records: at the end of the four-round test the live record of
// event 1 has a result state of 0 again.
void RecordAdvance(int32_t event) {
    if (event < 0) return;
    gAdvancedEvent = event;
    gAdvancedRecord = *VkaTour_EventData(VkaTour_Season(0), event);
}

// Plays rounds through the driver as the game would. Start and PlayRound are called in turn, one
// pair per round and day, because returning to the main menu at the end of PlayRound is what moves
// the season's round on.
class LiveEvent : public TourSeason {
protected:
    // Plays the current round with `strokes` on every hole, the field moving on as each hole loads and
    // the strokes set as the game's scoring would (the player's card and the user's hole card), then the end of the round and the return to
    // the front end.
    void PlayRound(int strokes) {
        // The order within a hole matters: PostHoleLoadInit comes first, the strokes are in place
        // before EndHole, and both cards must hold the same number.
        for (int h = 0; h < 18; ++h) {
            game().currentHoleIndex = h;
            vkaModeDriver.PostHoleLoadInit();
            GetGamePlayer(0)->hole.strokes[h] = strokes;
            gVKA_Simulation->mHoleCards[0].holeScore[h] = strokes;
            vkaModeDriver.EndHole();
        }
        // Asked before EndGame and the return to the menu, while the round just played is still
        // the current one.
        finished = vkaModeDriver.GameFinished(0);
        vkaModeDriver.EndGame();
        ReenterMainMenu();
    }
    // The front end entered again: the main menu's open sequence settles the tour's round.
    static void ReenterMainMenu() {
        // Only what building the sequence does to the tour is wanted, so the screens it lines up
        // are dropped straight away.
        gUIMainMenu.BuildCustomOpenScreenSequence();
        gUIMainMenu.mSequence.ClearSequence();
    }
    // The day is an offset from 10 March 2008, the first day of event 1 in season 0, so round n of
    // the event starts with Start(n). The date is set before StartEvent.
    void Start(int day) {
        vkaModeDriver.SetEventDate(static_cast<CalDate>(tour::CalDay(2008, 3, 10) + day));
        vkaModeDriver.StartEvent();
    }
    // What GameFinished answered at the end of the last PlayRound.
    bool finished = false;
};

TEST_F(LiveEvent, AFourRoundEventWithTheCutTheWinAndTheAdvance) {
    tour::TourData d = SmallTour(4);
    // The level is raised above 0 before installation because no cut is made at level 0.
    d.events[1].level = 1;
    Install(d);
    season->SetCurrentVKALevel(1);
    season->SetEventID(1);
    season->SetRound(0);
    Misc_InitModule(21);
    GameModeDriverVKATour::s_seasonObserver = RecordAdvance;
    gAdvancedEvent = -2;

    Start(0);
    const VkaTourSim_CurrentTournament_t* t = VkaTour_CurrentTournament(season);
    // Starting the event fills the rest of the field with simulated golfers; the user is entrant
    // 0.
    ASSERT_GE(t->entrantCount.get(), 150);
    EXPECT_EQ(t->entrants[0].GetGolferID(), 174);
    EXPECT_EQ(game().roundsInEvent, 4);
    EXPECT_EQ(vkaModeDriver.m_userRoundCounts.events.get(), 1);
    PlayRound(3);
    EXPECT_TRUE(finished) << "a round before the last finishes the game";
    EXPECT_EQ(season->GetRound(), 1);
    // Three strokes on each of 18 holes make 54.
    EXPECT_EQ(t->entrants[0].GetRoundScore(0), 54);
    EXPECT_EQ(VkaTour_UserStat(season, kUserStatEventsEntered), 1);
    EXPECT_FALSE(Queued(25)) << "no cut after the first round";

    Start(1);
    PlayRound(3);
    EXPECT_TRUE(Queued(25, 1)) << "the user made the cut";
    // A cut that spared the whole field would pass the message check, so the entrants are counted
    // too.
    int cut = 0;
    for (int e = 0; e < t->entrantCount.get(); ++e) cut += t->entrants[e].IsCut();
    EXPECT_GT(cut, 0);
    EXPECT_FALSE(t->entrants[0].IsCut());

    for (int day : {2, 3}) {
        Start(day);
        PlayRound(3);
    }
    EXPECT_TRUE(finished);
    EXPECT_TRUE(Queued(20)) << "the end of the tournament";
    // Has to hold before the copied record is read, since the copy means nothing until the
    // observer has run for event 1.
    ASSERT_EQ(gAdvancedEvent, 1);
    EXPECT_EQ(gAdvancedRecord.resultState.get(), 2);
    EXPECT_EQ(gAdvancedRecord.userFinish.get(), 1);
    EXPECT_EQ(gAdvancedRecord.champScore.get(), 4 * 54);
    EXPECT_EQ(VkaTour_StatCounts(season, 174)->careerWins.get(), 1);
    EXPECT_EQ(GetUserInfo(0)->GetVKAEventAwardInfo(1)->bytes[0], 1);
    // Wins are kept as one bit per event, so a win at event 1 alone gives the value 2.
    EXPECT_EQ(LoadBig<uint64_t>(season->GetPreviousUserStats() + kPrevStatEventWins), uint64_t{1} << 1);
    // The only event of the season has been played: the season advanced.
    EXPECT_EQ(season->GetSeason(), 1);
    EXPECT_EQ(season->GetEventID(), 1);
    EXPECT_EQ(VkaTour_EventData(season, 1)->resultState.get(), 0);
}

TEST_F(LiveEvent, ReenteringTheMainMenuSettlesTheRoundUnlessTheUserQuitOrTheDriverAdvancesTheEvent) {
    tour::TourData d = SmallTour(4);
    d.events[1].level = 1;
    Install(d);
    season->SetCurrentVKALevel(1);
    season->SetEventID(1);
    season->SetRound(0);
    Misc_InitModule(21);
    Start(0);

    // A quit round is not counted.
    GM_VkaTourSim_SetUserQuit(0, 1);
    ReenterMainMenu();
    EXPECT_EQ(season->GetRound(), 0);
    // The quit flag is still set after the menu was entered, so it is cleared by hand before the
    // next steps.
    GM_VkaTourSim_SetUserQuit(0, 0);

    // The driver's advance flag moves the season past the driver's event, once, without settling the round.
    vkaModeDriver.m_advanceFlag = 1;
    vkaModeDriver.m_advanceEventID = 5;
    ReenterMainMenu();
    EXPECT_EQ(vkaModeDriver.m_advanceFlag, 0);
    EXPECT_EQ(season->GetEventID(), 6);
    EXPECT_EQ(season->GetRound(), 0);

    // Otherwise the played round is committed and the season's round moves on.
    season->SetEventID(1);
    ReenterMainMenu();
    EXPECT_EQ(season->GetRound(), 1);
}

TEST_F(LiveEvent, TheCutIsMadeOnlyAtLevelsAboveZeroOutsideThePlayoffsWithFourRounds) {
    // The first and last rows make a cut. The others each fail one condition: level 0, three
    // rounds instead of four, and event 44, which is a playoff event. The last row has the same
    // level as the one before it, so it is the event and not level 2 that prevents the cut.
    struct Case {
        int level, event, rounds;
        bool cut;
    } cases[] = {{1, 1, 4, true}, {0, 1, 4, false}, {1, 1, 3, false}, {2, 44, 4, false}, {2, 1, 4, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " event " << c.event << " rounds " << c.rounds);
        tour::TourData d = SmallTour(c.rounds);
        d.events[1].level = c.level;
        // Event 44 becomes a copy of event 1, so it has a level and rounds of its own to be judged
        // by.
        d.events[44] = d.events[1];
        Install(d);
        season->SetCurrentVKALevel(c.level);
        season->SetEventID(c.event);
        Field({{{174, 140}}, {{11, 150}}, {{12, 160}}});
        // Field makes round 2 current, so this has to follow it: the cut is decided when round 1,
        // the second round, ends.
        season->SetRound(1);
        ClearQueued();
        vkaModeDriver.EndGame();
        EXPECT_EQ(Queued(25), c.cut);
        // Each case installs its own tour, so the data of this one is dropped first.
        VkaTour_ResetData();
    }
}

TEST_F(LiveEvent, APlayoffCyclesThroughTheLastThreeHoles) {
    InstallTour();
    GameMgr()->CreateGameMode(0);
    Field({{{174, 270}}, {{11, 270}}});
    GM_VkaTourSim_InitPlayoff(0);
    // The next playoff hole is one further on, so 14 leads to 15. After 17 the count returns to
    // 15, which gives 15, 16, 17, 15, 16, the last three holes counted from 0.
    vkaModeDriver.m_playoffHole = 14;
    std::vector<int> holes;
    for (int k = 0; k < 5; ++k) {
        ASSERT_TRUE(vkaModeDriver.GoToPlayoff(0));
        holes.push_back(game().currentHoleIndex);
        // Moving on has to drop the previous hole from the selection as well as add the new one,
        // or the count would grow with each call.
        int selected = 0;
        for (int h = 0; h < 18; ++h) selected += game().IsHoleSelected(h);
        EXPECT_EQ(selected, 1);
    }
    EXPECT_EQ(holes, (std::vector<int>{15, 16, 17, 15, 16}));
    EXPECT_TRUE(Queued(14));
    // The first part left the game in a playoff; this is put back before the case in which the
    // user is not involved.
    game().playoffMode = 0;
    // Only simulated golfers tied: the user plays no playoff.
    Field({{{174, 280}}, {{11, 270}}, {{12, 270}}});
    GM_VkaTourSim_InitPlayoff(0);
    EXPECT_FALSE(vkaModeDriver.GoToPlayoff(0));
    GetGamePlayer(0)->flagBytes[kFlagTournament] = 0;
}

// The profile select that binds the season's profile clears every valid flag. Starting an event puts the
// loaded profile back in the game, so the front end's walk after the round (even a quit one) saves it;
// a player 0 without a loaded profile stays out and is not offered a save.
TEST_F(LiveEvent, StartingAnEventPutsTheLoadedProfileInTheGameSoItIsSavedAfterTheRound) {
    Install(SmallTour(4));
    season->SetEventID(1);
    season->SetRound(0);
    season->SetHaveUserSettingsBeenChosen(1);
    UserManager* users = USERMgr();
    UserInfo* profile = GetUserInfo(0);
    FE_GlobalData.gameTypeCode = 0;
    for (const bool loaded : {true, false}) {
        SCOPED_TRACE(loaded);
        profile->mPresent = loaded ? 1 : 0;
        // Reproduces the profile select, which leaves the valid flag at 0, so a flag of 1 after
        // Start can only have been set by starting the event.
        users->ResetUsersValidStatus();
        // Keeps a save request from the first pass out of the second, where no save is expected.
        users->ClearNeedToSaveStates();
        Start(0);
        EXPECT_EQ(profile->mValid, loaded ? 1 : 0);
        users->FrontEndInit();
        EXPECT_EQ(users->SaveUserAfterGameCompletion(), loaded ? 2 : 0);
        EXPECT_EQ(users->SaveUserAfterGameCompletion(), 0) << "each profile is walked once";
    }
}

TEST_F(LiveEvent, AMatchPlayEventDrawsItsBracketAndRecordsTheUsersMatches) {
    tour::TourData d = SmallTour(4);
    // Mode 1 makes the event match play. It is set before Install because the bracket is drawn
    // when the event starts.
    d.tournaments[0].mode = 1;
    Install(d);
    season->SetEventID(1);
    season->SetRound(0);
    Misc_InitModule(5);
    Start(0);
    VKATourSeason_EventData* ed = VkaTour_EventData(season, 1);
    // Bit 15 marks a bracket as drawn; the fifteen bits below it hold the match results.
    EXPECT_NE(ed->bracketBits.get() & 0x8000u, 0u) << "the bracket is drawn";
    const int p = vkaModeDriver.GetGolferTierPosition(1, 0, 61);
    if (p < 0) GTEST_SKIP() << "the user's golfer is not among the sixteen best";
    // Position p plays in match p / 2, and p & 1 is its side. Position 10, for example, is the
    // left side of match 5, so bit 5 starts at 0 and becomes 1 when the user loses.
    EXPECT_EQ(((ed->bracketBits.get() >> (p / 2)) & 1u), static_cast<uint32_t>(p & 1)) << "provisionally the user's side";
    // The opponent, player 1, has the higher game score and wins the match.
    GetGamePlayer(0)->hole.gameScore = 1;
    GetGamePlayer(1)->hole.gameScore = 2;
    vkaModeDriver.EndGame();
    EXPECT_EQ(((ed->bracketBits.get() >> (p / 2)) & 1u), static_cast<uint32_t>((p & 1) ^ 1)) << "lost";
    EXPECT_TRUE(VkaTour_CurrentTournament(season)->entrants[0].IsCut());
    EXPECT_TRUE(Queued(19));
}

// ---- guests and mends ---------------------------------------------------------------------------------------------

TEST_F(TourSeason, GuestsAreNamedAndRemovedMidEvent) {
    InstallTour();
    diag_.clear();
    GM_VkaTourSim_ChangeGuests(nullptr, 0, 4, 0);
    EXPECT_TRUE(diag_.contains("outside 0-3"));
    EXPECT_EQ(season->GetNumGuests(), 0);
    GM_VkaTourSim_ChangeGuests(nullptr, 0, 2, 0);
    EXPECT_EQ(season->GetNumGuests(), 2);
    EXPECT_STREQ(season->GetGuestName(1), "UI_Guest") << "the key stands for a missing text";
    // Golfers 175 and 176 are the two guests, placed as entrants 1 and 2.
    VkaTourSim_CurrentTournament_t* t = Field({{{174, 270}}, {{175, 271}}, {{176, 272}}, {{11, 273}}});
    // With the last argument 1 the guests leave during the event. They are marked as cut instead
    // of being taken out, so the other entrants keep their indexes.
    GM_VkaTourSim_ChangeGuests(nullptr, 0, 0, 1);
    EXPECT_TRUE(t->entrants[1].IsCut());
    EXPECT_TRUE(t->entrants[2].IsCut());
    EXPECT_EQ(t->entrantCount.get(), 4) << "the field size does not change";
    GM_VkaTourSim_ResetGuests(0);
    EXPECT_EQ(season->GetNumGuests(), 0);
}

TEST_F(TourSeason, AMidRoundCaptureAndRestoreGiveTheSameLeaderboard) {
    InstallTour();
    Field({{{174, 140}}, {{11, 140}}, {{12, 141}}});
    season->SetRound(2);
    VkaTourSim_HoleCard_t* c = gVKA_Simulation->mHoleCards;
    for (int h = 0; h < 18; ++h) {
        c[0].holeScore[h] = 4;
        c[1].holeScore[h] = h % 3 + 3;
        c[2].holeScore[h] = 5;
    }
    c[0].holesPlayed = 6;
    c[1].holesPlayed = 9;
    c[2].holesPlayed = 7;
    // Six finished holes at 4 strokes, in line with the user's card above.
    vkaModeDriver.m_userRoundCounts.strokes = 24;
    static MIDROUND_SAVE_t save{};
    std::memset(&save, 0, sizeof save);
    // The saved hole counts from 1 and is the one being played, so 7 means six finished holes, the
    // number expected back for the user.
    save.hole = 7;
    // The saved scores are big-endian 32-bit numbers, four bytes apart; each is the 4 strokes that
    // the user's card holds.
    for (int h = 0; h < 18; ++h) StoreBig<int32_t>(save.scoring[0] + 4 * h, 4);
    GM_VkaTourSim_CaptureDataForMidRoundSave(&save, &vkaModeDriver.m_userRoundCounts, vkaModeDriver.m_guestRoundCounts);
    gVKA_Simulation->mRankingsDirty = 1;
    std::vector<int> before;
    for (int row = 0; row < 3; ++row) before.push_back(GM_VkaTourSim_GetEntrantIDFromScoreRow(0, row));
    // The counts are wiped after the capture, so the values checked below can only come from the
    // restore.
    for (int e = 0; e < 3; ++e) c[e].holesPlayed = 0;
    vkaModeDriver.m_userRoundCounts = GM_Vka_StatCounts{};
    GM_VkaTourSim_UpdateFromMidRoundSave(&save);
    EXPECT_EQ(c[0].holesPlayed, 6);
    EXPECT_EQ(c[1].holesPlayed, 9);
    EXPECT_EQ(c[2].holesPlayed, 7);
    EXPECT_EQ(vkaModeDriver.m_userRoundCounts.strokes.get(), 24);
    for (int row = 0; row < 3; ++row) EXPECT_EQ(GM_VkaTourSim_GetEntrantIDFromScoreRow(0, row), before[row]);

    // A saved hole outside 1-18 is refused; a current hole past 19 plays no more than 18 holes.
    save.hole = 19;
    diag_.clear();
    GM_VkaTourSim_UpdateFromMidRoundSave(&save);
    EXPECT_TRUE(diag_.contains("outside 1-18"));
    save.hole = 2;
    // The entrant's current hole is read from the tournament, not from the save, so it needs a
    // limit of its own: 40 is brought down to 18 holes played.
    VkaTour_CurrentTournament(season)->entrants[1].currentHole = 40;
    GM_VkaTourSim_UpdateFromMidRoundSave(&save);
    EXPECT_EQ(c[1].holesPlayed, 18);
}

}  // namespace
