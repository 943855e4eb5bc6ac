/*
 * Tests the MIDI handler without a transfer: raw messages go straight into its callback, ports are
 * opened on virtual devices, and images are loaded from files. Answers from the unit end up in
 * global atomic flags and in the window's version field, which the tests read back. Since those
 * flags outlive a handler and a test, they are cleared before each check that depends on them.
 */
#include "UpgraderMidiFixture.h"

using namespace quorlax;
using namespace UpgraderMidiTest;

namespace
{
    // A snapshot of the six global flags, in the order the table rows below use, so that one
    // comparison also catches a flag set by mistake.
    struct FlagState
    {
        int connect, erase, block, reset, refusal, enterMode;
        bool operator== (const FlagState& o) const
        {
            return connect == o.connect && erase == o.erase && block == o.block && reset == o.reset
                && refusal == o.refusal && enterMode == o.enterMode;
        }
    };

    // Lets a failed comparison print as six digits, for example 100000 when only the connect flag
    // is set.
    std::ostream& operator<< (std::ostream& s, const FlagState& f)
    {
        return s << f.connect << f.erase << f.block << f.reset << f.refusal << f.enterMode;
    }

    FlagState flags()
    {
        return { connectAck.load(), eraseAck.load(), blockAck.load(), resetAck.load(), refusalSeen.load(), enterModeAck.load() };
    }

    juce::MidiMessage message (std::vector<juce::uint8> bytes)
    {
        return juce::MidiMessage (bytes.data(), (int) bytes.size());
    }
}

TEST (UpgraderMidiHandler, UnitAnswersSetTheLinkFlagsAndTheVersion)
{
    // Declared before the handler so that it is destroyed after it: the handler writes the version
    // into this window.
    RecordingWindow window (94, 2);
    UpgraderMidiHandler handler (window, 94);

    struct Case { std::vector<juce::uint8> bytes; FlagState expected; };
    // The second byte names the step that is answered, and 0x7F as the third byte turns the answer
    // into a refusal. The 0x00 row matters because JUCE's isNoteOn() does not count velocity zero
    // as a note-on by default, yet the answer must still set the connect flag.
    const Case cases[] {
        { { 0x9F, 0x7F, 0x01 }, { 1, 0, 0, 0, 0, 0 } },
        { { 0x9F, 0x7F, 0x00 }, { 1, 0, 0, 0, 0, 0 } },
        { { 0x9F, 0x00, 0x05 }, { 0, 1, 0, 0, 0, 0 } },
        { { 0x9F, 0x01, 0x01 }, { 0, 0, 1, 0, 0, 0 } },
        { { 0x9F, 0x02, 0x01 }, { 0, 0, 0, 1, 0, 0 } },
        { { 0x9F, 0x7F, 0x7F }, { 0, 0, 0, 0, 1, 0 } }, // a refusal sets only refusalSeen
        { { 0x9F, 0x01, 0x7F }, { 0, 0, 0, 0, 1, 0 } },
        { { 0x9F, 0x03, 0x01 }, { 0, 0, 0, 0, 0, 0 } },
        { { 0x9E, 0x7F, 0x01 }, { 0, 0, 0, 0, 0, 0 } }, // channel 15
        { { 0xEC, 0x2D, 0x01 }, { 0, 0, 0, 0, 0, 1 } },
        { { 0xEC, 0x2D, 0x02 }, { 0, 0, 0, 0, 0, 0 } },
        { { 0xEC, 0x2C, 0x01 }, { 0, 0, 0, 0, 0, 0 } },
        { { 0xC5, 0x01 },       { 0, 0, 0, 0, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::toHexString (c.bytes.data(), (int) c.bytes.size()));
        clearAckFlags();
        handler.handleIncomingMidiMessage (nullptr, message (c.bytes));
        EXPECT_EQ (flags(), c.expected);
    }

    // Set by hand first, so that a handler which merely ignored the 0x00 form would fail here.
    enterModeAck = 1;
    handler.handleIncomingMidiMessage (nullptr, message ({ 0xEC, 0x2D, 0x00 }));
    EXPECT_EQ (enterModeAck.load(), 0);

    // The four bytes before 0xF7 are decimal digits: 1, 2, 3, 4 give 1 + 0.2 + 0.03 + 0.004 =
    // 1.234.
    handler.handleIncomingMidiMessage (nullptr, message ({ 0xF0, 0x1D, 0x03, 0x00, 0x00, 0x00, 0x01, 0x01, 0x02, 0x03, 0x04, 0xF7 }));
    EXPECT_EQ (window.unitVersion.load(), 1.234f);

    handler.handleIncomingMidiMessage (nullptr, message ({ 0xF0, 0x1D, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0xF7 }));
    EXPECT_EQ (window.unitVersion.load(), 0.0f);

    // Closed ports: everything is ignored.
    handler.closePorts();
    // No port was ever opened in this test, yet messages counted up to here; it is the call to
    // closePorts that makes the handler deaf.
    clearAckFlags();
    handler.handleIncomingMidiMessage (nullptr, message ({ 0x9F, 0x7F, 0x01 }));
    // Would read as 5.0 if it were taken, so the 0.0 left from before shows that it was dropped.
    handler.handleIncomingMidiMessage (nullptr, message ({ 0xF0, 0x1D, 0x03, 0x00, 0x00, 0x00, 0x01, 0x05, 0x00, 0x00, 0x00, 0xF7 }));
    EXPECT_EQ (flags(), (FlagState { 0, 0, 0, 0, 0, 0 }));
    EXPECT_EQ (window.unitVersion.load(), 0.0f);
}

TEST (UpgraderMidiHandler, OpensInputByNameInAnyCaseAndOutputByExactName)
{
    VirtualClock clock;
    VirtualMidiPorts ports (&clock);
    auto& device = ports.plugPorts ("Kestra", { "QUORLAX Kestra 49" }, { "QUORLAX Kestra 49" });
    RecordingWindow window (94, 2);
    UpgraderMidiHandler handler (window, 94);

    handler.openPorts ("quorlax kestra 49");
    EXPECT_TRUE (handler.hasInput());
    EXPECT_FALSE (handler.hasOutput());

    // A lone input stays open but is not listened to.
    device.reply (1, message ({ 0x9F, 0x7F, 0x01 }));
    clearAckFlags();
    NsTaldo::waitMs (5);
    EXPECT_FALSE (isFlagSet (connectAck));

    handler.openPorts ("QUORLAX Kestra 49");
    ASSERT_TRUE (handler.hasBothPorts());
    device.reply (1, message ({ 0x9F, 0x7F, 0x01 }));
    NsTaldo::waitMs (5);
    EXPECT_TRUE (isFlagSet (connectAck));

    handler.openPorts ("Missing");
    EXPECT_FALSE (handler.hasInput());
    EXPECT_FALSE (handler.hasOutput());
    // A name that matches nothing still releases the ports held before, so no stale connection
    // remains.
    EXPECT_EQ (ports.openNow (device.inputInfo (1).identifier), 0);
    EXPECT_EQ (ports.openNow (device.outputInfo (1).identifier), 0);
}

TEST (UpgraderMidiHandler, LoadsTheImageOrNothing)
{
    PlexaTest::TempFolder folder;
    RecordingWindow window (94, 2);
    UpgraderMidiHandler handler (window, 94);

    const auto image = patternImage (1000);
    const auto file = folder.file ("fw.bin");
    ASSERT_TRUE (file.replaceWithData (image.getData(), image.getSize()));

    handler.loadFirmware (file);
    EXPECT_EQ (handler.getFirmwareSize(), 1000);
    EXPECT_EQ (handler.getFirmwareFile(), file);

    // A failed load must also drop the 1000 bytes loaded before, or a transfer could send an image
    // other than the one asked for.
    handler.loadFirmware (folder.file ("missing.bin"));
    EXPECT_EQ (handler.getFirmwareSize(), 0);

    // A file far beyond the largest image is not read whole; it is refused all the same.
    const auto huge = folder.file ("huge.bin");
    {
        juce::FileOutputStream out (huge);
        ASSERT_TRUE (out.openedOk());
        // Seeking past the end and writing one byte gives a file of 8 MiB plus one byte without
        // producing its content.
        ASSERT_TRUE (out.setPosition (8 * 1024 * 1024));
        out.writeByte (1);
    }
    handler.loadFirmware (huge);
    // Reading stops at 2 MiB, one byte more than the largest image that can be sent, so the size
    // alone marks the file as too large.
    EXPECT_EQ (handler.getFirmwareSize(), 2 * 1024 * 1024);
}
