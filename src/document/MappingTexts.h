#pragma once

#include <juce_data_structures/juce_data_structures.h>

// Texts made from a control's assignment: the label a programmable button shows on the unit (two
// lines of eight characters), the hotkey texts of the editor and the short label of a MIDI mapping.
// The action-kind argument is the control's action kind: 1 for a hotkey, whose key name is used
// without blanks, 3 for a mouse action.
namespace NsTaldo
{
    // The unit's label of a control: exactly 16 printable ASCII characters, one byte each.
    juce::String controlLabelText (const juce::ValueTree& control);

    // "cmd + ctrl + shift + alt + key", with only the modifiers that are set.
    juce::String hotkeyText (bool ctrl, bool shift, bool alt, bool cmd, const juce::String& keyName, int actionKind);

    // hotkeyText without blanks ("ctrl+shift+A").
    juce::String compactHotkeyText (bool ctrl, bool shift, bool alt, bool cmd, const juce::String& keyName, int actionKind);

    // The text of a hotkey button in the editor: its name, else the modifiers and the key ("ctrl+shift A").
    juce::String hotkeyButtonText (bool ctrl, bool shift, bool alt, bool cmd, const juce::String& keyName,
                                   const juce::String& name, int actionKind);

    // The unit's two-line label of a hotkey: its name, else the modifiers and key laid out to fit.
    juce::String hotkeyDisplayLabel (bool ctrl, bool shift, bool alt, bool cmd, const juce::String& keyName,
                                     const juce::String& name, int actionKind);

    // The short label of a MIDI mapping: its name, else "CC 7", "PC 3", "PB 2" (by channel) or "Note 60".
    juce::String midiMessageLabel (int statusNibble, int channel, int value, const juce::String& name);

    // Joins C texts up to a null pointer; the first text itself when all others are empty.
    juce::String concatStrings (const char* first, ...);
}
