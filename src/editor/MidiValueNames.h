#pragma once

#include <juce_core/juce_core.h>

#include <array>

// The value names the MIDI page shows beside each message value: note names, controller names,
// and the HUI port values a Pro Tools button can take.
namespace NsTaldo
{
    // " C-1", "C#-1", ... " C4" (60) ... " G9" (127).
    const std::array<juce::String, 128>& midiNoteNames();

    // The well-known controller names; "--" for the others. A "*" marks a line break.
    const std::array<juce::String, 128>& controllerNumberNames();

    // The value names for a MIDI type: notes (0), controllers (1), program changes and pitch bends
    // (2, 3: the editor's programValueNames). Null outside 0..3.
    const std::array<juce::String, 128>* midiValueNames (int midiType);

    // The MIDI types offered per control kind code (2 knob, 3 fader, 4 button), ended by -1.
    inline constexpr int midiTypeOptionRows[5][5] { { 0, 0, 0, 0, 0 }, { 0, 0, 0, 0, 0 }, { 1, 3, -1, 0, 0 },
                                                    { 1, 3, -1, 0, 0 }, { 0, 1, 2, 3, -1 } };

    inline constexpr juce::uint8 huiPortValues[11] { 0x00, 0x01, 0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48 };

    // The index of a HUI port value in huiPortValues: itself below 0x40, else its low nibble + 2.
    inline int huiPortIndex (int port) { return port < 0x40 ? port : (port & 0x0F) + 2; }

    // The position of midiType in the kind's row (before its -1); -1 when absent or out of range.
    int indexInOptionRow (int midiType, int kindCode);

    // "#" and zone * 256 + port.
    juce::String valueNumberText (int zone, int port);
}
