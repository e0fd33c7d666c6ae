#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// The console reporter that also keeps the time of one run of each
// benchmark, by name (the median when the benchmark was repeated, else its
// single run), and prints its ratios from them once every benchmark has run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations == 0) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median) continue;
            const std::string name = run.run_name.function_name;
            if (median || seconds_.count(name) == 0 || !has_median_[name]) {
                seconds_[name] = run.real_accumulated_time / static_cast<double>(run.iterations);
                has_median_[name] = median;
            }
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        PrintRatios(seconds_);
    }

protected:
    virtual void PrintRatios(const std::map<std::string, double>& seconds) = 0;

private:
    std::map<std::string, double> seconds_;
    std::map<std::string, bool> has_median_;
};
