/*
 * Snaps scroll positions to whole rows by moving the view again from within its own change
 * callback.
 */
#include "editor/RowViewport.h"

namespace NsTaldo
{
    RowViewport::RowViewport (int rowHeightToUse)
        : juce::Viewport (juce::String()), rowHeight (juce::jmax (1, rowHeightToUse))
    {
        setSingleStepSizes (rowHeight, rowHeight);
    }

    void RowViewport::visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea)
    {
        const int top = newVisibleArea.getY();

        if (! snapping && top % rowHeight != 0)
        {
            // With rows of 20, moving from 40 to 43 goes on to 60, and to 37 back to 20. The guard
            // keeps the nested call from snapping again.
            const int row = top > lastTop ? (top + rowHeight - 1) / rowHeight : top / rowHeight;
            const juce::ScopedValueSetter<bool> guard (snapping, true);
            setViewPosition (newVisibleArea.getX(), row * rowHeight);
        }

        lastTop = getViewPositionY();
    }

    int RowViewport::heightForRows (int listHeight) const
    {
        const int view = getMaximumVisibleHeight();

        if (listHeight <= view)
            return listHeight;

        // A list of 205 in a view of 100 overhangs by 5 and becomes 220.
        const int overhang = (listHeight - view) % rowHeight;
        return overhang == 0 ? listHeight : listHeight + rowHeight - overhang;
    }
}
