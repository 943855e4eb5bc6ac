#include "unitlink/ConnectionTimer.h"

// Placeholder until the connection timer is built.
namespace NsTaldo
{
    void startConnectionTimer() {}
    void firmwareUpgradeFromEditor (juce::Component*) {}
}
