#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>

#include "LoadPeak.h"

// The one entry point of plexa_bench; the other files in bench/ register benchmarks.
// It runs them on a JUCE message thread (this one), so code that waits in the message loop runs
// as it does in the program. Run with "--load-once <file>" it is a child of the load benchmarks.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    // A child of the load benchmarks, measuring the memory of one load.
    if (argc == 3 && std::strcmp (argv[1], PlexaBench::loadOnceArgument) == 0)
        return PlexaBench::loadOnceAndPrintPeak (argv[2]);

    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
