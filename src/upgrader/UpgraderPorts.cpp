/*
 * Turns the system's MIDI port names into the filtered lists, counts and lookups that the upgrader
 * works with. The list builders start from names without duplicates or blanks and put them through
 * one filter; several counts and the lookup by product id go straight to the raw system list, so
 * equal names weigh differently in the two groups. Upgrade-mode ports are recognised by a piece of
 * text in the name, and upgradePortName leads from the shared display text back to a real port.
 * The global toolMethod can change what productPortList and its callers return.
 */
#include "upgrader/UpgraderPorts.h"

#include "unitlink/MidiPorts.h"
#include "unitlink/PortNames.h"
#include "unitlink/ProductRegistry.h"
#include "upgrader/UpgraderState.h"

namespace quorlax
{
    namespace UpgraderPorts
    {
        juce::StringArray systemNames (bool outputs)
        {
            return outputs ? NsTaldo::MidiPorts::outputNames() : NsTaldo::MidiPorts::inputNames();
        }

        juce::StringArray distinctNames (bool outputs)
        {
            auto names = systemNames (outputs);
            // Case counts in this comparison, so two names that differ in case alone both stay.
            names.removeDuplicates (false);
            // With true, names made of white space alone go too.
            names.removeEmptyStrings (true);
            return names;
        }

        bool isSystemPort (const juce::String& name)
        {
            return name.containsIgnoreCase ("Microsoft");
        }

        bool isFurtherPort (const juce::String& name, bool ignoreCase)
        {
            // The ? stands for exactly one character, so "MIDIOUT2 (X)" matches and "MIDIOUT10
            // (X)" does not.
            return name.matchesWildcard ("MIDIOUT? (*", ignoreCase) || name.matchesWildcard ("MIDIIN? (*", ignoreCase);
        }
    }

    // The first test that applies decides, so the order of the tests is part of the rule.
    bool upgraderPortFilter (const juce::String& name, bool upgraderRules, bool onlyDropSystemPorts,
                             bool keepFurtherPorts)
    {
        if (! upgraderRules)
            return NsTaldo::isMakerPortName (name);

        // Returning here, before the upgrade-mode test, is what lets upgrade-mode ports into the
        // list.
        if (onlyDropSystemPorts)
            return ! UpgraderPorts::isSystemPort (name);

        if (UpgraderPorts::isSystemPort (name) || isUpgradeModePort (name))
            return false;

        // Has to come before the next test, which a name such as "MIDIIN2 (X1)" would also pass.
        if (UpgraderPorts::isFurtherPort (name, true))
            return keepFurtherPorts;

        // Asks for a space with at least three characters somewhere after it.
        if (name.matchesWildcard ("* *???", true))
            return true;

        // Names that get here have at most two characters after their first space, such as "X1".
        if (name.matchesWildcard ("quorlax *", true))
            return ! keepFurtherPorts;

        return false;
    }

    juce::StringArray productPortList (bool outputs, bool upgraderRules, bool onlyDropSystemPorts)
    {
        juce::StringArray kept;
        // toolMethod matters only with upgraderRules set and onlyDropSystemPorts clear; the other
        // paths return before they look at it.
        for (const auto& name : UpgraderPorts::distinctNames (outputs))
            if (upgraderPortFilter (name, upgraderRules, onlyDropSystemPorts, toolMethod))
                kept.add (name);
        return kept;
    }

    juce::StringArray displayPortList (bool outputs, bool upgraderRules, bool onlyDropSystemPorts)
    {
        auto names = productPortList (outputs, upgraderRules, onlyDropSystemPorts);
        for (auto& name : names)
            if (isUpgradeModePort (name))
                name = upgradeModeDisplayText;
        return names;
    }

    juce::StringArray chooserPortList (bool outputs, bool probeOff)
    {
        juce::StringArray kept;
        for (const auto& name : UpgraderPorts::distinctNames (outputs))
            if (upgraderPortFilter (name, true, ! probeOff, false))
                kept.add (name);
        return kept;
    }

    // Works on distinct names, so outputs with equal names count once.
    int countProductPorts (int productId)
    {
        int count = 0;
        for (const auto& name : displayPortList (true, true, true))
            if (NsTaldo::productIdFromPortName (name).get() == productId && ! UpgraderPorts::isFurtherPort (name, false))
                ++count;
        return count;
    }

    int countPortsContaining (juce::StringRef text, bool outputs)
    {
        int count = 0;
        for (const auto& name : UpgraderPorts::systemNames (outputs))
            if (name.contains (text))
                ++count;
        return count;
    }

    // Two units, one upgrade output and a weight of 10 give 2 + 10 * 1 = 12. Equal names count
    // separately here.
    int countUnitAndUpgradePorts (int productId, int weight)
    {
        int units = 0, upgrading = 0;
        for (const auto& name : UpgraderPorts::systemNames (true))
        {
            if (NsTaldo::productIdFromPortName (name).get() == productId)
                ++units;
            if (name.contains (upgradeModePortText))
                ++upgrading;
        }
        return units + weight * upgrading;
    }

    bool productInPortList (int productId, bool present)
    {
        bool found = false;
        for (const auto& name : UpgraderPorts::systemNames (true))
            found = found || NsTaldo::productIdFromPortName (name).get() == productId;
        // With present false the answer is true when no output matched, an empty list included.
        return found == present;
    }

    juce::String upgradePortName (const juce::String& name)
    {
        if (! isUpgradeModePort (name))
            return name;

        // Both lists are read together, so position i of one is position i of the other.
        const auto raw = productPortList (true, true, true);
        juce::StringArray shown (raw);
        for (auto& n : shown)
            if (isUpgradeModePort (n))
                n = upgradeModeDisplayText;

        // If raw holds "A" and then an upgrade port, the display text is found at 1 and raw[1] is
        // returned. No match gives an empty string.
        const auto index = shown.indexOf (name);
        return index >= 0 ? raw[index] : juce::String();
    }

    bool isUpgradeModePort (const juce::String& name)
    {
        return name.containsIgnoreCase (upgradeModePortText);
    }

    // "V2.01" gives 2, and so does "V12.0", because a single character is read. A missing dot (-1)
    // and a leading dot (0) both leave nothing to read.
    int digitBeforeFirstDot (const juce::String& name)
    {
        const auto dot = name.indexOfChar ('.');
        if (dot <= 0)
            return 0;

        const auto c = name[dot - 1];
        return c >= '0' && c <= '9' ? static_cast<int> (c - '0') : 0;
    }

    juce::String firstProductOutputName (int productId)
    {
        for (const auto& name : UpgraderPorts::systemNames (true))
            if (NsTaldo::productIdFromPortName (name).get() == productId)
                return name;
        return {};
    }
}
