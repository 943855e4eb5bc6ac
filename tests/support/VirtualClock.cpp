#include "VirtualClock.h"

#include <juce_events/juce_events.h>
#include <memory>

VirtualClock::VirtualClock()
{
    NsTaldo::setMessageLoopRunner (this);
}

VirtualClock::~VirtualClock()
{
    NsTaldo::setMessageLoopRunner (nullptr);
}

void VirtualClock::runMessageLoopFor (int ms)
{
    sliceLog.push_back (ms);
    nowMs += ms;

    // Copied: a hook may remove itself.
    const auto current = hooks;
    for (const auto& entry : current)
        entry.second (nowMs.load());

    dispatchQueuedMessages();
}

int VirtualClock::addAdvanceHook (std::function<void (juce::int64)> hook)
{
    const auto id = nextHookId++;
    hooks[id] = std::move (hook);
    return id;
}

void VirtualClock::removeAdvanceHook (int id)
{
    hooks.erase (id);
}

void VirtualClock::dispatchQueuedMessages()
{
    auto* manager = juce::MessageManager::getInstance();

    // A marker posted behind everything already queued: once it has run, so has all before it.
    // Each turn of the loop dispatches one message without sleeping while messages are pending.
    auto markerRan = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([markerRan] { *markerRan = true; });

    while (! *markerRan)
        if (! manager->runDispatchLoopUntil (0))
            break;
}
