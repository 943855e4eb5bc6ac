/*
 * Builds the frames and messages that take a unit through an upgrade, and reads its version reply.
 * Short frames and block frames share one 16-byte header and end in a checksum over everything
 * before it, so the checksum has to be filled in last; byteMessage then turns each frame byte into
 * a message of its own. The upgrade commands carry the normalised product code, the version
 * request the raw one. Nothing here keeps state between calls.
 */
#include "upgrader/FirmwareLink.h"

#include <algorithm>
#include <cstring>

namespace quorlax
{
    namespace FirmwareLink
    {
        namespace
        {
            // 55 ten times, then 1D 03 00 49; bytes 14 and 15 are the command and its parameter.
            template <size_t size>
            void fillHeader (std::array<juce::uint8, size>& frame, juce::uint8 command, juce::uint8 parameter)
            {
                std::fill (frame.begin(), frame.begin() + 10, juce::uint8 { 0x55 });
                frame[10] = 0x1D;
                frame[11] = 0x03;
                frame[12] = 0x00;
                frame[13] = 0x49;
                frame[14] = command;
                frame[15] = parameter;
            }
        }

        // Sums in an unsigned int and cuts to 8 bits only at the end. For the connect frame that
        // is 10 * 0x55 + 0x1D + 0x03 + 0x49 + 0x7F = 1082, which leaves 0x3A.
        juce::uint8 checksum (const juce::uint8* bytes, int count)
        {
            unsigned int sum = 0;

            for (int i = 0; i < count; ++i)
                sum += bytes[i];

            return static_cast<juce::uint8> (sum & 0xFF);
        }

        ShortFrame makeShortFrame (juce::uint8 command, juce::uint8 parameter)
        {
            ShortFrame frame {};
            fillHeader (frame, command, parameter);
            frame[headerSize] = checksum (frame.data(), headerSize);
            return frame;
        }

        ShortFrame makeConnectFrame() { return makeShortFrame (connectCommand, 0x00); }
        ShortFrame makeResetFrame()   { return makeShortFrame (resetCommand, 0x00); }

        ShortFrame makeEraseFrame (int productCode)
        {
            return makeShortFrame (eraseCommand, static_cast<juce::uint8> (eraseParameter (productCode)));
        }

        // The header takes bytes 0 to 15, a zero byte 16, the image 17 to 528 and the checksum
        // 529. Block 300 travels as number 44.
        void fillBlockFrame (BlockFrame& frame, int blockNumber, const juce::uint8* data, int count)
        {
            // Clamped before the copy, so that a larger count stays within the image area and a
            // negative one gives a block of zeros.
            count = juce::jlimit (0, blockSize, count);

            fillHeader (frame, blockCommand, static_cast<juce::uint8> (blockNumber & 0xFF));
            frame[headerSize] = 0x00;

            auto* image = frame.data() + headerSize + 1;
            if (count > 0)
                std::memcpy (image, data, static_cast<size_t> (count));

            // The caller's frame may still hold an earlier block, so the rest is cleared, and
            // before the checksum, which covers it too.
            std::fill (image + count, image + blockSize, juce::uint8 { 0 });
            frame[blockFrameSize - 1] = checksum (frame.data(), blockFrameSize - 1);
        }

        // MIDI data bytes end at 0x7F, hence the two nibbles: 0x1D goes out as 9F 01 0D. A low
        // nibble of 0 gives velocity 0, which MIDI otherwise reads as a note-off, so such messages
        // must not be filtered out.
        juce::MidiMessage byteMessage (juce::uint8 byte)
        {
            return juce::MidiMessage (0x9F, byte >> 4, byte & 0x0F);
        }

        juce::MidiMessage wakeMessage()
        {
            return juce::MidiMessage (0xEF, 0x7F, 0x7F);
        }

        int eraseParameter (int productCode)
        {
            switch (productCode)
            {
                case 94: case 130: case 182: case 183: return 0x71;
                default:                               return 0x70;
            }
        }
    }

    // A code in no group comes back unchanged, as does the code that stands for a group, so
    // normalising twice is harmless. 2070 gives 2056, 2075 gives 2058.
    int normaliseProductCode (int code)
    {
        if (code == 26 || code == 81)                               return 85;
        if (code == 74 || code == 75 || code == 99 || code == 324)  return 73;
        if (code == 79 || code == 89)                               return 79;
        if ((code >= 110 && code <= 114) || code == 126)            return 110;
        if (code == 125)                                            return 101;
        if (code == 176 || code == 177)                             return 176;
        if (code == 2056 || (code >= 2067 && code <= 2072))         return 2056;
        if (code == 2058 || (code >= 2073 && code <= 2078))         return 2058;
        return code;
    }

    // length only chooses between the two forms. 2075 becomes 2058, which is 16 * 128 + 10, so
    // high is 0x10 and low 0x0A.
    juce::MidiMessage makeUnitSysEx (int productCode, int length)
    {
        const auto code = normaliseProductCode (productCode);
        const auto high = static_cast<juce::uint8> ((code >> 7) & 0x7F);
        const auto low = static_cast<juce::uint8> (code & 0x7F);

        if (length <= 8)
        {
            const juce::uint8 bytes[] { 0xF0, 0x1D, 0x03, high, low, 0x55, 0x7F, 0xF7 };
            return juce::MidiMessage (bytes, (int) sizeof (bytes));
        }

        const juce::uint8 mode = (productCode == 157 || productCode == 158) ? 0x7E : 0x7F;
        const juce::uint8 bytes[] { 0xF0, 0x1D, 0x03, high, low, 0x00, 0x7F, mode, 0xF7 };
        return juce::MidiMessage (bytes, (int) sizeof (bytes));
    }

    juce::MidiMessage makeEnterUpgradeSysEx (int productCode)
    {
        return makeUnitSysEx (productCode, 9);
    }

    // Here 2075 keeps its own low bits and goes out as 0x10 0x1B.
    juce::MidiMessage makeVersionRequest (int productCode)
    {
        const auto high = static_cast<juce::uint8> ((productCode / 128) & 0x7F);
        const auto low = static_cast<juce::uint8> (productCode & 0x7F); // code modulo 128
        const juce::uint8 bytes[] { 0xF0, 0x1D, 0x03, high, low, 0x00, 0x01, 0x00, 0xF7 };
        return juce::MidiMessage (bytes, (int) sizeof (bytes));
    }

    bool decodeVersionReply (const juce::uint8* data, int size, float& version)
    {
        // The size comes first, so no byte is read from a shorter message. Bytes 3 and 4 are not
        // compared, and version stays untouched on false.
        if (size != 12 || data[0] != 0xF0 || data[1] != 0x1D || data[2] != 0x03 || data[5] != 0x00 || data[6] != 0x01)
            return false;

        const int a = data[7], b = data[8], c = data[9], d = data[10];

        if (a == 0 && b == 0 && c == 0 && d == 0)
        {
            version = 0.0f;
            return true;
        }

        // Rounded to single precision twice, as the units' own tools read their version.
        const auto major = static_cast<float> (a + b * 0.1 + c * 0.01);
        // The digits 1, 2, 3, 4 give 1.23 first and then 1.234; adding all four in one step could
        // round to a different float.
        version = static_cast<float> (static_cast<double> (major) + d * 0.001);
        return true;
    }
}
