// A stand-in for the benchmark program, built on the same benchmark library, for the test of the
// quick benchmark run's script. PLEXA_STANDIN_BENCH tells it how to misbehave:
//   "error"   one benchmark reports an error (the library's skip with an error);
//   "omit"    one benchmark is listed but never runs, so it reports nothing;
//   "status"  every benchmark runs cleanly, then the run ends with status 3 (the list is fine).
// Anything else: every benchmark runs cleanly and the program ends with status 0.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
    std::string told()
    {
        const char* mode = std::getenv ("PLEXA_STANDIN_BENCH");
        return mode != nullptr ? mode : "";
    }

    void work (benchmark::State& state)
    {
        for (auto _ : state)
            benchmark::DoNotOptimize (state.iterations() * 3);
    }

    void plain (benchmark::State& state) { work (state); }

    void withArgument (benchmark::State& state) { work (state); }

    void manualTime (benchmark::State& state)
    {
        for (auto _ : state)
            state.SetIterationTime (std::chrono::duration<double> (1.0e-6).count());
    }

    void errors (benchmark::State& state)
    {
        if (told() == "error")
        {
            state.SkipWithError ("the stand-in was told to fail");
            return;
        }
        work (state);
    }

    void omitted (benchmark::State& state) { work (state); }
}

BENCHMARK (plain);
BENCHMARK (withArgument)->Arg (8);
BENCHMARK (manualTime)->UseManualTime();
BENCHMARK (errors)->Threads (2);

int main (int argc, char** argv)
{
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strncmp (argv[i], "--benchmark_list_tests", 22) == 0;

    // Listed, but not there when the benchmarks run.
    if (listing || told() != "omit")
        benchmark::RegisterBenchmark ("omitted", omitted);

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return told() == "status" && ! listing ? 3 : 0;
}
