#pragma once

#include <juce_core/juce_core.h>

namespace Platform::Saving
{
    // Tries to make a temporary file this many times when its random name is taken.
    constexpr int temporaryNameAttempts = 16;

    // A new random part for a temporary file's name.
    juce::uint64 randomNamePart();
}
