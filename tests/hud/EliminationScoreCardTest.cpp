// The elimination scorecard: the lineups always as eight slots a team, the hole statuses, the nine
// shown, and every button stopping at the card.
#include <cstring>

#include "course/HoleLoader.h"
#include "hud/UIEliminationScoreCard.h"
#include "modes/ElimLineupManager.h"
#include "tests/hud/HudFixture.h"

namespace {

// Checks what the elimination scorecard sends to its movie: SetUp fills the shared lineup, Show or
// SetGameStatus makes the calls, and Calls picks them out of the recorded lines. Teams and slots
// count from 0, and so do holes, so hole index 1 is the second hole. The lineup, the queued next
// hole and the card are globals and are reset on both sides of each test.
class ElimCard : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        ElimLineupManager& m = s_ElimLineupManager;
        m.ResetLineup();
        // Team 0: two golfers, the first out on hole 2 (index 1); team 1: one golfer.
        Entry(0, 0, 3, "Ann", 1);
        Entry(0, 1, 4, "Bea", -1);
        Entry(1, 0, 5, "Cid", -1);
        m.m_Lineup[0][0].playedHoles[0] = m.m_Lineup[0][0].playedHoles[1] = 1;
        m.m_Lineup[1][0].playedHoles[0] = m.m_Lineup[1][0].playedHoles[1] = 1;
        // Holes 0 and 1 are behind the players, so hole 2 is the first without a result.
        GameMgr()->GetGameData()->currentHoleIndex = 2;
        HoleLoader_ResetQueueNextHole();
        gUIEliminationScoreCard.mState = ZifScreenSubscriber::kClosed;
    }
    void TearDown() override {
        s_ElimLineupManager.ResetLineup();
        HoleLoader_ResetQueueNextHole();
        gUIEliminationScoreCard.mState = ZifScreenSubscriber::kClosed;
        HudTest::TearDown();
    }
    // Writes an entry directly. The hole of the knock-out is an index, and -1 means the golfer is
    // still in.
    static void Entry(int team, int slot, int golfer, const char* name, int32_t out) {
        ElimLineupEntry& e = s_ElimLineupManager.m_Lineup[team][slot];
        e.golfer = golfer;
        e.knockedOutHole = out;
        std::snprintf(e.displayName, sizeof e.displayName, "%s", name);
    }
    // Returns the arguments of each call to the function on this card, in order. The 12 skips the
    // space and the eleven letters of "_root.iescr", so every result begins with a space.
    std::vector<std::string> Calls(const std::string& function) const {
        std::vector<std::string> out;
        for (const std::string& l : movie.lines)
            if (l.rfind(function + " _root.iescr", 0) == 0) out.push_back(l.substr(function.size() + 12));
        return out;
    }
};

TEST_F(ElimCard, EveryTeamSendsEightSlotsAndEachHoleItsStatus) {
    gUIEliminationScoreCard.Show(0);
    const std::vector<std::string> players = Calls("SetTeamPlayer");
    // Two teams of eight slots. The arguments are team, slot, out mark and name, so entry 8 is
    // team 1's first slot.
    ASSERT_EQ(players.size(), 16u) << "filled once by Show";
    EXPECT_EQ(players[0], " 0 0 1 Ann") << "a golfer who is out is marked 1";
    EXPECT_EQ(players[1], " 0 1 0 Bea");
    EXPECT_EQ(players[2], " 0 2 0 ") << "an empty slot";
    EXPECT_EQ(players[8], " 1 0 0 Cid");
    EXPECT_EQ(players[15], " 1 7 0 ");

    const std::vector<std::string> status = Calls("SetGameStatus");
    ASSERT_EQ(status.size(), 9u);
    EXPECT_EQ(status[0], " 0 0 Ann Cid") << "played, nobody out";
    EXPECT_EQ(status[1], " 1 1 Ann Cid") << "team 0's golfer went out";
    EXPECT_EQ(status[2], " 2 -1  ") << "no result";

    // Both teams losing a golfer on the same hole reads 1.
    s_ElimLineupManager.m_Lineup[1][0].knockedOutHole = 1;
    // The lines pile up, so without clearing them entry 1 would still be Show's call.
    movie.lines.clear();
    gUIEliminationScoreCard.SetGameStatus();
    EXPECT_EQ(Calls("SetGameStatus")[1], " 1 1 Ann Cid");
    // Now only team 1 lost a golfer on the hole, which reads 2.
    s_ElimLineupManager.m_Lineup[0][0].knockedOutHole = -1;
    movie.lines.clear();
    gUIEliminationScoreCard.SetGameStatus();
    EXPECT_EQ(Calls("SetGameStatus")[1], " 1 2 Ann Cid");
}

TEST_F(ElimCard, TheQueuedNextHoleAtIndexZeroShowsTheBackNine) {
    GameMgr()->GetGameData()->currentHoleIndex = 0;
    // Index 0 alone would mean the front nine; it is the queued hole that turns the card to the
    // back.
    HoleLoader_QueueNextHole();
    gUIEliminationScoreCard.Show(0);
    EXPECT_EQ(gUIEliminationScoreCard.mFirstHole, 9);
    EXPECT_EQ(Calls("SetWhichHolesShowing").front(), " 0");
    EXPECT_EQ(Calls("SetParAndYards").front().substr(0, 3), " 9 ");
}

TEST_F(ElimCard, EveryButtonStopsAtTheCard) {
    gUIEliminationScoreCard.Show(1);
    // The card starts at hole 0, and three of these buttons flip it: 0 to 9, to 0, to 9. The odd
    // number of flips is what the check after the loop relies on.
    for (int32_t button : {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 4096})
        EXPECT_EQ(gUIEliminationScoreCard.HandleInput(button), 0) << button;
    // R1 flipped the nine and L1 and START flipped it twice more: the back nine.
    EXPECT_EQ(gUIEliminationScoreCard.mFirstHole, 9);
}

}  // namespace
