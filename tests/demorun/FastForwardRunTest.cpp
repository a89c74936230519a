// korvo headless on the sample disc: the same tee shot of a one-hole stroke-play round (same seed, same
// swing) played twice, once watched and once with the fast-forward button held through its flight. Fast
// forward runs the game's time faster, so the ball comes to rest in fewer fields, at the same place.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/demorun/KorvoRun.h"

namespace {

using namespace korvorun;

class FastForwardRun : public KorvoRun {
protected:
    static void SetUpTestSuite() { BuildDisc("korvo_fastforward"); }
};

// Stroke play for one golfer on the first course's seventh hole (as the putting run picks it).
const std::vector<std::pair<int, std::string>> kMenus = {
    {150, "a"}, {250, "a"}, {350, "down"},  {400, "a"},  {500, "a"},     {650, "a"},     {750, "a"},
    {790, "a"}, {900, "a"}, {1000, "left"}, {1050, "a"}, {1150, "down"}, {1200, "down"}, {1250, "a"},
};

std::string Pull(int field, float y, const char* buttons = nullptr) {
    char line[96];
    std::snprintf(line, sizeof line, "frame %d\nsample 0 %s%s%sacc=0,%g,0\n", field,
                  buttons ? "buttons=" : "", buttons ? buttons : "", buttons ? " " : "",
                  static_cast<double>(y));
    return line;
}

// The sit-down full swing of the putting run: B held, the remote raised, eased, then the strike.
std::string FullSwing(int at) {
    return Pull(at, -1.0f, "b") + Pull(at + 30, -1.5f) + Pull(at + 70, -0.9f) + Pull(at + 80, -4.8f) +
           Pull(at + 100, -1.0f, "none");
}

// The frames of the first Simulate state (strike to rest) and the tee shot's "shot player" line.
struct Flight {
    int frames = -1;
    std::string shot;
};
Flight FirstFlight(const std::string& log) {
    Flight f;
    const std::string sim = "korvo: simulate player 0: ";
    const size_t at = log.find(sim);
    if (at != std::string::npos) f.frames = std::atoi(log.c_str() + at + sim.size());
    const size_t shot = log.find("korvo: shot player 0 ");
    if (shot != std::string::npos) f.shot = log.substr(shot, log.find('\n', shot) - shot);
    return f;
}

TEST_F(FastForwardRun, HoldingFastForwardBringsTheBallToRestInFewerFields) {
    RunSetup setup;
    setup.frames = 2700;
    const std::string swing = Presses(kMenus) + FullSwing(1600);
    std::vector<fs::path> dirs = {root / "watched", root / "fast"};
    for (const fs::path& d : dirs) {
        WriteSettings(d);
        EditOptions(d, [](GAME_OPTIONS_t& o) {
            o.swingStyle = static_cast<SWING_STYLE_e>(0);
            o.windStrength = 0.0f;
        });
    }
    // A (the fast-forward button in flight) held from just after the strike until long after the rest.
    setup.input = swing;
    const std::string watched = RunAll({dirs[0]}, setup)[0];
    setup.input = swing + "frame 1700\nsample 0 buttons=a\nframe 2600\nsample 0 buttons=none\n";
    const std::string fast = RunAll({dirs[1]}, setup)[0];

    const Flight w = FirstFlight(watched), f = FirstFlight(fast);
    ASSERT_GT(w.frames, 0) << watched;
    ASSERT_GT(f.frames, 0) << fast;
    EXPECT_LT(f.frames * 2, w.frames) << "watched " << w.frames << ", fast " << f.frames;
    EXPECT_FALSE(w.shot.empty());
    EXPECT_EQ(f.shot, w.shot) << "the same stroke and lie";
}

}  // namespace
