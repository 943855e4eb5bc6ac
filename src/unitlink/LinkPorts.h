#pragma once

#include <juce_core/juce_core.h>

namespace juce { class MidiMessage; }

// Opening and closing the units' port pairs through the Host's MIDI handler.
namespace NsTaldo
{
    class MidiOutputPort;

    // open: replaces the Host's handler when force is set or there is none (the new one opens all
    // link pairs), then closes and opens every pair once more. Not open: the handler closes its pairs.
    void reconnectDevicePorts (bool force, bool open);

    void reopenDevicePorts (bool force);

    // Turns the link off (the editor going, the firmware upgrader starting): the Host's handler
    // closes every pair, and until the link is enabled again nothing is opened or sent on it.
    void disableLink();

    // Sends a message on one of the link's outputs, unless the link is off: a send holding an
    // output across a wait in which the editor went sends nothing more. False when not sent.
    bool sendOnLink (MidiOutputPort& output, const juce::MidiMessage& message);

    // The position of the first pair whose output has this identifier; -1 when none or no handler.
    int findOpenOutputIndex (const juce::String& identifier);
}
