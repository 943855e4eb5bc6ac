/*
 * Runs the page on which the user picks a slot's DAW and gives one of its functions to the
 * selected button. A new choice in the DAW box goes into the document and slotDawNumbers, then
 * refreshes the editor and marks the slot changed. loadFunctions() fills the layer's buttons from
 * the DAW's function table, and a click on one writes its value and label into the selected
 * control. collectFunctionNames() gathers the names in use, which disableAssignedFunctions() greys
 * out. As loadFunctions() enables every button again, the disabling has to come after it.
 */
#include "editor/FuncPage.h"

#include "document/DocumentConstants.h"
#include "document/EditorValues.h"
#include "document/FactoryTables.h"
#include "document/Vocabularies.h"
#include "document/ActionKind.h"
#include "document/ControlEdits.h"
#include "document/DocumentIds.h"
#include "document/HostState.h"
#include "document/MidiType.h"
#include "editor/EditorConstants.h"
#include "editor/EditorFunctions.h"
#include "editor/EditorState.h"
#include "editor/MainComp.h"
#include "unitlink/Host.h"

namespace NsTaldo
{
    void ModeComboBox::mouseDown (const juce::MouseEvent& e)
    {
        // With no DAW selected the flag stays as it was, and the click just goes on to the box's
        // normal handling.
        if (getSelectedItemIndex() >= 0)
        {
            dawChooserOpened = true;
            setSelectedItemIndex (getSelectedItemIndex(), juce::sendNotification);
        }

        juce::ComboBox::mouseDown (e);
    }

    FuncLayer::FuncLayer()
    {
        lookAndFeel.cornerSize = 2.0f;
        lookAndFeel.wrapLabels = true;

        for (int i = 0; i < maxFunctionButtons; ++i)
        {
            auto& b = buttons[(size_t) i];
            b = std::make_unique<MappableButton>();
            // Added hidden; loadFunctions() shows a button once it has a function to offer.
            addChildComponent (*b);
            b->setColour (juce::TextButton::buttonColourId, juce::Colour (controlColour));
            b->setColour (juce::TextButton::buttonOnColourId, juce::Colour (controlColour));
            b->setLookAndFeel (&lookAndFeel);
            b->buttonKind = MappableButton::functionKind;
            // Here the id is just the button's place in the layer, not a control of the unit. The
            // function it stands for is in functionIndex, and buttonKind tells the two sorts of
            // button apart.
            b->controlId = i;
            b->addListener (this);
        }
    }

    FuncLayer::~FuncLayer()
    {
        // The buttons use lookAndFeel, so they are deleted before it.
        for (auto& b : buttons)
            b.reset();
    }

    void FuncLayer::paint (juce::Graphics& g)
    {
        g.fillAll (juce::Colour (panelColour));
    }

    void FuncLayer::resized()
    {
        // Three columns, filled row by row: button 4 lies in column 1 of row 1, at x = 71 and y =
        // rowHeight + 3. sizeFunctionLayer() counts on the same 3-pixel top offset.
        for (int i = 0; i < maxFunctionButtons; ++i)
            buttons[(size_t) i]->setBounds ((i % 3) * 69 + 2, (i / 3) * rowHeight + 3, 70, 27);
    }

    // Gives the clicked function to the selected control: looks up the function's label for the
    // current DAW, rewrites the control's mapping, then refreshes the editor and marks the slot to
    // be sent.
    void FuncLayer::buttonClicked (juce::Button* clicked)
    {
        auto* fb = dynamic_cast<MappableButton*> (clicked);

        if (fb == nullptr || fb->buttonKind != MappableButton::functionKind || selectedButton == nullptr
             || editorHost == nullptr)
            return;

        const int id = selectedButton->controlId;
        const auto document = editorHost->getDocument();
        const int daw = document.getCurrentDaw();
        const int v = fb->getFunctionIndex();

        const bool written = replaceControlMapping (document, id, [&] (juce::ValueTree ctl, const juce::ValueTree& before)
        {
            // The earlier type is carried over into the new mapping; a control that had none
            // counts as "cc" on channel 0.
            const auto oldType = before.getProperty (DocIds::type, "cc").toString();
            const int chan = (int) before.getProperty (DocIds::chan, 0);

            // The unit sends a function as the DAW's own note whatever the control's last MIDI
            // message was, so the label is the function's name in every case: taking the old type
            // and channel into it would leave a control with a function but no name, which shows
            // nothing and keeps the function free to be assigned a second time.
            constexpr int noteOnNibble = 9;
            const int nibbleOrKind = daw == proToolsDaw ? controlKindCode (id, false) : noteOnNibble;
            const auto label = factoryFunctionLabel (daw, nibbleOrKind, daw == proToolsDaw ? chan : 0, v).trim();

            ctl.setProperty (DocIds::type, oldType, nullptr);
            ctl.setProperty (DocIds::value, v, nullptr);
            ctl.setProperty (DocIds::name, label, nullptr);
            ctl.setProperty (DocIds::diyNameQ, 0, nullptr);
            // This marks the mapping as a function. refresh() looks for it to highlight the
            // button, and collectFunctionNames() to count the name as taken.
            ctl.setProperty (DocIds::valueType, "func", nullptr);
        });

        // Nothing was rewritten, so there is nothing to show and the slot must not be marked for
        // sending.
        if (! written)
            return;

        selectedButton->updateText();
        NsTaldo::refreshAll();
        markCurrentSlotChanged();
    }

    // Highlights the function held by the selected control. Old highlights are cleared before the
    // early returns, so a control without a function leaves none lit.
    void FuncLayer::refresh()
    {
        if (currentFunctionButton != nullptr)
            for (auto& b : buttons)
                b->setToggleState (false, juce::dontSendNotification);

        if (selectedButton == nullptr || editorHost == nullptr)
            return;

        const auto document = editorHost->getDocument();
        const auto ctl = document.getControlTree (selectedButton->controlId, -1, -1);

        if (ctl[DocIds::valueType].toString() != "func" || selectedButton->getMappingText().isEmpty())
            return;

        const int value = (int) ctl[DocIds::value];

        // Buttons without text are unused places in the layer and are passed over. The first
        // button with the control's value wins and is remembered, so that the next call knows
        // there is a highlight to clear.
        for (auto& b : buttons)
            if (b->getButtonText().isNotEmpty() && b->getFunctionIndex() == value)
            {
                b->setToggleState (true, juce::dontSendNotification);
                currentFunctionButton = b.get();
                return;
            }
    }

    void FuncLayer::disableAssignedFunctions()
    {
        // With no names collected yet the buttons keep their present state.
        if (assignedFunctionNames.isEmpty())
            return;

        for (auto& b : buttons)
        {
            const auto text = b->getButtonText().trim();

            if (text.isEmpty())
                continue;

            // Enabled first and disabled again on a match, so a function that has been freed
            // becomes available. Names are compared without outer blanks or case: "play " takes
            // "Play".
            b->setEnabled (true);

            for (int k = 0; k < juce::jmin (controlCount, assignedFunctionNames.size()); ++k)
                if (assignedFunctionNames[k].trim().equalsIgnoreCase (text))
                {
                    b->setEnabled (false);
                    break;
                }
        }
    }

    void FuncLayer::setFunctionEnabled (const juce::String& name, bool enabled)
    {
        // Switches the first button with this name, ignoring case. The labels are stored trimmed
        // and name is not trimmed here, so a name with outer blanks finds no button.
        for (auto& b : buttons)
            if (b->getButtonText().equalsIgnoreCase (name))
            {
                b->setEnabled (enabled);
                return;
            }
    }

    FuncPage::FuncPage()
    {
        tabs = std::make_unique<juce::TabbedComponent> (juce::TabbedButtonBar::TabsAtTop);
        addAndMakeVisible (*tabs);
        funcLayer = std::make_unique<FuncLayer>();
        viewport = std::make_unique<RowViewport> (FuncLayer::rowHeight);
        // The viewport does not own the layer; funcLayer does, and the destructor detaches it
        // before deleting it.
        viewport->setViewedComponent (funcLayer.get(), false);

        tabs->setTabBarDepth (0);
        tabs->setOutline (0);
        tabs->setIndent (1);
        tabs->setColour (juce::TabbedComponent::outlineColourId, juce::Colour (panelColour));
        tabs->setColour (juce::TabbedComponent::backgroundColourId, juce::Colour (panelColour));
        tabs->addTab ("Functions", juce::Colour (panelColour), viewport.get(), false, 0);

        modeCombo = std::make_unique<ModeComboBox>();
        addAndMakeVisible (*modeCombo);

        dawLabel = std::make_unique<juce::Label> (juce::String(), dawCaptionText);
        addAndMakeVisible (*dawLabel);
        dawLabel->setJustificationType (juce::Justification::centred);

        modeCombo->addListener (this);

        // Item ids are the DAW numbers, added in order from 1. comboBoxChanged() relies on this
        // when it takes the item's index plus 1 as the DAW.
        for (int d = 1; d <= dawCount; ++d)
            modeCombo->addItem (juce::String (d) + ") " + dawDisplayName (d), d);

        // A slot without a DAW gives 0, which selects nothing. No notification is sent, so
        // building the page does not pass for a choice by the user.
        modeCombo->setSelectedId (slotEntry (slotDawNumbers, currentSlotNumber, 0), juce::dontSendNotification);

        functionsLabel = std::make_unique<juce::Label> (juce::String(), "FUNCTIONS");
        addAndMakeVisible (*functionsLabel);
        functionsLabel->setJustificationType (juce::Justification::centred);
    }

    FuncPage::~FuncPage()
    {
        functionsLabel.reset();
        dawLabel.reset();
        // The viewport drops the layer and the tab panel drops the viewport before each is
        // deleted, so no container is left pointing at a deleted component.
        viewport->setViewedComponent (nullptr, false);
        funcLayer.reset();
        tabs->clearTabs();
        viewport.reset();
        tabs.reset();
        modeCombo.reset();
    }

    void FuncPage::paint (juce::Graphics& g)
    {
        g.fillAll (juce::Colour (controlColour));
    }

    void FuncPage::resized()
    {
        const int w = getWidth();
        // The label and box column takes 80 percent of the width, centred: a page 220 wide gives
        // 176 with 22 on each side. The list starts at 95, where the "FUNCTIONS" label ends (67 +
        // 28).
        const auto f = (float) (w * 0.8);
        const int inner = (int) f;
        const int left = (int) (((float) w - f) * 0.5f);

        dawLabel->setBounds (left, 5, inner, 28);
        modeCombo->setBounds (left, 33, inner, 28);
        functionsLabel->setBounds (left, 67, inner, 28);

        auto rest = getLocalBounds();
        rest.removeFromTop (juce::jmin (95, rest.getHeight()));
        tabs->setBounds (rest);
        sizeFunctionLayer();
    }

    void FuncPage::comboBoxChanged (juce::ComboBox* box)
    {
        if (box != modeCombo.get() || modeCombo->getSelectedItemIndex() < 0 || editorHost == nullptr)
            return;

        const int newDaw = modeCombo->getSelectedItemIndex() + 1;
        const int slot = editorHost->getCurrentSlotNumber();
        const int oldDaw = editorHost->getDawOfSlot (slot, unitModelIndex (currentProductId) + 1);

        // Picking the DAW the slot already has changes nothing, so the slot is not marked for
        // sending.
        if (oldDaw == newDaw)
            return;

        editorHost->getDocument().getSlotTree (-1, -1).setProperty (DocIds::current, newDaw, nullptr);

        // Updated before the refreshes, because loadFunctions() and FuncSection::refresh() take
        // the DAW from this array and not from the document.
        if (isValidSlot (currentSlotNumber))
            slotDawNumbers[(size_t) currentSlotNumber - 1] = newDaw;

        NsTaldo::refreshSlots();
        NsTaldo::refreshAll();

        if (isValidSlot (currentSlotNumber))
            slotChanged[(size_t) currentSlotNumber - 1] = true;
    }

    void setFunctionButtonEnabled (const juce::String& name, bool enabled)
    {
        if (name.isNotEmpty() && theEditor != nullptr && theEditor->funcPage != nullptr)
            theEditor->funcPage->funcLayer->setFunctionEnabled (name, enabled);
    }

    // Holds its own copy of the name, so the text stays intact even if the caller's string changes
    // during the call.
    void setFunctionButtonEnabledCopy (juce::String name, bool enabled)
    {
        setFunctionButtonEnabled (name, enabled);
    }

    // Rebuilds the list of function names in use in the current slot and DAW. With an invalid slot
    // or DAW it returns early and the previous list stays.
    void Host::collectFunctionNames()
    {
        const int slot = getCurrentSlotNumber();

        if (! isValidSlot (slot))
            return;

        const auto slotTree = hostState->getSlotOfCurrentUnit (slot);
        const int daw = getDawOfSlot (slot, -1);

        if (! isValidDaw (daw))
            return;

        // Starting from the reserved names makes "Play", "Stop" and the others count as taken even
        // when no control holds them.
        assignedFunctionNames = reservedFunctionNames;
        // The slot's children follow the DAW numbers, which start at 1: DAW 3 is child 2.
        const auto mode = slotTree.getChild (daw - 1);

        for (int c = 0; c < controlCount; ++c)
        {
            // A missing child gives an invalid tree whose valueType reads as empty, so the test
            // below skips it.
            const auto ctl = mode.getChild (c);

            if (ctl[DocIds::valueType].toString() != "func")
                continue;

            const auto name = ctl[DocIds::name].toString().trim();

            if (name.isNotEmpty())
                assignedFunctionNames.add (name);
        }
    }

    void FuncPage::loadFunctions()
    {
        for (auto& b : funcLayer->buttons)
        {
            b->setVisible (false);
            b->setEnabled (true);
            b->setButtonText ({});
            b->functionIndex = FuncLayer::noFunctionValue;   // a hidden button must never match a control's value
        }

        // Emptied before the DAW check, so a slot without a DAW ends with hidden buttons and empty
        // lists.
        loadedFunctionNames.clear();
        loadedFunctionValues.clear();

        const int daw = slotEntry (slotDawNumbers, currentSlotNumber, 0);

        if (! isValidDaw (daw))
            return;

        // Functions are for buttons: with a knob or fader selected the list stays hidden.
        const bool forButton = selectedButton == nullptr || isButtonControl (selectedButton->controlId, daw != proToolsDaw);
        // The range of function values to look through: 1 to 112 for Pro Tools, 0 to 127 for the
        // other DAWs.
        const int first = daw == proToolsDaw ? 1 : 0;
        const int last = daw == proToolsDaw ? 112 : 127;
        int next = 0;

        for (int v = first; v <= last && next < FuncLayer::maxFunctionButtons; ++v)
        {
            const auto label = dawFunctionLabel (daw, buttonKindCode, v).trim();

            if (label.isEmpty())
                continue;

            // Values without a label use up no button, so the list has no gaps. If 3 and 7 are the
            // first values with labels, buttons 0 and 1 show them and keep 3 and 7 as
            // functionIndex, which is why a button's place must not be taken for its value.
            auto& b = funcLayer->buttons[(size_t) next++];
            b->functionIndex = v;
            b->setButtonText (label);
            // For a knob or fader the buttons are still filled, just not shown, so the loaded
            // lists and the layer's height do not depend on the selected control.
            b->setVisible (forButton);
            loadedFunctionNames.add (label);
            loadedFunctionValues.add (v);
        }

        sizeFunctionLayer();
    }

    void FuncPage::sizeFunctionLayer()
    {
        // Tall enough for the rows of the shown functions, and so much taller that scrolled to its
        // end the list shows its last row whole too: the list scrolls through exactly the DAW's
        // functions, by whole rows.
        const int rows = (loadedFunctionNames.size() + 2) / 3;
        // Rows are rounded up: 7 functions need (7 + 2) / 3 = 3 rows. The lower limit keeps the
        // width from going negative while the page is narrower than 10 pixels, as before its first
        // layout.
        funcLayer->setSize (juce::jmax (0, getWidth() - 10), viewport->heightForRows (rows * FuncLayer::rowHeight + 3));
    }
}
