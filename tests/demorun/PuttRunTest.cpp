// korvo headless on the sample disc: a one-hole stroke-play round for one human golfer, driven by an input
// script, played to the cup: a full swing from the tee onto the green, then putts until the ball drops. The
// round log's hole-out line, the hole's score on the card, and the repeat run's log and dumped frames.
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "tests/demorun/KorvoRun.h"

namespace {

using namespace korvorun;

class PuttRun : public KorvoRun {
protected:
    static void SetUpTestSuite() { BuildDisc("korvo_puttrun"); }
    static void TearDownTestSuite() {
        if (!std::getenv("KORVO_KEEP_RUNS")) KorvoRun::TearDownTestSuite();
    }
};

// Stroke play for one golfer: the strap notice and the title, the main menu's game modes, stroke, one
// golfer; character select takes the first golfer and readies; the first course; its options (LEFT on the
// first row) accepted; hole select moves DOWN twice on its three-column grid, to the seventh hole (a par 3
// of about 150 yards over water), and A plays that hole alone.
const std::vector<std::pair<int, std::string>> kMenus = {
    {150, "a"}, {250, "a"},  {350, "down"},  {400, "a"},   {500, "a"},     {650, "a"},     {750, "a"},
    {790, "a"}, {900, "a"},  {1000, "left"}, {1050, "a"},  {1150, "down"}, {1200, "down"}, {1250, "a"},
};

// From field FIELD on: the remote's pull along its y axis (in g), and the buttons when given.
std::string Pull(int field, float y, const char* buttons = nullptr) {
    char line[96];
    std::snprintf(line, sizeof line, "frame %d\nsample 0 %s%s%sacc=0,%g,0\n", field, buttons ? "buttons=" : "",
                  buttons ? buttons : "", buttons ? " " : "", static_cast<double>(y));
    return line;
}

// The sit-down swing, B held throughout: the remote raised (-1.5 g) for TILT fields takes the club back
// (about 0.003 of the backswing a field), eased to -0.9 g, then the strike.
//
// A full swing strikes on a sharp rise of the pull past 2.2 g; its force is what the pull holds after the
// strike (the motion history is cleared at the strike), over 4.9 g, and counts half of the shot's power, the
// backswing the other half. A backswing of 40 fields (0.94 of a full one) and -4.8 g held for 20 fields
// (0.98 of the full force) give 96 %: the 8 iron's distance, onto the green.
std::string FullSwing(int at) {
    return Pull(at, -1.0f, "b") + Pull(at + 30, -1.5f) + Pull(at + 70, -0.9f) + Pull(at + 80, -4.8f) +
           Pull(at + 100, -1.0f, "none");
}

// A putt strikes only once the putter is more than 0.09 of the way back (about 8 fields raised), and either
// on a rise of the pull that keeps rising for four fields or, as here, on any pull past 1.08 g after more than
// 20 fields eased below 1.01 g. Its strength is (0.7 backswing + 0.3 force) to the power 2.5; with the easy
// putting style any strength up to about one and a half times the one the putt needs is pulled to that one,
// so a backswing of 34 fields raised (0.37 of a full one) and a soft strike (-1.1 g) give a short putt its
// own strength, each putt leaving a shorter one (or dropping). B is held at rest for 60 fields first: the golfer who comes to the ball meanwhile
// (up to 45 fields after B) addresses it B held, 15 fields on, and the putt goes as from the ball.
std::string Putt(int at) {
    return Pull(at, -1.0f, "b") + Pull(at + 60, -1.5f) + Pull(at + 94, -0.9f) + Pull(at + 119, -1.1f) +
           Pull(at + 129, -1.0f, "none");
}

// The putts, 687 fields apart: the golfer stands at the ball at field 2564 after the tee shot and again 370
// to 570 fields after each putt is struck (about 157 fields after the putt starts), so each putt finds the
// golfer at the ball or arriving within its first 45 fields. The tee shot leaves a short putt: the second
// putt drops (the third stroke) and the card opens before the last putt's presses, which strike nothing.
const int kPutts[] = {2560, 3247, 3934, 4621};
constexpr int kFrames = 5100;

// The card's total for the golfer and its cell of the seventh hole, written through the screen's own path.
const std::string kTotal = "iScoreCard.scoreCardClip.scoreLineClip1.txtScoreC";
const std::string kCell = "/scor/scor/scoreCardClip.scoreLineClip1.score7.txtScore1";

// The tee shot lands on the green about three yards from the pin and the putts follow (the second or third
// drops). The hole-out line comes
// after a putt from the green, the card that follows shows the strokes in the hole's cell and as the total,
// and the repeat run reads and draws the same.
TEST_F(PuttRun, AOneHoleRoundIsPuttedOutAndTheCardShowsTheScore) {
    RunSetup setup;
    setup.input = Presses(kMenus) + FullSwing(1600);
    for (int at : kPutts) setup.input += Putt(at);
    setup.frames = kFrames;
    setup.dumpForRepeats = true;
    setup.watch = kTotal + ";" + kCell;
    std::vector<fs::path> dirs = {root / "putt0", root / "putt1"};
    for (const fs::path& d : dirs) {
        WriteSettings(d);
        EditOptions(d, [](GAME_OPTIONS_t& o) {
            o.swingStyle = static_cast<SWING_STYLE_e>(0);
            o.puttStyle = static_cast<PUTT_STYLE_e>(0);  // easy putting
            o.windStrength = 0.0f;
        });
    }
    const std::vector<std::string> logs = RunAll(dirs, setup);
    const std::string& log = logs[0];
    const size_t round = log.find("korvo: top-level mode 6 ");
    ASSERT_NE(round, std::string::npos) << log;

    // The hole-out: the ball in the cup (lie 12) after a stroke from the green (lie 9).
    const std::string shot = "korvo: shot player 0 hole 6 strokes ";
    const size_t tee = log.find(shot, round);
    ASSERT_NE(tee, std::string::npos) << log;
    EXPECT_EQ(log.substr(tee + shot.size(), log.find('\n', tee) - tee - shot.size()), "1 lie 9")
        << "the tee shot onto the green";
    size_t holed = std::string::npos, before = tee;
    for (size_t p = tee; p != std::string::npos; p = log.find(shot, p + 1)) {
        if (log.compare(log.find(" lie ", p), 8, " lie 12\n") == 0) {
            holed = p;
            break;
        }
        before = p;
    }
    ASSERT_NE(holed, std::string::npos) << "no putt dropped\n" << log.substr(round);
    EXPECT_NE(log.find(" lie 9\n", before), std::string::npos);
    EXPECT_LT(log.find(" lie 9\n", before), holed) << "the stroke before the hole-out was from the green";
    const int strokes = std::atoi(log.c_str() + holed + shot.size());
    EXPECT_GE(strokes, 2);
    EXPECT_LE(strokes, 1 + static_cast<int>(std::size(kPutts)));
    EXPECT_EQ(log.find(shot, holed + 1), std::string::npos) << "no stroke after the ball dropped";

    // The card after the hole: the strokes in the seventh hole's cell and as the round's total.
    for (const std::string& v : {kCell, kTotal})
        EXPECT_NE(Find(log, "var " + v + " " + std::to_string(strokes), holed), std::string::npos)
            << v << "\n" << log.substr(holed);

    // The repeat run: the same round lines, and the same picture every 100 fields from the round's start.
    EXPECT_EQ(RoundLines(logs[1]), RoundLines(log));
    const int first = ModeLineField(log, round);
    ASSERT_GT(first, 0);
    std::vector<int> fields;
    for (int field = first; field <= kFrames; field += 100) fields.push_back(field);
    EXPECT_GT(fields.size(), 10u);
    ExpectSameFields(dirs, fields);
}

}  // namespace
