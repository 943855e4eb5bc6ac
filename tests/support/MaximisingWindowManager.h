#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace PlexaTest
{
    // Maximises a window as a user does with the title bar's button, and shows what the display
    // then shows of it. On an X display with no window manager, it is a window manager of its own
    // (a connection of its own that takes the root's redirection): it maps and configures windows as
    // asked, except one it has maximised, which it keeps at that size as a window manager keeps a
    // maximised window; the program's requests to resize that one are refused and answered with the
    // size it keeps, as a window manager must answer them. On Windows the system's own maximise
    // does it, and the window is then kept where it was maximised to, as the window manager of the
    // desktop Wine runs on keeps it. Elsewhere available() is false and the rest does nothing.
    class MaximisingWindowManager
    {
    public:
        MaximisingWindowManager();
        ~MaximisingWindowManager();

        bool available() const noexcept { return running; }

        // Maximises the peer's window to the area (screen coordinates; Windows takes its own) and
        // keeps it there.
        void maximise (juce::ComponentPeer& peer, juce::Rectangle<int> area);

        // Puts another window over the area (screen coordinates) and takes it away, as a menu or
        // another program's window does: the area is exposed again. X only.
        void coverAndUncover (juce::Rectangle<int> area);

        // Answers the requests that arrived since the last call.
        void handlePending();

        // The peer's window as the display shows it, its whole native size (on Windows, the screen
        // under its client area).
        juce::Image grab (juce::ComponentPeer& peer);

    private:
        // Puts the maximised window above every other window on the display. X only.
        void raiseHeld();

        bool running = false;
        juce::pointer_sized_uint held = 0;
        juce::Rectangle<int> heldArea;

        JUCE_DECLARE_NON_COPYABLE (MaximisingWindowManager)
    };
}
