#include "support/SimulatedUnit.h"
#include "unitlink/UnitMessages.h"

#include <gtest/gtest.h>

// The simulated unit is the peer of the send tests; these pin the few rules of its own that they
// rely on.
namespace
{
    using namespace NsTaldo::UnitMessages;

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

TEST (LinkSimulatedUnit, AnswersTheQueryWithTheMaskOfMatchingSlots)
{
    SimulatedUnit unit (2057);
    Recorder recorder;
    recorder.attach (unit);
    unit.setStoredSignatures ({ 11, 22, 33 });

    unit.receive (signatureMessage (false, signatureQuery, { 11, 0, 33 }));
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
    unit.script (dataChunk, SimulatedUnit::Behaviour::refuse(), 1);
    unit.script (dataChunk, SimulatedUnit::Behaviour::answerAfter (5), 2);
    unit.script (slotMode, SimulatedUnit::Behaviour::statusCommandOnly (0x30, 0x7F));
    unit.script (slotSetting, SimulatedUnit::Behaviour::statusThenAnswer (0x30, 0x7F));
    unit.script (labelTexts, SimulatedUnit::Behaviour::unplugged());

    for (int chunk = 0; chunk < 3; ++chunk)
        unit.receive (dataChunkMessage (false, slotByte (1, 1), chunk, image));

    unit.receive (slotModeMessage (false, slotByte (1, 1)));
    unit.receive (slotSettingMessage (false, slotByte (1, 1), 4));
    EXPECT_EQ (recorder.replies, (std::vector<std::vector<int>> {
        { 0x9A, 0x25, 1 }, { 0x9A, 0x25, 0 }, { 0xEC, 0x30, 0x7F }, { 0xEC, 0x30, 0x7F }, { 0x9A, 0x2C, 1 } }));

    unit.advanceTo (4);
    EXPECT_EQ (recorder.replies.size(), 5u);
    unit.advanceTo (5);
    EXPECT_EQ (recorder.replies.back(), (std::vector<int> { 0x9A, 0x25, 1 }));

    unit.receive (textsMessage (1, 1, 0, {}));
    EXPECT_TRUE (unplugged);
    EXPECT_TRUE (unit.isUnplugged());
    EXPECT_EQ (unit.unexpectedMessages(), 0);
}

TEST (LinkSimulatedUnit, KeepsWhatItReceivesPerSlot)
{
    SimulatedUnit unit (2074);
    juce::Array<juce::uint8> image;

    for (int i = 0; i < 1792; ++i)
        image.add ((juce::uint8) (i % 251));

    for (int chunk = 0; chunk < 8; ++chunk)
        unit.receive (dataChunkMessage (true, slotByte (2, 7), chunk, image));

    unit.receive (slotModeMessage (true, slotByte (2, 7)));
    unit.receive (slotModeMessage (false, slotByte (3, 7))); // main-unit id: not for an extender

    EXPECT_EQ (unit.slotImage (2), std::vector<juce::uint8> (image.begin(), image.end()));
    EXPECT_EQ (unit.slotDaw (2), 7);
    EXPECT_EQ (unit.slotDaw (3), 0);
    EXPECT_EQ (unit.unexpectedMessages(), 1);
}
