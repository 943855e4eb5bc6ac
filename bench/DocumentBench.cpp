// Costs of the mapping document: building it, copying it, writing and reading it as a mapping file
// and as the user default. Each file operation runs beside its floor: the same bytes written and
// read with plain file I/O (and, for the compressed settings file, zlib at JUCE's level).

#include <benchmark/benchmark.h>
#include <juce_data_structures/juce_data_structures.h>

#include <functional>

#if defined (__GLIBC__)
 #include <malloc.h>
#endif

#if ! JUCE_WINDOWS
 #include <fcntl.h>
 #include <unistd.h>
#endif

#include "document/DocumentIds.h"
#include "document/HostState.h"
#include "document/MappingDocument.h"
#include "document/MappingFiles.h"
#include "document/MappingReader.h"
#include "shell/Platform.h"

#include "LoadPeak.h"

using namespace NsTaldo;

namespace
{
    // Resident memory of this process in MB (Linux; 0 elsewhere).
    double residentMegabytes()
    {
        return PlexaBench::statusMegabytes ("VmRSS");
    }

    // Heap bytes in use (glibc; 0 elsewhere).
    double heapMegabytes()
    {
       #if defined (__GLIBC__)
        const auto info = mallinfo2();
        return (double) (info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
       #else
        return 0.0;
       #endif
    }

    // A temporary folder for the settings and mapping files of the whole run; PLEXA_BENCH_FOLDER
    // names a folder to use and keep instead (bench/start-path.sh starts processes on one).
    struct BenchFolder
    {
        BenchFolder()
        {
            const auto given = juce::SystemStats::getEnvironmentVariable ("PLEXA_BENCH_FOLDER", {});
            keep = given.isNotEmpty();
            folder = keep ? juce::File (given)
                          : juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("plexa-bench", {}, false);
            folder.createDirectory();
            Platform::setFolderOverrideForTests (folder);
        }

        ~BenchFolder()
        {
            Platform::setFolderOverrideForTests ({});

            if (! keep)
                folder.deleteRecursively();
        }

        juce::File folder;
        bool keep = false;
    };

    BenchFolder& benchFolder()
    {
        static BenchFolder f;
        return f;
    }

    bool sharedSettingsFileExists()
    {
        return benchFolder().folder.getChildFile ("Quorlax/TaldoM/TaldoM.conf").existsAsFile();
    }

    HostState& sharedHostState()
    {
        benchFolder();
        static HostState hs;
        return hs;
    }

    juce::MemoryBlock gzipped (const juce::MemoryBlock& data, int level)
    {
        juce::MemoryOutputStream out;
        {
            juce::GZIPCompressorOutputStream zipped (out, level);
            zipped.write (data.getData(), data.getSize());
        }
        return out.getMemoryBlock();
    }

    void writeBytes (const juce::File& file, const juce::MemoryBlock& bytes)
    {
        juce::FileOutputStream out (file);
        out.setPosition (0);
        out.truncate();
        out.write (bytes.getData(), bytes.getSize());
        out.flush();
    }

    // Writes the bytes to temporary, syncs it, renames it over file and syncs the folder.
    bool writeBytesDurably (const juce::File& file, const juce::File& temporary, const juce::MemoryBlock& bytes)
    {
       #if JUCE_WINDOWS
        writeBytes (temporary, bytes);
        return temporary.moveFileTo (file);
       #else
        const int fd = ::open (temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);

        if (fd < 0)
            return false;

        bool ok = ::write (fd, bytes.getData(), bytes.getSize()) == (ssize_t) bytes.getSize() && ::fsync (fd) == 0;
        ok = ::close (fd) == 0 && ok;
        ok = ok && ::rename (temporary.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()) == 0;

        const int folder = ::open (file.getParentDirectory().getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ok = ok && folder >= 0 && ::fsync (folder) == 0;

        if (folder >= 0)
            ::close (folder);

        return ok;
       #endif
    }
}

static void BM_FactoryDocumentResident (benchmark::State& state)
{
    const auto before = residentMegabytes();
    const auto heapBefore = heapMegabytes();
    std::unique_ptr<MappingDocument> doc;

    for (auto _ : state)
        doc = std::make_unique<MappingDocument>();

    state.counters["rss_MB"] = residentMegabytes();
    state.counters["document_MB"] = residentMegabytes() - before;
    state.counters["heap_MB"] = heapMegabytes() - heapBefore;
}
BENCHMARK (BM_FactoryDocumentResident)->Iterations (1)->Unit (benchmark::kMillisecond);

static void BM_BuildDefaultStore (benchmark::State& state)
{
    for (auto _ : state)
    {
        MappingDocument doc (juce::ValueTree (DocIds::store));
        doc.buildDefaultStore();
        benchmark::DoNotOptimize (doc.tree.getNumChildren());
    }
}
BENCHMARK (BM_BuildDefaultStore)->Unit (benchmark::kMillisecond);

static void BM_NewMappingDocument (benchmark::State& state)
{
    for (auto _ : state)
    {
        MappingDocument doc;
        benchmark::DoNotOptimize (doc.tree.getNumChildren());
    }
}
BENCHMARK (BM_NewMappingDocument)->Unit (benchmark::kMillisecond);

static void BM_DeepCopy (benchmark::State& state)
{
    const MappingDocument doc;

    for (auto _ : state)
        benchmark::DoNotOptimize (doc.tree.createCopy().getNumChildren());
}
BENCHMARK (BM_DeepCopy)->Unit (benchmark::kMillisecond);

static void BM_SaveWholeDocument (benchmark::State& state)
{
    auto& hs = sharedHostState();
    const auto file = benchFolder().folder.getChildFile ("bench.plexa");

    for (auto _ : state)
        if (saveMappingFile (hs, file, false).failed())
            state.SkipWithError ("save failed");

    state.SetBytesProcessed ((int64_t) state.iterations() * file.getSize());
}
BENCHMARK (BM_SaveWholeDocument)->Unit (benchmark::kMillisecond);

// The bytes of the shared document as a save writes them.
static juce::MemoryBlock savedDocumentBytes()
{
    const auto source = benchFolder().folder.getChildFile ("bench.plexa");
    saveMappingFile (sharedHostState(), source, false);
    juce::MemoryBlock bytes;
    source.loadFileAsData (bytes);
    return bytes;
}

static void BM_SaveWholeDocumentFloor (benchmark::State& state)
{
    const auto bytes = savedDocumentBytes();
    const auto file = benchFolder().folder.getChildFile ("floor.plexa");

    for (auto _ : state)
        writeBytes (file, bytes);

    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) bytes.getSize());
}
BENCHMARK (BM_SaveWholeDocumentFloor)->Unit (benchmark::kMillisecond);

// The same bytes put on the disk the way a save does it: into a new file that is synced, renamed
// over the old one, then the folder synced. Beside the plain floor above it shows what making
// the save survive a power cut costs; BM_SaveWholeDocument pays it too.
static void BM_SaveWholeDocumentDurableFloor (benchmark::State& state)
{
    const auto bytes = savedDocumentBytes();
    const auto file = benchFolder().folder.getChildFile ("durable.plexa");
    const auto temporary = benchFolder().folder.getChildFile ("durable.tmp");

    for (auto _ : state)
        if (! writeBytesDurably (file, temporary, bytes))
            state.SkipWithError ("write failed");

    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) bytes.getSize());
}
BENCHMARK (BM_SaveWholeDocumentDurableFloor)->Unit (benchmark::kMillisecond);

static void BM_LoadWholeDocument (benchmark::State& state)
{
    auto& hs = sharedHostState();
    const auto file = benchFolder().folder.getChildFile ("bench.plexa");
    saveMappingFile (hs, file, false);

    for (auto _ : state)
        if (loadMappingFile (hs, file, false).failed())
            state.SkipWithError ("load failed");

    state.SetBytesProcessed ((int64_t) state.iterations() * file.getSize());
}
BENCHMARK (BM_LoadWholeDocument)->Unit (benchmark::kMillisecond);

static void BM_LoadWholeDocumentFloor (benchmark::State& state)
{
    const auto file = benchFolder().folder.getChildFile ("bench.plexa");
    saveMappingFile (sharedHostState(), file, false);

    for (auto _ : state)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        benchmark::DoNotOptimize (bytes.getData());
    }

    state.SetBytesProcessed ((int64_t) state.iterations() * file.getSize());
}
BENCHMARK (BM_LoadWholeDocumentFloor)->Unit (benchmark::kMillisecond);

// The two halves of a load: JUCE's XML parser, then the tree made from its elements.
static void BM_LoadParseXmlOnly (benchmark::State& state)
{
    const auto file = benchFolder().folder.getChildFile ("bench.plexa");
    saveMappingFile (sharedHostState(), file, false);
    const auto text = file.loadFileAsString();

    for (auto _ : state)
        benchmark::DoNotOptimize (juce::XmlDocument::parse (text).get());
}
BENCHMARK (BM_LoadParseXmlOnly)->Unit (benchmark::kMillisecond);

static void BM_LoadTreeFromXmlOnly (benchmark::State& state)
{
    const auto file = benchFolder().folder.getChildFile ("bench.plexa");
    saveMappingFile (sharedHostState(), file, false);
    const auto xml = juce::XmlDocument::parse (file.loadFileAsString());

    for (auto _ : state)
        benchmark::DoNotOptimize (juce::ValueTree::fromXml (*xml).getNumChildren());
}
BENCHMARK (BM_LoadTreeFromXmlOnly)->Unit (benchmark::kMillisecond);

static void BM_SaveState (benchmark::State& state)
{
    auto& hs = sharedHostState();

    for (auto _ : state)
        if (hs.saveState().failed())
            state.SkipWithError ("save failed");

    state.counters["file_KB"] = (double) hs.getSettingsLocation().getSize() / 1024.0;
}
BENCHMARK (BM_SaveState)->Unit (benchmark::kMillisecond);

static void BM_SaveStateFloor (benchmark::State& state)
{
    // The same XML text, compressed with zlib at level 6 and written in one go.
    auto& hs = sharedHostState();
    const auto text = hs.state.createXml()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    const juce::MemoryBlock bytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
    const auto file = benchFolder().folder.getChildFile ("floor.conf");

    for (auto _ : state)
        writeBytes (file, gzipped (bytes, 6));

    state.counters["file_KB"] = (double) file.getSize() / 1024.0;
}
BENCHMARK (BM_SaveStateFloor)->Unit (benchmark::kMillisecond);

static void BM_RestoreStateAtStartUp (benchmark::State& state)
{
    // Re-reads the settings file each time, as a start does, then restores from it.
    auto& hs = sharedHostState();
    hs.saveState();
    for (auto _ : state)
    {
        hs.reloadSettings();
        hs.restoreState (true);
    }
}
BENCHMARK (BM_RestoreStateAtStartUp)->Unit (benchmark::kMillisecond);

static void BM_RestoreStateFloor (benchmark::State& state)
{
    auto& hs = sharedHostState();
    hs.saveState();
    const auto file = hs.getSettingsLocation();

    for (auto _ : state)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        juce::MemoryInputStream in (bytes, false);
        in.skipNextBytes (4);
        juce::GZIPDecompressorInputStream unzipped (in);
        juce::MemoryBlock plain;
        unzipped.readIntoMemoryBlock (plain);
        benchmark::DoNotOptimize (plain.getData());
    }
}
BENCHMARK (BM_RestoreStateFloor)->Unit (benchmark::kMillisecond);

// The reader alone: text to tree, without replacing a document.
static void BM_ReaderParseAndBuild (benchmark::State& state)
{
    const auto file = benchFolder().folder.getChildFile ("bench.plexa");
    saveMappingFile (sharedHostState(), file, false);
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);

    for (auto _ : state)
    {
        juce::MemoryBlock copy (bytes);
        benchmark::DoNotOptimize (MappingReader::parse (static_cast<char*> (copy.getData()), copy.getSize(), DocIds::store).getNumChildren());
    }
}
BENCHMARK (BM_ReaderParseAndBuild)->Unit (benchmark::kMillisecond);

// The Host's start path: the host state made as a start makes it, from the user default in the
// settings file when there is one (BM_SaveState writes it), else the factory document. Run alone in
// a process, its peak counter is the start path's peak (bench/start-path.sh compares the two).
static void BM_HostStartPath (benchmark::State& state)
{
    benchFolder();

    for (auto _ : state)
        benchmark::DoNotOptimize (HostState::createAtStartUp()->state.getNumChildren());

    state.counters["user_default"] = sharedSettingsFileExists() ? 1 : 0;
    state.counters["peak_rss_MB"] = PlexaBench::peakMegabytesOfThisProcess();
}
BENCHMARK (BM_HostStartPath)->Unit (benchmark::kMillisecond);

static void BM_HostStartPathWithUserDefault (benchmark::State& state)
{
    sharedHostState().saveState();

    for (auto _ : state)
        benchmark::DoNotOptimize (HostState::createAtStartUp()->state.getNumChildren());
}
BENCHMARK (BM_HostStartPathWithUserDefault)->Unit (benchmark::kMillisecond);

// Start-up cost alone: a start has no document to release, so here neither the restored document
// nor the copy is released inside the timing, and the heap is tidied between iterations.
namespace
{
    void releaseOutsideTiming (benchmark::State& state, std::function<void()> release)
    {
        state.PauseTiming();
        release();
       #if defined (__GLIBC__)
        malloc_trim (0);
       #endif
        state.ResumeTiming();
    }
}

static void BM_DeepCopyNoRelease (benchmark::State& state)
{
    const MappingDocument doc;

    for (auto _ : state)
    {
        auto copy = doc.tree.createCopy();
        releaseOutsideTiming (state, [&] { copy = {}; });
    }
}
BENCHMARK (BM_DeepCopyNoRelease)->Unit (benchmark::kMillisecond);

static void BM_StartUpRestoreNoRelease (benchmark::State& state)
{
    sharedHostState().saveState();

    for (auto _ : state)
    {
        auto hs = HostState::createAtStartUp();
        releaseOutsideTiming (state, [&] { hs.reset(); });
    }
}
BENCHMARK (BM_StartUpRestoreNoRelease)->Unit (benchmark::kMillisecond);
