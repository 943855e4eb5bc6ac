/*
 * Builds a page of buttons laid over a picture of the unit, and turns clicks into changes of the
 * current slot and its layer flags. The constructor numbers the unit's controls and loads them
 * from the document's control trees; resized() places them over the picture. buttonClicked() keeps
 * the shared slot tables, the document tree and the buttons' toggle states in step, while
 * refresh() brings texts and tooltips up to date from the shared state. currentSlotButton stays
 * null until a valid slot is known, so its users test it first.
 */
#include "editor/MixerSection.h"

#include "document/DocumentConstants.h"
#include "document/DocumentIds.h"
#include "document/EditorValues.h"
#include "document/Vocabularies.h"
#include "editor/DawMappingMenu.h"
#include "editor/EditorConstants.h"
#include "editor/EditorFunctions.h"
#include "editor/EditorState.h"
#include "editor/EditorTimerClient.h"
#include "shell/Platform.h"
#include "shell/Resources.h"
#include "unitlink/ConnectionTimer.h"
#include "unitlink/Host.h"
#include "unitlink/Pacing.h"
#include "unitlink/SlotTables.h"

namespace NsTaldo
{
    namespace MixerSectionLayout
    {
        // Column positions are computed as the unit's drawing does: the sum in double precision,
        // rounded to float, then the label offset subtracted in float, and truncated.
        int column (double start, int i, float offset = 0.0f)
        {
            // With start 15 and i 3 the sum is 210.6, giving 210, or 204 with an offset of 6.
            return (int) ((float) (start + 65.2 * i) - offset);
        }

        void setColours (juce::Button& b, juce::uint32 colour)
        {
            // Both states get the same colour, so toggling doesn't change the base colour; the
            // look-and-feel shows the on state through its outline or active fill.
            b.setColour (juce::TextButton::buttonColourId, juce::Colour (colour));
            b.setColour (juce::TextButton::buttonOnColourId, juce::Colour (colour));
        }

        // Alpha is zero, so the picture shows through a resting knob, fader or pedal button; the
        // active outline and the press tint still draw over it.
        constexpr juce::uint32 transparentControl = 0x00484848;
        constexpr juce::uint32 extenderCoverColour = 0xff232323;
    }

    juce::Font MixerSection::ChooserLook::getComboBoxFont (juce::ComboBox&)
    {
        return juce::Font (14.0f);
    }

    void MixerSection::ChooserLook::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
    {
        // The label ends 15 pixels before the right edge and the arrow begins 14 before it: at a
        // width of 71 the text has 1 to 56 and the arrow 57 to 65.
        label.setBounds (1, 1, box.getWidth() - 16, box.getHeight() - 2);
        label.setFont (getComboBoxFont (box));
    }

    void MixerSection::ChooserLook::drawComboBox (juce::Graphics& g, int width, int height, bool,
                                                  int, int, int, int, juce::ComboBox& box)
    {
        const juce::Rectangle<float> bounds (0.0f, 0.0f, (float) width, (float) height);
        g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
        g.fillRoundedRectangle (bounds, 3.0f);
        g.setColour (box.findColour (juce::ComboBox::outlineColourId));
        g.drawRoundedRectangle (bounds.reduced (0.5f), 3.0f, 1.0f);

        const auto cx = (float) width - 10.0f;
        const auto cy = (float) height * 0.5f;
        juce::Path arrow;
        arrow.startNewSubPath (cx - 4.0f, cy - 2.0f);
        arrow.lineTo (cx, cy + 2.0f);
        arrow.lineTo (cx + 4.0f, cy - 2.0f);
        g.setColour (box.findColour (juce::ComboBox::arrowColourId).withAlpha (box.isEnabled() ? 0.9f : 0.2f));
        g.strokePath (arrow, juce::PathStrokeType (2.0f));
    }

    MixerSection::MixerSection()
    {
        using namespace MixerSectionLayout;

        editorHost = Host::getInstance();
        startConnectionTimer (editorTimerClient());
        osIndex = Platform::osIndex();
        currentSlotButton = nullptr;

        addAndMakeVisible (dawLabel);
        dawLabel.setText (dawCaptionText, juce::dontSendNotification);
        dawLabel.setJustificationType (juce::Justification::centred);

        slotLook.cornerSize = 7.0f;
        slotLook.outlineThickness = 2.0f;
        layerLook.activeFill = true;
        layerLook.cornerSize = 7.0f;
        layerLook.outlineThickness = 2.0f;
        layerLook.activeOutlineColour = juce::Colours::red;

        const auto flags = slotEntry (slotDawFlags, currentSlotNumber, SlotInts {});

        for (int i = 0; i < 3; ++i)
        {
            auto& slot = slotButtons[(size_t) i];
            slot.setButtonText (juce::String (i + 1));
            addAndMakeVisible (slot);
            setColours (slot, controlColour);
            slot.buttonKind = MappableButton::slotKind;
            // Slot and toggle ids count from 1, like currentSlotNumber; buttonClicked() subtracts
            // 1 to index the tables.
            slot.controlId = i + 1;
            slot.functionIndex = slotDawNumbers[(size_t) i];
            slot.setLookAndFeel (&slotLook);
            slot.addListener (this);

            auto& toggle = layerToggles[(size_t) i];
            addAndMakeVisible (toggle);
            setColours (toggle, controlColour);
            toggle.buttonKind = MappableButton::layerToggleKind;
            toggle.controlId = i + 1;
            toggle.setLookAndFeel (&layerLook);
            toggle.addListener (this);
            // JUCE would report a notified change as a click, and buttonClicked() could then flip
            // the flag just read.
            toggle.setToggleState (flags[(size_t) i] != 0, juce::dontSendNotification);
        }

        // Slot 2 lights slotButtons[1]. With an invalid number no slot is lit and
        // currentSlotButton stays null.
        if (isValidSlot (currentSlotNumber))
        {
            currentSlotButton = &slotButtons[(size_t) currentSlotNumber - 1];
            currentSlotButton->setToggleState (true, juce::dontSendNotification);
        }

        faderLook.outlineColour = juce::Colours::transparentWhite;
        knobLook.outlineColour = juce::Colours::transparentWhite;

        const auto document = editorHost->getDocument();
        // Gives a button its control number and loads it from the document. The lambda refers to
        // the local document, so it mustn't outlive the constructor.
        auto takeControl = [&document] (MappableButton& b, int id)
        {
            b.controlId = id;
            b.setControlFromTree (document.getControlTree (id));
        };

        for (int i = 0; i < 8; ++i)
        {
            // Knobs are controls 163 to 170, and the buttons below them 153 to 160.
            const int id = 163 + i;
            auto& label = knobLabels[(size_t) i];
            label.setName (juce::String (i + 1));
            addAndMakeVisible (label);

            auto& knob = knobs[(size_t) i];
            addAndMakeVisible (knob);
            setColours (knob, transparentControl);
            knob.setLookAndFeel (&knobLook);
            // A plain pointer to a sibling: the labels are declared before the knobs and faders,
            // so they are destroyed after them.
            knob.attachedLabel = &label;
            knob.buttonKind = MappableButton::unitControlKind;

            auto& below = knobButtons[(size_t) i];
            addAndMakeVisible (below);
            setColours (below, companionColour);
            below.setLookAndFeel (&companionLook);
            below.buttonKind = MappableButton::unitControlKind;

            takeControl (knob, id);
            takeControl (below, id - 10);
        }

        gridLook.outlineColour = juce::Colours::black;

        for (int i = 0; i < 32; ++i)
        {
            auto& b = gridButtons[(size_t) i];
            addAndMakeVisible (b);
            setColours (b, controlColour);
            b.setLookAndFeel (&gridLook);
            b.buttonKind = MappableButton::unitControlKind;
            takeControl (b, i + 1);
        }

        blankLook.outlineThickness = 0.0f;
        blankLook.outlineColour = juce::Colour (controlColour);

        // Inert fillers for the row under the grid. They are functionKind, so refresh(), which
        // updates unitControlKind, passes over them.
        for (auto& b : blankButtons)
        {
            addAndMakeVisible (b);
            setColours (b, controlColour);
            b.setLookAndFeel (&blankLook);
            b.buttonKind = MappableButton::functionKind;
            b.controlId = -1;
            b.setEnabled (false);
        }

        // All nine columns are built whatever model was shown last; an extender only hides the ninth.
        for (int i = 0; i < maxFaders; ++i)
        {
            // Faders are controls 181 to 189 and the buttons below them 172 to 180;
            // comboBoxChanged() can renumber the ninth pair, 189 and 180.
            const int id = 181 + i;
            auto& label = faderLabels[(size_t) i];
            label.setName (juce::String (i + 1));
            addAndMakeVisible (label);

            auto& fader = faders[(size_t) i];
            addAndMakeVisible (fader);
            setColours (fader, transparentControl);
            fader.setLookAndFeel (&faderLook);
            fader.attachedLabel = &label;
            fader.buttonKind = MappableButton::unitControlKind;
            takeControl (fader, id);

            auto& below = faderButtons[(size_t) i];
            addAndMakeVisible (below);
            setColours (below, companionColour);
            below.setLookAndFeel (&companionLook);
            below.buttonKind = MappableButton::unitControlKind;
            takeControl (below, id - 9);
        }

        for (int i = 0; i < 2; ++i)
        {
            auto& label = pedalLabels[(size_t) i];
            label.setText ("PEDAL " + juce::String (i == 0 ? "A" : "B"), juce::dontSendNotification);
            addAndMakeVisible (label);

            auto& pedal = pedalButtons[(size_t) i];
            addAndMakeVisible (pedal);
            setColours (pedal, transparentControl);
            pedal.setLookAndFeel (&companionLook);
            pedal.buttonKind = MappableButton::unitControlKind;
            takeControl (pedal, 161 + i);
        }

        for (auto& l : knobLabels)  { l.setColour (juce::Label::textColourId, juce::Colours::white); l.setJustificationType (juce::Justification::centred); }
        for (auto& l : faderLabels) { l.setColour (juce::Label::textColourId, juce::Colours::white); l.setJustificationType (juce::Justification::centred); }
        for (auto& l : pedalLabels) { l.setColour (juce::Label::textColourId, juce::Colours::white); l.setJustificationType (juce::Justification::centred); }

        addAndMakeVisible (masterAssignChooser);
        masterAssignChooser.setLookAndFeel (&chooserLook);
        masterAssignChooser.addListener (this);
        masterAssignChooser.addItem ("Master", 1);
        masterAssignChooser.addItem ("Assign", 2);
        // Master matches the ids 189 and 180 the ninth column was just given, so comboBoxChanged()
        // needn't run here.
        masterAssignChooser.setSelectedId (1, juce::dontSendNotification);

        // The link's label store and slot images start blank.
        for (auto& list : slotButtonLabels)
        {
            // These lists aren't members of the page, so they are emptied first; otherwise
            // building the page again would add a second set.
            list.clear();

            for (int k = 0; k < labelsPerList; ++k)
                list.add (juce::String::repeatedString (" ", 16));
        }

        for (auto& block : packedSlotBlocks)
        {
            block.clearQuick();
            block.insertMultiple (0, 0, packedSlotSize);
        }
    }

    MixerSection::~MixerSection()
    {
        // Unhooks the looks while they still exist, since JUCE expects no component to use a
        // look-and-feel that is being destroyed.
        for (auto* child : getChildren())
            child->setLookAndFeel (nullptr);
    }

    void MixerSection::mouseUp (const juce::MouseEvent& e)
    {
        openDawMappingMenuAfterClick (e);
    }

    void MixerSection::paint (juce::Graphics& g)
    {
        g.fillAll (juce::Colour (panelColour));

        const auto picture = loadAssetImage ("bkg/Taldo-M.jpg");

        // The picture stretches with the page while resized() uses mostly fixed pixels, so a new
        // page size or picture needs new coordinates there. Without a valid picture the panel
        // colour stays as the background.
        if (picture.isValid())
            g.drawImage (picture, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit, false);

        if (currentProductId != mainUnitProductId)
        {
            // An extender has no ninth fader: its panel in the picture, label strip included, is
            // covered in the panel's own colour and shape.
            g.setColour (juce::Colour (MixerSectionLayout::extenderCoverColour));
            // Children paint after this, so the cover hides the picture's fader but not the ninth
            // column's own components.
            g.fillRoundedRectangle (juce::Rectangle<float> (522.0f, 303.0f, 56.0f, 210.0f), 4.0f);
        }
    }

    void MixerSection::resized()
    {
        using MixerSectionLayout::column;

        // 384 is the width from the first slot's left edge to the third's right edge, 2 * 136 +
        // 112. On a page 600 wide s is 108: the slots start at 108, 244 and 380, and the toggles,
        // 3 pixels after their slots, at 223, 359 and 495.
        const int s = (getWidth() - 384) / 2;
        dawLabel.setBounds ((int) (s - 36.4 - 6.0), 2, 36, 26);

        for (int i = 0; i < 3; ++i)
        {
            slotButtons[(size_t) i].setBounds (s + 136 * i, 2, 112, 24);
            layerToggles[(size_t) i].setBounds (s + 136 * i + 115, 7, 13, 13);
        }

        for (int i = 0; i < 8; ++i)
        {
            knobLabels[(size_t) i].setBounds (column (15, i, 6.0f), 32, 52, 25);
            knobs[(size_t) i].setBounds (column (15, i), 57, 40, 40);
            knobButtons[(size_t) i].setBounds (column (15, i, 6.0f), 99, 52, 25);
            blankButtons[(size_t) i].setBounds (column (15, i) - 6, 276, 52, 25);
        }

        // Row by row, eight to a row: index 10 is column 2 of row 1, at x 139 and y 165.
        for (int i = 0; i < 32; ++i)
            gridButtons[(size_t) i].setBounds (column (15, i % 8) - 6, 130 + 35 * (i / 8), 52, 32);

        for (int i = 0; i < maxFaders; ++i)
        {
            faderLabels[(size_t) i].setBounds (column (14, i, 6.0f), 304, 52, 25);
            faders[(size_t) i].setBounds (column (14, i), 329, 40, 80);
            faderButtons[(size_t) i].setBounds (column (14, i, 6.0f), 411, 52, 25);
        }

        for (int i = 0; i < 2; ++i)
        {
            // p is the left edge of the pedal button: 184.8 for A and 370.2 for B, truncated to
            // 184 and 370. The label starts 57 pixels before it, which leaves a gap of 3 after its
            // width of 54.
            const double p = (2.1 * i + 2) * 6 + 172.8 * (i + 1);
            pedalLabels[(size_t) i].setBounds ((int) (p - 57), 518, 54, 28);
            pedalButtons[(size_t) i].setBounds ((int) p, 518, 54, 28);
        }

        // Taken from bounds set above, so this must come after them: it lands at x 516, y 518.
        masterAssignChooser.setBounds (faderButtons[7].getRight(), pedalButtons[0].getY(), 71, 28);
    }

    void MixerSection::buttonClicked (juce::Button* button)
    {
        auto* b = dynamic_cast<MappableButton*> (button);

        if (b == nullptr)
            return;

        if (b->buttonKind == MappableButton::slotKind)
        {
            if (! isValidSlot (b->controlId))
                return;

            // The old slot goes dark before the new one lights, so a click on the slot that is
            // already current leaves it lit.
            if (currentSlotButton != nullptr)
                currentSlotButton->setToggleState (false, juce::dontSendNotification);

            b->setToggleState (true, juce::dontSendNotification);
            currentSlotNumber = b->controlId;
            currentSlotButton = b;

            if (editorHost != nullptr)
                editorHost->getDocument().getModelTree().setProperty (DocIds::current, currentSlotNumber, nullptr);

            refreshSlots();
            refreshAll();
        }
        else if (b->buttonKind == MappableButton::layerToggleKind)
        {
            const int j = b->controlId - 1;

            // A slot's own layer can't be switched: with slot 2 current, toggle 2 is ignored,
            // while 1 and 3 work.
            if (! isValidSlot (currentSlotNumber) || j < 0 || j > 2 || j == currentSlotNumber - 1)
                return;

            auto& flag = slotDawFlags[(size_t) currentSlotNumber - 1][(size_t) j];
            // Any nonzero flag counts as on and becomes 0, so what is stored here is 0 or 1.
            flag = flag != 0 ? 0 : 1;

            static const juce::Identifier layerIds[] = { DocIds::daw1, DocIds::daw2, DocIds::daw3 };

            if (editorHost != nullptr)
            {
                const auto document = editorHost->getDocument();
                document.getSlotTree (currentSlotNumber).setProperty (layerIds[(size_t) j], flag, nullptr);

                // The slot is marked as changed only if it has a valid DAW; the flag itself is
                // stored either way.
                if (isValidDaw (document.getDawOfSlot (currentSlotNumber)))
                    slotChanged[(size_t) currentSlotNumber - 1] = true;
            }

            // Set from the flag, so the light follows the table.
            b->setToggleState (flag != 0, juce::dontSendNotification);
        }
    }

    void MixerSection::comboBoxChanged (juce::ComboBox* box)
    {
        if (box != &masterAssignChooser)
            return;

        // No selection gives index -1, which is treated as Master. Master puts the ninth fader on
        // 189 and its button on 180, Assign on 190 and 191.
        const int k = juce::jmax (0, masterAssignChooser.getSelectedItemIndex());
        faders[8].controlId = 189 + (k % 2);
        faderButtons[8].controlId = k == 0 ? 180 : 191;
        NsTaldo::refreshAll();
    }

    void MixerSection::refresh()
    {
        if (currentSlotButton != nullptr)
        {
            const int daw = slotEntry (slotDawNumbers, currentSlotButton->controlId, 0);

            // A DAW number outside 1..18 (from a damaged file) names nothing: the slot keeps its number.
            if (isValidDaw (daw) && (currentSlotButton->getFunctionIndex() != daw || dawChooserOpened))
            {
                // Storing the number keeps later refreshes from setting the same name again.
                // dawChooserOpened forces one update even if the number is unchanged, and is then
                // cleared.
                currentSlotButton->functionIndex = daw;
                currentSlotButton->setDisplayText (dawDisplayName (daw).removeCharacters ("\r\n"));
                dawChooserOpened = false;
            }
        }

        for (auto* child : getChildren())
            if (auto* b = dynamic_cast<MappableButton*> (child); b != nullptr && b->buttonKind == MappableButton::unitControlKind)
            {
                setMappingTooltip (*b);
                b->updateText();
            }
    }
}
