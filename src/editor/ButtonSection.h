#pragma once

#include "editor/MappableDragButton.h"
#include "editor/PlexaLookAndFeel.h"

#include <array>
#include <memory>

namespace NsTaldo
{
    // The 120 programmable buttons of the main unit (controls 33 to 152) in five framed blocks of 24.
    class ButtonSection final : public juce::Component
    {
    public:
        ButtonSection();
        ~ButtonSection() override;

        void mouseUp (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;
        void resized() override;

        // Shows every button's mapping text and tooltip.
        void refresh();

        static constexpr int buttonCount = 120;

        // The size the five framed blocks need: 408 wide and down to the last frame's bottom
        // (4 + 4 x 174 + 170), plus the 4-pixel margin on each side.
        static constexpr int minimumWidth = 408 + 2 * 4;
        static constexpr int minimumHeight = 4 + 4 * 174 + 170 + 2 * 4;

        PlexaLookAndFeel lookAndFeel;
        std::array<std::unique_ptr<MappableDragButton>, buttonCount> buttons;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButtonSection)
    };

    // The page "BUTTON FUNCTIONS": the name of the current slot's DAW above a scrolling view of the
    // button section.
    class FuncSection final : public juce::Component, public juce::Button::Listener
    {
    public:
        FuncSection();
        ~FuncSection() override;

        void paint (juce::Graphics&) override;
        void resized() override;
        void buttonClicked (juce::Button*) override {}

        void refresh();

        std::unique_ptr<juce::TabbedComponent> tabs;
        std::unique_ptr<juce::Viewport> viewport;
        std::unique_ptr<ButtonSection> buttonSection;
        std::unique_ptr<juce::Label> dawLabel;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FuncSection)
    };
}
