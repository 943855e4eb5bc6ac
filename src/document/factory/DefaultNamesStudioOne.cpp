/*
 * Lists the button texts for Studio One in button order, index 0 being button 57, so "Arrow Tool"
 * for button 111 is at index 54. The texts have the form described for the Tracktion function
 * labels, where a blank marks the break between two lines of eight characters. "Inspec- tor" thus
 * carries a hyphen and a blank inside the word and gives pieces of seven and three characters,
 * while "Pre-Roll" has exactly eight and needs no blank. A new text should keep each piece within
 * eight characters.
 */
#include "document/factory/FactoryData.h"

#include <iterator>

namespace NsTaldo
{
// Studio One: default labels of the programmable buttons 57 to 152 whose factory record is a
// hotkey or a MIDI message without a function label of its own.
const char* const studioOneDefaultNames[] = {
    "",                  //  57
    "",                  //  58
    "",                  //  59
    "",                  //  60
    "Tap Tempo",         //  61
    "Next Marker",       //  62
    "Prev. Marker",      //  63
    "Pre-Roll",          //  64
    "Pre- Count",        //  65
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
    "Arrow Tool",        // 111
    "Range Tool",        // 112
    "Split Tool",        // 113
    "Eraser",            // 114
    "Paint Tool",        // 115
    "Mute Tool",         // 116
    "Bend Tool",         // 117
    "Listen Tool",       // 118
    "Dupli- cate",       // 119
    "Split",             // 120
    "Merge",             // 121
    "Quantize",          // 122
    "Console",           // 123
    "Browser",           // 124
    "Inspec- tor",       // 125
    "Editor",            // 126
    "Metro- nome",       // 127
    "Loop Select.",      // 128
    "Snap",              // 129
    "Zoom In",           // 130
    "Zoom Out",          // 131
    "Zoom Full",         // 132
    "Add Tracks",        // 133
    "Add Marker",        // 134
    "Bounce",            // 135
    "Save",              // 136
    "Save As",           // 137
    "Auto Punch",        // 138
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
// The length can be taken here because the definition above completes the array type. Sources that
// see just the extern declaration know an array of unknown length, for which std::size and sizeof
// do not compile, so they need defaultNamesPerDaw as their bound. This check is what makes that
// constant true for this table: the last valid index is 95, for button 152. If the range of
// buttons changes, the constant and the tables checked against it have to change together.
static_assert (std::size (studioOneDefaultNames) == defaultNamesPerDaw);
} // namespace NsTaldo
