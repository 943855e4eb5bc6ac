/*
 * Draws the bar with JUCE's V4 look but without its text, then paints the text itself in two
 * clipped passes, so its colour changes exactly at the edge of the fill.
 */
#include "upgrader/ProgressBarLook.h"

namespace quorlax
{
    void ProgressBarLook::drawProgressBar (juce::Graphics& g, juce::ProgressBar& bar, int width, int height,
                                           double progress, const juce::String& textToShow)
    {
        juce::LookAndFeel_V4::drawProgressBar (g, bar, width, height, progress, {});

        if (textToShow.isEmpty())
            return;

        // Progress outside 0 to 1, JUCE's sign for an indeterminate bar, counts as no fill; a
        // width of 200 at 0.25 gives 50.
        const int filled = progress >= 0.0 && progress <= 1.0 ? juce::roundToInt (width * progress) : 0;
        g.setFont ((float) height * 0.6f);

        // The same text twice, each clipped to its part of the bar.
        for (const auto& [area, colour] : { std::make_pair (juce::Rectangle<int> (0, 0, filled, height), textOnFill),
                                            std::make_pair (juce::Rectangle<int> (filled, 0, width - filled, height), textOnTrack) })
        {
            if (area.isEmpty())
                continue;

            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (area);
            g.setColour (colour);
            g.drawText (textToShow, 0, 0, width, height, juce::Justification::centred, false);
        }
    }
}
