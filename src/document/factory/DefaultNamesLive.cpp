/*
 * Keeps the Ableton Live labels in ascending button order, ready to be indexed with the button
 * number minus 57. Button 63 leads to index 6 and "Session Record", button 117 to index 60 and
 * "Session/ Arrange". The rows hold display text only; the hotkey or MIDI message of a button is
 * no part of the table. Editing a row thus changes what a button is called but not what it sends,
 * and the two have to be kept in agreement by hand.
 */
#include "document/factory/FactoryData.h"

#include <iterator>

namespace NsTaldo
{
// Ableton Live: default labels of the programmable buttons 57 to 152 whose factory record is a
// hotkey or a MIDI message without a function label of its own.
const char* const liveDefaultNames[] = {
    "",                  //  57
    "",                  //  58
    "",                  //  59
    "",                  //  60
    "Tap Tempo",         //  61
    "Back to Arr.",      //  62
    "Session Record",    //  63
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
    "Split",             // 112
    "Consoli- date",     // 113
    "Rename",            // 114
    "Group Tracks",      // 115
    "Ungroup",           // 116
    "Session/ Arrange",  // 117
    "Clip/ Device",      // 118
    "Browser",           // 119
    "Mixer",             // 120
    "Draw Mode",         // 121
    "Loop Select.",      // 122
    "Quantize",          // 123
    "Quant. Settings",   // 124
    "Audio Track",       // 125
    "MIDI Track",        // 126
    "Return Track",      // 127
    "Insert Scene",      // 128
    "Capture Scene",     // 129
    "Capture MIDI",      // 130
    "Zoom In",           // 131
    "Zoom Out",          // 132
    "Follow",            // 133
    "Save",              // 134
    "Save As",           // 135
    "New Set",           // 136
    "Open Set",          // 137
    "Detail View",       // 138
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
// Equal length is all that is proved here, so a row in the wrong place gets through. If "Split"
// and "Dupli- cate" changed places, buttons 111 and 112 would carry each other's names and the
// build would still succeed. After moving rows, compare the numbers in the trailing comments with
// the positions: the row marked 138, "Detail View", must be the 82nd, because 138 - 57 = 81 and
// counting starts at zero. Those numbers don't follow by themselves when a row moves.
static_assert (std::size (liveDefaultNames) == defaultNamesPerDaw);
} // namespace NsTaldo
