#pragma once

#include "unitlink/MidiPortSystem.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class VirtualClock;

// MIDI ports for tests, installed as the program's port system for the object's lifetime. A test
// plugs units in and out at run time; each unit shows Windows-style port names: port 1 named after
// the device ("QUORLAX Taldo-M"), port k from 2 on "MIDIIN<k> (QUORLAX Taldo-M)" for the input and
// "MIDIOUT<k> (QUORLAX Taldo-M)" for the output. Outputs record what the program sends and hand it
// to the unit's hook; the unit's replies reach the program on a MIDI thread of this object's own,
// as JUCE's MIDI thread delivers them.
//
// Like Windows, a port that is already open cannot be opened a second time.
//
// With a VirtualClock, a reply is due at the clock's time plus its delay, and each slice of a wait
// returns only after every reply due by then has been delivered. Without one, replies go out at once;
// waitUntilDelivered() waits for them.
class VirtualMidiPorts final : public NsTaldo::MidiPortSystem
{
public:
    explicit VirtualMidiPorts (VirtualClock* clock = nullptr);
    ~VirtualMidiPorts() override;

    class Device
    {
    public:
        const juce::String& getName() const noexcept { return name; }
        int portCount() const noexcept { return static_cast<int> (inputs.size()); }

        // Name and identifier of port k (1-based): the input where the unit's replies reach the
        // program, and the output where the program's messages reach the unit.
        juce::MidiDeviceInfo inputInfo (int port) const;
        juce::MidiDeviceInfo outputInfo (int port) const;

        // Called on the sending thread for every message sent to one of the device's outputs,
        // with the port number; a simulated unit answers from here with reply().
        void onMessageSent (std::function<void (int port, const juce::MidiMessage&)> hook);

        // The unit sends a message on port k: the program receives it on the MIDI thread, delayMs
        // virtual milliseconds from now (at once without a clock).
        void reply (int port, const juce::MidiMessage& message, int delayMs = 0);

        // Every message the program sent to port k so far, in order.
        std::vector<juce::MidiMessage> sentTo (int port) const;
        void clearSent();

        // While set, opening port k's output (or input) fails.
        void failOutputOpen (int port, bool fails = true);
        void failInputOpen (int port, bool fails = true);

        bool isPlugged() const;

        struct Port;

    private:
        friend class VirtualMidiPorts;
        Device (VirtualMidiPorts& owner, juce::String name) : owner (owner), name (std::move (name)) {}

        VirtualMidiPorts& owner;
        juce::String name;
        std::vector<std::shared_ptr<Port>> inputs, outputs;
    };

    // Plugs a unit with portCount ports (named as above) and returns it; it stays valid for the
    // object's lifetime, also after unplugging.
    Device& plug (const juce::String& deviceName, int portCount = 4);

    // Plugs a device with ports of any names (input k is paired with output k for reply()).
    Device& plugPorts (const juce::String& deviceName, const juce::StringArray& inputNames,
                       const juce::StringArray& outputNames);

    // Takes the unit's ports out of the lists. Handles opened before are dead for good, as a real
    // system's are: they stay valid objects but carry nothing, also once the unit is back, and no
    // longer count as open.
    void unplug (Device& device);

    // Puts an unplugged unit's ports back at the end of the lists, with the same names and
    // identifiers; they carry messages again only through handles opened afresh.
    void replug (Device& device);

    // Opens of a port so far, and how many live handles of it are open now (0 or 1).
    int timesOpened (const juce::String& identifier) const;
    int openNow (const juce::String& identifier) const;

    // The clock that times the ports (nullptr without one).
    VirtualClock* getClock() const noexcept { return clock; }

    // Opens refused because the port was already open.
    int refusedSecondOpens() const;

    // Blocks until every reply due by now has been delivered and its callback has returned.
    void waitUntilDelivered();

    // MidiPortSystem
    juce::Array<juce::MidiDeviceInfo> inputs() override;
    juce::Array<juce::MidiDeviceInfo> outputs() override;
    std::unique_ptr<NsTaldo::MidiInputDevice> openInput (const juce::String& identifier,
                                                         juce::MidiInputCallback& callback) override;
    std::unique_ptr<NsTaldo::MidiOutputDevice> openOutput (const juce::String& identifier) override;

    struct State;

private:
    void releaseUpTo (juce::int64 now);

    std::shared_ptr<State> state;
    VirtualClock* clock;
    int clockHookId = 0;
    std::vector<std::unique_ptr<Device>> devices;
    std::thread midiThread;

    JUCE_DECLARE_NON_COPYABLE (VirtualMidiPorts)
};
