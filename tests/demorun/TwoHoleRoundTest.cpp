// korvo headless on the sample disc: a stroke-play round of two holes for one human golfer, driven by an
// input script, from the main menu through the first hole to the scorecard between the holes, its
// continue prompt, its first hole's cell and total, its closing; the second hole, the card at the end of
// the round with both holes' cells and their total, the end-of-round screen and the way back to the main
// menu. The card's prompt and texts come from KORVO_WATCH_VARIABLES' "var PATH TEXT" lines; the run is
// made twice side by side and the two logs' round lines compared.
#include <cstdlib>

#include "tests/demorun/KorvoRun.h"

namespace {

using namespace korvorun;

class TwoHoleRound : public KorvoRun {
protected:
    static void SetUpTestSuite() { BuildDisc("korvo_twohole"); }
    static void TearDownTestSuite() {
        if (!std::getenv("KORVO_KEEP_RUNS")) KorvoRun::TearDownTestSuite();
    }
};

// Stroke play for one golfer: the strap notice and the title, the main menu's game modes, stroke, one
// golfer; character select takes the first golfer and readies; the first course; its options (LEFT on the
// first row) accepted; hole select ticks two holes (B, DOWN, B) and starts the round on them.
const std::vector<std::pair<int, std::string>> kMenus = {
    {150, "a"},  {250, "a"},  {350, "down"}, {400, "a"},  {500, "a"},  {650, "a"},  {750, "a"},  {790, "a"},
    {900, "a"},  {1000, "left"}, {1050, "a"}, {1150, "b"}, {1200, "down"}, {1250, "b"}, {1300, "a"},
};

// Full swings from field FROM on, one every PERIOD fields until TO: B held while the remote is raised
// (the accelerometer's pull grows for 32 fields, eases for 25, then drops sharply) and let go; with the
// settings' first swing style the ball is struck about 107 fields after B. On the green the same motion
// is a putt: a putt strikes only after the club has eased back for more than 20 fields. A swing started while the golfer is not
// ready does nothing. CROSS 115 fields after each start cuts the ball's flight short (the ball comes to
// rest at once), and between holes and at the round's end it continues the card and walks the
// end-of-round screen's levels.
std::string Swings(int from, int to, int period) {
    std::string s;
    auto sample = [&s](int f, const char* what) { s += "frame " + std::to_string(f) + "\nsample 0 " + what + "\n"; };
    for (int at = from; at <= to; at += period) {
        sample(at, "buttons=b acc=0,-1,0");
        sample(at + 30, "acc=0,-1.5,0");
        sample(at + 62, "acc=0,-0.9,0");
        sample(at + 87, "acc=0,-3,0");
        sample(at + 92, "buttons=none acc=0,-1,0");
        sample(at + 115, "buttons=a");
        sample(at + 120, "buttons=none");
    }
    return s;
}

// The strokes the log last reports for round hole HOLE before position TO (-1 when none).
int Strokes(const std::string& log, int hole, size_t to) {
    const std::string line = "korvo: shot player 0 hole " + std::to_string(hole) + " strokes ";
    int strokes = -1;
    for (size_t p = log.find(line); p != std::string::npos && p < to; p = log.find(line, p + 1))
        strokes = std::atoi(log.c_str() + p + line.size());
    return strokes;
}

// The card's cell of round hole HOLE on the first line (hole 0 in column 1), written through the screen's
// own path, and the first line's round total.
std::string Cell(int hole) {
    return "/scor/scor/scoreCardClip.scoreLineClip1.score" + std::to_string(hole + 1) + ".txtScore1";
}
const std::string kFirstCell = Cell(0);
const std::string kTotal = "iScoreCard.scoreCardClip.scoreLineClip1.txtScoreC";

// A hole takes up to some 6,100 fields: the script's swings may hole out, or the hole runs to its stroke
// limit (soft putts often stop short), and a shot takes two swing periods (300 fields): the golfer's turn
// ends only once the HUD's post-shot layer, shown when the ball comes to rest, is taken away by the next
// CROSS. The main menu is back by field 15,000 at the latest. The script's presses
// go on in the main menu (into a new round); the checks end at the main menu.
TEST_F(TwoHoleRound, StrokePlayForOneGolferShowsTheCardsBetweenTheHolesAndAtTheEndAndGoesBackToTheMainMenu) {
    RunSetup setup;
    setup.input = Presses(kMenus) + Swings(1700, 16300, 150);
    setup.frames = 16500;
    // The second hole ticked (DOWN on hole select's three-column grid) is hole 3, in column 4.
    setup.watch = "iScoreCard.clipCommon.viewContinue._visible;" + kFirstCell + ";" + Cell(3) + ";" + kTotal;
    std::vector<fs::path> dirs = {root / "round0", root / "round1"};
    for (const fs::path& d : dirs) {
        WriteSettings(d);
        EditOptions(d, [](GAME_OPTIONS_t& o) { o.swingStyle = static_cast<SWING_STYLE_e>(0); });
    }
    const std::vector<std::string> logs = RunAll(dirs, setup);
    const std::string& log = logs[0];
    ASSERT_NE(Find(log, "setup player 0 golfer 0 controller 0 cpu 0 shirt 0"), std::string::npos) << log;
    const size_t round = log.find("korvo: top-level mode 6 ");
    ASSERT_NE(round, std::string::npos) << log;

    // The first hole played out (or picked up at the stroke limit), then the card between the holes: its
    // continue prompt comes once the next hole has loaded and CROSS takes it away; the next hole starts.
    const size_t between = Find(log, "screen scor open", round);
    ASSERT_NE(between, std::string::npos) << "the card between the holes\n" << log;
    const int strokes = Strokes(log, 0, between);
    ASSERT_GT(strokes, 0) << log;
    // The card, filled as it opens, shows the first hole's strokes in its first cell and as the round's
    // total so far.
    const size_t holeOver = log.rfind("korvo: top-level mode 7 ", between);
    ASSERT_NE(holeOver, std::string::npos) << log;
    for (const std::string& cell : {kFirstCell, kTotal})
        EXPECT_NE(Find(log, "var " + cell + " " + std::to_string(strokes), holeOver), std::string::npos)
            << cell << "\n" << log.substr(holeOver, 3000);
    const size_t prompt = Find(log, "var iScoreCard.clipCommon.viewContinue._visible 1", between);
    ASSERT_NE(prompt, std::string::npos) << log;
    const size_t continued = Find(log, "var iScoreCard.clipCommon.viewContinue._visible 0", prompt);
    ASSERT_NE(continued, std::string::npos) << "CROSS continues\n" << log;
    const size_t next = log.find("korvo: top-level mode 6 ", continued);
    ASSERT_NE(next, std::string::npos) << "the second hole starts\n" << log;
    EXPECT_NE(Find(log, "screen scor closed", continued), std::string::npos) << "the card closes\n" << log;
    const std::string shot = "korvo: shot player 0 hole ";
    const size_t secondShot = log.find(shot, next);
    ASSERT_NE(secondShot, std::string::npos) << log;
    const int secondHole = std::atoi(log.c_str() + secondShot + shot.size());
    EXPECT_GT(secondHole, 0) << "the second of the two holes ticked";

    // The second hole played out, the card comes up at the end of the round: both holes' cells and their
    // total; CROSS takes it away and the end-of-round screen opens, whose levels CROSS walks until it leaves
    // for the front end's main menu.
    const size_t atEnd = Find(log, "screen scor open", next);
    ASSERT_NE(atEnd, std::string::npos) << "the card at the end of the round\n" << log.substr(next);
    const int secondStrokes = Strokes(log, secondHole, atEnd);
    ASSERT_GT(secondStrokes, 0) << log.substr(next);
    // The round's last shot line (the ball holed or picked up) comes before the card's texts are written.
    const size_t roundOver = log.rfind("korvo: shot player 0 hole ", atEnd);
    ASSERT_GT(roundOver, secondShot);
    // A cell is written only when its text changes: the first hole's cell may stand from the first card.
    const size_t firstCellAt = log.rfind("korvo: var " + kFirstCell + " ", atEnd);
    ASSERT_NE(firstCellAt, std::string::npos);
    EXPECT_EQ(std::atoi(log.c_str() + firstCellAt + 12 + kFirstCell.size()), strokes) << log.substr(firstCellAt, 200);
    EXPECT_NE(Find(log, "var " + Cell(secondHole) + " " + std::to_string(secondStrokes), roundOver),
              std::string::npos)
        << log.substr(roundOver, 3000);
    EXPECT_NE(Find(log, "var " + kTotal + " " + std::to_string(strokes + secondStrokes), roundOver), std::string::npos)
        << log.substr(roundOver, 3000);
    // The end-of-round screen opens as the card closes; each of its three levels logs its opening. CROSS on
    // the last level ends the round and the front end comes back with its main menu.
    EXPECT_NE(Find(log, "screen scor closed", atEnd), std::string::npos) << "CROSS closes the card\n" << log.substr(atEnd);
    const size_t endScreen = Find(log, "screen endg open", atEnd);
    ASSERT_NE(endScreen, std::string::npos) << "the end-of-round screen\n" << log.substr(atEnd);
    const size_t frontEnd = log.find("korvo: top-level mode 3 ", endScreen);
    ASSERT_NE(frontEnd, std::string::npos) << "back to the front end\n" << log.substr(endScreen);
    int levels = 0;
    for (size_t p = endScreen; p < frontEnd; p = Find(log, "screen endg open", p + 1)) ++levels;
    EXPECT_EQ(levels, 3) << log.substr(endScreen, frontEnd - endScreen);
    EXPECT_NE(Find(log, "screen MMnu open", frontEnd), std::string::npos) << log.substr(frontEnd);

    // The repeat run reads the same from the round's start on.
    EXPECT_EQ(RoundLines(logs[1]), RoundLines(log));
}

}  // namespace
