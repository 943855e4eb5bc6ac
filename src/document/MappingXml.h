#pragma once

#include <juce_core/juce_core.h>

namespace NsTaldo
{
    // Parses the XML text of a mapping file or of the stored user default. Gives nothing for text
    // that is no XML, and for text cut off inside its root's start tag, which JUCE's lenient parser
    // would otherwise take as an empty element.
    std::unique_ptr<juce::XmlElement> parseMappingXml (const juce::String& text);
}
