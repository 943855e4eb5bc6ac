#pragma once

#include <string>

namespace PlexaTest
{
    // An X server of this test process's own (Xvfb). Tests that read the screen or type into a real
    // window cannot share a display with other test processes: those processes' windows may lie over
    // the test's window, and take the keyboard focus from it. While this lives, DISPLAY names the
    // private server, so every connection opened afterwards (JUCE's, the tests' own) goes there; the
    // server ends with it, or with the process however that ends. Linux only. Where no server starts
    // (not wanted, no Xvfb, elsewhere) the process keeps the display it had.
    class DisplayOfItsOwn final
    {
    public:
        explicit DisplayOfItsOwn (bool wanted);
        ~DisplayOfItsOwn();

        bool running() const noexcept { return server > 0; }

    private:
        void stopServer();

        int server = -1;   // the server's process id
        bool hadDisplay = false;
        std::string previousDisplay;

        DisplayOfItsOwn (const DisplayOfItsOwn&) = delete;
        DisplayOfItsOwn& operator= (const DisplayOfItsOwn&) = delete;
    };
}
