#pragma once

#include <juce_core/juce_core.h>

// Opening and closing the units' port pairs through the Host's MIDI handler.
namespace NsTaldo
{
    // open: replaces the Host's handler when force is set or there is none (the new one opens all
    // link pairs), then closes and opens every pair once more. Not open: the handler closes its pairs.
    void reconnectDevicePorts (bool force, bool open);

    void reopenDevicePorts (bool force);

    // Turns the link off (the editor going, the firmware upgrader starting): the Host's handler
    // closes every pair, and until the link is enabled again nothing is opened or sent on it.
    void disableLink();

    // The position of the first pair whose output has this identifier; -1 when none or no handler.
    int findOpenOutputIndex (const juce::String& identifier);
}
