/*
 * Runs a transfer as one blocking call of run(), whose phases share a pattern: clear the
 * acknowledgement flag, send a frame, then sleep in short polls until the flag is set or the polls
 * run out. Each send and wait also reports whether the handler is still there, and a false from
 * either ends the phase at once. pollCounter ties the phases together: it is zeroed by the erase
 * and then carried through the blocks. Progress goes to the observer along the way.
 */
#include "upgrader/FirmwareTransfer.h"

#include "unitlink/Wait.h"

namespace quorlax
{
    namespace FirmwareTransferTexts
    {
        const char* const couldNotConnect = "Could not connect to hardware";
        const char* const couldNotWrite = "Could not write new firmware";
        // Starts with OK because the image is already in the unit when the reset is tried.
        const char* const resetFailed = "OK. But reset failed!";
    }

    // portGeneration is read through the member, not the parameter, which has been moved from by
    // then; this relies on lifetime being declared before portGeneration.
    FirmwareTransfer::FirmwareTransfer (std::shared_ptr<const UpgraderMidiHandler::Lifetime> handlerLifetime,
                                        std::shared_ptr<NsTaldo::MidiOutputPort> outputPort,
                                        std::shared_ptr<const juce::MemoryBlock> imageData, int size,
                                        TransferObserver& transferObserver, int code)
        : lifetime (std::move (handlerLifetime)),
          portGeneration (lifetime->portGeneration),
          output (std::move (outputPort)),
          image (std::move (imageData)),
          imageSize (size),
          observer (transferObserver),
          productCode (code),
          paceEvery (transferObserver.transferMethod() == 4 ? 8 : 2),
          total ((double) size + 3.0)
    {
    }

    juce::Result FirmwareTransfer::run()
    {
        using namespace FirmwareTransferTexts;

        // Starts the bar at 0.8, the value setStep (5) gives the window, so the transfer fills the
        // last fifth.
        report (0);
        observer.transferStatus ("Connecting...");

        if (! connect())
            return juce::Result::fail (couldNotConnect);

        report (1);
        observer.transferStatus ("Erasing...");

        if (! erase())
            return juce::Result::fail (couldNotWrite);

        report (2);
        observer.transferStatus ("Installing...");

        const auto written = writeBlocks();
        if (written.failed())
            return written;

        observer.transferStatus ("Resetting...");
        const auto result = reset();

        // The whole image is in the unit, whether or not its restart was confirmed.
        observer.transferProgress (1.0);
        return result;
    }

    //==============================================================================
    bool FirmwareTransfer::handlerGone() const
    {
        // A handler that is alive but carries another portGeneration counts as gone too: the run
        // belongs to the ports it started with.
        return ! lifetime->alive || lifetime->portGeneration != portGeneration;
    }

    bool FirmwareTransfer::send (const juce::MidiMessage& message)
    {
        if (handlerGone())
            return false;

        output->sendMessageNow (message);
        // paceCounter belongs to the run, so the pacing is not started afresh for each frame.
        throttleSend (paceCounter, paceEvery, paceMs);
        return true;
    }

    bool FirmwareTransfer::sendFrame (const juce::uint8* bytes, int count)
    {
        for (int i = 0; i < count; ++i)
            if (! send (FirmwareLink::byteMessage (bytes[i])))
                return false;

        // Looks once more because send() returns true after its pacing pause, during which the
        // handler may have gone.
        return ! handlerGone();
    }

    bool FirmwareTransfer::wait (int ms)
    {
        NsTaldo::waitMs ((float) ms);
        return ! handlerGone();
    }

    // With an image of 1000 bytes total is 1003, so report (0) gives 0.8 and report (500) about
    // 0.9.
    void FirmwareTransfer::report (int k)
    {
        // The last block's fill bytes would carry k past the image; the window never sees more
        // than 1.0 or a value lower than one it has seen.
        const auto progress = juce::jlimit (0.0, 1.0, 0.8 + 0.2 * (double) k / total);
        lastProgress = juce::jmax (lastProgress, progress);
        observer.transferProgress (lastProgress);
    }

    //==============================================================================
    bool FirmwareTransfer::connect()
    {
        const auto frame = FirmwareLink::makeConnectFrame();
        // Cleared before the frame goes out: a flag left by an earlier run would pass for this
        // unit's answer, and clearing after the send could wipe a quick one.
        clearAckFlags();

        if (! send (FirmwareLink::wakeMessage()) || ! sendFrame (frame.data(), (int) frame.size()))
            return false;

        // The flag is looked at before each wait, so an answer that came during the send costs no
        // delay. A silent unit is given 149 polls of 33 ms, about 4.9 seconds.
        for (int poll = 0; ! isFlagSet (connectAck) && poll < connectPolls; ++poll)
        {
            // Nothing is erased yet: a cancel still leaves the unit as it was.
            if (! wait (pollMs) || observer.transferCancelled())
                return false;
        }

        if (! isFlagSet (connectAck))
        {
            clearAckFlags();
            return false;
        }

        return true;
    }

    bool FirmwareTransfer::erase()
    {
        const auto frame = FirmwareLink::makeEraseFrame (productCode);
        eraseAck.store (0, std::memory_order_release);

        if (! send (FirmwareLink::wakeMessage()) || ! sendFrame (frame.data(), (int) frame.size()))
            return false;

        // A unit that does not acknowledge the erase still gets the image.
        pollCounter = 0;

        if (! isFlagSet (eraseAck))
        {
            for (int poll = 0; poll < ackPolls; ++poll)
            {
                // A cancel is not asked about from here on, since the erase is under way; the wait
                // ends early just for a lost handler.
                if (! wait (pollMs))
                    return false;

                // The count reached here is handed on to writeBlocks(). An acknowledgement on poll
                // 12 leaves 12, while a full round of 150 wraps to 0.
                if (++pollCounter == ackPolls)
                    pollCounter = 0;

                if (isFlagSet (eraseAck))
                    break;
            }

            if (! isFlagSet (eraseAck))
                clearAckFlags();
        }

        return true;
    }

    juce::Result FirmwareTransfer::writeBlocks()
    {
        using namespace FirmwareTransferTexts;

        // The pointer stays valid because this object shares ownership of the image. imageSize
        // bounds the reads, so it must not exceed the memory block's own size.
        const auto* data = static_cast<const juce::uint8*> (image->getData());
        FirmwareLink::BlockFrame frame {};
        int blockNumber = 0;

        // With an imageSize of 0 the loop is skipped and the phase succeeds without sending a
        // block.
        for (int position = 0; position < imageSize; position += FirmwareLink::blockSize)
        {
            // A short last block is filled with zeros: nothing past the image is read.
            FirmwareLink::fillBlockFrame (frame, blockNumber, data + position,
                                          juce::jmin (FirmwareLink::blockSize, imageSize - position));
            ++blockNumber;

            // Cleared for each block, before its frame is sent, or the previous block's
            // acknowledgement would count for this one.
            blockAck.store (0, std::memory_order_release);

            if (! sendFrame (frame.data(), (int) frame.size()))
                return juce::Result::fail (couldNotWrite);

            // The poll counter runs on from the erase and from earlier blocks: a block waits at
            // most 300 polls less what its predecessors left on it.
            if (! isFlagSet (blockAck))
            {
                // With 12 polls left over from the erase, this round ends after 138 and the second
                // after 150 more: 288 polls, about 9.5 seconds, before the transfer fails.
                for (;;)
                {
                    if (! wait (pollMs))
                        return juce::Result::fail (couldNotWrite);

                    if (++pollCounter == ackPolls)
                    {
                        pollCounter = 0;
                        break;
                    }

                    if (isFlagSet (blockAck))
                        break;
                }

                // The look after the last poll of the first round.
                if (! isFlagSet (blockAck))
                {
                    for (;;)
                    {
                        if (! wait (pollMs))
                            return juce::Result::fail (couldNotWrite);

                        if (++pollCounter == ackPolls)
                        {
                            clearAckFlags();
                            return juce::Result::fail (couldNotWrite);
                        }

                        if (isFlagSet (blockAck))
                            break;
                    }
                }
            }

            report (position + FirmwareLink::blockSize);
        }

        return juce::Result::ok();
    }

    juce::Result FirmwareTransfer::reset()
    {
        using namespace FirmwareTransferTexts;

        const auto frame = FirmwareLink::makeResetFrame();
        // Clears the reset's own flag and leaves refusalSeen as it is.
        resetAck.store (0, std::memory_order_release);

        if (! send (FirmwareLink::wakeMessage()) || ! sendFrame (frame.data(), (int) frame.size()))
            return juce::Result::fail (resetFailed);

        // Each poll waits first and then looks at both flags: a refusal seen earlier in the
        // transfer must not cut short the wait for the reset's own answer.
        if (! isFlagSet (resetAck))
        {
            for (int poll = 0; poll < resetPolls; ++poll)
            {
                if (! wait (resetPollMs))
                    return juce::Result::fail (resetFailed);

                if (isFlagSet (resetAck) || isFlagSet (refusalSeen))
                    break;
            }
        }

        // Both flags are copied before clearAckFlags() wipes them, as the decision below needs the
        // two together.
        const auto acknowledged = isFlagSet (resetAck);
        const auto refused = isFlagSet (refusalSeen);
        clearAckFlags();

        // Silence counts as success: the phase fails when a refusal was seen without an
        // acknowledgement. If both flags are set, the acknowledgement wins.
        if (refused && ! acknowledged)
            return juce::Result::fail (resetFailed);

        return juce::Result::ok();
    }
}
