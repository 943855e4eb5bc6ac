#include "shell/MainCompFactory.h"

#include "editor/MainComp.h"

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

    return new NsTaldo::MainComp (2057);
}

void setMainCompFactoryForTests (std::function<juce::Component*()> factory)
{
    factoryForTests() = std::move (factory);
}
