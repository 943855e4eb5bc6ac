#pragma once

#include <juce_core/juce_core.h>

namespace NsTaldo
{
    // Short display names of the 128 USB HID keyboard usages ("A", "F5", "PageUp", "Num1", ...);
    // "#" and the usage in hexadecimal for the ones without a name.
    const juce::StringArray& hidKeyDisplayNames();
}
