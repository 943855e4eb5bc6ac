#pragma once

#include <juce_core/juce_core.h>

namespace NsTaldo
{
    // Brings the unit recorded in the host state (its output's name and identifier) up to date:
    // reopens the port pairs, then runs the send sequence on that unit's output, which it keeps
    // alive until the end even if the pairs are closed or replaced meanwhile. Message thread only.
    juce::Result sendMappingToDevice (int productId);
}
