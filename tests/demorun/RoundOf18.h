// A stroke-play round of the sample course's 18 holes as korvo headless plays it for one person on the
// remote, from a save folder holding the settings and a profile to the end-of-round screen and the main
// menu: the scripted input and the save folder it starts from. The long journey (Journey18RunTest.cpp)
// checks the round; the benchmark of the round against real time (bench/round18.cpp) times the same run.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace round18 {

// The profile the round is credited to.
inline const char* const kProfileName = "Rowan";

// A press of BUTTON from FIELD on, held five fields.
inline std::string Press(int field, const char* button) {
    return "frame " + std::to_string(field) + "\nsample 0 buttons=" + button + "\nframe " + std::to_string(field + 5) +
           "\nsample 0 buttons=none\n";
}

// The way in: A on the strap notice and the title, which goes to the main menu (the settings are saved);
// DOWN to game modes, A; A on stroke play, A on one golfer. Character select: LEFT reaches the profile's
// golfer, A chooses it; on its options DOWN to the swing row and LEFT to the sit-down style (the swings
// below are that style's), A commits. The first course (A) and its options as they stand (A): all 18
// holes, chosen.
inline std::string WayIn() {
    std::string s;
    for (const auto& [field, button] : std::vector<std::pair<int, const char*>>{
             {150, "a"}, {250, "a"}, {350, "down"}, {400, "a"}, {500, "a"}, {650, "a"}, {750, "left"},
             {810, "a"}, {870, "down"}, {910, "left"}, {990, "a"}, {1100, "a"}, {1250, "a"}})
        s += Press(field, button);
    return s;
}

// The round's swings, one every kSwingPeriod fields from FROM, each over before TO: the sit-down swing of the
// remote, B held throughout: raised to -1.5 g for 32 fields, eased to -0.9 g for 25 fields, a pull of -3 g
// for 5 fields, B let go. A full swing strikes on the pull, the club nearly all the way back (backswing
// about 0.96, strength about 0.58); a putt strikes only after more than 20 fields eased below the resting
// 1 g with the putter back, on the pull that follows, so the ease lasts 25 fields for both. In the 32 fields
// the putter goes back about a third of the way: a putt about as long as the distance to the cup (raised
// for 40 fields, every putt ran half as far again past the cup and no hole ended in it). UP 110 fields
// after each start and A at 125 and 140. A swing begun while the golfer is not at the ball does nothing.
// The holes are played for real: a hole ends in the cup, or at the shot limit, where the ball is picked up.
// The same presses walk what comes between and after the holes: A closes the card and the end-of-round
// screen's levels. The swings stop before the front end comes back; its save questions are answered by
// SaveAnswers.
constexpr int kSwingsFrom = 2000, kSwingPeriod = 160;
inline std::string Swings(int from, int to) {
    std::string s;
    auto pull = [&s](int field, const char* what) { s += "frame " + std::to_string(field) + "\nsample 0 " + what + "\n"; };
    for (int at = from; at + 150 <= to; at += kSwingPeriod) {  // each swing's last press before TO
        pull(at, "buttons=b acc=0,-1,0");
        pull(at + 30, "acc=0,-1.5,0");
        pull(at + 62, "acc=0,-0.9,0");
        pull(at + 87, "acc=0,-3,0");
        pull(at + 92, "buttons=none acc=0,-1,0");
        s += Press(at + 110, "up") + Press(at + 125, "a") + Press(at + 140, "a");
    }
    return s;
}

// The field the swings end by and the front end's save is answered from. In the measured run (each hole's
// golfers loading behind the ball screen and its end darkening the picture) the round ended at field
// 76912, after the end-of-round screen's levels were walked by the swing begun at 76720 (its A's at 76845
// and 76860), and the front end came back at field 76933 (the log's "top-level mode 3 at game frame 76843":
// game frames, some 90 fewer than the fields, as loads draw none; the sound log's times are milliseconds, a
// field each 20), its save question up at once. 77010 keeps the swing begun at 76720 and leaves out the next
// one, begun at 76880, whose presses would answer the save question: a round ending up to some 60 fields
// earlier or later still leaves its end-of-round screen by the same presses.
constexpr int kFrontEnd = 77010;

// The front end's save of the profile from field FRONT on, the storage questions taking no B: "Save the
// profile ... now?" UP to "Yes", A; A on the storage list's entry, which holds the profile already; "Overwrite
// it?" UP to "Yes", A; A closes the confirmation. (Each answer waits for its question: an A at once on the
// overwrite question takes its first-lit answer, which leads back to the storage list.)
inline std::string SaveAnswers(int front) {
    std::string s;
    for (const auto& [after, button] : std::vector<std::pair<int, const char*>>{
             {300, "up"}, {340, "a"}, {490, "a"}, {590, "up"}, {640, "a"}, {790, "a"}})
        s += Press(front + after, button);
    return s;
}

// The fields of the run: the round, the front end's save (its last press at kFrontEnd + 790) and the main
// menu after it.
constexpr int kFrames = kFrontEnd + 1200;

inline std::string Script() { return WayIn() + Swings(kSwingsFrom, kFrontEnd) + SaveAnswers(kFrontEnd); }

// A save folder SAVE with the settings file and the profile kProfileName in slot 0, written by the game's
// save machine as TOOL (korvo-tool) runs it. False, with the tool's output in *OUT, when it failed.
inline bool PrepareSaveFolder(const std::string& tool, const std::filesystem::path& save, std::string* out) {
    std::filesystem::remove_all(save);
    for (const std::string& args :
         {std::string(" 10004 --answers 0"), std::string(" 10001 --user 0 --name ") + kProfileName + " --answers 0"}) {
        const std::string cmd = tool + " save run " + save.string() + args + " 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) return false;
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out->append(buf, n);
        if (pclose(p) != 0) return false;
    }
    return true;
}

}  // namespace round18
