/*
 * Sorts MIDI port names by wildcard and by the digit at a fixed position, and picks ports from
 * lists of such names. Products are resolved through the registry's patterns, so isLinkPortName
 * and choosePortName can answer differently once the alternate family is selected there.
 */
#include "unitlink/PortNames.h"

#include "unitlink/MidiPorts.h"
#include "unitlink/ProductRegistry.h"
#include "unitlink/UpgraderModes.h"

namespace NsTaldo
{
    namespace
    {
        // No leading star: "MIDIOUT2 (QUORLAX Midi)" does not match this, while the pattern in
        // isLinkPortName takes it.
        constexpr const char* makerClassPorts = "QUORLAX*Midi*";

        int digitAt (const juce::String& name, int index)
        {
            const auto c = name[index];
            return c >= '0' && c <= '9' ? static_cast<int> (c - '0') : -1;
        }
    }

    juce::String pairedPortName (const juce::String& name, bool toInput)
    {
        if (toInput)
            return name.matchesWildcard ("MIDIOUT? (*)", false) ? name.replace ("MIDIOUT", "MIDIIN", false) : name;

        return name.matchesWildcard ("MIDIIN? (*)", false) ? name.replace ("MIDIIN", "MIDIOUT", false) : name;
    }

    bool isMidiInPortName (const juce::String& name)  { return name.matchesWildcard ("MIDIIN? (*", false); }
    bool isMidiOutPortName (const juce::String& name) { return name.matchesWildcard ("MIDIOUT? (*", false); }

    int portNumberFromName (const juce::String& name)
    {
        // In "MIDIOUT4 (X)" the letters fill indexes 0 to 6, so the digit is at 7; the shorter
        // "MIDIIN" puts it at 6. The match also guarantees that the index lies inside the name.
        if (isMidiOutPortName (name))
            return digitAt (name, 7);

        if (isMidiInPortName (name))
            return digitAt (name, 6);

        return 1;
    }

    bool isLinkPortName (const juce::String& name)
    {
        const auto port = portNumberFromName (name);

        if (name.matchesWildcard ("*QUORLAX*", true) && isSupportedProductId (productIdFromPortName (name).get()) && port == 4)
            return true;

        return name.matchesWildcard ("*QUORLAX*Midi*", true) && port == 2;
    }

    juce::StringArray listLinkOutputPorts()
    {
        auto names = MidiPorts::outputNames();
        names.removeDuplicates (false);
        names.removeEmptyStrings (true);

        juce::StringArray linkPorts;
        for (const auto& name : names)
            if (isLinkPortName (name))
                linkPorts.add (name);

        return linkPorts;
    }

    juce::String choosePortName (const juce::StringArray& names, int productId, bool fallback)
    {
        int best = -1;
        int bestPort = 0;

        for (int i = 0; i < names.size(); ++i)
        {
            if (productIdFromPortName (names[i]).get() != productId)
                continue;

            const auto port = portNumberFromName (names[i]);
            // The first name of the product is taken whatever its port, even -1; after that the
            // strict comparison keeps the earlier of equals, so ports 1, 4, 4 choose the second
            // name.
            if (best < 0 || port > bestPort)
            {
                best = i;
                bestPort = port;
            }
        }

        if (best >= 0)
            return names[best];

        if (fallback)
            for (int i = names.size(); --i >= 0;)
                if (names[i].matchesWildcard (makerClassPorts, true))
                    return names[i];

        return {};
    }

    bool isMakerPortName (const juce::String& name)
    {
        if (name.containsIgnoreCase ("Quorlax firmware upgrade"))
            return true;

        // The pattern is anchored at the start, so leading blanks have to be trimmed or the match
        // would fail.
        return quorlax::probeMode && ! quorlax::autoMode
               && name.toLowerCase().trim().matchesWildcard (makerClassPorts, true);
    }
}
