/*
 * Builds, packs and signs the slot images of one model per call. A first pass over the slots lays
 * the document's controls over a copy of the DAW's factory records and packs the result; a second
 * pass hashes the packed bytes with the flags, labels and DAW. The results stay in global tables
 * indexed by model and slot. The changed and pending flags decide which slots take part and are
 * only read here, so both passes select the same slots.
 */
#include "unitlink/SlotEncoder.h"

#include "document/DocumentIds.h"
#include "document/EditorValues.h"
#include "document/FactoryTables.h"
#include "document/MappingTexts.h"
#include "document/MidiType.h"
#include "document/StateByPosition.h"
#include "document/Vocabularies.h"
#include "unitlink/Host.h"
#include "unitlink/LinkState.h"
#include "unitlink/SineHash.h"

#include <algorithm>

namespace NsTaldo
{
    // These images persist between calls: a slot that is not rebuilt keeps its earlier records.
    std::array<SlotRecords, slotTableCount> slotRecords {};

    namespace
    {
        constexpr int lastControlId = 226;
        constexpr int firstLabelledButton = 33;
        constexpr int lastLabelledButton = 152;
        constexpr int jogWheelControl = 171;
        constexpr int huiZoneWithBarePorts = 0x1D;

        juce::uint8 low8 (int value) { return (juce::uint8) (value & 0xFF); }

        int intProperty (const juce::ValueTree& control, const juce::Identifier& property)
        {
            return (int) control.getProperty (property, 0);
        }

        // The bytes of a HUI message: a switch from the HUI table, a fader or a knob.
        void applyHuiRule (ControlRecord& record, const juce::String& kindName, int value)
        {
            auto& b = record.bytes;

            // A negative value leaves the factory bytes in place. A missing property does not get
            // here as negative, since intProperty turns it into 0.
            if (value < 0)
                return;

            if (kindName == "button")
            {
                // Values beyond the table leave the factory bytes as they are.
                if (value >= huiSwitchCount)
                    return;

                const int zone = huiSwitchTable[value][0];
                const int port = huiSwitchTable[value][1];

                // A -1 in either column marks a value without a switch message, and the factory
                // bytes stay.
                if (zone == -1 || port == -1)
                    return;

                b[2] = 0x0F;
                b[3] = low8 (zone & 0x7F);
                b[4] = 0x2F;
                b[5] = low8 (port & 0x7F);
                // Zone 5 with port 2 ends in 0x02, while zone 0x1D with port 2 ends in 0x42.
                b[6] = low8 (zone == huiZoneWithBarePorts ? (port | 0x40) : (port & 0x0F));
            }
            else if (kindName == "fader")
            {
                // A fader value of 3 gives 0x03 here and 0x23 in the next byte.
                b[2] = low8 (value & 0x7F);
                b[3] = low8 ((value & 0x5F) | 0x20);
            }
            else if (kindName == "knob")
            {
                b[2] = low8 ((value & 0x3F) | 0x40);
                b[4] = 0x40;
            }
        }

        std::array<int, 3> flagsOfSlot (int slotIndex)
        {
            return slotDawFlags[(size_t) slotIndex];
        }

        // The texts of the Taldo-M's programmable buttons, for slot index s: list s * 10 + k holds
        // buttons 33 + 12k to 44 + 12k.
        void collectButtonLabels (const MappingDocument& document, int slotIndex)
        {
            for (int id = firstLabelledButton; id <= lastLabelledButton; ++id)
            {
                // Button 50 of slot index 1 has offset 17, which is list 1 * 10 + 17 / 12 = 11,
                // entry 17 % 12 = 5.
                const auto offset = id - firstLabelledButton;
                slotButtonLabels[(size_t) (slotIndex * 10 + offset / labelsPerList)]
                    .set (offset % labelsPerList, controlLabelText (document.getControlTree (id, slotIndex + 1, 1)));
            }
        }

        bool needsEncoding (int slotIndex)
        {
            // A slot that is already pending is left alone, so its packed block and signature do
            // not change here while it waits. The flags are per slot, not per model.
            return slotChanged[(size_t) slotIndex] && ! slotPendingSend[(size_t) slotIndex];
        }
    }

    // Numbers come from mapping files and the user default, so the channel (1..16) and the
    // modifier flags (0 or 1) are held to their ranges before they are shifted into place.
    void encodeControlRecord (ControlRecord& record, const juce::ValueTree& control, int controlId,
                              int slotIndex, int daw)
    {
        using namespace DocIds;
        auto& b = record.bytes;

        const auto actionKind = control.getProperty (valueType).toString();
        const auto value = intProperty (control, DocIds::value);
        const auto notProTools = daw != proToolsDaw;
        // The slot index goes into the high nibble of byte 0; slot index 2 with a note message
        // gives 0x29.
        const auto slotBits = slotIndex << 4;

        if (actionKind == "func" && notProTools)
        {
            b[0] = low8 (slotBits | 0x09);
            b[1] = 0x90;
            b[2] = low8 (value);
            b[3] = 0x7F;
        }
        else if (actionKind == "func" || actionKind == "hui")
        {
            // For Pro Tools a "func" action comes here too and is written as a HUI message, a
            // control change on channel 1.
            b[0] = low8 (slotBits | 0x0B);
            b[1] = 0xB0;
            applyHuiRule (record, controlKindName (controlKindCode (controlId, notProTools)), value);
        }
        else if (actionKind == "midi")
        {
            const auto nibble = MidiType (control.getProperty (type).toString()).getStatusNibble();
            b[0] = low8 (slotBits | nibble);
            // A control change (nibble 0xB) on channel 3 in slot index 1 gives 0x1B and 0xB2.
            // Without the clamp a missing channel, read as 0, would become -1 and set every bit,
            // wiping out the status nibble.
            b[1] = low8 ((nibble << 4) | (juce::jlimit (1, 16, intProperty (control, chan)) - 1));
            b[2] = low8 (value);

            // A control that is neither button nor knob keeps the factory value of byte 3.
            if (isButtonControl (controlId, notProTools))
                b[3] = 0x7F;
            else if (isKnobControl (controlId, notProTools))
                b[3] = controlId == jogWheelControl ? 0x41 : 0x01;
        }
        else if (actionKind == "hotkey")
        {
            // A flag of 2 for shift would otherwise spill into the bit of alt.
            const auto flag = [&] (const juce::Identifier& modifier) { return juce::jlimit (0, 1, intProperty (control, modifier)); };
            const auto modifiers = (flag (alt) << 2) | (flag (shift) << 1) | flag (ctrl);
            // Ctrl with shift gives 0x43, and cmd added gives 0x4B. This kind has no room for the
            // slot index, so hotkey records carry none.
            b[0] = low8 (0x40 | ((intProperty (control, cmd) & 1) << 3) | modifiers);
            b[1] = 0;
            b[2] = low8 (intProperty (control, key));
            b[3] = 0;
        }
        else if (actionKind == "null")
        {
            // Bytes from 3 on keep their factory values.
            b[0] = low8 (slotBits);
            b[1] = 0;
            b[2] = 0;
        }
        // "nil", "mouse" and anything else keep the factory bytes.
    }

    void buildSlotRecords (SlotRecords& records, const MappingDocument& document, int modelIndex,
                           int slotIndex, int daw)
    {
        const auto* factory = factoryRecordsOf (daw);

        // Without factory records the image is left exactly as it was.
        if (factory == nullptr)
            return;

        // The copy has to come first: it drops the edits of an earlier build and supplies the
        // bytes that a control's action leaves untouched.
        std::copy (factory, factory + recordsPerSlot, records.begin());

        // Records of kind 0 to 3 carry the slot index in their kind nibble.
        for (auto& record : records)
            if ((record.bytes[0] & 0x70) <= 0x30)
                record.bytes[0] = low8 ((slotIndex << 4) | (record.bytes[0] & 0x0F));

        for (int id = 1; id <= lastControlId; ++id)
        {
            const auto row = controlRecordIndex (id);

            // Some ids have no record of their own; a negative row must not be used as an index.
            if (row < 0)
                continue;

            encodeControlRecord (records[(size_t) row], document.getControlTree (id, slotIndex + 1, modelIndex),
                                 id, slotIndex, daw);
        }
    }

    void packSlotRecords (const SlotRecords& records, juce::Array<juce::uint8>& packed)
    {
        // The loop below writes 8 bytes for each record through a raw pointer, so this size must
        // stay at 8 times the record count: 224 * 8 = 1792.
        packed.resize (packedSlotSize);
        auto* out = packed.getRawDataPointer();

        for (const auto& record : records)
        {
            // Byte 1 can be a status byte of 0x80 or more; split, 0xB2 becomes 0x0B and 0x02, both
            // below 0x80.
            const auto* b = record.bytes;
            *out++ = b[0];
            *out++ = (juce::uint8) (b[1] >> 4);
            *out++ = (juce::uint8) (b[1] & 0x0F);

            for (int i = 2; i < 7; ++i)
                *out++ = b[i];
        }
    }

    int slotSignature (const std::array<int, 3>& dawFlags, const juce::Array<juce::uint8>& packed,
                       int labelsChecksumValue, int daw)
    {
        // Flags 1, 0, 1 give 4 + 0 + 1 = 5. The packing relies on each flag being 0 or 1.
        const auto flags = (dawFlags[0] << 2) | (dawFlags[1] << 1) | dawFlags[2];
        // The fold depends on order, so these four values have to stay in this sequence to match
        // signatures made earlier.
        return intArrayChecksum ({ flags, byteArrayChecksum (packed), labelsChecksumValue, daw });
    }

    void encodeSlotData (const MappingDocument& document, int modelIndex)
    {
        for (int s = 0; s < slotsPerModel; ++s)
        {
            if (! needsEncoding (s))
                continue;

            const auto i = (size_t) slotTableIndex (modelIndex, s + 1);
            const auto daw = StateByPosition::getDawOfSlot (document.tree, s + 1, modelIndex);

            // With a DAW outside the range neither the records nor the labels are rebuilt, yet the
            // slot's existing image is still packed and later signed.
            if (daw >= 1 && daw <= dawCount)
            {
                buildSlotRecords (slotRecords[i], document, modelIndex, s, daw);

                if (modelIndex == 1)
                    collectButtonLabels (document, s);
            }

            packSlotRecords (slotRecords[i], packedSlotBlocks[i]);
        }

        for (int s = 0; s < slotsPerModel; ++s)
        {
            // This pass reads the packed blocks and button labels that the first one filled, so it
            // has to run after it.
            if (! needsEncoding (s))
                continue;

            const auto i = (size_t) slotTableIndex (modelIndex, s + 1);
            int labels = 0;

            if (modelIndex == 1)
            {
                juce::StringArray all;

                // The ten lists are joined in button order; slot index 2 reads lists 20 to 29.
                // Models other than 1 sign with a labels value of 0.
                for (int list = s * 10; list < s * 10 + 10; ++list)
                    all.addArray (slotButtonLabels[(size_t) list]);

                labels = labelsChecksum (all);
            }

            slotSignatures[i] = slotSignature (flagsOfSlot (s), packedSlotBlocks[i], labels,
                                               document.getDawOfSlot (s + 1));
        }
    }

    void encodeSlotData (int modelIndex)
    {
        // Without a host there is no document, and the tables stay unchanged.
        if (editorHost != nullptr)
            encodeSlotData (editorHost->getDocument(), modelIndex);
    }
}
