#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace vocalia::test {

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
