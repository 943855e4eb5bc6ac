/*
 * Runs MidiPorts against virtual ports to check how it lists ports, shares an open port and hands
 * input to several receivers. Each test builds a VirtualMidiPorts before it opens a port, plugs
 * units into it, then compares what was opened, sent and received. Replies come in on another
 * thread, so the tests call waitUntilDelivered, or advance the virtual clock with waitMs, before
 * they read a Recorder. The last test opens handles on the virtual ports directly, to pin down
 * what an unplug does to them.
 */
#include "support/VirtualClock.h"
#include "support/VirtualMidiPorts.h"
#include "unitlink/MidiPorts.h"
#include "unitlink/Wait.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace NsTaldo;

namespace
{
    struct Recorder final : juce::MidiInputCallback
    {
        // Reads the third byte, so it needs messages of at least three bytes. The count is raised
        // last: a thread that sees the new count also sees the byte and the thread flag stored
        // before it.
        void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message) override
        {
            lastByte.store (message.getRawData()[2]);
            threadSeen.store (std::this_thread::get_id() != messageThread);
            count.fetch_add (1);
        }

        // Taken when the Recorder is built, so it has to be built on the test's own thread for
        // threadSeen to mean "called from another thread".
        std::thread::id messageThread = std::this_thread::get_id();
        std::atomic<int> count { 0 };
        // -1 cannot be a data byte, so it stands for "nothing received yet".
        std::atomic<int> lastByte { -1 };
        std::atomic<bool> threadSeen { false };
    };
}

TEST(LinkMidiPorts, ListsWindowsStyleNamesInPlugOrder)
{
    VirtualMidiPorts ports;
    ports.plug ("QUORLAX Taldo-M");
    // The 2 asks for two ports in each direction; without it a unit gets four, as the Taldo-M
    // shows.
    ports.plug ("QUORLAX Taldo-X2", 2);

    EXPECT_EQ (MidiPorts::inputNames(),
               juce::StringArray ({ "QUORLAX Taldo-M", "MIDIIN2 (QUORLAX Taldo-M)", "MIDIIN3 (QUORLAX Taldo-M)",
                                    "MIDIIN4 (QUORLAX Taldo-M)", "QUORLAX Taldo-X2", "MIDIIN2 (QUORLAX Taldo-X2)" }));
    EXPECT_EQ (MidiPorts::outputNames()[3], "MIDIOUT4 (QUORLAX Taldo-M)");

    juce::StringArray identifiers;
    for (const auto& info : MidiPorts::inputs())
        identifiers.add (info.identifier);
    for (const auto& info : MidiPorts::outputs())
        identifiers.add (info.identifier);
    // The comparison is case-sensitive. Six inputs and six outputs make 12 identifiers, and the
    // count would drop if an input and an output shared one.
    identifiers.removeDuplicates (false);
    EXPECT_EQ (identifiers.size(), 12);
}

TEST(LinkMidiPorts, AnOpenPortIsSharedAndClosesWithItsLastHolder)
{
    VirtualMidiPorts ports;
    auto& unit = ports.plug ("QUORLAX Taldo-M");
    const auto out4 = unit.outputInfo (4);

    auto first = MidiPorts::openOutput (out4);
    auto second = MidiPorts::openOutput (out4);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first, second);
    EXPECT_EQ (ports.timesOpened (out4.identifier), 1);
    EXPECT_EQ (first->getName(), "MIDIOUT4 (QUORLAX Taldo-M)");

    first.reset();
    // The second holder alone keeps the port open, and it can still send.
    EXPECT_EQ (ports.openNow (out4.identifier), 1);
    second->sendMessageNow (juce::MidiMessage (0xEC, 0x2A, 0x00));
    EXPECT_EQ (unit.sentTo (4).size(), 1u);

    second.reset();
    EXPECT_EQ (ports.openNow (out4.identifier), 0);

    // Opened afresh once nobody holds it; the system refuses a second open of a held port.
    auto again = MidiPorts::openOutput (out4);
    EXPECT_EQ (ports.timesOpened (out4.identifier), 2);
    // Asks the virtual system directly, past the sharing in MidiPorts, while "again" still holds
    // the port.
    EXPECT_EQ (ports.openOutput (out4.identifier), nullptr);
    EXPECT_EQ (ports.refusedSecondOpens(), 1);
}

TEST(LinkMidiPorts, PortsThatAreGoneOrFailDoNotOpen)
{
    VirtualMidiPorts ports;
    auto& unit = ports.plug ("QUORLAX Taldo-M");
    // The failure is set for output 4 alone; input 4 of the same unit must still open below.
    unit.failOutputOpen (4);

    EXPECT_EQ (MidiPorts::openOutput (unit.outputInfo (4)), nullptr);
    EXPECT_NE (MidiPorts::openInput (unit.inputInfo (4)), nullptr);
    // A correct name does not help here, because the identifier belongs to no port.
    EXPECT_EQ (MidiPorts::openOutput (juce::MidiDeviceInfo ("MIDIOUT4 (QUORLAX Taldo-M)", "no such id")), nullptr);
    EXPECT_EQ (MidiPorts::openInput (unit.outputInfo (3)), nullptr); // an output's identifier is no input

    ports.unplug (unit);
    EXPECT_TRUE (MidiPorts::inputs().isEmpty());
    EXPECT_EQ (MidiPorts::openInput (unit.inputInfo (3)), nullptr);
}

TEST(LinkMidiPorts, RepliesArriveOnTheMidiThreadForEveryReceiver)
{
    VirtualMidiPorts ports;
    auto& unit = ports.plug ("QUORLAX Taldo-M");
    // Answers on the port the message came in on and keeps its second byte: EC 2A 00 comes back as
    // 9A 2A 01.
    unit.onMessageSent ([&unit] (int port, const juce::MidiMessage& m)
                        { unit.reply (port, juce::MidiMessage (0x9A, m.getRawData()[1], 1)); });

    auto input = MidiPorts::openInput (unit.inputInfo (4));
    auto output = MidiPorts::openOutput (unit.outputInfo (4));
    ASSERT_NE (input, nullptr);
    ASSERT_NE (output, nullptr);

    Recorder a, b;
    input->addReceiver (a);
    input->addReceiver (b);
    output->sendMessageNow (juce::MidiMessage (0xEC, 0x2A, 0x00));
    ports.waitUntilDelivered();

    EXPECT_EQ (a.count.load(), 1);
    EXPECT_EQ (b.count.load(), 1);
    EXPECT_TRUE (a.threadSeen.load());

    // A removed receiver hears nothing more.
    input->removeReceiver (a);
    unit.reply (4, juce::MidiMessage (0x9A, 0x25, 0x01));
    ports.waitUntilDelivered();
    EXPECT_EQ (a.count.load(), 1);
    EXPECT_EQ (b.count.load(), 2);
    // The recorders are destroyed before the input, which was declared earlier, so b must be taken
    // off while it still exists.
    input->removeReceiver (b);
}

TEST(LinkMidiPorts, DelayedRepliesFollowTheVirtualClock)
{
    VirtualClock clock;
    VirtualMidiPorts ports (&clock);
    auto& unit = ports.plug ("QUORLAX Taldo-M");
    auto input = MidiPorts::openInput (unit.inputInfo (4));
    Recorder recorder;
    input->addReceiver (recorder);

    // Queued in the reverse of their due order, so the test shows that delivery goes by due time
    // and not by queue order.
    unit.reply (4, juce::MidiMessage (0x9A, 0x24, 0x05), 30);
    unit.reply (4, juce::MidiMessage (0x9A, 0x24, 0x03), 10);

    // Polls of 2 ms: the earlier reply shows after 10 virtual ms, the later after 30.
    int polls = 0;
    // The limit of 25 polls, 50 virtual ms, ends the loop if a reply never comes. Five polls of 2
    // ms reach the reply due at 10.
    while (recorder.count.load() == 0 && polls < 25)
    {
        waitMs (2);
        ++polls;
    }
    EXPECT_EQ (polls, 5);
    EXPECT_EQ (recorder.lastByte.load(), 0x03);

    // 10 ms have passed already, so 20 more reach the reply due at 30.
    waitMs (20);
    EXPECT_EQ (recorder.count.load(), 2);
    EXPECT_EQ (recorder.lastByte.load(), 0x05);
    input->removeReceiver (recorder);
}

// As on a real system, a handle opened before an unplug stays dead once the unit is back: it
// neither carries messages nor keeps the port from being opened afresh, and letting it go later
// leaves the new handle alone.
TEST(LinkMidiPorts, AHandleOpenedBeforeAnUnplugStaysDead)
{
    VirtualMidiPorts ports;
    auto& unit = ports.plug ("QUORLAX Taldo-M");
    unit.onMessageSent ([&unit] (int port, const juce::MidiMessage& m)
                        { unit.reply (port, juce::MidiMessage (0x9A, m.getRawData()[1], 1)); });
    Recorder before, after;

    auto oldOutput = ports.openOutput (unit.outputInfo (4).identifier);
    auto oldInput = ports.openInput (unit.inputInfo (4).identifier, before);
    ASSERT_NE (oldOutput, nullptr);
    ASSERT_NE (oldInput, nullptr);
    oldInput->start();

    ports.unplug (unit);
    ports.replug (unit);
    // The unplug itself ended the opening: oldOutput still exists, yet the port counts as not
    // open.
    EXPECT_EQ (ports.openNow (unit.outputInfo (4).identifier), 0);

    oldOutput->sendMessageNow (juce::MidiMessage (0xEC, 0x2A, 0x00));
    unit.reply (4, juce::MidiMessage (0x9A, 0x24, 0x07));
    ports.waitUntilDelivered();
    EXPECT_TRUE (unit.sentTo (4).empty());
    EXPECT_EQ (before.count.load(), 0);

    auto newOutput = ports.openOutput (unit.outputInfo (4).identifier);
    auto newInput = ports.openInput (unit.inputInfo (4).identifier, after);
    ASSERT_NE (newOutput, nullptr);
    ASSERT_NE (newInput, nullptr);
    newInput->start();
    // Letting the old handles go must not lower the count that the new ones hold. If it did,
    // openNow would give 0 and the extra open below would succeed.
    oldOutput.reset();
    oldInput.reset();
    EXPECT_EQ (ports.openNow (unit.outputInfo (4).identifier), 1);
    EXPECT_EQ (ports.openOutput (unit.outputInfo (4).identifier), nullptr);

    newOutput->sendMessageNow (juce::MidiMessage (0xEC, 0x2A, 0x00));
    ports.waitUntilDelivered();
    EXPECT_EQ (unit.sentTo (4).size(), 1u);
    EXPECT_EQ (after.count.load(), 1);
    EXPECT_EQ (before.count.load(), 0);
}
