#pragma once

#include "editor/MappableButton.h"

namespace NsTaldo
{
    // The page "HOTKEY": a programmable button's own name and the key combination or wheel step
    // it sends.
    class HotkeyPage final : public juce::Component, public juce::Button::Listener
    {
    public:
        HotkeyPage();
        ~HotkeyPage() override;

        void paint (juce::Graphics&) override;
        void resized() override;
        void buttonClicked (juce::Button*) override;

        // Shows the button's control: its name and its key line.
        void showControl (MappableButton* button);

        juce::Label nameCaption { {}, "Name:" };
        juce::Label nameLabel;
        juce::Label hotkeyCaption;
        juce::Label hotkeyText;
        juce::TextButton changeButton { "Click To Change" };

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HotkeyPage)
    };
}
