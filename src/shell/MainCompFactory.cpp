/*
 * Chooses what fills the main window: the page function held in a function-local static when one
 * is set, the editor's own builder otherwise.
 */
#include "shell/MainCompFactory.h"

namespace
{
    std::function<juce::Component*()>& factoryForTests()
    {
        static std::function<juce::Component*()> factory;
        return factory;
    }
}

juce::Component* createMainComp()
{
    if (factoryForTests())
        return factoryForTests()();

    return createEditorPage();
}

void setMainCompFactoryForTests (std::function<juce::Component*()> factory)
{
    factoryForTests() = std::move (factory);
}
