/*
 * Pins the exact bytes that the message builders produce, so that a changed header, command number
 * or packing shows up as a differing list. Each test builds messages from plain values, copies the
 * raw bytes out and compares them with literals, position by position where a message is long. No
 * unit, port or clock takes part and nothing is kept between the tests.
 */
#include "unitlink/UnitMessages.h"

#include <gtest/gtest.h>

// The tests sit in a namespace of the file's own, so the message names they open (commit, store,
// status...) stay out of the other test files compiled in the same batch.
namespace UnitMessagesWireTest
{
using namespace NsTaldo::UnitMessages;

namespace
{
    // Widened to int, so that an expected list can also hold an int variable, such as the chunk
    // number further down, without a narrowing cast.
    std::vector<int> bytesOf (const juce::MidiMessage& message)
    {
        const auto* data = message.getRawData();
        return std::vector<int> (data, data + message.getRawDataSize());
    }

    // Every label is exactly 16 one-byte characters, "L0" and 14 dots for instance, so it passes
    // through unpadded and uncut. Dots keep it apart from the spaces the builder pads with.
    juce::StringArray twelveLabels (const juce::String& prefix)
    {
        juce::StringArray labels;

        for (int i = 0; i < 12; ++i)
            labels.add ((prefix + juce::String (i)).paddedRight ('.', 16));

        return labels;
    }
}

TEST (LinkUnitMessages, ShortMessagesMatchTheirWireForm)
{
    // A signature travels as three bytes, high byte first, each cut to seven bits because SysEx
    // data must stay below 0x80: 9022413 is 0x89ABCD and becomes 09 2B 4D. Bits above the 24th are
    // dropped, as 0x7FFFFFFF shows.
    struct Case { const char* name; juce::MidiMessage message; std::vector<int> expected; };
    // The slot stands in the bits from 5 up and the DAW below it: slot 2 with DAW 5 gives 0x45. In
    // the mode message DAW 0 goes out as 1, hence 0x61 for slot 3. The first flag is the highest
    // bit, so 0 1 0 gives 2.
    const Case cases[] = {
        { "query for an extender (Taldo-X3)",
          signatureMessage (true, signatureQuery, { 258, 8355711, 9022413 }),
          { 0xF0, 0x1D, 0x03, 0x10, 0x0A, 0x24, 0x00, 0x01, 0x02, 0x7F, 0x7F, 0x7F, 0x09, 0x2B, 0x4D, 0xF7 } },
        { "commit for the main unit",
          signatureMessage (false, commit, { 0, 1, 0x7FFFFFFF }),
          { 0xF0, 0x1D, 0x03, 0x10, 0x09, 0x27, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x7F, 0x7F, 0x7F, 0xF7 } },
        { "slot setting, slot 2, DAW 5, flags 0 1 0",
          slotSettingMessage (false, slotByte (2, 5), dawFlagsByte (0, 1, 0)),
          { 0xF0, 0x1D, 0x03, 0x10, 0x09, 0x2C, 0x45, 0x02, 0xF7 } },
        { "slot setting, slot 1, DAW 18, flags 1 1 1",
          slotSettingMessage (false, slotByte (1, 18), dawFlagsByte (1, 1, 1)),
          { 0xF0, 0x1D, 0x03, 0x10, 0x09, 0x2C, 0x32, 0x07, 0xF7 } },
        { "mode of slot 3 without DAW",
          slotModeMessage (false, slotByte (3, 0)),
          { 0xF0, 0x1D, 0x03, 0x10, 0x09, 0x2E, 0x61, 0x00, 0xF7 } },
        { "mode of slot 1 for an extender",
          slotModeMessage (true, slotByte (1, 3)),
          { 0xF0, 0x1D, 0x03, 0x10, 0x0A, 0x2E, 0x23, 0x00, 0xF7 } },
        { "wake", wakeMessage(), { 0xEF, 0x7F, 0x7F } },
        { "slot switch", commandMessage (slotSwitch, 0x65), { 0xEC, 0x22, 0x65 } },
        { "store", commandMessage (store, 1), { 0xEC, 0x2D, 0x01 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (bytesOf (c.message), c.expected);
    }
}

TEST (LinkUnitMessages, DataChunkCarriesItsSliceOfTheImage)
{
    // Eight slices of 224 bytes start at different values of this pattern (chunk 1 at 0x20), so a
    // slice taken from the wrong offset fails on its first byte.
    juce::Array<juce::uint8> image;

    for (int i = 0; i < slotImageSize; ++i)
        image.add ((juce::uint8) ((i * 7) & 0xFF));

    for (int chunk = 0; chunk < dataChunkCount; ++chunk)
    {
        SCOPED_TRACE (chunk);
        const auto bytes = bytesOf (dataChunkMessage (false, slotByte (1, 2), chunk, image));

        // 9 bytes of header, 224 of data and the closing 0xF7.
        ASSERT_EQ (bytes.size(), 234u);
        EXPECT_EQ (std::vector<int> (bytes.begin(), bytes.begin() + 9),
                   (std::vector<int> { 0xF0, 0x1D, 0x03, 0x10, 0x09, 0x25, 0x22, chunk, 0x08 }));
        EXPECT_EQ (bytes.back(), 0xF7);

        for (int i = 0; i < dataChunkSize; ++i)
            ASSERT_EQ (bytes[(size_t) (9 + i)], image[chunk * dataChunkSize + i]) << "byte " << i;
    }

    // A short image is sent with zero bytes beyond its end.
    image.resize (1700);
    // Chunk 7 starts at image byte 1568, so 132 real bytes are left of 1700. They end at message
    // index 140; 141 to 232 must be zero.
    const auto last = bytesOf (dataChunkMessage (true, slotByte (3, 1), 7, image));
    EXPECT_EQ (last[4], 0x0A);
    EXPECT_EQ (last[9 + 1700 - 1568 - 1], image[1699]);
    EXPECT_EQ (last[9 + 1700 - 1568], 0);
    EXPECT_EQ (last[232], 0);
}

TEST (LinkUnitMessages, TextsMessageCarriesTwelveLabelsOnTheMainUnitId)
{
    const auto labels = twelveLabels ("L");
    const auto bytes = bytesOf (textsMessage (3, 0, 9, labels));

    // 12 bytes of header, 12 labels of 16 bytes and the closing 0xF7.
    ASSERT_EQ (bytes.size(), 205u);
    EXPECT_EQ (std::vector<int> (bytes.begin(), bytes.begin() + 12),
               (std::vector<int> { 0xF0, 0x1D, 0x03, 0x10, 0x09, 0x26, 0x03, 0x01, 0x09, 0x0C, 0x02, 0x08 }));
    EXPECT_EQ (juce::String (juce::CharPointer_UTF8 ((const char*) textsMessage (3, 0, 9, labels).getRawData() + 12), 192),
               labels.joinIntoString ({}));
    EXPECT_EQ (bytes.back(), 0xF7);
}

TEST (LinkUnitMessages, EveryLabelTakesExactlySixteenBytes)
{
    // Label 1 loses its last byte, the X. Label 2 would need 18 bytes, so the euro sign is dropped
    // whole and a space fills byte 16, which keeps the text valid UTF-8.
    auto labels = twelveLabels ("L");
    labels.set (0, "SHORT");                                                         // padded
    labels.set (1, juce::String (juce::CharPointer_UTF8 ("\xc3\x9c" "BER  STRA\xc3\x9f" "E  X"))); // 15 characters, 17 bytes
    labels.set (2, juce::String (juce::CharPointer_UTF8 ("ABCDEFGHIJKLMNO\xe2\x82\xac")));  // euro sign would cross byte 16
    labels.set (3, {});

    const auto message = textsMessage (1, 4, 0, labels);
    ASSERT_EQ (message.getRawDataSize(), 205);
    const auto* text = (const char*) message.getRawData() + 12;

    // Points into the message's own buffer, so the message has to stay a named variable while
    // labels are read.
    auto labelAt = [text] (int i) { return std::string (text + 16 * i, 16); };

    EXPECT_EQ (labelAt (0), "SHORT           ");
    EXPECT_EQ (labelAt (1), "\xc3\x9c" "BER  STRA\xc3\x9f" "E  ");
    EXPECT_EQ (labelAt (2), "ABCDEFGHIJKLMNO ");
    EXPECT_EQ (labelAt (3), std::string (16, ' '));

    // Padding or cutting the first four must not shift the labels behind them.
    for (int i = 4; i < 12; ++i)
        EXPECT_EQ (labelAt (i), labels[i].toStdString()) << "label " << i;
}
}
