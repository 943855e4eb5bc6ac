#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quorlax
{
    // The upgrader's device chooser: lists the MIDI output ports, preselects the unit's port when it
    // finds exactly what it looks for (the product's port, or the one port that contains the wanted
    // text), confirms itself in auto mode, and on OK accepts only a port that the upgrader's name
    // filter keeps. The step that shows it owns it and reads selectedPortText after the dialog.
    class DeviceSelectComponent final : public juce::Component,
                                        public juce::Button::Listener,
                                        public juce::ComboBox::Listener
    {
    public:
        DeviceSelectComponent (int productId, const juce::String& wantedPortText);
        ~DeviceSelectComponent() override;

        void resized() override;
        void buttonClicked (juce::Button* button) override;
        void comboBoxChanged (juce::ComboBox* comboBox) override;

        // Ends the enclosing dialog with 1 when the chosen port passes the filter.
        void acceptSelection();

        juce::String wantedPortText;
        int productId = 0;
        juce::String selectedPortText;

        // The result the chooser gave its dialog: 1 accepted, 0 cancelled, -1 not yet ended.
        int getResult() const noexcept { return result; }
        bool foundPreselection() const noexcept { return preselected; }

        juce::ComboBox& getComboBox() noexcept { return comboBox; }
        juce::TextButton& getOkButton() noexcept { return okButton; }
        juce::TextButton& getCancelButton() noexcept { return cancelButton; }

    private:
        void endDialog (int code);

        juce::ComboBox comboBox;
        juce::TextButton cancelButton { "Cancel" };
        juce::TextButton okButton { "OK" };
        int result = -1;
        bool preselected = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceSelectComponent)
    };
}
