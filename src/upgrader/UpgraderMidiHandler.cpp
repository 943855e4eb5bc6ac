/*
 * Runs the firmware link to one unit: it opens a pair of ports, loads an image, hands both to a
 * FirmwareTransfer, and turns incoming MIDI into process-wide acknowledgement flags. The input
 * callback shares its results only through atomics, whose release stores pair with acquire loads
 * by the reader. Ports and image must be in place before transferFirmware, which otherwise returns
 * a failure text. Closing the ports or deleting the handler reaches a running transfer through the
 * shared Lifetime.
 */
#include "upgrader/UpgraderMidiHandler.h"

#include "upgrader/FirmwareLink.h"
#include "upgrader/FirmwareTransfer.h"

namespace quorlax
{
    std::atomic<juce::uint8> connectAck { 0 };
    std::atomic<juce::uint8> eraseAck { 0 };
    std::atomic<juce::uint8> blockAck { 0 };
    std::atomic<juce::uint8> resetAck { 0 };
    std::atomic<juce::uint8> refusalSeen { 0 };
    std::atomic<juce::uint8> enterModeAck { 0 };

    void clearAckFlags()
    {
        for (auto* flag : { &connectAck, &eraseAck, &blockAck, &resetAck, &refusalSeen, &enterModeAck })
            flag->store (0, std::memory_order_release);
    }

    bool isFlagSet (const std::atomic<juce::uint8>& flag)
    {
        return flag.load (std::memory_order_acquire) != 0;
    }

    //==============================================================================
    UpgraderMidiHandler::UpgraderMidiHandler (TransferObserver& ownerToUse, int code)
        : productCode (code), owner (ownerToUse), unitVersion (ownerToUse.reportedVersion())
    {
        // The flags outlive any one handler, so acknowledgements left from an earlier one would
        // otherwise count for this link.
        clearAckFlags();
    }

    UpgraderMidiHandler::~UpgraderMidiHandler()
    {
        // The transfer holds its own share of lifetime, so it can still read this after the
        // handler is gone.
        lifetime->alive = false;
        closePorts();
    }

    void UpgraderMidiHandler::openPorts (const juce::String& portName)
    {
        closePorts();

        const auto inputList = NsTaldo::MidiPorts::inputs();
        const auto outputList = NsTaldo::MidiPorts::outputs();

        for (const auto& info : inputList)
        {
            if (info.name.equalsIgnoreCase (portName))
            {
                input = NsTaldo::MidiPorts::openInput (info);
                break;
            }
        }

        for (const auto& info : outputList)
        {
            if (info.name == portName)
            {
                output = NsTaldo::MidiPorts::openOutput (info);
                break;
            }
        }

        // With only one port open no receiver is added, and inputSuspended stays at 1 as
        // closePorts left it.
        if (input != nullptr && output != nullptr)
        {
            // Lifted before the receiver is added, so that the first message to arrive is not
            // dropped.
            inputSuspended.exchange (0);
            input->addReceiver (*this);
            receiving = true;
        }
    }

    void UpgraderMidiHandler::closePorts()
    {
        // Suspending first makes a callback that arrives during the removal return early. The new
        // generation number shows a running transfer that its ports changed, even if the same
        // names are opened again.
        inputSuspended.exchange (1);
        ++lifetime->portGeneration;

        // Once removed as a receiver, no callback runs on this handler any more.
        if (input != nullptr && receiving)
            input->removeReceiver (*this);

        receiving = false;
        // Drops only this handler's share: a caller that kept the pointer from getOutput still
        // holds the output.
        input.reset();
        output.reset();
    }

    bool UpgraderMidiHandler::sendNow (const juce::MidiMessage& message)
    {
        if (output == nullptr)
            return false;

        output->sendMessageNow (message);
        return true;
    }

    void UpgraderMidiHandler::loadFirmware (const juce::File& file)
    {
        // Cleared before the file is opened, so each early return leaves no image instead of the
        // previous file's; firmwareFile then still names the file that failed.
        firmwareSize = 0;
        firmwareData.reset();
        firmwareFile = file;

        juce::FileInputStream stream (file);
        if (! stream.openedOk())
            return;

        auto image = std::make_shared<juce::MemoryBlock>();
        // A file over the limit yields maximumImageSize + 1 bytes, which the upper size check in
        // transferFirmware then refuses.
        const auto bytesRead = stream.readIntoMemoryBlock (*image, (juce::pointer_sized_int) FirmwareLink::maximumImageSize + 1);

        if (bytesRead <= 0)
            return;

        // The image followed by one zero byte.
        image->setSize ((size_t) bytesRead + 1, true);

        // Leaves out the added zero byte: a file of 5000 bytes gives a size of 5000 and a block of
        // 5001.
        firmwareSize = (int) bytesRead;
        // Replaces the pointer, not the bytes behind it, so a transfer that shares the earlier
        // image keeps it intact.
        firmwareData = std::move (image);
    }

    juce::Result UpgraderMidiHandler::transferFirmware()
    {
        if (input == nullptr)
            return juce::Result::fail ("No MIDI input device is open");

        if (output == nullptr)
            return juce::Result::fail ("No MIDI output device is open");

        // Acknowledgements of an earlier run must not be taken for answers to this one.
        clearAckFlags();

        if (firmwareData == nullptr || firmwareSize < FirmwareLink::minimumImageSize
            || firmwareSize > FirmwareLink::maximumImageSize)
            return juce::Result::fail ("Firmware exception!");

        // The transfer keeps its own handles: code running inside its waits may close these ports
        // or delete this handler, and nothing of the handler is touched after it starts.
        FirmwareTransfer transfer (lifetime, output, firmwareData, firmwareSize, owner, productCode);
        return transfer.run();
    }

    void UpgraderMidiHandler::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
    {
        // Covers the span in which closePorts has begun but the receiver is not yet removed.
        if (inputSuspended.load (std::memory_order_acquire) != 0)
            return;

        const auto* data = message.getRawData();
        const auto size = message.getRawDataSize();

        if (size < 3)
            return;

        if (size == 3)
        {
            const auto status = data[0], number = data[1], value = data[2];

            if (status == 0x9F)
            {
                // Tested before the command number, so 9F 00 7F sets refusalSeen and leaves
                // eraseAck alone.
                if (value == FirmwareLink::refusal)
                {
                    refusalSeen.store (1, std::memory_order_release);
                    return;
                }

                switch (number)
                {
                    case FirmwareLink::connectCommand: connectAck.store (1, std::memory_order_release); break;
                    case FirmwareLink::eraseCommand:   eraseAck.store (1, std::memory_order_release); break;
                    case FirmwareLink::blockCommand:   blockAck.store (1, std::memory_order_release); break;
                    case FirmwareLink::resetCommand:   resetAck.store (1, std::memory_order_release); break;
                    default: break;
                }
            }
            else if (status == 0xEC && number == 0x2D)
            {
                // Unlike the other flags, this one can also be taken back by the unit: EC 2D 00
                // stores 0.
                enterModeAck.store (value == 1 ? 1 : 0, std::memory_order_release);
            }

            return;
        }

        float version = 0.0f;
        // Longer messages that are not a version reply leave the last reported version as it was.
        if (decodeVersionReply (data, size, version))
            unitVersion.store (version, std::memory_order_release);
    }
}
