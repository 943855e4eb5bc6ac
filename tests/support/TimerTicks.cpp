#include "TimerTicks.h"

#include "editor/EditorTimerClient.h"
#include "unitlink/ConnectionTimer.h"

#include <algorithm>

TimerTicks::TimerTicks (VirtualClock& c) : clock (c)
{
    NsTaldo::MyTimer::setTickScheduler ([this] (int intervalMs)
    {
        dueMs = intervalMs < 0 ? -1 : clock.now() + intervalMs;
    });
}

TimerTicks::~TimerTicks()
{
    // Leaves the timer stopped, as every test finds it.
    NsTaldo::MyTimer::setTickScheduler ([] (int) {});
}

void TimerTicks::startLikeTheProgram()
{
    if (auto* timer = NsTaldo::connectionTimer())
        timer->restart (0);
    else
        NsTaldo::startConnectionTimer (NsTaldo::editorTimerClient());
}

int TimerTicks::runNextTick()
{
    auto* timer = NsTaldo::connectionTimer();

    if (timer == nullptr || dueMs < 0)
        return -1;

    advanceTo (dueMs);
    ++ticks;
    timer->tick();
    return timer->getRestartIntervalMs();
}

void TimerTicks::runTicks (int count)
{
    for (int i = 0; i < count; ++i)
        runNextTick();
}

void TimerTicks::runFor (int ms)
{
    const auto end = clock.now() + ms;

    while (dueMs >= 0 && dueMs <= end)
        runNextTick();

    advanceTo (end);
}

void TimerTicks::advanceTo (juce::int64 targetMs)
{
    // At least one turn of the loop, as the real timer's tick comes through the message queue.
    do
        clock.runMessageLoopFor ((int) std::clamp<juce::int64> (targetMs - clock.now(), 1, 100));
    while (clock.now() < targetMs);
}
