#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

// CI's quick run: every benchmark once, only to see that none of them errors. With
// PLEXA_BENCH_QUICK=1 in the environment, the benchmarks that wait on the real clock or repeat a
// fixed number of times do the least that still runs their whole road; their timings then mean
// nothing. Read when the benchmarks are registered, before main runs.
namespace PlexaBench
{
    inline bool quickRun()
    {
        // Read once: some benchmarks ask inside the code they time.
        static const bool quick = []
        {
            const auto* value = std::getenv ("PLEXA_BENCH_QUICK");
            return value != nullptr && std::strcmp (value, "1") == 0;
        }();
        return quick;
    }

    // The fixed number of iterations of a benchmark: one in the quick run.
    inline int iterationsOf (int normal)
    {
        return quickRun() ? 1 : normal;
    }

    // For a benchmark whose set-up costs far more than an iteration: one iteration in the quick
    // run, so that the set-up is not made again for every larger count the library tries.
    inline void onceInQuickRun (benchmark::internal::Benchmark* benchmark)
    {
        if (quickRun())
            benchmark->Iterations (1);
    }
}
