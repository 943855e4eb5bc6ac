#include "support/UnitCommandLists.h"
#include "support/SimulatedUnit.h"
#include "support/UnitLinkFixture.h"
#include "support/VirtualClock.h"
#include "unitlink/Pacing.h"
#include "unitlink/SlotTables.h"
#include "unitlink/UnitReplies.h"
#include "unitlink/UnitSendSequence.h"

#include <gtest/gtest.h>

using namespace NsTaldo;
using namespace PlexaTest;
using Behaviour = SimulatedUnit::Behaviour;

namespace
{
    const std::vector<int> query { 0x24 };
    const std::vector<int> slotSwitch { wake, 0x22 };
    const std::vector<int> commitOnly { 0x27 };

    // A send of the body of the sequence to a simulated unit wired straight to the reply decoder,
    // on the virtual clock.
    class LinkUnitSendSequence : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            fillSlotTablesWithPatterns();
            wire (unit);
        }

        // Returns the clock hook, to be removed before the unit goes.
        int wire (SimulatedUnit& u)
        {
            u.toProgram = [] (const juce::MidiMessage& m) { handleUnitReply (m); };
            u.clock = [this] { return clock.now(); };
            return clock.addAdvanceHook ([&u] (juce::int64 now) { u.advanceTo (now); });
        }

        // Signatures of a model as the unit stores them after a commit.
        static std::array<int, 3> signaturesOf (int model)
        {
            std::array<int, 3> s {};

            for (int slot = 1; slot <= 3; ++slot)
                s[(size_t) slot - 1] = slotSignatures[(size_t) slotTableIndex (model, slot)] & 0x7F7F7F;

            return s;
        }

        // Signatures matching for the slots whose mask bit is set.
        void setUpToDate (SimulatedUnit& u, int model, int mask)
        {
            auto s = signaturesOf (model);

            for (int slot = 1; slot <= 3; ++slot)
                if ((mask & (4 >> (slot - 1))) == 0)
                    s[(size_t) slot - 1] ^= 1;

            u.setStoredSignatures (s);
        }

        juce::Result send (int productId, SimulatedUnit& u)
        {
            UnitSendSequence sequence (productId, [&u] (const juce::MidiMessage& m) { u.receive (m); }, source);
            return sequence.run();
        }

        VirtualClock clock;
        FixedSlotSource source;
        SimulatedUnit unit { 2057 };
    };
}

TEST_F (LinkUnitSendSequence, AllSlotsUpToDateGetsTheSwitchOnly)
{
    setUpToDate (unit, 1, 7);
    source.currentSlot = 2;

    EXPECT_TRUE (send (2057, unit).wasOk());
    ASSERT_EQ (unit.receivedCommands(), concat ({ query, slotSwitch }));
    EXPECT_EQ (unit.received().back(), (SimulatedUnit::Bytes { 0xEC, 0x22, 0x45 }));
    EXPECT_EQ (unit.received().front(), (SimulatedUnit::Bytes { 0xF0, 0x1D, 0x03, 0x10, 0x09, 0x24,
        (juce::uint8) (signaturesOf (1)[0] >> 16), (juce::uint8) ((signaturesOf (1)[0] >> 8) & 0xFF), (juce::uint8) (signaturesOf (1)[0] & 0xFF),
        (juce::uint8) (signaturesOf (1)[1] >> 16), (juce::uint8) ((signaturesOf (1)[1] >> 8) & 0xFF), (juce::uint8) (signaturesOf (1)[1] & 0xFF),
        (juce::uint8) (signaturesOf (1)[2] >> 16), (juce::uint8) ((signaturesOf (1)[2] >> 8) & 0xFF), (juce::uint8) (signaturesOf (1)[2] & 0xFF),
        0xF7 }));
}

TEST_F (LinkUnitSendSequence, StaleSlotOneIsSentThenSwitchAndCommit)
{
    setUpToDate (unit, 1, 3);

    EXPECT_TRUE (send (2057, unit).wasOk());
    EXPECT_EQ (unit.receivedCommands(), concat ({ query, slotCommands (true), slotSwitch, commitOnly }));
    EXPECT_EQ (unit.unexpectedMessages(), 0);
    EXPECT_EQ (unit.droppedMessages(), 0); // paced as the unit's link needs

    // What the unit now holds is what the encoder produced for model 1, slot 1.
    const auto& image = packedSlotBlocks[0];
    EXPECT_EQ (unit.slotImage (1), SimulatedUnit::Bytes (image.begin(), image.end()));

    juce::String labels;
    for (int list = 0; list < 10; ++list)
        labels << slotButtonLabels[(size_t) list].joinIntoString ({});
    EXPECT_EQ (unit.slotTexts (1), labels);

    EXPECT_EQ (unit.slotDaw (1), 2);
    EXPECT_EQ (unit.slotFlags (1), 4);
    EXPECT_EQ (unit.storedSignatures(), signaturesOf (1));
    EXPECT_EQ (unit.lastSwitchValue(), (1 << 5) | 2);

    // A second send finds everything up to date.
    unit.clearReceived();
    EXPECT_TRUE (send (2057, unit).wasOk());
    EXPECT_EQ (unit.receivedCommands(), concat ({ query, slotSwitch }));
}

TEST_F (LinkUnitSendSequence, SlotsWithoutDawAreNeverSent)
{
    setUpToDate (unit, 1, 0);
    source.daws = { 0, 19, 3 };

    EXPECT_TRUE (send (2057, unit).wasOk());
    ASSERT_EQ (unit.receivedCommands(), concat ({ query, slotCommands (true), slotSwitch, commitOnly }));
    EXPECT_EQ (unit.received()[2][6], (3 << 5) | 3); // the slot setting is for slot 3
    EXPECT_EQ (unit.received().back()[4], 0x09);
}

TEST_F (LinkUnitSendSequence, ExtenderGetsNeitherSettingsNorTexts)
{
    SimulatedUnit extender { 2074 };
    const auto hook = wire (extender);
    setUpToDate (extender, 4, 5); // slot 2 stale

    EXPECT_TRUE (send (2074, extender).wasOk());
    EXPECT_EQ (extender.receivedCommands(), concat ({ query, slotCommands (false), slotSwitch, commitOnly }));
    EXPECT_EQ (extender.unexpectedMessages(), 0);

    const auto& image = packedSlotBlocks[(size_t) slotTableIndex (4, 2)];
    EXPECT_EQ (extender.slotImage (2), SimulatedUnit::Bytes (image.begin(), image.end()));
    EXPECT_EQ (extender.slotDaw (2), 5);
    EXPECT_EQ (extender.storedSignatures(), signaturesOf (4));
    clock.removeAdvanceHook (hook);
}

TEST_F (LinkUnitSendSequence, RefusedDataChunkEndsTheSend)
{
    setUpToDate (unit, 1, 3);
    unit.script (0x25, Behaviour::refuse(), 2);

    const auto result = send (2057, unit);
    EXPECT_EQ (result.getErrorMessage(), "Failed to send data!");
    EXPECT_EQ (unit.receivedCommands(), concat ({ query, { wake, 0x2C, 0x25, 0x25, 0x25 } }));
}

TEST_F (LinkUnitSendSequence, TextsAcceptedByAStatusReplyAlone)
{
    setUpToDate (unit, 1, 3);
    unit.script (0x26, Behaviour::statusCommandOnly (0x30, 0x7F));

    EXPECT_TRUE (send (2057, unit).wasOk());
    EXPECT_EQ (unit.receivedCommands(), concat ({ query, slotCommands (true), slotSwitch, commitOnly }));
}

TEST_F (LinkUnitSendSequence, SettingRefusedWhenABadStatusCameFirst)
{
    setUpToDate (unit, 1, 3);
    unit.script (0x2C, Behaviour::statusThenAnswer (0x30, 0x7F));

    EXPECT_EQ (send (2057, unit).getErrorMessage(), "Failed to update setting!");
    EXPECT_EQ (unit.receivedCommands(), concat ({ query, { wake, 0x2C } }));
}

TEST_F (LinkUnitSendSequence, StatusRepliesDecideForOtherMessages)
{
    struct Case { const char* name; int command; Behaviour behaviour; const char* failure; };
    const Case cases[] = {
        { "mode with a good status", 0x2E, Behaviour::statusReplyOnly (1), nullptr },
        { "mode with a bad status", 0x2E, Behaviour::statusReplyOnly (0), "Failed to update mode of slot!" },
        { "chunk with a bad status", 0x25, Behaviour::statusCommandOnly (0x31, 0x7F), "Failed to send data!" },
        { "chunk with a good status", 0x25, Behaviour::statusCommandOnly (0x31, 0x10), nullptr },
        { "texts refused", 0x26, Behaviour::refuse(), "Failed to send texts!" },
        { "setting answered late but in time", 0x2C, Behaviour::answerAfter (40), nullptr },
        { "chunk answered too late", 0x25, Behaviour::answerAfter (80), "Time out!" },
        { "mode never answered", 0x2E, Behaviour::silent(), "Time out!" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SimulatedUnit u { 2057 };
        const auto hook = wire (u);
        setUpToDate (u, 1, 6);
        u.script (c.command, c.behaviour);

        const auto result = send (2057, u);
        EXPECT_EQ (result.getErrorMessage(), juce::String (c.failure == nullptr ? "" : c.failure));

        ASSERT_FALSE (u.receivedCommands().empty());

        if (c.failure == nullptr)
            EXPECT_EQ (u.receivedCommands().back(), 0x27);
        else
            EXPECT_EQ (u.receivedCommands().back(), c.command);

        clock.removeAdvanceHook (hook);
    }
}

TEST_F (LinkUnitSendSequence, SilentUnitTimesOutAfterTheQuery)
{
    unit.script (0x24, Behaviour::silent());
    const auto start = clock.now();

    EXPECT_EQ (send (2057, unit).getErrorMessage(), "Time out!");
    EXPECT_EQ (unit.receivedCommands(), query);
    EXPECT_LE (clock.now() - start, 52); // 25 polls of 2 ms, plus pacing
}

TEST_F (LinkUnitSendSequence, UnitUnpluggedMidSendTimesOut)
{
    setUpToDate (unit, 1, 3);
    unit.script (0x25, Behaviour::unplugged(), 4);

    EXPECT_EQ (send (2057, unit).getErrorMessage(), "Time out!");
    ASSERT_FALSE (unit.receivedCommands().empty());
    EXPECT_EQ (unit.receivedCommands().back(), 0x25);
    EXPECT_TRUE (unit.isUnplugged());
}

TEST_F (LinkUnitSendSequence, DeliveredSlotsAreTheSentAndTheUpToDateOnes)
{
    struct Case { const char* name; std::array<int, 3> daws; int upToDateMask; int refusedChunk; std::array<bool, 3> delivered; };
    const Case cases[] =
    {
        { "all sent",                   { 2, 5, 18 }, 0, -1, { true, true, true } },
        { "slot 2 up to date",          { 2, 5, 18 }, 2, -1, { true, true, true } },
        { "slots without DAW",          { 0, 19, 3 }, 0, -1, { false, false, true } },
        { "slot 3 refused, 2 current",  { 2, 5, 18 }, 2,  8, { true, true, false } },
        { "slot 1 refused",             { 2, 5, 18 }, 0,  0, { false, false, false } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SimulatedUnit u { 2057 };
        const auto hook = wire (u);
        setUpToDate (u, 1, c.upToDateMask);
        source.daws = c.daws;

        if (c.refusedChunk >= 0)
            u.script (0x25, Behaviour::refuse(), c.refusedChunk);

        UnitSendSequence sequence (2057, [&u] (const juce::MidiMessage& m) { u.receive (m); }, source);
        EXPECT_EQ (sequence.run().wasOk(), c.refusedChunk < 0);
        EXPECT_EQ (sequence.deliveredSlots(), c.delivered);
        clock.removeAdvanceHook (hook);
    }
}

// Every wait of one send, in order: on Windows 10 and later 1 ms after every second USB-MIDI
// packet (one counter through the whole send, the wake filler counted), 10 ms after each data chunk
// and after the slot switch, and 2 ms polls while an answer is due. Any wait removed, shortened or
// moved changes the list; only a real unit would show it, as dropped SysEx.
TEST_F (LinkUnitSendSequence, EveryWaitOfASendInOrder)
{
    const auto times = [] (int count, int ms) { return std::vector<int> (static_cast<size_t> (count), ms); };

    const auto mainUnitAfterTheQuery = concat ({
        { 1, 1 },          // setting: the filler, then the second of its three packets
        times (8, 10),     // data chunks
        times (10 * 35, 1), // label texts: each its filler and 34 of its 69 packets
        { 1, 1 },          // mode: the filler, then the second of its three packets
        { 1, 10 },         // slot switch: the filler, then the pause after it
        { 1, 1, 1 } });    // commit: every second of its six packets

    struct Case { const char* name; int productId; int osIndex; int queryAnswerMs; std::vector<int> waits; };
    const Case cases[] =
    {
        // The query's three pacing steps: the second waits and leaves the counter at 1.
        { "main unit, answers at once",      2057, 7, 0, concat ({ { 1 }, mainUnitAfterTheQuery }) },
        { "main unit, query answered late",  2057, 7, 5, concat ({ { 1, 2, 2 }, mainUnitAfterTheQuery }) },
        { "extender",                        2058, 7, 0, concat ({ { 1 }, times (8, 10), { 1, 1 }, { 1, 10 }, { 1, 1, 1 } }) },
        { "extender, Windows 8",             2058, 6, 5, concat ({ { 2, 2, 2 }, times (8, 10), { 10 } }) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const juce::ScopedValueSetter<int> windowsVersion (osIndex, c.osIndex);
        SimulatedUnit u { c.productId };
        const auto hook = wire (u);
        u.advanceTo (clock.now());
        setUpToDate (u, c.productId == 2057 ? 1 : 2, 3);

        if (c.queryAnswerMs > 0)
            u.script (0x24, Behaviour::answerAfter (c.queryAnswerMs));

        clock.clearSlices();
        EXPECT_TRUE (send (c.productId, u).wasOk());
        EXPECT_EQ (clock.slices(), c.waits);
        EXPECT_EQ (u.droppedMessages(), 0);
        clock.removeAdvanceHook (hook);
    }
}
