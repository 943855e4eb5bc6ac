#pragma once

#include <array>

// Values the whole editor shares with the document's operations and the unit link. They are
// process-wide and touched on the message thread only.
namespace NsTaldo
{
    using SlotInts  = std::array<int, 3>;
    using SlotBools = std::array<bool, 3>;

    extern int currentProductId;                     // the unit the editor shows (2057 at start)
    extern int currentSlotNumber;                    // slot 1..3 the editor shows
    extern SlotInts slotDawNumbers;                  // DAW of slots 1..3 of the shown unit
    extern SlotBools slotChanged;                    // slot 1..3 must be encoded and sent
    extern std::array<SlotInts, 3> slotDawFlags;     // DAW-layer flags of slots 1..3

    // The values every one of these starts with.
    constexpr int initialProductId = 2057;
    constexpr std::array<SlotInts, 3> initialSlotDawFlags { { { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } } };

    // Puts every editor-wide value back to its start value (used when the editor is built anew).
    void resetEditorValues();
}
