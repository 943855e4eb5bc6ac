#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// What the display shows of a window of this process, read back from the screen as a person sees
// it (not drawn again by JUCE). On an X display through a connection of its own; on Windows from
// the screen under the window's client area. Elsewhere available() is false and grab() empty.
namespace PlexaTest::WindowPixels
{
    bool available();

    // The peer's window, its whole native size.
    juce::Image grab (juce::ComponentPeer& peer);

    // Puts the peer's window above every other window of the display, without the program asking
    // for it (as the display does when a window above it goes away). X only.
    void raise (juce::ComponentPeer& peer);
}
