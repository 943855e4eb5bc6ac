/*
 * Decides by name alone whether a firmware file fits a product and whether a name sent by the
 * server may be used in the work folder. Product rules sit in a table searched by id range, while
 * server names pass a chain of tests that ends at the first objection and returns it as text. The
 * files themselves are not opened.
 */
#include "upgrader/FirmwareNameChecks.h"

namespace quorlax
{
    namespace FirmwareNameChecksImpl
    {
        // Covers the ids firstId to lastId, both included; unused pattern places are null and
        // skipped.
        struct NamingRule
        {
            int firstId, lastId;
            const char* patterns[3];
            bool withoutSeparators;   // match the name with every "_", " " and "-" removed
        };

        // The controller family's rows; the maker's other products have no rows here and so
        // accept every name.
        constexpr NamingRule namingRules[] = {
            { 2057, 2057, { "*taldo_m_*", nullptr, nullptr }, false },
            { 2058, 2058, { "*taldo_x_*", nullptr, nullptr }, false },
            { 2073, 2078, { "*taldo_x_*", nullptr, nullptr }, false },
        };
    }

    bool fileMatchesProduct (juce::String name, int productId)
    {
        // The first row whose range holds the id decides, so ranges must not overlap. 2075 falls
        // in the last row and needs "taldo_x_" somewhere in the name; 2060 falls in none and takes
        // any name.
        for (const auto& rule : FirmwareNameChecksImpl::namingRules)
        {
            if (productId < rule.firstId || productId > rule.lastId)
                continue;

            // Only the name is stripped, so a row that sets the flag needs patterns without these
            // characters.
            const auto key = rule.withoutSeparators ? name.removeCharacters ("_ -") : name;

            for (const auto* pattern : rule.patterns)
                if (pattern != nullptr && key.matchesWildcard (pattern, true))
                    return true;

            return false;
        }

        return true;
    }

    juce::String firmwareFileNameFromPath (const juce::String& fwPath)
    {
        // A path without "/" comes back whole; one ending in "/" gives an empty name, which
        // unsafeFirmwareFileName refuses.
        return fwPath.fromLastOccurrenceOf ("/", false, false);
    }

    juce::String unsafeFirmwareFileName (const juce::String& name, const juce::File& folder)
    {
        const auto quoted = "\"" + name.substring (0, 80) + "\"";

        // Must be tested by itself, since an empty text passes containsOnly.
        if (name.isEmpty())
            return "the server names no file";

        if (! name.containsOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._-"))
            return "the server's file name " + quoted + " holds characters a firmware file name may not have";

        // The leading dot also rules out "." and "..", which the character test lets through.
        if (name.startsWithChar ('.') || name.startsWithChar ('-'))
            return "the server's file name " + quoted + " may not begin with \".\" or \"-\"";

        // On Windows these name devices, whatever their case and extension.
        const auto stem = name.upToFirstOccurrenceOf (".", false, false).toLowerCase();
        // "COM1.bin" has the stem "com1" and is refused; "com10.bin" and "common.bin" are longer
        // than four characters and pass.
        const bool numberedDevice = stem.length() == 4 && (stem.startsWith ("com") || stem.startsWith ("lpt"))
                                     && juce::CharacterFunctions::isDigit (stem.getLastCharacter());
        if (numberedDevice || stem == "con" || stem == "prn" || stem == "aux" || stem == "nul")
            return "the server's file name " + quoted + " names a device on Windows";

        if (name.length() > 200)
            return "the server's file name is too long";

        // Asks the file system class itself where the name would land, in case it resolves a path
        // differently from the tests above.
        if (folder.getChildFile (name).getParentDirectory() != folder)
            return "the server's file name " + quoted + " leads outside the work folder";

        return {};
    }
}
