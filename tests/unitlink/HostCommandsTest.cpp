/*
 * Checks the short commands the Host sends to its units, byte for byte, on virtual ports with a
 * virtual clock. A command goes from the Host through a filter to the open pairs, and each test
 * reads back what arrived at port 4 and how long the Host waited. The values sent come from shared
 * link state, which the tests set first and the fixture puts back.
 */
#include "document/EditorValues.h"
#include "support/TempFolder.h"
#include "support/VirtualClock.h"
#include "support/VirtualMidiPorts.h"
#include "unitlink/Host.h"
#include "unitlink/LinkPorts.h"
#include "unitlink/LinkState.h"
#include "unitlink/MidiInputHandler.h"
#include "unitlink/PortFilters.h"
#include "unitlink/UnitReplies.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

using namespace NsTaldo;

namespace
{
    using Messages = std::vector<std::vector<int>>;

    // A Taldo-M and two extenders on virtual ports, their pairs open.
    class LinkHostCommands : public ::testing::Test
    {
    protected:
        // The handler is reached through editorHost, so that is set before connecting. Clearing
        // the slices last leaves only the waits of the test itself to count.
        LinkHostCommands()
        {
            editorHost = &host;
            resetEditorValues();
            reconnectDevicePorts (true, true);
            clock.clearSlices();
        }

        // The handler goes first, while the ports and editorHost are still there. The link state
        // outlives the fixture, so values left by one test would otherwise leak into the next.
        ~LinkHostCommands() override
        {
            host.midiHandler.reset();
            editorHost = nullptr;
            sendInProgress = false;
            unitReportedSlot = 0;
            faderLockSlot = 1;
            for (auto& f : faderUnlocked)
                f = true;
        }

        static Messages sentTo (const VirtualMidiPorts::Device& device)
        {
            Messages all;
            for (const auto& m : device.sentTo (4))
                all.emplace_back (m.getRawData(), m.getRawData() + m.getRawDataSize());
            return all;
        }

        void clearSent()
        {
            for (auto* d : { &mainUnit, &extenderOne, &extenderTwo })
                d->clearSent();
        }

        // The order matters: the ports use the clock, and the Host, declared last, is destroyed
        // before the ports it has open.
        PlexaTest::TempFolder folder;
        VirtualClock clock;
        VirtualMidiPorts ports { &clock };
        VirtualMidiPorts::Device& mainUnit = ports.plug ("QUORLAX Taldo-M");
        VirtualMidiPorts::Device& extenderOne = ports.plug ("QUORLAX Taldo-X1");
        VirtualMidiPorts::Device& extenderTwo = ports.plug ("QUORLAX Taldo-X5");
        Host host;
    };

    const std::vector<int> wakeBytes { 0xEF, 0x7F, 0x7F };
}

TEST_F (LinkHostCommands, CommandsGoToTheUnitsTheirFilterAccepts)
{
    ASSERT_EQ (host.midiHandler->openCount, 3);

    // The slot sits in the upper bits of the value, from bit 5. Reported slot 3 takes the third
    // DAW number, so 0x22 carries 3 * 32 + 5 = 0x65; unlocked slot 2 makes 0x23 carry 2 * 32 + 1 =
    // 0x41.
    unitReportedSlot = 3;
    slotDawNumbers = { 1, 2, 5 };
    faderLockSlot = 2;
    faderUnlocked[1] = true;

    EXPECT_TRUE (host.sendMainUnitCommand (0x2D));
    EXPECT_TRUE (host.sendExtenderCommand (0x22));
    EXPECT_TRUE (host.sendExtenderCommand (0x23));
    EXPECT_TRUE (host.sendMainUnitCommand (0x23)); // the main unit gets no fader lock
    EXPECT_TRUE (host.sendMainUnitCommand (0x30)); // unknown: nothing sent

    EXPECT_EQ (sentTo (mainUnit), (Messages { wakeBytes, { 0xEC, 0x2D, 0x01 } }));

    for (auto* extender : { &extenderOne, &extenderTwo })
        EXPECT_EQ (sentTo (*extender), (Messages { wakeBytes, { 0xEC, 0x22, 0x65 }, wakeBytes, { 0xEC, 0x23, 0x41 } }));

    // Each command is followed by a 1 ms wait.
    EXPECT_EQ (clock.slices(), std::vector<int> (5, 1));
}

TEST_F (LinkHostCommands, SlotSwitchValueForAnUnreportedSlotCarriesNoDaw)
{
    unitReportedSlot = 0;
    slotDawNumbers = { 7, 7, 7 };
    // Slot 3 with its flag false gives 3 * 32 + 0 = 0x60.
    faderLockSlot = 3;
    faderUnlocked[2] = false;

    EXPECT_TRUE (host.sendExtenderCommand (0x22));
    EXPECT_TRUE (host.sendExtenderCommand (0x23));
    EXPECT_EQ (sentTo (extenderOne), (Messages { wakeBytes, { 0xEC, 0x22, 0x00 }, wakeBytes, { 0xEC, 0x23, 0x60 } }));
}

TEST_F (LinkHostCommands, HandshakeSendsTheWakeMessageTwice)
{
    // One unit, yet two waits: one more than a plain command takes.
    EXPECT_TRUE (host.sendCommandToPorts (mainUnitFilter, 0x2A, 0));
    EXPECT_EQ (sentTo (mainUnit), (Messages { wakeBytes, wakeBytes, { 0xEC, 0x2A, 0x00 } }));
    EXPECT_EQ (clock.slices(), (std::vector<int> { 1, 1 }));
}

TEST_F (LinkHostCommands, GiveUpWhileASendRuns)
{
    // Stands in for a send under way; the destructor clears it again.
    sendInProgress = true;

    EXPECT_FALSE (host.sendMainUnitCommand (0x2D));
    EXPECT_FALSE (host.sendCommandToPorts (supportedUnitFilter, 0x2A, 0));
    EXPECT_TRUE (host.sendMainUnitCommand (0x30)); // nothing to send, nothing refused

    for (auto* d : { &mainUnit, &extenderOne, &extenderTwo })
        EXPECT_TRUE (sentTo (*d).empty());
}

TEST_F (LinkHostCommands, PairsClosedDuringAWaitEndTheLoop)
{
    // The first unit's wait runs the message loop, which closes the pairs.
    juce::MessageManager::callAsync ([this] { host.midiHandler->closeDevicePorts(); });

    // The result is still true, though only the first of three units was reached: false is for a
    // send that was refused.
    EXPECT_TRUE (host.sendCommandToPorts (supportedUnitFilter, 0x2D, 1));
    EXPECT_EQ (sentTo (mainUnit), (Messages { wakeBytes, { 0xEC, 0x2D, 0x01 } }));
    EXPECT_TRUE (sentTo (extenderOne).empty());
    EXPECT_TRUE (sentTo (extenderTwo).empty());

    clearSent();
    juce::MessageManager::callAsync ([this] { host.midiHandler.reset(); });
    EXPECT_TRUE (host.sendCommandToPorts (supportedUnitFilter, 0x2D, 1));
    EXPECT_TRUE (sentTo (mainUnit).empty()); // the handler has no pairs any more

    // With no pair there was no wait: the posted reset runs now, while the Host still exists.
    VirtualClock::dispatchQueuedMessages();
    EXPECT_EQ (host.midiHandler, nullptr);
}
