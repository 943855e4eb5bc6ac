#pragma once

#include <juce_core/juce_core.h>

// The fixed word lists of the mapping document. Lookups by index give the empty text outside
// their list; the DAW and control-kind functions take a DAW number (1..18) or a control id (1..226).
namespace NsTaldo
{
    // Key of a DAW as stored in a mode's "mode" property ("bitwig", "cubase", "pro-tools", ...).
    juce::String dawId (int dawNumber);

    // Name of a DAW as the editor shows it ("Bitwig", "Cubase", "Pro Tools", ...).
    juce::String dawDisplayName (int dawNumber);

    // Control kinds by code: 0 "keyboard", 1 "pad", 2 "knob", 3 "fader", 4 "button", 5 "pedal", 6 "other".
    juce::String controlKindName (int kindCode);

    constexpr int knobKindCode   = 2;
    constexpr int faderKindCode  = 3;
    constexpr int buttonKindCode = 4;

    // notProTools is true exactly when the DAW is not Pro Tools (DAW 3), where control 171 is a button.
    bool isKnobControl (int controlId, bool notProTools);
    bool isButtonControl (int controlId, bool notProTools);
    int controlKindCode (int controlId, bool notProTools);

    // Values of a control's valueType: 0 "func", 1 "hotkey", 2 "midi", 3 "mouse", 4 "hui", 5 "null".
    juce::String actionKindName (int actionKind);

    // MIDI types: 0 "note", 1 "cc", 2 "program", 3 "pitch". A negative type reads as "note".
    juce::String midiTypeId (int midiType);
    juce::String midiTypeDisplayName (int midiType);

    // The MIDI type of a status nibble (9, 0xB, 0xC, 0xE), or -1 for any other nibble.
    int midiTypeFromStatusNibble (int nibble);

    // The value that marks a control that no reset and no edit has touched.
    const juce::String& untouchedValueType();
}
