#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// The bytes of the unit protocol, built from plain values: system-exclusive messages that carry a
// slot's settings, data, button texts and signatures, and the short commands that travel as
// pitch-bend messages. Nothing here reads program state or touches a port.
namespace NsTaldo::UnitMessages
{
    // Commands of the system-exclusive messages and of the short commands.
    enum Command : int
    {
        slotSwitch     = 0x22,
        faderLock      = 0x23,
        signatureQuery = 0x24,
        dataChunk      = 0x25,
        labelTexts     = 0x26,
        commit         = 0x27,
        handshake      = 0x2A,
        slotSetting    = 0x2C,
        store          = 0x2D,
        slotMode       = 0x2E,
        status         = 0x2F
    };

    constexpr int slotImageSize     = 1792;
    constexpr int dataChunkCount    = 8;
    constexpr int dataChunkSize     = 224;
    constexpr int textsChunkCount   = 10;
    constexpr int labelsPerChunk    = 12;
    constexpr int labelSize         = 16;
    constexpr int textsChunkSize    = labelsPerChunk * labelSize; // 192

    // Slot in bits 5 and 6, DAW in bits 0 to 4 (a DAW of 0 is sent as 1).
    juce::uint8 slotByte (int slot, int dawNumber);

    // The three DAW-layer flags of a slot as one byte.
    juce::uint8 dawFlagsByte (int flag1, int flag2, int flag3);

    // The header F0 1D 03 10 (09 main unit, 0A extender) and the command.
    juce::MidiMessage signatureMessage (bool toExtender, int command, const std::array<int, 3>& signatures);
    juce::MidiMessage slotSettingMessage (bool toExtender, juce::uint8 slotByteValue, juce::uint8 flagsByte);
    juce::MidiMessage slotModeMessage (bool toExtender, juce::uint8 slotByteValue);

    // Chunk 0 to 7 of a slot image: bytes chunk * 224 on; bytes beyond the image's end are 00.
    juce::MidiMessage dataChunkMessage (bool toExtender, juce::uint8 slotByteValue, int chunk,
                                        const juce::Array<juce::uint8>& image);

    // Chunk 0 to 9 of a slot's button texts, always addressed to the main unit. Each label takes
    // exactly 16 bytes of UTF-8: shorter ones are padded with blanks, longer ones are cut at the
    // last whole character that fits, so one label never moves the others.
    juce::MidiMessage textsMessage (int slot, int dawNumber, int chunk, const juce::StringArray& labels);

    // The 16 bytes one label takes in a texts message.
    std::array<juce::uint8, labelSize> encodeLabel (const juce::String& label);

    // Short commands: the wake message EF 7F 7F, then EC command value.
    juce::MidiMessage wakeMessage();
    juce::MidiMessage commandMessage (int command, int value);
}
