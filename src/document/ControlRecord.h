#pragma once

#include <juce_core/juce_core.h>

namespace NsTaldo
{
// What one control does in one slot, as the unit stores it. Byte 0 holds the record kind in its
// high nibble (0 MIDI message, 3 none, 4 hotkey, 5 mouse) and, below it, the MIDI status nibble or
// the hotkey's modifier bits (1 ctrl, 2 shift, 4 alt, 8 cmd). Bytes 1 to 6 carry the message: the
// status byte and data bytes of a MIDI message, the HID usage of a hotkey, or the zone and port
// values of a HUI switch.
struct ControlRecord
{
    juce::uint8 bytes[7];

    int kind() const noexcept       { return bytes[0] >> 4; }
    int lowNibble() const noexcept  { return bytes[0] & 0x0F; }

    bool operator== (const ControlRecord& other) const noexcept
    {
        for (int i = 0; i < 7; ++i)
            if (bytes[i] != other.bytes[i])
                return false;
        return true;
    }
    bool operator!= (const ControlRecord& other) const noexcept { return ! operator== (other); }
};

static_assert (sizeof (ControlRecord) == 7, "a control record is seven bytes");

constexpr int controlRecordSize = 7;
constexpr int recordsPerSlot = 224;

// Record kinds (high nibble of byte 0).
constexpr int recordKindMidi = 0;
constexpr int recordKindNone = 3;
constexpr int recordKindHotkey = 4;
constexpr int recordKindMouse = 5;

// Hotkey modifier bits (low nibble of byte 0 in a hotkey record).
constexpr int modifierCtrl = 1;
constexpr int modifierShift = 2;
constexpr int modifierAlt = 4;
constexpr int modifierCmd = 8;
} // namespace NsTaldo
