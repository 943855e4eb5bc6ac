#pragma once

#include <juce_events/juce_events.h>

// Under Wine, JUCE's windows hand their repaints to the system only on a display's vertical blank,
// which Wine does not report: a window would keep its first picture. There a 60 Hz timer hands
// every window's pending repaints over instead. Elsewhere nothing runs.
namespace WineRepaints
{
    // True when this Windows program runs under Wine (its ntdll exports wine_get_version).
    bool runningUnderWine();

    // Starts the timer once for the rest of the program's life, where Wine needs it. Message thread.
    void startWhereNeeded();

    // The timer's step: every window's pending repaints, painted now.
    void flushPendingRepaints();
}
