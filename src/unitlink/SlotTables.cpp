/*
 * Holds the last encoded images, signatures and labels, and puts them into a blank but fully sized
 * state during static initialisation. The initialiser stands below the three arrays because
 * objects in one source file are constructed in order of definition.
 */
#include "unitlink/SlotTables.h"

namespace NsTaldo
{
    std::array<juce::Array<juce::uint8>, slotTableCount> packedSlotBlocks;
    std::array<int, slotTableCount> slotSignatures {};
    std::array<juce::StringArray, labelListCount> slotButtonLabels;

    namespace
    {
        // The tables start in their reset state, before any part of the program sizes them.
        const bool tablesReady = [] { resetSlotTables(); return true; }();
    }

    void resetSlotTables()
    {
        const juce::String blankLabel = juce::String::repeatedString (" ", 16);

        for (auto& block : packedSlotBlocks)
        {
            // Keeps the storage for the refill that follows.
            block.clearQuick();
            block.insertMultiple (0, 0, packedSlotSize);
        }

        slotSignatures.fill (0);

        for (auto& list : slotButtonLabels)
        {
            list.clear();

            for (int i = 0; i < labelsPerList; ++i)
                list.add (blankLabel);
        }
    }
}
