// korvo headless on the sample disc through the golfer-selection screens, driven by the remote's buttons and
// its pointer: stroke play from the main menu's game modes asks for the number of golfers, character select
// takes one human and one computer golfer (the pointer moves the remote to the second panel), course select
// and its options lead to hole select, where three holes are ticked, and the round starts. Two runs of the
// same script draw the same frames. The screens' openings are read from the "screen SIGN open" lines of the
// log, the players from the "setup player" lines character select writes as it commits.
#include "tests/demorun/KorvoRun.h"

namespace {

using namespace korvorun;

// The stroke-play run ends a little after the round is up.
constexpr int kStrokeFrames = 1900;

class GolferSelectRun : public KorvoRun {
protected:
    static void SetUpTestSuite() { BuildDisc("korvo_gsrun"); }
};

// Stroke play: the strap notice and the title, the main menu's game modes, stroke; two golfers on the
// golfer-count row (RIGHT, A). Character select, first panel: A takes the panel, the golfer, the controller
// and the ready mark; the pointer on the right half moves the remote to the second panel, which takes the
// next golfer (RIGHT), the computer as its controller (LEFT from the remote) and its ready mark; A with
// every panel ready commits. Course select takes the first course; its options set the holes to a choice
// (LEFT, A), and hole select ticks holes 1, 2 and 3 (B, DOWN) before A starts the round.
TEST_F(GolferSelectRun, StrokePlayPicksTwoGolfersOneComputerAndThreeHolesIntoTheRound) {
    RunSetup setup;
    setup.input = Presses({{150, "a"}, {250, "a"}, {350, "down"}, {400, "a"}, {500, "a"},  // to stroke play
                           {600, "right"}, {650, "a"},                                     // two golfers
                           {750, "a"}, {790, "a"}, {830, "a"}, {870, "a"}}) +              // first panel
                  PointerAt(905, "0.5,0") + PointerAt(940, "none") +                       // pointer: panel 2
                  Presses({{950, "a"}, {990, "right"}, {1030, "a"}, {1070, "left"},        // second panel
                           {1110, "a"}, {1150, "a"},
                           {1190, "a"},                                                    // commit
                           {1300, "a"}, {1400, "left"}, {1450, "a"},                       // course, holes
                           {1550, "b"}, {1600, "down"}, {1650, "b"}, {1700, "down"},       // three holes
                           {1750, "b"}, {1800, "a"}});
    setup.frames = kStrokeFrames;
    setup.dumpForRepeats = true;
    const std::vector<fs::path> dirs = {root / "stroke0", root / "stroke1"};
    for (const fs::path& dir : dirs) WriteSettings(dir);
    ASSERT_FALSE(HasFailure());
    const std::vector<std::string> logs = RunAll(dirs, setup);
    ASSERT_FALSE(HasFailure());
    const std::string& log = logs[0];
    const size_t menu = Find(log, "screen MMnu open");
    const size_t count = Find(log, "screen numG open", menu);
    const size_t chars = Find(log, "screen char open", count);
    ASSERT_NE(chars, std::string::npos) << log;
    // One human golfer on the remote, one computer golfer with the next golfer of the list.
    const size_t human = Find(log, "setup player 0 golfer 0 controller 0 cpu 0 shirt 0", chars);
    const size_t computer = Find(log, "setup player 1 golfer 1 controller 9 cpu 1 shirt 0", human);
    ASSERT_NE(computer, std::string::npos) << log;
    EXPECT_EQ(Find(log, "setup player 2", chars), std::string::npos) << "two golfers only\n" << log;
    const size_t courses = Find(log, "screen csel open", computer);
    const size_t options = Find(log, "screen mtgl open", courses);
    const size_t holes = Find(log, "screen hsel open", options);
    ASSERT_NE(holes, std::string::npos) << log;
    EXPECT_NE(log.find("top-level mode 6 ", holes), std::string::npos) << log;
    EXPECT_NE(Find(logs[1], "setup player 1 golfer 1 controller 9 cpu 1 shirt 0"), std::string::npos)
        << "the repeat run commits the same players\n" << logs[1];

    // Character select with both panels up, and hole select with its ticks: the same in both runs.
    ExpectSameFields(dirs, {1100, 1600});
}

}  // namespace
