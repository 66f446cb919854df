#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace vocalia::test {

// How many messages a latency benchmark measures: VOCALIA_BENCH_MESSAGES, or
// the given default. A short run that only checks that a benchmark works
// needs a few; figures are taken from the full count.
inline int BenchMessageCount(int full)
{
    const char *set = std::getenv("VOCALIA_BENCH_MESSAGES");
    const int count = set ? std::atoi(set) : 0;
    return count > 0 ? count : full;
}

// Runs the benchmarks the command line selects; what main returns.
inline int RunBenchmarks(int &argc, char **argv)
{
#ifdef VOCALIA_ACCESSIBILITY_HELPER_BUILT
    // The helper built with these benchmarks, unless another is named.
    ::setenv("VOCALIA_ACCESSIBILITY_HELPER", VOCALIA_ACCESSIBILITY_HELPER_BUILT, 0);
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace vocalia::test
