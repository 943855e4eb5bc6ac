/*
 * Defines two process-wide mode switches, both off at program start.
 */
#include "upgrader/UpgraderFlags.h"

namespace quorlax
{
    bool probeMode = false;
    bool autoMode = false;
}
