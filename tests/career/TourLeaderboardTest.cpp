// The scorecard's tour panels over a tour field: the event's five leaderboard lines (ranks in their tied
// form, names, the round scores and the total) and the player's own line, a field smaller than five, and
// the season's money leaders in order, each written into the card's leaderboard clip.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "hud/HudMovie.h"
#include "hud/UIScoreCard.h"
#include "tests/career/TourFixture.h"
#include "tests/ui/StringTables.h"

namespace {

// The texts the card writes, by path.
class TextsMovie : public HudMovie {
public:
    // A later write to the same path replaces the earlier one, so the tests see the text the card
    // ends up with.
    void SetText(const char* path, const char* text) override { values[path] = text; }
    // Numbers are kept as decimal text, so the tests compare a rank or score the same way
    // whichever setter the card used.
    void SetInt(const char* path, int32_t value) override { values[path] = std::to_string(value); }
    void Call(const char*, const char*, const char*, const char*) override {}
    void CallN(const char*, const char*, int32_t, const char* const*) override {}
    // A path that was never written answers a marker instead of an empty string, which keeps "left
    // alone" distinct from "written as blank".
    std::string Of(const std::string& path) const {
        auto it = values.find(path);
        return it == values.end() ? "<unwritten>" : it->second;
    }
    std::map<std::string, std::string> values;
};

class TourLeaderboard : public TourTest {
protected:
    void SetUp() override {
        TourTest::SetUp();
        LoadPlainCourses(1);
        game().SetCurrentCourse(0);
        // The card's own texts; the tour's arrive with its data.
        uitest::KeepStringTable(0, {{"UI_LdrPos", "T<NUM>"}, {"UI_MoneyLeaderboard", "Money leaders"}});
        Install(SmallTour(4));
        season->SetEventID(1);
        t = VkaTour_CurrentTournament(season);
        // The card's output is caught by pointing the global movie at this fixture's recorder; the
        // previous pointer is kept for TearDown.
        saved_ = gHudMovie;
        gHudMovie = &movie;
    }
    // The recorder is a member and dies with the fixture, so the global pointer has to go back
    // first or it would dangle after the test.
    void TearDown() override {
        gHudMovie = saved_;
        TourTest::TearDown();
    }
    // A field of n simulated golfers 0..n-1 (entrant e is golfer e) after two rounds with the given scores.
    void Field(int n, std::initializer_list<std::array<int, 2>> scores) {
        std::memset(static_cast<void*>(t), 0, sizeof *t);
        t->entrantCount = static_cast<int16_t>(n);
        // Zero is a real entrant index, and a stored winner leads whatever the strokes, so the
        // cleared block needs -1 here to mean no winner.
        t->winningEntrant = -1;
        // Slots past n are marked too, because a zeroed slot would otherwise carry the id of
        // golfer 0.
        for (int e = 0; e < kVkaMaxEntrants; ++e) t->entrants[e].SetGolferID(e < n ? e : kVkaUnusedGolfer);
        int e = 0;
        // Scores go to entrants by position; entrants beyond the end of the list keep zero for
        // both rounds.
        for (const auto& s : scores) {
            t->entrants[e].SetRoundScore(0, static_cast<uint8_t>(s[0]));
            t->entrants[e].SetRoundScore(1, static_cast<uint8_t>(s[1]));
            ++e;
        }
        std::memset(gVKA_Simulation->mHoleCards, 0, sizeof gVKA_Simulation->mHoleCards);
        // The scores above were written straight into the entrants, so the ranking has to be
        // marked stale by hand.
        gVKA_Simulation->mRankingsDirty = 1;
        season->SetRound(2);
    }
    std::string Line(int line, const char* field) const {
        const std::string prefix = line == 0 ? "linePlayer" : "line" + std::to_string(line);
        return movie.Of("iScoreCard.leaderClip." + prefix + "." + field);
    }

    TextsMovie movie;
    HudMovie* saved_ = nullptr;
    VkaTourSim_CurrentTournament_t* t = nullptr;
};

TEST_F(TourLeaderboard, TheEventPanelShowsTheTopFiveWithTiedRanksAndThePlayersOwnLine) {
    // Leaders: 5 (136), 1 and 2 tied (140), 0 (142), 4 (143), 6 (148), 3 (150).
    Field(7, {{72, 70}, {70, 70}, {70, 70}, {75, 75}, {71, 72}, {68, 68}, {74, 74}});
    gUIScoreCard.UpdateVKATour();
    EXPECT_EQ(movie.Of("iScoreCard.leaderClip.txtEventName"), "First Open");
    struct Row {
        int line;
        const char *rank, *name, *first, *second, *total;
    } rows[] = {
        {1, "1", "G005", "68", "68", "136"}, {2, "T2", "G001", "70", "70", "140"},
        {3, "T2", "G002", "70", "70", "140"}, {4, "4", "G000", "72", "70", "142"},
        {5, "5", "G004", "71", "72", "143"},
    };
    // Ranks count the entrants ahead: two tied on 140 both show T2, and 142 behind them shows 4,
    // not 3.
    for (const Row& r : rows) {
        EXPECT_EQ(Line(r.line, "txtRank"), r.rank) << r.line;
        EXPECT_EQ(Line(r.line, "txtName"), r.name) << r.line;
        EXPECT_EQ(Line(r.line, "txtScore1"), r.first) << r.line;
        EXPECT_EQ(Line(r.line, "txtScore2"), r.second) << r.line;
        EXPECT_EQ(Line(r.line, "txtScore3"), "0") << r.line << ": a round not played";
        EXPECT_EQ(Line(r.line, "txtScoreTot"), r.total) << r.line;
    }
    EXPECT_EQ(Line(1, "txtPar"), "-8") << "136 against the two rounds' par of 144";
    EXPECT_EQ(movie.Of("iScoreCard.leaderClip.line6.txtName"), "<unwritten>") << "five lines only";
    // The player's line is entrant 0's, wherever it ranks.
    EXPECT_EQ(Line(0, "txtRank"), "4");
    EXPECT_EQ(Line(0, "txtName"), "G000");
    EXPECT_EQ(Line(0, "txtScoreTot"), "142");
}

TEST_F(TourLeaderboard, AFieldOfThreeFillsThreeLines) {
    Field(3, {{70, 70}, {69, 69}, {71, 71}});
    gUIScoreCard.UpdateVKATour();
    // The totals are 140, 138 and 142, so entrant 1 leads, entrant 0 is second and entrant 2 takes
    // the last filled line.
    EXPECT_EQ(Line(1, "txtName"), "G001");
    EXPECT_EQ(Line(3, "txtName"), "G002");
    EXPECT_EQ(Line(4, "txtName"), "<unwritten>");
    EXPECT_EQ(Line(5, "txtRank"), "<unwritten>");
    EXPECT_EQ(Line(0, "txtRank"), "2");
}

TEST_F(TourLeaderboard, TheMoneyLeadersListTheTopTenByTheirSeasonWinnings) {
    auto winnings = [&](int g, uint32_t amount) { VkaTour_StatCounts(season, g)->seasonWinnings = amount; };
    winnings(7, 500000);
    winnings(3, 400000);
    winnings(9, 400000);
    winnings(120, 450000);
    // Golfers 20 to 25 get 20000 to 25000, which with the four above makes exactly ten earners.
    for (int g = 20; g < 26; ++g) winnings(g, 1000 * static_cast<uint32_t>(g));
    // The counters were changed directly, so the statistics must be marked stale before the card
    // asks for the leaders.
    GM_VkaTourSim_SetStatsDirty(1);
    gUIScoreCard.UpdateMoneyLeaderboard();
    EXPECT_EQ(movie.Of("iScoreCard.leaderClip.txtSkills"), "Money leaders");
    EXPECT_EQ(movie.Of("iScoreCard.leaderClip.leaderTxt1"), "G007");
    EXPECT_EQ(movie.Of("iScoreCard.leaderClip.leaderTxt2"), "G120");
    // Golfers 3 and 9 both have 400000; comparing a set accepts them in either order on rows 3 and
    // 4.
    const std::set<std::string> tied = {movie.Of("iScoreCard.leaderClip.leaderTxt3"),
                                        movie.Of("iScoreCard.leaderClip.leaderTxt4")};
    EXPECT_EQ(tied, (std::set<std::string>{"G003", "G009"}));
    // Winnings rise with the id, so the rows run backwards: rank 5 is G025 and rank 10 is G020.
    for (int rank = 5; rank <= 10; ++rank)
        EXPECT_EQ(movie.Of("iScoreCard.leaderClip.leaderTxt" + std::to_string(rank)),
                  "G0" + std::to_string(25 - (rank - 5)))
            << rank;
    // Only the digits 500 are looked for, which leaves the currency sign and the grouping of the
    // amount open.
    EXPECT_NE(movie.Of("iScoreCard.leaderClip.valueTxt1").find("500"), std::string::npos)
        << movie.Of("iScoreCard.leaderClip.valueTxt1");
    EXPECT_EQ(movie.Of("iScoreCard.leaderClip.leaderTxt11"), "<unwritten>");
}

}  // namespace
