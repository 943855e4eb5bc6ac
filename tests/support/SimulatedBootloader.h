#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <functional>
#include <map>
#include <vector>

// The upgrade side of a unit that takes its firmware over MIDI. In its normal mode it answers the
// version request with its firmware version and obeys the upgrade-mode command by restarting into
// upgrade mode. In upgrade mode it answers the version request with 0 and takes the firmware
// link's frames (one byte per note-on 9F hi lo): connect, erase, the image block by block, reset;
// it checks every frame (header, length, checksum, block order) and acknowledges it with 9F c v.
// The reset restarts it into its firmware, which may then report another version.
//
// Each frame command can be scripted to be answered late, not at all, refused (9F c 7F), or to
// make the unit drop off the bus. It stores the image it received, so a test compares it with the
// image byte for byte.
//
// It knows nothing about ports: replies go out through `reply`, restarts and drop-offs are
// reported to whoever owns it (who renames or removes the ports), and delayed restarts happen in
// advanceTo.
class SimulatedBootloader final
{
public:
    using Bytes = std::vector<juce::uint8>;
    using Version = std::array<int, 4>; // a.b.c.d as the version reply carries it

    enum class Answer
    {
        acknowledge,
        silent,
        refuse,
        dropOff
    };

    static constexpr int anyOccurrence = -1;

    explicit SimulatedBootloader (int productCode);

    // Where replies go, with how long after the message they leave.
    std::function<void (const Bytes&, int delayMs)> reply;

    // The unit restarts into upgrade mode (true) or into its firmware (false).
    std::function<void (bool upgradeMode)> onRestart;

    // The unit drops off the bus and takes nothing more.
    std::function<void()> onDropOff;

    // The answer to the n-th frame (0-based) of a command (7F connect, 00 erase, 01 block, 02
    // reset), or to every frame of it.
    void script (juce::uint8 frameCommand, Answer answer, int occurrence = anyOccurrence);
    void clearScript() { scripts.clear(); }

    Version firmwareVersion { 1, 2, 3, 4 };
    Version versionAfterRestart { 1, 2, 3, 4 };
    bool answersVersionRequests = true;
    bool staysInUpgradeModeAfterReset = false;
    int ackDelayMs = 0;
    int restartDelayMs = 100;

    // Starts in upgrade mode (as a unit left there by an interrupted upgrade).
    void startInUpgradeMode() { upgradeMode = true; }
    bool inUpgradeMode() const noexcept { return upgradeMode; }
    bool hasDroppedOff() const noexcept { return droppedOff; }

    // Takes one message from the program; false when it belongs to the unit's normal firmware.
    bool receive (const juce::MidiMessage& message);

    // Restarts that are due by this time happen now.
    void advanceTo (juce::int64 nowMs);

    // What the unit received: the image written since the last erase (whole blocks, with their fill
    // bytes), the block numbers in order, every frame's command in order, the erase parameters, and
    // the frames it found malformed.
    const Bytes& receivedImage() const noexcept { return image; }
    const std::vector<int>& blockNumbers() const noexcept { return blocks; }
    const std::vector<int>& frameCommands() const noexcept { return commands; }
    const std::vector<int>& eraseParameters() const noexcept { return erases; }
    int badFrames() const noexcept { return malformed; }
    int versionRequests() const noexcept { return versionRequestCount; }
    int upgradeCommands() const noexcept { return upgradeCommandCount; }
    int wakeMessages() const noexcept { return wakeCount; }

private:
    bool receiveInNormalMode (const Bytes& bytes);
    bool isVersionRequest (const Bytes& bytes) const;
    bool isUpgradeCommand (const Bytes& bytes) const;
    void takeFrameByte (juce::uint8 byte);
    void handleFrame();
    void answer (juce::uint8 command, bool accepted);
    void sendVersion (const Version& version);
    void scheduleRestart (bool intoUpgradeMode);

    const int productCode;
    bool upgradeMode = false;
    bool droppedOff = false;

    Bytes frame;
    Bytes image;
    std::vector<int> blocks, commands, erases;
    int blocksSinceErase = 0;
    int malformed = 0;
    int versionRequestCount = 0;
    int upgradeCommandCount = 0;
    int wakeCount = 0;

    std::map<std::pair<int, int>, Answer> scripts;
    std::map<int, int> occurrences;

    juce::int64 nowMs = 0;
    juce::int64 restartDueMs = -1;
    bool restartIntoUpgradeMode = false;
};
