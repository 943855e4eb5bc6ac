#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

// What the units tell the program: acknowledgements of the messages of a send, and notifications
// (slot switch, fader lock). The MIDI input callback decodes each message into these process-wide
// values; the message thread polls them. Each value is written before the flag that announces it
// (release) and read after that flag (acquire), so no lock is needed.
namespace NsTaldo
{
    // An acknowledgement flag before any reply came.
    constexpr juce::uint8 noReply = 0xFF;

    // 0 failure, 1 success, noReply none yet; queryAck holds the mask of slots up to date instead
    // (bit 2 slot 1, bit 1 slot 2, bit 0 slot 3).
    extern std::atomic<juce::uint8> queryAck;
    extern std::atomic<juce::uint8> settingAck;
    extern std::atomic<juce::uint8> dataAck;
    extern std::atomic<juce::uint8> textsAck;
    extern std::atomic<juce::uint8> commitAck;
    extern std::atomic<juce::uint8> modeAck;
    extern std::atomic<juce::uint8> statusAck;

    // The unit switched to another slot (0 to 3).
    extern std::atomic<bool> unitSlotChanged;
    extern std::atomic<int> unitReportedSlot;

    // The unit reported the fader lock state of a slot (1 to 3); faderUnlocked is indexed by slot - 1.
    extern std::atomic<bool> faderLockChanged;
    extern std::atomic<int> faderLockSlot;
    extern std::array<std::atomic<bool>, 3> faderUnlocked;

    // Per slot 1..3 (indexed by slot - 1): a fader-lock report not passed on yet. Set before
    // faderLockChanged, so that reports of several slots before one tick are each passed on.
    extern std::array<std::atomic<bool>, 3> faderLockReported;

    // Every acknowledgement flag back to noReply.
    void resetAcknowledgements();

    // Decodes one message from a unit into the flags above; every other message is ignored.
    // Called on the MIDI thread by the link's input callback (which drops input while suspended).
    void handleUnitReply (const juce::MidiMessage& message);
    void handleUnitReply (const juce::uint8* data, int size);
}
