/*
 * Runs sendMappingToDevice from start to end against simulated units and checks the exact messages
 * sent, the error text and the state left behind. The fixture plugs in a Taldo-M, opens the port
 * pairs and records its link output in the host state. Each test then decides which slots are
 * stale, may script the unit to misbehave, and sends. A normal send asks for the unit's
 * signatures, transfers the stale slot, wakes the unit and switches slot. Later tests change
 * handlers, pairs or units before or during the send, whose waits let posted callbacks run.
 */
#include "document/DocumentIds.h"
#include "document/EditorValues.h"
#include "document/HostState.h"
#include "support/UnitCommandLists.h"
#include "support/PluggedUnit.h"
#include "support/TempFolder.h"
#include "support/UnitLinkFixture.h"
#include "support/VirtualClock.h"
#include "support/VirtualMidiPorts.h"
#include "unitlink/Host.h"
#include "unitlink/LinkPorts.h"
#include "unitlink/LinkState.h"
#include "unitlink/MidiInputHandler.h"
#include "unitlink/SendMapping.h"
#include "unitlink/SlotTables.h"
#include "unitlink/UnitReplies.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

using namespace NsTaldo;
using namespace PlexaTest;
using Behaviour = SimulatedUnit::Behaviour;
using Bytes = SimulatedUnit::Bytes;

namespace
{
    // Reduces each message to its command. Messages longer than 6 bytes carry it at index 5, after
    // the header and the unit's byte. Of the short ones, EF 7F 7F becomes wake, and the others
    // give their second byte, so EC 22 72 becomes 0x22.
    std::vector<int> commandsOf (const std::vector<Bytes>& messages)
    {
        std::vector<int> commands;

        for (const auto& m : messages)
            commands.push_back (m.size() > 6 ? m[5] : (m[0] == 0xEF ? wake : m[1]));

        return commands;
    }

    // The Host on virtual ports and a virtual clock, with one Taldo-M plugged in, its port pairs
    // open and its link output recorded as the device to send to, as the connection timer leaves it.
    class LinkSendMapping : public ::testing::Test
    {
    protected:
        LinkSendMapping()
        {
            // Set before the calls below, since reconnectDevicePorts takes no Host. The Taldo-M is
            // a member and so is already plugged in when the pairs are opened.
            editorHost = &host;
            resetEditorValues();
            fillSlotTablesWithPatterns();
            setDaws (1, { 2, 5, 18 });
            reconnectDevicePorts (true, true);
            selectDevice (taldoM);
        }

        ~LinkSendMapping() override
        {
            // editorHost and sendInProgress are globals: left alone, the first would point at a
            // destroyed Host and the second could carry over into the next test.
            host.midiHandler.reset();
            editorHost = nullptr;
            sendInProgress = false;
        }

        void setDaws (int model, std::array<int, 3> daws)
        {
            for (int slot = 1; slot <= 3; ++slot)
                host.getDocument().getSlotTree (slot, model).setProperty (DocIds::current, daws[(size_t) slot - 1], nullptr);
        }

        void selectDevice (const PluggedUnit& unit)
        {
            host.getHostState().deviceName = unit.linkOutput().name;
            host.getHostState().deviceIdentifier = unit.linkOutput().identifier;
        }

        // The mask clears the top bit of each of the three bytes, as MIDI data bytes have 7 bits:
        // 0x80FF01 becomes 0x007F01.
        static std::array<int, 3> signaturesOf (int model)
        {
            std::array<int, 3> s {};
            for (int slot = 1; slot <= 3; ++slot)
                s[(size_t) slot - 1] = slotSignatures[(size_t) slotTableIndex (model, slot)] & 0x7F7F7F;
            return s;
        }

        // In the mask, 4 stands for slot 1, 2 for slot 2 and 1 for slot 3. A slot whose bit is
        // missing gets a signature with its lowest bit flipped, which makes it stale: mask 3
        // leaves slot 1 stale, 6 leaves slot 3, and 7 none.
        static void setUpToDate (SimulatedUnit& unit, int model, int mask)
        {
            auto s = signaturesOf (model);
            for (int slot = 1; slot <= 3; ++slot)
                if ((mask & (4 >> (slot - 1))) == 0)
                    s[(size_t) slot - 1] ^= 1;
            unit.setStoredSignatures (s);
        }

        // The order of these members matters: ports uses clock, taldoM uses ports, and destruction
        // runs backwards, so host goes first while the ports still exist.
        PlexaTest::TempFolder folder;
        VirtualClock clock;
        VirtualMidiPorts ports { &clock };
        PluggedUnit taldoM { ports, "QUORLAX Taldo-M", 2057 };
        Host host;
    };
}

TEST_F (LinkSendMapping, UnitWithAllSlotsUpToDateGetsTheSwitchOnly)
{
    setUpToDate (taldoM.unit, 1, 7);
    currentSlotNumber = 3;
    // Kept for comparison and not to be dereferenced: the send puts a new handler in its place.
    const auto* handlerBefore = host.midiHandler.get();

    EXPECT_TRUE (sendMappingToDevice (2057).wasOk());

    const auto sent = taldoM.sentBytes();
    ASSERT_EQ (sent.size(), 3u);
    ASSERT_EQ (sent[0].size(), 16u);
    EXPECT_EQ (Bytes (sent[0].begin(), sent[0].begin() + 6), (Bytes { 0xF0, 0x1D, 0x03, 0x10, 0x09, 0x24 }));
    EXPECT_EQ (sent[1], (Bytes { 0xEF, 0x7F, 0x7F }));
    // The last byte fits slot * 0x20 + DAW: 3 * 0x20 + 18 is 0x72. Slot 1 with DAW 2 gives 0x22 in
    // the next test.
    EXPECT_EQ (sent[2], (Bytes { 0xEC, 0x22, 0x72 })); // slot 3 with DAW 18
    EXPECT_FALSE (sendInProgress);
    EXPECT_NE (host.midiHandler.get(), handlerBefore);
    EXPECT_EQ (host.midiHandler->openCount, 1);
}

TEST_F (LinkSendMapping, StaleSlotOneIsSentThenSwitchAndCommit)
{
    setUpToDate (taldoM.unit, 1, 3);

    EXPECT_TRUE (sendMappingToDevice (2057).wasOk());

    const auto sent = taldoM.sentBytes();
    // The signature query comes first, then the slot's own messages, and the switch and commit
    // come after them. With every slot up to date there was no commit.
    ASSERT_EQ (commandsOf (sent), concat ({ { 0x24 }, slotCommands (true), { wake, 0x22, 0x27 } }));
    EXPECT_EQ (sent[2], (Bytes { 0xF0, 0x1D, 0x03, 0x10, 0x09, 0x2C, 0x22, 0x04, 0xF7 }));
    EXPECT_EQ (Bytes (sent[3].begin(), sent[3].begin() + 9), (Bytes { 0xF0, 0x1D, 0x03, 0x10, 0x09, 0x25, 0x22, 0x00, 0x08 }));
    EXPECT_EQ (Bytes (sent[12].begin(), sent[12].begin() + 12), (Bytes { 0xF0, 0x1D, 0x03, 0x10, 0x09, 0x26, 0x01, 0x02, 0x00, 0x0C, 0x02, 0x08 }));
    // Counted from the end: 0x27 is last, the switch second, wake third, and 0x2E, the end of the
    // slot's own messages, fourth.
    EXPECT_EQ (sent[sent.size() - 4], (Bytes { 0xF0, 0x1D, 0x03, 0x10, 0x09, 0x2E, 0x22, 0x00, 0xF7 }));
    EXPECT_EQ (sent[sent.size() - 2], (Bytes { 0xEC, 0x22, 0x22 }));
    // Slot 1 was stored with a flipped bit, so equality here shows that the unit took over the new
    // signature.
    EXPECT_EQ (taldoM.unit.storedSignatures(), signaturesOf (1));
    EXPECT_EQ (taldoM.unit.unexpectedMessages(), 0);
    EXPECT_EQ (taldoM.unit.droppedMessages(), 0);
}

TEST_F (LinkSendMapping, ExtenderGetsNeitherSettingsNorTexts)
{
    PluggedUnit extender { ports, "QUORLAX Taldo-X4", 2075 };
    // The fixture opened the pairs before this unit was plugged in, so they must be opened again
    // to include it.
    reconnectDevicePorts (true, true);
    selectDevice (extender);
    setUpToDate (extender.unit, 5, 6); // slot 3 stale

    EXPECT_TRUE (sendMappingToDevice (2075).wasOk());

    const auto sent = extender.sentBytes();
    ASSERT_EQ (commandsOf (sent), concat ({ { 0x24 }, slotCommands (false), { wake, 0x22, 0x27 } }));
    // The fifth byte tells the units apart: 0x0A here, 0x09 for the Taldo-M.
    EXPECT_EQ (sent[0][4], 0x0A);
    EXPECT_EQ (Bytes (sent[1].begin(), sent[1].begin() + 9), (Bytes { 0xF0, 0x1D, 0x03, 0x10, 0x0A, 0x25, 0x72, 0x00, 0x08 }));
    EXPECT_EQ (extender.unit.storedSignatures(), signaturesOf (5));
    EXPECT_TRUE (taldoM.sentBytes().empty());
}

TEST_F (LinkSendMapping, RefusedDataChunkEndsTheSend)
{
    setUpToDate (taldoM.unit, 1, 3);
    // The 3 lets three data chunks through first, so the fourth is refused. That makes four 0x25
    // in the list below, and no switch or commit after them.
    taldoM.unit.script (0x25, Behaviour::refuse(), 3);

    EXPECT_EQ (sendMappingToDevice (2057).getErrorMessage(), "Failed to send data!");
    EXPECT_EQ (commandsOf (taldoM.sentBytes()), (std::vector<int> { 0x24, wake, 0x2C, 0x25, 0x25, 0x25, 0x25 }));
    EXPECT_FALSE (sendInProgress);
}

TEST_F (LinkSendMapping, TextsAcceptedByAStatusReplyAlone)
{
    setUpToDate (taldoM.unit, 1, 3);
    // The same status values lead to different ends: a text counts as accepted on the status
    // alone, while in the next test they turn a setting into a refusal although an answer follows.
    taldoM.unit.script (0x26, Behaviour::statusCommandOnly (0x30, 0x7F));

    EXPECT_TRUE (sendMappingToDevice (2057).wasOk());
    EXPECT_EQ (commandsOf (taldoM.sentBytes()), concat ({ { 0x24 }, slotCommands (true), { wake, 0x22, 0x27 } }));
}

TEST_F (LinkSendMapping, SettingRefusedAfterAnEarlierBadStatus)
{
    setUpToDate (taldoM.unit, 1, 3);
    taldoM.unit.script (0x2C, Behaviour::statusThenAnswer (0x30, 0x7F));

    EXPECT_EQ (sendMappingToDevice (2057).getErrorMessage(), "Failed to update setting!");
    EXPECT_EQ (commandsOf (taldoM.sentBytes()), (std::vector<int> { 0x24, wake, 0x2C }));
}

TEST_F (LinkSendMapping, EmptyIdentifierReopensNothing)
{
    host.getHostState().deviceIdentifier = {};
    // The count before the send, so that a reopening during it would show. An empty identifier
    // must fail before the pairs or the handler are touched.
    const auto opens = ports.timesOpened (taldoM.linkOutput().identifier);
    const auto* handlerBefore = host.midiHandler.get();

    EXPECT_EQ (sendMappingToDevice (2057).getErrorMessage(), "No selected device!");
    EXPECT_EQ (ports.timesOpened (taldoM.linkOutput().identifier), opens);
    EXPECT_EQ (host.midiHandler.get(), handlerBefore);
    EXPECT_FALSE (sendInProgress);
    EXPECT_TRUE (taldoM.sentBytes().empty());
}

TEST_F (LinkSendMapping, IdentifierNoLongerOpenFailsAfterReopening)
{
    host.getHostState().deviceName = "MIDIOUT4 (QUORLAX Taldo-X9)";
    // Unlike an empty identifier, an unknown one is noticed after the pairs are reopened, hence
    // the new handler below. The name serves for the message.
    host.getHostState().deviceIdentifier = "gone";
    const auto* handlerBefore = host.midiHandler.get();

    EXPECT_EQ (sendMappingToDevice (2057).getErrorMessage(), "Cannot open MIDIOUT4 (QUORLAX Taldo-X9)");
    EXPECT_NE (host.midiHandler.get(), handlerBefore);
    EXPECT_EQ (host.midiHandler->openCount, 1);
    EXPECT_FALSE (sendInProgress);
    EXPECT_TRUE (taldoM.sentBytes().empty());
}

TEST_F (LinkSendMapping, SilentUnitGivesTimeOut)
{
    taldoM.unit.script (0x24, Behaviour::silent());

    EXPECT_EQ (sendMappingToDevice (2057).getErrorMessage(), "Time out!");
    EXPECT_EQ (commandsOf (taldoM.sentBytes()), std::vector<int> { 0x24 });
    EXPECT_FALSE (sendInProgress);
}

TEST_F (LinkSendMapping, UnitUnpluggedMidSendGivesTimeOut)
{
    setUpToDate (taldoM.unit, 1, 3);
    // Two chunks are answered and the unit leaves at the third, which is still recorded as sent.
    taldoM.unit.script (0x25, Behaviour::unplugged(), 2);

    EXPECT_EQ (sendMappingToDevice (2057).getErrorMessage(), "Time out!");
    EXPECT_EQ (commandsOf (taldoM.sentBytes()), (std::vector<int> { 0x24, wake, 0x2C, 0x25, 0x25, 0x25 }));
    EXPECT_FALSE (sendInProgress);
}

TEST_F (LinkSendMapping, PairsClosedDuringAWaitKeepTheOutputAndTimeOut)
{
    setUpToDate (taldoM.unit, 1, 3);
    const auto identifier = taldoM.linkOutput().identifier;
    // -1 would show that the callback never ran; 0 would mean that the port had closed.
    int openDuringSend = -1;

    // The pairs are closed from inside the send's wait after data chunk 1, as the editor's
    // destruction does; the chunk's answer came first, later answers are ignored.
    auto& unit = taldoM.unit;
    // Takes the place of the device's message callback, so it must pass link messages on to the
    // unit itself. It does so before posting the close, which lets the answer to chunk 1 come
    // first.
    taldoM.device.onMessageSent ([&] (int port, const juce::MidiMessage& m)
    {
        if (port != PluggedUnit::linkPort)
            return;

        unit.receive (m);

        // Byte 7 is the chunk number, counted from 0, and the size check guards that read.
        // callAsync puts the close off until the send waits and messages are dispatched, rather
        // than closing the pairs inside the sending call.
        if (m.getRawDataSize() > 7 && m.getRawData()[5] == 0x25 && m.getRawData()[7] == 1)
            juce::MessageManager::callAsync ([&]
            {
                host.midiHandler->closeDevicePorts();
                openDuringSend = ports.openNow (identifier);
            });
    });

    EXPECT_EQ (sendMappingToDevice (2057).getErrorMessage(), "Time out!");
    EXPECT_EQ (openDuringSend, 1);                    // the send still held the output
    EXPECT_EQ (ports.openNow (identifier), 0);         // and let it go at the end
    // Chunk 2 still goes out through the held output, but its answer is not heard.
    EXPECT_EQ (commandsOf (taldoM.sentBytes()), (std::vector<int> { 0x24, wake, 0x2C, 0x25, 0x25, 0x25 }));
}

TEST_F (LinkSendMapping, HandlerReplacedOrDroppedDuringAWaitNeverCrashes)
{
    struct Case { const char* name; std::function<void (Host&)> action; };
    const Case cases[] = {
        { "replaced", [] (Host& h) { h.replaceMidiHandler(); } },
        { "dropped", [] (Host& h) { h.midiHandler.reset(); } },
        { "reconnected", [] (Host&) { reconnectDevicePorts (true, true); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // An earlier round may have dropped the handler, so each round opens the pairs afresh and
        // clears what the unit recorded.
        reconnectDevicePorts (true, true);
        taldoM.unit.clearReceived();
        setUpToDate (taldoM.unit, 1, 3);
        bool posted = false;

        taldoM.device.onMessageSent ([&] (int port, const juce::MidiMessage& m)
        {
            if (port != PluggedUnit::linkPort)
                return;

            taldoM.unit.receive (m);

            // The flag limits the action to the first text message; without it each further text
            // would post it again.
            if (! posted && m.getRawDataSize() > 7 && m.getRawData()[5] == 0x26)
            {
                posted = true;
                juce::MessageManager::callAsync ([&] { c.action (host); });
            }
        });

        const auto result = sendMappingToDevice (2057);
        // Either end is accepted, since the action may or may not cut off the answers. What counts
        // is that the send returns and clears its flag.
        EXPECT_TRUE (result.wasOk() || result.getErrorMessage() == "Time out!") << result.getErrorMessage();
        EXPECT_TRUE (posted);
        EXPECT_FALSE (sendInProgress);
    }
}

TEST_F (LinkSendMapping, PortListChangedSinceRecordingStillReachesTheRecordedUnitOnly)
{
    // Pairs [X1, X2] with X2 recorded; then X1 goes and X3 comes, so X2 moves to X1's place.
    ports.unplug (taldoM.device);
    PluggedUnit x1 { ports, "QUORLAX Taldo-X1", 2058 };
    PluggedUnit x2 { ports, "QUORLAX Taldo-X2", 2073 };
    reconnectDevicePorts (true, true);
    selectDevice (x2);
    setUpToDate (x2.unit, 3, 3);

    // The pairs are deliberately not reopened here, so the open list is out of date when the send
    // starts. The send has to find X2 by its identifier: going by position would reach X3.
    ports.unplug (x1.device);
    PluggedUnit x3 { ports, "QUORLAX Taldo-X3", 2074 };

    EXPECT_TRUE (sendMappingToDevice (2073).wasOk());
    EXPECT_EQ (commandsOf (x2.sentBytes()), concat ({ { 0x24 }, slotCommands (false), { wake, 0x22, 0x27 } }));
    EXPECT_EQ (x2.unit.storedSignatures(), signaturesOf (3));
    EXPECT_TRUE (x3.sentBytes().empty());
    EXPECT_TRUE (x1.sentBytes().empty());
}

TEST_F (LinkSendMapping, RecordedUnitGoneSinceRecordingFailsWithItsName)
{
    PluggedUnit x2 { ports, "QUORLAX Taldo-X2", 2073 };
    reconnectDevicePorts (true, true);
    selectDevice (x2);
    ports.unplug (x2.device);
    // X3 takes the place that X2 had in the list, so a choice by position would send X2's mapping
    // to the wrong unit.
    PluggedUnit x3 { ports, "QUORLAX Taldo-X3", 2074 };

    EXPECT_EQ (sendMappingToDevice (2073).getErrorMessage(), "Cannot open " + x2.linkOutput().name);
    EXPECT_TRUE (x3.sentBytes().empty());
    EXPECT_TRUE (taldoM.sentBytes().empty());
    EXPECT_FALSE (sendInProgress);
    // Dropped while x2 and x3 still exist, as these locals are destroyed before the fixture's own
    // clean-up runs.
    host.midiHandler.reset();
}

namespace
{
    // The virtual ports, except that one output leaves the system's list right after the next
    // opening of the pairs has listed both directions, as when a unit is pulled just then.
    class VanishingOutput final : public MidiPortSystem
    {
    public:
        explicit VanishingOutput (VirtualMidiPorts& p) : ports (p) { setMidiPortSystem (this); }
        ~VanishingOutput() override { setMidiPortSystem (&ports); }

        void vanishAfterNextOpening (const juce::String& identifier) { vanishing = identifier; stage = Stage::armed; }

        juce::Array<juce::MidiDeviceInfo> inputs() override
        {
            if (stage == Stage::armed)
                stage = Stage::inputsListed;

            return ports.inputs();
        }

        juce::Array<juce::MidiDeviceInfo> outputs() override
        {
            auto all = ports.outputs();

            // The list was fetched above and is returned whole this time; the stage set here
            // affects later calls. An outputs() call while still armed changes nothing.
            if (stage == Stage::inputsListed)
                stage = Stage::gone;
            else if (stage == Stage::gone)
                all.removeIf ([this] (const juce::MidiDeviceInfo& info) { return info.identifier == vanishing; });

            return all;
        }

        std::unique_ptr<MidiInputDevice> openInput (const juce::String& id, juce::MidiInputCallback& cb) override
        {
            return ports.openInput (id, cb);
        }

        // Opening is not blocked: the port is missing from the list alone.
        std::unique_ptr<MidiOutputDevice> openOutput (const juce::String& id) override { return ports.openOutput (id); }

    private:
        enum class Stage { idle, armed, inputsListed, gone };

        VirtualMidiPorts& ports;
        juce::String vanishing;
        Stage stage = Stage::idle;
    };
}

TEST_F (LinkSendMapping, OutputMissingFromTheSystemListFailsWithDeviceDoesNotExist)
{
    // The handler from the fixture goes first, so that the pairs are opened anew through the
    // replacement system.
    host.midiHandler.reset();
    VanishingOutput system { ports };
    reconnectDevicePorts (true, true);
    // Armed after the reconnect, so that the opening inside the send is the one that moves the
    // stages on.
    system.vanishAfterNextOpening (taldoM.linkOutput().identifier);

    // The pair did open, so the failure comes from the later look at the system's list and has a
    // different text from "Cannot open".
    EXPECT_EQ (sendMappingToDevice (2057).getErrorMessage(), taldoM.linkOutput().name + ": device does not exist");
    EXPECT_TRUE (taldoM.sentBytes().empty());
    EXPECT_FALSE (sendInProgress);
    // Releases what was opened through the replacement system before that local object is
    // destroyed.
    host.midiHandler.reset();
}
