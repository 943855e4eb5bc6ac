/*
 * Stops JUCE's message loop and tells whether a nested one is running. Nested loops are recognised
 * in two ways: by a counter that ScopedNestedLoop raises and lowers, and by JUCE's count of modal
 * components. A handler set by tests takes the place of the real stop.
 */
#include "shell/MessageLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    std::function<void()>& stopHandler()
    {
        static std::function<void()> handler;
        return handler;
    }

    // A count rather than a flag, so that when the inner of two waits ends, the outer one is still
    // known.
    int& nestedLoopDepth()
    {
        static int depth = 0;
        return depth;
    }
}

namespace MessageLoop
{
    void stop()
    {
        if (stopHandler())
            stopHandler()();
        else if (auto* mm = juce::MessageManager::getInstanceWithoutCreating())
            mm->stopDispatchLoop();
    }

    bool isInsideNestedLoop()
    {
        if (nestedLoopDepth() > 0)
            return true;

        auto* modal = juce::ModalComponentManager::getInstanceWithoutCreating();
        return modal != nullptr && modal->getNumModalComponents() > 0;
    }

    void endModalLoops()
    {
        if (auto* modal = juce::ModalComponentManager::getInstanceWithoutCreating())
            modal->cancelAllModalComponents();
    }

    ScopedNestedLoop::ScopedNestedLoop()   { ++nestedLoopDepth(); }
    ScopedNestedLoop::~ScopedNestedLoop()  { --nestedLoopDepth(); }

    void setStopHandlerForTests (std::function<void()> handler)
    {
        stopHandler() = std::move (handler);
    }
}
