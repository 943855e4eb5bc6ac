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
        // The item indexes the choosers show (-1 for none) and the rotation chooser's id.
        struct Choice { int type, channel, value, rotationId; };
        Choice currentChoice() const;

        // Writes into `ctl` (control `id` in DAW `daw`) what a choice on `chooser` makes of it,
        // the choosers showing `choice`; returns true when the mapping is stored whole (its kind
        // and name set), false when only a part of the message was written.
        bool writeChoice (const juce::ComboBox* chooser, Choice choice, juce::ValueTree ctl, int id, int daw) const;
        // A Pro Tools zone (zoneChosen) or port was chosen: the pair names the switch it sends,
        // whose index in the type chooser is returned (113, custom, for an incomplete pair).
        static int choseHuiPair (juce::ValueTree& ctl, Choice choice, bool zoneChosen);
        void nameEditorShown();
        void nameChanged();

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiPage)
    };
}
