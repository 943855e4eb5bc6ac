/*
 * Provides the Cubase and Nuendo labels as one shared list, so a changed text shows up for both
 * programs. Position is the only key: the index is the button number minus 57, which puts "Add
 * Track" for button 61 at index 4 and "Save As" for button 138 at index 81. The order is
 * particular to this table. "Undo" belongs to button 113 here, index 56, while several of the
 * other tables have it at 104, so rows can't be copied across by position.
 */
#include "document/factory/FactoryData.h"

#include <iterator>

namespace NsTaldo
{
// Cubase and Nuendo: default labels of the programmable buttons 57 to 152 whose factory record is a
// hotkey or a MIDI message without a function label of its own.
const char* const cubaseDefaultNames[] = {
    "",                  //  57
    "",                  //  58
    "",                  //  59
    "",                  //  60
    "Add Track",         //  61
    "Next Marker",       //  62
    "Prev. Marker",      //  63
    "Pre-Roll",          //  64
    "Post- Roll",        //  65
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
    "Object Select",     // 104
    "Range Select",      // 105
    "Split Tool",        // 106
    "Glue Tool",         // 107
    "Erase Tool",        // 108
    "Zoom Tool",         // 109
    "Mute Tool",         // 110
    "Draw Tool",         // 111
    "Play Tool",         // 112
    "Undo",              // 113
    "Redo",              // 114
    "Cut",               // 115
    "Copy",              // 116
    "Paste",             // 117
    "Delete",            // 118
    "Dupli- cate",       // 119
    "Repeat",            // 120
    "Split at Cursor",   // 121
    "Select All",        // 122
    "Deselect All",      // 123
    "Snap On/Off",       // 124
    "Quantize",          // 125
    "Zoom In",           // 126
    "Zoom Out",          // 127
    "Zoom Full",         // 128
    "Auto- Scroll",      // 129
    "Metro- nome",       // 130
    "Punch In",          // 131
    "Punch Out",         // 132
    "Mix- Console",      // 133
    "Key Editor",        // 134
    "Trans- port",       // 135
    "VST Instr.",        // 136
    "Save",              // 137
    "Save As",           // 138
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
// The check covers the number of rows but not their text, which follows a pattern of its own: no
// piece between two spaces is longer than eight characters. "Pre-Roll" has exactly eight and stays
// whole, whereas "Post- Roll" would have nine without its space. "Metro- nome" and "Trans- port"
// are divided in the same way. The space is a real character of the string, so a comparison with
// "Metronome" fails, and a new long word should be divided likewise to keep the pattern.
static_assert (std::size (cubaseDefaultNames) == defaultNamesPerDaw);
} // namespace NsTaldo
