#pragma once

#include "document/HostState.h"
#include "editor/MainComp.h"
#include "shell/MainAppWindow.h"
#include "support/ScriptedPrompts.h"
#include "support/TwoUnitRig.h"
#include "unitlink/Host.h"

#include <memory>

// The program's window with the real editor, started on the rig's two units with the run's Host
// (its settings file in the rig's folder), the connection timer ticking on the virtual clock and
// every prompt answered from a script. Message thread only.
class EditorOnTwoUnits : public TwoUnitRig
{
public:
    EditorOnTwoUnits();
    ~EditorOnTwoUnits() override;

    // As the program starts: the Host makes its state as at start-up (the user default from the
    // settings file, else the factory document), then the window builds the editor, whose mixer
    // section starts the timer.
    void startProgram();

    // Runs the start-up with a user default holding DAWs 2, 5 and 18 to the end of tick 5, checks
    // that both units then hold what the encoder makes of the document, and forgets what they
    // received so far.
    void startAndSync();

    // A click as the user makes it: posted, then delivered by the message loop.
    static void click (juce::Button& button);

    juce::String title() const { return window->getName(); }

    NsTaldo::Host& host;
    std::unique_ptr<NsTaldo::HostState> runsState;
    ScriptedPrompts prompts;
    std::unique_ptr<DemoRunnerApplication::MainAppWindow> window;
    NsTaldo::MainComp* editor = nullptr;
};
