#pragma once

#include <juce_core/juce_core.h>

namespace NsTaldo
{
    // The 128 key texts indexed by USB HID keyboard usage: JUCE's key descriptions for the keys
    // the program names ("page up", "numpad 1", ...), HID names for the rest.
    extern const juce::StringArray hidKeyDescriptions;

    // The text of one usage, or the empty text outside 0..127.
    juce::String hidKeyDescription (int usage);
}
