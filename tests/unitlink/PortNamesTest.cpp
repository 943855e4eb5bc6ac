/*
 * Checks the rules that read meaning from port names: pairing an input with its output, port
 * numbers, link and maker ports, and the choice of a port for a product. Most checks pass plain
 * strings to free functions and need no ports. The maker port test also depends on two global mode
 * flags, which it puts back to false, and the list test plugs virtual units because its function
 * reads the system's outputs.
 */
#include "support/VirtualMidiPorts.h"
#include "unitlink/PortNames.h"
#include "unitlink/UpgraderModes.h"

#include <gtest/gtest.h>

using namespace NsTaldo;

TEST(LinkPortNames, PairingAndPortNumbers)
{
    struct Case
    {
        const char* name;
        const char* pairedOutput;  // pairedPortName (name, false)
        const char* pairedInput;   // pairedPortName (name, true)
        int portNumber;
        bool midiIn, midiOut, link;
    };

    // Case matters: "midiin4" is no further port, so it gets number 1 and no partner. A letter in
    // place of the digit gives -1 but still pairs. Port 4 of a Taldo unit is a link port and port
    // 2 is not, while port 2 of the Midi Hub is one.
    const Case cases[] = {
        { "MIDIIN4 (QUORLAX Taldo-M)", "MIDIOUT4 (QUORLAX Taldo-M)", "MIDIIN4 (QUORLAX Taldo-M)", 4, true, false, true },
        { "MIDIOUT4 (QUORLAX Taldo-M)", "MIDIOUT4 (QUORLAX Taldo-M)", "MIDIIN4 (QUORLAX Taldo-M)", 4, false, true, true },
        { "MIDIOUT4 (QUORLAX Taldo-X5)", "MIDIOUT4 (QUORLAX Taldo-X5)", "MIDIIN4 (QUORLAX Taldo-X5)", 4, false, true, true },
        { "QUORLAX Taldo-X2", "QUORLAX Taldo-X2", "QUORLAX Taldo-X2", 1, false, false, false },
        { "midiin4 (quorlax taldo-m)", "midiin4 (quorlax taldo-m)", "midiin4 (quorlax taldo-m)", 1, false, false, false },
        { "MIDIINA (QUORLAX Taldo-M)", "MIDIOUTA (QUORLAX Taldo-M)", "MIDIINA (QUORLAX Taldo-M)", -1, true, false, false },
        { "MIDIOUT2 (QUORLAX Taldo-M)", "MIDIOUT2 (QUORLAX Taldo-M)", "MIDIIN2 (QUORLAX Taldo-M)", 2, false, true, false },
        { "MIDIOUT2 (QUORLAX Midi Hub)", "MIDIOUT2 (QUORLAX Midi Hub)", "MIDIIN2 (QUORLAX Midi Hub)", 2, false, true, true },
        { "MIDIOUT4 (QUORLAX Zentra-8)", "MIDIOUT4 (QUORLAX Zentra-8)", "MIDIIN4 (QUORLAX Zentra-8)", 4, false, true, false },
        { "MIDIOUT4 (Other Taldo-M)", "MIDIOUT4 (Other Taldo-M)", "MIDIIN4 (Other Taldo-M)", 4, false, true, false },
        // No closing parenthesis: a further port for the numbers, but not paired.
        { "MIDIIN4 (QUORLAX Taldo-M", "MIDIIN4 (QUORLAX Taldo-M", "MIDIIN4 (QUORLAX Taldo-M", 4, true, false, true },
        { "", "", "", 1, false, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (pairedPortName (c.name, false), c.pairedOutput);
        EXPECT_EQ (pairedPortName (c.name, true), c.pairedInput);
        EXPECT_EQ (portNumberFromName (c.name), c.portNumber);
        EXPECT_EQ (isMidiInPortName (c.name), c.midiIn);
        EXPECT_EQ (isMidiOutPortName (c.name), c.midiOut);
        EXPECT_EQ (isLinkPortName (c.name), c.link);
    }
}

TEST(LinkPortNames, ChoosePortName)
{
    const juce::StringArray taldo { "MIDIOUT2 (QUORLAX Taldo-M)", "MIDIOUT4 (QUORLAX Taldo-M)" };
    // The order of the list does not decide here: port 4 wins although port 2 comes first.
    EXPECT_EQ (choosePortName (taldo, 2057, false), "MIDIOUT4 (QUORLAX Taldo-M)");

    const juce::StringArray equals { "QUORLAX Taldo-X3", "quorlax taldo-x3", "MIDIOUTX (QUORLAX Taldo-X3)" };
    EXPECT_EQ (choosePortName (equals, 2074, false), "QUORLAX Taldo-X3");

    const juce::StringArray others { "QUORLAX Midi A", "Synth", "quorlax midi B", "MIDIOUT4 (QUORLAX Taldo-M)" };
    // With true, a product whose own port is missing falls back to a QUORLAX Midi port, matched
    // without regard to case; of the two listed, the later is taken. With false, the result is an
    // empty string.
    EXPECT_EQ (choosePortName (others, 2058, true), "quorlax midi B");
    EXPECT_EQ (choosePortName (others, 2058, false), "");
    EXPECT_EQ (choosePortName ({ "Synth" }, 2058, true), "");
    EXPECT_EQ (choosePortName (others, 2057, true), "MIDIOUT4 (QUORLAX Taldo-M)");
}

TEST(LinkPortNames, MakerPortFollowsTheUpgraderModes)
{
    struct Modes { bool probe, autoOn; bool acceptsClassPort; };
    // The class port is accepted in just one of the four combinations, with probe on and auto off.
    const Modes modes[] = { { false, false, false }, { true, false, true }, { true, true, false }, { false, true, false } };

    for (const auto& m : modes)
    {
        SCOPED_TRACE (juce::String ((int) m.probe) + "/" + juce::String ((int) m.autoOn));
        quorlax::probeMode = m.probe;
        quorlax::autoMode = m.autoOn;

        EXPECT_TRUE (isMakerPortName ("QUORLAX FIRMWARE UPGRADE Feron A1 V1.02"));
        // Surrounding spaces and letter case make no difference to the match.
        EXPECT_EQ (isMakerPortName ("  Quorlax Midi Hub "), m.acceptsClassPort);
        EXPECT_FALSE (isMakerPortName ("MIDIOUT4 (QUORLAX Taldo-M)"));
    }

    // EXPECT failures do not leave the test, so these lines are reached and later tests start with
    // both flags off.
    quorlax::probeMode = false;
    quorlax::autoMode = false;
}

TEST(LinkPortNames, LinkOutputListDropsDuplicatesBlanksAndOtherPorts)
{
    VirtualMidiPorts ports;
    ports.plug ("QUORLAX Taldo-M");
    // Four outputs for four cases: a repeat of the Taldo-M link port, a name of spaces, an empty
    // name, and a new link port. Just the last is added to the list, and the order of plugging is
    // kept.
    ports.plugPorts ("odd", { "a", "b", "c", "d" }, { "MIDIOUT4 (QUORLAX Taldo-M)", "  ", "", "MIDIOUT2 (QUORLAX Midi)" });
    ports.plug ("QUORLAX Taldo-X4");
    ports.plug ("QUORLAX Zentra-8");

    EXPECT_EQ (listLinkOutputPorts(), juce::StringArray ({ "MIDIOUT4 (QUORLAX Taldo-M)", "MIDIOUT2 (QUORLAX Midi)",
                                                          "MIDIOUT4 (QUORLAX Taldo-X4)" }));
}
