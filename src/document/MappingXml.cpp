/*
 * Checks the text's last character before JUCE's lenient XML parser sees it.
 */
#include "document/MappingXml.h"

namespace NsTaldo
{
    std::unique_ptr<juce::XmlElement> parseMappingXml (const juce::String& text)
    {
        if (! text.trimEnd().endsWithChar ('>'))
            return {};

        return juce::XmlDocument::parse (text);
    }
}
