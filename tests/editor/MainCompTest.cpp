/*
 * Drives one editor window through clicks, chooser choices, key presses and direct calls, then
 * compares what its widgets show with the document tree and the globals in NsTaldo. Most tests set
 * up a model or the DAWs of the three slots, queue answers for the dialogs to come, trigger a
 * control and call pump() so that the posted messages run before anything is checked. The answers
 * have to be queued before the click that opens their dialog. The current slot, the slots' changed
 * marks and the selected button are globals, so some tests set or restore them by hand.
 */
#include "EditorFixture.h"

#include "document/DocumentConstants.h"
#include "document/DocumentIds.h"
#include "document/HostState.h"
#include "document/EditorValues.h"
#include "editor/EditorFunctions.h"
#include "editor/EditorState.h"
#include "shell/MessageLoop.h"
#include "support/TempFolder.h"
#include "unitlink/CpuFamily.h"
#include "unitlink/Host.h"
#include "unitlink/LinkState.h"
#include "unitlink/WindowTitle.h"

namespace
{
    namespace ids = NsTaldo::DocIds;
    using EditorModels = PlexaTest::EditorWindowTest;
    using EditorSlots = PlexaTest::EditorWindowTest;
    using EditorKeys = PlexaTest::EditorWindowTest;
    using EditorFiles = PlexaTest::EditorWindowTest;
    using EditorLink = PlexaTest::EditorWindowTest;

    juce::StringArray barTabs (NsTaldo::MyTabComp& tabs)
    {
        return tabs.getTabbedButtonBar().getTabNames();
    }

    // Replaces the processor text for one scope. The destructor passes an empty source and not the
    // previous one, so a nested object would not bring the outer text back.
    struct CpuModel
    {
        // The lambda holds its own copy of the text, because the source is called after this
        // constructor has returned.
        explicit CpuModel (juce::String text) { NsTaldo::setCpuModelSource ([text] { return text; }); }
        ~CpuModel() { NsTaldo::setCpuModelSource ({}); }
    };
}

TEST_F (EditorModels, ChoosingAModelShowsItsTabsPictureAndDocumentModel_RealWindow)
{
    EXPECT_EQ (editor().modelChooser->getText(), "Taldo-M");
    EXPECT_EQ (barTabs (editor().generalTabs), juce::StringArray ("GENERAL SETTINGS", "BUTTON FUNCTIONS"));

    // The second page is opened first, so that choosing a model without it removes the page that
    // is showing.
    editor().generalTabs.setCurrentTabIndex (1);

    chooseModel (2074);
    EXPECT_EQ (NsTaldo::currentProductId, 2074);
    EXPECT_EQ (barTabs (editor().generalTabs), juce::StringArray ("GENERAL SETTINGS"));
    EXPECT_EQ (editor().generalTabs.getCurrentTabIndex(), 0);   // the page that was showing went
    EXPECT_EQ (editor().generalTabs.getCurrentContentComponent(), &editor().mixerSection);
    // The document stores its own model number and not the product id: 2074 gives 4 here, 2057
    // gives 1 below and 2076 gives 6 in the next test.
    EXPECT_EQ ((int) NsTaldo::editorHost->getStateTree()[ids::current], 4);
    EXPECT_EQ (editor().prodLogo.getImage().getWidth(), 236);   // the extender's picture

    // Back and forth: the main unit's second tab comes back exactly once.
    for (int productId : { 2058, 2057, 2075, 2057, 2057 })
        chooseModel (productId);

    // The loop chose 2057 three times, the last time with 2057 already current. A tab appended at
    // each choice would show up here as an extra name.
    EXPECT_EQ (barTabs (editor().generalTabs), juce::StringArray ("GENERAL SETTINGS", "BUTTON FUNCTIONS"));
    EXPECT_EQ ((int) NsTaldo::editorHost->getStateTree()[ids::current], 1);
    EXPECT_EQ (editor().prodLogo.getImage().getWidth(), 300);

    // The tab that came back must still lead to the function page, not just carry its name.
    editor().generalTabs.setCurrentTabIndex (1);
    EXPECT_EQ (editor().generalTabs.getCurrentContentComponent(), &editor().funcSection);
}

TEST_F (EditorModels, AChooserWithoutSelectionChangesNothing_RealWindow)
{
    chooseModel (2076);
    // In a JUCE combo box, id 0 means that nothing is selected. The notification is asynchronous,
    // so the editor's handler runs only in the pump() below.
    editor().modelChooser->setSelectedId (0, juce::sendNotificationAsync);
    pump();

    EXPECT_EQ (NsTaldo::currentProductId, 2076);
    EXPECT_EQ ((int) NsTaldo::editorHost->getStateTree()[ids::current], 6);
}

TEST_F (EditorSlots, SlotSwitchAndRefreshShowTheDocumentsValues_RealWindow)
{
    setSlotDaws (2, 5, 0);   // Cubase, Ableton Live, none
    auto& mixer = editor().mixerSection;
    EXPECT_EQ (mixer.slotButtons[0].getButtonText(), "Cubase");
    EXPECT_EQ (mixer.slotButtons[1].getButtonText(), "Ableton Live");
    // Slot 3 has DAW 0, so its button falls back to the slot's number.
    EXPECT_EQ (mixer.slotButtons[2].getButtonText(), "3");

    // Every model's slots carry the shared DAWs.
    const auto state = NsTaldo::editorHost->getStateTree();
    // The property ids::current has a different meaning at each level: the model number at the
    // root, the slot number in a model and the DAW number in a slot. Child 1 is the second slot,
    // which was given DAW 5.
    for (int m = 0; m < NsTaldo::modelCount; ++m)
        EXPECT_EQ ((int) state.getChild (m).getChild (1)[ids::current], 5);

    const auto document = NsTaldo::editorHost->getDocument();
    // Both names are written to slot 2 while slot 1 is showing, so they can reach the widgets only
    // through the slot switch below. Control 5 belongs to gridButtons[4], and control 163 to the
    // first knob.
    document.getControlTree (5, 2).setProperty (ids::name, "Slot two pad", nullptr);
    document.getControlTree (163, 2).setProperty (ids::name, "Slot two knob", nullptr);

    mixer.slotButtons[1].triggerClick();
    // triggerClick() only posts the click. Without pump() the checks would still see slot 1.
    pump();
    EXPECT_EQ (NsTaldo::currentSlotNumber, 2);
    EXPECT_TRUE (mixer.slotButtons[1].getToggleState());
    EXPECT_FALSE (mixer.slotButtons[0].getToggleState());
    EXPECT_EQ (mixer.gridButtons[4].getButtonText(), "Slot two pad");
    EXPECT_EQ (mixer.knobLabels[0].getText(), "Slot two knob");   // knobs show on their label
    EXPECT_EQ (mixer.gridButtons[4].getTooltip(), "Slot two pad");
    // The slot choice is written to every model, not only to the one being shown.
    for (int m = 0; m < NsTaldo::modelCount; ++m)
        EXPECT_EQ ((int) state.getChild (m)[ids::current], 2);

    // An edit of the document shows after refreshAll.
    document.getControlTree (5, 2).setProperty (ids::name, "Renamed", nullptr);
    // Setting a property in the tree does not count on any listener here; the refresh is what must
    // carry the new name to the button.
    NsTaldo::refreshAll();
    EXPECT_EQ (mixer.gridButtons[4].getButtonText(), "Renamed");

    // A slot without a DAW shows nothing on its controls.
    mixer.slotButtons[2].triggerClick();
    pump();
    EXPECT_EQ (mixer.gridButtons[4].getButtonText(), "");
    EXPECT_EQ (mixer.gridButtons[4].getTooltip(), "");
}

TEST_F (EditorSlots, LayerTogglesFlipTheOtherLayersOfTheCurrentSlot_RealWindow)
{
    auto& toggles = editor().mixerSection.layerToggles;
    // One click: the DAW of slot 1, the toggle to click, the flag expected afterwards, and whether
    // the slot must be marked as changed. The flags carry over between rows: toggle 1 goes from 0
    // to 1 in the second row and back to 0 in the third, so the order of the rows matters.
    struct Case { int daw; int toggle; int flag; bool changed; };
    const Case cases[] =
    {
        { 2, 0, 1, false },   // the slot's own layer cannot be switched off
        { 2, 1, 1, true },
        { 2, 1, 0, true },
        { 0, 2, 1, false },   // no DAW: flips, but nothing to send
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.daw) + " toggle " + juce::String (c.toggle));
        setSlotDaws (c.daw, 0, 0);
        // Cleared after the DAWs are set, so that a mark found below comes from the click alone.
        NsTaldo::slotChanged = {};
        toggles[(size_t) c.toggle].triggerClick();
        pump (5);

        static const juce::Identifier layerIds[] = { ids::daw1, ids::daw2, ids::daw3 };
        EXPECT_EQ (NsTaldo::slotDawFlags[0][(size_t) c.toggle], c.flag);
        EXPECT_EQ (toggles[(size_t) c.toggle].getToggleState(), c.flag != 0);
        EXPECT_EQ (NsTaldo::slotChanged[0], c.changed);

        // Toggles 1 and 2 are stored in the slot's tree as daw2 and daw3. This also holds for the
        // row without a DAW: its flag of 1 is written to the document although the slot is not
        // marked as changed.
        if (c.toggle != 0)
        {
            EXPECT_EQ ((int) NsTaldo::editorHost->getDocument().getSlotTree (1)[layerIds[c.toggle]], c.flag);
        }
    }
}

TEST_F (EditorSlots, MasterOrAssignSwitchesTheNinthFadersControls_RealWindow)
{
    auto& mixer = editor().mixerSection;
    // A synchronous notification runs the handler inside this call, so no pump() is needed before
    // the checks. Item 2 gives the ninth fader control 190 and its button 191; item 1 gives them
    // 189 and 180.
    mixer.masterAssignChooser.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (mixer.faders[8].controlId, 190);
    EXPECT_EQ (mixer.faderButtons[8].controlId, 191);

    mixer.masterAssignChooser.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (mixer.faders[8].controlId, 189);
    EXPECT_EQ (mixer.faderButtons[8].controlId, 180);
}

TEST_F (EditorSlots, TheUnitsSlotReportShowsOnlyARealSlot_RealWindow)
{
    // All three slots get a DAW, so a refusal below can come only from the number itself.
    setSlotDaws (2, 5, 18);

    // 0 and 4 lie directly outside the valid range of 1 to 3; the other two are far off or
    // negative. Each must leave slot 1 current.
    for (int bad : { 0, 4, -1, 1000 })
    {
        NsTaldo::selectSlotFromUnit (bad);
        EXPECT_EQ (NsTaldo::currentSlotNumber, 1) << bad;
    }

    // There is no pump() after this call, so the global, the button and the host must all have
    // changed by the time it returns.
    NsTaldo::selectSlotFromUnit (3);
    EXPECT_EQ (NsTaldo::currentSlotNumber, 3);
    EXPECT_TRUE (editor().mixerSection.slotButtons[2].getToggleState());
    EXPECT_EQ (NsTaldo::editorHost->getCurrentSlotNumber(), 3);
}

TEST_F (EditorKeys, KeysActAndAreNeverConsumed_RealWindow)
{
    const CpuModel cpu ("Intel(R) Core(TM) i7");
    // Calls the handler directly, so the test does not depend on keyboard focus. The handler
    // returns false even for keys it acts on, which in JUCE leaves the key free for others to
    // handle.
    auto key = [this] (int code, int mods) { return editor().keyPressed (juce::KeyPress (code, juce::ModifierKeys (mods), 0)); };
    constexpr int ctrl = juce::ModifierKeys::ctrlModifier;
    constexpr int shift = juce::ModifierKeys::shiftModifier;

    EXPECT_FALSE (key ('i', 0));
    EXPECT_EQ (prompts.messages(), juce::StringArray ("CPU model: Intel\n\nIntel(R) Core(TM) i7"));
    // With Shift held the key does nothing, so the message count stays at 1.
    EXPECT_FALSE (key ('i', shift));
    EXPECT_EQ (prompts.messages().size(), 1);

    EXPECT_FALSE (key ('2', ctrl));
    EXPECT_EQ (editor().generalTabs.getCurrentTabIndex(), 1);
    EXPECT_FALSE (key ('2', ctrl | shift));
    EXPECT_FALSE (key ('1', ctrl));
    EXPECT_EQ (editor().generalTabs.getCurrentTabIndex(), 0);

    // With one tab on the bar, Ctrl+2 leaves the panel without a page until Ctrl+1.
    chooseModel (2058);
    // Model 2058 has one tab, so index 1 does not exist. JUCE's tab bar turns an index out of
    // range into -1, which means no current page.
    EXPECT_FALSE (key ('2', ctrl));
    EXPECT_EQ (editor().generalTabs.getCurrentTabIndex(), -1);
    EXPECT_EQ (editor().generalTabs.getCurrentContentComponent(), nullptr);
    EXPECT_FALSE (key ('1', ctrl));
    EXPECT_EQ (editor().generalTabs.getCurrentContentComponent(), &editor().mixerSection);

    int stops = 0;
    // Counts the requests to quit instead of letting them end the message loop that runs the
    // tests. The handler refers to a local variable, so it has to be removed before the test
    // returns.
    MessageLoop::setStopHandlerForTests ([&stops] { ++stops; });
    EXPECT_FALSE (key ('q', ctrl | shift));
    EXPECT_EQ (stops, 0);
    EXPECT_FALSE (key ('q', ctrl));
    EXPECT_EQ (stops, 1);
    MessageLoop::setStopHandlerForTests ({});
}

TEST (EditorTitle, TheProcessorWordAndItsDashOnlyWhenThereIsOne)
{
    // The suffix follows the processor word directly: "Apple M2 Max" with "." ends in " - Max.".
    // An empty text and "apple m1" give no word, and then the dash is left out as well.
    struct Case { const char* cpu; const char* suffix; const char* expected; };
    const Case cases[] =
    {
        { "Intel(R) Core(TM) i7", "",  "Taldo-M/X Plexa V1.26 - Intel" },
        { "Apple M2 Max",         ".", "Taldo-M/X Plexa V1.26 - Max." },
        { "",                     ".", "Taldo-M/X Plexa V1.26." },
        { "apple m1",             "",  "Taldo-M/X Plexa V1.26" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.cpu);
        const CpuModel cpu (c.cpu);
        EXPECT_EQ (NsTaldo::windowTitleText (c.suffix, "Taldo-M/X Plexa", "V1.26"), c.expected);

        // windowTitle() takes no suffix, so it can be compared only in the rows whose suffix is
        // empty.
        if (juce::String (c.suffix).isEmpty())
        {
            EXPECT_EQ (NsTaldo::MainComp::windowTitle(), c.expected);
        }
    }
}

TEST_F (EditorLink, TitleFromTheLinkAndTheEndOfTheEditor_RealWindow)
{
    NsTaldo::setEditorWindowTitle ("Taldo-M/X Plexa V1.26.");
    EXPECT_EQ (window->getName(), "Taldo-M/X Plexa V1.26.");

    // Selects a button inside the window, so that closing the window has a pointer to clear. Left
    // set, selectedButton would point to a destroyed component.
    editor().mixerSection.gridButtons[0].triggerClick();
    pump();
    ASSERT_NE (NsTaldo::selectedButton, nullptr);
    // Cleared first, so that a true value below can only come from the click on the user default
    // button.
    NsTaldo::storeRequested = false;
    editor().userDefaultButton->triggerClick();
    pump();
    EXPECT_TRUE (NsTaldo::storeRequested);
    NsTaldo::storeRequested = false;

    window.reset();
    EXPECT_EQ (NsTaldo::theEditor, nullptr);
    EXPECT_EQ (NsTaldo::selectedButton, nullptr);
    EXPECT_FALSE (NsTaldo::linkEnabled);
    // Closing the editor turned this global off, so it is turned on again by hand.
    NsTaldo::linkEnabled = true;

    // The link reaches a gone editor through the free functions: nothing happens.
    NsTaldo::setEditorWindowTitle ("x");
    // 2 is a valid slot number, yet the current slot must still be 1 below: without an editor the
    // call is ignored altogether.
    NsTaldo::selectSlotFromUnit (2);
    NsTaldo::refreshAll();
    NsTaldo::refreshSlots();
    EXPECT_EQ (NsTaldo::currentSlotNumber, 1);
}

TEST_F (EditorLink, SendDataKeepsTheChangedMarksOfSlotsNotSent_RealWindow)
{
    setSlotDaws (2, 5, 0);
    NsTaldo::slotChanged = { true, true, false };
    // An empty device identifier ends the send at the "No selected device!" message, before any
    // slot has gone out.
    NsTaldo::editorHost->getHostState().deviceIdentifier = {};

    editor().sendButton->triggerClick();
    pump();

    ASSERT_EQ (prompts.asked().size(), 1u);
    EXPECT_EQ (prompts.last().kind, ScriptedPrompts::Kind::messageAsync);
    EXPECT_EQ (prompts.last().title, "Send Mapping");
    EXPECT_EQ (prompts.last().text, "No selected device!");
    // The marks record which slots still have something to send, so a send that stopped early must
    // leave both of them set.
    EXPECT_EQ (NsTaldo::slotChanged, (NsTaldo::SlotBools { true, true, false }));
}

TEST_F (EditorFiles, SaveAndLoadAWholeDocument_RealWindow)
{
    const PlexaTest::TempFolder folder;
    const auto file = folder.file ("mine.plexa");
    setSlotDaws (2, 0, 0);
    // Control 7 is shown by gridButtons[6], the button read after each load.
    control (7).setProperty (ids::name, "Saved pad", nullptr);

    // Cancelling asks nothing more and changes nothing.
    prompts.answerFile ({});
    editor().saveFileButton->triggerClick();
    pump();
    EXPECT_EQ (prompts.asked().size(), 1u);
    EXPECT_FALSE (file.exists());

    prompts.answerFile (file);
    editor().saveFileButton->triggerClick();
    pump();
    EXPECT_TRUE (file.existsAsFile());
    // Prompt 0 was the cancelled chooser, so this one is number 1. Prompts and messages pile up
    // through the whole test, and the indexes below count on that.
    EXPECT_EQ (prompts.asked()[1].title, "Save Mappings");
    EXPECT_EQ (prompts.asked()[1].text, "*.plexa");
    EXPECT_EQ (prompts.messages(), juce::StringArray ("Save Mappings successfully!"));

    control (7).setProperty (ids::name, "Edited", nullptr);
    // Puts "Edited" on the button, so that "Saved pad" after the load must have come from the
    // file.
    editor().refreshAll();

    prompts.answerFile (file);
    editor().loadFileButton->triggerClick();
    pump();
    EXPECT_EQ (prompts.messages()[1], "Load Mappings successfully!");
    EXPECT_EQ (editor().mixerSection.gridButtons[6].getButtonText(), "Saved pad");

    // A file that is not a mapping file: an error, and the editor shows the document as it is.
    const auto junk = folder.file ("junk.plexa");
    junk.replaceWithText ("not xml at all");
    prompts.answerFile (junk);
    editor().loadFileButton->triggerClick();
    pump();
    EXPECT_TRUE (prompts.messages()[2].startsWith ("Error: "));
    EXPECT_EQ (editor().mixerSection.gridButtons[6].getButtonText(), "Saved pad");

    // A whole document with nothing in it is refused the same way: the document, the slots and
    // what waits to be sent to the units stay as they were.
    NsTaldo::slotChanged = { false, false, false };
    const auto slotsBefore = NsTaldo::slotDawNumbers;
    const auto firstSlotText = editor().mixerSection.slotButtons[0].getButtonText();
    const auto empty = folder.file ("empty.plexa");
    // Unlike the junk file this is well-formed XML with a root element, but it has no children. It
    // therefore tests the check of the content and not the parser.
    empty.replaceWithText ("<store current=\"1\" ver=\"0.23\"></store>");
    prompts.answerFile (empty);
    editor().loadFileButton->triggerClick();
    pump();
    EXPECT_EQ (prompts.messages()[3], "Error: Could not load mapping data!");
    EXPECT_EQ (editor().mixerSection.gridButtons[6].getButtonText(), "Saved pad");
    EXPECT_EQ (editor().mixerSection.slotButtons[0].getButtonText(), firstSlotText);
    EXPECT_EQ (NsTaldo::slotDawNumbers, slotsBefore);
    EXPECT_EQ (NsTaldo::slotChanged, (NsTaldo::SlotBools { false, false, false }));
}

// A name typed without an extension is saved with the chooser's one, on every save road, so the
// load chooser of the same pattern lists it and the load road reads it back.
TEST_F (EditorFiles, ANameTypedWithoutExtensionIsSavedWithTheChoosersOne_RealWindow)
{
    // One way to save and load. Item 0 stands for the file buttons of the editor; any other number
    // is the entry to pick in the DAW mapping menu, which opens before the file chooser.
    struct Road { const char* typed; const char* saved; int saveItem; int loadItem; const char* loaded; };
    const Road roads[] {
        { "mine",    "mine.plexa",         0, 0, "Load Mappings successfully!" },
        { "cubase1", "cubase1.taldom-daw", NsTaldo::MainComp::saveDawItem, NsTaldo::MainComp::loadDawItem,
          "DAW Mapping Load Succeeded!" },
    };

    for (const auto& road : roads)
    {
        SCOPED_TRACE (road.typed);
        const PlexaTest::TempFolder folder;
        setSlotDaws (2, 0, 0);
        // Forgets the prompts of the previous road, since the indexes below count from the start
        // of this one.
        prompts.clear();

        // Saves through the road, the chooser answering `answer`; `more` queues what comes after.
        const auto save = [this, &road] (const juce::File& answer, std::function<void()> more)
        {
            // The menu asks first, so its answer goes into the queue ahead of the file.
            if (road.saveItem != 0)
                prompts.answer (road.saveItem);

            prompts.answerFile (answer);
            // Later answers have to be queued before the click too, because pump() runs through
            // the whole chain of dialogs.
            more();

            if (road.saveItem == 0)
                editor().saveFileButton->triggerClick();
            else
                editor().showDawMappingMenu();

            pump();
        };

        save (folder.file (road.typed), [] {});
        const auto saved = folder.file (road.saved);
        EXPECT_TRUE (saved.existsAsFile());
        EXPECT_FALSE (folder.file (road.typed).exists());

        // What the load chooser of that pattern would list is what was saved.
        const auto pattern = prompts.asked()[road.saveItem == 0 ? 0 : 1].text;
        // The pattern is the text recorded for the save chooser: prompt 0 on the button road,
        // prompt 1 on the menu road, where the menu comes first. Comparing the whole list also
        // fails if a second file matches.
        EXPECT_EQ (folder.file ({}).findChildFiles (juce::File::findFiles, false, pattern),
                   juce::Array<juce::File> { saved });

        if (road.loadItem == 0)
        {
            prompts.answerFile (saved);
            editor().loadFileButton->triggerClick();
        }
        else
        {
            prompts.answer (road.loadItem).answerFile (saved);
            editor().showDawMappingMenu();
        }

        pump();
        EXPECT_EQ (prompts.messages()[prompts.messages().size() - 1], road.loaded);

        // Saving under the same bare name again asks before the saved file is overwritten;
        // declined, the chooser comes back and a cancel there saves nothing.
        const auto before = saved.getLastModificationTime();
        // 0 declines the overwrite, and the empty file cancels the chooser that opens again.
        save (folder.file (road.typed), [this] { prompts.answer (0).answerFile ({}); });
        const auto& asked = prompts.asked();
        // Stops here if prompts are missing, because size() - 2 below would otherwise index
        // outside the list.
        ASSERT_GE (asked.size(), 3u);
        EXPECT_EQ (asked[asked.size() - 2].kind, ScriptedPrompts::Kind::okCancel);
        EXPECT_EQ (asked[asked.size() - 2].title, "File already exists");
        EXPECT_EQ (asked.back().kind, ScriptedPrompts::Kind::saveFile);
        EXPECT_EQ (saved.getLastModificationTime(), before);
        // No answer may be left over, which shows that both the question and the second chooser
        // were really reached.
        EXPECT_EQ (prompts.pendingAnswers(), 0u);
    }
}

// A tooltip repeats what its button shows: on one line, never with the "*" that marks where a
// label breaks, for every control of every DAW's factory mapping.
TEST_F (EditorSlots, TooltipsShowLabelsWithoutTheirBreakMark_RealWindow)
{
    auto buttons = unitControlButtons();
    for (auto& b : editor().funcSection.buttonSection->buttons)
        buttons.add (b.get());

    // DAW numbers start at 1, as 0 means a slot without a DAW.
    for (int daw = 1; daw <= NsTaldo::dawCount; ++daw)
    {
        SCOPED_TRACE (daw);
        setSlotDaws (daw, 0, 0);

        for (auto* b : buttons)
            EXPECT_FALSE (b->getTooltip().containsChar ('*')) << b->controlId << " " << b->getTooltip();
    }

    setSlotDaws (NsTaldo::proToolsDaw, 0, 0);
    // The list starts at the first programmable control, so subtracting that number from control
    // 34 gives its index. The button keeps the "*" in its text, and only the tooltip drops it.
    auto& plugIn = *editor().funcSection.buttonSection->buttons[34 - NsTaldo::firstProgrammableButton];
    EXPECT_EQ (plugIn.getButtonText(), "Plug-in*");
    EXPECT_EQ (plugIn.getTooltip(), "Plug-in");
}

TEST_F (EditorSlots, SlotAndDawNumbersFromOutsideAreGuarded_RealWindow)
{
    // Values a damaged file or a foreign unit could leave behind.
    NsTaldo::slotDawNumbers = { 40, -3, 2 };
    NsTaldo::currentSlotNumber = 7;
    editor().refreshSlots();
    editor().refreshAll();

    // The casts give the list a single element type, without which the compiler could not deduce
    // it from three kinds of button.
    for (auto* b : { (juce::Button*) &editor().mixerSection.layerToggles[1], (juce::Button*) &editor().mixerSection.gridButtons[0],
                     (juce::Button*) editor().funcSection.buttonSection->buttons[0].get() })
    {
        b->triggerClick();
        pump (5);
    }

    // A DAW number out of range is shown like no DAW at all: the slot's number on its button and
    // the plain "DAW" on the label.
    EXPECT_EQ (editor().mixerSection.slotButtons[0].getButtonText(), "1");
    EXPECT_EQ (NsTaldo::slotChanged, (NsTaldo::SlotBools {}));
    EXPECT_EQ (editor().funcSection.dawLabel->getText(), "DAW");

    // Choosing a real slot must bring the editor back from the bad slot number 7, with the valid
    // DAW of slot 3 on its button.
    editor().mixerSection.slotButtons[2].triggerClick();
    pump();
    EXPECT_EQ (NsTaldo::currentSlotNumber, 3);
    EXPECT_EQ (editor().mixerSection.slotButtons[2].getButtonText(), "Cubase");
}

TEST_F (EditorModels, ASecondEditorAfterAnExtenderHasTheNinthFader_RealWindow)
{
    // The first window closes with 2075 chosen. That choice outlives it, so the second window is
    // built for a model whose ninth fader is hidden.
    chooseModel (2075);
    window.reset();
    pump();

    openWindow();
    ASSERT_NE (page, nullptr);
    EXPECT_EQ (editor().modelChooser->getText(), "Taldo-X4");   // the model shown last
    EXPECT_FALSE (editor().mixerSection.faders[8].isVisible());

    chooseModel (2057);
    auto& ninth = editor().mixerSection.faders[8];
    // Being visible is not enough: the fader also needs its parent and its place, which the second
    // window has to supply although it started without showing it.
    EXPECT_EQ (ninth.getParentComponent(), &editor().mixerSection);
    EXPECT_TRUE (ninth.isVisible());
    EXPECT_EQ (ninth.getBounds(), juce::Rectangle<int> (535, 329, 40, 80));

    // A click must reach the fader as well, so it has to be wired up like the others.
    ninth.triggerClick();
    pump();
    EXPECT_EQ (NsTaldo::selectedButton, &ninth);
}
