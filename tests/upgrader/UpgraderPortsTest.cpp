/*
 * Checks the rules by which MIDI port names are filtered, listed, translated and counted for the
 * upgrader. The filter and the digit parser are tested on plain strings; the list and count
 * functions read the virtual ports that a test has plugged. The lists also depend on process-wide
 * mode flags, so a test that changes a flag has to put it back for the tests that follow.
 */
#include "support/VirtualMidiPorts.h"
#include "upgrader/UpgraderPorts.h"
#include "upgrader/UpgraderState.h"

#include <gtest/gtest.h>

using namespace quorlax;

namespace
{
    // Restores the modes the port rules read.
    struct ModesRestored
    {
        // Done in a destructor so that the flags are reset even when a test leaves early.
        ~ModesRestored()
        {
            toolMethod = false;
            probeMode = false;
            autoMode = false;
        }
    };

    // A device whose input and output ports carry exactly these names.
    void plugNamed (VirtualMidiPorts& ports, const juce::String& device, const juce::StringArray& names)
    {
        // The same names are passed twice, once for the inputs and once for the outputs.
        ports.plugPorts (device, names, names);
    }
}

TEST (UpgraderPortFilter, FirstRuleThatAppliesDecides)
{
    const ModesRestored restore;

    // The three flags go to the filter in this order; kept is the expected result.
    struct Case { const char* name; bool rules, onlySystem, keepFurther, kept; };
    // Rows that share a name show which flag decides: "MIDIOUT4 (QUORLAX Taldo-M)" is kept only
    // with keepFurther, while "quorlax ab" is kept only without it. The MIDIOUT2 row passes
    // without keepFurther because onlySystem is set.
    const Case cases[] = {
        // Without the upgrader rules: the link's maker-port test.
        { "Quorlax Firmware Upgrade 2", false, false, false, true },
        { "QUORLAX Taldo-M",            false, false, false, false },
        // Only system ports dropped.
        { "Microsoft GS Wavetable Synth", true, true, false, false },
        { "MICROSOFT thing",              true, true, false, false },
        { "MIDIOUT2 (QUORLAX Taldo-M)",   true, true, false, true },
        // The full rules.
        { "microsoft gs wavetable synth", true, false, true, false },
        { "Quorlax firmware upgrade",     true, false, true, false },
        { "MIDIOUT4 (QUORLAX Taldo-M)",   true, false, true, true },
        { "MIDIOUT4 (QUORLAX Taldo-M)",   true, false, false, false },
        { "midiin2 (QUORLAX Taldo-M)",    true, false, false, false },
        { "QUORLAX Taldo-M",              true, false, false, true },
        { "quorlax ab",                   true, false, false, true },
        { "quorlax ab",                   true, false, true, false },
        { "nospace",                      true, false, false, false },
    };

    for (const auto& c : cases)
    {
        // Names repeat in the table, so the trace adds the flags to tell which row failed.
        SCOPED_TRACE (juce::String (c.name) + (c.rules ? " rules" : "") + (c.onlySystem ? " system" : "")
                      + (c.keepFurther ? " further" : ""));
        EXPECT_EQ (upgraderPortFilter (c.name, c.rules, c.onlySystem, c.keepFurther), c.kept);
    }
}

TEST (UpgraderPortLists, SystemPortsNeverShowAndFurtherPortsFollowTheToolMethod)
{
    const ModesRestored restore;
    VirtualMidiPorts ports;
    plugNamed (ports, "synth", { "Microsoft GS Wavetable Synth", "MICROSOFT MIDI Mapper" });
    ports.plug ("QUORLAX Taldo-M");
    plugNamed (ports, "short", { "quorlax ab" });

    for (bool tool : { false, true })
    {
        toolMethod = tool;
        // With the tool method this gives four combinations of four lists each, and a system port
        // may appear in none of the 16.
        for (bool onlySystem : { false, true })
            for (const auto& list : { productPortList (true, true, onlySystem), displayPortList (false, true, onlySystem),
                                      chooserPortList (true, onlySystem), chooserPortList (false, ! onlySystem) })
                for (const auto& name : list)
                    EXPECT_FALSE (name.containsIgnoreCase ("microsoft")) << name;
    }

    // The flag is read at each call: the same arguments give opposite results once it changes.
    toolMethod = true;
    EXPECT_TRUE (productPortList (true, true, false).contains ("MIDIOUT4 (QUORLAX Taldo-M)"));
    EXPECT_FALSE (productPortList (true, true, false).contains ("quorlax ab"));

    toolMethod = false;
    EXPECT_FALSE (productPortList (true, true, false).contains ("MIDIOUT4 (QUORLAX Taldo-M)"));
    EXPECT_TRUE (productPortList (true, true, false).contains ("quorlax ab"));

    // Start's chooser list drops further ports whatever the method, and keeps all but the system's
    // ports while probing.
    toolMethod = true;
    // The comparison includes the order of the names, not just their presence.
    EXPECT_EQ (chooserPortList (false, true), juce::StringArray ("QUORLAX Taldo-M", "quorlax ab"));
    // With the two Microsoft ports dropped, the five are "quorlax ab" and the four ports of the
    // Taldo-M.
    EXPECT_EQ (chooserPortList (false, false).size(), 5);
}

TEST (UpgraderPortLists, UpgradeModePortsShowAsOneTextThatMapsBackToTheFirst)
{
    VirtualMidiPorts ports;
    ports.plug ("QUORLAX Taldo-M", 1);
    plugNamed (ports, "u1", { "Quorlax firmware upgrade 1" });
    plugNamed (ports, "u2", { "Quorlax firmware upgrade 2" });

    // The two upgrade-mode ports are not merged: the same text is listed once for each.
    EXPECT_EQ (displayPortList (true, true, true),
               juce::StringArray ("QUORLAX Taldo-M", upgradeModeDisplayText, upgradeModeDisplayText));
    // The shared text cannot tell the two ports apart, so it leads to the first one; a name that
    // is not this text comes back unchanged.
    EXPECT_EQ (upgradePortName (upgradeModeDisplayText), "Quorlax firmware upgrade 1");
    EXPECT_EQ (upgradePortName ("QUORLAX Taldo-M"), "QUORLAX Taldo-M");
    EXPECT_TRUE (isUpgradeModePort ("quorlax FIRMWARE upgrade manager"));
    EXPECT_FALSE (isUpgradeModePort ("QUORLAX Taldo-M"));
}

TEST (UpgraderPortCounts, CountUnitsPortsAndUpgradeModePorts)
{
    VirtualMidiPorts ports;
    ports.plug ("QUORLAX Taldo-M");
    EXPECT_EQ (countProductPorts (2057), 1) << "further ports are not units";

    // Two units whose first ports carry different names count 2; equal names count once.
    ports.plug ("QUORLAX Taldo-M 2", 1);
    EXPECT_EQ (countProductPorts (2057), 2);
    // A third unit is now plugged, but its first port has the same name as the second's, so the
    // count stays at 2.
    ports.plug ("QUORLAX Taldo-M 2", 1);
    EXPECT_EQ (countProductPorts (2057), 2);

    plugNamed (ports, "u", { "Quorlax firmware upgrade" });
    // Equal names do count separately here: three first ports and three further ports of the
    // Taldo-M make 6, and 16 for the one upgrade port brings the sum to 22.
    EXPECT_EQ (countUnitAndUpgradePorts (2057, 16), 3 + 3 + 16) << "outputs of the product as listed, plus 16 per upgrade port";
    EXPECT_EQ (countPortsContaining ("Quorlax firmware upgrade", true), 1);
    EXPECT_EQ (countPortsContaining ("quorlax firmware upgrade", true), 0) << "case counts";
    EXPECT_EQ (countPortsContaining ("Taldo-M 2", false), 2);

    // The flag is the presence asked about, so the result is true when it matches: 2076 is not
    // plugged, and asking for its absence gives true.
    EXPECT_TRUE (productInPortList (2057, true));
    EXPECT_FALSE (productInPortList (2057, false));
    EXPECT_TRUE (productInPortList (2076, false));
    EXPECT_EQ (firstProductOutputName (2057), "QUORLAX Taldo-M");
    // A product without a port gives an empty name.
    EXPECT_EQ (firstProductOutputName (2076), "");
}

TEST (UpgraderPortCounts, OneUnitInNormalModeAndOneInUpgradeMode)
{
    VirtualMidiPorts ports;
    ports.plug ("QUORLAX Taldo-X5", 1);
    plugNamed (ports, "u", { "Quorlax firmware upgrade" });
    // The single Taldo-X5 output and one upgrade port: 17.
    EXPECT_EQ (countUnitAndUpgradePorts (2076, 16), 1 + 16);
}

TEST (UpgraderPortNames, DigitBeforeTheFirstDot)
{
    // Only the character just before the first dot counts, so "V1.2.3" gives 1. No dot, a dot at
    // the very start and a letter before the dot all give 0, which a caller cannot tell from a
    // real digit 0.
    const std::pair<const char*, int> cases[] = {
        { "Quorlax firmware upgrade V2.01", 2 }, { "Taldo-M V1.2.3", 1 }, { "no dot", 0 },
        { ".5 first", 0 }, { "Vx.01", 0 }, { "", 0 },
    };

    for (const auto& [name, digit] : cases)
        EXPECT_EQ (digitBeforeFirstDot (name), digit) << name;
}
