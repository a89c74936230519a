// Fields a second of korvo running headless on the sample disc while the attract demo plays its hole:
// the time of a run that boots into the demo's hole is taken from a run that goes on playing it for
// kPlayed fields more, so the boot and the loads are not counted. The rate is printed as a ratio to the
// TV format's field rate (50 a second in PAL): how many times faster than real time the game runs.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/RatioReporter.h"

namespace {

namespace fs = std::filesystem;

// The demo's hole is loaded and playing by this field with the idle time lowered to a second.
constexpr int kBoot = 150;
constexpr int kPlayed = 1000;
constexpr double kFieldRate = 50.0;

// Runs korvo headless for `frames` fields and answers the wall-clock seconds it took (negative when it
// failed).
double Run(int frames) {
    const fs::path dir = fs::temp_directory_path() / ("korvo_bench_demo_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "save");
    // A in the first second ends the wrist-strap notice; then no input, so the demo starts.
    std::ofstream(dir / "input.txt") << "frame 5\nsample 0 buttons=a\nframe 100\nsample 0 buttons=none\n";
    const std::string cmd = "KORVO_DEMO_IDLE_SECONDS=1 " + std::string(KORVO_BINARY_DIR) +
                            "/korvo --headless --disc " + std::string(KORVO_BINARY_DIR) + "/disc --save " +
                            (dir / "save").string() + " --input " + (dir / "input.txt").string() +
                            " --frames " + std::to_string(frames) + " >/dev/null 2>&1";
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(cmd.c_str());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    fs::remove_all(dir);
    return status == 0 ? seconds : -1.0;
}

void BM_DemoHoleFields(benchmark::State& state) {
    for (auto _ : state) {
        const double boot = Run(kBoot), played = Run(kBoot + kPlayed);
        if (boot < 0 || played < 0) {
            state.SkipWithError("korvo did not run on the sample disc");
            return;
        }
        state.SetIterationTime(played - boot > 1e-6 ? played - boot : 1e-6);
    }
    state.counters["fields_per_second"] =
        benchmark::Counter(double(kPlayed) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DemoHoleFields)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter("fields_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double rate = 0;
    for (const auto& [name, value] : reporter.rates) rate = value;  // the one run
    if (rate > 0)
        std::printf(
            "headless: %.0f fields a second over the demo's hole, %.1f times the PAL field rate (%.0f a "
            "second)\n",
            rate, rate / kFieldRate, kFieldRate);
    benchmark::Shutdown();
    return 0;
}
