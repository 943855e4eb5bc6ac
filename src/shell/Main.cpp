#include "shell/DemoRunnerApplication.h"

// The program's entry point: JUCE creates the application object and runs its message loop.
START_JUCE_APPLICATION (DemoRunnerApplication)
