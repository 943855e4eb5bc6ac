#pragma once

// Process-wide modes of the firmware upgrader, kept outside the upgrade window because the unit
// link's port-name rules read them too. Message thread only.
namespace quorlax
{
    // Start looks for the unit through the flashing tool and accepts the maker's MIDI class ports.
    extern bool probeMode;

    // The steps chain without waiting for the buttons.
    extern bool autoMode;
}
