#pragma once

// The two modes of the firmware upgrader that the port-name rules read. The upgrader writes them
// and keeps them with the rest of its state; the link only reads them.
namespace quorlax
{
    // The steps chain without waiting for the buttons; choosers confirm themselves.
    extern bool autoMode;

    // Start looks for the unit through the flashing tool and accepts the maker's MIDI class ports.
    extern bool probeMode;
}
