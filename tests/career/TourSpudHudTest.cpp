// The special-statistic strip in a tour round: the season's guests go by their guest names, and the
// leaderboard's fourth line is the current golfer's own entrant when the first three lines do not hold it.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "game/GamePlayerManager.h"
#include "hud/HudMovie.h"
#include "hud/UISpudHud.h"
#include "tests/career/TourFixture.h"
#include "tests/ui/StringTables.h"

namespace {

// The strip's lines as the movie is asked to show them: "left|right" per call.
class LinesMovie : public HudMovie {
public:
    void SetText(const char*, const char*) override {}
    void SetInt(const char*, int32_t) override {}
    void Call(const char* function, const char*, const char* a, const char* b) override {
        if (std::strcmp(function, "UpdateLine") == 0) lines.push_back(std::string(a ? a : "") + "|" + (b ? b : ""));
    }
    void CallN(const char*, const char*, int32_t, const char* const*) override {}
    std::vector<std::string> lines;
};

class TourSpud : public TourTest {
protected:
    void SetUp() override {
        TourTest::SetUp();
        LoadPlainCourses(1);
        game().SetCurrentCourse(0);
        uitest::KeepStringTable(0, {{"UI_lb_NotTied_f", "%d %s"},
                                    {"UI_lb_Tied_f", "T%d %s"},
                                    {"UI_rs_Even_f", "E"},
                                    {"UI_rs_Positive_f", "+%d"},
                                    {"UI_rs_Negative_f", "%d"}});
        Install(SmallTour(4));
        season->SetEventID(1);
        season->SetNumGuests(1);
        season->SetGuestName(0, "Rowan");
        t = VkaTour_CurrentTournament(season);
        saved_ = gHudMovie;
        gHudMovie = &movie;
        savedPlayers_ = GamePlayerMgr()->mNumPlayers;
        GamePlayerMgr()->mNumPlayers = 2;
    }
    void TearDown() override {
        GamePlayerMgr()->mNumPlayers = savedPlayers_;
        game().currentGolfer = 0;
        gHudMovie = saved_;
        TourTest::TearDown();
    }
    // A field of n entrants after two rounds: entrant 0 is the user (174), entrant 1 the guest (175), the
    // others simulated golfers 2..n-1.
    void Field(int n, std::initializer_list<std::array<int, 2>> scores) {
        std::memset(static_cast<void*>(t), 0, sizeof *t);
        t->entrantCount = static_cast<int16_t>(n);
        t->winningEntrant = -1;
        for (int e = 0; e < kVkaMaxEntrants; ++e)
            t->entrants[e].SetGolferID(e == 0 ? kVkaGolferUser : e == 1 ? kVkaGolferUser + 1 : e < n ? e : kVkaUnusedGolfer);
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
    // The left text of a line: "rank name".
    std::string Left(size_t line) const {
        return line < movie.lines.size() ? movie.lines[line].substr(0, movie.lines[line].find('|')) : "<none>";
    }

    LinesMovie movie;
    HudMovie* saved_ = nullptr;
    int32_t savedPlayers_ = 0;
    VkaTourSim_CurrentTournament_t* t = nullptr;
};

TEST_F(TourSpud, TheGuestGoesByItsGuestName) {
    Field(4, {{70, 70}, {71, 71}, {72, 72}, {73, 73}});
    gUISpudHud.SetupStatData(0);
    ASSERT_EQ(movie.lines.size(), 2u);
    EXPECT_EQ(Left(1), "Rowan");
    EXPECT_NE(Left(0), "Rowan") << "the user is no guest";
}

TEST_F(TourSpud, TheFourthLineIsTheCurrentGolfersOwnEntrantWhenTheTopThreeMissIt) {
    // Ranks: 2 (136), 3 (138), 4 (140), 5 (142), 6 (144), the guest 1 (146), the user 0 (150).
    Field(7, {{75, 75}, {73, 73}, {68, 68}, {69, 69}, {70, 70}, {71, 71}, {72, 72}});
    struct Case {
        PlayerNumber_t golfer;
        const char* fourth;
    } cases[] = {{0, "7 "}, {1, "6 Rowan"}};
    for (const Case& c : cases) {
        game().currentGolfer = c.golfer;
        movie.lines.clear();
        gUISpudHud.SetupStatData(12);
        ASSERT_EQ(movie.lines.size(), 4u) << c.golfer;
        EXPECT_EQ(Left(0).substr(0, 2), "1 ");
        EXPECT_EQ(Left(2).substr(0, 2), "3 ");
        EXPECT_EQ(Left(3).rfind(c.fourth, 0), 0u) << Left(3);
    }
    // A golfer among the first three keeps the fourth row as it ranks.
    Field(7, {{60, 60}, {73, 73}, {68, 68}, {69, 69}, {70, 70}, {71, 71}, {72, 72}});
    game().currentGolfer = 0;
    movie.lines.clear();
    gUISpudHud.SetupStatData(12);
    ASSERT_EQ(movie.lines.size(), 4u);
    EXPECT_EQ(Left(3).substr(0, 2), "4 ");
}

}  // namespace
