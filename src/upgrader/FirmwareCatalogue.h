#pragma once

#include <juce_core/juce_core.h>

// The firmware catalogue's entry points that the upgrade window's entry needs.
namespace quorlax
{
    // The product family whose catalogue entries a product shares: 2058 for the Taldo-X1 to
    // Taldo-X7, 2056 for 2056 and 2067 to 2072, 0 (no family) for every other id.
    int upgradeFamily (int productId);

    // The box shown before the upgrade window opens; true when the user pressed OK.
    bool confirmUpgradeStart (int productId, bool online);
}
