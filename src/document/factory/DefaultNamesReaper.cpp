/*
 * Holds one text per button for Reaper, at the position given by the button number minus 57:
 * button 61 is at index 4 and reads "Tap Tempo", button 104 is at index 47 and reads "Undo". The
 * numbers behind the entries are comments, so the order of the entries alone ties a text to its
 * button. The include brings in the extern declaration of the table. Without it a const array at
 * namespace scope would be private to this source, and code elsewhere could not link to it.
 */
#include "document/factory/FactoryData.h"

#include <iterator>

namespace NsTaldo
{
// Reaper: default labels of the programmable buttons 57 to 152 whose factory record is a
// hotkey or a MIDI message without a function label of its own.
const char* const reaperDefaultNames[] = {
    "",                  //  57
    "",                  //  58
    "",                  //  59
    "",                  //  60
    "Tap Tempo",         //  61
    "Next Marker",       //  62
    "Prev. Marker",      //  63
    "Next Region",       //  64
    "Prev. Region",      //  65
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
    "Split Items",       // 111
    "Glue Items",        // 112
    "Dupli- cate",       // 113
    "Mixer",             // 114
    "Actions",           // 115
    "Media Explorer",    // 116
    "Routing",           // 117
    "Track FX",          // 118
    "Insert Marker",     // 119
    "Insert Region",     // 120
    "Metro- nome",       // 121
    "Ripple Edit",       // 122
    "Snap",              // 123
    "Zoom In",           // 124
    "Zoom Out",          // 125
    "Zoom Project",      // 126
    "New Track",         // 127
    "Render",            // 128
    "Save",              // 129
    "Save As",           // 130
    "New Project",       // 131
    "Open",              // 132
    "Quit",              // 133
    "Item Props.",       // 134
    "Repeat",            // 135
    "Arm Track",         // 136
    "Go to Start",       // 137
    "Go to End",         // 138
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
// The table is written without a length, so its size is the count of its texts, which has to cover
// buttons 57 to 152: 152 - 57 + 1 = 96. With a length in the brackets, a short list would be
// filled up with null pointers and still compile. A lost comma is caught too, because "Cut" "Copy"
// would join into one text and leave 95. The order is not checked: two exchanged lines compile and
// exchange the labels of their buttons.
static_assert (std::size (reaperDefaultNames) == defaultNamesPerDaw);
} // namespace NsTaldo
