#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

namespace NsTaldo
{
    // An input port opened on the system. Once started, messages reach the callback given when it
    // was opened, on a MIDI thread of the system's. Destroying it stops and closes the port; no
    // callback runs after the destructor has returned.
    class MidiInputDevice
    {
    public:
        virtual ~MidiInputDevice() = default;
        virtual void start() = 0;
        virtual void stop() = 0;
    };

    // An output port opened on the system. Destroying it closes the port.
    class MidiOutputDevice
    {
    public:
        virtual ~MidiOutputDevice() = default;
        virtual void sendMessageNow (const juce::MidiMessage& message) = 0;
    };

    // The computer's MIDI ports: the one seam between the program and the MIDI devices. The program
    // uses JUCE's MidiInput/MidiOutput; tests plug in virtual ports. Opening gives nullptr when the
    // port is gone or cannot be opened. Listing and opening run on the message thread.
    class MidiPortSystem
    {
    public:
        virtual ~MidiPortSystem() = default;

        // Name and identifier of every port, in the system's order.
        virtual juce::Array<juce::MidiDeviceInfo> inputs() = 0;
        virtual juce::Array<juce::MidiDeviceInfo> outputs() = 0;

        virtual std::unique_ptr<MidiInputDevice> openInput (const juce::String& identifier,
                                                            juce::MidiInputCallback& callback) = 0;
        virtual std::unique_ptr<MidiOutputDevice> openOutput (const juce::String& identifier) = 0;
    };

    // The system in use: JUCE's unless one was installed.
    MidiPortSystem& midiPortSystem();

    // Installs a port system (tests); nullptr goes back to JUCE's. Release every open port first.
    void setMidiPortSystem (MidiPortSystem* system);
}
