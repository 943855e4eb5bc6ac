/*
 * Checks the bytes that the upgrader puts on the MIDI wire and how it reads a unit's version
 * reply. Expected frames are written out as literals, so a change in layout, checksum or product
 * code mapping shows up as a byte difference. The frame makers return raw bytes, which
 * byteMessage() turns into MIDI messages one at a time, while the SysEx makers return complete
 * messages. No MIDI device is needed.
 */
#include "upgrader/FirmwareLink.h"

#include <gtest/gtest.h>

using namespace quorlax;
using Bytes = std::vector<juce::uint8>;

namespace
{
    template <size_t size>
    Bytes tail (const std::array<juce::uint8, size>& frame, size_t count)
    {
        return Bytes (frame.end() - (std::ptrdiff_t) count, frame.end());
    }

    Bytes bytesOf (const juce::MidiMessage& m)
    {
        return Bytes (m.getRawData(), m.getRawData() + m.getRawDataSize());
    }
}

TEST (UpgraderMidiLink, ConnectFrameAndItsLastByteOnTheWire)
{
    const auto frame = FirmwareLink::makeConnectFrame();
    // The last byte is the low byte of the sum of all bytes before it: ten times 0x55 is 0x352,
    // the next six add 0xE8, and 0x43A leaves 0x3A.
    const Bytes expected { 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55,
                           0x1D, 0x03, 0x00, 0x49, 0x7F, 0x00, 0x3A };

    EXPECT_EQ (Bytes (frame.begin(), frame.end()), expected);
    // A frame byte travels as two halves, because MIDI data bytes must stay below 0x80: 0x3A
    // becomes 0x03 and 0x0A.
    EXPECT_EQ (bytesOf (FirmwareLink::byteMessage (frame.back())), (Bytes { 0x9F, 0x03, 0x0A }));
    EXPECT_EQ (bytesOf (FirmwareLink::wakeMessage()), (Bytes { 0xEF, 0x7F, 0x7F }));
}

TEST (UpgraderMidiLink, EraseAndResetFramesEndWithParameterAndChecksum)
{
    // Codes 94, 130, 182 and 183 take parameter 0x71; the others here, even 5000 and -3, take
    // 0x70. The checksum rises by one along with the parameter, from 0x2B to 0x2C.
    struct Case { int code; Bytes ending; };
    const Case cases[] {
        { 2057, { 0x00, 0x70, 0x2B } }, { 2078, { 0x00, 0x70, 0x2B } }, { 4128, { 0x00, 0x70, 0x2B } },
        { 199,  { 0x00, 0x70, 0x2B } }, { 5000, { 0x00, 0x70, 0x2B } }, { -3,   { 0x00, 0x70, 0x2B } },
        { 94,   { 0x00, 0x71, 0x2C } }, { 130,  { 0x00, 0x71, 0x2C } }, { 182,  { 0x00, 0x71, 0x2C } },
        { 183,  { 0x00, 0x71, 0x2C } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.code);
        EXPECT_EQ (tail (FirmwareLink::makeEraseFrame (c.code), 3), c.ending);
    }

    EXPECT_EQ (tail (FirmwareLink::makeResetFrame(), 3), (Bytes { 0x02, 0x00, 0xBD }));
}

TEST (UpgraderMidiLink, BlockFramesCarryNumberImageAndChecksum)
{
    FirmwareLink::BlockFrame frame {};

    // 512 zero bytes as the first block.
    const std::vector<juce::uint8> zeros (512, 0);
    FirmwareLink::fillBlockFrame (frame, 0, zeros.data(), 512);
    EXPECT_EQ (tail (frame, 1), Bytes { 0xBC });
    EXPECT_EQ (frame[14], 0x01);
    EXPECT_EQ (frame[15], 0x00);
    EXPECT_EQ (frame[16], 0x00);

    // Block 256 carries number 0 again; a short block is filled with zeros, and the checksum covers
    // the fill. The source holds exactly the one image byte: nothing past it is read.
    frame.fill (0xEE);
    // The frame was just filled with 0xEE because the block before left zeros in it, which would
    // hide a missing zero fill.
    const std::vector<juce::uint8> oneByte { 0x42 };
    FirmwareLink::fillBlockFrame (frame, 256, oneByte.data(), 1);

    EXPECT_EQ (frame[15], 0x00);
    EXPECT_EQ (frame[17], 0x42);
    // Starts after the one image byte at index 17 and stops before the checksum.
    EXPECT_TRUE (std::all_of (frame.begin() + 18, frame.end() - 1, [] (juce::uint8 b) { return b == 0; }));
    // Number 0 and the zero fill add nothing to the sum, so it differs from the all-zero block by
    // the image byte alone: 0xBC + 0x42 = 0xFE.
    EXPECT_EQ (frame.back(), (juce::uint8) ((0xBC + 0x42) & 0xFF));

    FirmwareLink::fillBlockFrame (frame, 257, oneByte.data(), 1);
    EXPECT_EQ (frame[15], 0x01);
}

TEST (UpgraderMidiLink, UpgradeModeCommandsAndVersionRequest)
{
    // The two bytes after 0x03 carry the normalised code in groups of seven bits: 2057 is 16 x 128
    // + 9, hence 0x10 0x09. Lengths 8 and 3 give the same eight-byte message.
    struct Case { int code; int length; Bytes expected; };
    const Case cases[] {
        { 2057, 9, { 0xF0, 0x1D, 0x03, 0x10, 0x09, 0x00, 0x7F, 0x7F, 0xF7 } },
        { 2058, 9, { 0xF0, 0x1D, 0x03, 0x10, 0x0A, 0x00, 0x7F, 0x7F, 0xF7 } },
        { 2073, 9, { 0xF0, 0x1D, 0x03, 0x10, 0x0A, 0x00, 0x7F, 0x7F, 0xF7 } },
        { 2078, 9, { 0xF0, 0x1D, 0x03, 0x10, 0x0A, 0x00, 0x7F, 0x7F, 0xF7 } },
        { 157,  9, { 0xF0, 0x1D, 0x03, 0x01, 0x1D, 0x00, 0x7F, 0x7E, 0xF7 } },
        { 158,  9, { 0xF0, 0x1D, 0x03, 0x01, 0x1E, 0x00, 0x7F, 0x7E, 0xF7 } },
        { 26,   8, { 0xF0, 0x1D, 0x03, 0x00, 0x55, 0x55, 0x7F, 0xF7 } }, // normalised to 85
        { 81,   3, { 0xF0, 0x1D, 0x03, 0x00, 0x55, 0x55, 0x7F, 0xF7 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.code);
        EXPECT_EQ (bytesOf (makeUnitSysEx (c.code, c.length)), c.expected);
    }

    EXPECT_EQ (bytesOf (makeEnterUpgradeSysEx (2075)), bytesOf (makeUnitSysEx (2058, 9)));

    // The version request carries the code itself, not normalised.
    EXPECT_EQ (bytesOf (makeVersionRequest (2075)), (Bytes { 0xF0, 0x1D, 0x03, 0x10, 0x1B, 0x00, 0x01, 0x00, 0xF7 }));
    EXPECT_EQ (bytesOf (makeVersionRequest (26)), (Bytes { 0xF0, 0x1D, 0x03, 0x00, 0x1A, 0x00, 0x01, 0x00, 0xF7 }));
}

TEST (UpgraderMidiLink, NormalisedProductCodes)
{
    // Neighbouring codes can belong to different groups: 2072 goes to 2056 but 2075 to 2058, while
    // 2057 and 2079 stay as they are.
    const std::pair<int, int> cases[] {
        { 26, 85 }, { 81, 85 }, { 74, 73 }, { 324, 73 }, { 89, 79 }, { 79, 79 }, { 110, 110 }, { 114, 110 },
        { 126, 110 }, { 125, 101 }, { 177, 176 }, { 2056, 2056 }, { 2067, 2056 }, { 2072, 2056 },
        { 2057, 2057 }, { 2058, 2058 }, { 2075, 2058 }, { 2078, 2058 }, { 2079, 2079 }, { 4128, 4128 },
    };

    for (const auto& [code, expected] : cases)
        EXPECT_EQ (normaliseProductCode (code), expected) << code;
}

TEST (UpgraderMidiLink, VersionReplies)
{
    const auto decode = [] (Bytes bytes, float& version) { return decodeVersionReply (bytes.data(), (int) bytes.size(), version); };
    float version = -1.0f;

    EXPECT_TRUE (decode ({ 0xF0, 0x1D, 0x03, 0x00, 0x00, 0x00, 0x01, 0x01, 0x02, 0x03, 0x04, 0xF7 }, version));
    // The four bytes before 0xF7 are the whole number and three decimals: 1, 2, 3, 4 give 1.234.
    // The comparison is exact, so a calculation that rounds differently would fail.
    EXPECT_EQ (version, 1.234f);

    // The x bytes may hold anything.
    EXPECT_TRUE (decode ({ 0xF0, 0x1D, 0x03, 0x7F, 0x12, 0x00, 0x01, 0x02, 0x00, 0x00, 0x00, 0xF7 }, version));
    EXPECT_EQ (version, 2.0f);

    EXPECT_TRUE (decode ({ 0xF0, 0x1D, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0xF7 }, version));
    EXPECT_EQ (version, 0.0f);

    // The marker shows at the end that refused replies leave version untouched. The replies are
    // one digit short, have 0x02 instead of 0x01 before the digits, and have 0x04 instead of 0x03
    // as third byte.
    version = -1.0f;
    EXPECT_FALSE (decode ({ 0xF0, 0x1D, 0x03, 0x00, 0x00, 0x00, 0x01, 0x01, 0x02, 0x03, 0xF7 }, version));
    EXPECT_FALSE (decode ({ 0xF0, 0x1D, 0x03, 0x00, 0x00, 0x00, 0x02, 0x01, 0x02, 0x03, 0x04, 0xF7 }, version));
    EXPECT_FALSE (decode ({ 0xF0, 0x1D, 0x04, 0x00, 0x00, 0x00, 0x01, 0x01, 0x02, 0x03, 0x04, 0xF7 }, version));
    EXPECT_EQ (version, -1.0f);
}
