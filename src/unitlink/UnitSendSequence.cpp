/*
 * Brings one unit up to date through an exchange in which each slot message needs a good reply
 * before the next goes out. The unit first answers a query with a mask of current slots; the
 * others are sent in turn, and the first failure ends the run before the slot switch and the
 * commit. Messages leave through the sender callback, while replies come back through process-wide
 * acknowledgement flags, so two sequences must not overlap. Waiting runs the message loop, so
 * other code may run between steps.
 */
#include "unitlink/UnitSendSequence.h"

#include "document/DocumentConstants.h"
#include "unitlink/Pacing.h"
#include "unitlink/UnitMessageBuilders.h"
#include "unitlink/UnitMessages.h"
#include "unitlink/UnitReplies.h"
#include "unitlink/Wait.h"

namespace NsTaldo
{
    namespace
    {
        // 25 polls of 2 ms allow about 50 ms for a reply, counted after the pacing.
        constexpr int replyPolls = 25;
        constexpr float replyPollMs = 2.0f;
        constexpr float dataChunkPauseMs = 10.0f;
        constexpr float slotSwitchPauseMs = 10.0f;
        constexpr int allSlotsUpToDate = 7;

        juce::uint8 read (const std::atomic<juce::uint8>& flag)
        {
            return flag.load (std::memory_order_acquire);
        }

        bool isUpToDate (int mask, int slot)
        {
            // Slot 1 has the value 4, slot 2 has 2 and slot 3 has 1, so a mask of 5 leaves only
            // slot 2 to send.
            return (mask & (4 >> (slot - 1))) != 0;
        }
    }

    UnitSendSequence::UnitSendSequence (int productIdToUse, Sender senderToUse, const SlotSource& sourceToUse)
        : productId (productIdToUse),
          toMainUnit (productIdToUse == mainUnitProductId),
          sender (std::move (senderToUse)),
          source (sourceToUse)
    {
    }

    juce::Result UnitSendSequence::run()
    {
        // The query's 6 packets are even: no filler before it, three pacing steps after it.
        const auto query = buildSignatureMessage (productId, UnitMessages::signatureQuery);
        resetAcknowledgements();
        sender (query);

        for (int i = 0; i < 3; ++i)
            throttledWait (pacingCounter, 2, 1.0f);

        awaitReply (queryAck);

        // A status alone also ends the wait, but without a mask the run can't tell which slots to
        // send, so it stops here too.
        if (read (queryAck) == noReply)
            return juce::Result::fail (timeOutText);

        // Kept in a local because each later acknowledged message resets queryAck.
        const auto mask = (int) read (queryAck);
        const auto allUpToDate = mask == allSlotsUpToDate;

        for (int slot = 1; slot <= 3; ++slot)
        {
            const auto daw = source.dawOfSlot (slot);

            // Such a slot is skipped whatever the mask says and stays undelivered.
            if (daw < 1 || daw > 18)
                continue;

            if (! (allUpToDate || isUpToDate (mask, slot)))
                if (auto result = sendSlot (slot); result.failed())
                    return result;

            delivered[(size_t) slot - 1] = true;
        }

        sendSlotSwitch();

        // The mask decides, not what was sent: an outdated slot without a DAW still leads to a
        // commit.
        if (! allUpToDate)
            sendCommit();

        return juce::Result::ok();
    }

    juce::Result UnitSendSequence::sendSlot (int slot)
    {
        using namespace UnitMessages;

        // An extender gets only the data chunks and the mode, 9 messages per slot; the main unit
        // gets 1 + 8 + 10 + 1 = 20.
        if (toMainUnit)
            if (auto r = sendAcknowledged (buildSlotSettingMessage (productId, slot, true, source), slotSetting,
                                           settingAck, settingFailureText); r.failed())
                return r;

        for (int chunk = 0; chunk < dataChunkCount; ++chunk)
            if (auto r = sendAcknowledged (buildDataChunkMessage (productId, slot, chunk, source), dataChunk,
                                           dataAck, dataFailureText); r.failed())
                return r;

        if (toMainUnit)
            for (int chunk = 1; chunk <= textsChunkCount; ++chunk)
                if (auto r = sendAcknowledged (buildTextsMessage (slot, chunk, source), labelTexts,
                                               textsAck, textsFailureText); r.failed())
                    return r;

        return sendAcknowledged (buildSlotSettingMessage (productId, slot, false, source), slotMode,
                                 modeAck, modeFailureText);
    }

    void UnitSendSequence::sendWithFiller (const juce::MidiMessage& message)
    {
        // A message of an odd number of packets is preceded by the wake message, so every message
        // starts on a packet pair.
        if (packetCount (message.getRawDataSize()) % 2 != 0)
        {
            // Only the filler goes out here; the caller sends the message itself. At three bytes
            // per packet the 9-byte slot setting takes 3 packets and needs it, while the 234-byte
            // data chunk takes 78 and doesn't.
            sender (UnitMessages::wakeMessage());
            throttledWait (pacingCounter, 2, 1.0f);
        }
    }

    void UnitSendSequence::awaitReply (const std::atomic<juce::uint8>& flag)
    {
        for (int i = 0; i < replyPolls && read (flag) == noReply && read (statusAck) == noReply; ++i)
            waitMs (replyPollMs);
    }

    juce::Result UnitSendSequence::sendAcknowledged (const juce::MidiMessage& message, int command,
                                                     const std::atomic<juce::uint8>& flag, const char* failureText)
    {
        sendWithFiller (message);
        // Comes after the filler's wait and right before the send, so a late reply to the previous
        // message is wiped and a quick one to this message isn't.
        resetAcknowledgements();
        sender (message);

        if (command == UnitMessages::dataChunk)
            waitMs (dataChunkPauseMs);
        else
            pacePackets (pacingCounter, packetCount (message.getRawDataSize()));

        awaitReply (flag);

        const auto answer = read (flag);
        // With no status this reads 0xFF, which passes the status != 0 test below, so an answer of
        // 1 is enough alone. An answer of 0 fails even beside a good status.
        const auto status = read (statusAck);

        if (answer == noReply && status == noReply)
            return juce::Result::fail (timeOutText);

        // Label texts count any status reply as received; the others need a good one.
        const bool succeeded = command == UnitMessages::labelTexts
                                 ? (answer == 1 || (answer == noReply && status != noReply))
                                 : ((answer == 1 && status != 0) || (answer == noReply && status == 1));

        return succeeded ? juce::Result::ok() : juce::Result::fail (failureText);
    }

    void UnitSendSequence::sendSlotSwitch()
    {
        const auto slot = source.currentSlotNumber();
        // Slot 2 with DAW 5 gives 0x45; the mask keeps the value a valid MIDI data byte. No reply
        // is awaited for the switch, only the pause at the end.
        const auto value = ((slot << 5) | source.dawOfSlot (slot)) & 0x7F;

        sender (UnitMessages::wakeMessage());
        throttledWait (pacingCounter, 2, 1.0f);
        sender (UnitMessages::commandMessage (UnitMessages::slotSwitch, value));
        waitMs (slotSwitchPauseMs);
    }

    void UnitSendSequence::sendCommit()
    {
        // The commit's answer is awaited but not judged.
        const auto commitMessage = buildSignatureMessage (productId, UnitMessages::commit);
        sendWithFiller (commitMessage);
        resetAcknowledgements();
        sender (commitMessage);
        pacePackets (pacingCounter, packetCount (commitMessage.getRawDataSize()));
        awaitReply (commitAck);
    }
}
