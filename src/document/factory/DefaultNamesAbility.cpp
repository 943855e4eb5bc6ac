/*
 * Supplies the Ability row of dawButtonDefaultNames, which is entry 16 there because Ability is
 * DAW 17. The table is purely positional: entry i belongs to button 57 + i, so "Tap Tempo" at
 * index 4 labels button 61 and "Undo" at index 47 labels button 104. Buttons without a label keep
 * an entry too, since leaving one out would move the labels after it to the wrong buttons. The
 * numbers in the trailing comments are only a reading aid, and the compiler does not compare them
 * with the positions.
 */
#include "document/factory/FactoryData.h"

#include <iterator>

namespace NsTaldo
{
// Ability: default labels of the programmable buttons 57 to 152 whose factory record is a
// hotkey or a MIDI message without a function label of its own.
const char* const abilityDefaultNames[] = {
    "",                  //  57
    "",                  //  58
    "",                  //  59
    "",                  //  60
    "Tap Tempo",         //  61
    "Next Marker",       //  62
    "",                  //  63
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
    "Split",             // 111
    "Glue",              // 112
    "Dupli- cate",       // 113
    "Mixer",             // 114
    "Score",             // 115
    "Piano Roll",        // 116
    "Drum Editor",       // 117
    "Browser",           // 118
    "Lyrics",            // 119
    "Chords",            // 120
    "Loop",              // 121
    "Metro- nome",       // 122
    "Punch In",          // 123
    "Punch Out",         // 124
    "Quantize",          // 125
    "Snap",              // 126
    "Zoom In",           // 127
    "Zoom Out",          // 128
    "Add Track",         // 129
    "Add Marker",        // 130
    "Mute Clip",         // 131
    "Normal- ize",       // 132
    "Save",              // 133
    "Save As",           // 134
    "New",               // 135
    "Open",              // 136
    "Export Audio",      // 137
    "Quit",              // 138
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
// The array is declared without a size, so this is what ties it to the common length of 96,
// buttons 57 to 152. It matters because dawButtonDefaultNames keeps only a pointer, from which a
// reader cannot tell the length. It checks the count alone: a dropped entry stops the build, but
// one dropped and another added elsewhere passes, with the labels between them shifted by one
// button.
static_assert (std::size (abilityDefaultNames) == defaultNamesPerDaw);
} // namespace NsTaldo
