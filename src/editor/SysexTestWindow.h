#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace NsTaldo
{
    // The SysEx test window: asks for a byte string in hexadecimal and sends it unaltered to the
    // current unit's output. Returns when the window is closed.
    void runSysexTestWindow();

    // The bytes of a hexadecimal entry, blanks ignored, either case. Nothing when the entry holds
    // another character or an odd number of digits.
    std::optional<juce::MemoryBlock> parseSysexEntry (const juce::String& entry);
}
