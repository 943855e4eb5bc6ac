#pragma once

#include <juce_core/juce_core.h>

namespace NsTaldo
{
    // The window title: prefix, a blank and version; then " - " and the processor family word when
    // there is one; then suffix ("." while no unit port is open).
    juce::String windowTitleText (const juce::String& suffix, const juce::String& prefix, const juce::String& version);
}
