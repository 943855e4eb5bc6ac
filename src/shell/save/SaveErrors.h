#pragma once

#include <juce_core/juce_core.h>

#if ! JUCE_WINDOWS
 #include <string>

namespace Platform::Saving
{
    // The words a user can act on for what the system reported while writing in folder.
    juce::String describeError (int error, const juce::String& folder);

    // A path as the user reads it ("/" for the root).
    juce::String shown (const std::string& path);
}
#endif
