#pragma once

#include <juce_core/juce_core.h>

namespace NsTaldo
{
    // The kind of MIDI message a control sends, parsed from its "type" text (trimmed, any case).
    // A text that names no type reads as 0 ("note").
    class MidiType final
    {
    public:
        enum : int { note = 0, cc = 1, program = 2, pitch = 3 };

        explicit MidiType (const juce::String& text);
        constexpr explicit MidiType (int midiType) noexcept : type (midiType) {}

        constexpr int value() const noexcept { return type; }
        constexpr bool operator== (int other) const noexcept { return type == other; }
        constexpr bool operator!= (int other) const noexcept { return type != other; }

        // Status nibble of the message: 9, 0xB, 0xC or 0xE. A negative type counts as a note;
        // a type above 3 gives 0.
        int getStatusNibble() const noexcept;

    private:
        int type = note;
    };
}
