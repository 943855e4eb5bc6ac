#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <array>

// Process-wide state of the editor, message thread only.
namespace NsTaldo
{
    class MainComp;
    class MappableButton;

    // The one editor, null while none exists.
    extern MainComp* theEditor;

    // The button of the selected unit control; null until the first selection.
    extern MappableButton* selectedButton;

    // Faders the mixer section lays out: 9 for the main unit, 8 for an extender.
    extern int faderCount;

    // Value names the MIDI page shows for program changes and pitch bends.
    extern std::array<juce::String, 128> programValueNames;

    // Function names of the shown DAW, filled by the function page.
    extern juce::StringArray loadedFunctionNames;
    extern juce::Array<int> loadedFunctionValues;
    extern juce::Array<juce::String> assignedFunctionNames;
    extern const juce::Array<juce::String> reservedFunctionNames;

    // Set when the user presses the function page's DAW chooser: the mixer's refresh relabels the
    // current slot button and clears it.
    extern bool dawChooserOpened;

    // An entry of the three-entry editor-wide arrays, guarded: the value for a valid
    // slot number (1..3), `fallback` for anything else.
    template <typename Array, typename Value>
    Value slotEntry (const Array& values, int slot, Value fallback)
    {
        return (slot >= 1 && slot <= (int) values.size()) ? (Value) values[(size_t) slot - 1] : fallback;
    }

    // The ctl element of a control in the document's current model and slot (invalid without a Host).
    juce::ValueTree currentControlTree (int controlId);

    // True when the document's current slot has a DAW: only then do the pages edit a mapping, as
    // without one there is no DAW whose mapping the user chose to change.
    bool currentSlotHasDaw();

    // Marks the document's current slot as changed, so the connection timer sends it.
    void markCurrentSlotChanged();
}
