#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quorlax
{
    // A progress bar whose percentage reads on both of its parts: dark over the filled part,
    // light over the empty track.
    class ProgressBarLook final : public juce::LookAndFeel_V4
    {
    public:
        ProgressBarLook() = default;

        void drawProgressBar (juce::Graphics&, juce::ProgressBar&, int width, int height, double progress,
                              const juce::String& textToShow) override;

        const juce::Colour textOnFill { 0xff1a1a1a };
        const juce::Colour textOnTrack { 0xffffffff };

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgressBarLook)
    };
}
