/*
 * Detects Wine and, there only, runs a repeating timer that makes every native window paint what
 * is pending.
 */
#include "shell/WineRepaints.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_WINDOWS
 #include "shell/WindowsApi.h"
#endif

namespace WineRepaints
{
    namespace
    {
        constexpr int flushesPerSecond = 60;

        class FlushTimer final : public juce::Timer, private juce::DeletedAtShutdown
        {
        public:
            FlushTimer() { startTimerHz (flushesPerSecond); }
            ~FlushTimer() override { stopTimer(); }

            void timerCallback() override { flushPendingRepaints(); }
        };
    }

    bool runningUnderWine()
    {
       #if JUCE_WINDOWS
        // Windows loads ntdll into every process, so a handle lookup is enough and there is no
        // reference to release.
        if (auto* ntdll = GetModuleHandleW (L"ntdll.dll"))
            return GetProcAddress (ntdll, "wine_get_version") != nullptr;
       #endif
        return false;
    }

    void startWhereNeeded()
    {
        JUCE_ASSERT_MESSAGE_THREAD

        static bool started = false;

        // The flag is set only once a timer exists; elsewhere each call probes again.
        if (started || ! runningUnderWine())
            return;

        started = true;
        new FlushTimer();   // deleted with JUCE's other objects at shutdown
    }

    void flushPendingRepaints()
    {
        // Counting down copes with windows that close while painting: getPeer gives null for an
        // index past the end.
        for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
            if (auto* peer = juce::ComponentPeer::getPeer (i))
                peer->performAnyPendingRepaintsNow();
    }
}
