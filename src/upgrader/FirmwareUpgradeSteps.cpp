#include "upgrader/FirmwareUpgradeComponent.h"

// Placeholders of the five steps and the about box until each is built: they do nothing, and
// their buttons stay disabled (FirmwareUpgradeComponent::isStepBuilt).
namespace quorlax
{
    int FirmwareUpgradeComponent::onUpgrade (int)        { return 0; }
    void FirmwareUpgradeComponent::showAbout()           {}
}
