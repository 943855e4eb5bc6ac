#pragma once

#include "unitlink/SlotSource.h"

#include <juce_audio_basics/juce_audio_basics.h>

// The messages of a send, filled from what the slot encoder produced last (images, labels,
// signatures) and from the mapping's slot values.
namespace NsTaldo
{
    // The query (command 24) or the commit (27) with the three signatures of the unit's model.
    juce::MidiMessage buildSignatureMessage (int productId, int command);

    // The slot setting (2C, with the DAW-layer flags) when setting is true, else the slot mode (2E).
    juce::MidiMessage buildSlotSettingMessage (int productId, int slot, bool setting,
                                               const SlotSource& source = programSlotSource());

    // Data chunk 0..7 of the slot's packed image of the unit's model.
    juce::MidiMessage buildDataChunkMessage (int productId, int slot, int chunk,
                                             const SlotSource& source = programSlotSource());

    // Label texts chunk 1..10 of the slot (always addressed to the main unit).
    juce::MidiMessage buildTextsMessage (int slot, int chunk, const SlotSource& source = programSlotSource());
}
