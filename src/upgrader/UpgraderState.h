#pragma once

#include "unitlink/UpgraderModes.h"

#include <atomic>

// The firmware upgrader's process-wide state, shared by every upgrade window of the process (only
// one is open at a time) and kept from one opening to the next unless a window's constructor sets
// it. Message thread only, except cancelRequested, which a transfer may read from anywhere.
namespace quorlax
{
    // autoMode and probeMode: see unitlink/UpgraderModes.h.

    // Firmware comes from the maker's catalogue (true) or from a local file (false).
    extern bool onlineMode;

    // Start accepts a unit whose product id differs from the requested one.
    extern bool looseProductMatch;

    // After each finished upgrade in auto mode, Start runs again for the next unit.
    extern bool batchMode;

    // Ends the waits of the running step early (Escape, or the window closing under a step).
    extern std::atomic<bool> cancelRequested;

    // A step runs: the step buttons are disabled.
    extern bool stepBusy;

    // The unit is upgraded through the flashing tool.
    extern bool toolMethod;

    // The flashing tool put the unit into its bootloader; closing the window restarts it.
    extern bool inBootloader;

    // Set by a successful Activate and a ready firmware; both cleared by a return to step 1.
    extern bool unitActivated;
    extern bool firmwareReady;

    // Units finished in auto mode, and the batch's limit.
    extern int batchUnitCount;
    constexpr int batchUnitLimit = 20;

    // Number of the product's ports that Start saw.
    extern int productPortCount;

    // An upgrade window is being opened or is open.
    extern bool upgraderEntryGuard;

    // The image form the Activate step found to work: 1 plain, 2 spread, -1 neither.
    extern int writeMode;
}
