#pragma once

#include <array>
#include <cstddef>

// Fixed sizes and numbers of the mapping document: eight unit models, three slots each, eighteen
// DAWs per slot and 226 controls per DAW.
namespace NsTaldo
{
    // Product id of model 1..8: Taldo-M, Taldo-X1 .. Taldo-X7.
    inline constexpr std::array<int, 8> unitProductIds { 2057, 2058, 2073, 2074, 2075, 2076, 2077, 2078 };

    inline constexpr int mainUnitProductId = 2057;
    inline constexpr int modelCount   = (int) unitProductIds.size();
    inline constexpr int slotCount    = 3;
    inline constexpr int dawCount     = 18;
    inline constexpr int controlCount = 226;
    inline constexpr int proToolsDaw  = 3;   // the one DAW driven through HUI

    inline constexpr int firstModelId      = 1;
    inline constexpr int defaultSlotNumber = 1;
    inline constexpr int firstSlotNumber   = 1;
    inline constexpr int lastSlotNumber    = firstSlotNumber + 2;

    inline constexpr const char* documentFormatVersion = "0.23";

    // The unit's controls by id, in the order of their ids.
    inline constexpr int firstGridButton         = 1;
    inline constexpr int lastGridButton          = 32;
    inline constexpr int firstProgrammableButton = 33;    // programmable buttons carry a link marker
    inline constexpr int lastProgrammableButton  = 152;
    inline constexpr int firstKnobButton         = 153;   // the buttons below the knobs
    inline constexpr int lastKnobButton          = 160;
    inline constexpr int firstPedal              = 161;
    inline constexpr int lastPedal               = 162;
    inline constexpr int firstKnob               = 163;
    inline constexpr int lastKnob                = 170;
    inline constexpr int ninthKnob               = 171;   // a knob only outside Pro Tools
    inline constexpr int firstFaderButton        = 172;   // the buttons below faders 1..8
    inline constexpr int lastFaderButton         = 179;
    inline constexpr int masterFaderButton       = 180;   // the button below the ninth fader
    inline constexpr int firstFader              = 181;
    inline constexpr int lastFader               = 188;
    inline constexpr int masterFader             = 189;   // the ninth fader as master fader
    inline constexpr int assignFader             = 190;   // the ninth fader as assign fader
    inline constexpr int assignFaderButton       = 191;   // and its button

    // A button that takes keys, wheel steps and a name of its own.
    constexpr bool isProgrammableButton (int controlId) noexcept
    {
        return controlId >= firstProgrammableButton && controlId <= lastProgrammableButton;
    }

    // A fader under its master-fader id (the assign fader counts as a button).
    constexpr bool isFaderControl (int controlId) noexcept
    {
        return controlId >= firstFader && controlId <= masterFader;
    }

    // A slot number usable as an index (minus 1) of the three-entry editor-wide arrays.
    constexpr bool isValidSlot (int n) noexcept   { return n >= firstSlotNumber && n <= lastSlotNumber; }

    constexpr bool isValidDaw (int daw) noexcept  { return daw >= 1 && daw <= dawCount; }

    // Position 0..7 of a product id in unitProductIds, or -1 for any other id.
    constexpr int unitModelIndex (int productId) noexcept
    {
        for (int i = 0; i < modelCount; ++i)
            if (unitProductIds[(std::size_t) i] == productId)
                return i;

        return -1;
    }
}
