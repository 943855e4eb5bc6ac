#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Builds the page that the main window shows: the mapping editor for the Taldo-M (product id
// 2057). Returns a new component that the caller owns, or null when the page cannot be built.
juce::Component* createMainComp();

// Tests put a page of their own in place of the editor; an empty function restores it.
void setMainCompFactoryForTests (std::function<juce::Component*()> factory);
