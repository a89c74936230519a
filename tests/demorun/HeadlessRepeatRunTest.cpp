// korvo headless on the sample disc while a golfer streams in, run twice with the timing of the threads
// behind the game shaken differently (KORVO_THREAD_JITTER: the file worker, the stream threads and the
// drive take up their work late by random host delays, with a different seed in each run). A headless run
// follows the virtual clock, so every dumped frame and every screen and variable line must be alike byte
// for byte. The script is the quick golfer of the create-a-golfer editor: the golfer is loaded afresh,
// dressed in three default items by the part loader (each streamed in behind a fade), asked about the swing
// and shown on the skills screen.
#include <string>
#include <vector>

#include "tests/demorun/KorvoRun.h"

namespace {

using namespace korvorun;

class HeadlessRepeatRun : public KorvoRun {
protected:
    static void SetUpTestSuite() { BuildDisc("korvo_repeat"); }

    // Runs the setup in each of DIRS at once, run i with KORVO_THREAD_JITTER=SEEDS[i]; the logs in order.
    static std::vector<std::string> RunShaken(const std::vector<fs::path>& dirs, const std::vector<int>& seeds,
                                              const RunSetup& setup) {
        std::vector<std::string> envs;
        for (int seed : seeds) envs.push_back("KORVO_THREAD_JITTER=" + std::to_string(seed) + " ");
        return RunAll(dirs, setup, envs);
    }

    // The log's diagnostic lines of the streaming and the part loader, in order.
    static std::string StreamingLines(const std::string& log) {
        std::string out;
        for (const char* what : {"part loader", "skin burn", "geometry streamer", "editor: "}) {
            for (size_t p = log.find(what); p != std::string::npos; p = log.find(what, p + 1)) {
                const size_t start = log.rfind('\n', p) == std::string::npos ? 0 : log.rfind('\n', p) + 1;
                out += log.substr(start, log.find('\n', p) - start) + "\n";
                p = log.find('\n', p);
                if (p == std::string::npos) break;
            }
        }
        return out;
    }
};

// The golfer's character files, its streamed geometry and its clips are read by the file worker while the
// game goes on; the game must find each read ended at the same field in both runs.
TEST_F(HeadlessRepeatRun, TheQuickGolferStreamsInAlikeWhateverTheThreadsTiming) {
    // The strap notice and the title; four rows down to the golfer level; new golfer; "tree" on the
    // keyboard; the basics screen accepted; "No, use a ready-made look"; the swing skipped.
    std::vector<std::pair<int, std::string>> p = {{150, "a"}, {250, "a"}};
    for (int i = 0; i < 4; ++i) p.push_back({300 + 40 * i, "down"});
    p.insert(p.end(), {{460, "a"}, {560, "a"}, {800, "down"}});
    for (int i = 0; i < 5; ++i) p.push_back({820 + 20 * i, "right"});
    p.insert(p.end(), {{920, "a"},
                       {940, "left"},
                       {960, "a"},
                       {980, "left"},
                       {1000, "a"},
                       {1020, "a"},
                       {1050, "plus"},
                       {1300, "a"},
                       {1380, "down"},
                       {1400, "a"},
                       {1700, "down"},
                       {1720, "a"}});
    RunSetup setup;
    setup.input = Presses(p);
    setup.frames = 1900;
    setup.dump = true;
    setup.watch = "iTglMenu.title;imcmu.q";
    const std::vector<fs::path> dirs = {root / "shaken1", root / "shaken2"};
    for (const fs::path& dir : dirs) WriteSettings(dir);
    ASSERT_FALSE(HasFailure());
    const std::vector<std::string> logs = RunShaken(dirs, {1, 2}, setup);
    ASSERT_FALSE(HasFailure());

    // The run went where the script leads: the editor, the quick golfer dressed, the skills screen.
    const size_t editor = Find(logs[0], "screen fmac open");
    ASSERT_NE(editor, std::string::npos) << logs[0];
    ASSERT_NE(Find(logs[0], "var imcmu.q Create your own swing now?", editor), std::string::npos) << logs[0];
    ASSERT_NE(Find(logs[0], "screen skls open", editor), std::string::npos) << logs[0];
    // The part loader serves every purchase: its time-out is never reached.
    EXPECT_EQ(logs[0].find("stayed busy"), std::string::npos) << StreamingLines(logs[0]);

    EXPECT_EQ(ScreenAndVariableLines(logs[0]), ScreenAndVariableLines(logs[1]));
    EXPECT_EQ(StreamingLines(logs[0]), StreamingLines(logs[1]));
    int differing = 0, first = 0;
    for (int field = 1; field <= setup.frames; ++field) {
        const std::vector<uint8_t> a = ReadFile(dirs[0] / "frames" / Frame(field));
        ASSERT_FALSE(a.empty()) << Frame(field) << " was not dumped";
        if (a != ReadFile(dirs[1] / "frames" / Frame(field)) && differing++ == 0) first = field;
    }
    EXPECT_EQ(differing, 0) << "frames differ between the runs, the first at field " << first;
}

}  // namespace
