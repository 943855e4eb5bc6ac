#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Input that arrives at a window of this process the way the display server delivers it, for the
// tests that depend on how events reach the program together. Linux with an X display only:
// elsewhere available() is false and the rest does nothing.
namespace PlexaTest::X11Input
{
    bool available();

    // Queues a press or release of a mouse button (1 left, 3 right) at a point of the peer's window,
    // first moving the display's pointer there (JUCE reads it live). Nothing is sent before flush().
    void queueButton (juce::ComponentPeer& peer, juce::Point<int> local, int button, bool down);

    // Queues a pointer move to a point of the peer's window.
    void queueMove (juce::ComponentPeer& peer, juce::Point<int> local);

    // Queues a press and release of the Escape key at the peer's window.
    void queueEscapeKey (juce::ComponentPeer& peer);

    // Queues a press and release of a key at the peer's window, named as X names its symbols
    // ("a", "7", "Return").
    void queueKey (juce::ComponentPeer& peer, const char* keyName);

    // Sends everything queued in one go, so that it reaches the program together, as the events of a
    // touchpad tap do.
    void flush();
}
