/*
 * Keeps the selected control, its detail pages and the slot display in step with the document. A
 * click reaches selectControl, which marks the button, fits the detail tabs to the control, opens
 * the tab for its kind of action and fills the pages. refreshSlots carries the slot settings into
 * the state tree and the mixer, drops a selection the model lacks and reloads the function list;
 * refreshAll then redraws the pages, so it follows when both are needed. Both work on the shared
 * selection, slot number and product id, and takenFunctionsDue spares needless recounts between
 * them.
 */
#include "editor/MainComp.h"

#include "document/ActionKind.h"
#include "document/DocumentConstants.h"
#include "document/DocumentIds.h"
#include "document/EditorValues.h"
#include "document/ModelControls.h"
#include "document/Vocabularies.h"
#include "editor/EditorConstants.h"
#include "editor/EditorState.h"
#include "unitlink/Host.h"
#include "unitlink/UnitReplies.h"

namespace NsTaldo
{
    namespace MainCompSelection
    {
        // Ids run from 1 to controlCount, so 0, the default of a button tied to no control, is
        // refused.
        bool isControlId (int id)
        {
            return id >= 1 && id <= controlCount;
        }
    }

    // Only switches the button off; selectedButton still points to it until another is chosen or
    // the pointer is reset.
    void MainComp::clearSelection()
    {
        if (selectedButton != nullptr)
            selectedButton->setToggleState (false, juce::dontSendNotification);
    }

    void MainComp::selectButton (MappableButton* button)
    {
        if (button == nullptr)
            return;

        // Silent, because a notifying toggle counts as a click for the listeners and would lead
        // back into selectControl.
        button->setToggleState (true, juce::dontSendNotification);
        selectedButton = button;
    }

    void MainComp::selectControl (MappableButton& b)
    {
        using namespace MainCompSelection;

        // Must come before selectButton, which overwrites the pointer to the old button. For a
        // second click on the same button this means off, then on again.
        clearSelection();
        selectButton (&b);

        const int id = b.controlId;

        if (! isControlId (id))
            return;

        // The tab numbers chosen further down depend on which tabs exist, so the tabs are arranged
        // first.
        updateDetailTabs (id);
        enableEditPages();

        if (editorHost == nullptr)
            return;

        const auto document = editorHost->getDocument();
        const auto ctl = document.getControlTree (id, document.getCurrentSlot(), -1);
        const int kind = ActionKind (ctl[DocIds::valueType].toString()).value();
        const int value = (int) ctl[DocIds::value];
        const int daw = document.getCurrentDaw();
        const bool isButton = isButtonControl (id, daw != proToolsDaw);

        // In a slot without a DAW the button is selected and the edit pages are disabled, but no
        // tab is opened and no mapping is shown.
        if (! isValidDaw (daw))
            return;

        // A programmable button has FUNCTION 0, HOTKEY 1 and MIDI 2; other controls have FUNCTION
        // 0 and MIDI 1. A MIDI action therefore opens tab 2 on the former and tab 1 on the latter,
        // and a kind not named below stays on FUNCTION.
        int tab = 0;

        if (kind == ActionKind::midi || kind == ActionKind::hui)
            tab = isProgrammableButton (id) ? 2 : 1;
        else if (kind == ActionKind::hotkey || kind == ActionKind::mouse)
            tab = 1;

        detailTabs.setCurrentTabIndex (tab, true);

        for (auto* chooser : { &midiPage.typeCombo, &midiPage.channelCombo, &midiPage.valueCombo, &midiPage.rotationCombo })
            refreshMidiChooser (&b, chooser);

        hotkeyPage.showControl (&b);

        // The factor is 1/128, so value 64 gives 0.5 and scrolls the list halfway down its range.
        if (kind == ActionKind::func)
            funcPage->viewport->setViewPositionProportionately (0.0, value * 0.0078125);

        refreshAll();

        // A control that is not a button gets no functions to choose from. For a button, only
        // entries with a text are shown again; an entry without one is left as it is.
        for (auto& fb : funcPage->funcLayer->buttons)
        {
            if (! isButton)
                fb->setVisible (false);
            else if (fb->getButtonText().isNotEmpty())
                fb->setVisible (true);
        }
    }

    // Switches between the two-tab and the three-tab layout, and leaves the tabs alone if they
    // already fit. Returns false, changing nothing, for an id out of range.
    bool MainComp::updateDetailTabs (int controlId)
    {
        using namespace MainCompSelection;

        if (! isControlId (controlId))
            return false;

        const int n = detailTabs.getNumTabs();
        const juce::Colour colour (tabColours[0]);

        if (isProgrammableButton (controlId))
        {
            if (n <= 2)
            {
                detailTabs.removeTab (1);
                detailTabs.addTab ("HOTKEY", colour, &hotkeyPage, false, 1);
                detailTabs.addTab ("MIDI", colour, &midiPage, false, 2);
            }
        }
        else if (n >= 3)
        {
            // The higher index goes first: removing tab 1 first would move MIDI down to 1 and
            // leave nothing at 2. The pages themselves survive, as the tabs do not own them.
            detailTabs.removeTab (2);
            detailTabs.removeTab (1);
            detailTabs.addTab ("MIDI", colour, &midiPage, false, 1);
        }

        return true;
    }

    void MainComp::enableEditPages()
    {
        const bool editable = currentSlotHasDaw();
        hotkeyPage.setEnabled (editable);
        midiPage.setEnabled (editable);
    }

    void MainComp::refreshAll()
    {
        enableEditPages();
        mixerSection.refresh();
        funcSection.refresh();
        funcPage->funcLayer->refresh();

        if (selectedButton != nullptr)
            hotkeyPage.showControl (selectedButton);

        midiPage.refresh();
        // Comes last, after the function list has been refreshed, so the count is applied to its
        // final state.
        countTakenFunctionsWhenDue();
    }

    void MainComp::countTakenFunctionsWhenDue()
    {
        if (! takenFunctionsDue)
            return;

        // Lowered before the count, so an edit reported while counting makes another count due
        // instead of being lost.
        takenFunctionsDue = false;
        countTakenFunctions();
    }

    void MainComp::dropSelectionTheModelLacks()
    {
        if (selectedButton == nullptr
             || modelHasControl (unitModelIndex (currentProductId) + 1, selectedButton->controlId))
            return;

        // Needs the pointer to switch the button off, so it runs before the pointer is reset.
        clearSelection();
        selectedButton = nullptr;

        // The detail tabs and pages as at start: FUNCTION and MIDI, showing no control.
        if (detailTabs.getNumTabs() >= 3)
        {
            detailTabs.removeTab (2);
            detailTabs.removeTab (1);
            detailTabs.addTab ("MIDI", juce::Colour (tabColours[0]), &midiPage, false, 1);
        }

        detailTabs.setCurrentTabIndex (0, true);

        // Cleared silently, so no listener takes the emptying for a choice by the user.
        for (auto* chooser : { &midiPage.typeCombo, &midiPage.channelCombo, &midiPage.valueCombo, &midiPage.rotationCombo })
            chooser->clear (juce::dontSendNotification);

        for (auto* label : { &midiPage.nameLabel, &hotkeyPage.nameLabel, &hotkeyPage.hotkeyText })
            label->setText ({}, juce::dontSendNotification);
    }

    // Counts unconditionally; the check of takenFunctionsDue is left to the callers.
    void MainComp::countTakenFunctions()
    {
        if (editorHost != nullptr)
            editorHost->collectFunctionNames();

        if (funcPage != nullptr)
            funcPage->funcLayer->disableAssignedFunctions();
    }

    void MainComp::refreshSlots()
    {
        // The ninth fader exists on the main unit only; it is the strip at index 8 that is shown
        // or hidden below.
        faderCount = currentProductId == mainUnitProductId ? 9 : 8;

        auto* host = editorHost;
        const auto state = host != nullptr ? host->getStateTree() : juce::ValueTree();

        for (int s = 1; s <= slotCount; ++s)
        {
            const int daw = slotEntry (slotDawNumbers, s, 0);

            // Slots count from 1 and tree children from 0, so slot 3 is child 2. Each model gets
            // the same DAW for a slot, as slotDawNumbers is not kept per model.
            for (int m = 0; m < modelCount; ++m)
                state.getChild (m).getChild (s - 1).setProperty (DocIds::current, daw, nullptr);

            auto& slotButton = mixerSection.slotButtons[(size_t) s - 1];
            const auto name = dawDisplayName (daw);
            // A slot whose DAW has no name shows its own number, so an empty slot 3 reads "3".
            slotButton.setDisplayText (name.isNotEmpty() ? name : juce::String (s));
            // All slot buttons go off here; only the current one is switched on again below.
            slotButton.setToggleState (false, juce::dontSendNotification);
        }

        if (host != nullptr)
            for (int m = 1; m <= modelCount; ++m)
                host->setCurrentSlot (currentSlotNumber, m);

        if (isValidSlot (currentSlotNumber))
        {
            mixerSection.currentSlotButton = &mixerSection.slotButtons[(size_t) currentSlotNumber - 1];
            mixerSection.currentSlotButton->setToggleState (true, juce::dontSendNotification);
            const auto& flags = slotDawFlags[(size_t) currentSlotNumber - 1];

            for (size_t j = 0; j < 3; ++j)
                mixerSection.layerToggles[j].setToggleState (flags[j] != 0, juce::dontSendNotification);
        }

        const int daw = host != nullptr ? host->getDocument().getDawOfSlot (currentSlotNumber) : 0;
        const bool mainUnit = currentProductId == mainUnitProductId;

        mixerSection.faderLabels[8].setVisible (mainUnit);
        mixerSection.faders[8].setVisible (mainUnit);
        mixerSection.faderButtons[8].setVisible (mainUnit);

        if (daw == proToolsDaw)
        {
            mixerSection.masterAssignChooser.setVisible (false);
            mixerSection.masterAssignChooser.setSelectedId (1, juce::dontSendNotification);
        }
        else
        {
            mixerSection.masterAssignChooser.setVisible (mainUnit);
        }

        // DAW numbers start at 1 and list items at 0, so DAW 3 selects item 2; -1 leaves the list
        // without a selection.
        funcPage->modeCombo->setSelectedItemIndex (isValidDaw (daw) ? daw - 1 : -1, juce::dontSendNotification);

        const bool hui = daw == proToolsDaw;
        midiPage.typeCaption.setText (hui ? "Function" : "Message Type", juce::dontSendNotification);
        midiPage.channelCaption.setText (hui ? "Value 1" : "Channel", juce::dontSendNotification);
        midiPage.valueCaption.setText (hui ? "Value 2" : "Message Value", juce::dontSendNotification);

        // Done before the function list is reloaded and before a following refreshAll, which would
        // otherwise fill the hotkey page for a control this model lacks.
        dropSelectionTheModelLacks();
        enableEditPages();
        funcPage->loadFunctions();
        // The list was loaded anew: its taken functions are counted now, due or not.
        takenFunctionsDue = false;
        countTakenFunctions();

        if (isValidSlot (currentSlotNumber))
        {
            // Read once into a local, so the enabled state and the text agree even if the atomic
            // flag changes in between.
            const bool unlocked = faderUnlocked[(size_t) currentSlotNumber - 1].load();
            faderButton->setEnabled (unlocked);
            faderButton->setButtonText (unlocked ? "FADER UNLOCKED" : "FADER LOCKED");
        }
    }
}
