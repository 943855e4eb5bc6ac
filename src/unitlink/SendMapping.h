#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace NsTaldo
{
    // The start of the failure text when the recorded unit's output is not among the reopened pairs.
    inline constexpr const char* cannotOpenText = "Cannot open ";

    // Brings the unit recorded in the host state (its output's name and identifier) up to date:
    // reopens the port pairs, then runs the send sequence on that unit's output, which it keeps
    // alive until the end even if the pairs are closed or replaced meanwhile. Message thread only.
    // When given, `delivered` tells which slots 1..3 the unit holds afterwards: sent, or reported
    // up to date.
    juce::Result sendMappingToDevice (int productId, std::array<bool, 3>* delivered = nullptr);
}
