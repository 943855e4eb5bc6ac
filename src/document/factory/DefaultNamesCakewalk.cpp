/*
 * Holds the Cakewalk labels in button order, so that a label is found by plain indexing and no
 * search is needed. The first row belongs to button 57, which makes button 61 index 4 with "Tap
 * Tempo" and button 138 index 81 with "Nudge Left". The unlabelled rows from 64 to 103 keep "Undo"
 * at index 47; removing one of them would move each later label to the button before it. Numbers
 * below 57 or above 152 have no row, and the table itself does no range check.
 */
#include "document/factory/FactoryData.h"

#include <iterator>

namespace NsTaldo
{
// Cakewalk: default labels of the programmable buttons 57 to 152 whose factory record is a
// hotkey or a MIDI message without a function label of its own.
const char* const cakewalkDefaultNames[] = {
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
    "Split",             // 111
    "Bounce Clips",      // 112
    "Console View",      // 113
    "Track View",        // 114
    "Piano Roll",        // 115
    "Staff View",        // 116
    "Event List",        // 117
    "Browser",           // 118
    "Inspec- tor",       // 119
    "Metro- nome",       // 120
    "Loop On/Off",       // 121
    "Snap",              // 122
    "Smart Tool",        // 123
    "Select Tool",       // 124
    "Move Tool",         // 125
    "Edit Tool",         // 126
    "Draw Tool",         // 127
    "Erase Tool",        // 128
    "Zoom In",           // 129
    "Zoom Out",          // 130
    "Insert Marker",     // 131
    "Auto Punch",        // 132
    "Save",              // 133
    "Save As",           // 134
    "New Project",       // 135
    "Open",              // 136
    "Export Audio",      // 137
    "Nudge Left",        // 138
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
// A comma left out between two rows is not a syntax error, because C++ joins neighbouring string
// literals. Without the comma after "Cut", buttons 106 and 107 would share the single label
// "CutCopy", "Paste" would slide to 107, and the array would have 95 elements. This comparison
// turns that slip into a failed build. It can't notice a row added in one place and another
// dropped elsewhere, since the total stays at 96 while the rows between them shift.
static_assert (std::size (cakewalkDefaultNames) == defaultNamesPerDaw);
} // namespace NsTaldo
