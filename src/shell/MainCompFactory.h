#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Builds the page that the main window shows: the mapping editor for the Taldo-M (product id
// 2057). Returns a new component that the caller owns, or null when the page cannot be built.
juce::Component* createMainComp();

// The mapping editor for the Taldo-M, built by the editor's own code; createMainComp calls it
// unless a test has put a page of its own in place.
juce::Component* createEditorPage();

// Tests put a page of their own in place of the editor; an empty function restores it.
void setMainCompFactoryForTests (std::function<juce::Component*()> factory);
