/*
 * Plays a unit at the far end of a MIDI connection. receive() offers each message to the
 * bootloader first, then logs what that leaves, checks link room and packet alignment, and passes
 * it to the handler for system exclusive or short messages. The handlers update the stored state
 * and answer through respond(), where a script can delay, replace or withhold the answer. Replies
 * leave through send(), at once, handed over with their delay, or queued until advanceTo() reaches
 * their time.
 */
#include "SimulatedUnit.h"

#include <algorithm>
#include <utility>

namespace
{
    constexpr juce::uint8 acknowledgement = 0x9A;
    constexpr juce::uint8 notification = 0xEC;
    // An image is sent as eight chunks: 8 x 224 = 1792.
    constexpr int imageSize = 1792;
    constexpr int chunkSize = 224;
    constexpr int textChunkSize = 192;

    // Three bytes go into a packet, rounded up: 9 bytes make 3 packets, 16 bytes make 6.
    int packetsOf (size_t bytes) { return (int) (bytes + 2) / 3; }

    // A slot byte as the units take it: slot 1 to 3 in bits 5 and 6, DAW 1 to 18 in bits 0 to 4.
    bool isSlotByte (juce::uint8 b) { return ((b >> 5) & 3) >= 1 && (b & 0x1F) >= 1 && (b & 0x1F) <= 18; }
}

SimulatedUnit::Behaviour SimulatedUnit::Behaviour::answerAtOnce() { return {}; }

SimulatedUnit::Behaviour SimulatedUnit::Behaviour::answerAfter (int delayMs)
{
    Behaviour b;
    b.acknowledgeDelayMs = delayMs;
    return b;
}

// Replaces the normal answer with 9A, the command and 0. The zero command byte is the mark by
// which respond() knows where to put the real one.
SimulatedUnit::Behaviour SimulatedUnit::Behaviour::refuse()
{
    Behaviour b;
    b.acknowledge = false;
    b.extraReplies.push_back ({ { acknowledgement, 0, 0 }, 0 }); // command byte filled in by respond
    return b;
}

SimulatedUnit::Behaviour SimulatedUnit::Behaviour::statusReplyOnly (int value)
{
    Behaviour b;
    b.acknowledge = false;
    b.extraReplies.push_back ({ { acknowledgement, 0x2F, (juce::uint8) value }, 0 });
    return b;
}

SimulatedUnit::Behaviour SimulatedUnit::Behaviour::statusCommandOnly (int command, int value)
{
    Behaviour b;
    b.acknowledge = false;
    b.extraReplies.push_back ({ { notification, (juce::uint8) command, (juce::uint8) value }, 0 });
    return b;
}

SimulatedUnit::Behaviour SimulatedUnit::Behaviour::silent()
{
    Behaviour b;
    b.acknowledge = false;
    return b;
}

SimulatedUnit::Behaviour SimulatedUnit::Behaviour::unplugged()
{
    Behaviour b;
    b.acknowledge = false;
    b.unplug = true;
    return b;
}

// The normal answer stays on, and respond() sends the extra reply ahead of it.
SimulatedUnit::Behaviour SimulatedUnit::Behaviour::statusThenAnswer (int command, int value)
{
    Behaviour b;
    b.extraReplies.push_back ({ { notification, (juce::uint8) command, (juce::uint8) value }, 0 });
    return b;
}

SimulatedUnit::SimulatedUnit (int productId)
    : bootloader (productId), deviceIdByte (productId == 2057 ? 0x09 : 0x0A)
{
    // Both callbacks capture this object, so it must not be copied or moved while they are in use.
    bootloader.reply = [this] (const Bytes& bytes, int delayMs) { send (bytes, delayMs); };
    bootloader.onDropOff = [this]
    {
        unpluggedNow = true;
        // Replies still waiting are discarded, so none arrives after the unit has gone.
        pending.clear();

        if (onUnplug)
            onUnplug();
    };

    // Sized up front, because an incoming chunk is copied into its place without growing the
    // image.
    for (auto& image : images)
        image.assign (imageSize, 0);

    for (auto& slotTexts : texts)
        for (auto& chunk : slotTexts)
            chunk.assign (textChunkSize, ' ');
}

void SimulatedUnit::script (int command, Behaviour behaviour, int occurrence)
{
    scripts[{ command, occurrence }] = std::move (behaviour);
}

void SimulatedUnit::clearScript()
{
    scripts.clear();
}

void SimulatedUnit::setStoredSignatures (const std::array<int, 3>& newSignatures)
{
    // System exclusive data bytes have seven bits, so a stored value with a high bit set could
    // never match a query: 0x80FF12 is kept as 0x007F12.
    for (size_t i = 0; i < 3; ++i)
        signatures[i] = newSignatures[i] & 0x7F7F7F;
}

// Gives one entry for each logged message, -1 for a form it does not know. Messages dropped by the
// link are included, those taken by the bootloader are not.
std::vector<int> SimulatedUnit::receivedCommands() const
{
    std::vector<int> commands;

    for (const auto& bytes : log)
    {
        if (bytes.size() > 6 && bytes[0] == 0xF0)
            commands.push_back (bytes[5]);
        else if (bytes.size() == 3 && bytes[0] == 0xEF)
            commands.push_back (0xEF);
        else if (bytes.size() == 3 && bytes[0] == 0xEC)
            commands.push_back (bytes[1]);
        else
            commands.push_back (-1);
    }

    return commands;
}

juce::String SimulatedUnit::slotTexts (int slot) const
{
    // The chunks are joined before decoding, so a character split between two of them is still
    // read whole.
    juce::MemoryBlock block;

    for (const auto& chunk : texts[(size_t) slot - 1])
        block.append (chunk.data(), chunk.size());

    return block.toString();
}

void SimulatedUnit::receive (const juce::MidiMessage& message)
{
    // In upgrade mode the bootloader takes everything, so the code below sees normal mode only.
    if (unpluggedNow || bootloader.receive (message))
        return;

    const auto* data = message.getRawData();
    Bytes bytes (data, data + message.getRawDataSize());
    // Logged before the link check, so a dropped message still shows that it was sent.
    log.push_back (bytes);

    if (! linkTakes (bytes.size()))
    {
        ++dropped;
        // The lost message also uses up the alignment of a wake before it.
        afterWake = false;
        return;
    }

    const bool wake = bytes.size() == 3 && bytes[0] == 0xEF && bytes[1] == 0x7F && bytes[2] == 0x7F;
    // Reads what the previous message left and stores whether this one is a wake, so a wake aligns
    // just the one message after it. A 9-byte message (3 packets) needs that, a 16-byte one (6
    // packets) does not.
    const bool alignedAfterWake = std::exchange (afterWake, wake);

    if (wake)
        return;

    // A message of an odd number of packets would end out of step without the wake before it.
    if (packetsOf (bytes.size()) % 2 != 0 && ! alignedAfterWake)
        ++unexpected;
    else if (bytes.size() >= 7 && bytes.front() == 0xF0 && bytes.back() == 0xF7)
        handleSysex (bytes);
    else if (bytes.size() == 3 && bytes[0] == notification)
        handleShortCommand (bytes[1], bytes[2]);
    else
        ++unexpected;
}

// Models the link as a buffer that drains at a steady rate. At one packet per ms, a fill of 78 is
// down to 68 after 10 ms. Without a clock there is no limit.
bool SimulatedUnit::linkTakes (size_t messageSize)
{
    if (! clock)
        return true;

    const auto now = clock();
    linkFill = std::max (0.0, linkFill - (double) (now - linkTime) * linkPacketsPerMs);
    linkTime = now;

    // A message that fills the buffer exactly still fits; one that does not fit adds nothing to
    // the fill.
    if (linkFill + packetsOf (messageSize) > linkBufferPackets)
        return false;

    linkFill += packetsOf (messageSize);
    return true;
}

void SimulatedUnit::handleSysex (const Bytes& bytes)
{
    const auto command = (int) bytes[5];
    // Label texts carry the main unit's id whatever the target: only the main unit takes them.
    const bool forThisUnit = bytes[1] == 0x1D && bytes[2] == 0x03 && bytes[3] == 0x10 && bytes[4] == deviceIdByte;

    if (! forThisUnit)
    {
        ++unexpected;
        return;
    }

    // Joins three bytes for each of the three slots, high byte first: 01 02 03 gives 0x010203. It
    // reads up to byte 14, so the length must be checked before the call.
    auto readSignatures = [&bytes]
    {
        std::array<int, 3> values {};

        for (size_t i = 0; i < 3; ++i)
            values[i] = (bytes[6 + 3 * i] << 16) | (bytes[7 + 3 * i] << 8) | bytes[8 + 3 * i];

        return values;
    };

    // The slot byte holds slot and DAW together: 0x45 is slot 2 with DAW 5.
    auto slotOf = [] (juce::uint8 slotByte) { return (slotByte >> 5) & 3; };

    switch (command)
    {
        case 0x24:
        {
            if (bytes.size() != 16) { ++unexpected; return; }
            const auto query = readSignatures();
            int mask = 0;

            // Slot 1 sets bit 4, slot 2 bit 2 and slot 3 bit 1, so matches in slots 1 and 3 give
            // 5. This mask is the answer, so the case returns before the common one below.
            for (int s = 0; s < 3; ++s)
                if (query[(size_t) s] == signatures[(size_t) s])
                    mask |= 4 >> s;

            respond (command, { acknowledgement, 0x24, (juce::uint8) mask });
            return;
        }

        case 0x27:
            if (bytes.size() != 16) { ++unexpected; return; }
            signatures = readSignatures();
            break;

        case 0x2C:
        {
            // Slot 0 would index before the array; isSlotByte() rejects it before the slot is
            // used.
            const auto slot = slotOf (bytes[6]);
            if (bytes.size() != 9 || ! isSlotByte (bytes[6]) || bytes[7] > 7 || deviceIdByte != 0x09) { ++unexpected; return; }
            flags[(size_t) slot - 1] = bytes[7];
            daws[(size_t) slot - 1] = bytes[6] & 0x1F;
            break;
        }

        case 0x2E:
        {
            const auto slot = slotOf (bytes[6]);
            if (bytes.size() != 9 || ! isSlotByte (bytes[6]) || bytes[7] != 0) { ++unexpected; return; }
            daws[(size_t) slot - 1] = bytes[6] & 0x1F;
            break;
        }

        case 0x25:
        {
            const auto slot = slotOf (bytes[6]);
            const auto chunk = (int) bytes[7];
            // The length is 9 leading bytes, 224 of image and the closing F7. Chunk 3 lands at
            // offset 672.
            if (bytes.size() != 234 || ! isSlotByte (bytes[6]) || chunk > 7 || bytes[8] != 0x08) { ++unexpected; return; }
            std::copy (bytes.begin() + 9, bytes.begin() + 9 + chunkSize,
                       images[(size_t) slot - 1].begin() + chunk * chunkSize);
            break;
        }

        case 0x26:
        {
            const auto slot = (int) bytes[6];
            const auto chunk = (int) bytes[8];
            // Here slot and DAW come in separate bytes, and the DAW is checked but not stored. The
            // length is 12 + 192 + 1.
            if (bytes.size() != 205 || slot < 1 || slot > 3 || bytes[7] < 1 || bytes[7] > 18 || chunk > 9
                || bytes[9] != 0x0C || bytes[10] != 0x02 || bytes[11] != 0x08) { ++unexpected; return; }
            texts[(size_t) slot - 1][(size_t) chunk].assign (bytes.begin() + 12, bytes.begin() + 12 + textChunkSize);
            break;
        }

        default:
            ++unexpected;
            return;
    }

    // The state has changed by now, so a script that refuses or stays silent alters only the
    // reply, not what was stored.
    respond (command, { acknowledgement, (juce::uint8) command, 0x01 });
}

void SimulatedUnit::pressSlotButton (int slot)
{
    // A slot outside 1 to 3 reports DAW 0. Slot 2 with DAW 5 sends 0x45.
    const auto daw = (slot >= 1 && slot <= 3) ? daws[(size_t) slot - 1] : 0;
    send ({ notification, 0x22, (juce::uint8) (((slot & 3) << 5) | (daw & 0x1F)) }, 0);
}

void SimulatedUnit::pressFaderLockButton (int slot, bool unlocked)
{
    send ({ notification, 0x23, (juce::uint8) (((slot & 3) << 5) | (unlocked ? 1 : 0)) }, 0);
}

void SimulatedUnit::handleShortCommand (int command, int value)
{
    // Only 0x2A is answered and so reaches the scripts; 0x22, 0x2D and, on the 0x0A unit, 0x23 are
    // taken without a reply.
    if (command == 0x22)
        switchValue = value;
    else if (command == 0x2A)
        respond (command, { acknowledgement, 0x2A, 0x01 });
    else if (command != 0x2D && ! (command == 0x23 && deviceIdByte == 0x0A))
        ++unexpected;
}

SimulatedUnit::Behaviour SimulatedUnit::behaviourFor (int command)
{
    // Counts from 0 and goes on when no script matches; clearScript() does not reset it. A script
    // for the exact occurrence is tried first.
    const auto occurrence = occurrences[command]++;

    if (auto it = scripts.find ({ command, occurrence }); it != scripts.end())
        return it->second;

    if (auto it = scripts.find ({ command, anyOccurrence }); it != scripts.end())
        return it->second;

    return {};
}

void SimulatedUnit::respond (int command, const Bytes& normalAnswer)
{
    const auto behaviour = behaviourFor (command);

    // Unplugging comes before any reply, so the command that triggers it gets no answer at all.
    if (behaviour.unplug)
    {
        unpluggedNow = true;
        pending.clear();

        if (onUnplug)
            onUnplug();

        return;
    }

    for (auto reply : behaviour.extraReplies)
    {
        // A refusal answers with the message's own command.
        if (reply.bytes.size() == 3 && reply.bytes[0] == acknowledgement && reply.bytes[1] == 0)
            reply.bytes[1] = (juce::uint8) command;

        send (reply.bytes, reply.delayMs);
    }

    if (behaviour.acknowledge)
        send (normalAnswer, behaviour.acknowledgeDelayMs);
}

void SimulatedUnit::send (const Bytes& bytes, int delayMs)
{
    // When this callback is set it does the timing itself, and nothing enters the pending queue.
    if (toProgramAfter)
    {
        toProgramAfter (juce::MidiMessage (bytes.data(), (int) bytes.size()), juce::jmax (0, delayMs));
        return;
    }

    if (delayMs <= 0)
    {
        // Called directly, so the program can get the reply while it is still inside receive().
        if (toProgram)
            toProgram (juce::MidiMessage (bytes.data(), (int) bytes.size()));

        return;
    }

    // The delay counts from the time last given to advanceTo().
    pending.push_back ({ currentMs + delayMs, bytes });
}

void SimulatedUnit::advanceTo (juce::int64 nowMs)
{
    // Set first, so replies sent during this call are dated from the new time.
    currentMs = nowMs;
    bootloader.advanceTo (nowMs);

    // Checked on each round, because delivering a reply may lead to the unit being unplugged.
    while (! pending.empty() && ! unpluggedNow)
    {
        // Finds the first due reply in queue order, not the earliest: if one call passes two due
        // times, the one queued first is delivered first.
        auto due = std::find_if (pending.begin(), pending.end(), [nowMs] (const PendingReply& r) { return r.dueMs <= nowMs; });

        if (due == pending.end())
            return;

        // Copied and removed before delivery, because the program may respond at once and change
        // the queue, which would invalidate the iterator.
        auto bytes = due->bytes;
        pending.erase (due);

        if (toProgram)
            toProgram (juce::MidiMessage (bytes.data(), (int) bytes.size()));
    }
}
