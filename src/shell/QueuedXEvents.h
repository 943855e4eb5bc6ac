#pragma once

// JUCE reads the X display's events only when its connection to the server turns readable. Another
// Xlib call that reads from the connection (the wait for the server when a window is destroyed)
// leaves the events it read, the exposures of the windows beneath among them, in Xlib's queue,
// where they wait until the server sends something new: the exposed area keeps the window's
// backdrop meanwhile. A timer hands such events to JUCE's own reader. Elsewhere nothing runs.
namespace QueuedXEvents
{
    // Starts the timer once for the rest of the program's life, where there is an X display.
    // Message thread.
    void startWhereNeeded();
}
