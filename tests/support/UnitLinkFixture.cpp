/*
 * Fills the encoder's global tables from index arithmetic, so a test can recompute any entry it
 * expects.
 */
#include "UnitLinkFixture.h"

#include "unitlink/SlotTables.h"

void fillSlotTablesWithPatterns()
{
    using namespace NsTaldo;
    resetSlotTables();

    for (int i = 0; i < slotTableCount; ++i)
    {
        // The mask keeps each byte within 0 to 127; the image at index 1 begins 7, 20, 33.
        for (int b = 0; b < packedSlotSize; ++b)
            packedSlotBlocks[(size_t) i].set (b, (juce::uint8) ((b * 13 + i * 7) & 0x7F));

        slotSignatures[(size_t) i] = 1000003 * (i + 1) % 9999991;
    }

    for (int list = 0; list < labelListCount; ++list)
        for (int k = 0; k < labelsPerList; ++k)
            slotButtonLabels[(size_t) list].set (k, ("L" + juce::String (list) + "-" + juce::String (k)).paddedRight ('_', 16));
}
