#include <benchmark/benchmark.h>

// The one entry point of plexa_bench; every other file in bench/ only registers benchmarks.
BENCHMARK_MAIN();
