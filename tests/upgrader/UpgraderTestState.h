#pragma once

#include "upgrader/UpgraderState.h"

namespace UpgraderTest
{
    // How long the flashing tool may run in a test before it counts as hanging: far more than any
    // normal run takes on a busy machine, so that only the scripted hang reaches it.
    constexpr int hangLimitMs = 2500;

    // Puts the upgrader's process-wide flags and counters back as they are at program start, so
    // that no test sees what an earlier one left.
    inline void resetUpgraderFlags()
    {
        using namespace quorlax;
        autoMode = false;
        onlineMode = true;
        looseProductMatch = false;
        batchMode = false;
        probeMode = false;
        cancelRequested = false;
        stepBusy = false;
        toolMethod = false;
        inBootloader = false;
        unitActivated = false;
        firmwareReady = false;
        batchUnitCount = 0;
        productPortCount = 0;
    }
}
