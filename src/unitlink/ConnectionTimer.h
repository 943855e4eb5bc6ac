#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace NsTaldo
{
    // Creates the one connection timer of the process, on first call, and starts it so that its
    // first tick comes on the next turn of the message loop. Later calls do nothing: one timer
    // per process, never deleted. Called by the editor's mixer section.
    void startConnectionTimer();

    // The editor's "FIRMWARE UPGRADE" click: pauses the link, runs the firmware upgrader for the
    // current product centred on the editor, then resumes the link. Does nothing while a send is in
    // progress or while an earlier click is still being handled.
    void firmwareUpgradeFromEditor (juce::Component* editor);
}
