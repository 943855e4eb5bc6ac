/*
 * Plays the master to the real program started as a child worker, and checks its answers, its end
 * and the tokens it refuses. Replies arrive on a background thread, are queued under a lock and
 * are taken out in order by next(), which ask() and askRaw() call right after sending. Since
 * replies carry no number, the greeting must be taken first and one reply read for each request.
 * The last two tests start no process: they call the worker's entry function directly with command
 * lines that must not make a worker.
 */
#include <gtest/gtest.h>

#include "ShellTestSupport.h"
#include "shell/DemoSlaveProcess.h"
#include "support/TempFolder.h"

#include <limits>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace
{
    // The test runner as the master of the real program started as a child worker.
    class Master final : public juce::ChildProcessCoordinator
    {
    public:
        // Done here and not left to the base class: the connection's thread uses the queue, lock
        // and event, which are gone by the time the base destructor runs. It also ends a worker
        // whose test stopped early.
        ~Master() override { killWorkerProcess(); }

        void handleMessageFromWorker (const juce::MemoryBlock& block) override
        {
            // JUCE calls this from the connection's thread while the test thread may be reading
            // the queue.
            const juce::ScopedLock sl (lock);
            received.add (juce::ValueTree::readFromData (block.getData(), block.getSize()));
            arrived.signal();
        }

        void handleConnectionLost() override { lost = true; }

        // The next tree from the worker; an invalid tree when none comes in time.
        juce::ValueTree next()
        {
            // 200 rounds of at most 100 ms each, so about 20 seconds before the wait is given up.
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

                // Outside the block that holds the lock, or the handler could not add anything. A
                // signal given between the check and this wait is not lost, as the event stays set
                // until a wait takes it.
                arrived.wait (100);
            }

            return {};
        }

        juce::ValueTree ask (const juce::var& count)
        {
            juce::ValueTree message ("ASK");

            // A void count leaves the property out, which makes the request without a count.
            if (! count.isVoid())
                message.setProperty ("count", count, nullptr);

            sendMessageToWorker (treeToMessageBlock (message));
            return next();
        }

        // Sends raw bytes as one message and returns the answer.
        juce::ValueTree askRaw (const juce::MemoryBlock& block)
        {
            sendMessageToWorker (block);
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

    // Taken before the first question, or each answer read below would be the one before it.
    EXPECT_TRUE (master.next().hasType ("HelloWorld"));

    // The expected value has 64 bits because the largest int, 2147483647, must be answered with
    // 2147483648, which does not fit an int.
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
    // The master has not killed the worker at this point, so the loss comes from the worker's own
    // end.
    EXPECT_TRUE (ShellTest::pumpUntil ([&] { return master.lost.load(); }));
}

TEST (ChildWorker, MessagesItCannotReadSafelyAreAnsweredAsIfWithoutCount)
{
    ShellTest::useUniqueInstanceKey();
    Master master;
    ASSERT_TRUE (master.launchWorkerProcess (ShellTest::programFile(), "demoUID", 0, 0));
    ASSERT_TRUE (master.next().hasType ("HelloWorld"));

    juce::MemoryOutputStream deep;

    // Each turn writes the head of a tree: type "T", 0 properties, 1 child. The next head is that
    // child, so the data nests 300000 levels deep, and a reader that calls itself for each child
    // could run out of stack. The last child promised does not follow.
    for (int i = 0; i < 300000; ++i)
    {
        deep.writeString ("T");
        deep.writeCompressedInt (0);
        deep.writeCompressedInt (1);
    }

    juce::MemoryOutputStream manyProperties;
    manyProperties.writeString ("T");
    // Announces 2147483647 properties and then ends, so a reader must not trust the count.
    manyProperties.writeCompressedInt (0x7FFFFFFF);

    for (const auto* block : { &deep, &manyProperties })
    {
        const auto reply = master.askRaw (block->getMemoryBlock());
        EXPECT_TRUE (reply.hasType ("REPLY"));
        // 1 is also the answer to a request without a count, as in the first test.
        EXPECT_EQ ((int) reply.getProperty ("countPlusOne"), 1);
    }

    // Still alive and answering.
    EXPECT_EQ ((int) master.ask (41).getProperty ("countPlusOne"), 42);
}

TEST (ChildWorker, TokenNamingAnythingButTheUsersOwnPipesMakesNoWorkerAndTouchesNothing)
{
   #if JUCE_WINDOWS
    GTEST_SKIP() << "pipes on Windows are not files";
   #else
    const auto folder = PlexaTest::createUniqueTempFolder ("plexa-worker");
    ASSERT_TRUE (folder.createDirectory());

    struct Case { const char* name; const char* kindIn; const char* kindOut; };
    const Case cases[] =
    {
        { "ordinary files",                "file", "file" },
        { "an ordinary file for input",    "pipe", "file" },
        { "another user's pipes",          "foreign", "foreign" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // Giving a pipe to another account needs root, so this case is left out for other users.
        if (juce::String (c.kindIn) == "foreign" && geteuid() != 0)
            continue;

        // The distance from the start of the array gives each case its own names: p0, p1 and p2.
        const auto base = folder.getChildFile (juce::String ("p") + juce::String ((int) (&c - cases))).getFullPathName();

        for (const auto& [end, kind] : { std::pair<const char*, const char*> { "_in", c.kindIn }, { "_out", c.kindOut } })
        {
            const juce::File f (base + end);

            if (juce::String (kind) == "file")
            {
                ASSERT_TRUE (f.replaceWithText ("keep"));
            }
            else
            {
                ASSERT_EQ (mkfifo (f.getFullPathName().toRawUTF8(), 0600), 0);
            }

            if (juce::String (kind) == "foreign")
            {
                // Comes after mkfifo, which makes the pipe for the current user. With mode 0600 it
                // is then closed to others but has the wrong owner.
                ASSERT_EQ (chown (f.getFullPathName().toRawUTF8(), 4242, 4242), 0);
            }
        }

        // The call must also come back: no process holds the other end of these pipes, and an open
        // that waits for one would hang the test.
        EXPECT_FALSE (runAsChildWorkerIfRequested ("--demoUID:" + base));

        for (const auto& [end, kind] : { std::pair<const char*, const char*> { "_in", c.kindIn }, { "_out", c.kindOut } })
        {
            // A file opened for writing or emptied would no longer hold "keep". Pipes are left
            // out, as reading one here would block.
            if (juce::String (kind) == "file")
            {
                EXPECT_EQ (juce::File (base + end).loadFileAsString(), "keep");
            }
        }
    }

    folder.deleteRecursively();
   #endif
}

TEST (ChildWorker, CommandLineWithoutTheTokenMakesNoWorker)
{
    EXPECT_FALSE (runAsChildWorkerIfRequested (""));
    EXPECT_FALSE (runAsChildWorkerIfRequested ("--otherUID:p1234"));
}
