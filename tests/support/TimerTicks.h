#pragma once

#include "support/VirtualClock.h"

// Runs the connection timer's ticks on a virtual clock. While it lives, the timer never runs on
// real time: each restart schedules the next tick at the clock's time plus the interval, and
// running the clock forward fires the tick once that time has come. Ticks run on the message
// thread, like the real timer's. Outside it, the test runner keeps the timer from ticking at all.
class TimerTicks final
{
public:
    explicit TimerTicks (VirtualClock& clock);
    ~TimerTicks();

    // As at the program's start: the timer exists and its first tick comes on the next turn.
    void startLikeTheProgram();

    // Runs the clock up to the next tick and runs it; returns the interval the tick restarted with.
    int runNextTick();
    void runTicks (int count);

    // Runs the clock forward by ms, ticking whenever a tick is due.
    void runFor (int ms);

    // The scheduled tick's time on the clock, -1 while the timer is stopped.
    juce::int64 nextTickAt() const noexcept { return dueMs; }
    int ticksRun() const noexcept { return ticks; }

private:
    void advanceTo (juce::int64 targetMs);

    VirtualClock& clock;
    juce::int64 dueMs = -1;
    int ticks = 0;
};
