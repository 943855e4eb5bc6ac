#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "shell/DemoRunnerApplication.h"
#include "shell/WineRepaints.h"
#include "unitlink/ConnectionTimer.h"
#include "support/DisplayOfItsOwn.h"
#include "support/LoopbackOnly.h"

#include <string>

// Test programs run side by side. On one screen their windows would overlap and take each other's
// clicks (a click goes to the window on top at that point) and keyboard focus, and a test that reads
// the screen would read another program's window. So a test that clicks and types into a real
// window, or reads it from the screen (its name says so), puts its windows on a screen of its own:
// a desktop of its own on Windows, an X server of its own on Linux. The others stay on the shared
// one: starting a screen costs more than such a test needs.
static bool runsRealWindowTests()
{
    return GTEST_FLAG_GET (filter).find ("_RealWindow") != std::string::npos;
}

#if defined(_WIN32)
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #ifndef WIN32_LEAN_AND_MEAN
  #define WIN32_LEAN_AND_MEAN
 #endif
 #include <windows.h>

static void useDesktopOfItsOwn()
{
    const auto name = L"plexa-tests-" + std::to_wstring (GetCurrentProcessId());
    if (auto* desktop = CreateDesktopW (name.c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr))
        SetThreadDesktop (desktop);
}
#endif

// Runs every test on a JUCE message thread (this thread), with JUCE's GUI initialised so components,
// timers and the message loop work as they do in the program.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);

#if defined(_WIN32)
    if (runsRealWindowTests())
        useDesktopOfItsOwn();   // before this thread makes its first window
#endif
    // Before anything connects to the display; the server outlives JUCE's connection to it.
    const PlexaTest::DisplayOfItsOwn displayOfItsOwn (runsRealWindowTests());

    // JUCE installs its X error handlers only for an application; without them a real window under
    // a bare X server ends the process. A factory that makes no application is enough.
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    // Windows under Wine show their repaints as the program's do.
    WineRepaints::startWhereNeeded();

    // The connection timer that every editor starts never ticks on real time here: a tick would
    // reach whatever the running test has set up. Tests that want ticks run them (TimerTicks).
    NsTaldo::MyTimer::setTickScheduler ([] (int) {});

    // Every request to the firmware server stays on this machine.
    PlexaTest::installLoopbackOnlyNameLookup();

    const auto failed = RUN_ALL_TESTS();

    // Requests that tests stopped end on their own threads; JUCE must still be there for them.
    // The runner ends as the program does.
    DemoRunnerApplication::endServerWork (failed);
    return failed;
}
