// A console reporter that keeps one counter of every run, so a benchmark program can print ratios
// against its reference runs after the table.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::string counter = "bytes_per_second") : counter_(std::move(counter)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            auto it = r.counters.find(counter_);
            if (it != r.counters.end() && !r.error_occurred) rates[r.benchmark_name()] = it->second.value;
            if (!r.error_occurred)
                for (const auto& [key, c] : r.counters) counters[r.benchmark_name()][key] = c.value;
            if (!r.error_occurred && r.iterations > 0) {
                realTimes[r.benchmark_name()] = r.real_accumulated_time / double(r.iterations);
                cpuTimes[r.benchmark_name()] = r.cpu_accumulated_time / double(r.iterations);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The kept value of a run, or 0 when it did not report one.
    double rate(const std::string& name) const {
        auto it = rates.find(name);
        return it == rates.end() ? 0.0 : it->second;
    }

    // Every counter of a run by its name, or 0 when the run did not report it.
    double counter(const std::string& name, const std::string& key) const {
        auto run = counters.find(name);
        if (run == counters.end()) return 0.0;
        auto it = run->second.find(key);
        return it == run->second.end() ? 0.0 : it->second;
    }

    std::map<std::string, double> rates;
    std::map<std::string, std::map<std::string, double>> counters;
    // Seconds per iteration: wall-clock, and processor time of the thread that ran the benchmark.
    std::map<std::string, double> realTimes, cpuTimes;

private:
    std::string counter_;
};
