/*
 * Builds the table that turns a HID usage number into a short key label, with the usage itself as
 * the index. The entries are appended in usage order, so adding or dropping one shifts every label
 * after it.
 */
#include "editor/HidKeyDisplayNames.h"

namespace NsTaldo
{
    const juce::StringArray& hidKeyDisplayNames()
    {
        // Built once, on the first call; later calls return a reference to the same array.
        static const juce::StringArray names = []
        {
            juce::StringArray n { "#0", "#1", "#2", "Error Undefined" };
            for (char c = 'A'; c <= 'Z'; ++c)
                n.add (juce::String::charToString (c));
            // The digit row ends with zero: d % 10 turns 1 to 10 into "1" to "9", then "0", at
            // usages 30 to 39.
            for (int d = 1; d <= 10; ++d)
                n.add (juce::String (d % 10));
            n.addArray ({ "Enter", "Esc", "Bksp", "Tab", "Spacebar", "-", "=", "[", "]", "\\", "#32", ";", "'", "`",
                          ",", ".", "/", "#39" });
            for (int f = 1; f <= 12; ++f)
                n.add ("F" + juce::String (f));
            n.addArray ({ "#46", "#47", "Pause", "Ins", "Home", "PageUp", "Del", "End", "PageDown", "Right", "Left",
                          "Down", "Up", "NumLock", "#54", "*", "Num-", "+", "#58" });
            for (int d = 1; d <= 10; ++d)
                n.add ("Num" + juce::String (d % 10));
            n.addArray ({ "#63", "#64", "#65", "#66", "#67" });
            for (int f = 13; f <= 24; ++f)
                n.add ("F" + juce::String (f));
            n.addArray ({ "Execute", "Help", "Menu", "Select", "Stop", "Again", "Undo", "Cut", "Copy", "Paste", "Find",
                          "Mute" });
            jassert (n.size() == 128);
            return n;
        }();
        return names;
    }
}
