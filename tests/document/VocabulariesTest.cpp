/*
 * Checks the lookups that turn numbers and short texts into each other for DAWs, control kinds,
 * actions, MIDI types and keys. The tests are independent and share no state; they pair values
 * inside a range with ones outside it, where the result is an empty text, a default or -1.
 */
#include <gtest/gtest.h>

#include "document/ActionKind.h"
#include "document/HidKeyDescriptions.h"
#include "document/MidiType.h"
#include "document/Vocabularies.h"

using namespace NsTaldo;

TEST(Vocabularies, DawKeysAndNamesByNumberAndEmptyOutside)
{
    EXPECT_EQ(dawId(1), "bitwig");
    EXPECT_EQ(dawId(3), "pro-tools");
    EXPECT_EQ(dawId(11), "digital-performer");
    EXPECT_EQ(dawId(18), "luna");
    EXPECT_EQ(dawDisplayName(4), "Logic Pro");
    EXPECT_EQ(dawDisplayName(15), "Adobe Audition");

    // 0 and 19 are the direct neighbours of the valid numbers 1 to 18.
    for (int n : { -1, 0, 19, 1000 })
    {
        SCOPED_TRACE(n);
        EXPECT_TRUE(dawId(n).isEmpty());
        EXPECT_TRUE(dawDisplayName(n).isEmpty());
    }
}

TEST(Vocabularies, ControlKindsFollowTheIdAndProTools)
{
    struct Case { int id; bool notProTools; int code; };
    // Codes are 2 for a knob, 3 for a fader and 4 for a button. Control 171 is the one case here
    // where the flag decides: a knob in general, a button for Pro Tools. 162 and 190 lie just
    // outside the knobs and faders.
    const Case cases[] = {
        { 163, true, 2 }, { 170, false, 2 }, { 171, true, 2 }, { 171, false, 4 },
        { 181, true, 3 }, { 181, false, 3 }, { 189, true, 3 }, { 190, true, 4 },
        { 162, true, 4 }, { 1, false, 4 }, { 0, true, 4 }, { 227, true, 4 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.id) + (c.notProTools ? "" : " pro tools"));
        EXPECT_EQ(controlKindCode(c.id, c.notProTools), c.code);
        EXPECT_EQ(isButtonControl(c.id, c.notProTools), c.code == 4);
        EXPECT_EQ(isKnobControl(c.id, c.notProTools), c.code == 2);
    }

    EXPECT_EQ(controlKindName(2), "knob");
    EXPECT_EQ(controlKindName(3), "fader");
    EXPECT_EQ(controlKindName(4), "button");
    EXPECT_EQ(controlKindName(6), "other");
    EXPECT_TRUE(controlKindName(7).isEmpty());
    EXPECT_TRUE(controlKindName(-1).isEmpty());
}

TEST(Vocabularies, ActionKindParsesTrimmedCaseSensitiveText)
{
    struct Case { const char* text; int kind; };
    // Text that matches no kind gives 0, the same as func, so Hotkey with a capital and the empty
    // text cannot be told from it.
    const Case cases[] = {
        { "func", 0 }, { "  hotkey\t", 1 }, { "Hotkey", 0 }, { "midi", 2 }, { "mouse", 3 },
        { "hui", 4 }, { "null", 5 }, { "nil", 0 }, { "", 0 }, { "NULL", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ActionKind(juce::String(c.text)).value(), c.kind);
    }

    EXPECT_EQ(actionKindName(5), "null");
    EXPECT_TRUE(actionKindName(6).isEmpty());
    EXPECT_TRUE(actionKindName(-1).isEmpty());
}

TEST(Vocabularies, MidiTypeParsesTrimmedAnyCaseAndGivesStatusNibbles)
{
    EXPECT_EQ(MidiType(juce::String(" CC ")).value(), 1);
    EXPECT_EQ(MidiType(juce::String("Program")).value(), 2);
    EXPECT_EQ(MidiType(juce::String("pitch")).value(), 3);
    EXPECT_EQ(MidiType(juce::String("nil")).value(), 0);

    EXPECT_EQ(MidiType(0).getStatusNibble(), 0x9);
    EXPECT_EQ(MidiType(1).getStatusNibble(), 0xB);
    EXPECT_EQ(MidiType(2).getStatusNibble(), 0xC);
    EXPECT_EQ(MidiType(3).getStatusNibble(), 0xE);
    // A negative type counts as a note, 0x9, while type 4 has no nibble and gives 0.
    EXPECT_EQ(MidiType(-4).getStatusNibble(), 0x9);
    EXPECT_EQ(MidiType(4).getStatusNibble(), 0);

    EXPECT_EQ(midiTypeFromStatusNibble(0x9), 0);
    EXPECT_EQ(midiTypeFromStatusNibble(0xB), 1);
    EXPECT_EQ(midiTypeFromStatusNibble(0xC), 2);
    EXPECT_EQ(midiTypeFromStatusNibble(0xE), 3);
    EXPECT_EQ(midiTypeFromStatusNibble(8), -1);

    // A factory record whose nibble names no MIDI type reads as a note.
    EXPECT_EQ(midiTypeId(midiTypeFromStatusNibble(8)), "note");
    EXPECT_EQ(midiTypeDisplayName(-1), "Note");
    EXPECT_EQ(midiTypeDisplayName(2), "Program Change");
    // Only the negative side falls back to note; 4 stays empty.
    EXPECT_TRUE(midiTypeId(4).isEmpty());
    EXPECT_TRUE(midiTypeDisplayName(4).isEmpty());
}

TEST(Vocabularies, HidKeyDescriptionsByUsage)
{
    ASSERT_EQ(hidKeyDescriptions.size(), 128);

    struct Case { int usage; const char* text; };
    // The digits run from 1 at usage 30 to 0 at usage 39, so the zero comes last; the numpad does
    // the same from 89 to 98.
    const Case cases[] = {
        { 0, "" }, { 3, "Error Undefined" }, { 4, "A" }, { 29, "Z" }, { 30, "1" }, { 39, "0" },
        { 44, "spacebar" }, { 49, "\\" }, { 52, "'" }, { 53, "`" }, { 58, "F1" }, { 69, "F12" },
        { 72, "#3" }, { 75, "page up" }, { 82, "cursor up" }, { 86, "numpad -" }, { 89, "numpad 1" },
        { 98, "numpad 0" }, { 103, "#67" }, { 104, "F13" }, { 115, "F24" }, { 116, "execute" },
        { 127, "mute" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.usage);
        EXPECT_EQ(hidKeyDescription(c.usage), c.text);
    }

    EXPECT_TRUE(hidKeyDescription(128).isEmpty());
    EXPECT_TRUE(hidKeyDescription(-1).isEmpty());
}
