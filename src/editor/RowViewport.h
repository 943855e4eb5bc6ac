#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace NsTaldo
{
    // A viewport over a list of rows of equal height that scrolls by whole rows: wherever a scroll
    // bar, the wheel or the program moves it, the top row shows whole. A move between rows goes
    // on to the next row in its direction, so even the smallest wheel step moves a row.
    class RowViewport final : public juce::Viewport
    {
    public:
        explicit RowViewport (int rowHeightToUse);

        void visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea) override;

        // The height of the viewed list that lets its last row show whole at the bottom too.
        int heightForRows (int listHeight) const;

    private:
        const int rowHeight;
        int lastTop = 0;
        bool snapping = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RowViewport)
    };
}
