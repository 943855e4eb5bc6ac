/*
 * Pauses the caller while messages keep being dispatched, through a runner that can be swapped. An
 * installed runner takes precedence; without one the JUCE runner is used.
 */
#include "unitlink/Wait.h"

#include "shell/MessageLoop.h"

#include <atomic>
#include <cmath>
#include <juce_events/juce_events.h>

namespace NsTaldo
{
    namespace
    {
        class JuceMessageLoopRunner final : public MessageLoopRunner
        {
        public:
            void runMessageLoopFor (int ms) override
            {
                juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
            }
        };

        std::atomic<MessageLoopRunner*> installedRunner { nullptr };
    }

    MessageLoopRunner& messageLoopRunner()
    {
        static JuceMessageLoopRunner juceRunner;

        if (auto* runner = installedRunner.load())
            return *runner;

        return juceRunner;
    }

    void setMessageLoopRunner (MessageLoopRunner* runner)
    {
        // Only the pointer is kept, so the runner must stay alive while it is installed.
        installedRunner.store (runner);
    }

    void waitMs (float ms)
    {
        constexpr int sliceMs = 100;
        auto remaining = static_cast<int> (std::roundf (ms));
        auto& runner = messageLoopRunner();

        // Lets a quit request that arrives during the wait know that code is running under it.
        const MessageLoop::ScopedNestedLoop nestedLoop;

        // 250 ms runs as 100, 100 and 50. The loop stops at exactly 100 and leaves the last slice
        // to the call below; a time that rounds to 0 or is negative runs nothing.
        while (remaining > sliceMs)
        {
            runner.runMessageLoopFor (sliceMs);
            remaining -= sliceMs;
        }

        if (remaining > 0)
            runner.runMessageLoopFor (remaining);
    }
}
