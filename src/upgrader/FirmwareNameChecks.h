#pragma once

#include <juce_core/juce_core.h>

// Checks on the names of firmware files: that a local file belongs to the product being upgraded,
// and that a name taken from the server is safe to save under in a folder of ours.
namespace quorlax
{
    // True when the name (without extension, lower-cased and trimmed by the caller) fits one of the
    // product's naming patterns; a product without patterns accepts every name.
    bool fileMatchesProduct (juce::String name, int productId);

    // The last path component of a catalogue entry's fw path.
    juce::String firmwareFileNameFromPath (const juce::String& fwPath);

    // An empty text when the name may be saved in folder: only letters, digits, ".", "_" and "-",
    // not beginning with "." or "-", and naming a direct child of folder. Otherwise why not.
    juce::String unsafeFirmwareFileName (const juce::String& name, const juce::File& folder);
}
