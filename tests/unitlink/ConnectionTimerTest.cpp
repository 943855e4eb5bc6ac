#include "document/DocumentIds.h"
#include "document/EditorValues.h"
#include "document/HostState.h"
#include "shell/ProgramSettings.h"
#include "support/LoopbackHttpServer.h"
#include "support/ScriptedPrompts.h"
#include "support/TwoUnitRig.h"
#include "support/UnitCommandLists.h"
#include "unitlink/ConnectionTimer.h"
#include "unitlink/Host.h"
#include "unitlink/LinkPorts.h"
#include "unitlink/LinkState.h"
#include "unitlink/MidiInputHandler.h"
#include "unitlink/UnitReplies.h"
#include "unitlink/WindowTitle.h"
#include "unitlink/CpuFamily.h"
#include "upgrader/ServerWaitBoxRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace NsTaldo;
using namespace PlexaTest;
using Behaviour = SimulatedUnit::Behaviour;
using Bytes = SimulatedUnit::Bytes;

namespace
{
    const std::vector<int> handshakeCommands { wake, wake, 0x2A };
    const std::vector<int> upToDateCommands { 0x24, wake, 0x22 };

    std::vector<int> fullSyncCommands (bool mainUnit)
    {
        const auto slot = slotCommands (mainUnit);
        return concat ({ { 0x24 }, slot, slot, slot, { wake, 0x22, 0x27 } });
    }

    // The link's timer on the rig's two units, with a Host whose slots hold DAWs 2, 5 and 18, all
    // three marked changed, as a restored user default leaves them before the first tick.
    class LinkTimer : public ::testing::Test, public TwoUnitRig
    {
    protected:
        LinkTimer()
        {
            host.emplace();
            editorHost = &*host;
            setSlotDaws (host->getDocument(), { 2, 5, 18 });
            ticks.startLikeTheProgram();
        }

        ~LinkTimer() override
        {
            host->midiHandler.reset();
            editorHost = nullptr;
            host.reset();
        }

        // Runs the start-up to the end of the fifth tick, when both units hold the document's slots.
        // Its checks stop only this helper: call it through ASSERT_NO_FATAL_FAILURE.
        void runStartUp()
        {
            ticks.runTicks (5);
            ASSERT_TRUE (holdsSlots (taldoM.unit, 1, encodeAfresh (host->getDocument())));
            ASSERT_TRUE (holdsSlots (extender.unit, 2, encodeAfresh (host->getDocument())));
        }

        MappingDocument document() const { return host->getDocument(); }
        int openPairs() const { return TwoUnitRig::openPairs (*host); }

        // Control 1 of the slot becomes DAW function `function` in every unit model, as an edit
        // in the editor leaves it.
        void editControl (int slot, int function)
        {
            for (int model = 1; model <= 8; ++model)
                document().getControlTree (1, slot, model).setProperty (DocIds::valueType, "func", nullptr)
                                                          .setProperty (DocIds::value, function, nullptr);
            slotChanged[(size_t) slot - 1] = true;
        }

        std::optional<Host> host;
    };
}

TEST_F (LinkTimer, StartUpGoesTickByTick)
{
    // Tick 1: the output list is new, every slot pends, the pairs open; nothing is sent yet.
    EXPECT_EQ (ticks.runNextTick(), activeMs);
    EXPECT_EQ (slotPendingSend, (std::array<bool, 3> { true, true, true }));
    EXPECT_EQ (slotChanged, (SlotBools { true, true, true }));
    EXPECT_EQ (openPairs(), 2);
    EXPECT_EQ (handshakeTickCounter, 2);

    // Ticks 2 and 3 only count towards the handshake.
    EXPECT_EQ (ticks.runNextTick(), activeMs);
    EXPECT_EQ (ticks.runNextTick(), activeMs);
    EXPECT_TRUE (taldoM.sentBytes().empty());
    EXPECT_TRUE (extender.sentBytes().empty());
    EXPECT_EQ (handshakeTickCounter, 4);

    // Tick 4: the handshake, then the pending slots offered as they stand before any encoding:
    // zero images under zero signatures, which the fresh units report up to date.
    EXPECT_EQ (ticks.runNextTick(), activeMs);
    EXPECT_TRUE (handshakeDone);
    EXPECT_TRUE (syncReady);
    EXPECT_EQ (sentAt (taldoM, 0), (Bytes { 0xEF, 0x7F, 0x7F }));
    EXPECT_EQ (sentAt (taldoM, 2), (Bytes { 0xEC, 0x2A, 0x00 }));
    EXPECT_EQ (commandsFrom (taldoM), concat ({ handshakeCommands, upToDateCommands }));
    EXPECT_EQ (commandsFrom (extender), concat ({ handshakeCommands, upToDateCommands }));
    EXPECT_EQ (slotPendingSend, (std::array<bool, 3> { false, false, false }));
    EXPECT_EQ (slotChanged, (SlotBools { true, true, true }));

    // Tick 5: the changed slots are encoded and sent to both units.
    EXPECT_EQ (ticks.runNextTick(), activeMs);
    EXPECT_EQ (commandsFrom (taldoM, 6), fullSyncCommands (true));
    EXPECT_EQ (commandsFrom (extender, 6), fullSyncCommands (false));
    EXPECT_EQ (slotChanged, (SlotBools { false, false, false }));
    EXPECT_TRUE (holdsSlots (taldoM.unit, 1, encodeAfresh (document())));
    EXPECT_TRUE (holdsSlots (extender.unit, 2, encodeAfresh (document())));
    EXPECT_EQ (taldoM.unit.unexpectedMessages() + extender.unit.unexpectedMessages(), 0);

    // Tick 6: nothing left to do.
    EXPECT_EQ (ticks.runNextTick(), idleMs);
    EXPECT_EQ (clock.now(), ticks.nextTickAt() - idleMs);
}

TEST_F (LinkTimer, AnEditReachesBothUnitsAtTheNextTick)
{
    ASSERT_NO_FATAL_FAILURE (runStartUp());
    ticks.runTicks (1);
    const auto mainBefore = taldoM.sentBytes().size();
    const auto extenderBefore = extender.sentBytes().size();

    // Control 1 of slot 2 becomes DAW function 7 in the Taldo-M and the Taldo-X1.
    for (int model : { 1, 2 })
    {
        auto control = document().getControlTree (1, 2, model);
        control.setProperty (DocIds::valueType, "func", nullptr).setProperty (DocIds::value, 7, nullptr);
    }
    slotChanged[1] = true;

    EXPECT_EQ (ticks.runNextTick(), activeMs);
    const auto encoding = encodeAfresh (document());
    EXPECT_TRUE (holdsSlots (taldoM.unit, 1, encoding));
    EXPECT_TRUE (holdsSlots (extender.unit, 2, encoding));

    // Exactly slot 2: the query, the slot's messages, the switch and the commit.
    const auto allSent = taldoM.sentBytes();
    const auto mainSent = std::vector<Bytes> (allSent.begin() + (std::ptrdiff_t) mainBefore, allSent.end());
    EXPECT_EQ (commandsFrom (taldoM, mainBefore), concat ({ { 0x24 }, slotCommands (true), { wake, 0x22, 0x27 } }));
    EXPECT_EQ (commandsFrom (extender, extenderBefore), concat ({ { 0x24 }, slotCommands (false), { wake, 0x22, 0x27 } }));

    // The first data chunk carries slot 2 (DAW 5) and the first 224 bytes of the new image.
    ASSERT_GT (mainSent.size(), 3u);
    const auto& chunk = mainSent[3];
    const auto& image = encoding.images[(size_t) slotTableIndex (1, 2)];
    ASSERT_EQ (chunk.size(), 9u + 224u + 1u);
    EXPECT_EQ (headOf (chunk, 9), (Bytes { 0xF0, 0x1D, 0x03, 0x10, 0x09, 0x25, 0x45, 0x00, 0x08 }));
    EXPECT_EQ (Bytes (chunk.begin() + 9, chunk.end() - 1), Bytes (image.begin(), image.begin() + 224));
    EXPECT_EQ (headOf (mainSent.back(), 6), (Bytes { 0xF0, 0x1D, 0x03, 0x10, 0x09, 0x27 }));

    EXPECT_EQ (ticks.runNextTick(), idleMs);
}

TEST_F (LinkTimer, UnpluggedExtenderMidSyncGetsAllSlotsWhenBack)
{
    ticks.runTicks (4);

    // The extender goes away at its fourth data chunk of tick 5.
    extender.unit.script (0x25, Behaviour::unplugged(), 3);
    EXPECT_EQ (ticks.runNextTick(), activeMs);
    EXPECT_FALSE (extender.device.isPlugged());
    EXPECT_TRUE (holdsSlots (taldoM.unit, 1, encodeAfresh (document())));
    EXPECT_FALSE (holdsSlots (extender.unit, 2, encodeAfresh (document())));

    // The main unit keeps syncing: the changed list starts the handshake over at the third tick,
    // and an edit made meanwhile goes out with the sync after it.
    auto control = document().getControlTree (40, 1, 1);
    control.setProperty (DocIds::valueType, "func", nullptr).setProperty (DocIds::value, 9, nullptr);
    slotChanged[0] = true;
    ticks.runTicks (2);
    EXPECT_FALSE (handshakeDone);
    ticks.runTicks (2);
    EXPECT_EQ (openPairs(), 1);
    EXPECT_TRUE (handshakeDone);
    EXPECT_TRUE (holdsSlots (taldoM.unit, 1, encodeAfresh (document())));

    // Plugged back, it is offered every slot and takes all three.
    extender.unit.clearReceived();
    extender.plugBackIn();
    ticks.runTicks (3);
    EXPECT_EQ (openPairs(), 2);
    EXPECT_EQ (commandsFrom (extender), concat ({ handshakeCommands, fullSyncCommands (false) }));
    EXPECT_TRUE (holdsSlots (extender.unit, 2, encodeAfresh (document())));
    EXPECT_TRUE (holdsSlots (taldoM.unit, 1, encodeAfresh (document())));
    EXPECT_EQ (ticks.runNextTick(), idleMs);
}

// A unit that goes and comes back under the same name leaves the pairs opened before on ports
// that are dead for good. Unseen by the tick (during a sync, or with the list back as it was), the
// lost send tells; seen (the list's order changed), the new handler must not take the dead ports
// over. Either way the unit holds the slots again a few ticks later, without an edit.
namespace
{
    enum class Replug { duringTheSync, betweenTwoTicks, beforeTheSyncTick };
    struct ReplugCase { const char* name; bool mainUnit; Replug when; };

    class LinkTimerReplug : public LinkTimer, public ::testing::WithParamInterface<ReplugCase> {};
}

TEST_P (LinkTimerReplug, UnitGetsFreshPortsAndAllSlotsWithoutAnEdit)
{
    const auto& c = GetParam();
    auto& plugged = c.mainUnit ? taldoM : extender;
    ticks.runTicks (4);

    // The unit goes at its second data chunk of the start-up sync, or just before that tick, and
    // comes back having lost its slots.
    const auto comeBack = [&plugged]
    {
        plugged.plugBackIn();
        plugged.unit.setStoredSignatures ({});
    };

    int hook = 0;
    if (c.when == Replug::beforeTheSyncTick)
    {
        plugged.unplug();
        comeBack();
    }
    else
    {
        plugged.unit.script (0x25, Behaviour::unplugged(), 1);

        if (c.when == Replug::duringTheSync)
            hook = clock.addAdvanceHook ([&] (juce::int64)
            {
                if (! plugged.device.isPlugged())
                    comeBack();
            });
    }

    ticks.runNextTick();

    if (hook != 0)
        clock.removeAdvanceHook (hook);

    if (c.when == Replug::betweenTwoTicks)
        comeBack();

    // The handshake again, then every slot, within three ticks.
    plugged.unit.clearReceived();
    ticks.runTicks (3);

    const auto received = commandsFrom (plugged);
    ASSERT_GE (received.size(), handshakeCommands.size());
    EXPECT_EQ (std::vector<int> (received.begin(), received.begin() + 3), handshakeCommands);
    EXPECT_TRUE (holdsSlots (plugged.unit, c.mainUnit ? 1 : 2, encodeAfresh (document())));
    EXPECT_TRUE (holdsSlots (taldoM.unit, 1, encodeAfresh (document())));
    EXPECT_EQ (openPairs(), 2);
    EXPECT_EQ (ticks.runNextTick(), idleMs);
}

// A unit that goes and comes back under the same name leaves the pairs opened before on ports
// that are dead for good. Unseen by the tick (during a sync, or with the list back as it was), the
// lost send tells; seen (the list's order changed), the new handler must not take the dead ports
// over.
INSTANTIATE_TEST_SUITE_P (Link, LinkTimerReplug, ::testing::Values (
    ReplugCase { "ExtenderDuringASync",             false, Replug::duringTheSync },
    ReplugCase { "ExtenderBetweenTwoTicks",         false, Replug::betweenTwoTicks },
    ReplugCase { "MainUnitReorderedBeforeTheSync",  true,  Replug::beforeTheSyncTick }),
    [] (const ::testing::TestParamInfo<ReplugCase>& info) { return std::string (info.param.name); });

// A unit that never answers is offered the slots again once, not at every handshake after.
TEST_F (LinkTimer, SilentUnitIsOfferedTheSlotsAgainOnlyOnce)
{
    extender.unit.script (0x24, Behaviour::silent());
    ticks.runTicks (4);
    extender.unit.clearReceived();

    ticks.runTicks (12);

    const auto received = commandsFrom (extender);
    EXPECT_EQ (std::count (received.begin(), received.end(), 0x24), 2);
    EXPECT_TRUE (holdsSlots (taldoM.unit, 1, encodeAfresh (document())));
    EXPECT_EQ (ticks.runNextTick(), idleMs);
}

// Every unit is told the slot the tick read, even when the main unit reports another one while
// the switch is being passed on; that one follows at the next tick.
TEST_F (LinkTimer, SlotReportDuringThePassOnWaitsForTheNextTick)
{
    ASSERT_NO_FATAL_FAILURE (runStartUp());
    taldoM.unit.clearReceived();
    extender.unit.clearReceived();

    taldoM.unit.pressSlotButton (2);
    bool pressed = false;
    const auto hook = clock.addAdvanceHook ([&] (juce::int64)
    {
        if (ticks.nextTickAt() >= 0 || pressed)
            return;

        pressed = true;
        taldoM.unit.pressSlotButton (3);
        ports.waitUntilDelivered();
    });

    ticks.runNextTick();
    clock.removeAdvanceHook (hook);
    ASSERT_TRUE (pressed);

    const Bytes switchToTwo { 0xEC, 0x22, 0x45 }, switchToThree { 0xEC, 0x22, 0x72 };
    EXPECT_EQ (lastSent (extender), switchToTwo);
    EXPECT_EQ (lastSent (taldoM), switchToTwo);

    ticks.runNextTick();
    EXPECT_EQ (lastSent (extender), switchToThree);
    EXPECT_EQ (lastSent (taldoM), switchToThree);
}

TEST_F (LinkTimer, SlotSwitchOnTheMainUnitGoesToEveryUnit)
{
    ASSERT_NO_FATAL_FAILURE (runStartUp());
    taldoM.unit.clearReceived();
    extender.unit.clearReceived();

    taldoM.unit.pressSlotButton (2);
    EXPECT_EQ (ticks.runNextTick(), idleMs);

    // Slot 2 with its DAW 5, to the extender first, then back to the main unit.
    const Bytes switchToTwo { 0xEC, 0x22, 0x45 };
    EXPECT_EQ (lastSent (taldoM), switchToTwo);
    EXPECT_EQ (lastSent (extender), switchToTwo);
    EXPECT_EQ (commandsFrom (taldoM), (std::vector<int> { wake, 0x22 }));
    EXPECT_EQ (commandsFrom (extender), (std::vector<int> { wake, 0x22 }));
    EXPECT_FALSE (unitSlotChanged);
}

TEST_F (LinkTimer, SlotReportOutsideOneToThreeIsPassedOnButNotShown)
{
    ASSERT_NO_FATAL_FAILURE (runStartUp());
    taldoM.unit.clearReceived();
    extender.unit.clearReceived();
    const auto shownSlot = currentSlotNumber;

    taldoM.unit.pressSlotButton (0);
    ticks.runNextTick();

    // Unchanged, with no DAW: the units may rely on it.
    const Bytes slotZero { 0xEC, 0x22, 0x00 };
    EXPECT_EQ (commandsFrom (taldoM), (std::vector<int> { wake, 0x22 }));
    EXPECT_EQ (commandsFrom (extender), (std::vector<int> { wake, 0x22 }));
    EXPECT_EQ (lastSent (taldoM), slotZero);
    EXPECT_EQ (lastSent (extender), slotZero);
    EXPECT_FALSE (unitSlotChanged);
    EXPECT_EQ (currentSlotNumber, shownSlot);
}

TEST_F (LinkTimer, FaderLockGoesToTheExtendersOnly)
{
    ASSERT_NO_FATAL_FAILURE (runStartUp());
    taldoM.unit.clearReceived();
    extender.unit.clearReceived();

    taldoM.unit.pressFaderLockButton (3, false);
    ticks.runNextTick();

    EXPECT_EQ (lastSent (extender), (Bytes { 0xEC, 0x23, 0x60 }));
    EXPECT_EQ (commandsFrom (extender), (std::vector<int> { wake, 0x23 }));
    EXPECT_TRUE (commandsFrom (taldoM).empty());
    EXPECT_FALSE (faderUnlocked[2].load());
    EXPECT_FALSE (faderLockChanged);
}

// Lock reports of two slots before one tick: the extenders are told both.
TEST_F (LinkTimer, FaderLockReportsOfTwoSlotsAreEachPassedOn)
{
    ASSERT_NO_FATAL_FAILURE (runStartUp());
    extender.unit.clearReceived();

    taldoM.unit.pressFaderLockButton (1, false);
    taldoM.unit.pressFaderLockButton (3, true);
    ticks.runNextTick();

    const auto sent = extender.sentBytes();
    ASSERT_EQ (commandsFrom (extender), (std::vector<int> { wake, 0x23, wake, 0x23 }));
    ASSERT_GE (sent.size(), 4u);
    EXPECT_EQ (sent[sent.size() - 3], (Bytes { 0xEC, 0x23, 0x20 }));
    EXPECT_EQ (sent.back(), (Bytes { 0xEC, 0x23, 0x61 }));

    ticks.runNextTick();
    EXPECT_EQ (commandsFrom (extender).size(), 4u);
}

TEST_F (LinkTimer, StoreRequestGoesToBothUnitsAndTheSettingsFile)
{
    ASSERT_NO_FATAL_FAILURE (runStartUp());
    taldoM.unit.clearReceived();
    extender.unit.clearReceived();
    const auto settings = folder.file ("Quorlax/TaldoM/TaldoM.conf");
    settings.deleteFile();

    storeRequested = true;
    ticks.runNextTick();

    EXPECT_FALSE (storeRequested);
    EXPECT_EQ (lastSent (taldoM), (Bytes { 0xEC, 0x2D, 0x01 }));
    EXPECT_EQ (lastSent (extender), (Bytes { 0xEC, 0x2D, 0x01 }));
    EXPECT_EQ (commandsFrom (taldoM), (std::vector<int> { wake, 0x2D }));
    EXPECT_EQ (commandsFrom (extender), (std::vector<int> { wake, 0x2D }));
    EXPECT_TRUE (settings.existsAsFile());
}

TEST_F (LinkTimer, TheIdleTickRunsOnlyWhenNothingIsChangedOrPending)
{
    ASSERT_NO_FATAL_FAILURE (runStartUp());
    ticks.runTicks (1);

    const auto before = taldoM.sentBytes().size() + extender.sentBytes().size();
    const auto* handler = host->midiHandler.get();
    ticks.runFor (10 * idleMs);

    EXPECT_EQ (ticks.ticksRun(), 16);
    EXPECT_EQ (taldoM.sentBytes().size() + extender.sentBytes().size(), before);
    EXPECT_EQ (host->midiHandler.get(), handler);
}

TEST_F (LinkTimer, FirmwareClickDuringASyncDoesNothing)
{
    ticks.runTicks (4);
    const ScriptedPrompts prompts; // the upgrader would ask first: any question fails the test

    // A click at every slice of the waits of tick 5 (the timer is stopped while a tick runs),
    // inside the sends and between them.
    int clicks = 0, clicksBetweenSends = 0;
    const auto hook = clock.addAdvanceHook ([&] (juce::int64)
    {
        if (ticks.nextTickAt() >= 0)
            return;

        ++clicks;
        clicksBetweenSends += sendInProgress ? 0 : 1;
        firmwareUpgradeFromEditor (nullptr);
    });

    ticks.runNextTick();
    clock.removeAdvanceHook (hook);

    EXPECT_GT (clicks, 100);
    EXPECT_TRUE (prompts.asked().empty());
    EXPECT_GT (clicksBetweenSends, 0);
    EXPECT_TRUE (linkEnabled);
    EXPECT_TRUE (handshakeDone);
    EXPECT_EQ (openPairs(), 2);
    EXPECT_EQ (slotPendingSend, (std::array<bool, 3> { false, false, false }));
    EXPECT_TRUE (holdsSlots (taldoM.unit, 1, encodeAfresh (document())));
    EXPECT_TRUE (holdsSlots (extender.unit, 2, encodeAfresh (document())));
}

TEST_F (LinkTimer, FirmwareClickPausesTheLinkAndOffersAllSlotsAfterwards)
{
    ASSERT_NO_FATAL_FAILURE (runStartUp());
    ticks.runTicks (1);
    taldoM.unit.clearReceived();

    // The upgrader's start reads the catalogue from a server on this machine, and is cancelled at
    // its first question.
    LoopbackHttpServer firmwareServer;
    ProgramSettings::setForTests (ProgramSettings::firmwareServerKey, firmwareServer.base());
    ScriptedPrompts prompts;
    UpgraderTest::letServerWaitBoxesRun (prompts);
    prompts.answer (0);
    firmwareUpgradeFromEditor (nullptr);
    ProgramSettings::setForTests (ProgramSettings::firmwareServerKey, {});
    EXPECT_GT (firmwareServer.totalRequests(), 0);

    EXPECT_TRUE (linkEnabled);
    EXPECT_FALSE (handshakeDone);
    EXPECT_EQ (openPairs(), 0);
    EXPECT_EQ (slotPendingSend, (std::array<bool, 3> { true, true, true }));

    // The first tick reconnects and offers all slots at once (up to date, so the switch only); the
    // handshake follows at the third.
    EXPECT_EQ (ticks.runNextTick(), activeMs);
    EXPECT_EQ (openPairs(), 2);
    EXPECT_EQ (commandsFrom (taldoM), upToDateCommands);
    ticks.runTicks (2);
    EXPECT_EQ (commandsFrom (taldoM), concat ({ upToDateCommands, handshakeCommands }));
}

// As the editor leaves the link when it goes, or the firmware button while the upgrader runs: with a
// slot edited, a store requested and the last send lost, no tick opens a port or sends anything;
// the edit waits, pending, for the link to come back.
TEST_F (LinkTimer, DisabledLinkOpensAndSendsNothing)
{
    ASSERT_NO_FATAL_FAILURE (runStartUp());
    extender.unit.script (0x24, Behaviour::silent());
    editControl (2, 11);
    ticks.runNextTick();
    ASSERT_FALSE (holdsSlots (extender.unit, 2, encodeAfresh (document())));
    editControl (3, 12);
    storeRequested = true;
    taldoM.unit.clearReceived();
    extender.unit.clearReceived();
    const auto opened = linkPortOpens();

    disableLink();
    EXPECT_EQ (openPairs(), 0);
    ticks.runTicks (10);

    EXPECT_EQ (openPairs(), 0);
    EXPECT_EQ (linkPortOpens(), opened);
    EXPECT_EQ (linkPortsOpenNow(), 0);
    EXPECT_TRUE (commandsFrom (taldoM).empty());
    EXPECT_TRUE (commandsFrom (extender).empty());
    EXPECT_TRUE (slotChanged[2] || slotPendingSend[2]);
}

// The maker's MIDI class device is offered the slots like a unit but its pair is never opened, so
// every send to it ends "Cannot open ". That is no lost unit: the pairs are not opened afresh after
// each sync, nor is the handshake repeated.
TEST_F (LinkTimer, MakersMidiClassDeviceIsNoLostUnit)
{
    auto& classDevice = ports.plug ("QUORLAX USB Midi", 1);
    ASSERT_NO_FATAL_FAILURE (runStartUp());

    editControl (2, 11);
    ticks.runNextTick();
    const auto* handler = host->midiHandler.get();
    ticks.runTicks (6);

    EXPECT_EQ (host->midiHandler.get(), handler);
    EXPECT_TRUE (holdsSlots (taldoM.unit, 1, encodeAfresh (document())));
    EXPECT_TRUE (holdsSlots (extender.unit, 2, encodeAfresh (document())));
    const auto received = commandsFrom (taldoM);
    EXPECT_EQ (std::count (received.begin(), received.end(), 0x2A), 1);
    EXPECT_EQ (std::count (received.begin(), received.end(), 0x24), 3);
    EXPECT_TRUE (classDevice.sentTo (1).empty());
    EXPECT_EQ (ticks.runNextTick(), idleMs);
}

// A unit whose link output does not open for a sync (held elsewhere for a moment) has lost that
// send. Once it opens again the unit gets fresh ports and every slot, without another edit; and
// again the next time, since the send in between got through.
TEST_F (LinkTimer, UnitWhoseOutputDidNotOpenGetsTheSlotsOnceItOpens)
{
    ASSERT_NO_FATAL_FAILURE (runStartUp());

    for (int round = 1; round <= 2; ++round)
    {
        SCOPED_TRACE (round);
        extender.device.failOutputOpen (PluggedUnit::linkPort);
        editControl (2, 10 + round);
        ticks.runNextTick();
        EXPECT_TRUE (holdsSlots (taldoM.unit, 1, encodeAfresh (document())));
        EXPECT_FALSE (holdsSlots (extender.unit, 2, encodeAfresh (document())));
        EXPECT_EQ (openPairs(), 1);

        extender.device.failOutputOpen (PluggedUnit::linkPort, false);
        ticks.runTicks (3);
        EXPECT_EQ (openPairs(), 2);
        EXPECT_TRUE (holdsSlots (extender.unit, 2, encodeAfresh (document())));
        EXPECT_EQ (ticks.runNextTick(), idleMs);
    }
}

// Lost again when offered the slots again, the unit is not offered them a third time, but its
// pairs are still opened afresh at the next tick: a slot switch reaches it again.
TEST_F (LinkTimer, UnitLostAgainGetsFreshPortsWithoutAnotherOffer)
{
    ASSERT_NO_FATAL_FAILURE (runStartUp());
    extender.device.failOutputOpen (PluggedUnit::linkPort);
    editControl (2, 11);

    // The edit's send is lost; three ticks later the handshake and the offer of every slot, lost too.
    ticks.runTicks (4);
    EXPECT_TRUE (handshakeDone);
    EXPECT_EQ (slotPendingSend, (std::array<bool, 3> { false, false, false }));
    EXPECT_EQ (openPairs(), 1);

    extender.device.failOutputOpen (PluggedUnit::linkPort, false);
    extender.unit.clearReceived();
    taldoM.unit.pressSlotButton (2);
    EXPECT_EQ (ticks.runNextTick(), idleMs);

    EXPECT_EQ (openPairs(), 2);
    EXPECT_EQ (commandsFrom (extender), (std::vector<int> { wake, 0x22 }));
    EXPECT_EQ (lastSent (extender), (Bytes { 0xEC, 0x22, 0x45 }));
}

TEST_F (LinkTimer, ATickDuringASendOnlyRestarts)
{
    ASSERT_NO_FATAL_FAILURE (runStartUp());
    taldoM.unit.clearReceived();
    storeRequested = true;
    sendInProgress = true;

    EXPECT_EQ (ticks.runNextTick(), idleMs);
    EXPECT_TRUE (storeRequested);
    EXPECT_TRUE (commandsFrom (taldoM).empty());
    sendInProgress = false;
}

TEST (LinkWindowTitle, FamilyWordOnlyWhenThereIsOne)
{
    struct Case { const char* cpu; const char* suffix; const char* title; };
    const Case cases[] {
        { "Intel(R) Core(TM) i7-8700 CPU", ".", "Taldo-M/X Plexa V1.26 - Intel." },
        { "Intel(R) Core(TM) i7-8700 CPU", "",  "Taldo-M/X Plexa V1.26 - Intel" },
        { "Some Other Processor",          ".", "Taldo-M/X Plexa V1.26." },
        { "",                              "",  "Taldo-M/X Plexa V1.26" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.cpu);
        setCpuModelSource ([&c] { return juce::String (c.cpu); });
        EXPECT_EQ (windowTitleText (c.suffix, "Taldo-M/X Plexa", "V1.26"), c.title);
    }

    setCpuModelSource ({});
}

// No MIDI port at all: every tick finds no open pair, reconnects with a new handler, nothing pends.
TEST (LinkTimerNoPorts, EveryTickReconnectsAndNothingPends)
{
    TempFolder folder;
    VirtualClock clock;
    VirtualMidiPorts ports { &clock };
    resetEditorValues();
    resetLinkState();
    std::optional<Host> host;
    host.emplace();
    editorHost = &*host;

    {
        TimerTicks ticks { clock };
        ticks.startLikeTheProgram();
        std::vector<const Host::MidiInputHandler*> handlers;

        for (int i = 0; i < 6; ++i)
        {
            EXPECT_EQ (ticks.runNextTick(), idleMs);
            handlers.push_back (host->midiHandler.get());
            EXPECT_NE (handlers.back(), nullptr);
            EXPECT_EQ (TwoUnitRig::openPairs (*host), 0);
            EXPECT_EQ (slotPendingSend, (std::array<bool, 3> { false, false, false }));
        }

        for (size_t i = 1; i < handlers.size(); ++i)
            EXPECT_NE (handlers[i], handlers[i - 1]);
    }

    host->midiHandler.reset();
    editorHost = nullptr;
    resetLinkState();
}
