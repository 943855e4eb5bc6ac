#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace NsTaldo
{
    // The editor's DAW mapping menu (right click on a background); nothing while no editor exists.
    void showDawMappingMenu();

    // The end of a click on a background (its mouse-up): a right click that ends on the background
    // opens the DAW mapping menu from the message loop, once nothing of the click is left to
    // arrive. So neither the click's own release nor anything queued with it reaches the menu:
    // an item runs only when the user picks it.
    void openDawMappingMenuAfterClick (const juce::MouseEvent& release);

    // How the DAW mapping menu is shown after a click at `click` with the pointer now at `pointer`
    // (screen coordinates): next to both, never under either.
    juce::PopupMenu::Options dawMappingMenuOptions (juce::Point<int> click, juce::Point<int> pointer);
}
