#include "upgrader/FirmwareUpgrade.h"

// Placeholder until the upgrade window is built.
namespace quorlax
{
    int startFirmwareUpgrade (int, juce::Component*, bool, bool) { return 0; }
}
