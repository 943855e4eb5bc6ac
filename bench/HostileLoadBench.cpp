// Loads of the worst mapping files of many distinct names that the reader's bounds let through,
// beside the load of the factory document: each must load within twice the factory document's
// time. Many attribute names are shown at the factory document's number of attributes and at the
// bound on attributes, whose cost is that of the attributes' number rather than of their names.

#include <benchmark/benchmark.h>
#include <juce_data_structures/juce_data_structures.h>

#include <string>

#include "document/HostState.h"
#include "document/MappingDocument.h"
#include "document/MappingFiles.h"
#include "document/MappingReader.h"

using namespace NsTaldo;

namespace
{
    // A temporary folder for the run's files, removed when the run ends.
    struct HostileFolder
    {
        HostileFolder()   { folder.createDirectory(); }
        ~HostileFolder()  { folder.deleteRecursively(); }

        const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                      .getNonexistentChildFile ("plexa-hostile-bench", {}, false);
    };

    juce::File hostileFolder()
    {
        static HostileFolder holder;
        return holder.folder;
    }

    juce::File writeFile (const juce::String& name, const std::string& text)
    {
        const auto file = hostileFolder().getChildFile (name);
        file.replaceWithData (text.data(), text.size());
        return file;
    }

    // Names as a file may choose them: all distinct up to the bound (less the file's other
    // names), then repeated.
    std::string nameNumber (size_t i)  { return std::to_string (i % (MappingReader::maxNames - 2)); }

    // Elements holding as many distinct attribute names as an element may, up to `total`
    // attributes (or the bound on text).
    juce::File manyAttributeNamesFile (size_t total)
    {
        std::string text = "<store>";
        size_t attributes = 0, nextName = 0;

        while (attributes + MappingReader::maxAttributesPerElement <= total
               && text.size() < (size_t) MappingReader::maxTextBytes - 4096)
        {
            text += "<model";

            for (size_t i = 0; i < MappingReader::maxAttributesPerElement; ++i, ++attributes)
                text += " a" + nameNumber (nextName++) + "=\"" + std::to_string (attributes % 1000) + "\"";

            text += "/>";
        }

        return writeFile ("attribute-names-" + juce::String ((juce::int64) total) + ".plexa", text + "</store>");
    }

    size_t attributesIn (const juce::ValueTree& tree)
    {
        auto n = (size_t) tree.getNumProperties();

        for (const auto& child : tree)
            n += attributesIn (child);

        return n;
    }

    // As many elements as the bound allows, with as many distinct element names as a file may hold.
    juce::File manyElementNamesFile()
    {
        std::string text = "<store>";

        for (size_t i = 1; i < MappingReader::maxElements; ++i)
            text += "<e" + nameNumber (i) + "/>";

        return writeFile ("element-names.plexa", text + "</store>");
    }

    juce::File factoryFile()
    {
        HostState hs;
        const auto file = hostileFolder().getChildFile ("factory.plexa");
        saveMappingFile (hs, file, false);
        return file;
    }

    void loadEach (benchmark::State& state, const juce::File& file)
    {
        HostState hs;

        for (auto _ : state)
            if (loadMappingFile (hs, file, false).failed())
                state.SkipWithError ("load failed");

        state.SetBytesProcessed ((int64_t) state.iterations() * file.getSize());
    }
}

static void BM_LoadWorstFile_Factory (benchmark::State& state)             { loadEach (state, factoryFile()); }
static void BM_LoadWorstFile_ManyAttributeNames (benchmark::State& state)
{
    loadEach (state, manyAttributeNamesFile (attributesIn (MappingDocument().tree)));
}

// The same names, filling the bound on attributes: the cost of the attribute count itself.
static void BM_LoadWorstFile_ManyAttributeNamesUpToTheBound (benchmark::State& state)
{
    loadEach (state, manyAttributeNamesFile (MappingReader::maxAttributes));
}

static void BM_LoadWorstFile_ManyElementNames (benchmark::State& state)    { loadEach (state, manyElementNamesFile()); }

BENCHMARK (BM_LoadWorstFile_Factory)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_LoadWorstFile_ManyAttributeNames)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_LoadWorstFile_ManyAttributeNamesUpToTheBound)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_LoadWorstFile_ManyElementNames)->Unit (benchmark::kMillisecond);
