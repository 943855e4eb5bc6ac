#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quorlax
{
    // Opens the firmware upgrade window for productId, centred around centreAround, and returns
    // the dialog's modal result once it has closed. askFirst asks before starting; online takes
    // the firmware from the maker's server.
    int startFirmwareUpgrade (int productId, juce::Component* centreAround, bool askFirst, bool online);
}
