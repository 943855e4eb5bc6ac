#pragma once

#include "editor/MappableButton.h"

namespace NsTaldo
{
    // The page "MIDI": the MIDI message (or, in Pro Tools, the HUI message) the selected control
    // sends, and a programmable button's own name.
    class MidiPage final : public juce::Component, public juce::ComboBox::Listener
    {
    public:
        MidiPage();
        ~MidiPage() override;

        void paint (juce::Graphics&) override;
        void resized() override;
        void comboBoxChanged (juce::ComboBox*) override;

        // Refills the four choosers for the selected control.
        void refresh();

        juce::ComboBox typeCombo, channelCombo, valueCombo, rotationCombo;
        juce::Label typeCaption { {}, "Message Type" };
        juce::Label channelCaption { {}, "Channel" };
        juce::Label valueCaption { {}, "Message Value" };
        juce::Label rotationCaption { {}, "Rotation Pattern" };
        juce::Label nameCaption { {}, "Name" };
        juce::Label nameLabel;

        // Shows or hides the channel and value choosers (with their captions) and the rotation chooser.
        void setChoosersVisible (bool channelAndValue, bool rotation);

        // Fills the value chooser for the control's MIDI type and selects its value.
        void fillValueChooser (const juce::ValueTree& ctl);

    private:
        // Writes what a choice on a chooser makes of the selected control (through the door).
        void writeChoice (juce::ComboBox* chooser, juce::ValueTree ctl, MappableButton& button);
        // A Pro Tools zone (zoneChosen) or port was chosen: the pair names the switch it sends.
        void choseHuiPair (juce::ValueTree& ctl, bool zoneChosen);
        void nameEditorShown();
        void nameChanged();

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiPage)
    };
}
