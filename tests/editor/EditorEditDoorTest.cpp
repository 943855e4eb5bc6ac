/*
 * Edits single controls through the editor's pages, menu and key window, then compares the
 * document with copies taken before. A typical test selects a control, clears the slotChanged
 * flags, runs one edit and checks the control, the other slots and the flags. Several tests keep
 * their edits in a table of named closures, so the same checks run for each of them. The function
 * list is checked too: a function held by a control in the document has a disabled button, and one
 * that is free has an enabled button.
 */
#include "EditorFixture.h"

#include "document/ControlEdits.h"
#include "document/ControlWrites.h"
#include "document/DocumentConstants.h"
#include "document/DocumentIds.h"
#include "document/EditorValues.h"
#include "editor/ButtonSection.h"
#include "editor/EditorState.h"
#include "support/TempFolder.h"
#include "unitlink/Host.h"

#include <functional>

namespace
{
    namespace ids = NsTaldo::DocIds;

    // Edits of single controls made on every road the editor offers, in its window: each must
    // change exactly the control it may change, in the shown slot, and leave the function list
    // showing which functions the document gives away.
    class EditorEditDoor : public PlexaTest::EditorWindowTest
    {
    protected:
        // The numbers setSlotDaws() takes for a slot; 0 means no DAW.
        static constexpr int bitwig = 1, cubase = 2, proTools = 3;
        // 0xA3 is 163, past the programmable range that ends at 152, so unitControl() looks for it
        // in the mixer section.
        static constexpr int firstKnob = 0xA3;

        // Ids 33 to 152 are found by index in the grid, the rest by searching the mixer section's
        // children for a button of the right kind and id. An unknown id records a failure and
        // returns the first grid button, because a reference has to refer to something; the test
        // then runs on but is reported as failed.
        NsTaldo::MappableButton& unitControl (int id) const
        {
            if (id >= 33 && id <= 152)
                return *editor().funcSection.buttonSection->buttons[(size_t) id - 33];

            for (auto* child : editor().mixerSection.getChildren())
                if (auto* b = dynamic_cast<NsTaldo::MappableButton*> (child))
                    if (b->buttonKind == NsTaldo::MappableButton::unitControlKind && b->controlId == id)
                        return *b;

            ADD_FAILURE() << "no button for control " << id;
            return *editor().funcSection.buttonSection->buttons[0];
        }

        // Selects a control as a click on its button does.
        void select (int id)
        {
            // Calls the editor's click handler directly, so it works whether or not the button's
            // tab is in front.
            editor().buttonClicked (&unitControl (id));
            pump (5);
        }

        // triggerClick() only posts the click, so the slot changes during pump(). The ASSERT
        // leaves this helper alone when it fails; the calling test continues.
        void showSlot (int slot)
        {
            editor().mixerSection.slotButtons[(size_t) slot - 1].triggerClick();
            pump();
            ASSERT_EQ (NsTaldo::currentSlotNumber, slot);
        }

        // The function list's button of a function, shown or not.
        NsTaldo::MappableButton* functionButton (const juce::String& name) const
        {
            for (auto& fb : editor().funcPage->funcLayer->buttons)
                if (fb->getButtonText() == name)
                    return fb.get();
            return nullptr;
        }

        // Names its slot explicitly, whichever one the editor shows. The returned tree shares its
        // data with the document, so a state to compare with later needs createCopy().
        static juce::ValueTree controlIn (int slot, int id)
        {
            return NsTaldo::editorHost->getDocument().getControlTree (id, slot, -1);
        }

        // The answer is queued first, because the menu asks for it as soon as it opens.
        void chooseFromDawMenu (int item)
        {
            prompts.answer (item);
            editor().showDawMappingMenu();
            pump (5);
        }

        // The scripted key press is registered before the click that opens the key window.
        // Clearing the prompts first keeps anything left by an earlier edit, such as an unused
        // answer, out of this one. The key is captured by value, so the handler does not depend on
        // the caller's variable.
        void captureKey (const juce::KeyPress& key)
        {
            prompts.clear();
            PlexaTest::pressInKeyWindow (prompts, [key] (NsTaldo::KeyEntryWindow& w) { w.keyPressed (key); });
            editor().hotkeyPage.changeButton.triggerClick();
            pump();
        }

        // Same order as captureKey(). The negative delta is a step down, stored under the key name
        // "wheel down".
        void captureWheelStep()
        {
            prompts.clear();
            PlexaTest::pressInKeyWindow (prompts, [] (NsTaldo::KeyEntryWindow& w) { PlexaTest::wheelStep (w, -0.5f); });
            editor().hotkeyPage.changeButton.triggerClick();
            pump();
        }

        // Takes the item's position from 0, not its item id. The synchronous notification means
        // the page has handled the choice when this returns. JUCE sends none if that item is
        // already selected.
        static void choose (juce::ComboBox& chooser, int index)
        {
            chooser.setSelectedItemIndex (index, juce::sendNotificationSync);
        }

        static NsTaldo::SlotBools noneChanged() { return { false, false, false }; }
    };
}

TEST_F (EditorEditDoor, ClearWithNoDawInTheSlotLeavesTheFirstDawAlone_RealWindow)
{
    setSlotDaws (0, 0, 0);
    const auto document = NsTaldo::editorHost->getDocument();
    // The whole slot is copied, not just control 50, so that a clear landing on another DAW's
    // control shows up.
    const auto slotBefore = document.getSlotTree (1, -1).createCopy();   // Bitwig's controls among them
    select (50);
    // Reset after the set-up calls, so that only the edit under test can raise a flag.
    NsTaldo::slotChanged = noneChanged();

    chooseFromDawMenu (NsTaldo::MainComp::clearButtonItem);

    EXPECT_TRUE (document.getSlotTree (1, -1).isEquivalentTo (slotBefore));
    EXPECT_EQ (NsTaldo::slotChanged, noneChanged());
}

TEST_F (EditorEditDoor, AKnobTakesNoFunctionEvenAfterASlotSwitchShowsTheList_RealWindow)
{
    setSlotDaws (bitwig, bitwig, bitwig);
    select (firstKnob);
    // The switch happens with the knob still selected, which is the moment when a refresh could
    // bring the function list back.
    showSlot (2);

    auto* fb = functionButton ("<<8");
    ASSERT_NE (fb, nullptr);
    EXPECT_FALSE (fb->isVisible());   // functions are for buttons, whatever refreshed the list

    // Taken after the switch, so it describes the knob in slot 2, where the click would have its
    // effect.
    const auto before = control (firstKnob).createCopy();
    NsTaldo::slotChanged = noneChanged();
    // triggerClick() does not need a visible button, so this checks that the edit itself is
    // refused and not merely hidden from the user.
    fb->triggerClick();
    pump();

    EXPECT_TRUE (control (firstKnob).isEquivalentTo (before));
    EXPECT_EQ (NsTaldo::slotChanged, noneChanged());

    select (40);   // a button shows the list again
    EXPECT_TRUE (fb->isVisible());
}

TEST_F (EditorEditDoor, AFixedControlTakesNoKeyAndNoWheelStep_RealWindow)
{
    setSlotDaws (proTools, proTools, proTools);
    select (34);   // "Plug-in*", fixed in Pro Tools
    const auto before = control (34).createCopy();

    // The closures capture by reference and are run within this test. One copy of the control
    // serves all three edits, since none of them may change it.
    const std::pair<const char*, std::function<void()>> edits[] =
    {
        { "key F5",     [&] { captureKey (juce::KeyPress (juce::KeyPress::F5Key)); } },
        { "wheel down", [&] { captureWheelStep(); } },
        { "name",       [&] { editor().hotkeyPage.nameLabel.setText ("Mine", juce::sendNotificationSync); } },
    };

    for (const auto& [name, edit] : edits)
    {
        SCOPED_TRACE (name);
        NsTaldo::slotChanged = noneChanged();
        edit();
        EXPECT_TRUE (control (34).isEquivalentTo (before));
        EXPECT_EQ (NsTaldo::slotChanged, noneChanged());
        EXPECT_TRUE (prompts.messages().isEmpty());   // refused without a word
    }
}

TEST_F (EditorEditDoor, TheFunctionListShowsTakenExactlyTheFunctionsTheDocumentGives_RealWindow)
{
    // In the factory mapping of Bitwig two buttons hold "Shift". Whatever road replaces the
    // function of one of them, "Shift" stays taken; replaced on the other too, it is free.
    setSlotDaws (bitwig, bitwig, bitwig);
    const auto document = NsTaldo::editorHost->getDocument();
    // Kept before the first edit; each round of the loop starts again from this copy.
    const auto factory = document.getSlotTree (1, -1).createCopy();

    // The checks below rest on both controls holding "Shift", so a change in the factory mapping
    // stops the test here.
    for (int id : { 56, 80 })
    {
        ASSERT_EQ (control (id)[ids::valueType].toString(), "func");
        ASSERT_EQ (control (id)[ids::name].toString(), "Shift");
    }

    auto* shift = functionButton ("Shift");
    ASSERT_NE (shift, nullptr);

    // Two functions no control holds, for the function page's own road.
    juce::Array<NsTaldo::MappableButton*> free;
    // An enabled button in the list is a function nobody holds. Two are needed, one for control 56
    // and one for control 80.
    for (auto& fb : editor().funcPage->funcLayer->buttons)
        if (fb->isVisible() && fb->isEnabled() && free.size() < 2)
            free.add (fb.get());
    ASSERT_EQ (free.size(), 2);

    // Counts the uses of that road: the first call gives free[0] to 56, the second free[1] to 80.
    // The modulo keeps the index within the two entries.
    int freeUsed = 0;
    const std::pair<const char*, std::function<void()>> roads[] =
    {
        { "a key",             [&] { captureKey (juce::KeyPress (juce::KeyPress::F5Key)); } },
        { "a wheel step",      [&] { captureWheelStep(); } },
        { "a hotkey name",     [&] { editor().hotkeyPage.nameLabel.setText ("Mine", juce::sendNotificationSync); } },
        { "a MIDI message",    [&]
          {
              auto& midi = editor().midiPage;
              choose (midi.typeCombo, 1);
              choose (midi.channelCombo, 1);
              choose (midi.valueCombo, 7);
          } },
        { "clear",             [&] { chooseFromDawMenu (NsTaldo::MainComp::clearButtonItem); } },
        { "another function",  [&] { free[freeUsed++ % 2]->triggerClick(); pump(); } },
    };

    for (const auto& [name, road] : roads)
    {
        SCOPED_TRACE (name);
        // Replaces the contents of the slot's tree in place, so the document keeps the same tree
        // object. This bypasses the editor's own edits, so the two refreshes are needed before the
        // list can show "Shift" as taken again.
        document.getSlotTree (1, -1).copyPropertiesAndChildrenFrom (factory, nullptr);
        editor().refreshSlots();
        editor().refreshAll();
        ASSERT_FALSE (shift->isEnabled());

        select (56);
        road();
        EXPECT_NE (control (56)[ids::name].toString(), "Shift");
        // One of the two holders is gone. Simply freeing the old function on every edit would
        // enable the button too early, which this line catches.
        EXPECT_FALSE (shift->isEnabled()) << "80 still holds it";

        select (80);
        road();
        EXPECT_NE (control (80)[ids::name].toString(), "Shift");
        // With the second holder gone as well, the button has to become available.
        EXPECT_TRUE (shift->isEnabled()) << "no control holds it";

        // A function the page gave away is taken, counted from the document.
        if (juce::String (name) == "another function")
        {
            // Each of the two functions is now held by one of the edited controls, so both must be
            // disabled.
            for (auto* fb : free)
                EXPECT_FALSE (fb->isEnabled()) << fb->getButtonText();
        }
    }
}

TEST_F (EditorEditDoor, EditsInSlotsTwoAndThreeLandThereAndMarkThatSlot_RealWindow)
{
    setSlotDaws (cubase, cubase, cubase);
    auto& hotkeys = editor().hotkeyPage;
    auto& midi = editor().midiPage;

    // `make` performs the edit in the window; `check` gets control 40 of the shown slot and looks
    // only at the properties that edit should have written.
    struct Edit
    {
        const char* name;
        std::function<void()> make;
        std::function<void (const juce::ValueTree&)> check;
    };

    // The edits run in this order on the same control and build on one another: the MIDI name is
    // given to the message chosen just before, and the hotkey name follows the captured key.
    const Edit edits[] =
    {
        { "MIDI choosers",
          [&] { choose (midi.typeCombo, 1); choose (midi.channelCombo, 1); choose (midi.valueCombo, 7); },
          [] (const juce::ValueTree& ctl)
          {
              EXPECT_EQ (ctl[ids::valueType].toString(), "midi");
              EXPECT_EQ (ctl[ids::type].toString(), "cc");
              // The channel chooser counts from 0 and the document from 1, so index 1 is stored as
              // channel 2. The value chooser's index 7 is stored unchanged.
              EXPECT_EQ ((int) ctl[ids::chan], 2);
              EXPECT_EQ ((int) ctl[ids::value], 7);
          } },
        { "MIDI name",
          [&] { midi.nameLabel.setText ("Fader Bank", juce::sendNotificationSync); },
          [] (const juce::ValueTree& ctl)
          {
              EXPECT_EQ (ctl[ids::name].toString(), "Fader Bank");
              EXPECT_TRUE ((bool) ctl[ids::diyNameQ]);
          } },
        { "key",
          [&] { captureKey (juce::KeyPress ('A', juce::ModifierKeys::ctrlModifier, 0)); },
          [] (const juce::ValueTree& ctl)
          {
              EXPECT_EQ (ctl[ids::valueType].toString(), "hotkey");
              // Keys are stored as HID usage numbers, where the letter A is 4.
              EXPECT_EQ ((int) ctl[ids::key], 4);
              EXPECT_TRUE ((bool) ctl[ids::ctrl]);
          } },
        { "hotkey name",
          [&] { hotkeys.nameLabel.setText ("Undo All", juce::sendNotificationSync); },
          [] (const juce::ValueTree& ctl)
          {
              EXPECT_EQ (ctl[ids::valueType].toString(), "hotkey");
              EXPECT_EQ (ctl[ids::name].toString(), "Undo All");
          } },
        { "wheel step",
          [&] { captureWheelStep(); },
          [] (const juce::ValueTree& ctl)
          {
              EXPECT_EQ (ctl[ids::valueType].toString(), "mouse");
              EXPECT_EQ (ctl[ids::keyName].toString(), "wheel down");
          } },
    };

    // Control 40 is selected once per slot, after the switch, and stays selected through all five
    // edits.
    for (int slot : { 2, 3 })
    {
        showSlot (slot);
        select (40);

        for (const auto& e : edits)
        {
            SCOPED_TRACE (juce::String ("slot ") + juce::String (slot) + ", " + e.name);
            const int other = slot == 2 ? 3 : 2;
            // Copied anew for each edit, so a stray write to another slot is reported under the
            // edit that made it.
            const auto firstBefore = controlIn (1, 40).createCopy();
            const auto otherBefore = controlIn (other, 40).createCopy();
            NsTaldo::slotChanged = noneChanged();

            e.make();

            e.check (controlIn (slot, 40));
            EXPECT_TRUE (controlIn (1, 40).isEquivalentTo (firstBefore));
            EXPECT_TRUE (controlIn (other, 40).isEquivalentTo (otherBefore));
            // In slot 2 this is { false, true, false }; the first entry is false in both rounds,
            // as slot 1 is not edited.
            EXPECT_EQ (NsTaldo::slotChanged, (NsTaldo::SlotBools { false, slot == 2, slot == 3 }));
            // The grid button must already show the new mapping, without a refresh called by the
            // test.
            EXPECT_EQ (unitControl (40).getButtonText(), NsTaldo::selectedButton->getMappingText());
        }
    }
}

TEST_F (EditorEditDoor, AfterASwitchToAnExtenderNoRoadEditsTheButtonsItLacks_RealWindow)
{
    // A programmable button of the Taldo-M selected, then the Taldo-X1 shown: the X1 has no
    // programmable buttons, so nothing is selected, no page offers an edit, and no road changes
    // the X1's mapping or marks a slot.
    setSlotDaws (cubase, cubase, cubase);
    select (33);
    // Confirms the starting point: the HOTKEY tab is there for a programmable button, so its
    // absence below is the result of the switch.
    ASSERT_EQ (editor().detailTabs.getTabNames(), juce::StringArray ({ "FUNCTION", "HOTKEY", "MIDI" }));

    chooseModel (2058);
    ASSERT_EQ (NsTaldo::currentProductId, 2058);
    const auto document = NsTaldo::editorHost->getDocument();
    // Taken after the model change, so this is the extender's mapping and the edits below are
    // measured against it.
    const auto x1Slot = document.getSlotTree (-1, -1).createCopy();

    EXPECT_EQ (NsTaldo::selectedButton, nullptr);
    // Index 0 is control 33. Its highlight has to go along with the selection, or the grid would
    // still mark it as chosen.
    EXPECT_FALSE (editor().funcSection.buttonSection->buttons[0]->getToggleState());
    EXPECT_EQ (editor().detailTabs.getTabNames(), juce::StringArray ({ "FUNCTION", "MIDI" }));
    EXPECT_EQ (editor().detailTabs.getCurrentTabIndex(), 0);
    saveScreenshot ("editor-extender-after-a-programmable-button");

    // The function is picked while the list is shown and enabled, so its click is really delivered
    // and must be turned away for want of a selected control.
    NsTaldo::MappableButton* aFunction = nullptr;
    for (auto& fb : editor().funcPage->funcLayer->buttons)
        if (aFunction == nullptr && fb->isVisible() && fb->isEnabled())
            aFunction = fb.get();
    ASSERT_NE (aFunction, nullptr);

    auto& midi = editor().midiPage;
    const std::pair<const char*, std::function<void()>> roads[] =
    {
        { "a function",     [&] { aFunction->triggerClick(); pump(); } },
        { "a key",          [&] { captureKey (juce::KeyPress (juce::KeyPress::F5Key)); } },
        { "a hotkey name",  [&] { editor().hotkeyPage.nameLabel.setText ("Mine", juce::sendNotificationSync); } },
        { "a MIDI message", [&] { choose (midi.typeCombo, 1); choose (midi.channelCombo, 1); choose (midi.valueCombo, 7); } },
        { "a MIDI name",    [&] { midi.nameLabel.setText ("Mine", juce::sendNotificationSync); } },
        { "clear",          [&] { chooseFromDawMenu (NsTaldo::MainComp::clearButtonItem); } },
    };

    // The closures use the page objects directly, so the hotkey edits are tried even though their
    // tab is gone.
    for (const auto& [name, road] : roads)
    {
        SCOPED_TRACE (name);
        NsTaldo::slotChanged = noneChanged();
        road();
        EXPECT_TRUE (document.getSlotTree (-1, -1).isEquivalentTo (x1Slot));
        EXPECT_EQ (NsTaldo::slotChanged, noneChanged());
    }
}

TEST_F (EditorEditDoor, NoObserverIsLeftOnceTheEditorIsGone_RealWindow)
{
    setSlotDaws (cubase, cubase, cubase);
    ASSERT_TRUE (NsTaldo::hasControlEditObserver());

    // Destroys the window and with it the editor. The host stays alive, so its document can still
    // be edited below.
    window.reset();
    pump();

    EXPECT_FALSE (NsTaldo::hasControlEditObserver());

    // An edit after the editor has gone reaches nothing of it.
    EXPECT_TRUE (NsTaldo::clearControl (NsTaldo::editorHost->getDocument(), 40));
    // Announces a rewrite with no observer registered; it has to return without touching the
    // destroyed editor.
    NsTaldo::controlsRewritten();
}

TEST_F (EditorEditDoor, AfterLoadFileTheFunctionListShowsTakenWhatTheLoadedDocumentGives_RealWindow)
{
    // Bitwig's factory "Shift" is held by 56 and 80; the file holds it nowhere.
    setSlotDaws (bitwig, bitwig, bitwig);
    const auto document = NsTaldo::editorHost->getDocument();
    const auto factory = document.getSlotTree (1, -1).createCopy();
    auto* shift = functionButton ("Shift");
    ASSERT_NE (shift, nullptr);
    ASSERT_FALSE (shift->isEnabled());

    const PlexaTest::TempFolder folder;
    const auto file = folder.file ("no-shift.plexa");
    // Clears the mappings in the document's trees directly, to give the file a state without
    // "Shift" and not to test an edit.
    for (int id : { 56, 80 })
        NsTaldo::clearControlMapping (controlIn (1, id));
    ASSERT_TRUE (NsTaldo::editorHost->saveMappingFile (file, false).wasOk());

    // Puts the factory mapping back after saving, so that the document and the file differ.
    // Otherwise "Shift" could be free before the load and the last check would prove nothing.
    document.getSlotTree (1, -1).copyPropertiesAndChildrenFrom (factory, nullptr);
    editor().refreshSlots();
    editor().refreshAll();
    ASSERT_FALSE (shift->isEnabled());

    // The file is queued before the click, as the load asks for it while pump() runs.
    prompts.answerFile (file);
    editor().loadFileButton->triggerClick();
    pump();

    // Fatal, because the next line reads the first message and there must be one.
    ASSERT_EQ (prompts.messages().size(), 1);
    EXPECT_EQ (prompts.messages()[0], "Load Mappings successfully!");
    EXPECT_TRUE (shift->isEnabled());
}
