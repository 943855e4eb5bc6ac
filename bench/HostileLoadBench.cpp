// Loads of the worst mapping files that the reader's bounds let through, beside the load of the
// factory document, in one run: each must load within three times the factory document's time and
// twice its peak memory. Every file is one the program takes: a whole document whose controls lie
// in the shown model, its three slots and their modes, filling a bound of the reader exactly.
// Besides the time, every load reports the peak resident memory and the processor time of a
// process of its own that loads the file once (peak_MB, first_load_ms: the load as a program's
// first load meets the heap), all as multiples of the factory document's figures of the same run
// (time_x and first_load_x in processor time, peak_x), and the elements and attributes of the
// loaded tree.

#include <benchmark/benchmark.h>
#include <juce_data_structures/juce_data_structures.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "LoadPeak.h"
#include "QuickRun.h"
#include "document/DocumentConstants.h"
#include "document/EditorValues.h"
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

    // The frame around the controls: the store, the shown model, its slots and their modes, each
    // but the store with its id. The controls are spread evenly over the modes.
    constexpr size_t frameModes = (size_t) slotCount * (size_t) dawCount;
    constexpr size_t frameElements = 2 + (size_t) slotCount + frameModes;
    constexpr size_t frameAttributes = 1 + (size_t) slotCount + frameModes;
    constexpr size_t frameNames = 6;   // store, model, slot, mode, ctl, id

    // Room the frame leaves under the bounds.
    constexpr size_t controlsAtMost = MappingReader::maxElements - frameElements;
    constexpr size_t controlAttributes = MappingReader::maxAttributes - frameAttributes;
    constexpr size_t controlNames = MappingReader::maxNames - frameNames;

    using ControlWriter = std::function<void (std::string&, size_t)>;

    // The text of a whole document as a save writes it (declaration first) whose shown model holds
    // `controls` controls, control i written by writeControl (text, i).
    std::string documentText (size_t controls, const ControlWriter& writeControl)
    {
        std::string text;
        text.reserve ((size_t) MappingReader::maxTextBytes + 4096);
        text += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<store>\n  <model id=\"" + std::to_string (firstModelId) + "\">";
        size_t written = 0;

        for (int s = 1; s <= slotCount; ++s)
        {
            text += "<slot id=\"" + std::to_string (s) + "\">";

            for (int d = 1; d <= dawCount; ++d)
            {
                const auto mode = (size_t) ((s - 1) * dawCount + d);
                text += "<mode id=\"" + std::to_string (d) + "\">";

                for (const auto upTo = controls * mode / frameModes; written < upTo; ++written)
                    writeControl (text, written);

                text += "</mode>";
            }

            text += "</slot>";
        }

        return text + "</model>\n</store>\n";
    }

    juce::File writeFile (const juce::String& name, const std::string& text)
    {
        if (text.size() > (size_t) MappingReader::maxTextBytes)
            return {};

        const auto file = hostileFolder().getChildFile (name);
        file.replaceWithData (text.data(), text.size());
        return file;
    }

    // Names as a file may choose them: all distinct up to the bound (less the frame's), then repeated.
    std::string nameNumber (size_t i)  { return std::to_string (i % controlNames); }

    // Controls holding as many distinct attribute names as an element may, `total` attributes in all.
    juce::File manyAttributeNamesFile (size_t total)
    {
        constexpr auto perControl = MappingReader::maxAttributesPerElement;
        const auto controls = (total + perControl - 1) / perControl;

        const auto text = documentText (controls, [total] (std::string& out, size_t c)
        {
            out += "<ctl";

            for (size_t i = c * perControl; i < std::min (total, (c + 1) * perControl); ++i)
                out.append (" a").append (nameNumber (i)).append ("=\"").append (std::to_string (i % 1000)).append ("\"");

            out += "/>";
        });

        return writeFile ("attribute-names-" + juce::String ((juce::int64) total) + ".plexa", text);
    }

    // The elements and attributes of a tree.
    size_t elementsIn (const juce::ValueTree& tree)
    {
        size_t n = 1;

        for (const auto& child : tree)
            n += elementsIn (child);

        return n;
    }

    size_t attributesIn (const juce::ValueTree& tree)
    {
        auto n = (size_t) tree.getNumProperties();

        for (const auto& child : tree)
            n += attributesIn (child);

        return n;
    }

    // As many elements as the bound allows, with as many distinct element names as a file may
    // hold; the first is a control, the others controls of names the program does not know.
    juce::File manyElementNamesFile()
    {
        return writeFile ("element-names.plexa", documentText (controlsAtMost, [] (std::string& out, size_t i)
        {
            out += i == 0 ? std::string ("<ctl/>") : "<e" + nameNumber (i) + "/>";
        }));
    }

    // Exactly as many attributes as the bound allows, `perControl` to a control. Attribute k of
    // control c is named name (c, k) and attribute i of the controls holds value (i).
    std::string attributesAtTheBoundText (size_t perControl,
                                          const std::function<std::string (size_t, size_t)>& name,
                                          const std::function<std::string (size_t)>& value)
    {
        const auto controls = (controlAttributes + perControl - 1) / perControl;

        return documentText (controls, [&] (std::string& out, size_t c)
        {
            out += "<ctl";

            for (size_t k = 0, i = c * perControl; k < perControl && i < controlAttributes; ++k, ++i)
                out.append (" ").append (name (c, k)).append ("=\"").append (value (i)).append ("\"");

            out += "/>";
        });
    }

    // The attributes in as many elements as the bounds allow: the costliest way to hold them.
    constexpr size_t fewestPerControl = (controlAttributes + controlsAtMost - 1) / controlsAtMost;

    std::string fixedName (size_t, size_t k)  { return "a" + std::to_string (k); }

    // Numbers that are all distinct and none of them among the small ones a document is full of.
    juce::File uniqueNumbersFile()
    {
        return writeFile ("unique-numbers.plexa", attributesAtTheBoundText (fewestPerControl, fixedName,
                                                                             [] (size_t i) { return std::to_string (1000 + i); }));
    }

    // Of the texts made with values of `longest` characters and shorter, the longest that fits the
    // bound on text. Each step down shortens every value by about `bytesPerStep`, so one build
    // tells how far down the next must go.
    juce::File longestThatFits (const juce::String& fileName, size_t longest, double bytesPerStep,
                                const std::function<std::string (size_t)>& make)
    {
        for (auto length = longest; length > 0;)
        {
            const auto text = make (length);

            if (text.size() <= (size_t) MappingReader::maxTextBytes)
                return writeFile (fileName, text);

            const auto excess = (double) (text.size() - (size_t) MappingReader::maxTextBytes);
            const auto steps = std::max<size_t> (1, (size_t) std::ceil (excess / (bytesPerStep * (double) controlAttributes)));
            length -= std::min (length, steps);
        }

        return {};
    }

    // Bytes of text that each attribute of a file at the bound on attributes may take.
    constexpr size_t textPerAttribute = (size_t) MappingReader::maxTextBytes / MappingReader::maxAttributes;

    // Distinct texts, as long as the bound on text allows at this count: tried first at the text an
    // attribute may take less its name, quotes and its share of the control's own text.
    juce::File uniqueTextsFile()
    {
        return longestThatFits ("unique-texts.plexa", textPerAttribute - 7, 1.0, [] (size_t length)
        {
            return attributesAtTheBoundText (fewestPerControl, fixedName, [length] (size_t i)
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

        return writeFile ("shuffled-names.plexa",
                          attributesAtTheBoundText (MappingReader::maxAttributesPerElement,
                                                    [&] (size_t c, size_t k) { return "n" + std::to_string (orders[c % orders.size()][k]); },
                                                    [] (size_t i) { return std::to_string (i % 1000); }));
    }

    // Binary values, all distinct, as long as the bound on text allows at this count: tried first
    // at the bytes that six bits a character give in the text an attribute may take less its name,
    // quotes, the size before the '.' and its share of the control's own text.
    juce::File binaryValuesFile()
    {
        return longestThatFits ("binary-values.plexa", (textPerAttribute - 16) * 6 / 8, 4.0 / 3.0, [] (size_t length)
        {
            return attributesAtTheBoundText (fewestPerControl,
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
    double factorySeconds = 0;
    PlexaBench::LoadFigures factoryFigures;

    void loadEach (benchmark::State& state, const juce::File& file, bool isFactory = false)
    {
        if (! file.existsAsFile())
        {
            state.SkipWithError ("the file does not fit the bound on text");
            return;
        }

        // The files are built for the main unit's model, the one a start shows (and the process that
        // measures the peak shows).
        currentProductId = mainUnitProductId;

        // Compared in processor time, which other processes on the machine disturb less.
        HostState hs;
        const auto start = std::clock();

        for (auto _ : state)
        {
            if (loadMappingFile (hs, file, false).failed())
            {
                state.SkipWithError ("load failed");
                return;
            }
        }

        const auto seconds = (double) (std::clock() - start) / CLOCKS_PER_SEC
                               / (double) std::max<benchmark::IterationCount> (state.iterations(), 1);

        // The quick run measures the factory document's load in a process of its own alone, to run
        // that road.
        const auto figures = isFactory || ! PlexaBench::quickRun() ? PlexaBench::figuresOfLoad (file) : PlexaBench::LoadFigures();
        const auto peak = figures.peakMegabytes;

        if (isFactory)
        {
            if (peak <= 0)
                state.SkipWithError ("the peak of a load could not be measured");

            factorySeconds = seconds;
            factoryFigures = figures;
        }

        state.SetBytesProcessed ((int64_t) state.iterations() * file.getSize());
        state.counters["elements"] = (double) elementsIn (hs.state);
        state.counters["attributes"] = (double) attributesIn (hs.state);
        state.counters["file_MB"] = (double) file.getSize() / 1.0e6;

        if (peak > 0)
        {
            state.counters["peak_MB"] = peak;
            state.counters["first_load_ms"] = figures.loadMs;
        }

        if (factorySeconds > 0)
            state.counters["time_x"] = seconds / factorySeconds;

        if (factoryFigures.peakMegabytes > 0 && peak > 0)
        {
            state.counters["peak_x"] = peak / factoryFigures.peakMegabytes;
            state.counters["first_load_x"] = figures.loadMs / std::max (factoryFigures.loadMs, 0.1);
        }
    }
}

namespace PlexaBench
{
    int loadOnce (const juce::File& file, double& loadMs)
    {
        HostState hs;
        const auto start = std::clock();
        const auto loaded = loadMappingFile (hs, file, false).wasOk();
        loadMs = 1000.0 * (double) (std::clock() - start) / CLOCKS_PER_SEC;
        return loaded ? 0 : 1;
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
    loadEach (state, manyAttributeNamesFile (controlAttributes));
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
