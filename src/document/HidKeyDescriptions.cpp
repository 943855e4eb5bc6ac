/*
 * Turns a USB HID usage number into the text shown for the key. The position in the list is the
 * usage itself, 4 for "A" and 40 for "return", so entries may be reworded but not inserted,
 * removed or moved.
 */
#include "document/HidKeyDescriptions.h"

namespace NsTaldo
{
    // Texts of the keyboard keys by USB HID usage 0..127; "#" marks a key the program does not name.
    const juce::StringArray hidKeyDescriptions {
        "", "#1", "#2", "Error Undefined", "A", "B", "C", "D",   // 0
        "E", "F", "G", "H", "I", "J", "K", "L",   // 8
        "M", "N", "O", "P", "Q", "R", "S", "T",   // 16
        "U", "V", "W", "X", "Y", "Z", "1", "2",   // 24
        "3", "4", "5", "6", "7", "8", "9", "0",   // 32
        "return", "escape", "backspace", "tab", "spacebar", "-", "=", "[",   // 40
        "]", "\\", "#32", ";", "'", "`", ",", ".",   // 48
        "/", "#39", "F1", "F2", "F3", "F4", "F5", "F6",   // 56
        "F7", "F8", "F9", "F10", "F11", "F12", "#46", "#47",   // 64
        "#3", "insert", "home", "page up", "delete", "end", "page down", "cursor right",   // 72
        "cursor left", "cursor down", "cursor up", "#53", "#54", "*", "numpad -", "+",   // 80
        "#58", "numpad 1", "numpad 2", "numpad 3", "numpad 4", "numpad 5", "numpad 6", "numpad 7",   // 88
        "numpad 8", "numpad 9", "numpad 0", "#63", "#64", "#65", "#66", "#67",   // 96
        "F13", "F14", "F15", "F16", "F17", "F18", "F19", "F20",   // 104
        "F21", "F22", "F23", "F24", "execute", "help", "menu", "select",   // 112
        "stop", "again", "undo", "cut", "copy", "paste", "find", "mute",   // 120
    };

    juce::String hidKeyDescription (int usage)
    {
        // A negative usage or one above 127 gives an empty text. The list is built during static
        // initialisation, so start-up code of other source files must not rely on this function.
        return juce::isPositiveAndBelow (usage, hidKeyDescriptions.size()) ? hidKeyDescriptions[usage] : juce::String();
    }
}
