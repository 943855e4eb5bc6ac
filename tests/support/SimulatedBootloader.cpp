/*
 * Plays the receiving end of a firmware transfer, one MIDI message at a time. receive() sorts
 * messages by mode; in upgrade mode takeFrameByte() joins their bytes into a frame and
 * handleFrame() checks, records and answers it. Restarts are scheduled by the upgrade command or a
 * reset frame and carried out by advanceTo(), which the owner has to keep calling with the current
 * time. Once the unit has dropped off, it stays silent.
 */
#include "SimulatedBootloader.h"

#include <algorithm>
#include <numeric>

// Written from the wire format alone (not from the program's frame builders), so that a test
// against it checks the program's frames.
namespace
{
    constexpr int headerLength = 16;
    // A short frame is the header and a checksum: 16 + 1. A block frame adds a zero byte and the
    // image bytes: 16 + 1 + 512 + 1 = 530.
    constexpr int shortFrameLength = 17;
    constexpr int blockFrameLength = 530;
    constexpr int imageBytesPerBlock = 512;
    constexpr juce::uint8 blockFrame = 0x01;
    constexpr juce::uint8 eraseFrame = 0x00;
    constexpr juce::uint8 resetFrame = 0x02;
    constexpr juce::uint8 connectFrame = 0x7F;

    // The fixed first 14 bytes of the header; the command (index 14) and parameter (index 15)
    // follow.
    const juce::uint8 expectedHeader[] { 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55,
                                         0x1D, 0x03, 0x00, 0x49 };

    // Gives the code that the upgrade command is addressed to: 26 becomes 85, 2075 becomes 2058,
    // and others stay as they are. Version requests use the unit's own code instead.
    int codeOfFamily (int code)
    {
        if (code == 26 || code == 81) return 85;
        if (code == 2058 || (code >= 2073 && code <= 2078)) return 2058;
        return code;
    }
}

SimulatedBootloader::SimulatedBootloader (int code) : productCode (code) {}

void SimulatedBootloader::script (juce::uint8 frameCommand, Answer a, int occurrence)
{
    scripts[{ frameCommand, occurrence }] = a;
}

bool SimulatedBootloader::receive (const juce::MidiMessage& message)
{
    // True means taken, so the owner does not hand the message to the normal firmware.
    if (droppedOff)
        return true;

    const auto* data = message.getRawData();
    const Bytes bytes (data, data + message.getRawDataSize());

    if (! upgradeMode)
        return receiveInNormalMode (bytes);

    if (bytes.size() == 3 && bytes[0] == 0xEF && bytes[1] == 0x7F && bytes[2] == 0x7F)
    {
        // A wake message starts a new frame.
        ++wakeCount;
        // Bytes left over here belong to a frame that was never completed.
        if (! frame.empty())
            ++malformed;
        frame.clear();
    }
    else if (bytes.size() == 3 && bytes[0] == 0x9F && bytes[1] <= 0x0F && bytes[2] <= 0x0F)
    {
        // Each message carries two nibbles, high one first: 9F 05 0A gives 0x5A.
        takeFrameByte ((juce::uint8) ((bytes[1] << 4) | bytes[2]));
    }
    else if (isVersionRequest (bytes))
    {
        ++versionRequestCount;
        if (answersVersionRequests)
            sendVersion ({ 0, 0, 0, 0 });
    }
    else
    {
        ++malformed;
    }

    return true;
}

bool SimulatedBootloader::receiveInNormalMode (const Bytes& bytes)
{
    if (isVersionRequest (bytes))
    {
        ++versionRequestCount;
        if (answersVersionRequests)
            sendVersion (firmwareVersion);
        return true;
    }

    if (isUpgradeCommand (bytes))
    {
        ++upgradeCommandCount;
        // The reply goes first, because without a restart delay the restart happens inside
        // scheduleRestart().
        if (reply)
            reply ({ 0xEC, 0x2D, 0x01 }, ackDelayMs);
        scheduleRestart (true);
        return true;
    }

    return false;
}

bool SimulatedBootloader::isVersionRequest (const Bytes& b) const
{
    // The product code travels as two 7-bit halves: 2057 is sent as 10 09.
    return b.size() == 9 && b[0] == 0xF0 && b[1] == 0x1D && b[2] == 0x03
        && b[3] == ((productCode >> 7) & 0x7F) && b[4] == (productCode & 0x7F)
        && b[5] == 0x00 && b[6] == 0x01 && b[7] == 0x00 && b[8] == 0xF7;
}

bool SimulatedBootloader::isUpgradeCommand (const Bytes& b) const
{
    const auto family = codeOfFamily (productCode);
    const bool addressed = b.size() >= 8 && b[0] == 0xF0 && b[1] == 0x1D && b[2] == 0x03
                        && b[3] == ((family >> 7) & 0x7F) && b[4] == (family & 0x7F);

    if (! addressed)
        return false;

    // Two forms are accepted: eight bytes with 55 7F, or nine with 00 7F and then 7F or 7E.
    if (b.size() == 8)
        return b[5] == 0x55 && b[6] == 0x7F && b[7] == 0xF7;

    return b.size() == 9 && b[5] == 0x00 && b[6] == 0x7F && (b[7] == 0x7F || b[7] == 0x7E) && b[8] == 0xF7;
}

void SimulatedBootloader::takeFrameByte (juce::uint8 byte)
{
    frame.push_back (byte);

    if (frame.size() <= sizeof (expectedHeader))
    {
        // The header is checked as it arrives. After a wrong byte the next one is compared with
        // the header's start again, so one bad frame can raise the count several times.
        if (byte != expectedHeader[frame.size() - 1])
        {
            ++malformed;
            frame.clear();
        }

        return;
    }

    if (frame.size() < headerLength + 1)
        return;

    // Any command other than a block, even an unknown one, is read as a short frame and left for
    // handleFrame() to judge.
    const auto length = frame[14] == blockFrame ? blockFrameLength : shortFrameLength;

    if ((int) frame.size() == length)
    {
        handleFrame();
        frame.clear();
    }
}

void SimulatedBootloader::handleFrame()
{
    const auto command = frame[14];
    const auto parameter = frame[15];
    commands.push_back (command);

    // The checksum is the low byte of the sum of all bytes before it. A connect frame with
    // parameter 0 sums to 0x43A, so it ends in 3A.
    const auto sum = std::accumulate (frame.begin(), frame.end() - 1, 0u);
    const bool checksumOk = (sum & 0xFF) == frame.back();
    const bool knownCommand = command == connectFrame || command == eraseFrame
                           || command == blockFrame || command == resetFrame;

    if (! checksumOk || ! knownCommand || (command == blockFrame && frame[16] != 0x00))
    {
        ++malformed;
        answer (command, false);
        return;
    }

    // The block number wraps at 256, so block 256 carries 0. A refused block does not advance the
    // count and must be sent again with the same number.
    if (command == blockFrame && parameter != (blocksSinceErase & 0xFF))
    {
        ++malformed;
        answer (command, false);
        return;
    }

    // The frame is taken, unless the script makes the unit drop off first.
    const auto occurrence = occurrences[command]++;
    auto scripted = Answer::acknowledge;

    // A script for this very occurrence goes before one for every occurrence. Frames rejected
    // above are not counted as occurrences.
    if (auto it = scripts.find ({ command, occurrence }); it != scripts.end())
        scripted = it->second;
    else if (auto any = scripts.find ({ command, anyOccurrence }); any != scripts.end())
        scripted = any->second;

    if (scripted == Answer::dropOff)
    {
        droppedOff = true;
        if (onDropOff)
            onDropOff();
        return;
    }

    if (command == eraseFrame)
    {
        erases.push_back (parameter);
        image.clear();
        blocksSinceErase = 0;
    }
    else if (command == blockFrame && scripted != Answer::refuse)
    {
        // A block whose acknowledgement is withheld is stored too, so the next one expected is its
        // successor.
        blocks.push_back (parameter);
        image.insert (image.end(), frame.begin() + headerLength + 1, frame.begin() + headerLength + 1 + imageBytesPerBlock);
        ++blocksSinceErase;
    }

    if (scripted == Answer::acknowledge)
        answer (command, true);
    else if (scripted == Answer::refuse)
        answer (command, false);

    // A reset that is left unanswered still restarts the unit.
    if (command == resetFrame && scripted != Answer::refuse)
        scheduleRestart (staysInUpgradeModeAfterReset);
}

void SimulatedBootloader::answer (juce::uint8 command, bool accepted)
{
    if (reply)
        reply ({ 0x9F, command, (juce::uint8) (accepted ? 0x01 : 0x7F) }, ackDelayMs);
}

void SimulatedBootloader::sendVersion (const Version& v)
{
    if (reply)
        reply ({ 0xF0, 0x1D, 0x03, 0x00, 0x00, 0x00, 0x01,
                 (juce::uint8) v[0], (juce::uint8) v[1], (juce::uint8) v[2], (juce::uint8) v[3], 0xF7 },
               ackDelayMs);
}

void SimulatedBootloader::scheduleRestart (bool intoUpgradeMode)
{
    restartIntoUpgradeMode = intoUpgradeMode;
    // A single restart can be waiting; a later call replaces it.
    restartDueMs = nowMs + restartDelayMs;

    if (restartDelayMs <= 0)
        advanceTo (nowMs);
}

void SimulatedBootloader::advanceTo (juce::int64 now)
{
    nowMs = now;

    if (restartDueMs < 0 || now < restartDueMs || droppedOff)
        return;

    // Cleared before the callback, so a restart scheduled from there is not lost.
    restartDueMs = -1;
    frame.clear();

    // Needs the old mode, so it comes before the switch below: the version changes only on the way
    // from upgrade mode to the firmware.
    if (! restartIntoUpgradeMode && upgradeMode)
        firmwareVersion = versionAfterRestart;

    upgradeMode = restartIntoUpgradeMode;

    if (onRestart)
        onRestart (upgradeMode);
}
