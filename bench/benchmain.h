#pragma once

#include <benchmark/benchmark.h>

namespace vocalia::test {

// Runs the benchmarks the command line selects; what main returns.
inline int RunBenchmarks(int &argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace vocalia::test
