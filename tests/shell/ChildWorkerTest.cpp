#include <gtest/gtest.h>

#include "ShellTestSupport.h"
#include "shell/DemoSlaveProcess.h"

#include <limits>

namespace
{
    // The test runner as the master of the real program started as a child worker.
    class Master final : public juce::ChildProcessCoordinator
    {
    public:
        ~Master() override { killWorkerProcess(); }

        void handleMessageFromWorker (const juce::MemoryBlock& block) override
        {
            const juce::ScopedLock sl (lock);
            received.add (juce::ValueTree::readFromData (block.getData(), block.getSize()));
            arrived.signal();
        }

        void handleConnectionLost() override { lost = true; }

        // The next tree from the worker; an invalid tree when none comes in time.
        juce::ValueTree next()
        {
            for (int tries = 0; tries < 200; ++tries)
            {
                {
                    const juce::ScopedLock sl (lock);

                    if (! received.isEmpty())
                    {
                        auto tree = received.getFirst();
                        received.remove (0);
                        return tree;
                    }
                }

                arrived.wait (100);
            }

            return {};
        }

        juce::ValueTree ask (const juce::var& count)
        {
            juce::ValueTree message ("ASK");

            if (! count.isVoid())
                message.setProperty ("count", count, nullptr);

            sendMessageToWorker (treeToMessageBlock (message));
            return next();
        }

        std::atomic<bool> lost { false };

    private:
        juce::CriticalSection lock;
        juce::Array<juce::ValueTree> received;
        juce::WaitableEvent arrived;
    };
}

TEST (ChildWorker, GreetsAndAnswersEveryCountAndEndsWithItsMaster)
{
    ShellTest::useUniqueInstanceKey();
    Master master;
    ASSERT_TRUE (master.launchWorkerProcess (ShellTest::programFile(), "demoUID", 0, 0));

    EXPECT_TRUE (master.next().hasType ("HelloWorld"));

    struct Case { juce::var count; juce::int64 expected; };
    const Case cases[] =
    {
        { 41, 42 },
        { juce::var(), 1 },
        { -1, 0 },
        { std::numeric_limits<int>::max(), (juce::int64) std::numeric_limits<int>::max() + 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.count.toString());
        auto reply = master.ask (c.count);
        EXPECT_TRUE (reply.hasType ("REPLY"));
        EXPECT_EQ ((juce::int64) reply.getProperty ("countPlusOne"), c.expected);
    }

    // The message a master sends as it ends: the worker process goes away, which the master then
    // notices as a lost connection.
    master.sendMessageToWorker ({ "__ipc_k_", 8 });
    EXPECT_TRUE (ShellTest::pumpUntil ([&] { return master.lost.load(); }));
}

TEST (ChildWorker, CommandLineWithoutTheTokenMakesNoWorker)
{
    EXPECT_FALSE (runAsChildWorkerIfRequested (""));
    EXPECT_FALSE (runAsChildWorkerIfRequested ("--otherUID:p1234"));
}
