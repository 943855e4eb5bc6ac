/*
 * Tests the short exchanges around a transfer: asking for the version, switching a unit into
 * upgrade mode, and resetting it out of that mode. A version request gives 1 when the unit runs
 * its firmware, 0 when it answers from upgrade mode, and the caller's fallback when no answer
 * comes; the version itself lands in the window. Expected bytes and wait slices are compared
 * exactly, so a change in message order or timing shows up here. A restart replaces the unit's
 * port, so the tests drop the handler and open the port again after it.
 */
#include "UpgraderMidiFixture.h"

#include "upgrader/FirmwareLink.h"

#include <algorithm>

using namespace quorlax;
using namespace UpgraderMidiTest;
using Bytes = std::vector<juce::uint8>;

namespace
{
    // A unit of the first MIDI upgrade form in its normal mode, and the window.
    class UpgraderMidiVersion : public ::testing::Test
    {
    protected:
        UpgraderMidiVersion()
        {
            unit.bootloader().ackDelayMs = 1;
        }

        std::vector<int> slicesSinceStart() const { return clock.slices(); }

        ScopedOsIndex osIndex { 6 };
        VirtualClock clock;
        VirtualMidiPorts ports { &clock };
        UpgradableUnit unit { ports, clock, "Kestra 49", kestra49, 2 };
        RecordingWindow window { kestra49, 2 };
    };

    // Builds the expected bytes: the wake, then one message per frame byte, split into halves
    // because MIDI data bytes stay below 0x80. A byte 0xA5 would travel as 9F 0A 05.
    Bytes resetFrameOnTheWire()
    {
        Bytes bytes { 0xEF, 0x7F, 0x7F };
        for (const auto b : FirmwareLink::makeResetFrame())
        {
            bytes.push_back (0x9F);
            bytes.push_back ((juce::uint8) (b >> 4));
            bytes.push_back ((juce::uint8) (b & 0x0F));
        }
        return bytes;
    }

    // Joins the messages into one run of bytes, so that the comparison covers content and order
    // but not where one message ends.
    Bytes flatten (const std::vector<juce::MidiMessage>& messages)
    {
        Bytes all;
        for (const auto& m : messages)
            all.insert (all.end(), m.getRawData(), m.getRawData() + m.getRawDataSize());
        return all;
    }
}

TEST_F (UpgraderMidiVersion, UnitInItsFirmwareReportsItsVersion)
{
    // No handler yet: the request opens the product's port itself.
    EXPECT_EQ (requestUnitVersion (window, 2, 500, 1500, -1), 1);
    EXPECT_EQ (window.unitVersion.load(), 1.234f);
    ASSERT_NE (window.midiHandler, nullptr);
    EXPECT_TRUE (window.midiHandler->hasBothPorts());
    EXPECT_EQ (unit.bootloader().versionRequests(), 1);

    const auto sent = bytesOf (unit.sentToPort());
    ASSERT_EQ (sent.size(), 2u);
    EXPECT_EQ (sent[0], (Bytes { 0xEF, 0x7F, 0x7F }));
    // 0x5E is 94, the product the window asks for.
    EXPECT_EQ (sent[1], (Bytes { 0xF0, 0x1D, 0x03, 0x00, 0x5E, 0x00, 0x01, 0x00, 0xF7 }));
}

TEST_F (UpgraderMidiVersion, UnitInUpgradeModeAnswersZero)
{
    unit.startInUpgradeMode();

    // The upgrade-mode port is no port of the product: the window opens it by name.
    ASSERT_TRUE (window.openUnitPorts (unit.portName(), kestra49));
    EXPECT_EQ (requestUnitVersion (window, 2, 500, 1500, -1), 0);
    EXPECT_EQ (window.unitVersion.load(), 0.0f);
    // A zero answer does not end the request: the second try is used up as well before 0 is
    // returned.
    EXPECT_EQ (unit.bootloader().versionRequests(), 2);
}

TEST_F (UpgraderMidiVersion, SilentUnitIsAskedOncePerTryAndGivesMinusOne)
{
    unit.bootloader().answersVersionRequests = false;
    ASSERT_TRUE (window.openUnitPorts ({}, kestra49));
    // Drops the 3 ms wait made while opening the ports, leaving only the waits of the request
    // itself.
    clock.clearSlices();

    EXPECT_EQ (requestUnitVersion (window, 2, 500, 1500, -1), -1);
    EXPECT_EQ (window.unitVersion.load(), -1.0f);
    EXPECT_EQ (unit.bootloader().versionRequests(), 2);

    // Each try: the wake, 1 ms, the request, 2 ms, then three polls of 500 ms in slices of 100.
    std::vector<int> expected;
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        expected.insert (expected.end(), { 1, 2 });
        expected.insert (expected.end(), 15, 100);
    }
    // Both tries run to the end: 15 slices of 100 ms make the 1500 ms limit, so 2 × 17 = 34 slices
    // are expected.
    EXPECT_EQ (clock.slices(), expected);
}

TEST_F (UpgraderMidiVersion, ACancelWhileWaitingEndsTheRequestAtOnce)
{
    unit.bootloader().answersVersionRequests = false;
    ASSERT_TRUE (window.openUnitPorts ({}, kestra49));
    clock.clearSlices();
    // Raises the cancel at the first advance of the clock, that is, during the waits of the first
    // try. The hook captures this test's window and is removed as soon as the request returns.
    const auto hook = clock.addAdvanceHook ([this] (juce::int64) { window.cancelRequested = true; });

    EXPECT_EQ (requestUnitVersion (window, 2, 500, 1500, -1), -1);
    clock.removeAdvanceHook (hook);

    EXPECT_EQ (window.unitVersion.load(), -1.0f);
    EXPECT_EQ (unit.bootloader().versionRequests(), 1);
    // The wake, 1 ms, the request, 2 ms, and one slice of the first poll.
    EXPECT_EQ (clock.slices(), (std::vector<int> { 1, 2, 100 }));
}

TEST_F (UpgraderMidiVersion, NoTriesOrNoUnitLeaveTheFallback)
{
    // With no tries the fallback is both returned and stored as the version; 5 is used because no
    // answer of the unit could give it.
    EXPECT_EQ (requestUnitVersion (window, 0, 500, 1500, 5), 5);
    EXPECT_EQ (window.unitVersion.load(), 5.0f);
    EXPECT_TRUE (unit.sentToPort().empty());

    // No port of the product: nothing is sent and no version is known.
    RecordingWindow other (4128, 4);
    other.unitVersion = -1.0f;
    EXPECT_EQ (requestUnitVersion (other, 2, 500, 1500, -1), -1);
    EXPECT_EQ (other.unitVersion.load(), -1.0f);
    // The window creates its handler before it looks for a port, so a handler without an output is
    // what remains.
    EXPECT_NE (other.midiHandler, nullptr);
    EXPECT_FALSE (other.midiHandler->hasOutput());
}

TEST_F (UpgraderMidiVersion, AfterTheRestartTheUnitReportsWhatItRuns)
{
    // A unit of the second form keeps its product name in upgrade mode, so the version request
    // after the restart reaches it whichever firmware it runs.
    UpgradableUnit feron (ports, clock, "Feron A1", 4128, 4);
    RecordingWindow feronWindow (4128, 4);
    feron.bootloader().ackDelayMs = 1;

    struct Case { const char* name; bool staysInUpgradeMode; SimulatedBootloader::Version after; int expected; float version; };
    const Case cases[] {
        { "new firmware",           false, { 2, 1, 0, 0 }, 1, 2.1f },
        { "old firmware kept",      false, { 1, 2, 3, 4 }, 1, 1.234f },
        { "still in upgrade mode",  true,  { 2, 1, 0, 0 }, 0, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& bootloader = feron.bootloader();
        bootloader.staysInUpgradeModeAfterReset = c.staysInUpgradeMode;
        // Stands for what the unit runs after the reset, so the same steps cover an upgrade that
        // took and one that left the old version.
        bootloader.versionAfterRestart = c.after;
        feron.startInUpgradeMode();

        // The reset frame ends upgrade mode; the port goes and comes back.
        ASSERT_TRUE (feronWindow.openUnitPorts ({}, 4128));
        sendResetFrame (*feronWindow.midiHandler->getOutput(), false);
        // The port disappears with the restart, so the handler is dropped first and the request
        // below opens the port that comes back.
        feronWindow.midiHandler.reset();
        NsTaldo::waitMs (1000);

        EXPECT_EQ (feron.portName(), "QUORLAX Feron A1");
        EXPECT_EQ (feron.bootloader().inUpgradeMode(), c.staysInUpgradeMode);
        EXPECT_EQ (requestUnitVersion (feronWindow, 2, 500, 1500, -1), c.expected);
        EXPECT_EQ (feronWindow.unitVersion.load(), c.version);
        feronWindow.midiHandler.reset();
    }
}

TEST_F (UpgraderMidiVersion, UpgradeModeCommandRenamesTheUnitsPort)
{
    ASSERT_TRUE (window.openUnitPorts ({}, kestra49));
    clearAckFlags();
    clock.clearSlices();

    // Returns 1 once the command is out; the unit's own acknowledgement arrives later and is
    // checked after the next wait.
    EXPECT_EQ (enterUpgradeMode (*window.midiHandler->getOutput(), kestra49), 1);
    EXPECT_EQ (clock.slices(), std::vector<int> { 2 });
    EXPECT_EQ (flatten (unit.sentToPort()), (Bytes { 0xEF, 0x7F, 0x7F, 0xF0, 0x1D, 0x03, 0x00, 0x5E, 0x00, 0x7F, 0x7F, 0xF7 }));
    EXPECT_EQ (unit.bootloader().upgradeCommands(), 1);

    NsTaldo::waitMs (10);
    EXPECT_TRUE (isFlagSet (enterModeAck));
    window.midiHandler.reset();

    // Gives the unit time to come back under its upgrade-mode port name.
    NsTaldo::waitMs (500);
    EXPECT_EQ (unit.portName(), "Quorlax firmware upgrade Kestra 49 V2.01");
    EXPECT_TRUE (unit.bootloader().inUpgradeMode());
}

TEST_F (UpgraderMidiVersion, PacedResetFrameWaitsBeforeTheWakeAndEverySecondByte)
{
    unit.startInUpgradeMode();
    window.newHandler().openPorts (unit.portName());
    clock.clearSlices();

    EXPECT_EQ (sendResetFrame (*window.midiHandler->getOutput(), true), 1);
    // The wake and 17 frame bytes are 18 messages; a pause before every second one makes nine.
    EXPECT_EQ (clock.slices(), std::vector<int> (9, 1));
    EXPECT_EQ (flatten (unit.sentToPort()), resetFrameOnTheWire());
    EXPECT_EQ (unit.bootloader().frameCommands(), std::vector<int> { 0x02 });
    EXPECT_EQ (unit.bootloader().badFrames(), 0);
}

TEST (UpgraderMidiRelease, ResetsEveryUnitLeftInUpgradeModeAndOnlyThose)
{
    struct Case { int restartDelayMs; bool released; };
    // The result tells whether the units left upgrade mode while the call was waiting: 10 ms is
    // soon enough, 1000 ms is not. The reset frames go out in both cases.
    const Case cases[] { { 10, true }, { 1000, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.restartDelayMs);
        VirtualClock clock;
        VirtualMidiPorts ports (&clock);
        UpgradableUnit first (ports, clock, "Kestra 49", kestra49, 2);
        UpgradableUnit second (ports, clock, "Mavik One", 26, 2);
        UpgradableUnit normal (ports, clock, "Orbel", 79, 2);
        auto& system = ports.plugPorts ("System", { "Microsoft GS Wavetable Synth" }, { "Microsoft GS Wavetable Synth" });

        for (auto* u : { &first, &second })
        {
            u->bootloader().restartDelayMs = c.restartDelayMs;
            u->startInUpgradeMode();
        }

        // Taken before the release, because a restarted unit is on a new device while the bytes to
        // check were sent to the old one.
        auto* firstPorts = first.currentDevice();
        auto* secondPorts = second.currentDevice();

        EXPECT_EQ (releaseUpgradeModeUnits(), c.released);
        EXPECT_EQ (flatten (firstPorts->sentTo (1)), resetFrameOnTheWire());
        EXPECT_EQ (flatten (secondPorts->sentTo (1)), resetFrameOnTheWire());
        EXPECT_EQ (first.bootloader().badFrames() + second.bootloader().badFrames(), 0);
        // A unit in its normal mode and a port of the system must receive nothing, not even the
        // wake.
        EXPECT_TRUE (normal.sentToPort().empty());
        EXPECT_TRUE (system.sentTo (1).empty());

        // Once restarted, both units are back under their product names.
        NsTaldo::waitMs (2000);
        EXPECT_EQ (first.portName(), "QUORLAX Kestra 49");
        EXPECT_EQ (second.portName(), "QUORLAX Mavik One");
    }
}
