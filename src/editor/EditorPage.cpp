#include "shell/MainCompFactory.h"

#include "editor/MainComp.h"

// The page the main window shows: the editor for the Taldo-M.
juce::Component* createEditorPage()
{
    return new NsTaldo::MainComp (2057);
}
