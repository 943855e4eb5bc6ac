#pragma once

#include "upgrader/FirmwareLink.h"
#include "upgrader/UpgraderMidiHandler.h"

namespace quorlax
{
    // One run of the firmware transfer: connect, erase, the image block by block, reset, each
    // frame acknowledged by the unit. It holds its own handles on the output and the image, so it
    // never sends on a released port: when the handler it came from is deleted or closes its ports
    // during one of the waits, it stops sending and fails with the text of the phase it was in.
    class FirmwareTransfer final
    {
    public:
        FirmwareTransfer (std::shared_ptr<const UpgraderMidiHandler::Lifetime> handlerLifetime,
                          std::shared_ptr<NsTaldo::MidiOutputPort> output,
                          std::shared_ptr<const juce::MemoryBlock> image, int imageSize,
                          TransferObserver& observer, int productCode);

        juce::Result run();

        // Waits of the link, in milliseconds and counts of polls.
        static constexpr int pollMs = 33;
        static constexpr int connectPolls = 149;
        static constexpr int ackPolls = 150;
        static constexpr int resetPolls = 6;
        static constexpr int resetPollMs = 1;
        static constexpr int paceMs = 1;

    private:
        bool handlerGone() const;
        bool send (const juce::MidiMessage& message);
        bool sendFrame (const juce::uint8* bytes, int count);
        bool wait (int ms);
        void report (int k);

        bool connect();
        bool erase();
        juce::Result writeBlocks();
        juce::Result reset();

        const std::shared_ptr<const UpgraderMidiHandler::Lifetime> lifetime;
        const int portGeneration;
        const std::shared_ptr<NsTaldo::MidiOutputPort> output;
        const std::shared_ptr<const juce::MemoryBlock> image;
        const int imageSize;
        TransferObserver& observer;
        const int productCode;
        const int paceEvery;
        const double total;

        int paceCounter = 0;
        int pollCounter = 0;
        double lastProgress = 0.0;

        JUCE_DECLARE_NON_COPYABLE (FirmwareTransfer)
    };
}
