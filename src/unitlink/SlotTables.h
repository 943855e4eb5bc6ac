#pragma once

#include <juce_core/juce_core.h>

#include <array>

// What the slot encoder produced last and the send sequence sends: per unit model and slot the
// packed slot image and the slot signature, and the Taldo-M's button labels. Indexed by
// (model index - 1) * 3 + slot index (0 to 2). Message thread only.
namespace NsTaldo
{
    constexpr int slotsPerModel = 3;
    constexpr int slotTableCount = 8 * slotsPerModel; // eight unit models
    constexpr int packedSlotSize = 1792;
    constexpr int labelListCount = 30; // ten lists of twelve labels per slot
    constexpr int labelsPerList = 12;

    extern std::array<juce::Array<juce::uint8>, slotTableCount> packedSlotBlocks;
    extern std::array<int, slotTableCount> slotSignatures;

    // Slot index s uses lists s * 10 to s * 10 + 9; list k holds buttons 33 + 12k to 44 + 12k.
    extern std::array<juce::StringArray, labelListCount> slotButtonLabels;

    // Index into the tables for a model index 1..8 and a slot number 1..3.
    constexpr int slotTableIndex (int modelIndex, int slotNumber) noexcept
    {
        return (modelIndex - 1) * slotsPerModel + slotNumber - 1;
    }

    // Every image 1792 zero bytes, every label 16 blanks, every signature 0: the state before
    // anything was encoded.
    void resetSlotTables();
}
