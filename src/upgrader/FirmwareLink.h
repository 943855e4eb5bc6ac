#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// The MIDI firmware link's wire format: the frames that carry an image to a unit in upgrade mode
// (one byte per note-on on channel 16), the messages that wake a unit, put it into upgrade mode and
// ask for its firmware version, and the decoding of its answers. Pure functions: no ports, no waits.
namespace quorlax
{
    namespace FirmwareLink
    {
        constexpr int headerSize = 16;
        constexpr int shortFrameSize = 17;    // connect, erase, reset
        constexpr int blockSize = 512;        // image bytes per block frame
        constexpr int blockFrameSize = 530;

        constexpr juce::uint8 connectCommand = 0x7F;
        constexpr juce::uint8 eraseCommand = 0x00;
        constexpr juce::uint8 blockCommand = 0x01;
        constexpr juce::uint8 resetCommand = 0x02;

        // Velocity of a link answer that refuses a frame.
        constexpr juce::uint8 refusal = 0x7F;

        // Image sizes the link carries: at least one whole block, below two MiB.
        constexpr int minimumImageSize = blockSize;
        constexpr int maximumImageSize = 2 * 1024 * 1024 - 1;

        using ShortFrame = std::array<juce::uint8, shortFrameSize>;
        using BlockFrame = std::array<juce::uint8, blockFrameSize>;

        // A 17-byte frame with its checksum.
        ShortFrame makeShortFrame (juce::uint8 command, juce::uint8 parameter);
        ShortFrame makeConnectFrame();
        ShortFrame makeEraseFrame (int productCode);
        ShortFrame makeResetFrame();

        // Fills a block frame for block number blockNumber (taken modulo 256) with count image bytes
        // (0 to 512) from data; the rest of the 512 is filled with zeros. Nothing beyond data + count
        // is read.
        void fillBlockFrame (BlockFrame& frame, int blockNumber, const juce::uint8* data, int count);

        // The sum of the bytes modulo 256.
        juce::uint8 checksum (const juce::uint8* bytes, int count);

        // How one frame byte travels: note-on 9F, high nibble, low nibble.
        juce::MidiMessage byteMessage (juce::uint8 byte);

        // Pitch bend EF 7F 7F, sent before commands and the connect, erase and reset frames.
        juce::MidiMessage wakeMessage();

        // 71 (hex) for the product codes 94, 130, 182 and 183, 70 (hex) for every other code.
        int eraseParameter (int productCode);
    }

    // The code the upgrader's system-exclusive messages carry for a product code: each family of
    // units that shares a firmware answers to one code.
    int normaliseProductCode (int productCode);

    // The upgrade-mode command: F0 1D 03 h l 55 7F F7 for a length of 8 or less, else
    // F0 1D 03 h l 00 7F m F7, with h and l the normalised code's high and low 7 bits and m 7E for
    // the codes 157 and 158, 7F for the others.
    juce::MidiMessage makeUnitSysEx (int productCode, int length);
    juce::MidiMessage makeEnterUpgradeSysEx (int productCode);

    // F0 1D 03 H L 00 01 00 F7 with the product code itself (not normalised).
    juce::MidiMessage makeVersionRequest (int productCode);

    // A version reply F0 1D 03 x x 00 01 a b c d F7: true with the version a.bcd (0 when all four
    // are 0); false for any other message.
    bool decodeVersionReply (const juce::uint8* data, int size, float& version);
}
