#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "unitlink/ConnectionTimer.h"

// Runs every test on a JUCE message thread (this thread), with JUCE's GUI initialised so components,
// timers and the message loop work as they do in the program.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);

    // JUCE installs its X error handlers only for an application; without them a real window under
    // a bare X server ends the process. A factory that makes no application is enough.
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    // The connection timer that every editor starts never ticks on real time here: a tick would
    // reach whatever the running test has set up. Tests that want ticks run them (TimerTicks).
    NsTaldo::MyTimer::setTickScheduler ([] (int) {});

    return RUN_ALL_TESTS();
}
