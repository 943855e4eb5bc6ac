/*
 * Checks how controls in the document become the byte image, button labels and signature of a
 * slot. Some tests call the record encoder or the packer directly; the others edit the document,
 * set slotChanged and run encodeSlotData, then read the global slot tables. Those tables and the
 * one document are shared, so SetUp brings them back to a known state before each test. Expected
 * records are built from the DAW's factory block, with just the bytes that the control's action
 * replaces written over it.
 */
#include "document/DocumentIds.h"
#include "document/EditorValues.h"
#include "document/FactoryTables.h"
#include "document/MappingDocument.h"
#include "unitlink/LinkState.h"
#include "unitlink/SineHash.h"
#include "unitlink/SlotEncoder.h"
#include "unitlink/SlotTables.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace NsTaldo;

namespace
{
    using Bytes = std::array<int, 7>;

    // Widens the seven record bytes to ints in an array, which compares as a whole and prints as
    // numbers when a test fails.
    Bytes bytesOf (const ControlRecord& r)
    {
        Bytes b {};
        for (size_t i = 0; i < 7; ++i)
            b[i] = r.bytes[i];
        return b;
    }

    // controlRecordIndex turns a control id into its row in the factory block, so the id must be
    // one that has a record.
    Bytes factoryBytes (int daw, int controlId)
    {
        return bytesOf (factoryRecordsOf (daw)[controlRecordIndex (controlId)]);
    }

    // One document for the suite: building the full store takes a while.
    class LinkSlotEncoder : public ::testing::Test
    {
    protected:
        // Runs once before the first test of the suite, so a change to the document lasts into the
        // next test unless SetUp undoes it.
        static void SetUpTestSuite() { document = new MappingDocument(); }
        static void TearDownTestSuite() { delete document; document = nullptr; }

        // slotChanged is not set here, so a test that calls encodeSlotData sets it first.
        // Rebuilding the default store drops the DAWs and control edits of the test before.
        void SetUp() override
        {
            resetEditorValues();
            resetSlotTables();
            slotPendingSend = { false, false, false };
            document->buildDefaultStore();
        }

        // Model comes first here but last in the document's own getters; both are ints, so the
        // compiler will not catch a swap. DAW 0 leaves the slot without one.
        static void setDaw (int model, int slot, int daw)
        {
            document->getSlotTree (slot, model).setProperty (DocIds::current, daw, nullptr);
        }

        static juce::ValueTree control (int model, int slot, int id)
        {
            return document->getControlTree (id, slot, model);
        }

        // The tree is passed by value, but a ValueTree copy refers to the same node, so the edit
        // reaches the document. The null argument means no undo manager.
        static void set (juce::ValueTree c, std::initializer_list<std::pair<juce::Identifier, juce::var>> properties)
        {
            for (const auto& p : properties)
                c.setProperty (p.first, p.second, nullptr);
        }

        // Encodes one control into a fresh copy of the DAW's factory block and returns its record.
        static Bytes encodeOne (int daw, int slotIndex, int controlId, const juce::ValueTree& c)
        {
            auto record = factoryRecordsOf (daw)[controlRecordIndex (controlId)];
            encodeControlRecord (record, c, controlId, slotIndex, daw);
            return bytesOf (record);
        }

        static MappingDocument* document;
    };

    MappingDocument* LinkSlotEncoder::document = nullptr;
}

// Runs each action kind through the record encoder alone, without the slot tables or labels.
TEST_F (LinkSlotEncoder, ControlRecordsFollowTheirActionKind)
{
    struct Case
    {
        const char* name;
        // slotIndex counts from 0 and lands in the high nibble of byte 0: index 1 gives 0x19 for a
        // note, index 2 gives 0x2B for a controller. The hotkey rows keep 4 there whatever the
        // slot.
        int daw, slotIndex, controlId;
        std::vector<std::pair<juce::Identifier, juce::var>> properties;
        std::vector<std::pair<int, int>> expected; // byte index, value; other bytes keep the factory's
    };

    using namespace DocIds;
    // MIDI channels count from 1 in the document and from 0 in the record, so controller channel 3
    // gives 0xB2. Channels outside 1 to 16 go to the nearest end: 17 gives 0x9F. A HUI switch
    // number without an entry still writes bytes 0 and 1 and leaves the rest as the factory has
    // them.
    const std::vector<Case> cases = {
        { "func in Bitwig", 1, 1, 40, { { valueType, "func" }, { value, 0x22 } },
          { { 0, 0x19 }, { 1, 0x90 }, { 2, 0x22 }, { 3, 0x7F } } },
        { "func in Pro Tools takes the HUI switch", 3, 0, 40, { { valueType, "func" }, { value, 1 } },
          { { 0, 0x0B }, { 1, 0xB0 }, { 2, 0x0F }, { 3, 0x0E }, { 4, 0x2F }, { 5, 0x43 }, { 6, 0x03 } } },
        { "hui in Cubase", 2, 2, 60, { { valueType, "hui" }, { value, 62 } },
          { { 0, 0x2B }, { 1, 0xB0 }, { 2, 0x0F }, { 3, 0x1D }, { 4, 0x2F }, { 5, 0x00 }, { 6, 0x40 } } },
        { "hui switch 0 keeps the factory bytes", 3, 0, 40, { { valueType, "hui" }, { value, 0 } },
          { { 0, 0x0B }, { 1, 0xB0 } } },
        { "hui switch 113 keeps the factory bytes", 3, 0, 40, { { valueType, "hui" }, { value, 113 } },
          { { 0, 0x0B }, { 1, 0xB0 } } },
        { "hui value -1 keeps the factory bytes", 1, 0, 40, { { valueType, "hui" }, { value, -1 } },
          { { 0, 0x0B }, { 1, 0xB0 } } },
        { "hui switch beyond the table keeps the factory bytes", 1, 0, 40, { { valueType, "hui" }, { value, 200 } },
          { { 0, 0x0B }, { 1, 0xB0 } } },
        { "hui fader", 3, 1, 185, { { valueType, "hui" }, { value, 5 } },
          { { 0, 0x1B }, { 1, 0xB0 }, { 2, 0x05 }, { 3, 0x25 } } },
        { "hui knob", 3, 2, 166, { { valueType, "func" }, { value, 3 } },
          { { 0, 0x2B }, { 1, 0xB0 }, { 2, 0x43 }, { 4, 0x40 } } },
        { "midi knob 171 in Bitwig", 1, 0, 171, { { valueType, "midi" }, { type, "cc" }, { chan, 3 }, { value, 20 } },
          { { 0, 0x0B }, { 1, 0xB2 }, { 2, 20 }, { 3, 0x41 } } },
        { "midi knob 165 in Bitwig", 1, 1, 165, { { valueType, "midi" }, { type, "cc" }, { chan, 1 }, { value, 21 } },
          { { 0, 0x1B }, { 1, 0xB0 }, { 2, 21 }, { 3, 0x01 } } },
        { "midi 171 is a button in Pro Tools", 3, 0, 171, { { valueType, "midi" }, { type, "note" }, { chan, 16 }, { value, 60 } },
          { { 0, 0x09 }, { 1, 0x9F }, { 2, 60 }, { 3, 0x7F } } },
        { "midi pitch bend fader keeps byte 3", 1, 2, 182, { { valueType, "midi" }, { type, "pitch" }, { chan, 2 }, { value, 0 } },
          { { 0, 0x2E }, { 1, 0xE1 }, { 2, 0 } } },
        { "hotkey with ctrl and cmd", 1, 1, 50, { { valueType, "hotkey" }, { ctrl, 1 }, { cmd, 1 }, { key, 4 } },
          { { 0, 0x49 }, { 1, 0 }, { 2, 4 }, { 3, 0 } } },
        { "hotkey with shift and alt", 1, 2, 50, { { valueType, "hotkey" }, { shift, 1 }, { alt, 1 }, { key, 0x3A } },
          { { 0, 0x46 }, { 1, 0 }, { 2, 0x3A }, { 3, 0 } } },
        { "null", 1, 2, 50, { { valueType, "null" } }, { { 0, 0x20 }, { 1, 0 }, { 2, 0 } } },
        // Numbers from a file as it loads them (text), outside their ranges: held to the range.
        { "midi channel far below the range", 1, 0, 40, { { valueType, "midi" }, { type, "note" }, { chan, "-2147483648" }, { value, "60" } },
          { { 0, 0x09 }, { 1, 0x90 }, { 2, 60 }, { 3, 0x7F } } },
        { "midi channel above the range", 1, 0, 40, { { valueType, "midi" }, { type, "note" }, { chan, "17" }, { value, "-1" } },
          { { 0, 0x09 }, { 1, 0x9F }, { 2, 0xFF }, { 3, 0x7F } } },
        { "hotkey modifiers outside 0 and 1", 1, 0, 50, { { valueType, "hotkey" }, { alt, "-1" }, { shift, "1073741824" }, { ctrl, "-2147483648" }, { cmd, "-1" }, { key, "2147483647" } },
          { { 0, 0x4A }, { 1, 0 }, { 2, 0xFF }, { 3, 0 } } },
        { "nil keeps the factory record", 1, 2, 50, { { valueType, "nil" } }, {} },
        { "mouse keeps the factory record", 1, 2, 50, { { valueType, "mouse" }, { value, 9 } }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A loose element outside the document, so the encoder sees the listed properties and no
        // defaults from the store.
        juce::ValueTree element (DocIds::ctl);

        for (const auto& p : c.properties)
            element.setProperty (p.first, p.second, nullptr);

        // Starting from the factory record also checks the bytes a case does not list: a stray
        // write to one of them fails the comparison.
        auto expected = factoryBytes (c.daw, c.controlId);

        for (auto [index, value] : c.expected)
            expected[(size_t) index] = value;

        EXPECT_EQ (encodeOne (c.daw, c.slotIndex, c.controlId, element), expected);
    }
}

// Seven record bytes become eight packed ones: 0x9A in byte 1 turns into 0x09 and 0x0A, the other
// bytes go through whole. 224 records therefore fill 1792 bytes.
TEST_F (LinkSlotEncoder, PackingSplitsByteOneIntoNibbles)
{
    SlotRecords records {};
    // The first and last rows are filled and the rest stay zero, so the zero count below shows
    // that nothing spilled into the rows between.
    records[0] = ControlRecord { { 0x19, 0x9A, 1, 2, 3, 4, 5 } };
    records[223] = ControlRecord { { 0x4F, 0xE7, 0xFF, 0x80, 0, 0x7F, 0x01 } };

    juce::Array<juce::uint8> packed;
    packSlotRecords (records, packed);

    ASSERT_EQ (packed.size(), 1792);
    EXPECT_EQ (std::vector<int> (packed.begin(), packed.begin() + 8), (std::vector<int> { 0x19, 0x09, 0x0A, 1, 2, 3, 4, 5 }));
    EXPECT_EQ (std::vector<int> (packed.end() - 8, packed.end()), (std::vector<int> { 0x4F, 0x0E, 0x07, 0xFF, 0x80, 0, 0x7F, 0x01 }));
    EXPECT_EQ (std::count (packed.begin() + 8, packed.end() - 8, 0), 1792 - 16);
}

TEST_F (LinkSlotEncoder, SlotImageStartsFromTheFactoryBlockWithTheSlotIndex)
{
    setDaw (2, 3, 1); // Taldo-X1, slot 3, Bitwig
    // The flags are in slot order, so this marks slot 3 alone.
    slotChanged = { false, false, true };

    // One edited control among untouched ones: its row must change while the other rows still
    // match the factory block.
    set (control (2, 3, 33), { { DocIds::valueType, "null" } });
    encodeSlotData (*document, 2);

    const auto& packed = packedSlotBlocks[(size_t) slotTableIndex (2, 3)];
    ASSERT_EQ (packed.size(), 1792);

    for (int row = 0; row < recordsPerSlot; ++row)
    {
        SCOPED_TRACE (row);
        const auto& factory = factoryRecordsOf (1)[row];
        auto byte0 = factory.bytes[0];

        // A high nibble of 0 to 3 is a slot index and is replaced by this slot's, 2, so 0x0B
        // becomes 0x2B. Higher values, such as the 4 of a hotkey, are not slot indexes and must
        // survive.
        if ((byte0 & 0x70) <= 0x30)
            byte0 = (juce::uint8) ((2 << 4) | (byte0 & 0x0F));

        // The null action leaves kind 0 with the slot index, hence 0x20; the factory comparison
        // does not apply to this row.
        if (row == controlRecordIndex (33))
        {
            EXPECT_EQ (packed[8 * row], 0x20);
            continue;
        }

        EXPECT_EQ (packed[8 * row], byte0);
        EXPECT_EQ (packed[8 * row + 1], factory.bytes[1] >> 4);
        EXPECT_EQ (packed[8 * row + 2], factory.bytes[1] & 0x0F);

        for (int b = 2; b < 7; ++b)
            EXPECT_EQ (packed[8 * row + b + 1], factory.bytes[b]);
    }

    // Only the changed slot was encoded, and an extender writes no labels.
    EXPECT_EQ (std::count (packedSlotBlocks[(size_t) slotTableIndex (2, 1)].begin(), packedSlotBlocks[(size_t) slotTableIndex (2, 1)].end(), 0), 1792);
    // List 20 is the first of slot 3's ten lists on model 1, and would have been written had model
    // 2 produced labels.
    EXPECT_EQ (slotButtonLabels[20][0], juce::String::repeatedString (" ", 16));
    EXPECT_EQ (slotSignatures[(size_t) slotTableIndex (2, 1)], 0);
    // A signature of 0 is the reset state, so a nonzero value shows that the slot was encoded.
    EXPECT_NE (slotSignatures[(size_t) slotTableIndex (2, 3)], 0);
}

TEST_F (LinkSlotEncoder, PendingOrUnchangedSlotsAreLeftAlone)
{
    setDaw (1, 1, 1);
    setDaw (1, 2, 1);
    // Slot 1 is changed and free, slot 2 is unchanged, and slot 3 is changed but still waiting to
    // be sent. Only the first may be encoded, since a pending slot's image must not change under
    // the send.
    slotChanged = { true, false, true };
    slotPendingSend = { false, false, true };

    encodeSlotData (*document, 1);

    EXPECT_NE (slotSignatures[0], 0);
    EXPECT_EQ (slotSignatures[1], 0);
    EXPECT_EQ (slotSignatures[2], 0);
    EXPECT_EQ (std::count (packedSlotBlocks[1].begin(), packedSlotBlocks[1].end(), 0), 1792);
}

TEST_F (LinkSlotEncoder, SlotWithoutDawIsPackedAndSignedAgainUnchanged)
{
    setDaw (1, 2, 4);
    slotChanged = { false, true, false };
    encodeSlotData (*document, 1);
    // Takes a copy, because the next encode writes to the same table entry.
    const auto image = packedSlotBlocks[1];

    // With DAW 0 the control edits are not encoded: the null on control 40 must leave no trace in
    // the image. The signature is still renewed, and its last part becomes 0.
    setDaw (1, 2, 0);
    set (control (1, 2, 40), { { DocIds::valueType, "null" } });
    encodeSlotData (*document, 1);

    EXPECT_EQ (packedSlotBlocks[1], image);

    // Its signature: layer flags 0 1 0, the image, the labels and DAW 0.
    juce::StringArray labels;
    for (int list = 10; list < 20; ++list)
        labels.addArray (slotButtonLabels[(size_t) list]);

    // The layer flags are read as a binary number with slot 1 as the highest bit, so 0 1 0 gives
    // 2.
    EXPECT_EQ (slotSignatures[1], intArrayChecksum ({ 2, byteArrayChecksum (image), labelsChecksum (labels), 0 }));
}

// Labels fill ten lists of twelve per slot, counted from control 33. For slot 2, control 57 is 24
// places on, which is list 12, entry 0; control 152 is 119 places on, which is list 19, entry 11.
TEST_F (LinkSlotEncoder, ButtonLabelsGoToTheirListAndEntry)
{
    setDaw (1, 2, 1);
    slotChanged = { false, true, false };
    set (control (1, 2, 33), { { DocIds::valueType, "func" }, { DocIds::name, "GO TO END" } });
    set (control (1, 2, 152), { { DocIds::valueType, "midi" }, { DocIds::name, "PLAY" } });
    set (control (1, 2, 57), { { DocIds::valueType, "null" }, { DocIds::name, "MARKER NEXT" } });

    encodeSlotData (*document, 1);

    // A label is two lines of eight characters, padded with spaces. END would not fit on the first
    // line after GO TO, so it moves to the second as a whole word.
    EXPECT_EQ (slotButtonLabels[10][0], "GO TO   END     ");
    EXPECT_EQ (slotButtonLabels[19][11], "PLAY            ");
    // A button with the null action still shows its name.
    EXPECT_EQ (slotButtonLabels[12][0], "MARKER  NEXT    ");
    EXPECT_EQ (slotButtonLabels[0][0], juce::String::repeatedString (" ", 16));

    juce::StringArray labels;
    for (int list = 10; list < 20; ++list)
        labels.addArray (slotButtonLabels[(size_t) list]);

    // Ten lists of twelve entries, empty ones included: blank labels count in the checksum as
    // well.
    ASSERT_EQ (labels.size(), 120);
    EXPECT_EQ (slotSignatures[1], intArrayChecksum ({ 2, byteArrayChecksum (packedSlotBlocks[1]), labelsChecksum (labels), 1 }));
}

TEST_F (LinkSlotEncoder, SignatureTakesTheDawOfTheCurrentModel)
{
    // Model 2 is encoded while the document shows model 1: the DAW part is model 1's.
    setDaw (2, 1, 5);
    // Different DAWs on the two models make the source visible: the signature must end in 7, not
    // 5. Its label part is 0 because model 2 has no labels.
    setDaw (1, 1, 7);
    slotChanged = { true, false, false };
    encodeSlotData (*document, 2);

    EXPECT_EQ (slotSignatures[(size_t) slotTableIndex (2, 1)],
               intArrayChecksum ({ 4, byteArrayChecksum (packedSlotBlocks[(size_t) slotTableIndex (2, 1)]), 0, 7 }));

    const auto before = slotSignatures[(size_t) slotTableIndex (2, 1)];
    // Only the layer flags differ between the two encodes, so a new signature shows that they
    // enter it. slotChanged is not set again: the slot is still encoded the second time.
    slotDawFlags[0] = { 1, 1, 0 };
    encodeSlotData (*document, 2);
    EXPECT_NE (slotSignatures[(size_t) slotTableIndex (2, 1)], before);
}

TEST_F (LinkSlotEncoder, ControlsWithoutARecordChangeNothing)
{
    setDaw (1, 1, 1);
    slotChanged = { true, false, false };
    encodeSlotData (*document, 1);
    const auto image = packedSlotBlocks[0];
    const auto signature = slotSignatures[0];

    // These ids have no row in the slot block. The value 0x55 would show up in the image if one of
    // them were written to some other control's row.
    for (int id = 192; id <= 226; ++id)
        set (control (1, 1, id), { { DocIds::valueType, "func" }, { DocIds::value, 0x55 } });

    encodeSlotData (*document, 1);
    EXPECT_EQ (packedSlotBlocks[0], image);
    // The signature also covers the labels, so this shows that the extra controls did not touch
    // those either.
    EXPECT_EQ (slotSignatures[0], signature);
}
