#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace NsTaldo
{
    // The editor's button drawing: rounded buttons whose outline lights up while they are pressed,
    // under the mouse or toggled on, with translucent tooltips and round resizer handles. Each
    // holder owns its instances and changes the settings right after building them.
    class PlexaLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        PlexaLookAndFeel();
        ~PlexaLookAndFeel() override;

        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                                   bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
        // A button font that lets the unit's short labels ("MUTE1", "Touch 1") fit the small buttons.
        juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
        // With wrapLabels set: labels on one line, or on two at the same font size, broken where
        // buttonTextLines says; otherwise JUCE's own button text.
        void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                             bool shouldDrawButtonAsDown) override;

        void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;
        void drawStretchableLayoutResizerBar (juce::Graphics&, int w, int h, bool isVerticalBar,
                                              bool isMouseOver, bool isMouseDragging) override;

        bool activeFill = false;            // an active button is filled with activeOutlineColour
        float cornerSize = 5.0f;
        float outlineThickness = 1.0f;      // at rest
        float activeOutlineThickness = 2.0f;
        juce::Colour outlineColour;         // at rest
        juce::Colour activeOutlineColour { juce::Colours::skyblue };
        bool wrapLabels = false;            // the grid's and the function list's mapping labels

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlexaLookAndFeel)
    };
}
