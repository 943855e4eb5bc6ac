#include "document/DocumentIds.h"
#include "document/EditorValues.h"
#include "document/HostState.h"
#include "support/ScriptedPrompts.h"
#include "support/TwoUnitRig.h"
#include "support/UnitCommandLists.h"
#include "unitlink/ConnectionTimer.h"
#include "unitlink/Host.h"
#include "unitlink/LinkState.h"
#include "unitlink/MidiInputHandler.h"
#include "unitlink/UnitReplies.h"
#include "unitlink/WindowTitle.h"
#include "unitlink/CpuFamily.h"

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
        void runStartUp()
        {
            ticks.runTicks (5);
            ASSERT_TRUE (holdsSlots (taldoM.unit, 1, encodeAfresh (host->getDocument())));
            ASSERT_TRUE (holdsSlots (extender.unit, 2, encodeAfresh (host->getDocument())));
        }

        MappingDocument document() const { return host->getDocument(); }

        std::optional<Host> host;
    };
}

TEST_F (LinkTimer, StartUpGoesTickByTick)
{
    // Tick 1: the output list is new, every slot pends, the pairs open; nothing is sent yet.
    EXPECT_EQ (ticks.runNextTick(), activeMs);
    EXPECT_EQ (slotPendingSend, (std::array<bool, 3> { true, true, true }));
    EXPECT_EQ (slotChanged, (SlotBools { true, true, true }));
    ASSERT_NE (host->midiHandler, nullptr);
    EXPECT_EQ (host->midiHandler->openCount, 2);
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
    EXPECT_EQ (taldoM.sentBytes().front(), (Bytes { 0xEF, 0x7F, 0x7F }));
    EXPECT_EQ (taldoM.sentBytes()[2], (Bytes { 0xEC, 0x2A, 0x00 }));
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
    runStartUp();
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
    const auto& chunk = mainSent[3];
    const auto& image = encoding.images[(size_t) slotTableIndex (1, 2)];
    EXPECT_EQ (Bytes (chunk.begin(), chunk.begin() + 9), (Bytes { 0xF0, 0x1D, 0x03, 0x10, 0x09, 0x25, 0x45, 0x00, 0x08 }));
    EXPECT_EQ (Bytes (chunk.begin() + 9, chunk.end() - 1), Bytes (image.begin(), image.begin() + 224));
    EXPECT_EQ (Bytes (mainSent.back().begin(), mainSent.back().begin() + 6), (Bytes { 0xF0, 0x1D, 0x03, 0x10, 0x09, 0x27 }));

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
    EXPECT_EQ (host->midiHandler->openCount, 1);
    EXPECT_TRUE (handshakeDone);
    EXPECT_TRUE (holdsSlots (taldoM.unit, 1, encodeAfresh (document())));

    // Plugged back, it is offered every slot and takes all three.
    extender.unit.clearReceived();
    extender.plugBackIn();
    ticks.runTicks (3);
    EXPECT_EQ (host->midiHandler->openCount, 2);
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
    EXPECT_EQ (host->midiHandler->openCount, 2);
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
    runStartUp();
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
    EXPECT_EQ (extender.sentBytes().back(), switchToTwo);
    EXPECT_EQ (taldoM.sentBytes().back(), switchToTwo);

    ticks.runNextTick();
    EXPECT_EQ (extender.sentBytes().back(), switchToThree);
    EXPECT_EQ (taldoM.sentBytes().back(), switchToThree);
}

TEST_F (LinkTimer, SlotSwitchOnTheMainUnitGoesToEveryUnit)
{
    runStartUp();
    taldoM.unit.clearReceived();
    extender.unit.clearReceived();

    taldoM.unit.pressSlotButton (2);
    EXPECT_EQ (ticks.runNextTick(), idleMs);

    // Slot 2 with its DAW 5, to the extender first, then back to the main unit.
    const Bytes switchToTwo { 0xEC, 0x22, 0x45 };
    EXPECT_EQ (taldoM.sentBytes().back(), switchToTwo);
    EXPECT_EQ (extender.sentBytes().back(), switchToTwo);
    EXPECT_EQ (commandsFrom (taldoM), (std::vector<int> { wake, 0x22 }));
    EXPECT_EQ (commandsFrom (extender), (std::vector<int> { wake, 0x22 }));
    EXPECT_FALSE (unitSlotChanged);
}

TEST_F (LinkTimer, SlotReportOutsideOneToThreeIsPassedOnButNotShown)
{
    runStartUp();
    taldoM.unit.clearReceived();
    extender.unit.clearReceived();
    const auto shownSlot = currentSlotNumber;

    taldoM.unit.pressSlotButton (0);
    ticks.runNextTick();

    // Unchanged, with no DAW: the units may rely on it.
    const Bytes slotZero { 0xEC, 0x22, 0x00 };
    EXPECT_EQ (commandsFrom (taldoM), (std::vector<int> { wake, 0x22 }));
    EXPECT_EQ (commandsFrom (extender), (std::vector<int> { wake, 0x22 }));
    EXPECT_EQ (taldoM.sentBytes().back(), slotZero);
    EXPECT_EQ (extender.sentBytes().back(), slotZero);
    EXPECT_FALSE (unitSlotChanged);
    EXPECT_EQ (currentSlotNumber, shownSlot);
}

TEST_F (LinkTimer, FaderLockGoesToTheExtendersOnly)
{
    runStartUp();
    taldoM.unit.clearReceived();
    extender.unit.clearReceived();

    taldoM.unit.pressFaderLockButton (3, false);
    ticks.runNextTick();

    EXPECT_EQ (extender.sentBytes().back(), (Bytes { 0xEC, 0x23, 0x60 }));
    EXPECT_EQ (commandsFrom (extender), (std::vector<int> { wake, 0x23 }));
    EXPECT_TRUE (commandsFrom (taldoM).empty());
    EXPECT_FALSE (faderUnlocked[2].load());
    EXPECT_FALSE (faderLockChanged);
}

// Lock reports of two slots before one tick: the extenders are told both.
TEST_F (LinkTimer, FaderLockReportsOfTwoSlotsAreEachPassedOn)
{
    runStartUp();
    extender.unit.clearReceived();

    taldoM.unit.pressFaderLockButton (1, false);
    taldoM.unit.pressFaderLockButton (3, true);
    ticks.runNextTick();

    const auto sent = extender.sentBytes();
    ASSERT_EQ (commandsFrom (extender), (std::vector<int> { wake, 0x23, wake, 0x23 }));
    EXPECT_EQ (sent[sent.size() - 3], (Bytes { 0xEC, 0x23, 0x20 }));
    EXPECT_EQ (sent.back(), (Bytes { 0xEC, 0x23, 0x61 }));

    ticks.runNextTick();
    EXPECT_EQ (commandsFrom (extender).size(), 4u);
}

TEST_F (LinkTimer, StoreRequestGoesToBothUnitsAndTheSettingsFile)
{
    runStartUp();
    taldoM.unit.clearReceived();
    extender.unit.clearReceived();
    const auto settings = folder.file ("Quorlax/TaldoM/TaldoM.conf");
    settings.deleteFile();

    storeRequested = true;
    ticks.runNextTick();

    EXPECT_FALSE (storeRequested);
    EXPECT_EQ (taldoM.sentBytes().back(), (Bytes { 0xEC, 0x2D, 0x01 }));
    EXPECT_EQ (extender.sentBytes().back(), (Bytes { 0xEC, 0x2D, 0x01 }));
    EXPECT_EQ (commandsFrom (taldoM), (std::vector<int> { wake, 0x2D }));
    EXPECT_EQ (commandsFrom (extender), (std::vector<int> { wake, 0x2D }));
    EXPECT_TRUE (settings.existsAsFile());
}

TEST_F (LinkTimer, TheIdleTickRunsOnlyWhenNothingIsChangedOrPending)
{
    runStartUp();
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
    EXPECT_EQ (host->midiHandler->openCount, 2);
    EXPECT_EQ (slotPendingSend, (std::array<bool, 3> { false, false, false }));
    EXPECT_TRUE (holdsSlots (taldoM.unit, 1, encodeAfresh (document())));
    EXPECT_TRUE (holdsSlots (extender.unit, 2, encodeAfresh (document())));
}

TEST_F (LinkTimer, FirmwareClickPausesTheLinkAndOffersAllSlotsAfterwards)
{
    runStartUp();
    ticks.runTicks (1);
    taldoM.unit.clearReceived();

    // The upgrader's start is cancelled at its first question.
    ScriptedPrompts prompts;
    prompts.answer (0);
    firmwareUpgradeFromEditor (nullptr);

    EXPECT_TRUE (linkEnabled);
    EXPECT_FALSE (handshakeDone);
    EXPECT_EQ (host->midiHandler->openCount, 0);
    EXPECT_EQ (slotPendingSend, (std::array<bool, 3> { true, true, true }));

    // The first tick reconnects and offers all slots at once (up to date, so the switch only); the
    // handshake follows at the third.
    EXPECT_EQ (ticks.runNextTick(), activeMs);
    EXPECT_EQ (host->midiHandler->openCount, 2);
    EXPECT_EQ (commandsFrom (taldoM), upToDateCommands);
    ticks.runTicks (2);
    EXPECT_EQ (commandsFrom (taldoM), concat ({ upToDateCommands, handshakeCommands }));
}

TEST_F (LinkTimer, DisabledLinkKeepsThePairsClosed)
{
    // As the editor leaves the link when it is destroyed.
    runStartUp();
    linkEnabled = false;
    host->midiHandler->closeDevicePorts();

    ticks.runNextTick();
    EXPECT_EQ (host->midiHandler->openCount, 0);
    ticks.runNextTick();
    EXPECT_EQ (host->midiHandler->openCount, 0);
}

TEST_F (LinkTimer, ATickDuringASendOnlyRestarts)
{
    runStartUp();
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
            EXPECT_EQ (host->midiHandler->openCount, 0);
            EXPECT_EQ (slotPendingSend, (std::array<bool, 3> { false, false, false }));
        }

        for (size_t i = 1; i < handlers.size(); ++i)
            EXPECT_NE (handlers[i], handlers[i - 1]);
    }

    host->midiHandler.reset();
    editorHost = nullptr;
    resetLinkState();
}
