#pragma once

#include "support/SimulatedUnit.h"
#include "support/VirtualMidiPorts.h"

class VirtualClock;

// A unit that takes its firmware over MIDI, plugged into the virtual ports with one port named
// "QUORLAX <product>". Everything the program sends to that port reaches the simulated unit, and
// its replies come back on the port's input, timed by the ports' clock.
//
// Its restarts change its ports as a real unit's do: the ports go away, and offlineMs later come
// back. In upgrade mode a unit of the first MIDI upgrade form (method 2) shows one port named
// "Quorlax firmware upgrade <product> V<bootloader version>"; one of the second form (method 4)
// keeps its product name. A drop-off takes the ports away for good.
class UpgradableUnit final
{
public:
    UpgradableUnit (VirtualMidiPorts& ports, VirtualClock& clock, const juce::String& product,
                    int productId, int method);
    ~UpgradableUnit();

    SimulatedUnit unit;
    SimulatedBootloader& bootloader() noexcept { return unit.bootloader; }

    // The name of the unit's port now; empty while it is away.
    juce::String portName() const;

    // Puts the unit in upgrade mode from the start, ports named so.
    void startInUpgradeMode();

    // The unit's ports now (null while away); each stays valid after the unit leaves it.
    VirtualMidiPorts::Device* currentDevice() const noexcept { return device; }

    // Everything the program sent to the unit's current port so far.
    std::vector<juce::MidiMessage> sentToPort() const;

    juce::String normalName() const { return "QUORLAX " + product; }
    juce::String upgradeName() const;

    int offlineMs = 200;

private:
    void plugAs (const juce::String& name);
    void unplugNow();

    VirtualMidiPorts& ports;
    VirtualClock& clock;
    const juce::String product;
    const int method;
    VirtualMidiPorts::Device* device = nullptr;
    juce::String nameWhenBack;
    juce::int64 backAtMs = -1;
    int clockHook = 0;
};
