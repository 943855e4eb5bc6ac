#include <benchmark/benchmark.h>

#include "document/DocumentIds.h"
#include "document/MappingDocument.h"

// The full factory reset runs at every start and on "Reset ALL to factory default": it decodes the
// records of every model, slot and DAW into the document, on the message thread.
static void BM_FullFactoryReset (benchmark::State& state)
{
    NsTaldo::MappingDocument document (juce::ValueTree (NsTaldo::DocIds::store));
    document.buildDefaultStore();

    for (auto _ : state)
        document.resetAllToFactory (false);
}
BENCHMARK (BM_FullFactoryReset)->Unit (benchmark::kMillisecond);

// The start-up pass over a restored user default: only the fixed rows.
static void BM_FixedRowsFactoryReset (benchmark::State& state)
{
    NsTaldo::MappingDocument document (juce::ValueTree (NsTaldo::DocIds::store));
    document.buildDefaultStore();

    for (auto _ : state)
        document.resetAllToFactory (true);
}
BENCHMARK (BM_FixedRowsFactoryReset)->Unit (benchmark::kMillisecond);

// A new document: the default tree and the full reset.
static void BM_NewFactoryDocument (benchmark::State& state)
{
    for (auto _ : state)
    {
        NsTaldo::MappingDocument document;
        benchmark::DoNotOptimize (document.tree.getNumChildren());
    }
}
BENCHMARK (BM_NewFactoryDocument)->Unit (benchmark::kMillisecond);
