#pragma once

#include <juce_core/juce_core.h>

namespace NsTaldo
{
    // The main window's title: prefix, a blank and the version, then " - " and the processor's
    // family word when there is one, then the suffix ("." while no unit's port pair is open).
    juce::String windowTitleText (const juce::String& suffix, const juce::String& prefix,
                                  const juce::String& version);
}
