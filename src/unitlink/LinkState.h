#pragma once

#include <array>

// Process-wide state of the unit link, message thread only.
namespace NsTaldo
{
    // True while a send runs: nothing else may send to the units or replace the port pairs meanwhile.
    extern bool sendInProgress;

    // Slots 1..3 offered to the units by a sync that has not ended yet.
    extern std::array<bool, 3> slotPendingSend;

    // False while the firmware upgrader runs and from the editor's destruction on: the link then
    // closes the unit ports instead of opening them.
    extern bool linkEnabled;

    // The user asked to store the user default: the link sends the store command and writes the
    // settings file at its next turn.
    extern bool storeRequested;
}
