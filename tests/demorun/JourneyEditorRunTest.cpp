// A new golfer made in the create-a-golfer editor and played, as korvo headless takes a player through it on
// the sample disc. From an empty save folder: the wrist-strap notice, the title, the hand question and the
// tutorial's round quit; on the main menu the golfer level's new golfer, named "tree" on the keyboard, the
// ready-made look refused, the six appearance screens walked into the pro shop, a shirt, trousers and shoes
// bought, a custom swing built (a row changed, the tuning passed), skill levels bought, and the profile
// saved. korvo started again on that folder: game modes, stroke play for one golfer, character select takes
// the profile's golfer, the course's 18 holes; the round's golfer is the one made (the round's "round
// player" line, written once, names its record: the worn items and the custom swing) and the HUD names it,
// the tee shot is struck, flies and is counted, and with the golfer at its ball again the pause menu offers
// to save the round above Quit: the round is kept, the round ends into the front end, whose save question
// saves the profile with the kept round, and the main menu comes back. The screens come from the "screen
// SIGN open|closed" lines, the texts from KORVO_WATCH_VARIABLES' "var PATH TEXT" lines; each script runs
// twice side by side: the screens, texts, profile bytes and frames at checkpoints of the first script are
// alike, and the repeat's round takes the same golfer and keeps its round too.
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "career/UserInfo.h"
#include "createplayer/CrAPInfo.h"
#include "tests/demorun/KorvoRun.h"

namespace {

using namespace korvorun;

// The first start up to the editor's basics screen (as the keyboard journey types its name): A on the
// strap notice and the title, "Right-handed"; in the tutorial's round PLUS, DOWN twice to Quit, A, DOWN to
// "Yes", A. On the main menu four steps DOWN to the golfer level, A, A on "new golfer"; "tree" on the
// keyboard (DOWN, five RIGHTs to "t", A; LEFT, A for "r"; LEFT, A, A for "ee"), PLUS; A accepts the basics.
// Then the walkthrough with the ready-made look refused ("Yes, shape my golfer"): the six appearance screens
// into the shop, MINUS back to the body shape and A through the face lists into the shop again, the first
// shirt, trousers and shoes taken, "Yes" to the swing question, RIGHT on a swing row and A, A past the
// tuning, two levels of the first skill and one of the second, A ends the walkthrough; the save question:
// UP to "Yes", A; A on the storage list's default entry; A closes the confirmation.
constexpr int kBasics = 2550;  // A on the basics screen
constexpr int kWalk = kBasics - 1300;  // the walkthrough's fields from its own run, moved to this start
constexpr int kSkillsDone = 3160 + kWalk;
constexpr int kMakeFrames = kSkillsDone + 470;

std::vector<std::pair<int, std::string>> MakeGolferPresses() {
    std::vector<std::pair<int, std::string>> p = {{150, "a"},    {250, "a"},     {450, "a"},
                                                  {950, "plus"}, {1000, "down"}, {1040, "down"},
                                                  {1080, "a"},   {1150, "down"}, {1200, "a"}};
    for (int i = 0; i < 4; ++i) p.push_back({1550 + 40 * i, "down"});
    p.insert(p.end(), {{1710, "a"}, {1810, "a"}, {2050, "down"}});
    for (int i = 0; i < 5; ++i) p.push_back({2070 + 20 * i, "right"});
    p.insert(p.end(), {{2170, "a"}, {2190, "left"}, {2210, "a"}, {2230, "left"}, {2250, "a"}, {2270, "a"},
                       {2300, "plus"}, {kBasics, "a"}});
    p.push_back({1380 + kWalk, "a"});  // "Yes, shape my golfer"
    for (int i = 0; i < 6; ++i) p.push_back({1540 + kWalk + 80 * i, "a"});
    p.push_back({2100 + kWalk, "minus"});
    for (int i = 0; i < 4; ++i) p.push_back({2180 + kWalk + 80 * i, "a"});
    for (int i = 0; i < 3; ++i) p.push_back({2580 + kWalk + 80 * i, "a"});  // shirt, trousers, shoes
    p.insert(p.end(), {{2820 + kWalk, "a"},                                  // the swing question: "Yes"
                       {2880 + kWalk, "right"},
                       {2900 + kWalk, "a"},
                       {2980 + kWalk, "a"},
                       {3040 + kWalk, "right"},
                       {3060 + kWalk, "right"},
                       {3080 + kWalk, "down"},
                       {3100 + kWalk, "right"},
                       {kSkillsDone, "a"},
                       {kSkillsDone + 70, "up"},
                       {kSkillsDone + 100, "a"},
                       {kSkillsDone + 230, "a"},
                       {kSkillsDone + 370, "a"}});
    return p;
}

// The fields compared between the two runs of the first script: the main menu after the tutorial, the
// keyboard with the name typed, an appearance list, the skills screen.
constexpr int kMenuField = 1450, kNamedField = 2290, kAppearanceField = 1900 + kWalk,
              kSkillsField = 3080 + kWalk;

// From field FIELD on: the remote's pull along its y axis (in g), and the buttons when given.
std::string Pull(int field, float y, const char* buttons = nullptr) {
    char line[96];
    std::snprintf(line, sizeof line, "frame %d\nsample 0 %s%s%sacc=0,%g,0\n", field, buttons ? "buttons=" : "",
                  buttons ? buttons : "", buttons ? " " : "", static_cast<double>(y));
    return line;
}

// korvo started again on the saved folder: A on the strap notice and the title; DOWN to game modes, A;
// A on stroke play, A on one golfer. Character select: LEFT reaches the profile's golfer, A chooses it; on
// its options DOWN to the swing row, whose style is the profile's (the second, as the editor's swing row
// left it), and LEFT twice to the first, A commits. The first course (A) and its options as they stand (A):
// all 18 holes, no hole select (a round can be kept only when every hole is played).
constexpr int kSwing = 2200;
std::vector<std::pair<int, std::string>> ToTheRoundPresses() {
    return {{150, "a"},    {250, "a"},  {350, "down"}, {400, "a"},    {500, "a"},    {650, "a"},  {750, "left"},
            {810, "a"},    {870, "down"}, {910, "left"}, {940, "left"}, {990, "a"},  {1100, "a"}, {1250, "a"}};
}

// The tee shot with the first swing style, B held throughout: the remote raised (-1.5 g) for 40 fields takes
// the club back, eased to -0.9 g, then a strike at -8.5 g for 20 fields. With the golfer at its ball again
// A closes the caddie tip the shot opens with (the profile has not seen its situation yet) and PLUS opens
// the pause menu (Resume, Switch Sticks, Options, Scorecard, Save Previous Shot, Save Game, Quit): five
// steps DOWN to Save Game, A; "Keep this round to finish it later?": UP to "Quit and keep the
// round", A. The round ends into the front end, which asks "Save the profile tree now?": UP to "Yes", A; A
// on the storage list's default entry, which holds the profile already: "Overwrite it?" UP to "Yes", A; A
// closes the confirmation.
constexpr int kPause = kSwing + 1100, kFrontEndSave = kPause + 480, kPlayFrames = kFrontEndSave + 700;
std::string PlayInput() {
    std::string s = Presses(ToTheRoundPresses());
    s += Pull(kSwing, -1.0f, "b") + Pull(kSwing + 30, -1.5f) + Pull(kSwing + 70, -0.9f) +
         Pull(kSwing + 80, -8.5f) + Pull(kSwing + 100, -1.0f, "none");
    std::vector<std::pair<int, std::string>> p = {{kPause - 30, "a"}, {kPause, "plus"}};
    for (int i = 0; i < 5; ++i) p.push_back({kPause + 60 + 20 * i, "down"});
    p.insert(p.end(), {{kPause + 200, "a"},
                       {kPause + 300, "up"},
                       {kPause + 330, "a"},
                       {kFrontEndSave, "up"},
                       {kFrontEndSave + 30, "a"},
                       {kFrontEndSave + 160, "a"},
                       {kFrontEndSave + 240, "up"},
                       {kFrontEndSave + 270, "a"},
                       {kFrontEndSave + 430, "a"}});
    return s + Presses(p);
}

// The lines of LINES found in LOG in order from FROM on; the position of the last, or npos with a failure
// naming the first missing line.
size_t InOrder(const std::string& log, size_t from, const std::vector<std::string>& lines) {
    size_t at = from;
    for (const std::string& line : lines) {
        at = Find(log, line, at);
        if (at == std::string::npos) {
            ADD_FAILURE() << "missing, in order: " << line << "\n"
                          << log.substr(from == std::string::npos ? 0 : from);
            return at;
        }
    }
    return at;
}

bool OwnedBit(const CrAPInfo_t& c, int index) { return (uint32_t(c.ownedBits[index / 32]) >> (index % 32) & 1u) != 0; }

fs::path ProfileFile(const fs::path& dir) {
    for (const auto& e : fs::recursive_directory_iterator(dir / "save"))
        if (e.is_regular_file() && e.path().filename() == "User1") return e.path();
    return {};
}

class JourneyEditor : public LongJourneyRun<JourneyEditor> {
public:
    static constexpr const char* kDiscName = "korvo_jeditor";
};

TEST_F(JourneyEditor, ANewGolferIsMadeDressedGivenASwingSavedAndPlayedInARound) {
    if (!LongJourneysWanted()) GTEST_SKIP() << "long journey: scripts/journeys";
    const std::vector<fs::path> dirs = {root / "editor0", root / "editor1"};

    // ---- the golfer made, from an empty save folder
    RunSetup make;
    make.input = Presses(MakeGolferPresses());
    make.frames = kMakeFrames;
    make.idleSeconds = 100.0f;  // no attract demo while the tutorial loads
    make.dumpForRepeats = true;
    make.watch = "iTglMenu.title;imcmu.q;ikbrd.tbv";
    const std::vector<std::string> made = RunAll(dirs, make);
    ASSERT_FALSE(HasFailure());
    const std::string& log = made[0];

    const size_t title = Find(log, "screen titl open");
    ASSERT_NE(title, std::string::npos) << log;
    const size_t tutorial = log.find("korvo: top-level mode 6 ", title);
    ASSERT_NE(tutorial, std::string::npos) << "the first start took no tutorial\n" << log;
    const size_t frontEnd = log.find("korvo: top-level mode 3 ", tutorial);
    ASSERT_NE(frontEnd, std::string::npos) << "the tutorial was not left\n" << log;
    const size_t menu = Find(log, "screen MMnu open", frontEnd);
    ASSERT_NE(menu, std::string::npos) << log;
    const size_t editor = Find(log, "screen fmac open", menu);
    ASSERT_NE(editor, std::string::npos) << log;
    const size_t saved = InOrder(
        log, editor,
        {"var ikbrd.tbv tree", "screen kbrd closed", "var iTglMenu.title Basics",
         "var imcmu.q " + std::string("Shape your golfer's face and body now? "
                                      "You can also start with a ready-made look and change it later."),
         "var iTglMenu.title Hair and skin", "var iTglMenu.title Head shape", "var iTglMenu.title Body shape",
         "var iTglMenu.title Mouth, chin and jaw", "var iTglMenu.title Cheeks and brow",
         "var iTglMenu.title Nose and eyes", "screen psmu open", "var iTglMenu.title Body shape",
         "screen psmu closed", "var iTglMenu.title Nose and eyes", "screen psmu open", "screen psmu closed",
         "screen psmu open", "screen psmu closed", "screen psmu open", "var imcmu.q Create your own swing now?",
         "screen mcmu open", "var iTglMenu.title Build\\na swing", "var iTglMenu.title Swing tuning",
         "screen skls open", "screen skls closed", "var imcmu.q Save the profile tree now?", "screen mcpu open",
         "screen mcys open", "screen mcys closed", "screen fmac closed"});
    ASSERT_NE(saved, std::string::npos);

    // The save set: the settings, the banner and the profile, complete.
    std::string list;
    ASSERT_EQ(Shell(Tool() + " save list " + (dirs[0] / "save").string(), &list), 0) << list;
    for (const char* file : {"Korvo08 131072 ok", "banner.bin 61600 ok", "User1 262144 ok", "name=\"tree\"",
                             "0 damaged, set complete"})
        EXPECT_NE(list.find(file), std::string::npos) << file << "\n" << list;

    // The profile as saved: the name, the shirt (record 6), trousers (11) and shoes (24) owned and worn, the
    // created swing in the swing slot and in use, the skill levels bought; the second run saved the same
    // bytes.
    ReadProfile(dirs[0], [](const UserInfo& profile) {
        const CrAPInfo_t* crap = profile.GetCrAPInfo();
        ASSERT_NE(crap, nullptr);
        EXPECT_STREQ(const_cast<UserInfo&>(profile).GetPersonaNamePtr(0), "tree");  // a getter not marked const
        for (const auto& [slot, record] : {std::pair<int, int>{1, 6}, {2, 11}, {7, 24}}) {
            SCOPED_TRACE(slot);
            EXPECT_EQ(int32_t(crap->equipped[slot]), record);
            EXPECT_TRUE(OwnedBit(*crap, record));
        }
        EXPECT_EQ(int32_t(crap->equipped[53]), 54) << "the created swing";
        const CrASInfo_tS* swing = profile.GetCrASInfo();
        ASSERT_NE(swing, nullptr);
        EXPECT_EQ(int(swing->mode), 2) << "the custom swing is in use";
        EXPECT_EQ(int(profile.mSwingMechanic), 2) << "the swing row changed the swing style";
        EXPECT_EQ(int(profile.mStatDisplay[0]), 2) << "the first skill, two levels";
        EXPECT_EQ(int(profile.mStatDisplay[4]), 1) << "the second skill, one level";
    });
    ASSERT_FALSE(HasFatalFailure());
    const fs::path profile0 = ProfileFile(dirs[0]);
    const fs::path profile1 = ProfileFile(dirs[1]);
    ASSERT_FALSE(profile1.empty());
    EXPECT_TRUE(ReadFile(profile0) == ReadFile(profile1)) << "the two runs saved different profiles";

    // The repeat: the same screens and texts, the same frames at the checkpoints.
    EXPECT_EQ(ScreenAndVariableLines(made[0]), ScreenAndVariableLines(made[1]));
    ExpectSameFields(dirs, {kMenuField, kNamedField, kAppearanceField, kSkillsField});

    // ---- the golfer played, korvo started again on the saved folder
    RunSetup play;
    play.input = PlayInput();
    play.frames = kPlayFrames;
    play.idleSeconds = 100.0f;
    play.dumpForRepeats = true;
    play.watch = "iCharSel.p0.t;imcmu.q;imcmu.menu.m0.t;imcmu.menu.m1.t;iHud.fullScreenLayerClip.tabs.courseTab.txtShot";
    for (int i = 0; i < 7; ++i) play.watch += ";iVMenu.menu.m" + std::to_string(i) + ".t";
    const std::vector<std::string> played = RunAll(dirs, play);
    ASSERT_FALSE(HasFailure());
    const std::string& round = played[0];

    // The profile's golfer chosen for the person, the round of 18 holes with its HUD, and the round's golfer
    // made from the profile's record: its worn items and the custom swing, said once for the round.
    const size_t chosen = Find(round, "var iCharSel.p0.t tree");
    ASSERT_NE(chosen, std::string::npos) << round;
    const size_t setupLine = Find(round, "setup player 0 golfer 61 controller 0 cpu 0 shirt 0", chosen);
    ASSERT_NE(setupLine, std::string::npos) << round.substr(chosen);
    const std::string roundPlayer = "korvo: round player 0 golfer 61 \"tree\" worn ";
    const size_t golfer = round.find(roundPlayer, setupLine);
    ASSERT_NE(golfer, std::string::npos) << round.substr(setupLine);
    EXPECT_EQ(round.find(roundPlayer, golfer + 1), std::string::npos) << "the round line was written again";
    const size_t start = round.find("korvo: top-level mode 6 ", golfer);
    ASSERT_NE(start, std::string::npos) << "the round never started\n" << round.substr(setupLine);
    const std::string golferLine = round.substr(golfer, round.find('\n', golfer) - golfer);
    for (const char* worn : {" 1:6 ", " 2:11 ", " 7:24 ", " 53:54 "})
        EXPECT_NE(golferLine.find(worn), std::string::npos) << worn << "\n" << golferLine;
    EXPECT_NE(golferLine.find(" custom swing on"), std::string::npos) << golferLine;
    EXPECT_NE(played[1].find(golferLine + "\n"), std::string::npos) << "the repeat took another golfer\n"
                                                                      << played[1];
    // The HUD names the created golfer as its roster record holds it: an empty first name and the persona
    // name (never the profile record's default "NoName").
    const size_t named = Find(round, "var iHud.fullScreenLayerClip.tabs.courseTab.txtShot  tree", start);
    EXPECT_NE(named, std::string::npos) << round.substr(start);
    EXPECT_EQ(round.find("NoName", start), std::string::npos) << round.substr(start);
    const size_t hud = Find(round, "screen mhud open", start);
    ASSERT_NE(hud, std::string::npos) << round.substr(start);

    // The tee shot: the ball in flight, the stroke counted for the first hole, the post-shot HUD, and the
    // golfer at its ball again.
    const size_t flight = Find(round, "hud state 3", hud);
    ASSERT_NE(flight, std::string::npos) << "the ball never flew\n" << round.substr(hud);
    const size_t shot = round.find("korvo: shot player 0 hole 0 strokes 1 lie ", flight);
    ASSERT_NE(shot, std::string::npos) << "the tee shot was not counted\n" << round.substr(hud);
    const size_t atBall = Find(round, "hud state 1", Find(round, "hud state 4", flight));
    ASSERT_NE(atBall, std::string::npos) << round.substr(flight);

    // The pause menu over the round holds the save above Quit; the round is kept, the round ends into the
    // front end, whose save question is answered "Yes", and the main menu is back.
    const size_t kept = InOrder(
        round, atBall,
        {"var iVMenu.menu.m5.t Save Game", "var iVMenu.menu.m6.t Quit", "screen mvnu open",
         "var imcmu.q Keep this round to finish it later?", "var imcmu.menu.m0.t Quit and keep the round",
         "screen mcmu open", "screen mcmu closed"});
    ASSERT_NE(kept, std::string::npos);
    const size_t leftRound = round.find("korvo: top-level mode 3 ", kept);
    ASSERT_NE(leftRound, std::string::npos) << "the round was not left\n" << round.substr(kept);
    const size_t backToMenu = InOrder(round, leftRound,
                                      {"var imcmu.q Save the profile tree now?", "screen mcmu open",
                                       "screen mcpu open",
                                       "var imcmu.q tree is already kept in the console storage. Overwrite it?",
                                       "screen mcys open", "screen mcys closed", "screen MMnu open"});
    ASSERT_NE(backToMenu, std::string::npos);

    // The save set: the profile saved with the kept round, in both runs.
    for (const fs::path& dir : dirs) {
        SCOPED_TRACE(dir.string());
        std::string saves;
        ASSERT_EQ(Shell(Tool() + " save list " + (dir / "save").string(), &saves), 0) << saves;
        for (const char* file : {"Korvo08 131072 ok", "User1 262144 ok", "name=\"tree\" round=yes",
                                 "0 damaged, set complete"})
            EXPECT_NE(saves.find(file), std::string::npos) << file << "\n" << saves;
    }
}

}  // namespace
