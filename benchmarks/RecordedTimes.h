#pragma once
// For benchmarks whose times are recorded beforehand, over a whole run: every iteration reports the median.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace bench {

// Reports the median of the recorded seconds and their number, and hands back the sorted times for counters of
// their own; with nothing recorded the benchmark is skipped with the reason given, and the list is empty.
inline std::vector<double> ReportMedian(benchmark::State& state, const std::vector<double>& seconds,
                                        const char* missing)
{
    if (seconds.empty()) {
        state.SkipWithError(missing);
        return {};
    }
    std::vector<double> sorted = seconds;
    std::sort(sorted.begin(), sorted.end());
    double median = sorted[sorted.size() / 2];
    for (auto iteration : state) {
        (void)iteration;
        state.SetIterationTime(median);
    }
    state.counters["samples"] = double(sorted.size());
    return sorted;
}

}  // namespace bench
