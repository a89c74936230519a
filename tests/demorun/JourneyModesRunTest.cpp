// The round modes besides stroke play, as korvo headless plays them on the sample disc: each started from
// the main menu's game modes, one person and one computer golfer on the seventh hole alone (a par 3 over
// water), played to the mode's end: the card at the end of the round, the end-of-round screen and the main
// menu again. The screens come from the "screen SIGN open|closed" lines, the shots from the round log's
// "shot player" lines, the card's and the end-of-round screen's texts from KORVO_WATCH_VARIABLES' "var PATH
// TEXT" lines. Each script runs twice side by side: the round lines and frames at checkpoints are alike.
//
// The skill zone is started from the game-mode menu's skill-zone level on the sample disc's skill zone
// ("ZOZI"): one person, no computer golfer, no course or hole select, the game played until its balls are
// gone and the main menu again.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tests/demorun/KorvoRun.h"

namespace {

using namespace korvorun;

// The strap notice and the title; the main menu's game modes and the mode ROW rows down their list (stroke,
// match, skins, Stableford, ...); with COUNT the golfer-count menu takes its first row plus RIGHT_STEPS.
// Character select: the first panel takes the first golfer for the remote and readies; the pointer on the
// right half moves the remote to the second panel, which takes the next golfer with the computer as its
// controller and readies; A commits. The first course; its options set the holes to a choice (LEFT), and
// hole select moves DOWN twice on its three-column grid to the seventh hole, which A plays alone.
std::string ToTheRound(int row, bool count, int rightSteps) {
    std::vector<std::pair<int, std::string>> presses = {{150, "a"}, {250, "a"}, {350, "down"}, {400, "a"}};
    for (int i = 0; i < row; ++i) presses.emplace_back(440 + 20 * i, "down");
    presses.emplace_back(520, "a");
    if (count) {
        for (int i = 0; i < rightSteps; ++i) presses.emplace_back(620 + 20 * i, "right");
        presses.emplace_back(670, "a");
    }
    presses.insert(presses.end(), {{770, "a"}, {810, "a"}, {850, "a"}, {890, "a"}});
    return Presses(presses) + PointerAt(925, "0.5,0") + PointerAt(960, "none") +
           Presses({{970, "a"},
                    {1010, "right"},
                    {1050, "a"},
                    {1090, "left"},
                    {1130, "a"},
                    {1170, "a"},
                    {1210, "a"},
                    {1320, "a"},
                    {1420, "left"},
                    {1470, "a"},
                    {1570, "down"},
                    {1620, "down"},
                    {1670, "a"}});
}

// Full swings from field FROM on, one every PERIOD fields until TO: B held while the remote is raised and let
// go, a short jab along y that reads as a mishit: with the settings' first swing style about half strength
// (0.57), some 55 yards with the seventh hole's long irons and a pitch of some 20 yards pulled well left on
// the skill zone's range; a swing started while the person's golfer is not up does nothing. CROSS 115 fields after each start cuts a ball's flight short, and at the end
// of the round it closes the card and walks the end-of-round screen's levels.
std::string Swings(int from, int to, int period) {
    std::string s;
    auto sample = [&s](int f, const char* what) { s += "frame " + std::to_string(f) + "\nsample 0 " + what + "\n"; };
    for (int at = from; at <= to; at += period) {
        sample(at, "buttons=b acc=0,-1,0");
        sample(at + 30, "acc=0,-1.5,0");
        sample(at + 70, "acc=0,-0.9,0");
        sample(at + 80, "acc=0,-3,0");
        sample(at + 85, "buttons=none acc=0,-1,0");
        sample(at + 115, "buttons=a");
        sample(at + 120, "buttons=none");
    }
    return s;
}

// The strokes the log last reports for PLAYER on the seventh hole before position TO (-1 when none), and
// whether that stroke ended in the cup (lie 12: holed or picked up).
int Strokes(const std::string& log, int player, size_t to, bool* inCup = nullptr) {
    const std::string line = "korvo: shot player " + std::to_string(player) + " hole 6 strokes ";
    int strokes = -1;
    for (size_t p = log.find(line); p != std::string::npos && p < to; p = log.find(line, p + 1)) {
        strokes = std::atoi(log.c_str() + p + line.size());
        if (inCup) *inCup = log.compare(log.find(" lie ", p), 8, " lie 12\n") == 0;
    }
    return strokes;
}

// The stroke counts the log reports for PLAYER on the seventh hole before position TO, in order (each
// stroke's count with any penalty it took).
std::vector<int> StrokeCounts(const std::string& log, int player, size_t to) {
    const std::string line = "korvo: shot player " + std::to_string(player) + " hole 6 strokes ";
    std::vector<int> counts;
    for (size_t p = log.find(line); p != std::string::npos && p < to; p = log.find(line, p + 1))
        counts.push_back(std::atoi(log.c_str() + p + line.size()));
    return counts;
}

// The card's and the end-of-round screen's texts the runs watch.
const std::string kToggle = "iScoreCard.clipCommon.viewCard.txtTypeToggle";
const std::string kSkillsPop = "iHud.postShotLayerClip.skillsPop.popText.skillsPopText";
std::string Total(int line) { return "iScoreCard.scoreCardClip.scoreLineClip" + std::to_string(line) + ".txtScoreC"; }
std::string Cell(int line) {
    return "/scor/scor/scoreCardClip.scoreLineClip" + std::to_string(line) + ".score7.txtScore1";
}
std::string EndRow(int row, const char* field) {
    return "iEndGame.level1.menu.m" + std::to_string(row) + "." + field;
}
std::string Watched() {
    std::string w = kToggle + ";" + Total(1) + ";" + Total(2) + ";" + Cell(1) + ";" + Cell(2) +
                    ";iEndGame.hd;iEndGame.pn;iEndGame.mg";
    for (int row = 0; row < 7; ++row) w.append(";").append(EndRow(row, "t")).append(";").append(EndRow(row, "v"));
    for (int row = 0; row < 7; ++row) w.append(";iVMenu.menu.m").append(std::to_string(row)).append(".t");
    // The skill zone's pop-up after a shot: what the ball earned (or cost) where it stopped.
    return w + ";imcmu.q;imcmu.menu.m0.t;imcmu.menu.m1.t;" + kSkillsPop;
}

// The text a watched variable last showed before position TO ("" when never written).
std::string LastText(const std::string& log, const std::string& path, size_t to) {
    const std::string line = "korvo: var " + path + " ";
    const size_t p = log.rfind(line, to);
    if (p == std::string::npos) return "";
    return log.substr(p + line.size(), log.find('\n', p) - p - line.size());
}

// The lines of LINES found in LOG in order from FROM on; the position of the last, or npos with a failure
// naming the first missing line.
size_t InOrder(const std::string& log, const std::vector<std::string>& lines, size_t from) {
    size_t at = from;
    for (const std::string& line : lines) {
        at = Find(log, line, at);
        if (at == std::string::npos) {
            ADD_FAILURE() << "missing, in order: " << line << "\n" << log.substr(from == std::string::npos ? 0 : from);
            return at;
        }
    }
    return at;
}

// The Stableford points of a hole of par PAR played in STROKES (a player not in the cup counts par + 2).
int Points(int strokes, bool inCup, int par) {
    static const int kTable[6] = {8, 5, 2, 0, -1, -3};
    const int d = inCup ? strokes - par : 2;
    return kTable[(d < -3 ? -3 : d > 2 ? 2 : d) + 3];
}

// The person's tee shot (the honour is player 0's), the computer golfer's, then with the person up again
// (CROSS takes the computer's post-shot layer away) the pause menu's "Concede Hole" (START, four rows down,
// A) and "Yes" to its question (DOWN, A); CROSS from then on closes the card and walks the end-of-round
// screen's levels.
std::string TeeShotsThenConcede() {
    std::string s = Swings(2000, 2000, 150);
    s += Presses({{3550, "a"}, {3700, "plus"}, {3750, "down"}, {3770, "down"}, {3790, "down"}, {3810, "down"},
                  {3850, "a"}, {3930, "down"}, {3970, "a"}});
    std::vector<std::pair<int, std::string>> crosses;
    for (int field = 4150; field < 8150; field += 150) crosses.emplace_back(field, "a");
    return s + Presses(crosses);
}

// The pause menu of a person's turn in a mode that allows concessions, and the concession asked and taken.
void ExpectTheConcession(const std::string& log, size_t round) {
    const size_t pause = Find(log, "screen mvnu open", round);
    ASSERT_NE(pause, std::string::npos) << log.substr(round);
    size_t at = round;
    for (const char* entry : {"m0.t Resume", "m1.t Switch Sticks", "m2.t Options", "m3.t Scorecard",
                              "m4.t Concede Hole", "m5.t Quit"}) {
        at = Find(log, std::string("var iVMenu.menu.") + entry, at);
        EXPECT_LT(at, pause) << entry << "\n" << log.substr(round);
    }
    const size_t asked = Find(log, "screen mcmu open", Find(log, "var imcmu.q Concede this hole?", pause));
    ASSERT_NE(asked, std::string::npos) << log.substr(pause);
    EXPECT_NE(Find(log, "screen mcmu closed", asked), std::string::npos) << log.substr(asked);
}

class JourneyModes : public LongJourneyRun<JourneyModes> {
public:
    static constexpr const char* kDiscName = "korvo_modes";

protected:
    struct Journey {
        std::vector<std::string> logs;
        std::vector<fs::path> dirs;
        // The first run's save folder as the run found it (the settings file only).
        std::vector<std::pair<std::string, std::vector<uint8_t>>> saveBefore;
    };

    // Runs INPUT for FRAMES fields twice side by side in folders NAME0 and NAME1 (settings with the first
    // swing style, easy putting and no wind), dumping frames for the comparison of the two.
    static Journey Play(const std::string& name, const std::string& input, int frames) {
        Journey j;
        j.dirs = {root / (name + "0"), root / (name + "1")};
        for (const fs::path& d : j.dirs) {
            WriteSettings(d);
            EditOptions(d, [](GAME_OPTIONS_t& o) {
                o.swingStyle = static_cast<SWING_STYLE_e>(0);
                o.puttStyle = static_cast<PUTT_STYLE_e>(0);
                o.windStrength = 0.0f;
            });
        }
        j.saveBefore = SaveFolderBytes(j.dirs[0]);
        RunSetup setup;
        setup.input = input;
        setup.frames = frames;
        setup.dumpForRepeats = true;
        setup.watch = Watched();
        j.logs = RunAll(j.dirs, setup);
        return j;
    }

    // The way in, common to every mode: the golfer-selection screens, one person on the remote and one
    // computer golfer, the course and hole select, the round and its HUD. The position of the round's start.
    static size_t ExpectTheWayIn(const std::string& log, bool count) {
        std::vector<std::string> lines = {"screen MMnu open"};
        if (count) lines.emplace_back("screen numG open");
        for (const char* line : {"screen char open", "setup player 0 golfer 0 controller 0 cpu 0 shirt 0",
                                 "setup player 1 golfer 1 controller 9 cpu 1 shirt 0", "screen csel open",
                                 "screen mtgl open", "screen hsel open"})
            lines.emplace_back(line);
        if (InOrder(log, lines, 0) == std::string::npos) return std::string::npos;
        EXPECT_EQ(Find(log, "setup player 2"), std::string::npos) << "two golfers only\n" << log;
        const size_t round = log.find("korvo: top-level mode 6 ");
        EXPECT_NE(round, std::string::npos) << log;
        if (round == std::string::npos || Find(log, "screen mhud open", round) == std::string::npos) {
            ADD_FAILURE() << "no round with its HUD\n" << log;
            return std::string::npos;
        }
        return round;
    }

    // The end of the round from position FROM: the card, the end-of-round screen whose three levels CROSS
    // walks (the first the person's money of the round, row by row), and the main menu again. The position of
    // the front end's return.
    static size_t ExpectTheEnd(const std::string& log, size_t from, const std::string& name) {
        const size_t card = Find(log, "screen scor open", from);
        if (card == std::string::npos) {
            ADD_FAILURE() << "no card at the end of the round\n" << log.substr(from);
            return card;
        }
        const size_t end = InOrder(log, {"screen endg open", "var iEndGame.hd Round earnings", "var iEndGame.pn " + name,
                                         "screen scor closed"},
                                   card);
        if (end == std::string::npos) return end;
        // The money rows of the round's first level: what the round paid the person, each $0 on one hole.
        const char* const kRows[7] = {"Starting money", "Shot bonuses", "Hole bonuses", "Skins",
                                      "Course bonus", "Game bonuses", "Winnings"};
        for (int row = 0; row < 7; ++row) {
            EXPECT_EQ(LastText(log, EndRow(row, "t"), end), kRows[row]) << row;
        }
        const size_t frontEnd = log.find("korvo: top-level mode 3 ", end);
        if (frontEnd == std::string::npos) {
            ADD_FAILURE() << "the end-of-round screen was not left\n" << log.substr(card);
            return frontEnd;
        }
        int levels = 0;
        for (size_t p = Find(log, "screen endg open", card); p < frontEnd; p = Find(log, "screen endg open", p + 1))
            ++levels;
        EXPECT_EQ(levels, 3) << log.substr(card, frontEnd - card);
        EXPECT_NE(Find(log, "screen MMnu open", frontEnd), std::string::npos) << log.substr(frontEnd);
        return frontEnd;
    }

    // The repeat run: the same round lines, and the same picture every 250 fields from the round's start to
    // the front end's return.
    static void ExpectTheSameTwice(const Journey& j) {
        EXPECT_EQ(RoundLines(j.logs[1]), RoundLines(j.logs[0]));
        const std::string& log = j.logs[0];
        const std::string mode = "korvo: top-level mode ";
        const size_t round = log.find(mode + "6 at ");
        const size_t back = log.find(mode + "3 at ", round);
        ASSERT_NE(back, std::string::npos);
        const int first = ModeLineField(log, round);
        const int last = ModeLineField(log, back);
        ASSERT_GT(last, first);
        std::vector<int> fields;
        for (int field = first; field <= last; field += 250) fields.push_back(field);
        EXPECT_GT(fields.size(), 8u);
        ExpectSameFields(j.dirs, fields);
    }
};

}  // namespace

namespace {

// Stableford (fourth in the game-mode list; two golfers on the count menu): each golfer plays the par 3
// until the ball drops or par + 1 strokes are taken. The card at the end shows the points (its toggle offers
// the strokes), a golfer not in the cup scoring par + 2 (-3 points); the end-of-round screen shows the
// person's round, which pays nothing on one hole; the main menu again.
TEST_F(JourneyModes, StablefordOnOneHoleEndsAtParPlusOneAndShowsThePoints) {
    if (!korvorun::LongJourneysWanted()) GTEST_SKIP() << "long journey: scripts/journeys";
    const Journey j = Play("stableford", ToTheRound(3, true, 1) + Swings(2000, 6800, 150), 7000);
    ASSERT_FALSE(HasFailure());
    const std::string& log = j.logs[0];
    const size_t round = ExpectTheWayIn(log, true);
    ASSERT_NE(round, std::string::npos);

    const size_t card = Find(log, "screen scor open", round);
    ASSERT_NE(card, std::string::npos) << log.substr(round);
    int points[2];
    for (int p = 0; p < 2; ++p) {
        bool inCup = false;
        const int strokes = Strokes(log, p, card, &inCup);
        EXPECT_GE(strokes, 1) << p;
        // Every stroke is played below par + 1; a ball out of bounds adds a penalty stroke to the stroke that
        // put it there, so the count can end one past par + 1 (the person's third stroke does, at 5).
        const std::vector<int> counts = StrokeCounts(log, p, card);
        for (size_t s = 0; s + 1 < counts.size(); ++s)
            EXPECT_LT(counts[s], 4) << p << ": a stroke played at par + 1 or more";
        EXPECT_LE(strokes, 5) << p << ": a Stableford hole ends at par + 1 (or one penalty past it)";
        if (!inCup) {
            EXPECT_GE(strokes, 4) << p << ": a golfer leaves the hole only holed or at par + 1";
        }
        points[p] = Points(strokes, inCup, 3);
    }
    EXPECT_EQ(LastText(log, kToggle, card), "View Scores") << "the card shows the points";
    EXPECT_EQ(LastText(log, Total(1), card), std::to_string(points[0]));
    EXPECT_EQ(LastText(log, Total(2), card), std::to_string(points[1]));

    const size_t frontEnd = ExpectTheEnd(log, round, "Steady");
    ASSERT_NE(frontEnd, std::string::npos);
    EXPECT_EQ(LastText(log, "iEndGame.mg", frontEnd), "$0");
    ExpectTheSameTwice(j);
}

}  // namespace

namespace {

// Match play (second in the game-mode list; always two golfers, so character select comes at once): the
// person tees off, the computer golfer follows, and the person concedes the hole from the pause menu. The
// computer golfer wins the hole and with it the one-hole match; the card shows the match standing, the
// end-of-round screen the person's round (nothing paid on one hole); the main menu again.
TEST_F(JourneyModes, MatchPlayOnOneHoleIsConcededToTheComputerGolfer) {
    if (!korvorun::LongJourneysWanted()) GTEST_SKIP() << "long journey: scripts/journeys";
    const Journey j = Play("match", ToTheRound(1, false, 0) + TeeShotsThenConcede(), 6750);
    ASSERT_FALSE(HasFailure());
    const std::string& log = j.logs[0];
    const size_t round = ExpectTheWayIn(log, false);
    ASSERT_NE(round, std::string::npos);
    EXPECT_EQ(Find(log, "screen numG open"), std::string::npos) << "a match has two golfers";
    ExpectTheConcession(log, round);

    const size_t card = Find(log, "screen scor open", round);
    ASSERT_NE(card, std::string::npos) << log.substr(round);
    EXPECT_EQ(Strokes(log, 0, card), 1) << "the person conceded after the tee shot";
    EXPECT_EQ(Strokes(log, 1, card), 1);
    // The card's second line, the computer golfer's, stands one up; the person's line shows no standing.
    EXPECT_EQ(LastText(log, Total(2), card), "1 UP");
    EXPECT_EQ(LastText(log, Total(1), card), "");

    const size_t frontEnd = ExpectTheEnd(log, round, "Steady");
    ASSERT_NE(frontEnd, std::string::npos);
    EXPECT_EQ(LastText(log, "iEndGame.mg", frontEnd), "$0");
    ExpectTheSameTwice(j);
}

// Skins (third in the game-mode list; two golfers, the count menu's first row): the person tees off, the
// computer golfer follows, the person concedes the hole. The concession leaves one ball out of the cup, the
// computer golfer's, which is put in the cup with its one stroke: it wins the skin, and the one-hole game
// ends without a playoff. The end-of-round screen shows the person's round, no skins money; the main menu
// again.
TEST_F(JourneyModes, SkinsOnOneHoleIsWonByTheComputerGolferAfterTheConcession) {
    if (!korvorun::LongJourneysWanted()) GTEST_SKIP() << "long journey: scripts/journeys";
    const Journey j = Play("skins", ToTheRound(2, true, 0) + TeeShotsThenConcede(), 8250);
    ASSERT_FALSE(HasFailure());
    const std::string& log = j.logs[0];
    const size_t round = ExpectTheWayIn(log, true);
    ASSERT_NE(round, std::string::npos);
    ExpectTheConcession(log, round);

    const size_t card = Find(log, "screen scor open", round);
    ASSERT_NE(card, std::string::npos) << log.substr(round);
    EXPECT_EQ(Strokes(log, 0, card), 1) << "the person conceded after the tee shot";
    EXPECT_EQ(Strokes(log, 1, card), 1) << "the concession holes the computer golfer's ball";
    EXPECT_EQ(log.find("korvo: shot player ", Find(log, "screen mcmu closed", round)), log.find("korvo: shot player ", card))
        << "no stroke after the concession\n" << log.substr(round);

    const size_t frontEnd = ExpectTheEnd(log, round, "Steady");
    ASSERT_NE(frontEnd, std::string::npos);
    // The skin is won, so no playoff hole follows the card before the front end.
    EXPECT_GT(log.find("korvo: top-level mode 6 ", card), frontEnd) << "a playoff\n" << log.substr(card, frontEnd - card);
    EXPECT_EQ(LastText(log, EndRow(3, "v"), frontEnd), "$0") << "the person won no skin";
    ExpectTheSameTwice(j);
}

}  // namespace

namespace {

// The skill zone (the eleventh row of the game-mode list, a level of its own): its first row, target to
// target on the skill zone's first hole. Character select (one panel) takes the first golfer for the remote
// and readies; the game goes to its hole at once.
std::string ToTheSkillZone() {
    std::vector<std::pair<int, std::string>> presses = {{150, "a"}, {250, "a"}, {350, "down"}, {400, "a"}};
    for (int i = 0; i < 10; ++i) presses.emplace_back(440 + 20 * i, "down");
    presses.insert(presses.end(), {{660, "a"}, {720, "a"}, {820, "a"}, {860, "a"}});
    return Presses(presses);
}

// Target to target: five balls from the tee, each the half-strength mishit of Swings, a pitch of some 20
// yards pulled left that stops on the range about 30 yards from the first target (no ring: nothing earned,
// no ball won back); the ball goes back to the tee after each, and
// when the fifth is played the game is over. A skill-zone game has no card and no end-of-round screen of
// its own (its end-of-game flag is off): the hole ends and the front end takes over, at the main menu with
// its game-mode level.
TEST_F(JourneyModes, ASkillZoneGameOfTargetToTargetEndsWhenItsFiveBallsAreGone) {
    if (!korvorun::LongJourneysWanted()) GTEST_SKIP() << "long journey: scripts/journeys";
    const Journey j = Play("skillzone", ToTheSkillZone() + Swings(1100, 2700, 400), 3500);
    ASSERT_FALSE(HasFailure());
    const std::string& log = j.logs[0];
    const size_t setup = InOrder(log,
                                 {"screen MMnu open", "screen mcnu open", "screen mcnu open", "screen mcnu open",
                                  "screen char open", "setup player 0 golfer 0 controller 0 cpu 0 shirt 0"},
                                 0);
    ASSERT_NE(setup, std::string::npos);
    const size_t round = log.find("korvo: top-level mode 6 ", setup);
    ASSERT_NE(round, std::string::npos) << log.substr(setup);
    // One golfer, no count menu, no computer golfer and no course, options or hole select on the way.
    for (const char* line : {"screen numG open", "screen csel open", "screen mtgl open", "screen hsel open",
                             "setup player 1"})
        EXPECT_EQ(Find(log, line), std::string::npos) << line << "\n" << log;
    ASSERT_NE(Find(log, "screen mhud open", round), std::string::npos) << log.substr(round);

    // The five balls, all from the skill zone's first hole (hole 0), each counted as the game's stroke.
    size_t at = round;
    for (int ball = 1; ball <= 5; ++ball) {
        const std::string line = "korvo: shot player 0 hole 0 strokes " + std::to_string(ball) + " lie ";
        at = log.find(line, at);
        ASSERT_NE(at, std::string::npos) << "ball " << ball << "\n" << log.substr(round);
    }
    EXPECT_EQ(log.find("korvo: shot player 0 hole 0 strokes 6 ", at), std::string::npos) << "five balls only";
    EXPECT_EQ(log.find("korvo: shot player 1 "), std::string::npos);
    // The game's score: each ball stops on the range (lie 1) well short of the first target, which no pop-up
    // ever reports: nothing earned, no ball won back.
    for (size_t p = log.find("korvo: shot player 0 hole 0 strokes ", round); p != std::string::npos;
         p = log.find("korvo: shot player 0 hole 0 strokes ", p + 1)) {
        const size_t lie = log.find(" lie ", p);
        EXPECT_EQ(log.compare(lie, 7, " lie 1\n"), 0) << log.substr(p, 80);
        const size_t ball = log.find("korvo: ball player 0 at ", p);
        ASSERT_NE(ball, std::string::npos);
        const size_t cup = log.find(" cup ", ball);
        EXPECT_GT(std::atof(log.c_str() + cup + 5), 10.0) << log.substr(ball, 80);
    }
    for (size_t p = log.find("korvo: var " + kSkillsPop + " "); p != std::string::npos;
         p = log.find("korvo: var " + kSkillsPop + " ", p + 1))
        EXPECT_EQ(log[p + 12 + kSkillsPop.size()], '\n') << "a pop-up: " << log.substr(p, 120);

    // The game's end: no card, no end-of-round screen; the front end again with its main menu.
    const size_t back = log.find("korvo: top-level mode 3 at ", at);
    ASSERT_NE(back, std::string::npos) << log.substr(at);
    EXPECT_EQ(log.find("korvo: top-level mode 6 ", at), std::string::npos) << "no second hole";
    for (const char* line : {"screen scor open", "screen endg open"})
        EXPECT_EQ(Find(log, line, round), std::string::npos) << line << "\n" << log.substr(round);
    EXPECT_NE(Find(log, "screen MMnu open", back), std::string::npos) << log.substr(back);
    ExpectTheSameTwice(j);
}

// Target to target with the club and shot type changed before each ball: 1 twice steps the shot type
// (pitch, flop, then the next the lie allows) and DOWN six times steps the club, from field AT - 200 on,
// then the sit-down swing of Swings with its strike on z (P g, y resting at -1) and CROSS 165 fields on.
// The presses land on whatever set-up the golfer has when they come, so the balls differ: measured, the
// first is a full swing with club 5 out of bounds, the second a punch with club 5, the third a pitch with
// club 24, and the fourth a flop with club 18 (strength 0.711) that stops at (-10.2, 31.8) in the blue ring
// of the first target, 14 yards from its cup. (The plain pitch the set-up chooses for the first target
// leaves the face turned 45 degrees, so it flies some 35 degrees left of the aim whatever the strike.)
std::string SetUpAndSwing(int at, const char* strike) {
    std::vector<std::pair<int, std::string>> presses = {{at - 200, "1"}, {at - 170, "1"}};
    for (int i = 0; i < 6; ++i) presses.emplace_back(at - 140 + 15 * i, "down");
    std::string s = Presses(presses);
    auto sample = [&s](int f, const std::string& what) { s += "frame " + std::to_string(f) + "\nsample 0 " + what + "\n"; };
    sample(at, "buttons=b acc=0,-1,0");
    sample(at + 30, "acc=0,-1.5,0");
    sample(at + 70, "acc=0,-0.9,0");
    sample(at + 80, std::string("acc=0,-1,") + strike);
    sample(at + 130, "buttons=none acc=0,-1,0");
    sample(at + 165, "buttons=a");
    sample(at + 170, "buttons=none");
    return s;
}

// A ball that stops in a ring of the target due next earns: the fourth ball's blue ring adds three balls
// to the five (eight in all, the game ends after the eighth) and the next target (the second, 50-65 yards
// out) becomes the one due, so no later ball earns. The game puts the ring's pop-up up for that ball alone:
// the ring's name, the money and the balls earned, in the HUD movie's "skillsPop" clip.
TEST_F(JourneyModes, ASkillZoneBallInTheFirstTargetsBlueRingEarnsThreeMoreBalls) {
    if (!korvorun::LongJourneysWanted()) GTEST_SKIP() << "long journey: scripts/journeys";
    std::string input = ToTheSkillZone();
    for (int ball = 0; ball < 8; ++ball) input += SetUpAndSwing(1400 + 500 * ball, ball == 2 ? "-3" : "-2");
    const Journey j = Play("skillzoneearn", input, 5500);
    ASSERT_FALSE(HasFailure());
    const std::string& log = j.logs[0];
    const size_t round = log.find("korvo: top-level mode 6 ");
    ASSERT_NE(round, std::string::npos) << log;
    const std::string shot = "korvo: shot player 0 hole 0 strokes ";
    std::vector<size_t> balls;
    for (size_t p = log.find(shot, round); p != std::string::npos; p = log.find(shot, p + 1)) balls.push_back(p);
    ASSERT_EQ(balls.size(), 8u) << "five balls and the three the blue ring earned\n" << log.substr(round);
    auto cup = [&log](size_t from) {
        const size_t ball = log.find("korvo: ball player 0 at ", from);
        return ball == std::string::npos ? -1.0 : std::atof(log.c_str() + log.find(" cup ", ball) + 5);
    };
    // The fourth ball: a flop with club 18, at rest on the range within the first target's rings.
    const size_t swing = log.rfind("korvo: swing player 0 ", balls[3]);
    ASSERT_NE(swing, std::string::npos);
    const std::string flop = "korvo: swing player 0 club 18 type 5 ";
    EXPECT_EQ(log.compare(swing, flop.size(), flop), 0) << log.substr(swing, 100);
    EXPECT_EQ(log.compare(log.find(" lie ", balls[3]), 7, " lie 1\n"), 0) << log.substr(balls[3], 80);
    EXPECT_LT(cup(balls[3]), 15.0) << "in the rings of the first target";
    // The balls before it missed the first target's rings; those after it are measured to the second target.
    for (int b : {0, 1, 2}) EXPECT_GT(cup(balls[b]), 15.0) << b;
    for (int b : {4, 5, 6, 7}) EXPECT_GT(cup(balls[b]), 40.0) << b;
    // The pop-up's text, once and for the fourth ball only: the ring, the money, the three balls earned.
    const std::string var = "korvo: var " + kSkillsPop + " ";
    std::vector<size_t> popUps;
    for (size_t p = log.find(var, round); p != std::string::npos; p = log.find(var, p + 1))
        if (log[p + var.size()] != '\n') popUps.push_back(p);
    ASSERT_EQ(popUps.size(), 1u) << log.substr(round);
    const std::string text = log.substr(popUps[0] + var.size(), log.find('\n', log.find('\n', popUps[0]) + 1) -
                                                                       popUps[0] - var.size());
    EXPECT_EQ(text.rfind("Blue ring: $", 0), 0u) << text;
    EXPECT_NE(text.find("\n3_Bonus balls"), std::string::npos) << text;
    EXPECT_GT(popUps[0], swing);
    EXPECT_LT(popUps[0], balls[4]);
    EXPECT_EQ(log.find("korvo: ZifSetInternalVariable: \"" + kSkillsPop), std::string::npos) << "the write is taken";
    // The game's end: the front end and its main menu, no card and no end-of-round screen.
    const size_t back = log.find("korvo: top-level mode 3 at ", balls.back());
    ASSERT_NE(back, std::string::npos) << log.substr(balls.back());
    for (const char* line : {"screen scor open", "screen endg open"})
        EXPECT_EQ(Find(log, line, round), std::string::npos) << line;
    EXPECT_NE(Find(log, "screen MMnu open", back), std::string::npos) << log.substr(back);
    ExpectTheSameTwice(j);
}

}  // namespace

namespace {

// Mini golf (the twelfth row of the game-mode list): one golfer on the count menu's first row; character
// select (one panel) takes the first golfer for the remote and readies, and the game goes on to the
// putting course at once (no course, options or hole select: the mode plays all 18 holes of "PUTT").
std::string ToMiniGolf() {
    std::vector<std::pair<int, std::string>> presses = {{150, "a"}, {250, "a"}, {350, "down"}, {400, "a"}};
    for (int i = 0; i < 11; ++i) presses.emplace_back(440 + 20 * i, "down");
    presses.insert(presses.end(), {{690, "a"}, {790, "a"}, {890, "a"}, {930, "a"}});
    return Presses(presses);
}

// Putts from field FROM on until TO, one every 250 fields, B held throughout: B at rest for 60 fields (the
// golfer who comes to the ball meanwhile addresses it B held), the remote raised for 34 fields (a short
// backswing), eased, then a soft strike: with the easy putting style about the weakest putt that strikes,
// pulled to about the length the putt needs. A putt begun while the golfer is not at the ball does nothing.
// CROSS 200 fields after each start closes the card between holes (and at the end of the round the card and
// the end-of-round screen's levels).
std::string Putts(int from, int to) {
    std::string s;
    auto sample = [&s](int f, const char* what) { s += "frame " + std::to_string(f) + "\nsample 0 " + what + "\n"; };
    for (int at = from; at <= to; at += 250) {
        sample(at, "buttons=b acc=0,-1,0");
        sample(at + 60, "acc=0,-1.5,0");
        sample(at + 94, "acc=0,-0.9,0");
        sample(at + 119, "acc=0,-1.1,0");
        sample(at + 129, "buttons=none acc=0,-1,0");
        sample(at + 200, "buttons=a");
        sample(at + 205, "buttons=none");
    }
    return s;
}

}  // namespace

namespace {

// The whole putting course: every hole putted until the ball drops (or the ten-stroke limit picks it up),
// in order; the card after every hole, its total the strokes so far, closed by CROSS; after the last hole's
// card the front end and its main menu: mini golf shows no end-of-round screen (the card's end hands
// straight to the front end's loading screen), pays no money and, with a roster golfer and no profile,
// saves nothing (the save folder keeps the settings file the run began with, byte for byte). The mode has
// no concession and no hole choice, so the journey is the full 18 holes. The course plays its three
// designs in turn and these putts play each the same way every time: the straight ten-yard putt and the
// third design in one putt (750 fields a hole), the second design in two (1,250 fields): 24 strokes in
// all. Measured: the first hole starts at field 1,040 (its golfers load behind the ball screen, and each
// hole's end darkens the picture over 30 fields), the last putt cycle (16,000) closes the last card with
// its CROSS at 16,200 and the front end takes over at 16,253; the run ends at 16,600 with no putt cycle
// after that one, so no CROSS can take the main menu anywhere.
TEST_F(JourneyModes, MiniGolfPlaysTheEighteenPuttingHolesAndReturnsToTheMainMenu) {
    if (!korvorun::LongJourneysWanted()) GTEST_SKIP() << "long journey: scripts/journeys";
    constexpr int kFrames = 16600;
    const Journey j = Play("minigolf", ToMiniGolf() + Putts(1000, kFrames - 550), kFrames);
    ASSERT_FALSE(HasFailure());
    const std::string& log = j.logs[0];
    // One golfer on the count menu, no computer golfer, no course, options or hole select on the way.
    const size_t setup = InOrder(log,
                                 {"screen MMnu open", "screen numG open", "screen char open",
                                  "setup player 0 golfer 0 controller 0 cpu 0 shirt 0"},
                                 0);
    ASSERT_NE(setup, std::string::npos);
    for (const char* line : {"screen csel open", "screen mtgl open", "screen hsel open", "setup player 1"})
        EXPECT_EQ(Find(log, line), std::string::npos) << line << "\n" << log;
    const size_t round = log.find("korvo: top-level mode 6 ", setup);
    ASSERT_NE(round, std::string::npos) << log.substr(setup);
    ASSERT_NE(Find(log, "screen mhud open", round), std::string::npos) << log.substr(round);

    // The holes in order, each finished in the cup within the stroke limit and followed by the card, whose
    // total is the strokes so far; no stroke on a hole after its ball dropped.
    size_t at = round;
    int total = 0;
    for (int hole = 0; hole < 18; ++hole) {
        const std::string shot = "korvo: shot player 0 hole " + std::to_string(hole) + " strokes ";
        size_t p = log.find(shot, at);
        ASSERT_NE(p, std::string::npos) << "no stroke on hole " << hole << "\n" << log.substr(at);
        int strokes = 0;
        for (; p != std::string::npos; p = log.find(shot, p + 1)) {
            strokes = std::atoi(log.c_str() + p + shot.size());
            if (log.compare(log.find(" lie ", p), 8, " lie 12\n") == 0) break;
        }
        ASSERT_NE(p, std::string::npos) << "hole " << hole << " was not finished\n" << log.substr(at);
        EXPECT_LE(strokes, 10) << hole;
        static constexpr int kPuttsByDesign[3] = {1, 2, 1};
        EXPECT_EQ(strokes, kPuttsByDesign[hole % 3]) << "the putts on hole " << hole;
        EXPECT_EQ(log.find(shot, p + 1), std::string::npos) << "a stroke on hole " << hole << " after the drop";
        const size_t card = Find(log, "screen scor open", p);
        ASSERT_NE(card, std::string::npos) << "no card after hole " << hole << "\n" << log.substr(p);
        const size_t next = log.find("korvo: shot player 0 hole " + std::to_string(hole + 1) + " ", p);
        if (hole < 17) {
            EXPECT_LT(card, next) << "the card comes before hole " << hole + 1;
        }
        total += strokes;
        // The total the card showed while it was open (closing the last card clears its texts).
        const size_t shown = Find(log, "screen scor closed", card);
        EXPECT_EQ(LastText(log, Total(1), shown == std::string::npos ? log.size() : shown), std::to_string(total))
            << "the card's total after hole " << hole;
        at = card;
    }
    EXPECT_EQ(log.find("korvo: shot player 0 hole 18 "), std::string::npos) << "eighteen holes";
    EXPECT_EQ(total, 24) << "the round's score";

    const size_t frontEnd = log.find("korvo: top-level mode 3 at ", at);
    ASSERT_NE(frontEnd, std::string::npos) << "the round was not left\n" << log.substr(at);
    EXPECT_EQ(Find(log, "screen endg open", round), std::string::npos) << log.substr(at);
    EXPECT_NE(Find(log, "screen MMnu open", frontEnd), std::string::npos) << log.substr(frontEnd);
    EXPECT_EQ(log.find("korvo: top-level mode 6 ", frontEnd), std::string::npos) << "no second round";
    // No profile plays, so the round's end writes nothing to the save folder.
    EXPECT_TRUE(SaveFolderBytes(j.dirs[0]) == j.saveBefore) << "the save folder changed";
    ExpectTheSameTwice(j);
}

}  // namespace

namespace {

// The timed game on the skill zone's first hole, launched from a row of the skill-zone level whose game is
// the timed one (mode 14), the level's fourth row ("Against the clock"; KORVO_TIMED_ROW names another row,
// counted from 0). Character select (one panel) goes on to loading; the
// golfer plays two balls from the tee, the half-strength mishit pitches of Swings (each stops on the range,
// whose surface earns five seconds), and
// then stands at the ball while the 90-second clock runs down: at zero the time is up, the ball at the tee
// is closed out and the game is over, without card or end-of-round screen, and the main menu again.
TEST_F(JourneyModes, ATimedSkillZoneGameEndsWhenItsNinetySecondsAreGone) {
    if (!korvorun::LongJourneysWanted()) GTEST_SKIP() << "long journey: scripts/journeys";
    const int row = std::getenv("KORVO_TIMED_ROW") ? std::atoi(std::getenv("KORVO_TIMED_ROW")) : 3;
    std::vector<std::pair<int, std::string>> presses = {{150, "a"}, {250, "a"}, {350, "down"}, {400, "a"}};
    for (int i = 0; i < 10; ++i) presses.emplace_back(440 + 20 * i, "down");
    presses.emplace_back(660, "a");
    for (int i = 0; i < row; ++i) presses.emplace_back(690 + 20 * i, "down");
    presses.insert(presses.end(), {{700 + 20 * row, "a"}, {820, "a"}, {860, "a"}});
    const Journey j = Play("timed", Presses(presses) + Swings(1100, 1500, 400), 7500);
    ASSERT_FALSE(HasFailure());
    const std::string& log = j.logs[0];
    const size_t setup = InOrder(log,
                                 {"screen MMnu open", "screen mcnu open", "screen mcnu open", "screen mcnu open",
                                  "screen char open", "setup player 0 golfer 0 controller 0 cpu 0 shirt 0"},
                                 0);
    ASSERT_NE(setup, std::string::npos);
    const std::string mode = "korvo: top-level mode ";
    const size_t round = log.find(mode + "6 at ", setup);
    ASSERT_NE(round, std::string::npos) << log.substr(setup);
    for (const char* line : {"screen numG open", "screen csel open", "screen mtgl open", "screen hsel open",
                             "setup player 1"})
        EXPECT_EQ(Find(log, line), std::string::npos) << line << "\n" << log;
    ASSERT_NE(Find(log, "screen mhud open", round), std::string::npos) << log.substr(round);

    // The two balls, from the first hole; then the time up with the golfer at the ball.
    int balls = 0;
    size_t last = round;
    for (size_t p = log.find("korvo: shot player 0 hole 0 strokes ", round); p != std::string::npos;
         p = log.find("korvo: shot player 0 hole 0 strokes ", p + 1)) {
        ++balls;
        last = p;
    }
    EXPECT_EQ(balls, 2) << log.substr(round);
    for (size_t p = log.find("korvo: shot player 0 hole 0 strokes ", round); p != std::string::npos;
         p = log.find("korvo: shot player 0 hole 0 strokes ", p + 1))
        EXPECT_EQ(log.compare(log.find(" lie ", p), 7, " lie 1\n"), 0) << "on the range\n" << log.substr(p, 80);
    const size_t up = log.find("korvo: skill zone: player 0 time up", last);
    ASSERT_NE(up, std::string::npos) << log.substr(last);
    const size_t back = log.find(mode + "3 at ", up);
    ASSERT_NE(back, std::string::npos) << "the game did not end\n" << log.substr(last);
    const int first = ModeLineField(log, round);
    const int end = ModeLineField(log, back);
    EXPECT_GE(end - first, 5000) << "ninety seconds of 50 fields and the five each ball on the range earned";
    EXPECT_EQ(log.find("korvo: shot player ", back), std::string::npos);
    EXPECT_EQ(log.find(mode + "6 ", last), std::string::npos) << "no second hole";
    for (const char* line : {"screen scor open", "screen endg open"})
        EXPECT_EQ(Find(log, line, round), std::string::npos) << line << "\n" << log.substr(round);
    EXPECT_NE(Find(log, "screen MMnu open", back), std::string::npos) << log.substr(back);
    ExpectTheSameTwice(j);
}

}  // namespace
