/*
 * Supplies the texts and numbers behind the MIDI page's choosers: name tables with one entry per
 * value from 0 to 127, the place of a type in a control's list, and the label of a HUI pair
 * without a name. The note and controller tables are built on first use and then shared, so
 * callers receive references that stay valid, and midiValueNames picks the table for a type.
 */
#include "editor/MidiValueNames.h"

#include "editor/EditorState.h"

namespace NsTaldo
{
    const std::array<juce::String, 128>& midiNoteNames()
    {
        // A local static is initialised once, even with several threads; later calls return the
        // same array.
        static const auto names = []
        {
            static const char* const pitchClasses[12] { " C", "C#", " D", "D#", " E", " F", "F#", " G", "G#", " A", "A#", " B" };
            std::array<juce::String, 128> n;
            // The remainder picks the note and the quotient the octave: 70 % 12 = 10 gives "A#"
            // and 70 / 12 - 1 = 4, so "A#4". Natural notes start with a space to be as wide as the
            // sharps.
            for (int i = 0; i < 128; ++i)
                n[(size_t) i] = juce::String (pitchClasses[i % 12]) + juce::String (i / 12 - 1);
            return n;
        }();
        return names;
    }

    const std::array<juce::String, 128>& controllerNumberNames()
    {
        static const auto names = []
        {
            static const std::pair<int, const char*> known[] {
                { 0, "Bank MSB*(GS)" }, { 1, "Modulation(GM)" }, { 2, "Breath" }, { 4, "Foot Pedal" },
                { 5, "Portamento Time(GM)" }, { 6, "Data Entry MSB(GM)" }, { 7, "Volume*(GM)" }, { 8, "Balance(GM)" },
                { 10, "Pan(GM)" }, { 11, "Expression*(GM)" }, { 16, "Gp Control #1" }, { 17, "Gp Control #2" },
                { 18, "Gp Control #3" }, { 19, "Gp Control #4" }, { 38, "Data Entry LSB" }, { 64, "Hold Pedal #1*(GM)" },
                { 65, "Portamento(Gs)" }, { 66, "Sostenuto(Gs)" }, { 67, "Soft Pedal(Gs)" }, { 68, "Legato Pedal" },
                { 69, "Hold Pedal #2" }, { 70, "Sound Variation" }, { 71, "Sound Timbre" }, { 72, "Sound Release Time" },
                { 73, "Sound Attack Time" }, { 74, "Sound Brightness" }, { 75, "Sound Control #6" },
                { 76, "Sound Control #7" }, { 77, "Sound Control #8" }, { 78, "Sound Control #9" },
                { 79, "Sound Control #10" }, { 80, "GP Control #5" }, { 81, "GP Control #6" }, { 82, "GP Control #7" },
                { 83, "GP Control #8" }, { 84, "Portamento Control(GS)" }, { 91, "Reverb Level(GS)" },
                { 92, "Tremolo Depth" }, { 93, "Chorus Level(GS)" }, { 94, "Celeste Depth" }, { 95, "Phaser Depth" },
                { 96, "Data Increment" }, { 97, "Data Decrement" }, { 98, "Non-RPN*Param LSB(GS)" },
                { 99, "Non-RPN*Param MSB(GS)" }, { 100, "RPN*Parameter LSB(GM)" }, { 101, "RPN*Parameter MSB(GM)" },
                { 120, "All Sound Off*(GS)" }, { 121, "Reset All Contorllers(GM)" }, { 122, "Local On/Off" },
                { 123, "All Notes Off*(GM)" }, { 124, "Omni Mode Off" }, { 125, "Omni Mode On" },
                { 126, "Mono Mode On" }, { 127, "Poly Mode On" },
            };
            std::array<juce::String, 128> n;
            // The default goes in first, and the listed numbers then overwrite it.
            n.fill ("--");
            // The number is used as an index without a check, so an entry added to the list must
            // stay within 0 to 127.
            for (auto& [number, name] : known)
                n[(size_t) number] = name;
            return n;
        }();
        return names;
    }

    const std::array<juce::String, 128>* midiValueNames (int midiType)
    {
        // Returns a pointer so that a type without names can be told apart; callers must test for
        // null.
        switch (midiType)
        {
            case 0: return &midiNoteNames();
            case 1: return &controllerNumberNames();
            case 2:
            case 3: return &programValueNames;
            default: return nullptr;
        }
    }

    int indexInOptionRow (int midiType, int kindCode)
    {
        // Must precede the table read, since the kind is used as a row index.
        if (kindCode < 0 || kindCode > 4)
            return -1;
        // The search stops at -1 because the zeros after it are filler: type 0 in the knob row 1,
        // 3, -1, 0, 0 gives -1 and not 3.
        for (int i = 0; i < 5 && midiTypeOptionRows[kindCode][i] != -1; ++i)
            if (midiTypeOptionRows[kindCode][i] == midiType)
                return i;
        return -1;
    }

    juce::String valueNumberText (int zone, int port)
    {
        // Ports are below 256, so different pairs give different numbers: zone 1 with port 0x40
        // gives "#320".
        return "#" + juce::String (zone * 256 + port);
    }
}
