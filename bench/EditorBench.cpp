// Costs of the mapping editor: building it (with its first fill, as the first turn of the message
// loop does it), and a model switch with everything it refreshes, alone and with the repaint of the
// whole editor that follows it. Building the factory document (BM_NewMappingDocument) is the
// reference beside them.

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "document/DocumentConstants.h"
#include "document/EditorValues.h"
#include "editor/MainComp.h"
#include "shell/Platform.h"
#include "unitlink/Host.h"

namespace
{
    // The Host with its settings file in a temporary folder, made once for the run.
    struct EditorBenchHost
    {
        EditorBenchHost()
        {
            folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("plexa-editor-bench", {}, false);
            folder.createDirectory();
            Platform::setFolderOverrideForTests (folder);
            NsTaldo::Host::getInstance();
            Platform::setFolderOverrideForTests ({});
        }

        ~EditorBenchHost() { folder.deleteRecursively(); }

        juce::File folder;
    };

    void ensureHost()
    {
        static EditorBenchHost host;
        juce::ignoreUnused (host);
    }

    std::unique_ptr<NsTaldo::MainComp> makeEditor()
    {
        auto editor = std::make_unique<NsTaldo::MainComp> (NsTaldo::mainUnitProductId);
        editor->setSize (850, 720);
        editor->comboBoxChanged (editor->modelChooser.get());   // the first fill
        return editor;
    }

    void chooseModel (NsTaldo::MainComp& editor, int modelIndex)
    {
        editor.modelChooser->setSelectedItemIndex (modelIndex, juce::dontSendNotification);
        editor.comboBoxChanged (editor.modelChooser.get());
    }
}

static void BM_BuildEditor (benchmark::State& state)
{
    ensureHost();
    NsTaldo::slotDawNumbers = { 2, 5, 3 };

    for (auto _ : state)
    {
        auto editor = makeEditor();
        benchmark::DoNotOptimize (editor.get());
    }
}
BENCHMARK (BM_BuildEditor)->Unit (benchmark::kMillisecond);

static void BM_ModelSwitchRefresh (benchmark::State& state)
{
    ensureHost();
    NsTaldo::slotDawNumbers = { 2, 5, 3 };
    auto editor = makeEditor();
    int model = 0;

    for (auto _ : state)
    {
        model = model == 0 ? 1 : 0;   // main unit and extender in turn
        chooseModel (*editor, model);
    }

    chooseModel (*editor, 0);   // the main unit shown again, as the benchmarks after this one expect
}
BENCHMARK (BM_ModelSwitchRefresh)->Unit (benchmark::kMillisecond);

static void BM_ModelSwitchAndRepaint (benchmark::State& state)
{
    ensureHost();
    NsTaldo::slotDawNumbers = { 2, 5, 3 };
    auto editor = makeEditor();
    juce::Image canvas (juce::Image::ARGB, 850, 720, true);
    int model = 0;

    for (auto _ : state)
    {
        model = model == 0 ? 1 : 0;
        chooseModel (*editor, model);
        juce::Graphics g (canvas);
        editor->paintEntireComponent (g, true);
    }

    chooseModel (*editor, 0);
}
BENCHMARK (BM_ModelSwitchAndRepaint)->Unit (benchmark::kMillisecond);
