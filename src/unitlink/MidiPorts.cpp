/*
 * Shares open MIDI ports by identifier and closes each when its last holder lets go. Opening looks
 * in a map of weak pointers first and turns to the installed port system only when no live port is
 * found. An input port is itself the callback of its device and passes messages on to its
 * receivers under a lock, the same one that makes removal wait for a running delivery.
 */
#include "unitlink/MidiPorts.h"

#include "unitlink/JuceMidiPortSystem.h"

#include <algorithm>
#include <atomic>
#include <map>

namespace NsTaldo
{
    //==============================================================================
    MidiOutputPort::MidiOutputPort (juce::MidiDeviceInfo deviceInfo, std::unique_ptr<MidiOutputDevice> openDevice)
        : info (std::move (deviceInfo)), device (std::move (openDevice))
    {
    }

    void MidiOutputPort::sendMessageNow (const juce::MidiMessage& message)
    {
        device->sendMessageNow (message);
    }

    //==============================================================================
    MidiInputPort::MidiInputPort (juce::MidiDeviceInfo deviceInfo) : info (std::move (deviceInfo)) {}

    std::shared_ptr<MidiInputPort> MidiInputPort::open (MidiPortSystem& system, const juce::MidiDeviceInfo& info)
    {
        // Uses new because std::make_shared cannot reach the private constructor.
        std::shared_ptr<MidiInputPort> port (new MidiInputPort (info));
        // The port must exist first, as it is the device's callback. Messages come only after
        // start, so none arrives while device is still being set.
        port->device = system.openInput (info.identifier, *port);

        if (port->device == nullptr)
            return nullptr;

        return port;
    }

    MidiInputPort::~MidiInputPort()
    {
        // Closing waits for a delivery that is running; none starts afterwards.
        device.reset();
    }

    void MidiInputPort::addReceiver (juce::MidiInputCallback& receiver)
    {
        {
            const std::lock_guard<std::mutex> lock (receiversLock);
            // A receiver added twice is listed once, so it gets each message once and a single
            // removal is enough.
            if (std::find (receivers.begin(), receivers.end(), &receiver) == receivers.end())
                receivers.push_back (&receiver);
        }

        // Starting after the receiver is listed lets it get the first message, and starting
        // outside the lock keeps a delivery from waiting for start to return. The flag is not
        // guarded by the lock, so receivers are to be added from one thread.
        if (! started)
        {
            started = true;
            device->start();
        }
    }

    void MidiInputPort::removeReceiver (juce::MidiInputCallback& receiver)
    {
        // Waits here while a delivery runs. From a receiver's own callback this would lock a mutex
        // the thread already holds. The device keeps running even when the last receiver is gone.
        const std::lock_guard<std::mutex> lock (receiversLock);
        receivers.erase (std::remove (receivers.begin(), receivers.end(), &receiver), receivers.end());
    }

    void MidiInputPort::handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message)
    {
        // Held through all the receivers' calls, so a slow receiver delays the others as well as
        // any adding or removing.
        const std::lock_guard<std::mutex> lock (receiversLock);

        for (auto* receiver : receivers)
            receiver->handleIncomingMidiMessage (source, message);
    }

    //==============================================================================
    namespace
    {
        // Open ports by identifier, for handing out again while someone holds them.
        struct OpenPorts
        {
            // Held during a whole open, so two callers asking for the same port cannot both open
            // it.
            std::mutex lock;
            // Weak pointers, so that the maps themselves keep no port open. Entries of closed
            // ports stay until they are overwritten or the system is changed.
            std::map<juce::String, std::weak_ptr<MidiInputPort>> inputs;
            std::map<juce::String, std::weak_ptr<MidiOutputPort>> outputs;
        };

        OpenPorts& openPorts()
        {
            static OpenPorts ports;
            return ports;
        }

        // Null stands for JUCE's system. Being atomic, it can be read without the lock above,
        // which openInput and openOutput already hold when they ask for the system.
        std::atomic<MidiPortSystem*> installedSystem { nullptr };

        juce::StringArray namesOf (const juce::Array<juce::MidiDeviceInfo>& devices)
        {
            juce::StringArray names;
            for (const auto& device : devices)
                names.add (device.name);
            return names;
        }
    }

    MidiPortSystem& midiPortSystem()
    {
        static JuceMidiPortSystem juceSystem;

        if (auto* system = installedSystem.load())
            return *system;

        return juceSystem;
    }

    void setMidiPortSystem (MidiPortSystem* system)
    {
        auto& ports = openPorts();
        const std::lock_guard<std::mutex> lock (ports.lock);

        // Ports of the previous system are never handed out again.
        ports.inputs.clear();
        ports.outputs.clear();
        // Swapped under the same lock as the clearing, so no open can slip in between and store a
        // port of the previous system.
        installedSystem.store (system);
    }

    namespace MidiPorts
    {
        juce::Array<juce::MidiDeviceInfo> inputs()  { return midiPortSystem().inputs(); }
        juce::Array<juce::MidiDeviceInfo> outputs() { return midiPortSystem().outputs(); }
        juce::StringArray inputNames()  { return namesOf (inputs()); }
        juce::StringArray outputNames() { return namesOf (outputs()); }

        std::shared_ptr<MidiInputPort> openInput (const juce::MidiDeviceInfo& info)
        {
            auto& ports = openPorts();
            const std::lock_guard<std::mutex> lock (ports.lock);

            // An unknown identifier gets an empty entry here, whose lock() gives null just as for
            // a port that has closed.
            if (auto existing = ports.inputs[info.identifier].lock())
                return existing;

            auto port = MidiInputPort::open (midiPortSystem(), info);
            // After a failed open this stores null, so the next call tries the system again.
            ports.inputs[info.identifier] = port;
            return port;
        }

        std::shared_ptr<MidiOutputPort> openOutput (const juce::MidiDeviceInfo& info)
        {
            auto& ports = openPorts();
            const std::lock_guard<std::mutex> lock (ports.lock);

            // A shared port keeps the info it was first opened with, even if the caller's info now
            // carries another name.
            if (auto existing = ports.outputs[info.identifier].lock())
                return existing;

            std::shared_ptr<MidiOutputPort> port;
            if (auto device = midiPortSystem().openOutput (info.identifier))
                port = std::make_shared<MidiOutputPort> (info, std::move (device));

            ports.outputs[info.identifier] = port;
            return port;
        }
    }
}
