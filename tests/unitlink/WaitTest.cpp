#include "shell/MessageLoop.h"
#include "support/VirtualClock.h"
#include "unitlink/Wait.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

TEST(LinkWait, SlicesFollowTheRoundedDuration)
{
    struct Case { float ms; std::vector<int> slices; };
    const Case cases[] = {
        { 0.4f, {} },
        { 0.0f, {} },
        { -5.0f, {} },
        { 0.5f, { 1 } },
        { 2.5f, { 3 } },
        { 2.0f, { 2 } },
        { 100.0f, { 100 } },
        { 100.5f, { 100, 1 } },
        { 250.0f, { 100, 100, 50 } },
        { 300.0f, { 100, 100, 100 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.ms);
        VirtualClock clock;
        NsTaldo::waitMs (c.ms);
        EXPECT_EQ (clock.slices(), c.slices);
    }
}

TEST(LinkWait, VirtualWaitDispatchesQueuedMessagesWithoutRealTime)
{
    VirtualClock clock;
    int ran = 0;
    juce::MessageManager::callAsync ([&ran] { ++ran; });
    juce::MessageManager::callAsync ([&ran] { ++ran; });

    const auto start = juce::Time::getMillisecondCounterHiRes();
    NsTaldo::waitMs (2);
    EXPECT_EQ (ran, 2);

    // A long upgrader-style wait costs virtual time only. The bound stays far below the ten real
    // minutes, because each of the 6000 slices still dispatches the message queue, which takes a
    // round trip to the Wine server per message on a loaded machine.
    NsTaldo::waitMs (600000);
    EXPECT_EQ (clock.now(), 600002);
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 60000.0);
}

TEST(LinkWait, MessagesPostedByDispatchedMessagesRunWithinTheWait)
{
    VirtualClock clock;
    int ran = 0;

    // Each message posts the next one, as a reply handler posting a follow-up would.
    std::function<void (int)> chain = [&] (int left)
    {
        ++ran;
        if (left > 0)
            juce::MessageManager::callAsync ([&chain, left] { chain (left - 1); });
    };
    juce::MessageManager::callAsync ([&chain] { chain (2); });

    for (int i = 0; i < 3 && ran < 3; ++i)
        NsTaldo::waitMs (2);

    EXPECT_EQ (ran, 3);
}

TEST(LinkWait, AdvanceHooksSeeTheNewTimeBeforeMessagesRun)
{
    VirtualClock clock;
    std::vector<juce::int64> hookTimes;
    const auto id = clock.addAdvanceHook ([&] (juce::int64 now) { hookTimes.push_back (now); });

    NsTaldo::waitMs (250);
    clock.removeAdvanceHook (id);
    NsTaldo::waitMs (5);

    EXPECT_EQ (hookTimes, (std::vector<juce::int64> { 100, 200, 250 }));
}

TEST(LinkWait, AWaitCountsAsANestedMessageLoop)
{
    VirtualClock clock;
    bool nestedDuringWait = false;
    juce::MessageManager::callAsync ([&] { nestedDuringWait = MessageLoop::isInsideNestedLoop(); });

    EXPECT_FALSE (MessageLoop::isInsideNestedLoop());
    NsTaldo::waitMs (2);
    EXPECT_TRUE (nestedDuringWait);
    EXPECT_FALSE (MessageLoop::isInsideNestedLoop());
}
