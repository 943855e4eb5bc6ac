#include "support/UnitLinkFixture.h"
#include "unitlink/SlotTables.h"
#include "unitlink/UnitMessageBuilders.h"

#include <gtest/gtest.h>

using namespace NsTaldo;

namespace
{
    std::vector<int> bytesOf (const juce::MidiMessage& message)
    {
        const auto* data = message.getRawData();
        return std::vector<int> (data, data + message.getRawDataSize());
    }
}

// The messages of a send take what the encoder produced for the target's model.
TEST (LinkUnitMessageBuilders, MessagesCarryTheEncodedSlotOfTheTargetsModel)
{
    fillSlotTablesWithPatterns();
    FixedSlotSource source;
    source.daws = { 0, 5, 9 };
    source.flags[1] = { 0, 1, 0 };

    // Taldo-X3 (2074) is model 4: its signatures stand at 9 to 11.
    slotSignatures[9] = 258;
    slotSignatures[10] = 8355711;
    slotSignatures[11] = 9022413;
    EXPECT_EQ (bytesOf (buildSignatureMessage (2074, 0x24)),
               (std::vector<int> { 0xF0, 0x1D, 0x03, 0x10, 0x0A, 0x24, 0x00, 0x01, 0x02, 0x7F, 0x7F, 0x7F, 0x09, 0x2B, 0x4D, 0xF7 }));

    EXPECT_EQ (bytesOf (buildSlotSettingMessage (2057, 2, true, source)),
               (std::vector<int> { 0xF0, 0x1D, 0x03, 0x10, 0x09, 0x2C, 0x45, 0x02, 0xF7 }));
    EXPECT_EQ (bytesOf (buildSlotSettingMessage (2057, 1, false, source)),
               (std::vector<int> { 0xF0, 0x1D, 0x03, 0x10, 0x09, 0x2E, 0x21, 0x00, 0xF7 }));

    // Data chunk 7 of slot 1 of the Taldo-X4 (2075, model 5): the last 224 bytes of its image.
    const auto chunk = bytesOf (buildDataChunkMessage (2075, 1, 7, source));
    const auto& image = packedSlotBlocks[12];
    ASSERT_EQ (chunk.size(), 234u);
    EXPECT_EQ (chunk[7], 0x07);
    EXPECT_EQ (chunk[8], 0x08);
    EXPECT_EQ (std::vector<int> (chunk.begin() + 9, chunk.end() - 1), std::vector<int> (image.end() - 224, image.end()));

    // Texts chunk 10 of slot 3: list 29, on the main unit's id whatever the target.
    const auto texts = buildTextsMessage (3, 10, source);
    const auto textBytes = bytesOf (texts);
    EXPECT_EQ (std::vector<int> (textBytes.begin(), textBytes.begin() + 12),
               (std::vector<int> { 0xF0, 0x1D, 0x03, 0x10, 0x09, 0x26, 0x03, 0x09, 0x09, 0x0C, 0x02, 0x08 }));
    EXPECT_EQ (juce::String ((const char*) texts.getRawData() + 12, 192), slotButtonLabels[29].joinIntoString ({}));
}
