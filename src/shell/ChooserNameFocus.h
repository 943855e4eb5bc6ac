#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// JUCE's own file choosers (where the system has none: save, open, folder) open with the keyboard
// focus nowhere: what a person types before clicking into the name field is lost. While one of
// these lives, the name field of the chooser that opens takes the focus once, as soon as it shows.
class ChooserNameFocus final : private juce::Timer
{
public:
    ChooserNameFocus();
    ~ChooserNameFocus() override;

    // The name field of a chooser dialog of JUCE's own; null for any other component, or when the
    // chooser's name is not typed.
    static juce::TextEditor* findNameField (juce::Component* dialog);

private:
    void timerCallback() override;

    int ticksLeft;

    JUCE_DECLARE_NON_COPYABLE (ChooserNameFocus)
};
