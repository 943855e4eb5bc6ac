#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// What the display shows of a window of this process, read back as a person sees it (not drawn
// again by JUCE). On an X display from the screen, through a connection of its own; on Windows
// from the pixels the system keeps of the window's client area, which other test programs'
// windows on the shared screen do not cover. Elsewhere available() is false and grab() empty.
namespace PlexaTest::WindowPixels
{
    bool available();

    // The peer's window, its whole native size.
    juce::Image grab (juce::ComponentPeer& peer);

    // Puts the peer's window above every other window of the display, without the program asking
    // for it (as the display does when a window above it goes away). X only.
    void raise (juce::ComponentPeer& peer);
}
