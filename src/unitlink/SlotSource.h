#pragma once

#include <array>

// The values of the mapping a send reads as it goes, apart from what the slot encoder produced:
// the DAW of each slot of the document's current model, the slots' DAW-layer flags and the slot
// the editor shows. The program reads them from its document; tests and benchmarks give their own.
namespace NsTaldo
{
    class SlotSource
    {
    public:
        virtual ~SlotSource() = default;

        // DAW number of slot 1..3 in the document's current model (0 for none).
        virtual int dawOfSlot (int slot) const = 0;

        // The three DAW-layer flags of slot 1..3 (0 or 1 each).
        virtual std::array<int, 3> dawFlags (int slot) const = 0;

        // The slot the editor shows, 1..3.
        virtual int currentSlotNumber() const = 0;
    };

    // The program's own values: the Host's document and the editor-wide slot values.
    const SlotSource& programSlotSource();
}
