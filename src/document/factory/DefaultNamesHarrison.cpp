/*
 * Sets out the Harrison labels as a flat list whose index is the button number less 57. "Tap
 * Tempo" is at index 4 for button 61, followed by rows without text up to button 103, and the
 * labels start again with "Undo" at index 47 for button 104. Those rows between hold the later
 * labels in place and can't be cut to shorten the list. Buttons 62 and 63 are among them, although
 * several of the other tables name a marker or pattern step there.
 */
#include "document/factory/FactoryData.h"

#include <iterator>

namespace NsTaldo
{
// Harrison: default labels of the programmable buttons 57 to 152 whose factory record is a
// hotkey or a MIDI message without a function label of its own.
const char* const harrisonDefaultNames[] = {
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
    "Split",             // 111
    "Dupli- cate",       // 112
    "Mixer",             // 113
    "Editor",            // 114
    "Big Clock",         // 115
    "Loca- tions",       // 116
    "Prefs.",            // 117
    "Grab Mode",         // 118
    "Range Mode",        // 119
    "Cut Mode",          // 120
    "Draw Mode",         // 121
    "Stretch Mode",      // 122
    "Add Marker",        // 123
    "Loop",              // 124
    "Zoom In",           // 125
    "Zoom Out",          // 126
    "Zoom to Session",   // 127
    "Nudge Later",       // 128
    "Nudge Earlier",     // 129
    "Add Track",         // 130
    "Export",            // 131
    "Save",              // 132
    "Snapshot",          // 133
    "New Session",       // 134
    "Open Session",      // 135
    "Quit",              // 136
    "Follow Playhead",   // 137
    "Normal- ize",       // 138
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
// The same constant measures the tables of the other programs too, so a change of the button range
// has to reach all of them together; altering defaultNamesPerDaw alone stops the build at each
// table that still has 96 rows. Widening the range at its end by one button means one more row
// after 152. Widening it at the start would also change the offset: with a first button of 56,
// "Undo" for button 104 would move from index 47 to 48.
static_assert (std::size (harrisonDefaultNames) == defaultNamesPerDaw);
} // namespace NsTaldo
