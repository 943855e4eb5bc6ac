/*
 * Supplies the Pro Tools labels in button order, addressed by the button number minus 57. Its
 * labels form one block without gaps, from "Mix/Edit" at index 47 for button 104 to "Zoom Toggle"
 * at index 82 for button 139. That is one button further than in the other tables, which end their
 * labels at 138, so code that goes through the labels shouldn't take 138 as a common end. The rows
 * before and after the block are kept because the index counts them too.
 */
#include "document/factory/FactoryData.h"

#include <iterator>

namespace NsTaldo
{
// Pro Tools: default labels of the programmable buttons 57 to 152 whose factory record is a
// hotkey or a MIDI message without a function label of its own.
const char* const proToolsDefaultNames[] = {
    "",                  //  57
    "",                  //  58
    "",                  //  59
    "",                  //  60
    "",                  //  61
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
    "Mix/Edit",          // 104
    "Shuffle",           // 105
    "Slip",              // 106
    "Spot",              // 107
    "Grid",              // 108
    "Zoomer",            // 109
    "Trimmer",           // 110
    "Selector",          // 111
    "Grabber",           // 112
    "Scrubber",          // 113
    "Pencil",            // 114
    "Undo",              // 115
    "Redo",              // 116
    "Cut",               // 117
    "Copy",              // 118
    "Paste",             // 119
    "Dupli- cate",       // 120
    "Separate Clip",     // 121
    "Heal",              // 122
    "Fades",             // 123
    "Mute Clip",         // 124
    "Clip Group",        // 125
    "New Track",         // 126
    "Save",              // 127
    "Save As",           // 128
    "New Session",       // 129
    "Open Session",      // 130
    "Close Session",     // 131
    "Quit",              // 132
    "Memory Locs.",      // 133
    "Import Audio",      // 134
    "Bounce Mix",        // 135
    "Consoli- date",     // 136
    "Loop Record",       // 137
    "Tab to Trans.",     // 138
    "Zoom Toggle",       // 139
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
// The 47 rows for buttons 57 to 103, the 36 labels for 104 to 139 and the 13 rows for 140 to 152
// add up to the 96 that this line requires. A further label therefore takes over an existing row,
// with 140 at index 83 the next one after the block. Inserting it as a new line instead would make
// 97 rows and fail here. Deleting a different row to make up for that would pass, but would shift
// the labels between the two places.
static_assert (std::size (proToolsDefaultNames) == defaultNamesPerDaw);
} // namespace NsTaldo
