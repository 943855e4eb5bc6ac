#include "document/factory/FactoryData.h"

#include <iterator>

namespace NsTaldo
{
// Tracktion function labels, by the note number of the function's note-on message. A blank or a
// hyphen marks where the unit breaks a label between its two lines of eight characters.
const LabelCell tracktionFunctionLabels[] = {
    "REC 1",               //   0 0x00
    "REC 2",               //   1 0x01
    "REC 3",               //   2 0x02
    "REC 4",               //   3 0x03
    "REC 5",               //   4 0x04
    "REC 6",               //   5 0x05
    "REC 7",               //   6 0x06
    "REC 8",               //   7 0x07
    "SOLO1",               //   8 0x08
    "SOLO2",               //   9 0x09
    "SOLO3",               //  10 0x0A
    "SOLO4",               //  11 0x0B
    "SOLO5",               //  12 0x0C
    "SOLO6",               //  13 0x0D
    "SOLO7",               //  14 0x0E
    "SOLO8",               //  15 0x0F
    "MUTE1",               //  16 0x10
    "MUTE2",               //  17 0x11
    "MUTE3",               //  18 0x12
    "MUTE4",               //  19 0x13
    "MUTE5",               //  20 0x14
    "MUTE6",               //  21 0x15
    "MUTE7",               //  22 0x16
    "MUTE8",               //  23 0x17
    "SEL 1",               //  24 0x18
    "SEL 2",               //  25 0x19
    "SEL 3",               //  26 0x1A
    "SEL 4",               //  27 0x1B
    "SEL 5",               //  28 0x1C
    "SEL 6",               //  29 0x1D
    "SEL 7",               //  30 0x1E
    "SEL 8",               //  31 0x1F
    "MON 1",               //  32 0x20
    "MON 2",               //  33 0x21
    "MON 3",               //  34 0x22
    "MON 4",               //  35 0x23
    "MON 5",               //  36 0x24
    "MON 6",               //  37 0x25
    "MON 7",               //  38 0x26
    "MON 8",               //  39 0x27
    "Track",               //  40 0x28
    "Send",                //  41 0x29
    "Pan",                 //  42 0x2A
    "Plugins",             //  43 0x2B
    "EQ",                  //  44 0x2C
    "Instru- ment",        //  45 0x2D
    "<<8",                 //  46 0x2E
    "8>>",                 //  47 0x2F
    "|<",                  //  48 0x30
    ">|",                  //  49 0x31
    "Flip",                //  50 0x32
    "Global View",         //  51 0x33
    "Name/ Value",         //  52 0x34
    "SMPTE/ Beats",        //  53 0x35
    "Mixer",               //  54 0x36
    "Edit",                //  55 0x37
    "Browser",             //  56 0x38
    "Rack",                //  57 0x39
    "Proper- ties",        //  58 0x3A
    "Arranger",            //  59 0x3B
    "Clip Editor",         //  60 0x3C
    "Autom. Lanes",        //  61 0x3D
    "MIDI Tracks",         //  62 0x3E
    "Inputs",              //  63 0x3F
    "Audio Tracks",        //  64 0x40
    "Instr. Tracks",       //  65 0x41
    "Aux",                 //  66 0x42
    "Busses",              //  67 0x43
    "Outputs",             //  68 0x44
    "User",                //  69 0x45
    "Shift",               //  70 0x46
    "Option",              //  71 0x47
    "Ctrl",                //  72 0x48
    "Alt",                 //  73 0x49
    "Read / Off",          //  74 0x4A
    "Write",               //  75 0x4B
    "Trim",                //  76 0x4C
    "Touch",               //  77 0x4D
    "Latch",               //  78 0x4E
    "Group",               //  79 0x4F
    "Save",                //  80 0x50
    "Undo",                //  81 0x51
    "Redo",                //  82 0x52
    "Enter",               //  83 0x53
    "Add Marker",          //  84 0x54
    "Nudge",               //  85 0x55
    "Loop",                //  86 0x56
    "Punch",               //  87 0x57
    "Replace",             //  88 0x58
    "Click",               //  89 0x59
    "Solo",                //  90 0x5A
    "Rewind",              //  91 0x5B
    "Fast Forward",        //  92 0x5C
    "Stop",                //  93 0x5D
    "Play",                //  94 0x5E
    "Record",              //  95 0x5F
    "Up",                  //  96 0x60
    "Down",                //  97 0x61
    "Left",                //  98 0x62
    "Right",               //  99 0x63
    "Zoom",                // 100 0x64
    "Scrub",               // 101 0x65
    "User A",              // 102 0x66
    "User B",              // 103 0x67
    "Touch 1",             // 104 0x68
    "Touch 2",             // 105 0x69
    "Touch 3",             // 106 0x6A
    "Touch 4",             // 107 0x6B
    "Touch 5",             // 108 0x6C
    "Touch 6",             // 109 0x6D
    "Touch 7",             // 110 0x6E
    "Touch 8",             // 111 0x6F
    "TouchM",              // 112 0x70
    "",                    // 113 0x71
    "",                    // 114 0x72
    "",                    // 115 0x73
    "",                    // 116 0x74
    "",                    // 117 0x75
    "",                    // 118 0x76
    "",                    // 119 0x77
    "",                    // 120 0x78
    "",                    // 121 0x79
    "",                    // 122 0x7A
    "",                    // 123 0x7B
    "",                    // 124 0x7C
    "",                    // 125 0x7D
    "",                    // 126 0x7E
    "",                    // 127 0x7F
};
static_assert (std::size (tracktionFunctionLabels) == functionLabelCount);
} // namespace NsTaldo
