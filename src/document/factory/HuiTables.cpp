#include "document/factory/FactoryData.h"

namespace NsTaldo
{
// The HUI switches a Pro Tools button can send: (zone, port value), the port value being
// 0x40 + port except for the two zone 0x1D buttons and the master touch (0/0). Entries 0 and 113
// match no message.
const juce::int8 huiSwitchTable[][2] = {
    {  -1,  -1 }, //   0 (blank)
    {  14,  67 }, //   1 Stop
    {  14,  68 }, //   2 Play
    {  14,  65 }, //   3 Rewind
    {  14,  66 }, //   4 Fast Forward
    {  14,  69 }, //   5 Record
    {  15,  67 }, //   6 Loop
    {   8,  64 }, //   7 ctrl
    {   8,  65 }, //   8 Shift/ Add
    {   8,  66 }, //   9 Option
    {   8,  67 }, //  10 Undo
    {   8,  68 }, //  11 Ctrl/ Clutch
    {   8,  69 }, //  12 Alt/CMD
    {   8,  71 }, //  13 Save
    {   9,  64 }, //  14 Mixer
    {   9,  65 }, //  15 Edit
    {   9,  66 }, //  16 Trans- port
    {   9,  67 }, //  17 Memory Location
    {   9,  69 }, //  18 Alt View
    {  10,  64 }, //  19 |<
    {  10,  65 }, //  20 <<8
    {  10,  66 }, //  21 >|
    {  10,  67 }, //  22 8>>
    {  11,  71 }, //  23 Send A
    {  11,  70 }, //  24 Send B
    {  11,  69 }, //  25 Send C
    {  11,  68 }, //  26 Send D
    {  11,  67 }, //  27 Send E
    {  11,  66 }, //  28 Pan
    {  11,  65 }, //  29 Input
    {  11,  64 }, //  30 Output
    {  12,  64 }, //  31 Assign
    {  12,  65 }, //  32 Default
    {  12,  66 }, //  33 Suspend
    {  12,  67 }, //  34 Flip
    {  13,  64 }, //  35 Up
    {  13,  65 }, //  36 Right
    {  13,  66 }, //  37 Zoom
    {  13,  67 }, //  38 Left
    {  13,  68 }, //  39 Down
    {  15,  64 }, //  40 RTZ
    {  15,  65 }, //  41 End
    {  15,  66 }, //  42 Online
    {  15,  68 }, //  43 Quick Punch
    {  16,  65 }, //  44 Prev. Roll
    {  16,  66 }, //  45 In
    {  16,  67 }, //  46 Out
    {  16,  68 }, //  47 Post Roll
    {  20,  64 }, //  48 Enter
    {  21,  64 }, //  49 Video Universe
    {  21,  65 }, //  50 BeatDete -ctive
    {  21,  66 }, //  51 MIDI Merge*
    {  25,  66 }, //  52 Auto
    {  26,  64 }, //  53 Paste
    {  26,  65 }, //  54 Cut
    {  26,  67 }, //  55 Clear
    {  26,  68 }, //  56 Copy
    {  26,  69 }, //  57 Separate
    {  27,  71 }, //  58 Esc/ Cancel
    {  28,  65 }, //  59 Plug-in Assign*
    {  28,  70 }, //  60 Bypass*
    {  28,  71 }, //  61 Compare*
    {  29,   0 }, //  62 User A
    {  29,   1 }, //  63 User B
    {   0,   0 }, //  64 touchM
    {   0,  64 }, //  65 Touch 1
    {   1,  64 }, //  66 Touch 2
    {   2,  64 }, //  67 Touch 3
    {   3,  64 }, //  68 Touch 4
    {   4,  64 }, //  69 Touch 5
    {   5,  64 }, //  70 Touch 6
    {   6,  64 }, //  71 Touch 7
    {   7,  64 }, //  72 Touch 8
    {   0,  65 }, //  73 SEL 1
    {   1,  65 }, //  74 SEL 2
    {   2,  65 }, //  75 SEL 3
    {   3,  65 }, //  76 SEL 4
    {   4,  65 }, //  77 SEL 5
    {   5,  65 }, //  78 SEL 6
    {   6,  65 }, //  79 SEL 7
    {   7,  65 }, //  80 SEL 8
    {   0,  66 }, //  81 MUTE1
    {   1,  66 }, //  82 MUTE2
    {   2,  66 }, //  83 MUTE3
    {   3,  66 }, //  84 MUTE4
    {   4,  66 }, //  85 MUTE5
    {   5,  66 }, //  86 MUTE6
    {   6,  66 }, //  87 MUTE7
    {   7,  66 }, //  88 MUTE8
    {   0,  67 }, //  89 SOLO1
    {   1,  67 }, //  90 SOLO2
    {   2,  67 }, //  91 SOLO3
    {   3,  67 }, //  92 SOLO4
    {   4,  67 }, //  93 SOLO5
    {   5,  67 }, //  94 SOLO6
    {   6,  67 }, //  95 SOLO7
    {   7,  67 }, //  96 SOLO8
    {   0,  71 }, //  97 REC 1
    {   1,  71 }, //  98 REC 2
    {   2,  71 }, //  99 REC 3
    {   3,  71 }, // 100 REC 4
    {   4,  71 }, // 101 REC 5
    {   5,  71 }, // 102 REC 6
    {   6,  71 }, // 103 REC 7
    {   7,  71 }, // 104 REC 8
    {   0,  69 }, // 105 MON 1
    {   1,  69 }, // 106 MON 2
    {   2,  69 }, // 107 MON 3
    {   3,  69 }, // 108 MON 4
    {   4,  69 }, // 109 MON 5
    {   5,  69 }, // 110 MON 6
    {   6,  69 }, // 111 MON 7
    {   7,  69 }, // 112 MON 8
    {  -1,  -1 }, // 113 (custom)
};

// Names of the HUI switches, by their index in huiSwitchTable.
const LabelCell huiSwitchNames[] = {
    "(blank)",             //   0
    "Stop",                //   1
    "Play",                //   2
    "Rewind",              //   3
    "Fast Forward",        //   4
    "Record",              //   5
    "Loop",                //   6
    "ctrl",                //   7
    "Shift/ Add",          //   8
    "Option",              //   9
    "Undo",                //  10
    "Ctrl/ Clutch",        //  11
    "Alt/CMD",             //  12
    "Save",                //  13
    "Mixer",               //  14
    "Edit",                //  15
    "Trans- port",         //  16
    "Memory Location",     //  17
    "Alt View",            //  18
    "|<",                  //  19
    "<<8",                 //  20
    ">|",                  //  21
    "8>>",                 //  22
    "Send A",              //  23
    "Send B",              //  24
    "Send C",              //  25
    "Send D",              //  26
    "Send E",              //  27
    "Pan",                 //  28
    "Input",               //  29
    "Output",              //  30
    "Assign",              //  31
    "Default",             //  32
    "Suspend",             //  33
    "Flip",                //  34
    "Up",                  //  35
    "Right",               //  36
    "Zoom",                //  37
    "Left",                //  38
    "Down",                //  39
    "RTZ",                 //  40
    "End",                 //  41
    "Online",              //  42
    "Quick Punch",         //  43
    "Prev. Roll",          //  44
    "In",                  //  45
    "Out",                 //  46
    "Post Roll",           //  47
    "Enter",               //  48
    "Video Universe",      //  49
    "BeatDete -ctive",     //  50
    "MIDI Merge*",         //  51
    "Auto",                //  52
    "Paste",               //  53
    "Cut",                 //  54
    "Clear",               //  55
    "Copy",                //  56
    "Separate",            //  57
    "Esc/ Cancel",         //  58
    "Plug-in Assign*",     //  59
    "Bypass*",             //  60
    "Compare*",            //  61
    "User A",              //  62
    "User B",              //  63
    "touchM",              //  64
    "Touch 1",             //  65
    "Touch 2",             //  66
    "Touch 3",             //  67
    "Touch 4",             //  68
    "Touch 5",             //  69
    "Touch 6",             //  70
    "Touch 7",             //  71
    "Touch 8",             //  72
    "SEL 1",               //  73
    "SEL 2",               //  74
    "SEL 3",               //  75
    "SEL 4",               //  76
    "SEL 5",               //  77
    "SEL 6",               //  78
    "SEL 7",               //  79
    "SEL 8",               //  80
    "MUTE1",               //  81
    "MUTE2",               //  82
    "MUTE3",               //  83
    "MUTE4",               //  84
    "MUTE5",               //  85
    "MUTE6",               //  86
    "MUTE7",               //  87
    "MUTE8",               //  88
    "SOLO1",               //  89
    "SOLO2",               //  90
    "SOLO3",               //  91
    "SOLO4",               //  92
    "SOLO5",               //  93
    "SOLO6",               //  94
    "SOLO7",               //  95
    "SOLO8",               //  96
    "REC 1",               //  97
    "REC 2",               //  98
    "REC 3",               //  99
    "REC 4",               // 100
    "REC 5",               // 101
    "REC 6",               // 102
    "REC 7",               // 103
    "REC 8",               // 104
    "MON 1",               // 105
    "MON 2",               // 106
    "MON 3",               // 107
    "MON 4",               // 108
    "MON 5",               // 109
    "MON 6",               // 110
    "MON 7",               // 111
    "MON 8",               // 112
    "(custom)",            // 113
    "",                    // 114
    "",                    // 115
    "",                    // 116
    "",                    // 117
    "",                    // 118
    "",                    // 119
    "",                    // 120
    "",                    // 121
    "",                    // 122
    "",                    // 123
    "",                    // 124
    "",                    // 125
    "",                    // 126
    "",                    // 127
};

const LabelCell huiFaderNames[] = {
    "Volume 1",
    "Volume 2",
    "Volume 3",
    "Volume 4",
    "Volume 5",
    "Volume 6",
    "Volume 7",
    "Volume 8",
    "volumeM",
};

const LabelCell huiKnobNames[] = {
    "Pan 1",
    "Pan 2",
    "Pan 3",
    "Pan 4",
    "Pan 5",
    "Pan 6",
    "Pan 7",
    "Pan 8",
};

// Pro Tools controls whose function is fixed, and their names, position by position.
const int proToolsFixedControls[] = { 34, 35, 36, 37, 46, 74, 180, 189 };
const char* const proToolsFixedNames[] = {
    "Plug-in*", "Plug-in Assign*", "Compare*", "Bypass*", "Insert*", "Scrub*", "TouchM", "VolumeM"
};
} // namespace NsTaldo
