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

// The round's swings, one every kSwingPeriod fields from FROM while before TO: the sit-down swing of the
// remote (B held, raised to -1.5 g for 40 fields, eased to -0.9 g, a soft pull of -3 g, let go), a stroke of
// a few yards; A 115 fields after each start, which between holes closes the card. A swing begun while
// the golfer is not at the ball does nothing; a stroke takes two periods (the ball rolls to rest, the
// golfer walks to it), so each hole runs to its shot limit, where the ball is picked up.
constexpr int kSwingsFrom = 2000, kSwingPeriod = 150;
inline std::string Swings(int from, int to) {
    std::string s;
    auto pull = [&s](int field, const char* what) { s += "frame " + std::to_string(field) + "\nsample 0 " + what + "\n"; };
    for (int at = from; at < to; at += kSwingPeriod) {
        pull(at, "buttons=b acc=0,-1,0");
        pull(at + 30, "acc=0,-1.5,0");
        pull(at + 70, "acc=0,-0.9,0");
        pull(at + 80, "acc=0,-3,0");
        pull(at + 85, "buttons=none acc=0,-1,0");
        s += Press(at + 115, "a");
    }
    return s;
}

// After the last hole: UP and A every 120 fields from FROM while before TO walk the last card, the
// end-of-round screen's three levels and the profile's save questions (UP puts the cursor on their first
// answer, "Yes"; A on the storage list takes its default entry).
inline std::string Walk(int from, int to) {
    std::string s;
    for (int at = from; at < to; at += 120) s += Press(at, "up") + Press(at + 40, "a");
    return s;
}

// The fields of the run: the swings end before kWalkFrom, when the last hole is picked up; the walk ends
// with the save's confirmation closed, and the run a little after, on the main menu.
constexpr int kWalkFrom = 60000, kWalkTo = 61000, kFrames = 61200;

inline std::string Script() { return WayIn() + Swings(kSwingsFrom, kWalkFrom - 50) + Walk(kWalkFrom, kWalkTo); }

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
