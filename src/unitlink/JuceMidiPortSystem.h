/*
 * Declares the port system that forwards listing and opening to JUCE and returns opened ports as
 * the abstract device types.
 */
#pragma once

#include "unitlink/MidiPortSystem.h"

namespace NsTaldo
{
    // The computer's real MIDI ports, through JUCE.
    class JuceMidiPortSystem final : public MidiPortSystem
    {
    public:
        juce::Array<juce::MidiDeviceInfo> inputs() override;
        juce::Array<juce::MidiDeviceInfo> outputs() override;

        // The caller owns the returned device and must start it before messages reach the
        // callback.
        std::unique_ptr<MidiInputDevice> openInput (const juce::String& identifier,
                                                    juce::MidiInputCallback& callback) override;
        std::unique_ptr<MidiOutputDevice> openOutput (const juce::String& identifier) override;
    };
}
