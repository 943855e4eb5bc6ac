#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The one entry point of plexa_bench; every other file in bench/ only registers benchmarks.
// It runs them on a JUCE message thread (this one), so code that waits in the message loop runs
// as it does in the program.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
