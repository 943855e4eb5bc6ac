#pragma once

#include "unitlink/Wait.h"

#include <atomic>
#include <functional>
#include <juce_core/juce_core.h>
#include <map>
#include <vector>

// A message-loop runner for tests: each slice of waitMs advances virtual time at once instead of
// sleeping, then lets what is due happen (replies of virtual MIDI ports through the advance hooks)
// and dispatches the messages already queued (callAsync, posted messages). Timers that run on
// real time do not fire during virtual waits.
//
// Installed for its lifetime; create it on the message thread.
class VirtualClock final : public NsTaldo::MessageLoopRunner
{
public:
    VirtualClock();
    ~VirtualClock() override;

    void runMessageLoopFor (int ms) override;

    // Virtual milliseconds since the clock was made.
    juce::int64 now() const noexcept { return nowMs.load(); }

    // The length of every slice run so far, in order.
    const std::vector<int>& slices() const noexcept { return sliceLog; }
    void clearSlices() { sliceLog.clear(); }

    // Called on the message thread after each advance, with the new time, before queued messages
    // are dispatched. Returns an id for removeAdvanceHook.
    int addAdvanceHook (std::function<void (juce::int64)> hook);
    void removeAdvanceHook (int id);

    // Dispatches every message queued on the message thread so far, without advancing time.
    static void dispatchQueuedMessages();

private:
    std::atomic<juce::int64> nowMs { 0 };
    std::vector<int> sliceLog;
    std::map<int, std::function<void (juce::int64)>> hooks;
    int nextHookId = 1;

    JUCE_DECLARE_NON_COPYABLE (VirtualClock)
};
