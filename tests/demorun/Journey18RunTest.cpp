// A stroke-play round of the sample course's 18 holes played to its end, as korvo headless takes a person
// through it (tests/demorun/RoundOf18.h holds the script): from a save folder with the settings and a
// profile, the title to the main menu, game modes, stroke play for one golfer, the profile's golfer on
// character select, the course with all 18 holes chosen; every hole played until the ball drops or is picked
// up at the shot limit, the card after each hole with the round's total so far, the end-of-round
// screen, the front end's save of the profile with the round credited to it, and the main menu again. The
// screens come from the "screen SIGN open|closed" lines of the log, the strokes from the round log's "shot
// player" lines, the texts from KORVO_WATCH_VARIABLES' "var PATH TEXT" lines, the statistics from the saved
// profile's bytes. The run is long (some 81,000 fields), so it runs once: no repeat to compare with.
#include <cstdlib>
#include <string>
#include <vector>

#include "career/UserInfo.h"
#include "tests/demorun/KorvoRun.h"
#include "tests/demorun/RoundOf18.h"

namespace {

using namespace korvorun;

class Journey18 : public LongJourneyRun<Journey18> {
public:
    static constexpr const char* kDiscName = "korvo_journey18";
};

// The text a watched variable last showed before position TO ("" when never written).
std::string LastText(const std::string& log, const std::string& path, size_t to) {
    const std::string line = "korvo: var " + path + " ";
    const size_t p = log.rfind(line, to);
    if (p == std::string::npos) return "";
    return log.substr(p + line.size(), log.find('\n', p) - p - line.size());
}

// The lines of LINES found in LOG in order from FROM on; the position of the last, or npos with a failure
// naming the first missing line.
size_t InOrder(const std::string& log, size_t from, const std::vector<std::string>& lines) {
    size_t at = from;
    for (const std::string& line : lines) {
        at = Find(log, line, at);
        if (at == std::string::npos) {
            ADD_FAILURE() << "missing, in order: " << line << "\n"
                          << log.substr(from == std::string::npos ? 0 : from, 20000);
            return at;
        }
    }
    return at;
}

const std::string kTotal = "iScoreCard.scoreCardClip.scoreLineClip1.txtScoreC";

TEST_F(Journey18, AStrokePlayRoundOfEighteenHolesIsPlayedToItsEndCreditedToTheProfileAndSaved) {
    if (!LongJourneysWanted()) GTEST_SKIP() << "long journey: scripts/journeys";
    const fs::path dir = root / "round18";
    std::string out;
    ASSERT_TRUE(round18::PrepareSaveFolder(Tool(), dir / "save", &out)) << out;
    // The profile's golfer has switched the caddie's tips off (MINUS on a tip), so the round's shots are
    // the ones the script was measured on: a tip before a shot would hold the swing and draw on the shots'
    // random numbers.
    EditProfile(dir, [](UserInfo& profile) { profile.SetUserFlag(USERFLAG_NO_CADDIE_TIPS, 1); });
    RunSetup setup;
    setup.input = round18::Script();
    setup.frames = round18::kFrames;
    setup.idleSeconds = 100.0f;
    setup.watch = kTotal + ";iTglMenu.menu.m0.t;iTglMenu.menu.m0.v;iEndGame.hd;iEndGame.pn;iEndGame.mg;imcmu.q;"
                           "imcmu.menu.m0.t";
    const std::string log = RunAll({dir}, setup)[0];
    ASSERT_FALSE(HasFailure());
    const std::string name = round18::kProfileName;

    // The way in: one golfer, the profile's (the created-golfer record 61), the course's options with its
    // 18 holes as they stand, and no hole select.
    const size_t options = InOrder(log, 0,
                                   {"screen titl open", "screen MMnu open", "screen numG open", "screen char open",
                                    "setup player 0 golfer 61 controller 0 cpu 0 shirt 0", "screen csel open",
                                    "var iTglMenu.menu.m0.t Holes", "screen mtgl open"});
    ASSERT_NE(options, std::string::npos);
    EXPECT_EQ(LastText(log, "iTglMenu.menu.m0.v", options), "All eighteen holes") << "the options' first row";
    EXPECT_EQ(Find(log, "setup player 1"), std::string::npos) << "one golfer";
    const size_t round = log.find("korvo: top-level mode 6 ", options);
    ASSERT_NE(round, std::string::npos) << "the round never started\n" << log.substr(options);
    EXPECT_EQ(Find(log, "screen hsel open", options), std::string::npos) << "all holes: no hole select";
    ASSERT_NE(Find(log, "screen mhud open", round), std::string::npos) << log.substr(round);

    // The holes in order, each ended in the cup (holed, or picked up at the shot limit: the tenth stroke,
    // penalty strokes counted, scored 11) and followed by its card, whose total is the round's so far; no stroke on a hole after its end.
    // The round is played for real: some holes end with the ball in the cup.
    size_t at = round;
    int total = 0, holedOut = 0;
    for (int hole = 0; hole < 18; ++hole) {
        SCOPED_TRACE(hole);
        const std::string shot = "korvo: shot player 0 hole " + std::to_string(hole) + " strokes ";
        size_t p = log.find(shot, at);
        ASSERT_NE(p, std::string::npos) << "no stroke on hole " << hole << "\n" << log.substr(at, 20000);
        int strokes = 0, count = 0;
        for (; p != std::string::npos; p = log.find(shot, p + 1)) {
            strokes = std::atoi(log.c_str() + p + shot.size());
            ++count;
            if (log.compare(log.find(" lie ", p), 8, " lie 12\n") == 0) break;
        }
        ASSERT_NE(p, std::string::npos) << "hole " << hole << " did not end\n" << log.substr(at, 20000);
        EXPECT_LE(count, 10) << "strokes played beyond the shot limit";
        EXPECT_LE(strokes, 11);
        if (strokes <= 10) ++holedOut;
        EXPECT_EQ(log.find(shot, p + 1), std::string::npos) << "a stroke on hole " << hole << " after its end";
        const size_t card = Find(log, "screen scor open", p);
        ASSERT_NE(card, std::string::npos) << "no card after hole " << hole << "\n" << log.substr(p, 20000);
        total += strokes;
        const size_t next = log.find("korvo: shot player 0 hole " + std::to_string(hole + 1) + " ", p);
        if (hole < 17) {
            ASSERT_LT(card, next) << "the card comes before hole " << hole + 1;
            EXPECT_EQ(LastText(log, kTotal, next), std::to_string(total)) << "the card's total after hole " << hole;
        } else {
            EXPECT_EQ(next, std::string::npos) << "eighteen holes";
        }
        at = card;
    }
    EXPECT_GT(holedOut, 0) << "no hole ended in the cup";

    // After the last card the end-of-round screen names the person and shows the round's money on its
    // first level; its three levels are walked and the round is left for the front end.
    EXPECT_EQ(LastText(log, kTotal, Find(log, "screen endg open", at)), std::to_string(total))
        << "the last card's total";
    const size_t endScreen = InOrder(log, at, {"screen endg open", "var iEndGame.hd Round earnings"});
    ASSERT_NE(endScreen, std::string::npos);
    const size_t frontEnd = log.find("korvo: top-level mode 3 ", endScreen);
    ASSERT_NE(frontEnd, std::string::npos) << "the end-of-round screen was never left\n" << log.substr(endScreen);
    EXPECT_EQ(LastText(log, "iEndGame.pn", frontEnd), name) << log.substr(endScreen, frontEnd - endScreen);
    EXPECT_EQ(LastText(log, "iEndGame.mg", frontEnd).rfind("$", 0), 0u) << "the round's money";
    int levels = 0;
    for (size_t p = Find(log, "screen endg open", at); p < frontEnd; p = Find(log, "screen endg open", p + 1)) ++levels;
    EXPECT_EQ(levels, 3) << log.substr(endScreen, frontEnd - endScreen);

    // The front end asks to save the profile: "Yes", "Overwrite" on the kept copy, the confirmation; the main
    // menu stays and no round starts again.
    const size_t saved = InOrder(log, frontEnd,
                                 {"screen MMnu open", "var imcmu.q Save the profile " + name + " now?",
                                  "screen mcmu open", "screen mcmu closed", "screen mcbw open",
                                  "var imcmu.q " + name + " is already kept in the console storage. Overwrite it?",
                                  "screen mcys open", "screen mcys closed", "screen mcaa closed"});
    ASSERT_NE(saved, std::string::npos);
    EXPECT_EQ(log.find("korvo: shot player ", frontEnd), std::string::npos) << "a stroke after the round";
    EXPECT_EQ(log.find("korvo: top-level mode 6 ", frontEnd), std::string::npos) << "a round after the round";

    // The saved profile: a full round of 18 holes, its strokes the card's total (the best round so far).
    std::string list;
    ASSERT_EQ(Shell(Tool() + " save list " + (dir / "save").string(), &list), 0) << list;
    for (const std::string& line : {"name=\"" + name + "\" round=no", std::string("0 damaged, set complete")})
        EXPECT_NE(list.find(line), std::string::npos) << line << "\n" << list;
    ReadProfile(dir, [total](const UserInfo& profile) {
        EXPECT_EQ(profile.mUserRecordStats[9], 18) << "holes played";
        EXPECT_EQ(profile.mUserRecordStats[2], 1) << "full rounds";
        EXPECT_EQ(profile.mUserRecordStats[0], 1) << "stroke-play rounds";
        EXPECT_EQ(profile.mUserRecordStats[1], total) << "the round's strokes";
        EXPECT_EQ(profile.mUserRecordStats[13], total) << "the best round";
    });
}

}  // namespace
