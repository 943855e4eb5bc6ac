#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The Host's own accessors of the document. Unlike MappingDocument's lookups they take the model at
// a POSITION (model id - 1) instead of searching for its id, and they have their own defaults.
// NsTaldo::Host forwards its getDawOfSlot, getCurrentSlotNumber and setCurrentSlot here with its
// state tree.
namespace NsTaldo::StateByPosition
{
    // DAW number of slot `slot` of the model at position modelId - 1 (-1: the root's current,
    // 0 when absent); 0 when the slot has none or is missing.
    int getDawOfSlot (const juce::ValueTree& state, int slot, int modelId = -1);

    // The current slot of the root's current model (model 1 and slot 1 when absent).
    int getCurrentSlotNumber (const juce::ValueTree& state);

    // Sets the current slot of the model at position modelId - 1 (-1: the root's current, model 1
    // when absent). Does nothing when there is no such model.
    void setCurrentSlot (const juce::ValueTree& state, int slot, int modelId = -1);
}
