/*
 * Gives the FL Studio labels a fixed order in which the row number stands for the button. Index 0
 * is button 57, so "Next Pattern" for button 62 is at index 5 and "Close Windows" for button 138
 * at index 81. The table is made up of addresses of string literals, which are constant
 * initializers. It is therefore filled before any dynamic initialization starts, and the literals
 * last until the program ends, so a pointer taken from it doesn't go stale and must not be freed.
 */
#include "document/factory/FactoryData.h"

#include <iterator>

namespace NsTaldo
{
// FL Studio: default labels of the programmable buttons 57 to 152 whose factory record is a
// hotkey or a MIDI message without a function label of its own.
const char* const flStudioDefaultNames[] = {
    "",                  //  57
    "",                  //  58
    "",                  //  59
    "",                  //  60
    "Tap Tempo",         //  61
    "Next Pattern",      //  62
    "Prev. Pattern",     //  63
    "",                  //  64
    "",                  //  65
    "",                  //  66
    "",                  //  67
    "",                  //  68
    "",                  //  69
    "",                  //  70
    "",                  //  71
    "",                  //  72
    "",                  //  73
    "",                  //  74
    "",                  //  75
    "",                  //  76
    "",                  //  77
    "",                  //  78
    "",                  //  79
    "",                  //  80
    "",                  //  81
    "",                  //  82
    "",                  //  83
    "",                  //  84
    "",                  //  85
    "",                  //  86
    "",                  //  87
    "",                  //  88
    "",                  //  89
    "",                  //  90
    "",                  //  91
    "",                  //  92
    "",                  //  93
    "",                  //  94
    "",                  //  95
    "",                  //  96
    "",                  //  97
    "",                  //  98
    "",                  //  99
    "",                  // 100
    "",                  // 101
    "",                  // 102
    "",                  // 103
    "Undo",              // 104
    "Redo",              // 105
    "Cut",               // 106
    "Copy",              // 107
    "Paste",             // 108
    "Delete",            // 109
    "Select All",        // 110
    "Playlist",          // 111
    "Piano Roll",        // 112
    "Channel Rack",      // 113
    "Mixer",             // 114
    "Browser",           // 115
    "Plugin Picker",     // 116
    "Step Edit",         // 117
    "Pattern/ Song",     // 118
    "Metro- nome",       // 119
    "Wait for Input",    // 120
    "Typing Keyboard",   // 121
    "Project Info",      // 122
    "Draw Tool",         // 123
    "Paint Tool",        // 124
    "Delete Tool",       // 125
    "Mute Tool",         // 126
    "Slice Tool",        // 127
    "Select Tool",       // 128
    "Zoom Tool",         // 129
    "Quantize",          // 130
    "Clone Pattern",     // 131
    "Record",            // 132
    "Save",              // 133
    "Save As",           // 134
    "New",               // 135
    "Open",              // 136
    "Export WAV",        // 137
    "Close Windows",     // 138
    "",                  // 139
    "",                  // 140
    "",                  // 141
    "",                  // 142
    "",                  // 143
    "",                  // 144
    "",                  // 145
    "",                  // 146
    "",                  // 147
    "",                  // 148
    "",                  // 149
    "",                  // 150
    "",                  // 151
    "",                  // 152
};
// std::size works on the array type and yields a compile-time constant, so the test costs nothing
// at run time. It has to be applied to the array itself: once the table has been passed on as a
// const char* const*, its length is lost, and a reader must bring the limit of 96 along. The last
// valid index is 95, for button 152. Within a label, a space after a slash or hyphen, as in
// "Pattern/ Song" or "Metro- nome", is part of the stored text.
static_assert (std::size (flStudioDefaultNames) == defaultNamesPerDaw);
} // namespace NsTaldo
