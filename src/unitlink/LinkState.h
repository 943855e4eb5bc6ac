#pragma once

#include <array>

// Process-wide state of the unit link, message thread only.
namespace NsTaldo
{
    // True while a send runs: nothing else may send to the units or replace the port pairs meanwhile.
    extern bool sendInProgress;

    // Slots 1..3 offered to the units by a sync that has not ended yet.
    extern std::array<bool, 3> slotPendingSend;
}
