#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace NsTaldo
{
    // The send-target chooser: a list of the link's output ports, with "Select" and "Cancel".
    // Shown in a dialog by the editor's "CONNECT" button.
    class DeviceSelectComponent final : public juce::Component,
                                        public juce::Button::Listener,
                                        public juce::ComboBox::Listener
    {
    public:
        // currentName: the port to preselect (the first port when it is not listed).
        explicit DeviceSelectComponent (const juce::String& currentName);
        ~DeviceSelectComponent() override;

        void resized() override;
        void buttonClicked (juce::Button* button) override;
        void comboBoxChanged (juce::ComboBox* comboBox) override;

        // 1 once "Select" accepted a link port, 0 otherwise; the dialog ends with the same value.
        int getResult() const noexcept { return result; }

        juce::ComboBox portCombo;
        juce::TextButton cancelButton { "Cancel" };
        juce::TextButton confirmButton { "Select" };
        juce::String selectedName;

    private:
        void endDialog (int value);

        int result = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceSelectComponent)
    };

    // The "CONNECT" action: runs the chooser for the Host's current send target, centred on the
    // editor, and makes the chosen port the send target when the user selected one.
    void chooseSendTarget (juce::Component* editor);
}
