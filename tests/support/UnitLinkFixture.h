#pragma once

#include "support/SimulatedUnit.h"
#include "support/VirtualClock.h"
#include "unitlink/SlotSource.h"

#include <array>

// A slot source with fixed values, for sends that do not go through the document.
class FixedSlotSource final : public NsTaldo::SlotSource
{
public:
    std::array<int, 3> daws { 2, 5, 18 };
    std::array<std::array<int, 3>, 3> flags { { { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } } };
    int currentSlot = 1;

    int dawOfSlot (int slot) const override { return daws[(size_t) slot - 1]; }
    std::array<int, 3> dawFlags (int slot) const override { return flags[(size_t) slot - 1]; }
    int currentSlotNumber() const override { return currentSlot; }
};

// Fills the encoder's tables with recognisable content: every image byte, label and signature
// differs between models and slots.
void fillSlotTablesWithPatterns();
