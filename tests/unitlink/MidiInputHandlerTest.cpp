/*
 * Checks how the handler opens, closes and replaces the MIDI port pairs of the units, and how
 * replies find their way from a unit to the acknowledgement flags. Most tests plug virtual
 * devices, call reconnectDevicePorts or replaceMidiHandler, and then compare the handler's pairs
 * with the ports' own record of opens. The rule behind many of them is that a port is never opened
 * a second time while it is still open. The last test repeats this with replies arriving from
 * another thread, and two others cover the Host's state and mapping files.
 */
#include "document/HostState.h"
#include "support/TempFolder.h"
#include "support/VirtualClock.h"
#include "support/VirtualMidiPorts.h"
#include "unitlink/Host.h"
#include "unitlink/LinkPorts.h"
#include "unitlink/MidiInputHandler.h"
#include "unitlink/UnitReplies.h"

#include <gtest/gtest.h>
#include <thread>

using namespace NsTaldo;

namespace
{
    // A Host with the virtual ports and a virtual clock, reached through editorHost as in the program.
    class LinkHandler : public ::testing::Test
    {
    protected:
        // No handler exists yet: a test must call reconnectDevicePorts or replaceMidiHandler
        // before it uses handler() or pairNames().
        LinkHandler()  { editorHost = &host; }
        ~LinkHandler() override
        {
            host.midiHandler.reset();
            editorHost = nullptr;
        }

        // Input and output of a pair share one index, so a wrongly matched pair shows up as two
        // different unit names in one string.
        juce::StringArray pairNames() const
        {
            juce::StringArray names;
            for (size_t i = 0; i < handler().inputs.size(); ++i)
                names.add (handler().inputs[i]->getName() + " | " + handler().outputs[i]->getName());
            return names;
        }

        Host::MidiInputHandler& handler() const { return *host.midiHandler; }

        PlexaTest::TempFolder folder;
        VirtualClock clock;
        VirtualMidiPorts ports { &clock };
        Host host;
    };
}

TEST_F(LinkHandler, OpensTheLinkPortOfEachUnitInInputOrder)
{
    // The extender is plugged before the main unit to show that pairs follow the order of the
    // inputs, not the kind of unit. The Zentra-8 and the synth must be passed over although they
    // have ports too.
    ports.plug ("QUORLAX Zentra-8");
    auto& extender = ports.plug ("QUORLAX Taldo-X2");
    ports.plug ("Other Synth");
    auto& main = ports.plug ("QUORLAX Taldo-M");
    ports.plug ("QUORLAX Taldo-X7", 3); // no port 4

    reconnectDevicePorts (true, true);

    EXPECT_EQ (handler().openCount, 2);
    EXPECT_EQ (pairNames(), juce::StringArray ({ "MIDIIN4 (QUORLAX Taldo-X2) | MIDIOUT4 (QUORLAX Taldo-X2)",
                                                 "MIDIIN4 (QUORLAX Taldo-M) | MIDIOUT4 (QUORLAX Taldo-M)" }));
    // The index is the position among the open outputs; -1 means that this port is not open, even
    // if its unit has another port that is.
    EXPECT_EQ (findOpenOutputIndex (main.outputInfo (4).identifier), 1);
    EXPECT_EQ (findOpenOutputIndex (extender.outputInfo (4).identifier), 0);
    EXPECT_EQ (findOpenOutputIndex (main.outputInfo (3).identifier), -1);
    EXPECT_EQ (ports.openNow (main.outputInfo (1).identifier), 0);
    EXPECT_EQ (ports.refusedSecondOpens(), 0);

    // Filters choose what opens.
    handler().openDevicePorts (mainUnitFilter, linkPortFilter);
    // Opening with new filters replaces the earlier set: the extender's pair is gone.
    EXPECT_EQ (pairNames(), juce::StringArray ({ "MIDIIN4 (QUORLAX Taldo-M) | MIDIOUT4 (QUORLAX Taldo-M)" }));
    // The X7 has three ports, so it appears here although it had no link port to open above.
    handler().openDevicePorts (extenderFilter, [] (int port) { return port == 2; });
    EXPECT_EQ (pairNames(), juce::StringArray ({ "MIDIIN2 (QUORLAX Taldo-X2) | MIDIOUT2 (QUORLAX Taldo-X2)",
                                                 "MIDIIN2 (QUORLAX Taldo-X7) | MIDIOUT2 (QUORLAX Taldo-X7)" }));
    EXPECT_EQ (ports.openNow (main.outputInfo (4).identifier), 0);
}

TEST_F(LinkHandler, UnpluggingAUnitLeavesTheOtherPair)
{
    auto& first = ports.plug ("QUORLAX Taldo-M");
    auto& second = ports.plug ("QUORLAX Taldo-X1");
    reconnectDevicePorts (true, true);
    ASSERT_EQ (handler().openCount, 2);

    ports.unplug (first);
    reconnectDevicePorts (true, true);

    EXPECT_EQ (handler().openCount, 1);
    // The remaining pair moves from index 1 to index 0, so an index is not to be kept across a
    // reconnect.
    EXPECT_EQ (handler().outputs[0]->getIdentifier(), second.outputInfo (4).identifier);
    EXPECT_EQ (ports.openNow (first.outputInfo (4).identifier), 0);
    EXPECT_EQ (ports.openNow (first.inputInfo (4).identifier), 0);

    // Closing with the link disabled, and with no handler at all.
    reconnectDevicePorts (false, false);
    EXPECT_EQ (handler().openCount, 0);
    EXPECT_EQ (ports.openNow (second.outputInfo (4).identifier), 0);
    host.midiHandler.reset();
    reconnectDevicePorts (false, false);
    EXPECT_EQ (findOpenOutputIndex (second.outputInfo (4).identifier), -1);
}

TEST_F(LinkHandler, APortThatDoesNotOpenIsSkipped)
{
    auto& broken = ports.plug ("QUORLAX Taldo-X3");
    auto& deaf = ports.plug ("QUORLAX Taldo-X4");
    ports.plug ("QUORLAX Taldo-M");
    // The two names differ by a space before the bracket, so this input has no matching output and
    // makes no pair.
    ports.plugPorts ("half", { "MIDIIN4 (QUORLAX Taldo-X6)" }, { "MIDIOUT4 (QUORLAX Taldo-X6 )" });
    broken.failOutputOpen (4);
    deaf.failInputOpen (4);

    reconnectDevicePorts (true, true);

    EXPECT_EQ (pairNames(), juce::StringArray ({ "MIDIIN4 (QUORLAX Taldo-M) | MIDIOUT4 (QUORLAX Taldo-M)" }));
    // When one side of a pair fails, the other side must not stay open on its own.
    EXPECT_EQ (ports.openNow (broken.inputInfo (4).identifier), 0);
    EXPECT_EQ (ports.openNow (deaf.outputInfo (4).identifier), 0);
}

TEST_F(LinkHandler, ReplacingTheHandlerKeepsEveryPortOpenExactlyOnce)
{
    auto& a = ports.plug ("QUORLAX Taldo-M");
    auto& b = ports.plug ("QUORLAX Taldo-X5");
    // With no handler yet, this call creates one and opens both pairs itself, without a reconnect.
    host.replaceMidiHandler();
    auto* first = host.midiHandler.get();

    // The unit answers every message; the reply must reach the flags through the new handler.
    a.onMessageSent ([&a] (int port, const juce::MidiMessage&) { a.reply (port, juce::MidiMessage (0x9A, 0x25, 0x01)); });

    host.replaceMidiHandler();
    EXPECT_NE (host.midiHandler.get(), first);

    for (auto* device : { &a, &b })
        for (const auto& id : { device->inputInfo (4).identifier, device->outputInfo (4).identifier })
        {
            // One open in total, although two handlers have used the port: the second took over
            // the open pair instead of opening it afresh.
            EXPECT_EQ (ports.timesOpened (id), 1);
            EXPECT_EQ (ports.openNow (id), 1);
        }
    EXPECT_EQ (ports.refusedSecondOpens(), 0);

    // Clears the flags first, so the 1 found below can only come from the reply to this message.
    resetAcknowledgements();
    handler().outputs[0]->sendMessageNow (juce::MidiMessage (0x90, 1, 1));
    // Replies travel on the virtual clock, so time has to pass before the flag is read.
    waitMs (2);
    EXPECT_EQ (dataAck.load(), 1);

    // The forced reconnect closes and reopens each pair once more; still never two opens at once.
    reconnectDevicePorts (true, true);
    EXPECT_EQ (ports.timesOpened (a.outputInfo (4).identifier), 2);
    EXPECT_EQ (ports.refusedSecondOpens(), 0);
}

TEST_F(LinkHandler, ARunningSendKeepsItsOutputThroughCloseAndReplace)
{
    auto& unit = ports.plug ("QUORLAX Taldo-M");
    reconnectDevicePorts (true, true);
    // A copy of the handler's handle, as a running send would hold it. It keeps the port open
    // after the handler has let go.
    const auto output = handler().outputs.at (0);

    reconnectDevicePorts (false, false);
    host.replaceMidiHandler();
    EXPECT_EQ (ports.openNow (unit.outputInfo (4).identifier), 1);
    EXPECT_EQ (ports.refusedSecondOpens(), 0);

    output->sendMessageNow (juce::MidiMessage (0xEC, 0x22, 0x20));
    EXPECT_EQ (unit.sentTo (4).size(), 1u);
    // The new handler picked up the output still held here; opening the port again would have
    // counted as a refused second open.
    EXPECT_EQ (handler().outputs.at (0), output);
}

TEST_F(LinkHandler, RepliesAreIgnoredWhileClosed)
{
    auto& unit = ports.plug ("QUORLAX Taldo-M");
    reconnectDevicePorts (true, true);

    // Each kind of reply has its own flag: 0x2C sets settingAck and 0x2E sets modeAck. The latter
    // therefore stays at noReply until a 0x2E reply gets through, which the two checks below rule
    // out.
    resetAcknowledgements();
    unit.reply (4, juce::MidiMessage (0x9A, 0x2C, 0x01));
    waitMs (2);
    EXPECT_EQ (settingAck.load(), 1);

    // Closed: the unit's messages reach nobody, even though a send still holds the output.
    const auto output = handler().outputs.at (0);
    handler().closeDevicePorts();
    unit.reply (4, juce::MidiMessage (0x9A, 0x2E, 0x01));
    waitMs (2);
    EXPECT_EQ (modeAck.load(), noReply);

    // A handler that is suspended ignores what its input still delivers.
    handler().openDevicePorts (supportedUnitFilter, linkPortFilter);
    handler().suspended = 1;
    unit.reply (4, juce::MidiMessage (0x9A, 0x2E, 0x01));
    waitMs (2);
    EXPECT_EQ (modeAck.load(), noReply);
    handler().suspended = 0;
}

TEST(LinkHost, CreatesItsStateAndNoHandler)
{
    PlexaTest::TempFolder folder;
    Host host;

    EXPECT_EQ (host.midiHandler, nullptr);
    EXPECT_TRUE (host.getStateTree().isValid());
    // ValueTree's == asks whether both refer to the same node, so the document works on the Host's
    // own tree and not on a copy.
    EXPECT_EQ (host.getDocument().tree, host.getStateTree());
    EXPECT_EQ (host.getCurrentSlotNumber(), 1);
    host.setCurrentSlot (2, 1);
    EXPECT_EQ (host.getStateTree().getChild (0).getProperty ("current"), juce::var (2));

    host.getHostState().deviceName = "MIDIOUT4 (QUORLAX Taldo-M)";
    EXPECT_EQ (host.getDeviceName(), "MIDIOUT4 (QUORLAX Taldo-M)");

    // With no Host the link functions do nothing.
    editorHost = nullptr;
    reconnectDevicePorts (true, true);
    EXPECT_EQ (findOpenOutputIndex ("x"), -1);
}

TEST(LinkHost, MappingFilesGoThroughTheHostsDocument)
{
    PlexaTest::TempFolder folder;
    Host host;
    const auto file = folder.file ("all.plexa");

    ASSERT_TRUE (host.saveMappingFile (file, false).wasOk());
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_TRUE (host.loadMappingFile (file, false).wasOk());

    // A whole document is no single-DAW file: refused, and the document stays.
    const auto before = host.getStateTree();
    EXPECT_EQ (host.loadMappingFile (file, true).getErrorMessage(), "Could not load mapping data!");
    EXPECT_EQ (host.getStateTree(), before);
}

// The MIDI thread and the message thread share no lock of the test's here (no clock drives the
// replies), so the thread sanitizer build sees every access of the program's own that is not ordered.
TEST(LinkHandlerThreads, RepliesArrivingDuringOpenCloseAndReplaceAreSafe)
{
    PlexaTest::TempFolder folder;
    VirtualClock clock;
    VirtualMidiPorts ports;
    Host host;
    editorHost = &host;
    const auto handler = [&host]() -> Host::MidiInputHandler& { return *host.midiHandler; };

    auto& main = ports.plug ("QUORLAX Taldo-M");
    auto& extender = ports.plug ("QUORLAX Taldo-X1");

    // Two units keep talking from another thread while the message thread opens, closes and
    // replaces the handler over and over.
    std::atomic<bool> stop { false };
    std::thread chatter ([&]
    {
        const juce::MidiMessage replies[] = { juce::MidiMessage (0x9A, 0x25, 0x01), juce::MidiMessage (0xEC, 0x22, 0x40),
                                              juce::MidiMessage (0xEC, 0x23, 0x41), juce::MidiMessage (0x9A, 0x24, 0x05) };
        for (int i = 0; i < 20000 && ! stop.load(); ++i)
        {
            (i % 2 == 0 ? main : extender).reply (4, replies[i % 4]);
            if (i % 8 == 0)
                std::this_thread::yield();
        }
    });

    // Round 0 reconnects, which creates the handler that later rounds dereference. Round 59 falls
    // to the default case (59 % 4 = 3), so the loop ends with both pairs open, as the openCount
    // check expects.
    for (int round = 0; round < 60; ++round)
    {
        switch (round % 4)
        {
            case 0:  reconnectDevicePorts (true, true); break;
            case 1:  reconnectDevicePorts (false, false); break;
            case 2:  host.replaceMidiHandler(); break;
            default: handler().openDevicePorts (supportedUnitFilter, linkPortFilter); break;
        }
        EXPECT_EQ (ports.refusedSecondOpens(), 0);
    }

    // The thread uses the devices by reference, so it must end first. Replies still on their way
    // are then waited for before the handler is destroyed.
    stop = true;
    chatter.join();
    ports.waitUntilDelivered();
    EXPECT_EQ (handler().openCount, 2);

    host.midiHandler.reset();
    editorHost = nullptr;
}
