#pragma once

#include <juce_core/juce_core.h>

// The free functions through which the rest of the program (the connection timer among them)
// reaches the editor. Each does nothing while no editor exists.
namespace NsTaldo
{
    void refreshAll();
    void refreshSlots();

    // A unit reported a switch to slot (1..3): the editor shows that slot.
    void selectSlotFromUnit (int slot);

    // The editor's top-level window gets the title.
    void setEditorWindowTitle (const juce::String& title);
}
