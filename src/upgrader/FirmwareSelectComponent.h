#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quorlax
{
    // The version chooser of the Select step: the catalogue's releases in a combo box, with OK and
    // Cancel. Shown in a modal dialog; OK ends it with 1, Cancel closes it.
    class FirmwareSelectComponent final : public juce::Component,
                                          public juce::Button::Listener,
                                          public juce::ComboBox::Listener
    {
    public:
        // catalogue: the releases, in the order shown; index: the 0-based entry selected first.
        FirmwareSelectComponent (juce::ValueTree catalogue, int index);
        ~FirmwareSelectComponent() override;

        void resized() override;
        void buttonClicked (juce::Button* button) override;
        void comboBoxChanged (juce::ComboBox*) override {}

        // The server's base address followed by the selected entry's fw; an empty URL without a
        // valid selection or without a server.
        juce::URL selectedFirmwareUrl() const;

        // The selected entry, invalid without a valid selection.
        juce::ValueTree selectedEntry() const;

        // The result the buttons gave: 1 after OK, 0 after Cancel, -1 before either.
        int chosenResult() const noexcept { return chosen; }

    private:
        juce::ComboBox releases;
        juce::TextButton releaseNotesButton { "Release Notes" };
        juce::TextButton okButton { "OK" };
        juce::TextButton cancelButton { "Cancel" };
        juce::ValueTree catalogue;
        int chosen = -1;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FirmwareSelectComponent)
    };
}
