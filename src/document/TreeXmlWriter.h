#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace NsTaldo::TreeXmlWriter
{
    // The XML text of a tree, byte for byte what juce::XmlElement writes for the tree's createXml(),
    // made straight from the tree without building the XmlElement copy of its 97,632 controls.
    juce::MemoryBlock toUtf8 (const juce::ValueTree& tree, const juce::XmlElement::TextFormat& format);
    juce::String toString (const juce::ValueTree& tree, const juce::XmlElement::TextFormat& format);

    // Writes the text to a stream in blocks as it is made; false when a write fails.
    bool writeTo (const juce::ValueTree& tree, juce::OutputStream& out, const juce::XmlElement::TextFormat& format);

    // Writes the text into a temporary file beside the target, then replaces the target with it
    // (see Platform::FileReplacement); when any write fails the target stays as it was and the
    // result is false. failure, when given, receives why, in words for the user (a special file,
    // a link that is not followed, a full disk, no permission).
    bool writeToFile (const juce::ValueTree& tree, const juce::File& file, const juce::XmlElement::TextFormat& format,
                      juce::String* failure = nullptr);
}
