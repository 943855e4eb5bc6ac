#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The two writers of a control's mapping. Only the door of ControlEdits.h and the rewrites of whole
// slots inside the document (a factory reset) use them; the editor changes a control through the
// door alone.
namespace NsTaldo
{
    // Makes the control do nothing. The label goes with a function, hotkey, mouse or HUI action and
    // with a MIDI message's own label; a name the user gave a MIDI message stays, as does the label
    // of an empty action.
    void clearControlMapping (juce::ValueTree control);

    // The target takes every property of the source (losing those the source lacks) but keeps its id.
    void copyControlMapping (const juce::ValueTree& source, juce::ValueTree target);
}
