#pragma once

#include "SimulatedBootloader.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <vector>

// A Taldo unit's firmware as far as the link protocol goes: it takes what the program sends on
// the unit's link port, keeps its three slots (images, texts, settings, signatures), answers the
// signature query with the mask of the slots whose signatures match, and acknowledges every
// message. Each message can be scripted to be answered late, refused, answered with a status reply
// only, not answered at all, or to unplug the unit.
//
// Like a real unit it takes only what its firmware knows: a message of an odd number of USB-MIDI
// packets only right after the wake marker EF 7F 7F, label texts and slot settings only on the
// main unit, slot bytes with a DAW of 1 to 18, and the short commands 22, 2A, 2D (and 23 on an
// extender). Anything else is counted as unexpected and not answered. With a clock, its USB-MIDI
// link is modelled too: the link carries linkPacketsPerMs packets a millisecond into a buffer of
// linkBufferPackets; a message that does not fit because it came too soon after the ones before
// is lost, as a real unit's buffer would lose it, and counted as dropped.
//
// The unit knows nothing about ports: replies go out through toProgram, and delayed replies are
// released by advanceTo (wired to a clock by whoever owns the unit).
class SimulatedUnit final
{
public:
    using Bytes = std::vector<juce::uint8>;

    // One reply: its bytes and how long after the message it goes out.
    struct Reply
    {
        Bytes bytes;
        int delayMs = 0;
    };

    // What the unit does with one message.
    struct Behaviour
    {
        bool acknowledge = true;     // the normal answer (the mask for a query, 01 otherwise)
        int acknowledgeDelayMs = 0;
        std::vector<Reply> extraReplies; // sent before the normal answer
        bool unplug = false;         // the unit disappears on receiving the message

        static Behaviour answerAtOnce();
        static Behaviour answerAfter (int delayMs);
        static Behaviour refuse();                       // 9A c 00
        static Behaviour statusReplyOnly (int value);    // 9A 2F value
        static Behaviour statusCommandOnly (int command, int value); // EC command value
        static Behaviour silent();
        static Behaviour unplugged();

        // The status message EC command value first, then the normal answer.
        static Behaviour statusThenAnswer (int command, int value);
    };

    static constexpr int anyOccurrence = -1;
    static constexpr int linkPacketsPerMs = 8;
    static constexpr int linkBufferPackets = 96;

    explicit SimulatedUnit (int productId = 2057);

    // Where the unit's replies go (the program's input port).
    std::function<void (const juce::MidiMessage&)> toProgram;

    // When set, every reply goes here with its delay instead, and the transport times it.
    std::function<void (const juce::MidiMessage&, int delayMs)> toProgramAfter;

    // Called when a scripted unplug happens; the owner removes the unit's ports.
    std::function<void()> onUnplug;

    // The time in milliseconds at which messages arrive; when set, the link is modelled.
    std::function<juce::int64()> clock;

    // Behaviour for the n-th message (0-based) of a command, or for every message of it.
    void script (int command, Behaviour behaviour, int occurrence = anyOccurrence);
    void clearScript();

    // Signatures the unit holds for slots 1 to 3 (as the 21 bits that travel).
    void setStoredSignatures (const std::array<int, 3>& signatures);
    const std::array<int, 3>& storedSignatures() const noexcept { return signatures; }

    // Takes one message from the program.
    void receive (const juce::MidiMessage& message);

    // Sends the delayed replies that are due at this time.
    void advanceTo (juce::int64 nowMs);

    // The unit's own buttons: a switch to slot 1..3 is reported as EC 22 (slot, DAW), a slot's fader
    // lock as EC 23 (slot, unlocked). Any slot value goes out as given, so tests can send bad ones.
    void pressSlotButton (int slot);
    void pressFaderLockButton (int slot, bool unlocked);

    // Plugged back in after an unplug: it answers again and keeps what it had stored.
    void plugBackIn() { unpluggedNow = false; }

    // Everything the unit received, in order, and the commands of it (sysex command byte, EC command,
    // or 0xEF for a wake message).
    const std::vector<Bytes>& received() const noexcept { return log; }
    std::vector<int> receivedCommands() const;
    void clearReceived() { log.clear(); }

    // What the unit now holds for slot 1..3.
    const Bytes& slotImage (int slot) const { return images[(size_t) slot - 1]; }
    juce::String slotTexts (int slot) const;
    int slotFlags (int slot) const { return flags[(size_t) slot - 1]; }
    int slotDaw (int slot) const { return daws[(size_t) slot - 1]; }
    int lastSwitchValue() const noexcept { return switchValue; }
    int unexpectedMessages() const noexcept { return unexpected; }
    int droppedMessages() const noexcept { return dropped; }
    bool isUnplugged() const noexcept { return unpluggedNow; }

    // The unit's upgrade side: version requests, the upgrade-mode command and, in upgrade mode,
    // everything the unit receives. Its replies leave like the unit's own; a drop-off unplugs the
    // unit. Whoever owns the unit renames its ports on bootloader.onRestart.
    SimulatedBootloader bootloader;

private:
    void handleSysex (const Bytes& bytes);
    void handleShortCommand (int command, int value);
    void respond (int command, const Bytes& normalAnswer);
    void send (const Bytes& bytes, int delayMs);
    Behaviour behaviourFor (int command);
    bool linkTakes (size_t messageSize);

    int deviceIdByte;
    std::array<int, 3> signatures {};
    std::array<Bytes, 3> images;
    std::array<std::array<Bytes, 10>, 3> texts;
    std::array<int, 3> flags {};
    std::array<int, 3> daws {};
    int switchValue = -1;
    int unexpected = 0;
    int dropped = 0;
    bool unpluggedNow = false;
    bool afterWake = false;
    double linkFill = 0;
    juce::int64 linkTime = 0;

    std::vector<Bytes> log;
    std::map<int, int> occurrences;
    std::map<std::pair<int, int>, Behaviour> scripts;

    struct PendingReply { juce::int64 dueMs; Bytes bytes; };
    std::deque<PendingReply> pending;
    juce::int64 currentMs = 0;
};
