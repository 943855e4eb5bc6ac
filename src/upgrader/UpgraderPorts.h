#pragma once

#include <juce_core/juce_core.h>

// How the firmware upgrader finds its unit among the MIDI ports by name: units in firmware upgrade
// mode show a port named after that mode, the system's own MIDI devices are left out, and ports
// are listed for the choosers. Every operation reads the current port lists; nothing is kept.
// Message thread only.
namespace quorlax
{
    // A port of a unit in firmware upgrade mode, and the one text the choosers show for all of them.
    constexpr const char* upgradeModePortText = "Quorlax firmware upgrade";
    constexpr const char* upgradeModeDisplayText = "Quorlax firmware upgrade manager";

    // True when the name is kept. Without the upgrader rules: the unit link's maker-port test.
    bool upgraderPortFilter (const juce::String& name, bool upgraderRules, bool onlyDropSystemPorts,
                             bool keepFurtherPorts);

    // The system's output (or input) names, without duplicates and blank names, that the filter
    // keeps (further ports kept while the unit goes through the flashing tool).
    juce::StringArray productPortList (bool outputs, bool upgraderRules, bool onlyDropSystemPorts);

    // The same list as shown: every upgrade-mode port under the one display text.
    juce::StringArray displayPortList (bool outputs, bool upgraderRules, bool onlyDropSystemPorts);

    // The ports Start offers: all but the system's own while probing, else the unit ports without
    // further ports.
    juce::StringArray chooserPortList (bool outputs, bool probeOff);

    // Connected units of the product: its first output ports.
    int countProductPorts (int productId);

    // Ports whose names contain the text (case counted), as the system lists them.
    int countPortsContaining (juce::StringRef text, bool outputs);

    // Outputs of the product plus weight times the outputs in upgrade mode.
    int countUnitAndUpgradePorts (int productId, int weight);

    // Whether some output belongs to the product, compared with present.
    bool productInPortList (int productId, bool present);

    // The raw name behind a displayed upgrade-mode name (the first upgrade-mode output); other
    // names are returned unchanged.
    juce::String upgradePortName (const juce::String& name);

    bool isUpgradeModePort (const juce::String& name);

    // The digit just before the first "." (the major version in a name ending in V2.01); 0 when
    // there is none.
    int digitBeforeFirstDot (const juce::String& name);

    // The output name openUnitPorts opens for an empty port name: the first output of the product.
    juce::String firstProductOutputName (int productId);
}
