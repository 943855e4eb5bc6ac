/*
 * Lists the Digital Performer labels so that the place of a row decides which button it names.
 * Subtracting 57 from the button number gives the index: button 62 is index 5, "Next Marker", and
 * button 111 is index 54, "Tracks". The elements are pointers to string literals and are
 * themselves const, so neither a slot nor its characters may be changed at run time; a label that
 * is to be edited has to be copied into storage of its own first.
 */
#include "document/factory/FactoryData.h"

#include <iterator>

namespace NsTaldo
{
// Digital Performer: default labels of the programmable buttons 57 to 152 whose factory record is a
// hotkey or a MIDI message without a function label of its own.
const char* const digitalPerformerDefaultNames[] = {
    "",                  //  57
    "",                  //  58
    "",                  //  59
    "",                  //  60
    "Tap Tempo",         //  61
    "Next Marker",       //  62
    "Prev. Marker",      //  63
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
    "Tracks",            // 111
    "Mixing Board",      // 112
    "Sequence",          // 113
    "Sound- bites",      // 114
    "Chunks",            // 115
    "Markers",           // 116
    "MIDI Editor",       // 117
    "Quick- Scribe",     // 118
    "Memory Cycle",      // 119
    "Auto Record",       // 120
    "Click",             // 121
    "Countoff",          // 122
    "Overdub",           // 123
    "Split",             // 124
    "Merge",             // 125
    "Quantize",          // 126
    "Consoli- date",     // 127
    "Trim",              // 128
    "Zoom In",           // 129
    "Zoom Out",          // 130
    "Zoom Back",         // 131
    "Add Marker",        // 132
    "Save",              // 133
    "Save As",           // 134
    "New",               // 135
    "Open",              // 136
    "Bounce",            // 137
    "Snapshot",          // 138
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
// Leaving the bound out of the declaration is what gives this comparison its value. If the array
// were declared with defaultNamesPerDaw as its size, a list that is too short would still compile,
// and the slots at its end would be filled with null pointers. As it stands, the length comes from
// the rows alone, and 95 or 97 of them are rejected. To give a free button such as 139 a label,
// replace the text in its row, index 82, and don't insert another row.
static_assert (std::size (digitalPerformerDefaultNames) == defaultNamesPerDaw);
} // namespace NsTaldo
