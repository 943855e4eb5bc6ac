/*
 * Maps buttons to Logic Pro label text by position alone: the row at index n belongs to button 57
 * + n. Index 7 is thus button 64 with "Count-In", and index 81 is button 138 with "Global Tracks".
 * A reader has to subtract the 57 before the access. Using the button number directly would give
 * the wrong label for small numbers, as 61 would fetch button 118, "Inspec- tor", and would run
 * past the end of the array from 96 upwards.
 */
#include "document/factory/FactoryData.h"

#include <iterator>

namespace NsTaldo
{
// Logic Pro: default labels of the programmable buttons 57 to 152 whose factory record is a
// hotkey or a MIDI message without a function label of its own.
const char* const logicDefaultNames[] = {
    "",                  //  57
    "",                  //  58
    "",                  //  59
    "",                  //  60
    "Tap Tempo",         //  61
    "Next Marker",       //  62
    "Prev. Marker",      //  63
    "Count-In",          //  64
    "Low Latency",       //  65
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
    "Split Region",      // 111
    "Join Regions",      // 112
    "Repeat",            // 113
    "Mixer",             // 114
    "Piano Roll",        // 115
    "Library",           // 116
    "Loop Browser",      // 117
    "Inspec- tor",       // 118
    "Smart Controls",    // 119
    "Editors",           // 120
    "Score",             // 121
    "Metro- nome",       // 122
    "Cycle",             // 123
    "Capture Record.",   // 124
    "New Tracks",        // 125
    "Audio Track",       // 126
    "Software Instr.",   // 127
    "Zoom In",           // 128
    "Zoom Out",          // 129
    "Zoom to Fit",       // 130
    "Mute Region",       // 131
    "Bounce",            // 132
    "Save",              // 133
    "Save As",           // 134
    "Open",              // 135
    "New Project",       // 136
    "Add Marker",        // 137
    "Global Tracks",     // 138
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
// Both sides are known to the compiler, so a wrong row count can't get as far as a running
// program. The form used needs C++17, which brought std::size as well as static_assert without a
// message. The texts are outside its reach: the pieces between spaces have at most eight
// characters, so "Count-In" fits undivided, "Inspec- tor" is split, and "Software Instr." and
// "Capture Record." are shortened with a period. A replacement label should stay within that
// measure to match its neighbours.
static_assert (std::size (logicDefaultNames) == defaultNamesPerDaw);
} // namespace NsTaldo
