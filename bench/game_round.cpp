// The whole game's cost per field during a round: korvo runs on the sample disc as its own process (the
// game, the software renderer's threads and the sound mixer), the attract demo's computer golfers play,
// and the wall-clock time a field is put against the 20 ms field (goal: at most 0.5 on 8 cores, so a
// desktop keeps 50 fields a second with room to spare), beside the process's processor time over every
// thread, the stricter measure, against the same 0.5.
//
// - headless: virtual time, as fast as the machine goes; the processor time and the wall-clock time a
//   field, counted from the first field of the hole's play (the boot and the hole's load left out) to the
//   end of the run.
// - window: the same in a window on an X server of the program's own (Xvfb, or the display already set),
//   in real time (the window keeps 50 fields a second when the game keeps up), sound through SDL's
//   `dummy` driver unless SDL_AUDIODRIVER says otherwise. Without an X server the run reports an error and
//   the other runs go on.
// - 18 holes: headless, the demo plays all 18 holes of the sample course (its full-round hook), and the
//   wall-clock time from the round's set-up to the front end's return is put against the round's real
//   time (its fields x 20 ms).
//
// The runs' figures are the benchmark table's counters; after it one line per run says them in words.
// The 18-hole round runs only with KORVO_BENCH_ROUND=1: at today's speed it takes hours.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "bench/KorvoProcess.h"
#include "bench/RatioReporter.h"
#include "tests/window/XServer.h"

namespace {

namespace fs = std::filesystem;

constexpr double kFieldSeconds = 0.020;
// Per-field runs: the demo's hole is playing from about field 175 (the title's idle time lowered to a
// second); the run ends at this field, so some 1,800 fields of the fly-by and the first shots count.
constexpr long kFieldRunFields = 2000;
// The 18-hole round's backstop: the run is ended once the front end is back.
constexpr long kRoundRunFields = 200000;

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A run's folder: an empty save folder and the script that ends the wrist-strap notice with A, then
// leaves the remote idle so the title's idle time starts the demo.
fs::path RunFolder(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("korvo_bench_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "save");
    std::ofstream(dir / "input.txt") << "frame 5\nsample 0 buttons=a\nframe 100\nsample 0 buttons=none\n";
    return dir;
}

std::vector<std::string> Args(const fs::path& dir, bool headless, long frames) {
    std::vector<std::string> a = {"--verbose", "--disc",  std::string(KORVO_BINARY_DIR) + "/disc",
                                  "--save",    (dir / "save").string(), "--input", (dir / "input.txt").string(),
                                  "--fields",  std::to_string(frames)};
    if (headless) a.insert(a.begin(), "--headless");
    return a;
}

// The field a "top-level mode M at game frame N, field F" line names, or -1 when LINE is not one for
// mode M.
long ModeLine(const std::string& line, int mode) {
    const std::string head = "korvo: top-level mode " + std::to_string(mode) + " at ";
    if (line.rfind(head, 0) != 0) return -1;
    const size_t at = line.find(", field ", head.size());
    return at == std::string::npos ? -1 : std::atol(line.c_str() + at + 8);
}

// The game frame a "top-level mode M at game frame N, field F" line names (-1 when there is none).
long ModeLineFrame(const std::string& line) {
    const size_t at = line.find(" at game frame ");
    return at == std::string::npos ? -1 : std::atol(line.c_str() + at + 15);
}

// The game frames drawn by the end of the run, from its "--fields N reached: F game frames drawn" line
// (-1 when the line is not that).
long EndFrames(const std::string& line) {
    const std::string head = "korvo: --fields ";
    const size_t at = line.find(" reached: ");
    if (line.rfind(head, 0) != 0 || at == std::string::npos) return -1;
    return std::atol(line.c_str() + at + 10);
}

// One run of the demo's hole to kFieldRunFields: processor and wall-clock seconds a field from the first
// field of the hole's play on, and the fields of that span that showed no new game frame (the game drawing
// a frame each field when it keeps up; -1 when the run did not say); false, with the reason, when the run
// failed.
bool FieldRun(bool headless, double* cpuPerField, double* wallPerField, double* dropped, std::string* error) {
    const fs::path dir = RunFolder(headless ? "fields_headless" : "fields_window");
    std::vector<std::pair<std::string, std::string>> env = {{"KORVO_DEMO_IDLE_SECONDS", "1"}};
    const char* audio = std::getenv("SDL_AUDIODRIVER");
    if (!headless && !(audio && *audio)) env.push_back({"SDL_AUDIODRIVER", "dummy"});
    Korvo korvo;
    if (!korvo.Start(Args(dir, headless, kFieldRunFields), env)) {
        *error = "korvo did not start";
        return false;
    }
    long from = -1, fromFrame = -1, endFrames = -1;
    double wall0 = 0, cpu0 = 0;
    bool windowed = false;
    for (std::string line; korvo.Line(&line);) {
        if (line.rfind("korvo: tv format ", 0) == 0) windowed = line.find(", windowed") != std::string::npos;
        if (const long end = EndFrames(line); end >= 0) endFrames = end;
        if (from < 0 && (from = ModeLine(line, 6)) >= 0) {
            fromFrame = ModeLineFrame(line);
            wall0 = Now();
            cpu0 = korvo.CpuSeconds();
        }
    }
    const double wall1 = Now();
    bool exited = false;
    const double cpu1 = korvo.Finish(false, &exited);
    fs::remove_all(dir);
    if (!exited || from < 0 || from >= kFieldRunFields || cpu0 < 0) {
        *error = "korvo did not run into the demo's hole on the sample disc";
        return false;
    }
    if (!headless && !windowed) {
        *error = "korvo could not open its window";
        return false;
    }
    const double fields = double(kFieldRunFields - from);
    *cpuPerField = (cpu1 - cpu0) / fields;
    *wallPerField = (wall1 - wall0) / fields;
    // A frame may end on either side of the field boundary that counts it, so one either way is not a drop.
    *dropped = fromFrame >= 0 && endFrames >= 0 ? std::max(0.0, fields - double(endFrames - fromFrame) - 1.0) : -1.0;
    return true;
}

void Report(benchmark::State& state, double cpuPerField, double wallPerField, double dropped) {
    state.SetIterationTime(wallPerField);
    state.counters["cost"] = cpuPerField / kFieldSeconds;
    state.counters["cpu_ms"] = cpuPerField * 1e3;
    state.counters["wall_ms"] = wallPerField * 1e3;
    state.counters["dropped"] = dropped;
}

void BM_FieldsHeadless(benchmark::State& state) {
    for (auto _ : state) {
        double cpu = 0, wall = 0, dropped = 0;
        std::string error;
        if (!FieldRun(true, &cpu, &wall, &dropped, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        Report(state, cpu, wall, dropped);
    }
}
BENCHMARK(BM_FieldsHeadless)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FieldsWindow(benchmark::State& state) {
    windowtest::XServer server;
    if (!server.ok()) {
        state.SkipWithError("no X server: Xvfb is not installed or could not start; the window run is skipped");
        return;
    }
    for (auto _ : state) {
        double cpu = 0, wall = 0, dropped = 0;
        std::string error;
        if (!FieldRun(false, &cpu, &wall, &dropped, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        Report(state, cpu, wall, dropped);
    }
}
BENCHMARK(BM_FieldsWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The 18-hole round of the demo's computer golfers, headless: from the round's set-up (mode 4) to the
// front end's return (mode 3). Holes are counted by their play (mode 6), shots by the round log's lines.
void BM_EighteenHolesHeadless(benchmark::State& state) {
    const char* wanted = std::getenv("KORVO_BENCH_ROUND");
    if (!(wanted && wanted[0] == '1')) {
        state.SkipWithError("the 18-hole round runs for hours at today's speed: KORVO_BENCH_ROUND=1 runs it");
        return;
    }
    for (auto _ : state) {
        const fs::path dir = RunFolder("round18");
        Korvo korvo;
        if (!korvo.Start(Args(dir, true, kRoundRunFields),
                         {{"KORVO_DEMO_IDLE_SECONDS", "1"}, {"KORVO_DEMO_FULL_ROUND", "1"}})) {
            state.SkipWithError("korvo did not start");
            return;
        }
        long from = -1, to = -1;
        int holes = 0, shots = 0;
        double wall0 = 0, cpu0 = 0, wall1 = 0, cpu1 = 0;
        for (std::string line; to < 0 && korvo.Line(&line);) {
            if (from < 0) {
                if ((from = ModeLine(line, 4)) >= 0) wall0 = Now(), cpu0 = korvo.CpuSeconds();
                continue;
            }
            if (ModeLine(line, 6) >= 0) ++holes;
            if (line.rfind("korvo: shot player ", 0) == 0) ++shots;
            if ((to = ModeLine(line, 3)) >= 0) wall1 = Now(), cpu1 = korvo.CpuSeconds();
        }
        korvo.Finish(true);
        fs::remove_all(dir);
        if (from < 0 || to <= from || cpu0 < 0 || cpu1 < 0) {
            state.SkipWithError("the demo's round did not run to its end on the sample disc");
            return;
        }
        const double fields = double(to - from);
        state.SetIterationTime(wall1 - wall0);
        state.counters["fields"] = fields;
        state.counters["holes"] = holes;
        state.counters["shots"] = shots;
        state.counters["cost"] = (cpu1 - cpu0) / fields / kFieldSeconds;
        state.counters["real_time"] = (wall1 - wall0) / (fields * kFieldSeconds);
    }
}
BENCHMARK(BM_EighteenHolesHeadless)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter("cost");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The cores korvo may run on: it inherits this program's (taskset -c 0,1 for the two-core figure).
    cpu_set_t mask;
    const int cores = sched_getaffinity(0, sizeof mask, &mask) == 0 ? CPU_COUNT(&mask) : 0;
    for (const auto& [name, seconds] : reporter.realTimes) {
        const double cost = reporter.rate(name);
        if (name.find("EighteenHoles") != std::string::npos) {
            const double fields = reporter.counter(name, "fields");
            std::printf("%s: %.0f holes, %.0f shots, %.0f fields in %.0f s wall-clock: %.2f of the round's real "
                        "time (%.0f s); processor time %.2f of the 20 ms field a field\n",
                        name.c_str(), reporter.counter(name, "holes"), reporter.counter(name, "shots"), fields,
                        seconds, reporter.counter(name, "real_time"), fields * kFieldSeconds, cost);
        } else {
            // In the window the game runs in real time, so its wall-clock figure is 1.00 when it kept every field,
            // and a field that shows no new game frame is one the game dropped.
            const bool window = name.find("Window") != std::string::npos;
            std::printf("%s on %d cores: wall-clock %.1f ms a field, %.2f of the 20 ms field (%s); processor time "
                        "%.1f ms a field over every thread, %.2f of the field (goal: at most 0.5)\n",
                        name.c_str(), cores, seconds * 1e3, seconds / kFieldSeconds,
                        window ? "real time: 1.00 when every field was shown"
                               : "goal: at most 0.5, on 2 cores with KORVO_GX_THREADS=2 too",
                        cost * kFieldSeconds * 1e3, cost);
            if (const double dropped = reporter.counter(name, "dropped"); window && dropped >= 0)
                std::printf("%s: %.0f fields without a new game frame (goal: none)\n", name.c_str(), dropped);
        }
    }
    benchmark::Shutdown();
    return 0;
}
