#include "document/EditorValues.h"
#include "editor/EditorState.h"
#include "shell/MainComponent.h"
#include "shell/SidePanelHeader.h"
#include "support/EditorOnTwoUnits.h"
#include "support/UnitCommandLists.h"
#include "unitlink/ConnectionTimer.h"
#include "unitlink/Host.h"
#include "unitlink/LinkState.h"
#include "unitlink/MidiInputHandler.h"
#include "unitlink/UnitReplies.h"

#include <gtest/gtest.h>

using namespace NsTaldo;
using namespace PlexaTest;
using Behaviour = SimulatedUnit::Behaviour;
using Bytes = SimulatedUnit::Bytes;

namespace
{
    const juce::String linkTitle { "Taldo-M/X Plexa V1.26 - Intel" };
    const juce::String noLinkTitle { "Taldo-M/X Plexa V1.26 - Intel." };

    std::vector<int> slotSync (bool mainUnit, int slots)
    {
        std::vector<int> commands { 0x24 };

        for (int i = 0; i < slots; ++i)
            commands = concat ({ commands, slotCommands (mainUnit) });

        return concat ({ commands, { wake, 0x22, 0x27 } });
    }

    // The program's window with the real editor on the rig's two units.
    class LinkWindowEndToEnd : public ::testing::Test, public EditorOnTwoUnits
    {
    };
}

TEST_F (LinkWindowEndToEnd, StartUpOpensTheLinkAndSyncsTheUserDefault)
{
    storeUserDefault ({ 2, 5, 18 });
    startProgram();

    // Tick 1: no pair open yet when the title is written; every slot pends.
    EXPECT_EQ (ticks.runNextTick(), activeMs);
    EXPECT_EQ (title(), noLinkTitle);
    EXPECT_EQ (slotPendingSend, (std::array<bool, 3> { true, true, true }));
    EXPECT_EQ (slotChanged, (SlotBools { true, true, true }));

    // Ticks 2 and 3 show the link; nothing is sent before the handshake.
    ticks.runNextTick();
    EXPECT_EQ (title(), linkTitle);
    ticks.runNextTick();
    EXPECT_TRUE (taldoM.sentBytes().empty());
    EXPECT_TRUE (extender.sentBytes().empty());

    // Tick 4: the handshake, and every pending slot offered (the fresh units hold the same
    // all-zero signatures, so they only get the switch).
    ticks.runNextTick();
    const std::vector<int> tickFour { wake, wake, 0x2A, 0x24, wake, 0x22 };
    EXPECT_EQ (commandsFrom (taldoM), tickFour);
    EXPECT_EQ (commandsFrom (extender), tickFour);

    // Tick 5: the slots the user default marked changed, encoded and sent to both units.
    EXPECT_EQ (ticks.runNextTick(), activeMs);
    EXPECT_EQ (commandsFrom (taldoM, tickFour.size()), slotSync (true, 3));
    EXPECT_EQ (commandsFrom (extender, tickFour.size()), slotSync (false, 3));
    const auto encoding = encodeAfresh (host.getDocument());
    EXPECT_TRUE (holdsSlots (taldoM.unit, 1, encoding));
    EXPECT_TRUE (holdsSlots (extender.unit, 2, encoding));
    EXPECT_EQ (taldoM.unit.slotDaw (3), 18);
    EXPECT_EQ (extender.unit.slotDaw (2), 5);

    EXPECT_EQ (ticks.runNextTick(), idleMs);
    EXPECT_EQ (title(), linkTitle);
    EXPECT_TRUE (prompts.asked().empty());
}

TEST_F (LinkWindowEndToEnd, AnEditReachesBothUnitsWithItsBytes)
{
    startAndSync();

    // Slot 1 (DAW 2) also plays DAW layer 2.
    click (editor->mixerSection.layerToggles[1]);
    EXPECT_EQ (slotDawFlags[0], (SlotInts { 1, 1, 0 }));

    EXPECT_EQ (ticks.runNextTick(), activeMs);
    EXPECT_EQ (commandsFrom (taldoM), slotSync (true, 1));
    EXPECT_EQ (commandsFrom (extender), slotSync (false, 1));

    const auto encoding = encodeAfresh (host.getDocument());
    EXPECT_TRUE (holdsSlots (taldoM.unit, 1, encoding));
    EXPECT_TRUE (holdsSlots (extender.unit, 2, encoding));

    // The slot setting carries slot 1 with DAW 2 and the layer flags 1, 1, 0; the commit the new
    // signatures of the unit's model.
    const auto sent = taldoM.sentBytes();
    const auto firstSent = sent.size() - commandsFrom (taldoM).size();
    EXPECT_EQ (sentAt (taldoM, firstSent + 2), (Bytes { 0xF0, 0x1D, 0x03, 0x10, 0x09, 0x2C, 0x22, 0x06, 0xF7 }));

    const auto commitOf = [&encoding] (int model, juce::uint8 device)
    {
        Bytes commit { 0xF0, 0x1D, 0x03, 0x10, device, 0x27 };

        for (int slot = 1; slot <= 3; ++slot)
        {
            const auto s = encoding.signatures[(size_t) slotTableIndex (model, slot)];
            commit.insert (commit.end(), { (juce::uint8) (s >> 16), (juce::uint8) ((s >> 8) & 0xFF), (juce::uint8) (s & 0xFF) });
        }

        commit.push_back (0xF7);
        return commit;
    };

    EXPECT_EQ (lastSent (taldoM), commitOf (1, 0x09));
    EXPECT_EQ (lastSent (extender), commitOf (2, 0x0A));

    EXPECT_EQ (ticks.runNextTick(), idleMs);
}

TEST_F (LinkWindowEndToEnd, ExtenderUnpluggedMidSyncGetsAllSlotsWhenBack)
{
    storeUserDefault ({ 2, 5, 18 });
    startProgram();
    ticks.runTicks (4);

    // The extender goes at its second data chunk of tick 5; the main unit's sync goes on.
    extender.unit.script (0x25, Behaviour::unplugged(), 1);
    ticks.runNextTick();
    EXPECT_FALSE (extender.device.isPlugged());
    EXPECT_TRUE (holdsSlots (taldoM.unit, 1, encodeAfresh (host.getDocument())));

    // An edit meanwhile still reaches the main unit once the handshake is repeated.
    click (editor->mixerSection.layerToggles[2]);
    ticks.runTicks (4);
    EXPECT_EQ (title(), linkTitle);
    EXPECT_EQ (openPairs (host), 1);
    EXPECT_TRUE (holdsSlots (taldoM.unit, 1, encodeAfresh (host.getDocument())));

    extender.unit.clearReceived();
    extender.plugBackIn();
    ticks.runTicks (3);
    EXPECT_EQ (openPairs (host), 2);
    EXPECT_EQ (commandsFrom (extender), concat ({ { wake, wake, 0x2A }, slotSync (false, 3) }));
    EXPECT_TRUE (holdsSlots (extender.unit, 2, encodeAfresh (host.getDocument())));
    EXPECT_EQ (ticks.runNextTick(), idleMs);
}

TEST_F (LinkWindowEndToEnd, SlotSwitchOnTheMainUnitShowsTheSlotAndReachesEveryUnit)
{
    startAndSync();
    ASSERT_EQ (currentSlotNumber, 1);

    taldoM.unit.pressSlotButton (2);
    ticks.runNextTick();

    EXPECT_EQ (currentSlotNumber, 2);
    EXPECT_TRUE (editor->mixerSection.slotButtons[1].getToggleState());
    EXPECT_FALSE (editor->mixerSection.slotButtons[0].getToggleState());

    const Bytes slotTwoWithDawFive { 0xEC, 0x22, 0x45 };
    EXPECT_EQ (commandsFrom (taldoM), (std::vector<int> { wake, 0x22 }));
    EXPECT_EQ (commandsFrom (extender), (std::vector<int> { wake, 0x22 }));
    EXPECT_EQ (lastSent (taldoM), slotTwoWithDawFive);
    EXPECT_EQ (lastSent (extender), slotTwoWithDawFive);

    // A report of slot 0 is not shown, but every unit is told it as it came.
    taldoM.unit.pressSlotButton (0);
    ticks.runNextTick();
    EXPECT_EQ (currentSlotNumber, 2);
    EXPECT_TRUE (editor->mixerSection.slotButtons[1].getToggleState());
    EXPECT_EQ (lastSent (taldoM), (Bytes { 0xEC, 0x22, 0x00 }));
    EXPECT_EQ (lastSent (extender), (Bytes { 0xEC, 0x22, 0x00 }));
}

TEST_F (LinkWindowEndToEnd, FaderLockIsShownAndPassedToTheExtender)
{
    startAndSync();

    taldoM.unit.pressFaderLockButton (1, false);
    ticks.runNextTick();

    EXPECT_EQ (editor->faderButton->getButtonText(), "FADER LOCKED");
    EXPECT_EQ (commandsFrom (extender), (std::vector<int> { wake, 0x23 }));
    EXPECT_EQ (lastSent (extender), (Bytes { 0xEC, 0x23, 0x20 }));
    EXPECT_TRUE (commandsFrom (taldoM).empty());
}

TEST_F (LinkWindowEndToEnd, SaveAsUserDefaultStoresOnBothUnitsAndInTheSettingsFile)
{
    startAndSync();
    const auto settings = folder.file ("Quorlax/TaldoM/TaldoM.conf");
    ASSERT_TRUE (settings.deleteFile());

    click (*editor->userDefaultButton);
    EXPECT_TRUE (storeRequested);
    ticks.runNextTick();

    EXPECT_FALSE (storeRequested);
    EXPECT_EQ (commandsFrom (taldoM), (std::vector<int> { wake, 0x2D }));
    EXPECT_EQ (commandsFrom (extender), (std::vector<int> { wake, 0x2D }));
    EXPECT_EQ (lastSent (taldoM), (Bytes { 0xEC, 0x2D, 0x01 }));
    EXPECT_EQ (lastSent (extender), (Bytes { 0xEC, 0x2D, 0x01 }));
    EXPECT_TRUE (settings.existsAsFile());
}

TEST_F (LinkWindowEndToEnd, SaveAsUserDefaultWithNoUnitWritesTheSettingsFile)
{
    taldoM.unplug();
    extender.unplug();
    startProgram();
    ticks.runTicks (2);
    const auto settings = folder.file ("Quorlax/TaldoM/TaldoM.conf");
    settings.deleteFile();

    click (*editor->userDefaultButton);
    ticks.runNextTick();

    EXPECT_FALSE (storeRequested);
    EXPECT_TRUE (settings.existsAsFile());
    EXPECT_TRUE (taldoM.sentBytes().empty());
}

TEST_F (LinkWindowEndToEnd, NoMidiPortAtAll)
{
    taldoM.unplug();
    extender.unplug();
    startProgram();
    const Host::MidiInputHandler* previous = nullptr;

    for (int tick = 1; tick <= 6; ++tick)
    {
        SCOPED_TRACE (tick);
        EXPECT_EQ (ticks.runNextTick(), idleMs);
        EXPECT_EQ (title(), noLinkTitle);
        ASSERT_NE (host.midiHandler, nullptr);
        EXPECT_NE (host.midiHandler.get(), previous);
        EXPECT_EQ (openPairs (host), 0);
        EXPECT_EQ (slotPendingSend, (std::array<bool, 3> { false, false, false }));
        previous = host.midiHandler.get();
    }
}

TEST_F (LinkWindowEndToEnd, FirmwareUpgradeClickDuringASyncDoesNothing)
{
    storeUserDefault ({ 2, 5, 18 });
    startProgram();
    ticks.runTicks (4);

    // The user clicks at every slice of the waits of tick 5 (the timer is stopped while it runs).
    int clicks = 0;
    const auto hook = clock.addAdvanceHook ([&] (juce::int64)
    {
        if (ticks.nextTickAt() < 0)
        {
            ++clicks;
            editor->firmwareButton->triggerClick();
        }
    });

    ticks.runNextTick();
    clock.removeAdvanceHook (hook);
    VirtualClock::dispatchQueuedMessages();

    EXPECT_GT (clicks, 100);
    EXPECT_TRUE (prompts.asked().empty());
    EXPECT_TRUE (linkEnabled);
    EXPECT_TRUE (handshakeDone);
    EXPECT_EQ (openPairs (host), 2);
    EXPECT_TRUE (holdsSlots (taldoM.unit, 1, encodeAfresh (host.getDocument())));
    EXPECT_TRUE (holdsSlots (extender.unit, 2, encodeAfresh (host.getDocument())));
}

// The user leaves the editor page (the side panel's Home button) during the handshake or the
// start-up syncs, at one of the moments the link waits in. From then on the link is off for good:
// nothing more reaches either unit, no port of theirs is opened, none stays open, 20 seconds on, and
// the send cut short is no lost send: the slots are not offered again.
namespace
{
    struct EditorGoesCase
    {
        const char* name;
        bool (*now) (const EditorOnTwoUnits&); // the moment, asked at every slice of ticks 4 and 5
    };

    void PrintTo (const EditorGoesCase& c, std::ostream* os) { *os << c.name; }

    class LinkWindowEditorGoes : public LinkWindowEndToEnd, public ::testing::WithParamInterface<EditorGoesCase> {};

    bool lastReceivedIs (const PluggedUnit& unit, int command)
    {
        const auto commands = unit.unit.receivedCommands();
        return ! commands.empty() && commands.back() == command;
    }
}

TEST_P (LinkWindowEditorGoes, NothingIsOpenedOrSentAfterwards)
{
    storeUserDefault ({ 2, 5, 18 });
    startProgram();
    ticks.runTicks (3);

    auto* header = dynamic_cast<SidePanelHeader*> (window->findMainComponent()->getSidePanel().getTitleBarComponent());
    ASSERT_NE (header, nullptr);

    bool clicked = false;
    size_t mainReceived = 0, extenderReceived = 0;
    int opened = 0;
    const auto hook = clock.addAdvanceHook ([&] (juce::int64)
    {
        if (clicked || ticks.nextTickAt() >= 0 || ! GetParam().now (*this))
            return;

        clicked = true;
        mainReceived = taldoM.unit.received().size();
        extenderReceived = extender.unit.received().size();
        opened = linkPortOpens();
        header->getHomeButton().triggerClick();
    });

    ticks.runTicks (2);
    clock.removeAdvanceHook (hook);
    ASSERT_TRUE (clicked);
    EXPECT_EQ (NsTaldo::theEditor, nullptr);
    editor = nullptr;
    EXPECT_FALSE (linkEnabled);
    const auto pending = slotPendingSend;

    ticks.runFor (20000);

    EXPECT_EQ (taldoM.unit.received().size(), mainReceived);
    EXPECT_EQ (extender.unit.received().size(), extenderReceived);
    EXPECT_EQ (linkPortOpens(), opened);
    EXPECT_EQ (linkPortsOpenNow(), 0);
    EXPECT_EQ (TwoUnitRig::openPairs (host), 0);
    EXPECT_FALSE (sendInProgress);
    EXPECT_EQ (slotPendingSend, pending);
}

INSTANTIATE_TEST_SUITE_P (Link, LinkWindowEditorGoes, ::testing::Values (
    // The handshake waits between its wake markers and its command.
    EditorGoesCase { "BetweenTheHandshakesWakeAndItsCommand", [] (const EditorOnTwoUnits& rig)
    {
        return ! sendInProgress && lastReceivedIs (rig.taldoM, wake);
    } },
    // The sync reopens the pairs before its first send.
    EditorGoesCase { "WhileTheSyncReopensThePairs", [] (const EditorOnTwoUnits& rig)
    {
        return ! sendInProgress && rig.clock.slices().back() == 3;
    } },
    // The send builds a new handler for its pairs.
    EditorGoesCase { "WhileTheSendBuildsItsHandler", [] (const EditorOnTwoUnits& rig)
    {
        return sendInProgress && rig.clock.slices().back() == 3;
    } },
    // The send paces its messages after a wake marker.
    EditorGoesCase { "BetweenAWakeAndItsMessage", [] (const EditorOnTwoUnits& rig)
    {
        return sendInProgress && lastReceivedIs (rig.taldoM, wake);
    } },
    // The send waits for the unit's answer to its third data chunk.
    EditorGoesCase { "WhileTheSendWaitsForAReply", [] (const EditorOnTwoUnits& rig)
    {
        const auto commands = rig.taldoM.unit.receivedCommands();
        return sendInProgress && std::count (commands.begin(), commands.end(), 0x25) == 3;
    } }),
    [] (const ::testing::TestParamInfo<EditorGoesCase>& info) { return std::string (info.param.name); });
