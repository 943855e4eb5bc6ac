// Loads of the worst mapping files that the reader's bounds let through, beside the load of the
// factory document, in one run: each must load within three times the factory document's time and
// twice its peak memory. Besides the time, every load reports the peak resident memory of a
// process of its own that loads the file once (peak_MB), and both as multiples of the factory
// document's figures of the same run (time_x in processor time, peak_x).

#include <benchmark/benchmark.h>
#include <juce_data_structures/juce_data_structures.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "LoadPeak.h"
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

    // Exactly as many attributes as the bound allows, after the declaration that every saved file
    // starts with, `perElement` to a control. Attribute k of control c is named name (c, k) and
    // attribute i of the file holds value (i).
    juce::File attributesAtTheBoundFile (const juce::String& fileName, size_t perElement,
                                         const std::function<std::string (size_t, size_t)>& name,
                                         const std::function<std::string (size_t)>& value)
    {
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<store>";

        for (size_t i = 0, c = 0; i < MappingReader::maxAttributes; ++c)
        {
            text += "<ctl";

            for (size_t k = 0; k < perElement && i < MappingReader::maxAttributes; ++k, ++i)
                text.append (" ").append (name (c, k)).append ("=\"").append (value (i)).append ("\"");

            text += "/>";
        }

        text += "</store>\n";
        return text.size() <= (size_t) MappingReader::maxTextBytes ? writeFile (fileName, text) : juce::File();
    }

    // The attributes in as many elements as the bounds allow: the costliest way to hold them.
    constexpr size_t fewestPerElement = (MappingReader::maxAttributes + MappingReader::maxElements - 2) / (MappingReader::maxElements - 1);

    std::string fixedName (size_t, size_t k)  { return "a" + std::to_string (k); }

    // Numbers that are all distinct and none of them among the small ones a document is full of.
    juce::File uniqueNumbersFile()
    {
        return attributesAtTheBoundFile ("unique-numbers.plexa", fewestPerElement, fixedName, [] (size_t i) { return std::to_string (1000 + i); });
    }

    // Of the files made with lengths from `longest` down, the first that fits the bound on text.
    juce::File longestThatFits (size_t longest, const std::function<juce::File (size_t)>& make)
    {
        for (auto length = longest; length > 0; --length)
            if (const auto file = make (length); file.existsAsFile())
                return file;

        return {};
    }

    // Bytes of text that each attribute of a file at the bound on attributes may take.
    constexpr size_t textPerAttribute = (size_t) MappingReader::maxTextBytes / MappingReader::maxAttributes;

    // Distinct texts, as long as the bound on text allows at this count.
    juce::File uniqueTextsFile()
    {
        return longestThatFits (textPerAttribute - 6, [] (size_t length)
        {
            return attributesAtTheBoundFile ("unique-texts.plexa", fewestPerElement, fixedName, [length] (size_t i)
            {
                const auto number = std::to_string (i);
                return std::string ("Fader label of control number ").substr (0, length - std::min (length, number.size())) + number;
            });
        });
    }

    // Each control takes as many names as it may from 1,000, in an order of its own, so no name
    // follows the one before it as the names of a document's controls do.
    juce::File shuffledNamesFile()
    {
        std::mt19937 random (32);
        std::vector<size_t> order (1000);
        std::vector<std::vector<size_t>> orders (4096);

        for (auto& o : orders)
        {
            std::iota (order.begin(), order.end(), (size_t) 0);
            std::shuffle (order.begin(), order.end(), random);
            o.assign (order.begin(), order.begin() + (long) MappingReader::maxAttributesPerElement);
        }

        return attributesAtTheBoundFile ("shuffled-names.plexa", MappingReader::maxAttributesPerElement,
                                         [&] (size_t c, size_t k) { return "n" + std::to_string (orders[c % orders.size()][k]); },
                                         [] (size_t i) { return std::to_string (i % 1000); });
    }

    // Binary values, all distinct, as long as the bound on text allows at this count.
    juce::File binaryValuesFile()
    {
        return longestThatFits (std::min<size_t> (16, textPerAttribute * 6 / 8), [] (size_t length)
        {
            return attributesAtTheBoundFile ("binary-values.plexa", fewestPerElement,
                                             [] (size_t, size_t k) { return "base64:b" + std::to_string (k); },
                                             [length] (size_t i)
                                             {
                                                 const juce::uint64 bytes[2] { (juce::uint64) i * 0x9E3779B97F4A7C15ull, i };
                                                 return juce::MemoryBlock (bytes, length).toBase64Encoding().toStdString();
                                             });
        });
    }

    juce::File factoryFile()
    {
        HostState hs;
        const auto file = hostileFolder().getChildFile ("factory.plexa");
        saveMappingFile (hs, file, false);
        return file;
    }

    // The factory document's figures of this run, to which the others are compared.
    double factorySeconds = 0, factoryPeak = 0;

    void loadEach (benchmark::State& state, const juce::File& file, bool isFactory = false)
    {
        if (! file.existsAsFile())
        {
            state.SkipWithError ("the file does not fit the bound on text");
            return;
        }

        // Compared in processor time, which other processes on the machine disturb less.
        HostState hs;
        const auto start = std::clock();

        for (auto _ : state)
            if (loadMappingFile (hs, file, false).failed())
                state.SkipWithError ("load failed");

        const auto seconds = (double) (std::clock() - start) / CLOCKS_PER_SEC
                               / (double) std::max<benchmark::IterationCount> (state.iterations(), 1);
        const auto peak = PlexaBench::peakMegabytesOfLoad (file);

        if (isFactory)
        {
            factorySeconds = seconds;
            factoryPeak = peak;
        }

        state.SetBytesProcessed ((int64_t) state.iterations() * file.getSize());

        if (peak > 0)
            state.counters["peak_MB"] = peak;

        if (factorySeconds > 0)
            state.counters["time_x"] = seconds / factorySeconds;

        if (factoryPeak > 0 && peak > 0)
            state.counters["peak_x"] = peak / factoryPeak;
    }
}

namespace PlexaBench
{
    int loadOnce (const juce::File& file)
    {
        HostState hs;
        return loadMappingFile (hs, file, false).wasOk() ? 0 : 1;
    }
}

static void BM_LoadWorstFile_Factory (benchmark::State& state)             { loadEach (state, factoryFile(), true); }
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
static void BM_LoadWorstFile_UniqueNumbers (benchmark::State& state)       { loadEach (state, uniqueNumbersFile()); }
static void BM_LoadWorstFile_UniqueTexts (benchmark::State& state)         { loadEach (state, uniqueTextsFile()); }
static void BM_LoadWorstFile_ShuffledNames (benchmark::State& state)       { loadEach (state, shuffledNamesFile()); }
static void BM_LoadWorstFile_BinaryValues (benchmark::State& state)        { loadEach (state, binaryValuesFile()); }

BENCHMARK (BM_LoadWorstFile_Factory)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_LoadWorstFile_ManyAttributeNames)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_LoadWorstFile_ManyAttributeNamesUpToTheBound)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_LoadWorstFile_ManyElementNames)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_LoadWorstFile_UniqueNumbers)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_LoadWorstFile_UniqueTexts)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_LoadWorstFile_ShuffledNames)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_LoadWorstFile_BinaryValues)->Unit (benchmark::kMillisecond);
