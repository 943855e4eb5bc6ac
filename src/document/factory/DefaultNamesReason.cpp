/*
 * Gives the programmable buttons their texts for Reason, one entry per button, with button 57 at
 * index 0 and button 152 at index 95. Buttons 104 to 110 carry the same editing labels, "Undo" to
 * "Select All", as in the Reaper and Studio One tables. From 111 on the tables differ: "Dupli-
 * cate" is button 111 here, 113 for Reaper and 119 for Studio One. A text therefore can't be
 * carried over to another table by its button number.
 */
#include "document/factory/FactoryData.h"

#include <iterator>

namespace NsTaldo
{
// Reason: default labels of the programmable buttons 57 to 152 whose factory record is a
// hotkey or a MIDI message without a function label of its own.
const char* const reasonDefaultNames[] = {
    "",                  //  57
    "",                  //  58
    "",                  //  59
    "",                  //  60
    "Tap Tempo",         //  61
    "",                  //  62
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
    "Dupli- cate",       // 111
    "Main Mixer",        // 112
    "Rack",              // 113
    "Sequen- cer",       // 114
    "Browser",           // 115
    "Tool Window",       // 116
    "Edit Mode",         // 117
    "Quantize",          // 118
    "Loop",              // 119
    "Click",             // 120
    "Precount",          // 121
    "Dub",               // 122
    "Select Tool",       // 123
    "Pencil",            // 124
    "Eraser",            // 125
    "Razor",             // 126
    "Mute Tool",         // 127
    "Magnify",           // 128
    "Hand",              // 129
    "Zoom In",           // 130
    "Zoom Out",          // 131
    "Snap",              // 132
    "Save",              // 133
    "Save As",           // 134
    "New Song",          // 135
    "Open Song",         // 136
    "Bounce Clip",       // 137
    "New Track",         // 138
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
// Only the count is compared, so an edit in the middle needs care. A new text put in before
// "Dupli- cate" moves that label from button 111 to 112 and each later one up by one, and the
// check fails with 97 entries. Taking out an entry near the end brings the count back to 96 and
// compiles, yet the labels in between stay one button too high. To change a label, replace the
// text in its own line and leave the number of lines alone.
static_assert (std::size (reasonDefaultNames) == defaultNamesPerDaw);
} // namespace NsTaldo
