// The tour field: the draw, target and hole scores, the round from a seed, the cut, the field moving
// beside a live round; the leaderboard; the season statistics and their texts; the golfers' names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "career/UserManager.h"
#include "core/GLOBALS.h"
#include "game/GolferStats.h"
#include "tests/career/TourFixture.h"

namespace {

class TourField : public TourTest {
protected:
    void SetUp() override {
        TourTest::SetUp();
        LoadPlainCourses(1);
        game().SetCurrentCourse(0);
        Install(SmallTour(4));
        season->SetEventID(1);
        t = VkaTour_CurrentTournament(season);
        ed = VkaTour_EventData(season, 1);
    }
    // A field of n simulated golfers 0..n-1 (entrant e is golfer e) with the given round scores.
    void Field(int n, std::initializer_list<std::array<int, 2>> scores = {}) {
        std::memset(static_cast<void*>(t), 0, sizeof *t);
        t->entrantCount = static_cast<int16_t>(n);
        t->winningEntrant = -1;
        for (int e = 0; e < kVkaMaxEntrants; ++e) t->entrants[e].SetGolferID(e < n ? e : kVkaUnusedGolfer);
        int e = 0;
        for (const auto& s : scores) {
            t->entrants[e].SetRoundScore(0, static_cast<uint8_t>(s[0]));
            t->entrants[e].SetRoundScore(1, static_cast<uint8_t>(s[1]));
            ++e;
        }
        std::memset(gVKA_Simulation->mHoleCards, 0, sizeof gVKA_Simulation->mHoleCards);
        gVKA_Simulation->mRankingsDirty = 1;
        season->SetRound(2);
    }
    std::vector<int> Rows(int n) {
        std::vector<int> rows;
        for (int r = 0; r < n; ++r) rows.push_back(GM_VkaTourSim_GetEntrantIDFromScoreRow(0, r));
        return rows;
    }
    VkaTourSim_CurrentTournament_t* t = nullptr;
    VKATourSeason_EventData* ed = nullptr;
};

TEST_F(TourField, TheDrawPutsTheUserFirstThenAPermutation) {
    Misc_InitModule(7);
    int16_t count = 0;
    GM_VkaTourSim_SelectEntrants(t->entrants, &count, 175, 175, 174, kSimRound_FieldWithUser);
    ASSERT_EQ(count, 175);
    EXPECT_EQ(t->entrants[0].GetGolferID(), 174);
    std::set<int> ids;
    for (int e = 1; e < 175; ++e) ids.insert(t->entrants[e].GetGolferID());
    EXPECT_EQ(ids.size(), 174u);
    EXPECT_EQ(*ids.begin(), 0);
    EXPECT_EQ(*ids.rbegin(), 173);
    for (int e = 175; e < kVkaMaxEntrants; ++e) EXPECT_EQ(t->entrants[e].packed.get() >> 23, 511u);
    // Guests follow the user; a maximum below the minimum draws the minimum, never more than the
    // candidates.
    season->SetNumGuests(2);
    GM_VkaTourSim_SelectEntrants(t->entrants, &count, 20, 10, 174, kSimRound_FieldWithUser);
    EXPECT_EQ(count, 20);
    EXPECT_EQ(t->entrants[1].GetGolferID(), 175);
    EXPECT_EQ(t->entrants[2].GetGolferID(), 176);
    GM_VkaTourSim_SelectEntrants(t->entrants, &count, 170, 178, 174, 0);
    EXPECT_LE(count, 174);
    GM_VkaTourSim_SelectEntrants(t->entrants, &count, 0, -5, 174, 0);
    EXPECT_EQ(count, 0);
}

TEST_F(TourField, TargetsSpanTheLowScoreAndTheRecord) {
    const int32_t par = VkaTourSim_RoundPar();
    ASSERT_EQ(par, 72);
    for (int seed : {1, 2, 3}) {
        Misc_InitModule(seed);
        Field(150);
        GM_VkaTourSim_DetermineTargetScores(0, -5);
        int low = 1000, high = -1000;
        for (int e = 0; e < 150; ++e) {
            low = std::min<int>(low, t->entrants[e].targetScore);
            high = std::max<int>(high, t->entrants[e].targetScore);
        }
        EXPECT_EQ(low, par - 5) << seed;
        EXPECT_LE(high, par - 5 + 6) << seed;
    }
    // A low score below the tournament's record round moves every target up to the record.
    Field(150);
    GM_VkaTourSim_DetermineTargetScores(0, -20);
    int low = 1000;
    for (int e = 0; e < 150; ++e) low = std::min<int>(low, t->entrants[e].targetScore);
    EXPECT_EQ(low, par - 12);
}

TEST_F(TourField, HoleScoresStayWithinOneToTenAndLowGoalsEnd) {
    Misc_InitModule(11);
    Field(4);
    const int16_t targets[4] = {72, 200, 0, -40};
    for (int e = 0; e < 4; ++e) {
        t->entrants[e].targetScore = targets[e];
        for (int h = 0; h < 18; ++h) {
            GM_VkaTourSim_SimEntrantScoresOnHole(0, 0, e, h);
            const int s = gVKA_Simulation->mHoleCards[e].holeScore[h];
            EXPECT_GE(s, 1);
            EXPECT_LE(s, 10);
        }
        // A goal below 18 (a target of 0 or less) stops at one stroke a hole instead of looping.
        GM_VkaTourSim_SimAdjustEntrantScores(0, e, 0);
        int sum = 0;
        for (int h = 0; h < 18; ++h) sum += gVKA_Simulation->mHoleCards[e].holeScore[h];
        if (targets[e] <= 0) EXPECT_EQ(sum, 18);
        else EXPECT_NEAR(sum, targets[e], 4) << e;
    }
}

TEST_F(TourField, ARoundFromTheSameSeedIsTheSameRound) {
    auto run = [&] {
        std::memset(static_cast<void*>(season->Own()->mSimCounts), 0, sizeof season->Own()->mSimCounts);
        std::memset(static_cast<void*>(t), 0, sizeof *t);
        std::memset(static_cast<void*>(ed), 0, sizeof *ed);
        Misc_InitModule(5);
        season->SetRound(0);
        GM_VkaTourSim_SimRound(0, ed, 0, 150, 150, 70, -5, 0, 1);
        season->SetRound(1);
        const int32_t low = GM_VkaTourSim_ComputeAILowScoreForRound(0, 1, 1, -5, 0, 0);
        GM_VkaTourSim_SimRound(0, ed, 1, 150, 150, 70, low, 0, 1);
        std::vector<uint8_t> bytes(reinterpret_cast<uint8_t*>(t), reinterpret_cast<uint8_t*>(t) + sizeof *t);
        bytes.insert(bytes.end(), season->Own()->mSimCounts[0], season->Own()->mSimCounts[0] + 178 * 96);
        return std::make_pair(bytes, gVka_RandomSeedAtRoundInit);
    };
    const auto a = run();
    const auto b = run();
    EXPECT_EQ(a.second, b.second);
    EXPECT_TRUE(a.first == b.first) << "the field, the scores and the counters repeat";
    EXPECT_EQ(ed->parTotal.get(), 144);
    int cut = 0;
    for (int e = 0; e < 150; ++e) {
        const VkaTourSim_Entrant_MC_t& en = t->entrants[e];
        EXPECT_GE(en.GetRoundScore(0), 18);
        EXPECT_GE(en.GetRoundScore(1), 18);
        cut += en.IsCut();
    }
    EXPECT_GT(cut, 0);
    EXPECT_LT(cut, 80);
    const GM_Vka_StatCounts* c = VkaTour_StatCounts(season, t->entrants[0].GetGolferID());
    EXPECT_EQ(c->events.get(), 1u);
    EXPECT_EQ(c->rounds.get(), 2u);
    EXPECT_EQ(c->holesPlayed.get(), 36u);
}

TEST_F(TourField, TheCutKeepsTiesAndTakesTheLastRowAtLeast) {
    // 150 entrants, ranks by strokes: entrants 68-72 tie for 69th.
    Field(150);
    for (int e = 0; e < 150; ++e) {
        const int strokes = e < 68 ? 130 + e / 10 : (e <= 72 ? 145 : 150 + e / 20);
        t->entrants[e].SetRoundScore(0, static_cast<uint8_t>(strokes / 2));
        t->entrants[e].SetRoundScore(1, static_cast<uint8_t>(strokes - strokes / 2));
    }
    GM_VkaTourSim_CutBadGolfers(0, 70);
    for (int e = 0; e < 150; ++e) EXPECT_EQ(t->entrants[e].IsCut(), e > 72) << e;
    EXPECT_EQ(VkaTour_StatCounts(season, 72)->consecutiveCuts.get(), 1u);
    EXPECT_EQ(VkaTour_StatCounts(season, 73)->consecutiveCuts.get(), 0u);
    // Nobody ranks worse than the cut rank: the last row is still cut.
    Field(10, {{70, 70}});
    GM_VkaTourSim_CutBadGolfers(0, 70);
    int cut = 0;
    for (int e = 0; e < 10; ++e) cut += t->entrants[e].IsCut();
    EXPECT_EQ(cut, 1);
    // The user missing the cut takes the guests along.
    season->SetNumGuests(2);
    Field(6, {{90, 90}, {60, 60}, {60, 60}, {70, 70}, {70, 70}, {70, 70}});
    t->entrants[0].SetGolferID(174);
    t->entrants[1].SetGolferID(175);
    t->entrants[2].SetGolferID(176);
    GM_VkaTourSim_CutBadGolfers(0, 3);
    EXPECT_TRUE(t->entrants[0].IsCut());
    EXPECT_TRUE(t->entrants[1].IsCut());
    EXPECT_TRUE(t->entrants[2].IsCut());
    EXPECT_FALSE(t->entrants[3].IsCut());
    // An empty field does nothing.
    Field(0);
    const int32_t row0 = gVKA_Simulation->mScoreRow[0];
    GM_VkaTourSim_CutBadGolfers(0, 70);
    EXPECT_EQ(gVKA_Simulation->mScoreRow[0], row0) << "the rows were left as they were";
    EXPECT_FALSE(t->entrants[0].IsCut());
}

TEST_F(TourField, WithoutSimulatedEntrantsTheLeaderPickAnswersNone) {
    season->SetNumGuests(1);
    Field(2, {{70, 70}, {70, 70}});
    t->entrants[0].SetGolferID(174);
    t->entrants[1].SetGolferID(175);
    gVKA_Simulation->mLowScoreFloor[0] = 1234;
    EXPECT_EQ(GM_VkaTourSim_PickAIForFirstPlace(), -1);
    EXPECT_EQ(GM_VkaTourSim_ComputeAILowScoreForRound(0, 1, 2, -4, 0, kSimRound_SimUserAndGuests), -4);
    EXPECT_EQ(gVKA_Simulation->mLowScoreFloor[0], 1234);
    // With simulated golfers the pick is one of them, never the user or a guest.
    Field(30, {{70, 70}});
    t->entrants[0].SetGolferID(174);
    Misc_InitModule(3);
    for (int i = 0; i < 20; ++i) {
        const int k = GM_VkaTourSim_PickAIForFirstPlace();
        EXPECT_GE(k, 1);
        EXPECT_LT(k, 30);
    }
}

TEST_F(TourField, TheFieldStaysAheadOfTheUser) {
    Field(20);
    t->entrants[0].SetGolferID(174);
    Misc_InitModule(9);
    for (int hole = 0; hole < 18; ++hole) {
        gVKA_Simulation->mHoleCards[0].holesPlayed = hole;
        GM_VkaTourSim_AdvanceField(0);
        for (int e = 1; e < 20; ++e) {
            EXPECT_GE(gVKA_Simulation->mHoleCards[e].holesPlayed, std::min(hole + 1, 18));
            EXPECT_LE(gVKA_Simulation->mHoleCards[e].holesPlayed, 18);
        }
    }
}

// A live stroke count goes on its player's card (user 0, guests 1-3) at the current round hole, so the
// round's total sums what was played; a playoff hole leaves the final round's card alone.
TEST_F(TourField, ALiveStrokeCountGoesOnItsPlayersCardAtTheRoundHole) {
    Field(6);
    IGameData& g = game();
    g.playoffMode = 0;
    g.currentHoleIndex = 4;
    gVKA_Simulation->mRankingsDirty = 0;
    GM_VkaTourSim_SetLiveScore(0, 3);
    GM_VkaTourSim_SetLiveScore(2, 5);
    GM_VkaTourSim_SetLiveScore(4, 7);  // not a player of the round
    EXPECT_EQ(gVKA_Simulation->mHoleCards[0].holeScore[4], 3);
    EXPECT_EQ(gVKA_Simulation->mHoleCards[2].holeScore[4], 5);
    EXPECT_EQ(gVKA_Simulation->mHoleCards[4].holeScore[4], 0);
    EXPECT_EQ(gVKA_Simulation->mRankingsDirty, 1);
    GM_VkaTourSim_SetLiveScore(0, 4);  // the next stroke on the same hole
    EXPECT_EQ(gVKA_Simulation->mHoleCards[0].holeScore[4], 4);
    g.playoffMode = 1;
    g.currentHoleIndex = 15;
    gVKA_Simulation->mHoleCards[0].holeScore[15] = 4;
    GM_VkaTourSim_SetLiveScore(0, 2);
    EXPECT_EQ(gVKA_Simulation->mHoleCards[0].holeScore[15], 4);
    g.playoffMode = 0;
}

TEST_F(TourField, LeaderboardTiesCutsAndTheWinner) {
    // Golfer names G000...: ties are ordered by name, which here is the entrant order.
    Field(6, {{72, 70}, {70, 70}, {70, 70}, {75, 75}, {71, 71}, {68, 68}});
    t->entrants[3].SetCut(true);
    t->entrants[4].SetCut(true);
    EXPECT_EQ(Rows(7), (std::vector<int>{5, 1, 2, 0, 4, 3, -1}));
    EXPECT_EQ(GM_VkaTourSim_GetScoreRankFromEntrantID(0, 1), 2);
    EXPECT_EQ(GM_VkaTourSim_GetScoreRankFromEntrantID(0, 2), 2);
    EXPECT_TRUE(GM_VkaTourSim_IsEntrantTied(0, 2));
    EXPECT_FALSE(GM_VkaTourSim_IsEntrantTied(0, 0));
    EXPECT_EQ(GM_VkaTourSim_GetScoreRankFromEntrantID(0, 4), 5) << "cut entrants share one rank";
    EXPECT_EQ(GM_VkaTourSim_GetScoreRankFromEntrantID(0, 3), 5);
    EXPECT_EQ(GM_VkaTourSim_GetRelativeScoreFromEntrantID(0, 5, 1), 136 - 144);
    // A stored winner leads even with more strokes.
    t->winningEntrant = 0;
    gVKA_Simulation->mRankingsDirty = 1;
    EXPECT_EQ(GM_VkaTourSim_GetEntrantIDFromScoreRow(0, 0), 0);
    EXPECT_EQ(GM_VkaTourSim_GetScoreRankFromEntrantID(0, 0), 1);
}

TEST_F(TourField, StatisticTextsRanksAndLeaders) {
    // Scoring average: 70.126 and 70.128 both print 70.13 and share a rank; golfer 3 has no rounds.
    auto counts = [&](int g) { return VkaTour_StatCounts(season, g); };
    counts(1)->rounds = 500, counts(1)->strokes = 35064;  // 70.128
    counts(2)->rounds = 500, counts(2)->strokes = 35063;  // 70.126
    counts(4)->rounds = 1, counts(4)->strokes = 69;
    GM_VkaTourSim_SetStatsDirty(1);
    EXPECT_STREQ(VkaTourSim_GetStatText(0, 1, kStat_ScoringAvg), "70.13");
    EXPECT_STREQ(VkaTourSim_GetStatText(0, 2, kStat_ScoringAvg), "70.13");
    EXPECT_STREQ(VkaTourSim_GetStatText(0, 3, kStat_ScoringAvg), "0.00");
    EXPECT_EQ(GM_VkaTourSim_GetStatRankFromGolferID(0, 4, kStat_ScoringAvg), 1);
    EXPECT_EQ(GM_VkaTourSim_GetStatRankFromGolferID(0, 1, kStat_ScoringAvg), 2);
    EXPECT_EQ(GM_VkaTourSim_GetStatRankFromGolferID(0, 2, kStat_ScoringAvg), 2);
    EXPECT_EQ(GM_VkaTourSim_GetGolferIDFromStatRow(0, kStat_ScoringAvg, 1), 1) << "G001 sorts before G002";
    EXPECT_EQ(GM_VkaTourSim_GetGolferIDFromStatRow(0, kStat_ScoringAvg, 2), 2);
    EXPECT_GT(GM_VkaTourSim_GetStatRankFromGolferID(0, 3, kStat_ScoringAvg), 3) << "no rounds: after every average";
    // The leader test counts 0.0 like any value: a golfer without rounds leads a lower-is-better list.
    EXPECT_TRUE(GM_VkaTourSim_IsLeaderForStat(0, 3, kStat_ScoringAvg));
    EXPECT_FALSE(GM_VkaTourSim_IsLeaderForStat(0, 4, kStat_ScoringAvg));
    EXPECT_FALSE(GM_VkaTourSim_IsLeaderForStat(1, 3, kStat_ScoringAvg));

    // Scrambling with every green hit is 0.0; a metric longest drive of 300 prints 274; driving distance
    // is never converted.
    counts(5)->holesPlayed = 18, counts(5)->greensInRegulation = 18, counts(5)->scrambles = 3;
    float v = 1.0f;
    EXPECT_FALSE(gFnCalcStat[kStat_Scrambling](counts(5), &v));
    EXPECT_EQ(v, 0.0f);
    gg.options.metric = 1;
    char text[16];
    GM_VkaTourSim_GetStatValString(kStat_LongestDrive, 300.0f, text, sizeof text);
    EXPECT_STREQ(text, "274");
    GM_VkaTourSim_GetStatValString(kStat_DrivingDistance, 300.0f, text, sizeof text);
    EXPECT_STREQ(text, "300.0");
    GM_VkaTourSim_GetStatValString(kStat_PuttingAvg, 1.5f, text, sizeof text);
    EXPECT_STREQ(text, "1.500");
}

TEST_F(TourField, AddingCountersKeepsTheLongestAndSkipsThePointsAndCuts) {
    GM_Vka_StatCounts a{}, b{};
    a.rounds = 3, b.rounds = 4, a.longestDrive = 310, b.longestDrive = 290, a.longestPutt = 20, b.longestPutt = 45;
    a.seasonWinnings = 1000, b.seasonWinnings = 2500, a.consecutiveCuts = 5, b.consecutiveCuts = 6;
    a.pointsRacePoints = 1.5f, b.pointsRacePoints = 2.0f;
    GM_VkaTourSim_AddStatCounts(&a, &b, &a);  // in place
    EXPECT_EQ(a.rounds.get(), 7u);
    EXPECT_EQ(a.longestDrive.get(), 310u);
    EXPECT_EQ(a.longestPutt.get(), 45u);
    EXPECT_EQ(a.seasonWinnings.get(), 3500u);
    EXPECT_EQ(a.consecutiveCuts.get(), 5u);
    EXPECT_EQ(static_cast<float>(a.pointsRacePoints), 1.5f);
}

TEST_F(TourField, NamesFollowTheTourLevelAndIgnoreCase) {
    std::snprintf(GameModeDriverVKATour::m_VkaData.historic[10].name, 24, "%s", "aBeRnEtHy");
    std::snprintf(GameModeDriverVKATour::m_VkaData.historic[11].name, 24, "%s", kVkaFantasyNames[0]);
    season->SetCurrentVKALevel(1);
    EXPECT_STREQ(GM_VkaTourSim_GetNameFromGolferID(0, 10), "aBeRnEtHy");
    EXPECT_EQ(GM_VkaTourSim_GetGolferEnumFromSimName("aBeRnEtHy"), 0);
    EXPECT_EQ(GM_VkaTourSim_GetGolferEnumFromSimName(kVkaLicensedNames[1]), 2);
    EXPECT_EQ(GM_VkaTourSim_GetGolferEnumFromSimName("Nobody"), 65);
    EXPECT_EQ(GM_VkaTourSim_GetGolferIDFromGolferEnum(0), 10);
    season->SetCurrentVKALevel(0);
    EXPECT_STREQ(GM_VkaTourSim_GetNameFromGolferID(0, 10), kVkaAliasPairs[0][1]);
    EXPECT_EQ(GM_VkaTourSim_GetFantasyGolferEnumFromSimName(kVkaFantasyNames[0]), 29);
    EXPECT_EQ(GM_VkaTourSim_GetGolferIDFromGolferEnum(29), 11);
    EXPECT_EQ(GM_VkaTourSim_GetGolferIDFromGolferEnum(61), 174) << "the created golfer is the user";
    // Guests by count; an inactive guest's id is named like a simulated golfer (no row: empty).
    EXPECT_STREQ(GM_VkaTourSim_GetNameFromGolferID(0, 175), "");
    season->SetNumGuests(1);
    season->SetGuestName(0, "Guesty");
    EXPECT_STREQ(GM_VkaTourSim_GetNameFromGolferID(0, 175), "Guesty");
    EXPECT_STREQ(GM_VkaTourSim_GetNameFromGolferID(0, 178), "ERROR!!!");
    // The user playing a roster golfer is named by the golfer the round was set up with.
    GetUserInfo(0)->mGolferType = 3;
    gg.golfer[0] = 3;
    ASSERT_NE(GolferStats::GetGolferStats(3), nullptr);
    std::snprintf(GolferStats::GetGolferStats(3)->lastName, 32, "%s", "Rostered");
    EXPECT_STREQ(GM_VkaTourSim_GetNameFromGolferID(0, kVkaGolferUser), "Rostered");
    const struct {
        uint32_t flag;
        int32_t index;
    } objectives[] = {{1, 1}, {2, 2}, {4, 3}, {0x80, 8}, {0, -1}, {3, -1}};
    for (const auto& o : objectives)
        EXPECT_EQ(GM_VkaTourSim_GetObjectivesArrayIndexFromEnumeration(o.flag), o.index) << o.flag;
}

}  // namespace
