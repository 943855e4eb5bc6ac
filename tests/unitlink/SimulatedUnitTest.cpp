/*
 * Drives a simulated unit with built messages and compares the raw bytes it sends back. Each test
 * makes its own unit from a product id, attaches a Recorder before the first message, feeds the
 * unit through receive() and then reads the replies, the counters or the per-slot state. Replies
 * come back through the toProgram callback during receive(), or later from advanceTo() when a
 * script delays them. Time is simulated too, so no test waits.
 */
#include "support/SimulatedUnit.h"
#include "unitlink/UnitMessages.h"

#include <gtest/gtest.h>

// The simulated unit is the peer of the send tests; these pin the few rules of its own that they
// rely on. In a namespace of the file's own, so the message names it opens stay out of the other
// test files compiled in the same batch.
namespace SimulatedUnitRulesTest
{
using namespace NsTaldo::UnitMessages;

namespace
{
    // Collects each reply as a vector of ints, so a whole exchange compares with one nested list
    // and a failure prints numbers. The callback captures this, so the recorder must stay in place
    // for as long as the unit can reply.
    struct Recorder
    {
        std::vector<std::vector<int>> replies;

        void attach (SimulatedUnit& unit)
        {
            unit.toProgram = [this] (const juce::MidiMessage& m)
            {
                replies.emplace_back (m.getRawData(), m.getRawData() + m.getRawDataSize());
            };
        }
    };
}

// Bit n of the mask stands for slot n + 1: 11 and 33 match but 0 does not equal 22, which gives
// binary 101, or 5.
TEST (LinkSimulatedUnit, AnswersTheQueryWithTheMaskOfMatchingSlots)
{
    SimulatedUnit unit (2057);
    Recorder recorder;
    recorder.attach (unit);
    unit.setStoredSignatures ({ 11, 22, 33 });

    unit.receive (signatureMessage (false, signatureQuery, { 11, 0, 33 }));
    // The commit replaces the stored signatures, so the same three values queried next match in
    // all slots and give 7.
    unit.receive (signatureMessage (false, commit, { 1, 2, 3 }));
    unit.receive (signatureMessage (false, signatureQuery, { 1, 2, 3 }));

    EXPECT_EQ (recorder.replies, (std::vector<std::vector<int>> { { 0x9A, 0x24, 5 }, { 0x9A, 0x27, 1 }, { 0x9A, 0x24, 7 } }));
}

TEST (LinkSimulatedUnit, ScriptedBehavioursPerMessage)
{
    SimulatedUnit unit (2057);
    Recorder recorder;
    recorder.attach (unit);
    bool unplugged = false;
    unit.onUnplug = [&unplugged] { unplugged = true; };

    juce::Array<juce::uint8> image;
    // The last argument is the zero-based count of messages of that command: chunk 0 gets the
    // normal answer 1, chunk 1 is refused with 0 and chunk 2 is answered 5 ms late.
    unit.script (dataChunk, SimulatedUnit::Behaviour::refuse(), 1);
    unit.script (dataChunk, SimulatedUnit::Behaviour::answerAfter (5), 2);
    unit.script (slotMode, SimulatedUnit::Behaviour::statusCommandOnly (0x30, 0x7F));
    unit.script (slotSetting, SimulatedUnit::Behaviour::statusThenAnswer (0x30, 0x7F));
    unit.script (labelTexts, SimulatedUnit::Behaviour::unplugged());

    for (int chunk = 0; chunk < 3; ++chunk)
        unit.receive (dataChunkMessage (false, slotByte (1, 1), chunk, image));

    // The wake itself draws no reply, so it leaves no entry in the expected list. It is repeated
    // before each slot message that needs one.
    unit.receive (wakeMessage());
    unit.receive (slotModeMessage (false, slotByte (1, 1)));
    unit.receive (wakeMessage());
    unit.receive (slotSettingMessage (false, slotByte (1, 1), 4));
    EXPECT_EQ (recorder.replies, (std::vector<std::vector<int>> {
        { 0x9A, 0x25, 1 }, { 0x9A, 0x25, 0 }, { 0xEC, 0x30, 0x7F }, { 0xEC, 0x30, 0x7F }, { 0x9A, 0x2C, 1 } }));

    // The late answer to chunk 2 is still held at 4 and arrives at 5, behind replies to messages
    // that were received after it.
    unit.advanceTo (4);
    EXPECT_EQ (recorder.replies.size(), 5u);
    unit.advanceTo (5);
    EXPECT_EQ (recorder.replies.back(), (std::vector<int> { 0x9A, 0x25, 1 }));

    unit.receive (wakeMessage());
    unit.receive (textsMessage (1, 1, 0, {}));
    EXPECT_TRUE (unplugged);
    EXPECT_TRUE (unit.isUnplugged());
    EXPECT_EQ (unit.unexpectedMessages(), 0);
}

TEST (LinkSimulatedUnit, KeepsWhatItReceivesPerSlot)
{
    SimulatedUnit unit (2074);
    juce::Array<juce::uint8> image;

    // The period of 251 does not line up with the chunk borders, so a chunk stored at the wrong
    // offset changes the image.
    for (int i = 0; i < 1792; ++i)
        image.add ((juce::uint8) (i % 251));

    for (int chunk = 0; chunk < 8; ++chunk)
        unit.receive (dataChunkMessage (true, slotByte (2, 7), chunk, image));

    unit.receive (wakeMessage());
    unit.receive (slotModeMessage (true, slotByte (2, 7)));
    unit.receive (wakeMessage());
    unit.receive (slotModeMessage (false, slotByte (3, 7))); // main-unit id: not for an extender

    // The image has to come back whole from its eight chunks. Slot 3 keeps DAW 0 because its
    // message was turned away and counted.
    EXPECT_EQ (unit.slotImage (2), std::vector<juce::uint8> (image.begin(), image.end()));
    EXPECT_EQ (unit.slotDaw (2), 7);
    EXPECT_EQ (unit.slotDaw (3), 0);
    EXPECT_EQ (unit.unexpectedMessages(), 1);
}

TEST (LinkSimulatedUnit, TakesNothingARealUnitWouldNot)
{
    // Patches one raw byte, counted from the status byte, to get a message with a value that the
    // test does not ask the builders for.
    auto withByte = [] (const juce::MidiMessage& m, int index, juce::uint8 value)
    {
        std::vector<juce::uint8> bytes (m.getRawData(), m.getRawData() + m.getRawDataSize());
        bytes[(size_t) index] = value;
        return juce::MidiMessage (bytes.data(), (int) bytes.size());
    };

    juce::Array<juce::uint8> image;
    const auto wake = wakeMessage();
    using Messages = std::vector<juce::MidiMessage>;

    // Each case holds exactly one message the unit must turn away; a leading wake is accepted and
    // not counted.
    struct Case { const char* name; int productId; Messages messages; };
    const Case cases[] =
    {
        { "label texts on an extender",          2074, { wake, textsMessage (1, 2, 0, {}) } },
        { "slot setting on an extender",         2074, { wake, slotSettingMessage (true, slotByte (1, 2), 4) } },
        { "slot mode without the wake before",   2057, { slotModeMessage (false, slotByte (1, 2)) } },
        { "texts without the wake before",       2057, { textsMessage (1, 2, 0, {}) } },
        { "slot switch without the wake before", 2057, { commandMessage (slotSwitch, 0x22) } },
        { "fader lock on the main unit",         2057, { wake, commandMessage (faderLock, 0x21) } },
        { "an unknown short command",            2057, { wake, commandMessage (0x31, 0) } },
        { "a slot byte without a DAW",           2057, { withByte (dataChunkMessage (false, slotByte (1, 1), 0, image), 6, 0x20) } },
        { "a slot byte with DAW 19",             2057, { wake, slotModeMessage (false, slotByte (2, 19)) } },
        { "texts with DAW 0",                    2057, { wake, withByte (textsMessage (1, 1, 0, {}), 7, 0) } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SimulatedUnit unit (c.productId);
        Recorder recorder;
        recorder.attach (unit);

        for (const auto& m : c.messages)
            unit.receive (m);

        // A rejected message is counted, gets no reply and leaves the DAW of both slots used in
        // the table at 0.
        EXPECT_EQ (unit.unexpectedMessages(), 1);
        EXPECT_TRUE (recorder.replies.empty());
        EXPECT_EQ (unit.slotDaw (1) + unit.slotDaw (2), 0);
    }
}

TEST (LinkSimulatedUnit, LinkLosesAMessageThatComesBeforeTheBufferHasRoom)
{
    juce::Array<juce::uint8> image;
    const auto chunk = dataChunkMessage (false, slotByte (1, 2), 0, image); // 78 packets

    // The gap is the simulated time between two identical chunks. At 0 and 2 ms the second finds
    // no room, at 10 ms it does.
    struct Case { const char* name; int gapMs; int dropped; };
    const Case cases[] =
    {
        { "back to back",         0,  1 },
        { "2 ms apart",           2,  1 },
        { "10 ms apart",          10, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Declared before the unit because the clock lambda reads it by reference; adding to it is
        // what moves time on.
        juce::int64 now = 0;
        SimulatedUnit unit (2057);
        Recorder recorder;
        recorder.attach (unit);
        unit.clock = [&now] { return now; };

        unit.receive (chunk);
        now += c.gapMs;
        unit.receive (chunk);

        EXPECT_EQ (unit.droppedMessages(), c.dropped);
        EXPECT_EQ ((int) recorder.replies.size(), 2 - c.dropped);
        // A dropped message still appears in received(), so that list shows what was sent to the
        // unit and not what it processed.
        EXPECT_EQ (unit.received().size(), 2u);
    }
}
}
