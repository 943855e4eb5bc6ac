#pragma once

#include "unitlink/MidiPortSystem.h"

#include <memory>
#include <mutex>
#include <vector>

namespace NsTaldo
{
    // One open output port, shared by everyone who holds it: the port closes when the last holder
    // lets go, so a running send keeps its output alive while the port pairs are closed or replaced.
    class MidiOutputPort final
    {
    public:
        MidiOutputPort (juce::MidiDeviceInfo info, std::unique_ptr<MidiOutputDevice> device);

        const juce::MidiDeviceInfo& getInfo() const noexcept { return info; }
        const juce::String& getName() const noexcept { return info.name; }
        const juce::String& getIdentifier() const noexcept { return info.identifier; }

        void sendMessageNow (const juce::MidiMessage& message);

    private:
        const juce::MidiDeviceInfo info;
        const std::unique_ptr<MidiOutputDevice> device;

        JUCE_DECLARE_NON_COPYABLE (MidiOutputPort)
    };

    // One open input port, shared the same way. Each holder that wants its messages adds itself as
    // a receiver; the port starts with its first receiver and hands every message to each receiver
    // on the MIDI thread (the source argument is not used by receivers and may be null).
    class MidiInputPort final : private juce::MidiInputCallback
    {
    public:
        // Opens the port on the system; nullptr when it does not open.
        static std::shared_ptr<MidiInputPort> open (MidiPortSystem& system, const juce::MidiDeviceInfo& info);

        ~MidiInputPort() override;

        const juce::MidiDeviceInfo& getInfo() const noexcept { return info; }
        const juce::String& getName() const noexcept { return info.name; }
        const juce::String& getIdentifier() const noexcept { return info.identifier; }

        void addReceiver (juce::MidiInputCallback& receiver);

        // Once this returns, the receiver is not called any more: a delivery to it that was running
        // has ended. Never call it from the receiver's own callback.
        void removeReceiver (juce::MidiInputCallback& receiver);

    private:
        explicit MidiInputPort (juce::MidiDeviceInfo info);
        void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;

        const juce::MidiDeviceInfo info;
        std::unique_ptr<MidiInputDevice> device;
        std::mutex receiversLock;
        std::vector<juce::MidiInputCallback*> receivers;
        bool started = false;

        JUCE_DECLARE_NON_COPYABLE (MidiInputPort)
    };

    // The ports as the program sees them: listing through the port system, and opening by identifier
    // with sharing, so a port that is already open is handed out again instead of being opened twice.
    namespace MidiPorts
    {
        juce::Array<juce::MidiDeviceInfo> inputs();
        juce::Array<juce::MidiDeviceInfo> outputs();
        juce::StringArray inputNames();
        juce::StringArray outputNames();

        // The open port with the info's identifier, opened now when nobody holds it; nullptr when it
        // does not open.
        std::shared_ptr<MidiInputPort> openInput (const juce::MidiDeviceInfo& info);
        std::shared_ptr<MidiOutputPort> openOutput (const juce::MidiDeviceInfo& info);
    }
}
