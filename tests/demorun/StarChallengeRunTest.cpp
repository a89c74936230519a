// korvo headless on the sample disc on the star-challenge board: a profile's first visit plays the
// challenge's introduction before the board opens; CROSS on the first event launches it into a round, which
// is quit back to the board; the pointer moves the board's cursor (the event details follow it), then a held
// RIGHT moves it again and MINUS leaves through the save question. The screens come from the "screen SIGN
// open/closed" lines, the event details from watched movie variables; each script runs twice and frames
// dumped at its checkpoints are compared.
#include "tests/demorun/KorvoRun.h"

namespace {

using namespace korvorun;

class StarChallengeRun : public KorvoRun {
protected:
    static void SetUpTestSuite() { BuildDisc("korvo_kcrun"); }

    // The strap notice and the title (A, A); the main menu's game modes (DOWN, A) and, seven rows down, the
    // star challenge (A); profile select: two DOWNs reach the stored profile and A takes it.
    static std::vector<std::pair<int, std::string>> ToTheBoard() {
        std::vector<std::pair<int, std::string>> presses = {{150, "a"}, {250, "a"}, {350, "down"}, {400, "a"}};
        for (int row = 0; row < 7; ++row) presses.emplace_back(440 + 20 * row, "down");
        presses.insert(presses.end(), {{600, "a"}, {680, "down"}, {710, "down"}, {740, "a"}});
        return presses;
    }
    static constexpr const char* kDetails = "mgkv.mgkv.eventClip.";
};

// The profile has never been on the board: its introduction plays first (the in-game video starts between
// profile select closing and the board opening, and the movie file is found). The board opens on the first
// event (match play against Ada Marsh on Ashbury Downs) and CROSS launches it: the board closes, the round
// loads (top-level modes 4, 5, 6) and the HUD opens. START opens the pause menu with the match's entries;
// "Quit" (five rows down) asks, and DOWN and CROSS answer yes: the round ends, the front end starts again
// and the board is back, on the same event. The pointer, resting on the middle of the cell two columns right
// and a row down (at 107, 115 on the stage), makes that event current (the details show one-ball against
// Bram Holt). The board takes buttons again once it is back (about 115 fields after the quit; presses before
// that reach the main menu under it): a held RIGHT moves to the next cell, MINUS asks to save the moved
// cursor and A answers, and the board closes.
TEST_F(StarChallengeRun, TheFirstEventIsPlayedAndQuitBackToTheBoardWhereThePointerMovesTheCursor) {
    std::vector<std::pair<int, std::string>> round = ToTheBoard();
    round.insert(round.end(), {{1000, "a"}, {1450, "plus"}});
    for (int row = 0; row < 5; ++row) round.emplace_back(1500 + 20 * row, "down");
    round.insert(round.end(), {{1640, "a"}, {1700, "down"}, {1740, "a"}});
    RunSetup setup;
    // After the pointer's move: RIGHT held for 13 fields (shorter D-pad presses add up across presses rather
    // than move), then MINUS leaves and A answers the save question.
    setup.input = Presses(round) + PointerAt(1900, "-0.487,-0.446") + PointerAt(1940, "none") +
                  "frame 1990\nsample 0 buttons=right\nframe 2003\nsample 0 buttons=none\n" +
                  Presses({{2060, "minus"}, {2160, "a"}});
    setup.frames = 2300;
    setup.dumpForRepeats = true;
    for (const char* field : {"txtEvent", "txtCourse", "txtOpponent0"}) setup.watch += std::string(kDetails) + field + ";";
    for (int i = 0; i < 6; ++i) setup.watch += "iVMenu.menu.m" + std::to_string(i) + ".t;";
    const std::vector<fs::path> dirs = {root / "kc0", root / "kc1"};
    for (const fs::path& d : dirs) {
        WriteSettings(d);
        WriteProfile(d, "Rowan");
    }
    const std::vector<std::string> logs = RunAll(dirs, setup);
    const std::string& log = logs[0];

    // The introduction, then the board on the first event.
    const size_t taken = Find(log, "screen prof closed", Find(log, "screen prof open"));
    ASSERT_NE(taken, std::string::npos) << log;
    const size_t board = Find(log, "screen mgkv open", taken);
    ASSERT_NE(board, std::string::npos) << "the board never opened\n" << log;
    // The introduction starts as the profile is taken, before the board opens.
    const size_t video = log.find("Gaud_InitInGameVideo", Find(log, "screen prof open"));
    EXPECT_LT(video, board) << "the introduction did not play before the board\n" << log;
    EXPECT_EQ(log.find("kcintro.NGC does not open"), std::string::npos) << log;
    EXPECT_EQ(log.find("no file or folder 'data/moviesp/kcintro"), std::string::npos) << log;
    ASSERT_NE(Find(log, "var mgkv.mgkv.eventClip.txtEvent Match play", board), std::string::npos) << log;
    EXPECT_NE(Find(log, "var mgkv.mgkv.eventClip.txtCourse Ashbury Downs", board), std::string::npos) << log;
    EXPECT_NE(Find(log, "var mgkv.mgkv.eventClip.txtOpponent0 Ada \"Steady\" Marsh", board), std::string::npos) << log;

    // The round, its pause menu and the quit.
    const size_t launched = Find(log, "screen mgkv closed", board);
    ASSERT_NE(launched, std::string::npos) << log;
    const size_t loading = log.find("korvo: top-level mode 4 ", launched);
    ASSERT_NE(loading, std::string::npos) << log;
    const size_t playing = log.find("korvo: top-level mode 6 ", loading);
    ASSERT_NE(playing, std::string::npos) << "the round never started\n" << log;
    const size_t hud = Find(log, "screen mhud open", playing);
    ASSERT_NE(hud, std::string::npos) << log;
    const size_t pause = Find(log, "screen mvnu open", hud);
    ASSERT_NE(pause, std::string::npos) << log;
    for (const char* entry : {"m0.t Resume", "m4.t Concede Hole", "m5.t Quit"})
        EXPECT_NE(Find(log, std::string("var iVMenu.menu.") + entry, hud), std::string::npos) << entry << "\n" << log;
    const size_t question = Find(log, "screen mcmu open", pause);
    ASSERT_NE(question, std::string::npos) << log;
    const size_t frontEnd = log.find("korvo: top-level mode 3 ", question);
    ASSERT_NE(frontEnd, std::string::npos) << "the round was not left\n" << log;

    // Back on the board, on the same event; the pointer's move, the refused launch and the leave with save.
    const size_t back = Find(log, "screen mgkv open", frontEnd);
    ASSERT_NE(back, std::string::npos) << "the board did not come back after the round\n" << log;
    EXPECT_NE(Find(log, "var mgkv.mgkv.eventClip.txtEvent Match play", back), std::string::npos) << log;
    const size_t pointed = Find(log, "var mgkv.mgkv.eventClip.txtEvent One ball", back);
    ASSERT_NE(pointed, std::string::npos) << "the pointer did not move the cursor\n" << log;
    EXPECT_NE(Find(log, "var mgkv.mgkv.eventClip.txtOpponent0 Bram \"Longbow\" Holt", pointed), std::string::npos)
        << log;

    // The returned board takes buttons: a held RIGHT makes the next cell's event current, and MINUS leaves
    // with the save question (the cursor moved), which A answers; the board closes over the main menu.
    const size_t moved = Find(log, "var mgkv.mgkv.eventClip.txtEvent Par 4 challenge", pointed);
    ASSERT_NE(moved, std::string::npos) << "a held RIGHT did not move the returned board's cursor\n" << log;
    const size_t saveAsked = Find(log, "screen mcmu open", moved);
    ASSERT_NE(saveAsked, std::string::npos) << "MINUS did not leave the returned board\n" << log;
    const size_t answered = Find(log, "screen mcmu closed", saveAsked);
    ASSERT_NE(answered, std::string::npos) << log;
    const size_t left = Find(log, "screen mgkv closed", answered);
    ASSERT_NE(left, std::string::npos) << "the board stayed after the save question\n" << log;
    EXPECT_EQ(Find(log, "screen MMnu closed", back), std::string::npos) << "the main menu went\n" << log;

    EXPECT_EQ(ScreenAndVariableLines(logs[0]), ScreenAndVariableLines(logs[1]));
    // During the introduction, in the round, and on the board before and after the pointer's move.
    ExpectSameFields(dirs, {820, 1300, 1900, 2080});
}

}  // namespace
