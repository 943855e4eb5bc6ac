#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ShellTest
{
    // The built program, beside the test runner.
    juce::File programFile();

    // Gives this test run an instance key of its own (set once per process, inherited by the
    // programs it starts), so the run keeps apart from parallel runs and from the user's program.
    void useUniqueInstanceKey();

    // Runs the message loop until the condition holds or the time limit passes; true when it holds.
    bool pumpUntil (const std::function<bool()>& condition, int limitMs = 20000);
}
