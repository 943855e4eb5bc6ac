/*
 * Checks the texts made for hotkeys, MIDI messages and controls, up to the 16-character label.
 * Most tests run a table of inputs and expected texts through functions that take plain values.
 * The ControlLabelText tests instead build a control as a value tree and let controlLabelText read
 * its properties, so they cover the choice between name and hotkey as well as the layout.
 */
#include <gtest/gtest.h>

#include "document/DocumentIds.h"
#include "document/MappingTexts.h"

using namespace NsTaldo;

namespace
{
    // The tables fill this by position: ctrl, shift, alt, cmd. The texts list them in another
    // order: cmd first, then ctrl, shift and alt.
    struct Modifiers { bool ctrl, shift, alt, cmd; };
    constexpr Modifiers none { false, false, false, false };
    constexpr Modifiers ctrlShift { true, true, false, false };
    constexpr Modifiers all { true, true, true, true };

    juce::ValueTree controlNamed (const juce::String& valueType, const juce::String& name)
    {
        juce::ValueTree control (DocIds::ctl);
        control.setProperty (DocIds::valueType, valueType, nullptr);
        control.setProperty (DocIds::name, name, nullptr);
        return control;
    }

    bool isUnitLabel (const juce::String& label)
    {
        // The first count is of characters, the second of bytes, and both are 16 only when every
        // character takes one byte. Sixteen accented letters would pass the first and fail the
        // second with 32.
        if (label.length() != 16 || label.getNumBytesAsUTF8() != 16)
            return false;
        for (auto c : label)
            if (c < 32 || c > 126)
                return false;
        return true;
    }
}

TEST (HotkeyTexts, JoinTheModifiersInTheirOrder)
{
    // Kind 3 keeps the space of a key such as "page up" in the long and button texts, kind 1 drops
    // it, and the compact text drops it for both. An empty key still leaves the separator, as in
    // "ctrl + ".
    const struct { Modifiers m; const char* key; int kind; const char* text, * compact, * button; } cases[] = {
        { ctrlShift, "A", 1, "ctrl + shift + A", "ctrl+shift+A", "ctrl+shift A" },
        { none, "page up", 3, "page up", "pageup", "page up" },
        { none, "page up", 1, "pageup", "pageup", "pageup" },
        { all, "A", 1, "cmd + ctrl + shift + alt + A", "cmd+ctrl+shift+alt+A", "cmd+ctrl+shift+alt A" },
        { { false, false, false, true }, "F5", 1, "cmd + F5", "cmd+F5", "cmd F5" },
        { { false, false, true, false }, "wheel up", 3, "alt + wheel up", "alt+wheelup", "alt wheel up" },
        { { true, false, false, false }, "", 1, "ctrl + ", "ctrl+", "ctrl " },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (hotkeyText (c.m.ctrl, c.m.shift, c.m.alt, c.m.cmd, c.key, c.kind), c.text);
        EXPECT_EQ (compactHotkeyText (c.m.ctrl, c.m.shift, c.m.alt, c.m.cmd, c.key, c.kind), c.compact);
        EXPECT_EQ (hotkeyButtonText (c.m.ctrl, c.m.shift, c.m.alt, c.m.cmd, c.key, {}, c.kind), c.button);
    }

    EXPECT_EQ (hotkeyButtonText (true, false, false, false, "Z", "Undo", 1), "Undo");
}

TEST (HotkeyDisplayLabel, FitsModifiersAndKeyOnTwoLines)
{
    // Three or four modifiers shrink to two letters each and fill the first eight columns, so the
    // key follows without a space: "Ct+Sf+Al" then "F12". Four leave no room for plus signs. Two
    // take three letters each, "Ctl+Sft", and one space brings the key to the same ninth column. A
    // name replaces all of it.
    const struct { Modifiers m; const char* key; const char* name; const char* label; } cases[] = {
        { all, "A", "", "CmCtSfAlA       " },
        { { false, false, true, true }, "A", "", "Cmd+Alt A       " },
        { { false, false, true, false }, "A", "", "Alt A           " },
        { { false, true, false, false }, "A", "", "Shift A         " },
        { ctrlShift, "A", "", "Ctl+Sft A       " },
        { { true, true, true, false }, "F12", "", "Ct+Sf+AlF12     " },
        { { false, true, true, true }, "page up", "", "Cm+Sf+Alpageup  " },
        { none, "page up", "", "pageup          " },
        { ctrlShift, "A", "Save As", "Save As         " },
        { ctrlShift, "", "", "Ctl+Sft         " },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EXPECT_EQ (hotkeyDisplayLabel (c.m.ctrl, c.m.shift, c.m.alt, c.m.cmd, c.key, c.name, 1), c.label);
    }
}

TEST (MidiMessageLabel, NamesTheMessageWhenTheControlHasNoName)
{
    // Pitch bend shows the channel, 3, and not the value 8000; the program change shows its value,
    // 5, and not its channel 2. A value of -1 gives no number, while 0 is a real one.
    const struct { int nibble, channel, value; const char* name, * label; } cases[] = {
        { 0xE, 3, 8000, "", "PB 3" }, { 9, 1, -1, "", "Note" }, { 0xB, 1, 7, "", "CC 7" },
        { 0xC, 2, 5, "", "PC 5" }, { 9, 1, 60, "", "Note 60" }, { 8, 1, 0, "", "Note 0" },
        { 0xB, 1, 7, "Volume", "Volume" },
    };
    for (auto& c : cases)
        EXPECT_EQ (midiMessageLabel (c.nibble, c.channel, c.value, c.name), c.label);
}

TEST (ConcatStrings, JoinsTextsUpToTheNullPointer)
{
    EXPECT_EQ (concatStrings ("Taldo", "-", "M", nullptr), "Taldo-M");
    EXPECT_EQ (concatStrings ("abc", "", "", nullptr), "abc");
    EXPECT_EQ (concatStrings ("abc", nullptr), "abc");
    EXPECT_EQ (concatStrings (nullptr), "");
}

TEST (ControlLabelText, LaysTheNameOutAsTheUnitShowsIt)
{
    // "GO TO" is padded to eight columns so that "END" starts the second line whole.
    EXPECT_EQ (controlLabelText (controlNamed ("func", "GO TO END")), "GO TO   END     ");
    EXPECT_EQ (controlLabelText (controlNamed ("midi", "")), juce::String::repeatedString (" ", 16));
    // "Launcher" fills the first eight columns, so the space after it is dropped.
    EXPECT_EQ (controlLabelText (controlNamed ("nil", "Launcher Autom.")), "LauncherAutom.  ");

    auto hotkey = controlNamed ("hotkey", "");
    // One flag is set as a number and the other as a bool, and both must count as set.
    hotkey.setProperty (DocIds::ctrl, 1, nullptr);
    hotkey.setProperty (DocIds::shift, true, nullptr);
    hotkey.setProperty (DocIds::keyName, "page up", nullptr);
    EXPECT_EQ (controlLabelText (hotkey), "Ctl+Sft pageup  ");

    hotkey.setProperty (DocIds::name, "Zoom Full", nullptr);
    EXPECT_EQ (controlLabelText (hotkey), "Zoom    Full    ");
}

TEST (ControlLabelText, NeverGivesTheUnitMoreThanSixteenBytes)
{
    const juce::String names[] = {
        juce::CharPointer_UTF8 ("Caf\xc3\xa9 Cr\xc3\xa8me"),
        juce::CharPointer_UTF8 ("\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"),
        juce::CharPointer_UTF8 ("\xe9\x8c\xb2\xe9\x9f\xb3 \xe5\x81\x9c\xe6\xad\xa2"),
        juce::CharPointer_UTF8 ("\xf0\x9f\x8e\xb9 Keys"),
        "Tab\there",
    };
    for (auto& name : names)
    {
        SCOPED_TRACE (name);
        for (auto* valueType : { "func", "midi", "hotkey" })
        {
            auto control = controlNamed (valueType, name);
            EXPECT_TRUE (isUnitLabel (controlLabelText (control))) << "'" << controlLabelText (control) << "'";
        }

        auto hotkey = controlNamed ("hotkey", "");
        hotkey.setProperty (DocIds::cmd, 1, nullptr);
        hotkey.setProperty (DocIds::keyName, name, nullptr);
        EXPECT_TRUE (isUnitLabel (controlLabelText (hotkey)));
    }

    // The layout stays that of the name, one mark for each character the unit cannot show.
    EXPECT_EQ (controlLabelText (controlNamed ("func", names[0])), "Caf?    Cr?me   ");
}
