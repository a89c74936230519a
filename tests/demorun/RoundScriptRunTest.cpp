// korvo headless on the sample disc, rounds driven by an input script: two human golfers with a
// five-second shot clock, where the first golfer never swings and the clock runs out on him.
#include <cstdlib>

#include "tests/demorun/KorvoRun.h"

namespace {

using namespace korvorun;

class RoundScriptRun : public KorvoRun {
protected:
    static void SetUpTestSuite() { BuildDisc("korvo_roundrun"); }
    static void TearDownTestSuite() {
        if (!std::getenv("KORVO_KEEP_RUNS")) KorvoRun::TearDownTestSuite();
    }
};

// One step of an input script: a button held for five fields, or (button "P") the remote's pointer set to
// `pointer` ("X,Y" or "none") from that field on.
struct Step {
    int frame;
    const char* button;
    const char* pointer = nullptr;
};

std::string Script(const std::vector<Step>& steps) {
    std::string s;
    for (const Step& st : steps) {
        if (st.pointer != nullptr) {
            s += "frame " + std::to_string(st.frame) + "\nsample 0 pointer=" + st.pointer + "\n";
            continue;
        }
        s += "frame " + std::to_string(st.frame) + "\nsample 0 buttons=" + st.button + "\nframe " +
             std::to_string(st.frame + 5) + "\nsample 0 buttons=none\n";
    }
    return s;
}

// Stroke play for two human golfers sharing the remote: the strap notice and the title, the main menu's
// game modes, stroke; two golfers on the golfer-count row. Character select takes the first panel (golfer,
// controller, ready), the pointer moves the remote to the second panel, which takes the next golfer and
// keeps the remote as its controller; course select takes the first course and its options start the
// round on the first hole.
const std::vector<Step> kTwoHumans = {
    {150, "a"},  {250, "a"},  {350, "down"}, {400, "a"},  {500, "a"},  // to stroke play
    {600, "right"}, {650, "a"},                                         // two golfers
    {750, "a"},  {790, "a"},  {830, "a"},  {870, "a"},                  // first panel
    {905, "", "0.5,0"}, {940, "", "none"},                              // pointer: panel 2
    {950, "a"},  {990, "right"}, {1030, "a"}, {1110, "a"}, {1150, "a"}, // second panel, the remote kept
    {1190, "a"},                                                        // commit
    {1300, "a"}, {1400, "a"},                                           // course and its options
};

// The lines of a run's log that show the shot clock at work, from the round's start on: the clock's text,
// the expiry popup's text and opening, the UI sounds of the clock (the tick 4, the expiry's 115 and 105,
// without their times) and the counted strokes.
std::vector<std::string> ClockLines(const std::string& log) {
    std::vector<std::string> out;
    const size_t round = log.find("korvo: top-level mode 6 ");
    if (round == std::string::npos) return out;
    for (size_t p = log.find("korvo: ", round); p != std::string::npos; p = log.find("korvo: ", p + 1)) {
        const std::string line = log.substr(p + 7, log.find('\n', p) - p - 7);
        if (line.rfind("var ", 0) == 0 || line.rfind("shot player ", 0) == 0 || line == "screen popu open") {
            out.push_back(line);
        } else if (line.rfind("gaud ", 0) == 0) {
            const size_t sound = line.find("Gaud_PlayUISound ");
            if (sound == std::string::npos) continue;
            const std::string id = line.substr(sound + 17);
            if (id == "4" || id == "105" || id == "115") out.push_back("sound " + id);
        }
    }
    return out;
}

// Player 0 never swings. The clock starts at 5 with the swing, ticks on the changes to 4, 3, 2 and 1 (no
// tick as it reaches 0), then the expiry sounds, the stroke is counted and the popup says so. The ball is
// still on the tee, so player 0 (the first of two equally far) is up again once the counted stroke's
// post-shot layer has timed out (four seconds, near field 2250), and a new clock starts at 5 and ticks.
// The repeat run reads the same and draws the same frame while the popup is up.
TEST_F(RoundScriptRun, TwoHumansWithAFiveSecondShotClockCountTheStrokeOfAGolferWhoWaits) {
    RunSetup setup;
    setup.input = Script(kTwoHumans);
    setup.frames = 2400;
    setup.dumpForRepeats = true;
    setup.watch = "iHud.shotClockText;popu.t";
    std::vector<fs::path> dirs = {root / "clock0", root / "clock1"};
    for (const fs::path& d : dirs) {
        WriteSettings(d);
        EditOptions(d, [](GAME_OPTIONS_t& o) {
            o.shotClockSeconds = 5;
            o.optionFlags |= 1u << OPTION_OFFLINE_SHOT_CLOCK;
        });
    }
    const std::vector<std::string> logs = RunAll(dirs, setup);
    const std::string& log = logs[0];
    const size_t first = Find(log, "setup player 0 golfer 0 controller 0 cpu 0 shirt 0");
    ASSERT_NE(Find(log, "setup player 1 golfer 1 controller 0 cpu 0 shirt 0", first), std::string::npos)
        << "two human golfers on the remote\n" << log;

    const std::vector<std::string> lines = ClockLines(log);
    const std::vector<std::string> turn = {
        "var iHud.shotClockText 5", "sound 4", "var iHud.shotClockText 4", "sound 4", "var iHud.shotClockText 3",
        "sound 4", "var iHud.shotClockText 2", "sound 4", "var iHud.shotClockText 1", "sound 115", "sound 105",
    };
    // From the first "5" on: one whole turn, the stroke, the popup, the next clock.
    size_t at = 0;
    while (at < lines.size() && lines[at] != turn[0]) ++at;
    ASSERT_LT(at, lines.size()) << "the clock never started\n" << log;
    std::vector<std::string> expected = turn;
    expected.insert(expected.end(), {"shot player 0 hole 0 strokes 1 lie 0", "var iHud.shotClockText 0",
                                     "var popu.t Time's up! The stroke counts.", "screen popu open"});
    expected.insert(expected.end(), turn.begin(), turn.begin() + 3);
    std::vector<std::string> seen(lines.begin() + static_cast<std::ptrdiff_t>(at), lines.end());
    ASSERT_GE(seen.size(), expected.size()) << log;
    seen.resize(expected.size());
    EXPECT_EQ(seen, expected) << log;

    EXPECT_EQ(ClockLines(logs[1]), lines) << "the repeat run\n" << logs[1];
    ExpectSameFields(dirs, {2100});  // the expiry
}

}  // namespace
