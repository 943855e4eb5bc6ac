#pragma once

// The upgrader's modes that the unit link's port-name rules read (probeMode, autoMode) live with
// the rest of the upgrader's process-wide state.
#include "upgrader/UpgraderState.h"
