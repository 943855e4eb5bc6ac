#include <juce_gui_basics/juce_gui_basics.h>

// Placeholder entry point until the application object exists.
int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    return 0;
}
