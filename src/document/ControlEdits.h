#pragma once

#include "document/MappingDocument.h"

// Operations on single control elements of the mapping document. They take handles that share the
// document, so they change it directly; an invalid handle makes them do nothing.
namespace NsTaldo
{
    // Makes the control do nothing. The label goes with a function, hotkey, mouse or HUI action and
    // with a MIDI message's own label; a name the user gave a MIDI message stays, as does the label
    // of an empty action.
    void clearControlMapping (juce::ValueTree control);

    // The target takes every property of the source (losing those the source lacks) but keeps its id.
    void copyControlMapping (const juce::ValueTree& source, juce::ValueTree target);

    // Exchanges the properties of two controls; each keeps its id.
    void swapControlMappings (juce::ValueTree first, juce::ValueTree second);

    // Exchanges two controls of the current slot of the current model, in the slot's DAW.
    void swapControlMappings (const MappingDocument& document, int firstControlId, int secondControlId);
}
