#pragma once

#include <functional>

// How the shell ends JUCE's message loop, and how it knows whether code of the program is running
// inside a nested loop (a modal box or dialog, or a wait that runs the message loop), where
// deleting the window's content would delete objects under running code.
namespace MessageLoop
{
    // Posts the stop of the message loop (JUCE's stopDispatchLoop). Every loop running at that
    // moment, nested ones included, returns without dispatching anything further.
    void stop();

    // True while a modal component runs or a ScopedNestedLoop is alive.
    bool isInsideNestedLoop();

    // Ends every modal component (boxes, dialogs, menus); their loops return at their next turn.
    void endModalLoops();

    // Held by code that runs the message loop itself (waits), so a quit request knows about it.
    class ScopedNestedLoop
    {
    public:
        ScopedNestedLoop();
        ~ScopedNestedLoop();
        ScopedNestedLoop (const ScopedNestedLoop&) = delete;
        ScopedNestedLoop& operator= (const ScopedNestedLoop&) = delete;
    };

    // Tests keep their own message loop running: they replace the stop with a recorder.
    // An empty function restores the real stop.
    void setStopHandlerForTests (std::function<void()> handler);
}
