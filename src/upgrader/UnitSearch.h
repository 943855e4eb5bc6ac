#pragma once

#include <juce_core/juce_core.h>

// Small operations the upgrader's steps share while they look for a unit. Message thread only.
namespace quorlax
{
    // Polls the output names round (total / interval) times, interval ms apart. Whenever the list
    // differs from known, known takes the new list, and when the product's presence then equals
    // present, the wait ends with 1. 0 when the polls run out or the wait is cancelled (Escape).
    // A port that is already there when the wait begins does not end it.
    int waitForProductPort (juce::StringArray& known, int productId, bool present, float interval, float total);

    // "The target device of "<product>" is not found!"
    juce::String targetNotFoundMessage (int productId);

    // Processors on which the older MIDI products cannot be upgraded: AMD, and the Pro, Max and
    // Ultra forms of the M1 to M3.
    bool cpuNeedsCare (const juce::String& cpuModel);

    // This computer's processor model (juce::SystemStats::getCpuModel), unless tests set another;
    // an empty text goes back to the real one.
    juce::String processorModel();
    void setProcessorModelForTests (const juce::String& model);
}
