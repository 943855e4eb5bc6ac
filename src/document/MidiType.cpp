/*
 * Maps a control's type text to a number and that number to a MIDI status nibble.
 */
#include "document/MidiType.h"
#include "document/Vocabularies.h"

namespace NsTaldo
{
    MidiType::MidiType (const juce::String& text)
    {
        const auto wanted = text.trim().toLowerCase();

        for (int t = note; t <= pitch; ++t)
        {
            if (wanted == midiTypeId (t))
            {
                type = t;
                return;
            }
        }
    }

    int MidiType::getStatusNibble() const noexcept
    {
        // The clamp makes -1 take the note case and give 0x9, in line with midiTypeId, which also
        // reads negatives as note.
        switch (juce::jmax (0, type))
        {
            case note:    return 0x9;
            case cc:      return 0xB;
            case program: return 0xC;
            case pitch:   return 0xE;
            default:      return 0;
        }
    }
}
