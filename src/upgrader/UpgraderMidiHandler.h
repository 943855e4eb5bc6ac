#pragma once

#include <juce_core/juce_core.h>

namespace quorlax
{
    // What a MIDI firmware transfer reports to the upgrade window while it runs.
    class TransferObserver
    {
    public:
        virtual ~TransferObserver() = default;

        // 0.0 to 1.0, only rising during one transfer.
        virtual void transferProgress (double progress) = 0;

        // A status text for the window's progress title.
        virtual void transferStatus (const juce::String& text) = 0;

        // True once the user asked to cancel (Escape, or the window closing).
        virtual bool transferCancelled() const = 0;
    };

    // The upgrader's MIDI handler: the firmware link to one unit over its MIDI ports. The upgrade
    // window owns one (as FirmwareUpgradeComponent::MidiInputHandler) while a step needs the ports.
    class UpgraderMidiHandler
    {
    public:
        virtual ~UpgraderMidiHandler() = default;
    };
}
