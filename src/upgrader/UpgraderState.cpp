/*
 * Defines the upgrader's shared state with its values at process start: online firmware, image
 * form 1, no step running and the other flags off.
 */
#include "upgrader/UpgraderState.h"

namespace quorlax
{
    bool autoMode = false;
    bool onlineMode = true;
    bool looseProductMatch = false;
    bool batchMode = false;
    bool probeMode = false;
    std::atomic<bool> cancelRequested { false };
    bool stepBusy = false;
    bool toolMethod = false;
    bool inBootloader = false;
    bool unitActivated = false;
    bool firmwareReady = false;
    int batchUnitCount = 0;
    int productPortCount = 0;
    bool upgraderEntryGuard = false;
    int writeMode = 1;
}
