/*
 * Joins a simulated unit to a virtual MIDI device through callbacks set in the constructor:
 * messages sent to the link port go into the unit, and its replies and its own unplugging go back
 * to the device and ports.
 */
#include "PluggedUnit.h"

#include "support/VirtualClock.h"

PluggedUnit::PluggedUnit (VirtualMidiPorts& ports, const juce::String& deviceName, int productId)
    : owner (ports), unit (productId), device (ports.plug (deviceName))
{
    unit.toProgramAfter = [this] (const juce::MidiMessage& message, int delayMs)
    {
        device.reply (linkPort, message, delayMs);
    };

    unit.onUnplug = [this, &ports] { ports.unplug (device); };

    // Ports without a clock leave the unit's clock setting as it was.
    if (auto* clock = ports.getClock())
        unit.clock = [clock] { return clock->now(); };

    device.onMessageSent ([this] (int port, const juce::MidiMessage& message)
    {
        if (port == linkPort)
            unit.receive (message);
    });
}

void PluggedUnit::unplug()
{
    owner.unplug (device);
}

void PluggedUnit::plugBackIn()
{
    owner.replug (device);
    unit.plugBackIn();
}

std::vector<SimulatedUnit::Bytes> PluggedUnit::sentBytes() const
{
    std::vector<SimulatedUnit::Bytes> all;

    for (const auto& m : device.sentTo (linkPort))
        all.emplace_back (m.getRawData(), m.getRawData() + m.getRawDataSize());

    return all;
}
