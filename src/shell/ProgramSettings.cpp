/*
 * Looks a setting up in layers: a value set by tests wins, then an attribute of the shipped XML
 * file, then the caller's fallback.
 */
#include "shell/ProgramSettings.h"

#include "shell/Resources.h"

namespace ProgramSettings
{
    namespace
    {
        juce::NamedValueSet loadShipped()
        {
            juce::NamedValueSet values;
            auto file = findResourcesFolder().getChildFile ("program-settings.xml");

            // A small file of our own; anything unexpected (or very large) is ignored.
            if (file.existsAsFile() && file.getSize() < 64 * 1024)
                if (auto xml = juce::XmlDocument::parse (file.loadFileAsString()))
                    for (int i = 0; i < xml->getNumAttributes(); ++i)
                        values.set (juce::Identifier (xml->getAttributeName (i)), xml->getAttributeValue (i));
            return values;
        }

        juce::NamedValueSet& overrides()
        {
            static juce::NamedValueSet values;
            return values;
        }
    }

    juce::String get (const juce::String& key, const juce::String& fallback)
    {
        // A juce::Identifier must not be empty, so an empty key is answered before one is made.
        if (key.isEmpty())
            return fallback;

        const juce::Identifier id (key);
        if (auto* value = overrides().getVarPointer (id))
            return value->toString();

        // Loaded by the first lookup that no override answers; later changes to the file are not
        // seen.
        static const juce::NamedValueSet shipped = loadShipped();
        // An attribute that is present but empty counts as missing.
        if (auto* value = shipped.getVarPointer (id))
            if (value->toString().isNotEmpty())
                return value->toString();
        return fallback;
    }

    void setForTests (const juce::String& key, const juce::String& value)
    {
        if (value.isEmpty())
            overrides().remove (juce::Identifier (key));
        else
            overrides().set (juce::Identifier (key), value);
    }
}
