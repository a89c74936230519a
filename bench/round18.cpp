// A played 18-hole round headless against real time: the stroke-play round of the sample course that the
// long journey plays (one person on the scripted remote, every hole to its end, the card after each, the
// end-of-round screen; tests/demorun/RoundOf18.h), run by korvo as its own process twice:
//
// - virtual: headless on the virtual clock, as fast as the machine goes;
// - real: headless on the real clock (--real-time), the pace a window keeps (50 fields a second while the
//   game keeps up; when it falls behind, a late retrace stands for the fields it missed).
//
// Each run is timed from the round's set-up (top-level mode 4) to the front end's return (mode 3): the
// wall-clock seconds; the frames the game showed (the mode lines' frame counts); the round's game time
// (virtual: a field of 20 ms a frame, one frame a field; real: the wall-clock time itself) and the ratio
// of wall-clock time to it; the share of the fields that showed a frame (on the real clock a game that
// falls behind shows fewer); the processor time a frame over every thread; the holes and strokes played.
// The script's presses are tied to fields, so a game that falls behind the real clock plays them at other
// moments of its round: the two runs need not play alike. The round runs only with KORVO_BENCH_ROUND=1 (each run takes tens of minutes);
// KORVO_BENCH_ROUND_HOLES=N stops each run when its N-th hole is over (the next hole's start or the
// front end's return), to measure part of the round on a busy machine. A run whose script ends before its
// round does reports the holes over by then (the last hole's start), "to the front end's return" left out.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "bench/KorvoProcess.h"
#include "bench/RatioReporter.h"
#include "tests/demorun/RoundOf18.h"

namespace {

namespace fs = std::filesystem;

constexpr double kFieldSeconds = 0.020;

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The game frame a "top-level mode M at game frame N, field F" line names, or -1 when LINE is not one for
// mode M.
long ModeLine(const std::string& line, int mode) {
    const std::string head = "korvo: top-level mode " + std::to_string(mode) + " at game frame ";
    return line.rfind(head, 0) == 0 ? std::atol(line.c_str() + head.size()) : -1;
}

struct RoundRun {
    double wall = 0, cpu = 0;
    long frames = 0;
    int holes = 0, shots = 0;
    bool ended = false;  // the front end came back
};

// One run of the round; false, with the reason, when it failed.
bool PlayRound(bool realTime, int holeLimit, RoundRun* run, std::string* error) {
    const fs::path dir = fs::temp_directory_path() /
                         ("korvo_bench_round18_" + std::string(realTime ? "real_" : "virtual_") + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string out;
    if (!round18::PrepareSaveFolder(std::string(KORVO_BINARY_DIR) + "/korvo-tool", dir / "save", &out)) {
        *error = "the save folder could not be written: " + out;
        return false;
    }
    std::ofstream(dir / "input.txt") << round18::Script();
    std::vector<std::string> args = {"--headless", "--verbose", "--disc", std::string(KORVO_BINARY_DIR) + "/disc",
                                     "--save", (dir / "save").string(), "--input", (dir / "input.txt").string(),
                                     "--frames", std::to_string(round18::kFrames)};
    if (realTime) args.push_back("--real-time");
    Korvo korvo;
    if (!korvo.Start(args, {{"KORVO_DEMO_IDLE_SECONDS", "100"}})) {
        *error = "korvo did not start";
        return false;
    }
    long from = -1, to = -1, last = -1;
    double wall0 = 0, cpu0 = 0, wall1 = 0, cpu1 = 0;
    // The holes over at the last hole's start: what is measured when the script's fields run out before
    // the round ends (on the real clock the script's swings, tied to fields, miss the golfer often enough).
    RoundRun over;
    long overTo = -1;
    std::string lastLine;
    for (std::string line; to < 0 && korvo.Line(&line);) {
        lastLine = line;
        if (from < 0) {
            if ((from = ModeLine(line, 4)) >= 0) wall0 = Now(), cpu0 = korvo.CpuSeconds();
            continue;
        }
        long field = ModeLine(line, 6);
        if (field >= 0) {
            if (run->holes > 0) {
                over = *run;
                overTo = field;
                over.wall = Now(), over.cpu = korvo.CpuSeconds();
            }
            if (holeLimit > 0 && run->holes == holeLimit) to = field;
            else ++run->holes;
        }
        if (line.rfind("korvo: shot player ", 0) == 0) ++run->shots;
        if ((field = ModeLine(line, 3)) >= 0) to = field, run->ended = true;
        if (to >= 0) wall1 = Now(), cpu1 = korvo.CpuSeconds();
        last = to;
    }
    korvo.Finish(true);
    fs::remove_all(dir);
    if (last < 0 && overTo >= 0) {
        *run = over;
        last = overTo, wall1 = over.wall, cpu1 = over.cpu;
    }
    if (from < 0 || last <= from || cpu0 < 0 || cpu1 < 0) {
        *error = "the round did not run to its end on the sample disc; korvo's last line: " + lastLine;
        return false;
    }
    run->wall = wall1 - wall0;
    run->cpu = cpu1 - cpu0;
    run->frames = last - from;
    return true;
}

void BM_PlayedRound(benchmark::State& state, bool realTime) {
    const char* wanted = std::getenv("KORVO_BENCH_ROUND");
    if (!(wanted && wanted[0] == '1')) {
        state.SkipWithError("the played 18-hole round takes tens of minutes a run: KORVO_BENCH_ROUND=1 runs it");
        return;
    }
    const char* holes = std::getenv("KORVO_BENCH_ROUND_HOLES");
    const int holeLimit = holes ? std::atoi(holes) : 0;
    for (auto _ : state) {
        RoundRun run;
        std::string error;
        if (!PlayRound(realTime, holeLimit, &run, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        const double gameSeconds = realTime ? run.wall : double(run.frames) * kFieldSeconds;
        state.SetIterationTime(run.wall);
        state.counters["frames"] = double(run.frames);
        state.counters["game_s"] = gameSeconds;
        state.counters["shown"] = double(run.frames) * kFieldSeconds / gameSeconds;
        state.counters["holes"] = run.holes;
        state.counters["shots"] = run.shots;
        state.counters["ended"] = run.ended ? 1 : 0;
        state.counters["real_time"] = run.wall / gameSeconds;
        state.counters["cpu_ms"] = run.cpu / double(run.frames) * 1e3;
    }
}
BENCHMARK_CAPTURE(BM_PlayedRound, virtual_clock, false)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_PlayedRound, real_clock, true)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter("real_time");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& [name, seconds] : reporter.realTimes) {
        const double cpu = reporter.counter(name, "cpu_ms");
        std::printf("%s: %.0f holes%s, %.0f strokes, %.0f s of game time in %.0f s wall-clock: %.2f of real time; "
                    "%.0f frames shown, %.2f of the fields; processor time %.1f ms a frame (%.2f of the 20 ms "
                    "field)\n",
                    name.c_str(), reporter.counter(name, "holes"),
                    reporter.counter(name, "ended") > 0 ? " to the front end's return" : "",
                    reporter.counter(name, "shots"), reporter.counter(name, "game_s"), seconds, reporter.rate(name),
                    reporter.counter(name, "frames"), reporter.counter(name, "shown"), cpu, cpu / (kFieldSeconds * 1e3));
    }
    benchmark::Shutdown();
    return 0;
}
