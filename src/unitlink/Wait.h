#pragma once

namespace NsTaldo
{
    // Runs the message loop for a while. The program uses JUCE's message loop; tests install a
    // virtual clock so long waits take no real time.
    class MessageLoopRunner
    {
    public:
        virtual ~MessageLoopRunner() = default;

        // Runs the message loop for ms milliseconds (ms is 1 to 100).
        virtual void runMessageLoopFor (int ms) = 0;
    };

    // The runner in use: JUCE's message loop unless one was installed.
    MessageLoopRunner& messageLoopRunner();

    // Installs a runner; nullptr goes back to JUCE's message loop.
    void setMessageLoopRunner (MessageLoopRunner* runner);

    // Waits ms milliseconds (rounded, halves away from zero) while running the message loop in
    // slices of at most 100 ms, so the window keeps painting and answering meanwhile. Everything the
    // loop delivers runs inside the wait. Message thread only.
    void waitMs (float ms);
}
