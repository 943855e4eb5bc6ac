#pragma once

#include <juce_core/juce_core.h>

// Settings that ship with the program rather than in its code: "program-settings.xml" in the
// resources folder, one attribute per setting. Read once; a missing file or attribute gives the
// caller's fallback. The user's own settings file is separate (the mapping document's).
namespace ProgramSettings
{
    // The maker's web address, shown in the about boxes and the upgrader's offline instruction.
    inline constexpr const char* makerWebAddressKey = "makerWebAddress";

    // The firmware server's base address (ends in "/").
    inline constexpr const char* firmwareServerKey = "firmwareServer";

    juce::String get (const juce::String& key, const juce::String& fallback = {});

    // Tests set a value in place of the shipped one; an empty value restores it.
    void setForTests (const juce::String& key, const juce::String& value);
}
