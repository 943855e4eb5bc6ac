/*
 * Defines the editor-wide values and their reset. The initialisers and resetEditorValues spell out
 * the same start values separately, so a new start value has to be entered in both.
 */
#include "document/EditorValues.h"
#include "document/DocumentConstants.h"

namespace NsTaldo
{
    int currentProductId = initialProductId;
    int currentSlotNumber = defaultSlotNumber;
    SlotInts slotDawNumbers { 0, 0, 0 };
    SlotBools slotChanged { false, false, false };
    std::array<SlotInts, 3> slotDawFlags = initialSlotDawFlags;

    void resetEditorValues()
    {
        currentProductId = initialProductId;
        currentSlotNumber = defaultSlotNumber;
        slotDawNumbers = { 0, 0, 0 };
        slotChanged = { false, false, false };
        slotDawFlags = initialSlotDawFlags;
    }
}
