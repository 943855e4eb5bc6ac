#pragma once

#include "document/ControlRecord.h"
#include "document/MappingDocument.h"
#include "unitlink/SlotTables.h"

#include <array>

// Turns the mapping document into what the units store: for every model and slot an image of 224
// control records packed to 1792 bytes, the Taldo-M's button labels, and the slot signature the
// unit compares to tell whether its copy is up to date. Message thread only.
namespace NsTaldo
{
    using SlotRecords = std::array<ControlRecord, recordsPerSlot>;

    // The work images the packed blocks are made from, indexed like the other slot tables.
    extern std::array<SlotRecords, slotTableCount> slotRecords;

    // Rewrites the record of one control from its element, for slot index 0..2 and DAW 1..18.
    void encodeControlRecord (ControlRecord& record, const juce::ValueTree& control, int controlId,
                              int slotIndex, int daw);

    // The DAW's factory block with the slot index written in and every control of the slot applied.
    void buildSlotRecords (SlotRecords& records, const MappingDocument& document, int modelIndex,
                           int slotIndex, int daw);

    // Each 7-byte record as 8 bytes: byte 0, the two nibbles of byte 1, bytes 2 to 6.
    void packSlotRecords (const SlotRecords& records, juce::Array<juce::uint8>& packed);

    // The signature of a slot from its layer flags, packed image, labels checksum and DAW.
    int slotSignature (const std::array<int, 3>& dawFlags, const juce::Array<juce::uint8>& packed,
                       int labelsChecksumValue, int daw);

    // Encodes every slot of model 1..8 that is changed and not pending, then signs those slots.
    void encodeSlotData (const MappingDocument& document, int modelIndex);

    // The same on the Host's document.
    void encodeSlotData (int modelIndex);

}
