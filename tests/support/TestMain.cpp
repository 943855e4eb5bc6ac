#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "shell/DemoRunnerApplication.h"
#include "shell/WineRepaints.h"
#include "unitlink/ConnectionTimer.h"
#include "support/LoopbackOnly.h"

#if defined(_WIN32)
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #ifndef WIN32_LEAN_AND_MEAN
  #define WIN32_LEAN_AND_MEAN
 #endif
 #include <windows.h>
 #include <string>

// Test programs run side by side. On one desktop their windows would overlap and take each other's
// clicks (a click goes to the window on top at that point) and keyboard focus (one foreground
// window per desktop), so a test that clicks and types into a real window (its name says so) puts
// its windows on a desktop of its own. The others stay on the shared desktop: a desktop costs the
// start of a test program more than such a test needs.
static void useDesktopOfItsOwnForRealWindowTests()
{
    if (GTEST_FLAG_GET (filter).find ("_RealWindow") == std::string::npos)
        return;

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
    useDesktopOfItsOwnForRealWindowTests();   // before this thread makes its first window
#endif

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
