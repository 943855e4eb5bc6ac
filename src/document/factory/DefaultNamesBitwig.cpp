/*
 * Supplies the Bitwig label text as a constant table that is read by position, with the button
 * number minus 57 as the index. No row stores its number in a form the compiler sees; the trailing
 * number comments are only a reading aid, so the order of the rows carries the whole mapping.
 * Button 105 is index 48 and gives "Pointer", and button 119 is index 62 and gives "Undo". A row
 * with nothing to show still takes its slot, as 133 and 134 do between "Deselect All" and "Add
 * Inst.".
 */
#include "document/factory/FactoryData.h"

#include <iterator>

namespace NsTaldo
{
// Bitwig: default labels of the programmable buttons 57 to 152 whose factory record is a
// hotkey or a MIDI message without a function label of its own.
const char* const bitwigDefaultNames[] = {
    "",                  //  57
    "",                  //  58
    "",                  //  59
    "",                  //  60
    "Dupli- cate",       //  61
    "Clear",             //  62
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
    "",                  // 104
    "Pointer",           // 105
    "Time Select",       // 106
    "Pen",               // 107
    "Eraser",            // 108
    "Knife",             // 109
    "Rename",            // 110
    "Split",             // 111
    "Dupli- cate",       // 112
    "Copy",              // 113
    "Cut",               // 114
    "Paste",             // 115
    "Delete",            // 116
    "Group",             // 117
    "Ungroup",           // 118
    "Undo",              // 119
    "Redo",              // 120
    "Open",              // 121
    "Close",             // 122
    "Quit",              // 123
    "New",               // 124
    "Save",              // 125
    "Save As",           // 126
    "Zoom In",           // 127
    "Zoom Out",          // 128
    "Insert",            // 129
    "Auto Fade",         // 130
    "Select All",        // 131
    "Deselect All",      // 132
    "",                  // 133
    "",                  // 134
    "Add Inst.",         // 135
    "Add Audio",         // 136
    "Add Effect",        // 137
    "Add Group",         // 138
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
// The buttons 57 to 152 need 152 - 57 + 1 = 96 rows, and a table of another length than
// defaultNamesPerDaw stops the build here. The array is declared without a bound, so std::size
// gives the number of initializers really written. Only the length is tested: two swapped rows
// still pass. Labels need not be unique either, since "Dupli- cate" stands at both 61 and 112, so
// a search by text can't tell which button was meant.
static_assert (std::size (bitwigDefaultNames) == defaultNamesPerDaw);
} // namespace NsTaldo
