#include "editor/EditorState.h"

namespace NsTaldo
{
    MainComp* theEditor = nullptr;
    MappableButton* selectedButton = nullptr;
    int faderCount = 9;
    std::array<juce::String, 128> programValueNames;
    juce::StringArray loadedFunctionNames;
    juce::Array<int> loadedFunctionValues;
    juce::Array<juce::String> assignedFunctionNames;
    const juce::Array<juce::String> reservedFunctionNames { "Play", "Stop", "Record", "Rewind", "Fast Forward", "Loop" };
    bool dawChooserOpened = false;
}
