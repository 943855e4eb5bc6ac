#pragma once

#include "support/SimulatedUnit.h"
#include "support/VirtualMidiPorts.h"

// A simulated unit plugged into the virtual ports: what the program sends to the unit's link port
// (port 4) reaches the unit, and its replies come back on the same port's input, timed by the
// ports' clock. A scripted unplug takes the unit's ports away.
class PluggedUnit final
{
public:
    PluggedUnit (VirtualMidiPorts& ports, const juce::String& deviceName, int productId);

    VirtualMidiPorts& owner;
    SimulatedUnit unit;
    VirtualMidiPorts::Device& device;

    static constexpr int linkPort = 4;

    juce::MidiDeviceInfo linkOutput() const { return device.outputInfo (linkPort); }

    // The unit's cable: its ports leave the lists, or come back with the unit answering again.
    void unplug();
    void plugBackIn();

    // Everything sent to the link port so far, as bytes.
    std::vector<SimulatedUnit::Bytes> sentBytes() const;
};
